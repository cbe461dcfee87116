/*
 * Checks the download of M3U playlists against a server on the loopback interface: which addresses
 * are tried, with which headers, and which failure the caller gets. openM3uUrl() goes through the
 * addresses of m3uCandidateUris() and tries each with the profiles of m3uDownloadProfiles() until
 * one answers. The server's request log shows how far it went and in which order. Limits are
 * passed in as HttpGetLimits, so the tests can shorten them and need not wait for the real ones.
 */
#include "core/app_error.h"
#include "features/sources/m3u_playlist_download.h"
#include "features/sources/xtream_url_builder.h"
#include "support/await_task.h"
#include "support/loopback_http_server.h"

#include <QTcpSocket>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace solvanta;
using namespace solvanta::test;

namespace {

// Runs the task to its end and turns its AppError into a return value. A task that succeeds gives
// a marker error of kind Other, so a test that expects a failure then fails on its comparison.
AppError failureOf(QCoro::Task<QByteArray> task) {
    try {
        awaitTask(std::move(task));
    } catch (const AppError& error) {
        return error;
    }
    return AppError(AppError::Kind::Other, QStringLiteral("<no failure>"));
}

} // namespace

class TestM3uPlaylistDownload : public QObject {
    Q_OBJECT

private slots:
    void candidateAddresses_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QStringList>("candidates");
        // The password holds an encoded plus sign. %2B must survive in both addresses, because a
        // bare + in a query is commonly read as a space.
        const QString a =
            QStringLiteral("http://h/get.php?username=u&password=p%2Bq&type=m3u_plus&output=ts");
        QTest::newRow("ts gets m3u8")
            << a << QStringList{a, "http://h/get.php?username=u&password=p%2Bq&type=m3u_plus&output=m3u8"};
        // The file name and the output value are matched without regard to case. The new value is
        // written in lower case, and the other parameters keep their place and spelling.
        QTest::newRow("M3U8 gets ts")
            << "http://h/x/GET.PHP?output=M3U8&a=1"
            << QStringList{"http://h/x/GET.PHP?output=M3U8&a=1", "http://h/x/GET.PHP?output=ts&a=1"};
        QTest::newRow("other output")
            << "http://h/get.php?output=mpegts" << QStringList{"http://h/get.php?output=mpegts"};
        QTest::newRow("no output") << "http://h/get.php?type=m3u" << QStringList{"http://h/get.php?type=m3u"};
        QTest::newRow("other file") << "http://h/list.m3u?output=ts"
                                    << QStringList{"http://h/list.m3u?output=ts"};
        // Unlike the value, the parameter name is case-sensitive: "Output" is not recognised, so
        // no second address is made.
        QTest::newRow("name is exact")
            << "http://h/get.php?Output=ts" << QStringList{"http://h/get.php?Output=ts"};
    }
    void candidateAddresses() {
        QFETCH(QString, address);
        QFETCH(QStringList, candidates);
        QStringList actual;
        for (const QUrl& uri : m3uCandidateUris(QUrl(address))) {
            // Compared as text, so a change in the encoding shows up that a comparison of QUrl
            // objects might hide.
            actual << uriText(uri);
        }
        QCOMPARE(actual, candidates);
    }

    void triesEveryProfileOnEveryVariant() {
        LoopbackHttpServer server;
        server.setRoute("/get.php", HttpResponse::withStatus(403, "forbidden"));
        const QUrl uri(server.url("/get.php?username=u&password=p&type=m3u_plus&output=ts"));
        const AppError error = failureOf(openM3uUrl(uri));
        QCOMPARE(error.message(), QStringLiteral("HTTP 403"));
        QCOMPARE(error.kind(), AppError::Kind::Download);
        const auto log = server.requests();
        // Two addresses times four profiles.
        QCOMPARE(log.size(), 8);
        for (int i = 0; i < 8; ++i) {
            // The profiles form the inner loop: request 5 is the second address with profile 1, as
            // 5 % 4 = 1. The first address is used up before the second is tried.
            const M3uDownloadProfile& profile = m3uDownloadProfiles()[size_t(i % 4)];
            QCOMPARE(log[i].query, i < 4 ? QByteArray("username=u&password=p&type=m3u_plus&output=ts")
                                         : QByteArray("username=u&password=p&type=m3u_plus&output=m3u8"));
            QCOMPARE(log[i].header("user-agent"), profile.userAgent);
            QCOMPARE(log[i].header("accept"), profile.accept);
            // Leaves out the first header and checks the next four by spelling and order, not just
            // by value.
            QCOMPARE(log[i].headerNames().mid(1, 4),
                     (QList<QByteArray>{"user-agent", "accept", "connection", "cache-control"}));
            QCOMPARE(log[i].header("connection"), QByteArray("keep-alive"));
            QCOMPARE(log[i].header("cache-control"), QByteArray("no-cache"));
        }
    }

    void firstAnsweringProfileWins() {
        LoopbackHttpServer server;
        // Every profile gets 401 except the one with the user agent below. Three requests mean
        // that this profile is the third in order and that the fourth is not tried after a
        // success.
        server.setRoute("/list.m3u", HttpResponse::withStatus(401));
        server.setUserAgentRoute("/list.m3u", "IPTVSmartersPlayer/4.0", HttpResponse::ok("#EXTM3U\n"));
        QCOMPARE(awaitTask(openM3uUrl(QUrl(server.url("/list.m3u")))), QByteArray("#EXTM3U\n"));
        QCOMPARE(server.requestCount(), 3);
        // A plain address has no variant: four attempts at most.
        server.clearRequests();
        // The output=ts in the query makes no difference here, because the file is not get.php.
        server.setRoute("/plain.m3u", HttpResponse::withStatus(500));
        QCOMPARE(failureOf(openM3uUrl(QUrl(server.url("/plain.m3u?output=ts")))).message(),
                 QStringLiteral("HTTP 500"));
        QCOMPARE(server.requestCount(), 4);
    }

    void followsRedirectsAndReadsSlowBodies() {
        LoopbackHttpServer server;
        // The target is relative and resolves against /short to /lists/full.m3u. Two requests in
        // all: the redirect and its target, both within the first attempt.
        server.setRoute("/short", HttpResponse::redirect("lists/full.m3u", 301));
        server.setRoute("/lists/full.m3u",
                        HttpResponse::ok("#EXTM3U\n#EXTINF:-1,A\nhttp://a\n").withSlowBody(5, 5));
        QCOMPARE(awaitTask(openM3uUrl(QUrl(server.url("/short")))),
                 QByteArray("#EXTM3U\n#EXTINF:-1,A\nhttp://a\n"));
        QCOMPARE(server.requestCount(), 2);
    }

    // Every attempt has the size cap and the stall limit; when all fail on one of them, that
    // failure is what the caller sees.
    void sizeCapAndStallLimit() {
        // 256 * 1024 * 1024 = 268435456 bytes.
        QCOMPARE(kM3uAttemptLimits.maxBodyBytes, qint64(256) * 1024 * 1024);
        QCOMPARE(kM3uAttemptLimits.stall, std::chrono::milliseconds(30000));
        LoopbackHttpServer server;
        // Chunked, so no length is announced and the cap has to be found by counting. The body of
        // 1 MiB is four times the 256 KiB allowed below.
        server.setRoute(
            "/endless.m3u",
            HttpResponse::ok(QByteArray(1024 * 1024, '#')).withSlowBody(16 * 1024, 0).withChunkedBody());
        // Announces 10 bytes and sends none. The head arrives, so only the stall limit can end the
        // wait.
        server.setRoute("/silent.m3u", HttpResponse::ok({}).withHeader("Content-Length", "10"));
        HttpGetLimits limits = kM3uAttemptLimits;
        limits.maxBodyBytes = 256 * 1024;
        QCOMPARE(failureOf(openM3uUrl(QUrl(server.url("/endless.m3u")), limits)).message(),
                 bodyTooLargeMessage(limits.maxBodyBytes));
        // Reaching the cap ends one attempt but not the loop: all four profiles are tried.
        QCOMPARE(server.requestCount(), 4);
        // Applies to each attempt, so four of them take about 1.2 seconds.
        limits.stall = std::chrono::milliseconds(300);
        QCOMPARE(failureOf(openM3uUrl(QUrl(server.url("/silent.m3u")), limits)).message(),
                 stallTimeoutMessage(limits.stall));
    }

    void connectLimitStrikes() {
        // A listener that never accepts, its queue filled: further connection attempts hang.
        const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
        QVERIFY(listener >= 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        // The port is still zero here, which lets the system pick a free one; getsockname() below
        // writes it back into the same struct.
        QVERIFY(::bind(listener, reinterpret_cast<sockaddr*>(&address), length) == 0);
        QVERIFY(::listen(listener, 0) == 0);
        QVERIFY(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) == 0);
        const quint16 port = ntohs(address.sin_port);
        // The sockets have to live until the download has failed, since closing them could make
        // room in the queue.
        std::vector<std::unique_ptr<QTcpSocket>> fillers;
        for (int i = 0; i < 3; ++i) {
            fillers.push_back(std::make_unique<QTcpSocket>());
            fillers.back()->connectToHost(QStringLiteral("127.0.0.1"), port);
            // The result is ignored: once the queue is full, these connections are expected to
            // hang as well.
            fillers.back()->waitForConnected(300);
        }
        // Only the connect limit is short. The head limit of 30 seconds cannot strike first, so
        // the message shows which limit ended the attempt.
        const HttpGetLimits shortConnect{std::chrono::milliseconds(300), std::chrono::seconds(30)};
        const AppError error =
            failureOf(openM3uUrlWithProfile(QUrl(QStringLiteral("http://127.0.0.1:%1/list.m3u").arg(port)),
                                            m3uDownloadProfiles()[0], shortConnect));
        ::close(listener);
        QCOMPARE(error.message(), kConnectTimeoutMessage.toString());
        QCOMPARE(error.kind(), AppError::Kind::Download);
    }

    void reportsTheRightFailure() {
        // A limit that strikes is a transfer failure and is passed on.
        LoopbackHttpServer server;
        server.setRoute("/slow.m3u", HttpResponse::ok("#EXTM3U").withHeaderDelay(3000));
        // The opposite case: 8 seconds to connect but only 100 ms for the head, which the server
        // holds back for 3 seconds.
        const HttpGetLimits shortHead{std::chrono::seconds(8), std::chrono::milliseconds(100)};
        QCOMPARE(failureOf(openM3uUrl(QUrl(server.url("/slow.m3u")), shortHead)).message(),
                 kHeadTimeoutMessage.toString());
        QCOMPARE(server.requestCount(), 4);

        // A refused connection too.
        quint16 closedPort = 0;
        {
            // Borrows a free port from a server that is gone at the end of the block, so nothing
            // listens there when the download starts.
            LoopbackHttpServer gone;
            closedPort = gone.port();
        }
        const AppError refused =
            failureOf(openM3uUrl(QUrl(QStringLiteral("http://127.0.0.1:%1/x.m3u").arg(closedPort))));
        QCOMPARE(refused.kind(), AppError::Kind::Download);
        QVERIFY(refused.message().contains(QStringLiteral("refused"), Qt::CaseInsensitive));

        // An address no attempt can even request gets the general message with the address.
        const AppError unknown = failureOf(openM3uUrl(QUrl(QStringLiteral("gopher://h/list.m3u"))));
        // The message is fixed text; the address is found only in the detail.
        QCOMPARE(unknown.message(), kPlaylistNotLoadedMessage.toString());
        QCOMPARE(unknown.detail(), QStringLiteral("gopher://h/list.m3u"));
    }
};

// The event loop that the tasks and sockets need comes from the QCoreApplication created here.
QTEST_GUILESS_MAIN(TestM3uPlaylistDownload)
#include "tst_m3u_playlist_download.moc"

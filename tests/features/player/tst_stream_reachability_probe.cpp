// The reachability probe against the loopback server: redirects, limits, and what goes out.
#include "features/player/data/stream_reachability_probe.h"
#include "support/await_task.h"
#include "support/loopback_http_server.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpSocket>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <vector>

using namespace solvanta;
using namespace std::chrono_literals;

namespace {

// Blocks the test on the coroutine for up to 30 seconds, well above the default limits of the
// probe, so it is the probe that gives up first. Without limits given, the defaults checked
// further down apply.
QString probe(const QString& address, StreamProbeLimits limits = {}) {
    return test::awaitTask(resolvedStreamUrl(address, limits), 30000);
}

} // namespace

class TestStreamReachabilityProbe : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test function and each data row, so routes and recorded requests start
    // empty. The exact request counts below depend on that.
    void init() { m_server = std::make_unique<test::LoopbackHttpServer>(); }
    void cleanup() { m_server.reset(); }

    void sendsTheRangeAndTheStreamHeadersInOrder() {
        m_server->setRoute("/live.ts", test::HttpResponse::ok("ts", "video/mp2t"));
        // The escaped space has to arrive as it was written: both the returned address and the
        // request target are compared with %20 still in place.
        const QString address = m_server->url("/live.ts?token=a%20b");
        QCOMPARE(probe(address), address);
        const QList<test::HttpRequest> requests = m_server->requestsTo("/live.ts");
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.at(0).method, QByteArray("GET"));
        QCOMPARE(requests.at(0).target, QByteArray("/live.ts?token=a%20b"));
        // The range first, then the stream headers of the address in their order and exact case,
        // the referer being the address's origin; the client adds only what was not set.
        QList<QByteArray> sent;
        // The names are compared in lower case here. Headers outside this list, such as the host,
        // are left out so that additions by the client do not break the comparison of the order.
        for (const auto& [name, value] : requests.at(0).headers) {
            if (name == "range" || name == "user-agent" || name == "accept" || name == "connection" ||
                name == "referer") {
                sent << name + ": " + value;
            }
        }
        const QByteArray origin = m_server->baseUrl().toUtf8();
        QCOMPARE(sent, (QList<QByteArray>{"range: bytes=0-1", "user-agent: VLC/3.0.20 LibVLC/3.0.20",
                                          "accept: */*", "connection: keep-alive", "referer: " + origin}));
    }

    void followsRedirectsUpToTheLimit_data() {
        QTest::addColumn<int>("redirects");
        QTest::addColumn<bool>("resolved");
        QTest::newRow("one") << 1 << true;
        QTest::newRow("five") << 5 << true;
        // One more than the default limit of five, so the result is the starting address and not
        // the last hop reached.
        QTest::newRow("six") << 6 << false;
    }
    void followsRedirectsUpToTheLimit() {
        QFETCH(int, redirects);
        QFETCH(bool, resolved);
        // Builds the chain hop0, hop1 and so on. Hop 0 answers 302 with a relative target, hop 1
        // answers 301 with an absolute one, hop 2 answers 301 with a relative one and hop 3
        // answers 302 with an absolute one.
        for (int i = 0; i < redirects; ++i) {
            // Relative and absolute targets alternate; both are resolved against the current hop.
            const QByteArray next = "/hop" + QByteArray::number(i + 1);
            // Each hop also sets a cookie, which the next request must not carry.
            m_server->setRoute("/hop" + QByteArray::number(i),
                               test::HttpResponse::redirect(i % 2 == 0 ? next : m_server->url(next).toUtf8(),
                                                            i % 3 == 0 ? 302 : 301)
                                   .withHeader("Set-Cookie", "hop=" + QByteArray::number(i) + "; Path=/"));
        }
        const QByteArray last = "/hop" + QByteArray::number(redirects);
        m_server->setRoute(last, test::HttpResponse::ok("ts", "video/mp2t"));
        const QString address = m_server->url("/hop0");
        // A chain that is too long yields the address given at the start, never one from the
        // middle of the chain.
        QCOMPARE(probe(address), resolved ? m_server->url(last) : address);
        // The headers are checked on each hop, since a client that follows redirects by itself
        // could drop or change them after the first request.
        for (const test::HttpRequest& request : m_server->requests()) {
            QCOMPARE(request.header("range"), QByteArray("bytes=0-1"));
            QCOMPARE(request.header("user-agent"), QByteArray("VLC/3.0.20 LibVLC/3.0.20"));
            QCOMPARE(request.header("referer"), m_server->baseUrl().toUtf8());
            QVERIFY(request.header("cookie").isEmpty());
        }
        // The first request does not count as a redirect. With five redirects there are 5 + 1 = 6
        // requests and the last one gets the stream. With six there are also 6, and the sixth
        // answer is a redirect that is not followed.
        QCOMPARE(m_server->requests().size(), qMin(redirects, StreamProbeLimits{}.maxRedirects) + 1);
    }

    void keepsTheAddressWhenNothingToResolve_data() {
        QTest::addColumn<QString>("address");
        QTest::newRow("no host") << "file:///tmp/stream.ts";
        QTest::newRow("no scheme") << "stream.ts";
        QTest::newRow("empty") << "";
        // This address has a host and a port, so it is the scheme that keeps the probe from
        // resolving it.
        QTest::newRow("scheme the client cannot speak") << "rtmp://127.0.0.1:1935/live";
    }
    void keepsTheAddressWhenNothingToResolve() {
        QFETCH(QString, address);
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(probe(address), address);
        // The bound is far below the connect and header limits, so a probe that waits for one of
        // them fails here even though it returns the right address.
        QVERIFY(clock.elapsed() < 2000);
    }

    void keepsTheAddressOnFailure_data() {
        QTest::addColumn<QByteArray>("path");
        // No route is set for this path, so the server's answer for an unknown path is what the
        // probe sees.
        QTest::newRow("a status does not change it") << QByteArray("/missing.ts");
        QTest::newRow("closed without answer") << QByteArray("/drop.ts");
        QTest::newRow("redirect to a refused port") << QByteArray("/to-refused.ts");
        QTest::newRow("connection refused") << QByteArray("refused");
        // Only http and https are followed: the player must not be sent to a local file or share.
        QTest::newRow("redirect to a local file") << QByteArray("/to-file.ts");
        QTest::newRow("redirect to a file on a host") << QByteArray("/to-share.ts");
        QTest::newRow("redirect to data") << QByteArray("/to-data.ts");
        QTest::newRow("redirect to ftp") << QByteArray("/to-ftp.ts");
    }
    void keepsTheAddressOnFailure() {
        QFETCH(QByteArray, path);
        m_server->setRoute("/drop.ts", test::HttpResponse::closeConnection());
        // The target is the running test program, a file that surely exists. A missing file can
        // therefore not be the reason why the address stays.
        m_server->setRoute("/to-file.ts", test::HttpResponse::redirect(
                                              "file://" + QCoreApplication::applicationFilePath().toUtf8()));
        m_server->setRoute("/to-share.ts", test::HttpResponse::redirect("file://127.0.0.1/share/stream.ts"));
        m_server->setRoute("/to-data.ts", test::HttpResponse::redirect("data:video/mp2t;base64,R0dH"));
        m_server->setRoute("/to-ftp.ts", test::HttpResponse::redirect("ftp://127.0.0.1/stream.ts"));
        QString address = m_server->url(QString::fromLatin1(path));
        {
            // This server lives only for the block. Its port is taken from a real listener and
            // closed again before the probe starts, which makes a refused connection very likely
            // without a fixed port number.
            test::LoopbackHttpServer closed;
            m_server->setRoute("/to-refused.ts", test::HttpResponse::redirect(closed.url("/x.ts").toUtf8()));
            // The path of this row is only a marker: the address built from it above is replaced
            // by one on the closed port, so the very first connection is refused.
            if (path == "refused") {
                address = closed.url("/x.ts");
            }
        }
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(probe(address), address);
        QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
    }

    // The status of the last answer comes back beside the address; it never changes the address.
    void reportsTheLastAnswersStatus_data() {
        // Path is what is requested, opened is the path of the address expected back. They differ
        // only in the row with a redirect.
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("opened");
        QTest::newRow("playable") << QByteArray("/ok.ts") << 200 << QByteArray("/ok.ts");
        QTest::newRow("refused, asking for Basic")
            << QByteArray("/basic.ts") << 401 << QByteArray("/basic.ts");
        QTest::newRow("refused, naming no scheme") << QByteArray("/bare.ts") << 401 << QByteArray("/bare.ts");
        QTest::newRow("forbidden after a redirect")
            << QByteArray("/to-forbidden.ts") << 403 << QByteArray("/forbidden.ts");
        // Zero stands for no HTTP answer at all, so callers can tell it apart from any real
        // status.
        QTest::newRow("closed without answer") << QByteArray("/drop.ts") << 0 << QByteArray("/drop.ts");
    }
    void reportsTheLastAnswersStatus() {
        QFETCH(QByteArray, path);
        QFETCH(int, status);
        QFETCH(QByteArray, opened);
        m_server->setRoute("/ok.ts", test::HttpResponse::ok("ts", "video/mp2t"));
        // The challenge header is the only difference from the bare 401 below, and both rows
        // expect the same status, so the probe must not depend on it.
        m_server->setRoute("/basic.ts", test::HttpResponse::withStatus(401).withHeader("WWW-Authenticate",
                                                                                       "Basic realm=\"tv\""));
        m_server->setRoute("/bare.ts", test::HttpResponse::withStatus(401));
        m_server->setRoute("/forbidden.ts", test::HttpResponse::withStatus(403));
        m_server->setRoute("/to-forbidden.ts", test::HttpResponse::redirect("/forbidden.ts"));
        m_server->setRoute("/drop.ts", test::HttpResponse::closeConnection());
        // Uses the call that returns status and address together, where the other tests look at
        // the address alone.
        const ProbedStream probed =
            test::awaitTask(probeStream(m_server->url(QString::fromLatin1(path))), 30000);
        QCOMPARE(probed.status, status);
        QCOMPARE(probed.address, m_server->url(QString::fromLatin1(opened)));
    }

    // A refusal the probe saw goes in front of a player error that names no HTTP status itself.
    void errorTextsGetTheProbedRefusal_data() {
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("text");
        // The text names no HTTP status, so whatever stands in front of it in the expected results
        // has to come from the probed status.
        const QString failed = QStringLiteral("Failed to open http://h/live/a.ts.");
        QTest::newRow("401 left out by the player") << failed << 401 << "HTTP error 401: " + failed;
        QTest::newRow("403 left out by the player") << failed << 403 << "HTTP error 403: " + failed;
        // The player says 404 and the probe saw 403. The player's text stays as it is, so the user
        // never reads two different statuses in one message.
        QTest::newRow("the player's own status stays")
            << QStringLiteral("http: HTTP error 404 Not Found") << 403 << "http: HTTP error 404 Not Found";
        // Only the 401 and 403 rows expect a prefix. A probed 404, 206 or 0 leaves the text
        // untouched.
        QTest::newRow("not found is the player's to tell") << failed << 404 << failed;
        QTest::newRow("playable") << failed << 206 << failed;
        QTest::newRow("no answer") << failed << 0 << failed;
    }
    void errorTextsGetTheProbedRefusal() {
        QFETCH(QString, error);
        QFETCH(int, status);
        QFETCH(QString, text);
        QCOMPARE(withProbedRefusal(error, status), text);
    }

    void neverReadsTheBody() {
        // A body without an end means that a probe waiting for the download to finish would not
        // return. The redirect in front makes sure that the final address is still reported once
        // the headers are in.
        m_server->setRoute("/endless.ts", test::HttpResponse::endlessBody(64 * 1024));
        m_server->setRoute("/start.ts", test::HttpResponse::redirect("/endless.ts"));
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(probe(m_server->url("/start.ts")), m_server->url("/endless.ts"));
        QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
    }

    void givesUpWaitingForHeadersAfterTenSeconds() {
        // The server answers after 12 seconds, two seconds beyond the default header limit of ten.
        m_server->setRoute("/slow.ts", test::HttpResponse::ok("ts").withHeaderDelay(12000));
        const QString address = m_server->url("/slow.ts");
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(probe(address), address);
        // The address would be the same if the late answer had been accepted, so only the time
        // shows that the limit struck. The lower bound leaves 100 ms for timer tolerance, and the
        // upper one lies before the server's answer at 12000 ms.
        QVERIFY2(clock.elapsed() >= 9900 && clock.elapsed() < 11500,
                 qPrintable(QString::number(clock.elapsed())));
    }

    void connectLimitStrikesOnAHangingConnection() {
        // Pins the defaults, because other tests here rely on them: the redirect count on five and
        // the slow header test on ten seconds.
        QCOMPARE(StreamProbeLimits{}.connect, 6000ms);
        QCOMPARE(StreamProbeLimits{}.headers, 10000ms);
        QCOMPARE(StreamProbeLimits{}.maxRedirects, 5);
        // A listener that never accepts, its queue filled: a further connection attempt hangs.
        const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
        QVERIFY(listener >= 0);
        // The port stays zero, which lets the system choose a free one. The getsockname call below
        // reads back which one it was.
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(local);
        QVERIFY(::bind(listener, reinterpret_cast<sockaddr*>(&local), length) == 0);
        QVERIFY(::listen(listener, 0) == 0);
        QVERIFY(::getsockname(listener, reinterpret_cast<sockaddr*>(&local), &length) == 0);
        // Owning the sockets here keeps their connections open until the test ends. Dropping them
        // early could free a place in the queue and let the probe connect.
        std::vector<std::unique_ptr<QTcpSocket>> fillers;
        for (int i = 0; i < 3; ++i) {
            fillers.push_back(std::make_unique<QTcpSocket>());
            fillers.back()->connectToHost(QStringLiteral("127.0.0.1"), ntohs(local.sin_port));
            // The result is ignored on purpose, since a filler that finds the queue full hangs
            // just as the probe should. Three fillers cost at most about 900 ms in total.
            fillers.back()->waitForConnected(300);
        }
        StreamProbeLimits limits;
        // Shortens only the connect limit. The header limit keeps its ten seconds, so an end near
        // 300 ms can only come from the connect limit.
        limits.connect = 300ms;
        const QString address = QStringLiteral("http://127.0.0.1:%1/live.ts").arg(ntohs(local.sin_port));
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(probe(address, limits), address);
        const qint64 elapsed = clock.elapsed();
        ::close(listener);
        // The lower bound rules out an immediate refusal, which would also return the address
        // unchanged. The upper bound stays below the default connect limit of 6000 ms, so it shows
        // that the given limit was used.
        QVERIFY2(elapsed >= 290 && elapsed < 3000, qPrintable(QString::number(elapsed)));
    }

    void theHeaderLimitCoversTheWholeRedirectChain() {
        m_server->setRoute("/first.ts", test::HttpResponse::redirect("/second.ts").withHeaderDelay(300));
        m_server->setRoute("/second.ts", test::HttpResponse::ok("ts").withHeaderDelay(300));
        StreamProbeLimits limits;
        // Each answer takes 300 ms and would pass on its own, but both together take 600 ms, more
        // than the 450 ms allowed. A limit restarted on each hop would let the probe reach the
        // second address.
        limits.headers = 450ms;
        const QString address = m_server->url("/first.ts");
        // Getting the first address back also shows that a redirect already received is dropped
        // when the limit strikes later in the chain.
        QCOMPARE(probe(address, limits), address);
    }

private:
    // Recreated by init and released by cleanup, so no test sees the routes of another.
    std::unique_ptr<test::LoopbackHttpServer> m_server;
};

QTEST_GUILESS_MAIN(TestStreamReachabilityProbe)
#include "tst_stream_reachability_probe.moc"

/*
 * Checks XtreamHttpClient, which downloads text with an external curl process and falls back to a
 * built-in client when that fails. Most tests call downloadWithCurl() and downloadDirect() to see
 * each path alone, and downloadText() to see the two in sequence. The loopback server logs its
 * requests, and their count and header spelling tell which client sent them. TMPDIR points to a
 * private folder for the whole run, and cleanup() checks after each test that no download left a
 * file there. A real curl has to be installed.
 */
#include "core/app_error.h"
#include "core/network/http_get.h"
#include "features/sources/xtream_http_client.h"
#include "features/sources/xtream_url_builder.h"
#include "support/await_task.h"
#include "support/loopback_http_server.h"
#include "support/recording_curl.h"
#include "support/temp_data_dir.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>

using namespace solvanta;
using namespace solvanta::test;

namespace {

// Sets an environment variable for one scope.
class ScopedEnv {
public:
    // The old value is read in the initialisers, before the body overwrites it. Only the pointer
    // to the name is kept, so it has to outlive the object; the callers pass string literals.
    ScopedEnv(const char* name, const QByteArray& value)
        : m_name(name)
        , m_old(qgetenv(name))
        , m_had(qEnvironmentVariableIsSet(name)) {
        qputenv(name, value);
    }
    ~ScopedEnv() {
        // Unset and empty are different states: a variable that did not exist has to be removed
        // again and not left behind as an empty one.
        if (m_had) {
            qputenv(m_name, m_old);
        } else {
            qunsetenv(m_name);
        }
    }

private:
    const char* m_name;
    QByteArray m_old;
    bool m_had;
};

// Returns the message alone. The marker for a success matches none of the expected messages, but
// it is not empty, so a test that only asks for a non-empty message would accept it.
QString failureOf(QCoro::Task<QString> task) {
    try {
        awaitTask(std::move(task));
    } catch (const AppError& error) {
        return error.message();
    }
    return QStringLiteral("<no failure>");
}

const QByteArray kUserAgent = kXtreamBrowserUserAgent.toUtf8();

} // namespace

class TestXtreamHttpClient : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_tmp; // TMPDIR of every download, to prove no body file stays behind
    // Held by pointer because the change begins in initTestCase() and ends in cleanupTestCase(),
    // not with a scope.
    std::unique_ptr<ScopedEnv> m_tmpEnv;

    QUrl apiUri(const LoopbackHttpServer& server, const QString& password = QStringLiteral("pw")) const {
        return xtreamPlayerApiUri(server.baseUrl(), QStringLiteral("user"), password,
                                  QStringLiteral("get_live_streams"));
    }
    // Lists files and leaves out folders, so a QTemporaryDir created under the same TMPDIR does
    // not count as a leftover.
    QStringList leftoverFiles() const {
        return QDir(m_tmp.path()).entryList(QDir::Files | QDir::NoDotAndDotDot);
    }

private slots:
    void initTestCase() {
        // A failure in initTestCase() makes Qt Test skip the remaining tests, so a missing curl is
        // reported once and not as many odd failures.
        QVERIFY(!QStandardPaths::findExecutable(QStringLiteral("curl")).isEmpty());
        m_tmpEnv = std::make_unique<ScopedEnv>("TMPDIR", m_tmp.path().toUtf8());
        // Confirms that Qt uses the new folder. Otherwise cleanup() would look into a folder that
        // no download writes to and would always pass.
        QCOMPARE(QDir::tempPath(), QDir(m_tmp.path()).canonicalPath());
    }
    // Qt Test calls this after each test function and each data row, including those that end in a
    // failed or abandoned download.
    void cleanup() { QVERIFY2(leftoverFiles().isEmpty(), qPrintable(leftoverFiles().join(u','))); }
    void cleanupTestCase() { m_tmpEnv.reset(); }

    void curlSendsIdentityAndReadsBody() {
        LoopbackHttpServer server;
        // The Ä takes two bytes in UTF-8, so the test also covers the decoding of the body.
        server.setRoute("/player_api.php", HttpResponse::ok("[{\"name\":\"Ä\"}]", "application/json"));
        const QString text = awaitTask(XtreamHttpClient().downloadWithCurl(apiUri(server)));
        QCOMPARE(text, QStringLiteral("[{\"name\":\"Ä\"}]"));
        const auto log = server.requests();
        QCOMPARE(log.size(), 1);
        QCOMPARE(log[0].target,
                 QByteArray("/player_api.php?username=user&password=pw&action=get_live_streams"));
        QCOMPARE(log[0].userAgent(), kUserAgent);
        QCOMPARE(log[0].header("Accept"), QByteArray("application/json, text/plain, */*"));
        QCOMPARE(log[0].header("Cache-Control"), QByteArray("no-cache"));
    }

    void curlNeverSeesSecretsInItsArguments() {
        RecordingCurl curl;
        QVERIFY(curl.isValid());
        // The recording curl is found in place of the usual one while this object lives.
        ScopedEnv path("PATH", curl.path());
        LoopbackHttpServer server;
        server.setRoute("/player_api.php", HttpResponse::ok("[]"));
        // The space and the slash in the password need encoding: "Secret Pass/1" arrives as
        // "Secret+Pass%2F1".
        const QUrl uri = xtreamPlayerApiUri(server.baseUrl(), QStringLiteral("secret-user"),
                                            QStringLiteral("Secret Pass/1"), QStringLiteral("get_series"));
        QCOMPARE(awaitTask(XtreamHttpClient().downloadWithCurl(uri)), QStringLiteral("[]"));
        // The request carried the account, so curl read it from its config.
        QCOMPARE(server.requests().value(0).query,
                 QByteArray("username=secret-user&password=Secret+Pass%2F1&action=get_series"));
        // The log has one argument per line. The value of -o is the path of the body file and
        // differs from run to run, so the checks cover the text before it and after it.
        const QByteArray argv = curl.arguments();
        const QByteArray cmdline = curl.commandLine();
        // "-q" first: no configuration file of the user is read; the address is taken literally.
        QVERIFY2(argv.startsWith("-q\n-L\n-sS\n--globoff\n--proto\n=http,https\n--proto-redir\n=http,https\n"
                                 "--max-time\n35\n--speed-limit\n1\n--speed-time\n30\n"
                                 "--max-filesize\n268435456\n-K\n-\n-o\n"),
                 argv.constData());
        QVERIFY(argv.endsWith("\n-w\n%{http_code}\n"));
        // Process arguments can often be read by other users of the machine. Not only the account
        // but the whole address has to stay out of them; "-K -" makes curl read its configuration
        // from standard input.
        for (const QByteArray& secret : {QByteArray("secret-user"), QByteArray("Secret"),
                                         QByteArray("player_api"), QByteArray("127.0.0.1")}) {
            QVERIFY2(!argv.contains(secret), argv.constData());
            QVERIFY(!cmdline.contains(secret));
        }
    }

    // A ~/.curlrc (or one in the configuration folder) could add options to every download: an
    // "include" turns the body into headers and body, a trace writes the address with the password
    // to a file. curl must not read it; the first run shows that this one would be read.
    void curlIgnoresTheUsersConfiguration() {
        QTemporaryDir home;
        QFile curlrc(home.filePath(QStringLiteral(".curlrc")));
        QVERIFY(curlrc.open(QIODevice::WriteOnly));
        curlrc.write("header = \"X-From-Curlrc: yes\"\ninclude\n");
        curlrc.close();
        // curl looks for its configuration in more than one place, so all three variables point to
        // the folder with the prepared file.
        ScopedEnv homeEnv("HOME", home.path().toUtf8());
        ScopedEnv configEnv("XDG_CONFIG_HOME", home.path().toUtf8());
        ScopedEnv curlHome("CURL_HOME", home.path().toUtf8());
        LoopbackHttpServer server;
        server.setRoute("/player_api.php", HttpResponse::ok("[3]"));

        QProcess plain;
        // A control run without -q. If the header were missing here, its absence in the real
        // download would prove nothing.
        plain.start(
            QStandardPaths::findExecutable(QStringLiteral("curl")),
            {QStringLiteral("-s"), QStringLiteral("-o"), QStringLiteral("/dev/null"), server.baseUrl()});
        QVERIFY(plain.waitForFinished(10000));
        QCOMPARE(server.requests().value(0).header("X-From-Curlrc"), QByteArray("yes"));

        // The exact body also rules out the "include" option, which would put the response headers
        // before it.
        QCOMPARE(awaitTask(XtreamHttpClient().downloadWithCurl(apiUri(server))), QStringLiteral("[3]"));
        // One request from the control run and one from the download, so entry 1 of the log
        // belongs to the download.
        QCOMPARE(server.requestCount(), 2);
        QVERIFY(!server.requests()[1].hasHeader("X-From-Curlrc"));
    }

    // Every body is capped, on both paths, whether its size is announced, chunked or endless; the
    // body file goes on every path (cleanup checks the temporary folder).
    void bodyCap_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("announced") << "announced";
        QTest::newRow("chunked") << "chunked";
        QTest::newRow("endless") << "endless";
        QTest::newRow("chunked in many pieces") << "chunked pieces";
    }
    void bodyCap() {
        QFETCH(QString, kind);
        LoopbackHttpServer server;
        // 300 KiB against a cap of 256 KiB. Without the changes below the length is announced, so
        // the excess is known before the body is read.
        HttpResponse response = HttpResponse::ok(QByteArray(300 * 1024, '1'));
        if (kind.startsWith(u"endless")) {
            response = HttpResponse::endlessBody(64 * 1024);
        }
        // 2 MiB in pieces of 16 KiB, so the cap is passed in the middle of a longer transfer.
        if (kind == u"chunked pieces") {
            response = HttpResponse::ok(QByteArray(2 * 1024 * 1024, '1')).withSlowBody(16 * 1024, 0);
        }
        // Matches both "chunked" and "chunked pieces".
        if (kind.contains(u"chunked")) {
            response.withChunkedBody();
        }
        server.setRoute("/player_api.php", response);
        XtreamHttpClient::Limits limits;
        limits.maxBodyBytes = 256 * 1024;
        const XtreamHttpClient client(limits);
        // 256 * 1024 = 262144. The text must be the same on both paths, so a caller cannot tell
        // which client met the cap.
        const QString message = QStringLiteral("Antwort zu groß (mehr als 262144 Bytes).");
        QCOMPARE(failureOf(client.downloadWithCurl(apiUri(server))), message);
        QCOMPARE(failureOf(client.downloadDirect(apiUri(server))), message);
        QCOMPARE(failureOf(client.downloadText(apiUri(server))), message);
    }

    // No byte for the stall limit fails both paths: a server that answers nothing, and one that
    // sends its head and then nothing. curl counts whole seconds.
    void stallLimit_data() {
        QTest::addColumn<bool>("sendsHead");
        QTest::newRow("nothing at all") << false;
        QTest::newRow("head, then nothing") << true;
    }
    void stallLimit() {
        QFETCH(bool, sendsHead);
        LoopbackHttpServer server;
        // The first server announces 50 bytes and sends none. The second holds back its head for
        // 20 seconds, longer than the 10 seconds allowed below, so waiting for the answer would
        // fail the test.
        server.setRoute("/player_api.php", sendsHead ? HttpResponse::ok({}).withHeader("Content-Length", "50")
                                                     : HttpResponse::ok("[]").withHeaderDelay(20000));
        XtreamHttpClient::Limits limits;
        limits.stall = std::chrono::seconds(1);
        const XtreamHttpClient client(limits);
        const QString message = QStringLiteral("Zeitüberschreitung: keine Daten seit 1 Sekunde.");
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(failureOf(client.downloadWithCurl(apiUri(server))), message);
        QVERIFY2(clock.elapsed() < 10000, QByteArray::number(clock.elapsed()));
        clock.restart();
        QCOMPARE(failureOf(client.downloadDirect(apiUri(server))), message);
        // The lower bound shows that the client really waited for its limit of one second, with 50
        // ms of tolerance. The curl path has only the upper bound.
        QVERIFY2(clock.elapsed() >= 950 && clock.elapsed() < 10000, QByteArray::number(clock.elapsed()));
    }

    // A redirect to anything but http or https fails both paths; the target is never read.
    void redirectsOnlyToHttp_data() {
        QTest::addColumn<QByteArray>("location");
        // The placeholder is filled with the path of a file created in the test; the other rows
        // have none.
        QTest::newRow("file") << QByteArray("file://%1");
        QTest::newRow("ftp") << QByteArray("ftp://127.0.0.1:1/x");
        QTest::newRow("data") << QByteArray("data:application/json,[9]");
    }
    void redirectsOnlyToHttp() {
        QFETCH(QByteArray, location);
        QTemporaryDir dir;
        const QString local = dir.filePath(QStringLiteral("local.json"));
        QFile file(local);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Valid content for a download: if the redirect were followed, the task would succeed and
        // the comparison below would fail.
        file.write("[9]");
        file.close();
        LoopbackHttpServer server;
        server.setRoute("/player_api.php", HttpResponse::redirect(location.replace("%1", local.toUtf8())));
        const XtreamHttpClient client;
        // Exit code 1 of curl means an unsupported protocol, which is how it reports a scheme
        // outside --proto-redir.
        QVERIFY(failureOf(client.downloadWithCurl(apiUri(server))).startsWith(QStringLiteral("curl: (1)")));
        // Both clients refuse here, and downloadText() reports the message of the built-in one,
        // which ran last.
        QCOMPARE(failureOf(client.downloadText(apiUri(server))), kRedirectRefusedMessage.toString());
    }

    // Any tested status from 200 to 299 counts as a success; a 304 is an error, as no earlier copy
    // is there to reuse.
    void statusRules_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("failure");
        QTest::newRow("200") << 200 << QString();
        QTest::newRow("203") << 203 << QString();
        QTest::newRow("299") << 299 << QString();
        QTest::newRow("404") << 404 << "HTTP 404";
        QTest::newRow("500") << 500 << "HTTP 500";
        QTest::newRow("304") << 304 << "HTTP 304";
    }
    void statusRules() {
        QFETCH(int, status);
        QFETCH(QString, failure);
        LoopbackHttpServer server;
        // A 304 response has no body in HTTP, so none is given.
        server.setRoute("/player_api.php", HttpResponse::withStatus(status, status == 304 ? "" : "[1]"));
        const XtreamHttpClient client;
        // The three methods share one signature, so pointers to members run the same checks on
        // each path in a fixed order. The request count and the log index below depend on that
        // order.
        for (auto task : {&XtreamHttpClient::downloadWithCurl, &XtreamHttpClient::downloadDirect,
                          &XtreamHttpClient::downloadText}) {
            if (failure.isEmpty()) {
                QCOMPARE(awaitTask((client.*task)(apiUri(server))), QStringLiteral("[1]"));
            } else {
                QCOMPARE(failureOf((client.*task)(apiUri(server))), failure);
            }
        }
        // curl, direct, then downloadText: curl alone, or on failure curl and the one fallback, no retries.
        QCOMPARE(server.requestCount(), failure.isEmpty() ? 3 : 4);
        const auto log = server.requests();
        // Entry 0 came from curl and entry 1 from downloadDirect(). The list fixes spelling and
        // order, including the headers that the client does not set in lower case.
        QCOMPARE(log[1].headerNames(),
                 (QList<QByteArray>{"Host", "user-agent", "accept", "cache-control", "Connection",
                                    "Accept-Encoding", "Accept-Language"}));
        QCOMPARE(log[1].userAgent(), kUserAgent);
        QCOMPARE(log[1].header("accept"), QByteArray("application/json, text/plain, */*"));
    }

    void fallsBackWhenCurlFails() {
        LoopbackHttpServer server;
        std::atomic<int> calls{0};
        // curl's request is dropped without an answer; the built-in client's gets the body.
        server.setRoute("/player_api.php", [&calls](const HttpRequest&) {
            // The increment comes before the comparison, so the very first request sees 1 and is
            // dropped.
            return ++calls == 1 ? HttpResponse::closeConnection() : HttpResponse::ok("[]");
        });
        QCOMPARE(awaitTask(XtreamHttpClient().downloadText(apiUri(server))), QStringLiteral("[]"));
        const auto log = server.requests();
        QCOMPARE(log.size(), 2);
        // The spelling tells the clients apart: curl sends "User-Agent", the built-in client
        // "user-agent".
        QVERIFY(log[0].hasHeader("User-Agent") && !log[0].headerNames().contains("user-agent"));
        QVERIFY(log[1].headerNames().contains("user-agent"));

        // From here on each request is dropped, which shows the message of curl that the fallback
        // had covered up.
        server.setRoute("/player_api.php", HttpResponse::closeConnection());
        QCOMPARE(failureOf(XtreamHttpClient().downloadWithCurl(apiUri(server))),
                 QStringLiteral("curl: (52) Empty reply from server"));
    }

    void usesTheBuiltInClientWithoutCurl() {
        // An empty folder as PATH leaves no curl to be found, while the built-in client needs
        // none.
        QTemporaryDir emptyBin;
        ScopedEnv path("PATH", emptyBin.path().toUtf8());
        LoopbackHttpServer server;
        server.setRoute("/player_api.php", HttpResponse::ok("{\"user_info\":{}}"));
        QCOMPARE(awaitTask(XtreamHttpClient().downloadText(apiUri(server))),
                 QStringLiteral("{\"user_info\":{}}"));
        QCOMPARE(server.requestCount(), 1);
        QCOMPARE(server.requests()[0].headerNames().value(1), QByteArray("user-agent"));
        // Called directly, the curl path reports the missing program. downloadText() above treated
        // the same condition as a reason to fall back.
        QCOMPARE(failureOf(XtreamHttpClient().downloadWithCurl(apiUri(server))),
                 QStringLiteral("curl nicht gefunden"));
    }

    void followsRedirects() {
        LoopbackHttpServer server;
        // A relative target with its own query: it resolves to /moved/api, and the route is
        // matched without the query.
        server.setRoute("/player_api.php", HttpResponse::redirect("moved/api?x=1", 302));
        server.setRoute("/moved/api", HttpResponse::ok("[2]"));
        const XtreamHttpClient client;
        QCOMPARE(awaitTask(client.downloadWithCurl(apiUri(server))), QStringLiteral("[2]"));
        QCOMPARE(awaitTask(client.downloadDirect(apiUri(server))), QStringLiteral("[2]"));
        // One request from each client, so both followed the redirect.
        QCOMPARE(server.requestsTo("/moved/api").size(), 2);
    }

    void malformedUtf8FailsBothPaths() {
        LoopbackHttpServer server;
        // The bytes FF and FE cannot occur in valid UTF-8.
        server.setRoute("/player_api.php", HttpResponse::ok("[\"\xff\xfe\"]"));
        QCOMPARE(failureOf(XtreamHttpClient().downloadText(apiUri(server))), QStringLiteral("Invalid UTF-8"));
        // Undecodable text counts as a failure of the curl path, so the built-in client asks again
        // and fails for the same reason.
        QCOMPARE(server.requestCount(), 2);
    }

    void addressWithoutSchemeStartsNoProcess() {
        RecordingCurl curl;
        ScopedEnv path("PATH", curl.path());
        // Without a scheme and a host there is nothing to request. The address has to be refused
        // before a process is started, not by curl itself.
        const QUrl relative(QStringLiteral("player_api.php?username=a&password=b"));
        QVERIFY(!failureOf(XtreamHttpClient().downloadText(relative)).isEmpty());
        QVERIFY(!curl.wasStarted());
    }

    void timeLimits() {
        LoopbackHttpServer server;
        // The server waits 3 seconds before its head, longer than each of the limits set below.
        server.setRoute("/player_api.php", HttpResponse::ok("[]").withHeaderDelay(3000));
        XtreamHttpClient::Limits limits;
        limits.curlMaxTimeSeconds = 1;
        limits.directHead = std::chrono::milliseconds(200);
        const XtreamHttpClient client(limits);
        // Exit code 28 is curl's own timeout, caused here by the maximum time of one second.
        QVERIFY(failureOf(client.downloadWithCurl(apiUri(server))).startsWith(QStringLiteral("curl: (28)")));
        QCOMPARE(failureOf(client.downloadDirect(apiUri(server))), kHeadTimeoutMessage.toString());
        XtreamHttpClient::Limits waitLimit;
        // A separate limit on how long the client waits for the process. It strikes after 300 ms,
        // before curl gives up by itself, so the message comes from the client. cleanup() then
        // also checks that the abandoned download left no body file.
        waitLimit.curlWait = std::chrono::milliseconds(300);
        QCOMPARE(failureOf(XtreamHttpClient(waitLimit).downloadWithCurl(apiUri(server))),
                 QStringLiteral("Zeitüberschreitung beim Herunterladen."));
    }
};

QTEST_GUILESS_MAIN(TestXtreamHttpClient)
#include "tst_xtream_http_client.moc"

/*
 * Drives the Xtream HTTP client against a loopback server, through its curl path, its built-in
 * path and `downloadText`, which tries curl first and falls back to the built-in client. Each test
 * sets a route, awaits a download and then reads the server's request log to see which client
 * asked, how often and with which headers. Tests that need another `curl`, or none, change `PATH`
 * for their own scope. `TMPDIR` points at a private folder for the whole run, and after every test
 * that folder has to be free of files.
 */
#include "core/app_error.h"
#include "core/network/http_get.h"
#include "features/playlists/data/xtream_http_client.h"
#include "features/playlists/data/xtream_url_builder.h"
#include "support/await_task.h"
#include "support/loopback_http_server.h"
#include "support/temp_data_dir.h"

#include <QDir>
#include <QFile>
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
    // The old value is read in the initializers, before the body overwrites it. The name is kept
    // as a bare pointer, so it has to outlive the object, as the string literals used here do.
    ScopedEnv(const char* name, const QByteArray& value)
        : m_name(name)
        , m_old(qgetenv(name))
        , m_had(qEnvironmentVariableIsSet(name)) {
        qputenv(name, value);
    }
    ~ScopedEnv() {
        // An unset variable and an empty one both read as an empty value, so `m_had` decides
        // between restoring and removing.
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

// Turns a failed download into its message, so that a test can compare it. Exceptions other than
// `AppError` pass through, and a success gives a marker text that no expected message equals.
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
    std::unique_ptr<ScopedEnv> m_tmpEnv;

    QUrl apiUri(const LoopbackHttpServer& server, const QString& password = QStringLiteral("pw")) const {
        return xtreamPlayerApiUri(server.baseUrl(), QStringLiteral("user"), password,
                                  QStringLiteral("get_live_streams"));
    }
    // Looks at files directly in the folder, not at subfolders. The `QTemporaryDir` objects of the
    // tests are created in here too, since `TMPDIR` points here, and do not count.
    QStringList leftoverFiles() const {
        return QDir(m_tmp.path()).entryList(QDir::Files | QDir::NoDotAndDotDot);
    }

    // A folder with a `curl` that records its arguments and standard input, then runs the real curl.
    QString makeRecordingCurl(QTemporaryDir& dir) const {
        // The real curl is looked up while `PATH` is still unchanged. Its full path goes into the
        // script, which would otherwise find and start itself again.
        const QString realCurl = QStandardPaths::findExecutable(QStringLiteral("curl"));
        const QString script = dir.filePath(QStringLiteral("curl"));
        QFile file(script);
        if (!file.open(QIODevice::WriteOnly)) {
            return {};
        }
        // Writes one argument per line to `argv.txt` and the process's command line, as the system
        // shows it under `/proc`, to `cmdline.txt`. `exec` then puts the real curl in the script's
        // place, with the same arguments, standard input and exit code. The script leaves standard
        // input unread, so curl still gets its config from there.
        file.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" +
                   dir.filePath(QStringLiteral("argv.txt")).toUtf8() + "\"\ncat /proc/$$/cmdline > \"" +
                   dir.filePath(QStringLiteral("cmdline.txt")).toUtf8() + "\"\nexec \"" + realCurl.toUtf8() +
                   "\" \"$@\"\n");
        // The file has to be closed before it is run, as Linux refuses to execute a file that is
        // open for writing.
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return dir.path();
    }

private slots:
    void initTestCase() {
        QVERIFY(!QStandardPaths::findExecutable(QStringLiteral("curl")).isEmpty());
        m_tmpEnv = std::make_unique<ScopedEnv>("TMPDIR", m_tmp.path().toUtf8());
        // Confirms that Qt has taken up the new folder. Otherwise `cleanup` would look for
        // leftovers where no download puts any.
        QCOMPARE(QDir::tempPath(), QDir(m_tmp.path()).canonicalPath());
    }
    // Qt Test calls this after every test function and every data row, so failed and timed-out
    // downloads are checked for leftovers as well.
    void cleanup() { QVERIFY2(leftoverFiles().isEmpty(), qPrintable(leftoverFiles().join(u','))); }
    void cleanupTestCase() { m_tmpEnv.reset(); }

    void curlSendsIdentityAndReadsBody() {
        LoopbackHttpServer server;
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
        QTemporaryDir bin;
        const QString folder = makeRecordingCurl(bin);
        QVERIFY(!folder.isEmpty());
        // The script's folder comes first so that its `curl` is found before the real one. The
        // rest of `PATH` has to stay, because the script itself needs `cat`.
        ScopedEnv path("PATH", (folder + u':' + qEnvironmentVariable("PATH")).toUtf8());
        LoopbackHttpServer server;
        server.setRoute("/player_api.php", HttpResponse::ok("[]"));
        const QUrl uri = xtreamPlayerApiUri(server.baseUrl(), QStringLiteral("secret-user"),
                                            QStringLiteral("Secret Pass/1"), QStringLiteral("get_series"));
        QCOMPARE(awaitTask(XtreamHttpClient().downloadWithCurl(uri)), QStringLiteral("[]"));
        // The request carried the account, so curl read it from its config.
        QCOMPARE(server.requests().value(0).query,
                 QByteArray("username=secret-user&password=Secret+Pass%2F1&action=get_series"));
        const QByteArray argv = TempDataDir::readFile(bin.filePath(QStringLiteral("argv.txt")));
        const QByteArray cmdline = TempDataDir::readFile(bin.filePath(QStringLiteral("cmdline.txt")));
        // `-K -` makes curl read its config, and with it the address, from standard input. The
        // path after `-o` differs from run to run, so only the start and the end of the list are
        // compared.
        QVERIFY(argv.startsWith("-L\n-sS\n--max-time\n35\n-K\n-\n-o\n"));
        QVERIFY(argv.endsWith("\n-w\n%{http_code}\n"));
        // "Secret" is the part of the password that stays the same whether the rest is encoded or
        // not, so one check covers both spellings.
        for (const QByteArray& secret : {QByteArray("secret-user"), QByteArray("Secret"),
                                         QByteArray("player_api"), QByteArray("127.0.0.1")}) {
            QVERIFY2(!argv.contains(secret), argv.constData());
            QVERIFY(!cmdline.contains(secret));
        }
    }

    // Only the 2xx range is a success. 304 is a failure too, although it is neither an error
    // status nor a redirect to follow.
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
        server.setRoute("/player_api.php", HttpResponse::withStatus(status, status == 304 ? "" : "[1]"));
        const XtreamHttpClient client;
        // Runs one after the other, so `log[1]` below is the direct client's request in every row.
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
        // The exact list, order and spelling included, is compared. The lower-case names are how
        // other tests tell the built-in client from curl.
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
            return ++calls == 1 ? HttpResponse::closeConnection() : HttpResponse::ok("[]");
        });
        QCOMPARE(awaitTask(XtreamHttpClient().downloadText(apiUri(server))), QStringLiteral("[]"));
        const auto log = server.requests();
        QCOMPARE(log.size(), 2);
        // Curl writes `User-Agent` and the built-in client `user-agent`, so the spelling shows who
        // sent which request.
        QVERIFY(log[0].hasHeader("User-Agent") && !log[0].headerNames().contains("user-agent"));
        QVERIFY(log[1].headerNames().contains("user-agent"));

        // With every connection dropped, `downloadWithCurl` on its own reports curl's error text
        // and does not fall back.
        server.setRoute("/player_api.php", HttpResponse::closeConnection());
        QCOMPARE(failureOf(XtreamHttpClient().downloadWithCurl(apiUri(server))),
                 QStringLiteral("curl: (52) Empty reply from server"));
    }

    void usesTheBuiltInClientWithoutCurl() {
        QTemporaryDir emptyBin;
        // `PATH` holds nothing but an empty folder, so no `curl` can be found. `downloadText` then
        // needs just one request, while `downloadWithCurl` fails with its own message.
        ScopedEnv path("PATH", emptyBin.path().toUtf8());
        LoopbackHttpServer server;
        server.setRoute("/player_api.php", HttpResponse::ok("{\"user_info\":{}}"));
        QCOMPARE(awaitTask(XtreamHttpClient().downloadText(apiUri(server))),
                 QStringLiteral("{\"user_info\":{}}"));
        QCOMPARE(server.requestCount(), 1);
        QCOMPARE(server.requests()[0].headerNames().value(1), QByteArray("user-agent"));
        QCOMPARE(failureOf(XtreamHttpClient().downloadWithCurl(apiUri(server))),
                 QStringLiteral("curl nicht gefunden"));
    }

    void followsRedirects() {
        LoopbackHttpServer server;
        // The target is relative: resolved against `/player_api.php` it becomes `/moved/api`. Each
        // of the two clients has to follow it once.
        server.setRoute("/player_api.php", HttpResponse::redirect("moved/api?x=1", 302));
        server.setRoute("/moved/api", HttpResponse::ok("[2]"));
        const XtreamHttpClient client;
        QCOMPARE(awaitTask(client.downloadWithCurl(apiUri(server))), QStringLiteral("[2]"));
        QCOMPARE(awaitTask(client.downloadDirect(apiUri(server))), QStringLiteral("[2]"));
        QCOMPARE(server.requestsTo("/moved/api").size(), 2);
    }

    void malformedUtf8FailsBothPaths() {
        LoopbackHttpServer server;
        // The bytes FF and FE never occur in UTF-8. Bad text counts as a failure of the curl path
        // as well, so the fallback asks again, which makes two requests.
        server.setRoute("/player_api.php", HttpResponse::ok("[\"\xff\xfe\"]"));
        QCOMPARE(failureOf(XtreamHttpClient().downloadText(apiUri(server))), QStringLiteral("Invalid UTF-8"));
        QCOMPARE(server.requestCount(), 2);
    }

    void addressWithoutSchemeStartsNoProcess() {
        QTemporaryDir bin;
        ScopedEnv path("PATH", (makeRecordingCurl(bin) + u':' + qEnvironmentVariable("PATH")).toUtf8());
        const QUrl relative(QStringLiteral("player_api.php?username=a&password=b"));
        QVERIFY(!failureOf(XtreamHttpClient().downloadText(relative)).isEmpty());
        // The recording script writes this file as its first act, so its absence shows that no
        // curl was started.
        QVERIFY(!QFile::exists(bin.filePath(QStringLiteral("argv.txt"))));
    }

    void timeLimits() {
        LoopbackHttpServer server;
        // The 3000 ms delay exceeds each limit set below: 1 s for curl itself, 200 ms for the
        // direct client's wait for the response head, and 300 ms for the wait on the curl process.
        server.setRoute("/player_api.php", HttpResponse::ok("[]").withHeaderDelay(3000));
        XtreamHttpClient::Limits limits;
        limits.curlMaxTimeSeconds = 1;
        limits.directHead = std::chrono::milliseconds(200);
        const XtreamHttpClient client(limits);
        QVERIFY(failureOf(client.downloadWithCurl(apiUri(server))).startsWith(QStringLiteral("curl: (28)")));
        QCOMPARE(failureOf(client.downloadDirect(apiUri(server))), kHeadTimeoutMessage.toString());
        // Curl's own limit stays at its default here, so the wait of 300 ms ends first and the
        // message is the client's, not curl's error 28.
        XtreamHttpClient::Limits waitLimit;
        waitLimit.curlWait = std::chrono::milliseconds(300);
        QCOMPARE(failureOf(XtreamHttpClient(waitLimit).downloadWithCurl(apiUri(server))),
                 QStringLiteral("Zeitüberschreitung beim Herunterladen."));
    }
};

QTEST_GUILESS_MAIN(TestXtreamHttpClient)
#include "tst_xtream_http_client.moc"

/*
 * Runs the tool's test command and checks its verdicts on playlists and accounts, comparing the
 * printed JSON byte for byte. A playlist that cannot be used is still a proper answer with exit
 * status 0, whereas a command line that cannot be carried out gives status 1, a message on
 * standard error and no output. Both tests are driven by tables, and rows that need the loopback
 * server name it by a placeholder, since its address is known only once the test body runs.
 */
#include "support/cli_run.h"
#include "support/loopback_http_server.h"

#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

using namespace solvanta::test;

namespace {

CliRun runTest(const QStringList& arguments, const QByteArray& input = {}) {
    // Starts from the system environment, so the tool keeps whatever else it needs, and changes
    // only the zone. In UTC the expiry 1735689600 prints as 2025-01-01T00:00:00.000; one hour
    // further east it would read 01:00 and miss the expected text.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TZ"), QStringLiteral("UTC")); // expiry dates print as local times
    return runCli(QStringList{QStringLiteral("test")} + arguments, input, environment);
}

// A has a /live/ address and the group News, B the group Movies; the expected result counts one of
// each.
const QByteArray kTwoEntries = "#EXTM3U\n#EXTINF:-1 group-title=\"News\",A\nhttp://h/live/1.ts\n"
                               "#EXTINF:-1 group-title=\"Movies\",B\nhttp://h/2\n";

} // namespace

class TestCliTest : public QObject {
    Q_OBJECT

private slots:
    // Every result, good or bad, is one compact JSON object and exit status 0.
    void printsTheResult_data() {
        QTest::addColumn<QStringList>("arguments"); // "{base}" stands for the server's address
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("out");
        QTest::newRow("playlist address")
            << QStringList{"--type", "m3uUrl", "--source", "{base}/list.m3u"} << QByteArray()
            << QByteArray(
                   "{\"success\":true,\"message\":\"Playlist gueltig: 2 Inhalte (1 Live, 1 Filme, 0 "
                   "Serien).\",\"channelCount\":2,\"contentCounts\":{\"live\":1,\"movies\":1,\"series\":0},"
                   "\"expiresAt\":null}\n");
        QTest::newRow("account, password from standard input")
            << QStringList{"--type",     "xtream", "--source",        "{base}",
                           "--username", "me",     "--password-file", "-"}
            << QByteArray("top secret\n")
            << QByteArray(
                   "{\"success\":true,\"message\":\"Xtream-Zugang erfolgreich: 1 Inhalte (1 Live, 0 Filme, "
                   "0 Serien).\",\"channelCount\":1,\"contentCounts\":{\"live\":1,\"movies\":0,\"series\":0},"
                   "\"expiresAt\":\"2025-01-01T00:00:00.000\"}\n");
        // A missing playlist file is a finding about the playlist here, while the import command
        // ends with status 1 for such a path.
        QTest::newRow("failure is a result")
            << QStringList{"--type", "m3uFile", "--source", "/nonexistent/list.m3u"} << QByteArray()
            << QByteArray("{\"success\":false,\"message\":\"Die ausgewaehlte Datei wurde nicht gefunden.\","
                          "\"channelCount\":0,\"contentCounts\":{\"live\":0,\"movies\":0,\"series\":0},"
                          "\"expiresAt\":null}\n");
    }
    void printsTheResult() {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, out);
        LoopbackHttpServer server;
        server.setRoute("/list.m3u", HttpResponse::ok(kTwoEntries));
        server.setRoute("/player_api.php", [](const HttpRequest& request) {
            // The request without an action asks about the account itself; its exp_date, seconds
            // sent as a string, becomes expiresAt in the result.
            if (!request.query.contains("action=")) {
                return HttpResponse::ok("{\"user_info\":{\"auth\":1,\"exp_date\":\"1735689600\"}}");
            }
            // One empty object is enough to count as a live stream, and the empty lists give the
            // zeros for films and series.
            return HttpResponse::ok(request.query.contains("get_live_streams") ? "[{}]" : "[]");
        });
        arguments.replaceInStrings(QStringLiteral("{base}"), server.baseUrl());
        const CliRun run = runTest(arguments, input);
        // Compared first, because the test stops at the first mismatch and an unexpected error
        // text explains more than a differing output.
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.out, out);
        QCOMPARE(run.exitCode, 0);
        // Only the account row has input, so only there is a password expected in the query, with
        // its space sent as a plus.
        if (input.size() > 0) {
            QVERIFY(server.requestsTo("/player_api.php")
                        .constFirst()
                        .query.startsWith("username=me&password=top+secret"));
        }
    }

    void wrongCommandLines_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("error");
        QTest::newRow("password argument")
            << QStringList{"--type", "xtream", "--source", "http://h", "--password", "x"}
            << QByteArray("error: passwords are not taken from arguments");
        QTest::newRow("unknown type") << QStringList{"--type", "m3u", "--source", "x"}
                                      << QByteArray("error: unknown playlist type m3u");
        QTest::newRow("no source") << QStringList{"--type", "m3uUrl"}
                                   << QByteArray("error: usage: solvanta-cli test");
        // Unlike an unreadable playlist, an unreadable password file is an error of the command.
        // Only the prefix of its message is fixed.
        QTest::newRow("unreadable password file")
            << QStringList{"--type", "xtream", "--source", "http://h", "--password-file", "/nonexistent/pw"}
            << QByteArray("error: ");
    }
    void wrongCommandLines() {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, error);
        // No server is started: the expected errors concern the arguments themselves and need no
        // request.
        const CliRun run = runTest(arguments);
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.startsWith(error), run.err.constData());
        QCOMPARE(run.out, QByteArray());
    }
};

QTEST_GUILESS_MAIN(TestCliTest)
#include "tst_cli_test.moc"

/*
 * Runs the command line tool's import and checks what its caller gets: the exit status, the JSON
 * catalog on standard output, and progress or errors on standard error. Playlists come from a
 * corpus folder or from a loopback HTTP server, whose routes are set before the tool starts and
 * whose record of requests shows what was sent. Most tests go through one helper that returns when
 * the tool has ended; the interrupt test drives QProcess itself, as it has to signal the tool in
 * mid-download.
 */
#include "core/json/json_reader.h"
#include "support/cli_run.h"
#include "support/loopback_http_server.h"
#include "support/recording_curl.h"
#include "support/temp_data_dir.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace solvanta;
using namespace solvanta::test;

namespace {

CliRun runImport(const QStringList& arguments, const QByteArray& input = {}) {
    return runCli(QStringList{QStringLiteral("import")} + arguments, input);
}

const QString kCorpus = QStringLiteral(SOLVANTA_CORPUS_DIR);

// Whether a process runs (a zombie, ended and not yet reaped, does not).
bool isRunning(qint64 id) {
    // The kernel drops the /proc entry once a process has been reaped, so a file that cannot be
    // opened counts as not running.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(id));
    if (!stat.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QByteArray line = stat.readAll();
    // The command name stands in parentheses and may itself hold spaces or parentheses, so the
    // state letter is found from the last closing one. In "42 (curl) S 1" that is index 8, and the
    // S is two further on, at 10.
    const qsizetype end = line.lastIndexOf(')');
    return end >= 0 && line.mid(end + 2, 1) != "Z";
}

} // namespace

class TestCliImport : public QObject {
    Q_OBJECT

private slots:
    void printsTheCatalogOfAFile() {
        const QString file = kCorpus + QStringLiteral("/m3u/tr.m3u");
        const CliRun run = runImport({"--type", "m3uFile", "--source", file});
        QCOMPARE(run.exitCode, 0);
        // Without --id the ids begin with cli and count from 1, so the last of n entries must be
        // cli-n, as checked below.
        QVERIFY(run.out.startsWith("[{\"id\":\"cli-1\",\"name\":"));
        QVERIFY(!run.out.contains("\n ")); // compact
        const json::Value catalog = json::parse(run.out);
        QVERIFY(catalog.isArray());
        // The expected count is taken from the playlist itself: each #EXTINF: in the corpus file
        // has to yield exactly one entry.
        const qsizetype pairs = TempDataDir::readFile(file).count("#EXTINF:");
        QCOMPARE(qsizetype(catalog.array().size()), pairs);
        // back() needs a non-empty array, which the check on the start of the output has already
        // ensured.
        const json::Value& last = catalog.array().back();
        QCOMPARE(last.object().front().second.toString(), QStringLiteral("cli-%1").arg(pairs));
        QStringList keys;
        for (const auto& member : last.object()) {
            keys << member.first;
        }
        // Ordered lists are compared, so a moved key fails as well as a missing one. The Xtream
        // test relies on this order when it reads members by index: 0 is id, 2 is url, 3 is group.
        QCOMPARE(keys,
                 (QStringList{"id", "name", "url", "group", "type", "logoUrl", "tvgId", "seriesId", "tmdbId",
                              "imdbId", "year", "seasonNumber", "episodeNumber", "alternateUrls"}));
        QCOMPARE(run.err, QByteArray("progress: %1\n").replace("%1", QByteArray::number(pairs)));
    }

    void importsAnXtreamAccountWithThePasswordFromStandardInput() {
        LoopbackHttpServer server;
        // One path serves all API actions, so the answer is chosen by the query. Other actions get
        // an empty list, which leaves the single live stream as the whole catalog.
        server.setRoute("/player_api.php", [](const HttpRequest& request) {
            if (request.query.contains("get_live_streams")) {
                return HttpResponse::ok("[{\"stream_id\":\"9\",\"name\":\"Nine\",\"category_id\":\"1\"}]");
            }
            if (request.query.contains("get_live_categories")) {
                return HttpResponse::ok("[{\"category_id\":\"1\",\"category_name\":\"News\"}]");
            }
            return HttpResponse::ok("[]");
        });
        const CliRun run = runImport({"--type", "xtream", "--source", server.baseUrl(), "--username", "me",
                                      "--password-file", "-", "--id", "acc", "--name", "Account"},
                                     "top secret\n");
        QCOMPARE(run.exitCode, 0);
        const json::Value catalog = json::parse(run.out);
        QCOMPARE(catalog.array().size(), size_t(1));
        const auto& entry = catalog.array().front().object();
        QCOMPARE(entry[0].second.toString(), QStringLiteral("acc-live-9"));
        // The same password is encoded in two ways: its space is %20 in the stream's path but a
        // plus in the API query below. The line feed that ended the input appears in neither.
        QCOMPARE(entry[2].second.toString(),
                 server.baseUrl() + QStringLiteral("/live/me/top%20secret/9.m3u8?#"));
        // The stream carries only category id 1; the name has to be joined on from the category
        // list.
        QCOMPARE(entry[3].second.toString(), QStringLiteral("News"));
        QVERIFY(server.requests()[0].query.startsWith("username=me&password=top+secret&"));
    }

    // An import interrupted while curl downloads leaves neither curl running nor its body file:
    // the tool ends its downloads and then dies of the signal.
    void interruptEndsCurlAndItsBodyFile_data() {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGINT") << SIGINT;
    }
    void interruptEndsCurlAndItsBodyFile() {
        QFETCH(int, signal);
        LoopbackHttpServer server;
        // The body does not end by itself, so the tool cannot finish before the signal reaches it.
        server.setRoute("/player_api.php", HttpResponse::endlessBody(16, 50, "application/json"));
        RecordingCurl curl;
        QVERIFY(curl.isValid());
        QTemporaryDir tmp;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // PATH leads the tool to the recording curl, whose process ids can be asked for. TMPDIR is
        // a fresh folder, so a file found there belongs to this run.
        environment.insert(QStringLiteral("PATH"), QString::fromUtf8(curl.path()));
        environment.insert(QStringLiteral("TMPDIR"), tmp.path());
        const auto bodyFiles = [&tmp] {
            return QDir(tmp.path()).entryList(QDir::Files | QDir::NoDotAndDotDot);
        };

        QProcess cli;
        cli.setProcessEnvironment(environment);
        cli.start(cliProgram(), {"import", "--type", "xtream", "--source", server.baseUrl(), "--username",
                                 "me", "--password-file", "-"});
        QVERIFY(cli.waitForStarted(10000));
        cli.write("pw\n");
        cli.closeWriteChannel();
        // A signal sent earlier would prove little: curl must have started, its body file must
        // exist and the request must have arrived before there is something to clean up.
        QTRY_VERIFY_WITH_TIMEOUT(
            !curl.processIds().isEmpty() && !bodyFiles().isEmpty() && server.requestCount() > 0, 20000);
        const QList<qint64> curls = curl.processIds();
        // Guards the loop below, which would pass for nothing if isRunning answered false for a
        // live process.
        QVERIFY(isRunning(curls.first()));

        QCOMPARE(::kill(pid_t(cli.processId()), signal), 0);
        QVERIFY(cli.waitForFinished(10000));
        // QProcess reports CrashExit for death by a signal, so a handler that cleaned up and then
        // called exit would fail here.
        QCOMPARE(cli.exitStatus(), QProcess::CrashExit); // ended by the signal, as without a handler
        // The ids are read again because more curls may have started since the first look.
        for (const qint64 id : curl.processIds()) {
            QTRY_VERIFY2_WITH_TIMEOUT(!isRunning(id),
                                      qPrintable(QStringLiteral("curl %1 still runs").arg(id)), 5000);
        }
        // Checked after the curls have ended, when none of them can still write a body file.
        QCOMPARE(bodyFiles(), QStringList());
    }

    void readsThePasswordFromAFile() {
        LoopbackHttpServer server;
        server.setRoute("/player_api.php", HttpResponse::ok("[]"));
        QTemporaryDir dir;
        TempDataDir::writeFile(dir.filePath(QStringLiteral("pw")), "from-file\r\n");
        const CliRun run = runImport({"--type", "xtream", "--source", server.baseUrl(), "--username", "me",
                                      "--password-file", dir.filePath(QStringLiteral("pw"))});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, QByteArray("[]\n"));
        // The & directly after the password shows that both the carriage return and the line feed
        // were removed.
        QVERIFY(server.requests()[0].query.contains("password=from-file&"));
    }

    void failures_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("message");
        QTest::newRow("download") << QStringList{"--type", "m3uUrl", "--source", "<server>/missing.m3u"}
                                  << QByteArray("error: HTTP 404\n");
        QTest::newRow("password argument")
            << QStringList{"--type", "xtream", "--source", "http://h", "--password", "x"}
            << QByteArray("error: passwords are not taken from arguments");
        QTest::newRow("unknown type") << QStringList{"--type", "ftp", "--source", "x"}
                                      << QByteArray("error: unknown playlist type ftp");
        QTest::newRow("no source") << QStringList{"--type", "m3uUrl"}
                                   << QByteArray("error: usage: solvanta-cli import");
        QTest::newRow("missing file") << QStringList{"--type", "m3uFile", "--source", "/nonexistent/x.m3u"}
                                      << QByteArray("error: Datei konnte nicht gelesen werden");
    }
    void failures() {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, message);
        LoopbackHttpServer server;
        // The rows are built before the server exists, so its address is filled in here. No route
        // is set, which gives the download row its 404.
        arguments.replaceInStrings(QStringLiteral("<server>"), server.baseUrl());
        const CliRun run = runImport(arguments);
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.startsWith(message), run.err.constData());
        // A failed import prints nothing, so a program reading the output never meets half a
        // catalog.
        QCOMPARE(run.out, QByteArray());
    }
};

QTEST_GUILESS_MAIN(TestCliImport)
#include "tst_cli_import.moc"

/*
 * Runs the "group-series" command of the CLI as a process and checks what scripts see of it: JSON
 * on standard output with exit code 0, or an "error: " line with exit code 1. Input comes through
 * standard input, or from a file if a path is given.
 */
#include "support/cli_run.h"

#include <QTest>

using solvanta::test::CliRun;
using solvanta::test::runCli;

class CliGroupSeriesTest : public QObject {
    Q_OBJECT
private slots:
    void printsSeriesAsCompactJson() {
        // Episode 2 comes before episode 1, only episode 2 has a logo, and the film is no series.
        // In the result entryIds keeps the input order p:2, p:1, the episodes are sorted by
        // number, the one logo becomes the poster and the film is absent.
        const QByteArray input =
            "[{\"id\":\"p:2\",\"name\":\"Dark "
            "S01E02\",\"url\":\"http://h/2\",\"group\":\"Serien\",\"type\":\"series\","
            "\"logoUrl\":\"http://p\",\"year\":2017},"
            "{\"id\":\"p:1\",\"name\":\"Dark "
            "S01E01\",\"url\":\"http://h/1\",\"group\":\"Serien\",\"type\":\"series\","
            "\"year\":2017},"
            "{\"id\":\"p:m\",\"name\":\"Film\",\"url\":\"http://h/m\",\"type\":\"movie\"}]";
        const CliRun run = runCli({QStringLiteral("group-series")}, input);
        QCOMPARE(run.exitCode, 0);
        // Only the surrounding white space is trimmed. The rest is compared as bytes, so the order
        // of the keys and the compact form count too.
        QCOMPARE(
            run.out.trimmed(),
            QByteArray(
                "[{\"key\":\"title:dark:2017\",\"title\":\"Dark\",\"group\":\"Serien\",\"posterUrl\":\"http:/"
                "/p\","
                "\"year\":2017,\"entryIds\":[\"p:2\",\"p:1\"],\"seasons\":[{\"number\":1,\"episodes\":["
                "{\"id\":\"p:1\",\"seasonNumber\":1,\"episodeNumber\":1,\"title\":\"Dark S01E01\"},"
                "{\"id\":\"p:2\",\"seasonNumber\":1,\"episodeNumber\":2,\"title\":\"Dark S01E02\"}]}]}]"));
    }

    void unreadableInputFails_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("input");
        QTest::newRow("not json") << QStringList{"group-series"} << QByteArray("nope");
        QTest::newRow("not an array") << QStringList{"group-series"} << QByteArray("{}");
        QTest::newRow("entry without name")
            << QStringList{"group-series"} << QByteArray("[{\"id\":\"a\",\"url\":\"u\"}]");
        // Standard input is empty here because the path argument names the source.
        QTest::newRow("missing file")
            << QStringList{"group-series", "/nonexistent/file.json"} << QByteArray();
    }
    void unreadableInputFails() {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, input);
        const CliRun run = runCli(args, input);
        QCOMPARE(run.exitCode, 1);
        QVERIFY(run.err.startsWith("error: "));
        // No partial result may appear before the error.
        QVERIFY(run.out.isEmpty());
    }
};

QTEST_GUILESS_MAIN(CliGroupSeriesTest)
#include "tst_cli_group_series.moc"

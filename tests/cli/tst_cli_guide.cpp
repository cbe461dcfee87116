/*
 * Runs the "guide" command of the CLI against playlists and programme guides that the tests
 * supply, over a local HTTP server or as files in a temporary directory. playlist() builds a
 * channel list whose header may name guides, kGuide is the guide to be found, and kExpected is the
 * output for the two together at one fixed moment. The successful runs differ in how the guide is
 * reached, yet all are compared with that same output, except that the account's channel ids are
 * first brought to the same form.
 */
#include "support/cli_run.h"
#include "support/guide_fixtures.h"
#include "support/loopback_http_server.h"

#include <QTemporaryDir>
#include <QTest>

using namespace solvanta::test;

namespace {

// Times carry an offset of one hour, so 13:00 +0100 appears as 12:00Z in the result. "Later" has
// no stop and is expected to end where "Last" begins, 15:00 +0100 or 14:00Z. The programme that
// starts "soon" has no usable time and makes up the one skipped entry.
const QByteArray kGuide =
    "<?xml version=\"1.0\"?><tv>"
    "<channel id=\"one.de\"><display-name>Das Erste</display-name></channel>"
    "<channel id=\"zdf\"><display-name>ZDF HD</display-name></channel>"
    "<programme start=\"20261216130000 +0100\" stop=\"20261216134500 +0100\" "
    "channel=\"one.de\"><title>News</title>"
    "</programme>"
    "<programme start=\"20261216134500 +0100\" stop=\"20261216150000 +0100\" "
    "channel=\"one.de\"><title>Film</title>"
    "</programme>"
    "<programme start=\"20261216140000 +0100\" channel=\"zdf\"><title>Later</title></programme>"
    "<programme start=\"20261216150000 +0100\" stop=\"20261216160000 +0100\" "
    "channel=\"zdf\"><title>Last</title>"
    "</programme>"
    "<programme start=\"soon\" channel=\"zdf\"><title>Broken</title></programme>"
    "</tv>";

// At 12:15 UTC: "News" runs on the first channel, the second has only later programmes.
const QByteArray kExpected =
    "{\"channels\":3,\"matched\":2,\"skipped\":1,\"nowNext\":["
    "{\"id\":\"cli-1\",\"now\":{\"title\":\"News\",\"start\":\"2026-12-16T12:00:00Z\",\"stop\":\"2026-12-"
    "16T12:45:00Z\"},"
    "\"next\":{\"title\":\"Film\",\"start\":\"2026-12-16T12:45:00Z\",\"stop\":\"2026-12-16T14:00:00Z\"}},"
    "{\"id\":\"cli-2\",\"now\":null,"
    "\"next\":{\"title\":\"Later\",\"start\":\"2026-12-16T13:00:00Z\",\"stop\":\"2026-12-16T14:00:00Z\"}},"
    "{\"id\":\"cli-3\",\"now\":null,\"next\":null}]}\n";

// The header text is joined directly to "#EXTM3U", so a non-empty one must begin with a space. The
// first channel matches the guide by its tvg-id, the second has none and matches by its name, and
// the third matches nothing: three channels, two matched.
QByteArray playlist(const QByteArray& header) {
    return "#EXTM3U" + header +
           "\n#EXTINF:-1 tvg-id=\"one.de\",Das Erste\nhttp://127.0.0.1/1.ts\n"
           "#EXTINF:-1,ZDF HD\nhttp://127.0.0.1/2.ts\n"
           "#EXTINF:-1 tvg-id=\"none\",Elsewhere\nhttp://127.0.0.1/3.ts\n";
}

// Appends a fixed --at to every call, so that "now" and "next" do not depend on the clock of the
// machine.
CliRun runGuide(const QStringList& arguments, const QByteArray& input = {}) {
    return runCli(QStringList{QStringLiteral("guide")} + arguments +
                      QStringList{"--at", "2026-12-16T12:15:00Z"},
                  input);
}

} // namespace

class TestCliGuide : public QObject {
    Q_OBJECT

private slots:
    // The header's addresses are tried in order: a missing one is passed over.
    void readsTheGuidesTheHeaderNames() {
        LoopbackHttpServer server;
        // The guide is served compressed under a general content type; the result must equal that
        // of the plain XML.
        server.setRoute("/guide.xml.gz", HttpResponse::ok(gzipped(kGuide), "application/octet-stream"));
        server.setRoute("/list.m3u",
                        HttpResponse::ok(playlist(" x-tvg-url=\"" + server.url("/missing.xml").toUtf8() +
                                                  " , " + server.url("/guide.xml.gz").toUtf8() + "\"")));
        const CliRun run = runGuide({"--type", "m3uUrl", "--source", server.url("/list.m3u")});
        // An address that was passed over leaves no message once a later one succeeds.
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, kExpected);
        // Shows that the first address was really tried, and only once.
        QCOMPARE(server.requestsTo("/missing.xml").size(), 1);
    }

    void theGivenAddressGoesBeforeTheHeader() {
        LoopbackHttpServer server;
        server.setRoute("/epg.xml", HttpResponse::ok(kGuide, "text/xml"));
        server.setRoute("/list.m3u", HttpResponse::ok(playlist(" url-tvg=\"" +
                                                               server.url("/header.xml").toUtf8() + "\"")));
        const CliRun run = runGuide(
            {"--type", "m3uUrl", "--source", server.url("/list.m3u"), "--epg", server.url("/epg.xml")});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, kExpected);
        // With --epg given and its guide usable, the header's address is not even requested.
        QCOMPARE(server.requestsTo("/header.xml").size(), 0);
    }

    // An account's guide is its server's xmltv.php; a failure shows no password.
    void readsAnXtreamAccountsGuide_data() {
        QTest::addColumn<int>("status");
        QTest::newRow("served") << 200;
        QTest::newRow("refused") << 403;
    }
    void readsAnXtreamAccountsGuide() {
        QFETCH(int, status);
        LoopbackHttpServer server;
        server.setRoute("/get.php", HttpResponse::ok(playlist("")));
        server.setRoute("/xmltv.php", status == 200 ? HttpResponse::ok(kGuide, "text/xml")
                                                    : HttpResponse::withStatus(status));
        // The password arrives on standard input with a line break, as "echo" would send it. The
        // query checked below shows the break removed and the space encoded as "+".
        const CliRun run = runGuide(
            {"--type", "xtream", "--source", server.baseUrl(), "--username", "me", "--password-file", "-"},
            "top secret\n");
        // value(0) gives a default request if none arrived, so a missing request fails the
        // comparison instead of reading past the end.
        QCOMPARE(server.requestsTo("/xmltv.php").value(0).query,
                 QByteArray("username=me&password=top+secret"));
        if (status == 200) {
            QCOMPARE(run.exitCode, 0);
            // Channel ids of an account read "cli-live-1" where a playlist gives "cli-1"; the
            // replacement works on a copy because the run is const.
            QCOMPARE(QByteArray(run.out).replace("cli-live-", "cli-"), kExpected);
        } else {
            QCOMPARE(run.exitCode, 1);
            QVERIFY2(run.err.startsWith("error: HTTP 403"), run.err.constData());
            // The last word is the same in the plain and the encoded form of the password, so one
            // search covers both.
            QVERIFY(!run.err.contains("secret"));
        }
    }

    void failsClearly_data() {
        QTest::addColumn<QByteArray>("guide");
        QTest::addColumn<QByteArray>("error");
        // The bytes C3 BC are "ü" in UTF-8. A hex escape takes in every hex digit that follows it,
        // so the text after it must not begin with a digit or a letter from a to f unless the
        // literal is split there.
        QTest::newRow("not XMLTV") << QByteArray("<html><body>Login</body></html>")
                                   << QByteArray("error: Die Datei ist kein XMLTV-Programmf\xC3\xBChrer.\n");
        QTest::newRow("no guide named")
            << QByteArray()
            << QByteArray("error: F\xC3\xBCr diese Playlist ist kein Programmf\xC3\xBChrer angegeben.\n");
    }
    void failsClearly() {
        QFETCH(QByteArray, guide);
        QFETCH(QByteArray, error);
        QTemporaryDir dir;
        const QString list = dir.filePath("list.m3u");
        const QString xml = dir.filePath("guide.xml");
        QFile file(list);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // An empty guide stands for a header that names none. Otherwise the header holds a plain
        // file path, not a URL.
        file.write(playlist(guide.isEmpty() ? QByteArray() : " url-tvg=\"" + xml.toUtf8() + "\""));
        // Closed explicitly, since the command reads the file while this object still exists.
        file.close();
        QFile xmlFile(xml);
        QVERIFY(xmlFile.open(QIODevice::WriteOnly));
        xmlFile.write(guide);
        xmlFile.close();
        const CliRun run = runGuide({"--type", "m3uFile", "--source", list});
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.out, QByteArray());
        // Compared in full, so nothing besides this one message may reach standard error.
        QCOMPARE(run.err, error);
    }
};

QTEST_GUILESS_MAIN(TestCliGuide)
#include "tst_cli_guide.moc"

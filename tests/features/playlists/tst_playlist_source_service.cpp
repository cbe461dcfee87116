/*
 * Runs PlaylistSourceService against a loopback HTTP server and against real files, and checks the
 * German message, the counts and the expiry that come back. Server tests register their routes
 * first, then call runTest, which builds a service with the wanted limits and waits for its task.
 * Data-driven tests pair a _data slot, which fills the rows, with the slot of the same name, which
 * QTest runs once per row. Servers, folders and services are created anew inside each test, so no
 * state passes from one test to the next.
 */
#include "features/playlists/data/playlist_source_service.h"
#include "support/await_task.h"
#include "support/loopback_http_server.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <sys/stat.h>

using namespace solvanta;
using namespace solvanta::test;

Q_DECLARE_METATYPE(solvanta::PlaylistContentCounts)

namespace {

using Limits = PlaylistSourceService::Limits;

// The target duration tag belongs to HLS media playlists and sets this text apart from a plain
// channel list. The text ends with a line break, so a segment entry can be appended directly.
const QByteArray kHlsHead = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:6\n";
// 64 bytes: a header line (repeated lines starting with "#" change nothing) and one live entry.
const QByteArray kEntryPiece = "#EXTM3U\n#EXTINF:-1,C\nhttp://example.com/live/aaaaaaaaaaaaaaaaaa\n";
// The tests expect one live entry and one movie from this text. The first entry has the group News
// and a /live/ address ending in .ts, the second has the group Movies and a bare address.
const QByteArray kTwoEntries = "#EXTM3U\n#EXTINF:-1 group-title=\"News\",A\nhttp://h/live/1.ts\n"
                               "#EXTINF:-1 group-title=\"Movies\",B\nhttp://h/2\n";

// The service is a temporary that lives until the end of the full expression, so it outlasts the
// task awaited inside it. Splitting this into two statements would need a named service. The limit
// of 20000 keeps an endless body from holding up the whole run.
PlaylistTestResult runTest(PlaylistType type, const QString& source, const QString& username = {},
                           const QString& password = {}, Limits limits = {}) {
    return awaitTask(PlaylistSourceService(limits).test(type, source, username, password), 20000);
}

// Changes the read budget alone; the other limits keep their defaults.
Limits withReadBudget(std::chrono::milliseconds budget) {
    Limits limits;
    limits.readBudget = budget;
    return limits;
}

// An Xtream server: the login answer with `auth`, three live channels, one movie, no series.
void serveXtream(LoopbackHttpServer& server, const QByteArray& userInfo) {
    // The handler runs long after this function has returned, so it holds its own copy of the user
    // info.
    server.setRoute("/player_api.php", [userInfo](const HttpRequest& request) {
        if (request.query.contains("action=get_live_streams")) {
            return HttpResponse::ok("[{\"stream_id\":1},{\"stream_id\":2},{\"stream_id\":3}]",
                                    "application/json");
        }
        if (request.query.contains("action=get_vod_streams")) {
            return HttpResponse::ok("[{\"stream_id\":9}]", "application/json");
        }
        if (request.query.contains("action=get_series")) {
            return HttpResponse::ok("[]", "application/json");
        }
        // Requests without one of the three actions get the login answer. The user info is spliced
        // in as raw JSON, so callers must pass a complete JSON value, with the quotes if it is a
        // string.
        return HttpResponse::ok("{\"user_info\":" + userInfo + ",\"server_info\":{}}", "application/json");
    });
}

// Turns a UTC time into the local text the service is expected to give, so the expectations hold
// in whatever time zone the tests run.
QString localIso(const QDateTime& utc) {
    return DateTime::fromQDateTime(utc).toLocal().toIso8601();
}

} // namespace

class TestPlaylistSourceService : public QObject {
    Q_OBJECT

private slots:
    void hlsJudgedBeforeItsBodyEnds() {
        LoopbackHttpServer server;
        // The body never ends and the read budget is long: only the complete header can end the read.
        server.setRoute("/live.m3u8", [](const HttpRequest&) {
            HttpResponse response = HttpResponse::ok(kHlsHead + "#EXTINF:6,\nseg.ts\n");
            response.endless = true;
            response.intervalMs = 300;
            return response;
        });
        // Five minutes is far beyond the limit of 20000 in runTest, so a read that waited for its
        // budget would fail here instead of passing slowly.
        const PlaylistTestResult result = runTest(PlaylistType::m3uUrl, server.url("/live.m3u8"), {}, {},
                                                  withReadBudget(std::chrono::minutes(5)));
        QCOMPARE(result.message, QStringLiteral("HLS-Stream erkannt und erreichbar."));
        QVERIFY(result.success);
        // A recognised HLS stream counts as one live channel, however many segments it lists.
        QCOMPARE(result.channelCount, 1);
        QCOMPARE(result.contentCounts, (PlaylistContentCounts{1, 0, 0}));
    }

    void hugePlaylistJudgedOnItsFirstTwoMebibytes() {
        LoopbackHttpServer server;
        server.setRoute("/huge.m3u", [](const HttpRequest&) {
            HttpResponse response = HttpResponse::ok(kEntryPiece);
            // The body never ends by itself, and with the long budget below only the size limit
            // can stop the read.
            response.endless = true;
            return response;
        });
        const PlaylistTestResult result = runTest(PlaylistType::m3uUrl, server.url("/huge.m3u"), {}, {},
                                                  withReadBudget(std::chrono::minutes(5)));
        // 2,097,152 bytes hold exactly 32,768 pieces of 64 bytes.
        QCOMPARE(result.message,
                 QStringLiteral("Playlist gueltig: 32768 Inhalte (32768 Live, 0 Filme, 0 Serien)."));
        QCOMPARE(result.channelCount, 32768);
    }

    void slowServerJudgedOnWhatArrivedInTime() {
        LoopbackHttpServer server;
        server.setRoute("/slow.m3u", [](const HttpRequest&) {
            HttpResponse response = HttpResponse::ok(kEntryPiece);
            response.endless = true;
            response.intervalMs = 100;
            return response;
        });
        // The default limits apply here. One piece every 100 ms over the 1.5 seconds named below
        // gives about 15 entries, and the wide range from 3 to 40 absorbs a slow or busy machine.
        const PlaylistTestResult result = runTest(PlaylistType::m3uUrl, server.url("/slow.m3u"));
        QVERIFY2(result.success, qPrintable(result.message));
        // About 15 entries arrive in 1.5 seconds; the body itself never ends.
        QVERIFY2(result.channelCount >= 3 && result.channelCount <= 40, qPrintable(result.message));
    }

    // The accepted rows differ only in the JSON type of auth, since servers may send the number or
    // the text. The expiry 1735689600 is 2025-01-01 00:00 UTC in Unix seconds, which the test
    // compares as local time.
    void xtreamLogin_data() {
        QTest::addColumn<QByteArray>("userInfo");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("message");
        const QString accepted =
            QStringLiteral("Xtream-Zugang erfolgreich: 4 Inhalte (3 Live, 1 Filme, 0 Serien).");
        const QString rejected = QStringLiteral("Anmeldung abgelehnt. Zugangsdaten pruefen.");
        QTest::newRow("auth number 1")
            << QByteArray("{\"auth\":1,\"exp_date\":\"1735689600\"}") << true << accepted;
        QTest::newRow("auth text 1") << QByteArray("{\"auth\":\"1\",\"exp_date\":\"1735689600\"}") << true
                                     << accepted;
        QTest::newRow("auth 0") << QByteArray("{\"auth\":0,\"exp_date\":\"1735689600\"}") << false
                                << rejected;
        // Spliced into the login answer this gives "user_info":"x", which is valid JSON but holds
        // no account. It must count as a refusal and not as an unreadable answer, which would lead
        // to the export.
        QTest::newRow("user_info no object") << QByteArray("\"x\"") << false << rejected;
    }
    void xtreamLogin() {
        QFETCH(QByteArray, userInfo);
        QFETCH(bool, success);
        QFETCH(QString, message);
        LoopbackHttpServer server;
        serveXtream(server, userInfo);
        // The blanks around the user name must be cut off while the one inside the password must
        // survive. The query checked below shows both: user without blanks, and p+w with the space
        // encoded as a plus sign.
        const PlaylistTestResult result =
            runTest(PlaylistType::xtream, server.url("/"), QStringLiteral(" user "), QStringLiteral("p w"));
        // The message is compared first because a mismatch prints the text the service gave, which
        // says more than a wrong flag.
        QCOMPARE(result.message, message);
        QCOMPARE(result.success, success);
        if (success) {
            // The total is the sum of the three lists: 3 live, 1 movie and 0 series make 4.
            QCOMPARE(result.channelCount, 4);
            QCOMPARE(result.contentCounts, (PlaylistContentCounts{3, 1, 0}));
            QVERIFY(result.expiresAt);
            QCOMPARE(result.expiresAt->toIso8601(),
                     localIso(QDateTime(QDate(2025, 1, 1), QTime(0, 0), Qt::UTC)));
            // The series list is the last thing asked for, so a successful test sends no request
            // after it, not even to the export.
            QVERIFY(server.requests().constLast().query.startsWith(
                "username=user&password=p+w&action=get_series"));
        } else {
            QCOMPARE(result.channelCount, 0);
            QVERIFY(!result.expiresAt);
            QVERIFY(server.requestsTo("/get.php").isEmpty()); // a refusal is no reason to try the export
        }
    }

    // A value only a JavaScript reader holds, in a field nobody reads, neither costs the count nor
    // sends the test to the export; the login answer may carry one too.
    void countsListsWithValuesOutOfRange_data() {
        // Each value is out of reach for a common C++ type: 1e400 exceeds the largest double of
        // about 1.8e308, the second is one below the smallest 64-bit integer, the third has more
        // digits than 64 bits can hold, and a lone surrogate is no valid Unicode text.
        QTest::addColumn<QByteArray>("value");
        QTest::newRow("1e400") << QByteArray("1e400");
        QTest::newRow("-2^63-1") << QByteArray("-9223372036854775809");
        QTest::newRow("30 digits") << QByteArray("123456789012345678901234567890");
        QTest::newRow("lone surrogate") << QByteArray("\"\\ud800\"");
    }
    void countsListsWithValuesOutOfRange() {
        QFETCH(QByteArray, value);
        LoopbackHttpServer server;
        server.setRoute("/player_api.php", [value](const HttpRequest& request) {
            if (request.query.contains("action=get_live_streams")) {
                // The odd value sits in the first entry only. Both entries must count, so the
                // entry that carries it may not be dropped.
                return HttpResponse::ok("[{\"stream_id\":1,\"rating\":" + value + "},{\"stream_id\":2}]");
            }
            // Movies and series both get this list with one entry, which makes 2 live + 1 movie +
            // 1 series = 4.
            if (request.query.contains("action=")) {
                return HttpResponse::ok("[{\"series_id\":" + value + "}]");
            }
            // The login answer carries the value twice, once inside the user info and once in the
            // server info, and the login must still be accepted.
            return HttpResponse::ok("{\"user_info\":{\"auth\":1,\"max_connections\":" + value +
                                    "},\"server_info\":{\"timestamp_now\":" + value + "}}");
        });
        const PlaylistTestResult result =
            runTest(PlaylistType::xtream, server.url("/"), QStringLiteral("u"), QStringLiteral("p"));
        QCOMPARE(result.message,
                 QStringLiteral("Xtream-Zugang erfolgreich: 4 Inhalte (2 Live, 1 Filme, 1 Serien)."));
        QVERIFY(server.requestsTo("/get.php").isEmpty());
    }

    // The page comes with status 200, so only its content shows that it is no login answer. Unlike
    // a refused login, this leads on to the M3U export of the same server.
    void xtreamHtmlAnswerFallsBackToTheExport() {
        LoopbackHttpServer server;
        server.setRoute("/player_api.php", HttpResponse::ok("<html><body>Login</body></html>", "text/html"));
        server.setRoute("/get.php", HttpResponse::ok(kTwoEntries));
        const PlaylistTestResult result =
            runTest(PlaylistType::xtream, server.url("/"), QStringLiteral("u"), QStringLiteral("p"));
        QCOMPARE(result.message, QStringLiteral("Xtream-M3U erfolgreich: 2 Inhalte gefunden."));
        QVERIFY(result.success);
        QCOMPARE(result.contentCounts, (PlaylistContentCounts{1, 1, 0}));
        // The expiry comes from the login answer, which was unreadable here, so none may be
        // reported.
        QVERIFY(!result.expiresAt);
        // The first export request must ask for the m3u_plus type with ts output and carry the
        // same credentials as the login.
        QCOMPARE(server.requestsTo("/get.php").constFirst().query,
                 QByteArray("username=u&password=p&type=m3u_plus&output=ts"));
    }

    void forbiddenEverywhere() {
        LoopbackHttpServer server;
        // The fallback answers for each path without a route, so the login and the export are both
        // refused and the message must name the HTTP status.
        server.setFallback(HttpResponse::withStatus(403, "forbidden"));
        const PlaylistTestResult result =
            runTest(PlaylistType::xtream, server.url("/"), QStringLiteral("u"), QStringLiteral("p"));
        QCOMPARE(result.message, QStringLiteral("Serverfehler: HTTP 403"));
        QVERIFY(!result.success);
        // Four identities on the export address and four on its m3u8 variant.
        QCOMPARE(server.requestsTo("/get.php").size(), 8);
    }

    // The address is entered as a plain M3U address but carries account data in its query. The
    // account accepts the login yet lists nothing, so the counts must come from the export while
    // the expiry still comes from the login answer.
    void exportAddressWithoutContentFallsBackToItself() {
        LoopbackHttpServer server;
        server.setRoute("/player_api.php", [](const HttpRequest& request) {
            // Requests with an action get an empty list, and the one without gets an accepted
            // login with an expiry.
            return HttpResponse::ok(
                request.query.contains("action=")
                    ? QByteArray("[]")
                    : QByteArray("{\"user_info\":{\"auth\":1,\"exp_date\":\"1735689600\"}}"));
        });
        server.setRoute("/get.php", HttpResponse::ok(kTwoEntries));
        const PlaylistTestResult result = runTest(
            PlaylistType::m3uUrl, server.url("/get.php?username=u&password=p&type=m3u_plus&output=ts"));
        QCOMPARE(result.message, QStringLiteral("Playlist gueltig: 2 Inhalte (1 Live, 1 Filme, 0 Serien)."));
        QVERIFY(result.expiresAt);
        QCOMPARE(result.expiresAt->toIso8601(), localIso(QDateTime(QDate(2025, 1, 1), QTime(0, 0), Qt::UTC)));
    }

    // The type column holds an int, which QTest handles without registering the enum, and
    // failures() casts it back. Besides {base} a source may hold {closed}, the address of a server
    // that is already gone.
    void failures_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("source"); // "{base}" stands for the server's address
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("message");
        const int url = int(PlaylistType::m3uUrl);
        const int xtream = int(PlaylistType::xtream);
        QTest::newRow("address without scheme") << url << "127.0.0.1:8080/list.m3u" << QString()
                                                << "Bitte eine vollstaendige HTTP- oder HTTPS-URL eingeben.";
        // By the URL syntax myhost:8080 reads as the scheme "myhost" followed by the path "8080",
        // so a check for the mere presence of a scheme would accept it.
        QTest::newRow("server as host and port") << xtream << "myhost:8080"
                                                 << "u"
                                                 << "Bitte eine vollstaendige Server-URL eingeben.";
        // The password is "secret" in all rows, so it is the user name, blank after trimming, that
        // causes this message.
        QTest::newRow("blank user name") << xtream << "{base}"
                                         << "  "
                                         << "Benutzername und Passwort werden benoetigt.";
        QTest::newRow("not found") << url << "{base}/missing.m3u" << QString() << "Serverfehler: HTTP 404";
        QTest::newRow("no playlist") << url << "{base}/page" << QString()
                                     << "Keine gueltige M3U-Playlist: #EXTM3U fehlt.";
        // The server holds its header back for 3000 ms while failures() allows 300 ms, so the wait
        // for the head has to give up. The content itself would be a valid playlist.
        QTest::newRow("head too late")
            << url << "{base}/late.m3u" << QString() << "Zeitueberschreitung beim Verbindungsaufbau.";
        QTest::newRow("nobody listening")
            << url << "{closed}/list.m3u" << QString() << "Server nicht erreichbar.";
    }
    void failures() {
        QFETCH(int, type);
        QFETCH(QString, source);
        QFETCH(QString, username);
        QFETCH(QString, message);
        LoopbackHttpServer server;
        server.setRoute("/page", HttpResponse::ok("<html></html>", "text/html"));
        server.setRoute("/late.m3u", HttpResponse::ok(kTwoEntries).withHeaderDelay(3000));
        QString closedBase;
        {
            // Starting a server and letting it go out of scope yields a loopback port on which
            // nothing listens any more. The address is copied out before that, and the connection
            // is then refused at once instead of running into a timeout.
            LoopbackHttpServer closed;
            closedBase = closed.baseUrl();
        }
        // QFETCH made a local copy, so the placeholders can be replaced in place. Rows without a
        // placeholder stay as they are.
        source.replace(QStringLiteral("{base}"), server.baseUrl())
            .replace(QStringLiteral("{closed}"), closedBase);
        Limits limits;
        // The short limit applies to all rows, though only the late answer is meant to exceed it.
        // It keeps that row well below the 3000 ms the server would take.
        limits.attempt.head = std::chrono::milliseconds(300);
        const PlaylistTestResult result =
            runTest(PlaylistType(type), source, username, QStringLiteral("secret"), limits);
        QCOMPARE(result.message, message);
        QVERIFY(!result.success);
        // A failed test must not leave partial counts behind.
        QCOMPARE(result.channelCount, 0);
        QCOMPARE(result.contentCounts, PlaylistContentCounts{});
    }

    void localFiles_data() {
        QTest::addColumn<QString>("kind");     // "file", "missing", "folder", "fifo", "/dev/zero" or "sparse"
        QTest::addColumn<QByteArray>("bytes"); // the file's bytes; a sparse file's first bytes
        QTest::addColumn<qint64>("size");      // a sparse file's size
        QTest::addColumn<qint64>("maxFileBytes");
        QTest::addColumn<QString>("message");
        // Rows that are not about size use the shared constant as their cap, so the size check
        // cannot be what decides them.
        const qint64 cap = kM3uFileMaxBytes;
        const QString notUtf8 = QStringLiteral(
            "Die ausgewaehlte Datei ist kein UTF-8-Text. Bitte die Playlist als UTF-8 speichern.");
        const QString notRegular =
            QStringLiteral("Die ausgewaehlte Datei ist keine normale Datei (Ordner, Geraet oder FIFO).");
        QTest::newRow("missing") << "missing" << QByteArray() << qint64(0) << cap
                                 << "Die ausgewaehlte Datei wurde nicht gefunden.";
        // The byte F6 is an "ö" in Latin-1. In UTF-8 it cannot stand before a plain "l", so the
        // file must be refused instead of showing a garbled name.
        QTest::newRow("not UTF-8") << "file" << QByteArray("#EXTM3U\n#EXTINF:-1,K\xF6ln\nhttp://h/1\n")
                                   << qint64(0) << cap << notUtf8;
        // C3 opens a two-byte character whose second byte never comes. The fault shows only at the
        // end of the file, so the check must also cover what is left over after the last block.
        QTest::newRow("ends inside a character")
            << "file" << QByteArray(kTwoEntries + "\xC3") << qint64(0) << cap << notUtf8;
        // The byte-order mark and the empty line after it must both be skipped before #EXTM3U is
        // looked for.
        QTest::newRow("byte-order mark") << "file" << QByteArray("\xEF\xBB\xBF\n" + kTwoEntries) << qint64(0)
                                         << cap << "Playlist gueltig: 2 Inhalte (1 Live, 1 Filme, 0 Serien).";
        QTest::newRow("folder") << "folder" << QByteArray() << qint64(0) << cap << notRegular;
        // A normal blocking open of a FIFO for reading waits until someone writes. The kind of
        // file must therefore be known before such an open, or this row would hang.
        QTest::newRow("FIFO without a writer") << "fifo" << QByteArray() << qint64(0) << cap << notRegular;
        // The device delivers zeros without end, so it too has to be refused by its kind and not
        // by its content or size.
        QTest::newRow("endless device") << "/dev/zero" << QByteArray() << qint64(0) << cap << notRegular;
        // The file has 64 MiB and the cap is 1 MiB (1 << 20 = 1,048,576 bytes). The message must
        // name the cap in force, not a fixed number.
        QTest::newRow("over the cap")
            << "sparse" << QByteArray(kTwoEntries) << (qint64(64) << 20) << (qint64(1) << 20)
            << "Die ausgewaehlte Datei ist zu gross (mehr als 1 MiB).";
        // Size and cap are both 1,048,576 bytes, so a file of exactly the cap is still accepted.
        // The zeros that follow the two entries must not change the counts.
        QTest::newRow("just under the cap")
            << "sparse" << QByteArray(kTwoEntries) << (qint64(1) << 20) << (qint64(1) << 20)
            << "Playlist gueltig: 2 Inhalte (1 Live, 1 Filme, 0 Serien).";
        // 3 GiB that read as one byte that is no UTF-8 and then zeros: the test ends at the first
        // block; reading on would hold gigabytes.
        QTest::newRow("binary file stops early")
            << "sparse" << QByteArray("\xFF") << (qint64(3) << 30) << (qint64(4) << 30) << notUtf8;
    }
    // Creates the wanted kind of file in a temporary folder and tests its path. The kind "missing"
    // matches none of the branches, so its path names a file that was never made.
    void localFiles() {
        QFETCH(QString, kind);
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, size);
        QFETCH(qint64, maxFileBytes);
        QFETCH(QString, message);
        QTemporaryDir dir;
        QString path = dir.filePath(QStringLiteral("list.m3u"));
        if (kind == u"file" || kind == u"sparse") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The bytes go in before the resize, which then extends the file behind them and
            // leaves the start untouched.
            QCOMPARE(file.write(bytes), bytes.size());
            if (kind == u"sparse") {
                QVERIFY(file.resize(size)); // the rest reads as zeros and takes no room
            }
        } else if (kind == u"folder") {
            path = dir.path();
        } else if (kind == u"fifo") {
            // QFile::encodeName turns the path into the byte form the system call expects. Mode
            // 0600 gives the owner read and write access, so missing rights cannot be the reason
            // for the refusal.
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (kind == u"/dev/zero") {
            path = kind;
        }
        Limits limits;
        limits.maxFileBytes = maxFileBytes;
        const PlaylistTestResult result = runTest(PlaylistType::m3uFile, path, {}, {}, limits);
        QCOMPARE(result.message, message);
    }

    // Each address is complete and well formed but uses another scheme than HTTP or HTTPS. No
    // server is started, because the refusal must come before any connection or file access.
    void onlyWebAddressesAreTested_data() {
        QTest::addColumn<QString>("address");
        QTest::newRow("file") << QStringLiteral("file:///etc/hosts");
        QTest::newRow("file on a host") << QStringLiteral("file://host/share/list.m3u");
        // This one has the path and query of an export address, so the scheme must be checked
        // before the address is taken for an account.
        QTest::newRow("export address on a share")
            << QStringLiteral("file://host/get.php?username=u&password=p&type=m3u_plus");
        QTest::newRow("ftp") << QStringLiteral("ftp://127.0.0.1/list.m3u");
    }
    void onlyWebAddressesAreTested() {
        QFETCH(QString, address);
        const PlaylistTestResult result = runTest(PlaylistType::m3uUrl, address);
        QVERIFY(!result.success);
        QCOMPARE(result.message, QStringLiteral("Bitte eine vollstaendige HTTP- oder HTTPS-URL eingeben."));
    }

    void expiryOfSavedPlaylists() {
        LoopbackHttpServer server;
        // The null in exp_date must not end the search: the date is then taken from expire_date,
        // here as text instead of Unix seconds.
        serveXtream(server, "{\"auth\":1,\"exp_date\":null,\"expire_date\":\"2026-05-04 13:14:15\"}");
        const PlaylistSourceService service;
        // The awaited task uses the service declared above, which stays alive for all calls. Both
        // credentials are filled in for each type, so it is not their absence that keeps the list
        // address and the file from being looked up.
        auto expiryOf = [&](PlaylistType type, const QString& source) {
            return awaitTask(service.loadExpiryForPlaylist(Playlist(Playlist::Fields{
                .id = "p", .name = "P", .type = type, .source = source, .username = "u", .password = "p"})));
        };
        const auto account = expiryOf(PlaylistType::xtream, server.url("/"));
        QVERIFY(account);
        // The text names no time zone, so the clock time must come back unchanged, without a shift
        // from UTC.
        QCOMPARE(account->toIso8601(), QStringLiteral("2026-05-04T13:14:15.000"));
        const auto exportAddress =
            expiryOf(PlaylistType::m3uUrl, server.url("/get.php?username=u&password=p&type=m3u_plus"));
        QVERIFY(exportAddress);
        // Clears the requests of the two lookups above, so the count below covers only the next
        // two.
        server.clearRequests();
        QVERIFY(!expiryOf(PlaylistType::m3uUrl, server.url("/list.m3u")));
        QVERIFY(!expiryOf(PlaylistType::m3uFile, QStringLiteral("/tmp/list.m3u")));
        QCOMPARE(server.requestCount(), 0); // no network for sources that are no account
        // A server error must give an empty value. An exception out of awaitTask would fail the
        // test, so callers need not handle one for this case.
        server.setRoute("/player_api.php", HttpResponse::withStatus(500));
        QVERIFY(!expiryOf(PlaylistType::xtream, server.url("/")));
    }
};

QTEST_GUILESS_MAIN(TestPlaylistSourceService)
#include "tst_playlist_source_service.moc"

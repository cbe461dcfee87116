/*
 * Runs playlist imports end to end against a loopback HTTP server and temporary files, then checks
 * the entries, progress reports, requests and errors that result. A test sets up its routes or
 * files first, since the import starts at once and the answers must already be there. It then
 * describes the source with playlistOf and passes it to import or importFailure, which block until
 * the task has ended. Tests that need a smaller file cap build the service themselves. No server
 * or folder is shared, so request counts belong to one test alone.
 */
#include "core/app_error.h"
#include "features/catalog/data/m3u_catalog_service.h"
#include "support/await_task.h"
#include "support/loopback_http_server.h"
#include "support/temp_data_dir.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

#include <sys/stat.h>

using namespace solvanta;
using namespace solvanta::test;

namespace {

// The build must define SOLVANTA_CORPUS_DIR as a quoted string, because QStringLiteral accepts
// only a literal.
const QString kCorpus = QStringLiteral(SOLVANTA_CORPUS_DIR);

QByteArray corpusFile(const QString& relative) {
    return TempDataDir::readFile(kCorpus + u'/' + relative);
}

// The fixed id and name show up in expectations: entry ids start with "pl-", and an HLS source
// takes "My List" as its entry name. Changing either here breaks those comparisons.
Playlist playlistOf(PlaylistType type, const QString& source, const QString& user = {},
                    const QString& password = {}) {
    return Playlist(Playlist::Fields{.id = QStringLiteral("pl"),
                                     .name = QStringLiteral("My List"),
                                     .type = type,
                                     .source = source,
                                     .username = user,
                                     .password = password});
}

// Answers player_api.php from one folder of captured answers ("<action>.json"); a missing file is 404.
void serveXtreamFolder(LoopbackHttpServer& server, const QString& folder) {
    // The folder is captured by value because the handler answers requests after this function has
    // returned.
    server.setRoute("/player_api.php", [folder](const HttpRequest& request) {
        const QString action =
            QUrlQuery(QString::fromUtf8(request.query)).queryItemValue(QStringLiteral("action"));
        QFile file(folder + u'/' + action + QStringLiteral(".json"));
        // A request without an action gets the same 404 as an unknown one, instead of a lookup of
        // a file called ".json".
        if (action.isEmpty() || !file.open(QIODevice::ReadOnly)) {
            return HttpResponse::withStatus(404, "no such action");
        }
        return HttpResponse::ok(file.readAll(), "application/json");
    });
}

// Lists each player API action once, in the order of its first request. Repeated attempts
// collapse, so tests can check which steps were reached without depending on the number of
// retries.
QStringList actionsOf(const QList<HttpRequest>& requests) {
    QStringList actions;
    for (const auto& request : requests) {
        if (request.path == "/player_api.php") {
            actions << QUrlQuery(QString::fromUtf8(request.query)).queryItemValue(QStringLiteral("action"));
        }
    }
    actions.removeDuplicates();
    return actions;
}

// What one import delivered: its result and every count given to the progress callback, in call
// order.
struct Run {
    CatalogImportResult result;
    QList<qsizetype> progress;
};

// Short limits so a failed curl step falls back quickly; none of them is asserted.
M3uCatalogService service() {
    return M3uCatalogService();
}

Run import(const Playlist& playlist) {
    Run run;
    // The callback writes to a local by reference, which holds because awaitTask returns only
    // after the task has ended. The temporary service also lives until the end of this full
    // expression; storing the task first and awaiting it on a later line would destroy the service
    // too early.
    run.result = awaitTask(service().importPlaylist(playlist, [&run](qsizetype n) { run.progress << n; }));
    return run;
}

// Turns the thrown AppError into a return value. An import that unexpectedly succeeds yields a
// placeholder error, so the caller's comparison of kind or message fails with readable text.
// Exceptions of other types pass through.
AppError importFailure(const Playlist& playlist) {
    try {
        import(playlist);
    } catch (const AppError& error) {
        return error;
    }
    return AppError(AppError::Kind::Other, QStringLiteral("<no failure>"));
}

// Two entries, the second of which is imported as a movie. Tests of the fallback paths recognise
// this list by a count of 2 and the id "pl-1", since entries from the player API have ids such as
// "pl-live-112233".
const QByteArray kSmallM3u =
    "#EXTM3U\n#EXTINF:-1 group-title=\"News\",Channel A\nhttp://a.example/live/1.ts\n"
    "#EXTINF:-1 group-title=\"Filme\",Film B\nhttp://a.example/b.mp4\n";

} // namespace

// Qt Test runs the private slots as tests; a slot ending in _data supplies the rows for the slot
// of the same name, which then runs once per row.
class TestM3uCatalogService : public QObject {
    Q_OBJECT

private slots:
    void importsAddressesFromTheCorpus_data() {
        QTest::addColumn<QString>("file");
        for (const char* name : {"de.m3u", "fr.m3u", "in.m3u", "ru.m3u", "sa.m3u", "tr.m3u", "uk.m3u",
                                 "legacy-channels/eg.m3u"}) {
            QTest::newRow(name) << QString::fromLatin1(name);
        }
    }
    // The expected count comes from the raw bytes, so no totals are kept here. That works only for
    // corpus files in which each "#EXTINF:" yields exactly one entry; a file with a dangling one
    // does not belong in the rows.
    void importsAddressesFromTheCorpus() {
        QFETCH(QString, file);
        const QByteArray body = corpusFile(QStringLiteral("m3u/") + file);
        // Stops at a missing or empty corpus file. Otherwise pairs would be 0, and first() and
        // last() below need a non-empty list.
        QVERIFY(!body.isEmpty());
        LoopbackHttpServer server;
        server.setRoute("/list.m3u", HttpResponse::ok(body, "audio/x-mpegurl"));
        const Run run = import(playlistOf(PlaylistType::m3uUrl, server.url("/list.m3u")));
        const qsizetype pairs = body.count("#EXTINF:");
        QCOMPARE(run.result.count, pairs);
        QCOMPARE(run.result.entries.size(), pairs);
        QCOMPARE(run.progress, QList<qsizetype>{pairs});
        QCOMPARE(run.result.entries.first().id(), QStringLiteral("pl-1"));
        // Ids number the entries from 1, so the last one carries the total.
        QCOMPARE(run.result.entries.last().id(), QStringLiteral("pl-%1").arg(pairs));
        // The first profile got it; one request.
        QCOMPARE(server.requestCount(), 1);
        QCOMPARE(server.requests()[0].userAgent(), QByteArray("VLC/3.0.20 LibVLC/3.0.20"));
    }

    void readsFilesAndHlsSources() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("my list.m3u"));
        TempDataDir::writeFile(path, kSmallM3u);
        const Run run = import(playlistOf(PlaylistType::m3uFile, path));
        QCOMPARE(run.result.count, 2);
        QCOMPARE(run.result.entries[0].name(), QStringLiteral("Channel A"));
        QCOMPARE(run.result.entries[1].type(), IptvContentType::movie);

        // An HLS media playlist is one entry that plays the source itself.
        const QString hlsPath = dir.filePath(QStringLiteral("stream ü.m3u8"));
        // The target duration tag marks a media playlist, so "seg0.ts" is a segment of one stream
        // and must not become an entry of its own.
        TempDataDir::writeFile(hlsPath, "#EXTM3U\n#EXT-X-TARGETDURATION:6\n#EXTINF:6.0,\nseg0.ts\n");
        const Run file = import(playlistOf(PlaylistType::m3uFile, hlsPath));
        QCOMPARE(file.result.count, 1);
        QCOMPARE(file.result.entries[0].id(), QStringLiteral("pl-hls"));
        QCOMPARE(file.result.entries[0].name(), QStringLiteral("My List"));
        // The space becomes %20 and "ü" its two UTF-8 bytes, %C3%BC. The literal checks below pin
        // this result without relying on QUrl for the expected value.
        QCOMPARE(file.result.entries[0].url(), QUrl::fromLocalFile(hlsPath).toString(QUrl::FullyEncoded));
        QVERIFY(file.result.entries[0].url().startsWith(QStringLiteral("file:///")));
        QVERIFY(file.result.entries[0].url().endsWith(QStringLiteral("/stream%20%C3%BC.m3u8")));

        LoopbackHttpServer server;
        server.serveDirectory("/hls", dir.path());
        const QString address = server.url(QStringLiteral("/hls/stream%20%C3%BC.m3u8"));
        const Run remote = import(playlistOf(PlaylistType::m3uUrl, address));
        QCOMPARE(remote.result.count, 1);
        // The address must come back unchanged: encoding it again would turn %20 into %2520.
        QCOMPARE(remote.result.entries[0].url(), address);
    }

    void malformedUtf8NeverFails() {
        LoopbackHttpServer server;
        // \xe9 followed by a space is an incomplete UTF-8 sequence, and \xff never occurs in
        // UTF-8; both decode to U+FFFD. The list also has no #EXTM3U line and still gives its
        // entry.
        server.setRoute("/l.m3u", HttpResponse::ok("#EXTINF:-1,Caf\xe9 \xff\nhttp://h/x\n"));
        const Run run = import(playlistOf(PlaylistType::m3uUrl, server.url("/l.m3u")));
        QCOMPARE(run.result.count, 1);
        QVERIFY(run.result.entries[0].name().contains(QChar(0xFFFD)));
    }

    void reportsFailures() {
        QTemporaryDir dir;
        const AppError missing =
            importFailure(playlistOf(PlaylistType::m3uFile, dir.filePath(QStringLiteral("none.m3u"))));
        QCOMPARE(missing.kind(), AppError::Kind::FileSystem);
        QCOMPARE(missing.detail(), dir.filePath(QStringLiteral("none.m3u")));

        // Port 99999 is above the limit of 65535, so the address itself is invalid and the error
        // is one of format, not of the network.
        QCOMPARE(importFailure(playlistOf(PlaylistType::m3uUrl, QStringLiteral("http://h:99999/x"))).kind(),
                 AppError::Kind::Format);

        LoopbackHttpServer server;
        server.setRoute("/get.php", HttpResponse::withStatus(403));
        // Not recognised as Xtream (no password): eight plain attempts, the last failure reported.
        const AppError forbidden =
            importFailure(playlistOf(PlaylistType::m3uUrl, server.url("/get.php?username=u&output=ts")));
        QCOMPARE(forbidden.message(), QStringLiteral("HTTP 403"));
        QCOMPARE(server.requestCount(), 8);
        QVERIFY(server.requestsTo("/player_api.php").isEmpty());
    }

    void refusesFilesItCannotRead_data() {
        QTest::addColumn<QString>("kind"); // "folder", "fifo", "/dev/zero" or "sparse"
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("code");
        const QString notRegular = QStringLiteral("Keine normale Datei (Ordner, Gerät oder FIFO).");
        QTest::newRow("folder") << "folder" << notRegular << kFileNotRegularCode.toString();
        QTest::newRow("FIFO without a writer") << "fifo" << notRegular << kFileNotRegularCode.toString();
        QTest::newRow("endless device") << "/dev/zero" << notRegular << kFileNotRegularCode.toString();
        QTest::newRow("over the cap")
            << "sparse" << QStringLiteral("Datei zu groß (mehr als 64 KiB).") << kFileTooLargeCode.toString();
    }
    // Builds the path for one kind, imports it with a 64 KiB cap and expects an error that names
    // this path.
    void refusesFilesItCannotRead() {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        QString path = dir.filePath(QStringLiteral("list.m3u"));
        if (kind == u"folder") {
            path = dir.path();
        } else if (kind == u"fifo") {
            // Opening a FIFO for reading blocks until a writer appears, and none ever does here.
            // An import that opened it that way before checking the file type would hang instead
            // of failing.
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (kind == u"/dev/zero") {
            // This device never reaches an end and reports a size of 0, so a check of the size
            // alone would not stop it.
            path = kind;
        } else {
            TempDataDir::writeFile(path, kSmallM3u);
            QFile file(path);
            // The file still begins with a valid playlist, which leaves its size as the only
            // reason to refuse it.
            QVERIFY(file.resize(qint64(1) << 30)); // a gigabyte that takes no room
        }
        M3uCatalogService::Limits limits;
        limits.maxFileBytes = 64 * 1024;
        try {
            awaitTask(M3uCatalogService(limits).importPlaylist(playlistOf(PlaylistType::m3uFile, path), {}));
            // Reached only if the import succeeded; QFAIL records the failure and leaves the test.
            QFAIL("imported");
        } catch (const AppError& error) {
            QCOMPARE(error.kind(), AppError::Kind::FileSystem);
            // QTEST compares with the current row's column of the given name, so these two need no
            // QFETCH.
            QTEST(error.message(), "message");
            QTEST(error.code(), "code");
            QCOMPARE(error.detail(), path);
        }
    }

    // The cap is inclusive: a file of exactly maxFileBytes is still imported.
    void fileAtTheCapIsRead() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("list.m3u"));
        TempDataDir::writeFile(path, kSmallM3u);
        M3uCatalogService::Limits limits;
        limits.maxFileBytes = kSmallM3u.size();
        QCOMPARE(
            awaitTask(M3uCatalogService(limits).importPlaylist(playlistOf(PlaylistType::m3uFile, path), {}))
                .count,
            2);
    }

    // Rows are built before the test creates its temporary folder, so {dir} stands in for the path
    // until then.
    void playlistAddressesAreWebAddressesOnly_data() {
        QTest::addColumn<QString>("address");
        QTest::newRow("file") << QStringLiteral("file://{dir}/list.m3u");
        QTest::newRow("file, scheme in capitals") << QStringLiteral("FILE://{dir}/list.m3u");
        QTest::newRow("export address on a share")
            << QStringLiteral("file://host/get.php?username=u&password=p&type=m3u_plus");
        QTest::newRow("data") << QStringLiteral("data:text/plain,%23EXTM3U");
        QTest::newRow("no scheme") << QStringLiteral("{dir}/list.m3u");
    }
    void playlistAddressesAreWebAddressesOnly() {
        QFETCH(QString, address);
        QTemporaryDir dir;
        // The list really exists at the substituted path, so a local address that was let through
        // would import instead of giving the expected error.
        TempDataDir::writeFile(dir.filePath(QStringLiteral("list.m3u")), kSmallM3u);
        address.replace(QStringLiteral("{dir}"), dir.path());
        const AppError error = importFailure(playlistOf(PlaylistType::m3uUrl, address));
        QCOMPARE(error.message(),
                 QStringLiteral("Playlist-Adressen müssen mit http:// oder https:// beginnen."));
        QVERIFY(!error.detail().contains(u"password=p")); // the address is shown masked
    }

    void recognisedExportAddressUsesThePlayerApi() {
        LoopbackHttpServer server;
        serveXtreamFolder(server, kCorpus + QStringLiteral("/xtream/tellytv__go.xtream-codes/hellraiser"));
        const QString source = server.url("/get.php?username=u&password=p&type=m3u_plus&output=ts");
        const Run run = import(playlistOf(PlaylistType::m3uUrl, source));
        // 4950 live channels, 1 movie and 52 series make 5003 entries.
        QCOMPARE(run.result.count, 4950 + 1 + 52);
        QVERIFY(run.result.entries[0].id().startsWith(QStringLiteral("pl-live-")));
        QVERIFY(server.requestsTo("/get.php").isEmpty());
    }

    void failedXtreamAttemptFallsBackToThePlainDownload() {
        LoopbackHttpServer server;
        // No player API and no export of the account: the address itself is read as a playlist,
        // but only the original address answers.
        server.setRoute("/player_api.php", HttpResponse::withStatus(500));
        server.setRoute("/get.php", [](const HttpRequest& request) {
            // Matches only the address as entered. The export variants ask for output=ts or
            // output=m3u8, neither of which contains "output=mpegts", so they get the 404.
            return request.query.contains("output=mpegts") ? HttpResponse::ok(kSmallM3u)
                                                           : HttpResponse::withStatus(404);
        });
        const QString source = server.url("/get.php?username=u&password=p&type=m3u_plus&output=mpegts");
        const Run run = import(playlistOf(PlaylistType::m3uUrl, source));
        QCOMPARE(run.result.count, 2);
        QCOMPARE(run.result.entries[0].id(), QStringLiteral("pl-1"));
        // The first failed list ends the player API attempt; movies and series are not requested
        // any more.
        QCOMPARE(actionsOf(server.requests()), QStringList{"get_live_streams"});
    }

    void importsXtreamAccountsFromCapturedAnswers() {
        LoopbackHttpServer server;
        serveXtreamFolder(server, kCorpus + QStringLiteral("/xtream/tellytv__go.xtream-codes/hellraiser"));
        // The spaces around the user name must be trimmed, and the slash in the password must be
        // encoded as %2F, or it would split the path of the stream addresses checked below.
        const Run run = import(playlistOf(PlaylistType::xtream, server.baseUrl(), QStringLiteral(" user "),
                                          QStringLiteral("pa/ss")));
        const auto& entries = run.result.entries;
        QCOMPARE(run.result.count, 5003);
        // One report per full thousand, counted across all three lists, and a last one with the
        // total.
        QCOMPARE(run.progress, (QList<qsizetype>{1000, 2000, 3000, 4000, 5000, 5003}));
        // Lists one after another, then the categories.
        QCOMPARE(actionsOf(server.requests()).mid(0, 3),
                 (QStringList{"get_live_streams", "get_vod_streams", "get_series"}));
        QCOMPARE(server.requests().size(), 6);
        const QString base = server.baseUrl();
        QCOMPARE(entries[0].id(), QStringLiteral("pl-live-112233"));
        QCOMPARE(entries[0].group(), QStringLiteral("ENTERTAINMENT & LIFESTYLE UK"));
        QCOMPARE(entries[0].url(), base + QStringLiteral("/live/user/pa%2Fss/112233.m3u8?#"));
        QCOMPARE(entries[0].alternateUrls(),
                 QStringList{base + QStringLiteral("/live/user/pa%2Fss/112233.ts?#")});
        // Live entries fill indexes 0 to 4949, so 4950 is the single movie and 4951 the first
        // series.
        QCOMPARE(entries[4950].id(), QStringLiteral("pl-movie-130529"));
        QCOMPARE(entries[4950].url(), base + QStringLiteral("/movie/user/pa%2Fss/130529.mp4?#"));
        QCOMPARE(entries[4951].id(), QStringLiteral("pl-series-3"));
        QCOMPARE(entries[4951].url(), QString());
        // The password reached the server only inside the query.
        QVERIFY(server.requests()[0].query.contains("password=pa%2Fss"));
    }

    void failedListSwitchesToTheExport() {
        LoopbackHttpServer server;
        serveXtreamFolder(server, kCorpus + QStringLiteral("/xtream/tellytv__go.xtream-codes/hellraiser"));
        // Setting the route again replaces the folder's handler. The live list now succeeds with
        // one entry, and the movie list fails after it.
        server.setRoute("/player_api.php", [](const HttpRequest& request) {
            if (request.query.contains("get_vod_streams")) {
                return HttpResponse::withStatus(500);
            }
            return HttpResponse::ok("[{\"stream_id\":1,\"name\":\"L\"}]");
        });
        server.setRoute("/get.php", [](const HttpRequest& request) {
            return request.query.endsWith("output=m3u8") ? HttpResponse::ok(kSmallM3u)
                                                         : HttpResponse::withStatus(404);
        });
        const Run run = import(
            playlistOf(PlaylistType::xtream, server.baseUrl(), QStringLiteral("u"), QStringLiteral("p")));
        // Two, not three: the live entry already fetched is dropped when the export takes over,
        // and the progress reports do not count it either.
        QCOMPARE(run.result.count, 2);
        QCOMPARE(run.result.entries[0].id(), QStringLiteral("pl-1"));
        QCOMPARE(run.progress, QList<qsizetype>{2});
        // The export was tried with all four identities on output=ts before the m3u8 variant.
        const auto exports = server.requestsTo("/get.php");
        // Four attempts with output=ts plus one with output=m3u8, which succeeds at the first
        // identity; index 4 is therefore the first m3u8 request.
        QCOMPARE(exports.size(), 5);
        QCOMPARE(exports[0].query, QByteArray("username=u&password=p&type=m3u_plus&output=ts"));
        QCOMPARE(exports[4].query, QByteArray("username=u&password=p&type=m3u_plus&output=m3u8"));
        QCOMPARE(actionsOf(server.requests()), (QStringList{"get_live_streams", "get_vod_streams"}));
    }

    void invalidJsonSwitchesToTheExportButOtherAnswersDoNot() {
        LoopbackHttpServer server;
        server.setRoute("/player_api.php", [](const HttpRequest& request) {
            if (request.query.contains("get_series")) {
                // JSON cut off in the middle of an object, sent with status 200, so only parsing
                // can reveal the failure.
                return HttpResponse::ok("[{\"series_id\":");
            }
            return HttpResponse::ok("[]");
        });
        server.setRoute("/get.php", HttpResponse::ok(kSmallM3u));
        QCOMPARE(import(playlistOf(PlaylistType::xtream, server.baseUrl(), "u", "p")).result.count, 2);

        // An error object is no list: an empty catalog, not the export.
        server.clearRequests();
        server.setRoute("/player_api.php", HttpResponse::ok("{\"user_info\":{\"auth\":0}}"));
        const Run run = import(playlistOf(PlaylistType::xtream, server.baseUrl(), "u", "p"));
        QCOMPARE(run.result.count, 0);
        QCOMPARE(run.progress, QList<qsizetype>{0});
        QVERIFY(server.requestsTo("/get.php").isEmpty());
    }

    // The live categories fail while the movie categories arrive, so only the live entry loses its
    // group name and both entries are kept.
    void failedCategoriesOnlyCostGroupNames() {
        LoopbackHttpServer server;
        server.setRoute("/player_api.php", [](const HttpRequest& request) {
            if (request.query.contains("get_live_categories")) {
                return HttpResponse::closeConnection();
            }
            if (request.query.contains("get_vod_categories")) {
                return HttpResponse::ok("[{\"category_id\":\"7\",\"category_name\":\"Action\"}]");
            }
            if (request.query.contains("get_live_streams")) {
                return HttpResponse::ok("[{\"stream_id\":17,\"name\":\" A \",\"category_id\":\"3\"}]");
            }
            if (request.query.contains("get_vod_streams")) {
                // The id 7 is a number here and a string in the category list, and the two must
                // still match; the stream ids vary in the same way.
                return HttpResponse::ok("[{\"stream_id\":\"5\",\"name\":\"M\",\"category_id\":7}]");
            }
            return HttpResponse::ok("[]");
        });
        const Run run = import(playlistOf(PlaylistType::xtream, server.baseUrl(), "u", "p"));
        QCOMPARE(run.result.count, 2);
        QCOMPARE(run.result.entries[0].group(), QStringLiteral("Ohne Gruppe"));
        QCOMPARE(run.result.entries[0].name(), QStringLiteral("A"));
        QCOMPARE(run.result.entries[1].group(), QStringLiteral("Action"));
    }
};

// Starts a QCoreApplication without any GUI, so the tests run without a display. The moc include
// after it is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestM3uCatalogService)
#include "tst_m3u_catalog_service.moc"

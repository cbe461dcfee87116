/*
 * Runs the Xtream series episode service against a loopback HTTP server and checks both what it
 * sends and what it builds from the answer. A test saves playlists into a temporary data
 * directory, sets the answer for the API path, and then loads the seasons of a series. The account
 * is not passed to the load, so the playlists have to be saved before it. The request log on the
 * server shows whether a request went out and with which query. The returned seasons are compared
 * mostly through a compact text outline, so that order, numbers and ids are checked together.
 */
#include "core/app_error.h"
#include "features/playlists/data/playlist_store.h"
#include "features/series/data/xtream_series_episode_service.h"
#include "support/await_task.h"
#include "support/loopback_http_server.h"
#include "support/temp_data_dir.h"
#include "support/test_sealing.h"

#include <QFile>
#include <QTest>

#include <memory>

using namespace solvanta;

namespace {

// Used both to set the answer and to filter the request log, so the two cannot drift apart.
const QByteArray kApiPath = "/player_api.php";

// A data directory with its own sealing key and a playlists file, and a loopback Xtream server.
struct Fixture {
    // Declared before the server and built before the constructor body runs, which needs its root
    // for the key path.
    test::TempDataDir dir;
    test::LoopbackHttpServer server;

    // The key is installed here so that it is in place before a test saves its first playlist.
    Fixture() { test::installKeyFileSealingAt(dir.root() + QStringLiteral("/key")); }

    void savePlaylists(const QList<Playlist>& playlists) { test::awaitTask(PlaylistStore::save(playlists)); }

    // The blanks around the user name and the blank and slash in the password are deliberate. They
    // show that the name is trimmed and that the password is encoded differently in a query
    // (p+w%2F1) and in a path (p%20w%2F1). The source ends in a slash, which must not be doubled
    // in stream addresses.
    Playlist xtreamPlaylist(bool enabled = true) const {
        Playlist::Fields f;
        f.id = QStringLiteral("x1");
        f.name = QStringLiteral("Xtream");
        f.type = PlaylistType::xtream;
        f.source = server.baseUrl() + QStringLiteral("/");
        f.username = QStringLiteral(" user ");
        f.password = QStringLiteral("p w/1");
        f.enabled = enabled;
        return Playlist(std::move(f));
    }

    // An M3U playlist has no account fields here; if it stands for an account at all, that comes
    // from the user name and password in its source address.
    Playlist m3uPlaylist(const QString& source, bool enabled = true) const {
        Playlist::Fields f;
        f.id = QStringLiteral("m1");
        f.name = QStringLiteral("M3U");
        f.type = PlaylistType::m3uUrl;
        f.source = source;
        f.epgUrl = QStringLiteral("http://epg.example/guide.xml");
        f.enabled = enabled;
        return Playlist(std::move(f));
    }

    // The stream address prefix of the saved Xtream playlist's account.
    QString streamPrefix() const { return server.baseUrl() + QStringLiteral("/series/user/p%20w%2F1/"); }

    // Sets the answer for later requests, so it has to be called before load().
    void serve(const QByteArray& body) {
        server.setRoute(kApiPath, test::HttpResponse::ok(body, "application/json"));
    }

    // Builds a service with its default limits for each call and waits for the task. A test that
    // needs other limits has to build its own service.
    QList<IptvSeason> load(const IptvSeries& series) {
        const XtreamSeriesEpisodeService service;
        return test::awaitTask(service.loadSeasons(series));
    }
};

// The fixed title, group, poster and year reappear in the results: "Show" in made-up episode
// titles, "Drama" and 2021 in each checked entry, and the poster where an episode has no image of
// its own.
IptvSeries series(const QString& key, const QStringList& entryIds = {}, QList<IptvSeason> seasons = {}) {
    return IptvSeries(key, QStringLiteral("Show"), QStringLiteral("Drama"),
                      QStringLiteral("http://img/poster.jpg"), 2021, std::move(seasons), entryIds);
}

// Reads a recorded answer from the corpus directory, whose path is joined to the file name at
// compile time.
QByteArray corpusShow() {
    QFile file(QStringLiteral(SOLVANTA_CORPUS_DIR "/xtream/ektotv__xtream-api/show.json"));
    // Ends the whole run, since an empty body would otherwise look like a failure of the service.
    if (!file.open(QIODevice::ReadOnly)) {
        qFatal("corpus file missing");
    }
    return file.readAll();
}

// Season number, then the episode numbers and ids, e.g. "1:3=a,7=b".
QString outline(const QList<IptvSeason>& seasons) {
    QStringList parts;
    for (const IptvSeason& season : seasons) {
        QStringList episodes;
        for (const IptvEpisode& episode : season.episodes) {
            // Takes the text after the last dash of the entry id, so "xtream-series-123-935666"
            // becomes "935666". An episode id that itself holds a dash is cut to its last part.
            episodes.append(QString::number(episode.episodeNumber) + u'=' +
                            episode.entry.fields().id.section(u'-', -1));
        }
        parts.append(QString::number(season.number) + u':' + episodes.join(u','));
    }
    return parts.join(u' ');
}

// Returns a pointer into the caller's list, valid only as long as that list lives and is not
// changed, or null if no episode matches.
const IptvEpisode* findEpisode(const QList<IptvSeason>& seasons, const QString& episodeId) {
    for (const IptvSeason& season : seasons) {
        for (const IptvEpisode& episode : season.episodes) {
            // The dash in front keeps short ids apart: "1" matches "xtream-series-9-1" but not
            // "xtream-series-9-11".
            if (episode.id.endsWith(u'-' + episodeId)) {
                return &episode;
            }
        }
    }
    return nullptr;
}

} // namespace

// Each test builds its own Fixture, so playlists, routes and logged requests do not carry over.
// Functions ending in _data supply the rows for the test of the same name.
class XtreamSeriesEpisodeServiceTest : public QObject {
    Q_OBJECT
private slots:
    void realAnswerBuildsEntriesAndSendsTheRequest() {
        Fixture fx;
        fx.savePlaylists({fx.xtreamPlaylist()});
        fx.serve(corpusShow());
        const QList<IptvSeason> seasons = fx.load(series(QStringLiteral("series:123")));

        const QList<test::HttpRequest> requests = fx.server.requestsTo(kApiPath);
        QCOMPARE(requests.size(), 1);
        // The user name arrives trimmed, and the series id is the part of the key after "series:".
        QCOMPARE(requests.first().query,
                 QByteArray("username=user&password=p+w%2F1&action=get_series_info&series_id=123"));

        QCOMPARE(outline(seasons), QStringLiteral("1:1=935666,2=935727"));
        const IptvEpisode& first = seasons.first().episodes.first();
        const IptvEntry& entry = first.entry;
        // The id joins a fixed prefix, the series id and the episode id, which keeps equal episode
        // ids of two series apart.
        QCOMPARE(first.id, QStringLiteral("xtream-series-123-935666"));
        QCOMPARE(first.title, QStringLiteral("Small Town Stories - S01E01 - Monday, February 24, 2025"));
        QCOMPARE(entry.name(), first.title);
        // Built addresses end in "?#". The mp4 address leads here, so the alternates hold the
        // other three usual containers without repeating it.
        QCOMPARE(entry.url(), fx.streamPrefix() + QStringLiteral("935666.mp4?#"));
        QCOMPARE(entry.alternateUrls(), QStringList({fx.streamPrefix() + QStringLiteral("935666.mkv?#"),
                                                     fx.streamPrefix() + QStringLiteral("935666.ts?#"),
                                                     fx.streamPrefix() + QStringLiteral("935666.m3u8?#")}));
        QCOMPARE(entry.logoUrl(), QStringLiteral("https://example-iptv.com/images/small-town-s01e01.jpg"));
        QCOMPARE(entry.type(), IptvContentType::series);
        QCOMPARE(entry.group(), QStringLiteral("Drama"));
        QCOMPARE(entry.seriesId(), QStringLiteral("123"));
        // The year, like the group above, is taken from the series passed in by the test.
        QCOMPARE(entry.year(), std::optional<int>(2021));
        QCOMPARE(entry.seasonNumber(), std::optional<int>(1));
        QCOMPARE(entry.episodeNumber(), std::optional<int>(1));
        QVERIFY(entry.tvgId().isEmpty() && entry.tmdbId().isEmpty() && entry.imdbId().isEmpty());
    }

    void fieldsFallBackAndSort() {
        Fixture fx;
        fx.savePlaylists({fx.xtreamPlaylist()});
        // Season 3 covers the numbers: " 1 " is trimmed to 1, 99999999999 does not fit an int so
        // "+5" is used, and 1e300 with "3.5" leaves nothing usable, which gives 1. In season "x",
        // 4.9 is cut to 4 and "two" counts as 1. Entries with a blank or absent id, or that are no
        // object, are skipped. Season 2 is no list, season 4 has no usable id and "0x5" is empty,
        // so none of them appears.
        fx.serve("{\"episodes\": { "
                 "\"3\": [{\"id\": \"30\", \"episode_num\": 2}, {\"id\": \"31\", \"episode_num\": \" 1 \"},"
                 "{\"id\": \"32\", \"episode_num\": 99999999999, \"episodeNumber\": \"+5\"},"
                 "{\"id\": \"33\", \"episode_num\": 1e300, \"episodeNumber\": \"3.5\"}],"
                 "\"x\": [{\"id\": 10, \"episodeNumber\": 4.9, \"title\": \"  \","
                 "\"containerExtension\": \".MKV\", \"movie_image\": \" http://img/top.jpg \"},"
                 "{\"id\": \" 11 \", \"episode_num\": \"two\", \"title\": \" Pilot \", \"info\": [],"
                 "\"direct_source\": \" http://cdn/11.mp4 \", \"container_extension\": \"avi\"},"
                 "{\"id\": \"12\", \"title\": \"Same number, later\", \"info\": {\"movie_image\": \"\"}},"
                 "{\"id\": \"  \", \"title\": \"no id\"}, {\"title\": \"absent id\"}, \"not an object\", 7],"
                 "\"1\": [{\"id\": \"1\", \"episode_num\": -3, \"info\": {\"movie_image\": "
                 "\"http://img/1.jpg\"}}],"
                 "\"2\": \"not a list\","
                 "\"4\": [{\"id\": null}, {\"id\": [\"13\"]}],"
                 "\"0x5\": []"
                 "}}");
        const QList<IptvSeason> seasons = fx.load(series(QStringLiteral("series:9")));
        // Numbers beyond an int count as absent. "x" reads as season 1 and keeps its place before the real
        // season 1; empty seasons are dropped.
        QCOMPARE(outline(seasons), QStringLiteral("1:1=11,1=12,4=10 1:-3=1 3:1=31,1=33,2=30,5=32"));

        // Episodes are looked up by id, since sorting by number has moved them: "10" comes first
        // in the answer but last in its season.
        const IptvEpisode* numbered = findEpisode(seasons, QStringLiteral("10"));
        QVERIFY(numbered);
        // A blank title is replaced by the series title and the episode number, here "Show" and 4.
        QCOMPARE(numbered->title, QStringLiteral("Show E4"));
        // The leading dot of ".MKV" is dropped but its case is kept. The alternates then leave out
        // mkv, so that comparison ignores case.
        QCOMPARE(numbered->entry.url(), fx.streamPrefix() + QStringLiteral("10.MKV?#"));
        QCOMPARE(numbered->entry.alternateUrls(),
                 QStringList({fx.streamPrefix() + QStringLiteral("10.mp4?#"),
                              fx.streamPrefix() + QStringLiteral("10.ts?#"),
                              fx.streamPrefix() + QStringLiteral("10.m3u8?#")}));
        // Without an "info" object the image is read from the episode itself, and trimmed.
        QCOMPARE(numbered->entry.logoUrl(), QStringLiteral("http://img/top.jpg"));

        const IptvEpisode* direct = findEpisode(seasons, QStringLiteral("11"));
        QVERIFY(direct);
        QCOMPARE(direct->title, QStringLiteral("Pilot"));
        QCOMPARE(direct->id, QStringLiteral("xtream-series-9-11"));
        // A direct source is trimmed and used as it stands, without the "?#" of built addresses.
        QCOMPARE(direct->entry.url(), QStringLiteral("http://cdn/11.mp4"));
        // The built address for its own container backs up the direct one, then every usual one.
        QCOMPARE(direct->entry.alternateUrls(),
                 QStringList({fx.streamPrefix() + QStringLiteral("11.avi?#"),
                              fx.streamPrefix() + QStringLiteral("11.mkv?#"),
                              fx.streamPrefix() + QStringLiteral("11.mp4?#"),
                              fx.streamPrefix() + QStringLiteral("11.ts?#"),
                              fx.streamPrefix() + QStringLiteral("11.m3u8?#")}));
        // "info" that is no object: the image is looked up in the episode itself (none here).
        QCOMPARE(direct->entry.logoUrl(), QStringLiteral("http://img/poster.jpg"));

        const IptvEpisode* plain = findEpisode(seasons, QStringLiteral("12"));
        QVERIFY(plain);
        // With no container named, mp4 is assumed, which leaves three usual ones as alternates.
        QCOMPARE(plain->entry.url(), fx.streamPrefix() + QStringLiteral("12.mp4?#"));
        QCOMPARE(plain->entry.alternateUrls().size(), 3);
        // An empty image in "info" counts as absent, so the poster of the series is used.
        QCOMPARE(plain->entry.logoUrl(), QStringLiteral("http://img/poster.jpg"));
        QCOMPARE(findEpisode(seasons, QStringLiteral("1"))->entry.logoUrl(),
                 QStringLiteral("http://img/1.jpg"));
    }

    // One value simdjson cannot hold costs only its field, wherever it stands: in an episode's id or
    // number, in a field nobody reads, or in the series info.
    void unreadableValuesCostOnlyTheirField_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("outline");
        // Episode "a" carries the value as its "episode_num" (absent: number 1), episode "b" as its id
        // (absent: skipped; digits: kept whole), and the series info and a third episode elsewhere.
        QTest::newRow("1e400") << QByteArray("1e400") << "1:1=a,2=c";
        // Like the row above it, this has no usable reading as a number or as an id, so episode
        // "b" disappears while "a" and "c" stay.
        QTest::newRow("-1e400") << QByteArray("-1e400") << "1:1=a,2=c";
        // Too large for an episode number, so "a" falls back to 1, yet as an id all 30 digits
        // survive as text.
        QTest::newRow("30 digits") << QByteArray("123456789012345678901234567890")
                                   << "1:1=a,1=123456789012345678901234567890,2=c";
        QTest::newRow("-2^63-1") << QByteArray("-9223372036854775809")
                                 << "1:1=a,1=9223372036854775809,2=c"; // outlined after its last "-"
        // As an id the broken character turns into U+FFFD, which is still text, so episode "b" is
        // kept.
        QTest::newRow("lone surrogate") << QByteArray("\"\\ud800\"") << "1:1=a,1=\uFFFD,2=c";
    }
    void unreadableValuesCostOnlyTheirField() {
        QFETCH(QByteArray, value);
        // This local name hides the helper function, which is why the call below is written
        // ::outline.
        QFETCH(QString, outline);
        Fixture fx;
        fx.savePlaylists({fx.xtreamPlaylist()});
        // The value is pasted in unquoted, as raw JSON, at four places. Episode "b" has no number
        // field, so it counts as 1 and stays behind "a", which has the same number.
        fx.serve("{\"info\": {\"rating\": " + value +
                 "}, \"episodes\": {\"1\": ["
                 "{\"id\": \"a\", \"episode_num\": " +
                 value +
                 "},"
                 "{\"id\": " +
                 value +
                 "},"
                 "{\"id\": \"c\", \"episode_num\": 2, \"info\": {\"duration_secs\": " +
                 value + "}}]}}");
        QCOMPARE(::outline(fx.load(series(QStringLiteral("series:1")))), outline);
    }

    void seriesIdComesFromKeyOrEntries_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("entryIds");
        QTest::addColumn<QByteArray>("sentId");
        // A key starting with "series:" decides alone; the 9 of the entry id must not be sent.
        QTest::newRow("series key") << "series:123" << QStringList{"p-series-9"} << QByteArray("123");
        // "p-movie-1" is no series and "series-7x" does not end in digits only, so the search goes
        // on to the third id and finds 45.
        QTest::newRow("entry id") << "title:show" << QStringList{"p-movie-1", "series-7x", "pl-series-45"}
                                  << QByteArray("45");
        QTest::newRow("bare entry id") << "tmdb:1" << QStringList{"series-8"} << QByteArray("8");
        // Neither entry id fits: the word is matched with its case, and it must stand at the start
        // or after a dash. The whole key is sent instead, its colon encoded as %3A.
        QTest::newRow("whole key") << "tmdb:77" << QStringList{"p-Series-5", "xseries-6"}
                                   << QByteArray("tmdb%3A77");
    }
    void seriesIdComesFromKeyOrEntries() {
        QFETCH(QString, key);
        QFETCH(QStringList, entryIds);
        QFETCH(QByteArray, sentId);
        Fixture fx;
        fx.savePlaylists({fx.xtreamPlaylist()});
        fx.serve("{\"episodes\": {}}");
        // An empty "episodes" object is a proper answer, so the load gives an empty list while the
        // request is still logged.
        QVERIFY(fx.load(series(key, entryIds)).isEmpty());
        const QList<test::HttpRequest> requests = fx.server.requestsTo(kApiPath);
        QCOMPARE(requests.size(), 1);
        QVERIFY2(requests.first().query.endsWith("&series_id=" + sentId), requests.first().query.constData());
    }

    void activePlaylistRule_data() {
        // Names the playlists to save, in order, joined by plus signs.
        QTest::addColumn<QString>("which");
        QTest::addColumn<bool>("requested");
        QTest::newRow("disabled xtream, then m3u export") << "disabled-xtream+export" << true;
        // The first enabled playlist with an account wins: the query expected below carries the
        // user of the export, not that of the Xtream playlist behind it.
        QTest::newRow("m3u export before xtream") << "export+xtream" << true;
        QTest::newRow("plain m3u only") << "plain" << false;
        QTest::newRow("disabled only") << "disabled-xtream+disabled-export" << false;
        QTest::newRow("no playlists") << "" << false;
    }
    void activePlaylistRule() {
        QFETCH(QString, which);
        QFETCH(bool, requested);
        Fixture fx;
        // Points at the fixture's own server. The encoded blanks around "ex" have to be trimmed
        // after decoding.
        const QString exportUrl =
            fx.server.url(QStringLiteral("/get.php?username=%20ex%20&password=pw&type=m3u_plus"));
        QList<Playlist> playlists;
        // Skipping empty parts turns the empty row into no playlists at all, rather than one with
        // an empty name.
        for (const QString& part : which.split(u'+', Qt::SkipEmptyParts)) {
            if (part == u"disabled-xtream") {
                playlists.append(fx.xtreamPlaylist(false));
            } else if (part == u"xtream") {
                playlists.append(fx.xtreamPlaylist());
            } else if (part == u"export") {
                playlists.append(fx.m3uPlaylist(exportUrl));
            } else if (part == u"disabled-export") {
                playlists.append(fx.m3uPlaylist(exportUrl, false));
            } else {
                playlists.append(fx.m3uPlaylist(fx.server.url(QStringLiteral("/list.m3u"))));
            }
        }
        fx.savePlaylists(playlists);
        fx.serve("{\"episodes\": {\"1\": [{\"id\": \"5\"}]}}");
        const QList<IptvSeason> seasons = fx.load(series(QStringLiteral("series:1")));

        const QList<test::HttpRequest> requests = fx.server.requestsTo(kApiPath);
        // Without a usable account the load ends with an empty list and no error, and nothing is
        // sent.
        QCOMPARE(requests.size(), requested ? 1 : 0);
        QCOMPARE(seasons.size(), requested ? 1 : 0);
        if (requested) {
            // The account of the export address, on the export's server.
            QCOMPARE(requests.first().query,
                     QByteArray("username=ex&password=pw&action=get_series_info&series_id=1"));
            QCOMPARE(seasons.first().episodes.first().entry.url(),
                     fx.server.baseUrl() + QStringLiteral("/series/ex/pw/5.mp4?#"));
        }
    }

    void noRequestForLoadedSeriesOrMissingId() {
        Fixture fx;
        fx.savePlaylists({fx.xtreamPlaylist()});
        // An answer is ready all the same, so a request sent by mistake would show up as episode
        // 5.
        fx.serve("{\"episodes\": {\"1\": [{\"id\": \"5\"}]}}");
        IptvEpisode episode;
        episode.id = QStringLiteral("e1");
        episode.title = QStringLiteral("Local");
        const QList<IptvSeason> local{IptvSeason{2, {episode}}};
        // A series that already has seasons gets exactly those back, although its key would allow
        // a request.
        QCOMPARE(fx.load(series(QStringLiteral("series:1"), {}, local)), local);
        QVERIFY(fx.load(series(QString())).isEmpty());
        // The prefix with nothing behind it counts as no id, just like the empty key above.
        QVERIFY(fx.load(series(QStringLiteral("series:"))).isEmpty());
        // Counts requests to any path, not only to the API path.
        QCOMPARE(fx.server.requestCount(), 0);
    }

    void unusableAnswersGiveNothing_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("array") << QByteArray("[{\"episodes\": {}}]");
        // Some answers give lists where an object keyed by season is expected; even with an
        // episode inside, such a list is not read.
        QTest::newRow("episodes is a list") << QByteArray("{\"episodes\": [[{\"id\": \"1\"}]]}");
        QTest::newRow("no episodes") << QByteArray("{\"info\": {}}");
        QTest::newRow("text") << QByteArray("\"episodes\"");
    }
    void unusableAnswersGiveNothing() {
        QFETCH(QByteArray, body);
        Fixture fx;
        fx.savePlaylists({fx.xtreamPlaylist()});
        fx.serve(body);
        QVERIFY(fx.load(series(QStringLiteral("series:1"))).isEmpty());
        // Shows that the empty result came from reading the answer and not from skipping the
        // request.
        QCOMPARE(fx.server.requestsTo(kApiPath).size(), 1);
    }

    void failuresReachTheCaller_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::newRow("http error") << 500 << QByteArray("{}") << "HTTP 500";
        // An empty message means that any AppError will do.
        QTest::newRow("broken json") << 200 << QByteArray("{\"episodes\": {") << "";
        // One byte over the limit of 65536 set below. The message is checked because a body of
        // blanks would fail as JSON too, and only the text tells the two errors apart.
        QTest::newRow("answer over the size cap")
            << 200 << QByteArray(64 * 1024 + 1, ' ') << "Antwort zu groß";
    }
    void failuresReachTheCaller() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        Fixture fx;
        fx.savePlaylists({fx.xtreamPlaylist()});
        fx.server.setRoute(kApiPath, test::HttpResponse::withStatus(status, body));
        // The limit is lowered to 64 KiB to keep the oversized body small; fx.load() cannot be
        // used, as it builds a service with default limits.
        XtreamHttpClient::Limits limits;
        limits.maxBodyBytes = 64 * 1024;
        const XtreamSeriesEpisodeService service{XtreamHttpClient(limits)};
        try {
            test::awaitTask(service.loadSeasons(series(QStringLiteral("series:1"))));
            // Reached only if the load returns normally. Errors of another type are not caught
            // below and fail the test as well.
            QFAIL("no error");
        } catch (const AppError& error) {
            if (!message.isEmpty()) {
                QVERIFY2(error.message().contains(message), qPrintable(error.message()));
            }
        }
    }
};

// No window is needed, but the loopback server and the awaited tasks need an event loop, which the
// application object of this macro provides.
QTEST_GUILESS_MAIN(XtreamSeriesEpisodeServiceTest)
#include "tst_xtream_series_episode_service.moc"

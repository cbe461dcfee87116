/*
 * Drives a CatalogController end to end: playlists and cache files go into a temporary data
 * directory, a loopback HTTP server plays the playlist host, and the controller's entries, loading
 * flag and error are compared afterwards. The stores and routes are filled before the controller
 * loads, because that is when it reads them. A controller made without arguments starts on its
 * own, so those tests poll for the outcome; one made with false is driven through awaited calls to
 * load and refresh. The server's request count tells an import from a cache read.
 */
#include "core/text/credential_masking.h"
#include "features/catalog/data/catalog_store.h"
#include "features/catalog/presentation/catalog_controller.h"
#include "features/playlists/data/playlist_store.h"
#include "support/await_task.h"
#include "support/loopback_http_server.h"
#include "support/temp_data_dir.h"
#include "support/test_sealing.h"

#include <QTest>

using namespace solvanta;

namespace {

QByteArray m3u(const QString& prefix, int count) {
    QByteArray text = "#EXTM3U\n";
    for (int i = 0; i < count; ++i) {
        text += QStringLiteral("#EXTINF:-1 group-title=\"News\",%1 %2\nhttp://streams/%1/%2.ts\n")
                    .arg(prefix)
                    .arg(i)
                    .toUtf8();
    }
    return text;
}

// The id doubles as the name. Saving a playlist with enabled set to false is how the switching
// tests retire the old one.
Playlist playlist(const QString& id, const QString& source, bool enabled = true) {
    return Playlist(Playlist::Fields{
        .id = id, .name = id, .type = PlaylistType::m3uUrl, .source = source, .enabled = enabled});
}

// The name and address mark the entry as coming from the cache. Callers write the playlist prefix
// into the id themselves, as in "p1:a".
IptvEntry cachedEntry(const QString& id, IptvContentType type = IptvContentType::live) {
    IptvEntry::Fields f;
    f.id = id;
    f.name = QStringLiteral("Cached ") + id;
    f.url = QStringLiteral("http://cached/") + id;
    f.type = type;
    return IptvEntry(std::move(f));
}

// Keeps the order of the entries, so comparing the result checks order as well as membership.
QStringList ids(const QList<IptvEntry>& entries) {
    QStringList out;
    for (const IptvEntry& e : entries) {
        out << e.id();
    }
    return out;
}

} // namespace

class CatalogControllerTest : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<test::TempDataDir> m_dir;
    std::unique_ptr<test::LoopbackHttpServer> m_server;

    // Waits for the save to end, so a controller or a switch that follows reads the new list and
    // not the previous one.
    void savePlaylists(const QList<Playlist>& playlists) { test::awaitTask(PlaylistStore::save(playlists)); }

private slots:
    // Every test gets its own directory and server, so neither cache files nor request counts
    // carry over. The directory comes first because the key file lies inside it.
    void init() {
        m_dir = std::make_unique<test::TempDataDir>();
        m_server = std::make_unique<test::LoopbackHttpServer>();
        test::installKeyFileSealingAt(m_dir->root() + QStringLiteral("/key"));
    }
    // Controllers are locals of the test functions, so they are gone before the server and the
    // directory they use.
    void cleanup() {
        m_server.reset();
        m_dir.reset();
    }

    void cacheKeySortsIds() {
        // The playlists go in as b, a and give "a_b", so reordering playlists still finds the same
        // cache.
        QCOMPARE(CatalogController::cacheKey({playlist("b", "x"), playlist("a", "y")}),
                 QStringLiteral("a_b"));
        // Without playlists there is no key at all, which is distinct from an empty one.
        QCOMPARE(CatalogController::cacheKey({}), std::nullopt);
    }

    void startWithCacheShowsItWithoutImporting() {
        savePlaylists({playlist("p1", m_server->url("/p1.m3u"))});
        // The key "p1" is what cacheKey gives for the single saved playlist, so the controller
        // finds this file.
        test::awaitTask(CatalogStore::save({cachedEntry("p1:a"), cachedEntry("p1:m", IptvContentType::movie),
                                            cachedEntry("p1:s", IptvContentType::series)},
                                           QStringLiteral("p1")));
        CatalogController controller;
        QTRY_COMPARE(controller.state().entries.size(), 3);
        QVERIFY(!controller.loading());
        QCOMPARE(ids(controller.liveEntries()), QStringList{"p1:a"});
        QCOMPARE(ids(controller.movieEntries()), QStringList{"p1:m"});
        QCOMPARE(controller.groupedSeries().size(), 1);
        // The key of a grouped series must lead back to that series; an unknown key gives an empty
        // optional.
        QVERIFY(controller.seriesById(controller.groupedSeries()[0].key()).has_value());
        QVERIFY(!controller.seriesById(QStringLiteral("series:none")).has_value());
        // An import started by mistake gets 100 ms to reach the server. Without the wait, a count
        // of 0 could be read too early to mean anything.
        QTest::qWait(100);
        QCOMPARE(m_server->requestCount(), 0);
    }

    void startWithoutCacheImportsVisiblyAndTheCacheSurvivesARestart() {
        m_server->setRoute("/p1.m3u", test::HttpResponse::withStatus(200, m3u("one", 3)));
        savePlaylists({playlist("p1", m_server->url("/p1.m3u"))});
        {
            // The scope destroys the first controller, so the second can have its entries only
            // from the cache file.
            CatalogController controller;
            // Loading has to be seen as true first: a lone wait for false could succeed before the
            // import has begun.
            QTRY_VERIFY(controller.loading());
            QTRY_VERIFY(!controller.loading());
            QCOMPARE(controller.state().entries.size(), 3);
            QCOMPARE(controller.processed(), 3);
            QVERIFY(!controller.state().error);
        }
        // Forgets the first import's request, so the count below covers the restart alone.
        m_server->clearRequests();
        CatalogController restarted;
        QTRY_COMPARE(restarted.state().entries.size(), 3);
        QTest::qWait(100);
        QCOMPARE(m_server->requestCount(), 0);
    }

    void noActivePlaylistMeansNoEntriesAndNoImport() {
        savePlaylists({});
        // With false the test runs load itself and can await its end instead of polling.
        CatalogController controller(CatalogController::defaultSources(), false);
        test::awaitTask(controller.load());
        QVERIFY(controller.state().entries.isEmpty());
        QVERIFY(!controller.loading());
        QCOMPARE(m_server->requestCount(), 0);
    }

    void switchingPlaylistsDropsTheOlderImport() {
        // The old playlist answers slowly; the new one at once. The old result must never show.
        m_server->setRoute("/old.m3u",
                           test::HttpResponse::withStatus(200, m3u("old", 5)).withHeaderDelay(1500));
        // The two playlists differ in size, 5 against 2, and in prefix, so entries of the old one
        // could not pass for the new.
        m_server->setRoute("/new.m3u", test::HttpResponse::withStatus(200, m3u("new", 2)));
        savePlaylists({playlist("old", m_server->url("/old.m3u"))});
        CatalogController controller;
        QTRY_VERIFY(controller.loading());
        // The switch must come while the old request is already at the server; otherwise there
        // would be no running import to overtake.
        QVERIFY(m_server->waitForRequests(1));
        savePlaylists(
            {playlist("old", m_server->url("/old.m3u"), false), playlist("new", m_server->url("/new.m3u"))});
        test::awaitTask(controller.loadActivePlaylist());
        // The new import may still be running when the awaited call returns, so the count is
        // polled.
        QTRY_COMPARE(controller.state().entries.size(), 2);
        QVERIFY(ids(controller.state().entries).first().startsWith(QStringLiteral("new")));
        // 2000 ms outlasts the 1500 ms header delay of the old playlist.
        QTest::qWait(2000); // the old import finishes meanwhile
        QCOMPARE(controller.state().entries.size(), 2);
        QVERIFY(ids(controller.state().entries).first().startsWith(QStringLiteral("new")));
        // Late progress from the old import must not get through either; it would move this number
        // away from 2.
        QCOMPARE(controller.processed(), 2);
    }

    // A visible import is overtaken by a switch whose cache cannot be read: nothing is left to end
    // the loading view, so the switch ends it.
    void anOvertakingUnreadableCacheEndsTheLoadingView() {
        m_server->setRoute("/old.m3u",
                           test::HttpResponse::withStatus(200, m3u("old", 3)).withHeaderDelay(1500));
        savePlaylists({playlist("old", m_server->url("/old.m3u"))});
        CatalogController controller;
        QTRY_VERIFY(controller.loading());
        QVERIFY(m_server->waitForRequests(1));
        savePlaylists(
            {playlist("old", m_server->url("/old.m3u"), false), playlist("new", m_server->url("/new.m3u"))});
        // The file for "new" exists and carries the sealing prefix, but its content cannot be
        // opened with this test's key. A file that is merely missing would lead to an import
        // instead, which would end the loading view by itself.
        test::TempDataDir::writeFile(CatalogStore::fileFor(QStringLiteral("new")),
                                     QByteArray("Solvanta-DPAPI-v1:") + QByteArray(90, 'q').toBase64());
        test::awaitTask(controller.loadActivePlaylist());
        QVERIFY(!controller.loading());
        QTest::qWait(2000); // the overtaken import ends meanwhile and changes nothing
        QVERIFY(!controller.loading());
        QVERIFY(controller.state().entries.isEmpty());
        // The one request is the old import's. An unreadable cache does not make the controller
        // fetch /new.m3u.
        QCOMPARE(m_server->requestCount(), 1);
    }

    void aFailedRefreshKeepsTheEntries() {
        m_server->setRoute("/p1.m3u", test::HttpResponse::withStatus(404));
        savePlaylists({playlist("p1", m_server->url("/p1.m3u"))});
        // These cached entries are what the failed refresh has to leave in place.
        test::awaitTask(CatalogStore::save({cachedEntry("p1:a")}, QStringLiteral("p1")));
        CatalogController controller(CatalogController::defaultSources(), false);
        test::awaitTask(controller.load());
        QCOMPARE(controller.state().entries.size(), 1);
        // The 404 ends up in the state's error; the awaited task itself ends without throwing.
        test::awaitTask(controller.refresh());
        QVERIFY(!controller.loading());
        QVERIFY(controller.state().error.has_value());
        QVERIFY(!controller.errorText().isEmpty());
        QCOMPARE(ids(controller.state().entries), QStringList{"p1:a"});
    }

    // The error names the address that failed, with the account's user name and password hidden.
    void aFailedImportShowsTheAddressWithoutCredentials() {
        // No route is set for this path, and the server answers it with the 404 that the message
        // must report.
        const QString source =
            m_server->url("/get.php?username=me-user&password=s3cret-pw&type=m3u_plus&output=ts");
        savePlaylists({playlist("p1", source)});
        CatalogController controller(CatalogController::defaultSources(), false);
        test::awaitTask(controller.load());
        test::awaitTask(controller.refresh());
        // A missing error becomes an empty string, so the check below fails with a message instead
        // of value() throwing.
        const QString error = controller.state().error.value_or(QString());
        QVERIFY2(error.startsWith(QStringLiteral("HTTP 404 (")) &&
                     error.contains(QStringLiteral("/get.php?")),
                 qPrintable(error));
        QVERIFY2(!error.contains(QStringLiteral("s3cret-pw")) && !error.contains(QStringLiteral("me-user")),
                 qPrintable(error));
        QVERIFY(error.contains(text::kMaskedCredential));
        // Masking touches the message only: the request itself still carries the real password.
        QVERIFY(m_server->requestsTo("/get.php").value(0).query.contains("password=s3cret-pw"));
    }

    void derivedListsShareTheEntriesAndFollowARefresh() {
        // The second episode stands before the first, so the grouped series has to order its
        // episodes itself.
        m_server->setRoute("/p1.m3u",
                           test::HttpResponse::withStatus(
                               200,
                               "#EXTM3U\n"
                               "#EXTINF:-1 group-title=\"News\",Eins\nhttp://h/live/u/p/1.ts\n"
                               "#EXTINF:-1 group-title=\"Filme\",Film\nhttp://h/movie/u/p/2.mkv\n"
                               "#EXTINF:-1 group-title=\"Serien\",Dark S01E02\nhttp://h/series/u/p/3.mkv\n"
                               "#EXTINF:-1 group-title=\"Serien\",Dark S01E01\nhttp://h/series/u/p/4.mkv\n"));
        savePlaylists({playlist("p1", m_server->url("/p1.m3u"))});
        // The cached ids differ from the imported ones, so a derived list left over from before
        // the refresh would show.
        test::awaitTask(CatalogStore::save(
            {cachedEntry("p1:old"), cachedEntry("p1:s", IptvContentType::series)}, QStringLiteral("p1")));
        CatalogController controller(CatalogController::defaultSources(), false);
        test::awaitTask(controller.load());
        QCOMPARE(ids(controller.liveEntries()), QStringList{"p1:old"});
        const QString oldSeriesKey = controller.groupedSeries().at(0).key();
        // A library's index is built once per list, not on each visit.
        const auto oldIndex = controller.libraryIndexes()->of(controller.groupedSeries());
        QCOMPARE(controller.libraryIndexes()->of(controller.groupedSeries()), oldIndex);

        test::awaitTask(controller.refresh());
        const auto newIndex = controller.libraryIndexes()->of(controller.groupedSeries());
        // The refresh replaced the series list, so the index built for the old list must not be
        // handed out again.
        QVERIFY(newIndex != oldIndex);
        // The index counts series, not entries: the two Dark episodes make one.
        QCOMPARE(newIndex->size, 1);
        const QList<IptvEntry>& entries = controller.state().entries;
        QCOMPARE(entries.size(), 4);
        QCOMPARE(controller.liveEntries().size(), 1);
        QCOMPARE(controller.movieEntries().size(), 1);
        QCOMPARE(controller.liveEntries()[0].id(), entries[0].id());
        QCOMPARE(controller.movieEntries()[0].id(), entries[1].id());
        // The derived lists and the episodes hold the catalog's own entries, not copies of them.
        QVERIFY(controller.liveEntries()[0].sharesFieldsWith(entries[0]));
        QVERIFY(controller.movieEntries()[0].sharesFieldsWith(entries[1]));
        QCOMPARE(controller.groupedSeries().size(), 1);
        const IptvSeries series = *controller.seriesById(controller.groupedSeries()[0].key());
        QCOMPARE(series.title(), QStringLiteral("Dark"));
        const QList<IptvEpisode>& episodes = series.seasons().at(0).episodes;
        QCOMPARE(episodes.size(), 2);
        QCOMPARE(episodes[0].episodeNumber, 1);
        // entries[3] is S01E01 and entries[2] is S01E02, so the episodes refer to the catalog in
        // reverse.
        QVERIFY(episodes[0].entry.sharesFieldsWith(entries[3]));
        QVERIFY(episodes[1].entry.sharesFieldsWith(entries[2]));
        // A key from before the refresh must stop resolving, as its series is no longer in the
        // catalog.
        QVERIFY(!controller.seriesById(oldSeriesKey).has_value());
    }

    void anUnreadableCacheChangesNothing() {
        savePlaylists({playlist("p1", m_server->url("/p1.m3u"))});
        const QString cache = CatalogStore::fileFor(QStringLiteral("p1"));
        const QByteArray foreign = QByteArray("Solvanta-DPAPI-v1:") + QByteArray(90, 'q').toBase64();
        test::TempDataDir::writeFile(cache, foreign);
        CatalogController controller(CatalogController::defaultSources(), false);
        test::awaitTask(controller.load());
        QVERIFY(controller.state().entries.isEmpty());
        QVERIFY(!controller.loading());
        QTest::qWait(100);
        QCOMPARE(m_server->requestCount(), 0);
        // The file must stay as it was, byte for byte: failing to open a cache is no reason to
        // overwrite or delete it.
        QCOMPARE(test::TempDataDir::readFile(cache), foreign);
    }
};

// Timers and sockets need an event loop but no display, so the core application is enough. The moc
// file is included below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(CatalogControllerTest)
#include "tst_catalog_controller.moc"

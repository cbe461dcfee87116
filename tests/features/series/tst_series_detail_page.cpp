/*
 * Opens the whole application window on a prepared catalog and checks the series detail page
 * through what is visible and clickable. A loopback server plays the Xtream server for series
 * whose seasons have to be fetched; one further series brings its own episodes, and demonstration
 * series need neither. Window, server, preferences and route are shared by all tests, so each one
 * starts by going to its own page and the favorite tests undo their change. Pages, animations and
 * server answers arrive later than the call that causes them, so the tests poll with the `QTRY`
 * macros before they look closer.
 */
#include "app/app_context.h"
#include "app/app_router.h"
#include "features/series/presentation/series_controller.h"
#include "support/app_window_bed.h"
#include "support/loopback_http_server.h"

#include <QTest>
#include <QUrlQuery>

#include <memory>

using namespace solvanta;

namespace {

// A series of the catalog with seasons of its own: 5 episodes in season 1, 4 in season 2.
QList<IptvEntry> ownSeriesEntries() {
    // The order matters: season 1 fills indexes 0 to 4 and season 2 indexes 5 to 8, which the
    // player test relies on. The shared `tmdbId` makes the nine entries one series with the key
    // `tmdb:555`, and the title shown is the name without its `S1E1` part.
    QList<IptvEntry> out;
    for (int season = 1; season <= 2; ++season) {
        for (int episode = 1; episode <= (season == 1 ? 5 : 4); ++episode) {
            IptvEntry::Fields f;
            f.id = QStringLiteral("x1-own-%1-%2").arg(season).arg(episode);
            f.name = QStringLiteral("Küstenwache S%1E%2").arg(season).arg(episode);
            f.url = QStringLiteral("http://127.0.0.1:1/own/%1/%2.mp4").arg(season).arg(episode);
            f.group = QStringLiteral("Krimi");
            f.type = IptvContentType::series;
            f.tmdbId = QStringLiteral("555");
            f.seasonNumber = season;
            f.episodeNumber = episode;
            out << IptvEntry(std::move(f));
        }
    }
    return out;
}

// A series as an Xtream import leaves it: one entry without a stream address.
IptvEntry xtreamSeries(const QString& id, const QString& name) {
    // Without a `tmdbId`, the series is found under its `seriesId`, for example as `series:77`.
    // The empty address and missing season numbers are what make the page ask the server.
    IptvEntry::Fields f;
    f.id = QStringLiteral("x1-series-") + id;
    f.name = name;
    f.group = QStringLiteral("Xtream Drama");
    f.type = IptvContentType::series;
    f.seriesId = id;
    return IptvEntry(std::move(f));
}

// Season 2 stands before season 1, and in season 1 episode 2 before episode 1, so the expected
// labels come out only if the page sorts both. Only episode 701 names a file type, which its
// stream address has to end in.
const QByteArray kSeasons77 = R"({"episodes": {
  "2": [{"id": "703", "episode_num": 1, "title": "Third"}],
  "1": [{"id": "702", "episode_num": 2, "title": "Second"},
        {"id": "701", "episode_num": 1, "title": "Pilot", "container_extension": "mkv"}]
}})";

// The key is encoded, so `tmdb:555` travels as `tmdb%3A555`. The query is appended unencoded,
// because an encoded question mark would become part of the key.
QString seriesRoute(const QString& key, const QString& query = {}) {
    return QStringLiteral("/series/") + QString::fromLatin1(QUrl::toPercentEncoding(key)) + query;
}

} // namespace

class SeriesDetailPageTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::AppWindowBed> m_bed;
    std::unique_ptr<test::LoopbackHttpServer> m_server;

    QObject* model() const { return m_bed->currentPage()->property("model").value<QObject*>(); }
    // Gives a marker text while the item is not visible, so that a polling comparison goes on
    // waiting and a failed one shows what was missing.
    QString textOf(const char* name) const {
        QQuickItem* item = m_bed->findVisible(QString::fromLatin1(name));
        return item ? item->property("text").toString() : QStringLiteral("<none>");
    }
    QStringList episodeLabels() const {
        QStringList out;
        for (QQuickItem* item : m_bed->findAllVisible(QStringLiteral("episodeLabel"))) {
            out << item->property("text").toString();
        }
        return out;
    }
    // The play button of the episode card in that row.
    QQuickItem* playButtonOfRow(int row) const {
        // The cards are numbered from 0. Every card has a button of the same name, so the search
        // has to start inside the card.
        QQuickItem* card = m_bed->findVisible(QStringLiteral("episode-%1").arg(row));
        return card ? card->findChild<QQuickItem*>(QStringLiteral("play-episode")) : nullptr;
    }

private slots:
    void initTestCase() {
        m_bed = std::make_unique<test::AppWindowBed>();
        m_server = std::make_unique<test::LoopbackHttpServer>();
        // The id in the request picks the behaviour: 77 is answered at once, 99 after 1.5 seconds,
        // so that the loading state can be seen, and anything else, such as 88, fails with status
        // 500.
        m_server->setRoute("/player_api.php", [](const test::HttpRequest& request) {
            const QUrlQuery query(QString::fromUtf8(request.query));
            const QString id = query.queryItemValue(QStringLiteral("series_id"));
            if (id == QLatin1String("77")) {
                return test::HttpResponse::ok(kSeasons77, "application/json");
            }
            if (id == QLatin1String("99")) {
                return test::HttpResponse::ok(kSeasons77, "application/json").withHeaderDelay(1500);
            }
            return test::HttpResponse::withStatus(500, "broken");
        });
        Playlist::Fields f;
        f.id = QStringLiteral("x1");
        f.name = QStringLiteral("Xtream");
        f.type = PlaylistType::xtream;
        // The source ends in a slash, yet the stream address expected further down has a single
        // one after the host.
        f.source = m_server->baseUrl() + QStringLiteral("/");
        f.username = QStringLiteral("user");
        f.password = QStringLiteral("pw");
        f.expiresAt = DateTime::now().toUtc();
        const QList<Playlist> playlists{Playlist(std::move(f))};
        QList<IptvEntry> entries = ownSeriesEntries();
        entries << xtreamSeries(QStringLiteral("77"), QStringLiteral("Remote"))
                << xtreamSeries(QStringLiteral("88"), QStringLiteral("Broken"))
                << xtreamSeries(QStringLiteral("99"), QStringLiteral("Slow"));
        // Playlist and catalog are saved before the window opens, so that the application finds
        // them when it starts.
        m_bed->savePlaylists(playlists);
        m_bed->saveCatalog(playlists, entries);
        QVERIFY(m_bed->open(1280, 720));
        QVERIFY(m_bed->waitForCatalog(entries.size()));
        // The 12 entries form 4 series: the nine episodes become one, and the three Xtream entries
        // stay one each. Polled, as the grouping may be ready later than the entries.
        QTRY_COMPARE(AppContext::instance().catalog()->groupedSeries().size(), 4);
    }
    void cleanupTestCase() {
        // The window goes first, so that the server is still there for as long as a page could ask
        // it.
        m_bed.reset();
        m_server.reset();
    }

    // The route's season picks the displayed season; one the series lacks shows the first, and a
    // season that is no number counts as none.
    void routeSeasonPicksTheDisplayedSeason_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("firstLabel");
        QTest::newRow("none") << ""
                              << "S01 E01";
        QTest::newRow("2") << "?season=2"
                           << "S02 E01";
        QTest::newRow("3: not there") << "?season=3"
                                      << "S01 E01";
        QTest::newRow("abc") << "?season=abc"
                             << "S01 E01";
    }
    void routeSeasonPicksTheDisplayedSeason() {
        QFETCH(QString, query);
        QFETCH(QString, firstLabel);
        QVERIFY(m_bed->goTo(seriesRoute(QStringLiteral("tmdb:555"), query)));
        QTRY_VERIFY(!episodeLabels().isEmpty());
        QCOMPARE(episodeLabels().first(), firstLabel);
        const bool second = firstLabel.startsWith(QLatin1String("S02"));
        // The highlighted row is the displayed season's.
        const auto selected = [this](const char* row) {
            return m_bed->findVisible(QString::fromLatin1(row))
                ->property("modelData")
                .toMap()
                .value("selected")
                .toBool();
        };
        // Where the route names no usable season, the first row has to be highlighted, so exactly
        // one of the two rows is selected in each case.
        QCOMPARE(selected("season-1"), !second);
        QCOMPARE(selected("season-2"), second);
        QCOMPARE(textOf("seriesFacts"), QStringLiteral("2 Staffeln · 9 Episoden · Krimi"));
        QCOMPARE(textOf("seriesTitle"), QStringLiteral("Küstenwache"));
    }

    // Episode 2 of season 2 of a 5 + 4 series: the player gets all nine entries and index 6.
    void playingAnEpisodeHandsTheWholeSeriesToThePlayer() {
        QVERIFY(m_bed->goTo(seriesRoute(QStringLiteral("tmdb:555"))));
        QTRY_VERIFY(m_bed->findVisible(QStringLiteral("season-2")));
        m_bed->click(m_bed->findVisible(QStringLiteral("season-2")));
        // Waits for season 2's labels before a card is picked. Season 1 has a row 1 too, and a
        // click made too early would start its second episode.
        QTRY_COMPARE(episodeLabels(), (QStringList{"S02 E01", "S02 E02", "S02 E03", "S02 E04"}));
        QQuickItem* play = playButtonOfRow(1);
        QVERIFY(play);
        m_bed->click(play);
        QTRY_COMPARE(AppRouter::instance().location(), QStringLiteral("/player"));
        PlayerSessionHolder* player = AppContext::instance().player();
        QCOMPARE(player->queue().size(), 9);
        // Five episodes of season 1 come before it, and episode 2 is the second of its season: 5 +
        // 1 = 6, counted from 0.
        QCOMPARE(player->queueIndex(), 6);
        QCOMPARE(player->queue().at(6).id(), QStringLiteral("x1-own-2-2"));
        const PlayerSession session = *player->session();
        QCOMPARE(session.mediaId, QStringLiteral("x1-own-2-2"));
        // The origin holds the series key and the season as text, the same two values that make up
        // the page's route.
        QCOMPARE(session.origin,
                 PlaybackOrigin::seriesDetails(QStringLiteral("tmdb:555"), QStringLiteral("2")));
        QCOMPARE(session.seasonNumber, 2);
        QCOMPARE(session.episodeNumber, 2);
        // Starting playback puts the episode at the front of the history.
        QCOMPARE(AppContext::instance().preferences()->historyIds().value(0), QStringLiteral("x1-own-2-2"));
    }

    // A series without seasons of its own loads them from the Xtream server when its page opens.
    void xtreamSeasonsComeFromTheServer() {
        // Drops what earlier tests asked for, so that the count of one below covers this page
        // alone.
        m_server->clearRequests();
        QVERIFY(m_bed->goTo(seriesRoute(QStringLiteral("series:77"), QStringLiteral("?season=2"))));
        QTRY_COMPARE(episodeLabels(), QStringList{"S02 E01"});
        const QList<test::HttpRequest> asked = m_server->requestsTo("/player_api.php");
        QCOMPARE(asked.size(), 1);
        // The account data comes from the playlist and the series id from the catalog entry, and
        // the comparison covers the order of the parameters too.
        QCOMPARE(asked.first().query,
                 QByteArray("username=user&password=pw&action=get_series_info&series_id=77"));
        // The two seasons hold 2 + 1 = 3 episodes. The separator is a hyphen here, while the
        // series with seasons of its own uses a middle dot.
        QCOMPARE(textOf("seriesFacts"), QStringLiteral("2 Staffeln - 3 Episoden - Xtream Drama"));

        m_bed->click(m_bed->findVisible(QStringLiteral("season-1")));
        QTRY_COMPARE(episodeLabels(), (QStringList{"S01 E01", "S01 E02"}));
        QQuickItem* playFirst = m_bed->findVisible(QStringLiteral("play-first-episode"));
        QVERIFY(playFirst->isEnabled());
        m_bed->click(playFirst);
        QTRY_COMPARE(AppRouter::instance().location(), QStringLiteral("/player"));
        PlayerSessionHolder* player = AppContext::instance().player();
        // The queue holds the episodes of both seasons, sorted, so the first episode of season 1
        // has index 0.
        QCOMPARE(player->queue().size(), 3);
        QCOMPARE(player->queueIndex(), 0);
        // The address is built from the server, the account, the episode's id and its file type,
        // 701 and `mkv`.
        QVERIFY(player->session()->url.startsWith(m_server->baseUrl() +
                                                  QStringLiteral("/series/user/pw/701.mkv")));
        // The route asked for season 2, but the click on season 1 changed the displayed season,
        // and that one goes into the origin.
        QCOMPARE(player->session()->origin,
                 PlaybackOrigin::seriesDetails(QStringLiteral("series:77"), QStringLiteral("1")));
    }

    void loadingAndFailureStates() {
        QVERIFY(m_bed->goTo(seriesRoute(QStringLiteral("series:99"))));
        // The loading texts are there only until the answer comes after 1.5 seconds, so they are
        // checked first, together with the disabled play button.
        QTRY_COMPARE(textOf("seasonsMessage"), QStringLiteral("Staffeln werden geladen"));
        QCOMPARE(m_bed->findVisible(QStringLiteral("episodesMessage"))->property("text").toString(),
                 QStringLiteral("Episoden werden geladen"));
        QVERIFY(!m_bed->findVisible(QStringLiteral("play-first-episode"))->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(m_bed->findVisible(QStringLiteral("season-1")), 5000);

        QVERIFY(m_bed->goTo(seriesRoute(QStringLiteral("series:88"))));
        // A failed request ends in the same texts as a series without seasons, not in an error
        // message, and there is nothing to play.
        QTRY_COMPARE(textOf("seasonsMessage"), QStringLiteral("Keine Staffeln gefunden"));
        QCOMPARE(textOf("episodesMessage"), QStringLiteral("Keine Episoden gefunden"));
        QVERIFY(!m_bed->findVisible(QStringLiteral("play-first-episode"))->isEnabled());
        QCOMPARE(textOf("seriesFacts"), QStringLiteral("0 Staffeln - 0 Episoden - Xtream Drama"));
    }

    // The star toggles the id the library tile uses: the first episode of a series with seasons,
    // the first entry of one without.
    void favoriteToggles_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("favoriteId");
        QTest::newRow("own seasons") << "tmdb:555"
                                     << "x1-own-1-1";
        // The server fails for 88, so this series has no episode whose id could be used and the
        // catalog entry's own id is the favorite.
        QTest::newRow("xtream") << "series:88"
                                << "x1-series-88";
    }
    void favoriteToggles() {
        QFETCH(QString, key);
        QFETCH(QString, favoriteId);
        AppPreferencesController* preferences = AppContext::instance().preferences();
        QVERIFY(m_bed->goTo(seriesRoute(key)));
        QQuickItem* star = nullptr;
        // The macro evaluates its expression again and again, so `star` is assigned on each try
        // and holds the item once the check passes. The inner parentheses mark the assignment as
        // intended.
        QTRY_VERIFY((star = m_bed->findVisible(QStringLiteral("series-favorite"))));
        QCOMPARE(star->property("text").toString(), QStringLiteral("Favorit"));
        m_bed->click(star);
        QTRY_VERIFY(preferences->favoriteIds().contains(favoriteId));
        QTRY_COMPARE(star->property("text").toString(), QStringLiteral("In Favoriten"));
        QCOMPARE(star->property("iconName").toString(), QStringLiteral("star"));
        // The second click tests the way back and also leaves the shared preferences as they were.
        m_bed->click(star);
        QTRY_VERIFY(!preferences->favoriteIds().contains(favoriteId));
        QTRY_COMPARE(star->property("text").toString(), QStringLiteral("Favorit"));
    }

    void demonstrationSeriesAndNotFound() {
        // A demonstration series is addressed by its plain id, without the prefix of a catalog
        // key, and gets a view of its own.
        QVERIFY(m_bed->goTo(QStringLiteral("/series/series-4")));
        QTRY_VERIFY(m_bed->findVisible(QStringLiteral("demoSeriesView")));
        // Item 4: year 2026, 3 seasons, genres of kind 4, rating 7.7.
        QCOMPARE(textOf("demoFacts"), QStringLiteral("2026 · 3 Staffeln · Science-Fiction · Mystery · 7.7"));
        QQuickItem* star = m_bed->findVisible(QStringLiteral("series-favorite"));
        QCOMPARE(star->property("text").toString(), QStringLiteral("Zu Favoriten"));
        m_bed->click(star);
        QTRY_COMPARE(star->property("text").toString(), QStringLiteral("In Favoriten"));
        // Favorites of demonstration series live in the controller's state, while those of catalog
        // series go to the preferences. The id must not turn up in the latter.
        QVERIFY(SeriesController::instance().state().favoriteIds.contains(QStringLiteral("series-4")));
        QVERIFY(!AppContext::instance().preferences()->favoriteIds().contains(QStringLiteral("series-4")));
        m_bed->click(star);
        QTRY_VERIFY(!SeriesController::instance().state().favoriteIds.contains(QStringLiteral("series-4")));

        // An id that belongs to neither a catalog nor a demonstration series shows a message and
        // leaves the route valid.
        QVERIFY(m_bed->goTo(QStringLiteral("/series/nothing-here")));
        QTRY_VERIFY(m_bed->findVisible(QStringLiteral("seriesNotFound")));
        QCOMPARE(textOf("seriesNotFound"), QStringLiteral("Serie nicht gefunden"));
    }

    void backGoesToTheLibrary() {
        QVERIFY(m_bed->goTo(seriesRoute(QStringLiteral("tmdb:555"))));
        // `push` lays this page on top of the first one, so two detail pages are on the stack when
        // the back button is clicked.
        AppRouter::instance().push(QStringLiteral("/series/series-1"));
        QTRY_VERIFY(m_bed->findVisible(QStringLiteral("demoSeriesView")));
        // The page below has gone from the screen once the page transition is over.
        QTRY_COMPARE(m_bed->findAllVisible(QStringLiteral("series-detail-back")).size(), 1);
        m_bed->click(m_bed->findVisible(QStringLiteral("series-detail-back")));
        // Back leads to the library and not to the series page below. A depth of 1 shows that both
        // detail pages have left the stack.
        QTRY_COMPARE(AppRouter::instance().location(), QStringLiteral("/series"));
        QCOMPARE(AppRouter::instance().depth(), 1);
    }
};

// Unlike the tests without a window, this one needs the full GUI application object.
QTEST_MAIN(SeriesDetailPageTest)
#include "tst_series_detail_page.moc"

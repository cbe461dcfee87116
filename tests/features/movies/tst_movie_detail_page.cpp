/*
 * Drives the movie detail page in an application window against a small seeded catalog and checks
 * the facts, the play button, the star, the not-found state and the layout it shows. One window
 * bed is built before the first test and shared by the rest, so the router, the player session and
 * the preferences carry over from test to test. The page tests therefore navigate to their own
 * address before they look for items. Items are found by object name, and results that arrive
 * later are polled with the QTRY macros before the immediate comparisons run.
 */
#include "app/app_context.h"
#include "app/app_router.h"
#include "features/movies/data/demo_movies.h"
#include "features/movies/presentation/movies_controller.h"
#include "support/app_window_bed.h"

#include <QTest>

#include <memory>

using namespace solvanta;

namespace {

// The id also forms the file name in the address, so p1-full ends in p1-full.mp4. The group is
// fixed, which is why the catalog rows below expect "Action" as their first chip; a year or TMDB
// id left out must give no chip.
IptvEntry movie(const QString& id, const QString& name, std::optional<int> year = std::nullopt,
                const QString& tmdbId = {}) {
    IptvEntry::Fields f;
    f.id = id;
    f.name = name;
    f.url = QStringLiteral("http://127.0.0.1:1/movies/") + id + QStringLiteral(".mp4");
    f.group = QStringLiteral("Action");
    f.type = IptvContentType::movie;
    f.year = year;
    f.tmdbId = tmdbId;
    return IptvEntry(std::move(f));
}

} // namespace

class MovieDetailPageTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::AppWindowBed> m_bed;

    QString textOf(const char* name) const {
        QQuickItem* item = m_bed->findVisible(QString::fromLatin1(name));
        return item ? item->property("text").toString() : QStringLiteral("<none>");
    }
    // Keeps the order in which the bed returns the items. The test compares whole lists, so a
    // missing, extra or misplaced chip fails.
    QStringList chips() const {
        QStringList out;
        for (QQuickItem* item : m_bed->findAllVisible(QStringLiteral("movieChip"))) {
            out << item->property("text").toString();
        }
        return out;
    }

private slots:
    // The playlist and the catalog are saved before the window opens, and no test starts until all
    // three entries have arrived.
    void initTestCase() {
        m_bed = std::make_unique<test::AppWindowBed>();
        Playlist::Fields f;
        f.id = QStringLiteral("p1");
        f.name = QStringLiteral("Filme");
        f.type = PlaylistType::m3uUrl;
        f.source = QStringLiteral("http://127.0.0.1:9/list.m3u");
        f.expiresAt = DateTime::now();
        const QList<Playlist> playlists{Playlist(std::move(f))};
        // The first entry has neither year nor TMDB id and the second has both, which gives the
        // one-chip and the three-chip row of catalogMovieFacts.
        const QList<IptvEntry> entries{
            movie(QStringLiteral("p1-plain"), QStringLiteral("Plain")),
            movie(QStringLiteral("p1-full"), QStringLiteral("Full"), 2021, QStringLiteral("603")),
            // Same id as a demonstration movie: the catalog wins.
            movie(QStringLiteral("orbit"), QStringLiteral("Orbit aus der Playlist"))};
        m_bed->savePlaylists(playlists);
        m_bed->saveCatalog(playlists, entries);
        QVERIFY(m_bed->open(1280, 720));
        QVERIFY(m_bed->waitForCatalog(entries.size()));
    }
    void cleanupTestCase() { m_bed.reset(); }

    void durationLabel_data() {
        QTest::addColumn<int>("minutes");
        QTest::addColumn<QString>("label");
        // Hours are shown even when zero, and minutes take two digits: 128 is 2 * 60 + 8, hence
        // "2h 08m", and 45 becomes "0h 45m".
        QTest::newRow("128") << 128 << "2h 08m";
        QTest::newRow("98") << 98 << "1h 38m";
        QTest::newRow("60") << 60 << "1h 00m";
        QTest::newRow("45") << 45 << "0h 45m";
    }
    void durationLabel() {
        QFETCH(int, minutes);
        QFETCH(QString, label);
        Movie m;
        m.durationMinutes = minutes;
        QCOMPARE(m.durationLabel(), label);
    }

    void catalogMovieFacts_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("chips");
        QTest::newRow("group only") << "p1-plain"
                                    << "Plain" << QStringList{"Action"};
        QTest::newRow("year and TMDB") << "p1-full"
                                       << "Full" << QStringList{"Action", "2021", "TMDB 603"};
        QTest::newRow("catalog before demonstration") << "orbit"
                                                      << "Orbit aus der Playlist" << QStringList{"Action"};
        QTest::newRow("demonstration")
            << "last-mission"
            << "Die letzte Mission" << QStringList{"8.4", "2026", "2h 08m", "Action", "Thriller"};
    }
    void catalogMovieFacts() {
        QFETCH(QString, id);
        QFETCH(QString, title);
        QFETCH(QStringList, chips);
        QVERIFY(m_bed->goTo(QStringLiteral("/movies/") + id));
        // The title differs in each row, so once it matches, the new page is up and the chips can
        // be compared without polling.
        QTRY_COMPARE(textOf("movieTitle"), title);
        // The fetched column hides the method of the same name, hence this->.
        QCOMPARE(this->chips(), chips);
    }

    void playingACatalogMovie() {
        QVERIFY(m_bed->goTo(QStringLiteral("/movies/p1-full")));
        QTRY_VERIFY(m_bed->findVisible(QStringLiteral("play-movie")));
        PlayerSessionHolder* player = AppContext::instance().player();
        // Plants a leftover queue, so that the empty queue and the index -1 checked below prove
        // that playing a movie clears it.
        player->setQueue({movie(QStringLiteral("stale"), QStringLiteral("Stale"))});
        m_bed->click(m_bed->findVisible(QStringLiteral("play-movie")));
        QTRY_COMPARE(AppRouter::instance().location(), QStringLiteral("/player"));
        QCOMPARE(AppRouter::instance().depth(), 3); // the library and the detail page stay below
        QCOMPARE(player->session()->mediaId, QStringLiteral("p1-full"));
        QCOMPARE(player->session()->origin, PlaybackOrigin::movieDetails(QStringLiteral("p1-full")));
        QCOMPARE(player->session()->initialPosition, std::chrono::microseconds::zero());
        QVERIFY(player->queue().isEmpty());
        QCOMPARE(player->queueIndex(), -1);
        // value(0) gives an empty string for an empty history, so a missing entry fails the
        // comparison instead of reading out of range.
        QCOMPARE(AppContext::instance().preferences()->historyIds().value(0), QStringLiteral("p1-full"));
    }

    void favoriteToggles_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("demonstration");
        QTest::newRow("catalog") << "p1-plain" << false;
        QTest::newRow("demonstration") << "echoes" << true;
    }
    // The star must be off at the start, and the second click takes it off again, which leaves the
    // shared preferences as they were found.
    void favoriteToggles() {
        QFETCH(QString, id);
        QFETCH(bool, demonstration);
        AppPreferencesController* preferences = AppContext::instance().preferences();
        // Demonstration stars are held by MoviesController and catalog stars by the preferences.
        // Being a lambda, it reads the current state at each poll.
        const auto starred = [&] {
            return demonstration ? MoviesController::instance().isFavorite(id) : preferences->isFavorite(id);
        };
        QVERIFY(m_bed->goTo(QStringLiteral("/movies/") + id));
        QQuickItem* star = nullptr;
        // The macro evaluates its expression again on each try, so the assignment repeats the
        // lookup until the button exists.
        QTRY_VERIFY((star = m_bed->findVisible(QStringLiteral("detail-favorite"))));
        QCOMPARE(star->property("text").toString(), QStringLiteral("Zu Favoriten"));
        m_bed->click(star);
        QTRY_VERIFY(starred());
        QTRY_COMPARE(star->property("text").toString(), QStringLiteral("In Favoriten"));
        QCOMPARE(star->property("iconColor").value<QColor>(), QColor(0xF5, 0xB9, 0x42));
        // Stars of demonstration movies never reach the stored favorites.
        QCOMPARE(preferences->isFavorite(id), !demonstration);
        m_bed->click(star);
        QTRY_VERIFY(!starred());
        QTRY_COMPARE(star->property("text").toString(), QStringLiteral("Zu Favoriten"));
    }

    void demonstrationPlayOnlyShowsAMessage() {
        QVERIFY(m_bed->goTo(QStringLiteral("/movies/last-mission")));
        PlayerSessionHolder* player = AppContext::instance().player();
        // A copy taken before the click. An earlier test may have left a session behind, so the
        // test asks for no change rather than for no session.
        const std::optional<PlayerSession> before = player->session();
        QQuickItem* play = nullptr;
        QTRY_VERIFY((play = m_bed->findVisible(QStringLiteral("play-movie"))));
        QCOMPARE(play->property("text").toString(), QStringLiteral("Wiedergeben"));
        m_bed->click(play);
        // Waiting for the message shows that the click was handled; only then do the unchanged
        // route and session mean anything.
        QTRY_COMPARE(textOf("movieToast"),
                     QStringLiteral("Die letzte Mission: Demo-Wiedergabe wird vorbereitet."));
        QCOMPARE(AppRouter::instance().location(), QStringLiteral("/movies/last-mission"));
        QCOMPARE(player->session(), before);
    }

    void notFoundLeadsBackToTheLibrary() {
        QVERIFY(m_bed->goTo(QStringLiteral("/movies/nothing")));
        QTRY_VERIFY(m_bed->findVisible(QStringLiteral("movieNotFound")));
        m_bed->click(m_bed->findVisible(QStringLiteral("back-to-movies")));
        QTRY_COMPARE(AppRouter::instance().location(), QStringLiteral("/movies"));
        // Depth 1 shows that the library was not pushed on top of the not-found page.
        QCOMPARE(AppRouter::instance().depth(), 1);
    }

    // 600 high and wide enough: the small poster beside the text, centred; narrow: above it.
    void layoutFollowsTheWindow_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<QSize>("poster");
        QTest::addColumn<bool>("beside");
        QTest::newRow("1280x720") << 1280 << 720 << QSize(230, 345) << true;
        QTest::newRow("900x600") << 900 << 600 << QSize(150, 225) << true;
        QTest::newRow("600x720") << 600 << 720 << QSize(150, 225) << false;
    }
    void layoutFollowsTheWindow() {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(QSize, poster);
        QFETCH(bool, beside);
        QVERIFY(m_bed->open(width, height));
        QVERIFY(m_bed->goTo(QStringLiteral("/movies/p1-full")));
        QQuickItem* posterItem = nullptr;
        QTRY_VERIFY((posterItem = m_bed->findVisible(QStringLiteral("moviePoster"))));
        QQuickItem* text = m_bed->findVisible(QStringLiteral("movieTextColumn"));
        QTRY_COMPARE(posterItem->size().toSize(), poster);
        // Both rectangles are mapped to the scene, because edges can only be compared in one
        // common coordinate system.
        const QRectF p = posterItem->mapRectToScene(posterItem->boundingRect());
        const QRectF t = text->mapRectToScene(text->boundingRect());
        if (beside) {
            QVERIFY2(t.left() >= p.right(),
                     qPrintable(QStringLiteral("%1 / %2").arg(t.left()).arg(p.right())));
        } else {
            QVERIFY(t.top() >= p.bottom());
        }
        // Returns the shared window to the size set in initTestCase.
        m_bed->open(1280, 720);
    }
};

QTEST_MAIN(MovieDetailPageTest)
#include "tst_movie_detail_page.moc"

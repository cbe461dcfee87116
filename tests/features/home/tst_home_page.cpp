/*
 * Drives the home page in a real application window over a prepared playlist and catalog, clicking
 * and typing as a user would. One window bed and the application's singletons serve the whole run,
 * so the tests share state and depend on their order: watch progress saved by one decides the card
 * order in a later one, and the last one switches to another playlist. Expected rows are read from
 * the page's model, since the view creates cards only for what is on screen, while texts, colours
 * and clicks go through the visible items.
 */
#include "app/app_context.h"
#include "app/app_router.h"
#include "features/catalog/presentation/catalog_controller.h"
#include "support/app_window_bed.h"
#include "support/await_task.h"

#include <QFile>
#include <QTest>

#include <algorithm>
#include <memory>

using namespace solvanta;
using namespace std::chrono_literals;

namespace {

// Builds one catalog entry. A season also gives the entry a fixed tmdbId, which lets several
// episodes count as one series; without a season the episode argument is ignored.
IptvEntry entry(const QString& id, const QString& name, IptvContentType type, const QString& group,
                std::optional<int> season = std::nullopt, std::optional<int> episode = std::nullopt) {
    IptvEntry::Fields f;
    f.id = id;
    f.name = name;
    f.url = QStringLiteral("http://127.0.0.1:1/streams/") + id;
    f.group = group;
    f.type = type;
    if (season) {
        f.tmdbId = QStringLiteral("555");
        f.seasonNumber = season;
        f.episodeNumber = episode;
    }
    return IptvEntry(std::move(f));
}

// Makes 19 entries: 13 movies, 3 episodes of one series and 3 live channels. The movies outnumber
// the 10 cards the home row shows, so the tests see its limit too.
QList<IptvEntry> catalog() {
    QList<IptvEntry> out;
    for (int i = 0; i < 12; ++i) {
        // The number is padded in the name but not in the id: p1-m-3 is "Movie 03".
        out << entry(QStringLiteral("p1-m-%1").arg(i),
                     QStringLiteral("Movie %1").arg(i, 2, 10, QLatin1Char('0')), IptvContentType::movie,
                     QStringLiteral("Kino"));
    }
    out << entry(QStringLiteral("p1-dark"), QStringLiteral("The Dark Knight"), IptvContentType::movie,
                 QStringLiteral("Kino"));
    for (int e = 1; e <= 3; ++e) {
        out << entry(QStringLiteral("p1-s-%1").arg(e), QStringLiteral("Nordwind S01E%1").arg(e),
                     IptvContentType::series, QStringLiteral("Serien"), 1, e);
    }
    for (int i = 0; i < 3; ++i) {
        out << entry(QStringLiteral("p1-l-%1").arg(i), QStringLiteral("Channel %1").arg(i),
                     IptvContentType::live, QStringLiteral("News"));
    }
    return out;
}

// The id stays p1 whatever the date, so passing the result to update changes the saved playlist
// instead of adding another. No date means the expiry is unknown.
Playlist playlist(std::optional<DateTime> expiresAt) {
    Playlist::Fields f;
    f.id = QStringLiteral("p1");
    f.name = QStringLiteral("Meine Liste");
    f.type = PlaylistType::m3uUrl;
    f.source = QStringLiteral("http://127.0.0.1:9/list.m3u");
    f.expiresAt = expiresAt;
    return Playlist(std::move(f));
}

// Noon keeps the calendar day the same in local time for offsets of less than twelve hours, so the
// dates shown on the page don't depend on the machine's zone.
DateTime utc(int year, int month, int day) {
    return DateTime::fromQDateTime(QDateTime(QDate(year, month, day), QTime(12, 0), Qt::UTC));
}

} // namespace

// The bed is created once in initTestCase and kept for all tests, so a test that changes the
// language, a favorite or the catalog has to put it back for those after it.
class HomePageTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::AppWindowBed> m_bed;

    QString textOf(const QString& name) const {
        QQuickItem* item = m_bed->findVisible(name);
        if (!item) {
            return QStringLiteral("<none>");
        }
        // Empty panels carry a message, fields and labels a text.
        const QVariant message = item->property("message");
        return message.isValid() ? message.toString() : item->property("text").toString();
    }
    // The titles of the cards a row holds (the row makes cards only for what is on screen).
    QStringList cardTitles(const char* row) const {
        QStringList out;
        QQuickItem* page = m_bed->currentPage();
        // The model is reached through the page's property, and the row name is the name of a list
        // property on it. While the page or its model is missing the result is empty, so a
        // QTRY_COMPARE for titles simply tries again.
        QObject* model = page ? page->property("model").value<QObject*>() : nullptr;
        if (!model) {
            return out;
        }
        for (const QVariant& card : model->property(row).toList()) {
            out << card.toMap().value(QStringLiteral("title")).toString();
        }
        return out;
    }
    QQuickItem* homePage() { return m_bed->goTo(QStringLiteral("/")); }
    QQuickItem* inside(const char* parent, const char* child) const {
        QQuickItem* p = m_bed->findVisible(QString::fromLatin1(parent));
        return p ? p->findChild<QQuickItem*>(QString::fromLatin1(child)) : nullptr;
    }
    // Saves a position in a title one hour long and waits for the save to finish, so a page opened
    // afterwards can count on it. A position of 600 s leaves 3000 s, the 50 minutes the card
    // shows.
    void saveProgress(const QString& id, const QString& title, std::chrono::microseconds position) {
        PlayerSession session;
        session.mediaId = id;
        session.title = title;
        session.mediaType = PlaybackMediaType::Movie;
        test::awaitTask(AppContext::instance().playbackData()->saveProgress(session, position, 3600s));
    }

private slots:
    void initTestCase() {
        m_bed = std::make_unique<test::AppWindowBed>();
        // The date lies in the past, so the run begins with an expired playlist. Playlists and
        // catalog are saved before the window opens, because the application loads them as it
        // starts.
        const QList<Playlist> playlists{playlist(utc(2020, 3, 5))};
        m_bed->savePlaylists(playlists);
        m_bed->saveCatalog(playlists, catalog());
        QVERIFY(m_bed->open(1280, 720));
        QVERIFY(m_bed->waitForCatalog(catalog().size()));
        // Later tests use these controllers directly, without going through the page, so their
        // loading has to be over first.
        QTRY_VERIFY(AppContext::instance().playlists()->loaded());
        QTRY_VERIFY(AppContext::instance().playbackData()->isLoadFinished());
    }
    void cleanupTestCase() { m_bed.reset(); }

    // An expired playlist shows its date in red; one without a date shows "unbekannt".
    void playlistStatus() {
        QVERIFY(homePage());
        QTRY_COMPARE(textOf("playlistName"), QStringLiteral("Meine Liste"));
        // The item is kept across the updates below: the line already on screen has to change its
        // text and colour, without a new visit to the page.
        QQuickItem* expiry = m_bed->findVisible(QStringLiteral("expiryLine"));
        QCOMPARE(expiry->property("text").toString(), QStringLiteral("Läuft ab am: 05.03.2020"));
        QCOMPARE(expiry->property("color").value<QColor>(), QColor(0xFF, 0x5A, 0x67));
        // The border is an object of its own, so its colour takes a second property lookup.
        QCOMPARE(m_bed->findVisible(QStringLiteral("playlistStatus"))
                     ->property("border")
                     .value<QObject*>()
                     ->property("color")
                     .value<QColor>(),
                 QColor(0xFF, 0x5A, 0x67));

        PlaylistsController* playlists = AppContext::instance().playlists();
        test::awaitTask(playlists->update(playlist(utc(2099, 12, 31))));
        QTRY_COMPARE(expiry->property("text").toString(), QStringLiteral("Läuft ab am: 31.12.2099"));
        QVERIFY(expiry->property("color").value<QColor>() != QColor(0xFF, 0x5A, 0x67));
        // Later tests start from this playlist without an expiry date.
        test::awaitTask(playlists->update(playlist(std::nullopt)));
        QTRY_COMPARE(expiry->property("text").toString(), QStringLiteral("Läuft ab am: unbekannt"));
    }

    // A remembered title the catalog no longer has is not offered.
    void continueWatchingSkipsTitlesOutsideTheCatalog() {
        saveProgress(QStringLiteral("p1-m-3"), QStringLiteral("Movie 03"), 600s);
        // This id is in no catalog entry. It is saved after Movie 03 with a later position, so
        // leaving it out can't come from its place in the row.
        saveProgress(QStringLiteral("p1-vanished"), QStringLiteral("Vanished"), 900s);
        QVERIFY(homePage());
        QTRY_COMPARE(cardTitles("continueItems"), QStringList{"Movie 03"});
        QQuickItem* card = m_bed->findVisible(QStringLiteral("continueCard-0"));
        QCOMPARE(card->findChild<QQuickItem*>(QStringLiteral("remainingText"))->property("text").toString(),
                 QStringLiteral("50 Min. verbleibend"));
        // Taken before the click to show that continuing a title leaves the history as it was,
        // unlike opening a movie card, which puts its title first.
        const QStringList history = AppContext::instance().preferences()->historyIds();
        m_bed->click(card);
        QTRY_COMPARE(AppRouter::instance().location(), QStringLiteral("/player"));
        PlayerSessionHolder* player = AppContext::instance().player();
        QCOMPARE(player->session()->mediaId, QStringLiteral("p1-m-3"));
        QCOMPARE(player->session()->origin, PlaybackOrigin::of(PlaybackOriginType::ContinueWatching));
        QCOMPARE(player->session()->initialPosition, std::chrono::microseconds(600s));
        QVERIFY(player->queue().isEmpty());
        QCOMPARE(AppContext::instance().preferences()->historyIds(), history);
    }

    // Typing filters at once; a search without a match names it; a new visit starts empty.
    void searchFiltersTheRecommendations() {
        QVERIFY(homePage());
        QTRY_COMPARE(cardTitles("movies").size(), 10);
        QQuickItem* search = m_bed->findVisible(QStringLiteral("homeSearch"));
        m_bed->click(search);
        m_bed->typeText(QStringLiteral("zzz"));
        QTRY_COMPARE(textOf("moviesPanel"), QStringLiteral("Keine passenden Filme gefunden."));
        QCOMPARE(textOf("seriesPanel"), QStringLiteral("Keine passenden Serien gefunden."));
        // One backspace for each letter of "zzz", so the next search starts from an empty field.
        for (int i = 0; i < 3; ++i) {
            QTest::keyClick(m_bed->window(), Qt::Key_Backspace);
        }
        // Upper case shows that the search ignores case. The space before the word also stands
        // before "Dark" in the title, so this matches whether or not the search trims its text.
        m_bed->typeText(QStringLiteral(" DARK"));
        QTRY_COMPARE(cardTitles("movies"), QStringList{"The Dark Knight"});

        // Leaving for another page first makes the return a new visit, with the full ten movies
        // again and an empty field.
        QVERIFY(m_bed->goTo(QStringLiteral("/settings")));
        QVERIFY(homePage());
        QTRY_COMPARE(cardTitles("movies").size(), 10);
        QCOMPARE(textOf("homeSearch"), QString());
    }

    void cardsOpenWhatTheyShow() {
        AppPreferencesController* preferences = AppContext::instance().preferences();
        // Movie 03 is second only because continueWatchingSkipsTitlesOutsideTheCatalog saved
        // progress for it; run alone, this test lacks that score.
        preferences->toggleFavorite(QStringLiteral("p1-m-7"));
        QVERIFY(homePage());
        // The favorite scores 40 and leads; the title in progress follows with 25.
        QTRY_COMPARE(cardTitles("movies").mid(0, 2), (QStringList{"Movie 07", "Movie 03"}));
        QCOMPARE(m_bed->findVisible(QStringLiteral("movieCard-0"))->property("subtitle").toString(),
                 QStringLiteral("Film · Kino"));
        m_bed->click(m_bed->findVisible(QStringLiteral("movieCard-0")));
        QTRY_COMPARE(AppRouter::instance().location(), QStringLiteral("/player"));
        QCOMPARE(AppContext::instance().player()->session()->origin,
                 PlaybackOrigin::of(PlaybackOriginType::Home));
        // Opening a card from the home page puts its title at the front of the history.
        QCOMPARE(preferences->historyIds().value(0), QStringLiteral("p1-m-7"));
        // A second toggle takes the favorite away again, so later tests don't find Movie 07
        // leading the row.
        preferences->toggleFavorite(QStringLiteral("p1-m-7"));

        QVERIFY(homePage());
        // The three episodes share a tmdbId and become one card, named without the "S01E1" part.
        // The route below carries the same id with its colon encoded as %3A.
        QTRY_COMPARE(cardTitles("series"), QStringList{"Nordwind"});
        QCOMPARE(m_bed->findVisible(QStringLiteral("seriesCard-0"))->property("subtitle").toString(),
                 QStringLiteral("Serien · 1 Staffeln · 3 Episoden"));
        m_bed->click(m_bed->findVisible(QStringLiteral("seriesCard-0")));
        QTRY_COMPARE(AppRouter::instance().location(), QStringLiteral("/series/tmdb%3A555"));
    }

    void liveHighlights() {
        // One recorded start is enough to move the third channel ahead of the two never started.
        // Those show their group in place of a count.
        test::awaitTask(
            AppContext::instance().playbackData()->recordChannelStart(QStringLiteral("p1-l-2"), {}));
        QVERIFY(homePage());
        QTRY_COMPARE(cardTitles("live").value(0), QStringLiteral("Channel 2"));
        QCOMPARE(m_bed->findVisible(QStringLiteral("liveCard-0"))->property("usage").toString(),
                 QStringLiteral("1× gestartet"));
        QCOMPARE(m_bed->findVisible(QStringLiteral("liveCard-1"))->property("usage").toString(),
                 QStringLiteral("News"));
        QQuickItem* header = m_bed->findVisible(QStringLiteral("liveHeader"));
        // The section's own text button.
        QQuickItem* showAll = nullptr;
        // The button is recognised by an actionLabel property or by its base class. If several
        // children fit, the last one is taken.
        for (QQuickItem* child : header->childItems()) {
            if (child->property("actionLabel").isValid() || child->inherits("QQuickAbstractButton")) {
                showAll = child;
            }
        }
        QVERIFY(showAll);
        m_bed->click(showAll);
        QTRY_COMPARE(AppRouter::instance().location(), QStringLiteral("/live"));
    }

    // The forward button moves the row by 528, in either direction of writing.
    void scrollButtons_data() {
        QTest::addColumn<QString>("language");
        QTest::newRow("de") << "de";
        QTest::newRow("ar") << "ar";
    }
    void scrollButtons() {
        QFETCH(QString, language);
        // Opens the window again in the row's language, as the direction of the layout follows
        // from it.
        QVERIFY(m_bed->open(1280, 720, language));
        QVERIFY(homePage());
        QTRY_COMPARE(cardTitles("movies").size(), 10);
        QQuickItem* strip = m_bed->findVisible(QStringLiteral("movieStrip"));
        QQuickItem* forward = strip->findChild<QQuickItem*>(QStringLiteral("scrollForward"));
        QQuickItem* back = strip->findChild<QQuickItem*>(QStringLiteral("scrollBack"));
        const QRectF f = forward->mapRectToScene(forward->boundingRect());
        const QRectF b = back->mapRectToScene(back->boundingRect());
        // Forward lies to the right of back in German and to the left of it in Arabic.
        QCOMPARE(f.left() > b.left(), language == QLatin1String("de"));
        QObject* list = strip->property("list").value<QObject*>();
        const qreal start = list->property("contentX").toReal();
        m_bed->click(forward);
        // Only the distance is compared, because contentX may run the other way in a mirrored row.
        QTRY_COMPARE(qAbs(list->property("contentX").toReal() - start), 528.0);
        m_bed->click(back);
        // The first click undoes the 528; the second has to stop at the start rather than scroll
        // past it.
        m_bed->click(back);
        QTRY_COMPARE(list->property("contentX").toReal(), start);
        // Opens the window without a language again, so the tests that follow don't inherit
        // Arabic.
        QVERIFY(m_bed->open(1280, 720));
    }

    // A continue card used after its title left the catalog, before the rows follow the change,
    // opens nothing.
    void aContinueCardWhoseTitleLeftOpensNothing() {
        saveProgress(QStringLiteral("p1-m-3"), QStringLiteral("Movie 03"), 600s);
        QVERIFY(homePage());
        QTRY_COMPARE(cardTitles("continueItems"), QStringList{"Movie 03"});
        QObject* model = m_bed->currentPage()->property("model").value<QObject*>();
        QVERIFY(model);
        // This local hides the catalog() function above, which is why the calls below are written
        // ::catalog().
        CatalogController* catalog = AppContext::instance().catalog();
        const auto holdsTheTitle = [catalog] {
            const QList<IptvEntry>& entries = catalog->state().entries;
            return std::any_of(entries.cbegin(), entries.cend(),
                               [](const IptvEntry& e) { return e.id() == QLatin1String("p1-m-3"); });
        };
        // The signal can come more than once during a load. The flag limits the card's use to the
        // first change that finds the title gone.
        bool used = false;
        // Runs as the catalog changes: the rows are recomputed later, so the card is still there.
        const auto connection = connect(catalog, &CatalogController::stateChanged, model, [&] {
            if (!used && !holdsTheTitle()) {
                used = true;
                // The method is called by name, as the page's model is known here only as a
                // QObject. Row 0 is still the card for Movie 03 at this moment.
                QVERIFY(QMetaObject::invokeMethod(model, "continueAt", Q_ARG(int, 0)));
            }
        });
        QList<IptvEntry> without = ::catalog();
        without.removeIf([](const IptvEntry& e) { return e.id() == QLatin1String("p1-m-3"); });
        const QList<Playlist> playlists{playlist(std::nullopt)};
        m_bed->saveCatalog(playlists, without);
        test::awaitTask(catalog->load());
        // The handler refers to locals of this test, so it has to be disconnected before they go
        // out of scope.
        disconnect(connection);
        // Without this check the test would also pass if the handler had never used the card,
        // since the location would not have changed then either.
        QVERIFY(used);
        QCOMPARE(AppRouter::instance().location(), QStringLiteral("/"));
        QTRY_COMPARE(cardTitles("continueItems"), QStringList{});

        // Puts the full catalog back, both on disk and in the controller.
        m_bed->saveCatalog(playlists, ::catalog());
        test::awaitTask(catalog->load());
        QVERIFY(m_bed->waitForCatalog(::catalog().size()));
    }

    // Last: another playlist whose file holds only live channels, imported for real.
    void catalogWithoutMoviesAndSeries() {
        // The file lies in the bed's data folder, apart from the user's own files. Its single
        // entry ends in .ts and is taken as live, so neither movies nor series exist after the
        // import.
        const QString file = m_bed->dataDir().root() + QStringLiteral("/live.m3u");
        test::TempDataDir::writeFile(
            file, "#EXTM3U\n#EXTINF:-1 group-title=\"News\",Only Live\nhttp://live/1.ts\n");
        Playlist::Fields f;
        f.id = QStringLiteral("p2");
        f.name = QStringLiteral("Nur Live");
        f.type = PlaylistType::m3uFile;
        f.source = file;
        f.expiresAt = utc(2099, 1, 1);
        test::awaitTask(AppContext::instance().playlists()->add(Playlist(std::move(f))));
        // Adding the playlist made it the active one, so this load replaces the 19 entries with
        // its single channel.
        test::awaitTask(AppContext::instance().catalog()->loadActivePlaylist());
        QVERIFY(m_bed->waitForCatalog(1));
        QVERIFY(homePage());
        QTRY_COMPARE(textOf("noRecommendationPanel"),
                     QStringLiteral("Keine passenden Empfehlungen gefunden."));
        // With both kinds missing, one common panel stands in for the separate movie panel.
        QVERIFY(!m_bed->findVisible(QStringLiteral("moviesPanel")));
        QCOMPARE(cardTitles("live"), QStringList{"Only Live"});
        QCOMPARE(textOf("playlistName"), QStringLiteral("Nur Live"));
    }
};

// The tests need a GUI application, as they open a window and send it mouse and key events.
QTEST_MAIN(HomePageTest)
#include "tst_home_page.moc"

/*
 * Opens a real FavoritesPage in a QML window and checks what it shows, what clicks on stars and
 * tiles do, and what the preferences, router and player hold afterwards. The catalog is loaded
 * once for the whole run, while favorites, history and route are reset before each test and the
 * window is closed after it, because that state lives in shared instances that outlast a test. A
 * test sets up its case through the preferences, opens the window, then reads the page back
 * through its view model and by object name.
 */
#include "app/app_context.h"
#include "app/app_router.h"
#include "app/app_theme.h"
#include "features/favorites/presentation/favorites_view_model.h"
#include "support/library_fixture.h"
#include "support/page_window.h"
#include "support/temp_data_dir.h"
#include "support/test_sealing.h"

#include <QAbstractItemModelTester>
#include <QTest>

#include <memory>

using namespace solvanta;

namespace {

// A QML id is not visible from C++, so the alias publishes the page as a property of the window.
const QByteArray windowQml = R"qml(
import QtQuick
import Solvanta

Window {
    property alias page: page
    width: 1280
    height: 720
    visible: true
    color: AppTheme.dark.pageBackground
    FavoritesPage {
        id: page
        anchors.fill: parent
    }
}
)qml";

} // namespace

// The favorites page on a catalog read from its cache, clicked on.
class FavoritesPageTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempDataDir> m_dir;
    test::PageWindow m_page;

    // Asked of the window at every call and not kept, since each test opens a window of its own.
    FavoritesViewModel* model() const { return m_page.viewModel<FavoritesViewModel>(); }
    // Reads the ids through the model's role in row order, so a comparison checks the order as
    // well as the content.
    QStringList shownIds() const {
        QStringList out;
        const LibraryEntryListModel* m = model()->entries();
        for (int r = 0; r < m->rowCount(); ++r) {
            out << m->data(m->index(r), CatalogEntryListModel::EntryIdRole).toString();
        }
        return out;
    }
    // Looks at direct children only and returns null when none of them is the star. The tile
    // itself must not be null.
    QQuickItem* starOf(QQuickItem* tile) const {
        for (QQuickItem* child : tile->childItems()) {
            if (child->objectName() == QLatin1String("favoriteButton")) {
                return child;
            }
        }
        return nullptr;
    }

private slots:
    void initTestCase() {
        AppTheme::install();
        m_dir = std::make_unique<test::TempDataDir>();
        test::installKeyFileSealing();
        test::writeLibraryFixture(test::libraryFixtureEntries(),
                                  QStringLiteral("http://127.0.0.1:9/list.m3u"));
        // The catalog arrives asynchronously, so this polls for up to 10 seconds. A failure in
        // initTestCase keeps the tests from running at all, rather than letting them fail one by
        // one on an empty catalog.
        QTRY_VERIFY_WITH_TIMEOUT(AppContext::instance().catalog()->entryCount() > 0, 10000);
        QTRY_VERIFY(AppContext::instance().preferences()->loaded());
    }
    // tilePlaysItsEntry relies on the route set here: one step on from it gives the depth of 2 it
    // expects.
    void init() {
        AppRouter::instance().go(QStringLiteral("/favorites"));
        AppContext::instance().preferences()->clearFavorites();
        AppContext::instance().preferences()->clearHistory();
    }
    void cleanup() { m_page.close(); }

    // Favorites of every type, in catalog order; ids of other catalogs are not shown. The stars
    // remove them one by one until the empty note shows.
    void starsRemoveTilesUntilTheNoteShows() {
        AppPreferencesController* prefs = AppContext::instance().preferences();
        // Toggled in the order series, movie, live, while live, movie, series is expected below,
        // so the order cannot come from the time of adding.
        for (const char* id : {"p1:series/dark-s1e2", "p2:movie/elsewhere", "p1:movie/knight", "p1:live/1"}) {
            prefs->toggleFavorite(QString::fromLatin1(id));
        }
        QVERIFY(m_page.open(windowQml));
        // Checks the model's signals and indexes during every removal that follows. It needs the
        // view model of the open window, and as a local it is gone before cleanup() closes that
        // window.
        QAbstractItemModelTester tester(model()->entries(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QTRY_COMPARE(shownIds(), (QStringList{"p1:live/1", "p1:movie/knight", "p1:series/dark-s1e2"}));
        QVERIFY(!m_page.find(QStringLiteral("noFavoritesState")));

        QQuickItem* knight = m_page.find(QStringLiteral("tile-p1:movie/knight"));
        QVERIFY(knight);
        QCOMPARE(knight->property("starred").toBool(), true);
        m_page.click(starOf(knight));
        QTRY_COMPARE(shownIds(), (QStringList{"p1:live/1", "p1:series/dark-s1e2"}));
        // The tile may outlive its model row for a moment, so its disappearance is polled
        // separately.
        QTRY_VERIFY(!m_page.find(QStringLiteral("tile-p1:movie/knight")));
        // The star sits inside the tile; had the click reached the tile as well, the location
        // would now be the player's.
        QCOMPARE(AppRouter::instance().location(), QStringLiteral("/favorites"));

        // Each tile is looked up right before its click, since the earlier removal changes what
        // the grid holds.
        m_page.click(starOf(m_page.find(QStringLiteral("tile-p1:live/1"))));
        m_page.click(starOf(m_page.find(QStringLiteral("tile-p1:series/dark-s1e2"))));
        QTRY_VERIFY(m_page.find(QStringLiteral("noFavoritesState")));
        QVERIFY(!m_page.find(QStringLiteral("favoritesGrid")));
        // The favorite of the other catalog was never shown, so the stars could not remove it: an
        // empty page does not mean empty preferences.
        QCOMPARE(prefs->favoriteIds(), QStringList{"p2:movie/elsewhere"});
    }

    void tilePlaysItsEntry() {
        AppContext::instance().preferences()->toggleFavorite(QStringLiteral("p1:movie/drama1"));
        QVERIFY(m_page.open(windowQml));
        QTRY_VERIFY(m_page.find(QStringLiteral("tile-p1:movie/drama1")));
        m_page.click(m_page.find(QStringLiteral("tile-p1:movie/drama1")));
        // Compared without retry: history, route and session must all be in place by the time the
        // click returns.
        QCOMPARE(AppContext::instance().preferences()->historyIds(), QStringList{"p1:movie/drama1"});
        QCOMPARE(AppRouter::instance().location(), QStringLiteral("/player"));
        QCOMPARE(AppRouter::instance().depth(), 2);
        const auto& session = AppContext::instance().player()->session();
        // QVERIFY leaves the function on failure, so the dereferences below run only with a
        // session.
        QVERIFY(session);
        QCOMPARE(session->mediaId, QStringLiteral("p1:movie/drama1"));
        QCOMPARE(session->origin.type, PlaybackOriginType::MovieDetails);
        QVERIFY(!session->origin.movieId);
        QCOMPARE(AppContext::instance().player()->queueIndex(), -1);
    }

    void emptyWithoutFavorites() {
        QVERIFY(m_page.open(windowQml));
        QTRY_VERIFY(m_page.find(QStringLiteral("noFavoritesState")));
        QCOMPARE(model()->count(), 0);
    }
};

// The page needs a GUI application, unlike the data tests that use QTEST_GUILESS_MAIN. The moc
// output is included below because the Q_OBJECT class is defined in this source and not in a
// header.
QTEST_MAIN(FavoritesPageTest)
#include "tst_favorites_page.moc"

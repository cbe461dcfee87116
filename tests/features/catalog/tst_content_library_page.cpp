/*
 * Opens the real library page in a QML window and checks it by clicking, typing and scrolling. One
 * catalog is written to the cache and loaded once for the whole run, together with the preferences
 * and the router that the tests share. For each test, init resets the route, favorites and
 * history, open builds a window for a content type, width and language, and cleanup closes it.
 * Results are read both from the view model and from items found by object name; since bindings,
 * layout and grid delegates may follow later, many of those checks poll.
 */
#include "app/app_context.h"
#include "app/app_router.h"
#include "app/app_strings_scope.h"
#include "app/app_theme.h"
#include "features/catalog/presentation/content_library_view_model.h"
#include "features/catalog/presentation/library_series_list_model.h"
#include "support/library_fixture.h"
#include "support/loopback_http_server.h"
#include "support/page_window.h"
#include "support/temp_data_dir.h"
#include "support/test_sealing.h"

#include <QAbstractItemModelTester>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QtQuickTest/quicktest.h>

#include <memory>

using namespace solvanta;

namespace {

// Hosts the page as the app would. The content type and language come in as initial properties
// from open. The language is applied when the window completes, so a page opened in German also
// undoes the Arabic of an earlier test. Mirroring follows the text direction and is passed on to
// the children.
const QByteArray windowQml = R"qml(
import QtQuick
import Solvanta

Window {
    id: window
    property string contentType: "movie"
    property string language: "de"
    property alias page: page
    width: 1280
    height: 720
    visible: true
    color: AppTheme.dark.pageBackground
    LayoutMirroring.enabled: Texts.rightToLeft
    LayoutMirroring.childrenInherit: true
    Component.onCompleted: Texts.languageCode = window.language
    ContentLibraryPage {
        id: page
        anchors.fill: parent
        titleKey: window.contentType === "series" ? "Serien" : "Filme"
        contentType: window.contentType
    }
}
)qml";

// Key and title are fixed; only the seasons and entry ids vary, as these are what the favorite id
// is chosen from.
IptvSeries seriesWith(QList<IptvSeason> seasons, QStringList entryIds) {
    return IptvSeries(QStringLiteral("title:dark"), QStringLiteral("Dark"), QStringLiteral("Serien"),
                      QString(), std::nullopt, std::move(seasons), std::move(entryIds));
}

// Sets the id alone, which is the part of an episode that the expected favorite ids refer to.
IptvEpisode episode(const QString& id) {
    IptvEpisode e;
    e.id = id;
    return e;
}

} // namespace

// Lets a series be a column of a test data table. The macro has to stand outside any namespace,
// hence the qualified name.
Q_DECLARE_METATYPE(solvanta::IptvSeries)

// The movie and series libraries on a catalog read from its cache, clicked and typed on.
class ContentLibraryPageTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempDataDir> m_dir;
    // Answers the playlist address in the fixture, so a refresh stays on this machine.
    std::unique_ptr<test::LoopbackHttpServer> m_server;
    test::PageWindow m_page;

    // Asked of the page on each call and not kept, since a test may open a second page with
    // another model.
    ContentLibraryViewModel* model() const { return m_page.viewModel<ContentLibraryViewModel>(); }
    // Returns false if the window does not load or the model is not ready within 5 seconds.
    // Callers wrap it in QVERIFY, because a failing check in here would leave only this helper and
    // not the test.
    bool open(const QString& type, int width = 1280, const QString& language = QStringLiteral("de")) {
        if (!m_page.open(windowQml,
                         {{QStringLiteral("contentType"), type}, {QStringLiteral("language"), language}})) {
            return false;
        }
        m_page.window()->resize(width, 720);
        return QTest::qWaitFor([&] { return model()->ready(); }, 5000);
    }
    // Joins label and count for each row, as in "Drama=2", so one list comparison covers order,
    // names and numbers.
    QStringList sidebar() const {
        QStringList out;
        const MediaCategoryListModel* c = model()->categories();
        for (int r = 0; r < c->rowCount(); ++r) {
            const QModelIndex i = c->index(r);
            out << c->data(i, MediaCategoryListModel::LabelRole).toString() + QLatin1Char('=') +
                       c->data(i, MediaCategoryListModel::CountTextRole).toString();
        }
        return out;
    }
    // Movies and series come from different models with different roles, so the model and the role
    // must be chosen together. The result holds entry ids for movies and series keys for series.
    QStringList visibleIds() const {
        QStringList out;
        const bool series = model()->isSeries();
        const QAbstractItemModel* m = series ? static_cast<QAbstractItemModel*>(model()->series())
                                             : static_cast<QAbstractItemModel*>(model()->entries());
        const int role =
            series ? int(GroupedSeriesListModel::SeriesKeyRole) : int(CatalogEntryListModel::EntryIdRole);
        for (int r = 0; r < m->rowCount(); ++r) {
            out << m->data(m->index(r, 0), role).toString();
        }
        return out;
    }
    // Finds the row through its label, because callers know the visible text. Without a match
    // QFAIL marks the test as failed but returns only from this helper, so the calling test
    // carries on.
    void clickCategory(const QString& label) {
        for (QQuickItem* row : m_page.findAll(QStringLiteral("category-"))) {
            for (QQuickItem* child : row->findChildren<QQuickItem*>()) {
                if (child->objectName() == QLatin1String("categoryLabel") &&
                    child->property("text").toString() == label) {
                    m_page.click(row);
                    return;
                }
            }
        }
        QFAIL(qPrintable(QStringLiteral("no category ") + label));
    }
    // Null while the loading view has replaced the grid, so tests use it to check for presence
    // too.
    QQuickItem* grid() const { return m_page.find(QStringLiteral("libraryGrid")); }
    void waitForResult() {
        QSignalSpy results(model(), &ContentLibraryViewModel::resultChanged);
        QVERIFY(results.wait(3000));
    }

private slots:
    // The order matters: the directory, the sealing key and the fixture must be in place before
    // the catalog is first asked of AppContext, since it reads them from disk.
    void initTestCase() {
        AppTheme::install();
        m_dir = std::make_unique<test::TempDataDir>();
        test::installKeyFileSealing();
        m_server = std::make_unique<test::LoopbackHttpServer>();
        test::writeLibraryFixture(test::libraryFixtureEntries(), m_server->url(QStringLiteral("/list.m3u")));
        CatalogController* catalog = AppContext::instance().catalog();
        // The catalog loads in the background and its series are grouped from the entries, so both
        // are awaited before any page opens.
        QTRY_VERIFY_WITH_TIMEOUT(catalog->entryCount() > 0, 10000);
        QTRY_VERIFY(!catalog->groupedSeries().isEmpty());
        // The preferences must have finished loading before init clears them, or a late load could
        // bring old values back.
        QTRY_VERIFY(AppContext::instance().preferences()->loaded());
    }
    // Router and preferences outlive the single test, so the route, favorites and history are put
    // back to a known start.
    void init() {
        AppRouter::instance().go(QStringLiteral("/movies"));
        AppPreferencesController* prefs = AppContext::instance().preferences();
        prefs->clearFavorites();
        prefs->clearHistory();
    }
    // Closes the window after a failed test too, so the next one does not find items of an old
    // page.
    void cleanup() { m_page.close(); }

    void sidebarCountsAndFilter() {
        QVERIFY(open(QStringLiteral("movie")));
        QAbstractItemModelTester tester(model()->categories(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The groups add up to the whole: 41 + 2 + 1 = 44. Favorites and history are extra views
        // on the same movies and add nothing.
        QCOMPARE(sidebar(), (QStringList{"Alle Filme=44", "Favoriten=0", "Kürzlich angesehen=0", "Action=41",
                                         "Drama=2", "Kinder=1"}));
        QCOMPARE(m_page.find("visibleCount")->property("text").toString(), QStringLiteral("44 Inhalte"));
        // Nothing selected: the first item is highlighted.
        const QList<QQuickItem*> rows = m_page.findAll(QStringLiteral("category-"));
        QVERIFY(rows.size() >= 6);
        QCOMPARE(rows[0]->property("selected").toBool(), true);
        QCOMPARE(rows[1]->property("selected").toBool(), false);
        QCOMPARE(rows[3]->property("accessibleLabel").toString(), QStringLiteral("Action, 41 Inhalte"));

        // The filter applies as one types, lower-cased and trimmed.
        m_page.type(m_page.find(QStringLiteral("categoryFilter")), QStringLiteral(" DRA"));
        QCOMPARE(sidebar(), QStringList{"Drama=2"});
        // The model has changed already, but the view removes its row items later, so their number
        // is polled.
        QTRY_COMPARE(m_page.findAll(QStringLiteral("category-")).size(), 1);
    }

    void searchCommitsOnce250msAfterTyping() {
        QVERIFY(open(QStringLiteral("movie")));
        QSignalSpy commits(model(), &ContentLibraryViewModel::searchTextChanged);
        QQuickItem* field = m_page.find(QStringLiteral("librarySearch"));
        m_page.type(field, QStringLiteral("ab"));
        // 120 ms is less than the 250 ms delay, so "ab" must not be committed yet and the next key
        // has to restart the wait.
        QTest::qWait(120);
        // Started before the key, so typing's own time never shortens what is measured.
        QElapsedTimer sinceLastKey;
        sinceLastKey.start();
        m_page.type(field, QStringLiteral("c"));
        QVERIFY(commits.wait(2000));
        // The bound lies 10 ms under the delay, which leaves room for a timer that fires slightly
        // early.
        QVERIFY2(sinceLastKey.elapsed() >= 240, QByteArray::number(sinceLastKey.elapsed()));
        QCOMPARE(commits.count(), 1);
        QCOMPARE(model()->searchText(), QStringLiteral("abc"));
        // 400 ms is longer than the delay, so a second commit would have arrived by now.
        QTest::qWait(400);
        QCOMPARE(commits.count(), 1);

        // Lower-cased and trimmed, on name or group.
        QTRY_VERIFY(model()->visibleCount() == 0);
        QTRY_VERIFY(m_page.find("emptyState"));
        // Selects the whole text, so the next typing replaces "abc" instead of adding to it.
        QTest::keyClick(m_page.window(), Qt::Key_A, Qt::ControlModifier);
        m_page.type(field, QStringLiteral("  Dark "));
        // The id holds no "dark", so the match comes from the movie's name or group.
        QTRY_COMPARE(visibleIds(), QStringList{"p1:movie/knight"});
        QTest::keyClick(m_page.window(), Qt::Key_A, Qt::ControlModifier);
        m_page.type(field, QStringLiteral("drama"));
        QTRY_COMPARE(visibleIds(), (QStringList{"p1:movie/drama1", "p1:movie/drama2"}));
        QCOMPARE(m_page.find("visibleCount")->property("text").toString(), QStringLiteral("2 Inhalte"));

        // Leaving the page with a commit pending touches nothing afterwards.
        m_page.type(field, QStringLiteral("x"));
        m_page.close();
        QTest::qWait(400);
    }

    void favoritesAndHistoryCategories() {
        QVERIFY(open(QStringLiteral("movie")));
        AppPreferencesController* prefs = AppContext::instance().preferences();
        // The star of a tile toggles its favorite.
        QQuickItem* tile = m_page.find(QStringLiteral("tile-p1:movie/drama2"));
        QVERIFY(tile);
        QQuickItem* star = nullptr;
        // Only direct children of the tile are looked at, so the star must not be nested deeper.
        for (QQuickItem* child : tile->childItems()) {
            if (child->objectName() == QLatin1String("favoriteButton")) {
                star = child;
            }
        }
        QVERIFY(star);
        m_page.click(star);
        QCOMPARE(prefs->favoriteIds(), QStringList{"p1:movie/drama2"});
        // The favorite is stored at once, while the tile learns of it through its bindings, so
        // this is polled.
        QTRY_COMPARE(tile->property("starred").toBool(), true);
        QCOMPARE(AppRouter::instance().location(), QStringLiteral("/movies")); // the star opened nothing
        QTRY_COMPARE(sidebar().at(1), QStringLiteral("Favoriten=1"));

        // History in history order: the grid keeps catalog order.
        prefs->addHistory(QStringLiteral("p1:movie/drama1"));
        prefs->addHistory(QStringLiteral("p1:movie/knight"));
        // A live channel is in the history too but does not belong to the movie library, so the
        // count is 2, not 3.
        prefs->addHistory(QStringLiteral("p1:live/1"));
        QTRY_COMPARE(sidebar().at(2), QStringLiteral("Kürzlich angesehen=2"));
        clickCategory(QStringLiteral("Kürzlich angesehen"));
        QTRY_COMPARE(visibleIds(), (QStringList{"p1:movie/knight", "p1:movie/drama1"}));
        // The built-in categories are selected by fixed keys and not by their labels, which change
        // with the language.
        QCOMPARE(model()->selectedCategory().toString(), QStringLiteral("__history__"));
        clickCategory(QStringLiteral("Favoriten"));
        QTRY_COMPARE(visibleIds(), QStringList{"p1:movie/drama2"});

        // Unmarked, it leaves the favorites category; the selection stays.
        prefs->toggleFavorite(QStringLiteral("p1:movie/drama2"));
        QTRY_VERIFY(m_page.find("emptyState"));
        QCOMPARE(model()->selectedCategory().toString(), QStringLiteral("__favorites__"));
        clickCategory(QStringLiteral("Alle Filme"));
        QTRY_COMPARE(model()->visibleCount(), 44);
        // A null selection stands for all movies, as at the start.
        QVERIFY(model()->selectedCategory().isNull());
    }

    // A new category or sort makes a new grid at the top; a new search keeps the grid and its place.
    void gridIdentity() {
        QVERIFY(open(QStringLiteral("movie")));
        QQuickItem* first = grid();
        QVERIFY(first);
        // The resting position is read from the grid and not assumed to be 0, and the later checks
        // are measured from it.
        const qreal top = first->property("contentY").toReal();
        first->setProperty("contentY", top + 600);
        // Type, category and sort joined by hyphens. With no category selected the middle part is
        // empty, which gives the double hyphen.
        QCOMPARE(model()->gridIdentity(), QStringLiteral("movie--standard"));

        m_page.type(m_page.find(QStringLiteral("librarySearch")), QStringLiteral("film"));
        QTRY_COMPARE(model()->visibleCount(), 40);
        QCOMPARE(grid(), first);
        // A lower bound and not the exact offset, since going from 44 to 40 tiles can shorten the
        // content.
        QTRY_VERIFY(first->property("contentY").toReal() > top + 100);

        clickCategory(QStringLiteral("Action"));
        // While one grid replaces the other there may be none to find, so null has to be ruled out
        // before comparing.
        QTRY_VERIFY(grid() && grid() != first);
        QCOMPARE(model()->gridIdentity(), QStringLiteral("movie-Action-standard"));
        QTRY_COMPARE(grid()->property("contentY").toReal(), top);

        // The old grid may be deleted during the change. The guarded pointer then turns null,
        // where a raw one could dangle or equal a new grid at the same address.
        QPointer<QQuickItem> second = grid();
        second->setProperty("contentY", top + 600);
        model()->setSortIndex(int(MediaSort::nameDesc));
        QTRY_VERIFY(!second || grid() != second);
        QCOMPARE(model()->gridIdentity(), QStringLiteral("movie-Action-nameDesc"));
        // Descending by name puts action40 ahead of the other Action titles, which shows that the
        // sort has been applied.
        QTRY_COMPARE(visibleIds().first(), QStringLiteral("p1:movie/action40"));
        QCOMPARE(grid()->property("contentY").toReal(), top);
    }

    void sortByName() {
        QVERIFY(open(QStringLiteral("movie")));
        clickCategory(QStringLiteral("Drama"));
        QTRY_COMPARE(visibleIds(), (QStringList{"p1:movie/drama1", "p1:movie/drama2"}));
        QQuickItem* box = m_page.find(QStringLiteral("sortBox"));
        QCOMPARE(box->property("count").toInt(), 3);
        // Raises the signal that a user's choice gives, without opening the popup. Index 2 is the
        // third option, Name Z–A.
        QMetaObject::invokeMethod(box, "activated", Q_ARG(int, 2));
        QTRY_COMPARE(visibleIds(), (QStringList{"p1:movie/drama2", "p1:movie/drama1"}));
        QCOMPARE(model()->sortOptions(), (QStringList{"Standard", "Name A\u2013Z", "Name Z\u2013A"}));
    }

    // Tiles that scroll out are handed the next rows: every tile on screen shows its own entry's
    // title and star, all the way down and back up.
    void reusedTilesShowTheirOwnEntries() {
        AppPreferencesController* prefs = AppContext::instance().preferences();
        // The favorites lie far apart in the list, so a star left on a reused tile would turn up
        // on a movie that has none.
        for (const char* id : {"p1:movie/action3", "p1:movie/action30", "p1:movie/action37"}) {
            prefs->toggleFavorite(QString::fromLatin1(id));
        }
        QVERIFY(open(QStringLiteral("movie")));
        const QAbstractItemModel* entries = model()->entries();
        QTRY_COMPARE(entries->rowCount(), 44);
        // The expected titles come from the model, so the tiles are checked against the data and
        // not against each other.
        QHash<QString, QString> nameOf;
        for (int r = 0; r < entries->rowCount(); ++r) {
            const QModelIndex i = entries->index(r, 0);
            nameOf.insert(i.data(CatalogEntryListModel::EntryIdRole).toString(),
                          i.data(CatalogEntryListModel::NameRole).toString());
        }
        QQuickItem* view = grid();
        // The furthest the content can scroll: its full height less the part that is in view.
        const qreal end = view->property("contentHeight").toReal() - view->height();
        // Makes sure there is enough to scroll for tiles to leave the view and be reused;
        // otherwise the test would pass without testing that.
        QVERIFY(end > 1000);
        QStringList seen;
        QStringList wrong;
        const auto check = [&] {
            for (QQuickItem* tile : m_page.findAll(QStringLiteral("tile-"))) {
                if (!tile->isVisible()) {
                    continue; // waiting in the pool
                }
                // Cuts off the five characters of "tile-" and leaves the entry id. The name, title
                // and star must all belong to the same entry.
                const QString id = tile->objectName().mid(5);
                const auto* title = tile->findChild<QQuickItem*>(QStringLiteral("tileTitle"));
                if (!title || title->property("text").toString() != nameOf.value(id) ||
                    tile->property("starred").toBool() != prefs->isFavorite(id)) {
                    wrong << id;
                }
                seen << id;
            }
        };
        for (qreal y = 0; y < end; y += 250) {
            // The grid may move the origin of its content, so positions are counted from originY
            // and not from 0.
            view->setProperty("contentY", y + view->property("originY").toReal());
            // Tiles are created and placed while the window polishes. Checking before that would
            // look at the rows of the previous position.
            QVERIFY(QQuickTest::qWaitForPolish(m_page.window()));
            check();
        }
        // The way back up makes tiles take on earlier rows again, which a single pass downwards
        // would not cover.
        for (qreal y = end; y > 0; y -= 250) {
            view->setProperty("contentY", y + view->property("originY").toReal());
            QVERIFY(QQuickTest::qWaitForPolish(m_page.window()));
            check();
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral(", "))));
        seen.removeDuplicates();
        // Every one of the 44 movies was on screen at least once, so no row escaped the check
        // between two steps.
        QCOMPARE(seen.size(), 44);
    }

    void tilesOpenTheirDetailPages() {
        QVERIFY(open(QStringLiteral("movie")));
        m_page.click(m_page.find(QStringLiteral("tile-p1:movie/knight")));
        // The id "p1:movie/knight" contains a slash. Encoded as %2F it stays one part of the route
        // instead of splitting it, and the colon becomes %3A.
        QCOMPARE(AppRouter::instance().location(), QStringLiteral("/movies/p1%3Amovie%2Fknight"));
        // The detail page lies on top of the library, so going back is possible.
        QCOMPARE(AppRouter::instance().depth(), 2);
        AppRouter::instance().go(QStringLiteral("/series"));

        QVERIFY(open(QStringLiteral("series")));
        QAbstractItemModelTester tester(model()->series(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(sidebar(), (QStringList{"Alle Serien=3", "Favoriten=0", "Kürzlich angesehen=0",
                                         "Serien DE=2", "Serien EN=1"}));
        const QStringList keys = visibleIds();
        QCOMPARE(keys.size(), 3);
        QQuickItem* dark = nullptr;
        for (QQuickItem* tile : m_page.findAll(QStringLiteral("tile-"))) {
            // The tile is found by its heading, because the series key is generated and not known
            // here.
            if (tile->property("heading").toString() == QLatin1String("Dark")) {
                dark = tile;
            }
        }
        QVERIFY(dark);
        QCOMPARE(dark->property("caption").toString(), QStringLiteral("2 Staffeln · 3 Episoden"));
        const QString key = dark->objectName().mid(5);
        m_page.click(dark);
        // The characters !*'() are left unencoded in the expected path; the router's location must
        // follow the same rule.
        QCOMPARE(AppRouter::instance().location(),
                 QStringLiteral("/series/") + QString::fromLatin1(QUrl::toPercentEncoding(key, "!*'()")));
    }

    void seriesFavoriteId_data() {
        QTest::addColumn<IptvSeries>("series");
        QTest::addColumn<QString>("favoriteId");
        // Season 1 has no episodes and is passed over, so the result is e21 from season 2 and not
        // the first entry id x.
        QTest::newRow("first episode of the first season with episodes")
            << seriesWith({IptvSeason{1, {}}, IptvSeason{2, {episode("e21"), episode("e22")}}},
                          {"x", "e21", "e22"})
            << "e21";
        QTest::newRow("no episodes: the first entry") << seriesWith({}, {"x", "y"}) << "x";
        // With neither episodes nor entries the series key is the last resort, so the id is never
        // empty here.
        QTest::newRow("no entries: the key") << seriesWith({}, {}) << "title:dark";
    }
    void seriesFavoriteId() {
        QFETCH(IptvSeries, series);
        QFETCH(QString, favoriteId);
        QCOMPARE(LibrarySeriesListModel::favoriteId(series), favoriteId);
    }

    void seriesStarMarksTheSeries() {
        QVERIFY(open(QStringLiteral("series")));
        QQuickItem* lost = nullptr;
        for (QQuickItem* tile : m_page.findAll(QStringLiteral("tile-"))) {
            if (tile->property("heading").toString() == QLatin1String("Lost")) {
                lost = tile;
            }
        }
        QVERIFY(lost);
        QCOMPARE(lost->property("starred").toBool(), false);
        // The series tile keeps its star among its direct children, as the movie tile does.
        for (QQuickItem* child : lost->childItems()) {
            if (child->objectName() == QLatin1String("favoriteButton")) {
                m_page.click(child);
            }
        }
        // A series is stored as a favorite under its first episode's id, not under the series key.
        QCOMPARE(AppContext::instance().preferences()->favoriteIds(), QStringList{"p1:series/lost-s1e1"});
        QTRY_COMPARE(lost->property("starred").toBool(), true);
        QTRY_COMPARE(sidebar().at(1), QStringLiteral("Favoriten=1"));
        // Any watched episode marks the series as watched.
        AppContext::instance().preferences()->addHistory(QStringLiteral("p1:series/lost-s1e2"));
        // The history holds the second episode and not the one the favorite uses, and the series
        // still counts once.
        QTRY_COMPARE(sidebar().at(2), QStringLiteral("Kürzlich angesehen=1"));
    }

    // A refresh imports from the playlist's server: the loading view shows meanwhile, even over
    // the items the page had; a failed import brings the old items back.
    void refreshShowsTheLoadingView() {
        // The 1200 ms delay keeps the loading view up long enough to be seen, and the 500 makes
        // the import fail after it.
        m_server->setRoute("/list.m3u", test::HttpResponse::withStatus(500).withHeaderDelay(1200));
        QVERIFY(open(QStringLiteral("movie")));
        QVERIFY(grid());
        m_page.click(m_page.find(QStringLiteral("refreshButton")));
        QTRY_VERIFY(m_page.find(QStringLiteral("loadingState")));
        QVERIFY(!grid());
        // The limit is well above the server's delay, so a slow machine does not fail the test.
        QTRY_VERIFY_WITH_TIMEOUT(!m_page.find(QStringLiteral("loadingState")), 10000);
        QTRY_VERIFY(grid());
        QCOMPARE(model()->visibleCount(), 44);
        // Shows that the refresh really asked the server and the 44 items are not merely
        // untouched.
        QVERIFY(!m_server->requestsTo("/list.m3u").isEmpty());
    }

    void scrollBarBesideTheTiles_data() {
        QTest::addColumn<QString>("language");
        QTest::newRow("left to right") << QStringLiteral("de");
        // Arabic mirrors the page, so the scroll bar has to keep clear of the tiles on the
        // opposite side.
        QTest::newRow("mirrored") << QStringLiteral("ar");
    }
    void scrollBarBesideTheTiles() {
        QFETCH(QString, language);
        QVERIFY(open(QStringLiteral("movie"), 900, language));
        // The tile covered by the scroll bar, once the grid has laid itself out for the width.
        const auto coveredTile = [&]() -> QString {
            QQuickItem* bar = m_page.find(QStringLiteral("tileGridScrollBar"));
            const QList<QQuickItem*> tiles = m_page.findAll(QStringLiteral("tile-"));
            if (!bar || bar->width() <= 0 || tiles.isEmpty()) {
                return QStringLiteral("no bar or no tiles");
            }
            // Bar and tiles have different parents, so both rectangles are mapped to scene
            // coordinates before they are compared.
            const QRectF barRect(bar->mapToScene({0, 0}), bar->size());
            for (QQuickItem* tile : tiles) {
                if (barRect.intersects(QRectF(tile->mapToScene({0, 0}), tile->size()))) {
                    return tile->objectName();
                }
            }
            return {};
        };
        QTRY_COMPARE(coveredTile(), QString());
    }

    // The heading and the count beside it come from the view model, and follow a language switch
    // while the page is open.
    void headingAndCountFollowTheLanguage_data() {
        // The Arabic counts start with U+200F, the right-to-left mark, which keeps the leading
        // digits in right-to-left order. It is invisible but part of the compared text.
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("arabicHeading");
        QTest::addColumn<QString>("arabicCount");
        QTest::addColumn<QString>("all");
        QTest::addColumn<QString>("arabicAll");
        QTest::newRow("movies") << "movie"
                                << "Filme"
                                << "44 Inhalte"
                                << "الأفلام"
                                << "\u200F44 عناصر"
                                << "Alle Filme"
                                << "جميع الأفلام";
        QTest::newRow("series") << "series"
                                << "Serien"
                                << "3 Inhalte"
                                << "المسلسلات"
                                << "\u200F3 عناصر"
                                << "Alle Serien"
                                << "جميع المسلسلات";
    }
    void headingAndCountFollowTheLanguage() {
        QFETCH(QString, type);
        QFETCH(QString, heading);
        QFETCH(QString, count);
        QFETCH(QString, arabicHeading);
        QFETCH(QString, arabicCount);
        QFETCH(QString, all);
        QFETCH(QString, arabicAll);
        QVERIFY(open(type));
        // Reads the text an item on the page shows, which is not necessarily what the view model
        // holds at that moment.
        const auto shown = [&](const char* name) {
            return m_page.find(QLatin1String(name))->property("text").toString();
        };
        // The sidebar's first item, which the view model names in the current language.
        const auto allItem = [&] {
            return model()
                ->categories()
                ->data(model()->categories()->index(0), MediaCategoryListModel::LabelRole)
                .toString();
        };
        QTRY_COMPARE(shown("visibleCount"), count);
        QCOMPARE(shown("libraryHeading"), heading);
        QCOMPARE(allItem(), all);
        // Switches the language under the open page; nothing is reopened, so the texts have to
        // update in place.
        AppStringsScope::instance().setLanguage(AppLanguage::fromCode(QStringLiteral("ar")));
        // Read straight after the switch and without polling, so heading and count must change at
        // once. The sidebar item may take longer and is waited for.
        const QString arabic[] = {shown("libraryHeading"), shown("visibleCount")};
        const bool arabicAllShown = QTest::qWaitFor([&] { return allItem() == arabicAll; });
        // German is restored before anything is compared. A failing QCOMPARE returns immediately
        // and would otherwise leave the shared language on Arabic.
        AppStringsScope::instance().setLanguage(AppLanguage::fromCode(QStringLiteral("de")));
        QCOMPARE(arabic[0], arabicHeading);
        QCOMPARE(arabic[1], arabicCount);
        QVERIFY2(arabicAllShown, qPrintable(allItem()));
        QCOMPARE(shown("visibleCount"), count);
        // The way back is checked too, so an update that works only once would be noticed.
        QTRY_COMPARE(allItem(), all);
    }

    void arabicIsMirrored() {
        QVERIFY(open(QStringLiteral("movie"), 900, QStringLiteral("ar")));
        QQuickItem* sidebarItem = m_page.find(QStringLiteral("categorySidebar"));
        QVERIFY(sidebarItem);
        // The window is 900 wide, so a right edge at 900 means the sidebar sits on the right
        // instead of the left.
        QCOMPARE(sidebarItem->mapToScene({0, 0}).x() + sidebarItem->width(), 900.0);
        // Mirroring alone would not prove the language: the first category must also carry its
        // Arabic label.
        QCOMPARE(model()
                     ->categories()
                     ->data(model()->categories()->index(0), MediaCategoryListModel::LabelRole)
                     .toString(),
                 QStringLiteral("جميع الأفلام"));
    }
};

// The page needs real windows and input events, so this test runs with a graphical application.
QTEST_MAIN(ContentLibraryPageTest)
#include "tst_content_library_page.moc"

/*
 * Renders the home page and the movie and series detail pages, one picture per row of a table.
 * Each shot gets a window of its own from the shared QML engine, which is sized, switched to a
 * language and sent to a location; the picture is taken once the page's view model reports the
 * expected content. A page that stays without its content, or a picture that cannot be written,
 * counts as a failure and the loop goes on, while a window that cannot be created or shown at its
 * width ends the run. Language and route are application-wide, so every shot sets both again.
 */
#include "library_page_shots.h"

#include "app_window_qml.h"

#include "app/app_context.h"
#include "app/app_router.h"
#include "features/home/presentation/home_view_model.h"
#include "features/movies/presentation/movie_detail_view_model.h"
#include "features/series/presentation/series_detail_view_model.h"

#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <cstdio>
#include <memory>

namespace solvanta::screenshots {

namespace {

// Decides which view model pageReady() looks for.
enum class Page { Home, Movie, Series };

// The table fills these fields by position, so a new or moved field means changing every row.
struct Shot {
    int width;
    int height;
    const char* language;
    Page page;
    const char* location;
    // What the page's view model must show before the shot: "catalog" or "demo" for the details.
    const char* view;
    const char* name;
};

// The page shows the fixture: the home rows with something to continue and a watched channel,
// the detail pages the title the location names.
bool pageReady(QQuickWindow* window, const Shot& shot) {
    // Home shots do not use the view field, which is why their rows leave it empty. All four lists
    // must have entries, as each may fill at a different time.
    if (shot.page == Page::Home) {
        auto* vm = window->findChild<HomeViewModel*>();
        return vm && !vm->continueItems().isEmpty() && !vm->movies().isEmpty() && !vm->series().isEmpty() &&
               !vm->live().isEmpty();
    }
    // The casts give both branches one common type; the view is then read as a property by name,
    // which works for either model. Until the page has created its model the lookup gives null,
    // and the caller's wait simply asks again.
    QObject* vm = shot.page == Page::Movie
                      ? static_cast<QObject*>(window->findChild<MovieDetailViewModel*>())
                      : static_cast<QObject*>(window->findChild<SeriesDetailViewModel*>());
    return vm && vm->property("view").toString() == QLatin1String(shot.view);
}

} // namespace

int renderLibraryPageShots(QQmlEngine& engine, const QDir& out) {
    // The fixture's series "Dark" (two seasons) and its film "The Dark Knight".
    const char* movie = "/movies/p1%3Amovie%2Fknight";
    // The ids are percent-encoded: title%3Adark%3A stands for title:dark:, and p1%3Amovie%2Fknight
    // above for p1:movie/knight. Encoding the slash keeps the movie id a single path segment.
    const char* series = "/series/title%3Adark%3A";
    const Shot shots[] = {
        {1280, 720, "de", Page::Home, "/", "", "home-de-1280x720.png"},
        {900, 720, "de", Page::Home, "/", "", "home-de-900x720.png"},
        {1280, 720, "ar", Page::Home, "/", "", "home-ar-1280x720.png"},
        {900, 720, "ar", Page::Home, "/", "", "home-ar-900x720.png"},
        // The whole page, down to the rows to continue and the often watched channels, which lie
        // below a 720-pixel window.
        {1280, 1500, "de", Page::Home, "/", "", "home-de-1280x1500.png"},
        {1280, 1500, "ar", Page::Home, "/", "", "home-ar-1280x1500.png"},
        {1280, 720, "de", Page::Movie, movie, "catalog", "movie-de-1280x720.png"},
        {900, 720, "de", Page::Movie, movie, "catalog", "movie-de-900x720.png"},
        {1280, 720, "ar", Page::Movie, movie, "catalog", "movie-ar-1280x720.png"},
        {900, 720, "ar", Page::Movie, movie, "catalog", "movie-ar-900x720.png"},
        {1280, 720, "de", Page::Series, series, "catalog", "series-detail-de-1280x720.png"},
        {900, 720, "de", Page::Series, series, "catalog", "series-detail-de-900x720.png"},
        {1280, 720, "ar", Page::Series, series, "catalog", "series-detail-ar-1280x720.png"},
        {900, 720, "ar", Page::Series, series, "catalog", "series-detail-ar-900x720.png"},
        {1280, 720, "de", Page::Movie, "/movies/last-mission", "demo", "movie-demo-de-1280x720.png"},
        {1280, 720, "ar", Page::Movie, "/movies/last-mission", "demo", "movie-demo-ar-1280x720.png"},
        {1280, 720, "de", Page::Series, "/series/series-0", "demo", "series-demo-de-1280x720.png"},
        {1280, 720, "ar", Page::Series, "/series/series-0", "demo", "series-demo-ar-1280x720.png"},
    };
    int failures = 0;
    for (const Shot& shot : shots) {
        QQmlComponent component(&engine);
        component.setData(appWindowQml, QUrl(QStringLiteral("qrc:/screenshots/LibraryWindow.qml")));
        // The window is destroyed at the end of each pass, also after continue, and before the
        // component, which is declared earlier. If creation fails the cast below gets null and
        // gives null, so one check covers that and a root that is not a window.
        std::unique_ptr<QObject> root(component.create());
        auto* window = qobject_cast<QQuickWindow*>(root.get());
        if (!window) {
            std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
            return failures + 1;
        }
        window->resize(shot.width, shot.height);
        QObject* iptvApp = window->property("app").value<QObject*>();
        AppContext::instance().preferences()->setAppLanguage(QString::fromLatin1(shot.language));
        iptvApp->setProperty("languageCode", QString::fromLatin1(shot.language));
        AppRouter::instance().go(QString::fromLatin1(shot.location));
        // Resizing takes effect only as events are processed, so the width is awaited too;
        // otherwise a 900-pixel shot could be taken while the page is still laid out for another
        // width.
        if (!QTest::qWaitForWindowExposed(window) ||
            !QTest::qWaitFor([&] { return iptvApp->property("width").toInt() == shot.width; }, 5000)) {
            std::fprintf(stderr, "the window of %s did not show at its width\n", shot.name);
            return failures + 1;
        }
        // The shot is captured by reference, which is fine because the wait ends before the loop
        // moves on.
        if (!QTest::qWaitFor([&] { return pageReady(window, shot); }, 20000)) {
            std::fprintf(stderr, "the page of %s did not show the fixture\n", shot.name);
            ++failures;
            continue;
        }
        // A ready view model says nothing about whether images have been fetched and drawn, hence
        // the fixed extra time.
        QTest::qWait(1500); // page transition, artwork and the last frame on screen
        const QString path = out.filePath(QString::fromLatin1(shot.name));
        // The file name's suffix selects the PNG format. A failed grab gives a null image, for
        // which save() returns false, so both cases end here.
        if (!window->grabWindow().save(path)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            ++failures;
        } else {
            std::printf("%s\n", qPrintable(path));
        }
    }
    return failures;
}

} // namespace solvanta::screenshots

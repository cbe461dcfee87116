// Renders the application frame without a display (run it under Xvfb) at the window sizes and
// languages that matter for layout, and writes one PNG per view into the given folder.
#include "app/app_router.h"
#include "app/app_theme.h"
#include "fixture_library.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

const char* windowQml = R"(
import QtQuick
import Solvanta

Window {
    property alias app: app
    visible: true
    color: AppTheme.dark.pageBackground
    IptvApp {
        id: app
        anchors.fill: parent
    }
}
)";

struct Shot {
    int width;
    const char* language;
    const char* location;
    bool menuOpen;
    const char* name;
};

} // namespace

int main(int argc, char* argv[]) {
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(out.path())) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }
    // Before anything reads the data directory: the library screens show the fixture catalog.
    solvanta::screenshots::FixtureLibrary library;
    QString fixtureError;
    if (!library.setUp(&fixtureError)) {
        std::fprintf(stderr, "%s\n", qPrintable(fixtureError));
        return 1;
    }
    solvanta::AppTheme::install();
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));

    const Shot shots[] = {
        {1280, "de", "/", false, "frame-de-1280x720.png"},
        {900, "de", "/settings", false, "frame-de-900x720.png"},
        {900, "de", "/settings", true, "frame-de-900x720-menu.png"},
        {1280, "ar", "/", false, "frame-ar-1280x720.png"},
        {900, "ar", "/settings", false, "frame-ar-900x720.png"},
        {900, "ar", "/settings", true, "frame-ar-900x720-menu.png"},
        // The library screens over the fixture catalog, at full and at slide-in-menu width.
        {1280, "de", "/", false, "home-de-1280x720.png"},
        {900, "de", "/", false, "home-de-900x720.png"},
        {1280, "ar", "/", false, "home-ar-1280x720.png"},
        {900, "ar", "/", false, "home-ar-900x720.png"},
        {1280, "de", "/movies/fx-movie-1", false, "movie-de-1280x720.png"},
        {900, "de", "/movies/fx-movie-1", false, "movie-de-900x720.png"},
        {1280, "ar", "/movies/fx-movie-1", false, "movie-ar-1280x720.png"},
        {900, "ar", "/movies/last-mission", false, "movie-demo-ar-900x720.png"},
        {1280, "de", "/series/tmdb%3A777?season=2", false, "series-de-1280x720.png"},
        {900, "de", "/series/tmdb%3A777", false, "series-de-900x720.png"},
        {1280, "ar", "/series/tmdb%3A777", false, "series-ar-1280x720.png"},
        {900, "ar", "/series/series-2", false, "series-demo-ar-900x720.png"},
    };
    int failures = 0;
    for (const Shot& shot : shots) {
        QQmlComponent component(&engine);
        component.setData(windowQml, QUrl(QStringLiteral("qrc:/screenshots/Window.qml")));
        std::unique_ptr<QObject> root(component.create());
        auto* window = qobject_cast<QQuickWindow*>(root.get());
        if (!window) {
            std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
            return 1;
        }
        window->resize(shot.width, 720);
        QObject* iptvApp = window->property("app").value<QObject*>();
        iptvApp->setProperty("languageCode", QString::fromLatin1(shot.language));
        solvanta::AppRouter::instance().go(QString::fromLatin1(shot.location));
        if (!QTest::qWaitForWindowExposed(window)) {
            return 1;
        }
        // The frame decides between sidebar and slide-in menu from its width: wait for the
        // window's size to reach it first.
        if (!QTest::qWaitFor([&] { return iptvApp->property("width").toInt() == shot.width; }, 5000)) {
            std::fprintf(stderr, "the window did not reach a width of %d\n", shot.width);
            return 1;
        }
        // Page transition; the catalog, the rows computed on a worker and the artwork downloads.
        QTest::qWait(shot.location[1] == '\0' || std::strcmp(shot.location, "/settings") == 0 ? 300 : 1500);
        if (shot.menuOpen) {
            QObject* shell = iptvApp->property("shell").value<QObject*>();
            QObject* menu = shell->property("menu").value<QObject*>();
            // Pressed like a user would: the button hides while the menu is open.
            auto* button = shell->findChild<QQuickItem*>(QStringLiteral("menuButton"));
            if (!button || !button->isVisible()) {
                std::fprintf(stderr, "no floating menu button\n");
                return 1;
            }
            const QPointF centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2));
            QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
            if (!QTest::qWaitFor([&] { return menu->property("position").toDouble() >= 1.0; }, 5000)) {
                std::fprintf(stderr, "the menu did not open\n");
                return 1;
            }
        }
        QTest::qWait(300); // the last frame on screen
        const QString path = out.filePath(QString::fromLatin1(shot.name));
        if (!window->grabWindow().save(path)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            ++failures;
        } else {
            std::printf("%s\n", qPrintable(path));
        }
    }
    return failures ? 1 : 0;
}

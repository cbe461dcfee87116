// Renders the application frame without a display (run it under Xvfb) at the window sizes and
// languages that matter for layout, and writes one PNG per view into the given folder.
#include "app/app_router.h"
#include "app/app_theme.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTest>

#include <cstdio>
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
        if (shot.menuOpen) {
            QObject* shell = iptvApp->property("shell").value<QObject*>();
            QMetaObject::invokeMethod(shell->property("menu").value<QObject*>(), "open");
        }
        QTest::qWait(600); // page and menu transitions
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

/*
 * Adds the import path before loading, because the engine resolves the imports of the main file
 * during the load.
 */
#include "app/main_window_loader.h"

#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QUrl>

namespace solvanta {

QQuickWindow* loadMainWindow(QQmlApplicationEngine& engine) {
    engine.addImportPath(QStringLiteral("qrc:/"));
    engine.load(QUrl(QStringLiteral("qrc:/Solvanta/app/Main.qml")));
    // value(0) gives null when a failed load left no root object.
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().value(0));
    if (window) {
        window->show();
    }
    return window;
}

} // namespace solvanta

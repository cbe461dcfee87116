/*
 * Installs the theme, loads the main window and runs the event loop, returning 1 if the window
 * fails to load.
 */
#include "app/app_entry.h"

#include "app/app_theme.h"
#include "app/main_window_loader.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>

namespace solvanta {

int runApplication(QGuiApplication& app) {
    AppTheme::install();
    QQmlApplicationEngine engine;
    if (!loadMainWindow(engine)) {
        return 1;
    }
    return app.exec();
}

} // namespace solvanta

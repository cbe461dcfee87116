#include "app/app_entry.h"

#include "app/app_theme.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QUrl>

namespace solvanta {

int runApplication(QGuiApplication& app) {
    AppTheme::install();
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QObject::connect(
        &engine, &QQmlApplicationEngine::objectCreationFailed, &app, [] { QCoreApplication::exit(1); },
        Qt::QueuedConnection);
    engine.load(QUrl(QStringLiteral("qrc:/Solvanta/app/Main.qml")));
    return app.exec();
}

} // namespace solvanta

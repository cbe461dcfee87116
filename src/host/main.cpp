#include "app/app_entry.h"
#include "platform/data_protection_handler.h"
#include "platform/file_dialog_handler.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QSGRendererInterface>

#include <clocale>

int main(int argc, char* argv[]) {
    // The video item draws through OpenGL; choose it before any window exists.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Solvanta"));
    QGuiApplication::setOrganizationName(QStringLiteral("Solvanta"));
    // libmpv refuses to start under a locale whose numbers are not written the C way.
    std::setlocale(LC_NUMERIC, "C");
    solvanta::platform::installDataProtectionHandler();
    solvanta::platform::installFileDialogHandler();
    return solvanta::runApplication(app);
}

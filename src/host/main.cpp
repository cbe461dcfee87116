#include "app/app_entry.h"
#include "platform/data_protection_handler.h"
#include "platform/file_dialog_handler.h"
#include "platform/window_mode_handler.h"
#ifdef Q_OS_WIN
#include "host/windows/dark_title_bar.h"
#include "platform/windows/win32/debug_console.h"
#else
#include "platform/wake_lock_handler.h"
#endif

#include <QGuiApplication>
#include <QQuickWindow>
#include <QSGRendererInterface>

#include <clocale>

namespace {

// Without a session bus address, both D-Bus libraries in the process (Qt's, for accessibility and the
// platform theme, and GLib's, under the keyring library) "autolaunch" a bus of their own through
// dbus-launch and the X display: Qt waits for that on the UI thread before the first window shows,
// and the new bus then starts a keyring daemon whose first write opens a password prompt. Such a
// bus holds no keyring the user ever unlocked and no desktop service, so nothing is lost by going
// without one; start-up then never waits for a program it started itself.
void refuseBusAutolaunch() {
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
        qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    }
}

} // namespace

int main(int argc, char* argv[]) {
#ifdef Q_OS_WIN
    // Before anything writes: the console of the parent, or under a debugger one of our own.
    solvanta::platform::win32::attachDebugConsole();
#endif
    refuseBusAutolaunch();
    // The video item draws through OpenGL; choose it before any window exists.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Solvanta"));
    QGuiApplication::setOrganizationName(QStringLiteral("Solvanta"));
    // libmpv refuses to start under a locale whose numbers are not written the C way.
    std::setlocale(LC_NUMERIC, "C");
#ifdef Q_OS_WIN
    const solvanta::host::DarkTitleBar darkTitleBar;
#endif
    solvanta::platform::installDataProtectionHandler();
    solvanta::platform::installFileDialogHandler();
    solvanta::platform::installWindowModeHandler();
    solvanta::platform::installWakeLockHandler();
    return solvanta::runApplication(app);
}

#include "host/windows/dark_title_bar.h"

#include "platform/windows/win32/title_bar.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace solvanta::host {

DarkTitleBar::DarkTitleBar()
    : m_watcher([](WId window) { platform::win32::applyDarkTitleBar(reinterpret_cast<HWND>(window)); }) {
    QCoreApplication::instance()->installNativeEventFilter(this);
}

bool DarkTitleBar::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    // Messages sent to top-level windows arrive with this type, before Qt handles them.
    if (eventType != "windows_generic_MSG") {
        return false;
    }
    const MSG* windowMessage = static_cast<const MSG*>(message);
    HWND window = windowMessage->hwnd;
    if (window != nullptr && platform::win32::isThemeChangeMessage(windowMessage->message) &&
        GetAncestor(window, GA_ROOT) == window) {
        // Qt may set the frame's dark mode after the system's theme while it handles the same
        // message, so ours is set once that is done.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [window] { platform::win32::applyDarkTitleBar(window); },
            Qt::QueuedConnection);
    }
    // Qt and Windows go on handling the message as always.
    return false;
}

} // namespace solvanta::host

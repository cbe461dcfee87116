/*
 * Picks a window afresh on each call from Qt's focus and window list, keeping no state.
 */
#include "platform/main_window_lookup.h"

#include <QGuiApplication>
#include <QWindow>

namespace solvanta::platform {

QWindow* defaultMainWindow() {
    if (QWindow* focused = QGuiApplication::focusWindow()) {
        // A focused child window yields its direct parent.
        return focused->parent() == nullptr ? focused : focused->parent();
    }
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (window->isVisible()) {
            return window;
        }
    }
    return nullptr;
}

} // namespace solvanta::platform

/*
 * Serves the window channel by switching one window between full screen and its earlier look.
 * Entering saves the window, its visibility and its geometry in a state shared by successive
 * calls, and leaving restores from that state instead of looking the window up again.
 */
#include "platform/window_mode_handler.h"

#include "core/channels/method_channel.h"
#include "platform/main_window_lookup.h"

#include <QPointer>
#include <QWindow>

namespace solvanta::platform {

namespace {

// What the window looked like before full screen, to give it back exactly.
struct WindowModeState {
    bool fullscreen = false;
    QPointer<QWindow> window;
    QWindow::Visibility visibility = QWindow::Windowed;
    QRect geometry;
};

} // namespace

void installWindowModeHandler(std::function<QWindow*()> mainWindow) {
    if (!mainWindow) {
        mainWindow = &defaultMainWindow;
    }
    // The handler's copy of this pointer keeps the state alive after this function returns.
    auto state = std::make_shared<WindowModeState>();
    channels::MethodChannelRegistry::setHandler(
        QStringLiteral("solvanta/window"),
        [state, mainWindow](const QString& method, const QVariant& argument, channels::Responder respond) {
            using channels::MethodReply;
            if (method != QLatin1String("setFullscreen")) {
                respond(MethodReply::notImplemented());
                return;
            }
            if (argument.typeId() != QMetaType::Bool) {
                respond(MethodReply::error(QStringLiteral("invalid_argument"),
                                           QStringLiteral("Expected a boolean")));
                return;
            }
            const bool on = argument.toBool();
            // A repeated "on" must not get past here, or the full-screen geometry would overwrite
            // the saved one.
            if (on == state->fullscreen) {
                respond(MethodReply::success({}));
                return;
            }
            if (on) {
                QWindow* window = mainWindow();
                if (window == nullptr) {
                    respond(MethodReply::error(QStringLiteral("window_error"),
                                               QStringLiteral("Unable to change fullscreen mode")));
                    return;
                }
                // Saved before the switch, since afterwards the window would report its
                // full-screen values.
                state->window = window;
                state->visibility = window->visibility();
                state->geometry = window->geometry();
                // The screen the window is on now is the one it covers.
                window->showFullScreen();
                state->fullscreen = true;
                respond(MethodReply::success({}));
                return;
            }
            // The QPointer is null once the window has been destroyed; then only the flag is
            // cleared, and the call still succeeds.
            if (QWindow* window = state->window) {
                // A maximised window gets its size from the window system; any other earlier
                // visibility ends as a normal window, with the geometry applied after leaving full
                // screen.
                if (state->visibility == QWindow::Maximized) {
                    window->showMaximized();
                } else {
                    window->showNormal();
                    window->setGeometry(state->geometry);
                }
            }
            state->fullscreen = false;
            respond(MethodReply::success({}));
        });
}

} // namespace solvanta::platform

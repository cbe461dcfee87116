/*
 * Connects the window channel to the application's main window, converting Qt values on the way in
 * and the reply on the way out.
 */
#include "platform/window_mode_handler.h"

#include "core/channels/method_channel.h"
#include "platform/channel_value_conversion.h"
#include "platform/main_window_lookup.h"
#include "platform/windows/win32/window_mode_channel.h"

#include <QWindow>

#include <memory>

namespace solvanta::platform {

void installWindowModeHandler(std::function<QWindow*()> mainWindow) {
    if (!mainWindow) {
        mainWindow = &defaultMainWindow;
    }
    // The window's own handle: winId() is the HWND of a top-level window on Windows.
    auto channel = std::make_shared<win32::WindowModeChannel>([mainWindow]() -> HWND {
        // Looked up at each call, not at installation; a null window makes entering full screen
        // fail with an error reply.
        QWindow* window = mainWindow();
        return window != nullptr ? reinterpret_cast<HWND>(window->winId()) : nullptr;
    });
    // The handler's copy of the pointer keeps the saved style and placement alive between calls.
    channels::MethodChannelRegistry::setHandler(
        QStringLiteral("solvanta/window"),
        [channel](const QString& method, const QVariant& argument, channels::Responder respond) {
            respond(toMethodReply(channel->answer(method.toStdString(), toChannelValue(argument))));
        });
}

} // namespace solvanta::platform

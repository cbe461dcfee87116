#pragma once

#include "platform/channel_value.h"

#include <windows.h>

#include <functional>
#include <string_view>

namespace solvanta::platform::win32 {

// Answers "solvanta/window" for one top-level window: "setFullscreen" with true takes the frame
// off the window and lays it over the whole monitor it is on (taskbar included); false gives it
// back its frame, size, place and show state exactly as they were. A request for the mode in force
// succeeds without touching the window. Errors: "invalid_argument" ("Expected a boolean") for
// anything but a boolean, "window_error" ("Unable to change fullscreen mode") when the window
// cannot be put into full screen (it then keeps its frame); other methods: not implemented.
// Must be called on the thread that owns the window.
class WindowModeChannel {
public:
    // `window` gives the window at the time of a call to enter full screen; leaving always acts on
    // the window that was entered.
    explicit WindowModeChannel(std::function<HWND()> window);

    ChannelReply answer(std::string_view method, const ChannelValue& argument);
    bool isFullscreen() const { return m_fullscreen; }

private:
    bool enter(HWND window);
    void leave();

    std::function<HWND()> m_window;
    bool m_fullscreen = false;
    HWND m_entered = nullptr;
    LONG_PTR m_savedStyle = 0;
    WINDOWPLACEMENT m_savedPlacement{};
};

} // namespace solvanta::platform::win32

#include "platform/windows/win32/window_mode_channel.h"

#include <utility>

namespace solvanta::platform::win32 {

namespace {

// Caption, system menu, sizing border, minimise and maximise boxes.
constexpr LONG_PTR framedStyleBits = WS_OVERLAPPEDWINDOW;
static_assert(framedStyleBits == 0x00CF0000);

} // namespace

WindowModeChannel::WindowModeChannel(std::function<HWND()> window)
    : m_window(std::move(window)) {
    m_savedPlacement.length = sizeof(WINDOWPLACEMENT);
}

ChannelReply WindowModeChannel::answer(std::string_view method, const ChannelValue& argument) {
    if (method != "setFullscreen") {
        return ChannelReply::notImplemented();
    }
    const bool* requested = std::get_if<bool>(&argument);
    if (requested == nullptr) {
        return ChannelReply::error("invalid_argument", "Expected a boolean");
    }
    if (*requested == m_fullscreen) {
        return ChannelReply::success();
    }
    if (*requested) {
        if (!enter(m_window ? m_window() : nullptr)) {
            return ChannelReply::error("window_error", "Unable to change fullscreen mode");
        }
    } else {
        leave();
    }
    return ChannelReply::success();
}

bool WindowModeChannel::enter(HWND window) {
    WINDOWPLACEMENT placement{};
    placement.length = sizeof(placement);
    if (window == nullptr || !GetWindowPlacement(window, &placement)) {
        return false;
    }
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    if (!GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor)) {
        return false;
    }
    const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
    SetWindowLongPtrW(window, GWL_STYLE, style & ~framedStyleBits);
    // The monitor's whole rectangle, not its work area: the taskbar is covered too.
    const RECT& area = monitor.rcMonitor;
    if (!SetWindowPos(window, HWND_TOP, area.left, area.top, area.right - area.left, area.bottom - area.top,
                      SWP_NOOWNERZORDER | SWP_FRAMECHANGED)) {
        SetWindowLongPtrW(window, GWL_STYLE, style);
        return false;
    }
    m_entered = window;
    m_savedStyle = style;
    m_savedPlacement = placement;
    m_fullscreen = true;
    return true;
}

void WindowModeChannel::leave() {
    // The placement carries the normal rectangle and the show state, so a maximised window comes
    // back maximised over the same normal rectangle. The style goes back without its maximised
    // bit first: Windows ignores a placement that maximises a window it takes for maximised
    // already, which would leave it on the bare monitor rectangle, without its frame's overhang.
    SetWindowLongPtrW(m_entered, GWL_STYLE, m_savedStyle & ~LONG_PTR{WS_MAXIMIZE});
    SetWindowPlacement(m_entered, &m_savedPlacement);
    SetWindowPos(m_entered, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_FRAMECHANGED);
    m_fullscreen = false;
}

} // namespace solvanta::platform::win32

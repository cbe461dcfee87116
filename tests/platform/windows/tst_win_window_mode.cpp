// "solvanta/window" on Windows: full screen over the whole monitor and back to exactly the frame,
// size, place and show state the window had, on real windows (Wine needs a display for them), and
// the protocol's errors.
#include "platform/windows/win32/window_mode_channel.h"
#include "win32_test.h"

#include <memory>
#include <ostream>
#include <string>

using namespace solvanta::platform;
using namespace solvanta::platform::win32;
using namespace solvanta::test::win32;

namespace {

// The group of style bits that make up the frame: caption, system menu, sizing border and the two
// buttons. Used as a mask, it splits a style into the bits that full screen must clear and those
// it must leave alone.
constexpr LONG_PTR framedStyle = WS_OVERLAPPEDWINDOW;

// A rectangle that compares and prints in failure messages.
struct Box {
    LONG left, top, right, bottom;
    bool operator==(const Box&) const = default;
    friend std::ostream& operator<<(std::ostream& out, const Box& box) {
        return out << '(' << box.left << ", " << box.top << ")-(" << box.right << ", " << box.bottom << ')';
    }
};

// RECT is a plain C structure without a comparison of its own, so rectangles are turned into Box
// before they reach WIN_COMPARE.
Box boxOf(const RECT& rect) {
    return {rect.left, rect.top, rect.right, rect.bottom};
}

// Handles the messages already waiting and returns without blocking. It runs after each change to
// a window, so that the window's state is read only once the messages posted by the change have
// been dealt with.
void pumpMessages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// Registers the class on the first call only, as a second registration under the same name would
// fail. Should the check throw, the static stays uninitialised and the next call tries again.
const wchar_t* windowClass() {
    static const wchar_t* const name = [] {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        windowClass.lpszClassName = L"SolvantaWindowModeTest";
        WIN_CHECK(RegisterClassW(&windowClass) != 0);
        return windowClass.lpszClassName;
    }();
    return name;
}

// Lets a unique_ptr own a window handle. A window may already be gone when its owner is, hence the
// question before destroying it.
struct WindowCloser {
    void operator()(HWND window) const {
        if (IsWindow(window)) {
            DestroyWindow(window);
        }
    }
};
using Window = std::unique_ptr<std::remove_pointer_t<HWND>, WindowCloser>;

// Creates a framed window at (40, 50), 640 by 360, and shows it as asked. The messages are handled
// before it is returned, so a caller can record its look at once.
Window framedWindow(int showCommand) {
    HWND window = CreateWindowExW(0, windowClass(), L"Solvanta", framedStyle, 40, 50, 640, 360, nullptr,
                                  nullptr, GetModuleHandleW(nullptr), nullptr);
    WIN_CHECK(window != nullptr);
    ShowWindow(window, showCommand);
    UpdateWindow(window);
    pumpMessages();
    return Window(window);
}

// What has to come back after full screen. The rect is where the window is now, the normalRect
// where it goes when restored; for a maximised window the two differ.
struct Look {
    LONG_PTR style;
    WINDOWPLACEMENT placement;
    Box rect;
    Box normalRect;
    bool maximised;
};

Look lookOf(HWND window) {
    Look look{};
    look.style = GetWindowLongPtrW(window, GWL_STYLE);
    // GetWindowPlacement needs the structure's size filled in beforehand, as GetMonitorInfoW does
    // with cbSize below.
    look.placement.length = sizeof(look.placement);
    WIN_CHECK(GetWindowPlacement(window, &look.placement));
    RECT rect{};
    WIN_CHECK(GetWindowRect(window, &rect));
    look.rect = boxOf(rect);
    look.normalRect = boxOf(look.placement.rcNormalPosition);
    look.maximised = IsZoomed(window) != FALSE;
    return look;
}

Box monitorRect(HWND window) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    WIN_CHECK(GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor));
    return boxOf(monitor.rcMonitor);
}

void expectSuccess(const ChannelReply& reply) {
    WIN_COMPARE(int(reply.kind), int(ChannelReply::Kind::Success));
    WIN_CHECK(std::holds_alternative<std::monostate>(reply.value));
}

// Takes a window through entering, entering again, leaving and leaving again, once from the normal
// and once from the maximised state. Each step is compared with the look recorded before the first
// request.
void entersAndLeavesFullScreen() {
    struct Case {
        const char* name;
        int showCommand;
    };
    const Case cases[] = {{"normal window", SW_SHOWNORMAL}, {"maximised window", SW_SHOWMAXIMIZED}};
    for (const Case& test : cases) {
        Row row(test.name);
        Window window = framedWindow(test.showCommand);
        WindowModeChannel channel([&window] { return window.get(); });
        const Look before = lookOf(window.get());
        // Makes sure the show command took effect; otherwise the maximised row would only repeat
        // the normal one.
        WIN_COMPARE(before.maximised, test.showCommand == SW_SHOWMAXIMIZED);

        expectSuccess(channel.answer("setFullscreen", true));
        pumpMessages();
        WIN_CHECK(channel.isFullscreen());
        const Look full = lookOf(window.get());
        WIN_COMPARE(full.style & framedStyle, LONG_PTR{0});
        // Bits outside the frame group, such as WS_VISIBLE and WS_MAXIMIZE, have to survive the
        // change.
        WIN_COMPARE(full.style & ~framedStyle, before.style & ~framedStyle);
        WIN_COMPARE(full.rect, monitorRect(window.get()));

        // Asking again succeeds without touching the window: a window moved meanwhile stays put.
        WIN_CHECK(SetWindowPos(window.get(), nullptr, 5, 6, 300, 200, SWP_NOZORDER | SWP_NOACTIVATE));
        pumpMessages();
        // Read back from the window, so the check rests on the place it really took and not on the
        // numbers asked for.
        const Box moved = lookOf(window.get()).rect;
        expectSuccess(channel.answer("setFullscreen", true));
        pumpMessages();
        WIN_COMPARE(lookOf(window.get()).rect, moved);

        // The window was moved while in full screen, yet leaving has to bring back the place from
        // before entering, not the moved one.
        expectSuccess(channel.answer("setFullscreen", false));
        pumpMessages();
        WIN_CHECK(!channel.isFullscreen());
        const Look after = lookOf(window.get());
        WIN_COMPARE(after.style, before.style);
        WIN_COMPARE(after.maximised, before.maximised);
        WIN_COMPARE(after.placement.showCmd, before.placement.showCmd);
        // A maximised window could look right and still have lost the place it restores to; only
        // this rectangle would show it.
        WIN_COMPARE(after.normalRect, before.normalRect);
        WIN_COMPARE(after.rect, before.rect);

        // Leaving again changes nothing.
        expectSuccess(channel.answer("setFullscreen", false));
        pumpMessages();
        WIN_COMPARE(lookOf(window.get()).rect, before.rect);
    }
}

void answersTheProtocolErrors() {
    using Kind = ChannelReply::Kind;
    struct Case {
        const char* name;
        std::string method;
        ChannelValue argument;
        Kind kind;
        std::string code;
        std::string message;
    };
    const std::string invalid = "invalid_argument";
    const std::string expected = "Expected a boolean";
    // No value is converted to a boolean, not even 1 or 1.0. "setFullScreen" differs from the real
    // name by one capital letter, so names have to match in case too. A method that is not known
    // gives an empty code and message.
    const Case cases[] = {
        {"the number 1", "setFullscreen", std::int64_t{1}, Kind::Error, invalid, expected},
        {"a real number", "setFullscreen", 1.0, Kind::Error, invalid, expected},
        {"a text", "setFullscreen", std::string("true"), Kind::Error, invalid, expected},
        {"no argument", "setFullscreen", std::monostate{}, Kind::Error, invalid, expected},
        {"a byte array", "setFullscreen", Bytes{1}, Kind::Error, invalid, expected},
        {"a list", "setFullscreen", OtherValue{}, Kind::Error, invalid, expected},
        {"another spelling", "setFullScreen", true, Kind::NotImplemented, "", ""},
        {"another method", "toggleFullscreen", true, Kind::NotImplemented, "", ""},
    };
    Window window = framedWindow(SW_SHOWNORMAL);
    const Look before = lookOf(window.get());
    // One channel and one window serve all the rows, so each row also shows that the rejected
    // requests before it left nothing behind.
    WindowModeChannel channel([&window] { return window.get(); });
    for (const Case& test : cases) {
        Row row(test.name);
        const ChannelReply reply = channel.answer(test.method, test.argument);
        WIN_COMPARE(int(reply.kind), int(test.kind));
        WIN_COMPARE(reply.errorCode, test.code);
        WIN_COMPARE(reply.errorMessage, test.message);
        pumpMessages();
        WIN_CHECK(!channel.isFullscreen());
        WIN_COMPARE(lookOf(window.get()).style, before.style);
        WIN_COMPARE(lookOf(window.get()).rect, before.rect);
    }
}

// A window that cannot be put into full screen: the error, no full-screen state left behind, and
// the next request on a usable window acts again.
void reportsAWindowError() {
    struct Case {
        const char* name;
        bool destroyed;
    };
    const Case cases[] = {{"no window", false}, {"a destroyed window", true}};
    for (const Case& test : cases) {
        Row row(test.name);
        HWND target = nullptr;
        // The window is destroyed at the end of this block while target keeps its handle: a value
        // that is not null but no longer names a window. In the other row target stays null.
        if (test.destroyed) {
            Window gone = framedWindow(SW_SHOWNORMAL);
            target = gone.get();
        }
        // The channel asks for its window through a reference to target, so the assignment further
        // down gives this same channel a usable window.
        WindowModeChannel channel([&target] { return target; });
        const ChannelReply reply = channel.answer("setFullscreen", true);
        WIN_COMPARE(int(reply.kind), int(ChannelReply::Kind::Error));
        WIN_COMPARE(reply.errorCode, std::string("window_error"));
        WIN_COMPARE(reply.errorMessage, std::string("Unable to change fullscreen mode"));
        WIN_CHECK(!channel.isFullscreen());

        Window usable = framedWindow(SW_SHOWNORMAL);
        target = usable.get();
        expectSuccess(channel.answer("setFullscreen", true));
        WIN_CHECK(channel.isFullscreen());
        // isFullscreen() tells only what the channel believes; the style shows that the frame has
        // really gone.
        WIN_COMPARE(GetWindowLongPtrW(usable.get(), GWL_STYLE) & framedStyle, LONG_PTR{0});
        expectSuccess(channel.answer("setFullscreen", false));
        // Compared with the whole mask and not with zero, so that every frame bit has to be back.
        WIN_COMPARE(GetWindowLongPtrW(usable.get(), GWL_STYLE) & framedStyle, framedStyle);
    }
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    return run(argc, argv,
               {{"entersAndLeavesFullScreen", entersAndLeavesFullScreen},
                {"answersTheProtocolErrors", answersTheProtocolErrors},
                {"reportsAWindowError", reportsAWindowError}});
}

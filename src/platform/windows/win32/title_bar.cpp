/*
 * Sets three frame attributes through the desktop window manager and picks out the messages after
 * which they need setting again.
 */
#include "platform/windows/win32/title_bar.h"

#include <dwmapi.h>

namespace solvanta::platform::win32 {

namespace {

// Not every SDK names these attributes (MinGW's headers lack all three).
constexpr DWORD useImmersiveDarkModeAttribute = 20;
constexpr DWORD captionColourAttribute = 35;
constexpr DWORD textColourAttribute = 36;

} // namespace

void applyDarkTitleBar(HWND window) {
    // The call takes a value's address and size, so each constant goes through a local.
    const BOOL dark = TRUE;
    DwmSetWindowAttribute(window, useImmersiveDarkModeAttribute, &dark, sizeof(dark));
    const COLORREF caption = titleBarCaptionColour;
    DwmSetWindowAttribute(window, captionColourAttribute, &caption, sizeof(caption));
    const COLORREF text = titleBarTextColour;
    DwmSetWindowAttribute(window, textColourAttribute, &text, sizeof(text));
}

bool isThemeChangeMessage(UINT message) {
    // WM_WININICHANGE has the same value as WM_SETTINGCHANGE.
    return message == WM_WININICHANGE || message == WM_THEMECHANGED ||
           message == WM_DWMCOLORIZATIONCOLORCHANGED;
}

} // namespace solvanta::platform::win32

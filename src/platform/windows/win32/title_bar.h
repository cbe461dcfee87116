#pragma once

#include <windows.h>

namespace solvanta::platform::win32 {

// The caption colour of the dark title bar: the page background of the application frame.
inline constexpr COLORREF titleBarCaptionColour = RGB(6, 17, 29);
inline constexpr COLORREF titleBarTextColour = RGB(255, 255, 255);

// Asks the desktop window manager for a dark title bar with the caption colour above and white
// caption text, whatever the system theme. Systems that do not know an attribute keep their
// default frame, so results are not reported.
void applyDarkTitleBar(HWND window);

// The messages after which Windows may have repainted the frame in the system's theme, and the
// dark title bar has to be applied again.
bool isThemeChangeMessage(UINT message);

} // namespace solvanta::platform::win32

#pragma once

#include <functional>

class QWindow;

namespace solvanta::platform {

// Answers "solvanta/window": "setFullscreen" with a boolean puts the main window into full screen
// on its screen (true) or gives it back its size, place and maximised state (false). A request for
// the mode in force succeeds without touching the window. Errors: "invalid_argument" ("Expected a
// boolean") for anything but a boolean, "window_error" ("Unable to change fullscreen mode") when
// there is no window; other methods get the not-implemented reply.
//
// `mainWindow` finds the window at the time of the call; by default the window that has the
// keyboard, else the first visible top-level window.
void installWindowModeHandler(std::function<QWindow*()> mainWindow = {});

} // namespace solvanta::platform

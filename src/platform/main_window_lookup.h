#pragma once

class QWindow;

namespace solvanta::platform {

// The program's main window at the time of a call: the top-level window that has the keyboard,
// else the first visible top-level window; null when there is none.
QWindow* defaultMainWindow();

} // namespace solvanta::platform

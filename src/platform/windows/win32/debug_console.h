#pragma once

namespace solvanta::platform::win32 {

// First step of start-up, before anything writes: a program started from a console attaches to
// it; one started without a console but under a debugger opens a console of its own and sends
// standard output and standard error there. Otherwise nothing changes (no console appears).
// Returns whether a new console was opened.
bool attachDebugConsole();

} // namespace solvanta::platform::win32

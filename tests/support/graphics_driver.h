#pragma once

namespace solvanta::test {

// Keeps the OpenGL driver libraries the process has loaded (Mesa's "*_dri.so") in memory until
// it exits. Mesa unloads its driver when the display connection closes at exit; the blocks the
// driver keeps for its whole life are then referenced from nowhere, and the leak checker of the
// sanitizer build reports them without a name to tell them by. Call once a window has drawn.
void keepGraphicsDriverLoaded();

} // namespace solvanta::test

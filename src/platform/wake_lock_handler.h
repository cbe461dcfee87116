#pragma once

namespace solvanta::platform {

// Answers "solvanta/wake_lock": "setKeepAwake" with true keeps the display from blanking (the
// desktop's screen saver is inhibited), false lets it blank again. Always answers at once and
// successfully: a desktop without the service simply blanks as before. Other methods get the
// not-implemented reply, a non-boolean argument "invalid_argument".
void installWakeLockHandler();

} // namespace solvanta::platform

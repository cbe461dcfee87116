#pragma once

namespace solvanta {

// Puts the calling thread behind the others of the process when the cores are busy, without ever
// starving it: for background work that competes with the UI thread for a core, such as decoding
// artwork while a list scrolls. Affects the calling thread only; errors are ignored (the thread then
// simply keeps its priority).
void lowerCurrentThreadPriority();

} // namespace solvanta

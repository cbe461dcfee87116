#pragma once

#include <qcoro/qcorotask.h>

namespace solvanta {

// Stops every running player (the player page and the live preview) and completes when all of
// them have stopped or timed out. The sidebar awaits it before it changes section.
QCoro::Task<void> stopActivePlayback();

} // namespace solvanta

#pragma once

#include <qcoro/qcorotask.h>

namespace solvanta {

// Makes storage ready before anything reads a data file, strictly in this order: replays a staged
// restore, seals data files that are still plain, and proves that "playlists.json" and
// "preferences.json" (where they exist) can be unsealed and parsed. Fails with the first error and
// changes nothing on a failure of its own.
QCoro::Task<void> prepareStorage();

} // namespace solvanta

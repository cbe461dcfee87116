#include "core/widgets/playback_stop.h"

namespace solvanta {

QCoro::Task<void> stopActivePlayback() {
    co_return;
}

} // namespace solvanta

/*
 * Forwards to the registry of active players and awaits its stop.
 */
#include "core/widgets/playback_stop.h"

#include "features/player/presentation/active_playback_registry.h"

namespace solvanta {

QCoro::Task<void> stopActivePlayback() {
    co_await ActivePlaybackRegistry::stopAll();
}

} // namespace solvanta

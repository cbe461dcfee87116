/*
 * Starts and ends playback from the navigation side: openPlayer fills the shared session holder
 * and shows the player page, and navigateBackFromPlayer leaves it again.
 */
#include "features/player/presentation/player_navigation.h"

#include "core/navigation/navigator.h"
#include "features/player/presentation/player_session_holder.h"

namespace solvanta {

void openPlayer(Navigator& navigator, PlayerSessionHolder& holder, const IptvEntry& entry,
                PlaybackOrigin origin, QList<IptvEntry> queue, int queueIndex,
                std::optional<int> seasonNumber, std::optional<int> episodeNumber,
                std::chrono::microseconds initialPosition, std::optional<PlaylistType> sourceType) {
    // The holder is filled before the push, because the page reads its session from there; queue
    // and index are replaced together so they match.
    holder.setQueue(std::move(queue));
    holder.setQueueIndex(queueIndex);
    holder.setSession(PlayerSession::fromEntry(entry, std::move(origin), seasonNumber, episodeNumber,
                                               initialPosition, sourceType));
    navigator.push(playerRoute);
}

void navigateBackFromPlayer(Navigator& navigator, const PlaybackOrigin& origin) {
    if (navigator.canPop()) {
        navigator.pop();
    } else {
        navigator.go(origin.fallbackLocation());
    }
}

} // namespace solvanta

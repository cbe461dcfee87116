#pragma once

#include "domain/models/iptv_entry.h"
#include "domain/models/player_session.h"

#include <QList>
#include <QString>

#include <chrono>
#include <optional>

namespace solvanta {

class Navigator;
class PlayerSessionHolder;

// The route of the full player page.
inline const QString playerRoute = QStringLiteral("/player");

// Every screen starts playback this way: stores the queue, its index and the session built from
// the entry, then puts the player page on top of the current page. `sourceType` is the kind of
// the entry's playlist (see PlayerSession::sourceType).
void openPlayer(Navigator& navigator, PlayerSessionHolder& holder, const IptvEntry& entry,
                PlaybackOrigin origin, QList<IptvEntry> queue = {}, int queueIndex = -1,
                std::optional<int> seasonNumber = std::nullopt,
                std::optional<int> episodeNumber = std::nullopt,
                std::chrono::microseconds initialPosition = std::chrono::microseconds::zero(),
                std::optional<PlaylistType> sourceType = std::nullopt);

// Leaves the player: back to the page below it when there is one, otherwise to the origin's
// fallback location.
void navigateBackFromPlayer(Navigator& navigator, const PlaybackOrigin& origin);

} // namespace solvanta

#pragma once

#include "features/player/data/player_tracks.h"

struct mpv_node;

namespace solvanta {

// Reads libmpv's "track-list" property (an array of maps) into track lists that begin with the
// choices "auto" and "no", keeping the player's order within each kind.
PlayerTrackLists trackListsFromNode(const mpv_node& node);

} // namespace solvanta

// Across a layer: core links no feature.
#include "features/playlists/data/playlist_store.h"

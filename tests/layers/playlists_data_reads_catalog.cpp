// Across a layer: the playlists and the catalog share the source readers, not each other.
#include "features/catalog/data/catalog_store.h"

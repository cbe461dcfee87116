// Inside the links: the guide matches its channels against the catalog's entries.
#include "features/catalog/data/m3u_playlist_parser.h"

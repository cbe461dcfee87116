// Inside the links: the catalog's data builds on the source readers.
#include "features/sources/xtream_url_builder.h"

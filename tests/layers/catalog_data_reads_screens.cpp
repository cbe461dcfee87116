// Across a layer: the catalog's data knows no screen, not even its own feature's.
#include "features/catalog/presentation/catalog_controller.h"

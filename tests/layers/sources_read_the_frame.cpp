// Across a layer: nothing beneath the frame includes the frame.
#include "app/app_router.h"

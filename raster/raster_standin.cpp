// TEMPORARY STAND-IN: see raster_standin.h.
#include "raster/raster_standin.h"

#include "frame/not_yet_available.h"

void RunBackgroundPictureCommand() { ShowNotYetAvailable(); }

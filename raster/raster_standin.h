// TEMPORARY STAND-IN for raster images and photo milling, to be replaced when
// that subsystem is built.
#pragma once

#include <cstdint>

// Loads or removes the background picture; not yet available.
void RunBackgroundPictureCommand();

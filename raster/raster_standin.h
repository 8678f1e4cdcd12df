// TEMPORARY STAND-IN for raster images and photo milling, to be replaced when
// that subsystem is built.
#pragma once

#include <cstdint>

// Loads or removes the background picture; not yet available.
void RunBackgroundPictureCommand();
// The photo milling window; left at once with its leave code 9998 in the
// command word.
void RunPhotoMillingLoop(int mode);
constexpr uint16_t kPhotoMillingCommand = 9923;

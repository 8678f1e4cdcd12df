// TEMPORARY STAND-IN: see raster_standin.h.
#include "raster/raster_standin.h"

#include "frame/not_yet_available.h"
#include "frame/program_state.h"

void RunBackgroundPictureCommand() { ShowNotYetAvailable(); }
void RunPhotoMillingLoop(int) {
  // The side menu the window opens with clears the command word: the box
  // names the command itself.
  ShowNotYetAvailable(kPhotoMillingCommand);
  CommandWord = 9998;
}

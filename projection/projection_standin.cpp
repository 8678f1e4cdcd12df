// TEMPORARY STAND-IN: see projection_standin.h.
#include "projection/projection_standin.h"

#include "frame/not_yet_available.h"

bool EditRotaryAxisSettings(TProjectionParams&) {
  ShowNotYetAvailable();
  return false;
}
void ShowProjectionPositionReadout() { ShowNotYetAvailable(); }

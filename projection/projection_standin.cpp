// TEMPORARY STAND-IN: see projection_standin.h.
#include "projection/projection_standin.h"

#include "frame/not_yet_available.h"

void ShowProjectionPositionReadout() { ShowNotYetAvailable(); }

// TEMPORARY STAND-IN: see projection_standin.h.
#include "projection/projection_standin.h"

#include "frame/not_yet_available.h"

void RunProjectionWindow() { ShowNotYetAvailable(); }
void RunProjectionByPointsUnit(TProjectionParams&) { ShowNotYetAvailable(); }
void RunInclinedPlaneUnit(TProjectionParams&) { ShowNotYetAvailable(); }
void RunEllipticDomeUnit(TProjectionParams&) { ShowNotYetAvailable(); }
void RunPolylineSurfaceUnit(TProjectionParams&) { ShowNotYetAvailable(); }
void RunTwoPolylineSurfaceUnit(TProjectionParams&) { ShowNotYetAvailable(); }
void RunSupportPointSurfaceUnit(TProjectionParams&) { ShowNotYetAvailable(); }
void RunRingSurfaceUnit(TProjectionParams&) { ShowNotYetAvailable(); }
void RunRotaryAxisLoop(TProjectionParams&) { ShowNotYetAvailable(); }
bool EditRotaryAxisSettings(TProjectionParams&) {
  ShowNotYetAvailable();
  return false;
}
void ChooseUnrollingKind(TProjectionParams&) { ShowNotYetAvailable(); }
void ShowProjectionPositionReadout() { ShowNotYetAvailable(); }

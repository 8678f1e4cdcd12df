// TEMPORARY STAND-IN for projection and rotary axes, to be replaced when that
// subsystem is built. Callers: app/ and the projection command loop
// (projection/projection_command_loop.cpp), which reaches the multi-axis
// settings and the position readout not built yet.
#pragma once

struct TProjectionParams;
// Commands of the projection workplace not built yet; each shows that it
// is not available.
bool EditRotaryAxisSettings(TProjectionParams& p);       // 8729, 8730: false (nothing set)
void ShowProjectionPositionReadout();                    // 1714

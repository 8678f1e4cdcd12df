// TEMPORARY STAND-IN for projection and rotary axes, to be replaced when that
// subsystem is built. Callers: app/ and the projection command loop
// (projection/projection_command_loop.cpp), which reaches the position
// readout not built yet.
#pragma once

// The command of the projection workplace not built yet; it shows that it
// is not available.
void ShowProjectionPositionReadout();                    // 1714

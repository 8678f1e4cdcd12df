// TEMPORARY STAND-IN for the parts of the relief operation list not built
// yet, to be replaced when they are: the relief point readout (1714), and
// until their files land the bodies of the routines declared in
// operation_dispatch.h, each of which says it
// is not yet available.
// Callers: relief/machining/relief_command_loop.cpp.
#pragma once

// Command 1714: the relief point readout.
void ShowReliefPositionReadout();

// TEMPORARY STAND-IN for the parts of the relief operation list not built
// yet, to be replaced when they are: the relief point readout (1714), the
// generator entries and edit routines of the relief kinds not built yet
// (each row of the kind table in operation_dispatch.cpp until its kind
// lands), and until their files land the bodies of the routines declared in
// operation_list_window.h and operation_list_commands.h, each of which says
// it is not yet available.
// Callers: relief/machining/relief_command_loop.cpp and
// relief/operations/operation_dispatch.cpp.
#pragma once

#include <cstdint>

// Command 1714: the relief point readout.
void ShowReliefPositionReadout();
// The entry and the edit routine of a relief kind not built yet.
void ReliefKindNotYetAvailable(uint8_t mode);
void ReliefKindEditNotYetAvailable();

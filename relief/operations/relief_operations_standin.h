// TEMPORARY STAND-IN for the parts of the relief operation list not built
// yet, to be replaced when they are: the
// generator entries and edit routines of the relief kinds not built yet
// (each row of the kind table in operation_dispatch.cpp until its kind
// lands), each of which says it is not yet available.
// Callers: relief/machining/relief_command_loop.cpp and
// relief/operations/operation_dispatch.cpp.
#pragma once

#include <cstdint>

// The entry and the edit routine of a relief kind not built yet.
void ReliefKindNotYetAvailable(uint8_t mode);
void ReliefKindEditNotYetAvailable();

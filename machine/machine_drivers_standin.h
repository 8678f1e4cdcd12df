// TEMPORARY STAND-IN for the drivers of machine types 2 (LANG MCG) and 3 (NC
// program file), to be replaced
// when they are built. Their OpenMachine shows the one "not yet available"
// message and sets MachineStatus 11 (the operator was told), so a run stops
// at once; every other operation has the default of a type without it, and
// no feature is offered. Caller: machine/machine_driver.
#pragma once

#include <cstdint>

#include "machine/machine_driver.h"

TMachineDriver& NotYetBuiltDriver(uint8_t type);

// TEMPORARY STAND-IN for the machine menu commands not built yet, to be
// replaced when they are: the LANG MCG probe and mill (3228) and relief
// probing (3229). Each says it is not yet available and changes
// nothing. Caller: machine/machine_menu.cpp.
#pragma once

#include "machine/machine_job.h"
#include "machine/machine_settings.h"

void RunProbeAndMillMenu(TMachineRecord& record, TMachineJob& job);
void RunReliefProbing();

// The information panel of the machine menu: the tool in the spindle, the
// job's element count, tool changer and tool length method, the elements
// with a changer code, the summed path length and the deepest cut. Nothing
// for the machine types that show their own panel (vhf, Gravograph,
// Roland 3D).
#pragma once

#include "machine/machine_job.h"
#include "machine/machine_settings.h"

void ShowMachineInfoPanel(const TMachineRecord& machine, const TMachineJob& job);

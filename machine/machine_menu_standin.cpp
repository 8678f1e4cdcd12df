// TEMPORARY STAND-IN: see machine_menu_standin.h.
#include "machine/machine_menu_standin.h"

#include "frame/not_yet_available.h"

void RunToolSettingsDialog(TMachineRecord&, TMachineJob&) { ShowNotYetAvailable(); }
void RunProbingSettingsDialog(TMachineRecord&, TMachineJob&) { ShowNotYetAvailable(); }
void RunToolProbingCommand(TMachineRecord&, TMachineJob&) { ShowNotYetAvailable(); }
void RunProbeAndMillMenu(TMachineRecord&, TMachineJob&) { ShowNotYetAvailable(); }
void RunReliefProbing() { ShowNotYetAvailable(); }

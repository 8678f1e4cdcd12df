// TEMPORARY STAND-IN: see machine_menu_standin.h.
#include "machine/machine_menu_standin.h"

#include "frame/not_yet_available.h"

// The parameters stay unnamed because neither the record nor the job is touched.
void RunProbeAndMillMenu(TMachineRecord&, TMachineJob&) { ShowNotYetAvailable(); }
void RunReliefProbing() { ShowNotYetAvailable(); }

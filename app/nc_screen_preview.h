// The NC writer's run on the screen: its path drawn through the view
// transform, the sister tool's mark and button, its warnings, the job
// check's refusals and a failed save in boxes, the Esc, dialect and tool
// changer questions, and the redraw of a turned job at the end. InstallMachineHooks sets it as NcPreview.
#pragma once

#include "machine/nc_preview.h"

TNcPreview NcScreenPreview();

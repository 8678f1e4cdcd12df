// The NC writer's run on the screen: its path drawn through the view
// transform, the sister tool's mark and button, its warnings in boxes and
// the Esc question. InstallMachineHooks sets it as NcPreview.
#pragma once

#include "machine/nc_preview.h"

TNcPreview NcScreenPreview();

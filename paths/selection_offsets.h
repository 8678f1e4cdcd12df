// Offsets, outlines and hatching of the selection.
//
// The hatching of the selection keeps its settings in parameter block 24
// (THatchSettings, hatch_settings.h): rectangle (rectangle mode only),
// spacing, safety distance (at most half the spacing when the user agrees),
// angle in degrees, inside flag, the clearing flag (kinds 2 and 3: the lines
// joined), tiled hatching (0 in rectangle mode) and the one-way byte, which
// this hatching sets to 0.
#pragma once
#include <cstdint>

#include "paths/hatch_settings.h"


// Commands 51-54: kinds 0 and 2 hatch the selection's contours, 1 and 3 a
// picked rectangle outside them; 2 and 3 join the lines. The lines go into
// the current layer, the selection back into it.
void HatchSelection(int kind);
// The hatching form over the block; false when cancelled.
bool AskHatchParameters(THatchSettings& block);
// Command 70: rings inward one width apart, each kept while the user says
// yes; then the selection goes back into the current layer.
void RepeatInwardOutlines();
// Command 704: one contour offset by the width in steps of 0.01 (the width
// rounded up to whole steps), added to the current layer with the selection.
void OffsetSelectionInSmallSteps();
// Commands 71-73 (flags 1, 3, 5) and 74 (flag 1): the selection offset or
// outlined at the tool's radius (bit 0: asked) into the current layer.
void OffsetSelectionWithTool(int flags);
void OutlineSelectionWithTool(int flags);

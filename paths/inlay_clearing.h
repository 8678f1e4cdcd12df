// Inlay with pocket clearing (code 713 and the second entry of the inlay
// menu): one inlay part cut with one tool. The contour pass is the double
// offset of inlay.h; the area on the material side of it is cleared by
// joined hatch lines (method 1), single hatch lines written straight into
// the block (2) or offset rings (3); method 4 clears nothing. A finishing
// allowance above 0.99 % of the cutting radius makes a roughing contour
// that much farther on the cutting side first and the exact contour last.
// All paths form one path block in the chosen layer, ordered nearest-first.
//
// Work files besides those of inlay.h: "VekAR3.TMP" (the last double
// offset), "VekAR10.TMP" (clearing paths), "VekAR12.TMP" (the paths before
// the last ordering), "VekAR9.TMP" (hatch scratch), "VekAR1.BAK" (the
// prepared contours while rings clear with a finishing allowance).
#pragma once

#include <cstdint>

#include "frame/defaults.h"
#include "model/vector_records.h"
#include "paths/compensation_settings.h"
#include "paths/milling_path_settings.h"

extern const char* const kInlayScratchFile;  // "VekAR3.TMP"

void RunInlayWithClearing();
// The form over block 32: stored unless cancelled, the tool read and
// checked (exit code 3 when cancelled or the check fails).
void EditInlayClearingParameters(TMillingPathSettings& settings, TToolRecord& tool, uint8_t& exitCode);

// The double offset of the store into "VekAR3.TMP" (rewritten); comp as in
// MakeDoubleOffsetPath. A positive code is reported and stays, else it is
// cleared.
void MakeDoubleOffsetToScratch(const TMillingPathSettings& s, TCompensationSettings& comp, float b, float c);
// The clearing of the method into "VekAR10.TMP" (method 2: into the layer
// file of s), margin the distance of the contour pass from the contours;
// extents are the prepared contours'. Nothing while an error is set.
void ClearInlayPocket(const TMillingPathSettings& s, const TToolRecord& tool, TCompensationSettings& comp,
                      const TExtentsPair& extents, float margin);
// Both hatch methods (1, 2) inside the last offset.
void HatchInlayPocket(const TMillingPathSettings& s, const TToolRecord& tool);
// Rings from the contour pass in "VekAR3.TMP" inward (method 3); replaces
// "VekAR1.TMP" by the contour pass.
void ClearInlayPocketByRings(const TMillingPathSettings& s, const TToolRecord& tool, TCompensationSettings& comp,
                             const TExtentsPair& extents, float margin);

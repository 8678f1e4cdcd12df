// Offsets, outlines and hatching of the selection.
//
// Parameter block 24 (34 bytes) keeps the hatching of the selection:
//   OFFSET SIZE
//        0   16 the picked rectangle x1, x2, y2, y1 (rectangle mode only)
//       16    4 first value, the spacing (0.01 .. 99.999)
//       20    4 second value, the safety distance (0 .. 99.999; 0.01 in
//               the variant), at most half the spacing when the user agrees
//       24    4 angle in degrees (-359.999 .. 359.999)
//       28    1 1 hatch the selection's contours, 0 hatch a rectangle
//       29    1 variant flag (kinds 2 and 3): the lines joined
//       30    1 tiled hatching; 0 in rectangle mode
//       31    1 0
//       32    2 spare
#pragma once
#include <cstdint>

#pragma pack(push, 1)
struct TSelectionHatchBlock {
  float x1, x2, y2, y1;
  float spacing;
  float safety;
  float angle;
  uint8_t inside;
  uint8_t variant;
  uint8_t tiled;
  uint8_t zero;
  uint8_t spare[2];
};
#pragma pack(pop)
static_assert(sizeof(TSelectionHatchBlock) == 34);
constexpr int16_t kSelectionHatchBlock = 24;

// Commands 51-54: kinds 0 and 2 hatch the selection's contours, 1 and 3 a
// picked rectangle outside them; 2 and 3 join the lines. The lines go into
// the current layer, the selection back into it.
void HatchSelection(int kind);
// The hatching form over the block; false when cancelled.
bool AskHatchParameters(TSelectionHatchBlock& block);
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

// The scale, mirror and tilt menu of the current relief (command 1813) and
// the tilt with its live preview.
//
// Parameter block 66, 26 bytes:
//   offset size
//        0    4  scale X (factor; shown x 100 as percent)        1.0
//        4    4  scale Y                                          1.0
//        8    4  scale Z                                          1.0
//       12    4  reduction XY (factor; shown x 100)               1.0
//       16    4  tilt angle about X, degrees ("Winkel X")         0
//       20    4  tilt angle about Y, degrees ("Winkel Y")         0
//       24    1  cleared each time the menu opens                 4
//       25    1  action code of the last chosen entry             1
// Action codes: 1 scale, 3 reduce, 5-10 mirror X, Y, Z, X and Z, turn +90,
// turn -90, 11 tilt. Values a stored block cannot mean (scales or the
// reduction not above 0 or not finite, angles beyond +-90 or not finite)
// read as their defaults.
//
// The menu is shown again after every entry until "Berechnen" (entry 10)
// or a cancel. Entries 1-9 record their choice (and the scale, reduction
// and angle dialogs their values); "Berechnen" carries out the last chosen
// one on the current relief after one undo copy ("RELAR0.BAK"): the scale
// by the header alone (steps and Z unit), the reduction by the shrink
// (below 1 only), the mirrors and turns by the whole-file transforms, the
// tilt by TiltCurrentRelief. A cancel stores nothing.
#pragma once

#include <cstdint>

#pragma pack(push, 1)
struct TReliefTransformBlock {
  float scale[3];
  float reduction;
  float angleX, angleY;
  uint8_t cleared;
  uint8_t action;
};
#pragma pack(pop)
static_assert(sizeof(TReliefTransformBlock) == 26);

constexpr int16_t kReliefTransformBlock = 66;
constexpr uint8_t kReliefActionScale = 1, kReliefActionReduce = 3, kReliefActionMirrorX = 5, kReliefActionTurnMinus90 = 10,
                  kReliefActionTilt = 11;
constexpr float kTiltDialogLimit = 90.0f;

void ReadReliefTransformBlock(TReliefTransformBlock& b);
// Values a block cannot mean become their defaults.
void RepairReliefTransformBlock(TReliefTransformBlock& b);

// forCurrent: "Berechnen" carries the choice out on the current relief
// (which must exist, message 3178); without it the menu only records.
void ShowReliefTransformDialog(bool forCurrent);
void RunReliefTiltScaleDialog();

// Carries out action code action of the block on the current relief after
// the undo copy; codes 1-4 without a use (2, 4) do nothing.
void ApplyReliefTransformAction(const TReliefTransformBlock& b);

// The current relief tipped about X and Y (degrees) into itself (combined
// by copy). The relief before is copied to "RELAR0.BAK" first; a failed
// copy (message 8) tilts nothing.
void TiltCurrentRelief(bool progress, float angleX, float angleY);

// The angles dialog over the preview grid (tilted into work); code 2 OK,
// 3 cancel.
struct TReliefGrid;
void RunReliefTiltDialog(float& angleX, float& angleY, bool scaleHeights, const TReliefGrid& preview,
                         TReliefGrid& work, uint8_t& endCode);
// Entry 9: the preview copy, its grids and the dialog; true when confirmed.
bool RunReliefTiltEntry(float& angleX, float& angleY);

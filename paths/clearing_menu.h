// The clearing menu (command 855): fills the current drawing layer with a
// clearing pattern round a typed centre (spiral, circles, radial strokes) or
// over the layout area (line-wise zig-zag and spirals, rounded spirals, the
// frame of the area; area_clearing.h). Each entry asks its values (the
// Clearing fields of TProjectionParams, parameter block 5) over a copy of
// the block and writes it back only when confirmed; each generating path
// takes an undo snapshot of the current layer file first. The row dialogs
// are row panels of ui/ in their cell look.
#pragma once

#include <cstddef>
#include <cstdint>

#include "frame/projection_params.h"

// Exit codes of the small dialogs.
constexpr uint8_t kClearingDialogCancelled = 3;
constexpr uint8_t kClearingDialogConfirmed = 8;

void RunClearingMenu();
void RunSpiralClearing();
void RunCircleClearing();
void RunRadialClearing();
void RunLineClearing();
void RunRoundSpiralClearing();
void RunRectangleSpiralClearing();
// The line-wise dialog over the values; block 5 is written unless cancelled.
uint8_t EditLineClearingValues(TProjectionParams& values);
// The picture popup of the six directions; no choice keeps the letter.
void ChooseClearingDirection(uint8_t& direction);

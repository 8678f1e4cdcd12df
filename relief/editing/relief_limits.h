// The limits of the current 16-bit relief (command 1762): a dragged box cut
// out in place ("Auszug XY"), and the relief cut above or below a level
// picked on it (upper and lower limit); the level dialog alone (1806).
//
// A cut keeps the height window [from, to] as clamp(cell - from, 0,
// to - from), so the lowest kept value becomes 0.
#pragma once

#include <cstdint>

// mode bit 0 clear: upper limit, set: lower limit; bit 1 set: in place with
// the undo copy, clear: through "RELAR2.TMR" without one (cells that end
// at 0 or below become -1 then).
void CutReliefHeightWindow(int16_t from, int16_t to, uint8_t mode);
// The picked cell starts the level one step above its value; the level
// dialog moves it within the relief's heights; Esc only redraws.
void ApplyPickedReliefLimit(uint8_t mode);
// The dragged box of cells becomes the relief, keeping its place.
void ExtractReliefRectangle();

void EditReliefLimits();       // 1762
void ShowReliefLevelDialog();  // 1806

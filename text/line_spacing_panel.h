// The line spacing panel: the line spacing of a text line (tenths of the
// height when 0 or more, a gap in mm between the lines when negative) shown
// and edited in three equivalent forms: percent of the height, distance of
// the base lines in mm, gap between the lines in mm.
#pragma once

#include <cstdint>

constexpr int kLineSpacingRows = 3;
enum TLineSpacingRow { kSpacingPercentRow = 1, kSpacingBaseLineRow = 2, kSpacingGapRow = 3 };

// The value a row shows for the spacing at the text height.
double LineSpacingRowValue(int row, double spacing, double height);
// The spacing a value entered in a row stands for.
double LineSpacingFromRowValue(int row, double value, double height);
// The lower limit of a row's entry (the gap may be negative down to the height).
double LineSpacingRowMinimum(int row, double height);

// Runs the panel in the middle of the window; the spacing keeps the last
// value edited (Esc and OK both close, there is no undo). True when closed
// with OK (F1 or its button), false for Esc, cancel or a closed window.
bool EditLineSpacing(float& spacing, float height);

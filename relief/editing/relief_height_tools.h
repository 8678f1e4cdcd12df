// Whole-relief corrections of the current 16-bit relief steered by picked
// cells or small dialogs: a band of heights replaced by one value, the
// relief tilted by a linear ramp (two cells in X or Y, three cells, height
// differences or angles) and every second row staggered by one cell. Each
// writes the new relief under the current name and keeps the old one as
// "RELAR0.BAK". A relief that cannot be read, or whose file lacks rows its
// header states, is refused (message 28) before anything is renamed.
//
// Ramp (a, b): column i of n gets round(i x a / (n - 1)), row k of m gets
// round(k x b / (m - 1)) (quotients in single precision; an axis of one
// cell adds nothing); afterwards the lowest result is subtracted so the
// relief starts at 0. Cells without height (-32767) stay so and count for
// no range. A ramp is refused (message 27, the relief unchanged) when a
// cell would leave -32767 .. 32767 (lowest + min(a, 0) + min(b, 0) and
// highest + max(a, 0) + max(b, 0)) or the result spans more than 32767.
//
// Stagger: rows of the chosen parity move one cell right (the first cell
// twice), the others repeat their last cell; every row gains a cell. A
// relief already at the widest row is refused before anything changes.
#pragma once

#include <cstdint>
#include <string>

#include "model/relief_header.h"

// --- rules (no screen) -----------------------------------------------------------------------
bool RampFitsCells(int32_t lowest, int32_t highest, int32_t a, int32_t b);
// round(i x total / (count - 1)) in single precision; 0 for count <= 1.
int32_t RampStep(int32_t i, int32_t count, int32_t total);
// Two-cell tilts: type 4 levelled in X (a), type 5 in Y (b). False (cancel)
// when the cells share the column (type 4) or the row (type 5).
bool TwoCellTilt(int type, int32_t c1, int32_t r1, int32_t v1, int32_t c2, int32_t r2, int32_t v2,
                 const TReliefHeader& h, int32_t& a, int32_t& b);
// Three cells: the plane through them. False when their columns or rows
// are all equal or the three lie on one line.
bool ThreeCellTilt(const int32_t (&c)[3], const int32_t (&r)[3], const int32_t (&v)[3], const TReliefHeader& h,
                   int32_t& a, int32_t& b);
void HeightDifferenceTilt(float dX, float dY, const TReliefHeader& h, int32_t& a, int32_t& b);
void AngleTilt(float slopeDegrees, float directionDegrees, const TReliefHeader& h, int32_t& a, int32_t& b);
// Cells with lower <= v <= upper become the replacement.
void ReplaceBandInRow(int16_t* cells, int32_t n, int16_t lower, int16_t upper, int16_t replacement);
// One row of n cells into n + 1.
void StaggerRow(const int16_t* in, int32_t n, bool moved, int16_t* out);

// --- applied to the current relief (no dialogs) ---------------------------------------------
// Each returns false when it changed nothing; the message is shown.
bool TiltReliefByRamp(int32_t a, int32_t b);
bool ReplaceReliefHeightBandCells(int16_t lower, int16_t upper, int16_t replacement);
// mode 0 moves the even rows, 1 the odd rows.
bool StaggerReliefRows(int mode);

// --- the commands -----------------------------------------------------------------------------
void ShowReliefHeightToolsMenu();  // 1719
void ReplaceReliefHeightBand();
void TiltRelief(int type);
void ShowRowStaggerDialog();

// The one bilinear sampler of a 16-bit relief held in memory (TReliefGrid,
// rows in file order: row 0 is the row of highest y). Row r lies at
// y = origin Y + (rows - 1 - r) x step Y, column c at x = origin X + c x
// step X. A point is read between the four cells of the grid cell around
// it: along x in the lower and the upper row, then between the two rows.
//
// Cells without height (-32767) are never read as a value (at a Z unit of
// 0.001 that would be 65 mm below the relief): such a corner takes the
// lowest valid value of the four corners; a grid cell with no valid corner
// has no value.
//
// Two readings:
//   SampleReliefDepth   the depth below the reference (positive downward);
//                       outside the relief's box, or with no valid corner,
//                       the depth is 0. The reference is the relief's
//                       highest cell, or its Z origin when zeroFlag is set.
//   SampleReliefHeight  the cell value times the Z unit (the Z origin not
//                       added); outside the box the nearest border cell is
//                       extended by the cell fractions (linear
//                       extrapolation); no valid corner gives 0.
#pragma once

#include "relief/core/relief_grid.h"

// The interpolated cell value at (x, y); false when the point lies outside
// the relief (and !extend), the relief has fewer than 2 rows or 2 columns
// or no corner of the grid cell has a height. With extend, points outside
// are read from the nearest border cell with fractions beyond 0 .. 1.
bool SampleReliefCellValue(const TReliefGrid& g, double x, double y, bool extend, double& value);
float SampleReliefDepth(const TReliefGrid& g, double x, double y, bool zeroFlag);
float SampleReliefHeight(const TReliefGrid& g, double x, double y);

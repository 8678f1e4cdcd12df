// Area interpolation of the current 16-bit relief (command 1718): the cells
// of a dragged box become straight ramps between the cells that border it
// across its shorter side.
//
// A box taller than wide (x1 - x0 < y1 - y0) ramps each row y0 .. y1 from
// column a = x0 - 1 (x0 at the left edge) to column x1; otherwise each
// column x0 .. x1 ramps from row b = y0 - 1 (y0 at the top edge) to row y1.
// A ramp from (a, s) to (e, t) over n = e - a >= 2 steps writes the cells
// a + k, k = 1 .. n - 1, with round(s + k (t - s) / n), halves to even; the
// two end cells keep their values. A ramp with an end without height
// (-32767) has nothing to ramp between and leaves its cells unchanged.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "model/relief_header.h"

// The inner cells of one ramp: out[k - 1] for k = 1 .. n - 1.
void ComputeReliefRamp(int16_t s, int16_t t, int32_t n, int16_t* out);

// Called for every cell written (column, row, value).
using TReliefCellPainter = std::function<void(int32_t, int32_t, int16_t)>;

// The box (first column, first row, last column, last row) of the named
// relief interpolated in place, row by row. False, with nothing written,
// when the relief cannot be opened for writing, is a float relief, lacks
// rows its header states or the box does not lie inside it.
bool InterpolateReliefBox(const std::string& name, const int32_t (&box)[4], const TReliefCellPainter& paint);

// Command 1718: picks the box, keeps the relief as its undo copy and
// interpolates, painting each written cell.
void InterpolateReliefArea();

// Area interpolation of the current relief.
#include "relief/editing/relief_interpolation.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "frame/messages.h"
#include "relief/core/current_relief.h"
#include "relief/core/relief_files.h"
#include "relief/core/relief_pictures.h"
#include "relief/editing/relief_cell_file.h"
#include "relief/editing/relief_picking.h"
#include "view/view_transform.h"

namespace {

constexpr int16_t kMsgInterpUnreadable = 28;

bool InterpBoxInside(const TReliefHeader& h, const int32_t (&box)[4]) {
  return box[0] >= 0 && box[1] >= 0 && box[0] <= box[2] && box[1] <= box[3] && box[2] < h.cellsPerRow &&
         box[3] < h.rows;
}

// A ramp value (between two cell heights, so well inside int32_t) to the
// nearest integer, halves to even: RoundNearest without its range checks.
inline int32_t RoundRampCell(double v) {
  constexpr double kRampRoundShift = 6755399441055744.0;  // 1.5 * 2^52
  return int32_t((v + kRampRoundShift) - kRampRoundShift);
}

}  // namespace

void ComputeReliefRamp(int16_t s, int16_t t, int32_t n, int16_t* out) {
  const double delta = double(t) - double(s);
  for (int32_t k = 1; k < n; ++k) out[k - 1] = int16_t(RoundNearest(double(s) + double(k) * delta / double(n)));
}

bool InterpolateReliefBox(const std::string& name, const int32_t (&box)[4], const TReliefCellPainter& paint) {
  TReliefCellFile f;
  if (!f.Open(name, true) || !f.Complete() || !InterpBoxInside(f.h, box)) return false;
  const int32_t x0 = box[0], y0 = box[1], x1 = box[2], y1 = box[3];
  const int32_t width = f.h.cellsPerRow;
  std::vector<int16_t> row(static_cast<size_t>(width)), ramp(static_cast<size_t>(std::max(width, int32_t(f.h.rows))));
  if (x1 - x0 < y1 - y0) {
    // Each row from column a to column x1.
    const int32_t a = x0 == 0 ? x0 : x0 - 1, n = x1 - a;
    for (int32_t r = y0; r <= y1; ++r) {
      if (!f.ReadRow(r, row.data())) return false;
      const int16_t s = row[size_t(a)], t = row[size_t(x1)];
      if (n < 2 || s == kNoHeightCell || t == kNoHeightCell) continue;
      ComputeReliefRamp(s, t, n, ramp.data());
      std::copy_n(ramp.data(), n - 1, row.data() + a + 1);
      if (!f.WriteRow(r, row.data())) return false;
      if (paint)
        for (int32_t c = a + 1; c < x1; ++c) paint(c, r, row[size_t(c)]);
    }
    return true;
  }
  // Each column from row b to row y1: the two end rows hold every ramp's
  // ends, the rows between are rewritten one after another.
  const int32_t b = y0 == 0 ? y0 : y0 - 1, n = y1 - b;
  if (n < 2) return true;
  std::vector<int16_t> first(static_cast<size_t>(width)), last(static_cast<size_t>(width));
  if (!f.ReadRow(b, first.data()) || !f.ReadRow(y1, last.data())) return false;
  const double steps = double(n);
  // Each column's start and rise, once: the row loop then has no branch and
  // the compiler runs it on several columns at a time.
  const size_t cols = size_t(x1 - x0 + 1);
  std::vector<double> start(cols), rise(cols);
  std::vector<int32_t> kept(cols), values(cols);  // kept: all bits set where a column has a hole at an end
  for (size_t c = 0; c < cols; ++c) {
    const int16_t s = first[size_t(x0) + c], t = last[size_t(x0) + c];
    const bool ramped = s != kNoHeightCell && t != kNoHeightCell;
    kept[c] = ramped ? 0 : -1;
    start[c] = ramped ? double(s) : 0.0;
    rise[c] = ramped ? double(t) - double(s) : 0.0;
  }
  for (int32_t r = b + 1; r < y1; ++r) {
    if (!f.ReadRow(r, row.data())) return false;
    const double k = double(r - b);
    int16_t* cells = row.data() + x0;
    for (size_t c = 0; c < cols; ++c) values[c] = RoundRampCell(start[c] + k * rise[c] / steps);
    for (size_t c = 0; c < cols; ++c) cells[c] = int16_t((values[c] & ~kept[c]) | (int32_t(cells[c]) & kept[c]));
    if (!f.WriteRow(r, row.data())) return false;
    if (paint)
      for (int32_t c = x0; c <= x1; ++c)
        if (first[size_t(c)] != kNoHeightCell && last[size_t(c)] != kNoHeightCell) paint(c, r, row[size_t(c)]);
  }
  return true;
}

void InterpolateReliefArea() {
  if (!CurrentReliefExists()) {
    ShowMessageNumber(kMsgNoData);
    return;
  }
  int32_t box[4] = {0, 0, 0, 0};
  if (!PickReliefCellBox(box)) return;
  if (CopyFileInBlocksWithProgress(GetCurrentReliefFileName(), GetCurrentReliefBackupName())) return;
  TReliefHeader h{};
  ReadCurrentReliefHeader(h);
  const int hx = int(std::nearbyint(h.stepX * ViewScaleX / 2)), hy = int(std::nearbyint(h.stepY * ViewScaleY / 2));
  const auto paint = [&h, hx, hy](int32_t column, int32_t row, int16_t value) {
    FillReliefCellBox(h, column, row, ReliefCellColour(h, value), hx, hy, hx, hy);
  };
  if (!InterpolateReliefBox(CurrentReliefName, box, paint)) ShowMessageNumber(kMsgInterpUnreadable);
}

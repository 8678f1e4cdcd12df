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

namespace {

// The rows of a box taller than wide, band by band: each from column a to
// column x1 (ramp: room for the longest ramp).
bool InterpolateBoxRows(TReliefCellFile& f, int32_t y0, int32_t y1, int32_t a, int32_t x1, std::vector<int16_t>& band,
                        std::vector<int16_t>& ramp, const TReliefCellPainter& paint) {
  const int32_t width = f.h.cellsPerRow, n = x1 - a, bandRows = CellFileBandRows(width);
  for (int32_t r0 = y0; r0 <= y1; r0 += bandRows) {
    const int32_t k = std::min(bandRows, y1 - r0 + 1);
    if (f.ReadRows(r0, k, band.data()) != k) return false;
    for (int32_t i = 0; i < k; ++i) {
      int16_t* row = band.data() + size_t(i) * size_t(width);
      const int16_t s = row[a], t = row[x1];
      if (n < 2 || s == kNoHeightCell || t == kNoHeightCell) continue;
      ComputeReliefRamp(s, t, n, ramp.data());
      std::copy_n(ramp.data(), n - 1, row + a + 1);
    }
    if (n >= 2 && !f.WriteRows(r0, k, band.data())) return false;
    if (paint)
      for (int32_t i = 0; i < k; ++i) {
        const int16_t* row = band.data() + size_t(i) * size_t(width);
        if (row[a] == kNoHeightCell || row[x1] == kNoHeightCell) continue;
        for (int32_t c = a + 1; c < x1; ++c) paint(c, r0 + i, row[c]);
      }
  }
  return true;
}

// The columns x0 .. x1 of a box, each from row b to row y1: the two end rows
// hold every ramp's ends, the rows between are rewritten band by band.
bool InterpolateBoxColumns(TReliefCellFile& f, int32_t x0, int32_t x1, int32_t b, int32_t y1,
                           std::vector<int16_t>& band, const TReliefCellPainter& paint) {
  const int32_t width = f.h.cellsPerRow, n = y1 - b;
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
  const int32_t bandRows = CellFileBandRows(width);
  for (int32_t r0 = b + 1; r0 < y1; r0 += bandRows) {
    const int32_t k = std::min(bandRows, y1 - r0);
    if (f.ReadRows(r0, k, band.data()) != k) return false;
    for (int32_t i = 0; i < k; ++i) {
      const double step = double(r0 + i - b);
      int16_t* cells = band.data() + size_t(i) * size_t(width) + x0;
      for (size_t c = 0; c < cols; ++c) values[c] = RoundRampCell(start[c] + step * rise[c] / steps);
      for (size_t c = 0; c < cols; ++c) cells[c] = int16_t((values[c] & ~kept[c]) | (int32_t(cells[c]) & kept[c]));
    }
    if (!f.WriteRows(r0, k, band.data())) return false;
    if (paint)
      for (int32_t i = 0; i < k; ++i)
        for (int32_t c = x0; c <= x1; ++c)
          if (first[size_t(c)] != kNoHeightCell && last[size_t(c)] != kNoHeightCell)
            paint(c, r0 + i, band[size_t(i) * size_t(width) + size_t(c)]);
  }
  return true;
}

}  // namespace

bool InterpolateReliefBox(const std::string& name, const int32_t (&box)[4], const TReliefCellPainter& paint) {
  TReliefCellFile f;
  if (!f.Open(name, true) || !f.Complete() || !InterpBoxInside(f.h, box)) return false;
  const int32_t x0 = box[0], y0 = box[1], x1 = box[2], y1 = box[3];
  // The rows go through a band of about 256 kB: one read and one write a
  // band instead of a seek, a read and a write a row.
  const int32_t width = f.h.cellsPerRow;
  std::vector<int16_t> band(size_t(width) * size_t(CellFileBandRows(width)));
  if (x1 - x0 < y1 - y0) {
    std::vector<int16_t> ramp(static_cast<size_t>(width));
    return InterpolateBoxRows(f, y0, y1, x0 == 0 ? x0 : x0 - 1, x1, band, ramp, paint);
  }
  return InterpolateBoxColumns(f, x0, x1, y0 == 0 ? y0 : y0 - 1, y1, band, paint);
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

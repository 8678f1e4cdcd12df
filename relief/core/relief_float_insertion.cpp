// Relief files placed into a float relief, scaled and turned.
#include "relief/core/relief_float_insertion.h"

#include <algorithm>
#include <cmath>

#include "relief/core/relief_files.h"

// Loads a relief file as heights in mm and stamps it, scaled and turned, onto the rows of a float
// relief. Loading has to succeed before placing; it marks cells without a height with -1, and the
// interpolation refuses any spot that touches such a mark. Placing works backwards: each relief
// cell inside the turned rectangle's extent is carried back into the insert's frame, and the
// height found there can raise the cell but not lower it. PlaceReliefPictureFloat turns a centre
// into a corner and leaves the rest to InsertReliefFileAtPoint.
bool LoadFloatInsertRelief(const std::string& name, TFloatInsertRelief& insert) {
  insert = TFloatInsertRelief{};
  TReliefGrid g;
  if (!LoadReliefFile(name, g) || !g.HasRows()) return false;
  g.header.originX = g.header.originY = g.header.originZ = 0;
  const int rows = g.header.rows, cols = g.header.cellsPerRow;
  const size_t stored = std::max(g.rows16.size(), g.rowsFloat.size());
  if (rows < 1 || cols < 1 || stored < size_t(rows)) return false;
  // Each row must have exactly cols cells in the format the header names, because the flat array
  // below is addressed by row times cols.
  for (int r = 0; r < rows; ++r) {
    const size_t have = IsFloatRelief(g.header) ? (size_t(r) < g.rowsFloat.size() ? g.rowsFloat[size_t(r)].size() : 0)
                                                : (size_t(r) < g.rows16.size() ? g.rows16[size_t(r)].size() : 0);
    if (have != size_t(cols)) return false;
  }
  std::vector<float> line(size_t(cols), kNoHeightFloat);
  insert.cells.assign(size_t(rows) * size_t(cols), -1.0);
  double lowest = HUGE_VAL;
  // File row 0 is the top row: it goes last.
  for (int r = 0; r < rows; ++r) {
    ReadReliefRowAsHeights(g, r, line.data());
    // With 3 rows, file row 0 lands at index 2 * cols and file row 2 at index 0.
    double* out = insert.cells.data() + size_t(rows - 1 - r) * size_t(cols);
    for (int c = 0; c < cols; ++c) {
      const float v = line[size_t(c)];
      if (!std::isfinite(v) || v <= kNoHeightFloat) continue;
      out[c] = v;
      lowest = std::min(lowest, double(v));
    }
  }
  if (lowest == HUGE_VAL) return false;
  // Each cell with a height above the lowest; those without stay marked.
  for (int r = 0; r < rows; ++r) {
    // A second pass is needed because the lowest height is known just after all rows. Heights 2.5
    // and 4.0 become 0 and 1.5, so 0 is a real height and -1 is none.
    ReadReliefRowAsHeights(g, r, line.data());
    double* out = insert.cells.data() + size_t(rows - 1 - r) * size_t(cols);
    for (int c = 0; c < cols; ++c) {
      const float v = line[size_t(c)];
      out[c] = std::isfinite(v) && v > kNoHeightFloat ? double(v) - lowest : -1.0;
    }
  }
  insert.header = g.header;
  insert.lowest = lowest;
  return true;
}

void GetReliefSizeBox(const std::string& name, TVectorRecord& low, TVectorRecord& high) {
  TReliefHeader h{};
  ReadReliefFileHeader(name, h);
  // The X and Y origins are dropped; these are the two axes PlaceReliefPictureFloat takes from the
  // box.
  h.originX = h.originY = 0;
  ComputeReliefExtentRecords(h, low, high);
}

namespace {

// The interpolated insert height at (u, v) mm from its lower-left corner,
// or a negative number where there is none.
double FloatInsertHeightAt(const TFloatInsertRelief& insert, double u, double v) {
  const TReliefHeader& h = insert.header;
  const int cols = h.cellsPerRow, rows = h.rows;
  // The tests are written negated so that a NaN step or position is refused too.
  if (!(h.stepX > 0) || !(h.stepY > 0)) return -1;
  const double fu = u / h.stepX, fv = v / h.stepY;
  if (!(fu > -0.001) || !(fv > -0.001) || !(fu < cols) || !(fv < rows)) return -1;
  // The shift by 0.001 lets a point exactly on the last column still find a pair: with 3 columns
  // fu = 2 gives c = 1 and x = 1, which is all of column 2. Without it c would be 2 and the point
  // refused.
  const int c = int(std::trunc(fu - 0.001)), r = int(std::trunc(fv - 0.001));
  if (c < 0 || c >= cols - 1 || r < 0 || r >= rows - 1) return -1;
  const double* low = insert.cells.data() + size_t(r) * size_t(cols) + size_t(c);
  const double* up = low + cols;
  const double a = low[0], b = low[1], d = up[0], e = up[1];
  if (a < 0 || b < 0 || d < 0 || e < 0) return -1;
  const double x = fu - c, y = fv - r;
  return a * (1 - x) * (1 - y) + b * x * (1 - y) + d * (1 - x) * y + e * x * y;
}

}  // namespace

void InsertReliefFileAtPoint(TReliefGrid& relief, const TVectorRecord& position, const TVectorRecord& scale,
                             const TFloatInsertRelief& insert, double angle) {
  const TReliefHeader& rh = relief.header;
  const TReliefHeader& ih = insert.header;
  const double sx = scale.x, sy = scale.y, sz = scale.z;
  if (!(sx > 0) || !(sy > 0) || !std::isfinite(sz) || !std::isfinite(angle) || !(rh.stepX > 0) ||
      !(rh.stepY > 0) || insert.cells.empty())
    return;
  const double px = position.x, py = position.y;
  // Width runs between cell centres: 11 cells at step 0.5 and scale 2 give 10 * 0.5 * 2 = 10 mm.
  const double w = (std::max(int(ih.cellsPerRow), 1) - 1) * double(ih.stepX) * sx;
  const double d = (std::max(int(ih.rows), 1) - 1) * double(ih.stepY) * sy;
  const double co = std::cos(angle), si = std::sin(angle);
  // The turned rectangle's extent, in relief cells.
  double x1 = HUGE_VAL, y1 = HUGE_VAL, x2 = -HUGE_VAL, y2 = -HUGE_VAL;
  for (const auto& k : {std::pair{0.0, 0.0}, {w, 0.0}, {w, d}, {0.0, d}}) {
    const double x = px + k.first * co - k.second * si, y = py + k.first * si + k.second * co;
    x1 = std::min(x1, x), x2 = std::max(x2, x), y1 = std::min(y1, y), y2 = std::max(y2, y);
  }
  if (!std::isfinite(x1) || !std::isfinite(x2) || !std::isfinite(y1) || !std::isfinite(y2)) return;
  // An empty relief gives 0 columns or rows, so the upper bounds become -1 and the loops do not
  // run.
  const int cols = int(std::min(size_t(rh.cellsPerRow), relief.rowsFloat.empty() ? 0 : relief.rowsFloat[0].size()));
  const int rows = int(relief.rowsFloat.size());
  const int c1 = int(std::max(0.0, std::floor((x1 - rh.originX) / rh.stepX)));
  const int c2 = int(std::min(double(cols - 1), std::ceil((x2 - rh.originX) / rh.stepX)));
  const int r1 = int(std::max(0.0, std::floor((y1 - rh.originY) / rh.stepY)));
  const int r2 = int(std::min(double(rows - 1), std::ceil((y2 - rh.originY) / rh.stepY)));
  // Puts back the lowest height that loading took off. With z 1, lowest 2 and sz 0.5 the base is
  // 2; a file height of 5 is kept as 3, adds 1.5 and gives 3.5, the same as 1 + 5 * 0.5.
  const double base = double(position.z) + insert.lowest * sz;
  for (int r = r1; r <= r2; ++r) {
    std::vector<float>& cells = relief.rowsFloat[size_t(r)];
    const double y = double(rh.originY) + r * double(rh.stepY) - py;
    for (int c = c1; c <= c2 && size_t(c) < cells.size(); ++c) {
      const double x = double(rh.originX) + c * double(rh.stepX) - px;
      // Back into the insert's frame: turned by minus the angle, unscaled.
      const double u = (x * co + y * si) / sx, v = (-x * si + y * co) / sy;
      const double h = FloatInsertHeightAt(insert, u, v);
      if (!(h >= 0)) continue;
      const double value = h * sz;
      // The insert's lowest cells give 0 and leave the relief as it is, so its ground plane is not
      // stamped.
      if (!(value > 0)) continue;
      const float cell = float(value + base);
      if (cell > cells[size_t(c)]) cells[size_t(c)] = cell;
    }
  }
}

void PlaceReliefPictureFloat(TReliefGrid& relief, const TVectorRecord& position, const TVectorRecord& scale,
                             const TVectorRecord& low, const TVectorRecord& high, const TFloatInsertRelief& insert,
                             double angle) {
  // A box of 20 by 10 from 0 at scale 1 gives dx = -10, dy = -5; turned by 90 degrees the corner
  // lies at +5, -10 from the centre.
  double dx = -(double(low.x) + high.x) / 2 * scale.x, dy = -(double(low.y) + high.y) / 2 * scale.y;
  const double co = std::cos(angle), si = std::sin(angle);
  const TVectorRecord corner{position.type, float(position.x + dx * co - dy * si),
                             float(position.y + dx * si + dy * co), position.z};
  InsertReliefFileAtPoint(relief, corner, scale, insert, angle);
}

// Placing a relief file into a float relief held in memory.
#include "relief/core/float_relief_insertion.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "frame/quiet_files.h"
#include "model/geometry_2d.h"
#include "relief/core/relief_files.h"
#include "relief/core/relief_generator_support.h"
#include "relief/core/relief_insertion.h"

namespace {

// The index slack of the insert's column and row (0.001 of a step).
constexpr double kFloatInsertIndexSlack = 0.001;
// Tells real heights from gaps by sign alone: after loading, real heights are 0 or more, so a
// single test for a negative value finds every cell that must not be used.
constexpr float kFloatInsertNoValue = -1.0f;  // below the lowest height: never interpolated

// The cells of the file after its header, as floats in mm (16-bit cells x
// Z unit); no height as kNoHeightFloat. False when the file is short.
bool ReadFloatInsertCells(const std::string& name, const TReliefHeader& h, std::vector<std::vector<float>>& rows) {
  const int cellBytes = ReliefCellBytes(h);
  const size_t columns = h.cellsPerRow;
  plat::TPasFile f;
  plat::Assign(f, name);
  ResetFileQuiet(f, 1, 0);
  // A file that did not open has nothing to close, so this exit needs no CloseFileQuiet; every
  // later path reaches it.
  if (f.state < plat::kFileInput) return false;
  plat::Seek(f, kReliefHeaderBytes);
  std::vector<uint8_t> bytes(columns * size_t(cellBytes));
  // Prefilled with the no-height mark, so the vector has its full shape before the first read. A
  // short row ends the loop and the result is false.
  rows.assign(h.rows, std::vector<float>(columns, kNoHeightFloat));
  bool whole = true;
  for (size_t r = 0; r < h.rows && whole; ++r) {
    uint32_t count = 0;
    BlockReadQuiet(f, bytes.data(), uint32_t(bytes.size()), count);
    whole = count == bytes.size();
    for (size_t c = 0; whole && c < columns; ++c) {
      float v = kNoHeightFloat;
      if (cellBytes == 4) {
        std::memcpy(&v, bytes.data() + 4 * c, 4);
      } else {
        int16_t cell = 0;
        std::memcpy(&cell, bytes.data() + 2 * c, 2);
        // A cell of 250 with a Z unit of 0.5 becomes 125 mm. A cell at or below the 16-bit mark
        // keeps the float mark and is not multiplied.
        if (cell > kNoHeightCell) v = float(double(cell) * h.zUnit);
      }
      // Not-a-number, infinity and everything at or below the mark become exactly the mark, so the
      // caller can test with one comparison.
      rows[r][c] = std::isfinite(v) && v > kNoHeightFloat ? v : kNoHeightFloat;
    }
  }
  CloseFileQuiet(f);
  return whole;
}

}  // namespace

// Checks the header and file size first, then reads the cells, then shifts the heights so that the
// lowest is 0. An error pending from earlier work is put aside and put back at the end, so failure
// is told by the result and not by QuietFileError.
bool LoadFloatInsert(const std::string& name, TFloatInsert& insert) {
  insert = TFloatInsert{};
  const int16_t keptError = QuietFileError;
  QuietFileError = 0;
  TReliefHeader h{};
  ReadReliefFileHeader(name, h);
  // The size check stands last and before the read: rows are allocated from the header's counts,
  // which must first be within the limits and matched by the file's length.
  bool loaded = QuietFileError == 0 && ReliefWithinLimits(h) && h.rows >= 2 && h.cellsPerRow >= 2 &&
                h.stepX > 0 && h.stepY > 0 && std::isfinite(h.stepX) && std::isfinite(h.stepY) &&
                (IsFloatRelief(h) || (h.zUnit > 0 && std::isfinite(h.zUnit))) &&
                GetFileByteSizeQuiet(name) >= ReliefFileBytes(h);
  loaded = loaded && ReadFloatInsertCells(name, h, insert.rows);
  QuietFileError = keptError;
  if (!loaded) {
    insert.rows.clear();
    return false;
  }
  // The lowest height the cells hold: a header that lies about it neither
  // lifts cells off nor sinks them.
  float lowest = -kNoHeightFloat;
  for (const std::vector<float>& row : insert.rows)
    for (const float v : row)
      if (v > kNoHeightFloat) lowest = std::min(lowest, v);
  if (!(lowest < -kNoHeightFloat)) lowest = 0;  // no cell with a height
  // Heights 2.5, 4 and none become 0, 1.5 and -1, with 2.5 kept in lowest so that a placement can
  // add it back.
  for (std::vector<float>& row : insert.rows)
    for (float& v : row) v = v > kNoHeightFloat ? v - lowest : kFloatInsertNoValue;
  h.originX = 0;
  h.originY = 0;
  insert.header = h;
  insert.lowest = lowest;
  return true;
}

// Relies on the form LoadFloatInsert leaves, where a height is 0 or more; a cleared insert gives
// false.
bool FloatInsertHasHeights(const TFloatInsert& insert) {
  for (const std::vector<float>& row : insert.rows)
    for (const float v : row)
      if (v >= 0) return true;
  return false;
}

void GetReliefSizeBox(const std::string& name, TVectorRecord& low, TVectorRecord& high) {
  TReliefHeader h{};
  ReadReliefFileHeader(name, h);
  h.originX = h.originY = 0;
  ComputeReliefExtentRecords(h, low, high);
}

// Finds the square of four cells around the point and blends them, first along x in both rows,
// then along y. The height is set only when the result is true.
bool InterpolateFloatInsert(const TFloatInsert& insert, double u, double v, double& height) {
  const TReliefHeader& h = insert.header;
  const double qu = u / h.stepX, qv = v / h.stepY;
  // The comparison is written so that not-a-number fails it; the index conversions below need
  // finite values.
  if (!(qu >= -kFloatInsertIndexSlack && qv >= -kFloatInsertIndexSlack)) return false;  // NaN too
  if (!(qu < h.cellsPerRow && qv < h.rows)) return false;
  // The slack assigns a point lying on a cell to the square before it: at 3.0 the column is 2 with
  // a fraction of 1. That lets a point on the last column still find a right neighbour.
  const int c = int(std::trunc(qu - kFloatInsertIndexSlack));
  const int r = int(std::trunc(qv - kFloatInsertIndexSlack));
  // With 5 rows, r = 0 takes stored rows 4 and 3, and r = 3 takes rows 1 and 0. A lower row of 0
  // would have no row above it and is refused below.
  const int lowerRow = int(h.rows) - 1 - r;  // stored rows run from the top
  if (c < 0 || c >= int(h.cellsPerRow) - 1 || lowerRow <= 0 || lowerRow > int(h.rows) - 1) return false;
  const std::vector<float>& lower = insert.rows[size_t(lowerRow)];
  const std::vector<float>& upper = insert.rows[size_t(lowerRow - 1)];
  const double a = lower[size_t(c)], b = lower[size_t(c + 1)], d = upper[size_t(c)], e = upper[size_t(c + 1)];
  // One gap refuses the whole square, even where its weight would be 0; blending in the -1 would
  // pull the height down.
  if (a < 0 || b < 0 || d < 0 || e < 0) return false;
  // The slack lets the fraction fall slightly below 0 or above 1, so it is clamped. With lower
  // cells 0 and 2, upper cells 4 and 6, fx 0.5 and fy 0.25, the height is 1 x 0.75 + 5 x 0.25 = 2.
  const double fx = std::clamp(qu - c, 0.0, 1.0), fy = std::clamp(qv - r, 0.0, 1.0);
  height = (a * (1 - fx) + b * fx) * (1 - fy) + (d * (1 - fx) + e * fx) * fy;
  return true;
}

void BuildInsertOutline(const TVectorRecord& position, const TVectorRecord& scale, const TVectorRecord& low,
                        const TVectorRecord& high, double angle, std::vector<TVectorRecord>& outline) {
  const float x0 = position.x + low.x * scale.x, y0 = position.y + low.y * scale.y;
  const float x1 = x0 + (high.x - low.x) * scale.x, y1 = y0 + (high.y - low.y) * scale.y;
  outline = {{kRecContourStart, x0, y0, 0},
             {kRecLinePoint, x1, y0, 0},
             {kRecLinePoint, x1, y1, 0},
             {kRecLinePoint, x0, y1, 0},
             {kRecLinePoint, x0, y0, 0}};
  // Without a turn the corners stay exactly as computed, free of rounding from the rotation.
  if (angle == 0) return;
  for (TVectorRecord& p : outline) {
    float x = p.x, y = p.y;
    RotatePointAboutPivot(x, y, position, angle);
    p.x = x;
    p.y = y;
  }
}

// Runs over the relief cells in the outline's box, turns each back into the insert and raises it
// where the insert is higher. The outline limits only this box; which cells inside it are hit is
// decided by InterpolateFloatInsert.
int64_t InsertFloatInsertIntoRelief(TReliefGrid& g, const TFloatInsert& insert, const TVectorRecord& position,
                                    const TVectorRecord& scale, double angle, bool addLowest, bool progress,
                                    const std::vector<TVectorRecord>& outline, const TFloatInsertRule& rule) {
  const TReliefHeader& h = g.header;
  if (outline.empty() || g.rowsFloat.size() < h.rows || insert.rows.empty()) return 0;
  if (!(h.stepX > 0) || !(h.stepY > 0)) return 0;
  for (const float v : {position.x, position.y, position.z, scale.x, scale.y, scale.z})
    if (!std::isfinite(v)) return 0;
  // Both plan scales are divisors below. A negative one is allowed here and mirrors the insert.
  if (scale.x == 0 || scale.y == 0 || !std::isfinite(angle)) return 0;
  double x0 = outline[0].x, x1 = x0, y0 = outline[0].y, y1 = y0;
  for (const TVectorRecord& p : outline) {
    x0 = std::min(x0, double(p.x)), x1 = std::max(x1, double(p.x));
    y0 = std::min(y0, double(p.y)), y1 = std::max(y1, double(p.y));
  }
  // The outline's box in cells, clipped to the relief.
  const auto inward = [&](double a) { return rule.edgeCells ? std::floor(a) : std::ceil(a); };
  // For box edges at 2.3 and 7.6 the scan takes cells 3 to 7, or 2 to 8 with edgeCells; the extra
  // cells must still pass the interpolation.
  const auto outward = [&](double a) { return rule.edgeCells ? std::ceil(a) : std::floor(a); };
  const double c0 = std::max(inward((x0 - h.originX) / h.stepX), 0.0);
  const double c1 = std::min(outward((x1 - h.originX) / h.stepX), double(h.cellsPerRow) - 1);
  const double r0 = std::max(inward((y0 - h.originY) / h.stepY), 0.0);
  const double r1 = std::min(outward((y1 - h.originY) / h.stepY), double(h.rows) - 1);
  if (!(c0 <= c1) || !(r0 <= r1)) return 0;
  // With the lowest height added, a file height t ends at t x scale z + position z, as the shift
  // made on loading cancels out.
  const double base = double(position.z) + (addLowest ? double(insert.lowest) * scale.z : 0.0);
  // The opposite angle undoes the turn: at 90 degrees a cell 5 mm above the position gets u = 5
  // and v = 0 before scaling.
  const double ca = std::cos(-angle), sa = std::sin(-angle);
  float start = 0, factor = 1;
  if (progress) BeginGeneratorProgress(start, factor, 0, float(r1 - r0 + 1));
  int64_t written = 0;
  for (int r = int(r1); r >= int(r0); --r) {
    std::vector<float>& row = g.rowsFloat[size_t(r)];
    const double dy = double(h.originY) + double(r) * h.stepY - position.y;
    for (int c = int(c0); c <= int(c1) && size_t(c) < row.size(); ++c) {
      const double dx = double(h.originX) + double(c) * h.stepX - position.x;
      // The cell turned back about the position into the insert's frame.
      const double u = (dx * ca - dy * sa) / scale.x, v = (dx * sa + dy * ca) / scale.y;
      double height = 0;
      if (!InterpolateFloatInsert(insert, u, v, height)) continue;
      const double value = height * scale.z;
      if (!(value > rule.leastHeight)) continue;
      // The lower bound stays just above the no-height mark, so a placed cell cannot turn into a
      // gap.
      const double cell = std::clamp(value + base, double(kNoHeightFloat) + 0.001, -double(kNoHeightFloat));
      if (float(cell) > row[size_t(c)]) row[size_t(c)] = float(cell);
      // Counts cells the insert covers, including those whose existing height was greater and
      // stayed.
      ++written;
    }
    // A stop leaves the rows already raised in the grid; the caller must discard them, as
    // InsertFloatReliefPlacement does.
    if (progress && GeneratorScanStopsAt(factor, start, float(r1 - r + 1))) break;
  }
  if (progress) EndGeneratorScan(true);
  return written;
}

bool InsertReliefFileIntoRelief(TReliefGrid& g, const TVectorRecord& position, const TVectorRecord& scale,
                                double angle, const std::string& name, bool addLowest, bool progress,
                                const std::vector<TVectorRecord>& outline) {
  TFloatInsert insert;
  if (!LoadFloatInsert(name, insert)) return false;
  InsertFloatInsertIntoRelief(g, insert, position, scale, angle, addLowest, progress, outline);
  return true;
}

void InsertReliefFileAtPoint(TReliefGrid& g, const TVectorRecord& position, const TVectorRecord& scale,
                             const TVectorRecord& low, const TVectorRecord& high, bool addLowest,
                             const std::string& name, double angle) {
  std::vector<TVectorRecord> outline;
  BuildInsertOutline(position, scale, low, high, angle, outline);
  InsertReliefFileIntoRelief(g, position, scale, angle, name, addLowest, false, outline);
}

void PlaceReliefPictureFloat(TReliefGrid& g, const TVectorRecord& position, const TVectorRecord& scale,
                             const TVectorRecord& low, const TVectorRecord& high, bool addLowest,
                             const std::string& name, double angle) {
  float dx = float(-(double(high.x) - low.x) / 2 * scale.x), dy = float(-(double(high.y) - low.y) / 2 * scale.y);
  // BuildInsertOutline turns about the corner, so the offset from centre to corner must be turned
  // by the same angle for the centre to stay on the position.
  RotateVectorAboutOrigin(dx, dy, angle);
  TVectorRecord corner = position;
  corner.x += dx;
  corner.y += dy;
  InsertReliefFileAtPoint(g, corner, scale, low, high, addLowest, name, angle);
}

void PlaceReliefPictureFloat(TReliefGrid& g, const TVectorRecord& position, const TVectorRecord& scale,
                             const TVectorRecord& low, const TVectorRecord& high, const TFloatInsert& insert,
                             double angle) {
  if (!(scale.x > 0) || !(scale.y > 0) || !std::isfinite(angle)) return;
  // The outline starts at corner + low x scale, so its middle lies at half of low + high. A box
  // from -1 to 39 is moved by -19, not -20.
  const double dx = -(double(low.x) + high.x) / 2 * scale.x, dy = -(double(low.y) + high.y) / 2 * scale.y;
  const double co = std::cos(angle), si = std::sin(angle);
  const TVectorRecord corner{position.type, float(position.x + dx * co - dy * si),
                             float(position.y + dx * si + dy * co), position.z};
  std::vector<TVectorRecord> outline;
  BuildInsertOutline(corner, scale, low, high, angle, outline);
  InsertFloatInsertIntoRelief(g, insert, corner, scale, angle, true, false, outline, kPictureInsertRule);
}

void InsertFloatReliefPlacement(const TVectorRecord& position, const TVectorRecord& scale, TReliefCombineMode mode,
                                const std::vector<TVectorRecord>& outline, bool addLowest, const std::string& name,
                                double angle) {
  TReliefGrid g;
  if (!CreateBlankReliefFromWork(g)) return;
  const bool read = InsertReliefFileIntoRelief(g, position, scale, angle, name, addLowest, true, outline);
  // LoadFloatInsert restores the earlier error value, so an unreadable file leaves no trace there;
  // the error set here blocks the commit and tells the caller.
  if (!read && QuietFileError == 0) QuietFileError = 1;
  if (ErrorCode != 0 || QuietFileError != 0) {
    FreeFloatReliefRows(g);
    return;
  }
  CommitFloatReliefToWork(g, 1, mode);
}

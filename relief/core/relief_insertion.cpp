// Placing a relief file into the work buffer.
// Sections: the insert; the outline; the insertion; the insert copy.
#include "relief/core/relief_insertion.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "frame/defaults.h"
#include "frame/file_helpers.h"
#include "frame/messages.h"
#include "frame/program_state.h"
#include "frame/quiet_files.h"
#include "frame/progress_bar.h"
#include "frame/system_services.h"
#include "model/geometry_2d.h"
#include "relief/core/current_relief.h"
#include "relief/core/relief_files.h"
#include "relief/core/relief_generator_support.h"
#include "relief/core/relief_open_save.h"
#include "relief/core/relief_rasterizer.h"
#include "relief/core/relief_screen.h"
#include "ui/common_dialogs.h"
#include "ui/packed_relief_decoder.h"

namespace {

// Below this quotient of a cell index a point lies before the insert's
// first column or row (the interpolation reads the cell from 0.001 of a
// step before its place).
constexpr double kInsertIndexSlack = 0.001;
// Bounds of a cell the insertion writes. Both fit int16_t, so the narrowing cast at the write
// loses nothing.
constexpr int32_t kInsertLowestWritten = -32766;
constexpr int32_t kInsertHighestWritten = 32767;
// The crossings of a scan line with the rectangle, retry shift in step Y.
constexpr float kInsertScanShift = 1.0f / 20;
constexpr const char* kPackedReliefExtension = ".HRP";

// Limits v while it is still a double, because casting one outside the int32_t range is undefined.
// 40000 gives 32767, -50000 gives -32766; between the limits the cast drops any fraction.
int32_t SaturateInsertCell(double v) {
  if (!(v > kInsertLowestWritten)) return kInsertLowestWritten;  // NaN too
  if (v > kInsertHighestWritten) return kInsertHighestWritten;
  return int32_t(v);
}

}  // namespace

// --- the insert ------------------------------------------------------------------------------------

bool LoadInsertRelief(const std::string& name, TInsertRelief& insert) {
  insert = TInsertRelief{};
  // The caller's error code is set aside and cleared, so that the test below sees only errors of
  // this load. It is put back before either return, which leaves the return value as the only sign
  // of failure.
  const int16_t keptError = QuietFileError;
  QuietFileError = 0;
  TReliefHeader h{};
  ReadReliefFileHeader(name, h);
  // A header that states more cells than its file holds is not trusted:
  // its rows would be allocated before a byte of them is read.
  bool loaded = QuietFileError == 0 && ReliefWithinLimits(h) && GetFileByteSizeQuiet(name) >= ReliefFileBytes(h);
  // The cells are read only once the header has passed, as && stops at the first failure. Float
  // cells are converted on loading, so the interpolation handles 16-bit rows only.
  loaded = loaded && (IsFloatRelief(h) ? LoadFloatReliefAs16(name, insert.grid) : LoadReliefFile16(name, insert.grid));
  QuietFileError = keptError;
  if (!loaded) return false;
  TReliefHeader& g = insert.grid.header;
  // What the interpolation relies on: it takes row indices from the header's row count and divides
  // by the steps. A NaN step fails the > 0 test, an infinite one needs isfinite.
  loaded = g.rows >= 1 && g.cellsPerRow >= 1 && insert.grid.rows16.size() == g.rows && g.stepX > 0 &&
           g.stepY > 0 && std::isfinite(g.stepX) && std::isfinite(g.stepY) && std::isfinite(g.zUnit);
  if (!loaded) {
    FreeReliefRows(insert.grid);
    return false;
  }
  // With a zero origin, places in the insert are counted from its own corner. This comes before
  // the header is copied, so that insert.header and the grid's header agree.
  g.originX = 0;
  g.originY = 0;
  insert.header = g;
  return true;
}

namespace {

// The interpolation at insert index coordinates (column qu, row qv counted
// from the bottom row).
inline int32_t InterpolateInsertAtIndex(const TInsertRelief& insert, double qu, double qv, double k) {
  const TReliefHeader& h = insert.header;
  const int columns = h.cellsPerRow, rows = h.rows;
  if (!(qu >= -kInsertIndexSlack && qv >= -kInsertIndexSlack)) return kNoInsertValue;  // NaN too
  if (!(qu < columns && qv < rows)) return kNoInsertValue;
  // The slack makes a point exactly on a column use the cell before it, with fx = 1. In an insert
  // of 5 columns qu = 4 gives a = 3, so the last column can still be reached, while qu = 4.5 gives
  // a = 4 and is refused for want of a right neighbour. At qu = 0 truncation toward zero keeps a
  // at 0.
  const int a = int(std::trunc(qu - kInsertIndexSlack));
  const int j = int(std::trunc(qv - kInsertIndexSlack));
  // The insert's rows are stored from the top down, while j counts from the bottom. With 10 rows
  // and qv = 2.5, j is 2, the lower row is 7 and the upper one 6. Row 0 has none above it, so b =
  // 0 is refused.
  const int b = rows - 1 - j;
  if (a < 0 || a >= columns - 1 || b <= 0 || b > rows - 1) return kNoInsertValue;
  assert(size_t(b) < insert.grid.rows16.size());
  const int16_t* lower = insert.grid.rows16[size_t(b)].data() + a;
  const int16_t* upper = insert.grid.rows16[size_t(b - 1)].data() + a;
  assert(size_t(a) + 1 < insert.grid.rows16[size_t(b)].size());
  // One corner without height voids the whole patch; a blend with the marker value would give a
  // false height.
  if (lower[0] == kNoHeightCell || lower[1] == kNoHeightCell || upper[0] == kNoHeightCell ||
      upper[1] == kNoHeightCell)
    return kNoInsertValue;
  // Heights are taken above the header's lowest cell, so the insert's base counts as 0. The
  // widening to 32 bits keeps the differences from overflowing.
  const int32_t lowest = h.lowestCell;
  const int32_t c0 = lower[0] - lowest, c1 = lower[1] - lowest, d0 = upper[0] - lowest, d1 = upper[1] - lowest;
  // The OR has its sign bit set when at least one difference is negative, that is, when a cell
  // lies below the lowest one the header states.
  if ((c0 | c1 | d0 | d1) < 0) return kNoInsertValue;
  // Blends along the lower and the upper row, then between the two. With c0 = 10, c1 = 20, d0 =
  // 30, d1 = 40, fx = 0.5 and fy = 0.25, g is 15, hh is 35 and the result 20 * k. The slack lets
  // fx and fy stray about 0.001 outside 0 to 1.
  const double fx = qu - a, fy = qv - j;
  const double g = c0 + (c1 - c0) * fx;
  const double hh = d0 + (d1 - d0) * fx;
  const double value = std::nearbyint((g + (hh - g) * fy) * k);
  // No number (a level cell times an infinite factor) is no height.
  if (std::isnan(value)) return kNoInsertValue;
  // Far beyond any cell; the caller limits what it writes.
  return int32_t(std::clamp(value, -1e9, 1e9));
}

}  // namespace

// u and v are distances from the insert's corner in its own unscaled units. The steps must not be
// zero, which LoadInsertRelief ensures.
int32_t InterpolateInsertCell(const TInsertRelief& insert, double u, double v, double k) {
  return InterpolateInsertAtIndex(insert, u / insert.header.stepX, v / insert.header.stepY, k);
}

// The box is that of the relief moved to the origin, so it tells size rather than place. An error
// from the read is not passed on, since QuietFileError gets its earlier value back.
void GetReliefFileSizeBox(const std::string& name, TVectorRecord& low, TVectorRecord& high) {
  const int16_t keptError = QuietFileError;
  TReliefHeader h{};
  ReadReliefFileHeader(name, h);
  QuietFileError = keptError;
  h.originX = 0;
  h.originY = 0;
  h.originZ = 0;
  ComputeReliefHeaderBox(h, low, high, false);
}

// --- the outline ----------------------------------------------------------------------------------

namespace {

// The first corner is repeated to close the figure, and the contour start record keeps each
// rectangle apart from the one before.
void AppendOutlineRectangle(std::vector<TVectorRecord>& outline, double x0, double y0, double x1, double y1) {
  const float xs[5] = {float(x0), float(x1), float(x1), float(x0), float(x0)};
  const float ys[5] = {float(y0), float(y0), float(y1), float(y1), float(y0)};
  for (int i = 0; i < 5; ++i) outline.push_back(TVectorRecord{i == 0 ? kRecContourStart : kRecLinePoint, xs[i], ys[i], 0});
}

}  // namespace

// Appends the frame, two insets of it by one and two pixels, then the level lines. The rectangles
// must stay first: the insertion reads only the leading kPlacementFrameRecords records as its
// border.
void BuildReliefPlacementOutline(const TVectorRecord& position, const TVectorRecord& scale, const TVectorRecord& low,
                                 const TVectorRecord& high, double angle, double pixel,
                                 const std::vector<TVectorRecord>& levels, std::vector<TVectorRecord>& outline) {
  outline.clear();
  const double x0 = double(low.x) + position.x, y0 = double(low.y) + position.y;
  // With low.x = 0, high.x = 50, position.x = 10 and scale.x = 2, the frame runs from 10 to 110.
  // With scale.x = -1 it runs from 10 down to -40, and the inset's sign turns with it.
  const double x1 = x0 + (double(high.x) - low.x) * scale.x, y1 = y0 + (double(high.y) - low.y) * scale.y;
  // An inset keeps its corners in order whichever way the scale points.
  const double ix = x1 >= x0 ? pixel : -pixel, iy = y1 >= y0 ? pixel : -pixel;
  AppendOutlineRectangle(outline, x0, y0, x1, y1);
  AppendOutlineRectangle(outline, x0 + ix, y0 + iy, x1 - ix, y1 - iy);
  AppendOutlineRectangle(outline, x0 + 2 * ix, y0 + 2 * iy, x1 - 2 * ix, y1 - 2 * iy);
  const size_t n = std::min(levels.size(), size_t(kOutlineLevelRecordMax));
  for (size_t i = 0; i < n; ++i) {
    TVectorRecord r = levels[i];
    r.x = float((double(r.x) - low.x) * scale.x + position.x);
    r.y = float((double(r.y) - low.y) * scale.y + position.y);
    outline.push_back(r);
  }
  // The turn is about position, not about the middle of the frame, and comes after scaling. The
  // insertion undoes the two in the opposite order.
  if (angle != 0)
    for (TVectorRecord& r : outline) {
      float x = r.x, y = r.y;  // copies: the records are packed
      RotatePointAroundCentre(x, y, position, angle);
      r.x = x;
      r.y = y;
    }
}

// --- the insertion --------------------------------------------------------------------------------

void InsertLoadedReliefIntoWorkBuffer(TReliefGrid& work, int& rowIndex, const TVectorRecord& position,
                                      const TVectorRecord* outline, bool progress, bool showSpans, bool addLowest,
                                      const TInsertRelief& insert, const TVectorRecord& scale, double angle) {
  // The z unit and both plane scales are divisors further down, so a zero in one of them ends the
  // call with nothing written.
  const TReliefHeader& w = work.header;
  if (work.rows16.empty() || !(w.zUnit != 0) || !(scale.x != 0) || !(scale.y != 0)) return;
  float x0 = kBoxStartValue, y0 = kBoxStartValue, x1 = -kBoxStartValue, y1 = -kBoxStartValue;
  for (int i = 0; i < kPlacementFrameRecords; ++i) {
    const float x = outline[i].x, y = outline[i].y;  // copies: the records are packed
    x0 = std::min(x0, x);
    y0 = std::min(y0, y);
    x1 = std::max(x1, x);
    y1 = std::max(y1, y);
  }
  // Clipped to the relief; nothing left writes nothing.
  const float rx0 = w.originX, ry0 = w.originY;  // copies: the header is packed
  // The far edge is the place of the last cell, hence the minus one: 101 cells at step 0.5 from 0
  // end at 50.
  const double rx1 = double(rx0) + (double(w.cellsPerRow) - 1) * w.stepX;
  const double ry1 = double(ry0) + (double(w.rows) - 1) * w.stepY;
  if (!(x1 >= rx0 && x0 <= rx1 && y1 >= ry0 && y0 <= ry1)) return;  // NaN too
  TExtentsPair box{};
  box.minCorner = TPointRecord{1, std::max(x0, rx0), std::max(y0, ry0)};
  box.maxCorner = TPointRecord{5, std::min(x1, float(rx1)), std::min(y1, float(ry1))};

  const double uw = w.zUnit, ui = insert.header.zUnit, sz = scale.z;
  // k turns insert cells into work cells. With units of 0.01 and 0.005 and a z scale of 1.5 it is
  // 3, so a point 20 cells above the insert's lowest rises 60 work cells.
  const double k = ui / uw * sz;
  // The base offset in work cells: position.z = 2 at a unit of 0.005 gives 400. The interpolation
  // measures from the insert's lowest cell, so addLowest puts its lowest height back, scaled.
  double o = std::nearbyint(double(position.z) / uw);
  if (addLowest) o += std::nearbyint(double(insert.header.lowestHeight) * sz / uw);
  o = std::clamp(o, -1e9, 1e9);

  float start = 0, end = 0, progressStart = 0, factor = 1;
  GetGeneratorScanRange(start, end, w, box);
  if (progress) BeginGeneratorProgress(progressStart, factor, start, end);
  std::vector<TCrossingEntry> crossings(kCrossingEntries);
  // The opposite angle turns work places back into the insert's unrotated axes.
  const double cosA = std::cos(-angle), sinA = std::sin(-angle);
  const int64_t lines = CountScanLines(w, start, end);
  for (int64_t line = 0; line < lines; ++line) {
    // Computed from the line number, not by repeated subtraction, so rounding errors do not add up
    // over many lines.
    const float y = float(double(start) - double(line) * w.stepY);
    int16_t n = 0;
    ListRowCrossings(outline, kPlacementFrameRecords, crossings.data(), y, float(w.stepY * kInsertScanShift), n);
    if (n > 0) {
      // May change the caller's rowIndex, so the row pointer is fetched only afterwards. Sampling
      // then uses rowY, the exact place of that row, instead of the scan line's y.
      SelectReliefRowIndexAtY(work, rowIndex, y);
      assert(size_t(rowIndex) < work.rows16.size());
      int16_t* row = work.rows16[size_t(rowIndex)].data();
      const double rowY = double(w.originY) + double(rowIndex) * w.stepY;
      const int screenRow = showSpans ? WorldYToScreenRow(y) : 0;
      for (;;) {
        // Takes crossings in pairs from the right: 40, 30, 20 and 10 give the spans 30 to 40, then
        // 10 to 20. Each one used is marked unavailable, an index of n or more means none is left,
        // and an odd one over is dropped.
        int16_t right = 0, left = 0;
        FindLargestCrossingIndex(crossings.data(), n, right);
        if (right >= n) break;
        crossings[size_t(right)].available = 0;
        FindLargestCrossingIndex(crossings.data(), n, left);
        if (left >= n) break;
        crossings[size_t(left)].available = 0;
        int c = RoundCellIndex((double(crossings[size_t(left)].value) - w.originX) / w.stepX);
        int d = RoundCellIndex((double(crossings[size_t(right)].value) - w.originX) / w.stepX);
        // A span wholly beside the relief is skipped, but the loop goes on, since another pair may
        // still meet it. The others are cut to valid columns, which the unchecked row[i] below
        // depends on.
        if (c >= int(w.cellsPerRow) || d < 0) continue;
        c = std::max(c, 0);
        d = std::min(d, int(w.cellsPerRow) - 1);
        // The span's first cell turned back into the insert's index space,
        // then one work column further is a fixed step there.
        const double dx = double(w.originX) + double(c) * w.stepX - position.x, dy = rowY - position.y;
        const double tx = angle != 0 ? dx * cosA - dy * sinA : dx, ty = angle != 0 ? dx * sinA + dy * cosA : dy;
        const double qu0 = tx / scale.x / insert.header.stepX, qv0 = ty / scale.y / insert.header.stepY;
        // The insert index gained per work column. With a work step of 0.5, scale 2, insert step
        // 0.25 and no angle, du is 1 and dv 0.
        const double du = (angle != 0 ? w.stepX * cosA : double(w.stepX)) / scale.x / insert.header.stepX;
        const double dv = (angle != 0 ? w.stepX * sinA : 0.0) / scale.y / insert.header.stepY;
        for (int i = c; i <= d; ++i) {
          // This n is the distance from the span's first cell and hides the crossing count of the
          // same name. Multiplying it by the step avoids summing rounding errors.
          const double n = double(i - c);
          const int32_t value = InterpolateInsertAtIndex(insert, qu0 + n * du, qv0 + n * dv, k);
          // Points at the insert's lowest height write nothing, so its flat base leaves the buffer
          // alone. kNoInsertValue is caught here too, provided it stays a value that is not
          // positive.
          if (value <= 0) continue;
          const int32_t cell = SaturateInsertCell(double(value) + o);
          // The higher cell wins, so overlapping inserts give the same buffer in whichever order
          // they are placed.
          if (cell > row[i]) row[i] = int16_t(cell);
        }
        if (showSpans) DrawRowSpanOnScreen(w, c, d, screenRow);
      }
    }
    // Esc is polled only when progress is shown. It stops the scan with the rows done so far kept
    // in the buffer, and ErrorCode 1 is the only sign of it.
    if (progress) {
      StepGeneratorProgress(factor, progressStart, y);
      if (CheckEscapeAbort() != 0) {
        ErrorCode = 1;
        break;
      }
    }
  }
  if (progress) ClearProgressBox();
}

// False means only that the insert could not be loaded. An insertion stopped by Esc or lying
// outside the relief still gives true.
bool InsertReliefIntoWorkBuffer(TReliefGrid& work, int& rowIndex, const TVectorRecord& position,
                                const TVectorRecord* outline, bool progress, bool showSpans, bool addLowest,
                                const std::string& insertName, const TVectorRecord& scale, double angle) {
  TInsertRelief insert;
  if (!LoadInsertRelief(insertName, insert)) return false;
  InsertLoadedReliefIntoWorkBuffer(work, rowIndex, position, outline, progress, showSpans, addLowest, insert, scale,
                                   angle);
  return true;
}

void InsertReliefIntoCurrentRelief(const TVectorRecord& position, const TVectorRecord& scale, TReliefCombineMode mode,
                                   const TVectorRecord* outline, bool showSpans, bool addLowest,
                                   const std::string& insertName, double angle) {
  TReliefGrid work;
  int rowIndex = 0;
  if (!OpenReliefWorkBuffer(work, rowIndex)) return;
  // Filling the buffer does not depend on mode; it is handed on only at the close, which follows
  // whatever the insertion returned.
  InsertReliefIntoWorkBuffer(work, rowIndex, position, outline, true, showSpans, addLowest, insertName, scale, angle);
  CloseReliefWorkBuffer(work, 0, mode);
}

void StampReliefFileIntoWorkBuffer(TReliefGrid& work, int& rowIndex, const TVectorRecord& position, bool showSpans,
                                   const TVectorRecord& low, const TVectorRecord& high, const std::string& insertName,
                                   const TVectorRecord& scale, double angle) {
  std::vector<TVectorRecord> outline;
  // With no pixel width the three rectangles coincide, and no level lines are needed. The file is
  // loaded anew at each call; for many stamps of one file, LoadInsertRelief once and
  // InsertLoadedReliefIntoWorkBuffer for each avoid that.
  BuildReliefPlacementOutline(position, scale, low, high, angle, 0, {}, outline);
  InsertReliefIntoWorkBuffer(work, rowIndex, position, outline.data(), false, showSpans, true, insertName, scale,
                             angle);
}

void StampReliefFileCentred(TReliefGrid& work, int& rowIndex, const TVectorRecord& position, bool showSpans,
                            const TVectorRecord& low, const TVectorRecord& high, const std::string& insertName,
                            const TVectorRecord& scale, double angle) {
  // Half the scaled size leads back from the centre to the corner: a 40 by 20 insert centred on
  // (100, 100) starts at (80, 90). This shift is turned by the same angle as the outline, which
  // keeps the centre in place.
  float dx = float(-(double(high.x) - low.x) / 2 * scale.x), dy = float(-(double(high.y) - low.y) / 2 * scale.y);
  RotateVectorAboutOrigin(dx, dy, angle);
  TVectorRecord corner = position;
  corner.x += dx;
  corner.y += dy;
  StampReliefFileIntoWorkBuffer(work, rowIndex, corner, showSpans, low, high, insertName, scale, angle);
}

// --- the insert copy --------------------------------------------------------------------------------

void LoadReliefIntoInsertFile(std::string& name) {
  // Searching for the backslash as well keeps a dot in a folder name from passing for an
  // extension: in A.B\FILE the backslash is found last, and the extension stays empty.
  const size_t dot = name.find_last_of(".\\");
  std::string extension = dot != std::string::npos && name[dot] == '.' ? name.substr(dot) : "";
  UpperCaseString(extension);
  if (extension == kPackedReliefExtension) DecodePackedReliefFile(name, kInsertCopyName);
  else if (CopyFileInBlocksWithProgress(name, kInsertCopyName)) DeleteFileIfExists(kInsertCopyName);  // true: failed
  NormaliseReliefRange(kInsertCopyName);
  // The caller's variable now names the copy, so later steps work on that and not on the chosen
  // file. It is set even when the copying failed.
  name = kInsertCopyName;
}

// The segment area.
// Sections: cells; caps and bands; segments and polylines; the
// computation; the dialog; entry and replay.
#include "relief/textures/segment_area.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <memory>

#include "frame/checked_files.h"
#include "frame/defaults.h"
#include "frame/math_constants.h"
#include "frame/messages.h"
#include "frame/progress_bar.h"
#include "frame/quiet_files.h"
#include "model/record_stream.h"
#include "model/vector_store.h"
#include "relief/core/current_relief.h"
#include "relief/core/relief_files.h"
#include "relief/core/relief_generator_support.h"
#include "relief/core/relief_rasterizer.h"
#include "relief/core/relief_screen.h"
#include "relief/core/relief_work_buffer.h"
#include "relief/editing/relief_picking.h"
#include "relief/operations/relief_along_path.h"
#include "ui/common_dialogs.h"
#include "view/curves_to_lines.h"

// --- cells ------------------------------------------------------------------------------------------

double ComputeCornerThreshold() {
  // Two unit vectors whose directions differ by D degrees add up to a vector of length 2 sin((180
  // - D) / 2): 2 straight on, about 1.414 at a right angle, 0 at a reversal. The square is
  // returned so that StampSegment can compare without taking a root.
  const double s = 2 * std::sin((180 - kSegmentCornerDegrees) / 2 * kDegree);
  return s * s;
}

// Takes one cell by rounding, without interpolation. A point off the grid gets the nearest edge
// cell through the clamps, and an empty base counts as 0. The steps are divisors, so callers test
// SegmentSweepUsable first.
int32_t SegmentBaseAt(const TSegmentSweep& s, float x, float y) {
  const TReliefHeader& h = s.work->header;
  const auto& base = *s.base;
  if (base.empty() || base[0].empty()) return 0;
  const int c = std::clamp(RoundCellIndex((double(x) - h.originX) / h.stepX), 0, int(base[0].size()) - 1);
  const int k = std::clamp(RoundCellIndex((double(y) - h.originY) / h.stepY), 0, int(base.size()) - 1);
  return base[size_t(k)][size_t(c)];
}

// Looks the height up without interpolation: with step 0.5 a distance of 1.2 gives 2.4, cut to
// entry 2. From the profile's length on the end height holds, and the negated comparison sends a
// NaN distance there too, before it could become an index.
float SegmentProfileHeight(const TProfileTable& t, double d) {
  if (!(d < t.length)) return t.endHeight;
  const double index = std::max(d, 0.0) / t.step;
  // The cap keeps a quotient rounded upwards near the profile's end inside the table.
  return t.heights[size_t(std::min(index, double(kProfileTableHeights - 1)))];
}

namespace {

// The cell takes base + the height in Z units when that is higher.
void RaiseSegmentCell(int16_t& cell, int32_t base, float height, float zUnit) {
  // With base 100, height 0.26 and a Z unit of 0.01 the height is 26 units, so the cell becomes
  // 126 unless it already stands at 126 or more. Since a cell can only rise, overlapping caps,
  // bands and fills may be stamped in any order.
  const double units = std::nearbyint(double(height) / zUnit);
  // True for NaN alone, which must not reach the conversion to an integer.
  if (!(units == units)) return;
  // The lower bound stays above -32767, because cells at or below that value are read as having no
  // height.
  const double v = std::clamp(double(base) + units, -32766.0, 32767.0);
  if (int16_t(v) > cell) cell = int16_t(v);
}

// The distance from (x, y) to the segment a..b: perpendicular where the
// foot lies on it, else to b.
double SegmentDistance(double x, double y, const TVectorRecord& a, const TVectorRecord& b) {
  const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
  const double squared = dx * dx + dy * dy;
  // A segment of no length has no foot to compute, so it falls through to the distance from b,
  // which is then the same point as a.
  if (squared > 0) {
    const double t = ((x - a.x) * dx + (y - a.y) * dy) / squared;
    // The cross product divided by the length is the perpendicular distance. For a (0, 0), b (10,
    // 0) and the point (4, 3), t is 0.4 and the result 30 / 10 = 3. The point (13, 4) has t = 1.3
    // and gets its distance from b, which is 5. This is what rounds the profile in the wedge
    // behind a gentle joint.
    if (t >= 0 && t <= 1) return std::fabs((x - a.x) * dy - (y - a.y) * dx) / std::sqrt(squared);
  }
  return std::hypot(x - b.x, y - b.y);
}

// The steps and the Z unit are divisors in the stamping code, and the row and column counts minus
// one serve as upper limits there, so none of them may be zero.
bool SegmentSweepUsable(const TSegmentSweep& s) {
  const TReliefHeader& h = s.work->header;
  return h.stepX > 0 && h.stepY > 0 && h.zUnit > 0 && !s.work->rows16.empty() && h.cellsPerRow > 0;
}

}  // namespace

// --- caps and bands --------------------------------------------------------------------------------------

void StampRoundCap(const TSegmentSweep& s, const TVectorRecord& p) {
  if (!SegmentSweepUsable(s)) return;
  TReliefGrid& g = *s.work;
  const TReliefHeader& h = g.header;
  const double radius = s.profile->length;
  // The whole cap stands on the base height under its centre, while a band takes the base cell by
  // cell. On sloping ground the two can therefore differ where they meet.
  const int32_t base = SegmentBaseAt(s, p.x, p.y);
  const int lastRow = int(g.rows16.size()) - 1, lastColumn = int(h.cellsPerRow) - 1;
  // Rounding inwards with ceil and floor keeps to rows and columns within the radius, then the
  // range is cut to the grid. A cap wholly outside ends up with low above high and the loops do
  // nothing.
  const int kLow = std::max(RoundCellIndex(std::ceil((p.y - radius - h.originY) / h.stepY)), 0);
  const int kHigh = std::min(RoundCellIndex(std::floor((p.y + radius - h.originY) / h.stepY)), lastRow);
  const int cLow = std::max(RoundCellIndex(std::ceil((p.x - radius - h.originX) / h.stepX)), 0);
  const int cHigh = std::min(RoundCellIndex(std::floor((p.x + radius - h.originX) / h.stepX)), lastColumn);
  for (int k = kHigh; k >= kLow; --k) {
    int16_t* row = g.rows16[size_t(k)].data();
    const double y = double(h.originY) + double(k) * h.stepY;
    // Starts as an inverted span, so a row on which no cell lies within the radius is not drawn.
    int first = cHigh + 1, last = cLow - 1;
    for (int c = cLow; c <= cHigh; ++c) {
      const double d = std::hypot(double(h.originX) + double(c) * h.stepX - p.x, y - p.y);
      if (d > radius) continue;
      // A cell exactly on the radius still belongs to the cap, so the index is held at the last
      // entry. The table is read directly, without the end height that SegmentProfileHeight uses
      // from the length on.
      const size_t index = size_t(std::min(d / s.profile->step, double(kProfileTableHeights - 1)));
      RaiseSegmentCell(row[c], base, s.lowerLimit + s.profile->heights[index], h.zUnit);
      first = std::min(first, c), last = std::max(last, c);
    }
    if (s.echo && first <= last) DrawRowSpanOnScreen(h, first, last, WorldYToScreenRow(float(y)));
  }
}

// Fills a convex outline row by row from the top down, each cell by its distance from the segment
// a..b. False means that Esc stopped it; an outline with nothing to fill returns true.
bool FillBandOutline(const TSegmentSweep& s, const TVectorRecord* outline, int n, const TVectorRecord& a,
                     const TVectorRecord& b) {
  if (!SegmentSweepUsable(s) || n < 3) return true;
  TReliefGrid& g = *s.work;
  const TReliefHeader& h = g.header;
  float top = outline[0].y, bottom = outline[0].y;
  // fmax and fmin pass over a NaN when the other value is a number, so one bad vertex does not
  // spoil the limits.
  for (int i = 1; i < n; ++i) top = std::fmax(top, outline[i].y), bottom = std::fmin(bottom, outline[i].y);
  if (!std::isfinite(top) || !std::isfinite(bottom)) return true;
  const int lastColumn = int(h.cellsPerRow) - 1;
  int k = ReliefRowIndexAtY(g, SnapYToGridRow(h, top));
  for (; k >= 0; --k) {
    const double y = double(h.originY) + double(k) * h.stepY;
    // Half a step of slack below the outline lets the row nearest its lower edge be tried as well.
    if (y < double(bottom) - h.stepY / 2 || y < h.originY) break;
    // The crossings of the row line with the outline's edges; an odd count
    // moves the line up a little.
    double line = y, low = 0, high = 0;
    int crossings = 0;
    // Only the line used for the crossings moves. The cells keep the row's own y, so a retry does
    // not alter their distances or the row they are written to.
    for (int attempt = 0; attempt <= kSegmentBandRetries; ++attempt, line += h.stepY * kScanShiftPerRow) {
      crossings = 0;
      for (int i = 0; i < n; ++i) {
        const TVectorRecord &p = outline[i], &q = outline[(i + 1) % n];
        // A level edge would divide by zero. It is not needed, because the edges next to it supply
        // the crossings at its two ends.
        if (p.y == q.y) continue;
        const double t = (line - p.y) / (double(q.y) - p.y);
        // Both ends count, so a line through a vertex meets the two edges that share it and the
        // count stays even. Rounding can lose one of them, which is what the retries are for. The
        // negated test also drops a NaN.
        if (!(t >= 0 && t <= 1)) continue;
        const double x = p.x + t * (double(q.x) - p.x);
        low = crossings == 0 ? x : std::min(low, x);
        high = crossings == 0 ? x : std::max(high, x);
        ++crossings;
      }
      if (crossings % 2 == 0) break;
    }
    // The outline is convex: its span on the row runs from the smallest
    // crossing to the largest (a line through a vertex counts it twice).
    if (crossings >= 2 && crossings % 2 == 0) {
      // The ends go to the nearest cell, so a span can reach up to half a cell past the outline.
      // Such cells beyond the profile's length get its end height.
      const int left = std::max(RoundCellIndex((low - h.originX) / h.stepX), 0);
      const int right = std::min(RoundCellIndex((high - h.originX) / h.stepX), lastColumn);
      if (left <= right) {
        int16_t* row = g.rows16[size_t(k)].data();
        const auto& baseRow = (*s.base)[size_t(std::min<size_t>(size_t(k), s.base->size() - 1))];
        for (int c = left; c <= right; ++c) {
          const double d = SegmentDistance(double(h.originX) + double(c) * h.stepX, y, a, b);
          const int32_t base = size_t(c) < baseRow.size() ? baseRow[size_t(c)] : 0;
          RaiseSegmentCell(row[c], base, s.lowerLimit + SegmentProfileHeight(*s.profile, d), h.zUnit);
        }
        if (s.echo) DrawRowSpanOnScreen(h, left, right, WorldYToScreenRow(float(y)));
      }
    }
    // Asked once per row. ErrorCode carries the stop outwards: StampSegment, SweepPolyline and the
    // loop reading the records all test it.
    if (CheckEscapeAbort() != 0) {
      ErrorCode = 1;
      return false;
    }
  }
  return true;
}

// --- segments and polylines ------------------------------------------------------------------------------

namespace {

// The left normal of a..b with length L; false for a segment of no length.
bool SegmentNormal(const TVectorRecord& a, const TVectorRecord& b, double length, double& nx, double& ny) {
  // For a direction of (3, 4) and length 10 the result is (-8, 6), which points to the left of
  // travel. When false is returned, nx and ny keep their former values.
  const double dx = double(b.x) - a.x, dy = double(b.y) - a.y, s = std::hypot(dx, dy);
  if (!(s > 0)) return false;
  nx = -dy / s * length;
  ny = dx / s * length;
  return true;
}

TVectorRecord SegmentOffset(const TVectorRecord& p, double dx, double dy) {
  return {kRecLinePoint, float(p.x + dx), float(p.y + dy), 0};
}

}  // namespace

// Stamps the band from p0 to p1 and closes it at p1, either with a round cap or with a wedge
// towards next. The start at p0 is left to the previous call or to the first cap of SweepPolyline.
// With final set, next is not read.
void StampSegment(const TSegmentSweep& s, const TVectorRecord& p0, const TVectorRecord& p1,
                  const TVectorRecord& next, bool final) {
  if (ErrorCode != 0 || !SegmentSweepUsable(s)) return;
  const double length = s.profile->length;
  const double dx = double(p1.x) - p0.x, dy = double(p1.y) - p0.y, segment = std::hypot(dx, dy);
  // Too short for a dependable direction: at half a cell or less a cap at p0 stands for the whole
  // segment. The negated comparison also catches a NaN length.
  if (!(segment > s.work->header.stepX / 2)) {
    StampRoundCap(s, p0);
    return;
  }
  double nx = 0, ny = 0;
  SegmentNormal(p0, p1, length, nx, ny);
  bool corner = final;
  double mx = 0, my = 0;
  if (!corner) {
    const double ex = double(next.x) - p1.x, ey = double(next.y) - p1.y, following = std::hypot(ex, ey);
    // The following segment is too short to tell which way the line turns, so p1 is treated as a
    // corner and gets a full cap.
    if (!(following >= kSegmentShortest)) {
      corner = true;
    } else {
      // The squared length of the sum of both unit directions is 4 straight on, 2 at a right angle
      // and 0 at a reversal. A smaller value means a sharper turn, hence the comparison with less
      // than.
      const double ux = dx / segment + ex / following, uy = dy / segment + ey / following;
      corner = ux * ux + uy * uy < s.cornerThreshold;
      SegmentNormal(p1, next, length, mx, my);
    }
  }
  if (corner) {
    // The corners run around the rectangle, left and right of p0, then right and left of p1, so
    // that neighbours in the array are edges of the band.
    const TVectorRecord band[4] = {SegmentOffset(p0, nx, ny), SegmentOffset(p0, -nx, -ny),
                                   SegmentOffset(p1, -nx, -ny), SegmentOffset(p1, nx, ny)};
    // The cap rounds off the end and covers the open outer side of a sharp turn. It is left out
    // after Esc.
    if (FillBandOutline(s, band, 4, p0, p1)) StampRoundCap(s, p1);
    return;
  }
  // A gentle joint: the band closed by a wedge on the outer side of the turn.
  const bool leftTurn = dx * (double(next.y) - p0.y) - dy * (double(next.x) - p0.x) > 0;
  const TVectorRecord centre = {kRecLinePoint, p1.x, p1.y, 0};
  if (leftTurn) {
    // On a left turn the gap opens on the right, between the right normals of the two segments at
    // p1. The points centre, p1 - m and p1 - n span the wedge that fills it.
    const TVectorRecord outline[6] = {SegmentOffset(p1, nx, ny),   centre, SegmentOffset(p1, -mx, -my),
                                      SegmentOffset(p1, -nx, -ny), SegmentOffset(p0, -nx, -ny),
                                      SegmentOffset(p0, nx, ny)};
    FillBandOutline(s, outline, 6, p0, p1);
  } else {
    // The mirrored case: the gap lies on the left, so the wedge runs from p1 + n over p1 + m to
    // the centre.
    const TVectorRecord outline[6] = {SegmentOffset(p1, mx, my),   centre, SegmentOffset(p1, -nx, -ny),
                                      SegmentOffset(p0, -nx, -ny), SegmentOffset(p0, nx, ny),
                                      SegmentOffset(p1, nx, ny)};
    FillBandOutline(s, outline, 6, p0, p1);
  }
}

// A segment is stamped once the point after it is known, since its joint depends on the turn.
// Points A, B, C give a cap at A, then A..B with C as its successor, then B..C as the final one. A
// polyline of a single point leaves no mark.
void SweepPolyline(const TSegmentSweep& s, const std::vector<TVectorRecord>& points) {
  // The window of three consecutive points.
  TVectorRecord window[3];
  int held = 0;
  for (size_t i = 0; i < points.size() && ErrorCode == 0; ++i) {
    const TVectorRecord& p = points[i];
    // Drops a point that repeats its predecessor, but only from the third on. A second point equal
    // to the first is kept, and StampSegment turns the pair into a cap, so a dot drawn as two
    // equal points is still raised.
    if (held >= 2 && std::hypot(double(p.x) - window[held - 1].x, double(p.y) - window[held - 1].y) <
                         kSegmentPointMinDistance)
      continue;
    if (held == 1) StampRoundCap(s, window[0]);
    window[held++] = p;
    if (held == 3) {
      StampSegment(s, window[0], window[1], window[2], false);
      window[0] = window[1];
      window[1] = window[2];
      held = 2;
    }
  }
  // The last segment has no successor; window[1] merely fills the parameter.
  if (held >= 2 && ErrorCode == 0) StampSegment(s, window[0], window[1], window[1], true);
}

// --- the computation ----------------------------------------------------------------------------------

namespace {

// The base relief in the work buffer's Z units, rows in position order;
// cells without height count as 0. A base that does not match the work
// buffer's grid is all 0.
std::vector<std::vector<int16_t>> LoadSegmentBase(const TReliefHeader& work) {
  std::vector<std::vector<int16_t>> base(work.rows, std::vector<int16_t>(work.cellsPerRow, 0));
  TReliefGrid g;
  if (FloatReliefMode) {
    // The base stays at 0 when the file cannot be loaded or its row count differs. A differing
    // column count is tolerated: the common columns are copied and the rest stay 0.
    if (!LoadFloatReliefFile(kFloatWorkReliefName, g) || g.rowsFloat.size() != base.size()) return base;
    for (size_t r = 0; r < base.size(); ++r) {
      // The loaded rows run opposite to the base rows: with 100 rows, base row 0 comes from loaded
      // row 99.
      const auto& heights = g.rowsFloat[base.size() - 1 - r];
      for (size_t c = 0; c < base[r].size() && c < heights.size(); ++c) {
        if (!(heights[c] > kNoHeightFloat + 0.0005f)) continue;
        // Millimetre heights become units above the work buffer's Z origin: with origin 0 and a
        // unit of 0.01, 1.5 gives 150. The 16-bit branch copies its cells without conversion.
        const double v = std::nearbyint((double(heights[c]) - work.originZ) / work.zUnit);
        if (v == v) base[r][c] = int16_t(std::clamp(v, -32766.0, 32767.0));
      }
    }
  } else {
    if (!LoadRelief16Checked(GetCurrentReliefFileName(), g) || g.rows16.size() != base.size()) return base;
    for (size_t r = 0; r < base.size(); ++r) {
      const auto& cells = g.rows16[base.size() - 1 - r];
      for (size_t c = 0; c < base[r].size() && c < cells.size(); ++c)
        if (cells[c] > -32767) base[r][c] = cells[c];
    }
  }
  FreeReliefRows(g);
  return base;
}

// The closed contours of the records (starts already type 11): each ends
// within 0.001 of its start. Open ones would pair their crossings with the
// closed ones' and fill what they do not enclose.
TStorePaths KeepClosedSegmentContours(const TStorePaths& all) {
  TStorePaths closed;
  // The stored count is not allowed to exceed the records actually held, since it drives the
  // indexing below.
  const int32_t count = std::clamp<int32_t>(all.count, 0, int32_t(all.records.size()));
  int32_t first = 0;
  // Runs one past the last record, so that the last contour, which has no start record behind it,
  // is judged too.
  for (int32_t i = 1; i <= count; ++i) {
    if (i < count && all.records[size_t(i)].type != kRecContourStart) continue;
    const TVectorRecord &a = all.records[size_t(first)], &b = all.records[size_t(i - 1)];
    if (i - first >= 3 && std::hypot(double(a.x) - b.x, double(a.y) - b.y) <= kSegmentPointMinDistance)
      closed.records.insert(closed.records.end(), all.records.begin() + first, all.records.begin() + i);
    first = i;
  }
  closed.count = int32_t(closed.records.size());
  // The extra records lie behind the count and belong to no contour. The count is therefore taken
  // before the resize.
  closed.records.resize(size_t(closed.count) + kOutlineRecords);
  // Dropping open contours can shrink the extent, so the box is computed again; the scan takes its
  // limits from it.
  ComputeRecordsBoundingBox(closed.records.data(), closed.count, closed.box);
  return closed;
}

// The closed contours of the store raised to the profile's highest value
// above the base; false after Esc or a line of too many crossings.
bool FillSegmentContours(const TSegmentSweep& s) {
  TStorePaths store = KeepClosedSegmentContours(LoadVectorStorePaths());
  // A closed triangle already needs four records, as its first point is repeated at the end. With
  // fewer there is nothing to fill, which is no failure.
  if (store.count < 4) return true;
  TReliefGrid& g = *s.work;
  const TReliefHeader& h = g.header;
  const float highest = MaxOfProfileTable(*s.profile);
  const TReliefScan scan = BeginReliefScan(h, store.box, false);
  int rowIndex = 0, screenRow = 0;
  bool stopped = false;
  const bool scanned = ScanContourSpans(
      h, store.records, store.count, scan.start, scan.end,
      [&](float y) {
        // Set at the start of each scan line and used by the span callback below, which is given
        // columns but no row.
        rowIndex = ReliefRowIndexAtY(g, y);
        screenRow = WorldYToScreenRow(y);
      },
      [&](float, int left, int right) {
        assert(rowIndex >= 0 && size_t(rowIndex) < g.rows16.size());
        int16_t* row = g.rows16[size_t(rowIndex)].data();
        const auto& baseRow = (*s.base)[size_t(rowIndex)];
        for (int c = left; c <= right; ++c) RaiseSegmentCell(row[c], baseRow[size_t(c)], highest, h.zUnit);
        if (s.echo) DrawRowSpanOnScreen(h, left, right, screenRow);
      },
      [&](float y) {
        stopped = scan.StopsAt(y);
        return stopped;
      });
  EndGeneratorScan(scanned);
  return scanned && !stopped;
}

constexpr const char* kSegmentLinesFile = "VekSgLn.TMP";

// The store's polylines, read a block at a time. Arcs and curves are swept
// along the points the view draws them with: a store holding any is first
// converted into a work file of line points, which is read instead.
void SweepStorePolylines(const TSegmentSweep& s) {
  // The answer is kept because it decides three things: which file is read, and on both ways out
  // whether the work file must be deleted.
  const bool curves = FileHoldsCurveRecords(kVectorStoreName);
  if (curves) ConvertCurvesToLines(kVectorStoreName, kSegmentLinesFile, -1, 0);
  TFileRec f;
  AssignFileChecked(f, curves ? kSegmentLinesFile : kVectorStoreName);
  ResetFileChecked(f, kVectorRecordSize, 0);
  if (f.state < plat::kFileInput) {
    if (curves) DeleteFileQuiet(kSegmentLinesFile);
    return;
  }
  const int32_t total = GetFileSizeChecked(f);
  float progressStart = 0, factor = 1;
  // At least 1, so that an empty store does not give the progress display a range of no width.
  InitScanProgress(progressStart, factor, 0, float(std::max(total, 1)));
  TRecordFileReader reader;
  StartRecordFileReader(reader, f, kVectorRecordSize, kSegmentBlockRecords, ReadBlockCheckedCall);
  std::vector<TVectorRecord> polyline;
  TVectorRecord r;
  int32_t read = 0;
  while (ErrorCode == 0 && GetRecord(reader, &r)) {
    if (++read % 1000 == 0) UpdateScanProgress(factor, progressStart, float(read));
    // A line point whose z is at or below the mark starts a new polyline just as a start record
    // does.
    const bool penUp = r.type == kRecLinePoint && r.z <= kContourStartMarkZ;
    if (r.type == kRecContourStart || penUp) {
      // The polyline collected so far is complete when the next one starts, so no more than one is
      // held in memory.
      SweepPolyline(s, polyline);
      polyline.assign(1, {kRecContourStart, r.x, r.y, 0});
    } else if (r.type == kRecLinePoint || r.type == kRec3DPoint) {
      // Points before any start: the first of them starts the polyline.
      if (polyline.size() >= size_t(kReliefRecordCapacity)) continue;
      polyline.push_back(r);
    }
  }
  CloseFileChecked(f);
  // No start record follows the last polyline, so it is swept here, unless the reading was
  // stopped.
  if (ErrorCode == 0) SweepPolyline(s, polyline);
  ClearProgressBox();
  if (curves) DeleteFileQuiet(kSegmentLinesFile);
}

}  // namespace

// Checks the profile before opening the work buffer, so a bad profile leaves the relief alone.
// After that come the base, the optional fill of closed contours, the sweep along the lines, and
// the merge by mode.
void ComputeSegmentArea(const std::string& profileName, uint8_t mode, bool echo, bool fill, float lowerLimit) {
  if (GetFileByteSizeQuiet(profileName) < 2) {
    ShowFileNameMessage(profileName);
    return;
  }
  ErrorCode = 0;
  // The sweep record holds plain pointers to this table, the grid and the base. All three must
  // live until the buffer is closed.
  auto profile = std::make_unique<TProfileTable>();
  LoadScaledProfileTable(profileName, *profile, 1, 1);
  // A profile whose points all lie at distance 0 makes no band: said, not
  // left as an operation that silently does nothing.
  if (!(profile->length > 0) || !(profile->step > 0)) {
    ShowTitledMessage(GetMessageText(kMsgSegmentAreaNoLength, -39) + "\r\n" + profileName);
    return;
  }
  TReliefGrid g;
  int rowIndex = 0;
  if (!OpenReliefWorkBuffer(g, rowIndex)) return;
  // Read after the buffer is open, because its header gives the size and Z unit, and before
  // anything is stamped. Heights are added to this fixed copy, so crossing bands do not pile up on
  // each other.
  const std::vector<std::vector<int16_t>> base = LoadSegmentBase(g.header);
  TSegmentSweep s;
  s.work = &g;
  s.base = &base;
  s.profile = profile.get();
  s.lowerLimit = lowerLimit;
  s.echo = echo;
  s.cornerThreshold = ComputeCornerThreshold();
  if (SegmentSweepUsable(s)) {
    if (fill) FillSegmentContours(s);
    // Skipped when the fill has set ErrorCode; the fill's own return value is not used.
    if (ErrorCode == 0) SweepStorePolylines(s);
  }
  // Reached on each path once the buffer is open, after Esc or with an unusable grid as well, so
  // that the buffer does not stay open.
  CloseReliefWorkBuffer(g, 0, mode);
}

// --- the dialog ------------------------------------------------------------------------------------

namespace {

constexpr uint8_t kSegmentOkState = 0x21;
constexpr int kSegmentLowerTextRow = 6;
constexpr int kSegmentProfileKind = 1;

std::string SegmentText(int16_t message) { return GetMessageText(message, -39); }

}  // namespace

const TGeneratorKind SegmentAreaKind = {kMsgSegmentAreaTitle, "FuellenJA", 0,   1, kAnyContourState, true,
                                        kGeneratorPopupBelowPanel};

// Called anew before each display of the popup, so the rows show the values as last changed.
void BuildSegmentAreaPopup(const TGeneratorRun& run, const TSegmentAreaParams& p, TPopupList& list) {
  BeginGeneratorPopup(SegmentAreaKind, list);
  SetGeneratorRow(list, kSegmentProfileRow, SegmentText(kMsgSegmentAreaProfile), "OEFFNEN");
  const bool fill = p.fill != 0;
  SetGeneratorRow(list, kSegmentFillRow,
                  SegmentText(kMsgSegmentAreaFill) + " " + SegmentText(fill ? kMsgSegmentAreaYes : kMsgSegmentAreaNo),
                  fill ? "FuellenJA" : "FuellenNein");
  SetGeneratorRow(list, kSegmentLowerRow,
                  SegmentText(kMsgSegmentAreaLowerLimit) + " " + FormatThreeDecimals(p.lowerLimit), "GrenzeUnten");
  SetGeneratorRow(list, kSegmentOkRow, SegmentText(run.editing ? 787 : 1950), "FuellenJA");
  // Rows are numbered from 1, the states from 0.
  list.states[kSegmentOkRow - 1] = kSegmentOkState;
}

// --- entry and replay -------------------------------------------------------------------------------

void GenerateSegmentAreaRelief(uint8_t flag) {
  TGeneratorRun run;
  if (!BeginReliefGenerator(SegmentAreaKind, flag, run)) return;
  // An object without a number has no line to read and starts from the defaults, with the flag set
  // to 1.
  const bool stored = run.editing && run.objectNumber > 0;
  TSegmentAreaParams p;
  if (stored) {
    ReadSegmentAreaParams(run.objectNumber, p);
    run.profileName = p.profileName;
    // The line holds the profile's name without the project folder, so it is completed here and
    // shortened again before writing.
    if (!run.profileName.empty()) ResolveProjectCurveFile(run.profileName, kPropertyLineMax);
  } else {
    p.flag = 1;
  }
  AfterGeneratorValues(stored);
  OpenGeneratorPanel(SegmentAreaKind, run);
  bool accepted = false;
  while (!accepted) {
    TPopupList list;
    BuildSegmentAreaPopup(run, p, list);
    const int row = RunGeneratorPopup(list);
    // Leaving the popup without a choice ends the loop with accepted still false, so neither a
    // computation nor a line follows.
    if (row <= 0) break;
    switch (row) {
      case kSegmentProfileRow: ChooseGeneratorProfile(run, kSegmentProfileKind); break;
      case kSegmentFillRow: p.fill = p.fill != 0 ? 0 : 1; break;
      case kSegmentLowerRow:
        InputValueOrPickHeight(SegmentText(kMsgSegmentAreaLowerLimit), p.lowerLimit, kSegmentLowerTextRow, 0);
        break;
      // OK without a profile does not end the loop; the popup comes back with the other entries
      // kept.
      case kSegmentOkRow: accepted = RequireGeneratorProfile(run); break;
      default: break;
    }
  }
  CloseGeneratorPanel(run);
  p.mode = kRelMax;
  bool kept = false;
  if (accepted) {
    PrepareGeneratorStore(run);
    // An edit writes the changed line but computes nothing at this point; a new operation is
    // stamped at once, with the screen following.
    if (!run.editing) {
      ComputeSegmentArea(run.profileName, p.mode, true, p.fill != 0, p.lowerLimit);
      AfterGeneratorCompute();
    }
    p.profileName = run.profileName;
    StripProjectFolder(p.profileName, kPropertyLineMax);
    kept = WriteSegmentAreaParams(kVectorStoreName, p);
  }
  // Called after a cancelled dialog too, then with kept false, as the counterpart of
  // BeginReliefGenerator.
  FinishReliefGenerator(run, kept);
}

void ReplaySegmentArea(int32_t n) {
  TSegmentAreaParams p;
  ReadSegmentAreaParams(n, p);
  std::string name = p.profileName;
  ResolveStreckProfileName(name, kPropertyLineMax);
  // The segment area is never inactive: its mode is the maximum.
  const uint8_t mode = uint8_t(p.mode & ~kRelInactive);
  // Runs the same computation as a new operation, but without drawing on the screen.
  ReplayGeneratorOperation(n, mode, [&] { ComputeSegmentArea(name, mode, false, p.fill != 0, p.lowerLimit); });
}

// Relief heights by the distance to contours through a profile.
// Sections: the point list; the measure; the scan; the operation; the
// dialog's services.
#include "relief/operations/profile_distance_relief.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>
#include <memory>

#include "frame/defaults.h"
#include "frame/file_helpers.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/progress_bar.h"
#include "frame/quiet_files.h"
#include "frame/window_state.h"
#include "model/property_store.h"
#include "model/record_files.h"
#include "relief/core/relief_files.h"
#include "relief/core/relief_generator_support.h"
#include "relief/core/relief_rasterizer.h"
#include "relief/core/relief_screen.h"
#include "relief/operations/generator_frame.h"
#include "ui/common_dialogs.h"
#include "ui/popup_list.h"
#include "ui/spin_value.h"
#include "view/cursor_tracking.h"

// --- the point list ---------------------------------------------------------------------------------

namespace {

// Raises the cells of a relief to heights read from a profile table by each cell's distance to the
// contours. The operation opens a 16-bit or a float grid, loads the scaled profile, takes the
// contours from the vector store and scans the grid; gap filling and smoothing follow before the
// grid is closed or committed. The distance is a nearest distance, exact or over resampled points,
// or a weighted mean over points. ErrorCode is shared by these steps and a value other than 0
// skips the later ones. The profile is read from one fixed file name, so a replay copies its own
// profile there first. The last functions serve the dialog with method captions, the method menu
// and the parameter block.
bool ResampledSegmentEnd(const TVectorRecord& r) {
  return (r.type == kRecLinePoint && r.z > kContourStartMarkZ) || r.type == kRec3DPoint;
}

// The steps k of 1 .. n whose points from + (dx, dy) k / n may lie inside
// keep (one step spare on each side for rounding); none when k0 > k1.
void KeptSegmentSteps(const TVectorRecord& from, double dx, double dy, int64_t n, const TPointKeepBox& keep,
                      int64_t& k0, int64_t& k1) {
  // t0..t1 is the part of the segment inside the box, narrowed first by x and then by y. With
  // from.x = 0, dx = 10, n = 10, a box from 2.5 to 6.5 in x and y inside, t runs from 0.25 to 0.65
  // and the steps from 1 to 8; the caller's exact test then keeps 3 to 6.
  double t0 = 0, t1 = 1;
  auto clip = [&](double start, double delta, double low, double high) {
    if (delta == 0) {
      // A segment parallel to this side never crosses it, so it is wholly in or out; t1 = -1 makes
      // the range empty.
      if (!(start >= low && start <= high)) t1 = -1;
      return;
    }
    double a = (low - start) / delta, b = (high - start) / delta;
    // A segment running towards smaller coordinates meets the high side first.
    if (a > b) std::swap(a, b);
    t0 = std::max(t0, a);
    t1 = std::min(t1, b);
  };
  clip(from.x, dx, keep.x0, keep.x1);
  clip(from.y, dy, keep.y0, keep.y1);
  k0 = 1;
  k1 = 0;
  if (!(t0 <= t1)) return;
  k0 = std::max<int64_t>(1, int64_t(std::floor(t0 * double(n))) - 1);
  k1 = std::min<int64_t>(n, int64_t(std::ceil(t1 * double(n))) + 1);
}

}  // namespace

int16_t ResampleContourPoints(const TVectorRecord* records, int32_t count, TContourPointList& list, float xStep,
                              float weight, const TPointKeepBox* keep) {
  const float w = std::max(weight, kContourPointWeightMin);
  // A step that is zero, negative or not finite falls back to 1, which keeps the division below
  // valid.
  const double step = xStep > 0 && std::isfinite(xStep) ? double(xStep) : 1.0;
  const int64_t room = int64_t(kContourPointBlockLimit) * kContourPointBlock;
  // Counting dropped points too makes the length limit independent of the keep box.
  int64_t resampled = 0;  // the points of the walk, kept or not
  for (int32_t i = 1; i < count; ++i) {
    const TVectorRecord& r = records[i];
    if (!ResampledSegmentEnd(r)) continue;
    const TVectorRecord& from = records[i - 1];
    const double dx = double(r.x) - from.x, dy = double(r.y) - from.y;
    // With dx = 3, dy = 1 and step 0.5 this gives 6 + 1 = 7 parts, so no part is longer than the
    // step along either axis.
    const double parts = std::trunc(std::max(std::fabs(dx), std::fabs(dy)) / step) + 1;
    if (!std::isfinite(parts)) continue;  // a point that is no number gives no segment
    // Compared as doubles, before the conversion to an integer could overflow.
    if (parts > double(room - resampled)) return kPointListTooLongError;
    const int64_t n = int64_t(parts);
    resampled += n;
    int64_t k0 = 1, k1 = n;
    if (keep) KeptSegmentSteps(from, dx, dy, n, *keep, k0, k1);
    for (int64_t k = k0; k <= k1; ++k) {
      const double t = double(k) / double(n);
      const TContourPoint p{float(from.x + dx * t), float(from.y + dy * t), w};
      // The step range has spare steps at both ends, so the rounded point itself is tested.
      if (keep && !(p.x >= keep->x0 && p.x <= keep->x1 && p.y >= keep->y0 && p.y <= keep->y1)) continue;
      // Blocks are added only when a point needs one, so a list whose points are all dropped stays
      // empty.
      if (list.blocks.empty() || list.blocks.back().size() >= size_t(kContourPointBlock)) {
        if (list.blocks.size() >= size_t(kContourPointBlockLimit)) return kPointListTooLongError;
        list.blocks.emplace_back();
        list.blocks.back().reserve(kContourPointBlock);
      }
      list.blocks.back().push_back(p);
      ++list.count;
    }
    // Returns 1 on Esc, asked for only at record indices divisible by 1024 to keep the walk fast.
    if ((i & 1023) == 0 && CheckEscapeAbort() != 0) return 1;
  }
  return 0;
}

TPointKeepBox NearestPointKeepBox(const TVectorRecord* records, int32_t count, const TReliefHeader& h,
                                  double profileLength) {
  // Cell centres run from the origin to index cellsPerRow - 1; the lower bound 0 keeps an empty
  // grid from reaching backwards.
  const double ax = h.originX, bx = h.originX + double(std::max<int32_t>(h.cellsPerRow - 1, 0)) * h.stepX;
  const double ay = h.originY, by = h.originY + double(std::max<int32_t>(h.rows - 1, 0)) * h.stepY;
  // Ordered by value, because a negative step puts the origin at the high side.
  const double x0 = std::min(ax, bx), x1 = std::max(ax, bx), y0 = std::min(ay, by), y1 = std::max(ay, by);
  // Every cell lies within reach of each segment end, which is a point of the list.
  double reach = profileLength + 1;
  for (int32_t i = 1; i < count; ++i) {
    const TVectorRecord& r = records[i];
    if (!ResampledSegmentEnd(r) || !std::isfinite(r.x) || !std::isfinite(r.y)) continue;
    if (!std::isfinite(records[i - 1].x) || !std::isfinite(records[i - 1].y)) continue;
    // Distance to the farther side in x; with fy it gives the farthest grid corner. For a grid of
    // 0..10 by 0..10 and a segment end at (5, 5) that is hypot(5, 5) = 7.07, so a point more than
    // 7.07 outside the grid can be the nearest to no cell.
    const double fx = std::max(std::fabs(r.x - x0), std::fabs(r.x - x1));
    const double fy = std::max(std::fabs(r.y - y0), std::fabs(r.y - y1));
    reach = std::min(reach, std::hypot(fx, fy));
  }
  // A cell step spare for the rounding of the points to floats.
  reach += std::fabs(double(h.stepX)) + std::fabs(double(h.stepY)) + 1e-3 * reach;
  // Without a usable reach the box is unbounded and drops no finite point.
  if (!std::isfinite(reach)) return {-HUGE_VAL, -HUGE_VAL, HUGE_VAL, HUGE_VAL};
  return {x0 - reach, y0 - reach, x1 + reach, y1 + reach};
}

// --- the measure ------------------------------------------------------------------------------------

TDistanceMeasure DistanceMeasureOf(TContourDistanceMethod method, int32_t records) {
  TDistanceMeasure m;
  // The two lowest bits choose the measure; for the ball measure the bits from kDistanceBallShift
  // up hold its number.
  switch (method & 3) {
    case kDistanceBall:
      m.nearest = false;
      m.pointList = true;
      m.ball = (method >> kDistanceBallShift) & 2047;
      break;
    case kDistanceInverse:
      m.nearest = false;
      m.pointList = false;
      break;
    default:
      m.nearest = true;
      // Short contours are measured exactly against their segments; above the limit the resampled
      // points stand in for them, which spares testing every segment for every cell.
      m.pointList = records > kExactNearestRecordLimit;
      break;
  }
  return m;
}

namespace {

// Uses the foot of the perpendicular when it lies on the segment, otherwise the end b. For (0,0)
// to (10,0), the point (5,3) has t = 0.5 and gives 9; the point (13,4) has t = 1.3 and gives 9 +
// 16 = 25. A segment without length counts as the point b.
double SquaredDistanceToSegment(double x, double y, const TVectorRecord& a, const TVectorRecord& b) {
  const double dx = double(b.x) - a.x, dy = double(b.y) - a.y, length2 = dx * dx + dy * dy;
  if (length2 > 0) {
    const double t = ((x - a.x) * dx + (y - a.y) * dy) / length2;
    if (t >= 0 && t <= 1) {
      const double fx = a.x + t * dx - x, fy = a.y + t * dy - y;
      return fx * fx + fy * fy;
    }
  }
  const double ex = double(b.x) - x, ey = double(b.y) - y;
  return ex * ex + ey * ey;
}

// The weight of one point, a power of its squared distance d2, which must be above 0. BallMeasure
// undoes the power, so a case changed here has to be changed there too.
double BallWeight(int k, double d2) {
  const double d4 = d2 * d2;
  switch (k) {
    case 1:
    case 6: return 1 / (d4 * d2);
    case 2:
    case 5: {
      const double q = 2 / d2;
      return q * q * q * q;
    }
    case 3: return 1 / d2;
    case 4:
    case 8: return 1 / (d4 * d4);
    default: return 1 / d4;  // 0, 7, 9 and above
  }
}

// n / s is the inverse of the mean weight. The caller takes one more square root, so a single
// point at distance d ends as d for k = 0, 3, 4 and from 9 up, as d^1.5 for 1, d*d/2 for 2,
// d/sqrt(2) for 5, d^0.75 for 6 and sqrt(d) for 7 and 8. With k = 3 and d = 2: s = 0.25, n / s =
// 4, result 2.
double BallMeasure(int k, double n, double s) {
  const double q = n / s;
  switch (k) {
    case 3: return q;
    case 4:
    case 5:
    case 6:
    case 7: return std::pow(q, 0.25);
    case 8: return std::pow(q, 0.125);
    default: return std::sqrt(q);
  }
}

}  // namespace

// m comes in as the squared distance to beat and is returned unchanged when no point is nearer,
// also for an empty list. The points must be sorted by x, otherwise both the search and the early
// stops miss points.
double NearestSquaredDistanceInBand(const std::vector<TContourPoint>& points, double x, double y, double m) {
  // The points are ordered by x: walk outwards from x on both sides and stop
  // where the x distance alone reaches the best so far.
  const auto at = std::lower_bound(points.begin(), points.end(), x,
                                   [](const TContourPoint& p, double value) { return p.x < value; });
  for (auto it = at; it != points.end(); ++it) {
    const double dx = it->x - x;
    if (dx * dx >= m) break;
    const double dy = it->y - y;
    m = std::min(m, dx * dx + dy * dy);
  }
  // The forward walk began at the found position, so this one starts just before it and no point
  // is tested twice.
  for (auto it = at; it != points.begin();) {
    --it;
    const double dx = x - it->x;
    if (dx * dx >= m) break;
    const double dy = it->y - y;
    m = std::min(m, dx * dx + dy * dy);
  }
  return m;
}

float DistanceProfileHeightAt(const TDistanceMeasure& measure, const TProfileTable& profile,
                              const TVectorRecord* records, int32_t count, const std::vector<TContourPoint>& points,
                              double x, double y) {
  const double length = profile.length;
  double r = length;
  if (measure.nearest) {
    // Starting beyond the profile length means that a cell with no contour in reach ends with r =
    // length + 1 and gets the end height.
    double m = (length + 1) * (length + 1);
    if (!measure.pointList) {
      for (int32_t i = 1; i < count; ++i)
        if (records[i].type == kRecLinePoint) m = std::min(m, SquaredDistanceToSegment(x, y, records[i - 1], records[i]));
    } else {
      m = NearestSquaredDistanceInBand(points, x, y, m);
    }
    r = std::sqrt(m);
  } else if (measure.ball < 0) {
    // Inverse distance over the line points; on a point the distance is 0.
    double s = 0, n = 0;
    // On a line point the term 1 / d2 squared is infinite; the flag ends the loop and the sum is
    // not used.
    bool onPoint = false;
    for (int32_t i = 1; i < count && !onPoint; ++i) {
      if (records[i].type != kRecLinePoint) continue;
      const double dx = records[i].x - x, dy = records[i].y - y, d2 = dx * dx + dy * dy;
      if (d2 == 0) onPoint = true;
      s += 1 / (d2 * d2);
      n += 1;
    }
    if (onPoint) r = 0;
    else if (n > 0 && s > 0 && std::isfinite(s)) r = std::pow(n / s, 0.25);
    else if (n > 0) r = 0;  // the sum overflowed: a point nearer than any distance the table tells apart
  } else {
    double s = 0, n = 0;
    bool onPoint = false;
    for (const TContourPoint& p : points) {
      const double dx = p.x - x, dy = p.y - y, d2 = dx * dx + dy * dy;
      // NaN lands here as well but does not set the flag. A point at distance 0 would divide by
      // zero, so it stays out of the sum; the flag gives r = 0 only when no other point counted.
      if (!(d2 > 0)) {
        onPoint = onPoint || d2 == 0;
        continue;
      }
      s += BallWeight(measure.ball, d2);
      n += 1;
    }
    if (n > 0 && s > 0 && std::isfinite(s)) r = std::sqrt(BallMeasure(measure.ball, n, s));
    else if (onPoint || n > 0) r = 0;
  }
  // The negated comparisons also send a NaN distance or a profile without a step to the end
  // height, ahead of the division.
  if (!(r < length) || !(profile.step > 0)) return profile.endHeight;
  // The table is read without interpolation: step 0.5 and r = 1.7 give index 3. The clamp covers a
  // length that spans more steps than the table has heights.
  const double index = std::trunc(r / profile.step);
  const int k = int(std::clamp(index, 0.0, double(kProfileTableHeights - 1)));
  return profile.heights[k];
}

// --- the scan -----------------------------------------------------------------------------------------

namespace {

// The points of the list whose y lies in the band around the scan line,
// rebuilt only when the scan leaves it.
struct TPointBand {
  // The inverted range fails the first coverage test, so the first scan line builds the band.
  double low = 1, high = 0;  // empty
  std::vector<TContourPoint> points;
};

// The list holds only points that can be the nearest to a cell
// (`NearestPointKeepBox`), so the band filters by y alone.
void RefreshPointBand(TPointBand& band, const TContourPointList& list, double y, double length, double stepY) {
  if (band.low <= y - length && band.high >= y + length) return;
  // The three spare rows save rebuilding on every line. With y = 100, length 10 and stepY 0.5 the
  // band is 88.5 to 111.5 and serves the lines from 98.5 to 101.5. Points left out are farther
  // than the profile length and could only lead to the end height.
  band.low = y - length - 3 * stepY;
  band.high = y + length + 3 * stepY;
  band.points.clear();
  for (const std::vector<TContourPoint>& block : list.blocks)
    for (const TContourPoint& p : block)
      if (p.y >= band.low && p.y <= band.high && std::isfinite(p.x)) band.points.push_back(p);
  // NearestSquaredDistanceInBand relies on this order.
  std::sort(band.points.begin(), band.points.end(),
            [](const TContourPoint& a, const TContourPoint& b) { return a.x < b.x; });
}

int16_t SaturateDistanceCell(double v) {
  // The two lowest 16-bit values are never produced.
  if (!(v > -32766)) return -32766;  // NaN too
  if (v > 32767) return 32767;
  return int16_t(v);
}

}  // namespace

void ComputeContourDistanceRelief(std::vector<TVectorRecord>& records, int32_t count, TExtentsPair box, bool draw,
                                  int columnStep, TContourDistanceMethod method, float heightOffset, uint8_t frame,
                                  TReliefGrid& g, int& rowIndex, const TProfileTable& profile) {
  ErrorCode = 0;
  const TReliefHeader& h = g.header;
  if (!g.HasRows() || count < 2) return;
  // A grid holds either 16-bit or float rows; missing 16-bit rows mean float.
  const bool floatCells = g.rows16.empty();
  // The frame takes part in the scan, not in the distances.
  const int32_t measured = count;
  if (frame == 1) {
    int32_t index = count;
    AppendFrameRectangleRecords(records, box, h, count, index);
    if (index > count) count = index;
  }
  // The exact and the inverse measure look at type 10 only, so 3D points would be passed over
  // without this conversion.
  ConvertType12ToType10(records.data(), count);
  const TDistanceMeasure measure = DistanceMeasureOf(method, measured);
  TContourPointList list;
  if (measure.pointList) {
    // The nearest measure needs only the points that can be the nearest.
    TPointKeepBox keep{};
    // The ball measure sums over all points, so a keep box would change its result; only the
    // nearest measure gets one.
    if (measure.nearest) keep = NearestPointKeepBox(records.data(), measured, h, profile.length);
    const int16_t error =
        ResampleContourPoints(records.data(), measured, list, h.stepX, 1.0f, measure.nearest ? &keep : nullptr);
    ErrorCode = error;
    if (error != 0) return;
  }
  // The ball measure visits every point for every cell, so the blocks are joined once into one
  // list.
  std::vector<TContourPoint> all;
  if (measure.pointList && !measure.nearest) {
    all.reserve(size_t(list.count));
    for (const std::vector<TContourPoint>& block : list.blocks) all.insert(all.end(), block.begin(), block.end());
  }
  const int step = std::max(columnStep, 1);
  TPointBand band;
  // Set by the second callback and read by the first, like the band; the scan therefore has to
  // call the second one before the spans of a row.
  double centreY = 0;
  const std::vector<TContourPoint>* points = measure.nearest ? &band.points : &all;
  ScanGeneratorRows(
      g, rowIndex, records, count, box,
      [&](float, int c, int d, int screenRow) {
        assert(size_t(rowIndex) < (floatCells ? g.rowsFloat.size() : g.rows16.size()));
        for (int i = c; i <= d; ++i) {
          // With a column step only every step-th column is computed, plus the two cells at each
          // end of the span. For c = 10, d = 21 and step 4 these are 10, 11, 12, 16, 20 and 21;
          // the callers fill the gaps afterwards.
          if (step > 1 && i % step != 0 && i > c + 1 && i < d - 1) continue;
          const double x = double(i) * h.stepX + h.originX;
          const float height = DistanceProfileHeightAt(measure, profile, records.data(), measured, *points, x, centreY);
          if (floatCells) {  // heights in mm, never rounded
            float& cell = g.rowsFloat[size_t(rowIndex)][size_t(i)];
            const float v = float(std::clamp(double(height) + heightOffset, double(kNoHeightFloat) + 0.001,
                                             -double(kNoHeightFloat)));
            // Cells are only raised, so overlapping spans and heights already in the grid combine
            // to the maximum.
            if (v > cell) cell = v;
            continue;
          }
          int16_t& cell = g.rows16[size_t(rowIndex)][size_t(i)];
          // Height and offset are in mm and the cell in units of zUnit: 1.25 + 0.5 at zUnit 0.01
          // becomes 175.
          const int16_t v = SaturateDistanceCell(std::nearbyint((double(height) + heightOffset) / h.zUnit));
          if (v > cell) cell = v;
        }
        if (draw) DrawRowSpanOnScreen(h, c, d, screenRow);
      },
      [&](float) {
        centreY = double(h.originY) + double(rowIndex) * h.stepY;
        if (measure.nearest && measure.pointList) RefreshPointBand(band, list, centreY, profile.length, h.stepY);
      });
  // The ball measure's highest cell is brought to the profile's end height plus the offset. The
  // rescaling covers every positive cell of the grid, not just those of this scan, and is skipped
  // after an error.
  if (measure.ball >= 0 && ErrorCode == 0) {
    if (floatCells) RescalePositiveFloatCells(g, heightOffset + profile.endHeight);
    else RescalePositiveReliefCells(g, heightOffset + profile.endHeight);
  }
}

void BuildReliefFromContours(bool draw, int columnStep, TContourDistanceMethod method, float heightOffset,
                             uint8_t frame, TReliefGrid& g, int& rowIndex, const TProfileTable& profile) {
  // Held in a local object because the computation changes record types and may append the frame
  // to it.
  TStorePaths paths = LoadVectorStorePaths();
  ComputeContourDistanceRelief(paths.records, paths.count, paths.box, draw, columnStep, method, heightOffset, frame, g,
                               rowIndex, profile);
}

void RescalePositiveReliefCells(TReliefGrid& g, float target) {
  int32_t highest = kNoHeightCell;
  for (const std::vector<int16_t>& row : g.rows16)
    for (int16_t v : row) highest = std::max(highest, int32_t(v));
  // Without a cell above 0 there is nothing to scale, and the division by the highest cell is
  // avoided.
  if (highest < -32766 || highest <= 0) return;
  // Target 5 at zUnit 0.01 is 500 units; with a highest cell of 400 a cell of 200 becomes 250.
  // Cells at or below 0 keep their value.
  const double units = std::nearbyint(double(target) / g.header.zUnit);
  if (!std::isfinite(units)) return;
  for (std::vector<int16_t>& row : g.rows16)
    for (int16_t& v : row)
      if (v > 0) v = SaturateDistanceCell(std::nearbyint(double(v) * units / highest));
}

void RescalePositiveFloatCells(TReliefGrid& g, float target) {
  float highest = kNoHeightFloat;
  for (const std::vector<float>& row : g.rowsFloat)
    for (const float v : row) highest = std::max(highest, v);
  // Also keeps the factor finite when no cell is above 0.
  if (!(highest > 0) || !std::isfinite(target)) return;
  const double factor = double(target) / highest;
  for (std::vector<float>& row : g.rowsFloat)
    for (float& v : row)
      if (v > 0) v = float(std::clamp(double(v) * factor, double(kNoHeightFloat) + 0.001, -double(kNoHeightFloat)));
}

// --- the operation --------------------------------------------------------------------------------------

namespace {

std::unique_ptr<TProfileTable> LoadScaledDistanceProfile(const TDistanceReliefParams& p) {
  auto profile = std::make_unique<TProfileTable>();
  LoadProfileTable(kDistanceProfileName, profile->heights, profile->length, profile->step, profile->endHeight);
  for (float& height : profile->heights) height *= p.heightScale;
  profile->endHeight *= p.heightScale;
  // Length and step are scaled together, so the table is stretched without touching its entries.
  // Scale 2 turns step 0.5 and length 10 into 1 and 20, and r = 4 then reads the entry that r = 2
  // read before.
  profile->length *= p.distanceScale;
  profile->step *= p.distanceScale;
  return profile;
}

}  // namespace

void GenerateProfileContourReliefFloat(const TDistanceReliefParams& p, bool draw) {
  ErrorCode = 0;
  TReliefGrid g;
  // The heights go into a blank grid first and are combined with the work relief by mode only at
  // the commit.
  if (!CreateBlankReliefFromWork(g)) {
    ErrorCode = 1;
    return;
  }
  const std::unique_ptr<TProfileTable> profile = LoadScaledDistanceProfile(p);
  int rowIndex = 0;
  BuildReliefFromContours(draw, p.columnStep, p.method, p.heightOffset, p.frame, g, rowIndex, *profile);
  if (ErrorCode == 0 && p.columnStep > 1) {
    FillReliefRowGaps(g, p.columnStep);
    FillReliefColumnGaps(g, p.columnStep);
  }
  // The smoothing passes, as on a 16-bit relief.
  for (int i = 0; i < p.smoothing && ErrorCode == 0; ++i) FilterReliefRowWindow(g, p.smoothing);
  // After an error or Esc the rows are dropped uncommitted, so no half-computed relief is written.
  if (ErrorCode != 0 || QuietFileError != 0) {
    FreeFloatReliefRows(g);
    return;
  }
  CommitFloatReliefToWork(g, 1, p.mode);
}

void BuildProfileDistanceRelief(const TDistanceReliefParams& p, bool draw) {
  if (FloatReliefMode) {
    GenerateProfileContourReliefFloat(p, draw);
    return;
  }
  TReliefGrid g;
  int rowIndex = 0;
  // The 16-bit path scans the opened work buffer itself, unlike the float path with its separate
  // grid.
  if (!OpenReliefWorkBuffer(g, rowIndex)) return;
  const std::unique_ptr<TProfileTable> profile = LoadScaledDistanceProfile(p);
  BuildReliefFromContours(draw, p.columnStep, p.method, p.heightOffset, p.frame, g, rowIndex, *profile);
  if (ErrorCode == 0 && p.columnStep > 1) {
    FillWorkRowGaps(g, p.columnStep);
    FillWorkColumnGaps(g, p.columnStep);
  }
  // The smoothing value is both the number of passes and the argument of each pass; 0 does none.
  // It runs after the gap filling, so that cells not yet computed do not enter the filter.
  for (int i = 0; i < p.smoothing && ErrorCode == 0; ++i) FilterReliefRowWindow(g, p.smoothing);
  // Also reached after an error in the scan, because the buffer opened above has to be closed in
  // any case.
  CloseReliefWorkBuffer(g, 0, p.mode);
}

void ReplayProfileDistanceOperation(int32_t n, const std::string& profileName, const TDistanceReliefParams& p) {
  ReplayGeneratorOperation(n, p.mode, [&] {
    std::string name = profileName;
    ResolveProjectCurveFile(name, kPropertyLineMax);
    // A file of one byte or less counts as missing. When the name could not be resolved, the
    // message shows the name as it was given.
    if (name.empty() || GetFileByteSize(name) <= 1) {
      ShowFileNameMessage(name.empty() ? profileName : name);
      return;
    }
    // Must come before the build, which reads the profile under this fixed name only.
    CopyOrAppendRecordFile(name, kDistanceProfileName, kCopyNew, 0);
    BuildProfileDistanceRelief(p, false);
  });
}

// --- the dialog's services ----------------------------------------------------------------------------------

namespace {

constexpr int16_t kMsgNearestDistance = 8721;
constexpr int16_t kMsgBallMeasure = 2713;
constexpr int16_t kMsgInverseDistance = 8722;
constexpr int kMethodPopupAboveMouse = 32;
constexpr int kBallMenuLowest = 1, kBallMenuHighest = 8;
constexpr uint8_t kMethodStyleOne = 0x01, kMethodStyleTwo = 0x02;

const char* BallPicture(int k) { return k <= 3 ? "_VERFBALL1" : (k <= 6 ? "_VERFBALL4" : "_VERFBALL7"); }

}  // namespace

std::string GetDistanceMethodCaption(TContourDistanceMethod method) {
  // A code that is neither a ball measure up to 9 nor the inverse one gets the caption of the
  // nearest distance.
  if ((method & 15) == kDistanceBall && (method >> kDistanceBallShift) <= 9)
    return GetMessageText(kMsgBallMeasure, -39) + " " + std::to_string(method >> kDistanceBallShift);
  if (method == kDistanceInverse) return GetMessageText(kMsgInverseDistance, -39);
  return GetMessageText(kMsgNearestDistance, -39);
}

void ChooseDistanceMethod(TContourDistanceMethod& method) {
  TPopupList list;
  InitPopupList(list);
  list.x = DrawingArea.x2;
  // Opens a little above the mouse but never above the top of the drawing area.
  list.y = int16_t(std::max<int>(DrawingArea.y1, MouseY - kMethodPopupAboveMouse));
  list.title = "Methode";
  // Filled in step with the list entries: the nearest distance, the ball measures 1 to 8 and the
  // inverse distance make 10, the size of the array. A further entry needs a larger array.
  TContourDistanceMethod codes[kBallMenuHighest + 2];
  int n = 0;
  auto add = [&](TContourDistanceMethod code, const char* picture, uint8_t style) {
    list.captions[n] = GetDistanceMethodCaption(code).substr(0, kPopupCaptionMax);
    list.names[n] = picture;
    list.states[n] = style;
    codes[n++] = code;
  };
  add(kDistanceNearest, "_VERFSPIEGEL", kMethodStyleOne);
  for (int k = kBallMenuLowest; k <= kBallMenuHighest; ++k)
    add(TContourDistanceMethod(kDistanceBall + (k << kDistanceBallShift)), BallPicture(k),
        k >= 4 && k <= 6 ? kMethodStyleOne : kMethodStyleTwo);
  add(kDistanceInverse, "_VERFSPIEGEL", kMethodStyleOne);
  list.result = 1;
  ShowPopupMenu(list);
  // The result counts from 1: 4 gives codes[3], ball measure 3. A result outside the list leaves
  // the method as it was.
  if (list.result >= 1 && list.result <= n) method = codes[list.result - 1];
}

// The block is a byte image of the structure, so its field order and size are the stored format
// and must stay in step with StoreDistanceReliefParams.
void LoadDistanceReliefParams(TDistanceReliefParams& p) { GetParamBlock(kDistanceReliefBlock, &p, sizeof p); }

void StoreDistanceReliefParams(const TDistanceReliefParams& p) { PutParamBlock(kDistanceReliefBlock, &p, sizeof p); }

void AskDistanceValue(const std::string& caption, float& value, int row) {
  // The exit code is not passed on; the caller sees only what value holds afterwards.
  uint8_t exitCode = 0;
  AskSpinValue(caption, row, value, -9999, 9999, 0.1f, exitCode);
}

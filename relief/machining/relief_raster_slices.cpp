// Sections: level arithmetic; slicing and tracing; path records; the depth
// passes; the generators; the crop rectangle.
#include "relief/machining/relief_raster_slices.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "frame/defaults.h"
#include "frame/math_constants.h"
#include "frame/messages.h"
#include "frame/quiet_files.h"
#include "model/vector_store.h"
#include "model/curve_conversions.h"
#include "paths/compensation_settings.h"
#include "paths/contour_order.h"
#include "paths/hatching.h"
#include "paths/path_errors.h"
#include "paths/vector_cleanup.h"
#include "relief/core/relief_files.h"
#include "relief/machining/contour_clearing_patterns.h"
#include "ui/common_dialogs.h"
#include "view/character_cells.h"
#include "view/view_transform.h"

// --- level arithmetic -----------------------------------------------------------------------

namespace {
// Turns a relief grid into milling paths by cutting it into horizontal levels. A plan divides the
// height, then MillSliceLevels takes one level at a time: the grid becomes a bit raster, the
// raster becomes contours, a callback makes them into a pattern, and the result is written in
// stepped depths, tested against the cells and appended to the path file. Depths count positive
// downwards. Intermediate patterns pass through work files with fixed names, so the order in which
// these are written and read back matters. Failures travel in the global ErrorCode, which the
// level loop checks. Separate helpers work out laser spacing and the rectangle of material.
constexpr int16_t kMsgNoSliceLevel = 5007;  // and 5008
}  // namespace

// Divides the height less the allowance into equal steps. For z0 0, z1 10, allowance 1 and 3
// levels, dz is (10 - 0 - 1) / 3 = 3. A z0 above 0 is lowered to 0. The early returns leave count
// unset, which MillSliceLevels takes as no level to cut; the negated comparison also catches a dz
// that is not a number.
TSliceLevelPlan PlanClearingLevels(double z0, double z1, int32_t levels, double allowance) {
  TSliceLevelPlan p;
  p.z0 = std::min(z0, 0.0);
  p.z1 = z1;
  p.allowance = allowance;
  const int32_t n = std::clamp(levels, 0, kMostSliceLevels);
  if (n <= 0 || !std::isfinite(z1) || !std::isfinite(allowance)) return p;
  const double dz = (p.z1 - p.z0 - allowance) / n;
  if (!(dz > 0)) return p;
  p.count = n;
  p.dz = dz;
  return p;
}

TSliceLevelPlan PlanOutlineLevels(double z0, double z1, int32_t levels) {
  return PlanClearingLevels(z0, z1, levels, 0.0);
}

// Level i counts from 1. The tool goes down to level, while the contour is taken deeper, at cut,
// so that the allowance stays on the surface. With dz 3, allowance 1 and z1 10, level 1 has
// previous 0, level 3 and cut 4.
TSliceLevel ClearingLevel(const TSliceLevelPlan& plan, int32_t i, double zUnit) {
  assert(i >= 1 && i <= plan.count);
  TSliceLevel s;
  s.previous = (i - 1) * plan.dz + plan.z0;
  s.level = i * plan.dz + plan.z0;
  s.cut = s.level + plan.allowance;
  if (!(plan.z1 - plan.allowance > s.level)) {
    s.level = plan.z1 - plan.allowance;
    s.last = true;
  }
  if (i == plan.count) s.last = true;
  // Level plus allowance would reach the bottom here, so the last contour is taken halfway between
  // the level and z1: (10 + 9) / 2 = 9.5 in the example above.
  if (s.last) s.cut = (plan.z1 + s.level) / 2;
  // At the relief's full depth the lowest cells would count as material too and leave no ground to
  // clear, so the cut stays at least one z unit above z1.
  if (s.last && zUnit > 0) s.cut = std::min(s.cut, plan.z1 - zUnit);
  return s;
}

// Works like ClearingLevel but without an allowance, so the contour is taken at the milled depth
// itself. With z0 0, z1 10 and 4 levels, level 1 is milled and cut at 2.5; level 4 is milled at 10
// but cut at 10 - zUnit, because a slice at the very bottom would take in the lowest cells.
TSliceLevel OutlineLevel(const TSliceLevelPlan& plan, int32_t i, double zUnit) {
  assert(i >= 1 && i <= plan.count);
  TSliceLevel s;
  s.previous = i == 1 ? std::min(plan.z0, 0.0) : (i - 1) * plan.dz + plan.z0;
  s.level = i * plan.dz + plan.z0;
  s.cut = s.level;
  if (plan.z1 <= s.level) {
    s.level = plan.z1;
    s.last = true;
  }
  if (i == plan.count) s.last = true;
  if (s.last) s.cut = std::min((plan.z1 + s.level) / 2, plan.z1 - zUnit);
  return s;
}

// The sideways run of a flank over one level, with the angle measured from the horizontal: dz 3 at
// 45 degrees gives 3, at 60 degrees about 1.73. A result of 0 stands for no flank, and
// AppendContoursWithDepthPasses then makes a single pass. Angles close to 0 are sorted out first,
// as the division would grow without bound.
double SliceFlankOffset(double dz, double angleDegrees) {
  if (!std::isfinite(angleDegrees) || !std::isfinite(dz) || std::fabs(angleDegrees) < kLeastFlankAngle) return 0;
  const double t = std::tan(angleDegrees * kDegree);
  if (!std::isfinite(t) || std::fabs(t) < 1e-9) return 0;
  return std::max(0.0, dz / t);
}

double LateralAllowance(double allowance) {
  if (!(allowance > 0.2)) return allowance;
  return 0.2 + (allowance - 0.2) * 0.25;
}

// The choice picks a divisor of the step-over. Choice 3 with a step-over of 3.2 gives 3.2 / 16 =
// 0.2 for clearing and 3.2 / 32 = 0.1 for outlines. Choice 1 has divisor 0 and means tolerance 0;
// a choice outside 1 to 6 counts as 6, the coarsest.
double RasterResolutionTolerance(int32_t choice, double stepOver, bool outlines) {
  static constexpr double kClearingDivisors[6] = {0, 32, 16, 10, 6, 4};
  static constexpr double kOutlineDivisors[6] = {0, 64, 32, 16, 8, 4};
  const int32_t k = choice >= 1 && choice <= 6 ? choice - 1 : 5;
  const double divisor = outlines ? kOutlineDivisors[k] : kClearingDivisors[k];
  return divisor > 0 ? stepOver / divisor : 0.0;
}

int32_t SliceCountForDepth(double height, double depth) {
  if (!(depth > 0) || !(height > 0) || !std::isfinite(height / depth)) return 0;
  // Limited before the conversion, since a quotient beyond the range of int32_t has no defined
  // result.
  const double q = std::min(height / depth, double(kMostSliceLevels));
  int32_t n = int32_t(q);
  // A remainder needs a slice of its own: height 10 at depth 3 gives 3 slices reaching 9, so a
  // fourth is added. The 1e-9 keeps a rounding error from adding one when the depth divides the
  // height evenly.
  if (n * depth < height - 1e-9 && n < kMostSliceLevels) ++n;
  return n;
}

double SliceDepthForCount(double height, int32_t count) { return count > 0 ? height / count : height; }

// Spreads the directions evenly over a half turn, because a hatch at 180 degrees has the same
// lines as one at 0. A count of 3 gives 0, 60 and 120 degrees.
std::vector<double> LaserHatchAngles(int32_t count) {
  const int32_t n = std::clamp(count, 1, 6);
  std::vector<double> angles;
  for (int32_t k = 0; k < n; ++k) angles.push_back(180.0 * k / n);
  return angles;
}

double LaserSpacing(double width, double overlapPercent) {
  return width * (1.0 - std::clamp(overlapPercent, 0.0, 99.0) / 100.0);
}

// The inverse of LaserSpacing: width 0.1 at 50 percent overlap gives spacing 0.05, and this gives
// 0.1 back. Both limit the overlap to 99 percent, which keeps the divisor here above 0.
double LaserWidthOfSpacing(double spacing, double overlapPercent) {
  const double overlap = std::isfinite(overlapPercent) ? std::clamp(overlapPercent, 0.0, 99.0) : 0.0;
  return spacing / (1.0 - overlap / 100.0);
}

// Counts whole distances only, so a remainder at the bottom gets no slice: height 1 at distance
// 0.3 gives 0.3, 0.6 and 0.9. Order 1 returns the same depths from the deepest up. The 1e-9 saves
// the last slice when the quotient falls just short of a whole number.
std::vector<double> LaserSliceDepths(double height, double distance, int16_t order) {
  std::vector<double> depths;
  if (!(distance >= 0.001) || !(height > 0) || !std::isfinite(height / distance)) return depths;
  const int32_t n = int32_t(std::min(std::floor(height / distance + 1e-9), double(kMostSliceLevels)));
  for (int32_t k = 1; k <= n; ++k) depths.push_back((order == 1 ? n + 1 - k : k) * distance);
  return depths;
}

// --- slicing and tracing ---------------------------------------------------------------------

int16_t SliceLevelCell(const TReliefHeader& h, double depth, bool absolute) {
  const double unit = h.zUnit > 0 && std::isfinite(h.zUnit) ? h.zUnit : 1.0;
  // Turns a depth into a cell value. Relative depths count down from the highest cell: highest
  // 1000, unit 0.01 and depth 2.5 give 750. Absolute depths are heights below zero set against
  // originZ: with originZ -10 the same depth gives (-2.5 + 10) / 0.01 = 750.
  double level = absolute ? std::round((-depth - h.originZ) / unit) : h.highestCell - std::round(depth / unit);
  if (!std::isfinite(level)) level = h.highestCell;
  // The limits keep the value within int16_t for the cast. The inner max keeps the upper bound
  // from falling below the lower one, which std::clamp does not allow.
  level = std::clamp(level, double(h.lowestCell), std::max<double>(h.lowestCell, h.highestCell));
  return int16_t(level);
}

namespace {
constexpr uint64_t kSlicePackMagic = 0x8040201008040201ull;
}  // namespace

// Sets a pixel for each cell at or above the level. The raster has an empty row above and below
// and at least one empty pixel on either side, so that material at the relief's edge still has a
// border around it. Grid row r lands in raster row r + 1 and column c in pixel c + 1. A short row
// ends the work with false and a partly filled raster.
bool SliceReliefGrid(const TReliefGrid& g, double depth, bool absolute, TSliceRaster& raster) {
  const TReliefHeader& h = g.header;
  raster = TSliceRaster{};
  if (g.rows16.size() != h.rows || h.rows == 0 || h.cellsPerRow == 0) return false;
  const int16_t level = SliceLevelCell(h, depth, absolute);
  const int32_t cells = h.cellsPerRow;
  // The cells plus two border pixels, rounded up to whole bytes: 6 cells fit in 1 byte, 7 cells
  // need 2.
  const int32_t rowBytes = (cells + 2 + 7) / 8;
  raster.width = rowBytes * 8;
  raster.height = int32_t(h.rows) + 2;
  raster.bits.assign(size_t(rowBytes) * size_t(raster.height), 0);
  // One flag per pixel (pixel 0 and the pad stay clear), packed eight to a
  // byte: both loops are plain enough for the compiler to vectorise.
  std::vector<uint8_t> flags(size_t(rowBytes) * 8, 0);
  for (int32_t r = 0; r < int32_t(h.rows); ++r) {
    const std::vector<int16_t>& row = g.rows16[size_t(r)];
    if (int32_t(row.size()) < cells) return false;
    const int16_t* in = row.data();
    // The flags are reused from row to row without clearing: the loop below rewrites every cell's
    // flag, and the border pixels are not touched.
    uint8_t* f = flags.data() + 1;
    int32_t count = 0;
    for (int32_t c = 0; c < cells; ++c) {
      f[c] = uint8_t(in[c] >= level);
      count += f[c];
    }
    raster.setPixels += count;
    if (count == 0) continue;
    uint8_t* out = raster.bits.data() + size_t(r + 1) * size_t(rowBytes);
    for (int32_t k = 0; k < rowBytes; ++k) {
      // Eight 0/1 bytes into one, the first the highest bit: the multiply
      // gathers byte i into bit 7 - i of the top byte.
      uint64_t eight;
      // The packing relies on each flag being exactly 0 or 1 and on a little-endian machine, where
      // the first flag is the lowest byte of the word.
      std::memcpy(&eight, flags.data() + size_t(k) * 8, 8);
      out[k] = uint8_t((eight * kSlicePackMagic) >> 56);
    }
  }
  return true;
}

TSliceRasterTracer SliceRasterTracer = nullptr;

// An empty raster is a success without contours and needs no tracer. With material to trace, a
// hook that is still null gives false, which LevelContours turns into kSliceTraceRefused.
bool TraceSliceRaster(const TReliefHeader& h, const TSliceRaster& raster, std::vector<TVectorRecord>& contours) {
  if (raster.setPixels == 0) return true;
  return SliceRasterTracer != nullptr && SliceRasterTracer(h, raster, contours);
}

// --- path records ---------------------------------------------------------------------------

namespace {

bool IsSlicePoint(uint8_t type) { return type == kRecLinePoint || type == kRecContourStart || type == kRec3DPoint; }

}  // namespace

// Moves points outside the box onto its edge and keeps the number of records, unlike
// ClipPathToBox, which cuts the path there. The corners may come in either order, as min and max
// sort them.
void ClampPathToBox(std::vector<TVectorRecord>& records, double x0, double y0, double x1, double y1) {
  for (TVectorRecord& r : records) {
    if (!IsSlicePoint(r.type)) continue;
    r.x = float(std::clamp(double(r.x), std::min(x0, x1), std::max(x0, x1)));
    r.y = float(std::clamp(double(r.y), std::min(y0, y1), std::max(y0, y1)));
  }
}

void ClampPathFileToBox(const std::string& name, double x0, double y0, double x1, double y1) {
  std::vector<TVectorRecord> records = ReadAllVectorRecords(name);
  ClampPathToBox(records, x0, y0, x1, y1);
  WriteVectorRecords(name, records.data(), records.size(), false);
}

void WriteContoursAtDepth(const std::vector<TVectorRecord>& source, std::vector<TVectorRecord>& target,
                          double depth) {
  // A start is held back until a point follows it, so a start with nothing after it leaves no
  // trace in the target. The first point is then written twice, at z 0 and at depth, which makes
  // the plunge: a start with four points becomes six records.
  bool pending = false;
  TVectorRecord start{};
  for (const TVectorRecord& r : source) {
    if (r.type == kRecContourStart) {
      start = r;
      pending = true;
      continue;
    }
    if (r.type != kRecLinePoint && r.type != kRec3DPoint) continue;
    if (pending) {
      target.push_back(TVectorRecord{kRecContourStart, start.x, start.y, 0.0f});
      target.push_back(TVectorRecord{kRec3DPoint, start.x, start.y, float(depth)});
      pending = false;
    }
    target.push_back(TVectorRecord{kRec3DPoint, r.x, r.y, float(depth)});
  }
}

void WriteContoursAtDepth(const std::string& source, const std::string& target, bool rewrite, int16_t,
                          double depth) {
  std::vector<TVectorRecord> out;
  WriteContoursAtDepth(ReadAllVectorRecords(source), out, depth);
  // Without rewrite the contours are added to the end of the target. An error code set earlier is
  // kept, and 101 stands in only when a failed write left none.
  if (!WriteVectorRecords(target, out.data(), out.size(), !rewrite) && ErrorCode <= 0) ErrorCode = 101;
}

// Moves each corner of a closed ring by d along the bisector of its two edges, to the left of the
// direction of travel. Open contours and rings of fewer than three distinct points come out
// unmoved. The output uses line points throughout, and a closed ring gets its first point again at
// the end.
std::vector<TVectorRecord> OffsetContoursOutward(const std::vector<TVectorRecord>& contours, double d) {
  std::vector<TVectorRecord> out;
  out.reserve(contours.size());
  size_t i = 0;
  while (i < contours.size()) {
    if (contours[i].type != kRecContourStart) {
      ++i;
      continue;
    }
    size_t end = i + 1;
    while (end < contours.size() && (contours[end].type == kRecLinePoint || contours[end].type == kRec3DPoint))
      ++end;
    // The distinct points of the ring (the last repeats the first on a closed contour).
    std::vector<TVectorRecord> ring(contours.begin() + long(i), contours.begin() + long(end));
    const bool closed = ring.size() > 2 && ring.front().x == ring.back().x && ring.front().y == ring.back().y;
    if (closed) ring.pop_back();
    const size_t n = ring.size();
    std::vector<TVectorRecord> moved = ring;
    for (size_t k = 0; n >= 3 && closed && k < n; ++k) {
      const TVectorRecord& a = ring[(k + n - 1) % n];
      const TVectorRecord& b = ring[k];
      const TVectorRecord& c = ring[(k + 1) % n];
      double ux = double(b.x) - a.x, uy = double(b.y) - a.y, vx = double(c.x) - b.x, vy = double(c.y) - b.y;
      const double lu = std::hypot(ux, uy), lv = std::hypot(vx, vy);
      if (lu <= 0 || lv <= 0) continue;
      ux /= lu, uy /= lu, vx /= lv, vy /= lv;
      // Left normals: the ink lies on the right of the direction of travel.
      const double nx = -(uy + vy), ny = ux + vx;
      const double len = std::hypot(nx, ny);
      if (len < 1e-9) continue;
      const double cosHalf = len / 2;  // |n1 + n2| / 2 = cos(turn / 2)
      // The corner has to travel further than d for its edges to move by d: at a right angle
      // cosHalf is 0.707 and the reach 1.41 d. The lower limit of 0.25 holds sharp corners to 4 d,
      // where the point would otherwise shoot far out.
      const double reach = d / std::max(cosHalf, 0.25);
      moved[k].x = float(b.x + nx / len * reach);
      moved[k].y = float(b.y + ny / len * reach);
    }
    for (size_t k = 0; k < moved.size(); ++k) {
      TVectorRecord r = moved[k];
      r.type = k == 0 ? kRecContourStart : kRecLinePoint;
      out.push_back(r);
    }
    if (closed && !moved.empty()) {
      TVectorRecord r = moved.front();
      r.type = kRecLinePoint;
      out.push_back(r);
    }
    i = end;
  }
  return out;
}

namespace {

// The highest cell around (x, y) (the four cells of its square); false
// outside the relief.
bool HighestCellNear(const TReliefGrid& g, double x, double y, int16_t& cell) {
  const TReliefHeader& h = g.header;
  const double fx = (x - h.originX) / h.stepX;
  const double fy = (y - h.originY) / h.stepY;  // rows from the bottom
  if (!std::isfinite(fx) || !std::isfinite(fy)) return false;
  const int32_t c0 = int32_t(std::floor(fx)), r0 = int32_t(std::floor(fy));
  bool any = false;
  for (int32_t dr = 0; dr <= 1; ++dr)
    for (int32_t dc = 0; dc <= 1; ++dc) {
      const int32_t c = c0 + dc, rb = r0 + dr;
      if (c < 0 || rb < 0 || c >= int32_t(h.cellsPerRow) || rb >= int32_t(h.rows)) continue;
      // Rows are stored from the top while y grows upwards, so the index is turned round: of 100
      // rows, the bottom one is rows16[99].
      const int16_t v = g.rows16[size_t(int32_t(h.rows) - 1 - rb)][size_t(c)];
      cell = any ? std::max(cell, v) : v;
      any = true;
    }
  return any;
}

// The part t0 .. t1 (within 0 .. 1) of the segment a to b, in cell units
// from the origin, that lies within -1 .. columns and -1 .. rows, where
// HighestCellNear finds cells; false when none does or a coordinate is no
// finite number.
bool ClipSegmentToCells(double ax, double ay, double bx, double by, double columns, double rows, double& t0,
                        double& t1) {
  if (!std::isfinite(ax) || !std::isfinite(ay) || !std::isfinite(bx) || !std::isfinite(by)) return false;
  t0 = 0;
  t1 = 1;
  const double a[2] = {ax, ay}, d[2] = {bx - ax, by - ay}, high[2] = {columns, rows};
  for (int axis = 0; axis < 2; ++axis) {
    // Entering over the lower edge (p < 0) or leaving over the upper (p > 0).
    const double p[2] = {-d[axis], d[axis]}, q[2] = {a[axis] + 1, high[axis] - a[axis]};
    for (int side = 0; side < 2; ++side) {
      // A segment parallel to this edge does not cross it; it lies wholly on one side, and q tells
      // which.
      if (p[side] == 0) {
        if (q[side] < 0) return false;
        continue;
      }
      const double t = q[side] / p[side];
      if (p[side] < 0) t0 = std::max(t0, t);
      else t1 = std::min(t1, t);
    }
  }
  return t0 <= t1;
}

}  // namespace

std::vector<TVectorRecord> DropStretchesIntoRelief(const TReliefGrid& g, bool absolute,
                                                   const std::vector<TVectorRecord>& path) {
  std::vector<TVectorRecord> out;
  out.reserve(path.size());
  const TVectorRecord* prev = nullptr;  // the last point reached at depth
  bool open = false;                    // a start for prev was written
  for (const TVectorRecord& r : path) {
    if (r.type == kRecContourStart) {
      prev = nullptr;
      open = false;
      continue;
    }
    if (r.type != kRec3DPoint) continue;
    if (!prev) {
      const std::vector<TVectorRecord> one = {TVectorRecord{kRecContourStart, r.x, r.y, 0}, r};
      // A first point is tested as a segment of no length. It is only remembered here and gets
      // written once a clear step leads on from it, so a lone point yields no path.
      if (PathClearsReliefAtDepth(g, absolute, one, r.z)) prev = &r;
      open = false;
      continue;
    }
    // Depths grow downwards, so the larger z is the deeper end; testing the whole step there is
    // the stricter choice for a sloping step.
    const double depth = std::max<double>(prev->z, r.z);
    const std::vector<TVectorRecord> step = {TVectorRecord{kRecContourStart, prev->x, prev->y, 0}, r};
    if (!PathClearsReliefAtDepth(g, absolute, step, depth)) {
      // Left out: the path starts again at the next point that is clear.
      const std::vector<TVectorRecord> one = {TVectorRecord{kRecContourStart, r.x, r.y, 0}, r};
      prev = PathClearsReliefAtDepth(g, absolute, one, r.z) ? &r : nullptr;
      open = false;
      continue;
    }
    // Starts a new piece after a gap. In a path A, B, C, D whose step from B to C is blocked while
    // C itself is clear, the output is a start at A with A and B, then a start at C with C and D.
    if (!open) {
      out.push_back(TVectorRecord{kRecContourStart, prev->x, prev->y, 0});
      out.push_back(*prev);
      open = true;
    }
    out.push_back(r);
    prev = &r;
  }
  return out;
}

bool PathClearsReliefAtDepth(const TReliefGrid& g, bool absolute, const std::vector<TVectorRecord>& path,
                             double depth) {
  const TReliefHeader& h = g.header;
  // A grid that cannot be tested counts as not clear, so that callers drop the path or fall back
  // instead of milling it untested.
  if (g.rows16.size() != h.rows || !(h.stepX > 0) || !(h.stepY > 0)) return false;
  const int16_t level = SliceLevelCell(h, depth, absolute);
  // A cell above the level stands above the depth: the tool must stay off
  // it (a cell at the level only touches the tool's tip). The samples lie a
  // quarter cell apart in cell units and only where the segment passes over
  // the cells: a step near 0 or a far point gives no more of them than the
  // relief has cells.
  const TVectorRecord* prev = nullptr;
  for (const TVectorRecord& r : path) {
    if (!IsSlicePoint(r.type)) continue;
    if (r.type == kRecContourStart || !prev) {
      prev = &r;
      continue;
    }
    const double ax = (double(prev->x) - h.originX) / h.stepX, ay = (double(prev->y) - h.originY) / h.stepY;
    const double bx = (double(r.x) - h.originX) / h.stepX, by = (double(r.y) - h.originY) / h.stepY;
    double t0 = 0, t1 = 1;
    // A segment that misses the cells altogether has nothing to hit and counts as clear.
    if (!ClipSegmentToCells(ax, ay, bx, by, h.cellsPerRow, h.rows, t0, t1)) {
      prev = &r;
      continue;
    }
    const double cells = (t1 - t0) * std::hypot(bx - ax, by - ay);
    // A stretch of 10 cells gives 40 steps and 41 samples. At least one step is needed, because a
    // segment of no length must still be tested and n is a divisor below.
    const int32_t n = std::max(1, int32_t(std::ceil(cells * 4)));
    for (int32_t k = 0; k <= n; ++k) {
      const double t = t0 + (t1 - t0) * k / n;
      int16_t cell = 0;
      const double x = double(prev->x) + (double(r.x) - prev->x) * t;
      const double y = double(prev->y) + (double(r.y) - prev->y) * t;
      if (HighestCellNear(g, x, y, cell) && cell > level)
        return false;
    }
    prev = &r;
  }
  return true;
}

// Cuts one level in several passes so that its wall follows the flank angle: the higher the pass,
// the further its contour is moved away from the material. With flank 3, depth 3, previous 0 and a
// step of 1, the passes at 1, 2 and 3 are moved by 2, 1 and 0. Without a flank, or without any
// depth to cover, one pass at full depth is written.
void AppendContoursWithDepthPasses(const std::vector<TVectorRecord>& contours, std::vector<TVectorRecord>& path,
                                   double flank, double depth, double previous, const TReliefGrid* g,
                                   bool absolute, const TPathBox& box) {
  if (!(flank > kLeastFlankOffset) || !(depth > previous)) {
    WriteContoursAtDepth(contours, path, depth);
    return;
  }
  const double span = depth - previous;
  const double step = std::max(span / kLevelPassCount, kLeastLevelPass);
  // The 1e-9 keeps a rounding error in the quotient from adding a pass.
  const int32_t passes = std::max(1, int32_t(std::ceil(span / step - 1e-9)));
  for (int32_t k = 1; k <= passes; ++k) {
    // The last pass takes depth itself rather than the summed steps, so its offset is exactly 0
    // and it ends at the level.
    const double e = k == passes ? depth : previous + k * step;
    const double d = flank * (depth - e) / span;
    if (d > 1e-6) {
      std::vector<TVectorRecord> moved = OffsetContoursOutward(contours, d);
      ClampPathToBox(moved, box.x0, box.y0, box.x1, box.y1);
      std::vector<TVectorRecord> written;
      WriteContoursAtDepth(moved, written, e);
      // A moved contour may run into a neighbouring part of the relief. It is used only when the
      // test finds it clear; otherwise, and also without a grid to test against, this pass follows
      // the unmoved contour.
      if (g && PathClearsReliefAtDepth(*g, absolute, written, e)) {
        path.insert(path.end(), written.begin(), written.end());
        continue;
      }
    }
    WriteContoursAtDepth(contours, path, e);
  }
}

// Cuts a path at the box edges and drops what lies outside, so one contour can become several
// pieces. For a box from 0 to 10, a line from (-5, 5) to (5, 5) enters at t0 = 0.5 and becomes a
// start at (0, 5) and a point at (5, 5).
void ClipPathToBox(const std::vector<TVectorRecord>& pattern, std::vector<TVectorRecord>& out, double x0, double y0,
                   double x1, double y1) {
  bool penDown = false;
  const TVectorRecord* prev = nullptr;
  auto inside = [&](double x, double y) { return x >= x0 && x <= x1 && y >= y0 && y <= y1; };
  for (const TVectorRecord& r : pattern) {
    if (!IsSlicePoint(r.type)) continue;
    const bool in = inside(r.x, r.y);
    if (r.type == kRecContourStart || !prev) {
      penDown = false;
      if (in) {
        out.push_back({kRecContourStart, r.x, r.y, 0});
        penDown = true;
      }
      prev = &r;
      continue;
    }
    // Liang-Barsky clip of prev -> r.
    double t0 = 0, t1 = 1;
    const double dx = double(r.x) - prev->x, dy = double(r.y) - prev->y;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {prev->x - x0, x1 - prev->x, prev->y - y0, y1 - prev->y};
    bool visible = true;
    for (int k = 0; k < 4 && visible; ++k) {
      if (p[k] == 0) {
        if (q[k] < 0) visible = false;
        continue;
      }
      const double t = q[k] / p[k];
      if (p[k] < 0)
        t0 = std::max(t0, t);
      else
        t1 = std::min(t1, t);
      if (t0 > t1) visible = false;
    }
    if (visible) {
      const float ax = float(prev->x + dx * t0), ay = float(prev->y + dy * t0);
      const float bx = float(prev->x + dx * t1), by = float(prev->y + dy * t1);
      // A new start is needed when the pen is up or when the segment enters through an edge;
      // otherwise the piece already begun goes on.
      if (!penDown || t0 > 0) out.push_back({kRecContourStart, ax, ay, 0});
      out.push_back({kRecLinePoint, bx, by, 0});
      // Only a segment that reaches its end point leaves the pen down; after one cut short at an
      // edge the next visible part begins anew.
      penDown = t1 >= 1;
    } else {
      penDown = false;
    }
    prev = &r;
  }
}

// --- the generators ---------------------------------------------------------------------------

namespace {

constexpr const char* kSliceRegionName = "VekAR3.TMP";
constexpr const char* kSlicePatternName = "VekAR4.TMP";

// The display never ends the work: a message text that cannot be read
// leaves the error code as it was.
void ShowSliceStatus(int32_t i, int32_t n, double cut) {
  const TErrorCode kept = ErrorCode;
  char text[64];
  std::snprintf(text, sizeof text, " %d/%d%9.3fmm", int(i), int(n), cut);
  DrawPlainCellButton(2, 1, GetMessageText(kMsgSliceLevel, 39) + text, 0, 15);
  ErrorCode = kept;
}

// A level's paths drawn as they are written: the view follows the run.
void DrawSliceLevelPaths(const std::vector<TVectorRecord>& path) {
  if (!path.empty()) DrawVectorRecords(path.data(), path.size(), kCopyMode, kSliceColour, 0);
}

// The outer frame of the clearing around the relief box.
void AppendOuterFrame(std::vector<TVectorRecord>& out, const TSliceMillingRun& run, double stepY) {
  const float x0 = run.low.x - kSliceFrameMargin, x1 = run.high.x + kSliceFrameMargin;
  // The lower edge is raised by one and a half rows. MakeSliceClearing adds the same term to its
  // hatch bounds and its clip box, so the three must change together.
  const float y0 = float(run.low.y - kSliceFrameMargin + 1.5 * stepY), y1 = run.high.y + kSliceFrameMargin;
  out.push_back({kRecContourStart, x0, y0, 0});
  out.push_back({kRecLinePoint, x1, y0, 0});
  out.push_back({kRecLinePoint, x1, y1, 0});
  out.push_back({kRecLinePoint, x0, y1, 0});
  out.push_back({kRecLinePoint, x0, y0, 0});
}

// The level's clearing pattern (z 0) of the region between the frame and
// the contours: hatch lines or offset rings.
bool MakeSliceClearing(const TSliceMillingRun& run, const TReliefHeader& h, const std::vector<TVectorRecord>& contours,
                       std::vector<TVectorRecord>& pattern) {
  std::vector<TVectorRecord> region;
  AppendOuterFrame(region, run, h.stepY);
  region.insert(region.end(), contours.begin(), contours.end());
  // Mode 'N' hatches in memory. The other modes reaching this point make offset rings, which go
  // through files: the region is written to one, the rings are read back from the other.
  if (run.mode == 'N') {
    std::vector<TPointRecord> points, lines;
    points.reserve(region.size());
    for (const TVectorRecord& r : region) points.push_back(TPointRecord{r.type, r.x, r.y});
    THatchParams p;
    p.leftX = run.low.x - kSliceFrameMargin;
    p.rightX = run.high.x + kSliceFrameMargin;
    p.upperY = run.high.y + kSliceFrameMargin;
    p.lowerY = float(run.low.y - kSliceFrameMargin + 1.5 * h.stepY);
    p.spacing = float(run.distance);
    p.safety = float(run.distance / 4);
    p.angle = float(std::fmod(run.hatchAngle, 360.0) * kDegree);
    p.inside = 1;  // even-odd: inside the frame, outside the level's contours
    p.join = 1;
    uint8_t result = kHatchOk;
    HatchContourPoints(points, lines, -1, p, 0, result, true);
    if (result != kHatchOk) {
      // The hatch result is shifted by a base so that the caller finds it in ErrorCode as a code
      // of its own.
      ErrorCode = TErrorCode(result) + kSliceHatchErrorBase;
      return false;
    }
    for (const TPointRecord& l : lines) pattern.push_back(TVectorRecord{l.type, l.x, l.y, 0});
  } else {
    WriteVectorRecords(kSliceRegionName, region.data(), region.size(), false);
    TCompensationSettings settings;
    ReadCompensationSettings(settings);
    const TErrorCode before = ErrorCode;
    GenerateContourHatchClearing(kSliceRegionName, 'I', 'D', run.low, run.high, settings, 0, float(run.distance),
                                 kSlicePatternName);
    if (ErrorCode == 100) ErrorCode = before;  // no ring left: nothing to clear
    pattern = ReadAllVectorRecords(kSlicePatternName);
  }
  const float in = kSliceFrameMargin;
  // The frame lies one margin outside the relief box and the clip one margin inside it, so pattern
  // parts made along the frame itself fall away.
  const double x0 = run.low.x + in, y0 = run.low.y + in + 1.5 * h.stepY, x1 = run.high.x - in, y1 = run.high.y - in;
  std::vector<TVectorRecord> kept;
  ClipPathToBox(pattern, kept, x0, y0, x1, y1);
  // The contours are added after the hatch lines and clipped to the same box; OrderSlicePattern
  // then sorts both together.
  if (run.mode == 'N' && run.withContours) ClipPathToBox(contours, kept, x0, y0, x1, y1);
  pattern.swap(kept);
  return true;
}

constexpr const char* kSliceThinName = "VekAR2.TMP";
constexpr const char* kSliceOrderName = "VekAR11.TMP";
constexpr const char* kSliceObstacleName = "VekAR12.TMP";
constexpr const char* kSliceRoundName = "VekAR10.TMP";
constexpr int kSliceCornerPoints = 5;

// Accepts 16-bit reliefs only and checks the header before any path is made: the steps and the z
// unit must be above 0 and at most 1000, the origins finite and within 1e5. The later divisions by
// the steps rely on this.
bool LoadSliceRelief(const std::string& name, TReliefGrid& g) {
  QuietFileError = 0;
  bool ok = !IsFloatReliefFile(name) && LoadReliefFile16(name, g) && g.rows16.size() == g.header.rows &&
            g.header.rows > 0;
  // Cell sizes and places the paths can be made of.
  const TReliefHeader& h = g.header;
  auto usable = [](double v, double most) { return std::isfinite(v) && std::fabs(v) <= most; };
  ok = ok && h.stepX > 0 && h.stepY > 0 && h.zUnit > 0 && usable(h.stepX, 1000) && usable(h.stepY, 1000) &&
       usable(h.zUnit, 1000) && usable(h.originX, 1e5) && usable(h.originY, 1e5) && usable(h.originZ, 1e5);
  QuietFileError = 0;  // the caller reports a refused relief itself
  return ok;
}

bool AppendPathRecords(const std::string& name, const std::vector<TVectorRecord>& records) {
  // Nothing to write is a success; a false result would end the milling in MillSliceLevels.
  if (records.empty()) return true;
  if (WriteVectorRecords(name, records.data(), records.size(), true)) return true;
  if (ErrorCode <= 0) ErrorCode = 101;
  return false;
}

// The contours of one level; false when the level holds none.
bool LevelContours(const TReliefGrid& g, bool absolute, double cut, std::vector<TVectorRecord>& contours) {
  TSliceRaster raster;
  if (!SliceReliefGrid(g, cut, absolute, raster)) return false;
  if (raster.setPixels == 0 || raster.width <= 3) return false;
  // False has two meanings for the caller: with ErrorCode set the tracing failed and the run ends,
  // without it the level is merely empty and the next one follows.
  if (!TraceSliceRaster(g.header, raster, contours)) {
    ErrorCode = kSliceTraceRefused;
    return false;
  }
  // A start and three points, the last repeating the first, make a triangle; fewer records enclose
  // no area.
  return contours.size() >= 4;
}

// No level lies between the relief's top and its bottom less the allowance
// (an allowance as deep as the relief, or a flat relief): said in a box, as
// no path can be made. Returns the 0 levels cut.
int32_t TellNoSliceLevel() {
  ShowTitledMessage(GetMessageText(kMsgNoSliceLevel, -kMessageTextMax) + "\r\n" +
                    GetMessageText(kMsgNoSliceLevel + 1, -kMessageTextMax));
  return 0;
}

}  // namespace

bool LoadSlicingRelief(const std::string& name, TReliefGrid& g) { return LoadSliceRelief(name, g); }

// Adds a border that repeats the nearest edge cell, with corners taking the corner cell. A border
// of 2 at stepX 0.5 gives 4 cells on each side, so 100 by 50 cells become 108 by 58. The cell
// count comes from stepX and is used for the rows too. The size checks run before anything is
// changed, so a false result leaves the grid as it was.
bool WidenSliceReliefByEdgeCells(TReliefGrid& g, double border) {
  TReliefHeader& h = g.header;
  if (g.rows16.empty() || g.rows16.size() != h.rows || !(h.stepX > 0)) return false;
  const double cells = std::nearbyint(std::fabs(border / h.stepX));
  if (!std::isfinite(cells) || cells > kMaxReliefCellsPerRow) return false;
  const int32_t c = std::max<int32_t>(1, int32_t(cells));
  const int32_t cols = h.cellsPerRow, rows = h.rows;
  if (cols + 2 * c > kMaxReliefCellsPerRow || rows + 2 * c > kMaxReliefRows || cols == 0) return false;
  for (const std::vector<int16_t>& row : g.rows16)
    if (int32_t(row.size()) < cols) return false;
  std::vector<std::vector<int16_t>> widened;
  widened.reserve(size_t(rows + 2 * c));
  auto widenRow = [&](const std::vector<int16_t>& row) {
    std::vector<int16_t> w(size_t(cols + 2 * c));
    std::fill(w.begin(), w.begin() + c, row[0]);
    std::copy(row.begin(), row.begin() + cols, w.begin() + c);
    std::fill(w.begin() + c + cols, w.end(), row[size_t(cols - 1)]);
    return w;
  };
  for (int32_t b = 0; b < c; ++b) widened.push_back(widenRow(g.rows16.front()));
  for (const std::vector<int16_t>& row : g.rows16) widened.push_back(widenRow(row));
  for (int32_t b = 0; b < c; ++b) widened.push_back(widenRow(g.rows16.back()));
  g.rows16.swap(widened);
  // The origin moves by whole cells, which keeps the old cells at their coordinates.
  h.originX = h.originX - float(c) * h.stepX;
  h.originY = h.originY - float(c) * h.stepY;
  h.rows = uint16_t(rows + 2 * c);
  h.cellsPerRow = uint16_t(cols + 2 * c);
  return true;
}

// Thins the contours through a work file with a quarter of a cell as the measure. When the file
// cannot be written, or fewer than four records come back, the contours stay as they were.
void ThinSliceContours(std::vector<TVectorRecord>& contours, double stepX) {
  if (!WriteVectorRecords(kSliceThinName, contours.data(), contours.size(), false)) return;
  OptimizeVectorFileDefault(kSliceThinName, stepX / 4);
  std::vector<TVectorRecord> thinned = ReadAllVectorRecords(kSliceThinName);
  if (thinned.size() >= 4) contours.swap(thinned);
}

void OrderSlicePattern(std::vector<TVectorRecord>& pattern, const std::vector<TVectorRecord>& contours,
                       bool backward, double distance) {
  if (pattern.size() < 2) return;
  if (!WriteVectorRecords(kSliceOrderName, pattern.data(), pattern.size(), false) ||
      !WriteVectorRecords(kSliceObstacleName, contours.data(), contours.size(), false))
    return;
  // Emptied first because MakeSliceClearing may have left its rings in this file, and old records
  // could pass the count check below as a sorted result.
  WriteVectorRecords(kSlicePatternName, nullptr, 0, false);
  SortContoursNearestFirst(kSliceOrderName, kSlicePatternName, kSliceObstacleName, backward, false, kSliceColour,
                           float(2 * distance));
  std::vector<TVectorRecord> ordered = ReadAllVectorRecords(kSlicePatternName);
  // Sorting must not lose or add records; if the number differs, the unsorted pattern is kept.
  if (ordered.size() == pattern.size()) pattern.swap(ordered);
}

// Reuses the work file of ThinSliceContours as its target, which works because the thinned
// contours have been read back by then. If a step fails or nothing comes back, the corners stay
// sharp.
void RoundSliceCorners(std::vector<TVectorRecord>& pattern, double distance) {
  if (pattern.size() < 3 || !WriteVectorRecords(kSliceRoundName, pattern.data(), pattern.size(), false)) return;
  if (!RoundContourCorners(kSliceRoundName, kSliceThinName, kSliceCornerPoints, distance / 2)) return;
  std::vector<TVectorRecord> rounded = ReadAllVectorRecords(kSliceThinName);
  if (!rounded.empty()) pattern.swap(rounded);
}

namespace {

// Mills the plan's levels: each level's contours, held within the box by
// half a cell (a contour never moves onto a cell it runs around), made into
// the level's pattern by makePattern (false stops the milling), cut with
// the depth passes and written to the run's path file.
template <typename TMakePattern>
int32_t MillSliceLevels(const TSliceMillingRun& run, const TSliceLevelPlan& plan,
                        TSliceLevel (*levelOf)(const TSliceLevelPlan&, int32_t, double), TMakePattern makePattern) {
  if (plan.count == 0) return TellNoSliceLevel();
  TReliefGrid g;
  if (!LoadSliceRelief(run.reliefName, g)) {
    ErrorCode = kMsgNoData;
    ReportGlobalError();
    return 0;
  }
  const TReliefHeader& h = g.header;
  const double flank = SliceFlankOffset(plan.dz, run.flankAngle);
  const double half = std::max<double>(h.stepX, h.stepY) / 2;
  const TPathBox box{run.low.x - half, run.low.y - half, run.high.x + half, run.high.y + half};
  int32_t done = 0;
  for (int32_t i = 1; i <= plan.count; ++i) {
    const TSliceLevel s = levelOf(plan, i, h.zUnit);
    ShowSliceStatus(i, plan.count, s.cut);
    std::vector<TVectorRecord> contours;
    // A level without contours is passed over and not counted, and the run goes on with the next
    // depth.
    if (LevelContours(g, run.absolute, s.cut, contours)) {
      ClampPathToBox(contours, box.x0, box.y0, box.x1, box.y1);
      if (!makePattern(h, contours)) break;
      std::vector<TVectorRecord> path;
      AppendContoursWithDepthPasses(contours, path, flank, s.level, s.previous, &g, run.absolute, box);
      // The last guard before writing: unmoved contours and patterns have not been tested yet, so
      // stretches that would run into a higher cell are taken out here.
      path = DropStretchesIntoRelief(g, run.absolute, path);
      // Each level is appended as soon as it is ready, so the levels already done stay in the file
      // when the run stops early.
      if (!AppendPathRecords(run.pathName, path)) break;
      DrawSliceLevelPaths(path);
      ++done;
    }
    // Checked after the level is written, so an Escape takes effect between levels and does not
    // leave half of one.
    if (s.last || ErrorCode > 0 || CheckEscapeAbort() != 0) break;
  }
  ReportGlobalError();
  return done;
}

}  // namespace

// Mills the ground around the relief. Mode 'S' follows the level's contours alone; the other modes
// replace them with a clearing pattern. Returns the number of levels that were written.
int32_t MillReliefBySlices(const TSliceMillingRun& run) {
  const TSliceLevelPlan plan = PlanClearingLevels(run.low.z, run.high.z, run.levels, run.allowance);
  return MillSliceLevels(run, plan, ClearingLevel, [&](const TReliefHeader& h, std::vector<TVectorRecord>& contours) {
    if (run.mode != 'S') {
      ThinSliceContours(contours, h.stepX);
      std::vector<TVectorRecord> pattern;
      if (!MakeSliceClearing(run, h, contours, pattern)) return false;
      // The contours are still needed here as the obstacles for sorting, so the swap with the
      // pattern has to come afterwards.
      OrderSlicePattern(pattern, contours, run.mode == 'N', run.distance);
      contours.swap(pattern);
    }
    RoundSliceCorners(contours, run.distance);
    return true;
  });
}

// Shares the level loop with MillReliefBySlices but plans without an allowance and leaves the
// contours as traced, without thinning, sorting or rounding.
int32_t MillReliefLayerOutlines(const TSliceMillingRun& run) {
  const TSliceLevelPlan plan = PlanOutlineLevels(run.low.z, run.high.z, run.levels);
  return MillSliceLevels(run, plan, OutlineLevel, [](const TReliefHeader&, std::vector<TVectorRecord>&) {
    return true;  // the outlines are milled as they are
  });
}

// --- crop rectangle ----------------------------------------------------------------------------

bool FindReliefMaterialRect(const std::string& name, TCellRect& rect) {
  TReliefGrid g;
  rect = TCellRect{};
  if (!LoadSliceRelief(name, g)) return false;
  const TReliefHeader& h = g.header;
  // The rectangle begins inside out, first beyond last, so that the first material cell sets all
  // sides. A relief without a cell above its lowest keeps it that way, and the function still
  // returns true.
  rect.firstColumn = h.cellsPerRow;
  rect.firstRow = h.rows;
  rect.lastColumn = 0;
  rect.lastRow = 0;
  for (int32_t r = 0; r < int32_t(h.rows); ++r) {
    const std::vector<int16_t>& row = g.rows16[size_t(r)];
    bool any = false;
    for (int32_t c = 0; c < int32_t(h.cellsPerRow) && c < int32_t(row.size()); ++c) {
      // The lowest cell value counts as background, so only what rises above it belongs to the
      // material.
      if (row[size_t(c)] <= h.lowestCell) continue;
      rect.firstColumn = std::min(rect.firstColumn, c);
      rect.lastColumn = std::max(rect.lastColumn, c);
      any = true;
    }
    if (any) {
      rect.firstRow = std::min(rect.firstRow, r);
      rect.lastRow = std::max(rect.lastRow, r);
    }
  }
  return true;
}

// Widens by the border rounded to whole cells and stops at the grid's edges. With border 2 and
// step 0.5, columns 3 to 20 of 22 would become -1 to 24 and end as 0 to 21. An empty rectangle is
// returned unchanged, since widening could make it look filled; a step that is not above 0 adds
// nothing in its direction.
TCellRect WidenCellRect(const TCellRect& rect, double border, double stepX, double stepY, int32_t columns,
                        int32_t rows) {
  TCellRect w = rect;
  if (rect.Empty()) return w;
  const int32_t bx = stepX > 0 ? int32_t(std::lround(border / stepX)) : 0;
  const int32_t by = stepY > 0 ? int32_t(std::lround(border / stepY)) : 0;
  w.firstColumn = std::max(0, rect.firstColumn - bx);
  w.lastColumn = std::min(std::max(columns - 1, 0), rect.lastColumn + bx);
  w.firstRow = std::max(0, rect.firstRow - by);
  w.lastRow = std::min(std::max(rows - 1, 0), rect.lastRow + by);
  return w;
}

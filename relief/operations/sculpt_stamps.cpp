// Sculpting along paths: the sampling and the per-sample tool stamps.
#include "relief/operations/sculpt_stamps.h"

#include <algorithm>
#include <cmath>

#include "model/geometry_2d.h"
#include "relief/operations/profile_shapes.h"

namespace {

// Spaces samples evenly along the path records and presses one tool shape into a relief grid at
// each of them. SampleSculptPaths splits the records into polylines for SamplePolyline;
// StampSculptSample then scales the tool by a sample's z, renews the profile table held in the
// TSculptStamp when it no longer fits, and goes on to the point or the mirror tool. Both write
// through RaiseSculptCell, which never lowers a cell, so the order of the samples does not matter.
// The relief-file tool bypasses all this: StampReliefFileToolFloat takes its place from
// PlaceSculptInsert and uses the float insertion.
constexpr float kSculptCodedZ = -1000;    // a start's object number code, a pen-up mark
constexpr float kSculptPenUpZ = -10000;
constexpr int kSculptFallingCode = 128;

struct TSculptPathPoint {
  float x, y, z;
  double s;  // running XY length
};

// The bound is inclusive: -1000 gives 0, while -999 stays and later counts as a factor of 999 by
// its absolute value.
float SculptPathZ(float z) { return z <= kSculptCodedZ ? 0.0f : z; }

// atan2 gives -pi..pi, and a result of 0 or below gets a full turn: straight down, -pi/2, becomes
// 3 pi/2. Two equal points give 2 pi, like +x.
double SculptDirection(double dx, double dy) {
  double a = std::atan2(dy, dx);
  if (!(a > 0)) a += 2 * M_PI;
  return a;
}

// Appends to samples and fills in the running lengths of line. Example: length 10 with spacing 3
// gives total 10.002, n = 3 and a step of 3.334, so four samples at 0, 3.334, 6.668 and 10.002.
void SamplePolyline(std::vector<TSculptPathPoint>& line, double spacing, std::vector<TSculptSample>& samples) {
  if (line.size() < 2) return;
  for (size_t k = 1; k < line.size(); ++k)
    line[k].s = line[k - 1].s + std::hypot(double(line[k].x) - line[k - 1].x, double(line[k].y) - line[k - 1].y);
  // Only the last length grows, not the point, so the sample at e = total gets t = 1 and lands
  // exactly on the end point.
  line.back().s += kSculptLengthSlack;
  const double total = line.back().s;
  const double n = std::nearbyint(total / spacing);
  if (!(n >= 1)) {  // shorter than half the spacing: one stamp at the start
    const TSculptPathPoint& a = line[0];
    const TSculptPathPoint& b = line[1];
    samples.push_back({a.x, a.y, a.z, float(SculptDirection(double(b.x) - a.x, double(b.y) - a.y))});
    return;
  }
  const double step = total / n;
  const int64_t count = int64_t(n) + 1;
  // k is the end of the current segment and only moves forward, as e never falls. A sample exactly
  // on a corner stays with the earlier segment and takes its direction.
  size_t k = 1;
  for (int64_t i = 0; i < count; ++i) {
    const double e = std::min(double(i) * step, total);
    while (k + 1 < line.size() && line[k].s < e) ++k;
    const TSculptPathPoint& a = line[k - 1];
    const TSculptPathPoint& b = line[k];
    const double run = b.s - a.s;
    // A path that begins with a repeated point has run 0 at e = 0; t = 0 avoids dividing 0 by 0.
    const double t = run > 0 ? std::clamp((e - a.s) / run, 0.0, 1.0) : 0.0;
    const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
    samples.push_back({float(a.x + t * dx), float(a.y + t * dy), float(a.z + t * (double(b.z) - a.z)),
                       float(SculptDirection(dx, dy))});
  }
}

// Casting a double outside the int16_t range is undefined, so the value is limited first: 40000
// gives 32767. NaN goes to the bottom, where it cannot win the maximum over a stamped height.
int16_t SculptCell(double units) {
  if (!(units > -32767)) return -32767;  // NaN too
  if (units > 32767) return 32767;
  return int16_t(units);
}

// cell := max(cell, value + lower) in the grid's own cells.
void RaiseSculptCell(TReliefGrid& g, int row, int column, double mm) {
  // The filled row store decides the cell type. Row and column are not checked here; they must
  // come from SculptRowRange and SculptColumnRange.
  if (!g.rows16.empty()) {
    int16_t& cell = g.rows16[size_t(row)][size_t(column)];
    // Rounded before SculptCell cuts off the fraction: 1.5 mm at a Z unit of 0.001 may divide to
    // 1499.9999 and must still give 1500.
    const int16_t v = SculptCell(std::nearbyint(mm / g.header.zUnit));
    if (v > cell) cell = v;
  } else {
    float& cell = g.rowsFloat[size_t(row)][size_t(column)];
    if (float(mm) > cell) cell = float(mm);
  }
}

// Reads the table without interpolation: w = 0.257 with step 0.01 takes entry 25. From w = 1 on,
// and for NaN, the end height counts. The index is limited as a double, since a huge quotient
// would not fit an int.
float SculptTableAt(const TProfileTable& t, double w) {
  if (!(w < 1)) return t.endHeight;
  if (!(w > 0) || !(t.step > 0)) return t.heights[0];
  const double i = std::trunc(w / t.step);
  return t.heights[std::clamp(int(std::min(i, double(kProfileTableHeights - 1))), 0, kProfileTableHeights - 1)];
}

// Row indices (work order) whose y lies within lo..hi, limited to the grid.
bool SculptRowRange(const TReliefGrid& g, double lo, double hi, int& first, int& last) {
  const TReliefHeader& h = g.header;
  if (!(h.stepY > 0) || h.rows == 0 || h.cellsPerRow == 0) return false;
  // Only rows inside the span count: origin 0, step 0.5 and 0.7..2.3 give rows 2..4. A span
  // between two rows gives a > b and is refused.
  const double a = std::ceil((lo - h.originY) / h.stepY), b = std::floor((hi - h.originY) / h.stepY);
  if (!(a <= b) || b < 0 || a > double(h.rows) - 1) return false;
  first = int(std::max(a, 0.0));
  last = int(std::min(b, double(h.rows) - 1));
  return true;
}

bool SculptColumnRange(const TReliefGrid& g, double lo, double hi, int& first, int& last) {
  const TReliefHeader& h = g.header;
  if (!(h.stepX > 0)) return false;
  // Unlike the rows, the nearest columns are taken: origin 0, step 0.5 and 0.7..2.3 give columns
  // 1..5, up to half a step outside. The tools therefore test each cell again.
  const double a = std::nearbyint((lo - h.originX) / h.stepX), b = std::nearbyint((hi - h.originX) / h.stepX);
  if (!(a <= b) || b < 0 || a > double(h.cellsPerRow) - 1) return false;
  first = int(std::max(a, 0.0));
  last = int(std::min(b, double(h.cellsPerRow) - 1));
  return true;
}

void StampSculptPointTool(TReliefGrid& g, const TSculptStamp& s, const TSculptSample& p, double rx, double ry,
                          double lower) {
  if (!(rx > 0) || !(ry > 0)) return;
  const TReliefHeader& h = g.header;
  const TProfileTable& t = s.table;
  int r0 = 0, r1 = -1;
  if (!SculptRowRange(g, double(p.y) - ry, double(p.y) + ry, r0, r1)) return;
  for (int r = r1; r >= r0; --r) {
    const double dy = double(h.originY) + double(r) * h.stepY - p.y;
    if (std::fabs(dy) > ry) continue;
    // Half the ellipse's width at this row: radii 5 and 3 with dy = 1.8 give a sine of 0.6, a
    // cosine of 0.8 and a half width of 4.
    const double half = rx * std::cos(std::asin(std::clamp(dy / ry, -1.0, 1.0)));
    int c0 = 0, c1 = -1;
    if (!SculptColumnRange(g, double(p.x) - half, double(p.x) + half, c0, c1)) continue;
    for (int c = c0; c <= c1; ++c) {
      // X is squeezed to the scale of radius Y, so one round table serves the ellipse. With radii
      // 5 and 3, a cell 4 across and 1.8 up has dx = 2.4 and d = 3, just on the rim.
      const double dx = (double(h.originX) + double(c) * h.stepX - p.x) * ry / rx;
      const double d = std::sqrt(dx * dx + dy * dy);
      if (!(d <= t.length) || !(t.step > 0)) continue;
      const double i = std::trunc(d / t.step);
      const float height = t.heights[std::clamp(int(std::min(i, double(kProfileTableHeights - 1))), 0,
                                                kProfileTableHeights - 1)];
      // The cut tests the profile height before lower is added; otherwise a lower limit of 2 would
      // leave a 2 mm rim where the profile has run out.
      if (height > kSculptMinHeight) RaiseSculptCell(g, r, c, double(height) + lower);
    }
  }
}

void StampSculptMirrorTool(TReliefGrid& g, const TSculptStamp& s, const TSculptSample& p, double rx, double ry,
                           double angle, double lower) {
  const TReliefHeader& h = g.header;
  if (!(rx >= h.stepX) || !(ry >= h.stepY)) return;
  const double ca = std::cos(angle), sa = std::sin(angle);
  // The turned ellipse's box: half extents from the rotated semi-axes.
  const double bx = std::hypot(rx * ca, ry * sa), by = std::hypot(rx * sa, ry * ca);
  int r0 = 0, r1 = -1;
  if (!SculptRowRange(g, double(p.y) - by, double(p.y) + by, r0, r1)) return;
  // The limits keep 1 + ax and 1 - ax at 0.1 or more, as both are divisors below.
  const double ax = std::clamp(double(s.tool.apexX), -0.9, 0.9), ay = std::clamp(double(s.tool.apexY), -0.9, 0.9);
  for (int r = r1; r >= r0; --r) {
    const double wy = double(h.originY) + double(r) * h.stepY - p.y;
    int c0 = 0, c1 = -1;
    if (!SculptColumnRange(g, double(p.x) - bx, double(p.x) + bx, c0, c1)) continue;
    for (int c = c0; c <= c1; ++c) {
      const double wx = double(h.originX) + double(c) * h.stepX - p.x;
      const double lx = wx * ca + wy * sa, ly = -wx * sa + wy * ca;  // turned back into the tool's frame
      if ((lx / rx) * (lx / rx) + (ly / ry) * (ly / ry) > 1) continue;
      // Half the ellipse's chord through this cell, along X here and along Y in hh: radii 5 and 3
      // with ly = 1.8 give hw = 4.
      const double hw = std::fabs(ly) < ry ? rx * std::sqrt(std::max(0.0, 1 - (ly / ry) * (ly / ry))) : 0;
      const double hh = std::fabs(lx) < rx ? ry * std::sqrt(std::max(0.0, 1 - (lx / rx) * (lx / rx))) : 0;
      double fx = 0, fy = 0;
      // fx climbs from 0 at one end of the chord to 1 at the ridge and falls to 0 at the other
      // end. With hw = 4 and ax = 0.5 the ridge is at lx = 2; lx = 3 gives 1 / 2 = 0.5.
      if (hw > 0) fx = std::fabs(hw + lx) <= hw * (1 + ax) ? std::fabs(hw + lx) / (hw * (1 + ax))
                                                         : std::fabs(lx - hw) / (hw * (1 - ax));
      if (hh > 0) fy = std::fabs(hh + ly) <= hh * (1 + ay) ? std::fabs(hh + ly) / (hh * (1 + ay))
                                                         : std::fabs(ly - hh) / (hh * (1 - ay));
      // The geometric mean: heights 1 and 0.25 give 0.5, and a zero in either direction gives 0.
      // The max keeps a negative product from becoming NaN.
      const double value = std::sqrt(std::max(0.0, double(SculptTableAt(s.table, fx)) * SculptTableAt(s.table, fy)));
      RaiseSculptCell(g, r, c, value + lower);
    }
  }
}

}  // namespace

// A true result does not promise samples: records that form no polyline of two points leave the
// list empty.
bool SampleSculptPaths(const TVectorRecord* records, int32_t count, float spacing,
                       std::vector<TSculptSample>& samples) {
  samples.clear();
  if (records == nullptr || count < 2 || !(spacing > 0) || !std::isfinite(spacing)) return false;
  std::vector<TSculptPathPoint> line;
  for (int32_t i = 0; i < count; ++i) {
    const TVectorRecord& r = records[i];
    if (!std::isfinite(r.x) || !std::isfinite(r.y)) continue;
    const bool penUp = r.type == kRecLinePoint && r.z <= kSculptPenUpZ;
    // A start closes the polyline before it and then falls through to push_back, as it is also the
    // first point of the next one.
    if (r.type == kRecContourStart || penUp) {
      SamplePolyline(line, spacing, samples);
      line.clear();
    } else if (r.type != kRecLinePoint && r.type != kRec3DPoint) {
      continue;
    }
    const float z = std::isfinite(r.z) ? SculptPathZ(r.z) : 0.0f;
    line.push_back({r.x, r.y, z, 0.0});
  }
  // No start record follows the last polyline, so it is sampled here.
  SamplePolyline(line, spacing, samples);
  return true;
}

// Dividing by q + 1 leaves room for the flat part: radius 3 with q = 0.5 gives a slope of 2 and a
// flat top of 1.
void BuildSculptProfileTable(TSculptStamp& s, float height, float radiusY) {
  const float q = std::clamp(s.tool.flatRun, 0.0f, 0.9f);
  if (s.tool.method == kSculptPoint)
    ShapeProfileToTable(s.tool.kind + kSculptFallingCode, s.table, 1, q, radiusY / (q + 1), height);
  else
    ShapeProfileToTable(s.tool.kind, s.table, 1, q, 1 / (q + 1), height);
  // Only height and radius are remembered. A change of method, kind or flat run in a stamp already
  // used is not noticed, so use a fresh TSculptStamp for it.
  s.tableHeight = height;
  s.tableRadiusY = radiusY;
}

void StampSculptSample(TReliefGrid& g, TSculptStamp& s, const TSculptSample& p) {
  if (g.rows16.size() < g.header.rows && g.rowsFloat.size() < g.header.rows) return;
  const TSculptTool& t = s.tool;
  for (const float v : {p.x, p.y, p.z, p.direction, t.radiusX, t.radiusY, t.height, t.lowerLimit, t.angle})
    if (!std::isfinite(v)) return;
  // The sign of z is dropped: -2 doubles the scaled sizes, and 0 shrinks them to a hundredth
  // instead of to nothing.
  const double f = std::max(double(std::fabs(p.z)), double(kSculptMinFactor));
  double height = t.height, rx = t.radiusX, ry = t.radiusY, lower = t.lowerLimit;
  if (t.zUse == kSculptZSize) {
    height *= f;
    rx *= f;
    ry *= f;
  } else if (t.zUse == kSculptZHeight) {
    height *= f;
  } else if (t.zUse == kSculptZBase) {
    lower *= f;
  }
  // The mirror table has length 1 whatever the radii, so a fixed 1 here spares a rebuild when only
  // the radii change.
  const float tableRadius = t.method == kSculptPoint ? float(ry) : 1.0f;
  if (float(height) != s.tableHeight || tableRadius != s.tableRadiusY)
    BuildSculptProfileTable(s, float(height), tableRadius);
  if (t.method == kSculptPoint) {
    StampSculptPointTool(g, s, p, rx, ry, lower);
  } else if (t.method == kSculptMirror || t.method == kSculptSmooth) {
    double a = double(std::clamp(t.angle, -180.0f, 180.0f)) * M_PI / 180;
    if (t.turn == 1) a += p.direction;
    StampSculptMirrorTool(g, s, p, rx, ry, a, lower);
  }
}

bool PlaceSculptInsert(const TSculptTool& t, const TVectorRecord& low, const TVectorRecord& high,
                       const TSculptSample& s, TSculptInsertPlacement& out) {
  const double f = std::max(double(std::fabs(s.z)), double(kSculptMinFactor));
  double rx = t.radiusX, ry = t.radiusY, h = t.height, lower = t.lowerLimit;
  if (t.zUse == kSculptZSize) {
    rx *= f;
    ry *= f;
    h *= f;
  } else if (t.zUse == kSculptZHeight) {
    h *= f;
  } else if (t.zUse == kSculptZBase) {
    lower *= f;
  }
  const double width = double(high.x) - low.x, depth = double(high.y) - low.y, range = double(high.z) - low.z;
  if (!(width > 0) || !(depth > 0) || !(range > 0)) return false;
  // An insert 20 wide under radius 5 gets 5 * 2 / 20 = 0.5, and one 4 high under H = 1 gets 0.25.
  // The extents are divisors, hence the test above.
  const TVectorRecord scale{kRecLinePoint, float(rx * 2 / width), float(ry * 2 / depth), float(h / range)};
  if (!std::isfinite(scale.x) || !std::isfinite(scale.y) || !std::isfinite(scale.z)) return false;
  double a = double(t.angle) * M_PI / 180;
  if (t.turn == 1) a += s.direction;
  const TVectorRecord pivot{kRecLinePoint, s.x, s.y, 0};
  // The position belongs to the insert's own zero point, so its scaled centre is subtracted: an
  // extent of 0..20 at scale 0.5 puts px 5 before the sample. Turning that position about the
  // sample then keeps the centre on it.
  float px = float(s.x - (low.x + high.x) / 2 * scale.x), py = float(s.y - (low.y + high.y) / 2 * scale.y);
  RotatePointAboutPivot(px, py, pivot, a);  // copies: the records are packed
  out.position = {kRecLinePoint, px, py, float(lower)};
  out.scale = scale;
  out.angle = a;
  return true;
}

void StampReliefFileToolFloat(TReliefGrid& g, const TSculptTool& t, const TFloatInsert& insert,
                              const TVectorRecord& low, const TVectorRecord& high, const TSculptSample& s) {
  TSculptInsertPlacement place;
  if (!PlaceSculptInsert(t, low, high, s, place)) return;
  // The insert's lowest cell lands on the lower limit, as on a 16-bit relief.
  std::vector<TVectorRecord> outline;
  // The outline must be built from the same position, scale and angle as the insertion below.
  BuildInsertOutline(place.position, place.scale, low, high, place.angle, outline);
  InsertFloatInsertIntoRelief(g, insert, place.position, place.scale, place.angle, false, false, outline);
}

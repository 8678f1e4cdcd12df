// Height paths.
// Sections: distances; crossings; the nearest position; the walk; tables.
#include "relief/textures/height_paths.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "frame/quiet_files.h"
#include "model/geometry_2d.h"
#include "paths/self_intersection.h"
#include "frame/file_helpers.h"
#include "frame/messages.h"
#include "model/record_files.h"
#include "paths/path_ordering.h"
#include "platform/files.h"
#include "relief/core/relief_files.h"
#include "relief/core/relief_generator_support.h"
#include "relief/core/relief_work_buffer.h"
#include "relief/operations/path_stamping.h"
#include "relief/operations/profile_shapes.h"

// --- distances ---------------------------------------------------------------------------------------

double AccumulatePathDistances(std::vector<TVectorRecord>& records, bool& several) {
  // The running sum is kept in double and rounded to float only when stored, so rounding does not
  // build up along a long path. Points (0,0), (3,4), (3,10) get z 0, 5 and 11. The original z
  // values are overwritten, and the crossing search, the nearest position search and the walk all
  // read z as a distance, so this has to run before them.
  several = false;
  double d = 0;
  for (size_t i = 0; i < records.size(); ++i) {
    if (i > 0) {
      d += std::hypot(double(records[i].x) - records[i - 1].x, double(records[i].y) - records[i - 1].y);
      if (records[i].type == kRecContourStart) several = true;
    }
    records[i].z = float(d);
  }
  return d;
}

// --- crossings ---------------------------------------------------------------------------------------

namespace {

constexpr int32_t kCrossingPollEvery = 512;  // segments or pairs between two Esc polls

// The crossing point of segments i and j (records i-1..i, j-1..j) as the
// parameter w on segment i and a on segment j.
bool CrossSegmentPair(const std::vector<TVectorRecord>& r, size_t i, size_t j, double& w, double& a) {
  // Both segments are written as start plus parameter times direction and set equal. With the
  // second direction negated this is a two by two system solved by determinants. Segment
  // (0,0)-(10,0) against (5,-5)-(5,5) gives det -100, w = 0.5 and a = 0.5.
  const double d1x = double(r[i].x) - r[i - 1].x, d1y = double(r[i].y) - r[i - 1].y;
  const double d2x = double(r[j - 1].x) - r[j].x, d2y = double(r[j - 1].y) - r[j].y;
  const double det = d1x * d2y - d1y * d2x;
  // Parallel segments have no single crossing point, so even overlapping ones give none. A
  // coordinate that is no number also ends here.
  if (det == 0 || !std::isfinite(det)) return false;
  const double ex = double(r[j - 1].x) - r[i - 1].x, ey = double(r[j - 1].y) - r[i - 1].y;
  w = (ex * d2y - ey * d2x) / det;
  a = (d1x * ey - d1y * ex) / det;
  if (!(w >= 0 && w <= 1 && a >= 0 && a <= 1)) return false;
  return !(w == 0 && a == 1);
}

// Segment i takes part unless it jumps to a contour start.
bool CrossingSegmentCounts(const std::vector<TVectorRecord>& r, size_t i) { return !IsHeightPathStart(r[i].type); }

}  // namespace

// The events are appended to what the list already holds, and over is left as the last crossing
// turned it, so the caller sets both beforehand. On an error the whole list is emptied, including
// events the caller had put in.
int16_t FindPathCrossings(const std::vector<TVectorRecord>& records, std::vector<TPathEvent>& events, bool& over,
                          bool alternate) {
  const size_t n = records.size();
  // The first pair of segments that are not neighbours is 1 and 3, which needs records 0 to 3.
  if (n < 4) return 0;
  // The box of the records and the cells over it.
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool any = false;
  for (const TVectorRecord& r : records) {
    if (!std::isfinite(r.x) || !std::isfinite(r.y)) continue;
    x0 = any ? std::min(x0, double(r.x)) : r.x;
    y0 = any ? std::min(y0, double(r.y)) : r.y;
    x1 = any ? std::max(x1, double(r.x)) : r.x;
    y1 = any ? std::max(y1, double(r.y)) : r.y;
    any = true;
  }
  const int32_t cells = std::max<int32_t>(1, CountGridCellsPerSide(int32_t(std::min<size_t>(n, INT32_MAX))));
  // The lower bound keeps the cell size above zero for a path that is exactly horizontal or
  // vertical, since cellOf divides by it.
  const double cw = std::max((x1 - x0) / cells, 1e-9), ch = std::max((y1 - y0) / cells, 1e-9);
  // The clamp puts a point on the far edge of the box into the last cell: with 4 cells over 0 to
  // 20, the value 20 gives 4 and becomes 3. It works in double, before the conversion to an
  // integer.
  auto cellOf = [&](double v, double origin, double size) {
    if (!std::isfinite(v)) return int32_t(0);
    return int32_t(std::clamp((v - origin) / size, 0.0, double(cells - 1)));
  };
  struct TCellSpan {
    int32_t cx0, cx1, cy0, cy1;
  };
  std::vector<TCellSpan> spans(n);
  std::vector<std::vector<uint32_t>> grid(size_t(cells) * size_t(cells));
  for (size_t i = 1; i < n; ++i) {
    if (!CrossingSegmentCounts(records, i)) continue;
    TCellSpan& c = spans[i];
    c.cx0 = cellOf(std::min(double(records[i - 1].x), double(records[i].x)), x0, cw);
    c.cx1 = cellOf(std::max(double(records[i - 1].x), double(records[i].x)), x0, cw);
    c.cy0 = cellOf(std::min(double(records[i - 1].y), double(records[i].y)), y0, ch);
    c.cy1 = cellOf(std::max(double(records[i - 1].y), double(records[i].y)), y0, ch);
    // A segment is entered in every cell its bounding box touches, not just those its line passes
    // through. Two crossing segments both have the crossing point in their boxes, so they share at
    // least that cell and no pair is lost.
    for (int32_t cy = c.cy0; cy <= c.cy1; ++cy)
      for (int32_t cx = c.cx0; cx <= c.cx1; ++cx) grid[size_t(cy) * size_t(cells) + size_t(cx)].push_back(uint32_t(i));
  }
  // Segment by segment, the later segments sharing a cell with it, each
  // once, in order: the crossings come as every pair would give them.
  std::vector<size_t> seen(n, 0);
  std::vector<uint32_t> later;
  for (size_t i = 1; i + 2 < n; ++i) {
    if (i % kCrossingPollEvery == 0 && PollEscapeAbort()) {
      events.clear();
      return kHeightPathEsc;
    }
    if (!CrossingSegmentCounts(records, i)) continue;
    later.clear();
    const TCellSpan& c = spans[i];
    for (int32_t cy = c.cy0; cy <= c.cy1; ++cy)
      for (int32_t cx = c.cx0; cx <= c.cx1; ++cx)
        for (const uint32_t j : grid[size_t(cy) * size_t(cells) + size_t(cx)])
          if (j >= i + 2 && seen[j] != i) {
            // The mark is the number of the segment that last collected j. Since i starts at 1,
            // the initial 0 matches no segment, and the marks need no reset between rounds.
            seen[j] = i;
            later.push_back(j);
          }
    // The cells deliver the candidates cell by cell. Without sorting, the alternating over flag
    // would be handed out in an order that depends on the grid size.
    std::sort(later.begin(), later.end());
    for (const uint32_t j : later) {
      double w = 0, a = 0;
      if (!CrossSegmentPair(records, i, j, w, a)) continue;
      // The room for both events is checked before the first is added, so a crossing never leaves
      // half a pair in the list.
      if (events.size() + 2 > kHeightPathEventMax) {
        events.clear();
        return kHeightPathTooManyEvents;
      }
      const double px = records[i - 1].x + w * (double(records[i].x) - records[i - 1].x);
      const double py = records[i - 1].y + w * (double(records[i].y) - records[i - 1].y);
      // The position along the path is the stored distance of the segment's first record plus the
      // way from there to the crossing. A segment starting at 20 and crossed 5 mm further on gives
      // 25. The same point has a second position on segment j, so one crossing makes two events.
      const double di = records[i - 1].z + std::hypot(px - records[i - 1].x, py - records[i - 1].y);
      const double dj = records[j - 1].z + std::hypot(px - records[j - 1].x, py - records[j - 1].y);
      events.push_back({uint8_t(over ? kEventOver : kEventUnder), di});
      events.push_back({uint8_t(over ? kEventUnder : kEventOver), dj});
      // The flag turns only for a pair that really crosses; candidates that merely share a cell
      // leave it alone.
      if (alternate) over = !over;
    }
  }
  return 0;
}

// --- the nearest position ----------------------------------------------------------------------------------

bool FindNearestPathPosition(const std::vector<TVectorRecord>& records, double x, double y, double& position) {
  // This is a squared distance, so a path 10000 mm or more away from the point counts as not
  // found.
  double best = 100000000.0;
  bool found = false;
  for (size_t i = 1; i < records.size(); ++i) {
    if (records[i].type != kRecLinePoint) continue;
    double nx = 0, ny = 0;
    if (!FindNearestPointOnSegment(records[i - 1], records[i], x, y, nx, ny)) continue;
    const double d2 = (nx - x) * (nx - x) + (ny - y) * (ny - y);
    // The strict comparison keeps the earliest segment when several are equally near, and the
    // negated form skips a distance that is no number.
    if (!(d2 < best)) continue;
    best = d2;
    position = records[i - 1].z + std::hypot(nx - records[i - 1].x, ny - records[i - 1].y);
    found = true;
  }
  return found;
}

// --- the walk ------------------------------------------------------------------------------------------

namespace {

constexpr double kFlankMaxParts = 1000000;  // a piece is never split into more parts

// The z stays 0 because the callers use only x and y of the result for output and pass the height
// separately.
TVectorRecord PointBetween(const TVectorRecord& a, const TVectorRecord& b, double f) {
  return {kRec3DPoint, float(a.x + f * (double(b.x) - a.x)), float(a.y + f * (double(b.y) - a.y)), 0};
}

}  // namespace

// The walk keeps pointers to both vectors, so they must outlive it. With an empty contour, next is
// already past the end and the later steps append nothing.
void StartHeightPathWalk(THeightPathWalk& w, const std::vector<TVectorRecord>& contour,
                         std::vector<TVectorRecord>& out) {
  w.contour = &contour;
  w.out = &out;
  w.next = 1;
  w.cur = contour.empty() ? TVectorRecord{} : contour[0];
  w.curDist = contour.empty() ? 0 : contour[0].z;
}

// The z written here is a height, whereas the z of the contour records is a distance; the two must
// not be mixed up.
void AppendHeightPathRecord(THeightPathWalk& w, uint8_t type, double x, double y, double z) {
  w.out->push_back({type, float(x), float(y), float(z)});
}

// Successive calls continue where the last one stopped, so their targets must not decrease. With
// records at 0, 10 and 20 and t = 15, the record at 10 is appended, then a point halfway along the
// next segment. The walk then stands at 15 with the record at 20 still to come.
void FlatCopyTo(THeightPathWalk& w, double t, double v) {
  const std::vector<TVectorRecord>& c = *w.contour;
  if (!(t >= w.curDist)) return;
  while (w.next < c.size()) {
    const TVectorRecord& r = c[w.next];
    const double d = r.z;
    if (IsHeightPathStart(r.type)) {
      // The alternate start type is written for either kind of start, because the stamping sets
      // the z of a type 11 record to 0 and the height v would be lost.
      AppendHeightPathRecord(w, kRecAltContourStart, r.x, r.y, v);
      w.cur = r;
      w.curDist = d;
      ++w.next;
      // A jump is never cut. If it ends beyond t, the walk already stands at the new contour's
      // start, and further targets before that distance append nothing.
      if (d > t) return;
      continue;
    }
    if (d < t) {
      AppendHeightPathRecord(w, kRec3DPoint, r.x, r.y, v);
      w.cur = r;
      w.curDist = d;
      ++w.next;
      continue;
    }
    // The segment that reaches t, cut there (the record itself when it lies at t).
    if (t <= w.curDist && d > t) return;
    TVectorRecord p = r;
    // The record is used up only when the target lies on it. After a cut, next stays, because the
    // rest of that segment belongs to the following step.
    if (d > t) p = PointBetween(w.cur, r, (t - w.curDist) / (d - w.curDist));
    else ++w.next;
    AppendHeightPathRecord(w, kRec3DPoint, p.x, p.y, v);
    w.cur = p;
    w.curDist = t;
    return;
  }
}

namespace {

// The table step a flank distance falls on, 0 up to the last: a distance
// that is no number (a contour point that is none) counts as the flank's
// start, an infinite one over an infinite step as beyond the table.
double FlankTableIndex(double d, double step) {
  constexpr double kLast = double(kProfileTableHeights - 1);
  const double k = std::floor((d > 0 ? d : 0.0) / step);
  return std::isnan(k) ? kLast : std::clamp(k, 0.0, kLast);
}

}  // namespace

// One table serves both directions: falling reads it from the front, rising from the back. If the
// index for d is 2500, falling takes height 2500 and rising takes 7499.
double FlankHeight(const TProfileTable& table, double d, bool rising) {
  // The substitute step avoids a division by zero for a table without a step.
  const double step = table.step > 0 ? table.step : 1;
  const double k = FlankTableIndex(d, step);
  if (rising) {
    // From the full length on, a rising flank takes the top height directly, so rounding of the
    // index cannot leave it slightly short.
    if (d >= table.length) return table.heights[0];
    return table.heights[int(double(kProfileTableHeights - 1) - k)];
  }
  return table.heights[int(k)];
}

// Heights are measured from s, not from where the walk stands, so a flank that is entered late or
// broken by a contour start keeps its shape. A sign of -1 turns the lift into a dip.
void FlankTo(THeightPathWalk& w, double s, double t, double sign, const TProfileTable& table, bool rising,
             double sampleStep) {
  const std::vector<TVectorRecord>& c = *w.contour;
  if (!(t >= w.curDist)) return;
  auto zAt = [&](double p) { return sign * FlankHeight(table, p - s, rising); };
  while (w.next < c.size()) {
    const TVectorRecord& r = c[w.next];
    const double d = r.z;
    if (IsHeightPathStart(r.type)) {
      AppendHeightPathRecord(w, kRecAltContourStart, r.x, r.y, zAt(d));
      w.cur = r;
      w.curDist = d;
      ++w.next;
      if (d > t) return;
      continue;
    }
    if (t <= w.curDist && d > t) return;
    const double endD = std::min(d, t);
    const TVectorRecord end = d > t ? PointBetween(w.cur, r, (t - w.curDist) / (d - w.curDist)) : r;
    const double length = endD - w.curDist;
    const double parts = sampleStep > 0 ? length / sampleStep : 0;
    // A piece of length 1 with step 0.3 gives 3.33 and so 4 parts of 0.25. A piece that would need
    // too many parts, or has no usable step, becomes a single point at its end, which also keeps
    // the count within an integer.
    if (length > sampleStep && sampleStep > 0 && parts < kFlankMaxParts) {
      const int n = int(parts) + 1;
      for (int k = 1; k <= n; ++k) {
        // The last part takes the end point itself, so the next piece starts exactly where this
        // one stops.
        const TVectorRecord p = k == n ? end : PointBetween(w.cur, end, double(k) / n);
        AppendHeightPathRecord(w, kRec3DPoint, p.x, p.y, zAt(w.curDist + length * k / n));
      }
    } else {
      AppendHeightPathRecord(w, kRec3DPoint, end.x, end.y, zAt(endD));
    }
    w.cur = end;
    w.curDist = endD;
    // A record at a distance that is no number is taken and ends the flank,
    // as the flat copy does: the walk never stays on it.
    if (!(d > t)) ++w.next;
    if (!(d < t)) return;
  }
}

// --- tables --------------------------------------------------------------------------------------------

void BuildTransitionTable(int code, double size, double length, TProfileTable& table) {
  // The lower bound also keeps the division by p below valid. For size 2 and length 10 the length
  // factor is 5, while the height factor stays 1.
  const float p = std::max(float(size), kHeightPathMinTableSize);
  // Every call writes the same file name, so the table has to be loaded before another one is
  // built. If writing fails, the table is emptied rather than left with its former contents.
  if (!WriteShapeProfileFile(code, kTransitionTableFile, p, 0)) {
    SetEmptyProfileTable(table);
    return;
  }
  LoadScaledProfileTable(kTransitionTableFile, table, float(length / p), 1);
  if (code == kShapeCubic) InvertProfileTable(table);
}

// Heights 1, 3, 2, 5 give 3, as the search stops at the first drop or repeat. An empty list or a
// first height not above 0 gives 0.
double ProfileCentreHeight(const TPointRecord* points, int32_t count) {
  double h = 0;
  for (int32_t i = 0; i < count; ++i) {
    if (!(points[i].y > h)) break;
    h = points[i].y;
  }
  return h;
}

int16_t HeightPathErrorMessage(int16_t error) {
  switch (error) {
    case kHeightPathTooFewRecords: return 9481;
    case kHeightPathBadContours: return 9482;
    case kHeightPathNoEvents: return 9483;
    case kHeightPathFlatProfile: return 9484;
    case kHeightPathMiddleOutside: return 9485;
    case kHeightPathTooManyEvents: return 1097;
    // An Esc has no message of its own, so it ends silently.
    default: return 0;
  }
}

// --- stamping ------------------------------------------------------------------------------------------

namespace {

bool ShowHeightPathFailure(int16_t error) {
  const int16_t message = HeightPathErrorMessage(error);
  if (message != 0) ShowMessageNumber(message);
  return false;
}

}  // namespace

// The two relief forms share the checks and the builder but differ in how the profile is read and
// swept. In both, the builder runs before any stamping, so its error leaves the relief as it was.
bool StampHeightPathRelief(const std::string& profileName, float lowerLimit, uint8_t mode, bool newFlag,
                           const THeightPathBuilder& build) {
  if (profileName.empty() || plat::FileSizeBytes(profileName) < 2) {
    ShowFileNameMessage(profileName);
    return false;
  }
  TStorePaths store = LoadVectorStorePaths();
  // Trimming to the count keeps surplus records away from the builder, which sees only the
  // vector's size. A negative count becomes an empty contour list.
  store.records.resize(size_t(std::max(store.count, 0)));
  std::vector<TVectorRecord> path;
  const TReliefCombineMode combine = TReliefCombineMode(mode);
  if (FloatReliefMode) {
    QuietFileError = 0;
    auto points = std::make_unique<TProfilePointList>();
    LoadContourPoints(profileName, *points);
    const int16_t error = build(store.records, path, ProfileCentreHeight(points->points, points->count));
    if (error != 0) return ShowHeightPathFailure(error);
    auto context = NewProfileStampContext(store.box, lowerLimit, 0, uint8_t(newFlag));
    GenerateContextReliefAlongPaths(*context, path.data(), int32_t(path.size()), points->points, points->count, 1,
                                    combine);
    ErrorCode = int16_t(GetProgramStateWord());
    return ErrorCode == 0;
  }
  // The table loader takes no file name, so the profile has to be copied to the scratch name
  // first.
  CopyOrAppendRecordFile(profileName, kProfileScratchName, kCopyNew, 0);
  const std::unique_ptr<TProfileTable> table = LoadScratchProfileTable();
  if (table->length == 0 || table->step == 0) return false;
  const int16_t error = build(store.records, path, table->heights[0]);
  if (error != 0) return ShowHeightPathFailure(error);
  TReliefGrid g;
  int rowIndex = 0;
  if (!OpenReliefWorkBuffer(g, rowIndex)) return false;
  ApplyToolShapeAlongPaths(g, rowIndex, path.data(), int32_t(path.size()), store.box, *table, 0, 1, lowerLimit,
                           uint8_t(newFlag), 0, 0, uint8_t(ProfileRisesAboveStart(*table)));
  // The stamped shape reaches the current relief through the combine mode here, so the success
  // test comes after it.
  CloseReliefWorkBuffer(g, 0, combine);
  return ErrorCode == 0;
}

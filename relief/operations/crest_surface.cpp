// The surface rising to a crest curve.
// Sections: the record; the crest; the computation; the dialog; entry and replay.
#include "relief/operations/crest_surface.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <memory>

#include "cad/mouse_selection.h"
#include "frame/defaults.h"
#include "frame/messages.h"
#include "frame/window_draw.h"
#include "model/record_files.h"
#include "model/vector_store.h"
#include "paths/linear_z_course.h"
#include "paths/segment_grid.h"
#include "relief/core/relief_generator_support.h"
#include "relief/core/relief_grid.h"
#include "relief/core/relief_rasterizer.h"
#include "relief/core/relief_screen.h"
#include "relief/core/relief_work_buffer.h"
#include "relief/editing/relief_picking.h"
#include "relief/operations/nearest_segments.h"
#include "relief/operations/operation_list.h"
#include "relief/operations/operation_params.h"
#include "relief/operations/profile_previews.h"
#include "relief/operations/profile_tables.h"
#include "ui/prompt_line.h"
#include "ui/prompt_strip.h"
#include "ui/spin_value.h"
#include "view/character_cells.h"
#include "view/view_transform.h"

namespace {

constexpr int16_t kMsgCrestTitle = 3106, kMsgCrestHeight = 1954, kMsgCrestFlatRun = 9431, kMsgCrestDistance = 1030,
                  kMsgCrestLower = 1969, kMsgCrestCellStep = 1974, kMsgCrestZCourse = 2133,
                  kMsgCrestPrompt = 9691;  // 699 names an axis elsewhere
constexpr int kCrestValueRow = 6;
constexpr float kCrestFlatRunMax = 100, kCrestSpinStep = 0.1f;
constexpr double kCrestFirstEdgeSquare = 99980000.0;  // mode 1's search starts here
constexpr double kCrestNoEdgeX = -10000.0;            // mode 1 without a crossing
constexpr double kCrestNoCrossing = 10000.0;          // mode 3's distance without one
constexpr double kCrestVisibleFrom = 0.001;           // of the way from Q: crossings before it do not hide
constexpr double kCrestVisibleTo = 1 - 1e-6;          // crossings at the candidate itself do not hide it
constexpr double kCrestExactNearCells = 0.01;         // of a cell: an edge point this near is searched
constexpr int kCrestSelectFlags = 8;
constexpr int kCrestMarkColour = 10, kCrestAreaColour = 12;  // the crest's marking colour, the area's
constexpr int16_t kCrestPromptBackground = 261, kCrestPromptText = 274;  // the fixed prompt colours
constexpr uint16_t kCrestModeFlags = kCrestModeRows;

struct TCrestKindCaption {
  uint8_t kind;
  int16_t message;
  const char* key;
};
constexpr TCrestKindCaption kCrestKinds[] = {
    {1, 2570, "RelLLin"}, {2, 3105, "_RELLRADIUS"}, {4, 2571, "RelLParab"}, {5, 2572, "RelLCUBIC"}};

}  // namespace

// --- the record ---------------------------------------------------------------------------------

namespace {

struct TCrestLine {
  TCrestSurfaceParams params;
  std::array<TParamSlot, 9> Slots() {
    return {RealSlot(params.profileHeight), RealSlot(params.flatRun),     RealSlot(params.reserved),
            RealSlot(params.lowerLimit),    ByteSlot(params.kind),        ByteSlot(params.distanceMode),
            ModeSlot(params.mode, 254),     TextSlot(params.nameWord),    ByteSlot(params.cellStep)};
  }
};

}  // namespace

void ReadCrestSurfaceParams(int32_t n, TCrestSurfaceParams& params) {
  TCrestLine line;
  ReadParamSlots(n, kCrestSurfaceKeyword, line.Slots());
  TCrestSurfaceParams& p = line.params;
  if (p.cellStep == 0) p.cellStep = 1;
  if (p.cellStep > kCrestCellStepMax) p.cellStep = kCrestCellStepMax;
  if (p.distanceMode < 1 || p.distanceMode > 3) p.distanceMode = 2;
  params = p;
}

bool WriteCrestSurfaceParams(const std::string& vectorFile, const TCrestSurfaceParams& params) {
  TCrestLine line;
  line.params = params;
  line.params.nameWord = kCrestNameWord;
  return WriteParamSlots(vectorFile, kCrestSurfaceKeyword, line.Slots());
}

// --- the crest ----------------------------------------------------------------------------------

std::vector<TVectorRecord> MakeCrestCurve(const std::vector<TVectorRecord>& marked) {
  std::vector<TVectorRecord> crest;
  if (marked.empty()) return crest;
  crest.push_back(marked[0]);
  if (marked.size() > 1 && marked[1].type != kRec3DPoint) crest.push_back({kRec3DPoint, marked[0].x, marked[0].y, 1});
  for (size_t i = 1; i < marked.size(); ++i) {
    TVectorRecord r = marked[i];
    if (r.type != kRec3DPoint) r = {kRec3DPoint, r.x, r.y, 1};
    crest.push_back(r);
  }
  return crest;
}

std::vector<TVectorRecord> ReadCrestCurve(const std::string& name) {
  std::vector<TVectorRecord> crest;
  ReadVectorRecords(name, kCrestRecordLimit, crest);
  for (size_t i = 0; i < crest.size(); ++i) {
    TVectorRecord& r = crest[i];
    if (r.type == kRecLinePoint) r.z = 1;
    else if (r.type == kRecContourStart) r.z = i + 1 < crest.size() && crest[i + 1].type != kRecLinePoint ? crest[i + 1].z : 1;
    if (!std::isfinite(r.z)) r.z = 1;
  }
  return crest;
}

// --- the computation ------------------------------------------------------------------------------

namespace {

struct TCrestPoint {
  double x = 0, y = 0, z = 0;
};

// Segment grids over a record array at reaches growing by kCrestReachGrowth:
// segment k stands for record k + 1 (a contour start, or any record whose
// segment is not drawn, as its point). A search at a level is exact when
// what it finds lies nearer than the level's reach; otherwise the next
// level, and past the last every record is walked.
constexpr double kCrestReachGrowth = 4;
constexpr int kCrestReachLevels = 8;
constexpr double kCrestFirstReachCells = 2;  // the smallest reach in relief cells

struct TCrestSearch {
  const std::vector<TVectorRecord>* records = nullptr;
  int32_t count = 0;
  std::vector<std::unique_ptr<TSegmentGrid>> levels;
  // The same grids for the visibility test, which queries while a search
  // walks the candidates of levels.
  std::vector<std::unique_ptr<TSegmentGrid>> sightLevels;
  std::vector<double> reaches;
  // Per kind of search, the level that gave the last result: the next cell,
  // a neighbour, starts one below it.
  mutable size_t startHints[4] = {};
  // The candidate records at the level whose reach is at least d (null: walk all).
  const std::vector<int32_t>* Near(double qx, double qy, double d, double& reach) const {
    for (size_t i = 0; i < sightLevels.size(); ++i)
      if (reaches[i] > d) {
        reach = reaches[i];
        return &sightLevels[i]->Candidates(qx, qy);
      }
    return nullptr;
  }
};

bool CrestSegmentRecord(const TVectorRecord& r);

void BuildCrestSearch(TCrestSearch& search, const std::vector<TVectorRecord>& records, int32_t count, double cell,
                      double spread) {
  search.records = &records;
  search.count = count;
  std::vector<TGridSegment> segments;
  for (int32_t i = 1; i < count; ++i) {
    const TVectorRecord& b = records[size_t(i)];
    const TVectorRecord& a = CrestSegmentRecord(b) ? records[size_t(i - 1)] : b;
    segments.push_back({a.x, a.y, b.x, b.y});
  }
  if (segments.empty() || !(cell > 0) || !std::isfinite(spread)) return;
  double reach = cell * kCrestFirstReachCells;
  for (int level = 0; level < kCrestReachLevels && reach < spread * kCrestReachGrowth; ++level) {
    search.levels.push_back(std::make_unique<TSegmentGrid>());
    search.levels.back()->Build(segments, reach);
    search.sightLevels.push_back(std::make_unique<TSegmentGrid>(*search.levels.back()));
    search.reaches.push_back(reach);
    reach *= kCrestReachGrowth;
  }
}

// Runs scan(segments) level by level: scan gets the candidate segments
// (ascending; segment k is record k + 1; null: every record) and returns
// the squared distance of what it found (infinite: nothing); a result
// nearer than the level's reach is final. A final result is the same at
// every level from the first final one up (whatever lies nearer than a
// level's reach is among its candidates, in the same order), and a level
// below the first final one is never final, so the walk may start at any
// level: it starts one below where the last search of its kind (hint)
// ended.
// The visibility test queries its own grids, so the candidates stand
// while scan runs.
template <typename Scan>
void SearchCrestLevels(const TCrestSearch& s, int hint, double qx, double qy, Scan scan) {
  size_t& last = s.startHints[hint];
  for (size_t level = last > 0 ? last - 1 : 0; level < s.levels.size(); ++level) {
    const std::vector<int32_t>& segments = s.levels[level]->Candidates(qx, qy);
    const double found = scan(&segments);
    if (found < s.reaches[level] * s.reaches[level]) {
      last = level;
      return;
    }
  }
  last = s.levels.size();
  scan(nullptr);
}

// The records a scan walks: those of the candidate segments, or every record from 1 on.
template <typename Visit>
void ForCrestRecords(const TCrestSearch& s, const std::vector<int32_t>* segments, Visit visit) {
  if (segments == nullptr) {
    for (int32_t i = 1; i < s.count; ++i) visit(i);
  } else {
    for (const int32_t k : *segments) visit(k + 1);
  }
}

bool CrestSegmentRecord(const TVectorRecord& r) { return r.type == kRecLinePoint || r.type == kRec3DPoint; }

double CrestSquare(double x, double y) { return x * x + y * y; }

// The place of record i (from 1) nearest to Q as the searches take it: a
// segment record's foot of the perpendicular while it lies on the segment,
// else the record's point; false for a segment of no length, which is
// left out. z the height there.
bool CrestRecordPoint(const std::vector<TVectorRecord>& rec, int32_t i, double qx, double qy, TCrestPoint& c) {
  const TVectorRecord& b = rec[size_t(i)];
  c = {b.x, b.y, b.z};
  if (!CrestSegmentRecord(b)) return true;
  const TVectorRecord& a = rec[size_t(i - 1)];
  const double vx = double(b.x) - a.x, vy = double(b.y) - a.y, vv = CrestSquare(vx, vy);
  if (!(vv > 0)) return false;
  const double t = ((qx - a.x) * vx + (qy - a.y) * vy) / vv;
  if (t >= 0 && t <= 1) c = {a.x + t * vx, a.y + t * vy, a.z + t * (double(b.z) - a.z)};
  return true;
}

// The nearest point of the crest to Q, with its height factor in z.
TCrestPoint FindNearestCrestPoint(const TCrestSearch& crest, double qx, double qy) {
  const std::vector<TVectorRecord>& rec = *crest.records;
  assert(crest.count > 0 && size_t(crest.count) <= rec.size());
  TCrestPoint g;
  SearchCrestLevels(crest, 0, qx, qy, [&](const std::vector<int32_t>* records) {
    g = {rec[0].x, rec[0].y, rec[0].z};
    double best = CrestSquare(g.x - qx, g.y - qy);
    ForCrestRecords(crest, records, [&](int32_t i) {
      TCrestPoint c;
      if (!CrestRecordPoint(rec, i, qx, qy, c)) return;
      const double d = CrestSquare(c.x - qx, c.y - qy);
      if (d < best) {
        best = d;
        g = c;
      }
    });
    return best;
  });
  return g;
}

// The crossing of the line P + s u with segment i (record i - 1 to i): s and the segment's r.
bool CrestCrossing(const TCrestSearch& c, int32_t i, double px, double py, double ux, double uy, double& s,
                   double& r) {
  const TVectorRecord& a = (*c.records)[size_t(i - 1)];
  const TVectorRecord& b = (*c.records)[size_t(i)];
  const double wx = double(b.x) - a.x, wy = double(b.y) - a.y;
  const double den = ux * wy - uy * wx;
  if (den == 0 || !std::isfinite(den)) return false;
  const double ax = a.x - px, ay = a.y - py;
  s = (ax * wy - ay * wx) / den;
  r = (ax * uy - ay * ux) / den;
  return r >= 0 && r <= 1 && std::isfinite(s);
}

// No contour segment crosses the way from Q to the candidate before it:
// only the segments within its length of Q are walked.
bool CrestCandidateVisible(const TCrestSearch& c, double qx, double qy, double ex, double ey) {
  const double ux = ex - qx, uy = ey - qy;
  double reach = 0;
  const std::vector<int32_t>* near = c.Near(qx, qy, std::hypot(ux, uy), reach);
  bool visible = true;
  ForCrestRecords(c, near, [&](int32_t i) {
    if (!visible || !CrestSegmentRecord((*c.records)[size_t(i)])) return;
    double s = 0, r = 0;
    if (CrestCrossing(c, i, qx, qy, ux, uy, s, r) && s > kCrestVisibleFrom && s < kCrestVisibleTo) visible = false;
  });
  return visible;
}

// Edge candidates in record order with their squared distances: the
// nearest visible one wins, of equals the earliest, as a walk that keeps a
// candidate only when it is nearer than the best so far and visible; sorted
// first, so that the visibility test runs for few of them.
struct TCrestCandidate {
  double d;
  TCrestPoint p;
};

bool FirstVisibleCrestCandidate(const TCrestSearch& c, double qx, double qy, std::vector<TCrestCandidate>& candidates,
                                TCrestPoint& e) {
  // Mostly the nearest is visible: the first few are picked as the sorted
  // order would give them (nearest, of equals the earliest), the rest sorted.
  constexpr int kPicked = 4;
  size_t done = 0;
  for (; done < candidates.size() && done < kPicked; ++done) {
    size_t best = done;
    for (size_t k = done + 1; k < candidates.size(); ++k)
      if (candidates[k].d < candidates[best].d) best = k;
    // The picked one moves to the front, the ones it passes keep their order.
    std::rotate(candidates.begin() + std::ptrdiff_t(done), candidates.begin() + std::ptrdiff_t(best),
                candidates.begin() + std::ptrdiff_t(best) + 1);
    if (CrestCandidateVisible(c, qx, qy, candidates[done].p.x, candidates[done].p.y)) {
      e = candidates[done].p;
      return true;
    }
  }
  std::stable_sort(candidates.begin() + std::ptrdiff_t(done), candidates.end(),
                   [](const TCrestCandidate& a, const TCrestCandidate& b) { return a.d < b.d; });
  for (size_t k = done; k < candidates.size(); ++k)
    if (CrestCandidateVisible(c, qx, qy, candidates[k].p.x, candidates[k].p.y)) {
      e = candidates[k].p;
      return true;
    }
  return false;
}

// The contour crossing nearest to Q on the line through Q in direction u;
// visible: the candidate test applies.
bool NearestCrestLineCrossing(const TCrestSearch& c, double qx, double qy, double ux, double uy, bool visible,
                              TCrestPoint& e) {
  bool found = false;
  std::vector<TCrestCandidate> candidates;
  SearchCrestLevels(c, visible ? 1 : 2, qx, qy, [&](const std::vector<int32_t>* records) {
    double best = kCrestFirstEdgeSquare;
    found = false;
    candidates.clear();
    ForCrestRecords(c, records, [&](int32_t i) {
      if (!CrestSegmentRecord((*c.records)[size_t(i)])) return;
      double s = 0, r = 0;
      if (!CrestCrossing(c, i, qx, qy, ux, uy, s, r)) return;
      const double x = qx + s * ux, y = qy + s * uy, d = CrestSquare(x - qx, y - qy);
      if (!(d < best)) return;
      const TVectorRecord& a = (*c.records)[size_t(i - 1)];
      const TVectorRecord& b = (*c.records)[size_t(i)];
      const double za = a.z > kContourStartMarkZ ? double(a.z) : 0, zb = b.z > kContourStartMarkZ ? double(b.z) : 0;
      if (!visible) {
        best = d;
        e = {x, y, za + r * (zb - za)};
        found = true;
        return;
      }
      candidates.push_back({d, {x, y, za + r * (zb - za)}});
    });
    if (visible && FirstVisibleCrestCandidate(c, qx, qy, candidates, e)) {
      best = CrestSquare(e.x - qx, e.y - qy);
      found = true;
    }
    return found ? best : HUGE_VAL;
  });
  return found;
}

// The contour point nearest to Q (feet, segment ends, contour starts).
TCrestPoint NearestCrestEdgePoint(const TCrestSearch& c, double qx, double qy) {
  const std::vector<TVectorRecord>& rec = *c.records;
  TCrestPoint e;
  std::vector<TCrestCandidate> candidates;
  SearchCrestLevels(c, 3, qx, qy, [&](const std::vector<int32_t>* records) {
    e = {rec[0].x, rec[0].y, 0};
    candidates.clear();
    double best = CrestSquare(e.x - qx, e.y - qy);
    ForCrestRecords(c, records, [&](int32_t i) {
      TCrestPoint p;
      if (!CrestRecordPoint(rec, i, qx, qy, p)) return;
      p.z = 0;
      const double d = CrestSquare(p.x - qx, p.y - qy);
      if (d < best) candidates.push_back({d, p});
    });
    if (FirstVisibleCrestCandidate(c, qx, qy, candidates, e)) best = CrestSquare(e.x - qx, e.y - qy);
    return best;
  });
  return e;
}

struct TCrestProfile {
  float heights[kProfileTableHeights];
  float length = 0, step = 1, endHeight = 0;
};

double CrestProfileHeight(const TCrestProfile& p, double d1, double d2, double factor) {
  if (!(d2 > 0)) return 0;
  const double f = d1 / d2;
  if (!std::isfinite(f)) return 0;
  if (f >= 1) return double(p.endHeight) * factor;
  if (!(p.step > 0)) return double(p.heights[0]) * factor;
  const double index = std::trunc(double(p.length) * std::max(f, 0.0) / p.step);
  return double(p.heights[size_t(std::clamp(index, 0.0, double(kProfileTableHeights - 1)))]) * factor;
}

// The nearest crest point and the nearest edge point of cells asked row
// by row, through nearest-segment scans with exactly the searches' result:
// the walk holds record 0 as a point, then every record from 1 as its
// segment or its point (segments of no length left out); records[k] is
// the record of walk segment k. The nearest edge point needs no
// visibility test: a contour segment crossing the way from Q to it would
// hold a point nearer still.
struct TCrestScan {
  const std::vector<TVectorRecord>* rec = nullptr;
  double exactNear = 0;  // an edge point nearer than this: the search decides
  TNearestSegments walk;
  std::vector<int32_t> records;
  std::unique_ptr<TNearestCells> cells;
};

// relief: the lattice of the distance field over its cells within inside
// (null: none, every answer the walk's).
void BuildCrestScan(TCrestScan& s, const std::vector<TVectorRecord>& rec, int32_t count, double cell,
                    const TScanBox& box, const TReliefHeader* relief, const TScanBox& inside) {
  s.rec = &rec;
  s.exactNear = kCrestExactNearCells * cell;
  for (int32_t i = 0; i < count; ++i) {
    const TVectorRecord& b = rec[size_t(i)];
    if (i > 0 && CrestSegmentRecord(b)) {
      const TVectorRecord& a = rec[size_t(i - 1)];
      const double vx = double(b.x) - a.x, vy = double(b.y) - a.y;
      if (!(CrestSquare(vx, vy) > 0)) continue;
      s.walk.segments.push_back({a.x, a.y, a.z, b.x, b.y, b.z});
    } else {
      s.walk.segments.push_back({b.x, b.y, b.z, b.x, b.y, b.z});
    }
    s.records.push_back(i);
  }
  // Without a field the cells make the grids the scan needs.
  s.cells = std::make_unique<TNearestCells>(s.walk, cell, box, relief, inside);
}

TCrestPoint NearestCrestScanPoint(const TCrestScan& s, double qx, double qy) {
  const std::vector<TVectorRecord>& rec = *s.rec;
  int32_t k = -1;
  // A first record that is no number measures no number, which nothing replaces.
  if (!std::isnan(rec[0].x) && !std::isnan(rec[0].y)) s.cells->Nearest(qx, qy, HUGE_VAL, &k);
  const int32_t i = k >= 0 ? s.records[size_t(k)] : 0;
  TCrestPoint c{rec[0].x, rec[0].y, rec[0].z};
  if (i > 0) CrestRecordPoint(rec, i, qx, qy, c);
  return c;
}

// scans: the nearest points through the scans (indexed), null: the searches.
TCrestDistances MeasureCrestCellIn(const TCrestSearch& c, const TCrestSearch& crest, const TCrestScan* scans,
                                   uint8_t distanceMode, double qx, double qy) {
  TCrestPoint g = scans != nullptr ? NearestCrestScanPoint(scans[1], qx, qy) : FindNearestCrestPoint(crest, qx, qy);
  TCrestPoint e1{kCrestNoEdgeX, 0, 0};
  bool crossed = false;
  if (distanceMode != 2) crossed = NearestCrestLineCrossing(c, qx, qy, g.x - qx, g.y - qy, true, e1);
  if (distanceMode == 1) return {std::hypot(qx - e1.x, qy - e1.y), std::hypot(g.x - e1.x, g.y - e1.y), g.z};
  TCrestPoint e2;
  if (scans != nullptr) {
    e2 = NearestCrestScanPoint(scans[0], qx, qy);
    e2.z = 0;
  }
  // Nearly on the contour the way to the edge point is too short for the
  // crossings to be told from rounding: the search with its test decides.
  if (scans == nullptr || std::hypot(qx - e2.x, qy - e2.y) < scans[0].exactNear) e2 = NearestCrestEdgePoint(c, qx, qy);
  const double d1 = std::hypot(qx - e2.x, qy - e2.y);
  if (distanceMode == 2) return {d1, std::hypot(g.x - qx, g.y - qy) + d1, g.z};
  const double a = crossed ? std::hypot(g.x - e1.x, g.y - e1.y) : kCrestNoCrossing;
  TCrestPoint cross;
  const bool other = NearestCrestLineCrossing(c, qx, qy, e2.x - qx, e2.y - qy, false, cross);
  const double b = other ? std::hypot(cross.x - e2.x, cross.y - e2.y) : kCrestNoCrossing;
  if (a >= b) return {d1, b, other ? cross.z : g.z};
  return {std::hypot(qx - e1.x, qy - e1.y), a, g.z};
}

double EvaluateCrestCell(const TCrestSearch& c, const TCrestSearch& crest, const TCrestScan* scans,
                         const TCrestProfile& p, uint8_t distanceMode, double qx, double qy) {
  const TCrestDistances m = MeasureCrestCellIn(c, crest, scans, distanceMode, qx, qy);
  return CrestProfileHeight(p, m.d1, m.d2, m.factor);
}

}  // namespace

namespace {

// relief: the distance fields' lattice (null: none).
std::vector<TCrestDistances> MeasureCrestPoints(const std::vector<TVectorRecord>& contours,
                                                const std::vector<TVectorRecord>& crest, uint8_t distanceMode,
                                                double cell, const std::vector<std::pair<double, double>>& points,
                                                bool indexed, const TReliefHeader* relief) {
  std::vector<TCrestDistances> measured(points.size());
  if (contours.empty() || crest.empty()) return measured;
  double minX = HUGE_VAL, minY = HUGE_VAL, maxX = -HUGE_VAL, maxY = -HUGE_VAL;
  for (const TVectorRecord& r : contours) {
    minX = std::min(minX, double(r.x)), maxX = std::max(maxX, double(r.x));
    minY = std::min(minY, double(r.y)), maxY = std::max(maxY, double(r.y));
  }
  TCrestSearch c, k;
  const double spread = indexed ? std::hypot(maxX - minX, maxY - minY) : HUGE_VAL;
  BuildCrestSearch(c, contours, int32_t(contours.size()), cell, spread);
  BuildCrestSearch(k, crest, int32_t(crest.size()), cell, spread);
  TCrestScan scans[2];
  if (indexed) {
    TScanBox box;
    for (const auto& [x, y] : points) box.Add(x, y);
    BuildCrestScan(scans[0], contours, int32_t(contours.size()), cell, box, relief, box);
    BuildCrestScan(scans[1], crest, int32_t(crest.size()), cell, box, relief, box);
  }
  for (size_t i = 0; i < points.size(); ++i)
    measured[i] = MeasureCrestCellIn(c, k, indexed ? scans : nullptr, distanceMode, points[i].first, points[i].second);
  return measured;
}

}  // namespace

std::vector<TCrestDistances> MeasureCrestCells(const std::vector<TVectorRecord>& contours,
                                               const std::vector<TVectorRecord>& crest, uint8_t distanceMode,
                                               double cell, const std::vector<std::pair<double, double>>& points,
                                               bool indexed) {
  return MeasureCrestPoints(contours, crest, distanceMode, cell, points, indexed, nullptr);
}

std::vector<TCrestDistances> MeasureCrestReliefCells(const std::vector<TVectorRecord>& contours,
                                                     const std::vector<TVectorRecord>& crest, uint8_t distanceMode,
                                                     const TReliefHeader& h,
                                                     const std::vector<std::pair<double, double>>& points) {
  return MeasureCrestPoints(contours, crest, distanceMode, std::max(double(h.stepX), double(h.stepY)), points, true,
                            distanceMode == 2 ? &h : nullptr);
}

TCrestDistances MeasureCrestCell(const std::vector<TVectorRecord>& contours, const std::vector<TVectorRecord>& crest,
                                 uint8_t distanceMode, double cell, double qx, double qy, bool indexed) {
  return MeasureCrestCells(contours, crest, distanceMode, cell, {{qx, qy}},
                           indexed)[0];
}

void ComputeCrestSurfaceRelief(const TCrestSurfaceParams& p, bool showRows) {
  WriteStandardProfileToScratch(p.kind, p.profileHeight, p.flatRun);
  auto profile = std::make_unique<TCrestProfile>();
  LoadProfileTable(kRectangleRestName, profile->heights, profile->length, profile->step, profile->endHeight);
  TGeneratorStart opened;
  if (!OpenGeneratorOverStore(opened)) return;
  auto& [g, rowIndex, records, box, count] = opened;
  count = std::clamp<int32_t>(count, 0, int32_t(records.size()));
  const std::vector<TVectorRecord> crest = ReadCrestCurve(kCrestCurveFile);
  const TReliefHeader& h = g.header;
  const int step = std::clamp<int>(p.cellStep, 1, kCrestCellStepMax);
  if (count >= 2 && !crest.empty() && ErrorCode == 0) {
    const double cell = std::max(double(h.stepX), double(h.stepY));
    const double spread = std::hypot(double(box.maxCorner.x) - box.minCorner.x, double(box.maxCorner.y) - box.minCorner.y);
    TCrestSearch contours, crestSearch;
    BuildCrestSearch(contours, records, count, cell, spread);
    BuildCrestSearch(crestSearch, crest, int32_t(crest.size()), cell, spread);
    auto scans = std::make_unique<TCrestScan[]>(2);
    TScanBox inside;
    inside.Add(box.minCorner.x, box.minCorner.y);
    inside.Add(box.maxCorner.x, box.maxCorner.y);
    // Modes 1 and 3 follow the line to the nearest point: the scans alone.
    const TReliefHeader* relief = p.distanceMode == 2 ? &h : nullptr;
    BuildCrestScan(scans[0], records, count, cell, ReliefScanBox(h), relief, inside);
    BuildCrestScan(scans[1], crest, int32_t(crest.size()), cell, ReliefScanBox(h), relief, inside);
    RaiseContourCellsToHeights(g, rowIndex, records, count, box, step, showRows, [&](double x, double y) {
      return EvaluateCrestCell(contours, crestSearch, scans.get(), *profile, p.distanceMode, x, y) + p.lowerLimit;
    });
  }
  if (ErrorCode == 0 && step > 1) FillWorkRowGaps(g, step);
  CloseReliefWorkBuffer(g, 0, TReliefCombineMode(p.mode));
}

// --- the dialog -------------------------------------------------------------------------------------

const TGeneratorKind CrestSurfaceKind = {kMsgCrestTitle, "SelSurfScheitK", kCrestModeFlags, 0, kClassClosed, true,
                                         kGeneratorPopupBelowPanel};

namespace {

void ShowCrestPreview(TGeneratorRun& run, const TCrestSurfaceParams& p) {
  WriteStandardProfileToScratch(p.kind, p.profileHeight, p.flatRun);
  ShowProfileCurvePreview(kRectangleRestName, run.preview.x1, run.preview.x2, run.preview.y1, run.preview.y2);
}

uint8_t NextCrestKind(uint8_t kind) {
  switch (kind) {
    case 1: return 2;
    case 2: return 4;
    case 4: return 5;
    default: return 1;
  }
}

// The second selection: the crest marked in the parked drawing selection
// and kept in "VekAR3.TMP"; the area contours stay in the store. False when
// nothing was marked.
bool SelectCrestCurve() {
  CopyOrAppendRecordFile(kVectorStoreName, kRectangleRestName, kCopyNew, 0);
  ClearVectorStore();
  ShowPromptLine(1, GetMessageLine(kMsgCrestPrompt), kCrestPromptBackground, kCrestPromptText);
  BeepSignal();
  SelectContoursWithMouse(kScratchStoreName, kCrestSelectFlags);
  RestoreGraphicArea();
  std::vector<TVectorRecord> marked;
  ReadRecordsAsLines(kVectorStoreName, kCrestRecordLimit, marked);
  // The crest in a marking colour of its own, apart from the area's contours.
  DrawVectorRecords(marked.data(), marked.size(), kCopyMode, kCrestMarkColour, 0);
  const std::vector<TVectorRecord> crest = MakeCrestCurve(marked);
  WriteVectorRecords(kCrestCurveFile, crest.data(), crest.size(), false);
  CopyOrAppendRecordFile(kRectangleRestName, kVectorStoreName, kCopyNew, 0);
  if (!crest.empty()) DrawVectorFile(kVectorStoreName, kCopyMode, kCrestAreaColour, 0);
  return !crest.empty();
}

bool CrestSecondSelection(TGeneratorRun&) { return SelectCrestCurve(); }

void CrestInitialValues(TGeneratorRun& run, TCrestSurfaceDialog& d, bool stored) {
  d = TCrestSurfaceDialog{};
  if (stored) ReadCrestSurfaceParams(run.objectNumber, d.params);
  else d.params.cellStep = 3;
  run.mode = d.params.mode;
}

void CrestOpenDialog(TGeneratorRun& run, TCrestSurfaceDialog& d, bool) { ShowCrestPreview(run, d.params); }

void CrestRows(const TGeneratorRun&, const TCrestSurfaceDialog& d, TPopupList& list) {
  const TCrestSurfaceParams& p = d.params;
  auto value = [](float v) { return " " + FormatParamNumberFixed(v); };
  SetGeneratorRow(list, kCrestRowHeight, GetMessageText(kMsgCrestHeight, -39) + value(p.profileHeight),
                  "RelSpiegRad");
  SetGeneratorRow(list, kCrestRowFlat, GetMessageText(kMsgCrestFlatRun, -39) + value(p.flatRun), "RelSpiegFla");
  const TCrestKindCaption* kind = &kCrestKinds[0];
  for (const TCrestKindCaption& k : kCrestKinds)
    if (k.kind == p.kind) kind = &k;
  SetGeneratorRow(list, kCrestRowKind, GetMessageText(kind->message, -39), kind->key);
  SetGeneratorRow(list, kCrestRowDistance,
                  GetMessageText(kMsgCrestDistance, -39) + " " + std::to_string(int(p.distanceMode)),
                  "SelSurfScheitK");
  SetGeneratorRow(list, kCrestRowLower, GetMessageText(kMsgCrestLower, -39) + value(p.lowerLimit), "GrenzeUnten");
  SetGeneratorRow(list, kCrestRowCellStep,
                  GetMessageText(kMsgCrestCellStep, -39) + " " + std::to_string(int(p.cellStep)), "LinieFreihand");
  SetGeneratorRow(list, kCrestRowZCourse, GetMessageText(kMsgCrestZCourse, -39), "LiearVerl3D");
}

void CrestRow(TGeneratorRun& run, TCrestSurfaceDialog& d, int row) {
  TCrestSurfaceParams& p = d.params;
  const int textRow = GeneratorRowTextRow(CrestSurfaceKind, kCrestValueRow);
  switch (row) {
    case kCrestRowHeight:
      InputValueOrPickHeight(GetMessageText(kMsgCrestHeight, -39), p.profileHeight, textRow, 0);
      ShowCrestPreview(run, p);
      break;
    case kCrestRowFlat: {
      uint8_t code = 0;
      float v = std::clamp(std::isfinite(p.flatRun) ? p.flatRun : 0.0f, 0.0f, kCrestFlatRunMax);
      AskSpinValue(GetMessageText(kMsgCrestFlatRun, -39), textRow, v, 0, kCrestFlatRunMax, kCrestSpinStep, code);
      if (std::isfinite(v)) p.flatRun = std::clamp(v, 0.0f, kCrestFlatRunMax);
      ShowCrestPreview(run, p);
      break;
    }
    case kCrestRowKind:
      p.kind = NextCrestKind(p.kind);
      ShowCrestPreview(run, p);
      break;
    case kCrestRowDistance: p.distanceMode = uint8_t(p.distanceMode >= 3 ? 1 : p.distanceMode + 1); break;
    case kCrestRowLower: InputValueOrPickHeight(GetMessageText(kMsgCrestLower, -39), p.lowerLimit, textRow, 0); break;
    case kCrestRowCellStep: p.cellStep = uint8_t(p.cellStep >= kCrestCellStepMax ? 1 : p.cellStep + 1); break;
    case kCrestRowZCourse:
      if (ApplyLinearZCourse(kCrestCurveFile) != 0) d.courseChanged = true;
      break;
    default: break;
  }
}

void CrestCompute(TGeneratorRun& run, TCrestSurfaceDialog& d) {
  ComputeCrestSurfaceRelief(ParamsOfRun(run, d.params), true);
}

bool CrestRecord(TGeneratorRun& run, TCrestSurfaceDialog& d) {
  AppendVectorFileAsContour(kVectorStoreName, kCrestCurveFile);
  return WriteCrestSurfaceParams(kVectorStoreName, ParamsOfRun(run, d.params));
}

void CrestAfterStore(TGeneratorRun& run, TCrestSurfaceDialog& d, bool kept) {
  // Cancelled: the crest goes back to the drawing selection beside the contours.
  if (!run.editing && !kept) CopyOrAppendRecordFile(kCrestCurveFile, kScratchStoreName, kCopyDraw, kParkedContourColour);
  if (!run.editing || !kept || !d.courseChanged) return;
  // The crest with its new course replaces the list's object; a longer one
  // never overwrites the objects after it.
  ReplaceListObjectWithEditedStore();
}

}  // namespace

const TGeneratorSteps<TCrestSurfaceDialog> CrestSurfaceSteps = {.initialValues = CrestInitialValues,
                                                                .fillRows = CrestRows,
                                                                .actOnRow = CrestRow,
                                                                .checkOk = AcceptGeneratorOk,
                                                                .compute = CrestCompute,
                                                                .writeRecord = CrestRecord,
                                                                .openDialog = CrestOpenDialog,
                                                                .afterStore = CrestAfterStore,
                                                                .secondSelection = CrestSecondSelection};

// --- entry and replay -------------------------------------------------------------------------------------

void GenerateCrestSurfaceRelief(uint8_t entry) { RunReliefGenerator(CrestSurfaceKind, CrestSurfaceSteps, entry); }

void EditCrestSurfaceOperation() {
  SplitVectorFileAtMarker(kVectorStoreName, kCrestCurveFile);
  GenerateCrestSurfaceRelief(0);
}

void ReplayCrestSurfaceOperation(int32_t n) {
  TCrestSurfaceParams p;
  ReadCrestSurfaceParams(n, p);
  ReplayGeneratorOperation(n, p.mode, [&] {
    SplitVectorFileAtMarker(kVectorStoreName, kCrestCurveFile);
    ComputeCrestSurfaceRelief(p, false);
  });
}

// Engraving by depth profile; see depth_profile_engraving.h.
// Sections: reading path files, the edge cloud and its grid, the depth
// table and the depth rules, the output, the engraving walks, the entries.
#include "relief/operations/depth_profile_engraving.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "frame/defaults.h"
#include "frame/file_helpers.h"
#include "frame/layer_colours.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/progress_bar.h"
#include "frame/quiet_files.h"
#include "frame/window_draw.h"
#include "model/curve_records.h"
#include "model/layer_files.h"
#include "model/vector_store.h"
#include "paths/compensation_settings.h"
#include "paths/hatching.h"
#include "paths/layer_output.h"
#include "relief/operations/depth_profile_editor.h"
#include "ui/common_dialogs.h"
#include "view/cursor_tracking.h"
#include "view/curves_to_lines.h"
#include "view/graphic_window.h"
#include "view/view_transform.h"

// --- reading path files ------------------------------------------------------------------------------

namespace {

// Turns contours and path lines into 3D tool paths whose depth follows a table of depth by
// distance from the contours. Contours are sampled into a cloud of weighted points, a grid over
// the cloud answers distance queries, and a walk along hatch lines or given paths writes the
// depths. One route weighs the points, and layers 1 to 3 can add more of them; the other uses the
// plain nearest distance. The grid describes the cloud as it was when built, so it must be rebuilt
// after points are added and before depths are read. Trouble is passed on in the shared ErrorCode,
// which the entries check between steps.
constexpr uint32_t kReadBlock = 5000;

// Calls visit for every record of a vector or point file (point records
// with z 0), read in blocks through the quiet wrappers; visit returns false
// to stop. At most limit records (limit < 0: all).
template <typename Visit>
void VisitFileRecords(const std::string& name, int64_t limit, Visit visit) {
  const int kind = GetRecordFileKind(name);
  if (kind > 1) return;
  const uint32_t size = kind == 0 ? sizeof(TVectorRecord) : sizeof(TPointRecord);
  plat::TPasFile f;
  plat::Assign(f, name);
  ResetFileQuiet(f, size, 0);
  // A file that does not open counts as one without records: visit is not called, and the quiet
  // error is cleared so that it does not leak into the caller's next file operation.
  if (f.state < plat::kFileInput) {
    QuietFileError = 0;
    return;
  }
  std::vector<uint8_t> bytes(size_t(kReadBlock) * size);
  int64_t seen = 0;
  for (;;) {
    uint32_t count = 0;
    BlockReadQuiet(f, bytes.data(), kReadBlock, count);
    if (count == 0) break;
    bool go = true;
    for (uint32_t i = 0; i < count && go; ++i) {
      if (limit >= 0 && seen >= limit) {
        go = false;
        break;
      }
      // The record is zeroed first because a point record fills only part of it; z is then set to
      // 0 so that bytes of the shorter record cannot pass for a height.
      TVectorRecord r{};
      std::memcpy(&r, bytes.data() + size_t(i) * size, std::min<size_t>(size, sizeof r));
      if (size != sizeof(TVectorRecord)) r.z = 0;
      ++seen;
      go = visit(r);
    }
    // A block that comes back short is the last one, so no further read is tried.
    if (!go || count < kReadBlock) break;
  }
  CloseFileQuiet(f);
  QuietFileError = 0;
}

// VisitFileRecords with the arcs and curves of the records walked into the
// points they are drawn along: visit sees each as a line point (z 0) after
// the point the curve leaves, so that edges and paths follow the curve, not
// a chord from the point before it to the next record.
template <typename Visit>
void VisitRecordsAsLines(const std::string& name, int64_t limit, Visit visit) {
  // State shared by the record loop and the sink. The sink is a plain callback with a context
  // pointer, so the visitor and its stop flag travel in here; once go is false no further point
  // reaches visit.
  struct TWalk {
    TCurveWalker walker;
    Visit* visit = nullptr;
    bool go = true;
  } w;
  w.visit = &visit;
  const TCurveSink sink{&w, nullptr, [](void* context, const TVectorRecord* p, int32_t n, bool) {
                          TWalk& w = *static_cast<TWalk*>(context);
                          for (int32_t i = 0; i < n && w.go; ++i) {
                            // The walker's current point moves along with each point handed out,
                            // so whatever follows the curve starts from the curve's end.
                            w.walker.current = p[i];
                            w.go = (*w.visit)(TVectorRecord{kRecLinePoint, p[i].x, p[i].y, 0.0f});
                          }
                        }};
  VisitFileRecords(name, limit, [&](const TVectorRecord& r) {
    // A block frame ends any curve still being walked: its remaining points go out first, then the
    // walker is reset so that the next block does not continue from this one. The frame record
    // itself still reaches visit below.
    if (IsPathBlockFrameType(r.type)) {
      FinishCurveWalk(w.walker, sink);
      ResetCurveWalker(w.walker);
    } else if (WalkRecordAsLines(w.walker, r, sink, true)) {
      return w.go;
    } else if (IsContourStartType(r.type) || IsLineOr3DPointType(r.type)) {
      w.walker.current = r;
    }
    if (w.go) w.go = visit(r);
    return w.go;
  });
  // A curve that runs up to the end of the file still has points to deliver, unless visit has
  // already stopped the walk.
  if (w.go) FinishCurveWalk(w.walker, sink);
}

// Tells a cut from a move: a line point at or below kPenUpZ is a pen-up move, while a 3D point
// counts as drawn at any z.
bool IsDrawnPoint(const TVectorRecord& r) {
  return (r.type == kRecLinePoint && r.z > kPenUpZ) || r.type == kRec3DPoint;
}

bool Finite(const TVectorRecord& r) { return std::isfinite(r.x) && std::isfinite(r.y); }

}  // namespace

// --- the edge cloud and its grid ------------------------------------------------------------------------

bool SampleContourPoints(const std::string& name, float weight, float step, TEdgeCloud& cloud) {
  // The lower bound keeps the division by s below finite when the step is 0 or negative.
  const double s = std::max(double(step), 1e-4);
  bool full = false, have = false;
  TVectorRecord last{};
  auto add = [&](double x, double y) {
    if (int64_t(cloud.points.size()) >= kEdgeCloudPointMax) {
      full = true;
      return;
    }
    // allUnweighted is kept in step with the points here, because WeightedDepthAt takes its
    // shortcut on the strength of it.
    cloud.points.push_back(TEdgePoint{float(x), float(y), weight});
    if (weight != 1.0f) cloud.allUnweighted = false;
  };
  VisitRecordsAsLines(name, kEdgeSampleRecordMax, [&](const TVectorRecord& r) {
    if (!Finite(r)) {
      // A broken coordinate cuts the chain: the next point is added on its own instead of being
      // joined to the one before the gap.
      have = false;
      return true;
    }
    if (IsDrawnPoint(r) && have) {
      const double dx = double(r.x) - last.x, dy = double(r.y) - last.y;
      // Bounded before it becomes a whole number: a huge or broken length
      // must not overflow the conversion.
      const double steps = std::ceil(std::hypot(dx, dy) / s);
      const int64_t n = steps < double(kEdgeCloudPointMax) ? int64_t(steps) : int64_t(kEdgeCloudPointMax);
      // Counting starts at 1 because the segment's first point is already in the cloud. A length
      // of 1 with s = 0.3 gives ceil(3.33) = 4 parts of 0.25, so no gap exceeds s; a segment of
      // length 0 gives n = 0 and adds nothing.
      for (int64_t k = 1; k <= n && !full; ++k) add(last.x + dx * double(k) / double(n), last.y + dy * double(k) / double(n));
    } else if (r.type == kRecContourStart || r.type == kRecLinePoint || r.type == kRec3DPoint) {
      add(r.x, r.y);
    } else {
      return !full;
    }
    have = true;
    last = r;
    return !full;
  });
  // The points that fitted stay in the cloud; the caller decides whether a full cloud ends the job
  // or is accepted.
  if (full) ErrorCode = kCloudFullCode;
  return !full;
}

// Sorts the point indices by cell with a counting sort. The points of cell i are then
// order[cellStart[i]] up to, but not including, order[cellStart[i + 1]]. An empty cloud leaves
// columns at 0, which the queries take as "no edge anywhere".
void BuildEdgeGrid(TEdgeCloud& c, double searchRadius) {
  c.cellStart.clear();
  c.order.clear();
  c.columns = c.rows = 0;
  if (c.points.empty()) return;
  double x0 = c.points[0].x, y0 = c.points[0].y, x1 = x0, y1 = y0;
  for (const TEdgePoint& p : c.points) {
    x0 = std::min(x0, double(p.x)), y0 = std::min(y0, double(p.y));
    x1 = std::max(x1, double(p.x)), y1 = std::max(y1, double(p.y));
  }
  // A single point or a straight horizontal or vertical line has no extent in one direction; the
  // small minimum keeps the area above 0.
  const double w = std::max(x1 - x0, 1e-6), h = std::max(y1 - y0, 1e-6);
  // About four points a cell along the edges, no more than 4 million cells.
  double cell = std::max({std::sqrt(w * h / double(c.points.size())) * 2, searchRadius / 64, 1e-3});
  while ((w / cell + 1) * (h / cell + 1) > 4.0e6) cell *= 2;
  c.x0 = x0;
  c.y0 = y0;
  c.cell = cell;
  c.columns = int32_t(w / cell) + 1;
  c.rows = int32_t(h / cell) + 1;
  const size_t cells = size_t(c.columns) * size_t(c.rows);
  std::vector<int32_t> count(cells + 1, 0);
  auto cellOf = [&](const TEdgePoint& p) {
    const int32_t cx = std::clamp(int32_t((p.x - x0) / cell), 0, c.columns - 1);
    const int32_t cy = std::clamp(int32_t((p.y - y0) / cell), 0, c.rows - 1);
    return size_t(cy) * size_t(c.columns) + size_t(cx);
  };
  // Counts are stored one place further on, so the running sum gives each cell's start: cells
  // holding 2, 0 and 3 points give 0, 2, 2, 5.
  for (const TEdgePoint& p : c.points) ++count[cellOf(p) + 1];
  for (size_t i = 1; i <= cells; ++i) count[i] += count[i - 1];
  // The starts are copied before the last loop, which uses count as write positions and moves them
  // on.
  c.cellStart = count;
  c.order.resize(c.points.size());
  for (size_t i = 0; i < c.points.size(); ++i) c.order[size_t(count[cellOf(c.points[i])]++)] = int32_t(i);
}

namespace {

// Visits the cells of ring k (Chebyshev distance k) around cell (cx, cy).
template <typename Visit>
void VisitRing(const TEdgeCloud& c, int32_t cx, int32_t cy, int32_t k, Visit visit) {
  const int32_t ylo = std::max(cy - k, 0), yhi = std::min(cy + k, c.rows - 1);
  for (int32_t y = ylo; y <= yhi; ++y) {
    const bool edgeRow = y == cy - k || y == cy + k;
    // The top and bottom rows of the ring are visited in full, the rows between only at their two
    // ends, 2k apart. For k = 2 that is 5 + 5 + 3 * 2 = 16 cells. For k = 0 the single row is an
    // edge row, so the step is 1.
    const int32_t step = edgeRow ? 1 : 2 * k;
    for (int32_t x = cx - k; x <= cx + k; x += std::max(step, 1)) {
      if (x < 0 || x >= c.columns) continue;
      const size_t cell = size_t(y) * size_t(c.columns) + size_t(x);
      for (int32_t i = c.cellStart[cell]; i < c.cellStart[cell + 1]; ++i) visit(c.points[size_t(c.order[size_t(i)])]);
    }
  }
}

int32_t CellCoordinate(double v, double origin, double cell) {
  // Rounds down rather than towards 0, so a place half a cell left of the origin falls in cell -1
  // and not in cell 0. The clamp keeps far-off places within the range of int32_t.
  const double q = std::floor((v - origin) / cell);
  return int32_t(std::clamp(q, -1.0e9, 1.0e9));
}

}  // namespace

// Searches the grid in growing square rings around (x, y) and returns the distance to the nearest
// point, or limit when none lies closer. Weights are ignored.
double NearestEdgeDistance(const TEdgeCloud& c, double x, double y, double limit) {
  if (c.columns == 0) return limit;
  double best2 = limit * limit;
  const int32_t cx = CellCoordinate(x, c.x0, c.cell), cy = CellCoordinate(y, c.y0, c.cell);
  // Rings needed to reach the grid and to pass the limit.
  const int64_t outside = std::max<int64_t>({int64_t(-cx), int64_t(cx) - c.columns + 1, int64_t(-cy),
                                             int64_t(cy) - c.rows + 1, 0});
  const int64_t span = std::max<int64_t>(c.columns, c.rows) + outside;
  const int64_t reach = std::min<int64_t>(span, int64_t(std::ceil(limit / c.cell)) + 1);
  // The search starts at the first ring that can touch the grid, so a place far outside does not
  // step through empty rings.
  for (int64_t k = outside; k <= reach; ++k) {
    // Points in rings beyond k lie at least k cells away.
    const double ringDistance = double(k > 0 ? k - 1 : 0) * c.cell;
    // A ring's nearest possible point is k - 1 cells away, since (x, y) may lie at the border of
    // its own cell. With cells of 2 and a best distance of 3, ring 2 (from 2 on) is still searched
    // and ring 3 (from 4 on) ends the loop.
    if (ringDistance * ringDistance >= best2) break;
    VisitRing(c, cx, cy, int32_t(k), [&](const TEdgePoint& p) {
      const double dx = p.x - x, dy = p.y - y, d2 = dx * dx + dy * dy;
      if (d2 < best2) best2 = d2;
    });
  }
  return std::sqrt(best2);
}

// --- the depth table and the depth rules -------------------------------------------------------------

void LoadDepthTable(const std::string& name, TDepthTable& t) {
  LoadProfileTable(name, t.table.heights, t.table.length, t.table.step, t.table.endHeight);
  // rising means that no height is lower than the one before it and that the end height is not
  // below the last one. Equal neighbours are allowed.
  t.rising = true;
  for (int i = 1; i < kProfileTableHeights && t.rising; ++i)
    if (t.table.heights[i] < t.table.heights[i - 1]) t.rising = false;
  if (t.table.endHeight < t.table.heights[kProfileTableHeights - 1]) t.rising = false;
}

// Looks up without interpolating: with a step of 0.01 a distance of 0.057 takes height 5. From the
// table's length on, and for a distance that is not a number, the end height applies.
float TableDepthAt(const TDepthTable& t, double d) {
  if (!(d < t.table.length)) return t.table.endHeight;
  const double q = std::max(0.0, d / double(t.table.step));
  // The quotient is compared before it becomes an index, so a very large one takes the last height
  // instead of overflowing.
  return t.table.heights[q < double(kProfileTableHeights - 1) ? int64_t(q) : kProfileTableHeights - 1];
}

// The table's length serves as the search limit: with no edge closer than that the search returns
// the length itself, which TableDepthAt turns into the end height.
float UnweightedDepthAt(const TEdgeCloud& c, const TDepthTable& t, double x, double y) {
  return TableDepthAt(t, NearestEdgeDistance(c, x, y, t.table.length));
}

// Takes the smallest depth that any point in reach asks for, starting from the end height. The
// nearest point alone is enough only if all weights are 1 and the table never falls; otherwise a
// point further off can ask for less.
float WeightedDepthAt(const TEdgeCloud& c, const TDepthTable& t, double x, double y) {
  const double L = t.table.length, end = t.table.endHeight;
  if (c.allUnweighted && t.rising) {
    // With weights of 1 and depths that never fall the nearest point decides.
    const double d = NearestEdgeDistance(c, x, y, L);
    return d < L ? std::min(float(end), TableDepthAt(t, d)) : float(end);
  }
  double h = end;
  if (c.columns == 0) return float(h);
  const int32_t cx = CellCoordinate(x, c.x0, c.cell), cy = CellCoordinate(y, c.y0, c.cell);
  // A point of weight up to 1 reaches no further than L, so this window of cells holds all such
  // points that can matter; the extra cell allows for the place within its own cell.
  const int32_t reach = int32_t(std::min<double>(std::ceil(L / c.cell) + 1, 1.0e6));
  const int32_t xlo = std::max(cx - reach, 0), xhi = std::min(cx + reach, c.columns - 1);
  const int32_t ylo = std::max(cy - reach, 0), yhi = std::min(cy + reach, c.rows - 1);
  for (int32_t gy = ylo; gy <= yhi; ++gy)
    for (int32_t gx = xlo; gx <= xhi; ++gx) {
      const size_t cell = size_t(gy) * size_t(c.columns) + size_t(gx);
      for (int32_t i = c.cellStart[cell]; i < c.cellStart[cell + 1]; ++i) {
        const TEdgePoint& p = c.points[size_t(c.order[size_t(i)])];
        if (!(p.w > 0)) continue;
        const double d = std::hypot(p.x - x, p.y - y);
        if (!(L * p.w > d)) continue;
        // The weight shrinks the profile in width and in depth towards the end height. With w =
        // 0.5, an end height of 4 and d = 3 the table is read at 6; if it gives 2 there, the
        // candidate is 0.5 * 2 + 0.5 * 4 = 3.
        const double candidate = p.w * TableDepthAt(t, d / p.w) + (1 - p.w) * end;
        h = std::min(h, candidate);
      }
    }
  return float(h);
}

void AddModifierLayerPoints(const std::string& name, int kind, float f, float step, const TDepthTable& t,
                            TEdgeCloud& cloud) {
  // A factor of 1 percent still passes, as 0.01f is not below itself; kinds other than 1 and 2 add
  // nothing.
  if (std::fabs(f) < 0.01f || (kind != 1 && kind != 2)) return;
  const double end = t.table.endHeight, L = t.table.length, S = std::max(double(step), 1e-4);
  // The weights below are found by dividing by the end height, so it must be above 0.
  if (!(end > 0)) return;
  // The distances are those to the cloud as the pass found it.
  BuildEdgeGrid(cloud, L);
  const TEdgeCloud before = cloud;
  bool have = false, full = false;
  TVectorRecord last{};
  int32_t records = 0;
  VisitRecordsAsLines(name, -1, [&](const TVectorRecord& r) {
    if (++records % 8 == 0 && CheckEscapeAbort() != 0) return false;
    if (!Finite(r)) {
      have = false;
      return true;
    }
    if (IsDrawnPoint(r) && have) {
      const double dx = double(r.x) - last.x, dy = double(r.y) - last.y;
      // Cuts into n + 1 parts, so a segment of length 0 still divides by 1. With dx = 1, dy = 0
      // and S = 0.3, n is 3 and the parts are 0.25 long.
      const int64_t n = std::min<int64_t>(int64_t(std::max(std::fabs(dx), std::fabs(dy)) / S), kEdgeCloudPointMax);
      for (int64_t k = 1; k <= n + 1 && !full; ++k) {
        const double x = last.x + dx * double(k) / double(n + 1), y = last.y + dy * double(k) / double(n + 1);
        const double d = NearestEdgeDistance(before, x, y, L);
        const double h = d >= L ? end : TableDepthAt(t, d);
        // a is the depth wanted at this place: kind 1 takes a share off the present depth, kind 2
        // a share of the end height, not below 0. With end = 4, h = 2 and f = 0.25 kind 1 gives
        // 1.5 and kind 2 gives 1.
        const double a = kind == 1 ? h * (1 - f) : std::max(0.0, h - f * end);
        // Solves the weighted rule for w at distance 0, where a table starting at 0 leaves (1 - w)
        // * end. For a = 1 and end = 4 the weight is 0.75.
        const double w = 1 - a / end;
        if (!(w > 0)) continue;
        if (int64_t(cloud.points.size()) >= kEdgeCloudPointMax) {
          full = true;
          ErrorCode = kCloudFullCode;
          break;
        }
        cloud.points.push_back(TEdgePoint{float(x), float(y), float(w)});
        if (w != 1.0) cloud.allUnweighted = false;
        DrawSquareMark(2, float(x), float(y));
      }
    }
    // A pen-up line point adds nothing itself but may begin the next segment; any record that is
    // not a start, a line point or a 3D point breaks the chain.
    have = r.type == kRecContourStart || IsDrawnPoint(r) || (r.type == kRecLinePoint);
    last = r;
    return !full;
  });
}

// --- the output ------------------------------------------------------------------------------------------

namespace {

// Output state of one walk. A run of equal depths is reduced to its first and last point: held is
// the latest point of the run and pending says that it is not written yet. A lastDepth of -9999
// stands for "no depth written in this contour".
struct TDepthWriter {
  std::string name;
  std::vector<TVectorRecord> buffer;
  double lastDepth = -9999;
  bool pending = false;
  TVectorRecord held{};
  bool failed = false;
};

void FlushDepthRecords(TDepthWriter& w) {
  if (w.buffer.empty()) return;
  if (!WriteVectorRecords(w.name, w.buffer.data(), w.buffer.size(), true)) w.failed = true;
  w.buffer.clear();
}

void EmitDepthRecord(TDepthWriter& w, uint8_t type, double x, double y, double z) {
  // Each record is drawn as it is buffered, so the records must be emitted in path order: a 3D
  // point draws a line from the previous place, other types only move there.
  w.buffer.push_back(TVectorRecord{type, float(x), float(y), float(z)});
  if (type == kRec3DPoint) LineToWorldPoint(float(x), float(y));
  else MoveToWorldPoint(float(x), float(y));
  if (int32_t(w.buffer.size()) >= kDepthOutputBuffer) FlushDepthRecords(w);
}

void EmitPending(TDepthWriter& w) {
  if (!w.pending) return;
  // The held point gets the depth of its run, so this has to happen before lastDepth changes.
  EmitDepthRecord(w, kRec3DPoint, w.held.x, w.held.y, w.lastDepth);
  w.pending = false;
}

// One depth step at (x, y) with the depth h; tolerance 0 for the weighted walk.
void DepthStep(TDepthWriter& w, double x, double y, double h, double tolerance) {
  // The comparison is with the depth last written, not with the previous sample, so a slow slope
  // cannot drift away unnoticed. With a tolerance of 0.01 the depths 1.000, 1.004, 1.008, 1.012
  // end the run at the fourth.
  const bool same = tolerance > 0 ? std::fabs(h - w.lastDepth) <= tolerance : h == w.lastDepth;
  if (same) {
    w.pending = true;
    w.held = TVectorRecord{kRec3DPoint, float(x), float(y), 0};
    return;
  }
  // Closing the old run first keeps its level stretch level up to its last point; otherwise the
  // line would slope from the run's first point straight to the new depth.
  EmitPending(w);
  w.lastDepth = h;
  EmitDepthRecord(w, kRec3DPoint, x, y, h);
}

// Walks the lines of a path file: starts and segments split into n + 1
// equal parts, n = trunc(max(|dx|, |dy|) / split).
template <typename Depth>
void WalkLines(const std::string& lines, const std::string& output, double split, double tolerance, int escEvery,
               Depth depth) {
  TDepthWriter w;
  w.name = output;
  SetDrawColorAndMode(13, MapLayerToColorIndex(CurrentLayer));
  const int32_t total = GetRecordFileKind(lines) == 0 ? CountVectorRecordsQuiet(lines) : CountFileRecords(lines);
  StartProgressBar(std::max(total, 1));
  bool have = false;
  TVectorRecord last{};
  int32_t records = 0;
  VisitRecordsAsLines(lines, -1, [&](const TVectorRecord& r) {
    ++records;
    if (records % escEvery == 0) {
      UpdateProgressBar(std::min(records, total));  // points along arcs count too
      if (CheckEscapeAbort() != 0) {
        ErrorCode = 1;
        return false;
      }
    }
    if (!Finite(r)) {
      // After a broken coordinate the line points are skipped until the next start or pen-up move,
      // so no cut is made across the gap.
      have = false;
      return true;
    }
    // A pen-up line point is a move like a start: nothing is cut on the way.
    if (r.type == kRecContourStart || (r.type == kRecLinePoint && r.z <= kPenUpZ)) {
      // The previous contour's last point must go out before the new start, while lastDepth still
      // holds its depth.
      EmitPending(w);
      EmitDepthRecord(w, kRecContourStart, r.x, r.y, 0);
      w.lastDepth = -9999;
      w.pending = false;
      // The start is written at z 0 and followed by a point at the same place with the table's
      // depth, so the tool goes down there before it moves along the line.
      DepthStep(w, r.x, r.y, depth(r.x, r.y), tolerance);
      EmitPending(w);
      have = true;
      last = r;
    } else if ((r.type == kRecLinePoint || r.type == kRec3DPoint) && have) {
      const double dx = double(r.x) - last.x, dy = double(r.y) - last.y;
      const int64_t n = std::min<int64_t>(int64_t(std::max(std::fabs(dx), std::fabs(dy)) / split), 1000000);
      for (int64_t k = 1; k <= n + 1; ++k) {
        const double x = last.x + dx * double(k) / double(n + 1), y = last.y + dy * double(k) / double(n + 1);
        DepthStep(w, x, y, depth(x, y), tolerance);
      }
      // Writes the end of every segment even when the depth has not changed. Without this, a
      // corner in a level stretch would be replaced by points of the next segment and cut off.
      EmitPending(w);
      last = r;
    }
    return true;
  });
  // This also runs after an abort, so the part walked so far is still written.
  EmitPending(w);
  FlushDepthRecords(w);
  ResetProgressBar();
}

}  // namespace

// --- the engraving walks -----------------------------------------------------------------------------------

void EngraveHatchLinesWeighted(const std::string& lines, const std::string& output, float step,
                               const TEdgeCloud& cloud, const TDepthTable& t) {
  // Tolerance 0 merges only exactly equal depths; the escape key is asked for at every eighth
  // point.
  WalkLines(lines, output, std::max(double(step), 1e-4), 0.0, 8,
            [&](double x, double y) { return double(WeightedDepthAt(cloud, t, x, y)); });
}

void EngravePathsByDistance(const std::string& paths, const std::string& output, float step,
                            const TEdgeCloud& cloud, const TDepthTable& t) {
  // Here the split length is the step times kPathSplitFactor, depths within the tolerance are
  // merged, and the escape key is asked for at every point.
  WalkLines(paths, output, std::max(double(step) * kPathSplitFactor, 1e-4), kUnweightedDepthTolerance, 1,
            [&](double x, double y) { return double(UnweightedDepthAt(cloud, t, x, y)); });
}

void HatchContoursForProfile(const std::string& contours, float step) {
  // Emptied first, so that contours too short to hatch leave no lines from an earlier run behind.
  EmptyVectorFile(kProfileHatchLines);
  if (CountFileRecords(contours) < 4) return;
  // The hatching reads points: arcs and curves go in as their points.
  std::vector<TVectorRecord> records;
  if (ReadVectorRecords(contours, -1, records) && HoldsCurveRecords(records))
    CopyContoursAsHatchPoints(contours, kProfileContourPoints, -1);
  else
    ConvertVectorFileToPointFile(contours, kProfileContourPoints, false);
  THatchParams params;
  params.spacing = step;
  params.safety = 0.1f * step;
  params.angle = 0;
  params.inside = 1;
  params.join = 1;
  uint8_t result = kHatchOk;
  HatchContourFile(kProfileContourPoints, kProfileHatchLines, -1, params, 1, result);
  // The hatching's result is moved into its own range of error codes; the entries stop on any
  // value but 0.
  if (result != kHatchOk) ErrorCode = kHatchErrorBase + result;
  DrawCoordinateBox(true);
}

// --- the entries ---------------------------------------------------------------------------------------------

namespace {
float StepOfBlock7(const TCompensationSettings& b) {
  const float step = b.engravingSpacing;  // packed field: read by value
  // A value that is not finite is caught before the clamp, which would let a NaN through. A stored
  // step of 0 becomes 0.01, so hatch spacing and sampling never work with 0.
  return std::isfinite(step) ? std::clamp(step, 0.01f, 99.999f) : 0.01f;
}
}  // namespace

// ErrorCode must be 0 on entry, since it is not cleared here and an old value would end the work
// after the hatching.
void EngraveDepthProfile(const std::string& output) {
  TCompensationSettings b{};
  GetParamBlock(kCompensationBlock, &b, sizeof b);
  const float S = StepOfBlock7(b);
  ClearGraphicWindow();
  AssembleLayerOutputFile(kProfileContourFile, 0, false);
  HatchContoursForProfile(kProfileContourFile, S);
  if (ErrorCode != 0) return;
  TEdgeCloud cloud;
  // The hatching and this sampling both need the contours of layer 0, and the loop below reuses
  // the same file for layers 1 to 3, so they have to come first.
  SampleContourPoints(kProfileContourFile, 1.0f, S, cloud);
  if (ErrorCode != 0) return;
  TDepthTable table;
  LoadDepthTable(kDepthTableFile, table);
  for (int layer = 1; layer <= 3; ++layer) {
    // The switches are pairs of kind and percent: layer 2 uses entries 2 and 3. Either one at 0
    // leaves the layer out.
    const uint8_t kind = b.engravingSwitches[(layer - 1) * 2], percent = b.engravingSwitches[(layer - 1) * 2 + 1];
    if (kind == 0 || percent == 0) continue;
    AssembleLayerOutputFile(kProfileContourFile, int16_t(layer), false);
    const float f = float(percent) / 100.0f;
    if (kind == 1 || kind == 2) AddModifierLayerPoints(kProfileContourFile, kind, f, S, table, cloud);
    else if (kind == 3) SampleContourPoints(kProfileContourFile, f, S, cloud);
    // A cloud filled up by an extra layer is accepted and the engraving goes on with the points
    // that fitted; only for the contours of layer 0 does a full cloud end the work.
    if (ErrorCode == kCloudFullCode) ErrorCode = 0;
    if (ErrorCode != 0) return;
  }
  // Built again here because the layers may have added points that the last grid does not hold.
  BuildEdgeGrid(cloud, table.table.length);
  EngraveHatchLinesWeighted(kProfileHatchLines, output, S, cloud, table);
}

// Follows the given paths, or hatch lines made from the contours when paths is empty. The depth
// table is read from its file, so it must have been written beforehand.
void EngraveDepthProfileAlongPaths(const std::string& contours, const std::string& paths,
                                   const std::string& output, float step) {
  ErrorCode = 0;
  std::string lines = paths;
  const float S = std::max(step, 0.001f);
  if (lines.empty()) {
    HatchContoursForProfile(contours, S);
    if (ErrorCode != 0) return;
    lines = kProfileHatchLines;
  }
  TEdgeCloud cloud;
  SampleContourPoints(contours, 1.0f, S, cloud);
  if (ErrorCode != 0) return;
  TDepthTable table;
  LoadDepthTable(kDepthTableFile, table);
  BuildEdgeGrid(cloud, table.table.length);
  EngravePathsByDistance(lines, output, S, cloud, table);
}

void RunDepthProfileEngraving() {
  constexpr int16_t kMsgNothingToDo = 42;
  if (CountFileRecords("VekARH0.TMP") <= 0) {
    ShowMessageNumber(kMsgNothingToDo);
    return;
  }
  ErrorCode = 0;
  uint8_t exitCode = 0;
  float cosAngle = 1;
  EditDepthProfile(exitCode, cosAngle, 1);
  if (exitCode == 3) return;
  MarkWorkStartTime();
  // Cleared again after the dialog, because EngraveDepthProfile stops early on a code left over
  // from it. The depth table it loads is the one the dialog wrote on OK.
  ErrorCode = 0;
  EraseMouseCursor();
  EngraveDepthProfile(BuildWLayerFileName(kProfileToolLayer));
  ShowWorkingTime();
}

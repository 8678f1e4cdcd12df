// Contour offset engine: reading, preparation, corner arcs, segment offsets.
//
// Sections: geometry of the engine; reading and cleaning; shifting and
// jitter; corner arcs and thinning; segment offsets and joins; the call.
#include "paths/contour_offset.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "frame/defaults.h"
#include "frame/math_constants.h"
#include "model/vector_records.h"
#include "paths/offset_loops.h"
#include "paths/contour_chaining.h"
#include "platform/large_pages.h"
#include "view/world_lines.h"
#include "ui/common_dialogs.h"

TOffsetEngineState OffsetEngine;

namespace {


inline double Cross(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }

// Unit vector of (dx, dy) turned toward the side opposite the offset
// (engine side 1 offsets left, so the opposite is right).
void OppositeUnitNormal(double dx, double dy, double& nx, double& ny) {
  const double len = std::hypot(dx, dy);
  if (!(len > 0) || !std::isfinite(len)) {
    nx = ny = 0;
    return;
  }
  if (OffsetEngine.side == 1) {
    nx = dy / len;
    ny = -dx / len;
  } else {
    nx = -dy / len;
    ny = dx / len;
  }
}

void GrowBox(double x, double y) {
  TOffsetEngineState& e = OffsetEngine;
  if (!std::isfinite(x) || !std::isfinite(y)) return;
  e.minX = std::min(e.minX, x);
  e.maxX = std::max(e.maxX, x);
  e.minY = std::min(e.minY, y);
  e.maxY = std::max(e.maxY, y);
}

// hypot(dx, dy) < limit, decided by the squares where they lie clearly apart
// (a relative margin far above their rounding), else by hypot itself.
bool LengthBelow(double dx, double dy, double limit) {
  const double d2 = dx * dx + dy * dy, l2 = limit * limit;
  if (d2 < l2 * (1.0 - 1e-9)) return true;
  if (d2 > l2 * (1.0 + 1e-9)) return false;
  return std::hypot(dx, dy) < limit;
}

// Sets every segment's direction to the next vertex (the last to vertex 0).
void SetContourDirections(std::vector<TOffsetSegment>& work) {
  const size_t n = work.size();
  for (size_t i = 0; i < n; ++i) {
    const TOffsetSegment& next = work[(i + 1) % n];
    SetLineDirection(work[i], next.x, next.y);
  }
}

}  // namespace

// --- geometry of the engine ----------------------------------------------------------------

void ComputeSegmentAngle(TOffsetSegment& s) {
  const double a = std::atan(s.slope);
  if (s.steep)
    s.angle = s.dy >= 0 ? kPi / 2 - a : 3 * kPi / 2 - a;
  else if (s.dx >= 0)
    s.angle = s.dy >= 0 ? a : a + kTwoPi;
  else
    s.angle = a + kPi;
  if (s.angle >= kTwoPi) s.angle -= kTwoPi;
  if (s.angle < 0) s.angle += kTwoPi;
}

void SetLineDirection(TOffsetSegment& s, double px, double py) {
  s.dx = px - s.x;
  s.dy = py - s.y;
  ComputeLineSlope(s);
  ComputeSegmentAngle(s);
}

void ComputeSideNormal(const TOffsetSegment& s, uint8_t side, double length, double& nx, double& ny) {
  ComputeSideNormalOfLength(s, std::hypot(s.dx, s.dy), side, length, nx, ny);
}

void ComputeSideNormalOfLength(const TOffsetSegment& s, double len, uint8_t side, double length, double& nx,
                               double& ny) {
  if (!(len > 0) || !std::isfinite(len)) {
    nx = ny = 0;
    return;
  }
  const double f = length / len;
  if (side == 1) {
    nx = -s.dy * f;
    ny = s.dx * f;
  } else {
    nx = s.dy * f;
    ny = -s.dx * f;
  }
}

void ShiftSegmentSideways(TOffsetSegment& s, uint8_t side, double length) {
  double nx, ny;
  ComputeSideNormal(s, side, length, nx, ny);
  s.x += nx;
  s.y += ny;
}

// --- shifting and jitter ---------------------------------------------------------------------

// In place: each vertex's new point is taken from the original points of
// its neighbours, so the one before (already moved) and vertex 0 (moved
// first, needed last) are kept aside; no copy of the contour is made.
void ShiftContourAwayFromSide(std::vector<TOffsetSegment>& work) {
  const size_t n = work.size();
  if (n < 3) return;
  // Every segment's unit normal once: it serves the vertices at both ends.
  std::vector<double>& normals = OffsetEngine.normals;
  normals.resize(2 * n);
  for (size_t i = 0; i < n; ++i) {
    const TOffsetSegment& c = work[i];
    const TOffsetSegment& nx = work[(i + 1) % n];
    OppositeUnitNormal(nx.x - c.x, nx.y - c.y, normals[2 * i], normals[2 * i + 1]);
  }
  const double firstX = work[0].x, firstY = work[0].y;
  double beforeX = work[n - 1].x, beforeY = work[n - 1].y;
  for (size_t i = 0; i < n; ++i) {
    const size_t before = (i + n - 1) % n;
    const double cx = work[i].x, cy = work[i].y;
    const double nextX = i + 1 < n ? work[i + 1].x : firstX, nextY = i + 1 < n ? work[i + 1].y : firstY;
    const double ax = cx - beforeX, ay = cy - beforeY;    // P -> C
    const double bx = nextX - cx, by = nextY - cy;        // C -> N
    const double n1x = normals[2 * before], n1y = normals[2 * before + 1];
    const double n2x = normals[2 * i], n2y = normals[2 * i + 1];
    const double m1x = kContourShift * n1x, m1y = kContourShift * n1y;
    const double m2x = kContourShift * n2x, m2y = kContourShift * n2y;
    const double c1x = cx + m1x, c1y = cy + m1y;  // C + m1
    const double c2x = cx + m2x, c2y = cy + m2y;  // C + m2
    const double midX = 0.5 * (c1x + c2x), midY = 0.5 * (c1y + c2y);
    const double det = Cross(ax, ay, bx, by);
    double rx = midX, ry = midY;
    if (det != 0) {
      // (P + m1) + t1 a = (C + m2) + t2 b
      const double sx = c2x - (beforeX + m1x), sy = c2y - (beforeY + m1y);
      const double t1 = Cross(sx, sy, bx, by) / det;
      const double t2 = Cross(sx, sy, ax, ay) / det;
      const double xx = beforeX + m1x + t1 * ax, xy = beforeY + m1y + t1 * ay;
      if (std::isfinite(xx) && std::isfinite(xy)) {
        if (t1 > 0 && t1 <= 1 && t2 > 0 && t2 <= 1) {
          rx = xx;
          ry = xy;
        } else if (LengthBelow(xx - c1x, xy - c1y, kContourShiftFar)) {
          rx = xx;
          ry = xy;
        }
      }
    }
    beforeX = cx;
    beforeY = cy;
    work[i].x = rx;
    work[i].y = ry;
  }
}

namespace {

// The vertex c between p and n turns sharply. la and lb are the lengths of
// p -> c and c -> n (hypot, as the test needs them).
bool IsSharpVertex(const TOffsetSegment& p, const TOffsetSegment& c, const TOffsetSegment& n, double la, double lb) {
  const double ax = c.x - p.x, ay = c.y - p.y, bx = n.x - c.x, by = n.y - c.y;
  if (!(la > 0) || !(lb > 0)) return false;
  const double sx = ax / la + bx / lb, sy = ay / la + by / lb;
  return sx * sx + sy * sy < kSharpVertexLimit;
}

double SegmentLength(const TOffsetSegment& a, const TOffsetSegment& b) { return std::hypot(b.x - a.x, b.y - a.y); }

}  // namespace

void JitterSharpVertices(std::vector<TOffsetSegment>& work) {
  const size_t n = work.size();
  if (n < 3) return;
  double j = kJitterStep;
  if (IsSharpVertex(work[n - 1], work[0], work[1], SegmentLength(work[n - 1], work[0]), SegmentLength(work[0], work[1]))) {
    work[0].x += j;
    work[0].y += j;
    j += kJitterStep;
  }
  // The length of the segment into vertex i is the length out of vertex
  // i - 1 as that vertex's test found it, unless that vertex moved since.
  double before = SegmentLength(work[0], work[1]);
  bool moved = true;  // vertex 0 may have moved above
  for (size_t i = 1; i < n; ++i) {
    const double la = moved ? SegmentLength(work[i - 1], work[i]) : before;
    const double lb = SegmentLength(work[i], work[(i + 1) % n]);
    before = lb;
    moved = false;
    if (!IsSharpVertex(work[i - 1], work[i], work[(i + 1) % n], la, lb)) continue;
    work[i].x += j;
    work[i].y += j;
    j += kJitterStep;
    if (j >= kJitterWrap) j -= kJitterWrap;
    moved = true;
  }
}

// --- corner arcs and thinning --------------------------------------------------------------------

namespace {

// The corner pass of work appended to out (from its current end): the
// copied vertices and arc points with their directions. Error 2 leaves out
// as it was and returns false; fewer than 3 vertices append nothing.
bool AppendCornerArcs(std::vector<TOffsetSegment>& work, double arcStep, std::vector<TOffsetSegment>& out) {
  const size_t n = work.size();
  if (n < 3) return true;
  SetContourDirections(work);
  const bool left = OffsetEngine.side == 1;
  const double innerLimit = OffsetEngine.innerLimit;
  const size_t start = out.size();
  // Room for the arcs; a table that holds earlier contours grows by doubling.
  const size_t room = start + std::min<size_t>(n * 2 + 16, kMaxContourVertices);
  if (out.capacity() < room) out.reserve(std::max(room, 2 * out.capacity()));
  std::vector<int32_t>& source = OffsetEngine.arcSource;
  source.clear();
  int64_t count = int64_t(n);
  for (size_t i = 0; i < n; ++i) {
    const TOffsetSegment& prev = work[(i + n - 1) % n];
    const TOffsetSegment& cur = work[i];
    const double e = NormalizeAngleDifference(prev.angle, cur.angle);
    const bool inner = left ? e > 0 : e <= 0;
    TOffsetSegment v = cur;
    if (inner) {
      const double turn = std::fabs(e);
      v.type = turn < kOneDegree ? 0 : (turn > innerLimit ? 1 : 2);
      out.push_back(v);
      source.push_back(int32_t(i));
      continue;
    }
    v.type = 0;
    if (!(std::fabs(e) >= arcStep)) {
      out.push_back(v);
      source.push_back(int32_t(i));
      continue;
    }
    // Centre: the crossing of both lines moved by the arc radius away from
    // the offset side, at most kCornerArcCentreLimit from the vertex.
    TOffsetSegment a = prev, b = cur;
    double nx, ny;
    OppositeUnitNormal(a.dx, a.dy, nx, ny);
    a.x += kCornerArcRadius * nx;
    a.y += kCornerArcRadius * ny;
    OppositeUnitNormal(b.dx, b.dy, nx, ny);
    b.x += kCornerArcRadius * nx;
    b.y += kCornerArcRadius * ny;
    double ox, oy;
    IntersectLines(a, b, ox, oy);
    const double dist = std::hypot(ox - cur.x, oy - cur.y);
    if (!std::isfinite(dist)) {
      ox = cur.x;
      oy = cur.y;
    } else if (dist > kCornerArcCentreLimit) {
      ox = cur.x + (ox - cur.x) * (kCornerArcCentreLimit / dist);
      oy = cur.y + (oy - cur.y) * (kCornerArcCentreLimit / dist);
    }
    const double steps = std::trunc(std::fabs(e) / arcStep);
    if (!(steps + 1 + double(count) < double(kMaxContourVertices))) {
      out.resize(start);
      ErrorCode = 2;
      return false;
    }
    const int l = int(steps) + 1;
    count += l;
    double theta = prev.angle + (left ? kPi / 2 : -kPi / 2);
    const double step = e / l;
    for (int k = 0; k <= l; ++k, theta += step) {
      TOffsetSegment p;
      p.type = 0;
      p.x = ox + kCornerArcRadius * std::cos(theta);
      p.y = oy + kCornerArcRadius * std::sin(theta);
      out.push_back(p);
      source.push_back(-1);
    }
  }
  // A copied vertex followed by the copy of its input successor keeps the
  // direction it came with (the same two points); the others get theirs.
  TOffsetSegment* arcs = out.data() + start;
  const size_t m = out.size() - start;
  for (size_t j = 0; j < m; ++j) {
    const size_t next = j + 1 < m ? j + 1 : 0;
    if (source[j] >= 0 && source[next] == int32_t((size_t(source[j]) + 1) % n)) continue;
    SetLineDirection(arcs[j], arcs[next].x, arcs[next].y);
  }
  return true;
}

}  // namespace

void InsertCornerArcs(std::vector<TOffsetSegment>& work, double arcStep) {
  if (work.size() < 3) return;
  std::vector<TOffsetSegment> own;
  std::vector<TOffsetSegment>& out = &work == &OffsetEngine.scratch ? own : OffsetEngine.scratch;
  out.clear();
  if (AppendCornerArcs(work, arcStep, out)) work.swap(out);
}

double EffectiveArcStep(double roundingAngle, double d) {
  const double given = std::isfinite(roundingAngle) ? roundingAngle : 0.0;
  if (given >= kSaneArcStepFloor) return given;
  // The corner polygon of step a at radius d lies within d (1 / cos(a / 2) - 1)
  // of the arc.
  const double chordStep = d > 0 ? 2.0 * std::acos(d / (d + kArcChordError)) : kSaneArcStepFloor;
  return std::max({given, std::min(chordStep, kSaneArcStepFloor), kLeastArcStep});
}

void ThinWorkContour(std::vector<TOffsetSegment>& work, double tolerance) {
  if (work.size() > size_t(kMaxContourVertices - 1)) work.resize(kMaxContourVertices - 1);
  if (work.size() < 4) return;
  // The shared point thinning works on vector records, closed back to the
  // start, in step units (step 1: millimetres).
  std::vector<TVectorRecord> closed;
  closed.reserve(work.size() + 1);
  for (size_t i = 0; i < work.size(); ++i)
    closed.push_back(TVectorRecord{uint8_t(i == 0 ? kRecContourStart : kRecLinePoint), float(work[i].x),
                                   float(work[i].y), 0.0f});
  closed.push_back(TVectorRecord{kRecLinePoint, float(work[0].x), float(work[0].y), 0.0f});
  MovePenToWorldPoint(closed[0].x, closed[0].y);
  std::vector<TVectorRecord> thinned;
  int32_t count = 0;
  ThinPointList(closed, thinned, int32_t(closed.size()) - 1, tolerance, 1.0, count);
  count = std::min<int32_t>(count, int32_t(thinned.size()));
  if (count >= 2 && thinned[size_t(count) - 1].x == thinned[0].x && thinned[size_t(count) - 1].y == thinned[0].y)
    --count;  // the closing point
  if (count < 3) return;  // thinning would leave no contour: keep it
  std::vector<TOffsetSegment> out(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    out[size_t(i)].x = thinned[size_t(i)].x;
    out[size_t(i)].y = thinned[size_t(i)].y;
  }
  work.swap(out);
}

// --- segment offsets and joins ----------------------------------------------------------------------

void OffsetContourSegments(std::vector<TOffsetSegment>& work, std::vector<double>* lengths) {
  OffsetContourSegments(std::span<TOffsetSegment>(work), lengths);
}

void OffsetContourSegments(std::span<TOffsetSegment> work, std::vector<double>* lengths) {
  TOffsetEngineState& e = OffsetEngine;
  const size_t n = work.size();
  for (TOffsetSegment& s : work) {
    GrowBox(s.x, s.y);
    // The prepared segment's length, once: the tracing and the writer take it
    // from here.
    const double len = std::hypot(s.dx, s.dy);
    if (lengths != nullptr) lengths->push_back(len);
    double nx, ny;
    ComputeSideNormalOfLength(s, len, e.side, e.distance, nx, ny);
    s.x += nx;
    s.y += ny;
  }
  for (size_t i = 0; i < n; ++i) {
    TOffsetSegment& s = work[i];
    if (s.type != 0) continue;
    TOffsetSegment& p = work[(i + n - 1) % n];
    double xx, xy;
    if (!IntersectLinesChecked(p, s, xx, xy)) continue;
    const double lp = p.dx * p.dx + p.dy * p.dy, ls = s.dx * s.dx + s.dy * s.dy;
    if (!(lp > 0) || !(ls > 0)) continue;
    const double tp = ((xx - p.x) * p.dx + (xy - p.y) * p.dy) / lp;
    const double ts = ((xx - s.x) * s.dx + (xy - s.y) * s.dy) / ls;
    if (!(tp > kJoinPredecessorParam && ts < kJoinSegmentParam)) continue;
    const double endX = s.x + s.dx, endY = s.y + s.dy;
    s.x = xx;
    s.y = xy;
    s.dx = endX - xx;
    s.dy = endY - xy;
    if (i != 0) {
      p.dx = xx - p.x;
      p.dy = xy - p.y;
    }
  }
  if (n > 0 && work[0].type == 0) {
    TOffsetSegment& last = work[n - 1];
    last.dx = work[0].x - last.x;
    last.dy = work[0].y - last.y;
  }
  for (TOffsetSegment& s : work) {
    ComputeLineSlope(s);
    ComputeSegmentAngle(s);
    GrowBox(s.x, s.y);
  }
}

// --- contours ------------------------------------------------------------------------------------------

namespace {

// The contour start and the records of "VekAR7.TMP" of the contour that the
// corner pass appended to the prepared table from start on.
void SaveContourCopies(size_t start) {
  TOffsetEngineState& e = OffsetEngine;
  e.contourFirst.push_back(int32_t(e.totalVertices));
  for (size_t i = start; i < e.prepared.size(); ++i) {
    const TOffsetSegment& v = e.prepared[i];
    const TOffsetRecord r{uint8_t(i == start ? kOffsetContourStart : kOffsetLinePoint), v.x, v.y, 0.0};
    PutOffsetRecord(e.contourWriter, r);
  }
}

}  // namespace

// The corner pass writes straight to the end of the prepared table (no
// copy of the contour in between), which is cut back where the contour is
// not taken; its offset copy is offset in place.
void OffsetOneContour(std::vector<TOffsetSegment>& work) {
  TOffsetEngineState& e = OffsetEngine;
  double arcStep = e.roundingAngle;
  double tolerance = kArcThinStart;
  const size_t start = e.prepared.size();
  for (int attempt = 0;; ++attempt) {
    ErrorCode = e.entryCode;
    if (AppendCornerArcs(work, arcStep, e.prepared)) break;
    if (attempt + 1 >= kMaxArcTries) return;
    // Thin at the current tolerance (0.0005 first), then coarser next time.
    ThinWorkContour(work, tolerance);
    tolerance *= tolerance < kThinFastLimit ? 3.333 : 1.5;
    if (arcStep < kArcStepLimit) arcStep += kArcStepGrowth;
    if (work.size() < 3) {
      ErrorCode = e.entryCode;
      return;  // thinned away: nothing to offset
    }
  }
  const size_t n = e.prepared.size() - start;
  if (ErrorCode > 0 || n < 3 || e.totalVertices + int64_t(n) > kMaxTotalVertices) {
    e.prepared.resize(start);
    if (ErrorCode <= 0 && n >= 3) ErrorCode = 2;
    return;
  }
  SaveContourCopies(start);
  const size_t offsetStart = e.offsets.size();
  e.offsets.insert(e.offsets.end(), e.prepared.begin() + std::ptrdiff_t(start), e.prepared.end());
  OffsetContourSegments(std::span<TOffsetSegment>(e.offsets.data() + offsetStart, n), &OffsetWorkCopy.lengths);
  if (int32_t(e.contourFirst.size()) >= kMaxOffsetContours) ErrorCode = 3;
  e.totalVertices += int64_t(n);
  UpdateProgressDisplay(int32_t(std::min<int64_t>(e.totalVertices, INT32_MAX)));
  SetLinePenMode(0, 12);
  if (ErrorCode <= 0 && CheckEscapeAbort() != 0) ErrorCode = 1;
}

namespace {

// Finishes the contour collected in work: closing repeat dropped, shifted,
// jittered, offset.
void FinishContour(std::vector<TOffsetSegment>& work) {
  if (work.size() >= 2) {
    const TOffsetSegment& f = work.front();
    const TOffsetSegment& l = work.back();
    if (std::fabs(f.x - l.x) <= kDuplicatePointGap && std::fabs(f.y - l.y) <= kDuplicatePointGap) work.pop_back();
  }
  if (work.size() >= 3) {
    ShiftContourAwayFromSide(work);
    JitterSharpVertices(work);
    OffsetOneContour(work);
  }
  work.clear();
}

}  // namespace

namespace {

// Records of the longest run from one contour start to the next: no contour
// has more vertices.
size_t LongestContourRecords(const TVectorRecord* records, int32_t count) {
  size_t longest = 0, run = 0;
  for (int32_t i = 0; i < count; ++i) {
    const uint8_t type = records[i].type;
    if (type == kRecContourStart) {
      longest = std::max(longest, run);
      run = 0;
    }
    run += type == kRecContourStart || type == kRecLinePoint;
  }
  return std::min(std::max(longest, run), size_t(kMaxContourVertices));
}

// Room in the engine's tables before the reading fills them. Reserved
// (untouched, so not yet resident) room spares the copies of a growing
// table; where the room is new, the part about to be written is faulted in
// with one call instead of trapping page by page (see
// plat::ReserveForWriting): in a fresh process these faults were a large
// part of a small offset's time.
void ReserveEngineTables(const TVectorRecord* records, int32_t count) {
  TOffsetEngineState& e = OffsetEngine;
  // The prepared and offset copies hold one segment per input point and the
  // corner arcs: room for four times the input; about one vertex per input
  // record is written for certain. The same for the hand-off copy of
  // "VekAR7.TMP" (one record per vertex and the end marker).
  const size_t expected = size_t(std::min<int64_t>(int64_t(count) * 4, kMaxTotalVertices));
  plat::ReserveForWriting(e.prepared, expected, size_t(count));
  plat::ReserveForWriting(e.offsets, expected, size_t(count));
  plat::ReserveForWriting(OffsetWorkCopy.contours, expected + 1, size_t(count));
  plat::ReserveForWriting(OffsetWorkCopy.lengths, expected, size_t(count));
  e.contourFirst.reserve(size_t(std::min<int32_t>(count / 4 + 2, kMaxOffsetContours + 1)));
  // The scratch of one contour: its vertices (shifted in place; the corner
  // pass writes to the prepared table), the corner pass's source of every
  // output vertex (twice the vertices and 16 at most) and two normals a
  // vertex, each for the longest contour.
  const size_t longest = LongestContourRecords(records, count);
  const size_t arcRoom = 2 * longest + 16;
  plat::ReserveForWriting(e.work, longest, longest);
  plat::ReserveForWriting(e.arcSource, arcRoom, longest);
  plat::ReserveForWriting(e.normals, 2 * longest, 2 * longest);
}

// The reading stage on records in memory (from a file or from the caller).
void PrepareContoursForOffset(const TVectorRecord* records, int32_t count) {
  TOffsetEngineState& e = OffsetEngine;
  if (count < 4) {
    ErrorCode = 100;
    return;
  }
  OpenOffsetCopyWriter(e.contourWriter, OffsetWorkCopy.contours);
  BeginProgressDisplay(count);
  OffsetWorkCopy.lengths.clear();
  ReserveEngineTables(records, count);
  std::vector<TOffsetSegment>& work = e.work;
  work.clear();
  bool inContour = false;
  for (int32_t i = 0; i < count; ++i) {
    const TVectorRecord& r = records[i];
    if (r.type != kRecLinePoint && r.type != kRecContourStart) continue;
    const double x = r.x, y = r.y;
    if (!std::isfinite(x) || !std::isfinite(y)) continue;
    if (r.type == kRecContourStart) {
      if (work.size() > 2) FinishContour(work);
      work.clear();
      if (ErrorCode > 0) break;
      TOffsetSegment v;
      v.x = x;
      v.y = y;
      work.push_back(v);
      inContour = true;
      continue;
    }
    if (!inContour) continue;  // points before the first contour start
    TOffsetSegment& last = work.back();
    const double ddx = std::fabs(x - last.x), ddy = std::fabs(y - last.y);
    if (ddx <= kDuplicatePointGap && ddy <= kDuplicatePointGap) continue;
    if (ddx < kAxisParallelGap)
      last.x += kAxisNudge;
    else if (ddy < kAxisParallelGap)
      last.y += kAxisNudge;
    TOffsetSegment v;
    v.x = x;
    v.y = y;
    work.push_back(v);
    if (int32_t(work.size()) >= kMaxContourVertices) {
      ErrorCode = 2;
      break;
    }
  }
  if (ErrorCode <= 0 && work.size() > 2) FinishContour(work);
  if (ErrorCode <= 0) e.contourFirst.push_back(int32_t(e.totalVertices));
  PutOffsetRecord(e.contourWriter, TOffsetRecord{kOffsetContourStart, 0.0, 0.0, 0.0});
  CloseOffsetCopyWriter(e.contourWriter);
}

}  // namespace

void ReadContoursForOffset(const std::string& name) {
  TVectorArray input;
  const TErrorCode before = ErrorCode;
  LoadRecordArray(name, input);
  if (ErrorCode != before && input.count == 0) ErrorCode = before;  // unreadable counts as empty
  PrepareContoursForOffset(input.records, input.count);
  FreeRecordArray(input);
}

// --- the call ------------------------------------------------------------------------------------------------

void ReleaseOffsetEngine() {
  TOffsetEngineState& e = OffsetEngine;
  CloseOffsetCopyWriter(e.contourWriter);
  KeepOrFreeBuffer(e.contourFirst);
  KeepOrFreeBuffer(e.prepared);
  KeepOrFreeBuffer(e.offsets);
  KeepOrFreeBuffer(e.work);
  KeepOrFreeBuffer(e.scratch);
  KeepOrFreeBuffer(e.normals);
  KeepOrFreeBuffer(e.arcSource);
}

namespace {

// Room in the hand-off copies of "VekAR5.TMP" (exactly one entry per segment
// and the total) and "VekAR6.TMP" (about two chain points per segment and
// two per contour; three per segment leave a margin, untouched until
// written), so that a fresh process does not copy them as they fill.
void ReserveChainCopies() {
  const TOffsetEngineState& e = OffsetEngine;
  const size_t segments = size_t(e.totalVertices);
  const size_t contours = e.contourFirst.empty() ? 0 : e.contourFirst.size() - 1;  // it ends with the total
  // The previous run's copies go now (their writers would empty them).
  OffsetWorkCopy.index.clear();
  OffsetWorkCopy.chain.clear();
  plat::ReserveForWriting(OffsetWorkCopy.index, segments + 1, segments + 1);
  plat::ReserveForWriting(OffsetWorkCopy.chain, 3 * segments + 2 * contours + 64, 2 * segments);
}

// One run of the engine on the contours of a file (name) or of records.
void RunOffsetEngine(const std::string* name, const std::vector<TVectorRecord>* records, uint8_t side, float d,
                     float roundingAngle, float innerLimit) {
  TOffsetEngineState& e = OffsetEngine;
  ReleaseOffsetEngine();
  e.entryCode = int16_t(std::clamp<TErrorCode>(ErrorCode, INT16_MIN, INT16_MAX));
  if (!std::isfinite(d) || d < kMinOffsetDistance || d > 1e7f) {
    ErrorCode = 100;
    return;
  }
  e.distance = d;
  e.cellSize = 1.1 * double(d);
  e.side = side == 0 ? 1 : 0;
  e.roundingAngle = EffectiveArcStep(roundingAngle, d);
  e.innerLimit = std::isfinite(innerLimit) ? innerLimit : kPi;
  e.minX = e.minY = 1000000.0;
  e.maxX = e.maxY = -1000000.0;
  e.totalVertices = 0;
  OffsetWorkCopy.current = false;
  OffsetWorkCopy.lengths.clear();

  if (name != nullptr)
    ReadContoursForOffset(*name);
  else if (records->size() > size_t(INT32_MAX))
    ErrorCode = 2;
  else
    PrepareContoursForOffset(records->data(), int32_t(records->size()));
  if (ErrorCode <= 0 && !e.contourFirst.empty()) {
    static TBandGrid grid;  // its lists keep their memory between calls
    BuildBandGrid(grid);
    if (ErrorCode <= 0) {
      ReserveChainCopies();
      RemoveOffsetLoops(grid);
    }
    ReleaseBandGrid(grid);
    // All three tables whole: the result writer takes them from memory, and
    // the files are written when a reader of them asks.
    OffsetWorkCopy.current = ErrorCode <= 0;
    OffsetWorkCopy.unwritten = OffsetWorkCopy.current;
  }
  ReleaseOffsetLoops();
  ReleaseOffsetEngine();
}

}  // namespace

void OffsetContourFile(const std::string& name, uint8_t side, float d, float roundingAngle, float innerLimit) {
  RunOffsetEngine(&name, nullptr, side, d, roundingAngle, innerLimit);
}

void OffsetContourRecords(const std::vector<TVectorRecord>& records, uint8_t side, float d, float roundingAngle,
                          float innerLimit) {
  RunOffsetEngine(nullptr, &records, side, d, roundingAngle, innerLimit);
}

// Contours cut in passes, taken back and cut again; see passed_contours.h.
//
// Sections: the contours of a record list - one pass - finding - cutting
// again.
#include "paths/passed_contours.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>

#include "model/vector_store.h"
#include "paths/depth_passes.h"
#include "paths/path_record_writer.h"

namespace {

// A depth within this of a pass's level lies on the level.
constexpr double kOnLevelPassed = 0.0005;
// A ramp never climbs by more than this from one point to the next.
constexpr double kRampClimbPassed = 0.0005;
// A ramp's split point lies this near the straight piece it split.
constexpr double kSplitPointPassed = 0.0001;

struct TContourSpanPassed {
  int32_t first = 0, end = 0;  // the start record and one past the last point
  bool allRaised = true;       // no line point
};

bool SamePointPassed(const TVectorRecord& a, const TVectorRecord& b) {
  return std::hypot(double(a.x) - b.x, double(a.y) - b.y) <= kPassPointTolerance;
}

std::vector<TContourSpanPassed> ContourSpansPassed(const std::vector<TVectorRecord>& records) {
  std::vector<TContourSpanPassed> spans;
  const size_t n = records.size();
  for (size_t i = 0; i < n; ++i) {
    if (records[i].type != kRecContourStart) continue;
    TContourSpanPassed s;
    s.first = int32_t(i);
    size_t end = i + 1;
    while (end < n && IsLineOr3DPointType(records[end].type)) {
      if (records[end].type == kRecLinePoint) s.allRaised = false;
      ++end;
    }
    s.end = int32_t(end);
    if (end > i + 1) spans.push_back(s);
    i = end - 1;
  }
  return spans;
}

double DistanceToContourPassed(const std::vector<TVectorRecord>& records, const TContourSpanPassed& s, double px,
                               double py) {
  double best = std::numeric_limits<double>::infinity();
  for (int32_t k = s.first + 1; k < s.end; ++k) {
    const TVectorRecord& a = records[size_t(k) - 1];
    const TVectorRecord& b = records[size_t(k)];
    best = std::min(best, DistancePointToSegment(px, py, a.x, a.y, b.x, b.y));
  }
  return best;
}

// --- one pass -------------------------------------------------------------------------------

// The points of a pass after its start, where the path at its level begins
// (after the ramp), and the pass's level and ramp.
struct TPassShape {
  std::vector<TVectorRecord> points;
  size_t pathFrom = 0;
  TPassCut cut;
};

// The ramp: the points run out from the start and back to it, the same
// points in reverse, never climbing. Returns the index of the point back
// on the start (0 when the pass has no ramp).
size_t RampEndPassed(const std::vector<TVectorRecord>& p, const TVectorRecord& start) {
  const size_t n = p.size();
  if (n < 3 || !SamePointPassed(p[0], start)) return 0;
  size_t turn = 0;
  for (size_t t = 1; t + 1 < n; ++t)
    if (SamePointPassed(p[t + 1], p[t - 1])) {
      turn = t;
      break;
    }
  if (turn == 0 || 2 * turn >= n) return 0;
  for (size_t k = 1; k <= turn; ++k)
    if (!SamePointPassed(p[turn - k], p[turn + k])) return 0;
  for (size_t k = 1; k <= 2 * turn; ++k)
    if (double(p[k].z) < double(p[k - 1].z) - kRampClimbPassed) return 0;
  return 2 * turn;
}

TPassShape ShapeOfPass(const std::vector<TVectorRecord>& records, int32_t first, int32_t end) {
  TPassShape shape;
  const TVectorRecord& start = records[size_t(first)];
  shape.points.assign(records.begin() + first + 1, records.begin() + end);
  const std::vector<TVectorRecord>& p = shape.points;
  shape.pathFrom = RampEndPassed(p, start);
  double level = -std::numeric_limits<double>::infinity();
  for (size_t k = shape.pathFrom; k < p.size(); ++k) level = std::max(level, double(p[k].z));
  shape.cut.level = level;
  if (shape.pathFrom > 0) {
    double length = 0;
    for (size_t k = 1; k <= shape.pathFrom; ++k)
      length += std::hypot(double(p[k].x) - p[k - 1].x, double(p[k].y) - p[k - 1].y);
    shape.cut.rampLength = length;
    shape.cut.rampFrom = std::min(double(p[0].z), level);
  }
  return shape;
}

}  // namespace

// --- finding ----------------------------------------------------------------------------------

namespace {

// The passes of one contour: members are its contours of 3D points that
// start at one point, in record order.
TPassedFind ReadPassedGroup(const std::vector<TVectorRecord>& records,
                            const std::vector<TContourSpanPassed>& members, TPassedContour& found) {
  found = TPassedContour{};
  size_t deepest = 0;
  for (const TContourSpanPassed& s : members) {
    const TPassShape shape = ShapeOfPass(records, s.first, s.end);
    if (shape.pathFrom >= shape.points.size() || !std::isfinite(shape.cut.level)) return kPassedUnreadable;
    if (!found.passes.empty() && !(shape.cut.level > found.passes.back().level + kOnLevelPassed))
      return kPassedUnreadable;
    found.firsts.push_back(s.first);
    found.ends.push_back(s.end);
    found.passes.push_back(shape.cut);
    deepest = found.passes.size() - 1;
  }
  assert(!found.passes.empty());
  // The one-depth path from the deepest pass after its ramp; a point that
  // repeats the one before it (a ramp's end meeting the level) is left out.
  const TPassShape shape = ShapeOfPass(records, found.firsts[deepest], found.ends[deepest]);
  found.depth = shape.cut.level;
  const std::vector<TVectorRecord>& p = shape.points;
  // A pass without a ramp of its own whose first point lies away from its
  // start enters by a descent of its own from the start, where the tool
  // enters (a ramp lead of one stretch): the path keeps that start and the
  // first point at its depth, on the level too, so that it stays a descent.
  const TVectorRecord& start = records[size_t(found.firsts[deepest])];
  const bool fromStart = shape.pathFrom == 0 && !SamePointPassed(start, p[0]);
  const TVectorRecord& head = fromStart ? start : p[shape.pathFrom];
  found.path.push_back(TVectorRecord{kRecContourStart, head.x, head.y, 0.0f});
  auto put = [&](const TVectorRecord& r) {
    const bool onLevel = double(r.z) >= found.depth - kOnLevelPassed;
    found.path.push_back(onLevel ? TVectorRecord{kRecLinePoint, r.x, r.y, 0.0f}
                                 : TVectorRecord{kRec3DPoint, r.x, r.y, r.z});
  };
  if (fromStart) {
    found.path.push_back(TVectorRecord{kRec3DPoint, p[0].x, p[0].y, p[0].z});
  } else if (double(head.z) < found.depth - kOnLevelPassed) {
    put(head);
  }
  // The ramp split the path where it turned: that point, on a straight
  // piece, is no point of the path (each pass cut again splits its own).
  const size_t turn = shape.pathFrom / 2;
  bool splitLeft = shape.pathFrom > 0;
  for (size_t k = shape.pathFrom + 1; k < p.size(); ++k) {
    const TVectorRecord& last = found.path.back();
    if (splitLeft && k + 1 < p.size() && SamePointPassed(p[k], p[turn]) &&
        double(p[k].z) >= found.depth - kOnLevelPassed && double(p[k + 1].z) >= found.depth - kOnLevelPassed &&
        DistancePointToSegment(p[k].x, p[k].y, last.x, last.y, p[k + 1].x, p[k + 1].y) <= kSplitPointPassed) {
      splitLeft = false;
      continue;
    }
    const bool lastOnLevel = last.type != kRec3DPoint;
    const bool onLevel = double(p[k].z) >= found.depth - kOnLevelPassed;
    if (SamePointPassed(last, p[k]) && lastOnLevel == onLevel &&
        (onLevel || std::fabs(double(last.z) - p[k].z) <= kOnLevelPassed))
      continue;
    put(p[k]);
  }
  return found.path.size() >= 2 ? kPassedFound : kPassedUnreadable;
}

}  // namespace

TPassedFind FindPassedContour(const std::vector<TVectorRecord>& records, double px, double py,
                              TPassedContour& found) {
  found = TPassedContour{};
  const std::vector<TContourSpanPassed> spans = ContourSpansPassed(records);
  size_t nearest = spans.size();
  double best = std::numeric_limits<double>::infinity();
  for (size_t k = 0; k < spans.size(); ++k) {
    const double d = DistanceToContourPassed(records, spans[k], px, py);
    if (d < best) best = d, nearest = k;
  }
  if (nearest == spans.size() || !spans[nearest].allRaised) return kPassedNone;
  const TVectorRecord& start = records[size_t(spans[nearest].first)];
  std::vector<TContourSpanPassed> members;
  for (const TContourSpanPassed& s : spans)
    if (s.allRaised && SamePointPassed(records[size_t(s.first)], start)) members.push_back(s);
  return ReadPassedGroup(records, members, found);
}

void FindAllPassedContours(const std::vector<TVectorRecord>& records, size_t leastPasses,
                           std::vector<TPassedContour>& found, int32_t& unreadable) {
  found.clear();
  unreadable = 0;
  const std::vector<TContourSpanPassed> spans = ContourSpansPassed(records);
  // The contours of 3D points by the x of their start, so that those
  // starting at one point are met without comparing every pair.
  // A start that is no number is no pass of anything (and would break the order).
  std::vector<size_t> raised;
  for (size_t k = 0; k < spans.size(); ++k) {
    const TVectorRecord& start = records[size_t(spans[k].first)];
    if (spans[k].allRaised && std::isfinite(start.x) && std::isfinite(start.y)) raised.push_back(k);
  }
  auto startX = [&](size_t k) { return double(records[size_t(spans[k].first)].x); };
  std::vector<size_t> byX = raised;
  std::sort(byX.begin(), byX.end(), [&](size_t a, size_t b) { return startX(a) < startX(b); });
  std::vector<bool> taken(spans.size(), false);
  for (size_t k : raised) {
    if (taken[k]) continue;
    const TVectorRecord& start = records[size_t(spans[k].first)];
    auto lowest = std::lower_bound(byX.begin(), byX.end(), double(start.x) - 2 * kPassPointTolerance,
                                   [&](size_t a, double x) { return startX(a) < x; });
    std::vector<size_t> group;
    for (auto it = lowest; it != byX.end() && startX(*it) <= double(start.x) + 2 * kPassPointTolerance; ++it)
      if (!taken[*it] && *it >= k && SamePointPassed(records[size_t(spans[*it].first)], start)) group.push_back(*it);
    std::sort(group.begin(), group.end());
    std::vector<TContourSpanPassed> members;
    for (size_t g : group) {
      taken[g] = true;
      members.push_back(spans[g]);
    }
    if (members.size() < leastPasses) continue;
    TPassedContour passed;
    if (ReadPassedGroup(records, members, passed) == kPassedFound)
      found.push_back(std::move(passed));
    else
      ++unreadable;
  }
}

// --- cutting again ------------------------------------------------------------------------------

bool CutPassesAgain(const std::vector<TVectorRecord>& path, const std::vector<TPassCut>& passes, double depth,
                    std::vector<TVectorRecord>& out) {
  if (passes.empty() || !(depth > 0)) {
    out.insert(out.end(), path.begin(), path.end());
    return true;
  }
  TPathRecordWriter writer;
  OpenPathRecordMemory(writer, out, -1, false);
  std::vector<TVectorRecord> copy;
  for (const TPassCut& pass : passes) {
    uint8_t aborted = 0;
    MakePassLevelCopy(path, copy, aborted, depth, pass.level / depth, 0);
    if (aborted != 0) {
      ClosePathRecordWriter(writer);
      return false;
    }
    if (pass.rampLength > kShortestRamp)
      AppendRecordsWithRampedPlunge(copy, writer, pass.rampLength, pass.level, pass.rampFrom);
    else
      for (const TVectorRecord& r : copy) PutPathRecord(writer, r);
  }
  ClosePathRecordWriter(writer);
  return true;
}

std::vector<TVectorRecord> ReplacePassedContour(const std::vector<TVectorRecord>& records,
                                                const TPassedContour& found,
                                                const std::vector<TVectorRecord>& replacement) {
  std::vector<TVectorRecord> out;
  out.reserve(records.size() + replacement.size());
  size_t at = 0;
  for (size_t k = 0; k < found.firsts.size(); ++k) {
    assert(size_t(found.firsts[k]) >= at && found.ends[k] >= found.firsts[k]);
    out.insert(out.end(), records.begin() + long(at), records.begin() + found.firsts[k]);
    if (k == 0) out.insert(out.end(), replacement.begin(), replacement.end());
    at = size_t(found.ends[k]);
  }
  out.insert(out.end(), records.begin() + long(at), records.end());
  return out;
}

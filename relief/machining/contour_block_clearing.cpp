// Clearing per contour group.
#include "relief/machining/contour_block_clearing.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "cad/contour_direction.h"
#include "frame/defaults.h"
#include "frame/quiet_files.h"
#include "model/geometry_tolerances.h"
#include "model/vector_store.h"
#include "paths/contour_booleans.h"
#include "paths/contour_groups.h"
#include "paths/island_groups.h"
#include "view/curves_to_lines.h"

namespace {

struct TGroupBox {
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  bool Empty() const { return x0 > x1 || y0 > y1; }
};

TGroupBox GroupBox(const std::vector<TVectorRecord>& group) {
  TGroupBox b;
  for (const TVectorRecord& r : group) {
    if (!IsContourPointType(r.type) && r.type != kRecAltContourStart) continue;
    b.x0 = std::min(b.x0, double(r.x));
    b.x1 = std::max(b.x1, double(r.x));
    b.y0 = std::min(b.y0, double(r.y));
    b.y1 = std::max(b.y1, double(r.y));
  }
  return b;
}

bool GroupHasUnusablePoint(const std::vector<TVectorRecord>& group) {
  for (const TVectorRecord& r : group)
    if ((IsContourPointType(r.type) || r.type == kRecAltContourStart) &&
        (!IsUsablePatternCoordinate(r.x) || !IsUsablePatternCoordinate(r.y)))
      return true;
  return false;
}

// The group's contours, each closed back to its start: the cut of the
// pattern and the choice of the pieces inside both go by the segments
// written, so an open contour's missing last side would let a piece run out
// of it uncut while its first point lies inside.
std::vector<TVectorRecord> ClosedGroupContours(const std::vector<TVectorRecord>& group) {
  std::vector<TVectorRecord> closed;
  closed.reserve(group.size() + 8);
  size_t start = group.size();
  const auto closeLast = [&]() {
    if (start >= group.size() || closed.empty()) return;
    const TVectorRecord& first = group[start];
    const TVectorRecord& last = closed.back();
    if (IsContourPointType(last.type) && (last.x != first.x || last.y != first.y))
      closed.push_back(TVectorRecord{kRecLinePoint, first.x, first.y, first.z});
  };
  for (size_t i = 0; i < group.size(); ++i) {
    if (group[i].type == kRecContourStart || group[i].type == kRecAltContourStart) {
      closeLast();
      start = i;
    }
    closed.push_back(group[i]);
  }
  closeLast();
  return closed;
}

// The group's outer contour: its last contour (the grouping writes the
// contours inside it first), from its start to the group's end.
std::vector<TVectorRecord> OuterContour(const std::vector<TVectorRecord>& group) {
  size_t start = group.size();
  for (size_t i = group.size(); i-- > 0;)
    if (group[i].type == kRecContourStart) {
      start = i;
      break;
    }
  std::vector<TVectorRecord> out;
  for (size_t i = start; i < group.size(); ++i)
    if (IsContourPointType(group[i].type)) out.push_back(group[i]);
  return out;
}

void NearestOnTarget(const TBlendTarget& t, double px, double py, double& nx, double& ny) {
  const double dx = t.bx - t.ax, dy = t.by - t.ay, len2 = dx * dx + dy * dy;
  if (!(len2 > 0)) {
    nx = t.ax;
    ny = t.ay;
    return;
  }
  const double u = ((px - t.ax) * dx + (py - t.ay) * dy) / len2;
  if (u <= 0) {
    nx = t.ax;
    ny = t.ay;
  } else if (u >= 1) {
    nx = t.bx;
    ny = t.by;
  } else {
    nx = t.ax + u * dx;
    ny = t.ay + u * dy;
  }
}

}  // namespace

TBlendTarget ComputeBlendTarget(const std::vector<TVectorRecord>& contour, int sense) {
  const TGroupBox b = GroupBox(contour);
  TBlendTarget t;
  if (b.Empty()) return t;
  const double cx = (b.x0 + b.x1) / 2, cy = (b.y0 + b.y1) / 2, w = b.x1 - b.x0, h = b.y1 - b.y0;
  t = {cx, cy, cx, cy};
  if (sense < 0 || w == h) return t;
  if (w > h) {
    t.ax = cx - (w - h) / 2;
    t.bx = cx + (w - h) / 2;
  } else {
    t.ay = cy - (h - w) / 2;
    t.by = cy + (h - w) / 2;
  }
  return t;
}

int WriteBlendSpiral(TPatternWriter& w, const std::vector<TVectorRecord>& contour, int sense, char direction,
                     double s) {
  const size_t n = contour.size();
  if (n < 4 || !IsUsableStep(s)) return 0;
  for (const TVectorRecord& c : contour)
    if (!IsUsablePatternCoordinate(c.x) || !IsUsablePatternCoordinate(c.y)) return 0;
  const TBlendTarget t = ComputeBlendTarget(contour, sense);
  std::vector<double> nx(n), ny(n), along(n, 0.0);
  double D = 0;
  for (size_t i = 1; i < n; ++i) {
    NearestOnTarget(t, contour[i].x, contour[i].y, nx[i], ny[i]);
    D = std::max(D, std::hypot(contour[i].x - nx[i], contour[i].y - ny[i]));
    along[i] = along[i - 1] + std::hypot(double(contour[i].x) - contour[i - 1].x, double(contour[i].y) - contour[i - 1].y);
  }
  nx[0] = nx[n - 1];
  ny[0] = ny[n - 1];
  const double L = along[n - 1];
  if (!(L > 0) || !(D > 0)) return 0;
  const double q = D / s;
  double whole = std::floor(q);
  if (q - whole > kBlendRingSlack) whole += 1;
  if (!(whole >= 1) || whole > double(kMostPatternRecords)) return 0;
  const int k = int(whole);
  assert(k >= 1);
  TPatternWriter ring;
  ring.limit = w.limit;
  double lastX = 0, lastY = 0;
  bool any = false;
  for (int j = 0; j < k && !ring.overflow; ++j) {
    for (size_t i = 0; i < n; ++i) {
      const double f = std::min(double(j) / k + along[i] / (k * L), 1.0);
      const double x = nx[i] + (contour[i].x - nx[i]) * f, y = ny[i] + (contour[i].y - ny[i]) * f;
      if (any && std::hypot(x - lastX, y - lastY) < kBlendPointGap) continue;
      PatternPoint(ring, x, y);
      lastX = x;
      lastY = y;
      any = true;
    }
  }
  // A spiral beyond the limit is refused whole: nothing of it is copied.
  if (ring.overflow) {
    w.overflow = true;
    return k;
  }
  if (direction == 'A') std::reverse(ring.records.begin(), ring.records.end());
  for (size_t i = 0; i < ring.records.size(); ++i) {
    if (i == 0) {
      PatternMove(w, ring.records[i].x, ring.records[i].y);
    } else {
      PatternPoint(w, ring.records[i].x, ring.records[i].y);
    }
  }
  return k;
}

namespace {

// The edges of the closed contours: each point with the point before it.
template <class TEdge>
void ForEachContourEdge(const std::vector<TVectorRecord>& closed, TEdge edge) {
  for (size_t i = 1; i < closed.size(); ++i) {
    const uint8_t before = closed[i - 1].type;
    if (IsLineOr3DPointType(closed[i].type) && (IsContourPointType(before) || before == kRecAltContourStart))
      edge(closed[i - 1], closed[i]);
  }
}

double DistanceToEdge(double x, double y, const TVectorRecord& p, const TVectorRecord& q) {
  const double ex = double(q.x) - p.x, ey = double(q.y) - p.y, len2 = ex * ex + ey * ey;
  const double t = len2 > 0 ? std::clamp(((x - p.x) * ex + (y - p.y) * ey) / len2, 0.0, 1.0) : 0.0;
  return std::hypot(x - (p.x + t * ex), y - (p.y + t * ey));
}

bool IsOnAnEdge(double x, double y, const std::vector<TVectorRecord>& closed) {
  bool on = false;
  ForEachContourEdge(closed, [&](const TVectorRecord& p, const TVectorRecord& q) {
    on = on || DistanceToEdge(x, y, p, q) <= kCoincideTolerance;
  });
  return on;
}

// True when the straight link from a to b runs inside the group (along an
// edge counts as inside): the link is cut where it meets an edge or passes a
// corner, and the middle of every part must lie inside. A link across a
// notch or a hole narrower than the block step would cut what stays.
bool LinkStaysInside(const TVectorRecord& a, const TVectorRecord& b, const std::vector<TVectorRecord>& closed,
                     const TOperandIndex& index) {
  const double ax = a.x, ay = a.y, dx = double(b.x) - ax, dy = double(b.y) - ay;
  const double len2 = dx * dx + dy * dy;
  if (!(len2 > 0)) return true;
  const double len = std::sqrt(len2);
  std::vector<double> cuts = {0.0, 1.0};
  ForEachContourEdge(closed, [&](const TVectorRecord& p, const TVectorRecord& q) {
    const double ex = double(q.x) - p.x, ey = double(q.y) - p.y;
    const double wx = double(p.x) - ax, wy = double(p.y) - ay;
    const double denom = dx * ey - dy * ex;
    if (std::fabs(denom) > 1e-12 * len * std::hypot(ex, ey)) {
      const double t = (wx * ey - wy * ex) / denom, u = (wx * dy - wy * dx) / denom;
      if (t > 0 && t < 1 && u >= 0 && u <= 1) cuts.push_back(t);
    }
    for (const TVectorRecord* v : {&p, &q}) {
      const double vx = double(v->x) - ax, vy = double(v->y) - ay;
      const double t = (vx * dx + vy * dy) / len2;
      if (t > 0 && t < 1 && std::fabs(vx * dy - vy * dx) / len <= kCoincideTolerance) cuts.push_back(t);
    }
  });
  std::sort(cuts.begin(), cuts.end());
  for (size_t k = 1; k < cuts.size(); ++k) {
    if (!(cuts[k] - cuts[k - 1] > 1e-9)) continue;
    const double t = (cuts[k - 1] + cuts[k]) / 2, x = ax + t * dx, y = ay + t * dy;
    if (!IsPointInsideContours(x, y, index) && !IsOnAnEdge(x, y, closed)) return false;
  }
  return true;
}

}  // namespace

void ClearContourBlocks(const std::string& contourName, char letter, char direction, const std::string& patternName,
                        float blockStep, float blockValue, float s) {
  std::vector<TVectorRecord> contours;
  ReadVectorRecords(contourName, -1, contours);
  // Arcs and curves as the points the view draws them with: the box, the
  // grouping and the cut go by points, to which a radius or an angle is none.
  contours = DrawingRecordsAsLines(contours);
  if (contours.size() <= 3) {
    QuietFileError = 2;
    return;
  }
  QuietFileError = 0;
  EmptyVectorFile(patternName);
  WriteVectorRecords(kGroupedContoursName, contours.data(), contours.size(), false);
  EmptyVectorFile(kOrientedGroupName);
  AppendContoursOriented(kGroupedContoursName, kOrientedGroupName, false, false, false);
  ReverseFileContours(kOrientedGroupName, -1);
  OrderContoursIntoGroups(kOrientedGroupName, kGroupedContoursName, 0, kGroupOneWindow, kGroupExcludeNone);
  if (ErrorCode > 0) return;
  std::vector<TVectorRecord> group;
  int64_t position = 0;
  int32_t groupCount = 0;
  bool last = false;
  size_t recordsLeft = kMostBlockClearingRecords;  // for the patterns of the groups still to come
  while (ErrorCode <= 0 && QuietFileError <= 0 && !last) {
    if (!ReadNextGroupRecords(kGroupedContoursName, group, groupCount, last, position)) break;
    const TGroupBox b = GroupBox(group);
    // A group beyond the coordinates any pattern serves is passed over, and
    // so is one with a point that is no number: its box leaves that point
    // out, and the cut of the pattern at its contours cannot tell inside
    // from outside along such an edge.
    if (b.Empty() || !IsUsablePatternCoordinate(b.x0) || !IsUsablePatternCoordinate(b.x1) ||
        !IsUsablePatternCoordinate(b.y0) || !IsUsablePatternCoordinate(b.y1) || GroupHasUnusablePoint(group))
      continue;
    const TClearingRect grown{float(b.x0 - kBlockBoxMargin), float(b.y0 - kBlockBoxMargin),
                              float(b.x1 + kBlockBoxMargin), float(b.y1 + kBlockBoxMargin)};
    TPatternWriter w;
    w.limit = recordsLeft;
    switch (letter) {
      case 'G': WriteZigzagRows(w, grown, s); break;
      case 'Q': WriteConcentricRectangles(w, direction, grown, s); break;
      case 'q': {
        const double hw = (b.x1 - b.x0) / 2, hh = (b.y1 - b.y0) / 2;
        if (hw > kBlockBoxMargin / 2 || hh > kBlockBoxMargin / 2) {
          const double r = std::hypot(hw, hh);
          WriteEllipseSpiral(w, direction, b.x0 + hw, b.y0 + hh, r, r, blockValue, s, 2 * (hw + hh), nullptr);
        }
        break;
      }
      default: WriteBlendSpiral(w, OuterContour(group), letter == 'u' ? -1 : 1, direction, s); break;
    }
    if (!SavePattern(w, kGroupPatternName)) break;
    assert(w.records.size() <= recordsLeft);
    recordsLeft -= w.records.size();
    const std::vector<TVectorRecord> closed = ClosedGroupContours(group);
    if (!SplitPathAtContours(closed, kGroupPatternName, kGroupPiecesName)) {
      if (QuietFileError == 1) break;  // Esc: nothing of this group goes out uncut
      continue;
    }
    EmptyVectorFile(kGroupPatternName);
    SelectPiecesByContours(kGroupPiecesName, kGroupPatternName, closed);
    std::vector<TVectorRecord> pieces;
    ReadVectorRecords(kGroupPatternName, -1, pieces);
    if (letter == 'G') {
      TOperandIndex index;
      BuildOperandIndex(closed, index);
      for (size_t i = 1; i < pieces.size(); ++i) {
        const double gap = std::hypot(double(pieces[i].x) - pieces[i - 1].x, double(pieces[i].y) - pieces[i - 1].y);
        if (pieces[i].type == kRecContourStart && gap <= blockStep &&
            LinkStaysInside(pieces[i - 1], pieces[i], closed, index))
          pieces[i].type = kRecLinePoint;
      }
    }
    if (!WriteVectorRecords(patternName, pieces.data(), pieces.size(), true) && QuietFileError <= 0)
      QuietFileError = 1011;
  }
}

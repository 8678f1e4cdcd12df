// Clipper reference and comparison measures for the contour offset engine
// (see offset_reference.h).
#include "offset_reference.h"

#include <clipper.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <random>
#include <unordered_map>

#include "frame/defaults.h"
#include "model/vector_records.h"
#include "paths/contour_offset.h"
#include "paths/offset_results.h"
#include "paths/offset_tolerances.h"
#include "platform/files.h"

namespace offsetref {

namespace {

// Clipper works on integers: 1 unit = 0.1 micrometre.
constexpr double kScale = 10000.0;

// Rounds to the nearest unit instead of cutting off, so 1.23456 becomes 12346 units. The error per
// coordinate is at most half a unit.
ClipperLib::Path ToPath(const TContour& contour) {
  ClipperLib::Path path;
  path.reserve(contour.size());
  for (const TPt& p : contour) path.emplace_back(ClipperLib::cInt(std::llround(p.x * kScale)),
                                                 ClipperLib::cInt(std::llround(p.y * kScale)));
  return path;
}

ClipperLib::Paths ToPaths(const TShape& shape) {
  ClipperLib::Paths paths;
  paths.reserve(shape.size());
  for (const TContour& c : shape) paths.push_back(ToPath(c));
  return paths;
}

// Undoes the scaling of ToPath. Clipper leaves closed paths without a repeated first point, which
// is the form a TContour has here.
TShape FromPaths(const ClipperLib::Paths& paths) {
  TShape shape;
  shape.reserve(paths.size());
  for (const auto& path : paths) {
    TContour c;
    c.reserve(path.size());
    for (const auto& p : path) c.push_back(TPt{double(p.X) / kScale, double(p.Y) / kScale});
    shape.push_back(std::move(c));
  }
  return shape;
}

// Adds signed areas, so a path running clockwise counts negative and a hole is subtracted from its
// outer contour. Dividing by the square of the scale brings the sum back to input units.
double PathsArea(const ClipperLib::Paths& paths) {
  double area = 0;
  for (const auto& p : paths) area += ClipperLib::Area(p);
  return area / (kScale * kScale);
}

// Casts a ray to the right of p and flips the answer at each edge it crosses. The two strict
// comparisons on y count a vertex at exactly the height of p for one side only and skip horizontal
// edges, so the division below cannot be by zero.
bool PointInContour(const TContour& c, const TPt& p) {
  bool inside = false;
  for (size_t i = 0, j = c.size() - 1; i < c.size(); j = i++) {
    if ((c[i].y > p.y) != (c[j].y > p.y) &&
        p.x < (c[j].x - c[i].x) * (p.y - c[i].y) / (c[j].y - c[i].y) + c[i].x)
      inside = !inside;
  }
  return inside;
}

// Nearest-segment queries over the segments of a shape through a uniform grid
// of cells about two segments long, kept sparse (parts far apart cost no
// empty cells). A point farther than kRings cells from every segment is
// answered by looking at all segments.
class TSegmentGrid {
 public:
  // Every contour is closed by the modulo, so callers pass it without a repeated first point. An
  // empty shape leaves the grid without cells, and Distance then answers infinity.
  TSegmentGrid(const TShape& shape, double wantedCell) {
    double length = 0;
    for (const TContour& c : shape) {
      for (size_t i = 0; i < c.size(); ++i) {
        const TPt& a = c[i];
        const TPt& b = c[(i + 1) % c.size()];
        segs_.push_back({a, b});
        length += std::abs(b.x - a.x) + std::abs(b.y - a.y);
      }
    }
    if (segs_.empty()) return;
    double x1 = 1e300, y1 = 1e300, x2 = -1e300, y2 = -1e300;
    // Start points alone give the full bounds, because in a closed contour each end point is also
    // the start of the next segment.
    for (const TSeg& sg : segs_) {
      x1 = std::min(x1, sg.a.x), y1 = std::min(y1, sg.a.y), x2 = std::max(x2, sg.a.x), y2 = std::max(y2, sg.a.y);
    }
    x0_ = x1, y0_ = y1;
    // At most a million cells along a side keeps the cell numbers in range.
    cell_ = std::max({wantedCell, 2 * length / double(segs_.size()), std::max(x2 - x1, y2 - y1) / 1e6, 1e-12});
    // One pair of cell key and segment number for each cell a segment touches. A long segment
    // therefore appears many times.
    std::vector<std::pair<uint64_t, int32_t>> entries;
    for (size_t id = 0; id < segs_.size(); ++id) {
      ForEachCell(segs_[id], [&](int64_t i, int64_t j) { entries.emplace_back(Key(i, j), int32_t(id)); });
    }
    // Sorting by key puts the segments of one cell next to each other, so a cell needs only a
    // start and a count into ids_.
    std::sort(entries.begin(), entries.end());
    ids_.reserve(entries.size());
    for (size_t k = 0; k < entries.size(); ++k) {
      // The first entry of a new key opens a range with count 0; the line after it counts that
      // entry and the later ones.
      if (k == 0 || entries[k].first != entries[k - 1].first) cells_.emplace(entries[k].first, TRange{uint32_t(k), 0});
      ++cells_[entries[k].first].count;
      ids_.push_back(entries[k].second);
    }
  }
  bool Empty() const { return segs_.empty(); }
  // Searches square rings of cells around the cell of p and stops as soon as no unseen segment can
  // be nearer than the best one found. The result is the exact distance, not an approximation by
  // cells.
  double Distance(const TPt& p) const {
    if (segs_.empty()) return std::numeric_limits<double>::infinity();
    const int64_t cx = int64_t(std::floor((p.x - x0_) / cell_));
    const int64_t cy = int64_t(std::floor((p.y - y0_) / cell_));
    // Squared distances throughout; one root at the end. After ring r every
    // segment that comes within r cells of the point has been seen.
    double best = std::numeric_limits<double>::infinity();
    for (int64_t r = 0; r <= kRings; ++r) {
      for (int64_t j = cy - r; j <= cy + r; ++j) {
        const bool edgeRow = j == cy - r || j == cy + r;
        // The top and bottom rows of the ring are walked cell by cell. Rows between them need only
        // the leftmost and rightmost column, hence the step of 2 * r; the inner cells were seen in
        // earlier rings.
        for (int64_t i = cx - r; i <= cx + r; i += edgeRow ? 1 : 2 * r) {
          const auto found = cells_.find(Key(i, j));
          if (found != cells_.end()) {
            const TRange& range = found->second;
            for (uint32_t k = range.start; k < range.start + range.count; ++k) {
              best = std::min(best, SquaredSegmentDistance(p, segs_[size_t(ids_[k])]));
            }
          }
          if (r == 0) break;
        }
      }
      // The point may lie right at the border of its own cell, so ring r vouches for r cells of
      // distance and not r + 1. After ring 0 only a distance of exactly 0 ends the search.
      const double reach = double(r) * cell_;
      if (best <= reach * reach) return std::sqrt(best);
    }
    // Reached when nothing was close enough within the rings, as for a point far outside the
    // shape. It costs one pass over all segments.
    for (const TSeg& sg : segs_) best = std::min(best, SquaredSegmentDistance(p, sg));
    return std::sqrt(best);
  }

 private:
  struct TSeg {
    TPt a, b;
  };
  struct TRange {
    uint32_t start, count;
  };
  // Ring 24 completes a block of 49 x 49 cells, so at most 2401 lookups come before the full scan.
  static constexpr int64_t kRings = 24;
  // Packs column and row into the upper and lower 32 bits. Query cells can be negative, left of or
  // below the origin; the casts keep their bit pattern. Should two far-off cells share a key, the
  // result stays right, since the candidates are still measured by their true distance.
  static uint64_t Key(int64_t i, int64_t j) { return uint64_t(uint32_t(int32_t(i))) << 32 | uint32_t(int32_t(j)); }
  // Projects p onto the line through the segment and clamps the parameter to 0..1, so beyond an
  // end the distance to that end counts. A segment of zero length uses t = 0, the distance to its
  // single point.
  static double SquaredSegmentDistance(const TPt& p, const TSeg& s) {
    const double ux = s.b.x - s.a.x, uy = s.b.y - s.a.y;
    const double l2 = ux * ux + uy * uy;
    double t = l2 > 0 ? ((p.x - s.a.x) * ux + (p.y - s.a.y) * uy) / l2 : 0;
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    const double dx = p.x - (s.a.x + t * ux), dy = p.y - (s.a.y + t * uy);
    return dx * dx + dy * dy;
  }
  // Every cell the segment passes through, column by column.
  template <class F>
  void ForEachCell(const TSeg& s, F&& visit) const {
    // Works in cell units. A segment from (0.5, 0.5) to (2.5, 1.5) covers y 0.5 to 0.75 in column
    // 0, 0.75 to 1.25 in column 1 and 1.25 to 1.5 in column 2, so it visits row 0, rows 0 and 1,
    // then row 1.
    const double ax = (s.a.x - x0_) / cell_, ay = (s.a.y - y0_) / cell_;
    const double bx = (s.b.x - x0_) / cell_, by = (s.b.y - y0_) / cell_;
    const int64_t c0 = int64_t(std::floor(std::min(ax, bx)));
    const int64_t c1 = int64_t(std::floor(std::max(ax, bx)));
    for (int64_t c = c0; c <= c1; ++c) {
      double ya, yb;
      // A vertical segment stays in one column and takes its whole y range; the interpolation
      // below would divide by zero.
      if (bx == ax) {
        ya = ay, yb = by;
      } else {
        const double xl = std::max(double(c), std::min(ax, bx)), xr = std::min(double(c + 1), std::max(ax, bx));
        ya = ay + (by - ay) * (xl - ax) / (bx - ax);
        yb = ay + (by - ay) * (xr - ax) / (bx - ax);
      }
      const int64_t r0 = int64_t(std::floor(std::min(ya, yb)));
      const int64_t r1 = int64_t(std::floor(std::max(ya, yb)));
      for (int64_t r = r0; r <= r1; ++r) visit(c, r);
    }
  }
  // Lower left corner of the bounds and the side of a cell, both fixed by the constructor before
  // the first cell is computed, because ForEachCell depends on them.
  double x0_ = 0, y0_ = 0, cell_ = 1;
  std::vector<TSeg> segs_;
  // Maps a cell key to its range in ids_. Cells without segments have no entry.
  std::unordered_map<uint64_t, TRange> cells_;
  // Indices into segs_, grouped by cell in key order.
  std::vector<int32_t> ids_;
};

// Largest distance from the densified boundary of from to the boundary of to.
double DirectedHausdorff(const TShape& from, const TSegmentGrid& to, double spacing) {
  // Stays 0 when from has no contours. If only the target is empty, each sample gives infinity,
  // and so does the result.
  double worst = 0;
  for (const TContour& c : from) {
    for (size_t i = 0; i < c.size(); ++i) {
      const TPt& a = c[i];
      const TPt& b = c[(i + 1) % c.size()];
      // Samples lie at most spacing apart, and an edge shorter than that still gives its start
      // point. The end point is left out because the next edge begins there.
      const int steps = std::max(1, int(std::ceil(std::hypot(b.x - a.x, b.y - a.y) / spacing)));
      for (int k = 0; k < steps; ++k) {
        const double t = double(k) / steps;
        worst = std::max(worst, to.Distance(TPt{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)}));
      }
    }
  }
  return worst;
}

// Drops anything with fewer than three points, so shapes built through here have a first vertex in
// every contour, as OrientByNesting needs.
void AddContour(TShape& shape, TContour c) {
  if (c.size() >= 3) shape.push_back(std::move(c));
}

// Points run counter-clockwise without a repeated first one. They lie on the circle, so the edges
// between them run slightly inside it.
TContour Circle(double cx, double cy, double r, int n, double phase = 0) {
  TContour c;
  for (int i = 0; i < n; ++i) {
    const double a = phase + 2 * M_PI * i / n;
    c.push_back(TPt{cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  return c;
}

// A polygon densified to about n points along its edges.
TContour Densified(const std::vector<TPt>& corners, int n) {
  double perimeter = 0;
  for (size_t i = 0; i < corners.size(); ++i) {
    const TPt& a = corners[i];
    const TPt& b = corners[(i + 1) % corners.size()];
    perimeter += std::hypot(b.x - a.x, b.y - a.y);
  }
  TContour c;
  for (size_t i = 0; i < corners.size(); ++i) {
    const TPt& a = corners[i];
    const TPt& b = corners[(i + 1) % corners.size()];
    // Shares the points out by edge length, with at least one per edge so that no corner is lost.
    // For a square of side 100 and n = 60 each edge gets 60 * 100 / 400 = 15. Rounding can make
    // the total differ a little from n.
    const int k = std::max(1, int(std::lround(n * std::hypot(b.x - a.x, b.y - a.y) / perimeter)));
    for (int j = 0; j < k; ++j) c.push_back(TPt{a.x + (b.x - a.x) * j / k, a.y + (b.y - a.y) * j / k});
  }
  return c;
}

}  // namespace

// Sums the trapezoids between the edges and the x axis. Counter-clockwise contours come out
// positive: the unit square gives 1, and the same points reversed give -1.
double SignedArea(const TContour& c) {
  double a = 0;
  for (size_t i = 0, j = c.size() - 1; i < c.size(); j = i++) a += (c[j].x - c[i].x) * (c[j].y + c[i].y);
  return a / 2;
}

size_t PointCount(const TShape& shape) {
  size_t n = 0;
  for (const auto& c : shape) n += c.size();
  return n;
}

// Makes contours at even depth counter-clockwise and those at odd depth clockwise. A frame has
// depth 0, its window 1, a plate in the window 2 and a hole in that plate 3. Contours must not be
// empty, since the first vertex is read.
void OrientByNesting(TShape& shape) {
  // Depth by the number of other contours holding a point of this one (the
  // generators keep contours apart, so any vertex will do); bounding boxes
  // keep the test near linear for spread-out shapes.
  struct TBox {
    double x1, y1, x2, y2;
  };
  std::vector<TBox> boxes;
  for (const TContour& c : shape) {
    TBox b{1e300, 1e300, -1e300, -1e300};
    for (const TPt& p : c) b = {std::min(b.x1, p.x), std::min(b.y1, p.y), std::max(b.x2, p.x), std::max(b.y2, p.y)};
    boxes.push_back(b);
  }
  std::vector<size_t> order(shape.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Ordering by left edge lets the loop below stop at the first box that begins to the right of
  // the tested point, as all later ones do too.
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return boxes[a].x1 < boxes[b].x1; });
  for (size_t i = 0; i < shape.size(); ++i) {
    const TPt p = shape[i][0];
    int depth = 0;
    for (size_t j : order) {
      if (boxes[j].x1 > p.x) break;
      if (j == i || boxes[j].x2 < p.x || boxes[j].y1 > p.y || boxes[j].y2 < p.y) continue;
      if (PointInContour(shape[j], p)) ++depth;
    }
    const bool wantCcw = depth % 2 == 0;
    // Reversing changes only the direction; the set of points and the nesting stay the same, so
    // contours can be turned while others are still being tested.
    if ((SignedArea(shape[i]) > 0) != wantCcw) std::reverse(shape[i].begin(), shape[i].end());
  }
}

// Gives three fifths of the points to the square and the rest to the hole: with 100 points, 60 go
// to the square and 40 to the circle.
TShape MakeSquareWithHole(int points) {
  TShape shape;
  const int outer = points * 3 / 5;
  AddContour(shape, Densified({{0, 0}, {100, 0}, {100, 100}, {0, 100}}, outer));
  AddContour(shape, Circle(50, 50, 30, points - outer));
  OrientByNesting(shape);
  return shape;
}

// The seed fixes both the choice of letters and their order, so a failing case can be repeated.
// Letters sit in cells of 12 x 16 and reach at most 10 x 12, which keeps neighbours apart.
TShape MakeLetterContours(int contours, int points, uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  TShape shape;
  // The lower limit of 8 points also keeps half at 4 or more in the wavy band, where half - 1 is a
  // divisor.
  const int perContour = std::max(8, points / std::max(contours, 1));
  const int columns = int(std::ceil(std::sqrt(double(contours) * 0.8)));
  int index = 0;
  while (int(shape.size()) < contours) {
    const double ox = 12.0 * (index % columns), oy = 16.0 * (index / columns);
    ++index;
    const int kind = int(unit(rng) * 4);
    // A ring adds two contours, so it is taken only if both still fit. With one place left, kind 0
    // falls through to the wavy band, and the count ends exactly at the wanted number.
    if (kind == 0 && int(shape.size()) + 2 <= contours) {  // "O": a ring
      AddContour(shape, Circle(ox + 5, oy + 7, 5, perContour));
      AddContour(shape, Circle(ox + 5, oy + 7, 3, perContour, 0.1));
    } else if (kind == 1) {  // "L"
      AddContour(shape, Densified({{ox, oy}, {ox + 8, oy}, {ox + 8, oy + 2}, {ox + 2, oy + 2}, {ox + 2, oy + 12},
                                   {ox, oy + 12}},
                                  perContour));
    } else if (kind == 2) {  // "T"
      AddContour(shape, Densified({{ox + 4, oy}, {ox + 6, oy}, {ox + 6, oy + 10}, {ox + 10, oy + 10}, {ox + 10, oy + 12},
                                   {ox, oy + 12}, {ox, oy + 10}, {ox + 4, oy + 10}},
                                  perContour));
    } else {  // a curved stroke like "S": a wavy band
      TContour c;
      // Goes along the lower side from left to right and back along the upper side, which closes
      // the band into one contour 2 units high at every x.
      const int half = perContour / 2;
      for (int i = 0; i < half; ++i) {
        const double t = double(i) / (half - 1);
        c.push_back(TPt{ox + 2 + 6 * t, oy + 6 + 4 * std::sin(2 * M_PI * t) - 1});
      }
      for (int i = half - 1; i >= 0; --i) {
        const double t = double(i) / (half - 1);
        c.push_back(TPt{ox + 2 + 6 * t, oy + 6 + 4 * std::sin(2 * M_PI * t) + 1});
      }
      AddContour(shape, c);
    }
  }
  OrientByNesting(shape);
  return shape;
}

// Builds pairs of a wavy outline and a hole, so an odd count is rounded down: contours = 5 gives 2
// blobs and 4 contours. The small random term on each radius imitates the jitter of a traced edge.
TShape MakeTracedPicture(int contours, int points, uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  TShape shape;
  const int blobs = contours / 2;
  const int perContour = std::max(8, points / std::max(contours, 1));
  const int columns = int(std::ceil(std::sqrt(double(blobs))));
  for (int b = 0; b < blobs; ++b) {
    const double cx = 6.0 * (b % columns) + 3, cy = 6.0 * (b / columns) + 3;
    const double r = 1.8 + 0.3 * unit(rng);  // neighbours never cross: 2 x 2.85 < 6
    const double a1 = 0.2 * unit(rng), a2 = 0.15 * unit(rng), p1 = 6.28 * unit(rng), p2 = 6.28 * unit(rng);
    TContour outer, hole;
    for (int i = 0; i < perContour; ++i) {
      const double a = 2 * M_PI * i / perContour;
      const double rr = r * (1 + a1 * std::sin(3 * a + p1) + a2 * std::sin(5 * a + p2)) + 0.01 * unit(rng);
      outer.push_back(TPt{cx + rr * std::cos(a), cy + rr * std::sin(a)});
      // The hole reaches at most 0.7 * 1.2 + 0.005 = 0.845, plus its shift of 0.2, about 1.05 from
      // the centre. The outline comes no nearer than 1.8 * 0.65 = 1.17 at its vertices, so the
      // hole stays inside.
      const double rh = 0.7 * (1 + 0.2 * std::sin(2 * a + p2)) + 0.005 * unit(rng);
      hole.push_back(TPt{cx + 0.2 + rh * std::cos(a), cy + rh * std::sin(a)});
    }
    AddContour(shape, outer);
    AddContour(shape, hole);
  }
  OrientByNesting(shape);
  return shape;
}

TShape MakeLayoutShapes(uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  TShape shape;
  // A frame of the layout with a large window, then shapes inside it.
  AddContour(shape, Densified({{0, 0}, {600, 0}, {600, 600}, {0, 600}}, 400));
  AddContour(shape, Densified({{10, 10}, {590, 10}, {590, 590}, {10, 590}}, 400));
  for (int gy = 0; gy < 8; ++gy) {
    for (int gx = 0; gx < 8; ++gx) {
      // Centres run from 50 to 540 and no shape reaches more than 28 from its centre, so
      // everything lies inside the window from 10 to 590 and neighbours 70 apart do not touch.
      const double cx = 50 + 70 * gx, cy = 50 + 70 * gy;
      // As gy * 8 is divisible by 4, the kind depends on gx alone: each column of the layout holds
      // one kind. With 16 shapes of each kind and three contours per plate, the result has 2 + 96
      // = 98 contours.
      const int kind = (gx + gy * 8) % 4;
      if (kind == 0) {
        AddContour(shape, Circle(cx, cy, 10 + 15 * unit(rng), 360));
      } else if (kind == 1) {  // a star: sharp outer and inner corners
        TContour star;
        const double r1 = 28, r2 = 12 + 6 * unit(rng);
        for (int i = 0; i < 14; ++i) {
          const double a = M_PI * i / 7;
          const double r = i % 2 ? r2 : r1;
          star.push_back(TPt{cx + r * std::cos(a), cy + r * std::sin(a)});
        }
        AddContour(shape, star);
      } else if (kind == 2) {  // a plate with two holes
        AddContour(shape, Densified({{cx - 28, cy - 20}, {cx + 28, cy - 20}, {cx + 28, cy + 20}, {cx - 28, cy + 20}}, 80));
        AddContour(shape, Circle(cx - 12, cy, 6, 120));
        AddContour(shape, Densified({{cx + 4, cy - 8}, {cx + 20, cy - 8}, {cx + 20, cy + 8}, {cx + 4, cy + 8}}, 40));
      } else {  // an irregular polygon
        TContour poly;
        // The angle grows with every vertex while the radius varies freely between 15 and 27, so
        // the outline is ragged but does not cross itself.
        for (int i = 0; i < 24; ++i) {
          const double a = 2 * M_PI * i / 24;
          const double r = 15 + 12 * unit(rng);
          poly.push_back(TPt{cx + r * std::cos(a), cy + r * std::sin(a)});
        }
        AddContour(shape, poly);
      }
    }
  }
  OrientByNesting(shape);
  return shape;
}

TShape MakeSquare(double x, double y, double size) {
  TShape shape{TContour{{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}}};
  return shape;
}

// Two squares of side 20 joined by a neck centred on y = 10. A width of 4 puts the neck between y
// = 8 and y = 12; shrinking by more than 2 then closes it and separates the squares. The width
// must lie between 0 and 20.
TShape MakeDumbbell(double neckWidth) {
  const double h = neckWidth / 2;
  TShape shape{TContour{{0, 0}, {20, 0}, {20, 10 - h}, {40, 10 - h}, {40, 0}, {60, 0}, {60, 20}, {40, 20},
                        {40, 10 + h}, {20, 10 + h}, {20, 20}, {0, 20}}};
  return shape;
}

// Replaces the file. Coordinates are narrowed to float, so reading back gives float precision and
// not the original doubles. Each contour needs at least one point because of the modulo below.
void WriteShapeFile(const std::string& name, const TShape& shape) {
  std::vector<TVectorRecord> records;
  records.reserve(PointCount(shape) + shape.size());
  for (const TContour& c : shape) {
    // Runs one step past the last point so that the first is written again and closes the contour:
    // a square takes 5 records, one start and four line points.
    for (size_t i = 0; i <= c.size(); ++i) {
      const TPt& p = c[i % c.size()];
      records.push_back(TVectorRecord{uint8_t(i == 0 ? kRecContourStart : kRecLinePoint), float(p.x), float(p.y), 0});
    }
  }
  std::ofstream(plat::HostPathOf(name), std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(records.data()), std::streamsize(records.size() * sizeof(TVectorRecord)));
}

// Counterpart of WriteShapeFile. A missing file gives an empty shape, and an incomplete record at
// the end is ignored by the integer division.
TShape ReadShapeFile(const std::string& name) {
  std::ifstream in(plat::HostPathOf(name), std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  const size_t n = bytes.size() / sizeof(TVectorRecord);
  TShape shape;
  TContour current;
  // Ends the contour being collected: removes the repeated closing point, then keeps the rest only
  // if three points remain. Exact comparison works for files of WriteShapeFile, which stores the
  // same floats at both ends.
  auto finish = [&]() {
    if (current.size() >= 2 && current.front().x == current.back().x && current.front().y == current.back().y)
      current.pop_back();
    if (current.size() >= 3) shape.push_back(current);
    current.clear();
  };
  for (size_t i = 0; i < n; ++i) {
    TVectorRecord r;
    std::memcpy(&r, bytes.data() + i * sizeof(TVectorRecord), sizeof r);
    if (r.type == kRecContourStart) finish();
    if (r.type == kRecContourStart || r.type == kRecLinePoint) current.push_back(TPt{r.x, r.y});
  }
  // No start record follows the last contour, so it has to be finished here.
  finish();
  return shape;
}

// Height of an arc of radius d above its chord when one chord spans roundingAngle. For d = 3 and
// an angle of 0.2 this is 3 * (1 - cos 0.1), about 0.015.
double ArcChordError(double d, double roundingAngle) { return std::fabs(d) * (1 - std::cos(roundingAngle / 2)); }

// Rounds corners as coarsely as the given angle does, so differences from the reference do not
// come from finer arcs. A negative delta shrinks the shape. Outer contours and holes must run in
// opposite directions, as OrientByNesting leaves them.
TShape ClipperOffsetShape(const TShape& shape, double delta, double roundingAngle) {
  ClipperLib::ClipperOffset offset;
  // The tolerance is in Clipper units: the 0.015 of the example above becomes about 150. The lower
  // limit of 0.25 keeps tiny offsets from asking for extremely fine arcs.
  offset.ArcTolerance = std::max(ArcChordError(delta, roundingAngle) * kScale, 0.25);
  offset.AddPaths(ToPaths(shape), ClipperLib::jtRound, ClipperLib::etClosedPolygon);
  ClipperLib::Paths solution;
  offset.Execute(solution, delta * kScale);
  return FromPaths(solution);
}

// The operation is the number of a ClipperLib::ClipType: 0 intersection, 1 union, 2 difference, 3
// xor. The even-odd rule makes the direction of the input contours irrelevant.
TShape ClipperBoolean(const TShape& subject, const TShape& clip, int operation) {
  ClipperLib::Clipper clipper;
  clipper.AddPaths(ToPaths(subject), ClipperLib::ptSubject, true);
  clipper.AddPaths(ToPaths(clip), ClipperLib::ptClip, true);
  ClipperLib::Paths solution;
  clipper.Execute(ClipperLib::ClipType(operation), solution, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
  return FromPaths(solution);
}

// Cuts the outlines of subject, taken as lines and not as areas, and returns the parts inside
// clip.
std::vector<std::vector<TPt>> ClipperClipLines(const TShape& subject, const TShape& clip) {
  ClipperLib::Clipper clipper;
  for (const TContour& c : subject) {
    ClipperLib::Path line = ToPath(c);
    // An open path has no implied closing edge, so the first point is appended to keep the last
    // edge of the contour.
    if (!line.empty()) line.push_back(line.front());
    clipper.AddPath(line, ClipperLib::ptSubject, false);
  }
  clipper.AddPaths(ToPaths(clip), ClipperLib::ptClip, true);
  // Clipper hands out open paths only through a PolyTree; executing into plain Paths with open
  // subjects raises an exception.
  ClipperLib::PolyTree tree;
  clipper.Execute(ClipperLib::ctIntersection, tree, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
  ClipperLib::Paths open;
  ClipperLib::OpenPathsFromPolyTree(tree, open);
  std::vector<std::vector<TPt>> lines;
  for (const auto& path : open) {
    std::vector<TPt> line;
    for (const auto& p : path) line.push_back(TPt{double(p.X) / kScale, double(p.Y) / kScale});
    lines.push_back(line);
  }
  return lines;
}

// Counts by direction and adds signed areas, so the area is net of holes. A contour with area 0
// counts as an outer one.
TShapeMeasure MeasureShape(const TShape& shape) {
  TShapeMeasure m;
  for (const TContour& c : shape) {
    const double a = SignedArea(c);
    (a < 0 ? m.holes : m.outers)++;
    m.area += a;
  }
  return m;
}

std::string DescribeMeasure(const TShapeMeasure& m) {
  return std::to_string(m.outers) + " outer, " + std::to_string(m.holes) + " holes, area " + std::to_string(m.area);
}

// Unlike ReadShapeFile, this keeps short pieces and repeated closing points and also takes 3D
// points, whose z is dropped. Points before the first start record belong to no piece and are
// skipped.
std::vector<std::vector<TPt>> ReadPieceFile(const std::string& name) {
  std::vector<std::vector<TPt>> pieces;
  std::ifstream in(plat::HostPathOf(name), std::ios::binary);
  TVectorRecord r{};
  while (in.read(reinterpret_cast<char*>(&r), sizeof r)) {
    if (r.type == kRecContourStart) pieces.emplace_back();
    if ((r.type == kRecContourStart || r.type == kRecLinePoint || r.type == kRec3DPoint) && !pieces.empty())
      pieces.back().push_back(TPt{r.x, r.y});
  }
  return pieces;
}

// Does not add a closing edge; a line with fewer than two points has length 0.
double PolylineLength(const std::vector<TPt>& line) {
  double length = 0;
  for (size_t i = 1; i < line.size(); ++i) length += std::hypot(line[i].x - line[i - 1].x, line[i].y - line[i - 1].y);
  return length;
}

// Puts both results side by side in counts, areas and boundary distance, and also measures how
// near ours comes to the input outline. The distances are sampled, so the true least distance can
// be smaller than the reported one by up to half of spacing.
TOffsetComparison CompareOffsets(const TShape& ours, const TShape& reference, const TShape& input, double spacing) {
  TOffsetComparison c;
  const ClipperLib::Paths a = ToPaths(ours), b = ToPaths(reference);
  for (const auto& p : a) (ClipperLib::Area(p) < 0 ? c.holesOurs : c.contoursOurs)++;
  for (const auto& p : b) (ClipperLib::Area(p) < 0 ? c.holesReference : c.contoursReference)++;
  c.areaOurs = PathsArea(a);
  c.areaReference = PathsArea(b);
  ClipperLib::Clipper clipper;
  clipper.AddPaths(a, ClipperLib::ptSubject, true);
  clipper.AddPaths(b, ClipperLib::ptClip, true);
  ClipperLib::Paths difference;
  // Non-zero filling respects the direction of the contours, so both shapes must have their holes
  // running opposite to their outer contours.
  clipper.Execute(ClipperLib::ctXor, difference, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
  c.xorArea = std::fabs(PathsArea(difference));
  // Without a reference area to divide by, the absolute area stands in for the ratio.
  c.relativeXor = c.areaReference != 0 ? c.xorArea / std::fabs(c.areaReference) : c.xorArea;
  const TSegmentGrid gridOurs(ours, spacing * 4), gridReference(reference, spacing * 4);
  // The distance is taken both ways: a part present in only one shape shows up only when sampling
  // starts from that shape.
  c.hausdorff = std::max(DirectedHausdorff(ours, gridReference, spacing), DirectedHausdorff(reference, gridOurs, spacing));
  if (ours.empty() != reference.empty()) c.hausdorff = std::numeric_limits<double>::infinity();
  const TSegmentGrid gridInput(input, spacing * 4);
  // Remains infinity if ours has no contours.
  c.leastInputDistance = std::numeric_limits<double>::infinity();
  for (const TContour& contour : ours) {
    for (size_t i = 0; i < contour.size(); ++i) {
      const TPt& p = contour[i];
      const TPt& q = contour[(i + 1) % contour.size()];
      const int steps = std::max(1, int(std::ceil(std::hypot(q.x - p.x, q.y - p.y) / spacing)));
      for (int k = 0; k < steps; ++k) {
        const double t = double(k) / steps;
        c.leastInputDistance =
            std::min(c.leastInputDistance, gridInput.Distance(TPt{p.x + t * (q.x - p.x), p.y + t * (q.y - p.y)}));
      }
    }
  }
  return c;
}

// Builds the grid once for all points. Results keep the order of the points and are infinity for
// an empty shape.
std::vector<double> DistancesToShape(const TShape& shape, const std::vector<TPt>& points, double cell) {
  const TSegmentGrid grid(shape, cell);
  std::vector<double> out;
  out.reserve(points.size());
  for (const TPt& p : points) out.push_back(grid.Distance(p));
  return out;
}

namespace {

// Even-odd inside test through rows of edges.
class TEvenOdd {
 public:
  // Files each edge under every row of height row that it spans, so a query looks at one row
  // instead of the whole shape. The row height must be positive.
  TEvenOdd(const TShape& shape, double row) : row_(row) {
    y0_ = std::numeric_limits<double>::infinity();
    double y1 = -y0_;
    for (const TContour& c : shape)
      for (const TPt& p : c) {
        y0_ = std::min(y0_, p.y);
        y1 = std::max(y1, p.y);
      }
    // Without points the bounds are still infinite and reversed; rows_ then stays empty and Inside
    // answers false.
    if (!(y1 >= y0_)) return;
    // The extra row takes the topmost y: a height of 10 with rows of 1 gives 11 rows, and y = 10
    // falls into row 10.
    rows_.resize(size_t((y1 - y0_) / row_) + 1);
    for (const TContour& c : shape)
      for (size_t i = 0; i < c.size(); ++i) {
        const TPt& a = c[i];
        const TPt& b = c[(i + 1) % c.size()];
        const size_t r0 = RowOf(std::min(a.y, b.y)), r1 = RowOf(std::max(a.y, b.y));
        for (size_t r = r0; r <= r1; ++r) rows_[r].push_back(TEdge{a, b});
      }
  }
  bool Inside(const TPt& p) const {
    if (rows_.empty() || p.y < y0_ || p.y > y0_ + row_ * double(rows_.size())) return false;
    bool inside = false;
    // An edge that crosses the height of p must span the row of p, so this row holds every edge
    // that can flip the answer.
    for (const TEdge& e : rows_[RowOf(p.y)]) {
      if ((e.a.y > p.y) == (e.b.y > p.y)) continue;
      const double x = e.a.x + (p.y - e.a.y) * (e.b.x - e.a.x) / (e.b.y - e.a.y);
      if (x > p.x) inside = !inside;
    }
    return inside;
  }

 private:
  struct TEdge {
    TPt a, b;
  };
  size_t RowOf(double y) const {
    // Clamping to the first and last row keeps rounding at the bounds from giving an index outside
    // rows_.
    return std::min(rows_.size() - 1, size_t(std::max(0.0, (y - y0_) / row_)));
  }
  double row_ = 1, y0_ = 0;
  std::vector<std::vector<TEdge>> rows_;
};

std::vector<TPt> DensifiedPoints(const TShape& shape, double spacing) {
  std::vector<TPt> points;
  for (const TContour& c : shape)
    for (size_t i = 0; i < c.size(); ++i) {
      const TPt& a = c[i];
      const TPt& b = c[(i + 1) % c.size()];
      const int steps = std::max(1, int(std::ceil(std::hypot(b.x - a.x, b.y - a.y) / spacing)));
      for (int k = 0; k < steps; ++k) {
        const double t = double(k) / steps;
        points.push_back(TPt{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)});
      }
    }
  return points;
}

}  // namespace

// Decides who is right where the two outlines differ by more than tolerance, using the true
// distance from the filled input. The offset outline should lie where that distance is b, so this
// check suits outward offsets.
TDistanceSettlement SettleByDistances(const TShape& ours, const TShape& reference, const TShape& input, double b,
                                      double tolerance, double locusTolerance, double spacing) {
  TDistanceSettlement s;
  const TSegmentGrid gridOurs(ours, spacing * 4), gridReference(reference, spacing * 4);
  const TSegmentGrid gridInput(input, 1.0);
  const TEvenOdd insideInput(input, 1.0), insideOurs(ours, 1.0);
  // Distance from the filled area of the input, minus b.
  auto overshoot = [&](const TPt& p) { return (insideInput.Inside(p) ? 0.0 : gridInput.Distance(p)) - b; };
  for (const TPt& p : DensifiedPoints(ours, spacing)) {
    if (gridReference.Distance(p) <= tolerance) continue;
    ++s.oursAway;
    const double off = std::fabs(overshoot(p));
    s.worstOurs = std::max(s.worstOurs, off);
    if (off > locusTolerance) ++s.oursOffLocus;
  }
  // Around a point of the reference away from ours: rings of samples.
  constexpr int kDirections = 12, kRings = 3;
  for (const TPt& p : DensifiedPoints(reference, spacing)) {
    if (gridOurs.Distance(p) <= tolerance) continue;
    ++s.referenceAway;
    // One inside test serves the whole disc of samples: the outline of ours is farther than
    // tolerance from p, so it does not pass through the disc, and all of it is covered or none of
    // it.
    const bool filled = insideOurs.Inside(p);
    double worst = 0;
    // Ring 0 is the point itself; the other three have radii of one, two and three thirds of
    // tolerance, which makes 1 + 3 * 12 = 37 samples.
    for (int ring = 0; ring <= kRings; ++ring) {
      const double radius = tolerance * ring / kRings;
      for (int k = 0; k < (ring == 0 ? 1 : kDirections); ++k) {
        const double a = 2 * M_PI * k / kDirections;
        const double t = overshoot(TPt{p.x + radius * std::cos(a), p.y + radius * std::sin(a)});
        // A covered sample is wrong by how far it lies beyond b, an uncovered one by how far it
        // lies within b. If covered, a sample 3.05 from the input with b = 3 counts 0.05; if
        // uncovered, it counts nothing.
        worst = std::max(worst, filled ? t : -t);
      }
    }
    s.worstReference = std::max(s.worstReference, worst);
    if (worst > locusTolerance) ++s.referenceUnmatched;
  }
  return s;
}

std::string DescribeSettlement(const TDistanceSettlement& s) {
  char text[300];
  // The buffer size is passed along, so a text that is too long is cut and still ends with a null
  // character.
  std::snprintf(text, sizeof text,
                "by the exact distances: ours %d points away, %d off the locus (worst %.4g); Clipper's %d away, "
                "%d missed by ours (worst %.4g)",
                s.oursAway, s.oursOffLocus, s.worstOurs, s.referenceAway, s.referenceUnmatched, s.worstReference);
  return text;
}

std::string DescribeComparison(const TOffsetComparison& c) {
  char text[400];
  std::snprintf(text, sizeof text,
                "contours %d/%d holes %d/%d (ours/Clipper), area %.6f/%.6f, xor %.6g (%.3g of the area), "
                "Hausdorff %.6g, least distance from the input %.6g",
                c.contoursOurs, c.contoursReference, c.holesOurs, c.holesReference, c.areaOurs, c.areaReference,
                c.xorArea, c.relativeXor, c.hausdorff, c.leastInputDistance);
  return text;
}

// Goes through files because the reduction works on files. The reduced points also stay in
// kReducedPointsFile, where RunEngineOffset expects them. The names are fixed, so each call
// overwrites the files of the last one.
TShape ReduceShape(const TShape& shape, double b) {
  WriteShapeFile("OFFIN.TMP", shape);
  const float c = ComputeBasicTolerance(float(b));
  ReduceContourPoints("OFFIN.TMP", kReducedPointsFile, 0, 0.001f, -5.0f, c, 0.0f);
  TShape reduced = ReadShapeFile(kReducedPointsFile);
  return reduced;
}

void RunEngineOffset(const TShape& shape, double b, uint8_t side, double roundingAngle, TEngineRun& run) {
  // Has to come first: besides filling run.reduced it writes the file that OffsetContourFile
  // reads.
  run.reduced = ReduceShape(shape, b);
  // Clears the result of an earlier run, so it stays empty if the offset step reports an error.
  run.result.clear();
  const float c = ComputeBasicTolerance(float(b));
  // ErrorCode is shared with the engine; it is put back at the end so that a run leaves the
  // caller's state unchanged.
  const TErrorCode saved = ErrorCode;
  ErrorCode = -2;  // silent run: the engine and the writer draw nothing
  OffsetContourFile(kReducedPointsFile, side, c, float(roundingAngle), float(M_PI));
  // Only positive values are errors. The -2 set above is a mode and is reported as 0.
  run.errorCode = ErrorCode > 0 ? ErrorCode : 0;
  if (run.errorCode == 0) {
    WriteJoinedOffsetPath("OFFSEC.TMP", "OFFOUT.TMP", side, c, float(b), 0, -1);
    if (ErrorCode > 0) run.errorCode = ErrorCode;
    // Read even when the joining step reports an error, so a result can come together with an
    // errorCode; callers must look at both.
    run.result = ReadShapeFile("OFFOUT.TMP");
  }
  ErrorCode = saved;
}

}  // namespace offsetref

// The loop removal of the offset engine judges only the candidates that can
// meet a band (close candidates) and takes grid cells by truncation; the
// corner arcs set only the directions they change. All must leave every file
// of the engine and the result writer as the search over every candidate of
// the band's cells, the library floor and a full pass of directions leave
// them, byte for byte, on random and edge inputs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "offset_reference.h"
#include "paths/contour_offset.h"
#include "paths/offset_loops.h"
#include "paths/offset_results.h"
#include "paths/offset_tolerances.h"
#include "paths_test_support.h"

namespace offset_close_candidates_test {

namespace {

using offsetref::TContour;
using offsetref::TPt;
using offsetref::TShape;

// The cell of a grid coordinate as the grid took it before (library floor).
int32_t CellByFloor(double u, int32_t n) {
  const double r = std::floor(u + 0.5);
  if (r < 0) return 0;
  if (r > n - 1) return n - 1;
  return int32_t(r);
}

TEST(BandGridCellTest, TruncationGivesTheCellsOfTheFloor) {
  std::vector<double> us = {0.0, -0.0, 0.5, -0.5, 1.5, -1.5, 0.49999999999999994, -0.49999999999999994, 1e9, -1e9,
                            1e9 - 0.5, -1e9 + 0.5, 4095.5, 4094.5, 2.5e-300, -2.5e-300};
  for (const double edge : {-0.5, 0.5, 3.5, 4094.5, 4095.5, -7.5})
    for (int k = -3; k <= 3; ++k) {
      double u = edge;
      for (int step = 0; step < std::abs(k); ++step) u = std::nextafter(u, k < 0 ? -1e300 : 1e300);
      us.push_back(u);
    }
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  for (const double scale : {1.0, 10.0, 5000.0, 1e6, 1e9})
    for (int k = 0; k < 2000; ++k) us.push_back(scale * unit(rng));
  for (const int32_t n : {1, 5, 126, 4096})
    for (const double u : us) EXPECT_EQ(BandGridCell(u, n), CellByFloor(u, n)) << "u " << u << " n " << n;
}

// After the corner arcs go in, every vertex must have the direction towards
// its next vertex that setting every direction again gives, bit for bit: on
// random polygons with sharp and flat, outer and inner corners, arcs at the
// first and the last vertex, on either side and at coarse and fine steps.
TEST(CornerArcDirectionsTest, DirectionsAreThoseOfAFullPass) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  int arcs = 0, plain = 0;
  for (int c = 0; c < 60; ++c) {
    std::vector<TOffsetSegment> work;
    const int n = 3 + int(unit(rng) * 40);
    for (int i = 0; i < n; ++i) {
      const double a = 2 * M_PI * (i + 0.6 * unit(rng)) / n, r = c % 4 == 0 ? 5.0 : 2 + 8 * unit(rng);
      TOffsetSegment v;
      v.x = 100 + r * std::cos(a);
      v.y = -50 + r * std::sin(a);
      work.push_back(v);
    }
    if (c % 2) std::reverse(work.begin(), work.end());
    OffsetEngine.side = uint8_t(c % 3 == 0);
    OffsetEngine.innerLimit = c % 5 == 0 ? 1.0 : M_PI;
    const double step = c % 3 == 2 ? 0.05 : 0.3490658;
    ErrorCode = 0;
    const size_t before = work.size();
    InsertCornerArcs(work, step);
    ASSERT_EQ(ErrorCode, 0);
    arcs += work.size() > before;
    plain += work.size() == before;
    std::vector<TOffsetSegment> full = work;
    for (size_t j = 0; j < full.size(); ++j)
      SetLineDirection(full[j], full[(j + 1) % full.size()].x, full[(j + 1) % full.size()].y);
    for (size_t j = 0; j < work.size(); ++j) {
      const TOffsetSegment &a = work[j], &b = full[j];
      EXPECT_TRUE(a.dx == b.dx && a.dy == b.dy && a.slope == b.slope && a.angle == b.angle && a.steep == b.steep)
          << "polygon " << c << " vertex " << j;
    }
  }
  EXPECT_GT(arcs, 10);
  EXPECT_GT(plain, 0);
}

// The chain walks sort their hits by insertion: the order must be the one of
// std::stable_sort by distance, ties in their order, for lists of every
// length with many ties, infinite and NaN distances.
TEST(ChainHitSortTest, OrderIsTheStableSortsOrder) {
  std::mt19937 rng(3);
  std::uniform_int_distribution<int> pick(0, 9);
  int sorted = 0;
  for (int round = 0; round < 400; ++round) {
    const size_t n = size_t(round % 81);
    std::vector<TChainHit> hits;
    for (size_t k = 0; k < n; ++k) {
      const int p = pick(rng);
      double distance = 0.25 * p;  // ties among ten values
      if (round % 7 == 3 && p == 9) distance = std::numeric_limits<double>::infinity();
      if (round % 11 == 5 && p == 8) distance = std::numeric_limits<double>::quiet_NaN();
      hits.push_back(TChainHit{distance, int32_t(k), double(k), -double(k)});
    }
    std::vector<TChainHit> reference = hits;
    std::stable_sort(reference.begin(), reference.end(),
                     [](const TChainHit& a, const TChainHit& b) { return a.distance < b.distance; });
    SortChainHits(hits);
    ASSERT_EQ(hits.size(), reference.size());
    for (size_t k = 0; k < n; ++k) EXPECT_EQ(hits[k].edge, reference[k].edge) << "round " << round << " place " << k;
    sorted += n > 1;
  }
  EXPECT_GT(sorted, 300);
}

// The squared distance as the value search took it before: the foot's
// parameter always divided, then clamped.
double DistanceSquaredByDivision(double x, double y, const TOffsetSegment& s) {
  const double len2 = s.dx * s.dx + s.dy * s.dy;
  double t = len2 > 0 ? ((x - s.x) * s.dx + (y - s.y) * s.dy) / len2 : 0.0;
  t = std::clamp(t, 0.0, 1.0);
  const double ex = s.x + t * s.dx - x, ey = s.y + t * s.dy - y;
  return ex * ex + ey * ey;
}

// Without the division where the clamp decides, the squares must be those of
// the division bit for bit (NaN where it gave NaN): feet before, on and
// beyond both ends and inside, at ends a hair apart, on points with -0,
// tiny, huge, infinite and NaN coordinates and on segments of zero, tiny,
// huge and infinite length.
TEST(SegmentDistanceSquaredTest, SquaresAreThoseOfTheDivision) {
  const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
  const double specials[] = {0.0, -0.0, 1.0, -1.0, 0.5, 1e-300, -1e-300, 4.9e-324, 1e-160, 1e154, -1e154, 1e300,
                             -1e300, 3.0, 2.5e-7, inf, -inf, nan};
  std::vector<TOffsetSegment> segments;
  std::vector<std::pair<double, double>> points;
  for (const double a : specials)
    for (const double b : specials) {
      TOffsetSegment s;
      s.x = 1.0;
      s.y = -2.0;
      s.dx = a;
      s.dy = b;
      segments.push_back(s);
      points.push_back({a, b});
      points.push_back({1.0 + a, -2.0 + b});
    }
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  for (int k = 0; k < 3000; ++k) {
    const double scale = std::pow(10.0, int(unit(rng) * 8));
    TOffsetSegment s;
    s.x = scale * unit(rng);
    s.y = scale * unit(rng);
    s.dx = k % 17 == 0 ? 0.0 : scale * unit(rng);
    s.dy = k % 13 == 0 ? 0.0 : scale * unit(rng);
    segments.push_back(s);
    // Points whose foot falls just before, at and just beyond each end.
    for (const double t : {-0.5, -1e-17, 0.0, 1e-17, 0.3, 1.0 - 1e-16, 1.0, 1.0 + 1e-16, 1.7}) {
      const double off = scale * unit(rng);
      points.push_back({s.x + t * s.dx - off * s.dy, s.y + t * s.dy + off * s.dx});
    }
  }
  int compared = 0;
  for (size_t k = 0; k < segments.size(); ++k) {
    const TOffsetSegment& s = segments[k];
    const size_t first = (k * 7) % points.size();
    for (size_t j = 0; j < 40; ++j) {
      const auto& p = points[(first + j) % points.size()];
      const double want = DistanceSquaredByDivision(p.first, p.second, s);
      const double got = OffsetSegmentDistanceSquared(p.first, p.second, s);
      if (std::isnan(want)) {
        EXPECT_TRUE(std::isnan(got)) << "segment " << k << " point " << j;
      } else {
        EXPECT_EQ(std::memcmp(&want, &got, sizeof want), 0)
            << "segment " << k << " point " << j << ": " << want << " against " << got;
      }
      ++compared;
    }
  }
  EXPECT_GT(compared, 100000);
  // Two segments at once: each lane bit for bit as the single form, also
  // where one of them leaves the plain road (every pair of neighbours among
  // the special and random segments above, both ways round).
  int pairs = 0;
  for (size_t k = 0; k + 1 < segments.size(); ++k) {
    const auto& p = points[(k * 11) % points.size()];
    for (const bool swapped : {false, true}) {
      const TOffsetSegment& a = segments[swapped ? k + 1 : k];
      const TOffsetSegment& b = segments[swapped ? k : k + 1];
      double gotA = 0, gotB = 0;
      OffsetSegmentDistanceSquaredPair(p.first, p.second, a, b, gotA, gotB);
      const double wantA = OffsetSegmentDistanceSquared(p.first, p.second, a);
      const double wantB = OffsetSegmentDistanceSquared(p.first, p.second, b);
      EXPECT_EQ(std::memcmp(&wantA, &gotA, sizeof gotA), 0) << "pair " << k << ": " << wantA << " against " << gotA;
      EXPECT_EQ(std::memcmp(&wantB, &gotB, sizeof gotB), 0) << "pair " << k << ": " << wantB << " against " << gotB;
      ++pairs;
    }
  }
  EXPECT_GT(pairs, 6000);
}

TContour Rectangle(double x0, double y0, double x1, double y1) { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}; }

// Points along a polygon, so that its sides have many segments.
TContour Densified(const TContour& corners, int perSide) {
  TContour out;
  for (size_t i = 0; i < corners.size(); ++i) {
    const TPt a = corners[i], b = corners[(i + 1) % corners.size()];
    for (int k = 0; k < perSide; ++k) {
      const double t = double(k) / perSide;
      out.push_back({a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)});
    }
  }
  return out;
}

// Rectangles side by side whose facing walls run antiparallel at gaps around
// twice the distance d, some turned by a little less or more than the
// antiparallel limit (0.1 degree), and densified walls.
TShape WallsAroundTwiceTheDistance(double d) {
  TShape shape;
  double x = 0;
  int k = 0;
  for (const double gap : {0.9, 1.0, 1.5, 1.98, 2.0, 2.02, 2.5, 3.0, 3.2}) {
    const double tilt = (k % 3 == 0 ? 0.0 : (k % 3 == 1 ? 0.05 : 0.3)) * M_PI / 180;
    TContour r = Densified(Rectangle(x, 0, x + 3, 8), 1 + k % 4);
    for (TPt& p : r) {  // turned about its lower left corner
      const double px = p.x - x, py = p.y;
      p = {x + px * std::cos(tilt) - py * std::sin(tilt), px * std::sin(tilt) + py * std::cos(tilt)};
    }
    shape.push_back(r);
    x += 3 + gap * d;
    ++k;
  }
  shape.push_back(Rectangle(x, 0, x + 3, 8));
  return shape;
}

// Bars that cross one another (a plus, a hash), densified: points of one
// bar's offset lie near the other bars' segments.
TShape CrossingBars(double width) {
  TShape shape = {Densified(Rectangle(0, 4, 20, 4 + width), 40), Densified(Rectangle(4, 0, 4 + width, 20), 40),
                  Densified(Rectangle(0, 12, 20, 12 + width), 7), Densified(Rectangle(12, 0, 12 + width, 20), 7)};
  TContour diagonal = {{1, 0}, {20, 18.5}, {19, 19.5}, {0, 1}};
  shape.push_back(Densified(diagonal, 13));
  return shape;
}

TShape RandomStars(uint32_t seed, int stars, double ox, double oy) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  TShape shape;
  for (int c = 0; c < stars; ++c) {
    const double cx = ox + 22 * (c % 6), cy = oy + 22 * (c / 6);
    const int n = 10 + int(unit(rng) * 90);
    TContour star;
    for (int i = 0; i < n; ++i) {
      const double a = 2 * M_PI * (i + 0.8 * unit(rng)) / n, r = 2 + 9 * unit(rng);
      star.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    shape.push_back(star);
  }
  offsetref::OrientByNesting(shape);
  return shape;
}

// One offset of a shape: its name, the distance and the side.
struct TOffsetCase {
  const char* name;
  TShape shape;
  float b;
  uint8_t side;
};

class OffsetCloseCandidatesTest : public pathstest::PathsTest {
 protected:
  // The engine and the result writer on the shape; the bytes of every file
  // they leave.
  std::vector<std::string> Run(const TShape& shape, float b, uint8_t side, bool keepAll, bool separation = true) {
    offsetref::WriteShapeFile("IN.TMP", shape);
    OffsetLoops.keepAllCandidates = keepAll;
    OffsetLoops.separationTest = separation;
    ErrorCode = 0;
    const float c = ComputeBasicTolerance(b);
    OffsetContourFile("IN.TMP", side, c, 0.3490658f, 3.14159265f);
    const int engineCode = ErrorCode;
    dropped_ += OffsetLoops.closeDropped;
    separated_ += OffsetLoops.separatedPairs;
    WriteJoinedOffsetPath("SECOND.TMP", "OUT.TMP", side, c, b, 0, -1);
    OffsetLoops.keepAllCandidates = false;
    OffsetLoops.separationTest = true;
    std::vector<std::string> bytes = {std::to_string(engineCode) + " " + std::to_string(ErrorCode)};
    EnsureOffsetWorkFiles();  // the engine's files, as a reader of them gets them
    for (const char* f : {"VekAR7.TMP", "VekAR6.TMP", "VekAR5.TMP", "OUT.TMP", "SECOND.TMP"})
      bytes.push_back(pathstest::ReadHostFile(Folder() + "/" + f));
    ErrorCode = 0;
    return bytes;
  }
  int64_t dropped_ = 0;
  int64_t separated_ = 0;
};

TEST_F(OffsetCloseCandidatesTest, CloseCandidatesLeaveTheFilesOfTheFullSearch) {
  const TOffsetCase cases[] = {
      {"layout 0.05", offsetref::MakeLayoutShapes(4), 0.05f, 1},
      {"layout 0.6 inward", offsetref::MakeLayoutShapes(9), 0.6f, 0},
      {"stars 0.05", RandomStars(41, 12, 0, 0), 0.05f, 1},
      {"stars 0.3 inward", RandomStars(42, 8, 0, 0), 0.3f, 0},
      {"stars 1.2", RandomStars(43, 18, 0, 0), 1.2f, 1},
      {"stars 4 overlapping", RandomStars(44, 6, 0, 0), 4.0f, 1},
      {"stars far from the origin", RandomStars(45, 8, 30000, -20000), 0.1f, 1},
      {"walls 0.2 outward", WallsAroundTwiceTheDistance(0.2), 0.2f, 1},
      {"walls 0.2 inward", WallsAroundTwiceTheDistance(0.2), 0.2f, 0},
      {"walls 0.01", WallsAroundTwiceTheDistance(0.01), 0.01f, 1},
      {"crossing bars 0.05", CrossingBars(0.3), 0.05f, 1},
      {"crossing bars 0.2 inward", CrossingBars(0.5), 0.2f, 0},
      {"dumbbell neck at twice the distance", offsetref::MakeDumbbell(1.0), 0.5f, 0},
      {"dumbbell neck a hair wider", offsetref::MakeDumbbell(1.0004), 0.5f, 0},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    const std::vector<std::string> full = Run(k.shape, k.b, k.side, true);
    const int64_t droppedBefore = dropped_;
    const std::vector<std::string> close = Run(k.shape, k.b, k.side, false);
    ASSERT_EQ(full.size(), close.size());
    EXPECT_EQ(full[0], "0 0");
    EXPECT_EQ(close[0], full[0]);
    EXPECT_GT(full[2].size(), 0u);  // a chain was traced
    EXPECT_GT(full[4].size(), 0u);  // and a path written
    for (size_t f = 1; f < full.size(); ++f) EXPECT_TRUE(close[f] == full[f]) << "file " << f;
    if (std::string(k.name).rfind("layout", 0) == 0) {
      EXPECT_GT(dropped_, droppedBefore);  // the filter worked
    }
  }
}

// The close filter's loop without branches on its box test (and its redoing
// where an antiparallel band lies beyond) must leave the files of the loop
// with branches, and so must the choice between them band by band.
TEST_F(OffsetCloseCandidatesTest, CloseFilterLoopsLeaveTheSameFiles) {
  const TOffsetCase cases[] = {
      {"layout 0.05", offsetref::MakeLayoutShapes(4), 0.05f, 1},
      {"stars 0.3 inward", RandomStars(42, 8, 0, 0), 0.3f, 0},
      {"stars 4 overlapping", RandomStars(44, 6, 0, 0), 4.0f, 1},
      {"walls 0.2 outward", WallsAroundTwiceTheDistance(0.2), 0.2f, 1},
      {"walls 0.01", WallsAroundTwiceTheDistance(0.01), 0.01f, 1},
      {"crossing bars 0.05", CrossingBars(0.3), 0.05f, 1},
      {"square with hole 2", offsetref::MakeSquareWithHole(1000), 2.0f, 1},
      // Walls facing at six times the distance in large cells (a far square
      // widens the grid): antiparallel bands beyond the close reach.
      {"far facing walls 0.05",
       {Densified(Rectangle(0, 0, 3, 8), 5), Densified(Rectangle(3.3, 0, 6, 8), 5), Rectangle(200, 200, 201, 201)},
       0.05f,
       1},
  };
  int64_t redone = 0;
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    std::vector<std::vector<std::string>> files;
    std::vector<int64_t> dropped;  // the lists' lengths, summed
    for (const int form : {1, 2, 0}) {
      OffsetLoops.closeLoopForm = form;
      files.push_back(Run(k.shape, k.b, k.side, false));
      dropped.push_back(OffsetLoops.closeDropped);
      if (form == 2) redone += OffsetLoops.closeRedone;
    }
    OffsetLoops.closeLoopForm = 0;
    EXPECT_EQ(dropped[1], dropped[0]);
    EXPECT_EQ(dropped[2], dropped[0]);
    EXPECT_EQ(files[0][0], "0 0");
    EXPECT_GT(files[0][2].size(), 0u);
    for (size_t f = 0; f < files[0].size(); ++f) {
      EXPECT_TRUE(files[1][f] == files[0][f]) << "without branches, file " << f;
      EXPECT_TRUE(files[2][f] == files[0][f]) << "chosen band by band, file " << f;
    }
  }
  EXPECT_GT(redone, 0);  // an antiparallel band beyond the box was met
}

// A circle of n points, turned by phase steps.
TContour CirclePoints(double cx, double cy, double r, int n, double phase = 0) {
  TContour c;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * M_PI * (i + phase) / n;
    c.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  return c;
}

// A comb: teeth of the given width and gap, so that the bands of the teeth's
// facing sides and of their tips meet at offsets near half the gap.
TContour Comb(double x, double y, int teeth, double width, double gap, double length) {
  TContour c = {{x, y}};
  double at = x;
  for (int k = 0; k < teeth; ++k) {
    c.push_back({at + width, y});
    c.push_back({at + width, y + length});
    at += width + gap;
    if (k + 1 < teeth) c.push_back({at, y + length});
  }
  c.push_back({at - gap, y - 3});
  c.push_back({x, y - 3});
  std::reverse(c.begin(), c.end());
  return c;
}

// Bands that lie apart along their segment's direction are left out before
// their bisector is clipped: the files must be those of clipping every pair
// whose boxes meet, on rings of short segments (convergent and divergent
// bands), sharp combs whose bands meet, stars and tiny or far-off shapes.
TEST_F(OffsetCloseCandidatesTest, BandsApartAlongTheSegmentLeaveTheFilesOfClippingEveryPair) {
  TShape rings = {CirclePoints(0, 0, 30, 400), CirclePoints(0, 0, 20, 90, 0.3), CirclePoints(0, 0, 8, 700, 0.1)};
  offsetref::OrientByNesting(rings);
  TShape tiny = {CirclePoints(0.01, -0.02, 0.05, 300), CirclePoints(1, 1, 0.004, 64)};
  TShape combs = {Comb(0, 0, 8, 0.4, 0.25, 5), Comb(0, 10, 5, 1.0, 2.02, 4)};
  TShape farRings = {CirclePoints(-40000, 25000, 12, 500), CirclePoints(-40000, 25000, 5, 120, 0.5)};
  offsetref::OrientByNesting(farRings);
  const TOffsetCase cases[] = {
      {"square with hole 2", offsetref::MakeSquareWithHole(1000), 2.0f, 1},
      {"square with hole 2 inward", offsetref::MakeSquareWithHole(1000), 2.0f, 0},
      {"rings 0.4", rings, 0.4f, 1},
      {"rings 3 inward", rings, 3.0f, 0},
      {"rings 7.9", rings, 7.9f, 1},
      {"tiny rings 0.01", tiny, 0.01f, 1},
      {"tiny rings 0.02 inward", tiny, 0.02f, 0},
      {"combs 0.12", combs, 0.12f, 1},
      {"combs 0.2 inward", combs, 0.2f, 0},
      {"combs 1.01", combs, 1.01f, 1},
      {"far rings 0.3", farRings, 0.3f, 1},
      {"stars 0.05", RandomStars(51, 12, 0, 0), 0.05f, 1},
      {"stars 2 inward", RandomStars(52, 12, 0, 0), 2.0f, 0},
      {"layout 0.05", offsetref::MakeLayoutShapes(4), 0.05f, 1},
      {"letters 0.3", offsetref::MakeLetterContours(60, 6000, 1), 0.3f, 1},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    const std::vector<std::string> every = Run(k.shape, k.b, k.side, false, false);
    const int64_t separatedBefore = separated_;
    const std::vector<std::string> apart = Run(k.shape, k.b, k.side, false, true);
    ASSERT_EQ(every.size(), apart.size());
    EXPECT_EQ(every[0], "0 0");
    EXPECT_EQ(apart[0], every[0]);
    EXPECT_GT(every[2].size(), 0u);
    for (size_t f = 1; f < every.size(); ++f) EXPECT_TRUE(apart[f] == every[f]) << "file " << f;
    if (std::string(k.name).rfind("square", 0) == 0 || std::string(k.name).rfind("rings", 0) == 0) {
      EXPECT_GT(separated_, separatedBefore);  // the test worked
    }
  }
}

}  // namespace

}  // namespace offset_close_candidates_test

// The banded nesting test against the plain walk over every record: the
// same level, direction and outer/hole answer for every contour of random
// nested sets built to hit the awkward cases (vertices on the test level,
// contours sharing levels, touching and overlapping boxes, tall segments
// spanning many bands, records that are not geometry between points).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

#include "cad/contour_direction.h"
#include "geometry_test_support.h"

namespace nesting_index_test {

using geomtest::Rec;

namespace {

using TContour = std::vector<TVectorRecord>;

struct TContourSpan {
  int32_t first, count;
};

// The contours as AppendContoursOriented takes them: a start and the
// contour records up to the next start, other record types passed over.
std::vector<TContour> ContoursOf(const TContour& all) {
  std::vector<TContour> out;
  for (const TVectorRecord& r : all) {
    if (r.type == kRecContourStart) out.emplace_back();
    else if (r.type != kRecLinePoint && r.type != kRec3DPoint) continue;
    if (out.empty()) out.emplace_back();
    out.back().push_back(r);
  }
  return out;
}

// Compares both tests on every contour of the set (both rules), starting
// from the contour's mid-height as the append does.
void ExpectSameAnswers(const TContour& all, const std::string& what) {
  TNestingIndex index;
  BuildNestingIndex(all.data(), int32_t(all.size()), index);
  int compared = 0;
  for (const TContour& c : ContoursOf(all)) {
    if (c.size() <= 3) continue;
    float low = c[0].y, high = c[0].y;
    for (const TVectorRecord& r : c) {
      const float y = r.y;
      low = std::min(low, y);
      high = std::max(high, y);
    }
    for (bool strict : {true, false}) {
      double plainLevel = (double(low) + high) / 2.0, bandedLevel = plainLevel;
      bool plainDown = false, bandedDown = false, plainOuter = false, bandedOuter = false;
      IsOuterContour(all.data(), int32_t(all.size()), c.data(), int32_t(c.size()), strict, plainLevel, plainDown,
                     plainOuter);
      IsOuterContourIndexed(index, c.data(), int32_t(c.size()), strict, bandedLevel, bandedDown, bandedOuter);
      ASSERT_EQ(bandedLevel, plainLevel) << what << " contour " << compared << " strict " << strict;
      ASSERT_EQ(bandedDown, plainDown) << what << " contour " << compared << " strict " << strict;
      ASSERT_EQ(bandedOuter, plainOuter) << what << " contour " << compared << " strict " << strict;
    }
    ++compared;
  }
  EXPECT_GT(compared, 0) << what;
}

// A random set on a coarse grid: nested rectangles and star polygons whose
// vertices and mid-heights fall on each other's levels, some boxes touching,
// some contours reversed, one frame around all (tall segments), headers,
// arcs and 3-D points between the records, points before the first start.
TContour RandomSet(std::mt19937& random, int contours) {
  std::uniform_int_distribution<int> grid(0, 40), size(1, 12), corners(3, 9), coin(0, 3);
  TContour all;
  if (coin(random) == 0) {
    all.push_back(Rec(kRecLinePoint, 1, 1));
    all.push_back(Rec(kRecLinePoint, 3, 1));
    all.push_back(Rec(kRecLinePoint, 3, 3));
    all.push_back(Rec(kRecLinePoint, 1, 1));
  }
  auto add = [&](std::vector<std::pair<float, float>> points) {
    if (coin(random) == 0) std::reverse(points.begin(), points.end());
    all.push_back(Rec(kRecContourStart, points[0].first, points[0].second));
    for (size_t i = 1; i < points.size(); ++i) {
      const int extra = coin(random);
      if (extra == 0) all.push_back(Rec(kRecMinCorner, 0, float(grid(random))));  // header: not geometry
      if (extra == 1 && coin(random) == 0) all.push_back(Rec(kRecArc, float(grid(random)), float(grid(random))));
      all.push_back(Rec(coin(random) == 0 ? kRec3DPoint : kRecLinePoint, points[i].first, points[i].second));
    }
    all.push_back(Rec(kRecLinePoint, points[0].first, points[0].second));
  };
  add({{-5, -5}, {50, -5}, {50, 55}, {-5, 55}});
  for (int k = 0; k < contours; ++k) {
    const float x = float(grid(random)), y = float(grid(random)), s = float(size(random));
    switch (coin(random)) {
      case 0:  // nested rectangles, the inner one sharing the outer's levels
        add({{x, y}, {x + s, y}, {x + s, y + s}, {x, y + s}});
        add({{x + 0.5f, y}, {x + s - 0.5f, y + 0.5f * s}, {x + 0.5f, y + s}});
        break;
      case 1:  // two boxes touching along an edge
        add({{x, y}, {x + s, y}, {x + s, y + s}, {x, y + s}});
        add({{x + s, y}, {x + 2 * s, y}, {x + 2 * s, y + s}, {x + s, y + s}});
        break;
      default: {  // a star on half units, vertices on many levels
        const int n = corners(random);
        std::vector<std::pair<float, float>> points;
        for (int i = 0; i < n; ++i) {
          const double a = 6.283185307179586 * i / n, r = (i % 2 == 0 ? s : s / 2);
          points.push_back({float(std::round(2 * (x + r * std::cos(a))) / 2),
                            float(std::round(2 * (y + r * std::sin(a))) / 2)});
        }
        add(points);
      }
    }
  }
  return all;
}

TEST(NestingIndex, AgreesWithThePlainWalkOnRandomNestedSets) {
  std::mt19937 random(35);
  for (int round = 0; round < 300; ++round) {
    const TContour all = RandomSet(random, 1 + round % 40);
    ExpectSameAnswers(all, "round " + std::to_string(round));
    if (HasFailure()) return;
  }
}

// Sets of thousands of vertices (their heights sorted by the index's own
// sort), moved down to straddle zero, with -0 and +0 heights and infinite
// ones among them.
TEST(NestingIndex, AgreesOnLargeSetsAcrossZero) {
  std::mt19937 random(71);
  for (int round = 0; round < 4; ++round) {
    TContour all = RandomSet(random, 400 + 100 * round);
    for (TVectorRecord& r : all) r.y = float(r.y) - 20.0f;
    const float inf = std::numeric_limits<float>::infinity();
    // The infinite heights stand in a line of three records, which is
    // never judged itself (its mid-height would be no number).
    const TContour extra = {Rec(11, -3, -0.0f), Rec(10, 3, 0.0f),  Rec(10, 3, 4),     Rec(10, -3, 4),
                            Rec(10, -3, -0.0f), Rec(11, 60, 0),    Rec(10, 70, inf), Rec(10, 80, -inf)};
    all.insert(all.end(), extra.begin(), extra.end());
    ASSERT_GT(all.size(), 2000u);
    ExpectSameAnswers(all, "round " + std::to_string(round));
    if (HasFailure()) return;
  }
}

// Fixed sets where a careless index differs: the level raised over a vertex
// of another contour, a level on a band edge, one flat set (all y equal),
// records whose coordinates are not finite, and levels too large to raise.
std::vector<std::pair<std::string, TContour>> AwkwardSets() {
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<std::pair<std::string, TContour>> cases = {
      // The square's mid-height 5 is a vertex of the triangle beside it.
      {"vertex on level",
       {Rec(11, 0, 0), Rec(10, 10, 0), Rec(10, 10, 10), Rec(10, 0, 10), Rec(10, 0, 0), Rec(11, 2, 2),
        Rec(10, 8, 5), Rec(10, 2, 8), Rec(10, 2, 2), Rec(11, 20, 0), Rec(10, 30, 5), Rec(10, 20, 5.00002f),
        Rec(10, 20, 0)}},
      // Every mid-height lies on the next contour's corners.
      {"shared levels",
       {Rec(11, 0, 0), Rec(10, 8, 0), Rec(10, 8, 8), Rec(10, 0, 8), Rec(10, 0, 0), Rec(11, 1, 4), Rec(10, 7, 4),
        Rec(10, 7, 6), Rec(10, 1, 6), Rec(10, 1, 4), Rec(11, 2, 5), Rec(10, 6, 5), Rec(10, 6, 5.5f),
        Rec(10, 2, 5.5f), Rec(10, 2, 5)}},
      {"flat", {Rec(11, 0, 1), Rec(10, 5, 1), Rec(10, 9, 1), Rec(10, 0, 1), Rec(11, 1, 1), Rec(10, 2, 1),
                Rec(10, 3, 1), Rec(10, 1, 1)}},
      {"not finite",
       {Rec(11, 0, 0), Rec(10, 10, 0), Rec(10, 10, 10), Rec(10, 0, 10), Rec(10, 0, 0), Rec(11, 2, 2),
        Rec(10, inf, 5), Rec(10, 4, nan), Rec(10, -inf, 3), Rec(10, 2, 2), Rec(11, 3, 3), Rec(10, 6, 3),
        Rec(10, 6, 6), Rec(10, 3, inf), Rec(10, 3, 3)}},
      // Mid-height 1e12 is a vertex of the next contour and the raise is
      // lost at that size: answered at once, not after endless raises.
      {"raise lost",
       {Rec(11, 0, 0), Rec(10, 10, 0), Rec(10, 10, 2e12f), Rec(10, 0, 2e12f), Rec(10, 0, 0), Rec(11, 2, 1e12f),
        Rec(10, 8, 1e12f), Rec(10, 8, 1.5e12f), Rec(10, 2, 1e12f)}},
  };
  return cases;
}

TEST(NestingIndex, AgreesOnLevelsOnVerticesFlatSetsAndBrokenCoordinates) {
  for (const auto& [what, all] : AwkwardSets()) ExpectSameAnswers(all, what);
}

// The oriented append judges all contours of a set together: each contour
// it writes must carry the plain walk's answer (outer or hole mark) and run
// the way that answer and the walk's direction give, under both rules.
void ExpectOrientedAsThePlainWalk(const TContour& all, const std::string& what) {
  std::vector<TContour> judged;
  for (const TContour& c : ContoursOf(all))
    if (c.size() > 3) judged.push_back(c);
  for (bool strict : {true, false}) {
    std::vector<TVectorRecord> out;
    AppendContoursOrientedTo(all, out, true, false, strict);
    const std::vector<TContour> written = ContoursOf(out);
    ASSERT_EQ(written.size(), judged.size()) << what << " strict " << strict;
    for (size_t k = 0; k < judged.size(); ++k) {
      const TContour& c = judged[k];
      // The mid-height as the append takes it (a height that is no number
      // passed over as there).
      float low = kEmptyExtentsMin, high = kEmptyExtentsMax;
      for (const TVectorRecord& r : c) {
        low = std::min(low, float(r.y));
        high = std::max(high, float(r.y));
      }
      double level = (double(low) + high) / 2.0;
      bool down = false, outer = false;
      IsOuterContour(all.data(), int32_t(all.size()), c.data(), int32_t(c.size()), strict, level, down, outer);
      const TContour& w = written[k];
      ASSERT_EQ(w.size(), c.size()) << what << " contour " << k;
      EXPECT_EQ(float(w[0].z), outer ? kOuterStartMark : kHoleStartMark) << what << " contour " << k << " strict "
                                                                          << strict;
      const bool reversed = down != outer;
      for (size_t i = 0; i < c.size(); ++i) {
        const TVectorRecord& expected = c[reversed ? c.size() - 1 - i : i];
        // The same numbers (NaN where the input holds NaN).
        auto same = [](float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); };
        ASSERT_TRUE(same(w[i].x, expected.x) && same(w[i].y, expected.y))
            << what << " contour " << k << " record " << i;
      }
    }
  }
}

TEST(NestingIndex, OrientedAppendGivesThePlainWalksAnswers) {
  for (const auto& [what, all] : AwkwardSets()) ExpectOrientedAsThePlainWalk(all, what);
  // A line of 40 letters sharing their mid-heights (each an outline with a
  // hole and a notch near the middle level), a frame around half of them
  // and one letter far above: many contours judged at one level.
  TContour line;
  auto add = [&](std::vector<std::pair<float, float>> points) {
    line.push_back(Rec(kRecContourStart, points[0].first, points[0].second));
    for (size_t i = 1; i < points.size(); ++i) line.push_back(Rec(kRecLinePoint, points[i].first, points[i].second));
    line.push_back(Rec(kRecLinePoint, points[0].first, points[0].second));
  };
  add({{-1, -1}, {-1, 12}, {100, 12}, {100, -1}});
  for (int k = 0; k < 40; ++k) {
    const float x = 5.0f * float(k);
    // Every other notch on the shared level: all of them are raised.
    add({{x, 0}, {x + 4, 0}, {x + 4, 4.5f}, {x + 3, k % 2 == 0 ? 5.0f : 5.0625f}, {x + 4, 10}, {x, 10}});
    add({{x + 1, 1}, {x + 1, 9}, {x + 3, 9}, {x + 3, 1}});
  }
  add({{0, 500}, {4, 500}, {4, 510}, {0, 510}});
  ExpectOrientedAsThePlainWalk(line, "line of letters");
  std::mt19937 random(53);
  for (int round = 0; round < 60; ++round) {
    TContour all = RandomSet(random, 1 + round % 30);
    // Some sets moved to heights where the mid-heights are no floats.
    if (round % 3 == 1)
      for (TVectorRecord& r : all) r.y = float(r.y) * 0.37f + 1e-3f;
    ExpectOrientedAsThePlainWalk(all, "round " + std::to_string(round));
    if (HasFailure()) return;
  }
}

// The answers themselves on a known set, so that both walks cannot agree on
// a wrong result: a frame, a hole in it and an island in the hole.
TEST(NestingIndex, NestedSquaresGiveOuterHoleOuter) {
  const TContour all = {Rec(11, 0, 0),   Rec(10, 30, 0),  Rec(10, 30, 30), Rec(10, 0, 30),  Rec(10, 0, 0),
                        Rec(11, 5, 5),   Rec(10, 25, 5),  Rec(10, 25, 25), Rec(10, 5, 25),  Rec(10, 5, 5),
                        Rec(11, 10, 10), Rec(10, 20, 10), Rec(10, 20, 20), Rec(10, 10, 20), Rec(10, 10, 10)};
  TNestingIndex index;
  BuildNestingIndex(all.data(), int32_t(all.size()), index);
  const std::vector<TContour> contours = ContoursOf(all);
  ASSERT_EQ(contours.size(), 3u);
  const bool expected[] = {true, false, true};
  for (bool strict : {true, false})
    for (size_t i = 0; i < 3; ++i) {
      double level = (double(contours[i][0].y) + contours[i][2].y) / 2.0;
      bool down = false, outer = !expected[i];
      IsOuterContourIndexed(index, contours[i].data(), int32_t(contours[i].size()), strict, level, down, outer);
      EXPECT_EQ(outer, expected[i]) << i << " strict " << strict;
    }
}

}  // namespace

}  // namespace nesting_index_test

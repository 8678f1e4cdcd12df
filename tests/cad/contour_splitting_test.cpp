// Splitting contours and inserting points: chords, bridges, breaks at
// points and windows, cuts at a foot, inserted points and their heights.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "cad/contour_splitting.h"
#include "geometry_test_support.h"

namespace contour_splitting_test {

using geomtest::Rec;

namespace {

using TContour = std::vector<TVectorRecord>;

// Shoelace area of a closed run of points (positive counter-clockwise).
double Area(const TContour& c) {
  double a = 0;
  for (size_t i = 0; i + 1 < c.size(); ++i) a += double(c[i].x) * c[i + 1].y - double(c[i + 1].x) * c[i].y;
  return a / 2;
}

void ExpectSame(const TContour& got, const TContour& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "record " << i);
    EXPECT_EQ(got[i].type, want[i].type);
    EXPECT_FLOAT_EQ(got[i].x, want[i].x);
    EXPECT_FLOAT_EQ(got[i].y, want[i].y);
    EXPECT_FLOAT_EQ(got[i].z, want[i].z);
  }
}

// A closed contour of 8 records, x giving the record number: record 7 closes
// on record 0.
TContour Octagon() {
  return {Rec(11, 0, 0, -4), Rec(10, 1, 0), Rec(10, 2, 0),   Rec(10, 3, 1),
          Rec(10, 3, 2),     Rec(10, 2, 3), Rec(10, 1, 3),   Rec(10, 0, 0)};
}

}  // namespace

TEST(ContourSplitting, FootOnSegmentOnlyBetweenTheEnds) {
  const TVectorRecord a = Rec(10, 0, 0), b = Rec(10, 10, 0);
  struct TCase {
    double px, py;
    bool found;
    double fx;
  } cases[] = {{4, 3, true, 4}, {0, -2, true, 0}, {10, 5, true, 10}, {-0.5, 1, false, 0}, {10.5, 0, false, 0}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.px << "," << c.py);
    double fx = -99, fy = -99;
    EXPECT_EQ(FootOnSegment(a, b, c.px, c.py, fx, fy), c.found);
    if (c.found) {
      EXPECT_DOUBLE_EQ(fx, c.fx);
      EXPECT_DOUBLE_EQ(fy, 0.0);
    }
  }
  double fx = 0, fy = 0;
  EXPECT_FALSE(FootOnSegment(a, a, 0, 0, fx, fy));  // no length, no foot
}

TEST(ContourSplitting, SplitAlongChordGivesTheRecordsOfBothContours) {
  const TContour c = Octagon();
  struct TCase {
    int w, k;
    std::vector<int> first, second;
  } cases[] = {
      {2, 5, {0, 1, 2, 5, 6, 7}, {2, 3, 4, 5, 2}},
      {5, 2, {0, 1, 2, 5, 6, 7}, {2, 3, 4, 5, 2}},
      {0, 3, {0, 3, 4, 5, 6, 7}, {0, 1, 2, 3, 0}},
      {1, 7, {0, 1, 7}, {1, 2, 3, 4, 5, 6, 7, 1}},
  };
  for (const TCase& t : cases) {
    SCOPED_TRACE(testing::Message() << "chord " << t.w << "-" << t.k);
    TContour out;
    ASSERT_TRUE(SplitAlongChord(c, t.w, t.k, out));
    ASSERT_EQ(out.size(), t.first.size() + t.second.size());
    const auto contours = geomtest::Contours(out);
    ASSERT_EQ(contours.size(), 2u);
    for (int part = 0; part < 2; ++part) {
      const std::vector<int>& want = part == 0 ? t.first : t.second;
      for (size_t i = 0; i < want.size(); ++i) {
        const TVectorRecord got = contours[part][i], expected = c[size_t(want[i])];
        EXPECT_EQ(float(got.x), float(expected.x)) << "part " << part << " record " << i;
        EXPECT_EQ(float(got.y), float(expected.y)) << "part " << part << " record " << i;
        EXPECT_EQ(int(got.type), i == 0 ? 11 : 10) << "part " << part << " record " << i;
      }
      EXPECT_FLOAT_EQ(contours[part].front().x, contours[part].back().x);
      EXPECT_FLOAT_EQ(contours[part].front().y, contours[part].back().y);
    }
    // The chord adds no area and loses none.
    EXPECT_NEAR(Area(contours[0]) + Area(contours[1]), Area(c), 1e-9);
  }
  // The second contour's start keeps V_w's z (here the old start's mark).
  TContour out;
  ASSERT_TRUE(SplitAlongChord(c, 0, 3, out));
  EXPECT_EQ(float(out[6].z), -4.0f);
  EXPECT_EQ(float(out.back().z), 0.0f);  // its closing line point carries no mark
}

TEST(ContourSplitting, SplitAlongChordRefusesEqualOrOutsideVertices) {
  const TContour c = Octagon();
  for (auto [w, k] : {std::pair{3, 3}, {-1, 3}, {2, 8}}) {
    TContour out{Rec(10, 1, 1)};
    EXPECT_FALSE(SplitAlongChord(c, w, k, out)) << w << "-" << k;
    EXPECT_TRUE(out.empty());
  }
}

TEST(ContourSplitting, BridgeRunsRoundBothContoursAndOverTheBridgeBothWays) {
  // A counter-clockwise square and a clockwise circle inside it (as the
  // oriented append leaves them).
  const TContour square{Rec(11, 0, 0), Rec(10, 10, 0), Rec(10, 10, 10), Rec(10, 0, 10), Rec(10, 0, 0)};
  TContour circle{Rec(11, 7, 5)};
  for (int i = 1; i <= 16; ++i) {
    const double a = -2 * M_PI * i / 16;
    circle.push_back(Rec(10, float(5 + 2 * std::cos(a)), float(5 + 2 * std::sin(a))));
  }
  circle.back().x = 7;  // exactly closed
  circle.back().y = 5;
  for (int v2 : {0, 3, 16}) {
    SCOPED_TRACE(testing::Message() << "v2 " << v2);
    TContour out;
    ASSERT_TRUE(RotateIntoBridge(square, 1, circle, v2, out));
    // One contour: a single start, closed on V1.
    EXPECT_EQ(geomtest::Contours(out).size(), 1u);
    int starts = 0;
    for (const TVectorRecord& r : out) starts += r.type == 11;
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(float(out.front().x), 10.0f);
    EXPECT_EQ(float(out.front().y), 0.0f);
    EXPECT_EQ(float(out.back().x), 10.0f);
    EXPECT_EQ(float(out.back().y), 0.0f);
    EXPECT_EQ(out.size(), square.size() + circle.size() + 3);
    // The bridge V1-V2 is passed once each way.
    const TVectorRecord& v1p = square[1];
    const TVectorRecord& v2p = circle[size_t(v2)];
    int there = 0, back = 0;
    for (size_t i = 0; i + 1 < out.size(); ++i) {
      const bool fromV1 = out[i].x == v1p.x && out[i].y == v1p.y;
      const bool fromV2 = out[i].x == v2p.x && out[i].y == v2p.y;
      const bool toV1 = out[i + 1].x == v1p.x && out[i + 1].y == v1p.y;
      const bool toV2 = out[i + 1].x == v2p.x && out[i + 1].y == v2p.y;
      there += fromV1 && toV2;
      back += fromV2 && toV1;
    }
    EXPECT_EQ(there, 1);
    EXPECT_EQ(back, 1);
    // The area is the square's less the circle's: the bridge adds none.
    EXPECT_NEAR(Area(out), Area(square) + Area(circle), 1e-4);
  }
}

TEST(ContourSplitting, BreakAtASharedPointBreaksBothContours) {
  // A third contour passes just outside the tolerance.
  const TContour layer{Rec(11, 0, 0),  Rec(10, 5, 0),   Rec(10, 10, 0), Rec(11, 5, -5), Rec(10, 5, 0),
                       Rec(10, 5, 5),  Rec(11, 5.6f, 1), Rec(10, 5.6f, 0), Rec(10, 9, 0)};
  TBreakPlace place;
  place.x = 5.02;
  place.y = 0;
  place.tolerance = 0.5;
  TContour out, breaks;
  BreakContoursAtPoints(layer, place, out, breaks);
  ExpectSame(out, {Rec(11, 0, 0), Rec(10, 5, 0), Rec(11, 5, 0), Rec(10, 10, 0), Rec(11, 5, -5), Rec(10, 5, 0),
                   Rec(11, 5, 0), Rec(10, 5, 5), Rec(11, 5.6f, 1), Rec(10, 5.6f, 0), Rec(10, 9, 0)});
  EXPECT_EQ(breaks.size(), 2u);
}

TEST(ContourSplitting, BreakCopiesOtherRecordsAndRepeatsA3DPointAsTheStartHeight) {
  // A layer record, an arc and a path end are copied as they are; the 3D
  // point gets the height record after its new start; no start is left
  // alone before the path end.
  const TContour layer{Rec(128, 3, 0),  Rec(11, 0, 0),  Rec(12, 5, 0, 2.5f), Rec(13, 2, 0, 90),
                       Rec(10, 9, 9),   Rec(9, 0, 0),   Rec(11, 20, 20),     Rec(10, 25, 20)};
  TBreakPlace place;
  place.window = true;
  place.area.minCorner = TPointRecord{1, 4, -1};
  place.area.maxCorner = TPointRecord{5, 9, 9};  // (9, 9) lies on the border
  TContour out, breaks;
  BreakContoursAtPoints(layer, place, out, breaks);
  ExpectSame(out, {Rec(128, 3, 0), Rec(11, 0, 0), Rec(12, 5, 0, 2.5f), Rec(11, 5, 0), Rec(12, 5, 0, 2.5f),
                   Rec(13, 2, 0, 90), Rec(10, 9, 9), Rec(9, 0, 0), Rec(11, 20, 20), Rec(10, 25, 20)});
  EXPECT_EQ(breaks.size(), 1u);
}

TEST(ContourSplitting, BreakNeverAfterTheLastRecordOrTheEndOfAContour) {
  // Both contours end at the window; the file ends there too.
  const TContour layer{Rec(11, 0, 0), Rec(10, 5, 5), Rec(11, 20, 0), Rec(10, 5, 5)};
  TBreakPlace place;
  place.x = 5;
  place.y = 5;
  place.tolerance = 0.5;
  TContour out, breaks;
  BreakContoursAtPoints(layer, place, out, breaks);
  ExpectSame(out, layer);
  EXPECT_TRUE(breaks.empty());
}

TEST(ContourSplitting, CutAtTheFootGivesTwoContoursMeetingThere) {
  const TContour c{Rec(11, 0, 0, -4), Rec(10, 10, 0), Rec(12, 10, 10, 3), Rec(10, 0, 10)};
  TContour out;
  ASSERT_TRUE(CutContourAt(c, 2, 10, 4, out));
  ExpectSame(out, {Rec(11, 0, 0, -4), Rec(10, 10, 0), Rec(10, 10, 4), Rec(11, 10, 4), Rec(12, 10, 10, 3),
                   Rec(10, 0, 10)});
  ASSERT_TRUE(CutContourAt(c, 1, 3, 0, out));
  ExpectSame(out, {Rec(11, 0, 0, -4), Rec(10, 3, 0), Rec(11, 3, 0), Rec(10, 10, 0), Rec(12, 10, 10, 3),
                   Rec(10, 0, 10)});
  for (int k : {0, 4}) EXPECT_FALSE(CutContourAt(c, k, 1, 1, out)) << k;
}

TEST(ContourSplitting, InsertedPointHeights) {
  struct TCase {
    TVectorRecord a, b;
    double kx, ky;
    uint8_t type;
    float z;
  } cases[] = {
      {Rec(12, 0, 0, 2), Rec(12, 10, 0, 4), 5, 0, 12, 3.0f},     // halfway between heights 2 and 4
      {Rec(12, 0, 0, 2), Rec(12, 10, 0, 4), 2.5, 0, 12, 2.5f},   // a quarter of the way
      {Rec(12, 0, 0, 2), Rec(12, 10, 0, 4), 5, 5, 12, 3.0f},     // off the segment: by the two distances
      {Rec(10, 0, 0), Rec(12, 10, 0, 4), 5, 0, 10, 0.0f},        // one end flat: a line point
      {Rec(11, 0, 0, -4), Rec(10, 10, 0), 5, 0, 10, 0.0f},       // a start's mark is no height
      {Rec(12, 1, 1, 7), Rec(12, 1, 1, 9), 1, 1, 12, 7.0f},      // K on both ends: no division by zero
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kx << "," << c.ky << " z " << c.z);
    const TVectorRecord p = MakeInsertedPoint(c.a, c.b, c.kx, c.ky);
    EXPECT_EQ(p.type, c.type);
    EXPECT_FLOAT_EQ(p.z, c.z);
    EXPECT_TRUE(std::isfinite(p.z));
  }
}

TEST(ContourSplitting, InsertPointGoesBeforeTheSegmentEnd) {
  const TContour c{Rec(11, 0, 0), Rec(10, 10, 0), Rec(10, 10, 10), Rec(13, 1, 2, 3)};
  TContour out;
  ASSERT_TRUE(InsertPointIntoContour(c, 2, 10, 5, out));
  ExpectSame(out, {Rec(11, 0, 0), Rec(10, 10, 0), Rec(10, 10, 5), Rec(10, 10, 10), Rec(13, 1, 2, 3)});
  // Only before a line or 3D point, never before the start.
  for (int k : {0, 3, 4}) {
    EXPECT_FALSE(InsertPointIntoContour(c, k, 1, 1, out)) << k;
    EXPECT_TRUE(out.empty());
  }
}

}  // namespace contour_splitting_test

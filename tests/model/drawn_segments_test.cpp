// The segments records are drawn with, and the picks that measure a click
// against them: arcs and curves count along their shape, never as a chord,
// a radius, a control point or a centre.
#include "model/drawn_segments.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "model/arcs_to_points.h"
#include "model/nearest_search.h"
#include "model/vector_store.h"
#include "support/arc_sampler_settings.h"
#include "support/store_test_support.h"

namespace drawn_segments_test {

namespace {
using namespace storetest;

constexpr float kPi = float(std::numbers::pi);

// Half a circle of radius 10 about the origin, from (10, 0) counter-
// clockwise over (0, 10) to (-10, 0): by an arc record, or by its centre.
TRecs HalfCircleByArc() { return {Rec(kRecContourStart, 10, 0), Rec(kRecArc, 10, 0, kPi)}; }
TRecs HalfCircleByCentre() {
  return {Rec(kRecContourStart, 10, 0), Rec(kRecArcCentre, 0, 0, 1), Rec(kRecLinePoint, -10, 0)};
}
// The whole circle in record form (the circle command's): radii, then an
// elliptic arc from angle 0 over a full turn, closed on its start.
TRecs CircleByRecords() {
  return {Rec(kRecContourStart, 10, 0), Rec(kRecEllipseRadii, 10, 10, -1), Rec(kRecEllipticArc, 0, 2 * kPi),
          Rec(kRecLinePoint, 10, 0)};
}
// A straight line at height y from x -30 to 30.
TRecs Line(float y) { return {Rec(kRecContourStart, -30, y), Rec(kRecLinePoint, 30, y)}; }

std::vector<TDrawnSegment> Segments(const TRecs& records) {
  std::vector<TDrawnSegment> out;
  WalkDrawnSegments(records.data(), int64_t(records.size()), [&](const TDrawnSegment& s) { out.push_back(s); });
  return out;
}

class DrawnSegmentsTest : public StoreTest {
 protected:
  TArcSamplerSettings arcs_{20, kStartArcPointsPerRadian, 80.0f};
};

TEST_F(DrawnSegmentsTest, LinesAreStraightSegmentsBetweenTheirRecords) {
  const std::vector<TDrawnSegment> s =
      Segments({Rec(kRecContourStart, 0, 0), Rec(kRecLinePoint, 10, 0), Rec(kRecLayer, 2, 0), Rec(kRec3DPoint, 10, 10, 4)});
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[0].record, 1);
  EXPECT_TRUE(s[0].straight);
  EXPECT_EQ(s[0].bx, 10.0);
  // Across a record without a point the line is drawn, but its ends are not side by side.
  EXPECT_EQ(s[1].record, 3);
  EXPECT_FALSE(s[1].straight);
  EXPECT_FALSE(s[1].curve);
  EXPECT_EQ(s[1].ax, 10.0);
  EXPECT_EQ(s[1].ay, 0.0);
  for (const TDrawnSegment& d : s) EXPECT_EQ(d.contour, 0);
}

// Every piece of an arc lies on its circle, ends where the arc ends, and
// belongs to the record that draws it.
TEST_F(DrawnSegmentsTest, ArcsAreWalkedAlongTheirCircle) {
  const struct {
    const char* what;
    TRecs records;
    int64_t record;
  } cases[] = {{"arc record", HalfCircleByArc(), 1}, {"arc about a centre", HalfCircleByCentre(), 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<TDrawnSegment> s = Segments(c.records);
    ASSERT_GE(s.size(), 8u);
    double highest = -1;
    for (const TDrawnSegment& d : s) {
      EXPECT_EQ(d.record, c.record);
      EXPECT_TRUE(d.curve);
      EXPECT_FALSE(d.straight);
      EXPECT_NEAR(std::hypot(d.bx, d.by), 10.0, 1e-3);
      highest = std::max(highest, d.by);
    }
    EXPECT_NEAR(s.front().ax, 10.0, 1e-4);
    EXPECT_NEAR(s.back().bx, -10.0, 1e-3);
    EXPECT_NEAR(s.back().by, 0.0, 1e-3);
    EXPECT_GT(highest, 9.9) << "the pieces pass over the top of the circle";
  }
}

TEST_F(DrawnSegmentsTest, ABezierRunsInsideItsControlPolygonNeverToItsControlPoints) {
  const std::vector<TDrawnSegment> s = Segments({Rec(kRecContourStart, 0, 0), Rec(kRecBezierControl1, 0, 40),
                                                 Rec(kRecBezierControl2, 40, 40), Rec(kRecBezierEnd, 40, 0)});
  ASSERT_GE(s.size(), 4u);
  double highest = 0;
  for (const TDrawnSegment& d : s) {
    EXPECT_EQ(d.record, 3);
    EXPECT_TRUE(d.curve);
    highest = std::max(highest, d.by);
  }
  EXPECT_NEAR(highest, 30.0, 0.1) << "a cubic over controls at height 40 rises to 30";
  EXPECT_NEAR(s.back().bx, 40.0, 1e-4);
}

TEST_F(DrawnSegmentsTest, AFrameRecordEndsTheContourAndNoSegmentCrossesIt) {
  const std::vector<TDrawnSegment> s = Segments({Rec(kRecContourStart, 0, 0), Rec(kRecLinePoint, 10, 0),
                                                 Rec(kRecPathEnd, 0, 0), Rec(kRecLinePoint, 20, 0),
                                                 Rec(kRecLinePoint, 30, 0), Rec(kRecContourStart, 0, 5),
                                                 Rec(kRecLinePoint, 9, 5)});
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(s[0].contour, 0);
  EXPECT_EQ(s[1].record, 4) << "the point after the frame only sets where the next segment starts";
  EXPECT_EQ(s[1].contour, -1);
  EXPECT_EQ(s[2].contour, 5);
}

// A click on a drawing of a contour with an arc and a straight line:
// marking by segment takes the contour whose drawn shape is nearest.
TEST_F(DrawnSegmentsTest, MarkingBySegmentMeasuresArcsAlongTheirShape) {
  const struct {
    const char* what;
    TRecs arc, line;
    float x, y;
    bool arcTaken;
  } cases[] = {
      // The bulge: 0.5 from the arc, 3.5 from the line above it.
      {"bulge of an arc record", HalfCircleByArc(), Line(14), 0, 10.5f, true},
      {"bulge of an arc about a centre", HalfCircleByCentre(), Line(14), 0, 10.5f, true},
      // On the rim of a record-form circle, 14.5 from its start.
      {"rim of a circle in record form", CircleByRecords(), Line(14), 0, 10.5f, true},
      {"inside a circle in record form", CircleByRecords(), Line(3), 0, 2, false},
      // The chord's middle: 10 from the arc, 3 from the line.
      {"chord of an arc about a centre", HalfCircleByCentre(), Line(-3), 0, 0, false},
      {"chord of an arc record", HalfCircleByArc(), Line(-3), 0, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ClearVectorStore();
    Put(Layer(0), Join({c.line, c.arc}));
    uint8_t found = 0;
    PickContourIntoStore(Layer(0), TPointRecord{0, c.x, c.y}, kPickBySegment | kPickRemove, found);
    EXPECT_EQ(found, 1);
    EXPECT_TRUE(SameRecords(Get(kVectorStoreName), c.arcTaken ? c.arc : c.line));
    EXPECT_TRUE(SameRecords(Get(Layer(0)), c.arcTaken ? c.line : c.arc));
  }
}

// The segment searches return a straight segment's end record: a click
// nearer to an arc finds no segment beyond it, and the distance measures
// the arc.
TEST_F(DrawnSegmentsTest, SegmentSearchesStopAtANearerArc) {
  Put("T.TMP", Join({Line(14), HalfCircleByArc()}));
  TPointRecord p{0, 0, 10.5f};
  int32_t index = 7;
  FindNearestVectorPoint("T.TMP", p, index, kNearestSegment);
  EXPECT_EQ(p.type, 0) << "the line's segment lies 3.5 away, the arc 0.5";
  int32_t segment = 7;
  double distance = 0;
  FindNearestSegmentInFile("T.TMP", TPointRecord{0, 0, 10.5f}, segment, distance);
  EXPECT_EQ(segment, -1);
  EXPECT_NEAR(distance, 0.5, 0.05);
  // Nearer to the line: its segment, measured as before.
  p = TPointRecord{0, 0, 13};
  FindNearestVectorPoint("T.TMP", p, index, kNearestSegment);
  EXPECT_EQ(p.type, kRecLinePoint);
  EXPECT_EQ(index, 1);
  FindNearestSegmentInFile("T.TMP", TPointRecord{0, 0, 13}, segment, distance);
  EXPECT_EQ(segment, 1);
  EXPECT_NEAR(distance, 1.0, 1e-6);
}

TEST_F(DrawnSegmentsTest, PickingOverAllLayersFindsTheLayerOfTheArcClickedOn) {
  Put(Layer(0), Line(14));
  Put(Layer(1), HalfCircleByCentre());
  PickContourFromAnyLayerAt(kPickRemove | kPickBySegment, TPointRecord{0, 0, 10.5f});
  EXPECT_EQ(CurrentLayer, 1);
  EXPECT_TRUE(SameRecords(Get(kVectorStoreName), HalfCircleByCentre()));
  EXPECT_TRUE(SameRecords(Get(Layer(0)), Line(14)));
}

}  // namespace

}  // namespace drawn_segments_test

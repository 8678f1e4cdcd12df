// Arc constructions: the geometry of tangent, two-point, height and half
// circle arcs as tables, and the commands run by scripted clicks and typed
// values with the records they leave (line form and record form).
#include "cad/arc_constructions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "cad/arc_builder.h"
#include "cad/construction_frame.h"
#include "cad/construction_screen.h"
#include "model/vector_store.h"
#include "ui/paced_script.h"
#include "view/cursor_tracking.h"

namespace arc_constructions_test {

namespace {
using namespace cadtest;

constexpr double kPi = std::numbers::pi;

// Builds a point for the geometry functions. The coordinates are floats, as in the stored records,
// while the arc values computed from them are compared as doubles.
TPointRecord Pt(float x, float y) { return TPointRecord{kRecLinePoint, x, y}; }

// The end of an arc from a start point.
void ArcEnd(const TPointRecord& start, const TArcValues& arc, double& x, double& y) {
  // The start angle is the direction from the centre to the start point, so the centre lies one
  // radius back along it. For start (10, 0), radius 10, start angle 0 and sweep pi/2 this gives
  // the centre (0, 0) and the end (0, 10). A negative sweep turns clockwise through the same
  // formula.
  const double cx = start.x - arc.radius * std::cos(arc.startAngle);
  const double cy = start.y - arc.radius * std::sin(arc.startAngle);
  x = cx + arc.radius * std::cos(arc.startAngle + arc.sweep);
  y = cy + arc.radius * std::sin(arc.startAngle + arc.sweep);
}

// Checks z as well as x and y, because an arc record keeps its sweep in z. An empty list passes,
// so the number of records has to be checked elsewhere.
void ExpectAllFinite(const std::vector<TVectorRecord>& records) {
  for (const TVectorRecord& r : records) {
    EXPECT_TRUE(std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.z))
        << "type " << int(r.type) << " " << double(r.x) << " " << double(r.y) << " " << double(r.z);
  }
}

// Every record after the first lies on the circle.
void ExpectOnCircle(const std::vector<TVectorRecord>& records, double cx, double cy, double r, double tolerance) {
  // Record 0 is the point the arc starts from and is skipped. A list of one record would pass
  // without a check, which is why the callers assert a minimum size first. The type check ties
  // this helper to the line form: an arc record fails it.
  for (size_t i = 1; i < records.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "record " << i);
    EXPECT_EQ(records[i].type, kRecLinePoint);
    EXPECT_NEAR(std::hypot(records[i].x - cx, records[i].y - cy), r, tolerance);
  }
}

// --- geometry --------------------------------------------------------------------------------------

TEST(ArcGeometry, TangentArcLeavesTheSegmentAlongItsDirectionAndEndsAtThePoint) {
  // Points a and b are the segment, c is the end of the arc. In the first case the centre must lie
  // on the normal through (10, 0) and be as far from (20, 10), which gives (10, 10) and radius 10.
  // In the last the normal through (0, 5) gives the centre (0, 1.25) and radius 3.75.
  const struct { TPointRecord a, b, c; } cases[] = {
      {Pt(0, 0), Pt(10, 0), Pt(20, 10)},    // horizontal: the zero divisor is guarded
      {Pt(0, 0), Pt(10, 0), Pt(20, -10)},   // turning right: clockwise
      {Pt(0, 0), Pt(0, 10), Pt(-10, 20)},   // vertical
      {Pt(0, 0), Pt(10, 10), Pt(10, 30)},   // diagonal
      {Pt(5, 5), Pt(0, 5), Pt(-3, -1)},     // leftwards
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << double(c.c.x) << ", " << double(c.c.y));
    TArcValues arc;
    // An assertion rather than an expectation, since the checks below read the arc values and mean
    // nothing after a refusal.
    ASSERT_TRUE(ComputeTangentArc(c.a, c.b, c.c, arc));
    double ex, ey;
    ArcEnd(c.b, arc, ex, ey);
    EXPECT_NEAR(ex, c.c.x, 0.01);
    EXPECT_NEAR(ey, c.c.y, 0.01);
    // Direction of travel at the start against the segment's direction.
    const double sign = arc.sweep > 0 ? 1 : -1;
    // The derivative of (cos a, sin a) is (-sin a, cos a), the direction of counter-clockwise
    // travel; a clockwise arc travels the opposite way, hence the sign. The product with the unit
    // vector of the segment is 1 when both point the same way and -1 when the arc doubles back.
    // First case: start angle -pi/2 gives (1, 0), the direction of the segment.
    const double tx = -std::sin(arc.startAngle) * sign, ty = std::cos(arc.startAngle) * sign;
    const double sx = c.b.x - c.a.x, sy = c.b.y - c.a.y, len = std::hypot(sx, sy);
    EXPECT_NEAR(tx * sx / len + ty * sy / len, 1.0, 1e-4);
  }
}

// With radius 10 the chord of 10 has its centre sqrt(100 - 25) = 8.66 above or below the middle.
// The short arc then sweeps pi/3 and the long one 5 pi/3, and the side of the centre together with
// the direction of turning decides which of them is drawn.
TEST(ArcGeometry, TwoPointKindsGiveShortAndLongArcsOnEitherSide) {
  const TPointRecord p1 = Pt(0, 0), p2 = Pt(10, 0);
  // kind: clockwise?, long?, centre above the chord?
  const struct { int kind; bool clockwise, longArc, centreAbove; } cases[] = {
      {1, true, true, true}, {2, true, false, false}, {3, false, false, true}, {4, false, true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind);
    TArcValues arc;
    // Starts as true so that the function has to clear it; the long chord further down starts from
    // false so that it has to be set.
    bool tooLong = true;
    ComputeArcThroughTwoPoints(p1, p2, c.kind, 10, arc, tooLong);
    EXPECT_FALSE(tooLong);
    EXPECT_EQ(arc.sweep < 0, c.clockwise);
    EXPECT_EQ(std::fabs(arc.sweep) > kPi, c.longArc);
    // The height of the centre, found from the start point as in ArcEnd. The chord lies on y = 0,
    // so the sign alone tells the side.
    const double cy = p1.y - arc.radius * std::sin(arc.startAngle);
    EXPECT_EQ(cy > 0, c.centreAbove);
    double ex, ey;
    ArcEnd(p1, arc, ex, ey);
    EXPECT_NEAR(ex, 10, 1e-6);
    EXPECT_NEAR(ey, 0, 1e-6);
  }
  // A chord longer than the diameter: the arc about the chord's middle, finite.
  TArcValues arc;
  bool tooLong = false;
  // Radius 3 spans at most 6, and the usual height of the centre would be the root of 9 - 25. The
  // radius must come back unchanged and the angles as numbers. The end point is not compared, as
  // an arc of this radius cannot reach it.
  ComputeArcThroughTwoPoints(p1, p2, 2, 3, arc, tooLong);
  EXPECT_TRUE(tooLong);
  EXPECT_TRUE(std::isfinite(arc.sweep) && std::isfinite(arc.startAngle));
  EXPECT_DOUBLE_EQ(arc.radius, 3);
}

TEST(ArcGeometry, ArcByHeight) {
  TArcValues arc;
  // Radius 10 and height 2 put the centre 8 from the chord, so half the chord is sqrt(100 - 64) =
  // 6 and the chord 12. The sign of the height chooses the side: positive bulges below the chord
  // and runs counter-clockwise, negative bulges above it and runs clockwise.
  ASSERT_TRUE(ComputeArcByHeight(10, 2, 0.01, arc));
  double ex, ey;
  ArcEnd(Pt(0, 0), arc, ex, ey);
  EXPECT_NEAR(ex, 12, 1e-6);  // chord 12 to the right
  EXPECT_NEAR(ey, 0, 1e-6);
  EXPECT_GT(arc.sweep, 0);
  EXPECT_NEAR(-arc.radius * std::sin(arc.startAngle) - arc.radius, -2, 1e-6);  // lowest point 2 below
  ASSERT_TRUE(ComputeArcByHeight(10, -2, 0.01, arc));
  ArcEnd(Pt(0, 0), arc, ex, ey);
  EXPECT_NEAR(ex, 12, 1e-6);
  EXPECT_LT(arc.sweep, 0);
  EXPECT_NEAR(-arc.radius * std::sin(arc.startAngle) + arc.radius, 2, 1e-6);  // highest point 2 above
  // The third argument decides how near the height may come to the radius: the gap of 0.005 is
  // refused at 0.01 and accepted at 0.0001. A negative radius is refused, and so is NAN, which
  // makes ordered comparisons false and must not slip past a range test.
  EXPECT_FALSE(ComputeArcByHeight(10, 10, 0.01, arc));
  EXPECT_FALSE(ComputeArcByHeight(10, 9.995, 0.01, arc));
  EXPECT_TRUE(ComputeArcByHeight(10, 9.995, 0.0001, arc));
  EXPECT_FALSE(ComputeArcByHeight(-10, 2, 0.01, arc));
  EXPECT_FALSE(ComputeArcByHeight(NAN, 2, 0.01, arc));
}

TEST(ArcGeometry, SemicircleRadiusAndDirection) {
  const TPointRecord last = Pt(10, 10), cursor = Pt(13, 15);
  // The cursor is 3 to the right of and 5 above the last point. The value is the part of that
  // offset along counter-clockwise travel at the start angle: at angle 0 travel goes up, giving 5;
  // at pi/2 it goes left, giving -3; at pi down, giving -5; at 3 pi/2 right, giving 3.
  const struct { int direction; double v, start; } cases[] = {
      {1, 5, 0}, {2, -3, kPi / 2}, {3, -5, kPi}, {4, 3, 3 * kPi / 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "direction " << c.direction);
    const double v = ComputeSemicircleRadius(c.direction, last, cursor);
    EXPECT_DOUBLE_EQ(v, c.v);
    TArcValues arc;
    BuildSemicircle(c.direction, v, arc);
    EXPECT_DOUBLE_EQ(arc.startAngle, c.start);
    EXPECT_DOUBLE_EQ(arc.radius, std::fabs(c.v));
    // The sign of the value survives as the direction of the half circle while the radius takes
    // its amount, so moving the cursor to the other side of the start point flips the arc.
    EXPECT_DOUBLE_EQ(arc.sweep, c.v > 0 ? kPi : -kPi);
  }
}

TEST(ArcGeometry, ArcsBeyondTheDrawingsCoordinatesDoNotFit) {
  // What counts is the centre plus the radius: 5e8 + 4e8 still fits, 5e8 + 6e8 does not, and a
  // centre at -1e9 fails as soon as a radius of 1 is added. A negative radius counts by its
  // amount, a zero radius is refused, and NAN or infinity in the centre or a radius is refused
  // too.
  const struct { double cx, cy, rx, ry; bool fits; } cases[] = {
      {0, 0, 10, 10, true},       {0, 0, -10, 5, true},          {5e8, 0, 4e8, 1, true},
      {0, 0, 0, 10, false},       {0, 0, 10, 0, false},          {5e8, 0, 6e8, 1, false},
      {0, -1e9, 1, 1, false},     {0, 0, NAN, 1, false},         {INFINITY, 0, 1, 1, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ArcFitsDrawing(c.cx, c.cy, c.rx, c.ry), c.fits) << c.cx << " " << c.cy << " " << c.rx << " " << c.ry;
  }
}

// --- arcs by numbers -------------------------------------------------------------------------------

TEST(ArcCommands, ArcByNumbersQuarterCircleInBothForms) {
  TLineScreen screen;
  // The arc continues from the last point of the layer. With start angle 0 and radius 10 the point
  // (10, 0) puts the centre on the origin, so the checks can use plain distances and angles.
  screen.Write(GetCurrentLayerFileName(), {Rec(kRecContourStart, 10, 0)});
  screen.UseScript(TLineScreen::Typed("10 0 90"));
  screen.Run(125);
  const std::vector<TVectorRecord> line = screen.Layer();
  ASSERT_GT(line.size(), 5u);
  ExpectOnCircle(line, 0, 0, 10, 0.001);
  // The angles must grow strictly, which catches a wrong direction as well as a repeated point.
  // The quarter circle stays between 0 and pi/2, so atan2 does not jump here.
  for (size_t i = 2; i < line.size(); ++i)
    EXPECT_GT(std::atan2(line[i].y, line[i].x), std::atan2(line[i - 1].y, line[i - 1].x)) << "counter-clockwise";
  EXPECT_NEAR(line.back().x, 0, 0.001);
  EXPECT_NEAR(line.back().y, 10, 0.001);

  // The layer is written anew because the line form has left its points there; otherwise the
  // second arc would start from (0, 10).
  screen.Write(GetCurrentLayerFileName(), {Rec(kRecContourStart, 10, 0)});
  screen.UseScript(TLineScreen::Typed("10 0 90"));
  screen.Run(221);
  // An arc record holds the radius in x, the start angle in y and the signed sweep in z. It has no
  // centre: that follows from the point before it, and the end is a line point of its own behind
  // it.
  ExpectRecords(screen.Layer(), {Rec(kRecContourStart, 10, 0), TVectorRecord{kRecArc, 10, 0, float(kPi / 2)},
                                 Rec(kRecLinePoint, 0, 10)});
}

TEST(ArcCommands, ArcByNumbersRecordFormByKind) {
  // Half the chord of 12 over the radius of 10 is 0.6, so b is half the sweep of the arcs entered
  // by height.
  const double b = std::asin(0.6);
  // The third number is a sweep for 221 and an end angle for 222: "10 90 0" starts at 90 degrees
  // about (10, -10) and turns back by 90 to (20, -10). A negative radius turns the start angle by
  // 180 degrees, so "-10 180 90" becomes radius 10 from angle 0.
  const struct { int code; const char* typed; TVectorRecord arc; float ex, ey; } cases[] = {
      {222, "10 0 90", {kRecArc, 10, 0, float(kPi / 2)}, 0, 10},                    // start and end angle
      {222, "10 90 0", {kRecArc, 10, float(kPi / 2), float(-kPi / 2)}, 20, -10},    // backwards: clockwise
      {221, "-10 180 90", {kRecArc, 10, 0, float(kPi / 2)}, 0, 10},                 // negative radius, same arc
      {223, "10 2", {kRecArc, 10, float(3 * kPi / 2 - b), float(2 * b)}, 22, 0},    // height: chord 12 below
      {223, "10 -2", {kRecArc, 10, float(kPi / 2 + b), float(-2 * b)}, 22, 0},      // above the chord
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.code << " " << c.typed);
    TLineScreen screen;
    screen.Write(GetCurrentLayerFileName(), {Rec(kRecContourStart, 10, 0)});
    screen.UseScript(TLineScreen::Typed(c.typed));
    screen.Run(c.code);
    ExpectRecords(screen.Layer(), {Rec(kRecContourStart, 10, 0), c.arc, Rec(kRecLinePoint, c.ex, c.ey)});
  }
}

TEST(ArcCommands, ArcByHeightLineFormAndTheHeightThatIsTooLarge) {
  TLineScreen screen;
  screen.Write(GetCurrentLayerFileName(), {Rec(kRecContourStart, 10, 0)});
  // The height equals the radius and is refused; the extra Enter answers the message box.
  screen.UseScript(TLineScreen::Typed("10 10") + "key Enter\n");
  screen.Run(127);
  ExpectRecords(screen.Layer(), {Rec(kRecContourStart, 10, 0)});
  EXPECT_TRUE(TranscriptShows(screen, "Radius oder H"));

  screen.UseScript(TLineScreen::Typed("10 2"));
  screen.Run(127);
  const std::vector<TVectorRecord> line = screen.Layer();
  ASSERT_GT(line.size(), 3u);
  ExpectOnCircle(line, 16, 8, 10, 0.001);
  // The search starts from the height of the chord. The line's points need not hit the lowest
  // point of the circle exactly, hence the wider tolerance below.
  double lowest = 0;
  for (const TVectorRecord& r : line) lowest = std::min<double>(lowest, r.y);
  EXPECT_NEAR(lowest, -2, 0.05);
  EXPECT_NEAR(line.back().x, 22, 0.001);
  EXPECT_NEAR(line.back().y, 0, 0.001);
}

TEST(ArcCommands, ArcByNumbersWithTheWrongCountOrCancelledWritesNothing) {
  TLineScreen screen;
  screen.Write(GetCurrentLayerFileName(), {Rec(kRecContourStart, 10, 0), Rec(kRecLinePoint, 20, 0)});
  // The first run takes the entry with two numbers and the Enter for its message. The rest of the
  // script, three proper numbers ended by Esc, stays for the second run.
  screen.UseScript(TLineScreen::Typed("10 90") + "key Enter\nwait 1\ntext 10 0 90\nkey Esc\n");
  screen.Run(125);
  ExpectRecords(screen.Layer(), {Rec(kRecContourStart, 10, 0), Rec(kRecLinePoint, 20, 0)});
  // This run goes on with the script left by the first. Its cancel moves the unchanged contour to
  // the vector store, so the result is read there and not from the layer.
  screen.Run(221);
  ExpectRecords(screen.Read(kVectorStoreName), {Rec(kRecContourStart, 10, 0), Rec(kRecLinePoint, 20, 0)});
}

// A confirmed entry with another count of numbers than the arc needs is
// told, with the count it needs, and writes nothing; so is a click without
// typed numbers. Esc ends without a word.
TEST(ArcCommands, ArcByNumbersTellsTheCountItNeeds) {
  const struct {
    int code;
    std::string script;
    const char* told;  // nullptr: nothing told
  } cases[] = {
      {221, TLineScreen::Typed("10 90"), "genau drei Zahlen"},
      {222, TLineScreen::Typed("10 0 90 5"), "genau drei Zahlen"},
      {223, TLineScreen::Typed("10"), "genau zwei Zahlen"},
      {221, "wait 1\nkey Enter\n", "genau drei Zahlen"},
      {221, "wait 1\ntext 10 0\nkey Esc\n", nullptr},
  };
  for (const auto& c : cases) {
    TLineScreen screen;
    screen.Write(GetCurrentLayerFileName(), {Rec(kRecContourStart, 10, 0), Rec(kRecLinePoint, 20, 0)});
    // The added Enter answers the message box; after Esc there is none to answer.
    screen.UseScript(c.script + "key Enter\n");
    screen.Run(c.code);
    // A cancelled entry leaves the contour marked, in the vector store.
    const std::vector<TVectorRecord> layer = screen.Layer();
    // An empty layer means that the contour was taken into the vector store, so the same two
    // records are looked for there.
    ExpectRecords(layer.empty() ? screen.Read(kVectorStoreName) : layer,
                  {Rec(kRecContourStart, 10, 0), Rec(kRecLinePoint, 20, 0)});
    const std::string transcript = screen.ReadFile("transcript.txt");
    if (c.told != nullptr)
      EXPECT_NE(transcript.find(c.told), std::string::npos) << c.code << " " << c.script << "\n" << transcript;
    else
      EXPECT_EQ(transcript.find("Zahlen"), std::string::npos) << c.code << " " << c.script << "\n" << transcript;
  }
}

TEST(ArcCommands, ArcWhosePointsLeaveTheFloatRangeWritesNothing) {
  // Radius 3e38 about a centre 3e38 to the right: its far side would not be a float.
  const std::string huge = "3*100000000000*100000000000*100000000000*100000";
  // The radius alone still fits a float, whose largest value is about 3.4e38; the end near 6e38
  // does not. A test of the typed numbers would therefore not be enough, and both forms have to
  // test the resulting points.
  for (int code : {125, 221}) {
    SCOPED_TRACE(code);
    TLineScreen screen;
    screen.Write(GetCurrentLayerFileName(), {Rec(kRecContourStart, 10, 0)});
    screen.UseScript(TLineScreen::Typed((huge + " 180 180").c_str()));
    screen.Run(code);
    ExpectRecords(screen.Layer(), {Rec(kRecContourStart, 10, 0)});
  }
}

// --- three-point and tangent arcs ----------------------------------------------------------------

TEST(ArcCommands, ThreePointArcOnItsCircleAndInRecordForm) {
  TLineScreen screen;
  screen.Write(GetCurrentLayerFileName(), {Rec(kRecContourStart, 10, 10)});
  // The first click is the point to pass through, the second the end. Together with the start (10,
  // 10) they give the centre (20, 10) and radius 10, run clockwise over the top.
  screen.UseScript(TLineScreen::Click(20, 20) + TLineScreen::Click(30, 10));
  screen.Run(98);
  const std::vector<TVectorRecord> line = screen.Layer();
  ASSERT_GT(line.size(), 5u);
  ExpectOnCircle(line, 20, 10, 10, 0.002);
  double highest = 0;
  for (const TVectorRecord& r : line) highest = std::max<double>(highest, r.y);
  EXPECT_NEAR(highest, 20, 0.05) << "the arc passes through the second point";
  EXPECT_NEAR(line.back().x, 30, 0.002);
  EXPECT_NEAR(line.back().y, 10, 0.002);

  screen.Write(GetCurrentLayerFileName(), {Rec(kRecContourStart, 10, 10)});
  screen.UseScript(TLineScreen::Click(20, 20) + TLineScreen::Click(30, 10));
  screen.Run(219);
  const std::vector<TVectorRecord> records = screen.Layer();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[1].type, kRecArc);
  EXPECT_NEAR(records[1].x, 10, 0.002);
  EXPECT_NEAR(records[1].y, kPi, 0.001);
  // The negative sweep is what sends the arc over (20, 20); from the same start angle a positive
  // one would pass through (20, 0) and reach the same end.
  EXPECT_NEAR(records[1].z, -kPi, 0.001);
  EXPECT_EQ(records[2].type, kRecLinePoint);
  EXPECT_NEAR(records[2].x, 30, 0.002);
  EXPECT_NEAR(records[2].y, 10, 0.002);
}

TEST(ArcCommands, ThreePointArcWithoutACircleGivesStraightLines) {
  // Neither input fixes a circle: two equal points leave infinitely many, and points on one line
  // would need a centre at infinity. Both forms must fall back to the same line points, without a
  // repeated one and without an arc record.
  const struct { int code; double sx, sy, ex, ey; std::vector<TVectorRecord> want; } cases[] = {
      // The end on the second point: a line to it.
      {98, 20, 20, 20, 20, {Rec(kRecContourStart, 10, 10), Rec(kRecLinePoint, 20, 20)}},
      {219, 20, 20, 20, 20, {Rec(kRecContourStart, 10, 10), Rec(kRecLinePoint, 20, 20)}},
      // Three points on one line: the lines through them, nothing undefined.
      {98, 20, 10, 30, 10, {Rec(kRecContourStart, 10, 10), Rec(kRecLinePoint, 20, 10), Rec(kRecLinePoint, 30, 10)}},
      {219, 20, 10, 30, 10, {Rec(kRecContourStart, 10, 10), Rec(kRecLinePoint, 20, 10), Rec(kRecLinePoint, 30, 10)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.code << " to " << c.ex << ", " << c.ey);
    TLineScreen screen;
    screen.Write(GetCurrentLayerFileName(), {Rec(kRecContourStart, 10, 10)});
    screen.UseScript(TLineScreen::Click(c.sx, c.sy) + TLineScreen::Click(c.ex, c.ey));
    screen.Run(c.code);
    ExpectRecords(screen.Layer(), c.want);
    ExpectAllFinite(screen.Layer());
  }
}

TEST(ArcCommands, ThreePointArcCancelledAtTheEndWritesNothing) {
  TLineScreen screen;
  screen.Write(GetCurrentLayerFileName(), {Rec(kRecContourStart, 10, 10), Rec(kRecLinePoint, 15, 10)});
  // The second point is already given when the right click cancels, so the test also shows that
  // this point is not left behind in the contour.
  screen.UseScript(TLineScreen::Click(20, 20) + TLineScreen::Click(30, 10, "right"));
  screen.Run(98);
  EXPECT_TRUE(screen.Layer().empty());
  ExpectRecords(screen.Read(kVectorStoreName), {Rec(kRecContourStart, 10, 10), Rec(kRecLinePoint, 15, 10)});
}

TEST(ArcCommands, TangentArcAfterAHorizontalSegment) {
  TLineScreen screen;
  screen.Write(GetCurrentLayerFileName(), {Rec(kRecContourStart, 0, 0), Rec(kRecLinePoint, 10, 0)});
  screen.UseScript(TLineScreen::Typed("20 10"));
  screen.Run(99);
  const std::vector<TVectorRecord> line = screen.Layer();
  ASSERT_GT(line.size(), 4u);
  // Drops the start of the segment so that the arc's own start (10, 0) becomes record 0, the one
  // ExpectOnCircle skips.
  const std::vector<TVectorRecord> arc(line.begin() + 1, line.end());
  ExpectOnCircle(arc, 10, 10, 10, 0.01);
  // The first points leave along +x and bend to the left.
  const double x2 = line[2].x, y2 = line[2].y;
  EXPECT_GT(x2, 10);
  EXPECT_GE(y2, 0);
  // A straight line to the end would climb with slope 1. The first piece of the arc has the slope
  // tan(step / 2), so the limit of 0.5 holds for steps up to about 53 degrees.
  EXPECT_LT(y2, 0.5 * (x2 - 10));
  EXPECT_NEAR(line.back().x, 20, 0.01);
  EXPECT_NEAR(line.back().y, 10, 0.01);
}

TEST(ArcCommands, TangentArcAfterARecordFormArcIsRefusedUntilAFurtherPoint) {
  TLineScreen screen;
  screen.Write(GetCurrentLayerFileName(), {Rec(kRecContourStart, 0, 0), Rec(kRecLinePoint, 10, 0)});
  screen.UseScript(TLineScreen::Typed("20 10"));
  screen.Run(220);
  // Start, segment end, arc record and arc end: the two records an arc adds in this form are what
  // the next run finds at the end of the layer.
  const std::vector<TVectorRecord> first = screen.Layer();
  ASSERT_EQ(first.size(), 4u);
  EXPECT_EQ(first[2].type, kRecArc);
  EXPECT_NEAR(first[2].x, 10, 0.01);
  EXPECT_NEAR(first[3].x, 20, 0.01);
  EXPECT_NEAR(first[3].y, 10, 0.01);
  // Right after the arc the record before the last is the arc record.
  uitest::Script(screen, "key Enter\n");
  screen.Run(220);
  EXPECT_EQ(screen.Layer().size(), 4u);
  EXPECT_TRUE(TranscriptShows(screen, "Kein Segment"));
  // One line point further it is accepted.
  uitest::Script(screen, TLineScreen::Typed("5 0") + TLineScreen::Typed("35 20"));
  // Command 114 takes the first typed entry as a plain point, so the last two records form a
  // segment again; 220 then takes the second. The count is 4 + 1 + 2 = 7, with the new arc record
  // at index 5.
  screen.Run(114);
  screen.Run(220);
  const std::vector<TVectorRecord> last = screen.Layer();
  ASSERT_EQ(last.size(), 7u);
  EXPECT_EQ(last[5].type, kRecArc);
  EXPECT_NEAR(last[6].x, 35, 0.01);
  EXPECT_NEAR(last[6].y, 20, 0.01);
}

TEST(ArcCommands, DeletingTheLastPointTakesAnArcRecordWithItsEnd) {
  TLineScreen screen;
  const std::vector<TVectorRecord> drawn = {Rec(kRecContourStart, 0, 0), Rec(kRecLinePoint, 10, 0),
                                            TVectorRecord{kRecArc, 10, float(3 * kPi / 2), float(kPi / 2)},
                                            Rec(kRecLinePoint, 20, 10)};
  screen.Write(GetCurrentLayerFileName(), drawn);
  // An arc record and the point behind it belong together, so 229 removes both in one step and
  // leaves the segment before them.
  screen.Run(229);
  ExpectRecords(screen.Layer(), {Rec(kRecContourStart, 0, 0), Rec(kRecLinePoint, 10, 0)});
  screen.Run(229);  // a plain point alone
  ExpectRecords(screen.Layer(), {Rec(kRecContourStart, 0, 0)});
  screen.Write(GetCurrentLayerFileName(), drawn);
  // On the same contour 91 removes just the end point, and the arc record becomes the last one.
  screen.Run(91);  // the plain command takes one record
  ExpectRecords(screen.Layer(), {drawn[0], drawn[1], drawn[2]});
}

// --- two-point arcs and half circles -------------------------------------------------------------

class TTwoPointScreen : public TLineScreen {
 public:
  // The pointer gets a fixed place before a test builds its script, and (20, 20) is the point from
  // which the arcs of these tests start.
  TTwoPointScreen() {
    MouseX = 300;
    MouseY = 300;
    Write(GetCurrentLayerFileName(), {Rec(kRecContourStart, 20, 20)});
  }
  // Fills the popup with the program's own function and works out the click from that list, so the
  // place follows the entries. Entries 1 to 4 are the arc kinds, 5 is the half circle.
  static std::string Pick(int entry) {
    TPopupList list;
    std::string help[kPopupHelpLines];
    FillTwoPointArcPopup(list, help);
    return PopupEntryClick(list, entry);
  }
};

TEST(ArcCommands, TwoPointArcKinds) {
  // The chord (20, 20)-(30, 20) with radius 10: the centre 8.66 above or below.
  const struct { int kind; double lowest, highest; } cases[] = {
      {1, 20, 38.66}, {2, 20, 21.34}, {3, 18.66, 20}, {4, 1.34, 20}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind);
    TTwoPointScreen screen;
    // The order is fixed by the command: the kind from the popup, then the radius, then the end
    // point.
    screen.UseScript(TTwoPointScreen::Pick(c.kind) + TLineScreen::Typed("10") + TLineScreen::Typed("30 20"));
    screen.Run(134);
    const std::vector<TVectorRecord> line = screen.Layer();
    ASSERT_GT(line.size(), 3u);
    double lowest = 20, highest = 20;
    for (const TVectorRecord& r : line) {
      lowest = std::min<double>(lowest, r.y);
      highest = std::max<double>(highest, r.y);
    }
    EXPECT_NEAR(lowest, c.lowest, 0.05);
    EXPECT_NEAR(highest, c.highest, 0.05);
    EXPECT_NEAR(line.back().x, 30, 0.001);
    EXPECT_NEAR(line.back().y, 20, 0.001);
  }
}

TEST(ArcCommands, TwoPointArcNeedsOneRadiusAndToleratesALongChord) {
  TTwoPointScreen screen;
  // Enter without a number is refused; the paced Enter behind it answers the message.
  screen.UseScript(TTwoPointScreen::Pick(1) + "wait 1\nkey Enter\n" + uitest::Paced("key Enter\n"));
  screen.Run(134);
  ExpectRecords(screen.Layer(), {Rec(kRecContourStart, 20, 20)});
  EXPECT_TRUE(TranscriptShows(screen, "Bitte genau einen Radius"));

  // Radius 3 for a chord of 10: the arc about the chord's middle.
  screen.UseScript(TTwoPointScreen::Pick(2) + TLineScreen::Typed("3") + TLineScreen::Typed("30 20"));
  // The layer still holds just the start point, since the refused run wrote nothing. The circle
  // checked below has its centre one radius from the start, at (23, 20), and reaches no further
  // than x = 26, so the end (30, 20) is not expected in the line.
  screen.Run(134);
  const std::vector<TVectorRecord> line = screen.Layer();
  ASSERT_GT(line.size(), 2u);
  ExpectAllFinite(line);
  // A half circle of that radius from the start towards the end point.
  ExpectOnCircle(line, 23, 20, 3, 0.01);
}

TEST(ArcCommands, HalfCircleWrittenOnlyOnAConfirmedEntry) {
  // Scripts made once the screen stands: clicks depend on its drawing area.
  const struct { const char* name; std::string (*script)(); bool written; } cases[] = {
      {"left click", [] { return TLineScreen::Click(20, 25); }, true},
      {"typed point and Enter", [] { return TLineScreen::Typed("20 25"); }, true},
      {"right click", [] { return TLineScreen::Click(20, 25, "right"); }, false},
      {"Esc", [] { return std::string("wait 1\nkey Esc\n"); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TTwoPointScreen screen;
    screen.UseScript(TTwoPointScreen::Pick(5) + c.script());
    screen.Run(134);
    if (!c.written) {
      // Nothing written; the cancel selected the contour as it was.
      EXPECT_TRUE(screen.Layer().empty());
      ExpectRecords(screen.Read(kVectorStoreName), {Rec(kRecContourStart, 20, 20)});
      continue;
    }
    // Start angle 0, cursor 5 above: counter-clockwise about (15, 20) to (10, 20).
    const std::vector<TVectorRecord> line = screen.Layer();
    ASSERT_GT(line.size(), 3u);
    ExpectOnCircle(line, 15, 20, 5, 0.001);
    // The circle check alone would also accept the lower half; this keeps the arc above its
    // diameter, as a counter-clockwise turn from angle 0 must be.
    for (const TVectorRecord& r : line) EXPECT_GE(double(r.y), 20 - 0.001);
    EXPECT_NEAR(line.back().x, 10, 0.001);
    EXPECT_NEAR(line.back().y, 20, 0.001);
  }
}

TEST(ArcCommands, ArcPopupRunsTheArcByNumbers) {
  TLineScreen screen;
  std::string help[kPopupHelpLines];
  const TPopupList list = ArcPopupAfterAStart(screen, help);
  EXPECT_LE(list.captions[0].size(), 19u);
  // Entry 2 of the popup takes the same three numbers as command 125 and must give the same
  // quarter circle about the origin.
  screen.UseScript(PopupEntryClick(list, 2) + TLineScreen::Typed("10 0 90"));
  screen.Run(133);
  const std::vector<TVectorRecord> line = screen.Layer();
  ASSERT_GT(line.size(), 3u);
  ExpectOnCircle(line, 0, 0, 10, 0.001);
  EXPECT_NEAR(line.back().x, 0, 0.001);
  EXPECT_NEAR(line.back().y, 10, 0.001);
}

// A layer that holds only its start point has no segment for the arc to
// continue: both forms say so with message 18 and write nothing, as after
// an arc record (the command does not end without a word).
TEST(ArcCommands, TangentArcOnALoneStartPointIsRefusedWithItsMessage) {
  for (int code : {99, 220}) {
    TLineScreen screen;
    screen.Write(GetCurrentLayerFileName(), {Rec(kRecContourStart, 3, 4)});
    // The Enter is for the message box; no end point is scripted, because the refusal comes before
    // one is asked for.
    uitest::Script(screen, "key Enter\n");
    screen.Run(code);
    const std::vector<TVectorRecord> layer = screen.Layer();
    ASSERT_EQ(layer.size(), 1u) << code;
    EXPECT_EQ(layer[0].type, kRecContourStart) << code;
    EXPECT_TRUE(TranscriptShows(screen, "Kein Segment")) << code;
  }
}

}  // namespace

}  // namespace arc_constructions_test

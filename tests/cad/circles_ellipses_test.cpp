// Circles and ellipses run by typed values and clicks: start point, turning
// sense and exact closing in line form, the four records of the record form,
// the shapes from two points, and the refusal of a radius of 0.
#include "cad/circles_ellipses.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "cad/construction_frame.h"
#include "cad/construction_screen.h"
#include "model/vector_store.h"

namespace circles_ellipses_test {

namespace {
using namespace cadtest;

// Angles in the expected arc records are radians held as floats, so the constants are rounded to
// float before the comparison.
constexpr float kPiF = float(std::numbers::pi);
constexpr float kTwoPiF = float(2 * std::numbers::pi);

TPointRecord Pt(float x, float y) { return TPointRecord{kRecLinePoint, x, y}; }

// The written line form of an ellipse: start first, the rest on the
// ellipse, the last exactly on the start; the turning sense by its area.
void ExpectLineEllipse(const std::vector<TVectorRecord>& records, double cx, double cy, double rx, double ry,
                       float sx, float sy, bool counterClockwise) {
  // ASSERT_GT leaves only this helper, not the calling test. It keeps records[0] and
  // records.back() below from reading an empty vector.
  ASSERT_GT(records.size(), 8u);
  EXPECT_EQ(records[0].type, kRecContourStart);
  EXPECT_NEAR(records[0].x, sx, 0.001);
  EXPECT_NEAR(records[0].y, sy, 0.001);
  // The loop begins at 1 because only the first record may be a contour start; a second start
  // further on fails the type check, so the ellipse has to be one unbroken contour.
  for (size_t i = 1; i < records.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "record " << i);
    EXPECT_EQ(records[i].type, kRecLinePoint);
    // Dividing by the radii maps the ellipse onto the unit circle: with centre (0, 10) and radii
    // 10, the point (10, 10) gives u = 1, v = 0. Squaring drops the sign of the radii, but neither
    // may be 0.
    const double u = (records[i].x - cx) / rx, v = (records[i].y - cy) / ry;
    EXPECT_NEAR(u * u + v * v, 1.0, 0.001);
  }
  EXPECT_EQ(float(records.back().x), float(records[0].x)) << "the last point lies exactly on the start";
  EXPECT_EQ(float(records.back().y), float(records[0].y));
  // The sign carries the turning sense, positive for counter-clockwise. The size check also
  // catches a contour that runs round twice: radii 10 and 5 give about 157, so 141 to 173 passes
  // and a double turn near 314 fails.
  const double area = SignedArea(records);
  // The sampled polygon lies inside the ellipse, a few per cent short of its area.
  EXPECT_NEAR(std::fabs(area), std::numbers::pi * std::fabs(rx * ry), 0.1 * std::numbers::pi * std::fabs(rx * ry));
  EXPECT_EQ(area > 0, counterClockwise);
}

TEST(EllipseShapes, FromTheAnchorAndTheCursor) {
  const struct { int kind; TPointRecord anchor, cursor; float sx, sy; double rx, ry; } cases[] = {
      {kCircleByCentre, Pt(0, 0), Pt(3, 4), 5, 0, 5, 5},
      {kCircleByDiameter, Pt(0, 0), Pt(20, 0), 20, 0, 10, 10},
      {kCircleByDiameter, Pt(0, 0), Pt(0, 0), 0, 0, 0, 0},       // not moved yet: the start is the first point
      {kEllipseByCentre, Pt(50, 50), Pt(40, 55), 40, 50, -10, 5},  // up-left: start left of the centre
      {kEllipseInBox, Pt(0, 0), Pt(20, 10), 20, 5, 10, 5},
      {kEllipseInBox, Pt(20, 0), Pt(0, 10), 0, 5, -10, 5},
  };
  // Radii keep their sign, and the start is the centre moved by rx along x. The box from (20, 0)
  // to (0, 10) has its centre at (10, 5) and rx = (0 - 20) / 2 = -10, hence the start (0, 5). A
  // circle through (3, 4) has radius 5 and starts at (5, 0), not at the cursor.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " to " << double(c.cursor.x) << ", " << double(c.cursor.y));
    TEllipseShape shape;
    ComputeEllipseShape(c.kind, c.anchor, c.cursor, shape);
    EXPECT_FLOAT_EQ(shape.start.x, c.sx);
    EXPECT_FLOAT_EQ(shape.start.y, c.sy);
    EXPECT_DOUBLE_EQ(shape.rx, c.rx);
    EXPECT_DOUBLE_EQ(shape.ry, c.ry);
  }
  TEllipseShape typed;
  // A circle takes one typed value for both radii: the 0 passed as the second value is not used,
  // and ry becomes -4 like rx.
  ComputeTypedEllipseShape(kCircleByCentre, Pt(1, 2), -4, 0, typed);
  EXPECT_FLOAT_EQ(typed.start.x, -3);  // a negative radius starts left of the centre
  EXPECT_DOUBLE_EQ(typed.ry, -4);
  ComputeTypedEllipseShape(kEllipseInBox, Pt(0, 0), 20, 10, typed);
  EXPECT_FLOAT_EQ(typed.start.x, 20);
  EXPECT_FLOAT_EQ(typed.start.y, 5);
}

TEST(CircleCommands, CircleByCentreWithATypedRadius) {
  TLineScreen screen;
  screen.UseScript(TLineScreen::Typed("0 0") + TLineScreen::Typed("10"));
  screen.Run(100);
  ExpectLineEllipse(screen.Layer(), 0, 0, 10, 10, 10, 0, true);
}

// The record form stores radii without sign and moves the signs into the arc record. A negative rx
// makes the start angle pi instead of 0, and the sweep has the sign of rx * ry: -10 and 5 give pi
// and -2 pi, while a typed radius of -10 negates both and keeps +2 pi.
TEST(CircleCommands, RecordFormOfCirclesAndEllipses) {
  // Scripts made once the screen stands: clicks depend on its drawing area.
  const struct { int code; std::string (*script)(); std::vector<TVectorRecord> want; } cases[] = {
      {227, [] { return TLineScreen::Typed("0 0") + TLineScreen::Typed("10"); },
       {Rec(kRecContourStart, 10, 0), TVectorRecord{kRecEllipseRadii, 10, 10, -1},
        TVectorRecord{kRecEllipticArc, 0, kTwoPiF, 0}, Rec(kRecLinePoint, 10, 0)}},
      {227, [] { return TLineScreen::Typed("0 0") + TLineScreen::Typed("-10"); },
       {Rec(kRecContourStart, -10, 0), TVectorRecord{kRecEllipseRadii, 10, 10, -1},
        TVectorRecord{kRecEllipticArc, kPiF, kTwoPiF, 0}, Rec(kRecLinePoint, -10, 0)}},
      {228, [] { return TLineScreen::Typed("0 0") + TLineScreen::Typed("20 0"); },
       {Rec(kRecContourStart, 20, 0), TVectorRecord{kRecEllipseRadii, 10, 10, -1},
        TVectorRecord{kRecEllipticArc, 0, kTwoPiF, 0}, Rec(kRecLinePoint, 20, 0)}},
      {234, [] { return TLineScreen::Typed("50 50") + TLineScreen::Click(40, 55); },
       {Rec(kRecContourStart, 40, 50), TVectorRecord{kRecEllipseRadii, 10, 5, -1},
        TVectorRecord{kRecEllipticArc, kPiF, -kTwoPiF, 0}, Rec(kRecLinePoint, 40, 50)}},
      {235, [] { return TLineScreen::Typed("20 0") + TLineScreen::Typed("0 10"); },
       {Rec(kRecContourStart, 0, 5), TVectorRecord{kRecEllipseRadii, 10, 5, -1},
        TVectorRecord{kRecEllipticArc, kPiF, -kTwoPiF, 0}, Rec(kRecLinePoint, 0, 5)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "code " << c.code);
    TLineScreen screen;
    // An older contour stays; the new one closes on its own start.
    screen.Write(GetCurrentLayerFileName(), {Rec(kRecContourStart, 100, 100), Rec(kRecLinePoint, 110, 100)});
    screen.UseScript(c.script());
    // The beep count runs on across cases, so it is read just before the command and only the
    // increase is checked.
    const int beeps = plat::BeepCount();
    screen.Run(c.code);
    std::vector<TVectorRecord> want = {Rec(kRecContourStart, 100, 100), Rec(kRecLinePoint, 110, 100)};
    want.insert(want.end(), c.want.begin(), c.want.end());
    const std::vector<TVectorRecord> got = screen.Layer();
    ExpectRecords(got, want);
    // Two older records plus four new ones; this guards the indexes below, where 2 is the new
    // contour's start and 5 its end point.
    ASSERT_EQ(got.size(), 6u);
    EXPECT_EQ(float(got[5].x), float(got[2].x)) << "the end is exactly the start";
    EXPECT_EQ(float(got[5].y), float(got[2].y));
    EXPECT_GT(plat::BeepCount(), beeps) << "the closed contour flashes";
  }
}

TEST(CircleCommands, LineFormEllipsesAndCircleOnADiameter) {
  const struct { int code; std::string (*script)(); double cx, cy, rx, ry; float sx, sy; bool ccw; } cases[] = {
      {96, [] { return TLineScreen::Typed("50 50") + TLineScreen::Click(40, 55); }, 50, 50, 10, 5, 40, 50, false},
      {96, [] { return TLineScreen::Typed("50 50") + TLineScreen::Typed("8 -4"); }, 50, 50, 8, 4, 58, 50, false},
      {97, [] { return TLineScreen::Typed("0 0") + TLineScreen::Typed("20 10"); }, 10, 5, 10, 5, 20, 5, true},
      {97, [] { return TLineScreen::Typed("20 0") + TLineScreen::Typed("0 10"); }, 10, 5, 10, 5, 0, 5, false},
      {101, [] { return TLineScreen::Typed("0 0") + TLineScreen::Typed("0 20"); }, 0, 10, 10, 10, 10, 10, true},
  };
  // The table gives radii as magnitudes and leaves their signs to the start point and ccw. For
  // code 96 a typed pair is the radii themselves, so 8 and -4 start at (58, 50) and turn
  // clockwise, whereas a click is a point: (40, 55) seen from (50, 50) gives -10 and 5.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "code " << c.code << " start " << c.sx << ", " << c.sy);
    TLineScreen screen;
    screen.UseScript(c.script());
    screen.Run(c.code);
    ExpectLineEllipse(screen.Layer(), c.cx, c.cy, c.rx, c.ry, c.sx, c.sy, c.ccw);
  }
}

TEST(CircleCommands, ARadiusOfZeroOrBeyondTheDrawingIsRefused) {
  const struct { int code; std::string (*script)(); } cases[] = {
      {100, [] { return TLineScreen::Typed("0 0") + TLineScreen::Typed("0"); }},
      {227, [] { return TLineScreen::Typed("0 0") + TLineScreen::Typed("0"); }},
      {96, [] { return TLineScreen::Typed("50 50") + TLineScreen::Typed("5 0"); }},
      {234, [] { return TLineScreen::Typed("50 50") + TLineScreen::Typed("0 5"); }},
      {235, [] { return TLineScreen::Typed("20 0") + TLineScreen::Typed("30 0"); }},
      {101, [] { return TLineScreen::Typed("20 0") + TLineScreen::Typed("20 0"); }},
      // A radius whose circle leaves the float range.
      {227, [] { return TLineScreen::Typed("0 0") + TLineScreen::Typed("3*100000000000*100000000000*100000000000*100000"); }},
  };
  // One zero radius is enough for a refusal: the box from (20, 0) to (30, 0) has width but no
  // height. The last case types 3e38, which still fits a float (limit about 3.4e38), but the
  // circle's full width of 6e38 does not.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "code " << c.code);
    TLineScreen screen;
    screen.Write(GetCurrentLayerFileName(), {Rec(kRecContourStart, 100, 100), Rec(kRecLinePoint, 110, 100)});
    // The refused value is followed by one more Enter, which the accepted inputs in the other
    // tests do not need.
    screen.UseScript(c.script() + "key Enter\n");
    screen.Run(c.code);
    ExpectRecords(screen.Layer(), {Rec(kRecContourStart, 100, 100), Rec(kRecLinePoint, 110, 100)});
    // An unchanged layer alone could also mean that the script never reached the radius; the
    // message shows that the value was read and turned down.
    EXPECT_TRUE(TranscriptShows(screen, "Radius oder H"));
  }
}

TEST(CircleCommands, CancelledRadiusWritesNothing) {
  TLineScreen screen;
  screen.Write(GetCurrentLayerFileName(), {Rec(kRecContourStart, 100, 100), Rec(kRecLinePoint, 110, 100)});
  screen.UseScript(TLineScreen::Typed("0 0") + TLineScreen::Click(30, 30, "right"));
  screen.Run(100);
  // Nothing of the circle; the right button selected the last contour.
  EXPECT_TRUE(screen.Layer().empty());
  // Finding the old contour in the store shows that it was moved there and not lost, and that no
  // part of the circle came with it.
  ExpectRecords(screen.Read(kVectorStoreName), {Rec(kRecContourStart, 100, 100), Rec(kRecLinePoint, 110, 100)});
}

}  // namespace

}  // namespace circles_ellipses_test

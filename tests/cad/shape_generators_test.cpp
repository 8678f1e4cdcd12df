// Shape generators: the outlines of the slots, the rectangles with special
// corners, the ellipse and the rhombus (place, direction, closing, buffer
// limit), the refusals of impossible slots and corners, and the dialogs run
// with scripted keys.
#include "cad/shape_generators.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "frame/math_constants.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "model/arcs_to_points.h"
#include "model/geometry_2d.h"
#include "model/vector_store.h"
#include "support/param_image.h"
#include "ui/ui_screen.h"
#include "support/arc_sampler_settings.h"

namespace shape_generators_test {

namespace {

// Signed area (shoelace): positive counter-clockwise.
double SignedArea(const std::vector<TVectorRecord>& r) {
  // Adds twice the area and halves it at the end. A box from (0, 0) to (2, 1) run
  // counter-clockwise adds 0 + 2 + 2 + 0 = 4, so its area is 2; run the other way it gives -2. The
  // contour must be closed, since no side is added from the last record back to the first.
  double a = 0.0;
  for (size_t i = 0; i + 1 < r.size(); ++i) a += double(r[i].x) * r[i + 1].y - double(r[i + 1].x) * r[i].y;
  return a / 2.0;
}

// A closed contour as the generators promise it: a start, line points, z 0,
// the last point exactly the first, nothing not finite.
void ExpectClosedContour(const std::vector<TVectorRecord>& r) {
  ASSERT_GE(r.size(), 4u);
  // The generators fill a buffer of fixed size, so a contour longer than it is a failure even when
  // its shape is right.
  ASSERT_LE(r.size(), size_t(kShapeBufferRecords));
  EXPECT_EQ(r.front().type, kRecContourStart);
  // Starts behind the first record: a second contour start among the rest, for instance from a
  // buffer that was not emptied, fails here.
  for (size_t i = 1; i < r.size(); ++i) {
    EXPECT_EQ(r[i].type, kRecLinePoint) << "record " << i;
    EXPECT_EQ(float(r[i].z), 0.0f);
    ASSERT_TRUE(std::isfinite(r[i].x) && std::isfinite(r[i].y)) << "record " << i;
  }
  EXPECT_EQ(float(r.back().x), float(r.front().x));
  EXPECT_EQ(float(r.back().y), float(r.front().y));
}

TExtentsPair ExtentOf(const std::vector<TVectorRecord>& r) {
  // The limits start inside out, so that the first point replaces all four. With no records the
  // pair comes back still inside out, with its minimum above its maximum.
  TExtentsPair e{{0, 1e9f, 1e9f}, {0, -1e9f, -1e9f}};
  for (const TVectorRecord& p : r) {
    const float x = p.x, y = p.y;
    e.minCorner.x = std::min(float(e.minCorner.x), x);
    e.minCorner.y = std::min(float(e.minCorner.y), y);
    e.maxCorner.x = std::max(float(e.maxCorner.x), x);
    e.maxCorner.y = std::max(float(e.maxCorner.y), y);
  }
  return e;
}

bool HasPoint(const std::vector<TVectorRecord>& r, double x, double y) {
  // Looks for a record at the place, within a thousandth; a side that merely passes through the
  // point does not count.
  return std::any_of(r.begin(), r.end(), [&](const TVectorRecord& p) { return std::hypot(p.x - x, p.y - y) < 1e-3; });
}

TShapeBoxParams Box(float w, float h, float corner, uint8_t reference, float x, float y, float angle) {
  TShapeBoxParams p;
  // Clears the whole block and not just the named fields, because the dialog tests store it byte
  // for byte.
  std::memset(&p, 0, sizeof p);
  p.width = w;
  p.height = h;
  p.corner = corner;
  p.reference = reference;
  p.x = x;
  p.y = y;
  p.angle = angle;
  return p;
}

// A circular slot about its circle's centre; the other fields 0.
TSlotParams CentredSlot(float radius, float width) {
  TSlotParams p;
  std::memset(&p, 0, sizeof p);
  p.reference = kSlotAtCentre;
  p.radius = radius;
  p.width = width;
  return p;
}

// The test framework builds a new object for each test, so the arc sampling is set before the body
// runs and the point numbers do not depend on settings of an earlier test.
class ShapeGenerators : public ::testing::Test {
 protected:
  TArcSamplerSettings arcs_{16, 3.8f, 60.0f};
};

// --- slots ------------------------------------------------------------------------------------

TEST_F(ShapeGenerators, StraightSlotRunsClockwiseRoundItsEnds) {
  std::vector<TVectorRecord> r;
  // The arguments after the buffer are the angle, the width and the length over all. The straight
  // part is 30 - 10 = 20 long, so the contour starts at (-10, 5), the left end of the upper side.
  BuildStraightSlot(r, 0.0, 10.0, 30.0, 0.0, 0.0);
  ExpectClosedContour(r);
  EXPECT_NEAR(r[0].x, -10, 1e-4);
  EXPECT_NEAR(r[0].y, 5, 1e-4);
  EXPECT_NEAR(r[1].x, 10, 1e-4);
  EXPECT_NEAR(r[1].y, 5, 1e-4);
  // The right end arc reaches (10, -5), the straight side runs to (-10, -5).
  size_t right = 0;
  // Finds the record where the right end arc meets the lower side. It stays 0 when no record is
  // there, and the check below then fails.
  for (size_t i = 1; i < r.size(); ++i)
    if (std::hypot(r[i].x - 10, r[i].y + 5) < 1e-4) right = i;
  // Records 0 and 1 are the upper side, so an index above 2 means that at least one arc point lies
  // between it and the lower side.
  ASSERT_GT(right, 2u) << "points of the right end arc come first";
  EXPECT_NEAR(r[right + 1].x, -10, 1e-4);
  EXPECT_NEAR(r[right + 1].y, -5, 1e-4);
  for (size_t i = 2; i < right; ++i) EXPECT_GT(float(r[i].x), 10 - 1e-4) << "right end arc at " << i;
  for (size_t i = right + 2; i + 1 < r.size(); ++i) EXPECT_LT(float(r[i].x), -10 + 1e-4) << "left end arc at " << i;
  // Every point lies 5 from the centre line (-10, 0)..(10, 0).
  for (const TVectorRecord& p : r)
    EXPECT_NEAR(DistancePointToSegment(p.x, p.y, -10, 0, 10, 0), 5.0, 1e-3) << p.x << ", " << p.y;
  // A 20 x 10 middle and two half circles of radius 5 make about 278.5. The tolerance leaves room
  // for the chords, which cut a little off the round ends.
  EXPECT_NEAR(SignedArea(r), -(20 * 10 + kPi * 25), 1.0);  // clockwise
}

TEST_F(ShapeGenerators, StraightSlotTurnsAboutItsCentre) {
  std::vector<TVectorRecord> r;
  // The last two arguments are the centre's y and then its x: 20, 10 puts the slot at (10, 20), as
  // the centre line from (10, 10) to (10, 30) shows.
  BuildStraightSlot(r, kPi / 2, 10.0, 30.0, 20.0, 10.0);
  ExpectClosedContour(r);
  // The unturned first point (-10, 5) becomes (-5, -10) after a quarter turn; added to the centre
  // (10, 20) it is (5, 10).
  EXPECT_NEAR(r[0].x, 10 - 5, 1e-3);
  EXPECT_NEAR(r[0].y, 20 - 10, 1e-3);
  for (const TVectorRecord& p : r)
    EXPECT_NEAR(DistancePointToSegment(p.x, p.y, 10, 10, 10, 30), 5.0, 1e-3) << p.x << ", " << p.y;
  EXPECT_LT(SignedArea(r), 0.0);
}

TEST_F(ShapeGenerators, CircularSlotSpansItsAngleWithItsEnds) {
  std::vector<TVectorRecord> r;
  ASSERT_TRUE(BuildCircularSlot(r, kPi / 2, kPi / 2, 10.0, 50.0, 0.0, 0.0));
  ExpectClosedContour(r);
  // Both start outside the range of atan2, so the first point sets them. The slot lies about 90
  // degrees, away from the jump at 180, so plain minimum and maximum are enough.
  double lowest = 360, highest = -360;
  for (const TVectorRecord& p : r) {
    const double a = std::atan2(p.y, p.x) / kDegree;
    lowest = std::min(lowest, a);
    highest = std::max(highest, a);
    // Every point lies 5 from the centre line of radius 50, within the caps.
    const double d = std::fabs(std::hypot(p.x, p.y) - 50.0);
    // The angle is measured to the outermost reach of the round ends, so their centres lie inside
    // it by asin(5 / 50) = 5.74 degrees: at 129.26 and 50.74 instead of 135 and 45.
    const double t = std::asin(0.1);
    const double a1 = kPi / 2 + kPi / 4 - t, a2 = kPi / 2 - kPi / 4 + t;
    const double toEnd = std::min(std::hypot(p.x - 50 * std::cos(a1), p.y - 50 * std::sin(a1)),
                                  std::hypot(p.x - 50 * std::cos(a2), p.y - 50 * std::sin(a2)));
    // A point belongs either to the long arcs of radius 45 and 55 or to an end circle of radius 5;
    // one match is enough.
    EXPECT_TRUE(std::fabs(d - 5.0) < 1e-3 || std::fabs(toEnd - 5.0) < 1e-3) << p.x << ", " << p.y;
  }
  // The ends are sampled, so the points need not hit the exact place of contact at 45 and 135
  // degrees; hence the wide tolerance.
  EXPECT_NEAR(lowest, 45.0, 0.3);
  EXPECT_NEAR(highest, 135.0, 0.3);
  EXPECT_LT(SignedArea(r), 0.0);
}

TEST_F(ShapeGenerators, CircularSlotValuesByModeAndImpossibleSlotsRefused) {
  TSlotParams base = CentredSlot(50, 10);
  base.middle = 90;
  base.span = 90;
  base.start = 135;
  base.end = 45;
  base.length = 40;
  const double t = std::asin(0.1) / kDegree;
  // Start 135 with span 90 gives the middle 90, so the span runs clockwise from the start. By
  // length, the end centres lie (40 - 10) / 2 = 15 off the middle line: asin(15 / 50) = 17.46
  // degrees, plus 5.74 for the round end, doubled, makes 46.39.
  const struct {
    uint8_t mode;
    float width, length, span;
    bool ok;
    double spanDegrees, middleDegrees;
  } cases[] = {
      {kSlotMiddleSpan, 10, 40, 90, true, 90, 90},
      {kSlotStartSpan, 10, 40, 90, true, 90, 90},
      {kSlotStartEnd, 10, 40, 90, true, 90, 90},
      {kSlotMiddleLength, 10, 40, 90, true, 2 * (std::asin(15.0 / 50) / kDegree + t), 90},
      {kSlotMiddleSpan, 100, 40, 90, false, 0, 0},      // width the diameter
      {kSlotMiddleSpan, 120, 40, 90, false, 0, 0},      // wider than the circle
      {kSlotMiddleLength, 10, 120, 90, false, 0, 0},    // (L - w)/2 = 55 > R
      {kSlotMiddleSpan, 10, 40, 11.4f, false, 0, 0},    // less than the caps' own 11.48 degrees
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << int(c.mode) << " width " << c.width << " length " << c.length
                                    << " span " << c.span);
    TSlotParams p = base;
    p.mode = c.mode;
    p.width = c.width;
    p.length = c.length;
    p.span = c.span;
    double span = -1, middle = -1, cx = -1, cy = -1;
    ASSERT_EQ(ComputeCircularSlot(p, span, middle, cx, cy), c.ok);
    // A stray record is put in first, so an empty buffer afterwards shows that the builder cleared
    // it.
    std::vector<TVectorRecord> r{TVectorRecord{kRecLinePoint, 1, 1, 0}};
    // A refused case has no computed span, so a quarter turn stands in and the builder is tried on
    // the width alone.
    const bool built = BuildCircularSlot(r, c.ok ? span : kPi / 2, kPi / 2, c.width, 50, 0, 0);
    if (!c.ok) {
      // Of the refused cases just those as wide as the diameter 100 or wider are impossible for
      // the builder too. The others fail by their length or span, which this call does not
      // receive.
      if (c.width >= 100) {
        EXPECT_FALSE(built);
        EXPECT_TRUE(r.empty()) << "nothing, let alone NaN, in the buffer";
      }
      continue;
    }
    EXPECT_NEAR(span / kDegree, c.spanDegrees, 1e-3);
    EXPECT_NEAR(middle / kDegree, c.middleDegrees, 1e-3);
    EXPECT_TRUE(built);
    ExpectClosedContour(r);
  }
  // The middle of the slot as reference: the centre lies R below it at middle angle 90.
  TSlotParams p = base;
  p.mode = kSlotMiddleSpan;
  p.reference = kSlotAtMiddle;
  p.x = 5;
  p.y = 70;
  double span = 0, middle = 0, cx = 0, cy = 0;
  ASSERT_TRUE(ComputeCircularSlot(p, span, middle, cx, cy));
  // At the middle angle 90 the slot's middle (5, 70) is straight above the circle's centre, so the
  // centre is 70 - 50 = 20 in y and keeps its x.
  EXPECT_NEAR(cx, 5, 1e-4);
  EXPECT_NEAR(cy, 20, 1e-4);
}

// --- boxes --------------------------------------------------------------------------------------

TEST_F(ShapeGenerators, ReferencePointPlacesTheBoxOfEveryShape) {
  // The references count in rows from the top left: 1 and 3 are the upper corners, 5 the centre, 6
  // the middle of the right side, 7 the lower left corner and 8 the middle of the lower side. x0
  // and y0 are the box's lower left corner when the reference lies at the origin.
  const struct {
    uint8_t reference;
    float x0, y0;
  } cases[] = {{5, -10, -5}, {7, 0, 0}, {8, -10, 0}, {1, 0, -10}, {3, -20, -10}, {6, -20, -5}};
  for (const auto& c : cases) {
    const TShapeBoxParams p = Box(20, 10, 2, c.reference, 0, 0, 0);
    std::vector<TVectorRecord> shapes[3];
    BuildCornerRectangle(p, kRectCornerChamfer, shapes[0]);
    BuildBoxEllipse(p, shapes[1]);
    BuildRhombus(p, shapes[2]);
    // All three shapes touch the four sides of their box, so one expected extent serves for each.
    // The ellipse does so at sampled points, which is why the tolerance is wider than for straight
    // outlines.
    for (int s = 0; s < 3; ++s) {
      SCOPED_TRACE(testing::Message() << "reference " << int(c.reference) << " shape " << s);
      ExpectClosedContour(shapes[s]);
      const TExtentsPair e = ExtentOf(shapes[s]);
      EXPECT_NEAR(e.minCorner.x, c.x0, 0.01);
      EXPECT_NEAR(e.minCorner.y, c.y0, 0.01);
      EXPECT_NEAR(e.maxCorner.x, c.x0 + 20, 0.01);
      EXPECT_NEAR(e.maxCorner.y, c.y0 + 10, 0.01);
    }
  }
}

TEST_F(ShapeGenerators, RotationTurnsAboutTheReferencePoint) {
  // Reference 7 at (10, 10): the 20 x 10 box turned by 90 degrees stands
  // left of the point, not about its own centre.
  const TShapeBoxParams p = Box(20, 10, 2, 7, 10, 10, 90);
  std::vector<TVectorRecord> r;
  BuildRhombus(p, r);
  ExpectClosedContour(r);
  const TExtentsPair e = ExtentOf(r);
  // Unturned, the box covers x 10..30 and y 10..20. A quarter turn about (10, 10) makes its height
  // run to the left and its width upwards: x 0..10 and y 10..30.
  EXPECT_NEAR(e.minCorner.x, 0, 1e-3);
  EXPECT_NEAR(e.maxCorner.x, 10, 1e-3);
  EXPECT_NEAR(e.minCorner.y, 10, 1e-3);
  EXPECT_NEAR(e.maxCorner.y, 30, 1e-3);
  EXPECT_TRUE(HasPoint(r, 5, 10));   // the left corner (10, 15) turned
  EXPECT_TRUE(HasPoint(r, 5, 30));
}

TEST_F(ShapeGenerators, CornerKindsAreClockwiseWithTheirCornerAreas) {
  const double w = 40, h = 20, c = 4;
  // What the four corners take off, with c = 4: a rounding 13.7 in all, an inward arc 50.3, a
  // chamfer 32 and a notch 64.
  const struct {
    int kind;
    double area;
  } cases[] = {
      {kRectCornerArc, w * h - (4 - kPi) * c * c},
      {kRectCornerInnerArc, w * h - kPi * c * c},
      {kRectCornerChamfer, w * h - 2 * c * c},
      {kRectCornerNotch, w * h - 4 * c * c},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << k.kind);
    std::vector<TVectorRecord> r;
    BuildCornerRectangle(Box(float(w), float(h), float(c), 7, 0, 0, 0), k.kind, r);
    ExpectClosedContour(r);
    // The first side climbs the left edge from the end of the lower corner to the start of the
    // upper one, which fixes both the starting point and the clockwise sense.
    EXPECT_NEAR(r[0].x, 0, 1e-5);
    EXPECT_NEAR(r[0].y, c, 1e-5);
    EXPECT_NEAR(r[1].x, 0, 1e-5);
    EXPECT_NEAR(r[1].y, h - c, 1e-5);
    // The comparison picks the two arc kinds for the wider tolerance and relies on their numbers
    // being below those of the chamfer and the notch.
    EXPECT_NEAR(-SignedArea(r), k.area, k.kind <= kRectCornerInnerArc ? 0.5 : 1e-3);
    // The sides touch the box only between the corners.
    EXPECT_TRUE(HasPoint(r, c, h));
    EXPECT_TRUE(HasPoint(r, w - c, h));
    EXPECT_TRUE(HasPoint(r, w, c));
    EXPECT_TRUE(HasPoint(r, c, 0));
    EXPECT_FALSE(HasPoint(r, 0, h)) << "no corner point";
  }
}

TEST_F(ShapeGenerators, EllipseRunsCounterClockwiseFromItsRightmostPoint) {
  std::vector<TVectorRecord> r;
  BuildBoxEllipse(Box(20, 10, 0, 5, 0, 0, 0), r);
  ExpectClosedContour(r);
  EXPECT_NEAR(r[0].x, 10, 1e-5);
  EXPECT_NEAR(r[0].y, 0, 1e-5);
  // The area is a little below the true ellipse because chords join the points. The points
  // themselves must satisfy its equation with half axes 10 and 5, hence the much finer check
  // below.
  EXPECT_NEAR(SignedArea(r), kPi * 10 * 5, 1.5);
  for (const TVectorRecord& p : r) EXPECT_NEAR(p.x * p.x / 100.0 + p.y * p.y / 25.0, 1.0, 1e-4);
}

TEST_F(ShapeGenerators, CornerSizeOfHalfTheHeightIsRefused) {
  // Two corners must leave some straight side between them: 5 + 5 uses up the height 10, and 4 + 4
  // the width 8. The limit itself is refused, 4.999 is still taken.
  EXPECT_FALSE(CornerSizeFits(20, 10, 5));
  EXPECT_FALSE(CornerSizeFits(8, 10, 4));
  EXPECT_TRUE(CornerSizeFits(20, 10, 4.999));
  std::vector<TVectorRecord> r{TVectorRecord{kRecLinePoint, 1, 1, 0}};
  BuildCornerRectangle(Box(20, 10, 5, 7, 0, 0, 0), kRectCornerArc, r);
  EXPECT_TRUE(r.empty());
}

TEST(ShapeGeneratorsLimits, FineArcsAreThinnedToFitTheBuffer) {
  TArcSamplerSettings fine(400, 3.8f, 400.0f);
  std::vector<TVectorRecord> r;
  BuildBoxEllipse(Box(400, 300, 0, 5, 0, 0, 0), r);
  ExpectClosedContour(r);
  // Together with the buffer limit checked above, this shows that the outline was thinned and not
  // cut down to a coarse polygon.
  EXPECT_GT(r.size(), 300u);
  EXPECT_NEAR(SignedArea(r), kPi * 200 * 150, 0.01 * kPi * 200 * 150);
  // The buffer still holds the ellipse; the builder has to replace it, as a contour start further
  // on would fail the check.
  BuildCornerRectangle(Box(400, 300, 100, 7, 0, 0, 0), kRectCornerArc, r);
  ExpectClosedContour(r);
  // With corner size 100 the roundings take off (4 - pi) * 10000 = 8584, leaving about 111416.
  EXPECT_NEAR(-SignedArea(r), 400 * 300 - (4 - kPi) * 1e4, 200.0);
}

// --- dialogs ------------------------------------------------------------------------------------

// Script lines each played at the program's next input wait.
std::string Paced(std::initializer_list<const char*> lines) {
  std::string script;
  for (const char* line : lines) script += std::string("wait 1\n") + line + "\n";
  return script;
}

class ShapeDialogs : public ::testing::Test {
 protected:
  // A cleared parameter image is installed before each test and the former one put back after it,
  // also when an assertion ends the test early. Values stored by one dialog thus do not reach the
  // next test.
  void SetUp() override { image_.Install(); }
  void TearDown() override { image_.Restore(); }
  std::string Transcript(const uitest::TScreen& screen) const { return screen.ReadFile("transcript.txt"); }
  // A message box with the message was shown (its plain first characters
  // found in the transcript).
  bool Shown(const uitest::TScreen& screen, int16_t number) const {
    return Transcript(screen).find("msgbox|TORV|" + GetMessageText(number, -39).substr(0, 12)) != std::string::npos;
  }
  torvtest::TZeroedParamImage image_;
  TArcSamplerSettings arcs_{16, 3.8f, 60.0f};
};

TEST_F(ShapeDialogs, StraightSlotNotLongerThanWideIsAskedAgain) {
  
  // x, y, length 10, width 10: refused; then length 30 and OK.
  uitest::TScreen screen(Paced({"text 0", "key Enter", "text 0", "key Enter", "text 10", "key Enter", "text 10",
                                "key Enter", "text 0", "key F1", "key Enter", "key Enter", "key Enter", "text 30",
                                "key F1"}));
  std::vector<TVectorRecord> r;
  // After the refusal one Enter answers the message box, two more pass x and y, and the next text
  // replaces the length.
  EnterStraightSlot(r);
  EXPECT_TRUE(Shown(screen, kMsgSlotTooShort)) << Transcript(screen);
  ExpectClosedContour(r);
  ASSERT_FALSE(r.empty());
  EXPECT_NEAR(r[0].x, -10, 1e-4);
  EXPECT_NEAR(r[0].y, 5, 1e-4);
  TSlotParams p;
  ReadSlotParams(p);
  // The width was typed just once, before the refusal, so the form came back with the refused
  // entries still in it and the second OK stored them with the new length.
  EXPECT_FLOAT_EQ(p.length, 30);
  EXPECT_FLOAT_EQ(p.width, 10);
}

TEST_F(ShapeDialogs, CancelAfterCornerRefusalEndsWithNothing) {
  // Stored before the dialog opens, so the form starts from these values and two Enters lead past
  // width and height to the corner size.
  const TShapeBoxParams stored0 = Box(20, 10, 2, 7, 0, 0, 0);
  PutParamBlock(kShapeBoxParamBlock, &stored0, sizeof stored0);
  
  // The corner size 5 is half the height: refused; the form comes back and Esc ends.
  uitest::TScreen screen(Paced({"key Enter", "key Enter", "text 5", "key F1", "key Enter", "key Esc"}));
  std::vector<TVectorRecord> r{TVectorRecord{kRecLinePoint, 1, 1, 0}};
  EnterCornerRectangle(kRectCornerArc, r);
  EXPECT_TRUE(Shown(screen, kMsgCornerTooLarge)) << Transcript(screen);
  EXPECT_NE(Transcript(screen).find("|OK"), std::string::npos) << "the box was answered, the form cancelled";
  EXPECT_TRUE(r.empty());
  TShapeBoxParams stored;
  ReadShapeBoxParams(stored);
  // The form keeps refused entries on the screen, but the parameter block still holds the 2 from
  // before the dialog.
  EXPECT_FLOAT_EQ(stored.corner, 2) << "refused values are not stored";
}

TEST_F(ShapeDialogs, F2InTheXFieldPicksTheReferencePoint) {
  const TShapeBoxParams stored0 = Box(20, 10, 2, 7, 0, 0, 0);
  PutParamBlock(kShapeBoxParamBlock, &stored0, sizeof stored0);
  // Through width, height, corner and reference to x; F2 asks the point,
  // typed as 7 8; the form comes back and OK builds there.
  uitest::TScreen screen(Paced({"key Enter", "key Enter", "key Enter", "key Enter", "key F2", "text 7 8",
                                "key Enter", "key F1"}));
  std::vector<TVectorRecord> r;
  EnterCornerRectangle(kRectCornerChamfer, r);
  ExpectClosedContour(r);
  // The picked point (7, 8) is the box's lower left corner, and the outline starts one corner size
  // above it: 8 + 2 = 10.
  EXPECT_NEAR(r[0].x, 7, 1e-4);
  EXPECT_NEAR(r[0].y, 10, 1e-4);
  TShapeBoxParams stored;
  ReadShapeBoxParams(stored);
  EXPECT_FLOAT_EQ(stored.x, 7);
  EXPECT_FLOAT_EQ(stored.y, 8);
}

TEST_F(ShapeDialogs, RhombusFormBuildsFromTheTypedValues) {
  
  // width 30, height 10, reference as it is (7), x 5, y 6, angle 0.
  uitest::TScreen screen("text 30\nkey Enter\ntext 10\nkey Enter\nkey Enter\ntext 5\nkey Enter\ntext 6\nkey Enter\n"
                   "text 0\nkey F1\n");
  std::vector<TVectorRecord> r;
  // This form has no corner row: width, height and reference are followed directly by x, y and the
  // angle.
  EnterEllipseOrRhombus(kBoxRhombus, r);
  ExpectClosedContour(r);
  ASSERT_EQ(r.size(), 5u);
  // The rhombus starts at its left corner, half the height above the reference: 6 + 10 / 2 = 11.
  // Running clockwise it passes the top, so record 2 is the right corner at 5 + 30 = 35.
  EXPECT_NEAR(r[0].x, 5, 1e-4);
  EXPECT_NEAR(r[0].y, 11, 1e-4);
  EXPECT_NEAR(r[2].x, 35, 1e-4);
  EXPECT_LT(SignedArea(r), 0.0);
}

TEST_F(ShapeDialogs, CircularSlotWiderThanItsCircleIsRefusedAndTheDialogGoesOn) {
  TSlotParams p = CentredSlot(4, 10);
  p.mode = kSlotMiddleSpan;
  p.middle = 90;
  p.span = 90;
  p.length = 30;
  PutParamBlock(kSlotParamBlock, &p, sizeof p);
  
  // OK at once: refused (width 10 on radius 4); then the radius row gets 50.
  uitest::TScreen screen("key F1\nkey Enter\n"
                   "key Enter\nkey Enter\nkey Enter\ntext 50\nkey F1\n");
  std::vector<TVectorRecord> r;
  // One Enter answers the message; three more pass the reference, x and y to reach the radius. The
  // first radius 4 allows widths below its diameter 8, so 10 is refused; 50 leaves ample room.
  EnterCircularSlot(r);
  EXPECT_TRUE(Shown(screen, kMsgSlotTooShort)) << Transcript(screen);
  ExpectClosedContour(r);
  // The whole outline, round ends included, must lie in the ring from 45 to 55 about the origin,
  // which shows that the new radius was used and the centre kept.
  for (const TVectorRecord& q : r) EXPECT_LT(std::fabs(std::hypot(q.x, q.y) - 50.0), 5.0 + 1e-3);
  TSlotParams stored;
  ReadSlotParams(stored);
  EXPECT_FLOAT_EQ(stored.radius, 50);
}

TEST_F(ShapeDialogs, CircularSlotModeKeysAndCancel) {
  TSlotParams p = CentredSlot(50, 10);
  p.mode = kSlotMiddleSpan;
  // These angles play no part in the stored mode; they are there for the second run, which
  // switches to start and end.
  p.start = 135;
  p.end = 45;
  PutParamBlock(kSlotParamBlock, &p, sizeof p);
  
  // The reference row takes "M", the mode row "E"; then Esc cancels: nothing built, nothing stored.
  uitest::TScreen screen("wait 1\ntext M\nwait 1\nkey Enter\nkey Enter\nkey Enter\nkey Enter\nkey Enter\nwait 1\ntext E\nwait 1\nkey Esc\n");
  std::vector<TVectorRecord> r{TVectorRecord{kRecLinePoint, 1, 1, 0}};
  // Five Enters lead from the reference row to the mode row. The form takes both letters before
  // Esc, so the checks below would notice changes stored while typing.
  EnterCircularSlot(r);
  EXPECT_TRUE(r.empty());
  TSlotParams stored;
  ReadSlotParams(stored);
  EXPECT_EQ(stored.reference, kSlotAtCentre);
  EXPECT_EQ(stored.mode, kSlotMiddleSpan);
  // The same keys and OK: mode 4 about the slot's middle.
  uitest::Script(screen, "wait 1\ntext M\nwait 1\nkey Enter\nkey Enter\nkey Enter\nkey Enter\nkey Enter\nwait 1\ntext E\nwait 1\nkey F1\n");
  // The cancelled run stored nothing, so the form opens with the first values again and the same
  // keys reach the same rows. The slot then runs from 135 to 45 degrees.
  EnterCircularSlot(r);
  ReadSlotParams(stored);
  EXPECT_EQ(stored.reference, kSlotAtMiddle);
  EXPECT_EQ(stored.mode, kSlotStartEnd);
  ExpectClosedContour(r);
}

}  // namespace

}  // namespace shape_generators_test

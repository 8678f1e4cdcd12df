// Rectangles, polygons, stars and the shape popup run by scripted clicks and
// typed values: the closed contours they leave in the layer file, the
// refused counts, Esc, and the popup's generated shapes.
#include "cad/shape_constructions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "cad/construction_frame.h"
#include "cad/construction_screen.h"
#include "cad/shape_generators.h"
#include "support/param_image.h"
#include "frame/math_constants.h"
#include "model/layer_files.h"
#include "model/vector_store.h"
#include "platform/system.h"
#include "tests/support/program_runner.h"
#include "ui/prompt_strip.h"
#include "frame/messages.h"
#include "view/cursor_tracking.h"
#include "support/arc_sampler_settings.h"

namespace shape_constructions_test {

namespace {
using namespace cadtest;

// Puts "wait 1" before each line, so that a key or text is played when the program next asks for
// input and not ahead of the prompt it answers. The newline is added here, so callers pass bare
// lines.
std::string Paced(std::initializer_list<const char*> lines) {
  std::string script;
  for (const char* line : lines) script += std::string("wait 1\n") + line + "\n";
  return script;
}

// Compares the last point with the first exactly, without a tolerance, because closing has to
// repeat the start and not merely come near it. The ASSERT leaves this helper but not the calling
// test, which goes on to its next line.
void ExpectClosedOnLayer(const std::vector<TVectorRecord>& r) {
  ASSERT_GE(r.size(), 4u);
  EXPECT_EQ(r.front().type, kRecContourStart);
  EXPECT_EQ(float(r.back().x), float(r.front().x));
  EXPECT_EQ(float(r.back().y), float(r.front().y));
}

TEST(PolygonValues, StartAngleRadiusAndCountLimits) {
  // A kind with a side at the rotation starts half a step before it: for 4 corners the step is 90
  // degrees, so rotation 0 gives -45. A corner kind starts at the rotation itself, here 30.
  EXPECT_NEAR(PolygonStartAngle(kPolygonSideOut, 4, 0) / kDegree, -45.0, 1e-9);
  EXPECT_NEAR(PolygonStartAngle(kPolygonCornerOut, 4, 30) / kDegree, 30.0, 1e-9);
  // For an "in" kind the given radius reaches the middle of a side, so the corners lie farther
  // out: 10 / cos(180 / 6) = 10 / 0.8660 = 11.547. For an "out" kind it is already the corner
  // radius.
  EXPECT_NEAR(PolygonCircumradius(kPolygonCornerIn, 6, 10), 11.547005, 1e-5);
  EXPECT_NEAR(PolygonCircumradius(kPolygonSideOut, 6, 10), 10.0, 1e-12);
  // The count must lie in 3..20 and the rotation strictly between -360 and 360. The limits apply
  // to the value as typed, before any rounding: 2.6 does not pass as 3, nor 20.2 as 20, while 3.4
  // is inside and passes. A first member of 0 is refused even with a good count.
  const struct { int count; double n, rotation; bool ok; } cases[] = {
      {1, 3, 0, true}, {2, 20, -359.9, true}, {1, 21, 0, false}, {1, 2, 0, false},
      {2, 5, 360, false}, {2, 5, -360, false}, {0, 5, 0, false}, {1, 2.6, 0, false}, {1, 3.4, 0, true}, {1, 20.2, 0, false},
  };
  for (const auto& c : cases) EXPECT_EQ(AcceptShapeCount(c.count, c.n, c.rotation), c.ok) << c.n << " " << c.rotation;
}

TEST(ShapeCommands, RectangleByTwoCornersInBothForms) {
  for (int code : {118, 230}) {
    SCOPED_TRACE(code);
    TLineScreen screen;
    screen.UseScript(TLineScreen::Typed("0 0") + TLineScreen::Typed("20 10"));
    // The counter is read before the run and compared for growth afterwards, so beeps of the
    // previous code in the loop do not count.
    const int beeps = plat::BeepCount();
    screen.Run(code);
    // The two typed points are opposite corners. The contour leaves the first one along x, which
    // runs counter-clockwise here, and a fifth record repeats the start.
    ExpectRecords(screen.Layer(), {Rec(kRecContourStart, 0, 0), Rec(kRecLinePoint, 20, 0), Rec(kRecLinePoint, 20, 10),
                                   Rec(kRecLinePoint, 0, 10), Rec(kRecLinePoint, 0, 0)});
    EXPECT_GT(plat::BeepCount(), beeps) << "the last record closes and flashes the contour";
  }
}

TEST(ShapeCommands, RectangleKindsFromTypedValues) {
  // The clicks' screen points follow the screen's view, set by its first construction.
  { const TLineScreen view; }
  // Centre (5, 5) then 20 x 10; centre and corner; corner and offset; two corners by clicks.
  const struct { int code; std::string script; float x1, y1, x2, y2; } cases[] = {
      {120, TLineScreen::Typed("5 5") + TLineScreen::Typed("20 10"), -5, 0, 15, 10},
      {232, TLineScreen::Typed("5 5") + TLineScreen::Typed("20 10"), -5, 0, 15, 10},
      {119, TLineScreen::Typed("5 5") + TLineScreen::Typed("0 2"), 0, 2, 10, 8},
      {231, TLineScreen::Typed("5 5") + TLineScreen::Typed("0 2"), 0, 2, 10, 8},
      {121, TLineScreen::Typed("5 5") + TLineScreen::Typed("-3 4"), 5, 5, 2, 9},
      {233, TLineScreen::Typed("5 5") + TLineScreen::Typed("-3 4"), 5, 5, 2, 9},
      {118, TLineScreen::Click(10, 20) + TLineScreen::Click(40, 30), 10, 20, 40, 30},
  };
  // Worked corners: centre (5, 5) with 20 x 10 gives 5 - 10 = -5 and 5 - 5 = 0 up to (15, 10);
  // centre (5, 5) with corner (0, 2) mirrors that corner to (10, 8); corner (5, 5) with offset
  // (-3, 4) ends at (2, 9).
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "code " << c.code);
    TLineScreen screen;
    screen.UseScript(c.script);
    screen.Run(c.code);
    // The order is fixed by the corners as entered and not sorted: x changes first, then y. With
    // the offset (-3, 4) x2 is less than x1, so that contour runs clockwise.
    ExpectRecords(screen.Layer(), {Rec(kRecContourStart, c.x1, c.y1), Rec(kRecLinePoint, c.x2, c.y1),
                                   Rec(kRecLinePoint, c.x2, c.y2), Rec(kRecLinePoint, c.x1, c.y2),
                                   Rec(kRecLinePoint, c.x1, c.y1)});
  }
}

TEST(ShapeCommands, EscWritesNothing) {
  const std::vector<TVectorRecord> before = {Rec(kRecContourStart, 0, 0), Rec(kRecLinePoint, 5, 0)};
  // One rectangle, one polygon and one star command, each left by Esc after its first point has
  // been taken.
  for (int code : {118, 110, 122}) {
    SCOPED_TRACE(code);
    TLineScreen screen;
    screen.Write(GetCurrentLayerFileName(), before);
    screen.UseScript(TLineScreen::Typed("30 30") + "wait 1\nkey Esc\n");
    screen.Run(code);
    // Nothing of the shape was written anywhere (an Esc at a point entry
    // ends the run as the frame ends it: the last contour becomes the selection).
    std::vector<TVectorRecord> all = screen.Layer();
    // The earlier contour may have moved from the layer to the store, so both are joined before
    // comparing. The contour passes in either place, while one extra record of the abandoned shape
    // in either place fails. The store is read only when its flag says it holds data.
    if (StoreHoldsData) {
      const std::vector<TVectorRecord> store = screen.Read(kVectorStoreName);
      all.insert(all.end(), store.begin(), store.end());
    }
    ExpectRecords(all, before);
  }
}

TEST(ShapeCommands, SquareStandsOnAHorizontalSide) {
  TLineScreen screen;
  // Three entries: the centre, then the count and rotation together in one text, then the radius.
  screen.UseScript(TLineScreen::Typed("50 50") + Paced({"text 4 0", "key Enter"}) + TLineScreen::Typed("10"));
  screen.Run(110);
  const std::vector<TVectorRecord> r = screen.Layer();
  ASSERT_EQ(r.size(), 5u);
  ExpectClosedOnLayer(r);
  // The corners lie on a circle of radius 10 at -45, 45, 135 and 225 degrees, so each is 10 /
  // sqrt(2) = 7.071 from the centre in x and in y. The first is (57.071, 42.929), the lower right
  // one.
  const double d = 10 / std::sqrt(2.0);
  const double want[4][2] = {{50 + d, 50 - d}, {50 + d, 50 + d}, {50 - d, 50 + d}, {50 - d, 50 - d}};
  // Four corners are compared; the fifth record has been checked as the repeat of the first.
  for (int k = 0; k < 4; ++k) {
    EXPECT_NEAR(r[k].x, want[k][0], 1e-3) << k;
    EXPECT_NEAR(r[k].y, want[k][1], 1e-3) << k;
  }
}

TEST(ShapeCommands, HexagonByInradiusAndRefusedCountsAskedAgain) {
  TLineScreen screen;
  // 21 and 2 are refused; 6 is taken; the typed 10 is the inradius.
  screen.UseScript(TLineScreen::Typed("50 50") + Paced({"text 21", "key Enter", "text 2", "key Enter", "text 6",
                                                        "key Enter"}) +
                   TLineScreen::Typed("10"));
  screen.Run(111);
  const std::vector<TVectorRecord> r = screen.Layer();
  // Six corners and the closing record. A refused 21 or 2 that was drawn after all would show up
  // here as a different number of records.
  ASSERT_EQ(r.size(), 7u);
  ExpectClosedOnLayer(r);
  for (const TVectorRecord& p : r) EXPECT_NEAR(std::hypot(p.x - 50, p.y - 50), 11.547, 1e-3);
  EXPECT_NEAR(r[0].x, 50 + 11.547, 1e-3) << "kind 3: a corner at the rotation 0";
}

// The first prompt of each shape says what its first point is: the centre
// of the polygons (the hexagon among them), the star and the rectangles drawn
// round their centre; the first corner of the rectangle by two corners.
TEST(ShapeCommands, TheFirstPromptNamesTheCentreOfTheCentredShapes) {
  const struct {
    int code;
    int16_t message;
  } cases[] = {{111, 1134}, {109, 1134}, {122, 1134}, {120, 1134}, {119, 1134}, {118, 6}, {121, 6}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    TLineScreen screen;
    const auto shot = screen.Dir() / "prompt.png";
    // The picture is taken while the command waits for its first point; Esc then ends it before
    // anything is entered.
    screen.UseScript("wait 1\nshot " + shot.string() + "\nkey Esc\n");
    screen.Run(c.code);
    const torvtest::TPicture seen = torvtest::ReadPng(shot);
    ASSERT_TRUE(seen.error.empty()) << seen.error;
    // The expected prompt is drawn by the program's own routine after the run, and the live screen
    // is compared with the saved picture. The test thus needs no stored image and follows the
    // message text.
    ShowInputPrompt(GetMessageText(c.message, -39));
    int differing = 0;
    // The comparison covers the strip of rows 21 to 36 and the first 400 columns. The mask drops
    // the top byte of the screen's pixel, leaving the 24 bits of colour that the picture is
    // compared by.
    for (int y = 21; y < 37; ++y)
      for (int x = 0; x < 400; ++x) differing += seen.At(x, y) != (TLineScreen::PixelAt(x, y) & 0xFFFFFF);
    EXPECT_EQ(differing, 0) << "the prompt is message " << c.message;
  }
}

TEST(ShapeCommands, StarAlternatesItsRadiiFromTheTop) {
  TLineScreen screen;
  // Five points with the first at 90 degrees, then the inner radius 4, then the outer radius 10.
  screen.UseScript(TLineScreen::Typed("50 50") + Paced({"text 5 90", "key Enter"}) + TLineScreen::Typed("4") +
                   TLineScreen::Typed("10"));
  screen.Run(122);
  const std::vector<TVectorRecord> r = screen.Layer();
  // Each of the 5 points brings an outer and an inner corner, and the closing record makes 2 * 5 +
  // 1 = 11.
  ASSERT_EQ(r.size(), 11u);
  ExpectClosedOnLayer(r);
  EXPECT_NEAR(r[0].x, 50, 1e-4);
  EXPECT_NEAR(r[0].y, 60, 1e-4);
  // Even records are the outer corners at 10, odd ones the inner at 4. The loop stops before the
  // closing record, whose place is already checked.
  for (size_t k = 0; k < 10; ++k) EXPECT_NEAR(std::hypot(r[k].x - 50, r[k].y - 50), k % 2 ? 4 : 10, 1e-3) << k;
}

TEST(ShapeCommands, ShapePopupEntriesWriteTheirContours) {
  // The popup opens 32 pixels above the mouse (300, 300); entry k lies 21
  // pixels below entry k - 1.
  auto entry = [](int k) { return "wait 1\nclick 340 " + std::to_string(306 + 21 * (k - 1)) + "\n"; };
  {
    // Entry 5: the star.
    TLineScreen screen;
    // The popup is placed by the mouse position, so it must be set before the run for the fixed
    // click coordinates to meet the entries. Entry 5 is then clicked at y = 306 + 21 * 4 = 390.
    MouseX = 300;
    MouseY = 300;
    screen.UseScript(entry(5) + TLineScreen::Typed("50 50") + Paced({"text 5 90", "key Enter"}) +
                     TLineScreen::Typed("4") + TLineScreen::Typed("10"));
    screen.Run(132);
    EXPECT_EQ(screen.Layer().size(), 11u);
  }
  {
    // Entry 11: the rhombus of the form's stored values, accepted at once.
    TLineScreen screen;
    MouseX = 300;
    MouseY = 300;
    // F1 accepts the form without typing. The stored values are not set by this test, so what is
    // checked below is the number of records and the closing, not the coordinates.
    screen.UseScript(entry(11) + "wait 1\nkey F1\n");
    screen.Run(132);
    const std::vector<TVectorRecord> r = screen.Layer();
    ASSERT_EQ(r.size(), 5u);
    ExpectClosedOnLayer(r);
  }
  {
    // Entry 6: the frame round what is drawn.
    TLineScreen screen;
    // An open line whose extent is (10, 20) to (40, 35), which the frame has to take over as its
    // own corners.
    screen.Write(GetCurrentLayerFileName(), {Rec(kRecContourStart, 10, 20), Rec(kRecLinePoint, 40, 35)});
    LayerVisible[0] = 1;
    MouseX = 300;
    MouseY = 300;
    screen.UseScript(entry(6));
    screen.Run(132);
    // The line stays as it was and the frame is added behind it as a contour of its own,
    // counter-clockwise from the lower left corner.
    ExpectRecords(screen.Layer(), {Rec(kRecContourStart, 10, 20), Rec(kRecLinePoint, 40, 35),
                                   Rec(kRecContourStart, 10, 20), Rec(kRecLinePoint, 40, 20),
                                   Rec(kRecLinePoint, 40, 35), Rec(kRecLinePoint, 10, 35),
                                   Rec(kRecLinePoint, 10, 20)});
  }
}

TEST(ShapeCommands, GeneratedShapesOfThePopupReachTheirGenerators) {
  torvtest::TZeroedParamImage image;
  image.Install();
  TShapeBoxParams box;
  // The block is stored byte for byte, so all of it is cleared first. The angle, which is not set
  // below, is thereby 0.
  std::memset(&box, 0, sizeof box);
  box.width = 40;
  box.height = 20;
  box.corner = 4;
  box.reference = 7;
  box.x = 10;
  box.y = 10;
  // The forms open with this block, so F1 alone is enough to build a 40 x 20 box with corner size
  // 4.
  PutParamBlock(kShapeBoxParamBlock, &box, sizeof box);
  TArcSamplerSettings arcs(16, 3.8f, 60.0f);
  const double w = 40, h = 20, c = 4;
  // Entries 7-12: the corner kinds, the rhombus and the ellipse; told apart
  // by their areas (negative: clockwise).
  const struct { int entry; double area, tolerance; } cases[] = {
      {7, -(w * h - (4 - kPi) * c * c), 1.0}, {8, -(w * h - kPi * c * c), 1.0}, {9, -(w * h - 2 * c * c), 1e-3},
      {10, -(w * h - 4 * c * c), 1e-3},       {11, -(w * h / 2), 1e-3},         {12, kPi * w * h / 4, 3.0},
  };
  // The areas come to about -786.3, -749.7, -768, -736, -400 and +628.3. The closest two differ by
  // more than 13, so a tolerance of at most 3 cannot confuse one entry with another. The curved
  // shapes get the wider tolerances because chords replace their arcs.
  for (const auto& k : cases) {
    SCOPED_TRACE(testing::Message() << "entry " << k.entry);
    TLineScreen screen;
    MouseX = 300;
    MouseY = 300;
    screen.UseScript("wait 1\nclick 340 " + std::to_string(306 + 21 * (k.entry - 1)) + "\nwait 1\nkey F1\n");
    screen.Run(132);
    const std::vector<TVectorRecord> r = screen.Layer();
    ExpectClosedOnLayer(r);
    double area = 0.0;
    // Shoelace sum over neighbouring records; the closing record supplies the last side. The bound
    // is written i + 1 < size because size - 1 would wrap round for an empty layer.
    for (size_t i = 0; i + 1 < r.size(); ++i) area += (double(r[i].x) * r[i + 1].y - double(r[i + 1].x) * r[i].y) / 2;
    EXPECT_NEAR(area, k.area, k.tolerance);
  }
  // The settings are put back in the reverse of the order in which they were replaced.
  arcs.Restore();
  image.Restore();
}

TEST(ShapeCommands, PolygonEntriesOfThePopupGiveTheirKinds) {
  // A square of radius 10 about (50, 50): the first corner by kind.
  const struct { int entry; float x, y; } cases[] = {{1, 60, 50}, {2, 57.071068f, 42.928932f}, {3, 64.142136f, 50},
                                                     {4, 60, 40}};
  // Entries 1 and 2 take 10 as the corner radius, starting at 0 and at -45 degrees. Entries 3 and
  // 4 take it as the distance to the sides, so the corner radius is 10 / cos(45) = 14.142: entry 3
  // starts at (64.142, 50), entry 4 at -45 degrees, which is (60, 40).
  for (const auto& k : cases) {
    SCOPED_TRACE(testing::Message() << "entry " << k.entry);
    TLineScreen screen;
    MouseX = 300;
    MouseY = 300;
    screen.UseScript("wait 1\nclick 340 " + std::to_string(306 + 21 * (k.entry - 1)) + "\n" +
                     TLineScreen::Typed("50 50") + Paced({"text 4 0", "key Enter"}) + TLineScreen::Typed("10"));
    screen.Run(132);
    const std::vector<TVectorRecord> r = screen.Layer();
    ASSERT_EQ(r.size(), 5u);
    ExpectClosedOnLayer(r);
    EXPECT_NEAR(r[0].x, k.x, 1e-3);
    EXPECT_NEAR(r[0].y, k.y, 1e-3);
  }
}

TEST(ShapeCommands, RectangleOfNoWidthIsNotWritten) {
  TLineScreen screen;
  // Both corners have x 5, so the box would be 0 wide and 4 high; the command must leave the layer
  // empty and not write a contour folded onto itself.
  screen.UseScript(TLineScreen::Typed("5 5") + TLineScreen::Typed("5 9"));
  screen.Run(118);
  EXPECT_TRUE(screen.Layer().empty());
}

TEST(ShapeCommands, SlotFromItsPopupAndForm) {
  torvtest::TZeroedParamImage image;
  image.Install();
  TSlotParams p;
  std::memset(&p, 0, sizeof p);
  p.x = 50;
  p.y = 40;
  p.length = 30;
  p.width = 10;
  PutParamBlock(kSlotParamBlock, &p, sizeof p);
  {
    TLineScreen screen;
    MouseX = 300;
    MouseY = 300;
    // The first entry, the straight slot (right of the chooser's picture);
    // its form accepted as stored.
    screen.UseScript("wait 1\nclick 420 306\nwait 1\nkey F1\n");
    screen.Run(136);
    const std::vector<TVectorRecord> r = screen.Layer();
    ExpectClosedOnLayer(r);
    // The length 30 includes the round ends, so the straight sides are 30 - 10 = 20 long: from 50
    // - 10 = 40 to 60. The upper one lies half the width above the centre, at 40 + 5 = 45.
    EXPECT_NEAR(r[0].x, 40, 1e-4);
    EXPECT_NEAR(r[0].y, 45, 1e-4);
    EXPECT_NEAR(r[1].x, 60, 1e-4);
    EXPECT_NEAR(r[1].y, 45, 1e-4);
  }
  image.Restore();
}

}  // namespace

}  // namespace shape_constructions_test

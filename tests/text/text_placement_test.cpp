// Measuring text lines in their fonts and placing them: kinds, formatting
// codes, kerning, small capitals, straight boxes and bands on a circle, and
// the outline drawn on the screen.
#include "text/text_placement.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>

#include "frame/math_constants.h"
#include "frame/window_draw.h"
#include "model/text_job.h"
#include "support/host_files.h"
#include "support/record_folder.h"
#include "support/text_lines.h"
#include "text/font_file.h"
#include "text/kerning.h"
#include "view/view_screen.h"
#include "view/view_transform.h"

namespace text_placement_test {

namespace {

TTextJobHead DefaultHead() {
  TTextJobHead head{};
  SetTextJobFormattingDefaults(head);
  return head;
}

TTextParams Line(const std::string& text, float height, uint8_t kind, const char* font = "TEST.HZE") {
  TTextParams p = torvtest::DefaultTextLine(text);
  torvtest::SetLineFont(p, font);
  p.height = height;
  p.kind = kind;
  p.spacing = 0;
  p.alignment = kAlignLeftBottom;
  return p;
}

class TextMeasureTest : public torvtest::RecordFolderTest {
 protected:
  void SetUp() override {
    RecordFolderTest::SetUp();
    InitFontCache();
    // Advance widths in glyph units; no strokes are needed to measure.
    BuildDefaultFontHeader();
    TFontHeader h = FontHeader;
    const struct {
      uint8_t ch;
      double width;
    } widths[] = {{'A', 6}, {'B', 4}, {'V', 6}, {' ', 3}};
    for (const auto& w : widths) h.glyphs[w.ch - kFirstGlyphCode].width = uint16_t(std::lround(w.width * 100));
    torvtest::WriteHostFile(Host("TEST.HZE"), std::string(reinterpret_cast<const char*>(&h), sizeof h));
    FreeLoadedFont();
    LoadFontFile("TEST.HZE");
    ASSERT_EQ("TEST.HZE", CachedFontName);
  }
  void TearDown() override {
    FreeLoadedFont();
    RecordFolderTest::TearDown();
  }
  // Measured width of a 'V' line at height 10 (one size unit = 1 glyph unit).
  double Width(const std::string& text, float spacing = 0, uint8_t capitals = 'K') {
    TTextParams p = Line(text, 10, 'V');
    p.spacing = spacing;
    p.capitals = capitals;
    double h = 0, w = 0;
    MeasureTextLine(head_, p, h, w);
    EXPECT_EQ(10.0, h);
    EXPECT_FLOAT_EQ(float(w), p.textWidth) << "kind V keeps the measured width";
    return w;
  }
  TTextJobHead head_ = DefaultHead();
};

TEST_F(TextMeasureTest, KindsSettleWidthFactorOrTextWidth) {
  // "AB" is 10 glyph units wide: at height H it measures H (x factor for T, V).
  const struct {
    const char* text;
    uint8_t kind;
    float height, factor, textWidth;
    double width, factorAfter, textWidthAfter;
  } cases[] = {
      {"AB", 'B', 25, 7, 50, 50, 2, 50},         // natural 25 stretched to 50
      {"AB", 'T', 40, 1, 50, 50, 1, 50},         // fits: kept
      {"AB", 'T', 100, 1, 50, 50, 0.5, 50},      // too wide: squeezed
      {"AB", 'T', 50, 2, 50, 50, 1, 50},         // the factor counts in the measure: 100 wide
      {"AB", 'V', 10, 1.5, 3, 15, 1.5, 15},      // measured width stored
      {"", 'B', 10, 1, 50, 50, 5000, 50},        // empty: 0.01 wide
      {"", 'V', 10, 1, 3, 0.01, 1, 0.01},
      {"\x1a\x1b\x18\x19", 'V', 10, 1, 3, 0.01, 1, 0.01},  // codes only
  };
  for (const auto& c : cases) {
    TTextParams p = Line(c.text, c.height, c.kind);
    p.widthFactor = c.factor;
    p.textWidth = c.textWidth;
    double h = 0, w = 0;
    MeasureTextLine(head_, p, h, w);
    EXPECT_EQ(c.height, h) << c.kind << " " << c.height;
    EXPECT_NEAR(c.width, w, 1e-5) << c.kind << " " << c.height;
    EXPECT_NEAR(c.factorAfter, p.widthFactor, 1e-4) << c.kind << " " << c.height;
    EXPECT_NEAR(c.textWidthAfter, p.textWidth, 1e-5) << c.kind << " " << c.height;
  }
}

TEST_F(TextMeasureTest, FormattingCodesAndGaps) {
  const struct {
    std::string text;
    float spacing;
    double width;
  } cases[] = {
      {"AB", 0, 10},
      {"A\x1a\x1b" "B", 0, 10},            // half steps forward and back cancel
      {"A\x1a\x1a\x1b\x1b" "B", 0, 10},
      {"A\x1a" "B", 0, 10.5},              // half a size unit forward
      {"AB", 1, 11},                       // one gap between the glyphs
      {"AB\x01", 1, 11},                   // the gap after B is taken off again
      {"A\x13" "AA", 1, 6 + 1 + 6 + 1.5 + 6},  // wide spacing from the second gap on
      {"\x1d" "A", 0, 9},                  // wide characters
      {"\x18" "A\x18" "A", 0, 9 + 6},      // larger size and back
      {"\x19" "A\x19" "A", 0, 4.5 + 6},    // smaller size and back
      {"A A", 0, 15},
  };
  for (const auto& c : cases) EXPECT_NEAR(c.width, Width(c.text, c.spacing), 1e-5) << c.text.size() << " " << c.width;
}

TEST_F(TextMeasureTest, WordSpaceFactorWidensOnlyTheBlank) {
  head_.wordSpaceFactor = 2;
  EXPECT_NEAR(6 + 6 + 6, Width("A A"), 1e-5);
  EXPECT_NEAR(10, Width("AB"), 1e-5);
}

TEST_F(TextMeasureTest, KerningGapFollowsTheNextGlyphPastLayoutCodes) {
  SetSimplePairKerning('A', 'V', 20);  // 2 glyph units
  EXPECT_NEAR(6 + 2 + 6, Width("AV"), 1e-5);
  EXPECT_NEAR(6 + 2.5 + 6, Width("AV", 0.5f), 1e-5);
  // Code 24 between them: the pair still kerns, the gap at A's size.
  EXPECT_NEAR(6 + 2 + 9, Width("A\x18V"), 1e-5);
  // Code 1 is not a layout code: A kerns with nothing.
  EXPECT_NEAR(6 + 6, Width("A\x01V"), 1e-5);
}

TEST_F(TextMeasureTest, CapitalsModeSetsSmallCapitals) {
  EXPECT_NEAR(4.5 + 6, Width("aA", 0, 'G'), 1e-5);
  EXPECT_NEAR(4.5 + 0.75 + 6, Width("aA", 1, 'G'), 1e-5);  // the gap at the small size
  EXPECT_NEAR(6, Width("aA", 0, 'K'), 1e-5);               // the font has no 'a'
}

TEST_F(TextMeasureTest, ZeroHeadPercentagesKeepTheMeasureFinite) {
  head_ = TTextJobHead{};  // a head never filled in
  head_.wordSpaceFactor = 1;
  EXPECT_NEAR(6 + 6, Width("\x18" "A\x18" "A"), 1e-5);
  EXPECT_NEAR(6 + 6, Width("\x19" "a\x19" "A", 0, 'G'), 1e-5);
}

// The shipped Roman font: its own widths and kerning.
class ShippedFontMeasureTest : public TextMeasureTest {
 protected:
  void SetUp() override {
    TextMeasureTest::SetUp();
    std::error_code ec;
    std::filesystem::copy_file(std::filesystem::path(TORV_BINARY_DIR) / "G1500010.HZE", Host("G1500010.HZE"), ec);
    ASSERT_FALSE(ec) << ec.message();
  }
  double RealWidth(const std::string& text, uint8_t capitals = 'K', float spacing = 2.5f) {
    TTextParams p = Line(text, 10, 'V', "G1500010.HZE");
    p.capitals = capitals;
    p.spacing = spacing;
    double h = 0, w = 0;
    MeasureTextLine(head_, p, h, w);
    return w;
  }
};

TEST_F(ShippedFontMeasureTest, WidthsComeFromTheFont) {
  const double h = RealWidth("H");
  EXPECT_EQ("G1500010.HZE", CachedFontName);
  EXPECT_GT(h, 0.5);
  EXPECT_NEAR(GetGlyphWidth('H'), h, 1e-5);
  EXPECT_GT(RealWidth("W"), RealWidth("I"));
  EXPECT_NEAR(RealWidth("HI"), RealWidth("HI\x01"), 1e-5);
  EXPECT_NEAR(0.75 * RealWidth("H"), RealWidth("h", 'G'), 1e-5);
  EXPECT_NEAR(RealWidth("1"), RealWidth("1", 'G'), 1e-9);
  const double single = RealWidth("H H", 'K', 0);
  head_.wordSpaceFactor = 3;
  EXPECT_NEAR(single + 2 * GetGlyphWidth(' '), RealWidth("H H", 'K', 0), 1e-5);
  EXPECT_GT(GetGlyphWidth(' '), 0.1);
}

// --- placement ------------------------------------------------------------------------------

// A line placed without a font: an empty 'B' text is as wide as its text width.
TTextParams BoxLine(float x, float y, float height, float width, uint8_t alignment, uint8_t direction = 'P') {
  TTextParams p = Line("", height, 'B');
  p.x = x;
  p.y = y;
  p.textWidth = width;
  p.alignment = alignment;
  p.direction = direction;
  return p;
}

TTextPlacement Place(TTextParams p) {
  TTextPlacement placement{};
  placement.objectFlags[0] = 7;
  placement.objectFlags[1] = 9;
  ComputeTextPlacement(DefaultHead(), p, placement, 13, 3, false);
  EXPECT_EQ(7, placement.objectFlags[0]) << "object flags are not the placement's";
  EXPECT_EQ(9, placement.objectFlags[1]);
  return placement;
}

void ExpectCorners(const TTextPlacement& pl, const double (&expected)[4][2], const char* what) {
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(expected[i][0], pl.corners[i][0], 1e-4) << what << " P" << i + 1 << " x";
    EXPECT_NEAR(expected[i][1], pl.corners[i][1], 1e-4) << what << " P" << i + 1 << " y";
  }
}

void ExpectStraight(const TTextPlacement& pl) {
  EXPECT_EQ(0, pl.onCircle);
  for (float v : {pl.radius1, pl.start1, pl.sweep1, pl.radius2, pl.start2, pl.sweep2}) EXPECT_EQ(0.0f, v);
}

TEST(TextPlacementTest, StraightBoxesByAlignmentDirectionSlantAndAngle) {
  const struct {
    const char* what;
    uint8_t alignment, direction;
    float slant, angle;
    double corners[4][2];
  } cases[] = {
      {"left bottom", kAlignLeftBottom, 'P', 0, 0, {{10, 20}, {40, 20}, {40, 25}, {10, 25}}},
      {"left middle", kAlignLeftMiddle, 'P', 0, 0, {{10, 17.5}, {40, 17.5}, {40, 22.5}, {10, 22.5}}},
      {"left top", kAlignLeftTop, 'P', 0, 0, {{10, 15}, {40, 15}, {40, 20}, {10, 20}}},
      {"centre bottom", kAlignCentreBottom, 'P', 0, 0, {{-5, 20}, {25, 20}, {25, 25}, {-5, 25}}},
      {"right bottom", kAlignRightBottom, 'P', 0, 0, {{-20, 20}, {10, 20}, {10, 25}, {-20, 25}}},
      {"left bottom N", kAlignLeftBottom, 'N', 0, 0, {{10, 20}, {-20, 20}, {-20, 15}, {10, 15}}},
      {"left middle N", kAlignLeftMiddle, 'N', 0, 0, {{10, 22.5}, {-20, 22.5}, {-20, 17.5}, {10, 17.5}}},
      {"slant 45", kAlignLeftBottom, 'P', 45, 0, {{10, 20}, {40, 20}, {45, 25}, {15, 25}}},
      {"angle 90", kAlignLeftBottom, 'P', 0, 90, {{10, 20}, {10, 50}, {5, 50}, {5, 20}}},
      {"angle 90 middle", kAlignLeftMiddle, 'P', 0, 90, {{12.5, 20}, {12.5, 50}, {7.5, 50}, {7.5, 20}}},
  };
  for (const auto& c : cases) {
    TTextParams p = BoxLine(10, 20, 5, 30, c.alignment, c.direction);
    p.slant = c.slant;
    p.angle = c.angle;
    const TTextPlacement pl = Place(p);
    ExpectCorners(pl, c.corners, c.what);
    ExpectStraight(pl);
  }
}

double Distance(const float (&p)[2], double ox, double oy) { return std::hypot(p[0] - ox, p[1] - oy); }

TEST(TextPlacementTest, NegativeRadiusBandsAboutTheCentre) {
  // -50, bottom, 'P', angle 0, centred on (0, 0); 20 wide covers 0.4 rad.
  TTextParams p = BoxLine(0, 0, 5, 20, kAlignCentreBottom);
  p.radius = -50;
  const TTextPlacement pl = Place(p);
  EXPECT_EQ(1, pl.onCircle);
  EXPECT_NEAR(55, pl.radius1, 1e-5);
  EXPECT_NEAR(50, pl.radius2, 1e-5);
  EXPECT_NEAR(0.4, pl.sweep1, 1e-6);
  EXPECT_NEAR(-0.4, pl.sweep2, 1e-6);
  EXPECT_NEAR(-kPi / 2 - 0.2, pl.start1, 1e-6);
  EXPECT_NEAR(-kPi / 2 + 0.2, pl.start2, 1e-6);
  // Arc 1 runs on radius 55 from P1 to P2, arc 2 on 50 from P3 back to P4,
  // all below the centre and symmetric about the y axis.
  EXPECT_NEAR(55, Distance(pl.corners[0], 0, 0), 1e-4);
  EXPECT_NEAR(55, Distance(pl.corners[1], 0, 0), 1e-4);
  EXPECT_NEAR(50, Distance(pl.corners[2], 0, 0), 1e-4);
  EXPECT_NEAR(50, Distance(pl.corners[3], 0, 0), 1e-4);
  EXPECT_NEAR(-pl.corners[0][0], pl.corners[1][0], 1e-4);
  EXPECT_LT(pl.corners[0][0], 0);
  EXPECT_NEAR(pl.corners[2][0], pl.corners[1][0] * 50 / 55, 1e-4);
  for (const auto& c : pl.corners) EXPECT_LT(c[1], -40);

  // Middle: the band straddles the reference circle.
  p.alignment = kAlignCentreMiddle;
  const TTextPlacement mid = Place(p);
  EXPECT_NEAR(52.5, mid.radius1, 1e-5);
  EXPECT_NEAR(47.5, mid.radius2, 1e-5);
  EXPECT_NEAR(52.5, Distance(mid.corners[0], 0, 0), 1e-4);
}

TEST(TextPlacementTest, PositiveRadiusPutsThePointOnTheBand) {
  // 'P', left, bottom at (0, 0), radius 50: centre (0, 50), the point on the inner edge.
  TTextParams p = BoxLine(0, 0, 5, 10, kAlignLeftBottom);
  p.radius = 50;
  const TTextPlacement pl = Place(p);
  EXPECT_EQ(1, pl.onCircle);
  EXPECT_NEAR(0, pl.corners[3][0], 1e-4);
  EXPECT_NEAR(0, pl.corners[3][1], 1e-4);
  EXPECT_NEAR(0, pl.corners[0][0], 1e-4);
  EXPECT_NEAR(-5, pl.corners[0][1], 1e-4);
  EXPECT_NEAR(55, Distance(pl.corners[1], 0, 50), 1e-4);
  EXPECT_GT(pl.corners[1][0], 0) << "counter-clockwise on the lower side";

  // 'N', middle: centre below, the point on the band's middle line.
  p.direction = 'N';
  p.alignment = kAlignLeftMiddle;
  const TTextPlacement n = Place(p);
  EXPECT_NEAR(50, n.radius1, 1e-5);
  EXPECT_NEAR(55, n.radius2, 1e-5);
  EXPECT_NEAR(0, n.corners[0][0], 1e-4);
  EXPECT_NEAR(-2.5, n.corners[0][1], 1e-4);
  EXPECT_NEAR(2.5, n.corners[3][1], 1e-4);
  EXPECT_NEAR(50, Distance(n.corners[1], 0, -52.5), 1e-4);
  EXPECT_GT(n.corners[1][0], 0) << "clockwise on the upper side, left to right";
}

TEST(TextPlacementTest, RadiusOfTheHeightWithTopIsStraight) {
  TTextParams p = BoxLine(0, 0, 5, 20, kAlignLeftTop);
  p.radius = -5;
  const TTextPlacement pl = Place(p);
  ExpectStraight(pl);
  EXPECT_NEAR(20, pl.corners[1][0] - pl.corners[0][0], 1e-4);
  EXPECT_NEAR(5, pl.corners[3][1] - pl.corners[0][1], 1e-4);
}

TEST(TextPlacementTest, OutsideViewByTheCornerBox) {
  WorldXMin = 0, WorldYMin = 0, WorldXMax = 100, WorldYMax = 75;
  const struct {
    float x1, y1, x2, y2;
    bool outside;
  } cases[] = {
      {10, 10, 20, 20, false},    {-20, 10, -1, 20, true},   {-20, 10, 0, 20, false},  // touching
      {101, 10, 120, 20, true},   {100, 10, 120, 20, false}, {10, -9, 20, -0.5f, true},
      {10, 76, 20, 80, true},     {-50, -50, 200, 200, false},
  };
  for (const auto& c : cases) {
    TTextPlacement pl{};
    const float corners[4][2] = {{c.x1, c.y1}, {c.x2, c.y1}, {c.x2, c.y2}, {c.x1, c.y2}};
    std::memcpy(pl.corners, corners, sizeof corners);
    EXPECT_EQ(c.outside, IsTextPlacementOutsideView(pl)) << c.x1 << " " << c.y1 << " " << c.x2 << " " << c.y2;
  }
}

// Text on a circle is where its band is: a half circle over the top seen
// through a window at its top is inside, though its four corners all lie
// on the x axis; a window below the axis sees nothing of it.
TEST(TextPlacementTest, OutsideViewOnACircleCountsItsArcs) {
  const float pi = float(kPi);
  TTextPlacement pl{};
  // Outer edge radius 50 from (-50, 0) clockwise over the top to (50, 0),
  // inner edge radius 45 from (45, 0) back over the top to (-45, 0).
  const float corners[4][2] = {{-50, 0}, {50, 0}, {45, 0}, {-45, 0}};
  std::memcpy(pl.corners, corners, sizeof corners);
  pl.onCircle = 1;
  pl.radius1 = 50, pl.start1 = pi, pl.sweep1 = -pi;
  pl.radius2 = 45, pl.start2 = 0, pl.sweep2 = pi;
  const struct {
    const char* what;
    float x1, y1, x2, y2;
    bool outside;
  } cases[] = {
      {"window at the top of the band", -10, 40, 10, 60, false},
      {"window below the axis", -10, -60, 10, -40, true},
      {"window above the band", -10, 51, 10, 60, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WorldXMin = c.x1, WorldYMin = c.y1, WorldXMax = c.x2, WorldYMax = c.y2;
    EXPECT_EQ(c.outside, IsTextPlacementOutsideView(pl));
  }
}

// --- the outline on the screen ------------------------------------------------------

class TextOutlineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(screen_.Entered());
    FitViewToExtent(viewtest::Extent(0, 0, 100, 75));
    TextFrameFlag = 1;
  }
  void TearDown() override { TextFrameFlag = 0; }
  uint32_t At(float x, float y) {
    int16_t sx, sy;
    WorldToScreen(x, y, sx, sy);
    return viewtest::PixelAt(sx, sy);
  }
  int Red() {
    return viewtest::CountPixels(DrawingArea.x1, DrawingArea.y1, DrawingArea.x2, DrawingArea.y2, viewtest::ColourOf(12));
  }
  viewtest::TViewScreen screen_;
};

TEST_F(TextOutlineTest, StraightOutlineDrawsTheBox) {
  const TTextPlacement pl = Place(BoxLine(10, 20, 20, 60, kAlignLeftBottom));
  DrawTextPlacementOutline(pl, 13, 12);
  const uint32_t red = viewtest::ColourOf(12);
  EXPECT_EQ(red, At(40, 20));  // bottom
  EXPECT_EQ(red, At(40, 40));  // top
  EXPECT_EQ(red, At(10, 30));  // left
  EXPECT_EQ(red, At(70, 30));  // right
  EXPECT_NE(red, At(40, 30));  // inside stays clear
}

TEST_F(TextOutlineTest, ClearedRecordOrClearFlagDrawsNothing) {
  const TTextPlacement cleared{};
  DrawTextPlacementOutline(cleared, 13, 12);
  EXPECT_EQ(0, Red());
  TextFrameFlag = 0;
  DrawTextPlacementOutline(Place(BoxLine(10, 20, 20, 60, kAlignLeftBottom)), 13, 12);
  TTextParams arc = BoxLine(50, 40, 5, 20, kAlignCentreBottom);
  arc.radius = -20;
  DrawTextPlacementOutline(Place(arc), 13, 12);
  EXPECT_EQ(0, Red());
}

// The object mode's outline draws with the frame flag clear, in the pen
// already set, and still nothing for a cleared record.
TEST_F(TextOutlineTest, OutlineDrawsWhateverTheFrameFlagSays) {
  TextFrameFlag = 0;
  SetDrawColorAndMode(13, 12);
  DrawTextOutline(TTextPlacement{});
  EXPECT_EQ(0, Red());
  DrawTextOutline(Place(BoxLine(10, 20, 20, 60, kAlignLeftBottom)));
  const uint32_t red = viewtest::ColourOf(12);
  EXPECT_EQ(red, At(40, 20));
  EXPECT_EQ(red, At(70, 30));
  EXPECT_NE(red, At(40, 30));
}

TEST_F(TextOutlineTest, ArcOutlineFollowsTheBand) {
  TTextParams p = BoxLine(50, 40, 10, 40, kAlignCentreBottom);  // about (50, 40), radius 20 to 30
  p.radius = -20;
  const TTextPlacement pl = Place(p);
  DrawTextPlacementOutline(pl, 13, 12);
  const uint32_t red = viewtest::ColourOf(12);
  EXPECT_EQ(red, At(50, 40 - 30)) << "outer arc through its middle";
  EXPECT_EQ(red, At(50, 40 - 20)) << "inner arc through its middle";
  EXPECT_NE(red, At(50, 40 - 25));
  EXPECT_NE(red, At(50, 40 + 25)) << "no full circle";
}

TEST_F(TextOutlineTest, XorFrameMovesWithThePlacement) {
  TTextParams p = BoxLine(10, 20, 20, 30, kAlignLeftBottom);
  TTextPlacement pl{};
  const uint32_t paper = At(25, 20);
  ComputeTextPlacement(DefaultHead(), p, pl, 7, 12, true);
  EXPECT_NE(paper, At(25, 20));
  p.x = 50;
  ComputeTextPlacement(DefaultHead(), p, pl, 7, 12, true);
  EXPECT_EQ(paper, At(25, 20)) << "old frame erased";
  EXPECT_NE(paper, At(65, 20)) << "new frame drawn";
}

TEST_F(TextOutlineTest, ArcPolylineEndsOnTheArc) {
  SetDrawColorAndMode(13, 12);
  // The quarter from (70, 30) to (50, 50) passes through its middle, not the chord.
  DrawPlacementArc(70, 30, 20, 0, kPi / 2);
  EXPECT_EQ(viewtest::ColourOf(12), At(float(50 + 20 * std::cos(kPi / 4)), float(30 + 20 * std::sin(kPi / 4))));
  EXPECT_NE(viewtest::ColourOf(12), At(60, 40));
  const struct {
    double start, sweep;
  } cases[] = {{0, kPi / 2}, {kPi / 2, -kPi / 2}, {0, 0.01}, {1, -3}, {0, 1e7}};
  for (const auto& c : cases) {
    const auto begun = std::chrono::steady_clock::now();
    DrawPlacementArc(50 + 20 * std::cos(c.start), 30 + 20 * std::sin(c.start), 20, c.start, c.sweep);
    EXPECT_LT(std::chrono::steady_clock::now() - begun, std::chrono::seconds(5)) << c.sweep;
    EXPECT_NEAR(50 + 20 * std::cos(c.start + c.sweep), WorldPenX, 1e-3) << c.sweep;
    EXPECT_NEAR(30 + 20 * std::sin(c.start + c.sweep), WorldPenY, 1e-3) << c.sweep;
  }
}

}  // namespace

}  // namespace text_placement_test

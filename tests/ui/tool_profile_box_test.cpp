// The tool sketch: the profile points of the cutter kinds against their
// geometry (one table), the points, band and step levels in the box, the
// labelled values of every mode, the drawn box in the frame buffer, and
// hostile records that must stay inside their box.
#include "ui/tool_profile_box.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "ui/ui_hooks.h"
#include "support/standard_colours.h"
#include "ui_screen.h"

namespace tool_profile_box_test {

namespace {

using uitest::TScreen;

constexpr double kDeg = std::numbers::pi / 180.0;

struct TPt {
  double x, z;
};

TToolRecord Tool(float tip, float angle, float ball, float shank, float depth, const char* name = "Fraeser") {
  TToolRecord t{};
  SetToolRecordDefaults(t, 0);
  t.name[0] = uint8_t(std::strlen(name));
  std::memcpy(t.name + 1, name, std::strlen(name));
  t.tipRadius = tip;
  t.angle = angle;
  t.ballRadius = ball;
  t.shankRadius = shank;
  t.plungeDepth = depth;
  t.clearanceHeight = 5;
  t.feedXY = 1.25f;
  t.extra[1] = 0.5f;
  t.extra[2] = 1;
  t.extra[3] = 10;
  return t;
}

// The ball's points about (tip, ball) from straight below up by a: every
// 0.1 radian and the end, or the middle and the end below 0.2 radian.
std::vector<TPt> Arc(double tip, double ball, double a) {
  std::vector<double> angles;
  if (a < 0.2) {
    angles = {a / 2, a};
  } else {
    for (int k = 1; k * 0.1 < a; ++k) angles.push_back(k * 0.1);
    angles.push_back(a);
  }
  std::vector<TPt> out;
  for (double t : angles) out.push_back({tip + ball * std::sin(t), ball - ball * std::cos(t)});
  return out;
}

std::vector<TPt> Join(std::initializer_list<std::vector<TPt>> parts) {
  std::vector<TPt> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

struct TProfileCase {
  const char* what;
  TToolRecord tool;
  std::vector<TPt> right;  // the right half, from the axis to the shank
  double width, height, cutRadius, tipShown;
};

std::vector<TProfileCase> ProfileCases() {
  const double tan30 = std::tan(30 * kDeg), tan5 = std::tan(5 * kDeg), tan20 = std::tan(20 * kDeg);
  const double endX = 0.5 + std::sin(70 * kDeg), endZ = 1 - std::cos(70 * kDeg);
  const double flank20 = endZ + (3 - endX) / tan20;
  return {
      // A cylindrical end mill: a rectangle as wide as it cuts, the height
      // limited by 5 widths.
      {"end mill", Tool(1.5f, 0, 0, 3, 2), {{0, 0}, {1.5, 0}, {1.5, 0}, {1.5, 1000}}, 1.5, 7.5, 1.5, 1.5},
      // Deeper than 5 widths: the plunge depth is the height.
      {"deep end mill", Tool(1, 0, 0, 1, 10), {{0, 0}, {1, 0}, {1, 0}, {1, 1000}}, 1, 10, 1, 1},
      // A ball as wide as the shank: a quarter circle, then the shank.
      {"ball equal to shank",
       Tool(0, 0, 2, 2, 1),
       Join({{{0, 0}}, Arc(0, 2, std::numbers::pi / 2), {{2, 2}, {2, 1000}}}),
       2,
       10,
       float(std::sqrt(4.0 - 1.0)),
       0},
      // A V-cutter of 30 degrees: the flank from the tip to the shank.
      {"V-cutter", Tool(0.1f, 30, 0, 3, 1), {{0, 0}, {0.1, 0}, {3, 2.9 / tan30}, {3, 1000}}, 3, 15,
       0.1 + tan30, 0.1},
      // A steep cone reaches the height limit before the shank.
      {"steep cone", Tool(0, 5, 0, 2, 0.5f), {{0, 0}, {2 * 10 / (2 / tan5), 10}, {2, 1000}}, 2, 10, 0.5 * tan5, 0},
      // A ball on a flank of 20 degrees: the arc ends at 70 degrees, the
      // flank goes on to the shank.
      {"ball on a flank",
       Tool(0.5f, 20, 1, 3, 2),
       Join({{{0, 0}, {0.5, 0}}, Arc(0.5, 1, 70 * kDeg), {{3, flank20}, {3, 1000}}}),
       3,
       15,
       0,  // not compared: the radius service has its own tests
       0.5},
      // A short arc (5 degrees): its middle and its end.
      {"short arc", Tool(0, 85, 1, 3, 0.5f), Join({{{0, 0}}, Arc(0, 1, 5 * kDeg), {}}), 3, 15, 0, 0},
      // A tip above the shank is drawn and labelled at the shank.
      {"tip above shank", Tool(4, 0, 0, 3, 1), {{0, 0}, {3, 0}, {3, 0}, {3, 1000}}, 3, 15, 3, 3},
      // No tip, no flank, no ball: the least width.
      {"needle", Tool(0, 0, 0, 1, 1), {{0, 0}, {0.01 * 1 / (0.01 / 0.0001), 1}, {0.01, 1000}}, 0.01, 1, 0, 0},
  };
}

TEST(ToolProfile, PointsFollowTheCutterShape) {
  for (TProfileCase c : ProfileCases()) {
    if (std::string(c.what) == "short arc") {
      // The flank from the arc's end: 85 degrees rise little.
      const TPt end = c.right.back();
      const double dz = (3 - end.x) / std::tan(85 * kDeg);
      c.right.push_back({3, end.z + dz});
      c.right.push_back({3, 1000});
      c.height = std::max(end.z + dz + 6, 15.0);
    }
    TToolProfile p;
    ComputeToolProfile(c.tool, p);
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(p.shown);
    EXPECT_NEAR(p.width, c.width, 1e-6);
    EXPECT_NEAR(p.height, c.height, 1e-4);
    if (c.cutRadius > 0) {
      EXPECT_NEAR(p.cutRadius, c.cutRadius, 1e-4);
    }
    EXPECT_NEAR(p.tipRadius, c.tipShown, 1e-6);
    ASSERT_EQ(p.count, int(2 * c.right.size()));
    const int n = int(c.right.size());
    for (int i = 0; i < n; ++i) {
      EXPECT_NEAR(p.points[i].x, c.right[size_t(i)].x, 1e-4) << "point " << i;
      EXPECT_NEAR(p.points[i].z, c.right[size_t(i)].z, 1e-4) << "point " << i;
      // The left half mirrors the right one in reverse order.
      EXPECT_EQ(p.points[2 * n - 1 - i].x, -p.points[i].x) << "point " << i;
      EXPECT_EQ(p.points[2 * n - 1 - i].z, p.points[i].z) << "point " << i;
    }
  }
}

TEST(ToolProfile, TheBallPointsLieOnTheBall) {
  TToolProfile p;
  ComputeToolProfile(Tool(0.25f, 10, 1.5f, 4, 3), p);
  ASSERT_TRUE(p.shown);
  int onBall = 0;
  for (int i = 2; i < p.count / 2 - 2; ++i) {
    EXPECT_NEAR(std::hypot(p.points[i].x - 0.25, p.points[i].z - 1.5), 1.5, 1e-6) << i;
    ++onBall;
  }
  // The arc ends where the flank of 10 degrees begins: 80 degrees up.
  EXPECT_EQ(onBall, 14) << "every 0.1 radian up to 1.3962 and the end";
  const TToolProfilePoint end = p.points[p.count / 2 - 3];
  EXPECT_NEAR(std::atan2(end.x - 0.25, 1.5 - end.z), 80 * kDeg, 1e-6);
}

TEST(ToolProfile, NoShankNoSketch) {
  for (float shank : {0.0f, -1.0f}) {
    TToolProfile p;
    ComputeToolProfile(Tool(1, 0, 0, shank, 1), p);
    EXPECT_FALSE(p.shown) << shank;
    EXPECT_EQ(p.count, 0) << shank;
    TToolProfileBoxLayout L;
    LayOutToolProfileBox(0, 0, 200, 200, 2, Tool(1, 0, 0, shank, 1), L);
    EXPECT_TRUE(L.lines.empty()) << "not even the name";
    EXPECT_EQ(L.count, 0);
  }
}

// --- the box -----------------------------------------------------------------------------

TEST(ToolProfileBox, PointsBandAndAxisInTheBox) {
  TScreen screen;  // the text font measures the name
  // The end mill in a box of 104 x 142: axis at 152, scale min(42 / 1.5,
  // 122 / 7.5) = 16.267 pixels a millimetre.
  TToolProfileBoxLayout L;
  LayOutToolProfileBox(100, 100, 204, 242, 0, Tool(1.5f, 0, 0, 3, 2), L);
  EXPECT_EQ(L.axisX, 152);
  EXPECT_NEAR(L.scale, 122 / 7.5, 1e-9);
  ASSERT_EQ(L.count, 8);
  const int xs[8] = {152, 176, 176, 176, 128, 128, 128, 152};
  const int ys[8] = {232, 232, 232, 110, 110, 232, 232, 232};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(L.screenX[i], xs[i]) << i;
    EXPECT_EQ(L.screenY[i], ys[i]) << i;
  }
  EXPECT_EQ(L.bandTop, 232 - 33) << "2 mm plunge depth";
  EXPECT_TRUE(L.stepLines.empty()) << "mode 0";

  // Every case of the table: its points where the scale puts them, kept
  // between the margins.
  for (const TProfileCase& c : ProfileCases()) {
    LayOutToolProfileBox(10, 20, 310, 260, 0, c.tool, L);
    SCOPED_TRACE(c.what);
    const double s = std::min((310 - 10 - 160) / L.profile.width, (250 - 30) / L.profile.height);
    EXPECT_NEAR(L.scale, s, 1e-9);
    for (int i = 0; i < L.count; ++i) {
      EXPECT_EQ(L.screenX[i], 160 + int(std::nearbyint(L.profile.points[i].x * s))) << i;
      EXPECT_EQ(L.screenY[i], std::max(30, 250 - int(std::nearbyint(std::min(L.profile.points[i].z * s, 30000.0)))))
          << i;
      EXPECT_GE(L.screenX[i], 20);
      EXPECT_LE(L.screenX[i], 300);
    }
  }
}

TEST(ToolProfileBox, StepLinesOfModeTwo) {
  TScreen screen;
  struct {
    float depth, step;
    std::vector<double> levels;  // heights above the tip
  } cases[] = {
      {2, 0.5f, {1.5, 1.0, 0.5}},  // down to the tip, not at it
      {2, 0.75f, {1.25, 0.5}},
      {2, 2, {}},   // a step as deep as the plunge: no levels
      {2, 3, {}},
      {2, 0, {}},
      {2, -1, {}},
  };
  for (const auto& c : cases) {
    TToolRecord t = Tool(1.5f, 0, 0, 3, c.depth);
    t.extra[1] = c.step;
    TToolProfileBoxLayout L;
    LayOutToolProfileBox(0, 0, 200, 300, kToolProfileModeSteps, t, L);
    ASSERT_EQ(L.stepLines.size(), c.levels.size()) << c.step;
    for (size_t k = 0; k < c.levels.size(); ++k)
      EXPECT_EQ(L.stepLines[k], 290 - int(std::nearbyint(c.levels[k] * L.scale))) << c.step << " level " << k;
    LayOutToolProfileBox(0, 0, 200, 300, 0, t, L);
    EXPECT_TRUE(L.stepLines.empty()) << "only mode 2 draws the levels";
  }
  // A step far below a pixel: one line a pixel row at most, inside the band.
  TToolRecord t = Tool(1.5f, 0, 0, 3, 2);
  t.extra[1] = 1e-7f;
  TToolProfileBoxLayout L;
  LayOutToolProfileBox(0, 0, 200, 300, kToolProfileModeSteps, t, L);
  EXPECT_GT(L.stepLines.size(), 5u);
  EXPECT_LE(L.stepLines.size(), size_t(300));
  for (size_t k = 0; k < L.stepLines.size(); ++k) {
    EXPECT_GE(L.stepLines[k], L.bandTop);
    EXPECT_LE(L.stepLines[k], 290);
    if (k > 0) {
      EXPECT_GT(L.stepLines[k], L.stepLines[k - 1]) << "from the band's top down";
    }
  }
}

std::vector<std::string> Labels(const TToolProfileBoxLayout& L) {
  std::vector<std::string> out;
  for (size_t i = 1; i < L.lines.size(); ++i) out.push_back(L.lines[i].label + L.lines[i].value);
  return out;
}

TEST(ToolProfileBox, TheLabelsOfEachMode) {
  TScreen screen;
  const TToolRecord t = Tool(4, 0, 0, 3, 2, "Schaftfraeser 6 mm");
  const std::vector<std::string> basic = {"FrS:3.000", "FWi:0.000", "FrK:0.000", "FEt:2.000", "Off:5.000",
                                          "Res:3.000"};
  struct {
    int mode;
    std::vector<std::string> labels;
  } cases[] = {
      {0, basic},
      {1, basic},
      {7, basic},
      {3, {"FrS:3.000", "FWi:0.000", "FrK:0.000", "FEt:2.000"}},
      {4, {"FrS:3.000", "FWi:0.000", "FrK:0.000", "FEt:2.000", "VXY:1.250", "Off:5.000", "Res:3.000"}},
      {2,
       {"FrS:3.000", "FWi:0.000", "FrK:0.000", "FEt:2.000", "Off:5.000", "Res:3.000", "STi:0.500", "BrZ:1.000",
        "Sof:10.000"}},
  };
  for (const auto& c : cases) {
    TToolProfileBoxLayout L;
    LayOutToolProfileBox(50, 40, 350, 300, c.mode, t, L);
    EXPECT_EQ(Labels(L), c.labels) << "mode " << c.mode;
    ASSERT_FALSE(L.lines.empty());
    EXPECT_EQ(L.lines[0].label, "Schaftfraeser 6 mm");
    EXPECT_EQ(L.lines[0].y, 44);
    EXPECT_EQ(L.labelX, 56);
    // One line every 16 pixels; in mode 2 an empty line before "STi:".
    for (size_t i = 1; i < L.lines.size(); ++i) {
      const int gap = L.lines[i].label == "STi:" ? 32 : 16;
      EXPECT_EQ(L.lines[i].y - L.lines[i - 1].y, gap) << "mode " << c.mode << " " << L.lines[i].label;
    }
  }
}

TEST(ToolProfileBox, NameAndLinesStayInTheBox) {
  TScreen screen;
  const TToolRecord t = Tool(1, 0, 0, 3, 2, "Ein sehr langer Werkzeugname mit vierzig");
  TToolProfileBoxLayout L;
  // The preset grid's box, 88 x 96: room for the name and four lines.
  LayOutToolProfileBox(0, 0, 88, 96, 0, t, L);
  ASSERT_EQ(L.lines.size(), 5u);
  EXPECT_EQ(L.lines.back().label, "FEt:");
  EXPECT_LE(MeasureTextWidth(L.lines[0].label), 88 - 12);
  EXPECT_LT(L.lines[0].label.size(), size_t(t.name[0]));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(t.name + 1), L.lines[0].label.size()), L.lines[0].label);
  // The input form's box, 104 x 142: the basic set whole.
  LayOutToolProfileBox(0, 0, 104, 142, 0, t, L);
  EXPECT_EQ(L.lines.size(), 7u);
  for (const TToolProfileLine& line : L.lines) EXPECT_LE(line.y + 16, 142) << line.label;
}

TEST(ToolProfileBox, ValuesHaveThreeDecimalsAndNoLeadingBlanks) {
  struct {
    double v;
    const char* text;
  } cases[] = {{0, "0.000"}, {-0.0, "0.000"}, {1.5, "1.500"}, {-2, "-2.000"}, {0.0005, "0.001"},
               {123456.789, "123456.789"}, {2.25e-4, "0.000"}};
  for (const auto& c : cases) EXPECT_EQ(FormatToolProfileValue(c.v), c.text) << c.v;
}

// --- drawn ---------------------------------------------------------------------------------

using torvtest::LoadStandardColours;

uint32_t Rgb(int r, int g, int b) { return uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b); }
uint32_t At(int x, int y) { return TScreen::PixelAt(x, y) & 0xFFFFFF; }

int CountColour(uint32_t colour, int x1, int y1, int x2, int y2) {
  int n = 0;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) n += At(x, y) == colour;
  return n;
}

// Text pixels of a label row: dark in every channel, as the black text is
// (the blue outline, the red axis and the blue step lines are not).
int CountDarkInRow(int x1, int x2, int y) {
  int n = 0;
  for (int yy = y; yy < y + 14; ++yy)
    for (int x = x1; x <= x2; ++x) {
      const uint32_t p = At(x, yy);
      n += ((p >> 16) & 0xFF) < 100 && ((p >> 8) & 0xFF) < 100 && (p & 0xFF) < 100;
    }
  return n;
}

constexpr int kX1 = 300, kY1 = 200, kX2 = 404, kY2 = 440;

TEST(ToolProfileBoxDrawn, TheSketchInItsBox) {
  TScreen screen;
  LoadStandardColours();
  const auto before = TScreen::Pixels();
  const TToolRecord t = Tool(1.5f, 0, 0, 3, 2);
  DrawToolProfileBox(kX1, kY1, kX2, kY2, 0, t);
  TToolProfileBoxLayout L;
  LayOutToolProfileBox(kX1, kY1, kX2, kY2, 0, t, L);
  const int w = plat::WindowFrameBuffer().width, h = plat::WindowFrameBuffer().height;
  EXPECT_EQ(TScreen::CountChanged(before, TScreen::Pixels(), 0, 0, w - 1, kY1 - 1), 0) << "above";
  EXPECT_EQ(TScreen::CountChanged(before, TScreen::Pixels(), 0, kY2 + 1, w - 1, h - 1), 0) << "below";
  EXPECT_EQ(TScreen::CountChanged(before, TScreen::Pixels(), 0, kY1, kX1 - 1, kY2), 0) << "left";
  EXPECT_EQ(TScreen::CountChanged(before, TScreen::Pixels(), kX2 + 1, kY1, w - 1, kY2), 0) << "right";
  // The profile filled light cyan with a blue outline, the band grey right
  // of it, white above the band beside the profile, the axis red and dashed.
  const int profileRight = L.screenX[1];
  EXPECT_EQ(At(L.axisX + 5, kY2 - 40), Rgb(0, 255, 255));
  EXPECT_EQ(At(profileRight, kY2 - 40), Rgb(0, 0, 128));
  EXPECT_EQ(At(kX2 - 5, kY2 - 12), Rgb(192, 192, 192)) << "the plunge band";
  EXPECT_EQ(At(kX2 - 5, L.bandTop), 0u) << "the band's black outline";
  EXPECT_EQ(At(kX2 - 5, L.bandTop - 4), Rgb(255, 255, 255));
  const int red = CountColour(Rgb(255, 0, 0), L.axisX, kY1, L.axisX, kY2);
  EXPECT_GT(red, (kY2 - kY1) / 4) << "the axis";
  EXPECT_LT(red, kY2 - kY1 - 10) << "dashed";
  // The labels: the name and six values in rows of 16 pixels.
  for (int row = 0; row < 7; ++row)
    EXPECT_GT(CountDarkInRow(kX1 + 6, kX1 + 30, kY1 + 4 + 16 * row), 10) << "row " << row;
  EXPECT_EQ(CountDarkInRow(kX1 + 6, kX1 + 30, kY1 + 4 + 16 * 7), 0) << "nothing after Res:";
}

TEST(ToolProfileBoxDrawn, ModeThreeEndsAfterThePlungeDepth) {
  TScreen screen;
  LoadStandardColours();
  DrawToolProfileBox(kX1, kY1, kX2, kY2, kToolProfileModeShort, Tool(1.5f, 0, 0, 3, 2));
  for (int row = 0; row < 5; ++row)
    EXPECT_GT(CountDarkInRow(kX1 + 6, kX1 + 30, kY1 + 4 + 16 * row), 10) << "row " << row;
  for (int row = 5; row < 8; ++row)
    EXPECT_EQ(CountDarkInRow(kX1 + 6, kX1 + 30, kY1 + 4 + 16 * row), 0) << "row " << row;
}

TEST(ToolProfileBoxDrawn, ModeTwoDrawsTheStepLevels) {
  TScreen screen;
  LoadStandardColours();
  TToolRecord t = Tool(1.5f, 0, 0, 3, 2);
  t.extra[1] = 0.5f;
  DrawToolProfileBox(kX1, kY1, kX2, kY2, kToolProfileModeSteps, t);
  TToolProfileBoxLayout L;
  LayOutToolProfileBox(kX1, kY1, kX2, kY2, kToolProfileModeSteps, t, L);
  ASSERT_EQ(L.stepLines.size(), 3u);
  for (int y : L.stepLines) EXPECT_EQ(At(kX2 - 4, y), Rgb(0, 0, 255)) << y;
  // "STi:", "BrZ:", "Sof:" after the empty line.
  EXPECT_EQ(CountDarkInRow(kX1 + 6, kX1 + 30, kY1 + 4 + 16 * 7), 0);
  for (int row = 8; row < 11; ++row)
    EXPECT_GT(CountDarkInRow(kX1 + 6, kX1 + 30, kY1 + 4 + 16 * row), 10) << "row " << row;
}

TEST(ToolProfileBoxDrawn, NoShankLeavesTheWhiteBox) {
  TScreen screen;
  LoadStandardColours();
  DrawToolProfileBox(kX1, kY1, kX2, kY2, 2, Tool(1.5f, 0, 0, 0, 2));
  EXPECT_EQ(CountColour(Rgb(255, 255, 255), kX1 + 3, kY1 + 3, kX2 - 3, kY2 - 3), (kX2 - kX1 - 5) * (kY2 - kY1 - 5));
}

// Records no form should hold: not numbers, huge, negative, a flank past 90
// degrees. The box is drawn, nothing leaves it, and the clip of the caller
// is back afterwards.
TEST(ToolProfileBoxDrawn, HostileRecordsStayInTheirBox) {
  TScreen screen;
  LoadStandardColours();
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  std::vector<TToolRecord> tools = {
      Tool(nan, 0, 0, 3, 2), Tool(1, inf, 0, 3, 2),  Tool(1, 0, 0, inf, 2),   Tool(1, 0, 0, 3, -inf),
      Tool(1, 120, 0, 3, 2), Tool(1, 180, 1, 3, 2),  Tool(-5, -30, 2, 3, 2),  Tool(1, 0, 0, 3e38f, 3e38f),
      Tool(1, 0, 0, 1e-30f, 2), Tool(3e38f, 89.99f, 3e38f, 3e38f, 1e-30f), Tool(0, -90, 1e-20f, 5, 1),
  };
  TToolRecord hugeValues = Tool(1, 0, 0, 3, 2, "1234567890123456789012345678901234567890");
  hugeValues.clearanceHeight = -3e38f;
  hugeValues.feedXY = nan;
  hugeValues.extra[1] = 1e-30f;
  hugeValues.extra[2] = inf;
  hugeValues.name[0] = 255;  // longer than the field
  tools.push_back(hugeValues);
  const auto before = TScreen::Pixels();
  for (size_t i = 0; i < tools.size(); ++i) {
    for (int mode : {0, 2, 3, 4}) {
      DrawToolProfileBox(kX1, kY1, kX2, kY2, mode, tools[i]);
      const auto after = TScreen::Pixels();
      const int w = plat::WindowFrameBuffer().width, h = plat::WindowFrameBuffer().height;
      EXPECT_EQ(TScreen::CountChanged(before, after, 0, 0, w - 1, kY1 - 1) +
                    TScreen::CountChanged(before, after, 0, kY2 + 1, w - 1, h - 1) +
                    TScreen::CountChanged(before, after, 0, kY1, kX1 - 1, kY2) +
                    TScreen::CountChanged(before, after, kX2 + 1, kY1, w - 1, kY2),
                0)
          << "tool " << i << " mode " << mode;
      TToolProfileBoxLayout L;
      LayOutToolProfileBox(kX1, kY1, kX2, kY2, mode, tools[i], L);
      for (int k = 0; k < L.count; ++k) {
        EXPECT_GE(L.screenY[k], kY1 + 10) << i;
        EXPECT_LE(L.screenY[k], kY2 - 10) << i;
      }
      EXPECT_LE(L.stepLines.size(), size_t(2 * (kY2 - kY1) + 4)) << i;
    }
  }
  // Drawing after the box is not clipped to it.
  FillColorRect(10, 10, 20, 20, plat::Rgb(1, 2, 3));
  EXPECT_EQ(At(15, 15), Rgb(1, 2, 3));
}

// The hook draws the sketch unless something else was put in.
TEST(ToolProfileBoxDrawn, TheHookDrawsTheSketch) {
  TScreen screen;
  LoadStandardColours();
  DrawToolProfileHook(kX1, kY1, kX2, kY2, 0, Tool(1.5f, 0, 0, 3, 2));
  EXPECT_GT(CountColour(Rgb(0, 255, 255), kX1, kY1, kX2, kY2), 1000);
}

}  // namespace

}  // namespace tool_profile_box_test

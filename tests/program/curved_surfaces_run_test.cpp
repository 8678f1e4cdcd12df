// The curved surface units of the projection workplace in the real program,
// headless: the cone, the saddle and the elliptic dome are entered from the
// workplace menu, a value is edited through the side menu where the unit has
// one, and a drawing line is projected in drawing mode; the cylinder unit
// wraps the drawing around its cylinder ("Aufwickeln") before projecting it.
// numpy reads the projected path layer back, and every point's depth is
// checked against the surface worked out here from its rule.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "frame/param_file.h"
#include "frame/projection_params.h"
#include "model/relief_header.h"
#include "paths/tool_table.h"
#include "support/counting_relief.h"
#include "support/param_bytes.h"
#include "support/program_runner.h"
#include "support/record_bytes.h"
#include "tests/projection/numpy_records.h"

namespace curved_surfaces_run_test {

namespace {

using namespace torvtest;
using script::Key;
using projectiontest::ReadRecordsWithNumpy;
using projectiontest::TRec;

std::string SideItem(int i) { return Click(920, 76 + 17 * i) + Pause(300); }
std::string Text(const std::string& t) { return "text " + t + "\n" + Pause(50); }
const std::string kModuleRelief = Click(415, 8) + Click(436, 34) + Pause(300);
const std::string kCylinderLine = Click(955, 283);  // "Radius/Zylinder" in the chooser
constexpr int kPage50 = 5, kChooserOnPage50 = 10, kLeaveOnPage50 = 17;
// Side menu 31 (the workplace).
constexpr int kSaddleOnPage31 = 1, kConeOnPage31 = 2, kEllipseOnPage31 = 8, kPathsToLayerOnPage31 = 18,
              kLeaveOnPage31 = 25;
// Side menus 34 (cylinder), 35 (saddle), 36 (ellipse) and 37 (cone).
constexpr int kPassOnPage34 = 5, kWrapOnPage34 = 7, kBackOnPage34 = 13;
constexpr int kHeight2OnPage35 = 5, kHeight1OnPage37 = 4, kPassOnPages35To37 = 8, kBackOnPages35To37 = 15;
const std::string kLayer5Row = Click(580, 158);  // layer 5 in the layer list of "Bahnen in Layer"

constexpr float kBall = 1, kPlunge = 0.5f;

void PutFloat(const fs::path& home, int at, float v) { PutParamBytes(home, kProjectionParamsBlock, at, &v, 4); }
float GetFloat(const fs::path& home, int at) {
  float v = 0;
  std::memcpy(&v, ReadParamBytes(home, kProjectionParamsBlock, at, 4).data(), 4);
  return v;
}


// A circle segment of height h on the working radius w at lateral distance d.
double Segment(double d, double h, double w) {
  if (h > 0) {
    if (d * d >= w * w) return 0;
    const double t = std::sqrt(w * w - d * d);
    return t > w - h ? t - (w - h) : 0;
  }
  return std::min(d * d < w * w ? w - std::sqrt(w * w - d * d) : w, std::fabs(h));
}

class CurvedSurfacesRun : public ::testing::Test {
 protected:
  void TearDown() override { KeepTrialShots(home_.Path()); }
  // The relief, a drawing line in layer 0, drawing mode, 1 mm steps and tool
  // 0 (ball 1, plunge 0.5, station 1) on the layout area (0, 0)-(100, 100).
  void SetUpHome(std::initializer_list<TVectorRecord> line) {
    const fs::path& home = home_.Path();
    CopyShippedFiles(home);
    ASSERT_EQ(RunHeadless(home_, StartScript()).exitCode, 0);
    WriteFile(home / "RELAR0.TMR", CountingRelief(3, 4, 11, "Walze"));
    WriteFile(home / "Layer0.TMP", Records(line));
    const int16_t layer0 = 0;
    PutParamBytes(home, 3, 89, &layer0, 2);
    PutParamBytes(home, kProjectionParamsBlock, 25, "H", 1);
    PutFloat(home, 17, 1);
    PutFloat(home, 21, 1);
    const int tool = 0;
    PutParamBytes(home, kToolTableBlock, tool + 42, &kPlunge, 4);
    const float tip = 0.5f, feedXY = 0.6f, feedZ = 0.3f;
    PutParamBytes(home, kToolTableBlock, tool + 50, &tip, 4);
    PutParamBytes(home, kToolTableBlock, tool + 58, &kBall, 4);
    PutParamBytes(home, kToolTableBlock, tool + 66, &feedXY, 4);
    PutParamBytes(home, kToolTableBlock, tool + 70, &feedZ, 4);
    const int16_t station = 1;
    PutParamBytes(home, kToolTableBlock, tool + 82, &station, 2);
  }
  // The line across the axis from y 30 to y 85 and a cylinder with its axis
  // along X at y 50, trough height 5, of the given radius.
  void SetUpCylinderAcrossTheLine(float radius) {
    SetUpHome({Rec(11, 40, 30), Rec(10, 40, 85)});
    const fs::path& home = home_.Path();
    const uint8_t alongX = 1;
    PutFloat(home, 2625, 50);
    PutFloat(home, 2629, 5);
    PutFloat(home, 2633, radius);
    PutParamBytes(home, kProjectionParamsBlock, 2637, &alongX, 1);
    PutParamBytes(home, kProjectionParamsBlock, 12, "\0", 1);
  }

  std::string IntoWorkplace() const {
    return StartScript() + "wait 10\n" + kModuleRelief + SideItem(kPage50) + SideItem(kChooserOnPage50) +
           kCylinderLine + Pause(300);
  }
  // The path layer 0 goes into drawing layer 5 (the path layers are deleted
  // when the program ends).
  std::string Leave() const {
    return SideItem(kPathsToLayerOnPage31) + kLayer5Row + SideItem(kLeaveOnPage31) + SideItem(kLeaveOnPage50) +
           "close\n" + Pause(300);
  }
  std::string Run(const std::string& script) {
    const TRunResult run = RunHeadless(home_, script);
    EXPECT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0);
    return ReadFile(home_.Path() / "transcript.txt");
  }
  // Every point of the projected line in layer 5: its kind, its depth the
  // surface's plus the given offset; returns the points checked.
  int CheckLayer5(float kind, const std::function<double(double, double)>& depth, double offset,
                  const std::string& transcript) {
    const std::vector<TRec> layer = ReadRecordsWithNumpy(home_.Path() / "Layer5.TMP");
    EXPECT_GT(layer.size(), 12u) << transcript;
    if (layer.size() <= 12u) return 0;
    EXPECT_EQ(layer[9].type, 155);
    EXPECT_EQ(layer[9].x, kind);
    int points = 0;
    for (size_t i = 12; i < layer.size(); ++i) {
      const TRec& r = layer[i];
      if (r.type != 12) continue;
      ++points;
      EXPECT_NEAR(r.z, depth(r.x, r.y) + offset, 2e-3) << "at " << r.x << ", " << r.y;
    }
    return points;
  }
  TempFolder home_;
};

// The cone: a trough of heights 4 and 2 on radii 20 and 12 along X at y 50;
// "Höhe 1" typed as -3 makes the cone raised, and the other end's height
// takes the sign (-2). A pass in drawing mode takes the radii plus the ball
// (21 and 13), the crest rises from 1 deep at x 0 to the top at x 100 and
// the base lies 3 deep; the ball on the slope 1/100 lifts the plunge depth
// by r (sqrt(1 + s^2) - 1).
TEST_F(CurvedSurfacesRun, ConeHeightEditMakesItRaisedAndTheLineFollowsIt) {
  SetUpHome({Rec(11, 10, 30), Rec(10, 90, 72)});
  const fs::path& home = home_.Path();
  const uint8_t alongX = 1;
  PutFloat(home, 2683, 50);
  PutFloat(home, 2687, 4);
  PutFloat(home, 2691, 2);
  PutFloat(home, 2695, 20);
  PutFloat(home, 2699, 12);
  PutParamBytes(home, kProjectionParamsBlock, 2703, &alongX, 1);
  std::string s = IntoWorkplace() + SideItem(kBackOnPage34) + SideItem(kConeOnPage31);
  s += SideItem(kHeight1OnPage37) + Text("-3") + Key("Enter");
  s += SideItem(kPassOnPages35To37) + Key("F1") + Pause(300);
  s += SideItem(kBackOnPages35To37) + Leave();
  const std::string transcript = Run(s);
  EXPECT_FLOAT_EQ(GetFloat(home, 2687), -3) << transcript;
  EXPECT_FLOAT_EQ(GetFloat(home, 2691), -2) << "the other end takes the sign";
  auto cone = [](double x, double y) {
    const double f = x / 100, b = y - 50;
    const double r = 21 + (13 - 21) * f;
    const double lift = 1 * f;  // dH = -2 - -3 = 1
    const double d = b * b < r * r ? r - std::sqrt(r * r - b * b) + lift : r + lift;
    return std::min(d, 3.0);
  };
  const double slope = 1.0 / 100;
  const int points = CheckLayer5(28, cone, kPlunge - kBall * (std::sqrt(1 + slope * slope) - 1), transcript);
  EXPECT_GE(points, 30) << "1 mm steps over 42 mm across the axis";
  EXPECT_EQ(transcript.find(MessageFileText(5183)), std::string::npos) << transcript;
}

// The saddle: cylinder 1 along X at y 40 a trough (height 5, radius 20),
// cylinder 2 along Y at x 50 with "Höhe 2" typed as -4 on radius 30: a true
// saddle. The pass takes the radii offset by the ball (19 and 31); the
// depths of the two cylinders add.
TEST_F(CurvedSurfacesRun, SaddleHeightEditAndTheTwoCylindersAdd) {
  SetUpHome({Rec(11, 15, 20), Rec(10, 85, 65)});
  const fs::path& home = home_.Path();
  PutFloat(home, 2639, 40);
  PutFloat(home, 2643, 50);
  PutFloat(home, 2647, 5);
  PutFloat(home, 2651, 6);
  PutFloat(home, 2655, 20);
  PutFloat(home, 2659, 30);
  const uint8_t off = 0;
  PutParamBytes(home, kProjectionParamsBlock, 12, &off, 1);  // the file's own tool is not asked for
  std::string s = IntoWorkplace() + SideItem(kBackOnPage34) + SideItem(kSaddleOnPage31);
  s += SideItem(kHeight2OnPage35) + Text("-4") + Key("Enter");
  s += SideItem(kPassOnPages35To37) + Key("F1") + Pause(300);
  s += SideItem(kBackOnPages35To37) + Leave();
  const std::string transcript = Run(s);
  EXPECT_FLOAT_EQ(GetFloat(home, 2651), -4) << transcript;
  EXPECT_FLOAT_EQ(GetFloat(home, 2647), 5) << "the heights are independent";
  auto saddle = [](double x, double y) { return Segment(y - 40, 5, 19) + Segment(x - 50, -4, 31); };
  EXPECT_GE(CheckLayer5(25, saddle, kPlunge, transcript), 30) << "1 mm steps over 70 mm";
}

// The elliptic dome: a hollow of height 6 with the semi-axes 30 along X and
// 15 along Y round (50, 50). The pass takes both semi-axes less the ball
// (29 and 14, the ratio 14 / 29); a line along y 45 runs through it and
// beyond the footprint on both sides.
TEST_F(CurvedSurfacesRun, EllipticHollowUnderALine) {
  SetUpHome({Rec(11, 5, 45), Rec(10, 95, 45)});
  const fs::path& home = home_.Path();
  PutFloat(home, 2663, 50);
  PutFloat(home, 2667, 50);
  PutFloat(home, 2671, 6);
  PutFloat(home, 2675, 30);
  PutFloat(home, 2679, 15);
  std::string s = IntoWorkplace() + SideItem(kBackOnPage34) + SideItem(kEllipseOnPage31);
  s += SideItem(kPassOnPages35To37) + Key("F1") + Pause(300);
  s += SideItem(kBackOnPages35To37) + Leave();
  const std::string transcript = Run(s);
  auto dome = [](double x, double y) {
    const double a = 29, b = 14, q = b / a, u = y - 50, v = x - 50;
    const double sum = (v * q) * (v * q) + u * u;
    if (sum >= b * b) return 0.0;
    const double t = std::sqrt(b * b - sum);
    return t > b - 6 ? t - (b - 6) : 0.0;
  };
  EXPECT_GE(CheckLayer5(26, dome, kPlunge, transcript), 20) << "the hollow's part of the line";
  EXPECT_NEAR(dome(50, 45), 6 - (14 - std::sqrt(14.0 * 14 - 25)), 1e-9);
}

// "Aufwickeln" on the cylinder (axis along X at y 50, radius 20, trough
// height 5): the line across the axis from y 30 to y 85 is wrapped, a point
// at arc length s from the axis line going to 50 + 20 sin(s / 20), held at
// y 70 beyond a quarter of the circumference; then it is projected onto the
// trough (working radius 19).
TEST_F(CurvedSurfacesRun, CylinderWrapsTheDrawingBeforeTheProjection) {
  SetUpCylinderAcrossTheLine(20);
  const fs::path& home = home_.Path();
  std::string s = IntoWorkplace() + SideItem(kWrapOnPage34) + SideItem(kPassOnPage34) + Key("F1") + Pause(300);
  s += SideItem(kBackOnPage34) + Leave();
  const std::string transcript = Run(s);
  EXPECT_EQ(transcript.find(MessageFileText(2181)), std::string::npos) << transcript;
  auto trough = [](double, double y) { return Segment(y - 50, 5, 19); };
  const int points = CheckLayer5(23, trough, kPlunge, transcript);
  EXPECT_GE(points, 20) << transcript;
  const std::vector<TRec> layer = ReadRecordsWithNumpy(home / "Layer5.TMP");
  double low = 1e9, high = -1e9;
  for (size_t i = 12; i < layer.size(); ++i) {
    if (layer[i].type != 12) continue;
    EXPECT_NEAR(layer[i].x, 40, 1e-4);
    low = std::min(low, double(layer[i].y));
    high = std::max(high, double(layer[i].y));
  }
  EXPECT_NEAR(low, 50 - 20 * std::sin(1.0), 2e-3) << "arc length 20 below the axis";
  // A wrapped point within 0.005 of the last one written is dropped: the
  // points held at the edge line follow one just short of it.
  EXPECT_NEAR(high, 70, 5e-3) << "beyond a quarter of the circumference: the edge line";
}

// "Aufwickeln" on a cylinder of radius 0 would put the whole line onto the
// axis (y 50): it is refused in a box (message 5012) and the drawing stays
// as it is, so that the pass afterwards projects the line from y 30 to 85.
TEST_F(CurvedSurfacesRun, ACylinderOfNoRadiusWrapsNothing) {
  SetUpCylinderAcrossTheLine(0);
  const fs::path& home = home_.Path();
  std::string s = IntoWorkplace() + SideItem(kWrapOnPage34) + Key("Enter") + SideItem(kPassOnPage34) + Key("F1") +
                  Pause(300);
  s += SideItem(kBackOnPage34) + Leave();
  const std::string transcript = Run(s);
  EXPECT_NE(transcript.find(MessageFileText(5012)), std::string::npos) << transcript;
  const std::vector<TRec> layer = ReadRecordsWithNumpy(home / "Layer5.TMP");
  double low = 1e9, high = -1e9;
  int points = 0;
  for (size_t i = 12; i < layer.size(); ++i) {
    if (layer[i].type != 12) continue;
    ++points;
    EXPECT_NEAR(layer[i].x, 40, 1e-4);
    low = std::min(low, double(layer[i].y));
    high = std::max(high, double(layer[i].y));
  }
  EXPECT_GE(points, 2) << transcript;
  EXPECT_NEAR(low, 30, 1e-3) << "the line keeps its start";
  EXPECT_NEAR(high, 85, 1e-3) << "the line keeps its end";
}

}  // namespace

}  // namespace curved_surfaces_run_test

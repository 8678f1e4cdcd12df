// The Trotec laser output: goldens of both models over layer changes, tool
// stations and a fitted arc; an own reader of the stream that integrates
// PA and AA and finds every point inside the working area and on the placed
// job; the placing refusal; the parameter set rules as a table; a short
// write. The Roland printer export: the printer file is the Roland 3D
// stream, reaches the raw print road and is deleted.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <limits>
#include <numbers>
#include <random>
#include <regex>

#include "frame/arc_fit_setting.h"
#include "hpgl_test_support.h"
#include "support/arc_sampler_settings.h"
#include "frame/param_file.h"
#include "machine/laser_output.h"
#include "machine/roland_printer_export.h"
#include "platform/files.h"
#include "platform/printing.h"
#include "ui/help_texts.h"
#include "view/graphic_window.h"
#include "view/view_transform.h"

namespace laser_output_test {

namespace {

using namespace hpgltest;

constexpr float kUnit[3] = {0, 0.005f, 0.001047f};

class LaserOutputTest : public HpglTest {
 protected:
  void SetUp() override {
    HpglTest::SetUp();
    savedArea_ = LayoutArea;
    LayoutArea.minCorner = {1, 0, 0};
    LayoutArea.maxCorner = {5, 3000, 1000};
  }
  void TearDown() override {
    LayoutArea = savedArea_;
    HpglTest::TearDown();
  }
  static TPlotterSettings Settings(float clampX, float clampY) {
    TPlotterSettings s = DefaultSettings();
    s.LaserClampX = clampX;
    s.LaserClampY = clampY;
    // Distinct sets: set n cuts at n / 100 m/s.
    for (int n = 1; n <= kLaserParamSets; ++n) s.LaserParamSets[n - 1].CutSpeed = float(n) / 100.0f;
    return s;
  }
  std::string RunLaser(int16_t model, const TPlotterSettings& s, const std::vector<TVectorRecord>& job) {
    StorePlotterSettings(s);
    WriteJob(screen_.Dir() / "JOB.TMP", job);
    fs::remove(screen_.Dir() / "OUT.TXT");
    WriteLaserJob("JOB.TMP", "OUT.TXT", model);
    return ReadAll(screen_.Dir() / "OUT.TXT");
  }
  // The run with a fresh transcript and the answer for a refusal's box.
  std::string RunLaserAnswered(const TPlotterSettings& s, const std::vector<TVectorRecord>& job) {
    fs::remove(screen_.Dir() / "transcript.txt");
    uitest::Script(screen_, "key Enter\n");
    return RunLaser(1, s, job);
  }
  TExtentsPair savedArea_{};
};

// The points a stream reaches: PA points and the ends of AA arcs computed
// from the last point, the centre and the sweep in hundredths of a degree.
struct TStreamPoint {
  double x, y;
  bool arcEnd;
};
std::vector<TStreamPoint> StreamPoints(const std::string& text, double unit) {
  std::vector<TStreamPoint> points;
  static const std::regex kPa(R"(^PA(-?\d+),(-?\d+)$)");
  static const std::regex kAa(R"(^AA(-?\d+),(-?\d+),(-?\d+)$)");
  double x = 0, y = 0;
  for (const std::string& line : Lines(text)) {
    std::smatch m;
    bool arcEnd = false;
    if (std::regex_match(line, m, kPa)) {
      x = std::stod(m[1]) * unit;
      y = std::stod(m[2]) * unit;
    } else if (std::regex_match(line, m, kAa)) {
      const double cx = std::stod(m[1]) * unit, cy = std::stod(m[2]) * unit;
      const double r = std::hypot(x - cx, y - cy);
      const double a = std::atan2(y - cy, x - cx) + std::stod(m[3]) / 100.0 * std::numbers::pi / 180.0;
      x = cx + r * std::cos(a);
      y = cy + r * std::sin(a);
      arcEnd = true;
    } else {
      continue;
    }
    points.push_back({x, y, arcEnd});
  }
  return points;
}

TEST_F(LaserOutputTest, BothModelsMatchTheirGoldens) {
  SetArcFitTolerance(0.05f);
  for (const int16_t model : {1, 2}) {
    SCOPED_TRACE(model);
    CheckGolden("laser_" + std::to_string(model) + ".txt", RunLaser(model, Settings(10, 20), FixtureJob()));
  }
}

// The job's top-left corner lands on the clamping position with Y down;
// every point of the stream is inside the working area and within one step
// of a placed job point (or the home position).
TEST_F(LaserOutputTest, TheStreamRunsOnThePlacedJobInsideTheArea) {
  SetArcFitTolerance(0.05f);
  const float clampX = 10, clampY = 20;
  for (const int16_t model : {1, 2}) {
    SCOPED_TRACE(model);
    const std::string text = RunLaser(model, Settings(clampX, clampY), FixtureJob());
    const double unit = kUnit[model];
    std::vector<std::pair<double, double>> placed = {{0, 0}};
    float lowX = 1e9f, highY = -1e9f;
    for (const TVectorRecord& r : FixtureJob())
      if (r.type == 10 || r.type == 11 || r.type == 12) {
        lowX = Lesser(lowX, r.x);
        highY = Greater(highY, r.y);
      }
    for (const TVectorRecord& r : FixtureJob())
      if (r.type == 10 || r.type == 11 || r.type == 12)
        placed.push_back({r.x - lowX + clampX, highY + clampY - r.y});
    const auto points = StreamPoints(text, unit);
    ASSERT_GT(points.size(), 10u) << text;
    double minX = 1e9, minY = 1e9;
    for (const auto& [x, y, arcEnd] : points) {
      EXPECT_GE(x, 0);
      EXPECT_LE(x, 3000);
      EXPECT_GE(y, 0);
      EXPECT_LE(y, 1000);
      // An arc's end also carries the sweep's resolution (a hundredth of a
      // degree: 0.0017 mm on the fixture's radius of 10 mm).
      const double tolerance = arcEnd ? unit + 0.002 : unit;
      bool near = false;
      for (const auto& [px, py] : placed) near = near || (std::fabs(x - px) <= tolerance && std::fabs(y - py) <= tolerance);
      EXPECT_TRUE(near) << x << " " << y;
      if (x != 0 || y != 0) {
        minX = std::min(minX, x);
        minY = std::min(minY, y);
      }
    }
    EXPECT_NEAR(minX, clampX, unit);
    EXPECT_NEAR(minY, clampY, unit);
    EXPECT_NE(text.find("\r\nAA"), std::string::npos) << "the fitted arc";
  }
}

// A point outside the working area: one box with both lines, nothing
// written, whether the job is placed into a file for the arc fitting or
// on the way.
TEST_F(LaserOutputTest, APointOutsideTheAreaWritesNothing) {
  for (const float tolerance : {0.0f, 0.05f}) {
    SCOPED_TRACE(tolerance);
    SetArcFitTolerance(tolerance);
    fs::remove(screen_.Dir() / "transcript.txt");
    uitest::Script(screen_, "key Enter\n");
    const std::string text = RunLaser(1, Settings(600, 20), FixtureJob());  // 2500 + 600 > 3000
    EXPECT_FALSE(fs::exists(screen_.Dir() / "OUT.TXT"));
    EXPECT_TRUE(text.empty());
    const std::string t = Transcript();
    EXPECT_NE(t.find("des Arbeitsbereichs."), std::string::npos) << t;
    EXPECT_NE(t.find("Es wurde nichts ausgegeben.|OK"), std::string::npos) << t;
    EXPECT_EQ(ErrorCode, 1);
    ErrorCode = 0;
  }
}

// The refusal point by point, as the test sees it: a job whose one point
// lies at the area's edge, just beyond it on each side, or is not a
// number. The placing checks the job's extents in one pass; the outcome
// must be the check of every placed point.
TEST_F(LaserOutputTest, EveryPlacedPointIsCheckedAgainstTheArea) {
  SetArcFitTolerance(0);
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  const struct {
    float clampX, clampY, x, y;
  } cases[] = {
      {0, 0, 3000, 0},      {0, 0, 3000.001f, 0}, {0, 0, 10, -1000},  {0, 0, 10, -1000.01f}, {-1, 0, 10, 5},
      {0, -0.5f, 10, 5},    {5, 5, nan, 5},       {5, 5, 5, inf},     {5, 5, -inf, 5},       {0, 0, 2999.999f, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.clampX << " " << c.clampY << " " << c.x << " " << c.y);
    const std::vector<TVectorRecord> job = {Rec(11, 0, 0, 0), Rec(10, 10, 0, 0), Rec(10, c.x, c.y, 0), Rec(10, 0, 0, 0)};
    // Placed as the Part says: x + clampX - lowest x, highest y + clampY - y.
    float lowX = 1e5f, highY = -1e5f;
    for (const TVectorRecord& r : job) {
      if (std::isfinite(r.x)) lowX = Lesser(lowX, r.x);
      if (std::isfinite(r.y)) highY = Greater(highY, r.y);
    }
    bool inside = true;
    for (const TVectorRecord& r : job) {
      const double x = double(r.x) + (double(c.clampX) - double(lowX)), y = double(highY) + double(c.clampY) - double(r.y);
      inside = inside && x >= 0 && x <= 3000 && y >= 0 && y <= 1000;
    }
    fs::remove(screen_.Dir() / "transcript.txt");
    uitest::Script(screen_, "key Enter\n");
    const std::string text = RunLaser(1, Settings(c.clampX, c.clampY), job);
    EXPECT_EQ(!text.empty(), inside) << text;
    EXPECT_EQ(Transcript().find("Es wurde nichts ausgegeben.") != std::string::npos, !inside) << Transcript();
    ErrorCode = 0;
  }
}

// A job that is not arc-fitted keeps its arcs about their centres as
// drawn, the centre record holding only the turn (1 counter-clockwise, 0
// clockwise). Placed with Y down the turn reverses: the laser cuts each
// arc from its placed start to its placed end about its placed centre in
// hundredths of a degree, the whole circle when the end is the start.
TEST_F(LaserOutputTest, ArcsHoldingOnlyTheirTurnAreCutFromStartToEnd) {
  SetArcFitTolerance(0.0f);
  static const std::regex kAa(R"(^AA(-?\d+),(-?\d+),(-?\d+)$)");
  const struct {
    float turn, endX, endY;
    int hundredths;      // on the table, Y down
    double lowX, highY;  // the drawn arc's left and top about (70, 20), radius 10
  } cases[] = {{1, 60, 20, -18000, 60, 30}, {0, 60, 20, 18000, 60, 20}, {1, 70, 30, -9000, 70, 30},
               {0, 70, 30, 27000, 60, 30},  {1, 80, 20, -36000, 60, 30}, {0, 80, 20, 36000, 60, 30}};
  const double unit = kUnit[1];
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "turn " << c.turn << " to " << c.endX << " " << c.endY);
    const std::vector<TVectorRecord> job = {Rec(11, 80, 20, 0), Rec(kRecArcCentre, 70, 20, c.turn),
                                            Rec(10, c.endX, c.endY, 0)};
    const std::string text = RunLaser(1, Settings(100, 100), job);
    // Placed by the drawn shape: x - lowest x + 100, highest y + 100 - y.
    const auto placedX = [&](double x) { return x - c.lowX + 100; };
    const auto placedY = [&](double y) { return c.highY + 100 - y; };
    int arcs = 0;
    for (const std::string& line : Lines(text)) {
      std::smatch m;
      if (!std::regex_match(line, m, kAa)) continue;
      ++arcs;
      EXPECT_NEAR(std::stod(m[1]) * unit, placedX(70), unit);
      EXPECT_NEAR(std::stod(m[2]) * unit, placedY(20), unit);
      EXPECT_EQ(std::stoi(m[3]), c.hundredths) << text;
    }
    EXPECT_EQ(arcs, 1) << text;
    const auto points = StreamPoints(text, unit);
    const auto end = std::find_if(points.begin(), points.end(), [](const TStreamPoint& p) { return p.arcEnd; });
    ASSERT_NE(end, points.end()) << text;
    EXPECT_NEAR(end->x, placedX(c.endX), unit + 0.002);
    EXPECT_NEAR(end->y, placedY(c.endY), unit + 0.002);
  }
}

// Without arc fitting the drawing's other curves are cut along them (a
// circle drawn as one arc from the current point, a Bezier segment, a
// record-form circle): not left out or cut as a chord, and the placement
// sees how far they reach.
TEST_F(LaserOutputTest, CurvesWithoutArcFittingAreCutAlongThem) {
  SetArcFitTolerance(0.0f);
  const TArcSamplerSettings sampling(20, kStartArcPointsPerRadian, 80.0f);
  const double pi = std::numbers::pi;
  const struct {
    const char* what;
    std::vector<TVectorRecord> job;
    double cx, cy, radius;  // drawn: every point on this circle
  } cases[] = {
      {"circle as one arc", {Rec(11, 10, 10, 0), Rec(13, 5, float(-pi / 2), float(2 * pi))}, 10, 15, 5},
      {"half circle between lines",
       {Rec(11, 0, 15, 0), Rec(10, 5, 15, 0), Rec(13, 5, float(pi), float(-pi)), Rec(10, 20, 15, 0)}, 10, 15, 5},
  };
  const double unit = kUnit[1];
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string text = RunLaser(1, Settings(100, 100), c.job);
    ASSERT_FALSE(text.empty());
    // Placed by the drawn extents: x - lowest x + 100, highest y + 100 - y.
    double lowX = 1e9, highY = -1e9;
    for (int i = 0; i < 360; ++i) {
      lowX = std::min(lowX, c.cx + c.radius * std::cos(i * pi / 180));
      highY = std::max(highY, c.cy + c.radius * std::sin(i * pi / 180));
    }
    if (c.job.size() > 2) lowX = 0;
    int onCircle = 0;
    for (const auto& p : StreamPoints(text, unit)) {
      const double x = p.x - 100 + lowX, y = highY + 100 - p.y;
      const double off = std::fabs(std::hypot(x - c.cx, y - c.cy) - c.radius);
      if (off < 0.05) ++onCircle;
    }
    EXPECT_GE(onCircle, 8) << text;
  }
}

// The working area is checked on the job as it is cut: an arc whose points
// lie inside the area but whose bow passes its edge is refused, whether it
// is cut along its points or as an arc about its centre, placed on the way
// or into a file for the arc fitting; a little less clamping lets the same
// job through.
TEST_F(LaserOutputTest, AnArcBowingPastTheAreaIsRefused) {
  const TArcSamplerSettings sampling(20, kStartArcPointsPerRadian, 80.0f);
  const float pi = std::numbers::pi_v<float>;
  // Half circles of radius 50: to the right of x 2900 (reaching 2950), and
  // below y 50 (reaching 0).
  const std::vector<TVectorRecord> right = {Rec(11, 0, 0, 0), Rec(10, 2900, 0, 0), Rec(13, 50, -pi / 2, pi),
                                            Rec(10, 0, 100, 0), Rec(10, 0, 0, 0)};
  const std::vector<TVectorRecord> down = {Rec(11, 0, 900, 0), Rec(10, 100, 900, 0), Rec(10, 100, 50, 0),
                                           Rec(13, 50, 0, -pi), Rec(10, 0, 900, 0)};
  // The same right bow as an arc about its centre, which the laser cuts as
  // an arc (AA): its course is checked as well.
  const std::vector<TVectorRecord> centred = {Rec(11, 0, 0, 0),       Rec(10, 2900, 0, 0), Rec(19, 2900, 50, 1),
                                              Rec(10, 2900, 100, 0), Rec(10, 0, 100, 0), Rec(10, 0, 0, 0)};
  // A centre holding its own sweep, a whole clockwise turn: the laser cuts
  // the full circle, which reaches x 2950 though its ends alone would make
  // a half circle bowing left.
  const std::vector<TVectorRecord> turned = {Rec(11, 0, 0, 0),       Rec(10, 2900, 0, 0), Rec(19, 2900, 50, -2 * pi),
                                             Rec(10, 2900, 100, 0), Rec(10, 0, 100, 0), Rec(10, 0, 0, 0)};
  const struct {
    const char* what;
    const std::vector<TVectorRecord>& job;
    float clampX, clampY;
    bool sent, sampled;  // sampled: the bow goes out as points
  } cases[] = {
      {"bow to x 2990", right, 40, 0, true, true},
      {"bow to x 3030, points to 2980", right, 80, 0, false, true},
      {"bow to y 980", down, 0, 80, true, true},
      {"bow to y 1030, points to 980", down, 0, 130, false, true},
      {"arc about its centre to x 2990", centred, 40, 0, true, false},
      {"arc about its centre to x 3030, points to 2980", centred, 80, 0, false, false},
      {"a signed whole turn about its centre to x 3030, points to 2980", turned, 80, 0, false, false},
  };
  for (const float tolerance : {0.0f, 0.05f}) {
    SetArcFitTolerance(tolerance);
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << c.what << ", arc tolerance " << tolerance);
      const std::string text = RunLaserAnswered(Settings(c.clampX, c.clampY), c.job);
      EXPECT_EQ(!text.empty(), c.sent) << text;
      EXPECT_EQ(Transcript().find("Es wurde nichts ausgegeben.") != std::string::npos, !c.sent) << Transcript();
      double farX = 0, farY = 0;
      for (const TStreamPoint& p : StreamPoints(text, kUnit[1])) {
        farX = std::max(farX, p.x);
        farY = std::max(farY, p.y);
      }
      EXPECT_LE(farX, 3000.0);
      EXPECT_LE(farY, 1000.0);
      // Without arc fitting the sampled bow is sent as points (fitted, it
      // goes out as an arc whose course the stream's points do not show).
      if (c.sent && c.sampled && tolerance == 0.0f) {
        EXPECT_GT(std::max(farX - 2900, farY - 900), 60.0) << "the bow is cut";
      }
      ErrorCode = 0;
    }
  }
}

// An arc about its centre that bows left of or above the job's points: the
// job is placed by its drawn shape, so that the bow's far side lands on the
// clamping position and the whole cut stays inside the area (placed by the
// points the bow ran past the area's edge and the job was refused). The
// cut is read back from the stream: AA arcs integrated, their course walked.
TEST_F(LaserOutputTest, AnArcBowingLeftOrUpIsPlacedByItsDrawnShape) {
  // Half circles of radius 50 about (100, 50): from (100, 0) to (100, 100)
  // bowing left to x 50; from (0, 900) to (100, 900) bowing up to y 950.
  const std::vector<TVectorRecord> left = {Rec(11, 100, 0, 0), Rec(10, 200, 0, 0), Rec(10, 200, 100, 0),
                                           Rec(10, 100, 100, 0), Rec(19, 100, 50, 1), Rec(10, 100, 0, 0)};
  const std::vector<TVectorRecord> up = {Rec(11, 0, 900, 0), Rec(10, 0, 800, 0), Rec(10, 100, 800, 0),
                                         Rec(10, 100, 900, 0), Rec(19, 50, 900, 1), Rec(10, 0, 900, 0)};
  const struct {
    const char* what;
    const std::vector<TVectorRecord>& job;
    float clampX, clampY;
    double width, height;  // of the drawn shape
  } cases[] = {
      {"bow left, clamped at x 10", left, 10, 5, 150, 100},
      {"bow left, clamped at x 0", left, 0, 0, 150, 100},
      {"bow up, clamped at y 10", up, 5, 10, 100, 150},
      {"bow up, clamped at y 0", up, 0, 0, 100, 150},
  };
  const double unit = kUnit[1];
  for (const float tolerance : {0.0f, 0.05f}) {
    SetArcFitTolerance(tolerance);
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << c.what << ", arc tolerance " << tolerance);
      const std::string text = RunLaserAnswered(Settings(c.clampX, c.clampY), c.job);
      ASSERT_FALSE(text.empty()) << Transcript();
      EXPECT_EQ(Transcript().find("Es wurde nichts ausgegeben."), std::string::npos) << Transcript();
      // Every point the laser passes, along its arcs too.
      static const std::regex kAa(R"(^AA(-?\d+),(-?\d+),(-?\d+)$)");
      static const std::regex kPa(R"(^PA(-?\d+),(-?\d+)$)");
      double x = 0, y = 0, lowX = 1e9, lowY = 1e9, highX = -1e9, highY = -1e9;
      int arcs = 0;
      auto reach = [&](double px, double py) {
        lowX = std::min(lowX, px), highX = std::max(highX, px);
        lowY = std::min(lowY, py), highY = std::max(highY, py);
      };
      for (const std::string& line : Lines(text)) {
        std::smatch m;
        if (std::regex_match(line, m, kPa)) {
          x = std::stod(m[1]) * unit, y = std::stod(m[2]) * unit;
          if (x != 0 || y != 0) reach(x, y);  // the home position is no part of the job
        } else if (std::regex_match(line, m, kAa)) {
          ++arcs;
          const double cx = std::stod(m[1]) * unit, cy = std::stod(m[2]) * unit;
          const double r = std::hypot(x - cx, y - cy), a0 = std::atan2(y - cy, x - cx);
          const double sweep = std::stod(m[3]) / 100.0 * std::numbers::pi / 180.0;
          for (int k = 1; k <= 180; ++k) {
            x = cx + r * std::cos(a0 + sweep * k / 180), y = cy + r * std::sin(a0 + sweep * k / 180);
            reach(x, y);
          }
        }
      }
      // Fitted or not, the half circle goes out as an arc about its centre.
      EXPECT_EQ(arcs, 1) << text;
      // The shape's top-left corner on the clamping position, the rest inside.
      EXPECT_NEAR(lowX, c.clampX, unit + 0.01) << text;
      EXPECT_NEAR(lowY, c.clampY, unit + 0.01) << text;
      EXPECT_GE(lowX, -unit);
      EXPECT_GE(lowY, -unit);
      EXPECT_LE(highX, 3000.0);
      EXPECT_LE(highY, 1000.0);
      // The shape is moved whole: its size is kept.
      EXPECT_NEAR(highX - lowX, c.width, 2 * unit + 0.01) << text;
      EXPECT_NEAR(highY - lowY, c.height, 2 * unit + 0.01) << text;
      ErrorCode = 0;
    }
  }
}

// A contour start, 11 or the alternative 27, moves the laser with the beam
// off, and an arc centre waiting before it is left uncut: the laser cuts
// the line from (0, 0) to (10, 0) and the one from (50, 50) to (60, 50),
// nothing else (no line across to the second contour, no arc about the
// abandoned centre).
TEST_F(LaserOutputTest, AContourStartMovesTheLaserAndEndsAnArcCentresWait) {
  SetArcFitTolerance(0.0f);
  const struct {
    const char* what;
    std::vector<TVectorRecord> job;
  } cases[] = {
      {"27 after a line", {Rec(11, 0, 0, 0), Rec(10, 10, 0, 0), Rec(27, 50, 50, 0), Rec(10, 60, 50, 0)}},
      {"11 after a centre", {Rec(11, 0, 0, 0), Rec(10, 10, 0, 0), Rec(19, 10, 5, 1), Rec(11, 50, 50, 0), Rec(10, 60, 50, 0)}},
      {"27 after a centre", {Rec(11, 0, 0, 0), Rec(10, 10, 0, 0), Rec(19, 10, 5, 1), Rec(27, 50, 50, 0), Rec(10, 60, 50, 0)}},
  };
  const double unit = kUnit[1];
  // Placed by the points: x + 10, 50 + 10 - y.
  const std::vector<std::array<double, 4>> drawn = {{10, 60, 20, 60}, {60, 10, 70, 10}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string text = RunLaserAnswered(Settings(10, 10), c.job);
    ASSERT_FALSE(text.empty()) << Transcript();
    std::vector<std::array<double, 4>> cut;
    bool down = false;
    double x = 0, y = 0;
    static const std::regex kPa(R"(^PA(-?\d+),(-?\d+)$)");
    for (const std::string& line : Lines(text)) {
      std::smatch m;
      EXPECT_NE(line.rfind("AA", 0), 0u) << text;
      if (line == "PD" || line == "PU") down = line == "PD";
      if (!std::regex_match(line, m, kPa)) continue;
      const double nx = std::stod(m[1]) * unit, ny = std::stod(m[2]) * unit;
      if (down) cut.push_back({x, y, nx, ny});
      x = nx, y = ny;
    }
    ASSERT_EQ(cut.size(), drawn.size()) << text;
    for (size_t i = 0; i < cut.size(); ++i)
      for (int k = 0; k < 4; ++k) EXPECT_NEAR(cut[i][k], drawn[i][k], unit) << text;
  }
}

int Count(const std::string& text, const std::string& line) {
  int n = 0;
  for (const std::string& l : Lines(text)) n += l == line ? 1 : 0;
  return n;
}

// Spline points (18) go out as line points through the arc fitting: they
// are placed with the job (not sent where they were drawn) and a spline
// point beyond the area refuses the job. Without arc fitting they are not
// sent and place nothing.
TEST_F(LaserOutputTest, SplinePointsArePlacedWhenTheArcFittingSendsThem) {
  const struct {
    float tolerance, splineX;
    bool written;
    const char* wanted;  // a point of the stream (Speedy steps)
  } cases[] = {
      // Placed: (20, 5) -> (20 + 10, 5 + 20 - 5); the start (0, 0) -> (10, 25).
      {0.05f, 20, true, "PA6000,4000"},
      {0.05f, 20, true, "PA2000,5000"},
      {0.05f, -5000, false, ""},
      // Not sent: the start is placed by the other points, (0, 0) -> (10, 20).
      {0.0f, -5000, true, "PA2000,4000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.tolerance << " " << c.splineX << " " << c.wanted);
    SetArcFitTolerance(c.tolerance);
    fs::remove(screen_.Dir() / "transcript.txt");
    uitest::Script(screen_, "key Enter\n");
    const std::vector<TVectorRecord> job = {Rec(11, 0, 0, 0), Rec(10, 10, 0, 0), Rec(18, c.splineX, 5, 0),
                                            Rec(10, 5, 0, 0)};
    const std::string text = RunLaser(1, Settings(10, 20), job);
    EXPECT_EQ(!text.empty(), c.written) << text;
    if (c.written) {
      EXPECT_EQ(Count(text, c.wanted), 1) << text;
    }
    for (const auto& [x, y, arcEnd] : StreamPoints(text, kUnit[1])) {
      EXPECT_TRUE(x >= 0 && x <= 3000 && y >= 0 && y <= 1000) << x << " " << y;
      EXPECT_FALSE(std::fabs(x - 20) < 0.01 && std::fabs(y - 5) < 0.01) << "the spline point left unplaced";
    }
    EXPECT_EQ(Transcript().find("Es wurde nichts ausgegeben.") != std::string::npos, !c.written) << Transcript();
    ErrorCode = 0;
  }
}

// The extents of the points, found four records at a time with the rest
// one at a time: those of a record-by-record reference for jobs of every
// length up to three groups, points among other records, coordinates that
// are not finite (told apart, no part in the extents), signed zeros, the
// job handed over whole or in parts, and spline points counted only when
// asked for.
TEST_F(LaserOutputTest, PointExtentsAreThoseOfEveryRecord) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  const uint8_t types[] = {10, 11, 12, 27, 19, 128, 9, 157, 18};
  const float values[] = {0.0f, -0.0f, 1.5f, -2.25f, 3000.0f, -1e30f, 1e30f, nan, inf, -inf};
  std::mt19937 rng(21);
  std::uniform_int_distribution<size_t> type(0, std::size(types) - 1), value(0, std::size(values) - 1);
  std::uniform_int_distribution<int> finiteOnly(0, 2);
  for (int round = 0; round < 300; ++round) {
    const size_t length = size_t(round % 13);
    const bool finite = finiteOnly(rng) != 0;
    std::vector<TVectorRecord> job;
    for (size_t i = 0; i < length; ++i) {
      float x = values[value(rng)], y = values[value(rng)];
      if (finite && !std::isfinite(x)) x = float(i) * 0.75f;
      if (finite && !std::isfinite(y)) y = -float(i);
      job.push_back(Rec(types[type(rng)], x, y, 0));
    }
    const bool splinePoints = round % 2 == 1;
    TLaserExtents want;
    for (const TVectorRecord& r : job) {
      if (r.type != 10 && r.type != 11 && r.type != 12 && r.type != 27 && !(splinePoints && r.type == 18)) continue;
      const float x = r.x, y = r.y;
      want.points = true;
      want.notFinite = want.notFinite || !std::isfinite(x) || !std::isfinite(y);
      if (std::isfinite(x)) want.lowX = std::min(want.lowX, x), want.highX = std::max(want.highX, x);
      if (std::isfinite(y)) want.lowY = std::min(want.lowY, y), want.highY = std::max(want.highY, y);
    }
    for (const size_t part : {length, size_t(5), size_t(1)}) {
      SCOPED_TRACE(testing::Message() << "round " << round << ", parts of " << part);
      TLaserExtents got;
      got.splinePoints = splinePoints;
      for (size_t at = 0; at < length; at += std::max<size_t>(part, 1))
        AddLaserExtents(got, job.data() + at, std::min(std::max<size_t>(part, 1), length - at));
      EXPECT_EQ(got.points, want.points);
      EXPECT_EQ(got.notFinite, want.notFinite);
      // Equal as numbers (a zero's sign places no point elsewhere).
      EXPECT_EQ(got.lowX, want.lowX);
      EXPECT_EQ(got.highX, want.highX);
      EXPECT_EQ(got.lowY, want.lowY);
      EXPECT_EQ(got.highY, want.highY);
    }
  }
}

// An arc record (19: centre, sweep in radians) in a job made elsewhere is
// placed with the points: its centre moves with them and, as Y turns
// downwards, its sweep turns the other way, so that the laser's arc ends
// where the path goes on. Arcs of both senses and a half turn, on both
// models, placed on the way and placed into a file for the arc fitting.
TEST_F(LaserOutputTest, AnArcRecordOfTheJobIsPlacedWithItsPoints) {
  struct TArc {
    const char* what;
    float cx, cy, sweep, ex, ey;  // from (10, 10)
  };
  const float quarter = float(std::numbers::pi / 2), half = float(std::numbers::pi);
  const TArc arcs[] = {
      {"a quarter turn anticlockwise", 10, 15, quarter, 15, 15},
      {"a quarter turn clockwise", 10, 15, -quarter, 5, 15},
      {"a half turn", 15, 10, half, 20, 10},
  };
  for (const float tolerance : {0.0f, 0.05f}) {
    SetArcFitTolerance(tolerance);
    for (const TArc& a : arcs) {
      for (const int16_t model : {1, 2}) {
        SCOPED_TRACE(testing::Message() << a.what << ", model " << model << ", arc tolerance " << tolerance);
        const std::vector<TVectorRecord> job = {Rec(11, 10, 10, 0), Rec(19, a.cx, a.cy, a.sweep),
                                                Rec(10, a.ex, a.ey, 0), Rec(10, a.ex + 5, a.ey, 0)};
        const std::string text = RunLaser(model, Settings(10, 20), job);
        const std::vector<TStreamPoint> points = StreamPoints(text, kUnit[model]);
        const auto arc = std::find_if(points.begin(), points.end(), [](const TStreamPoint& p) { return p.arcEnd; });
        ASSERT_NE(arc, points.end()) << text;
        ASSERT_NE(arc + 1, points.end()) << text;
        ASSERT_NE(arc, points.begin()) << text;
        // Placed with Y down, the arc ends as far right of its start and
        // as far up (less Y) as in the drawing (within a step and the
        // sweep's hundredth of a degree at 10 mm); the end point itself
        // sends nothing more, and the path goes on 5 mm to the right.
        EXPECT_NEAR(arc->x - (arc - 1)->x, a.ex - 10, 0.02) << text;
        EXPECT_NEAR(arc->y - (arc - 1)->y, -(a.ey - 10), 0.02) << text;
        EXPECT_NEAR((arc + 1)->x - arc->x, 5, 0.02) << text;
        EXPECT_NEAR((arc + 1)->y, arc->y, 0.02) << text;
      }
    }
  }
}

// Without arc fitting the job is placed point by point as it is sent (no
// placed copy is written): the stream is byte for byte the one sent from
// the placed file, over more than one block of records, with contour starts
// of type 27 and arcs (placed with their centres) among the points.
TEST_F(LaserOutputTest, PlacingOnTheWayGivesTheStreamOfThePlacedFile) {
  SetArcFitTolerance(0);
  std::vector<TVectorRecord> job = FixtureJob();
  for (int i = 0; i < 12000; ++i) {
    const float x = float(i % 700) * 0.37f, y = float(i / 70) * 0.29f;
    if (i % 1231 == 5) job.push_back(Rec(27, x, y, 0));
    if (i % 977 == 7) job.push_back(Rec(19, x + 1, y + 40, 0.5f));
    job.push_back(Rec(uint8_t(i % 97 == 0 ? 11 : (i % 13 == 0 ? 12 : 10)), x, y, 0));
  }
  for (const int16_t model : {1, 2}) {
    SCOPED_TRACE(model);
    fs::remove(screen_.Dir() / "VekAR3.TMP");
    const TPlotterSettings s = Settings(10, 20);
    const std::string onTheWay = RunLaser(model, s, job);
    EXPECT_FALSE(fs::exists(screen_.Dir() / "VekAR3.TMP"));
    ASSERT_TRUE(PlaceLaserJob(s, "JOB.TMP"));
    TLaserJobState st;
    InitLaserJobState(st, model, s);
    st.out.outputName = "FROMFILE.TXT";
    ASSERT_TRUE(RunLaserJob(st, kLaserPlacedName));
    const std::string fromFile = ReadAll(screen_.Dir() / "FROMFILE.TXT");
    EXPECT_GT(fromFile.size(), 12000u * 10);
    EXPECT_TRUE(onTheWay == fromFile) << "the streams differ";
  }
}

// A placement holds the job it read (the records as read, placed as they
// are sent): its first run sends from memory, a second one with the same
// placement reads the file; both send the stream of the whole run, and a
// record changed in the file after placing reaches only the second.
TEST_F(LaserOutputTest, AHeldJobDrivesOneRunAndTheNextReadsTheFile) {
  SetArcFitTolerance(0);
  std::vector<TVectorRecord> job = FixtureJob();
  for (int i = 0; i < 10000; ++i) job.push_back(Rec(uint8_t(i % 89 == 0 ? 11 : 10), float(i % 500) * 0.41f, float(i / 50) * 0.23f, 0));
  const TPlotterSettings s = Settings(10, 20);
  const std::string whole = RunLaser(1, s, job);
  TLaserPlacement placement;
  ASSERT_TRUE(FindLaserPlacement(s, "JOB.TMP", placement));
  EXPECT_TRUE(placement.held);
  EXPECT_EQ(placement.count, job.size());
  auto run = [&](const char* name) {
    TLaserJobState st;
    InitLaserJobState(st, 1, s);
    st.out.outputName = name;
    EXPECT_TRUE(RunLaserJob(st, "JOB.TMP", &placement));
    return ReadAll(screen_.Dir() / name);
  };
  EXPECT_TRUE(run("FIRST.TXT") == whole) << "the held run differs";
  EXPECT_FALSE(placement.held);
  EXPECT_TRUE(run("SECOND.TXT") == whole) << "the run from the file differs";
  // The held copy is the job as read: the file's later change is not in it.
  ASSERT_TRUE(FindLaserPlacement(s, "JOB.TMP", placement));
  std::vector<TVectorRecord> changed = job;
  changed.back().x += 1.0f;
  WriteJob(screen_.Dir() / "JOB.TMP", changed);
  EXPECT_TRUE(run("THIRD.TXT") == whole) << "the held run read the file again";
  EXPECT_FALSE(run("FOURTH.TXT") == whole) << "the second run did not read the file";
}

// The set rules: a set chosen twice is sent once, layer 20 selects set 16,
// station 0 set 1, speeds limited to the model's, and the Professional's
// end switches outputs 13 and 14 off.
TEST_F(LaserOutputTest, ParameterSetRules) {
  const std::vector<TVectorRecord> twice = {Rec(128, 4, 0, 0), Rec(128, 4, 0, 0), Rec(11, 0, 0, 0), Rec(10, 5, 0, 0)};
  std::string text = RunLaser(1, Settings(0, 0), twice);
  EXPECT_EQ(Count(text, "VL10000"), 1) << text;  // set 5: 0.05 m/s / 0.005 mm
  text = RunLaser(1, Settings(0, 0), {Rec(128, 20, 0, 0), Rec(11, 0, 0, 0), Rec(10, 5, 0, 0)});
  EXPECT_EQ(Count(text, "VL32000"), 1) << text;  // set 16
  std::vector<TVectorRecord> station0;
  AddTool(station0, "T", 1, 1, 1, 1, 1000, 0);
  station0.insert(station0.begin(), Rec(128, 2, 0, 0));
  station0.push_back(Rec(11, 0, 0, 0));
  station0.push_back(Rec(10, 5, 0, 0));
  text = RunLaser(1, Settings(0, 0), station0);
  EXPECT_EQ(Count(text, "VL2000"), 2) << text;  // set 1 at the start and again after set 3
  TPlotterSettings fast = Settings(0, 0);
  fast.LaserParamSets[0].CutSpeed = 1.0f;
  fast.LaserParamSets[1].CutSpeed = 2.0f;
  text = RunLaser(1, fast, {Rec(128, 1, 0, 0), Rec(11, 0, 0, 0), Rec(10, 5, 0, 0)});
  EXPECT_EQ(Count(text, "VL200000"), 2) << text;
  const struct {
    int16_t model;
    bool outputs13And14;
  } ends[] = {{1, false}, {2, true}};
  for (const auto& e : ends) {
    text = RunLaser(e.model, Settings(0, 0), {Rec(11, 0, 0, 0), Rec(10, 5, 0, 0)});
    const std::vector<std::string> lines = Lines(text);
    ASSERT_GE(lines.size(), 8u);
    std::vector<std::string> tail(lines.end() - (e.outputs13And14 ? 8 : 6), lines.end());
    std::vector<std::string> expected = {"PU", e.model == 1 ? "VS200000" : "VS955000", "PA0,0", "EO3", "EO4"};
    if (e.outputs13And14) expected.insert(expected.end(), {"EO13", "EO14"});
    expected.push_back("EC");
    EXPECT_EQ(tail, expected) << text;
  }
}

// Moves closer than one step of the same type are not sent.
TEST_F(LaserOutputTest, MovesWithinOneStepAreNotSent) {
  const std::string text =
      RunLaser(1, Settings(0, 0), {Rec(11, 0, 0, 0), Rec(10, 5, 0, 0), Rec(10, 5.004f, 0, 0), Rec(10, 6, 0, 0)});
  EXPECT_EQ(Count(text, "PA1000,0"), 1) << text;
  EXPECT_EQ(Count(text, "PA1200,0"), 1) << text;
  for (const std::string& l : Lines(text)) EXPECT_NE(l, "PA1001,0");
}

// A disk that fills while the laser stream is written: message 8, the file
// there before stays.
TEST_F(LaserOutputTest, AShortWriteStopsTheRunWithMessage8) {
  std::vector<TVectorRecord> job = FixtureJob();
  for (int i = 0; i < 20000; ++i) job.push_back(Rec(10, float(i % 500), float(i / 50), 0));
  const std::string before = RunLaser(1, Settings(0, 0), FixtureJob());
  ASSERT_FALSE(before.empty());
  StorePlotterSettings(Settings(0, 0));
  WriteJob(screen_.Dir() / "JOB.TMP", job);
  fs::remove(screen_.Dir() / "transcript.txt");
  uitest::Script(screen_, "key Enter\n");
  // The stream is about 280 kB; without arc fitting no placed copy is written.
  plat::gDiskBytesLeft = 100000;
  WriteLaserJob("JOB.TMP", "OUT.TXT", 1);
  plat::gDiskBytesLeft = -1;
  EXPECT_EQ(ErrorCode, 0) << "told once";
  ErrorCode = 0;
  EXPECT_EQ(ReadAll(screen_.Dir() / "OUT.TXT"), before);
  EXPECT_NE(Transcript().find("msgbox|Error|Schreibfehler: Daten unvollst"), std::string::npos) << Transcript();
}

// Esc in a file run writes nothing of the stopped job: the file there
// before stays as it was (a cut-off job would end with the beam's outputs
// on), no work file is left, and the run is reported as stopped.
TEST_F(LaserOutputTest, EscInAFileRunKeepsTheFileThereBefore) {
  const std::string before = RunLaser(1, Settings(0, 0), FixtureJob());
  ASSERT_FALSE(before.empty());
  std::vector<TVectorRecord> job = FixtureJob();
  for (int i = 0; i < 12000; ++i) job.push_back(Rec(10, float(i % 500), float(i / 50), 0));
  WriteJob(screen_.Dir() / "JOB.TMP", job);
  PlotterEscapeHook = [] { return true; };
  WriteLaserJob("JOB.TMP", "OUT.TXT", 1);
  EXPECT_EQ(ErrorCode, 1);
  ErrorCode = 0;
  EXPECT_EQ(ReadAll(screen_.Dir() / "OUT.TXT"), before);
  EXPECT_FALSE(fs::exists(screen_.Dir() / "OUT.TXT.$$$"));
}

// The Roland printer output is the Roland 3D stream with ',' separators,
// handed raw to the queue named in the settings and then deleted;
// cancelling the menu writes and prints nothing.
// The trace of a run over more than one block, with arcs (a mark at each
// arc's end) and moves: the pixels the world pen draws point by point.
TEST_F(LaserOutputTest, TheTraceDrawsWhatTheWorldPenDraws) {
  std::vector<TVectorRecord> job = {{157, 18000, 0, 1}};
  // an arc about a centre 2 mm to the right
  AppendPenWalk(job, 5, [](float x, float y) { return TVectorRecord{19, x + 2, y, 1.0f}; });
  WriteJob(screen_.Dir() / "JOB.TMP", job);
  StorePlotterSettings(Settings(0, 0));
  FitViewToExtent({{1, 0, 0}, {5, 100, 100}});
  ClearGraphicWindow();
  const std::vector<uint32_t> blank = UpperHalfPixels();
  TLaserJobState st;
  InitLaserJobState(st, 1, Settings(0, 0));
  st.out.outputName = "OUT.TXT";
  ASSERT_TRUE(RunLaserJob(st, "JOB.TMP"));
  const std::vector<uint32_t> drawn = UpperHalfPixels();

  ClearGraphicWindow();
  SetDrawColorAndMode(13, 13);
  TVectorRecord arc{};
  for (const TVectorRecord& r : job) {
    if (r.type == 11) {
      MoveToWorldPoint(r.x, r.y);
    } else if (r.type == 19) {
      arc = r;
    } else if (r.type == 10 || r.type == 12) {
      if (arc.type != 0) {
        DrawSquareMark(1, r.x, r.y);
        arc = {};
      }
      LineOrDotToWorldPoint(r.x, r.y);
    }
  }
  EXPECT_TRUE(drawn != blank) << "the run draws its trace";
  EXPECT_TRUE(drawn == UpperHalfPixels()) << "the trace differs from the world pen's";
}

TEST_F(LaserOutputTest, RolandPrinterOutputIsTheRoland3DStream) {
  std::vector<plat::TPrinterDestination> table(1);
  table[0].name = "Roland EGX-350";
  table[0].raster = false;
  plat::SetFakePrinterDestinations(&table);
  plat::gFakePrintJobs.clear();
  TPlotterSettings s = VariantSettings(8);
  s.CoordSeparator = ' ';
  StorePlotterSettings(s);
  WriteJob(screen_.Dir() / "JOB.TMP", FixtureJob());
  RunRolandPrinterOutput("JOB.TMP");
  EXPECT_FALSE(fs::exists(screen_.Dir() / "PlthDat.prn"));
  ASSERT_EQ(plat::gFakePrintJobs.size(), 1u);
  EXPECT_TRUE(plat::gFakePrintJobs[0].raw);
  EXPECT_EQ(plat::gFakePrintJobs[0].destination, "Roland EGX-350");
  EXPECT_EQ(plat::gFakePrintJobs[0].pdf, ReadAll(kGoldenDir / "variant_8.txt"));
  TPlotterSettings after;
  LoadPlotterSettings(after);
  EXPECT_EQ(after.OutputTarget, 'D');
  EXPECT_EQ(after.CoordSeparator, ',');
  uitest::Script(screen_, "key Esc\n");
  RunRolandExportMenu("JOB.TMP");
  EXPECT_EQ(plat::gFakePrintJobs.size(), 1u);
  EXPECT_FALSE(fs::exists(screen_.Dir() / "PlthDat.prn"));
  plat::SetFakePrinterDestinations(nullptr);
  plat::gFakePrintJobs.clear();
}

// The help line of the Roland menu opens its own topic, which tells the
// operator about the printer choice, the parameters and the output.
TEST_F(LaserOutputTest, TheRolandMenuHelpTopicIsShipped) {
  std::error_code ec;
  fs::copy_file(fs::path(TORV_BINARY_DIR) / "TORVHILF.TXT", screen_.Dir() / "TORVHILF.TXT",
                fs::copy_options::overwrite_existing, ec);
  ASSERT_FALSE(ec) << ec.message();
  std::string head;
  std::vector<std::string> lines;
  LoadHelpTopicForDisplay(kRolandHelpTopic, head, lines);
  ASSERT_NE(lines, std::vector<std::string>{"Help not found!"});
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  for (const char* word : {"Roland", "Drucker", "Parameter"}) EXPECT_NE(text.find(word), std::string::npos) << word << "\n" << text;
}

}  // namespace

}  // namespace laser_output_test

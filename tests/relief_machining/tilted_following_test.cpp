// Relief-following paths with a tilted tool: the tilt of plane reliefs under
// the three slope filters, offsets and limits against numpy and scipy
// (check_tilted_following.py); the entry and retract over a flat relief, the
// dead band, the engraving depth along the axis or straight down, holes and
// points off the relief; the even tilt of small contours; the refusal of a
// path that is tilted already, Esc between blocks and a missing relief.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "frame/main_window.h"
#include "frame/math_constants.h"
#include "frame/program_state.h"
#include "relief/machining/tilted_relief_following.h"
#include "ui/common_dialogs.h"
#include "model/curve_records.h"
#include "view/screen_scheme.h"
#include "relief_machining_support.h"
#include "support/arc_sampler_settings.h"
#include "support/contour_checker.h"

namespace tilted_following_test {

namespace {

using reliefmachiningtest::RecordBytes;

constexpr float kStep = 0.5f;
constexpr int kRows = 24, kCols = 40;

struct TPlane {
  int perColumn, perRow;  // cell rise per column (towards +x) and per row upwards (towards +y)
  float zUnit;
};

// A relief of kRows x kCols cells of kStep mm on a plane.
TReliefGrid PlaneGrid(const TPlane& plane, int rows = kRows, int cols = kCols) {
  TReliefGrid g;
  g.rows16.assign(size_t(rows), std::vector<int16_t>(size_t(cols)));
  int16_t low = 32767, high = -32767;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      const int16_t v = int16_t(plane.perColumn * c + plane.perRow * (rows - 1 - r) + 1000);
      g.rows16[size_t(r)][size_t(c)] = v;
      low = std::min(low, v);
      high = std::max(high, v);
    }
  BuildReliefHeader(g.header, uint16_t(rows), uint16_t(cols), low, high, kStep, kStep, plane.zUnit, 0, 0, 0, "P");
  return g;
}

std::string GridBytes(const TReliefGrid& g) {
  std::string bytes(reinterpret_cast<const char*>(&g.header), sizeof g.header);
  for (const auto& row : g.rows16) bytes.append(reinterpret_cast<const char*>(row.data()), row.size() * 2);
  return bytes;
}

TProjectionParams TiltParams() {
  TProjectionParams p;
  SetProjectionParamsDefaults(p);
  p.StepX = p.StepY = kStep;
  p.AngleAUpper = p.AngleBUpper = float(kPi / 4);
  p.AngleALower = p.AngleBLower = float(-kPi / 4);
  p.AngleAOffset = p.AngleBOffset = 0;
  p.AngleDeadBand = 0;
  p.AxisOffsetSwitch = 1;
  return p;
}

struct TOut {
  int16_t status;
  std::vector<TVectorRecord> records;
};

TOut Follow(const TReliefGrid& g, const std::vector<TVectorRecord>& in, const TProjectionParams& p, float radius,
            float depth, int filter = kTiltFilterPlain) {
  TOut out;
  out.status = FollowRecordsWithTiltedTool(g, false, in, p, radius, depth, filter, out.records);
  return out;
}

// The points (types 11 and 12) with the angles of the record before each.
struct TPoint {
  int type;
  float x, y, z, a, b;
};
std::vector<TPoint> Points(const std::vector<TVectorRecord>& records) {
  std::vector<TPoint> out;
  for (size_t i = 0; i < records.size(); ++i) {
    const TVectorRecord& r = records[i];
    if (r.type != kRecContourStart && r.type != kRec3DPoint) continue;
    EXPECT_TRUE(i > 0 && records[i - 1].type == kRecTiltAngles && records[i - 1].z == 0)
        << "record " << i << " follows no angle record";
    const TVectorRecord a = i > 0 ? records[i - 1] : TVectorRecord{};
    out.push_back({r.type, r.x, r.y, r.z, a.x, a.y});
  }
  return out;
}

class TiltedFollowingTest : public reliefmachiningtest::ReliefScreenTest {
 protected:
  std::string Path(const std::string& name) const { return (screen_->Dir() / name).string(); }
  // An Esc in the key buffer and the boxes' answers in the script; without
  // the window nothing pumps the script into the key buffer before a box
  // takes its answer.
  void AnswerWithEscWaiting(const std::string& script) {
    plat::CloseWindow();
    torvtest::WriteHostFile(screen_->Dir() / "script.txt", script);
    plat::ResetScript();
    PushKeyCode(27);
  }
};

// --- plane reliefs against numpy -------------------------------------------------------------

TEST_F(TiltedFollowingTest, PlaneTiltsAndDepthsMatchNumpy) {
  // 20 degrees along X at a cell rise of 100 per 0.5 mm column; a gentler
  // rise along Y on the second plane.
  const float zUnit20 = float(kStep * std::tan(20 * kDegree) / 100);
  struct TCase {
    const char* what;
    TPlane plane;
    int filter;
    float offsetA, offsetB, upperB, lowerB, radius, depth;
    int16_t axisSwitch;
  } cases[] = {
      {"20 degrees along X, plain samples", {100, 0, zUnit20}, kTiltFilterPlain, 0, 0, 0.8f, -0.8f, 1, 0.5f, 1},
      {"20 degrees, five taps: the slope scaled by 2.826 / 1.913", {100, 0, zUnit20}, kTiltFilterFiveTaps, 0.02f,
       0.05f, 0.8f, -0.8f, 1, 0.5f, 1},
      {"20 degrees, seven taps", {100, 0, zUnit20}, kTiltFilterSevenTaps, 0, 0, 0.8f, -0.8f, 2, 0.25f, 1},
      {"both slopes, straight down", {60, -25, 0.01f}, kTiltFilterPlain, -0.1f, 0.1f, 0.8f, -0.8f, 1, 0.5f, 2},
      {"aB held by its lower limit", {100, 20, zUnit20}, kTiltFilterFiveTaps, 0, 0, 0.8f, -0.3f, 1, 0.5f, 1},
      {"aB lifted to a lower limit above the upper", {100, 0, zUnit20}, kTiltFilterPlain, 0, 0, -0.5f, -0.2f, 1,
       0.5f, 1},
  };
  std::ofstream list(Path("cases.txt"));
  int n = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    const TReliefGrid g = PlaneGrid(c.plane);
    TProjectionParams p = TiltParams();
    p.AngleAOffset = c.offsetA;
    p.AngleBOffset = c.offsetB;
    p.AngleBUpper = c.upperB;
    p.AngleBLower = c.lowerB;
    p.AxisOffsetSwitch = c.axisSwitch;
    const TOut out = Follow(g, {{kRecContourStart, 6, 6, 0}, {kRecLinePoint, 14, 7, 0}}, p, c.radius, c.depth,
                            c.filter);
    ASSERT_EQ(out.status, kTiltDone);
    const std::string relief = "R" + std::to_string(n) + ".TMR", path = "T" + std::to_string(n) + ".TMP";
    Put(relief, GridBytes(g));
    Put(path, RecordBytes(out.records));
    list << Path(relief) << ' ' << Path(path) << ' ' << c.filter << ' ' << c.offsetA << ' ' << c.offsetB << ' '
         << p.AngleAUpper << ' ' << p.AngleALower << ' ' << c.upperB << ' ' << c.lowerB << ' ' << c.radius << ' '
         << c.depth << ' ' << (c.axisSwitch == 1 ? 1 : 0) << '\n';
    ++n;
  }
  list.close();
  const std::string script = (std::filesystem::path(TORV_SOURCE_DIR) / "tests/relief_machining/check_tilted_following.py").string();
  const torvtest::TContourCheck run = torvtest::RunPythonScript(script, {Path("cases.txt")});
  EXPECT_EQ(run.exitCode, 0) << run.out;
  EXPECT_EQ(run.out, "ok " + std::to_string(n) + "\n");
}

// --- the records ----------------------------------------------------------------------------

TEST_F(TiltedFollowingTest, FlatReliefEntryPointAndRetract) {
  const TReliefGrid flat = PlaneGrid({0, 0, 0.01f});
  const TProjectionParams p = TiltParams();
  struct TCase {
    const char* what;
    std::vector<TVectorRecord> in;
    std::vector<TPoint> out;
  } cases[] = {
      {"a 3D segment: move, approach, contact, one point at the end, approach and move",
       {{kRecContourStart, 2, 5, 0}, {kRec3DPoint, 9, 5, 0}},
       {{11, 2, 5, 0, 0, 0}, {12, 2, 5, -1, 0, 0}, {12, 2, 5, 0, 0, 0}, {12, 9, 5, 0, 0, 0}, {12, 9, 5, -1, 0, 0},
        {11, 9, 5, 0, 0, 0}}},
      {"a line point plunges by the engraving depth at the start",
       {{kRecContourStart, 2, 5, 0}, {kRecLinePoint, 9, 5, 0}},
       {{11, 2, 5, 0, 0, 0}, {12, 2, 5, -1, 0, 0}, {12, 2, 5, 0, 0, 0}, {12, 2, 5, 0.5f, 0, 0},
        {12, 9, 5, 0.5f, 0, 0}, {12, 9, 5, -1, 0, 0}, {11, 9, 5, 0, 0, 0}}},
      {"156 sets the depth of the line points after it; two contours",
       {{kRecToolFeed, 100, 0.25f, 3}, {kRecContourStart, 2, 5, 0}, {kRecLinePoint, 2, 6, 0},
        {kRecContourStart, 4, 5, 0}, {kRecLinePoint, 4, 6, 0}},
       {{11, 2, 5, 0, 0, 0}, {12, 2, 5, -1, 0, 0}, {12, 2, 5, 0, 0, 0}, {12, 2, 5, 0.25f, 0, 0},
        {12, 2, 6, 0.25f, 0, 0}, {12, 2, 6, -1, 0, 0}, {11, 2, 6, 0, 0, 0}, {11, 4, 5, 0, 0, 0},
        {12, 4, 5, -1, 0, 0}, {12, 4, 5, 0, 0, 0}, {12, 4, 5, 0.25f, 0, 0}, {12, 4, 6, 0.25f, 0, 0},
        {12, 4, 6, -1, 0, 0}, {11, 4, 6, 0, 0, 0}}},
      {"off the relief: depth 0, angles as they were",
       {{kRecContourStart, -5, 5, 0}, {kRec3DPoint, -3, 5, 0}},
       {{11, -5, 5, 0, 0, 0}, {12, -5, 5, -1, 0, 0}, {12, -5, 5, 0, 0, 0}, {12, -3, 5, 0, 0, 0},
        {12, -3, 5, -1, 0, 0}, {11, -3, 5, 0, 0, 0}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    const TOut out = Follow(flat, c.in, p, 1, 0.5f);
    ASSERT_EQ(out.status, kTiltDone);
    const std::vector<TPoint> got = Points(out.records);
    ASSERT_EQ(got.size(), c.out.size());
    for (size_t i = 0; i < got.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(got[i].type, c.out[i].type);
      EXPECT_FLOAT_EQ(got[i].x, c.out[i].x);
      EXPECT_FLOAT_EQ(got[i].y, c.out[i].y);
      EXPECT_FLOAT_EQ(got[i].z, c.out[i].z);
      EXPECT_EQ(got[i].a, 0);
      EXPECT_EQ(got[i].b, 0);
    }
  }
  // Header records are written where they stand; 155 takes the path kind.
  const TOut headed = Follow(flat, {{kRecTool6, 7, 0, 2}, {kRecContourStart, 2, 5, 0}, {kRecLinePoint, 3, 5, 0},
                                    {kRecPathEnd, 0, 0, 0}},
                             p, 1, 0.5f);
  ASSERT_GE(headed.records.size(), 3u);
  EXPECT_EQ(headed.records.front().type, kRecTool6);
  EXPECT_EQ(headed.records.front().x, kTiltedPathKind);
  EXPECT_EQ(headed.records.back().type, kRecPathEnd);
  EXPECT_EQ(headed.records[headed.records.size() - 2].type, kRecContourStart);
}

// Arcs, arcs about a centre, Bezier segments and curves through points are
// followed along the points the view draws them with: none of their records
// reaches the tilted path (a radius, an angle or a control point is no
// place on the relief, and a machine with rotary axes takes no arc). After
// a line point the curve's points take the engraving depth, after a 3D
// point its depth.
TEST_F(TiltedFollowingTest, ArcsAndCurvesAreFollowedAlongTheirPoints) {
  const TArcSamplerSettings arcs(20, kStartArcPointsPerRadian, 80.0f);
  struct TKeptCurvePoints {
    uint8_t count = CurvePointCount;
    ~TKeptCurvePoints() { CurvePointCount = count; }
  } kept;
  CurvePointCount = 4;  // the Bezier's middle, its farthest point, is one of its points
  const TReliefGrid flat = PlaneGrid({0, 0, 0.01f});
  const float pi = float(kPi);
  // From (8, 6) half round (8, 8) counter-clockwise to (8, 10).
  struct TCase {
    const char* what;
    std::vector<TVectorRecord> in;
    float depth;        // of the curve's points
    double reach;       // the largest x the curve reaches
    bool onTheCircle;   // every point right of x 8 lies on the circle of radius 2 about (8, 8)
  } cases[] = {
      {"arc", {{11, 4, 6, 0}, {10, 8, 6, 0}, {13, 2, -pi / 2, pi}}, 0.5f, 10, true},
      {"arc about a centre", {{11, 4, 6, 0}, {10, 8, 6, 0}, {19, 8, 8, 1}, {10, 8, 10, 0}}, 0.5f, 10, true},
      {"arc after a 3D point", {{11, 4, 6, 0}, {12, 8, 6, 0.3f}, {13, 2, -pi / 2, pi}}, 0.3f, 10, true},
      {"arc about a centre to a 3D point", {{11, 4, 6, 0}, {12, 8, 6, 0.3f}, {19, 8, 8, 1}, {12, 8, 10, 0.3f}},
       0.3f, 10, true},
      {"Bezier", {{11, 4, 6, 0}, {10, 8, 6, 0}, {14, 11, 6, 0}, {15, 11, 10, 0}, {16, 8, 10, 0}}, 0.5f, 10.25,
       false},
      {"curve through points", {{11, 4, 6, 0}, {10, 8, 6, 0}, {17, 8, 4, 0}, {18, 10, 8, 0}, {18, 8, 10, 0},
                                {17, 8, 12, 0}},
       0.5f, 10, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    const TOut out = Follow(flat, c.in, TiltParams(), 1, 0.5f);
    ASSERT_EQ(out.status, kTiltDone);
    for (const TVectorRecord& r : out.records)
      EXPECT_TRUE(r.type == kRecContourStart || r.type == kRec3DPoint || r.type == kRecTiltAngles) << int(r.type);
    double reach = 0;
    int curvePoints = 0;
    for (const TPoint& q : Points(out.records)) {
      if (q.type != kRec3DPoint || q.x <= 8.01f || q.z < 0) continue;  // the lines, the approach above
      ++curvePoints;
      reach = std::max(reach, double(q.x));
      EXPECT_FLOAT_EQ(q.z, c.depth) << q.x << " " << q.y;
      if (c.onTheCircle) {
        EXPECT_NEAR(std::hypot(q.x - 8.0, q.y - 8.0), 2.0, 0.01) << q.x << " " << q.y;
      }
    }
    EXPECT_GE(curvePoints, 3);
    EXPECT_NEAR(reach, c.reach, 0.05);
  }
}

TEST_F(TiltedFollowingTest, DeadBandHoldsThenFollowsAtItsWidth) {
  // Planes along X whose plain tilt is atan(-rise x Z unit / step): -0.3 and
  // -0.05 rad; the dead band is 0.1 rad.
  struct TCase {
    const char* what;
    double tilt;
    float want;
  } cases[] = {
      {"beyond the band: the angle follows 0.1 behind", -0.3, -0.2f},
      {"within the band: the angle stays at 0", -0.05, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    const TReliefGrid g = PlaneGrid({100, 0, float(-std::tan(c.tilt) * kStep / 100)});
    TProjectionParams p = TiltParams();
    p.AngleDeadBand = 0.1f;
    const TOut out = Follow(g, {{kRecContourStart, 6, 6, 0}, {kRecLinePoint, 14, 6, 0}}, p, 1, 0.5f);
    ASSERT_EQ(out.status, kTiltDone);
    const std::vector<TPoint> got = Points(out.records);
    ASSERT_GE(got.size(), 8u);  // entry, plunge, points along the slope, retract
    EXPECT_EQ(got.front().type, 11);
    EXPECT_EQ(got.back().type, 11);  // the retract is written though the band keeps runs open
    for (const TPoint& q : got) {
      if (q.type == 11) continue;
      EXPECT_NEAR(q.b, c.want, 1e-6) << q.x;
      EXPECT_EQ(q.a, 0);
    }
  }
}

TEST_F(TiltedFollowingTest, EngravingDepthAlongTheAxisOrStraightDown) {
  // A plane whose plain tilt aB is -0.4 rad; aA 0.
  const double tilt = -0.4;
  const TReliefGrid g = PlaneGrid({100, 0, float(-std::tan(tilt) * kStep / 100)});
  for (const int16_t axisSwitch : {int16_t(1), int16_t(0), int16_t(2)}) {
    SCOPED_TRACE(axisSwitch);
    TProjectionParams p = TiltParams();
    p.AxisOffsetSwitch = axisSwitch;
    const TOut out = Follow(g, {{kRecContourStart, 8, 6, 0}, {kRecLinePoint, 9, 6, 0}}, p, 1, 0.5f);
    const std::vector<TPoint> got = Points(out.records);
    ASSERT_GE(got.size(), 5u);
    const TPoint contact = got[2], plunge = got[3];
    EXPECT_NEAR(contact.b, tilt, 1e-5);
    EXPECT_FLOAT_EQ(contact.x, 8);
    if (axisSwitch == 1) {
      EXPECT_NEAR(plunge.x, 8 - 0.5 * std::sin(tilt), 1e-5);
      EXPECT_NEAR(plunge.z, contact.z + 0.5 * std::cos(tilt), 1e-5);
    } else {
      EXPECT_FLOAT_EQ(plunge.x, 8);
      EXPECT_NEAR(plunge.z, contact.z + 0.5, 1e-5);
    }
    EXPECT_FLOAT_EQ(plunge.y, 6);
  }
}

TEST_F(TiltedFollowingTest, HolesKeepDepthsAndTiltsWithinTheRelief) {
  // A slope with a hole of four empty cells and one lone empty cell.
  TReliefGrid g = PlaneGrid({40, 10, 0.01f}, 12, 12);
  for (int r = 4; r <= 5; ++r)
    for (int c = 4; c <= 5; ++c) g.rows16[size_t(r)][size_t(c)] = kNoHeightCell;
  g.rows16[8][8] = kNoHeightCell;
  float deepest = 0;
  for (const auto& row : g.rows16)
    for (const int16_t v : row)
      if (v > kNoHeightCell) deepest = std::max(deepest, float((g.header.highestCell - v) * 0.01));
  for (const int filter : {kTiltFilterPlain, kTiltFilterFiveTaps, kTiltFilterSevenTaps}) {
    SCOPED_TRACE(filter);
    const TProjectionParams p = TiltParams();
    const TOut out = Follow(g, {{kRecContourStart, 0.2f, 0.2f, 0}, {kRec3DPoint, 5.3f, 5.1f, 0},
                                {kRec3DPoint, 1, 4.1f, 0}},
                            p, 0, 0, filter);
    ASSERT_EQ(out.status, kTiltDone);
    for (const TPoint& q : Points(out.records)) {
      EXPECT_TRUE(q.z >= -1e-4 && q.z <= deepest + 1e-4) << q.x << " " << q.y << " " << q.z;
      EXPECT_TRUE(std::fabs(q.a) <= kPi / 4 + 1e-6 && std::fabs(q.b) <= kPi / 4 + 1e-6) << q.a << " " << q.b;
    }
  }
  // Right in the middle of the four empty cells there is no depth.
  const TOut hole = Follow(g, {{kRecContourStart, 2.25f, 3.25f, 0}, {kRec3DPoint, 2.25f, 3.25f, 0.5f}},
                           TiltParams(), 1, 0);
  const std::vector<TPoint> got = Points(hole.records);
  ASSERT_GE(got.size(), 3u);
  EXPECT_EQ(got[2].z, 0);
}

// --- even tilt ---------------------------------------------------------------------------------

TEST_F(TiltedFollowingTest, SmallContoursGetTheirMiddleTilt) {
  const float d = float(kDegree);
  // A 2 mm contour whose aB spreads over 3 degrees (aA over 1), written as
  // the following writes it, then a second contour start and a point after it.
  const std::vector<TVectorRecord> contour = {
      {kRecTiltAngles, 0, 0, 0},           {kRecContourStart, 10, 10, 0},
      {kRecTiltAngles, 1 * d, 10 * d, 0},  {kRec3DPoint, 10, 10, -1},
      {kRecTiltAngles, 1 * d, 10 * d, 0},  {kRec3DPoint, 10, 10, 0.2f},
      {kRecTiltAngles, 2 * d, 12 * d, 0},  {kRec3DPoint, 12, 11, 0.2f},
      {kRecTiltAngles, 1.5f * d, 13 * d, 0}, {kRec3DPoint, 11, 12, 0.2f},
      {kRecTiltAngles, 0, 0, 0},           {kRecContourStart, 11, 12, 0},
      {kRecTiltAngles, 7 * d, 9 * d, 0},   {kRec3DPoint, 40, 40, 0}};
  struct TCase {
    const char* what;
    float size, spread;
    bool evened;
  } cases[] = {
      {"within 5 mm and 5 degrees", 5, 5, true},
      {"the spread beyond 2 degrees", 5, 2, false},
      {"the extent beyond 1 mm", 1, 5, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<TVectorRecord> r = contour;
    EXPECT_EQ(EvenOutContourTiltRecords(r.data(), int32_t(r.size()), c.size, c.spread), c.evened);
    if (c.evened) {
      // aA spreads over 1 .. 2 degrees, aB over 10 .. 13.
      for (const size_t i : {2u, 4u, 6u, 8u}) {
        EXPECT_NEAR(r[i].x, 1.5 * d, 1e-7) << i;
        EXPECT_NEAR(r[i].y, 11.5 * d, 1e-7) << i;
      }
    } else {
      for (size_t i = 0; i < r.size(); ++i) EXPECT_EQ(std::memcmp(&r[i], &contour[i], sizeof r[i]), 0) << i;
    }
    // The records outside the contour stay.
    EXPECT_EQ(std::memcmp(&r[0], &contour[0], 13), 0);
    EXPECT_EQ(std::memcmp(&r[10], &contour[10], 13 * 4), 0);
  }
  // The file form: rewritten in place; nothing when both limits are below
  // 0.05 or the file holds fewer than 79 bytes.
  Put("E.TMP", RecordBytes(contour));
  EvenOutContourTilts("E.TMP", 0.01f, 0.04f);
  EXPECT_EQ(screen_->ReadFile("E.TMP"), RecordBytes(contour));
  const std::vector<TVectorRecord> few(contour.begin(), contour.begin() + 6);
  Put("F.TMP", RecordBytes(few));
  EvenOutContourTilts("F.TMP", 5, 5);
  EXPECT_EQ(screen_->ReadFile("F.TMP"), RecordBytes(few));
  EvenOutContourTilts("E.TMP", 5, 5);
  std::vector<TVectorRecord> evened = contour;
  EvenOutContourTiltRecords(evened.data(), int32_t(evened.size()), 5, 5);
  EXPECT_EQ(screen_->ReadFile("E.TMP"), RecordBytes(evened));
  EXPECT_NE(RecordBytes(evened), RecordBytes(contour));
}

// --- the file run --------------------------------------------------------------------------------

TEST_F(TiltedFollowingTest, FileRunRefusalsAndEsc) {
  const TReliefGrid g = PlaneGrid({100, 0, 0.002f});
  Put("RELAR0.TMR", GridBytes(g));
  const TProjectionParams p = TiltParams();
  const std::string header = RecordBytes({{kRecToolName1, 0, 0, 0}});
  const std::vector<TVectorRecord> path = {{kRecContourStart, 6, 6, 0}, {kRecLinePoint, 14, 6, 0}};
  int16_t status = -1;

  // A plain run appends to what the output holds, like the memory form.
  Put("IN.TMP", RecordBytes(path));
  Put("OUT.TMP", header);
  FollowReliefWithTiltedTool("IN.TMP", "OUT.TMP", "RELAR0.TMR", p, 1, 0.5f, kTiltFilterFiveTaps, status);
  EXPECT_EQ(status, kTiltDone);
  EXPECT_EQ(ErrorCode, 0);
  std::vector<TVectorRecord> same;
  ASSERT_EQ(FollowRecordsWithTiltedTool(g, false, path, p, 1, 0.5f, kTiltFilterFiveTaps, same), kTiltDone);
  EXPECT_EQ(screen_->ReadFile("OUT.TMP"), header + RecordBytes(same));

  struct TCase {
    const char* what;
    std::vector<TVectorRecord> in;
    const char* relief;
    std::string script;
    bool esc;  // an Esc waits in the key buffer
    int16_t status;
    std::string boxText;
  } cases[] = {
      {"a path tilted already", {path[0], {kRecTiltAngles, 0.1f, 0.2f, 0}, path[1]}, "RELAR0.TMR", "key Enter\n", false,
       kTiltAlreadyTilted, GetMessageLine(kMsgAlreadyTilted)},
      {"a path tilted already, then Esc", {{kRecTiltAngles, 0, 0, 0}, path[0], path[1]}, "RELAR0.TMR",
       "key Enter\nkey Enter\n", true, kTiltAborted, GetMessageLine(kMsgUseUntiltedPath)},
      {"no relief", path, "NONE.TMR", "key Enter\n", false, kTiltNotRead, GetMessageLine(42)},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    Put("IN.TMP", RecordBytes(c.in));
    Put("OUT.TMP", header);
    if (c.esc) AnswerWithEscWaiting(c.script);
    else Answer(c.script);
    ASSERT_EQ(ErrorCode, 0);
    FollowReliefWithTiltedTool("IN.TMP", "OUT.TMP", c.relief, p, 1, 0.5f, kTiltFilterFiveTaps, status);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(screen_->ReadFile("OUT.TMP"), "");
    EXPECT_NE(Transcript().find(c.boxText), std::string::npos) << Transcript();
    ErrorCode = 0;
    AbortFlag = 0;
  }

  // A path that cannot be opened is no finished run.
  Answer("key Enter\nkey Enter\n");
  FollowReliefWithTiltedTool("NONE.TMP", "OUT.TMP", "RELAR0.TMR", p, 1, 0.5f, kTiltFilterFiveTaps, status);
  EXPECT_EQ(status, kTiltNotRead);
  ErrorCode = 0;

  // Esc between two blocks of 5000 records.
  std::vector<TVectorRecord> longPath = {path[0]};
  for (int i = 0; i < kTiltReadBlock; ++i) longPath.push_back({kRecLinePoint, float(6 + i % 2), 6, 0});
  Put("IN.TMP", RecordBytes(longPath));
  Put("OUT.TMP", header);
  AnswerWithEscWaiting("key Enter\n");
  FollowReliefWithTiltedTool("IN.TMP", "OUT.TMP", "RELAR0.TMR", p, 1, 0.5f, kTiltFilterPlain, status);
  EXPECT_EQ(status, kTiltAborted);
  EXPECT_EQ(screen_->ReadFile("OUT.TMP"), "");
  EXPECT_NE(Transcript().find(GetMessageLine(29)), std::string::npos);
  ErrorCode = 0;
  AbortFlag = 0;
}

}  // namespace

}  // namespace tilted_following_test

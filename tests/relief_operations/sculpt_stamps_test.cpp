// Sculpting along paths: the sampling of the paths (stamp counts and
// places, directions, polylines split by starts and pen-up marks, a coded
// start z counting 0, a path shorter than half the spacing), the point and
// mirror tools against numpy (check_sculpt.py, one run for the table), the
// flat disc of the point tool without a profile, the Z use factors, a turned
// tool along +x equal to the unturned one, the apex moving the ridge, the
// float twin within one unit of the 16-bit stamps, and hostile values.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>

#include "relief/operations/sculpt_stamps.h"
#include "support/contour_checker.h"

namespace sculpt_stamps_test {

namespace {

constexpr int kCols = 100, kRows = 80;
constexpr float kStep = 0.2f, kZUnit = 0.01f;

TVectorRecord Rec(uint8_t type, float x, float y, float z = 0) { return {type, x, y, z}; }

TReliefGrid Grid(bool floatCells = false) {
  TReliefGrid g;
  g.header.rows = kRows;
  g.header.cellsPerRow = kCols;
  g.header.stepX = g.header.stepY = kStep;
  g.header.zUnit = kZUnit;
  g.header.cellFormat = floatCells ? kFloatCellFormat : 0;
  if (floatCells)
    g.rowsFloat.assign(kRows, std::vector<float>(kCols, 0.0f));
  else
    g.rows16.assign(kRows, std::vector<int16_t>(kCols, 0));
  return g;
}

// World position of a cell (row 0 at origin y).
float CellX(int c) { return float(c) * kStep; }
float CellY(int r) { return float(r) * kStep; }

std::vector<TSculptSample> Samples(const std::vector<TVectorRecord>& recs, float spacing) {
  std::vector<TSculptSample> s;
  EXPECT_TRUE(SampleSculptPaths(recs.data(), int32_t(recs.size()), spacing, s));
  return s;
}

void Stamp(TReliefGrid& g, TSculptStamp& s, const std::vector<TSculptSample>& samples) {
  for (const TSculptSample& p : samples) StampSculptSample(g, s, p);
}

TSculptStamp Tool(int method, int kind, float rx, float ry, float H) {
  TSculptStamp s;
  s.tool.method = method;
  s.tool.kind = kind;
  s.tool.radiusX = rx;
  s.tool.radiusY = ry;
  s.tool.height = H;
  return s;
}

}  // namespace

TEST(SculptSampling, StampCountsPlacesAndDirections) {
  const struct {
    std::vector<TVectorRecord> recs;
    float spacing;
    std::vector<TSculptSample> want;  // x, y, z, direction
    const char* what;
  } cases[] = {
      {{Rec(11, 2, 3), Rec(10, 12, 3)}, 2.5f,
       {{2, 3, 0, 2 * M_PI}, {4.5f, 3, 0, 2 * M_PI}, {7, 3, 0, 2 * M_PI}, {9.5f, 3, 0, 2 * M_PI}, {12, 3, 0, 2 * M_PI}},
       "round(L / s) + 1 stamps from start to end; +x counts as 2 pi"},
      {{Rec(11, 1, 1), Rec(10, 1, 4), Rec(10, 1, 1)}, 1.5f,
       {{1, 1, 0, M_PI / 2},
        {1, 2.5f, 0, M_PI / 2},
        {1, 4, 0, 3 * M_PI / 2},
        {1, 2.5f, 0, 3 * M_PI / 2},
        {1, 1, 0, 3 * M_PI / 2}},
       "up pi/2, down 3 pi/2 (the 0.002 slack puts the third just past the turn)"},
      {{Rec(11, 0, 0), Rec(10, 0.4f, 0)}, 1, {{0, 0, 0, 2 * M_PI}}, "shorter than half the spacing: one at the start"},
      {{Rec(11, 0, 0), Rec(12, 4, 0, 2), Rec(11, 0, 5), Rec(10, 2, 5)}, 2,
       {{0, 0, 0, 2 * M_PI}, {2, 0, 1, 2 * M_PI}, {4, 0, 2, 2 * M_PI}, {0, 5, 0, 2 * M_PI}, {2, 5, 0, 2 * M_PI}},
       "a start begins a new polyline; 3D z interpolated"},
      {{Rec(11, 0, 0, -1007), Rec(12, 4, 0, 2), Rec(10, 0, 5, -10000), Rec(10, 2, 5)}, 2,
       {{0, 0, 0, 2 * M_PI}, {2, 0, 1, 2 * M_PI}, {4, 0, 2, 2 * M_PI}, {0, 5, 0, 2 * M_PI}, {2, 5, 0, 2 * M_PI}},
       "the coded start z counts 0; a pen-up mark starts a polyline: the numbered chain as the new one"},
      {{Rec(11, 0, 0), Rec(99, 50, 50), Rec(10, 3, 4)},
       5,
       {{0, 0, 0, std::atan2(4.0, 3.0)}, {3, 4, 0, std::atan2(4.0, 3.0)}},
       "other record types skipped"},
  };
  for (const auto& c : cases) {
    const std::vector<TSculptSample> got = Samples(c.recs, c.spacing);
    ASSERT_EQ(got.size(), c.want.size()) << c.what;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[i].x, c.want[i].x, 0.003) << c.what << " " << i;
      EXPECT_NEAR(got[i].y, c.want[i].y, 0.003) << c.what << " " << i;
      EXPECT_NEAR(got[i].z, c.want[i].z, 0.003) << c.what << " " << i;
      EXPECT_NEAR(got[i].direction, c.want[i].direction, 1e-5) << c.what << " " << i;
    }
  }
  std::vector<TSculptSample> s;
  const TVectorRecord one[] = {Rec(11, 0, 0)};
  EXPECT_FALSE(SampleSculptPaths(one, 1, 1, s)) << "fewer than two records";
  EXPECT_TRUE(s.empty());
  const TVectorRecord two[] = {Rec(11, 0, 0), Rec(10, 5, 0)};
  EXPECT_FALSE(SampleSculptPaths(two, 2, 0, s)) << "no spacing";
  EXPECT_FALSE(SampleSculptPaths(two, 2, std::numeric_limits<float>::quiet_NaN(), s));
}

TEST(SculptSampling, LongPathsGrowPastTheOldBuffer) {
  const TVectorRecord line[] = {Rec(11, 0, 0), Rec(10, 1000, 0)};
  std::vector<TSculptSample> s;
  ASSERT_TRUE(SampleSculptPaths(line, 2, 0.005f, s));
  EXPECT_EQ(s.size(), size_t(std::nearbyint(1000.002 / 0.005) + 1));
  EXPECT_NEAR(s.back().x, 1000, 0.003);
}

// Each case stamped into a grid of zeros and written with its table and
// samples; numpy recomputes all of them in one run.
TEST(SculptStamps, PointAndMirrorToolsMatchNumpy) {
  const struct {
    int method, kind;
    float rx, ry, H, Q, ax, ay, lower, angle;
    int turn;
    std::vector<TVectorRecord> path;
    float spacing;
  } cases[] = {
      {0, 1, 3, 2, 1.5f, 0, 0, 0, 0, 0, 1, {Rec(11, 5, 8), Rec(10, 15, 8)}, 2},      // linear fall along a line
      {0, 2, 2, 3, 1, 0.4f, 0, 0, 0.3f, 0, 0, {Rec(11, 4, 4), Rec(10, 14, 12)}, 1.5f},  // radius, flat top, lower
      {0, 5, 2.5f, 2.5f, 2, 0, 0, 0, 0, 0, 0, {Rec(11, 10, 2), Rec(10, 10, 14)}, 3},   // cubic discs
      {2, 2, 4, 2, 2, 0, 0, 0, 0, 0, 0, {Rec(11, 5, 8), Rec(10, 15, 8)}, 5},         // mirror, no turn
      {2, 4, 4, 2, 1.5f, 0.3f, 0.5f, -0.3f, 0.2f, 30, 1, {Rec(11, 4, 3), Rec(10, 14, 11)}, 4},  // turned, apex
      {3, 5, 3, 2, 1, 0, -0.4f, 0, 0, -45, 0, {Rec(11, 6, 6), Rec(10, 6, 10)}, 2},   // the brush's stamps
  };
  const std::filesystem::path dir = std::filesystem::path(testing::TempDir()) / "sculpt_stamps_test";
  std::filesystem::create_directories(dir);
  std::vector<std::string> files;
  int i = 0;
  for (const auto& c : cases) {
    TReliefGrid g = Grid();
    TSculptStamp s = Tool(c.method, c.kind, c.rx, c.ry, c.H);
    s.tool.flatRun = c.Q;
    s.tool.apexX = c.ax;
    s.tool.apexY = c.ay;
    s.tool.lowerLimit = c.lower;
    s.tool.angle = c.angle;
    s.tool.turn = c.turn;
    const std::vector<TSculptSample> samples = Samples(c.path, c.spacing);
    Stamp(g, s, samples);
    const std::string name = (dir / ("case" + std::to_string(i++) + ".bin")).string();
    std::ofstream out(name, std::ios::binary);
    const float head[16] = {float(kRows), float(kCols), 0, 0, kStep, kStep, kZUnit, float(c.method), c.rx, c.ry,
                            c.ax, c.ay, c.lower, float(c.angle * M_PI / 180), float(c.turn), float(samples.size())};
    out.write(reinterpret_cast<const char*>(head), sizeof head);
    out.write(reinterpret_cast<const char*>(&s.table), sizeof s.table);
    for (const TSculptSample& p : samples) {
      const float v[4] = {p.x, p.y, p.z, p.direction};
      out.write(reinterpret_cast<const char*>(v), sizeof v);
    }
    for (const auto& row : g.rows16)
      out.write(reinterpret_cast<const char*>(row.data()), std::streamsize(2 * row.size()));
    ASSERT_TRUE(out.good());
    files.push_back(name);
  }
  const std::string script =
      (std::filesystem::path(TORV_SOURCE_DIR) / "tests" / "relief_operations" / "check_sculpt.py").string();
  const torvtest::TContourCheck run = torvtest::RunPythonScript(script, files);
  EXPECT_EQ(run.exitCode, 0) << run.out;
  std::filesystem::remove_all(dir);
}

TEST(SculptStamps, PointToolWithoutProfileIsAFlatDiscStretchedAlongX) {
  // radius Y 3, Q 0.5: the disc's radius is 2 across Y, 2 x 4 / 3 along X.
  TReliefGrid g = Grid();
  TSculptStamp s = Tool(kSculptPoint, 0, 4, 3, 1.2f);
  s.tool.flatRun = 0.5f;
  StampSculptSample(g, s, {10, 8, 0, 0});
  int inside = 0;
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c) {
      const double e = std::hypot((CellX(c) - 10) / (2.0 * 4 / 3), (CellY(r) - 8) / 2.0);
      if (e < 0.97) {
        EXPECT_EQ(g.rows16[r][c], 120) << r << " " << c;
        ++inside;
      } else if (e > 1.03) {
        EXPECT_EQ(g.rows16[r][c], 0) << r << " " << c;
      }
    }
  EXPECT_GT(inside, 100);
}

TEST(SculptStamps, ZUseScalesTheToolAndAZeroZUsesTheLeastFactor) {
  // Point tool, linear: a stamp's centre holds H x factor (+ lower x factor).
  const struct {
    int zUse;
    float z;
    int centre;      // cell units
    float reach;     // the farthest stamped distance along Y
  } cases[] = {
      {kSculptZNone, 3, 200, 2},
      {kSculptZSize, 0, 2, 0.02f},  // factor 0.01: the centre cell only
      {kSculptZSize, 1.5f, 300, 3},
      {kSculptZHeight, -2, 400, 2},
      {kSculptZBase, 2, 200, 2},
  };
  for (const auto& c : cases) {
    TReliefGrid g = Grid();
    TSculptStamp s = Tool(kSculptPoint, 1, 2, 2, 2);
    s.tool.zUse = c.zUse;
    s.tool.lowerLimit = 0.5f;
    StampSculptSample(g, s, {CellX(50), CellY(40), c.z, 0});
    const int lower = c.zUse == kSculptZBase ? 100 : 50;  // the lower limit 0.5, times 2 for the base
    EXPECT_NEAR(g.rows16[40][50], c.centre + lower, 1) << c.zUse << " z " << c.z;
    int reach = 0;
    for (int r = 40; r < kRows && g.rows16[r][50] > 0; ++r) reach = r - 40;
    EXPECT_NEAR(reach * kStep, c.reach, kStep + 0.001f) << c.zUse << " z " << c.z;
  }
}

TEST(SculptStamps, TurningAlongPlusXEqualsTheAngleAndTheApexMovesTheRidge) {
  const TVectorRecord path[] = {Rec(11, 6, 8), Rec(10, 14, 8)};
  std::vector<TSculptSample> samples;
  ASSERT_TRUE(SampleSculptPaths(path, 2, 4, samples));
  TReliefGrid turned = Grid(), fixed = Grid();
  TSculptStamp a = Tool(kSculptMirror, 2, 3, 2, 1);
  a.tool.angle = 20;
  a.tool.turn = 1;
  TSculptStamp b = a;
  b.tool.turn = 0;
  Stamp(turned, a, samples);
  Stamp(fixed, b, samples);
  EXPECT_EQ(turned.rows16, fixed.rows16);

  // Apex 0.5: along the centre row the ridge stands half the half width
  // (3 mm) to +x of the centre; apex 0 keeps it at the centre.
  for (const float apex : {0.0f, 0.5f}) {
    TReliefGrid g = Grid();
    TSculptStamp s = Tool(kSculptMirror, 1, 3, 2, 1);
    s.tool.apexX = apex;
    StampSculptSample(g, s, {CellX(50), CellY(40), 0, 0});
    int best = 0;
    for (int c = 0; c < kCols; ++c)
      if (g.rows16[40][c] > g.rows16[40][best]) best = c;
    EXPECT_NEAR(CellX(best), CellX(50) + 3 * apex, kStep + 0.001f) << apex;
    EXPECT_NEAR(g.rows16[40][best], 100, 2) << apex;
  }
}

TEST(SculptStamps, TheFloatTwinEqualsTheSixteenBitStampsWithinOneUnit) {
  const TVectorRecord path[] = {Rec(11, 4, 4), Rec(12, 16, 12, 1.3f)};
  std::vector<TSculptSample> samples;
  ASSERT_TRUE(SampleSculptPaths(path, 2, 1.5f, samples));
  for (const int method : {int(kSculptPoint), int(kSculptMirror)}) {
    TReliefGrid g16 = Grid(), gf = Grid(true);
    TSculptStamp s = Tool(method, 4, 2.5f, 1.5f, 1.2f);
    s.tool.zUse = kSculptZSize;
    s.tool.lowerLimit = 0.1f;
    s.tool.angle = 15;
    TSculptStamp t = s;
    Stamp(g16, s, samples);
    Stamp(gf, t, samples);
    int stamped = 0;
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < kCols; ++c) {
        EXPECT_NEAR(gf.rowsFloat[r][c] / kZUnit, g16.rows16[r][c], 1) << method << " " << r << " " << c;
        stamped += g16.rows16[r][c] > 0;
      }
    EXPECT_GT(stamped, 50) << method;
  }
}

TEST(SculptStamps, HostileValuesStampNothingWithoutCrashing) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  const struct {
    int method;
    float rx, ry, H;
    TSculptSample p;
  } cases[] = {
      {kSculptPoint, nan, 2, 1, {10, 8, 0, 0}},   {kSculptPoint, 2, inf, 1, {10, 8, 0, 0}},
      {kSculptPoint, 2, 2, 1, {nan, 8, 0, 0}},    {kSculptMirror, 2, 2, 1, {10, inf, 0, 0}},
      {kSculptMirror, -3, 2, 1, {10, 8, 0, 0}},   {kSculptMirror, 2, 2, 1, {1e30f, -1e30f, 0, 0}},
      {kSculptReliefFile, 2, 2, 1, {10, 8, 0, 0}},  // no insert relief handed over
      {7, 2, 2, 1, {10, 8, 0, 0}},
  };
  for (const auto& c : cases) {
    TReliefGrid g = Grid();
    TSculptStamp s = Tool(c.method, 1, c.rx, c.ry, c.H);
    StampSculptSample(g, s, c.p);
    for (const auto& row : g.rows16)
      for (const int16_t v : row) ASSERT_EQ(v, 0) << c.method << " " << c.rx << " " << c.ry;
  }
  TReliefGrid empty;  // a header of rows without rows
  empty.header.rows = 5;
  empty.header.cellsPerRow = 5;
  TSculptStamp s = Tool(kSculptPoint, 1, 2, 2, 1);
  StampSculptSample(empty, s, {0, 0, 0, 0});
}

}  // namespace sculpt_stamps_test

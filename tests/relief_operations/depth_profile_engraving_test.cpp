// Engraving by depth profile: the grid's nearest distances equal a scan of
// every point (seeded random clouds); a 40 x 20 rectangle engraved from
// layer 0, every 3D point checked by check_depth_engraving.py against
// scipy's cKDTree on the same edge samples; a hatch line beyond L from every
// edge is its start move and two points at the end depth; a modifier of
// kind 3 at 50 % halves depth and distance; passes of percentage 0 or kind 0
// change nothing; unweighted depth changes of 0.0005 or less make no
// points; the table index stays inside the table and weights of 0 or less
// are passed over; a hatch error stops with 20 + n and Esc with 1, the
// output written so far kept.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <random>
#include <vector>

#include "frame/file_helpers.h"
#include "frame/main_window.h"
#include "machine/nc_gcode_reader.h"
#include "machine/nc_program_writer.h"
#include "machine/nc_settings.h"
#include "paths/tool_table.h"
#include "platform/files.h"
#include <regex>
#include "model/layer_files.h"
#include "model/vector_store.h"
#include "paths/compensation_settings.h"
#include "profile_test_support.h"
#include "support/arc_sampler_settings.h"
#include "relief/operations/depth_profile_editor.h"
#include "relief/operations/depth_profile_engraving.h"

namespace depth_profile_engraving_test {

namespace {

TVectorRecord V(uint8_t type, float x, float y, float z = 0) { return TVectorRecord{type, x, y, z}; }

std::vector<TVectorRecord> Rectangle(float x1, float y1, float x2, float y2) {
  return {V(11, x1, y1), V(10, x2, y1), V(10, x2, y2), V(10, x1, y2), V(10, x1, y1)};
}

TEST(EdgeGrid, NearestDistancesEqualAScanOfEveryPoint) {
  std::mt19937 random(88);
  for (int round = 0; round < 6; ++round) {
    TEdgeCloud cloud;
    std::uniform_real_distribution<float> at(-50, 50);
    const int n = 1 + int(random() % 3000);
    for (int i = 0; i < n; ++i) cloud.points.push_back(TEdgePoint{at(random), at(random) * 0.3f, 1});
    const double limit = 1 + round * 4;
    BuildEdgeGrid(cloud, limit);
    for (int q = 0; q < 400; ++q) {
      const double x = at(random) * 1.4, y = at(random) * 1.4;
      double best = limit;
      for (const TEdgePoint& p : cloud.points) best = std::min(best, std::hypot(p.x - x, p.y - y));
      ASSERT_NEAR(NearestEdgeDistance(cloud, x, y, limit), best, 1e-9) << "round " << round << " at " << x << " " << y;
    }
  }
  TEdgeCloud empty;
  BuildEdgeGrid(empty, 5);
  EXPECT_EQ(NearestEdgeDistance(empty, 1, 1, 5), 5);
}

class Engraving : public relieftest::ReliefWindowTest {
 protected:
  void SetUp() override {
    ReliefWindowTest::SetUp();
    keptHighest_ = HighestLayer;
    HighestLayer = 3;
    // Depth 0 at the edge, 3 at distance 3, 4 from distance 6 on.
    WriteTable({V(11, 0, 0), V(10, 0, 0), V(10, 3, 3), V(10, 6, 4)});
    SetPasses(0, 0, 0, 0, 0, 0);
    const std::vector<TVectorRecord> rect = Rectangle(0, 0, 40, 20);
    WriteVectorRecords(BuildLayerFileName(0), rect.data(), rect.size(), false);
    for (int layer = 1; layer <= 3; ++layer) EmptyVectorFile(BuildLayerFileName(layer));
    EmptyVectorFile("OUT.TMP");
    ErrorCode = 0;
  }
  void TearDown() override {
    HighestLayer = keptHighest_;
    ReliefWindowTest::TearDown();
  }
  void WriteTable(const std::vector<TVectorRecord>& table) {
    WriteVectorRecords(kDepthTableFile, table.data(), table.size(), false);
    LoadDepthTable(kDepthTableFile, table_);
  }
  void SetPasses(uint8_t k1, uint8_t p1, uint8_t k2, uint8_t p2, uint8_t k3, uint8_t p3, float step = 0.5f) {
    TCompensationSettings b{};
    GetParamBlock(kCompensationBlock, &b, sizeof b);
    b.engravingSpacing = step;
    const uint8_t passes[6] = {k1, p1, k2, p2, k3, p3};
    std::memcpy(b.engravingSwitches, passes, 6);
    PutParamBlock(kCompensationBlock, &b, sizeof b);
  }
  std::vector<TVectorRecord> Records(const std::string& name) const { return ReadAllVectorRecords(name); }
  TDepthTable table_;
  decltype(HighestLayer) keptHighest_{};
};

TEST_F(Engraving, EveryPointOfARectangleLiesAtTheTableDepthOfItsNearestEdge) {
  Script("");
  EngraveDepthProfile("OUT.TMP");
  ASSERT_EQ(ErrorCode, 0);
  TEdgeCloud cloud;
  SampleContourPoints(kProfileContourFile, 1, 0.5f, cloud);
  ASSERT_GT(cloud.points.size(), 200u);
  {
    std::ofstream edges(dir_ / "EDGES.TXT");
    for (const TEdgePoint& p : cloud.points) edges << p.x << " " << p.y << "\n";
  }
  const std::string script =
      (std::filesystem::path(TORV_SOURCE_DIR) / "tests" / "relief_operations" / "check_depth_engraving.py").string();
  const torvtest::TContourCheck run = torvtest::RunPythonScript(
      script, {(dir_ / "OUT.TMP").string(), (dir_ / "EDGES.TXT").string(), (dir_ / kDepthTableFile).string(), "0",
               "0", "40", "20"});
  EXPECT_EQ(run.exitCode, 0) << run.out;
  // Every line begins with a move at depth 0; depths stay within the table.
  const std::vector<TVectorRecord> out = Records("OUT.TMP");
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(int(out.front().type), 11);
  for (const TVectorRecord& r : out) {
    if (r.type == 11) EXPECT_EQ(float(r.z), 0);
    else EXPECT_TRUE(r.z >= 0 && r.z <= 4.0001f) << float(r.z);
  }
}

// A contour with arcs is hatched and engraved inside its arcs: a slot of
// two straight sides and two half circles (centres (10, 10) and (40, 10),
// radius 10). The lines reach into both round ends, never past them.
TEST_F(Engraving, ArcsOfTheContourBoundTheHatchLines) {
  const TArcSamplerSettings sampling(20, kStartArcPointsPerRadian, 80.0f);
  const float pi = float(M_PI);
  const std::vector<TVectorRecord> slot = {V(11, 10, 0), V(10, 40, 0), {13, 10, -pi / 2, pi}, V(10, 10, 20),
                                           {13, 10, pi / 2, pi}};
  WriteVectorRecords(BuildLayerFileName(0), slot.data(), slot.size(), false);
  Script("");
  EngraveDepthProfile("OUT.TMP");
  ASSERT_EQ(ErrorCode, 0);
  auto outward = [](double x, double y) { return std::hypot(x - std::clamp(x, 10.0, 40.0), y - 10) - 10; };
  double left = 1e9, right = -1e9;
  int points = 0;
  for (const TVectorRecord& r : Records("OUT.TMP")) {
    if (!IsContourPointType(r.type)) continue;
    ++points;
    EXPECT_LT(outward(r.x, r.y), 0.01) << float(r.x) << " " << float(r.y);
    left = std::min(left, double(r.x));
    right = std::max(right, double(r.x));
  }
  EXPECT_GT(points, 50);
  EXPECT_LT(left, 2);
  EXPECT_GT(right, 48);
}

// The edges of a contour with arcs, in each of the record forms a drawing
// holds, are its arcs: every edge sample lies on the slot's outline (no chord
// across it), the round ends are sampled out to x 0 and 50, and every point
// of the engraving lies at the depth of its distance to the outline (a chord
// from (40, 0) to (10, 20) would bring the middle of the slot up to 0).
// Modifier passes (kinds 1 and 3) on the same slot sample its arcs too.
TEST_F(Engraving, EdgesOfArcsFollowTheArcsNotTheirChords) {
  const TArcSamplerSettings sampling(20, kStartArcPointsPerRadian, 80.0f);
  const float pi = float(M_PI);
  const struct {
    const char* form;
    std::vector<TVectorRecord> slot;
  } forms[] = {
      {"arcs from the current point (13)",
       {V(11, 10, 0), V(10, 40, 0), {13, 10, -pi / 2, pi}, V(10, 10, 20), {13, 10, pi / 2, pi}}},
      {"arcs about their centres (19)",
       {V(11, 10, 0), V(10, 40, 0), V(19, 40, 10, 1), V(10, 40, 20), V(10, 10, 20), V(19, 10, 10, 1),
        V(10, 10, 0)}},
  };
  auto outward = [](double x, double y) { return std::hypot(x - std::clamp(x, 10.0, 40.0), y - 10) - 10; };
  for (const auto& f : forms) {
    SCOPED_TRACE(f.form);
    WriteVectorRecords(BuildLayerFileName(0), f.slot.data(), f.slot.size(), false);
    TEdgeCloud cloud;
    ASSERT_TRUE(SampleContourPoints(BuildLayerFileName(0), 1, 0.5f, cloud));
    double left = 1e9, right = -1e9;
    for (const TEdgePoint& p : cloud.points) {
      ASSERT_LT(std::fabs(outward(p.x, p.y)), 0.01) << p.x << " " << p.y;
      left = std::min(left, double(p.x));
      right = std::max(right, double(p.x));
    }
    EXPECT_LT(left, 0.1);
    EXPECT_GT(right, 49.9);

    EmptyVectorFile("OUT.TMP");
    ErrorCode = 0;
    Script("");
    EngraveDepthProfile("OUT.TMP");
    ASSERT_EQ(ErrorCode, 0);
    // Every point lies at the table depth of its distance to the outline;
    // the edge is sampled every 0.5, so the distance found may be longer by
    // a quarter of that.
    int points = 0;
    for (const TVectorRecord& r : Records("OUT.TMP")) {
      if (r.type != kRec3DPoint) continue;
      ++points;
      const double inside = -outward(r.x, r.y);
      ASSERT_NEAR(double(r.z), TableDepthAt(table_, std::max(inside, 0.0)), 0.3) << float(r.x) << " " << float(r.y);
    }
    EXPECT_GT(points, 100);

    for (const int kind : {1, 3}) {
      WriteVectorRecords(BuildLayerFileName(1), f.slot.data(), f.slot.size(), false);
      TEdgeCloud passes;
      Script("");
      if (kind == 1) AddModifierLayerPoints(BuildLayerFileName(1), 1, 0.5f, 0.5f, table_, passes);
      else SampleContourPoints(BuildLayerFileName(1), 0.5f, 0.5f, passes);
      ASSERT_GT(passes.points.size(), 100u) << "kind " << kind;
      double reach = -1e9;
      for (const TEdgePoint& p : passes.points) {
        ASSERT_LT(std::fabs(outward(p.x, p.y)), 0.01) << "kind " << kind << ": " << p.x << " " << p.y;
        reach = std::max(reach, double(p.x));
      }
      EXPECT_GT(reach, 49.9) << "kind " << kind;
    }
  }
  // A given path with an arc is engraved along the arc: a half circle about
  // (25, 5), radius 5, over its top from (20, 5) to (30, 5); the depth is
  // the distance to the edge y = 0, so it changes all along.
  WriteTable({V(11, 0, 0), V(10, 0, 0), V(10, 20, 20)});
  const std::vector<TVectorRecord> path = {V(11, 20, 5), {13, 5, pi, -pi}};
  WriteVectorRecords("ARCPATH.TMP", path.data(), path.size(), false);
  TEdgeCloud cloud;
  for (int i = 0; i <= 100; ++i) cloud.points.push_back(TEdgePoint{i * 0.5f, 0, 1});
  BuildEdgeGrid(cloud, table_.table.length);
  EmptyVectorFile("OUT.TMP");
  Script("");
  EngravePathsByDistance("ARCPATH.TMP", "OUT.TMP", 0.1f, cloud, table_);
  double top = -1e9;
  int onArc = 0;
  for (const TVectorRecord& r : Records("OUT.TMP")) {
    if (r.type != kRec3DPoint) continue;
    ++onArc;
    EXPECT_LT(std::fabs(std::hypot(r.x - 25.0, r.y - 5.0) - 5), 0.01) << float(r.x) << " " << float(r.y);
    top = std::max(top, double(r.y));
  }
  EXPECT_GT(onArc, 10);
  EXPECT_GT(top, 9.5);
}

TEST_F(Engraving, ALineBeyondTheProfileLengthIsItsMoveAndTwoPoints) {
  TEdgeCloud cloud;
  for (int i = 0; i <= 20; ++i) cloud.points.push_back(TEdgePoint{float(i), 0, 1});
  BuildEdgeGrid(cloud, table_.table.length);
  const std::vector<TVectorRecord> line = {V(11, 0, 10), V(10, 20, 10)};
  WriteVectorRecords("LINES.TMP", line.data(), line.size(), false);
  Script("");
  EngraveHatchLinesWeighted("LINES.TMP", "OUT.TMP", 0.5f, cloud, table_);
  const std::vector<TVectorRecord> out = Records("OUT.TMP");
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(int(out[0].type), 11);
  EXPECT_EQ(int(out[1].type), 12);
  EXPECT_EQ(int(out[2].type), 12);
  EXPECT_FLOAT_EQ(float(out[1].x), 0);
  EXPECT_FLOAT_EQ(float(out[2].x), 20);
  EXPECT_FLOAT_EQ(float(out[1].z), table_.table.endHeight);
  EXPECT_FLOAT_EQ(float(out[2].z), table_.table.endHeight);
}

TEST_F(Engraving, AHalfWeightEdgeHalvesDepthAndDistance) {
  // A linear table: depth = distance up to 10.
  WriteTable({V(11, 0, 0), V(10, 0, 0), V(10, 10, 10)});
  TEdgeCloud cloud;
  for (int i = -50; i <= 50; ++i) cloud.points.push_back(TEdgePoint{i * 0.1f, 0, 0.5f});
  for (int i = -50; i <= 50; ++i) cloud.points.push_back(TEdgePoint{i * 0.1f, 40, 1});
  cloud.allUnweighted = false;
  BuildEdgeGrid(cloud, table_.table.length);
  const double step = table_.table.step;
  // 1 from the half edge: 0.5 x depth(2) + 0.5 x 10 = 6.
  EXPECT_NEAR(WeightedDepthAt(cloud, table_, 0, 1), 6, 2 * step);
  EXPECT_NEAR(WeightedDepthAt(cloud, table_, 0, 39), 1, 2 * step) << "the full edge";
  EXPECT_NEAR(WeightedDepthAt(cloud, table_, 0, 20), 10, 1e-6) << "beyond both: the end depth";
  // Weights of 0 or less are passed over, not divided by.
  TEdgeCloud odd;
  odd.points = {TEdgePoint{0, 0, 0}, TEdgePoint{1, 0, -0.5f}};
  odd.allUnweighted = false;
  BuildEdgeGrid(odd, 10);
  EXPECT_EQ(WeightedDepthAt(odd, table_, 0.5, 0), table_.table.endHeight);
}

TEST_F(Engraving, TheTableIndexStaysInsideTheTable) {
  TDepthTable t;
  t.table.length = 10;
  t.table.step = 0.001f;  // 10 / 0.001 reaches 10000
  t.table.endHeight = 7;
  for (int i = 0; i < kProfileTableHeights; ++i) t.table.heights[i] = float(i);
  EXPECT_EQ(TableDepthAt(t, 9.99999), 9999);
  EXPECT_EQ(TableDepthAt(t, 10), 7);
  EXPECT_EQ(TableDepthAt(t, -1), 0);
  // Distances far beyond any whole number of steps take the table's last
  // height: the quotient is bounded before it becomes an index.
  t.table.length = 1e30f;
  const struct {
    float step;
    double d;
  } huge[] = {{1e-30f, 1e20}, {1e-6f, 1e25}, {0.0f, 5.0}, {-0.001f, 5.0}};
  for (const auto& c : huge) {
    t.table.step = c.step;
    const float expected = c.step < 0 ? 0.0f : float(kProfileTableHeights - 1);
    EXPECT_EQ(TableDepthAt(t, c.d), expected) << c.step << " " << c.d;
  }
}

TEST_F(Engraving, PassesOfPercentageZeroOrKindZeroChangeNothing) {
  const std::vector<TVectorRecord> inner = Rectangle(10, 5, 30, 15);
  WriteVectorRecords(BuildLayerFileName(1), inner.data(), inner.size(), false);
  Script("");
  EngraveDepthProfile("OUT.TMP");
  const std::string plain = Get("OUT.TMP");
  ASSERT_FALSE(plain.empty());
  SetPasses(3, 0, 0, 50, 0, 0);
  EmptyVectorFile("OUT.TMP");
  EngraveDepthProfile("OUT.TMP");
  EXPECT_TRUE(Get("OUT.TMP") == plain) << "the output changed";
  // The same layer as a pass of kind 3 at 50 % does change the depths.
  SetPasses(3, 50, 0, 0, 0, 0);
  EmptyVectorFile("OUT.TMP");
  EngraveDepthProfile("OUT.TMP");
  EXPECT_EQ(ErrorCode, 0);
  EXPECT_TRUE(Get("OUT.TMP") != plain) << "the output did not change";
  // Kind 1 at 100 %: the depth along the layer becomes 0, so points there lie shallower.
  SetPasses(1, 100, 0, 0, 0, 0);
  EmptyVectorFile("OUT.TMP");
  EngraveDepthProfile("OUT.TMP");
  EXPECT_TRUE(Get("OUT.TMP") != plain) << "the output did not change";
}

TEST_F(Engraving, UnweightedChangesOfHalfAThousandthMakeNoPoints) {
  // Depth grows 0.0004 over the whole table length: within the tolerance.
  WriteTable({V(11, 0, 0), V(10, 0, 1), V(10, 10, 1.0004f)});
  TEdgeCloud cloud;
  for (int i = 0; i <= 200; ++i) cloud.points.push_back(TEdgePoint{i * 0.1f, 0, 1});
  BuildEdgeGrid(cloud, table_.table.length);
  const std::vector<TVectorRecord> line = {V(11, 5, 0.5f), V(10, 5, 9.5f)};
  WriteVectorRecords("LINES.TMP", line.data(), line.size(), false);
  Script("");
  EngravePathsByDistance("LINES.TMP", "OUT.TMP", 0.1f, cloud, table_);
  EXPECT_EQ(Records("OUT.TMP").size(), 3u) << "move, first and last point";
  // A pen-up point is a move: the walk jumps there instead of cutting.
  const std::vector<TVectorRecord> jump = {V(11, 5, 0.5f), V(10, 5, 2), V(10, 15, 2, kPenUpZ), V(10, 15, 3)};
  WriteVectorRecords("JUMP.TMP", jump.data(), jump.size(), false);
  EngravePathsByDistance("JUMP.TMP", "JUMPOUT.TMP", 0.1f, cloud, table_);
  const std::vector<TVectorRecord> jumped = Records("JUMPOUT.TMP");
  ASSERT_EQ(jumped.size(), 6u);
  EXPECT_EQ(int(jumped[3].type), 11) << "a move to the pen-up point";
  EXPECT_FLOAT_EQ(float(jumped[3].x), 15);
  // A table that changes by more gives a point per step.
  WriteTable({V(11, 0, 0), V(10, 0, 0), V(10, 10, 5)});
  EmptyVectorFile("OUT.TMP");
  EngravePathsByDistance("LINES.TMP", "OUT.TMP", 0.1f, cloud, table_);
  EXPECT_GT(Records("OUT.TMP").size(), 50u);
}

TEST_F(Engraving, AHatchErrorAndEscStopAndKeepTheOutput) {
  const std::vector<TVectorRecord> head = {V(1, 0, 0), V(5, 1, 1)};
  WriteVectorRecords("OUT.TMP", head.data(), head.size(), false);
  // Coordinates beyond a million millimetres are refused by the hatching.
  const std::vector<TVectorRecord> wild = Rectangle(0, 0, 2e6f, 20);
  WriteVectorRecords(BuildLayerFileName(0), wild.data(), wild.size(), false);
  Script("");
  EngraveDepthProfile("OUT.TMP");
  EXPECT_EQ(ErrorCode, 20 + 22);
  EXPECT_EQ(Records("OUT.TMP").size(), 2u) << "the output stays";
  // Esc (confirmed) during the walk: abort code 1, what was written stays.
  TEdgeCloud cloud;
  for (int i = 0; i <= 40; ++i) cloud.points.push_back(TEdgePoint{float(i), 0, 1});
  BuildEdgeGrid(cloud, table_.table.length);
  std::vector<TVectorRecord> lines;
  for (int i = 0; i < 40; ++i) {
    lines.push_back(V(11, 0, 1 + i * 0.5f));
    lines.push_back(V(10, 40, 1 + i * 0.5f));
  }
  WriteVectorRecords("LINES.TMP", lines.data(), lines.size(), false);
  ErrorCode = 0;
  Script("key y\n");
  PushKeyCode(27);
  EngraveHatchLinesWeighted("LINES.TMP", "OUT.TMP", 0.5f, cloud, table_);
  EXPECT_EQ(ErrorCode, 1);
  const std::vector<TVectorRecord> out = Records("OUT.TMP");
  ASSERT_GE(out.size(), 2u);
  EXPECT_EQ(int(out[0].type), 1);
  EXPECT_EQ(int(out[1].type), 5);
  ErrorCode = 0;
  Script("");
  EngraveHatchLinesWeighted("LINES.TMP", "FULL.TMP", 0.5f, cloud, table_);
  EXPECT_EQ(ErrorCode, 0);
  EXPECT_LT(out.size() - 2, Records("FULL.TMP").size()) << "stopped before the last line";
  EXPECT_GT(out.size(), 2u) << "the lines before the stop were written";
}

TEST_F(Engraving, LayerElevenAsGcodeCutsInsideTheRectangleAndAboveTheEndDepth) {
  auto settings = std::make_unique<TNcSettings>();
  MakeNcSettingsDefaults(*settings, "C:\\");
  StoreNcSettings(*settings);
  TToolRecord tool;
  SetToolRecordDefaults(tool, 1);
  tool.ballRadius = 0.5f;
  tool.tipRadius = 0.5f;
  tool.changeStation = 1;
  tool.clearanceHeight = 2;
  tool.feedXY = 10;
  tool.feedZ = 5;
  tool.spindleSpeed = 10000;
  WriteProfileToolHeader(kProfileToolLayer, tool);
  Script("");
  EngraveDepthProfile(BuildWLayerFileName(kProfileToolLayer));
  ASSERT_EQ(ErrorCode, 0);
  const std::string program = plat::DosPathOf((dir_ / "OUT.NC").string());
  Script("key Enter\nkey Enter\nkey Enter\n");
  ASSERT_TRUE(WriteNcProgram(BuildWLayerFileName(kProfileToolLayer), program, "OUT", 58, 0)) << Transcript();
  const nctest::TGcodeScriptRun node = nctest::RunGcodeScript("moves.js", {(dir_ / "OUT.NC").string()});
  ASSERT_EQ(node.exitCode, 0) << node.out;
  static const std::regex kMove(
      R"re(\{"motion":"(G[0-3])","tool":(-?\d+),"x":([-+0-9.eE]+),"y":([-+0-9.eE]+),"z":([-+0-9.eE]+))re");
  int cuts = 0, rapids = 0;
  const double end = table_.table.endHeight, tol = 0.002;
  double lowest = 0;
  for (auto it = std::sregex_iterator(node.out.begin(), node.out.end(), kMove); it != std::sregex_iterator(); ++it) {
    const std::string motion = (*it)[1];
    const double x = std::stod((*it)[3]), y = std::stod((*it)[4]), z = std::stod((*it)[5]);
    if (motion == "G0") {
      ++rapids;
      // A rapid goes at the clearance height, or straight up to it.
      EXPECT_GE(z, -tol) << "a rapid into the work at " << x << " " << y << " " << z;
    } else {
      ++cuts;
      lowest = std::min(lowest, z);
      EXPECT_GE(z, -end - tol) << "below the end depth at " << x << " " << y;
      if (z < -tol) {
        EXPECT_TRUE(x >= -tol && x <= 40 + tol && y >= -tol && y <= 20 + tol) << "a cut outside at " << x << " " << y;
      }
    }
  }
  EXPECT_GT(cuts, 100) << node.out.substr(0, 400);
  EXPECT_GE(rapids, 2) << "to the first line and away at the end";
  EXPECT_LT(lowest, -1.0) << "the cut goes into the work";
}

}  // namespace

}  // namespace depth_profile_engraving_test

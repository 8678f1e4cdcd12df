// Depth paths, loose segments, corner apexes, contour starts and the grown
// clearing rectangle.
#include "paths/path_generation.h"

#include <cmath>

#include "frame/param_file.h"
#include "model/tool_header_records.h"
#include "model/vector_store.h"
#include "paths/contour_offset.h"
#include "paths/offset_tolerances.h"
#include "paths/tool_table.h"
#include "paths_test_support.h"

namespace pathstest {
namespace {

constexpr double kDeg = 3.14159265358979323846 / 180.0;

class PathGenerationTest : public PathsTest {
 protected:
  static std::vector<TVectorRecord> Read(const std::string& name) { return ReadAllVectorRecords(name); }
  static void Write(const std::string& name, const std::vector<TVectorRecord>& r) {
    WriteVectorRecords(name, r.data(), r.size(), false);
  }
};

void ExpectRecords(const std::vector<TVectorRecord>& got, const std::vector<TVectorRecord>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(got[i].type, want[i].type);
    EXPECT_NEAR(got[i].x, want[i].x, 1e-3);
    EXPECT_NEAR(got[i].y, want[i].y, 1e-3);
    EXPECT_NEAR(got[i].z, want[i].z, 1e-3);
  }
}

// --- depth path ------------------------------------------------------------------------

struct TDepthCase {
  const char* name;
  std::vector<TVectorRecord> source;
  uint8_t depthOnly;
  float plunge, scale;
  std::vector<TVectorRecord> want;
};

TEST_F(PathGenerationTest, DepthPathCases) {
  const std::vector<TDepthCase> cases = {
      // Full offset everywhere: a move, down, and line points at the plunge depth.
      {"factors at 1",
       {Rec(11, 0, 0, 1), Rec(10, 10, 0, 1), Rec(10, 10, 10, 1), Rec(10, 0, 0, 1)},
       0, 2.0f, 3.0f,
       {Rec(11, 0, 0, 0), Rec(12, 0, 0, 2), Rec(10, 10, 0, 2), Rec(10, 10, 10, 2), Rec(10, 0, 0, 2)}},
      // Scale 2 maps 0.25 to -0.5: the path rises to the surface where the
      // mapped fraction crosses 0 and comes back down at the next crossing.
      {"leaves and re-enters the material",
       {Rec(11, 0, 0, 1), Rec(10, 10, 0, 1), Rec(10, 20, 0, 0.25f), Rec(10, 30, 0, 1)},
       0, 2.0f, 2.0f,
       {Rec(11, 0, 0, 0), Rec(12, 0, 0, 2), Rec(10, 10, 0, 2), Rec(12, 16.6667f, 0, 0), Rec(11, 23.3333f, 0, 0),
        Rec(12, 23.3333f, 0, 0), Rec(12, 30, 0, 2)}},
      // Points below full offset become 3D points at their part of the depth.
      {"flanks",
       {Rec(11, 0, 0, 0.5f), Rec(10, 10, 0, 1), Rec(10, 20, 0, 1), Rec(10, 30, 0, 0.5f)},
       0, 2.0f, 1.0f,
       {Rec(11, 0, 0, 0), Rec(12, 0, 0, 1), Rec(12, 10, 0, 2), Rec(10, 20, 0, 2), Rec(12, 30, 0, 1)}},
      // Depth only: the stretch at full depth goes, the flanks stay and end at
      // the limit 0.02 above the depth.
      {"depth only keeps the flanks",
       {Rec(11, 0, 0, 0.5f), Rec(10, 10, 0, 1), Rec(10, 20, 0, 1), Rec(10, 30, 0, 0.5f)},
       1, 2.0f, 1.0f,
       {Rec(11, 0, 0, 0), Rec(12, 0, 0, 1), Rec(12, 9.8f, 0, 1.98f), Rec(11, 20.2f, 0, 0), Rec(12, 20.2f, 0, 1.98f),
        Rec(12, 30, 0, 1)}},
      {"depth only at full depth leaves nothing",
       {Rec(11, 0, 0, 1), Rec(10, 10, 0, 1), Rec(10, 10, 10, 1)},
       1, 2.0f, 3.0f,
       {}},
      // A repeated record of the same type at the same place says nothing.
      {"repeats dropped",
       {Rec(11, 0, 0, 1), Rec(10, 10, 0, 1), Rec(10, 10.001f, 0, 1), Rec(10, 10, 10, 1)},
       0, 1.0f, 1.0f,
       {Rec(11, 0, 0, 0), Rec(12, 0, 0, 1), Rec(10, 10, 0, 1), Rec(10, 10, 10, 1)}},
      {"scale not a number writes nothing",
       {Rec(11, 0, 0, 1), Rec(10, 10, 0, 1)},
       0, 1.0f, std::nanf(""),
       {}},
  };
  for (const TDepthCase& c : cases) {
    SCOPED_TRACE(c.name);
    Write("VekAR2.TMP", c.source);
    Write("Out.TMP", {});
    ErrorCode = 0;
    BuildDepthPathFromOffsets("VekAR2.TMP", "Out.TMP", c.depthOnly, -1, c.plunge, c.scale);
    EXPECT_EQ(ErrorCode, 0);
    ExpectRecords(Read("Out.TMP"), c.want);
  }
}

TEST_F(PathGenerationTest, DepthPathAppendsToTarget) {
  Write("VekAR2.TMP", {Rec(11, 0, 0, 1), Rec(10, 10, 0, 1)});
  Write("Out.TMP", {Rec(11, 5, 5, 0), Rec(10, 6, 6, 0)});
  BuildDepthPathFromOffsets("VekAR2.TMP", "Out.TMP", 0, -1, 1.0f, 1.0f);
  ExpectRecords(Read("Out.TMP"),
                {Rec(11, 5, 5, 0), Rec(10, 6, 6, 0), Rec(11, 0, 0, 0), Rec(12, 0, 0, 1), Rec(10, 10, 0, 1)});
}

// A V-cutter in a slot 1 mm wide and one 3 mm wide, milled inside. In the
// narrow one the offset cannot reach its full width and the path rises on
// both flanks; in the wide one it runs at full depth but for its climbs into
// the corners. Method 'A' keeps only
// what lies above the depth limit; any other letter the whole depth path.
TEST_F(PathGenerationTest, ToolDepthPathFromTheLastOffset) {
  LayoutArea.minCorner.x = 0;
  LayoutArea.minCorner.y = 0;
  LayoutArea.maxCorner.x = 100;
  LayoutArea.maxCorner.y = 100;
  TMethodToolRow row;
  row.tool = 1;
  row.colorNumber = -1;
  row.plungeDepth = 1.0f;
  row.tipRadius = 0.2f;
  row.angle = 30.0f;
  row.cuttingRadius = 0.2f + std::tan(30.0f * float(kDeg));
  const float c = ComputeOffsetTolerance(LayoutArea, row.cuttingRadius);
  for (uint8_t method : {uint8_t('3'), uint8_t('A')}) {
    SCOPED_TRACE(method);
    row.method = method;
    Write("Slot.TMP", {Rec(11, 10, 10), Rec(10, 30, 10), Rec(10, 30, 11), Rec(10, 10, 11), Rec(10, 10, 10),
                       Rec(11, 40, 10), Rec(10, 60, 10), Rec(10, 60, 13), Rec(10, 40, 13), Rec(10, 40, 10)});
    OffsetContourFile("Slot.TMP", 0, c, 0.3490658f, 0.6283185f);
    Write("Out.TMP", {});
    ErrorCode = 0;
    BuildToolDepthPath("Out.TMP", 0, row, 0.0f, c);
    EXPECT_EQ(ErrorCode, 0);
    const auto out = Read("Out.TMP");
    ASSERT_GT(out.size(), 4u);
    double narrowDeepest = 0, wideDeepest = 0;
    for (const TVectorRecord& r : out) {
      if (r.type == 11) continue;
      double& deepest = r.x < 35 ? narrowDeepest : wideDeepest;
      deepest = std::max(deepest, double(r.z));
    }
    // The narrow slot's middle is 0.5 from its sides: the cut there reaches
    // the depth where the flank is 0.5 wide, (0.5 - tip) / tan 30 = 0.52.
    EXPECT_NEAR(narrowDeepest, 0.52, 0.05);
    // The wide slot at full depth; depth only keeps no more than its corner
    // climbs, which end at the limit 0.02 above the depth.
    if (method == 'A') {
      EXPECT_LE(wideDeepest, 0.98 + 1e-3);
    } else {
      EXPECT_NEAR(wideDeepest, 1.0, 1e-3);
    }
  }
}

// --- loose segments --------------------------------------------------------------------

std::vector<TVectorRecord> Segment(float x1, float y1, float x2, float y2) {
  return {Rec(11, x1, y1), Rec(12, (x1 + x2) / 2, (y1 + y2) / 2, 1), Rec(10, x2, y2)};
}

TEST_F(PathGenerationTest, LooseSegmentsGoOnlyWhenTheyTouchNothing) {
  std::vector<TVectorRecord> file(12, Rec(150, 0, 0));
  auto add = [&](const std::vector<TVectorRecord>& r) { file.insert(file.end(), r.begin(), r.end()); };
  add({Rec(11, 0, 0), Rec(10, 10, 0), Rec(10, 10, 10)});  // a path
  add(Segment(10, 10, 20, 20));                           // begins where the path ends
  add(Segment(50, 50, 60, 60));                           // twins: cancel
  add(Segment(50, 50, 60, 60));
  add(Segment(100, 100, 110, 100));                       // loose
  add({Rec(11, 200, 0), Rec(10, 210, 0)});                // a path of its own
  add(Segment(300, 0, 200, 0));                           // ends where that path starts
  Write(BuildWLayerFileName(0), file);
  std::vector<TVectorRecord> second(12, Rec(150, 0, 0));
  const auto loose = Segment(7, 8, 9, 8);
  second.insert(second.end(), loose.begin(), loose.end());
  Write(BuildWLayerFileName(3), second);
  // A file of header records only is left alone.
  Write(BuildWLayerFileName(4), std::vector<TVectorRecord>(12, Rec(150, 0, 0)));

  TIntersectionMarks marks{};
  marks.count = 2;
  marks.x[0] = 1;
  marks.y[1] = 2;
  PutParamBlock(kIntersectionMarksBlock, &marks, sizeof marks);

  RemoveLooseSegmentsFromPathLayers();

  std::vector<TVectorRecord> want = file;
  want.erase(want.begin() + 12 + 3 + 3 + 6, want.begin() + 12 + 3 + 3 + 6 + 3);
  ExpectRecords(Read(BuildWLayerFileName(0)), want);
  EXPECT_EQ(Read(BuildWLayerFileName(3)).size(), 12u);
  EXPECT_EQ(Read(BuildWLayerFileName(4)).size(), 12u);

  GetParamBlock(kIntersectionMarksBlock, &marks, sizeof marks);
  ASSERT_EQ(int(marks.count), 4);
  EXPECT_EQ(float(marks.x[0]), 1.0f);
  EXPECT_EQ(float(marks.y[1]), 2.0f);
  EXPECT_EQ(float(marks.x[2]), 100.0f);
  EXPECT_EQ(float(marks.y[2]), 100.0f);
  EXPECT_EQ(float(marks.x[3]), 7.0f);
  EXPECT_EQ(float(marks.y[3]), 8.0f);
}

TEST_F(PathGenerationTest, LooseSegmentMarksStopAtFiveHundred) {
  std::vector<TVectorRecord> file(12, Rec(150, 0, 0));
  for (int i = 0; i < 3; ++i) {
    const auto s = Segment(float(100 * i), 0, float(100 * i + 10), 0);
    file.insert(file.end(), s.begin(), s.end());
  }
  Write("W.TMP", file);
  TIntersectionMarks marks{};
  marks.count = 499;
  RemoveLooseSegmentsFromFile("W.TMP", marks);
  EXPECT_EQ(int(marks.count), 500);
  EXPECT_EQ(float(marks.x[499]), 0.0f);
  EXPECT_EQ(Read("W.TMP").size(), 12u);
}

// --- corner apexes ---------------------------------------------------------------------

// Two segments meeting at (10, 0) with a left turn of the given angle.
std::vector<TVectorRecord> Corner(double degrees) {
  return {Rec(11, 0, 0), Rec(10, 10, 0),
          Rec(10, float(10 + 10 * std::cos(degrees * kDeg)), float(10 * std::sin(degrees * kDeg)))};
}

TEST_F(PathGenerationTest, CornerApexCases) {
  TCornerPassParams p;
  p.passDepth = 1.0f;
  p.flankAngle = 45.0f;
  p.third = 1.0f;
  struct TCase {
    double turn;
    uint8_t flag;
    size_t records;
  };
  // 36 degrees exactly gets no apex; a right turn gets none unless the flag
  // says the contour turns that way.
  const TCase cases[] = {{36.0, 0, 3}, {36.5, 0, 5}, {90.0, 0, 5}, {-90.0, 0, 3}, {-90.0, 1, 5}, {90.0, 1, 3}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.turn);
    Write("Src.TMP", Corner(c.turn));
    Write("Out.TMP", {});
    ErrorCode = 0;
    AddCornerApexesToPath("Src.TMP", "Out.TMP", c.flag, p);
    EXPECT_EQ(ErrorCode, 0);
    const auto out = Read("Out.TMP");
    ASSERT_EQ(out.size(), c.records);
    for (const TVectorRecord& r : out) {
      if (r.type == 10) {
        EXPECT_EQ(float(r.z), 1.0f);
      }
    }
  }
  // A right angle at depth 1 with 45-degree flanks: the flanks reach 1 mm
  // beside the path, so the apex lies at (11, -1) outside the corner.
  Write("Src.TMP", Corner(90.0));
  Write("Out.TMP", {});
  AddCornerApexesToPath("Src.TMP", "Out.TMP", 0, p);
  ExpectRecords(Read("Out.TMP"),
                {Rec(11, 0, 0, 1), Rec(10, 10, 0, 1), Rec(12, 11, -1, 0), Rec(12, 10, 0, 1), Rec(10, 10, 10, 1)});
}

TEST_F(PathGenerationTest, CornerApexAtTheClosingCorner) {
  TCornerPassParams p;
  p.passDepth = 1.0f;
  p.flankAngle = 45.0f;
  p.third = 1.0f;
  Write("Src.TMP", {Rec(11, 0, 0), Rec(10, 10, 0), Rec(10, 10, 10), Rec(10, 0, 10), Rec(10, 0, 0)});
  Write("Out.TMP", {});
  AddCornerApexesToPath("Src.TMP", "Out.TMP", 0, p);
  const auto out = Read("Out.TMP");
  // Corners at (10,0), (10,10), (0,10) and the closing one at (0,0).
  ASSERT_EQ(out.size(), 5u + 4 * 2);
  ExpectRecords({out.end() - 3, out.end()}, {Rec(10, 0, 0, 1), Rec(12, -1, -1, 0), Rec(12, 0, 0, 1)});
}

TEST_F(PathGenerationTest, CornerPassRefusesBadValues) {
  Write("Src.TMP", Corner(90.0));
  const TCornerPassParams bad[] = {{-1, 0.005f, 45.0f, 1.0f}, {-1, 1.0f, 0.5f, 1.0f}, {-1, 1.0f, 45.0f, 0.0f},
                                   {-1, std::nanf(""), 45.0f, 1.0f}};
  for (const TCornerPassParams& p : bad) {
    Write("Out.TMP", {});
    ErrorCode = 0;
    AddCornerApexesToPath("Src.TMP", "Out.TMP", 0, p);
    EXPECT_EQ(ErrorCode, kErrorCornerPassValues);
    EXPECT_TRUE(Read("Out.TMP").empty());
  }
}

// --- contour starts --------------------------------------------------------------------

TEST_F(PathGenerationTest, ContourStartCases) {
  const std::vector<TVectorRecord> square = {Rec(11, 0, 0), Rec(10, 10, 0), Rec(10, 10, 10), Rec(10, 0, 10),
                                             Rec(10, 0, 0)};
  // A counter-clockwise contour whose sharpest convex corner is at (20, 0).
  const std::vector<TVectorRecord> wedge = {Rec(11, 0, 0), Rec(10, 20, 0), Rec(10, 2, 6), Rec(10, 0, 6),
                                            Rec(10, 0, 0)};
  const std::vector<TVectorRecord> shortOne = {Rec(11, 50, 50), Rec(10, 60, 50)};
  const std::vector<TVectorRecord> open = {Rec(11, 0, 0), Rec(10, 30, 0), Rec(10, 30, 5), Rec(10, 0, 5)};
  struct TCase {
    const char* name;
    int16_t mode;
    std::vector<TVectorRecord> in, want;
  };
  std::vector<TVectorRecord> shortThenSquare = shortOne;
  shortThenSquare.insert(shortThenSquare.end(), square.begin(), square.end());
  const std::vector<TCase> cases = {
      {"mode 1 leaves the file", 1, wedge, wedge},
      {"mode 3 starts a square in the middle of its first side", 3, square,
       {Rec(11, 5, 0), Rec(10, 10, 0), Rec(10, 10, 10), Rec(10, 0, 10), Rec(10, 0, 0), Rec(10, 5, 0)}},
      {"mode 2 starts at the sharpest corner", 2, wedge,
       {Rec(11, 20, 0), Rec(10, 2, 6), Rec(10, 0, 6), Rec(10, 0, 0), Rec(10, 20, 0)}},
      {"a short contour passes unchanged", 3, shortThenSquare,
       {Rec(11, 50, 50), Rec(10, 60, 50), Rec(11, 5, 0), Rec(10, 10, 0), Rec(10, 10, 10), Rec(10, 0, 10),
        Rec(10, 0, 0), Rec(10, 5, 0)}},
      {"an open contour keeps its start", 3, open, open},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    Write("C.TMP", c.in);
    ChooseContourStarts("C.TMP", 0, c.mode, -1);
    ExpectRecords(Read("C.TMP"), c.want);
  }
}

TEST_F(PathGenerationTest, SharpestCornerFollowsTheDirectionFlag) {
  // Clockwise: with flag 1 the sharp corner at (20, 0) turns the right way.
  const std::vector<TVectorRecord> wedge = {Rec(11, 0, 0), Rec(10, 0, 6), Rec(10, 2, 6), Rec(10, 20, 0),
                                            Rec(10, 0, 0)};
  Write("C.TMP", wedge);
  ChooseContourStarts("C.TMP", 1, 2, -1);
  const auto out = Read("C.TMP");
  ASSERT_EQ(out.size(), 5u);
  EXPECT_EQ(out[0].type, 11);
  EXPECT_EQ(float(out[0].x), 20.0f);
  EXPECT_EQ(float(out[4].x), 20.0f);
  EXPECT_EQ(out[4].type, 10);
}

// --- extents ---------------------------------------------------------------------------

TEST_F(PathGenerationTest, GrownExtentHoldsTheLayoutArea) {
  LayoutArea.minCorner.x = 0;
  LayoutArea.minCorner.y = 0;
  LayoutArea.maxCorner.x = 100;
  LayoutArea.maxCorner.y = 50;
  TExtentsPair e{};
  e.minCorner.x = 10;
  e.minCorner.y = -20;
  e.maxCorner.x = 120;
  e.maxCorner.y = 40;
  const TExtentsPair g = GrowExtentToLimits(e, 5);
  EXPECT_EQ(float(g.minCorner.x), 0.0f);
  EXPECT_EQ(float(g.minCorner.y), -25.0f);
  EXPECT_EQ(float(g.maxCorner.x), 125.0f);
  EXPECT_EQ(float(g.maxCorner.y), 50.0f);
}

// --- tool layer headers ----------------------------------------------------------------

TEST_F(PathGenerationTest, ResetPathLayersWritesListedHeaders) {
  for (int n = 0; n < 16; ++n) Write(BuildWLayerFileName(n), {Rec(11, 1, 1), Rec(10, 2, 2)});
  const int16_t list[] = {3, 5, -1, 7};
  ResetPathLayersForTools(list, 4, 1);
  for (int n = 0; n < 16; ++n) {
    SCOPED_TRACE(n);
    const auto r = Read(BuildWLayerFileName(n));
    const bool header = n == 0 || n == 1 || n == 10;
    ASSERT_EQ(r.size(), header ? 12u : 0u);
    if (header) {
      EXPECT_EQ(int(r[0].type), int(kRecMinCorner));
    }
  }
  TToolRecord five;
  ReadToolRecord(five, 5);
  TToolPathHeader want{};
  BuildToolHeaderBlock(10, five, want, 10.0f);
  const auto ten = Read(BuildWLayerFileName(10));
  EXPECT_EQ(std::memcmp(ten.data(), want.records, 12 * sizeof(TVectorRecord)), 0);

  ResetPathLayersForTool(2);
  EXPECT_EQ(Read(BuildWLayerFileName(0)).size(), 12u);
  EXPECT_TRUE(Read(BuildWLayerFileName(1)).empty());
  EXPECT_TRUE(Read(BuildWLayerFileName(10)).empty());
}

}  // namespace
}  // namespace pathstest

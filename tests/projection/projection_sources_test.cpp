// The sources of a projection: the Z moves put into a path file, the work
// copies that keep the 2D tool layers as they are, the source test, and the
// tool header of a projected file read back through numpy.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "model/layer_files.h"
#include "paths/tool_table.h"
#include "projection/projection_sources.h"
#include "support/arc_sampler_settings.h"
#include "tests/projection/projection_test_support.h"

namespace projection_sources_test {

namespace {

using projectiontest::TRec;

class ProjectionSourcesTest : public projectiontest::ProjectionFolderTest {};

// A tool header of 12 records (the first types of a path block).
std::vector<TRec> Header(float plunge) {
  return {{1, 0, 0, 0},   {5, 0, 0, 0},   {6, 1, 0, 0},      {7, 1, 0, 0},   {150, 0, 0.1f, 30}, {151, 0, 0, 0},
          {152, 0, 0, 0}, {153, 0, 0, 0}, {154, 0, 0, 0}, {155, 0, 0, 1}, {156, 100, plunge, 2}, {157, 0, 0, 1}};
}

TEST_F(ProjectionSourcesTest, ZMovesTable) {
  const float lift = -0.5f;
  struct TCase {
    const char* what;
    std::vector<TRec> in;
    std::vector<TRec> out;  // after the header records, which stay
  } cases[] = {
      {"a file of one record is left alone", {{11, 1, 2, 0}}, {{11, 1, 2, 0}}},
      {"the first start stays; a later start gets a retract at the last point and at itself",
       {{11, 0, 0, 0}, {10, 10, 0, 0}, {11, 20, 5, 0}, {10, 30, 5, 0}},
       {{11, 0, 0, 0}, {12, 0, 0, 1}, {12, 10, 0, 1}, {12, 10, 0, lift}, {12, 20, 5, lift}, {12, 20, 5, 1},
        {12, 30, 5, 1}}},
      {"a type-156 record switches the depth of the following line points",
       {{11, 0, 0, 0}, {10, 1, 0, 0}, {156, 100, 3, 2}, {10, 2, 0, 0}},
       {{11, 0, 0, 0}, {12, 0, 0, 1}, {12, 1, 0, 1}, {156, 100, 3, 2}, {12, 2, 0, 3}}},
      {"3D points are copied", {{11, 0, 0, 0}, {12, 4, 4, 7}}, {{11, 0, 0, 0}, {12, 4, 4, 7}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    Write("Z.TMP", c.in);
    InsertZMoves("Z.TMP", 1.0f, lift);
    EXPECT_EQ(Read("Z.TMP"), c.out);
  }
  // A start after the tool header stays a start.
  std::vector<TRec> withHeader = Header(2);
  withHeader.push_back({11, 5, 5, 0});
  withHeader.push_back({10, 6, 5, 0});
  Write("H.TMP", withHeader);
  InsertZMoves("H.TMP", 1.0f, lift);
  const std::vector<TRec> got = Read("H.TMP");
  ASSERT_EQ(got.size(), 15u);
  EXPECT_EQ(got[12], (TRec{11, 5, 5, 0}));
  EXPECT_EQ(got[13], (TRec{12, 5, 5, 2})) << "the header's plunge depth";
  EXPECT_EQ(got[14], (TRec{12, 6, 5, 2}));
}

// A contour drawn with arcs is projected along them: the drawing source
// holds the points along its arcs (a circle of two arcs about its centre),
// and the Z moves cut a circle of one arc record at the depth of the line
// points, not at the retract height of the start before it.
TEST_F(ProjectionSourcesTest, ArcsBecomeThePointsAlongThemAtTheCuttingDepth) {
  const TArcSamplerSettings sampling(20, kStartArcPointsPerRadian, 80.0f);
  const auto onCircle = [](const std::vector<TRec>& records, float depth, bool byDepth) {
    int points = 0;
    for (const TRec& r : records) {
      EXPECT_TRUE(r.type == 10 || r.type == 11 || r.type == 12) << int(r.type);
      if (byDepth && r.type != 12) continue;
      if (byDepth && r.z != depth) continue;
      EXPECT_NEAR(std::hypot(r.x, r.y), 10.0, 0.01) << r.x << " " << r.y;
      ++points;
    }
    return points;
  };
  Write(BuildLayerBareName(0), {{11, 10, 0, 0}, {19, 0, 0, 1}, {10, -10, 0, 0}, {19, 0, 0, 1}, {10, 10, 0, 0}});
  CurrentLayer = 0;
  PrepareProjectionSource(kSourceDrawing);
  EXPECT_GT(onCircle(Read("VekAR2.TMP"), 0, false), 16) << "the drawing source";

  Write("Z.TMP", {{11, 10, 0, 0}, {13, 10, 0, 6.2831853f}});
  InsertZMoves("Z.TMP", 1.0f, -0.5f);
  EXPECT_GT(onCircle(Read("Z.TMP"), 1.0f, true), 16) << "cut at the depth";
  EXPECT_FALSE(Exists("VekPrLn.TMP"));
}

TEST_F(ProjectionSourcesTest, ZMovesInToolLayerModeWorkOnCopies) {
  TProjectionParams p = Params();
  p.ProjectionMode = kSourceToolLayers;
  p.FixedDepthOn = 1;
  p.LiftHeight = 2;
  p.PlungeDepth = 0;
  const std::vector<TRec> layer = {{11, 0, 0, 0}, {10, 10, 0, 0}, {11, 20, 0, 0}, {10, 30, 0, 0}};
  Write(BuildWLayerBareName(3), layer);
  const std::string before = Bytes(BuildWLayerBareName(3));
  AddProjectionZMoves(p, false);
  EXPECT_EQ(p.DepthApplied, 1);
  EXPECT_EQ(Bytes(BuildWLayerBareName(3)), before) << "the 2D tool layer is the 2D output's";
  EXPECT_EQ(ToolLayerSourceName(p, 3), BuildZMoveCopyName(3));
  const std::vector<TRec> copy = Read(BuildZMoveCopyName(3));
  ASSERT_EQ(copy.size(), 7u);
  EXPECT_EQ(copy[3], (TRec{12, 10, 0, -2}));
  EXPECT_FALSE(Exists(BuildZMoveCopyName(4))) << "no copy of a missing layer";
  // A second pass starts again from the 2D paths: nothing is doubled.
  AddProjectionZMoves(p, false);
  EXPECT_EQ(Read(BuildZMoveCopyName(3)), copy);
  // With Z moves off the pass reads the tool layer itself and nothing is written.
  p.FixedDepthOn = 0;
  p.DepthApplied = 0;
  EXPECT_EQ(ToolLayerSourceName(p, 3), BuildWLayerFileName(3));
  AddProjectionZMoves(p, true);
  EXPECT_EQ(p.DepthApplied, 0);
}

TEST_F(ProjectionSourcesTest, SourceExistsByKind) {
  EXPECT_FALSE(HasProjectionSource(false, kSourceToolLayers));
  EXPECT_FALSE(HasProjectionSource(false, kSourceDrawing));
  EXPECT_FALSE(HasProjectionSource(true, kSourceDrawing));
  Write(BuildWLayerBareName(15), {});
  EXPECT_TRUE(HasProjectionSource(false, kSourceToolLayers)) << "one empty tool layer counts";
  Write("VekAR2.TMP", {});
  EXPECT_TRUE(HasProjectionSource(false, kSourceDrawing));
  EXPECT_FALSE(HasProjectionSource(false, 'X'));
  Write(BuildPLayerBareName(7), {});
  EXPECT_TRUE(HasProjectionSource(true, 'X'));
}

TEST_F(ProjectionSourcesTest, ToolHeaderKeepsANameAndNamesAnEmptyOne) {
  TToolRecord named;
  ReadToolRecord(named, 2);
  SetToolNameText(named, "Kugel3");
  named.feedXY = 321;
  WriteToolRecord(named, 2);
  struct TCase {
    int layer;
    float kind;
    const char* name;
  } cases[] = {{2, 23, "Kugel3"}, {1, 25, kUnnamedProjectionTool}, {0, 28, kUnnamedProjectionTool}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.layer);
    WriteProjectionToolHeader(c.layer, true, "P.TMP", 1.5f, 4.0f, 0.25f, c.kind);
    const std::vector<TRec> got = Read("P.TMP");
    ASSERT_EQ(got.size(), 12u) << "the header stays open";
    EXPECT_EQ(got[9].type, 155);
    EXPECT_EQ(got[9].x, c.kind);
    EXPECT_EQ(got[10], (TRec{156, got[10].x, 0.25f, 4.0f})) << "plunge depth and clearance";
    EXPECT_EQ(got[5].x, 1.5f) << "ball radius";
    TToolRecord back;
    ReadToolFromPathFile("P.TMP", back);
    EXPECT_EQ(ToolNameText(back), c.name);
  }
  TToolRecord table;
  ReadToolRecord(table, 1);
  EXPECT_EQ(ToolNameText(table), "") << "the tool table itself stays";
  // Appending puts a second header behind the first.
  WriteProjectionToolHeader(2, false, "P.TMP", 1.5f, 4.0f, 0.25f, 23);
  EXPECT_EQ(Read("P.TMP").size(), 24u);
}

TEST_F(ProjectionSourcesTest, ToolOfAPathFileOnlyAmongItsFirst50Records) {
  std::vector<TRec> late(50, TRec{10, 1, 1, 0});
  for (const TRec& r : Header(7)) late.push_back(r);
  Write("L.TMP", late);
  TToolRecord tool;
  ReadToolFromPathFile("L.TMP", tool);
  TToolRecord defaults;
  SetToolRecordDefaults(defaults, 0);
  EXPECT_EQ(float{tool.plungeDepth}, float{defaults.plungeDepth});
  std::vector<TRec> early(3, TRec{10, 1, 1, 0});
  for (const TRec& r : Header(7)) early.push_back(r);
  Write("E.TMP", early);
  ReadToolFromPathFile("E.TMP", tool);
  EXPECT_EQ(float{tool.plungeDepth}, 7);
  EXPECT_EQ(float{tool.feedXY}, 100);
}

}  // namespace

}  // namespace projection_sources_test

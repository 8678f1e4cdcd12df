// Drill patterns: the hole lists of the bolt circle, rows, meandering grids
// and the extent corners; the patterns run through their questions into a
// path block of the chosen layer; refusals that drill nothing.
#include "paths/drill_patterns.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <utility>
#include <vector>

#include "dialog_test_support.h"
#include "support/arc_sampler_settings.h"
#include "frame/window_draw.h"
#include "model/vector_store.h"
#include "paths/drill_cycles.h"
#include "paths/machining_values.h"
#include "paths/tool_table.h"
#include "view/redraw.h"
#include "view/view_transform.h"
#include "ui/paced_script.h"

namespace drill_patterns_test {

namespace {

using TPoints = std::vector<TPointRecord>;

void ExpectHoles(const TPoints& got, const std::vector<std::pair<double, double>>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(int(got[i].type), 10) << "hole " << i;
    EXPECT_NEAR(got[i].x, want[i].first, 0.001) << "hole " << i;
    EXPECT_NEAR(got[i].y, want[i].second, 0.001) << "hole " << i;
  }
}

TEST(DrillPatterns, BoltCircleRunsCounterClockwiseFromTheStartAngle) {
  ExpectHoles(BoltCircleHoles(0, 0, 4, 45, 20), {{7.071, 7.071}, {-7.071, 7.071}, {-7.071, -7.071}, {7.071, -7.071}});
  ExpectHoles(BoltCircleHoles(10, 5, 2.6f, 0, 4), {{12, 5}, {10 + 2 * std::cos(2 * M_PI / 3), 5 + 2 * std::sin(2 * M_PI / 3)},
                                                   {10 + 2 * std::cos(4 * M_PI / 3), 5 + 2 * std::sin(4 * M_PI / 3)}});
  EXPECT_TRUE(BoltCircleHoles(0, 0, 0.4f, 0, 10).empty());
}

TEST(DrillPatterns, RowsAndMeanderingGrids) {
  struct TCase {
    int kind;
    TDrillArray a;
    std::vector<std::pair<double, double>> holes;
  };
  const TCase cases[] = {
      {1, {3, 2, 10, 5}, {{0, 0}, {10, 0}, {20, 0}, {20, 5}, {10, 5}, {0, 5}}},
      {1, {2, 3, 1, 1}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 2}, {1, 2}}},
      {0, {3, 9, 2, 1}, {{0, 0}, {2, 1}, {4, 2}}},  // an inclined row; the y count is not used
      {0, {0.4f, 1, 5, 5}, {}},                     // below one hole: none
      {1, {3, 0, 5, 5}, {}},
  };
  for (const TCase& c : cases) {
    TPoints holes;
    EXPECT_TRUE(RowOrGridHoles(c.kind, 0, 0, c.a, holes));
    ExpectHoles(holes, c.holes);
  }
  TPoints holes{{10, 1, 1}};
  EXPECT_FALSE(RowOrGridHoles(1, 0, 0, {257, 256, 1, 1}, holes)) << "65,792 holes do not fit the list";
  EXPECT_TRUE(holes.empty());
  EXPECT_TRUE(RowOrGridHoles(1, 0, 0, {256, 256, 1, 1}, holes));
  EXPECT_EQ(holes.size(), size_t(kMaxDrillHoles));
}

TEST(DrillPatterns, ExtentCornersAndSideMiddles) {
  const TExtentsPair box{{0, 0, 0}, {0, 100, 50}};
  ExpectHoles(ExtentCornerHoles(box, 5, 5, true),
              {{5, 5}, {50, 5}, {95, 5}, {95, 25}, {95, 45}, {50, 45}, {5, 45}, {5, 25}});
  ExpectHoles(ExtentCornerHoles(box, 5, 2, false), {{5, 2}, {95, 2}, {95, 48}, {5, 48}});
}

class DrillCommandTest : public pathstest::DialogScreenTest {
 protected:
  void SetUp() override {
    pathstest::DialogScreenTest::SetUp();
    keptView_ = pathstest::KeepView();
    keptCursorMode_ = CursorMode;
    StoreHoldsData = 0;
    Put(GetCurrentLayerFileName(), {});
    Put(kVectorStoreName, {});
    // Tool 0 as wide as the preset hole (3.2): every hole is a peck drilling.
    TToolRecord tool;
    SetToolRecordDefaults(tool, 2);
    tool.changeStation = 1;
    tool.plungeDepth = 2.0f;
    tool.tipRadius = 1.6f;
    WriteToolRecord(tool, 0);
  }
  void TearDown() override {
    // The redraw at the end of the selection patterns fits the painter's
    // view; later tests expect the view they had.
    pathstest::RestoreView(keptView_);
    CursorMode = keptCursorMode_;
    StoreHoldsData = 0;
    pathstest::DialogScreenTest::TearDown();
  }
  pathstest::TKeptView keptView_;
  uint8_t keptCursorMode_ = 0;
  // The plunges of the path blocks of a layer file: every 3D point.
  std::vector<std::pair<double, double>> Plunges(int layer) const {
    std::vector<std::pair<double, double>> p;
    for (const auto& r : Get(BuildLayerFileName(layer)))
      if (r.type == kRec3DPoint) p.push_back({double(r.x), double(r.y)});
    return p;
  }
  void Script(const std::string& s) const { uitest::NewScript(*screen_, s); }
  std::string Transcript() const { return screen_->ReadFile("transcript.txt"); }
};

const std::vector<TVectorRecord> kSquare = {{11, 0, 0, 0}, {10, 10, 0, 0}, {10, 10, 10, 0}, {10, 0, 10, 0},
                                            {10, 0, 0, 0}};

TEST_F(DrillCommandTest, BoltCircleThroughItsQuestionsIntoTheChosenLayer) {
  // Centre typed; tool, layer 2, hole diameter, count 4, start angle 45,
  // diameter 20, OK.
  Script("wait 1\ntext 0 0\nkey Enter\nkey Enter\ntext 2\nkey Enter\nkey Enter\ntext 4\nkey Enter\ntext 45\nkey Enter\n"
         "text 20\nkey Enter\nkey F1\n");
  DrillBoltCircle();
  const auto plunges = Plunges(2);
  ASSERT_EQ(plunges.size(), 4u);
  EXPECT_NEAR(plunges[1].first, -7.071, 0.001);
  EXPECT_NEAR(plunges[1].second, 7.071, 0.001);
  const auto file = Get(BuildLayerFileName(2));
  ASSERT_FALSE(file.empty());
  EXPECT_EQ(int(file.back().type), int(kRecPathEnd)) << "the block is closed";
  EXPECT_TRUE(Get(BuildLayerFileName(0)).empty());
}

TEST_F(DrillCommandTest, CancelledPositionOrDialogDrillsNothing) {
  for (const char* script : {"key Esc\n", "wait 1\ntext 5 5\nkey Enter\nkey Esc\n"}) {
    Script(script);
    DrillSingleHole();
    EXPECT_TRUE(Get(GetCurrentLayerFileName()).empty()) << script;
  }
  Script("wait 1\ntext 5 5\nkey Enter\nkey F1\n");
  DrillSingleHole();
  EXPECT_EQ(Plunges(0), (std::vector<std::pair<double, double>>{{5, 5}}));
}

TEST_F(DrillCommandTest, GridBeyondTheHoleListIsRefusedBeforeTheDialog) {
  // 300 x 300 holes: message 27, no drilling dialog, nothing written.
  Script("wait 1\ntext 0 0\nkey Enter\ntext 300\nkey Enter\ntext 300\nkey Enter\ntext 1\nkey Enter\ntext 1\n"
         "key Enter\nkey Enter\nkey F1\n");
  DrillRowOrGrid(1);
  EXPECT_NE(Transcript().find("Eingabe ung"), std::string::npos) << Transcript();
  EXPECT_TRUE(Get(GetCurrentLayerFileName()).empty());
}

TEST_F(DrillCommandTest, EveryPointOfAClosedSquareDrillsItsStartTwice) {
  Put(kVectorStoreName, kSquare);
  StoreHoldsData = 1;
  Script("key F1\n");
  DrillAtSelectionPoints(true);
  EXPECT_EQ(Plunges(0), (std::vector<std::pair<double, double>>{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}));
  const auto layer = Get(GetCurrentLayerFileName());
  ASSERT_GE(layer.size(), kSquare.size());
  EXPECT_EQ(std::memcmp(layer.data(), kSquare.data(), kSquare.size() * sizeof(TVectorRecord)), 0)
      << "the contours stay in the drawing";
  EXPECT_EQ(StoreHoldsData, 0);
}

// Every point of a contour drawn with curves: a hole where each record
// ends as drawn, the end of an arc (which no record holds) too; the centre
// of an arc and the control points of a Bezier segment are no holes.
TEST_F(DrillCommandTest, EveryPointDrillsWhereArcsAndCurvesEnd) {
  const TArcSamplerSettings sampling(20, kStartArcPointsPerRadian, 80.0f);
  const std::vector<TVectorRecord> contour = {
      {11, 0, 0, 0}, {10, 10, 0, 0},
      {13, 5, -1.5707964f, 3.1415927f},          // about (10, 5) up to (10, 10)
      {19, 5, 10, 1}, {10, 0, 10, 0},             // about (5, 10) over the top to (0, 10)
      {14, -3, 6, 0}, {15, 3, 3, 0}, {16, 0, 0, 0}};  // down to (0, 0)
  Put(kVectorStoreName, contour);
  StoreHoldsData = 1;
  Script("key F1\n");
  DrillAtSelectionPoints(true);
  const std::vector<std::pair<double, double>> want = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
  const auto got = Plunges(0);
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_NEAR(got[i].first, want[i].first, 0.001) << i;
    EXPECT_NEAR(got[i].second, want[i].second, 0.001) << i;
  }
}

TEST_F(DrillCommandTest, AlongContoursDrillsEachPointStart) {
  Put(kVectorStoreName, kSquare);
  StoreHoldsData = 1;
  // Spacing 10: the four corners.
  Script("text 10\nkey Enter\nkey F1\n");
  DrillAtSelectionPoints(false);
  EXPECT_EQ(Plunges(0), (std::vector<std::pair<double, double>>{{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
}

TEST_F(DrillCommandTest, EmptySelectionDrillsNothing) {
  Script("key F1\nkey Enter\n");
  DrillAtSelectionPoints(true);
  EXPECT_TRUE(Get(GetCurrentLayerFileName()).empty());
  EXPECT_TRUE(Plunges(0).empty());
}

TEST_F(DrillCommandTest, ExtentCornersAskTheInsetsAndKeepThem) {
  Put(BuildLayerFileName(1), {{11, 0, 0, 0}, {10, 100, 50, 0}});
  Script("text 5\nkey Enter\ntext 5\nkey Enter\nkey F1\n");
  DrillAtExtentCorners(false);
  EXPECT_EQ(Plunges(0), (std::vector<std::pair<double, double>>{{5, 5}, {95, 5}, {95, 45}, {5, 45}}));
  float inset = 0;
  uint8_t block[153] = {};
  GetParamBlock(0, block, sizeof block);
  std::memcpy(&inset, block + kCornerInsetYOffset, sizeof inset);
  EXPECT_EQ(inset, 5.0f);
  Script("key Esc\n");
  DrillAtExtentCorners(true);
  EXPECT_EQ(Plunges(0).size(), 4u) << "cancelled insets drill nothing";
}

}  // namespace

}  // namespace drill_patterns_test

namespace drill_cycles_test {

// The drill cycles without the dialog: holes into layer 1 with tool 0.
class DrillCycles : public pathstest::DialogScreenTest {
 protected:
  void SetUp() override {
    pathstest::DialogScreenTest::SetUp();
    SetToolRecordDefaults(tool_, 2);
    tool_.changeStation = 1;
    tool_.plungeDepth = 3.0f;
    tool_.extra[1] = 1.0f;  // per pass
    tool_.extra[2] = 0.5f;  // retract
  }
  std::vector<TVectorRecord> Drill(const std::vector<TPointRecord>& holes, float holeDiameter) {
    WriteToolRecord(tool_, 0);
    TDrillValues values;
    GetParamBlock(kMachiningValuesBlock, values.block, sizeof values.block);
    TMachiningValues v;
    std::memcpy(&v, values.block, sizeof v);
    v.holeDiameter = holeDiameter;
    std::memcpy(values.block, &v, sizeof v);
    values.tool = 0;
    values.layer = 1;
    WriteDrillCycles(holes.data(), int32_t(holes.size()), values);
    return Get(BuildLayerFileName(1));
  }
  TToolRecord tool_{};
};

TEST_F(DrillCycles, AHoleAsWideAsTheToolIsPeckedDownwardsWithTheRetract) {
  tool_.tipRadius = 1.6f;
  const auto layer = Drill({{10, 5, 5}, {10, 20, 5}}, 3.2f);
  ASSERT_GT(layer.size(), 12u);
  EXPECT_EQ(int(layer.front().type), int(kRecMinCorner));
  EXPECT_EQ(int(layer.back().type), int(kRecPathEnd));
  std::vector<float> depths;
  for (const auto& r : layer)
    if (r.type == kRec3DPoint && r.x == 5 && r.y == 5) depths.push_back(float(r.z));
  // 1, back to 0.5, 2, back to 1.5, 3: positive depths below the surface.
  EXPECT_EQ(depths, (std::vector<float>{1, 0.5f, 2, 1.5f, 3}));
  int at20 = 0;
  for (const auto& r : layer) at20 += r.type == kRec3DPoint && r.x == 20;
  EXPECT_EQ(at20, 5);
}

// The block's header carries the tool's depth, feeds and speed; a retract
// as deep as the hole leaves it between the pecks (a start at the hole).
TEST_F(DrillCycles, TheBlockCarriesTheToolsValuesAndAFullRetractLeavesTheHole) {
  tool_.tipRadius = 1.5f;
  tool_.spindleSpeed = 3000.0f;
  tool_.feedXY = 5.0f;
  tool_.feedZ = 0.3f;
  tool_.plungeDepth = 5.0f;
  tool_.extra[1] = 2.0f;
  tool_.extra[2] = 5.0f;
  const auto layer = Drill({{10, 7, 8}}, 3.0f);
  int headers = 0;
  for (const auto& r : layer) {
    if (r.type == kRecToolFeed) {
      EXPECT_FLOAT_EQ(float(r.x), 5.0f);
      EXPECT_FLOAT_EQ(float(r.y), 5.0f);
      ++headers;
    }
    if (r.type == kRecTool8) {
      EXPECT_FLOAT_EQ(float(r.x), 3000.0f);
    }
    if (r.type == kRecTool6) {
      EXPECT_FLOAT_EQ(float(r.z), 0.3f);
    }
  }
  EXPECT_EQ(headers, 1);
  std::vector<std::pair<int, float>> hole;
  for (const auto& r : layer)
    if ((r.type == kRec3DPoint || r.type == kRecContourStart) && r.x == 7 && r.y == 8)
      hole.emplace_back(int(r.type), float(r.z));
  const std::vector<std::pair<int, float>> expected{{kRecContourStart, 0}, {kRec3DPoint, 2}, {kRecContourStart, 0},
                                                    {kRec3DPoint, 4}, {kRecContourStart, 0}, {kRec3DPoint, 5}};
  EXPECT_EQ(hole, expected);
}

TEST_F(DrillCycles, AWiderHoleIsBoredWithItsFinishingCircle) {
  // Hole 10, tool radius 1.5, allowance 10 %: finish radius 3.5, rough 3.35
  // down to 90 % of the depth.
  tool_.tipRadius = 1.5f;
  tool_.extra[3] = 10.0f;
  const auto layer = Drill({{10, 0, 0}}, 10.0f);
  bool rough = false, finish = false;
  for (const auto& r : layer) {
    if (r.type != kRec3DPoint) continue;
    const double d = std::hypot(r.x, r.y);
    EXPECT_LE(d, 3.5 + 1e-3);
    EXPECT_LE(float(r.z), 3.0f + 1e-4f);
    if (std::fabs(d - 3.35) < 2e-3 && std::fabs(r.z - 2.7f) < 1e-3f) rough = true;
    if (std::fabs(d - 3.5) < 2e-3 && std::fabs(r.z - 3.0f) < 1e-3f) finish = true;
  }
  EXPECT_TRUE(rough);
  EXPECT_TRUE(finish);
}

// Each bore of several lies about its own hole, x and y as given.
TEST_F(DrillCycles, EachBoreLiesAboutItsOwnHole) {
  tool_.tipRadius = 1.5f;
  const std::vector<TPointRecord> holes = {{10, 30, 10}, {10, -20, 45}};
  const auto layer = Drill(holes, 10.0f);
  std::vector<int> points(holes.size(), 0);
  for (const auto& r : layer) {
    if (r.type != kRec3DPoint) continue;
    size_t near = holes.size();
    for (size_t i = 0; i < holes.size(); ++i)
      if (std::hypot(r.x - holes[i].x, r.y - holes[i].y) <= 3.5 + 1e-3) near = i;
    ASSERT_LT(near, holes.size()) << "a point at " << r.x << ", " << r.y << " belongs to no hole";
    ++points[near];
  }
  EXPECT_GT(points[0], 70);
  EXPECT_EQ(points[0], points[1]);
}

TEST_F(DrillCycles, AToolWiderThanTheHoleIsToldAndPecks) {
  tool_.tipRadius = 2.0f;
  uitest::NewScript(*screen_, "key Enter\n");
  const auto layer = Drill({{10, 1, 1}}, 3.0f);
  EXPECT_NE(screen_->ReadFile("transcript.txt").find("Werkzeug gr"), std::string::npos);
  int points = 0;
  for (const auto& r : layer)
    if (r.type == kRec3DPoint) {
      ++points;
      EXPECT_EQ(float(r.x), 1.0f);
      EXPECT_EQ(float(r.y), 1.0f);
    }
  EXPECT_EQ(points, 5);
}

}  // namespace drill_cycles_test

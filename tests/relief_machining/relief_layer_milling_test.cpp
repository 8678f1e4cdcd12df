// Relief milling with up to three tools: the passes on their own, and whole
// runs of commands 1757 and 1787 through their dialogs in the headless
// window (tool checks, the flank-angle warning, the layer count and outline
// rules, the result in block 5, a failed pass).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "frame/param_file.h"
#include "frame/quiet_files.h"
#include "model/vector_store.h"
#include "paths/tool_table.h"
#include "frame/projection_params.h"
#include "relief/machining/layer_milling_dialogs.h"
#include "relief/machining/clearing_layers.h"
#include "relief/machining/relief_command_loop.h"
#include "relief/machining/relief_draping.h"
#include "relief/machining/relief_layer_milling.h"
#include "relief_machining_support.h"

namespace relief_layer_milling_test {

namespace {

using reliefmachiningtest::PathBlock;
using reliefmachiningtest::ReliefScreenTest;
constexpr size_t kHeader = 12;

class LayerMillingRunTest : public ReliefScreenTest {
 protected:
  void SetUp() override {
    ReliefScreenTest::SetUp();
    // A 12 x 12 mm bowl, 3 mm deep, on cells of 0.5 mm.
    TReliefHeader h;
    BuildReliefHeader(h, 25, 25, 0, 300, 0.5f, 0.5f, 0.01f, 0, 0, 0, "T");
    std::string bytes(reinterpret_cast<const char*>(&h), sizeof h);
    for (int r = 0; r < 25; ++r)
      for (int c = 0; c < 25; ++c) {
        const double d2 = (r - 12.0) * (r - 12.0) + (c - 12.0) * (c - 12.0);
        const int16_t cell = int16_t(std::min(300.0, 2.0 * d2));
        bytes.append(reinterpret_cast<const char*>(&cell), 2);
      }
    Put("RELAR0.TMR", bytes);
  }
  void TearDown() override {
    ClearingZeroPlaneFlag = false;
    ReliefScreenTest::TearDown();
  }
  static void SetTool(int n, float tip, float ball, float angle = 0, bool usable = true) {
    TToolRecord tool;
    SetToolRecordDefaults(tool, 1);
    tool.tipRadius = tip;
    tool.ballRadius = ball;
    tool.angle = angle;
    tool.plungeDepth = 5;
    tool.changeStation = int16_t(usable ? n + 1 : 0);
    tool.shankRadius = 3;
    WriteToolRecord(tool, n);
  }
  static void SetSlot(int slot, int16_t tool, char letter, int16_t layers = 1) {
    TLayerMillingBlock b;
    ReadLayerMillingBlock(b);
    b.slots[slot].tool = tool;
    b.slots[slot].letter = letter;
    b.slots[slot].layers = layers;
    b.slots[slot].stepPercent = 100;
    WriteLayerMillingBlock(b);
  }
  std::vector<TVectorRecord> Layer(int n) const {
    return ReadAllVectorRecords((screen_->Dir() / ("PLayer" + std::to_string(n) + ".TMP")).string());
  }
  bool HasLayer(int n) const { return std::filesystem::exists(screen_->Dir() / ("PLayer" + std::to_string(n) + ".TMP")); }
  static int AtDepth(const std::vector<float>& depths, float z) {
    return int(std::count_if(depths.begin(), depths.end(), [&](float d) { return std::fabs(d - z) < 1e-4f; }));
  }
  // The depths of the 3D points of a path layer.
  static std::vector<float> Depths(const std::vector<TVectorRecord>& r) {
    std::vector<float> out;
    for (size_t i = kHeader; i < r.size(); ++i)
      if (r[i].type == kRec3DPoint) out.push_back(float(r[i].z));
    return out;
  }
};

TEST_F(LayerMillingRunTest, RoughingAndFinishingWriteTheirLayersBehindTheirHeaders) {
  SetTool(3, 0, 1.0f);
  SetTool(4, 0, 0.5f);
  SetSlot(kRoughingSlot, 3, 'K', 3);
  SetSlot(kFinishingSlot, 4, 'R', 4);
  WritePathLayer(13, PathBlock(13, {{11, 1, 1, 0}, {12, 2, 2, 1}}, true));  // a stale projection path
  Answer("key F1\n");
  RunReliefCommand(1757, kReliefEntryPage);
  ASSERT_EQ(ErrorCode, 0) << Transcript();
  EXPECT_FALSE(HasLayer(13)) << "path layers 0-15 are cleared";
  EXPECT_FALSE(HasLayer(1));
  for (int layer : {2, 0}) {
    const std::vector<TVectorRecord> r = Layer(layer);
    ASSERT_GT(r.size(), kHeader + 10) << layer;
    EXPECT_EQ(+r[3].type, kRecPathLayer);
    EXPECT_EQ(GetRecordZInt(r[3]), layer);
    EXPECT_FLOAT_EQ(+r[9].x, 40.0f);  // the type-155 record: path kind 40
    EXPECT_EQ(+r[9].type, kRecTool6);
    EXPECT_NE(+r.back().type, kRecPathEnd);
  }
  // Roughing: its three layers and the outline pass; finishing after
  // roughing: one layer (its own count of 4 is not used).
  const std::vector<float> rough = Depths(Layer(2)), fine = Depths(Layer(0));
  ASSERT_FALSE(rough.empty());
  ASSERT_FALSE(fine.empty());
  // Layers of 1 mm clamp the deep points to 1.01 and 2.01; one finishing
  // layer clamps nothing (four would clamp to 0.76).
  EXPECT_GT(AtDepth(rough, 1.01f), 10);
  EXPECT_GT(AtDepth(rough, 2.01f), 10);
  EXPECT_EQ(AtDepth(fine, 0.76f), 0);
  EXPECT_GT(*std::max_element(fine.begin(), fine.end()), 2.5f);
  for (float z : fine) EXPECT_LE(z, 3.0f + 1e-3f);
  TProjectionParams p;
  GetProjectionParams(p);
  EXPECT_EQ(p.ReliefOutputMode, 1);
  EXPECT_FALSE(std::filesystem::exists(screen_->Dir() / "SRELAR1.TMR"));
  EXPECT_FALSE(std::filesystem::exists(screen_->Dir() / "SRELAR1.BAK"));
}

TEST_F(LayerMillingRunTest, FinishingAloneUsesItsOwnLayersAndTheOutline) {
  SetTool(4, 0, 0.5f);
  SetSlot(kFinishingSlot, 4, 'R', 3);
  Answer("key F1\n");
  RunReliefCommand(1757, kReliefEntryPage);
  ASSERT_EQ(ErrorCode, 0) << Transcript();
  const std::vector<float> fine = Depths(Layer(0));
  ASSERT_FALSE(fine.empty());
  // Three layers of its own: deep points clamped to the layer bottoms.
  const float deepest = *std::max_element(fine.begin(), fine.end());
  int clampedLevels = 0;
  for (float z : std::set<float>(fine.begin(), fine.end()))
    if (z > 0.1f && z < deepest - 0.1f && AtDepth(fine, z) > 10) ++clampedLevels;
  EXPECT_EQ(clampedLevels, 2);
  // The outline pass comes first: on the border of the rectangle inset by
  // 0.8 cells (0.4 mm).
  const std::vector<TVectorRecord> r = Layer(0);
  const float x = r[kHeader].x, y = r[kHeader].y;
  EXPECT_TRUE(std::fabs(x - 0.4f) < 1e-3f || std::fabs(x - 11.6f) < 1e-3f || std::fabs(y - 0.4f) < 1e-3f ||
              std::fabs(y - 11.6f) < 1e-3f)
      << x << " " << y;
}

TEST_F(LayerMillingRunTest, BlockLettersAsRoughingGiveTheHeaderOnly) {
  SetTool(3, 0, 1.0f);
  for (char letter : {'G', 'Q', 'q', 'U'}) {
    TClearingRun run;
    run.letter = letter;
    run.ball = 1;
    run.percent = 50;
    TToolRecord tool;
    ReadToolRecord(tool, 3);
    EXPECT_EQ(RunRoughingPass((screen_->Dir() / "RELAR0.TMR").string(), "VekArZw.TMP", tool, run, 100, 2, false, true),
              0);
    EXPECT_EQ(Layer(2).size(), kHeader) << letter;
  }
}

TEST_F(LayerMillingRunTest, TwoFailingToolsShowTwoBoxesAndNothingIsComputed) {
  SetTool(3, 0, 1.0f, 0, false);
  SetTool(4, 0, 0, 0, true);
  SetSlot(kRoughingSlot, 3, 'R');
  SetSlot(kFinishingSlot, 4, 'R');
  WritePathLayer(5, PathBlock(5, {{11, 1, 1, 0}}, true));
  Answer("key F1\nkey Enter\nkey Enter\n");
  RunReliefCommand(1757, kReliefEntryPage);
  EXPECT_EQ(Boxes(GetMessageLine(1034)), 1u) << Transcript();
  EXPECT_EQ(Boxes(GetMessageLine(1032)), 1u) << Transcript();
  EXPECT_TRUE(HasLayer(5)) << "nothing erased";
  EXPECT_FALSE(HasLayer(2));
  // The choices were stored before the checks.
  TLayerMillingBlock b;
  ReadLayerMillingBlock(b);
  EXPECT_EQ(+b.slots[kRoughingSlot].tool, 3);
}

TEST_F(LayerMillingRunTest, TheFlankWarningComesOnceAndTheRunGoesOn) {
  SetTool(3, 0, 1.5f, 0);
  SetTool(4, 0, 1.0f, 0);
  SetTool(5, 0, 0.5f, 30);
  SetSlot(kRoughingSlot, 3, 'R');
  SetSlot(kIntermediateSlot, 4, 'R');
  SetSlot(kFinishingSlot, 5, 'R');
  Answer("key F1\nkey Enter\n");
  RunReliefCommand(1757, kReliefEntryPage);
  EXPECT_EQ(Boxes(GetMessageLine(2614)), 1u) << Transcript();
  for (int layer : {2, 1, 0}) EXPECT_GT(Layer(layer).size(), kHeader) << layer;
}

TEST_F(LayerMillingRunTest, AFailedPassEndsTheRun) {
  SetTool(3, 0, 1.0f);
  SetTool(4, 0, 0.5f);
  SetSlot(kRoughingSlot, 3, 'R');
  SetSlot(kFinishingSlot, 4, 'R');
  // The roughing pass cannot write its reduced copy.
  std::filesystem::create_directory(screen_->Dir() / "SRELAR1.BAK");
  Answer("key F1\nkey Enter\n");
  RunReliefCommand(1757, kReliefEntryPage);
  EXPECT_FALSE(HasLayer(2) && Layer(2).size() > kHeader);
  EXPECT_FALSE(HasLayer(0)) << "the finishing pass does not run";
}

TEST_F(LayerMillingRunTest, FinishingOnlyCommandUsesTheFinishingSlot) {
  SetTool(4, 0, 0.5f);
  SetSlot(kFinishingSlot, 4, 'K', 2);
  Answer("key F1\n");
  RunReliefCommand(1787, kReliefEntryPage);
  ASSERT_EQ(ErrorCode, 0) << Transcript();
  EXPECT_GT(Layer(0).size(), kHeader);
  EXPECT_FALSE(HasLayer(2));
}

TEST_F(LayerMillingRunTest, WithTheZeroFlagAReliefBelowZeroStoresItsDepthRange) {
  // The bowl moved down: heights -5..-2 from the Z origin, so its extent
  // runs from -5 to 0 only when the zero flag counts from the origin.
  TReliefHeader h;
  BuildReliefHeader(h, 5, 5, 0, 500, 1, 1, 0.01f, 0, 0, -5.0f, "T");
  std::string bytes(reinterpret_cast<const char*>(&h), sizeof h);
  for (int i = 0; i < 25; ++i) {
    const int16_t cell = int16_t(i == 0 ? 500 : i * 10);
    bytes.append(reinterpret_cast<const char*>(&cell), 2);
  }
  Put("RELAR0.TMR", bytes);
  SetTool(4, 0, 0.5f);
  SetSlot(kFinishingSlot, 4, 'R');
  ReliefZeroFlag = 1;
  Answer("key F1\n");
  RunReliefCommand(1757, kReliefEntryPage);
  ReliefZeroFlag = 0;
  EXPECT_EQ(Boxes("msgbox"), 0u) << Transcript();
  TProjectionParams p;
  GetProjectionParams(p);
  EXPECT_EQ(p.ReliefOutputMode, 1);
  EXPECT_FLOAT_EQ(p.ZMax, 5.0f);
  EXPECT_GT(Layer(0).size(), kHeader);
}

TEST(LayerMillingDepths, TheZeroFlagTurnsTheExtentIntoDepths) {
  TVectorRecord low{1, 0, 0, -5}, high{5, 1, 1, 0};
  NormaliseDepthRange(low, high, true);
  EXPECT_FLOAT_EQ(+low.z, 0.0f);
  EXPECT_FLOAT_EQ(+high.z, 5.0f);
  TVectorRecord low2{1, 0, 0, 2}, high2{5, 1, 1, 7};
  NormaliseDepthRange(low2, high2, false);
  EXPECT_FLOAT_EQ(+low2.z, 0.0f);
  EXPECT_FLOAT_EQ(+high2.z, 5.0f);
}

TEST(LayerMillingTools, WideningByTheGridStep) {
  float tip = 1, outer = 3;
  EnlargeToolByGridStep(tip, outer, 2, 0.5f, 0.25f);
  EXPECT_FLOAT_EQ(tip, 1.5f);
  EXPECT_FLOAT_EQ(outer, 3.5f);
  EnlargeToolByGridStep(tip, outer, 1, 0.5f, 0.75f);
  EXPECT_FLOAT_EQ(tip, 3.0f);
}

}  // namespace

}  // namespace relief_layer_milling_test

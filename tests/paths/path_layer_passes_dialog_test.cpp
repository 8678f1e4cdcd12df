// The pass table of the path layers driven by keys as the tool-path preview
// will open it: values typed into the rows are stored in block 43 and the
// present layers get their passes; Esc in the table changes nothing; Esc
// while the passes run leaves the layer being cut as it was. And
// "Spantiefen" on a store block with its own tool header.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "../ui/paced_script.h"
#include "dialog_test_support.h"
#include "frame/param_file.h"
#include "model/layer_files.h"
#include "model/vector_store.h"
#include "model/undo.h"
#include "paths/compensation_settings.h"
#include "paths/cutting_depth.h"
#include "paths/path_layer_collection.h"
#include "paths/path_layer_passes.h"
#include "platform/files.h"

namespace path_layer_passes_dialog_test {

namespace {

using TRecords = std::vector<TVectorRecord>;

TVectorRecord R(uint8_t t, float x, float y, float z = 0) { return TVectorRecord{t, x, y, z}; }

// A path block of a square of line points under a tool of the given plunge depth.
TRecords Block(float plunge) {
  TRecords b = {R(1, 0, 0), R(5, 0, 0), R(6, 1, 0), R(7, 1, 0), R(150, 3, 1.5f), R(151, 0, 0),
                R(152, 0, 0), R(153, 0, 0), R(154, 0, 0), R(155, 0, 0, 5), R(156, 10, plunge, 5),
                R(157, 12000, 0, 1), R(11, 0, 0), R(10, 40, 0), R(10, 40, 30), R(10, 0, 30), R(10, 0, 0), R(9, 0, 0)};
  SetRecordZInt(b[0], int32_t(b.size()));
  return b;
}

size_t CornerVisits(const TRecords& r) {
  size_t n = 0;
  for (const TVectorRecord& v : r) n += v.type == 12 && v.x == 40 && v.y == 30;
  return n;
}

class PassTableDialog : public pathstest::DialogScreenTest {
 protected:
  void SetUp() override {
    pathstest::DialogScreenTest::SetUp();
    TPathLayerPassTable t;
    GetParamBlock(kPassTableBlock, &t, sizeof t);
    for (int i = 0; i < kPathLayerRows; ++i) {
      t.passes[i] = 1;
      t.division[i] = 'L';
      t.plungeAngle[i] = 90;
    }
    t.mirrorDepth = 0;
    PutParamBlock(kPassTableBlock, &t, sizeof t);
    Put(0, Block(1.5f));
    Put(2, Block(2.0f));
  }
  static void Put(int n, const TRecords& r) { WriteVectorRecords(BuildWLayerFileName(n), r.data(), r.size(), false); }
  static TRecords Get(int n) { return ReadAllVectorRecords(BuildWLayerFileName(n)); }
  static TPathLayerPassTable Stored() {
    TPathLayerPassTable t;
    GetParamBlock(kPassTableBlock, &t, sizeof t);
    return t;
  }
  void Run(const std::string& script) {
    uitest::NewScript(*screen_, script);
    RunPathLayerPasses(true);
  }
  std::string Transcript() const { return screen_->ReadFile("transcript.txt"); }
};

TEST_F(PassTableDialog, TypedRowsAreStoredAndThePresentLayersCut) {
  // Row 1 (layer 0): 3 passes, 'L', 45 degrees; row 2 (layer 1, absent)
  // edits the mirror depth: PgDn past it; row 3 (layer 2): 2 passes.
  Run("text 3\nkey Enter\ntext L\ntext 45\nkey Enter\nkey PgDn\ntext 2\nkey Enter\nkey F1\n");
  const TPathLayerPassTable t = Stored();
  EXPECT_EQ(t.passes[0], 3);
  EXPECT_EQ(t.division[0], 'L');
  EXPECT_FLOAT_EQ(t.plungeAngle[0], 45.0f);
  EXPECT_EQ(t.passes[2], 2);
  EXPECT_FLOAT_EQ(t.plungeAngle[2], 90.0f);
  EXPECT_EQ(CornerVisits(Get(0)), 3u) << Transcript();
  EXPECT_EQ(CornerVisits(Get(2)), 2u);
  EXPECT_EQ(float(Get(0)[9].y), 1.0f);
}

TEST_F(PassTableDialog, EscInTheTableChangesNothing) {
  const TRecords before = Get(0);
  Run("text 5\nkey Enter\nkey Esc\n");
  EXPECT_EQ(Stored().passes[0], 1);
  const TRecords after = Get(0);
  ASSERT_EQ(after.size(), before.size());
  EXPECT_EQ(std::memcmp(after.data(), before.data(), before.size() * sizeof(TVectorRecord)), 0);
}

TEST_F(PassTableDialog, EscDuringThePassesLeavesTheLayerAsItWas) {
  // A long contour (5000 points) in 99 passes: the Esc check between
  // blocks of the pass copies meets the Esc, and yes stops the run.
  TRecords block = Block(2.0f);
  block.pop_back();
  for (int k = 0; k < 5000; ++k) block.push_back(R(10, float(k % 100), float(k / 100)));
  block.push_back(R(9, 0, 0));
  Put(0, block);
  const TRecords before = Get(0);
  Run("text 99\nkey Enter\nkey F1\nkey Esc\nkey Enter\n");
  EXPECT_EQ(Stored().passes[0], 99);
  EXPECT_NE(Transcript().find("msgbox|"), std::string::npos) << "the Esc question was asked";
  const TRecords after = Get(0);
  ASSERT_EQ(after.size(), before.size()) << Transcript();
  EXPECT_EQ(std::memcmp(after.data(), before.data(), before.size() * sizeof(TVectorRecord)), 0);
  const std::string layer0 = BuildWLayerFileName(0);
  EXPECT_FALSE(plat::FileExists(layer0.substr(0, layer0.rfind('.')) + ".$$$"));
}

}  // namespace

}  // namespace path_layer_passes_dialog_test

namespace path_layer_passes_dialog_test {

namespace {

// The path layer choice of the tool-path preview: each tool layer's caption
// tells its kind (2D, 3D, none), a click on a layer toggles its use, a value
// line takes its three-way choice; OK stores block 7, Esc stores nothing.
// The list stands at the top left; entry k's box starts at y 44 + 21 (k - 1).
TEST_F(PassTableDialog, ThePathLayerChoiceTogglesLayersAndStoresOnlyOnOk) {
  TRecords threeD = Block(1.0f);
  threeD.insert(threeD.end() - 1, R(12, 10, 10, 1));
  Put(3, threeD);
  EXPECT_EQ(PathLayerCaption(0), "2D       # 0");
  EXPECT_EQ(PathLayerCaption(1), "-        # 1");
  EXPECT_EQ(PathLayerCaption(3), "3D       # 3");
  auto entry = [](int k) { return "click 40 " + std::to_string(44 + 21 * (k - 1) + 10) + "\nwait 1\n"; };
  auto stored = [] {
    TCompensationSettings b{};
    GetParamBlock(kCompensationBlock, &b, sizeof b);
    return b;
  };
  const TCompensationSettings before = stored();
  // Layer 2 toggled, then Esc: nothing stored.
  uitest::NewScript(*screen_, entry(3) + "key Esc\n");
  EditPathLayerSelection();
  const TCompensationSettings escaped = stored();
  EXPECT_EQ(std::memcmp(&before, &escaped, sizeof before), 0);
  // Layer 2 toggled, the display line set to its second choice, OK.
  uitest::NewScript(*screen_, entry(3) + entry(13) + entry(2) + entry(15));
  EditPathLayerSelection();
  const TCompensationSettings after = stored();
  EXPECT_EQ(after.pathLayerUsed[2], before.pathLayerUsed[2] != 0 ? 0 : 1);
  EXPECT_EQ(after.pathLayerUsed[0], before.pathLayerUsed[0]);
  EXPECT_EQ(after.pathLayerDisplay, 1);
  EXPECT_EQ(after.pathLayerOrder, before.pathLayerOrder);
}

// "Spantiefen" on a store block with its own tool header (store flag 1): the
// form shows the block's tool, the passes replace the store, and the header
// keeps the block's tool with the passes mark on its 155 record.
class CuttingDepthStore : public pathstest::DialogScreenTest {};

TEST_F(CuttingDepthStore, StoreFlagOneKeepsTheBlocksTool) {
  TRecords block = Block(2.0f);
  block[4].x = 2.5f;  // the block's own shank radius
  WriteVectorRecords(kVectorStoreName, block.data(), block.size(), false);
  StoreHoldsData = 1;
  InitUndoSlots();
  // Mirror 0, 0.5 per pass, 90 degrees (no ramps), 'N', counted passes.
  uitest::NewScript(*screen_, "key Enter\ntext 0.5\nkey Enter\ntext 90\nkey Enter\nkey F1\n");
  RunCuttingDepthCommand(1);
  ReleaseUndoSlots();
  const TRecords out = ReadAllVectorRecords(kVectorStoreName);
  ASSERT_GT(out.size(), block.size()) << screen_->ReadFile("transcript.txt");
  for (int i = 4; i < 12; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(out[size_t(i)].type, block[size_t(i)].type);
    EXPECT_EQ(float(out[size_t(i)].x), float(block[size_t(i)].x));
    EXPECT_EQ(float(out[size_t(i)].y), i == 9 ? 1.0f : float(block[size_t(i)].y));
    EXPECT_EQ(float(out[size_t(i)].z), float(block[size_t(i)].z));
  }
  EXPECT_EQ(CornerVisits(out), 4u) << "2 mm in passes of 0.5";
  StoreHoldsData = 0;
}

// "Spantiefen" on the current layer holding two tool blocks: the question
// names the number of blocks; No leaves the layer as it was, Yes cuts both
// blocks with the one depth per pass (1.5 mm in 3 passes, 2 mm in 4).
TEST_F(CuttingDepthStore, TwoBlocksOnTheLayerAreCutOnlyAfterYes) {
  TRecords layer = Block(1.5f);
  const TRecords second = Block(2.0f);
  layer.insert(layer.end(), second.begin(), second.end());
  const struct {
    const char* script;
    size_t cornerVisits;  // 0: the layer stays as it was
  } cases[] = {
      {"answer n\n", 0},
      {"answer y\nkey Enter\ntext 0.5\nkey Enter\ntext 90\nkey Enter\nkey F1\n", 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    WriteVectorRecords(GetCurrentLayerFileName(), layer.data(), layer.size(), false);
    StoreHoldsData = 0;
    InitUndoSlots();
    std::filesystem::remove(screen_->Dir() / "transcript.txt");
    uitest::NewScript(*screen_, c.script);
    RunCuttingDepthCommand(0);
    ReleaseUndoSlots();
    const std::vector<std::string> boxes = uitest::TranscriptBoxes(screen_->ReadFile("transcript.txt"));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find(uitest::TranscriptMessage(1882)), std::string::npos) << boxes[0];
    EXPECT_NE(boxes[0].find("2 " + uitest::TranscriptMessage(1883)), std::string::npos) << boxes[0];
    const TRecords out = ReadAllVectorRecords(GetCurrentLayerFileName());
    if (c.cornerVisits == 0) {
      ASSERT_EQ(out.size(), layer.size());
      for (size_t i = 0; i < out.size(); ++i) EXPECT_EQ(out[i].type, layer[i].type) << i;
    } else {
      EXPECT_EQ(CornerVisits(out), c.cornerVisits);
    }
  }
}

}  // namespace

}  // namespace path_layer_passes_dialog_test

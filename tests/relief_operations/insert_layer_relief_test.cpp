// The insert-layer operation: its line and reader defaults, the copy with
// its rows reversed (and refused for a relief cut short), the nested
// computation of another layer's list (the relief combined by its mode
// against numpy, the copy, the layer and relief put back), the layer checks
// (2275/2276, 2277/2278), a nested insertion refused while the outer one
// goes on, an Esc that keeps no copy and combines nothing, a copy whose
// header no longer fits recomputed by the replay, and the dialog of a new
// operation (nine mode rows, OK at row 13).
#include "relief/operations/insert_layer_relief.h"

#include <gtest/gtest.h>

#include <cstring>

#include "frame/layer_colours.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "model/layer_files.h"
#include "relief/core/relief_in_memory.h"
#include "relief/operations/operation_dispatch.h"
#include "replay_test_support.h"

namespace insert_layer_relief_test {

namespace {

using replaytest::Rec;
using replaytest::TRecs;

const TRecs kSquare = replaytest::Square(5, 5, 20);
const char* const kCylinderLine = "KOZYLI \"LIN.PLI\" 0.5 10 15 20 15 4";

class InsertLayer : public replaytest::ReliefOperationWindow {
 protected:
  void SetUp() override {
    ReliefOperationWindow::SetUp();
    kept_.Keep(HighestLayer, CurrentLayer, InsertLayerBusy, LayerVisible, LayerRecordCounts);
    HighestLayer = 5;
    CurrentLayer = 1;
    ReliefLayer = 1;
    InsertLayerBusy = false;
    OperationListFile = BuildLayerFileName(1);
    before_ = Get("RELAR0.TMR");
    Put("BEFORE.TMR", before_);
    for (int layer = 0; layer <= 5; ++layer) Put(LayerFile(layer), "");
    // Layer 2: one contour cylinder (object 2); layer 1: the insertion (object 5).
    TRecs chain = kSquare;
    chain[0].z = -1002;
    PutRecords(LayerFile(2), chain);
    PutRecords("SQUARE.TMP", kSquare);
    Put(kPropertyStoreName, std::string("#000002\r\n") + kCylinderLine + "\r\n#000005\r\nEINF\x9AG 2 4\r\n");
  }
  static std::string LayerFile(int layer) { return "Layer" + std::to_string(layer) + ".TMP"; }
  // The numpy cylinder of layer 2 merged by mode into before (a file, or "0").
  ::testing::AssertionResult CylinderIn(const std::string& relief, const std::string& before, int mode) const {
    return Cylinder({"cells", HostOf(relief), before == "0" ? "0" : HostOf(before), HostOf("SQUARE.TMP"),
                     Project("LIN.PLI"), "0.5", "10", "15", "20", "15", std::to_string(mode)});
  }
  // A click on row (1-based) of the dialog as it shows the values.
  static std::string ClickKindRowOf(int row, const TInsertLayerParams& params, uint8_t mode = kRelAdd) {
    TGeneratorRun run;
    run.mode = mode;
    TPopupList list;
    BuildInsertLayerPopup(run, params, list);
    const TPopupLayout layout = LayOutPopupList(list, 21, 2);
    const int x = layout.left + 40, y = layout.top + 4 + 24 + (row - 1) * 21 + 10;
    const std::string at = std::to_string(x) + " " + std::to_string(y);
    return "move " + at + "\nclick " + at + " left\n";
  }
  void ExpectLayerPutBack() const {
    EXPECT_EQ(ReliefLayer, 1);
    EXPECT_EQ(OperationListFile, BuildLayerFileName(1));
    EXPECT_FALSE(Exists("RelLay1.TMR"));
    EXPECT_FALSE(InsertLayerBusy);
  }
  std::string before_;
};

TEST_F(InsertLayer, PropertyLineAndReaderDefaults) {
  PutRecords(kVectorStoreName, replaytest::Square(0, 0, 1));
  ASSERT_TRUE(WriteInsertLayerParams(kVectorStoreName, {3, 133}));
  EXPECT_EQ(LineOf(6), "EINF\x9AG 3 133");
  const struct {
    int16_t reliefLayer;
    const char* line;
    int16_t layer;
    uint8_t mode;
  } cases[] = {
      {1, "", 0, 4},   {0, "", 1, 4},  {7, "", 6, 4},
      {1, "EINF\x9AG 40000 300", 0, 0},  // out of range: 0
      {1, "EINF\x9AG 3", 3, 0},          // short: 0
  };
  for (const auto& c : cases) {
    ReliefLayer = c.reliefLayer;
    Put(kPropertyStoreName, std::string("#000009\r\n") + c.line + "\r\n");
    TInsertLayerParams p;
    ReadInsertLayerParams(9, p);
    EXPECT_EQ(p.layerNumber, c.layer) << c.line << " " << c.reliefLayer;
    EXPECT_EQ(p.mode, c.mode) << c.line;
  }
}

TEST_F(InsertLayer, CopyReversedTurnsTheRowsAndRefusesAShortRelief) {
  Put("A.TMR", replaytest::ReliefBytes([](int r, int c) { return int16_t(r * 100 + c); }, 0.01f, 3, 2));
  ASSERT_TRUE(CopyReliefReversed("A.TMR", "B.TMR"));
  const std::string a = Get("A.TMR"), b = Get("B.TMR");
  ASSERT_EQ(a.size(), b.size());
  EXPECT_EQ(a.substr(0, 128), b.substr(0, 128));
  for (int r = 0; r < 3; ++r) EXPECT_EQ(b.substr(128 + 4 * size_t(r), 4), a.substr(128 + 4 * size_t(2 - r), 4)) << r;
  Put("SHORT.TMR", a.substr(0, a.size() - 1));
  EXPECT_FALSE(CopyReliefReversed("SHORT.TMR", "B.TMR"));
  EXPECT_FALSE(Exists("B.TMR"));
  EXPECT_FALSE(CopyReliefReversed("MISSING.TMR", "B.TMR"));
}

// Layer 2's list computed into a fresh relief, kept reversed as the copy of
// object 5 and added to the current relief; layer 1 and its relief back.
TEST_F(InsertLayer, TheOtherLayersReliefIsCombinedAndKept) {
  ComputeInsertLayerRelief(2, kRelAdd, false, 5);
  EXPECT_EQ(ErrorCode, 0);
  EXPECT_TRUE(CylinderIn("RELAR0.TMR", "BEFORE.TMR", kRelAdd));
  ASSERT_TRUE(Exists("RO000005.TMR"));
  ASSERT_TRUE(CopyReliefReversed("RO000005.TMR", "NESTED.TMR"));
  EXPECT_TRUE(CylinderIn("NESTED.TMR", "0", kRelAdd)) << "the copy holds layer 2's relief in reversed rows";
  ExpectLayerPutBack();
  EXPECT_TRUE(Exists("RO000002.TMR")) << "layer 2's operation kept its own copy";
  EXPECT_EQ(MessageBoxes(), 0) << Transcript();
  // The layer itself and object 0 do nothing.
  const std::string after = Get("RELAR0.TMR");
  ComputeInsertLayerRelief(1, kRelAdd, false, 5);
  ComputeInsertLayerRelief(2, kRelAdd, false, 0);
  EXPECT_TRUE(Get("RELAR0.TMR") == after);
}

TEST_F(InsertLayer, LayerChecksNameTheirMessages) {
  const struct {
    int16_t layer;
    bool valid;
    int16_t message;
  } cases[] = {{2, true, 0}, {1, false, kMsgInsertLayerIsRelief1}, {3, false, kMsgInsertLayerEmpty1},
               {9, false, kMsgInsertLayerEmpty1}, {-1, false, kMsgInsertLayerEmpty1}};
  for (const auto& c : cases) {
    Script("key Enter\n");
    EXPECT_EQ(ValidateInsertLayerNumber(c.layer), c.valid) << c.layer;
    if (c.message != 0) {
      EXPECT_TRUE(Shows(c.message)) << c.layer << Transcript();
    }
  }
  EXPECT_TRUE(Shows(kMsgInsertLayerIsRelief2));
  EXPECT_TRUE(Shows(kMsgInsertLayerEmpty2));
  // A layer whose contours carry no relief operation holds none.
  PutRecords(LayerFile(3), replaytest::Square(0, 0, 2, -1007));
  Put(kPropertyStoreName, std::string("#000007\r\nBOHRUN 1\r\n"));
  EXPECT_FALSE(LayerHoldsReliefOperations(LayerFile(3)));
  EXPECT_FALSE(LayerHoldsReliefOperations(LayerFile(2))) << "object 2 has no relief line now";
}

// Layer 2 holds an insertion of layer 3 (no copy): refused with the nesting
// message while layer 2's cylinder is still computed and inserted.
TEST_F(InsertLayer, ANestedInsertionIsRefusedAndTheOuterGoesOn) {
  TRecs frame = replaytest::Square(0, 0, 40, -1008);
  TRecs chain = kSquare;
  chain[0].z = -1002;
  PutRecords(LayerFile(2), replaytest::Join({chain, frame}));
  PutRecords(LayerFile(3), chain);
  Put(kPropertyStoreName, std::string("#000002\r\n") + kCylinderLine + "\r\n#000008\r\nEINF\x9AG 3 4\r\n");
  Script("key Enter\n");
  ComputeInsertLayerRelief(2, kRelAdd, false, 5);
  EXPECT_NE(Transcript().find("Layer#3 > Layer#2"), std::string::npos) << Transcript();
  EXPECT_TRUE(Shows(kMsgInsertLayerNested1));
  EXPECT_TRUE(CylinderIn("RELAR0.TMR", "BEFORE.TMR", kRelAdd)) << "the cylinder alone";
  EXPECT_FALSE(Exists("RO000008.TMR"));
  ExpectLayerPutBack();
}

// Esc in the nested recompute: no copy of the partial relief, nothing combined.
TEST_F(InsertLayer, EscInTheNestedRecomputeKeepsNoCopy) {
  Put("RO000005.TMR", "old copy");
  Script("key Enter\n");  // yes, abort
  PushKeyCode(27);
  ComputeInsertLayerRelief(2, kRelAdd, false, 5);
  EXPECT_EQ(ErrorCode, 1);
  EXPECT_FALSE(Exists("RO000005.TMR"));
  EXPECT_TRUE(Get("RELAR0.TMR") == before_);
  ExpectLayerPutBack();
  ErrorCode = 0;
}

// The replay uses a copy that fits the relief and recomputes one whose
// header no longer does.
TEST_F(InsertLayer, AReplayRecomputesACopyThatNoLongerFits) {
  ComputeInsertLayerRelief(2, kRelAdd, false, 5);
  const std::string copy = Get("RO000005.TMR");
  EXPECT_TRUE(IsOperationReliefCopyCurrent(5));
  Put("RELAR0.TMR", before_);
  Put("RO000005.TMR", copy.substr(0, 2) + char(copy[2] + 1) + copy.substr(3));  // one row more
  EXPECT_FALSE(IsOperationReliefCopyCurrent(5));
  EXPECT_FALSE(IsOperationReliefCopyCurrent(0));
  ReplayInsertLayerOperation(5);
  EXPECT_TRUE(Get("RO000005.TMR") == copy) << "computed again";
  EXPECT_TRUE(CylinderIn("RELAR0.TMR", "BEFORE.TMR", kRelAdd));
  // An inactive operation adds nothing.
  Put("RELAR0.TMR", before_);
  Put(kPropertyStoreName, std::string("#000002\r\n") + kCylinderLine + "\r\n#000005\r\nEINF\x9AG 2 132\r\n");
  ReplayInsertLayerOperation(5);
  EXPECT_TRUE(Get("RELAR0.TMR") == before_);
}

// A layer number that cannot be inserted is told after any row of the
// dialog, not only at OK: here the default layer 0, which holds nothing,
// after a click on a mode row; Esc then leaves without an operation.
TEST_F(InsertLayer, AnInvalidLayerIsToldAfterAModeRow) {
  Script(ClickKindRowOf(7, TInsertLayerParams{0, 4}) + "key Esc\n");
  GenerateInsertLayerRelief(1);
  EXPECT_TRUE(Shows(kMsgInsertLayerEmpty1)) << Transcript();
  EXPECT_TRUE(Shows(kMsgInsertLayerEmpty2));
  EXPECT_TRUE(Records(LayerFile(1)).empty()) << "nothing appended to the list";
  EXPECT_TRUE(Get("RELAR0.TMR") == before_);
}

// A new operation through its dialog: the frame rectangle numbered and
// appended to the list, the copy kept, the relief combined by the mode row.
TEST_F(InsertLayer, NewOperationThroughTheDialog) {
  LayoutArea.minCorner.x = 0;
  LayoutArea.minCorner.y = 0;
  LayoutArea.maxCorner.x = 40;
  LayoutArea.maxCorner.y = 30;
  Put(kPropertyStoreName, std::string("#000002\r\n") + kCylinderLine + "\r\n");
  ReliefLayer = 3;  // the dialog starts on layer 2
  OperationListFile = BuildLayerFileName(3);
  const TInsertLayerParams shown{2, 4};
  // Row 7 is OR (max), row 13 OK.
  Script(ClickKindRowOf(7, shown) + ClickKindRowOf(13, shown, kRelMax));
  GenerateInsertLayerRelief(1);
  EXPECT_EQ(ErrorCode, 0);
  EXPECT_EQ(LineOf(3), "EINF\x9AG 2 1") << Transcript();
  EXPECT_TRUE(CylinderIn("RELAR0.TMR", "BEFORE.TMR", kRelMax));
  ASSERT_TRUE(Exists("RO000003.TMR")) << "the copy is kept";
  ASSERT_TRUE(CopyReliefReversed("RO000003.TMR", "NESTED.TMR"));
  EXPECT_TRUE(CylinderIn("NESTED.TMR", "0", kRelAdd));
  const TRecs list = Records(LayerFile(3));
  ASSERT_EQ(list.size(), 5u);
  EXPECT_EQ(float(list[0].z), -1003.0f);
  EXPECT_EQ(float(list[2].x), 40.0f);
  EXPECT_EQ(float(list[2].y), 30.0f);
  EXPECT_TRUE(Records(kVectorStoreName).empty());
  EXPECT_FALSE(Exists(kInsertLayerFrameFile));
  EXPECT_EQ(ReliefLayer, 3);
}

}  // namespace

}  // namespace insert_layer_relief_test

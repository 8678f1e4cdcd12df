// The current-layer commands: a click into the layer bar, the layer panel
// command with a filled store, and emptying ticked layers.
#include "commands/layer_selection.h"

#include <algorithm>
#include <cstring>

#include "frame/checked_files.h"
#include "frame/param_file.h"
#include "frame/main_window.h"
#include "frame/window_draw.h"
#include "frame/program_state.h"
#include "model/text_job.h"
#include "model/undo.h"
#include "model/vector_store.h"
#include "platform/script.h"
#include "support/drawing_test_support.h"
#include "ui/layer_list_dialog.h"

namespace layer_selection_test {

namespace {

using drawtest::Bytes;
using drawtest::Rec;

// Fixture for the current-layer commands. SetUp builds layers 0 to 5 in the test folder, where
// layer n holds n + 1 records, so a record count alone tells which layer was touched. The vector
// store starts empty and layer 1 is current. A test fills the store, scripts the input, runs one
// command and then counts records in the files.
class LayerSelection : public drawtest::DrawingFolderTest {
 protected:
  void SetUp() override {
    drawtest::DrawingFolderTest::SetUp();
    GetClientMaxXY(MaxX, MaxY);
    DrawingArea = TLayoutRect{1, 41, 51, int16_t(MaxX - 169), MaxY};
    // The bar covers x 0 to 40 and starts at y 51, directly left of the drawing area that begins
    // at x 41. The click positions in the tests are computed from these numbers.
    LayerBar = TLayoutRect{1, 0, 51, 40, MaxY};
    HighestLayer = 5;
    CurrentLayer = 1;
    for (int n = 0; n <= HighestLayer; ++n) {
      WriteFile(BuildLayerFileName(n), Bytes(std::vector<TVectorRecord>(size_t(n + 1), Rec(10, float(n), 0))));
      // The counts in memory must agree with the files just written, e.g. 4 for layer 3.
      LayerRecordCounts[n] = n + 1;
    }
    std::fill(std::begin(LayerVisible), std::end(LayerVisible), 1);
    StoreHoldsData = 0;
    WriteFile(kVectorStoreName, "");
    // Tool names make the window title of each layer its own.
    uint8_t* tools = reinterpret_cast<uint8_t*>(ParamImage) + GetParamBlockOffset(15);
    // Each tool record is 140 bytes: the name's length goes into byte 1 and its characters follow
    // from byte 2, without a terminator.
    for (int n = 0; n <= HighestLayer; ++n) {
      const std::string name = "Tool " + std::to_string(n);
      uint8_t* record = tools + 140 * n;
      record[1] = uint8_t(name.size());
      std::memcpy(record + 2, name.data(), name.size());
      record[82] = 1;  // change station
    }
    // The journal line of a layer change carries this number, so the tests search for "#7927".
    CommandWord = 7927;
    // The undo slots are global and outlive a test. They are allocated once, then emptied, so that
    // a step found later comes from the test itself.
    if (UndoSlots == nullptr) InitUndoSlots();
    for (int i = 0; i < kUndoSlotCount; ++i) ClearUndoSlot(UndoSlots[i]);
  }
  // Resets the globals that SetUp changed before the base class takes down its own part.
  void TearDown() override {
    for (int i = 0; i < kUndoSlotCount; ++i) ClearUndoSlot(UndoSlots[i]);
    StoreHoldsData = 0;
    LayerBar = TLayoutRect{};
    MaxX = 0;
    MaxY = 0;
    drawtest::DrawingFolderTest::TearDown();
  }
  // Puts a wait before the first line, after each line and at the end, so "a\nb" becomes wait 20,
  // a, wait 20, b, wait 20, wait 100. The last line may lack its newline: substr then takes the
  // rest of the text.
  void UseScript(const std::string& script) {
    std::string paced = "wait 20\n";
    for (size_t at = 0; at < script.size();) {
      const size_t end = script.find('\n', at);
      paced += script.substr(at, end - at) + "\nwait 20\n";
      at = end == std::string::npos ? script.size() : end + 1;
    }
    WriteFile("script.txt", paced + "wait 100\n");
    // The file has to be written before the reset, so that playing starts with the new script.
    plat::ResetScript();
    CloseRequested = false;
  }
  // Builds a left click at the middle of the box, without a trailing newline; callers join several
  // clicks with "\n".
  static std::string Click(const TBox& b) {
    return "click " + std::to_string((b.x1 + b.x2) / 2) + " " + std::to_string((b.y1 + b.y2) / 2) + " left";
  }
  // Takes the boxes from LayOutLayerList itself, so scripted clicks need no fixed coordinates. The
  // tests use mode 0 or 1 for choosing a layer, without or with redraw, and 6 for emptying layers.
  static TLayerListLayout Layout(uint8_t mode) {
    TLayerListLayout l;
    LayOutLayerList(mode, 0, l);
    return l;
  }
  // A stored record takes 13 bytes; the division drops an incomplete one.
  size_t Count(const std::string& file) const { return ReadFile(file).size() / 13; }
  bool AnyUndoStep() const {
    for (int i = 0; i < kUndoSlotCount; ++i)
      if (UndoSlotHoldsStep(i)) return true;
    return false;
  }
};

TEST_F(LayerSelection, AClickIntoTheLayerBar) {
  // Row n covers y 51 + 20n to 51 + 20n + 19: y 116 gives (116 - 51) / 20 = row 3, and y 170 is
  // the last pixel of row 5. An expected layer of 1 means that the click changes nothing.
  const struct {
    const char* what;
    int x, y;
    uint8_t current;
  } cases[] = {
      {"row 3", 20, 51 + 3 * 20 + 5, 3},
      {"row 0", 1, 51 + 2, 0},
      {"row of the highest layer", 40, 51 + 5 * 20 + 19, 5},
      {"the current layer's row", 20, 51 + 1 * 20 + 5, 1},
      {"a row above the highest layer", 20, 51 + 6 * 20 + 5, 1},
      {"right of the bar", 41, 51 + 3 * 20 + 5, 1},
      {"above the bar", 20, 40, 1},
  };
  for (const auto& c : cases) {
    CurrentLayer = 1;
    WriteFile("MENUREC.TXT", "");
    // The title is set before the transcript is emptied, so a caption entry found there comes from
    // the click.
    SetMainWindowCaption("before");
    WriteFile("transcript.txt", "");
    MouseX = int16_t(c.x);
    MouseY = int16_t(c.y);
    PickCurrentLayerAtCursor();
    EXPECT_EQ(CurrentLayer, c.current) << c.what;
    const std::string journal = ReadFile("MENUREC.TXT");
    if (c.current != 1) {
      // The line end in the searched text keeps a longer layer number from matching.
      EXPECT_NE(journal.find("#7927 : AktLayer# " + std::to_string(c.current) + "\r\n"), std::string::npos)
          << c.what << ": " << journal;
      EXPECT_NE(ReadFile("transcript.txt").find("caption|"), std::string::npos) << c.what << ": the window title";
      EXPECT_NE(ReadFile("transcript.txt").find("Tool " + std::to_string(c.current)), std::string::npos) << c.what;
      EXPECT_TRUE(UndoSlotHoldsStep(0)) << c.what << ": the store's snapshot";
    } else {
      EXPECT_EQ(journal, "") << c.what;
      EXPECT_EQ(ReadFile("transcript.txt"), "") << c.what;
    }
  }
}

TEST_F(LayerSelection, TheClickLeavesTheStoreForTheNewLayer) {
  WriteFile(kVectorStoreName, Bytes({Rec(11, 1, 1), Rec(10, 2, 2)}));
  StoreHoldsData = 1;
  MouseX = 20;
  MouseY = 51 + 3 * 20 + 5;
  PickCurrentLayerAtCursor();
  EXPECT_EQ(CurrentLayer, 3);
  EXPECT_EQ(Count(kVectorStoreName), 2u) << "not flushed";
  EXPECT_EQ(Count(BuildLayerFileName(1)), 2u);
  // Layer 3 had 4 records and takes the store's 2, which makes 6; layer 1 keeps its 2.
  FlushVectorStoreToCurrentLayer();
  EXPECT_EQ(Count(BuildLayerFileName(3)), 6u) << "the next flush goes to the clicked layer";
}

TEST_F(LayerSelection, ThePanelPutsTheStoreIntoTheOldLayer) {
  for (bool withRedraw : {false, true}) {
    CurrentLayer = 1;
    // Both layers are rewritten for each pass, because the first pass adds the store's 3 records
    // to layer 1.
    for (int n : {1, 4}) WriteFile(BuildLayerFileName(n), Bytes(std::vector<TVectorRecord>(size_t(n + 1), Rec(10, 0, 0))));
    WriteFile(kVectorStoreName, Bytes({Rec(11, 1, 1), Rec(10, 2, 2), Rec(10, 3, 3)}));
    StoreHoldsData = 1;
    WriteFile("MENUREC.TXT", "");
    CommandWord = 7926;
    UseScript(Click(Layout(withRedraw ? 1 : 0).rows[4]));
    SelectCurrentLayer(withRedraw);
    EXPECT_EQ(CurrentLayer, 4) << withRedraw;
    EXPECT_EQ(Count(BuildLayerFileName(1)), 5u) << withRedraw << ": the old layer took the store";
    // The second pass starts with this count still at 5 from the first, so adding 3 to the old
    // count would give 8 instead of the file's 5.
    EXPECT_EQ(LayerRecordCounts[1], 5) << withRedraw;
    EXPECT_EQ(Count(BuildLayerFileName(4)), 5u) << withRedraw << ": the new layer as it was";
    EXPECT_EQ(StoreHoldsData, 0) << withRedraw;
    EXPECT_NE(ReadFile("MENUREC.TXT").find("#7926 : AktLayer# 4\r\n"), std::string::npos) << withRedraw;
  }
  // Closed on the current layer: nothing moves, the store stays.
  WriteFile(kVectorStoreName, Bytes({Rec(11, 1, 1)}));
  StoreHoldsData = 1;
  // The loop above left layer 4 current, so this click picks the layer that is already chosen.
  UseScript(Click(Layout(0).rows[4]));
  SelectCurrentLayer(false);
  EXPECT_EQ(CurrentLayer, 4);
  EXPECT_EQ(StoreHoldsData, 1);
  EXPECT_EQ(Count(kVectorStoreName), 1u);
}

TEST_F(LayerSelection, ClearingTickedLayers) {
  WriteFile(kVectorStoreName, Bytes({Rec(11, 1, 1), Rec(10, 2, 2)}));
  StoreHoldsData = 1;
  const TLayerListLayout l = Layout(6);
  // Ticks row 3, ticks and unticks row 5, then starts the emptying with the action box.
  UseScript(Click(l.rows[3]) + "\n" + Click(l.rows[5]) + "\n" + Click(l.rows[5]) + "\n" + Click(l.action));
  ClearChosenLayers();
  EXPECT_EQ(Count(BuildLayerFileName(3)), 0u);
  // The layer's file is emptied but stays in place.
  EXPECT_TRUE(Exists(BuildLayerFileName(3)));
  EXPECT_EQ(LayerRecordCounts[3], 0);
  EXPECT_EQ(Count(BuildLayerFileName(5)), 6u) << "ticked twice: untouched";
  EXPECT_EQ(Count(BuildLayerFileName(1)), 4u) << "the store went into the current layer first";
  EXPECT_EQ(StoreHoldsData, 0);
  for (int n : {0, 2, 4}) EXPECT_EQ(Count(BuildLayerFileName(n)), size_t(n + 1)) << n;
  ASSERT_TRUE(AnyUndoStep());
  ASSERT_TRUE(StepUndoRedo(0));
  EXPECT_EQ(Count(BuildLayerFileName(3)), 4u) << "the snapshot of all layers brings it back";
}

TEST_F(LayerSelection, ClearingALayerDeletesItsTextLines) {
  TTextJobHead head{};
  // The head's count must match the number of lines appended below.
  head.lineCount = 3;
  std::string job(reinterpret_cast<const char*>(&head), sizeof head);
  for (uint16_t layer : {3, 5, 3}) {
    TTextLine line{};
    // The text is stored with its length first: one character, then 'A'.
    line.params.text[0] = 1;
    line.params.text[1] = 'A';
    line.params.layer = layer;
    job.append(reinterpret_cast<const char*>(&line), sizeof line);
  }
  WriteFile("HS01.TMP", job);
  const TLayerListLayout l = Layout(6);
  UseScript(Click(l.rows[3]) + "\n" + Click(l.action));
  ClearChosenLayers();
  // With -1 the lines of all layers are counted; of the layers 3, 5 and 3 only the line on 5
  // remains.
  EXPECT_EQ(CountTextLines(-1), 1);
  EXPECT_EQ(CountTextLines(5), 1) << "the other layer's line stays";
  EXPECT_EQ(int(TextJobHead.lineCount), 1);
  ASSERT_TRUE(StepUndoRedo(0));
  EXPECT_EQ(CountTextLines(3), 2) << "undo brings the lines back";
}

// Closing the panel after a tick must also leave the store unflushed: layer 1 keeps 2 records,
// where a flush would make it 4.
TEST_F(LayerSelection, ClearingCancelledTouchesNothing) {
  WriteFile(kVectorStoreName, Bytes({Rec(11, 1, 1), Rec(10, 2, 2)}));
  StoreHoldsData = 1;
  const TLayerListLayout l = Layout(6);
  UseScript(Click(l.rows[3]) + "\n" + Click(l.close));
  ClearChosenLayers();
  for (int n = 0; n <= 5; ++n) EXPECT_EQ(Count(BuildLayerFileName(n)), size_t(n + 1)) << n;
  EXPECT_EQ(Count(kVectorStoreName), 2u);
  EXPECT_EQ(StoreHoldsData, 1);
  EXPECT_FALSE(AnyUndoStep()) << "no snapshot";
}

}  // namespace

}  // namespace layer_selection_test

// The list editor and the order dialog driven by scripts in the headless
// window: a list of 25 bytes or less gives message 42, a single operation
// opens nothing and both commands say why in a box; the editor's keys and numbers move the current
// operation (a number beyond the list means the last), Esc leaves it, the
// copy-out row leaves the list and keeps an open path open; the order
// dialog's move by number, the reversal, the refused swaps at both ends, Esc
// after several moves giving back the list byte for byte, the undo snapshot
// of the list; picking beside every object or on a plain contour opens
// nothing.
#include "relief/operations/operation_list_window.h"

#include <string>

#include "frame/main_window.h"
#include "model/undo.h"
#include "relief_operations/operation_test_support.h"
#include "support/kept_globals.h"
#include "ui/paced_script.h"
#include "view/view_transform.h"

namespace operation_list_window_test {

namespace {

using optest::Rec;
using optest::TRecs;
using storetest::Join;
using storetest::SameRecords;

// Object k: a start at (10 k, 0) with z and points whose x is 10 k + i.
TRecs Object(int k, float z, int points = 2) {
  TRecs r = {Rec(kRecContourStart, float(10 * k), 0, z)};
  for (int i = 1; i <= points; ++i) r.push_back(Rec(kRecLinePoint, float(10 * k + i), float(3 * i)));
  return r;
}

// An open path that optimisation leaves whole: no three points in a line.
TRecs OpenPath(float z) {
  return {Rec(kRecContourStart, 40, 0, z), Rec(kRecLinePoint, 45, 5), Rec(kRecLinePoint, 40, 10),
          Rec(kRecLinePoint, 34, 6)};
}

class ListWindow : public optest::OperationTest {
 protected:
  void SetUp() override {
    optest::OperationTest::SetUp();
    kept_.Keep(DrawingArea, CurrentListIndex, GridSnapOn);
    GetClientMaxXY(MaxX, MaxY);
    DrawingArea = TLayoutRect{1, 0, 51, int16_t(MaxX - 169), MaxY};
    GridSnapOn = 0;
    FitViewToExtent(TExtentsPair{{1, -10, -10}, {5, 120, 60}});
    ReliefLayer = 2;
    OperationListFile = BuildLayerFileName(2);
    a_ = Object(1, -1001);
    p_ = Object(2, 0);  // a plain contour: it moves with the operation before it
    b_ = Object(3, -1002);
    c_ = Object(5, -1003);
    d_ = OpenPath(-1004);
    e_ = Object(7, -1005);
    PutStore("#000001\r\nKOZYLI \"A.PLI\" 0 0 0 1 0 4\r\n#000002\r\nSURFAS 0 20 30 1 5\r\n");
  }
  void PutList(const TRecs& records) const { Put(OperationListFile, records); }
  TRecs List() const { return Get(OperationListFile); }
  // The script of the next dialog, paced, with the window kept open.
  void Script(const std::string& text) const {
    for (int i = 0; i < 8; ++i) PumpWindowMessages();
    CloseRequested = false;
    ClearKeyBuffer();
    MouseButtonState = 0;
    MouseKeyFlags = 0;
    Answer(uitest::Paced("wait 100\n" + text));
  }
  static std::string ClickAt(int x, int y) {
    const std::string at = std::to_string(x) + " " + std::to_string(y);
    return "move " + at + "\nclick " + at + " left\n";
  }
  // A click on a row of the popup as the list would lay it out.
  static std::string ClickRow(TPopupList list, int row) {
    const TPopupLayout l = LayOutPopupList(list, 21, 2);
    const int x2 = l.right - 5, x1 = x2 - (l.columns + 1) * 8;
    return ClickAt((x1 + x2) / 2, l.top + 28 + (row - 1) * 21 + 10);
  }
  static std::string EditorRow(int row) {
    TPopupList list;
    BuildListEditorPopup(list, 0);
    return ClickRow(list, row);
  }
  static std::string OrderRow(int row) {
    TPopupList list;
    BuildOrderDialogPopup(list, false);
    return ClickRow(list, row);
  }
  static std::string World(float x, float y) {
    int16_t sx = 0, sy = 0;
    WorldToScreen(x, y, sx, sy);
    return ClickAt(sx, sy);
  }
  TRecs Five() const { return Join({a_, p_, b_, c_, d_, e_}); }

  torvtest::TKeptGlobals kept_;
  TRecs a_, p_, b_, c_, d_, e_;
};

TEST_F(ListWindow, ShortListsAndSingleOperationsOpenNothing) {
  const std::string record(13, '\0');
  for (const std::string& bytes : {std::string(), record, std::string(25, '\x0B')}) {
    WriteFile(OperationListFile, bytes);
    Answer("key Enter\nkey Enter\n");
    RunReliefOperationListEditor();
    PickOperationForOrderDialog();
    EXPECT_EQ(ErrorCode, 0);
    const std::string t = Transcript();
    const std::string text = plat::Utf8FromDos(MessageNumberText(kMsgNothingToEdit));
    size_t n = 0;
    for (size_t at = t.find(text); at != std::string::npos; at = t.find(text, at + 1)) ++n;
    EXPECT_EQ(n, 2u) << bytes.size() << " bytes: message 42 from both commands";
    std::filesystem::remove(Host("transcript.txt"));
  }
  // One operation and a plain contour: more than 25 bytes, nothing opens,
  // and both commands say why in a box before anything is asked.
  CurrentListIndex = 0;
  PutList(Join({a_, p_}));
  Script("key Enter\nkey Enter\n" + EditorRow(kEditorCopyOut) + OrderRow(kOrderToEnd) + OrderRow(kOrderOk));
  RunReliefOperationListEditor();
  PickOperationForOrderDialog();
  RunOperationOrderDialog(0);
  EXPECT_TRUE(Get(kScratchStoreName).empty()) << "the editor did not copy anything out";
  EXPECT_FALSE(Exists(kOrderBackupName)) << "the order dialog kept no backup";
  EXPECT_TRUE(SameRecords(List(), Join({a_, p_})));
  EXPECT_FALSE(TranscriptShows(kMsgNothingToEdit));
  // Only these two boxes: the pick asks for no click.
  const std::string t = Transcript();
  const std::string text = plat::Utf8FromDos(MessageNumberText(4770));
  size_t boxes = 0, single = 0;
  for (size_t at = t.find("msgbox|"); at != std::string::npos; at = t.find("msgbox|", at + 1)) {
    ++boxes;
    if (t.compare(t.find('|', at + 7) + 1, text.size(), text) == 0) ++single;
  }
  EXPECT_EQ(boxes, 2u) << t;
  EXPECT_EQ(single, 2u) << "one box from each command: " << t;
}

TEST_F(ListWindow, EditorMovesByKeysAndNumberAndCopiesOut) {
  PutList(Five());
  CurrentListIndex = 0;
  Script("key End\nkey Up\nkey Home\nkey Down\n" + EditorRow(kEditorNumber) + "text 99\nkey Enter\n" +
         EditorRow(kEditorNumber) + "text 2\nkey Esc\nkey PgUp\n" + EditorRow(kEditorCopyOut));
  RunReliefOperationListEditor();
  EXPECT_EQ(CurrentListIndex, 3) << "99 is the last (4), a cancelled number keeps it, Page Up one back";
  EXPECT_TRUE(SameRecords(List(), Five())) << "copying out leaves the list";
  const TRecs out = Get(kScratchStoreName);
  ASSERT_EQ(out.size(), d_.size()) << "the fourth operation, the open path";
  EXPECT_EQ(out[0].type, kRecContourStart);
  EXPECT_EQ(float(out[0].z), 0.0f) << "a plain contour now";
  for (size_t i = 0; i < out.size(); ++i) {
    EXPECT_EQ(float(out[i].x), float(d_[i].x)) << i;
    EXPECT_EQ(float(out[i].y), float(d_[i].y)) << i;
  }
  EXPECT_TRUE(Get(kVectorStoreName).empty()) << "the store is emptied";
}

TEST_F(ListWindow, EditorEscLeavesIndexAndList) {
  PutList(Five());
  CurrentListIndex = 9;  // from a longer list: the last one
  Script("key Up\nkey Esc\n");
  RunReliefOperationListEditor();
  EXPECT_EQ(CurrentListIndex, 9);
  EXPECT_TRUE(SameRecords(List(), Five()));
}

TEST_F(ListWindow, MoveByNumberLeavesEveryOtherRecord) {
  const struct {
    int32_t from;  // operation index
    int number;
    TRecs expected;
    int32_t index;
  } cases[] = {
      {1, 4, Join({a_, p_, c_, d_, b_, e_}), 3},
      {2, 1, Join({c_, a_, p_, b_, d_, e_}), 0},
      {0, 99, Join({p_, b_, c_, d_, e_, a_}), 4},
      {4, 2, Join({a_, p_, e_, b_, c_, d_}), 1},
  };
  for (const auto& c : cases) {
    PutList(Five());
    CurrentListIndex = 0;
    Script(OrderRow(kOrderToNumber) + "text " + std::to_string(c.number) + "\nkey Enter\n");
    RunOperationOrderDialog(OperationPosition(c.from));
    EXPECT_TRUE(SameRecords(List(), c.expected)) << c.from << " to " << c.number;
    EXPECT_EQ(CurrentListIndex, c.index) << c.from << " to " << c.number;
  }
}

TEST_F(ListWindow, ReverseTurnsEveryObjectWholeAndFollowsTheCurrentOne) {
  PutList(Five());
  Script(OrderRow(kOrderReverse) + OrderRow(kOrderOk));
  RunOperationOrderDialog(OperationPosition(1));
  EXPECT_TRUE(SameRecords(List(), Join({e_, d_, c_, b_, p_, a_})));
  EXPECT_EQ(CurrentListIndex, 3) << "the second of five is the fourth now";
}

TEST_F(ListWindow, SwapsRefusedAtBothEndsAndOkOnlyAfterAChange) {
  PutList(Join({a_, p_, b_, c_}));
  // forward from the first: refused; OK with nothing changed: the dialog
  // stays; two places back; back from the last: refused; OK.
  Script(OrderRow(kOrderForward) + OrderRow(kOrderOk) + OrderRow(kOrderBackward) + OrderRow(kOrderBackward) +
         OrderRow(kOrderBackward) + OrderRow(kOrderOk));
  RunOperationOrderDialog(0);
  EXPECT_TRUE(SameRecords(List(), Join({b_, c_, a_, p_})));
  EXPECT_EQ(CurrentListIndex, 2);
  ASSERT_TRUE(StepUndoRedo(0)) << "the dialog took an undo snapshot";
  EXPECT_TRUE(SameRecords(List(), Join({a_, p_, b_, c_}))) << "of the list";
}

TEST_F(ListWindow, EscAfterSeveralMovesGivesTheListBack) {
  PutList(Five());
  const std::string before = ReadFile(OperationListFile);
  CurrentListIndex = 7;
  Script(OrderRow(kOrderToFront) + OrderRow(kOrderToEnd) + OrderRow(kOrderReverse) + OrderRow(kOrderForward) +
         OrderRow(kOrderToNumber) + "text 2\nkey Esc\n" + OrderRow(kOrderBackward) + "key Esc\n");
  RunOperationOrderDialog(OperationPosition(2));
  EXPECT_EQ(ReadFile(OperationListFile), before);
  EXPECT_EQ(CurrentListIndex, 7);
}

TEST_F(ListWindow, PickBesideEveryObjectOrOnAPlainContourOpensNothing) {
  const TRecs all = Join({a_, p_, b_, c_});
  const std::string moveToEnd = OrderRow(kOrderToEnd) + OrderRow(kOrderOk);
  for (const std::string& click : {World(-8, 55), World(21.5, 4.5)}) {
    PutList(all);
    Script(click + moveToEnd);
    PickOperationForOrderDialog();
    EXPECT_TRUE(SameRecords(List(), all)) << click;
  }
  Script(World(31.5, 4.5) + moveToEnd);
  PickOperationForOrderDialog();
  EXPECT_TRUE(SameRecords(List(), Join({a_, p_, c_, b_}))) << "the picked operation moved to the end";
}

}  // namespace

}  // namespace operation_list_window_test

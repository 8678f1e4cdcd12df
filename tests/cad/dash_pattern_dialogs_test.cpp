// The dash pattern dialogs run with scripted keys and clicks: editing the
// lengths (count and total on OK, nothing on Esc), choosing a row and
// storing parameter block 18 only on OK, the sample row drawn, and the dash
// command on the selection.
#include "cad/dash_pattern_dialogs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <vector>

#include "dash_test_support.h"
#include "frame/data_slots.h"
#include "frame/layer_colours.h"
#include "frame/param_file.h"
#include "model/undo.h"
#include "model/vector_store.h"
#include "ui/paced_script.h"
#include "ui/ui_screen.h"
#include "view/view_transform.h"

namespace dash_pattern_dialogs_test {

namespace {

TVectorRecord Rec(uint8_t type, float x, float y) { return TVectorRecord{type, x, y, 0.0f}; }

using dashtest::Pattern;

// Coordinates are screen pixels, not world millimetres, so callers work them out from the layout
// of the dialog. The cursor is moved to the spot before the button goes down there.
std::string ClickAt(int x, int y) {
  const std::string at = std::to_string(x) + " " + std::to_string(y);
  return "move " + at + "\nclick " + at + " left\n";
}

// Screen with the process-wide state that the dialogs and the dash command work on: data file
// slots, undo slots, parameter image and StoreHoldsData. The constructor sets it up and the
// destructor resets it, so a test needs its own screen alive before it calls SetBlock or runs a
// command.
class TDashScreen : public uitest::TScreen {
 public:
  TDashScreen() {
    InitDataFileSlots();
    InitUndoSlots();
    LoadParamFile();
    StoreHoldsData = 0;
  }
  ~TDashScreen() {
    // The slot array is a pointer that can be null, so it is checked before the loop indexes it.
    if (UndoSlots != nullptr)
      for (int i = 0; i < kUndoSlotCount; ++i) ClearUndoSlot(UndoSlots[i]);
    StoreHoldsData = 0;
    CloseOpenDataFileSlots();
    OpenParamImage(0);
  }
  // Reads the stored block afresh on each call. Tests compare it with the pattern a dialog hands
  // back, because the two differ after a cancel.
  static TDashPatternSet Block() {
    TDashPatternSet set{};
    GetParamBlock(kDashPatternBlock, &set, sizeof set);
    return set;
  }
  // The choice counts from 1, so chosen = 3 means patterns[2]. The first lengths 5, 2, 10 and 1
  // all differ, which lets a test tell from lengths[0] alone which pattern it got. The choice is
  // stored unchecked, so a test can also plant one that is out of range.
  static void SetBlock(uint8_t chosen) {
    TDashPatternSet set{};
    set.chosen = chosen;
    set.patterns[0] = Pattern({5, -5});
    set.patterns[1] = Pattern({2, -1, 0, -1});
    set.patterns[2] = Pattern({10, -2});
    set.patterns[3] = Pattern({1});
    PutParamBlock(kDashPatternBlock, &set, sizeof set);
  }
  // The file is the plain memory image of the records. The stream is a temporary, so it is flushed
  // and closed by the end of the statement, before a command opens the file.
  void WriteRecords(const std::string& name, const std::vector<TVectorRecord>& records) const {
    std::ofstream(Dir() / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(records.data()), std::streamsize(records.size() * sizeof(TVectorRecord)));
  }
  // The division drops an incomplete record at the end of the file. An empty file gives an empty
  // vector, and the copy is skipped because data() may then be null.
  std::vector<TVectorRecord> Records(const std::string& name) const {
    const std::string bytes = ReadFile(name);
    std::vector<TVectorRecord> out(bytes.size() / sizeof(TVectorRecord));
    if (!out.empty()) std::memcpy(out.data(), bytes.data(), out.size() * sizeof(TVectorRecord));
    return out;
  }
};

// Chooser geometry (the popup at the window's top left, 416 pixels wide).
int RowY(int k) { return 40 + 24 * k + 8; }
// The three buttons share y = 150, below the fourth row, whose RowY(3) is 40 + 72 + 8 = 120.
const std::string kClickEdit = ClickAt(58, 150);
const std::string kClickOk = ClickAt(208, 150);
const std::string kClickCancel = ClickAt(358, 150);

// The count is the position of the last non-zero length, not the number of lengths in use. Only
// three fields are filled here, but the last is index 8, so the count is 9 with zeros between. The
// total adds sizes without sign: 5 + 2.5 + 3 = 10.5.
TEST(DashPatternDialogs, EditSetsCountAndTotalFromTheLastNonZeroLength) {
  TDashScreen screen;
  TDashPattern p = Pattern({7, -7});
  const auto before = uitest::TScreen::Pixels();
  // Field 1: 5; field 2: -2,5 (comma); PgDn from field 3 to 9: 3; F1.
  uitest::NewScript(screen, "text 5\nkey Enter\ntext -2,5\nkey Enter\nkey PgDn\ntext 3\nkey F1\n");
  ASSERT_TRUE(EditDashPattern(p));
  EXPECT_EQ(uitest::TScreen::Pixels(), before) << "the screen under the dialog comes back";
  EXPECT_FLOAT_EQ(p.lengths[0], 5);
  EXPECT_FLOAT_EQ(p.lengths[1], -2.5f);
  EXPECT_FLOAT_EQ(p.lengths[8], 3);
  EXPECT_EQ(p.count, 9);
  EXPECT_FLOAT_EQ(p.total, 10.5f);
}

TEST(DashPatternDialogs, EditNavigationAndCancel) {
  struct {
    const char* script;
    bool ok;
    int field;  // index that received 9, -1 none
    int count;
  } cases[] = {
      {"key Enter\nkey Enter\nkey Up\ntext 9\nkey F1\n", true, 1, 2},
      {"key PgDn\nkey PgUp\ntext 9\nkey F1\n", true, 0, 2},
      {"key Down\nkey Down\ntext 9\nkey F1\n", true, 11, 12},  // jumps stop at the last field
      {"key Up\ntext 9\nkey F1\n", true, 0, 2},
      {"text 9\nkey Enter\ntext 4\nkey Esc\n", false, -1, 2},
  };
  // Each script types 9 into the field where its moves end, so the index holding 9 shows where the
  // cursor went. In the first case two Enters lead to index 2 and Up goes back to index 1. Up on
  // the first field stays there. A 9 at index 11 raises the count from 2 to 12.
  for (const auto& c : cases) {
    TDashScreen screen;
    TDashPattern p = Pattern({7, -7});
    const TDashPattern original = p;
    uitest::NewScript(screen, c.script);
    EXPECT_EQ(EditDashPattern(p), c.ok) << c.script;
    if (c.field >= 0) {
      EXPECT_FLOAT_EQ(p.lengths[c.field], 9) << c.script;
    }
    if (!c.ok) {
      // The 9 had already been confirmed with Enter, so this shows that the edit works on a copy
      // until OK. Comparing the whole struct covers count and total as well as the lengths.
      EXPECT_EQ(std::memcmp(&p, &original, sizeof p), 0) << "Esc leaves the pattern as it was";
    }
    EXPECT_EQ(p.count, c.count) << c.script;
  }
}

// Fields are placed on a grid of 8 by 16 pixel cells, so field 10 is clicked at (220, 88). The
// title strip buttons are measured back from the width of 416: OK at x = 378, cancel at x = 400.
// The new total is 7 + 7 + 4 = 18.
TEST(DashPatternDialogs, EditByClicksOnFieldsAndButtons) {
  TDashScreen screen;
  TDashPattern p = Pattern({7, -7});
  // Field 10 is at row 5, column 25; the OK button sits left of the cancel button in the title strip.
  uitest::NewScript(screen, ClickAt(25 * 8 + 20, 5 * 16 + 8) + "text 4\nkey Enter\n" + ClickAt(416 - 48 + 10, 14));
  ASSERT_TRUE(EditDashPattern(p));
  EXPECT_FLOAT_EQ(p.lengths[9], 4);
  EXPECT_EQ(p.count, 10);
  EXPECT_FLOAT_EQ(p.total, 18);
  p = Pattern({7, -7});
  uitest::NewScript(screen, "text 1\nkey Enter\n" + ClickAt(416 - 26 + 10, 14));
  EXPECT_FALSE(EditDashPattern(p));
  EXPECT_FLOAT_EQ(p.lengths[0], 7);
}

TEST(DashPatternDialogs, ChooseStoresTheBlockOnlyOnOk) {
  TDashScreen screen;
  TDashScreen::SetBlock(1);
  TDashPattern chosen{};
  // Rows count from 0 and the stored choice from 1, so a click on row 2 stores 3.
  uitest::NewScript(screen, ClickAt(200, RowY(2)) + kClickOk);
  ASSERT_TRUE(ChooseDashPattern(chosen));
  EXPECT_EQ(TDashScreen::Block().chosen, 3);
  EXPECT_FLOAT_EQ(chosen.lengths[0], 10);
  EXPECT_EQ(chosen.count, 2);

  // Cancelled after a row click and an edit: the pattern handed back, the block unchanged.
  TDashScreen::SetBlock(1);
  uitest::NewScript(screen, ClickAt(200, RowY(1)) + kClickEdit + "text 6\nkey F1\n" + kClickCancel);
  // After a cancel the caller's pattern still holds the edited 6, while the block keeps its 2.
  // Only the return value tells a caller whether the pattern was accepted.
  EXPECT_FALSE(ChooseDashPattern(chosen));
  EXPECT_FLOAT_EQ(chosen.lengths[0], 6);
  const TDashPatternSet after = TDashScreen::Block();
  EXPECT_EQ(after.chosen, 1);
  EXPECT_FLOAT_EQ(after.patterns[1].lengths[0], 2);

  // An edit kept with OK; Esc and the right button cancel; Enter is OK.
  TDashScreen::SetBlock(4);
  // F1 closes the length editor and the Enter after it is the chooser's OK. Pattern 4 changes from
  // {1} to {3, -1}, hence count 2 and total 4.
  uitest::NewScript(screen, kClickEdit + "text 3\nkey Enter\ntext -1\nkey F1\nkey Enter\n");
  ASSERT_TRUE(ChooseDashPattern(chosen));
  EXPECT_EQ(TDashScreen::Block().patterns[3].count, 2);
  EXPECT_FLOAT_EQ(TDashScreen::Block().patterns[3].total, 4);
  uitest::NewScript(screen, "key Esc\n");
  EXPECT_FALSE(ChooseDashPattern(chosen));
  uitest::NewScript(screen, "click 100 100 right\n");
  EXPECT_FALSE(ChooseDashPattern(chosen));
}

TEST(DashPatternDialogs, ChooseTakesAnUnreadableChoiceAsTheFirstPattern) {
  TDashScreen screen;
  // There are four patterns, so 9 points past the last one. OK then stores the corrected choice 1
  // in place of the 9.
  TDashScreen::SetBlock(9);
  TDashPattern chosen{};
  uitest::NewScript(screen, "key Enter\n");
  ASSERT_TRUE(ChooseDashPattern(chosen));
  EXPECT_EQ(TDashScreen::Block().chosen, 1);
  EXPECT_FLOAT_EQ(chosen.lengths[0], 5);
}

// The box is 408 pixels wide and the scan leaves out 4 at each side, so about 400 remain. Eight
// periods take 50 pixels each, half of them black, which gives about 200 black pixels.
TEST(DashPatternDialogs, SampleDrawsEightPeriodsOfDashAndGap) {
  TDashScreen screen;
  const int x1 = 100, y1 = 200, x2 = 508, y2 = 216, y = (y1 + y2) / 2;
  DrawDashPatternSample(x1, y1, x2, y2, Pattern({5, -5}), false);
  int black = 0, runs = 0;
  bool inRun = false;
  for (int x = x1 + 4; x <= x2 - 4; ++x) {
    const bool b = (uitest::TScreen::PixelAt(x, y) & 0xFFFFFF) == 0;
    black += b;
    // A run is counted at its first black pixel only, so the thickness of a dash along x does not
    // matter.
    runs += b && !inRun;
    inRun = b;
  }
  EXPECT_EQ(runs, 8);
  EXPECT_NEAR(black, (x2 - x1 - 8) / 2, 10);
  // This pixel lies at y = 203, off the middle line at 208 where the dashes run, so it shows the
  // background of the row.
  const uint32_t grey = uitest::TScreen::PixelAt(x1 + 6, y1 + 3);
  DrawDashPatternSample(x1, y1, x2, y2, Pattern({5, -5}), true);
  EXPECT_NE(uitest::TScreen::PixelAt(x1 + 6, y1 + 3), grey) << "the chosen row is highlighted";
  // A pattern that cannot be drawn leaves the box empty.
  TDashPattern empty{};
  DrawDashPatternSample(x1, y1, x2, y2, empty, false);
  for (int x = x1 + 4; x <= x2 - 4; ++x) EXPECT_NE(uitest::TScreen::PixelAt(x, y) & 0xFFFFFF, 0u);
}

TEST(DashPatternDialogs, CommandDashesTheSelection) {
  TDashScreen screen;
  TDashScreen::SetBlock(1);
  const std::vector<TVectorRecord> square = {Rec(11, 0, 0), Rec(10, 20, 0), Rec(10, 20, 20), Rec(10, 0, 20),
                                             Rec(10, 0, 0)};
  screen.WriteRecords(kVectorStoreName, square);
  StoreHoldsData = 1;
  uitest::NewScript(screen, "key Enter\n");
  RunDashLineCommand();
  const auto out = screen.Records(kVectorStoreName);
  int starts = 0;
  for (const auto& r : out) starts += r.type == 11;
  EXPECT_EQ(starts, 8) << "80 mm in periods of 10: eight dashes";
  EXPECT_TRUE(screen.ReadFile("VekAR3.TMP").empty());

  // Cancelled: nothing changes.
  screen.WriteRecords(kVectorStoreName, square);
  uitest::NewScript(screen, "key Esc\n");
  RunDashLineCommand();
  EXPECT_EQ(screen.Records(kVectorStoreName).size(), square.size());
}

// The selection on the screen turns into its dashes: the solid line is
// painted over and the dashes drawn, without waiting for a redraw.
TEST(DashPatternDialogs, CommandShowsTheDashesInPlaceOfTheSolidSelection) {
  TDashScreen screen;
  uitest::UseTwoPixelWorldView();
  TDashScreen::SetBlock(1);  // 5 drawn, 5 gap: 40 mm in four periods
  const std::vector<TVectorRecord> line = {Rec(11, 10, 10), Rec(10, 50, 10)};
  screen.WriteRecords(kVectorStoreName, line);
  StoreHoldsData = 1;
  int16_t dashX = 0, gapX = 0, y = 0;
  // The line starts at x = 10, so its first dash covers 10 to 15 and its first gap 15 to 20. The
  // probes at 12.5 and 17.5 sit in the middle of each, away from the ends.
  WorldToScreen(12.5f, 10, dashX, y);
  WorldToScreen(17.5f, 10, gapX, y);
  // The line is first drawn in the paper colour so that the probe yields the exact pixel value a
  // gap must have later. Colour 12 then makes the solid line visible.
  DrawVectorFile(kVectorStoreName, kCopyMode, PaperColor, 0);
  const uint32_t paper = uitest::TScreen::PixelAt(gapX, y);
  DrawVectorFile(kVectorStoreName, kCopyMode, 12, 0);
  ASSERT_NE(uitest::TScreen::PixelAt(gapX, y), paper) << "the solid selection is on the screen";
  uitest::NewScript(screen, "key Enter\n");
  RunDashLineCommand();
  // Four dashes, each a contour start and one line point, make 8 records.
  ASSERT_EQ(screen.Records(kVectorStoreName).size(), 8u);
  EXPECT_EQ(uitest::TScreen::PixelAt(gapX, y), paper) << "a gap shows the paper";
  EXPECT_NE(uitest::TScreen::PixelAt(dashX, y), paper) << "a dash is drawn";
}

// A lone contour start has no line to dash, so it counts as no selection even though
// StoreHoldsData is 1.
TEST(DashPatternDialogs, CommandWithoutSelectionAsksForContours) {
  TDashScreen screen;
  screen.WriteRecords(kVectorStoreName, {Rec(11, 0, 0)});
  StoreHoldsData = 1;
  uitest::NewScript(screen, "key Enter\n");
  RunDashLineCommand();
  EXPECT_NE(screen.ReadFile("transcript.txt").find("Konturen anklicken"), std::string::npos);
  EXPECT_EQ(screen.Records(kVectorStoreName).size(), 1u);
}

// A pattern whose every length is 0 cannot dash: the selection stays.
TEST(DashPatternDialogs, CommandKeepsTheSelectionWhenThePatternCannotBeUsed) {
  TDashScreen screen;
  TDashPatternSet set{};
  set.chosen = 1;
  set.patterns[0].count = 2;
  PutParamBlock(kDashPatternBlock, &set, sizeof set);
  const std::vector<TVectorRecord> line = {Rec(11, 0, 0), Rec(10, 20, 0)};
  screen.WriteRecords(kVectorStoreName, line);
  StoreHoldsData = 1;
  // The first Enter accepts the pattern in the chooser, the second answers the message box.
  uitest::NewScript(screen, "key Enter\nkey Enter\n");
  RunDashLineCommand();
  EXPECT_EQ(screen.Records(kVectorStoreName).size(), line.size());
  EXPECT_NE(screen.ReadFile("transcript.txt").find("msgbox"), std::string::npos);
}

}  // namespace

}  // namespace dash_pattern_dialogs_test

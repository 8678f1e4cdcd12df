// The sign window and its editors: which entries act under which layout
// flags, the labels' markers and numbers, the panel focus moves (rows beyond
// the last sign, paging, scrolling), and the column editor run with typed
// keys: OK writes one text line per sign, a cancel after edits puts the
// whole table back; the matrix editor's cancel keeps its table.
#include "text/sign_window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "frame/data_slots.h"
#include "frame/layer_colours.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/program_state.h"
#include "model/text_job.h"
#include "model/undo.h"
#include "text/font_screen.h"
#include "text/sign_editors.h"
#include "text/sign_layout_files.h"
#include "text/sign_previews.h"
#include "ui/ui_screen.h"
#include "view/graphic_window.h"

namespace sign_window_test {

namespace {

TEST(SignWindow, EntriesActByTheLayoutFlags) {
  struct TCase {
    const char* what;
    int32_t flags;
    const char* acts;  // entries 1..11, '1' acting
  };
  const TCase cases[] = {
      {"fresh", 0, "11100000111"},
      {"column layout", kSignHasColumns, "11111110111"},
      {"matrix layout", kSignHasMatrix, "11111110111"},
      {"sheet read from a file", kSignHasSheet | kSignSheetEditorNext | kSignHasColumns, "11111101111"},
      {"sheet made", kSignHasSheet | kSignHasColumns, "11111101111"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    for (int e = 1; e <= kSignWindowEntries; ++e)
      EXPECT_EQ(c.acts[e - 1] == '1', SignWindowEntryActs(e, c.flags)) << "entry " << e;
  }
  EXPECT_EQ(kSignEntryFiles, SignWindowEntryState(9, 0));
  EXPECT_EQ(kSignEntrySettings, SignWindowEntryState(11, 0));
  EXPECT_EQ(kSignEntryGreyed, SignWindowEntryState(4, 0));
}

TEST(SignWindow, LabelsShowTheNumberAndAMarkerByHeight) {
  EXPECT_EQ("<003>", SignLabelNumber(3));
  EXPECT_EQ("<1234>", SignLabelNumber(1234));
  struct TCase {
    int height;
    uint8_t alignment;
    int marker;
  };
  for (const TCase c : {TCase{20, 'L', 14}, TCase{30, 'Z', 9}, TCase{23, 'R', 9}, TCase{22, 'R', 14},
                        TCase{9, 'Z', 0}, TCase{30, 'X', 0}}) {
    SCOPED_TRACE(c.height);
    EXPECT_EQ(c.marker, SignLabelMarker(c.height, c.alignment));
  }
}

TEST(SignWindow, PanelFocusStaysOnRowsThatHoldASign) {
  struct TCase {
    const char* what;
    TSignPanelFocus from;
    uint8_t code;
    int entries;
    TSignPanelFocus to;
  };
  const TCase cases[] = {
      {"enter from the count", {6, 0}, 2, 20, {7, 0}},
      {"enter from alignment to the table", {8, 0}, 2, 20, {9, 0}},
      {"enter past the bottom row scrolls", {38, 0}, 2, 20, {36, 1}},
      {"page down stops at n - 10", {12, 5}, 6, 20, {12, 10}},
      {"page up stops at 0", {12, 3}, 7, 20, {12, 0}},
      {"previous cell scrolls up", {9, 4}, 9, 20, {11, 3}},
      {"up from the top row at the start", {10, 0}, 4, 20, {8, 0}},
      {"down in the bottom row scrolls", {37, 0}, 5, 20, {37, 1}},
      {"a row beyond the last sign moves back", {30, 0}, 0, 5, {21, 0}},
      {"no sign row at all", {9, 0}, 0, 0, {8, 0}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TSignPanelFocus f = c.from;
    EXPECT_TRUE(MoveSignPanelFocus(f, c.code, 5, 8, kSignColumnRowsShown, c.entries));
    EXPECT_EQ(c.to.focus, f.focus);
    EXPECT_EQ(c.to.firstRow, f.firstRow);
  }
  TSignPanelFocus f{7, 0};
  EXPECT_FALSE(MoveSignPanelFocus(f, 3, 5, 8, kSignColumnRowsShown, 4));
  EXPECT_FALSE(MoveSignPanelFocus(f, 8, 5, 8, kSignColumnRowsShown, 4));
}

// Each spin value of the sheet dialog is asked with words that name what it
// edits: the margins with their rows' own texts, never a direction that
// points the other way.
TEST(SignEditors, TheSheetSpinValuesAreCaptionedByWhatTheyEdit) {
  uitest::TScreen screen;
  const struct {
    int entry;
    const char* word;
  } cases[] = {{2, "breite"}, {3, "he"}, {4, "links"}, {5, "unten"}, {6, "rechts"}, {7, "oben"}, {8, "dx"}, {9, "dy"}};
  for (const auto& c : cases) {
    const std::string caption = GetMessageText(SignSheetSpinCaption(c.entry), -39);
    EXPECT_NE(caption.find(c.word), std::string::npos) << c.entry << ": " << caption;
    EXPECT_EQ(caption.find("nach"), std::string::npos) << c.entry << ": " << caption;
  }
  EXPECT_EQ(SignSheetSpinCaption(1), 0);
  EXPECT_EQ(SignSheetSpinCaption(10), 0);
}

TEST(SignEditors, AFontNameOfFortyCharactersOrMoreIsIgnored) {
  TSignSetParams p;
  SetSignSetDefaults(p);
  EXPECT_TRUE(TakeSignFontName(p, "Z:\\fonts\\FUTURAL.HZE"));
  EXPECT_EQ("FUTURAL.HZE", std::string(reinterpret_cast<const char*>(p.font + 1), p.font[0]));
  EXPECT_TRUE(TakeSignFontName(p, std::string(35, 'A') + ".HZE"));
  EXPECT_EQ(39, p.font[0]);
  EXPECT_FALSE(TakeSignFontName(p, std::string(36, 'B') + ".HZE"));
  EXPECT_EQ(39, p.font[0]) << "the font stays";
  EXPECT_EQ('A', p.font[1]);
}

// A headless screen with the parameter image, the font and the undo slots.
class TSignEditorScreen : public texttest::TFontScreen {
 public:
  explicit TSignEditorScreen(const std::string& script) : TFontScreen(script, false) {
    HighestLayer = 10;
    CurrentLayer = 1;
    TSignSetParams p;
    SetSignSetDefaults(p);
    p.width = 100;
    p.height = 60;
    p.left = p.bottom = p.right = p.top = 5;
    StoreSignSetParams(p);
    InitSignSetState();
    SignSetState->limitsSet = true;
    SignSetState->savedLayoutArea = TExtentsPair{{1, 0, 0}, {5, 100, 60}};
    ResetTextJobFile();
  }
  ~TSignEditorScreen() {
    DropSignSetState();
    HighestLayer = 0;
    CurrentLayer = 0;
  }
};

TEST(SignEditors, TypedCountAndPercentMakeThreeSignsOnOk) {
  TSignEditorScreen screen("text 3\nkey Enter\ntext 60\nkey Enter\nkey F1\n");
  ASSERT_TRUE(RunSignColumnsEditor(1, 1));
  TSignSetParams p;
  ReadSignSetParams(p);
  EXPECT_EQ(3, p.signCount);
  EXPECT_FLOAT_EQ(60, p.percent);
  ReloadTextJobHead();
  EXPECT_EQ(3, TextJobHead.lineCount);
  EXPECT_NEAR(50 * 0.6 / 3, SignSetState->columnTable[0].height, 1e-4);
}

TEST(SignEditors, CancelAfterEditsPutsTheColumnTableBack) {
  TSignEditorScreen screen("text 7\nkey Enter\ntext 80\nkey Enter\nkey Esc\n");
  TSignSetParams before;
  ReadSignSetParams(before);
  InitSignColumnTable(before, EnsureSignColumnTable());
  SignSetState->columnTableStale = false;
  const std::vector<TSignColumnEntry> kept(SignSetState->columnTable.get(),
                                           SignSetState->columnTable.get() + kSignColumnEntries);
  EXPECT_FALSE(RunSignColumnsEditor(1, 1));
  EXPECT_EQ(0, std::memcmp(kept.data(), SignSetState->columnTable.get(), kept.size() * sizeof(TSignColumnEntry)));
  TSignSetParams after;
  ReadSignSetParams(after);
  EXPECT_EQ(before.signCount, after.signCount);
  EXPECT_FLOAT_EQ(before.percent, after.percent);
}

TEST(SignEditors, MatrixCancelKeepsTheEditedTable) {
  TSignEditorScreen screen("text 2\nkey Enter\nkey Esc\n");
  EXPECT_FALSE(RunSignMatrixEditor());
  TSignSetParams p;
  ReadSignSetParams(p);
  EXPECT_EQ(3, p.columns) << "the block is not stored";
  ASSERT_TRUE(SignSetState->matrixTable);
  EXPECT_NEAR(90 * 0.8 / 2, SignSetState->matrixTable[0].width, 1e-4) << "the table of 2 columns stays";
}


TEST(SignEditors, TheLimitsFormSetsTheBoardAndRefusesMarginsWithoutRoom) {
  struct TCase {
    const char* values[6];
    bool taken;
  };
  const TCase cases[] = {{{"120", "80", "4", "6", "4", "6"}, true}, {{"100", "60", "60", "5", "60", "5"}, false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.values[2]);
    std::string script;
    for (const char* v : c.values) script += std::string("text ") + v + "\nkey Enter\n";
    script += "key Enter\n";
    if (!c.taken) script += "key Enter\n";  // the refusal's box
    script += "wait 10\n";
    TSignEditorScreen screen(script);
    SignSetState->limitsSet = false;
    SignSetState->columnTableStale = false;
    TSignSetParams before;
    ReadSignSetParams(before);
    EXPECT_EQ(c.taken, RunSignLimitsDialog());
    TSignSetParams after;
    ReadSignSetParams(after);
    EXPECT_EQ(c.taken, SignSetState->limitsSet);
    if (c.taken) {
      EXPECT_FLOAT_EQ(120, after.width);
      EXPECT_FLOAT_EQ(80, after.height);
      EXPECT_FLOAT_EQ(6, after.top);
      EXPECT_FLOAT_EQ(120, LayoutArea.maxCorner.x);
      EXPECT_FLOAT_EQ(80, SignSetState->savedLayoutArea.maxCorner.y);
      // The margin frame of the board stands at the typed margins in mm.
      const TLayoutMargins m = GetLayoutMargins();
      EXPECT_DOUBLE_EQ(4, m.left);
      EXPECT_DOUBLE_EQ(6, m.bottom);
      EXPECT_DOUBLE_EQ(4, m.right);
      EXPECT_DOUBLE_EQ(6, m.top);
      EXPECT_TRUE(SignSetState->columnTableStale) << "the tables are made again";
    } else {
      EXPECT_EQ(0, std::memcmp(&before, &after, sizeof before));
      EXPECT_NE(std::string::npos, screen.ReadFile("transcript.txt").find("keinen Platz"));
    }
  }
}


TEST(SignEditors, AMatrixWidthTypedWithAKeyAsksForItsLock) {
  // Enter through the eight fields to the first width, 30 typed, the lock
  // list's second option (locked), then OK.
  std::string script;
  for (int i = 0; i < 8; ++i) script += "key Enter\n";
  script += "text 30\nkey Enter\nwait 5\nkey Down\nkey Enter\nwait 5\nkey F1\nwait 10\n";
  TSignEditorScreen screen(script);
  EXPECT_TRUE(RunSignMatrixEditor());
  ASSERT_TRUE(SignSetState->matrixTable);
  EXPECT_NEAR(30, SignSetState->matrixTable[0].width, 1e-4);
  EXPECT_EQ(1, SignSetState->matrixTable[0].widthLock);
  EXPECT_EQ(0, SignSetState->matrixTable[1].widthLock);
  ReloadTextJobHead();
  EXPECT_EQ(15, TextJobHead.lineCount) << "3 columns of 5 rows written";
}

// The centre of the column editor's scroll-bar arrow button 1..4: the bar
// stands 4 pixels inside the panel's right edge, 17 pixels wide, over the
// ten table rows below the captions ((top of the panel + 160) div 16).
std::string ClickColumnScrollButton(int button) {
  const int top = ((DrawingArea.y1 + 16 + 160) / 16 + 1) * 16;
  const int bottom = top + kSignColumnRowsShown * 16 - 1;
  const int ys[4] = {top + 8, top + 25, bottom - 25, bottom - 8};
  const int x = ClientWidth() - 1 - 4 - 8;
  return "click " + std::to_string(x) + " " + std::to_string(ys[button - 1]) + "\nwait 5\n";
}

TEST(SignEditors, TheColumnTablesArrowButtonsScrollAndMoveTheFocus) {
  // 20 signs; Enter twice to the first sign's weight; the buttons clicked;
  // then weight 2 typed into the cell that has the focus, and OK.
  struct TCase {
    const char* what;
    std::vector<int> buttons;
    int sign;  // 1-based: the sign that gets the weight
  };
  const TCase cases[] = {
      {"page down", {3}, 11},
      {"page down, one row down", {3, 4}, 12},
      {"page down, one down, one up", {3, 4, 1}, 11},
      {"page down and up", {3, 2}, 1},
      {"one row up at the start stays", {1}, 1},
      {"one row down twice", {4, 4}, 3},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::string script = "text 20\nkey Enter\nkey Enter\nkey Enter\nwait 5\n";
    for (int b : c.buttons) script += ClickColumnScrollButton(b);
    script += "text 2\nkey Enter\nwait 5\nkey F1\nwait 10\n";
    TSignEditorScreen screen(script);
    ASSERT_TRUE(RunSignColumnsEditor(1, 1));
    const TSignColumnEntry* table = SignSetState->columnTable.get();
    for (int i = 0; i < 20; ++i) EXPECT_NEAR(i + 1 == c.sign ? 2.0 : 1.0, table[i].weight, 1e-4) << "sign " << i + 1;
  }
}

TEST(SignEditors, TheTopArrowButtonMovesNoFocusOutOfTheTable) {
  struct TCase {
    TSignPanelFocus f;
    int button;
    uint8_t code;
  };
  const TCase cases[] = {{{9, 0}, 1, 0}, {{11, 0}, 1, 0}, {{12, 0}, 1, 4}, {{9, 1}, 1, 4}, {{7, 0}, 1, 4},
                         {{9, 0}, 2, 7}, {{9, 0}, 3, 6},  {{9, 0}, 4, 5}};
  for (const TCase& c : cases) EXPECT_EQ(c.code, SignScrollButtonCode(c.f, c.button)) << c.f.focus << " " << c.button;
}

// A click on the matrix panel's character cell (column, row counted from
// the table's caption row r0): the panel's right edge at the window's,
// 332 pixels wide, from 16 below the graphic area's top; values from the
// seventh cell of its text column, widths, gaps and alignments 10 apart.
std::string ClickMatrixCell(int valueColumn, int cellOffset, int rowFromR0) {
  const int x1 = ClientWidth() - 1 - 332;
  const int p = (x1 + 8) / 8 + 2 + 7;
  const int r0 = (DrawingArea.y1 + 16 + 240) / 16;
  const int col = p + 10 * valueColumn + cellOffset, row = r0 + rowFromR0;
  return "click " + std::to_string(col * 8 + 4) + " " + std::to_string(row * 16 + 8) + "\nwait 5\n";
}

TEST(SignEditors, AClickOnTheLockMarkOfTheEditedCellAsksForItsLock) {
  // The matrix of 3 columns; the lock list's second option is "locked".
  const std::string lockList = "key Down\nkey Enter\nwait 5\n";
  struct TCase {
    const char* what;
    std::string script;
    int widthLocks[3], gapLocks[3];
  };
  const TCase cases[] = {
      {"the first width clicked, then its mark", ClickMatrixCell(0, 3, 1) + ClickMatrixCell(0, 8, 1) + lockList,
       {1, 0, 0}, {0, 0, 0}},
      {"the second gap clicked, then its mark", ClickMatrixCell(1, 3, 2) + ClickMatrixCell(1, 8, 2) + lockList,
       {0, 0, 0}, {0, 1, 0}},
      {"a mark of a cell not being edited only takes the focus", ClickMatrixCell(1, 8, 3), {0, 0, 0}, {0, 0, 0}},
      {"the edited cell's value clicked asks nothing", ClickMatrixCell(0, 3, 1) + ClickMatrixCell(0, 3, 1),
       {0, 0, 0}, {0, 0, 0}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TSignEditorScreen screen(c.script + "key F1\nwait 10\n");
    ASSERT_TRUE(RunSignMatrixEditor());
    ASSERT_TRUE(SignSetState->matrixTable);
    const TSignMatrixColumn* m = SignSetState->matrixTable.get();
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(c.widthLocks[i], m[i].widthLock) << "column " << i + 1;
      EXPECT_EQ(c.gapLocks[i], m[i].gapLock) << "column " << i + 1;
    }
    EXPECT_NEAR(90 * 0.8 / 3, m[0].width, 1e-4) << "no value changed";
  }
}

TEST(SignEditors, TheMatrixTablesPageDownButtonShowsTheLastFiveColumns) {
  // 8 columns typed; the first width clicked; the bar's third button (page
  // down) shows columns 4..8 with the focus on the same cell; Enter on the
  // focused width asks for its lock, "locked" picked, OK.
  const int r0 = (DrawingArea.y1 + 16 + 240) / 16;
  const int bottom = (r0 + 1 + kSignMatrixRowsShown) * 16 - 1;
  std::string script = "text 8\nkey Enter\nwait 5\n" + ClickMatrixCell(0, 3, 1);
  script += "click " + std::to_string(ClientWidth() - 1 - 4 - 8) + " " + std::to_string(bottom - 25) +
            "\nwait 5\nkey Enter\nwait 5\nkey Down\nkey Enter\nwait 5\nkey F1\nwait 10\n";
  TSignEditorScreen screen(script);
  ASSERT_TRUE(RunSignMatrixEditor());
  const TSignMatrixColumn* m = SignSetState->matrixTable.get();
  for (int i = 0; i < 8; ++i) EXPECT_EQ(i == 3 ? 1 : 0, m[i].widthLock) << "column " << i + 1;
}

}  // namespace

}  // namespace sign_window_test

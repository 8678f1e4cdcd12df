// The text option pickers run by scripted clicks: the two- and three-entry
// choosers change only their option, a cancel leaves it, the kind chooser
// marks the current kind, and the alignment grid gives back the code of
// entry when it is cancelled after a cell was clicked.
#include "text/text_option_pickers.h"

#include <gtest/gtest.h>

#include <string>

#include "frame/main_window.h"
#include "frame/messages.h"
#include "support/program_runner.h"
#include "support/text_lines.h"
#include "tests/ui/ui_screen.h"
#include "ui/popup_list.h"

namespace text_option_pickers_test {

namespace {

using uitest::TScreen;

// A popup of the given title and entry captions at the mouse, 32 pixels
// higher: the click on an entry as ShowPopupMenu lays it out.
std::string EntryClick(const std::string& title, const std::vector<std::string>& captions, int x, int y, int entry) {
  TPopupList list;
  InitPopupList(list);
  list.x = int16_t(x);
  list.y = int16_t(y);
  list.title = title;
  for (size_t i = 0; i < captions.size(); ++i) list.captions[i] = captions[i];
  const TPopupLayout l = LayOutPopupList(list, 21, 2);
  const int cy = l.top + 4 + (title.empty() ? 0 : 24) + (entry - 1) * 21 + 10;
  return "wait 20\nclick " + std::to_string(l.right - 12) + " " + std::to_string(cy) + "\nwait 20\n";
}

std::string Msg(int16_t n) { return GetMessageText(n, 39); }

TEST(TextOptionPickers, CaptionsNameTheOptionLettersOnly) {
  TScreen screen;
  EXPECT_EQ(GetTextCodeCaption('P'), Msg(356));
  EXPECT_EQ(GetTextCodeCaption(146), Msg(649));
  EXPECT_EQ(GetTextCodeCaption('T'), Msg(735));
  EXPECT_FALSE(Msg(735).empty());
  EXPECT_EQ(GetTextCodeCaption('B'), "");
  EXPECT_EQ(GetTextCodeCaption('V'), "");
}

TEST(TextOptionPickers, TheHorizontalChoiceKeepsTheVerticalBits) {
  TScreen screen;
  MouseX = 300;
  MouseY = 300;
  screen.UseScript(EntryClick("Lage", {Msg(653), Msg(654), Msg(655)}, 300, 268, 1));
  uint8_t code = kAlignRightMiddle;  // 146
  EXPECT_TRUE(BoolButtEin(kPickHorizontal, "Lage", code));
  EXPECT_EQ(int(code), int(kAlignLeftMiddle)) << "146 and entry 1 give 140";
}

TEST(TextOptionPickers, ACancelledChoiceLeavesTheLetter) {
  TScreen screen("wait 20\nkey Esc\nwait 20\n");
  MouseX = 300;
  MouseY = 300;
  uint8_t letter = 'K';
  EXPECT_FALSE(BoolButtEin(kPickCapitals, "Schrift", letter));
  EXPECT_EQ(letter, 'K');
}

TEST(TextOptionPickers, DirectionAndCapitalsGiveTheirLetters) {
  TScreen screen;
  MouseX = 300;
  MouseY = 300;
  screen.UseScript(EntryClick("Richtung", {Msg(356), Msg(357)}, 300, 268, 2));
  uint8_t direction = 'P';
  EXPECT_TRUE(BoolButtEin(kPickDirection, "Richtung", direction));
  EXPECT_EQ(direction, 'N');
  uitest::Script(screen, EntryClick("Schrift", {Msg(354), Msg(355)}, 300, 268, 1));
  MouseX = 300;
  MouseY = 300;
  uint8_t capitals = 'K';
  EXPECT_TRUE(BoolButtEin(kPickCapitals, "Schrift", capitals));
  EXPECT_EQ(capitals, 'G');
}

TEST(TextOptionPickers, OptionZeroIsReportedAndOthersRefused) {
  TScreen screen("wait 20\nkey Enter\nwait 20\n");
  uint8_t value = 'P';
  EXPECT_FALSE(BoolButtEin(0, "x", value));
  EXPECT_NE(screen.ReadFile("transcript.txt").find("Fehler: TZeile.BoolButtEin: Op = 0"), std::string::npos);
  EXPECT_FALSE(BoolButtEin(4, "x", value));
  EXPECT_EQ(value, 'P');
}

TEST(TextOptionPickers, TheKindChooserMarksTheCurrentKind) {
  TScreen screen;
  MouseX = 300;
  MouseY = 300;
  // The chooser stands at the right edge of the window.
  const std::string click = EntryClick("Textfeld", {"Verzerrung", "Breite", "Textfeld"}, MaxX + 1, 268, 3);
  screen.UseScript("wait 20\nshot " + (screen.Dir() / "kind.png").string() + "\n" + click);
  TTextParams p = torvtest::DefaultTextLine("x");
  p.kind = 'B';
  ChooseTextKind(p);
  EXPECT_EQ(p.kind, 'T');
  // Entry 2 ("Breite") is drawn in the marked colours, entry 1 not.
  TPopupList list;
  InitPopupList(list);
  list.x = int16_t(MaxX + 1);
  list.y = 268;
  list.title = "Textfeld";
  list.captions[0] = "Verzerrung";
  list.captions[1] = "Breite";
  list.captions[2] = "Textfeld";
  const TPopupLayout l = LayOutPopupList(list, 21, 2);
  const torvtest::TPicture pic = torvtest::ReadPng(screen.Dir() / "kind.png");
  ASSERT_EQ(pic.error, "");
  const int x = l.right - 8, y1 = l.top + 4 + 24 + 2, y2 = y1 + 21;
  EXPECT_NE(pic.At(x, y1), pic.At(x, y2)) << "the marked entry has its own background";
  uitest::Script(screen, "wait 20\nkey Esc\nwait 20\n");
  ChooseTextKind(p);
  EXPECT_EQ(p.kind, 'T') << "a cancel leaves the kind";
}

TEST(TextOptionPickers, GridCellsGiveTheirCodes) {
  for (int cell = 3; cell <= 11; ++cell) EXPECT_EQ(GridCellOfAlignment(AlignmentOfGridCell(cell)), cell) << cell;
  EXPECT_EQ(int(AlignmentOfGridCell(3)), int(kAlignLeftTop));
  EXPECT_EQ(int(AlignmentOfGridCell(7)), int(kAlignCentreMiddle));
  EXPECT_EQ(int(AlignmentOfGridCell(11)), int(kAlignRightBottom));
  EXPECT_EQ(int(AlignmentOfGridCell(2)), 0);
}

// The grid panel at x 400 with its lower edge at y 500: cells at columns
// x + 15, 78, 141 and rows top + 32, 63, 94 (top = y - 106); the cancel
// button (button 1) right of the OK button in the title strip.
TEST(TextOptionPickers, TheGridSetsTheCodeAtOnceAndItsCancelRestoresIt) {
  TScreen screen;
  const int x = 400, y = 500, top = y - 106;
  const std::string cell10 = "wait 20\nclick " + std::to_string(x + 78) + " " + std::to_string(top + 94) + "\n";
  const std::string cancel = "wait 20\nclick " + std::to_string(x + 160 - 14) + " " + std::to_string(top + 15) + "\n";
  const std::string ok = "wait 20\nclick " + std::to_string(x + 160 - 37) + " " + std::to_string(top + 15) + "\n";
  screen.UseScript(cell10 + cancel + "wait 20\n");
  uint8_t code = kAlignRightTop;
  RunAlignmentGrid("Lage", code, x, y);
  EXPECT_EQ(int(code), int(kAlignRightTop)) << "cell 10 then button 1";
  uitest::Script(screen, cell10 + ok + "wait 20\n");
  RunAlignmentGrid("Lage", code, x, y);
  EXPECT_EQ(int(code), int(kAlignCentreBottom)) << "cell 10 then OK";
  const std::string centre = "wait 20\nclick " + std::to_string(x + 78) + " " + std::to_string(top + 63) + "\n";
  uitest::Script(screen, centre + "wait 20\nclick " + std::to_string(x + 78) + " " + std::to_string(top + 63) + " right\nwait 20\n");
  RunAlignmentGrid("Lage", code, x, y);
  EXPECT_EQ(int(code), int(kAlignCentreMiddle)) << "the right button keeps the clicked cell";
}

}  // namespace

}  // namespace text_option_pickers_test

// The machining method dialog driven with scripted input: confirmed values
// stored and handed back, Esc storing nothing, the check results with their
// messages keeping the dialog open, the restrict flag, and the library page
// rows.
#include "paths/machining_method_dialog.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "../ui/paced_script.h"
#include "../ui/ui_screen.h"
#include "dialog_test_support.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "view/character_cells.h"
#include "frame/param_file.h"
#include "paths/tool_files.h"
#include "paths/tool_table.h"
#include "platform/files.h"
#include "ui/popup_list.h"
#include "support/transcript_checks.h"

namespace machining_method_dialog_test {

namespace {

using uitest::NewScript;
using uitest::TScreen;

// A plain end mill: tip radius r, no flank, no ball, so its cutting radius
// is r at any depth.
TToolRecord EndMill(float r, int16_t station = 1) {
  TToolRecord t;
  SetToolRecordDefaults(t, 1);
  SetToolNameText(t, "Schaft" + std::to_string(int(r * 10)));
  t.plungeDepth = 2.0f;
  t.tipRadius = r;
  t.angle = 0.0f;
  t.ballRadius = 0.0f;
  t.shankRadius = 10.0f;
  t.changeStation = station;
  return t;
}

// End mills at their places: place and tip radius.
void WriteEndMills(std::initializer_list<std::pair<int16_t, float>> mills) {
  for (const auto& [place, r] : mills) WriteToolRecord(EndMill(r), place);
}

// The click that picks entry (1-based) of the letter popup of row k (0-9)
// as the dialog opens it below the row's method cell.
std::string RowLetterPopupClick(int k, int entry, bool restrictMethods = false) {
  TMethodSettings s{};
  TMethodDialog d;
  d.settings = &s;
  LayOutMachiningMethodDialog(d);
  TPopupList list;
  InitPopupList(list);
  list.x = int16_t((d.frame.left / 8 + 10) * 8);
  list.y = int16_t((d.frame.top / 16 + 3 + k) * 16 + 16);
  const std::vector<int16_t> messages =
      restrictMethods ? std::vector<int16_t>{1540, 1542} : std::vector<int16_t>{1540, 1541, 1543, 1542};
  for (size_t i = 0; i < messages.size(); ++i) list.captions[i] = GetMessageText(messages[i], -39);
  const TPopupLayout l = LayOutPopupList(list, 21, 2);
  const int y = l.top + 4 + (entry - 1) * 21 + 10;
  return "wait 1\nclick " + std::to_string(l.right - 12) + " " + std::to_string(y) + "\n";
}

struct TRowSpec {
  int16_t tool;
  char method;
};

class MethodDialogTest : public pathstest::DialogScreenTest {
 protected:
  // Block 17 with the given rows (the rest without a tool).
  void SetMethod(const std::vector<TRowSpec>& rows, char clearing = 'Z', float tipOffset = 0.0f) {
    TMethodSettings s{};
    GetParamBlock(kMethodBlock, &s, sizeof s);
    for (int i = 0; i < kMethodRows; ++i) s.rows[i] = TMethodRowEntry{-1, '3'};
    for (size_t i = 0; i < rows.size(); ++i) s.rows[i] = TMethodRowEntry{rows[i].tool, uint8_t(rows[i].method)};
    s.clearingMethod = uint8_t(clearing);
    s.tipOffset = tipOffset;
    PutParamBlock(kMethodBlock, &s, sizeof s);
  }
  TMethodSettings Stored() const {
    TMethodSettings s{};
    GetParamBlock(kMethodBlock, &s, sizeof s);
    return s;
  }
  bool Run(const std::string& script, bool restrictMethods = false) {
    NewScript(*screen_, script);
    return EditMachiningMethod(rows_, restrictMethods, values_);
  }
  std::string Transcript() const { return screen_->ReadFile("transcript.txt"); }
  // Whether a message box showed the message (its text up to the first
  // character outside ASCII: the transcript holds the window code page).
  bool Shown(int16_t message) const {
    std::string text = GetMessageText(message, -39);
    const auto cut = std::find_if(text.begin(), text.end(), [](char ch) { return uint8_t(ch) >= 0x80; });
    text.erase(cut, text.end());
    return text.size() >= 3 && Transcript().find(text) != std::string::npos;
  }
  int MessageBoxes() const { return torvtest::MessageBoxCount(Transcript()); }

  TMethodToolRow rows_[kMethodRows];
  TMachiningMethodValues values_;
};

TEST_F(MethodDialogTest, ConfirmedValuesAreStoredAndHandedBack) {
  WriteEndMills({{3, 0.5f}, {7, 1.5f}});
  SetMethod({{3, '3'}});
  const auto before = TScreen::Pixels();
  // Row 1: Enter keeps tool 3, method '2' typed; row 2: tool 7 and '2';
  // PgDn down the rows to row 10 and on to its letter, Down over the
  // clearing method to the angle.
  const bool ok = Run("key Enter\ntext 2\ntext 7\nkey Enter\ntext 2\n"
                      "key PgDn\nkey PgDn\nkey PgDn\nkey PgDn\nkey PgDn\nkey PgDn\nkey PgDn\nkey PgDn\nkey Down\n"
                      "key Down\ntext 45\nkey Enter\nkey F1\n");
  ASSERT_TRUE(ok) << Transcript();
  const TMethodSettings s = Stored();
  EXPECT_EQ(int(s.rows[0].toolIndex), 3);
  EXPECT_EQ(int(s.rows[0].method), '2');
  EXPECT_EQ(int(s.rows[1].toolIndex), 7);
  EXPECT_EQ(int(s.rows[1].method), '2');
  EXPECT_FLOAT_EQ(s.clearingAngle, 45.0f);
  EXPECT_NEAR(values_.clearingAngle, std::numbers::pi / 4, 1e-6) << "handed back in radians";
  EXPECT_EQ(values_.clearingMethod, 'Z');
  EXPECT_EQ(rows_[0].tool, 3);
  EXPECT_FLOAT_EQ(rows_[0].cuttingRadius, 0.5f);
  EXPECT_EQ(rows_[1].tool, 7);
  EXPECT_FLOAT_EQ(rows_[1].cuttingRadius, 1.5f);
  EXPECT_EQ(rows_[2].tool, -1);
  EXPECT_EQ(rows_[2].method, '3') << "a row without a tool gets the letter 3";
  EXPECT_EQ(MessageBoxes(), 0) << Transcript();
  EXPECT_EQ(TScreen::Pixels(), before) << "the screen under the dialog comes back";
}

TEST_F(MethodDialogTest, EnterOnALetterOpensItsPopup) {
  WriteEndMills({{3, 0.5f}, {7, 1.5f}});
  SetMethod({{3, '2'}, {7, '3'}});
  struct TCase {
    int entry;
    char expected;
  };
  // Row 2's letter: Enter opens the popup; its entries are 2, 3, A, E.
  for (const TCase& c : std::vector<TCase>{{1, '2'}, {2, '3'}}) {
    ASSERT_TRUE(Run("key PgDn\nkey Enter\nkey Enter\n" + RowLetterPopupClick(1, c.entry) + "key F1\n"))
        << Transcript();
    EXPECT_EQ(int(Stored().rows[1].method), c.expected) << c.entry;
  }
}

TEST_F(MethodDialogTest, EscStoresNothing) {
  WriteToolRecord(EndMill(0.5f), 3);
  SetMethod({{3, '3'}});
  const TMethodSettings before = Stored();
  EXPECT_FALSE(Run("key Enter\ntext 2\ntext 9\nkey Enter\nkey Esc\n"));
  const TMethodSettings after = Stored();
  EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
}

TEST_F(MethodDialogTest, ToolNumbersOutOfRangeAreAskedAgainAndBlankKeepsTheTool) {
  WriteEndMills({{3, 0.5f}, {4, 1.0f}, {5, 2.0f}});
  SetMethod({{3, '2'}, {5, '2'}, {3, '2'}});
  // Row 1: 250 is refused and asked again, then 4 is taken; row 2: a blank
  // entry keeps tool 5; row 3: -1 clears the tool.
  const bool ok = Run("text 250\nkey Enter\ntext 4\nkey Enter\nkey Down\nkey Backspace\nkey Enter\nkey Down\n"
                      "text -1\nkey Enter\nkey F1\n");
  ASSERT_TRUE(ok) << Transcript();
  const TMethodSettings s = Stored();
  EXPECT_EQ(int(s.rows[0].toolIndex), 4);
  EXPECT_EQ(int(s.rows[1].toolIndex), 5);
  EXPECT_EQ(int(s.rows[2].toolIndex), -1);
}

TEST_F(MethodDialogTest, CheckResultsShowTheirMessagesAndKeepTheDialogOpen) {
  WriteEndMills({{10, 0.5f}, {11, 1.0f}, {12, 1.0f}, {13, 2.0f}, {14, 0.8f}});
  struct TCase {
    const char* what;
    std::vector<TRowSpec> rows;
    char clearing;
    int16_t message;
  };
  const std::vector<TCase> cases = {
      {"no tool in row 1", {{-1, '2'}, {11, '2'}}, 'Z', 510},
      {"a row 1 tool without plunge depth counts as none", {{0, '2'}}, 'Z', 510},
      {"a single tool row with E", {{10, 'E'}}, 'Z', 1553},
      {"E before a tool less than twice its tip", {{10, 'E'}, {14, '2'}}, 'Z', 1553},
      {"A on the last tool row with Z", {{10, '2'}, {11, 'A'}}, 'Z', 1554},
  };
  for (const TCase& c : cases) {
    SetMethod(c.rows, c.clearing);
    const TMethodSettings before = Stored();
    // F1 is refused with an OK box; the dialog stays open, Esc then cancels.
    EXPECT_FALSE(Run("key F1\nkey Enter\nkey Esc\n")) << c.what;
    EXPECT_TRUE(Shown(c.message)) << c.what << "\n" << Transcript();
    const TMethodSettings after = Stored();
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0) << c.what;
  }
}

TEST_F(MethodDialogTest, MethodsThatPass) {
  WriteEndMills({{10, 0.5f}, {11, 1.0f}, {13, 2.0f}});
  struct TCase {
    const char* what;
    std::vector<TRowSpec> rows;
    char clearing;
  };
  const std::vector<TCase> cases = {
      {"A on the last tool row with clearing K", {{10, '2'}, {11, 'A'}}, 'K'},
      {"E followed by a tool of more than twice its tip", {{10, 'E'}, {13, '2'}}, 'Z'},
      {"three growing radii", {{10, '2'}, {11, '3'}, {13, '3'}}, 'Z'},
      {"a single tool row", {{11, '3'}}, 'Y'},
  };
  for (const TCase& c : cases) {
    SetMethod(c.rows, c.clearing);
    EXPECT_TRUE(Run("key F1\n")) << c.what << "\n" << Transcript();
    EXPECT_EQ(MessageBoxes(), 0) << c.what;
  }
}

TEST_F(MethodDialogTest, RadiiNotGrowingAsksAndYesCloses) {
  WriteEndMills({{10, 0.5f}, {11, 1.0f}, {12, 1.0f}, {13, 2.0f}});
  struct TCase {
    const char* what;
    std::vector<TRowSpec> rows;
  };
  // The second case has its equal pair before a growing one: it is refused
  // the same way.
  const std::vector<TCase> cases = {
      {"0.5, 1.0, 1.0", {{10, '2'}, {11, '2'}, {12, '2'}}},
      {"1.0, 1.0, 2.0", {{11, '2'}, {12, '2'}, {13, '2'}}},
      {"1.0, 0.5", {{11, '2'}, {10, '2'}}},
  };
  for (const TCase& c : cases) {
    SetMethod(c.rows);
    // No keeps the dialog open (then Esc); yes closes it.
    EXPECT_FALSE(Run("key F1\nkey n\nkey Esc\n")) << c.what;
    EXPECT_TRUE(Shown(511)) << c.what << "\n" << Transcript();
    EXPECT_TRUE(Run("key F1\nkey y\n")) << c.what;
  }
}

TEST_F(MethodDialogTest, TooDeepTipOffsetIsCutToTheTipRadius) {
  WriteToolRecord(EndMill(1.0f), 10);
  SetMethod({{10, '2'}}, 'Z', -3.0f);
  // The first F1 cuts the offset and keeps the dialog open; the second passes.
  EXPECT_TRUE(Run("key F1\nkey Enter\nkey F1\n")) << Transcript();
  EXPECT_TRUE(Shown(3126)) << Transcript();
  EXPECT_TRUE(Shown(3127)) << Transcript();
  EXPECT_EQ(MessageBoxes(), 1);
  EXPECT_FLOAT_EQ(Stored().tipOffset, -1.0f);
  EXPECT_FLOAT_EQ(values_.tipOffset, -1.0f);
}

TEST_F(MethodDialogTest, RestrictFlagTurnsThreeAndAIntoTwoAndOffersOnlyTwoAndE) {
  WriteEndMills({{10, 0.5f}, {11, 1.0f}});
  SetMethod({{10, 'A'}, {11, '3'}});
  // On row 1's letter '3' and 'A' are not offered; 'E' is, then '2' again.
  const bool ok = Run("key Enter\ntext 3\ntext A\ntext E\nkey Up\ntext 3\ntext 2\nkey F1\n", true);
  ASSERT_TRUE(ok) << Transcript();
  const TMethodSettings s = Stored();
  EXPECT_EQ(int(s.rows[0].method), '2');
  EXPECT_EQ(int(s.rows[1].method), '2');
  EXPECT_EQ(int(s.rows[2].method), '2') << "rows without a tool are turned as well";
  EXPECT_EQ(rows_[0].method, '2');
}

TEST_F(MethodDialogTest, ValueAIsHeldBetweenRAndHundredR) {
  WriteEndMills({{10, 0.5f}, {11, 1.0f}});
  struct TCase {
    char clearing;
    float valueA;
    float expected;
  };
  // r is the last row's tool (row 2: 1.0); the value is held only for C and D.
  const std::vector<TCase> cases = {{'C', 0.2f, 1.0f}, {'D', 500.0f, 100.0f}, {'C', 7.0f, 7.0f}, {'Z', 0.2f, 0.2f}};
  for (const TCase& c : cases) {
    SetMethod({{10, '2'}, {-1, '2'}}, c.clearing);
    TMethodSettings s = Stored();
    s.valueA = c.valueA;
    PutParamBlock(kMethodBlock, &s, sizeof s);
    // Changing row 2's tool to 11 updates value A.
    EXPECT_TRUE(Run("key PgDn\ntext 11\nkey Enter\nkey F1\n")) << c.clearing << Transcript();
    EXPECT_FLOAT_EQ(values_.valueA, c.expected) << c.clearing << " " << c.valueA;
  }
}

// The click on a button box of the dialog.
std::string ClickOn(const TBox& box) {
  return "click " + std::to_string((box.x1 + box.x2) / 2) + " " + std::to_string((box.y1 + box.y2) / 2) + "\n";
}

TEST_F(MethodDialogTest, MethodFileLoadedThroughTheStampMenu) {
  WriteEndMills({{12, 0.5f}, {13, 1.0f}});
  SetMethod({{12, '2'}, {13, '3'}}, 'K');
  const std::string folder = plat::DosPathOf(screen_->Dir().string()) + "\\";
  uint8_t folderBlock[256] = {};
  folderBlock[0] = uint8_t(folder.size());
  std::memcpy(folderBlock + 1, folder.data(), folder.size());
  PutParamBlock(kToolFileFolderBlock, folderBlock, sizeof folderBlock);
  ASSERT_TRUE(WriteMethodFile(folder + "M.AKV", TFileNote{}, Stored()));
  // Another method and other tools in the table before the file is loaded.
  WriteToolRecord(EndMill(3.0f), 13);
  SetMethod({{5, 'E'}}, 'Z');

  TMethodSettings s{};
  TMethodDialog placed;
  placed.settings = &s;
  LayOutMachiningMethodDialog(placed);
  TPopupList menu;
  InitPopupList(menu);
  menu.title = GetMessageText(818, -39);
  menu.x = placed.methodFiles.x1;
  menu.y = int16_t(std::max(0, placed.methodFiles.y1 - 4 * 16));
  menu.captions[0] = GetMessageText(598, -39);
  menu.captions[1] = GetMessageText(739, -39);
  menu.names[0] = "OEFFNEN";
  menu.names[1] = "SPEICHE";
  const TPopupLayout l = LayOutPopupList(menu, 21, 2);
  const std::string pickOpen =
      "wait 1\nclick " + std::to_string(l.right - 12) + " " + std::to_string(l.top + 4 + 24 + 10) + "\n";

  struct TCase {
    bool restrictMethods;
    char secondMethod;
  };
  for (const TCase& c : std::vector<TCase>{{false, '3'}, {true, '2'}}) {
    WriteToolRecord(EndMill(3.0f), 13);
    SetMethod({{5, 'E'}}, 'Z');
    ASSERT_TRUE(Run(ClickOn(placed.methodFiles) + pickOpen + "text m.akv\nkey Enter\nkey F1\n", c.restrictMethods))
        << Transcript();
    const TMethodSettings after = Stored();
    EXPECT_EQ(int(after.rows[0].toolIndex), 12);
    EXPECT_EQ(int(after.rows[1].toolIndex), 13);
    EXPECT_EQ(int(after.rows[1].method), c.secondMethod);
    EXPECT_EQ(int(after.clearingMethod), 'K');
    TToolRecord t13;
    ReadToolRecord(t13, 13);
    EXPECT_FLOAT_EQ(t13.tipRadius, 1.0f) << "the file's tool is back in its place";
    EXPECT_FLOAT_EQ(rows_[1].cuttingRadius, 1.0f) << "the check saw the loaded tool";
  }
}

TEST_F(MethodDialogTest, LibraryPageFillsTheRowsWithToolsThatHaveAChangeStation) {
  std::vector<TToolRecord> table(kToolCount);
  for (int i = 0; i < kToolCount; ++i) {
    table[size_t(i)] = EndMill(0.5f, 0);
  }
  table[62] = EndMill(0.5f, 3);
  table[65] = EndMill(1.0f, 4);
  TMethodSettings s{};
  GetParamBlock(kMethodBlock, &s, sizeof s);
  s.rows[3].method = 'E';
  TMethodToolRow rows[kMethodRows];
  TMethodDialog d;
  d.settings = &s;
  d.rows = &rows;
  std::memcpy(d.tools, table.data(), sizeof d.tools);
  FillMethodRowsFromPage(d, 60);
  EXPECT_EQ(int(s.rows[0].toolIndex), 62);
  EXPECT_EQ(int(s.rows[1].toolIndex), 65);
  for (int i = 2; i < kMethodRows; ++i) EXPECT_EQ(int(s.rows[i].toolIndex), -1) << i;
  EXPECT_EQ(int(s.rows[3].method), 'E') << "letters stay";
  FillMethodRowsFromPage(d, 70);
  EXPECT_EQ(int(s.rows[0].toolIndex), 70) << "a page without change stations gives its start to row 1";
  EXPECT_EQ(int(s.rows[1].toolIndex), -1);
}

}  // namespace

}  // namespace machining_method_dialog_test

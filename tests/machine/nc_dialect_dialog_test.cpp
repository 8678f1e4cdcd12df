// The dialect dialog and the code-word forms run with scripted clicks and
// keys over a fresh block 14: what the list, the buttons and the settings
// rows do, what reaches the stored block on OK and on cancel, and what the
// full and the reduced form store.
#include "machine/nc_dialect_dialog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "frame/param_file.h"
#include "machine/nc_code_word_forms.h"
#include "machine/nc_dialect_script.h"
#include "machine/nc_settings.h"
#include "tests/ui/paced_script.h"
#include "tests/ui/ui_screen.h"

namespace nc_dialect_dialog_test {

namespace {

using ncdialog::ClickListRow;
using ncdialog::ClickZone;

constexpr int kList = 0, kParameter = 3, kOk = 4, kCancel = 5, kPageDown = 7;
int Row(int settingsRow) { return 7 + settingsRow; }

class NcDialectDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    delete ParamImage;
    ParamImage = new TParameterImage{};
    MakeNcSettingsDefaults(settings_, "C:\\");
  }
  void TearDown() override {
    delete ParamImage;
    ParamImage = nullptr;
  }
  // Stores the settings, runs the dialog over the script and gives its answer.
  int16_t Run(const std::string& script) {
    StoreNcSettings(settings_);
    uitest::NewScript(screen_, script);
    int16_t dialect = 123;
    ChooseNcDialect(dialect);
    return dialect;
  }
  static TNcSettings Stored() {
    TNcSettings s;
    LoadNcSettings(s);
    return s;
  }
  // The bytes of block 14 that differ from the expected record.
  static std::string Differences(const TNcSettings& expected) {
    const TNcSettings s = Stored();
    const auto* a = reinterpret_cast<const uint8_t*>(&s);
    const auto* b = reinterpret_cast<const uint8_t*>(&expected);
    std::string out;
    for (size_t i = 0; i < sizeof s; ++i)
      if (a[i] != b[i]) out += " " + std::to_string(i);
    return out;
  }
  int MessageBoxes() const {
    const std::string t = screen_.ReadFile("transcript.txt");
    int n = 0;
    for (size_t at = t.find("msgbox"); at != std::string::npos; at = t.find("msgbox", at + 1)) ++n;
    return n;
  }

  uitest::TScreen screen_;
  TNcSettings settings_{};
};

TEST_F(NcDialectDialog, DefaultsHaveTheOneSimpleDialect) {
  // The tests below lean on these defaults.
  EXPECT_EQ(int(settings_.DialectRecords[39].SimpleForm), 1);
  EXPECT_EQ(int(settings_.DialectRecords[0].SimpleForm), 0);
  EXPECT_EQ(int(settings_.DialectRecords[73].SimpleForm), 0);
}

TEST_F(NcDialectDialog, OkReturnsTheClickedDialectAndPutsTheScreenBack) {
  settings_.CurrentDialect = 3;
  const auto before = uitest::TScreen::Pixels();
  EXPECT_EQ(Run(ClickListRow(7) + ClickZone(kOk)), 7);
  EXPECT_EQ(uitest::TScreen::Pixels(), before) << "the screen under the panel comes back";
  TNcSettings expected = settings_;
  expected.CurrentDialect = 7;
  EXPECT_EQ(Differences(expected), "");
}

TEST_F(NcDialectDialog, ListClicksBelowTheLastDialectDoNothing) {
  struct {
    int stored;
    std::string clicks;
    int16_t answer;
  } cases[] = {
      {95, ClickListRow(13), 99},                         // top row 86: row 13 is dialect 99
      {95, ClickListRow(14), 95},                         // the empty row below it
      {95, ClickZone(kPageDown) + ClickListRow(14), 95},  // paging stays at 86
      {10, ClickZone(kPageDown) + ClickListRow(2), 17},
      {-1, ClickListRow(0), 0},  // none stored: nothing selected until a click
      {-1, "", -1},              // OK with nothing selected answers as a cancel
  };
  for (const auto& c : cases) {
    settings_.CurrentDialect = int16_t(c.stored);
    EXPECT_EQ(Run(c.clicks + ClickZone(kOk)), c.answer) << c.stored << " " << c.clicks;
    EXPECT_EQ(int(Stored().CurrentDialect), c.answer) << c.stored << " " << c.clicks;
  }
}

TEST_F(NcDialectDialog, HeldScrollButtonsRepeat) {
  TNcDialectZone down, downOne;
  ASSERT_TRUE(GetNcDialectZone(kPageDown, down));
  ASSERT_TRUE(GetNcDialectZone(2, downOne));
  const auto held = [](const TNcDialectZone& z, int ms) {
    const std::string at = std::to_string((z.x1 + z.x2) / 2) + " " + std::to_string((z.y1 + z.y2) / 2);
    return "move " + at + "\npress " + at + " left\nwait " + std::to_string(ms) + "\nrelease " + at + " left\n";
  };
  struct {
    std::string script;
    int16_t answer;
  } cases[] = {
      {held(down, 100), 28},    // one page: top 15
      {held(down, 1000), 99},   // repeated down to the last page: top 86
      {held(downOne, 100), 14}, // one row: top 1
  };
  for (const auto& c : cases) {
    settings_.CurrentDialect = 0;
    EXPECT_EQ(Run(c.script + ClickListRow(13) + ClickZone(kOk)), c.answer) << c.script;
  }
}

TEST_F(NcDialectDialog, DialectTwoForcesCountingNumbersWithOneMessage) {
  struct {
    int dialect, numbering, stored, boxes;
  } cases[] = {
      {2, 4, 1, 1}, {2, 0, 1, 1}, {2, 3, 3, 0}, {2, 1, 1, 0}, {5, 4, 4, 0},
  };
  for (const auto& c : cases) {
    settings_.CurrentDialect = int16_t(c.dialect);
    settings_.BlockNumbering = int16_t(c.numbering);
    const int before = MessageBoxes();
    EXPECT_EQ(Run(ClickZone(kOk) + "key Enter\n"), c.dialect);
    EXPECT_EQ(int(Stored().BlockNumbering), c.stored) << c.dialect << " " << c.numbering;
    EXPECT_EQ(MessageBoxes() - before, c.boxes) << c.dialect << " " << c.numbering;
  }
  const std::string t = screen_.ReadFile("transcript.txt");
  EXPECT_NE(t.find("Satznummern"), std::string::npos) << t;
}

TEST_F(NcDialectDialog, CancelReturnsMinusOneButKeepsWhatWasEdited) {
  struct {
    const char* how;
    std::string close;
  } cases[] = {
      {"button", ClickZone(kCancel)},
      {"right click", "click 20 20 right\n"},
      {"Esc", "key Esc\n"},
  };
  for (const auto& c : cases) {
    settings_.CurrentDialect = 4;
    settings_.SafeZ = 5;
    // A click on the SafeZ cell, 25 typed; the click that closes ends the edit.
    EXPECT_EQ(Run(ClickListRow(6) + ClickZone(Row(7)) + "text 25\n" + (c.how == std::string("Esc")
                                                                             ? "key Enter\nkey Esc\nkey Esc\n"
                                                                             : c.close)),
              -1)
        << c.how;
    TNcSettings expected = settings_;
    expected.SafeZ = 25;
    expected.CurrentDialect = 6;
    EXPECT_EQ(Differences(expected), "") << c.how;
  }
}

TEST_F(NcDialectDialog, SettingsRowsEditTheirFields) {
  settings_.CurrentDialect = 0;
  settings_.CoolantOn = 0;
  settings_.SisterToolOffset = 0;
  // Row 1: 12,5, Enter to row 2: -3, Enter to row 3 (diameter): 40; row 9 by a click: 1001 is refused, 77 taken.
  EXPECT_EQ(Run(ClickZone(Row(1)) + "text 12,5\nkey Enter\ntext -3\nkey Enter\ntext 40\nkey Esc\n" +
                ClickZone(Row(9)) + "text 1001\nkey Enter\nkey Backspace\nkey Backspace\nkey Backspace\n"
                "key Backspace\ntext 77\nkey Esc\n" + ClickZone(kOk)),
            0);
  const TNcSettings s = Stored();
  EXPECT_FLOAT_EQ(float(s.StartX), 12.5f);
  EXPECT_FLOAT_EQ(float(s.StartY), -3);
  EXPECT_FLOAT_EQ(float(s.RotaryDiameter), 40);
  EXPECT_EQ(int(s.SisterToolOffset), 77);
}

TEST_F(NcDialectDialog, NumberingIsChosenFromItsDroppedList) {
  TNcDialectZone cell;
  ASSERT_TRUE(GetNcDialectZone(Row(8), cell));
  // The options drop one a row below the cell: option k (mode k - 1) k rows down.
  for (int mode : {3, 0}) {
    settings_.CurrentDialect = 5;
    settings_.BlockNumbering = 1;
    EXPECT_EQ(Run(ClickZone(Row(8)) + ncdialog::ClickAtPoint(cell.x1 + 12, cell.y1 + 16 * (mode + 1) + 8) +
                  "key Esc\n" + ClickZone(kOk)),
              5);
    EXPECT_EQ(int(Stored().BlockNumbering), mode);
  }
}

TEST_F(NcDialectDialog, SimpleDialectGreysTheDiameterAndClearsIt) {
  struct {
    int stored;
    float diameter;
    std::string clicks;
    float expected;
  } cases[] = {
      {30, 50, "", 50},
      {30, 0.0005f, "", 0},                // no rotary axis: stored as 0
      {39, 50, "", 0},                     // the simple dialect has none
      {30, 50, ClickListRow(9), 0},        // choosing 39 from the list
      {39, 50, ClickZone(Row(3)) + "text 7\nkey Esc\n", 0},  // its cell is passed over
  };
  for (const auto& c : cases) {
    settings_.CurrentDialect = int16_t(c.stored);
    settings_.RotaryDiameter = c.diameter;
    Run(c.clicks + ClickZone(kOk));
    EXPECT_FLOAT_EQ(float(Stored().RotaryDiameter), c.expected) << c.stored << " " << c.clicks;
  }
}

TEST_F(NcDialectDialog, ParameterOpensNoFormForDialects74And75) {
  // F1 confirms a form at once: a full form stores the axis a stored 0 stands
  // for (2). Dialects 74 and 75 have no form: a box says so (Enter closes it).
  struct {
    int dialect;
    int parallel;
    int boxes;
  } cases[] = {{73, 2, 0}, {74, 0, 1}, {75, 0, 1}};
  for (const auto& c : cases) {
    settings_.CurrentDialect = int16_t(c.dialect);
    settings_.DialectRecords[c.dialect].RotaryParallel = 0;
    const int before = MessageBoxes();
    // Cancelled afterwards: the form's values still reach the block with the copy.
    const std::string answer = c.boxes ? "key Enter\n" : "key F1\n";
    EXPECT_EQ(Run(ClickZone(kParameter) + answer + ClickZone(kCancel)), -1) << c.dialect;
    EXPECT_EQ(int(Stored().DialectRecords[c.dialect].RotaryParallel), c.parallel) << c.dialect;
    EXPECT_EQ(MessageBoxes() - before, c.boxes) << c.dialect;
  }
  const std::string t = screen_.ReadFile("transcript.txt");
  EXPECT_NE(t.find(uitest::TranscriptMessage(kMsgNcDialectWithoutParameters)), std::string::npos) << t;
}

TEST_F(NcDialectDialog, ReducedFormStoresSignsAsPlusOrMinusOne) {
  struct {
    const char* b;
    const char* c;
    float signB, signC;
  } cases[] = {{"0", "-0,5", 1, -1}, {"-1", "0,25", -1, 1}, {"-0,001", "1", -1, 1}};
  for (const auto& c : cases) {
    settings_.CurrentDialect = 39;
    settings_.DialectRecords[39].SignB = 0.5f;
    settings_.DialectRecords[39].SignC = 0.5f;
    Run(ClickZone(kParameter) + "key Enter\ntext " + c.b + "\nkey Enter\ntext " + c.c + "\nkey F1\n" + ClickZone(kOk));
    const TNcSettings s = Stored();
    EXPECT_EQ(float(s.DialectRecords[39].SignB), c.signB) << c.b;
    EXPECT_EQ(float(s.DialectRecords[39].SignC), c.signC) << c.c;
  }
  // Esc stores nothing.
  settings_.DialectRecords[39].SignB = 0.5f;
  Run(ClickZone(kParameter) + "key Enter\ntext -1\nkey Esc\n" + ClickZone(kOk));
  EXPECT_EQ(float(Stored().DialectRecords[39].SignB), 0.5f);
}

TEST_F(NcDialectDialog, Dialect77StoresToolMeasuringOneFromAZero) {
  settings_.CurrentDialect = 77;
  settings_.ToolMeasuring = 0;
  settings_.ProgramEndCode = 2;
  Run(ClickZone(kParameter) + "key F1\n" + ClickZone(kCancel));
  const TNcSettings s = Stored();
  EXPECT_EQ(int(s.ToolMeasuring), 1);
  EXPECT_EQ(int(s.ProgramEndCode), 2) << "a value in range is kept";
}

TEST_F(NcDialectDialog, FullFormWritesTheBlockAtOnceOnlyForDialectsWithFurtherFields) {
  // The form alone, over a copy: dialect 0 writes block 14 as soon as it is
  // confirmed, a dialect with only the three common fields leaves the block
  // to the dialog.
  for (int dialect : {0, 73}) {
    settings_.DialectRecords[dialect].ToolChangeCode = 0;
    StoreNcSettings(settings_);
    TNcSettings copy = settings_;
    copy.CurrentDialect = int16_t(dialect);
    uitest::NewScript(screen_, "key F1\n");
    EditDialectCodeWords(copy.DialectRecords[dialect], copy);
    EXPECT_EQ(int(copy.DialectRecords[dialect].ToolChangeCode), 1) << dialect;
    EXPECT_EQ(int(Stored().DialectRecords[dialect].ToolChangeCode), dialect == 0 ? 1 : 0) << dialect;
  }
}

TEST_F(NcDialectDialog, Dialect0TextFieldsAreCutToTheirLengths) {
  TNcSettings copy = settings_;
  copy.CurrentDialect = 0;
  WriteNcString(copy.StartBlockText, 16, "");
  WriteNcString(copy.ProgramStartChar, 16, "");
  WriteNcString(copy.UserExtension, 3, "");
  // Fields 1-4 choices, 5 start text, 6 choice, 7 start character, 8
  // extension. A dropped choice list highlights the row under the mouse, so
  // the mouse is moved off the form first.
  uitest::NewScript(screen_,
                    "move 0 0\nkey Enter\nkey Enter\nkey Enter\nkey Enter\ntext %ABC\nkey Enter\nkey Enter\ntext $\nkey Enter\n"
                    "text NCPX\nkey F1\n");
  EditDialectCodeWords(copy.DialectRecords[0], copy);
  EXPECT_EQ(ReadNcString(copy.StartBlockText, 16), "%ABC");
  EXPECT_EQ(ReadNcString(copy.ProgramStartChar, 16), "$");
  const std::string ext = ReadNcString(copy.UserExtension, 3);
  EXPECT_TRUE(ext == "NCP") << ext;
  EXPECT_EQ(ReadNcString(Stored().UserExtension, 3), ext);
}

// The arc centre choices (absolute 336, relative 337) stand in choice
// fields 8 characters wide (the dialects' "Kreisformat", the DIN/ISO
// import's centres): whole there, and told apart.
TEST_F(NcDialectDialog, TheArcCentreChoicesFitTheirFields) {
  const std::string absolute = GetMessageText(336, -39), relative = GetMessageText(337, -39);
  EXPECT_LE(absolute.size(), 8u) << absolute;
  EXPECT_LE(relative.size(), 8u) << relative;
  EXPECT_FALSE(absolute.empty());
  EXPECT_NE(absolute, relative);
}

TEST(NcDialectNarrowScreen, PanelStaysOnTheScreen) {
  uitest::TScreen screen("", "640x480");
  delete ParamImage;
  ParamImage = new TParameterImage{};
  TNcSettings settings;
  MakeNcSettingsDefaults(settings, "C:\\");
  settings.CurrentDialect = 1;
  StoreNcSettings(settings);
  TNcDialectZone list;
  ASSERT_TRUE(GetNcDialectZone(0, list));
  EXPECT_GE(list.x1, 0);
  const auto before = uitest::TScreen::Pixels();
  uitest::NewScript(screen, ClickListRow(5) + ClickZone(kOk));
  int16_t dialect = -1;
  ChooseNcDialect(dialect);
  EXPECT_EQ(dialect, 5);
  EXPECT_EQ(uitest::TScreen::Pixels(), before);
  delete ParamImage;
  ParamImage = nullptr;
}

TEST(NcDialectNames, NumberingStyleNames) {
  const struct {
    int16_t mode;
    const char* name;
  } cases[] = {{1, "1,2,3,.."}, {2, "G0:1,2,."}, {3, "10,20,.."}, {4, "TOOL:1,2"}, {5, ""}, {-1, ""}};
  for (const auto& c : cases) EXPECT_EQ(GetNumberingStyleName(c.mode), c.name) << c.mode;
}

}  // namespace

}  // namespace nc_dialect_dialog_test

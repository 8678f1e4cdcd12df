// The tool measuring set-up, the tool places and the one-line text dialog
// run headless with scripted keys over a parameter file made for each test;
// the machine behind type 0 is a recording driver and the jog window a
// played operator.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "loaded_param_file.h"
#include "machine/clamp_positions.h"
#include "machine/edge_probing.h"
#include "machine/machine_driver.h"
#include "machine/positioning.h"
#include "machine/tool_measuring_setup.h"
#include "machine/tool_places.h"
#include "platform/picture_codecs.h"
#include "platform/system.h"
#include "support/host_files.h"
#include "support/probe_targets.h"
#include "tests/ui/paced_script.h"
#include "tests/ui/ui_screen.h"
#include "ui/common_dialogs.h"
#include "ui/input_form.h"

namespace machine_tools_dialog_test {
namespace {

constexpr int16_t kMouseX = 300, kMouseY = 300;

// The jog window's calls: the caption, and what the operator moved to.
std::vector<std::string> JogCaptions;
float JogX = 0, JogY = 0, JogZ = 0;
bool JogCancels = false;  // the operator cancels the window: nothing is taken

void PlayedJog(const std::string& caption, const std::string&, float& x, uint8_t, uint8_t, TMachineRecord&, float&,
               float& z, float& y) {
  JogCaptions.push_back(caption);
  if (JogCancels) {
    AbortFlag = 1;
    return;
  }
  x = JogX;
  y = JogY;
  z = JogZ;
}

struct TQuietDriver final : public TMachineDriver {};

class ToolDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(paramFile_.Install());
    ReadMachineRecord(record_);
    record_.machineType = 0;
    record_.toolPlaceCount = 10;
    record_.workAreaZ = 100;
    record_.toolLengthMethod = 1;
    StoreMachineRecord(record_);
    MouseX = kMouseX;
    MouseY = kMouseY;
    keptDriver_ = SetMachineDriver(0, &driver_);
    keptJog_ = PositioningJogWindow;
    PositioningJogWindow = PlayedJog;
    JogCaptions.clear();
    JogX = JogY = JogZ = 0;
    JogCancels = false;
  }
  void TearDown() override {
    PositioningJogWindow = keptJog_;
    SetMachineDriver(0, keptDriver_);
    paramFile_.Restore();
  }
  static TMachineRecord Stored() { return machinetest::StoredMachineRecord(); }
  void Play(const std::string& script) {
    uitest::Script(screen_, uitest::Paced(script));
    MouseX = kMouseX;
    MouseY = kMouseY;
  }
  std::string Transcript() const { return screen_.ReadFile("transcript.txt"); }

  uitest::TScreen screen_;
  machinetest::TLoadedParamFile paramFile_;
  TMachineRecord record_{};
  TQuietDriver driver_;
  TMachineDriver* keptDriver_ = nullptr;
  TJogWindowProc keptJog_ = nullptr;
};

// A field's content replaced: its characters erased, then the text typed.
std::string Retype(const std::string& text, int width) {
  std::string keys;
  for (int i = 0; i < width; ++i) keys += "key Backspace\n";
  return keys + "text " + text + "\n";
}

// Page 2's question and its form: tool 7 of length 30.
const std::string kToolSevenOfThirty = "key F1\ntext 7\nkey Enter\ntext 30\nkey Enter\n";

TEST_F(ToolDialogs, TheSetUpMeasuresTheProbeAndTheClampingHeight) {
  JogX = 11;
  JogY = 12;
  JogZ = 12.5f;
  // Intro; tool; method kept; probe position with the low work area
  // question confirmed once (park question no); reference (no second
  // question), its result page; clamping height; the end box.
  Play("key F1\n" + kToolSevenOfThirty + "key F1\nkey F1\n" +  //
       "key F1\nkey F1\nkey n\n" +                              //
       "key F1\nkey n\nkey F1\n" +                              //
       "key F1\nkey n\n" +                                      //
       "key Enter\n");
  RunToolMeasuringSetup(record_);
  const TMachineRecord s = Stored();
  EXPECT_EQ(int(s.currentTool), 7) << Transcript();
  EXPECT_EQ(int(s.spindleTool), 7);
  EXPECT_FLOAT_EQ(s.toolPlaces[6].length, 30);
  EXPECT_FLOAT_EQ(s.toolProbeX, 11);
  EXPECT_FLOAT_EQ(s.toolProbeY, 12);
  EXPECT_FLOAT_EQ(s.toolProbeHeight, 42.5f);
  EXPECT_FLOAT_EQ(s.clampPositions[0].z, 42.5f);
  ASSERT_EQ(JogCaptions.size(), 3u);
  // The probe's position is taught under its own caption, not under the
  // tool change's question.
  EXPECT_EQ(JogCaptions[0], GetMessageText(1582, -39));
  EXPECT_NE(JogCaptions[0], GetMessageText(942, -39));
  EXPECT_EQ(MachineStatus, 0);
}

// Cancelling the window of the probe position takes no position: the
// probe's taught X, Y and Z stay (not the window's start Z 0).
TEST_F(ToolDialogs, ACancelledProbePositionKeepsTheTaughtOne) {
  record_.toolProbeX = 5;
  record_.toolProbeY = 6;
  record_.toolProbeZ = 33;
  StoreMachineRecord(record_);
  JogX = 11;
  JogY = 12;
  JogZ = 40;
  JogCancels = true;
  // Intro; tool; method kept; probe position (the low work area question
  // confirmed, the window cancelled, park question no); Esc on page 5.
  Play("key F1\n" + kToolSevenOfThirty + "key F1\nkey F1\n" +  //
       "key F1\nkey F1\nkey n\n" +                              //
       "key Esc\n");
  RunToolMeasuringSetup(record_);
  const TMachineRecord s = Stored();
  ASSERT_EQ(JogCaptions.size(), 1u) << Transcript();
  EXPECT_FLOAT_EQ(s.toolProbeX, 5);
  EXPECT_FLOAT_EQ(s.toolProbeY, 6);
  EXPECT_FLOAT_EQ(s.toolProbeZ, 33);
  EXPECT_EQ(int(s.currentTool), 7) << "the pages before are kept";
}

TEST_F(ToolDialogs, TheTableMethodSkipsTheProbePosition) {
  record_.toolLengthMethod = 3;
  StoreMachineRecord(record_);
  JogZ = 0;  // the clamping height page finds nothing: the Z stays
  record_.clampPositions[0].z = 7;
  Play("key F1\n" + kToolSevenOfThirty + "key F1\nkey F1\n" +  //
       "key F1\ntext 55.5\nkey Enter\n" +                       //
       "key F1\nkey n\n" +                                      //
       "key Enter\n");
  RunToolMeasuringSetup(record_);
  const TMachineRecord s = Stored();
  EXPECT_FLOAT_EQ(s.toolProbeHeight, 55.5f) << Transcript();
  EXPECT_FLOAT_EQ(s.clampPositions[0].z, 7);
  EXPECT_EQ(JogCaptions.size(), 1u) << "only the clamping height positions";
}

TEST_F(ToolDialogs, CancelEndsTheSetUpWithTheRecordStored) {
  // Tool 7 taken, then Esc on the method page.
  Play("key F1\n" + kToolSevenOfThirty + "key Esc\n");
  RunToolMeasuringSetup(record_);
  EXPECT_EQ(int(Stored().currentTool), 7);
  EXPECT_TRUE(JogCaptions.empty());
  // A length of 0 is refused and page 2 comes again; Esc there on the form
  // goes back to page 1, where Esc ends. The refused length is not stored:
  // tool 3 keeps the length it had.
  record_.toolPlaces[2].length = 25;
  Play("key F1\nkey F1\ntext 3\nkey Enter\ntext 0\nkey Enter\nkey Enter\nkey F1\nkey Esc\nkey Esc\n");
  RunToolMeasuringSetup(record_);
  const std::string t = Transcript();
  EXPECT_NE(t.find("ist 0.\\nBitte eine L"), std::string::npos) << t;
  EXPECT_FLOAT_EQ(Stored().toolPlaces[2].length, 25);
}

// A machine that answers wrongly when it is opened.
struct TFailingDriver final : public TMachineDriver {
  void OpenMachine(TMachineRecord&, TMachineJob*) override { MachineStatus = 7; }
};

// A machine failure on the probe position page ends the set-up and says
// what failed, not an unrelated question.
TEST_F(ToolDialogs, AMachineFailureEndsTheSetUpWithItsOwnText) {
  TFailingDriver failing;
  SetMachineDriver(0, &failing);
  Play("key F1\n" + kToolSevenOfThirty + "key F1\nkey F1\n" + "key F1\nkey F1\n" + "key Enter\n");
  RunToolMeasuringSetup(record_);
  SetMachineDriver(0, &driver_);
  const std::string t = Transcript();
  EXPECT_TRUE(JogCaptions.empty()) << t;
  EXPECT_NE(t.find(uitest::TranscriptMessage(838)), std::string::npos) << t;
  EXPECT_EQ(t.find(uitest::TranscriptMessage(38)), std::string::npos) << t;
  EXPECT_EQ(int(Stored().currentTool), 7) << "the record is stored before the report";
  EXPECT_EQ(MachineStatus, 0);
}

// Each page button says what it does: the texts of the message file.
TEST_F(ToolDialogs, TheSetUpButtonsSayWhatTheyDo) {
  EXPECT_EQ(GetMessageText(kMsgSetupNext, -39), "weiter");
  EXPECT_EQ(GetMessageText(kMsgSetupBack, -39), "zur\x81" "ck");
  EXPECT_EQ(GetMessageText(kMsgSetupCancel, -39), "Abbrechen");
}

TEST_F(ToolDialogs, OtherTypesThanZeroAndTwoAreRefused) {
  record_.machineType = 5;
  const TMachineRecord before = record_;
  Play("key Enter\n");
  RunToolMeasuringSetup(record_);
  // (The transcript of the unit tests keeps the message file's code page:
  // the lines are matched without umlauts.)
  EXPECT_NE(Transcript().find("\\nMaschinentyp nicht vorgesehen.|OK"), std::string::npos) << Transcript();
  EXPECT_EQ(Stored().machineType, 0) << "nothing stored";
  EXPECT_EQ(int(record_.currentTool), int(before.currentTool));
}

TEST_F(ToolDialogs, PlaceFiveIsTaughtAndAYesIsStoredAsJ) {
  JogX = 101;
  JogY = 102;
  JogZ = 103;
  record_.toolChangerCheck = 'N';
  // "Y" in the changer check; place 5 chosen; its X taught with F2 (park
  // question no); OK.
  Play("text Y\nkey Enter\nkey Enter\nkey Enter\ntext 5\nkey F1\n" +  //
       std::string("key Down\nkey Down\nkey Down\nkey Down\nkey F2\nkey n\nkey F1\n"));
  RunToolPlaceDialog(record_, nullptr);
  const TMachineRecord s = Stored();
  EXPECT_EQ(s.toolChangerCheck, 'J') << Transcript();
  EXPECT_FLOAT_EQ(s.toolPlaces[4].x, 101);
  EXPECT_FLOAT_EQ(s.toolPlaces[4].y, 102);
  EXPECT_FLOAT_EQ(s.toolPlaces[4].z, 103);
  EXPECT_FLOAT_EQ(s.toolPlaces[0].x, record_.toolPlaces[0].x);
  ASSERT_EQ(JogCaptions.size(), 1u);
  EXPECT_EQ(JogCaptions[0], GetMessageText(kMsgTeachChangePosition, -39));
}

TEST_F(ToolDialogs, ANewPlaceNumberShowsThatPlaceBeforeItsValuesAreEdited) {
  record_.toolPlaces[0].x = 1;
  record_.toolPlaces[4].x = 5;
  // Place 5 typed and left with Enter; the dialog then shows place 5 (its
  // form starts at the changer check): X, four lines down, becomes 100.
  Play("key Enter\nkey Enter\nkey Enter\ntext 5\nkey Enter\n" +
       std::string("key Down\nkey Down\nkey Down\nkey Down\ntext 100\nkey F1\nkey Esc\n"));
  RunToolPlaceDialog(record_, nullptr);
  EXPECT_FLOAT_EQ(Stored().toolPlaces[4].x, 100) << Transcript();
  EXPECT_FLOAT_EQ(Stored().toolPlaces[0].x, 1) << "the place shown before keeps its values";
}

// The arrows of the place number, clicked: one or five places back or on,
// within places 1 to 99; the field being edited stays current. Each case
// then gives the X of the place shown 77 (four lines below the changer
// check, or at once where an arrow was clicked while X was edited).
TEST_F(ToolDialogs, TheArrowsOfThePlaceNumberStepThroughThePlaces) {
  TInputFormLayout layout;
  LayOutToolPlaceDialog(record_, 1, layout);
  auto arrow = [&layout](int k) {  // 0 one back, 1 five back, 2 five on, 3 one on
    const TBox& b = layout.scrollBoxes[k];
    return "click " + std::to_string((b.x1 + b.x2) / 2) + " " + std::to_string((b.y1 + b.y2) / 2) + "\n";
  };
  const std::string toX = "key Down\nkey Down\nkey Down\nkey Down\n";
  auto place = [](int t) { return "key Enter\nkey Enter\nkey Enter\ntext " + std::to_string(t) + "\nkey Enter\n"; };
  const struct {
    const char* name;
    std::string keys;
    int place;  // the place given X 77
  } cases[] = {
      {"one on", arrow(3) + toX, 2},
      {"five on", arrow(2) + toX, 6},
      {"five on, one back", arrow(2) + arrow(0) + toX, 5},
      {"one back at place 1 stays", arrow(0) + toX, 1},
      {"five back at place 4 reaches place 1", place(4) + arrow(1) + toX, 1},
      {"five back at place 7 reaches place 2", place(7) + arrow(1) + toX, 2},
      {"five on at place 95 reaches place 99", place(95) + arrow(2) + toX, 99},
      {"one on at place 99 stays", place(99) + arrow(3) + toX, 99},
      {"an arrow keeps the field being edited", toX + arrow(3), 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (int t = 0; t < kToolPlaceCount; ++t) record_.toolPlaces[t].x = float(t + 1);
    StoreMachineRecord(record_);
    Play(c.keys + "text 77\nkey F1\n");
    RunToolPlaceDialog(record_, nullptr);
    const TMachineRecord s = Stored();
    for (int t = 0; t < kToolPlaceCount; ++t)
      EXPECT_FLOAT_EQ(s.toolPlaces[t].x, t + 1 == c.place ? 77.0f : float(t + 1)) << "place " << t + 1 << "\n"
                                                                                     << Transcript();
  }
}

TEST_F(ToolDialogs, EnterOnTheLastRowScrollsTheLengthTableByOne) {
  // Place 1 set to 4, Enter through the eight rows; the table then starts
  // at place 2 and the last row, now place 9, stays current: it is set to 9.
  record_.toolPlaces[1].length = 1;
  std::string keys = "text 4\n";
  for (int i = 0; i < 7; ++i) keys += "key Down\n";
  keys += "key Enter\n";
  Play(keys + "text 9\nkey F1\n");
  RunToolLengthTable(record_);
  EXPECT_FLOAT_EQ(Stored().toolPlaces[0].length, 4) << Transcript();
  EXPECT_FLOAT_EQ(Stored().toolPlaces[8].length, 9);
  EXPECT_FLOAT_EQ(Stored().toolPlaces[1].length, 1);
}

// The length table's scroll bar and the keys that leave its rows: one or
// eight places back or on (within places 1 to 99, eight rows), Up on the
// first row one back and Down on the last one on, the row being edited
// staying where it is. Each case then types 77 into the current row.
TEST_F(ToolDialogs, TheLengthTableMovesBackAndOnByItsArrowsAndKeys) {
  TInputFormLayout layout;
  LayOutToolLengthTable(record_, 1, layout);
  auto arrow = [&layout](int k) {  // 0 one back, 1 eight back, 2 eight on, 3 one on
    const TBox& b = layout.scrollBoxes[k];
    return "click " + std::to_string((b.x1 + b.x2) / 2) + " " + std::to_string((b.y1 + b.y2) / 2) + "\n";
  };
  std::string sevenDowns;
  for (int i = 0; i < 7; ++i) sevenDowns += "key Down\n";
  std::string toTheEnd;
  for (int i = 0; i < 12; ++i) toTheEnd += arrow(2);
  const struct {
    const char* name;
    std::string keys;
    int place;  // the place given 77
  } cases[] = {
      {"eight on", arrow(2), 9},
      {"eight on twice, eight back", arrow(2) + arrow(2) + arrow(1), 9},
      {"eight on, one back", arrow(2) + arrow(0), 8},
      {"eight back from place 8 reaches place 1", arrow(2) + arrow(0) + arrow(1), 1},
      {"eight back from place 10 reaches place 2", arrow(2) + arrow(3) + arrow(1), 2},
      {"one on", arrow(3), 2},
      {"one back at place 1 stays", arrow(0), 1},
      {"Up on row 1 goes one back", arrow(2) + "key Up\n", 8},
      {"Up on row 1 at place 1 stays", "key Up\n", 1},
      {"Down on row 8 goes one on, row 8 stays", sevenDowns + "key Down\n", 9},
      {"an arrow keeps the row being edited", "key Down\nkey Down\n" + arrow(2), 11},
      {"eight on to the end shows places 92 to 99", toTheEnd, 92},
      {"Down on row 8 at the end stays on place 99", toTheEnd + sevenDowns + "key Down\n", 99},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (int t = 0; t < kToolPlaceCount; ++t) record_.toolPlaces[t].length = float(t + 1);
    StoreMachineRecord(record_);
    Play(c.keys + "text 77\nkey F1\n");
    RunToolLengthTable(record_);
    const TMachineRecord s = Stored();
    for (int t = 0; t < kToolPlaceCount; ++t)
      EXPECT_FLOAT_EQ(s.toolPlaces[t].length, t + 1 == c.place ? 77.0f : float(t + 1)) << "place " << t + 1 << "\n"
                                                                                          << Transcript();
  }
}

// The tool places and the length table have no cancel: Esc and the right
// button close them with every edit kept; only an entry being typed that lies
// outside its limits is dropped.
TEST_F(ToolDialogs, EscAndTheRightButtonKeepTheEditsOfThePlacesAndLengths) {
  struct {
    const char* close;  // after the travel Z (and place 1's length) was entered
    int16_t step;       // the replacement step then stored
    float length2;      // the length of place 2 then stored
  } const cases[] = {
      {"key Esc\n", 1, 1},
      {"click 300 300 right\n", 1, 1},
      {"text 99999\nkey Esc\n", 1, 1},          // outside 0..1000 and 0..9999.999: dropped
      {"text 7\nclick 300 300 right\n", 7, 7},  // within the limits: kept
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.close);
    record_.toolChangeTravelZ = 0;
    record_.replacementToolStep = 1;
    record_.toolPlaces[0].length = 1;
    record_.toolPlaces[1].length = 1;
    StoreMachineRecord(record_);
    // The changer check passed with Enter, the travel Z entered, then the
    // replacement step's field is current when the dialog is closed.
    Play("key Enter\ntext 12.5\nkey Enter\n" + std::string(c.close));
    RunToolPlaceDialog(record_, nullptr);
    EXPECT_FLOAT_EQ(Stored().toolChangeTravelZ, 12.5f) << Transcript();
    EXPECT_EQ(Stored().replacementToolStep, c.step);
    // Place 1's length entered, then row 2 is current when the table is closed.
    Play("text 4\nkey Enter\n" + std::string(c.close));
    RunToolLengthTable(record_);
    EXPECT_FLOAT_EQ(Stored().toolPlaces[0].length, 4) << Transcript();
    EXPECT_FLOAT_EQ(Stored().toolPlaces[1].length, c.length2);
  }
}

TEST_F(ToolDialogs, TheTextLineIsCutToItsLength) {
  std::string text = "01234567890123456789";
  Play("key F1\n");
  EditTextLineDialog("Titel", "Text", text, 20, 15);
  EXPECT_EQ(text, "012345678901234");
  std::string kept = "0101";
  Play("text 11\nkey Esc\n");
  EditTextLineDialog("Titel", "Text", kept, 20, 15);
  EXPECT_EQ(kept, "0101");
}

// --- clamping positions and probing ----------------------------------------------------------

int ProbeMoves = 0;

// The measuring move over the block in steps of 0.001 mm: the last point
// short of the contact, or the start after the travel.
bool BlockMove(bool vertical, uint8_t, TMachineRecord&, float x0, float y0, float z0, float angle, float travel,
               float& x, float& y, float& z) {
  ++ProbeMoves;
  const torvtest::TMcgWorkpiece w = torvtest::ProbingBlockWorkpiece();
  const double a = angle * M_PI / 180;
  x = x0;
  y = y0;
  z = z0;
  for (int i = 1; i <= int(travel * 1000); ++i) {
    const double d = i * 0.001;
    const double px = vertical ? x0 : x0 + d * std::cos(a), py = vertical ? y0 : y0 + d * std::sin(a);
    const double pz = vertical ? z0 + d : z0;
    if (w.Touches(px, py, pz)) {
      const double back = (i - 1) * 0.001;
      x = float(vertical ? x0 : x0 + back * std::cos(a));
      y = float(vertical ? y0 : y0 + back * std::sin(a));
      z = float(vertical ? z0 + back : z0);
      return true;
    }
  }
  return false;
}

class ClampDialog : public ToolDialogs {
 protected:
  void SetUp() override {
    ToolDialogs::SetUp();
    keptMove_ = ProbeMeasuringMove;
    ProbeMeasuringMove = BlockMove;
    ProbeMoves = 0;
    record_.machineType = 2;
    record_.autoProbe = 'J';
    record_.axisLetterX = 'X';
    record_.axisLetterY = 'Y';
    record_.probeTravel = 30;
    record_.probeTipDiameter = 2;
    const float starts[4][3] = {{0, 50, 20}, {60, 5, 20}, {125, 50, 20}, {60, 95, 20}};
    std::memcpy(record_.rectProbeStart, starts, sizeof starts);
    record_.currentClampPosition = 1;
    StoreMachineRecord(record_);
  }
  void TearDown() override {
    ProbeMeasuringMove = keptMove_;
    ToolDialogs::TearDown();
  }
  // The click on entry k of the probing menu as it opens at the mouse.
  std::string ProbingEntry(int k) {
    MouseX = kMouseX;
    MouseY = kMouseY;
    TPopupList list;
    std::string help[kPopupHelpLines];
    BuildProbingMenu(list, record_, help);
    const TPopupLayout l = LayOutPopupList(list, 21, 2);
    return "click " + std::to_string(l.right - 12) + " " + std::to_string(l.top + 4 + 24 + (k - 1) * 21 + 10) +
           "\n";
  }
  // Position 3, F2 on its number, the rectangle probe of four sides
  // automatically (F2 on the side line probes it), accepted; then the Z
  // level with a sensor of 20 mm.
  std::string ProbePositionThree() {
    const std::string toSide = "key Down\nkey Down\nkey Down\n";
    std::string s = Retype("3", 2) + "key F1\nkey F2\n" + ProbingEntry(2) + toSide + "key F2\n";
    for (int side = 2; side <= 4; ++side)
      s += toSide + Retype(std::to_string(side), 1) + "key F1\n" + toSide + "key F2\n";
    s += "key F1\nkey Enter\n";
    s += "move " + std::to_string(kMouseX) + " " + std::to_string(kMouseY) + "\nkey F2\n" + ProbingEntry(6) + toSide +
         Retype("20", 8) + "key F1\n";
    return s;
  }
  TProbeMoveProc keptMove_ = nullptr;
};

// The build ships the probing menu's picture beside the program, an 8-bit
// BMP of the size the menu and the Z-level form give it; the menu shows it
// once the program folder has it.
TEST_F(ClampDialog, TheProbingMenuFindsThePictureTheBuildShips) {
  const std::string bmp = torvtest::ReadHostFile(std::filesystem::path(TORV_BINARY_DIR) / "_Taster1_B.BMP");
  ASSERT_GE(bmp.size(), 54u);
  uint32_t width = 0, height = 0;
  uint16_t bits = 0;
  std::memcpy(&width, &bmp[18], 4);
  std::memcpy(&height, &bmp[22], 4);
  std::memcpy(&bits, &bmp[28], 2);
  EXPECT_EQ(bmp.substr(0, 2), "BM");
  EXPECT_EQ(bits, 8);
  EXPECT_EQ(width, 221u);
  EXPECT_EQ(height, 60u);
  TPopupList list;
  std::string help[kPopupHelpLines];
  BuildProbingMenu(list, record_, help);
  EXPECT_EQ(list.pictureName, "") << "no picture file in the program folder yet";
  std::error_code ec;
  std::filesystem::copy_file(std::filesystem::path(TORV_BINARY_DIR) / "_Taster1_B.BMP", screen_.Dir() / "_Taster1_B.BMP", ec);
  ASSERT_FALSE(ec) << ec.message();
  BuildProbingMenu(list, record_, help);
  EXPECT_EQ(list.pictureName, "_Taster1_B.BMP");
  EXPECT_EQ(list.pictureWidth, 221);
  EXPECT_EQ(list.pictureHeight, 60);
}

TEST_F(ClampDialog, RectangleAndZLevelProbesSetPositionThreeAndOkStoresIt) {
  Play(ProbePositionThree() + "key F1\n");
  RunClampDeviceDialog(record_, nullptr);
  const TMachineRecord s = Stored();
  const TClampPosition& c = s.clampPositions[2];
  EXPECT_NEAR(c.x, 60, 0.002) << Transcript();
  EXPECT_NEAR(c.y, 50, 0.002);
  EXPECT_NEAR(c.z, 32.5, 0.002);
  EXPECT_EQ(s.currentClampPosition, 3);
  EXPECT_EQ(ProbeMoves, 5);
  EXPECT_NE(Transcript().find("Mitte X und Y"), std::string::npos) << Transcript();
}

TEST_F(ClampDialog, CancelWithYesUndoesEveryProbeResult) {
  const TMachineRecord before = record_;
  Play(ProbePositionThree() + "key Esc\nkey y\n");
  RunClampDeviceDialog(record_, nullptr);
  EXPECT_EQ(ProbeMoves, 5) << Transcript();
  EXPECT_EQ(std::memcmp(&record_, &before, sizeof before), 0);
  const TMachineRecord s = Stored();
  EXPECT_EQ(std::memcmp(&s, &before, sizeof before), 0);
}

TEST_F(ClampDialog, OtherTypesTeachInTheJogWindowDirectly) {
  record_.machineType = 8;  // Gravograph
  JogX = 31;
  JogY = 32;
  JogZ = 0;
  // The tool check asks for a change first (its tool is shorter than the
  // probe), then the park question: both "no".
  Play("key F2\nkey n\nkey n\nkey F1\n");
  RunClampDeviceDialog(record_, nullptr);
  ASSERT_EQ(JogCaptions.size(), 1u) << Transcript();
  EXPECT_EQ(JogCaptions[0], GetMessageText(kMsgTeachClampPosition, -39));
  EXPECT_FLOAT_EQ(Stored().clampPositions[0].x, 31);
  EXPECT_FLOAT_EQ(Stored().clampPositions[0].y, 32);
  EXPECT_EQ(ProbeMoves, 0);
}

// Before a position is taught the tool in the spindle is checked against the
// tool probe: a tool long enough is only told (and the position is still
// taught), a shorter one is offered a change; "no" teaches with it.
TEST_F(ClampDialog, TheTeachInChecksTheToolAndStillTeaches) {
  struct TCase {
    float length;
    int16_t shown;     // a line of the box or question
    const char* keys;  // its answer
  } cases[] = {{50, 1242, "key Enter\n"}, {10, 1791, "key n\n"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.length);
    record_.machineType = 0;
    record_.toolLengthMethod = 1;
    record_.currentTool = 4;
    record_.toolPlaces[3].length = c.length;
    record_.toolProbeHeight = 20;
    record_.clampPositions[0] = TClampPosition{};
    StoreMachineRecord(record_);
    JogCaptions.clear();
    JogX = 31;
    JogY = 32;
    JogZ = 0;
    MachineStatus = 0;
    Play(std::string("key F2\n") + c.keys + "key n\nkey F1\n");
    RunClampDeviceDialog(record_, nullptr);
    EXPECT_NE(Transcript().find(GetMessageText(c.shown, -39)), std::string::npos) << Transcript();
    ASSERT_EQ(JogCaptions.size(), 1u) << Transcript();
    EXPECT_FLOAT_EQ(Stored().clampPositions[0].x, 31);
    EXPECT_FLOAT_EQ(Stored().clampPositions[0].y, 32);
    EXPECT_EQ(MachineStatus, 0);
  }
}

// The four arrows beside the form step through the positions (- 1, - 5,
// + 5, + 1), beeping where a limit stops them; X of the position then shown
// takes 77. A click beside the form ends it keeping that edit.
TEST_F(ClampDialog, TheArrowsStepThroughThePositionsAndAClickBesideEndsKeepingEdits) {
  TInputFormLayout layout;
  LayOutClampDeviceDialog(record_, 1, layout);
  auto arrow = [&layout](int k) {
    const TBox& b = layout.scrollBoxes[k];
    return "click " + std::to_string((b.x1 + b.x2) / 2) + " " + std::to_string((b.y1 + b.y2) / 2) + "\n";
  };
  auto position = [](int n) { return Retype(std::to_string(n), 2) + "key F1\n"; };
  const std::string beside = "click " + std::to_string(layout.frame.right + 20) + " " +
                             std::to_string(layout.frame.bottom + 20) + "\n";
  const struct {
    const char* name;
    std::string keys;
    int position;  // the position given X 77
    bool beeps;
  } cases[] = {
      {"one on", arrow(3), 2, false},
      {"five on, one back", arrow(2) + arrow(0), 5, false},
      {"one back at 1 stays", arrow(0), 1, true},
      {"five back at 4 reaches 1", position(4) + arrow(1), 1, true},
      {"five back at 9 reaches 4", position(9) + arrow(1), 4, false},
      {"five on at 16 reaches 20", position(16) + arrow(2), 20, true},
      {"one on at 20 stays", position(20) + arrow(3), 20, true},
  };
  const uint8_t level = SignalLevel;
  SignalLevel = 2;  // one beep, heard headless
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (int n = 0; n < 20; ++n) record_.clampPositions[n].x = float(n + 1);
    record_.currentClampPosition = 1;
    StoreMachineRecord(record_);
    const int beeps = plat::BeepCount();
    Play(c.keys + "key Down\n" + Retype("77", 8) + "key Enter\n" + beside);
    RunClampDeviceDialog(record_, nullptr);
    EXPECT_EQ(plat::BeepCount() > beeps, c.beeps);
    const TMachineRecord s = Stored();
    EXPECT_EQ(s.currentClampPosition, c.position) << Transcript();
    for (int n = 0; n < 20; ++n)
      EXPECT_FLOAT_EQ(s.clampPositions[n].x, n + 1 == c.position ? 77.0f : float(n + 1)) << "position " << n + 1;
  }
  SignalLevel = level;
}

TEST_F(ClampDialog, CircleAndBoreProbesGiveTheirCentres) {
  // The boss from three starts 40 mm off its centre, each probing towards
  // it; the bore from one start inside, all three points in one go.
  const float angles[3] = {30, 150, -90};
  for (int i = 0; i < 3; ++i) {
    const double a = angles[i] * M_PI / 180;
    const float point[4] = {float(200 + 40 * std::cos(a)), float(100 + 40 * std::sin(a)), 20, angles[i] + 180};
    std::memcpy(record_.circleProbeStart[i], point, sizeof point);
  }
  StoreMachineRecord(record_);
  const std::string toPoint = "key Down\nkey Down\nkey Down\n";
  const std::string home = "move " + std::to_string(kMouseX) + " " + std::to_string(kMouseY) + "\n";
  std::string s = "key F2\n" + ProbingEntry(4) + toPoint + "key F2\n";
  for (int point = 2; point <= 3; ++point)
    s += toPoint + Retype(std::to_string(point), 1) + "key F1\n" + toPoint + "key F2\n";
  s += "key F1\nkey Enter\nkey F1\n";
  Play(s);
  RunClampDeviceDialog(record_, nullptr);
  EXPECT_NEAR(Stored().clampPositions[0].x, 200, 0.002) << Transcript();
  EXPECT_NEAR(Stored().clampPositions[0].y, 100, 0.002);
  EXPECT_EQ(ProbeMoves, 3);

  // The bore's probing angles are those of the circle points: point them
  // outwards again.
  for (int i = 0; i < 3; ++i) {
    const float angle = angles[i];
    std::memcpy(&record_.circleProbeStart[i][3], &angle, sizeof angle);
  }
  record_.boreProbeCentreX = 86;
  record_.boreProbeCentreY = 51;
  record_.boreProbeCentreZ = 20;
  StoreMachineRecord(record_);
  Play(home + "key F2\n" + ProbingEntry(5) + toPoint + "key F2\nkey F1\nkey Enter\nkey F1\n");
  RunClampDeviceDialog(record_, nullptr);
  EXPECT_NEAR(Stored().clampPositions[0].x, 85, 0.002) << Transcript();
  EXPECT_NEAR(Stored().clampPositions[0].y, 50, 0.002);
  EXPECT_EQ(ProbeMoves, 6);
}

TEST_F(ClampDialog, WithoutAutomaticProbingTheSidesAreTakenByHand) {
  // The LANG MCG behind a quiet driver; the operator moves to each edge.
  TMachineDriver* const keptMcg = SetMachineDriver(2, &driver_);
  record_.autoProbe = 'N';
  StoreMachineRecord(record_);
  const std::string toSide = "key Down\nkey Down\nkey Down\n";
  // Side 1 by hand (the note, then the jog window), side 3 likewise;
  // accepted (its box), then OK.
  JogX = 9;
  JogY = 50;
  JogZ = 20;
  std::string s = "key F2\n" + ProbingEntry(2) + toSide + "key F2\nkey Enter\n" + toSide + Retype("3", 1) +
                  "key F1\n" + toSide + "key F2\nkey Enter\nkey F1\nkey Enter\nkey F1\n";
  struct TSecondEdge {
    static void Jog(const std::string& caption, const std::string& axes, float& x, uint8_t flags, uint8_t mode,
                    TMachineRecord& m, float& a, float& z, float& y) {
      PlayedJog(caption, axes, x, flags, mode, m, a, z, y);
      JogX = 111;  // the next side's edge
    }
  };
  PositioningJogWindow = TSecondEdge::Jog;
  Play(s);
  RunClampDeviceDialog(record_, nullptr);
  SetMachineDriver(2, keptMcg);
  EXPECT_EQ(ProbeMoves, 0);
  EXPECT_EQ(JogCaptions.size(), 2u) << Transcript();
  EXPECT_NEAR(Stored().clampPositions[0].x, 60, 0.002) << Transcript();
  EXPECT_NE(Transcript().find("Mitte X "), std::string::npos);
}

// The RGB values (0xRRGGBB) of a picture of the shipped resource table, row
// by row; width and height given back (0 when it is missing).
std::vector<uint32_t> ShippedPictureRgb(const std::vector<uint8_t>& table, const std::string& name, int& width,
                                        int& height) {
  width = height = 0;
  size_t begin = 0, end = 0;
  plat::TDecodedPicture decoded;
  if (!plat::FindTablePicture(table, name, begin, end) ||
      !plat::DecodeBmp(std::vector<uint8_t>(table.begin() + std::ptrdiff_t(begin), table.begin() + std::ptrdiff_t(end)),
                       decoded))
    return {};
  width = decoded.width;
  height = decoded.height;
  std::vector<uint32_t> rgb(size_t(width) * size_t(height));
  for (size_t i = 0; i < rgb.size(); ++i) {
    const uint8_t* p =
        decoded.indexed ? decoded.palette.data() + 3 * size_t(decoded.pixels[i]) : decoded.pixels.data() + 3 * i;
    rgb[i] = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
  }
  return rgb;
}

// The rectangle dialogs show their picture of the sides and say under their
// lines that F2 teaches a start; the picture is that of the current side,
// from the shipped table: the current side's marker red, the others white.
TEST(RectangleProbeLines, ThePictureMarksTheCurrentSideAndTheTeachInLine) {
  std::vector<uint8_t> table;
  plat::ReadFileBytes(std::string(TORV_BINARY_DIR) + "/" + plat::kResourceFileName, table);
  ASSERT_FALSE(table.empty());
  TMachineRecord m;
  SetMachineDefaults(m);
  // The middle of each side's marker in the 100 x 80 picture.
  const int fourMarks[4][2] = {{7, 40}, {50, 73}, {92, 40}, {50, 6}};
  const int threeMarks[3][2] = {{7, 32}, {50, 65}, {92, 32}};
  for (const bool threeSides : {false, true}) {
    const int sides = threeSides ? 3 : 4;
    for (int side = 1; side <= sides; ++side) {
      const std::string picture = std::string(threeSides ? "_RechtEckKanteS" : "_RechtEckKante") + char('0' + side);
      SCOPED_TRACE(picture);
      TInputField fields[kInputFieldEntries];
      FillRectangleProbeFields(m, side, threeSides, kNotMeasured, 40, fields);
      ASSERT_EQ(kRectangleProbeLines, 9);
      EXPECT_EQ(fields[8].caption, GetMessageText(3036, -39));
      EXPECT_EQ(fields[8].kind, 'F') << "never edited";
      EXPECT_EQ(fields[3].value, float(side)) << "the side";
      for (int i = 0; i < kRectangleProbeLines; ++i) {
        EXPECT_EQ(fields[i].pictureName, picture) << i;
        EXPECT_EQ(fields[i].pictureWidth, 100);
        EXPECT_EQ(fields[i].pictureHeight, 80);
      }
      int width = 0, height = 0;
      const std::vector<uint32_t> rgb = ShippedPictureRgb(table, picture, width, height);
      ASSERT_EQ(width, 100);
      ASSERT_EQ(height, 80);
      auto rgbAt = [&](int x, int y) { return rgb[size_t(y) * size_t(width) + size_t(x)]; };
      for (int k = 1; k <= sides; ++k) {
        const int* mark = threeSides ? threeMarks[k - 1] : fourMarks[k - 1];
        EXPECT_EQ(rgbAt(mark[0], mark[1]), k == side ? 0xFF0000u : 0xFFFFFFu) << "marker of side " << k;
      }
    }
  }
}

// The circle and bore dialogs show their picture of the three points and
// say under their lines that F2 teaches a start; the picture is that of the
// current point, from the shipped table: its marker red, the others white.
TEST(CircleProbeLines, ThePictureMarksTheCurrentPointAndTheTeachInLine) {
  std::vector<uint8_t> table;
  plat::ReadFileBytes(std::string(TORV_BINARY_DIR) + "/" + plat::kResourceFileName, table);
  ASSERT_FALSE(table.empty());
  TMachineRecord m;
  SetMachineDefaults(m);
  m.boreProbeCentreX = 12;
  // The middle of each point's marker in the picture.
  const int outsideMarks[3][2] = {{9, 72}, {69, 72}, {39, 7}};
  const int boreMarks[3][2] = {{63, 20}, {16, 20}, {40, 69}};
  for (const bool bore : {false, true}) {
    for (int point = 1; point <= 3; ++point) {
      const std::string picture = std::string(bore ? "_KrsKanteInn" : "_KreisKante") + char('0' + point);
      SCOPED_TRACE(picture);
      TInputField fields[kInputFieldEntries];
      FillCircleProbeFields(m, point, bore, TCircleProbeResult{}, fields);
      ASSERT_EQ(kCircleProbeLines, 11);
      EXPECT_EQ(fields[10].caption, GetMessageText(3036, -39));
      EXPECT_EQ(fields[10].kind, 'F') << "never edited";
      EXPECT_EQ(fields[3].value, float(point)) << "the point";
      if (bore) {
        EXPECT_EQ(fields[0].value, 12.0f) << "the bore's one start";
      }
      const int width = bore ? 80 : 100;
      for (int i = 0; i < kCircleProbeLines; ++i) {
        EXPECT_EQ(fields[i].pictureName, picture) << i;
        EXPECT_EQ(fields[i].pictureWidth, width);
        EXPECT_EQ(fields[i].pictureHeight, 80);
      }
      int shownWidth = 0, shownHeight = 0;
      const std::vector<uint32_t> rgb = ShippedPictureRgb(table, picture, shownWidth, shownHeight);
      ASSERT_EQ(shownWidth, width);
      ASSERT_EQ(shownHeight, 80);
      auto rgbAt = [&](int x, int y) { return rgb[size_t(y) * size_t(width) + size_t(x)]; };
      for (int k = 1; k <= 3; ++k) {
        const int* mark = bore ? boreMarks[k - 1] : outsideMarks[k - 1];
        EXPECT_EQ(rgbAt(mark[0], mark[1]), k == point ? 0xFF0000u : 0xFFFFFFu) << "marker of point " << k;
      }
    }
  }
}

}  // namespace
}  // namespace machine_tools_dialog_test

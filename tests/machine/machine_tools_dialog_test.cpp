// The tool measuring set-up, the tool places and the one-line text dialog
// run headless with scripted keys over a parameter file made for each test;
// the machine behind type 0 is a recording driver and the jog window a
// played operator.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "machine/machine_driver.h"
#include "machine/positioning.h"
#include "machine/tool_measuring_setup.h"
#include "machine/tool_places.h"
#include "tests/ui/paced_script.h"
#include "tests/ui/ui_screen.h"

namespace machine_tools_dialog_test {
namespace {

constexpr int16_t kMouseX = 300, kMouseY = 300;

// The jog window's calls: the caption, and what the operator moved to.
std::vector<std::string> JogCaptions;
float JogX = 0, JogY = 0, JogZ = 0;

void PlayedJog(const std::string& caption, const std::string&, float& x, uint8_t, uint8_t, TMachineRecord&, float&,
               float& z, float& y) {
  JogCaptions.push_back(caption);
  x = JogX;
  y = JogY;
  z = JogZ;
}

struct TQuietDriver final : public TMachineDriver {};

class ToolDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    keptImage_ = ParamImage;
    ParamImage = nullptr;
    keptHook_ = WriteMachineDefaultsHook;
    WriteMachineDefaultsHook = WriteMachineDefaults;
    LoadParamFile();
    ASSERT_NE(ParamImage, nullptr);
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
  }
  void TearDown() override {
    PositioningJogWindow = keptJog_;
    SetMachineDriver(0, keptDriver_);
    delete ParamImage;
    ParamImage = keptImage_;
    WriteMachineDefaultsHook = keptHook_;
  }
  static TMachineRecord Stored() {
    TMachineRecord r;
    ReadMachineRecord(r);
    return r;
  }
  void Play(const std::string& script) {
    uitest::Script(screen_, uitest::Paced(script));
    MouseX = kMouseX;
    MouseY = kMouseY;
  }
  std::string Transcript() const { return screen_.ReadFile("transcript.txt"); }

  uitest::TScreen screen_;
  TParameterImage* keptImage_ = nullptr;
  void (*keptHook_)() = nullptr;
  TMachineRecord record_{};
  TQuietDriver driver_;
  TMachineDriver* keptDriver_ = nullptr;
  TJogWindowProc keptJog_ = nullptr;
};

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
  EXPECT_EQ(s.currentTool, 7) << Transcript();
  EXPECT_EQ(s.spindleTool, 7);
  EXPECT_FLOAT_EQ(s.toolPlaces[6].length, 30);
  EXPECT_FLOAT_EQ(s.toolProbeX, 11);
  EXPECT_FLOAT_EQ(s.toolProbeY, 12);
  EXPECT_FLOAT_EQ(s.toolProbeHeight, 42.5f);
  EXPECT_FLOAT_EQ(s.clampPositions[0].z, 42.5f);
  EXPECT_EQ(JogCaptions.size(), 3u);
  EXPECT_EQ(MachineStatus, 0);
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
  EXPECT_EQ(Stored().currentTool, 7);
  EXPECT_TRUE(JogCaptions.empty());
  // A length of 0 is refused and page 2 comes again; Esc there on the form
  // goes back to page 1, where Esc ends.
  Play("key F1\nkey F1\ntext 3\nkey Enter\ntext 0\nkey Enter\nkey Enter\nkey F1\nkey Esc\nkey Esc\n");
  RunToolMeasuringSetup(record_);
  const std::string t = Transcript();
  EXPECT_NE(t.find("ist 0.\\nBitte eine L"), std::string::npos) << t;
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
  EXPECT_EQ(record_.currentTool, before.currentTool);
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

TEST_F(ToolDialogs, EnterOnTheLastRowScrollsTheLengthTableByOne) {
  // Place 1 set to 4, Enter through the eight rows; the table then starts
  // at place 2, whose length is set to 9.
  std::string keys = "text 4\n";
  for (int i = 0; i < 7; ++i) keys += "key Down\n";
  keys += "key Enter\n";
  Play(keys + "text 9\nkey F1\n");
  RunToolLengthTable(record_);
  EXPECT_FLOAT_EQ(Stored().toolPlaces[0].length, 4) << Transcript();
  EXPECT_FLOAT_EQ(Stored().toolPlaces[1].length, 9);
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

}  // namespace
}  // namespace machine_tools_dialog_test

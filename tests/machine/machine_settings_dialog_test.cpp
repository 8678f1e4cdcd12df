// The machine type menu and the machine settings dialog, run headless with
// scripted clicks and keys over a parameter file made for each test: the
// fields each page shows by machine type, the presets of a type change, the
// axis entries, the step picker, the park and serial pages, and machine
// settings files.
#include "machine/machine_settings_dialog.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "commands/side_menu.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "loaded_param_file.h"
#include "machine/tool_places.h"
#include "machine/vhf_driver.h"
#include "machine/machine_driver.h"
#include "machine/machine_settings_file.h"
#include "machine/machine_type_menu.h"
#include "machine/positioning.h"
#include "model/drawing_file.h"
#include "support/fake_serial_line.h"
#include "support/host_files.h"
#include "tests/ui/paced_script.h"
#include "tests/ui/ui_screen.h"

namespace machine_settings_dialog_test {

namespace {

using torvtest::ReadHostFile;
using torvtest::WriteHostFile;

constexpr int16_t kMouseX = 300, kMouseY = 300;

class MachineDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(paramFile_.Install());
    ReadMachineRecord(record_);
    MouseX = kMouseX;
    MouseY = kMouseY;
  }
  void TearDown() override {
    paramFile_.Restore();
  }

  static TMachineRecord Stored() { return machinetest::StoredMachineRecord(); }
  // A record of the given type stored as block 22 and held as the menu's copy.
  void UseType(uint8_t type) {
    record_.machineType = type;
    StoreMachineRecord(record_);
  }
  // Each line waits until the dialog has taken the one before it.
  void Play(const std::string& script) {
    uitest::Script(screen_, uitest::Paced(script));
    MouseX = kMouseX;
    MouseY = kMouseY;
  }
  std::string Transcript() const { return screen_.ReadFile("transcript.txt"); }
  std::string Host(const std::string& name) const { return (screen_.Dir() / name).string(); }
  std::string Dos(const std::string& name) const { return plat::DosPathOf(Host(name)); }

  uitest::TScreen screen_;
  machinetest::TLoadedParamFile paramFile_;
  TMachineRecord record_{};
};

// The click on entry k of a popup built at the current mouse position.
std::string ClickPopupEntry(TPopupList& list, int k) {
  const TPopupLayout l = LayOutPopupList(list, 21, 2);
  return "click " + std::to_string(l.right - 12) + " " + std::to_string(l.top + 4 + 24 + (k - 1) * 21 + 10) + "\n";
}

std::string ClickTypeEntry(int k) {
  MouseX = kMouseX;
  MouseY = kMouseY;
  TPopupList list;
  BuildMachineTypeMenu(list);
  return ClickPopupEntry(list, k);
}

// A text field's content replaced: its characters erased, then the text typed.
std::string Retype(const std::string& text, int width) {
  std::string keys;
  for (int i = 0; i < width; ++i) keys += "key Backspace\n";
  return keys + "text " + text + "\n";
}

// Tab i of the settings window on the 1024 x 768 screen.
std::string ClickTab(int i) { return "click " + std::to_string(233 + 93 * i + 46) + " 183\n"; }

std::string Caption(int16_t number) { return GetMessageText(number, -39); }

std::vector<std::string> ShownCaptions(TMachineSettingsPage page, const TMachineRecord& r, uint8_t type) {
  TInputField fields[kInputFieldEntries];
  const int n = FillSettingsForm(page, r, type, fields);
  std::vector<std::string> captions;
  for (int i = 0; i < n; ++i) captions.push_back(fields[i].caption);
  return captions;
}

// --- field masks ---------------------------------------------------------------------------------

TEST_F(MachineDialog, EachPageShowsTheFieldsOfTheMachineType) {
  const struct {
    TMachineSettingsPage page;
    uint8_t type;
    std::vector<int16_t> captions;
  } kCases[] = {
      {kMachineSettingsMachine, 0, {857, 858, 859, 866, 867, 2043, 1994}},
      {kMachineSettingsMachine, 3, {859, 866, 867}},
      {kMachineSettingsMachine, 2, {857, 858, 859, 860, 861, 862, 863, 865, 866, 867, 1994}},
      {kMachineSettingsMachine, 4, {859, 862, 863, 866, 867, 1994, 3004}},
      {kMachineSettingsMachine, 5, {858, 859, 862, 863, 2595, 866, 867, 1994}},
      {kMachineSettingsMachine, 9, {859, 862, 863, 866, 867, 3004}},
      {kMachineSettingsMachine, 10, {859, 862, 863}},
      {kMachineSettingsMachine, 7, {857, 858, 859, 860, 861, 862, 863, 2595, 864, 865, 866, 867, 2043, 1994, 3004}},
      {kMachineSettingsTravel, 0, {869, 870, 871, 873, 874, 875, 2524}},
      {kMachineSettingsTravel, 1, {869, 870, 871, 2524}},
      {kMachineSettingsTravel, 10, {869, 870, 873, 874, 2524}},
      {kMachineSettingsTravel, 6, {869, 870, 871, 872, 873, 874, 875, 876, 2524}},
      {kMachineSettingsPark, 0, {878, 879, 880}},
      {kMachineSettingsPark, 2, {878, 879, 880, 881}},
      {kMachineSettingsPark, 7, {878, 879, 880, 881, 882, 883}},
      {kMachineSettingsAxes, 10, {722, 723}},
      {kMachineSettingsAxes, 8, {722, 723, 724}},
      {kMachineSettingsAxes, 6, {722, 723, 724, 885}},
      {kMachineSettingsSerial, 0, {143, 886, 887, 888, 889, 890, 1077}},
      {kMachineSettingsSerial, 2, {143, 886, 1077}},
      {kMachineSettingsSerial, 10, {143, 886, 1077}},
      {kMachineSettingsSerial, 5, {143, 1077}},
      {kMachineSettingsSerial, 3, {}},
      // A type above 10 (from a settings file) has the fields of type 1.
      {kMachineSettingsMachine, 200, {859, 866, 867}},
      {kMachineSettingsSerial, 11, {}},
  };
  for (const auto& c : kCases) {
    std::vector<std::string> expected;
    for (int16_t n : c.captions) {
      expected.push_back(Caption(n));
      EXPECT_FALSE(expected.back().empty()) << n;
    }
    EXPECT_EQ(ShownCaptions(c.page, record_, c.type), expected) << "page " << int(c.page) << " type " << int(c.type);
  }
  // The port field of the machines with an export file starts at 0.
  TInputField fields[kInputFieldEntries];
  for (uint8_t type : {4, 8, 9, 10, 0, 2, 5}) {
    FillSettingsForm(kMachineSettingsSerial, record_, type, fields);
    EXPECT_EQ(fields[0].lowerLimit, type == 0 || type == 2 || type == 5 ? 1.0f : 0.0f) << int(type);
  }
}

// Lengths are shown in the record's unit; a unit factor a settings file
// brings that cannot be one counts as 1, and values outside a field's limits
// are shown within them.
TEST_F(MachineDialog, FieldsShowLengthsInTheUnitAndKeepLoadedValuesWithinTheirLimits) {
  TInputField fields[kInputFieldEntries];
  record_.unitFactor = 25.4f;
  record_.workAreaX = 254.0f;
  record_.rangeA = 90.0f;
  FillSettingsForm(kMachineSettingsTravel, record_, 6, fields);
  EXPECT_FLOAT_EQ(fields[0].value, 10.0f);
  EXPECT_FLOAT_EQ(fields[0].lowerLimit, 10.0f / 25.4f);
  EXPECT_FLOAT_EQ(fields[3].value, 90.0f) << "angles are not scaled";
  for (float unit : {0.0f, -2.0f, NAN, INFINITY}) {
    record_.unitFactor = unit;
    FillSettingsForm(kMachineSettingsTravel, record_, 6, fields);
    EXPECT_FLOAT_EQ(fields[0].value, 254.0f) << unit;
  }
  record_.unitFactor = 1.0f;
  record_.stepX = 7.0f;
  record_.workAreaY = NAN;
  record_.mcgParameterB = -5;
  FillSettingsForm(kMachineSettingsTravel, record_, 6, fields);
  EXPECT_FLOAT_EQ(fields[4].value, 0.999f);
  EXPECT_FLOAT_EQ(fields[1].value, 10.0f);
  FillSettingsForm(kMachineSettingsMachine, record_, 2, fields);
  EXPECT_FLOAT_EQ(fields[3].value, 1.0f);
  // Texts show only what they can hold: axis letters as "+L" or "-L", a
  // parity as a letter.
  record_.axisLetterX = '\0';
  record_.axisLetterY = 'y';
  record_.axisLetterZ = 'B';
  record_.axisLetterA = 'A';
  FillSettingsForm(kMachineSettingsAxes, record_, 6, fields);
  EXPECT_EQ(fields[0].valueText, "");
  EXPECT_EQ(fields[1].valueText, "-Y");
  EXPECT_EQ(fields[2].valueText, "");
  EXPECT_EQ(fields[3].valueText, "+A");
  record_.parity = '\x01';
  FillSettingsForm(kMachineSettingsSerial, record_, 0, fields);
  EXPECT_EQ(fields[2].valueText, "");
}

// A typed length goes back multiplied by the unit factor; a length nobody
// edited keeps its value to the bit, unless a settings file brought it
// outside the field's limits, where the limit shown is taken.
TEST_F(MachineDialog, TheTravelPageTakesTypedLengthsBackInTheUnit) {
  record_.unitFactor = 25.4f;
  record_.workAreaY = 205.0f;  // 205 / 25.4 * 25.4 is not 205 in floats
  record_.workAreaZ = 20000.0f;
  UseType(6);
  Play("text 10\nkey Enter\nkey F1\n");
  EditTravelPage(record_, 6);
  const TMachineRecord stored = Stored();
  EXPECT_FLOAT_EQ(stored.workAreaX, 254.0f);
  const float y = stored.workAreaY;
  EXPECT_EQ(y, 205.0f);
  EXPECT_NEAR(stored.workAreaZ, 9999.999f, 0.01f);
}

// --- the type rule ---------------------------------------------------------------------------------

TEST(MachineTypeRule, EngraversLackItems2And4And10AndOnlyTheLangMcgHasItem14) {
  for (int type = 0; type <= 12; ++type) {
    const bool engraver = type == 4 || type == 8 || type == 9 || type == 10;
    for (int item : {2, 4, 10}) EXPECT_EQ(IsMachineMenuItemEnabled(uint8_t(type), item), !engraver) << type;
    EXPECT_EQ(IsMachineMenuItemEnabled(uint8_t(type), 14), type == 2) << type;
    for (int item : {0, 1, 3, 5, 9, 11, 13, 15}) EXPECT_TRUE(IsMachineMenuItemEnabled(uint8_t(type), item));
  }
  EXPECT_EQ(GetMachineTypeName(0), "MIMAKI");
  EXPECT_EQ(GetMachineTypeName(10), "Roland 2D");
  for (uint8_t type : {1, 11, 255}) EXPECT_EQ(GetMachineTypeName(type), "undef");
}

// The rule applied to a loaded side menu.
TEST_F(MachineDialog, TheMenuItemsFollowTheType) {
  LastSideItem = 20;
  for (TSideItem& item : SideItems) item.enabled = 1;
  UpdateMachineMenuItems(9);
  for (int i = 0; i <= 20; ++i) EXPECT_EQ(SideItems[i].enabled, i == 2 || i == 4 || i == 10 || i == 14 ? 0 : 1) << i;
  UpdateMachineMenuItems(2);
  for (int i = 0; i <= 20; ++i) EXPECT_EQ(SideItems[i].enabled, 1) << i;
  LoadSideMenu(0);
}

// --- the type menu ----------------------------------------------------------------------------------

TEST_F(MachineDialog, ATypeChangeAppliesThePresetsOfTheNewTypeAndStoresThem) {
  // Entries: 1 MIMAKI, 2 LANG MCG, 3 vhf, 4 Gravograph, 5 Roland 2D, 6 Roland 3D.
  UseType(9);
  record_.workAreaZ = 77.0f;
  record_.stepA = 0.5f;
  record_.axisLetterY = 'y';
  uint8_t current = 9;
  Play(ClickTypeEntry(5));
  RunMachineTypeMenu(record_, current, false);
  EXPECT_EQ(current, 10);
  const TMachineRecord stored = Stored();
  EXPECT_EQ(stored.machineType, 10);
  EXPECT_FLOAT_EQ(stored.maxFeed, 3.0f);
  EXPECT_FLOAT_EQ(stored.workAreaX, 305.0f);
  EXPECT_FLOAT_EQ(stored.workAreaZ, 77.0f) << "Roland 2D keeps the Z travel";
  EXPECT_FLOAT_EQ(stored.stepA, 0.5f) << "and the A step";
  EXPECT_FLOAT_EQ(stored.stepX, 0.01f);
  EXPECT_EQ(stored.axisLetterY, 'Y');
  EXPECT_EQ(uint32_t(stored.baudRate), 9600u);
  EXPECT_EQ(GetMachineTypeName(current), "Roland 2D");

  // The same type again stores nothing and applies nothing.
  record_.maxFeed = 1.5f;
  Play(ClickTypeEntry(5));
  RunMachineTypeMenu(record_, current, false);
  EXPECT_EQ(current, 10);
  EXPECT_FLOAT_EQ(record_.maxFeed, 1.5f);
  EXPECT_FLOAT_EQ(Stored().maxFeed, 3.0f);

  // Opened for a fixed type, the menu does not even open: a box says why,
  // naming the type.
  Play("key Enter\n" + ClickTypeEntry(1));
  RunMachineTypeMenu(record_, current, true);
  EXPECT_EQ(current, 10);
  EXPECT_EQ(Stored().machineType, 10);
  const std::vector<std::string> boxes = uitest::TranscriptBoxes(Transcript());
  ASSERT_EQ(boxes.size(), 1u) << Transcript();
  EXPECT_NE(boxes[0].find(uitest::TranscriptMessage(4772)), std::string::npos) << boxes[0];
  EXPECT_NE(boxes[0].find("Roland 2D"), std::string::npos) << boxes[0];
}

TEST_F(MachineDialog, TheVhfEntryWhileVhfIsTheTypeChangesTheCopyAloneAndShowsTheNote) {
  UseType(4);
  record_.baudRate = 4800;
  for (TToolPlace& place : record_.toolPlaces) place.length = 3.0f;
  VhfInitPending = false;
  uint8_t current = 4;
  Play(ClickTypeEntry(3) + "key Enter\n");
  RunMachineTypeMenu(record_, current, false);
  EXPECT_TRUE(VhfInitPending);
  EXPECT_EQ(uint32_t(record_.baudRate), 19200u);
  EXPECT_FLOAT_EQ(record_.toolPlaces[0].length, 1.0f);
  EXPECT_FLOAT_EQ(record_.toolPlaces[98].length, 1.0f);
  const TMachineRecord stored = Stored();
  EXPECT_EQ(uint32_t(stored.baudRate), 9600u) << "nothing stored";
  EXPECT_EQ(stored.axisLetterY, 'Y') << "no presets";
  EXPECT_NE(Transcript().find("Die vhf-Steuerung braucht vor dem"), std::string::npos) << Transcript();

  // From a Gravograph the vhf entry is a type change with the vhf presets
  // and tool lengths of 1.0.
  UseType(8);
  for (TToolPlace& place : record_.toolPlaces) place.length = 3.0f;
  StoreMachineRecord(record_);
  current = 8;
  Play(ClickTypeEntry(3) + "key Enter\n");
  RunMachineTypeMenu(record_, current, false);
  EXPECT_EQ(current, 4);
  const TMachineRecord changed = Stored();
  EXPECT_EQ(changed.machineType, 4);
  EXPECT_EQ(changed.axisLetterY, 'y');
  EXPECT_FLOAT_EQ(changed.stepZ, 0.001f);
  EXPECT_FLOAT_EQ(changed.toolPlaces[50].length, 1.0f);
}

// A settings file of another type changes the record's type, not the menu's:
// the menu's type decides what a choice changes.
TEST_F(MachineDialog, TheMenusTypeDecidesWhetherAChoiceIsATypeChange) {
  UseType(0);
  record_.machineType = 10;  // as loaded from a file
  uint8_t current = 0;
  Play(ClickTypeEntry(1));
  RunMachineTypeMenu(record_, current, false);
  EXPECT_EQ(current, 0);
  EXPECT_EQ(record_.machineType, 10) << "the same type as the menu's: nothing changes";
  Play(ClickTypeEntry(5));
  RunMachineTypeMenu(record_, current, false);
  EXPECT_EQ(current, 10);
  EXPECT_EQ(Stored().machineType, 10);
  EXPECT_FLOAT_EQ(Stored().maxFeed, 3.0f) << "Roland 2D presets applied";
}

// --- the axis page ----------------------------------------------------------------------------------

TEST(MachineAxisEntries, SignAndLetterGiveTheLetterAndItsDirection) {
  const struct {
    const char* entry;
    bool accepted;
    char letter;
  } kCases[] = {
      {"-y", true, 'y'}, {"-Y", true, 'y'}, {"+X", true, 'X'}, {"+x", true, 'X'}, {"-a", true, 'a'},
      {"+Z", true, 'Z'}, {"Y", false, 0},   {"y", false, 0},   {"", false, 0},    {"+B", false, 0},
      {"*X", false, 0},  {"X+", false, 0},  {"+XY", false, 0}, {"+ ", false, 0},
  };
  for (const auto& c : kCases) {
    char letter = 0;
    EXPECT_EQ(ParseAxisEntry(c.entry, letter), c.accepted) << c.entry;
    if (c.accepted) {
      EXPECT_EQ(letter, c.letter) << c.entry;
    }
  }
  const struct {
    const char* letters;
    bool valid;
  } kSets[] = {
      {"XY", true}, {"yX", true}, {"XX", false}, {"Xx", false}, {"XZ", false}, {"AY", false},
      {"XYZ", true}, {"zYx", true}, {"XYA", false}, {"XyY", false},
      {"XYZA", true}, {"AZYX", true}, {"XYZz", false},
  };
  for (const auto& s : kSets)
    EXPECT_EQ(IsAxisAssignmentValid(s.letters, int(std::strlen(s.letters))), s.valid) << s.letters;
}

TEST_F(MachineDialog, TheAxisPageComesBackUntilTheEntriesAreUsable) {
  UseType(0);
  // "+X" twice, then "Y" alone, are refused; "+X" and "-y" are taken.
  Play(Retype("+X", 2) + "key Enter\n" + Retype("+X", 2) + "key Enter\n" +  //
       "key Enter\n" + Retype("Y", 2) + "key Enter\n" +                    //
       "key Enter\n" + Retype("-y", 2) + "key Enter\n");
  EditAxisPage(record_, 0);
  EXPECT_EQ(record_.axisLetterX, 'X');
  EXPECT_EQ(record_.axisLetterY, 'y');
  EXPECT_EQ(record_.axisLetterZ, 'Z') << "hidden for type 0";
  EXPECT_EQ(Stored().axisLetterY, 'y');

  // Esc after a refused entry leaves the letters as they were.
  Play(Retype("+Q", 2) + "key Enter\nkey Enter\nkey Esc\n");
  EditAxisPage(record_, 0);
  EXPECT_EQ(record_.axisLetterX, 'X');
  EXPECT_EQ(record_.axisLetterY, 'y');
}

// --- the travel page and its step picker -----------------------------------------------------------

// The lists of types 2 and 5: a spindle pitch over the steps per turn, and
// one millimetre over the motor's number in brackets.
TEST(MachineStepPicker, TheListsOfTypes2And5GiveTheStepTheirCaptionsName) {
  const TStepChoice* list = nullptr;
  const int pitches = GetStepPickerList(2, list);
  ASSERT_EQ(pitches, 8);
  std::set<std::string> seen;
  for (int i = 0; i < pitches; ++i) {
    double pitch = 0, steps = 0;
    ASSERT_EQ(std::sscanf(list[i].caption, "%lf mm / %lf Schr.", &pitch, &steps), 2) << list[i].caption;
    EXPECT_DOUBLE_EQ(list[i].step, pitch / steps) << list[i].caption;
    seen.insert(list[i].caption);
  }
  EXPECT_EQ(seen.size(), 8u);
  const int motors = GetStepPickerList(5, list);
  ASSERT_EQ(motors, 4);
  for (int i = 0; i < motors; ++i) {
    std::string number = std::strchr(list[i].caption, '(') + 1;
    number = number.substr(0, number.find(')'));
    for (char& c : number)
      if (c == ',') c = '.';
    EXPECT_DOUBLE_EQ(list[i].step, 1.0 / std::atof(number.c_str())) << list[i].caption;
  }
  for (uint8_t type : {0, 1, 4, 6, 7, 8, 10}) EXPECT_EQ(GetStepPickerList(type, list), 0) << int(type);
}

TEST_F(MachineDialog, ThePickKeyOnAStepFieldPicksTheStepAndShowsThePageAgain) {
  // Type 2 shows X, Y, Z travel, then the X, Y, Z steps: line 4 is the X step.
  UseType(2);
  TPopupList pitches;
  BuildStepPicker(pitches, 2);
  // The picker opens at the mouse, which the script puts where the test expects it.
  Play("move " + std::to_string(kMouseX) + " " + std::to_string(kMouseY) + "\nkey Down\nkey Down\nkey Down\nkey F2\n" +
       ClickPopupEntry(pitches, 3) + "key F1\n");
  EditTravelPage(record_, 2);
  EXPECT_FLOAT_EQ(record_.stepX, 0.00125f);
  EXPECT_FLOAT_EQ(Stored().stepX, 0.00125f);

  // Type 9 takes 0.01 at once; Esc on the page shown again discards it.
  UseType(9);
  record_.stepY = 0.2f;
  StoreMachineRecord(record_);
  Play("key Down\nkey Down\nkey Down\nkey Down\nkey F2\nkey Esc\n");
  EditTravelPage(record_, 9);
  EXPECT_FLOAT_EQ(record_.stepY, 0.2f);
  Play("key Down\nkey Down\nkey Down\nkey Down\nkey F2\nkey F1\n");
  EditTravelPage(record_, 9);
  EXPECT_FLOAT_EQ(Stored().stepY, 0.01f);
}

// The pick key on the option after the steps is no step field, also where
// the A step before it is hidden.
TEST_F(MachineDialog, ThePickKeyOnTheWorkAreaOptionPicksNoStep) {
  UseType(0);
  record_.stepA = 0.5f;
  record_.workAreaX = 400.0f;
  StoreMachineRecord(record_);
  Play("text 450\nkey Enter\nkey Down\nkey Down\nkey Down\nkey Down\nkey Down\nkey F2\n");
  EditTravelPage(record_, 0);
  EXPECT_FLOAT_EQ(record_.stepA, 0.5f);
  EXPECT_FLOAT_EQ(Stored().workAreaX, 450.0f) << "the page ended with its change stored";
}

// --- the machine page --------------------------------------------------------------------------------

TEST_F(MachineDialog, SwitchingTheToolChangerOffTakesToolLengthsFromAnEmptyTable) {
  UseType(0);
  record_.toolPlaceCount = 6;
  record_.toolLengthMethod = 1;
  record_.toolChangerCheck = 'J';
  for (TToolPlace& place : record_.toolPlaces) place.length = 2.5f;
  StoreMachineRecord(record_);
  // Type 0: speed output, rapid, max feed, surface option, offset, jog interval, places.
  const std::string toPlaces = "key Down\nkey Down\nkey Down\nkey Down\nkey Down\nkey Down\n";
  Play(toPlaces + "text 0\nkey Esc\n");
  EditMachinePage(record_, 0);
  EXPECT_EQ(record_.toolPlaceCount, 6);
  Play(toPlaces + "text 0\nkey F1\n");
  EditMachinePage(record_, 0);
  const TMachineRecord stored = Stored();
  EXPECT_EQ(stored.toolPlaceCount, 0);
  EXPECT_EQ(stored.toolLengthMethod, 3);
  EXPECT_EQ(stored.toolChangerCheck, 'N');
  EXPECT_FLOAT_EQ(stored.toolPlaces[0].length, 0.0f);
  EXPECT_FLOAT_EQ(stored.toolPlaces[98].length, 0.0f);
}

// --- the park page -----------------------------------------------------------------------------------

TEST_F(MachineDialog, TheParkPageZeroesHiddenAxesAndTeachesOnThePickKey) {
  UseType(0);
  record_.homeX = 10.0f;
  record_.homeZ = 5.0f;
  record_.homeA = 90.0f;
  StoreMachineRecord(record_);
  Play("key Esc\n");
  EditParkPage(record_, 0);
  EXPECT_FLOAT_EQ(record_.homeX, 10.0f);
  EXPECT_FLOAT_EQ(record_.homeZ, 0.0f) << "hidden for type 0, also after Esc";
  EXPECT_FLOAT_EQ(record_.homeA, 0.0f);
  EXPECT_FLOAT_EQ(Stored().homeZ, 5.0f) << "Esc stores nothing";
  EXPECT_EQ(Transcript().find("nicht verf"), std::string::npos);

  // The pick key on the X field positions the machine and stores the page:
  // the jog window's position comes back into the park fields, and the park
  // question's Yes goes to the place just taught.
  struct TMoveDriver final : public TMachineDriver {
    std::vector<std::array<float, 3>> moves;
    void MoveTo(TMachineRecord&, bool, float x, float y, float z) override { moves.push_back({x, y, z}); }
  } driver;
  TMachineDriver* const keptDriver = SetMachineDriver(0, &driver);
  const TJogWindowProc keptJog = PositioningJogWindow;
  PositioningJogWindow = [](const std::string&, const std::string&, float& x, uint8_t, uint8_t, TMachineRecord&,
                            float&, float&, float& y) {
    x = 42.0f;
    y = 43.0f;
  };
  record_.spindleTool = record_.currentTool;
  Play("key Down\nkey F2\nkey y\n");
  EditParkPage(record_, 0);
  PositioningJogWindow = keptJog;
  SetMachineDriver(0, keptDriver);
  EXPECT_FLOAT_EQ(Stored().homeX, 42.0f) << Transcript();
  EXPECT_FLOAT_EQ(Stored().homeY, 43.0f);
  EXPECT_FLOAT_EQ(Stored().homeZ, 0.0f);
  const std::vector<std::array<float, 3>> park = {{42.0f, 43.0f, 0.0f}, {42.0f, 43.0f, 0.0f}};
  EXPECT_EQ(driver.moves, park) << "up at the new park place, then down to its Z";
  EXPECT_FLOAT_EQ(Stored().lastPositionX, 42.0f);

  // A Roland 2D is not positioned from the page.
  const std::string before = Transcript();
  UseType(10);
  Play("key Down\nkey F2\n");
  EditParkPage(record_, 10);
  EXPECT_EQ(Transcript(), before);
}

// --- the serial page ---------------------------------------------------------------------------------

TEST_F(MachineDialog, TheSerialPageRefusesAnUnknownParityAndKeepsShownValuesOnEsc) {
  UseType(0);
  // Port, baud rate, parity, stop bits, data bits, handshake, pause.
  Play("key Enter\nkey Enter\n" + Retype("x", 1) + "key F1\n" +  //
       "key Enter\nkey Enter\n" + Retype("o", 1) + "key Enter\nkey Enter\nkey Enter\ntext 3\nkey F1\n");
  EditSerialSettings(record_, 0);
  TMachineRecord stored = Stored();
  EXPECT_EQ(stored.parity, 'O');
  EXPECT_EQ(stored.handshake, 3);
  EXPECT_EQ(stored.dataBits, 7) << "the type's preset";

  // Esc keeps what the page shows as it was.
  Play("key Esc\n");
  EditSerialSettings(record_, 0);
  EXPECT_EQ(record_.handshake, 3);
  EXPECT_EQ(record_.parity, 'O');

  // A Gravograph's frame is fixed: it is preset also when the page is left
  // with Esc, while the baud rate it shows stays.
  UseType(8);
  record_.baudRate = 4800;
  Play("key Esc\n");
  EditSerialSettings(record_, 8);
  EXPECT_EQ(record_.parity, 'O');
  EXPECT_EQ(record_.dataBits, 8);
  EXPECT_EQ(record_.handshake, 1);
  EXPECT_EQ(uint32_t(record_.baudRate), 4800u);
  // Port 0 (the export file) is taken.
  Play("text 0\nkey F1\n");
  EditSerialSettings(record_, 8);
  EXPECT_EQ(Stored().comPort, 0);
  EXPECT_EQ(uint32_t(Stored().baudRate), 19200u);
}

// --- settings files ----------------------------------------------------------------------------------

TEST_F(MachineDialog, ASettingsFileIsLoadedOnlyWhenItIsOneRecordLong) {
  TMachineRecord other = record_;
  other.machineType = 9;
  other.workAreaX = 123.0f;
  const std::string bytes(reinterpret_cast<const char*>(&other), sizeof other);
  for (size_t size : {size_t(0), sizeof other - 1, sizeof other + 1}) {
    WriteHostFile(screen_.Dir() / "M.PAM", std::string(bytes + "\x01").substr(0, size));
    const size_t boxes = Transcript().size();
    Play("key Enter\n");
    EXPECT_FALSE(LoadMachineSettingsFile(Dos("M.PAM"), record_)) << size;
    EXPECT_EQ(record_.machineType, 2) << size;
    const std::string box = Transcript().substr(boxes);
    EXPECT_NE(box.find("falsche Gr"), std::string::npos) << box;
    EXPECT_NE(box.find(Caption(kMsgMachineSettingsTitle)), std::string::npos) << box;
    EXPECT_NE(box.find("nicht geladen"), std::string::npos) << box;
  }
  WriteHostFile(screen_.Dir() / "M.PAM", bytes);
  EXPECT_TRUE(LoadMachineSettingsFile(Dos("M.PAM"), record_));
  EXPECT_EQ(0, std::memcmp(&record_, &other, sizeof other));

  record_.homeY = 42.0f;
  EXPECT_TRUE(SaveMachineSettingsFile(Dos("S.PAM"), record_));
  const std::string saved = ReadHostFile(screen_.Dir() / "S.PAM");
  ASSERT_EQ(saved.size(), 4075u);
  EXPECT_EQ(0, std::memcmp(saved.data(), &record_, sizeof record_));
}

// A damaged settings file: a step of 0 (divided by in the drivers), an
// empty travel and NaN speeds. For every machine type it loads with one box
// that names the file and the fields, those fields get the type's defaults
// and the rest stays as the file had it; a cutter and a Roland driven with
// the loaded record send whole step numbers of the defaults' steps.
TEST_F(MachineDialog, ADamagedSettingsFileLoadsWithTheDefaultsInPlaceAndAMessageNamingIt) {
  for (uint8_t type = 0; type < kMachineTypeCount; ++type) {
    SCOPED_TRACE(int(type));
    TMachineRecord defaults;
    SetMachineDefaults(defaults);
    ChooseMachineType(defaults, type);
    TMachineRecord damaged = defaults;
    damaged.workAreaX = 123.0f;  // a value of the file's own, within its limits
    damaged.stepX = 0.0f;
    damaged.workAreaY = 0.0f;
    damaged.maxFeed = NAN;
    damaged.rapidFeed = -NAN;
    damaged.homeA = INFINITY;
    WriteHostFile(screen_.Dir() / "M.PAM", std::string(reinterpret_cast<const char*>(&damaged), sizeof damaged));
    const size_t boxes = Transcript().size();
    Play("key Enter\n");
    ASSERT_TRUE(LoadMachineSettingsFile(Dos("M.PAM"), record_));
    const std::string box = Transcript().substr(boxes);
    EXPECT_NE(box.find(" Maschineneinstellungen\\nDatei: " + Dos("M.PAM") + "\\n"), std::string::npos) << box;
    for (int16_t caption : {858, 859, 870, 873, 882}) EXPECT_NE(box.find(Caption(caption)), std::string::npos) << caption;
    // Packed fields are compared as values (no reference to a misaligned float).
    EXPECT_EQ(int(record_.machineType), int(type));
    EXPECT_FLOAT_EQ(float(record_.workAreaX), 123.0f);
    EXPECT_EQ(float(record_.stepX), float(defaults.stepX));
    EXPECT_EQ(float(record_.workAreaY), float(defaults.workAreaY));
    EXPECT_EQ(float(record_.maxFeed), float(defaults.maxFeed));
    EXPECT_EQ(float(record_.rapidFeed), float(defaults.rapidFeed));
    EXPECT_EQ(float(record_.homeA), float(defaults.homeA));
    // Checked once: the mended record has nothing more to replace.
    TMachineRecord again = record_;
    EXPECT_TRUE(RepairMachineRecordValues(again).empty());
  }
  // Driven with a loaded record: "ZM" x, y, z in whole steps of 0.01 mm.
  for (const uint8_t type : {uint8_t(0), uint8_t(9)}) {
    TMachineRecord damaged = record_;
    damaged.machineType = type;
    damaged.stepX = 0.0f;
    damaged.stepY = NAN;
    damaged.maxFeed = NAN;
    WriteHostFile(screen_.Dir() / "M.PAM", std::string(reinterpret_cast<const char*>(&damaged), sizeof damaged));
    Play("key Enter\n");
    ASSERT_TRUE(LoadMachineSettingsFile(Dos("M.PAM"), record_));
    torvtest::TFakeSerialLine line;
    torvtest::TFakeSerialSetup setup(line);
    record_.comPort = 1;
    OpenMachine(record_, nullptr);
    MoveTo(record_, false, 10.0f, 5.0f, 1.0f);
    const std::string sent = line.SentText();
    EXPECT_NE(sent.find(type == 0 ? "ZM1000,500,100;" : "Z 1000 500 -100"), std::string::npos) << sent;
    EXPECT_EQ(sent.find_first_of("in"), std::string::npos) << "no inf, no nan: " << sent;
    CloseMachine(record_, true);
  }
}

TEST_F(MachineDialog, TheFileMenuLoadsIntoTheRecordAndResetsToTheDefaults) {
  UseType(5);
  TMachineRecord other = record_;
  other.workAreaY = 222.0f;
  std::filesystem::create_directories(screen_.Dir() / "sets");
  WriteHostFile(screen_.Dir() / "sets" / "K.PAM", std::string(reinterpret_cast<const char*>(&other), sizeof other));
  TPopupList menu;
  BuildMachineSettingsFileMenu(menu, 5);
  EXPECT_EQ(menu.captions[2], Caption(kMsgMachineFileParameter) + " " + Caption(kMsgMachineFileReset));
  EXPECT_EQ(menu.captions[3], Caption(kMsgControllerFlagsCaption));
  Play(ClickPopupEntry(menu, 1) + "text " + Dos("sets/K.PAM") + "\nkey Enter\n");
  RunMachineSettingsFileMenu(record_, 5);
  EXPECT_FLOAT_EQ(record_.workAreaY, 222.0f);
  EXPECT_FLOAT_EQ(Stored().workAreaY, 222.0f);
  EXPECT_EQ(ReadParamNameBlock(kMachineFileFolderBlock), Dos("sets") + "\\");

  // Reset: "No" keeps the record, "Yes" writes the defaults.
  record_.homeX = 5.0f;
  BuildMachineSettingsFileMenu(menu, 5);
  Play(ClickPopupEntry(menu, 3) + "key n\n");
  RunMachineSettingsFileMenu(record_, 5);
  EXPECT_FLOAT_EQ(record_.homeX, 5.0f);
  Play(ClickPopupEntry(menu, 3) + "key y\n");
  RunMachineSettingsFileMenu(record_, 5);
  TMachineRecord defaults;
  SetMachineDefaults(defaults);
  EXPECT_EQ(0, std::memcmp(&record_, &defaults, sizeof defaults));
  EXPECT_EQ(0, std::memcmp(&ParamImage->bytes[GetParamBlockOffset(kMachineBlock)], &defaults, sizeof defaults));
}

TEST_F(MachineDialog, ControllerFlagsOfAnotherLengthThanFifteenAreRefused) {
  UseType(5);
  TPopupList menu;
  BuildMachineSettingsFileMenu(menu, 5);
  std::string backspaces;
  for (int i = 0; i < 16; ++i) backspaces += "key Backspace\n";
  Play(ClickPopupEntry(menu, 4) + backspaces + "text 0101\nkey F1\nkey Enter\n");
  RunMachineSettingsFileMenu(record_, 5);
  EXPECT_EQ(UsedControllerFlags(record_), "111111111111111");
  EXPECT_NE(Transcript().find(GetMessageText(kMsgControllerFlagsLength, -39)), std::string::npos) << Transcript();
  Play(ClickPopupEntry(menu, 4) + backspaces + "text 010101010101010\nkey F1\n");
  RunMachineSettingsFileMenu(record_, 5);
  EXPECT_EQ(UsedControllerFlags(record_), "010101010101010");
  EXPECT_EQ(UsedControllerFlags(Stored()), "111111111111111") << "the entry stores nothing";
}

// The window opens on the machine tab with its page's form running: what is
// typed at once goes into the page's first field, F1 stores it and a second
// F1 leaves the tabs.
TEST_F(MachineDialog, TheMachinePageRunsAsTheWindowOpens) {
  UseType(2);
  record_.spindleSpeedOutput = 7;
  StoreMachineRecord(record_);
  Play(Retype("50", 10) + "key F1\nkey F1\n");
  RunMachineSettingsDialog(record_, 2);
  EXPECT_EQ(record_.spindleSpeedOutput, 50);
  EXPECT_EQ(Stored().spindleSpeedOutput, 50);
}

// --- the whole road ----------------------------------------------------------------------------------

// "MIMAKI" from the type menu, then the serial page of the settings dialog:
// port 1 with XON/XOFF; block 22 of "TORV.PAR" holds them afterwards.
TEST_F(MachineDialog, ChoosingMimakiAndItsSerialSettingsReachesTheParameterFile) {
  record_.comPort = 3;
  UseType(2);
  uint8_t current = 2;
  Play(ClickTypeEntry(1));
  RunMachineTypeMenu(record_, current, false);
  ASSERT_EQ(current, 0);
  Play("key Esc\n" + ClickTab(4) + "text 1\nkey Enter\nkey Enter\nkey Enter\nkey Enter\nkey Enter\ntext 3\nkey F1\nkey Esc\n");
  RunMachineSettingsDialog(record_, current);
  ASSERT_TRUE(SaveParamFileSafely());
  const std::string params = ReadHostFile(screen_.Dir() / "TORV.PAR");
  ASSERT_EQ(params.size(), size_t(kParamImageSize));
  const char* block = params.data() + GetParamBlockOffset(kMachineBlock);
  EXPECT_EQ(block[0], 0);    // MIMAKI
  EXPECT_EQ(block[369], 1);  // COM1
  EXPECT_EQ(block[377], 3);  // XON/XOFF
  uint32_t baud = 0;
  std::memcpy(&baud, block + 370, 4);
  EXPECT_EQ(baud, 9600u);
  EXPECT_EQ(block[374], 'E');
  EXPECT_EQ(block[376], 7);
  EXPECT_EQ(std::string(block + 365, 4), "XYZA");
}

}  // namespace

}  // namespace machine_settings_dialog_test

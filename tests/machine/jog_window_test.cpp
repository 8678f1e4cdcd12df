// The jog window in the headless window, driven by scripted keys and clicks,
// with a recording driver behind the machine type: where steps stop, which
// way reversed axes go, the timing of a held button and of the cutter's
// repeated send, how OK, cancel and the mode functions end, and what reaches
// the machine.
#include "machine/jog_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "frame/codepage.h"
#include "frame/messages.h"
#include "frame/program_state.h"
#include "frame/system_services.h"
#include "frame/window_draw.h"
#include "machine/machine_driver.h"
#include "platform/files.h"
#include "tests/ui/paced_script.h"
#include "tests/ui/ui_screen.h"
#include "ui/common_dialogs.h"

namespace jog_window_test {

namespace {

// Button centres on the 1024 x 768 screen of the tests: the window's top
// left corner is (688, 52), the buttons start at px = 692, py = 164; the XY
// grid has its cells of 52 x 46 from (694, 191), the Z/A grid from (862, 191).
constexpr const char* kButton9 = "824 260";   // X +1
constexpr const char* kButton16 = "940 214";  // Z -1
constexpr const char* kEscAlone = "772 360";  // "Esc" without a mode function
constexpr const char* kModeButton = "746 360";
constexpr const char* kOkWithMode = "970 360";
constexpr const char* kTakeX = "940 104";

struct TMove {
  float x, y, z;
  uint32_t tick;
};

class TJogDriver final : public TMachineDriver {
 public:
  std::vector<TMove> moves;
  std::vector<std::string> calls;  // in order; moves as "Move"
  bool features[3] = {false, false, false};
  std::deque<bool> reads;  // answers of the position reads; none left: no answer
  float readX = 0, readY = 0;
  float toolLength = -1.0f;
  uint16_t statusAtManualMode = 0;

  void MoveTo(TMachineRecord&, bool rapid, float x, float y, float z) override {
    EXPECT_TRUE(rapid);
    moves.push_back({x, y, z, GetTickMs()});
    calls.push_back("Move");
  }
  void StopSpindle(TMachineRecord&) override { calls.push_back("StopSpindle"); }
  bool HasMachineFeature(TMachineRecord&, uint16_t feature) override { return feature < 3 && features[feature]; }
  void BeginManualMode(TMachineRecord&) override {
    calls.push_back("Begin");
    MachineStatus = statusAtManualMode;
  }
  bool ReadManualPosition(TMachineRecord&, float& x, float& y) override {
    calls.push_back("Read");
    const bool answered = !reads.empty() && reads.front();
    if (!reads.empty() && reads.size() > 1) reads.pop_front();
    if (answered) {
      x = readX;
      y = readY;
    }
    return answered;
  }
  void EndManualMode(TMachineRecord&) override { calls.push_back("End"); }
  float MeasureToolLength(TMachineRecord&) override {
    calls.push_back("Measure");
    return toolLength;
  }
  int Count(const std::string& call) const {
    int n = 0;
    for (const std::string& c : calls) n += c == call;
    return n;
  }
};

uint32_t PixelOf(int colour) { return plat::PixelFromColorRef(GetColorRef(colour)); }

int CountPixels(int x1, int y1, int x2, int y2, uint32_t pixel) {
  int n = 0;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) n += uitest::TScreen::PixelAt(x, y) == pixel;
  return n;
}

struct TAxes {
  float x, y, z, a;
};

class JogWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    SetMachineDefaults(machine_);  // work area 480 x 300 x 60, A 360, axis letters "XYZA"
    UseType(7);
    MachineStatus = 0;
    MachinePlace = TMachinePlace{};
    AbortFlag = 0;
    // As after the start: texts reach the system in the Windows code page.
    keptConversion_ = CodePageConversion;
    CodePageConversion = 1;
  }
  void TearDown() override {
    CodePageConversion = keptConversion_;
    SetMachineDriver(machine_.machineType, nullptr);
    MachineStatus = 0;
    AbortFlag = 0;
  }
  void UseType(uint8_t type) {
    SetMachineDriver(machine_.machineType, nullptr);
    machine_.machineType = type;
    SetMachineDriver(type, &driver_);
  }
  // Runs the window over the paced script from start; the values it hands back.
  TAxes Run(const std::string& script, TAxes start, uint8_t flags = kJogAxesAll, uint8_t mode = kJogModeNone) {
    uitest::NewScript(screen_, script);
    return RunOn(start, flags, mode);
  }
  // The same over a script as it stands (timing tests).
  TAxes RunTimed(const std::string& script, TAxes start, uint8_t flags = kJogAxesAll, uint8_t mode = kJogModeNone) {
    uitest::Script(screen_, script);
    return RunOn(start, flags, mode);
  }
  TAxes RunOn(TAxes v, uint8_t flags, uint8_t mode) {
    RunJogWindow("Test", "Input XYZ", v.x, flags, mode, machine_, v.a, v.z, v.y);
    return v;
  }
  std::vector<std::string> MessageBoxes() const {
    std::vector<std::string> boxes;
    const std::string t = screen_.ReadFile("transcript.txt");
    size_t at = 0;
    while ((at = t.find("msgbox|", at)) != std::string::npos) {
      const size_t end = t.find('\n', at);
      boxes.push_back(t.substr(at, end - at));
      at = end;
    }
    return boxes;
  }
  // A message text as the transcript has it (UTF-8); an empty one would let
  // every search for it pass.
  static std::string Text(int16_t number) {
    const std::string dos = GetMessageText(number, -39);
    EXPECT_FALSE(dos.empty()) << number;
    std::string text;
    for (char c : dos) {
      const uint8_t ansi = MapOemCharToAnsi(uint8_t(c));
      if (ansi < 0x80) {
        text += char(ansi);
      } else {
        text += char(0xC0 | (ansi >> 6));
        text += char(0x80 | (ansi & 0x3F));
      }
    }
    return text;
  }

  uitest::TScreen screen_;
  TMachineRecord machine_{};
  TJogDriver driver_;
  uint8_t keptConversion_ = 0;
};

void ExpectAxes(const TAxes& got, const TAxes& want) {
  EXPECT_FLOAT_EQ(got.x, want.x);
  EXPECT_FLOAT_EQ(got.y, want.y);
  EXPECT_FLOAT_EQ(got.z, want.z);
  EXPECT_FLOAT_EQ(got.a, want.a);
}

TEST_F(JogWindow, StepsStopAtZeroAndLandOnTheMaximum) {
  struct TCase {
    const char* keys;  // one key a line; every case takes all four axes over and ends with OK
    TAxes start, want;
  };
  // Steps of 2 mm unless "+" / "-" change them; work area 480 x 300 x 60, A 360.
  const TCase cases[] = {
      {"key 4\nkey 4", {1, 5, 5, 5}, {0, 5, 5, 5}},
      {"key 6\nkey 6", {479, 5, 5, 5}, {480, 5, 5, 5}},
      {"key 8\nkey 6", {5, 299.5f, 5, 5}, {7, 300, 5, 5}},
      {"key 2\nkey 6", {5, 0, 5, 5}, {7, 0, 5, 5}},
      {"key 9\nkey 3", {479, 0, 5, 5}, {480, 0, 5, 5}},  // up and right, then down and right
      {"key Right\nkey Up", {479, 299, 5, 5}, {480, 300, 5, 5}},
      {"key R\nkey 2\nkey 6", {5, 5, 59, 359}, {5, 5, 60, 360}},
      {"key R\nkey 8\nkey 4", {5, 5, 1, 0}, {5, 5, 0, 0}},
      {"key +\nkey +\nkey +\nkey 6\nkey 8", {470, 295, 5, 5}, {480, 300, 5, 5}},  // 20 mm
      // The index stops at 0 (0.01 mm) and at 13 (200 mm, not 500).
      {"key -\nkey -\nkey -\nkey -\nkey -\nkey -\nkey -\nkey -\nkey 6", {1, 5, 5, 5}, {1.01f, 5, 5, 5}},
      {"key +\nkey +\nkey +\nkey +\nkey +\nkey +\nkey +\nkey +\nkey 6", {100, 5, 5, 5}, {300, 5, 5, 5}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.keys);
    driver_.moves.clear();
    const TAxes got = Run(std::string(c.keys) + "\nkey X\nkey Y\nkey Z\nkey A\nkey E", c.start);
    ExpectAxes(got, c.want);
    EXPECT_EQ(AbortFlag, 0);
    ASSERT_GE(driver_.moves.size(), 3u);
    // The target last sent, before the closing lift to Z 0.
    const TMove& last = driver_.moves[driver_.moves.size() - 2];
    EXPECT_FLOAT_EQ(last.x, c.want.x);
    EXPECT_FLOAT_EQ(last.y, c.want.y);
    EXPECT_FLOAT_EQ(last.z, c.want.z);
  }
}

TEST_F(JogWindow, AnAxisWithItsOwnLowerCaseLetterGoesTheOtherWay) {
  struct TCase {
    char TMachineRecord::*letter;
    char lowerCase;
    const char* keys;  // the key that raises the axis, then the one that lowers it
    TAxes want;
  };
  const TCase cases[] = {
      {&TMachineRecord::axisLetterX, 'x', "key 6\nkey 6\nkey 4", {8, 10, 10, 10}},
      {&TMachineRecord::axisLetterY, 'y', "key 8\nkey 8\nkey 2", {10, 8, 10, 10}},
      {&TMachineRecord::axisLetterZ, 'z', "key R\nkey 2\nkey 2\nkey 8", {10, 10, 8, 10}},
      {&TMachineRecord::axisLetterA, 'a', "key R\nkey 6\nkey 6\nkey 4", {10, 10, 10, 8}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.keys);
    SetMachineDefaults(machine_);
    machine_.machineType = 7;
    machine_.*c.letter = c.lowerCase;
    const TAxes got = Run(std::string(c.keys) + "\nkey X\nkey Y\nkey Z\nkey A\nkey E", {10, 10, 10, 10});
    ExpectAxes(got, c.want);
  }
}

TEST_F(JogWindow, AHeldButtonStepsOnceWaitsThenRepeats) {
  const TAxes got = RunTimed(
      "wait 20\npress " + std::string(kButton9) + " left\nwait 2000\nrelease " + kButton9 +
          " left\nwait 20\nkey X\nwait 20\nkey E\nwait 100\n",
      {0, 5, 5, 5});
  // Moves: the lift to Z 0 and the target at the start, the steps, the
  // closing lift.
  ASSERT_GE(driver_.moves.size(), 4u);
  const std::vector<TMove> steps(driver_.moves.begin() + 2, driver_.moves.end() - 1);
  ASSERT_GE(steps.size(), 3u);
  for (size_t i = 0; i < steps.size(); ++i) EXPECT_FLOAT_EQ(steps[i].x, 2.0f * float(i + 1)) << i;
  EXPECT_FLOAT_EQ(got.x, steps.back().x);
  EXPECT_GE(steps[1].tick - steps[0].tick, 800u);
  EXPECT_LT(steps[1].tick - steps[0].tick, 830u);
  for (size_t i = 2; i < steps.size(); ++i) {
    EXPECT_GE(steps[i].tick - steps[i - 1].tick, 50u) << i;
    EXPECT_LT(steps[i].tick - steps[i - 1].tick, 60u) << i;
  }
  // Two seconds: one step, 0.8 s, then about 24 steps of 0.05 s.
  EXPECT_GE(steps.size(), 21u);
  EXPECT_LE(steps.size(), 26u);
}

TEST_F(JogWindow, TypedLettersWithTheCodesOfCursorKeysDoNotJog) {
  // "G" to "Q" share their codes with the scan codes of Home, Up, PgUp,
  // Left, Right, End, Down and PgDn.
  const TAxes got = Run("key g\nkey h\nkey i\nkey k\nkey m\nkey o\nkey p\nkey q\nkey Left\nkey X\nkey E",
                        {10, 20, 30, 40});
  ExpectAxes(got, {8, 20, 30, 40});
  EXPECT_EQ(driver_.moves.size(), 4u);  // lift, target, the one step, closing lift
}

TEST_F(JogWindow, AClickMakesOneStep) {
  const TAxes got = RunTimed("wait 20\nclick " + std::string(kButton9) + "\nwait 300\nclick " + kTakeX +
                                 "\nwait 300\nkey E\nwait 100\n",
                             {0, 5, 5, 5});
  EXPECT_FLOAT_EQ(got.x, 2.0f);
  EXPECT_EQ(driver_.moves.size(), 4u);  // lift, target, one step, closing lift
}

TEST_F(JogWindow, OkWithoutATakeOverAsksAndNoKeepsTheWindowOpen) {
  const TAxes got = Run("key E\nkey n\nkey 6\nkey X\nkey E", {10, 20, 30, 40});
  ExpectAxes(got, {12, 20, 30, 40});
  EXPECT_EQ(AbortFlag, 0);
  const std::vector<std::string> boxes = MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);  // the second OK has a value taken over
  EXPECT_NE(boxes[0].find(Text(855) + "\\n" + Text(15)), std::string::npos) << boxes[0];
  EXPECT_NE(boxes[0].find("|No"), std::string::npos) << boxes[0];
}

TEST_F(JogWindow, OkAnsweredYesWithoutATakeOverHandsBackTheStartValues) {
  const TAxes got = Run("key 6\nkey 8\nkey E\nkey y", {10, 20, 30, 40});
  ExpectAxes(got, {10, 20, 30, 40});
  EXPECT_EQ(AbortFlag, 0);
  EXPECT_EQ(MessageBoxes().size(), 1u);
}

TEST_F(JogWindow, CancelWritesNothingBackAndSetsTheAbortFlag) {
  struct TCase {
    const char* how;
  };
  const TCase cases[] = {
      {"click 772 360"},         // the "Esc" button
      {"click 300 500 right"},   // the right button anywhere
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.how);
    AbortFlag = 0;
    // Values taken over before the cancel do not come back either.
    const TAxes got = Run(std::string("key 6\nkey X\nkey 8\nkey Y\n") + c.how + "\nkey y", {10, 20, 30, 40});
    ExpectAxes(got, {10, 20, 30, 40});
    EXPECT_EQ(AbortFlag, 1);
    const std::vector<std::string> boxes = MessageBoxes();
    ASSERT_FALSE(boxes.empty());
    EXPECT_NE(boxes.back().find(Text(29)), std::string::npos) << boxes.back();
  }
}

TEST_F(JogWindow, CancelAnsweredNoAndTheEscKeyKeepTheWindowOpen) {
  ErrorCode = 0;
  const TAxes got = Run(std::string("click ") + kEscAlone + "\nkey n\nkey Esc\nkey 6\nkey X\nkey E", {10, 20, 30, 40});
  ExpectAxes(got, {12, 20, 30, 40});
  EXPECT_EQ(AbortFlag, 0);
  EXPECT_EQ(ErrorCode, 0);  // the Esc key left no abort mark behind
}

TEST_F(JogWindow, TheCutterGetsItsTargetAgainEveryRepeatInterval) {
  struct TCase {
    uint8_t type;
    int16_t interval;
    size_t resends;  // in the 2.6 s without input
  };
  // A damaged setting below the dialog's 100 ms is taken as 100, so the port
  // is not flooded.
  const TCase cases[] = {{0, 500, 5}, {0, 300, 8}, {0, 0, 25}, {0, -5, 25}, {7, 500, 0}, {6, 500, 0}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(int(c.type));
    SCOPED_TRACE(c.interval);
    UseType(c.type);
    machine_.jogRepeatInterval = c.interval;
    const uint32_t interval = uint32_t(std::max<int16_t>(c.interval, 100));
    driver_.moves.clear();
    RunTimed(std::string("wait 2600\nclick ") + kEscAlone + "\nkey y\nwait 100\n", {10, 20, 5, 0});
    // The lift to Z 0, the target, the repeats of the target, the closing lift.
    ASSERT_GE(driver_.moves.size(), 3u);
    std::vector<TMove> repeats;
    for (size_t i = 2; i + 1 < driver_.moves.size(); ++i) repeats.push_back(driver_.moves[i]);
    EXPECT_EQ(repeats.size(), c.resends);
    // Each send is due more than the interval after the last; the driver
    // reads the clock a moment later, which may fall into the next millisecond.
    uint32_t last = driver_.moves[1].tick;
    for (size_t i = 0; i < repeats.size(); ++i) {
      const TMove& m = repeats[i];
      EXPECT_FLOAT_EQ(m.x, 10);
      EXPECT_FLOAT_EQ(m.z, 5);
      EXPECT_GE(m.tick - last, interval) << i;
      EXPECT_LT(m.tick - last, interval + 10) << i;
      last = m.tick;
    }
  }
}

TEST_F(JogWindow, ReadBackEndsAfterTheThirdMissWithMessage42) {
  driver_.features[1] = true;
  driver_.reads = {false};
  const TAxes got =
      RunTimed(std::string("wait 20\nclick ") + kModeButton + "\nwait 200\nclick " + kOkWithMode + "\nkey y\nwait 100\n",
               {10, 20, 30, 40}, kJogAxesAll, kJogModeReadBack);
  ExpectAxes(got, {10, 20, 30, 40});
  EXPECT_EQ(driver_.calls, (std::vector<std::string>{"Move", "Move", "Begin", "Read", "Read", "Read", "End", "Move"}));
  // Message 42 stays at character cell (1, 2), red on white, outside the window.
  EXPECT_GT(CountPixels(8, 32, 8 + 8 * 34, 47, PixelOf(12)), 20);
  EXPECT_GT(CountPixels(8, 32, 8 + 8 * 34, 47, PixelOf(261)), 20);
}

TEST_F(JogWindow, ReadBackPutsTheReachedPositionInsideTheWorkAreaAsTarget) {
  driver_.features[1] = true;
  driver_.reads = {true};
  driver_.readX = 500;  // beyond the work area's 480
  driver_.readY = -3;
  const TAxes got = RunTimed(std::string("wait 20\nclick ") + kModeButton + "\nwait 50\nkey X\nwait 20\nkey Y\nwait 20\nclick " +
                                 kModeButton + "\nwait 50\nclick " + kOkWithMode + "\nwait 100\n",
                             {10, 20, 30, 40}, kJogAxesAll, kJogModeReadBack);
  ExpectAxes(got, {480, 0, 30, 40});
  EXPECT_EQ(driver_.Count("Begin"), 1);
  EXPECT_EQ(driver_.Count("End"), 1);
  EXPECT_GT(driver_.Count("Read"), 2);
  // A position reached by hand is not sent back to the machine: the moves
  // are the opening pair and the closing lift.
  ASSERT_EQ(driver_.moves.size(), 3u);
  EXPECT_FLOAT_EQ(driver_.moves[2].x, 480);
  EXPECT_FLOAT_EQ(driver_.moves[2].z, 0);
}

TEST_F(JogWindow, ARefusedManualModeShowsItsMessageAndReadsNothing) {
  driver_.features[1] = true;
  driver_.statusAtManualMode = 3 + 256 * 5;
  const TAxes got = Run(std::string("click ") + kModeButton + "\nkey Enter\nkey E\nkey y", {10, 20, 30, 40}, kJogAxesAll,
                        kJogModeReadBack);
  ExpectAxes(got, {10, 20, 30, 40});
  EXPECT_EQ(driver_.Count("Read"), 0);
  EXPECT_EQ(MachineStatus, 3 + 256 * 5);  // left for the caller to report
  const std::vector<std::string> boxes = MessageBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_NE(boxes[0].find(Text(4820)), std::string::npos) << boxes[0];
  // With a failure pending the closing lift is not sent either.
  EXPECT_EQ(driver_.moves.size(), 2u);
}

TEST_F(JogWindow, AMeasuredToolLengthBecomesTheZToTakeOver) {
  struct TCase {
    float length;
    const char* ending;
    float wantZ;
  };
  const TCase cases[] = {
      {12.5f, "key Z\nkey E", 12.5f},
      {0.0f, "key Z\nkey E", 0.0f},
      {12.5f, "key E\nkey y", 30.0f},  // measured, not taken over
      {-1.0f, "key Z\nkey E\nkey y", 30.0f},  // a failed measurement changes nothing
  };
  machine_.toolLengthMethod = 1;
  driver_.features[2] = true;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.length);
    SCOPED_TRACE(c.ending);
    driver_.toolLength = c.length;
    driver_.calls.clear();
    const TAxes got = Run(std::string("click ") + kModeButton + "\n" + c.ending, {10, 20, 30, 40}, kJogAxesAll,
                          kJogModeToolLength);
    ExpectAxes(got, {10, 20, c.wantZ, 40});
    EXPECT_EQ(driver_.Count("Measure"), 1);
  }
}

TEST_F(JogWindow, AModeFunctionTheMachineLacksIsLeftOut) {
  struct TCase {
    uint8_t mode;
    bool feature1, feature2;
    uint8_t toolLengthMethod;
  };
  const TCase cases[] = {
      {kJogModeReadBack, false, true, 1},
      {kJogModeToolLength, true, false, 1},
      {kJogModeToolLength, true, true, 3},
      {3, true, true, 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(int(c.mode));
    driver_.features[1] = c.feature1;
    driver_.features[2] = c.feature2;
    machine_.toolLengthMethod = c.toolLengthMethod;
    driver_.calls.clear();
    // Without a mode function the place of its button is the "Esc" button.
    const TAxes got = Run(std::string("click ") + kModeButton + "\nkey n\nkey 6\nkey X\nkey E", {10, 20, 30, 40},
                          kJogAxesAll, c.mode);
    ExpectAxes(got, {12, 20, 30, 40});
    EXPECT_EQ(driver_.Count("Begin") + driver_.Count("Measure"), 0);
    const std::vector<std::string> boxes = MessageBoxes();
    ASSERT_FALSE(boxes.empty());
    EXPECT_NE(boxes.back().find(Text(29)), std::string::npos) << boxes.back();
  }
}

TEST_F(JogWindow, ZIsLiftedAtOpenAndCloseUnlessKept) {
  struct TCase {
    uint8_t mode;
    bool lifts;
  };
  for (const TCase& c : {TCase{kJogModeNone, true}, TCase{kJogModeKeepZ, false}}) {
    SCOPED_TRACE(int(c.mode));
    driver_.moves.clear();
    Run("key 6\nkey X\nkey E", {10, 20, 5, 0}, kJogAxesAll, c.mode);
    ASSERT_FALSE(driver_.moves.empty());
    int lifts = 0;
    for (const TMove& m : driver_.moves) lifts += m.z == 0;
    if (c.lifts) {
      EXPECT_EQ(lifts, 2);
      EXPECT_FLOAT_EQ(driver_.moves.front().x, 10);
      EXPECT_FLOAT_EQ(driver_.moves.front().z, 0);
      EXPECT_FLOAT_EQ(driver_.moves.back().x, 12);
      EXPECT_FLOAT_EQ(driver_.moves.back().z, 0);
    } else {
      EXPECT_EQ(lifts, 0);
      EXPECT_FLOAT_EQ(driver_.moves.back().x, 12);
      EXPECT_FLOAT_EQ(driver_.moves.back().z, 5);
    }
  }
}

// Where the last move left the tool decides the way to the start at Z 0:
// up first from below Z 0, across at its own height from above, one move
// from straight above or below or from a place nobody knows.
TEST_F(JogWindow, TheWayToTheStartGoesUpFirstAcrossThenDown) {
  struct TCase {
    const char* name;
    TMachinePlace at;
    std::vector<TAxes> want;  // up to the target sent after the way (A unused)
  };
  const TCase cases[] = {
      {"below", {true, 200, 100, 7}, {{200, 100, 0, 0}, {10, 20, 0, 0}, {10, 20, 5, 0}}},
      {"above", {true, 200, 100, -2}, {{10, 20, -2, 0}, {10, 20, 0, 0}, {10, 20, 5, 0}}},
      {"at zero", {true, 200, 100, 0}, {{10, 20, 0, 0}, {10, 20, 5, 0}}},
      {"straight below", {true, 10, 20, 9}, {{10, 20, 0, 0}, {10, 20, 5, 0}}},
      {"unknown", {false, 200, 100, 7}, {{10, 20, 0, 0}, {10, 20, 5, 0}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    driver_.moves.clear();
    MachinePlace = c.at;
    Run("key X\nkey E", {10, 20, 5, 0});
    ASSERT_EQ(driver_.moves.size(), c.want.size() + 1);  // and the closing lift
    for (size_t i = 0; i < c.want.size(); ++i) {
      EXPECT_FLOAT_EQ(driver_.moves[i].x, c.want[i].x) << i;
      EXPECT_FLOAT_EQ(driver_.moves[i].y, c.want[i].y) << i;
      EXPECT_FLOAT_EQ(driver_.moves[i].z, c.want[i].z) << i;
    }
    // The closing lift leaves a place the next window knows.
    EXPECT_TRUE(MachinePlace.known);
    EXPECT_FLOAT_EQ(MachinePlace.z, 0);
  }
}

// The same on the bytes the Roland 3D writes: the tool stood 5 mm down at
// (10, 20) after a cut; the window opens at (100, 50) with Z 3.
TEST_F(JogWindow, TheRolandThreeDGoesUpBeforeItCrossesToTheStart) {
  SetMachineDriver(machine_.machineType, nullptr);
  machine_.machineType = 9;
  machine_.comPort = 0;  // the driver's commands go to its export file
  machine_.parkWhenOpening = 'N';
  const std::string keptFolder = ProgramFolderName;
  ProgramFolderName = plat::CurrentFolder();
  OpenMachine(machine_, nullptr);
  MoveTo(machine_, false, 10, 20, 5);
  Run("key X\nkey E", {100, 50, 3, 0});
  FinishMachineRun(machine_);
  ProgramFolderName = keptFolder;
  EXPECT_EQ(MachineStatus, 0);
  const std::string bytes = screen_.ReadFile("MKontr_Roland.DAT");
  const size_t cut = bytes.find("Z 1000 2000 -500\r\n");
  ASSERT_NE(cut, std::string::npos) << bytes;
  EXPECT_EQ(bytes.substr(cut),
            "Z 1000 2000 -500\r\n"
            "Z 1000 2000 0\r\n!MC 0\r\n"     // straight up
            "Z 10000 5000 0\r\n!MC 0\r\n"    // across at Z 0
            "Z 10000 5000 -300\r\n!MC 0\r\n" // down to the start
            "Z 10000 5000 0\r\n!MC 0\r\n"    // the closing lift
            "!ZM 0\r\n!ZM 0\r\n")
      << bytes;
}

TEST_F(JogWindow, APendingFailureSendsNothingButTheWindowStillEnds) {
  MachineStatus = 3 + 256 * 8;
  const TAxes got = Run("key 6\nkey X\nkey E", {10, 20, 30, 40});
  ExpectAxes(got, {12, 20, 30, 40});
  EXPECT_TRUE(driver_.moves.empty());
  EXPECT_EQ(MachineStatus, 3 + 256 * 8);
}

TEST_F(JogWindow, WithoutZAndAOnlyTheXyPanelWorks) {
  // "R", Tab and the Z/A buttons leave the XY panel active: "8" stays Y + 1.
  const TAxes got = Run(std::string("key R\nkey 8\nkey Tab\nkey 8\nclick ") + kButton16 + "\nkey 8\nkey Y\nkey E",
                        {10, 20, 30, 40}, kJogAxisX | kJogAxisY);
  ExpectAxes(got, {10, 26, 30, 40});
  for (const TMove& m : driver_.moves) {
    if (m.z != 0) {
      EXPECT_FLOAT_EQ(m.z, 30);
    }
  }
}

TEST_F(JogWindow, TheZaPanelTakesTheKeysAfterTabAndLGivesThemBack) {
  const TAxes got = Run("key Tab\nkey 8\nkey L\nkey 8\nkey Tab\nkey Tab\nkey 6\nkey X\nkey Y\nkey Z\nkey E",
                        {10, 20, 30, 40});
  ExpectAxes(got, {12, 22, 28, 40});
}

TEST_F(JogWindow, TheRolandThreeDStopsItsSpindleAfterEveryMove) {
  for (uint8_t type : {uint8_t(9), uint8_t(10)}) {
    SCOPED_TRACE(int(type));
    UseType(type);
    driver_.calls.clear();
    Run("key 6\nkey X\nkey E", {10, 20, 30, 40});
    std::vector<std::string> want;
    for (int i = 0; i < 4; ++i) {  // lift, target, step, closing lift
      want.push_back("Move");
      if (type == 9) want.push_back("StopSpindle");
    }
    EXPECT_EQ(driver_.calls, want);
  }
}

TEST_F(JogWindow, TheWindowSitsAtTheRightEdgeAndPutsTheScreenBack) {
  const std::vector<uint32_t> before = uitest::TScreen::Pixels();
  std::vector<uint32_t> open;
  TAxes v{10, 20, 30, 40};
  // An input hook that keeps the screen of the open window once.
  static std::vector<uint32_t>* shot = nullptr;
  shot = &open;
  TInputHook hook;
  hook.poll = [](TInputHook& h) {
    if (h.state++ == 5) *shot = uitest::TScreen::Pixels();
  };
  InputHook = &hook;
  uitest::NewScript(screen_, "key 6\nkey X\nkey E");
  RunJogWindow("Test", "Input XYZ", v.x, kJogAxesAll, kJogModeNone, machine_, v.a, v.z, v.y);
  InputHook = nullptr;
  ASSERT_FALSE(open.empty());
  const int w = MaxX + 1;
  // Open: the window covers x 688 .. 1023 from y 52 down to its button row
  // (y 383), and nothing left of it.
  EXPECT_GT(uitest::TScreen::CountChanged(before, open, 688, 52, w - 1, 390), 336 * 300);
  EXPECT_EQ(uitest::TScreen::CountChanged(before, open, 0, 0, 686, MaxY), 0);
  EXPECT_EQ(uitest::TScreen::CountChanged(before, open, 688, 400, w - 1, MaxY), 0);
  // The active XY panel is framed in colour 12, the Z/A panel in 260.
  auto openAt = [&](int x, int y) { return open[size_t(y) * size_t(w) + size_t(x)]; };
  EXPECT_EQ(openAt(692 + 80, 164), PixelOf(12));
  EXPECT_EQ(openAt(692 + 168 + 80, 164), PixelOf(260));
  // Closed: the screen is as it was.
  EXPECT_EQ(uitest::TScreen::CountChanged(before, uitest::TScreen::Pixels(), 0, 0, MaxX, MaxY), 0);
}

TEST_F(JogWindow, ThePositionInputOffersTheReadBackWhenAProbeIsFitted) {
  struct TCase {
    char probePresent;
    const char* script;
    int manualModes;
  };
  const TCase cases[] = {
      // With a probe the mode button is there; without, its place is "Esc".
      {'J', "click 746 360\nwait 20\nclick 746 360\nwait 20\nkey 6\nwait 20\nkey X\nwait 20\nkey E\nwait 100\n", 1},
      {'N', "click 746 360\nkey n\nwait 20\nkey 6\nwait 20\nkey X\nwait 20\nkey E\nwait 100\n", 0},
  };
  driver_.features[1] = true;
  driver_.reads = {true};  // the position the window was opened at
  driver_.readX = 10;
  driver_.readY = 20;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.probePresent);
    machine_.probePresent = c.probePresent;
    driver_.calls.clear();
    uitest::Script(screen_, std::string("wait 20\n") + c.script);
    float x = 10, y = 20, z = 30;
    EnterProbePosition(machine_, x, y, z);
    EXPECT_FLOAT_EQ(x, 12);
    EXPECT_FLOAT_EQ(y, 20);
    EXPECT_FLOAT_EQ(z, 30);
    EXPECT_EQ(driver_.Count("Begin"), c.manualModes);
    EXPECT_EQ(driver_.Count("End"), c.manualModes);
  }
}

}  // namespace

}  // namespace jog_window_test

// The LANG MCG driver (type 2) against the simulated controller on a pty
// linked as COM1: the bytes of opening, moves, feeds, spindle, outputs and
// waits as tables, the measuring move against a simulated wall, the sensor,
// the position read-back and the input test; a failed start of transmission
// on a fake line; a run of a two-tool job that the controller integrates
// onto the placed moves.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "frame/main_window.h"
#include "frame/window_draw.h"
#include "machine/mcg_driver.h"
#include "machine/serial_port.h"
#include "machine_run_support.h"
#include "platform/script.h"
#include "platform/serial_line.h"
#include "platform/window.h"
#include "support/fake_serial_line.h"
#include "support/machine_simulator.h"

namespace mcg_driver_test {

namespace {

using namespace runtest;
using torvtest::TMachineSimulator;

// Each value goes through uint8_t, so 128 to 255 become the right raw bytes, and bytes are
// appended one at a time, so a 0 in a packet stays in the string instead of ending it.
std::string Bytes(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s += char(uint8_t(b));
  return s;
}

// Writes the bytes in decimal, so a failed comparison reads like the tables in the tests:
// Bytes({104, 48}) gives "104 48 ". The loop variable is unsigned, so 200 does not print as a
// negative number; the longest piece, three digits and a blank, fits the buffer with its
// terminator.
std::string Hex(const std::string& s) {
  std::string out;
  char text[8];
  for (unsigned char c : s) {
    std::snprintf(text, sizeof text, "%d ", c);
    out += text;
  }
  return out;
}

// The panel's saved screen (a copy: the frame record is packed).
uint32_t PanelSaved() {
  // McgState is dereferenced unchecked, so callers first assert that it exists.
  const uint32_t saved = McgState->panel.saved;
  return saved;
}

// The optional parts of the opening are off here, and a test switches on what it examines. With a
// step of 0.01 one unit of travel is 100 counts, which turns the coordinates below into the counts
// in the packets.
TMachineRecord McgMachine() {
  TMachineRecord m = PlainMachine(2);
  SetSerialPresets(m);
  m.comPort = 1;
  m.handshake = 4;
  m.keepPortOpen = 'N';
  m.stepX = m.stepY = m.stepZ = 0.01f;
  m.mcgParameterB = 7;
  m.reinitAtEveryOpen = 'N';
  m.suctionAtOpen = 'N';
  m.coolantAtOpen = 'N';
  m.spindleSpeedOutput = 0;
  m.spindleDelay = 0.0f;
  m.toolClampDelay = 0.0f;
  return m;
}

class McgOnPty : public RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    // State survives a close, so it is dropped here; otherwise the first open of a test would
    // count as a later one and skip the zeroing.
    McgFreeDriverState();
    ASSERT_EQ(sim.LinkAt(screen.Dir() / "COM1"), "");
    sim.ModelMcgController(model);
    // Shortened for the tests; TearDown puts 2000 back, because the variable is global.
    SerialWaitMessageDelay = 200;
    m = McgMachine();
  }
  void TearDown() override {
    // Tests that end with the port still open rely on this close.
    CloseSerialPort();
    McgFreeDriverState();
    SerialWaitMessageDelay = 2000;
    RunTest::TearDown();
  }
  // After changing the fixture's model, a test hands it over through this call again, before the
  // driver talks to the controller.
  void Model(const TMachineSimulator::TMcgController& controller) { sim.ModelMcgController(controller); }
  // The bytes that came since the last call, once nothing more comes.
  std::string Next() {
    // The simulator returns everything since the start, so seen_ marks how much was already handed
    // out: with 9 bytes seen and 13 received, the last 4 come back. The min keeps substr from
    // throwing should the total ever be shorter than seen_.
    const std::string all = sim.ReceivedWhenQuiet(20);
    std::string fresh = all.substr(std::min(seen_, all.size()));
    seen_ = all.size();
    return fresh;
  }
  // Open with the opening's bytes taken.
  void OpenQuietly() {
    McgOpenMachine(m, false, false);
    // A fatal assertion leaves just this helper, not the calling test, which then goes on with the
    // opening's bytes still unread.
    ASSERT_EQ(MachineStatus, 0);
    Next();
  }

  TMachineSimulator sim;
  TMachineSimulator::TMcgController model;
  torvtest::TFakeSerialSetup setup{plat::SystemSerialLine()};
  TMachineRecord m;
  size_t seen_ = 0;
};

// The bytes common to the openings below. 96 is followed by the speed byte and 102 by 48 plus the
// channel, so an opening ends at full speed 127 on channel 1.
const std::string kOpening = Bytes({85, 97, 1, 98, 7, 96, 127, 102, 49});

TEST_F(McgOnPty, OnlyTheFirstOpenZeroesUnlessEveryOpenAsksForIt) {
  m.coolantAtOpen = 'J';
  m.suctionAtOpen = 'J';
  OpenMachine(m, nullptr);
  ASSERT_EQ(MachineStatus, 0);
  // 65, 48 is the zeroing that a later open leaves out. 104 switches an output on and 103 switches
  // it off, each followed by 48 plus the output's bit, so 48 and 56 are the coolant and suction
  // asked for above.
  EXPECT_EQ(Hex(Next()), Hex(kOpening + Bytes({65, 48, 116, 100, 104, 48, 104, 56, 116, 255})));
  ASSERT_NE(McgState, nullptr);
  EXPECT_NE(PanelSaved(), 0u) << "the panel shows while the port is in use";
  FinishMachineRun(m);
  EXPECT_EQ(Hex(Next()), Hex(Bytes({103, 48, 103, 49, 103, 56, 103, 60, 103, 61, 84})));
  EXPECT_FALSE(SerialPortOpen);
  EXPECT_EQ(PanelSaved(), 0u);

  m.coolantAtOpen = m.suctionAtOpen = 'N';
  OpenMachine(m, nullptr);
  EXPECT_EQ(Hex(Next()), Hex(kOpening + Bytes({116, 100, 116, 255})));
  FinishMachineRun(m);
  Next();
  // The driver state still exists from the two earlier opens, so the zeroing can come from this
  // setting alone.
  m.reinitAtEveryOpen = 'J';
  OpenMachine(m, nullptr);
  EXPECT_EQ(Hex(Next()), Hex(kOpening + Bytes({65, 48, 116, 100, 116, 255})));
  FinishMachineRun(m);
}

TEST_F(McgOnPty, FeedMovesGoOutAsPacketsThatAddUpToTheTarget) {
  struct TCase {
    int x, y, z;  // steps from the origin
    std::string bytes;
  };
  // 24 starts a short packet with one byte per axis, 40 a long one with two bytes, high byte
  // first. The sign bits are added to that code: 1 for X, 2 for Y, 4 for Z, so -3, 2, -1 starts
  // with 24 + 5 = 29. 255 still fits the short form, 256 needs the long one. 70000 exceeds even
  // 65535, so it goes as two packets of 35000 (0x88B8), with Z split 5 and 5 to keep the line
  // straight.
  const std::vector<TCase> cases = {
      {70000, 0, 10, Bytes({40, 0x88, 0xB8, 0, 0, 0, 5, 40, 0x88, 0xB8, 0, 0, 0, 5})},
      {255, 0, 0, Bytes({24, 255, 0, 0})},
      {256, 0, 0, Bytes({40, 1, 0, 0, 0, 0, 0})},
      {255, 255, 255, Bytes({24, 255, 255, 255})},
      {-3, 2, -1, Bytes({29, 3, 2, 1})},
      {0, -300, 0, Bytes({42, 0, 0, 1, 44, 0, 0})},
  };
  for (const TCase& c : cases) {
    OpenQuietly();
    // Feed packets carry distances, not positions, and just the first open zeroes. Without this
    // move to the origin a later case would start from the target of the one before.
    McgMoveTo(m, true, 0, 0, 0);
    Next();
    McgMoveTo(m, false, c.x * 0.01f, c.y * 0.01f, c.z * 0.01f);
    EXPECT_EQ(Hex(Next()), Hex(c.bytes)) << c.x << " " << c.y << " " << c.z;
    const TMachineSimulator::TMcgStep at = sim.McgPosition();
    EXPECT_EQ(at.x, c.x);
    EXPECT_EQ(at.y, c.y);
    EXPECT_EQ(at.z, c.z);
    McgMoveTo(m, false, c.x * 0.01f, c.y * 0.01f, c.z * 0.01f);
    EXPECT_EQ(Next(), "") << "a move to where it stands sends nothing";
    McgCloseMachine(m);
    Next();
  }
}

TEST_F(McgOnPty, RapidCountsAreClampedToTwentyFourBits) {
  OpenQuietly();
  // 1.0e6 at 0.01 is 100 million counts, cut to 8388607 (0x7FFFFF). The negative side stops at
  // -8388607 (0x800001), so the range is symmetric and 0x800000 is not sent. The third group is
  // 0.25 / 0.01 = 25.
  McgMoveTo(m, true, 1.0e6f, -1.0e6f, 0.25f);
  EXPECT_EQ(Hex(Next()), Hex(Bytes({48, 0x7F, 0xFF, 0xFF, 0x80, 0x00, 0x01, 0, 0, 25})));
  const TMachineSimulator::TMcgStep at = sim.McgPosition();
  EXPECT_EQ(at.x, kMcgLargestCount);
  EXPECT_EQ(at.y, -kMcgLargestCount);
}

TEST(McgSpeedByte, FollowsTheFeedUpToFullSpeed) {
  struct TCase {
    float feed, step;
    int byte;
  };
  // The byte follows feed divided by step: 28000 steps give 127, 14000 give 63.5, rounded to 64,
  // and 1000 give 4.5, rounded to 5. Above that it stays at 127. Zero, negative, tiny and NaN
  // feeds all give 1, so the byte is never 0.
  for (const TCase& c : std::vector<TCase>{
           {10.0f, 0.01f, 5}, {280.0f, 0.01f, 127}, {1.0e6f, 0.01f, 127}, {0.0001f, 0.01f, 1}, {0.0f, 0.01f, 1},
           {-5.0f, 0.01f, 1}, {NAN, 0.01f, 1}, {140.0f, 0.01f, 64}}) {
    EXPECT_EQ(McgSpeedByte(c.feed, c.step), c.byte) << c.feed;
  }
}

TEST_F(McgOnPty, FeedsSelectChannelAndSpeedOnlyWhenTheyChange) {
  OpenQuietly();
  McgSetFeedXY(m, 10.0f);
  EXPECT_EQ(Hex(Next()), Hex(Bytes({102, 50, 96, 5})));
  McgSetFeedXY(m, 10.0f);
  EXPECT_EQ(Next(), "");
  // Z runs on channel 0 and XY on channel 2, so both the channel and the speed differ from what
  // was last sent and both pairs go out.
  McgSetFeedZ(m, 1.0e6f);
  EXPECT_EQ(Hex(Next()), Hex(Bytes({102, 48, 96, 127})));
  EXPECT_EQ(sim.McgChannel(), 0);
  EXPECT_EQ(sim.McgSpeed(), 127);
}

TEST_F(McgOnPty, SpindleSpeedOutputsAndWaits) {
  m.spindleSpeedOutput = 1;
  m.spindleSpeedMax = 60000.0f;
  m.spindleSpeedMin = 0.0f;
  m.sendSpindleSpeed = 'J';
  OpenQuietly();
  McgSetSpindleSpeed(m, 60000.0f);
  // 1 * 256 + 244 = 500 stands for the full 60000. With sendSpindleSpeed off, the value goes out
  // as 0 whatever speed is asked for.
  EXPECT_EQ(Hex(Next()), Hex(Bytes({128, 1, 244})));
  m.sendSpindleSpeed = 'N';
  McgSetSpindleSpeed(m, 12000.0f);
  EXPECT_EQ(Hex(Next()), Hex(Bytes({128, 0, 0})));
  struct TCase {
    float number, action;
    std::string bytes;
  };
  // Actions 1 and 2 send 104 or 103 with 50 plus the number, so 16 gives 66 and 17 is refused.
  // Action 3 sends 123 with the number plus 2 and takes 5 but not 6. A negative number or NaN
  // sends nothing.
  for (const TCase& c : std::vector<TCase>{{6, 3, ""},
                                           {17, 1, ""},
                                           {-1, 1, ""},
                                           {NAN, 1, ""},
                                           {0, 3, Bytes({123, 2})},
                                           {5, 3, Bytes({123, 7})},
                                           {1, 1, Bytes({104, 51})},
                                           {1, 2, Bytes({103, 51})},
                                           {16, 1, Bytes({104, 66})}}) {
    McgSwitchOutput(m, c.number, c.action);
    EXPECT_EQ(Hex(Next()), Hex(c.bytes)) << c.number << " " << c.action;
  }
  m.spindleDelay = 0.6f;
  McgStartSpindle(m);
  McgStopSpindle(m);
  // One wait command carries at most 255, so the delay of 0.6 becomes 255 + 255 + 90 = 600. It
  // follows the stop; none stands between the start and the stop.
  EXPECT_EQ(Hex(Next()), Hex(Bytes({104, 60, 104, 61, 103, 60, 103, 61, 116, 255, 116, 255, 116, 90})));
  EXPECT_EQ(sim.McgOutputs() & (3u << 12), 0u);
}

TEST_F(McgOnPty, ToolChangeStopsOutputsAndRestoresThemAfterwards) {
  m.coolantAtOpen = 'J';
  McgOpenMachine(m, false, true);
  McgStartSpindle(m);
  Next();
  McgBeginToolChange(m, true);
  // The ready poll 108 comes before anything is switched. Spindle (60, 61) and coolant (48) go
  // off, and the two outputs switched on here, 50 and 55, are switched off again by
  // McgEndToolChange.
  EXPECT_EQ(Hex(Next()), Hex(Bytes({108, 103, 60, 103, 61, 103, 48, 104, 50, 104, 55, 116, 255, 116, 245})));
  McgEndToolChange(m);
  EXPECT_EQ(Hex(Next()), Hex(Bytes({104, 60, 104, 61, 103, 50, 103, 55, 104, 48})));
  // What was on before the change is on again, coolant and both spindle outputs, and nothing else.
  EXPECT_EQ(sim.McgOutputs(), (1u << 0) | (1u << 12) | (1u << 13));
  EXPECT_EQ(screen.ReadFile("transcript.txt").find("msgbox|"), std::string::npos);
}

TEST_F(McgOnPty, AChangeBegunWithTheClampReleasedIsWarnedOf) {
  // The key must be scripted beforehand, because the warning box waits for an answer inside
  // McgBeginToolChange.
  screen.UseScript("key Enter\n");
  OpenQuietly();
  McgOpenToolClamp(m);
  McgBeginToolChange(m, false);
  const std::string transcript = screen.ReadFile("transcript.txt");
  EXPECT_NE(transcript.find("Spannzange offen oder Joystick aktiv!"), std::string::npos) << transcript;
}

// A job started while the clamp is released would cut with the spindle
// standing: the start is refused in words and the run stops.
TEST_F(McgOnPty, TheSpindleDoesNotStartWithTheClampReleasedAndTheRunStops) {
  screen.UseScript("key Enter\n");
  OpenQuietly();
  McgOpenToolClamp(m);
  Next();
  McgStartSpindle(m);
  EXPECT_EQ(MachineStatus, kMachineStatusNotAvailable);
  EXPECT_EQ(Hex(Next()), Hex(""));
  EXPECT_EQ(sim.McgOutputs() & (3u << 12), 0u);
  const std::string transcript = screen.ReadFile("transcript.txt");
  EXPECT_NE(transcript.find("Spindel aus: die Spannzange ist offen!"), std::string::npos) << transcript;
  // The refusal leaves its status standing, so it is cleared by hand before the second start can
  // be judged on its own.
  MachineStatus = 0;
  McgCloseToolClamp(m);
  Next();
  McgStartSpindle(m);
  EXPECT_EQ(MachineStatus, 0);
  EXPECT_EQ(Hex(Next()), Hex(Bytes({104, 60, 104, 61})));
  EXPECT_EQ(sim.McgOutputs() & (3u << 12), 3u << 12);
}

TEST_F(McgOnPty, TheControllerIsAskedUntilItIsReady) {
  model.busyAnswers = 3;
  Model(model);
  OpenQuietly();
  EXPECT_TRUE(McgWaitUntilReady());
  // Three busy answers and the ready one make four polls.
  EXPECT_EQ(Hex(Next()), Hex(Bytes({108, 108, 108, 108})));
}

// The panel's channel row: four squares, the selected channel's in another
// colour. The indicator of the row above ("Warte auf MCG"), 25 pixels high
// in 16-pixel rows, reaches over them; redrawn alone on every wait for the
// controller it hid the selected channel.
TEST_F(McgOnPty, TheChannelRowStaysVisibleAfterAWaitForTheController) {
  const TLogPalette kept = PaletteBuffer;
  // The squares are compared by pixel, so the two palette entries get clearly different colours.
  // The palette is global and is put back at the end.
  PaletteBuffer.entries[10] = TPaletteEntry{0, 160, 0, 0};
  PaletteBuffer.entries[12] = TPaletteEntry{230, 0, 0, 0};
  OpenQuietly();
  ASSERT_NE(McgState, nullptr);
  const int x1 = McgState->panel.left, top = McgState->panel.top;
  // The panel's text sits on the 16-pixel grid: with top at 40 this is (2 + 2) * 16 + 144 = 208.
  const int y = (top / 16 + 2) * 16 + 16 * 9;  // row 9
  const auto squares = [&] {
    // The squares stand two by two, 8 pixels apart, and are sampled 2 pixels in from their corner.
    // Channel 2 is therefore the left one of the lower pair.
    std::vector<uint32_t> centres;
    for (int c = 0; c < 4; ++c)
      centres.push_back(screen.PixelAt(x1 + 8 + 8 * (c % 2) + 2, y + 3 + 8 * (c / 2) + 2));
    return centres;
  };
  // Step 0 looks right after the opening, step 1 after a wait, step 2 after a change of channel
  // and another wait.
  for (const int step : {0, 1, 2}) {
    SCOPED_TRACE(step);
    if (step == 1) {
      ASSERT_TRUE(McgWaitUntilReady());
    } else if (step == 2) {
      McgSetFeedXY(m, 10.0f);  // channel 2, bottom left
      ASSERT_TRUE(McgWaitUntilReady());
    }
    // The opening selects channel 1, and the XY feed moves the selection to 2.
    const size_t selected = step == 2 ? 2 : 1;
    const std::vector<uint32_t> c = squares();
    const size_t other = selected == 0 ? 1 : 0;
    for (size_t i = 0; i < 4; ++i) {
      if (i == selected) continue;
      EXPECT_NE(c[i], c[selected]) << "square " << i;
      EXPECT_EQ(c[i], c[other]) << "square " << i;
    }
  }
  PaletteBuffer = kept;
}

TEST_F(McgOnPty, AControllerBusyForEverIsLeftWithEsc) {
  model.busyAnswers = 1000000;
  Model(model);
  OpenQuietly();
  screen.UseScript("key y\n");
  plat::CloseWindow();
  plat::ResetScript();
  // Esc is queued before the wait starts, so it is found after the first busy answer, and the
  // scripted y then confirms the question.
  PushKeyCode(27);
  EXPECT_FALSE(McgWaitUntilReady());
  EXPECT_EQ(MachineStatus, 5);
  // The status left by the abort blocks the move, which is why the single poll remains the only
  // byte sent.
  McgMoveTo(m, false, 1, 1, 1);
  EXPECT_EQ(Next(), Bytes({108})) << "one poll, then nothing";
}

// A controller that never answers the ready query, or answers it with line
// noise: the wait ends in a failure that names its cause ("keine Antwort"
// once the receive's 30 s have passed, which the script's wait lets pass at
// once; an unreadable answer at once), and nothing more goes out.
TEST_F(McgOnPty, ASilentOrGarbledReadyAnswerEndsInAFailureAndNothingMoreIsSent) {
  struct TCase {
    const char* what;
    bool silent;
    std::string noise;
    TSerialFault fault;
  };
  const TCase cases[] = {{"silent", true, "", TSerialFault::kNoAnswer},
                         {"line noise", false, "\x01\xfe#?", TSerialFault::kUnreadable}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    model.silentReady = c.silent;
    model.readyNoise = c.noise;
    Model(model);
    OpenQuietly();
    torvtest::TFastClockLine fast(plat::SystemSerialLine(), 100);
    // Put in after the opening, so that just the wait for the answer runs on the fast clock.
    SerialLine = &fast;
    EXPECT_FALSE(McgWaitUntilReady());
    // The low byte 3 marks the failed port, as other tests check with & 0xFF; the next byte holds
    // 5.
    EXPECT_EQ(MachineStatus, 3 + 256 * 5);
    EXPECT_EQ(SerialFailure.fault, c.fault);
    McgMoveTo(m, false, 1, 1, 1);
    EXPECT_EQ(Hex(Next()), Hex(Bytes({108}))) << "one poll, then nothing";
    McgCloseMachine(m);
    // The fast line is a local of this pass, so the global pointer must leave it before the pass
    // ends.
    SerialLine = &plat::SystemSerialLine();
    // The next case's opening asserts a status of 0, so both failure codes are cleared.
    MachineStatus = 0;
    SerialStatus = 0;
  }
}

TEST_F(McgOnPty, TheSensorCountIsTheToolLength) {
  // The length is the count times the step: 1234 * 0.01 = 12.34, wherever the tool stands.
  model.sensorCount = [](const TMachineSimulator::TMcgStep&) { return uint16_t(1234); };
  Model(model);
  m.toolProbeX = 100.0f;
  m.toolProbeY = 20.0f;
  m.toolProbeZ = 5.0f;
  m.probeFeed = 0.6f;
  OpenQuietly();
  EXPECT_FLOAT_EQ(McgMeasureToolLength(m), 12.34f);
  EXPECT_EQ(MachineStatus, 0);
  const std::string sent = Next();
  // Measuring uses channel 3 (48 + 3 = 51), and the probe feed of 0.6 leads to the same speed byte
  // 5 as a feed of 10 does for XY. The next check finds 55 followed by that channel.
  EXPECT_NE(sent.find(Bytes({102, 51, 96, 5})), std::string::npos) << Hex(sent);
  EXPECT_NE(sent.find(Bytes({55, 51})), std::string::npos) << Hex(sent);
  const TMachineSimulator::TMcgStep at = sim.McgPosition();
  EXPECT_EQ(at.x, 10000);
  EXPECT_EQ(at.z, 0) << "back up after the measuring run";
}

TEST_F(McgOnPty, AFailedPortMeasuresNothing) {
  OpenQuietly();
  sim.DropLine();
  // Waiting until the simulator has stopped makes sure the measuring meets a dead line and not one
  // about to die.
  sim.WaitUntilStopped();
  EXPECT_FLOAT_EQ(McgMeasureToolLength(m), 0.0f);
  EXPECT_EQ(MachineStatus & 0xFF, 3);
  EXPECT_FLOAT_EQ(McgProbeSurface(m, 1, 2, 3), -1.0f);
}

TEST_F(McgOnPty, ReadBackTakesTheControllersPosition) {
  McgBeginManualMode(m);
  ASSERT_EQ(MachineStatus, 0);
  EXPECT_EQ(McgState->stateBits & kMcgJoystick, kMcgJoystick);
  // The controller is moved behind the driver's back, as by hand, so the values read can come only
  // from the controller: -1500 * 0.01 = -15.
  sim.SetMcgPosition({-1500, 2500, 7});
  float x = 0, y = 0;
  EXPECT_TRUE(McgReadManualPosition(m, x, y));
  EXPECT_FLOAT_EQ(x, -15.0f);
  EXPECT_FLOAT_EQ(y, 25.0f);
  McgEndManualMode(m);
  EXPECT_EQ(McgState->stateBits & kMcgJoystick, 0);
  const std::string sent = Next();
  // Nothing was taken since the opening, so sent is not empty; on an empty string the index would
  // wrap and substr would throw.
  EXPECT_EQ(sent.substr(sent.size() - 1), Bytes({69}));
}

// A wall at X 37.123 (steps of 0.001 mm): the inputs read 223 (E5 clear)
// from there on.
class McgMeasuringMoveTest : public McgOnPty {
 protected:
  // The base must come first, since it builds m afresh and would overwrite the finer steps.
  void SetUp() override {
    McgOnPty::SetUp();
    m.stepX = m.stepY = m.stepZ = 0.001f;
    Wall(37.123);
  }
  void Wall(double x) {
    // The wall is captured by value because the function is called long after Wall has returned.
    // The 1e-9 absorbs rounding: 37123 * 0.001 may come out a hair under 37.123, and the contact
    // would then show one step late.
    model.inputs = [x](const TMachineSimulator::TMcgStep& at) {
      return uint8_t(at.x * 0.001 >= x - 1e-9 ? 223 : 255);
    };
    Model(model);
  }
  bool Measure(float maxTravel) {
    // Runs in +X from 30, 10, 5, so the wall is 7.123 away: a travel of 20 reaches it, one of 5
    // ends short at 35. The point found, or the start after a failure, lands in x, y and z.
    return McgMeasuringMove(false, 3, m, 30.0f, 10.0f, 5.0f, 0.0f, maxTravel, x, y, z);
  }
  float x = 0, y = 0, z = 0;
};

TEST_F(McgMeasuringMoveTest, FindsTheWallWithinAThousandth) {
  EXPECT_TRUE(Measure(20.0f));
  // The result may lie just before the wall, but not beyond it.
  EXPECT_LE(x, 37.123f);
  EXPECT_NEAR(x, 37.123f, 0.001f);
  EXPECT_FLOAT_EQ(y, 10.0f);
  EXPECT_EQ(McgMeasuringMoveNote, "");
  EXPECT_FALSE(SerialPortOpen);
  Next();
  const TMachineSimulator::TMcgStep at = sim.McgPosition();
  EXPECT_EQ(at.x, 30000) << "back at the start";
}

TEST_F(McgMeasuringMoveTest, FailuresEndAtTheStartWithTheirWords) {
  EXPECT_FALSE(Measure(5.0f));
  EXPECT_FLOAT_EQ(x, 30.0f);
  // The literal is split after \x81 because the b and e that follow are hex digits and would be
  // read into the escape.
  EXPECT_EQ(McgMeasuringMoveNote, "Me\xe1weg wurde \x81" "berschritten!");

  // The limit counts from all bytes received so far. 120 more let the second call get past its
  // opening, so the line dies during the measuring and not at the open.
  sim.DropLineAfter(sim.Received().size() + 120);
  EXPECT_FALSE(Measure(20.0f));
  EXPECT_FLOAT_EQ(x, 30.0f);
  EXPECT_FLOAT_EQ(y, 10.0f);
  EXPECT_FLOAT_EQ(z, 5.0f);
  EXPECT_EQ(McgMeasuringMoveNote, "Schnittstellenfehler!");
}

TEST_F(McgMeasuringMoveTest, EscEndsAtTheStart) {
  // Without the window nothing pumps the script before the question takes
  // its answer.
  screen.UseScript("key y\n");
  plat::CloseWindow();
  plat::ResetScript();
  PushKeyCode(27);
  EXPECT_FALSE(Measure(20.0f));
  EXPECT_FLOAT_EQ(x, 30.0f);
  EXPECT_EQ(McgMeasuringMoveNote, "Abbruch mit <Es>!");
}

TEST(McgInputText, ShowsTheBitsAndWhetherAnyInputIsActive) {
  // An input is active when its bit is 0, so 255 means no contact and 223 has bit 5 clear, shown
  // highest bit first. Both texts are equally long, so the shorter one fully covers the longer
  // when drawn over it.
  EXPECT_EQ(McgInputText(255), "11111111 kein Kontakt");
  EXPECT_EQ(McgInputText(223), "11011111 Kontakt     ");
}

TEST_F(McgOnPty, TheInputTestReadsUntilTheLineFails) {
  model.inputs = [](const TMachineSimulator::TMcgStep&) { return uint8_t(223); };
  Model(model);
  // Set before the call, because the input test keeps polling and here ends when the line drops.
  // Two 142 in a row show that it asked more than once.
  sim.DropLineAfter(100);
  McgTestInputs(m);
  EXPECT_NE(sim.Received().find(Bytes({142, 142})), std::string::npos);
  EXPECT_FALSE(SerialPortOpen);
}

TEST_F(McgOnPty, ADamagedStepRefusesTheOpen) {
  // Counts come from dividing by the step, so none of these values can place a move. One bad axis
  // is enough to refuse the open, before the port is touched.
  for (float step : {0.0f, NAN, INFINITY}) {
    screen.UseScript("key Enter\n");
    m.stepY = step;
    OpenMachine(m, nullptr);
    EXPECT_EQ(MachineStatus, kMachineStatusNotAvailable);
    McgMoveTo(m, true, 10, 10, 10);
    EXPECT_FALSE(SerialPortOpen);
    EXPECT_EQ(Next(), "");
    EXPECT_NE(screen.ReadFile("transcript.txt").find("Schrittweite ung"), std::string::npos);
  }
}

TEST(McgOnFakeLine, AFailedStartOfTransmissionClosesPortAndPanel) {
  uitest::TScreen screen;
  torvtest::TFakeSerialLine line;
  torvtest::TFakeSerialSetup setup{line};
  // The line is gone from the very start: opening it succeeds once, and the first transmission
  // fails.
  line.goneAt = 0;
  McgFreeDriverState();
  TMachineRecord m = McgMachine();
  OpenMachine(m, nullptr);
  EXPECT_EQ(MachineStatus & 0xFF, 3);
  EXPECT_EQ(line.opened, 1);
  EXPECT_FALSE(SerialPortOpen);
  ASSERT_NE(McgState, nullptr);
  EXPECT_EQ(PanelSaved(), 0u);
  EXPECT_EQ(McgState->stateBits, 0);
  // No fixture cleans up here, so the test drops the driver state itself, as it did before
  // opening.
  McgFreeDriverState();
}

// --- a run ------------------------------------------------------------------------------------

std::vector<TVectorRecord> TwoToolJob() {
  std::vector<TVectorRecord> r;
  AddHeader(r, TTool{"Fraeser 2", 0.6f, 1.5f, 1.0f, 2.0f, 12000.0f, 0.0f, 1});
  AddContour(r, {{10, 10}, {30, 10}, {30, 20}, {10.005f, 20}});
  AddHeader(r, TTool{"Stichel", 0.3f, 0.8f, 0.5f, 1.0f, 18000.0f, 0.0f, 2});
  AddContour(r, {{40, 40}, {700, 45}, {50, 45}});
  r.push_back(Rec(9, 0, 0, 0));
  return r;
}

TEST_F(McgOnPty, ARunIntegratesOntoThePlacedMoves) {
  // 3000 counts are 30.00, the same length as driver.measuredZ below. Both runs thus work with the
  // same tool length and their Z values can be compared.
  model.sensorCount = [](const TMachineSimulator::TMcgStep&) { return uint16_t(3000); };
  Model(model);
  m.toolLengthMethod = 1;
  // Tool 1 is already in the spindle, so the job needs a single change, to tool 2.
  m.spindleTool = 1;
  m.toolProbeX = 100.0f;
  m.toolProbeZ = 5.0f;
  m.toolProbeHeight = 60.0f;
  Prepare(TwoToolJob());
  // The moves the run places, from a recording driver first.
  TMachineRecord recorded = m;
  driver.measures = true;
  driver.measuredZ = 30.0f;
  screen.UseScript("key y\n");
  Run(recorded);
  ASSERT_EQ(MachineStatus, 0);
  std::vector<TMachineSimulator::TMcgStep> placed;
  for (const std::string& op : driver.ops) {
    float x = 0, y = 0, z = 0;
    // Recorded moves are a letter followed by three numbers. They are turned into counts with the
    // driver's own rounding, to be comparable with the controller's positions.
    if (std::sscanf(op.c_str() + 1, "%f %f %f", &x, &y, &z) == 3 && (op[0] == 'R' || op[0] == 'C'))
      placed.push_back({McgStepCount(x, m.stepX), McgStepCount(y, m.stepY), McgStepCount(z, m.stepZ)});
  }
  // With nothing recorded, the comparison below would pass without checking anything.
  ASSERT_GT(placed.size(), 6u);
  // The real driver: the change to tool 2 asked by hand (a box), measured
  // on the sensor.
  SetMachineDriver(2, nullptr);
  screen.UseScript("key y\n");
  RunMachineJob(job, true, m);
  EXPECT_EQ(MachineStatus, 0);
  const std::string sent = Next();
  const auto road = sim.McgRoad();
  // k walks through the placed moves and advances when the road comes within one count on each
  // axis. Extra points in between, such as the middle of a split move or the way to the sensor,
  // are passed over, but the order must hold.
  size_t k = 0;
  for (const auto& p : road) {
    if (k < placed.size() && std::abs(p.at.x - placed[k].x) <= 1 && std::abs(p.at.y - placed[k].y) <= 1 &&
        std::abs(p.at.z - placed[k].z) <= 1)
      ++k;
  }
  EXPECT_EQ(k, placed.size()) << "every placed move reached in order, within a step\n" << Transcript();
  ASSERT_FALSE(sent.empty());
  // A finished run ends with 84, the byte that also closes FinishMachineRun in the first test.
  EXPECT_EQ(sent.back(), char(84)) << Hex(sent.substr(sent.size() - std::min<size_t>(sent.size(), 40)));
  EXPECT_NE(sent.find(Bytes({55})), std::string::npos) << "the new tool measured";
  EXPECT_NE(screen.ReadFile("transcript.txt").find("msgbox|"), std::string::npos);
}

}  // namespace

}  // namespace mcg_driver_test

// The drivers of types 0, 6, 8, 9 and 10 against a simulated machine on a
// real pty: the exact bytes of opening, moves, feeds, spindle, tool and
// closing, the export files of port 0, the line settings the port leaves,
// and the faults of a line (XOFF, a dropped line, noise, a slow reader),
// each ending in a status rather than a hang; every live driver stopped by
// the operator in the middle of a command, and on every road of a stop (the
// progress window's, "Ja" to the stop question, Esc on a line without
// handshake, a line that never takes the stop sequence).
#include <gtest/gtest.h>

#include <termios.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <initializer_list>
#include <regex>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "frame/messages.h"
#include "frame/program_state.h"
#include "machine/machine_driver.h"
#include "machine/machine_errors.h"
#include "machine/machine_run.h"
#include "machine/roland_drivers.h"
#include "machine/serial_port.h"
#include "machine/mcg_driver.h"
#include "machine/vhf_driver.h"
#include "platform/files.h"
#include "support/fake_serial_line.h"
#include "support/machine_simulator.h"
#include "support/param_image.h"
#include "support/work_folder.h"
#include "tests/ui/ui_screen.h"

namespace machine_drivers_pty_test {

namespace {

using torvtest::FakeOperator;
using torvtest::TMachineSimulator;

class DriversOnPty : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sim.Ready());
    ASSERT_TRUE(sim.LinkAsPort(1));
    SetMachineDefaults(r);
    r.comPort = 1;
    r.handshake = 4;
    // A short delay before the waiting message: the headless clock counts a
    // late-woken wait only as long as it asked, so on a loaded machine a
    // real stall of 3 s may pass as less than the usual 2 s.
    SerialWaitMessageDelay = 200;
  }
  void TearDown() override { SerialWaitMessageDelay = 2000; }
  // Waits until the simulator has what was sent so far (n bytes in all).
  std::string ReceivedAfter(size_t n) {
    sim.WaitForBytes(n, 2000);
    return sim.Received();
  }
  // The bytes that came since the last call.
  std::string Next() {
    // Everything written has been handed to the pty, but the simulator's
    // thread may not have run yet on a busy machine: wait until nothing new
    // has come for 40 ms, or 300 ms when nothing came at all (3 s at most).
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    Clock::time_point changed = start;
    std::string all = sim.Received();
    for (;;) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      const std::string now = sim.Received();
      const Clock::time_point t = Clock::now();
      if (now != all) {
        all = now;
        changed = t;
        continue;
      }
      if (all.size() > seen_ && t - changed >= std::chrono::milliseconds(40)) break;
      if (all.size() <= seen_ && t - start >= std::chrono::milliseconds(300)) break;
      if (t - start >= std::chrono::seconds(3)) break;
    }
    std::string fresh = all.substr(seen_);
    seen_ = all.size();
    return fresh;
  }

  // A vhf cut at depth with the spindle on, over a line with the given
  // handshake: the bytes it sent so far.
  std::string StartVhfCutAtDepth(uint8_t handshake) {
    r.machineType = 4;
    r.handshake = handshake;
    r.reinitAtEveryOpen = 'N';
    r.coolantAtOpen = 'N';
    r.suctionAtOpen = 'N';
    VhfInitPending = false;
    MachineStatus = 0;
    OpenMachine(r, nullptr);
    SetSpindleSpeed(r, 18000.0f);
    StartSpindle(r);
    SetFeedXY(r, 1.0f);
    MoveTo(r, true, 10.0f, 10.0f, 0.0f);
    MoveTo(r, false, 10.0f, 10.0f, -3.0f);
    return Next();
  }

  TMachineSimulator sim;
  torvtest::TFakeSerialSetup setup{plat::SystemSerialLine()};
  TMachineRecord r;
  size_t seen_ = 0;
};

TEST_F(DriversOnPty, CutterSendsItsCommandsWithCarriageReturns) {
  r.machineType = 0;
  r.stepX = 0.025f;
  OpenMachine(r, nullptr);
  ASSERT_EQ(MachineStatus, 0);
  EXPECT_EQ(Next(), "DF;IN;ZP0;!MC0;IP;SC;IW;RO;VS;\r");
  MoveTo(r, true, 12.345f, 1.0f, -2.0f);
  MoveTo(r, false, 12.345f, 1.0f, -2.0f);  // no memory: sent again
  EXPECT_EQ(Next(), "ZM494,100,-200;\rZM494,100,-200;\r");
  SetFeedXY(r, 2.5f);
  SetFeedXY(r, 3.5f);
  SetFeedZ(r, 2.5f);
  EXPECT_EQ(Next(), "VS2;\rVS4;\r!VZ2.50;\r");
  StartSpindle(r);
  EndToolChange(r);
  StopSpindle(r);
  BeginToolChange(r);
  EXPECT_EQ(Next(), "!MC1;\r!MC1;\r!MC0;\r!MC0;\r");
  MoveTo(r, false, 1e9f, -1e9f, 1e9f);
  const std::string far = Next();
  EXPECT_EQ(far.size(), 41u);  // cut to 40 characters, then CR
  EXPECT_EQ(far.back(), '\r');
  EXPECT_FLOAT_EQ(MeasureToolLength(r), -1.0f);
  FinishMachineRun(r);
  EXPECT_FALSE(SerialPortOpen);
  EXPECT_EQ(MachineStatus, 0);
}

TEST_F(DriversOnPty, CutterOnPortZeroFailsAtOpenAndSendsNothing) {
  r.machineType = 0;
  r.comPort = 0;
  OpenMachine(r, nullptr);
  EXPECT_EQ(MachineStatus, 3 + 8 * 256);
  MoveTo(r, true, 1, 1, 1);
  EXPECT_EQ(MachineStatus, 3 + 8 * 256);
  EXPECT_EQ(Next(), "");
}

TEST_F(DriversOnPty, CoordinateControllerOpensMovesAndCloses) {
  r.machineType = 6;
  SetSerialPresets(r);  // 115200 8N1, XON/XOFF
  OpenMachine(r, nullptr);
  ASSERT_EQ(MachineStatus, 0);
  EXPECT_EQ(Next(), "@M0\r#G0,167\r#G9,17\r#C7,1\r@M1\r$Hzxy\r@M2\r");
  MoveTo(r, false, 1.0f, 2.0f, -0.5f);
  MoveTo(r, false, 1.0004f, 2.0f, -0.5f);  // below the grid: nothing
  MoveTo(r, false, 1.25f, 2.0f, -0.5f);
  MoveTo(r, false, 0.001f, 2.0f, -0.5f);
  EXPECT_EQ(Next(), "V9,X1000Y2000Z-500\rx250\rX1\r");
  SetFeedXY(r, 10.0f);
  MoveTo(r, false, 0.001f, 3.0f, -0.5f);
  MoveTo(r, false, 0.001f, 3.5f, -2.0f);
  EXPECT_EQ(Next(), "G9,10000\rV9,Y3000\ry500Z-2000\r");
  MoveTo(r, true, 10.0f, -2.5f, 0.0f);
  MoveTo(r, false, 10.25f, -2.5f, 0.0f);
  EXPECT_EQ(Next(), "V0,X10000Y-2500Z0\rV9,x250\r");
  StartSpindle(r);  // nothing sent, but the prefix comes again
  MoveTo(r, false, 10.5f, -2.5f, 0.0f);
  EXPECT_EQ(Next(), "V9,x250\r");
  EXPECT_FALSE(HasMachineFeature(r, 1));
  EXPECT_FALSE(HasMachineFeature(r, 2));
  FinishMachineRun(r);
  EXPECT_EQ(Next(), "@M0\r");
  EXPECT_FALSE(SerialPortOpen);
}

TEST_F(DriversOnPty, CoordinateControllerTakesNoiseBeforeTheCrButNotNoiseAlone) {
  r.machineType = 6;
  SetSerialPresets(r);
  sim.Homing(TMachineSimulator::THoming::kNoiseThenCr);
  OpenMachine(r, nullptr);
  EXPECT_EQ(MachineStatus, 0);
  EXPECT_NE(Next().find("@M2\r"), std::string::npos);
  FinishMachineRun(r);
  Next();
  sim.Homing(TMachineSimulator::THoming::kNoiseOnly);
  OpenMachine(r, nullptr);
  EXPECT_EQ(MachineStatus, 3 + 5 * 256);
  EXPECT_EQ(Next().find("@M2"), std::string::npos);
  EXPECT_EQ(SerialStatus, 0);  // the driver hands the failure on and starts clean
  FinishMachineRun(r);
}

TEST_F(DriversOnPty, Roland3DSendsStepsSpeedsAndParks) {
  r.machineType = 9;
  r.maxFeed = 6.0f;
  OpenMachine(r, nullptr);
  ASSERT_EQ(MachineStatus, 0);
  EXPECT_EQ(Next(), "V 100F 100");
  MoveTo(r, true, 1.0f, 2.0f, 1.5f);
  MoveTo(r, true, 1.0f, 2.0f, 1.5f);     // same point
  MoveTo(r, true, 1.004f, 2.0f, 1.5f);   // below MinMoveDistance
  EXPECT_EQ(Next(), "Z 100 200 -150");
  SetFeedXY(r, 20.0f);
  MoveTo(r, false, 5.0f, 5.0f, 0.0f);
  MoveTo(r, true, 6.0f, 5.0f, 0.0f);  // a rapid goes at the top feed again
  EXPECT_EQ(Next(), "V 20F 20Z 500 500 0V 100F 100Z 600 500 0");
  SetFeedZ(r, 80.0f);  // cut to 50
  MoveTo(r, false, 6.0f, 5.0f, 2.0f);
  EXPECT_EQ(Next(), "V 50F 50Z 600 500 -200");
  r.spindleSpeedMax = 30000;
  SetSpindleSpeed(r, 100000);
  SetSpindleSpeed(r, 10);
  StartSpindle(r);
  StopSpindle(r);
  EXPECT_EQ(Next(), "!RC 30000!RC 5000!MC 1!MC 0");
  SendToolNumber(4, r);
  MoveTo(r, false, 6.0f, 5.0f, 2.0f);  // the target was forgotten
  EXPECT_EQ(Next(), "!MC 0!NRZ 600 500 -200");
  EXPECT_FLOAT_EQ(MeasureToolLength(r), 0.0f);
  FinishMachineRun(r);
  EXPECT_EQ(Next(), "!ZM 0!ZM 0");
  EXPECT_FALSE(SerialPortOpen);
}

TEST_F(DriversOnPty, Roland2DDrawsWithToolUpAndDown) {
  r.machineType = 10;
  r.maxFeed = 3.0f;
  r.spindleSpeedMax = 30000;
  OpenMachine(r, nullptr);
  ASSERT_EQ(MachineStatus, 0);
  EXPECT_EQ(Next(), "^IN;+^CS0;^CA0;^IW0,0,61000,40700;^PA;^PU;!RC20000;!MC1;!PZ0,4250;!PZ-100,200;^VS50!VZ50");
  MoveTo(r, true, 1.0f, 2.0f, 0.0f);
  MoveTo(r, true, 1.0f, 2.0f, 7.0f);  // Z alone: nothing
  SetFeedXY(r, 20.0f);
  MoveTo(r, true, 2.0f, 2.0f, 0.0f);  // a rapid sends no speed
  MoveTo(r, false, 3.0f, 2.0f, 0.0f);
  EXPECT_EQ(Next(), "^PU100,200;^PU200,200;^VS20!VZ20^PD300,200;");
  SetFeedZ(r, 80.0f);
  MoveTo(r, false, 4.0f, 2.0f, 0.0f);
  SetSpindleSpeed(r, 100000);
  StartSpindle(r);
  StopSpindle(r);
  EXPECT_EQ(Next(), "^VS80!VZ80^PD400,200;!RC30000!MC1!MC0");
  SendToolNumber(2, r);
  EXPECT_EQ(Next(), "!MC0^PU!NR");
  FinishMachineRun(r);
  EXPECT_EQ(Next(), "^PU;!MC0;!PZ0,4250;^PU;");
}

TEST_F(DriversOnPty, GravographParksAtOpenAndSwitchesTheSpindleOnce) {
  r.machineType = 8;
  r.maxFeed = 3.6f;
  r.parkWhenOpening = 'J';
  OpenMachine(r, nullptr);
  ASSERT_EQ(MachineStatus, 0);
  EXPECT_EQ(Next(), "^DF!NRV 60");
  StopSpindle(r);  // not on: nothing
  StartSpindle(r);
  StartSpindle(r);
  SetSpindleSpeed(r, 12000);  // never sent
  EXPECT_EQ(Next(), "! 1");
  SendToolNumber(3, r);  // parked at open: no park now
  MoveTo(r, false, 1.0f, 1.0f, 0.0f);
  EXPECT_EQ(Next(), "Z 100 100 0");
  SendToolNumber(4, r);
  EXPECT_EQ(Next(), "! 0!NR! 1");
  FinishMachineRun(r);
  EXPECT_EQ(Next(), "H");
}

// A feed asked again while another one waits for its first move is the one
// the next move takes: a plunge after a cut too short to be sent goes at
// the plunge feed, not at the cutting feed asked in between.
TEST_F(DriversOnPty, TheFeedAskedLastIsTheOneTheNextMoveTakes) {
  const struct {
    uint8_t type;
    const char* firstPlunge;
  } cases[] = {{9, "V 5F 5Z 100 100 -100"}, {8, "V 5Z 100 100 -100"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.type));
    r.machineType = c.type;
    r.maxFeed = 6.0f;
    OpenMachine(r, nullptr);
    ASSERT_EQ(MachineStatus, 0);
    Next();
    SetFeedZ(r, 5.0f);
    MoveTo(r, false, 1.0f, 1.0f, 1.0f);
    EXPECT_EQ(Next(), c.firstPlunge);
    SetFeedXY(r, 20.0f);
    MoveTo(r, false, 1.001f, 1.0f, 1.0f);  // below MinMoveDistance: not sent
    SetFeedZ(r, 5.0f);
    MoveTo(r, false, 1.0f, 1.0f, 2.0f);
    EXPECT_EQ(Next(), "Z 100 100 -200") << "the plunge at 5 mm/s, as asked last";
    FinishMachineRun(r);
    Next();
  }
}

TEST_F(DriversOnPty, KeepPortOpenLeavesThePortForTheNextOpen) {
  r.machineType = 9;
  r.keepPortOpen = 'J';
  OpenMachine(r, nullptr);
  FinishMachineRun(r);
  EXPECT_TRUE(SerialPortOpen);
  OpenMachine(r, nullptr);
  EXPECT_EQ(MachineStatus, 0);
  EXPECT_EQ(Next(), "V 100F 100!ZM 0!ZM 0V 100F 100");
  r.keepPortOpen = 'N';
  FinishMachineRun(r);
  EXPECT_FALSE(SerialPortOpen);
}

std::string FileText(const std::string& hostPath) {
  std::ifstream in(hostPath, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST_F(DriversOnPty, PortZeroWritesTheExportFileAndNoPort) {
  torvtest::TWorkFolder work;
  ASSERT_TRUE(work.Entered());
  const std::string previousFolder = ProgramFolderName;
  ProgramFolderName = plat::CurrentFolder();
  r.machineType = 9;
  r.comPort = 0;
  r.parkWhenOpening = 'J';
  OpenMachine(r, nullptr);
  MoveTo(r, true, 1.0f, 1.0f, 0.0f);
  FinishMachineRun(r);
  EXPECT_EQ(MachineStatus, 0);
  EXPECT_EQ(FileText(work.Path() + "/MKontr_Roland.DAT"), "!NR\r\nV 100\r\nF 100\r\nZ 100 100 0\r\n!ZM 0\r\n!ZM 0\r\n");
  r.machineType = 8;
  OpenMachine(r, nullptr);
  FinishMachineRun(r);
  EXPECT_EQ(FileText(work.Path() + "/MKontr_Gravo.DAT"), "^DF\r\n!NR\r\nV 100\r\nH\r\n");
  EXPECT_FALSE(SerialPortOpen);
  EXPECT_EQ(Next(), "");
  ProgramFolderName = previousFolder;
}

// --- the line settings --------------------------------------------------------------------

TEST_F(DriversOnPty, APtyKeepsSpeedStopBitsAndXonXoff) {
  OpenSerialPort(1, 115200, 'N', 2, 8, 3, 0);
  ASSERT_EQ(SerialStatus, 0);
  termios t = sim.SlaveSettings();
  EXPECT_EQ(cfgetospeed(&t), speed_t(B115200));
  EXPECT_NE(t.c_cflag & CSTOPB, 0u);
  EXPECT_NE(t.c_iflag & IXON, 0u);
  EXPECT_NE(t.c_iflag & IXOFF, 0u);
  EXPECT_EQ(t.c_lflag & ICANON, 0u);
  OpenSerialPort(1, 1200, 'E', 1, 7, 1, 0);
  ASSERT_EQ(SerialStatus, 0);
  t = sim.SlaveSettings();
  EXPECT_EQ(cfgetospeed(&t), speed_t(B1200));
  EXPECT_EQ(t.c_cflag & CSTOPB, 0u);
  EXPECT_EQ(t.c_iflag & IXON, 0u);
  EXPECT_EQ(t.c_cflag & CSIZE, tcflag_t(CS8));  // a pty has 8 bits and no parity
  CloseSerialPort();
}

TEST_F(DriversOnPty, RefusedRateClosesAndALowerCaseParityHoldsTheHandle) {
  OpenSerialPort(1, 230400, 'N', 1, 8, 4, 0);
  EXPECT_EQ(SerialStatus, 7);
  EXPECT_FALSE(SerialPortOpen);
  OpenSerialPort(1, 600, 'N', 1, 8, 4, 0);
  EXPECT_EQ(SerialStatus, 7);
  EXPECT_FALSE(SerialPortOpen);
  OpenSerialPort(1, 9600, 'e', 1, 8, 4, 0);
  EXPECT_EQ(SerialStatus, 7);
  EXPECT_TRUE(SerialPortOpen);
  SendSerialLine("X", '\r');
  EXPECT_EQ(Next(), "");
  OpenSerialPort(0, 9600, 'N', 1, 8, 4, 0);
  EXPECT_EQ(SerialStatus, 8);
  EXPECT_FALSE(SerialPortOpen);
}

// --- faults of the line ---------------------------------------------------------------

TEST_F(DriversOnPty, XoffHoldsEverySendUntilXon) {
  r.machineType = 9;
  r.handshake = 3;
  OpenMachine(r, nullptr);
  ASSERT_EQ(Next(), "V 100F 100");
  const uint32_t xoffAt = sim.NowMs();
  sim.HoldXoff(400);
  ASSERT_TRUE(sim.WaitUntilStopped());
  MoveTo(r, true, 1.0f, 2.0f, 3.0f);
  const uint32_t doneAt = sim.NowMs();
  EXPECT_EQ(MachineStatus, 0);
  EXPECT_GE(doneAt - xoffAt, 380u);
  EXPECT_EQ(Next(), "Z 100 200 -300");
  const std::vector<uint32_t> times = sim.ReceivedTimes();
  EXPECT_GE(times.back(), xoffAt + 380);
  EXPECT_GE(times[times.size() - 14], xoffAt + 380);  // not one byte got through early
  FinishMachineRun(r);
}

// The job's wait shows the message and Esc ends it; the stop sequence then
// waits for the line in its turn, shows the message again, and the second
// Esc drops it: nothing reaches the machine.
TEST_F(DriversOnPty, XoffForEverShowsTheMessageAndEscEndsIt) {
  r.machineType = 9;
  r.handshake = 3;
  OpenMachine(r, nullptr);
  Next();
  sim.HoldXoff(0);
  ASSERT_TRUE(sim.WaitUntilStopped());
  FakeOperator.escOnceShown = true;
  MoveTo(r, true, 1.0f, 2.0f, 3.0f);
  EXPECT_EQ(MachineStatus, 3 + 104 * 256);
  EXPECT_EQ(FakeOperator.shownAt.size(), 2u);
  EXPECT_EQ(Next(), "");
  FinishMachineRun(r);
  EXPECT_FALSE(SerialPortOpen);
}

// The vhf controller holds the line (XOFF) while a cut runs at depth with
// the spindle on; the operator stops (Esc, "Ja"). When the line frees, the
// machine gets the rest of the command in hand, the lift and the spindle
// stop, and nothing more of the job: every command it got is whole.
TEST_F(DriversOnPty, VhfStoppedWhileHeldFinishesTheCommandThenLiftsAndStopsTheSpindle) {
  const std::string before = StartVhfCutAtDepth(3);
  ASSERT_NE(before.find("RM1;"), std::string::npos) << before;
  // The machine holds the line for 1.5 s; the operator stops at the first
  // wait.
  sim.HoldXoff(1500);
  ASSERT_TRUE(sim.WaitUntilStopped());
  FakeOperator.escAt = {0};
  int moves = 0;
  for (; moves < 5000 && MachineStatus == 0; ++moves)
    MoveTo(r, false, 10.0f + float(moves % 2) * 40.0f, 10.0f + float(moves) * 0.01f, -3.0f);
  EXPECT_EQ(MachineStatus, 3 + 104 * 256);
  FinishMachineRun(r);
  ASSERT_TRUE(sim.WaitForBytes(before.size() + 1, 5000));
  const std::string stream = sim.ReceivedWhenQuiet(50, 5000);
  const std::string tail = stream.substr(before.size());
  const std::string stop = "VS-" + std::to_string(std::lround(double(r.maxFeed) / 0.06 * 1000.0)) + ";ZA0;RM0;";
  ASSERT_GE(tail.size(), stop.size()) << tail;
  EXPECT_EQ(tail.substr(tail.size() - stop.size()), stop) << "the stream ends in the stop sequence: " << tail;
  EXPECT_EQ(tail.find("RM0;"), tail.size() - 4) << "one stop, at the end: " << tail;
  // Every command whole: the language's commands, each ended by ";".
  const std::regex command(R"(VS-?\d+|A3-?\d+,-?\d+,-?\d+|PA-?\d+,-?\d+|[XYZ]A-?\d+|RM[01]|RV\d+)");
  EXPECT_EQ(tail.back(), ';') << tail;
  std::istringstream commands(tail);
  for (std::string c; std::getline(commands, c, ';');) EXPECT_TRUE(std::regex_match(c, command)) << c << " in " << tail;
  // The job was cut short: far fewer moves came than the loop sent.
  size_t cuts = 0;
  for (size_t at = tail.find("PA"); at != std::string::npos; at = tail.find("PA", at + 1)) ++cuts;
  EXPECT_LT(cuts, size_t(moves));
}

// The system's line on the pty, with the modem lines of a machine that
// lowers CTS or DSR once a given number of bytes has been written and
// raises it again after a while (a pty has no modem lines of its own).
class TModemHeldLine final : public plat::TSerialLine {
 public:
  explicit TModemHeldLine(plat::TSerialLine& line) : line_(line) {}
  // Lowers CTS (or DSR) after `count` bytes in all, for `ms` milliseconds.
  void HoldAfter(size_t count, uint32_t ms, bool cts) {
    holdAt_ = count;
    holdMs_ = ms;
    holdsCts_ = cts;
  }
  // Lowers CTS (or DSR) now, for `ms` milliseconds.
  void HoldNow(uint32_t ms, bool cts) {
    holdAt_ = 0;
    holdMs_ = ms;
    holdsCts_ = cts;
    held_ = true;
    heldSince_ = line_.TickMs();
  }
  size_t Written() const { return written_; }

  bool Open(uint8_t port) override { return line_.Open(port); }
  bool IsOpen() const override { return line_.IsOpen(); }
  bool Configure(const plat::TSerialConfig& config) override { return line_.Configure(config); }
  void RaiseDtrRts() override { line_.RaiseDtrRts(); }
  void Purge(bool output, bool input) override { line_.Purge(output, input); }
  int32_t OutputCount() override { return line_.OutputCount(); }
  plat::TSerialOpenFault LastOpenFault() const override { return line_.LastOpenFault(); }
  std::string LastOpenPath() const override { return line_.LastOpenPath(); }
  void Close() override { line_.Close(); }
  int32_t InputCount() override { return line_.InputCount(); }
  bool TakesByteNow() override { return line_.TakesByteNow(); }
  bool ReadModemLines(bool& cts, bool& dsr) override {
    const bool low = held_ && line_.TickMs() - heldSince_ < holdMs_;
    cts = !(low && holdsCts_);
    dsr = !(low && !holdsCts_);
    return true;
  }
  plat::TSerialWrite WriteByte(uint8_t b) override {
    const plat::TSerialWrite result = line_.WriteByte(b);
    if (result == plat::TSerialWrite::kWritten && ++written_ == holdAt_) {
      held_ = true;
      heldSince_ = line_.TickMs();
    }
    return result;
  }
  int ReadByte() override { return line_.ReadByte(); }
  uint32_t TickMs() override { return line_.TickMs(); }
  void DelayMs(uint32_t ms) override { line_.DelayMs(ms); }
  void Idle(uint32_t ms, plat::TSerialIdle what) override { line_.Idle(ms, what); }

 private:
  plat::TSerialLine& line_;
  size_t written_ = 0;
  size_t holdAt_ = 0;
  uint32_t holdMs_ = 0;
  bool holdsCts_ = true;
  bool held_ = false;
  uint32_t heldSince_ = 0;
};

// As above with the hardware handshake: the machine lowers CTS (or DSR) in
// the middle of a command while a cut runs at depth with the spindle on; the
// operator stops (Esc, "Ja"). When the line rises again the machine gets
// the rest of that command, the lift and the spindle stop, and nothing more.
TEST_F(DriversOnPty, VhfStoppedWhileCtsOrDsrHoldsFinishesTheCommandThenLiftsAndStopsTheSpindle) {
  for (const uint8_t handshake : {uint8_t(1), uint8_t(2)}) {
    SCOPED_TRACE(handshake == 1 ? "CTS" : "DSR");
    TModemHeldLine line(plat::SystemSerialLine());
    SerialLine = &line;
    const std::string before = StartVhfCutAtDepth(handshake);
    ASSERT_NE(before.find("RM1;"), std::string::npos) << before;
    // Three bytes into the next command the line drops for 1.5 s; the
    // operator stops at the first wait.
    line.HoldAfter(line.Written() + 3, 1500, handshake == 1);
    FakeOperator.escAt = {0};
    int moves = 0;
    for (; moves < 5000 && MachineStatus == 0; ++moves)
      MoveTo(r, false, 10.0f + float(moves % 2) * 40.0f, 10.0f + float(moves) * 0.01f, -3.0f);
    EXPECT_EQ(MachineStatus, 3 + 104 * 256);
    FinishMachineRun(r);
    SerialLine = &plat::SystemSerialLine();
    EXPECT_FALSE(SerialPortOpen);
    const std::string tail = Next();
    const std::string stop = "VS-" + std::to_string(std::lround(double(r.maxFeed) / 0.06 * 1000.0)) + ";ZA0;RM0;";
    ASSERT_GT(tail.size(), stop.size()) << tail;
    EXPECT_EQ(tail.substr(tail.size() - stop.size()), stop) << "the stream ends in the stop sequence: " << tail;
    // Before it one command, whole: the one the line stopped in.
    const std::string cut = tail.substr(0, tail.size() - stop.size());
    const std::regex command(R"((VS-?\d+|PA-?\d+,-?\d+|A3-?\d+,-?\d+,-?\d+);)");
    EXPECT_TRUE(std::regex_match(cut, command)) << "one whole command before the stop: " << tail;
  }
}

// --- a stop in the middle of a command, every live driver ----------------------------------

// One driver stopped in the middle of a command: the bytes the machine gets
// after the stop are the command in hand and the driver's stop sequence.
struct TStopRow {
  const char* name;
  uint8_t type;
  std::string inHand;     // the job's first command after the cut began
  std::string stop;       // the lift to Z 0 where the tool stands, the spindle off
  std::string stopAtCut;  // the same where the line held before the command began
};

std::string Bytes(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s += char(uint8_t(b));
  return s;
}

std::string Numbers(const std::string& bytes) {
  std::string text;
  for (unsigned char c : bytes) text += std::to_string(c) + " ";
  return text;
}

// Steps of 0.01 mm, a top feed of 6 m/min (100 mm/s), a rapid feed of
// 10 m/min; the command in hand is the cut from (10, 20, -3) to (50, 20, -3).
const TStopRow kStopRows[] = {
    {"Cutter", 0, "ZM5000,2000,-300;\r", "ZM5000,2000,0;\r!MC0;\r", "ZM1000,2000,0;\r!MC0;\r"},
    {"CoordinateController", 6, "X50000\r", "V0,X50000Y20000Z0\r", "V0,X10000Y20000Z0\r"},
    {"Gravograph", 8, "Z 5000 2000 300", "V 100Z 5000 2000 0! 0", "V 100Z 1000 2000 0! 0"},
    {"Roland3D", 9, "Z 5000 2000 300", "V 100F 100Z 5000 2000 0!MC 0", "V 100F 100Z 1000 2000 0!MC 0"},
    {"Roland2D", 10, "^PD5000,2000;", "^PU;!MC0;", "^PU;!MC0;"},
    {"TextCommandController", 5, "Z 50 20 3\r\n", "V 10\r\nZ 50 20 0\r\nFKSA\r\n", "V 10\r\nZ 10 20 0\r\nFKSA\r\n"},
    {"Vhf", 4, "XA5000;", "VS-100000;ZA0;RM0;", "VS-100000;ZA0;RM0;"},
    // A command byte and then its parameters: 40 is a relative move of X
    // alone in 16-bit steps; the lift selects the rapid channel and speed,
    // goes to (5000, 2000, 0) and switches outputs 12 and 13 off.
    {"LangMcg", 2, Bytes({40, 15, 160, 0, 0, 0, 0}),
     Bytes({102, 49, 96, 127, 48, 0, 19, 136, 0, 7, 208, 0, 0, 0, 103, 60, 103, 61}),
     Bytes({102, 49, 96, 127, 48, 0, 3, 232, 0, 7, 208, 0, 0, 0, 103, 60, 103, 61})},
};

// The frame of the stop tests: the machine simulator on a pty linked as
// COM1 behind the line TLine, and the record of a driver that opens without
// parking, re-initialising, coolant or suction and sends its spindle speed;
// the waiting message shows after 200 ms.
template <typename TLine, typename TParam>
class TStoppedDriverTest : public ::testing::TestWithParam<TParam> {
 protected:
  void SetUpDriver(uint8_t machineType, uint8_t handshake) {
    params.Install();
    ASSERT_EQ(sim.LinkAt(screen.Dir() / "COM1"), "");
    McgFreeDriverState();
    SetMachineDefaults(r);
    r.machineType = machineType;
    r.comPort = 1;
    r.handshake = handshake;
    r.keepPortOpen = 'N';
    r.parkWhenOpening = 'N';
    r.parkAtToolChange = 'N';
    r.reinitAtEveryOpen = 'N';
    r.coolantAtOpen = 'N';
    r.suctionAtOpen = 'N';
    r.sendSpindleSpeed = 'J';
    VhfInitPending = false;
    if (r.machineType == 5) sim.ModelTextController({});
    if (r.machineType == 2) sim.ModelMcgController({});
    SerialWaitMessageDelay = 200;
  }
  void TearDown() override {
    CloseSerialPort();
    McgFreeDriverState();
    SerialWaitMessageDelay = 2000;
    params.Restore();
    ErrorCode = 0;
  }

  // Opens and cuts at depth with the spindle on, to (10, 20, -3): the count
  // of bytes the machine got.
  size_t StartCutAtDepth() {
    OpenMachine(r, nullptr);
    SetFeedXY(r, 20.0f);
    SetSpindleSpeed(r, 18000.0f);
    StartSpindle(r);
    MoveTo(r, true, 10.0f, 10.0f, 0.0f);
    MoveTo(r, false, 10.0f, 10.0f, -3.0f);
    MoveTo(r, false, 10.0f, 20.0f, -3.0f);
    EXPECT_EQ(MachineStatus, 0);
    return sim.ReceivedWhenQuiet(20).size();
  }

  uitest::TScreen screen;
  TMachineSimulator sim;
  TLine line{plat::SystemSerialLine()};
  torvtest::TFakeSerialSetup setup{line};
  torvtest::TZeroedParamImage params;  // arc tolerance 0: every move goes out as it comes
  TMachineRecord r;
};

class DriverStoppedMidCommand : public TStoppedDriverTest<TModemHeldLine, TStopRow> {
 protected:
  void SetUp() override { SetUpDriver(GetParam().type, 1); }  // CTS

  // The job goes on while the operator stops (one Esc, after the waiting
  // message: a key before it is no answer); what the machine got after
  // `before` once the run has ended.
  std::string StopTheJob(size_t before) {
    FakeOperator.escAt = {line.TickMs() + 400};
    int commands = 0;
    for (; commands < 500 && MachineStatus == 0; ++commands)
      MoveTo(r, false, commands % 2 == 0 ? 50.0f : 10.0f, 20.0f + float(commands), -3.0f);
    EXPECT_EQ(MachineStatus, 3 + 104 * 256);
    EXPECT_EQ(commands, 1) << "the job stopped at the command in hand";
    FinishMachineRun(r);
    EXPECT_FALSE(SerialPortOpen);
    return sim.ReceivedWhenQuiet(50).substr(before);
  }

};

// A cut at depth with the spindle on; the machine lowers CTS right after
// the first byte of the next command and raises it 800 ms later; the
// operator stops (Esc, "Ja") once the waiting message shows. The
// machine gets exactly the rest of that command and the stop sequence,
// nothing more of the job, and the run ends as stopped.
TEST_P(DriverStoppedMidCommand, TheCommandInHandEndsThenTheToolLiftsAndTheSpindleStops) {
  const size_t before = StartCutAtDepth();
  ASSERT_GT(before, 0u);
  line.HoldAfter(line.Written() + 1, 800, true);
  const std::string tail = StopTheJob(before);
  EXPECT_EQ(tail, GetParam().inHand + GetParam().stop) << Numbers(tail);
}

// The line held before the next command began: nothing of it goes out, and
// the lift names the place the last whole command left the tool at.
TEST_P(DriverStoppedMidCommand, ACommandNotBegunStaysBackAndTheToolLiftsWhereItStands) {
  const size_t before = StartCutAtDepth();
  ASSERT_GT(before, 0u);
  line.HoldNow(800, true);
  const std::string tail = StopTheJob(before);
  EXPECT_EQ(tail, GetParam().stopAtCut) << Numbers(tail);
}

INSTANTIATE_TEST_SUITE_P(EveryLiveDriver, DriverStoppedMidCommand, ::testing::ValuesIn(kStopRows),
                         [](const ::testing::TestParamInfo<TStopRow>& info) { return std::string(info.param.name); });

// Esc while the driver waits for the controller's reply (the LANG MCG asks
// whether it is ready before a tool change, and the controller never
// answers) with the tool at depth and the spindle on: the query went out
// whole, and the run's shut-down sends the stop sequence after it, the
// lift where the tool stands and the spindle off.
class DriverStoppedInAReplyWait : public DriverStoppedMidCommand {};

TEST_P(DriverStoppedInAReplyWait, TheToolLiftsWhereItStandsAndTheSpindleStops) {
  const size_t before = StartCutAtDepth();
  ASSERT_GT(before, 0u);
  TMachineSimulator::TMcgController silent;
  silent.silentReady = true;
  sim.ModelMcgController(silent);
  FakeOperator.escAt = {line.TickMs() + 400};
  BeginToolChange(r);
  const uint16_t stopped = MachineStatus;
  ASSERT_EQ(stopped & 0xFF, 3) << stopped;
  TRunState run;
  run.machine = &r;
  run.realOutput = true;
  TRunCopy copy;
  copy.run = &run;
  ShutDownAfterFailure(copy);
  EXPECT_EQ(MachineStatus, stopped) << "the run still ends as stopped";
  EXPECT_FALSE(SerialStopUnsent);
  FinishMachineRun(r);
  const std::string tail = sim.ReceivedWhenQuiet(50).substr(before);
  EXPECT_EQ(tail, Bytes({108}) + GetParam().stopAtCut) << Numbers(tail);
  EXPECT_EQ(sim.McgPosition().z, 0);
}

INSTANTIATE_TEST_SUITE_P(ReplyWaitingDriver, DriverStoppedInAReplyWait, ::testing::Values(kStopRows[7]),
                         [](const ::testing::TestParamInfo<TStopRow>& info) { return std::string(info.param.name); });

// --- every road of a stop, every live driver ---------------------------------------------------

// The system's line on the pty behind the queue of a real port: what the
// program writes waits in a queue of 64 bytes (a full queue takes no byte)
// and passes on to the machine as the machine reads; a purge of the output
// drops it. The machine can stop reading once a given count of bytes has
// passed, for a while: then the queue holds the rest of the command it was
// reading. While it holds, its clock can run ahead at each idle (a hold of
// ten minutes without ten minutes of test).
class TQueuedPtyLine final : public plat::TSerialLine {
 public:
  explicit TQueuedPtyLine(plat::TSerialLine& line) : line_(line) {}
  // Once `count` bytes in all have passed, nothing passes for `ms` (of this
  // line's clock; UINT32_MAX: never again).
  void HoldFrom(size_t count, uint32_t ms) {
    holdAt_ = count;
    holdMs_ = ms;
    heldSince_ = UINT32_MAX;
  }
  // Each idle while the line holds moves its clock on by `ms`.
  void JumpWhileHeld(uint32_t ms) { jumpMs_ = ms; }
  size_t Passed() const { return passed_; }

  bool Open(uint8_t port) override {
    queue_.clear();
    return line_.Open(port);
  }
  bool IsOpen() const override { return line_.IsOpen(); }
  bool Configure(const plat::TSerialConfig& config) override { return line_.Configure(config); }
  void RaiseDtrRts() override { line_.RaiseDtrRts(); }
  // What passed on is on the wire: a purge drops only the queue.
  void Purge(bool output, bool input) override {
    if (output) queue_.clear();
    line_.Purge(false, input);
  }
  int32_t OutputCount() override {
    Pump();
    return int32_t(queue_.size());
  }
  plat::TSerialOpenFault LastOpenFault() const override { return line_.LastOpenFault(); }
  std::string LastOpenPath() const override { return line_.LastOpenPath(); }
  void Close() override {
    queue_.clear();
    line_.Close();
  }
  int32_t InputCount() override { return line_.InputCount(); }
  bool TakesByteNow() override {
    Pump();
    return queue_.size() < kQueueBytes;
  }
  bool ReadModemLines(bool& cts, bool& dsr) override { return line_.ReadModemLines(cts, dsr); }
  plat::TSerialWrite WriteByte(uint8_t b) override {
    if (!line_.IsOpen()) return plat::TSerialWrite::kLineGone;
    Pump();
    if (queue_.size() >= kQueueBytes) return plat::TSerialWrite::kNotTaken;
    queue_.push_back(b);
    Pump();
    return plat::TSerialWrite::kWritten;
  }
  int ReadByte() override { return line_.ReadByte(); }
  uint32_t TickMs() override { return line_.TickMs() + ahead_; }
  void DelayMs(uint32_t ms) override { line_.DelayMs(ms); }
  void Idle(uint32_t ms, plat::TSerialIdle what) override {
    Pump();
    if (Holding() && jumpMs_ > 0) ahead_ += jumpMs_;
    line_.Idle(ms, what);
    Pump();
  }

 private:
  static constexpr size_t kQueueBytes = 64;

  bool Holding() {
    if (passed_ < holdAt_) return false;
    if (heldSince_ == UINT32_MAX) heldSince_ = TickMs();
    return holdMs_ == UINT32_MAX || TickMs() - heldSince_ < holdMs_;
  }
  void Pump() {
    while (!queue_.empty() && !Holding()) {
      if (line_.WriteByte(queue_.front()) != plat::TSerialWrite::kWritten) return;
      queue_.pop_front();
      ++passed_;
    }
  }

  plat::TSerialLine& line_;
  std::deque<uint8_t> queue_;
  size_t passed_ = 0;
  size_t holdAt_ = SIZE_MAX;
  uint32_t holdMs_ = 0;
  uint32_t heldSince_ = UINT32_MAX;
  uint32_t jumpMs_ = 0;
  uint32_t ahead_ = 0;
};

// How the job is stopped while the machine reads the command in hand.
enum class TStopRoad : uint8_t {
  kProgressWindow,  // the progress window's stop, between two commands
  kStopQuestion,    // "Ja" to the question after ten minutes on a held line
  kEscNoHandshake,  // Esc in the wait on a line without handshake
  kDeadLine,        // "Ja", and the line never takes anything again
};

struct TRoadCase {
  TStopRow row;
  TStopRoad road;
};

const char* RoadName(TStopRoad road) {
  switch (road) {
    case TStopRoad::kProgressWindow: return "ProgressWindow";
    case TStopRoad::kStopQuestion: return "StopQuestion";
    case TStopRoad::kEscNoHandshake: return "EscWithoutHandshake";
    case TStopRoad::kDeadLine: return "DeadLine";
  }
  return "";
}

class DriverStoppedOnEveryRoad : public TStoppedDriverTest<TQueuedPtyLine, std::tuple<TStopRow, TStopRoad>> {
 protected:
  // Esc on a line without handshake; the others on CTS (a pty has no
  // modem lines: never busy, only the queue holds).
  void SetUp() override {
    SetUpDriver(Row().type, Road() == TStopRoad::kEscNoHandshake || Road() == TStopRoad::kProgressWindow ? 4 : 1);
  }
  void TearDown() override {
    TStoppedDriverTest::TearDown();
    MachineStatus = 0;
  }
  const TStopRow& Row() const { return std::get<0>(GetParam()); }
  TStopRoad Road() const { return std::get<1>(GetParam()); }

  // The job's next cuts while the road stops it: the count of cuts the
  // driver was given.
  int CutOn() {
    int commands = 0;
    for (; commands < 500 && MachineStatus == 0; ++commands)
      MoveTo(r, false, commands % 2 == 0 ? 50.0f : 10.0f, 20.0f + float(commands), -3.0f);
    return commands;
  }

};

// The machine reads one byte of the cut after (10, 20, -3) and then nothing
// for a while, the rest of that command in the line's queue; the operator
// stops the job on one of its roads. The machine gets the whole command in
// hand and then the driver's stop sequence, nothing more, and the run's
// report is silent about the stop; where the line never takes anything
// again, nothing more goes out and the report says that the machine was
// not stopped.
TEST_P(DriverStoppedOnEveryRoad, TheCommandInHandEndsWholeAndTheStopSequenceComesLast) {
  const size_t before = StartCutAtDepth();
  ASSERT_GT(before, 0u);
  const TStopRow& row = Row();
  uint16_t stopped = 0;
  switch (Road()) {
    case TStopRoad::kProgressWindow: {
      line.HoldFrom(line.Passed() + 1, 800);
      MoveTo(r, false, 50.0f, 20.0f, -3.0f);  // the command in hand, whole in the queue
      ASSERT_EQ(MachineStatus, 0);
      TRunState run;
      run.machine = &r;
      run.realOutput = true;
      TRunCopy copy;
      copy.run = &run;
      MachineStatus = kMachineStatusStopped;
      ShutDownAfterFailure(copy);
      stopped = kMachineStatusStopped;
      break;
    }
    case TStopRoad::kStopQuestion:
    case TStopRoad::kDeadLine:
      line.HoldFrom(line.Passed() + 1, Road() == TStopRoad::kDeadLine ? UINT32_MAX : 600000 + 5000);
      line.JumpWhileHeld(1000);
      FakeOperator.stopAnswers = {true};
      // On the dead line the operator ends the wait for the stop sequence.
      if (Road() == TStopRoad::kDeadLine) FakeOperator.escAt = {line.TickMs() + 700000};
      EXPECT_EQ(CutOn(), 2) << "the command in hand, then the next one waits for it";
      stopped = 3 + 6 * 256;
      EXPECT_EQ(FakeOperator.askedAt.size(), 1u);
      break;
    case TStopRoad::kEscNoHandshake:
      line.HoldFrom(line.Passed() + 1, 800);
      FakeOperator.escAt = {line.TickMs() + 400};
      EXPECT_EQ(CutOn(), 2) << "the command in hand, then the next one waits for it";
      stopped = 3 + 104 * 256;
      break;
  }
  EXPECT_EQ(MachineStatus, stopped);
  const TMachineErrorReport report = MachineErrorReport(MachineStatus);
  FinishMachineRun(r);
  EXPECT_FALSE(SerialPortOpen);
  const std::string tail = sim.ReceivedWhenQuiet(50).substr(before);
  if (Road() == TStopRoad::kDeadLine) {
    EXPECT_EQ(tail, row.inHand.substr(0, 1)) << Numbers(tail);
    EXPECT_TRUE(SerialStopUnsent);
    EXPECT_NE(report.text.find(GetMessageLine(kMsgSerialStopUnsent)), std::string::npos) << report.text;
    EXPECT_NE(report.text.find(GetMessageLine(kMsgSerialStopByHand)), std::string::npos) << report.text;
    EXPECT_EQ(report.box, 1);
  } else {
    EXPECT_EQ(tail, row.inHand + row.stop) << Numbers(tail);
    EXPECT_FALSE(SerialStopUnsent);
    EXPECT_EQ(report.text.find(GetMessageLine(kMsgSerialStopUnsent)), std::string::npos) << report.text;
  }
}

std::vector<std::tuple<TStopRow, TStopRoad>> EveryRoadOfEveryDriver() {
  std::vector<std::tuple<TStopRow, TStopRoad>> cases;
  for (const TStopRow& row : kStopRows)
    for (TStopRoad road : {TStopRoad::kProgressWindow, TStopRoad::kStopQuestion, TStopRoad::kEscNoHandshake,
                           TStopRoad::kDeadLine})
      cases.emplace_back(row, road);
  return cases;
}

INSTANTIATE_TEST_SUITE_P(EveryLiveDriver, DriverStoppedOnEveryRoad, ::testing::ValuesIn(EveryRoadOfEveryDriver()),
                         [](const ::testing::TestParamInfo<std::tuple<TStopRow, TStopRoad>>& info) {
                           return std::string(std::get<0>(info.param).name) + RoadName(std::get<1>(info.param));
                         });

TEST_F(DriversOnPty, ALineDroppedMidStreamEndsInEight) {
  r.machineType = 0;
  OpenMachine(r, nullptr);
  ASSERT_EQ(MachineStatus, 0);
  sim.DropLineAfter(200);
  for (int i = 0; i < 2000 && MachineStatus == 0; ++i) MoveTo(r, false, float(i), 1.0f, 1.0f);
  EXPECT_EQ(MachineStatus, 3 + 8 * 256);
  EXPECT_FALSE(SerialPortOpen);
  FinishMachineRun(r);
}

// A Roland 3D whose line is pulled mid-job: kind 3 with detail 8, and the
// failure noted is a closed line on COM1 with what was last sent. The next
// opening finds the link's device gone: no other device is tried, the port
// does not open (the device is missing), the first command ends in detail 8
// with nothing sent, and the report says so, naming the link.
TEST_F(DriversOnPty, APulledLineAndTheNextOpenAreReportedAndSendNothing) {
  r.machineType = 9;
  OpenMachine(r, nullptr);
  ASSERT_EQ(MachineStatus, 0);
  sim.DropLineAfter(200);
  for (int i = 0; i < 20000 && MachineStatus == 0; ++i) MoveTo(r, false, float(i % 100), float(i / 100), 1.0f);
  EXPECT_EQ(MachineStatus, 3 + 8 * 256);
  const std::string link = std::string(getenv("TORV_HOME")) + "/COM1";
  EXPECT_EQ(SerialFailure.fault, TSerialFault::kLineClosed);
  EXPECT_EQ(SerialFailure.path, link);
  EXPECT_GE(SerialFailure.bytesSent, 200u) << "the simulator took 200 bytes before it hung up";
  EXPECT_NE(SerialFailure.lastSent.find("Z "), std::string::npos) << "a move was the last thing sent";
  EXPECT_NE(MachineErrorReport(MachineStatus).text.find(" COM1 (" + plat::DosPathOf(link) + ")"), std::string::npos);
  FinishMachineRun(r);
  const size_t received = sim.Received().size();

  OpenMachine(r, nullptr);
  EXPECT_EQ(MachineStatus, 3 + 8 * 256);
  EXPECT_FALSE(SerialPortOpen);
  EXPECT_EQ(SerialFailure.fault, TSerialFault::kNotOpened);
  EXPECT_EQ(SerialFailure.openFault, plat::TSerialOpenFault::kMissing);
  EXPECT_EQ(SerialFailure.path, link) << "the link the user chose, never /dev/ttyS0";
  EXPECT_EQ(SerialFailure.bytesSent, 0u);
  MoveTo(r, false, 5.0f, 5.0f, 1.0f);
  FinishMachineRun(r);
  EXPECT_EQ(SerialBytesSent, 0u);
  EXPECT_EQ(sim.Received().size(), received);
  EXPECT_NE(MachineErrorReport(3 + 8 * 256).text.find("\r\n" + plat::DosPathOf(link) + "\r\n"), std::string::npos);
}

TEST_F(DriversOnPty, ASlowReaderWithStallsGetsEveryByteInOrder) {
  r.machineType = 0;
  OpenMachine(r, nullptr);
  ASSERT_EQ(MachineStatus, 0);
  Next();
  sim.ReadSlowly(48 * 1024, 3000);
  std::string expected;
  for (int i = 0; i < 7000; ++i) {
    MoveTo(r, false, float(i), 2.0f, 3.0f);
    expected += "ZM" + std::to_string(i * 100) + ",200,300;\r";
  }
  EXPECT_EQ(MachineStatus, 0);
  EXPECT_GE(sim.Stalls(), 1u);
  EXPECT_FALSE(FakeOperator.shownAt.empty());  // the line was held long enough to say so
  sim.ReadSlowly(0, 0);
  const std::string got = ReceivedAfter(seen_ + expected.size());
  EXPECT_EQ(got.substr(seen_), expected);
  FinishMachineRun(r);
}

}  // namespace

}  // namespace machine_drivers_pty_test

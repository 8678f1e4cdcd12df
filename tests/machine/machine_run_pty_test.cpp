// The machine run through the real drivers to a simulated machine on a pty
// linked as COM1 in the program folder: the golden byte streams of a Roland
// 3D and a coordinate controller run of a fixture job, a line dropped in the
// middle of a job and the run started again from the broken contour, XOFF
// held for ever and ended with Esc, and a slow machine.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "frame/messages.h"
#include "machine/serial_port.h"
#include "machine_run_support.h"
#include "platform/serial_line.h"
#include "support/fake_serial_line.h"
#include "support/machine_simulator.h"

namespace machine_run_pty_test {

namespace {

using namespace runtest;
using torvtest::FakeOperator;
using torvtest::TMachineSimulator;

const fs::path kGoldenDir = fs::path(TORV_FIXTURES_DIR) / "machine_run";

// Two tools: a 2D contour 1 mm deep, then 3D points.
std::vector<TVectorRecord> FixtureJob(int extraContours = 0) {
  std::vector<TVectorRecord> r;
  AddHeader(r, TTool{"Fraeser 2", 0.6f, 1.5f, 1.0f, 2.0f, 12000.0f, 0.0f, 1});
  AddContour(r, {{10, 10}, {30, 10}, {30, 20}});
  for (int i = 0; i < extraContours; ++i) {
    const float y = 30.0f + float(i % 400) + float(i / 400) * 0.25f;
    AddContour(r, {{10, y}, {30, y}, {30, y + 0.5f}, {10, y + 0.5f}});
  }
  AddHeader(r, TTool{"Stichel", 0.3f, 0.8f, 0.5f, 1.0f, 18000.0f, 0.0f, 2});
  r.push_back(Rec(11, 40, 40, 0));
  r.push_back(Rec(12, 45, 40, 0.5f));
  r.push_back(Rec(12, 50, 45, 1.0f));
  r.push_back(Rec(9, 0, 0, 0));
  return r;
}

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class RunOnPty : public RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    ASSERT_TRUE(sim.Ready());
    std::error_code ec;
    fs::create_symlink(sim.SlavePath(), screen.Dir() / "COM1", ec);
    ASSERT_FALSE(ec) << ec.message();
    SerialWaitMessageDelay = 200;
  }
  void RunReal(TMachineRecord& m) {
    SetMachineDriver(m.machineType, nullptr);
    RunMachineJob(job, true, m);
  }
  // Everything the machine received, once nothing more comes.
  std::string Received() { return sim.ReceivedWhenQuiet(); }

  TMachineSimulator sim;
  torvtest::TFakeSerialSetup setup{plat::SystemSerialLine()};
};

TEST_F(RunOnPty, ARoland3DRunSendsTheGoldenStream) {
  Prepare(FixtureJob());
  TMachineRecord m = Roland3DGoldenMachine();
  RunReal(m);
  EXPECT_EQ(MachineStatus, 0);
  EXPECT_FALSE(SerialPortOpen);
  EXPECT_EQ(Received(), ReadAll(kGoldenDir / "roland3d.txt"));
  EXPECT_FLOAT_EQ(float(m.lastPositionX), 5.0f);
}

TEST_F(RunOnPty, ACoordinateControllerRunSendsTheGoldenStream) {
  Prepare(FixtureJob());
  TMachineRecord m = PortMachine(6);
  RunReal(m);
  EXPECT_EQ(MachineStatus, 0);
  EXPECT_FALSE(SerialPortOpen);
  EXPECT_EQ(Received(), ReadAll(kGoldenDir / "coordinate.txt"));
}

// The records of the job from index first on behind its first 12 header
// records: a job of the rest alone.
std::vector<TVectorRecord> RestOf(const std::vector<TVectorRecord>& all, size_t first) {
  std::vector<TVectorRecord> rest(all.begin(), all.begin() + 12);
  rest.insert(rest.end(), all.begin() + long(first), all.end());
  return rest;
}

// A line dropped in the middle of a job: message 835 with 8, the machine's
// last position kept, the port closed. Started again from the broken
// contour, the run sends the opening and then exactly what a run of the
// rest of the job sends.
TEST_F(RunOnPty, ADroppedLineEndsTheRunAndASecondRunSendsTheRest) {
  screen.UseScript("wait 60000\nkey Enter\n");
  const std::vector<TVectorRecord> all = FixtureJob(300);
  Prepare(all);
  TMachineRecord m = PortMachine(9);
  m.handshake = 4;
  m.maxFeed = 6.0f;
  sim.DropLineAfter(3000);
  RunReal(m);
  EXPECT_NE(Transcript().find("Nr. 8"), std::string::npos) << Transcript();
  EXPECT_EQ(MachineStatus, 0);
  EXPECT_FALSE(SerialPortOpen);
  EXPECT_LT(Received().size(), 20000u) << "the whole job is some 45000 bytes";
  // The broken contour is the one whose line the machine was on.
  const float y = m.lastPositionY;
  ASSERT_GE(y, 30.0f);
  ASSERT_LT(y, 330.0f);
  size_t start = 0;
  for (size_t i = 12; i < all.size(); ++i)
    if (all[i].type == 11 && all[i].y == std::floor(y)) start = i;
  ASSERT_GT(start, 15u);

  TMachineSimulator good;
  ASSERT_TRUE(good.Ready());
  fs::remove(screen.Dir() / "COM1");
  fs::create_symlink(good.SlavePath(), screen.Dir() / "COM1");
  job.StartRecord = int32_t(start);
  job.StartContour = int32_t(y - 30.0f) + 2;
  const TMachineRecord broken = m;  // as the failed run left it
  RunReal(m);
  EXPECT_EQ(MachineStatus, 0);
  good.WaitForBytes(1, 2000);
  const std::string resumed = good.ReceivedWhenQuiet();
  EXPECT_EQ(resumed.rfind("V 100F 100Z ", 0), 0u) << resumed.substr(0, 200);

  FreeMachineJob(job);
  Prepare(RestOf(all, start));
  TMachineRecord fresh = broken;
  RunReal(fresh);
  const std::string both = good.ReceivedWhenQuiet();
  ASSERT_GT(both.size(), resumed.size());
  EXPECT_EQ(both.size(), 2 * resumed.size());
  EXPECT_TRUE(both.substr(resumed.size()) == resumed) << "the resumed run's bytes differ";
}

// XOFF held for ever in the middle of a run: the wait shows its message,
// Esc ends it, and the run ends without the box of a line failure; the
// stop sequence waits for the line in its turn and Esc ends that wait too,
// so the one box says that the machine was not stopped.
TEST_F(RunOnPty, XoffHeldForEverEndsOnEscWithoutAnErrorBox) {
  Prepare(FixtureJob(4000));  // far more than the line's buffers hold
  TMachineRecord m = PortMachine(9);
  m.handshake = 3;
  FakeOperator.escOnceShown = true;
  // Held by the simulator's reader at byte 500, however fast the run sends.
  sim.HoldXoffAfter(500);
  const auto begin = std::chrono::steady_clock::now();
  RunReal(m);
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - begin).count();
  EXPECT_LT(ms, 20000);
  EXPECT_FALSE(FakeOperator.shownAt.empty());
  EXPECT_EQ(MachineStatus, 0);
  EXPECT_FALSE(SerialPortOpen);
  const std::string transcript = Transcript();
  EXPECT_EQ(transcript.find("fehler Nr."), std::string::npos) << "no line failure (835): " << transcript;
  // Both texts are plain ASCII.
  const std::string unsent = "msgbox|TORV|" + GetMessageLine(kMsgSerialStopUnsent) + "\\n" +
                             GetMessageLine(kMsgSerialStopByHand) + "|OK";
  EXPECT_NE(transcript.find(unsent), std::string::npos) << transcript;
  EXPECT_EQ(transcript.find(unsent), transcript.rfind(unsent)) << "one box: " << transcript;
  EXPECT_EQ(transcript.find("msgbox|Error"), std::string::npos) << transcript;
  EXPECT_LT(Received().size(), 200000u) << "the run stopped at the held line";
}

// A machine that reads slowly, with stalls, still gets the whole run.
TEST_F(RunOnPty, ASlowMachineGetsTheWholeRun) {
  Prepare(FixtureJob(300));
  const TMachineRecord start = PortMachine(9);
  TMachineRecord m = start;
  m.handshake = 3;
  RunReal(m);
  ASSERT_EQ(MachineStatus, 0);
  const std::string whole = Received();
  sim.ReadSlowly(4096, 400);
  m = start;
  m.handshake = 3;
  RunReal(m);
  EXPECT_EQ(MachineStatus, 0);
  sim.ReadSlowly(0, 0);
  EXPECT_GE(sim.Stalls(), 1u);
  sim.WaitForBytes(2 * whole.size(), 10000);
  const std::string both = Received();
  EXPECT_EQ(both.size(), 2 * whole.size());
  EXPECT_TRUE(both == whole + whole) << "the slow run's bytes differ";
}

}  // namespace

}  // namespace machine_run_pty_test

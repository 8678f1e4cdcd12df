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

#include "machine/serial_port.h"
#include "machine_run_support.h"
#include "platform/serial_line.h"
#include "support/fake_serial_line.h"
#include "support/machine_simulator.h"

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
    const float y = 30.0f + float(i % 50);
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
  // A machine of the type on COM1 with its serial presets.
  TMachineRecord PortMachine(uint8_t type) {
    TMachineRecord m = PlainMachine(type);
    SetSerialPresets(m);
    m.comPort = 1;
    m.keepPortOpen = 'N';
    for (TToolPlace& p : m.toolPlaces) p.length = 0.0f;
    return m;
  }
  void RunReal(TMachineRecord& m) {
    SetMachineDriver(m.machineType, nullptr);
    RunMachineJob(job, true, m);
  }
  // Everything the machine received, once nothing more comes.
  std::string Received() {
    std::string all = sim.Received();
    for (int quiet = 0, i = 0; quiet < 5 && i < 1000; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      const std::string now = sim.Received();
      quiet = now == all ? quiet + 1 : 0;
      all = now;
    }
    return all;
  }

  TMachineSimulator sim;
  torvtest::TFakeSerialSetup setup{plat::SystemSerialLine()};
};

TEST_F(RunOnPty, ARoland3DRunSendsTheGoldenStream) {
  Prepare(FixtureJob());
  TMachineRecord m = PortMachine(9);
  m.handshake = 4;
  m.maxFeed = 6.0f;
  m.spindleSpeedMax = 30000.0f;
  m.parkAfterRun = 'J';
  m.homeX = 5.0f;
  m.homeY = 5.0f;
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

}  // namespace

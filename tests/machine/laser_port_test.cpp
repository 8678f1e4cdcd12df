// The laser output's port channel against a simulated machine on a real pty
// linked as COM1 in the program folder: the laser receives the bytes of the
// file run, and Esc in the middle of a run still delivers the safe tail
// (pen up, the outputs off, end) and nothing after it.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "hpgl_test_support.h"
#include "frame/param_file.h"
#include "machine/laser_output.h"
#include "machine/serial_port.h"
#include "platform/serial_line.h"
#include "support/fake_serial_line.h"
#include "support/machine_simulator.h"

namespace laser_port_test {

namespace {

using namespace hpgltest;
using torvtest::TMachineSimulator;

int gRecords = 0;
int gEscAt = 0;
TMachineSimulator* gReadBy = nullptr;
size_t gReadBefore = 0;
bool CountingEscape() {
  ++gRecords;
  if (gRecords != gEscAt) return false;
  // The simulated laser reads everything sent before the Esc, so that the
  // drop of the line's queue takes nothing.
  while (gReadBy != nullptr && gReadBy->Received().size() < gReadBefore + SerialBytesSent)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return true;
}

class LaserPortTest : public HpglTest {
 protected:
  void SetUp() override {
    HpglTest::SetUp();
    ASSERT_TRUE(sim_.Ready());
    std::error_code ec;
    fs::create_symlink(sim_.SlavePath(), screen_.Dir() / "COM1", ec);
    ASSERT_FALSE(ec) << ec.message();
    savedArea_ = LayoutArea;
    LayoutArea.minCorner = {1, 0, 0};
    LayoutArea.maxCorner = {5, 3000, 1000};
    SetArcTolerance(0.05f);
    WriteJob(screen_.Dir() / "JOB.TMP", FixtureJob());
    gRecords = 0;
    gEscAt = 0;
    gReadBy = nullptr;
    PlotterEscapeHook = CountingEscape;
    SerialWaitMessageDelay = 200;
  }
  void TearDown() override {
    gReadBy = nullptr;
    LayoutArea = savedArea_;
    HpglTest::TearDown();
  }
  static TPlotterSettings PortSettings() {
    TPlotterSettings s = DefaultSettings();
    s.LaserClampX = 10;
    s.LaserClampY = 20;
    for (int n = 1; n <= kLaserParamSets; ++n) s.LaserParamSets[n - 1].CutSpeed = float(n) / 100.0f;
    s.OutputTarget = 'N';
    s.ComPort = 1;
    s.BaudRate = 115200;
    s.Parity = 'N';
    s.StopBits = 1;
    s.DataBits = 8;
    s.Handshake = 3;
    s.CharDelay = 0;
    return s;
  }
  TMachineSimulator sim_;
  torvtest::TFakeSerialSetup setup_{plat::SystemSerialLine()};
  TExtentsPair savedArea_{};
};

TEST_F(LaserPortTest, TheLaserReceivesTheFileRunsBytes) {
  TPlotterSettings file = PortSettings();
  file.OutputTarget = 'J';
  StorePlotterSettings(file);
  WriteLaserJob("JOB.TMP", "OUT.TXT", 1);
  const std::string whole = ReadAll(screen_.Dir() / "OUT.TXT");
  ASSERT_GT(whole.size(), 200u);
  StorePlotterSettings(PortSettings());
  WriteLaserJob("JOB.TMP", "", 1);
  sim_.WaitForBytes(whole.size(), 3000);
  EXPECT_EQ(sim_.ReceivedWhenQuiet(), whole);
  EXPECT_FALSE(SerialPortOpen);
  EXPECT_EQ(SerialStatus, 0);
}

// Esc in the middle: what was sent is the start of the file run, then a
// lone line end, "PU", the outputs off and "EC"; no move home.
TEST_F(LaserPortTest, EscMidRunSendsTheSafeTail) {
  TPlotterSettings file = PortSettings();
  file.OutputTarget = 'J';
  StorePlotterSettings(file);
  WriteLaserJob("JOB.TMP", "OUT.TXT", 1);
  const std::string whole = ReadAll(screen_.Dir() / "OUT.TXT");
  StorePlotterSettings(PortSettings());
  gRecords = 0;
  gEscAt = 14;
  gReadBy = &sim_;
  gReadBefore = 0;
  WriteLaserJob("JOB.TMP", "", 1);
  gReadBy = nullptr;
  ErrorCode = 0;
  const std::string sent = sim_.ReceivedWhenQuiet();
  const std::string tail = "\r\nPU\r\nEO3\r\nEO4\r\nEC\r\n";
  ASSERT_GT(sent.size(), tail.size());
  const std::string head = sent.substr(0, sent.size() - tail.size());
  EXPECT_EQ(sent.substr(head.size()), tail) << sent;
  EXPECT_EQ(whole.substr(0, head.size()), head) << "the job's own bytes up to the Esc";
  EXPECT_LT(head.size() + 40, whole.size()) << "Esc must come in the middle of the job";
  EXPECT_EQ(sent.find("PA0,0"), std::string::npos) << sent;
  EXPECT_FALSE(SerialPortOpen);
}

}  // namespace

}  // namespace laser_port_test

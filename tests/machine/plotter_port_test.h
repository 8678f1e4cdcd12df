// The HPGL-family and laser writers' port channel against a simulated
// machine on a real pty linked as COM1 in the program folder: the port
// settings both runs use, and the Esc hook that counts the records and acts
// on one of them.
#pragma once

#include <chrono>
#include <thread>

#include "frame/arc_fit_setting.h"
#include "hpgl_test_support.h"
#include "machine/serial_port.h"
#include "platform/serial_line.h"
#include "support/fake_serial_line.h"
#include "support/machine_simulator.h"

namespace hpgltest {

// The settings sent to COM1 at 115200, 8N1, with XON/XOFF and no delay.
inline void SendToCom1(TPlotterSettings& s) {
  s.OutputTarget = 'N';
  s.ComPort = 1;
  s.BaudRate = 115200;
  s.Parity = 'N';
  s.StopBits = 1;
  s.DataBits = 8;
  s.Handshake = 3;
  s.CharDelay = 0;
}

// The Esc hook's state: it counts the records and acts on one of them.
inline int gRecords = 0;
inline int gEscAt = 0;                                    // Esc on this record (0: never)
inline torvtest::TMachineSimulator* gXoffFrom = nullptr;  // holds XOFF from record gEscAt on
inline torvtest::TMachineSimulator* gReadBy = nullptr;    // the Esc comes once it has read all sent
inline size_t gReadBefore = 0;                            // what it had received before the run

inline bool CountingEscape() {
  ++gRecords;
  if (gRecords != gEscAt) return false;
  // An Esc drops what waits unread in the line: the machine is given the
  // time to read everything sent before it (no byte count, no timing).
  while (gReadBy != nullptr && gReadBy->Received().size() < gReadBefore + SerialBytesSent)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  if (gXoffFrom == nullptr) return true;
  gXoffFrom->HoldXoff(0);
  EXPECT_TRUE(gXoffFrom->WaitUntilStopped());  // the port sees the XOFF first
  return false;
}

// The fixture job in JOB.TMP, the machine on COM1, the counting Esc hook
// and a short wait before the port's waiting message.
class PlotterPortTest : public HpglTest {
 protected:
  void SetUp() override {
    HpglTest::SetUp();
    ASSERT_EQ(sim_.LinkAt(screen_.Dir() / "COM1"), "");
    SetArcFitTolerance(0.05f);
    WriteJob(screen_.Dir() / "JOB.TMP", FixtureJob());
    gRecords = 0;
    gEscAt = 0;
    gXoffFrom = nullptr;
    gReadBy = nullptr;
    PlotterEscapeHook = CountingEscape;
    SerialWaitMessageDelay = 200;
  }
  void TearDown() override {
    gXoffFrom = nullptr;
    gReadBy = nullptr;
    HpglTest::TearDown();
  }

  torvtest::TMachineSimulator sim_;
  torvtest::TFakeSerialSetup setup_{plat::SystemSerialLine()};
};

}  // namespace hpgltest

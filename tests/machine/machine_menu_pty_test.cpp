// The machine menu over a real driver: the side menu's "Job fräsen" runs a
// Roland 3D on the pty simulator linked as COM1 and sends the reviewed golden
// stream of the run tests; leaving the menu keeps in block 22 the type, the
// park position and the last position.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "commands/command_names.h"
#include "commands/icon_panel.h"
#include "commands/main_screen.h"
#include "frame/messages.h"
#include "machine/machine_menu.h"
#include "machine/serial_port.h"
#include "machine_run_support.h"
#include "platform/serial_line.h"
#include "support/fake_serial_line.h"
#include "support/machine_simulator.h"
#include "tests/ui/ui_screen.h"

namespace machine_menu_pty_test {

namespace {

using namespace runtest;
using torvtest::TMachineSimulator;

class MenuOnPty : public RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    ASSERT_EQ(sim.LinkAt(screen.Dir() / "COM1"), "");
    std::error_code ec;
    fs::copy_file(fs::path(TORV_BINARY_DIR) / kMenuTextFileName, screen.Dir() / kMenuTextFileName, ec);
    OpenMenuTextFile();
    EnsureMenuTables();
    LayOutScreen();
    SerialWaitMessageDelay = 200;
  }
  void TearDown() override {
    CloseMenuTextFile();
    RunTest::TearDown();
  }
  // Everything the machine received, once nothing more comes.
  std::string Received() { return sim.ReceivedWhenQuiet(); }

  TMachineSimulator sim;
  torvtest::TFakeSerialSetup setup{plat::SystemSerialLine()};
};

TEST_F(MenuOnPty, TheWholeJobOfARoland3DSendsTheGoldenStreamAndTheMenuKeepsTheRecord) {
  // The job of the run tests: a 2D contour with tool 1, 3D points with tool 2.
  std::vector<TVectorRecord> r;
  AddHeader(r, TTool{"Fraeser 2", 0.6f, 1.5f, 1.0f, 2.0f, 12000.0f, 0.0f, 1});
  AddContour(r, {{10, 10}, {30, 10}, {30, 20}});
  AddHeader(r, TTool{"Stichel", 0.3f, 0.8f, 0.5f, 1.0f, 18000.0f, 0.0f, 2});
  r.push_back(Rec(11, 40, 40, 0));
  r.push_back(Rec(12, 45, 40, 0.5f));
  r.push_back(Rec(12, 50, 45, 1.0f));
  r.push_back(Rec(9, 0, 0, 0));
  WriteRecords(screen.Dir() / "JOB.TMP", r);
  StoreMachineRecord(Roland3DGoldenMachine());
  screen.UseScript("key F\nwait 200\nkey U\n");
  RunMachineMenuLoop("JOB.TMP", -1);
  EXPECT_GE(CommandWord, kLeaveMachineMenu) << Transcript();
  std::ifstream golden(fs::path(TORV_FIXTURES_DIR) / "machine_run" / "roland3d.txt", std::ios::binary);
  EXPECT_EQ(Received(), std::string(std::istreambuf_iterator<char>(golden), {})) << Transcript();
  TMachineRecord stored{};
  ReadMachineRecord(stored);
  EXPECT_EQ(stored.machineType, 9);
  EXPECT_FLOAT_EQ(float(stored.homeX), 5.0f);
  EXPECT_FLOAT_EQ(float(stored.lastPositionX), 5.0f);  // parked after the run
}

}  // namespace

namespace {

// Two contours of one tool; the second starts at record 15.
std::vector<TVectorRecord> TwoContourJob(bool first) {
  std::vector<TVectorRecord> r;
  AddHeader(r, TTool{"Fraeser 2", 0.6f, 1.5f, 1.0f, 2.0f, 12000.0f, 0.0f, 1});
  if (first) AddContour(r, {{10, 10}, {30, 10}, {30, 20}});
  AddContour(r, {{10, 40}, {30, 40}, {30, 50}});
  r.push_back(Rec(9, 0, 0, 0));
  return r;
}

class MenuFaults : public MenuOnPty {
 protected:
  // One pass through the menu on a fresh simulator as COM1: what it received.
  std::string Session(TMachineSimulator& machine, const std::vector<TVectorRecord>& job, const std::string& keys) {
    fs::remove(screen.Dir() / "COM1");
    fs::create_symlink(machine.SlavePath(), screen.Dir() / "COM1");
    WriteRecords(screen.Dir() / "JOB.TMP", job);
    uitest::Script(screen, keys + "wait 200\nkey U\n");
    RunMachineMenuLoop("JOB.TMP", -1);
    return machine.ReceivedWhenQuiet();
  }
};

// "Fräsen ab Position" with "+ Kont" to the second contour in the start
// window sends what a run of the second contour alone sends.
TEST_F(MenuFaults, TheRunFromTheNextContourChosenInTheStartWindowSendsTheRest) {
  TMachineRecord m = PlainMachine(9);
  SetSerialPresets(m);
  m.comPort = 1;
  m.keepPortOpen = 'N';
  m.handshake = 4;
  for (TToolPlace& p : m.toolPlaces) p.length = 0.0f;
  StoreMachineRecord(m);
  TMachineSimulator whole;
  const std::string full = Session(whole, TwoContourJob(true), "key F\n");
  ASSERT_NE(full.find("Z 1000 1000"), std::string::npos) << full;
  TMachineRecord after{};
  ReadMachineRecord(after);

  // Start menu: "Ab Position"; the window: contours row, plus, OK.
  TMachineSimulator resumed;
  const std::string again =
      Session(resumed, TwoContourJob(true), "key P\nwait 300\nkey Enter\nwait 300\nkey B\nkey +\nkey E\n");
  StoreMachineRecord(after);
  TMachineSimulator rest;
  const std::string reference = Session(rest, TwoContourJob(false), "key F\n");
  ASSERT_GT(reference.size(), 20u);
  EXPECT_EQ(again, reference) << Transcript();
  EXPECT_EQ(again.find("Z 1000 1000"), std::string::npos) << "the first contour is not run again";
}

}  // namespace

}  // namespace machine_menu_pty_test

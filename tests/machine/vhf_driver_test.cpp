// The vhf driver of type 4 on the fake line and into its export file: the
// commands byte for byte, the move thresholds, arcs about their centre, the
// tool number, the set-up file with its comments, and the buffer emptied
// before every other command and at close.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "frame/arc_fit_setting.h"
#include "frame/defaults.h"
#include "frame/param_file.h"
#include "frame/program_state.h"
#include "machine/machine_driver.h"
#include "machine/serial_port.h"
#include "machine/vhf_driver.h"
#include "platform/files.h"
#include "platform/script.h"
#include "platform/window.h"
#include "support/fake_serial_line.h"
#include "support/param_image.h"
#include "support/work_folder.h"

namespace vhf_driver_test {

namespace {

using torvtest::TFakeSerialLine;

std::string FileText(const std::string& hostPath) {
  std::ifstream in(hostPath, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class Vhf : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(work.Entered());
    keptFolder = ProgramFolderName;
    ProgramFolderName = plat::CurrentFolder();
    keptPending = VhfInitPending;
    VhfInitPending = false;
    params.Install();
    SetMachineDefaults(r);
    r.machineType = 4;
    r.comPort = 1;
    r.handshake = 4;
    r.stepX = r.stepY = r.stepZ = 0.001f;
    r.minMoveDistance = 0.05f;
    r.maxFeed = 6.0f;
    r.coolantAtOpen = r.suctionAtOpen = 'N';
    r.reinitAtEveryOpen = 'N';
    r.keepPortOpen = 'N';
  }
  void TearDown() override {
    CloseMachine(r, true);
    params.Restore();
    VhfInitPending = keptPending;
    ProgramFolderName = keptFolder;
    ErrorCode = 0;
  }
  // What went out since the last call.
  std::string Next() {
    const std::string all = line.SentText();
    std::string fresh = all.substr(seen);
    seen = all.size();
    return fresh;
  }
  void WriteSetupFile(const std::string& bytes) { std::ofstream(work.Path() + "/VHF.DEV", std::ios::binary) << bytes; }

  torvtest::TWorkFolder work;
  std::string keptFolder;
  bool keptPending = true;
  torvtest::TZeroedParamImage params;
  TFakeSerialLine line;
  torvtest::TFakeSerialSetup setup{line};
  TMachineRecord r;
  size_t seen = 0;
};

TEST_F(Vhf, MovesSpeedsAndThresholds) {
  OpenMachine(r, nullptr);
  ASSERT_EQ(MachineStatus, 0);
  EXPECT_EQ(Next(), "");  // nothing about the speed before the first move
  MoveTo(r, false, 1.0f, 0.0f, -0.5f);
  EXPECT_EQ(Next(), "VS16666;A31000,0,-500;");
  MoveTo(r, false, 1.0f, 2.0f, -0.5f);
  EXPECT_EQ(Next(), "YA2000;");
  MoveTo(r, false, 1.04f, 2.04f, -0.54f);  // within MinMoveDistance
  EXPECT_EQ(Next(), "");
  MoveTo(r, false, 3.0f, 2.0f, -0.5f);
  MoveTo(r, false, 4.0f, 3.0f, -0.5f);
  MoveTo(r, false, 4.0f, 3.0f, -1.5f);
  MoveTo(r, false, 5.0f, 3.0f, -2.5f);
  EXPECT_EQ(Next(), "XA3000;PA4000,3000;ZA-1500;A35000,3000,-2500;");
  MoveTo(r, true, 5.0f, 3.0f, 0.0f);
  // The rapid at MaxFeed, the cut after it at the feed asked for.
  MoveTo(r, false, 6.0f, 3.0f, 0.0f);
  EXPECT_EQ(Next(), "VS-100000;ZA0;VS16666;XA6000;");
  SetFeedXY(r, 0.0f);  // no feed of 0
  SetFeedXY(r, 25.0f);
  MoveTo(r, false, 7.0f, 3.0f, 0.0f);
  EXPECT_EQ(Next(), "VS25000;XA7000;");
  EXPECT_EQ(MeasureToolLength(r), 0.0f);
  EXPECT_FALSE(HasMachineFeature(r, 1));
  EXPECT_FALSE(HasMachineFeature(r, 2));
}

TEST_F(Vhf, SpindleToolAndOutputs) {
  r.coolantAtOpen = 'J';
  r.suctionAtOpen = 'J';
  OpenMachine(r, nullptr);
  EXPECT_EQ(Next(), "!O3,1;!O1,1;");
  SendToolNumber(1, r);
  EXPECT_EQ(Next(), "RM0;SP0,1;!H0;!H0;");
  SendToolNumber(0, r);
  EXPECT_EQ(Next(), "RM0;SP;!H0;!H0;");
  SetSpindleSpeed(r, 18000.4f);
  SetSpindleSpeed(r, 18000.0f);  // the same speed again: nothing
  StartSpindle(r);
  EXPECT_EQ(Next(), "RV18000;RM1;");
  // The tool change forgets the last target and starts the spindle again.
  MoveTo(r, false, 1.0f, 1.0f, 0.0f);
  Next();
  SendToolNumber(4, r);
  MoveTo(r, false, 1.0f, 1.0f, 0.0f);
  EXPECT_EQ(Next(), "RM0;SP3,1;!H0;!H0;RM1;RV18000;A31000,1000,0;");
  StopSpindle(r);
  SendToolNumber(2, r);  // with a speed known the spindle runs again
  EXPECT_EQ(Next(), "RM0;RM0;SP1,1;!H0;!H0;RM1;RV18000;");
  CloseMachine(r, true);
  EXPECT_EQ(Next(), "!O3,0;!O1,0;");
  EXPECT_FALSE(SerialPortOpen);
}

TEST_F(Vhf, ArcsAboutTheirCentreWithTheSweepTurnedOver) {
  SetArcFitTolerance(0.01f);
  OpenMachine(r, nullptr);
  MoveTo(r, true, 15.0f, 10.0f, 0.0f);
  MoveTo(r, false, 15.0f, 10.0f, -1.0f);
  Next();
  for (int i = 1; i <= 18; ++i) {
    const double a = M_PI / 2 * i / 18;
    MoveTo(r, false, float(10 + 5 * std::cos(a)), float(10 + 5 * std::sin(a)), -1.0f);
  }
  EXPECT_EQ(Next(), "");  // all in the buffer
  SetSpindleSpeed(r, 12000.0f);  // a command: the arc goes first
  const std::string sent = Next();
  ASSERT_EQ(sent.compare(0, 15, "AA10000,10000,-"), 0) << sent;
  EXPECT_NEAR(std::stod(sent.substr(15)), 90.0, 0.001);
  EXPECT_EQ(sent.substr(sent.find(';')), ";RV12000;");
  // After an arc one step is enough to move.
  MoveTo(r, false, 10.002f, 15.0f, -1.0f);
  EXPECT_EQ(Next(), "XA10002;");
}

TEST_F(Vhf, CloseSendsWhatIsBuffered) {
  SetArcFitTolerance(0.01f);
  OpenMachine(r, nullptr);
  MoveTo(r, true, 0.0f, 0.0f, 0.0f);
  MoveTo(r, false, 0.0f, 0.0f, -1.0f);
  MoveTo(r, false, 10.0f, 0.0f, -1.0f);
  MoveTo(r, false, 20.0f, 0.0f, -1.0f);
  MoveTo(r, false, 30.0f, 0.0f, -1.0f);
  Next();
  CloseMachine(r, true);
  EXPECT_EQ(Next(), "XA30000;");  // one straight move for the collinear run
}

TEST_F(Vhf, SetupFileWithoutCommentsBlanksAndLineEnds) {
  WriteSetupFile("{comment}G 1\r\n{ second\nH}\n" + std::string(1500, ' ') + "{x}Z");
  VhfInitPending = true;
  OpenMachine(r, nullptr);
  EXPECT_EQ(MachineStatus, 0);
  EXPECT_EQ(Next(), "G1HZ");
  EXPECT_FALSE(VhfInitPending);
  CloseMachine(r, true);
  OpenMachine(r, nullptr);  // sent: not again
  EXPECT_EQ(Next(), "");
  CloseMachine(r, true);
  r.reinitAtEveryOpen = 'J';
  OpenMachine(r, nullptr);
  EXPECT_EQ(Next(), "G1HZ");
}

// A missing set-up file is asked about once at the open, before the port
// is touched: Yes goes on with the controller's own settings (the file
// stays pending, the moves go out), No (and a box closed unanswered)
// stops with nothing sent. Into the export file nothing is asked.
TEST_F(Vhf, MissingSetupFileIsAskedAboutOnceAndStaysPending) {
  struct TCase {
    const char* script;  // the box's answer
    uint16_t status;
    const char* sent;
    const char* answer;
  };
  const TCase cases[] = {
      {"key y\n", 0, "VS16666;A31000,0,-500;", "|Yes"},
      {"key n\n", kMachineStatusNotAvailable, "", "|No"},
      {"", kMachineStatusNotAvailable, "", "|No"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.script);
    plat::CloseWindow();
    std::ofstream(work.Path() + "/script.txt", std::ios::binary) << c.script;
    std::ofstream(work.Path() + "/transcript.txt", std::ios::trunc);
    plat::ResetScript();
    VhfInitPending = true;
    line.opened = 0;
    OpenMachine(r, nullptr);
    EXPECT_EQ(MachineStatus, c.status);
    EXPECT_TRUE(VhfInitPending);
    MoveTo(r, false, 1.0f, 0.0f, -0.5f);
    CloseMachine(r, true);
    EXPECT_EQ(Next(), c.sent);
    if (c.status != 0) {
      EXPECT_EQ(line.opened, 0) << "the port is not touched";
    }
    const std::string transcript = FileText(work.Path() + "/transcript.txt");
    size_t boxes = 0;
    for (size_t at = transcript.find("msgbox|"); at != std::string::npos; at = transcript.find("msgbox|", at + 1))
      ++boxes;
    EXPECT_EQ(boxes, 1u) << transcript;
    EXPECT_NE(transcript.find("Ini-Datei VHF.DEV"), std::string::npos) << transcript;
    EXPECT_NE(transcript.find(c.answer), std::string::npos) << transcript;
    MachineStatus = 0;
  }
  plat::CloseWindow();
  std::ofstream(work.Path() + "/transcript.txt", std::ios::trunc);
  plat::ResetScript();
  r.comPort = 0;
  OpenMachine(r, nullptr);
  EXPECT_EQ(MachineStatus, 0);
  EXPECT_EQ(FileText(work.Path() + "/transcript.txt").find("msgbox|"), std::string::npos);
}

// A circle the program drew as 56 points, cut after a plunge at another
// feed: the change of feed sends the plunge, and the circle leaves as arcs
// from where the plunge ended, without a straight piece first.
TEST_F(Vhf, ACircleDrawnAsPointsAfterAPlungeLeavesAsArcs) {
  SetArcFitTolerance(0.01f);
  OpenMachine(r, nullptr);
  ASSERT_EQ(MachineStatus, 0);
  SetFeedZ(r, 1.0f);
  MoveTo(r, true, 20.0f, 0.0f, 0.0f);
  MoveTo(r, false, 20.0f, 0.0f, -1.0f);
  SetFeedXY(r, 3.0f);
  for (int i = 1; i <= 56; ++i) {
    const double a = 2 * 3.14159265358979323846 * i / 56;
    MoveTo(r, false, float(20 * std::cos(a)), float(20 * std::sin(a)), -1.0f);
  }
  CloseMachine(r, true);
  const std::string sent = Next();
  const size_t plunge = sent.find("ZA-1000;");
  ASSERT_NE(plunge, std::string::npos) << sent;
  EXPECT_EQ(sent.substr(plunge + 8, 10), "VS3000;AA0") << sent;
  size_t arcs = 0;
  for (size_t at = sent.find("AA"); at != std::string::npos; at = sent.find("AA", at + 2)) ++arcs;
  EXPECT_GE(arcs, 2u) << sent;
  EXPECT_LE(arcs, 4u) << sent;
  EXPECT_EQ(sent.find("PA", plunge), std::string::npos) << sent;
}

TEST_F(Vhf, SetupFileNotSentOnAFailedLineStaysPending) {
  WriteSetupFile("ABC");
  VhfInitPending = true;
  line.goneAt = 0;
  OpenMachine(r, nullptr);
  EXPECT_EQ(MachineStatus & 0xFF, 3);
  EXPECT_TRUE(VhfInitPending);
  MoveTo(r, false, 1, 1, 1);
  EXPECT_TRUE(line.sent.empty());
}

TEST_F(Vhf, ExportFileBeginsWithTheInitialisationLineWhilePending) {
  r.comPort = 0;
  VhfInitPending = true;
  OpenMachine(r, nullptr);
  SetFeedXY(r, 10.0f);
  MoveTo(r, false, 1.0f, 2.0f, 0.0f);
  CloseMachine(r, true);
  EXPECT_EQ(FileText(work.Path() + "/MKontr_vhf.DAT"), "Steuerungs-Initialisierung\r\nVS10000;\r\nA31000,2000,0;\r\n");
  EXPECT_FALSE(VhfInitPending);
  EXPECT_TRUE(line.sent.empty());
  EXPECT_EQ(line.opened, 0);
}

TEST(VhfSetupBytes, CommentsCarryOverBlocks) {
  bool inComment = false;
  EXPECT_EQ(VhfSetupBytes("A{open", inComment), "A");
  EXPECT_TRUE(inComment);
  EXPECT_EQ(VhfSetupBytes("still}B C\rD{x\nE", inComment), "BCDE");
  EXPECT_FALSE(inComment);
}

}  // namespace

}  // namespace vhf_driver_test

// LANG MCG and the NC file of machine type 3 through the real menus,
// headless. A two-tool drawing, "Datei > Direkt fräsen", "Direkt an
// Maschine": on the default type (LANG MCG) with COM1 linked to the
// simulated controller, "Job fräsen" sends the opening, packets that the
// controller integrates onto the drawing, the tool change (its box
// answered) with its output bytes and the new tool measured, and the end
// of transmission; the status panel shows during the run and is gone after
// it; the preview sends nothing; a line dropped in the middle of the job
// gives message 835 with 8, the job stops there and the menu goes on. A type-3 ".PAM" loaded
// through the settings' "Parameter Laden": "Job fräsen" writes
// "AUSGABE.TXT" as its reviewed golden; with the disk nearly full, message
// 8 and no program end.
// TORV_RECORD_GOLDENS=1 writes the golden of the NC file instead of comparing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "frame/param_file.h"
#include "machine/machine_settings.h"
#include "milling_session.h"
#include "support/drawing_file_bytes.h"
#include "support/machine_simulator.h"
#include "support/program_runner.h"
#include "support/record_bytes.h"

namespace mcg_run_test {

namespace {

using namespace torvtest;
using namespace millingrun;

std::string SideItem(int i) { return Click(920, 76 + 17 * i); }
const std::string kWholeJob = SideItem(8);
const std::string kPreview = SideItem(11);
const std::string kLeave = SideItem(20) + Pause(300) + "close\n" + Pause(300);

const char kDrawing[] = "ZWEI.SLD";
const std::vector<std::pair<float, float>> kZigzag = {{66, 20}, {70, 32}, {74, 20}, {78, 32}, {82, 20}};

// "ZWEI.SLD" with a zigzag of five points on layer 2.
void WriteTwoToolDrawing(const TempFolder& home) { millingrun::WriteTwoToolDrawing(home, kZigzag); }

// Block 22 of the parameter file as the test wants it, from the defaults.
void WriteMachineBlock(const TempFolder& home, const TMachineRecord& r) {
  std::string par = ReadFile(home.Path() / "TORV.PAR");
  const size_t at = size_t(GetParamBlockOffset(kMachineBlock));
  ASSERT_GE(par.size(), at + sizeof r);
  std::memcpy(&par[at], &r, sizeof r);
  WriteFile(home.Path() / "TORV.PAR", par);
}

// The default machine (LANG MCG on COM1) without handshake; a new tool is
// measured on the controller's sensor.
TMachineRecord DefaultMcg() {
  TMachineRecord r;
  SetMachineDefaults(r);
  r.handshake = 4;
  r.toolLengthMethod = 1;
  r.toolProbeX = 90.0f;
  r.toolProbeY = 90.0f;
  r.toolProbeZ = 5.0f;
  r.toolProbeHeight = 60.0f;
  return r;
}

std::string OpenMachineMenuOverTheDrawing() { return OpenMachineMenuOf(kDrawing); }

std::string Bytes(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s += char(uint8_t(b));
  return s;
}

// --- LANG MCG on COM1 ------------------------------------------------------------------------

struct TMcgSession {
  TempFolder home;
  TMachineSimulator sim;
  TRunResult run;
  std::string transcript;
  TMachineSimulator::TMcgController model;
  void Run(const std::string& script) {
    CopyShippedFiles(home.Path());
    ASSERT_NO_FATAL_FAILURE(WriteTwoToolDrawing(home));
    ASSERT_NO_FATAL_FAILURE(WriteMachineBlock(home, DefaultMcg()));
    model.sensorCount = [](const TMachineSimulator::TMcgStep&) { return uint16_t(3000); };
    sim.ModelMcgController(model);
    std::error_code ec;
    fs::create_symlink(sim.SlavePath(), home.Path() / "COM1", ec);
    run = RunHeadless(home, script + kLeave, {{"TORV_CLOCK", "1796963415"}, {"TZ", "UTC0"}});
    transcript = ReadFile(home.Path() / "transcript.txt");
  }
};

// The panel's place at the lower right of a 1024 x 768 window.
constexpr int kPanelLeft = 1024 - 168, kPanelTop = (768 / 16 - 12) * 16 - 8, kPanelBottom = kPanelTop + 194;

// Pixels of the panel's rectangle that differ between two pictures.
int PanelDifference(const TPicture& a, const TPicture& b) {
  int n = 0;
  for (int y = kPanelTop; y < kPanelBottom; ++y)
    for (int x = kPanelLeft; x < 1024; ++x) n += a.At(x, y) != b.At(x, y);
  return n;
}

TEST(McgSession, TheWholeJobReachesTheControllerWithItsToolChangeAndThePanelShowsOnlyDuringIt) {
  TMcgSession f;
  ASSERT_TRUE(f.sim.Ready());
  std::string s = OpenMachineMenuOverTheDrawing() + Pause(300) + Shot(f.home, "before.png");
  // The shot during the run is taken with the tool change box up, the one
  // after it once the menu waits again.
  s += kWholeJob + Idle() + Shot(f.home, "during.png") + Answer("Enter") + Idle() + Shot(f.home, "after.png");
  s += kPreview + Pause(500);
  ASSERT_NO_FATAL_FAILURE(RunToTheEnd(f, s));
  const std::string received = f.sim.ReceivedWhenQuiet();
  ASSERT_EQ(received.rfind(Bytes({85, 97, 1, 98}), 0), 0u);
  ASSERT_FALSE(received.empty());
  EXPECT_EQ(received.back(), char(84)) << "the end of transmission last: the preview sent nothing";
  // The change: ready asked, spindle outputs off, then the new tool measured.
  const size_t change = received.find(Bytes({108, 103, 60, 103, 61}));
  ASSERT_NE(change, std::string::npos);
  EXPECT_NE(received.find(Bytes({55}), change), std::string::npos);
  // The controller's road passes every drawn point, within a step.
  TMachineRecord m = DefaultMcg();
  const double sy = m.axisLetterY == 'y' ? -1.0 : 1.0;
  const auto road = f.sim.McgRoad();
  auto reached = [&](float x, float y) {
    for (const auto& p : road)
      if (!p.rapid && std::fabs(p.at.x * 0.01 - x) <= 0.0101 && std::fabs(sy * p.at.y * 0.01 - y) <= 0.0101) return true;
    return false;
  };
  for (const auto& [x, y] : kTwoToolSquare) EXPECT_TRUE(reached(x, y)) << x << ", " << y;
  for (const auto& [x, y] : kZigzag) EXPECT_TRUE(reached(x, y)) << x << ", " << y;
  const std::vector<std::string> boxes = MessageBoxLines(f.transcript);
  ASSERT_EQ(boxes.size(), 1u) << f.transcript;
  EXPECT_NE(boxes[0].find("Werkzeug Nr. 2"), std::string::npos) << boxes[0];
  const TPicture before = ReadPng(f.home.Path() / "before.png");
  const TPicture during = ReadPng(f.home.Path() / "during.png");
  const TPicture after = ReadPng(f.home.Path() / "after.png");
  ASSERT_TRUE(before.error.empty() && during.error.empty() && after.error.empty());
  EXPECT_GT(PanelDifference(before, during), 168 * 194 / 4) << "the panel shows during the run";
  EXPECT_EQ(PanelDifference(before, after), 0) << "and is gone after it";
}

TEST(McgSession, ALineDroppedInTheJobGivesMessage835With8AndTheMenuGoesOn) {
  TMcgSession f;
  ASSERT_TRUE(f.sim.Ready());
  f.sim.DropLineAfter(60);
  std::string s = OpenMachineMenuOverTheDrawing() + kWholeJob + Answer("Enter") + Idle() + kPreview + Pause(500);
  ASSERT_NO_FATAL_FAILURE(RunToTheEnd(f, s));
  bool reported = false;
  for (const std::string& box : MessageBoxLines(f.transcript)) {
    if (box.find("bertragungsfehler Nr. 8") == std::string::npos) continue;
    reported = true;
    // The last packet as numbers (bytes 0..255), never as raw bytes.
    std::smatch m;
    ASSERT_TRUE(std::regex_search(box, m, std::regex(R"(\\nZuletzt gesendet: ([^\\|]*)\\n)"))) << box;
    const std::string packet = m[1];
    EXPECT_TRUE(std::regex_match(packet, std::regex(R"(\d{1,3}( \d{1,3})*)"))) << packet;
    std::istringstream numbers(packet);
    for (int n = 0; numbers >> n;) EXPECT_LE(n, 255) << packet;
  }
  EXPECT_TRUE(reported) << f.transcript;
  // The job stopped in the first contour: no tool change, no end of
  // transmission after the line went.
  const std::string received = f.sim.Received();
  ASSERT_GE(received.size(), 60u);
  EXPECT_EQ(received.find(Bytes({108, 103, 60, 103, 61})), std::string::npos);
  EXPECT_NE(received.back(), char(84));
}

// The controller stops answering at the tool change: the ready query (108)
// gets no answer, or line noise. The run ends in one box that says so and
// names COM1 (the receive's 30 s pass at once under the script's wait), and
// nothing is sent after the query.
TEST(McgSession, ASilentOrGarbledControllerAtTheToolChangeEndsInOneBoxAndNothingMore) {
  struct TCase {
    const char* what;
    bool silent;
    std::string noise;
    const char* cause;
  };
  const TCase cases[] = {{"silent", true, "", "keine Antwort der Maschine"},
                         {"line noise", false, "\x01\xfe#?", "unlesbare Antwort der Maschine"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TMcgSession f;
    ASSERT_TRUE(f.sim.Ready());
    f.model.silentReady = c.silent;
    f.model.readyNoise = c.noise;
    const std::string s = OpenMachineMenuOverTheDrawing() + kWholeJob + "wait 40000\n" + Answer("Enter") + Idle();
    ASSERT_NO_FATAL_FAILURE(RunToTheEnd(f, s));
    const std::vector<std::string> boxes = MessageBoxLines(f.transcript);
    ASSERT_EQ(boxes.size(), 1u) << f.transcript;
    EXPECT_NE(boxes[0].find(std::string("bertragungsfehler Nr. 5\\n") + c.cause), std::string::npos) << boxes[0];
    EXPECT_NE(boxes[0].find("Schnittstelle COM1"), std::string::npos) << boxes[0];
    const std::string received = f.sim.ReceivedWhenQuiet();
    ASSERT_FALSE(received.empty());
    EXPECT_EQ(received.back(), char(108)) << "nothing after the query";
  }
}

// --- type 3 from a settings file -----------------------------------------------------------------

// "K3.PAM": machine type 3, dialect 0, coolant at the start.
void WriteNcFileSettings(const TempFolder& home) {
  TMachineRecord pam;
  SetMachineDefaults(pam);
  pam.machineType = 3;
  pam.ncDialect = 0;
  pam.coolantAtOpen = 'J';
  pam.toolChangerCheck = 'J';
  pam.sendSpindleSpeed = 'J';
  SetFieldText(pam.driverOutputFile, sizeof pam.driverOutputFile, "AUSGABE.TXT");
  WriteFile(home.Path() / "K3.PAM", std::string(reinterpret_cast<const char*>(&pam), sizeof pam));
}

std::string LoadNcFileSettings() {
  const std::string fileTab = Click(744, 182), loadEntry = Click(527, 357);
  std::string s = OpenMachineMenuOverTheDrawing();
  s += SideItem(1) + Pause(300) + fileTab + Pause(300) + loadEntry + Pause(300);
  return s + "text K3.PAM\n" + Pause(50) + Key("Enter") + Pause(300) + Key("Esc") + Pause(300);
}

struct TNcFileSession {
  TempFolder home;
  TRunResult run;
  std::string transcript;
  void Run(const std::string& script) {
    CopyShippedFiles(home.Path());
    ASSERT_NO_FATAL_FAILURE(WriteTwoToolDrawing(home));
    WriteNcFileSettings(home);
    run = RunHeadless(home, script + kLeave, {{"TORV_CLOCK", "1796963415"}, {"TZ", "UTC0"}});
    transcript = ReadFile(home.Path() / "transcript.txt");
  }
};

TEST(NcFileSession, TheWholeJobWritesTheDialectZeroGolden) {
  TNcFileSession f;
  ASSERT_NO_FATAL_FAILURE(RunToTheEnd(f, LoadNcFileSettings() + kWholeJob + Pause(1500)));
  // The time of the run in the first line is the virtual clock's: masked.
  const std::string text = std::regex_replace(ReadFile(f.home.Path() / "AUSGABE.TXT"),
                                              std::regex("^\\( 11\\.12\\.26  [0-9:]+ h  \\)"),
                                              "( 11.12.26  hh:mm:ss h  )");
  const fs::path golden = fs::path(TORV_FIXTURES_DIR) / "nc_driver" / "session_dialect_00.txt";
  if (std::getenv("TORV_RECORD_GOLDENS") != nullptr) {
    WriteFile(golden, text);
  } else {
    EXPECT_EQ(text, ReadFile(golden));
  }
  EXPECT_TRUE(MessageBoxLines(f.transcript).empty()) << f.transcript;
}

TEST(NcFileSession, ANearlyFullDiskGivesMessage8AndNoProgramEnd) {
  TNcFileSession f;
  ASSERT_NO_FATAL_FAILURE(f.Run(LoadNcFileSettings() + "disk 300\n" + kWholeJob + Pause(1500) + Key("Enter") +
                                "disk -1\n"));
  ASSERT_TRUE(f.run.finished);
  EXPECT_EQ(f.run.exitCode, 0);
  bool reported = false;
  for (const std::string& box : MessageBoxLines(f.transcript))
    reported = reported || box.find("Schreibfehler: Daten unvollst") != std::string::npos;
  EXPECT_TRUE(reported) << f.transcript;
  EXPECT_EQ(ReadFile(f.home.Path() / "AUSGABE.TXT").find("M30"), std::string::npos);
}

// "Werkzeuge" and "Werkzeug messen" on the LANG MCG without a tool changer
// show the three-line note and change nothing; the Roland 3D (the type
// menu's sixth entry) switches both items off.
TEST(McgSession, ToolsWithoutChangerChangeNothingAndAnEngraverHasNoToolItems) {
  TMcgSession f;
  const std::string tools = SideItem(2) + Pause(300) + Key("Enter") + Pause(300);
  const std::string measure = SideItem(4) + Pause(300) + Key("Enter") + Pause(300);
  const std::string roland3d = SideItem(0) + Pause(300) + Click(960, 76 - 32 + 40 + 21 * 6) + Pause(300);
  ASSERT_NO_FATAL_FAILURE(
      RunToTheEnd(f, OpenMachineMenuOverTheDrawing() + tools + measure + roland3d + tools + measure));
  const std::string noChanger =
      "msgbox|TORV|Kein Werkzeugwechsler eingestellt.\\nDie Plätze in den Einstellungen mit\\n"
      "Anzahl Werkzeugplätze einrichten.|OK";
  const std::vector<std::string> expected = {noChanger, noChanger};
  EXPECT_EQ(MessageBoxLines(f.transcript), expected) << f.transcript;
  EXPECT_EQ(f.sim.Received(), "") << "nothing reaches the machine";
}

}  // namespace

}  // namespace mcg_run_test


// The machine menu through the real menus, headless: a closed polyline in
// layer 0, "Datei > Direkt fräsen", the layer list's output button, all
// export formats and "Direkt an Maschine" open the machine menu over the
// job; its preview sends nothing, the start window cancels on its question;
// the type menu's "Roland 3D" and the whole job reach the simulated machine
// linked as COM1; the menu is left again. A MIMAKI session over a two-tool
// drawing opened with "Datei > Öffnen" sets the serial line and teaches the
// park position in the jog window before the preview and the whole job,
// whose tool change box is answered, on a machine that stops the line for
// 3 s; faults on the line (XOFF held, a hang-up after the first contour,
// noise from a coordinate controller) end in their message and leave a
// usable menu, and the run from the second contour, or the second tool,
// reaches a freshly linked machine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "frame/param_file.h"
#include "machine/machine_settings.h"
#include "milling_session.h"
#include "support/drawing_file_bytes.h"
#include "support/machine_simulator.h"
#include "support/program_runner.h"
#include "support/record_bytes.h"

namespace machine_menu_run_test {

namespace {

using namespace torvtest;
using namespace millingrun;

const TPixel kClosed[] = {{250, 600}, {550, 600}, {500, 300}, {270, 350}};
const std::string kLayer0 = Click(10, 61);
const std::string kGoOn = Click(437, 443);
const std::string kAllFormats = Click(965, 511);
// Item i of the side menu.
std::string SideItem(int i) { return Click(920, 76 + 17 * i); }
// The first entry of the start menu opened at the mouse over side item i.
TPixel StartMenuFirstEntry(int i) { return TPixel{960, 76 + 17 * i - 32 + 40}; }

// A second closed polyline, cut after the first.
const TPixel kSecond[] = {{100, 150}, {200, 150}, {200, 250}, {100, 250}};

// --- the two-tool drawing --------------------------------------------------------------------------

// "ZWEI.SLD" on a layout of 100 x 100 mm: layer 1 a closed square, layer 2
// an open zigzag of 60 points (long enough that a machine holding the line
// after the first contour stops the run inside it); tools 1 and 2 of the
// drawing, at change stations 1 and 2 and with feeds of their own below
// the machine's limit, cut them.
const char kTwoToolDrawing[] = "ZWEI.SLD";
std::vector<std::pair<float, float>> Zigzag() {
  std::vector<std::pair<float, float>> points;
  for (int i = 0; i < 60; ++i) points.push_back({66.0f + 0.5f * float(i), i % 2 == 0 ? 20.0f : 32.0f});
  return points;
}

void WriteTwoToolDrawing(const TempFolder& home) { millingrun::WriteTwoToolDrawing(home, Zigzag()); }

// The whole job in a MIMAKI stream ("ZMx,y,z;" in steps of 0.01 mm, Z
// downwards, "!MC1;"/"!MC0;" spindle on/off, "VSn;" the XY feed in mm/s,
// each command ended by CR): the runs of moves at the deepest Z (the
// plunge, then the contour) are the two layers' contours, point for point,
// each cut at its tool's feed (3 and 2 m/min), with the spindle running,
// and stopped between them for the tool change.
void ExpectBothToolsCut(const std::string& stream) {
  const size_t job = stream.find("DF;", 1);
  ASSERT_NE(job, std::string::npos);
  std::vector<std::string> commands;
  std::string command;
  for (size_t i = job; i < stream.size(); ++i) {
    const char c = stream[i];
    if (c == ';') {
      commands.push_back(command);
      command.clear();
    } else if (c != '\r') {
      command += c;
    }
  }
  struct TMove {
    long x, y, z;
  };
  auto move = [](const std::string& c, TMove& m) {
    return c.rfind("ZM", 0) == 0 && std::sscanf(c.c_str() + 2, "%ld,%ld,%ld", &m.x, &m.y, &m.z) == 3;
  };
  long deepest = 0;
  for (const std::string& c : commands)
    if (TMove m{}; move(c, m)) deepest = std::max(deepest, m.z);
  struct TCut {
    std::vector<std::pair<float, float>> points;
    std::string feed;
    int stopsBefore = 0;
  };
  std::vector<TCut> cuts;
  bool spindle = false, cutting = false;
  int stops = 0;
  std::string feed;
  for (const std::string& c : commands) {
    TMove m{};
    if (c == "!MC1" || c == "!MC0") {
      spindle = c == "!MC1";
      stops += spindle ? 0 : 1;
    } else if (c.rfind("VS", 0) == 0) {
      feed = c.substr(2);
    } else if (move(c, m)) {
      if (m.z != deepest) {
        cutting = false;
        continue;
      }
      EXPECT_TRUE(spindle) << c;
      if (!cutting) cuts.push_back({{}, feed, stops});
      cutting = true;
      cuts.back().points.push_back({float(m.x) / 100.0f, float(m.y) / 100.0f});
      cuts.back().feed = feed;  // the feed the contour's moves were cut at
    }
  }
  ASSERT_EQ(cuts.size(), 2u) << stream;
  EXPECT_EQ(cuts[0].points, kTwoToolSquare);
  EXPECT_EQ(cuts[1].points, Zigzag());
  EXPECT_EQ(cuts[0].feed, "50");
  EXPECT_EQ(cuts[1].feed, "33");
  EXPECT_GT(cuts[1].stopsBefore, cuts[0].stopsBefore) << "the spindle stopped for the change";
}

// What the machine menu is opened over.
enum class TJob { kOneContour, kTwoContours, kTwoToolDrawing };

// "Datei > Öffnen" with the name typed.
std::string OpenDrawing(const std::string& name) {
  return Click(20, 8) + Click(60, 44) + "text " + name + "\n" + Pause(20) + Key("Enter") + Pause(300);
}

// The two-tool drawing opened; "Datei > Direkt fräsen" with layers 1 and
// 2 ticked in the layer list (layer 0 stays ticked: it is empty), the
// output button, all export formats (the menu's first use without a
// question before it) and "Direkt an Maschine".
std::string OpenTwoToolMachineMenu() {
  std::string s = StartScript() + "wait 10\n" + OpenDrawing(kTwoToolDrawing);
  s += kDirectMilling + Click(580, 78) + Click(580, 98) + kOutput + Click(965, 166) + Click(950, 633) + Pause(300);
  return s;
}

// A closed polyline in layer 0 (and the second one when asked), "Datei >
// Direkt fräsen", the layer list's output button, all export formats and
// "Direkt an Maschine": the machine menu over the job.
std::string OpenMachineMenu(TJob job = TJob::kOneContour) {
  if (job == TJob::kTwoToolDrawing) return OpenTwoToolMachineMenu();
  const bool twoContours = job == TJob::kTwoContours;
  std::string s = StartScript() + "wait 10\n";
  s += kLayer0 + DrawClosedPolyline(kClosed);
  s += Click(700, 560, "right");
  if (twoContours) {
    s += kDrawPolyline;
    for (const TPixel& p : kSecond) s += Click(p.x, p.y);
    s += Click(kSecond[0].x + 1, kSecond[0].y + 1);
    s += Click(700, 560, "right");
  }
  s += kDirectMilling + kOutput + kGoOn + kAllFormats + Click(950, 709) + Pause(300);
  s += Key("Enter") + Pause(300) + Click(985, 82) + Pause(300);
  return s;
}

// A serial failure box with the parts that depend on how far the program
// got before the line stopped taking bytes in one word each: the port's
// path as "(COM1)", what was sent (or that nothing was) as "<gesendet>".
std::string Normalised(const std::string& box) {
  std::string b = std::regex_replace(box, std::regex(R"(\(Z:[^)]*\\COM1\))"), "(COM1)");
  b = std::regex_replace(b, std::regex(R"(\\nZuletzt gesendet: .*\\nMaschine kann Gesendetes noch ausführen)"),
                         "\\n<gesendet>");
  return std::regex_replace(b, std::regex(R"(\\nNichts wurde gesendet\.)"), "\\n<gesendet>");
}

// The message boxes of a transcript, one line each.
std::vector<std::string> MessageBoxes(const std::string& transcript) {
  std::vector<std::string> boxes;
  for (size_t at = transcript.find("msgbox|"); at != std::string::npos; at = transcript.find("msgbox|", at + 1))
    boxes.push_back(Normalised(transcript.substr(at, transcript.find('\n', at) - at)));
  return boxes;
}

// The lines that say a stop sequence did not go out (7820, 7821), and the
// box of them alone.
const std::string kStopUnsentLines = "Halt (heben, Spindel aus) nicht gesandt\\nMaschine sofort von Hand anhalten!";
const std::string kStopUnsentBox = "msgbox|TORV|" + kStopUnsentLines + "|OK";

// The serial failure box of detail n with the words of what happened.
std::string SerialFailureBox(int n, const std::string& what) {
  return "msgbox|Error|Übertragungsfehler Nr. " + std::to_string(n) + "\\n" + what +
         "\\nSchnittstelle COM1 (COM1)\\n<gesendet>|OK";
}

// The whole job from the side menu (answers: the lines its boxes take),
// then leave the menu and close.
std::string WholeJobAndLeave(const std::string& answers = std::string()) {
  return SideItem(8) + answers + Idle() + SideItem(20) + Pause(300) + "close\n" + Pause(300);
}

// A session run once for its test suite: a fresh program folder with the
// shipped files, the simulator linked as COM1 (set up by Machine when
// given), the script Script makes.
template <std::string (*Script)(const TempFolder&), void (*Machine)(TMachineSimulator&, const TempFolder&) = nullptr>
class TMenuSession : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    home_ = ShippedHome();
    sim_ = std::make_unique<TMachineSimulator>();
    if (Machine != nullptr) Machine(*sim_, *home_);
    std::error_code ec;
    fs::create_symlink(sim_->SlavePath(), home_->Path() / "COM1", ec);
    run_ = RunHeadless(*home_, Script(*home_), {{"TORV_CLOCK", "1796963415"}, {"TZ", "UTC0"}});
  }
  static void TearDownTestSuite() {
    sim_.reset();
    home_.reset();
  }
  void SetUp() override {
    ASSERT_TRUE(run_.finished);
    ASSERT_EQ(run_.exitCode, 0);
  }
  static inline std::unique_ptr<TempFolder> home_;
  static inline std::unique_ptr<TMachineSimulator> sim_;
  static inline TRunResult run_;
};

std::string SessionScript(const TempFolder& home) {
  std::string s = OpenMachineMenu();
  s += SideItem(11) + Pause(500);
  s += SideItem(9) + Pause(300) + Click(StartMenuFirstEntry(9).x, StartMenuFirstEntry(9).y);
  s += Pause(300) + Shot(home, "start.png") + Click(500, 500, "right") + Pause(300) + Key("Enter");
  // The type menu's "Roland 3D" (its sixth entry), then the whole job to COM1.
  s += SideItem(0) + Pause(300) + Click(960, 76 - 32 + 40 + 21 * 6) + Pause(300);
  return s + WholeJobAndLeave();
}

class MachineMenuRun : public TMenuSession<SessionScript> {};

// The job without tool data takes the default tool; the preview opens no
// machine (the LANG MCG driver would say it is not available); the start
// window's cancel is asked and answered; nothing else is shown.
TEST_F(MachineMenuRun, ThePreviewSendsNothingAndTheStartWindowCancelsOnTheQuestion) {
  const std::string transcript = ReadFile(home_->Path() / "transcript.txt");
  const std::vector<std::string> expected = {
      "msgbox|TORV|Die Datei hat keine Werkzeugdaten.\\nStandardwerkzeug verwenden?|Yes",
      "msgbox|TORV|Vorgang abbrechen?|Yes"};
  EXPECT_EQ(MessageBoxes(transcript), expected) << transcript;
}

// Pixels of the rectangle (corners included) that are not grey: a picture.
int CountColoured(const TPicture& pic, int x1, int y1, int x2, int y2) {
  int n = 0;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) {
      const uint32_t c = pic.At(x, y);
      n += ((c >> 16) & 0xFF) != ((c >> 8) & 0xFF) || ((c >> 8) & 0xFF) != (c & 0xFF);
    }
  return n;
}

// The start window's lines "Ab Kopie" to "Ab Startweg" each show their
// picture at the left of the button.
TEST_F(MachineMenuRun, TheStartWindowShowsAPictureOnEveryStartLine) {
  const TPicture pic = ReadPng(home_->Path() / "start.png");
  ASSERT_FALSE(pic.rgb.empty()) << pic.error;
  for (int line = 0; line < 6; ++line) {
    const int top = 315 + 28 * line;
    EXPECT_GT(CountColoured(pic, 861, top, 887, top + 18), 50) << "line " << line;
    EXPECT_EQ(CountColoured(pic, 900, top, 1010, top + 18), 0) << "the caption beside it is black on grey";
  }
}

// The type menu's "Roland 3D" and "Job fräsen": the simulator on COM1 gets
// the reviewed stream (spindle on before the plunge, the polyline cut at
// one depth, lifted, back to the last position, spindle off), and leaving
// the menu keeps the type in block 22 of "TORV.PAR".
TEST_F(MachineMenuRun, TheWholeJobOfARoland3DSendsTheGoldenStreamAndTheTypeIsKept) {
  EXPECT_EQ(sim_->Received(), ReadFile(fs::path(TORV_FIXTURES_DIR) / "machine_menu" / "session_roland3d.txt"));
  const std::string par = ReadFile(home_->Path() / "TORV.PAR");
  const size_t block = size_t(GetParamBlockOffset(22));
  ASSERT_GT(par.size(), block);
  EXPECT_EQ(int(uint8_t(par[block])), 9);
}

// The preview draws the path over its own background (after a fault: the menu
// is usable).
void ExpectThePreviewDrew(const TempFolder& home, const char* shot) {
  const TPicture pic = ReadPng(home.Path() / shot);
  ASSERT_FALSE(pic.rgb.empty()) << pic.error;
  EXPECT_NE(pic.At(400, 400), 0xFFFFFFu);
  EXPECT_GT(CountDark(pic, 0, 60, 850, 767, 400), 1000);
}

// --- the MIMAKI session: settings, jogging, preview and the whole job ---------------------------

// The two-tool MIMAKI session's stream up to the tool change box: the jog
// window, the park question, the whole job's opening, the first contour,
// the spindle stopped and the way to the park position (10, 5).
std::string MimakiUpToTheToolChange() {
  const std::string golden = ReadFile(fs::path(TORV_FIXTURES_DIR) / "machine_menu" / "session_mimaki.txt");
  const size_t job = golden.find("DF;", 1);
  const size_t change = job == std::string::npos ? job : golden.find("\r!MC0;\r", job);
  const std::string park = "ZM1000,500,0;\r";
  const size_t parked = change == std::string::npos ? change : golden.find(park, change);
  return parked == std::string::npos ? std::string() : golden.substr(0, parked + park.size());
}

// Keys the jog window or a form reads as typed characters.
std::string Chars(const char* text) { return std::string("text ") + text + "\n" + Pause(100); }
const std::string kSettingsSerialTab = Click(650, 182);
const std::string kSettingsParkTab = Click(465, 182);

// Type menu "MIMAKI" (its first entry); the settings' serial page gets port
// 1 and protocol 3 (XON/XOFF), Enter takes the field, then the form's OK
// button; the park page's pick key (F2) on "Parkposition X" opens the jog
// window: a larger step, two steps right and one up on the keypad, X and Y
// taken, OK ('E'), the park question answered Yes; Esc leaves the settings.
// MimakiScript goes on with the preview, the whole job and leaving the menu.
std::string MimakiUpToTheJob(TJob job = TJob::kOneContour) {
  std::string s = OpenMachineMenu(job);
  s += SideItem(0) + Pause(300) + Click(960, 76 - 32 + 40 + 21 * 1) + Pause(300);
  s += SideItem(1) + Pause(300) + kSettingsSerialTab + Pause(300);
  s += Chars("1");
  for (int i = 0; i < 5; ++i) s += Key("Down");
  s += Chars("3") + Key("Enter") + Click(578, 302) + Pause(300);
  s += kSettingsParkTab + Pause(300) + Key("Down") + Key("F2") + Pause(300);
  s += Chars("+") + Chars("6") + Chars("6") + Chars("8") + Chars("X") + Chars("Y") + Chars("E") + Pause(200);
  s += Answer("Enter") + Idle() + Key("Esc") + Pause(300);
  return s;
}

std::string MimakiScript(const TempFolder& home) {
  WriteTwoToolDrawing(home);
  std::string s = MimakiUpToTheJob(TJob::kTwoToolDrawing);
  s += SideItem(11) + Pause(500) + Shot(home, "preview.png");
  // The tool change box before the second tool is answered OK once the
  // machine has stopped the line (the screenshot waits for it, see
  // StallingMachine); the box takes the screenshot, which the job's Esc
  // polls never reach past the idle line.
  return s + WholeJobAndLeave(Idle() + Shot(home, "change.png") + Answer("Enter"));
}

constexpr uint32_t kStallMs = 3000;

// The machine stops the line for 3 s once the way to the tool change has
// come; the screenshot with the tool change box up is taken once it has.
void StallingMachine(TMachineSimulator& sim, const TempFolder& home) {
  sim.StallAfter(MimakiUpToTheToolChange().size(), kStallMs);
  sim.ShotOnceStopped((home.Path() / "change.png").string());
}

class MachineMenuMimaki : public TMenuSession<MimakiScript, StallingMachine> {};

// The box of the change to the drawing's second tool.
const char kToolChangeBox[] = "msgbox|TORV|Werkzeugwechsel!\\nBitte einsetzen: Werkzeug Nr. 2\\nDanach mit OK weiter.|OK";

// The jog window's moves, the park move to the place just taught, then the
// whole two-tool job: the preview between them sent nothing (the job's
// opening follows the park move at once). The job was reviewed move by
// move (README of the fixtures); the cut moves are checked against the
// drawing here as well. The machine's stop of 3 s at the tool change held
// the program (the rest of the job was not sent yet when the line went on),
// and the job still completed.
TEST_F(MachineMenuMimaki, TheJogMovesAndTheWholeJobReachAMachineThatStopsAWhileAndThePreviewSendsNothing) {
  const std::string received = sim_->ReceivedWhenQuiet();
  EXPECT_EQ(received, ReadFile(fs::path(TORV_FIXTURES_DIR) / "machine_menu" / "session_mimaki.txt"));
  const std::string transcript = ReadFile(home_->Path() / "transcript.txt");
  const std::vector<std::string> expected = {"msgbox|TORV|Zur Parkposition fahren?|Yes", kToolChangeBox};
  EXPECT_EQ(MessageBoxes(transcript), expected) << transcript;
  ExpectBothToolsCut(received);
  const size_t stop = MimakiUpToTheToolChange().size();
  const std::vector<uint32_t> times = sim_->ReceivedTimes();
  ASSERT_GT(stop, 0u);
  ASSERT_GT(times.size(), stop);
  EXPECT_GE(times[stop] - times[stop - 1], kStallMs) << "the machine stopped the line";
  EXPECT_LT(sim_->UnreadWhenResumed(), times.size() - stop) << "the program waited at the stopped line";
}

// The preview draws the job's path over its own background.
TEST_F(MachineMenuMimaki, ThePreviewDrawsThePath) { ExpectThePreviewDrew(*home_, "preview.png"); }

// Leaving keeps the type, the serial protocol, the taught park position
// (10, 5) and the last position the run left the machine at.
TEST_F(MachineMenuMimaki, BlockTwentyTwoKeepsTypeProtocolParkAndLastPosition) {
  const std::string par = ReadFile(home_->Path() / "TORV.PAR");
  const size_t block = size_t(GetParamBlockOffset(kMachineBlock));
  ASSERT_GE(par.size(), block + sizeof(TMachineRecord));
  TMachineRecord m;
  std::memcpy(&m, par.data() + block, sizeof m);
  EXPECT_EQ(m.machineType, 0);
  EXPECT_EQ(m.comPort, 1);
  EXPECT_EQ(m.handshake, 3);
  EXPECT_FLOAT_EQ(m.homeX, 10.0f);
  EXPECT_FLOAT_EQ(m.homeY, 5.0f);
  EXPECT_FLOAT_EQ(m.lastPositionX, 10.0f);
  EXPECT_FLOAT_EQ(m.lastPositionY, 5.0f);
}

// --- faults: each ends in its message and leaves a usable menu ----------------------------------

// One session over the machine menu with its own simulated machine on
// COM1; the tail scripts the fault and what comes after it.
struct TFaultSession {
  TempFolder home;
  TMachineSimulator sim;
  TRunResult run;
  std::string transcript;

  void Run(const std::string& tail) { RunFrom(OpenMachineMenu(), tail); }
  void RunFrom(const std::string& head, const std::string& tail) {
    CopyShippedFiles(home.Path());
    std::error_code ec;
    fs::create_symlink(sim.SlavePath(), home.Path() / "COM1", ec);
    run = RunHeadless(home, head + tail + SideItem(20) + Pause(300) + "close\n" + Pause(300),
                      {{"TORV_CLOCK", "1796963415"}, {"TZ", "UTC0"}});
    transcript = ReadFile(home.Path() / "transcript.txt");
  }
};

const std::string kRoland3D = SideItem(0) + Pause(300) + Click(960, 76 - 32 + 40 + 21 * 6) + Pause(300);
const std::string kWholeJob = SideItem(8);
const std::string kPreview = SideItem(11);
const char kDefaultToolBox[] = "msgbox|TORV|Die Datei hat keine Werkzeugdaten.\\nStandardwerkzeug verwenden?|Yes";

// Red pixels of the prompt line, where a waiting serial line says so.
int CountPromptRed(const TPicture& pic) {
  if (pic.rgb.empty()) return -1;
  int n = 0;
  for (int y = 20; y <= 48; ++y)
    for (int x = 2; x <= 740; ++x) {
      const uint32_t c = pic.At(x, y);
      n += ((c >> 16) & 0xFF) > 150 && ((c >> 8) & 0xFF) < 110 && (c & 0xFF) < 110;
    }
  return n;
}
const char kStopWaitingBox[] = "msgbox|TORV|Maschine antwortet nicht (Esc: Abbruch)\\nVorgang abbrechen?|Yes";

// The MIMAKI golden's bytes up to the job's opening: what the jog window
// and the park question sent.
std::string MimakiJogPart() {
  const std::string golden = ReadFile(fs::path(TORV_FIXTURES_DIR) / "machine_menu" / "session_mimaki.txt");
  const size_t job = golden.find("DF;", 1);
  return job == std::string::npos ? std::string() : golden.substr(0, job);
}

// A screenshot after the park question, taken once the machine, told to
// hold the line when the park move has come, has stopped it: the whole job
// then starts at the stopped line, however slow or loaded the run.
std::string Parked(TFaultSession& f) {
  EXPECT_TRUE(f.sim.ShotOnceStopped((f.home.Path() / "parked.png").string()));
  return Shot(f.home, "parked.png");
}

// The MIMAKI session of above with a machine that holds XOFF for ever once
// the park question's move has come: the tty stops, so the whole job waits
// at its first byte. The prompt line shows message 759; Esc and Yes stop
// the run; the spindle stop that would follow waits for the line in its
// turn (message 759 again), and a second Esc and Yes drop it: the run ends
// without an error box; nothing of the job went out; the preview after it
// still draws.
TEST(MachineMenuFaults, XoffHeldForEverShowsTheWaitAndEscWithYesEndsTheRun) {
  const std::string jog = MimakiJogPart();
  ASSERT_FALSE(jog.empty());
  TFaultSession f;
  ASSERT_TRUE(f.sim.Ready());
  f.sim.HoldXoffAfter(jog.size());
  std::string tail = Parked(f) + kWholeJob + "wait 5000\n" + Shot(f.home, "held.png") + Key("Esc") + Answer("Enter");
  tail += "wait 5000\n" + Key("Esc") + Answer("Enter") + Idle();
  tail += Shot(f.home, "ended.png") + kPreview + Pause(500) + Shot(f.home, "after.png");
  f.RunFrom(MimakiUpToTheJob(), tail);
  ASSERT_TRUE(f.run.finished);
  EXPECT_EQ(f.run.exitCode, 0);
  // The second Esc ends the wait for the stop sequence: the run says that
  // the machine was not stopped.
  const std::vector<std::string> expected = {kDefaultToolBox, "msgbox|TORV|Zur Parkposition fahren?|Yes",
                                             "msgbox|TORV|Vorgang abbrechen?|Yes",
                                             "msgbox|TORV|Vorgang abbrechen?|Yes", kStopUnsentBox};
  EXPECT_EQ(MessageBoxes(f.transcript), expected) << f.transcript;
  EXPECT_EQ(f.sim.ReceivedWhenQuiet(), jog);
  EXPECT_GT(CountPromptRed(ReadPng(f.home.Path() / "held.png")), 100) << "message 759 in red on the prompt line";
  EXPECT_EQ(CountPromptRed(ReadPng(f.home.Path() / "ended.png")), 0);
  ExpectThePreviewDrew(f.home, "after.png");
}

// The same hold; a wait of ten minutes brings the question whether to stop
// waiting. Its Yes keeps the command in hand and the stop sequence waits
// for the line in its turn; ten minutes later the question comes again,
// whose Yes gives message 835 with 6 and says that the machine was not
// stopped; the preview still draws.
TEST(MachineMenuFaults, TenMinutesOfHeldXoffAskAndYesGivesTransmissionError6) {
  const std::string jog = MimakiJogPart();
  ASSERT_FALSE(jog.empty());
  TFaultSession f;
  ASSERT_TRUE(f.sim.Ready());
  f.sim.HoldXoffAfter(jog.size());
  f.RunFrom(MimakiUpToTheJob(), Parked(f) + kWholeJob + "wait 600000\n" + Answer("Enter") + "wait 600000\n" +
                                   Answer("Enter") + Answer("Enter") + Idle() + kPreview + Pause(500) +
                                   Shot(f.home, "after.png"));
  ASSERT_TRUE(f.run.finished);
  EXPECT_EQ(f.run.exitCode, 0);
  const std::string failure = SerialFailureBox(6, "Warten aufgegeben");
  const std::vector<std::string> expected = {
      kDefaultToolBox, "msgbox|TORV|Zur Parkposition fahren?|Yes", kStopWaitingBox, kStopWaitingBox,
      failure.substr(0, failure.size() - 3) + "\\n" + kStopUnsentLines + "|OK"};
  EXPECT_EQ(MessageBoxes(f.transcript), expected) << f.transcript;
  EXPECT_EQ(f.sim.ReceivedWhenQuiet(), jog);
  ExpectThePreviewDrew(f.home, "after.png");
}

// Puts COM1 of the session's folder on the fresh machine in one step (a
// link renamed over the old one): the port opened next reaches it, the
// port open now keeps the old machine until that line dies.
void Relink(const TempFolder& home, const TMachineSimulator& fresh) {
  std::error_code ec;
  fs::create_symlink(fresh.SlavePath(), home.Path() / "COM1.new", ec);
  fs::rename(home.Path() / "COM1.new", home.Path() / "COM1", ec);
}

// Where the program is when the machine holds the line.
enum class THeldIn { kTheJob, kTheMenu };

// The session's machine takes count bytes and holds the line there; once
// the program waits at the held line inside the job (at once, or in the
// job it opens next when the hold came from the menu), COM1 is linked to
// the fresh machine and the old line hangs up. Each step waits for the one
// before, none for a time: the program meets the hang-up in the job, and
// the next port it opens is the fresh one.
class TRelinkWhenHeld {
 public:
  TRelinkWhenHeld(TFaultSession& f, size_t count, THeldIn where, const TMachineSimulator& fresh) {
    f.sim.HoldXoffAfter(count);
    thread_ = std::thread([this, &f, count, where, &fresh] {
      auto held = [&] {
        return f.sim.Received().size() >= count && (where == THeldIn::kTheJob || f.sim.OpenedWhileHeld());
      };
      while (!held())
        if (over_) return;  // the session ended without it
        else std::this_thread::sleep_for(std::chrono::milliseconds(1));
      Relink(f.home, fresh);
      f.sim.DropLine();
    });
  }
  // After the session.
  ~TRelinkWhenHeld() {
    over_ = true;
    thread_.join();
  }
  TRelinkWhenHeld(const TRelinkWhenHeld&) = delete;
  TRelinkWhenHeld& operator=(const TRelinkWhenHeld&) = delete;

 private:
  std::atomic<bool> over_{false};
  std::thread thread_;
};

// What a machine got once the program has ended: at least `expected`'s
// length, and whatever more came with it.
std::string ReceivedAfterTheRun(TMachineSimulator& sim, const std::string& expected) {
  sim.WaitForBytes(expected.size(), 10000);
  return sim.ReceivedWhenQuiet();
}

// The run from a chosen start ("Job ab ..."): the start menu's first entry,
// the start window.
const std::string kStartWindow =
    SideItem(9) + Pause(300) + Click(StartMenuFirstEntry(9).x, StartMenuFirstEntry(9).y) + Pause(300);
const std::string kStartOk = Click(980, 553);

// The two-tool job; the machine holds the line once the first contour and
// the way to the tool change have come, and hangs up while the operator
// changes the tool: message 835 with 8, nothing of the second tool went
// out. Meanwhile COM1 was linked to a fresh machine. The run from a chosen
// start, the start window's element 2 (its "Werkzeug" form: the steps of
// the window stay inside an element, whose tool they keep) and OK: the
// fresh machine gets the job's opening, the move to the last position the
// program knows, the tool change to tool 2 (the broken one never ended, so
// it is asked again) and then exactly the rest of the reviewed whole job,
// from the way to the zigzag to the end; the preview still draws.
TEST(MachineMenuFaults, ALineDroppedAfterTheFirstContourGivesError8AndTheRunFromTheSecondReachesAFreshMachine) {
  const std::string first = MimakiUpToTheToolChange();
  ASSERT_FALSE(first.empty());
  const std::string golden = ReadFile(fs::path(TORV_FIXTURES_DIR) / "machine_menu" / "session_mimaki.txt");
  // The golden's opening, its tool change (made at the square's end, 20 20)
  // and the rest from the way to the zigzag.
  const std::string opening = "DF;IN;ZP0;!MC0;IP;SC;IW;RO;VS;\r";
  const size_t job = golden.find(opening, 1);
  const size_t change = golden.find("!MC0;\rVS167;\r", job);
  const size_t zigzag = golden.find("ZM6600,2000,0;\r", change);
  ASSERT_NE(zigzag, std::string::npos);
  std::string toolChange = golden.substr(change, zigzag - change);
  for (size_t at; (at = toolChange.find("ZM2000,2000,0;")) != std::string::npos;)
    toolChange.replace(at, 14, "ZM1000,500,0;");
  TFaultSession f;
  TMachineSimulator fresh;
  ASSERT_TRUE(f.sim.Ready());
  ASSERT_TRUE(fresh.Ready());
  CopyShippedFiles(f.home.Path());
  ASSERT_NO_FATAL_FAILURE(WriteTwoToolDrawing(f.home));
  // The screenshot with the tool change box up waits for the machine
  // to stop the line before the box is answered.
  ASSERT_TRUE(f.sim.ShotOnceStopped((f.home.Path() / "change.png").string()));
  std::string tail = kWholeJob + Idle() + Shot(f.home, "change.png") + Answer("Enter") + Answer("Enter") + Idle();
  tail += kStartWindow + Key("W") + Chars("2") + Key("Enter") + Key("Enter") + Pause(300) + kStartOk;
  tail += Answer("Enter") + Idle() + kPreview + Pause(500) + Shot(f.home, "after.png");
  {
    TRelinkWhenHeld relink(f, first.size(), THeldIn::kTheJob, fresh);
    f.RunFrom(MimakiUpToTheJob(TJob::kTwoToolDrawing), tail);
  }
  ASSERT_TRUE(f.run.finished);
  EXPECT_EQ(f.run.exitCode, 0);
  const std::vector<std::string> expected = {"msgbox|TORV|Zur Parkposition fahren?|Yes", kToolChangeBox,
                                             SerialFailureBox(8, "Leitung getrennt"), kToolChangeBox};
  EXPECT_EQ(MessageBoxes(f.transcript), expected) << f.transcript;
  EXPECT_EQ(f.sim.Received(), first);
  // The change starts where the machine stands: the last position (10, 5).
  const std::string lastPosition = "ZM1000,500,0;\r";
  const std::string rest = opening + lastPosition + toolChange + golden.substr(zigzag);
  EXPECT_EQ(ReceivedAfterTheRun(fresh, rest), rest);
  ExpectThePreviewDrew(f.home, "after.png");
}

// Two contours; the machine holds the line once the park question's move
// has come (the screenshot waits until it has stopped the line, before
// the whole job), so that the job waits at its first byte; COM1 is linked to a
// fresh machine and the old line hangs up (message 835 with 8). The start
// window's "+ Kont" to the second contour and OK: the fresh machine gets
// the job's opening and exactly the second contour's part of the reviewed
// stream.
TEST(MachineMenuFaults, AfterARelinkTheRunFromTheSecondContourSendsTheOpeningAndTheRest) {
  const std::string jog = MimakiJogPart();
  ASSERT_FALSE(jog.empty());
  const std::string golden = ReadFile(fs::path(TORV_FIXTURES_DIR) / "machine_menu" / "session_mimaki_second_contour.txt");
  TFaultSession f;
  TMachineSimulator fresh;
  ASSERT_TRUE(f.sim.Ready());
  ASSERT_TRUE(fresh.Ready());
  const std::string plusContour = Click(979, 202);
  {
    TRelinkWhenHeld relink(f, jog.size(), THeldIn::kTheMenu, fresh);
    f.RunFrom(MimakiUpToTheJob(TJob::kTwoContours), Parked(f) + kWholeJob + Answer("Enter") + Idle() +
                                                        kStartWindow + plusContour + kStartOk + Idle());
  }
  ASSERT_TRUE(f.run.finished);
  EXPECT_EQ(f.run.exitCode, 0);
  // The old line's end is told once: as the line gone, or, when the hang-up
  // meets the port while its settings are set, as the settings refused.
  const std::vector<std::string> boxes = MessageBoxes(f.transcript);
  const std::vector<std::string> lineGone = {kDefaultToolBox, "msgbox|TORV|Zur Parkposition fahren?|Yes",
                                             SerialFailureBox(8, "Leitung getrennt")};
  const std::vector<std::string> settingsRefused = {kDefaultToolBox, "msgbox|TORV|Zur Parkposition fahren?|Yes",
                                                    SerialFailureBox(7, "Einstellungen abgelehnt")};
  EXPECT_TRUE(boxes == lineGone || boxes == settingsRefused) << f.transcript;
  EXPECT_EQ(f.sim.Received(), jog);
  const std::string rest = ReceivedAfterTheRun(fresh, golden);
  EXPECT_EQ(rest, golden);
  EXPECT_EQ(rest.find("3035,2341"), std::string::npos) << "nothing of the first contour";
}

// A damaged MIMAKI settings file (".PAM") loaded through the settings' file
// menu: a step of 0, an empty travel and NaN speeds. One box names the file
// and the fields replaced by the defaults; the whole job then reaches the
// machine in whole steps of the default 0.01 mm with a finite feed, inside
// the default work area (no "outside the work area" for the empty travel).
TEST(MachineMenuFaults, ADamagedSettingsFileLoadsWithAMessageAndTheJobRunsOnTheDefaults) {
  TFaultSession f;
  ASSERT_TRUE(f.sim.Ready());
  TMachineRecord pam;
  SetMachineDefaults(pam);
  pam.machineType = 0;
  SetSerialPresets(pam);
  pam.comPort = 1;
  pam.stepX = 0.0f;
  pam.stepY = NAN;
  pam.workAreaY = 0.0f;
  pam.maxFeed = NAN;
  pam.rapidFeed = NAN;
  WriteFile(f.home.Path() / "DAMAGED.PAM", std::string(reinterpret_cast<const char*>(&pam), sizeof pam));
  const std::string fileTab = Click(744, 182), loadEntry = Click(527, 357);
  std::string s = SideItem(1) + Pause(300) + fileTab + Pause(300) + loadEntry + Pause(300);
  s += "text DAMAGED.PAM\n" + Pause(50) + Key("Enter") + Pause(300) + Key("Enter") + Pause(300) + Key("Esc") + Pause(300);
  s += kWholeJob + Idle();
  f.Run(s);
  ASSERT_TRUE(f.run.finished);
  EXPECT_EQ(f.run.exitCode, 0);
  const std::vector<std::string> boxes = MessageBoxes(f.transcript);
  ASSERT_EQ(boxes.size(), 2u) << f.transcript;
  EXPECT_EQ(boxes[0], kDefaultToolBox);
  EXPECT_TRUE(std::regex_match(boxes[1], std::regex(R"(msgbox\|TORV\|Ungültige Maschineneinstellungen\\nDatei: Z:.*\\DAMAGED\.PAM)"
                                                    R"(\\nStandardwerte eingesetzt für:\\n.*Eilgang.*Max\. Vorschub.*)"
                                                    R"(Verfahrweg Y.*Schrittweite X.*Schrittweite Y.*\|OK)")))
      << boxes[1];
  // The job's moves: "ZM" x, y, z in whole steps; the feeds whole numbers.
  const std::string received = ReceivedAfterTheRun(f.sim, "DF;IN;ZP0;!MC0;IP;SC;IW;RO;VS;\r");
  ASSERT_NE(received.find("DF;IN;ZP0;"), std::string::npos) << received;
  int moves = 0;
  static const std::regex kMove(R"(ZM-?\d{1,7},-?\d{1,7},-?\d{1,7};)");
  static const std::regex kFeed(R"(VS\d{0,5};)");
  for (size_t at = 0; at < received.size();) {
    const size_t end = std::min(received.find('\r', at), received.size());
    const std::string command = received.substr(at, end - at);
    if (command.rfind("ZM", 0) == 0) {
      EXPECT_TRUE(std::regex_match(command, kMove)) << command;
      ++moves;
    }
    if (command.rfind("VS", 0) == 0) {
      EXPECT_TRUE(std::regex_match(command, kFeed)) << command;
    }
    at = end + 1;
  }
  EXPECT_GT(moves, 4);
  // The first corner of the polyline at its place in steps of 0.01 mm: the
  // repaired step, not a division by 0.
  EXPECT_EQ(received.find("ZMinf"), std::string::npos);
  EXPECT_EQ(received.find("nan"), std::string::npos);
}

// A coordinate controller (type 6) from a ".PAM" file loaded through the
// settings' file menu; its reference run is answered with noise and never a
// CR, or not at all: message 835 naming the port after the 30 s the answer
// is awaited, nothing sent after the reference run; the preview still draws.
TEST(MachineMenuFaults, ACoordinateControllerAnsweringNoiseOrNothingGivesATransmissionErrorNamingThePort) {
  const struct {
    const char* what;
    TMachineSimulator::THoming homing;
    int error;
    const char* words;
  } cases[] = {{"noise", TMachineSimulator::THoming::kNoiseOnly, 5, "falsche Antwort der Maschine"},
               {"silent", TMachineSimulator::THoming::kSilent, 5, "keine Antwort der Maschine"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TFaultSession f;
    ASSERT_TRUE(f.sim.Ready());
    f.sim.Homing(c.homing);
    TMachineRecord pam;
    SetMachineDefaults(pam);
    pam.machineType = 6;
    SetSerialPresets(pam);
    pam.comPort = 1;
    WriteFile(f.home.Path() / "CONTROL.PAM", std::string(reinterpret_cast<const char*>(&pam), sizeof pam));
    const std::string fileTab = Click(744, 182), loadEntry = Click(527, 357);
    std::string s = SideItem(1) + Pause(300) + fileTab + Pause(300) + loadEntry + Pause(300);
    s += "text CONTROL.PAM\n" + Pause(50) + Key("Enter") + Pause(300) + Key("Esc") + Pause(300);
    // The reference run's answer is awaited for at most 30 s.
    s += kWholeJob + "wait 31000\n" + Answer("Enter") + Idle() + kPreview + Pause(500) + Shot(f.home, "after.png");
    f.Run(s);
    ASSERT_TRUE(f.run.finished);
    EXPECT_EQ(f.run.exitCode, 0);
    const std::vector<std::string> expected = {kDefaultToolBox, SerialFailureBox(c.error, c.words)};
    EXPECT_EQ(MessageBoxes(f.transcript), expected) << f.transcript;
    // The controller's opening up to the reference run, nothing after it.
    const std::string received = f.sim.ReceivedWhenQuiet();
    EXPECT_EQ(received.rfind("@M0\r", 0), 0u) << received;
    ASSERT_GE(received.size(), 10u);
    EXPECT_EQ(received.substr(received.size() - 10), "@M1\r$Hzxy\r") << received;
    // The loaded file's type was kept in block 22.
    const std::string par = ReadFile(f.home.Path() / "TORV.PAR");
    const size_t block = size_t(GetParamBlockOffset(kMachineBlock));
    ASSERT_GT(par.size(), block);
    EXPECT_EQ(int(uint8_t(par[block])), 6);
    ExpectThePreviewDrew(f.home, "after.png");
  }
}

// --- the operator's mouse click stops the run --------------------------------------------------

// A click (pressed and released between two of the run's looks at the
// buttons) while the two-tool MIMAKI job cuts.
struct TStopClick {
  const char* what;
  int x, y;
  const char* button;
  bool stops;
};
const TStopClick kStopClicks[] = {
    {"a left click inside the progress window", 940, 300, "left", true},
    {"a right click over the drawing", 400, 400, "right", true},
    {"a left click outside the progress window", 400, 400, "left", false},
};

struct TMimakiMove {
  long x = 0, y = 0, z = 0;
};
// The MIMAKI moves ("ZMx,y,z;") of a stream piece, in order.
std::vector<TMimakiMove> MimakiMoves(const std::string& piece) {
  std::vector<TMimakiMove> moves;
  for (size_t at = piece.find("ZM"); at != std::string::npos; at = piece.find("ZM", at + 2)) {
    TMimakiMove m;
    if (std::sscanf(piece.c_str() + at + 2, "%ld,%ld,%ld", &m.x, &m.y, &m.z) == 3) moves.push_back(m);
  }
  return moves;
}

// A left click inside the progress window or a right click anywhere asks
// "Vorgang abbrechen?" at the run's next look, also when the button was
// released before it; Yes ends the run there: the machine got the reviewed
// job up to a point in the zigzag, then only the stop: the tool lifted
// straight up where it stood and the spindle off, no move into the work.
// A left click outside the window asks nothing and the whole job goes out.
TEST(MachineMenuFaults, AClickInTheProgressWindowOrARightClickStopsTheRunAndNothingIsCutAfterIt) {
  const std::string golden = ReadFile(fs::path(TORV_FIXTURES_DIR) / "machine_menu" / "session_mimaki.txt");
  const size_t zigzag = golden.find("ZM6600,2000,250;\r");
  const size_t lastPoint = golden.find("ZM9550,3200,250;\r");
  ASSERT_NE(zigzag, std::string::npos);
  ASSERT_NE(lastPoint, std::string::npos);
  for (const TStopClick& c : kStopClicks) {
    SCOPED_TRACE(c.what);
    TFaultSession f;
    ASSERT_TRUE(f.sim.Ready());
    CopyShippedFiles(f.home.Path());
    ASSERT_NO_FATAL_FAILURE(WriteTwoToolDrawing(f.home));
    const std::string at = std::to_string(c.x) + " " + std::to_string(c.y) + " " + c.button + "\n";
    std::string tail = kWholeJob + Answer("Enter") + "press " + at + "release " + at;
    if (c.stops) tail += Answer("y");
    f.RunFrom(MimakiUpToTheJob(TJob::kTwoToolDrawing), tail + Idle());
    ASSERT_TRUE(f.run.finished);
    EXPECT_EQ(f.run.exitCode, 0);
    const std::string received = f.sim.ReceivedWhenQuiet();
    std::vector<std::string> expected = {"msgbox|TORV|Zur Parkposition fahren?|Yes", kToolChangeBox};
    if (!c.stops) {
      EXPECT_EQ(MessageBoxes(f.transcript), expected) << f.transcript;
      EXPECT_EQ(received, golden);
      continue;
    }
    expected.push_back("msgbox|TORV|Vorgang abbrechen?|Yes");
    EXPECT_EQ(MessageBoxes(f.transcript), expected) << f.transcript;
    // The part of the reviewed job that went out (whole commands), then the stop.
    size_t same = 0;
    while (same < received.size() && same < golden.size() && received[same] == golden[same]) ++same;
    while (same > 0 && received[same - 1] != '\r') --same;
    EXPECT_GT(same, zigzag) << "stopped while cutting the zigzag: " << received;
    EXPECT_LE(same, lastPoint) << "the run went on to the end: " << received;
    const std::vector<TMimakiMove> cut = MimakiMoves(golden.substr(0, same));
    const std::vector<TMimakiMove> stop = MimakiMoves(received.substr(same));
    ASSERT_FALSE(cut.empty());
    ASSERT_FALSE(stop.empty()) << "the tool was lifted: " << received.substr(same);
    EXPECT_EQ(stop[0].x, cut.back().x);
    EXPECT_EQ(stop[0].y, cut.back().y);
    for (const TMimakiMove& m : stop) EXPECT_LE(m.z, 0) << "a move into the work after the stop";
    EXPECT_NE(received.find("!MC0;", same), std::string::npos) << "the spindle stopped: " << received.substr(same);
  }
}

}  // namespace

}  // namespace machine_menu_run_test

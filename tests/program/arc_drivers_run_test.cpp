// The drivers that send arcs, through the real menus, headless. vhf: the
// type menu's "vhf cnc750" shows its set-up note in one box, the settings
// set port 0, and "Job fräsen" over a drawing of a circle of radius 20 and a
// square (arc tolerance 0.01) writes "MKontr_vhf.DAT", which an independent
// reader replays: every drawn point within the tolerance of the road, the
// circle in at most four arcs. Text-command controller: a ".PAM" loaded
// through the settings' file menu, COM1 linked to the simulated controller:
// its opening, the job as "Z" and "AB" lines the simulator replays onto the
// drawing, "STOP" at the end; a line dropped during the opening gives
// message 835 with 8.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "frame/param_file.h"
#include "machine/machine_settings.h"
#include "machine/vhf_driver.h"
#include "milling_session.h"
#include "support/contour_checker.h"
#include "support/drawing_file_bytes.h"
#include "support/machine_simulator.h"
#include "support/program_runner.h"
#include "support/record_bytes.h"

namespace arc_drivers_run_test {

namespace {

using namespace torvtest;
using namespace millingrun;

std::string SideItem(int i) { return Click(920, 76 + 17 * i); }
std::string TypeEntry(int k) { return SideItem(0) + Pause(300) + Click(960, 76 - 32 + 40 + 21 * k) + Pause(300); }
const std::string kSettingsSerialTab = Click(650, 182);
const std::string kWholeJob = SideItem(8);
const std::string kLeave = SideItem(20) + Pause(300) + "close\n" + Pause(300);
std::string Chars(const char* text) { return std::string("text ") + text + "\n" + Pause(100); }

const char kDrawing[] = "KREIS.SLD";
constexpr double kCentreX = 40, kCentreY = 50, kRadius = 20;
constexpr int kCirclePoints = 144;
const std::vector<std::pair<float, float>> kSquare = {{70, 30}, {90, 30}, {90, 50}, {70, 50}, {70, 30}};

std::vector<std::pair<float, float>> Circle() {
  std::vector<std::pair<float, float>> points;
  for (int i = 0; i <= kCirclePoints; ++i) {
    const double a = 2 * M_PI * (i % kCirclePoints) / kCirclePoints;
    points.push_back({float(kCentreX + kRadius * std::cos(a)), float(kCentreY + kRadius * std::sin(a))});
  }
  return points;
}

std::string Contour(const std::vector<std::pair<float, float>>& points) {
  std::string bytes;
  for (size_t i = 0; i < points.size(); ++i) bytes += Records({Rec(i == 0 ? 11 : 10, points[i].first, points[i].second)});
  return bytes;
}

// "KREIS.SLD" on a layout of 100 x 100 mm: layer 1 the circle and the
// square, cut by the drawing's tool 1; and the arc tolerance 0.01 in the
// parameter file.
void WriteDrawing(const TempFolder& home) {
  ASSERT_EQ(RunHeadless(home, StartScript()).exitCode, 0);
  TToolRecord tool = MakeTool("Fraeser 3 mm", 1, true);
  tool.changeStation = 1;
  tool.feedXY = 3.0f;
  const std::string tools = std::string(reinterpret_cast<const char*>(&tool), sizeof tool);
  TToolRecord none = MakeTool("", 0, false);
  std::string bytes = DrawingFileBytes(
      home, Records({Rec(128, 1, 0)}) + Contour(Circle()) + Contour(kSquare),
      std::string(reinterpret_cast<const char*>(&none), sizeof none) + tools);
  SetDrawingLayout(bytes, 100, 100);
  WriteFile(home.Path() / kDrawing, bytes);
  std::string par = ReadFile(home.Path() / "TORV.PAR");
  const size_t at = size_t(GetParamBlockOffset(0)) + 27;
  ASSERT_GT(par.size(), at + 4);
  const float tolerance = 0.01f;
  std::memcpy(&par[at], &tolerance, 4);
  WriteFile(home.Path() / "TORV.PAR", par);
}

// The drawing opened, "Datei > Direkt fräsen" with layer 1 ticked, the
// output button, all export formats and "Direkt an Maschine".
std::string OpenMachineMenuOverTheDrawing() {
  std::string s = StartScript() + "wait 10\n";
  s += Click(20, 8) + Click(60, 44) + "text " + kDrawing + "\n" + Pause(20) + Key("Enter") + Pause(300);
  s += kDirectMilling + Click(580, 78) + kOutput + Click(965, 166) + Click(950, 633) + Pause(300);
  return s;
}

// The drawn points in machine coordinates: a lower-case axis letter turns
// the axis over (the vhf presets do so for Y).
void WritePoints(const fs::path& file, bool yTurned) {
  std::ofstream out(file);
  out.precision(9);
  const double sy = yTurned ? -1.0 : 1.0;
  for (const auto& [x, y] : Circle()) out << x << " " << sy * y << "\n";
  for (const auto& [x, y] : kSquare) out << x << " " << sy * y << "\n";
}

// --- vhf into the export file ----------------------------------------------------------------

class VhfSession : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    home_ = ShippedHome();
    WriteDrawing(*home_);
    std::string s = OpenMachineMenuOverTheDrawing();
    // "vhf cnc750": its note is answered; the serial page gets port 0.
    s += TypeEntry(3) + Key("Enter") + Pause(300);
    // The port form of a vhf is short: its OK button sits higher.
    s += SideItem(1) + Pause(300) + kSettingsSerialTab + Pause(300) + Chars("0") + Key("Enter") + Click(578, 334) +
         Pause(300) + Key("Esc") + Pause(300);
    s += kWholeJob + Idle() + Shot(*home_, "after.png") + kLeave;
    run_ = RunHeadless(*home_, s, {{"TORV_CLOCK", "1796963415"}, {"TZ", "UTC0"}});
  }
  static void TearDownTestSuite() { home_.reset(); }
  void SetUp() override {
    ASSERT_TRUE(run_.finished);
    ASSERT_EQ(run_.exitCode, 0);
  }
  static inline std::unique_ptr<TempFolder> home_;
  static inline TRunResult run_;
};

TEST_F(VhfSession, TheTypeMenuShowsTheSetUpNoteInOneBox) {
  const std::string transcript = ReadFile(home_->Path() / "transcript.txt");
  const auto boxes = MessageBoxLines(transcript);
  size_t notes = 0;
  for (const std::string& box : boxes)
    if (box.find("Die vhf-Steuerung braucht vor dem") != std::string::npos) {
      ++notes;
      EXPECT_NE(box.find("Schritte und Eilgang bitte prüfen."), std::string::npos) << box;
    }
  EXPECT_EQ(notes, 1u) << transcript;
}

TEST_F(VhfSession, TheJobGoesIntoTheExportFileAndReplaysOntoTheDrawing) {
  const fs::path stream = home_->Path() / "MKontr_vhf.DAT";
  const std::string text = ReadFile(stream);
  ASSERT_EQ(text.rfind("Steuerungs-Initialisierung\r\n", 0), 0u) << text.substr(0, 200);
  // The steps the run used: block 22 as the menu stored it.
  const std::string par = ReadFile(home_->Path() / "TORV.PAR");
  const size_t block = size_t(GetParamBlockOffset(22));
  ASSERT_GE(par.size(), block + sizeof(TMachineRecord));
  TMachineRecord r;
  std::memcpy(&r, &par[block], sizeof r);
  EXPECT_EQ(r.machineType, 4);
  EXPECT_EQ(r.comPort, 0);
  WritePoints(home_->Path() / "points.txt", r.axisLetterY == 'y');
  auto text6 = [](float v) { return std::to_string(double(v)); };
  const TContourCheck check = RunPythonScript(
      (fs::path(TORV_SOURCE_DIR) / "tests" / "program" / "check_vhf_stream.py").string(),
      {stream.string(), text6(r.stepX), text6(r.stepY), text6(r.stepZ), (home_->Path() / "points.txt").string(),
       "0.0105"});
  EXPECT_EQ(check.exitCode, 0) << check.out << "\n" << text.substr(0, 2000);
  std::smatch m;
  ASSERT_TRUE(std::regex_search(check.out, m, std::regex(R"(arcs=(\d+) max_deviation=[0-9.]+ points=(\d+))")))
      << check.out;
  const int arcs = std::stoi(m[1]);
  EXPECT_GE(arcs, 1);
  EXPECT_LE(arcs, 4) << "the circle in at most four arcs";
  EXPECT_EQ(std::stoi(m[2]), kCirclePoints + 1 + int(kSquare.size()));
}


// --- vhf on COM1 without its set-up file ---------------------------------------------------

// "RUND.SLD": layer 1 the records given, cut by tool 1; the defaults' arc
// tolerance (0.01) stands.
const char kArcDrawing[] = "RUND.SLD";

// A zigzag of 201 points across the layout: a job of many straight moves.
std::string LongZigzag() {
  std::vector<std::pair<float, float>> points;
  for (int i = 0; i <= 200; ++i) points.push_back({10.0f + 0.4f * float(i), i % 2 == 0 ? 20.0f : 30.0f});
  return Contour(points);
}

void WriteArcDrawing(const TempFolder& home, const std::string& layer) {
  ASSERT_EQ(RunHeadless(home, StartScript()).exitCode, 0);
  TToolRecord tool = MakeTool("Fraeser 3 mm", 1, true);
  tool.changeStation = 1;
  tool.feedXY = 3.0f;
  TToolRecord none = MakeTool("", 0, false);
  std::string bytes = DrawingFileBytes(
      home, Records({Rec(128, 1, 0)}) + layer,
      std::string(reinterpret_cast<const char*>(&none), sizeof none) +
          std::string(reinterpret_cast<const char*>(&tool), sizeof tool));
  SetDrawingLayout(bytes, 100, 100);
  WriteFile(home.Path() / kArcDrawing, bytes);
}

// The vhf on COM1 without handshake, linked to the simulator; no "VHF.DEV"
// in the program folder (none ships).
struct TVhfPortSession {
  TempFolder home;
  TMachineSimulator sim;
  TRunResult run;
  std::string transcript;
  TMachineRecord vhf;
  uint8_t handshake = 4;
  std::string layer;  // the records of layer 1 in the file
  // What is drawn into layer 1 once the drawing is open: by default a
  // circle of radius 20 about (40, 50) ("Kreis Mitte Radius").
  std::string drawn = LayerBar(1) + Click(115, 8) + Key("Esc") + Click(920, 76 + 17 * 17) + Typed("40 50") +
                      Typed("20") + Key("Esc") + Pause(100);
  std::string screen;                    // TORV_SCREEN when not empty
  // answer: the key for the question of the missing set-up file; during:
  // the lines while the job runs.
  void Run(const std::string& answer, const std::string& during = Idle()) {
    CopyShippedFiles(home.Path());
    ASSERT_NO_FATAL_FAILURE(WriteArcDrawing(home, layer));
    ASSERT_FALSE(fs::exists(home.Path() / "VHF.DEV"));
    SetMachineDefaults(vhf);
    vhf.machineType = 4;
    SetSerialPresets(vhf);
    vhf.comPort = 1;
    vhf.handshake = handshake;
    std::string par = ReadFile(home.Path() / "TORV.PAR");
    const size_t at = size_t(GetParamBlockOffset(kMachineBlock));
    ASSERT_GE(par.size(), at + sizeof vhf);
    std::memcpy(&par[at], &vhf, sizeof vhf);
    WriteFile(home.Path() / "TORV.PAR", par);
    std::error_code ec;
    fs::create_symlink(sim.SlavePath(), home.Path() / "COM1", ec);
    std::string s = StartScript() + "wait 10\n";
    s += Click(20, 8) + Click(60, 44) + "text " + kArcDrawing + "\n" + Pause(20) + Key("Enter") + Pause(300);
    s += drawn;
    s += kDirectMilling + Click(580, 78) + kOutput + Click(965, 166) + Click(950, 633) + Pause(300);
    s += kWholeJob + Answer(answer.c_str()) + during;
    std::map<std::string, std::string> env = {{"TORV_CLOCK", "1796963415"}, {"TZ", "UTC0"}};
    if (!screen.empty()) env["TORV_SCREEN"] = screen;
    run = RunHeadless(home, s + kLeave, env);
    transcript = ReadFile(home.Path() / "transcript.txt");
  }
};

// One question names the missing file before anything is sent; answered
// Yes, the job goes out on the controller's own settings and its circle
// leaves as arcs that an independent reader replays within the tolerance
// of the drawn circle.
TEST(VhfPortSession, WithoutTheSetUpFileOneQuestionThenTheCircleGoesOutAsArcs) {
  TVhfPortSession f;
  ASSERT_TRUE(f.sim.Ready());
  ASSERT_NO_FATAL_FAILURE(RunToTheEnd(f, "y"));
  const std::vector<std::string> boxes = MessageBoxLines(f.transcript);
  ASSERT_EQ(boxes.size(), 1u) << f.transcript;
  EXPECT_NE(boxes[0].find("Ini-Datei VHF.DEV fehlt im Programmordner."), std::string::npos) << boxes[0];
  EXPECT_NE(boxes[0].find("Trotzdem starten?|Yes"), std::string::npos) << boxes[0];
  const std::string received = f.sim.ReceivedWhenQuiet();
  const fs::path stream = f.home.Path() / "received.txt";
  WriteFile(stream, received);
  // The drawn circle, finely: every point of it lies on the road.
  {
    std::ofstream out(f.home.Path() / "points.txt");
    out.precision(9);
    const double sy = f.vhf.axisLetterY == 'y' ? -1.0 : 1.0;
    for (int i = 0; i < 360; ++i) {
      const double a = 2 * M_PI * i / 360;
      out << kCentreX + kRadius * std::cos(a) << " " << sy * (kCentreY + kRadius * std::sin(a)) << "\n";
    }
  }
  auto text6 = [](float v) { return std::to_string(double(v)); };
  const TContourCheck check = RunPythonScript(
      (fs::path(TORV_SOURCE_DIR) / "tests" / "program" / "check_vhf_stream.py").string(),
      {stream.string(), text6(f.vhf.stepX), text6(f.vhf.stepY), text6(f.vhf.stepZ),
       (f.home.Path() / "points.txt").string(), "0.0105"});
  EXPECT_EQ(check.exitCode, 0) << check.out << "\n" << received.substr(0, 3000);
  std::smatch m;
  ASSERT_TRUE(std::regex_search(check.out, m, std::regex(R"(arcs=(\d+) )"))) << check.out;
  EXPECT_GE(std::stoi(m[1]), 1);
  EXPECT_LE(std::stoi(m[1]), 4) << "the circle in at most four arcs";
}

// Answered No, the job stops before anything reaches the controller, with
// no further box.
TEST(VhfPortSession, WithoutTheSetUpFileNoStopsTheJobBeforeAnythingIsSent) {
  TVhfPortSession f;
  ASSERT_TRUE(f.sim.Ready());
  ASSERT_NO_FATAL_FAILURE(RunToTheEnd(f, "n"));
  const std::vector<std::string> boxes = MessageBoxLines(f.transcript);
  ASSERT_EQ(boxes.size(), 1u) << f.transcript;
  EXPECT_NE(boxes[0].find("Trotzdem starten?|No"), std::string::npos) << boxes[0];
  EXPECT_EQ(f.sim.ReceivedWhenQuiet(), "");
}

// The run panel during a live job: the vhf on an XON/XOFF line that the
// controller holds twice while it cuts the circle; a screenshot at each
// hold, taken while the program waits at the held line.
// What one run's two shots show wrong; empty when the panel holds.
std::string RunPanelFaults() {
  TVhfPortSession f;
  if (!f.sim.Ready()) return "the simulated controller is not ready";
  f.handshake = 3;
  f.layer = LongZigzag();
  f.drawn = "";
  const fs::path early = f.home.Path() / "early", later = f.home.Path() / "later";
  f.sim.StallsAfter({{400, 3000, early.string(), ""}, {1400, 3000, later.string(), ""}});
  f.Run("y", Await(early.string()) + Shot(f.home, "early.png") + Await(later.string()) + Shot(f.home, "later.png") +
                 Idle());
  if (!f.run.finished || f.run.exitCode != 0) return "the run did not end well\n" + f.transcript;
  const TPicture a = ReadPng(f.home.Path() / "early.png");
  const TPicture b = ReadPng(f.home.Path() / "later.png");
  if (!a.error.empty() || !b.error.empty() || a.width != 1024) return "no shots: " + a.error + b.error;
  std::string faults;
  // The panel stays inside the window: the harness notes no layout fault.
  if (f.transcript.find("layout|") != std::string::npos) faults += "a layout fault\n";
  // Its value boxes (x 885..1011, 11 rows from each row's top).
  auto box = [](const TPicture& pic, int row) {
    std::vector<uint32_t> pixels;
    for (int y = row; y <= row + 10; ++y)
      for (int x = 885; x <= 1011; ++x) pixels.push_back(pic.At(x, y));
    return pixels;
  };
  constexpr int kCopy = 108, kContour = 156, kPercent = 204, kDone = 220, kElapsed = 284, kTotal = 316;
  constexpr int kFeedXY = 364, kFeedZ = 380;
  // The contour counts from 1, as the copy: at the first hold it shows 1,
  // or, when the job has passed its first contour by then, it counts on
  // between the holds (a contour number stuck at 0 fails both).
  if (box(a, kContour) != box(a, kCopy) && box(a, kContour) == box(b, kContour))
    faults += "the contour number neither 1 at the first hold nor counting on\n";
  for (const TPicture* pic : {&a, &b})
    if (box(*pic, kFeedXY) == box(*pic, kFeedZ)) faults += "the feeds 3.000 and 5.000, not both 0.000\n";
  // The lengths, the percent and the times grow between the two holds.
  for (int row : {kPercent, kDone, kElapsed, kTotal})
    if (box(a, row) == box(b, row)) faults += "row " + std::to_string(row) + " did not change\n";
  return faults;
}

// The panel is brought up to date as a hold begins, but the script's shot
// can come from a poll the program makes before it has read the controller's
// XOFF (the records still in flight), and then it shows the panel of the last
// 2-second slot. A run whose shots miss it is run again, at most five times;
// the faults of the last run fail the test.
TEST(VhfPortSession, TheRunPanelShowsTheJobAsItGoes) {
  std::string faults;
  for (int run = 0; run < 5; ++run) {
    faults = RunPanelFaults();
    if (faults.empty()) break;
  }
  EXPECT_EQ(faults, "");
}

// Forty zigzag rows of 200 points: far more bytes than the pty holds, so
// that a machine that stops reading leaves the program at the full line.
std::string ManyZigzagRows() {
  std::string layer;
  for (int row = 0; row < 40; ++row) {
    std::vector<std::pair<float, float>> points;
    for (int i = 0; i <= 200; ++i)
      points.push_back({10.0f + 0.4f * float(i), 15.0f + 1.75f * float(row) + (i % 2 == 0 ? 0.0f : 0.75f)});
    layer += Contour(points);
  }
  return layer;
}

// Esc and "Ja" while the vhf holds its XON/XOFF line: at the XON the
// command in hand goes out whole, then the stop sequence (lift, spindle
// off), and all of it reaches the machine: the run's end drops none of the
// bytes the pty still holds for the machine. The job is more than the pty
// holds, so that the program meets the stopped line however late the XOFF
// reaches it; the controller lets go of the line once the shot after the
// answer is taken (within a minute at most), so that the stop is made at
// the held line however slowly the program runs.
TEST(VhfPortSession, AStopWhileTheLineIsHeldReachesTheMachineWhole) {
  TVhfPortSession f;
  ASSERT_TRUE(f.sim.Ready());
  f.handshake = 3;
  f.layer = ManyZigzagRows();
  f.drawn = "";
  const fs::path held = f.home.Path() / "held";
  const fs::path stopped = f.home.Path() / "stopped.png";
  f.sim.StallsAfter({{400, 60000, held.string(), stopped.string()}});
  // The wait line ends in the program's wait at the held line, whose
  // message then shows at once: the Esc after it is an answer to it.
  ASSERT_NO_FATAL_FAILURE(f.Run("y", Await(held.string()) + "wait 100000\n" + Key("Esc") + Answer("Enter") +
                                         Shot(f.home, "stopped.png") + Idle()));
  ASSERT_TRUE(f.run.finished);
  EXPECT_EQ(f.run.exitCode, 0);
  size_t yes = 0;
  for (size_t at = f.transcript.find("|Yes"); at != std::string::npos; at = f.transcript.find("|Yes", at + 1)) ++yes;
  EXPECT_EQ(yes, 2u) << "the set-up question and the stop: " << f.transcript;
  const std::string received = f.sim.ReceivedWhenQuiet(20, 8000);
  const std::string stop = VhfStopSequence(f.vhf);
  ASSERT_GE(received.size(), 400 + stop.size()) << received;
  EXPECT_EQ(received.substr(received.size() - stop.size()), stop) << received.substr(received.size() - 80);
  // Before the stop sequence the command in hand ended whole (the pty held
  // the commands written before the XOFF reached the program: they were
  // the machine's already).
  EXPECT_EQ(received[received.size() - stop.size() - 1], ';') << received.substr(received.size() - 80);
}

// The vhf on a line without handshake whose machine stops reading once it
// has taken 2000 bytes, without a word on the line. The vhf reads no
// answers; its line is what tells: silent for the time a silent answer is
// given, the run ends in one box, "keine Antwort" on COM1, or the
// operator's Esc ends the wait sooner. Nothing goes out after that: when
// the machine reads on, it gets no byte beyond what was written before
// the end (no stop sequence into a line that took nothing for 30 s, no
// more of the job), the pty's unread bytes dropped.
TEST(VhfPortSession, AMachineThatStopsReadingEndsInOneBoxAndGetsNothingMore) {
  struct TCase {
    const char* what;
    std::string after;  // the lines once the machine has stopped
    const char* says;   // in the last box
    bool namesPort;     // the last box is the line's failure report
  };
  const TCase cases[] = {
      {"silent", "wait 40000\n" + Answer("Enter"), "bertragungsfehler Nr. 5\\nkeine Antwort der Maschine", true},
      // The stop sequence finds the line taking nothing: said as not sent,
      // in a notice under the program's title as the driver's other boxes.
      {"Esc", "wait 3000\n" + Key("Esc") + Answer("Enter") + "wait 10000\n" + Answer("Enter"),
       "msgbox|TORV|Halt (heben, Spindel aus) nicht gesandt", false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TVhfPortSession f;
    ASSERT_TRUE(f.sim.Ready());
    f.layer = ManyZigzagRows();
    f.drawn = "";
    const fs::path stopped = f.home.Path() / "stopped";
    f.sim.StopReadingAfter(2000, stopped.string());
    ASSERT_NO_FATAL_FAILURE(RunToTheEnd(f, "y", Await(stopped.string()) + c.after + Idle()));
    const std::string before = f.sim.Received();
    f.sim.ResumeReading();
    const std::string received = f.sim.ReceivedWhenQuiet(20, 4000);
    const std::vector<std::string> boxes = MessageBoxLines(f.transcript);
    ASSERT_GE(boxes.size(), 2u) << f.transcript;
    const std::string& last = boxes.back();
    EXPECT_NE(last.find(c.says), std::string::npos) << last;
    EXPECT_EQ(before.size(), 2000u);
    EXPECT_EQ(received.find(VhfStopSequence(f.vhf)), std::string::npos);
    if (!c.namesPort) continue;
    EXPECT_NE(last.find("Schnittstelle COM1"), std::string::npos) << last;
    // What the machine got once it read on: the job's bytes written before
    // the end, cut by the drop of what it had not read, never a stop
    // sequence or any byte of the job after the end.
    std::smatch m;
    ASSERT_TRUE(std::regex_search(last, m, std::regex(R"(Gesendete Bytes: (\d+))"))) << last;
    const size_t sent = std::stoul(m[1]);
    EXPECT_LE(received.size(), sent);
    EXPECT_EQ(received.find("RM0;"), std::string::npos) << received.substr(received.size() - 80);
    EXPECT_LT(sent, 60000u) << "the job stopped at the full line";
  }
}

// --- the text-command controller on COM1 ---------------------------------------------------

// "K5.PAM": a text-command controller on COM1 without handshake, "STOP"
// at the close; tool lengths measured on its sensor at (100, 20), searched
// from 5 mm down over at most 40 mm.
void WriteTextControllerSettings(const TempFolder& home) {
  TMachineRecord pam;
  SetMachineDefaults(pam);
  pam.machineType = 5;
  SetSerialPresets(pam);
  pam.comPort = 1;
  pam.handshake = 4;
  pam.sendStopAtClose = 'J';
  pam.toolLengthMethod = 1;
  pam.toolProbeX = 100.0f;
  pam.toolProbeY = 20.0f;
  pam.toolProbeZ = 5.0f;
  pam.probeMaxTravel = 40.0f;
  pam.probeFeed = 0.5f;
  pam.toolProbeHeight = 60.0f;
  WriteFile(home.Path() / "K5.PAM", std::string(reinterpret_cast<const char*>(&pam), sizeof pam));
}

// The settings' file menu "Parameter Laden" with "K5.PAM", the settings
// left, then "Job fräsen".
std::string LoadTextController() {
  const std::string fileTab = Click(744, 182), loadEntry = Click(527, 357);
  std::string s = OpenMachineMenuOverTheDrawing();
  s += SideItem(1) + Pause(300) + fileTab + Pause(300) + loadEntry + Pause(300);
  return s + "text K5.PAM\n" + Pause(50) + Key("Enter") + Pause(300) + Key("Esc") + Pause(300);
}
std::string LoadTextControllerAndRunTheJob() { return LoadTextController() + kWholeJob + Idle(); }

struct TTextControllerSession {
  TempFolder home;
  TMachineSimulator sim;
  TRunResult run;
  std::string transcript;
  std::string statusNoise;  // what the line makes of the status answer
  bool silentPosition = false;  // the position query "OT" goes unanswered
  void Run(const std::string& script = LoadTextControllerAndRunTheJob()) {
    CopyShippedFiles(home.Path());
    ASSERT_NO_FATAL_FAILURE(WriteDrawing(home));
    WriteTextControllerSettings(home);
    TMachineSimulator::TTextController model;
    model.sensorZ = -10.0;  // the tool sensor switches 10 mm down
    model.startX = 123.25;  // where the controller stands
    model.startY = 45.5;
    model.startZ = -7.0;
    model.statusNoise = statusNoise;
    model.silentPosition = silentPosition;
    sim.ModelTextController(model);
    std::error_code ec;
    fs::create_symlink(sim.SlavePath(), home.Path() / "COM1", ec);
    run = RunHeadless(home, script + kLeave, {{"TORV_CLOCK", "1796963415"}, {"TZ", "UTC0"}});
    transcript = ReadFile(home.Path() / "transcript.txt");
  }
};

// Distance of (x, y) from the simulator's road at the level where it
// travelled farthest.
double DistanceFromRoad(const std::vector<TMachineSimulator::TRoadPoint>& road, double x, double y) {
  std::map<double, double> travel;
  for (size_t k = 1; k < road.size(); ++k)
    if (road[k].z == road[k - 1].z) travel[road[k].z] += std::hypot(road[k].x - road[k - 1].x, road[k].y - road[k - 1].y);
  double level = 0, longest = -1;
  for (const auto& [z, t] : travel)
    if (t > longest) {
      longest = t;
      level = z;
    }
  double nearest = 1e9;
  for (size_t k = 1; k < road.size(); ++k) {
    if (road[k].z != level || road[k - 1].z != level) continue;
    const double dx = road[k].x - road[k - 1].x, dy = road[k].y - road[k - 1].y, l2 = dx * dx + dy * dy;
    double t = l2 > 0 ? ((x - road[k - 1].x) * dx + (y - road[k - 1].y) * dy) / l2 : 0;
    t = std::max(0.0, std::min(1.0, t));
    nearest = std::min(nearest, std::hypot(road[k - 1].x + t * dx - x, road[k - 1].y + t * dy - y));
  }
  return nearest;
}

TEST(TextControllerSession, TheJobGoesOutAsZAndAbLinesTheControllerReplaysOntoTheDrawing) {
  TTextControllerSession f;
  ASSERT_TRUE(f.sim.Ready());
  ASSERT_NO_FATAL_FAILURE(RunToTheEnd(f));
  const std::string received = f.sim.ReceivedWhenQuiet();
  ASSERT_EQ(received.rfind(std::string(30, '\x04') + " GN ZD ", 0), 0u) << received.substr(0, 300);
  EXPECT_NE(received.find("\x03 OSOEKD "), std::string::npos) << received.substr(0, 400);
  EXPECT_NE(received.find("KB 0 0 R 0\r\nVV\r\n"), std::string::npos);
  ASSERT_GE(received.size(), 4u);
  EXPECT_EQ(received.substr(received.size() - 4), "STOP");
  size_t arcs = 0;
  for (size_t at = received.find("\nAB "); at != std::string::npos; at = received.find("\nAB ", at + 1)) ++arcs;
  EXPECT_GE(arcs, 1u);
  EXPECT_LE(arcs, 4u) << received;
  TMachineRecord pam;
  SetMachineDefaults(pam);
  const double sy = pam.axisLetterY == 'y' ? -1.0 : 1.0;
  const auto road = f.sim.Road();
  for (const auto& [x, y] : Circle()) EXPECT_LT(DistanceFromRoad(road, x, sy * y), 0.0115) << x << ", " << y;
  for (const auto& [x, y] : kSquare) EXPECT_LT(DistanceFromRoad(road, x, sy * y), 0.0115) << x << ", " << y;
  for (const std::string& box : MessageBoxLines(f.transcript)) EXPECT_EQ(box.find("Error"), std::string::npos) << box;
}

// The controller hangs up once the status query " OS" has come (the
// opening's 114th byte): the program finds the line gone at its next step.
TEST(TextControllerSession, ALineDroppedDuringTheOpeningGivesMessage835With8) {
  TTextControllerSession f;
  ASSERT_TRUE(f.sim.Ready());
  f.sim.DropLineAfter(114);
  ASSERT_NO_FATAL_FAILURE(RunToTheEnd(f, LoadTextController() + kWholeJob + Answer("Enter") + Idle()));
  bool reported = false;
  for (const std::string& box : MessageBoxLines(f.transcript))
    reported = reported || box.find("bertragungsfehler Nr. 8") != std::string::npos;
  EXPECT_TRUE(reported) << f.transcript;
  const std::string received = f.sim.Received();
  EXPECT_EQ(received.substr(received.size() - 3), " OS");
  EXPECT_EQ(received.find("Z "), std::string::npos) << "no move after the line went";
}

// Line noise garbles the answer to the status query " OS": one box says
// the answer cannot be read, naming COM1, and the opening stops there: no
// set-up line, no move goes out.
TEST(TextControllerSession, AGarbledStatusAnswerIsSaidInWordsAndNothingMoreIsSent) {
  TTextControllerSession f;
  ASSERT_TRUE(f.sim.Ready());
  f.statusNoise = "O\xD3\x8F \x05\r\n";
  ASSERT_NO_FATAL_FAILURE(RunToTheEnd(f, LoadTextController() + kWholeJob + Answer("Enter") + Idle()));
  const std::vector<std::string> boxes = MessageBoxLines(f.transcript);
  ASSERT_EQ(boxes.size(), 1u) << f.transcript;
  EXPECT_NE(boxes[0].find("bertragungsfehler Nr. 5\\nunlesbare Antwort der Maschine"), std::string::npos) << boxes[0];
  EXPECT_NE(boxes[0].find("Schnittstelle COM1"), std::string::npos) << boxes[0];
  const std::string received = f.sim.ReceivedWhenQuiet();
  ASSERT_GE(received.size(), 3u);
  EXPECT_EQ(received.substr(received.size() - 3), " OS") << "nothing after the status query";
}

// "Werkzeugwechsel" to tool 2: the tool number form (the text-command
// controller shows no box for a change by hand), then the new tool is
// measured on the simulated sensor (10 mm down): the search reaches it and
// the machine is closed with "STOP".
TEST(TextControllerSession, ToolChangeMeasuresOnTheSimulatedSensor) {
  TTextControllerSession f;
  ASSERT_TRUE(f.sim.Ready());
  std::string s = LoadTextController() + SideItem(6) + Pause(300) + "text 2\n" + Pause(50) + Key("Enter") + Idle();
  ASSERT_NO_FATAL_FAILURE(RunToTheEnd(f, s));
  const std::string received = f.sim.ReceivedWhenQuiet();
  EXPECT_NE(received.find("LI 5 "), std::string::npos) << received;
  // The search in steps of 2, 0.5, 0.1, 0.02 and 0.005 mm (as far as the Z
  // step lets it move): its last probe is where the sensor switched, and it
  // went no deeper than the first stage's step past it.
  double deepest = 0, lastProbe = 0;
  for (const auto& p : f.sim.Road()) {
    deepest = std::min(deepest, p.z);
    if (p.z < -5.0) lastProbe = p.z;
  }
  EXPECT_GE(deepest, -11.001);
  EXPECT_NEAR(lastProbe, -10.0, 0.0101);
  ASSERT_GE(received.size(), 4u);
  EXPECT_EQ(received.substr(received.size() - 4), "STOP");
  for (const std::string& box : MessageBoxLines(f.transcript)) EXPECT_EQ(box.find("Error"), std::string::npos) << box;
}

// Teaching the park position: the park page's pick key (F2) on
// "Parkposition X" asks the controller where it stands ("OT") and offers
// that position in a five-line question.
TEST(TextControllerSession, TeachingTheParkPositionOffersTheControllersPosition) {
  TTextControllerSession f;
  ASSERT_TRUE(f.sim.Ready());
  const std::string kParkTab = Click(465, 182);
  std::string s = LoadTextController() + SideItem(1) + Pause(300) + kParkTab + Pause(300) + Key("Down") + Key("F2") +
                  Answer("y") + Idle() + Key("Esc") + Pause(300) + Key("Esc") + Pause(300);
  ASSERT_NO_FATAL_FAILURE(RunToTheEnd(f, s));
  EXPECT_NE(f.sim.ReceivedWhenQuiet().find("OT"), std::string::npos);
  bool asked = false;
  for (const std::string& box : MessageBoxLines(f.transcript)) {
    if (box.find("123.25") == std::string::npos) continue;
    asked = true;
    size_t lines = 1;
    for (size_t at = box.find("\\n"); at != std::string::npos; at = box.find("\\n", at + 2)) ++lines;
    EXPECT_EQ(lines, 5u) << box;
    EXPECT_NE(box.find("45.5"), std::string::npos) << box;
    EXPECT_NE(box.find("-7"), std::string::npos) << box;
  }
  EXPECT_TRUE(asked) << f.transcript;
}

// The controller answers everything but the position query: the park
// page's pick key ends, once the receive's 30 s have passed (at once under
// the script's wait), in a box that says there was no answer on COM1, and
// nothing is sent after the query.
TEST(TextControllerSession, APositionQueryWithoutAnswerEndsInAMessageAndNothingMoreIsSent) {
  TTextControllerSession f;
  ASSERT_TRUE(f.sim.Ready());
  f.silentPosition = true;
  const std::string kParkTab = Click(465, 182);
  std::string s = LoadTextController() + SideItem(1) + Pause(300) + kParkTab + Pause(300) + Key("Down") + Key("F2") +
                  "wait 40000\n" + Answer("Enter") + Idle() + Key("Esc") + Pause(300) + Key("Esc") + Pause(300);
  ASSERT_NO_FATAL_FAILURE(RunToTheEnd(f, s));
  const std::vector<std::string> boxes = MessageBoxLines(f.transcript);
  ASSERT_EQ(boxes.size(), 1u) << f.transcript;
  EXPECT_NE(boxes[0].find("keine Antwort der Maschine"), std::string::npos) << boxes[0];
  EXPECT_NE(boxes[0].find("Schnittstelle COM1"), std::string::npos) << boxes[0];
  const std::string received = f.sim.ReceivedWhenQuiet();
  ASSERT_GE(received.size(), 2u);
  EXPECT_EQ(received.substr(received.size() - 2), "OT") << "nothing after the query";
}

}  // namespace

}  // namespace arc_drivers_run_test

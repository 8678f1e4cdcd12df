// Relief probing and probe-and-mill through the real menus, headless: a
// drawing, "Datei > Direkt fräsen", "Direkt an Maschine" on the LANG MCG
// with COM1 linked to the simulated controller, whose measuring run counts
// the steps down to a surface z = f(x, y).
//   "Relief abtasten" over the plane z = 5 + 0.1 x + 0.05 y: "Daten -
//   Eingabe" sets a field at 1 mm, the position window teaches both corners
//   to 0..10 x 0..5, "Start" probes it; "VekAR2.TMP" holds the 15 values
//   and 50 heights in zigzag order and the relief "RelTast" equals the
//   plane (both checked with numpy by check_probed_points.py), and block 16
//   keeps the widened Z range. Esc while the probe hangs stops the probing
//   (confirmed): no relief, the points dropped, a box says so. A line
//   dropped mid-probe gives message 835 with 8: the raw file keeps its
//   whole header, no relief is made. The menu goes on after both.
//   On another machine type "Relief abtasten" is refused with its message.
//   "Tasten & Fräsen" without a probe length: its message, nothing sent;
//   on another machine type the entry is greyed and does nothing.
//   A probe-and-mill run stopped in the probing by Esc or a dropped line,
//   or in the milling by a dropped line, keeps the stored projection of an
//   earlier run.
//   "Tasten & Fräsen" on a job of two blocks, a grid block over the plane
//   and a block that falls back to guide 999 over a cylinder along X: the
//   probe length set in "einrichten", then "tasten + fräsen"; "VekAR10.TMP"
//   lies one depth below the surface, "MaschPro.TMP" keeps it behind its
//   description, and the controller cuts through the projected heights.
//   Then "Eint.-Offset" 0.3 rewrites the description, "Fräswiederholung"
//   mills the stored projection exactly 0.3 mm further along the machine's
//   Z (the offset is added to the clamping Z; here that is deeper), and
//   "FräsProj. speich." writes a drawing that "Datei > Öffnen" loads whole,
//   without a damage report, with the same records.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "frame/param_file.h"
#include "machine/machine_settings.h"
#include "machine/probe_and_mill.h"
#include "machine/relief_probing.h"
#include "machine/surface_projection.h"
#include "milling_session.h"
#include "model/relief_header.h"
#include "support/contour_checker.h"
#include "support/drawing_file_bytes.h"
#include "support/machine_simulator.h"
#include "support/program_runner.h"
#include "support/record_bytes.h"
#include "support/probe_targets.h"

namespace relief_probing_run_test {

namespace {

using namespace torvtest;
using namespace millingrun;

std::string SideItem(int i) { return Click(920, 76 + 17 * i); }
const std::string kReliefProbing = SideItem(10);
const std::string kProbeAndMill = SideItem(14);
const std::string kLeave = SideItem(20) + Pause(300) + "close\n" + Pause(300);
const char kDrawing[] = "LINIE.SLD";
constexpr double kStep = 0.01;

// "LINIE.SLD": one line on layer 1 of a 100 x 100 mm layout.
void WriteDrawing(const TempFolder& home) { WriteLineDrawing(home, kDrawing); }

void PatchBlock(const TempFolder& home, int16_t block, const void* data, size_t size) {
  std::string par = ReadFile(home.Path() / "TORV.PAR");
  const size_t at = size_t(GetParamBlockOffset(block));
  ASSERT_GE(par.size(), at + size);
  std::memcpy(&par[at], data, size);
  WriteFile(home.Path() / "TORV.PAR", par);
}

std::string ReadBlock(const TempFolder& home, int16_t block, size_t size) {
  const std::string par = ReadFile(home.Path() / "TORV.PAR");
  const size_t at = size_t(GetParamBlockOffset(block));
  return par.size() >= at + size ? par.substr(at, size) : std::string();
}

TMachineRecord Mcg(uint8_t type) {
  TMachineRecord r;
  SetMachineDefaults(r);
  r.machineType = type;
  r.handshake = 4;
  r.axisLetterX = 'X';
  r.axisLetterY = 'Y';
  r.axisLetterZ = 'Z';
  r.stepX = r.stepY = r.stepZ = float(kStep);
  return r;
}

std::string OpenMachineMenu() { return OpenMachineMenuOf(kDrawing); }

// Made by the simulated controller once the probe hangs in its endless run.
constexpr const char* kProbeHangs = "PROBE-HANGS";

struct TProbingSession {
  TempFolder home;
  TMachineSimulator sim;
  TRunResult run;
  std::string transcript;
  TMcgSurface surface = TMcgSurface::TiltedPlane(5, 0.1, 0.05);
  int endlessMeasure = 0;
  bool lineMissing = false;  // COM1 links to a device that is not there
  void Run(const std::string& script, uint8_t type = 2) {
    CopyShippedFiles(home.Path());
    ASSERT_NO_FATAL_FAILURE(WriteDrawing(home));
    const TMachineRecord m = Mcg(type);
    ASSERT_NO_FATAL_FAILURE(PatchBlock(home, kMachineBlock, &m, sizeof m));
    TMachineSimulator::TMcgController model;
    model.sensorCount = surface.SensorCount(kStep);
    model.endlessMeasure = endlessMeasure;
    model.hangingMark = (home.Path() / kProbeHangs).string();
    sim.ModelMcgController(model);
    std::error_code ec;
    const fs::path device = lineMissing ? home.Path() / "no-such-device" : fs::path(sim.SlavePath());
    fs::create_symlink(device, home.Path() / "COM1", ec);
    run = RunHeadless(home, script + kLeave, {{"TORV_CLOCK", "1796963415"}, {"TZ", "UTC0"}});
    transcript = ReadFile(home.Path() / "transcript.txt");
  }
};

// The entries of the two popup lists as they stand under the side items.
const std::string kLimitsEntry = Click(930, 251);
const std::string kStartEntry = Click(930, 319);  // the list opened again 5 pixels lower
const std::string kProbeAndMillEntry = Click(950, 382);

// Typed characters the position window reads as its keys: a step moves the
// controller, X, Y and Z ask where it stands, so the next line waits until
// the window waits for input again.
std::string Chars(const char* text) { return std::string("text ") + text + "\n" + Idle(); }

// "Daten - Eingabe" sets the field 2..14 x 2..7; the position window then
// teaches both corners at its first step of 2 mm: "MCG-Pos links-unten"
// one step down-left on the keypad (1) to (0, 0), "MCG-Pos rechts-oben"
// two steps left (4) and one down (2) to (10, 5); X, Y and Z taken, OK (E).
// Each popup list opens again at the mouse, so each entry lies lower.
std::string TeachTheField() {
  std::string s = OpenMachineMenu() + kReliefProbing + Pause(300) + kLimitsEntry + Pause(300);
  s += Retype("2") + Key("Enter") + Retype("2") + Key("Enter") + Retype("14") + Key("Enter") + Retype("7") +
       Key("Enter") + Key("F1") + Pause(300);
  s += Click(930, 277) + Idle() + Chars("1") + Chars("X") + Chars("Y") + Chars("Z") + Chars("E") + Pause(300);
  s += Click(930, 324) + Idle() + Chars("4") + Chars("4") + Chars("2") + Chars("X") + Chars("Y") + Chars("Z") +
       Chars("E") + Pause(300);
  return s;
}
const std::string kStartAfterTeaching = Click(930, 392);

TEST(ReliefProbingSession, TheTaughtFieldIsProbedIntoTheRawFileAndTheRelief) {
  TProbingSession f;
  ASSERT_TRUE(f.sim.Ready());
  std::string s = TeachTheField() + kStartAfterTeaching + Idle();
  ASSERT_NO_FATAL_FAILURE(RunToTheEnd(f, s));
  EXPECT_TRUE(MessageBoxLines(f.transcript).empty()) << f.transcript;
  const std::string raw = ReadFile(f.home.Path() / kProbedPointsFile);
  ASSERT_EQ(raw.size(), (15u + 50u) * 4) << f.transcript;
  const std::string script = (fs::path(TORV_SOURCE_DIR) / "tests" / "program" / "check_probed_points.py").string();
  const TContourCheck check = RunPythonScript(script, {(f.home.Path() / kProbedPointsFile).string(),
                                                       (f.home.Path() / "RELAR0.TMR").string(), "5", "0.1", "0.05"});
  EXPECT_EQ(check.exitCode, 0) << check.out;
  // Block 16 keeps the field and the widened Z range.
  float v[kProbingValues];
  const std::string block = ReadBlock(f.home, kProbingBlock, sizeof v);
  ASSERT_EQ(block.size(), sizeof v);
  std::memcpy(v, block.data(), sizeof v);
  EXPECT_FLOAT_EQ(v[kProbeRightX], 10);
  EXPECT_FLOAT_EQ(v[kProbeTopY], 5);
  EXPECT_FLOAT_EQ(v[kProbeLowZ], 0);
  EXPECT_NEAR(v[kProbeHighZ], 6.1, 0.011);
  EXPECT_EQ(v[kProbePointsPerRow], 10);
  EXPECT_EQ(v[kProbeRows], 5);
}

// Esc while the probe hangs in the third measurement, the stop confirmed:
// no relief is made, the two heights probed are dropped (the raw file is
// empty) and a box says both, and the menu goes on: "Daten - Eingabe"
// afterwards sets the right edge to 9.
TEST(ReliefProbingSession, EscStopsTheProbingAndTheMenuGoesOn) {
  TProbingSession f;
  ASSERT_TRUE(f.sim.Ready());
  f.endlessMeasure = 3;
  std::string s = OpenMachineMenu() + kReliefProbing + Pause(300) + kLimitsEntry + Pause(300);
  s += Key("Enter") + Key("Enter") + Retype("10") + Key("Enter") + Retype("5") + Key("Enter") + Key("F1");
  s += Pause(300) + kStartEntry + Await(kProbeHangs) + Key("Esc") + Answer("Enter") + Answer("Enter") +
       Answer("Enter") + Idle();
  s += kReliefProbing + Pause(300) + kLimitsEntry + Pause(300) + Key("Enter") + Key("Enter") + Retype("9") +
       Key("Enter") + Key("F1") + Pause(300) + Key("Esc") + Pause(300);
  ASSERT_NO_FATAL_FAILURE(RunToTheEnd(f, s));
  // The stop question, the stop as the port's failure, then what became of
  // the points.
  const std::vector<std::string> boxes = MessageBoxLines(f.transcript);
  ASSERT_EQ(boxes.size(), 3u) << f.transcript;
  EXPECT_EQ(boxes[0], "msgbox|TORV|Vorgang abbrechen?|Yes");
  EXPECT_NE(boxes[1].find("bertragungsfehler Nr. 9\\nAbbruch durch Bediener"), std::string::npos) << boxes[1];
  EXPECT_NE(boxes[2].find("|Abtasten abgebrochen: kein Relief.\\nDie gemessenen Punkte sind verworfen.|"),
            std::string::npos)
      << boxes[2];
  EXPECT_EQ(f.sim.McgMeasures(), 3);
  EXPECT_EQ(ReadFile(f.home.Path() / kProbedPointsFile), "") << "the points probed are dropped";
  float v[kProbingValues];
  EXPECT_EQ(ReadFile(f.home.Path() / "RELAR0.TMR").find("RelTast"), std::string::npos) << "no relief made";
  const std::string block = ReadBlock(f.home, kProbingBlock, sizeof v);
  ASSERT_EQ(block.size(), sizeof v);
  std::memcpy(v, block.data(), sizeof v);
  EXPECT_FLOAT_EQ(v[kProbeRightX], 9) << "the menu took the next entry";
}

TEST(ReliefProbingSession, ADroppedLineGives835With8AndNoRelief) {
  TProbingSession f;
  ASSERT_TRUE(f.sim.Ready());
  f.sim.DropLineAfter(400);
  std::string s = OpenMachineMenu() + kReliefProbing + Pause(300) + kLimitsEntry + Pause(300);
  s += Key("Enter") + Key("Enter") + Retype("10") + Key("Enter") + Retype("5") + Key("Enter") + Key("F1");
  s += Pause(300) + kStartEntry + Answer("Enter") + Idle();
  ASSERT_NO_FATAL_FAILURE(RunToTheEnd(f, s));
  bool reported = false;
  for (const std::string& box : MessageBoxLines(f.transcript))
    reported = reported || box.find("bertragungsfehler Nr. 8") != std::string::npos;
  EXPECT_TRUE(reported) << f.transcript;
  const std::string raw = ReadFile(f.home.Path() / kProbedPointsFile);
  ASSERT_GE(raw.size(), 60u);
  EXPECT_LT(raw.size(), (15u + 50u) * 4);
  float v[kProbingValues];
  std::memcpy(v, raw.data(), sizeof v);
  EXPECT_EQ(v[kProbePointsPerRow], 10) << "the header is whole";
  EXPECT_EQ(v[kProbeRows], 5);
  // The current relief is the program's own empty one, not a probed field.
  EXPECT_EQ(ReadFile(f.home.Path() / "RELAR0.TMR").find("RelTast"), std::string::npos) << "no relief made";
}

// On another machine type (5) "Relief abtasten" is refused with its
// message, each time it is chosen: no list of the field, nothing reaches
// the port, no probed points; the machine menu goes on.
TEST(ReliefProbingSession, AnotherMachineTypeIsRefusedAndNothingIsSent) {
  TProbingSession f;
  ASSERT_TRUE(f.sim.Ready());
  std::string s = OpenMachineMenu() + kReliefProbing + Pause(300) + Key("Enter") + Pause(300) + kReliefProbing + Pause(300) + Key("Enter") + Pause(300);
  ASSERT_NO_FATAL_FAILURE(RunToTheEnd(f, s, 5));
  const std::vector<std::string> boxes = MessageBoxLines(f.transcript);
  ASSERT_EQ(boxes.size(), 2u) << "refused each time: " << f.transcript;
  for (const std::string& box : boxes)
    EXPECT_NE(box.find("|Ausgabe nur mit LANG-MCG m\xC3\xB6glich!|"), std::string::npos) << box;
  EXPECT_EQ(f.sim.Received(), "") << "nothing reaches the machine";
  EXPECT_EQ(ReadFile(f.home.Path() / kProbedPointsFile), "") << "the work file as the program made it, empty";
}

// COM1 cannot be opened: "Relief abtasten" says so at once, naming the
// line and why, each time it is chosen, and offers no list of the field
// (the old road showed the list and opened the line only at "Start").
TEST(ReliefProbingSession, ALineThatCannotBeOpenedIsRefusedAtOnce) {
  TProbingSession f;
  ASSERT_TRUE(f.sim.Ready());
  f.lineMissing = true;
  std::string s = OpenMachineMenu() + kReliefProbing + Pause(300) + Answer("Enter") + Pause(300) + kReliefProbing +
                  Pause(300) + Answer("Enter");
  ASSERT_NO_FATAL_FAILURE(RunToTheEnd(f, s));
  const std::vector<std::string> boxes = MessageBoxLines(f.transcript);
  ASSERT_EQ(boxes.size(), 2u) << "refused each time: " << f.transcript;
  for (const std::string& box : boxes) {
    EXPECT_NE(box.find("Schnittstelle COM1 l\xC3\xA4sst sich nicht \xC3\xB6" "ffnen"), std::string::npos) << box;
    EXPECT_NE(box.find("Ger\xC3\xA4t fehlt"), std::string::npos) << box;
  }
  EXPECT_EQ(f.sim.Received(), "");
  EXPECT_EQ(ReadFile(f.home.Path() / kProbedPointsFile), "") << "the work file as the program made it, empty";
}

TEST(ProbeAndMillSession, WithoutAProbeLengthNothingIsProbed) {
  TProbingSession f;
  ASSERT_TRUE(f.sim.Ready());
  std::string s = OpenMachineMenu() + kProbeAndMill + Pause(300) + kProbeAndMillEntry + Pause(300) + Key("Enter");
  s += Pause(300) + Key("Esc") + Pause(300);
  ASSERT_NO_FATAL_FAILURE(RunToTheEnd(f, s));
  const std::vector<std::string> boxes = MessageBoxLines(f.transcript);
  ASSERT_EQ(boxes.size(), 1u) << f.transcript;
  EXPECT_NE(boxes[0].find("Bitte zuerst Tasterl\xC3\xA4nge eingeben!"), std::string::npos) << boxes[0];
  EXPECT_EQ(f.sim.Received(), "") << "nothing reaches the machine";
  EXPECT_FALSE(fs::exists(f.home.Path() / "MaschPro.TMP"));
}

// Another machine type (5): the machine menu offers "Tasten & Fräsen"
// greyed, and a click on it neither opens the menu nor asks anything
// (the refusal "Ausgabe nur mit LANG-MCG möglich!" of the menu itself is
// for callers that reach it otherwise); nothing reaches the port.
TEST(ProbeAndMillSession, AnotherMachineTypeGetsNoProbeAndMill) {
  TProbingSession f;
  ASSERT_TRUE(f.sim.Ready());
  std::string s = OpenMachineMenu() + kProbeAndMill + Pause(300) + kProbeAndMillEntry + Pause(300);
  ASSERT_NO_FATAL_FAILURE(RunToTheEnd(f, s, 5));
  EXPECT_TRUE(MessageBoxLines(f.transcript).empty()) << f.transcript;
  EXPECT_EQ(f.sim.Received(), "") << "nothing reaches the machine";
  EXPECT_FALSE(fs::exists(f.home.Path() / "MaschPro.TMP"));
}

// --- probe and mill on a job of two blocks ------------------------------------------------------

// "ZWEI.SLD": layer 1 a line (10, 10)-(30, 10) for the grid method (tool at
// station 1); layer 2 a line (70, 35)-(70, 65) whose tool station 101 asks
// for guide 1, which is missing, so the default guide 999 serves; layer 3
// that guide (station 9999), a line (70, 30)-(70, 70).
const char kTwoBlocks[] = "ZWEI.SLD";

// With guideOnly every layer's tool marks a guide (stations 9999, 9001,
// 9999): the job holds guides and no block to mill.
void WriteTwoBlockDrawing(const TempFolder& home, bool guideOnly) {
  ASSERT_EQ(RunHeadless(home, StartScript()).exitCode, 0);
  auto tool = [](int16_t colour, int16_t station) {
    TToolRecord t = MakeTool("Fraeser 1 mm", colour, true);
    t.changeStation = station;
    return std::string(reinterpret_cast<const char*>(&t), sizeof t);
  };
  const TToolRecord none = MakeTool("", 0, false);
  const std::string tools =
      std::string(reinterpret_cast<const char*>(&none), sizeof none) + tool(1, guideOnly ? 9999 : 1) +
      tool(2, guideOnly ? 9001 : 101) + tool(3, 9999);
  std::string bytes = DrawingFileBytes(home,
                                       Records({Rec(128, 1, 0), Rec(11, 10, 10), Rec(10, 30, 10), Rec(128, 2, 0),
                                                Rec(11, 70, 35), Rec(10, 70, 65), Rec(128, 3, 0), Rec(11, 70, 30),
                                                Rec(10, 70, 70)}),
                                       tools);
  SetDrawingLayout(bytes, 100, 100);
  WriteFile(home.Path() / kTwoBlocks, bytes);
}

// Left of x = 50 the plane of the relief probing; from there a cylinder of
// radius 40 along X, its axis at y = 50 and depth 45 (top at depth 5).
double TwoBlockSurface(double x, double y) {
  if (x < 50) return 5 + 0.1 * x + 0.05 * y;
  const double d = std::fabs(y - 50);
  return d >= 40 ? 45 : 45 - std::sqrt(1600 - d * d);
}

struct TProbeAndMillSession {
  TempFolder home;
  TMachineSimulator sim;
  TRunResult run;
  std::string transcript;
  int endlessMeasure = 0;
  std::string storedProjection;  // "MaschPro.TMP" before the run, when not empty
  bool guideOnly = false;
  void Run(const std::string& script) {
    CopyShippedFiles(home.Path());
    ASSERT_NO_FATAL_FAILURE(WriteTwoBlockDrawing(home, guideOnly));
    if (!storedProjection.empty()) WriteFile(home.Path() / "MaschPro.TMP", storedProjection);
    const TMachineRecord m = Mcg(2);
    ASSERT_NO_FATAL_FAILURE(PatchBlock(home, kMachineBlock, &m, sizeof m));
    TMachineSimulator::TMcgController model;
    model.sensorCount = TMcgSurface{TwoBlockSurface}.SensorCount(kStep);
    model.endlessMeasure = endlessMeasure;
    model.hangingMark = (home.Path() / kProbeHangs).string();
    sim.ModelMcgController(model);
    std::error_code ec;
    fs::create_symlink(sim.SlavePath(), home.Path() / "COM1", ec);
    run = RunHeadless(home, script + kLeave, {{"TORV_CLOCK", "1796963415"}, {"TZ", "UTC0"}});
    transcript = ReadFile(home.Path() / "transcript.txt");
  }
};

// An entry of the probe-and-mill menu opened from the side item.
std::string ProbeAndMillItem(int k) { return Click(950, 320 + 21 * (k - 1)); }

std::string OpenTwoBlockMenu(const TempFolder& home) {
  std::string s = StartScript() + "wait 10\n";
  s += Click(20, 8) + Click(60, 44) + "text " + kTwoBlocks + "\n" + Pause(20) + Key("Enter") + Pause(300);
  s += kDirectMilling + Click(580, 78) + Click(580, 98) + Click(580, 118) + Shot(home, "layers.png") + kOutput +
       Click(965, 166) + Click(950, 633) + Pause(300);
  s += kProbeAndMill + Pause(300);
  return s;
}

std::vector<TVectorRecord> ReadRecords(const std::string& bytes) {
  std::vector<TVectorRecord> records(bytes.size() / kVectorRecordSize);
  for (size_t i = 0; i < records.size(); ++i) {
    const char* at = bytes.data() + i * kVectorRecordSize;
    records[i].type = uint8_t(at[0]);
    std::memcpy(&records[i].x, at + 1, 4);
    std::memcpy(&records[i].y, at + 5, 4);
    std::memcpy(&records[i].z, at + 9, 4);
  }
  return records;
}

// Probe length 20 through "einrichten", then "tasten + fräsen": the probe
// is asked for (its box answered), and the probing begins.
std::string UpToTheProbing(const TempFolder& home) {
  std::string s = OpenTwoBlockMenu(home) + ProbeAndMillItem(1) + Pause(300);
  s += Key("Enter") + Key("Enter") + Key("Enter") + Key("Enter") + Key("Enter") + Retype("20") + Key("F1") + Pause(300);
  return s + Key("Esc") + Pause(300) + kProbeAndMill + Pause(300) + ProbeAndMillItem(4) + Pause(300) + Answer("Enter");
}

// Both blocks probed, and the tool change before milling.
std::string ProbeAndMillScript(const TempFolder& home) {
  return UpToTheProbing(home) + Answer("Enter") + Idle() + Key("Esc");
}

TEST(ProbeAndMillSession, BothBlocksAreProjectedOntoTheSurfaceAndMilled) {
  TProbeAndMillSession f;
  ASSERT_TRUE(f.sim.Ready());
  ASSERT_NO_FATAL_FAILURE(RunToTheEnd(f, ProbeAndMillScript(f.home)));
  const std::vector<std::string> boxes = MessageBoxLines(f.transcript);
  ASSERT_EQ(boxes.size(), 2u) << f.transcript;
  EXPECT_NE(boxes[0].find("Bitte Taster einsetzen"), std::string::npos) << boxes[0];
  EXPECT_NE(boxes[1].find("Werkzeug Nr. 1"), std::string::npos) << boxes[1];

  // Every projected point lies at one depth below the surface: the grid
  // block on the plane within a Z unit, the guide block on the cylinder
  // within the sag of its 1 mm pieces. The guide itself is not milled.
  const std::string projectedBytes = ReadFile(f.home.Path() / "VekAR10.TMP");
  const std::vector<TVectorRecord> projected = ReadRecords(projectedBytes);
  ASSERT_FALSE(projected.empty());
  std::vector<TVectorRecord> points;
  for (const TVectorRecord& r : projected) {
    if (r.type == 12) points.push_back(r);
    if (r.type == 157) {
      const float station = r.z;
      EXPECT_EQ(station, 1.0f) << "the blocks' tool, no guide";
    }
  }
  ASSERT_GT(points.size(), 40u);
  const double depth = points[0].z - TwoBlockSurface(points[0].x, points[0].y);
  bool gridEnd = false, guideStart = false, guideEnd = false;
  for (const TVectorRecord& p : points) {
    const float x = p.x, y = p.y, z = p.z;
    const double tolerance = x < 50 ? 0.011 : 0.02;
    EXPECT_NEAR(z - TwoBlockSurface(x, y), depth, tolerance) << x << ", " << y;
    if (x < 50) EXPECT_FLOAT_EQ(y, 10) << "the grid block's line";
    else EXPECT_TRUE(x == 70 && y >= 35 && y <= 65) << x << ", " << y << ": the guide is not milled";
    gridEnd = gridEnd || (x == 30 && y == 10);
    guideStart = guideStart || (x == 70 && y == 35);
    guideEnd = guideEnd || (x == 70 && y == 65);
  }
  EXPECT_TRUE(gridEnd && guideStart && guideEnd);

  // The stored projection: the description, then the projected job.
  const std::string stored = ReadFile(f.home.Path() / "MaschPro.TMP");
  ASSERT_EQ(stored.size(), 104 + projectedBytes.size());
  EXPECT_EQ(stored.rfind("LANG MCG tasten & fr\x84sen\r\nProjektion erstellt ", 0), 0u);
  EXPECT_NE(stored.find("*   0.000"), std::string::npos);
  EXPECT_EQ(stored.substr(104), projectedBytes);

  // The controller cuts through the projected points, their heights apart
  // as projected: the ends of the grid line 2 mm, the guide block's ends
  // as the cylinder makes them.
  const auto road = f.sim.McgRoad();
  auto cutZ = [&](float x, float y, int32_t& z) {
    for (const auto& m : road) {
      if (!m.rapid && std::abs(m.at.x - int32_t(std::lround(x / kStep))) <= 1 &&
          std::abs(m.at.y - int32_t(std::lround(y / kStep))) <= 1) {
        z = m.at.z;
        return true;
      }
    }
    return false;
  };
  auto projectedZ = [&](float x, float y) {
    for (const TVectorRecord& p : points) {
      const float px = p.x, py = p.y, pz = p.z;
      if (px == x && py == y) return double(pz);
    }
    return std::nan("");
  };
  int32_t z1 = 0, z2 = 0, z3 = 0, z4 = 0;
  ASSERT_TRUE(cutZ(10, 10, z1) && cutZ(30, 10, z2) && cutZ(70, 35, z3) && cutZ(70, 50, z4)) << road.size();
  const double sign = (z2 - z1) * (projectedZ(30, 10) - projectedZ(10, 10)) > 0 ? 1 : -1;
  EXPECT_NEAR(std::abs(z2 - z1) * kStep, 2.0, 0.011);
  EXPECT_NEAR(sign * (z3 - z1) * kStep, projectedZ(70, 35) - projectedZ(10, 10), 0.011);
  EXPECT_NEAR(sign * (z4 - z1) * kStep, projectedZ(70, 50) - projectedZ(10, 10), 0.011);
}

// A run that does not end whole leaves the stored projection of an earlier
// run as it was; the menu goes on: "Fräswiederholung" offers that stored
// projection. Stopped in the probing, it mills nothing (no tool change is
// asked for) and makes no projected job:
//   Esc while the probe hangs in the third measurement, the stop confirmed;
//   the line dropped after 400 bytes: message 835 with 8.
// Stopped in the milling: a right click at the run's first look at the
// mouse after the tool change, the stop confirmed; the guide block's far
// end, which a whole run cuts, is never reached.
// (The milling sends its moves without waiting for a reply, so a line that
// drops in the middle of it is noticed only if the program writes after
// the drop: on a loaded machine it may have handed the whole job to the
// port first. The click is taken at the milling's own poll, whatever the
// pace.)
TEST(ProbeAndMillSession, ARunStoppedByTheOperatorOrTheLineKeepsTheStoredProjection) {
  struct {
    const char* name;
    int endlessMeasure;
    size_t dropAfter;
    bool milled;  // the milling began: the projected job is made
    std::string keys;
    std::vector<std::string> stopBoxes;  // between the probe's box and the repeat's question
  } const cases[] = {
      {"Esc", 3, 0, false, Await(kProbeHangs) + Key("Esc") + Answer("Enter") + Answer("Enter"),
       {"msgbox|TORV|Vorgang abbrechen?|Yes", "bertragungsfehler Nr. 9\\nAbbruch durch Bediener"}},
      {"line dropped while probing", 0, 400, false, Answer("Enter"), {"bertragungsfehler Nr. 8"}},
      {"stopped while milling", 0, 0, true, Answer("Enter") + "click 500 500 right\n" + Answer("Enter"),
       {"Werkzeug Nr. 1", "msgbox|TORV|Vorgang abbrechen?|Yes"}},
  };
  for (const auto& c : cases) {
    TProbeAndMillSession f;
    ASSERT_TRUE(f.sim.Ready());
    f.endlessMeasure = c.endlessMeasure;
    if (c.dropAfter > 0) f.sim.DropLineAfter(c.dropAfter);
    const std::string records = Records({Rec(11, 1, 2, 0), Rec(12, 3, 4, -1.5f)});
    f.storedProjection = BuildProjectionDescription("12.12.2026 10:00:00", 1.5f) + records;
    std::string s = UpToTheProbing(f.home) + c.keys + Idle() + Key("Esc");
    s += kProbeAndMill + Pause(300) + ProbeAndMillItem(5) + Pause(300) + Key("n") + Pause(300) + Key("Esc");
    ASSERT_NO_FATAL_FAILURE(f.Run(s));
    ASSERT_TRUE(f.run.finished) << c.name;
    EXPECT_EQ(f.run.exitCode, 0) << c.name;
    const std::vector<std::string> boxes = MessageBoxLines(f.transcript);
    const size_t stops = c.stopBoxes.size();
    ASSERT_EQ(boxes.size(), 2 + stops) << c.name << ": " << f.transcript;
    EXPECT_NE(boxes[0].find("Bitte Taster einsetzen"), std::string::npos) << c.name << ": " << boxes[0];
    for (size_t i = 0; i < stops; ++i)
      EXPECT_NE(boxes[1 + i].find(c.stopBoxes[i]), std::string::npos) << c.name << ": " << boxes[1 + i];
    EXPECT_NE(boxes[1 + stops].find("EintOffs=   1.500"), std::string::npos) << c.name << ": " << boxes[1 + stops];
    EXPECT_EQ(ReadFile(f.home.Path() / "MaschPro.TMP"), f.storedProjection) << c.name;
    EXPECT_EQ(fs::exists(f.home.Path() / "VekAR10.TMP"), c.milled) << c.name << ": the projected job";
    // No stopped run reaches the guide block's far end, which a whole run cuts.
    bool farEndCut = false;
    for (const auto& m : f.sim.McgRoad())
      farEndCut = farEndCut || (!m.rapid && std::abs(m.at.x - int32_t(std::lround(70 / kStep))) <= 1 &&
                                std::abs(m.at.y - int32_t(std::lround(65 / kStep))) <= 1);
    EXPECT_FALSE(farEndCut) << c.name;
    if (c.endlessMeasure > 0) {
      EXPECT_EQ(f.sim.McgMeasures(), c.endlessMeasure) << c.name;
    }
  }
}

// A job of guides only, no block to mill: "tasten + fräsen" ends in
// "Datenfehler!" before the machine is opened or the probe asked for;
// nothing reaches the port, no projected job or probed grid is made, the
// stored projection stays as it was, and the menu goes on:
// "Fräswiederholung" offers that stored projection.
TEST(ProbeAndMillSession, AJobWithoutBlocksGivesDatenfehlerAndSendsNothing) {
  TProbeAndMillSession f;
  ASSERT_TRUE(f.sim.Ready());
  f.guideOnly = true;
  f.storedProjection = BuildProjectionDescription("12.12.2026 10:00:00", 1.5f) +
                       Records({Rec(11, 1, 2, 0), Rec(12, 3, 4, -1.5f)});
  std::string s = UpToTheProbing(f.home) + Pause(300) + Key("Esc") + Pause(300);
  s += kProbeAndMill + Pause(300) + ProbeAndMillItem(5) + Pause(300) + Key("n") + Pause(300) + Key("Esc");
  ASSERT_NO_FATAL_FAILURE(RunToTheEnd(f, s));
  const std::vector<std::string> boxes = MessageBoxLines(f.transcript);
  ASSERT_EQ(boxes.size(), 2u) << f.transcript;
  EXPECT_NE(boxes[0].find("|Datenfehler!|"), std::string::npos) << boxes[0];
  EXPECT_NE(boxes[1].find("EintOffs=   1.500"), std::string::npos) << boxes[1];
  EXPECT_EQ(f.sim.Received(), "") << "nothing reaches the machine";
  EXPECT_EQ(f.sim.McgMeasures(), 0);
  EXPECT_EQ(ReadFile(f.home.Path() / "MaschPro.TMP"), f.storedProjection);
  EXPECT_FALSE(fs::exists(f.home.Path() / "VekAR10.TMP"));
  EXPECT_EQ(ReadFile(f.home.Path() / "RELAR0.TMR").find(kProbeGridComment), std::string::npos) << "no probed grid";
}

// After the run: "Eint.-Offset" 0.3, "Fräswiederholung" (no tool change),
// "FräsProj. speich." as "PROJ.SLD", back to the drawing and "Datei >
// Öffnen" of that file. Each entry from the menu opened afresh.
TEST(ProbeAndMillSession, TheStoredProjectionIsMilledWithItsOffsetAndSavedAsADrawing) {
  TProbeAndMillSession f;
  ASSERT_TRUE(f.sim.Ready());
  const std::string reopen = kProbeAndMill + Pause(300);
  std::string s = ProbeAndMillScript(f.home);
  s += reopen + ProbeAndMillItem(3) + Pause(300) + Retype("0.3") + Key("Enter") + Pause(300) + Key("Esc") + Pause(300);
  s += reopen + ProbeAndMillItem(5) + Pause(300) + Answer("y") + Answer("n") + Idle() + Key("Esc");
  s += Pause(300) + reopen + ProbeAndMillItem(7) + Pause(300) + Key("y") + Pause(300) + "text PROJ.SLD\n" + Key("Enter");
  s += Pause(300) + Key("Esc") + Pause(300) + SideItem(20) + Pause(300) + Key("Esc") + Pause(300) + Key("Esc") + Pause(300);
  s += Click(20, 8) + Click(60, 44) + "text PROJ.SLD\n" + Pause(20) + Key("Enter") + Pause(300);
  ASSERT_NO_FATAL_FAILURE(RunToTheEnd(f, s));
  const std::vector<std::string> boxes = MessageBoxLines(f.transcript);
  ASSERT_EQ(boxes.size(), 5u) << "no box after the open: " << f.transcript;
  EXPECT_NE(boxes[2].find("EintOffs=   0.300"), std::string::npos) << boxes[2];
  EXPECT_NE(boxes[3].find("Werkzeug einwechseln und vermessen?"), std::string::npos) << boxes[3];
  EXPECT_NE(boxes[4].find("EintOffs=   0.300"), std::string::npos) << boxes[4];

  const std::string projected = ReadFile(f.home.Path() / "VekAR10.TMP");
  const std::string stored = ReadFile(f.home.Path() / "MaschPro.TMP");
  ASSERT_FALSE(projected.empty());
  ASSERT_EQ(stored.size(), 104 + projected.size());
  EXPECT_NE(stored.find("*   0.300"), std::string::npos) << "the description rewritten";
  EXPECT_EQ(stored.substr(104), projected) << "the records kept";

  // The offset is added to the clamping position's Z (saved clamping Z + Z
  // correction + offset): the repeat passes the same points exactly 0.3 mm
  // (30 steps) further along the machine's Z than the first run. On the
  // LANG MCG the Z count grows into the work (the grid line's surface lies
  // 2 mm lower at x = 30, and its count is 200 steps higher), so an offset
  // of 0.3 mills 0.3 mm deeper. The stored clamping Z is the one the run
  // began with.
  const auto road = f.sim.McgRoad();
  std::vector<int32_t> atStart, atEnd;
  for (const auto& m : road) {
    if (m.rapid || std::abs(m.at.y - 1000) > 1) continue;
    if (std::abs(m.at.x - 1000) <= 1) atStart.push_back(m.at.z);
    if (std::abs(m.at.x - 3000) <= 1) atEnd.push_back(m.at.z);
  }
  ASSERT_EQ(atStart.size(), 2u) << "the run and its repeat";
  ASSERT_EQ(atEnd.size(), 2u);
  EXPECT_EQ(atEnd[0] - atStart[0], 200) << "2 mm apart as projected, the count growing downwards";
  EXPECT_EQ(atStart[1] - atStart[0], 30) << "the clamping Z plus the offset";
  EXPECT_EQ(atEnd[1] - atEnd[0], 30);
  const TMachineRecord before = Mcg(2);
  TMachineRecord after;
  const std::string block = ReadBlock(f.home, kMachineBlock, sizeof after);
  ASSERT_EQ(block.size(), sizeof after);
  std::memcpy(&after, block.data(), sizeof after);
  const float zBefore = before.clampPositions[UsedClampPosition(before) - 1].z;
  const float zAfter = after.clampPositions[UsedClampPosition(after) - 1].z;
  EXPECT_EQ(zAfter, zBefore);

  // The drawing: its head, the stored records, then the settings, tools
  // and frame of the drawing on the screen. Opened, it loads whole (no
  // damage report, the window named for it) and its records are the
  // drawing's.
  const std::string drawing = ReadFile(f.home.Path() / "PROJ.SLD");
  ASSERT_GE(drawing.size(), 379 + projected.size() + 443);
  EXPECT_EQ(drawing.substr(379, projected.size()), projected);
  EXPECT_EQ(f.transcript.find("besch\xC3\xA4""digt"), std::string::npos) << f.transcript;
  EXPECT_EQ(f.transcript.find("Einstellungen, Werkzeuge, Rahmen fehlen"), std::string::npos) << f.transcript;
  const size_t caption = f.transcript.rfind("caption|");
  ASSERT_NE(caption, std::string::npos);
  EXPECT_NE(f.transcript.find("PROJ.SLD", caption), std::string::npos) << f.transcript.substr(caption);
  EXPECT_EQ(ReadFile(f.home.Path() / "Layer0.TMP"), projected);
}

}  // namespace

}  // namespace relief_probing_run_test

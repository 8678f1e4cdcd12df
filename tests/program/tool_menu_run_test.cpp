// The machine menu's tools and clamping positions through the real menus,
// headless: a drawing, "Datei > Direkt fräsen", "Direkt an Maschine" on the
// LANG MCG with COM1 linked to the simulated controller, whose probe input
// reports contact while the tip touches a workpiece on its table: a
// 100 x 60 block (edges X 10/110, Y 20/80) with a bore of radius 9 at
// (85, 50), a round boss of radius 25 at (200, 100), the top at Z 12.5, a
// tip of 2 mm.
//   "Tasten/Optionen": clamping position 3, F2, the rectangle probe of four
//   sides and the Z level with a 20 mm sensor; OK stores position 3 in the
//   machine block of "TORV.PAR"; the cancel button with Yes undoes them all.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "frame/param_file.h"
#include "machine/machine_settings.h"
#include "milling_session.h"
#include "support/drawing_file_bytes.h"
#include "support/machine_simulator.h"
#include "support/probe_targets.h"
#include "support/program_runner.h"
#include "support/record_bytes.h"

namespace tool_menu_run_test {

namespace {

using namespace torvtest;
using namespace millingrun;

std::string SideItem(int i) { return Click(920, 76 + 17 * i); }
const std::string kTools = SideItem(2), kClampOptions = SideItem(3), kMeasureTool = SideItem(4);
const std::string kLeave = SideItem(20) + Pause(300) + "close\n" + Pause(300);
const char kDrawing[] = "LINIE.SLD";
constexpr double kStep = 0.001;

// The tabs of the settings windows (1024 x 768).
std::string Tab(int i) { return Click(279 + 93 * i, 183); }

// "LINIE.SLD": one line on layer 1 of a 100 x 100 mm layout.
void WriteDrawing(const TempFolder& home) { WriteLineDrawing(home, kDrawing); }

void StoreMachine(const TempFolder& home, const TMachineRecord& m) {
  std::string par = ReadFile(home.Path() / "TORV.PAR");
  const size_t at = size_t(GetParamBlockOffset(kMachineBlock));
  ASSERT_GE(par.size(), at + sizeof m);
  std::memcpy(&par[at], &m, sizeof m);
  WriteFile(home.Path() / "TORV.PAR", par);
}

// How many of the dark pixels (grey below 70) of the shipped 8-bit picture
// "_Taster1_B.BMP" the shot shows dark with the picture's top left corner at
// (x0, y0); all of them: the picture is drawn there. -1 when the picture
// cannot be read.
int ShownProbePicturePixels(const TPicture& shot, int x0, int y0, int& darkInPicture) {
  const std::string bmp = ReadFile(fs::path(TORV_BINARY_DIR) / "_Taster1_B.BMP");
  darkInPicture = 0;
  if (bmp.size() < 54 + 1024) return -1;
  uint32_t offset = 0;
  int32_t width = 0, height = 0;
  std::memcpy(&offset, &bmp[10], 4);
  std::memcpy(&width, &bmp[18], 4);
  std::memcpy(&height, &bmp[22], 4);
  const size_t row = (size_t(width) + 3) / 4 * 4;
  if (width <= 0 || height <= 0 || offset + row * size_t(height) > bmp.size()) return -1;
  int shown = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const uint8_t index = uint8_t(bmp[offset + size_t(height - 1 - y) * row + size_t(x)]);
      if (uint8_t(bmp[54 + 4 * size_t(index)]) >= 70) continue;  // the blue of its grey entry
      ++darkInPicture;
      shown += CountDark(shot, x0 + x, y0 + y, x0 + x, y0 + y);
    }
  return shown;
}

bool StoredMachine(const TempFolder& home, TMachineRecord& m) {
  const std::string par = ReadFile(home.Path() / "TORV.PAR");
  const size_t at = size_t(GetParamBlockOffset(kMachineBlock));
  if (par.size() < at + sizeof m) return false;
  std::memcpy(&m, &par[at], sizeof m);
  return true;
}

// The LANG MCG with automatic probing: the four sides start 10-15 mm off
// the block's edges at Z 20, 30 mm of travel.
TMachineRecord Mcg() {
  TMachineRecord r;
  SetMachineDefaults(r);
  r.machineType = 2;
  r.handshake = 4;
  r.axisLetterX = 'X';
  r.axisLetterY = 'Y';
  r.axisLetterZ = 'Z';
  r.stepX = r.stepY = r.stepZ = float(kStep);
  r.autoProbe = 'J';
  r.probeTravel = 30;
  r.probeTipDiameter = 2;
  const float starts[4][3] = {{0, 50, 20}, {60, 5, 20}, {125, 50, 20}, {60, 95, 20}};
  std::memcpy(r.rectProbeStart, starts, sizeof starts);
  r.currentClampPosition = 1;
  return r;
}

std::string OpenMachineMenu() { return OpenMachineMenuOf(kDrawing); }

struct TToolMenuSession {
  TempFolder home;
  TMachineSimulator sim;
  TRunResult run;
  std::string transcript;
  TMachineRecord machine = Mcg();
  TMcgSurface surface;  // under the tool probe
  void Run(const std::string& script) {
    CopyShippedFiles(home.Path());
    ASSERT_NO_FATAL_FAILURE(WriteDrawing(home));
    ASSERT_NO_FATAL_FAILURE(StoreMachine(home, machine));
    TMachineSimulator::TMcgController model;
    model.inputs = torvtest::ProbingBlockWorkpiece().Inputs(kStep);
    model.sensorCount = surface.SensorCount(kStep);
    sim.ModelMcgController(model);
    std::error_code ec;
    fs::create_symlink(sim.SlavePath(), home.Path() / "COM1", ec);
    run = RunHeadless(home, script + kLeave, {{"TORV_CLOCK", "1796963415"}, {"TZ", "UTC0"}});
    transcript = ReadFile(home.Path() / "transcript.txt");
  }
};

// The probing menu opens at the mouse, which is put at (300, 300) first;
// entry k of its list.
const std::string kProbingMenu = "move 300 300\n" + Pause(20) + Key("F2");
std::string ProbingEntry(int k) { return Click(600, 305 + 21 * (k - 1)); }
const std::string kToLine4 = Key("Down") + Key("Down") + Key("Down");
// The cancel button of the clamping form.
const std::string kClampCancel = Click(721, 255);
// F2 on a probe's line: the controller probes, and the next line waits
// until the form waits for input again (the probe's serial waits poll for
// Esc and drop any other key).
const std::string kProbe = Key("F2") + Idle();
// The clamping form's first tab, and entry k of its probing menu.
std::string ClampProbing(int k) {
  return OpenMachineMenu() + kClampOptions + Pause(300) + Tab(0) + Pause(300) + kProbingMenu + ProbingEntry(k) +
         Pause(300);
}
// The probed values taken (F1, the note), the form confirmed, the menu left.
const std::string kTakeAndLeave = Key("F1") + Answer("Enter") + Idle() + Key("F1") + Key("Esc");
// The clamping position the run stored, to 0.002 mm.
void ExpectClampNear(const TToolMenuSession& f, double x, double y) {
  TMachineRecord m;
  ASSERT_TRUE(StoredMachine(f.home, m));
  EXPECT_NEAR(m.clampPositions[0].x, x, 0.002) << f.transcript;
  EXPECT_NEAR(m.clampPositions[0].y, y, 0.002);
}
// A key to the jog window, which moves the controller or asks where it
// stands: the next line waits until the window waits for input again.
std::string Jog(const char* key) { return Key(key) + Idle(); }
// Teaching in the jog window, once it has opened (the controller may move
// first): the moves, X, Y (and Z) taken, OK, and No to the question whether
// to go to the park position.
std::string JogAndTake(std::initializer_list<const char*> keys) {
  std::string s = Idle();
  for (const char* key : keys) s += Jog(key);
  return s + Answer("n") + Idle();
}

// Position 3 chosen, the rectangle probe of four sides (F2 on the side
// line probes it), accepted; then the Z level with a sensor of 20 mm.
std::string ProbePositionThree(const TempFolder& home) {
  std::string s = OpenMachineMenu() + kClampOptions + Pause(300) + Tab(0) + Pause(300) + Retype("3") + Key("F1");
  s += kProbingMenu + Shot(home, "probing-menu.png") + ProbingEntry(2) + Pause(300) + kToLine4 + kProbe;
  for (int side = 2; side <= 4; ++side)
    s += kToLine4 + Retype(std::to_string(side)) + Key("F1") + kToLine4 + kProbe;
  s += Key("F1") + Answer("Enter") + Idle();
  s += kProbingMenu + ProbingEntry(6) + Pause(300) + Shot(home, "z-level.png") + kToLine4 + Retype("20") + Key("F1");
  // F1 probes the Z level.
  s += Idle();
  return s;
}

TEST(ClampingSession, RectangleAndZLevelSetPositionThreeAndOkStoresIt) {
  TToolMenuSession f;
  ASSERT_TRUE(f.sim.Ready());
  ASSERT_NO_FATAL_FAILURE(RunToTheEnd(f, ProbePositionThree(f.home) + Key("F1") + Key("Esc")));
  const std::vector<std::string> boxes = MessageBoxLines(f.transcript);
  ASSERT_EQ(boxes.size(), 1u) << f.transcript;
  EXPECT_NE(boxes[0].find("Mitte X und Y"), std::string::npos) << boxes[0];
  TMachineRecord m;
  ASSERT_TRUE(StoredMachine(f.home, m));
  const TClampPosition c = m.clampPositions[2];
  EXPECT_NEAR(c.x, 60, 0.002);
  EXPECT_NEAR(c.y, 50, 0.002);
  EXPECT_NEAR(c.z, 32.5, 0.002);
  EXPECT_EQ(m.currentClampPosition, 3);
  EXPECT_FLOAT_EQ(m.probeSensorHeight, 20);
  // The controller moved to the four sides' starts and down to the top.
  const auto road = f.sim.McgRoad();
  auto reached = [&](double x, double y) {
    for (const auto& move : road)
      if (std::abs(move.at.x - std::lround(x / kStep)) <= 1 && std::abs(move.at.y - std::lround(y / kStep)) <= 1)
        return true;
    return false;
  };
  EXPECT_TRUE(reached(0, 50) && reached(60, 5) && reached(125, 50) && reached(60, 95)) << road.size();
  EXPECT_TRUE(reached(60, 50)) << "the Z level over the centre";
  // Every entry of the probing menu shows its picture, a labelled tile
  // where the program has no artwork.
  const TPicture menu = ReadPng(f.home.Path() / "probing-menu.png");
  ASSERT_EQ(menu.width, 1024);
  for (int k = 0; k < 7; ++k) EXPECT_GT(CountDark(menu, 541, 298 + 21 * k, 557, 314 + 21 * k), 5) << k + 1;
  // The program folder got the shipped "_Taster1_B.BMP": the menu shows it
  // above its help text, the Z-level form above its lines.
  int dark = 0;
  EXPECT_EQ(ShownProbePicturePixels(menu, 306, 298, dark), dark) << "the menu's picture";
  EXPECT_GT(dark, 500);
  const TPicture zLevel = ReadPng(f.home.Path() / "z-level.png");
  ASSERT_EQ(zLevel.width, 1024);
  EXPECT_EQ(ShownProbePicturePixels(zLevel, 382, 305, dark), dark) << "the Z-level form's picture";
}

TEST(ClampingSession, CancelWithYesUndoesEveryProbeResult) {
  TToolMenuSession f;
  ASSERT_TRUE(f.sim.Ready());
  ASSERT_NO_FATAL_FAILURE(RunToTheEnd(f, ProbePositionThree(f.home) + kClampCancel + Key("y") + Key("Esc")));
  EXPECT_FALSE(f.sim.McgRoad().empty()) << "the probes ran";
  TMachineRecord m;
  ASSERT_TRUE(StoredMachine(f.home, m));
  const TMachineRecord before = Mcg();
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(m.clampPositions[i].x, before.clampPositions[i].x) << i;
    EXPECT_EQ(m.clampPositions[i].y, before.clampPositions[i].y) << i;
    EXPECT_EQ(m.clampPositions[i].z, before.clampPositions[i].z) << i;
  }
  EXPECT_EQ(m.currentClampPosition, before.currentClampPosition);
  EXPECT_EQ(m.probeSensorHeight, before.probeSensorHeight) << "the Z-level probe stored it before it moved";
}

// The boss from three starts 40 mm off its centre, each probing towards it.
TEST(ClampingSession, TheCircleProbeFindsTheBossCentre) {
  TToolMenuSession f;
  ASSERT_TRUE(f.sim.Ready());
  const float angles[3] = {30, 150, -90};
  for (int i = 0; i < 3; ++i) {
    const double a = angles[i] * M_PI / 180;
    const float point[4] = {float(200 + 40 * std::cos(a)), float(100 + 40 * std::sin(a)), 20, angles[i] + 180};
    std::memcpy(f.machine.circleProbeStart[i], point, sizeof point);
  }
  std::string s = ClampProbing(4) + kToLine4 + kProbe;
  for (int point = 2; point <= 3; ++point)
    s += kToLine4 + Retype(std::to_string(point)) + Key("F1") + kToLine4 + kProbe;
  s += kTakeAndLeave;
  ASSERT_NO_FATAL_FAILURE(f.Run(s));
  ASSERT_TRUE(f.run.finished);
  ExpectClampNear(f, 200, 100);
}

// The bore from one start inside, all three points in one go, probing
// outwards.
TEST(ClampingSession, TheBoreProbeFindsTheBoreCentre) {
  TToolMenuSession f;
  ASSERT_TRUE(f.sim.Ready());
  const float angles[3] = {30, 150, -90};
  for (int i = 0; i < 3; ++i) std::memcpy(&f.machine.circleProbeStart[i][3], &angles[i], sizeof angles[i]);
  f.machine.boreProbeCentreX = 86;
  f.machine.boreProbeCentreY = 51;
  f.machine.boreProbeCentreZ = 20;
  std::string s = ClampProbing(5) + kToLine4 + kProbe;
  s += kTakeAndLeave;
  ASSERT_NO_FATAL_FAILURE(f.Run(s));
  ASSERT_TRUE(f.run.finished);
  ExpectClampNear(f, 85, 50);
}

// Without automatic probing the LANG MCG's sides are taken by hand: the
// note, then the jog window, moved to the edge (side 1 four steps of 2 mm
// right from X 0, side 3 six steps left from X 124): the centre X 60.
TEST(ClampingSession, WithoutAutomaticProbingTheSidesAreTakenByHand) {
  TToolMenuSession f;
  ASSERT_TRUE(f.sim.Ready());
  f.machine.autoProbe = 'N';
  const float side3[3] = {124, 50, 20};
  std::memcpy(f.machine.rectProbeStart[2], side3, sizeof side3);
  const std::string take = Jog("X") + Jog("Y") + Jog("E");
  std::string s = ClampProbing(2) + kToLine4 + Key("F2") + Answer("Enter") + Idle();
  for (int i = 0; i < 4; ++i) s += Jog("Right");
  s += take + kToLine4 + Retype("3") + Key("F1") + kToLine4 + Key("F2") + Answer("Enter") + Idle();
  for (int i = 0; i < 6; ++i) s += Jog("Left");
  s += take + kTakeAndLeave;
  ASSERT_NO_FATAL_FAILURE(f.Run(s));
  ASSERT_TRUE(f.run.finished);
  const std::vector<std::string> boxes = MessageBoxLines(f.transcript);
  ASSERT_EQ(boxes.size(), 3u) << f.transcript;
  EXPECT_NE(boxes[0].find("Tasten von Hand"), std::string::npos) << boxes[0];
  EXPECT_NE(boxes[2].find("Mitte X \xC3\xBC" "bernommen."), std::string::npos) << boxes[2];
  TMachineRecord m;
  ASSERT_TRUE(StoredMachine(f.home, m));
  EXPECT_FLOAT_EQ(m.clampPositions[0].x, 60);
  EXPECT_FLOAT_EQ(m.clampPositions[0].y, f.machine.clampPositions[0].y) << "Y was not probed";
}

// On the Roland 3D, F2 on the clamping form teaches the position in the
// jog window directly (no probing menu): two steps right, one up, OK.
TEST(ClampingSession, OnTheRoland3DF2TeachesInTheJogWindow) {
  TToolMenuSession f;
  ASSERT_TRUE(f.sim.Ready());
  f.machine.machineType = 9;
  std::string s = OpenMachineMenu() + kClampOptions + Pause(300) + Tab(0) + Pause(300) + kProbingMenu;
  s += Idle() + Shot(f.home, "roland-jog.png") + JogAndTake({"Right", "Right", "Up", "X", "Y", "E"});
  s += Key("F1") + Key("Esc");
  ASSERT_NO_FATAL_FAILURE(f.Run(s));
  ASSERT_TRUE(f.run.finished);
  TMachineRecord m;
  ASSERT_TRUE(StoredMachine(f.home, m));
  EXPECT_FLOAT_EQ(m.clampPositions[0].x, 4) << f.transcript;
  EXPECT_FLOAT_EQ(m.clampPositions[0].y, 2);
  EXPECT_NE(f.sim.Received(), "") << "the jog window moved the machine";
  EXPECT_EQ(f.transcript.find("layout|"), std::string::npos) << "the jog window stays on the screen";
  // The jog window stands where the probing menu would have opened.
  const TPicture shot = ReadPng(f.home.Path() / "roland-jog.png");
  ASSERT_EQ(shot.width, 1024);
  EXPECT_EQ(CountDark(shot, 541, 298, 557, 440), 0) << "no probing menu";
}

// "Kopien": a repeat count of 5 with copies on switches them off (914,
// 915); "Steuerung": "Y" typed into the suction question is stored as "J",
// the spindle delay as typed.
TEST(OptionsSession, CopiesAndControllerPagesAreStored) {
  TToolMenuSession f;
  ASSERT_TRUE(f.sim.Ready());
  f.machine.copiesOn = 'J';
  f.machine.repeatCount = 0;
  f.machine.suctionAtOpen = 'N';
  std::string s = OpenMachineMenu() + kClampOptions + Pause(300) + Tab(1) + Pause(300);
  for (int i = 0; i < 7; ++i) s += Key("Down");
  s += Retype("5") + Key("F1") + Key("Enter") + Tab(3) + Pause(300) + "text Y\n" + Key("Enter");
  s += Key("Down") + Key("Down") + Retype("2.5") + Key("F1") + Key("Esc");
  ASSERT_NO_FATAL_FAILURE(f.Run(s));
  ASSERT_TRUE(f.run.finished);
  const std::vector<std::string> boxes = MessageBoxLines(f.transcript);
  ASSERT_EQ(boxes.size(), 1u) << f.transcript;
  EXPECT_NE(boxes[0].find("Wiederholen und Kopien geht nicht\\nzusammen"), std::string::npos) << boxes[0];
  TMachineRecord m;
  ASSERT_TRUE(StoredMachine(f.home, m));
  EXPECT_EQ(m.copiesOn, 'N');
  EXPECT_EQ(m.repeatCount, 5);
  EXPECT_EQ(m.suctionAtOpen, 'J');
  EXPECT_FLOAT_EQ(m.spindleDelay, 2.5f);
  EXPECT_EQ(m.coolantAtOpen, f.machine.coolantAtOpen);
}

// --- tools ------------------------------------------------------------------------------------

// A tool changer of 10 places, a low work area, the tool measured on the
// length probe (method 1), whose switch lies 12.5 mm below Z 0.
void WithToolChanger(TToolMenuSession& f) {
  f.machine.toolPlaceCount = 10;
  f.machine.workAreaZ = 100;
  f.machine.toolLengthMethod = 1;
  f.machine.probePresent = 'N';
  f.surface = TMcgSurface{[](double, double) { return 12.5; }};
}

// Button i (1 next or yes, 2 back or no, 3 cancel) of a set-up page of n
// text lines: the page stands centred, its buttons in one row below the
// text.
std::string PageButton(int lines, int i) { return Click(331 + 96 * (i - 1), 434 + 8 * lines) + Pause(300); }
std::string Next(int lines) { return PageButton(lines, 1); }
std::string Back(int lines) { return PageButton(lines, 2); }
std::string Cancel(int lines) { return PageButton(lines, 3); }
// The text lines of the pages.
constexpr int kIntroLines = 6, kToolLines = 4, kMethodLines = 4, kProbeLines = 5, kReferenceLines = 4;
constexpr int kResultLines = 2, kClampHeightLines = 3, kLowAreaLines = 2;
// The tool number and length form: tool t of length l.
std::string ToolForm(int t, int l) {
  return "text " + std::to_string(t) + "\n" + Key("Enter") + "text " + std::to_string(l) + "\n" + Key("Enter");
}
// The jog window's "Länge messen" button (the LANG MCG measures the tool
// on the length probe and offers it as Z).
const std::string kMeasureLength = Click(745, 359);

// All seven pages: tool 7 of 30 mm; the probe position jogged to (2, 2)
// after the low work area question; the reference measured by the
// controller; the clamping height left (no Z taken); the end box.
TEST(ToolSession, TheSetUpMeasuresTheLengthProbeOnTheMachine) {
  TToolMenuSession f;
  ASSERT_TRUE(f.sim.Ready());
  WithToolChanger(f);
  std::string s = OpenMachineMenu() + kMeasureTool + Pause(300) + Next(kIntroLines);
  s += Next(kToolLines) + Shot(f.home, "tool-form.png") + ToolForm(7, 30) + Next(kMethodLines) + Key("F1");
  s += Next(kProbeLines) + Next(kLowAreaLines) + JogAndTake({"Right", "Up", "X", "Y", "E"});
  s += Next(kReferenceLines) + kMeasureLength + JogAndTake({"Z", "E"}) + Next(kResultLines);
  s += Next(kClampHeightLines) + Idle() + Jog("E") + Answer("y") + Answer("n") + Answer("Enter") + Idle();
  ASSERT_NO_FATAL_FAILURE(RunToTheEnd(f, s));
  TMachineRecord m;
  ASSERT_TRUE(StoredMachine(f.home, m));
  EXPECT_EQ(m.currentTool, 7) << f.transcript;
  EXPECT_FLOAT_EQ(m.toolPlaces[6].length, 30);
  EXPECT_FLOAT_EQ(m.toolProbeX, 2);
  EXPECT_FLOAT_EQ(m.toolProbeY, 2);
  EXPECT_NEAR(m.toolProbeHeight, 42.5, 0.002);
  EXPECT_FLOAT_EQ(m.clampPositions[0].z, f.machine.clampPositions[0].z) << "no Z taken: the height stays";
  const std::vector<std::string> boxes = MessageBoxLines(f.transcript);
  ASSERT_EQ(boxes.size(), 5u) << f.transcript;
  EXPECT_NE(boxes[2].find("Es wurde kein Wert"), std::string::npos) << boxes[2];
  EXPECT_NE(boxes[4].find("Die Werkzeugmessung ist eingerichtet."), std::string::npos) << boxes[4];
  // The controller was over the probe when it measured.
  bool overProbe = false;
  for (const auto& move : f.sim.McgRoad()) overProbe = overProbe || (move.at.x == 2000 && move.at.y == 2000);
  EXPECT_TRUE(overProbe);
  // The form of the tool shows its picture: a labelled tile.
  const TPicture form = ReadPng(f.home.Path() / "tool-form.png");
  ASSERT_EQ(form.width, 1024);
  EXPECT_GT(CountDark(form, 376, 254, 452, 460), 100);
}

// The table method: no probe position page (nor its low work area
// question); the reference height typed on its page, 55.5.
TEST(ToolSession, TheTableMethodSkipsTheProbePosition) {
  TToolMenuSession f;
  ASSERT_TRUE(f.sim.Ready());
  WithToolChanger(f);
  f.machine.toolLengthMethod = 3;
  constexpr int kTableLines = 4;
  std::string s = OpenMachineMenu() + kMeasureTool + Pause(300) + Next(kIntroLines);
  s += Next(kToolLines) + ToolForm(7, 30) + Next(kMethodLines) + Key("F1");
  s += Next(kTableLines) + "text 55.5\n" + Key("Enter");
  s += Next(kClampHeightLines) + Idle() + Jog("E") + Answer("y") + Answer("n") + Answer("Enter") + Idle();
  ASSERT_NO_FATAL_FAILURE(f.Run(s));
  ASSERT_TRUE(f.run.finished);
  TMachineRecord m;
  ASSERT_TRUE(StoredMachine(f.home, m));
  EXPECT_FLOAT_EQ(m.toolProbeHeight, 55.5f) << f.transcript;
  EXPECT_FLOAT_EQ(m.toolProbeX, f.machine.toolProbeX);
  EXPECT_EQ(m.toolLengthMethod, 3);
  const std::vector<std::string> boxes = MessageBoxLines(f.transcript);
  ASSERT_EQ(boxes.size(), 3u) << f.transcript;  // the clamping height's two questions and the end
  EXPECT_NE(boxes[2].find("Die Werkzeugmessung ist eingerichtet."), std::string::npos) << boxes[2];
}

// Back from the method page to the tool's page and on to the first; then
// forwards again with tool 8 of 20 mm and cancel on the method page: the
// record is stored with both, and the machine was never moved.
TEST(ToolSession, BackAndCancelMoveThroughThePages) {
  TToolMenuSession f;
  ASSERT_TRUE(f.sim.Ready());
  WithToolChanger(f);
  std::string s = OpenMachineMenu() + kMeasureTool + Pause(300) + Next(kIntroLines);
  s += Next(kToolLines) + ToolForm(7, 30) + Back(kMethodLines) + Back(kToolLines) + Next(kIntroLines);
  s += Next(kToolLines) + ToolForm(8, 20) + Cancel(kMethodLines);
  ASSERT_NO_FATAL_FAILURE(f.Run(s));
  ASSERT_TRUE(f.run.finished);
  TMachineRecord m;
  ASSERT_TRUE(StoredMachine(f.home, m));
  EXPECT_EQ(m.currentTool, 8) << f.transcript;
  EXPECT_FLOAT_EQ(m.toolPlaces[6].length, 30);
  EXPECT_FLOAT_EQ(m.toolPlaces[7].length, 20);
  EXPECT_EQ(m.toolLengthMethod, 1);
  EXPECT_TRUE(f.sim.McgRoad().empty());
}

// Place 5 chosen in "Plätze", its change position taught with F2 on its X
// through the jog window (two steps right, one up), OK; then "Längen" paged
// on with the scroll bar's page arrow (the lowest) past the end: the table
// stops at place 92, whose length and that of place 99 are typed.
TEST(ToolSession, PlaceFiveIsTaughtAndTheLengthTableStopsAt92) {
  TToolMenuSession f;
  ASSERT_TRUE(f.sim.Ready());
  WithToolChanger(f);
  std::string s = OpenMachineMenu() + kTools + Pause(300) + Tab(2) + Pause(300);
  s += Key("Down") + Key("Down") + Key("Down") + Retype("5") + Key("F1");
  s += Key("Down") + Key("Down") + Key("Down") + Key("Down") + Key("F2") + Pause(300);
  s += JogAndTake({"Right", "Right", "Up", "X", "Y", "Z", "E"}) + Key("F1");
  s += Tab(1) + Pause(300);
  for (int i = 0; i < 14; ++i) s += Click(609, 425);
  s += Retype("3.25") + Key("Down") + Key("Down") + Key("Down") + Key("Down") + Key("Down") + Key("Down") +
       Key("Down") + Retype("7.5") + Key("F1") + Key("Esc");
  ASSERT_NO_FATAL_FAILURE(RunToTheEnd(f, s));
  TMachineRecord m;
  ASSERT_TRUE(StoredMachine(f.home, m));
  EXPECT_FLOAT_EQ(m.toolPlaces[4].x, 4) << f.transcript;
  EXPECT_FLOAT_EQ(m.toolPlaces[4].y, 2);
  EXPECT_FLOAT_EQ(m.toolPlaces[0].x, f.machine.toolPlaces[0].x);
  bool reached = false;
  for (const auto& move : f.sim.McgRoad()) reached = reached || (move.at.x == 4000 && move.at.y == 2000);
  EXPECT_TRUE(reached) << "the controller was moved to the taught position";
  EXPECT_FLOAT_EQ(m.toolPlaces[91].length, 3.25f);
  EXPECT_FLOAT_EQ(m.toolPlaces[98].length, 7.5f);
  EXPECT_FLOAT_EQ(m.toolPlaces[90].length, f.machine.toolPlaces[90].length);
}

// "Werkzeuge" and "Werkzeug messen" without a tool changer (their message)
// and on a type without tools (the entries greyed): the record as the
// machine menu alone leaves it, nothing sent.
TEST(ToolSession, WithoutChangerOrOnOtherTypesNothingIsChanged) {
  struct {
    uint8_t type;
    int16_t places;
    const char* text;
  } const cases[] = {
      {2, 0, "Kein Werkzeugwechsler eingestellt."},
      {8, 10, nullptr},  // the entries are greyed
  };
  for (const auto& c : cases) {
    // The record as the machine menu alone leaves it.
    TToolMenuSession plain;
    ASSERT_TRUE(plain.sim.Ready());
    plain.machine.machineType = c.type;
    plain.machine.toolPlaceCount = c.places;
    ASSERT_NO_FATAL_FAILURE(plain.Run(OpenMachineMenu()));
    TMachineRecord left;
    ASSERT_TRUE(StoredMachine(plain.home, left));
    for (const std::string& command : {kTools, kMeasureTool}) {
      TToolMenuSession f;
      ASSERT_TRUE(f.sim.Ready());
      f.machine.machineType = c.type;
      f.machine.toolPlaceCount = c.places;
      ASSERT_NO_FATAL_FAILURE(f.Run(OpenMachineMenu() + command + Pause(300) + Key("Enter")));
      ASSERT_TRUE(f.run.finished);
      const std::vector<std::string> boxes = MessageBoxLines(f.transcript);
      if (c.text) {
        ASSERT_EQ(boxes.size(), 1u) << f.transcript;
        EXPECT_NE(boxes[0].find(c.text), std::string::npos) << boxes[0];
      } else {
        EXPECT_TRUE(boxes.empty()) << f.transcript;
      }
      TMachineRecord m;
      ASSERT_TRUE(StoredMachine(f.home, m));
      EXPECT_EQ(std::memcmp(&m, &left, sizeof m), 0) << int(c.type);
      EXPECT_EQ(f.sim.Received(), "");
    }
  }
}

}  // namespace

}  // namespace tool_menu_run_test

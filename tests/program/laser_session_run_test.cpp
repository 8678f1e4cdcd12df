// The exports of a two-tool path job through the real menus, headless: two
// open polylines milled along ("Fräsweg") with tool 0 into layer 16 and with
// tool 1 into layer 17; "Datei > Direkt fräsen" with both layers ticked, the
// layer list's output button, all export formats and "DATRON *.MCR" with
// the tool numbers switched on ('J'). The macro is read back: both tools are
// listed and called in turn, and every cut lies on a point of the path it
// belongs to at minus the plunge depth. Then "Roland Drucker": the printer
// choice (without a print server only the file destination, cancelled) and
// the output, the Roland 3D stream that no queue takes and that is kept as
// "DRUCK001.PRN"; its moves lie on the job. Then "Laser": its parameter form
// picks set 2 and sets its cut speed, the interface form keeps the output to
// a file and sets the baud rate to 19200, the clamping form places the job at
// (5, 3); "Trotec Speedy" writes the stream, whose points lie on the job
// placed there with Y down. Last "Exporthilfen" line 4 cuts the job to
// start at contour 2 (the spin field, OK, Yes) and DIN/ISO dialect 0 writes
// it; then line 5 on a fresh job keeps tool 2's block alone.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "frame/param_file.h"
#include "machine/plotter_settings.h"
#include "milling_session.h"
#include "support/crlf_lines.h"
#include "support/program_runner.h"

namespace laser_session_run_test {

namespace {

using namespace torvtest;
using namespace millingrun;

const TPixel kFirst[] = {{150, 150}, {350, 120}, {550, 160}};
const TPixel kSecond[] = {{200, 450}, {400, 500}, {600, 420}};

// The export menu's "DATRON *.MCR" entry.
const std::string kDatron = Click(920, 465);
const std::string kLaser = Click(920, 339);
const std::string kRoland = Click(920, 318);
constexpr float kClampX = 5, kClampY = 3, kSpeedyUnit = 0.005f;

// Places 0 and 1 usable, at change stations 1 and 2; place 1 a 1 mm cutter
// plunging 1 mm at 18000 rpm.
std::string TwoToolTable() {
  std::string bytes = ToolTableFile();
  TToolRecord second = MakeTool("Fraeser 2 mm", 4, true);
  second.tipRadius = 1.0f;
  second.shankRadius = 1.0f;
  second.plungeDepth = 1.0f;
  second.spindleSpeed = 18000.0f;
  second.changeStation = 2;
  std::memcpy(&bytes[sizeof(TFileNote) + sizeof(TToolRecord)], &second, sizeof second);
  return bytes;
}

std::string DrawOpen(const TPixel (&points)[3]) {
  std::string s = kDrawPolyline;
  for (const TPixel& p : points) s += Click(p.x, p.y);
  return s + Click(points[2].x, points[2].y, "right");
}

std::string SessionScript(const TempFolder& home) {
  std::string s = StartScript() + "wait 10\n";
  s += DrawOpen(kFirst);
  s += kLoadTools + "text FRAESER.WZB\n" + Pause(50) + Key("Enter");
  s += kMillingPath + Typed("0") + Typed("16") + Click(320, 141) + Key("F1") + Shot(home, "path16.png");
  s += LayerBar(0) + DrawOpen(kSecond);
  s += kMillingPath + Shot(home, "pathform.png") + Typed("1") + Typed("17") + Click(320, 141) + Key("F1") +
       Shot(home, "path17.png");
  // Layer 0 (the drawn lines) unticked, 16 and 17 ticked.
  s += kDirectMilling + Click(580, 58) + Click(850, 58) + Click(850, 78) + Shot(home, "layerlist.png") + kOutput +
       kAllFormats + Shot(home, "formats.png") + kDatron + Shot(home, "mcrname.png") + "text JOB\n" + Pause(50) +
       Key("Enter") + Shot(home, "mcroptions.png") + "text J\n" + Pause(50) + Key("F1") + Shot(home, "mcrdone.png") +
       Key("Esc") + Key("Esc");
  // "Roland Drucker": the printer choice (no print server: nothing but the
  // file destination to choose, cancelled), then the output, which no queue
  // takes: it is kept as a file, named in a box.
  s += kDirectMilling + kOutput + kAllFormats + kRoland + Shot(home, "rolandmenu.png") + Click(950, 323) +
       Shot(home, "printers.png") + Key("Esc") + Shot(home, "rolandmenu2.png") + Click(950, 370) +
       Shot(home, "rolandkept.png") + Key("Enter") + Key("Esc") + Key("Esc");
  // The laser menu: "Parameter" (set 2, cut speed 0.25), "Schnittstelle"
  // (to a file, 19200 baud), "Spannmittel" (5, 3), then "Trotec Speedy".
  s += kDirectMilling + kOutput + kAllFormats + kLaser + Shot(home, "lasermenu.png") + Click(940, 386) +
       Shot(home, "setpick.png") + "text 2\n" + Pause(50) + Key("F1") + Shot(home, "set.png") + "text 0.25\n" +
       Pause(50) + Key("F1");
  s += Shot(home, "lasermenu2.png") + Click(940, 454) + Shot(home, "interface.png") + "text J\n" + Pause(50) +
       Key("Enter") + Key("Enter") + Key("Enter") + "text 19200\n" + Pause(50) + Key("F1");
  s += Click(940, 543) + Shot(home, "clamping.png") + "text 5\n" + Pause(50) + Key("Enter") + "text 3\n" + Pause(50) +
       Key("F1");
  s += Shot(home, "lasermenu3.png") + Click(940, 548) + Shot(home, "lasername.png") + "text LASER\n" + Pause(50) +
       Key("Enter") + Shot(home, "laserdone.png") + Key("Esc") + Key("Esc");
  s += kDirectMilling + kOutput + kAllFormats + Click(920, 675) + Shot(home, "helper.png") + Click(930, 541) + Shot(home, "position.png") + Click(900, 641) + Shot(home, "spin.png") + "text 2\n" + Pause(50) + Shot(home, "spin2.png") + Key("Enter") + Shot(home, "position2.png") + Click(860, 732) + Key("y") + Shot(home, "cut.png") + Key("Esc") + Shot(home, "afterhelper.png") + Click(920, 591) + Click(400, 104) + Click(690, 312) + "text C0\n" + Pause(50) + Key("Enter") + Shot(home, "c0done.png") + Key("Esc") + Key("Esc");
  s += kDirectMilling + kOutput + kAllFormats + Click(920, 675) + Click(930, 562) + Shot(home, "keep.png") + Click(100, 137) + Click(985, 82) + Shot(home, "kept.png") + Key("Esc") + Click(920, 591) + Click(400, 104) + Click(690, 312) + "text K0\n" + Pause(50) + Key("Enter") + Shot(home, "k0done.png") + Key("Esc") + Key("Esc");
  s += "close\n" + Pause(300);
  return s;
}

class LaserSessionRun : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    home_ = ShippedHome();
    WriteFile(home_->Path() / "FRAESER.WZB", TwoToolTable());
    run_ = RunHeadless(*home_, SessionScript(*home_), {{"TORV_CLOCK", "1796963415"}, {"TZ", "UTC0"}, {"CUPS_SERVER", "/nonexistent/cups.sock"}});
  }
  static void TearDownTestSuite() { home_.reset(); }
  void SetUp() override {
    ASSERT_TRUE(run_.finished);
    ASSERT_EQ(run_.exitCode, 0);
  }
  static std::vector<TContour> Paths(int layer) {
    const std::string bytes = ReadFile(home_->Path() / ("Layer" + std::to_string(layer) + ".TMP"));
    return Contours(ParseRecords(bytes, 0, bytes.size()));
  }
  static std::unique_ptr<TempFolder> home_;
  static TRunResult run_;
};
std::unique_ptr<TempFolder> LaserSessionRun::home_;
TRunResult LaserSessionRun::run_;

bool OnPoint(const std::vector<TContour>& paths, double x, double y) {
  for (const TContour& c : paths)
    for (const TPt& p : c)
      if (std::fabs(p.x - x) <= 0.001 && std::fabs(p.y - y) <= 0.001) return true;
  return false;
}

// The macro lists both tools, calls tool 1 for layer 16 and tool 2 for
// layer 17, and every cut lies on a point of the current tool's path at
// minus its plunge depth; rapid moves stay above the surface.
TEST_F(LaserSessionRun, DatronMacroCutsEachLayerWithItsTool) {
  const std::string text = ReadFile(home_->Path() / "JOB.MCR");
  ASSERT_FALSE(text.empty());
  EXPECT_NE(text.find("Materialoberfl\xE4" "che"), std::string::npos) << "the Windows code page";
  const std::vector<TContour> paths[2] = {Paths(16), Paths(17)};
  ASSERT_FALSE(paths[0].empty());
  ASSERT_FALSE(paths[1].empty());
  const double depth[2] = {kPlungeDepth, 1.0};
  static const std::regex kAxyz(R"(^Axyz ([01]),(-?[0-9.]+),(-?[0-9.]+),(-?[0-9.]+),0,0;$)");
  static const std::regex kTool(R"(^Werkzeug ([0-9]+), 0, 0, 1;$)");
  std::vector<int> calls;
  int listed = 0, feeds[2] = {0, 0};
  for (const std::string& line : SplitCrLf(text)) {
    std::smatch m;
    if (line.rfind(";!(T", 0) == 0) ++listed;
    if (std::regex_match(line, m, kTool)) calls.push_back(std::stoi(m[1]));
    if (!std::regex_match(line, m, kAxyz)) continue;
    const double x = std::stod(m[2]), y = std::stod(m[3]), z = std::stod(m[4]);
    if (m[1] == "1") {
      EXPECT_GE(z, 0) << line;
      continue;
    }
    ASSERT_FALSE(calls.empty()) << "a cut before any tool call: " << line;
    const int which = calls.back() - 1;
    ASSERT_TRUE(which == 0 || which == 1) << line;
    ++feeds[which];
    EXPECT_TRUE(OnPoint(paths[which], x, y)) << line << " is not on the path of tool " << calls.back();
    EXPECT_NEAR(z, -depth[which], 0.001) << line;
  }
  EXPECT_EQ(listed, 2) << text;
  EXPECT_EQ(calls, (std::vector<int>{1, 2})) << text;
  EXPECT_GE(feeds[0], 3);
  EXPECT_GE(feeds[1], 3);
}

// "Roland Drucker": the printer choice offered the file destination alone
// and was cancelled; the output is the Roland 3D stream with ',' between
// the numbers, kept as a file (no queue takes it, the box names the file)
// and the printer file is gone. The tests' reader finds every move on the
// job in plotter units: pen-up moves above the surface, cuts on a point of
// the tool's path at minus its plunge depth.
TEST_F(LaserSessionRun, RolandPrinterOutputIsKeptAndRunsOnTheJob) {
  const std::string transcript = ReadFile(home_->Path() / "transcript.txt");
  EXPECT_NE(transcript.find("Der Druckauftrag steht als Datei in:"), std::string::npos) << transcript;
  EXPECT_FALSE(fs::exists(home_->Path() / "PlthDat.prn"));
  const std::string text = ReadFile(home_->Path() / "DRUCK001.PRN");
  ASSERT_FALSE(text.empty());
  const std::string par = ReadFile(home_->Path() / "TORV.PAR");
  const size_t at = size_t(GetParamBlockOffset(kPlotterSettingsBlock));
  TPlotterSettings s;
  ASSERT_GE(par.size(), at + sizeof s);
  std::memcpy(&s, &par[at], sizeof s);
  const double unit = s.PlotterUnit;
  ASSERT_GT(unit, 0);
  const std::vector<TContour> paths[2] = {Paths(16), Paths(17)};
  const double depth[2] = {kPlungeDepth, 1.0};
  static const std::regex kMove(R"(^Z (-?\d+),(-?\d+),(-?\d+)$)");
  int cuts[2] = {0, 0}, moves = 0;
  std::vector<std::string> unknown;
  for (const std::string& line : SplitCrLf(text)) {
    std::smatch m;
    if (!std::regex_match(line, m, kMove)) {
      if (!std::regex_match(line, std::regex(R"(^(!MC \d+|!RC \d+|!NR|!ZM -?\d+|V \d+|F \d+)$)"))) unknown.push_back(line);
      continue;
    }
    ++moves;
    const double x = std::stod(m[1]) * unit, y = std::stod(m[2]) * unit, z = std::stod(m[3]) * unit;
    if (z >= 0) continue;
    int which = -1;
    for (int k = 0; k < 2; ++k)
      for (const TContour& c : paths[k])
        for (const TPt& p : c)
          if (std::fabs(p.x - x) <= unit && std::fabs(p.y - y) <= unit) which = k;
    ASSERT_NE(which, -1) << line << " cuts off the job";
    EXPECT_NEAR(z, -depth[which], unit) << line;
    ++cuts[which];
  }
  EXPECT_GE(moves, 10) << text;
  EXPECT_GE(cuts[0], 3) << text;
  EXPECT_GE(cuts[1], 3) << text;
  EXPECT_TRUE(unknown.empty()) << unknown.front();
}

// The three laser dialogs store their values in the plotter settings
// (parameter block 2), and the Speedy's stream runs on the job of both
// layers placed with its top-left corner on the clamping position, Y down.
TEST_F(LaserSessionRun, LaserDialogsStoreTheirSettingsAndTheSpeedyStreamLiesOnThePlacedJob) {
  const std::string par = ReadFile(home_->Path() / "TORV.PAR");
  const size_t at = size_t(GetParamBlockOffset(kPlotterSettingsBlock));
  TPlotterSettings s;
  ASSERT_GE(par.size(), at + sizeof s);
  std::memcpy(&s, &par[at], sizeof s);
  EXPECT_EQ(s.LaserSetToEdit, 2);
  EXPECT_FLOAT_EQ(s.LaserParamSets[1].CutSpeed, 0.25f);
  EXPECT_NE(s.LaserParamSets[0].CutSpeed, 0.25f) << "only set 2 was edited";
  EXPECT_EQ(s.OutputTarget, 'J');
  EXPECT_EQ(PlotFileExtensionOf(s), "PLT");
  EXPECT_EQ(s.BaudRate, 19200);
  EXPECT_FLOAT_EQ(s.LaserClampX, kClampX);
  EXPECT_FLOAT_EQ(s.LaserClampY, kClampY);
  EXPECT_EQ(s.LaserType, 1) << "the Speedy is remembered";

  std::vector<TPt> job;
  for (const int layer : {16, 17})
    for (const TContour& c : Paths(layer)) job.insert(job.end(), c.begin(), c.end());
  ASSERT_GE(job.size(), 6u);
  double lowX = 1e9, highY = -1e9;
  for (const TPt& p : job) {
    lowX = std::min(lowX, p.x);
    highY = std::max(highY, p.y);
  }
  std::vector<TPt> placed = {{0, 0}};
  for (const TPt& p : job) placed.push_back({p.x - lowX + kClampX, highY + kClampY - p.y});

  const std::string text = ReadFile(home_->Path() / "LASER.PLT");
  ASSERT_FALSE(text.empty());
  static const std::regex kPa(R"(PA(-?\d+),(-?\d+))");
  size_t points = 0;
  std::vector<bool> reached(placed.size(), false);
  for (auto it = std::sregex_iterator(text.begin(), text.end(), kPa); it != std::sregex_iterator(); ++it) {
    const double x = std::stod((*it)[1]) * kSpeedyUnit, y = std::stod((*it)[2]) * kSpeedyUnit;
    ++points;
    bool near = false;
    for (size_t i = 0; i < placed.size(); ++i)
      if (std::fabs(x - placed[i].x) <= kSpeedyUnit && std::fabs(y - placed[i].y) <= kSpeedyUnit) near = reached[i] = true;
    EXPECT_TRUE(near) << "PA to " << x << " " << y << " is off the placed job";
  }
  EXPECT_GE(points, job.size());
  // Tool 1 (station 1) cuts with set 1 at full speed, tool 2 (station 2)
  // with the edited set 2: 0.25 of the Speedy's 200000.
  const size_t set1 = text.find("VL200000"), set2 = text.find("VL50000");
  ASSERT_NE(set2, std::string::npos) << text;
  EXPECT_LT(set1, set2);
  EXPECT_EQ(text.find("VL50000", set2 + 1), std::string::npos) << "set 2 goes out once";
  for (size_t i = 1; i < placed.size(); ++i)
    EXPECT_TRUE(reached[i]) << "the job point " << placed[i].x << " " << placed[i].y << " is never reached";
}

// The DIN/ISO program of dialect 0 calls only tool 2 and every cut runs on
// the layer 17 path at tool 2's plunge depth, none on layer 16.
void ExpectOnlyToolTwo(const fs::path& program, const std::vector<TContour>& first,
                       const std::vector<TContour>& second) {
  SCOPED_TRACE(program.filename().string());
  ASSERT_TRUE(fs::exists(program));
  const TToolMoveRead read = ReadProgramMoves(program);
  ASSERT_EQ(read.exitCode, 0) << read.out;
  ASSERT_FALSE(second.empty());
  std::set<int> tools;
  int cuts = 0;
  for (const TToolMove& m : read.moves) {
    tools.insert(m.tool);
    if (m.motion == "G0" || m.z >= 0) continue;
    ++cuts;
    EXPECT_TRUE(OnPoint(second, m.x, m.y)) << m << " is not on the path of contour 2";
    EXPECT_FALSE(OnPoint(first, m.x, m.y)) << m << " cuts contour 1";
    EXPECT_NEAR(m.z, -1.0, 0.001) << "tool 2's plunge depth";
  }
  EXPECT_GE(cuts, 3) << read.out;
  EXPECT_EQ(tools.count(1), 0u) << "tool 1 is called";
  const std::vector<std::string> lines = ProgramLines(ReadFile(program));
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("T", 0) == 0; }), 1)
      << ReadFile(program);
  EXPECT_NE(ReadFile(program).find("T2"), std::string::npos) << ReadFile(program);
}

// "Exporthilfen" line 4, contour 2 by the spin field, OK and Yes: the job
// now starts at contour 2, the second tool's.
TEST_F(LaserSessionRun, ExportFromContourTwoStartsTheProgramThere) {
  ExpectOnlyToolTwo(home_->Path() / "C0.TXT", Paths(16), Paths(17));
}

// "Exporthilfen" line 5 on a fresh job of both tools, tool 2 chosen: the
// job keeps only that tool's block.
TEST_F(LaserSessionRun, KeepingToolTwoLeavesOnlyItsBlock) {
  ExpectOnlyToolTwo(home_->Path() / "K0.TXT", Paths(16), Paths(17));
}

}  // namespace

}  // namespace laser_session_run_test

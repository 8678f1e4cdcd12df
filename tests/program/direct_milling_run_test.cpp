// The road from drawn contours to machine files through the real menus,
// headless: an open polyline milled along ("Fräsweg", kind 1) into layer 16,
// a closed polyline drawn in layer 17 and compensated outside there
// ("Radiuskorrektur"); "Datei > Direkt fräsen" with both layers ticked in
// the layer list, the export menu's DIN/ISO entry, dialect 0 in the dialect
// list and a file name; again with dialect 58; then "Datei > Bahnen
// exportieren" repeats the last export in dialect 58 asking only the file
// name; last the layer list's feed gradation ("Abstufung") switched on and
// dialect 58 once more. gcode-toolpath reads every program back and each
// move must lie on the paths the two layers hand to the assembly; the
// closed polyline the compensation kept beside its compensated twin is not
// cut (each export says so once).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "frame/defaults.h"
#include "milling_session.h"
#include "relief_session.h"
#include "support/program_runner.h"

namespace direct_milling_run_test {

namespace {

using namespace torvtest;
using namespace millingrun;

// --- the session -------------------------------------------------------------------------------

const TPixel kClosed[] = {{250, 600}, {550, 600}, {500, 300}, {270, 350}};
const TPixel kOpen[] = {{150, 150}, {350, 120}, {550, 160}};

std::string SessionScript(const TempFolder& home) {
  std::string s = StartScript() + "wait 10\n";
  s += DrawOpenPolyline(kOpen);
  s += kLoadTools + "text FRAESER.WZB\n" + Pause(50) + Key("Enter");
  s += kMillingPath + Typed("0") + Typed("16") + Click(320, 141) + Key("F1") + Shot(home, "fw3.png");
  s += LayerBar(0) + DrawClosedPolyline(kClosed);
  s += Click(700, 560, "right");
  s += kCompensation + Click(440, 83) + Typed("1.5") + Click(440, 167);
  s += Shot(home, "drawn.png");
  // Layer 0 is ticked from the start; layer 16 is ticked here and kept for the next runs.
  s += kDirectMilling + Click(850, 58) + Shot(home, "layerlist.png") + kOutput + Shot(home, "exportmenu.png");
  s += kAllFormats + Shot(home, "formats.png") + kDinIso + Shot(home, "dialect.png") + DialectRow(0) + kDialectOk;
  // Each export says once that the kept polyline is not cut: OK.
  s += Shot(home, "name.png") + "text D0\n" + Pause(50) + Key("Enter") + Key("Enter") + Key("Esc") + Key("Esc");
  s += kDirectMilling + kOutput + kAllFormats + kDinIso + kDialectPageDown + kDialectPageDown + kDialectPageDown;
  s += Shot(home, "dialect58.png") + DialectRow(58 - 45) + kDialectOk + "text D58\n" + Pause(50) + Key("Enter") +
       Key("Enter");
  s += Key("Esc") + Key("Esc") + Shot(home, "after58.png");
  s += kPathExport + Shot(home, "repeat.png") + "text R58\n" + Pause(50) + Key("Enter") + Key("Enter") +
       Shot(home, "end.png");
  // The layer list's feed gradation: the share of the tightest curves (up to
  // the first radius, 2 mm) set to 20 %, the switch on, then dialect 58 again.
  s += kDirectMilling + Click(878, 390) + Shot(home, "settings.png") + Key("Enter") + Typed("20");
  for (int field = 3; field < 16; ++field) s += Key("Enter");
  s += "text J\n" + Pause(50) + Shot(home, "settingsJ.png") + Key("F1") + Shot(home, "arcon.png") + kOutput + kAllFormats + kDinIso + kDialectOk + "text A58\n" + Pause(50) + Key("Enter") + Key("Enter") + Key("Esc") + Key("Esc");
  s += "close\n" + Pause(300);
  return s;
}

// --- what the programs must follow ---------------------------------------------------------------

bool Near(TPt a, TPt b) { return std::fabs(a.x - b.x) <= 0.001 && std::fabs(a.y - b.y) <= 0.001; }

// True when a straight cut from a to b is one edge of a contour (either way).
bool IsEdge(const std::vector<TContour>& paths, TPt a, TPt b) {
  for (const TContour& c : paths)
    for (size_t i = 0; i + 1 < c.size(); ++i)
      if ((Near(c[i], a) && Near(c[i + 1], b)) || (Near(c[i], b) && Near(c[i + 1], a))) return true;
  return false;
}

bool IsPoint(const std::vector<TContour>& paths, TPt p) {
  for (const TContour& c : paths)
    for (const TPt& q : c)
      if (Near(p, q)) return true;
  return false;
}

// --- the session, run once for all tests ----------------------------------------------------------

class DirectMillingRun : public TSessionOnce<DirectMillingRun> {
 protected:
  static void SetUpTestSuite() {
    RunWithTools(ToolTableFile(), SessionScript);
  }
  // The paths the programs cut: the compensation of layer 0 (the closed
  // polyline it kept is left out) and the path of layer 16.
  static std::vector<TContour> Paths() {
    const std::vector<TContour> layer0 = Contours(Layer(0));
    std::vector<TContour> paths(layer0.begin() + (layer0.empty() ? 0 : 1), layer0.end());
    for (const TContour& c : Contours(Layer(16))) paths.push_back(c);
    return paths;
  }
  static fs::path Program(const char* name) { return home_->Path() / name; }
  static std::string Text(const char* name) { return ReadFile(Program(name)); }

  // Every cut of the program runs along the paths at the plunge depth, every
  // rapid move ends above a path point (or at the origin), and every edge of
  // every path is cut.
  static void ExpectMovesOnPaths(const char* name) {
    SCOPED_TRACE(name);
    const std::vector<TContour> paths = Paths();
    ASSERT_EQ(paths.size(), 2u) << "the compensation and the open path";
    const TContour drawn = Contours(Layer(0)).front();
    std::string out;
    const std::vector<TToolMove> moves = ReadToolMoves(Program(name), out);
    ASSERT_GT(moves.size(), 30u) << out;
    std::vector<std::pair<TPt, TPt>> cuts;
    TPt last{0, 0};
    for (const TToolMove& m : moves) {
      const TPt to{m.x, m.y};
      const bool sameXY = Near(to, last);
      if (m.motion == "G0") {
        EXPECT_GE(m.z, 0.0) << "rapid into the work to " << m.x << " " << m.y;
        EXPECT_TRUE(sameXY || IsPoint(paths, to) || Near(to, {0, 0})) << "G0 to " << m.x << " " << m.y;
      } else if (m.motion == "G1" && sameXY) {
        EXPECT_NEAR(m.z, -kPlungeDepth, 0.001) << "plunge at " << m.x << " " << m.y;
      } else {
        EXPECT_NEAR(m.z, -kPlungeDepth, 0.001) << m.motion << " to " << m.x << " " << m.y;
        EXPECT_FALSE(m.arc) << "no arc is drawn, none may be cut";
        EXPECT_TRUE(IsEdge(paths, last, to)) << m.motion << " from " << last.x << " " << last.y << " to " << m.x
                                             << " " << m.y << " leaves the path";
        EXPECT_FALSE(IsEdge({drawn}, last, to)) << "the kept polyline is cut from " << last.x << " " << last.y;
        cuts.push_back({last, to});
      }
      last = to;
    }
    for (const TContour& c : paths)
      for (size_t i = 0; i + 1 < c.size(); ++i) {
        bool cut = false;
        for (const auto& [a, b] : cuts) cut = cut || (Near(a, c[i]) && Near(b, c[i + 1]));
        EXPECT_TRUE(cut) << "the edge from " << c[i].x << " " << c[i].y << " is not milled";
      }
  }
};

TEST_F(DirectMillingRun, NothingIsRefusedAndTheOutputStoreIsEmptiedAfterwards) {
  // The only messages: each of the four exports says once that the kept
  // polyline is not cut.
  const std::string transcript = ReadFile(home_->Path() / "transcript.txt");
  size_t boxes = 0, leftOut = 0;
  for (size_t at = transcript.find("msgbox|"); at != std::string::npos; at = transcript.find("msgbox|", at + 1))
    ++boxes;
  for (size_t at = transcript.find("Original neben Radiuskorrektur"); at != std::string::npos;
       at = transcript.find("Original neben Radiuskorrektur", at + 1))
    ++leftOut;
  EXPECT_EQ(boxes, 4u) << transcript;
  EXPECT_EQ(leftOut, 4u) << transcript;
  EXPECT_EQ(ReadFile(home_->Path() / "VekAR1.TMP").size(), 0u);
  // The layers: the open polyline's path in 16 under the loaded tool, the
  // closed polyline and its compensation outside in layer 0.
  const std::vector<TContour> layer0 = Contours(Layer(0));
  ASSERT_EQ(layer0.size(), 2u);
  EXPECT_EQ(layer0[0].size(), 5u);
  EXPECT_GT(layer0[1].size(), 5u) << "the compensation's rounded corners";
  const std::vector<TFileRecord> layer16 = Layer(16);
  ASSERT_GT(layer16.size(), 12u);
  EXPECT_EQ(layer16[0].type, 1) << "a path block";
  EXPECT_EQ(layer16[10].y, kPlungeDepth);
}

TEST_F(DirectMillingRun, EveryProgramCutsExactlyThePaths) {
  for (const char* name : {"D0.TXT", "D58.NC", "R58.NC", "A58.NC"}) ExpectMovesOnPaths(name);
}

// The export line carries the date of the fixed clock. The tool call of
// each dialect's row: dialect 0 calls the tool with its change word and
// starts the spindle in the next block; dialect 58 (WinPC-NC) changes with
// M6 and switches the coolant on in a block of its own.
TEST_F(DirectMillingRun, EachDialectCallsTheToolItsWay) {
  struct TCase {
    const char* program;
    const char* exportLine;
    std::vector<std::string> toolCall;
  };
  const TCase cases[] = {
      {"D0.TXT", "(Export \"DIN / ISO\"  11.12.26  04:", {"T1 M6", "S12000 M3", "G0 Z10"}},
      {"D58.NC", "(Export \"WinPC-NC / PC-NC\"  11.12.26  04:", {"T1 M6", "S12000 M3", "M8", "G0 Z10"}},
      {"R58.NC", "(Export \"WinPC-NC / PC-NC\"  11.12.26  04:", {"T1 M6", "S12000 M3", "M8", "G0 Z10"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.program);
    const std::vector<std::string> lines = ProgramLines(Text(c.program));
    ASSERT_GT(lines.size(), 10u);
    EXPECT_EQ(lines[2].rfind(c.exportLine, 0), 0u) << lines[2];
    int calls = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].rfind("T", 0) != 0) continue;
      ++calls;
      const std::vector<std::string> block(lines.begin() + long(i),
                                           lines.begin() + long(std::min(lines.size(), i + c.toolCall.size())));
      EXPECT_EQ(block, c.toolCall);
    }
    EXPECT_EQ(calls, 1) << "one tool for both layers: one call";
  }
}

TEST_F(DirectMillingRun, PathExportRepeatsTheLastExportAskingOnlyTheName) {
  // Apart from the export line's time the repeat writes the same program.
  std::vector<std::string> direct = ProgramLines(Text("D58.NC")), repeated = ProgramLines(Text("R58.NC"));
  ASSERT_GT(direct.size(), 10u);
  ASSERT_EQ(repeated.size(), direct.size());
  direct.erase(direct.begin() + 2);
  repeated.erase(repeated.begin() + 2);
  EXPECT_EQ(repeated, direct);
  // The repeat shows the file dialog straight away: no layer list, no menu.
  const TPicture shot = ReadPng(home_->Path() / "repeat.png");
  ASSERT_TRUE(shot.error.empty()) << shot.error;
  EXPECT_EQ(CountChanged(shot, ReadPng(home_->Path() / "name.png"), 216, 165, 810, 185), 0)
      << "the file dialog's title bar, as in the direct run";
  EXPECT_GT(CountChanged(shot, ReadPng(home_->Path() / "layerlist.png"), 750, 7, 876, 42), 1000)
      << "no layer list with its output button";
}

// The layer list's switch turns on the feed gradation of the output: the
// points stay as they were (no arcs: the gradation keeps every point) and
// the feed follows the local radius. A fresh table runs at the full feed;
// only the edited share slows the 1.5 mm corners of the compensation, to
// 20 % of the base feed 20, which is 40 % of the tool's feed 10. Nothing
// crawls.
TEST_F(DirectMillingRun, FeedGradationKeepsThePointsAndChangesTheFeeds) {
  std::string out;
  const std::vector<TToolMove> plain = ReadToolMoves(Program("D58.NC"), out);
  const std::vector<TToolMove> graded = ReadToolMoves(Program("A58.NC"), out);
  ASSERT_EQ(graded.size(), plain.size());
  for (size_t i = 0; i < plain.size(); ++i) {
    EXPECT_EQ(graded[i].motion, plain[i].motion) << i;
    EXPECT_TRUE(Near({graded[i].x, graded[i].y}, {plain[i].x, plain[i].y})) << i;
    EXPECT_DOUBLE_EQ(graded[i].z, plain[i].z) << i;
  }
  EXPECT_NE(Text("A58.NC"), Text("D58.NC"));
  size_t plainFeeds = 0, gradedFeeds = 0;
  for (const std::string& l : ProgramLines(Text("D58.NC"))) plainFeeds += l.find(" F") != std::string::npos;
  for (const std::string& l : ProgramLines(Text("A58.NC"))) gradedFeeds += l.find(" F") != std::string::npos;
  EXPECT_GT(gradedFeeds, plainFeeds);

  // The feeds of the cuts in the plane (plunges have their own).
  auto feeds = [](const std::string& text) {
    std::set<double> values;
    static const std::regex kFeed(R"(^G1 [XY].* F([0-9.]+))");
    std::smatch m;
    for (const std::string& l : ProgramLines(text))
      if (std::regex_search(l, m, kFeed)) values.insert(std::stod(m[1]));
    return values;
  };
  const std::set<double> plainValues = feeds(Text("D58.NC")), gradedValues = feeds(Text("A58.NC"));
  ASSERT_EQ(plainValues.size(), 1u) << Text("D58.NC");
  const double full = *plainValues.begin();
  ASSERT_EQ(gradedValues.size(), 2u) << Text("A58.NC");
  EXPECT_EQ(*gradedValues.rbegin(), full) << "straight runs keep the tool's feed";
  EXPECT_NEAR(*gradedValues.begin(), 0.4 * full, 1.0) << "the tight corners at the edited share";
}

// A polyline typed with depths ("x y z" gives a 3D point) goes out as
// drawn, unmarked, through "Direkt fräsen" with tool 0 (plunge depth 2) of
// the loaded table: its depths of 16.9 and -5 are held at the tool's depth
// and at the surface, the rest kept.
TEST(DirectMillingDrawnDepths, DepthsBeyondTheToolAreHeldToIt) {
  TempFolder home;
  CopyShippedFiles(home.Path());
  WriteFile(home.Path() / "FRAESER.WZB", ToolTableFile());
  // Layer 0, "Zeichnen > Linienzug" for the start, "Zeichnen > Punkt 3D" for each point with its depth.
  const std::string point3D = Click(115, 8) + Click(140, 27 + 17 * 9);
  std::string s = StartScript() + "wait 10\n" + Click(10, 61) + Click(115, 8) + Click(140, 27 + 17 * 1);
  s += Typed("20 20") + Key("Esc") + point3D + Typed("40 20 16.9") + point3D + Typed("60 20 -5") + point3D +
       Typed("60 40 1.5") + Key("Esc");
  s += kLoadTools + "text FRAESER.WZB\n" + Pause(50) + Key("Enter") + Shot(home, "drawn.png");
  s += kDirectMilling + Shot(home, "layerlist.png") + kOutput + kAllFormats + kDinIso + DialectRow(0) + kDialectOk;
  s += Shot(home, "name.png") + "text D0\n" + Pause(50) + Key("Enter") + Shot(home, "written.png") + Key("Esc") +
       Key("Esc") + "close\n" + Pause(300);
  const TRunResult run = RunHeadless(home, s);
  reliefrun::KeepTrialShots(home, "depths_", {"D0.TXT"});
  ASSERT_TRUE(run.finished);
  const std::string layer = ReadFile(home.Path() / "Layer0.TMP");
  const std::vector<TFileRecord> drawn = ParseRecords(layer, 0, layer.size());
  std::vector<double> drawnDepths;
  for (const TFileRecord& r : drawn)
    if (r.type == kRec3DPoint) drawnDepths.push_back(r.z);
  ASSERT_EQ(drawnDepths, (std::vector<double>{16.9f, -5.0f, 1.5f})) << "the drawing holds the typed depths";
  const fs::path program = home.Path() / "D0.TXT";
  ASSERT_TRUE(fs::exists(program)) << ReadFile(home.Path() / "transcript.txt");
  std::string out;
  const std::vector<TToolMove> moves = ReadToolMoves(program, out);
  ASSERT_GT(moves.size(), 3u) << out;
  std::vector<double> cutDepths;
  for (const TToolMove& m : moves) {
    EXPECT_GE(m.z, -kPlungeDepth - 0.0005) << m;
    if (m.motion != "G0" && (Near({m.x, m.y}, {40, 20}) || Near({m.x, m.y}, {60, 20}) || Near({m.x, m.y}, {60, 40})))
      cutDepths.push_back(m.z);
  }
  EXPECT_EQ(cutDepths, (std::vector<double>{-2.0, 0.0, -1.5})) << out;
}

}  // namespace

}  // namespace direct_milling_run_test

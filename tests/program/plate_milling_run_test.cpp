// A plate drawn in another CAD program and milled as a new user would,
// through the real menus, headless: the tool table loaded, an R12 DXF of
// the plate's outline (written with ezdxf) imported, everything marked,
// "Fräsen > Radiuskorrektur" 1.5 mm outside with the original kept (as the
// popup offers it), then "Datei > Direkt fräsen" in dialect DIN/ISO. The
// program is read back by gcode-toolpath and by the strict check: it cuts
// only the compensated loop (the drawn outline stays in the layer but is
// not cut, and the run says so once), calls the tool with its change word
// and stops the spindle before the end.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "machine/nc_gcode_reader.h"
#include "milling_session.h"
#include "support/program_runner.h"

namespace plate_milling_run_test {

namespace {

using namespace torvtest;
using namespace millingrun;

// The plate: a closed R12 polyline, 60 x 40 mm, on layer 0.
constexpr const char* kMakePlate = R"(
import sys
import ezdxf
doc = ezdxf.new("R12")
msp = doc.modelspace()
msp.add_polyline2d([(20, 20), (80, 20), (80, 60), (20, 60)], close=True)
doc.saveas(sys.argv[1])
)";

// "Datei" -> "Importieren ..." -> "Alle ..." -> "DXF *.DXF", the name, no
// joining, no layer names as tool names.
std::string ImportPlate() {
  return Click(20, 8) + Click(70, 146) + Click(185, 214) + Click(315, 345) + "text PLATTE.DXF\nkey Enter\n" +
         Pause(50) + "key n\n" + Pause(50) + "key n\n" + Pause(300);
}

// After the import the menus open as the panel at the right edge: an entry
// is chosen by a click and run by Enter. "Markieren > Alles markieren",
// "Fräsen > Radiuskorrektur" (its popup: the width, "Ausführen"), "Datei >
// Direkt fräsen".
const std::string kLayerZero = Click(10, 61);
const std::string kMarkAll = Click(64, 8) + Click(905, 93) + Key("Enter");
const std::string kCompensationPanel = Click(331, 8) + Click(918, 127) + Key("Enter") + Pause(20);
const std::string kWidth = Click(955, 132) + Pause(10) + Typed("1.5") + Pause(10);
const std::string kRun = Click(945, 216) + Pause(20);
const std::string kDirectPanel = Click(20, 8) + Click(920, 229) + Key("Enter") + Pause(20);
// The dialect list's first row.
const std::string kFirstDialect = Click(400, 96 + 8);

std::string SessionScript(const TempFolder& home) {
  std::string s = StartScript() + "wait 10\n";
  s += kLoadTools + "text FRAESER.WZB\n" + Pause(50) + Key("Enter");
  s += ImportPlate() + Shot(home, "imported.png");
  s += kLayerZero + kMarkAll + kCompensationPanel + kWidth + kRun + Shot(home, "compensated.png");
  s += kDirectPanel + Shot(home, "layerlist.png") + kOutput + kAllFormats + kDinIso + kFirstDialect + kDialectOk;
  // The run says once that the drawn outline is left out: OK.
  s += "text P0\n" + Pause(50) + Key("Enter") + Pause(50) + Key("Enter") + Pause(20) + Key("Esc") + Key("Esc");
  s += "close\n" + Pause(300);
  return s;
}

std::string Num(double v) {
  std::ostringstream s;
  s.precision(9);
  s << v;
  return s.str();
}

class PlateMillingRun : public TSessionOnce<PlateMillingRun> {
 protected:
  static void SetUpTestSuite() {
    NewHome();
    WriteFile(home_->Path() / "FRAESER.WZB", ToolTableFile());
    made_ = RunProgram({"/usr/bin/python3", "-c", kMakePlate, (home_->Path() / "PLATTE.DXF").string()}, {},
                       home_->Path(), 60);
    if (made_.exitCode != 0) return;
    RunSession(SessionScript(*home_));
  }
  void SetUp() override {
    ASSERT_EQ(made_.exitCode, 0) << "python3-ezdxf writes the plate";
    TSessionOnce::SetUp();
  }
  // Layer 0: the drawn outline and its compensation.
  static std::vector<TContour> Layer0() {
    const std::string bytes = ReadFile(home_->Path() / "Layer0.TMP");
    return Contours(ParseRecords(bytes, 0, bytes.size()));
  }
  static fs::path Program() { return home_->Path() / "P0.TXT"; }

  static inline TRunResult made_;
};

// The compensation kept the drawn outline: both are in the layer, and the
// run said once, before writing, that the outline is not cut.
TEST_F(PlateMillingRun, TheOutlineStaysDrawnAndTheRunSaysItIsNotCut) {
  const std::vector<TContour> layer = Layer0();
  ASSERT_EQ(layer.size(), 2u);
  EXPECT_EQ(layer[0].size(), 5u) << "the plate's outline as drawn";
  EXPECT_GT(layer[1].size(), 5u) << "the compensation's rounded corners";
  const std::string transcript = ReadFile(home_->Path() / "transcript.txt");
  size_t said = 0;
  for (size_t at = transcript.find("Original neben Radiuskorrektur"); at != std::string::npos;
       at = transcript.find("Original neben Radiuskorrektur", at + 1))
    ++said;
  EXPECT_EQ(said, 1u) << transcript;
}

// Every cut lies on the compensated loop at the plunge depth, the whole loop
// is cut, and nothing is cut on the drawn outline (1.5 mm into the plate).
TEST_F(PlateMillingRun, OnlyTheCompensatedLoopIsCut) {
  const std::vector<TContour> layer = Layer0();
  ASSERT_EQ(layer.size(), 2u);
  const TContour& outline = layer[0];
  const TContour& loop = layer[1];
  std::string out;
  const std::vector<TToolMove> moves = ReadToolMoves(Program(), out);
  ASSERT_GT(moves.size(), 5u) << out;
  size_t cuts = 0;
  double least = 1e30;
  for (const TToolMove& m : moves) {
    if (m.motion == "G0") {
      EXPECT_GE(m.z, 0.0) << "rapid into the work to " << m.x << " " << m.y;
      continue;
    }
    ++cuts;
    EXPECT_NEAR(m.z, -kPlungeDepth, 0.001) << m.motion << " to " << m.x << " " << m.y;
    EXPECT_LE(Distance({m.x, m.y}, loop), 0.001) << m.motion << " to " << m.x << " " << m.y << " off the loop";
    least = std::min(least, Distance({m.x, m.y}, outline));
  }
  EXPECT_GE(cuts, loop.size());
  EXPECT_NEAR(least, kTipRadius, 0.01) << "no cut nearer the plate than the tool radius";
}

// The tool is called with DIN/ISO's change word and the spindle is stopped
// before the program end.
TEST_F(PlateMillingRun, TheToolIsChangedAndTheSpindleStopsBeforeTheEnd) {
  const std::vector<std::string> lines = ProgramLines(ReadFile(Program()));
  ASSERT_GT(lines.size(), 10u);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "T1 M6"), lines.end());
  const auto end = std::find(lines.begin(), lines.end(), "M30");
  ASSERT_NE(end, lines.end());
  const auto stop = std::find(lines.begin(), end, "M5");
  EXPECT_NE(stop, end) << "M5 before M30";
  const auto start = std::find(lines.begin(), lines.end(), "S12000 M3");
  EXPECT_LT(start, stop);
}

// The strict check reads the program as a control does against the
// compensated loop: nothing to find.
TEST_F(PlateMillingRun, TheStrictCheckFindsNothing) {
  const std::vector<TContour> layer = Layer0();
  ASSERT_EQ(layer.size(), 2u);
  const TContour& loop = layer[1];
  const std::string depth = Num(-kPlungeDepth);
  std::string points;
  for (size_t i = 1; i < loop.size(); ++i)
    points += std::string(i > 1 ? "," : "") + "{\"to\":[" + Num(float(loop[i].x)) + "," + Num(float(loop[i].y)) + "," +
              depth + "]}";
  const std::string description =
      R"({"unit":"mm","surfaceZ":0,"zSign":1,"clearance":{"1":5},"spindle":{"switched":true,"m6Stops":true},)"
      R"("comments":"parentheses","feeds":[10000,5000],"feedFactor":1,"feedStep":0.001,"tolerance":0.0006,)"
      R"("contours":[{"start":[)" +
      Num(float(loop[0].x)) + "," + Num(float(loop[0].y)) + "," + depth + "],\"points\":[" + points + "]}]}";
  WriteFile(home_->Path() / "plate.json", description);
  const nctest::TGcodeScriptRun node = nctest::RunGcodeScript(
      "strict_check.js", {Program().string(), (home_->Path() / "plate.json").string()}, home_->Path() / "err.txt");
  EXPECT_EQ(node.exitCode, 0) << node.out << ReadFile(home_->Path() / "err.txt");
  EXPECT_EQ(node.Lines(), std::vector<std::string>{});
}

}  // namespace

}  // namespace plate_milling_run_test

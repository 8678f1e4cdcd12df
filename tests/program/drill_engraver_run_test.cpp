// The drill, macro and laser-engraver formats through the real menus of
// torv, headless. "Datei > Importieren > Alle ..." with "EXCELLON *.NCD" and
// "GerberNC *.NCD" and the file names typed into the file dialog put the
// holes into the layer files, and the undo icon takes a GerberNC import back
// in every layer it wrote. A triangle drawn in layer 0 goes out through
// "Datei > Grafik ausgeben" as "Generic *.MCR", "Baublys *.MV3", "Baublys
// *.DIG" and "Baublys *.3" (its flavour popup answered); the four files are
// read by an independent reader, and the MCR, MV3 and DIG files imported
// again give the triangle's points. No entry answers "not yet available".
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "dxf_import_session.h"
#include "milling_session.h"
#include "support/contour_checker.h"
#include "support/program_runner.h"

namespace drill_engraver_run_test {

namespace {

using namespace torvtest;
using namespace millingrun;
using dxfsession::WorkFiles;

const std::string kUndo = Click(437, 37);
// The layer bar's first row: layer 0 becomes the current layer.
const std::string kLayer0 = "wait 10\n" + Click(10, 61);
// "Datei" -> "Importieren ..." -> "Alle ...", then a line of the full list
// (21 pixels a line, "DXF" the seventh at 345).
std::string ImportEntry(int line) { return Click(20, 8) + Click(70, 146) + Click(185, 214) + Click(315, 345 + 21 * (line - 6)); }
const int kGerberLine = 8, kExcellonLine = 9, kMacroLine = 11, kMv3Line = 13, kDigLine = 14;
std::string Import(int line, const std::string& name, const std::string& shot = "") {
  return ImportEntry(line) + shot + "text " + name + "\nkey Enter\n" + Pause(300);
}

// "Datei > Grafik ausgeben", the layer list's output button, all formats,
// then a line of the export list (21 pixels a line, "DXF" the eleventh at 381).
const std::string kGraphicOutput = Click(20, 8) + Click(60, 197);
std::string ExportEntry(int line) { return kGraphicOutput + kOutput + Click(965, 166) + Click(920, 381 + 21 * (line - 10)); }
const int kMacroExportLine = 13, kMv3ExportLine = 16, kDigExportLine = 17, kDot3ExportLine = 18;

std::string Dos(const fs::path& p) { return plat::DosPathOf(p.string()); }

std::vector<TFileRecord> Records(const fs::path& file) {
  const std::string bytes = ReadFile(file);
  return ParseRecords(bytes, 0, bytes.size());
}

class DrillEngraverRun : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(home_.Path().empty());
    CopyShippedFiles(home_.Path());
    WriteFile(home_.Path() / "BOARD.NCD", "M48\r\nMETRIC\r\nT1C0.8\r\nT2C1.0\r\n%\r\nT1\r\nX10000Y20000\r\nX30000\r\nT2\r\n"
                                          "X40000Y5000\r\nM30\r\n");
    WriteFile(home_.Path() / "GERB.NCD", "%\r\nX010Y020\r\nT2\r\nX-030Y040\r\nM30\r\n");
  }
  // TORV_TRIAL_SHOTS=folder keeps the screenshots and the transcript there.
  void TearDown() override { KeepTrialShots(home_.Path(), "", {".png", ".txt"}); }
  TRunResult Run(const std::string& script) { return RunHeadlessIn(home_.Path(), script, ""); }
  std::string Transcript() { return ReadFile(home_.Path() / "transcript.txt"); }
  std::string ShotOf(const char* name) { return "shot " + (home_.Path() / name).string() + "\n"; }

  TempFolder home_;
};

TEST_F(DrillEngraverRun, DrillFilesFillTheLayersAndUndoTakesThemBack) {
  const TRunResult run = Run(StartScript() + kLayer0 + Import(kExcellonLine, "BOARD.NCD", ShotOf("excellon_dialog.png")) + ShotOf("excellon.png") +
                             Import(kGerberLine, "GERB.NCD") + ShotOf("gerber.png") + "close\n" + Pause(300));
  ASSERT_TRUE(run.finished);
  ASSERT_EQ(run.exitCode, 0);
  EXPECT_EQ(Transcript().find("noch nicht verf"), std::string::npos) << Transcript();
  // Excellon: the current layer gets the layer changes and the holes; then
  // GerberNC's first hole (no tool yet) goes to layer 0 as well.
  const std::vector<TFileRecord> layer0 = Records(home_.Path() / "Layer0.TMP");
  const std::vector<TFileRecord> want0 = {{128, 0, 0, 0}, {11, 10, 20, 0}, {10, 10, 20, 0}, {11, 30, 20, 0},
                                          {10, 30, 20, 0}, {128, 1, 0, 0}, {11, 40, 5, 0},  {10, 40, 5, 0},
                                          {11, 10, 20, 0}, {10, 10, 20, 0}};
  ASSERT_EQ(layer0.size(), want0.size());
  for (size_t i = 0; i < want0.size(); ++i) {
    EXPECT_EQ(int(layer0[i].type), int(want0[i].type)) << i;
    EXPECT_EQ(layer0[i].x, want0[i].x) << i;
    EXPECT_EQ(layer0[i].y, want0[i].y) << i;
  }
  // GerberNC's tool 2: layer 1, the sign kept.
  const std::vector<TFileRecord> layer1 = Records(home_.Path() / "Layer1.TMP");
  ASSERT_EQ(layer1.size(), 2u);
  EXPECT_EQ(layer1[0].x, -30.0f);
  EXPECT_EQ(layer1[0].y, 40.0f);

  // A second GerberNC import, then the undo icon: both layers as before.
  const std::map<std::string, std::string> once = WorkFiles(home_.Path());
  ASSERT_EQ(Run(StartScript() + Import(kGerberLine, "GERB.NCD") + ShotOf("again.png") + kUndo + Pause(100) + "close\n" +
                Pause(300))
                .exitCode,
            0);
  const std::map<std::string, std::string> undone = WorkFiles(home_.Path());
  for (const auto& [name, bytes] : once) EXPECT_TRUE(undone.count(name) == 1 && undone.at(name) == bytes) << name;
  const TPicture shot = ReadPng(home_.Path() / "again.png");
  ASSERT_TRUE(shot.error.empty()) << shot.error;
}

const TPixel kTriangle[] = {{300, 550}, {600, 550}, {450, 300}};

TEST_F(DrillEngraverRun, ATriangleGoesOutInFourFormatsAndThreeComeBack) {
  std::string s = StartScript() + kLayer0 + kDrawPolyline;
  for (const TPixel& p : kTriangle) s += Click(p.x, p.y);
  s += Click(kTriangle[0].x + 1, kTriangle[0].y + 1) + Click(700, 600, "right") + ShotOf("drawn.png");
  const fs::path dir = home_.Path();
  s += ExportEntry(kMacroExportLine) + ShotOf("mcr_dialog.png") + "text " + Dos(dir / "TRI.MCR") + "\n" + Pause(50) +
       Key("Enter") + Key("Esc") + Key("Esc");
  s += ExportEntry(kMv3ExportLine) + ShotOf("mv3_dialog.png") + "text " + Dos(dir / "TRI.MV3") + "\n" + Pause(50) +
       Key("Enter") + Key("Esc") + Key("Esc");
  s += ExportEntry(kDigExportLine) + "text " + Dos(dir / "TRI.DIG") + "\n" + Pause(50) + Key("Enter") + Key("Esc") +
       Key("Esc");
  s += ExportEntry(kDot3ExportLine) + ShotOf("dot3_popup.png") + Key("Enter") + "text " + Dos(dir / "TRI.3") + "\n" +
       Pause(50) + Key("Enter") + Key("Esc") + Key("Esc");
  s += Import(kMacroLine, "TRI.MCR") + Import(kMv3Line, "TRI.MV3") + Import(kDigLine, "TRI.DIG") + ShotOf("back.png");
  s += "close\n" + Pause(300);
  const TRunResult run = Run(s);
  ASSERT_TRUE(run.finished);
  ASSERT_EQ(run.exitCode, 0);
  EXPECT_EQ(Transcript().find("noch nicht verf"), std::string::npos) << Transcript();

  // The macro file: three line entries round the triangle.
  const std::string script = (fs::path(TORV_SOURCE_DIR) / "tests/exchange/engraver_readback.py").string();
  const TContourCheck mcr = RunPythonScript(script, {"mcr", (dir / "TRI.MCR").string()});
  ASSERT_EQ(mcr.exitCode, 0) << mcr.out;
  std::vector<std::pair<double, double>> corners;
  for (const std::string& line : mcr.Lines()) {
    std::istringstream in(line);
    std::string word;
    double x1, y1, x2, y2;
    if (in >> word >> x1 >> y1 >> x2 >> y2 && word == "LI") {
      if (corners.empty()) corners.push_back({x1, y1});
      EXPECT_NEAR(corners.back().first, x1, 1e-9) << "one contour";
      corners.push_back({x2, y2});
    }
  }
  ASSERT_EQ(corners.size(), 4u) << mcr.out;
  EXPECT_NEAR(corners[3].first, corners[0].first, 1e-9);
  // The others read back by the same reader.
  const TContourCheck mv3 = RunPythonScript(script, {"mv3", (dir / "TRI.MV3").string()});
  EXPECT_EQ(mv3.exitCode, 0) << mv3.out;
  EXPECT_EQ(mv3.Lines().size(), 3u + 4u) << "the head and the triangle's four points";
  EXPECT_EQ(mv3.Lines().at(0), "0 0.0000 0.0000 0.0000") << "a flat drawing is 2D";
  const TContourCheck dig = RunPythonScript(script, {"dig", (dir / "TRI.DIG").string()});
  EXPECT_EQ(dig.exitCode, 0) << dig.out;
  EXPECT_EQ(dig.Lines().size(), 5u) << dig.out;
  const TContourCheck dot3 = RunPythonScript(script, {"dot3", (dir / "TRI.3").string()});
  EXPECT_EQ(dot3.exitCode, 0) << dot3.out;
  ASSERT_EQ(dot3.Lines().size(), 7u) << dot3.out;
  EXPECT_EQ(dot3.Lines().at(0), "head TRI");
  EXPECT_EQ(dot3.Lines().at(2).rfind("DA ", 0), 0u) << "the preselected flavour DC";

  // Each import appended the triangle again to layer 0: every corner at
  // least three more times (DIG to the hundredth).
  const std::vector<TFileRecord> layer0 = Records(dir / "Layer0.TMP");
  for (size_t c = 0; c < 3; ++c) {
    int seen = 0;
    for (const TFileRecord& r : layer0)
      if ((r.type == 10 || r.type == 11) && std::fabs(r.x - corners[c].first) < 0.006 &&
          std::fabs(r.y - corners[c].second) < 0.006)
        ++seen;
    EXPECT_GE(seen, 3) << "corner " << c;
  }
}

}  // namespace

}  // namespace drill_engraver_run_test

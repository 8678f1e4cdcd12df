// Drawings to and from drawing programs through the real menus, headless:
// "Datei > Importieren", "Alle ...", "EPS" of an Illustrator file that
// pstoedit's ps2ai made of hp2xx's EPS of a plot, then "Windows *.WMF" of a
// LibreOffice metafile; then "Datei > Grafik ausgeben" with the layer list's
// output button and the export menu's full list: "EPS *.EPS" (options form,
// file dialog) and "ASCII *.TXT" (file dialog); then the ASCII file
// imported back. Ghostscript renders the EPS inside its box; the ASCII file
// comes back as the drawing it was written from.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "dxf_import_session.h"
#include "milling_session.h"
#include "platform/files.h"
#include "support/contour_checker.h"
#include "support/eps_boxes.h"
#include "support/program_runner.h"

namespace drawing_programs_run_test {

namespace {

using namespace torvtest;
using namespace millingrun;

// "Datei > Importieren ... > Alle ..." and the full import list's rows.
const std::string kImportAll = Click(20, 8) + Click(70, 146) + Click(185, 214);
const std::string kImportEps = Click(315, 282);
const std::string kImportWmf = Click(315, 324);
const std::string kImportAscii = Click(315, 429);
// "Datei > Grafik ausgeben", the output button, the full export list's rows.
const std::string kGraphicOutput = Click(20, 8) + Click(60, 197);
const std::string kExportEps = Click(920, 276);
const std::string kExportAscii = Click(920, 423);

std::string Dos(const fs::path& p) { return plat::DosPathOf(p.string()); }
std::string Name(const TempFolder& home, const char* name) { return "text " + Dos(home.Path() / name) + "\n" + Pause(50); }

std::string SessionScript(const TempFolder& home) {
  std::string s = StartScript() + "wait 10\n";
  s += LayerBar(0);  // layer 0, ticked in the layer list from the start
  s += kImportAll + Shot(home, "importlist.png") + kImportEps + Shot(home, "epsdialog.png");
  s += Name(home, "PLOT.AI") + Key("Enter") + Shot(home, "eps.png");
  s += kImportAll + kImportWmf + Name(home, "BILD.WMF") + Key("Enter") + Shot(home, "wmf.png");
  s += kGraphicOutput + kOutput + kAllFormats + Shot(home, "exportlist.png") + kExportEps + Shot(home, "epsform.png");
  s += Key("F1") + Name(home, "ZEICHNUNG.EPS") + Key("Enter") + Shot(home, "epsdone.png") + Key("Esc") + Key("Esc");
  s += kGraphicOutput + kOutput + kAllFormats + kExportAscii + Name(home, "ZEICHNUNG.TXT") + Key("Enter");
  s += Shot(home, "asciidone.png") + Key("Esc") + Key("Esc");
  s += kImportAll + kImportAscii + Name(home, "ZEICHNUNG.TXT") + Key("Enter") + Shot(home, "ascii.png");
  s += "close\n" + Pause(300);
  return s;
}

class DrawingProgramsRun : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    home_ = ShippedHome();
    const fs::path h = home_->Path();
    WriteFile(h / "PLOT.PLT", "IN;SP1;PU0,0;PD4000,0,4000,4000,0,4000,0,0;PU1000,1000;PD3000,2000,2500,3500;PU;SP0;\n");
    made_ = RunProgram({"hp2xx", "-q", "-m", "eps", "-f", (h / "PLOT.EPS").string(), (h / "PLOT.PLT").string()}, {},
                       h, 30)
                    .exitCode == 0;
    const fs::path check = fs::path(TORV_SOURCE_DIR) / "tests/exchange/eps_check.py";
    made_ = made_ && RunPythonScript(check.string(), {"ai", (h / "PLOT.EPS").string(), (h / "PLOT.AI").string()})
                             .exitCode == 0;
    fs::copy_file(fs::path(TORV_FIXTURES_DIR) / "wmf" / "libreoffice.wmf", h / "BILD.WMF");
    run_ = RunHeadless(*home_, SessionScript(*home_));
  }
  // TORV_TRIAL_SHOTS=folder keeps the screenshots there.
  static void TearDownTestSuite() {
    if (home_ != nullptr) KeepTrialShots(home_->Path(), "", {".png", "transcript.txt"});
    home_.reset();
  }
  void SetUp() override {
    ASSERT_TRUE(made_) << "hp2xx and pstoedit (scripts/install-deps.sh) make the Illustrator file";
    ASSERT_TRUE(run_.finished);
    ASSERT_EQ(run_.exitCode, 0);
  }
  static std::vector<TFileRecord> Layer0() {
    const std::string bytes = ReadFile(home_->Path() / "Layer0.TMP");
    return ParseRecords(bytes, 0, bytes.size());
  }
  static inline std::unique_ptr<TempFolder> home_;
  static inline TRunResult run_;
  static inline bool made_ = false;
};

// The layer holds the plot's contours (a square and a line through three
// points), then the metafile's contours, then the same again from the
// ASCII file.
TEST_F(DrawingProgramsRun, TheImportsFillTheLayerAndTheAsciiFileComesBackEqual) {
  const std::vector<TFileRecord> records = Layer0();
  ASSERT_GT(records.size(), 20u);
  // The ASCII file's records begin with the layer record the export's
  // assembly wrote; before it stands the drawing as imported.
  const auto layerRecord = std::find_if(records.begin(), records.end(), [](const TFileRecord& r) { return r.type == 128; });
  ASSERT_NE(layerRecord, records.end()) << "the ASCII file was imported back";
  const std::vector<TFileRecord> drawing(records.begin(), layerRecord), back(layerRecord + 1, records.end());
  // The drawn contours: moves that draw nothing (the plot's pen-up moves
  // ps2ai keeps as lone starts) are not written by the export.
  auto drawn = [](const std::vector<TFileRecord>& all) {
    std::vector<TFileRecord> out;
    for (size_t i = 0; i < all.size(); ++i)
      if (all[i].type != 11 || (i + 1 < all.size() && all[i + 1].type == 10)) out.push_back(all[i]);
    return out;
  };
  const std::vector<TFileRecord> a = drawn(drawing), b = drawn(back);
  bool square = false;
  for (size_t i = 0; i + 4 < a.size(); ++i) {
    const double side = a[i + 1].x - a[i].x;
    square = square || (a[i].type == 11 && a[i + 1].type == 10 && side > 50 &&
                        std::fabs(a[i + 2].y - a[i + 1].y - side) < 0.05 && std::fabs(a[i + 4].x - a[i].x) < 0.05 &&
                        std::fabs(a[i + 4].y - a[i].y) < 0.05);
  }
  EXPECT_TRUE(square) << "the plot's square from the Illustrator file";
  ASSERT_GT(a.size(), 100u) << "the plot's and the metafile's contours";
  ASSERT_EQ(b.size(), a.size());
  for (size_t i = 0; i < a.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(b[i].type, a[i].type);
    EXPECT_NEAR(b[i].x, a[i].x, 0.0005);
    EXPECT_NEAR(b[i].y, a[i].y, 0.0005);
  }
  const std::string transcript = ReadFile(home_->Path() / "transcript.txt");
  EXPECT_EQ(transcript.find("msgbox|"), std::string::npos) << transcript;
}

// Ghostscript renders the exported EPS (after a prolog of the Illustrator
// operators) inside the box its header names.
TEST_F(DrawingProgramsRun, GhostscriptReadsTheExportedEps) {
  const fs::path check = fs::path(TORV_SOURCE_DIR) / "tests/exchange/eps_check.py";
  const TContourCheck run = RunPythonScript(check.string(), {"bbox", (home_->Path() / "ZEICHNUNG.EPS").string()});
  ASSERT_EQ(run.exitCode, 0) << run.out;
  const torvtest::TEpsBoxes boxes = torvtest::EpsBoxesOf(run);
  const std::vector<double>& header = boxes.header;
  const std::vector<double>& ink = boxes.ink;
  EXPECT_EQ(boxes.rc, 0) << run.out;
  ASSERT_EQ(header.size(), 4u) << run.out;
  ASSERT_EQ(ink.size(), 4u) << run.out;
  for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(ink[i], header[i], 1.0) << i << "\n" << run.out;
  EXPECT_GT(header[2] - header[0], 250.0) << "the 100 mm square and more";
}

// The imports run on the import road: the undo icon after the EPS and the
// WMF import gives back every layer file as the start left it (and without
// the undo, the imports change them).
TEST_F(DrawingProgramsRun, UndoAfterTheImportsRestoresTheLayers) {
  const std::string undo = Click(437, 37);
  std::map<std::string, std::string> files[3];
  for (int k = 0; k < 3; ++k) {
    TempFolder home;
    CopyShippedFiles(home.Path());
    for (const char* name : {"PLOT.AI", "BILD.WMF"}) fs::copy_file(home_->Path() / name, home.Path() / name);
    // 0: the start alone; 1: the imports; 2: the imports, each undone.
    std::string script = StartScript() + LayerBar(0);
    if (k > 0) {
      script += kImportAll + kImportEps + Name(home, "PLOT.AI") + Key("Enter") + (k == 2 ? undo + Pause(100) : "");
      script += kImportAll + kImportWmf + Name(home, "BILD.WMF") + Key("Enter") + (k == 2 ? undo + Pause(100) : "");
    }
    ASSERT_EQ(RunHeadless(home, script + "close\n" + Pause(300)).exitCode, 0) << k;
    files[k] = dxfsession::WorkFiles(home.Path());
    const std::string transcript = ReadFile(home.Path() / "transcript.txt");
    EXPECT_EQ(transcript.find("msgbox|"), std::string::npos) << k << transcript;
  }
  ASSERT_FALSE(files[0].empty());
  EXPECT_FALSE(files[1] == files[0]) << "the imports wrote into the layers";
  EXPECT_TRUE(files[2] == files[0]) << "the undo gave every layer back";
}

}  // namespace

}  // namespace drawing_programs_run_test

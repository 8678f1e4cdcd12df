// The DXF export through the real menus, headless: a closed polyline and an
// open one drawn in layer 0, then "Datei > Grafik ausgeben" with the layer
// list's output button, the export menu's full list, "DXF *.DXF", the file
// dialog and the settings form: once as lines with 8 decimals, once as
// polylines, once with the form cancelled. python3-ezdxf reads both files
// back; their coordinates are the drawing's points, and block 21 keeps the
// last settings. Then the export helper window from the full list, and the
// hand-over targets on the export icon's middle button with one chosen.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "frame/param_file.h"
#include "milling_session.h"
#include "platform/files.h"
#include "support/contour_checker.h"
#include "support/program_runner.h"

namespace dxf_export_run_test {

namespace {

using namespace torvtest;
using namespace millingrun;

const TPixel kClosed[] = {{250, 600}, {550, 600}, {500, 300}, {270, 350}};
const TPixel kOpen[] = {{150, 150}, {350, 120}, {550, 160}};

inline const std::string kGraphicOutput = Click(20, 8) + Click(60, 197);  // "Datei > Grafik ausgeben"
const std::string kDxfEntry = Click(920, 381);    // "DXF *.DXF" in the full list

std::string Dos(const fs::path& p) { return plat::DosPathOf(p.string()); }

std::string SessionScript(const TempFolder& home) {
  std::string s = StartScript() + "wait 10\n";
  // Layer 0 (the layer bar's first row), ticked in the layer list from the start.
  s += Click(10, 61) + DrawClosedPolyline(kClosed);
  s += Click(700, 560, "right");  // ends the command
  s += DrawOpenPolyline(kOpen) + Shot(home, "drawn.png");
  // Lines and arcs, 8 decimals.
  s += kGraphicOutput + Shot(home, "layers.png") + kOutput + Shot(home, "exportmenu.png");
  s += kAllFormats + Shot(home, "formats.png") + kDxfEntry + Shot(home, "dialog.png");
  s += "text " + Dos(home.Path() / "LINIEN") + "\n" + Pause(50) + Key("Enter") + Shot(home, "form.png");
  s += Typed("8") + Shot(home, "choice.png") + Key("Enter") + Shot(home, "after.png");
  s += Key("Esc") + Key("Esc");
  // Polylines: the second option of the dropped list.
  s += kGraphicOutput + kOutput + kAllFormats + kDxfEntry;
  s += "text " + Dos(home.Path() / "POLY") + "\n" + Pause(50) + Key("Enter");
  s += Key("Enter") + Key("Down") + Shot(home, "down.png") + Key("Enter") + Shot(home, "poly.png");
  s += Key("Esc") + Key("Esc");
  // The form cancelled: nothing is written.
  s += kGraphicOutput + kOutput + kAllFormats + kDxfEntry;
  s += "text " + Dos(home.Path() / "NICHTS") + "\n" + Pause(50) + Key("Enter") + Key("Esc") + Shot(home, "cancel.png");
  s += Key("Esc") + Key("Esc");
  // The export helper window from the full list, and the hand-over targets
  // on the export icon's middle button.
  s += kGraphicOutput + kOutput + kAllFormats + Click(920, 675) + Shot(home, "helper.png");
  s += Key("Esc") + Key("Esc") + Key("Esc");
  s += Click(537, 37, "middle") + Shot(home, "targets.png") + Click(600, 74) + Shot(home, "page.png") + Key("Esc");
  s += "close\n" + Pause(300);
  return s;
}

struct TEntity {
  std::string kind, layer;
  std::vector<double> values;
};

std::vector<TEntity> ReadBack(const fs::path& file, std::string& audit) {
  const fs::path script = fs::path(TORV_SOURCE_DIR) / "tests/exchange/dxf_readback.py";
  const TContourCheck run = RunPythonScript(script.string(), {file.string()});
  EXPECT_EQ(run.exitCode, 0) << run.out;
  std::vector<TEntity> out;
  for (const std::string& line : run.Lines()) {
    std::istringstream in(line);
    TEntity e;
    in >> e.kind;
    if (e.kind == "AUDIT") {
      audit = line;
      continue;
    }
    in >> e.layer;
    double v = 0;
    while (in >> v) e.values.push_back(v);
    out.push_back(e);
  }
  return out;
}

class DxfExportRun : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    home_ = ShippedHome();
    run_ = RunHeadless(*home_, SessionScript(*home_));
  }
  // TORV_TRIAL_SHOTS=folder keeps the screenshots there.
  static void TearDownTestSuite() {
    if (home_ != nullptr) KeepTrialShots(home_->Path(), "", {".png", ".txt"});
    home_.reset();
  }
  void SetUp() override {
    ASSERT_TRUE(run_.finished);
    ASSERT_EQ(run_.exitCode, 0);
  }
  // The contours of layer 0 as the drawing holds them.
  static std::vector<TContour> Drawn() {
    const std::string bytes = ReadFile(home_->Path() / "Layer0.TMP");
    return Contours(ParseRecords(bytes, 0, bytes.size()));
  }
  static std::unique_ptr<TempFolder> home_;
  static TRunResult run_;
};
std::unique_ptr<TempFolder> DxfExportRun::home_;
TRunResult DxfExportRun::run_;

TEST_F(DxfExportRun, LinesReadBackAsTheDrawnContours) {
  const std::vector<TContour> drawn = Drawn();
  ASSERT_EQ(drawn.size(), 2u);
  std::string audit;
  const std::vector<TEntity> got = ReadBack(home_->Path() / "LINIEN.DXF", audit);
  EXPECT_EQ(audit, "AUDIT 0 0");
  std::vector<TEntity> expected;
  for (const TContour& c : drawn)
    for (size_t i = 0; i + 1 < c.size(); ++i) expected.push_back({"LINE", "0", {c[i].x, c[i].y, c[i + 1].x, c[i + 1].y}});
  ASSERT_EQ(got.size(), expected.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].kind, "LINE") << i;
    EXPECT_EQ(got[i].layer, "0") << i;
    ASSERT_EQ(got[i].values.size(), 4u);
    // The default arc tolerance of block 0 is on: lines and arcs are written
    // from the fitted copy, whose points the fitter first puts on a 0.001 grid.
    for (size_t k = 0; k < 4; ++k) {
      const double snapped = double(float(std::round(expected[i].values[k] * 1000.0) / 1000.0));
      EXPECT_NEAR(got[i].values[k], snapped, 1e-6) << i << " " << k;
    }
  }
  const std::string text = ReadFile(home_->Path() / "LINIEN.DXF");
  EXPECT_NE(text.find(" 10\r\n"), std::string::npos);
  const size_t at = text.find(" 10\r\n") + 5;
  const std::string number = text.substr(at, text.find('\r', at) - at);
  EXPECT_EQ(number.size() - number.find('.') - 1, 8u) << number;
}

TEST_F(DxfExportRun, PolylinesReadBackWithEveryPointAndBlock21KeepsTheSettings) {
  const std::vector<TContour> drawn = Drawn();
  std::string audit;
  const std::vector<TEntity> got = ReadBack(home_->Path() / "POLY.DXF", audit);
  EXPECT_EQ(audit, "AUDIT 0 0");
  std::vector<TContour> read;
  for (const TEntity& e : got) {
    if (e.kind == "POLYLINE") read.emplace_back();
    if (e.kind == "VERTEX" && !read.empty()) read.back().push_back({e.values[0], e.values[1]});
  }
  ASSERT_EQ(read.size(), drawn.size());
  for (size_t c = 0; c < drawn.size(); ++c) {
    ASSERT_EQ(read[c].size(), drawn[c].size()) << c;
    for (size_t i = 0; i < drawn[c].size(); ++i) {
      EXPECT_NEAR(read[c][i].x, drawn[c][i].x, 1e-6);
      EXPECT_NEAR(read[c][i].y, drawn[c][i].y, 1e-6);
    }
  }
  // Block 21 of the settings file: 8 decimals, polylines.
  const std::string par = ReadFile(home_->Path() / "TORV.PAR");
  const size_t block = size_t(GetParamBlockOffset(21));
  ASSERT_GT(par.size(), block + 282);
  EXPECT_EQ(int(uint8_t(par[block + 281])), 8);
  EXPECT_EQ(int(uint8_t(par[block + 282])), 2);
}

// The helper window and the target menu open from the menus; the target
// chosen ("isel - Editask") is kept in block 14.
TEST_F(DxfExportRun, TheHelperWindowAndTheTargetMenuOpenAndTheTargetIsKept) {
  const std::string transcript = ReadFile(home_->Path() / "transcript.txt");
  EXPECT_EQ(transcript.find("msgbox|"), std::string::npos) << transcript;
  const std::string par = ReadFile(home_->Path() / "TORV.PAR");
  const size_t target = size_t(GetParamBlockOffset(14)) + 1582;
  ASSERT_GT(par.size(), target + 1);
  EXPECT_EQ(int(uint8_t(par[target])) | int(uint8_t(par[target + 1])) << 8, 1);
}

TEST_F(DxfExportRun, ACancelledFormWritesNothing) {
  EXPECT_FALSE(fs::exists(home_->Path() / "NICHTS.DXF"));
  EXPECT_FALSE(fs::exists(home_->Path() / "NICHTS"));
}

}  // namespace

}  // namespace dxf_export_run_test

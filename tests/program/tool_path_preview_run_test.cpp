// The tool-path preview through the real menus, headless: layer 0 holds a
// 100 x 60 rectangle with two contours inside, each with a hole; "Module >
// Werkzeugvorschau" shows the layer's statistics box; "Bearbeiten" machines
// it by a method of two tool rows (tip radii 0.5 and 1.5, method '2') with
// the rest cleared by hatch lines ('Z'); "Bahnen in Layer" copies the path
// layers into layer 20; "Exportieren" writes them as ".LG1"; leaving the
// preview removes its path list and empties the export file; "Datei >
// Direkt fräsen" of layer 20 in dialect 58. gcode-toolpath reads the program
// back: the cuts of each tool lie at its radius from the contours, the
// clearing lines inside the last row's path, and no cut crosses a contour.
// python3-numpy reads the ".LG1" file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <sstream>
#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "frame/param_file.h"
#include "milling_session.h"
#include "preview_session.h"
#include "machine/nc_gcode_reader.h"
#include "support/contour_checker.h"
#include "support/param_bytes.h"
#include "support/program_runner.h"
#include "support/record_bytes.h"

namespace tool_path_preview_run_test {

namespace {

using namespace torvtest;
using namespace millingrun;
using namespace previewrun;

constexpr float kSmallTip = 0.5f, kLargeTip = 1.5f;

// The contours: the rectangle, a square with a square hole, an octagon with a
// square hole.
std::vector<TContour> DrawnContours() {
  std::vector<TContour> c;
  c.push_back({{0, 0}, {100, 0}, {100, 60}, {0, 60}, {0, 0}});
  c.push_back({{15, 15}, {40, 15}, {40, 45}, {15, 45}, {15, 15}});
  c.push_back({{22, 22}, {33, 22}, {33, 38}, {22, 38}, {22, 22}});
  TContour octagon;
  for (int k = 0; k <= 8; ++k) {
    const double a = 2 * M_PI * (k % 8) / 8 + M_PI / 8;
    octagon.push_back({70 + 16 * std::cos(a), 30 + 16 * std::sin(a)});
  }
  c.push_back(octagon);
  c.push_back({{65, 25}, {75, 25}, {75, 35}, {65, 35}, {65, 25}});
  return c;
}

// Tools 0 (tip radius 0.5) and 1 (1.5) in the tool table; the method of rows
// 0 and 1 with method '2', clearing 'Z' at 0 degrees, ground 'S',
// direction 'V'; the layout area -10 .. 110 x -10 .. 70.
void PrepareFolder(const fs::path& home) {
  TToolRecord small = MakeTool("Fraeser 1 mm", 3, true);
  small.tipRadius = kSmallTip;
  small.shankRadius = kSmallTip;
  TToolRecord large = MakeTool("Fraeser 3 mm", 4, true);
  large.tipRadius = kLargeTip;
  large.shankRadius = kLargeTip;
  large.changeStation = 2;
  // The tool of layer 20, which the output checks before it reads the blocks' own tools.
  TToolRecord layerTool = large;
  layerTool.changeStation = 3;
  PutToolTable(home, {{0, small}, {1, large}, {20, layerTool}});
  PutMethodRows(home, 2, 'Z');
  PutLayoutArea(home, -10, -10, 110, 70);
  WriteFile(home / "Layer0.TMP", LayerBytes(DrawnContours()));
}

// Layer 0 current, "Module > Werkzeugvorschau", "Bearbeiten" with the method
// as stored (F1), "Bahnen in Layer" into layer 20, "Exportieren" as
// "EXPORT.LG1" (the lift options confirmed as they are), the export menus
// closed, "Vorschau beenden".
std::string PreviewScript(const fs::path& shots) {
  std::string s = StartScript() + "wait 10\n" + Click(10, 61);
  s += Click(420, 8) + Click(450, 27 + 17 * 6) + ShotTo(shots, "1-preview.png");
  s += SideItem(0) + ShotTo(shots, "2-method.png") + Key("F1") + ShotTo(shots, "3-machined.png");
  s += SideItem(1) + Click(860, 138) + ShotTo(shots, "4-copied.png");
  s += SideItem(2) + Click(965, 178) + Click(935, 225) + "text EXPORT.LG1\n" + Pause(50) + Key("Enter") + Key("F1");
  s += Key("Esc") + Key("Esc") + ShotTo(shots, "5-exported.png") + SideItem(17) + ShotTo(shots, "6-left.png");
  return s + "close\n" + Pause(300);
}

// --- geometry of the checks ----------------------------------------------------------------------

// Even-odd inside of all contours: inside the rectangle and outside the two
// islands, or inside an island's hole.
bool InsidePocket(const std::vector<TContour>& contours, TPt p) {
  bool inside = false;
  for (const TContour& c : contours)
    for (size_t i = 0; i + 1 < c.size(); ++i) {
      const TPt a = c[i], b = c[i + 1];
      if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y)) inside = !inside;
    }
  return inside;
}

bool SegmentsCross(TPt a, TPt b, TPt c, TPt d) {
  const auto cross = [](TPt o, TPt p, TPt q) { return (p.x - o.x) * (q.y - o.y) - (p.y - o.y) * (q.x - o.x); };
  const double d1 = cross(c, d, a), d2 = cross(c, d, b), d3 = cross(a, b, c), d4 = cross(a, b, d);
  return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}


// --- the session, run once for all tests -------------------------------------------------------

class ToolPathPreviewRun : public PreviewSuite<ToolPathPreviewRun> {
 protected:
  static void SetUpTestSuite() {
    const fs::path shots = StartWithPreview(PrepareFolder, PreviewScript);
    previewListLeft_ = fs::exists(home_->Path() / "VekARH0.TMP");
    exportFileSize_ = fs::exists(home_->Path() / "VekAR1.TMP") ? int64_t(fs::file_size(home_->Path() / "VekAR1.TMP")) : -1;
    milling_ = RunHeadless(*home_, DirectMillingOfLayer20Script(shots));
  }
  static std::vector<TFileRecord> Layer(int n) {
    const std::string bytes = ReadFile(home_->Path() / ("Layer" + std::to_string(n) + ".TMP"));
    return ParseRecords(bytes, 0, bytes.size());
  }
  static bool previewListLeft_;
  static int64_t exportFileSize_;
};
bool ToolPathPreviewRun::previewListLeft_ = true;
int64_t ToolPathPreviewRun::exportFileSize_ = -1;

TEST_F(ToolPathPreviewRun, LeavingRemovesThePathListAndEmptiesTheExportFile) {
  EXPECT_FALSE(previewListLeft_);
  EXPECT_EQ(exportFileSize_, 0);
  // Nothing was refused on the way.
  const std::string transcript = ReadFile(home_->Path() / "transcript.txt");
  EXPECT_EQ(transcript.find("msgbox|"), std::string::npos) << transcript;
}

TEST_F(ToolPathPreviewRun, TheStatisticsBoxCountsTheLayer) {
  // The box at the top left of the graphic area lists layer 0: 29 points, 5
  // closed contours, no open one; its lines are drawn over the empty view.
  const fs::path shots = TrialShotsFolder(home_->Path());
  const TPicture pic = ReadPng(shots / "1-preview.png");
  ASSERT_GT(pic.width, 0);
  EXPECT_GT(CountDark(pic, 40, 105, 340, 170), 200);
}

TEST_F(ToolPathPreviewRun, TheLayerHoldsTheCopiedPathsOfBothTools) {
  const std::vector<TFileRecord> layer = Layer(20);
  ASSERT_GT(layer.size(), 100u);
  int headers = 0, ends = 0;
  for (const TFileRecord& r : layer) {
    headers += r.type == 1;
    ends += r.type == 9;
  }
  EXPECT_EQ(headers, 3) << "rows 0 and 1 and the clearing";
  EXPECT_EQ(ends, 3);
}

TEST_F(ToolPathPreviewRun, TheLg1FileCarriesTheLayoutAreaAndTrueCounts) {
  const TContourCheck check = RunPythonScript(
      (fs::path(TORV_SOURCE_DIR) / "tests" / "program" / "check_lg1.py").string(),
      {(home_->Path() / "EXPORT.LG1").string()});
  ASSERT_EQ(check.exitCode, 0) << check.out;
  int blocks = 0;
  for (const std::string& line : check.Lines()) {
    if (line.rfind("block ", 0) != 0) continue;
    ++blocks;
    std::istringstream in(line.substr(6));
    double x1, y1, x2, y2;
    long count, actual, maxType;
    in >> x1 >> y1 >> x2 >> y2 >> count >> actual >> maxType;
    EXPECT_EQ(x1, -10.0) << line;
    EXPECT_EQ(y1, -10.0) << line;
    EXPECT_EQ(x2, 110.0) << line;
    EXPECT_EQ(y2, 70.0) << line;
    EXPECT_EQ(maxType, 5) << line;
    EXPECT_EQ(count, actual) << line;
  }
  EXPECT_EQ(blocks, 3) << check.out;
}

TEST_F(ToolPathPreviewRun, TheProgramCutsAtEachToolsRadiusAndNeverAcrossAContour) {
  const std::vector<TContour> drawn = DrawnContours();
  std::string out;
  fs::path program;
  for (const auto& entry : fs::directory_iterator(home_->Path()))
    if (entry.path().filename().string().rfind("D58", 0) == 0) program = entry.path();
  ASSERT_FALSE(program.empty()) << "no program D58";
  const std::vector<TToolMove> moves = ReadToolMoves(program, out);
  ASSERT_GT(moves.size(), 100u) << out;
  constexpr double kChord = 0.02;  // the offset's chord error and the output's rounding
  std::map<int, int> atRadius;     // cut ends of each tool at its own radius
  std::map<int, int> cuts;
  int clearing = 0;
  TPt last{0, 0};
  for (const TToolMove& m : moves) {
    const TPt to{m.x, m.y};
    const bool moving = std::hypot(to.x - last.x, to.y - last.y) > 1e-6;
    if (m.motion != "G0" && moving && m.z < 0) {
      ++cuts[m.tool];
      for (const TContour& c : drawn)
        for (size_t i = 0; i + 1 < c.size(); ++i)
          EXPECT_FALSE(SegmentsCross(last, to, c[i], c[i + 1]))
              << "the cut from " << last.x << " " << last.y << " to " << to.x << " " << to.y << " crosses a contour";
      EXPECT_TRUE(InsidePocket(drawn, to)) << "cut to " << to.x << " " << to.y << " outside the pocket";
      const double d = Distance(to, drawn);
      // The first tool (tip radius 0.5) only runs its row; the second (1.5)
      // runs its row and the clearing inside it.
      const double radius = m.tool == 1 ? kSmallTip : kLargeTip;
      if (m.tool == 1) {
        EXPECT_NEAR(d, radius, kChord) << "tool 1 at " << to.x << " " << to.y;
      } else {
        EXPECT_GE(d, radius - kChord) << "tool " << m.tool << " at " << to.x << " " << to.y;
      }
      if (std::fabs(d - radius) <= kChord) ++atRadius[m.tool];
      else if (m.tool != 1) ++clearing;
    }
    last = to;
  }
  ASSERT_EQ(cuts.size(), 2u) << out.substr(0, 2000);
  EXPECT_GT(atRadius[1], 30);
  EXPECT_GT(atRadius[2], 30);
  EXPECT_GT(clearing, 50) << "the clearing lines";
}

}  // namespace

}  // namespace tool_path_preview_run_test

// Special deep cutting through the real menus, headless: layer 0 holds a
// 60 x 30 rectangle with a 20 x 10 island; the navigation's "Stempel" guide
// opens the extended tool-path preview from its preview step; "Spez.
// Tiefschnitt" with the stored values (flat tool 1.5, height 5, 2 per pass,
// wall angle 10, plunge angle 45, clearing 'Z' at the last pass) is
// confirmed; "Bahnen in Layer" copies the passes into layer 20; the path
// layers are repeated in a row and a grid (the copies follow the serpentine
// order, the second row of the grid from right to left); "Datei >
// Direkt fräsen" of layer 20 in dialect 58. gcode-toolpath reads the program
// back: the passes end at Z -2, -4 and -5, the wall of each level lies at
// tan(10 degrees) x depth + 1.5 from the contours, ramps join the levels and
// clearing lines are cut only at -5. A second visit through the guide
// switches a path layer off in the path layer dialog and deletes the path
// layers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "frame/param_file.h"
#include "milling_session.h"
#include "preview_session.h"
#include "paths/compensation_settings.h"
#include "support/contour_checker.h"
#include "support/param_bytes.h"
#include "support/program_runner.h"
#include "support/record_bytes.h"

namespace deep_cutting_run_test {

namespace {

using namespace torvtest;
using namespace millingrun;
using script::Typed;
using namespace previewrun;

constexpr float kTipWidth = 1.5f;
constexpr double kAngle = 10.0;

std::vector<TContour> DrawnContours() {
  return {{{0, 0}, {60, 0}, {60, 30}, {0, 30}, {0, 0}}, {{20, 10}, {40, 10}, {40, 20}, {20, 20}, {20, 10}}};
}

// Tool 0 (and the tool of layer 20): a flat cutter of tip radius 1.5; the
// deep cutting values in the compensation block; the layout area -10 .. 70
// x -10 .. 40.
void PrepareFolder(const fs::path& home) {
  TToolRecord flat = MakeTool("Fraeser 3 mm", 3, true);
  flat.tipRadius = kTipWidth;
  flat.shankRadius = kTipWidth;
  PutToolTable(home, {{0, flat}, {20, flat}});

  const std::string par = ReadFile(home / "TORV.PAR");
  TCompensationSettings s;
  ASSERT_LE(size_t(GetParamBlockOffset(kCompensationBlock)) + sizeof s, par.size());
  std::memcpy(&s, &par[size_t(GetParamBlockOffset(kCompensationBlock))], sizeof s);
  s.deepCutTool = 0;
  s.deepCutDepth = 5;
  s.deepCutAngle = float(kAngle);
  s.deepCutPassDepth = 2;
  s.deepCutPasses = 3;
  s.deepCutSetLast = 1;
  s.deepCutTipWidth = kTipWidth;
  s.deepCutTipOffset = 0;
  s.deepCutPlungeAngle = 45;
  s.deepCutClearing = 'Z';
  s.deepCutClearWhen = 2;
  s.deepCutDirection = 'E';
  s.checkCrossings = 0;
  PutParamBytes(home, kCompensationBlock, 0, &s, sizeof s);

  PutLayoutArea(home, -10, -10, 70, 40);
  WriteFile(home / "Layer0.TMP", LayerBytes(DrawnContours()));
}

// Layer 0 current; "Extras > Navigation", the chooser's third guide
// ("Stempel"); "next" eight times to its preview step, which opens the
// extended preview; "Spez. Tiefschnitt" confirmed with "OK" (the popup's
// eleventh row); "Bahnen in Layer" into layer 20; "Vorschau beenden"; the
// guide closed with the right button.
std::string PreviewScript(const fs::path& shots) {
  std::string s = StampGuidePreview(ShotTo(shots, "1-guide.png")) + ShotTo(shots, "2-preview.png");
  // The popup opens 32 pixels above the clicked line; "OK" is its eleventh row.
  const int popupTop = 76 + 17 * 3 - 32;
  s += SideItem(3) + ShotTo(shots, "3-dialog.png") + Click(1000, popupTop + 4 + 24 + 10 * 21 + 10) + Pause(300);
  s += ShotTo(shots, "4-cut.png");
  s += SideItem(10) + Click(860, 138) + ShotTo(shots, "5-copied.png");
  // The path layers repeated: a row of two 100 apart ("Bahnen in Reihe":
  // count, dx, dy), then a grid of 3 x 2 at 200 x 60 ("Bahnen als Raster").
  s += SideItem(7) + Typed("2") + Typed("100") + Typed("0");
  s += SideItem(8) + Typed("3") + Typed("2") + Typed("200") + Typed("60") + ShotTo(shots, "5b-arrays.png");
  s += SideItem(24) + ShotTo(shots, "6-left.png") + Click(500, 600, "right");
  return s + "close\n" + Pause(300);
}

// The navigation again in a new session: the chooser, "Stempel" and its
// preview step open the extended preview again; "Bahnlayer wählen" with path layer 0 switched off (the
// titled list at the top left, first row) and "OK" (its fifteenth row);
// "Bahnlayer löschen" answered with yes; "Vorschau beenden".
std::string LayerChoiceScript(const fs::path& shots) {
  std::string s = StampGuidePreview(ShotTo(shots, "9-guide.png")) + ShotTo(shots, "10-preview.png");
  s += SideItem(5) + Click(30, 54) + Pause(100) + ShotTo(shots, "11-choice.png") + Click(30, 54 + 21 * 14) + Pause(100);
  s += SideItem(6) + ShotTo(shots, "12-ask.png") + Key("y") + ShotTo(shots, "13-deleted.png");
  s += SideItem(24) + Click(500, 600, "right");
  return s + "close\n" + Pause(300);
}

class DeepCuttingRun : public PreviewSuite<DeepCuttingRun> {
 protected:
  static void SetUpTestSuite() {
    const fs::path shots = StartWithPreview(PrepareFolder, PreviewScript);
    previewTranscript_ = ReadFile(home_->Path() / "transcript.txt");
    milling_ = RunHeadless(*home_, DirectMillingOfLayer20Script(shots));
    // What the arrays left in the path layers, before they are deleted.
    for (const auto& entry : fs::directory_iterator(home_->Path())) {
      const std::string name = entry.path().filename().string();
      if (name.rfind("WLayer", 0) == 0) pathLayersBefore_[name] = ReadFile(entry.path());
    }
    choice_ = RunHeadless(*home_, LayerChoiceScript(shots));
  }
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(PreviewSuite::SetUp());
    ASSERT_TRUE(choice_.finished);
    ASSERT_EQ(choice_.exitCode, 0);
  }
  static TRunResult choice_;
  static std::map<std::string, std::string> pathLayersBefore_;
  static std::string previewTranscript_;
};
TRunResult DeepCuttingRun::choice_;
std::map<std::string, std::string> DeepCuttingRun::pathLayersBefore_;
std::string DeepCuttingRun::previewTranscript_;

TEST_F(DeepCuttingRun, TheLayerHoldsOneBlockPerPass) {
  const std::string bytes = ReadFile(home_->Path() / "Layer20.TMP");
  const std::vector<TFileRecord> layer = ParseRecords(bytes, 0, bytes.size());
  int headers = 0, ends = 0;
  for (const TFileRecord& r : layer) {
    headers += r.type == 1;
    ends += r.type == 9;
  }
  EXPECT_EQ(headers, 3) << "passes at 2, 4 and 5";
  EXPECT_EQ(ends, 3);
  // The preview session asked and refused nothing.
  EXPECT_EQ(previewTranscript_.find("msgbox|"), std::string::npos) << previewTranscript_;
}

// The row of two, then the 3 x 2 grid of that row: twelve copies of each
// path in six columns 100 apart and two rows 60 apart, each copy holding
// the same number of paths.
TEST_F(DeepCuttingRun, TheRowAndTheGridRepeatThePathLayers) {
  std::vector<TFileRecord> w0;
  for (const auto& [name, bytes] : pathLayersBefore_) {
    const std::string number = name.substr(6, name.find('.') - 6);
    if (number.find_first_not_of(" 0") == std::string::npos) w0 = ParseRecords(bytes, 0, bytes.size());
  }
  ASSERT_GT(w0.size(), 12u) << "path layer 0";
  std::map<std::pair<int, int>, int> cells;
  std::vector<std::pair<int, int>> runs;  // the cells of the paths in file order, repeats merged
  for (size_t i = 0; i < w0.size(); ++i) {
    const TFileRecord& r = w0[i];
    // A block's tool header (twelve records from its type 1) holds no path.
    if (r.type == 1) i += 11;
    if (r.type != 11) continue;
    // Each copy around the layout area's centre (30, 15): the walls and the
    // clearing outside them stay in the layout area (80 x 50).
    const int column = int(std::lround((r.x - 30) / 100)), row = int(std::lround((r.y - 15) / 60));
    const double x = double(r.x) - 100 * column - 30, y = double(r.y) - 60 * row - 15;
    EXPECT_TRUE(std::fabs(x) <= 40.01 && std::fabs(y) <= 25.01) << r.x << " " << r.y;
    ++cells[{column, row}];
    if (runs.empty() || runs.back() != std::make_pair(column, row)) runs.emplace_back(column, row);
  }
  // The copies follow each other as the serpentine grid places them: the
  // first row from left to right, the second from right to left; each grid
  // copy holds the row of two (columns 2k and 2k + 1) in its own order.
  const std::vector<std::pair<int, int>> serpentine = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0},
                                                       {4, 1}, {5, 1}, {2, 1}, {3, 1}, {0, 1}, {1, 1}};
  EXPECT_EQ(runs, serpentine);
  ASSERT_EQ(cells.size(), 12u);
  for (const auto& [cell, starts] : cells) {
    EXPECT_GE(cell.first, 0);
    EXPECT_LE(cell.first, 5);
    EXPECT_GE(cell.second, 0);
    EXPECT_LE(cell.second, 1);
    EXPECT_EQ(starts, cells.begin()->second) << cell.first << " " << cell.second;
  }
}

// The path layer dialog stores path layer 0 switched off (block 7 byte 54);
// deleting the path layers leaves none of them with paths.
TEST_F(DeepCuttingRun, TheLayerChoiceIsStoredAndDeletingEmptiesThePathLayers) {
  const std::string par = ReadFile(home_->Path() / "TORV.PAR");
  TCompensationSettings s;
  ASSERT_LE(size_t(GetParamBlockOffset(kCompensationBlock)) + sizeof s, par.size());
  std::memcpy(&s, &par[size_t(GetParamBlockOffset(kCompensationBlock))], sizeof s);
  EXPECT_EQ(s.pathLayerUsed[0], 0) << "path layer 0 switched off";
  const std::string transcript = ReadFile(home_->Path() / "transcript.txt");
  EXPECT_NE(transcript.find("msgbox|TORV|Alle Bahnlayer l"), std::string::npos) << "the question before deleting";
  int filled = 0;
  for (const auto& [name, bytes] : pathLayersBefore_) filled += bytes.size() > 12 * 13;
  EXPECT_GT(filled, 0) << "the passes were in the path layers";
  for (const auto& entry : fs::directory_iterator(home_->Path())) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("WLayer", 0) != 0) continue;
    const std::string bytes = ReadFile(entry.path());
    int points = 0;
    for (const TFileRecord& r : ParseRecords(bytes, 0, bytes.size())) points += r.type == 10 || r.type == 12;
    EXPECT_EQ(points, 0) << name;
  }
}

TEST_F(DeepCuttingRun, TheProgramCutsEachLevelAtItsWallAndClearsOnlyAtTheLast) {
  const std::vector<TContour> drawn = DrawnContours();
  fs::path program;
  for (const auto& entry : fs::directory_iterator(home_->Path()))
    if (entry.path().filename().string().rfind("D58", 0) == 0) program = entry.path();
  ASSERT_FALSE(program.empty()) << "no program D58";
  std::string out;
  const std::vector<TToolMove> moves = ReadToolMoves(program, out);
  ASSERT_GT(moves.size(), 50u) << out;
  // The output's rounding below the wall; above it the chord error of the
  // rounded corners, whose points lie outside the arc by up to 0.05.
  constexpr double kChord = 0.03, kArcChord = 0.06;
  std::map<long, int> atWall, clearing;
  int ramps = 0;
  std::set<long> levels;
  TToolMove last;
  for (const TToolMove& m : moves) {
    const double dxy = std::hypot(m.x - last.x, m.y - last.y);
    if (m.motion != "G0" && m.z < -1e-6 && dxy > 1e-6) {
      if (std::fabs(m.z - last.z) > 1e-4) {
        // A ramp: down while moving along the path, never below the deepest level.
        ++ramps;
        EXPECT_GE(m.z, -5.0 - 1e-3) << m.x << " " << m.y;
      } else {
        const long level = std::lround(m.z * 1000);
        levels.insert(level);
        const double wall = std::tan(kAngle * M_PI / 180) * -m.z + kTipWidth;
        const double d = Distance(TPt{m.x, m.y}, drawn);
        EXPECT_GE(d, wall - kChord) << "at z " << m.z << ": " << m.x << " " << m.y;
        if (d <= wall + kArcChord) ++atWall[level];
        else ++clearing[level];
      }
    }
    last = m;
  }
  EXPECT_EQ(levels, (std::set<long>{-5000, -4000, -2000})) << out.substr(0, 2000);
  for (long level : {-2000L, -4000L, -5000L}) EXPECT_GT(atWall[level], 8) << "the walls at " << level;
  EXPECT_EQ(clearing[-2000], 0);
  EXPECT_EQ(clearing[-4000], 0);
  EXPECT_GT(clearing[-5000], 20) << "the clearing lines at the last level";
  EXPECT_GT(ramps, 0) << "a plunge of 45 degrees ramps into each level";
}

}  // namespace

}  // namespace deep_cutting_run_test

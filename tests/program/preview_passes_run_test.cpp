// The pass table and the island engraving of the extended tool-path
// preview through the real menus, headless: layer 0 holds a 60 x 30
// rectangle with a 20 x 10 island; the navigation's "Stempel" guide opens
// the extended preview from its preview step; "Bearbeiten" machines the
// path list by the stored method (one row, tool 0 of tip radius 0.5, no
// clearing); "Tiefenzustellung" gets 3 passes for path layer 0 typed into
// its first cell; "Inselgravur" engraves the list in mode 0 (distance
// sampling) by a V-shaped profile; "Bahnen in Layer" copies the path
// layers into layer 20 and "Datei > Direkt fräsen" mills it in dialect 58.
// The table's entries are stored in parameter block 43; gcode-toolpath
// reads the program back: the row's path is cut at a third, two thirds and
// the whole of the tool's depth, at the tool's radius from the contours at
// every level. python3-shapely checks every engraved point's depth against
// the profile at its distance from the nearest contour.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "frame/param_file.h"
#include "machine/nc_gcode_reader.h"
#include "milling_session.h"
#include "preview_session.h"
#include "paths/compensation_settings.h"
#include "paths/path_layer_passes.h"
#include "support/contour_checker.h"
#include "support/param_bytes.h"
#include "support/program_runner.h"
#include "support/record_bytes.h"

namespace preview_passes_run_test {

namespace {

using namespace torvtest;
using namespace millingrun;
using script::Typed;
using namespace previewrun;

constexpr float kRowTip = 0.5f;
constexpr float kDepth = 1.5f;  // the row tool's plunge depth
constexpr float kEngravingStep = 0.25f;
// The V: no depth at the contour, 1.5 deep at 1.5 from it, none again at 3.
constexpr const char* kProfile = "0,1.5;1.5,0;3,1.5";

std::vector<TContour> DrawnContours() {
  return {{{0, 0}, {60, 0}, {60, 30}, {0, 30}, {0, 0}}, {{20, 10}, {40, 10}, {40, 20}, {20, 20}, {20, 10}}};
}

template <typename T>
T GetParam(const fs::path& home, int16_t block) {
  T value{};
  const std::string par = ReadFile(home / "TORV.PAR");
  const size_t offset = size_t(GetParamBlockOffset(block));
  EXPECT_LE(offset + sizeof value, par.size());
  if (offset + sizeof value <= par.size()) std::memcpy(&value, &par[offset], sizeof value);
  return value;
}

// Tool 0 a cutter of tip radius 0.5 and depth 1.5 (the method's row), tool
// 1 a pointed engraver (the profile's tool), tool 20 the tool of layer 20;
// the method: row 0 with tool 0 and method '2', clearing 'K'; block 7: the
// engraving's step 0.25, tool 1, mode 0 island by island; the pass table
// empty; the layout area -10 .. 70 x -10 .. 40; the profile curve.
void PrepareFolder(const fs::path& home) {
  TToolRecord row = MakeTool("Fraeser 1 mm", 3, true);
  row.tipRadius = row.shankRadius = kRowTip;
  row.plungeDepth = kDepth;
  TToolRecord engraver = MakeTool("Stichel 60", 4, true);
  engraver.tipRadius = 0.05f;
  engraver.angle = 60;
  engraver.changeStation = 2;
  TToolRecord layerTool = row;
  layerTool.changeStation = 3;
  PutToolTable(home, {{0, row}, {1, engraver}, {20, layerTool}});

  PutMethodRows(home, 1, 'K');

  TCompensationSettings s = GetParam<TCompensationSettings>(home, kCompensationBlock);
  s.engravingSpacing = kEngravingStep;
  s.engravingIndex = 1;
  s.engravingMode = 0;
  s.engravingWidth = 1;
  s.checkCrossings = 0;
  PutParamBytes(home, kCompensationBlock, 0, &s, sizeof s);
  const TPathLayerPassTable none{};
  PutParamBytes(home, kPassTableBlock, 0, &none, sizeof none);

  PutLayoutArea(home, -10, -10, 70, 40);
  WriteFile(home / "Layer0.TMP", LayerBytes(DrawnContours()));
  WriteFile(home / "SPVERL.TMP", Records({Rec(11, 0, 1.5f), Rec(10, 1.5f, 0), Rec(10, 3, 1.5f)}));
}

// The depth profile dialog's "OK" (its panel at the drawing area's top right).
constexpr int kProfileOkX = 818, kProfileOkY = 79;

// Layer 0 current; "Extras > Navigation", "Stempel", "next" eight times to
// the preview step; "Bearbeiten" confirmed with F1; "Tiefenzustellung": 3
// typed into the first cell (path layer 0's passes) and F1; "Inselgravur"
// confirmed with the dialog's "OK", the question whether the other path
// layers are emptied answered no; "Bahnen in Layer" into layer 20;
// "Vorschau beenden"; the guide closed with the right button.
std::string PreviewScript(const fs::path& shots) {
  std::string s = StampGuidePreview() + ShotTo(shots, "1-preview.png");
  s += SideItem(0) + ShotTo(shots, "2-method.png") + Key("F1") + ShotTo(shots, "3-machined.png");
  s += SideItem(4) + ShotTo(shots, "4-table.png") + Typed("3") + ShotTo(shots, "4b-typed.png") + Key("F1");
  s += ShotTo(shots, "5-passes.png");
  s += SideItem(1) + ShotTo(shots, "6-profile.png") + Click(kProfileOkX, kProfileOkY) + ShotTo(shots, "6b-ask.png");
  s += Key("n") + ShotTo(shots, "7-engraved.png");
  s += SideItem(10) + Click(860, 138) + ShotTo(shots, "8-copied.png");
  s += SideItem(24) + Click(500, 600, "right");
  return s + "close\n" + Pause(300);
}


class PreviewPassesRun : public PreviewSuite<PreviewPassesRun> {
 protected:
  static void SetUpTestSuite() {
    const fs::path shots = StartWithPreview(PrepareFolder, PreviewScript);
    previewTranscript_ = ReadFile(home_->Path() / "transcript.txt");
    milling_ = RunHeadless(*home_, DirectMillingOfLayer20Script(shots));
  }
  static fs::path Program() {
    for (const auto& entry : fs::directory_iterator(home_->Path()))
      if (entry.path().filename().string().rfind("D58", 0) == 0) return entry.path();
    return {};
  }
  static std::string previewTranscript_;
};
std::string PreviewPassesRun::previewTranscript_;

TEST_F(PreviewPassesRun, TheTableStoresTheTypedPasses) {
  const TPathLayerPassTable t = GetParam<TPathLayerPassTable>(home_->Path(), kPassTableBlock);
  EXPECT_EQ(t.passes[0], 3) << "typed into path layer 0's first cell";
  for (int i = 1; i < kPathLayerRows; ++i) EXPECT_LE(t.passes[i], 1) << "path layer " << i;
}

// The row's tool (change station 1) cuts its path at a third, two thirds
// and the whole of its depth of 1.5, at every level at its tip radius from
// the contours, inside the pocket.
TEST_F(PreviewPassesRun, TheRowIsCutInThePassesOfTheTable) {
  const fs::path program = Program();
  ASSERT_FALSE(program.empty()) << "no program D58";
  std::string out;
  const std::vector<TToolMove> moves = ReadToolMoves(program, out);
  const std::vector<TContour> drawn = DrawnContours();
  constexpr double kChord = 0.03;
  std::map<long, int> atLevel;
  TToolMove last;
  for (const TToolMove& m : moves) {
    if (m.tool == 1 && m.motion != "G0" && m.z < -1e-6 && std::fabs(m.z - last.z) < 1e-4 &&
        std::hypot(m.x - last.x, m.y - last.y) > 1e-6) {
      ++atLevel[std::lround(m.z * 1000)];
      EXPECT_NEAR(Distance(TPt{m.x, m.y}, drawn), kRowTip, kChord) << m.x << " " << m.y << " " << m.z;
      EXPECT_TRUE(m.x > 0 && m.x < 60 && m.y > 0 && m.y < 30) << m.x << " " << m.y;
    }
    last = m;
  }
  ASSERT_EQ(atLevel.size(), 3u) << out.substr(0, 2000);
  for (long level : {-500L, -1000L, -1500L}) EXPECT_GE(atLevel[level], 8) << "the path at " << level;
}

// Every engraved point lies at the profile's depth for its distance from
// the nearest contour: in the path layer the engraving wrote, and in the
// program as gcode-toolpath reads it (depth = -Z).
TEST_F(PreviewPassesRun, TheEngravingFollowsTheProfile) {
  // The session's one message box: whether the other path layers are
  // emptied for the engraving, answered no (the row's passes stay).
  int boxes = 0;
  for (size_t at = previewTranscript_.find("msgbox|"); at != std::string::npos;
       at = previewTranscript_.find("msgbox|", at + 1))
    ++boxes;
  EXPECT_EQ(boxes, 1) << previewTranscript_;
  EXPECT_NE(previewTranscript_.find("Bahnlayer l\xC3\xB6schen?|No"), std::string::npos) << previewTranscript_;
  const std::string script = (fs::path(TORV_SOURCE_DIR) / "tests" / "program" / "check_engraving_depths.py").string();
  const std::string contours = (home_->Path() / "Layer0.TMP").string();
  const std::string step = std::to_string(kEngravingStep);
  const TContourCheck layer =
      RunPythonScript(script, {(home_->Path() / "WLayer11.TMP").string(), contours, kProfile, step, "500"});
  EXPECT_EQ(layer.exitCode, 0) << layer.out;

  const fs::path program = Program();
  ASSERT_FALSE(program.empty()) << "no program D58";
  std::string out;
  std::string engraved;
  for (const TToolMove& m : ReadToolMoves(program, out))
    if (m.tool == 2 && m.motion != "G0") engraved += Records({Rec(10, float(m.x), float(m.y), float(-m.z))});
  const fs::path file = home_->Path() / "ENGRAVED.TMP";
  WriteFile(file, engraved);
  // The program's coordinates carry three decimals.
  const TContourCheck milled =
      RunPythonScript(script, {file.string(), contours, kProfile, std::to_string(kEngravingStep + 0.002f), "500"});
  EXPECT_EQ(milled.exitCode, 0) << milled.out;
}

// "Tiefenprofil" on the same folder in a session of its own: the
// navigation's preview step, the depth profile dialog confirmed with its
// "OK"; the engraving of layer 0's contours by hatch lines goes into path
// layer 11, each point at the profile's depth for its distance from the
// nearest contour (python3-shapely), and nothing is asked or refused.
std::string DepthProfileScript(const fs::path& shots) {
  std::string s = StampGuidePreview() + ShotTo(shots, "20-preview.png");
  s += SideItem(2) + ShotTo(shots, "21-profile.png") + Click(kProfileOkX, kProfileOkY) + Pause(300);
  s += ShotTo(shots, "22-engraved.png") + SideItem(24) + Click(500, 600, "right");
  return s + "close\n" + Pause(300);
}

TEST(DepthProfileRun, TheEntryEngravesLayerZeroIntoPathLayer11ByTheProfile) {
  TempFolder home;
  const fs::path shots = TrialShotsFolder(home.Path());
  ASSERT_NO_FATAL_FAILURE(RunPrepared(home, PrepareFolder, DepthProfileScript(shots)));
  const std::string transcript = ReadFile(home.Path() / "transcript.txt");
  EXPECT_EQ(transcript.find("msgbox|"), std::string::npos) << transcript;
  const std::string engraved = ReadFile(home.Path() / "WLayer11.TMP");
  ASSERT_GT(engraved.size(), 13u * 100) << "path layer 11";
  const std::string script = (fs::path(TORV_SOURCE_DIR) / "tests" / "program" / "check_engraving_depths.py").string();
  const TContourCheck layer = RunPythonScript(script, {(home.Path() / "WLayer11.TMP").string(),
                                                       (home.Path() / "Layer0.TMP").string(), kProfile,
                                                       std::to_string(kEngravingStep), "500"});
  EXPECT_EQ(layer.exitCode, 0) << layer.out;
}


// "Tiefenprofil" after "Bearbeiten" on the same path list, then both path
// layers copied into layer 20 and milled directly: the row's path (path
// layer 0) stays as "Bearbeiten" wrote it beside the engraving (path layer
// 11; the question whether the other path layers are emptied answered no),
// and the program cuts both: the row at the tool's radius from the
// contours, at its full depth (the pass table empty), the engraving at the
// profile's depth for every point (python3-shapely on the program as
// gcode-toolpath reads it).
std::string MachinedThenProfiledScript(const fs::path& shots) {
  std::string s = StampGuidePreview() + SideItem(0) + Key("F1") + ShotTo(shots, "30-machined.png");
  s += SideItem(2) + Click(kProfileOkX, kProfileOkY) + ShotTo(shots, "31-ask.png") + Key("n") + Pause(300);
  s += ShotTo(shots, "31b-profiled.png");
  s += SideItem(10) + Click(860, 138) + ShotTo(shots, "32-copied.png");
  s += SideItem(24) + Click(500, 600, "right");
  return s + "close\n" + Pause(300);
}

TEST(DepthProfileRun, AfterTheMethodBothPathLayersAreMilled) {
  TempFolder home;
  const fs::path shots = TrialShotsFolder(home.Path());
  ASSERT_NO_FATAL_FAILURE(RunPrepared(home, PrepareFolder, MachinedThenProfiledScript(shots)));
  // The one question: whether the other path layers are emptied for the
  // engraving, answered no (the row's path stays).
  const std::string transcript = ReadFile(home.Path() / "transcript.txt");
  const size_t box = transcript.find("msgbox|");
  EXPECT_NE(transcript.find("msgbox|TORV|Alle Bahnlayer l\xC3\xB6schen?|No"), std::string::npos) << transcript;
  EXPECT_EQ(transcript.find("msgbox|", box + 1), std::string::npos) << transcript;
  const TRunResult milling = RunHeadless(home, DirectMillingOfLayer20Script(shots));
  ASSERT_TRUE(milling.finished);
  ASSERT_EQ(milling.exitCode, 0);
  fs::path program;
  for (const auto& entry : fs::directory_iterator(home.Path()))
    if (entry.path().filename().string().rfind("D58", 0) == 0) program = entry.path();
  ASSERT_FALSE(program.empty()) << "no program D58";
  std::string out;
  const std::vector<TToolMove> moves = ReadToolMoves(program, out);
  const std::vector<TContour> drawn = DrawnContours();
  int rowCuts = 0;
  std::string engraved;
  TToolMove last;
  for (const TToolMove& m : moves) {
    if (m.tool == 1 && m.motion != "G0" && m.z < -1e-6 && std::fabs(m.z - last.z) < 1e-4 &&
        std::hypot(m.x - last.x, m.y - last.y) > 1e-6) {
      ++rowCuts;
      EXPECT_NEAR(m.z, -kDepth, 1e-3) << "one pass at the tool's depth";
      EXPECT_NEAR(Distance(TPt{m.x, m.y}, drawn), kRowTip, 0.03) << m.x << " " << m.y;
    }
    if (m.tool == 2 && m.motion != "G0") engraved += Records({Rec(10, float(m.x), float(m.y), float(-m.z))});
    last = m;
  }
  EXPECT_GE(rowCuts, 8) << out.substr(0, 2000);
  ASSERT_GT(engraved.size(), 13u * 100) << "the engraving in the program";
  const fs::path file = home.Path() / "ENGRAVED.TMP";
  WriteFile(file, engraved);
  const std::string script = (fs::path(TORV_SOURCE_DIR) / "tests" / "program" / "check_engraving_depths.py").string();
  const TContourCheck milled = RunPythonScript(script, {file.string(), (home.Path() / "Layer0.TMP").string(), kProfile,
                                                        std::to_string(kEngravingStep + 0.002f), "500"});
  EXPECT_EQ(milled.exitCode, 0) << milled.out;
}

}  // namespace

}  // namespace preview_passes_run_test

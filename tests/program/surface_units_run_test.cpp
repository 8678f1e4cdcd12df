// The last surface units of the projection workplace in the real program,
// headless: the relief module's surface chooser opens the polyline unit,
// which takes a profile from "PROJECT" and lays a drawing line onto it; the
// workplace menu's support-point unit makes, saves and projects a 3 x 3
// grid; the inclined plane and the projection by points lay a line onto
// their planes. numpy (check_profile_surfaces.py) checks every depth against
// its surface; the polyline session exports DIN/ISO dialect 0, which
// gcode-toolpath reads.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "frame/param_file.h"
#include "model/relief_header.h"
#include "model/tool_header_records.h"
#include "paths/tool_table.h"
#include "platform/files.h"
#include "frame/projection_params.h"
#include "projection/support_grid.h"
#include "support/contour_checker.h"
#include "support/counting_relief.h"
#include "support/param_bytes.h"
#include "support/program_runner.h"
#include "support/record_bytes.h"
#include "tests/projection/numpy_records.h"
#include "milling_session.h"
#include "projection_session.h"
#include "relief_session.h"

namespace surface_units_run_test {

namespace {

using namespace torvtest;
using script::Key;
using script::Shot;
using namespace projectionrun;
using reliefrun::kModuleRelief;
using reliefrun::SideItem;

std::string Text(const std::string& t) { return "text " + t + "\n" + Pause(50); }
const std::string kPolylineLine = Click(955, 367);  // "Polylinie" in the chooser
const std::string kCylinderLine = Click(955, 283);  // "Radius/Zylinder"
constexpr int kPage50 = 5, kChooserOnPage50 = 10, kLeaveOnPage50 = 17;
constexpr int kBackOnPage34 = 13;
// Side menu 31 (the workplace).
constexpr int kPointsOnPage31 = 6, kInclinedOnPage31 = 7, kSupportOnPage31 = 10, kPathsToLayerOnPage31 = 18,
              kExportOnPage31 = 19, kLeaveOnPage31 = 25;
// Side menu 38 (polyline), 41 (support points), 33 (inclined plane), 32 (points).
constexpr int kProfileOnPage38 = 0, kPassOnPage38 = 4, kBackOnPage38 = 11;
constexpr int kNewGridOnPage41 = 0, kSaveGridOnPage41 = 3, kPreviewOnPage41 = 8, kPassOnPage41 = 9,
              kBackOnPage41 = 16;
constexpr int kSlopeOnPage33 = 12, kPassOnPage33 = 14, kBackOnPage33 = 21;
constexpr int kPassOnPage32 = 11, kResultOnPage32 = 12, kBackOnPage32 = 22;
const std::string kAllFormats = Click(968, 467);
const std::string kDinIso = Click(920, 667);
const std::string kDialectRow0 = Click(400, 104);
const std::string kDialectOk = Click(690, 312);
const std::string kLayer5Row = Click(580, 158);  // layer 5 in the layer list of "Bahnen in Layer"

constexpr float kBall = 1, kPlunge = 0.5f;


using projectiontest::ReadRecordsWithNumpy;
using projectiontest::TRec;

TContourCheck CheckDepths(const std::vector<std::string>& args) {
  return RunPythonScript((fs::path(TORV_SOURCE_DIR) / "tests" / "program" / "check_profile_surfaces.py").string(),
                         args);
}

int CheckedPoints(const TContourCheck& check) {
  int n = 0;
  sscanf(check.out.c_str(), "points %d", &n);
  return n;
}

class SurfaceUnitsRun : public ::testing::Test {
 protected:
  void TearDown() override { KeepShots(home_); }
  // TORV_TRIAL_SHOTS=folder keeps the screenshots of a program folder for a look.
  static void KeepShots(const TempFolder& folder) { KeepTrialShots(folder.Path()); }
  // A program folder with the relief, a drawing line in layer 0, drawing
  // mode, 1 mm steps and tool 0 (ball 1, plunge 0.5, station 1).
  void SetUpHome(TVectorRecord from, TVectorRecord to) { SetUpFolder(home_, from, to); }
  static void SetUpFolder(const TempFolder& folder, TVectorRecord from, TVectorRecord to) {
    const fs::path& home = folder.Path();
    CopyShippedFiles(home);
    ASSERT_EQ(RunHeadless(folder, StartScript()).exitCode, 0);
    WriteFile(home / "RELAR0.TMR", CountingRelief(3, 4, 11, "Walze"));
    WriteFile(home / "Layer0.TMP", Records({from, to}));
    PutLayer0Current(home);
    PutParamBytes(home, kProjectionParamsBlock, 25, "H", 1);
    PutFloat(home, kProjectionParamsBlock, 17, 1);
    PutFloat(home, kProjectionParamsBlock, 21, 1);
    PutBallTool0(home, kPlunge, kBall);
  }
  // From the start into the workplace through the chooser's cylinder, and
  // back to its own menu.
  std::string IntoWorkplace() const {
    return StartScript() + "wait 10\n" + kModuleRelief + SideItem(kPage50) + SideItem(kChooserOnPage50) +
           kCylinderLine + Pause(300) + SideItem(kBackOnPage34);
  }
  std::string Leave() const {
    return SideItem(kPathsToLayerOnPage31) + kLayer5Row + SideItem(kLeaveOnPage31) + SideItem(kLeaveOnPage50) +
           "close\n" + Pause(300);
  }
  TempFolder home_;
};

const char* const kProfile = "10:10,50:20,90:20";

TEST_F(SurfaceUnitsRun, PolylineFromTheChooserTakesAProfileAndIsExportedAsDinIso) {
  SetUpHome(Rec(11, 30, 0), Rec(10, 30, 100));
  const fs::path& home = home_.Path();
  fs::create_directories(home / "PROJECT");
  std::string walze;
  for (const TVectorRecord& r : {Rec(11, 10, 10), Rec(10, 50, 20), Rec(10, 90, 20)})
    walze.append(reinterpret_cast<const char*>(&r), 9);
  WriteFile(home / "PROJECT" / "WALZE.PLI", walze);

  std::string s = StartScript() + "wait 10\n" + kModuleRelief + SideItem(kPage50) + SideItem(kChooserOnPage50);
  s += Shot(home_, "chooser.png") + kPolylineLine + Pause(300) + Shot(home_, "polyline.png");
  s += SideItem(kProfileOnPage38) + Text("WALZE.PLI") + Key("Enter") + Pause(300) + Shot(home_, "profile.png");
  s += SideItem(kPassOnPage38) + Key("F1") + Pause(300) + Shot(home_, "projected.png");
  s += SideItem(kBackOnPage38);
  s += SideItem(kPathsToLayerOnPage31) + kLayer5Row;
  s += SideItem(kExportOnPage31) + kAllFormats + kDinIso + kDialectRow0 + kDialectOk;
  s += Text("P0") + Key("Enter") + Key("Esc") + Key("Esc");
  s += SideItem(kLeaveOnPage31) + SideItem(kLeaveOnPage50) + "close\n" + Pause(300);
  const TRunResult run = RunHeadless(home_, s);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  const std::string transcript = ReadFile(home / "transcript.txt");
  EXPECT_EQ(transcript.find(MessageFileText(4110)), std::string::npos) << transcript;

  const std::vector<TRec> layer = ReadRecordsWithNumpy(home / "Layer5.TMP");
  ASSERT_GT(layer.size(), 14u) << transcript;
  EXPECT_EQ(layer[9].type, 155);
  EXPECT_EQ(layer[9].x, 29) << "the polyline's path kind";
  const TContourCheck check = CheckDepths({"polyline", (home / "Layer5.TMP").string(), kProfile, "1", "0.5", "1"});
  EXPECT_EQ(check.exitCode, 0) << check.out;
  EXPECT_GE(CheckedPoints(check), 40) << check.out;

  const fs::path program = millingrun::ExportedProgram(home, "P0");
  ASSERT_FALSE(program.empty()) << "no exported program\n" << transcript;
  const millingrun::TToolMoveRead read = millingrun::ReadProgramMoves(program);
  ASSERT_EQ(read.exitCode, 0) << read.out;
  const std::vector<millingrun::TToolMove> cuts = CheckedFeeds(read, false);
  for (const millingrun::TToolMove& m : cuts) {
    EXPECT_NEAR(m.x, 30, 1e-3);
    EXPECT_LE(-m.z, 11 + kPlunge + 2e-3) << "never below the deepest point of the profile";
  }
  EXPECT_GE(cuts.size(), 10u) << read.out;
}

// A 3 x 3 grid over the layout area (0, 0)-(100, 100), heights rising by 5
// per support point in X (the last typed as "2*3+4"): the surface is the
// plane 0.1 x, which the ball offset of kind 'N' shifts as a whole.
TEST_F(SurfaceUnitsRun, SupportPointsGridIsMadeSavedAndProjected) {
  SetUpHome(Rec(11, 0, 95), Rec(10, 100, 95));
  const fs::path& home = home_.Path();
  std::string s = IntoWorkplace() + SideItem(kSupportOnPage31) + Key("Enter");  // message 42: no grid yet
  s += SideItem(kNewGridOnPage41) + Key("y") + Shot(home_, "new_grid.png") + Key("F1");
  for (const char* v : {"0", "5", "10", "0", "5", "10", "0", "5"}) s += Text(v) + Key("Enter");
  s += Shot(home_, "heights.png") + Text("2*3+4") + Key("Enter") + Key("Esc") + Shot(home_, "grid.png");
  s += SideItem(kSaveGridOnPage41) + Text("GRID") + Key("Enter") + Pause(300);
  s += SideItem(kPreviewOnPage41) + Shot(home_, "grid_preview.png");
  s += SideItem(kPassOnPage41) + Key("F1") + Pause(300) + Shot(home_, "grid_projected.png");
  s += SideItem(kBackOnPage41) + Leave();
  const TRunResult run = RunHeadless(home_, s);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  const std::string transcript = ReadFile(home / "transcript.txt");

  // The work file and the saved grid: 46 header bytes and 25 heights.
  const std::string work = ReadFile(home / "HProjSPK.TMP");
  ASSERT_EQ(work.size(), 46u + 25 * 4) << transcript;
  int16_t count = 0, nx = 0;
  std::memcpy(&count, work.data(), 2);
  std::memcpy(&nx, work.data() + 2, 2);
  EXPECT_EQ(count, 25);
  EXPECT_EQ(nx, 3);
  float corner = 0;  // support point (2, 2): element 3 x 5 + 3
  std::memcpy(&corner, work.data() + 46 + 18 * 4, 4);
  EXPECT_FLOAT_EQ(corner, 10) << "the typed expression";
  fs::path saved;
  for (const auto& entry : fs::recursive_directory_iterator(home))
    if (entry.path().extension() == ".SPT" || entry.path().extension() == ".spt") saved = entry.path();
  ASSERT_FALSE(saved.empty()) << transcript;
  EXPECT_EQ(ReadFile(saved), work);

  const TContourCheck check = CheckDepths({"plane", (home / "Layer5.TMP").string(), "0.1", "0", "0", "0.5"});
  EXPECT_EQ(check.exitCode, 0) << check.out << transcript;
  EXPECT_GE(CheckedPoints(check), 2) << check.out;
}

// A 10 x 7 grid: the height table shows 8 x 5 cells and scrolls with the
// cursor. Down six times reaches row 7, PgUp steps back into the last point
// of row 6, where "2*3+1" is typed; Up and a value out of range (asked
// again), then 3. Each value is in the work file as the table ends.
TEST_F(SurfaceUnitsRun, SupportHeightTableScrollsWithTheCursor) {
  SetUpHome(Rec(11, 0, 95), Rec(10, 100, 95));
  const fs::path& home = home_.Path();
  std::string s = IntoWorkplace() + SideItem(kSupportOnPage31) + Key("Enter");  // message 42: no grid yet
  s += SideItem(kNewGridOnPage41) + Key("y") + Text("10") + Key("Enter") + Text("7") + Key("Enter") +
       Shot(home_, "big_grid_form.png") + Key("F1");
  for (int k = 0; k < 6; ++k) s += Key("Down");
  s += Key("PgUp") + Shot(home_, "table_scrolled.png") + Text("2*3+1") + Key("Enter");
  s += Key("Up") + Text("1200") + Key("Enter") + Shot(home_, "table_refused.png") + Key("Esc");
  s += SideItem(1) + Key("PgDn") + Text("3") + Key("Enter") + Shot(home_, "table_again.png") + Key("Esc");
  s += SideItem(kBackOnPage41) + Leave();
  const TRunResult run = RunHeadless(home_, s);
  ASSERT_TRUE(run.finished);
  const std::string transcript = ReadFile(home / "transcript.txt");
  std::vector<uint8_t> work;
  {
    const std::string bytes = ReadFile(home / "HProjSPK.TMP");
    work.assign(bytes.begin(), bytes.end());
  }
  TSupportGrid grid;
  ASSERT_EQ(ParseSupportGridFile(work.data(), work.size(), grid), 0) << transcript;
  ASSERT_EQ(grid.header.nx, 10) << transcript;
  ASSERT_EQ(grid.header.ny, 7);
  auto at = [&](int i, int j) { return grid.heights[size_t(SupportElement(grid.header, i, j))]; };
  EXPECT_FLOAT_EQ(at(9, 5), 7) << "the typed expression in the last point of row 6";
  EXPECT_FLOAT_EQ(at(1, 0), 3) << "the second point of row 1, reached again";
  EXPECT_FLOAT_EQ(at(0, 5), 0) << "1200 is refused; Esc keeps the cell";
  float sum = 0;
  for (int j = 0; j < 7; ++j)
    for (int i = 0; i < 10; ++i) sum += at(i, j);
  EXPECT_FLOAT_EQ(sum, 10) << "no other cell changed";
  // The border: row 7's right border from the last two points of row 6.
  EXPECT_FLOAT_EQ(grid.heights[size_t(SupportElement(grid.header, 10, 5))], 14);
}

// A click on a cell of the height table confirms the value being typed
// (as Enter does) and takes the cursor to the clicked cell: on a 10 x 7
// grid, "2" typed into the first cell, a click on the fourth cell of the
// third row, "6" typed there.
TEST_F(SurfaceUnitsRun, AClickedHeightCellTakesTheTypedValue) {
  SetUpHome(Rec(11, 0, 95), Rec(10, 100, 95));
  const fs::path& home = home_.Path();
  // The table's cells: 8 character cells (64 pixels) apart from x 160, one
  // row (16 pixels) apart from y 144.
  const std::string cell3of2 = Click(160 + 3 * 64 + 20, 144 + 2 * 16 + 8);
  std::string s = IntoWorkplace() + SideItem(kSupportOnPage31) + Key("Enter");  // message 42: no grid yet
  s += SideItem(kNewGridOnPage41) + Key("y") + Text("10") + Key("Enter") + Text("7") + Key("Enter") + Key("F1");
  s += Text("2") + cell3of2 + Pause(300) + Shot(home_, "table_clicked.png") + Text("6") + Key("Enter") +
       Shot(home_, "table_clicked_typed.png") + Key("Esc");
  s += SideItem(kBackOnPage41) + Leave();
  const TRunResult run = RunHeadless(home_, s);
  ASSERT_TRUE(run.finished);
  const std::string transcript = ReadFile(home / "transcript.txt");
  const std::string bytes = ReadFile(home / "HProjSPK.TMP");
  const std::vector<uint8_t> work(bytes.begin(), bytes.end());
  TSupportGrid grid;
  ASSERT_EQ(ParseSupportGridFile(work.data(), work.size(), grid), 0) << transcript;
  ASSERT_EQ(grid.header.nx, 10) << transcript;
  auto at = [&](int i, int j) { return grid.heights[size_t(SupportElement(grid.header, i, j))]; };
  EXPECT_FLOAT_EQ(at(0, 0), 2) << "the click confirms the cell being typed";
  EXPECT_FLOAT_EQ(at(3, 2), 6) << "the typed value lands in the clicked cell";
  float sum = 0;
  for (int j = 0; j < 7; ++j)
    for (int i = 0; i < 10; ++i) sum += at(i, j);
  EXPECT_FLOAT_EQ(sum, 8) << "no other cell changed";
}

// A grid whose heights lie within 0.01 of each other projects nothing and
// touches no file: the path layer of an earlier pass comes out as it was.
TEST_F(SurfaceUnitsRun, AFlatSupportGridWritesNothing) {
  SetUpHome(Rec(11, 0, 95), Rec(10, 100, 95));
  const fs::path& home = home_.Path();
  TSupportGrid grid;
  NewSupportGrid(grid, 3, 3, '0', 'N', TExtentsPair{{1, 0, 0}, {5, 100, 100}});
  grid.heights[size_t(SupportElement(grid.header, 1, 1))] = 0.009f;
  const std::vector<uint8_t> image = SupportGridFileImage(grid);
  WriteFile(home / "HProjSPK.TMP", std::string(image.begin(), image.end()));
  TToolRecord tool{};
  TToolPathHeader header;
  BuildToolHeaderBlock(0, tool, header, 0);
  std::string block(reinterpret_cast<const char*>(header.records), 12 * sizeof(TVectorRecord));
  block += Records({Rec(11, 5, 5), Rec(12, 6, 6, 3), Rec(9, 0, 0)});
  WriteFile(home / "PLayer0.TMP", block);
  std::string s = IntoWorkplace() + SideItem(kSupportOnPage31) + Shot(home_, "flat_grid.png");
  // A tool value form, were one shown, would be confirmed: the pass would write.
  s += SideItem(kPassOnPage41) + Key("F1") + Shot(home_, "flat_pass.png") + SideItem(kBackOnPage41) + Leave();
  const TRunResult run = RunHeadless(home_, s);
  ASSERT_TRUE(run.finished);
  // The copy into the layer writes the block's extents anew; its records stay.
  const std::string copied = ReadFile(home / "Layer5.TMP");
  ASSERT_EQ(copied.size(), block.size()) << ReadFile(home / "transcript.txt");
  EXPECT_EQ(copied.substr(12 * 13), block.substr(12 * 13));
}

// Direction 0 and slope 10 degrees on (0, 0)-(100, 100): depth 17.633 at
// x 0 falling to 0 at x 100; the ball (radius 1) touches the slope
// r (sqrt(1 + s^2) - 1) higher, which the pass takes off the plunge depth.
TEST_F(SurfaceUnitsRun, InclinedPlaneByDirectionAndSlope) {
  SetUpHome(Rec(11, 0, 50), Rec(10, 100, 50));
  const fs::path& home = home_.Path();
  std::string s = IntoWorkplace() + SideItem(kInclinedOnPage31) + Shot(home_, "inclined.png");
  s += SideItem(kSlopeOnPage33) + Text("0") + Key("Enter") + Text("10") + Key("Enter") + Shot(home_, "slope.png");
  s += SideItem(kPassOnPage33) + Key("F1") + Pause(300) + Shot(home_, "inclined_projected.png");
  s += SideItem(kBackOnPage33) + Leave();
  const TRunResult run = RunHeadless(home_, s);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  const std::string transcript = ReadFile(home / "transcript.txt");
  const double slope = std::tan(10 * M_PI / 180);
  const double lift = kBall * (std::sqrt(1 + slope * slope) - 1);
  const TContourCheck check =
      CheckDepths({"plane", (home / "Layer5.TMP").string(), std::to_string(-slope), "0", std::to_string(slope * 100),
                   std::to_string(kPlunge - lift)});
  EXPECT_EQ(check.exitCode, 0) << check.out << transcript;
  EXPECT_EQ(CheckedPoints(check), 2) << "a plane keeps a segment straight: its two ends\n" << check.out;
  const std::vector<TRec> layer = ReadRecordsWithNumpy(home / "Layer5.TMP");
  ASSERT_GT(layer.size(), 10u);
  EXPECT_EQ(layer[9].x, 21) << "the inclined plane's path kind";
  EXPECT_EQ(transcript.find(MessageFileText(380)), std::string::npos) << transcript;
}

// The projection by points: layer 0's plane through its default points
// (0, 100), (100, 100), (0, 0) with depth 4 at the first: depth
// 4 - 0.04 x + 0.04 (y - 100) ... = -0.04 x + 0.04 y. Tool 0's change
// station 1 takes the block into path layer 1; a path layer 14 left from an
// earlier pass is emptied.
TEST_F(SurfaceUnitsRun, ProjectionByPointsLaysALayerOntoItsPlane) {
  SetUpHome(Rec(11, 10, 20), Rec(10, 90, 80));
  const fs::path& home = home_.Path();
  const uint8_t selected = 1;
  PutParamBytes(home, kLayerSelectionBlock, 0, &selected, 1);
  PutFloat(home, kProjectionParamsBlock, 4, kPlunge);
  // A path layer of an earlier pass above 11: the pass empties all 16.
  {
    TToolRecord tool{};
    TToolPathHeader header;
    BuildToolHeaderBlock(14, tool, header, 0);
    std::string block(reinterpret_cast<const char*>(header.records), 12 * sizeof(TVectorRecord));
    block += Records({Rec(11, 5, 5), Rec(12, 6, 6, 99), Rec(9, 0, 0)});
    WriteFile(home / "PLayer14.TMP", block);
  }
  constexpr int kDepth1OnPage32 = 6;
  std::string s = IntoWorkplace() + SideItem(kPointsOnPage31) + Shot(home_, "points.png");
  s += SideItem(kDepth1OnPage32) + Text("4") + Key("Enter") + Shot(home_, "points_depth.png");
  s += SideItem(kPassOnPage32) + Shot(home_, "points_layers.png") + Key("F1") + Key("F1") + Pause(300) +
       Shot(home_, "points_projected.png");
  s += SideItem(kResultOnPage32) + Shot(home_, "points_shaded.png");
  s += SideItem(kBackOnPage32) + Leave();
  const TRunResult run = RunHeadless(home_, s);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  const std::string transcript = ReadFile(home / "transcript.txt");
  const TContourCheck check = CheckDepths({"plane", (home / "Layer5.TMP").string(), "-0.04", "0.04", "0", "0.5"});
  EXPECT_EQ(check.exitCode, 0) << check.out << transcript;
  EXPECT_EQ(CheckedPoints(check), 2) << check.out;
  const std::vector<TRec> layer = ReadRecordsWithNumpy(home / "Layer5.TMP");
  ASSERT_GT(layer.size(), 10u);
  EXPECT_EQ(layer[9].x, 22) << "the projection by points' path kind";
  // The distributed block is shown shaded by its depth: the graphic window
  // holds the grey levels of the colour ramp along it (a drawing and its
  // markers have a few colours).
  const TPicture projected = ReadPng(home / "points_projected.png");
  ASSERT_TRUE(projected.error.empty()) << projected.error;
  std::set<uint32_t> colours;
  for (int y = 65; y < 760; ++y)
    for (int x = 40; x < 850; ++x) colours.insert(projected.At(x, y));
  EXPECT_GE(colours.size(), 50u);
}

// The elliptic dome's live edit of H: a value typed and left with Esc
// leaves block 5 byte for byte as it was; the same value confirmed is
// stored.
TEST_F(SurfaceUnitsRun, DomeLiveEditEscKeepsTheSettings) {
  SetUpHome(Rec(11, 0, 50), Rec(10, 100, 50));
  const fs::path& home = home_.Path();
  constexpr int kEllipseOnPage31 = 8, kHeightOnPage36 = 2, kBackOnPage36 = 15;
  const std::string before = ReadParamBytes(home, kProjectionParamsBlock, 0, sizeof(TProjectionParams));
  const std::string enter = IntoWorkplace() + SideItem(kEllipseOnPage31) + Shot(home_, "dome.png");
  std::string s = enter + SideItem(kHeightOnPage36) + Text("7") + Shot(home_, "dome_typing.png") + Key("Esc");
  s += SideItem(kBackOnPage36) + SideItem(kLeaveOnPage31) + SideItem(kLeaveOnPage50) + "close\n" + Pause(300);
  ASSERT_TRUE(RunHeadless(home_, s).finished);
  EXPECT_EQ(ReadParamBytes(home, kProjectionParamsBlock, 0, sizeof(TProjectionParams)), before);

  s = enter + SideItem(kHeightOnPage36) + Text("7") + Key("Enter") + Shot(home_, "dome_height.png");
  s += SideItem(kBackOnPage36) + SideItem(kLeaveOnPage31) + SideItem(kLeaveOnPage50) + "close\n" + Pause(300);
  ASSERT_TRUE(RunHeadless(home_, s).finished);
  float height = 0;
  std::memcpy(&height, ReadParamBytes(home, kProjectionParamsBlock, 2671, 4).data(), 4);
  EXPECT_FLOAT_EQ(height, 7) << ReadFile(home / "transcript.txt");
}

bool HoldsPoint(const std::vector<TRec>& records, float x, float y) {
  for (const TRec& r : records)
    if (r.x == x && r.y == y && (r.type == 10 || r.type == 11)) return true;
  return false;
}

// A folder project through "Projekt laden": every ".LG1" goes into the
// layer its name starts with, "xxWand.LG1" is named as not loaded, the
// folder's ".PSP" gives the plane table. "Layer zeigen" draws layer 1 and
// leaves layer 0 current: the depth typed next is layer 0's.
TEST_F(SurfaceUnitsRun, PointsLoadALayerFolderProjectAndShowAnotherLayer) {
  SetUpHome(Rec(11, 5, 5), Rec(10, 6, 6));
  const fs::path& home = home_.Path();
  const fs::path folder = home / "PRJ";
  fs::create_directories(folder);
  WriteFile(folder / "00Boden.LG1", Records({Rec(11, 10, 20), Rec(10, 90, 80)}));
  WriteFile(folder / "01Dach.LG1", Records({Rec(11, 20, 30), Rec(10, 40, 30)}));
  WriteFile(folder / "xxWand.LG1", Records({Rec(11, 70, 70), Rec(10, 80, 70)}));
  TThreePointPlane plane{};
  const float depths[3] = {1.5f, 2.5f, 3.5f};
  for (int k = 0; k < 3; ++k) {
    plane.depth[k] = depths[k];
    plane.point[k] = TPointRecord{10, float(k == 1 ? 100 : 0), float(k == 2 ? 0 : 100)};
  }
  std::string psp(kPlaneFileBytes, '\0');
  for (int n = 0; n < 2; ++n) std::memcpy(psp.data() + n * sizeof plane, &plane, sizeof plane);
  WriteFile(folder / "dach.psp", psp);

  constexpr int kProjectOnPage32 = 10, kShowLayerOnPage32 = 16, kDepth1OnPage32 = 6;
  const std::string layer1Row = Click(580, 78) + Pause(300);
  std::string s = IntoWorkplace() + SideItem(kPointsOnPage31);
  s += SideItem(kProjectOnPage32) + Key("y") + Text(plat::DosPathOf((folder / "00Boden.LG1").string())) +
       Key("Enter") + Pause(300) + Shot(home_, "folder_refused.png") + Key("Enter") +
       Shot(home_, "folder_project.png");
  s += SideItem(kShowLayerOnPage32) + layer1Row + Shot(home_, "layer1_shown.png");
  s += SideItem(kDepth1OnPage32) + Text("4") + Key("Enter");
  s += SideItem(kBackOnPage32) + SideItem(kLeaveOnPage31) + SideItem(kLeaveOnPage50) + "close\n" + Pause(300);
  const TRunResult run = RunHeadless(home_, s);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  const std::string transcript = ReadFile(home / "transcript.txt");

  const std::vector<TRec> layer0 = ReadRecordsWithNumpy(home / "Layer0.TMP");
  const std::vector<TRec> layer1 = ReadRecordsWithNumpy(home / "Layer1.TMP");
  EXPECT_TRUE(HoldsPoint(layer0, 10, 20) && HoldsPoint(layer0, 90, 80)) << transcript;
  EXPECT_FALSE(HoldsPoint(layer0, 5, 5)) << "the drawing before is replaced";
  EXPECT_TRUE(HoldsPoint(layer1, 20, 30) && HoldsPoint(layer1, 40, 30)) << transcript;
  EXPECT_FALSE(HoldsPoint(layer1, 10, 20));
  for (const std::vector<TRec>* layer : {&layer0, &layer1}) EXPECT_FALSE(HoldsPoint(*layer, 70, 70));
  EXPECT_NE(transcript.find("xxWand.LG1"), std::string::npos) << transcript;
  EXPECT_NE(transcript.find(MessageFileText(9875)), std::string::npos) << transcript;

  // Block 5's plane table: layer 0 from the file with depth 1 typed as 4,
  // layer 1 as the file gave it.
  const std::string table = ReadParamBytes(home, kProjectionParamsBlock, 177, 2 * sizeof plane);
  TThreePointPlane got[2];
  std::memcpy(got, table.data(), sizeof got);
  EXPECT_FLOAT_EQ(got[0].depth[0], 4) << "the current layer stayed 0";
  EXPECT_FLOAT_EQ(got[0].depth[1], 2.5f);
  EXPECT_FLOAT_EQ(got[1].depth[0], 1.5f);
  EXPECT_FLOAT_EQ(got[1].depth[2], 3.5f);
}

// "Punkte laden" and "Punkte speichern" start the next time in the folder
// last chosen: the open dialog's folder is kept in block 50, the save
// dialog's in block 11; the saved file is the whole plane table.
TEST_F(SurfaceUnitsRun, PointFileDialogsKeepTheirFolders) {
  SetUpHome(Rec(11, 5, 5), Rec(10, 6, 6));
  const fs::path& home = home_.Path();
  const fs::path in = home / "PSPIN", out = home / "PSPOUT";
  fs::create_directories(in);
  fs::create_directories(out);
  WriteFile(in / "dach.psp", std::string(kPlaneFileBytes, '\0'));
  constexpr int kLoadOnPage32 = 1, kSaveOnPage32 = 2;
  std::string s = IntoWorkplace() + SideItem(kPointsOnPage31);
  s += SideItem(kLoadOnPage32) + Key("y") + Text(plat::DosPathOf((in / "dach.psp").string())) + Key("Enter");
  s += SideItem(kSaveOnPage32) + Text(plat::DosPathOf((out / "neu.psp").string())) + Key("Enter");
  s += SideItem(kBackOnPage32) + SideItem(kLeaveOnPage31) + SideItem(kLeaveOnPage50) + "close\n" + Pause(300);
  const TRunResult run = RunHeadless(home_, s);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  const std::string transcript = ReadFile(home / "transcript.txt");
  // The saved file, whatever case the dialog gave its name.
  std::vector<fs::path> saved;
  for (const fs::directory_entry& e : fs::directory_iterator(out)) saved.push_back(e.path());
  ASSERT_EQ(saved.size(), 1u) << transcript;
  std::string savedName = saved[0].filename().string();
  for (char& ch : savedName) ch = char(std::toupper(uint8_t(ch)));
  EXPECT_EQ(savedName, "NEU.PSP");
  EXPECT_EQ(fs::file_size(saved[0]), size_t(kPlaneFileBytes));
  const struct {
    int16_t block;
    fs::path folder;
  } kept[] = {{50, in}, {11, out}};
  for (const auto& k : kept) {
    SCOPED_TRACE(k.block);
    const std::string bytes = ReadParamBytes(home, k.block, 0, 256);
    const std::string name = bytes.substr(1, uint8_t(bytes[0]));
    EXPECT_EQ(name, plat::DosPathOf(k.folder.string()) + "\\") << transcript;
  }
}

// Screen rectangles of the units' screen: the layout area's inside (the
// layout (0, 0)-(100, 100), a margin of 20 pixels kept) and the top panel's.
struct TShotRect {
  int x1, y1, x2, y2;
};
constexpr TShotRect kLayoutInside{60, 225, 578, 742}, kTopPanel{60, 70, 578, 190};

// Pixels of the rectangle that differ between two shots.
int PixelsApart(const TPicture& a, const TPicture& b, const TShotRect& r) {
  if (a.width != b.width || a.height != b.height || a.width <= r.x2 || a.height <= r.y2) return -1;
  int n = 0;
  for (int y = r.y1; y < r.y2; ++y)
    for (int x = r.x1; x < r.x2; ++x) n += a.At(x, y) != b.At(x, y);
  return n;
}

// Every unit's preview through its side menu: the shot after "Vorschau"
// differs from the unit's screen before it over most of the layout (the
// points unit's result: along its projected line; the support grid's
// sections: in the top panel), and "Neu zeichnen" takes it away again:
// the screen there is as before, pixel for pixel.
TEST_F(SurfaceUnitsRun, EachUnitsPreviewIsDrawnAndGoneAfterARedraw) {
  constexpr int kPolylineOnPage31 = 4, kEllipseOnPage31 = 8, kTwoOnPage31 = 9;
  const std::string walze = Text("WALZE.PLI") + Key("Enter") + Pause(300);
  struct TCase {
    const char* name;
    int unit;
    std::string before;  // steps in the unit before its screen is shot
    int preview, redraw, back;
    int drawnAtLeast;
    TShotRect where;
  } cases[] = {
      {"polyline", kPolylineOnPage31, SideItem(0) + walze, 3, 8, 11, 200000, kLayoutInside},
      {"two_polylines", kTwoOnPage31, SideItem(0) + walze + SideItem(1) + walze, 4, 9, 12, 200000, kLayoutInside},
      {"support", kSupportOnPage31, "", 8, 13, 16, 200000, kLayoutInside},
      {"support_sections", kSupportOnPage31, "", 6, 13, 16, 1000, kTopPanel},
      {"inclined", kInclinedOnPage31, SideItem(kSlopeOnPage33) + Text("30") + Key("Enter") + Text("10") + Key("Enter"),
       13, 18, 21, 200000, kLayoutInside},
      {"dome", kEllipseOnPage31, "", 7, 12, 15, 50000, kLayoutInside},
      {"points", kPointsOnPage31, SideItem(6) + Text("4") + Key("Enter") + SideItem(kPassOnPage32) + Key("F1") +
       Key("F1") + Pause(300) + SideItem(17), kResultOnPage32, 17, kBackOnPage32, 300, kLayoutInside},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    const TempFolder folder;
    SetUpFolder(folder, Rec(11, 10, 20), Rec(10, 90, 80));
    const fs::path& home = folder.Path();
    fs::create_directories(home / "PROJECT");
    std::string profile;  // a curve file: 9-byte point records
    for (const TVectorRecord& r : {Rec(11, 0, 0), Rec(10, 40, 30), Rec(10, 100, 10)})
      profile.append(reinterpret_cast<const char*>(&r), 9);
    WriteFile(home / "PROJECT" / "WALZE.PLI", profile);
    if (c.unit == kSupportOnPage31) {  // a 3 x 3 grid, a ridge along each middle line
      TSupportGrid grid;
      NewSupportGrid(grid, 3, 3, '0', 'N', TExtentsPair{{1, 0, 0}, {5, 100, 100}});
      for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
          grid.heights[size_t(SupportElement(grid.header, i, j))] = float(10 * (i == 1) + 6 * (j == 1) + i);
      ExtrapolateSupportBorder(grid);
      const std::vector<uint8_t> image = SupportGridFileImage(grid);
      WriteFile(home / "HProjSPK.TMP", std::string(image.begin(), image.end()));
    }
    const std::string name = c.name;
    std::string s = IntoWorkplace() + SideItem(c.unit) + c.before + Shot(folder, (name + "_before.png").c_str());
    s += SideItem(c.preview) + Pause(300) + Shot(folder, (name + "_preview.png").c_str());
    s += SideItem(c.redraw) + Pause(300) + Shot(folder, (name + "_redrawn.png").c_str());
    s += SideItem(c.back) + Leave();
    const TRunResult run = RunHeadless(folder, s);
    KeepShots(folder);
    ASSERT_TRUE(run.finished);
    const TPicture before = ReadPng(home / (name + "_before.png")), preview = ReadPng(home / (name + "_preview.png")),
                   redrawn = ReadPng(home / (name + "_redrawn.png"));
    ASSERT_TRUE(before.error.empty() && preview.error.empty() && redrawn.error.empty()) << before.error;
    EXPECT_GE(PixelsApart(before, preview, c.where), c.drawnAtLeast) << "the preview is drawn";
    EXPECT_EQ(PixelsApart(before, redrawn, c.where), 0) << "and gone after the redraw";
  }
}

// Esc during the two profiles' preview, confirmed, ends it after the pair
// of rows it came in: the layout stays almost as before, the abort asked
// (message 29). Without Esc the same preview shades all of it.
TEST_F(SurfaceUnitsRun, EscEndsTheTwoProfilesPreviewPartlyShaded) {
  constexpr int kTwoOnPage31 = 9, kPreviewOnPage40 = 4, kBackOnPage40 = 12;
  SetUpHome(Rec(11, 10, 20), Rec(10, 90, 80));
  const fs::path& home = home_.Path();
  fs::create_directories(home / "PROJECT");
  std::string profile;
  for (const TVectorRecord& r : {Rec(11, 0, 0), Rec(10, 40, 30), Rec(10, 100, 10)})
    profile.append(reinterpret_cast<const char*>(&r), 9);
  WriteFile(home / "PROJECT" / "WALZE.PLI", profile);
  const std::string walze = Text("WALZE.PLI") + Key("Enter") + Pause(300);
  std::string s = IntoWorkplace() + SideItem(kTwoOnPage31) + SideItem(0) + walze + SideItem(1) + walze +
                  Shot(home_, "esc_before.png");
  // The Esc right behind the click (no pause between them: the virtual
  // clock stands while the rows are shaded) arrives during the first rows;
  // the box's "y" confirms the abort.
  const std::string preview = std::to_string(920) + " " + std::to_string(76 + 17 * kPreviewOnPage40);
  s += "move " + preview + "\n" + Pause(20) + "click " + preview + " left\nkey Esc\nanswer y\n" + Pause(300) +
       Shot(home_, "esc_stopped.png");
  s += SideItem(kBackOnPage40) + Leave();
  const TRunResult run = RunHeadless(home_, s);
  ASSERT_TRUE(run.finished);
  const std::string transcript = ReadFile(home / "transcript.txt");
  EXPECT_NE(transcript.find(MessageFileText(29)), std::string::npos) << transcript;
  const TPicture before = ReadPng(home / "esc_before.png"), stopped = ReadPng(home / "esc_stopped.png");
  ASSERT_TRUE(before.error.empty() && stopped.error.empty());
  const int apart = PixelsApart(before, stopped, kLayoutInside);
  EXPECT_GE(apart, 0);
  EXPECT_LT(apart, 20000) << "the preview ended after its first rows";
}

// "Projekt laden" replaces the drawing layers and the property store;
// "Rückgängig" on the main screen afterwards brings every layer file back
// byte for byte, and the layer the folder added above the highest comes
// back empty.
TEST_F(SurfaceUnitsRun, UndoAfterALayerFolderProjectRestoresTheLayers) {
  SetUpHome(Rec(11, 5, 5), Rec(10, 6, 6));
  const fs::path& home = home_.Path();
  WriteFile(home / "Layer1.TMP", Records({Rec(11, 1, 2), Rec(10, 3, 4), Rec(10, 5, 2)}));
  const fs::path folder = home / "PRJ";
  fs::create_directories(folder);
  WriteFile(folder / "00Boden.LG1", Records({Rec(11, 10, 20), Rec(10, 90, 80)}));
  WriteFile(folder / "45Dach.LG1", Records({Rec(11, 20, 30), Rec(10, 40, 30)}));
  const std::string layer0 = ReadFile(home / "Layer0.TMP"), layer1 = ReadFile(home / "Layer1.TMP");
  ASSERT_FALSE(fs::exists(home / "Layer45.TMP"));

  constexpr int kProjectOnPage32 = 10;
  const std::string kUndo = Click(437, 37);
  std::string s = IntoWorkplace() + SideItem(kPointsOnPage31);
  s += SideItem(kProjectOnPage32) + Key("y") + Text(plat::DosPathOf((folder / "00Boden.LG1").string())) +
       Key("Enter") + Pause(300) + Key("Enter") + Shot(home_, "folder_loaded.png");
  s += SideItem(kBackOnPage32) + SideItem(kLeaveOnPage31) + SideItem(kLeaveOnPage50) + Pause(300);
  // The program folder as it was, to run the same steps again with the undo.
  std::vector<std::pair<fs::path, std::string>> kept;
  for (const auto& entry : fs::directory_iterator(home))
    if (entry.is_regular_file()) kept.emplace_back(entry.path(), ReadFile(entry.path()));
  ASSERT_TRUE(RunHeadless(home_, s + "close\n" + Pause(300)).finished);
  EXPECT_NE(ReadFile(home / "Layer0.TMP"), layer0) << "the folder's layers are loaded";
  EXPECT_NE(ReadFile(home / "Layer45.TMP"), "");
  for (const auto& entry : fs::directory_iterator(home))
    if (entry.is_regular_file()) fs::remove(entry.path());
  for (const auto& [path, bytes] : kept) WriteFile(path, bytes);

  s += kUndo + Pause(300) + Shot(home_, "folder_undone.png") + "close\n" + Pause(300);
  const TRunResult run = RunHeadless(home_, s);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  const std::string transcript = ReadFile(home / "transcript.txt");
  EXPECT_EQ(ReadFile(home / "Layer0.TMP"), layer0) << transcript;
  EXPECT_EQ(ReadFile(home / "Layer1.TMP"), layer1) << transcript;
  EXPECT_EQ(ReadFile(home / "Layer45.TMP"), "") << "the layer the folder added comes back empty";
}

}  // namespace

}  // namespace surface_units_run_test

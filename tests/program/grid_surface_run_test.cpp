// The free-form surface through the real menus, headless. A user draws a
// 40 x 30 rectangle (30 10 to 70 40) and a line inside it on layer 0,
// enters the relief module, lays out a new relief of 0.2 mm cells on layer
// 1 and chooses "Flächen" > "Freiformfläche" on the rectangle. The layout
// form asks for spacing 10 both ways and no heights: 4 x 3 grid points
// over the box with its 5 % margin. One grid point (row 1, point 1) is
// raised to 2 mm by typing its height. Linear: every inside cell is numpy's
// interpolation of the stored grid (check_grid_surface.py linear); spline:
// the surface passes by the grid's points and stays within their heights.
// Each is stored with its line, the grid behind the contours in the list;
// a second start lays the relief out again and runs "Neu berechnen": the
// relief is byte for byte that of the first start. With heights from the
// relief, the relief file is left byte for byte as it was until the
// operation is computed. The directional and the crest surface follow the
// same way.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "model/vector_records.h"
#include "relief_session.h"
#include "support/contour_checker.h"
#include "support/program_runner.h"
#include "support/record_bytes.h"

namespace grid_surface_run_test {

namespace {

using namespace torvtest;
using namespace reliefrun;

constexpr int kPage48Bar = 3, kPage50Bar = 5, kFreeForm = 11, kRecomputeLine = 5;
constexpr int kInterpolationRow = 2, kTypeRow = 6, kOkRow = 14;
// The rows of the grid's popup, 192 pixels below the top of the drawing area.
inline std::string GridRow(int row) { return Click(925, 294 + 21 * (row - 1)); }
// The grid point raised: row 1, point 1 of the 4 x 3 grid over the box
// 30..70 x 10..40 widened by 5 % (x 28 + 44 / 3, y 8.5 + 16.5).
constexpr double kRaisedX = 28 + 44.0 / 3, kRaisedY = 25;

std::string DrawRectangleAndLine() {
  std::string s = kDrawOnLayerZero;
  s += Drawn(kDrawRectangle, "30 10", "70 40") + Key("Esc");
  s += Drawn(kDrawLine, "40 25", "60 25") + Key("Esc");
  return s + "key ctrl+a\n" + Pause(300);
}

// The new relief of 0.2 mm cells, then the bar page given.
// The layout form: spacing 10 and at most 50 points both ways, no heights
// (the first entry of the height sources), the amplitude kept.
const std::string kLayoutNoHeights =
    Typed("10") + Typed("50") + Typed("10") + Typed("50") + Key("Up") + Key("Enter") + Pause(100) + Key("Enter");

std::vector<TVectorRecord> Records(const std::string& bytes) {
  return torvtest::RecordsOfFileBytes(bytes);
}

std::string Bytes(const std::vector<TVectorRecord>& records) {
  return torvtest::RecordFileBytes(records);
}

class GridSurfaceRun : public ReliefSessionTest {
 protected:

  // One operation through the menus; interpolation toggled to linear when asked.
  void RunFreeForm(bool linear) {
    std::string s = StartScript() + "wait 10\n" + DrawRectangleAndLine() + kModuleRelief + NewFineReliefThen(kPage50Bar);
    s += SideItem(kFreeForm) + Click(ScreenX(50), ScreenY(40)) + Pause(200) + "shot layout_form.png\n" +
         kLayoutNoHeights + Pause(200);
    s += GridRow(kTypeRow) + Click(ScreenX(kRaisedX), ScreenY(kRaisedY)) + Pause(200) + Typed("2") + Key("Esc");
    if (linear) s += GridRow(kInterpolationRow);
    s += "shot grid_dialog.png\n" + GridRow(kOkRow) + "close\n" + Pause(300);
    const TRunResult run = RunHeadless(home_, s);
    KeepTrialShots(home_, linear ? "grid_linear_" : "grid_spline_");
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(Read("transcript.txt").find("msgbox|"), std::string::npos) << Read("transcript.txt");
  }

  // The first object of the list split into its contours (CHAIN.TMP) and
  // its grid (GRID.TMP), as the operation splits it.
  void SplitFirstObject() {
    const std::vector<TVectorRecord> list = Records(Read("Layer1.TMP"));
    ASSERT_GT(list.size(), 5u);
    std::vector<TVectorRecord> chain, grid;
    size_t i = 0;
    for (; i < list.size() && !(i > 0 && list[i].type == 11) && list[i].z != -10001.0f; ++i) chain.push_back(list[i]);
    ASSERT_LT(i, list.size());
    ASSERT_EQ(list[i].z, -10001.0f) << "the grid's mark behind the contours";
    for (; i < list.size() && !(list[i].type == 11); ++i) {
      TVectorRecord r = list[i];
      if (r.z == -10000.0f || r.z == -10001.0f) {
        r.type = 11;
        r.z = 0;
      }
      grid.push_back(r);
    }
    ASSERT_EQ(grid.size(), 3u * 5u) << "4 x 3 points and their row starts";
    grid_ = grid;
    WriteFile(home_.Path() / "CHAIN.TMP", Bytes(chain));
    WriteFile(home_.Path() / "GRID.TMP", Bytes(grid));
  }

  TContourCheck Check(const char* kind) const {
    const std::string script = (fs::path(TORV_SOURCE_DIR) / "tests" / "program" / "check_grid_surface.py").string();
    return RunPythonScript(script, {kind, (home_.Path() / "RELAR0.TMR").string(),
                                    (home_.Path() / "CHAIN.TMP").string(), (home_.Path() / "GRID.TMP").string(), "0"});
  }

  void ExpectRecomputedByteForByte(const std::string& relief) { ExpectLaidOutAgainAs(home_, relief, "0.2"); }

  std::vector<TVectorRecord> grid_;
};

TEST_F(GridSurfaceRun, LinearGridWithATypedHeightThroughTheMenusThenRecomputedByteForByte) {
  RunFreeForm(true);
  EXPECT_NE(Read("EIGENSCH.TMP").find("#000001\r\nSURFAS 0 4 3 0 4\r\n"), std::string::npos) << Read("EIGENSCH.TMP");
  SplitFirstObject();
  ASSERT_FALSE(grid_.empty());
  EXPECT_NEAR(grid_[7].x, kRaisedX, 1e-3);
  EXPECT_NEAR(grid_[7].y, kRaisedY, 1e-3);
  EXPECT_EQ(grid_[7].z, 2.0f) << "the typed height";
  int raised = 0;
  for (const TVectorRecord& r : grid_) raised += r.type == 12 && r.z != 0;
  EXPECT_EQ(raised, 1) << "no heights but the typed one";
  const std::string relief = Read("RELAR0.TMR");
  const TContourCheck check = Check("linear");
  EXPECT_EQ(check.exitCode, 0) << check.out;
  ExpectRecomputedByteForByte(relief);
}

TEST_F(GridSurfaceRun, SplineGridWithATypedHeightThroughTheMenusThenRecomputedByteForByte) {
  RunFreeForm(false);
  EXPECT_NE(Read("EIGENSCH.TMP").find("#000001\r\nSURFAS 0 4 3 1 4\r\n"), std::string::npos) << Read("EIGENSCH.TMP");
  SplitFirstObject();
  const std::string relief = Read("RELAR0.TMR");
  const TContourCheck check = Check("spline");
  EXPECT_EQ(check.exitCode, 0) << check.out;
  ExpectRecomputedByteForByte(relief);
}

// Heights from the relief (the layout form taken as it is), the dialog then
// cancelled: the relief file is read, never renamed or rewritten; it is
// byte for byte that of a run that made the same relief without the
// operation, no backup stands beside it and nothing is stored.
TEST_F(GridSurfaceRun, HeightsFromTheReliefLeaveTheReliefFileAsItWas) {
  const std::string start = StartScript() + "wait 10\n" + DrawRectangleAndLine() + kModuleRelief +
                            NewFineReliefThen(kPage50Bar);
  TempFolder control;
  CopyShippedFiles(control.Path());
  ASSERT_EQ(RunHeadless(control, StartScript()).exitCode, 0);
  PutLayoutArea100x50(control.Path());
  ASSERT_TRUE(RunHeadless(control, start + "close\n" + Pause(300)).finished);
  const std::string before = ReadFile(control.Path() / "RELAR0.TMR");
  ASSERT_GT(before.size(), 128u);
  const std::string s = start + SideItem(kFreeForm) + Click(ScreenX(50), ScreenY(40)) + Pause(200) + Key("Esc") +
                        Pause(200) + "shot relief_heights.png\n" + Key("Esc") + Key("y") + "close\n" + Pause(300);
  const TRunResult run = RunHeadless(home_, s);
  KeepTrialShots(home_, "grid_relief_");
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(Read("RELAR0.TMR") == before) << "the relief untouched";
  EXPECT_EQ(fs::exists(home_.Path() / "RELAR0.BAK"), fs::exists(control.Path() / "RELAR0.BAK"))
      << "no backup renamed over the relief";
  // The drawing's contours went back (their order may change), no grid with them.
  const std::vector<TVectorRecord> layer = Records(Read("Layer1.TMP"));
  EXPECT_EQ(layer.size(), Records(ReadFile(control.Path() / "Layer1.TMP")).size()) << "nothing stored";
  for (const TVectorRecord& r : layer) EXPECT_NE(r.z, -10001.0f) << "no grid mark";
  EXPECT_EQ(Read("EIGENSCH.TMP").find("SURFAS"), std::string::npos);
  const std::vector<TVectorRecord> grid = Records(Read("VekAR2.TMP"));
  EXPECT_EQ(grid.size(), 3u * 5u) << "the grid was still made: W / 4 each way, at most 4 x 4";
}

// Random heights (the layout form's third source, amplitude 1), the dialog
// then cancelled: the grid's heights lie in [0, 1), not all alike, and a
// second run under the same TORV_CLOCK draws the same grid; another clock
// another one.
TEST_F(GridSurfaceRun, RandomHeightsRepeatUnderOneClock) {
  const std::string s = StartScript() + "wait 10\n" + DrawRectangleAndLine() + kModuleRelief +
                        NewFineReliefThen(kPage50Bar) + SideItem(kFreeForm) + Click(ScreenX(50), ScreenY(40)) +
                        Pause(200) + Key("Enter") + Key("Enter") + Key("Enter") + Key("Enter") + Key("Down") +
                        Key("Enter") + Pause(100) + "shot random_form.png\n" + Typed("1") + Pause(200) + Key("Esc") +
                        Key("y") + "close\n" + Pause(300);
  auto grid = [&](const char* clock) {
    TempFolder home;
    CopyShippedFiles(home.Path());
    EXPECT_EQ(RunHeadless(home, StartScript()).exitCode, 0);
    PutLayoutArea100x50(home.Path());
    const TRunResult run = RunHeadless(home, s, {{"TORV_CLOCK", clock}, {"TZ", "UTC0"}});
    KeepTrialShots(home, (std::string("grid_random_") + clock + "_").c_str());
    EXPECT_TRUE(run.finished);
    return ReadFile(home.Path() / "VekAR2.TMP");
  };
  const std::string first = grid("1700000000"), again = grid("1700000000"), other = grid("1700003600");
  const std::vector<TVectorRecord> records = Records(first);
  ASSERT_EQ(records.size(), 3u * 5u) << "4 x 3 points of the default spacing";
  float low = 1, high = 0;
  for (const TVectorRecord& r : records)
    if (r.type == 12) {
      EXPECT_GE(r.z, 0.0f);
      EXPECT_LT(r.z, 1.0f);
      low = std::min(low, float(r.z));
      high = std::max(high, float(r.z));
    }
  EXPECT_GT(high - low, 0.05f) << "random heights, not one value";
  EXPECT_EQ(again, first) << "the same clock draws the same heights";
  EXPECT_NE(other, first) << "another clock others";
}

// "Flächen" > "Richtfläche" on the rectangle at angle 0 with a profile
// made in the editor rising from 0 to 1 over 10 mm: each vertical span
// carries the profile stretched to its length and scaled with it
// (check_directional_surface.py); stored with "*" for no scale curve and
// recomputed byte for byte.
TEST_F(GridSurfaceRun, DirectionalSurfaceAtAngleZeroThroughTheMenusThenRecomputedByteForByte) {
  constexpr int kDirectional = 6, kProfileRow = 1, kDirOkRow = 14;
  constexpr int kHeightField = 297, kStartField = 313, kWidthField = 329, kAngleField = 345, kEndAngleField = 361;
  std::string s = StartScript() + "wait 10\n" + DrawRectangleAndLine() + kModuleRelief + NewFineReliefThen(kPage50Bar);
  s += SideItem(kDirectional) + Click(ScreenX(50), ScreenY(40));
  s += Row(kProfileRow) + EditorField(kHeightField, "1") + EditorField(kStartField, "0") +
       EditorField(kWidthField, "10") + EditorField(kAngleField, "5.711") + EditorField(kEndAngleField, "5.711") +
       "shot directional_editor.png\n" + kEditorOk;
  s += "shot directional_dialog.png\n" + Row(kDirOkRow) + "close\n" + Pause(300);
  const TRunResult run = RunHeadless(home_, s);
  KeepTrialShots(home_, "directional_");
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(Read("transcript.txt").find("msgbox|"), std::string::npos) << Read("transcript.txt");
  const std::string store = Read("EIGENSCH.TMP");
  const size_t at = store.find("#000001\r\nSURFAR 0 0 \"");
  ASSERT_NE(at, std::string::npos) << store;
  const size_t open = store.find('"', at), close = store.find('"', open + 1);
  const std::string profile = store.substr(open + 1, close - open - 1);
  EXPECT_EQ(store.substr(close + 1, store.find('\r', close) - close - 1), " \"*\" 4 0 0") << "no scale curve";
  ASSERT_TRUE(fs::exists(home_.Path() / "PROJECT" / profile)) << profile;
  const std::vector<TVectorRecord> list = Records(Read("Layer1.TMP"));
  ASSERT_GE(list.size(), 5u);
  WriteFirstChain(home_.Path(), list);
  const std::string relief = Read("RELAR0.TMR");
  const std::string script =
      (fs::path(TORV_SOURCE_DIR) / "tests" / "program" / "check_directional_surface.py").string();
  const TContourCheck check = RunPythonScript(script, {(home_.Path() / "RELAR0.TMR").string(),
                                                       (home_.Path() / "CHAIN.TMP").string(),
                                                       (home_.Path() / "PROJECT" / profile).string(), "0"});
  EXPECT_EQ(check.exitCode, 0) << check.out;
  ExpectRecomputedByteForByte(relief);
}


// "Flächen" > "Scheitelfläche" on the rectangle with the line inside it as
// the crest, a chamfer (kind 1) of P = 2, distance mode 2, cell step 1:
// heights rise by dEdge / (dEdge + dCrest) to 2 at the crest
// (tests/relief_operations/check_crest.py); stored with the crest behind
// the contours and recomputed byte for byte. With the Z course (row 7) the
// crest's factors run linearly from the typed 1 at its start to 0.5 at its
// end, and the heights follow them.
struct TCrestCase {
  const char* name;
  std::string courseLines;  // the dialog lines of the Z course
  float startFactor, endFactor;
};

void PrintTo(const TCrestCase& c, std::ostream* os) { *os << c.name; }

class CrestSurfaceRun : public GridSurfaceRun, public ::testing::WithParamInterface<TCrestCase> {};

TEST_P(CrestSurfaceRun, ToTheLineThroughTheMenusThenRecomputedByteForByte) {
  constexpr int kCrest = 12, kHeightRow = 1, kKindRow = 3, kCellStepRow = 6, kCrestOkRow = 15;
  std::string s = StartScript() + "wait 10\n" + DrawRectangleAndLine() + kModuleRelief + NewFineReliefThen(kPage50Bar);
  s += SideItem(kCrest) + Click(ScreenX(50), ScreenY(40)) + Pause(200) + Click(ScreenX(50), ScreenY(25)) + Pause(200);
  s += Row(kHeightRow) + Typed("2") + Pause(100);
  for (int i = 0; i < 3; ++i) s += Row(kKindRow) + Row(kCellStepRow);  // kind 2 -> 1, cell step 3 -> 1
  s += GetParam().courseLines;
  s += "shot crest_dialog.png\n" + Row(kCrestOkRow) + "close\n" + Pause(300);
  const TRunResult run = RunHeadless(home_, s);
  KeepTrialShots(home_, std::string("crest_") + GetParam().name + "_");
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(Read("transcript.txt").find("msgbox|"), std::string::npos) << Read("transcript.txt");
  const std::string store = Read("EIGENSCH.TMP");
  EXPECT_NE(store.find("#000001\r\nSURFA3 2 0 0 0 1 2 4 \".PLI\" 1\r\n"), std::string::npos) << store;
  // The crest behind the contours: the line's start as its mark, its points as 3D points with their factors.
  const std::vector<TVectorRecord> list = Records(Read("Layer1.TMP"));
  size_t mark = 0;
  while (mark < list.size() && list[mark].z != -10001.0f) ++mark;
  ASSERT_EQ(list.size(), mark + 3) << "the contours, the mark and two 3D points";
  std::vector<TVectorRecord> crest(list.begin() + std::ptrdiff_t(mark), list.end());
  crest[0].type = 11;
  crest[0].z = crest[1].z;
  for (size_t i = 1; i < crest.size(); ++i) EXPECT_EQ(crest[i].type, 12);
  EXPECT_NEAR(crest[1].z, GetParam().startFactor, 1e-4) << "the factor at the crest's start";
  EXPECT_NEAR(crest[2].z, GetParam().endFactor, 1e-4) << "the factor at its end";
  WriteFile(home_.Path() / "CREST.TMP", Bytes(crest));
  const std::string relief = Read("RELAR0.TMR");
  // The relief before: the same file with every cell 0 (the new relief).
  std::string zero = relief;
  std::fill(zero.begin() + 128, zero.end(), '\0');
  WriteFile(home_.Path() / "BEFORE.TMR", zero);
  const std::string script = (fs::path(TORV_SOURCE_DIR) / "tests" / "relief_operations" / "check_crest.py").string();
  const TContourCheck check =
      RunPythonScript(script, {(home_.Path() / "RELAR0.TMR").string(), (home_.Path() / "BEFORE.TMR").string(), "30",
                               "10", "70", "40", (home_.Path() / "CREST.TMP").string(), "2", "2", "0", "0.02"});
  EXPECT_EQ(check.exitCode, 0) << check.out;
  ExpectRecomputedByteForByte(relief);
}

// Row 7, the Z course: its form's start and end heights typed.
const std::string kCourseOneToHalf = Row(7) + Pause(200) + Typed("1") + Typed("0.5") + Pause(200);

INSTANTIATE_TEST_SUITE_P(Courses, CrestSurfaceRun,
                         ::testing::Values(TCrestCase{"plain", "", 1, 1},
                                           TCrestCase{"course", kCourseOneToHalf, 1, 0.5f}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace grid_surface_run_test

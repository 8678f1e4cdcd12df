// Several operations on one relief, the middle one edited, through the real
// menus, headless. A user draws three rectangles on layer 0: A (10 10 to 40
// 40), B (50 10 to 80 40) and C (5 32 to 45 47, over A's top), enters the
// relief module and lays out a new relief of 0.2 mm cells on layer 1. On
// page 50 "Polygon ausgleich." on A (a typed curve 12 25 to 36 25, heights
// 5), "Linienausgleich" on B (level line 55 25 to 75 25, height 2,
// parabolic), then on page 49 "Hammerschlag" on C, over A's relief. A second
// start edits the middle operation by "Objekt bearbeiten" (height 3) and runs
// "Neu berechnen": the other two come from their copies, the edited one is
// computed anew; numpy finds B's cells at the new height. With every copy
// deleted, a third start lays the relief out again and recomputes the whole
// list: the relief is byte for byte that of the edit. A list of other kinds
// (braid, free-form surface, mirror surface) is edited in its middle the
// same way.
//
// Relief edits in sequence after a point import: an ".LG1" file of two 3D
// lines becomes the relief ("LG1 als Relief"); in the same run "Spiegeln/
// Drehen" > mirror X, the spike filter, then "Rückgängig": the relief is the
// import mirrored, cell for cell, and the import alone in another run is
// that relief mirrored back.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "model/vector_records.h"
#include "platform/files.h"
#include "relief_session.h"
#include "support/contour_checker.h"
#include "support/program_runner.h"

namespace relief_combination_run_test {

namespace {

using namespace torvtest;
using namespace reliefrun;

// "Zeichnen > Rechteck dx dy" from the menu bar's popup.
const std::string kRectangleDxDy = Click(115, 8) + Click(150, 27 + 17 * 22);
// Relief bar lines: page 49 is line 4, page 50 line 5; page 50: line 7
// "Polygon ausgleich.", 15 "Linienausgleich", 16 "Zurück"; page 49: line 7
// "Hammerschlag".
constexpr int kPage50 = 5, kGuideCurves = 7, kLineEqualising = 15, kBackOnPage50 = 16, kHammer = 7;
// The guide curve dialog: add 1, type 5, profile 6, cell step 8, smoothing 9, OK 18.
constexpr int kAddRow = 1, kTypeRow = 5, kProfileRow = 6, kCellStepRow = 8, kSmoothingRow = 9, kOkRow = 18;
// The level line dialog: line 1, height 2, transition 3, cell step 4, OK 12.
constexpr int kLineRow = 1, kHeightRow = 2, kTransitionRow = 3, kLevelCellStepRow = 4, kLevelOkRow = 12;
constexpr double kCurveY = 25, kCurveX[4] = {12, 20, 28, 36};

// The hammer's popup stands 32 pixels below the top of the drawing area.
std::string HammerRow(int row) { return Click(925, 134 + 21 * (row - 1)); }
constexpr int kHammerStart = 19;

std::string Rectangle(const char* corner, const char* size) {
  return kRectangleDxDy + Typed(corner) + Typed(size) + Key("Esc");
}

class ReliefCombinationRun : public ReliefSessionTest {
 protected:
  std::string Host(const char* name) const { return (home_.Path() / name).string(); }
  void ExpectQuietRun(const TRunResult& run) const {
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(Read("transcript.txt").find("msgbox|"), std::string::npos) << Read("transcript.txt");
  }
  // The first start's list: its three lines as given, a copy of the
  // relief behind each operation, and the relief of 0.2 mm cells.
  void ExpectThreeOperations(const char* first, const char* second, const char* third) const {
    const std::string lines = Read("EIGENSCH.TMP");
    for (const char* line : {first, second, third}) EXPECT_NE(lines.find(line), std::string::npos) << lines;
    for (const char* copy : {"RO000001.TMR", "RO000002.TMR", "RO000003.TMR"})
      EXPECT_TRUE(fs::exists(home_.Path() / copy)) << copy;
    ASSERT_EQ(Read("RELAR0.TMR").size(), 128u + 2 * 251 * 501);
  }
  // The second start's edit: its line in the list, and a relief of the
  // same size as before the edit but not the same.
  void ExpectEdited(const char* line, const std::string& before) const {
    EXPECT_NE(Read("EIGENSCH.TMP").find(line), std::string::npos) << Read("EIGENSCH.TMP");
    const std::string edited = Read("RELAR0.TMR");
    ASSERT_EQ(edited.size(), before.size());
    EXPECT_FALSE(edited == before) << "the edit changed the relief";
  }
  // Every copy deleted, the relief laid out again and the list recomputed:
  // byte for byte the edited relief.
  void ExpectTheWholeListAnewGives(const std::string& edited) const {
    for (const auto& entry : fs::directory_iterator(home_.Path()))
      if (entry.path().filename().string().rfind("RO0", 0) == 0) fs::remove(entry.path());
    const std::string s = StartScript() + "wait 10\n" + kLayerZero + kModuleRelief + NewFineReliefThen(kPage48) +
                          SideItem(kRecompute) + Pause(3000) + "close\n" + Pause(300);
    ExpectQuietRun(RunHeadlessIn(home_.Path(), s, ""));
    EXPECT_TRUE(Read("RELAR0.TMR") == edited) << "the whole list computed anew gives the edited relief byte for byte";
  }
};

TEST_F(ReliefCombinationRun, TheMiddleOfThreeOperationsEditedIsRecomputedAsTheWholeListAnew) {
  std::string s = StartScript() + "wait 10\n" + kLayerZero + Rectangle("10 10", "30 30") +
                  Rectangle("50 10", "30 30") + Rectangle("5 32", "40 15") + "key ctrl+a\n" + Pause(300);
  s += kModuleRelief + NewFineReliefThen(kPage50);
  // A, marked on its bottom edge: a curve across the middle, heights 5.
  s += SideItem(kGuideCurves) + Click(ScreenX(25), ScreenY(10)) + Pause(200);
  s += Row(kAddRow) + Typed("12 25") + Typed("36 25") + Key("Enter") + Key("Enter") + Pause(200);
  s += Row(kTypeRow);
  for (const double x : kCurveX) s += Click(ScreenX(x), ScreenY(kCurveY)) + Pause(200) + Typed("5");
  s += Key("Esc") + Row(kProfileRow) + Row(kProfileRow);
  for (int i = 0; i < 3; ++i) s += Row(kCellStepRow);
  for (int i = 0; i < 5; ++i) s += Row(kSmoothingRow);
  s += Row(kOkRow) + Pause(2000);
  // B, marked on its bottom edge: the level line, height 2, parabolic.
  s += SideItem(kLineEqualising) + Click(ScreenX(65), ScreenY(10)) + Pause(200);
  s += Row(kLineRow) + Typed("55 25") + Typed("75 25") + Pause(200);
  s += Row(kHeightRow) + Typed("2") + Row(kTransitionRow);
  for (int i = 0; i < 4; ++i) s += Row(kLevelCellStepRow);
  s += Row(kLevelOkRow) + Pause(2000);
  // C, marked on its top edge: hammer blows over A's relief.
  s += SideItem(kBackOnPage50) + SideItem(kPage49) + SideItem(kHammer) + Click(ScreenX(25), ScreenY(47));
  s += HammerRow(1) + SpinTyped("3") + HammerRow(2) + SpinTyped("3") + HammerRow(5) + SpinTyped("7");
  s += HammerRow(kHammerStart) + Pause(3000) + Shot(home_, "1-three.png") + "close\n" + Pause(300);
  TRunResult run = RunHeadless(home_, s);
  KeepTrialShots(home_, "combination-", {"Layer1.TMP", "RELAR0.TMR", "EIGENSCH.TMP"});
  ExpectQuietRun(run);
  ASSERT_NO_FATAL_FAILURE(ExpectThreeOperations("#000001\r\nPOLYLA ", "#000002\r\nLINIEA 4 55 25 75 25 2 1 1\r\n",
                                                "#000003\r\nHAMMER "));
  const std::string three = Read("RELAR0.TMR");

  // The level line's operation edited by a click on B's right edge: height 3.
  s = StartScript() + "wait 10\n" + kLayerZero + kModuleRelief + SideItem(kPage48) + SideItem(kEdit) +
      Click(ScreenX(80), ScreenY(20)) + Pause(300) + Shot(home_, "2-edit.png");
  s += Row(kHeightRow) + Typed("3") + Row(kLevelOkRow) + Pause(500) + SideItem(kRecompute) + Pause(3000);
  s += Shot(home_, "3-recomputed.png") + "close\n" + Pause(300);
  run = RunHeadlessIn(home_.Path(), s, "");
  KeepTrialShots(home_, "combination-edited-", {"RELAR0.TMR", "EIGENSCH.TMP"});
  ExpectQuietRun(run);
  ASSERT_NO_FATAL_FAILURE(ExpectEdited("#000002\r\nLINIEA 4 55 25 75 25 3 1 1\r\n", three));
  const std::string edited = Read("RELAR0.TMR");
  // B's cells follow the new height; the cells outside B are compared with
  // themselves (the check's reference is the relief).
  const float stepY = [&] {
    float v = 0;
    std::memcpy(&v, edited.data() + 14, 4);
    return v;
  }();
  const TContourCheck check = RunPythonScript(
      (fs::path(TORV_SOURCE_DIR) / "tests" / "relief_operations" / "check_line_equalising.py").string(),
      {Host("RELAR0.TMR"), Host("RELAR0.TMR"), "50", "10", "80", "40", "55", "25", "75", "25", "3", "1",
       std::to_string(0.1 * stepY)});
  EXPECT_EQ(check.exitCode, 0) << check.out;
  ExpectTheWholeListAnewGives(edited);
}

// A longer list of other kinds on one relief of 0.2 mm cells: "Flechtwerk"
// (page 49) on a figure-eight ((5 8) (25 28) (25 8) (5 28)), its strands
// 16 mm wide; "Freiformfläche" (page 50) on a rectangle (30 10 to 70 40), a
// 4 x 3 grid with one point raised to 2 mm, spline; "Spiegelfläche" (page
// 50) on a circle (centre 72 25, radius 10) over the rectangle's right part,
// P = 2: it lies on what the edited surface leaves there. A second start edits the middle
// one by "Objekt bearbeiten" (linear in place of spline) and runs "Neu
// berechnen"; with every copy deleted a third start lays the relief out
// again and recomputes the whole list: the relief is byte for byte that of
// the edit.
constexpr int kBraid = 1, kFreeForm = 11, kMirrorSurface = 14;
// The braid's dialog: order 4, height factor 5, inner width 7, run-out ends
// 9, OK 20; the grid's popup (192 pixels below the top of the drawing area):
// interpolation 2, point heights 6, OK 14; the mirror's P 1, OK 17.
constexpr int kBraidOrder = 4, kBraidFactor = 5, kBraidInner = 7, kBraidEnds = 9, kBraidOk = 20;
constexpr int kGridInterpolation = 2, kGridHeights = 6, kGridOk = 14, kMirrorP = 1, kMirrorOk = 17;
std::string GridRow(int row) { return Click(925, 294 + 21 * (row - 1)); }
// A profile from the editor: a fall from 5 mm to 0 over 5 mm.
const std::string kEditorFall = Row(1) + EditorField(297, "5") + EditorField(345, "-45") + kEditorOk;
constexpr double kEight[5][2] = {{5, 8}, {25, 28}, {25, 8}, {5, 28}, {5, 8}};

TEST_F(ReliefCombinationRun, BraidGridAndMirrorWithTheGridEditedAreRecomputedAsTheWholeListAnew) {
  constexpr int kPolyline = 1, kCircleCentre = 17, kRectangle = 21;  // "Zeichnen" lines
  std::string s = StartScript() + "wait 10\n" + kDrawOnLayerZero + SideItem(kPolyline);
  for (const auto& p : kEight) s += Click(ScreenX(p[0]), ScreenY(p[1]));
  s += Click(ScreenX(90), ScreenY(45), "right");
  s += SideItem(kRectangle) + Typed("30 10") + Typed("70 40");
  s += SideItem(kCircleCentre) + Typed("72 25") + Typed("10") + Key("Esc") + "key ctrl+a\n" + Pause(300);
  s += kModuleRelief + NewFineReliefThen(kPage49);
  // The braid on the figure-eight, marked on its right side: order 2,
  // height factor 1.2, inner width 16, no run-outs.
  s += SideItem(kBraid) + Click(ScreenX(25), ScreenY(18)) + kEditorFall + Row(kBraidOrder);
  s += Row(kBraidFactor) + SpinTyped("1.2") + Row(kBraidInner) + SpinTyped("16") + Row(kBraidEnds);
  s += Row(kBraidOk) + Pause(3000);
  // The free-form surface on the rectangle, marked at its top: spacing 10
  // both ways, no heights; grid point (row 1, point 1) raised to 2 mm.
  s += SideItem(kBackOnPage49) + SideItem(kPage50) + SideItem(kFreeForm) + Click(ScreenX(50), ScreenY(40)) + Pause(200);
  s += Typed("10") + Typed("50") + Typed("10") + Typed("50") + Key("Up") + Key("Enter") + Pause(100) + Key("Enter");
  s += Pause(200) + GridRow(kGridHeights) + Click(ScreenX(28 + 44.0 / 3), ScreenY(25)) + Pause(200) + Typed("2") +
       Key("Esc") + GridRow(kGridOk) + Pause(3000);
  // The mirror surface on the circle, marked at its right: P = 2.
  s += SideItem(kMirrorSurface) + Click(ScreenX(82), ScreenY(25)) + Row(kMirrorP) + Typed("2") + Row(kMirrorOk);
  s += Pause(3000) + Shot(home_, "1-three.png") + "close\n" + Pause(300);
  TRunResult run = RunHeadless(home_, s);
  KeepTrialShots(home_, "mixed-", {"Layer1.TMP", "RELAR0.TMR", "EIGENSCH.TMP"});
  ExpectQuietRun(run);
  ASSERT_NO_FATAL_FAILURE(
      ExpectThreeOperations("#000001\r\nRWEAVE ", "#000002\r\nSURFAS 0 4 3 1 4\r\n", "#000003\r\nSURFA2 2 "));
  const std::string three = Read("RELAR0.TMR");

  // The free-form surface edited by a click on the rectangle's top edge:
  // linear in place of spline.
  s = StartScript() + "wait 10\n" + kLayerZero + kModuleRelief + SideItem(kPage48) + SideItem(kEdit) +
      Click(ScreenX(50), ScreenY(40)) + Pause(300) + Shot(home_, "2-edit.png");
  s += GridRow(kGridInterpolation) + GridRow(kGridOk) + Pause(500) + SideItem(kRecompute) + Pause(3000);
  s += Shot(home_, "3-recomputed.png") + "close\n" + Pause(300);
  run = RunHeadlessIn(home_.Path(), s, "");
  KeepTrialShots(home_, "mixed-edited-", {"RELAR0.TMR", "EIGENSCH.TMP"});
  ExpectQuietRun(run);
  ASSERT_NO_FATAL_FAILURE(ExpectEdited("#000002\r\nSURFAS 0 4 3 0 4\r\n", three));
  ExpectTheWholeListAnewGives(Read("RELAR0.TMR"));
}

// Page 45: line 6 "Rückgängig", 10 "Zurück", 22 "LG1 als Relief"; page 46:
// line 0 "Filtern", 1 "Spiegeln/Drehen", 22 "Zurück".
constexpr int kPage46 = 1, kUndo = 6, kLg1Lines = 22, kFilter = 0, kMirror = 1, kBackOnPage46 = 22;
std::string FilterEntry(int k) { return Click(900, 103 + 21 * (k - 1)); }
std::string MirrorEntry(int k) { return Click(940, 103 + 21 * (k - 1)); }

// Two lines of depths.
const TVectorRecord kLines[] = {{11, 0, 0, 0}, {12, 0, 0, 1},    {12, 20, 0, 2}, {12, 20, 10, 3},
                                {11, 0, 10, 0}, {12, 0, 10, 1.5f}, {12, 8, 6, 2.5f}};

class ImportThenEditsRun : public ReliefSessionTest {
 protected:
  // The ".LG1" import with the new-relief form confirmed with steps of 0.1.
  std::string ImportLines() const {
    std::string s = SideItem(kPage45) + SideItem(kLg1Lines) + "text " +
                    plat::DosPathOf((home_.Path() / "L.LG1").string()) + "\n" + Pause(50) + "key Enter\n" + Pause(300);
    for (int i = 0; i < 6; ++i) s += Key("Enter");
    return s + Typed("0.1") + Typed("0.1") + Key("Enter") + Key("Enter") + Pause(500);
  }
  std::string RunQuietly(const std::string& lines) {
    const TRunResult run = RunHeadless(home_, StartScript() + "wait 10\n" + kModuleRelief + lines + "close\n" + Pause(300));
    EXPECT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0);
    const std::string transcript = Read("transcript.txt");
    // The undo's own question is the one box of the run.
    size_t boxes = 0;
    for (size_t at = transcript.find("msgbox|"); at != std::string::npos; at = transcript.find("msgbox|", at + 1))
      boxes += transcript.compare(at, 20, "msgbox|TORV|Letzte R") != 0;
    EXPECT_EQ(boxes, 0u) << transcript;
    return Read("RELAR0.TMR");
  }
};

TEST_F(ImportThenEditsRun, MirrorFilterAndUndoAfterAPointImport) {
  WriteFile(home_.Path() / "L.LG1", std::string(reinterpret_cast<const char*>(kLines), sizeof kLines));
  const std::string imported = RunQuietly(ImportLines());
  ASSERT_GT(imported.size(), 128u);
  uint16_t rows = 0, columns = 0;
  std::memcpy(&rows, imported.data() + 2, 2);
  std::memcpy(&columns, imported.data() + 4, 2);
  ASSERT_EQ(imported.size(), 128u + 2u * rows * columns);
  ASSERT_GT(columns, 2);

  const std::string undone = RunQuietly(ImportLines() + SideItem(kBackOnPage45) + SideItem(kPage46) +
                                        SideItem(kMirror) + MirrorEntry(1) + SideItem(kFilter) + FilterEntry(1) +
                                        "key Enter\n" + Pause(800) + SideItem(kBackOnPage46) + SideItem(kPage45) +
                                        SideItem(kUndo) + Key("Enter") + Shot(home_, "undone.png"));
  KeepTrialShots(home_, "import-edits-", {"RELAR0.TMR", "transcript.txt"});
  ASSERT_EQ(undone.size(), imported.size());
  EXPECT_EQ(undone.substr(0, 10), imported.substr(0, 10)) << "the same raster";
  int differing = 0;
  for (size_t r = 0; r < rows; ++r)
    for (size_t c = 0; c < columns; ++c) {
      const size_t at = 128 + 2 * (r * columns + c), mirrored = 128 + 2 * (r * columns + (columns - 1 - c));
      differing += undone.compare(at, 2, imported, mirrored, 2) != 0;
    }
  EXPECT_EQ(differing, 0) << "the undo gives the mirrored import back, not the import or the filtered relief";
  EXPECT_FALSE(undone.substr(128) == imported.substr(128)) << "the lines are not symmetric: the mirror shows";
}

}  // namespace

}  // namespace relief_combination_run_test

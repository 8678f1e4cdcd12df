// Measuring and fitting the relief in the real program, headless, on a
// block of 20 x 10 mm, 5 mm high, on a flat base (1 mm cells, Z unit 0.01,
// written by numpy): "Volumen" reports the block's volume and numpy's
// area, "Z-Korrektur" puts the top at 0 through the header alone,
// "Bereich interpol." ramps a dragged box across the block as numpy's
// linspace does, "Entformungsschräge" leans the block's walls as the tool
// compensation of the mirrored block does, lowers the base and slopes the
// foot along its outline, and "Rückgängig" brings back the relief before
// it. The screens go to TORV_TRIAL_SHOTS when it is set.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "model/relief_header.h"
#include "platform/files.h"
#include "relief_machining/compensation_reference.h"
#include "relief_session.h"
#include "support/contour_checker.h"
#include "support/program_runner.h"

namespace relief_fitting_run_test {

namespace {

using namespace torvtest;
using namespace reliefrun;

constexpr int kPage45 = 0, kPage46 = 1, kPage47 = 2, kBackOnPage45 = 10, kBackOnPage46 = 22, kBackOnPage47 = 20;
constexpr int kUndo = 6, kZCorrection = 4, kInterpolate = 10, kVolume = 16, kBorder = 17, kContourPart = 18,
              kDraftAngle = 19;

constexpr double kPixelsPerMm = 8.0733;
int CellX(int column) { return int(40.5 + column * kPixelsPerMm); }
int CellY(int row) { return int(762.5 - (50 - row) * kPixelsPerMm); }
std::string OnCell(int column, int row) { return Click(CellX(column), CellY(row)); }
// Entry k of a popup list opened by side menu line i.
std::string MenuEntry(int line, int k) { return Click(930, 76 + 17 * line + 6 + 21 * (k - 1)); }

fs::path Source(const char* folder, const char* name) { return fs::path(TORV_SOURCE_DIR) / "tests" / folder / name; }

class ReliefFittingRun : public ::testing::Test {
 protected:
  void TearDown() override { KeepTrialShots(home_, "fitting_", {"RELAR0.TMR", "RELAR0.BAK", "transcript.txt"}); }
  void SetUp() override {
    CopyShippedFiles(home_.Path());
    ASSERT_EQ(RunHeadless(home_, StartScript()).exitCode, 0);
    const TContourCheck run =
        RunPythonScript(Source("program", "check_relief_fitting.py").string(), {"fixture", Path("fixture.tmr")});
    ASSERT_EQ(run.exitCode, 0) << run.out;
    fixture_ = ReadFile(home_.Path() / "fixture.tmr");
    WriteFile(home_.Path() / "RELAR0.TMR", fixture_);
    PutLayoutArea100x50(home_.Path());
  }
  std::string Path(const char* name) const { return (home_.Path() / name).string(); }
  // The run of the script ended by itself with exit code 0.
  ::testing::AssertionResult Ran(const std::string& script) {
    const TRunResult run = RunHeadless(home_, script);
    if (!run.finished) return ::testing::AssertionFailure() << "the run did not end";
    if (run.exitCode != 0) return ::testing::AssertionFailure() << "exit code " << run.exitCode;
    return ::testing::AssertionSuccess();
  }
  // numpy's ramps of the fixture dragged over X 30..70 and file rows 15..25
  // in "ramped.tmr", and their volume and area.
  ::testing::AssertionResult Ramped(double& volume, double& area) {
    const TContourCheck ramps =
        RunPythonScript(Source("relief_editing", "check_interpolation.py").string(),
                        {"apply", Path("fixture.tmr"), Path("ramped.tmr"), "30", "15", "70", "25"});
    if (ramps.exitCode != 0) return ::testing::AssertionFailure() << ramps.out;
    const TContourCheck measured =
        RunPythonScript(Source("relief_editing", "check_volume.py").string(), {"measure", Path("ramped.tmr")});
    if (measured.exitCode != 0) return ::testing::AssertionFailure() << measured.out;
    std::istringstream(measured.out) >> volume >> area;
    return ::testing::AssertionSuccess();
  }
  TReliefHeader Header(const std::string& bytes) const {
    TReliefHeader h{};
    if (bytes.size() >= sizeof h) std::memcpy(&h, bytes.data(), sizeof h);
    return h;
  }
  TempFolder home_;
  std::string fixture_;
};

TEST_F(ReliefFittingRun, VolumeZCorrectionInterpolationAndUndo) {
  std::string s = StartScript() + "wait 10\n" + kModuleRelief + SideItem(kPage47) + Shot(home_, "relief.png");
  s += SideItem(kVolume) + Shot(home_, "volume.png") + Key("Enter") + SideItem(kBackOnPage47);
  // "Z-Korrektur", entry 1: the top at Z = 0 (the reference notice answered).
  s += SideItem(kPage46) + SideItem(kZCorrection) + Shot(home_, "zcorrection.png") + MenuEntry(kZCorrection, 1) +
       Key("Enter") + Pause(300);
  // "Bereich interpol." dragged over X 30..70, Y 25..35, then "Volumen" again.
  s += SideItem(kInterpolate) + OnCell(30, 25) + OnCell(70, 15) + Pause(300) + Shot(home_, "interpolated.png");
  s += SideItem(kBackOnPage46) + SideItem(kPage47) + SideItem(kVolume) + Key("Enter");
  std::string transcript;
  ASSERT_TRUE(RunToTheClose(home_, s, transcript));

  // The volume and numpy's area of the fixture.
  const TContourCheck area = RunPythonScript(Source("relief_editing", "check_volume.py").string(), {"measure", Path("fixture.tmr")});
  ASSERT_EQ(area.exitCode, 0) << area.out;
  double volume = 0, surface = 0;
  std::istringstream(area.out) >> volume >> surface;
  EXPECT_NE(transcript.find("Volumen =   1000.000 mm"), std::string::npos) << transcript;
  char areaText[64];
  std::snprintf(areaText, sizeof areaText, "= %10.3f mm", surface);
  EXPECT_NE(transcript.find(areaText), std::string::npos) << areaText << "\n" << transcript;

  // The top at 0: the header's Z origin.
  const std::string after = ReadFile(home_.Path() / "RELAR0.TMR");
  ASSERT_EQ(after.size(), fixture_.size());
  EXPECT_FLOAT_EQ(Header(after).originZ, -5.0f);

  // The interpolation, measured by the second "Volumen": the dragged box
  // (X 30..70, Y 25..35) holds columns 30..70 and file rows 15..25 (row r at
  // Y 50 - r), wider than tall, so each column ramps from row 14 to row 25,
  // up the block's edge: the block's volume only moves.
  double rampedVolume = 0, rampedArea = 0;
  ASSERT_TRUE(Ramped(rampedVolume, rampedArea));
  EXPECT_NEAR(rampedVolume, 1000.0, 1e-3);
  // The ramps are still in the relief after the program closed.
  const std::string rampedBytes = ReadFile(home_.Path() / "ramped.tmr");
  ASSERT_EQ(rampedBytes.size(), after.size());
  EXPECT_TRUE(after.substr(sizeof(TReliefHeader)) == rampedBytes.substr(sizeof(TReliefHeader)));
  char rampedText[96];
  std::snprintf(rampedText, sizeof rampedText, "Volumen = %10.3f mm\xC2\xB3\\nOberfl\xC3\xA4" "che = %10.3f mm", rampedVolume,
                rampedArea);
  EXPECT_NE(transcript.find(rampedText), std::string::npos) << rampedText << "\n" << transcript;
}

TEST_F(ReliefFittingRun, TheInterpolationOutlivesTheProgramsEnd) {
  // "Bereich interpol." and at once "Relief beenden" and the window's close:
  // the relief file holds numpy's ramps, not the relief before them.
  constexpr int kEndRelief = kBackOnPage46 + 1;
  std::string s = StartScript() + "wait 10\n" + kModuleRelief + SideItem(kPage46);
  s += SideItem(kInterpolate) + OnCell(30, 25) + OnCell(70, 15) + Pause(300) + SideItem(kEndRelief) + Pause(300);
  s += "close\n" + Pause(300);
  const TRunResult run = RunHeadless(home_, s);
  ASSERT_TRUE(run.finished);
  const TContourCheck ramps = RunPythonScript(Source("relief_editing", "check_interpolation.py").string(),
                                              {Path("fixture.tmr"), Path("RELAR0.TMR"), "30", "15", "70", "25"});
  EXPECT_EQ(ramps.exitCode, 0) << ramps.out;
}

TEST_F(ReliefFittingRun, UndoRestoresTheReliefBeforeTheInterpolation) {
  // "Volumen" after the interpolation and again after "Rückgängig" (page 45
  // line 7): the fixture's values come back.
  std::string s = StartScript() + "wait 10\n" + kModuleRelief + SideItem(kPage46);
  s += SideItem(kInterpolate) + OnCell(30, 25) + OnCell(70, 15) + Pause(300);
  s += SideItem(kBackOnPage46) + SideItem(kPage47) + SideItem(kVolume) + Key("Enter") + SideItem(kBackOnPage47);
  s += SideItem(kPage45) + SideItem(kUndo) + Key("Enter") + Pause(300) + Shot(home_, "undone.png");
  s += SideItem(kBackOnPage45) + SideItem(kPage47) + SideItem(kVolume) + Key("Enter");
  s += "close\n" + Pause(300);
  ASSERT_TRUE(Ran(s));
  const std::string transcript = ReadFile(home_.Path() / "transcript.txt");
  double rampedVolume = 0, rampedArea = 0;
  ASSERT_TRUE(Ramped(rampedVolume, rampedArea));
  char rampedText[96];
  std::snprintf(rampedText, sizeof rampedText, "Volumen = %10.3f mm\xC2\xB3\\nOberfl\xC3\xA4" "che = %10.3f mm", rampedVolume,
                rampedArea);
  const size_t ramped = transcript.find(rampedText);
  ASSERT_NE(ramped, std::string::npos) << rampedText << "\n" << transcript;
  EXPECT_NE(transcript.find("Volumen =   1000.000 mm\xC2\xB3\\nOberfl\xC3\xA4" "che =    171.000 mm", ramped), std::string::npos)
      << transcript;
  EXPECT_EQ(ReadFile(home_.Path() / "RELAR0.TMR"), fixture_);
}

TEST_F(ReliefFittingRun, UpperLimitAtAPickedCellClampsToItsLevel) {
  // "Reliefgrenzen" (page 45 line 6), "Grenze Oben": a base cell (value 0)
  // starts the level one step up, at 0.01 mm; OK (the height panel's, at the
  // window's right edge) keeps it.
  constexpr int kLimits = 5;
  std::string s = StartScript() + "wait 10\n" + kModuleRelief + SideItem(kPage45) + SideItem(kLimits) +
                  Shot(home_, "limits.png") + MenuEntry(kLimits, 3) + OnCell(10, 10) + Pause(300) +
                  Shot(home_, "level.png") + Click(986, 95) + Pause(300) + Shot(home_, "limited.png");
  s += SideItem(kBackOnPage45);
  std::string transcript;
  ASSERT_TRUE(RunToTheClose(home_, s, transcript));
  const std::string after = ReadFile(home_.Path() / "RELAR0.TMR");
  ASSERT_EQ(after.size(), fixture_.size());
  // Every cell clamp(cell - 0, 0, 1): the base stays 0, the block becomes 1.
  std::string want = fixture_.substr(sizeof(TReliefHeader));
  for (size_t i = 0; i + 1 < want.size(); i += 2) {
    int16_t v = 0;
    std::memcpy(&v, want.data() + i, 2);
    v = int16_t(std::clamp<int>(v, 0, 1));
    std::memcpy(want.data() + i, &v, 2);
  }
  EXPECT_TRUE(after.substr(sizeof(TReliefHeader)) == want);
  EXPECT_EQ(Header(after).lowestCell, 0);
  EXPECT_EQ(Header(after).highestCell, 1);
}

TEST_F(ReliefFittingRun, TheLimitsCutOutKeepsThePartInPlace) {
  // "Reliefgrenzen", "Auszug XY" dragged over X 30..70, Y 15..35: columns
  // 30..70 and file rows 15..35, each cell where it stood.
  constexpr int kLimits = 5;
  std::string s = StartScript() + "wait 10\n" + kModuleRelief + SideItem(kPage45) + SideItem(kLimits) +
                  MenuEntry(kLimits, 1) + OnCell(30, 35) + OnCell(70, 15) + Pause(300) + Shot(home_, "cut_out.png");
  s += SideItem(kBackOnPage45) + "close\n" + Pause(300);
  ASSERT_TRUE(Ran(s));
  const std::string after = ReadFile(home_.Path() / "RELAR0.TMR");
  const TReliefHeader h = Header(after);
  ASSERT_EQ(h.rows, 21);
  ASSERT_EQ(h.cellsPerRow, 41);
  ASSERT_EQ(after.size(), sizeof(TReliefHeader) + 21u * 41u * 2u);
  EXPECT_FLOAT_EQ(h.originX, 30.0f);
  EXPECT_FLOAT_EQ(h.originY, 15.0f);
  for (int r = 0; r < 21; ++r)
    EXPECT_EQ(after.substr(sizeof(TReliefHeader) + size_t(r) * 82, 82),
              fixture_.substr(sizeof(TReliefHeader) + (size_t(r + 15) * 101 + 30) * 2, 82))
        << "row " << r;
}

// The same cut-out when its scratch file cannot be made (a folder of its
// name): the relief stays as it was, under its own name, and a box says the
// cut-out was not written.
TEST_F(ReliefFittingRun, ACutOutThatCannotBeWrittenKeepsTheRelief) {
  constexpr int kLimits = 5;
  std::filesystem::create_directory(home_.Path() / "SRELAR1.BAK");
  std::string s = StartScript() + "wait 10\n" + kModuleRelief + SideItem(kPage45) + SideItem(kLimits) +
                  MenuEntry(kLimits, 1) + OnCell(30, 35) + OnCell(70, 15) + Pause(300) + Key("Enter") + Pause(100);
  s += SideItem(kBackOnPage45) + "close\n" + Pause(300);
  ASSERT_TRUE(Ran(s));
  EXPECT_EQ(ReadFile(home_.Path() / "RELAR0.TMR"), fixture_);
  const std::string transcript = ReadFile(home_.Path() / "transcript.txt");
  EXPECT_NE(transcript.find("Auszug nicht geschrieben, Relief bleibt"), std::string::npos) << transcript;
}

TEST_F(ReliefFittingRun, TheBorderContinuesTheEdges) {
  // "Rand addieren" (page 46): width 2 mm, edge switch 'J' (the height field
  // greyed sends Enter back to the switch), OK in the caption strip.
  std::string s = StartScript() + "wait 10\n" + kModuleRelief + SideItem(kPage46) + SideItem(kBorder) +
                  Typed("2") + "wait 1\ntext J\n" + Pause(50) + Key("Enter") + Shot(home_, "border.png") +
                  Click(412, 172) + Pause(300) + Shot(home_, "bordered.png");
  s += SideItem(kBackOnPage46);
  std::string transcript;
  ASSERT_TRUE(RunToTheClose(home_, s, transcript));
  const TContourCheck border = RunPythonScript(Source("relief_editing", "check_border.py").string(),
                                               {Path("fixture.tmr"), Path("RELAR0.TMR"), "J", "0", "2", "0"});
  EXPECT_EQ(border.exitCode, 0) << border.out;
}

TEST_F(ReliefFittingRun, UndoAfterAFlatBorderRestoresTheFixture) {
  // "Rand addieren" width 3, flat at the default height (the lowest, 0),
  // then "Rückgängig" (page 45).
  std::string s = StartScript() + "wait 10\n" + kModuleRelief + SideItem(kPage46) + SideItem(kBorder) +
                  Typed("3") + Click(412, 172) + Pause(300);
  s += SideItem(kBackOnPage46) + SideItem(kPage45) + SideItem(kUndo) + Key("Enter") + Pause(300);
  s += SideItem(kBackOnPage45) + "close\n" + Pause(300);
  ASSERT_TRUE(Ran(s));
  // The undo found the border's copy of the relief before it and asked.
  const std::string transcript = ReadFile(home_.Path() / "transcript.txt");
  EXPECT_NE(transcript.find("Letzte Relief"), std::string::npos) << transcript;
  EXPECT_EQ(transcript.find("Nichts zu bearbeiten"), std::string::npos) << transcript;
  EXPECT_TRUE(ReadFile(home_.Path() / "RELAR0.TMR") == fixture_);
}

TEST_F(ReliefFittingRun, TheExtractsPartIsNumpysSliceAtTheWholeReliefsOrigin) {
  // "Teil ausschneiden" (page 46) dragged over X 30..70, Y 15..35, then
  // "Auszug" in the extract's list: columns 30..70, file rows 15..35.
  constexpr int kExtract = 5;
  std::string s = StartScript() + "wait 10\n" + kModuleRelief + SideItem(kPage46) + SideItem(kExtract) +
                  OnCell(30, 35) + OnCell(70, 15) + Pause(300) + Shot(home_, "extract.png") + Click(905, 323) +
                  Pause(300) + Shot(home_, "extracted.png");
  s += SideItem(kBackOnPage46) + "close\n" + Pause(300);
  ASSERT_TRUE(Ran(s));
  const TContourCheck part = RunPythonScript(Source("relief_editing", "check_extract.py").string(),
                                             {"slice", Path("fixture.tmr"), Path("RELAR0.TMR"), "30", "15", "70", "35"});
  EXPECT_EQ(part.exitCode, 0) << part.out;
  // The settings word pair stays as it was: rectangle, millimetres.
  const std::string block = ReadParamBytes(home_.Path(), 72, 0, 4);
  EXPECT_EQ(block, std::string(4, '\0'));
}

// The edits in sequence on one relief, each in one run: the extract (as
// above), then "Rand addieren" (2 mm, edges continued) on the extract, then
// "Rückgängig": the undo brings back the extract, not the relief before it
// (numpy's slice); the same extract and border without the undo give
// numpy's edge padding of that extract.
TEST_F(ReliefFittingRun, AnExtractThenABorderThenUndoComeBackToTheExtract) {
  constexpr int kExtract = 5;
  const std::string extract = StartScript() + "wait 10\n" + kModuleRelief + SideItem(kPage46) + SideItem(kExtract) +
                              OnCell(30, 35) + OnCell(70, 15) + Pause(300) + Click(905, 323) + Pause(300);
  const std::string border = SideItem(kBorder) + Typed("2") + "wait 1\ntext J\n" + Pause(50) + Key("Enter") +
                             Click(412, 172) + Pause(300) + Shot(home_, "extract_bordered.png");
  std::string s = extract + border + SideItem(kBackOnPage46) + SideItem(kPage45) + SideItem(kUndo) + Key("Enter") +
                  Pause(300) + Shot(home_, "extract_undone.png") + SideItem(kBackOnPage45) + "close\n" + Pause(300);
  TRunResult run = RunHeadless(home_, s);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  std::string transcript = ReadFile(home_.Path() / "transcript.txt");
  EXPECT_NE(transcript.find("Letzte Relief"), std::string::npos) << "the undo asked: " << transcript;
  const TContourCheck part = RunPythonScript(Source("relief_editing", "check_extract.py").string(),
                                             {"slice", Path("fixture.tmr"), Path("RELAR0.TMR"), "30", "15", "70", "35"});
  ASSERT_EQ(part.exitCode, 0) << "the undo brings back the extract: " << part.out;
  WriteFile(home_.Path() / "extracted.tmr", ReadFile(home_.Path() / "RELAR0.TMR"));

  WriteFile(home_.Path() / "RELAR0.TMR", fixture_);
  run = RunHeadless(home_, extract + border + SideItem(kBackOnPage46) + "close\n" + Pause(300));
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  transcript = ReadFile(home_.Path() / "transcript.txt");
  EXPECT_EQ(transcript.find("noch nicht verf"), std::string::npos) << transcript;
  const TContourCheck bordered = RunPythonScript(Source("relief_editing", "check_border.py").string(),
                                                 {Path("extracted.tmr"), Path("RELAR0.TMR"), "J", "0", "2", "0"});
  EXPECT_EQ(bordered.exitCode, 0) << "the border of the extract: " << bordered.out;
}

TEST_F(ReliefFittingRun, TheZeroPointAtTheBoxsCentre) {
  // "Anordnen" (page 46), entry 5 "Nullpunkt": the picture's point of code
  // 21, the Z reference notice answered.
  constexpr int kLayout = 3;
  std::string s = StartScript() + "wait 10\n" + kModuleRelief + SideItem(kPage46) + SideItem(kLayout) +
                  Shot(home_, "layout.png") + MenuEntry(kLayout, 5) + Pause(300) + Shot(home_, "zero_point.png");
  // The frame stands at the drawing area's right edge (820), 32 pixels above
  // the entry's click (217); its picture 16 and 38 pixels in; point 21 at (50, 42).
  s += Click(687 + 16 + 50, 185 + 38 + 42) + Key("Enter") + Pause(300) + Shot(home_, "zero_point_set.png");
  s += SideItem(kBackOnPage46) + "close\n" + Pause(300);
  ASSERT_TRUE(Ran(s));
  // The box's centre: X and Y origin half the box back, Z the middle height.
  const std::string after = ReadFile(home_.Path() / "RELAR0.TMR");
  const TReliefHeader h = Header(after);
  EXPECT_FLOAT_EQ(h.originX, -50.0f);
  EXPECT_FLOAT_EQ(h.originY, -25.0f);
  EXPECT_FLOAT_EQ(h.originZ, -2.5f);
  EXPECT_TRUE(after.substr(sizeof(TReliefHeader)) == fixture_.substr(sizeof(TReliefHeader)));
}

TEST_F(ReliefFittingRun, TheContourPartIsSavedAndTheReliefKept) {
  // A rectangle X 35.6..50.4, Y 18.6..26.4 drawn on layer 0 (over the
  // block's lower left corner); "Konturauszug" (page 46), the rectangle
  // marked at its left side, the part saved as "TEIL.HRL" through the file
  // dialog. Inside lie columns 36..50 and the rows at Y 19..26, file rows
  // 24..31 (row r at Y 50 - r).
  const fs::path part = home_.Path() / "TEIL.HRL";
  std::string s = StartScript() + "wait 10\n" + kDrawOnLayerZero;
  s += Drawn(kDrawRectangle, "35.6 18.6", "50.4 26.4") + Key("Esc");
  s += kSelectedIntoReliefModule + SideItem(kPage46) + SideItem(kContourPart);
  s += Click(int(40.5 + 35.6 * kPixelsPerMm), CellY(28)) + Pause(300) + Shot(home_, "contour_part.png");
  s += "text " + plat::DosPathOf(part.string()) + "\n" + Pause(50) + Key("Enter") + Pause(300) +
       Shot(home_, "contour_part_saved.png");
  s += SideItem(kBackOnPage46);
  std::string transcript;
  ASSERT_TRUE(RunToTheClose(home_, s, transcript));
  ASSERT_TRUE(fs::exists(part)) << transcript;
  const std::string saved = ReadFile(part);
  const TReliefHeader h = Header(saved);
  EXPECT_EQ(h.rows, 8);
  EXPECT_EQ(h.cellsPerRow, 15);
  // numpy: the saved cells are the fixture's slice, every height where it
  // stood (nothing of the slice lies outside the rectangle).
  const TContourCheck check = RunPythonScript(Source("relief_core", "check_relief.py").string(),
                                              {"cut", part.string(), Path("fixture.tmr"), "36", "24", "51", "32", "-1"});
  EXPECT_EQ(check.exitCode, 0) << check.out;
  // The relief itself is the fixture again.
  EXPECT_TRUE(ReadFile(home_.Path() / "RELAR0.TMR") == fixture_);
}

// "Entformungsschräge" (page 46, line 18) with angle 0 and depth 1: only
// the base goes 1 mm down.
std::string DraftAngleZeroDepthOne() {
  return SideItem(kDraftAngle) + Typed("0") + Key("Enter") + Key("Enter") + Typed("1") + Key("Enter") + Key("Enter") +
         Pause(300);
}

TEST_F(ReliefFittingRun, TheDraftAngleDeepensOnlyTheBase) {
  std::string s = StartScript() + "wait 10\n" + kModuleRelief + SideItem(kPage46) + DraftAngleZeroDepthOne() +
                  Shot(home_, "drafted.png");
  s += SideItem(kBackOnPage46) + "close\n" + Pause(300);
  ASSERT_TRUE(Ran(s));
  const std::string after = ReadFile(home_.Path() / "RELAR0.TMR");
  ASSERT_EQ(after.size(), fixture_.size());
  const TReliefHeader h = Header(after), before = Header(fixture_);
  for (size_t i = sizeof(TReliefHeader); i < after.size(); i += 2) {
    int16_t was = 0, is = 0;
    std::memcpy(&was, fixture_.data() + i, 2);
    std::memcpy(&is, after.data() + i, 2);
    const double want = was * double(before.zUnit) + before.originZ - (was == 0 ? 1.0 : 0.0);
    ASSERT_NEAR(is * double(h.zUnit) + h.originZ, want, h.zUnit / 2 + 1e-6) << i;
  }
}

// The fixture's cells as doubles, rows in file order.
std::vector<std::vector<double>> CellRows(const std::string& relief, const TReliefHeader& h) {
  std::vector<std::vector<double>> rows(h.rows, std::vector<double>(h.cellsPerRow, 0.0));
  for (size_t r = 0; r < rows.size(); ++r)
    for (size_t c = 0; c < rows[r].size(); ++c) {
      int16_t v = 0;
      std::memcpy(&v, relief.data() + sizeof h + 2 * (r * h.cellsPerRow + c), 2);
      rows[r][c] = v;
    }
  return rows;
}

TEST_F(ReliefFittingRun, TheDraftAngleWallsAreTheCompensationOfTheMirroredBlock) {
  // "Entformungsschräge": walls and the exact mode as given, depth 1, no
  // base contour. The walls are the cone's compensation (tip 0, the angle,
  // shank radius 5) of the block mirrored in Z, mirrored back; the base
  // cells then lie 1 mm deeper. At 10 degrees the cone reaches 0.88 mm over
  // the 5 mm wall, less than a cell: the walls stay. At 40 it reaches 4.2
  // cells and the block's rim comes down.
  const struct {
    const char* angle;
    float degrees;
    bool leans;
  } cases[] = {{"10", 10, false}, {"40", 40, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.angle);
    WriteFile(home_.Path() / "RELAR0.TMR", fixture_);
    std::string s = StartScript() + "wait 10\n" + kModuleRelief + SideItem(kPage46) + SideItem(kDraftAngle) +
                    Typed(c.angle) + Key("Enter") + Key("Enter") + Typed("1") + Typed("N") + Key("Enter") +
                    Key("Enter") + Pause(300) + Shot(home_, (std::string("drafted_") + c.angle + ".png").c_str());
    s += SideItem(kBackOnPage46) + "close\n" + Pause(300);
    ASSERT_TRUE(Ran(s));
    const TReliefHeader before = Header(fixture_);
    const double sum = before.lowestCell + before.highestCell;
    auto mirrored = CellRows(fixture_, before);
    for (auto& row : mirrored)
      for (double& v : row) v = sum - v;
    const TToolKernel k = compref::FullKernel({0, c.degrees, 0, 5}, before, false, 5.0);
    const auto walls = compref::Reference(mirrored, k, 2, false);
    double lowest = 1e9;
    for (const auto& row : walls)
      for (double v : row) lowest = std::min(lowest, sum - v);
    const std::string after = ReadFile(home_.Path() / "RELAR0.TMR");
    ASSERT_EQ(after.size(), fixture_.size());
    const TReliefHeader h = Header(after);
    const auto got = CellRows(after, h);
    int leaning = 0, deepened = 0;
    for (size_t r = 0; r < got.size(); ++r)
      for (size_t col = 0; col < got[r].size(); ++col) {
        const double cell = sum - walls[r][col];
        const bool base = cell < lowest + 1;
        const double want = cell * before.zUnit + before.originZ - (base ? 1.0 : 0.0);
        ASSERT_NEAR(got[r][col] * h.zUnit + h.originZ, want, h.zUnit / 2 + 1e-6) << "row " << r << " column " << col;
        leaning += !base && cell < 500;
        deepened += base;
      }
    // The flat around the block went down by the depth; the rim came down
    // only where the cone reaches a cell.
    EXPECT_EQ(leaning > 0, c.leans) << leaning;
    EXPECT_GE(deepened, 101 * 51 - 200);
  }
}

TEST_F(ReliefFittingRun, TheDraftAnglesBaseContourAndBorderSlopeTheFoot) {
  // "Entformungsschräge" 40 degrees, depth 1, base contour and border as
  // given: the relief grows by the border, the base goes 1 mm down and a
  // skirt falls from the old base level at the block's foot outward.
  std::string s = StartScript() + "wait 10\n" + kModuleRelief + SideItem(kPage46) + SideItem(kDraftAngle) +
                  Typed("40") + Key("Enter") + Key("Enter") + Typed("1") + Key("Enter") + Key("Enter") +
                  Key("Enter") + Pause(300) + Shot(home_, "drafted_foot.png");
  s += SideItem(kBackOnPage46) + "close\n" + Pause(300);
  ASSERT_TRUE(Ran(s));
  const std::string after = ReadFile(home_.Path() / "RELAR0.TMR");
  const TReliefHeader h = Header(after);
  ASSERT_EQ(after.size(), sizeof h + 2 * size_t(h.rows) * h.cellsPerRow);
  // The border: tan 40 x 1 mm rounds to one cell a side.
  EXPECT_EQ(h.rows, 53);
  EXPECT_EQ(h.cellsPerRow, 103);
  EXPECT_FLOAT_EQ(h.originX, -1.0f);
  EXPECT_FLOAT_EQ(h.originY, -1.0f);
  const auto got = CellRows(after, h);
  // Outside the block (X 39.5..59.5, Y 20.5..30.5 to its cell edges) the
  // base at -1 mm and the chamfer from the old base (0) on the outline,
  // falling 1 mm over tan 40 x 1 mm outward.
  const double reach = std::tan(40 * 3.14159265358979 / 180);
  int skirt = 0;
  for (size_t r = 0; r < got.size(); ++r)
    for (size_t c = 0; c < got[r].size(); ++c) {
      const double x = h.originX + double(c), y = h.originY + double(h.rows - 1 - r);
      const double dx = std::max({39.5 - x, x - 59.5, 0.0}), dy = std::max({20.5 - y, y - 30.5, 0.0});
      const double height = got[r][c] * h.zUnit + h.originZ;
      if (dx == 0 && dy == 0) {
        EXPECT_LE(height, 5.0 + h.zUnit) << "row " << r << " column " << c;
        continue;
      }
      const double want = -1 + std::max(0.0, 1 - std::hypot(dx, dy) / reach);
      ASSERT_NEAR(height, want, 0.02) << "row " << r << " column " << c;
      skirt += want > -1;
    }
  EXPECT_EQ(skirt, 2 * (20 + 10) + 4);  // the ring round the block and its corners
}

TEST_F(ReliefFittingRun, UndoAfterTheDraftAngleRestoresTheFixture) {
  // The base alone, and walls, base, border and foot (the relief grows).
  const std::string drafts[] = {
      DraftAngleZeroDepthOne(),
      SideItem(kDraftAngle) + Typed("40") + Key("Enter") + Key("Enter") + Typed("1") + Key("Enter") + Key("Enter") +
          Key("Enter") + Pause(300),
  };
  for (const std::string& draft : drafts) {
    WriteFile(home_.Path() / "RELAR0.TMR", fixture_);
    // No undo copy before: the undo's question shows the draft made one.
    fs::remove(home_.Path() / "transcript.txt");
    fs::remove(home_.Path() / "RELAR0.BAK");
    std::string s = StartScript() + "wait 10\n" + kModuleRelief + SideItem(kPage46) + draft;
    s += SideItem(kBackOnPage46) + SideItem(kPage45) + SideItem(kUndo) + Key("Enter") + Pause(300);
    s += SideItem(kBackOnPage45) + "close\n" + Pause(300);
    ASSERT_TRUE(Ran(s));
    const std::string transcript = ReadFile(home_.Path() / "transcript.txt");
    EXPECT_NE(transcript.find("Letzte Relief"), std::string::npos) << transcript;
    EXPECT_TRUE(ReadFile(home_.Path() / "RELAR0.TMR") == fixture_);
  }
}

}  // namespace

}  // namespace relief_fitting_run_test

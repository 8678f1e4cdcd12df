// Pointing at the relief in the real program, headless, on a 101 x 51
// relief of 1 mm cells that numpy writes (check_relief_pointing.py): the
// ramp between two picked cells ("Zwei Punkte"), the point edit that
// raises the cells dragged over ("Punkt bearbeiten", mode 1), the level
// contour of "Relief -> Raster" at a picked cell that shapely checks, and
// the readout (1714) and the row profile (1710) on screen, the block and
// height tool menus, the distance (1776), the undo copy of the ramp and the
// row stagger of the height tools; a generator's height fetched from the
// relief with the middle button. The screens go to TORV_TRIAL_SHOTS when
// it is set.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "model/relief_header.h"
#include "relief_session.h"
#include "support/contour_checker.h"
#include "support/param_bytes.h"
#include "support/program_runner.h"
#include "support/record_bytes.h"

namespace relief_pointing_run_test {

namespace {

using namespace torvtest;
using namespace reliefrun;

// Page 46 ("Bearbeiten") and its lines.
constexpr int kPage46 = 1, kProfile = 6, kPointEdit = 7, kTwoPoints = 8, kFourPoints = 9, kReadout = 13,
              kHeightTools = 14, kSlice = 15, kBackOnPage46 = 22;
// Page 47 ("Fräsen") and its "Strecke messen".
constexpr int kPage47 = 2, kMeasure = 6;

// The screen point of cell (column, row) at X = column, Y = 50 - row: the
// relief view shows 8.0733 pixels a millimetre from (40, 762).
constexpr double kPixelsPerMm = 8.0733;
int CellX(int column) { return int(40.5 + column * kPixelsPerMm); }
int CellY(int row) { return int(762.5 - (50 - row) * kPixelsPerMm); }
std::string OnCell(int column, int row, const char* button = "left") {
  return Click(CellX(column), CellY(row), button);
}

std::string Checker() { return (fs::path(TORV_SOURCE_DIR) / "tests" / "program" / "check_relief_pointing.py").string(); }

class ReliefPointingRun : public ::testing::Test {
 protected:
  void TearDown() override { KeepTrialShots(home_, "pointing_", {"RELAR0.TMR", "RELAR0.BAK", "VekArZw.TMP", "Layer15.TMP", "Layer0.TMP", "transcript.txt"}); }
  void SetUp() override {
    CopyShippedFiles(home_.Path());
    ASSERT_EQ(RunHeadless(home_, StartScript()).exitCode, 0);
    const fs::path cells = home_.Path() / "fixture.raw";
    const TContourCheck run = RunPythonScript(Checker(), {"fixture", cells.string()});
    ASSERT_EQ(run.exitCode, 0) << run.out;
    TReliefHeader h;
    BuildReliefHeader(h, 51, 101, 0, 800, 1, 1, 0.01f, 0, 0, 0, "Punkte");
    fixture_ = std::string(reinterpret_cast<const char*>(&h), sizeof h) + ReadFile(cells);
    WriteFile(home_.Path() / "RELAR0.TMR", fixture_);
    WriteFile(home_.Path() / "fixture.tmr", fixture_);
    PutLayoutArea100x50(home_.Path());
  }
  ::testing::AssertionResult Check(std::vector<std::string> args) const {
    for (std::string& a : args)
      if (a.find('.') != std::string::npos) a = (home_.Path() / a).string();
    const TContourCheck run = RunPythonScript(Checker(), args);
    if (run.exitCode == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << run.out;
  }
  TempFolder home_;
  std::string fixture_;
};

// The height dialog at the window's right edge: its OK and the level
// slider's step buttons.
const std::string kHeightDialogOk = Click(986, 95);
const std::string kLevelPlus = Click(1005, 231), kLevelMinus = Click(889, 231);

// Entry k of a popup list opened by a side menu line i.
std::string MenuEntry(int line, int k) { return Click(930, 76 + 17 * line + 6 + 21 * (k - 1)); }

// The cell (column, 30) pressed, dragged over to (last, 30) a few pixels
// at a time, released.
std::string DragAlongRow30(int first, int last) {
  std::string s = "move " + std::to_string(CellX(first)) + " " + std::to_string(CellY(30)) + "\n" + Pause(20);
  s += "press " + std::to_string(CellX(first)) + " " + std::to_string(CellY(30)) + " left\n" + Pause(20);
  for (int x = CellX(first); x <= CellX(last); x += 3)
    s += "move " + std::to_string(x) + " " + std::to_string(CellY(30)) + "\n" + Pause(5);
  return s + "release " + std::to_string(CellX(last)) + " " + std::to_string(CellY(30)) + " left\n" + Pause(20);
}

// "Zwei Punkte" from the cell holding 100 to the one 50 columns right of it.
std::string RampLines(const TempFolder& home) {
  return SideItem(kTwoPoints) + OnCell(10, 10) + Shot(home, "ramp_first.png") + OnCell(60, 10) +
         Shot(home, "ramp.png");
}

TEST_F(ReliefPointingRun, RampPointEditLevelContourReadoutAndProfile) {
  std::string s = StartScript() + "wait 10\n" + kModuleRelief + SideItem(kPage46) + Shot(home_, "relief.png");
  s += RampLines(home_);
  // "Punkt bearbeiten", mode 1 ("Anheben auf Höhe", entry 3): the reference
  // cell holding 300, then dragged over columns 10 .. 50 of row 30, where
  // 500 stands at 20 .. 24 and 200 at 30 .. 34; the right button ends.
  s += SideItem(kPointEdit) + Shot(home_, "point_menu.png") + MenuEntry(kPointEdit, 3) + OnCell(5, 30);
  s += DragAlongRow30(10, 50) + Shot(home_, "raised.png") + OnCell(60, 45, "right") + "key Esc\n" + Pause(300);
  // "Relief -> Raster", level contour: the ring cell holding 700 starts the
  // level at 7.01 mm; the dialog confirmed as it stands.
  s += SideItem(kSlice) + Shot(home_, "slice_menu.png") + MenuEntry(kSlice, 1) + OnCell(75, 26) +
       Shot(home_, "slice_dialog.png") + kHeightDialogOk + Pause(300) + Shot(home_, "contour.png");
  // The readout over the disc, the row profile over row 35; right ends both.
  s += SideItem(kReadout) + "move " + std::to_string(CellX(74)) + " " + std::to_string(CellY(33)) + "\n" + Pause(30) +
       Shot(home_, "readout.png") + OnCell(74, 33, "right");
  s += SideItem(kProfile) + "move " + std::to_string(CellX(70)) + " " + std::to_string(CellY(35)) + "\n" + Pause(30) +
       Shot(home_, "profile.png") + OnCell(70, 35, "right") + Shot(home_, "after_profile.png");
  // The block and height tool menus open and are cancelled; the distance
  // of two points 30 mm apart is shown.
  s += SideItem(kFourPoints) + Shot(home_, "block_menu.png") + "key Esc\n" + Pause(300);
  s += SideItem(kHeightTools) + Shot(home_, "height_tools.png") + "key Esc\n" + Pause(300);
  s += SideItem(kBackOnPage46) + SideItem(kPage47) + SideItem(kMeasure) + OnCell(10, 40) + Shot(home_, "measure_first.png") +
       OnCell(40, 40) + Shot(home_, "measured.png") + Key("Enter");
  std::string transcript;
  ASSERT_TRUE(RunToTheClose(home_, s, transcript));
  const size_t at = transcript.find("L=");
  ASSERT_NE(at, std::string::npos) << transcript;
  EXPECT_NEAR(std::stod(transcript.substr(at + 2)), 30.0, 0.25) << transcript;
  // Only row 10's ramp and row 30's raised cells differ from the fixture.
  EXPECT_TRUE(Check({"raise", "RELAR0.TMR", "fixture.tmr", "10", "50", "ramp"}));
  EXPECT_TRUE(Check({"contours", "Layer15.TMP", "fixture.tmr", "701"}));
  // The readout and the profile drew over the window's top, the profile's
  // panel only while it ran.
  const TPicture relief = ReadPng(home_.Path() / "relief.png"), readout = ReadPng(home_.Path() / "readout.png");
  const TPicture profile = ReadPng(home_.Path() / "profile.png"), after = ReadPng(home_.Path() / "after_profile.png");
  EXPECT_GT(CountChanged(relief, readout, 0, 16, 700, 48), 500);
  EXPECT_GT(CountChanged(readout, profile, 40, 0, 840, 50), 500);
  EXPECT_GT(CountChanged(profile, after, 40, 0, 840, 50), 500);  // the panel is gone again
}

TEST_F(ReliefPointingRun, TheRampKeepsTheFixtureAsItsUndoCopy) {
  // "Rückgängig" (page 45 line 7) brings the backup back: the fixture.
  constexpr int kUndo = 6;
  std::string s = StartScript() + "wait 10\n" + kModuleRelief + SideItem(kPage46) + RampLines(home_);
  s += SideItem(kBackOnPage46) + SideItem(kPage45) + SideItem(kUndo) + Key("Enter") + Pause(300);
  s += Shot(home_, "undone.png") + "close\n" + Pause(300);
  const TRunResult run = RunHeadless(home_, s);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(ReadFile(home_.Path() / "RELAR0.TMR"), fixture_);
}

TEST_F(ReliefPointingRun, TheStaggerFromTheHeightToolsWidensEveryRow) {
  // "Höhenwerkzeuge", entry 7 ("Zeilen versetzen"), its entry 1: the even
  // rows move one cell right, the others repeat their last cell.
  std::string s = StartScript() + "wait 10\n" + kModuleRelief + SideItem(kPage46) + SideItem(kHeightTools) +
                  MenuEntry(kHeightTools, 7) + Shot(home_, "stagger_menu.png");
  s += Click(930, 76 + 17 * kHeightTools + 6 + 21 * 6 + 6) + Pause(300) + Shot(home_, "staggered.png");
  s += "close\n" + Pause(300);
  const TRunResult run = RunHeadless(home_, s);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  const std::string after = ReadFile(home_.Path() / "RELAR0.TMR");
  ASSERT_EQ(after.size(), 128u + 51u * 102u * 2u);
  TReliefHeader h{};
  std::memcpy(&h, after.data(), sizeof h);
  EXPECT_EQ(h.cellsPerRow, 102);
  EXPECT_EQ(h.rows, 51);
  const auto cell = [](const std::string& file, int row, int column, int cells) {
    int16_t v = 0;
    std::memcpy(&v, file.data() + 128 + 2 * (size_t(row) * cells + column), 2);
    return v;
  };
  // Row 10 (even) moved: 100 from column 10 now at 11; row 35 (odd) kept.
  EXPECT_EQ(cell(after, 10, 11, 102), 100);
  EXPECT_EQ(cell(after, 10, 61, 102), 600);
  EXPECT_EQ(cell(after, 35, 75, 102), cell(fixture_, 35, 75, 101));
  EXPECT_EQ(cell(after, 35, 101, 102), cell(fixture_, 35, 100, 101));
}

TEST_F(ReliefPointingRun, TheMiddleButtonFetchesAGeneratorsHeightFromTheRelief) {
  // A contour cylinder on the fixture relief: in its lower limit's popup
  // the middle button starts the pick, the left button on a cell of the
  // disc (800 steps of 0.01 mm) ends it; the operation keeps 8 mm.
  const std::string pick = Click(CellX(75), CellY(35), "middle") + OnCell(73, 36) + Shot(home_, "picked.png");
  std::string s = StartScript() + "wait 10\n" + ContourCylinderLines(SideItem(kPage48), pick);
  s += "close\n" + Pause(300);
  const TRunResult run = RunHeadless(home_, s);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  const std::string properties = ReadFile(home_.Path() / "EIGENSCH.TMP");
  const std::string line = "KOZYLI \"LINE0001.PLI\" ";
  const size_t at = properties.find(line);
  ASSERT_NE(at, std::string::npos) << properties;
  EXPECT_EQ(std::stod(properties.substr(at + line.size())), 8.0) << properties;
  EXPECT_NE(properties.find(" 30 25 70 25 4\r\n", at), std::string::npos) << properties;
}

TEST_F(ReliefPointingRun, TheLevelSliderStepsAndTheCutFollowsIt) {
  // Level contour from the ring cell (7.01 mm, range 0 .. 8, step 0.16):
  // "StepMinus" brings 6.85 mm, below the ring of 700, and the level cut
  // on screen gains the ring; "StepPlus" twice leaves 7.17 mm, above the
  // ring and below the disc of 800: the cut and the outline hold the disc
  // alone.
  std::string s = StartScript() + "wait 10\n" + kModuleRelief + SideItem(kPage46) + SideItem(kSlice) +
                  MenuEntry(kSlice, 1) + OnCell(75, 26) + Shot(home_, "level_start.png");
  s += kLevelMinus + Shot(home_, "level_down.png") + kLevelPlus + kLevelPlus + Shot(home_, "level_set.png");
  s += kHeightDialogOk + Pause(300) + "close\n" + Pause(300);
  const TRunResult run = RunHeadless(home_, s);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(Check({"contours", "Layer15.TMP", "fixture.tmr", "717"}));
  const TPicture start = ReadPng(home_.Path() / "level_start.png"), down = ReadPng(home_.Path() / "level_down.png");
  const TPicture set = ReadPng(home_.Path() / "level_set.png");
  // The ring (columns 64 .. 86, rows 24 .. 46) changes colour and back;
  // the drawing area left of it (below the cursor's cross) stays.
  EXPECT_GT(CountChanged(start, down, CellX(64), CellY(24), CellX(86), CellY(46)), 100);
  EXPECT_GT(CountChanged(down, set, CellX(64), CellY(24), CellX(86), CellY(46)), 100);
  EXPECT_EQ(CountChanged(start, down, 40, 580, CellX(55), 760), 0);
  EXPECT_EQ(CountChanged(down, set, 40, 580, CellX(55), 760), 0);
  EXPECT_EQ(CountChanged(start, set, CellX(64), 580, CellX(74), CellY(46)), 0);  // left of the cross
}

TEST_F(ReliefPointingRun, TheLevelContourIsExactWhateverTheVectorisingSettings) {
  // The scanner module (left with "Zurück") loads a coarse point reduction (bytes 12 and 13 of
  // block 8: kind 4, method 4); the level contour at the ring cell still
  // holds exactly the cells at or above 7.01 mm.
  PutParamBytes(home_.Path(), 8, 12, std::string("\x04\x04", 2));
  std::string s = StartScript() + "wait 10\n" + Click(415, 8) + Click(440, 78) + Click(900, 467) + kModuleRelief +
                  SideItem(kPage46) + SideItem(kSlice) + MenuEntry(kSlice, 1) + OnCell(75, 26) + kHeightDialogOk +
                  Pause(300) + Shot(home_, "coarse_settings.png") + "close\n" + Pause(300);
  const TRunResult run = RunHeadless(home_, s);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(Check({"contours", "Layer15.TMP", "fixture.tmr", "701"}));
}

// A square marked on layer 0 waits in the parked store while the relief
// module runs; the contours of "Relief -> Raster" (level and slope, entries
// 1 and 2) join it there, and both are in the drawing after the run.
TEST_F(ReliefPointingRun, TheContoursJoinTheMarkedContoursTheyFind) {
  const std::string square = Records({Rec(kRecContourStart, 3.25f, 41.75f), Rec(kRecLinePoint, 13.25f, 41.75f),
                                      Rec(kRecLinePoint, 13.25f, 46.75f), Rec(kRecLinePoint, 3.25f, 46.75f),
                                      Rec(kRecLinePoint, 3.25f, 41.75f)});
  for (const int entry : {1, 2}) {
    SCOPED_TRACE(entry == 1 ? "level contour" : "slope contour");
    for (const auto& f : fs::directory_iterator(home_.Path()))
      if (f.path().filename().string().rfind("Layer", 0) == 0) fs::remove(f.path());
    WriteFile(home_.Path() / "Layer0.TMP", square);
    WriteFile(home_.Path() / "RELAR0.TMR", fixture_);
    const std::string s = StartScript() + "wait 10\n" + kLayerZero + "key ctrl+a\n" + Pause(300) + kModuleRelief +
                          SideItem(kPage46) + SideItem(kSlice) + MenuEntry(kSlice, entry) + OnCell(75, 26) +
                          kHeightDialogOk + Pause(300) + "close\n" + Pause(300);
    const TRunResult run = RunHeadless(home_, s);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0);
    // Every record of the drawing's layer files.
    std::vector<TVectorRecord> drawing;
    for (const auto& f : fs::directory_iterator(home_.Path())) {
      if (f.path().filename().string().rfind("Layer", 0) != 0) continue;
      const std::vector<TVectorRecord> records = RecordsOfFileBytes(ReadFile(f.path()));
      drawing.insert(drawing.end(), records.begin(), records.end());
    }
    const auto squareStarts = std::count_if(drawing.begin(), drawing.end(), [](const TVectorRecord& r) {
      return r.type == kRecContourStart && r.x == 3.25f && r.y == 41.75f;
    });
    EXPECT_EQ(squareStarts, 1) << "the marked square is still in the drawing";
    EXPECT_GT(drawing.size(), 5u) << "the traced contour is there too";
  }
}

// A scanned picture of 32 x 16 pixels at 254 dpi (block 8) stands in
// "Scan0.TMP": the level contour and the slope contour (entries 1 and 2 of
// "Relief -> Raster") slice the relief through it as scratch and still make
// their contour; the picture is there byte for byte afterwards, its size in
// block 8 too.
TEST_F(ReliefPointingRun, TheContoursLeaveTheScannedPictureAsItWas) {
  std::string picture;
  for (int i = 0; i < 64; ++i) picture += char(i * 37 + 5);
  const int32_t size[3] = {32, 16, 254};
  for (const int entry : {1, 2}) {
    SCOPED_TRACE(entry == 1 ? "level contour" : "slope contour");
    WriteFile(home_.Path() / "Scan0.TMP", picture);
    WriteFile(home_.Path() / "VekArZw.TMP", "");
    PutParamBytes(home_.Path(), 8, 0, size, sizeof size);
    const std::string block8 = ReadParamBytes(home_.Path(), 8, 0, 14);
    const std::string s = StartScript() + "wait 10\n" + kModuleRelief + SideItem(kPage46) + SideItem(kSlice) +
                          MenuEntry(kSlice, entry) + OnCell(75, 26) + kHeightDialogOk + Pause(300) + "close\n" +
                          Pause(300);
    const TRunResult run = RunHeadless(home_, s);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_GT(ReadFile(home_.Path() / "Layer15.TMP").size(), 0u) << "the contour was made";
    EXPECT_TRUE(ReadFile(home_.Path() / "Scan0.TMP") == picture) << ReadFile(home_.Path() / "Scan0.TMP").size();
    EXPECT_TRUE(ReadParamBytes(home_.Path(), 8, 0, 14) == block8);
    EXPECT_FALSE(fs::exists(home_.Path() / "ScanKept.TMP"));
    EXPECT_TRUE(ReadFile(home_.Path() / "RELAR0.TMR") == fixture_);
    fs::remove(home_.Path() / "Layer15.TMP");
  }
}

}  // namespace

}  // namespace relief_pointing_run_test

// Reshaping the whole relief in the real program, headless, on a ramp with
// one raised cell (61 x 41 cells of 1 mm, Z unit 0.01, written by numpy):
// "Filtern" > spike filter, "Spiegeln/Drehen" > mirror X and +90 degrees,
// "Skalieren" > "Stufen", and "Skalieren/Neigen" (the scale, mirror and
// tilt menu): the tilt carried out by "Berechnen" equals the grid tilt of
// the fixture and "Rückgängig" brings the fixture back; the last choice is
// what "Berechnen" does; a cancelled tilt window keeps block 66; the ball
// filter refuses a relief of two rows or columns and says why. The screens
// go to TORV_TRIAL_SHOTS when it is set.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <numbers>
#include <string>

#include "model/relief_header.h"
#include "relief/core/relief_grid.h"
#include "relief/core/relief_transforms.h"
#include "relief_session.h"
#include "support/contour_checker.h"
#include "support/program_runner.h"

namespace relief_reshape_run_test {

namespace {

using namespace torvtest;
using namespace reliefrun;

constexpr int kPage45 = 0, kPage46 = 1, kUndo = 6, kBackOnPage45 = 10, kBackOnPage46 = 22;
constexpr int kFilter = 0, kMirror = 1, kScale = 2, kTransform = 16;

fs::path Source(const char* name) { return fs::path(TORV_SOURCE_DIR) / "tests" / "program" / name; }

class ReliefReshapeRun : public ::testing::Test {
 protected:
  void TearDown() override { KeepTrialShots(home_, "reshape_", {"RELAR0.TMR", "transcript.txt"}); }
  void SetUp() override {
    CopyShippedFiles(home_.Path());
    ASSERT_EQ(RunHeadless(home_, StartScript()).exitCode, 0);
    const TContourCheck run = RunPythonScript(Source("check_relief_reshape.py").string(), {"fixture", Path("fixture.tmr")});
    ASSERT_EQ(run.exitCode, 0) << run.out;
    fixture_ = ReadFile(home_.Path() / "fixture.tmr");
    WriteFile(home_.Path() / "RELAR0.TMR", fixture_);
    PutLayoutArea(home_.Path(), 0, 0, 60, 40);
  }
  std::string Path(const char* name) const { return (home_.Path() / name).string(); }
  ::testing::AssertionResult Check(const char* what, std::vector<std::string> more = {}) const {
    std::vector<std::string> args = {what, Path("fixture.tmr"), Path("RELAR0.TMR")};
    args.insert(args.end(), more.begin(), more.end());
    const TContourCheck run = RunPythonScript(Source("check_relief_reshape.py").string(), args);
    if (run.exitCode == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << what << ": " << run.out;
  }
  std::string Run(const std::string& lines) {
    const std::string s = StartScript() + "wait 10\n" + kModuleRelief + SideItem(kPage46) + lines + "close\n" + Pause(300);
    const TRunResult run = RunHeadless(home_, s);
    EXPECT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0);
    const std::string transcript = ReadFile(home_.Path() / "transcript.txt");
    EXPECT_EQ(transcript.find("noch nicht verf"), std::string::npos) << transcript;
    return transcript;
  }
  // The current relief is the fixture tilted by the grid tilt (degrees;
  // the relief's tilt turns Y the other way round).
  void ExpectTiltedFixture(double ax, double ay) const {
    const std::string tilted = ReadFile(home_.Path() / "RELAR0.TMR");
    TReliefGrid src, want;
    ASSERT_TRUE(LoadReliefFile16(Path("fixture.tmr"), src));
    std::reverse(src.rows16.begin(), src.rows16.end());
    want.header = src.header;
    want.rows16.assign(src.rows16.size(), std::vector<int16_t>(src.header.cellsPerRow, src.header.lowestCell));
    TiltReliefGrid(src, want, false, ax * std::numbers::pi / 180, -ay * std::numbers::pi / 180, false);
    ASSERT_EQ(tilted.size(), fixture_.size());
    for (size_t r = 0; r < want.rows16.size(); ++r) {
      const size_t fileRow = want.rows16.size() - 1 - r;
      EXPECT_EQ(std::memcmp(tilted.data() + 128 + fileRow * want.header.cellsPerRow * 2, want.rows16[r].data(),
                            want.header.cellsPerRow * 2), 0) << "grid row " << r;
    }
    EXPECT_FALSE(tilted.substr(128) == fixture_.substr(128));
  }
  TempFolder home_;
  std::string fixture_;
};

// Entry k of the popups the page 46 lines open (their rows 21 pixels apart).
std::string FilterEntry(int k) { return Click(900, 103 + 21 * (k - 1)); }
std::string MirrorEntry(int k) { return Click(940, 103 + 21 * (k - 1)); }
std::string ScaleEntry(int k) { return Click(900, 115 + 21 * (k - 1)); }
std::string TransformEntry(int k) { return Click(900, 134 + 21 * (k - 1)); }
// The tilt window: the value fields of "Winkel X" and "Winkel Y", OK, "Abbruch".
std::string TiltAngleX(const char* value) { return Click(770, 216) + Typed(value); }
const std::string kTiltOk = Click(814, 175), kTiltCancel = Click(837, 175);

TEST_F(ReliefReshapeRun, SpikeFilterReplacesTheRaisedCellByTheMeanOfItsNeighbours) {
  Run(SideItem(kFilter) + FilterEntry(1) + Shot(home_, "spike_value.png") + "key Enter\nwait 1\n" + kShotDuringWork +
      "\n" + Shot(home_, "spike_count.png") + Pause(800));
  EXPECT_TRUE(Check("spike"));
  // The count at character cell (1, 2): "1", a blank, then the text.
  const TPicture shot = ReadPng(home_.Path() / "spike_count.png");
  ASSERT_TRUE(shot.error.empty()) << shot.error;
  const auto ink = [&](int x1, int x2) {
    int n = 0;
    for (int y = 33; y < 48; ++y)
      for (int x = x1; x <= x2; ++x) n += (shot.At(x, y) & 0xFF) < 0x60;
    return n;
  };
  EXPECT_GT(ink(8, 15), 3);
  EXPECT_EQ(ink(16, 23), 0);
  EXPECT_GT(ink(24, 31), 3);
}

TEST_F(ReliefReshapeRun, MirrorXIsFliplr) {
  Run(SideItem(kMirror) + MirrorEntry(1) + Shot(home_, "mirrored.png"));
  EXPECT_TRUE(Check("mirror"));
}

TEST_F(ReliefReshapeRun, PlusNinetyIsRot90WithTheStepsExchanged) {
  Run(SideItem(kMirror) + MirrorEntry(5) + Shot(home_, "turned.png"));
  EXPECT_TRUE(Check("turn"));
}

TEST_F(ReliefReshapeRun, HeightStepsRescaleTo100) {
  Run(SideItem(kScale) + ScaleEntry(5) + Shot(home_, "steps.png") + "key Backspace\nkey Backspace\nkey Backspace\n" + Typed("100") + Pause(300) +
      Shot(home_, "steps_done.png"));
  EXPECT_TRUE(Check("steps", {"100"}));
}

TEST_F(ReliefReshapeRun, TiltTenDegreesAboutXThenBerechnenAndUndo) {
  Run(SideItem(kTransform) + TransformEntry(9) + Shot(home_, "tilt_window.png") + TiltAngleX("10") +
      Shot(home_, "tilt_after.png") + kTiltOk + TransformEntry(10) + Shot(home_, "tilted.png"));
  ExpectTiltedFixture(10, 0);
  // The same again, then "Rückgängig" (page 45): the fixture back byte for byte.
  WriteFile(home_.Path() / "RELAR0.TMR", fixture_);
  Run(SideItem(kTransform) + TransformEntry(9) + TiltAngleX("10") + kTiltOk + TransformEntry(10) +
      SideItem(kBackOnPage46) + SideItem(kPage45) + SideItem(kUndo) + Key("Enter") + Shot(home_, "undone.png"));
  EXPECT_TRUE(ReadFile(home_.Path() / "RELAR0.TMR") == fixture_);
}

TEST_F(ReliefReshapeRun, BerechnenDoesTheLastChoice) {
  // Tilt set up (entry 9, 10 degrees, OK), then mirror X (entry 3): the
  // relief is mirrored and not tilted.
  Run(SideItem(kTransform) + TransformEntry(9) + TiltAngleX("10") + kTiltOk + TransformEntry(3) +
      Shot(home_, "last_choice.png") + TransformEntry(10));
  EXPECT_TRUE(Check("mirror"));
  // Entry 1 at 200 % (the lock on: Y and Z follow X), then "Berechnen": the
  // steps and the Z unit double, the cells stay.
  WriteFile(home_.Path() / "RELAR0.TMR", fixture_);
  Run(SideItem(kTransform) + TransformEntry(1) + Key("Enter") + Shot(home_, "scale_panel.png") +
      "key Backspace\nkey Backspace\nkey Backspace\nkey Backspace\nkey Backspace\nkey Backspace\nkey Backspace\n" +
      Typed("200") + Key("Enter") + Key("Enter") + Shot(home_, "scaled_menu.png") + TransformEntry(10));
  const std::string scaled = ReadFile(home_.Path() / "RELAR0.TMR");
  ASSERT_EQ(scaled.size(), fixture_.size());
  EXPECT_TRUE(scaled.substr(128) == fixture_.substr(128));
  TReliefHeader h{};
  std::memcpy(&h, scaled.data(), sizeof h);
  EXPECT_FLOAT_EQ(h.stepX, 2.0f);
  EXPECT_FLOAT_EQ(h.stepY, 2.0f);
  EXPECT_FLOAT_EQ(h.zUnit, 0.02f);
}

TEST_F(ReliefReshapeRun, ACancelledTiltWindowKeepsBlock66) {
  // A block with the tilt chosen (30 and 20 degrees): 5 degrees typed and
  // "Abbruch", then "Berechnen" tilts by the stored angles and stores the
  // block as it was.
  const float block[6] = {1, 1, 1, 1, 30, 20};
  std::string bytes(reinterpret_cast<const char*>(block), sizeof block);
  bytes += std::string("\x00\x0B", 2);
  PutParamBytes(home_.Path(), 66, 0, bytes);
  Run(SideItem(kTransform) + Shot(home_, "block66_menu.png") + TransformEntry(9) + TiltAngleX("5") + kTiltCancel +
      Shot(home_, "tilt_cancelled.png") + TransformEntry(10));
  EXPECT_TRUE(ReadParamBytes(home_.Path(), 66, 0, 26) == bytes);
  ExpectTiltedFixture(30, 20);
}

TEST_F(ReliefReshapeRun, CorrectionFilterFromTheFilterMenu) {
  // Entry 8, the form confirmed with a flat cutter of 0.1 mm: on cells of
  // 1 mm the cutter reaches every cell, so the relief comes back as it was,
  // through the backup.
  Run(SideItem(kFilter) + FilterEntry(8) + Shot(home_, "correction_form.png") + Key("Enter") + Key("Enter") +
      Key("Enter") + Pause(300) + Shot(home_, "corrected.png"));
  const std::string after = ReadFile(home_.Path() / "RELAR0.TMR");
  ASSERT_EQ(after.size(), fixture_.size());
  EXPECT_TRUE(after.substr(128) == fixture_.substr(128));
  EXPECT_TRUE(ReadParamBytes(home_.Path(), 48, 16, 4) == std::string("\xCD\xCC\xCC\x3D", 4));  // 0.1 kept
}

TEST_F(ReliefReshapeRun, RefusedThresholdsAndACancelledStepsDialogChangeNothing) {
  // Spike thresholds of 0.005 and 11 lie outside 0.01 .. 10; Esc leaves the
  // steps dialog.
  const std::string clear = "key Backspace\nkey Backspace\nkey Backspace\nkey Backspace\nkey Backspace\n";
  Run(SideItem(kFilter) + FilterEntry(1) + clear + Typed("0.005") + Pause(300) + SideItem(kFilter) + FilterEntry(1) +
      clear + Typed("11") + Pause(300) + Shot(home_, "refused.png") + SideItem(kScale) + ScaleEntry(5) + Key("Esc"));
  EXPECT_TRUE(ReadFile(home_.Path() / "RELAR0.TMR") == fixture_);
}

// The fixture cut to its first rows or columns, its header and its lowest
// and highest cells made to match.
std::string CutFixture(const std::string& fixture, int rows, int columns) {
  TReliefHeader h{};
  std::memcpy(&h, fixture.data(), sizeof h);
  const size_t width = h.cellsPerRow;
  std::string cells;
  int16_t low = INT16_MAX, high = INT16_MIN;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) {
      int16_t v = 0;
      std::memcpy(&v, fixture.data() + 128 + (size_t(r) * width + size_t(c)) * 2, 2);
      low = std::min(low, v);
      high = std::max(high, v);
      cells.append(reinterpret_cast<const char*>(&v), 2);
    }
  h.rows = uint16_t(rows);
  h.cellsPerRow = uint16_t(columns);
  h.lowestCell = low;
  h.highestCell = high;
  h.lowestHeight = low * h.zUnit;
  h.highestHeight = high * h.zUnit;
  return std::string(reinterpret_cast<const char*>(&h), sizeof h) + cells;
}

TEST_F(ReliefReshapeRun, BallFilterOnAReliefOfTwoRowsOrColumnsSaysWhyAndKeepsIt) {
  // Entry 6 with its value confirmed: the filter needs a cell on each side
  // of the one it changes, so a relief of two rows or two columns stays as
  // it was, and a box says why.
  const std::string refusal = BuiltMessageText(5065);
  ASSERT_FALSE(refusal.empty());
  for (const auto& [rows, columns] : {std::pair{2, 41}, std::pair{41, 2}, std::pair{2, 2}}) {
    const std::string small = CutFixture(fixture_, rows, columns);
    WriteFile(home_.Path() / "RELAR0.TMR", small);
    const std::string transcript = Run(SideItem(kFilter) + FilterEntry(6) + Key("Enter") + Pause(300));
    const std::string what = std::to_string(rows) + " x " + std::to_string(columns);
    EXPECT_NE(transcript.find("|" + refusal), std::string::npos) << what << "\n" << transcript;
    EXPECT_TRUE(ReadFile(home_.Path() / "RELAR0.TMR") == small) << what;
  }
}

}  // namespace

}  // namespace relief_reshape_run_test

// The height-step rescale of the current relief and the doubling of a
// relief file in place: the cell rule, the refusals, cells without height,
// and what is left under the relief's name when the doubling writes nothing.
#include "relief/editing/relief_reshape_menus.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "relief/core/relief_files.h"
#include "relief/editing/relief_filter_menu.h"
#include "relief/editing/relief_smoothing.h"
#include "relief/editing/relief_tilt_dialog.h"
#include "relief_core/relief_test_support.h"

namespace relief_reshape_test {

namespace {

using relieftest::Bytes;
using relieftest::Header16;

using ReliefReshapeFiles = relieftest::ReliefFolderTest;

// RescaledStepCell maps a cell to low + round((cell - low) / range x n), limited to low .. low +
// n. For the cell 280 that is (280 + 20) / 300 x 7 = 7 steps, so -20 + 7 = -13. Rounding halves
// upwards would turn 0.5 into 1 and 2.5 into 3, which the two cases for halves catch.
TEST(ReliefStepRule, CellsSpanTheNewCountAboveTheLowest) {
  struct Case {
    const char* what;
    int16_t cell;
    // These are 32 bits wide because the span of 16-bit cells can exceed 32767. With the range
    // 64767 the cell 0 lies 32000 / 64767 x 100 = 49.4 steps up, which gives -32000 + 49 = -31951.
    int32_t low, range, n;
    int16_t want;
  } cases[] = {
      {"the current count keeps the cell", 137, -20, 300, 300, 137},
      {"the lowest stays", -20, -20, 300, 7, -20},
      {"the highest becomes low + n", 280, -20, 300, 7, -13},
      {"one step: below the middle to low", 49, 0, 101, 1, 0},
      {"one step: above the middle to low + 1", 51, 0, 101, 1, 1},
      {"halves round to even", 50, 0, 100, 1, 0},
      {"halves round to even, 2.5 -> 2", 50, 0, 100, 5, 2},
      {"beyond a stale header's range: the top", 150, 0, 100, 3, 3},
      {"below it: the lowest", -40, 0, 100, 3, 0},
      {"doubling", 250, 0, 500, 1000, 500},
      // The 16-bit range of the header would wrap here: 32767 - (-32000).
      {"a range beyond 16 bits", 0, -32000, 64767, 100, -31951},
      {"no height stays", kNoHeightCell, -100, 200, 50, kNoHeightCell},
  };
  for (const Case& c : cases) EXPECT_EQ(RescaledStepCell(c.cell, c.low, c.range, c.n), c.want) << c.what;
}

TEST_F(ReliefReshapeFiles, TheRescaleWritesTheNewStepsThroughTheBackup) {
  const std::vector<int16_t> cells = {-10, 0, 90, kNoHeightCell, 40, 15};
  const std::string before = Bytes(Header16(2, 3, 0.02f, -10, 90), cells);
  Put("RELAR0.TMR", before);
  RescaleReliefHeightSteps(20);
  EXPECT_EQ(Get("RELAR0.BAK"), before);
  TReliefHeader h{};
  const std::vector<int16_t> after = Cells("RELAR0.TMR", h);
  // low + round((c - low) / 100 x 20): 0 -> -8, 90 -> 10, 40 -> 0, 15 -> -5.
  EXPECT_EQ(after, (std::vector<int16_t>{-10, -8, 10, kNoHeightCell, 0, -5}));
  // The header range must follow the cells: the highest is now -10 + 20 = 10. Left at 90, it would
  // state a range the cells no longer span.
  EXPECT_EQ(h.lowestCell, -10);
  EXPECT_EQ(h.highestCell, 10);
  EXPECT_FLOAT_EQ(h.zUnit, 0.02f);  // the Z unit stays: the relief is flattened
  EXPECT_EQ(h.rows, 2);
  EXPECT_EQ(h.cellsPerRow, 3);
  EXPECT_EQ(MessageBoxes(), 0);
}

TEST_F(ReliefReshapeFiles, ACountBeyondTheCellsOrOneLevelChangesNothing) {
  struct Case {
    const char* what;
    int16_t low, high;
    int32_t n;
    int boxes;
  } cases[] = {
      {"low + n beyond 32767", 100, 200, 32668, 1},
      {"the widest count of the dialog", -5, 5, 65535, 1},
      {"one level: no range to stretch", 7, 7, 50, 0},
  };
  // The first count misses by one, 100 + 32668 = 32768, and the second would reach -5 + 65535 =
  // 65530; both are refused with a box. With one level the range is 0, which the cell rule cannot
  // divide by, so the call returns without a box.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string before = Bytes(Header16(1, 2, 0.01f, c.low, c.high), std::vector<int16_t>{c.low, c.high});
    Put("RELAR0.TMR", before);
    // The cases share one folder, so the backup and transcript of the case before must go;
    // otherwise the checks below would judge old files.
    std::filesystem::remove(dir_ / "RELAR0.BAK");
    std::filesystem::remove(dir_ / "transcript.txt");
    Answer("key Enter\n");
    RescaleReliefHeightSteps(c.n);
    EXPECT_EQ(Get("RELAR0.TMR"), before);
    EXPECT_FALSE(Exists("RELAR0.BAK"));
    EXPECT_EQ(MessageBoxes(), c.boxes) << Transcript();
    if (c.boxes > 0) {
      EXPECT_NE(Transcript().find("Zu viele Stufen"), std::string::npos) << Transcript();
    }
  }
  // The largest count that fits is taken.
  Put("RELAR0.TMR", Bytes(Header16(1, 2, 0.01f, 100, 200), std::vector<int16_t>{100, 200}));
  // 100 + 32667 = 32767 is the top of a 16-bit cell: the highest cell lands right on it and the
  // lowest stays at 100.
  RescaleReliefHeightSteps(32667);
  TReliefHeader h{};
  EXPECT_EQ(Cells("RELAR0.TMR", h), (std::vector<int16_t>{100, 32767}));
}

TEST_F(ReliefReshapeFiles, AReliefWhoseFileLacksRowsIsNotRescaled) {
  const std::string whole = Bytes(Header16(3, 2, 0.01f, 0, 9), std::vector<int16_t>{0, 9, 0, 9, 0, 9});
  // The last cut takes off two bytes, a single 16-bit cell: even one cell missing from the third
  // row must stop the rescale before it makes a backup or rewrites the relief.
  for (size_t cut : {size_t(100), size_t(128), whole.size() - 2}) {
    SCOPED_TRACE(cut);
    Put("RELAR0.TMR", whole.substr(0, cut));
    std::filesystem::remove(dir_ / "RELAR0.BAK");
    std::filesystem::remove(dir_ / "transcript.txt");
    Answer("key Enter\nkey Enter\n");
    RescaleReliefHeightSteps(5);
    EXPECT_EQ(Get("RELAR0.TMR"), whole.substr(0, cut));
    EXPECT_FALSE(Exists("RELAR0.BAK"));
    EXPECT_NE(Transcript().find("Relief unvollst"), std::string::npos) << Transcript();
  }
}

TEST_F(ReliefReshapeFiles, DoublingInPlaceKeepsTheOldReliefAsBackup) {
  const std::string before = Bytes(Header16(2, 3, 0.01f, 0, 50), std::vector<int16_t>{0, 10, 20, 30, 40, 50});
  Put("RELAR0.TMR", before);
  Put("WANT.TMR", before);
  // The file-to-file doubling of the same bytes gives the reference, so this test is about names
  // and backup, not about cell values.
  DoubleReliefResolution16("WANT.TMR", "WANT2.TMR");
  DoubleReliefFileResolution("RELAR0.TMR");
  EXPECT_EQ(Get("RELAR0.BAK"), before);
  EXPECT_EQ(Get("RELAR0.TMR"), Get("WANT2.TMR"));
  TReliefHeader h{};
  EXPECT_EQ(Cells("RELAR0.TMR", h).size(), 4u * 6u);
}

TEST_F(ReliefReshapeFiles, ADoublingThatWritesNothingPutsTheReliefBack) {
  // 20000 cells a row double beyond the row limit of 32768 cells.
  const std::string wide = Bytes(Header16(1, 20000, 0.01f, 0, 0), std::vector<int16_t>(20000, 0));
  Put("RELAR0.TMR", wide);
  // The old relief goes to the backup name first, so a refusal at 2 x 20000 = 40000 cells a row
  // would leave nothing under RELAR0.TMR unless it is put back.
  DoubleReliefFileResolution("RELAR0.TMR");
  EXPECT_EQ(Get("RELAR0.TMR"), wide);
}

TEST_F(ReliefReshapeFiles, WithoutACurrentReliefTheMenusSaySoAndChangeNothing) {
  struct Case {
    const char* what;
    void (*run)();
    const char* text;
  } cases[] = {
      {"mirror and turn", ShowReliefMirrorRotateMenu, "Nichts zu bearbeiten"},
      {"scale", ShowReliefScaleMenu, "Nichts zu bearbeiten"},
      {"filter", ShowReliefFilterMenu, "Kein aktuelles Relief"},
      {"scale, mirror and tilt", RunReliefTiltScaleDialog, "Kein aktuelles Relief"},
  };
  // A header stating 0 rows and 0 cells counts as no relief. Each entry must show exactly one
  // notice, which the queued Enter closes, and leave no backup.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Put("RELAR0.TMR", Bytes(Header16(0, 0), std::vector<int16_t>{}));  // a header without cells
    std::filesystem::remove(dir_ / "transcript.txt");
    Answer("key Enter\n");
    c.run();
    EXPECT_EQ(MessageBoxes(), 1);
    EXPECT_NE(Transcript().find(c.text), std::string::npos) << Transcript();
    EXPECT_FALSE(Exists("RELAR0.BAK"));
  }
}

}  // namespace

}  // namespace relief_reshape_test

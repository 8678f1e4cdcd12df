// Z correction: the lowest level fill over whole files, the origins that put
// the top, the bottom or a picked height at a chosen level.
#include "relief/editing/relief_z_correction.h"

#include <gtest/gtest.h>

#include <cstring>

#include "relief/editing/relief_picking.h"
#include "relief_core/relief_test_support.h"

namespace relief_z_correction_test {

namespace {

using LowestFillTest = relieftest::ReliefFolderTest;

TEST_F(LowestFillTest, TheLowestLevelRisesToTheNextOnlyOverAGap) {
  struct Row {
    const char* what;
    std::vector<int16_t> in, out;
    int16_t low, high;
  } rows[] = {
      {"a gap: raised", {0, 0, 5, 9, 0, 7}, {5, 5, 5, 9, 5, 7}, 5, 9},
      {"next level adjacent: kept", {3, 4, 4, 9, 3, 3}, {3, 4, 4, 9, 3, 3}, 3, 9},
      {"a single level: kept", {6, 6, 6, 6, 6, 6}, {6, 6, 6, 6, 6, 6}, 6, 6},
      {"negative levels", {-40, -40, -2, 30, -40, 1}, {-2, -2, -2, 30, -2, 1}, -2, 30},
      {"holes are the lowest level", {kNoHeightCell, 10, 12, 10, 10, 11}, {10, 10, 12, 10, 10, 11}, 10, 12},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    // The header's range deliberately wrong: the fill states the range it finds.
    Put("R.TMR", relieftest::Bytes(relieftest::Header16(2, 3, 0.01f, -500, 500), r.in));
    ASSERT_TRUE(FillLowestReliefLevel("R.TMR"));
    EXPECT_EQ(Cells("R.TMR"), r.out);
    const TReliefHeader h = Header("R.TMR");
    EXPECT_EQ(h.lowestCell, r.low);
    EXPECT_EQ(h.highestCell, r.high);
    EXPECT_EQ(h.rows, 2);
    EXPECT_EQ(h.cellsPerRow, 3);
  }
}

TEST_F(LowestFillTest, AShortOrMissingReliefIsNotWritten) {
  const std::string shortFile = relieftest::Bytes(relieftest::Header16(4, 3, 0.01f, 0, 9), std::vector<int16_t>{0, 9, 0});
  Put("S.TMR", shortFile);
  EXPECT_FALSE(FillLowestReliefLevel("S.TMR"));
  EXPECT_EQ(Get("S.TMR"), shortFile);
  EXPECT_FALSE(FillLowestReliefLevel("NONE.TMR"));
  EXPECT_FALSE(Exists("NONE.TMR"));
}

TEST(ZCorrectionOrigin, TopBottomAndPickedHeight) {
  TReliefHeader h = relieftest::Header16(2, 2, 0.01f, -200, 500, 0, 0, 3.0f);
  EXPECT_FLOAT_EQ(ReliefZOriginForEdge(h, true), -5.0f);
  EXPECT_FLOAT_EQ(ReliefZOriginForEdge(h, false), 2.0f);
  // With the top at 0 the highest cell stands at height 0, the lowest at -7.
  h.originZ = ReliefZOriginForEdge(h, true);
  EXPECT_NEAR(ReliefCellHeight(h, 500, true), 0.0, 1e-5);
  EXPECT_NEAR(ReliefCellHeight(h, -200, true), -7.0, 1e-5);
  // A cell at 1.5 mm wanted at 4.25 mm: every height moves by 2.75 mm.
  h.originZ = 3.0f;
  const double now = ReliefCellHeight(h, -150, true);
  EXPECT_NEAR(now, 1.5, 1e-5);
  h.originZ = ReliefZOriginForShift(h, now, 4.25);
  EXPECT_NEAR(ReliefCellHeight(h, -150, true), 4.25, 1e-5);
  EXPECT_NEAR(h.originZ, 5.75f, 1e-5);
}

}  // namespace

}  // namespace relief_z_correction_test

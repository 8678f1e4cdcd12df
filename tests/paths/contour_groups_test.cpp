// The cut of a path by contours.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "frame/quiet_files.h"
#include "model/vector_store.h"
#include "paths/contour_groups.h"
#include "paths_test_support.h"

namespace contour_groups_test {

namespace {

using pathstest::PathsTest;
using pathstest::Rec;
using pathstest::Join;
using TRecords = std::vector<TVectorRecord>;

// Cuts one line at the contours of a square with a square hole and checks which parts are kept.
// The group is a flat list of both squares, each ending on its first corner again. The split
// writes the file of pieces that the selection then reads, so it has to run first.
TRecords Square(float x0, float y0, float size) {
  return {Rec(11, x0, y0), Rec(10, x0 + size, y0), Rec(10, x0 + size, y0 + size), Rec(10, x0, y0 + size),
          Rec(10, x0, y0)};
}

TEST_F(PathsTest, PiecesInsideTheOuterContourAndOutsideItsHoleAreKept) {
  const TRecords group = Join({Square(0, 0, 30), Square(10, 10, 10)});
  // One line across everything at y = 15.
  const TRecords line = {Rec(11, -10, 15), Rec(10, 40, 15)};
  WriteVectorRecords("LINE.TMP", line.data(), line.size(), false);
  ASSERT_TRUE(SplitPathAtContours(group, "LINE.TMP", "PIECES.TMP"));
  EmptyVectorFile("KEPT.TMP");
  // The line from x = -10 to 40 crosses the contours at 0, 10, 20 and 30. Of the five parts, 0 to
  // 10 and 20 to 30 remain, two records each.
  EXPECT_EQ(SelectPiecesByContours("PIECES.TMP", "KEPT.TMP", group), 2u);
  const TRecords kept = ReadAllVectorRecords("KEPT.TMP");
  ASSERT_EQ(kept.size(), 4u);
  const float want[][2] = {{0, 10}, {20, 30}};
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(+kept[size_t(2 * i)].type, kRecContourStart);
    EXPECT_NEAR(+kept[size_t(2 * i)].x, want[i][0], 1e-4);
    EXPECT_NEAR(+kept[size_t(2 * i + 1)].x, want[i][1], 1e-4);
  }
}

}  // namespace

}  // namespace contour_groups_test

// Contour groups by nesting, the cut of a path by contours and the
// self-intersection check.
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
using TRecords = std::vector<TVectorRecord>;

TRecords Square(float x0, float y0, float size) {
  return {Rec(11, x0, y0), Rec(10, x0 + size, y0), Rec(10, x0 + size, y0 + size), Rec(10, x0, y0 + size),
          Rec(10, x0, y0)};
}

TRecords Join(std::initializer_list<TRecords> parts) {
  TRecords out;
  for (const TRecords& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// The groups of a grouped file: the left x of each contour start, per group.
std::vector<std::vector<float>> Groups(const TRecords& grouped) {
  std::vector<std::vector<float>> out;
  size_t at = 0;
  TRecords group;
  bool last = false;
  while (!last && ReadNextContourGroup(grouped, at, group, last)) {
    std::vector<float> starts;
    for (const TVectorRecord& r : group)
      if (r.type == kRecContourStart) starts.push_back(float(r.x));
    out.push_back(starts);
  }
  return out;
}

TEST_F(PathsTest, GroupsAreOuterContoursWithTheirHoles) {
  // Outer 0..100 with a hole 10..90, an island 20..80 inside the hole with
  // its own hole 30..70, and a separate square beside them; listed out of
  // order.
  const TRecords file = Join({Square(30, 30, 40), Square(200, 0, 10), Square(10, 10, 80), Square(20, 20, 60),
                              Square(0, 0, 100)});
  WriteVectorRecords("IN.TMP", file.data(), file.size(), false);
  ASSERT_TRUE(GroupContoursByNesting("IN.TMP", "OUT.TMP"));
  const TRecords grouped = ReadAllVectorRecords("OUT.TMP");
  const auto groups = Groups(grouped);
  ASSERT_EQ(groups.size(), 3u);
  EXPECT_EQ(groups[0], (std::vector<float>{200}));
  EXPECT_EQ(groups[1], (std::vector<float>{20, 30}));
  EXPECT_EQ(groups[2], (std::vector<float>{0, 10}));
  EXPECT_EQ(+grouped.back().type, kRecLayer);
}

TEST_F(PathsTest, AnOpenContourIsClosedInItsGroup) {
  const TRecords open = {Rec(11, 0, 0), Rec(10, 10, 0), Rec(10, 10, 10), Rec(10, 0, 10)};
  WriteVectorRecords("IN.TMP", open.data(), open.size(), false);
  ASSERT_TRUE(GroupContoursByNesting("IN.TMP", "OUT.TMP"));
  const TRecords grouped = ReadAllVectorRecords("OUT.TMP");
  ASSERT_EQ(grouped.size(), 6u);
  EXPECT_EQ(+grouped[4].type, kRecLinePoint);
  EXPECT_EQ(+grouped[4].x, 0.0f);
  EXPECT_EQ(+grouped[4].y, 0.0f);
}

TEST_F(PathsTest, GroupReaderStopsAtAGroupWithoutPoints) {
  const TRecords records = {Rec(11, 0, 0), Rec(10, 1, 0), Rec(128, 0, 0), Rec(128, 0, 0), Rec(11, 5, 5)};
  size_t at = 0;
  TRecords group;
  bool last = true;
  EXPECT_TRUE(ReadNextContourGroup(records, at, group, last));
  EXPECT_FALSE(last);
  EXPECT_EQ(group.size(), 2u);
  EXPECT_FALSE(ReadNextContourGroup(records, at, group, last));  // empty group between two separators
  EXPECT_FALSE(ReadNextContourGroup(records, at, group, last));  // a start without points
  EXPECT_TRUE(last);
}

TEST_F(PathsTest, PiecesInsideTheOuterContourAndOutsideItsHoleAreKept) {
  const TRecords group = Join({Square(0, 0, 30), Square(10, 10, 10)});
  // One line across everything at y = 15.
  const TRecords line = {Rec(11, -10, 15), Rec(10, 40, 15)};
  WriteVectorRecords("LINE.TMP", line.data(), line.size(), false);
  ASSERT_TRUE(SplitPathAtContours(group, "LINE.TMP", "PIECES.TMP"));
  EmptyVectorFile("KEPT.TMP");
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

TEST_F(PathsTest, SelfIntersectionCheck) {
  struct TCase {
    const char* name;
    TRecords records;
    bool crossing;
  };
  const TCase cases[] = {
      {"clean square", Square(0, 0, 10), false},
      {"two apart", Join({Square(0, 0, 10), Square(20, 0, 10)}), false},
      {"figure eight", {Rec(11, 0, 0), Rec(10, 10, 10), Rec(10, 10, 0), Rec(10, 0, 10), Rec(10, 0, 0)}, true},
      {"two overlapping", Join({Square(0, 0, 10), Square(5, 5, 10)}), true},
      {"empty file", {}, true},
  };
  for (const TCase& c : cases) {
    WriteVectorRecords("C.TMP", c.records.data(), c.records.size(), false);
    EXPECT_EQ(CheckPathSelfIntersections("C.TMP"), c.crossing) << c.name;
  }
}

}  // namespace

}  // namespace contour_groups_test

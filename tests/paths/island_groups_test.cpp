// Island groups: the contours inside an outer contour, the outer contour and
// a separator, picked window by window; and the two group readers.
#include "paths/island_groups.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "paths_test_support.h"

namespace island_groups_test {

namespace {

using pathstest::PathsTest;
using pathstest::Rec;
using pathstest::Join;
using TRecords = std::vector<TVectorRecord>;

TRecords Rect(float x0, float y0, float x1, float y1, float mark = 0) {
  return {Rec(11, x0, y0, mark), Rec(10, x1, y0), Rec(10, x1, y1), Rec(10, x0, y1), Rec(10, x0, y0)};
}

// The file as a string: one letter per contour start (by its x), '|' per separator.
std::string Layout(const TRecords& r) {
  std::string s;
  for (const TVectorRecord& v : r) {
    if (v.type == kRecLayer) s += '|';
    if (v.type == kRecContourStart) s += char('a' + int(v.x));
  }
  return s;
}

TEST_F(PathsTest, AnOShapedPairIsGroupedInnerOuterSeparator) {
  // An "O" (outer b..j, inner e..h) listed outer first, and an "I" at u..w.
  const TRecords file = Join({Rect(1, 0, 9, 10), Rect(4, 3, 7, 7), Rect(20, 0, 22, 10)});
  WriteVectorRecords("IN.TMP", file.data(), file.size(), false);
  for (int mode : {kGroupBandRows, kGroupBandColumns, kGroupOneWindow}) {
    OrderContoursIntoGroups("IN.TMP", "GROUPS.TMP", 0, mode, kGroupExcludeNone);
    EXPECT_EQ(ErrorCode, 0);
    const TRecords grouped = ReadAllVectorRecords("GROUPS.TMP");
    EXPECT_EQ(Layout(grouped), "eb|u|") << mode;
    EXPECT_EQ(grouped.size(), file.size() + 2) << mode;
  }
}

TEST_F(PathsTest, ExcludedContoursComeLastOrAreDropped) {
  // The middle square carries the mark -4. Exclusion 0 leaves out the
  // unmarked contours and drops them.
  const TRecords file = Join({Rect(0, 0, 2, 2), Rect(5, 0, 7, 2, -4), Rect(10, 0, 12, 2)});
  WriteVectorRecords("IN.TMP", file.data(), file.size(), false);
  const struct {
    int16_t exclusion;
    const char* layout;
  } cases[] = {{kGroupExcludeNone, "a|f|k|"}, {-4, "a|k|f"}, {0, "f|"}};
  for (const auto& c : cases) {
    OrderContoursIntoGroups("IN.TMP", "GROUPS.TMP", 0, kGroupOneWindow, c.exclusion);
    EXPECT_EQ(Layout(ReadAllVectorRecords("GROUPS.TMP")), c.layout) << c.exclusion;
  }
}

TEST_F(PathsTest, BandsFarFromTheOriginEndAndKeepEveryContour) {
  // At 1e18 a 2 mm band step is lost in a double's spacing: the band loops
  // must end by their counters, and the contours still come out once.
  const TRecords file = Join({Rect(1e18f, 1e18f, 1e18f, 1e18f), Rect(3e17f, -3e17f, 3e17f + 1e11f, -3e17f + 1e11f)});
  WriteVectorRecords("IN.TMP", file.data(), file.size(), false);
  for (int mode : {kGroupBandRows, kGroupBandColumns}) {
    ErrorCode = 0;
    OrderContoursIntoGroups("IN.TMP", "GROUPS.TMP", 0, mode, kGroupExcludeNone);
    EXPECT_EQ(ErrorCode, 0) << mode;
    const TRecords grouped = ReadAllVectorRecords("GROUPS.TMP");
    int starts = 0;
    for (const TVectorRecord& r : grouped) starts += r.type == kRecContourStart;
    EXPECT_EQ(starts, 2) << mode;
  }
}

TEST_F(PathsTest, GroupReadersWalkTheGroupsAndTheUngroupedRest) {
  const TRecords groups = Join({Rect(4, 3, 7, 7), Rect(1, 0, 9, 10), {Rec(128, 0, 0)}, {Rec(128, 0, 0)},
                                Rect(20, 0, 22, 10)});
  WriteVectorRecords("GROUPS.TMP", groups.data(), groups.size(), false);
  // The file reader: two contours, an empty group, the rest without separator.
  int64_t position = 0;
  bool last = true;
  ASSERT_TRUE(ReadNextGroupFile("GROUPS.TMP", "ONE.TMP", position, last));
  EXPECT_FALSE(last);
  EXPECT_EQ(Layout(ReadAllVectorRecords("ONE.TMP")), "eb");
  EXPECT_EQ(position, 11);
  ASSERT_TRUE(ReadNextGroupFile("GROUPS.TMP", "ONE.TMP", position, last));  // a separator alone
  EXPECT_TRUE(ReadAllVectorRecords("ONE.TMP").empty());
  ASSERT_TRUE(ReadNextGroupFile("GROUPS.TMP", "ONE.TMP", position, last));
  EXPECT_TRUE(last);
  EXPECT_EQ(Layout(ReadAllVectorRecords("ONE.TMP")), "u");
  EXPECT_FALSE(ReadNextGroupFile("GROUPS.TMP", "ONE.TMP", position, last));
  // The in-memory reader gives the same groups.
  std::vector<TVectorRecord> records;
  int32_t index = 0;
  position = 0;
  std::vector<std::string> seen;
  while (ReadNextGroupRecords("GROUPS.TMP", records, index, last, position)) {
    EXPECT_EQ(size_t(index), records.size());
    seen.push_back(Layout(records));
    if (last) break;
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"eb", "", "u"}));
}

TEST(StartInside, AVertexOnTheTestLineIsPassedByRaisingIt) {
  // A diamond whose left and right corners lie on y = 5.
  const TRecords diamond = {Rec(11, 5, 0), Rec(10, 10, 5), Rec(10, 5, 10), Rec(10, 0, 5), Rec(10, 5, 0)};
  EXPECT_TRUE(TestStartInsideContour(diamond.data(), 5, 5, 5));
  EXPECT_FALSE(TestStartInsideContour(diamond.data(), 5, 12, 5));
  EXPECT_FALSE(TestStartInsideContour(diamond.data(), 5, 5, 11));
}

}  // namespace

}  // namespace island_groups_test

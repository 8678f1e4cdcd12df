// The self-intersection check over its grid of cells, and the kink removal.
#include "paths/self_intersection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "frame/param_file.h"
#include "paths/path_generation.h"
#include "paths_test_support.h"
#include "support/arc_sampler_settings.h"
#include "view/extents.h"

namespace self_intersection_test {

namespace {

using pathstest::PathsTest;
using pathstest::Rec;
using TRecords = std::vector<TVectorRecord>;

// Tests a search for path crossings at two levels, and the cutting of kink loops. The lower level
// runs the cell searches and plain pair loops on the same points and demands identical hits in
// identical order. The upper level writes records to a file, runs the whole check on it, and then
// reads three results: the return value, the block of stored marks and the message boxes in the
// transcript. The marks describe the latest check that stored them, so they are read straight
// after each call. The transcript grows through a test, so its boxes are counted once at the end.
TIntersectionMarks Marks() {
  TIntersectionMarks marks{};
  GetParamBlock(kIntersectionMarksBlock, &marks, sizeof(marks));
  return marks;
}

// With start position 0, rfind can match only at the beginning of a line, so a line that holds the
// text further on is not taken. The order of the transcript is kept, so boxes[0] is the first box
// shown.
std::vector<std::string> Boxes(const std::vector<std::string>& lines) {
  std::vector<std::string> boxes;
  for (const std::string& line : lines)
    if (line.rfind("msgbox|", 0) == 0) boxes.push_back(line);
  return boxes;
}

// A square 0..100 whose edges carry 44 points each (177 records).
TRecords DenseBorder() {
  // 177 records alone stay below the 180 at which the grid goes from one cell to 2 x 2. The five
  // records of a figure eight added later bring the total to 182.
  TRecords r{Rec(11, 0, 0)};
  const float corners[][2] = {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}};
  for (int e = 0; e < 4; ++e)
    for (int k = 1; k <= 44; ++k) {
      // k starts at 1 and ends at t = 1, so each edge leaves out its first corner and ends exactly
      // on its last. No corner is stored twice in a row, and the fourth edge closes the border at
      // (0, 0).
      const float t = float(k) / 44;
      r.push_back(Rec(10, corners[e][0] + t * (corners[e + 1][0] - corners[e][0]),
                      corners[e][1] + t * (corners[e + 1][1] - corners[e][1])));
    }
  return r;
}

TEST(GridCells, CellsPerSideFollowTheRecordCount) {
  // The cell count does not simply grow with n: it drops from 11 to 10 between 9999 and 10000
  // records. From there both large cases work out at 100 records per cell, 10000 / (10 x 10) and
  // 1000000 / (100 x 100).
  const struct {
    int32_t n, cells;
  } cases[] = {{0, 1}, {3, 1}, {179, 1}, {180, 2}, {500, 2}, {9999, 11}, {10000, 10}, {1000000, 100}};
  for (const auto& c : cases) EXPECT_EQ(CountGridCellsPerSide(c.n), c.cells) << c.n;
}

// The pair loops the cell search replaced, kept as its reference: every
// pair of non-adjacent segments tested for a crossing, every pair of points
// for coinciding, in list order.
void ReferenceCellCrossings(const std::vector<TCellPoint>& list, THitList& hits, uint8_t stopAtFirst,
                            TCrossingCounts& counts) {
  const int32_t m = int32_t(list.size());
  // Two segments without a common point need four points. With m = 4 the single pair is i = 1 and
  // j = 3.
  if (m <= 3) return;
  for (int32_t i = 1; i <= m - 3; ++i) {
    // Segment i runs from point i - 1 to point i. A contour start has no segment leading to it;
    // without this test the jump between two contours would count as a line.
    if (list[i].type == kRecContourStart) continue;
    const TCellPoint& a0 = list[i - 1];
    const double dx = double(list[i].x) - a0.x, dy = double(list[i].y) - a0.y;
    // Starting at i + 2 leaves out the next segment, which shares point i. The first and last
    // segments of a closed contour are still compared, but their common corner falls outside the
    // limits for t and s.
    for (int32_t j = i + 2; j <= m - 1; ++j) {
      if (list[j].type == kRecContourStart) continue;
      const TCellPoint& b0 = list[j - 1];
      // The second direction is taken backwards, from end to start, so that a0 + t*d = b0 - s*e
      // gives the two equations solved below. For (0,0)-(10,10) against (10,0)-(0,10): den = 200,
      // t = 100 / 200 = 0.5, s = 0.5, and the crossing is (5, 5).
      const double ex = double(b0.x) - list[j].x, ey = double(b0.y) - list[j].y;
      const double den = dy * ex - dx * ey;
      // Parallel segments, collinear overlaps and segments of zero length all end here without a
      // crossing.
      if (den == 0.0) continue;
      const double wx = double(b0.x) - a0.x, wy = double(b0.y) - a0.y;
      const double t = (wy * ex - wx * ey) / den;
      // The negated form also rejects a t that is NaN, which a test written as t <= low || t >=
      // high would let through. The margins differ: 0.00001 at the start of the segment, 0.000001
      // at its end.
      if (!(t > 0.00001 && t < 0.999999)) continue;
      const double s = (wx * dy - wy * dx) / den;
      if (!(s > 0.00001 && s < 0.999999)) continue;
      // The cap is tested before storing, so the list may fill up completely without an abort.
      // Only one further hit sets aborted, and that hit is neither stored nor counted.
      if (hits.Count() >= kMaxIntersectionHits) {
        counts.aborted = true;
        return;
      }
      hits.x.push_back(float(a0.x + t * dx));
      hits.y.push_back(float(a0.y + t * dy));
      ++counts.crossings;
      // Stopping at the first crossing uses the same flag as running past the cap. The caller
      // below relies on it to skip the search for near points.
      if (stopAtFirst != 0) {
        counts.aborted = true;
        return;
      }
    }
  }
}

void ReferenceCellNearPoints(const std::vector<TCellPoint>& list, THitList& hits, TCrossingCounts& counts) {
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i].type == kRecContourStart) continue;
    for (size_t j = i + 1; j < list.size(); ++j) {
      if (list[j].type == kRecContourStart) continue;
      const double dx = double(list[j].x) - list[i].x, dy = double(list[j].y) - list[i].y;
      // The limit is 0.001 squared. A distance that is NaN is not >= the limit, so a pair with a
      // damaged point goes on and is stored as a hit; the search under test has to do the same.
      if (dx * dx + dy * dy >= 0.000001) continue;
      if (hits.Count() >= kMaxIntersectionHits) {
        counts.aborted = true;
        return;
      }
      // The later point of the pair is stored, not the middle between the two. Three coincident
      // points give three hits, one for each pair.
      hits.x.push_back(list[j].x);
      hits.y.push_back(list[j].y);
      ++counts.nearPoints;
    }
  }
}

void ExpectSameHits(const THitList& ours, const TCrossingCounts& ourCounts, const THitList& theirs,
                    const TCrossingCounts& theirCounts) {
  EXPECT_EQ(ourCounts.crossings, theirCounts.crossings);
  EXPECT_EQ(ourCounts.nearPoints, theirCounts.nearPoints);
  EXPECT_EQ(ourCounts.aborted, theirCounts.aborted);
  // Bit for bit, also where a damaged point's hit has no number.
  ASSERT_EQ(ours.Count(), theirs.Count());
  // Comparing bytes is needed because NaN is unequal to itself under ==. The count check before it
  // must be a fatal one, or memcmp could read past the end of the shorter list.
  EXPECT_EQ(std::memcmp(ours.x.data(), theirs.x.data(), ours.x.size() * sizeof(float)), 0);
  EXPECT_EQ(std::memcmp(ours.y.data(), theirs.y.data(), ours.y.size() * sizeof(float)), 0);
}

// The search clips the whole array into every cell, cell by cell in the
// grid's order, and runs the pair loops: the reference the sorted buckets
// and the sweeps of the search must match hit for hit.
void SearchCellByCell(TVectorArray& array, THitList& hits, TCrossingCounts& counts) {
  const int32_t c = CountGridCellsPerSide(array.count);
  TExtentsPair extent;
  GetBufferExtent(array, extent);
  const double xmin = extent.minCorner.x, ymin = extent.minCorner.y;
  const double xmax = extent.maxCorner.x, ymax = extent.maxCorner.y;
  const double w = (xmax - xmin) / c, h = (ymax - ymin) / c;
  std::vector<TCellPoint> list;
  int32_t row = 0;
  // Rows run from the top down, columns from left to right, and this sets the order of the hits.
  // The half-cell margin absorbs rounding from the repeated subtraction: with y from 0 to 400 and
  // h = 50, lower takes 350 down to 0 and stops at -50. The row limit ends the loop when the
  // extent has no height and h is 0.
  for (double lower = ymax - h; lower + h / 2 >= ymin && row <= c; lower -= h, ++row) {
    int32_t column = 0;
    for (double left = xmin; left <= xmax - w / 2 && column <= c; left += w, ++column) {
      ClipContoursToCell(array, float(left), float(lower), float(left + w), float(lower + h), list);
      ReferenceCellCrossings(list, hits, 0, counts);
      ReferenceCellNearPoints(list, hits, counts);
    }
  }
}

TEST_F(PathsTest, SortedBucketsFindWhatTheCellByCellClipFinds) {
  // Random zigzag contours with crossings, near points, a long diagonal
  // through many cells and a damaged point, on a grid of 8 x 8 cells.
  std::mt19937 random(7);
  std::uniform_real_distribution<float> u(0.0f, 400.0f);
  TRecords r;
  for (int contour = 0; contour < 100; ++contour) {
    r.push_back(Rec(11, u(random), u(random)));
    for (int k = 0; k < 49; ++k) {
      // Rec reads p before push_back can move the storage, and p is fetched anew in each round.
      // The step u / 40 - 5 lies between -5 and 5, short against cells about 50 wide.
      const TVectorRecord& p = r.back();
      r.push_back(Rec(10, std::clamp(p.x + u(random) / 40 - 5, 0.0f, 400.0f),
                      std::clamp(p.y + u(random) / 40 - 5, 0.0f, 400.0f)));
    }
  }
  r.push_back(Rec(11, 0, 0));
  r.push_back(Rec(10, 400, 400));
  r.push_back(Rec(10, 400, 400.0005f));  // merged into its predecessor
  r.push_back(Rec(10, std::numeric_limits<float>::quiet_NaN(), 5));
  r.push_back(Rec(10, 3, 397));
  // 100 contours of 50 records and the five added ones make 5005. Changing the amount of data may
  // change the grid, so the size the test is meant for is checked first.
  ASSERT_EQ(CountGridCellsPerSide(int32_t(r.size())), 8);
  // Each run works on its own copy, as the array is handed over non-const and a change made by one
  // search must not reach the input of the other.
  const auto run = [&](bool reference, THitList& hits, TCrossingCounts& counts) {
    TVectorArray array;
    array.records = new TVectorRecord[r.size()];
    std::copy(r.begin(), r.end(), array.records);
    array.count = int32_t(r.size());
    if (reference) SearchCellByCell(array, hits, counts);
    else SearchCrossingsInGrid(array, hits, 0, counts);
    delete[] array.records;
  };
  THitList ours, theirs;
  TCrossingCounts ourCounts, theirCounts;
  run(false, ours, ourCounts);
  run(true, theirs, theirCounts);
  // Two empty lists would also agree, so this makes sure that the data really holds crossings to
  // compare.
  EXPECT_GT(ourCounts.crossings, 100);
  ExpectSameHits(ours, ourCounts, theirs, theirCounts);
}

// One cell's list as the clip makes it, searched by the sweeps and by the
// pair loops: random zigzags with crossings, points repeated and within
// 0.001 of each other, a vertical and a horizontal run of many points on
// one line, collinear overlapping segments, points without number, infinite
// and far away; then a list whose coincident points pass the cap of hits,
// and the first crossing alone.
TEST(CellSearch, TheSweepsFindWhatThePairLoopsFindInTheirOrder) {
  std::mt19937 random(11);
  std::uniform_real_distribution<float> u(0.0f, 50.0f);
  std::vector<TCellPoint> list;
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  for (int contour = 0; contour < 40; ++contour) {
    list.push_back({kRecContourStart, u(random), u(random)});
    for (int k = 0; k < 30; ++k) {
      const TCellPoint& p = list.back();
      // Each of the five special points has a chance of 1 in 20; otherwise the path moves by -5 to
      // 5 on each axis. After an infinite or far away coordinate the clamp puts the next ordinary
      // point on the border, at 0 or 50.
      const int pick = int(random() % 20);
      if (pick == 0) list.push_back({kRecLinePoint, p.x, p.y});                   // repeated
      else if (pick == 1) list.push_back({kRecLinePoint, p.x + 0.0004f, p.y});    // within 0.001
      else if (pick == 2) list.push_back({kRecLinePoint, nan, p.y});
      else if (pick == 3) list.push_back({kRecLinePoint, p.x, inf});
      else if (pick == 4) list.push_back({kRecLinePoint, 3e30f, -3e30f});
      else list.push_back({kRecLinePoint, std::clamp(p.x + u(random) / 5 - 5, 0.0f, 50.0f),
                           std::clamp(p.y + u(random) / 5 - 5, 0.0f, 50.0f)});
    }
  }
  list.push_back({kRecContourStart, 25, 0});
  for (int k = 1; k <= 200; ++k) list.push_back({kRecLinePoint, 25, float(k) / 4});
  list.push_back({kRecContourStart, 0, 25});
  // Both runs have their point k = 100 at (25, 25). The segments meet there at their ends, outside
  // the limits for t and s, so the meeting is found as a near pair at distance 0 and not as a
  // crossing.
  for (int k = 1; k <= 200; ++k) list.push_back({kRecLinePoint, float(k) / 4, 25});
  list.push_back({kRecContourStart, 10, 10});
  list.push_back({kRecLinePoint, 20, 20});
  list.push_back({kRecLinePoint, 15, 15});
  list.push_back({kRecLinePoint, 30, 30});
  // 300 equal line points form 44850 pairs. All segments have zero length, so no crossing is found
  // even with stopAtFirst set, and the near point search still runs and passes the cap.
  std::vector<TCellPoint> crowded{{kRecContourStart, 5, 5}};
  for (int k = 0; k < 300; ++k) crowded.push_back({kRecLinePoint, 5, 5});
  for (const std::vector<TCellPoint>* cell : {&list, &crowded}) {
    for (uint8_t stopAtFirst : {uint8_t(0), uint8_t(1)}) {
      SCOPED_TRACE(std::to_string(cell->size()) + " points, stop at first " + std::to_string(stopAtFirst));
      THitList ours, theirs;
      TCrossingCounts ourCounts, theirCounts;
      FindCellCrossings(*cell, ours, stopAtFirst, ourCounts);
      if (!ourCounts.aborted) FindCellNearPoints(*cell, ours, ourCounts);
      ReferenceCellCrossings(*cell, theirs, stopAtFirst, theirCounts);
      if (!theirCounts.aborted) ReferenceCellNearPoints(*cell, theirs, theirCounts);
      if (cell == &list) {
        EXPECT_GT(theirCounts.crossings, stopAtFirst != 0 ? 0 : 50);
        if (stopAtFirst == 0) {
          EXPECT_GT(theirCounts.nearPoints, 100);
        }
      } else {
        EXPECT_TRUE(theirCounts.aborted) << "past the cap";
      }
      ExpectSameHits(ours, ourCounts, theirs, theirCounts);
    }
  }
}

TEST_F(PathsTest, CleanFilesPassAndCrossingsAreCountedAndMarked) {
  struct TCase {
    const char* name;
    TRecords records;
    bool result;
    int crossings;   // marks stored
  };
  const TRecords square = {Rec(11, 0, 0), Rec(10, 10, 0), Rec(10, 10, 10), Rec(10, 0, 10), Rec(10, 0, 0)};
  const TRecords eight = {Rec(11, 0, 0), Rec(10, 10, 10), Rec(10, 10, 0), Rec(10, 0, 10), Rec(10, 0, 0)};
  // The eight's crossing (50, 25) lies on the border of two cells of a 2 x 2 grid.
  TRecords split = DenseBorder();
  // The crossing lies on x = 50, where a left and a right cell meet. Each of them finds it, so one
  // crossing in the drawing is expected as two marks and a count of 2.
  for (const TVectorRecord& r : {Rec(11, 40, 10), Rec(10, 60, 40), Rec(10, 60, 10), Rec(10, 40, 40), Rec(10, 40, 10)})
    split.push_back(r);
  const TCase cases[] = {
      {"closed square", square, false, 0},
      {"figure eight in one cell", eight, true, 1},
      {"figure eight across two cells", split, true, 2},
  };
  for (const TCase& c : cases) {
    WriteVectorRecords("C.TMP", c.records.data(), c.records.size(), false);
    EXPECT_EQ(CheckPathSelfIntersections("C.TMP", 0, 0), c.result) << c.name;
    const TIntersectionMarks marks = Marks();
    // The unary plus hands the macro a plain value, so its reference parameters do not bind to the
    // field itself.
    EXPECT_EQ(+marks.count, c.crossings) << c.name;
    if (c.crossings > 0) {
      EXPECT_NEAR(+marks.x[0], c.crossings == 2 ? 50.0f : 5.0f, 1e-3) << c.name;
      EXPECT_NEAR(+marks.y[0], c.crossings == 2 ? 25.0f : 5.0f, 1e-3) << c.name;
    }
  }
  // One box per file with crossings, its count before message 1616.
  const std::vector<std::string> boxes = Boxes(TranscriptLines());
  ASSERT_EQ(boxes.size(), 2u);
  // In a raw string \n is a backslash followed by the letter n, which is how the transcript writes
  // a line break inside a box. The bar in front makes sure the count is the whole number and not
  // its last digit.
  EXPECT_NE(boxes[0].find(R"(|1\nSelbst)"), std::string::npos) << boxes[0];
  EXPECT_NE(boxes[1].find(R"(|2\nSelbst)"), std::string::npos) << boxes[1];
}

// Arcs and curves are searched along their course: a line that crosses
// only the bulge of an arc or a circle drawn as one record is a crossing,
// and the chord the records would give does not cross anything.
TEST_F(PathsTest, ArcsAndCurvesCrossAlongTheirCourse) {
  TArcSamplerSettings sampler(20, kStartArcPointsPerRadian, 80.0f);
  const float pi = std::numbers::pi_v<float>;
  struct TCase {
    const char* name;
    TRecords records;
    bool result;
    float y0, y1;  // the crossings on x = 13 (lower, upper)
  };
  // A slot whose right end bulges to x = 15 (centre (10, 5), radius 5).
  const TRecords slot = {Rec(11, 0, 0), Rec(10, 10, 0), Rec(13, 5, -pi / 2, pi), Rec(10, 0, 10), Rec(10, 0, 0)};
  const TRecords centreSlot = {Rec(11, 0, 0), Rec(10, 10, 0), Rec(19, 10, 5, 1), Rec(10, 10, 10), Rec(10, 0, 10),
                               Rec(10, 0, 0)};
  // A circle about (10, 5) drawn as one arc record.
  const TRecords circle = {Rec(11, 15, 5), Rec(13, 5, 0, 2 * pi)};
  const TRecords line = {Rec(11, 13, -5), Rec(10, 13, 15)};
  const TRecords clear = {Rec(11, 16, -5), Rec(10, 16, 15)};
  const TCase cases[] = {
      {"line across an arc", pathstest::Join({slot, line}), true, 1, 9},
      {"line across an arc about its centre", pathstest::Join({centreSlot, line}), true, 1, 9},
      {"line across a circle", pathstest::Join({circle, line}), true, 1, 9},
      {"line beside the circle", pathstest::Join({circle, clear}), false, 0, 0},
  };
  for (const TCase& c : cases) {
    WriteVectorRecords("C.TMP", c.records.data(), c.records.size(), false);
    EXPECT_EQ(CheckPathSelfIntersections("C.TMP", 0, 0), c.result) << c.name;
    const TIntersectionMarks marks = Marks();
    // The last case also shows that a clean check sets the count back to 0, as the case before it
    // left two marks.
    ASSERT_EQ(+marks.count, c.result ? 2 : 0) << c.name;
    if (!c.result) continue;
    // Sorting the two heights keeps the test independent of the order in which the crossings are
    // stored.
    const float lower = std::min(+marks.y[0], +marks.y[1]), upper = std::max(+marks.y[0], +marks.y[1]);
    EXPECT_NEAR(+marks.x[0], 13.0f, 1e-3) << c.name;
    EXPECT_NEAR(+marks.x[1], 13.0f, 1e-3) << c.name;
    EXPECT_NEAR(lower, c.y0, 0.05) << c.name;
    EXPECT_NEAR(upper, c.y1, 0.05) << c.name;
  }
}

TEST_F(PathsTest, NearPointsAreMergedInAContourAndHitsAcrossContours) {
  struct TCase {
    const char* name;
    // The gap is applied to x and to y, so the real distance is 1.414 times as large: 0.0005 gives
    // about 0.0007, below the limit of 0.001, while 0.0009 gives about 0.0013, above it.
    float gap;
    bool sameContour;
    bool result;
  };
  const TCase cases[] = {
      {"0.0005 apart, consecutive", 0.0005f, true, false},
      {"0.0005 apart, two contours", 0.0005f, false, true},
      {"0.0009 apart, consecutive", 0.0009f, true, false},
      {"0.0009 apart, two contours", 0.0009f, false, false},
  };
  for (const TCase& c : cases) {
    TRecords r;
    if (c.sameContour) {
      r = {Rec(11, 0, 0), Rec(10, 10, 0), Rec(10, 10 + c.gap, c.gap), Rec(10, 10, 10), Rec(10, 0, 0)};
    } else {
      // The second contour comes near the corner (10, 0) of the first but does not cross it, so
      // only the near points can produce a hit.
      r = {Rec(11, 0, 0), Rec(10, 10, 0), Rec(10, 10, -10),
           Rec(11, 20, 20), Rec(10, 10 + c.gap, c.gap), Rec(10, 20, 0)};
    }
    WriteVectorRecords("C.TMP", r.data(), r.size(), false);
    EXPECT_EQ(CheckPathSelfIntersections("C.TMP", 0, 0), c.result) << c.name;
    EXPECT_EQ(+Marks().count, c.result ? 1 : 0) << c.name;
  }
  const std::vector<std::string> boxes = Boxes(TranscriptLines());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find(R"(:  1\n)"), std::string::npos) << boxes[0];
  EXPECT_NE(boxes[0].find("|Kurve nicht m"), std::string::npos) << boxes[0];
}

TEST_F(PathsTest, StopAtFirstKeepsOneMarkAndShowsNoCount) {
  const TRecords two = {Rec(11, 0, 0),   Rec(10, 10, 10), Rec(10, 10, 0), Rec(10, 0, 10), Rec(10, 0, 0),
                        Rec(11, 30, 0),  Rec(10, 40, 10), Rec(10, 40, 0), Rec(10, 30, 10), Rec(10, 30, 0)};
  WriteVectorRecords("C.TMP", two.data(), two.size(), false);
  EXPECT_TRUE(CheckPathSelfIntersections("C.TMP", 1, 0));
  EXPECT_EQ(+Marks().count, 1);
  EXPECT_TRUE(Boxes(TranscriptLines()).empty());
  EXPECT_TRUE(CheckPathSelfIntersections("C.TMP", 0, 0));
  // The same file now gives 2 marks, not 3: a new check replaces the marks of the last one and
  // does not add to them.
  EXPECT_EQ(+Marks().count, 2);
}

TEST_F(PathsTest, SixHundredHitsKeepFiveHundredMarksAndTheFullCount) {
  TRecords comb;  // 30 horizontal and 20 vertical lines: 600 crossings
  // The 50 lines take 100 records, which keeps the grid at one cell, so no crossing is counted
  // twice on a cell border. The lines reach past each other at both ends, so each crossing lies
  // well inside its segments.
  for (int i = 0; i < 30; ++i) {
    comb.push_back(Rec(11, -1, float(i) + 0.5f));
    comb.push_back(Rec(10, 21, float(i) + 0.5f));
  }
  for (int j = 0; j < 20; ++j) {
    comb.push_back(Rec(11, float(j) + 0.5f, -1));
    comb.push_back(Rec(10, float(j) + 0.5f, 31));
  }
  WriteVectorRecords("C.TMP", comb.data(), comb.size(), false);
  EXPECT_TRUE(CheckPathSelfIntersections("C.TMP", 0, 0));
  EXPECT_EQ(+Marks().count, 500);
  const std::vector<std::string> boxes = Boxes(TranscriptLines());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find(R"(|600\nSelbst)"), std::string::npos) << boxes[0];
}

TEST_F(PathsTest, AnEmptyFileIsRejectedWithoutTouchingTheMarks) {
  TIntersectionMarks marks{};
  // Any count other than 0 would do; it shows whether the check writes to the block.
  marks.count = 7;
  PutParamBlock(kIntersectionMarksBlock, &marks, sizeof(marks));
  EmptyVectorFile("C.TMP");
  // The result is true although no crossing was found, so true alone does not mean that the marks
  // belong to this file.
  EXPECT_TRUE(CheckPathSelfIntersections("C.TMP", 0, 0));
  EXPECT_EQ(+Marks().count, 7);
}

TEST_F(PathsTest, AKinkLoopIsCutAtItsCrossingAndTheContourStaysClosed) {
  // A square whose first edge overshoots the corner (10, 0) and comes back.
  const TRecords kinked = {Rec(1, 0, 0),      Rec(11, 0, 0),  Rec(10, 11, 0), Rec(10, 10, -1),
                           Rec(10, 10, 10),   Rec(10, 0, 10), Rec(10, 0, 0),  Rec(13, 5, 0, 90)};
  WriteVectorRecords("K.TMP", kinked.data(), kinked.size(), false);
  RemoveContourKinks("K.TMP");
  const TRecords out = ReadAllVectorRecords("K.TMP");
  const float want[][2] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
  // Eight records become five: the leading type 1 record and the trailing arc are dropped, and the
  // points (11, 0) and (10, -1) give way to the single crossing (10, 0).
  ASSERT_EQ(out.size(), 5u);
  for (size_t i = 0; i < out.size(); ++i) {
    EXPECT_EQ(+out[i].type, i == 0 ? kRecContourStart : kRecLinePoint) << i;
    EXPECT_NEAR(out[i].x, want[i][0], 1e-5) << i;
    EXPECT_NEAR(out[i].y, want[i][1], 1e-5) << i;
  }
  // A contour without a kink comes back as it was.
  RemoveContourKinks("K.TMP");
  EXPECT_EQ(ReadAllVectorRecords("K.TMP").size(), 5u);
}

TEST(KinkBuffer, AContourLongerThanTheOldWorkArrayIsKept) {
  // 250,000 points on a circle-free zig-zag that never crosses itself.
  std::vector<TVectorRecord> r;
  r.push_back(Rec(11, 0, 0));
  for (int i = 1; i < 250000; ++i) r.push_back(Rec(10, float(i) * 0.01f, float(i % 2) * 0.01f));
  // The zigzag stays between y = 0 and y = 0.01. Going down to -5 first lets the long closing line
  // run below it and touch it only at the start point.
  r.push_back(Rec(10, 2500, -5));
  r.push_back(Rec(10, 0, 0));
  TVectorArray array;
  // The array only borrows the storage of r, which still owns and frees it. With capacity equal to
  // count there is no spare room behind the last record.
  array.records = r.data();
  array.count = int32_t(r.size());
  array.capacity = array.count;
  RemoveKinksInBuffer(array);
  EXPECT_EQ(array.count, int32_t(r.size()));
}

}  // namespace

}  // namespace self_intersection_test

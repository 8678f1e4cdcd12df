// The scan-line rasteriser against an independent even-odd test of the cell
// centres in numpy, the span writer, the crossing order and the crossing
// buffer's bound.
#include <gtest/gtest.h>

#include <bit>
#include <limits>
#include <random>

#include <algorithm>
#include <cmath>
#include <random>
#include <sstream>

#include "frame/defaults.h"
#include "frame/quiet_files.h"
#include "relief/core/relief_grid.h"
#include "relief/core/relief_rasterizer.h"
#include "relief_test_support.h"

namespace rasterizer_test {

namespace {

// The test grid: 10 rows of 12 cells, step X 0.5, step Y 0.25, origin (10, 20).
constexpr int kRows = 10, kCols = 12;
constexpr float kOx = 10, kOy = 20, kSx = 0.5f, kSy = 0.25f;
constexpr int16_t kValue = 7;

// A point in cell units: column c, row r (row 0 at origin Y).
struct TCellPoint {
  double c, r;
};
using TRing = std::vector<TCellPoint>;

class RasterizerTest : public relieftest::ReliefFolderTest {
 protected:
  void SetUp() override {
    relieftest::ReliefFolderTest::SetUp();
    grid_.header = relieftest::Header16(kRows, kCols);
    ASSERT_TRUE(AllocateRelief16Rows(grid_));
    FillRelief16(grid_, 0);
  }
  void TearDown() override {
    FreeReliefRows(grid_);
    relieftest::ReliefFolderTest::TearDown();
  }
  static float X(double c) { return float(kOx + c * kSx); }
  static float Y(double r) { return float(kOy + r * kSy); }
  // The scan line of row r exactly as the rasteriser computes it.
  float ScanLineOfRow(int r) const {
    float start = 0, end = 0;
    TExtentsPair box{{1, X(0), Y(0)}, {5, X(kCols), Y(kRows - 1)}};
    GetGeneratorScanRange(start, end, grid_.header, box);
    return float(double(start) - double(kRows - 1 - r) * kSy);
  }
  static std::vector<TVectorRecord> Records(const std::vector<TRing>& rings) {
    std::vector<TVectorRecord> records;
    for (const TRing& ring : rings) {
      for (size_t i = 0; i <= ring.size(); ++i) {
        const TCellPoint& p = ring[i % ring.size()];
        records.push_back({uint8_t(i == 0 ? 11 : 10), X(p.c), Y(p.r), 0});
      }
    }
    return records;
  }
  static TExtentsPair Box(const std::vector<TVectorRecord>& records) {
    TExtentsPair box{{1, 1e5f, 1e5f}, {5, -1e5f, -1e5f}};
    for (const auto& r : records) {
      box.minCorner.x = std::fmin(box.minCorner.x, r.x);
      box.minCorner.y = std::fmin(box.minCorner.y, r.y);
      box.maxCorner.x = std::fmax(box.maxCorner.x, r.x);
      box.maxCorner.y = std::fmax(box.maxCorner.y, r.y);
    }
    return box;
  }
  static std::string RingsText(const std::vector<TVectorRecord>& records) {
    std::ostringstream out;
    out.precision(9);
    for (size_t i = 0; i < records.size(); ++i)
      out << (i == 0 ? "" : records[i].type == 11 ? "|" : ";") << records[i].x << "," << records[i].y;
    return out.str();
  }
  ::testing::AssertionResult MatchesEvenOdd(const std::vector<TVectorRecord>& rings, bool inside) {
    SaveReliefFile16(grid_, "R.TMR", false);
    return Check({"evenodd", "R.TMR", std::to_string(kRows), std::to_string(kCols), std::to_string(kOx),
                  std::to_string(kOy), std::to_string(kSx), std::to_string(kSy), inside ? "1" : "0",
                  std::to_string(kValue), RingsText(rings)});
  }

  TReliefGrid grid_;
};

// Left span ends lie 0.25 cell left of a centre, right ends 0.25 right of
// one, rows edges half-way between centres, so that the rounding of the
// span ends and the even-odd rule of the centres agree.
TEST_F(RasterizerTest, FillsMatchEvenOddOfCellCentres) {
  struct TCase {
    const char* what;
    std::vector<TRing> rings;
    bool inside;
    int bottomOnScanLine;  // row whose scan line the bottom edge lies on, -1 none
  };
  const std::vector<TCase> cases = {
      {"square", {{{0.75, 1.5}, {4.25, 1.5}, {4.25, 6.5}, {0.75, 6.5}}}, true, -1},
      {"square with a vertex on a scan line", {{{0.75, 0}, {4.25, 0}, {4.25, 6.6}, {0.75, 6.6}}}, true, 2},
      {"square with a hole",
       {{{0.75, 0.5}, {9.25, 0.5}, {9.25, 8.5}, {0.75, 8.5}}, {{3.25, 2.5}, {6.75, 2.5}, {6.75, 5.5}, {3.25, 5.5}}},
       true,
       -1},
      {"outside of a square", {{{2.25, 2.5}, {6.75, 2.5}, {6.75, 5.5}, {2.25, 5.5}}}, false, -1},
      {"spans clipped at both sides", {{{-3.25, 1.5}, {kCols + 3.25, 1.5}, {kCols + 3.25, 3.5}, {-3.25, 3.5}}}, true,
       -1},
      {"a contour right of the relief", {{{kCols + 1.25, 1.5}, {kCols + 3.25, 1.5}, {kCols + 3.25, 3.5}}}, true, -1},
  };
  for (const TCase& c : cases) {
    FillRelief16(grid_, 0);
    std::vector<TVectorRecord> records = Records(c.rings);
    if (c.bottomOnScanLine >= 0) {
      const float line = ScanLineOfRow(c.bottomOnScanLine);
      records[0].y = records[1].y = records[4].y = line;
    }
    const std::vector<TVectorRecord> rings = records;
    TExtentsPair box = Box(records);
    int row = 0;
    ErrorCode = 0;
    RasterizeContourIntoWorkRows(grid_, row, records, int32_t(records.size()), box, kValue, c.inside, false);
    EXPECT_EQ(ErrorCode, 0) << c.what;
    EXPECT_TRUE(MatchesEvenOdd(rings, c.inside)) << c.what;
  }
}

// A horizontal edge lying exactly on a scan line adds no crossing; its ends
// hit the line, which moves down a twentieth of a row and fills the row
// below the edge in full.
TEST_F(RasterizerTest, HorizontalEdgeOnTheScanLine) {
  std::vector<TVectorRecord> records =
      Records({{{0.75, 0.5}, {9.25, 0.5}, {9.25, 4}, {5.25, 4}, {5.25, 7.5}, {0.75, 7.5}}});
  const float line = ScanLineOfRow(4);
  records[2].y = records[3].y = line;
  const std::vector<TVectorRecord> rings = records;
  TExtentsPair box = Box(records);
  int row = 0;
  RasterizeContourIntoWorkRows(grid_, row, records, int32_t(records.size()), box, kValue, true, false);
  EXPECT_EQ(grid_.rows16[4][9], kValue) << "the row under the edge is filled to its right end";
  EXPECT_EQ(grid_.rows16[5][9], 0);
  EXPECT_TRUE(MatchesEvenOdd(rings, true));
}

// The float grid's rasteriser fills the same cells (its scan lines lie
// 0.2 instead of 0.1 rows above the centres).
TEST_F(RasterizerTest, FloatGridFillsTheSameCells) {
  const std::vector<TRing> rings = {{{0.75, 0.5}, {9.25, 0.5}, {9.25, 8.5}, {0.75, 8.5}},
                                    {{3.25, 2.5}, {6.75, 2.5}, {6.75, 5.5}, {3.25, 5.5}}};
  for (bool inside : {true, false}) {
    FillRelief16(grid_, 0);
    TReliefGrid f;
    f.header = relieftest::HeaderFloat(kRows, kCols);
    f.header.stepX = kSx;
    f.header.stepY = kSy;
    ASSERT_TRUE(AllocateFloatReliefRows(f));
    FillFloatReliefCells(f, 0);
    std::vector<TVectorRecord> a = Records(rings), b = a;
    TExtentsPair boxA = Box(a), boxB = boxA;
    int row = 0;
    RasterizeContourIntoWorkRows(grid_, row, a, int32_t(a.size()), boxA, kValue, inside, false);
    RasterizeContourIntoRelief(f, b, int32_t(b.size()), boxB, 2.5f, inside, false);
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < kCols; ++c)
        EXPECT_EQ(grid_.rows16[size_t(r)][size_t(c)] == kValue, f.rowsFloat[size_t(r)][size_t(c)] == 2.5f)
            << "row " << r << " column " << c << (inside ? " inside" : " outside");
    FreeReliefRows(f);
  }
}

TEST_F(RasterizerTest, EqualCrossingsTakeTheLaterEntryFirst) {
  TCrossingEntry entries[4] = {{1, 3.0f}, {1, 5.0f}, {1, 5.0f}, {1, -20000.0f}};
  int32_t index = -1;
  FindLargestCrossing(entries, 4, index);
  EXPECT_EQ(index, 2);
  entries[2].available = 0;
  FindLargestCrossing(entries, 4, index);
  EXPECT_EQ(index, 1);
  entries[1].available = entries[0].available = 0;
  FindLargestCrossing(entries, 4, index);
  EXPECT_EQ(index, 4) << "values below -10000 are never found";
}

// The crossings of the listed segments equal the whole contour's when the
// list holds just the segments whose ends enclose the line or one of its
// retries: random contours on a coarse lattice (vertices on the lines, so
// lines are retried; level and upright segments; records other than line
// points), row and column lines, each crossing bit for bit in its order.
TEST_F(RasterizerTest, ListedSegmentsGiveTheWholeContoursCrossings) {
  std::mt19937 g(11);
  std::uniform_int_distribution<int> lattice(0, 40);
  std::uniform_real_distribution<float> any(0, 10);
  std::vector<TCrossingEntry> whole(kCrossingEntries), listed(kCrossingEntries);
  int retried = 0, crossed = 0;
  for (int contour = 0; contour < 200; ++contour) {
    std::vector<TVectorRecord> records;
    const int points = 3 + contour % 30;
    for (int i = 0; i < points; ++i) {
      const bool coarse = contour % 3 != 0;
      const float x = coarse ? lattice(g) * 0.25f : any(g), y = coarse ? lattice(g) * 0.25f : any(g);
      const uint8_t type = i == 0 || (contour % 5 == 0 && i % 7 == 3) ? 11 : i % 11 == 5 ? 27 : 10;
      records.push_back({type, x, y, 0});
    }
    // Some stay open: their first point is the end of no segment.
    if (contour % 4 != 1) records.push_back({10, records[0].x, records[0].y, 0});
    const float shift = 0.25f / 20;
    for (const bool rows : {true, false}) {
      for (int line = 0; line < 60; ++line) {
        const float c = line % 2 ? lattice(g) * 0.25f : any(g);
        std::vector<int32_t> near;
        for (size_t j = 1; j < records.size(); ++j) {
          const float p = rows ? records[j - 1].y : records[j - 1].x, q = rows ? records[j].y : records[j].x;
          if (std::max(p, q) >= c - 11 * shift && std::min(p, q) <= c) near.push_back(int32_t(j));
        }
        int32_t n = -1, m = -1;
        QuietFileError = 0;
        if (rows) {
          IntersectRowLineWithContour(records.data(), int32_t(records.size()), whole.data(), c, shift, n);
          IntersectRowLineWithSegments(records.data(), near.data(), int32_t(near.size()), listed.data(), c, shift, m);
        } else {
          IntersectColumnLineWithContour(records.data(), int32_t(records.size()), whole.data(), c, shift, n);
          IntersectColumnLineWithSegments(records.data(), near.data(), int32_t(near.size()), listed.data(), c, shift,
                                          m);
        }
        ASSERT_EQ(QuietFileError, 0);
        ASSERT_EQ(m, n) << "contour " << contour << " line " << c;
        for (int32_t k = 0; k < n; ++k) {
          ASSERT_EQ(listed[size_t(k)].available, 1);
          ASSERT_EQ(std::bit_cast<uint32_t>(listed[size_t(k)].value), std::bit_cast<uint32_t>(whole[size_t(k)].value))
              << "contour " << contour << " line " << c << " crossing " << k;
        }
        crossed += n > 0;
        for (const TVectorRecord& r : records) retried += (rows ? r.y : r.x) == c;
      }
    }
  }
  // The table reached both kinds of line: crossed ones and retried ones.
  EXPECT_GT(crossed, 2000);
  EXPECT_GT(retried, 500);
}

// The segments by scan line give every line the whole contour's crossings:
// random polygons (some with vertices on the lines) and sampled ellipses,
// row and column lines from a start a step apart, beyond the contour too.
TEST_F(RasterizerTest, SegmentsByLineGiveEveryLineTheWholeContoursCrossings) {
  std::mt19937 g(5);
  std::uniform_real_distribution<float> any(-3, 3);
  std::vector<TCrossingEntry> whole(kCrossingEntries), listed(kCrossingEntries);
  TScanLineSegments lists;
  int crossed = 0, retried = 0;
  for (int contour = 0; contour < 120; ++contour) {
    const double step = contour % 4 == 0 ? 0.25 : 0.05 + 0.01 * (contour % 7);
    const double start = 3.5 - (contour % 5) * 0.013;
    std::vector<TVectorRecord> records;
    const int points = 4 + contour % 60;
    for (int i = 0; i < points; ++i) {
      float x = 0, y = 0;
      if (contour % 3 == 0) {
        const double a = 2 * M_PI * i / points;
        x = float(1 + 2.3 * std::cos(a)), y = float(-0.5 + 1.7 * std::sin(a));
      } else if (contour % 3 == 1) {
        // On a line or just below one, within its retries.
        const double below[] = {0, 0, 0.3, 1, 1.5, 4, 9.7, 10.5};
        const auto near = [&] {
          return float(start - std::round(std::fabs(any(g)) * 2 / step) * step -
                       below[g() % 8] * step * kScanShiftPerRow);
        };
        x = near(), y = near();
      } else {
        x = any(g), y = any(g);
      }
      records.push_back({uint8_t(i == 0 ? 11 : 10), x, y, 0});
    }
    records.push_back({10, records[0].x, records[0].y, 0});
    const int32_t count = int32_t(records.size());
    const int64_t lines = int64_t(7 / step) + 3;
    const float shift = float(step * kScanShiftPerRow);
    for (const bool rows : {true, false}) {
      if (rows) lists.Build<true>(records.data(), count, start, step, lines);
      else lists.Build<false>(records.data(), count, start, step, lines);
      ASSERT_TRUE(lists.usable);
      for (int64_t i = 0; i < lines; ++i) {
        const float c = float(start - double(i) * step);
        int32_t n = -1, m = -1;
        if (rows) {
          IntersectRowLineWithContour(records.data(), count, whole.data(), c, shift, n);
          lists.Intersect<true>(records.data(), count, i, c, shift, listed.data(), m);
        } else {
          IntersectColumnLineWithContour(records.data(), count, whole.data(), c, shift, n);
          lists.Intersect<false>(records.data(), count, i, c, shift, listed.data(), m);
        }
        ASSERT_EQ(m, n) << "contour " << contour << " line " << i;
        for (int32_t k = 0; k < n; ++k)
          ASSERT_EQ(std::bit_cast<uint32_t>(listed[size_t(k)].value), std::bit_cast<uint32_t>(whole[size_t(k)].value))
              << "contour " << contour << " line " << i << " crossing " << k;
        crossed += n > 0;
        for (const TVectorRecord& r : records) retried += (rows ? r.y : r.x) == c;
      }
    }
  }
  EXPECT_GT(crossed, 5000);
  EXPECT_GT(retried, 300);
  // A value that is no number: every line takes the whole contour.
  std::vector<TVectorRecord> bad = {{11, 0, 0, 0}, {10, 1, std::nanf(""), 0}, {10, 1, 1, 0}, {10, 0, 0, 0}};
  lists.Build<true>(bad.data(), int32_t(bad.size()), 2, 0.5, 6);
  EXPECT_FALSE(lists.usable);
  int32_t n = -1, m = -1;
  IntersectRowLineWithContour(bad.data(), int32_t(bad.size()), whole.data(), 0.3f, 0.025f, n);
  lists.Intersect<true>(bad.data(), int32_t(bad.size()), 3, 0.3f, 0.025f, listed.data(), m);
  EXPECT_EQ(m, n);
}

// More crossings on one line than the buffer holds: the rasteriser stops
// with error 1101 and message 5101 instead of writing past the buffer.
TEST_F(RasterizerTest, TooManyCrossingsStopWithoutOverrun) {
  std::vector<TVectorRecord> records;
  const int teeth = kCrossingEntries / 2 + 10;
  records.push_back({11, X(0.1), Y(1.5), 0});
  for (int k = 0; k < teeth; ++k) {
    records.push_back({10, X(0.1 + 10.0 * k / teeth), Y(8.5), 0});
    records.push_back({10, X(0.1 + 10.0 * (k + 0.5) / teeth), Y(1.5), 0});
  }
  records.push_back({10, X(0.1), Y(1.5), 0});
  TExtentsPair box = Box(records);
  Answer("key Enter\n");
  int row = 0;
  RasterizeContourIntoWorkRows(grid_, row, records, int32_t(records.size()), box, kValue, true, false);
  EXPECT_EQ(ErrorCode, 1101);
  EXPECT_NE(Transcript().find("Zu viele Schnittpunkte"), std::string::npos) << Transcript();
  ErrorCode = 0;
  int32_t n = 0;
  std::vector<TCrossingEntry> entries(kCrossingEntries);
  QuietFileError = 0;
  IntersectRowLineWithContour(records.data(), int32_t(records.size()), entries.data(), Y(4.1), kSy / 20, n);
  EXPECT_EQ(QuietFileError, 1101);
  EXPECT_EQ(n, 0);
}

// The crossing index gives what the walk over all records gives, line by
// line from the top down: random rings on a coarse lattice (so vertices
// often lie on a line and force the retries), with starts, repeated points,
// values that are no numbers and a line above the last one.
TEST(RowCrossingIndexTest, MatchesTheWalkOverAllRecords) {
  std::mt19937 random(17);
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  for (int round = 0; round < 200; ++round) {
    std::vector<TVectorRecord> records;
    const int count = 1 + int(random() % 60);
    for (int k = 0; k < count; ++k) {
      const int kind = int(random() % 40);
      float y = float(int(random() % 21)) * 0.25f;
      if (kind == 0) y = nan;
      if (kind == 1) y = inf;
      if (kind == 2) y = -0.0f;
      records.push_back({uint8_t(random() % 6 == 0 ? 11 : 10), float(random() % 1000) * 0.01f, y, 0});
    }
    TRowCrossingIndex index(records.data(), int32_t(records.size()));
    std::vector<TCrossingEntry> walked(kCrossingEntries), indexed(kCrossingEntries);
    std::vector<float> lines;
    for (float y = 5.5f; y > -0.5f; y -= 0.125f) lines.push_back(y);
    lines.push_back(2.5f);  // above the last line: the index starts again
    lines.push_back(0.0f);
    for (const float y : lines) {
      int32_t n = 0, m = 0;
      QuietFileError = 0;
      IntersectRowLineWithContour(records.data(), int32_t(records.size()), walked.data(), y, 0.0125f, n);
      const bool indexedFits = index.List(y, 0.0125f, indexed.data(), m);
      EXPECT_EQ(QuietFileError == 0, indexedFits);
      ASSERT_EQ(n, m) << "round " << round << " line " << y;
      std::vector<float> a, b;
      for (int32_t i = 0; i < n; ++i) {
        a.push_back(walked[size_t(i)].value);
        b.push_back(indexed[size_t(i)].value);
      }
      std::sort(a.begin(), a.end());
      std::sort(b.begin(), b.end());
      EXPECT_EQ(a, b) << "round " << round << " line " << y;
    }
  }
  QuietFileError = 0;
}

// A line with more crossings than the buffer holds overflows only where the
// walk reaches them before a vertex on the line (which sends it to a retry):
// a column of vertices on every retry's line, before or after the teeth.
TEST(RowCrossingIndexTest, OverflowOnlyBeforeAVertexOnTheLine) {
  enum class TColumn { kNone, kBefore, kAfter };
  const struct {
    TColumn column;
    bool overflows;
  } kCases[] = {{TColumn::kNone, true}, {TColumn::kBefore, false}, {TColumn::kAfter, true}};
  for (const auto& c : kCases) {
    std::vector<TVectorRecord> records{{11, -5, 3, 0}}, column;
    float level = 1.0f;
    for (int t = 0; t < kCrossingTries; ++t, level -= 0.3f) column.push_back({10, -5, level, 0});
    if (c.column == TColumn::kBefore) records.insert(records.end(), column.begin(), column.end());
    const int teeth = kCrossingEntries / 2 + 10;
    for (int k = 0; k < teeth; ++k) {
      records.push_back({10, float(k) + 0.25f, 3.0f, 0});
      records.push_back({10, float(k) + 0.5f, -3.0f, 0});
    }
    if (c.column == TColumn::kAfter) records.insert(records.end(), column.begin(), column.end());
    std::vector<TCrossingEntry> walked(kCrossingEntries), indexed(kCrossingEntries);
    int32_t n = -1, m = -1;
    QuietFileError = 0;
    IntersectRowLineWithContour(records.data(), int32_t(records.size()), walked.data(), 1.0f, 0.3f, n);
    TRowCrossingIndex index(records.data(), int32_t(records.size()));
    const bool fits = index.List(1.0f, 0.3f, indexed.data(), m);
    EXPECT_EQ(QuietFileError == 1101, c.overflows) << int(c.column);
    EXPECT_EQ(fits, !c.overflows) << int(c.column);
    EXPECT_EQ(n, 0) << int(c.column);
    EXPECT_EQ(m, 0) << int(c.column);
  }
  QuietFileError = 0;
}

// Heights along a span are laid at the cell centres and never lower a cell.
TEST_F(RasterizerTest, SpanHeightsOnlyRaiseCells) {
  grid_.header.zUnit = 0.01f;
  grid_.header.originZ = 0;
  SelectWorkRowIndex(grid_, 3);
  ReliefRowBuffer[3] = 1000;   // 10 mm, above the span
  ReliefRowBuffer[4] = -32767;
  WriteRowSpanHeights(grid_, -1, X(1), X(5), 1.0f, 5.0f);
  const std::vector<int16_t> want = {0, 100, 200, 1000, 400, 500, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(grid_.rows16[3], want);
  EXPECT_EQ(+grid_.header.highestCell, 500);
  // Ends between centres: the end cells take the end heights, the inner
  // ones the line at their centres.
  FillRelief16(grid_, 0);
  SelectWorkRowIndex(grid_, 3);
  WriteRowSpanHeights(grid_, -1, X(1.2), X(3.8), 1.2f, 3.8f);
  const std::vector<int16_t> ends = {0, 120, 200, 300, 380, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(grid_.rows16[3], ends);
  // Wholly right of the relief: nothing.
  WriteRowSpanHeights(grid_, -1, X(kCols + 1), X(kCols + 4), 9.0f, 9.0f);
  EXPECT_EQ(grid_.rows16[3], ends);
}

TEST_F(RasterizerTest, BoxCellRangeAndPointRotation) {
  int32_t range[4];
  GetBoxCellRange(grid_, {{1, X(2.2), Y(1.4)}, {5, X(20), Y(4.4)}}, range);
  EXPECT_EQ(range[0], 2);
  EXPECT_EQ(range[1], kRows - 5);
  EXPECT_EQ(range[2], kCols - 1);
  EXPECT_EQ(range[3], kRows - 2);
  // Each edge maps to the file row of the grid row at its Y (file row 0 is
  // the top): the relief's own edges give rows 0 and rows - 1, never one
  // row below.
  const struct {
    double top, bottom;
    int32_t topRow, bottomRow;
  } rows[] = {
      {kRows - 1, 0, 0, kRows - 1}, {4.4, 1.6, kRows - 5, kRows - 3}, {3.5, 3.5, kRows - 5, kRows - 5},
      {kRows + 3, -3, 0, kRows - 1}, {0.49, 0.2, kRows - 1, kRows - 1},
  };
  for (const auto& c : rows) {
    GetBoxCellRange(grid_, {{1, X(0), Y(c.bottom)}, {5, X(1), Y(c.top)}}, range);
    EXPECT_EQ(range[1], c.topRow) << c.top;
    EXPECT_EQ(range[3], c.bottomRow) << c.bottom;
    EXPECT_EQ(range[1], kRows - 1 - ReliefRowIndexAtY(grid_, Y(c.top))) << c.top;
    EXPECT_EQ(range[3], kRows - 1 - ReliefRowIndexAtY(grid_, Y(c.bottom))) << c.bottom;
  }
  TReliefGrid empty;
  GetBoxCellRange(empty, {{1, 0, 0}, {5, 1, 1}}, range);
  EXPECT_EQ(range[0] | range[1] | range[2] | range[3], 0);

  // A hostile header (a step of 1e-30 mm, an origin far off) or a corner
  // that is not a number puts the quotient beyond any int: the indices are
  // clamped before they are converted.
  TReliefGrid tiny;
  BuildReliefHeader(tiny.header, 3, 4, 0, 10, 1e-30f, 1e-30f, 0.01f, 0, 0, 0, "T");
  GetBoxCellRange(tiny, {{1, -0.25f, -0.25f}, {5, 0.25f, 0.25f}}, range);
  EXPECT_EQ(range[0], 0);
  EXPECT_EQ(range[1], 0);
  EXPECT_EQ(range[2], 3);
  EXPECT_EQ(range[3], 2);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  GetBoxCellRange(tiny, {{1, nan, nan}, {5, nan, nan}}, range);
  for (int32_t v : range) EXPECT_TRUE(v >= 0 && v <= 3) << v;
  EXPECT_FLOAT_EQ(SnapXToReliefColumn(tiny.header, 1e6f), 3e-30f);
  EXPECT_FLOAT_EQ(SnapYToReliefRow(tiny.header, -1e6f), 0.0f);

  const TVectorRecord centre{10, 1, 1, 1};
  float x = 2, y = 1, z = 1;
  RotatePointByThreeAngles(x, y, z, centre, 0, 0, 0);
  EXPECT_EQ(x, 2.0f);
  RotatePointByThreeAngles(x, y, z, centre, 0, 0, M_PI / 2);
  EXPECT_EQ(y, 1.0f) << "a turn in XZ keeps y";
  EXPECT_NEAR(x, 1.0f, 1e-6);
  EXPECT_NEAR(z, 2.0f, 1e-6);
  RotatePointByTwoAngles(x, y, z, centre, M_PI, 0);
  EXPECT_NEAR(x, 1.0f, 1e-6);
  EXPECT_NEAR(z, 2.0f, 1e-6);
}

}  // namespace

}  // namespace rasterizer_test

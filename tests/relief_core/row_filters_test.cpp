// The 16-bit row filters: which spikes go, the median against scipy and at
// one-cell tips, and reliefs too short to filter coming back unchanged.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "relief/core/relief_row_filters.h"
#include "relief_test_support.h"

namespace row_filters_test {

namespace {

using relieftest::Bytes;
using relieftest::Header16;
using relieftest::HeaderFloat;

using RowFiltersTest = relieftest::ReliefFolderTest;

// A 5 x 5 relief of 0 with a 10 mm cell in the middle; threshold 1 mm. The
// cell is a spike only when it stands out against all four neighbour pairs:
// on a ridge along the anti-diagonal it stands out in three and stays (and
// so do the ridge's other cells).
TEST_F(RowFiltersTest, SpikesStandOutInAllFourDirections) {
  const struct {
    const char* what;
    bool ridge;
    int32_t changed;
    int16_t centre;
  } cases[] = {{"all four", false, 1, 0}, {"three of four", true, 0, 1000}};
  for (const auto& c : cases) {
    std::vector<int16_t> cells(25, 0);
    for (int k = 0; k < 5; ++k)
      if (c.ridge || k == 2) cells[size_t(k * 5 + 4 - k)] = 1000;
    Put("S.TMR", Bytes(Header16(5, 5, 0.01f, 0, 1000), cells));
    int32_t changed = 0;
    FilterReliefSpikes16("S.TMR", "D.TMR", changed, 1.0f);
    EXPECT_EQ(changed, c.changed) << c.what;
    const std::vector<int16_t> out = Cells("D.TMR");
    ASSERT_EQ(out.size(), 25u) << c.what;
    EXPECT_EQ(out[12], c.centre) << c.what;
    if (c.ridge) {
      EXPECT_EQ(out, cells) << c.what;
    }
  }
}

// A relief of 5 mm on the lower right of a 7 x 7 field without height:
// the corner cell (2, 2) has no height left, above and on both diagonals
// above, so it stands out against all four pairs. Its mean with cells
// without height would be a height 20 mm below the relief, a pit the tool
// goes into: a spike beside a cell without height stays. A lone cell
// without height inside the relief is still filled with its neighbours'
// mean. The same on float cells.
TEST_F(RowFiltersTest, NoSpikeIsMadeFromCellsWithoutHeight) {
  const int n = 7;
  std::vector<int16_t> cells(size_t(n * n), kNoHeightCell);
  std::vector<float> floats(size_t(n * n), kNoHeightFloat);
  for (int r = 2; r < n; ++r)
    for (int c = 2; c < n; ++c) cells[size_t(r * n + c)] = 500, floats[size_t(r * n + c)] = 5.0f;
  const size_t corner = 2 * n + 2, lone = 4 * n + 4;
  cells[lone] = kNoHeightCell;
  floats[lone] = kNoHeightFloat;
  Put("S.TMR", Bytes(Header16(n, n, 0.01f, kNoHeightCell, 500), cells));
  int32_t changed = 0;
  FilterReliefSpikes16("S.TMR", "D.TMR", changed, 1.0f);
  std::vector<int16_t> out = Cells("D.TMR");
  ASSERT_EQ(out.size(), cells.size());
  EXPECT_EQ(out[corner], 500);
  EXPECT_EQ(out[lone], 500);
  EXPECT_EQ(changed, 1);
  for (size_t i = 0; i < out.size(); ++i) {
    if (i != lone) {
      EXPECT_EQ(out[i], cells[i]) << i;
    }
  }
  Put("S.TMF", Bytes(HeaderFloat(n, n, kNoHeightFloat, 5), floats));
  changed = 0;
  FilterReliefSpikes32("S.TMF", "D.TMF", 1.0f, changed);
  const std::string bytes = Get("D.TMF");
  ASSERT_EQ(bytes.size(), sizeof(TReliefHeader) + floats.size() * sizeof(float));
  std::vector<float> fout(floats.size());
  std::memcpy(fout.data(), bytes.data() + sizeof(TReliefHeader), bytes.size() - sizeof(TReliefHeader));
  EXPECT_EQ(fout[corner], 5.0f);
  EXPECT_FLOAT_EQ(fout[lone], 5.0f);
  EXPECT_EQ(changed, 1);
}

// Too short to filter: each filter writes the relief back unchanged, so a
// relief moved to its backup before comes back.
TEST_F(RowFiltersTest, ShortReliefsComeBack) {
  std::vector<int16_t> cells(4 * 3);
  for (size_t i = 0; i < cells.size(); ++i) cells[i] = int16_t(i * 100 % 700);
  const std::string relief = Bytes(Header16(4, 3, 0.01f, 0, 600), cells);
  Put("RELAR0.BAK", relief);
  int32_t changed = 77;
  FilterReliefMedian16("RELAR0.BAK", "RELAR0.TMR", changed);
  EXPECT_EQ(Cells("RELAR0.TMR"), cells);
  EXPECT_EQ(changed, 77) << "the count is left alone";
  std::remove((dir_ / "RELAR0.TMR").c_str());
  FilterReliefSpikes16("RELAR0.BAK", "RELAR0.TMR", changed, 0.1f);
  EXPECT_EQ(Get("RELAR0.TMR"), relief);
  const std::string two = Bytes(Header16(2, 3, 0.01f, 0, 600), std::vector<int16_t>(cells.begin(), cells.begin() + 6));
  Put("RELAR0.BAK", two);
  FilterReliefBall16("RELAR0.BAK", "RELAR0.TMR", 1.0f);
  EXPECT_EQ(Get("RELAR0.TMR"), two);
}

// A relief of no cells per row: every row reads whole without end, so the
// stream would never stop. It holds nothing to filter and comes back.
TEST_F(RowFiltersTest, ReliefsOfNoCellsComeBack) {
  const std::string empty = Bytes(Header16(6, 0, 0.01f, 0, 0), std::vector<int16_t>{});
  ASSERT_EQ(empty.size(), 128u);
  Put("RELAR0.BAK", empty);
  int32_t changed = 0;
  FilterReliefSpikes16("RELAR0.BAK", "RELAR0.TMR", changed, 0.1f);
  EXPECT_EQ(Get("RELAR0.TMR"), empty);
  std::remove((dir_ / "RELAR0.TMR").c_str());
  FilterReliefBall16("RELAR0.BAK", "RELAR0.TMR", 1.0f);
  EXPECT_EQ(Get("RELAR0.TMR"), empty);
  EXPECT_EQ(changed, 0);
}

// A header whose highest cell lies below its lowest is repaired and said
// once per filter run, and the filter still runs.
TEST_F(RowFiltersTest, ARepairedHeaderIsToldOnce) {
  std::vector<int16_t> cells(25, 100);
  cells[12] = 2000;
  Put("S.TMR", Bytes(Header16(5, 5, 0.01f, 900, 100), cells));
  const struct {
    const char* what;
    void (*filter)();
  } cases[] = {
      {"spike", [] {
         int32_t changed = 0;
         FilterReliefSpikes16("S.TMR", "D.TMR", changed, 1.0f);
       }},
      {"ball", [] { FilterReliefBall16("S.TMR", "D.TMR", 2.0f); }},
  };
  for (const auto& c : cases) {
    std::remove((dir_ / "transcript.txt").c_str());
    std::remove((dir_ / "D.TMR").c_str());
    Answer("key Enter\nkey Enter\n");
    c.filter();
    EXPECT_EQ(MessageBoxes(), 1) << c.what << Transcript();
    const std::vector<int16_t> out = Cells("D.TMR");
    ASSERT_EQ(out.size(), cells.size()) << c.what;
    EXPECT_LT(out[12], 2000) << c.what;
  }
}

TEST_F(RowFiltersTest, MedianMatchesScipy) {
  std::mt19937 random(50);
  std::uniform_int_distribution<int> value(-4, 4);
  const int rows = 12, cols = 15;
  std::vector<int16_t> cells(rows * cols);
  for (int16_t& c : cells) c = int16_t(value(random) * 250);
  cells[17] = -32767;
  Put("S.TMR", Bytes(Header16(rows, cols, 0.01f, -32767, 1000), cells));
  int32_t changed = -1;
  FilterReliefMedian16("S.TMR", "D.TMR", changed);
  EXPECT_TRUE(Check({"median", "D.TMR", "S.TMR"}));
  int32_t differing = 0;
  const std::vector<int16_t> out = Cells("D.TMR");
  for (size_t i = 0; i < cells.size(); ++i) differing += out[i] != cells[i];
  EXPECT_GT(changed, 0);
  EXPECT_LE(differing, changed) << "every changed cell is counted";
}

// A one-cell tip (2, 2) of 5 mm in 5 x 5 fixtures: at the end of a ridge
// one cell wide between cells without height (running down from a plateau
// in the top row, or in from one in the left column) one of its medians has
// no height; its mean with -32767 would dig a pit 160 mm deep, so the tip
// takes the median with a height, its ridge's 3 mm. A lone tip among cells
// without height goes with them; one on a slope takes the mean of its
// medians. Nothing else changes, on 16-bit and on float cells.
TEST_F(RowFiltersTest, AOneCellTipIsCutToItsMediansWithoutAPit) {
  const int16_t E = kNoHeightCell;
  const struct {
    const char* what;
    std::vector<int16_t> cells;
    int16_t tip;  // the cell (2, 2) after the filter
  } cases[] = {
      {"the end of a ridge down from the top row",
       {300, 300, 300, 300, 300, E, E, 300, E, E, E, E, 500, E, E, E, E, E, E, E, E, E, E, E, E}, 300},
      {"the end of a ridge in from the left column",
       {300, E, E, E, E, 300, E, E, E, E, 300, 300, 500, E, E, 300, E, E, E, E, 300, E, E, E, E}, 300},
      {"a lone tip", {E, E, E, E, E, E, E, E, E, E, E, E, 500, E, E, E, E, E, E, E, E, E, E, E, E}, E},
      {"a tip on a slope",
       {0, 0, 0, 0, 0, 0, 0, 300, 0, 0, 0, 100, 500, 200, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0}, 300},
  };
  for (const auto& c : cases) {
    std::vector<int16_t> want = c.cells;
    want[12] = c.tip;
    Put("S.TMR", Bytes(Header16(5, 5, 0.01f, 0, 500), c.cells));
    int32_t changed = -1;
    FilterReliefMedian16("S.TMR", "D.TMR", changed);
    EXPECT_EQ(Cells("D.TMR"), want) << c.what;
    EXPECT_EQ(changed, 1) << c.what;
    // The float twin: heights in mm, no height -9999.999.
    std::vector<float> floats(c.cells.size());
    for (size_t i = 0; i < floats.size(); ++i) floats[i] = c.cells[i] == E ? kNoHeightFloat : c.cells[i] / 100.0f;
    Put("S.TMF", Bytes(HeaderFloat(5, 5, kNoHeightFloat, 5), floats));
    changed = -1;
    FilterReliefMedian32("S.TMF", "D.TMF", changed);
    const std::string bytes = Get("D.TMF");
    ASSERT_EQ(bytes.size(), sizeof(TReliefHeader) + floats.size() * sizeof(float)) << c.what;
    std::vector<float> fout(floats.size());
    std::memcpy(fout.data(), bytes.data() + sizeof(TReliefHeader), bytes.size() - sizeof(TReliefHeader));
    floats[12] = c.tip == E ? kNoHeightFloat : c.tip / 100.0f;
    EXPECT_EQ(fout, floats) << c.what << " (float)";
    EXPECT_EQ(changed, 1) << c.what << " (float)";
  }
}

// The median rule cell by cell in 32-bit arithmetic: edge rows take the
// median across (their end cells kept), the end cells of middle rows the
// median down; an inner cell whose medians across and down both differ from
// it becomes their mean rounded towards zero (or the one with a height when
// the other has none) and counts, even when that mean is the cell itself.
// Other cells count when they changed.
std::vector<int16_t> PlainMedian(const std::vector<int16_t>& cells, int rows, int cols, int32_t& changed) {
  const auto at = [&](int r, int x) { return int(cells[size_t(r * cols + x)]); };
  const auto median = [](int a, int b, int c) { return std::max(std::min(a, b), std::min(std::max(a, b), c)); };
  std::vector<int16_t> out(cells);
  changed = 0;
  for (int r = 0; r < rows; ++r) {
    for (int x = 0; x < cols; ++x) {
      const int v = at(r, x);
      const bool edgeRow = r == 0 || r == rows - 1, endCell = x == 0 || x == cols - 1;
      int want = v;
      if (edgeRow && !endCell) want = median(at(r, x - 1), v, at(r, x + 1));
      if (!edgeRow && endCell) want = median(at(r - 1, x), v, at(r + 1, x));
      if (!edgeRow && !endCell) {
        const int across = median(at(r, x - 1), v, at(r, x + 1)), down = median(at(r - 1, x), v, at(r + 1, x));
        if (across != v && down != v) {
          want = across <= kNoHeightCell ? down : down <= kNoHeightCell ? across : (across + down) / 2;
          ++changed;
          out[size_t(r * cols + x)] = int16_t(want);
          continue;
        }
      }
      changed += want != v;
      out[size_t(r * cols + x)] = int16_t(want);
    }
  }
  return out;
}

// The vectorised filter against the plain rule, on files and on grids:
// narrow reliefs (one and two cells a row), rows longer than a vector with
// a tail, rows that cross the file road's bands (26 rows of 5000 cells),
// and cells from the whole 16-bit range (no height, -32768, 32767: the
// mean must not overflow) beside cells of a narrow range full of ties.
TEST_F(RowFiltersTest, MedianEqualsThePlainRuleOnRandomReliefs) {
  std::mt19937 random(115);
  const struct {
    int rows, cols;
  } sizes[] = {{5, 1}, {6, 2}, {7, 3}, {9, 17}, {8, 71}, {60, 5000}};
  const int16_t extremes[] = {-32768, -32767, -32766, 32767, 32766, -1, 0, 1};
  for (const auto& size : sizes) {
    for (const bool wide : {false, true}) {
      std::vector<int16_t> cells(size_t(size.rows * size.cols));
      for (int16_t& c : cells) {
        const uint32_t pick = random();
        if (pick % 8 == 0) c = extremes[pick / 8 % 8];
        else c = wide ? int16_t(pick >> 8) : int16_t(int(pick >> 8) % 7 - 3);
      }
      const std::string what = std::to_string(size.rows) + " x " + std::to_string(size.cols) +
                               (wide ? " whole range" : " narrow range");
      int32_t want = 0;
      const std::vector<int16_t> expected = PlainMedian(cells, size.rows, size.cols, want);
      Put("S.TMR", Bytes(Header16(size.rows, size.cols, 0.01f, -32767, 32767), cells));
      int32_t changed = -1;
      FilterReliefMedian16("S.TMR", "D.TMR", changed);
      EXPECT_EQ(Cells("D.TMR"), expected) << what;
      EXPECT_EQ(changed, want) << what;
      TReliefGrid g;
      g.header = Header16(size.rows, size.cols);
      for (int r = 0; r < size.rows; ++r)
        g.rows16.emplace_back(cells.begin() + r * size.cols, cells.begin() + (r + 1) * size.cols);
      changed = -1;
      FilterReliefGridMedian16(g, changed, false);
      EXPECT_EQ(relieftest::Flat(g.rows16), expected) << what << " (grid)";
      EXPECT_EQ(changed, want) << what << " (grid)";
      FreeReliefRows(g);
    }
  }
}

// A flat relief gives the ball nothing to do; a single spike is cut down.
TEST_F(RowFiltersTest, BallFilterLowersASpikeOnly) {
  std::vector<int16_t> cells(25, 100);
  Put("S.TMR", Bytes(Header16(5, 5, 0.01f, 100, 100), cells));
  FilterReliefBall16("S.TMR", "D.TMR", 2.0f);
  EXPECT_EQ(Cells("D.TMR"), cells);
  cells[12] = 2000;
  Put("S.TMR", Bytes(Header16(5, 5, 0.01f, 100, 2000), cells));
  FilterReliefBall16("S.TMR", "D.TMR", 2.0f);
  const std::vector<int16_t> out = Cells("D.TMR");
  EXPECT_LT(out[12], 2000);
  EXPECT_GE(out[12], 100);
}

}  // namespace

}  // namespace row_filters_test

// Area interpolation against numpy's linspace ramps, the ramp rule's ends
// and the boxes at the edges, boxes of one column or row, holes and refusals.
#include "relief/editing/relief_interpolation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "relief_core/relief_test_support.h"
#include "tests/support/contour_checker.h"

namespace relief_interpolation_test {

namespace {

class InterpolationTest : public relieftest::ReliefFolderTest {
 protected:
  ::testing::AssertionResult Numpy(const std::string& in, const std::string& out, const int32_t (&box)[4]) {
    const std::string script =
        (std::filesystem::path(TORV_SOURCE_DIR) / "tests" / "relief_editing" / "check_interpolation.py").string();
    std::vector<std::string> args = {(dir_ / in).string(), (dir_ / out).string()};
    for (int32_t v : box) args.push_back(std::to_string(v));
    const auto run = torvtest::RunPythonScript(script, args);
    if (run.exitCode == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << run.out;
  }
};

std::vector<int16_t> RandomCells(int n, unsigned seed, bool holes) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> value(-3000, 30000), hole(0, 12);
  std::vector<int16_t> cells(static_cast<size_t>(n));
  for (auto& c : cells) c = holes && hole(rng) == 0 ? kNoHeightCell : int16_t(value(rng));
  return cells;
}

TEST_F(InterpolationTest, BoxesEqualNumpysRamps) {
  // Relief of 14 rows x 17 cells; boxes wide and tall, at the edges and inside.
  const int32_t boxes[][4] = {
      {3, 2, 12, 5},    // wider: columns ramp from row 1 to row 5
      {4, 1, 6, 11},    // taller: rows ramp from column 3 to column 6
      {0, 3, 2, 12},    // at the left edge: from the box's own first column
      {5, 0, 16, 4},    // at the top edge: from the box's own first row
      {0, 0, 16, 13},   // the whole relief
      {7, 2, 7, 12},    // one column in a tall box: ramps of one step change nothing
      {2, 6, 14, 6},    // one row: columns ramp from row 5 to row 6, one step each
      {9, 9, 10, 10},   // square: the columns ramp
      {15, 3, 16, 13},  // at the right edge
  };
  const TReliefHeader h = relieftest::Header16(14, 17, 0.01f, -3000, 30000);
  for (bool holes : {false, true}) {
    const std::string in = relieftest::Bytes(h, RandomCells(14 * 17, holes ? 7 : 5, holes));
    Put("IN.TMR", in);
    for (const auto& box : boxes) {
      SCOPED_TRACE(::testing::Message() << holes << ": " << box[0] << " " << box[1] << " " << box[2] << " " << box[3]);
      Put("R.TMR", in);
      int painted = 0;
      ASSERT_TRUE(InterpolateReliefBox("R.TMR", box, [&painted](int32_t, int32_t, int16_t) { ++painted; }));
      EXPECT_TRUE(Numpy("IN.TMR", "R.TMR", box));
      if (box[0] == box[2] && box[3] - box[1] > 0) {
        EXPECT_EQ(Get("R.TMR"), in);
        EXPECT_EQ(painted, 0);
      }
    }
  }
}

TEST_F(InterpolationTest, ARampKeepsItsEndsAndRoundsHalvesToEven) {
  int16_t out[4] = {};
  ComputeReliefRamp(0, 10, 4, out);  // 2.5, 5, 7.5
  EXPECT_EQ(out[0], 2);
  EXPECT_EQ(out[1], 5);
  EXPECT_EQ(out[2], 8);
  ComputeReliefRamp(-32766, 32767, 5, out);
  EXPECT_EQ(out[0], int16_t(std::nearbyint(-32766 + 65533 / 5.0)));
  EXPECT_EQ(out[3], int16_t(std::nearbyint(-32766 + 4 * 65533 / 5.0)));
}

TEST_F(InterpolationTest, PaintsEveryWrittenCellOnce) {
  std::vector<int16_t> cells(6 * 8, 0);
  for (int c = 0; c < 8; ++c) cells[size_t(5 * 8 + c)] = 500;  // the last row
  Put("R.TMR", relieftest::Bytes(relieftest::Header16(6, 8, 0.01f, 0, 500), cells));
  const int32_t box[4] = {1, 1, 6, 5};  // wide: columns 1..6 ramp from row 0 to row 5
  std::vector<std::tuple<int32_t, int32_t, int16_t>> painted;
  ASSERT_TRUE(InterpolateReliefBox("R.TMR", box, [&](int32_t c, int32_t r, int16_t v) { painted.emplace_back(c, r, v); }));
  ASSERT_EQ(painted.size(), 6u * 4u);
  for (const auto& [c, r, v] : painted) {
    EXPECT_GE(c, 1);
    EXPECT_LE(c, 6);
    EXPECT_EQ(v, r * 100);
  }
}

// The column ramps, cell by cell as the rule states them, over the whole
// range of heights, on a relief tall enough for ramps of many steps and
// with holes at column ends: the file must equal this byte for byte.
// Boxes as wide as tall or wider ramp their columns.
TEST_F(InterpolationTest, ColumnRampsEqualTheRuleCellByCell) {
  constexpr int kRows = 61, kCols = 211;
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> value(-32766, 32767), hole(0, 5);
  std::vector<int16_t> cells(size_t(kRows * kCols));
  for (auto& c : cells) c = hole(rng) == 0 ? kNoHeightCell : int16_t(value(rng));
  cells[5] = -32766, cells[size_t((kRows - 1) * kCols + 5)] = 32767;  // the widest rise
  cells[6] = 0, cells[size_t((kRows - 1) * kCols + 6)] = 60 * 7 / 2;  // 3.5 per step: halves
  const TReliefHeader h = relieftest::Header16(kRows, kCols, 0.01f, -32766, 32767);
  Put("R.TMR", relieftest::Bytes(h, cells));
  const int32_t boxes[][4] = {{0, 0, kCols - 1, kRows - 1}, {1, 3, 200, 58}, {4, 9, 40, 45}};
  for (const auto& box : boxes) {
    SCOPED_TRACE(::testing::Message() << box[0] << " " << box[1] << " " << box[2] << " " << box[3]);
    std::vector<int16_t> expected = cells;
    const int32_t b = box[1] == 0 ? 0 : box[1] - 1, n = box[3] - b;
    for (int32_t r = b + 1; r < box[3]; ++r)
      for (int32_t c = box[0]; c <= box[2]; ++c) {
        const int16_t s = cells[size_t(b * kCols + c)], t = cells[size_t(box[3] * kCols + c)];
        if (s == kNoHeightCell || t == kNoHeightCell) continue;
        expected[size_t(r * kCols + c)] = int16_t(std::nearbyint(double(s) + double(r - b) * (double(t) - double(s)) / n));
      }
    Put("R.TMR", relieftest::Bytes(h, cells));
    ASSERT_TRUE(InterpolateReliefBox("R.TMR", box, nullptr));
    EXPECT_EQ(Get("R.TMR"), relieftest::Bytes(h, expected));
  }
}

// A relief so wide that its rows go through the file a few dozen at a
// time: ramps in boxes that start, end and run across those bands, by rows
// and by columns, equal the rule cell by cell, and every written cell is
// painted once.
TEST_F(InterpolationTest, RampsAcrossRowBandsEqualTheRuleCellByCell) {
  constexpr int kRows = 70, kCols = 4100;  // bands of 31 rows
  std::mt19937 rng(23);
  std::uniform_int_distribution<int> value(-32766, 32767), hole(0, 9);
  std::vector<int16_t> cells(size_t(kRows * kCols));
  for (auto& c : cells) c = hole(rng) == 0 ? kNoHeightCell : int16_t(value(rng));
  const TReliefHeader h = relieftest::Header16(kRows, kCols, 0.01f, -32766, 32767);
  const auto at = [](int32_t r, int32_t c) { return size_t(r) * kCols + size_t(c); };
  const auto rule = [](int16_t s, int16_t t, int32_t k, int32_t n) {
    return int16_t(std::nearbyint(double(s) + double(k) * (double(t) - double(s)) / n));
  };
  // Taller boxes ramp their rows, the others their columns.
  const int32_t boxes[][4] = {{10, 2, 40, 69}, {0, 30, 20, 62}, {0, 0, kCols - 1, kRows - 1}, {100, 31, 3000, 61}};
  for (const auto& box : boxes) {
    SCOPED_TRACE(::testing::Message() << box[0] << " " << box[1] << " " << box[2] << " " << box[3]);
    std::vector<int16_t> expected = cells;
    size_t written = 0;
    if (box[2] - box[0] < box[3] - box[1]) {
      const int32_t a = box[0] == 0 ? 0 : box[0] - 1, n = box[2] - a;
      for (int32_t r = box[1]; r <= box[3]; ++r) {
        const int16_t s = cells[at(r, a)], t = cells[at(r, box[2])];
        if (s == kNoHeightCell || t == kNoHeightCell) continue;
        for (int32_t c = a + 1; c < box[2]; ++c, ++written) expected[at(r, c)] = rule(s, t, c - a, n);
      }
    } else {
      const int32_t b = box[1] == 0 ? 0 : box[1] - 1, n = box[3] - b;
      for (int32_t r = b + 1; r < box[3]; ++r)
        for (int32_t c = box[0]; c <= box[2]; ++c) {
          const int16_t s = cells[at(b, c)], t = cells[at(box[3], c)];
          if (s == kNoHeightCell || t == kNoHeightCell) continue;
          expected[at(r, c)] = rule(s, t, r - b, n);
          ++written;
        }
    }
    Put("R.TMR", relieftest::Bytes(h, cells));
    std::vector<int16_t> painted(cells.size(), 0);
    ASSERT_TRUE(InterpolateReliefBox("R.TMR", box, [&](int32_t c, int32_t r, int16_t v) {
      ASSERT_EQ(v, expected[at(r, c)]);
      ++painted[at(r, c)];
    }));
    EXPECT_EQ(Get("R.TMR"), relieftest::Bytes(h, expected));
    EXPECT_EQ(size_t(std::count(painted.begin(), painted.end(), 1)), written);
    EXPECT_EQ(std::count_if(painted.begin(), painted.end(), [](int16_t p) { return p > 1; }), 0);
  }
}

TEST_F(InterpolationTest, BadBoxesAndShortFilesWriteNothing) {
  const std::string in = relieftest::Bytes(relieftest::Header16(5, 5, 0.01f, 0, 99), RandomCells(25, 3, false));
  Put("R.TMR", in);
  const int32_t bad[][4] = {{-1, 0, 3, 3}, {0, 0, 5, 3}, {0, 0, 3, 5}, {3, 0, 2, 4}, {0, 4, 4, 3}};
  for (const auto& box : bad) {
    EXPECT_FALSE(InterpolateReliefBox("R.TMR", box, nullptr));
    EXPECT_EQ(Get("R.TMR"), in);
  }
  const std::string shortFile = in.substr(0, in.size() - 2);
  Put("S.TMR", shortFile);
  const int32_t box[4] = {0, 0, 4, 4};
  EXPECT_FALSE(InterpolateReliefBox("S.TMR", box, nullptr));
  EXPECT_EQ(Get("S.TMR"), shortFile);
}

}  // namespace

}  // namespace relief_interpolation_test

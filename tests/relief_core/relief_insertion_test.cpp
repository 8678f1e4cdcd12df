// Placing a relief file into the work buffer: the cells of placements
// (moved, scaled, turned, lifted, clipped, saturated) against a numpy
// bilinear reference, a quarter turn against numpy's rot90, the outline,
// the packed insert, and inserts with lying headers.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>
#include <utility>

#include "relief/core/relief_grid.h"
#include "relief/core/relief_insertion.h"
#include "relief/core/relief_open_save.h"
#include "relief_test_support.h"

namespace relief_insertion_test {

namespace {

using relieftest::Bytes;

constexpr int16_t E = kNoHeightCell;
constexpr int kDomeSize = 21;

// A 21 x 21 dome over a flat rim at the lowest cell 0, one empty cell in
// it, file rows top first; steps 0.5 x 0.25 and origins that the insertion
// must set aside.
std::vector<int16_t> DomeCells(int highest) {
  std::vector<int16_t> cells(kDomeSize * kDomeSize, 0);
  for (int r = 0; r < kDomeSize; ++r)
    for (int c = 0; c < kDomeSize; ++c) {
      const double d2 = (r - 10.0) * (r - 10.0) + (c - 7.0) * (c - 7.0);  // off centre: no symmetry to hide a swap
      cells[size_t(r * kDomeSize + c)] = int16_t(std::max(0.0, std::round(highest * (1 - d2 / 64.0))));
    }
  cells[size_t(3 * kDomeSize + 8)] = E;
  return cells;
}

std::string DomeFile(int highest = 20000, float zUnit = 0.001f) {
  TReliefHeader h;
  BuildReliefHeader(h, kDomeSize, kDomeSize, 0, int16_t(highest), 0.5f, 0.25f, zUnit, 10, 20, 0, "DOME");
  h.lowestHeight = 0;
  return Bytes(h, DomeCells(highest));
}

struct TPlacementCase {
  const char* name;
  float px, py, pz, sx, sy, sz, degrees;
  bool addLowest;
  int domeHighest;
};

class ReliefInsertionTest : public relieftest::ReliefFolderTest {
 protected:
  void MakeWork(int rows, int cols, float step, float originX, float originY, float zUnit) {
    BuildReliefHeader(work_.header, uint16_t(rows), uint16_t(cols), 0, 0, step, step * 0.75f, zUnit, originX, originY,
                      0, "WORK");
    ASSERT_TRUE(AllocateRelief16Rows(work_));
    FillRelief16(work_, E);
  }
  // The placement inserted with the outline its size box gives.
  bool Place(const std::string& name, const TVectorRecord& position, const TVectorRecord& scale, double angle,
             bool addLowest) {
    TVectorRecord low{}, high{};
    GetReliefFileSizeBox(name, low, high);
    std::vector<TVectorRecord> outline;
    BuildReliefPlacementOutline(position, scale, low, high, angle, 0, {}, outline);
    int rowIndex = 0;
    return InsertReliefIntoWorkBuffer(work_, rowIndex, position, outline.data(), false, false, addLowest, name, scale,
                                      angle);
  }
  std::vector<std::string> Reference(const TPlacementCase& c, const std::string& name) {
    const TReliefHeader& h = work_.header;
    auto f = [](double v) {
      std::ostringstream o;
      o.precision(9);
      o << v;
      return o.str();
    };
    const torvtest::TContourCheck run = torvtest::RunPythonScript(
        (std::filesystem::path(TORV_SOURCE_DIR) / "tests" / "relief_core" / "insert_reference.py").string(),
        {(dir_ / name).string(), std::to_string(h.rows), std::to_string(h.cellsPerRow), f(h.stepX), f(h.stepY),
         f(h.originX), f(h.originY), f(h.zUnit), f(c.px), f(c.py), f(c.pz), f(c.sx), f(c.sy), f(c.sz),
         f(double(float(c.degrees * std::numbers::pi / 180))), c.addLowest ? "1" : "0"});
    EXPECT_EQ(run.exitCode, 0) << run.out;
    std::vector<std::string> words;
    std::istringstream in(run.out);
    for (std::string w; in >> w;) words.push_back(w);
    return words;
  }
  TReliefGrid work_;
};

TEST_F(ReliefInsertionTest, PlacementsMatchTheNumpyBilinearReference) {
  const TPlacementCase cases[] = {
      {"moved", 2, 4, 0, 1, 1, 1, 0, false, 20000},
      {"scaled and lifted", 5, 6, 0.5f, 2, 1.5f, 0.7f, 0, false, 20000},
      {"turned 30", 14, 3, 0, 1, 1, 1, 30, false, 20000},
      {"turned 90 and scaled", 20, 3, -0.2f, 0.8f, 1.2f, 2, 90, false, 20000},
      {"turned -135", 16, 14, 0, 1, 1, 1, -135, false, 20000},
      {"lowest height added", 3, 3, 0.1f, 1, 1, 1, 0, true, 20000},
      {"half outside", -6, -3, 0, 1.5f, 1.5f, 1, 10, false, 20000},
      // 16-bit limits: the product and the base height must saturate, not wrap.
      {"saturates high", 2, 4, 0, 1, 1, 100, 0, false, 30000},
      {"saturates low", 2, 4, -1000, 1, 1, 1, 0, false, 30000},
  };
  for (const TPlacementCase& c : cases) {
    SCOPED_TRACE(c.name);
    Put("DOME.HRL", DomeFile(c.domeHighest));
    FreeReliefRows(work_);
    MakeWork(50, 70, 0.4f, -3, 1, 0.02f);
    const TVectorRecord position{kRecLinePoint, c.px, c.py, c.pz}, scale{kRecLinePoint, c.sx, c.sy, c.sz};
    ASSERT_TRUE(Place("DOME.HRL", position, scale, float(c.degrees * std::numbers::pi / 180), c.addLowest));
    const std::vector<std::string> expected = Reference(c, "DOME.HRL");
    ASSERT_EQ(expected.size(), size_t(50 * 70));
    int inner = 0, written = 0, mismatches = 0;
    for (int r = 0; r < 50; ++r)
      for (int q = 0; q < 70; ++q) {
        const std::string& word = expected[size_t(r * 70 + q)];
        const int want = std::stoi(word.substr(0, word.find(':')));
        const bool isInner = word.back() == '1';
        const int got = work_.rows16[size_t(r)][size_t(q)];
        inner += isInner && want != E;
        written += got != E;
        // Inside: exactly the reference (one unit for float rounding); at
        // the edge a cell may be left out, but what is written must match,
        // and nothing is written where the insert has no value.
        const bool ok = (isInner || got != E) ? std::abs(got - want) <= 1 && (want == E) == (got == E) : true;
        if (!ok && ++mismatches <= 5)
          ADD_FAILURE() << "cell row " << r << " column " << q << ": got " << got << ", numpy " << want;
      }
    EXPECT_EQ(mismatches, 0);
    if (std::string(c.name) != "half outside") {
      EXPECT_GT(inner, 100);
    }
    EXPECT_GT(written, 50);
  }
}

TEST_F(ReliefInsertionTest, SaturatedCellsStayInTheSixteenBitRange) {
  Put("DOME.HRL", DomeFile(30000));
  MakeWork(50, 70, 0.4f, -3, 1, 0.02f);
  ASSERT_TRUE(Place("DOME.HRL", {kRecLinePoint, 2, 4, 0}, {kRecLinePoint, 1, 1, 100}, 0, false));
  int highest = -32768;
  for (const auto& row : work_.rows16)
    for (int16_t v : row) highest = std::max(highest, int(v));
  EXPECT_EQ(highest, 32767);  // 0.001 / 0.02 x 100 x 30000 = 150000 units, held at the top
  FillRelief16(work_, E);
  ASSERT_TRUE(Place("DOME.HRL", {kRecLinePoint, 2, 4, -1000}, {kRecLinePoint, 1, 1, 1}, 0, false));
  int lowest = 32767, count = 0;
  for (const auto& row : work_.rows16)
    for (int16_t v : row)
      if (v != E) {
        lowest = std::min(lowest, int(v));
        ++count;
      }
  ASSERT_GT(count, 0);
  EXPECT_EQ(lowest, -32766);  // -50000 units plus at most 1500: held at the bottom, never the empty mark
}

TEST_F(ReliefInsertionTest, TheLowestLevelAndPlacementsBesideTheReliefWriteNothing) {
  Put("DOME.HRL", DomeFile());
  MakeWork(50, 70, 0.4f, -3, 1, 0.02f);
  // Wholly beside the relief: not a cell.
  for (const TVectorRecord& at : {TVectorRecord{kRecLinePoint, 100, 4, 0}, TVectorRecord{kRecLinePoint, -40, -30, 0},
                                  TVectorRecord{kRecLinePoint, 2, 60, 1}}) {
    ASSERT_TRUE(Place("DOME.HRL", at, {kRecLinePoint, 1, 1, 1}, 0.3, false));
    for (const auto& row : work_.rows16)
      for (int16_t v : row) ASSERT_EQ(v, E);
  }
  // The rim lies at the insert's lowest cell: its cells stay empty even
  // with a base height, so ADD leaves the relief there and COPY keeps it.
  ASSERT_TRUE(Place("DOME.HRL", {kRecLinePoint, 2, 4, 3}, {kRecLinePoint, 1, 1, 1}, 0, false));
  const auto cellAt = [&](double x, double y) {
    const int q = int(std::lround((x + 3) / 0.4)), r = int(std::lround((y - 1) / 0.3));
    return work_.rows16[size_t(r)][size_t(q)];
  };
  EXPECT_EQ(cellAt(2.4, 4.4), E);    // near the insert's lower-left corner: rim
  EXPECT_EQ(cellAt(11.6, 8.6), E);   // near its upper-right corner: rim
  EXPECT_GT(cellAt(2 + 3.5, 4 + 2.5), 150);  // the dome's top (column 7, row 10): 3 mm / 0.02 = 150 plus the dome
}

TEST_F(ReliefInsertionTest, AQuarterTurnMapsInsertColumnsOntoReliefRows) {
  // Unit steps on both grids: the turned insert must be numpy's rot90 of
  // the cells above the lowest, cell for cell.
  TReliefHeader h;
  BuildReliefHeader(h, 9, 13, 0, 900, 1, 1, 0.01f, 0, 0, 0, "Q");
  std::vector<int16_t> cells(9 * 13);
  for (int r = 0; r < 9; ++r)
    for (int c = 0; c < 13; ++c) cells[size_t(r * 13 + c)] = int16_t(1 + 7 * c + 60 * r);
  Put("Q.HRL", Bytes(h, cells));
  BuildReliefHeader(work_.header, 30, 30, 0, 0, 1, 1, 0.01f, 0, 0, 0, "WORK");
  ASSERT_TRUE(AllocateRelief16Rows(work_));
  FillRelief16(work_, E);
  ASSERT_TRUE(Place("Q.HRL", {kRecLinePoint, 20, 5, 0}, {kRecLinePoint, 1, 1, 1}, std::numbers::pi / 2, false));
  std::string raw;
  for (const auto& row : work_.rows16) raw.append(reinterpret_cast<const char*>(row.data()), row.size() * 2);
  Put("WORK.RAW", raw);
  const torvtest::TContourCheck run = torvtest::RunPythonScript(
      (std::filesystem::path(TORV_SOURCE_DIR) / "tests" / "relief_core" / "rot90_check.py").string(),
      {(dir_ / "Q.HRL").string(), (dir_ / "WORK.RAW").string(), "30", "30", "20", "5"});
  EXPECT_EQ(run.exitCode, 0) << run.out;
}

TEST_F(ReliefInsertionTest, StampsCentredPutTheInsertsMiddleOnThePoint) {
  // The dome's top (column 7, row 10 of 21 at 0.5 x 0.25 mm) lies off its
  // middle (5, 2.5 mm): stamped centred at (12, 8), the middle is at (12, 8)
  // and the top at (12 - 5 + 3.5, 8 - 2.5 + 2.5).
  Put("DOME.HRL", DomeFile());
  MakeWork(50, 70, 0.4f, -3, 1, 0.02f);
  TVectorRecord low{}, high{};
  GetReliefFileSizeBox("DOME.HRL", low, high);
  int rowIndex = 0;
  StampReliefFileCentred(work_, rowIndex, {kRecLinePoint, 12, 8, 0}, false, low, high, "DOME.HRL",
                         {kRecLinePoint, 1, 1, 1}, 0);
  // The highest cell of the 50 x 70 work relief (cells 0.4 x 0.3 from (-3, 1)) in mm.
  const auto top = [&] {
    int bestRow = 0, bestColumn = 0;
    int16_t best = E;
    for (int r = 0; r < 50; ++r)
      for (int q = 0; q < 70; ++q)
        if (work_.rows16[size_t(r)][size_t(q)] > best) {
          best = work_.rows16[size_t(r)][size_t(q)];
          bestRow = r;
          bestColumn = q;
        }
    return std::pair<double, double>(-3 + bestColumn * 0.4, 1 + bestRow * 0.3);
  };
  EXPECT_NEAR(top().first, 10.5, 0.41);
  EXPECT_NEAR(top().second, 8.0, 0.31);
  // Turned by 180 degrees about the middle: the top mirrors through it.
  FillRelief16(work_, E);
  StampReliefFileCentred(work_, rowIndex, {kRecLinePoint, 12, 8, 0}, false, low, high, "DOME.HRL",
                         {kRecLinePoint, 1, 1, 1}, std::numbers::pi);
  EXPECT_NEAR(top().first, 13.5, 0.41);
  EXPECT_NEAR(top().second, 8.0, 0.31);
}

TEST_F(ReliefInsertionTest, APackedInsertGivesTheSameCopyAsItsPlainFile) {
  Put("DOME.HRL", DomeFile());
  ASSERT_TRUE(WritePackedReliefFile("DOME.HRL", "DOME.HRP"));
  std::string plain = "DOME.HRL", packed = "DOME.HRP";
  LoadReliefIntoInsertFile(plain);
  EXPECT_EQ(plain, kInsertCopyName);
  const std::string fromPlain = Get(kInsertCopyName);
  LoadReliefIntoInsertFile(packed);
  EXPECT_EQ(packed, kInsertCopyName);
  const std::string fromPacked = Get(kInsertCopyName);
  ASSERT_GT(fromPlain.size(), 128u);
  // The cells alike; the header's free bytes may differ by the packer.
  EXPECT_EQ(fromPlain.substr(128), fromPacked.substr(128));
  TInsertRelief a, b;
  Put("P.TMR", fromPlain);
  Put("Q.TMR", fromPacked);
  ASSERT_TRUE(LoadInsertRelief("P.TMR", a));
  ASSERT_TRUE(LoadInsertRelief("Q.TMR", b));
  for (double u : {0.3, 2.7, 5.1, 9.8})
    for (double v : {0.2, 1.9, 4.4})
      EXPECT_EQ(InterpolateInsertCell(a, u, v, 1.0), InterpolateInsertCell(b, u, v, 1.0)) << u << " " << v;
}

TEST_F(ReliefInsertionTest, TheOutlineIsThreeRectanglesAndAtMostFiveThousandLevelRecords) {
  const TVectorRecord position{kRecLinePoint, 10, 20, 0}, scale{kRecLinePoint, 2, 3, 1};
  const TVectorRecord low{kRecLinePoint, 0, 0, 0}, high{kRecLinePoint, 4, 5, 1};
  std::vector<TVectorRecord> levels(6000, TVectorRecord{kRecLinePoint, 1, 1, 0});
  levels[0] = TVectorRecord{kRecContourStart, 2, 1, 0};
  std::vector<TVectorRecord> outline;
  BuildReliefPlacementOutline(position, scale, low, high, 0, 0.5, levels, outline);
  ASSERT_EQ(outline.size(), size_t(kOutlineRectangleRecords + kOutlineLevelRecordMax));
  EXPECT_EQ(outline[0].type, kRecContourStart);
  EXPECT_FLOAT_EQ(outline[2].x, 18);   // 10 + 4 x 2
  EXPECT_FLOAT_EQ(outline[2].y, 35);   // 20 + 5 x 3
  EXPECT_FLOAT_EQ(outline[5].x, 10.5f);  // inset by one pixel
  EXPECT_FLOAT_EQ(outline[10].y, 21);    // by two
  EXPECT_FLOAT_EQ(outline[15].x, 14);    // level point (2, 1) placed
  EXPECT_FLOAT_EQ(outline[15].y, 23);
  // Turned by 90 degrees about the position: the lower-right corner goes up.
  BuildReliefPlacementOutline(position, scale, low, high, std::numbers::pi / 2, 0.5, {}, outline);
  ASSERT_EQ(outline.size(), size_t(kOutlineRectangleRecords));
  EXPECT_NEAR(outline[1].x, 10, 1e-4);
  EXPECT_NEAR(outline[1].y, 28, 1e-4);
}

TEST_F(ReliefInsertionTest, InsertsWithLyingHeadersAreRefusedOrReadWithinTheirFile) {
  TReliefHeader h;
  BuildReliefHeader(h, 20, 20, 0, 100, 0.5f, 0.5f, 0.01f, 0, 0, 0, "LIE");
  std::vector<int16_t> cells(20 * 20, 50);
  struct TLie {
    const char* name;
    void (*lie)(TReliefHeader&);
    bool loads;
  } lies[] = {
      {"no rows", [](TReliefHeader& x) { x.rows = 0; }, false},
      {"no cells", [](TReliefHeader& x) { x.cellsPerRow = 0; }, false},
      {"more rows than the file", [](TReliefHeader& x) { x.rows = 60000; }, false},
      {"one row more than the file", [](TReliefHeader& x) { x.rows = 21; }, false},
      {"more cells than the limit", [](TReliefHeader& x) { x.cellsPerRow = 65535; }, false},
      {"step not a number", [](TReliefHeader& x) { x.stepX = std::nanf(""); }, true},
      {"zero Z unit", [](TReliefHeader& x) { x.zUnit = 0; }, true},
      {"lowest above every cell", [](TReliefHeader& x) { x.lowestCell = 32000; }, true},
  };
  for (const TLie& l : lies) {
    SCOPED_TRACE(l.name);
    TReliefHeader lying = h;
    l.lie(lying);
    Put("LIE.HRL", Bytes(lying, cells));
    TInsertRelief insert;
    const bool loaded = LoadInsertRelief("LIE.HRL", insert);
    EXPECT_EQ(loaded, l.loads);
    FreeReliefRows(work_);
    MakeWork(30, 30, 0.5f, 0, 0, 0.01f);
    Place("LIE.HRL", {kRecLinePoint, 1, 1, 0}, {kRecLinePoint, 1, 1, 1}, 0.2, true);
    for (const auto& row : work_.rows16)
      for (int16_t v : row) ASSERT_GE(v, E);  // within the file, no crash; the empty mark or a real cell
  }
}

}  // namespace

}  // namespace relief_insertion_test

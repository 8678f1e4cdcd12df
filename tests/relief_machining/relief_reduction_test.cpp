// Relief reduction and the relief milling services: sizes, the highest
// cell around each coarse cell, a peak off the coarse cells never
// undercut, factors from a tolerance, clamped factors, the comment, Esc,
// the checked slot form, the correction method popup and the stored result.
#include "relief/machining/relief_reduction.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "frame/main_window.h"
#include "frame/param_file.h"
#include "frame/quiet_files.h"
#include "machining_test_support.h"
#include "frame/projection_params.h"
#include "relief/core/relief_depth_sampler.h"
#include "relief/core/relief_files.h"
#include "relief/machining/relief_milling_services.h"
#include "support/param_image.h"
#include "ui/popup_list.h"
#include "ui/ui_screen.h"

namespace relief_reduction_test {

namespace {

using machiningtest::MachiningFolderTest;
using machiningtest::Square16;
using machiningtest::SquareFloat;

class ReductionTest : public MachiningFolderTest {};

// The reduced cells by their places: coarse cell (r, i) lies on source
// column i * rx and, counted from the bottom row up, on source row
// (R' - 1 - r) * ry; it holds the highest source cell less than one coarse
// step away in x and in y (none: without height).
template <typename T>
std::vector<T> HighestAround(const std::vector<T>& cells, int rows, int cols, int rx, int ry, T none) {
  const int outRows = (rows + ry - 1) / ry, outCols = (cols + rx - 1) / rx;
  std::vector<T> out(size_t(outRows * outCols), none);
  for (int r = 0; r < outRows; ++r)
    for (int i = 0; i < outCols; ++i) {
      const int x = i * rx, y = (outRows - 1 - r) * ry;
      T& m = out[size_t(r * outCols + i)];
      for (int dy = 1 - ry; dy < ry; ++dy)
        for (int dx = 1 - rx; dx < rx; ++dx) {
          const int fr = rows - 1 - (y + dy), c = x + dx;
          if (fr >= 0 && fr < rows && c >= 0 && c < cols) m = std::max(m, cells[size_t(fr * cols + c)]);
        }
    }
  return out;
}

// Every source cell with a height against the coarse cells the
// interpolation reads at its place (the two or four around it, the nearest
// beyond the last coarse column or row): none lies below it.
template <typename T>
::testing::AssertionResult NothingBelowTheSource(const std::vector<T>& cells, int rows, int cols, int rx, int ry,
                                                 const std::vector<T>& coarse, T none) {
  const int outRows = (rows + ry - 1) / ry, outCols = (cols + rx - 1) / rx;
  if (coarse.size() != size_t(outRows * outCols)) return ::testing::AssertionFailure() << "size " << coarse.size();
  for (int fr = 0; fr < rows; ++fr)
    for (int c = 0; c < cols; ++c) {
      const T v = cells[size_t(fr * cols + c)];
      if (!(v > none)) continue;
      const int y = rows - 1 - fr;
      const int i0 = std::min(c / rx, outCols - 1), i1 = std::min((c + rx - 1) / rx, outCols - 1);
      const int k0 = std::min(y / ry, outRows - 1), k1 = std::min((y + ry - 1) / ry, outRows - 1);
      for (int i : {i0, i1})
        for (int k : {k0, k1}) {
          const T corner = coarse[size_t((outRows - 1 - k) * outCols + i)];
          if (corner < v)
            return ::testing::AssertionFailure() << "source cell " << fr << "," << c << " (" << +v
                                                 << ") above the coarse cell " << (outRows - 1 - k) << "," << i
                                                 << " (" << +corner << ")";
        }
    }
  return ::testing::AssertionSuccess();
}

TEST_F(ReductionTest, CellsKeepTheHighestCellAroundThem) {
  const int rows = 700, cols = 1000;
  std::vector<int16_t> cells(size_t(rows * cols));
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) cells[size_t(r * cols + c)] = int16_t((r * 7 + c * 13) % 1000);
  // Without any height around, a coarse cell stays without; one height
  // around it wins. Coarse row 0 lies on source row 1 (700 rows: the rows
  // are laid from the bottom), coarse row 1 on source row 3.
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 3; ++c) cells[size_t(r * cols + c)] = kNoHeightCell;
  cells[size_t(3 * cols + 1)] = -5;
  Put("R.TMR", relieftest::Bytes(Square16(rows, cols, 0.1f, 0.01f, 0, 999), cells));
  ReduceRelief16File("R.TMR", "O.TMR", 3, 2);
  ASSERT_EQ(QuietFileError, 0);
  TReliefGrid g;
  ASSERT_TRUE(LoadReliefFile16("O.TMR", g));
  ASSERT_EQ(g.header.rows, 350);
  ASSERT_EQ(g.header.cellsPerRow, 334);
  EXPECT_FLOAT_EQ(g.header.stepX, 0.3f);
  EXPECT_FLOAT_EQ(g.header.stepY, 0.2f);
  EXPECT_EQ(ReliefComment(g.header), "reduziert mit rx= 3 ry= 2");
  const std::vector<int16_t> want = HighestAround<int16_t>(cells, rows, cols, 3, 2, kNoHeightCell);
  ASSERT_EQ(relieftest::Flat(g.rows16), want);
  int16_t low = 32767, high = -32767;
  for (int16_t v : want) {
    if (v >= -32766) low = std::min(low, v);
    high = std::max(high, v);
  }
  EXPECT_EQ(g.rows16[0][0], kNoHeightCell);
  EXPECT_EQ(g.rows16[1][0], -5);
  EXPECT_EQ(g.header.lowestCell, low);
  EXPECT_EQ(g.header.highestCell, high);
  EXPECT_TRUE(NothingBelowTheSource<int16_t>(cells, rows, cols, 3, 2, want, kNoHeightCell));
}

// A single peak of 5 mm on a flat relief, one source cell before the next
// coarse cell in x and in y (and elsewhere), reduced by various factors
// and sizes (rows that do and do not fill the last coarse row): the coarse
// cells around it all hold it, so the interpolation between them never
// passes below it, and the cells farther away stay flat. 16-bit and float.
TEST_F(ReductionTest, APeakOffTheCoarseCellsIsNeverUndercut) {
  const struct {
    int rows, cols, rx, ry, peakRow, peakCol;
  } cases[] = {
      {7, 7, 3, 3, 2, 2},    // just before coarse cell (1, 1): a block's last cell
      {8, 7, 3, 3, 1, 5},    // 8 rows: the coarse rows lie one row below the top
      {9, 11, 2, 4, 4, 3},   // between the coarse cells in x, on a coarse row
      {12, 10, 4, 5, 11, 9}, // the bottom row and the last column (beyond the last coarse column)
  };
  for (const auto& c : cases) {
    const std::string what = std::to_string(c.rows) + "x" + std::to_string(c.cols) + " by " + std::to_string(c.rx) +
                             "," + std::to_string(c.ry) + " peak " + std::to_string(c.peakRow) + "," +
                             std::to_string(c.peakCol);
    std::vector<int16_t> cells(size_t(c.rows * c.cols), 0);
    cells[size_t(c.peakRow * c.cols + c.peakCol)] = 500;
    Put("P.TMR", relieftest::Bytes(Square16(c.rows, c.cols, 0.1f, 0.01f, 0, 500), cells));
    ReduceRelief16File("P.TMR", "O.TMR", c.rx, c.ry);
    ASSERT_EQ(QuietFileError, 0) << what;
    TReliefGrid g;
    ASSERT_TRUE(LoadReliefFile16("O.TMR", g)) << what;
    const std::vector<int16_t> coarse = relieftest::Flat(g.rows16);
    EXPECT_TRUE(NothingBelowTheSource<int16_t>(cells, c.rows, c.cols, c.rx, c.ry, coarse, kNoHeightCell)) << what;
    EXPECT_EQ(coarse, HighestAround<int16_t>(cells, c.rows, c.cols, c.rx, c.ry, kNoHeightCell)) << what;
    EXPECT_EQ(g.header.highestCell, 500) << what;
    EXPECT_EQ(g.header.lowestCell, 0) << what << ": the far cells stay flat";
    // The program's bilinear reading at the peak, where it lies within the coarse relief.
    double at = 0;
    const double x = c.peakCol * 0.1, y = (c.rows - 1 - c.peakRow) * 0.1;
    if (SampleReliefCellValue(g, x, y, false, at)) {
      EXPECT_GE(at, 500 - 1e-3) << what;
    }
    FreeReliefRows(g);

    std::vector<float> heights(cells.begin(), cells.end());
    for (float& v : heights) v /= 100;
    Put("P.TMF", relieftest::Bytes(SquareFloat(c.rows, c.cols, 0.1f, 0, 5), heights));
    ReduceFloatReliefFile("P.TMF", "O.TMF", c.rx, c.ry);
    ASSERT_EQ(QuietFileError, 0) << what;
    ASSERT_TRUE(LoadReliefFile32("O.TMF", g)) << what;
    const std::vector<float> coarseFloat = relieftest::Flat(g.rowsFloat);
    EXPECT_TRUE(NothingBelowTheSource<float>(heights, c.rows, c.cols, c.rx, c.ry, coarseFloat, kNoHeightFloat))
        << what << " (float)";
    EXPECT_EQ(coarseFloat, HighestAround<float>(heights, c.rows, c.cols, c.rx, c.ry, kNoHeightFloat))
        << what << " (float)";
    FreeReliefRows(g);
  }
}

TEST_F(ReductionTest, FactorsAreClampedAndTheFloatFormTracksHeights) {
  const std::vector<float> heights = {1.5f, kNoHeightFloat, -2.0f, 4.0f, 0.5f, 3.0f};  // 2 x 3
  Put("F.TMR", relieftest::Bytes(SquareFloat(2, 3, 0.5f, -2, 4), heights));
  ReduceFloatReliefFile("F.TMR", "O.TMR", 0, 75);  // 1 and 50
  ASSERT_EQ(QuietFileError, 0);
  TReliefGrid g;
  ASSERT_TRUE(LoadReliefFile32("O.TMR", g));
  EXPECT_EQ(g.header.cellsPerRow, 3);
  EXPECT_EQ(g.header.rows, 1);
  EXPECT_EQ(g.rowsFloat[0], (std::vector<float>{4.0f, 0.5f, 3.0f}));
  EXPECT_EQ(ReliefComment(g.header), "reduziert mit rx= 1 ry=50");
  EXPECT_FLOAT_EQ(g.header.lowestHeight, 0.5f);
  EXPECT_FLOAT_EQ(g.header.highestHeight, 4.0f);
  EXPECT_FLOAT_EQ(g.header.stepY, 25.0f);

  Put("C.TMR", relieftest::Bytes(Square16(1, 1, 1, 0.01f, 0, 0), std::vector<int16_t>{0}));
  ReduceRelief16File("C.TMR", "O4.TMR", 4, 12);
  ReadReliefFileHeader("O4.TMR", g.header);
  EXPECT_EQ(ReliefComment(g.header), "reduziert mit rx= 4 ry=12");
}

TEST_F(ReductionTest, ATolerancePicksTheFactors) {
  struct TCase {
    int cols;
    int wantCols;  // 0: copied unchanged
  } cases[] = {{1200, 600}, {700, 0}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.cols);
    TReliefHeader h;
    BuildReliefHeader(h, 2, uint16_t(c.cols), 0, 5, 0.1f, 0.25f, 0.01f, 0, 0, 0, "T");
    Put("R.TMR", relieftest::Bytes(h, std::vector<int16_t>(size_t(2 * c.cols), 5)));
    EraseFileQuiet("O.TMR");
    ReduceReliefFile("R.TMR", "O.TMR", 0.3f);
    ASSERT_EQ(QuietFileError, 0);
    if (c.wantCols == 0) {
      EXPECT_EQ(Get("O.TMR"), Get("R.TMR"));
    } else {
      ReadReliefFileHeader("O.TMR", h);
      EXPECT_EQ(h.cellsPerRow, c.wantCols);
      EXPECT_EQ(h.rows, 2) << "ry = Trunc(0.3 / 0.25) = 1";
    }
  }
  ReduceReliefFile("R.TMR", "Z.TMR", 0);
  EXPECT_EQ(Get("Z.TMR"), Get("R.TMR"));
}

// A relief beyond the size limits is neither reduced nor copied on,
// whatever the factors: the error word says so and no output is written.
TEST_F(ReductionTest, AReliefBeyondTheLimitsIsRefusedOnEveryRoad) {
  TReliefHeader h;
  BuildReliefHeader(h, 1, 100, 0, 5, 1.0f, 1.0f, 0.01f, 0, 0, 0, "T");
  h.cellsPerRow = 35374;
  Put("W.TMR", relieftest::Bytes(h, std::vector<int16_t>(35374, 5)));
  for (float tolerance : {-1.0f, 0.0f, 1.0f, 30.0f}) {
    SCOPED_TRACE(tolerance);
    QuietFileError = 0;
    EraseFileQuiet("O.TMR");
    QuietFileError = 0;
    ReduceReliefFile("W.TMR", "O.TMR", tolerance);
    EXPECT_EQ(QuietFileError, 1);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "O.TMR"));
  }
  QuietFileError = 0;
  ReduceRelief16File("W.TMR", "O.TMR", 1, 1);
  EXPECT_EQ(QuietFileError, 1);
  TReliefHeader o;
  QuietFileError = 0;
  ReadReliefFileHeader("O.TMR", o);
  EXPECT_TRUE(ReliefWithinLimits(o)) << o.cellsPerRow;
  QuietFileError = 0;
}

TEST_F(ReductionTest, EscStopsWithTheWordSetAndAWholeFile) {
  Put("R.TMR", relieftest::Bytes(Square16(10, 4, 0.1f, 0.01f, 0, 9), std::vector<int16_t>(40, 9)));
  PushKeyCode(27);  // confirmed: no toolkit here
  ReduceRelief16File("R.TMR", "O.TMR", 2, 2);
  EXPECT_EQ(QuietFileError, 1);
  QuietFileError = 0;
  TReliefHeader h;
  ReadReliefFileHeader("O.TMR", h);
  EXPECT_EQ(h.rows, 1) << "the header states the rows written";
  EXPECT_EQ(Get("O.TMR").size(), size_t(ReliefFileBytes(h)));
  // A word already set: nothing happens.
  QuietFileError = 1011;
  ReduceRelief16File("R.TMR", "N.TMR", 2, 2);
  EXPECT_FALSE(Exists("N.TMR"));
  QuietFileError = 0;
  // A header cut short: 1011 and an empty output.
  Put("S.TMR", std::string(100, '\0'));
  ReduceRelief16File("S.TMR", "E.TMR", 2, 2);
  EXPECT_EQ(QuietFileError, 1011);
  EXPECT_EQ(Get("E.TMR"), "");
}

TEST_F(ReductionTest, TheSlotFormGivesTheSameFileAndReportsFailures) {
  const auto cells = machiningtest::RandomCells16(33 * 17, -50, 400, 9, 4);
  Put("R.TMR", relieftest::Bytes(Square16(33, 17, 0.1f, 0.01f, -50, 400), cells));
  ReduceRelief16File("R.TMR", "Q.TMR", 4, 3);
  ReduceRelief16ViaSlots(4, 3, "R.TMR", "S.TMR");
  ASSERT_EQ(QuietFileError, 0);
  EXPECT_EQ(Get("S.TMR"), Get("Q.TMR"));
  Answer("key Enter\nkey Enter\nkey Enter\n");
  ReduceRelief16ViaSlots(4, 3, "NONE.TMR", "T.TMR");
  EXPECT_NE(Transcript().find("Schreibfehler"), std::string::npos) << "message 8";
}

TEST_F(ReductionTest, TheMillingResultGoesIntoBlock5) {
  torvtest::TZeroedParamImage image;
  image.Install();
  StoreReliefMillingResult(6.5f);
  TProjectionParams p;
  GetProjectionParams(p);
  EXPECT_EQ(p.ReliefOutputMode, 1);
  EXPECT_FLOAT_EQ(p.ZMax, 6.5f);
  image.Restore();
  EXPECT_FLOAT_EQ(PercentOfToolRadius(50, 2, 1), 1.5f);
  float x = 1, y = 2;
  AddToolMargin(0.5f, 1.5f, 1, x, y);
  EXPECT_FLOAT_EQ(x, 4);
  AddToolMargin(0.5f, 1.5f, 2, x, y);
  EXPECT_FLOAT_EQ(y, 6.5f);
  EXPECT_EQ(FormatIntegerWidth(42, 5), "   42");
  EXPECT_EQ(FormatIntegerWidth(-7, 0), "-7");
}

// The click on an entry of the correction popup as ShowPopupMenu lays it out.
std::string EntryClick(int row, int entry) {
  TPopupList list;
  InitPopupList(list);
  list.x = int16_t(row * 8);
  list.y = 0;
  list.title = GetMessageText(1737, -39);
  const TPopupEntry entries[] = {{1741, "RelFrKExakt"}, {1728, "RelFrSpitz"}};
  SetPopupEntries(list, entries);
  const TPopupLayout l = LayOutPopupList(list, 21, 2);
  const int y = l.top + 4 + 24 + (entry - 1) * 21 + 10;
  return "wait 20\nclick " + std::to_string(l.right - 12) + " " + std::to_string(y) + "\nwait 20\n";
}

TEST(CorrectionMethodPopup, EscKeepsTheMethodAndEntriesSetIt) {
  uitest::TScreen screen("wait 20\nkey Esc\nwait 20\n");
  TCompensationMethod method = 7;
  ChooseToolCorrectionMethod(10, method);
  EXPECT_EQ(method, 7);
  screen.UseScript(EntryClick(10, 2));
  ChooseToolCorrectionMethod(10, method);
  EXPECT_EQ(method, kCompensateSeparable);
  screen.UseScript(EntryClick(10, 1));
  ChooseToolCorrectionMethod(10, method);
  EXPECT_EQ(method, kCompensateFull);
}

}  // namespace

}  // namespace relief_reduction_test

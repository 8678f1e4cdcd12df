// Relief reduction by block maxima and the relief milling services: sizes,
// block cells, factors from a tolerance, clamped factors, the comment, Esc,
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

TEST_F(ReductionTest, BlocksKeepTheirHighestCell) {
  const int rows = 700, cols = 1000;
  std::vector<int16_t> cells(size_t(rows * cols));
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) cells[size_t(r * cols + c)] = int16_t((r * 7 + c * 13) % 1000);
  // A block without any height stays without; one height in a block wins.
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 3; ++c) cells[size_t(r * cols + c)] = kNoHeightCell;
  for (int r = 2; r < 4; ++r)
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
  int16_t low = 32767, high = -32767;
  for (int r = 0; r < 350; ++r)
    for (int c = 0; c < 334; ++c) {
      int16_t want = kNoHeightCell;
      for (int dr = 0; dr < 2; ++dr)
        for (int dc = 0; dc < 3; ++dc)
          if (c * 3 + dc < cols) want = std::max(want, cells[size_t((r * 2 + dr) * cols + c * 3 + dc)]);
      ASSERT_EQ(g.rows16[size_t(r)][size_t(c)], want) << r << " " << c;
      if (want >= -32766) low = std::min(low, want);
      high = std::max(high, want);
    }
  EXPECT_EQ(g.rows16[0][0], kNoHeightCell);
  EXPECT_EQ(g.rows16[1][0], -5);
  EXPECT_EQ(g.header.lowestCell, low);
  EXPECT_EQ(g.header.highestCell, high);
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

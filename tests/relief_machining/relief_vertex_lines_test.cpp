// The vertex lines: IsVertexOnLine on the shapes (a V from either end, a
// level stretch only beside a strictly rising side, never level on both
// sides) and its symmetry over every line of three levels; a V-groove along
// the rows marked on its bottom at every threshold and not on its flanks;
// a cell low on one line alone at threshold 0 and not at 1; the three
// outer rows and cells never marked; the mask streamed row by row equals
// the count on the whole grid; a short source and an Esc still give every
// row of the header.
#include "relief/machining/relief_vertex_lines.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>
#include <vector>

#include "app/hook_setup.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/system_services.h"
#include "relief_core/relief_test_support.h"
#include "support/contour_checker.h"
#include "view/scan_raster_view.h"
#include "support/scanned_picture.h"

namespace relief_vertex_lines_test {

namespace {

TEST(VertexOnLine, TheShapes) {
  struct TCase {
    const char* what;
    std::array<int16_t, 7> z;
    bool low;
  } cases[] = {
      {"a V", {3, 2, 1, 0, 1, 2, 3}, true},
      {"a steep V", {900, 600, 300, 0, 300, 600, 900}, true},
      {"level before, strictly rising after", {0, 0, 0, 0, 1, 2, 3}, true},
      {"strictly falling before, level after", {3, 2, 1, 0, 0, 0, 0}, true},
      {"level before, rising with a step after", {0, 0, 0, 0, 1, 1, 2}, false},
      {"a pit of one cell", {0, 0, 0, -10, 0, 0, 0}, true},
      {"a flat bottom of three cells", {2, 1, 0, 0, 0, 1, 2}, true},
      {"level through the cell on both sides", {3, 0, 0, 0, 0, 0, 3}, false},
      {"all level", {5, 5, 5, 5, 5, 5, 5}, false},
      {"a ridge", {0, 1, 2, 3, 2, 1, 0}, false},
      {"a slope", {3, 2, 1, 0, -1, -2, -3}, false},
      {"no height beside", {0, 0, 0, -32767, 0, 0, 0}, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    const auto& z = c.z;
    EXPECT_EQ(IsVertexOnLine(z[0], z[1], z[2], z[3], z[4], z[5], z[6]), c.low);
    EXPECT_EQ(IsVertexOnLine(z[6], z[5], z[4], z[3], z[2], z[1], z[0]), c.low) << "reversed";
  }
}

TEST(VertexOnLine, EitherEndGivesTheSameAnswer) {
  // Every line of the levels 0, 1, 2.
  int low = 0;
  for (int code = 0; code < 2187; ++code) {
    int16_t z[7];
    for (int k = 0, v = code; k < 7; ++k, v /= 3) z[k] = int16_t(v % 3);
    const bool forward = IsVertexOnLine(z[0], z[1], z[2], z[3], z[4], z[5], z[6]);
    EXPECT_EQ(forward, IsVertexOnLine(z[6], z[5], z[4], z[3], z[2], z[1], z[0])) << code;
    low += forward;
  }
  EXPECT_GT(low, 0);
}

using VertexMaskTest = relieftest::ReliefWindowTest;

TEST_F(VertexMaskTest, AVGrooveIsMarkedOnItsBottomAtEveryThreshold) {
  constexpr int kRows = 20, kCols = 16, kBottom = 10;
  std::vector<int16_t> in(kRows * kCols);
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c) in[size_t(r * kCols + c)] = int16_t(std::abs(r - kBottom) * 10);
  const TReliefHeader h = relieftest::Header16(kRows, kCols, 0.01f, 0, 100, 10, 20, 3.0f);
  Put("V.TMR", relieftest::Bytes(h, in));
  for (int threshold = 0; threshold <= 5; ++threshold) {
    SCOPED_TRACE(threshold);
    ASSERT_TRUE(WriteVertexMask("V.TMR", "M.TMR", threshold));
    TReliefHeader m{};
    const std::vector<int16_t> mask = Cells("M.TMR", m);
    ASSERT_EQ(mask.size(), in.size());
    EXPECT_EQ(m.rows, kRows);
    EXPECT_EQ(m.cellsPerRow, kCols);
    EXPECT_FLOAT_EQ(m.zUnit, 0.001f);
    EXPECT_FLOAT_EQ(m.originZ, 0.0f);
    EXPECT_FLOAT_EQ(m.originX, h.originX);
    EXPECT_FLOAT_EQ(m.originY, h.originY);
    EXPECT_EQ(m.lowestCell, 0);
    EXPECT_EQ(m.highestCell, 1000);
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < kCols; ++c) {
        const bool want = r == kBottom && c >= 3 && c < kCols - 3;
        EXPECT_EQ(mask[size_t(r * kCols + c)], want ? 1000 : 0) << "row " << r << " cell " << c;
      }
  }
}

// The threshold question says what it asks: its caption is a message of
// its own, not the relief view's name that the milling trace shows.
TEST_F(VertexMaskTest, TheThresholdQuestionNamesTheThreshold) {
  const std::string caption = GetMessageText(kMsgVertexThreshold, -20);
  EXPECT_EQ(caption.rfind("Schwelle", 0), 0u) << caption;
}

TEST_F(VertexMaskTest, ThresholdZeroTakesOneLineAndOneDoesNot) {
  // 7 x 7 cells, level 0 but for the centre row 3 2 1 0 1 2 3: the centre
  // is low on the row's line alone.
  std::vector<int16_t> in(49, 0);
  const int16_t row[7] = {3, 2, 1, 0, 1, 2, 3};
  std::memcpy(in.data() + 21, row, sizeof row);
  Put("ONE.TMR", relieftest::Bytes(relieftest::Header16(7, 7), in));
  for (const auto& [threshold, marked] : {std::pair{0, true}, std::pair{1, false}, std::pair{5, false}}) {
    ASSERT_TRUE(WriteVertexMask("ONE.TMR", "M.TMR", threshold));
    TReliefHeader m{};
    std::vector<int16_t> want(49, 0);
    if (marked) want[24] = 1000;
    EXPECT_EQ(Cells("M.TMR", m), want) << threshold;
  }
}

TEST_F(VertexMaskTest, TheStreamedMaskIsTheCountOnTheWholeGrid) {
  // A seeded random relief of few levels (many low points): the streamed
  // mask against the count read from the whole grid; the outer three rows
  // and cells zero.
  constexpr int kRows = 23, kCols = 17;
  std::mt19937 random(148);
  std::vector<int16_t> in(kRows * kCols);
  for (auto& v : in) v = int16_t(random() % 4);
  Put("R.TMR", relieftest::Bytes(relieftest::Header16(kRows, kCols, 0.01f, 0, 3), in));
  for (int threshold : {0, 2, 5}) {
    ASSERT_TRUE(WriteVertexMask("R.TMR", "M.TMR", threshold));
    TReliefHeader m{};
    const std::vector<int16_t> mask = Cells("M.TMR", m);
    ASSERT_EQ(mask.size(), in.size());
    int marked = 0;
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < kCols; ++c) {
        int16_t want = 0;
        if (r >= 3 && r < kRows - 3 && c >= 3 && c < kCols - 3) {
          const int16_t* window[7];
          for (int k = 0; k < 7; ++k) window[k] = in.data() + (r - 3 + k) * kCols;
          const int16_t* const(&rows)[7] = window;
          if (CountVertexLines(rows, c) > threshold) want = 1000;
        }
        EXPECT_EQ(mask[size_t(r * kCols + c)], want) << "row " << r << " cell " << c;
        marked += want != 0;
      }
    if (threshold == 0) {
      EXPECT_GT(marked, 0);
    }
  }
}

TEST_F(VertexMaskTest, EveryRowOfTheHeaderIsWritten) {
  constexpr int kRows = 20, kCols = 16;
  std::vector<int16_t> in(kRows * kCols);
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c) in[size_t(r * kCols + c)] = int16_t(std::abs(r - 10) * 10);
  const std::string whole = relieftest::Bytes(relieftest::Header16(kRows, kCols), in);
  // A source cut short after 12 rows: the mask still has 20 rows.
  Put("SHORT.TMR", whole.substr(0, sizeof(TReliefHeader) + 12 * kCols * 2));
  WriteVertexMask("SHORT.TMR", "M.TMR", 1);
  EXPECT_EQ(Get("M.TMR").size(), whole.size());
  // An Esc answered yes after the first computed row: the rest are zeros,
  // every row there.
  Put("V.TMR", whole);
  Answer("key Enter\n");
  ClearKeyBuffer();
  PushKeyCode(27);
  WriteVertexMask("V.TMR", "M.TMR", 1);
  EXPECT_EQ(ErrorCode, 1);
  ErrorCode = 0;
  TReliefHeader m{};
  const std::vector<int16_t> mask = Cells("M.TMR", m);
  EXPECT_EQ(mask.size(), in.size());
  for (int16_t v : mask) EXPECT_EQ(v, 0);
  // A missing source writes nothing.
  EXPECT_FALSE(WriteVertexMask("NONE.TMR", "N.TMR", 1));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "N.TMR"));
}

}  // namespace

}  // namespace relief_vertex_lines_test

namespace relief_vertex_lines_test {

namespace {

class VertexTraceTest : public relieftest::ReliefWindowTest {};

TEST_F(VertexTraceTest, TheLinesFollowTheVGroovesBottom) {
  // numpy's plate of the relief closing runs (a groove, a pit and a V-groove
  // along the rows at Y 40): the mask at threshold 1 traced onto the end of
  // the parked store, whose former contents (the selection taken out of its
  // layer) stay in front; shapely finds every point of the lines within one
  // cell of the V-groove's bottom and the lines across the plate.
  const std::string checker = std::string(TORV_SOURCE_DIR) + "/tests/program/check_relief_closing.py";
  const torvtest::TContourCheck made = torvtest::RunPythonScript(checker, {"fixture", (dir_ / "P.TMR").string()});
  ASSERT_EQ(made.exitCode, 0) << made.out;
  InstallReliefHooks();  // the skeleton pass and the tracer, as the start connects them
  const TVectorRecord parked[2] = {{kRecContourStart, 500, 500, 0}, {kRecLinePoint, 510, 500, 0}};
  const std::string parkedBytes(reinterpret_cast<const char*>(parked), sizeof parked);
  Put(kVertexLinesTarget, parkedBytes);
  ASSERT_TRUE(WriteVertexMask("P.TMR", "M.TMR", 1));
  ErrorCode = 0;
  EXPECT_TRUE(TraceVertexMask("M.TMR"));
  EXPECT_EQ(ErrorCode, 0);
  EXPECT_EQ(Get(kVertexTraceName).size(), 0u);
  const std::string store = Get(kVertexLinesTarget);
  ASSERT_GT(store.size(), parkedBytes.size());
  EXPECT_EQ(store.substr(0, parkedBytes.size()), parkedBytes) << "the parked selection is kept";
  Put("LINES.TMP", store.substr(parkedBytes.size()));
  const torvtest::TContourCheck lines = torvtest::RunPythonScript(checker, {"vertex", (dir_ / "LINES.TMP").string()});
  EXPECT_EQ(lines.exitCode, 0) << lines.out;
  // A mask that cannot be read gives no lines and leaves the store alone.
  Put(kVertexLinesTarget, std::string(26, '\x01'));
  EXPECT_FALSE(TraceVertexMask("NONE.TMR"));
  EXPECT_EQ(Get(kVertexLinesTarget), std::string(26, '\x01'));
}

// The cut goes through "Scan0.TMP": a scanned picture there comes back
// byte for byte with its size (the globals and block 8); without one the
// raster is left empty. The lines are still traced.
TEST_F(VertexTraceTest, TheCutLeavesTheScannedPictureAsItWas) {
  const std::string checker = std::string(TORV_SOURCE_DIR) + "/tests/program/check_relief_closing.py";
  const torvtest::TContourCheck made = torvtest::RunPythonScript(checker, {"fixture", (dir_ / "P.TMR").string()});
  ASSERT_EQ(made.exitCode, 0) << made.out;
  InstallReliefHooks();
  for (const auto& c : torvtest::kScannedPictureCases) {
    SCOPED_TRACE(c.what);
    Put(kVertexLinesTarget, "");
    ASSERT_TRUE(WriteVertexMask("P.TMR", "M.TMR", 1));
    torvtest::PutScannedPicture(dir_, c.withPicture, true);
    const auto before = torvtest::ScanSettingsBytes();
    EXPECT_TRUE(TraceVertexMask("M.TMR"));
    EXPECT_GT(Get(kVertexLinesTarget).size(), 26u) << "the lines were traced";
    torvtest::ExpectScannedPictureKept(dir_, c.withPicture);
    EXPECT_EQ(torvtest::ScanSettingsBytes(), before);
  }
  ScanRasterWidth = ScanRasterHeight = 0;
}

}  // namespace

}  // namespace relief_vertex_lines_test

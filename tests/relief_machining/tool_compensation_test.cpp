// Tool-shape compensation against a brute-force reference of its formula
// (every method, flat, ball, V and torus tools, 16-bit, float and converted
// variants, on one thread and on several), against scipy's grey dilation,
// and the cases a user meets: single spikes, holes, passes, bad methods,
// Esc, widening and the tool comment.
#include "relief/machining/tool_compensation.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <limits>

#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/quiet_files.h"
#include "compensation_reference.h"
#include "machining_test_support.h"
#include "relief/core/relief_files.h"

namespace tool_compensation_test {

namespace {

using machiningtest::MachiningFolderTest;
using machiningtest::Square16;
using machiningtest::SquareFloat;

using compref::K;
using compref::Reference;

template <typename T>
std::vector<std::vector<double>> AsDoubles(const std::vector<std::vector<T>>& rows) {
  std::vector<std::vector<double>> d;
  for (const auto& r : rows) d.emplace_back(r.begin(), r.end());
  return d;
}

template <typename T>
::testing::AssertionResult SameCells(const std::vector<std::vector<T>>& got, const std::vector<std::vector<double>>& want) {
  if (got.size() != want.size()) return ::testing::AssertionFailure() << "rows " << got.size() << " != " << want.size();
  for (size_t r = 0; r < got.size(); ++r)
    for (size_t c = 0; c < got[r].size(); ++c) {
      const T w = T(want[r][c]);
      if (got[r][c] != w)
        return ::testing::AssertionFailure() << "row " << r << " column " << c << ": " << got[r][c] << " != " << w;
    }
  return ::testing::AssertionSuccess();
}

using compref::FullKernel;

struct TToolCase {
  const char* name;
  TToolShape tool;
};
const TToolCase kTools[] = {
    {"flat", {1.5f, 0, 0, 1.5f}},
    {"ball", {0, 0, 2.5f, 2.5f}},
    {"V 30", {0.25f, 30, 0, 4}},
    {"torus", {0.5f, 15, 1.0f, 3.5f}},
};

class CompensationTest : public MachiningFolderTest {
 protected:
  void TearDown() override {
    CompensationWorkerLimit = 0;
    MachiningFolderTest::TearDown();
  }
};

// Every method and tool on a 16-bit and a float grid with holes, cell for
// cell against the reference; the grid is not square and the kernel not
// small against it, so every edge rule is crossed.
TEST_F(CompensationTest, EveryMethodAndToolEqualsTheReference) {
  const int rows = 23, cols = 31;
  const auto cells = machiningtest::RandomCells16(rows * cols, 0, 600, 17, 5);
  for (const TToolCase& tc : kTools)
    for (int method = 0; method <= 3; ++method)
      for (bool isFloat : {false, true}) {
        SCOPED_TRACE(std::string(tc.name) + " method " + std::to_string(method) + (isFloat ? " float" : " 16-bit"));
        TReliefGrid s, d;
        s.header = isFloat ? SquareFloat(rows, cols, 0.25f, 0, 6) : Square16(rows, cols, 0.25f, 0.01f, 0, 600);
        ASSERT_TRUE(AllocateReliefRows(s));
        for (int r = 0; r < rows; ++r)
          for (int c = 0; c < cols; ++c) {
            const int16_t v = cells[size_t(r * cols + c)];
            if (isFloat) s.rowsFloat[size_t(r)][size_t(c)] = v == kNoHeightCell ? kNoHeightFloat : v * 0.01f;
            else s.rows16[size_t(r)][size_t(c)] = v;
          }
        d.header = s.header;
        ASSERT_TRUE(AllocateReliefRows(d));
        const TToolKernel k = FullKernel(tc.tool, s.header, isFloat, 6.0);
        ASSERT_GT(k.cx, 2);
        DilateByMethod(s, d, k, TCompensationMethod(method), false);
        ASSERT_EQ(QuietFileError, 0);
        if (isFloat) EXPECT_TRUE(SameCells(d.rowsFloat, Reference(AsDoubles(s.rowsFloat), k, method, false)));
        else EXPECT_TRUE(SameCells(d.rows16, Reference(AsDoubles(s.rows16), k, method, false)));
      }
}

// A pass large enough for worker threads gives the same cells with one
// thread and with four, and equals the reference.
TEST_F(CompensationTest, BandsOnSeveralThreadsGiveTheSameCells) {
  const int rows = 90, cols = 80;
  TReliefGrid s, one, four;
  s.header = Square16(rows, cols, 0.5f, 0.01f, 0, 2000);
  ASSERT_TRUE(AllocateReliefRows(s));
  const auto cells = machiningtest::RandomCells16(rows * cols, 0, 2000, 0, 9);
  for (int r = 0; r < rows; ++r) std::copy_n(cells.begin() + r * cols, cols, s.rows16[size_t(r)].begin());
  one.header = four.header = s.header;
  ASSERT_TRUE(AllocateReliefRows(one) && AllocateReliefRows(four));
  const TToolKernel k = FullKernel({0, 0, 10, 10}, s.header, false, 20.0);
  ASSERT_EQ(k.cx, 20);
  CompensationWorkerLimit = 1;
  DilateByMethod(s, one, k, kCompensateFull, false);
  CompensationWorkerLimit = 4;
  DilateByMethod(s, four, k, kCompensateFull, false);
  EXPECT_EQ(one.rows16, four.rows16);
  EXPECT_TRUE(SameCells(four.rows16, Reference(AsDoubles(s.rows16), k, 2, false)));
}

// The file variants: 16-bit in two passes of half the ball, float by bit 7,
// converted with the separable method, and converted back to float.
TEST_F(CompensationTest, FileVariantsEqualTheReference) {
  const int rows = 40, cols = 45;
  const auto cells = machiningtest::RandomCells16(rows * cols, -300, 900, 23, 11);
  std::vector<float> heights;
  for (int16_t v : cells) heights.push_back(v == kNoHeightCell ? kNoHeightFloat : v * 0.01f);
  const TReliefHeader h16 = Square16(rows, cols, 0.1f, 0.01f, -300, 900);
  Put("R16.TMR", relieftest::Bytes(h16, cells));
  Put("RF.TMR", relieftest::Bytes(SquareFloat(rows, cols, 0.1f, -3, 9), heights));

  // A pure ball of 30 X steps: two passes with a ball of 15 steps.
  const TToolShape ball{0, 0, 3.0f, 3.0f};
  CompensateReliefForTool("R16.TMR", "O16.TMR", kCompensateFull, ball.tip, ball.angle, ball.ball, ball.outer);
  ASSERT_EQ(TakeCompensationResult(), 0);
  TReliefGrid s, got;
  ASSERT_TRUE(LoadReliefFile16("R16.TMR", s));
  ASSERT_TRUE(LoadReliefFile16("O16.TMR", got));
  const TToolKernel half = FullKernel({0, 0, 1.5f, 3.0f}, s.header, false, 12.0);
  EXPECT_TRUE(SameCells(got.rows16, Reference(Reference(AsDoubles(s.rows16), half, 2, false), half, 2, false)));
  EXPECT_EQ(got.header.kind, 255);
  EXPECT_FLOAT_EQ(got.header.highestHeight, 9.0f);

  // Float by bit 7: one pass of a torus.
  const TToolShape torus{0.3f, 20, 0.4f, 1.5f};
  CompensateReliefForTool("RF.TMR", "OF.TMR", kCompensateStar | kCompensateFloatBit, torus.tip, torus.angle,
                          torus.ball, torus.outer);
  ASSERT_EQ(TakeCompensationResult(), 0);
  ASSERT_TRUE(LoadReliefFile32("RF.TMR", s));
  ASSERT_TRUE(LoadReliefFile32("OF.TMR", got));
  EXPECT_TRUE(SameCells(got.rowsFloat, Reference(AsDoubles(s.rowsFloat), FullKernel(torus, s.header, true, 12.0), 1, false)));
  EXPECT_FLOAT_EQ(got.header.lowestHeight, -3.0f) << "the float height range is kept";
  EXPECT_FLOAT_EQ(got.header.highestHeight, 9.0f);

  // Converted: method 3 is the separable approximation; method 2 the window.
  const TToolShape v{0, 45, 0, 2};
  ASSERT_TRUE(LoadFloatReliefAs16("RF.TMR", s));
  const TToolKernel kv = FullKernel(v, s.header, false, 12.0);
  for (int method : {2, 3}) {
    SCOPED_TRACE(method);
    CompensateReliefForTool("RF.TMR", "OC.TMR", TCompensationMethod(method), v.tip, v.angle, v.ball, v.outer);
    ASSERT_EQ(TakeCompensationResult(), 0);
    ASSERT_FALSE(IsFloatReliefFile("OC.TMR"));
    ASSERT_TRUE(LoadReliefFile16("OC.TMR", got));
    EXPECT_TRUE(SameCells(got.rows16, Reference(AsDoubles(s.rows16), kv, method, true)));
  }
  // The 16-bit variant takes method 3 as the full window.
  CompensateReliefForTool("R16.TMR", "O3.TMR", kCompensateSeparable, v.tip, v.angle, v.ball, v.outer);
  CompensateReliefForTool("R16.TMR", "O2.TMR", kCompensateFull, v.tip, v.angle, v.ball, v.outer);
  ASSERT_EQ(TakeCompensationResult(), 0);
  EXPECT_EQ(Get("O3.TMR"), Get("O2.TMR"));

  // Through 16-bit cells back to float.
  CompensateFloatReliefVia16("RF.TMR", "OV.TMR", kCompensateFull, v.tip, v.angle, v.ball, v.outer);
  ASSERT_EQ(TakeCompensationResult(), 0);
  ASSERT_TRUE(IsFloatReliefFile("OV.TMR"));
  ASSERT_TRUE(LoadReliefFile32("OV.TMR", got));
  const auto want = Reference(AsDoubles(s.rows16), kv, 2, true);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      const double w = want[size_t(r)][size_t(c)];
      const float g = got.rowsFloat[size_t(r)][size_t(c)];
      if (w == kNoHeightCell) EXPECT_EQ(g, kNoHeightFloat);
      else EXPECT_NEAR(g, s.header.originZ + w * s.header.zUnit, 1e-4) << r << " " << c;
    }
}

// The interior of a 200 x 200 random relief equals scipy's grey_dilation
// with the tool as its structure.
TEST_F(CompensationTest, InteriorEqualsScipyGreyDilation) {
  const int n = 200;
  Put("R.TMR", relieftest::Bytes(Square16(n, n, 0.1f, 0.001f, 0, 3000), machiningtest::RandomCells16(n * n, 0, 3000, 0, 3)));
  const TToolShape tool{0.2f, 25, 0.6f, 1.2f};
  CompensateReliefForTool("R.TMR", "O.TMR", kCompensateFull, tool.tip, tool.angle, tool.ball, tool.outer);
  ASSERT_EQ(TakeCompensationResult(), 0);
  TReliefGrid s;
  ASSERT_TRUE(LoadReliefFile16("R.TMR", s));
  const TToolKernel k = FullKernel(tool, s.header, false, 3.0);
  ASSERT_GE(k.cx, 10);
  std::string bytes(reinterpret_cast<const char*>(k.cells.data()), k.cells.size() * 4);
  Put("K.BIN", bytes);
  EXPECT_TRUE(Script({"dilate", PathOf("R.TMR"), PathOf("O.TMR"), PathOf("K.BIN"), std::to_string(k.quadX),
                      std::to_string(k.quadY)}));
}

// --- cases ----------------------------------------------------------------------------------------

class SpikeTest : public CompensationTest {
 protected:
  static constexpr int kN = 41, kC = 20;
  // A 16-bit relief of zeros with one cell of height h (Z unit 0.01, step 0.5).
  void PutSpike(int16_t h) {
    std::vector<int16_t> cells(size_t(kN * kN), 0);
    cells[size_t(kC * kN + kC)] = h;
    Put("S.TMR", relieftest::Bytes(Square16(kN, kN, 0.5f, 0.01f, 0, h), cells));
  }
  std::vector<std::vector<int16_t>> Run(const TToolShape& t, int method = kCompensateFull) {
    CompensateReliefForTool("S.TMR", "O.TMR", TCompensationMethod(method), t.tip, t.angle, t.ball, t.outer);
    EXPECT_EQ(TakeCompensationResult(), 0);
    TReliefGrid g;
    EXPECT_TRUE(LoadReliefFile16("O.TMR", g));
    return g.rows16;
  }
  static double Distance(int r, int c) { return 0.5 * std::hypot(r - kC, c - kC); }
};

TEST_F(SpikeTest, AFlatEndMillRaisesItsDiscOnly) {
  PutSpike(500);
  const auto d = Run({2, 0, 0, 2});
  for (int r = 0; r < kN; ++r)
    for (int c = 0; c < kN; ++c) ASSERT_EQ(d[size_t(r)][size_t(c)], Distance(r, c) <= 2 ? 500 : 0) << r << " " << c;
  // With tip 0 the reach is the tip radius: a kernel of one cell, nothing changes.
  for (const TToolShape& t : {TToolShape{0, 0, 0, 2}, TToolShape{0.2f, 0, 0, 0.2f}}) {
    const auto same = Run(t);
    for (int r = 0; r < kN; ++r)
      for (int c = 0; c < kN; ++c) ASSERT_EQ(same[size_t(r)][size_t(c)], r == kC && c == kC ? 500 : 0);
  }
}

// A header whose height range understates the cells must not shrink the
// tool's reach: the cells' own range counts.
TEST_F(SpikeTest, AStaleHeaderRangeStillGivesTheWholeTool) {
  std::vector<int16_t> cells(size_t(kN * kN), 0);
  cells[size_t(kC * kN + kC)] = 400;
  Put("S.TMR", relieftest::Bytes(Square16(kN, kN, 0.5f, 0.01f, 0, 0), cells));
  const auto d = Run({0, 0, 6, 6});
  EXPECT_GT(d[kC][kC + 4], 0) << "2 mm from the spike the ball still touches it";
}

TEST_F(SpikeTest, ABallLeavesItsCapAroundASpike) {
  PutSpike(400);  // 4 mm above the floor
  const double radius = 6, h = 4;
  const auto d = Run({0, 0, float(radius), float(radius)});
  for (int r = 0; r < kN; ++r)
    for (int c = 0; c < kN; ++c) {
      const double q = Distance(r, c);
      const double cap = q < radius ? h - radius + std::sqrt(radius * radius - q * q) : -1;
      const double want = std::max(0.0, cap) * 100;
      ASSERT_NEAR(d[size_t(r)][size_t(c)], want, 1.0) << "distance " << q;
    }
}

TEST_F(SpikeTest, AVCutterOf45DegreesDescendsOneToOne) {
  PutSpike(300);
  const auto d = Run({0, 45, 0, 20});
  for (int r = 0; r < kN; ++r)
    for (int c = 0; c < kN; ++c) {
      const double q = Distance(r, c);
      const int want = q <= 3 ? 300 - int(std::nearbyint(q / 0.01)) : 0;
      ASSERT_EQ(d[size_t(r)][size_t(c)], std::max(want, 0)) << "distance " << q;
    }
}

TEST_F(CompensationTest, AFlatReliefIsWrittenUnchanged) {
  for (int method = 0; method <= 3; ++method) {
    Put("F.TMR", relieftest::Bytes(Square16(12, 14, 0.5f, 0.01f, 250, 250), std::vector<int16_t>(12 * 14, 250)));
    CompensateReliefForTool("F.TMR", "O.TMR", TCompensationMethod(method), 0, 0, 3, 3);
    ASSERT_EQ(TakeCompensationResult(), 0);
    EXPECT_EQ(Get("O.TMR").substr(128), Get("F.TMR").substr(128)) << method;
  }
}

TEST_F(CompensationTest, ACellWithoutHeightTakesItsNeighbours) {
  // Two heights in row 0; every other cell without height.
  std::vector<int16_t> cells(5 * 8, kNoHeightCell);
  cells[1] = 100;
  cells[2] = 40;
  Put("H.TMR", relieftest::Bytes(Square16(5, 8, 0.5f, 0.01f, 40, 100), cells));
  CompensateReliefForTool("H.TMR", "O.TMR", kCompensateFull, 0, 45, 0, 0.6f);
  ASSERT_EQ(TakeCompensationResult(), 0);
  TReliefGrid g;
  ASSERT_TRUE(LoadReliefFile16("O.TMR", g));
  EXPECT_EQ(g.rows16[0][0], 100 - 50) << "highest neighbour minus its kernel entry";
  EXPECT_EQ(g.rows16[0][3], 40 - 50);
  EXPECT_EQ(g.rows16[4][7], kNoHeightCell) << "no height in reach: stays without height";
}

TEST(CompensationPasses, APureBallIsSplitIntoPasses) {
  struct TCase {
    TToolShape tool;
    int passes;
  } cases[] = {
      {{0, 0, 15.0f, 15}, 2},    // 30 steps
      {{0, 0, 11.25f, 15}, 2},   // 22.5 steps: halves to even
      {{0, 0, 11.2f, 15}, 1},    // 22.4 steps
      {{0, 0, 30.0f, 30}, 4},    // 60 steps
      {{0, 0, 60.0f, 60}, 4},    // 120 steps: at most four
      {{0.1f, 0, 15.0f, 15}, 1}, // a tip: one pass
      {{0, 10, 15.0f, 15}, 1},   // an angle: one pass
  };
  for (const TCase& c : cases) EXPECT_EQ(CompensationPassCount(c.tool, 0.5f), c.passes) << c.tool.ball;
}

// The operator is told that the method is unknown (not the unrelated text
// of message 58).
TEST_F(CompensationTest, AMethodOutOfRangeSaysSoAndWritesNothing) {
  Answer("key Enter\n");
  Put("R.TMR", relieftest::Bytes(Square16(4, 4, 0.5f, 0.01f, 0, 10), std::vector<int16_t>(16, 10)));
  CompensateReliefForTool("R.TMR", "O.TMR", 5, 0, 0, 1, 1);
  const TCompensationResult result = TakeCompensationResult();
  EXPECT_EQ(result, 3);
  EXPECT_EQ(QuietFileError, 0) << "taking the result clears the word";
  ShowCompensationError(result);
  const std::string told = GetMessageText(kCompensationMethodMessage, -39);
  ASSERT_FALSE(told.empty());
  EXPECT_NE(Transcript().find(told), std::string::npos) << Transcript();
  EXPECT_EQ(Transcript().find(GetMessageText(58, -39)), std::string::npos);
  EXPECT_FALSE(Exists("O.TMR"));
}

// Each error word, its result and what the operator is told: a read or
// write error and an unknown method by their messages, a relief too wide
// to widen and a file that could not be opened or created (result 4)
// by theirs, nothing for a finished run or an Esc the operator confirmed
// (the callers stop on any result but 0).
TEST_F(CompensationTest, EachResultShowsItsMessageOrNone) {
  const struct {
    int16_t word;
    TCompensationResult result;
    int16_t message;  // 0: no box
  } cases[] = {{0, 0, 0},
               {1011, 1, 28},
               {kCompensationMethodError, 3, kCompensationMethodMessage},
               {kCompensationAborted, 4, 0},
               {kWidenedTooWideError, 4, kWidenedTooWideMessage},
               {1102, 4, 28},
               {1008, 4, 28}};
  Put("transcript.txt", "");
  ShowCompensationError(2);
  EXPECT_EQ(Transcript().find("msgbox|"), std::string::npos) << "result 2: no box\n" << Transcript();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    Put("transcript.txt", "");
    Answer("key Enter\n");
    QuietFileError = c.word;
    const TCompensationResult result = TakeCompensationResult();
    EXPECT_EQ(result, c.result);
    ShowCompensationError(result);
    if (c.message == 0) {
      EXPECT_EQ(Transcript().find("msgbox|"), std::string::npos) << c.result << "\n" << Transcript();
    } else {
      // The message's text up to its first character beyond ASCII (the
      // transcript keeps the box's own code page).
      std::string told = GetMessageText(c.message, -39);
      told = told.substr(0, size_t(std::find_if(told.begin(), told.end(), [](char ch) { return (ch & 0x80) != 0; }) -
                                   told.begin()));
      ASSERT_GT(told.size(), 8u);
      EXPECT_NE(Transcript().find("msgbox|Error|" + told), std::string::npos) << c.result << "\n" << Transcript();
      EXPECT_EQ(Transcript().find("msgbox|", Transcript().find("msgbox|") + 1), std::string::npos) << "one box";
    }
  }
}

TEST_F(CompensationTest, EscStopsWithResult4AndNoFile) {
  Put("R.TMR", relieftest::Bytes(Square16(30, 30, 0.5f, 0.01f, 0, 500), machiningtest::RandomCells16(900, 0, 500, 0, 1)));
  Put("O.TMR", "previous");
  PushKeyCode(27);  // no toolkit here: Esc counts as confirmed
  CompensateReliefForTool("R.TMR", "O.TMR", kCompensateFull, 0, 0, 2, 2);
  const TCompensationResult result = TakeCompensationResult();
  EXPECT_EQ(result, 4);
  ShowCompensationError(result);
  EXPECT_EQ(MessageBoxes(), 0);
  EXPECT_EQ(Get("O.TMR"), "previous");
}

TEST_F(CompensationTest, AMissingOrShortInputIsAReadError) {
  CompensateReliefForTool("NONE.TMR", "O.TMR", kCompensateFull, 0, 0, 1, 1);
  EXPECT_EQ(TakeCompensationResult(), 4) << "1102: missing 16-bit input";
  Put("SHORT.TMR", std::string(60, '\0'));
  CompensateReliefForTool("SHORT.TMR", "O.TMR", kCompensateFull, 0, 0, 1, 1);
  EXPECT_EQ(TakeCompensationResult(), 1);
  EXPECT_FALSE(Exists("O.TMR"));
}

// A float relief through 16-bit cells spans 32766 Z units; kernel entries
// near the top of that range are real contacts.
TEST_F(CompensationTest, ContactsHighInTheConvertedRangeAreNotMissed) {
  const int cols = 239, centre = 119;
  std::vector<float> row(size_t(cols), 0.0f);
  row[size_t(centre)] = 10.0f;
  Put("F.TMR", relieftest::Bytes(SquareFloat(1, cols, 0.1f, 0, 10), row));
  CompensateFloatReliefVia16("F.TMR", "O.TMR", kCompensateFull, 0, 0, 12, 12);
  ASSERT_EQ(TakeCompensationResult(), 0);
  TReliefGrid g;
  ASSERT_TRUE(LoadReliefFile32("O.TMR", g));
  // At 11.8 mm the ball stands 9.818 mm above its tip (32170 units).
  const double want = 10 - (12 - std::sqrt(144 - 11.8 * 11.8));
  EXPECT_NEAR(g.rowsFloat[0][size_t(centre + 118)], want, 0.002);
  EXPECT_NEAR(g.rowsFloat[0][size_t(centre - 118)], want, 0.002);
}

TEST_F(CompensationTest, TheToolCommentNamesTheReach) {
  Put("R.TMR", relieftest::Bytes(Square16(5, 5, 0.1f, 0.01f, 0, 50), std::vector<int16_t>(25, 0)));
  CompensateReliefForTool("R.TMR", "O.TMR", kCompensateFull, 0, 30, 1.5f, 5);
  ASSERT_EQ(TakeCompensationResult(), 0);
  TReliefHeader h;
  ReadReliefFileHeader("O.TMR", h);
  // Height range 0.5 mm, below the ball zone's 0.75: reach sqrt(1.5^2 - 1^2).
  EXPECT_EQ(ReliefComment(h), "WZ: FrS=0.00mm FrK=1.50mm FWi=30.00\xB0 Snr=1.12mm");
  EXPECT_EQ(FormatTwoDecimals(3), "3.00");
  EXPECT_EQ(FormatTwoDecimals(-12.5), "-12.50");
}

TEST(ToolSurface, ProfilesOfTheToolKinds) {
  // Ball 2 with a 30-degree cone, outer 3: the cone starts where the ball's
  // slope is 60 degrees.
  const TToolShape ball{0, 30, 2, 3};
  EXPECT_DOUBLE_EQ(ToolProfileHeight(ball, 0), 0);
  EXPECT_NEAR(ToolProfileHeight(ball, 1), 2 - std::sqrt(3.0), 1e-12);
  const double end = 2 * std::sin(60 * M_PI / 180);
  EXPECT_NEAR(ToolProfileHeight(ball, end + 0.5), 2 * (1 - std::cos(60 * M_PI / 180)) + 0.5 * std::tan(60 * M_PI / 180),
              1e-9);
  EXPECT_LT(ToolProfileHeight(ball, 3.01), 0) << "beyond the outer radius";
  EXPECT_LT(ToolProfileHeight({0, 0, 2, 5}, 2.01), 0) << "a plain ball has no cone";
  EXPECT_DOUBLE_EQ(ToolProfileHeight({1, 45, 0, 5}, 3), 2);
  // Reach: a ball taller than the range reaches sqrt(r^2 - (r - H)^2).
  EXPECT_NEAR(ToolReachRadius({0, 0, 5, 5}, 1), 3, 1e-12);
  EXPECT_NEAR(ToolReachRadius({1, 45, 0, 10}, 2), 3, 1e-12);
  EXPECT_DOUBLE_EQ(ToolReachRadius({1, 45, 0, 10}, 50), 10) << "capped at the outer radius";
}

// --- widening --------------------------------------------------------------------------------------

TEST_F(CompensationTest, WideningRepeatsOrFillsTheBorder) {
  const std::vector<int16_t> cells = {1, 2, 3, 4, 5, 6};  // 2 rows x 3 cells, top row first
  Put("R.TMR", relieftest::Bytes(Square16(2, 3, 0.5f, 0.01f, 1, 6), cells));
  WidenRelief16File("R.TMR", "J.TMR", 'J', 0.5f, 0);
  WidenRelief16File("R.TMR", "N.TMR", 'N', 0.5f, 1.0f);
  ASSERT_EQ(QuietFileError, 0);
  TReliefGrid j, n;
  ASSERT_TRUE(LoadReliefFile16("J.TMR", j));
  ASSERT_TRUE(LoadReliefFile16("N.TMR", n));
  const std::vector<std::vector<int16_t>> wantJ = {
      {1, 1, 2, 3, 3}, {1, 1, 2, 3, 3}, {4, 4, 5, 6, 6}, {4, 4, 5, 6, 6}};
  const std::vector<std::vector<int16_t>> wantN = {
      {100, 100, 100, 100, 100}, {100, 1, 2, 3, 100}, {100, 4, 5, 6, 100}, {100, 100, 100, 100, 100}};
  EXPECT_EQ(j.rows16, wantJ);
  EXPECT_EQ(n.rows16, wantN);
  EXPECT_FLOAT_EQ(j.header.originX, -0.5f);
  EXPECT_FLOAT_EQ(j.header.originY, -0.5f);

  const std::vector<float> heights = {1.5f, 2.5f};
  Put("F.TMR", relieftest::Bytes(SquareFloat(1, 2, 0.5f, 1.5f, 2.5f), heights));
  WidenFloatReliefFile("F.TMR", "FW.TMR", 0.2f, -1.0f, 'N');  // Round(0.4) = 0: at least one cell
  TReliefGrid f;
  ASSERT_TRUE(LoadReliefFile32("FW.TMR", f));
  EXPECT_EQ(f.rowsFloat, (std::vector<std::vector<float>>{{-1, -1, -1, -1}, {-1, 1.5f, 2.5f, -1}, {-1, -1, -1, -1}}));
}

TEST_F(CompensationTest, WideningStopsAtTheRowWidthLimit) {
  const int cols = 32760;
  Put("W.TMR", relieftest::Bytes(Square16(1, cols, 1, 0.01f, 0, 0), std::vector<int16_t>(size_t(cols), 7)));
  WidenRelief16File("W.TMR", "O5.TMR", 'J', 5, 0);
  EXPECT_EQ(QuietFileError, 4);
  EXPECT_FALSE(Exists("O5.TMR"));
  QuietFileError = 0;
  WidenRelief16File("W.TMR", "O4.TMR", 'J', 4, 0);
  ASSERT_EQ(QuietFileError, 0);
  TReliefHeader h;
  ReadReliefFileHeader("O4.TMR", h);
  EXPECT_EQ(h.cellsPerRow, 32768);
  EXPECT_EQ(h.rows, 9);
  EXPECT_EQ(Get("O4.TMR").size(), 128u + 9u * 32768u * 2u);
  // A header holds at most 65535 rows.
  const int rows = 65530;
  Put("T.TMR", relieftest::Bytes(Square16(rows, 1, 1, 0.01f, 0, 0), std::vector<int16_t>(size_t(rows), 7)));
  WidenRelief16File("T.TMR", "OT.TMR", 'N', 3, 0);
  EXPECT_EQ(QuietFileError, 4);
  EXPECT_FALSE(Exists("OT.TMR"));
  QuietFileError = 0;
}

}  // namespace

}  // namespace tool_compensation_test

// Sign sets: the column table's budgets under weight, height and gap edits,
// the matrix's rows and columns, the line positions of both layouts, the
// sheet's fit, order and merged cut lines, the text job written for a
// layout and a sheet (cut, extended, stopped before line 4001), and the
// width fitting of the sign texts.
#include "text/sign_sets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "frame/data_slots.h"
#include "frame/layer_colours.h"
#include "frame/param_file.h"
#include "frame/text_records.h"
#include "model/layer_files.h"
#include "model/text_job.h"
#include "model/undo.h"
#include "model/vector_records.h"
#include "text/font_screen.h"
#include "text/sign_texts.h"
#include "text/text_exchange.h"
#include "ui/ui_screen.h"

namespace sign_sets_test {

namespace {

TSignSetParams Board(float width, float height, float margin, int n, float percent) {
  TSignSetParams p;
  SetSignSetDefaults(p);
  p.width = width;
  p.height = height;
  p.left = p.bottom = p.right = p.top = margin;
  p.signCount = n;
  p.percent = percent;
  return p;
}

std::vector<TSignColumnEntry> ColumnTable(const TSignSetParams& p) {
  std::vector<TSignColumnEntry> t(kSignColumnEntries);
  InitSignColumnTable(p, t.data());
  return t;
}

double SumHeights(const TSignSetParams& p, const std::vector<TSignColumnEntry>& t) {
  double s = 0;
  for (int i = 0; i < p.signCount; ++i) s += t[size_t(i)].height;
  return s;
}

double SumGaps(const TSignSetParams& p, const std::vector<TSignColumnEntry>& t) {
  double s = 0;
  for (int i = 0; i < p.signCount; ++i) s += t[size_t(i)].gap;
  return s;
}

// --- the column table ----------------------------------------------------------------------

TEST(SignColumns, OneSignTakesItsShareWithHalfTheGapAboveAndBelow) {
  const TSignSetParams p = Board(100, 60, 5, 1, 60);
  const auto t = ColumnTable(p);
  EXPECT_NEAR(50 * 0.6, t[0].height, 1e-4);
  EXPECT_NEAR(50 * 0.4, t[0].gap, 1e-4);
  const TSignRect r = GetColumnSignRect(p, t.data(), 0);
  EXPECT_NEAR(55 - 10, r.y2, 1e-4) << "half the gap below the top margin";
  EXPECT_NEAR(5 + 10, r.y1, 1e-4) << "and half above the bottom margin";
  EXPECT_DOUBLE_EQ(5, r.x1);
  EXPECT_DOUBLE_EQ(95, r.x2);
}

TEST(SignColumns, TheTableCoversItsBudgetsAfterEveryWholeTableChange) {
  TSignSetParams p = Board(100, 100, 10, 4, 45);
  auto t = ColumnTable(p);
  for (const auto& [n, percent] : {std::pair{4, 45.0f}, {7, 45.0f}, {7, 80.0f}, {2, 12.0f}}) {
    SCOPED_TRACE(n);
    p.signCount = n;
    t[0].weight = 3;  // a heavier first sign
    SpreadSignHeightsByWeight(p, t.data());
    p.percent = percent;
    FitSignColumnsToPercent(p, t.data());
    EXPECT_NEAR(GetSignBudget(p), SumHeights(p, t), 1e-3);
    EXPECT_NEAR(GetSignGapBudget(p), SumGaps(p, t), 1e-3);
    EXPECT_NEAR(3.0, t[0].height / t[1].height, 1e-4);
  }
}

TEST(SignColumns, AWeightEditWithAllOtherHeightsLockedTakesTheRemainingBudget) {
  const TSignSetParams p = Board(100, 100, 10, 3, 50);  // H 80, budget 40, gaps 40
  auto t = ColumnTable(p);
  t[1].height = 10;
  t[1].heightLock = 1;
  t[2].height = 12;
  t[2].heightLock = 1;
  EXPECT_TRUE(SetSignWeight(p, t.data(), 0, 7.5));
  EXPECT_NEAR(40 - 22, t[0].height, 1e-4) << "whatever the weight typed";
  EXPECT_EQ(0, t[0].heightLock);
  // Its gap gets one share of the gap budget, as every free gap.
  EXPECT_NEAR(40.0 / 3, t[0].gap, 1e-4);
  EXPECT_NEAR(40.0 / 3, t[1].gap, 1e-4);
}

TEST(SignColumns, AHeightEditWithAllOtherHeightsLockedFailsKeepingWeightsAndGaps) {
  const TSignSetParams p = Board(100, 100, 10, 3, 50);
  auto t = ColumnTable(p);
  t[1].heightLock = t[2].heightLock = 1;
  t[1].weight = 2;
  const auto before = t;
  EXPECT_FALSE(SetSignHeight(p, t.data(), 0, 9)) << "message 3831 follows";
  EXPECT_FLOAT_EQ(9, t[0].height);
  EXPECT_EQ(1, t[0].heightLock);
  for (int i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(before[size_t(i)].weight, t[size_t(i)].weight);
    EXPECT_FLOAT_EQ(before[size_t(i)].gap, t[size_t(i)].gap);
  }
}

TEST(SignColumns, AHeightOrGapBeyondItsBudgetIsCutToWhatIsLeft) {
  const TSignSetParams p = Board(100, 100, 10, 3, 50);
  auto t = ColumnTable(p);
  t[2].height = 15;
  t[2].heightLock = 1;
  EXPECT_FALSE(SetSignHeight(p, t.data(), 0, 99));
  EXPECT_NEAR(40 - 15, t[0].height, 1e-4);
  auto g = ColumnTable(p);
  g[1].gap = 30;
  g[1].gapLock = 1;
  EXPECT_FALSE(SetSignGap(p, g.data(), 0, 20));
  EXPECT_NEAR(10, g[0].gap, 1e-4);
  auto ok = ColumnTable(p);
  EXPECT_TRUE(SetSignGap(p, ok.data(), 1, 4));
  EXPECT_NEAR(GetSignGapBudget(p), SumGaps(p, ok), 1e-3);
  EXPECT_TRUE(SetSignHeight(p, ok.data(), 1, 20));
  EXPECT_NEAR(GetSignBudget(p), SumHeights(p, ok), 1e-3);
}

// --- the matrix ----------------------------------------------------------------------------

TEST(SignMatrix, OneRowHasNoGapAndOneColumnFourFifthsOfTheWidth) {
  TSignSetParams p = Board(100, 60, 5, 1, 60);
  p.rows = 1;
  p.columns = 1;
  EXPECT_NEAR(50 * 0.6, ComputeMatrixRowHeight(p), 1e-4);
  EXPECT_EQ(0, ComputeMatrixRowGap(p));
  float height = 0, gap = 7;
  SetMatrixPercent(p, height, gap);
  EXPECT_EQ(0, gap);
  std::vector<TSignMatrixColumn> m(kSignMatrixEntries);
  InitSignMatrixTable(0.8, m.data(), p);
  EXPECT_NEAR(90 * 0.8, m[0].width, 1e-4);
  EXPECT_EQ(0, m[0].gap);
}

TEST(SignMatrix, ATypedRowHeightAbove99PercentIsCut) {
  TSignSetParams p = Board(100, 60, 5, 1, 60);
  p.rows = 2;
  float height = 0, gap = 0;
  EXPECT_TRUE(SetMatrixRowHeight(p, 30, height, gap)) << "message 3833";
  EXPECT_FLOAT_EQ(99, p.percent);
  EXPECT_NEAR(50 / 2.0 * 0.99, height, 1e-4);
  EXPECT_FALSE(SetMatrixRowHeight(p, 20, height, gap));
  EXPECT_NEAR(80, p.percent, 1e-3);
  EXPECT_NEAR(10, gap, 1e-4);
}

TEST(SignMatrix, AColumnWidenedPastAllFreeRoomIsCutAndTheGapsClose) {
  TSignSetParams p = Board(100, 60, 5, 1, 60);
  p.columns = 3;
  std::vector<TSignMatrixColumn> m(kSignMatrixEntries);
  InitSignMatrixTable(0.8, m.data(), p);  // widths 24, gaps 9
  m[1].widthLock = m[2].widthLock = 1;    // no free width to give
  float width = 80;
  EXPECT_TRUE(SetMatrixColumnWidth(p, m.data(), 0, width)) << "the Ding";
  EXPECT_NEAR(24 + 18, width, 1e-4) << "the gaps are all it could get";
  EXPECT_EQ(0, m[0].gap);
  EXPECT_EQ(0, m[1].gap);
  float small = 30;
  std::vector<TSignMatrixColumn> n(kSignMatrixEntries);
  InitSignMatrixTable(0.8, n.data(), p);
  EXPECT_FALSE(SetMatrixColumnWidth(p, n.data(), 0, small));
  EXPECT_NEAR(9 - 3, n[0].gap, 1e-4);
}

// A width or gap edit of the matrix table from the even start (fraction
// 0.8, usable width 90): free gaps take a wider column's room first, then
// free widths; a wider gap takes it from the free widths first. Each free
// gap or width gives an equal share of what is wanted, and the columns keep
// filling the usable width.
TEST(SignMatrix, ColumnEditsShareTheRoomEvenlyAmongTheFreeColumns) {
  const struct {
    const char* name;
    int columns, a;
    bool width;  // else the gap of column a
    float value;
    std::vector<float> widths, gaps;  // gaps of columns 0 .. C-2
    float stored;                     // what column a gets
    bool ding;
  } cases[] = {
      // widths 36, gap 18: the one gap gives the 4.
      {"2 columns, wider", 2, 0, true, 40, {40, 36}, {14}, 40, false},
      // widths 24, gaps 9: two gaps give 3 each.
      {"3 columns, wider", 3, 1, true, 30, {24, 30, 24}, {6, 6}, 30, false},
      // widths 18, gaps 6: three gaps give 4 each, the last column too.
      {"4 columns, last wider", 4, 3, true, 30, {18, 18, 18, 30}, {2, 2, 2}, 30, false},
      // 26 more: the gaps give their 18, the two free widths 4 each.
      {"3 columns, past the gaps", 3, 0, true, 50, {50, 20, 20}, {0, 0}, 50, false},
      // widths 14.4, gaps 4.5: 4.4 narrower, four gaps get 1.1 each.
      {"5 columns, narrower", 5, 2, true, 10, {14.4f, 14.4f, 10, 14.4f, 14.4f}, {5.6f, 5.6f, 5.6f, 5.6f}, 10, false},
      // One column: no gap and no other width to take from.
      {"1 column", 1, 0, true, 80, {72}, {}, 72, true},
      // widths 24, gaps 9: a gap 6 wider takes 2 from each of three widths.
      {"3 columns, wider gap", 3, 0, false, 15, {22, 22, 22}, {15, 9}, 15, false},
      // widths 36: a gap 12 wider takes 6 from each.
      {"2 columns, wider gap", 2, 0, false, 30, {30, 30}, {30}, 30, false},
      // widths 18, gaps 6: 54 more from four widths, 13.5 each.
      {"4 columns, much wider gap", 4, 1, false, 60, {4.5f, 4.5f, 4.5f, 4.5f}, {6, 60, 6}, 60, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TSignSetParams p = Board(100, 60, 5, 1, 60);  // usable width 90
    p.columns = c.columns;
    std::vector<TSignMatrixColumn> m(kSignMatrixEntries);
    InitSignMatrixTable(0.8, m.data(), p);
    float v = c.value;
    const bool ding = c.width ? SetMatrixColumnWidth(p, m.data(), c.a, v) : SetMatrixColumnGap(p, m.data(), c.a, v);
    EXPECT_EQ(ding, c.ding);
    EXPECT_NEAR(v, c.stored, 1e-3);
    // The dialog stores the value into the column.
    if (c.width) m[size_t(c.a)].width = v;
    else m[size_t(c.a)].gap = v;
    double sum = 0;
    for (int i = 0; i < c.columns; ++i) {
      EXPECT_NEAR(m[size_t(i)].width, c.widths[size_t(i)], 1e-3) << "width " << i;
      sum += m[size_t(i)].width;
    }
    for (int i = 0; i + 1 < c.columns; ++i) {
      EXPECT_NEAR(m[size_t(i)].gap, c.gaps[size_t(i)], 1e-3) << "gap " << i;
      sum += m[size_t(i)].gap;
    }
    // One column has no gap: its fifth stays free.
    if (c.columns > 1) {
      EXPECT_NEAR(sum, 90, 1e-3) << "the columns fill the usable width";
    }
  }
}

// Free widths or gaps of unequal size give their even shares only down to
// their floor (a width 1, a gap 0); what one cannot give the others take,
// so no column gets a negative width or gap and the board stays filled.
TEST(SignMatrix, UnequalFreeColumnsGiveNoMoreThanTheyHave) {
  TSignSetParams p = Board(100, 60, 5, 1, 60);  // usable width 90
  p.columns = 3;
  struct Case {
    const char* name;
    int firstColumn;
    bool firstIsWidth;
    float firstValue;  // kept free: the free entries become unequal
    int secondColumn;
    bool secondIsWidth;
    float secondValue;  // kept locked
    float widths[3], gaps[2];
  } cases[] = {
      // widths 24, 2, 24 and gaps 20, 20; a gap of 40 takes 20 from the
      // widths: the narrow one gives 1, the others 9.5 each.
      {"gap from unequal widths", 1, true, 2, 0, false, 40, {14.5f, 1, 14.5f}, {40, 20}},
      // gaps 2, 9 and widths 26.33; a width of 32 takes 5.67 from the gaps:
      // the small one gives its 2, the other 3.67.
      {"width from unequal gaps", 0, false, 2, 0, true, 32, {32, 26.3333f, 26.3333f}, {0, 5.3333f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<TSignMatrixColumn> m(kSignMatrixEntries);
    InitSignMatrixTable(0.8, m.data(), p);  // widths 24, gaps 9
    const auto edit = [&](int a, bool width, float v, uint8_t lock) {
      if (width) {
        SetMatrixColumnWidth(p, m.data(), a, v);
        m[size_t(a)].width = v;
        m[size_t(a)].widthLock = lock;
      } else {
        SetMatrixColumnGap(p, m.data(), a, v);
        m[size_t(a)].gap = v;
        m[size_t(a)].gapLock = lock;
      }
    };
    edit(c.firstColumn, c.firstIsWidth, c.firstValue, 0);
    edit(c.secondColumn, c.secondIsWidth, c.secondValue, 1);
    double sum = 0;
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(c.widths[i], m[size_t(i)].width, 1e-3) << "width " << i;
      sum += m[size_t(i)].width;
    }
    for (int i = 0; i < 2; ++i) {
      EXPECT_NEAR(c.gaps[i], m[size_t(i)].gap, 1e-3) << "gap " << i;
      sum += m[size_t(i)].gap;
    }
    EXPECT_NEAR(90, sum, 1e-3) << "the columns still fill the usable width";
  }
}

TEST(SignMatrix, TheLastColumnsGapMovesNoCell) {
  TSignSetParams p = Board(100, 60, 5, 1, 60);
  p.columns = 3;
  std::vector<TSignMatrixColumn> m(kSignMatrixEntries);
  InitSignMatrixTable(0.8, m.data(), p);
  const auto before = m;
  float gap = 20;
  EXPECT_FALSE(SetMatrixColumnGap(p, m.data(), 2, gap));
  m[2].gap = gap;
  for (int c = 0; c < 3; ++c) EXPECT_FLOAT_EQ(before[size_t(c)].width, m[size_t(c)].width);
  TSignRect first, moved;
  GetColumnLinePosition(p, before.data(), 2, 8, 2 * p.rows, &first);
  GetColumnLinePosition(p, m.data(), 2, 8, 2 * p.rows, &moved);
  EXPECT_DOUBLE_EQ(first.x1, moved.x1);
}

TEST(SignMatrix, AHeadingOfNoHeightIgnoresItsGap) {
  TSignSetParams p = Board(100, 60, 5, 1, 60);
  p.heading = 0;
  p.headingGap = 6;
  EXPECT_DOUBLE_EQ(50, GetMatrixUsableHeight(p));
  EXPECT_EQ(-1, GetMatrixLines(p).headerIndex);
  std::vector<TSignMatrixColumn> m(kSignMatrixEntries);
  InitSignMatrixTable(0.8, m.data(), p);
  const TSignLinePosition top = GetColumnLinePosition(p, m.data(), 2, 8, 0);
  EXPECT_DOUBLE_EQ(60 - 5 - 8, top.y);
}

// --- line positions ------------------------------------------------------------------------

TEST(SignLines, TwoRowsLieAt79And71WithSpacing14) {
  TSignSetParams p = Board(100, 100, 10, 2, 45);
  p.top = 9;
  std::vector<TSignColumnEntry> t(kSignColumnEntries);
  t[0] = TSignColumnEntry{1, 10, 0, 4, 0};
  t[1] = TSignColumnEntry{1, 5, 0, 2, 0};
  const TSignLinePosition a = GetRowLinePosition(p, t.data(), 0, 0, 0);
  const TSignLinePosition b = GetRowLinePosition(p, t.data(), 1, 0, 0);
  EXPECT_NEAR(79, a.y, 1e-5);
  EXPECT_NEAR(71, b.y, 1e-5);
  EXPECT_NEAR(14, a.lineSpacing, 1e-5);
  EXPECT_NEAR(14, b.lineSpacing, 1e-5);
  EXPECT_NEAR(50, a.x, 1e-5) << "centred on the usable width";
  const TSignLinePosition shifted = GetRowLinePosition(p, t.data(), 1, 200, 30);
  EXPECT_NEAR(101, shifted.y, 1e-5);
  EXPECT_NEAR(250, shifted.x, 1e-5);
}

TEST(SignLines, AHeaderAndTwoColumnsOfThreeMakeSevenLines) {
  TSignSetParams p = Board(100, 60, 5, 1, 60);
  p.columns = 2;
  p.rows = 3;
  p.heading = 8;
  p.headingGap = 2;
  const TSignMatrixLines lines = GetMatrixLines(p);
  EXPECT_EQ(7, lines.count);
  EXPECT_EQ(0, lines.headerIndex);
  std::vector<TSignMatrixColumn> m(kSignMatrixEntries);
  InitSignMatrixTable(0.8, m.data(), p);
  m[1].alignment = 'R';
  const float e = 9, d = 1.5f;
  const TSignLinePosition head = GetColumnLinePosition(p, m.data(), d, e, 0);
  EXPECT_DOUBLE_EQ(60 - 5 - 8, head.y);
  EXPECT_DOUBLE_EQ(50, head.x);
  EXPECT_EQ('Z', head.alignment);
  for (int i = 1; i <= 6; ++i) {
    SCOPED_TRACE(i);
    const TSignLinePosition pos = GetColumnLinePosition(p, m.data(), d, e, i);
    const int column = (i - 1) / 3, row = (i - 1) % 3;
    EXPECT_NEAR(60 - (5 + 8 + 2) - (row + 1) * e - row * d, pos.y, 1e-5);
    const double x0 = 5 + column * (double(m[0].width) + m[0].gap);
    EXPECT_NEAR(column == 0 ? x0 + m[0].width / 2 : x0 + m[1].width, pos.x, 1e-4);
    EXPECT_NEAR((d + e) * 10 / e, pos.lineSpacing, 1e-5);
  }
}

// --- the sheet -----------------------------------------------------------------------------

TEST(SignSheet, EightSignsAreLimitedToTheSixThatFit) {
  TSignSetParams p = Board(40, 20, 2, 1, 50);
  p.sheetCount = 8;
  TSheetFit fit;
  EXPECT_TRUE(LimitSignCount(p, fit));
  EXPECT_EQ(6, p.sheetCount);
  EXPECT_EQ(2, fit.columns);
  EXPECT_EQ(3, fit.rows);
  EXPECT_FALSE(LimitSignCount(p, fit));
}

TEST(SignSheet, TheOrdersVisitTheirPositions) {
  TSignSetParams p = Board(20, 10, 1, 1, 50);
  p.sheetWidth = 100;
  p.sheetHeight = 100;
  p.sheetCount = 5;
  struct TCase {
    int16_t order;
    std::vector<std::pair<double, double>> corners;
  };
  // Three columns fit in a row when the count is 3; 5 signs make two rows.
  p.sheetCount = 3;
  ASSERT_EQ(3, FitSignMatrix(p).columns);
  p.sheetCount = 5;
  const TCase cases[] = {
      {kSignOrderAlternating, {{5, 85}, {30, 85}, {55, 85}, {55, 70}, {30, 70}}},
      {kSignOrderRows, {{5, 85}, {30, 85}, {55, 85}, {5, 70}, {30, 70}}},
      {kSignOrderColumns, {{5, 85}, {5, 70}, {30, 85}, {30, 70}, {55, 85}}},
  };
  p.sheetWidth = 5 + 3 * 20 + 2 * 5 + 5;  // exactly three columns
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.order);
    p.sheetOrder = c.order;
    const auto corners = ListSheetSignPositions(p);
    ASSERT_EQ(c.corners.size(), corners.size());
    for (size_t i = 0; i < corners.size(); ++i) {
      EXPECT_NEAR(c.corners[i].first, corners[i].x, 1e-6) << i;
      EXPECT_NEAR(c.corners[i].second, corners[i].y, 1e-6) << i;
    }
  }
}

TEST(SignSheet, TheAlternatingOrderStaysWithinTheFittedRows) {
  TSignSetParams p = Board(20, 10, 1, 1, 50);
  p.sheetWidth = 80;
  p.sheetHeight = 40;  // two rows fit
  p.sheetCount = 4000;
  p.sheetOrder = kSignOrderAlternating;
  const TSheetFit fit = FitSignMatrix(p);
  const auto corners = ListSheetSignPositions(p);
  EXPECT_EQ(size_t(fit.columns * fit.rows), corners.size());
  for (const TSignCorner& c : corners) EXPECT_GE(c.y, p.sheetBottom);
}

TEST(SignSheet, CutLinesMergeEveryDistinctLevelWithOrWithoutGaps) {
  struct TCase {
    float gap;
    size_t horizontal, vertical;
  };
  for (const TCase c : {TCase{5, 3, 3}, TCase{0, 3, 3}}) {
    SCOPED_TRACE(c.gap);
    TSignSetParams p = Board(40, 20, 2, 1, 50);
    p.sheetWidth = 100;
    p.sheetHeight = 100;
    p.sheetGapX = p.sheetGapY = c.gap;
    p.sheetCount = 4;
    p.sheetOrder = kSignOrderRows;
    const auto lines = GetSheetCutLines(p);
    size_t horizontal = 0, vertical = 0;
    double top = 0, bottom = 0, left = 0, right = 0;
    const auto corners = ListSheetSignPositions(p);
    ASSERT_EQ(4u, corners.size());
    left = corners[0].x - c.gap / 2;
    right = corners[1].x + 40 + c.gap / 2;
    top = corners[0].y + 20 + c.gap / 2;
    bottom = corners[2].y - c.gap / 2;
    for (const TSignCutLine& l : lines) {
      if (l.y1 == l.y2) {
        ++horizontal;
        EXPECT_NEAR(left, l.x1, 1e-9);
        EXPECT_NEAR(right, l.x2, 1e-9);
      } else {
        ++vertical;
        EXPECT_NEAR(bottom, l.y1, 1e-9);
        EXPECT_NEAR(top, l.y2, 1e-9);
      }
    }
    EXPECT_EQ(c.horizontal, horizontal);
    EXPECT_EQ(c.vertical, vertical);
  }
}

// --- the text job ----------------------------------------------------------------------------

// A headless screen with the parameter image, the font and the undo slots.
class TSignScreen : public texttest::TFontScreen {
 public:
  explicit TSignScreen(const std::string& script = "") : TFontScreen(script, false) {
    HighestLayer = 10;
    CurrentLayer = 2;
    InitSignSetState();
  }
  ~TSignScreen() {
    DropSignSetState();
    HighestLayer = 0;
    CurrentLayer = 0;
  }
  std::vector<TTextLine> Lines() const {
    const std::string bytes = ReadFile("HS01.TMP");
    std::vector<TTextLine> lines;
    if (bytes.size() < size_t(kTextJobHeadBytes)) return lines;
    TTextJobHead head;
    std::memcpy(&head, bytes.data(), sizeof head);
    EXPECT_EQ(size_t(kTextJobHeadBytes) + size_t(head.lineCount) * kTextLineBytes, bytes.size());
    for (int i = 0; i < head.lineCount; ++i) {
      TTextLine line;
      std::memcpy(&line, bytes.data() + kTextJobHeadBytes + size_t(i) * kTextLineBytes, sizeof line);
      lines.push_back(line);
    }
    return lines;
  }
  // A job of texts, each a line of height h.
  void WriteJob(const std::vector<std::string>& texts, float h = 5) {
    ResetTextJobFile();
    TTextJobHead head{};
    ReadOrCreateTextJobHead(head);
    std::vector<TTextLine> lines;
    for (const std::string& t : texts) {
      TTextLine line{};
      MakeDefaultTextParams(line.params);
      line.params.height = h;
      line.params.text[0] = uint8_t(t.size());
      std::memcpy(line.params.text + 1, t.data(), t.size());
      lines.push_back(line);
    }
    std::string bytes(size_t(kTextJobHeadBytes) + lines.size() * kTextLineBytes, '\0');
    head.lineCount = int16_t(lines.size());
    std::memcpy(bytes.data(), &head, sizeof head);
    if (!lines.empty()) std::memcpy(bytes.data() + kTextJobHeadBytes, lines.data(), lines.size() * kTextLineBytes);
    std::ofstream(Dir() / "HS01.TMP", std::ios::binary) << bytes;
  }
};

std::string TextOf(const TTextLine& line) {
  return std::string(reinterpret_cast<const char*>(line.params.text + 1), line.params.text[0]);
}

TEST(SignTexts, ALayoutCutsALongerJobAndExtendsAShorterOneWithPlaceholders) {
  TSignScreen screen;
  TSignSetParams p = Board(100, 60, 5, 2, 60);
  const auto t = ColumnTable(p);
  screen.WriteJob({"EINS", "ZWEI", "DREI"});
  ASSERT_TRUE(WriteColumnSignTexts(p, t.data()));
  auto lines = screen.Lines();
  ASSERT_EQ(2u, lines.size());
  EXPECT_EQ("EINS", TextOf(lines[0]));
  EXPECT_EQ("ZWEI", TextOf(lines[1]));
  p.signCount = 5;
  const auto t5 = ColumnTable(p);
  ASSERT_TRUE(WriteColumnSignTexts(p, t5.data()));
  lines = screen.Lines();
  ASSERT_EQ(5u, lines.size());
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    const TSignRect r = GetColumnSignRect(p, t5.data(), i);
    EXPECT_NEAR(r.y1, lines[size_t(i)].params.y, 1e-4);
    EXPECT_NEAR(t5[size_t(i)].height, lines[size_t(i)].params.height, 1e-5);
    EXPECT_EQ('T', lines[size_t(i)].params.kind);
    EXPECT_EQ(2, lines[size_t(i)].params.layer);
    if (i >= 2) {
      EXPECT_EQ(std::string(1, char(kSignPlaceholderCode)), TextOf(lines[size_t(i)]));
      EXPECT_EQ('K', lines[size_t(i)].params.capitals);
    }
  }
}

TEST(SignTexts, ASheetPlacesEachSignsLinesAndStopsBeforeLine4001) {
  TSignScreen screen("key Enter\n");
  TSignSetParams p = Board(100, 60, 5, 3, 60);
  p.sheetWidth = 300;
  p.sheetHeight = 200;
  p.sheetCount = 6;
  p.borderStyle = kSignBorderCutLines;
  p.borderLayer = 8;
  SignSetState->columnTable = std::make_unique<TSignColumnEntry[]>(kSignColumnEntries);
  InitSignColumnTable(p, SignSetState->columnTable.get());
  screen.WriteJob({"A", "B", "C"});
  const TSignSheetResult r = BuildSignSheet(p, *SignSetState, kSignKindColumns);
  EXPECT_EQ(6, r.signs);
  EXPECT_EQ(18, r.lines);
  EXPECT_EQ(7, r.cutLines);
  const auto lines = screen.Lines();
  ASSERT_EQ(18u, lines.size());
  const auto corners = ListSheetSignPositions(p);
  for (size_t s = 0; s < 6; ++s)
    for (int i = 0; i < 3; ++i) {
      const TSignRect rect = GetColumnSignRect(p, SignSetState->columnTable.get(), i);
      EXPECT_NEAR(corners[s].y + rect.y1, lines[s * 3 + size_t(i)].params.y, 1e-3);
    }
  EXPECT_EQ("A", TextOf(lines[0]));
  const std::string layer = screen.ReadFile("Layer8.TMP");
  EXPECT_EQ(14u * sizeof(TVectorRecord), layer.size());

  // 700 lines a sign: the sixth would pass line 4000.
  p.signCount = 700;
  p.percent = 99;
  InitSignColumnTable(p, SignSetState->columnTable.get());
  screen.WriteJob({"A"});
  const TSignSheetResult full = BuildSignSheet(p, *SignSetState, kSignKindColumns);
  EXPECT_TRUE(full.tooManyLines);
  EXPECT_EQ(5, full.signs);
  EXPECT_EQ(3500, full.lines);
  EXPECT_EQ(3500u, screen.Lines().size());
}

TEST(SignTexts, WidthFittingByModeAndScope) {
  TSignScreen screen;
  TSignSetParams p = Board(100, 60, 5, 2, 60);  // usable width 90
  TTextJobHead head{};
  ReadOrCreateTextJobHead(head);
  auto job = [](std::vector<std::pair<std::string, float>> texts) {
    std::vector<TTextLine> lines;
    for (const auto& [text, height] : texts) {
      TTextLine line{};
      MakeDefaultTextParams(line.params);
      line.params.height = height;
      line.params.widthFactor = 0.5f;
      line.params.textWidth = 90;
      line.params.text[0] = uint8_t(text.size());
      std::memcpy(line.params.text + 1, text.data(), text.size());
      lines.push_back(line);
    }
    return lines;
  };
  std::vector<bool> changed;
  // Mode 2, texts narrower than the room: nothing is written.
  p.fitMode = 2;
  p.fitScope = 2;
  auto narrow = job({{"AB", 5}, {"C", 5}});
  EXPECT_EQ(0, FitSignTextLines(p, 2, false, head, narrow, changed));
  EXPECT_FLOAT_EQ(0.5f, narrow[0].params.widthFactor);
  // Mode 2, one wide text: one factor for all lines of the range.
  auto wide = job({{"ABCDEFGHIJKLMNOPQRSTUVWXYZ", 10}, {"AB", 10}});
  EXPECT_EQ(2, FitSignTextLines(p, 2, false, head, wide, changed));
  EXPECT_LT(wide[0].params.widthFactor, 1.0f);
  EXPECT_FLOAT_EQ(wide[0].params.widthFactor, wide[1].params.widthFactor);
  // Mode 3, two heights: the widest of each height ends exactly 90 wide.
  p.fitMode = 3;
  auto heights = job({{"ABCDEFGHIJKLMNOPQRSTUVWXYZ", 10}, {"AB", 10}, {"ABC", 4}, {"A", 4}});
  EXPECT_EQ(4, FitSignTextLines(p, 4, false, head, heights, changed));
  for (size_t i : {size_t(0), size_t(2)}) {
    TTextLine line = heights[i];
    line.params.kind = 'V';
    ClearTextPlacement(line.placement);
    ComputeTextPlacement(head, line.params, line.placement, 13, 0, false);
    EXPECT_NEAR(90, line.params.textWidth, 0.05) << i;
  }
  EXPECT_GT(heights[2].params.widthFactor, 1.0f) << "a narrow height is stretched";
  // Scope 1 with one group of n = 2: lines after the first two stay.
  p.fitScope = 1;
  p.sheetCount = 1;
  auto group = job({{"ABCDEFGHIJKLMNOPQRSTUVWXYZ", 10}, {"AB", 10}, {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", 10}});
  EXPECT_EQ(2, FitSignTextLines(p, 2, false, head, group, changed));
  EXPECT_FLOAT_EQ(0.5f, group[2].params.widthFactor);
  // A range beyond the count changes nothing; nor does a board without room.
  p.sheetCount = 3;
  auto beyond = job({{"AB", 10}});
  EXPECT_EQ(1, FitSignTextLines(p, 1, false, head, beyond, changed));
  p.left = p.right = 50;
  auto noRoom = job({{"ABCDEFGHIJKLMNOPQRSTUVWXYZ", 10}});
  for (int16_t mode : {1, 2, 3}) {
    p.fitMode = mode;
    EXPECT_EQ(0, FitSignTextLines(p, 1, false, head, noRoom, changed)) << mode;
    EXPECT_FLOAT_EQ(0.5f, noRoom[0].params.widthFactor);
  }
  // Mode 1 over a column layout: factor 1 or less, kind 'T'.
  p.left = p.right = 5;
  p.fitMode = 1;
  auto each = job({{"ABCDEFGHIJKLMNOPQRSTUVWXYZ", 10}, {"AB", 10}, {"XY", 10}});
  EXPECT_EQ(2, FitSignTextLines(p, 2, true, head, each, changed));
  EXPECT_EQ('T', each[1].params.kind);
  EXPECT_FLOAT_EQ(1.0f, each[1].params.widthFactor);
  EXPECT_FLOAT_EQ(0.5f, each[2].params.widthFactor) << "beyond the n signs";
}

TEST(SignTexts, TheNumberedEditFileHoldsTheRangesPrefixes) {
  TSignScreen screen;
  ASSERT_TRUE(WriteNumberedEditFile(3, 5));
  EXPECT_EQ("003:\r\n004:\r\n005:\r\n", screen.ReadFile(kTextExchangeFileName));
}

}  // namespace

}  // namespace sign_sets_test

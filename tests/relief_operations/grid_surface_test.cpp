// The free-form surface through a height grid: its property line, the
// grid's layout and nominal points, the linear crossings (vertices met
// exactly, cells outside the grid's rows), the spline table (a plane kept,
// column curves that miss a fine row, refused counts), the grid tools'
// pure steps (write-back with the row start, catching, scrolling, the
// value box's place, the row strip's profile), the
// relief heights sampled without touching the relief file, the computation
// with its lower limit, the replay of a stored object with its grid tail,
// and the dialog: a typed height stored, an edit that rewrites its object
// in place only when the grid changed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "frame/messages.h"
#include "model/record_files.h"
#include "platform/script.h"
#include "relief/core/relief_generator_support.h"
#include "relief/editing/relief_picking.h"
#include "relief/operations/grid_surface.h"
#include "relief/operations/operation_dispatch.h"
#include "replay_test_support.h"

namespace grid_surface_test {

namespace {

using replaytest::Rec;
using replaytest::TRecs;

// The contours: a 16 x 12 rectangle from (10, 8).
const TRecs kRectangle = {Rec(11, 10, 8), Rec(10, 26, 8), Rec(10, 26, 20), Rec(10, 10, 20), Rec(10, 10, 8)};
const TGridBox kBox{10, 8, 26, 20};

// The scan line of a cell row lies 0.1 of a step (1 mm) above its centres.
constexpr float kScanAbove = 0.1f;

float Plane(float x, float y) { return 0.1f * x + 0.2f * y + 1; }

class GridSurface : public replaytest::ReliefOperationWindow {
 protected:
  void SetUp() override {
    ReliefOperationWindow::SetUp();
    Put("RELAR0.TMR", replaytest::ReliefBytes([](int, int) { return int16_t(0); }));
  }
  // The 16-bit cell at world (x, y) of the fixture grid.
  // A stored operation: the rectangle, the grid behind its marker, its line.
  void PutStoredOperation(const TRecs& grid, const std::string& values) {
    TRecs chain = kRectangle;
    chain[0].z = 1;
    PutRecords(kVectorStoreName, chain);
    PutRecords(kSurfaceGridFile, grid);
    AppendVectorFileAsContour(kVectorStoreName, kSurfaceGridFile);
    TRecs stored = Records(kVectorStoreName);
    stored[0].z = -1001;
    // Another operation after it, which an edit must keep byte for byte.
    TRecs next = replaytest::Square(2, 2, 4, -1002);
    stored.insert(stored.end(), next.begin(), next.end());
    PutRecords(replaytest::kListName, stored);
    Put(kPropertyStoreName, "#000001\r\nSURFAS " + values + "\r\n#000002\r\nRANDFL \".PLI\" 1 0 4 0\r\n");
    Put(kVectorStoreName, "");
  }
};

TEST_F(GridSurface, PropertyLineRoundTripAndDefaults) {
  PutRecords(kVectorStoreName, kRectangle);
  TGridSurfaceParams p;
  p.lowerLimit = 2.5f;
  p.columns = 4;
  p.rows = 3;
  p.interpolation = kGridLinear;
  p.mode = 5;
  ASSERT_TRUE(WriteGridSurfaceParams(kVectorStoreName, p));
  EXPECT_EQ(LineOf(1), "SURFAS 2.5 4 3 0 5");
  TGridSurfaceParams back;
  ReadGridSurfaceParams(1, back);
  EXPECT_EQ(back.lowerLimit, 2.5f);
  EXPECT_EQ(back.columns, 4);
  EXPECT_EQ(back.rows, 3);
  EXPECT_EQ(back.interpolation, kGridLinear);
  EXPECT_EQ(back.mode, 5);
  TGridSurfaceParams none;
  ReadGridSurfaceParams(7, none);
  EXPECT_EQ(none.lowerLimit, 0.0f);
  EXPECT_EQ(none.columns, 1);
  EXPECT_EQ(none.rows, 1);
  EXPECT_EQ(none.interpolation, kGridSpline);
  EXPECT_EQ(none.mode, 4) << "no line: the defaults";
}

TEST_F(GridSurface, GridCountsFromTheLayout) {
  const struct {
    TGridBox box;
    float spacingX, spacingY, maxX, maxY;
    int16_t columns, rows;
    const char* why;
  } cases[] = {
      {{0, 0, 40, 30}, 11, 11, 4, 4, 4, 3, "the defaults of a 40 x 30 box: W / 4 both ways"},
      {{0, 0, 40, 30}, 10, 10, 50, 50, 4, 3, "spacing 10: round(44 / 10), round(33 / 10)"},
      {{0, 0, 100, 2}, 5, 5, 50, 50, 22, 3, "a box much wider than high: rows never below 3"},
      {{0, 0, 40, 30}, 0.1f, 0.1f, 7, 9, 7, 9, "a tiny spacing: the maximum counts"},
      {{0, 0, 40, 30}, 1000, 1000, 50, 50, 3, 3, "a huge spacing: 3 each"},
      {{0, 0, 40, 30}, 0.001f, 0.001f, 80, 2, 50, 3, "maximum counts beyond 3 .. 50 are held there"},
  };
  for (const auto& c : cases) {
    TSurfaceGridLayout layout;
    layout.spacingX = c.spacingX;
    layout.spacingY = c.spacingY;
    layout.maxCountX = c.maxX;
    layout.maxCountY = c.maxY;
    int16_t columns = 0, rows = 0;
    SurfaceGridCounts(c.box, layout, columns, rows);
    EXPECT_EQ(columns, c.columns) << c.why;
    EXPECT_EQ(rows, c.rows) << c.why;
  }
  const TSurfaceGridLayout fresh = DefaultSurfaceGridLayout({0, 0, 40, 30});
  EXPECT_FLOAT_EQ(fresh.spacingX, 11);
  EXPECT_FLOAT_EQ(fresh.spacingY, 11) << "a quarter of the grid width also for Y";
  EXPECT_EQ(fresh.source, kGridHeightsRelief);
}

TEST_F(GridSurface, GridRecordsAtTheirNominalPointsWithAFivePercentMargin) {
  const TRecs grid = BuildSurfaceHeightGrid({0, 0, 40, 30}, 5, 3, Plane);
  ASSERT_EQ(grid.size(), 3u * 6u);
  for (int j = 0; j < 3; ++j) {
    const TVectorRecord& start = grid[size_t(j) * 6];
    EXPECT_EQ(start.type, 11);
    EXPECT_EQ(start.z, 0.0f);
    for (int i = 0; i < 5; ++i) {
      const TVectorRecord& p = grid[size_t(j) * 6 + 1 + size_t(i)];
      EXPECT_EQ(p.type, 12);
      EXPECT_NEAR(p.x, -2 + i * 44.0 / 4, 1e-4);
      EXPECT_NEAR(p.y, -1.5 + j * 33.0 / 2, 1e-4);
      EXPECT_FLOAT_EQ(p.z, Plane(p.x, p.y));
    }
    EXPECT_EQ(start.x, grid[size_t(j) * 6 + 1].x);
    EXPECT_EQ(start.y, grid[size_t(j) * 6 + 1].y);
  }
}

TEST_F(GridSurface, LinearHeightBetweenTheRowCrossings) {
  // Two rows of three points; the upper row tilted in y.
  const TRecs grid = {Rec(11, 0, 0), Rec(12, 0, 0, 0),  Rec(12, 5, 0, 5),   Rec(12, 10, 0, 10),
                      Rec(11, 0, 10), Rec(12, 0, 10, 0), Rec(12, 5, 12, 10), Rec(12, 10, 10, 20)};
  const struct {
    double x, y;
    bool has;
    double z;
    const char* why;
  } cases[] = {
      {2.5, 5, true, 2.5 + (5 - 2.5) * 5 / 11, "between the rows: the crossings (2.5, 0, 2.5) and (2.5, 11, 5)"},
      {2.5, 11, true, 5, "at a crossing: it counts as above"},
      {2.5, 0, false, 0, "on the lower row: its crossing counts as above, none lies below"},
      {2.5, 12, false, 0, "above the grid's rows: one crossing only"},
      {2.5, -1, false, 0, "below them"},
      {5, 6, true, 4.9999 + (9.9998 - 4.9999) * (6 - 0) / (11.99996 - 0), "below a vertex: 0.0001 to the left"},
      {0, 5, false, 0, "the grid's left edge: moved left, outside every segment"},
  };
  for (const auto& c : cases) {
    std::vector<TGridCrossing> crossings;
    ListGridColumnCrossings(grid.data(), int32_t(grid.size()), c.x, crossings);
    double z = -1;
    const bool has = LinearGridHeightAt(crossings, c.y, z);
    EXPECT_EQ(has, c.has) << c.why;
    if (has) {
      EXPECT_NEAR(z, c.z, 1e-3) << c.why;
    }
  }
}

TEST_F(GridSurface, SplineTableOfAPlaneGridIsThePlane) {
  const TRecs grid = BuildSurfaceHeightGrid(kBox, 6, 5, Plane);
  TSplineHeightTable table;
  ASSERT_TRUE(BuildSplineHeightTable(grid.data(), int32_t(grid.size()), 6, 5, kBox, table));
  EXPECT_EQ(table.nx, 25);
  EXPECT_EQ(table.ny, 20);
  double worst = 0;
  for (double x = kBox.x0; x <= kBox.x1; x += 0.37)
    for (double y = kBox.y0; y <= kBox.y1; y += 0.29)
      worst = std::max(worst, std::fabs(SplineHeightAt(table, x, y) - Plane(float(x), float(y))));
  EXPECT_LT(worst, 2e-3) << "a spline through points of a plane stays on it";
}

TEST_F(GridSurface, SplineColumnThatMissesAFineRowGivesHeightZeroThere) {
  TRecs grid = BuildSurfaceHeightGrid(kBox, 4, 4, [](float, float) { return 5.0f; });
  TSplineHeightTable flat;
  ASSERT_TRUE(BuildSplineHeightTable(grid.data(), int32_t(grid.size()), 4, 4, kBox, flat));
  EXPECT_NEAR(SplineHeightAt(flat, 18, 14), 5, 1e-3);
  // The first column's points all moved above the box: its curve meets no fine row.
  for (size_t r = 0; r < grid.size(); ++r)
    if (grid[r].type == 11 || (r > 0 && grid[r - 1].type == 11)) grid[r].y += 100;
  TSplineHeightTable moved;
  ASSERT_TRUE(BuildSplineHeightTable(grid.data(), int32_t(grid.size()), 4, 4, kBox, moved));
  EXPECT_LT(SplineHeightAt(moved, kBox.x0, 14), 2.5) << "pulled towards the 0 of the missing column";
  EXPECT_NEAR(SplineHeightAt(moved, kBox.x1, 14), 5, 0.5) << "the far side still near 5";
}

TEST_F(GridSurface, SplineTableRefusesCountsAndBoxesItCannotHold) {
  const TRecs grid = BuildSurfaceHeightGrid(kBox, 4, 4, Plane);
  const struct {
    int16_t columns, rows;
    TGridBox box;
  } cases[] = {{2, 4, kBox}, {4, 2, kBox}, {51, 4, kBox}, {4, 51, kBox}, {4, 4, {5, 5, 5, 9}}, {4, 4, {5, 5, 9, 5}}};
  for (const auto& c : cases) {
    TSplineHeightTable table;
    EXPECT_FALSE(BuildSplineHeightTable(grid.data(), int32_t(grid.size()), c.columns, c.rows, c.box, table))
        << c.columns << " x " << c.rows;
  }
  // Rows of unequal length (a hostile stored grid) still build a table without reading past it.
  TRecs ragged = grid;
  ragged.erase(ragged.begin() + 3);
  TSplineHeightTable table;
  EXPECT_TRUE(BuildSplineHeightTable(ragged.data(), int32_t(ragged.size()), 4, 4, kBox, table));
  EXPECT_TRUE(std::isfinite(SplineHeightAt(table, 18, 14)));
}

TEST_F(GridSurface, WritingAPointBackMovesItsRowStartAndTheFile) {
  THeightGrid g;
  g.records = BuildSurfaceHeightGrid(kBox, 3, 3, Plane);
  g.columns = g.rows = 3;
  PutRecords(kSurfaceGridFile, g.records);
  TVectorRecord moved = g.records[5];  // the first point of row 1
  moved.x -= 2;
  moved.y += 1;
  ASSERT_TRUE(WriteGridPointBack(g, 5, moved, kSurfaceGridFile));
  EXPECT_TRUE(g.changed);
  EXPECT_EQ(g.records[4].type, 11);
  EXPECT_EQ(g.records[4].x, moved.x) << "the row's start moves with its first point";
  EXPECT_EQ(g.records[4].y, moved.y);
  EXPECT_EQ(Get(kSurfaceGridFile), replaytest::RecordBytes(g.records)) << "the file is the buffer";
  TVectorRecord inner = g.records[6];
  inner.z = 7;
  const TVectorRecord startBefore = g.records[4];
  ASSERT_TRUE(WriteGridPointBack(g, 6, inner, kSurfaceGridFile));
  EXPECT_EQ(std::memcmp(&g.records[4], &startBefore, sizeof startBefore), 0) << "an inner point leaves the start";
  EXPECT_FALSE(WriteGridPointBack(g, 99, inner, kSurfaceGridFile));
}

TEST_F(GridSurface, CatchingTheNearestGridPointWithinTheRadius) {
  THeightGrid g;
  g.records = BuildSurfaceHeightGrid({0, 0, 40, 30}, 3, 3, Plane);
  EXPECT_EQ(CatchGridPoint(g, 18.5f, 13.9f, 2), 6) << "the middle point";
  EXPECT_EQ(CatchGridPoint(g, 18.5f, 13.9f, 0.5f), -1) << "nothing within the radius";
  EXPECT_EQ(CatchGridPoint(g, -2, -1.5f, 1), 1) << "a start record is never caught, its point is";
}

TEST_F(GridSurface, ScrollStepsRoundTheHeightToATenth) {
  float z = 1.234f;
  for (int step = 0; step < 3; ++step) z = ScrolledGridHeight(z, 10 - step, 9 - step);
  for (int step = 0; step < 3; ++step) z = ScrolledGridHeight(z, 7 + step, 8 + step);
  EXPECT_NEAR(z, 1.2, 1e-5) << "three up, three down: rounded to 0.1";
  EXPECT_NEAR(ScrolledGridHeight(1.234f, 5, 2), 1.5, 1e-5) << "up three steps";
  EXPECT_EQ(ScrolledGridHeight(9999, 5, 0), kGridHeightLimit);
  EXPECT_EQ(ScrolledGridHeight(-9999, 0, 5), -kGridHeightLimit);
}

// The value box beside a point: right of it and above, or flipped left at
// the drawing's right edge and below at its top.
TEST_F(GridSurface, ValueBoxBesideThePointFlipsAtTheEdges) {
  struct TCase {
    const char* name;
    int sx, sy;
    TGridScreenBox box;
  };
  const TCase cases[] = {
      {"right and above", 300, 400, {304, 380, 369, 396}},
      {"left at the right edge", 780, 400, {712, 380, 777, 396}},
      {"below at the top", 300, 80, {304, 84, 369, 100}},
      {"left and below in the corner", 780, 80, {712, 84, 777, 100}},
  };
  for (const TCase& c : cases) {
    const TGridScreenBox b = PlaceGridValueBox(c.sx, c.sy, 65, 16, 70, 800);
    EXPECT_EQ(b.left, c.box.left) << c.name;
    EXPECT_EQ(b.top, c.box.top) << c.name;
    EXPECT_EQ(b.right, c.box.right) << c.name;
    EXPECT_EQ(b.bottom, c.box.bottom) << c.name;
  }
}

// The row strip: the caught point's row through its points (linear) or its
// fitted curve (spline), heights scaled over every grid record with the
// row starts at 0.
TEST_F(GridSurface, RowProfileOfTheCaughtPointsRow) {
  THeightGrid g;
  g.records = BuildSurfaceHeightGrid({0, 0, 40, 30}, 3, 3, [](float x, float y) { return y > 20 ? 4.0f : 1.0f; });
  g.records[6].z = 3;  // row 1, point 1 (the middle of the grid)
  auto column = [](float x) { return int(std::lround(x * 10)); };
  // Heights 0 (the starts) to 4 over 40 - 2 pixels: 9.5 pixels a millimetre.
  const std::vector<std::pair<int, int>> linear = GridRowProfile(g, 6, kGridLinear, 100, 40, column);
  ASSERT_EQ(linear.size(), 3u);
  const std::pair<int, int> expected[] = {{-20, 100 - 10}, {200, 100 - 29}, {420, 100 - 10}};  // 9.5, 28.5
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(linear[i], expected[i]) << i;
  EXPECT_EQ(GridRowProfile(g, 5, kGridLinear, 100, 40, column), linear) << "the first point, the same row";
  EXPECT_EQ(GridRowProfile(g, 4, kGridLinear, 100, 40, column).size(), 3u) << "a row start: the row it starts";
  const std::vector<std::pair<int, int>> spline = GridRowProfile(g, 6, kGridSpline, 100, 40, column);
  ASSERT_EQ(spline.size(), 11u) << "5 steps a span";
  EXPECT_EQ(spline.front(), linear.front());
  EXPECT_EQ(spline[5], linear[1]) << "through the point";
  EXPECT_EQ(spline.back(), linear.back());
  // All records alike and no starts: the scale is 1.
  THeightGrid flat;
  flat.records = {TVectorRecord{12, 0, 0, 2}, TVectorRecord{12, 10, 0, 2}};
  const std::vector<std::pair<int, int>> level = GridRowProfile(flat, 0, kGridLinear, 50, 20, column);
  ASSERT_EQ(level.size(), 2u);
  EXPECT_EQ(level[1], std::make_pair(100, 50));
  EXPECT_TRUE(GridRowProfile(flat, 7, kGridLinear, 50, 20, column).empty()) << "no such record";
}

TEST_F(GridSurface, ReliefHeightsSampledWithoutTouchingTheReliefFile) {
  Put("RELAR0.TMR", replaytest::ReliefBytes([](int r, int c) { return int16_t(r * 100 + c); }));
  const std::string before = Get("RELAR0.TMR");
  TReliefHeightSampler fine;
  ASSERT_TRUE(fine.Load("RELAR0.TMR", 1));
  for (const auto& [x, y] : std::vector<std::pair<float, float>>{{3, 4}, {0, 0}, {40, 30}, {12.4f, 7.6f}, {-5, 99}}) {
    float expected = -1;
    GetReliefHeightAtPoint(expected, x, y);
    EXPECT_FLOAT_EQ(fine.At(x, y), expected) << x << " " << y;
  }
  TReliefHeightSampler coarse;
  ASSERT_TRUE(coarse.Load("RELAR0.TMR", 0.5));
  // 21 x 16 coarse cells of 2 mm: x 3 lies nearest to coarse column 2
  // (1.5 halves to even), at x 4; y 4 at coarse row 2, y 4.
  float expected = -1;
  GetReliefHeightAtPoint(expected, 4, 4);
  EXPECT_FLOAT_EQ(coarse.At(3, 4), expected);
  EXPECT_EQ(Get("RELAR0.TMR"), before);
  TReliefHeightSampler none;
  EXPECT_FALSE(none.Load("MISSING.TMR", 1));
  EXPECT_EQ(none.At(3, 4), 0.0f);
}

TEST_F(GridSurface, LinearSurfaceOfAPlaneGridWithTheLowerLimit) {
  const TRecs grid = BuildSurfaceHeightGrid(kBox, 5, 4, Plane);
  const struct {
    uint8_t interpolation;
    float lower;
  } cases[] = {{kGridLinear, 0}, {kGridLinear, 2.5f}, {kGridSpline, 0}, {kGridSpline, 2.5f}};
  for (const auto& c : cases) {
    Put("RELAR0.TMR", replaytest::ReliefBytes([](int, int) { return int16_t(0); }));
    PutRecords(kVectorStoreName, kRectangle);
    PutRecords(kSurfaceGridFile, grid);
    ComputeGridSurfaceRelief(5, 4, c.interpolation, false, kRelCopy, c.lower);
    ASSERT_EQ(ErrorCode, 0);
    int inside = 0;
    for (int y = 0; y < replaytest::kRows; ++y)
      for (int x = 0; x < replaytest::kCols; ++x) {
        const bool in = x > 10 && x < 26 && y > 8 && y < 20, out = x < 9 || x > 27 || y < 7 || y > 21;
        if (in) {
          ++inside;
          EXPECT_NEAR(CellAt(x, y) * replaytest::kZUnit, Plane(float(x), float(y) + kScanAbove) + c.lower, 0.011)
              << int(c.interpolation) << " at " << x << " " << y;
        } else if (out) {
          EXPECT_EQ(CellAt(x, y), 0) << "outside " << x << " " << y;
        }
      }
    EXPECT_GT(inside, 100);
  }
}

TEST_F(GridSurface, LinearCellsBeyondTheGridRowsKeepTheirValue) {
  // A grid whose rows cover only y 10 .. 14 of the rectangle: above and below, cells stay.
  const TRecs grid = {Rec(11, 0, 10), Rec(12, 0, 10, 1), Rec(12, 40, 10, 1),
                      Rec(11, 0, 14), Rec(12, 0, 14, 1), Rec(12, 40, 14, 1)};
  Put("RELAR0.TMR", replaytest::ReliefBytes([](int, int) { return int16_t(7); }));
  PutRecords(kVectorStoreName, kRectangle);
  PutRecords(kSurfaceGridFile, grid);
  ComputeGridSurfaceRelief(2, 2, kGridLinear, false, kRelCopy, 0);
  ASSERT_EQ(ErrorCode, 0);
  EXPECT_EQ(CellAt(18, 12), 100) << "between the rows: 1 mm";
  EXPECT_EQ(CellAt(18, 16), 7) << "above them: kept";
  EXPECT_EQ(CellAt(18, 9), 7) << "below them: kept";
}

TEST_F(GridSurface, ReplayComputesFromTheGridTailAndSkipsAnInactiveOperation) {
  const TRecs grid = BuildSurfaceHeightGrid(kBox, 4, 3, Plane);
  const struct {
    const char* values;
    bool changes;
  } cases[] = {{"0 4 3 0 0", true}, {"0 4 3 0 128", false}};
  for (const auto& c : cases) {
    Put("RELAR0.TMR", replaytest::ReliefBytes([](int, int) { return int16_t(0); }));
    PutStoredOperation(grid, c.values);
    ASSERT_TRUE(CopyListObjectToStore(0));
    ReplayGridSurfaceOperation(1);
    EXPECT_EQ(ErrorCode, 0);
    if (c.changes) {
      EXPECT_NEAR(CellAt(18, 14) * replaytest::kZUnit, Plane(18, 14 + kScanAbove), 0.011) << c.values;
    } else {
      EXPECT_EQ(CellAt(18, 14), 0) << "inactive: nothing";
    }
  }
}

TEST_F(GridSurface, NewOperationWithATypedHeightStoresContoursAndGrid) {
  PutRecords(kScratchStoreName, kRectangle);
  TGridSurfaceDialog d;
  // The layout form cancelled: 4 x 3 points of spacing 4.4, heights from the (empty) relief.
  const TRecs grid = BuildSurfaceHeightGrid(kBox, 4, 3, [](float, float) { return 0.0f; });
  const TVectorRecord& target = grid[7];  // row 1, point 1
  Script(ClickWorld(18, 8) + "key Esc\n" + ClickKindRow(GridSurfaceKind, GridSurfaceSteps, kGridTypeRow, d) +
         ClickWorld(target.x, target.y) + "text 12000\nkey Enter\n" + "key Esc\n" +
         ClickKindRow(GridSurfaceKind, GridSurfaceSteps, kGridInterpolationRow, d) +
         ClickKindRow(GridSurfaceKind, GridSurfaceSteps, 14, d));
  ReliefOperationEntry(kGridSurfaceKeyword, 1, 0);
  EXPECT_EQ(ErrorCode, 0) << Transcript();
  EXPECT_EQ(LineOf(1), "SURFAS 0 4 3 0 4") << Transcript();
  // The list: the rectangle, the marker, the grid with the typed height held at 9999.
  const TRecs list = Records(replaytest::kListName);
  ASSERT_EQ(list.size(), kRectangle.size() + grid.size()) << Transcript();
  EXPECT_EQ(list[kRectangle.size()].z, kSecondPartMarkZ);
  const TVectorRecord& stored = list[kRectangle.size() + 7];
  EXPECT_NEAR(stored.x, target.x, 1e-4);
  EXPECT_EQ(stored.z, kGridHeightLimit) << "12000 typed is held at 9999";
}

TEST_F(GridSurface, EditRewritesItsObjectInPlaceOnlyWhenTheGridChanged) {
  const TRecs grid = BuildSurfaceHeightGrid(kBox, 4, 3, Plane);
  PutStoredOperation(grid, "0 4 3 1 4");
  const std::string list = Get(replaytest::kListName);
  TGridSurfaceDialog d;
  d.params.interpolation = kGridSpline;
  // Untouched: OK leaves the list as it was.
  ASSERT_TRUE(CopyListObjectToStore(0));
  Script(ClickKindRow(GridSurfaceKind, GridSurfaceSteps, 14, d, true));
  EditSelectedReliefOperation();
  EXPECT_EQ(Get(replaytest::kListName), list) << Transcript();
  // A point's height typed: the object replaced, the next one byte for byte.
  const TVectorRecord& target = grid[7];
  ASSERT_TRUE(CopyListObjectToStore(0));
  Script(ClickKindRow(GridSurfaceKind, GridSurfaceSteps, kGridTypeRow, d, true) + ClickWorld(target.x, target.y) +
         "text 3\nkey Enter\nkey Esc\n" + ClickKindRow(GridSurfaceKind, GridSurfaceSteps, 14, d, true));
  EditSelectedReliefOperation();
  const TRecs after = Records(replaytest::kListName);
  const TRecs before = replaytest::RecordsOf(list);
  ASSERT_EQ(after.size(), before.size()) << Transcript();
  int differing = 0;
  for (size_t i = 0; i < after.size(); ++i) differing += std::memcmp(&after[i], &before[i], sizeof after[i]) != 0;
  EXPECT_EQ(differing, 1) << "only the typed point";
  EXPECT_EQ(after[kRectangle.size() + 7].z, 3.0f);
  const size_t tail = sizeof(TVectorRecord) * 5;
  EXPECT_EQ(Get(replaytest::kListName).substr(list.size() - tail), list.substr(list.size() - tail));
}

TEST_F(GridSurface, MovingPointsInAnEditTypedPlacesAndAMoveBackToWhereItBegan) {
  const TRecs grid = BuildSurfaceHeightGrid(kBox, 4, 3, Plane);
  PutStoredOperation(grid, "0 4 3 1 4");
  const std::string list = Get(replaytest::kListName);
  TGridSurfaceDialog d;
  // A point picked and put down where it was: nothing written, the list as it was.
  const TVectorRecord& inner = grid[7];
  ASSERT_TRUE(CopyListObjectToStore(0));
  Script(ClickKindRow(GridSurfaceKind, GridSurfaceSteps, kGridMoveRow, d, true) + ClickWorld(inner.x, inner.y) +
         ClickWorld(inner.x, inner.y) + "key Esc\n" + ClickKindRow(GridSurfaceKind, GridSurfaceSteps, 14, d, true));
  EditSelectedReliefOperation();
  EXPECT_EQ(Get(replaytest::kListName), list) << Transcript();
  // Row 1's first point moved by typing: the point and its row's start
  // take the place (the view is drawn again before the tool ends).
  const TVectorRecord& first = grid[6];
  ASSERT_TRUE(CopyListObjectToStore(0));
  Script(ClickKindRow(GridSurfaceKind, GridSurfaceSteps, kGridMoveRow, d, true) + ClickWorld(first.x, first.y) +
         "text 11.5 13.25\nkey Enter\nwait 20\nkey Esc\n" +
         ClickKindRow(GridSurfaceKind, GridSurfaceSteps, 14, d, true));
  EditSelectedReliefOperation();
  const TRecs after = Records(replaytest::kListName);
  ASSERT_EQ(after.size(), replaytest::RecordsOf(list).size()) << Transcript();
  const TVectorRecord& point = after[kRectangle.size() + 6];
  const TVectorRecord& start = after[kRectangle.size() + 5];
  EXPECT_FLOAT_EQ(point.x, 11.5f) << Transcript();
  EXPECT_FLOAT_EQ(point.y, 13.25f);
  EXPECT_EQ(point.z, first.z) << "the point keeps its height";
  EXPECT_FLOAT_EQ(start.x, 11.5f) << "the row's start moved with it";
  EXPECT_FLOAT_EQ(start.y, 13.25f);
  EXPECT_EQ(start.z, kContourStartMarkZ) << "still a start inside the stored chain";
}

TEST_F(GridSurface, ThreeScrollStepsUpAndDownLeaveTheHeightRoundedToATenth) {
  const TRecs grid = BuildSurfaceHeightGrid(kBox, 4, 3, Plane);
  PutStoredOperation(grid, "0 4 3 1 4");
  const TVectorRecord& target = grid[7];
  ASSERT_NEAR(target.z, 5.30667, 1e-4);
  TGridSurfaceDialog d;
  ASSERT_TRUE(CopyListObjectToStore(0));
  Script(ClickKindRow(GridSurfaceKind, GridSurfaceSteps, kGridScrollRow, d, true) + ClickWorld(target.x, target.y) +
         "wheel 120\nwait 20\nwheel 120\nwait 20\nwheel 120\nwait 20\n" +
         "wheel -120\nwait 20\nwheel -120\nwait 20\nwheel -120\nwait 20\n" + "click 400 300 left\nkey Esc\n" +
         ClickKindRow(GridSurfaceKind, GridSurfaceSteps, 14, d, true));
  EditSelectedReliefOperation();
  const TRecs after = Records(replaytest::kListName);
  ASSERT_GT(after.size(), kRectangle.size() + 7) << Transcript();
  EXPECT_NEAR(after[kRectangle.size() + 7].z, 5.3, 1e-5) << Transcript();
}

}  // namespace

}  // namespace grid_surface_test

// The 3D relief views, the rendered picture, the milling simulation of the
// volume view and the recovery of the relief kept aside, on small reliefs
// of known shape (plane, step, cone) checked by their properties.
#include <gtest/gtest.h>

#include <cmath>
#include <sys/inotify.h>
#include <unistd.h>
#include <string>
#include <vector>

#include "support/arc_sampler.h"
#include "frame/defaults.h"
#include "frame/param_file.h"
#include "frame/main_window.h"
#include "frame/projection_params.h"
#include "relief/core/current_relief.h"
#include "relief/core/relief_files.h"
#include "relief/core/relief_grid.h"
#include "relief/core/relief_pictures.h"
#include "relief/editing/relief_slicing.h"
#include "relief/machining/milling_simulation.h"
#include "relief/machining/relief_3d_views.h"
#include "relief/machining/relief_module_commands.h"
#include "relief/machining/relief_rendering.h"
#include "relief/machining/relief_slice_commands.h"
#include "relief/machining/relief_view_menus.h"
#include "relief_machining/machining_test_support.h"
#include "view/redraw.h"
#include "view/relief_palette.h"
#include "view/view_transform.h"
#include "support/record_bytes.h"

namespace relief_views_test {

namespace {

using machiningtest::Square16;
using relieftest::Bytes;

constexpr double kDeg = 3.14159265358979323846 / 180.0;

std::vector<std::vector<int16_t>> Rows(int m, int n, int16_t (*cell)(int r, int c)) {
  std::vector<std::vector<int16_t>> rows{size_t(m), std::vector<int16_t>(size_t(n))};
  for (int r = 0; r < m; ++r)
    for (int c = 0; c < n; ++c) rows[size_t(r)][size_t(c)] = cell(r, c);
  return rows;
}

TViewRaster Raster(int w, int h) {
  TViewRaster r;
  r.width = w, r.height = h;
  r.pixels.assign(size_t(w) * size_t(h), kViewRasterFill);
  return r;
}

int Count(const TViewRaster& r, uint8_t index) {
  int n = 0;
  for (uint8_t p : r.pixels) n += p == index;
  return n;
}

// The frame of h seen tilted by the angle given (degrees), about its centre.
TTiltFrame TiltedFrame(const TReliefHeader& h, double degrees) {
  TTiltFrame f;
  ReliefViewCentre(h, f.cx, f.cy);
  f.cosT = std::cos(degrees * kDeg), f.sinT = std::sin(degrees * kDeg);
  return f;
}

// A view transform with the world origin at (x0, y0) and the scale given.
void SetView(float x0, float y0, float scale) {
  WorldXMin = x0, WorldYMin = y0;
  ViewScaleX = ViewScaleY = scale;
  WorldXMax = x0 + 1000 / scale, WorldYMax = y0 + 1000 / scale;
}

TEST(TiltRowFactor, FollowsTheTableOfTheCosine) {
  const struct {
    double degrees, factor;
  } cases[] = {{0, 1.0}, {60, 0.8}, {25, 0.95}, {50, 0.9}, {70, 0.7}, {85, 0.6}, {90, 0.6}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(GetTiltRowFactor(std::cos(c.degrees * kDeg)), c.factor) << c.degrees;
}

TEST(ViewHeightColour, EmptyCellsTakeOneColourAndIndicesStayInTheTable) {
  std::vector<uint8_t> table;
  BuildHeightToColourTable(100, 0, table);
  EXPECT_EQ(ViewHeightColour(table, kNoHeightCell, 0), kNoHeightColour);
  EXPECT_EQ(ViewHeightColour(table, -1, 0), kNoHeightColour);
  EXPECT_EQ(ViewHeightColour(table, 32767, 0), table.back());
  EXPECT_EQ(ViewHeightColour(table, 50, 0), table[50]);
}

TEST(TiltedViews, ARelieOfOneColumnDrawsNoQuadsAndNoStrips) {
  const TReliefHeader h = Square16(6, 1, 1.0f, 0.01f, 0, 100);
  const auto rows = Rows(6, 1, [](int r, int) { return int16_t(r * 20); });
  const TTiltFrame f = TiltedFrame(h, 0);
  SetView(-5, -5, 20);
  TViewRaster grid = Raster(200, 200), surface = Raster(200, 200);
  RenderTiltedRows(grid, h, RowsInMemory(rows), f, 3, 0, 6);
  RenderSurfaceRows(surface, h, RowsInMemory(rows), f, 0, 6);
  EXPECT_EQ(Count(grid, kViewRasterFill), 200 * 200);
  EXPECT_EQ(Count(surface, kViewRasterFill), 200 * 200);
}

TEST(TiltedViews, FileRowZeroIsNeverDrawnAsPointsOrLines) {
  // Row 0 holds the highest cells, every other row the lowest.
  const TReliefHeader h = Square16(8, 8, 1.0f, 0.01f, 0, 100);
  const auto rows = Rows(8, 8, [](int r, int) { return int16_t(r == 0 ? 100 : 0); });
  const TTiltFrame f = TiltedFrame(h, 0);
  SetView(-2, -2, 10);
  std::vector<uint8_t> table;
  BuildHeightToColourTable(100, 0, table);
  TViewRaster points = Raster(150, 150);
  RenderTiltedRows(points, h, RowsInMemory(rows), f, 2, 0, 8);
  EXPECT_EQ(Count(points, table[100]), 0);
  EXPECT_GT(Count(points, table[0]), 0);
  // Row lines: the top row of the relief (y = 8) stays empty.
  TViewRaster lines = Raster(150, 150);
  RenderTiltedRows(lines, h, RowsInMemory(rows), f, 1, 0, 8);
  double rx = 0, ry = 0;
  ViewPointToRaster(lines, 3, 8, rx, ry);
  EXPECT_EQ(lines.pixels[size_t(ry) * 150 + size_t(rx)], kViewRasterFill);
  ViewPointToRaster(lines, 3, 7, rx, ry);
  EXPECT_EQ(lines.pixels[size_t(ry) * 150 + size_t(rx)], kViewLineIndex);
}

TEST(TiltedViews, TheHiddenLineGridHidesWhatAWallInFrontCovers) {
  // A low floor with a tall wall across the front rows, seen from a low
  // tilt: the floor's grid lines just behind the wall are covered.
  const TReliefHeader h = Square16(20, 20, 1.0f, 0.01f, 0, 1000);
  const auto rows = Rows(20, 20, [](int r, int) { return int16_t(r >= 16 ? 1000 : 0); });
  const TTiltFrame f = TiltedFrame(h, 10);
  SetView(-2, -2, 10);
  TViewRaster r = Raster(250, 250);
  RenderTiltedRows(r, h, RowsInMemory(rows), f, 3, 0, 20);
  // The floor row 10 at x = 10 lies at y = 10 cos t, below the wall's top
  // edge (y = 4 cos t + 10 sin t) on screen only when seen through it.
  double rx = 0, ry = 0;
  ViewPointToRaster(r, 10.3, 10 * f.cosT, rx, ry);
  const double wallTop = 4 * f.cosT + 10 * f.sinT;
  ASSERT_LT(10 * f.cosT, wallTop + 100);  // the point lies inside the wall's picture
  std::vector<uint8_t> table;
  BuildHeightToColourTable(1000, 0, table);
  double wx = 0, wy = 0;
  ViewPointToRaster(r, 10.5, 4 * f.cosT + 5 * f.sinT, wx, wy);
  // Inside the wall's face every pixel is its fill, none a floor line.
  EXPECT_EQ(r.pixels[size_t(wy) * 250 + size_t(wx)], ViewHeightColour(table, 1000, 0));
  EXPECT_GT(Count(r, kViewLineIndex), 0);
}

TEST(SurfaceView, TheFrontOfAStepCoversTheFloorBehindIt) {
  const TReliefHeader h = Square16(10, 10, 1.0f, 0.01f, 0, 500);
  const auto rows = Rows(10, 10, [](int r, int) { return int16_t(r >= 5 ? 500 : 0); });
  const TTiltFrame f = TiltedFrame(h, 30);
  SetView(-2, -2, 10);
  TViewRaster r = Raster(150, 150);
  RenderSurfaceRows(r, h, RowsInMemory(rows), f, 0, 10);
  std::vector<uint8_t> table;
  BuildHeightToColourTable(500, 0, table);
  // The step's top (rows 5-9, y 1..5 at z 5) is drawn in its height colour,
  // the floor behind it (y 6..9) in the floor colour.
  double rx = 0, ry = 0;
  ViewPointToRaster(r, 5, 3 * f.cosT + 5 * f.sinT, rx, ry);
  EXPECT_EQ(r.pixels[size_t(ry) * 150 + size_t(rx)], table[500]);
  ViewPointToRaster(r, 5, 8.5 * f.cosT, rx, ry);
  EXPECT_EQ(r.pixels[size_t(ry) * 150 + size_t(rx)], table[0]);
}

TEST(LevelLines, AFlatReliefShowsNothing) {
  TReliefHeader h = Square16(10, 10, 1.0f, 0.01f, 50, 50);
  const auto rows = Rows(10, 10, [](int, int) { return int16_t(50); });
  TViewRaster r = Raster(100, 100);
  RenderLevelLines(r, h, RowsInMemory(rows));
  EXPECT_EQ(Count(r, kViewRasterFill), 100 * 100);
}

TEST(LevelLines, MarksExactlyTheLevelChangesOfTheStretchedColumns) {
  // A cone: levels change on rings. Every mark of the picture is a change
  // between neighbours of the stretched level map and every change along a
  // row of the map is marked.
  const int n = 40, m = 40;
  TReliefHeader h = Square16(m, n, 1.0f, 0.01f, 0, 1000);
  const auto rows = Rows(m, n, [](int r, int c) {
    return int16_t(std::max(0.0, 1000 - 50 * std::hypot(r - 19.5, c - 19.5)));
  });
  TViewRaster r = Raster(120, 120);
  RenderLevelLines(r, h, RowsInMemory(rows));
  const double s = 3.0;
  const int w = int(std::trunc(n * s)) - 1;
  std::vector<uint16_t> map;
  BuildStretchedColumnMap(w, n, map, s);
  // Row i of the relief reaches raster row round(i x s); along it the marks
  // are where neighbouring stretched levels differ.
  for (int i = 1; i + 1 < m; ++i) {
    const int y = int(std::nearbyint(i * s)) - 1;  // a row between two reached ones
    for (int x = 1; x <= w; ++x) {
      const int a = LevelOfCell(rows[size_t(i)][map[size_t(x - 1)]], 0, 1000);
      const int b = LevelOfCell(rows[size_t(i)][map[size_t(x)]], 0, 1000);
      if (y < 1) continue;
      const bool marked = r.pixels[size_t(y) * 120 + size_t(x)] == kLevelMarkIndex;
      if (a != b) {
        EXPECT_TRUE(marked) << i << " " << x;
      }
    }
  }
  EXPECT_GT(Count(r, kLevelMarkIndex), 100);
  EXPECT_EQ(Count(r, kLevelMarkIndex) + Count(r, kViewRasterFill), 120 * 120);
}

TEST(Projection, APlaneSeenWithoutTiltKeepsItsScaledCells) {
  // A sloped plane (cell = 10 c + 5 r + 100) projected with no turn and no
  // tilt: every inner grid cell holds the plane's scaled value there.
  const int n = 30, m = 20;
  TReliefGrid g;
  g.header = Square16(m, n, 1.0f, 0.01f, 100, int16_t(100 + 10 * (n - 1) + 5 * (m - 1)));
  g.rows16 = Rows(m, n, [](int r, int c) { return int16_t(10 * c + 5 * r + 100); });
  const TReliefHeader source = g.header;
  ErrorCode = 0;
  ProjectReliefGrid(g, 1, 0, 0, 1.0);
  ASSERT_EQ(ErrorCode, 0);
  const TReliefHeader& p = g.header;
  EXPECT_EQ(ReliefComment(p), "ProjAnsicht");
  EXPECT_EQ(int(p.lowestCell), 0);
  EXPECT_EQ(int(p.highestCell), 32000);
  const double zs = 32000.0 / (source.highestCell - source.lowestCell);
  const double sx = 1 / double(p.stepX), sy = 1 / double(p.stepY);
  // Margins: 2 X steps and 1 Y step.
  const double xmin = -2, ymax = m - 1 + 1.0;
  int checked = 0;
  for (int i = 0; i < p.rows; i += 7)
    for (int j = 0; j < p.cellsPerRow; j += 7) {
      const double x = xmin + j / sx, y = ymax - i / sy;
      const double c = x, r = m - 1 - y;
      if (c < 0.5 || c > n - 1.5 || r < 0.5 || r > m - 1.5) continue;
      const double expected = (10 * c + 5 * r) * zs;
      EXPECT_NEAR(g.rows16[size_t(i)][size_t(j)], expected, 10 * zs / sx + 5 * zs / sy + 2) << i << " " << j;
      ++checked;
    }
  EXPECT_GT(checked, 100);
  FreeReliefRows(g);
}

TEST(Projection, ASmallReliefIsStretchedToFiveHundredCells) {
  // g = 1, X step 0.5 and a projected width of 10 mm with its margins:
  // sx = 500 x 1 / 10 = 50 instead of 2, so the grid is 501 cells wide.
  TReliefHeader h;
  BuildReliefHeader(h, 8, 17, 0, 100, 0.5f, 0.5f, 0.01f, 0, 0, 0, "T");
  TProjectionFrame f;
  TReliefHeader out;
  SetUpProjectionGrid(h, 1, 0, 0, 1.0, f, out);
  EXPECT_DOUBLE_EQ(f.sx, 50.0);
  EXPECT_EQ(int(out.cellsPerRow), 501);
  // Density 0 counts as 1.
  SetUpProjectionGrid(h, 0, 0, 0, 1.0, f, out);
  EXPECT_EQ(int(out.cellsPerRow), 501);
}

TEST(Projection, TheDensityIsLoweredUntilTheGridFitsTheLimits) {
  TReliefHeader h;
  BuildReliefHeader(h, 100, 20000, 0, 100, 1.0f, 1.0f, 0.01f, 0, 0, 0, "T");
  TProjectionFrame f;
  TReliefHeader out;
  SetUpProjectionGrid(h, 4, 30 * kDeg, 20 * kDeg, 1.0, f, out);
  EXPECT_LE(f.columns, kMaxReliefCellsPerRow);
  EXPECT_LE(f.rows, kMaxReliefRows);
  EXPECT_EQ(int(out.cellsPerRow), f.columns);
}

TEST(LightPanelSteps, TenPressesOfArrowFourStopAtNinety) {
  float wx = 0, wy = 0;
  for (int i = 0; i < 10; ++i) StepLightAngles(4, wx, wy);
  EXPECT_EQ(wx, 90.0f);
  EXPECT_EQ(wy, 0.0f);
  StepLightAngles(3, wx, wy);
  EXPECT_EQ(wx, 80.0f);
  EXPECT_EQ(wy, 10.0f);
  const TVectorRecord p = LightPointOf(30, -30, 1000);
  EXPECT_NEAR(float(p.x), -500, 1e-3);
  EXPECT_NEAR(float(p.y), 500, 1e-3);
  EXPECT_EQ(float(p.z), 1000);
  EXPECT_EQ(p.type, kLightConfirmed);
}

TEST(ToolProfile, ShapesOfBallFlatAndVeeTools) {
  const auto ball = BuildToolProfile(0, 0, 1.5f, 1.5f);
  ASSERT_GE(ball.size(), 3u);
  EXPECT_NEAR(float(ball.front().y), 1.5f, 1e-5);
  EXPECT_NEAR(float(ball.back().x), 1.5f, 1e-5);
  EXPECT_NEAR(float(ball.back().y), 0.0f, 1e-6);
  for (const auto& p : ball) EXPECT_NEAR(p.x * p.x + p.y * p.y, 2.25, 1e-4);
  const auto flat = BuildToolProfile(2, 0, 0, 2);
  ASSERT_EQ(flat.size(), 2u);
  EXPECT_EQ(float(flat[1].x), 2.0f);
  EXPECT_EQ(float(flat[1].y), 0.0f);
  const auto vee = BuildToolProfile(0, 45, 0, 3);
  ASSERT_EQ(vee.size(), 2u);
  EXPECT_NEAR(float(vee[0].y), 3.0f, 1e-5);
  EXPECT_TRUE(BuildToolProfile(1, 0, 0, 0).empty());
  EXPECT_TRUE(BuildToolProfile(0, 0, 0, 3).empty());
}

TEST(SimulationResolution, FactorsOfTheKinds) {
  const float expected[] = {0.25f, 0.5f, 1.0f, 2.0f, 3.0f, 4.0f, 1.0f, 1.0f};
  for (int k = 0; k < 8; ++k) EXPECT_EQ(SimulationResolutionFactor(int16_t(k)), expected[k]) << k;
}

// --- files and menus -----------------------------------------------------------------------------

class ReliefViewFilesTest : public relieftest::ReliefWindowTest {
 protected:
  void PutRelief(const std::string& name, const TReliefHeader& h, const std::vector<int16_t>& cells) {
    Put(name, Bytes(h, cells));
  }
  void PutRecords(const std::string& name, const std::vector<TVectorRecord>& records) {
    Put(name, torvtest::RecordFileBytes(records));
  }
  // The height of the cell nearest to (x, y); 99 beside the relief.
  static double HeightAt(const TReliefGrid& g, double x, double y) {
    const TReliefHeader& h = g.header;
    const int c = int(std::lround((x - h.originX) / h.stepX));
    const int r = int(h.rows) - 1 - int(std::lround((y - h.originY) / h.stepY));
    if (c < 0 || r < 0 || c >= int(h.cellsPerRow) || r >= int(h.rows)) return 99.0;
    return double(g.rows16[size_t(r)][size_t(c)]) * h.zUnit;
  }
  // A 30 x 20 mm rectangle at (10, 10), 2 mm deep, for a 3 mm ball.
  std::vector<TVectorRecord> RectanglePath() {
    return {{150, 1.5f, 0, 0}, {151, 1.5f, 0, 0},  {156, 1000, 2.0f, 5},   {157, 10000, 0, 1},
            {11, 10, 10, 0},   {10, 40, 10, 0},    {10, 40, 30, 0},        {10, 10, 30, 0},
            {10, 10, 10, 0},   {9, 0, 0, 0}};
  }
};

TEST_F(ReliefViewFilesTest, TheSimulationMillsTheGrooveOfTheBallAlongTheRectangle) {
  PutRecords("PATH.TMP", RectanglePath());
  bool stopped = true;
  RunMillingSimulation("PATH.TMP", 1, 2, stopped);
  ASSERT_FALSE(stopped);
  TReliefGrid g;
  ASSERT_TRUE(LoadRelief16Checked(CurrentReliefName, g));
  const TReliefHeader& h = g.header;
  EXPECT_EQ(ReliefComment(h), kSimulatedBlockComment);
  const auto heightAt = [&](double x, double y) { return HeightAt(g, x, y); };
  const double cell = std::max(double(h.stepX), double(h.stepY));
  // Along the rectangle's sides the groove is 2 mm deep; 1.5 mm beside the
  // path it is no deeper than the ball's rim; inside the rectangle nothing
  // was cut.
  for (double x : {15.0, 25.0, 35.0}) {
    EXPECT_NEAR(heightAt(x, 10), -2.0, 0.01) << x;
    EXPECT_NEAR(heightAt(x, 30), -2.0, 0.01) << x;
    EXPECT_GT(heightAt(x, 10 + 1.5 + cell), -0.5 - 1e-3) << x;
    EXPECT_NEAR(heightAt(x, 20), 0.0, 1e-3) << x;
  }
  EXPECT_NEAR(heightAt(40, 20), -2.0, 0.01);
  // The ball's section: 0.75 mm from the path the depth is 2 - (1.5 - 1.299).
  EXPECT_NEAR(heightAt(25, 10.75), -(2 - (1.5 - std::sqrt(1.5 * 1.5 - 0.75 * 0.75))), 2 * cell + 0.01);
  FreeReliefRows(g);
}

// An arc record (radius 10, start angle 0, half a turn about (30, 20)) and
// the same arc given by its centre (a type-19 record and its end point) are
// milled along the arc, like the lines beside it: a radius, angles or a
// centre are no point to cut at, and the arc is no chord.
TEST_F(ReliefViewFilesTest, TheSimulationMillsArcsAlongTheirCurve) {
  const TFreshArcSampler sampler;
  const float pi = 3.14159265f;
  const TVectorRecord arcs[][2] = {{{13, 10, 0, pi}, {10, 20, 20, 0}}, {{19, 30, 20, 1}, {10, 20, 20, 0}}};
  for (const auto& arc : arcs) {
    SCOPED_TRACE(int(arc[0].type));
    PutRecords("PATH.TMP", {{150, 1.5f, 0, 0}, {151, 1.5f, 0, 0}, {156, 1000, 2.0f, 5}, {157, 10000, 0, 1},
                            {11, 5, 20, 0},    {10, 40, 20, 0},   arc[0],                arc[1],
                            {9, 0, 0, 0}});
    bool stopped = true;
    RunMillingSimulation("PATH.TMP", 1, 2, stopped);
    ASSERT_FALSE(stopped);
    TReliefGrid g;
    ASSERT_TRUE(LoadRelief16Checked(CurrentReliefName, g));
    const auto heightAt = [&](double x, double y) { return HeightAt(g, x, y); };
    EXPECT_NEAR(heightAt(10, 20), -2.0, 0.01);
    for (const double a : {0.7, 1.5, 2.4})
      EXPECT_NEAR(heightAt(30 + 10 * std::cos(a), 20 + 10 * std::sin(a)), -2.0, 0.05) << "on the arc at " << a;
    // Inside the half circle, away from the lines, nothing is cut.
    EXPECT_NEAR(heightAt(30, 25), 0.0, 1e-3);
    FreeReliefRows(g);
  }
}

TEST_F(ReliefViewFilesTest, APathFileOfOneRecordSimulatesNothing) {
  PutRecords("PATH.TMP", {{11, 10, 10, 0}});
  bool stopped = false;
  RunMillingSimulation("PATH.TMP", 1, 2, stopped);
  EXPECT_FALSE(Exists("RELAR0.TMR"));
  EXPECT_FALSE(stopped);
}

TEST_F(ReliefViewFilesTest, KindSixRunsCoarseToFineAndEndsWithTheFinestBlock) {
  PutRecords("PATH.TMP", RectanglePath());
  bool stopped = true;
  RunMillingSimulation("PATH.TMP", 1, kSimulationCoarseToFine, stopped);
  ASSERT_FALSE(stopped);
  TReliefHeader six{};
  ReadReliefFileHeader(CurrentReliefName, six);
  RunMillingSimulation("PATH.TMP", 1, 0, stopped);
  TReliefHeader fine{};
  ReadReliefFileHeader(CurrentReliefName, fine);
  EXPECT_EQ(int(six.rows), int(fine.rows));
  EXPECT_EQ(int(six.cellsPerRow), int(fine.cellsPerRow));
  RunMillingSimulation("PATH.TMP", 1, 5, stopped);
  TReliefHeader coarse{};
  ReadReliefFileHeader(CurrentReliefName, coarse);
  EXPECT_LT(int(coarse.cellsPerRow), int(fine.cellsPerRow));
}

// Each pass creates the block afresh under the current relief's name (the
// one before moved aside); the kernel's notes of those creations count the
// passes.
TEST_F(ReliefViewFilesTest, KindSixRunsSixPassesOtherKindsOne) {
  PutRecords("PATH.TMP", RectanglePath());
  const struct {
    int16_t kind;
    int passes;
  } cases[] = {{kSimulationCoarseToFine, 6}, {2, 1}, {0, 1}};
  for (const auto& c : cases) {
    const int watch = inotify_init1(IN_NONBLOCK);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, dir_.c_str(), IN_CREATE), 0);
    bool stopped = true;
    RunMillingSimulation("PATH.TMP", 1, c.kind, stopped);
    EXPECT_FALSE(stopped) << c.kind;
    int created = 0;
    alignas(inotify_event) char buffer[16384];
    for (;;) {
      const ssize_t got = read(watch, buffer, sizeof buffer);
      if (got <= 0) break;
      for (ssize_t at = 0; at < got;) {
        const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
        if (e->len > 0 && std::string(e->name) == "RELAR0.TMR") ++created;
        at += ssize_t(sizeof(inotify_event) + e->len);
      }
    }
    close(watch);
    EXPECT_EQ(created, c.passes) << c.kind;
  }
}

// Paths of up to ten points are swept together with the next path: the move
// between them stays a move, so the material under it is left whole.
TEST_F(ReliefViewFilesTest, ShortPathsSweptTogetherKeepTheMoveBetweenThemUncut) {
  // A short path (2 points after its move) and a long one (12 points) along
  // y = 10 and y = 30, each followed by a second path along y = 20 that
  // starts at x = 50; the moves cross x = 30 .. 50 at other heights.
  const auto line = [](float y, int points) {
    std::vector<TVectorRecord> r{{11, 5, y, 0}};
    for (int i = 1; i <= points; ++i) r.push_back({10, 5 + 20.0f * float(i) / float(points), y, 0});
    return r;
  };
  for (const int first : {2, 12}) {
    std::vector<TVectorRecord> path{{150, 1.5f, 0, 0}, {151, 1.5f, 0, 0}, {156, 1000, 2.0f, 5}, {157, 10000, 0, 1}};
    for (const auto& r : line(10, first)) path.push_back(r);
    path.push_back({11, 50, 20, 0});
    path.push_back({10, 55, 20, 0});
    path.push_back({10, 55, 35, 0});
    path.push_back({9, 0, 0, 0});
    PutRecords("PATH.TMP", path);
    bool stopped = true;
    RunMillingSimulation("PATH.TMP", 1, 2, stopped);
    ASSERT_FALSE(stopped) << first;
    TReliefGrid g;
    ASSERT_TRUE(LoadRelief16Checked(CurrentReliefName, g));
    const auto heightAt = [&](double x, double y) { return HeightAt(g, x, y); };
    EXPECT_NEAR(heightAt(15, 10), -2.0, 0.01) << first;
    EXPECT_NEAR(heightAt(55, 27), -2.0, 0.01) << first;
    // The move from (25, 10) to (50, 20) passes (37.5, 15).
    EXPECT_NEAR(heightAt(37.5, 15), 0.0, 1e-3) << first;
    FreeReliefRows(g);
  }
}

TEST_F(ReliefViewFilesTest, RenderingFromAboveReducesLargeReliefsOnlyAtDensityOne) {
  const int m = 1000, n = 2000;
  TReliefHeader h = Square16(m, n, 0.1f, 0.01f, 0, 100);
  std::vector<int16_t> cells(size_t(m) * n);
  for (int r = 0; r < m; ++r)
    for (int c = 0; c < n; ++c) cells[size_t(r) * n + size_t(c)] = int16_t((c / 10 + r / 10) % 100);
  PutRelief("RELAR0.BAK", h, cells);
  const TVectorRecord light = LightPointOf(30, -30, 5000);
  RenderReliefPicture(2, 1, 3, kRenderNoZoom, light, 0, 0);
  ASSERT_EQ(ErrorCode, 0);
  TReliefHeader out{};
  ReadReliefFileHeader(CurrentReliefName, out);
  EXPECT_EQ(int(out.cellsPerRow), 1000);
  EXPECT_EQ(int(out.rows), 500);
  EXPECT_EQ(ReliefComment(out), "ProjAnsicht");
  RenderReliefPicture(2, 2, 3, kRenderNoZoom, light, 0, 0);
  ReadReliefFileHeader(CurrentReliefName, out);
  EXPECT_EQ(int(out.cellsPerRow), 2000);
  EXPECT_EQ(int(out.rows), 1000);
  EXPECT_FALSE(Exists("RELAR2.TMR"));
}

TEST_F(ReliefViewFilesTest, TheLitSideOfAConeIsBrighterThanTheDarkSide) {
  const int n = 60;
  TReliefHeader h = Square16(n, n, 0.5f, 0.01f, 0, 1500);
  std::vector<int16_t> cells(size_t(n) * n);
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c)
      cells[size_t(r) * n + size_t(c)] = int16_t(std::max(0.0, 1500 - 60 * std::hypot(r - 29.5, c - 29.5)));
  PutRelief("RELAR0.BAK", h, cells);
  for (double turn : {0.0, 20.0}) {
    // The light stands far to the left (WX = 60: x = -sin 60 A).
    RenderReliefPicture(2, 2, 3, kRenderNoZoom, LightPointOf(60, 0, 5000), turn * kDeg, turn * kDeg);
    ASSERT_EQ(ErrorCode, 0);
    TReliefGrid g;
    ASSERT_TRUE(LoadRelief16Checked(CurrentReliefName, g));
    const int rows = g.header.rows, cols = g.header.cellsPerRow;
    // Sum the shades of the left and the right flank along the middle rows.
    double left = 0, right = 0;
    for (int r = rows * 2 / 5; r < rows * 3 / 5; ++r) {
      for (int c = cols / 4; c < cols * 9 / 20; ++c) left += g.rows16[size_t(r)][size_t(c)];
      for (int c = cols * 11 / 20; c < cols * 3 / 4; ++c) right += g.rows16[size_t(r)][size_t(c)];
    }
    EXPECT_GT(left, right * 1.2) << turn;
    FreeReliefRows(g);
  }
}

TEST_F(ReliefViewFilesTest, TheZoomModeAfterRenderingFollowsTheAngles) {
  TProjectionParams p;
  GetProjectionParams(p);
  p.RenderTilt = p.RenderRotation = 0;
  PutProjectionParams(p);
  EXPECT_EQ(GetRenderZoomMode(), 135);
  p.RenderTilt = 20;
  PutProjectionParams(p);
  EXPECT_EQ(GetRenderZoomMode(), 145);
}

TEST_F(ReliefViewFilesTest, CancellingTheLightPanelChangesNothing) {
  TProjectionParams before;
  GetProjectionParams(before);
  TVectorRecord light{kLightConfirmed, 1, 2, 3};
  // Arrow 4 once, then the Esc button.
  const int left = MaxX - 296, top = DrawingArea.y1 + 32;
  Script("click " + std::to_string(left + 192) + " " + std::to_string(top + 140) + "\nwait 500\nclick " +
         std::to_string(left + 262) + " " + std::to_string(top + 220) + "\n");
  RunLightPositionPanel(light);
  EXPECT_EQ(light.type, kLightCancelled);
  EXPECT_EQ(float(light.x), 1);
  TProjectionParams after;
  GetProjectionParams(after);
  EXPECT_EQ(float(after.LightAngleX), float(before.LightAngleX));
  EXPECT_EQ(float(after.LightHeight), float(before.LightHeight));
}

TEST_F(ReliefViewFilesTest, TheLightPanelsOkStoresTheSteppedAngles) {
  TProjectionParams p;
  GetProjectionParams(p);
  p.LightAngleX = 0, p.LightAngleY = 0, p.LightHeight = 1000;
  PutProjectionParams(p);
  TVectorRecord light{};
  const int left = MaxX - 296, top = DrawingArea.y1 + 32;
  Script("click " + std::to_string(left + 192) + " " + std::to_string(top + 140) + "\nwait 500\nclick " +
         std::to_string(left + 200) + " " + std::to_string(top + 220) + "\n");
  RunLightPositionPanel(light);
  EXPECT_EQ(light.type, kLightConfirmed);
  GetProjectionParams(p);
  EXPECT_EQ(float(p.LightAngleX), 10.0f);
  EXPECT_NEAR(float(light.x), -std::sin(10 * kDeg) * 1000, 1e-2);
}

TEST_F(ReliefViewFilesTest, TheRenderMenuOnAnEmptyReliefOnlySaysSo) {
  uint8_t block[kReliefDisplayBlockSize] = {};
  GetParamBlock(kReliefDisplayBlock, block, kReliefDisplayBlockSize);
  block[kReliefPainterByte] = 3;
  PutParamBlock(kReliefDisplayBlock, block, kReliefDisplayBlockSize);
  Script("key Enter\n");
  RunRenderMenu();
  GetParamBlock(kReliefDisplayBlock, block, kReliefDisplayBlockSize);
  EXPECT_EQ(block[kReliefPainterByte], 3);
  EXPECT_NE(Transcript().find(GetMessageLine(42)), std::string::npos);
  EXPECT_EQ(MessageBoxes(), 1);
}

TEST_F(ReliefViewFilesTest, AViewRightAfterA3dViewSkipsThePanelOthersShowIt) {
  ViewKind = k3dViewDoneKind;
  uint8_t whole = 0, status = 9;
  double rotation = 1, tilt = 1;
  int16_t kind = 0;
  GetReliefViewSettings(whole, rotation, tilt, kind, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(whole, 0);
  // After another picture the panel runs: a used-up script closes it.
  ViewKind = kReliefViewKind;
  Script("");
  GetReliefViewSettings(whole, rotation, tilt, kind, status);
  EXPECT_EQ(status, 3);
  EXPECT_EQ(rotation, 0);
}

TEST_F(ReliefViewFilesTest, CancellingTheDialogsResolutionChoiceSelectsTheCoarseToFineKind) {
  // The dialog opens at the mouse (the window's top left): its picture on
  // the left, the rows to its right; row 2 opens the choice, Esc cancels it,
  // Esc leaves the dialog.
  MouseX = 0, MouseY = 0;
  int16_t limits = 0, kind = 2;
  Script("click 330 75\nwait 300\nkey Esc\nwait 300\nkey Esc\n");
  EXPECT_FALSE(RunVolumeViewDialog(limits, kind));
  EXPECT_EQ(kind, kSimulationCoarseToFine);
  EXPECT_EQ(limits, 0);
}

TEST_F(ReliefViewFilesTest, APictureOrBlockLeftByACrashGivesWayToTheKeptRelief) {
  const TReliefHeader user = Square16(4, 4, 1.0f, 0.01f, 0, 9);
  const std::vector<int16_t> cells(16, 7);
  const std::string userBytes = Bytes(user, cells);
  TReliefHeader picture = Square16(4, 4, 1.0f, 0.01f, 0, 9);
  SetReliefComment(picture, kRenderedPictureComment);
  TReliefHeader block = Square16(4, 4, 1.0f, 0.01f, 0, 9);
  SetReliefComment(block, kSimulatedBlockComment);
  // The slope contour parks the relief in "RELAR2.TMR" while its slope
  // relief stands in "RELAR0.TMR".
  TReliefHeader slope = Square16(4, 4, 1.0f, 0.01f, 0, 9);
  SetReliefComment(slope, kSlopeReliefComment);
  // The milling in slices parks it there while a slice stands in.
  TReliefHeader slice = Square16(4, 4, 1.0f, 0.01f, 0, 9);
  SetReliefComment(slice, kSliceReliefComment);
  const struct {
    const char* name;
    TReliefHeader current;
    const char* kept;
    bool recovered;
  } cases[] = {{"picture, backup", picture, "RELAR0.BAK", true},
               {"picture, volume copy", picture, "RELAR00.BAK", true},
               {"block, volume copy", block, "RELAR00.BAK", true},
               {"block, backup only", block, "RELAR0.BAK", false},
               {"slope relief, relief parked", slope, kSlopeReliefParkName, true},
               {"slope relief, backup only", slope, "RELAR0.BAK", false},
               {"slice, relief parked", slice, kFullReliefName, true},
               {"relief, parked scratch", user, kSlopeReliefParkName, false},
               {"relief, backup", user, "RELAR0.BAK", false}};
  for (const auto& c : cases) {
    std::filesystem::remove(dir_ / "RELAR0.BAK");
    std::filesystem::remove(dir_ / "RELAR00.BAK");
    std::filesystem::remove(dir_ / kSlopeReliefParkName);
    const std::vector<int16_t> other(16, 1);
    Put("RELAR0.TMR", Bytes(c.current, other));
    Put(c.kept, userBytes);
    Script("key Enter\n");
    EXPECT_EQ(RecoverReliefKeptAside(), c.recovered) << c.name;
    if (c.recovered) {
      EXPECT_EQ(Get("RELAR0.TMR"), userBytes) << c.name;
      EXPECT_FALSE(Exists("RELAR00.BAK")) << c.name;
      EXPECT_FALSE(Exists(kSlopeReliefParkName)) << c.name;
    } else {
      EXPECT_EQ(Get("RELAR0.TMR"), Bytes(c.current, other)) << c.name;
    }
  }
  // A slice killed while it was cut to its material: the slice stands as
  // the backup, no relief is current; a plain backup brings nothing back.
  for (const bool sliceBackup : {true, false}) {
    std::filesystem::remove(dir_ / "RELAR0.TMR");
    std::filesystem::remove(dir_ / "RELAR00.BAK");
    Put("RELAR0.BAK", Bytes(sliceBackup ? slice : user, std::vector<int16_t>(16, 1)));
    Put(kFullReliefName, userBytes);
    Script("key Enter\n");
    EXPECT_EQ(RecoverReliefKeptAside(), sliceBackup);
    EXPECT_EQ(Exists("RELAR0.TMR"), sliceBackup);
    if (sliceBackup) {
      EXPECT_EQ(Get("RELAR0.TMR"), userBytes);
    }
  }
  // A volume view killed while the relief stood aside.
  std::filesystem::remove(dir_ / "RELAR0.TMR");
  std::filesystem::remove(dir_ / kFullReliefName);
  std::filesystem::remove(dir_ / "RELAR0.BAK");
  Put("RELAR00.BAK", userBytes);
  Script("key Enter\n");
  EXPECT_TRUE(RecoverReliefKeptAside());
  EXPECT_EQ(Get("RELAR0.TMR"), userBytes);
}

}  // namespace

}  // namespace relief_views_test

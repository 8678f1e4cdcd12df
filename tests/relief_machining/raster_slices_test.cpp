// Relief milling by raster slices: the level arithmetic (table), the slice
// raster, the traced contours around a stepped relief, the depth passes
// with flank offset, and whole runs of the outline and clearing generators
// checked against the relief itself: no path point of a level stands on a
// cell that reaches above its depth, and every plateau reaching a level is
// enclosed by one of its contours.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "app/hook_setup.h"
#include "frame/window_draw.h"
#include "model/vector_store.h"
#include "relief/machining/relief_raster_slices.h"
#include "relief/machining/tool_compensation.h"
#include "relief_machining_support.h"
#include "view/graphic_window.h"
#include "view/view_transform.h"
#include "support/contour_checker.h"

namespace raster_slices_test {

namespace {

using reliefmachiningtest::ReliefScreenTest;

// --- level arithmetic --------------------------------------------------------------------------

TEST(SliceLevels, Table) {
  // allowance 0.6 widens the tip by 0.3; 0.2 and below as it is.
  EXPECT_NEAR(LateralAllowance(0.6), 0.3, 1e-12);
  EXPECT_NEAR(LateralAllowance(0.2), 0.2, 1e-12);
  EXPECT_NEAR(LateralAllowance(0.1), 0.1, 1e-12);
  // 5000 levels make 1000.
  EXPECT_EQ(PlanClearingLevels(0, 10, 5000, 0).count, 1000);
  EXPECT_EQ(PlanOutlineLevels(0, 10, 5000).count, 1000);
  // A depth range 0 (or one within the allowance) makes no levels.
  EXPECT_EQ(PlanOutlineLevels(0, 0, 3).count, 0);
  EXPECT_EQ(PlanClearingLevels(0, 0.5, 3, 0.6).count, 0);
  // A top above 0 counts as 0.
  EXPECT_EQ(PlanOutlineLevels(2, 6, 3).z0, 0);
  // Slice by slice: 10 mm at depth 3 is 4 slices; count 4 gives 2.5.
  EXPECT_EQ(SliceCountForDepth(10, 3), 4);
  EXPECT_EQ(SliceCountForDepth(9, 3), 3);
  EXPECT_EQ(SliceCountForDepth(10, 0), 0);
  EXPECT_DOUBLE_EQ(SliceDepthForCount(10, 4), 2.5);
  // Laser: three directions 0, 60, 120; overlap 50 with width 0.4 gives 0.2.
  EXPECT_EQ(LaserHatchAngles(3), (std::vector<double>{0, 60, 120}));
  EXPECT_EQ(LaserHatchAngles(2), (std::vector<double>{0, 90}));
  EXPECT_EQ(LaserHatchAngles(9).size(), 6u);
  EXPECT_NEAR(LaserSpacing(0.4, 50), 0.2, 1e-12);
  // Flank angles below 1 degree give no offset (no division by zero).
  EXPECT_EQ(SliceFlankOffset(1.0, 0.0), 0.0);
  EXPECT_EQ(SliceFlankOffset(1.0, 0.5), 0.0);
  EXPECT_NEAR(SliceFlankOffset(1.0, 45.0), 1.0, 1e-9);
  EXPECT_LT(SliceFlankOffset(1.0, 90.0), kLeastFlankOffset);
  // Raster resolution: choice 1 no reduction, 2 divides by 32 / 64, others as 6.
  EXPECT_EQ(RasterResolutionTolerance(1, 3.2, false), 0);
  EXPECT_DOUBLE_EQ(RasterResolutionTolerance(2, 3.2, false), 0.1);
  EXPECT_DOUBLE_EQ(RasterResolutionTolerance(2, 3.2, true), 0.05);
  EXPECT_DOUBLE_EQ(RasterResolutionTolerance(9, 3.2, true), 0.8);
}

TEST(SliceLevels, LaserDepthsBothOrdersReachTheFullDepth) {
  EXPECT_EQ(LaserSliceDepths(5, 1, 0), (std::vector<double>{1, 2, 3, 4, 5}));
  EXPECT_EQ(LaserSliceDepths(5, 1, 1), (std::vector<double>{5, 4, 3, 2, 1}));
  EXPECT_TRUE(LaserSliceDepths(5, 0, 0).empty());
  EXPECT_EQ(LaserSliceDepths(1e9, 0.001, 0).size(), size_t(kMostSliceLevels));
}

TEST(SliceLevels, LastLevelsAreCutHalfWayToTheBottom) {
  // Clearing with allowance 0.6 on 10 mm in 3 levels: the last level stands
  // at 9.4 and is sliced at 9.7; the others are sliced allowance deeper.
  const TSliceLevelPlan c = PlanClearingLevels(0, 10, 3, 0.6);
  ASSERT_EQ(c.count, 3);
  const TSliceLevel c1 = ClearingLevel(c, 1), c3 = ClearingLevel(c, 3);
  EXPECT_NEAR(c1.level, 9.4 / 3, 1e-9);
  EXPECT_NEAR(c1.cut, 9.4 / 3 + 0.6, 1e-9);
  EXPECT_FALSE(c1.last);
  EXPECT_NEAR(c3.level, 9.4, 1e-9);
  EXPECT_NEAR(c3.cut, 9.7, 1e-9);
  EXPECT_TRUE(c3.last);
  EXPECT_NEAR(ClearingLevel(c, 2).previous, c1.level, 1e-9);
  EXPECT_NEAR(ClearingLevel(c, 3, 0.01).cut, 9.7, 1e-9);
  // Without an allowance the last level stands at the bottom and is cut
  // one Z unit above it, so that it still clears round what stands there.
  const TSliceLevelPlan b = PlanClearingLevels(0, 9, 3, 0);
  const TSliceLevel b3 = ClearingLevel(b, 3, 0.01);
  EXPECT_NEAR(b3.level, 9, 1e-9);
  EXPECT_NEAR(b3.cut, 8.99, 1e-9);
  EXPECT_NEAR(ClearingLevel(b, 2, 0.01).cut, 6, 1e-9);
  // Outlines: half-way, but never deeper than one Z unit above the bottom.
  const TSliceLevelPlan o = PlanOutlineLevels(0, 9, 3);
  const TSliceLevel o3 = OutlineLevel(o, 3, 0.01);
  EXPECT_NEAR(o3.level, 9, 1e-9);
  EXPECT_NEAR(o3.cut, 8.99, 1e-9);
  EXPECT_NEAR(OutlineLevel(o, 1, 0.01).cut, 3, 1e-9);
  EXPECT_EQ(OutlineLevel(o, 1, 0.01).previous, 0);
}

TEST(SliceLevels, CropBorderWidensByCellsWithinTheRelief) {
  const TCellRect r{10, 20, 30, 40};
  const TCellRect w = WidenCellRect(r, 0.1, 0.05, 0.05, 100, 100);
  EXPECT_EQ(w.firstColumn, 8);
  EXPECT_EQ(w.firstRow, 18);
  EXPECT_EQ(w.lastColumn, 32);
  EXPECT_EQ(w.lastRow, 42);
  const TCellRect edge = WidenCellRect(TCellRect{1, 0, 99, 98}, 0.1, 0.05, 0.05, 100, 100);
  EXPECT_EQ(edge.firstColumn, 0);
  EXPECT_EQ(edge.firstRow, 0);
  EXPECT_EQ(edge.lastColumn, 99);
  EXPECT_EQ(edge.lastRow, 99);
  EXPECT_TRUE(WidenCellRect(TCellRect{5, 5, 0, 0}, 0.1, 0.05, 0.05, 100, 100).Empty());
}

// --- a stepped relief ---------------------------------------------------------------------------

// 40 x 40 cells of 0.5 mm (x, y 0 .. 19.5), Z unit 0.01: base 0, plateaus
// (columns c0..c1, rows from the bottom r0..r1) at 2, 5 and 9 mm.
struct TPlateau {
  int c0, c1, r0, r1;
  double height;
};
constexpr TPlateau kPlateaus[3] = {{4, 13, 4, 13, 2.0}, {20, 33, 6, 15, 5.0}, {8, 17, 24, 35, 9.0}};
constexpr int kCells = 40;
constexpr double kStep = 0.5;

TReliefGrid SteppedGrid() {
  TReliefGrid g;
  BuildReliefHeader(g.header, kCells, kCells, 0, 900, float(kStep), float(kStep), 0.01f, 0, 0, 0, "T");
  g.rows16.assign(kCells, std::vector<int16_t>(kCells, 0));
  for (const TPlateau& p : kPlateaus)
    for (int rb = p.r0; rb <= p.r1; ++rb)
      for (int c = p.c0; c <= p.c1; ++c) g.rows16[size_t(kCells - 1 - rb)][size_t(c)] = int16_t(p.height * 100);
  return g;
}

std::string GridBytes(const TReliefGrid& g) {
  std::string bytes(reinterpret_cast<const char*>(&g.header), sizeof g.header);
  for (const auto& row : g.rows16) bytes.append(reinterpret_cast<const char*>(row.data()), row.size() * 2);
  return bytes;
}

// Depth below the top (9 mm) at which a plateau's cells stop reaching.
bool PlateauReaches(const TPlateau& p, double depth) { return 9.0 - p.height <= depth + 1e-9; }

// Inside the plateau's cells (their squares of half a step round the centres).
bool OnPlateau(const TPlateau& p, double x, double y) {
  return x > (p.c0 - 0.5) * kStep && x < (p.c1 + 0.5) * kStep && y > (p.r0 - 0.5) * kStep &&
         y < (p.r1 + 0.5) * kStep;
}

bool PointInContour(const std::vector<TVectorRecord>& ring, double x, double y) {
  bool in = false;
  for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
    const double xi = ring[i].x, yi = ring[i].y, xj = ring[j].x, yj = ring[j].y;
    if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
  }
  return in;
}

// The contours of a path at one depth (3D points after a start).
std::vector<std::vector<TVectorRecord>> ContoursAtDepth(const std::vector<TVectorRecord>& path, double depth) {
  std::vector<std::vector<TVectorRecord>> out;
  for (const TVectorRecord& r : path) {
    if (r.type == kRecContourStart) out.emplace_back();
    if (r.type == kRec3DPoint && std::fabs(r.z - depth) < 1e-4 && !out.empty()) out.back().push_back(r);
  }
  std::erase_if(out, [](const auto& c) { return c.size() < 3; });
  return out;
}

TEST(SliceRaster, MarksTheCellsReachingTheLevelWithAMargin) {
  const TReliefGrid g = SteppedGrid();
  TSliceRaster r;
  ASSERT_TRUE(SliceReliefGrid(g, 4.0, false, r));  // height 5 and above
  EXPECT_EQ(r.width, 48);
  EXPECT_EQ(r.height, kCells + 2);
  EXPECT_EQ(r.setPixels, 14 * 10 + 10 * 12);
  auto pixel = [&](int x, int y) { return (r.bits[size_t(y * r.width / 8 + x / 8)] >> (7 - x % 8)) & 1; };
  // Cell (column 20, row 6 from the bottom) is pixel (21, 40 - 6).
  EXPECT_EQ(pixel(21, kCells - 6), 1);
  EXPECT_EQ(pixel(5, kCells - 4), 0);  // the 2 mm plateau does not reach
  for (int x = 0; x < r.width; ++x) EXPECT_EQ(pixel(x, 0) + pixel(x, r.height - 1), 0);
  // Absolute: the height -d.
  TSliceRaster a;
  ASSERT_TRUE(SliceReliefGrid(g, -1.0, true, a));
  EXPECT_EQ(a.setPixels, 10 * 10 + 14 * 10 + 10 * 12);
  // A depth beyond the range holds at the lowest cell: every cell.
  TSliceRaster all;
  ASSERT_TRUE(SliceReliefGrid(g, 1e6, false, all));
  EXPECT_EQ(all.setPixels, kCells * kCells);
  TReliefGrid none;
  EXPECT_FALSE(SliceReliefGrid(none, 1, false, all));
}

// A seeded random relief with rows of odd widths (the last raster byte part
// pad) cut at a table of depths, both ways; numpy thresholds the same cells
// (check_slice_masks.py) and compares every pixel and the count.
TEST(SliceRaster, PixelsEqualNumpyThresholdsOfARandomRelief) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("slice_masks_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::mt19937 random(147);
  std::vector<std::string> args;
  for (const int cols : {37, 8, 1}) {
    SCOPED_TRACE(cols);
    std::string cases, rasters, relief;
    TReliefGrid g;
    const int rows = 23;
    BuildReliefHeader(g.header, rows, uint16_t(cols), -250, 730, 0.5f, 0.5f, 0.01f, 0, 0, -2.5f, "R");
    relief.assign(reinterpret_cast<const char*>(&g.header), sizeof g.header);
    std::uniform_int_distribution<int> cell(-250, 730);
    for (int r = 0; r < rows; ++r) {
      g.rows16.emplace_back();
      for (int c = 0; c < cols; ++c) g.rows16.back().push_back(int16_t(cell(random)));
      relief.append(reinterpret_cast<const char*>(g.rows16.back().data()), size_t(cols) * 2);
    }
    const std::pair<double, bool> table[] = {{0, false},    {0.37, false}, {4.012, false}, {9.8, false},
                                             {100, false},  {-1, false},   {-3.123, true}, {0.3, true},
                                             {4.9, true},   {-9.0, true},  {50, true}};
    for (const auto& [depth, absolute] : table) {
      TSliceRaster raster;
      ASSERT_TRUE(SliceReliefGrid(g, depth, absolute, raster));
      const int32_t size[2] = {raster.width, raster.height};
      rasters.append(reinterpret_cast<const char*>(size), sizeof size);
      rasters.append(reinterpret_cast<const char*>(&raster.setPixels), sizeof raster.setPixels);
      rasters.append(reinterpret_cast<const char*>(raster.bits.data()), raster.bits.size());
      cases += (cases.empty() ? "" : ",") + std::to_string(depth) + (absolute ? ":1" : ":0");
    }
    const std::string name = (dir / ("R" + std::to_string(cols))).string();
    std::ofstream(name + ".TMR", std::ios::binary) << relief;
    std::ofstream(name + ".BIN", std::ios::binary) << rasters;
    args.insert(args.end(), {name + ".TMR", name + ".BIN", cases});
  }
  const torvtest::TContourCheck run = torvtest::RunPythonScript(
      std::string(TORV_SOURCE_DIR) + "/tests/relief_machining/check_slice_masks.py", args);
  EXPECT_EQ(run.exitCode, 0) << run.out;
  std::filesystem::remove_all(dir);
}

// The contours the raster tracer finds round the slice of g at 4 mm.
void TraceSliceAt4(const TReliefGrid& g, std::vector<TVectorRecord>& contours) {
  TSliceRaster r;
  ASSERT_TRUE(SliceReliefGrid(g, 4.0, false, r));
  InstallReliefHooks();  // the raster tracer, as the start connects it
  ASSERT_TRUE(TraceSliceRaster(g.header, r, contours));
}

TEST(SliceRaster, TracedContoursEncloseThePlateausAndStayOffThem) {
  const TReliefGrid g = SteppedGrid();
  std::vector<TVectorRecord> contours;
  ASSERT_NO_FATAL_FAILURE(TraceSliceAt4(g, contours));
  std::vector<TVectorRecord> path;
  WriteContoursAtDepth(contours, path, 4.0);
  const auto rings = ContoursAtDepth(path, 4.0);
  ASSERT_EQ(rings.size(), 2u);
  for (const TPlateau& p : {kPlateaus[1], kPlateaus[2]}) {
    const double cx = (p.c0 + p.c1) / 2.0 * kStep, cy = (p.r0 + p.r1) / 2.0 * kStep;
    int around = 0;
    for (const auto& ring : rings) around += PointInContour(ring, cx, cy);
    EXPECT_EQ(around, 1);
  }
  for (const TVectorRecord& v : path)
    for (const TPlateau& p : kPlateaus) EXPECT_FALSE(OnPlateau(p, v.x, v.y)) << v.x << " " << v.y;
  EXPECT_TRUE(PathClearsReliefAtDepth(g, false, path, 4.0));
  // The same path deeper than the 2 mm plateau's top would stand on it... not here:
  // a path across a plateau is caught.
  const std::vector<TVectorRecord> across = {{kRecContourStart, 0, 5, 0}, {kRec3DPoint, 19, 5, 4.0f}};
  EXPECT_FALSE(PathClearsReliefAtDepth(g, false, across, 4.5));
  EXPECT_TRUE(PathClearsReliefAtDepth(g, false, across, 4.0));  // the 5 mm plateau only touched
  EXPECT_TRUE(PathClearsReliefAtDepth(g, false, across, 1.0));
}

TEST(SliceRaster, PathsReachingFarBeyondTheReliefAreSampledOverItsCells) {
  // The line y = 5 crosses the 5 mm plateau: caught at 4.5, touched at 4.0,
  // whether its ends lie on the relief or a million kilometres off it.
  TReliefGrid g = SteppedGrid();
  const float far = 1e12f;
  const std::vector<std::vector<TVectorRecord>> lines = {
      {{kRecContourStart, 0, 5, 0}, {kRec3DPoint, 19, 5, 4.0f}},
      {{kRecContourStart, -far, 5, 0}, {kRec3DPoint, far, 5, 4.0f}},
      {{kRecContourStart, far, 5, 0}, {kRec3DPoint, 0, 5, 4.0f}},
      {{kRecContourStart, -far, 5, 0}, {kRec3DPoint, 19, 5, 4.0f}, {kRec3DPoint, 19, far, 4.0f}},
  };
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_FALSE(PathClearsReliefAtDepth(g, false, lines[i], 4.5)) << i;
    EXPECT_TRUE(PathClearsReliefAtDepth(g, false, lines[i], 4.0)) << i;
  }
  // Beside the relief there is no material, however far the path runs.
  const std::vector<TVectorRecord> beside = {{kRecContourStart, -far, -3, 0}, {kRec3DPoint, far, -3, 4.0f}};
  EXPECT_TRUE(PathClearsReliefAtDepth(g, false, beside, 4.5));
  // Rows a ten-billionth of a millimetre apart: the same line along row 10
  // takes its samples a quarter cell apart along the columns.
  g.header.stepY = 1e-10f;
  const std::vector<TVectorRecord> flat = {{kRecContourStart, 0, 1e-9f, 0}, {kRec3DPoint, 19, 1e-9f, 4.0f}};
  EXPECT_FALSE(PathClearsReliefAtDepth(g, false, flat, 4.5));
  EXPECT_TRUE(PathClearsReliefAtDepth(g, false, flat, 0.0));
}

TEST(SlicePaths, WriteAtDepthAndClamp) {
  std::vector<TVectorRecord> src = {{kRecContourStart, 1, 2, 7},   {kRecLinePoint, 3, 2, 0}, {kRecArc, 9, 9, 9},
                                    {kRecLinePoint, 30, -4, 0},    {kRecContourStart, 5, 5, 0},
                                    {kRecContourStart, 6, 6, 0},   {kRec3DPoint, 7, 6, 1}};
  std::vector<TVectorRecord> out;
  WriteContoursAtDepth(src, out, 2.5);
  ASSERT_EQ(out.size(), 7u);
  EXPECT_EQ(out[0].type, kRecContourStart);
  EXPECT_EQ(out[0].z, 0.0f);
  EXPECT_EQ(out[1].type, kRec3DPoint);
  EXPECT_EQ(out[1].x, 1.0f);
  for (size_t i = 1; i < out.size(); ++i)
    if (out[i].type == kRec3DPoint) {
      EXPECT_EQ(out[i].z, 2.5f);
    }
  EXPECT_EQ(out[4].x, 6.0f);  // the start without points left out
  ClampPathToBox(src, 0, 0, 10, 10);
  EXPECT_EQ(src[3].x, 10.0f);
  EXPECT_EQ(src[3].y, 0.0f);
  EXPECT_EQ(src[2].x, 9.0f);  // an arc record is not a point
}

TEST(SlicePaths, DepthPassesStepDownAndOffsetOnlyWhereClear) {
  const TReliefGrid g = SteppedGrid();
  std::vector<TVectorRecord> contours;
  ASSERT_NO_FATAL_FAILURE(TraceSliceAt4(g, contours));
  // Without flank: once at the depth.
  std::vector<TVectorRecord> once;
  AppendContoursWithDepthPasses(contours, once, 0.0, 4.0, 0.0, &g, false);
  std::vector<TVectorRecord> at;
  WriteContoursAtDepth(contours, at, 4.0);
  EXPECT_EQ(once.size(), at.size());
  // With flank 1: five passes 0.8 .. 4, each clear of the relief at its depth.
  std::vector<TVectorRecord> passes;
  AppendContoursWithDepthPasses(contours, passes, 1.0, 4.0, 0.0, &g, false);
  std::vector<double> depths;
  for (const TVectorRecord& v : passes)
    if (v.type == kRec3DPoint && (depths.empty() || std::fabs(depths.back() - v.z) > 1e-6)) depths.push_back(v.z);
  ASSERT_EQ(depths.size(), 5u);
  EXPECT_NEAR(depths.front(), 0.8, 1e-6);
  EXPECT_NEAR(depths.back(), 4.0, 1e-6);
  for (double e : depths) {
    std::vector<TVectorRecord> pass;
    for (const TVectorRecord& v : passes)
      if (v.type == kRecContourStart || (v.type == kRec3DPoint && std::fabs(v.z - e) < 1e-6)) pass.push_back(v);
    EXPECT_TRUE(PathClearsReliefAtDepth(g, false, pass, e)) << e;
  }
  // The shallowest pass lies outside the level's contour (offset outward).
  double minX = 1e9;
  for (const TVectorRecord& v : passes)
    if (v.type == kRec3DPoint && std::fabs(v.z - 0.8) < 1e-6) minX = std::min<double>(minX, v.x);
  double contourMinX = 1e9;
  for (const TVectorRecord& v : at) contourMinX = std::min<double>(contourMinX, v.x);
  EXPECT_LT(minX, contourMinX - 0.5);
  // Small steps: at least 0.05 deep.
  std::vector<TVectorRecord> thin;
  AppendContoursWithDepthPasses(contours, thin, 1.0, 4.1, 4.0, &g, false);
  EXPECT_EQ(thin.size(), 2 * at.size());
}

// --- whole runs --------------------------------------------------------------------------------

class SliceRunTest : public ReliefScreenTest {
 protected:
  void SetUp() override {
    ReliefScreenTest::SetUp();
    InstallReliefHooks();  // the raster tracer, as the start connects it
    grid_ = SteppedGrid();
    Put("RELAR1.TMR", GridBytes(grid_));
    run_.reliefName = "RELAR1.TMR";
    run_.pathName = "PLayer0.TMP";
    ComputeReliefHeaderBox(grid_.header, run_.low, run_.high, false);
    run_.low.z = 0;
    run_.high.z = 9;
    run_.levels = 3;
    run_.distance = 1.0;
    EmptyVectorFile("PLayer0.TMP");
  }
  // Every 3D point stays off the plateaus that reach above its depth and
  // inside the relief box widened by a cell.
  void ExpectSafe(const std::vector<TVectorRecord>& path) {
    for (const TVectorRecord& v : path) {
      if (v.type != kRec3DPoint) continue;
      EXPECT_GT(v.z, 0.0f);
      EXPECT_LE(v.z, 9.0f + 1e-4f);
      for (const TPlateau& p : kPlateaus)
        if (PlateauReaches(p, v.z)) {
          EXPECT_FALSE(OnPlateau(p, v.x, v.y)) << v.x << " " << v.y << " " << v.z;
        }
      EXPECT_GE(v.x, -kStep - 1e-3);
      EXPECT_LE(v.x, (kCells - 1) * kStep + kStep + 1e-3);
    }
  }
  TReliefGrid grid_;
  TSliceMillingRun run_;
};

TEST_F(SliceRunTest, OutlinesEncloseExactlyThePlateausReachingEachLevel) {
  run_.flankAngle = 90;
  EXPECT_EQ(MillReliefLayerOutlines(run_), 3);
  EXPECT_EQ(ErrorCode, 0);
  const std::vector<TVectorRecord> path = ReadAllVectorRecords("PLayer0.TMP");
  ExpectSafe(path);
  // Levels 3, 6, 9: the 9 mm plateau, then also 5 mm, then all three.
  const int expected[3] = {1, 2, 3};
  for (int k = 1; k <= 3; ++k) {
    const auto rings = ContoursAtDepth(path, 3.0 * k);
    EXPECT_EQ(int(rings.size()), expected[k - 1]) << k;
    for (const TPlateau& p : kPlateaus) {
      const double cx = (p.c0 + p.c1) / 2.0 * kStep, cy = (p.r0 + p.r1) / 2.0 * kStep;
      int around = 0;
      for (const auto& ring : rings) around += PointInContour(ring, cx, cy);
      EXPECT_EQ(around, PlateauReaches(p, 3.0 * k - 0.01) ? 1 : 0) << k;
    }
  }
}

TEST_F(SliceRunTest, FlankAngleZeroAndDepthRangeZero) {
  run_.flankAngle = 0;  // a stored 0: no offset, no division by zero
  EXPECT_EQ(MillReliefLayerOutlines(run_), 3);
  const std::vector<TVectorRecord> path = ReadAllVectorRecords("PLayer0.TMP");
  for (const TVectorRecord& v : path) EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
  ExpectSafe(path);
  EmptyVectorFile("PLayer0.TMP");
  run_.high.z = 0;
  EXPECT_EQ(MillReliefLayerOutlines(run_), 0);
  EXPECT_EQ(MillReliefBySlices(run_), 0);
  EXPECT_EQ(CountVectorRecordsQuiet("PLayer0.TMP"), 0);
}

TEST_F(SliceRunTest, ClearingModesStayOffThePlateausAndInsideTheBox) {
  for (const char mode : {'N', 'J', 'S'}) {
    SCOPED_TRACE(mode);
    EmptyVectorFile("PLayer0.TMP");
    ErrorCode = 0;
    run_.mode = mode;
    run_.flankAngle = 45;
    run_.allowance = 0.6;
    EXPECT_EQ(MillReliefBySlices(run_), 3);
    EXPECT_EQ(ErrorCode, 0);
    const std::vector<TVectorRecord> path = ReadAllVectorRecords("PLayer0.TMP");
    EXPECT_GT(path.size(), 20u);
    ExpectSafe(path);
    double deepest = 0;
    for (const TVectorRecord& v : path)
      if (v.type == kRec3DPoint) deepest = std::max<double>(deepest, v.z);
    EXPECT_NEAR(deepest, 9.0 - 0.6, 1e-4);
    if (mode == 'N') {
      // Hatch lines only where the relief lies below the level: the area
      // off the 9 mm plateau is cleared at level 1.
      int off = 0;
      for (const TVectorRecord& v : path)
        if (v.type == kRec3DPoint && std::fabs(v.z - 8.4 / 3) < 1e-4 && !OnPlateau(kPlateaus[2], v.x, v.y)) ++off;
      EXPECT_GT(off, 10);
    }
  }
}

// The steps of a clearing level: thinning keeps a square's corners only;
// the order takes the nearest path next and joins one within twice the
// distance, starting from the last path when backward; rounding replaces
// the inner corners by arcs that stay within the corner's reach.
TEST_F(SliceRunTest, LevelPathsThinnedOrderedAndRounded) {
  std::vector<TVectorRecord> square = {{kRecContourStart, 0, 0, 0}};
  const float corners[5][2] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}};
  for (int side = 0; side < 4; ++side)
    for (int k = 1; k <= 16; ++k) {
      const float t = float(k) / 16;
      square.push_back({kRecLinePoint, corners[side][0] + t * (corners[side + 1][0] - corners[side][0]),
                        corners[side][1] + t * (corners[side + 1][1] - corners[side][1]), 0});
    }
  ThinSliceContours(square, 0.25);
  ASSERT_EQ(square.size(), 5u);
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_FLOAT_EQ(square[i].x, corners[i][0]) << i;
    EXPECT_FLOAT_EQ(square[i].y, corners[i][1]) << i;
  }

  const auto line = [](float x0, float x1) {
    return std::vector<TVectorRecord>{{kRecContourStart, x0, 0, 0}, {kRecLinePoint, x1, 0, 0}};
  };
  const auto join = [](std::initializer_list<std::vector<TVectorRecord>> parts) {
    std::vector<TVectorRecord> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
  };
  const struct {
    const char* what;
    std::vector<TVectorRecord> pattern;
    bool backward;
    std::vector<float> xs;
    std::vector<uint8_t> types;
  } cases[] = {
      {"nearest next, the near one joined", join({line(0, 1), line(10, 11), line(2, 3)}), false,
       {0, 1, 2, 3, 10, 11}, {11, 10, 10, 10, 11, 10}},
      {"from the first path", join({line(0, 1), line(3, 2)}), false, {0, 1, 3, 2}, {11, 10, 10, 10}},
      {"from the last path when backward", join({line(0, 1), line(3, 2)}), true, {3, 2, 0, 1}, {11, 10, 10, 10}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<TVectorRecord> pattern = c.pattern;
    OrderSlicePattern(pattern, {}, c.backward, 1.0);
    ASSERT_EQ(pattern.size(), c.xs.size());
    for (size_t i = 0; i < pattern.size(); ++i) {
      EXPECT_FLOAT_EQ(pattern[i].x, c.xs[i]) << i;
      EXPECT_EQ(pattern[i].type, c.types[i]) << i;
    }
  }

  std::vector<TVectorRecord> path(square.begin(), square.end());
  RoundSliceCorners(path, 2.0);
  EXPECT_GT(path.size(), 5u);
  for (const TVectorRecord& v : path) {
    EXPECT_FALSE(v.x == 4 && v.y == 4) << "the corner at (4, 4) is rounded";
    EXPECT_TRUE(v.x >= -1e-4 && v.x <= 4 + 1e-4 && v.y >= -1e-4 && v.y <= 4 + 1e-4) << v.x << " " << v.y;
    // Within the corner's reach: no point moves farther from the square's
    // sides than r (1 - 1 / sqrt 2), r = 1.
    const double off = std::min({double(v.x), double(v.y), 4.0 - v.x, 4.0 - v.y});
    EXPECT_LE(off, 1 - 1 / std::sqrt(2.0) + 1e-3) << v.x << " " << v.y;
  }
}

TEST_F(SliceRunTest, MaterialRectangle) {
  TCellRect rect;
  ASSERT_TRUE(FindReliefMaterialRect("RELAR1.TMR", rect));
  EXPECT_EQ(rect.firstColumn, 4);
  EXPECT_EQ(rect.lastColumn, 33);
  EXPECT_EQ(rect.firstRow, kCells - 1 - 35);
  EXPECT_EQ(rect.lastRow, kCells - 1 - 4);
  TReliefGrid flat;
  BuildReliefHeader(flat.header, 4, 4, 0, 0, 1, 1, 0.01f, 0, 0, 0, "T");
  flat.rows16.assign(4, std::vector<int16_t>(4, 0));
  Put("FLAT.TMR", GridBytes(flat));
  ASSERT_TRUE(FindReliefMaterialRect("FLAT.TMR", rect));
  EXPECT_TRUE(rect.Empty());
  EXPECT_FALSE(FindReliefMaterialRect("MISSING.TMR", rect));
}

// The laser's widening in memory is the widening service's file cell for
// cell: square cells get two repeated edge cells for a border of two Y
// steps, cells twice as wide as high one; the origin moves out by as many
// steps. A grid without rows stays as it was.
TEST_F(SliceRunTest, WideningInMemoryMatchesTheWideningService) {
  struct TCase {
    float stepX, stepY;
    int32_t cells;
  };
  for (const TCase& c : {TCase{0.25f, 0.25f, 2}, TCase{0.5f, 0.25f, 1}, TCase{0.1f, 0.3f, 6}}) {
    SCOPED_TRACE(c.stepX);
    TReliefGrid g;
    BuildReliefHeader(g.header, 4, 5, 0, 900, c.stepX, c.stepY, 0.01f, 1.5f, -2.0f, 0, "T");
    g.rows16.assign(4, std::vector<int16_t>(5, 0));
    for (int r = 0; r < 4; ++r)
      for (int k = 0; k < 5; ++k) g.rows16[size_t(r)][size_t(k)] = int16_t(100 * r + 10 * k + 1);
    Put("SMALL.TMR", GridBytes(g));
    WidenRelief16File("SMALL.TMR", "WIDE.TMR", 'J', 2 * c.stepY, 0);
    ASSERT_EQ(TakeCompensationResult(), 0);
    TReliefGrid expected;
    ASSERT_TRUE(LoadSlicingRelief("WIDE.TMR", expected));
    ASSERT_TRUE(WidenSliceReliefByEdgeCells(g, 2.0 * c.stepY));
    EXPECT_EQ(g.header.rows, 4 + 2 * c.cells);
    EXPECT_EQ(g.header.cellsPerRow, 5 + 2 * c.cells);
    EXPECT_EQ(g.header.rows, expected.header.rows);
    EXPECT_EQ(g.header.cellsPerRow, expected.header.cellsPerRow);
    EXPECT_FLOAT_EQ(g.header.originX, 1.5f - c.cells * c.stepX);
    EXPECT_FLOAT_EQ(g.header.originY, -2.0f - c.cells * c.stepY);
    EXPECT_FLOAT_EQ(g.header.originX, expected.header.originX);
    EXPECT_FLOAT_EQ(g.header.originY, expected.header.originY);
    EXPECT_EQ(g.rows16, expected.rows16);
    // The corner cells repeat the relief's corners.
    EXPECT_EQ(g.rows16.front().front(), 1);
    EXPECT_EQ(g.rows16.back().back(), 341);
  }
  TReliefGrid empty;
  EXPECT_FALSE(WidenSliceReliefByEdgeCells(empty, 0.5));
}

// Each level's paths are drawn in colour 13 as the level is written, by
// both generators: the middle of every stretch between two 3D points of
// the path file reads back colour 13 on the screen (a palette of 256
// distinct colours).
TEST_F(SliceRunTest, LevelPathsAreDrawnAsTheyAreWritten) {
  uint8_t rgb[768];
  for (int i = 0; i < 256; ++i) rgb[3 * i] = uint8_t(i), rgb[3 * i + 1] = uint8_t(255 - i), rgb[3 * i + 2] = 128;
  LoadPaletteEntries(rgb, 0, 256);
  uitest::UseTwoPixelWorldView();
  for (const char mode : {'N', 'O'}) {
    SCOPED_TRACE(mode);
    ClearGraphicWindow();
    EmptyVectorFile("PLayer0.TMP");
    run_.mode = 'N';
    if (mode == 'N') {
      ASSERT_EQ(MillReliefBySlices(run_), 3);
    } else {
      ASSERT_EQ(MillReliefLayerOutlines(run_), 3);
    }
    const std::vector<TVectorRecord> r = ReadAllVectorRecords("PLayer0.TMP");
    int samples = 0, drawn = 0;
    for (size_t i = 1; i < r.size(); ++i) {
      if (r[i].type != kRec3DPoint || r[i - 1].type != kRec3DPoint) continue;
      int16_t sx = 0, sy = 0;
      WorldToScreen((r[i - 1].x + r[i].x) / 2, (r[i - 1].y + r[i].y) / 2, sx, sy);
      ++samples;
      drawn += GetScreenPixelIndex(sx, sy) == kSliceColour;
    }
    EXPECT_GT(samples, 50);
    EXPECT_GE(drawn, samples * 95 / 100) << drawn << " of " << samples;
  }
}

}  // namespace

}  // namespace raster_slices_test

// The draft angle's base: the base cells one depth lower and the raised
// cells where they were (within the new Z unit), whatever the Z origin;
// cells without height kept; a range too wide for 16 bits saturates above
// "no height" instead of wrapping; a short relief writes nothing. The shape
// check passes a block on its base and refuses a bowl, a ramp and a relief
// of two columns. The walls lean in under the cone and nothing rises. The
// foot gets a chamfer skirt along its outline, with and without border.
#include "relief/machining/relief_draft_angle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "model/vector_store.h"
#include "raster/raster_tracing.h"
#include "relief/editing/relief_border.h"
#include "relief/machining/tool_compensation.h"
#include "relief/editing/relief_slicing.h"
#include "relief/core/current_relief.h"

#include "relief_core/relief_test_support.h"

namespace relief_draft_angle_test {

namespace {

using DraftAngleTest = relieftest::ReliefSettingsTest;

// 10 rows x 12 cells: a flat base at value base, a block of value top on
// rows 3..6, columns 3..8.
std::vector<int16_t> BlockOnBase(int16_t base, int16_t top) {
  std::vector<int16_t> cells(120, base);
  for (int r = 3; r <= 6; ++r)
    for (int c = 3; c <= 8; ++c) cells[size_t(r * 12 + c)] = top;
  return cells;
}

TEST_F(DraftAngleTest, TheBaseGoesDownByTheDepthAndTheBlockStays) {
  struct TCase {
    const char* what;
    float originZ, depth;
    int16_t base, top;
  } cases[] = {
      {"block on a base at 0", 0, 1.0f, 0, 500},
      {"a Z origin besides", 7.5f, 1.0f, 0, 500},
      {"a base above cell 0", -3.0f, 2.5f, 100, 900},
      {"a deep base", 0, 100.0f, 0, 500},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    const TReliefHeader h = relieftest::Header16(10, 12, 0.01f, c.base, c.top, 10, 20, c.originZ);
    std::vector<int16_t> in = BlockOnBase(c.base, c.top);
    in[5] = kNoHeightCell;
    Put("IN.TMR", relieftest::Bytes(h, in));
    ASSERT_TRUE(DeepenReliefBase("IN.TMR", "OUT.TMR", c.depth));
    TReliefHeader o{};
    const std::vector<int16_t> out = Cells("OUT.TMR", o);
    ASSERT_EQ(out.size(), in.size());
    int16_t lowest = 32767, highest = -32767;
    for (size_t i = 0; i < in.size(); ++i) {
      if (in[i] == kNoHeightCell) {
        EXPECT_EQ(out[i], kNoHeightCell);
        continue;
      }
      const double before = in[i] * double(h.zUnit) + h.originZ;
      const double after = out[i] * double(o.zUnit) + o.originZ;
      const double want = in[i] == c.base ? before - c.depth : before;
      EXPECT_NEAR(after, want, o.zUnit / 2 + 1e-6) << i;
      lowest = std::min(lowest, out[i]);
      highest = std::max(highest, out[i]);
    }
    EXPECT_EQ(o.lowestCell, lowest);
    EXPECT_EQ(o.highestCell, highest);
    EXPECT_EQ(o.rows, h.rows);
    EXPECT_FLOAT_EQ(o.originX, h.originX);
  }
}

TEST_F(DraftAngleTest, ARangeTooWideSaturatesAboveNoHeight) {
  // Heights -35000 .. 35000 mm: the new Z unit is 1 mm, the cells would
  // reach -35001; they stop at -32766 and never wrap or become "no height".
  std::vector<int16_t> cells(4 * 4);
  for (size_t i = 0; i < cells.size(); ++i) cells[i] = int16_t(-7000 + int(i) * 14000 / 15);
  const TReliefHeader h = relieftest::Header16(4, 4, 5.0f, -7000, 7000);
  Put("IN.TMR", relieftest::Bytes(h, cells));
  ASSERT_TRUE(DeepenReliefBase("IN.TMR", "OUT.TMR", 1.0f));
  TReliefHeader o{};
  const std::vector<int16_t> out = Cells("OUT.TMR", o);
  ASSERT_EQ(out.size(), cells.size());
  EXPECT_EQ(out.front(), -32766);
  EXPECT_EQ(out.back(), 32767);
  for (size_t i = 1; i < out.size(); ++i) EXPECT_GE(out[i], out[i - 1]) << i;  // order kept: no wrap
  EXPECT_EQ(o.lowestCell, -32766);
}

TEST_F(DraftAngleTest, AShortReliefWritesNothing) {
  const std::string bytes = relieftest::Bytes(relieftest::Header16(10, 12, 0.01f, 0, 500), BlockOnBase(0, 500));
  Put("IN.TMR", bytes.substr(0, bytes.size() - 2));
  EXPECT_FALSE(DeepenReliefBase("IN.TMR", "OUT.TMR", 1.0f));
  EXPECT_FALSE(Exists("OUT.TMR"));
  EXPECT_FALSE(DeepenReliefBase("NONE.TMR", "OUT.TMR", 1.0f));
}

TEST_F(DraftAngleTest, TheShapeCheck) {
  std::vector<int16_t> bowl(120, 500), ramp(120);
  for (int r = 3; r <= 6; ++r)
    for (int c = 3; c <= 8; ++c) bowl[size_t(r * 12 + c)] = 0;
  for (int i = 0; i < 120; ++i) ramp[size_t(i)] = int16_t((i % 12) * 40);
  struct TCase {
    const char* what;
    int rows, cols;
    std::vector<int16_t> cells;
    bool passes;
  } cases[] = {
      {"a block on its base", 10, 12, BlockOnBase(0, 500), true},
      {"a bowl: the edges are high", 10, 12, bowl, false},
      {"a ramp rising to its last cell", 10, 12, ramp, false},
      {"two columns score 1 a row", 10, 2, std::vector<int16_t>(20, 0), false},
  };
  for (const TCase& c : cases) {
    int16_t low = 32767, high = -32767;
    for (int16_t v : c.cells) low = std::min(low, v), high = std::max(high, v);
    Put("R.TMR", relieftest::Bytes(relieftest::Header16(c.rows, c.cols, 0.01f, low, high), c.cells));
    EXPECT_EQ(CheckReliefStandsOnBase("R.TMR"), c.passes) << c.what;
  }
  EXPECT_FALSE(CheckReliefStandsOnBase("NONE.TMR"));
}

TEST_F(DraftAngleTest, TheWallsLeanInAndNothingRises) {
  // A block 5 mm high, 3 x 2 mm, on a flat base, 0.1 mm cells. The mirrored
  // block is a pit whose bottom a cone of 10 degrees reaches only
  // tan-distance from its rim: mirrored back, the top's edge comes down and
  // the top's middle (1 mm from every wall or more, deeper than 5 mm of cone) stays.
  std::vector<int16_t> cells(30 * 40, 0);
  for (int r = 5; r < 25; ++r)
    for (int c = 5; c < 35; ++c) cells[size_t(r * 40 + c)] = 500;
  TReliefHeader h = relieftest::Header16(30, 40, 0.01f, 0, 500, 0, 0);
  h.stepX = h.stepY = 0.1f;
  Put(CurrentReliefName, relieftest::Bytes(h, cells));
  ASSERT_TRUE(DraftReliefWalls(10.0f, 2));
  TReliefHeader o{};
  const std::vector<int16_t> out = Cells(CurrentReliefName, o);
  ASSERT_EQ(out.size(), cells.size());
  const auto height = [&](size_t i) { return out[i] * double(o.zUnit) + o.originZ; };
  for (size_t i = 0; i < out.size(); ++i) {
    EXPECT_LE(height(i), cells[i] * 0.01 + 0.01) << i;  // nothing rises
    EXPECT_GE(height(i), -0.01) << i;                   // nothing below the base
  }
  EXPECT_NEAR(height(15 * 40 + 20), 5.0, 0.01);
  EXPECT_LT(height(15 * 40 + 5), 1.5);  // the edge, 0.1 mm from the wall: the cone reaches 0.57 mm
  EXPECT_GT(height(15 * 40 + 7), height(15 * 40 + 5));  // rising inwards
}

// Distance from (x, y) to the nearest segment of the records' polylines.
double DistanceToOutline(const std::vector<TVectorRecord>& r, double x, double y) {
  double best = 1e9;
  for (size_t i = 1; i < r.size(); ++i) {
    if (r[i].type == kRecContourStart) continue;
    const double ax = r[i - 1].x, ay = r[i - 1].y, dx = r[i].x - ax, dy = r[i].y - ay;
    const double l2 = dx * dx + dy * dy;
    const double t = l2 > 0 ? std::clamp(((x - ax) * dx + (y - ay) * dy) / l2, 0.0, 1.0) : 0.0;
    best = std::min(best, std::hypot(x - ax - t * dx, y - ay - t * dy));
  }
  return best;
}

TEST_F(DraftAngleTest, TheFootGetsASkirtFallingOutwardAtTheAngle) {
  // A deepened block: 6 mm on a base at 0, 0.25 mm cells, rows 8..15 and
  // columns 10..21 of 24 x 32. The outline one unit above the base runs round
  // the block; the chamfer of depth 1 at 45 degrees is 1 mm high on it and
  // 0 at 1 mm out, kept where it rises above the relief. With the border
  // the relief first grows by the draft's width, 1 mm (4 cells) a side.
  // The tracer and the widening reach the command through hooks, as at start.
  const TSliceRasterPasses savedPasses = SliceRasterPasses;
  const TReliefWidenServices savedWiden = ReliefWidenServices;
  SliceRasterPasses.edgeSearch = [](const std::string& output, float xs, float ys, float xo, float yo) {
    RunRasterEdgeSearch(1, 0, 0, output, xs, ys, xo, yo);
  };
  ReliefWidenServices.widen16 = WidenRelief16File;
  ReliefWidenServices.widenFloat = WidenFloatReliefFile;
  std::vector<int16_t> cells(24 * 32, 0);
  for (int r = 8; r <= 15; ++r)
    for (int c = 10; c <= 21; ++c) cells[size_t(r * 32 + c)] = 600;
  TReliefHeader h = relieftest::Header16(24, 32, 0.01f, 0, 600, 0, 0);
  h.stepX = h.stepY = 0.25f;
  for (const bool border : {false, true}) {
    SCOPED_TRACE(border ? "border" : "no border");
    Put(CurrentReliefName, relieftest::Bytes(h, cells));
    ASSERT_TRUE(MakeDraftBaseContour(45.0f, 1.0f, border));
    EXPECT_FALSE(Exists("#Schraeg.LG1"));
    const std::string store = Get(kVectorStoreName);
    std::vector<TVectorRecord> outline(store.size() / sizeof(TVectorRecord));
    std::memcpy(outline.data(), store.data(), outline.size() * sizeof(TVectorRecord));
    ASSERT_GE(outline.size(), 4u);
    TReliefHeader o{};
    const std::vector<int16_t> out = Cells(CurrentReliefName, o);
    const int grow = border ? 4 : 0, rows = 24 + 2 * grow, cols = 32 + 2 * grow;
    ASSERT_EQ(o.rows, rows);
    ASSERT_EQ(o.cellsPerRow, cols);
    ASSERT_EQ(out.size(), size_t(rows) * size_t(cols));
    int raised = 0;
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c) {
        const int sr = r - grow, sc = c - grow;
        const bool inside = sr >= 0 && sr < 24 && sc >= 0 && sc < 32;
        const int16_t was = inside ? cells[size_t(sr * 32 + sc)] : 0;
        const double d = DistanceToOutline(outline, o.originX + c * 0.25, o.originY + (rows - 1 - r) * 0.25);
        const int16_t skirt = int16_t(std::lround(std::max(0.0, 1.0 - d) * 100));
        const int16_t got = out[size_t(r * cols + c)];
        ASSERT_NEAR(got, std::max(was, skirt), 1) << "row " << r << " column " << c;
        raised += got > was;
      }
    EXPECT_GT(raised, 2 * (12 + 8));  // at least a ring round the block
  }
  SliceRasterPasses = savedPasses;
  ReliefWidenServices = savedWiden;
}

}  // namespace

}  // namespace relief_draft_angle_test

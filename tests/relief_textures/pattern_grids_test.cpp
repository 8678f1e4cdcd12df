// The placement grids: hatch kinds and grid points rebuilt by numpy
// (check_patterns.py: regular, growing, random, shifted and turned grids),
// what each hatch kind adds, growth factors doubling the distances, seeds
// repeating or differing, factors below 1, refused inputs, the turn, and
// the star and triangle outlines.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "frame/math_constants.h"
#include "relief/textures/pattern_grids.h"
#include "relief/textures/woven_grid_paths.h"
#include "support/contour_checker.h"

namespace pattern_grids_test {

namespace {

// The corners must come lower left first, then upper right. The record types mark which is which,
// and z is left out, so it is zero.
TExtentsPair Box(float x1, float y1, float x2, float y2) {
  return {{kRecMinCorner, x1, y1}, {kRecMaxCorner, x2, y2}};
}

// Takes the angle in degrees and stores it in radians. Offsets and z keep the defaults of the
// parameter struct, so a test that needs them sets them on the returned value.
TPatternGridParams Grid(int32_t kind, float sx, float sy, float fx = 1, float fy = 1, int32_t seed = 0,
                        float angleDegrees = 0) {
  TPatternGridParams p;
  p.kind = kind;
  p.spacingX = sx;
  p.spacingY = sy;
  p.factorX = fx;
  p.factorY = fy;
  p.seed = seed;
  p.angle = float(angleDegrees * kDegree);
  return p;
}

// A refusal fails the calling test here, yet the records are still returned. An empty result
// therefore passes only when the builder reports success, which is how kinds outside 1..8 are
// checked below.
std::vector<TVectorRecord> Hatch(const TPatternGridParams& p, const TExtentsPair& box = Box(0, 0, 60, 30)) {
  std::vector<TVectorRecord> r;
  EXPECT_TRUE(BuildHatchLines(r, box, p));
  return r;
}
// Same contract as Hatch: use it only for grids that must be built. Tests of refused input call
// the builders directly.
std::vector<TVectorRecord> Points(const TPatternGridParams& p, const TExtentsPair& box = Box(0, 0, 60, 30)) {
  std::vector<TVectorRecord> r;
  EXPECT_TRUE(BuildPointGrid(r, box, p));
  return r;
}

// The lines as (start, end) pairs; every start must be followed by points.
struct TLine {
  TVectorRecord start, end;
  // Counts the records after the start, without the start itself: 1 for a straight line, more for
  // a sampled wave.
  int points = 0;
};
// Both start types open a line. Records ahead of the first start belong to no line and are
// dropped; a start with nothing after it keeps points 0 and an end equal to its start.
std::vector<TLine> Lines(const std::vector<TVectorRecord>& r) {
  std::vector<TLine> lines;
  for (const TVectorRecord& rec : r) {
    if (rec.type == kRecContourStart || rec.type == kRecAltContourStart) {
      lines.push_back({rec, rec, 0});
    } else if (!lines.empty()) {
      // Overwritten by each following record, so the last one before the next start remains as the
      // end.
      lines.back().end = rec;
      ++lines.back().points;
    }
  }
  return lines;
}

// Compares type and coordinates exactly, without tolerance: a repeated pattern must come out
// identical, not merely close.
bool SameRecords(const std::vector<TVectorRecord>& a, const std::vector<TVectorRecord>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].type != b[i].type || a[i].x != b[i].x || a[i].y != b[i].y || a[i].z != b[i].z) return false;
  return true;
}

TEST(PatternGrids, NumpyRebuildsHatchAndPointGrids) {
  const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "pattern_grids_numpy";
  std::filesystem::create_directories(dir);
  struct TCase {
    const char* builder;
    int32_t kind;
    float sx, sy, fx, fy;
    int32_t seed;
    // The angle is in degrees, for Grid as well as for the script, which receives the same number.
    float angle, offX, offY, z;
  };
  const TCase cases[] = {
      {"hatch", 1, 10, 10, 1, 1, 0, 0, 0, 0, 0},      {"hatch", 2, 10, 10, 1, 1, 0, 0, 0, 0, 0},
      {"hatch", 5, 10, 10, 1, 1, 0, 0, 0, 0, 0},      {"hatch", 7, 10, 10, 1, 1, 0, 0, 0, 0, 1.5f},
      {"hatch", 6, 8, 6, 1.5f, 1.2f, 0, 0, 2, -1, 0}, {"hatch", 4, 7, 9, 2, 2, 5, 0, 0, 0, 0},
      {"hatch", 3, 10, 10, 3, 3, 5, 30, 0, 0, 0},     {"hatch", 8, 9, 11, 1, 1, 0, -45, 3, 2, 2.5f},
      {"hatch", 5, 6, 6, 1.5f, 1.5f, 9, 120, 0, 0, 0}, {"points", 1, 10, 10, 1, 1, 0, 0, 0, 0, 0},
      {"points", 34, 10, 10, 1, 1, 0, 0, 0, 0, 0},    {"points", 10, 8, 7, 2, 1.5f, 0, 15, 1, 1, 0},
      {"points", 37, 10, 10, 2, 2, 7, 0, 0, 0, 0},    {"points", 12, 5, 6, 1, 1, 3, -30, -2, 3, 0},
  };
  // The box lies off the origin, so a grid laid out from (0, 0) instead of from the box's corners
  // would not match. The same four numbers stand as text in the format string below and must be
  // changed together with these.
  const TExtentsPair box = Box(-5, 2, 55, 33);
  std::vector<std::string> args;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const TCase& c = cases[i];
    TPatternGridParams p = Grid(c.kind, c.sx, c.sy, c.fx, c.fy, c.seed, c.angle);
    p.offsetX = c.offX;
    p.offsetY = c.offY;
    p.z = c.z;
    std::vector<TVectorRecord> r;
    const bool hatch = std::string(c.builder) == "hatch";
    ASSERT_TRUE(hatch ? BuildHatchLines(r, box, p) : BuildPointGrid(r, box, p)) << i;
    // Without this a builder that produced nothing would hand the script an empty file to compare.
    ASSERT_FALSE(r.empty()) << i;
    const std::filesystem::path file = dir / ("CASE" + std::to_string(i) + ".VEC");
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the script reads the file. The records are written as they lie in memory.
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(r.data()), std::streamsize(r.size() * sizeof(TVectorRecord)));
    char line[400];
    std::snprintf(line, sizeof line, "%s,%d,%g,%g,%g,%g,%d,%g,%g,%g,%g,-5,2,55,33,%s", c.builder, c.kind, c.sx, c.sy,
                  c.fx, c.fy, c.seed, c.angle, c.offX, c.offY, c.z, file.string().c_str());
    args.push_back(line);
  }
  const std::string script =
      (std::filesystem::path(TORV_SOURCE_DIR) / "tests" / "relief_textures" / "check_patterns.py").string();
  // The script runs once for all cases, one argument per case, and its output becomes the failure
  // message.
  const torvtest::TContourCheck run = torvtest::RunPythonScript(script, args);
  EXPECT_EQ(run.exitCode, 0) << run.out;
}

// Kind: which lines it adds (h horizontal, v vertical; straight, wave or
// raised at z).
TEST(PatternGrids, EachHatchKindAddsItsLines) {
  struct TKindRow {
    int32_t kind;
    int hStraight, hWave, hRaised, vStraight, vWave, vRaised;
  };
  // Box 60 x 30, spacing 10: rows at 25, 15, 5, -5 (4), columns at 5 .. 65 (7).
  const TKindRow rows[] = {
      {1, 4, 0, 0, 0, 0, 0}, {2, 0, 0, 0, 7, 0, 0}, {3, 4, 0, 0, 7, 0, 0}, {4, 0, 4, 0, 0, 0, 0},
      {5, 0, 0, 0, 0, 7, 0}, {6, 0, 4, 0, 0, 7, 0}, {7, 0, 0, 4, 7, 0, 0}, {8, 4, 0, 0, 0, 0, 7},
  };
  for (const TKindRow& k : rows) {
    TPatternGridParams p = Grid(k.kind, 10, 10);
    // Set for each kind, also for those without raised lines, so that a z leaking into ordinary
    // lines is noticed: those must stay at 0.
    p.z = 2.5f;
    int hs = 0, hw = 0, hr = 0, vs = 0, vw = 0, vr = 0;
    for (const TLine& l : Lines(Hatch(p))) {
      const bool raised = l.start.type == kRecAltContourStart;
      EXPECT_EQ(l.start.z, raised ? 2.5f : 0.0f) << k.kind;
      const bool wave = l.points > 1;
      // An exact comparison is enough for waves too, since each half-wave ends back on its line.
      // For kind 4 the last sample has the start's y again, so the line counts as horizontal.
      if (l.start.y == l.end.y) {
        (raised ? hr : wave ? hw : hs)++;
        // Horizontal lines begin at the left edge of the box, vertical ones at its top, y = 30.
        EXPECT_FLOAT_EQ(l.start.x, 0) << k.kind;
      } else {
        // A line that keeps neither its x nor its y fits no column of the table, so the test stops
        // instead of counting it as vertical.
        ASSERT_EQ(l.start.x, l.end.x) << k.kind;
        (raised ? vr : wave ? vw : vs)++;
        EXPECT_FLOAT_EQ(l.start.y, 30) << k.kind;
      }
    }
    // All six counts are compared, zeros included, so a line of the wrong sort is found as well as
    // a missing one.
    EXPECT_EQ(hs, k.hStraight) << k.kind;
    EXPECT_EQ(hw, k.hWave) << k.kind;
    EXPECT_EQ(hr, k.hRaised) << k.kind;
    EXPECT_EQ(vs, k.vStraight) << k.kind;
    EXPECT_EQ(vw, k.vWave) << k.kind;
    EXPECT_EQ(vr, k.vRaised) << k.kind;
  }
  // Kinds outside 1..8 add nothing.
  for (int32_t kind : {0, 9, -1}) EXPECT_TRUE(Hatch(Grid(kind, 10, 10)).empty()) << kind;
}

TEST(PatternGrids, AWaveSwingsHalfASpacingAboutItsLine) {
  // The spacings differ to show which one sets what: 10 along the row is the length of a
  // half-wave, 8 between rows sets the swing. The control point lies 8 / 2 = 4 off the line and
  // has weight 2 * 0.5 * 0.5 = 0.5 at the middle, hence a peak of 2.
  const std::vector<TLine> lines = Lines(Hatch(Grid(4, 10, 8)));
  ASSERT_FALSE(lines.empty());
  std::vector<TVectorRecord> r = Hatch(Grid(4, 10, 8));
  const float y = lines[0].start.y;
  float lo = y, hi = y;
  // Record 0 is the start. The loop ends at the next line's start, so only the first wave is
  // measured.
  for (size_t i = 1; i < r.size() && r[i].type == kRecLinePoint; ++i) {
    lo = std::min(lo, float(r[i].y));
    hi = std::max(hi, float(r[i].y));
  }
  // A quadratic Bezier with its control point 4 off reaches 2 at its middle.
  EXPECT_NEAR(hi - y, 2, 1e-4);
  // The lower peak comes from a neighbouring half-wave, which swings to the other side.
  EXPECT_NEAR(y - lo, 2, 1e-4);
  // The first half-wave ends after one spacing, 10 samples.
  EXPECT_FLOAT_EQ(r[10].x, 10);
  EXPECT_FLOAT_EQ(r[10].y, y);
}

TEST(PatternGrids, FactorTwoDoublesEachNextDistance) {
  // Hatch kind 3: row distances 10, 20, 40; column distances 10, 20, 40, 80.
  std::vector<float> ys, xs;
  for (const TLine& l : Lines(Hatch(Grid(3, 10, 10, 2, 2), Box(0, 0, 200, 100))))
    (l.start.y == l.end.y ? ys : xs).push_back(l.start.y == l.end.y ? float(l.start.y) : float(l.start.x));
  // One comparison needs three neighbouring lines; with fewer the loops below would check nothing
  // and still pass.
  ASSERT_GE(ys.size(), 3u);
  ASSERT_GE(xs.size(), 4u);
  // Rows run downwards from the top of the box, so the differences are taken the other way round
  // than for the columns.
  for (size_t i = 1; i + 1 < ys.size(); ++i) EXPECT_FLOAT_EQ(ys[i] - ys[i + 1], 2 * (ys[i - 1] - ys[i])) << i;
  for (size_t i = 1; i + 1 < xs.size(); ++i) EXPECT_FLOAT_EQ(xs[i + 1] - xs[i], 2 * (xs[i] - xs[i - 1])) << i;
  // Grid points: within the first row each next column distance doubles,
  // and each next row lies twice as far below.
  const std::vector<TVectorRecord> pts = Points(Grid(1, 10, 10, 2, 2), Box(0, 0, 200, 100));
  std::vector<float> rowYs;
  std::vector<float> firstRow;
  for (const TVectorRecord& r : pts) {
    // Relies on the points coming row by row and on a row's points sharing exactly the same y; a
    // changed y opens the next row.
    if (rowYs.empty() || rowYs.back() != r.y) rowYs.push_back(r.y);
    if (r.y == pts[0].y) firstRow.push_back(r.x);
  }
  ASSERT_GE(firstRow.size(), 4u);
  ASSERT_GE(rowYs.size(), 3u);
  // The first column lies half a spacing inside the left edge, 10 / 2 = 5; the factor acts only on
  // the distances after it.
  EXPECT_FLOAT_EQ(firstRow[0], 5);
  for (size_t i = 1; i + 1 < firstRow.size(); ++i)
    EXPECT_FLOAT_EQ(firstRow[i + 1] - firstRow[i], 2 * (firstRow[i] - firstRow[i - 1])) << i;
  for (size_t i = 1; i + 1 < rowYs.size(); ++i)
    EXPECT_FLOAT_EQ(rowYs[i] - rowYs[i + 1], 2 * (rowYs[i - 1] - rowYs[i])) << i;
}

TEST(PatternGrids, SeedZeroIsRegularAndASeedRepeatsItsPattern) {
  // Seed 0: every point on the regular 10 mm lattice.
  for (const TVectorRecord& r : Points(Grid(1, 10, 10))) {
    // The lattice is shifted by half a spacing, so 5 is taken off. Adding 1000 keeps the dividend
    // positive, because fmod keeps its sign: y = -5 gives 990, remainder 0.
    EXPECT_NEAR(std::fmod(r.x - 5 + 1000, 10.0), 0, 1e-4);
    EXPECT_NEAR(std::fmod(r.y - 5 + 1000, 10.0), 0, 1e-4);
  }
  for (int32_t kind : {3, 6}) {
    // Only the seed differs between the four patterns, so any difference comes from it. Seed 0
    // with the same factors is the regular growing grid.
    const std::vector<TVectorRecord> a = Hatch(Grid(kind, 10, 10, 2, 2, 5));
    EXPECT_TRUE(SameRecords(a, Hatch(Grid(kind, 10, 10, 2, 2, 5)))) << kind;
    EXPECT_FALSE(SameRecords(a, Hatch(Grid(kind, 10, 10, 2, 2, 6)))) << kind;
    EXPECT_FALSE(SameRecords(a, Hatch(Grid(kind, 10, 10, 2, 2, 0)))) << kind;
  }
  const std::vector<TVectorRecord> a = Points(Grid(1, 10, 10, 3, 3, 5));
  EXPECT_TRUE(SameRecords(a, Points(Grid(1, 10, 10, 3, 3, 5))));
  EXPECT_FALSE(SameRecords(a, Points(Grid(1, 10, 10, 3, 3, 6))));
}

TEST(PatternGrids, FactorsBelowOneCountAsOne) {
  // A shrinking step would never leave the box: the builders end, with the
  // grid of factor 1.
  for (const float f : {0.5f, 0.0f, -3.0f}) {
    // With factor 0.5 the steps 10, 5, 2.5 and so on add up to less than 20 and would never cross
    // a box 60 wide.
    EXPECT_TRUE(SameRecords(Hatch(Grid(3, 10, 10, f, f)), Hatch(Grid(3, 10, 10)))) << f;
    EXPECT_TRUE(SameRecords(Hatch(Grid(6, 10, 10, f, f)), Hatch(Grid(6, 10, 10)))) << f;
    EXPECT_TRUE(SameRecords(Points(Grid(1, 10, 10, f, f)), Points(Grid(1, 10, 10)))) << f;
  }
}

TEST(PatternGrids, InputsThatGiveNoGridBuildNothing) {
  const float inf = INFINITY, nan = NAN;
  struct TBad {
    const char* what;
    TPatternGridParams p;
    TExtentsPair box;
  };
  // NaN is not below 1 in any comparison, so it must be refused and not counted as factor 1 like
  // the small factors above.
  TPatternGridParams nanFactor = Grid(3, 10, 10, nan, 1);
  TPatternGridParams infOffset = Grid(3, 10, 10);
  infOffset.offsetY = inf;
  TPatternGridParams nanAngle = Grid(3, 10, 10);
  nanAngle.angle = nan;
  const TBad bad[] = {
      {"spacing 0", Grid(3, 0, 10), Box(0, 0, 60, 30)},
      {"negative spacing", Grid(3, 10, -1), Box(0, 0, 60, 30)},
      {"spacing not a number", Grid(3, nan, 10), Box(0, 0, 60, 30)},
      {"endless spacing", Grid(3, inf, 10), Box(0, 0, 60, 30)},
      {"factor not a number", nanFactor, Box(0, 0, 60, 30)},
      {"endless offset", infOffset, Box(0, 0, 60, 30)},
      {"angle not a number", nanAngle, Box(0, 0, 60, 30)},
      {"box beyond reach", Grid(3, 10, 10), Box(0, 0, 3e9f, 30)},
      {"box not a number", Grid(3, 10, 10), Box(nan, 0, 60, 30)},
      // A hundred million points, or waves: beyond the record limit.
      {"too many records", Grid(6, 0.01f, 0.01f), Box(0, 0, 100, 100)},
  };
  for (const TBad& b : bad) {
    // The vector starts with a leftover record, so the check for empty shows that a refusal also
    // clears the output.
    std::vector<TVectorRecord> r{TVectorRecord{kRecLinePoint, 1, 2, 3}};
    EXPECT_FALSE(BuildHatchLines(r, b.box, b.p)) << b.what;
    EXPECT_TRUE(r.empty()) << b.what;
    // Filled again, as the first builder has just emptied it.
    r.push_back(TVectorRecord{kRecLinePoint, 1, 2, 3});
    EXPECT_FALSE(BuildPointGrid(r, b.box, b.p)) << b.what;
    EXPECT_TRUE(r.empty()) << b.what;
  }
  // A random grid of factors 1 beyond the limit is refused alike.
  std::vector<TVectorRecord> r{TVectorRecord{kRecLinePoint, 1, 2, 3}};
  // 1000 / 0.2 gives 5000 steps each way, about 25 million points.
  EXPECT_FALSE(BuildPointGrid(r, Box(0, 0, 1000, 1000), Grid(1, 0.2f, 0.2f, 1, 1, 3)));
  EXPECT_TRUE(r.empty());
  // Past the 100,001 records of a fixed buffer the records grow: a regular
  // grid of 250,000 points is built whole.
  EXPECT_TRUE(BuildPointGrid(r, Box(0, 0, 50, 50), Grid(1, 0.1f, 0.1f)));
  // 50 / 0.1 makes 500 steps, and one more point ends each row and column, so 501 each way.
  EXPECT_EQ(r.size(), size_t(501 * 501));
}

TEST(PatternGrids, AngleZeroNeitherGrowsNorTurnsAndATurnCoversTheBox) {
  const std::vector<TLine> flat = Lines(Hatch(Grid(1, 10, 10)));
  ASSERT_EQ(flat.size(), 4u);
  // Half a spacing below the top edge: 30 - 5.
  EXPECT_FLOAT_EQ(flat[0].start.y, 25);
  EXPECT_FLOAT_EQ(flat[0].start.x, 0);
  // A straight line runs on one spacing past the right edge, 60 + 10.
  EXPECT_FLOAT_EQ(flat[0].end.x, 70);
  // Turned by 90 degrees the rows of kind 1 run vertically, and they still
  // cross the whole box: some line on each side of every x of the box.
  const std::vector<TLine> turned = Lines(Hatch(Grid(1, 10, 10, 1, 1, 0, 90)));
  ASSERT_FALSE(turned.empty());
  float lo = 1e9f, hi = -1e9f;
  for (const TLine& l : turned) {
    EXPECT_NEAR(l.start.x, l.end.x, 1e-3);
    // Turning may leave either end on top, so the higher and lower end are picked before they are
    // compared with the box's 30 and 0.
    EXPECT_GE(std::max(l.start.y, l.end.y), 30);
    EXPECT_LE(std::min(l.start.y, l.end.y), 0);
    lo = std::min(lo, float(l.start.x));
    hi = std::max(hi, float(l.start.x));
  }
  EXPECT_LE(lo, 0);
  EXPECT_GE(hi, 60);
  // Every point of a turned point grid's neighbourhood: a box point has a
  // grid point within one spacing diagonal.
  const std::vector<TVectorRecord> pts = Points(Grid(1, 10, 10, 1, 1, 0, 30));
  for (float x = 0; x <= 60; x += 7.5f)
    for (float y = 0; y <= 30; y += 7.5f) {
      double best = 1e9;
      for (const TVectorRecord& r : pts) best = std::min(best, std::hypot(double(r.x) - x, double(r.y) - y));
      // The place farthest from a 10 by 10 lattice is the centre of a cell, half a diagonal or
      // 7.071 from its corners; 7.08 leaves room for rounding. A gap in a corner of the box would
      // exceed it.
      EXPECT_LE(best, 7.08) << x << " " << y;
    }
}

TEST(PatternGrids, RotationTurnsOnlyPointRecords) {
  // The first four records have types that turn. The arc and the box corner at the end must stay,
  // though they lie at the same place as the first.
  std::vector<TVectorRecord> r = {{kRecContourStart, 1, 0, 0}, {kRecLinePoint, 0, 1, 0}, {kRec3DPoint, -1, 0, 5},
                                  {kRecAltContourStart, 0, -1, 5}, {kRecArc, 1, 0, 0}, {kRecMaxCorner, 1, 0, 0}};
  // A positive angle turns counterclockwise: (1, 0) goes to (0, 1).
  RotatePatternRecords(r.data(), int32_t(r.size()), TVectorRecord{kRecLinePoint, 0, 0, 0}, kPi / 2);
  const float want[4][2] = {{0, 1}, {-1, 0}, {0, -1}, {1, 0}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(r[size_t(i)].x, want[i][0], 1e-6) << i;
    EXPECT_NEAR(r[size_t(i)].y, want[i][1], 1e-6) << i;
  }
  EXPECT_EQ(r[2].z, 5.0f);
  for (size_t i = 4; i < 6; ++i) {
    EXPECT_EQ(r[i].x, 1.0f) << i;
    EXPECT_EQ(r[i].y, 0.0f) << i;
  }
  TExtentsPair box = Box(0, 0, 4, 2);
  // The arguments are the angle, then the margin added on each side.
  GrowAndTurnBox(box, 0, 1);
  EXPECT_FLOAT_EQ(box.minCorner.x, -1);
  EXPECT_FLOAT_EQ(box.maxCorner.y, 3);
  box = Box(0, 0, 4, 2);
  // The half sizes 2 and 1 change places about the centre, giving x from 2 - 1 to 2 + 1 and y from
  // 1 - 2 to 1 + 2.
  GrowAndTurnBox(box, kPi / 2, 0);  // turned about (2, 1): 2 wide, 4 high
  EXPECT_NEAR(box.minCorner.x, 1, 1e-5);
  EXPECT_NEAR(box.maxCorner.x, 3, 1e-5);
  EXPECT_NEAR(box.minCorner.y, -1, 1e-5);
  EXPECT_NEAR(box.maxCorner.y, 3, 1e-5);
}

TEST(PatternGrids, StarAndTriangleOutlines) {
  std::vector<TVectorRecord> star;
  // The centre is passed as y, then x: this star stands at (10, -3).
  BuildStarOutline(star, 2, 0.5f, -3, 10);
  ASSERT_EQ(star.size(), size_t(kStarOutlineRecords));
  EXPECT_EQ(star[0].type, kRecContourStart);
  EXPECT_FLOAT_EQ(star[0].x, 10 + 1.414f);
  EXPECT_FLOAT_EQ(star[0].y, -3);
  // The outline closes by repeating its start exactly, so no tolerance is allowed.
  EXPECT_EQ(star[16].x, star[0].x);
  EXPECT_EQ(star[16].y, star[0].y);
  std::set<std::pair<float, float>> corners;
  // Skipping the start loses no corner, since the last record has the same position; 16 different
  // positions also mean that none is doubled.
  for (size_t i = 1; i < star.size(); ++i) {
    EXPECT_EQ(star[i].type, kRecLinePoint);
    EXPECT_EQ(star[i].z, 0.5f);
    corners.insert({star[i].x, star[i].y});
  }
  EXPECT_EQ(corners.size(), 16u);
  std::vector<TVectorRecord> tri;
  BuildTriangleOutline(tri, kPi / 2, 1, 3, 0.25f, 5, 2);  // turned a quarter: apex to the left
  ASSERT_EQ(tri.size(), size_t(kTriangleOutlineRecords));
  EXPECT_EQ(tri[0].type, kRecContourStart);
  EXPECT_NEAR(tri[1].x, 2 - 3, 1e-5);
  EXPECT_NEAR(tri[1].y, 5, 1e-5);
  // Before the turn this corner lies 1 to the right of the centre and 0.8 below it; a quarter turn
  // takes (1, -0.8) to (0.8, 1). The apex goes from (0, 3) to (-3, 0) in the same way.
  EXPECT_NEAR(tri[0].x, 2 + 0.8, 1e-5);
  EXPECT_NEAR(tri[0].y, 5 + 1, 1e-5);
  EXPECT_EQ(tri[3].x, tri[0].x);
  EXPECT_EQ(tri[3].y, tri[0].y);
  for (const TVectorRecord& r : tri) EXPECT_EQ(r.z, 0.25f);
}

}  // namespace

}  // namespace pattern_grids_test

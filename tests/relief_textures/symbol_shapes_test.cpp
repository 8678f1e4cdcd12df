// The symbol shapes: the strokes, outlines and placement of the shape
// families, stroke and contour shapes stamped into a work buffer and
// recomputed by numpy (check_shapes.py), elements below the least size,
// and the solid shapes' footprints.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "frame/math_constants.h"
#include "relief/textures/ellipse_relief.h"
#include "relief/textures/symbol_shapes.h"
#include "relief_operations/stamp_test_support.h"
#include "support/arc_sampler.h"
#include "support/contour_checker.h"

namespace symbol_shapes_test {

namespace {

using TRecs = std::vector<TVectorRecord>;

// The unplaced records of one stroke shape, at angle 0 and scale 1. The numpy cases use them as
// the expected geometry too, passed through PlaceShapeRecords where the stamp turns or scales.
TRecs Strokes(int shape, float cx, float cy, float sx, float sy) {
  TRecs r;
  GenerateSymbolShape(shape, r, cx, cy, sx, sy);
  return r;
}
// Same role as Strokes for the contour shapes: rx and ry are the half sizes about the centre, and
// a refused shape comes back as an empty vector.
TRecs Outline(int shape, float cx, float cy, float rx, float ry) {
  TRecs r;
  BuildContourShape(shape, r, cx, cy, rx, ry);
  return r;
}
// Each stroke or outline opens with one start record, so the number of starts is the number of
// separate pieces.
int Starts(const TRecs& r) {
  int n = 0;
  for (const TVectorRecord& x : r) n += x.type == kRecContourStart;
  return n;
}
// Exact comparison on purpose: the last point has to repeat the first bit for bit. It suits a
// single outline only, since with several it would compare the first one's start with the last
// one's end.
bool Closed(const TRecs& r) { return !r.empty() && r.front().x == r.back().x && r.front().y == r.back().y; }

TEST(SymbolShapes, StrokeShapesByTheirRecords) {
  // Type 11 opens a stroke and 10 draws on to the next point; the numbers are spelled out so that
  // the table pins the stored values.
  struct TWant {
    uint8_t type;
    float x, y;
  };
  // End of a diagonal of half length 1 on either axis, so the diagonals are as long as the upright
  // and level strokes.
  const float h = float(1 / std::sqrt(2.0));
  // Shapes 1 to 5 take s as the half length, while the later ones double it first: shape 22 with s
  // 1.5 works on 3 and puts its points at a third of that, 1. The last three rows are numbers
  // without a shape and must give no records.
  const struct {
    int shape;
    float s;
    std::vector<TWant> want;
  } rows[] = {
      {5, 1, {{11, 1, 0}, {10, -1, 0}, {11, 0, 1}, {10, 0, -1}}},
      {1, 2, {{11, 2, 0}, {10, -2, 0}}},
      {2, 2, {{11, 0, 2}, {10, 0, -2}}},
      {3, 1, {{11, h, h}, {10, -h, -h}}},
      {4, 1, {{11, -h, h}, {10, h, -h}}},
      // Sizes doubled to 6, thirds of 6: a closed square of side 4.
      {18, 3, {{11, -2, 2}, {10, 2, 2}, {10, 2, -2}, {10, -2, -2}, {10, -2, 2}}},
      {20, 3, {{11, -2, 2}, {10, 2, 2}, {10, 2, -2}, {10, -2, -2}, {10, -2, 2}, {11, 0, 0}, {10, 0, 0}}},
      {22, 1.5f, {{11, -1, 1}, {10, 0, 0}, {10, 1, 1}, {11, 0, 0}, {10, 0, -1}}},
      {32, 3, {{11, -1, 2}, {10, 1, 0}, {10, -1, -2}}},
      {0, 1, {}},
      {35, 1, {}},
      {-4, 1, {}},
  };
  for (const auto& row : rows) {
    const TRecs r = Strokes(row.shape, 0, 0, row.s, row.s);
    // Has to stop the test on a mismatch, because the loop below indexes the wanted records by the
    // size of the generated ones.
    ASSERT_EQ(r.size(), row.want.size()) << row.shape;
    for (size_t i = 0; i < r.size(); ++i) {
      EXPECT_EQ(r[i].type, row.want[i].type) << row.shape << " " << i;
      EXPECT_NEAR(r[i].x, row.want[i].x, 1e-5) << row.shape << " " << i;
      EXPECT_NEAR(r[i].y, row.want[i].y, 1e-5) << row.shape << " " << i;
      EXPECT_EQ(r[i].z, 0.0f);
    }
  }
}

TEST(SymbolShapes, EveryStrokeShapeFitsItsSquareAndCountsItsStrokes) {
  // Nothing reads this variable; it is held for the whole test, and is declared before the first
  // shape is generated. The tests that draw circles all do so.
  const TFreshArcSampler arcs;
  // shape: strokes (starts); every point within the doubled size (shapes
  // 8..34) or the size (1..7) about the centre, which is moved.
  const int strokes[35] = {0, 1, 1, 1, 1, 2, 2, 4, 4, 8, 12, 2, 3, 1, 1, 4, 1, 1,
                           1, 1, 2, 2, 2, 1, 1, 1, 1, 1, 2, 2, 2, 8, 1, 2, 3};
  // Entry 0 of the table is only a filler. A new stroke shape needs its own entry, or this loop
  // reads past the end of the array.
  for (int shape = 1; shape <= kStrokeShapeCount; ++shape) {
    // Unequal sizes and a centre off both axes expose swapped axes or a forgotten offset. Shape 5
    // must stay within x 8.5 to 11.5, shape 18 within 7 to 13.
    const TRecs r = Strokes(shape, 10, -4, 1.5f, 1);
    EXPECT_EQ(Starts(r), strokes[shape]) << shape;
    const float reachX = shape >= 8 ? 3 : 1.5f, reachY = shape >= 8 ? 2 : 1;
    for (const TVectorRecord& p : r) {
      EXPECT_LE(std::fabs(p.x - 10), reachX + 1e-4) << shape;
      EXPECT_LE(std::fabs(p.y + 4), reachY + 1e-4) << shape;
    }
    ASSERT_FALSE(r.empty()) << shape;
    EXPECT_EQ(r[0].type, kRecContourStart) << shape;
  }
  // The circles: radius 0.707, 0.5, 0.3 of the doubled size, closed.
  for (int shape : {25, 26, 27, 28}) {
    const TRecs r = Strokes(shape, 0, 0, 2, 2);
    // Size 2 doubles to 4, which gives radius 2 for shape 26, 1.2 for shape 27 and 2.828 for the
    // other two.
    const double want = 4.0 * (shape == 26 ? 0.5 : shape == 27 ? 0.3 : 0.707);
    // Shape 28 has a second stroke after its circle; its two records are left out of the radius
    // and closing checks.
    const size_t ring = shape == 28 ? r.size() - 2 : r.size();
    EXPECT_GT(ring, 8u) << shape;
    for (size_t i = 0; i < ring; ++i) EXPECT_NEAR(std::hypot(r[i].x, r[i].y), want, 1e-4) << shape;
    EXPECT_NEAR(r[ring - 1].x, r[0].x, 1e-4) << shape;
    EXPECT_NEAR(r[ring - 1].y, r[0].y, 1e-4) << shape;
  }
  // The ring of dots: eight zero-length strokes at 0.3 of the doubled size.
  const TRecs dots = Strokes(31, 0, 0, 1, 1);
  // Two records for each of the eight dots. The first dot lies straight above the centre at 0.3 x
  // 2 = 0.6.
  ASSERT_EQ(dots.size(), 16u);
  EXPECT_NEAR(dots[0].y, 0.6, 1e-6);
  EXPECT_NEAR(dots[0].x, 0, 1e-6);
  for (size_t i = 0; i < dots.size(); i += 2) {
    EXPECT_EQ(dots[i].x, dots[i + 1].x);
    EXPECT_EQ(dots[i].y, dots[i + 1].y);
    EXPECT_NEAR(std::hypot(dots[i].x, dots[i].y), 0.6, 0.001);
  }
}

TEST(SymbolShapes, ContourShapesByTheirOutlines) {
  const TFreshArcSampler arcs;
  // Triangle: one corner on the +x axis, closed.
  const TRecs tri = Outline(1, 1, 2, 3, 3);
  // Three corners and the first one repeated. With the centre at (1, 2) and radius 3 the first
  // corner is (1 + 3, 2).
  ASSERT_EQ(tri.size(), 4u);
  EXPECT_FLOAT_EQ(tri[0].x, 4);
  EXPECT_FLOAT_EQ(tri[0].y, 2);
  EXPECT_TRUE(Closed(tri));
  // Decagon.
  const TRecs dec = Outline(8, 0, 0, 2, 2);
  ASSERT_EQ(dec.size(), 11u);
  EXPECT_TRUE(Closed(dec));
  for (const TVectorRecord& p : dec) EXPECT_NEAR(std::hypot(p.x, p.y), 2, 1e-5);
  // Three-armed star: tips at the radius, notches at a third of it.
  const TRecs star = Outline(9, 0, 0, 3, 3);
  // Three tips, three notches and the closing point. Tips have the even indices, so the closing
  // point at index 6 is again a tip.
  ASSERT_EQ(star.size(), 7u);
  EXPECT_TRUE(Closed(star));
  for (size_t i = 0; i < star.size(); ++i)
    EXPECT_NEAR(std::hypot(star[i].x, star[i].y), i % 2 == 0 ? 3 : 1, 1e-5) << i;
  // The same count for ten arms: 2 x 10 + 1.
  EXPECT_EQ(Outline(16, 0, 0, 3, 3).size(), 21u);  // ten arms
  // Circle and ring.
  const TRecs circle = Outline(17, 0, 0, 2, 2);
  EXPECT_EQ(Starts(circle), 1);
  EXPECT_NEAR(circle.back().x, 2, 1e-4);
  const TRecs ring = Outline(18, 0, 0, 3, 3);
  ASSERT_EQ(Starts(ring), 2);
  // Both circles start on the +x side of the centre, so the x of a start record is the radius: 3
  // outside and two thirds of it, 2, inside.
  for (const TVectorRecord& p : ring)
    if (p.type == kRecContourStart) {
      EXPECT_TRUE(p.x == 3.0f || p.x == 2.0f) << p.x;
    }
  // Nothing: sizes below 0.01, numbers outside 1..18, a star too thin to
  // have notches.
  EXPECT_TRUE(Outline(1, 0, 0, 0.005f, 1).empty());
  EXPECT_TRUE(Outline(17, 0, 0, 1, 0.005f).empty());
  EXPECT_TRUE(Outline(0, 0, 0, 1, 1).empty());
  EXPECT_TRUE(Outline(19, 0, 0, 1, 1).empty());
  // Both sizes are far above 0.01 here, so it is the proportion of the two that leaves the star
  // empty, not the least size.
  EXPECT_TRUE(Outline(9, 0, 0, 4, 0.5f).empty());
}

TEST(SymbolShapes, PlacementTurnsThenScalesAboutTheCentre) {
  TRecs r = {{kRecContourStart, 2, 1, 0}, {kRecLinePoint, 1, 2, 0}, {kRecArc, 2, 1, 0}};
  // The unequal scales 2 and 3 make the order visible: scaling (1, 0) first and turning afterwards
  // would give (0, 2) and y = 3 instead of 4.
  PlaceShapeRecords(r, 1, 1, kPi / 2, 2, 3);
  EXPECT_NEAR(r[0].x, 1, 1e-6);  // (1, 0) from the centre turned to (0, 1), scaled to (0, 3)
  EXPECT_NEAR(r[0].y, 4, 1e-6);
  EXPECT_NEAR(r[1].x, -1, 1e-6);  // (0, 1) turned to (-1, 0), scaled to (-2, 0)
  EXPECT_NEAR(r[1].y, 1, 1e-6);
  EXPECT_EQ(r[2].x, 2.0f);  // an arc record stays
  EXPECT_EQ(r[2].y, 1.0f);
}

// Stamps shapes into small grids. For the numpy check it writes grid and expected records as raw
// files and describes each pair in one line of text, so the script works from the geometry and not
// from the stamping code.
class ShapeStamps : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::path(::testing::TempDir()) / "symbol_shapes_numpy";
    std::filesystem::create_directories(dir_);
    arcs_ = std::make_unique<TFreshArcSampler>();
  }
  void TearDown() override { arcs_.reset(); }
  // The stream is a temporary, closed at the end of its statement, so the file is complete before
  // its path is handed on. Binary mode keeps the bytes as they are on every platform.
  std::string Save(const std::string& name, const void* data, size_t bytes) const {
    const std::filesystem::path file = dir_ / name;
    std::ofstream(file, std::ios::binary).write(static_cast<const char*>(data), std::streamsize(bytes));
    return file.string();
  }
  // Each row is a vector of its own, so the cells are first joined into one block, row 0 first;
  // the file has no header and Case passes the dimensions along.
  std::string SaveGrid(const std::string& name, const TReliefGrid& g) const {
    std::vector<int16_t> cells;
    for (const std::vector<int16_t>& row : g.rows16) cells.insert(cells.end(), row.begin(), row.end());
    return Save(name, cells.data(), cells.size() * sizeof(int16_t));
  }
  // The fixed numbers are the cell pitch of 0.1 mm and the height unit of 0.01 mm. Names must
  // differ between cases, because the script runs once after all of them are written and a
  // repeated name would overwrite earlier files. The records go out in the memory layout of
  // TVectorRecord.
  std::string Case(const std::string& mode, const std::string& name, const TReliefGrid& g, const TRecs& shape,
                   const std::string& rest) const {
    const std::string grid = SaveGrid(name + ".I2", g);
    const std::string recs = Save(name + ".VEC", shape.data(), shape.size() * sizeof(TVectorRecord));
    return mode + "," + grid + "," + std::to_string(stamptest::kRows) + "," + std::to_string(stamptest::kCols) +
           ",0.1,0.01," + recs + "," + rest;
  }
  // Counts cells that hold a height, which equals the changed cells only on a grid that started
  // without heights.
  static int Changed(const TReliefGrid& g) {
    int n = 0;
    for (const std::vector<int16_t>& row : g.rows16)
      for (int16_t v : row) n += v != kNoHeightCell;
    return n;
  }
  std::filesystem::path dir_;
  std::unique_ptr<TFreshArcSampler> arcs_;
};

TEST_F(ShapeStamps, NumpyRecomputesStrokeAndContourShapes) {
  const std::vector<TPointRecord> dome = stamptest::Points(0.5f, stamptest::DomeHeight);
  // A straight flank rising 0.3 over a width of 0.6. The outline cases pass this on as slope 0.5
  // and width 0.6, followed by the lower limit, so these numbers must change together.
  std::vector<TPointRecord> ramp = {{kRecContourStart, 0, 0}, {kRecLinePoint, 0.6f, 0.3f}};
  std::vector<std::string> cases;
  {
    // Plus, turned and scaled.
    TReliefGrid g = stamptest::Grid(false);
    int rowIndex = 0;
    StampStrokeShape(5, dome.data(), int32_t(dome.size()), 5, 3, 1, 0.3, 1.2f, 0, false, g, rowIndex);
    TRecs placed = Strokes(5, 5, 3, 1, 1);
    // The expected strokes are placed about the same centre with the same angle, and the single
    // scale of the stamp goes to both axes.
    PlaceShapeRecords(placed, 5, 3, 0.3, 1.2f, 1.2f);
    cases.push_back(Case("strokes", "PLUS", g, placed, "0.5"));
  }
  {
    // Scale 0: the strokes shrink into the centre, a round dot.
    TReliefGrid g = stamptest::Grid(false);
    int rowIndex = 0;
    StampStrokeShape(1, dome.data(), int32_t(dome.size()), 4, 2.5f, 3, 0, 0, 0, false, g, rowIndex);
    // Written by hand: at scale 0 both ends of the stroke fall on the centre, whatever the size of
    // 3.
    cases.push_back(Case("strokes", "DOT", g, TRecs{{kRecContourStart, 4, 2.5f, 0}, {kRecLinePoint, 4, 2.5f, 0}},
                         "0.5"));
  }
  {
    // Hexagon and chevrons, the doubled sizes.
    TReliefGrid g = stamptest::Grid(false);
    int rowIndex = 0;
    StampStrokeShape(33, dome.data(), int32_t(dome.size()), 5, 3, 3, 0, 1, 0, false, g, rowIndex);
    // Angle 0 and scale 1 make placing unnecessary, so the generated records serve directly.
    cases.push_back(Case("strokes", "CHEVRONS", g, Strokes(33, 5, 3, 3, 3), "0.5"));
  }
  {
    // Ring: the band between two circles, raised by the ramp.
    TReliefGrid g = stamptest::Grid(false);
    int rowIndex = 0;
    StampContourShape(18, ramp.data(), int32_t(ramp.size()), 5, 3, 2.5f, 0, 1, 0.2f, false, g, rowIndex);
    cases.push_back(Case("outline", "RING", g, Outline(18, 5, 3, 2.5f, 2.5f), "0.5,0.6,0.2"));
  }
  {
    // Five-armed star, turned and shrunk.
    TReliefGrid g = stamptest::Grid(false);
    int rowIndex = 0;
    StampContourShape(11, ramp.data(), int32_t(ramp.size()), 4, 3, 2.5f, 0.4, 0.9f, 0, false, g, rowIndex);
    TRecs placed = Outline(11, 4, 3, 2.5f, 2.5f);
    PlaceShapeRecords(placed, 4, 3, 0.4, 0.9f, 0.9f);
    cases.push_back(Case("outline", "STAR", g, placed, "0.5,0.6,0"));
  }
  const std::string script =
      (std::filesystem::path(TORV_SOURCE_DIR) / "tests" / "relief_textures" / "check_shapes.py").string();
  const torvtest::TContourCheck run = torvtest::RunPythonScript(script, cases);
  EXPECT_EQ(run.exitCode, 0) << run.out;
}

TEST_F(ShapeStamps, ElementsBelowTheLeastSizeLeaveTheReliefUnchanged) {
  const std::vector<TPointRecord> dome = stamptest::Points(0.5f, stamptest::DomeHeight);
  TReliefGrid g = stamptest::Grid(false);
  int rowIndex = 0;
  // NAN belongs in the list because it compares false with everything: a plain "size below the
  // least" test would let it through.
  for (const float size : {0.005f, 0.0f, -1.0f, NAN}) {
    StampStrokeShape(5, dome.data(), int32_t(dome.size()), 5, 3, size, 0, 1, 0, false, g, rowIndex);
    StampContourShape(17, dome.data(), int32_t(dome.size()), 5, 3, size, 0, 1, 0, false, g, rowIndex);
    for (int solid = 1; solid <= kSolidShapeCount; ++solid)
      StampSolidShape(solid, 1, false, 5, 3, size, 0, 1, 1, 0, g, rowIndex);
  }
  // Nor does an element that reaches beyond reason or stands nowhere.
  struct TFar {
    float cx, size, scale;
  };
  // Each entry spoils one value and keeps the others ordinary, so every refusal has to come from
  // that value alone.
  for (const TFar& f : {TFar{5, 1e6f, 1}, TFar{5, 1, INFINITY}, TFar{5, 1, 1e30f}, TFar{NAN, 1, 1}, TFar{INFINITY, 1, 1}}) {
    StampStrokeShape(5, dome.data(), int32_t(dome.size()), f.cx, 3, f.size, 0, f.scale, 0, false, g, rowIndex);
    StampContourShape(17, dome.data(), int32_t(dome.size()), f.cx, 3, f.size, 0, f.scale, 0, false, g, rowIndex);
    for (int solid = 2; solid <= kSolidShapeCount; ++solid)
      StampSolidShape(solid, 1, false, f.cx, 3, f.size, 0, f.scale, 1, 0, g, rowIndex);
  }
  // Unknown numbers stamp nothing either.
  StampStrokeShape(35, dome.data(), int32_t(dome.size()), 5, 3, 1, 0, 1, 0, false, g, rowIndex);
  StampContourShape(19, dome.data(), int32_t(dome.size()), 5, 3, 1, 0, 1, 0, false, g, rowIndex);
  StampSolidShape(6, 1, false, 5, 3, 1, 0, 1, 1, 0, g, rowIndex);
  StampSolidShape(0, 1, false, 5, 3, 1, 0, 1, 1, 0, g, rowIndex);
  // One grid collects all the calls above, so a single raised cell from any of them fails here.
  EXPECT_EQ(Changed(g), 0);
}

// The lobes, the star and the dome: heights only inside their outline,
// rising towards the centre, no higher than their flank allows.
TEST_F(ShapeStamps, SolidShapesStayInsideTheirOutlines) {
  // The height bound is measured above the lower limit, which is added when the cells are checked.
  struct TSolid {
    int shape;
    float size, sizeX;
    float highest;  // at most, mm
  };
  const TSolid solids[] = {{2, 2, 1, 2.01f}, {2, 1.5f, 1.5f, 1.51f}, {3, 2, 1, 8}, {4, 2, 1.2f, 8}, {5, 2, 1, 8}};
  for (const TSolid& s : solids) {
    TReliefGrid g = stamptest::Grid(false);
    int rowIndex = 0;
    StampSolidShape(s.shape, 1, false, 5, 3, s.size, 0.2, s.sizeX, 1, 0.1f, g, rowIndex);
    // The outline(s) it must stay in.
    std::vector<TRecs> outlines;
    if (s.shape == 2) {
      outlines.emplace_back();
      BuildSolidShapeOutline(outlines.back(), TSolidOutline::kCircle, 0, 0, s.size, 5, 3, 0.2, s.sizeX);
    } else if (s.shape == 5) {
      outlines.emplace_back();
      BuildSolidShapeOutline(outlines.back(), TSolidOutline::kStar, 0, 0, s.size, 5, 3, 0.2, s.sizeX);
    } else {
      // Shapes 3 and 4 are three and five triangular lobes, spread evenly at 120 and 72 degrees.
      // Angle, scale and centre must be those given to the stamp above, or the cells are judged
      // against the wrong outline.
      const int n = s.shape == 3 ? 3 : 5;
      for (int i = 0; i < n; ++i) {
        outlines.emplace_back();
        BuildSolidShapeOutline(outlines.back(), TSolidOutline::kTriangle, kTwoPi * i / n, 0.4f * s.size, s.size, 5,
                               3, 0.2, s.sizeX);
      }
    }
    int inside = 0, heights = 0;
    for (int j = 0; j < stamptest::kRows; ++j)
      for (int i = 0; i < stamptest::kCols; ++i) {
        const double x = i * 0.1, y = j * 0.1;
        bool in = false;
        // Distance to the closest edge of any outline, including edges buried inside a
        // neighbouring lobe.
        double nearest = 1e9;
        for (const TRecs& o : outlines) {
          // Parity is counted for each outline by itself and then joined with "or"; one parity
          // over all lobes would call a spot covered by two of them outside.
          bool odd = false;
          for (size_t k = 1; k < o.size(); ++k) {
            const double x1 = o[k - 1].x, y1 = o[k - 1].y, x2 = o[k].x, y2 = o[k].y;
            // The half-open comparison counts a corner shared by two edges once. It also skips
            // level edges, so y2 - y1 is never 0 in the division.
            if ((y1 <= y) != (y2 <= y) && x < x1 + (y - y1) * (x2 - x1) / (y2 - y1)) odd = !odd;
            const double dx = x2 - x1, dy = y2 - y1, ll = dx * dx + dy * dy;
            // Clamping keeps the nearest point on the edge itself, and an edge of no length is
            // treated as its start point instead of dividing by 0.
            const double t = ll == 0 ? 0 : std::clamp(((x - x1) * dx + (y - y1) * dy) / ll, 0.0, 1.0);
            nearest = std::min(nearest, std::hypot(x - x1 - t * dx, y - y1 - t * dy));
          }
          in = in || odd;
        }
        const int16_t v = g.rows16[size_t(j)][size_t(i)];
        if (v != kNoHeightCell) ++heights;
        // Cells within one pitch of an edge are judged neither way, since rounding may put them on
        // either side.
        if (in && nearest > 0.1) {
          ++inside;
          EXPECT_NE(v, kNoHeightCell) << s.shape << " at " << x << " " << y;
          EXPECT_GE(v, int16_t(10 - 1)) << s.shape;  // the lower limit 0.1 at least
          // For the first row of the table this is (2.01 + 0.1) / 0.01 = 211 units.
          EXPECT_LE(v, int16_t(std::lround((s.highest + 0.1) / 0.01))) << s.shape;
        }
        if (!in && nearest > 0.1) {
          EXPECT_EQ(v, kNoHeightCell) << s.shape << " at " << x << " " << y;
        }
      }
    // Guards against an empty check: without enough cells inside, the expectations above would
    // hold for a stamp that did nothing.
    EXPECT_GT(inside, 50) << s.shape;
    EXPECT_GE(heights, inside) << s.shape;
  }
}

// The cap shape is the ellipse relief's cap: R2 = s x size Y, R1 = s x size
// X, a dome as high as the smaller radius, the lower limit as z offset;
// the caller's row is selected anew after it.
TEST_F(ShapeStamps, TheCapIsTheEllipseReliefsCapWithItsRadiiAndHeight) {
  TReliefGrid shape = stamptest::Grid(false);
  int rowIndex = 0;
  // Size 2 with scales 1.5 and 0.5 gives the radii 3 along x and 1 along y.
  StampSolidShape(1, 1, false, 5, 3, 2, 0, 1.5f, 0.5f, 0.25f, shape, rowIndex);
  EXPECT_EQ(rowIndex, -1);
  TReliefGrid cap = stamptest::Grid(false);
  // The direct call takes the y radius before the x radius and the centre as y, x, so 3, 5 here is
  // the same spot as 5, 3 above.
  StampEllipsoidCap(false, cap, 0.25f, 1.0f, 3.0f, 0.001f - 1.0f, 3, 5);
  int raised = 0;
  for (size_t j = 0; j < cap.rows16.size(); ++j) {
    EXPECT_EQ(shape.rows16[j], cap.rows16[j]) << "row " << j;
    for (int16_t v : cap.rows16[j]) raised += v != kNoHeightCell;
  }
  // Two untouched grids would be equal as well, so some cells must really have been raised.
  EXPECT_GT(raised, 10);
  // Another radius is another cap.
  TReliefGrid other = stamptest::Grid(false);
  // Only the x radius differs, 2 instead of 3, which shows that the row comparison above can tell
  // caps apart.
  StampEllipsoidCap(false, other, 0.25f, 1.0f, 2.0f, 0.001f - 1.0f, 3, 5);
  EXPECT_NE(other.rows16, shape.rows16);
}

}  // namespace

}  // namespace symbol_shapes_test

// Clearing patterns of the layout area: the zig-zag rows and columns with
// and without the border, the rectangular spirals, the frame, the rounded
// spirals, and the values a damaged parameter file may hold.
#include "paths/area_clearing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "../ui/paced_script.h"
#include "dialog_test_support.h"
#include "frame/param_file.h"
#include "frame/projection_params.h"
#include "model/layer_files.h"
#include "model/undo.h"
#include "model/vector_store.h"
#include "paths/clearing_menu.h"

namespace area_clearing_test {

namespace {

using TRecs = std::vector<TVectorRecord>;

class AreaClearingTest : public pathstest::DialogScreenTest {
 protected:
  void SetUp() override {
    pathstest::DialogScreenTest::SetUp();
    keptArea_ = LayoutArea;
    Put(GetCurrentLayerFileName(), {});
  }
  void TearDown() override {
    LayoutArea = keptArea_;
    pathstest::DialogScreenTest::TearDown();
  }
  static void Area(float x0, float y0, float x1, float y1) {
    LayoutArea.minCorner = TPointRecord{1, x0, y0};
    LayoutArea.maxCorner = TPointRecord{5, x1, y1};
  }
  TRecs Layer() const { return Get(GetCurrentLayerFileName()); }
  TExtentsPair keptArea_{};
};

// The y of each horizontal row of a zig-zag (consecutive points of equal y
// that run the full width).
std::vector<float> Rows(const TRecs& r, float x0, float x1) {
  std::vector<float> rows;
  for (size_t i = 0; i + 1 < r.size(); ++i)
    if (r[i].y == r[i + 1].y && std::fabs(std::fabs(r[i + 1].x - r[i].x) - (x1 - x0)) < 1e-4f) rows.push_back(float(r[i].y));
  return rows;
}

TEST_F(AreaClearingTest, HorizontalRowsStepAndEndOnTheLimit) {
  struct TCase {
    float step;
    std::vector<float> rows;
  } cases[] = {
      {10, {0, 10, 20, 30, 40, 50}},
      {12, {0, 12, 24, 36, 48}},
      {18, {0, 18, 36, 50}},
  };
  Area(0, 0, 100, 50);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.step);
    Put(GetCurrentLayerFileName(), {});
    AppendLineClearing('H', 0, c.step, 'N');
    const TRecs r = Layer();
    ASSERT_EQ(r.size(), 2 * c.rows.size());
    EXPECT_EQ(Rows(r, 0, 100), c.rows);
    EXPECT_EQ(+r[0].type, 11);
    for (size_t i = 1; i < r.size(); ++i) EXPECT_EQ(r[i].type, 10);
    // The first row runs to the right; rows alternate, joined along the sides.
    EXPECT_EQ(+r[0].x, 0.0f);
    EXPECT_EQ(+r[1].x, 100.0f);
    EXPECT_EQ(+r.back().x, c.rows.size() % 2 == 0 ? 0.0f : 100.0f);
  }
}

TEST_F(AreaClearingTest, VerticalColumnsStopBeforeTheFarEdge) {
  Area(0, 0, 100, 50);
  AppendLineClearing('V', 0, 15, 'N');
  const TRecs r = Layer();
  ASSERT_EQ(r.size(), 14u);
  for (size_t k = 0; k < 7; ++k) {
    EXPECT_EQ(+r[2 * k].x, 15.0f * k);
    EXPECT_EQ(+r[2 * k + 1].x, 15.0f * k);
    EXPECT_EQ(+r[2 * k].y, k % 2 == 0 ? 0.0f : 50.0f) << "columns alternate up and down";
  }
}

TEST_F(AreaClearingTest, BorderAloneOnAFlatAreaAndNothingForTooManyLines) {
  Area(0, 0, 100, 5);
  AppendLineClearing('H', 0, 10, 'J');
  const TRecs expected = {{11, 0, 5, 0}, {10, 0, 0, 0}, {10, 100, 0, 0}, {10, 100, 5, 0}, {10, 0, 5, 0}};
  const TRecs r = Layer();
  ASSERT_EQ(r.size(), expected.size());
  for (size_t i = 0; i < r.size(); ++i) {
    EXPECT_EQ(+r[i].type, +expected[i].type) << i;
    EXPECT_EQ(+r[i].x, +expected[i].x) << i;
    EXPECT_EQ(+r[i].y, +expected[i].y) << i;
  }
  // 100 mm at 0.01 is 10000 lines: nothing, not even the border.
  Area(0, 0, 50, 100);
  Put(GetCurrentLayerFileName(), {});
  EXPECT_EQ(AppendLineClearing('H', 0, 0.01, 'J'), 0);
  EXPECT_TRUE(Layer().empty());
}

TEST_F(AreaClearingTest, BorderFollowsTheRowsInsideTheMargin) {
  // The layout area of the headless session: 100 x 60, margin 5, step 10.
  Area(0, 0, 100, 60);
  AppendLineClearing('H', 5, 10, 'J');
  const TRecs r = Layer();
  for (const TVectorRecord& p : r) {
    EXPECT_GE(+p.x, 5.0f);
    EXPECT_LE(+p.x, 95.0f);
    EXPECT_GE(+p.y, 5.0f);
    EXPECT_LE(+p.y, 55.0f);
  }
  // Rows at 15 .. 45 and one on the limit 54.9995; the border after them.
  const std::vector<float> rows = Rows(TRecs(r.begin(), r.end() - 5), 5, 95);
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_FLOAT_EQ(rows[0], 15);
  EXPECT_FLOAT_EQ(rows[3], 45);
  EXPECT_NEAR(rows[4], 55 - 0.0005, 1e-4);
  EXPECT_EQ(+r[r.size() - 5].x, 95.0f) << "five rows end on the right";
  EXPECT_EQ(+r.back().x, 95.0f);
  EXPECT_EQ(+r.back().y, 55.0f);
}

TEST_F(AreaClearingTest, SpiralsRunInwardAndReverseTheWholeLayer) {
  Area(0, 0, 10, 10);
  AppendLineClearing('S', 0, 2, 'N');
  const TRecs s = Layer();
  ASSERT_GT(s.size(), 8u);
  EXPECT_EQ(+s[0].type, 11);
  EXPECT_EQ(+s[0].x, 0.0f);
  EXPECT_EQ(+s[0].y, 0.0f);
  EXPECT_EQ(+s[1].x, 10.0f) << "along the bottom edge to the right";
  EXPECT_EQ(+s[1].y, 0.0f);
  // Turns step 2 apart: the second ring's bottom lies at 2.
  EXPECT_EQ(+s[4].x, 0.0f);
  EXPECT_EQ(+s[4].y, 2.0f);
  EXPECT_NEAR(s.back().x, 5.0f, 1.5f) << "ends near the middle";
  EXPECT_NEAR(s.back().y, 5.0f, 1.5f);

  // 'R' reverses a contour that was in the layer before, too.
  const TRecs before = {{11, 1, 1, 0}, {10, 3, 1, 0}, {10, 3, 3, 0}};
  Put(GetCurrentLayerFileName(), before);
  AppendLineClearing('R', 0, 2, 'N');
  const TRecs r = Layer();
  ASSERT_EQ(r.size(), before.size() + s.size());
  EXPECT_EQ(+r[0].x, 3.0f);
  EXPECT_EQ(+r[0].y, 3.0f);
  EXPECT_EQ(+r[2].x, 1.0f);
  EXPECT_EQ(+r.back().x, 0.0f) << "the spiral now ends at its former start";
  EXPECT_EQ(+r.back().y, 0.0f);
}

// 'U' runs up the left edge first: on a square area it is 'S' mirrored in
// the diagonal, point for point.
TEST_F(AreaClearingTest, TheClockwiseSpiralMirrorsTheCounterclockwiseOne) {
  Area(0, 0, 10, 10);
  AppendLineClearing('S', 0, 2, 'N');
  const TRecs s = Layer();
  Put(GetCurrentLayerFileName(), {});
  AppendLineClearing('U', 0, 2, 'N');
  const TRecs u = Layer();
  ASSERT_GT(s.size(), 8u);
  ASSERT_EQ(u.size(), s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    EXPECT_EQ(+u[i].type, +s[i].type) << i;
    EXPECT_EQ(+u[i].x, +s[i].y) << i;
    EXPECT_EQ(+u[i].y, +s[i].x) << i;
  }
  EXPECT_EQ(+u[1].x, 0.0f) << "up the left edge";
  EXPECT_EQ(+u[1].y, 10.0f);
}

TEST_F(AreaClearingTest, TheFrameIsFiveRecordsOfAClosedContour) {
  Area(0, 0, 300, 200);
  Put(GetCurrentLayerFileName(), {{11, 7, 7, 0}, {10, 8, 8, 0}});
  AppendLayoutRectangle();
  const TRecs r = Layer();
  ASSERT_EQ(r.size(), 7u);
  const float xs[5] = {0, 300, 300, 0, 0}, ys[5] = {0, 0, 200, 200, 0};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(+r[2 + i].type, i == 0 ? 11 : 10);
    EXPECT_EQ(+r[2 + i].x, xs[i]);
    EXPECT_EQ(+r[2 + i].y, ys[i]);
    EXPECT_EQ(+r[2 + i].z, 0.0f);
  }
}

// Largest distance of any point from the rectangle's border, per side.
double MaxDistanceInside(const TRecs& r, double x0, double y0, double x1, double y1) {
  double worst = -1e30;
  for (const TVectorRecord& p : r)
    worst = std::max(worst, std::max({x0 - p.x, p.x - x1, y0 - p.y, p.y - y1}));
  return worst;
}

TEST_F(AreaClearingTest, RoundSpiralKeepsInsideAndShrinksItsCorners) {
  Area(0, 0, 100, 60);
  const int32_t n = AppendRoundSpiral('S', 0, 10, 50);
  const TRecs r = Layer();
  ASSERT_EQ(size_t(n), r.size());
  ASSERT_GT(r.size(), 20u);
  EXPECT_LE(MaxDistanceInside(r, 0, 0, 100, 60), 1e-3) << "every point inside the area";
  EXPECT_EQ(+r[0].type, 11);
  for (size_t i = 1; i < r.size(); ++i) EXPECT_EQ(r[i].type, 10);
  // R starts at 30 (half the height): the first corner arc leaves the bottom
  // at x 70 and reaches the right edge at y 30.
  const auto at = [&](double x, double y) {
    return std::any_of(r.begin(), r.end(), [&](const TVectorRecord& p) { return std::hypot(p.x - x, p.y - y) < 1e-3; });
  };
  EXPECT_TRUE(at(70, 0));
  EXPECT_TRUE(at(100, 30));
  // The second ring (10 in) has a corner radius of at most 20.
  EXPECT_TRUE(at(80, 10) || at(70, 10));
  // The rings close in on the middle: the last point lies within a ring of it.
  EXPECT_NEAR(r.back().y, 30, 10.0);
  EXPECT_NEAR(r.back().x, 50, 40.0);
}

TEST_F(AreaClearingTest, ARadiusBelowTheStepStartsAtTheFirstCorner) {
  Area(0, 0, 100, 60);
  struct TCase {
    char direction;
    float radius;
    float startX, startY;
  } cases[] = {{'S', 0.01f, 99.99f, 0}, {'S', 4, 96, 0}, {'U', 4, 0, 56}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(1, c.direction) + " " + std::to_string(c.radius));
    Put(GetCurrentLayerFileName(), {});
    AppendRoundSpiral(c.direction, 0, 10, c.radius);
    const TRecs r = Layer();
    ASSERT_FALSE(r.empty());
    EXPECT_EQ(+r[0].type, 11);
    EXPECT_NEAR(r[0].x, c.startX, 1e-3);
    EXPECT_NEAR(r[0].y, c.startY, 1e-3);
    EXPECT_LE(MaxDistanceInside(r, 0, 0, 100, 60), 1e-3);
  }
}

TEST_F(AreaClearingTest, RectangleSpiralFromTheCentreAndFromBelow) {
  Area(0, 0, 200, 100);
  Put(GetCurrentLayerFileName(), {{11, 1, 1, 0}, {10, 2, 2, 0}});
  WriteRectangleSpiral('T', 10);
  const TRecs t = Layer();
  ASSERT_GT(t.size(), 10u);
  EXPECT_EQ(+t[0].type, 11) << "the layer holds only the spiral";
  EXPECT_EQ(+t[0].x, 100.0f);
  EXPECT_EQ(+t[0].y, 50.0f);
  // dy 5: the way from the centre first goes down to (100, 45); the corner
  // there is rounded (a quadratic curve ends beyond it).
  EXPECT_EQ(+t[1].x, 100.0f);
  EXPECT_LT(+t[1].y, 50.0f);
  EXPECT_GE(+t[1].y, 45.0f);
  for (size_t i = 1; i < t.size(); ++i) {
    EXPECT_EQ(+t[i].type, 10);
    EXPECT_FALSE(std::fabs(t[i].x - t[i - 1].x) <= 0.001f && std::fabs(t[i].y - t[i - 1].y) <= 0.001f)
        << "repeated point " << i;
  }
  EXPECT_LE(MaxDistanceInside(t, 0, 0, 200, 100), 1e-3);
  // The outermost ring is a sharp rectangle: all four corners are met.
  for (const auto& corner : {std::pair{0.0f, 0.0f}, {200.0f, 0.0f}, {200.0f, 100.0f}, {0.0f, 100.0f}})
    EXPECT_TRUE(std::any_of(t.begin(), t.end(), [&](const TVectorRecord& p) { return p.x == corner.first && p.y == corner.second; }))
        << corner.first << " " << corner.second;

  WriteRectangleSpiral('U', 10);
  const TRecs u = Layer();
  ASSERT_GT(u.size(), 3u);
  EXPECT_EQ(+u[0].type, 11);
  EXPECT_EQ(+u[0].x, 0.0f);
  EXPECT_EQ(+u[0].y, -5.0f) << "one dy below the area";
  EXPECT_EQ(+u[1].x, 0.0f) << "the first ring runs up the left edge";
  EXPECT_GT(+u[1].y, 0.0f);
}

TEST_F(AreaClearingTest, DamagedValuesMakeNothing) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct TCase {
    const char* what;
    float x1;
    double margin, step, radius;
  } cases[] = {
      {"NaN area", nan, 0, 10, 5}, {"NaN step", 100, 0, nan, 5}, {"zero step", 100, 0, 0, 5},
      {"margin eats the area", 100, 60, 10, 5}, {"negative step", 100, 0, -1, 5},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    Area(0, 0, c.x1, 60);
    Put(GetCurrentLayerFileName(), {});
    for (char d : {'H', 'V', 'S', 'U'}) EXPECT_EQ(AppendLineClearing(d, c.margin, c.step, 'J'), 0) << d;
    EXPECT_EQ(AppendRoundSpiral('S', c.margin, c.step, c.radius), 0);
    if (c.margin == 0) {
      EXPECT_EQ(WriteRectangleSpiral('T', c.step), 0);
    }
    EXPECT_TRUE(Layer().empty());
  }
}

// The menu as the command reaches it: on a layer that holds contours it
// asks first, and "No" adds nothing; its last entry appends the frame of
// the layout area after what the layer holds.
class ClearingMenuTest : public AreaClearingTest {
 protected:
  void SetUp() override {
    AreaClearingTest::SetUp();
    InitUndoSlots();
    StoreHoldsData = 0;
    Area(0, 0, 300, 200);
  }
  void TearDown() override {
    ReleaseUndoSlots();
    AreaClearingTest::TearDown();
  }
  void Run(const std::string& script, void (*command)()) {
    uitest::NewScript(*screen_, script);
    command();
  }
};

TEST_F(ClearingMenuTest, AFilledLayerIsAskedForAndTheLastEntryAppendsTheFrame) {
  const std::string frameEntry = "key Down\nkey Down\nkey Down\nkey Down\nkey Down\nkey Down\nkey Enter\n";
  const TRecs contour = {{11, 1, 1, 0}, {10, 3, 1, 0}, {10, 3, 3, 0}};
  struct TCase {
    const char* what;
    bool filled;
    const char* answer;
    size_t records;
  } cases[] = {
      {"empty layer, no question", false, "", 5},
      {"filled layer, yes", true, "key y\n", 8},
      {"filled layer, no", true, "key n\n", 3},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    Put(GetCurrentLayerFileName(), c.filled ? contour : TRecs{});
    Run(c.answer + frameEntry, RunClearingMenu);
    const TRecs r = Layer();
    ASSERT_EQ(r.size(), c.records);
    if (c.records == 3) continue;
    const TRecs frame(r.end() - 5, r.end());
    EXPECT_EQ(+frame[0].type, 11);
    EXPECT_EQ(+frame[2].x, 300.0f);
    EXPECT_EQ(+frame[2].y, 200.0f);
    EXPECT_EQ(+frame[4].x, 0.0f);
    EXPECT_EQ(+frame[4].y, 0.0f);
  }
}

// A spiral from the larger radius inwards turns clockwise, one from the
// smaller radius outwards counter-clockwise; both start on the first radius
// and end on the second.
TEST_F(ClearingMenuTest, TheSpiralTurnsClockwiseInwardsAndCounterclockwiseOutwards) {
  struct TCase {
    float first, second;
    bool clockwise;
  } cases[] = {{20, 5, true}, {5, 20, false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.first);
    Put(GetCurrentLayerFileName(), {});
    TProjectionParams v;
    GetProjectionParams(v);
    v.ClearingCentreX = 50;
    v.ClearingCentreY = 40;
    v.ClearingFirstRadius = c.first;
    v.ClearingSecondRadius = c.second;
    v.ClearingRadialStep = 3;
    v.ClearingAngleStep = 5;
    v.ClearingClosingCircle = 'N';
    PutProjectionParams(v);
    Run("key F1\n", RunSpiralClearing);
    const TRecs r = Layer();
    ASSERT_GT(r.size(), 10u);
    auto radius = [](const TVectorRecord& p) { return std::hypot(p.x - 50.0, p.y - 40.0); };
    EXPECT_NEAR(radius(r.front()), c.first, 0.01);
    EXPECT_NEAR(radius(r.back()), c.second, 3.0);
    double turn = 0;  // the sum of the cross products about the centre
    for (size_t i = 1; i < r.size(); ++i)
      turn += (r[i - 1].x - 50.0) * (r[i].y - 40.0) - (r[i - 1].y - 40.0) * (r[i].x - 50.0);
    EXPECT_EQ(turn < 0, c.clockwise) << turn;
  }
}

}  // namespace

}  // namespace area_clearing_test

// Heights by the distance to contours through a profile: the nearest
// measure of a square against numpy's exact distances (beyond L the end
// height), the column step 0 as 1, method 0 as 1, the point list against
// the exact segments, the frame flag filling between frame and contour
// only, the ball measures ending at round((D + He) / Z unit), the inverse
// distance on a line point, the point list's resampling and its limit, the
// rescale's 64-bit product, and the method captions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>

#include "frame/messages.h"
#include "frame/param_file.h"
#include "relief/core/relief_generator_support.h"
#include "relief/operations/profile_distance_relief.h"
#include "replay_test_support.h"
#include "support/arc_sampler_settings.h"
#include "support/contour_checker.h"

namespace profile_distance_relief_test {

namespace {

using replaytest::Rec;
using replaytest::TRecs;

constexpr int16_t E = kNoHeightCell;
constexpr int kRows = 60, kCols = 64;
constexpr float kStep = 0.5f, kZUnit = 0.01f;
constexpr float kLength = 4, kEnd = 2.5f, kSlope = 0.5f;

// h(d) = 0.5 d up to 4 mm, 2.5 mm beyond.
std::unique_ptr<TProfileTable> RampProfile() {
  auto t = std::make_unique<TProfileTable>();
  t->length = kLength;
  t->step = kLength / (kProfileTableHeights - 1);
  t->endHeight = kEnd;
  for (int k = 0; k < kProfileTableHeights; ++k) t->heights[k] = kSlope * k * t->step;
  return t;
}

class ProfileDistance : public relieftest::ReliefSettingsTest {
 protected:
  void SetUp() override {
    ReliefSettingsTest::SetUp();
    BuildReliefHeader(g_.header, kRows, kCols, 0, 0, kStep, kStep, kZUnit, 0, 0, 0, "DIST");
    ASSERT_TRUE(AllocateRelief16Rows(g_));
    FillRelief16(g_, E);
  }
  void Compute(TRecs records, int columnStep, TContourDistanceMethod method, float offset, uint8_t frame,
               const TProfileTable& profile) {
    FillRelief16(g_, E);
    TExtentsPair box{};
    const int32_t count = int32_t(records.size());
    ComputeRecordsBoundingBox(records.data(), count, box);
    records.resize(size_t(kReliefRecordCapacity));
    int rowIndex = 0;
    ComputeContourDistanceRelief(records, count, box, false, columnStep, method, offset, frame, g_, rowIndex, profile);
  }
  std::vector<std::vector<int16_t>> Rows() const { return g_.rows16; }
  ::testing::AssertionResult NumpyAgrees(float x0, float y0, float x1, float y1, float offset) const {
    std::string raw;
    for (const auto& row : g_.rows16) raw.append(reinterpret_cast<const char*>(row.data()), row.size() * 2);
    Put("GRID.RAW", raw);
    auto f = [](double v) { return std::to_string(v); };
    const torvtest::TContourCheck run = torvtest::RunPythonScript(
        (std::filesystem::path(TORV_SOURCE_DIR) / "tests" / "relief_operations" / "distance_reference.py").string(),
        {(dir_ / "GRID.RAW").string(), std::to_string(kRows), std::to_string(kCols), f(kStep), f(kStep), "0", "0", f(kZUnit), f(x0), f(y0),
         f(x1), f(y1), f(kLength), f(double(kLength / (kProfileTableHeights - 1))), f(kEnd), f(offset), f(kSlope)});
    if (run.exitCode == 0) return ::testing::AssertionSuccess() << run.out;
    return ::testing::AssertionFailure() << run.out;
  }
  int16_t Highest() const {
    int16_t h = E;
    for (const auto& row : g_.rows16)
      for (int16_t v : row) h = std::max(h, v);
    return h;
  }
  TReliefGrid g_;
};

// A square 3..28 x 2..27 mm: inside cells reach 12.5 mm from it, beyond L = 4.
const TRecs kSquare = replaytest::Square(3, 2, 25);

TEST_F(ProfileDistance, TheNearestMeasureOfASquareIsItsExactDistanceThroughTheProfile) {
  const auto profile = RampProfile();
  for (float offset : {0.0f, 0.75f}) {
    SCOPED_TRACE(offset);
    Compute(kSquare, 1, kDistanceNearest, offset, 0, *profile);
    EXPECT_EQ(ErrorCode, 0);
    EXPECT_TRUE(NumpyAgrees(3, 2, 28, 27, offset));
  }
  // Far from every side the end height: round((2.5 + 0) / 0.01).
  Compute(kSquare, 1, kDistanceNearest, 0, 0, *profile);
  EXPECT_EQ(g_.rows16[29][31], 250);
}

// The float fill of a 10 mm square with a linear profile of 5 mm (h(d) =
// d): the centre gets 5 mm, a cell 1 mm inside an edge 1 mm; per measure
// and column step every cell equals the 16-bit fill within half a Z unit
// (no height where it has none). A 64-gon (more records than the exact
// nearest measure takes) is measured over its resampled points.
TEST_F(ProfileDistance, TheFloatFillEqualsTheSixteenBitOne) {
  auto linear = std::make_unique<TProfileTable>();
  linear->length = 5;
  linear->step = 5.0f / (kProfileTableHeights - 1);
  linear->endHeight = 5;
  for (int k = 0; k < kProfileTableHeights; ++k) linear->heights[k] = float(k) * linear->step;
  const TRecs square = replaytest::Square(5, 5, 10);
  TRecs polygon;
  for (int k = 0; k <= 64; ++k) {
    const double t = 2 * M_PI * (k % 64) / 64;
    polygon.push_back(Rec(k == 0 ? kRecContourStart : kRecLinePoint, float(10 + 5.5 * std::cos(t)),
                          float(10 + 5.5 * std::sin(t))));
  }
  ASSERT_GT(int32_t(polygon.size()), kExactNearestRecordLimit);
  const struct {
    const char* what;
    const TRecs* contour;
    TContourDistanceMethod method;
    int step;
    float offset;
  } cases[] = {{"nearest", &square, kDistanceNearest, 1, 0},
               {"nearest, offset, column step 3", &square, kDistanceNearest, 3, 0.25f},
               {"ball 2", &square, TContourDistanceMethod(kDistanceBall + (2 << kDistanceBallShift)), 1, 0},
               {"inverse", &square, kDistanceInverse, 1, 0.5f},
               {"nearest over the resampled points", &polygon, kDistanceNearest, 1, 0},
               {"the same, offset, column step 2", &polygon, kDistanceNearest, 2, 0.5f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const TRecs& contour = *c.contour;
    Compute(contour, c.step, c.method, c.offset, 0, *linear);
    ASSERT_EQ(ErrorCode, 0);
    TReliefGrid f;
    BuildFloatReliefHeader(f.header, kRows, kCols, kStep, kStep, 0, 0, "FLOAT");
    ASSERT_TRUE(AllocateFloatReliefRows(f));
    FillFloatReliefCells(f, kNoHeightFloat);
    TRecs records = contour;
    TExtentsPair box{};
    ComputeRecordsBoundingBox(records.data(), int32_t(records.size()), box);
    records.resize(size_t(kReliefRecordCapacity));
    int rowIndex = 0;
    ComputeContourDistanceRelief(records, int32_t(contour.size()), box, false, c.step, c.method, c.offset, 0, f,
                                 rowIndex, *linear);
    ASSERT_EQ(ErrorCode, 0);
    int apart = 0, heights = 0;
    for (int r = 0; r < kRows; ++r)
      for (int k = 0; k < kCols; ++k) {
        const int16_t v = g_.rows16[size_t(r)][size_t(k)];
        const float h = f.rowsFloat[size_t(r)][size_t(k)];
        heights += v != E;
        if (v == E ? h > kNoHeightFloat : std::fabs(h - v * kZUnit) > kZUnit / 2 + 1e-4) ++apart;
      }
    EXPECT_EQ(apart, 0);
    EXPECT_GT(heights, 150);
    if (c.contour == &square && c.method == kDistanceNearest && c.step == 1) {
      EXPECT_NEAR(f.rowsFloat[20][20], 5.0f, 1e-3) << "the centre";
      EXPECT_NEAR(f.rowsFloat[20][12], 1.0f, 1e-3) << "1 mm inside the left edge";
    }
  }
}

// Contours kept as arcs in the store (a circle of radius 10 round (15, 15)
// as two arc records) are filled and measured along the arcs, as the same
// circle drawn as line points: inside the end height at the centre, 1 mm of
// profile 2 mm inside the edge, nothing outside.
TEST_F(ProfileDistance, ArcsInTheStoreAreMeasuredAlongTheCircle) {
  const TArcSamplerSettings sampling(20, kStartArcPointsPerRadian, 80.0f);
  const auto profile = RampProfile();
  const float pi = float(M_PI);
  TRecs points;
  for (int k = 0; k <= 72; ++k) {
    const double t = 2 * M_PI * (k % 72) / 72;
    points.push_back(Rec(k == 0 ? kRecContourStart : kRecLinePoint, float(15 + 10 * std::cos(t)),
                         float(15 + 10 * std::sin(t))));
  }
  const struct {
    const char* what;
    TRecs store;
  } cases[] = {{"arcs", {Rec(11, 25, 15), Rec(13, 10, 0, pi), Rec(13, 10, pi, pi)}}, {"line points", points}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Put(kVectorStoreName, replaytest::RecordBytes(c.store));
    FillRelief16(g_, E);
    int rowIndex = 0;
    BuildReliefFromContours(false, 1, kDistanceNearest, 0, 0, g_, rowIndex, *profile);
    EXPECT_EQ(ErrorCode, 0);
    EXPECT_EQ(g_.rows16[30][30], 250);                 // (15, 15): beyond L
    EXPECT_NEAR(g_.rows16[30][46], 100, 6);            // (23, 15): 2 mm inside
    EXPECT_NEAR(g_.rows16[14][30], 100, 6);            // (15, 7): 2 mm inside
    EXPECT_EQ(g_.rows16[2][2], E);                     // (1, 1): outside
    EXPECT_EQ(g_.rows16[58][62], E);                   // (31, 29): outside
  }
}

TEST_F(ProfileDistance, ColumnStepZeroAndMethodZeroMeasureAsOne) {
  const auto profile = RampProfile();
  Compute(kSquare, 1, kDistanceNearest, 0, 0, *profile);
  const auto one = Rows();
  struct TSame {
    const char* name;
    int step;
    TContourDistanceMethod method;
  } cases[] = {{"B = 0", 0, kDistanceNearest}, {"method 0", 1, 0}};
  for (const TSame& c : cases) {
    SCOPED_TRACE(c.name);
    Compute(kSquare, c.step, c.method, 0, 0, *profile);
    EXPECT_EQ(Rows(), one);
  }
  // B = 3 computes every third column and both ends of each span only.
  Compute(kSquare, 3, kDistanceNearest, 0, 0, *profile);
  EXPECT_EQ(g_.rows16[20][30], one[20][30]);  // 30 mod 3 = 0
  EXPECT_EQ(g_.rows16[20][31], E);
  EXPECT_EQ(g_.rows16[20][6], one[20][6]);    // the span's first two columns
  EXPECT_EQ(g_.rows16[20][7], one[20][7]);
  EXPECT_EQ(g_.rows16[20][8], E);
}

TEST_F(ProfileDistance, ThePointListAgreesWithTheSegmentsWithinAStep) {
  const auto profile = RampProfile();
  Compute(kSquare, 1, kDistanceNearest, 0, 0, *profile);
  const auto exact = Rows();
  // The same square in 64 records: above 50 the point list and its band.
  TRecs fine = {Rec(kRecContourStart, 3, 2)};
  for (int side = 0; side < 4; ++side)
    for (int i = 1; i <= 16; ++i) {
      const float t = 25.0f * float(i) / 16;
      const float x = side == 0 ? 3 + t : side == 1 ? 28 : side == 2 ? 28 - t : 3;
      const float y = side == 0 ? 2 : side == 1 ? 2 + t : side == 2 ? 27 : 27 - t;
      fine.push_back(Rec(kRecLinePoint, x, y));
    }
  ASSERT_GT(fine.size(), size_t(kExactNearestRecordLimit));
  Compute(fine, 1, kDistanceNearest, 0, 0, *profile);
  int compared = 0;
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c) {
      ASSERT_EQ(g_.rows16[r][c] == E, exact[r][c] == E) << r << " " << c;
      if (exact[r][c] == E) continue;
      // Points one X step apart: the distance is off by at most half a step.
      EXPECT_LE(std::abs(g_.rows16[r][c] - exact[r][c]), int(kSlope * kStep / 2 / kZUnit) + 1) << r << " " << c;
      ++compared;
    }
  EXPECT_GT(compared, 2000);
}

// A contour running far beyond the relief: the nearest measure keeps only
// the points that can be the nearest to a cell, and every cell takes the
// height the whole point list gives it.
TEST_F(ProfileDistance, FarPointsThatCannotBeTheNearestAreLeftOut) {
  // h(d) = 0.5 d up to 100 mm: the far end of the contour lies beyond, its
  // near part within.
  auto profile = RampProfile();
  profile->length = 100;
  profile->step = profile->length / (kProfileTableHeights - 1);
  for (int k = 0; k < kProfileTableHeights; ++k) profile->heights[k] = kSlope * k * profile->step;
  TRecs records = {Rec(kRecContourStart, 3, 2)};
  for (int i = 1; i <= 60; ++i) records.push_back(Rec(kRecLinePoint, 3 + 0.4f * float(i), 2));
  records.push_back(Rec(kRecLinePoint, 4000, 3));  // out along y = 2 and back
  records.push_back(Rec(kRecLinePoint, 27, 4));
  records.push_back(Rec(kRecLinePoint, 27, 27));
  records.push_back(Rec(kRecLinePoint, 3, 27));
  records.push_back(Rec(kRecLinePoint, 3, 2));
  const int32_t count = int32_t(records.size());
  ASSERT_GT(count, kExactNearestRecordLimit);
  TContourPointList whole, kept;
  ASSERT_EQ(ResampleContourPoints(records.data(), count, whole, kStep, 1), 0);
  const TPointKeepBox keep = NearestPointKeepBox(records.data(), count, g_.header, profile->length);
  ASSERT_EQ(ResampleContourPoints(records.data(), count, kept, kStep, 1, &keep), 0);
  EXPECT_GT(whole.count, 15000);
  EXPECT_LT(kept.count, 2000);
  std::vector<TContourPoint> all;
  for (const auto& block : whole.blocks) all.insert(all.end(), block.begin(), block.end());
  std::sort(all.begin(), all.end(), [](const TContourPoint& a, const TContourPoint& b) { return a.x < b.x; });
  Compute(records, 1, kDistanceNearest, 0, 0, *profile);
  const TDistanceMeasure m = DistanceMeasureOf(kDistanceNearest, count);
  int compared = 0;
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c) {
      if (g_.rows16[r][c] == E) continue;
      const float h = DistanceProfileHeightAt(m, *profile, records.data(), count, all, c * kStep, r * kStep);
      EXPECT_EQ(g_.rows16[r][c], int16_t(std::nearbyint(double(h) / double(kZUnit)))) << r << " " << c;
      ++compared;
    }
  EXPECT_GT(compared, 1500);
  // The points left out still count towards the list's room.
  TContourPointList huge;
  const TRecs far = {Rec(kRecContourStart, 1e6f, 0), Rec(kRecLinePoint, 0, 0)};
  const TPointKeepBox near = NearestPointKeepBox(far.data(), 2, g_.header, 4);
  EXPECT_EQ(ResampleContourPoints(far.data(), 2, huge, 0.01f, 1, &near), kPointListTooLongError);
}

TEST(ProfileDistanceBand, TheWalkOutwardsFindsTheNearestPointOfTheBand) {
  std::mt19937 random(131);
  std::uniform_real_distribution<float> coordinate(-20, 20);
  for (int round = 0; round < 50; ++round) {
    std::vector<TContourPoint> points(size_t(1 + round * 7));
    for (TContourPoint& p : points) p = {coordinate(random), coordinate(random), 1};
    std::sort(points.begin(), points.end(), [](const TContourPoint& a, const TContourPoint& b) { return a.x < b.x; });
    for (int probe = 0; probe < 20; ++probe) {
      const double x = coordinate(random), y = coordinate(random), start = round % 3 == 0 ? 25.0 : 1e9;
      double brute = start;
      for (const TContourPoint& p : points) brute = std::min(brute, (p.x - x) * (p.x - x) + (p.y - y) * (p.y - y));
      EXPECT_EQ(NearestSquaredDistanceInBand(points, x, y, start), brute) << round << " " << probe;
    }
  }
}

TEST_F(ProfileDistance, TheFrameFlagFillsBetweenFrameAndContourOnly) {
  const TExtentsPair kept = LayoutArea;
  LayoutArea = TExtentsPair{{1, 0, 0}, {5, 31, 29}};
  const auto profile = RampProfile();
  const TRecs inner = replaytest::Square(10, 10, 10);
  Compute(inner, 1, kDistanceNearest, 0, 1, *profile);
  EXPECT_EQ(ErrorCode, 0);
  EXPECT_EQ(g_.rows16[30][30], E) << "inside the contour: not filled";
  EXPECT_EQ(g_.rows16[6][6], 250) << "between frame and contour, far from the contour: the end height";
  EXPECT_EQ(g_.rows16[30][18], int16_t(std::lround(kSlope * 1.0 / kZUnit))) << "1 mm left of the contour";
  // The frame is no contour of the distances: a cell beside it far from
  // the square gets the end height, not 0.
  EXPECT_EQ(g_.rows16[1][30], 250);
  LayoutArea = kept;
}

TEST_F(ProfileDistance, BallMeasuresEndWithTheHighestCellAtTheEndHeight) {
  const auto profile = RampProfile();
  for (int k = 1; k <= 8; ++k) {
    SCOPED_TRACE(k);
    for (float offset : {0.0f, 0.4f}) {
      Compute(kSquare, 1, TContourDistanceMethod(kDistanceBall + (k << kDistanceBallShift)), offset, 0, *profile);
      EXPECT_EQ(ErrorCode, 0);
      EXPECT_EQ(Highest(), int16_t(std::lround((offset + kEnd) / kZUnit)));
    }
  }
  // Cells at or below 0 are not scaled: a profile falling below 0 keeps them.
  auto falling = RampProfile();
  for (float& h : falling->heights) h = -h;
  falling->endHeight = 1;
  Compute(kSquare, 1, TContourDistanceMethod(kDistanceBall + (3 << kDistanceBallShift)), 0, 0, *falling);
  int negative = 0;
  for (const auto& row : g_.rows16)
    for (int16_t v : row) negative += v != E && v < 0;
  EXPECT_GT(negative, 10);
  EXPECT_EQ(Highest(), 100);
}

TEST_F(ProfileDistance, TheInverseMeasureOnALinePointIsDistanceZero) {
  const auto profile = RampProfile();
  profile->heights[0] = 1.23f;
  const TRecs records = {Rec(kRecContourStart, 0, 0), Rec(kRecLinePoint, 5, 5), Rec(kRecLinePoint, 9, 1)};
  const TDistanceMeasure m = DistanceMeasureOf(kDistanceInverse, 3);
  EXPECT_FLOAT_EQ(DistanceProfileHeightAt(m, *profile, records.data(), 3, {}, 5, 5), 1.23f);
  // One point at 2 mm: (1 / (1 / 16))^(1/4) = 2.
  const TRecs one = {Rec(kRecContourStart, 0, 0), Rec(kRecLinePoint, 5, 5)};
  EXPECT_NEAR(DistanceProfileHeightAt(m, *profile, one.data(), 2, {}, 7, 5), kSlope * 2, 1e-3);
}

TEST_F(ProfileDistance, ResamplingDividesEachSegmentAndStopsAtItsLimit) {
  TContourPointList list;
  const TRecs records = {Rec(kRecContourStart, 0, 0), Rec(kRecLinePoint, 2.2f, 0.5f),
                         Rec(kRecLinePoint, 2.2f, 3, -10000),  // a pen-up move: no points
                         Rec(kRecLinePoint, 5, 5), Rec(kRec3DPoint, 5, 6)};
  EXPECT_EQ(ResampleContourPoints(records.data(), int32_t(records.size()), list, 0.5f, 0), 0);
  // trunc(2.2 / 0.5) + 1 = 5 parts; from the pen-up point trunc(2.8 / 0.5) + 1 = 6;
  // to the 3D point trunc(1 / 0.5) + 1 = 3.
  ASSERT_EQ(list.count, 5 + 6 + 3);
  EXPECT_FLOAT_EQ(list.blocks[0][4].x, 2.2f);  // the end point kept
  EXPECT_FLOAT_EQ(list.blocks[0][0].x, 0.44f);  // the start not
  EXPECT_FLOAT_EQ(list.blocks[0][0].weight, kContourPointWeightMin);
  EXPECT_EQ(list.blocks.size(), 1u);
  EXPECT_FLOAT_EQ(list.blocks[0][13].y, 6);
  // A segment that would need more than 1001 blocks of 10000 points.
  TContourPointList huge;
  const TRecs far = {Rec(kRecContourStart, 0, 0), Rec(kRecLinePoint, 1e6f, 0)};
  EXPECT_EQ(ResampleContourPoints(far.data(), 2, huge, 0.01f, 1), kPointListTooLongError);
  EXPECT_LE(huge.blocks.size(), size_t(kContourPointBlockLimit));
  // The same through the relief: error word 4, nothing scanned.
  const auto profile = RampProfile();
  TRecs wide = {Rec(kRecContourStart, 0, 0), Rec(kRecLinePoint, 3e6f, 0), Rec(kRecLinePoint, 3e6f, 20),
                Rec(kRecLinePoint, 0, 20), Rec(kRecLinePoint, 0, 0)};
  Compute(wide, 1, TContourDistanceMethod(kDistanceBall + 16), 0, 0, *profile);
  EXPECT_EQ(ErrorCode, kPointListTooLongError);
  EXPECT_EQ(Highest(), E);
}

TEST_F(ProfileDistance, RescaleUsesASixtyFourBitProductAndSaturates) {
  for (auto& row : g_.rows16) std::fill(row.begin(), row.end(), int16_t(0));
  g_.rows16[0][0] = 30000;
  g_.rows16[0][1] = 15000;
  g_.rows16[0][2] = 3000;
  g_.rows16[0][3] = -5;
  RescalePositiveReliefCells(g_, 1000.0f);  // 100000 units: 30000 x 100000 leaves 32 bits
  EXPECT_EQ(g_.rows16[0][0], 32767);
  EXPECT_EQ(g_.rows16[0][1], 32767);
  EXPECT_EQ(g_.rows16[0][2], 10000);
  EXPECT_EQ(g_.rows16[0][3], -5);
  EXPECT_EQ(g_.rows16[5][5], 0);
}

TEST_F(ProfileDistance, MethodCaptionsAndTheParameterBlock) {
  const std::string ball = GetMessageText(2713, -39);
  EXPECT_EQ(GetDistanceMethodCaption(2 + 16 * 5), ball + " 5");
  EXPECT_EQ(GetDistanceMethodCaption(2), ball + " 0");
  EXPECT_EQ(GetDistanceMethodCaption(3), GetMessageText(8722, -39));
  for (TContourDistanceMethod other : {0, 1, 7, 255}) EXPECT_EQ(GetDistanceMethodCaption(other), GetMessageText(8721, -39));
  EXPECT_NE(GetMessageText(8722, -39), GetMessageText(2640, -39)) << "the inverse measure is not \"4 Ecken\"";
  TDistanceReliefParams p{1.5f, 2, 0.5f, 5, 3, 34, 2, 1};
  StoreDistanceReliefParams(p);
  TDistanceReliefParams q{};
  LoadDistanceReliefParams(q);
  EXPECT_EQ(std::memcmp(&p, &q, sizeof p), 0);
}

}  // namespace

}  // namespace profile_distance_relief_test

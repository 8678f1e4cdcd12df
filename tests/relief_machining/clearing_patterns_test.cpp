// The clearing patterns: area lines, rings, spirals and radial lines, the
// rounded spirals, the contour hatching and rings, and the per-group
// clearing. Small goldens where the shape is fixed, properties where the
// points come from trigonometry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "support/arc_sampler.h"
#include "support/arc_sampler_settings.h"
#include "frame/defaults.h"
#include "frame/quiet_files.h"
#include "machining_test_support.h"
#include "model/vector_store.h"
#include "paths/compensation_settings.h"
#include "relief/machining/area_patterns.h"
#include "relief/machining/contour_block_clearing.h"
#include "relief/machining/contour_clearing_patterns.h"
#include "relief/machining/rounded_spirals.h"

namespace clearing_patterns_test {

namespace {

using machiningtest::MachiningFolderTest;

struct TPt {
  int t;
  double x, y;
};

void ExpectPoints(const std::vector<TVectorRecord>& got, const std::vector<TPt>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(+got[i].type, want[i].t) << i;
    EXPECT_NEAR(+got[i].x, want[i].x, 1e-5) << i;
    EXPECT_NEAR(+got[i].y, want[i].y, 1e-5) << i;
  }
}

bool HasPoint(const std::vector<TVectorRecord>& records, double x, double y, double tol = 1e-4) {
  for (const TVectorRecord& r : records)
    if (std::fabs(r.x - x) < tol && std::fabs(r.y - y) < tol) return true;
  return false;
}

int Moves(const std::vector<TVectorRecord>& records) {
  int n = 0;
  for (const TVectorRecord& r : records) n += r.type == kRecContourStart;
  return n;
}

// A closed contour through the points (the first repeated at the end).
std::vector<TVectorRecord> Contour(const std::vector<std::pair<double, double>>& pts) {
  std::vector<TVectorRecord> out;
  for (size_t i = 0; i <= pts.size(); ++i) {
    const auto& p = pts[i % pts.size()];
    out.push_back(TVectorRecord{uint8_t(i == 0 ? kRecContourStart : kRecLinePoint), float(p.first),
                                float(p.second), 0});
  }
  return out;
}

std::vector<TVectorRecord> Circle(double cx, double cy, double r, int n) {
  std::vector<std::pair<double, double>> pts;
  for (int i = 0; i < n; ++i) pts.push_back({cx + r * std::cos(2 * M_PI * i / n), cy + r * std::sin(2 * M_PI * i / n)});
  return Contour(pts);
}

// --- lines, rings and pair lines ---------------------------------------------------------------

TEST(AreaPatterns, ZigzagOverThreeStepsHasFourRowsInOnePath) {
  TPatternWriter w;
  WriteZigzagRows(w, {0, 0, 10, 3}, 1.0);
  ExpectPoints(w.records, {{11, 0, 3}, {10, 10, 3}, {10, 10, 2}, {10, 0, 2}, {10, 0, 1}, {10, 10, 1},
                           {10, 10, 0}, {10, 0, 0}});
}

TEST(AreaPatterns, LinesAndColumnsGoldens) {
  struct TCase {
    void (*write)(TPatternWriter&, const TClearingRect&, double);
    std::vector<TPt> want;
  };
  const TCase cases[] = {
      {WriteOneWayRows, {{11, 0, 2}, {10, 4, 2}, {11, 0, 1}, {10, 4, 1}, {11, 0, 0}, {10, 4, 0}}},
      {WriteZigzagColumns, {{11, 0, 2}, {10, 0, 0}, {10, 1, 0}, {10, 1, 2}, {10, 2, 2}, {10, 2, 0}, {10, 3, 0},
                            {10, 3, 2}, {10, 4, 2}, {10, 4, 0}}},
      {WriteOneWayColumns, {{11, 0, 0}, {10, 0, 2}, {11, 1, 0}, {10, 1, 2}, {11, 2, 0}, {10, 2, 2}, {11, 3, 0},
                            {10, 3, 2}, {11, 4, 0}, {10, 4, 2}}},
  };
  for (const TCase& c : cases) {
    TPatternWriter w;
    c.write(w, {0, 0, 4, 2}, 1.0);
    ExpectPoints(w.records, c.want);
  }
}

TEST(AreaPatterns, AStepThatIsNoPositiveNumberGivesNoPattern) {
  for (double s : {0.0, -1.0, std::nan("")}) {
    TPatternWriter w;
    WriteZigzagRows(w, {0, 0, 10, 10}, s);
    WriteConcentricRectangles(w, 'I', {0, 0, 10, 10}, s);
    WriteEllipseSpiral(w, 'A', 5, 5, 5, 5, 0, s, 20, nullptr);
    WriteRadialLines(w, 'M', {0, 0, 10, 10}, s);
    WriteSlopedLines(w, true, {0, 0, 10, 10}, s);
    WriteCornerRoundedSpiral(w, 'A', {0, 0, 10, 10}, s);
    WriteArcRoundedSpiral(w, {0, 0, 10, 10}, 2, s);
    EXPECT_TRUE(w.records.empty()) << s;
  }
}

TEST(AreaPatterns, ConcentricRectanglesBothWays) {
  TPatternWriter in;
  WriteConcentricRectangles(in, 'A', {0, 0, 4, 4}, 1.5);
  // Ring at 0..4, then 1.5..2.5; the next would be inverted.
  ExpectPoints(in.records, {{11, 0, 0}, {10, 0, 4}, {10, 4, 4}, {10, 4, 0}, {10, 0, 0}, {10, 1.5, 2.5},
                            {10, 2.5, 2.5}, {10, 2.5, 1.5}, {10, 1.5, 1.5}});
  TPatternWriter out;
  WriteConcentricRectangles(out, 'I', {0, 0, 4, 4}, 1.0);
  // Innermost ring inset by 1.5, then 0.5, then the outer rectangle.
  ExpectPoints(out.records, {{11, 1.5, 1.5}, {10, 2.5, 1.5}, {10, 2.5, 2.5}, {10, 1.5, 2.5}, {10, 1.5, 1.5},
                             {10, 3.5, 0.5}, {10, 3.5, 3.5}, {10, 0.5, 3.5}, {10, 0.5, 0.5}, {10, 4, 0},
                             {10, 4, 4}, {10, 0, 4}, {10, 0, 0}, {10, 4, 0}});
}

TEST(AreaPatterns, PairLinesEndOnTheMiddleLineFromOutside) {
  TPatternWriter w;
  WritePairLines(w, 'A', {0, 0, 4, 4}, 1.0);
  ExpectPoints(w.records, {{11, 0, 4}, {10, 4, 4}, {11, 4, 0}, {10, 0, 0}, {11, 0, 3}, {10, 4, 3}, {11, 4, 1},
                           {10, 0, 1}, {11, 0, 2}, {10, 4, 2}});
  TPatternWriter low;
  WritePairLines(low, 'I', {0, 0, 4, 0.8f}, 1.0);
  EXPECT_TRUE(low.records.empty());
}

TEST(AreaPatterns, SlopedLinesFallAndRiseByOneStepWithAShortLastLine) {
  TPatternWriter fall;
  WriteSlopedLines(fall, true, {0, 0, 10, 3}, 1.0);
  ExpectPoints(fall.records, {{11, 0, 3}, {10, 10, 2}, {11, 0, 2}, {10, 10, 1}, {11, 0, 1}, {10, 5, 0.5}});
  TPatternWriter rise;
  WriteSlopedLines(rise, false, {0, 0, 10, 3}, 1.0);
  ExpectPoints(rise.records, {{11, 0, 0}, {10, 10, 1}, {11, 0, 1}, {10, 10, 2}, {11, 0, 2}, {10, 5, 2.5}});
}

// --- elliptic spirals --------------------------------------------------------------------------

// Radius of the point relative to the ellipse (1 on it).
double Normalised(const TVectorRecord& r, double cx, double cy, double rx, double ry) {
  return std::hypot((r.x - cx) / rx, (r.y - cy) / ry);
}

TEST(AreaPatterns, EllipseSpiralStartsWithTheClosedOuterEllipseFromOutside) {
  TPatternWriter w;
  WriteEllipseSpiral(w, 'A', 0, 0, 6, 3, 0, 1.0, 18, nullptr);
  ASSERT_GT(w.records.size(), 20u);
  EXPECT_EQ(+w.records[0].type, kRecContourStart);
  EXPECT_NEAR(+w.records[0].x, 6, 1e-5);
  // The closed ellipse: points on it until one comes back to the start.
  size_t back = 0;
  for (size_t i = 1; i < w.records.size() && back == 0; ++i) {
    EXPECT_NEAR(Normalised(w.records[i], 0, 0, 6, 3), 1.0, 1e-4) << i;
    if (std::fabs(w.records[i].x - 6) < 1e-4 && std::fabs(w.records[i].y) < 1e-4) back = i;
  }
  ASSERT_GT(back, 3u);
  // Clockwise: the second point lies below the x axis.
  EXPECT_LT(+w.records[1].y, 0);
  // Then the spiral shrinks: the longer axis by one step per turn.
  EXPECT_LT(Normalised(w.records.back(), 0, 0, 6, 3), 0.2);
  for (size_t i = back + 2; i < w.records.size(); ++i)
    EXPECT_LE(Normalised(w.records[i], 0, 0, 6, 3), Normalised(w.records[i - 1], 0, 0, 6, 3) + 1e-6);
}

TEST(AreaPatterns, EllipseSpiralFromInsideEndsWithAClosedEllipse) {
  TPatternWriter w;
  WriteEllipseSpiral(w, 'I', 0, 0, 5, 5, 0.05, 1.0, 20, nullptr);
  ASSERT_GT(w.records.size(), 10u);
  EXPECT_NEAR(std::hypot(w.records[0].x, w.records[0].y), 0.5, 1e-5);
  const double rEnd = std::hypot(w.records.back().x, w.records.back().y);
  EXPECT_GT(rEnd, 4.0);
  EXPECT_LE(rEnd, 5.0 + 1e-4);
  // The last turn keeps its radius.
  const size_t turn = size_t(std::ceil(2 * M_PI / 0.05));
  for (size_t i = w.records.size() - turn; i < w.records.size(); ++i)
    EXPECT_NEAR(std::hypot(w.records[i].x, w.records[i].y), rEnd, 1e-4) << i;
}

TEST_F(MachiningFolderTest, CornerSpiralStaysInsideAndNeverClosesAnEllipse) {
  GenerateRegionPattern('L', 'A', kClearingPatternName, 0, 1.0f, 4, 8, 0, 0);
  const std::vector<TVectorRecord> r = ReadAllVectorRecords(kClearingPatternName);
  ASSERT_GT(r.size(), 20u);
  for (const TVectorRecord& p : r) {
    EXPECT_GE(+p.x, 0.0f);
    EXPECT_LE(+p.x, 8.0f);
    EXPECT_GE(+p.y, 0.0f);
    EXPECT_LE(+p.y, 4.0f);
  }
  // No closed ellipse: the distance from the centre never comes back up to
  // a value of an earlier turn among the points strictly inside.
  double last = 1e9;
  for (const TVectorRecord& p : r) {
    if (p.x <= 0 || p.x >= 8 || p.y <= 0 || p.y >= 4) continue;
    const double n = Normalised(p, 4, 2, 4 * 1.415, 2 * 1.415);
    EXPECT_LE(n, last + 1e-6);
    last = n;
  }
  EXPECT_GT(Moves(r), 1);  // it leaves and re-enters the rectangle
}

TEST_F(MachiningFolderTest, SpiralCentreNearZeroIsTakenAsZero) {
  GenerateRegionPattern('K', 'A', kClearingPatternName, 0, 1.0f, 2, 5.05f, -2, -4.95f);
  const std::vector<TVectorRecord> r = ReadAllVectorRecords(kClearingPatternName);
  ASSERT_FALSE(r.empty());
  EXPECT_NEAR(+r[0].x, 5.0, 1e-5);
  EXPECT_NEAR(+r[0].y, 0.0, 1e-5);
}

TEST_F(MachiningFolderTest, LettersWithoutAPatternLeaveTheFileEmpty) {
  for (char letter : {'J', 'X'}) {
    WriteVectorRecords(kClearingPatternName, Circle(0, 0, 1, 8).data(), 9, false);
    GenerateRegionPattern(letter, 'A', kClearingPatternName, 0, 1.0f, 10, 10, 0, 0);
    EXPECT_TRUE(Exists(kClearingPatternName));
    EXPECT_EQ(Get(kClearingPatternName).size(), 0u) << letter;
  }
}

TEST_F(MachiningFolderTest, APatternBeyondItsLimitIsNotMilledInPart) {
  // Rows clearly beyond the limit are refused before any point is made;
  // near the limit the loop fills up to it and stops there.
  TPatternWriter near;
  near.limit = 20;
  WriteZigzagRows(near, {0, 0, 10, 10}, 1.0);
  ASSERT_TRUE(near.overflow);
  EXPECT_EQ(near.records.size(), 20u);
  TPatternWriter w;
  w.limit = 4;
  WriteZigzagRows(w, {0, 0, 10, 10}, 1.0);
  ASSERT_TRUE(w.overflow);
  EXPECT_TRUE(w.records.empty());
  TPatternWriter rings;
  rings.limit = 4;
  WriteConcentricRectangles(rings, 'A', {0, 0, 10, 10}, 1.0);
  EXPECT_TRUE(rings.overflow);
  EXPECT_TRUE(rings.records.empty());
  Put(kClearingPatternName, std::string(13, 'x'));
  Answer("key Enter\n");
  EXPECT_FALSE(SavePattern(w, kClearingPatternName));
  EXPECT_EQ(Get(kClearingPatternName).size(), 0u);
  EXPECT_EQ(QuietFileError, 1101);
  EXPECT_EQ(MessageBoxes(), 1) << Transcript();
}

// --- radial lines ------------------------------------------------------------------------------

TEST(AreaPatterns, RadialLinesReachTheCornersOrEndOnTheEllipse) {
  const double s = 2 * M_PI * 5 / 16;  // 16 lines, every 22.5 degrees
  TPatternWriter o, m, p;
  WriteRadialLines(o, 'O', {0, 0, 10, 10}, s);
  WriteRadialLines(m, 'M', {0, 0, 10, 10}, s);
  WriteRadialLines(p, 'P', {0, 0, 10, 10}, s);
  for (auto [x, y] : {std::pair{10.0, 10.0}, {0.0, 10.0}, {0.0, 0.0}, {10.0, 0.0}}) {
    EXPECT_TRUE(HasPoint(o.records, x, y)) << x << " " << y;
    EXPECT_FALSE(HasPoint(m.records, x, y)) << x << " " << y;
  }
  for (const TVectorRecord& r : o.records) {
    const bool centre = std::fabs(r.x - 5) < 1e-4 && std::fabs(r.y - 5) < 1e-4;
    const bool border = std::fabs(r.x) < 1e-4 || std::fabs(r.x - 10) < 1e-4 || std::fabs(r.y) < 1e-4 ||
                        std::fabs(r.y - 10) < 1e-4;
    EXPECT_TRUE(centre || border) << +r.x << " " << +r.y;
  }
  for (const TVectorRecord& r : m.records) {
    const double d = std::hypot(r.x - 5, r.y - 5);
    EXPECT_TRUE(d < 1e-4 || std::fabs(d - 5) < 1e-4) << d;
  }
  // M and O are one connected path; N and P start every line with a move.
  EXPECT_EQ(Moves(o.records), 1);
  EXPECT_EQ(Moves(m.records), 1);
  EXPECT_EQ(Moves(p.records), int(p.records.size() / 2));
}

// --- rounded spirals ---------------------------------------------------------------------------

TEST(RoundedSpirals, CornerSpiralKeepsTheOuterCornersAndRoundsFromTheSecondRing) {
  TPatternWriter w;
  WriteCornerRoundedSpiral(w, 'A', {0, 0, 10, 10}, 1.0);
  ASSERT_GT(w.records.size(), 10u);
  EXPECT_EQ(+w.records[0].type, kRecContourStart);
  EXPECT_EQ(Moves(w.records), 1);
  // Outer ring: sharp corners of the rectangle.
  for (auto [x, y] : {std::pair{0.0, 10.0}, {10.0, 10.0}, {10.0, 0.0}}) EXPECT_TRUE(HasPoint(w.records, x, y));
  // Second ring's top-left corner (1, 9): a curve from one step before it
  // to one step after it, the corner itself cut.
  EXPECT_FALSE(HasPoint(w.records, 1, 9));
  EXPECT_TRUE(HasPoint(w.records, 1, 8));
  EXPECT_TRUE(HasPoint(w.records, 2, 9));
  // Everything inside the rectangle but the lead-in start one step below.
  for (size_t i = 1; i < w.records.size(); ++i) {
    EXPECT_GE(+w.records[i].x, -1e-4);
    EXPECT_LE(+w.records[i].x, 10 + 1e-4);
    EXPECT_GE(+w.records[i].y, -1e-4);
    EXPECT_LE(+w.records[i].y, 10 + 1e-4);
  }
}

TEST(RoundedSpirals, RingStepsFollowTheLongerSide) {
  double sx, sy;
  ComputeSpiralRingSteps({0, 0, 3, 1}, 0.6, sx, sy);
  EXPECT_DOUBLE_EQ(sx, 0.6);
  EXPECT_NEAR(sy, 0.2, 1e-7);
  ComputeSpiralRingSteps({0, 0, 1, 3}, 0.6, sx, sy);
  EXPECT_NEAR(sx, 0.2, 1e-7);
  EXPECT_DOUBLE_EQ(sy, 0.6);
}

TEST(RoundedSpirals, CornerSpiralFromInsideStartsAtTheCentreAndReachesTheEdges) {
  TPatternWriter w;
  WriteCornerRoundedSpiral(w, 'I', {0, 0, 3, 1}, 0.3);
  ASSERT_GT(w.records.size(), 6u);
  EXPECT_NEAR(+w.records[0].x, 1.5, 1e-6);
  EXPECT_NEAR(+w.records[0].y, 0.5, 1e-6);
  // The first leg goes down one vertical ring step, 0.3 / 3; its corner is
  // rounded from the middle of that short leg.
  EXPECT_TRUE(HasPoint(w.records, 1.5, 0.45));
  EXPECT_FALSE(HasPoint(w.records, 1.5, 0.4));
  float minX = 9, maxX = -9;
  for (const TVectorRecord& r : w.records) {
    minX = std::min(minX, float(r.x));
    maxX = std::max(maxX, float(r.x));
  }
  EXPECT_NEAR(minX, 0.0, 1e-5);
  EXPECT_NEAR(maxX, 3.0, 1e-5);
}

TEST_F(MachiningFolderTest, ArcSpiralLimitsTheRadiusAndReversesForInsideOut) {
  GenerateRoundedSpiral('T', 'A', kClearingPatternName, 100, 1.0f, 4, 20, 0, 0);
  const std::vector<TVectorRecord> a = ReadAllVectorRecords(kClearingPatternName);
  // R = half the height: the first top-left arc runs from (0, 2) to (2, 4).
  EXPECT_TRUE(HasPoint(a, 0, 2));
  EXPECT_TRUE(HasPoint(a, 2, 4));
  EXPECT_TRUE(HasPoint(a, 18, 4));
  GenerateRoundedSpiral('T', 'I', kClearingPatternName, 100, 1.0f, 4, 20, 0, 0);
  const std::vector<TVectorRecord> b = ReadAllVectorRecords(kClearingPatternName);
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    const TVectorRecord& r = a[a.size() - 1 - i];
    EXPECT_EQ(+b[i].x, +r.x);
    EXPECT_EQ(+b[i].y, +r.y);
    EXPECT_EQ(+b[i].type, i == 0 ? kRecContourStart : kRecLinePoint);
  }
}

TEST(RoundedSpirals, ArcPointsOfLargeRadiiAreCapped) {
  TPatternWriter w;
  WriteArcRoundedSpiral(w, {0, 0, 2000, 2000}, 600, 700);
  // 115 points per radian on a quarter of 1.5708 rad: 180 points, capped at 723.
  ASSERT_GT(w.records.size(), 150u);
  EXPECT_LT(w.records.size(), 4u * 724 + 20);
}

// --- contour hatching and rings ----------------------------------------------------------------

class ContourPatternTest : public MachiningFolderTest {
 protected:
  void SetUp() override {
    MachiningFolderTest::SetUp();
    uint8_t bytes[kCompensationSettingsSize];
    SetCompensationDefaults(bytes);
    std::memcpy(&settings_, bytes, sizeof settings_);
  }
  TCompensationSettings settings_{};
  TVectorRecord low_{1, -50, -50, 0}, high_{5, 50, 50, 0};
};

TEST_F(ContourPatternTest, HatchingWithAndWithoutOutlines) {
  const std::vector<TVectorRecord> square = Contour({{0, 0}, {20, 0}, {20, 10}, {0, 10}});
  WriteVectorRecords("CONT.TMP", square.data(), square.size(), false);
  GenerateContourHatchClearing("CONT.TMP", 'A', 'a', low_, high_, settings_, 0, 2, kClearingPatternName);
  const std::vector<TVectorRecord> a = ReadAllVectorRecords(kClearingPatternName);
  GenerateContourHatchClearing("CONT.TMP", 'A', 'A', low_, high_, settings_, 0, 2, kClearingPatternName);
  const std::vector<TVectorRecord> withOutline = ReadAllVectorRecords(kClearingPatternName);
  ASSERT_EQ(ErrorCode, 0);
  ASSERT_GT(a.size(), 4u);
  ASSERT_EQ(withOutline.size(), a.size() + square.size());
  EXPECT_EQ(Get(kClearingPatternName).substr(0, a.size() * 13),
            std::string(reinterpret_cast<const char*>(a.data()), a.size() * 13));
  for (size_t i = 0; i < square.size(); ++i) EXPECT_EQ(+withOutline[a.size() + i].x, +square[i].x);
  // Joined: one path of horizontal lines at the edge distance.
  EXPECT_EQ(Moves(a), 1);
  for (const TVectorRecord& r : a) {
    EXPECT_GE(+r.x, 1.0f - 1e-3f);
    EXPECT_LE(+r.x, 19.0f + 1e-3f);
  }
  // Separate one-way lines for z.
  GenerateContourHatchClearing("CONT.TMP", 'A', 'z', low_, high_, settings_, 0, 2, kClearingPatternName);
  const std::vector<TVectorRecord> z = ReadAllVectorRecords(kClearingPatternName);
  EXPECT_EQ(Moves(z) * 2, int(z.size()));
  for (size_t i = 0; i + 1 < z.size(); i += 2) EXPECT_LT(+z[i].x, +z[i + 1].x);
}

// The boundary contours may hold arcs: a slot with round ends (centres
// (10, 10) and (40, 10), radius 10). The hatching stays inside the round
// ends and reaches into them, and the outline added for 'A' runs round the
// arcs as points, no arc record among the pattern's records.
TEST_F(ContourPatternTest, HatchingFollowsTheArcsOfTheContour) {
  const TArcSamplerSettings sampling(20, kStartArcPointsPerRadian, 80.0f);
  const float pi = float(M_PI);
  const std::vector<TVectorRecord> slot = {{11, 10, 0, 0}, {10, 40, 0, 0}, {13, 10, -pi / 2, pi}, {10, 10, 20, 0},
                                           {13, 10, pi / 2, pi}};
  WriteVectorRecords("CONT.TMP", slot.data(), slot.size(), false);
  auto outward = [](double x, double y) { return std::hypot(x - std::clamp(x, 10.0, 40.0), y - 10) - 10; };
  for (const char letter : {'a', 'A'}) {
    SCOPED_TRACE(letter);
    GenerateContourHatchClearing("CONT.TMP", 'A', letter, low_, high_, settings_, 0, 2, kClearingPatternName);
    ASSERT_EQ(ErrorCode, 0);
    const std::vector<TVectorRecord> r = ReadAllVectorRecords(kClearingPatternName);
    ASSERT_GT(r.size(), 10u);
    double left = 1e9, right = -1e9;
    for (const TVectorRecord& p : r) {
      ASSERT_TRUE(IsContourPointType(p.type)) << int(p.type);
      EXPECT_LT(outward(p.x, p.y), 1e-3) << +p.x << " " << +p.y;
      left = std::min(left, double(p.x));
      right = std::max(right, double(p.x));
    }
    EXPECT_LT(left, letter == 'A' ? 0.05 : 3.0);
    EXPECT_GT(right, letter == 'A' ? 49.95 : 47.0);
  }
}

TEST_F(ContourPatternTest, HatchErrorsAreReportedTwentyHigher) {
  Put("EMPTY.TMP", "");
  GenerateContourHatchClearing("EMPTY.TMP", 'A', 'A', low_, high_, settings_, 0, 2, kClearingPatternName);
  EXPECT_EQ(ErrorCode, 41);
  EXPECT_EQ(Get(kClearingPatternName).size(), 0u);
}

TEST_F(ContourPatternTest, RingsFillTheContourFromOutsideInward) {
  const std::vector<TVectorRecord> square = Contour({{0, 0}, {20, 0}, {20, 20}, {0, 20}});
  WriteVectorRecords("CONT.TMP", square.data(), square.size(), false);
  GenerateContourHatchClearing("CONT.TMP", 'A', 'D', low_, high_, settings_, 0, 2, kClearingPatternName);
  ASSERT_EQ(ErrorCode, 0);
  const std::vector<TVectorRecord> r = ReadAllVectorRecords(kClearingPatternName);
  ASSERT_GT(r.size(), 20u);
  // Rings at 2, 4, ... inside: every point inside, the first ring at 2.
  double nearestEdge = 1e9;
  for (const TVectorRecord& p : r) {
    const double edge = std::min({double(p.x), 20.0 - p.x, double(p.y), 20.0 - p.y});
    EXPECT_GE(edge, 2.0 - 0.05) << +p.x << " " << +p.y;
    nearestEdge = std::min(nearestEdge, edge);
  }
  EXPECT_NEAR(nearestEdge, 2.0, 0.05);
  const TVectorRecord& first = r[0];
  EXPECT_NEAR(std::min({double(first.x), 20.0 - first.x, double(first.y), 20.0 - first.y}), 2.0, 0.05);
}

TEST_F(ContourPatternTest, CombinedClearingHatchesThenAddsOneRing) {
  const std::vector<TVectorRecord> square = Contour({{0, 0}, {20, 0}, {20, 20}, {0, 20}});
  WriteVectorRecords("CONT.TMP", square.data(), square.size(), false);
  GenerateCombinedClearing("CONT.TMP", 'F', settings_, low_, high_, 90, 2, kClearingPatternName);
  ASSERT_EQ(ErrorCode, 0);
  const std::vector<TVectorRecord> r = ReadAllVectorRecords(kClearingPatternName);
  ASSERT_GT(r.size(), 10u);
  // Hatch lines at 90 degrees are vertical; the ring comes last, 2 inside.
  EXPECT_NEAR(+r[0].x, +r[1].x, 1e-3);
  const TVectorRecord& end = r.back();
  EXPECT_NEAR(std::min({double(end.x), 20.0 - end.x, double(end.y), 20.0 - end.y}), 2.0, 0.05);
}

// A boundary drawn as a circle of two arc records (about (10, 10), radius 8)
// is cleared inside the circle by the hatching, the rings and the combined
// clearing: every point lies inside the circle (a hatch line ends half a
// step short of it along the line, a ring lies a step inside), and the
// lines reach across it.
TEST_F(ContourPatternTest, ACircleOfArcsIsClearedInsideTheCircle) {
  const TArcSamplerSettings sampling(20, kStartArcPointsPerRadian, 80.0f);
  const float pi = float(M_PI);
  const std::vector<TVectorRecord> circle = {
      {kRecContourStart, 18, 10, 0}, {kRecArc, 8, 0, pi}, {kRecArc, 8, pi, pi}};
  WriteVectorRecords("CONT.TMP", circle.data(), circle.size(), false);
  struct TCase {
    char letter;
    double inset;  // least distance of every point from the circle
  } cases[] = {{'a', 0.15}, {'z', 0.15}, {'D', 2}, {'F', 0.15}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.letter);
    ErrorCode = 0;
    if (c.letter == 'F')
      GenerateCombinedClearing("CONT.TMP", c.letter, settings_, low_, high_, 0, 2, kClearingPatternName);
    else
      GenerateContourHatchClearing("CONT.TMP", 'A', c.letter, low_, high_, settings_, 0, 2, kClearingPatternName);
    EXPECT_EQ(ErrorCode, 0);
    const std::vector<TVectorRecord> r = ReadAllVectorRecords(kClearingPatternName);
    ASSERT_GT(r.size(), 6u);
    double lowY = 1e9, highY = -1e9;
    for (const TVectorRecord& p : r) {
      EXPECT_LE(std::hypot(p.x - 10.0, p.y - 10.0), 8 - c.inset + 0.05) << +p.x << " " << +p.y;
      lowY = std::min(lowY, double(p.y));
      highY = std::max(highY, double(p.y));
    }
    EXPECT_GT(highY - lowY, 10.0) << "the clearing spans the circle";
  }
}

TEST_F(ContourPatternTest, AreaHatchingCoversTheInsetRectangle) {
  GenerateAreaHatching({1, 0, 0, 0}, {5, 10, 6, 0}, 'B', 0, 1, 1, 1, kClearingPatternName);
  EXPECT_EQ(QuietFileError, 0);
  const std::vector<TVectorRecord> r = ReadAllVectorRecords(kClearingPatternName);
  ASSERT_GT(r.size(), 4u);
  EXPECT_EQ(Moves(r), 1);
  for (const TVectorRecord& p : r) {
    // Inside the rectangle inset by half a cell, ends a half step short.
    EXPECT_GT(+p.y, 0.5f);
    EXPECT_LT(+p.y, 5.5f);
    EXPECT_GE(+p.x, 1.0f - 1e-3f);
    EXPECT_LE(+p.x, 9.0f + 1e-3f);
  }
}

// --- per-group clearing ------------------------------------------------------------------------

TEST(BlockClearing, BlendTargetIsTheCentreLineOrPoint) {
  const std::vector<TVectorRecord> rect = Contour({{0, 0}, {40, 0}, {40, 10}, {0, 10}});
  const TBlendTarget t = ComputeBlendTarget(rect, 1);
  EXPECT_DOUBLE_EQ(t.ax, 5);
  EXPECT_DOUBLE_EQ(t.bx, 35);
  EXPECT_DOUBLE_EQ(t.ay, 5);
  EXPECT_DOUBLE_EQ(t.by, 5);
  const TBlendTarget u = ComputeBlendTarget(rect, -1);
  EXPECT_DOUBLE_EQ(u.ax, 20);
  EXPECT_DOUBLE_EQ(u.bx, 20);
  const TBlendTarget tall = ComputeBlendTarget(Contour({{0, 0}, {10, 0}, {10, 30}, {0, 30}}), 1);
  EXPECT_DOUBLE_EQ(tall.ay, 5);
  EXPECT_DOUBLE_EQ(tall.by, 25);
  EXPECT_DOUBLE_EQ(tall.ax, 5);
}

TEST(BlockClearing, BlendSpiralOfACircleNeedsRadiusOverStepLaps) {
  const std::vector<TVectorRecord> circle = Circle(0, 0, 10, 72);
  TPatternWriter in, out;
  EXPECT_EQ(WriteBlendSpiral(out, circle, 1, 'I', 0.75), 14);  // 13.33 laps rounded up
  EXPECT_EQ(WriteBlendSpiral(in, circle, 1, 'A', 1.0), 10);
  ASSERT_GT(in.records.size(), 100u);
  EXPECT_EQ(Moves(in.records), 1);
  EXPECT_NEAR(std::hypot(in.records[0].x, in.records[0].y), 10.0, 1e-3);  // starts on the contour
  EXPECT_LT(std::hypot(out.records[0].x, out.records[0].y), 1e-3);        // from the centre
  // One continuous spiral: the distance from the centre grows by s per lap
  // and never jumps.
  for (size_t i = 1; i < out.records.size(); ++i)
    EXPECT_LT(std::hypot(out.records[i].x - out.records[i - 1].x, out.records[i].y - out.records[i - 1].y), 1.5);
}

TEST_F(MachiningFolderTest, ZigzagPerGroupKeepsShortLinksAtDepth) {
  // An L: the rows of its upper arm end at x = 10, those below at 30.
  const std::vector<TVectorRecord> l = Contour({{0, 0}, {30, 0}, {30, 10}, {10, 10}, {10, 30}, {0, 30}});
  WriteVectorRecords("CONT.TMP", l.data(), l.size(), false);
  ClearContourBlocks("CONT.TMP", 'G', 'A', kClearingPatternName, 1.5f, 0, 1.0f);
  ASSERT_EQ(QuietFileError, 0);
  const std::vector<TVectorRecord> r = ReadAllVectorRecords(kClearingPatternName);
  ASSERT_GT(r.size(), 20u);
  int links = 0;
  for (size_t i = 1; i < r.size(); ++i) {
    const double gap = std::hypot(r[i].x - r[i - 1].x, r[i].y - r[i - 1].y);
    if (r[i].type == kRecContourStart) {
      EXPECT_GT(gap, 1.5) << i;
    }
    if (r[i].type == kRecLinePoint && std::fabs(r[i].y - r[i - 1].y) > 0.5) ++links;
    // Everything inside the L.
    EXPECT_TRUE((+r[i].x >= -1e-3 && +r[i].x <= 10.001 && +r[i].y >= -1e-3 && +r[i].y <= 30.001) ||
                (r[i].x >= -1e-3 && r[i].x <= 30.001 && r[i].y >= -1e-3 && r[i].y <= 10.001))
        << r[i].x << " " << r[i].y;
  }
  EXPECT_GT(links, 20);
  EXPECT_GE(Moves(r), 1);
}

// A U whose notch (x 14.5 to 15.5, from y 5 up) is narrower than the block
// step: the rows beside the notch end on both of its walls, one path step
// apart, but a link at depth across the notch would cut what stays. Every
// drawn segment keeps to the U; a row's two pieces there are joined by a move.
TEST_F(MachiningFolderTest, ZigzagPerGroupNeverLinksAcrossANotch) {
  const std::vector<TVectorRecord> u =
      Contour({{0, 0}, {30, 0}, {30, 20}, {15.5, 20}, {15.5, 5}, {14.5, 5}, {14.5, 20}, {0, 20}});
  WriteVectorRecords("CONT.TMP", u.data(), u.size(), false);
  ClearContourBlocks("CONT.TMP", 'G', 'A', kClearingPatternName, 1.5f, 0, 1.0f);
  ASSERT_EQ(QuietFileError, 0);
  const std::vector<TVectorRecord> r = ReadAllVectorRecords(kClearingPatternName);
  ASSERT_GT(r.size(), 20u);
  auto inNotch = [](double x, double y) { return x > 14.5 + 1e-3 && x < 15.5 - 1e-3 && y > 5 + 1e-3; };
  int links = 0, crossings = 0;
  for (size_t i = 1; i < r.size(); ++i) {
    const double x0 = r[i - 1].x, y0 = r[i - 1].y, x1 = r[i].x, y1 = r[i].y;
    if (r[i].type == kRecContourStart) {
      crossings += (x0 < 15 && x1 > 15) || (x0 > 15 && x1 < 15);
      continue;
    }
    if (std::fabs(y1 - y0) > 0.5) ++links;
    for (int k = 0; k <= 20; ++k) {
      const double t = k / 20.0;
      EXPECT_FALSE(inNotch(x0 + t * (x1 - x0), y0 + t * (y1 - y0)))
          << "the cut from " << x0 << ", " << y0 << " to " << x1 << ", " << y1 << " runs through the notch";
    }
  }
  EXPECT_GE(links, 15) << "the links along the walls stay at depth";
  EXPECT_GE(crossings, 14) << "each row beside the notch crosses it by a move";
}

TEST_F(MachiningFolderTest, RectanglesPerGroupGiveOneRingSetPerContour) {
  std::vector<TVectorRecord> two = Contour({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  const std::vector<TVectorRecord> second = Contour({{20, 0}, {30, 0}, {30, 10}, {20, 10}});
  two.insert(two.end(), second.begin(), second.end());
  WriteVectorRecords("CONT.TMP", two.data(), two.size(), false);
  ClearContourBlocks("CONT.TMP", 'Q', 'A', kClearingPatternName, 1.5f, 0, 1.0f);
  const std::vector<TVectorRecord> r = ReadAllVectorRecords(kClearingPatternName);
  ASSERT_GT(r.size(), 20u);
  // All of one square's rings, then all of the other's.
  int switches = 0;
  for (size_t i = 1; i < r.size(); ++i) switches += (r[i].x < 15) != (r[i - 1].x < 15);
  EXPECT_EQ(switches, 1);
  for (const TVectorRecord& p : r) EXPECT_TRUE((+p.x >= 0 && +p.x <= 10) || (+p.x >= 20 && +p.x <= 30)) << +p.x;
}

// A 40 x 20 frame with a 6 x 6 island in its middle, cleared by the spiral
// letters: the pattern reaches out to the frame (the blend starts from the
// outer contour, not from the island, whichever the file holds first),
// keeps out of the island and never leaves the frame.
TEST_F(MachiningFolderTest, SpiralsPerGroupFillTheFrameAroundAnIsland) {
  for (const bool islandFirst : {false, true}) {
    for (const char letter : {'U', 'u', 'q'}) {
      SCOPED_TRACE(std::string(1, letter) + (islandFirst ? " island first" : " frame first"));
      const std::vector<TVectorRecord> frame = Contour({{0, 0}, {40, 0}, {40, 20}, {0, 20}});
      const std::vector<TVectorRecord> island = Contour({{17, 7}, {23, 7}, {23, 13}, {17, 13}});
      std::vector<TVectorRecord> both = islandFirst ? island : frame;
      const std::vector<TVectorRecord>& second = islandFirst ? frame : island;
      both.insert(both.end(), second.begin(), second.end());
      WriteVectorRecords("CONT.TMP", both.data(), both.size(), false);
      ClearContourBlocks("CONT.TMP", letter, 'I', kClearingPatternName, 1.5f, 0, 1.0f);
      ASSERT_EQ(QuietFileError, 0);
      const std::vector<TVectorRecord> r = ReadAllVectorRecords(kClearingPatternName);
      ASSERT_GT(r.size(), 20u);
      double left = 1e9, right = -1e9, bottom = 1e9, top = -1e9;
      for (const TVectorRecord& p : r) {
        EXPECT_TRUE(p.x >= -1e-3 && p.x <= 40.001 && p.y >= -1e-3 && p.y <= 20.001) << p.x << " " << p.y;
        EXPECT_FALSE(p.x > 17.001 && p.x < 22.999 && p.y > 7.001 && p.y < 12.999) << p.x << " " << p.y;
        left = std::min(left, double(p.x));
        right = std::max(right, double(p.x));
        bottom = std::min(bottom, double(p.y));
        top = std::max(top, double(p.y));
      }
      EXPECT_LT(left, 1.0);
      EXPECT_GT(right, 39.0);
      EXPECT_LT(bottom, 1.0);
      EXPECT_GT(top, 19.0);
    }
  }
}

// Contours drawn with arcs: a half disc of radius 10 about (10, 0), its
// bow an arc record, and a full circle of radius 5 about (40, 5) as radii
// and an elliptic arc (four and three records); and the same two drawn with
// arcs about their centres (type 19 and the point that ends each arc). Each
// is cleared over its whole area, as the view draws it, and nothing lies
// outside it: an arc about a centre is no chord.
TEST_F(MachiningFolderTest, GroupsDrawnWithArcsAreClearedOverTheirWholeArea) {
  const TFreshArcSampler sampler;
  const float pi = 3.14159265f;
  const std::vector<TVectorRecord> drawings[] = {
      {{11, 0, 0, 0}, {10, 20, 0, 0}, {13, 10, 0, pi}, {10, 0, 0, 0}, {11, 45, 5, 0}, {20, 5, 5, 0},
       {21, 0, 2 * pi, 0}, {10, 45, 5, 0}},
      {{11, 0, 0, 0}, {10, 20, 0, 0}, {19, 10, 0, 1}, {10, 0, 0, 0}, {11, 45, 5, 0}, {19, 40, 5, 1},
       {10, 35, 5, 0}, {19, 40, 5, 1}, {10, 45, 5, 0}},
  };
  for (const std::vector<TVectorRecord>& arcs : drawings)
    for (const char letter : {'G', 'Q', 'U'}) {
      SCOPED_TRACE(std::string(1, letter) + " " + std::to_string(arcs[2].type));
      WriteVectorRecords("CONT.TMP", arcs.data(), arcs.size(), false);
      ClearContourBlocks("CONT.TMP", letter, 'A', kClearingPatternName, 1.5f, 0, 1.0f);
      ASSERT_EQ(QuietFileError, 0);
      const std::vector<TVectorRecord> r = ReadAllVectorRecords(kClearingPatternName);
      ASSERT_GT(r.size(), 20u);
      double halfDiscTop = -1, circleTop = -1, circleBottom = 99;
      for (const TVectorRecord& p : r) {
        const double x = p.x, y = p.y;
        if (x < 25) {
          EXPECT_LE(std::hypot(x - 10, y), 10.01) << x << " " << y;
          EXPECT_GE(y, -0.01) << x;
          halfDiscTop = std::max(halfDiscTop, y);
        } else {
          EXPECT_LE(std::hypot(x - 40, y - 5), 5.01) << x << " " << y;
          circleTop = std::max(circleTop, y);
          circleBottom = std::min(circleBottom, y);
        }
      }
      EXPECT_GT(halfDiscTop, 8.0);
      EXPECT_GT(circleTop, 8.0);
      EXPECT_LT(circleBottom, 2.0);
    }
}

TEST_F(MachiningFolderTest, GroupClearingRefusesTooFewContourRecords) {
  const std::vector<TVectorRecord> three = {{11, 0, 0, 0}, {10, 1, 0, 0}, {10, 1, 1, 0}};
  WriteVectorRecords("CONT.TMP", three.data(), three.size(), false);
  ClearContourBlocks("CONT.TMP", 'U', 'A', kClearingPatternName, 1.5f, 0, 1.0f);
  EXPECT_EQ(QuietFileError, 2);
  EXPECT_FALSE(Exists(kClearingPatternName));
}

}  // namespace

}  // namespace clearing_patterns_test

// Volume and area of a relief against numpy, the corner rules of the quad
// area, cells without height, and the report text.
#include "relief/editing/relief_volume.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "relief_core/relief_test_support.h"
#include "tests/support/contour_checker.h"

namespace relief_volume_test {

namespace {

class VolumeTest : public relieftest::ReliefFolderTest {
 protected:
  std::string Script() const {
    return (std::filesystem::path(TORV_SOURCE_DIR) / "tests" / "relief_editing" / "check_volume.py").string();
  }
  // numpy's volume and area of the named relief.
  bool Numpy(const std::string& name, double& volume, double& area) {
    const auto run = torvtest::RunPythonScript(Script(), {"measure", (dir_ / name).string()});
    std::istringstream in(run.out);
    return run.exitCode == 0 && bool(in >> volume >> area);
  }
};

TEST_F(VolumeTest, TheBlockFixtureHasItsVolumeAndTheNumpyArea) {
  ASSERT_EQ(torvtest::RunPythonScript(Script(), {"block", (dir_ / "B.TMR").string()}).exitCode, 0);
  double v = 0, a = 0, nv = 0, na = 0;
  ASSERT_TRUE(MeasureReliefVolumeAndArea("B.TMR", v, a));
  ASSERT_TRUE(Numpy("B.TMR", nv, na));
  // The Z unit is a 4-byte float: 0.01 stands for 0.0099999998.
  EXPECT_NEAR(v, 1000.0, 1e-4);
  EXPECT_NEAR(nv, v, 1e-6);
  EXPECT_NEAR(a, na, 1e-6);
  EXPECT_NE(FormatReliefVolumeAndArea(v, a).find("=   1000.000 mm"), std::string::npos);
  // Only the block's top is raised: 19 x 9 whole quads of 1 mm².
  EXPECT_NEAR(a, 171.0, 1e-6);
}

TEST_F(VolumeTest, ARandomReliefWithHolesEqualsNumpy) {
  std::mt19937 rng(128);
  std::uniform_int_distribution<int> value(-300, 900), hole(0, 9);
  std::vector<int16_t> cells(23 * 17);
  for (auto& c : cells) c = hole(rng) == 0 ? kNoHeightCell : int16_t(value(rng));
  TReliefHeader h = relieftest::Header16(23, 17, 0.02f, -100, 900);
  Put("R.TMR", relieftest::Bytes(h, cells));
  double v = 0, a = 0, nv = 0, na = 0;
  ASSERT_TRUE(MeasureReliefVolumeAndArea("R.TMR", v, a));
  ASSERT_TRUE(Numpy("R.TMR", nv, na));
  EXPECT_NEAR(v, nv, 1e-6 * std::abs(nv));
  EXPECT_NEAR(a, na, 1e-6 * na);
  EXPECT_GT(a, 0);
}

TEST_F(VolumeTest, AFlatReliefAtItsLowestLevelMeasuresNothing) {
  Put("F.TMR", relieftest::Bytes(relieftest::Header16(6, 7, 0.01f, 40, 40), std::vector<int16_t>(42, 40)));
  double v = -1, a = -1;
  ASSERT_TRUE(MeasureReliefVolumeAndArea("F.TMR", v, a));
  EXPECT_EQ(v, 0);
  EXPECT_EQ(a, 0);
}

TEST_F(VolumeTest, CellsWithoutHeightAddNoVolume) {
  // One raised cell amid cells without height: they would otherwise count
  // (-32767 - low) each.
  std::vector<int16_t> cells(9, kNoHeightCell);
  cells[4] = 100;
  Put("H.TMR", relieftest::Bytes(relieftest::Header16(3, 3, 0.01f, 0, 100), cells));
  double v = 0, a = 0;
  ASSERT_TRUE(MeasureReliefVolumeAndArea("H.TMR", v, a));
  EXPECT_NEAR(v, 100 * 0.5 * 0.25 * 0.01, 1e-7);
  EXPECT_EQ(a, 0);
}

// One quad (steps 0.5 x 0.25, Z unit 0.01): which corner lies low picks the
// two legs of the triangle.
TEST(VolumeQuad, TheLowCornerPicksTheTriangleLegs) {
  const TReliefHeader h = relieftest::Header16(2, 2, 0.01f, 0, 100);
  const double sx = 0.5, sy = 0.25;
  const double rise = 1.0;  // 100 cells of 0.01
  const double slopeX = std::hypot(rise, sx), slopeY = std::hypot(rise, sy);
  struct Row {
    int16_t a, b, c, d;
    double area;
  } rows[] = {
      {100, 100, 100, 100, sx * sy},                 // four raised, flat
      {0, 100, 100, 100, sx * sy / 2},               // a low: bottom x right
      {100, 100, 100, 0, sx * sy / 2},               // d low: top x left
      {100, 100, 0, 100, sx * sy / 2},               // c low: top x right
      {100, 0, 100, 100, sx * sy / 2},               // b low: bottom x left
      {100, 0, 0, 100, 0},                           // two raised
      {0, 0, 0, 200, 0},                             // one raised
      {200, 100, 100, 100, (slopeX * slopeY + sx * sy) / 2},  // four raised, a high
      {100, 100, 200, 0, 0},                         // d at the lowest level: three raised
  };
  rows[8].area = std::hypot(0, sx) * std::hypot(-1.0, sy) / 2;  // top x left
  for (const Row& r : rows) {
    SCOPED_TRACE(::testing::Message() << r.a << " " << r.b << " " << r.c << " " << r.d);
    const int16_t upper[] = {r.a, r.b}, lower[] = {r.c, r.d};
    TReliefMeasure m;
    AddReliefQuadArea(h, upper, lower, 2, m);
    EXPECT_NEAR(m.area, r.area, 1e-6);
  }
}

TEST_F(VolumeTest, UnreadableReliefsAreRefused) {
  double v = 1, a = 1;
  EXPECT_FALSE(MeasureReliefVolumeAndArea("NONE.TMR", v, a));
  // A header stating more rows than the file holds.
  Put("S.TMR", relieftest::Bytes(relieftest::Header16(10, 4, 0.01f, 0, 9), std::vector<int16_t>(8, 9)));
  EXPECT_FALSE(MeasureReliefVolumeAndArea("S.TMR", v, a));
  EXPECT_EQ(v, 0);
  EXPECT_EQ(a, 0);
}

TEST_F(VolumeTest, TheReportNamesBothValuesWithTheirUnits) {
  EXPECT_EQ(FormatReliefVolumeAndArea(1000, 171.25),
            "Volumen =   1000.000 mm\xB3\r\nOberfl\x84" "che =    171.250 mm\xFD");
}

}  // namespace

}  // namespace relief_volume_test

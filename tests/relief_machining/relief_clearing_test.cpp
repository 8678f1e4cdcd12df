// The relief clearing strategies: pattern, drape and layers of one tool
// stage appended to its path file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "frame/defaults.h"
#include "frame/quiet_files.h"
#include "machining_test_support.h"
#include "model/geometry_2d.h"
#include "model/vector_store.h"
#include "relief/machining/area_patterns.h"
#include "relief/machining/relief_clearing.h"
#include "relief/machining/relief_draping.h"

namespace relief_clearing_test {

namespace {

using machiningtest::MachiningFolderTest;
using machiningtest::Square16;

constexpr const char* kRelief = "DOME.TMR";
constexpr const char* kPath = "PLayer2.TMP";
constexpr size_t kHeaderRecords = 12;

class ClearingTest : public MachiningFolderTest {
 protected:
  void SetUp() override {
    MachiningFolderTest::SetUp();
    // A dome 20 x 20 mm, 4 mm high, on cells of 1 mm.
    std::vector<int16_t> cells;
    for (int r = 0; r < 21; ++r)
      for (int c = 0; c < 21; ++c) {
        const double d = std::hypot(r - 10.0, c - 10.0);
        cells.push_back(int16_t(std::max(0.0, 400.0 - 4.0 * d * d)));
      }
    Put(kRelief, relieftest::Bytes(Square16(21, 21, 1, 0.01f, 0, 400), cells));
    uint8_t bytes[kCompensationSettingsSize];
    SetCompensationDefaults(bytes);
    std::memcpy(&run_.settings, bytes, sizeof run_.settings);
    run_.ball = 1;
    run_.tip = 0;
    run_.percent = 100;  // step 1 mm
    run_.rampAngle = 90;
    run_.layerCount = 2;
    run_.spiralStep = 0;
  }
  void TearDown() override {
    ClearingZeroPlaneFlag = false;
    MachiningFolderTest::TearDown();
  }
  void Header() {
    TToolRecord tool;
    SetToolRecordDefaults(tool, 274);
    WriteToolHeaderFile(tool, 2, kPath);
  }
  std::vector<TVectorRecord> Path() { return ReadAllVectorRecords(kPath); }
  TClearingRun run_;
};

TEST_F(ClearingTest, EveryAreaLetterStaysInTheReliefBoxAndItsDepthRange) {
  for (char letter : std::string("HIhVWvRKLMNOPBYbCTrs")) {
    for (char direction : {'A', 'I'}) {
      SCOPED_TRACE(std::string(1, letter) + direction);
      Header();
      run_.letter = letter;
      run_.direction = direction;
      GenerateReliefClearingPaths(kRelief, kPath, "VekArZw.TMP", run_);
      ASSERT_EQ(QuietFileError, 0);
      const std::vector<TVectorRecord> p = Path();
      ASSERT_GT(p.size(), kHeaderRecords + 4);
      // The C spiral leads in from one ring step below its rectangle.
      const float below = letter == 'C' ? 1.0f : 1e-3f;
      int deep = 0;
      for (size_t i = kHeaderRecords; i < p.size(); ++i) {
        const float x = p[i].x, y = p[i].y, z = p[i].z;
        EXPECT_TRUE(x >= -1e-3f && x <= 20.001f && y >= -below && y <= 20.001f) << x << " " << y;
        if (p[i].type != kRec3DPoint) continue;
        EXPECT_GE(z, -1e-4f);
        EXPECT_LE(z, 4.0f + 1e-3f);
        deep += z > 3.0f;
      }
      EXPECT_GT(deep, 0) << "the layers reach down to the foot of the dome";
    }
  }
}

TEST_F(ClearingTest, SlopedLinesNeverGetRamps) {
  auto pathWith = [&](char letter, float ramp) {
    Header();
    run_.letter = letter;
    run_.rampAngle = ramp;
    GenerateReliefClearingPaths(kRelief, kPath, "", run_);
    return Get(kPath);
  };
  for (char letter : {'r', 's'}) EXPECT_EQ(pathWith(letter, 5), pathWith(letter, 90)) << letter;
  EXPECT_NE(pathWith('I', 5), pathWith('I', 90)) << "the same relief ramps with a one-way pattern";
}

TEST_F(ClearingTest, EmptyPatternsAndUnknownLettersAddNoLayers) {
  for (char letter : {'J', 'X', 'G', 'Q', '?'}) {
    Header();
    WriteVectorRecords(kClearingPatternName, std::vector<TVectorRecord>(5, {11, 1, 1, 0}).data(), 5, false);
    run_.letter = letter;
    GenerateReliefClearingPaths(kRelief, kPath, "", run_);
    EXPECT_EQ(Path().size(), kHeaderRecords) << letter;
    EXPECT_EQ(Get(kClearingPatternName).size(), 0u) << letter << ": no stale pattern is milled";
  }
}

TEST_F(ClearingTest, APositiveReliefErrorWordWritesNothing) {
  Header();
  QuietFileError = 1011;
  run_.letter = 'H';
  GenerateReliefClearingPaths(kRelief, kPath, "", run_);
  GenerateReliefClearingPathsLast(kRelief, kPath, "", run_);
  GenerateClearingOutlinePass(kRelief, kPath, 100, run_);
  EXPECT_EQ(Path().size(), kHeaderRecords);
}

TEST_F(ClearingTest, TheLastToolTakesRAsPairLines) {
  Header();
  run_.letter = 'R';
  run_.direction = 'A';
  GenerateReliefClearingPathsLast(kRelief, kPath, "", run_);
  const std::string last = Get(kClearingPatternName);
  const float inset = kClearingAreaInset;
  GenerateRegionPattern('S', 'A', "S.TMP", 0, 1, 20 - inset, 20 - inset, inset, inset);
  EXPECT_EQ(last, Get("S.TMP"));
  EXPECT_GT(Path().size(), kHeaderRecords);
}

TEST_F(ClearingTest, OutlinePassRunsOnlyFromOutsideWithinItsPercentages) {
  struct TCase {
    char letter, direction;
    int percent;
    bool writes;
  };
  const TCase cases[] = {{'R', 'A', 100, true}, {'K', 'A', 10, true},   {'R', 'I', 100, false},
                         {'R', 'A', 9, false},  {'R', 'A', 999, false}, {'A', 'A', 100, false}};
  for (const TCase& c : cases) {
    Header();
    run_.letter = c.letter;
    run_.direction = c.direction;
    GenerateClearingOutlinePass(kRelief, kPath, c.percent, run_);
    EXPECT_EQ(Path().size() > kHeaderRecords, c.writes) << c.letter << c.direction << c.percent;
  }
}

TEST_F(ClearingTest, OutlineOfTheEllipseLettersRunsClockwiseFromTheRight) {
  WriteClearingOutline('M', 0, 0, 20, 10, "O.TMP");
  const std::vector<TVectorRecord> e = ReadAllVectorRecords("O.TMP");
  ASSERT_EQ(e.size(), 73u);
  EXPECT_NEAR(+e[0].x, 20, 1e-5);
  EXPECT_NEAR(+e[0].y, 5, 1e-5);
  EXPECT_LT(+e[1].y, 5);
  EXPECT_NEAR(+e[72].x, 20, 1e-4);
  WriteClearingOutline('R', 0, 0, 20, 10, "O.TMP");
  const std::vector<TVectorRecord> r = ReadAllVectorRecords("O.TMP");
  ASSERT_EQ(r.size(), 5u);
  EXPECT_EQ(+r[1].x, 0.0f);
  EXPECT_EQ(+r[1].y, 10.0f);
}

// Rows joined as one zigzag (b h v): the link from one row's end to the
// next row's start runs over the relief like the rows do. The relief is
// waved across both axes (crests 1 mm high, 4 mm apart, half way between
// the rows of a 4 mm step), so that every link crosses a crest; no point of
// any cut, links included, lies deeper than the relief under it (bilinear
// between the cells, as the drape reads it) by more than the drape's own
// chords between two samples over a crest (up to 0.15 mm here; a straight
// link cut 0.55 mm and more into the crests).
TEST_F(ClearingTest, ZigzagLinksBetweenRowsStayAboveTheRelief) {
  constexpr int kCells = 41;
  constexpr float kStep = 0.5f;
  constexpr double kRowStep = 4;
  const double first = kClearingAreaInset * kStep;  // the first row
  auto wave = [&](double t) { return (1 - std::cos(2 * M_PI * (t - first) / kRowStep)) / 2; };
  // cells[row][col], row 0 the highest y; heights in 0.01 mm.
  std::vector<std::vector<int16_t>> cells(kCells, std::vector<int16_t>(kCells));
  std::vector<int16_t> flat;
  for (int r = 0; r < kCells; ++r)
    for (int c = 0; c < kCells; ++c) {
      cells[size_t(r)][size_t(c)] = int16_t(std::lround(100 * (wave(c * kStep) + wave((kCells - 1 - r) * kStep))));
      flat.push_back(cells[size_t(r)][size_t(c)]);
    }
  constexpr const char* kWaves = "WAVES.TMR";
  Put(kWaves, relieftest::Bytes(Square16(kCells, kCells, kStep, 0.01f, 0, 200), flat));
  auto reliefDepth = [&](double x, double y) {
    const double u = std::clamp(x / kStep, 0.0, kCells - 1.001), w = std::clamp(y / kStep, 0.0, kCells - 1.001);
    const int c = int(u), j = int(w);
    const double fx = u - c, fy = w - j;
    auto at = [&](int col, int yIndex) { return double(cells[size_t(kCells - 1 - yIndex)][size_t(col)]); };
    const double lower = at(c, j) + fx * (at(c + 1, j) - at(c, j));
    const double upper = at(c, j + 1) + fx * (at(c + 1, j + 1) - at(c, j + 1));
    return (200 - (lower + fy * (upper - lower))) * 0.01;
  };
  run_.ball = 2;
  run_.tip = 2;
  run_.percent = 100;  // rows 4 mm apart
  run_.layerCount = 1;
  for (const bool last : {false, true}) {
    for (char letter : std::string("hvb")) {
      SCOPED_TRACE(std::string(1, letter) + (last ? " last tool" : " first tool"));
      Header();
      run_.letter = letter;
      run_.direction = 'A';
      if (last) GenerateReliefClearingPathsLast(kWaves, kPath, "", run_);
      else GenerateReliefClearingPaths(kWaves, kPath, "", run_);
      ASSERT_EQ(QuietFileError, 0);
      const std::vector<TVectorRecord> p = Path();
      ASSERT_GT(p.size(), kHeaderRecords + 4);
      double worst = 0;
      float worstX = 0, worstY = 0;
      for (size_t i = kHeaderRecords + 1; i < p.size(); ++i) {
        if (p[i].type != kRec3DPoint || p[i - 1].type != kRec3DPoint) continue;
        for (int k = 0; k <= 20; ++k) {
          const double t = k / 20.0;
          const double x = p[i - 1].x + t * (p[i].x - p[i - 1].x), y = p[i - 1].y + t * (p[i].y - p[i - 1].y);
          const double z = p[i - 1].z + t * (p[i].z - p[i - 1].z);
          if (z - reliefDepth(x, y) > worst) worst = z - reliefDepth(x, y), worstX = float(x), worstY = float(y);
        }
      }
      EXPECT_LT(worst, 0.25) << "the cut lies " << worst << " mm in the relief at " << worstX << " " << worstY;
    }
  }
}

}  // namespace

}  // namespace relief_clearing_test

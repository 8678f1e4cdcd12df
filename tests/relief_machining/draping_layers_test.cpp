// Draping a pattern over the relief and cutting it into clearing layers,
// with ramps and the zigzag join. The files are read back with numpy.
#include <gtest/gtest.h>

#include <sstream>

#include "frame/main_window.h"
#include "frame/quiet_files.h"
#include "machining_test_support.h"
#include "relief/machining/area_patterns.h"
#include "relief/machining/clearing_layers.h"
#include "relief/core/relief_files.h"
#include "relief/machining/relief_draping.h"

namespace draping_layers_test {

namespace {

using machiningtest::MachiningFolderTest;
using machiningtest::Square16;
using machiningtest::SquareFloat;

struct TRec {
  int t;
  float x, y, z;
};

std::string Records(const std::vector<TRec>& recs) {
  std::string bytes;
  for (const TRec& r : recs) {
    const TVectorRecord v{uint8_t(r.t), r.x, r.y, r.z};
    bytes.append(reinterpret_cast<const char*>(&v), sizeof v);
  }
  return bytes;
}

// The dump lines numpy prints for these records.
std::string Lines(const std::vector<TRec>& recs) {
  std::string out;
  char line[120];
  for (const TRec& r : recs) {
    std::snprintf(line, sizeof line, "%d %.4f %.4f %.4f\n", r.t, double(r.x), double(r.y), double(r.z));
    out += line;
  }
  return out;
}

std::vector<TRec> Parse(const std::string& dump) {
  std::vector<TRec> recs;
  std::istringstream in(dump);
  TRec r;
  while (in >> r.t >> r.x >> r.y >> r.z) recs.push_back(r);
  return recs;
}

class DrapeTest : public MachiningFolderTest {
 protected:
  void TearDown() override {
    ClearingZeroPlaneFlag = false;
    MachiningFolderTest::TearDown();
  }
  std::vector<TRec> Drape(const std::string& relief, const std::vector<TRec>& pattern, float allowance = 0,
                          float reference = 0) {
    Put("P.TMP", Records(pattern));
    TReliefHeader h;
    ReadReliefFileHeader(relief, h);
    float largest = -1;
    DrapePatternOnRelief("P.TMP", "D.TMP", relief, 0.01f, largest, reference, allowance, h);
    EXPECT_EQ(QuietFileError, 0);
    largest_ = largest;
    return Parse(Dump("D.TMP"));
  }
  float largest_ = 0;
};

TEST_F(DrapeTest, AStraightLineOverAFlatReliefKeepsItsEnds) {
  Put("F.TMR", relieftest::Bytes(Square16(5, 5, 1, 0.01f, 100, 100), std::vector<int16_t>(25, 100)));
  const auto got = Drape("F.TMR", {{11, 0.5f, 0.5f, 0}, {10, 3.5f, 0.5f, 0}, {10, 3.5f, 0.5f, 0}}, 0.25f);
  EXPECT_EQ(Lines(got), Lines({{11, 0.5f, 0.5f, 0}, {12, 0.5f, 0.5f, -0.25f}, {12, 3.5f, 0.5f, -0.25f}}))
      << "a draw of zero length adds nothing";
}

TEST_F(DrapeTest, DepthsFollowTheReliefAndAreZeroOutside) {
  // Heights rise with x: 0, 1, 2, 3 mm; file rows top first.
  std::vector<int16_t> cells;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) cells.push_back(int16_t(c * 100));
  Put("R.TMR", relieftest::Bytes(Square16(4, 4, 1, 0.01f, 0, 300), cells));
  const auto got = Drape("R.TMR", {{11, 0.5f, 1.5f, 0}, {10, 2.5f, 1.5f, 0}, {11, 10, 10, 0}, {10, 12, 10, 0}});
  ASSERT_GE(got.size(), 4u);
  EXPECT_NEAR(got[1].z, 2.5f, 1e-4) << "3 mm highest less 0.5 mm under the start";
  for (const TRec& r : got)
    if (r.t == 12 && r.x <= 3) {
      EXPECT_NEAR(r.z, 3 - r.x, 1e-4);
    }
  EXPECT_EQ(got.back().t, 12);
  EXPECT_EQ(got.back().z, 0) << "outside the relief: the top";
  EXPECT_NEAR(largest_, 2.5f, 1e-4);
  // Half a cell left of the origin lies outside too: no extrapolated depth.
  const auto left = Drape("R.TMR", {{11, -0.4f, 1.5f, 0}, {10, -0.3f, 1.5f, 0}});
  ASSERT_EQ(left.size(), 3u);
  EXPECT_EQ(left[1].z, 0);
  EXPECT_EQ(left[2].z, 0);
}

TEST_F(DrapeTest, TheSampleSpacingFollowsTheReference) {
  TReliefHeader h = Square16(2, 2, 0.5f, 0.01f, 0, 0);
  EXPECT_FLOAT_EQ(DrapeSampleSpacing(h, 80), 10);
  EXPECT_FLOAT_EQ(DrapeSampleSpacing(h, 2), 0.5f);
}

// A cell without height under the path never sends the tool below the
// relief's lowest height, in 16-bit and float reliefs.
TEST_F(DrapeTest, ACellWithoutHeightKeepsDepthsInTheRange) {
  std::vector<int16_t> cells(16, 0);
  for (int i = 0; i < 16; ++i) cells[size_t(i)] = int16_t(100 + 10 * i);
  cells[5] = kNoHeightCell;
  std::vector<float> heights;
  for (int16_t c : cells) heights.push_back(c == kNoHeightCell ? kNoHeightFloat : c * 0.01f);
  Put("R16.TMR", relieftest::Bytes(Square16(4, 4, 1, 0.01f, 100, 250), cells));
  Put("RF.TMR", relieftest::Bytes(SquareFloat(4, 4, 1, 1.0f, 2.5f), heights));
  const std::vector<TRec> pattern = {{11, 0.1f, 0.1f, 0}, {10, 2.9f, 2.9f, 0}, {10, 0.2f, 2.8f, 0}, {10, 2.8f, 0.3f, 0}};
  for (const char* relief : {"R16.TMR", "RF.TMR"}) {
    SCOPED_TRACE(relief);
    const auto got = Drape(relief, pattern, 0, 0);
    ASSERT_GT(got.size(), 5u);
    for (const TRec& r : got) {
      EXPECT_GE(r.z, 0.0f);
      EXPECT_LE(r.z, 1.5f + 1e-4f) << r.x << " " << r.y;
    }
  }
}

TEST_F(DrapeTest, TheZeroPlaneCountsDepthsFromZero) {
  std::vector<float> heights(9, -2.0f);
  heights[4] = -1.0f;
  Put("RF.TMR", relieftest::Bytes(SquareFloat(3, 3, 1, -2, -1), heights));
  ClearingZeroPlaneFlag = true;
  const auto got = Drape("RF.TMR", {{11, 0.5f, 0.5f, 0}, {10, 0.6f, 0.5f, 0}});
  ASSERT_EQ(got.size(), 3u);
  EXPECT_NEAR(got[1].z, 1.75f, 1e-4) << "the negated height";
}

// The pattern is read in blocks (2000 records over a float relief, 5000
// over a 16-bit one): a zigzag of 6001 draws over a flat relief keeps every
// corner, the last one included, and the blocks join without a move.
TEST_F(DrapeTest, APatternLongerThanOneInputBlockIsDrapedWhole) {
  Put("F16.TMR", relieftest::Bytes(Square16(5, 5, 1, 0.01f, 100, 100), std::vector<int16_t>(25, 100)));
  Put("FF.TMR", relieftest::Bytes(SquareFloat(5, 5, 1, 1.0f, 2.0f), std::vector<float>(25, 2.0f)));
  std::vector<TRec> pattern = {{11, 0.5f, 0.5f, 0}};
  for (int i = 1; i <= 6001; ++i) pattern.push_back({10, i % 2 != 0 ? 3.5f : 0.5f, 0.5f + float(i % 7) * 0.25f, 0});
  for (const char* relief : {"F16.TMR", "FF.TMR"}) {
    SCOPED_TRACE(relief);
    const auto got = Drape(relief, pattern);
    ASSERT_EQ(got.size(), pattern.size() + 1) << "a move, its point and one point per draw";
    EXPECT_EQ(got[0].t, 11);
    for (size_t i = 1; i < got.size(); ++i) {
      ASSERT_EQ(got[i].t, 12) << i;
      EXPECT_NEAR(got[i].x, pattern[i - 1].x, 1e-4) << i;
      EXPECT_NEAR(got[i].y, pattern[i - 1].y, 1e-4) << i;
      EXPECT_EQ(got[i].z, 0) << i;
    }
  }
}

// A raised plate whose wall drops just before the draw's end: the samples
// held back over the flat top are written before the deep end point, so the
// straight cut to it never passes a sample below the relief by more than the
// tolerance. The wall at either end, and the draw in both directions.
TEST_F(DrapeTest, TheCutToADrawsEndNeverRunsBelowTheRelief) {
  const int cols = 12, rows = 3;
  std::vector<int16_t> cells;
  std::vector<float> heights;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      cells.push_back(int16_t(c <= 8 ? 300 : 0));
      heights.push_back(c <= 8 ? 3.0f : 0.0f);
    }
  Put("W16.TMR", relieftest::Bytes(Square16(rows, cols, 1, 0.01f, 0, 300), cells));
  Put("WF.TMR", relieftest::Bytes(SquareFloat(rows, cols, 1, 0.0f, 3.0f), heights));
  // The depth of the relief itself along y = 1.
  auto surface = [](double x) { return x <= 8 ? 0.0 : x >= 9 ? 3.0 : 3.0 * (x - 8); };
  const std::vector<std::vector<TRec>> draws = {{{11, 0.5f, 1, 0}, {10, 9.0f, 1, 0}},
                                                {{11, 9.0f, 1, 0}, {10, 0.5f, 1, 0}},
                                                {{11, 0.5f, 1, 0}, {10, 8.7f, 1, 0}},
                                                {{11, 8.5f, 1, 0}, {10, 9.0f, 1, 0}, {10, 3.0f, 1, 0}}};
  for (const char* relief : {"W16.TMR", "WF.TMR"})
    for (const auto& draw : draws) {
      SCOPED_TRACE(std::string(relief) + " from x " + std::to_string(draw[0].x));
      const auto got = Drape(relief, draw);
      ASSERT_GE(got.size(), 3u);
      EXPECT_NEAR(got.back().x, draw.back().x, 1e-4) << "the draw's end is reached";
      EXPECT_NEAR(got.back().z, surface(draw.back().x), 1e-3);
      // Every sample the drape takes (one a cell along each draw) lies on
      // the cut or below it, never above it: the cut never goes deeper.
      size_t at = 2;
      for (size_t d = 1; d < draw.size(); ++d) {
        const double from = draw[d - 1].x, to = draw[d].x;
        const int n = int(std::fabs(to - from)) + 1;
        for (int i = 1; i <= n; ++i) {
          const double x = from + i * (to - from) / n;
          while (at + 1 < got.size() && (got[at].x - x) * (to - from) < -1e-6) ++at;
          ASSERT_LT(at, got.size());
          const TRec& a = got[at - 1];
          const TRec& b = got[at];
          const double f = b.x == a.x ? 1.0 : (x - a.x) / (b.x - a.x);
          const double z = a.z + f * (b.z - a.z);
          EXPECT_LE(z, surface(x) + 0.011) << "below the relief at x " << x << "\n" << Lines(got);
        }
      }
    }
}

// --- layers ----------------------------------------------------------------------------------------

class LayerTest : public DrapeTest {};

TEST_F(LayerTest, ThreeLayersOverSixMillimetres) {
  std::vector<TRec> draped = {{11, 0, 0, 0}};
  for (int i = 0; i <= 6; ++i) draped.push_back({12, float(i), 0, float(i)});
  Put(kClearingDrapedName, Records(draped));
  TVectorRecord low{1, 0, 0, 4}, high{5, 6, 0, 10};  // heights 4 to 10 mm
  NormaliseClearingDepthRange(low, high);
  EXPECT_EQ(float(low.z), 0);
  EXPECT_EQ(float(high.z), 6);
  SliceDrapedPathIntoLayers(kClearingDrapedName, "PLayer2.TMP", low, high, 0.01f, false, 90, 3);
  ASSERT_EQ(QuietFileError, 0);
  EXPECT_EQ(Dump("PLayer2.TMP"), Lines({
                                     // layer 0 .. 2.01, entered at the top
                                     {11, 0, 0, 0}, {12, 0, 0, 0}, {12, 0, 0, 0}, {12, 2, 0, 2},
                                     {12, 3, 0, 2.01f}, {12, 6, 0, 2.01f},
                                     // layer 2 .. 4.01, entered along the slope
                                     {11, 1, 0, 0}, {12, 1, 0, 1}, {12, 4, 0, 4}, {12, 5, 0, 4.01f},
                                     {12, 6, 0, 4.01f},
                                     // layer 4 .. 6.01
                                     {11, 3, 0, 0}, {12, 3, 0, 3}, {12, 6, 0, 6},
                                 }));
  // The zero plane: depths are the negated heights.
  ClearingZeroPlaneFlag = true;
  TVectorRecord a{1, 0, 0, -5}, b{5, 0, 0, -1};
  NormaliseClearingDepthRange(a, b);
  EXPECT_EQ(float(a.z), 1);
  EXPECT_EQ(float(b.z), 5);
}

TEST_F(LayerTest, EscEndsTheSlicingAfterTheLayerItStopped) {
  std::vector<TRec> draped = {{11, 0, 0, 0}};
  for (int i = 0; i <= 6; ++i) draped.push_back({12, float(i), 0, float(i)});
  Put(kClearingDrapedName, Records(draped));
  TVectorRecord low{1, 0, 0, 4}, high{5, 6, 0, 10};
  NormaliseClearingDepthRange(low, high);
  PushKeyCode(27);  // confirmed: no toolkit here
  SliceDrapedPathIntoLayers(kClearingDrapedName, "PLayer2.TMP", low, high, 0.01f, false, 90, 3);
  EXPECT_EQ(QuietFileError, 1);
  QuietFileError = 0;
  // The first layer's block was read before the Esc; no later layer follows.
  EXPECT_EQ(Dump("PLayer2.TMP"), Lines({{11, 0, 0, 0}, {12, 0, 0, 0}, {12, 0, 0, 0}, {12, 2, 0, 2},
                                        {12, 3, 0, 2.01f}, {12, 6, 0, 2.01f}}));
}

TEST_F(LayerTest, RampAnglesAreLimited) {
  EXPECT_EQ(ClearingRampLength(2, 90), 0) << "vertical plunges";
  EXPECT_EQ(ClearingRampLength(2, 89), 0);
  EXPECT_FLOAT_EQ(ClearingRampLength(2, 2), ClearingRampLength(2, 5));
  EXPECT_NEAR(ClearingRampLength(2, 45), 2, 1e-5);
}

TEST_F(LayerTest, ADeepPlungeRampsOverAShortStretchAndBack) {
  Put(kClearingLayerName, Records({{11, 0, 0, 0}, {12, 0, 0, 3}, {12, 0, 0, 3}, {12, 1, 0, 3}, {12, 2, 0, 3}}));
  AddPlungeRamps(kClearingLayerName, "PATH.TMP", 10, 4, 2);
  EXPECT_EQ(Dump("PATH.TMP"), Lines({{11, 0, 0, 0},
                                     {12, 0, 0, 2},
                                     {12, 1, 0, 2.25f},
                                     {12, 2, 0, 2.5f},
                                     {12, 1, 0, 2.75f},
                                     {12, 0, 0, 3},
                                     {12, 1, 0, 3},
                                     {12, 2, 0, 3}}));
  // A shallow stretch start away from its move: move and point unchanged.
  Put(kClearingLayerName, Records({{11, 5, 5, 0}, {12, 6, 5, 2.1f}, {12, 7, 5, 2.1f}}));
  AddPlungeRamps(kClearingLayerName, "PATH2.TMP", 10, 4, 2);
  EXPECT_EQ(Dump("PATH2.TMP"), Lines({{11, 5, 5, 0}, {12, 6, 5, 2.1f}, {12, 7, 5, 2.1f}}));
}

// Half the ramp (3 mm) ends between two path points: the ramp turns at the
// next path point (x 4) rather than at a point on their chord (x 3), which
// over a rounded wall top would lie below the surface.
TEST_F(LayerTest, ARampTurnsAtAPathPoint) {
  Put(kClearingLayerName, Records({{11, 0, 0, 0}, {12, 0, 0, 4}, {12, 2, 0, 4}, {12, 4, 0, 7}, {12, 6, 0, 7}}));
  AddPlungeRamps(kClearingLayerName, "PATH.TMP", 6, 8, 2);
  EXPECT_EQ(Dump("PATH.TMP"), Lines({{11, 0, 0, 0},
                                     {12, 0, 0, 2},
                                     {12, 2, 0, 2.5f},
                                     {12, 4, 0, 4.5f},
                                     {12, 2, 0, 3.5f},
                                     {12, 0, 0, 4},
                                     {12, 2, 0, 4},
                                     {12, 4, 0, 7},
                                     {12, 6, 0, 7}}));
}

TEST_F(LayerTest, ThreeLinesJoinAsAZigzag) {
  Put(kClearingDrapedName, Records({{11, 0, 0, 0}, {12, 1, 0, 1}, {12, 2, 0, 1},  //
                                    {11, 0, 1, 0}, {12, 1, 1, 1}, {12, 2, 1, 1},  //
                                    {11, 0, 2, 0}, {12, 1, 2, 1}, {12, 2, 2, 1}}));
  JoinLinesAsZigzag(kClearingDrapedName);
  ASSERT_EQ(QuietFileError, 0);
  EXPECT_EQ(Dump(kClearingDrapedName), Lines({{11, 0, 0, 0}, {12, 1, 0, 1}, {12, 2, 0, 1},  //
                                             {12, 2, 1, 1}, {12, 1, 1, 1},                 //
                                             {12, 1, 2, 1}, {12, 2, 2, 1}}));
  EXPECT_FALSE(Exists("VekAR2.BAK"));
}

// A flat pattern joins before the drape: one start, then every row as
// draws, every second one backwards, the link to it a draw the drape lays
// over the relief; a row of a single point cuts nothing and drops out.
TEST_F(LayerTest, PatternRowsJoinAsOneZigzagOfDraws) {
  Put(kClearingPatternName, Records({{11, 0, 0, 0}, {10, 2, 0, 0},  //
                                     {11, 0, 1, 0}, {10, 2, 1, 0},  //
                                     {11, 5, 5, 0},                 //
                                     {11, 0, 2, 0}, {10, 1, 2, 0}, {10, 2, 2, 0}}));
  JoinPatternLinesAsZigzag(kClearingPatternName);
  ASSERT_EQ(QuietFileError, 0);
  EXPECT_EQ(Dump(kClearingPatternName), Lines({{11, 0, 0, 0}, {10, 2, 0, 0},  //
                                               {10, 2, 1, 0}, {10, 0, 1, 0},  //
                                               {10, 0, 2, 0}, {10, 1, 2, 0}, {10, 2, 2, 0}}));
}

TEST_F(LayerTest, APositiveErrorWordWritesNothing) {
  Put(kClearingDrapedName, Records({{11, 0, 0, 0}, {12, 1, 0, 1}}));
  QuietFileError = 1;
  TVectorRecord low{1, 0, 0, 0}, high{5, 0, 0, 2};
  SliceDrapedPathIntoLayers(kClearingDrapedName, "P.TMP", low, high, 0, false, 90, 2);
  EXPECT_FALSE(Exists("P.TMP"));
  QuietFileError = 0;
}

}  // namespace

}  // namespace draping_layers_test

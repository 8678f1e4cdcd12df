// Replays the seeds of the vector file fuzz target (fuzz/corpus/vector),
// cut and bit-flipped, and a few hostile contour files through the
// clearing per contour group: every pattern written keeps the promises of
// RunContourClearing.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "fuzz/contour_clearing_inputs.h"
#include "platform/system.h"
#include "relief/machining/contour_block_clearing.h"
#include "support/fuzz_replay.h"
#include "view/curves_to_lines.h"

namespace contour_clearing_fuzz_replay_test {

namespace {

using ContourClearingFuzzReplay = torvtest::TFuzzReplayTest;

std::vector<uint8_t> Bytes(const std::vector<TVectorRecord>& records) {
  const auto* p = reinterpret_cast<const uint8_t*>(records.data());
  return std::vector<uint8_t>(p, p + records.size() * sizeof(TVectorRecord));
}

TEST_F(ContourClearingFuzzReplay, SeedsTheirVariantsAndHostileContoursStaySound) {
  const auto seeds = torvtest::ReadCorpusSeeds("vector");
  ASSERT_GE(seeds.size(), 3u);
  for (const auto& [name, seed] : seeds) {
    EXPECT_TRUE(fuzzinput::RunContourClearing(seed.data(), seed.size()).sound) << name;
    EXPECT_TRUE(fuzzinput::RunContourClearing(seed.data(), seed.size() / 2).sound) << name << " cut";
    const std::vector<uint8_t> flipped = torvtest::FlippedSeed(seed, {1, 7, 0xA5});
    EXPECT_TRUE(fuzzinput::RunContourClearing(flipped.data(), flipped.size()).sound) << name << " flipped";
  }
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  const std::vector<std::vector<TVectorRecord>> hostile = {
      // A square and its hole: the group holds both.
      {{11, 0, 0, 0}, {10, 20, 0, 0}, {10, 20, 20, 0}, {10, 0, 20, 0}, {10, 0, 0, 0},
       {11, 5, 5, 0}, {10, 15, 5, 0}, {10, 15, 15, 0}, {10, 5, 15, 0}, {10, 5, 5, 0}},
      // Points that are no numbers, far away or repeated.
      {{11, 0, 0, 0}, {10, nan, 0, 0}, {10, 10, inf, 0}, {10, 10, 10, 0}, {10, 0, 10, 0}, {10, 0, 0, 0}},
      {{11, 1e30f, 0, 0}, {10, 1e30f, 1e30f, 0}, {10, 0, 1e30f, 0}, {10, 1e30f, 0, 0}},
      // A contour that ends in a point with no x: pieces of the circle
      // spiral ('q') outside the contour were kept, since the cut at the
      // contour cannot tell inside from outside along such an edge.
      {{11, 0, 0, 0}, {10, 10, 0, 0}, {10, 10, 10, 0}, {10, nan, -0.4375f, 0}},
      // An open contour: its missing last side along y = 0 was not cut, so
      // a piece that began inside ran on below it.
      {{11, 0, 0, 0}, {10, 10, 0, 0}, {10, 10, 10, 0}, {10, -2, 0, 0}},
      {{11, 3, 3, 0}, {10, 3, 3, 0}, {10, 3, 3, 0}, {10, 3, 3, 0}, {10, 3, 3, 0}},
      // Lines without a start, a lone start, records of other kinds.
      {{10, 0, 0, 0}, {10, 8, 0, 0}, {10, 8, 8, 0}, {10, 0, 0, 0}, {11, 4, 4, 0}, {128, 0, 0, 0}, {9, 0, 0, 0}},
  };
  int patterns = 0;
  for (size_t i = 0; i < hostile.size(); ++i) {
    const std::vector<uint8_t> bytes = Bytes(hostile[i]);
    const auto run = fuzzinput::RunContourClearing(bytes.data(), bytes.size());
    EXPECT_TRUE(run.sound) << "hostile " << i;
    patterns += run.patterns;
  }
  EXPECT_GE(patterns, 10) << "the sound contours reach the pattern writers";
}

// The extent the replay holds the clearing to takes each arc and curve by
// its geometry, not by the walker that samples it: a circle's box for an
// arc, the control points' box for a Bezier segment, the points' box grown
// by the longest chord for a curve through points. Every point the walker
// gives the clearing lies inside it.
TEST(ContourClearingExtent, CurvesCountByTheirGeometry) {
  const float pi = 3.14159265f;
  struct TCase {
    const char* what;
    std::vector<TVectorRecord> records;
    double x0, y0, x1, y1;
  } cases[] = {
      {"a quarter arc: its whole circle", {{11, 10, 0, 0}, {13, 10, 0, pi / 2}}, -10, -10, 10, 10},
      {"an arc about its centre", {{11, 10, 0, 0}, {19, 0, 0, 1}, {10, 0, 10, 0}}, -10, -10, 10, 10},
      {"an elliptic arc", {{11, 4, 0, 0}, {20, 4, 2, 0}, {21, 0, pi, 0}}, -4, -2, 4, 2},
      {"a Bezier segment", {{11, 0, 0, 0}, {14, 0, 4, 0}, {15, 4, 4, 0}, {16, 4, 0, 0}}, 0, 0, 4, 4},
      {"a curve through points", {{11, 0, 0, 0}, {17, -1, 1, 0}, {18, 2, 0, 0}, {18, 4, 0, 0}, {17, 5, -1, 0}},
       -2, -2, 6, 2},
      {"a curve through one point is a line to it", {{11, 0, 0, 0}, {17, -1, 0, 0}, {18, 2, 0, 0}, {17, 3, 0, 0}},
       0, 0, 2, 0},
      {"a builder piece within its points", {{11, 0, 0, 0}, {25, 3, 6, 0}, {26, 6, 0, 0}, {10, 6, -1, 0}},
       0, -1, 6, 6},
      {"a curve before any point draws nothing", {{13, 5, 0, 1}, {11, 1, 1, 0}, {10, 2, 1, 0}}, 1, 1, 2, 1},
      {"after more than a turn the next arc may start anywhere on the circle",
       {{11, 10, 0, 0}, {13, 10, 0, 7}, {13, 1, 0, pi}}, -12, -11, 10, 11},
      {"points beyond the usable range are none", {{11, 2e6f, 0, 0}, {10, 1, 1, 0}, {10, 2, 2, 0}}, 1, 1, 2, 2},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    const fuzzinput::TBoundBox b = fuzzinput::DrawingBound(c.records);
    EXPECT_NEAR(b.x0, c.x0, 1e-4);
    EXPECT_NEAR(b.y0, c.y0, 1e-4);
    EXPECT_NEAR(b.x1, c.x1, 1e-4);
    EXPECT_NEAR(b.y1, c.y1, 1e-4);
    for (const TVectorRecord& p : DrawingRecordsAsLines(c.records)) {
      if (!IsContourPointType(p.type) || std::fabs(p.x) > 1e6f) continue;
      EXPECT_TRUE(p.x >= b.x0 && p.x <= b.x1 && p.y >= b.y0 && p.y <= b.y1) << p.x << " " << p.y;
    }
  }
}

// The 53-byte seed: a triangle two kilometres wide cleared at a step of a
// millimetre once cut millions of rows for ten minutes of the headless
// clock. The rows, rectangles and blend spirals now stop at the record
// bound with message 1097 (relief error word 1101) before anything is cut;
// the circle spiral refuses such a radius by itself. The pattern file
// stays empty either way.
TEST_F(ContourClearingFuzzReplay, AHugeBoundaryStopsAtTheRecordBoundAtOnce) {
  std::vector<uint8_t> seed;
  for (const auto& [name, bytes] : torvtest::ReadCorpusSeeds("vector"))
    if (name == "huge_boundary_53_bytes.lg1") seed = bytes;
  ASSERT_EQ(seed.size(), 53u);
  fuzzinput::WriteInput("FUZZ.TMP", seed.data(), seed.size());
  const std::pair<char, int16_t> letters[] = {{'G', 1101}, {'Q', 1101}, {'q', 0}, {'U', 1101}, {'u', 1101}};
  for (const auto& [letter, error] : letters) {
    QuietFileError = 0;
    ErrorCode = 0;
    const uint32_t before = plat::TickMs();
    ClearContourBlocks("FUZZ.TMP", letter, 'A', "PAT.TMP", 1.5f, 0, 1.0f);
    EXPECT_LT(plat::TickMs() - before, 5000u) << letter << ": milliseconds of the headless clock";
    EXPECT_EQ(QuietFileError, error) << letter;
    EXPECT_EQ(plat::FileSizeBytes("PAT.TMP"), 0) << letter;
  }
  QuietFileError = 0;
  ErrorCode = 0;
  // A square of 20 mm at the same step stays far below the bound.
  const std::vector<TVectorRecord> square = {{11, 0, 0, 0}, {10, 20, 0, 0}, {10, 20, 20, 0}, {10, 0, 20, 0}, {10, 0, 0, 0}};
  const std::vector<uint8_t> bytes = Bytes(square);
  fuzzinput::WriteInput("FUZZ.TMP", bytes.data(), bytes.size());
  ClearContourBlocks("FUZZ.TMP", 'G', 'A', "PAT.TMP", 1.5f, 0, 1.0f);
  EXPECT_EQ(QuietFileError, 0);
  EXPECT_GT(plat::FileSizeBytes("PAT.TMP"), 20 * 13);
}

}  // namespace

}  // namespace contour_clearing_fuzz_replay_test

// Replays the seeds of the vector file fuzz target (fuzz/corpus/vector),
// cut and bit-flipped, and a few hostile contour files through the
// clearing per contour group: every pattern written keeps the promises of
// RunContourClearing.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "fuzz/contour_clearing_inputs.h"
#include "support/fuzz_replay.h"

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
    std::vector<uint8_t> flipped = seed;
    for (size_t i = 1; i < flipped.size(); i += 7) flipped[i] ^= 0xA5;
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

}  // namespace

}  // namespace contour_clearing_fuzz_replay_test

// Replays the seeds of the level-by-level milling fuzz target (fuzz/corpus/
// relief_slices), cut, bit-flipped and with hostile settings, through the
// outlines, the clearing by slices, the material rectangle, the slice plan
// and the laser slices: every path point stays finite, within the relief's
// box and not below its deepest depth.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

#include "fuzz/relief_slice_inputs.h"
#include "support/fuzz_replay.h"

namespace relief_slices_fuzz_replay_test {

namespace {

using ReliefSlicesFuzzReplay = torvtest::TFuzzReplayTest;

TEST_F(ReliefSlicesFuzzReplay, SeedsAndTheirVariantsStaySound) {
  const auto seeds = torvtest::ReadCorpusSeeds("relief_slices");
  ASSERT_GE(seeds.size(), 8u);
  int points = 0, reliefs = 0;
  for (const auto& [name, seed] : seeds) {
    const auto run = fuzzinput::RunReliefSliceComputations(seed.data(), seed.size());
    EXPECT_TRUE(run.sound) << name;
    points += run.points;
    reliefs += run.relief;
    for (size_t cut : {size_t(20), size_t(33 + 64), size_t(33 + 129), seed.size() - 1}) {
      if (cut < seed.size()) {
        EXPECT_TRUE(fuzzinput::RunReliefSliceComputations(seed.data(), cut).sound) << name << " cut " << cut;
      }
    }
    const std::vector<uint8_t> flipped = torvtest::FlippedSeed(seed, {1, 7, 0xA5});
    EXPECT_TRUE(fuzzinput::RunReliefSliceComputations(flipped.data(), flipped.size()).sound) << name << " flipped";
    // Hostile settings: a flank angle of 0 and NaN, no levels, a negative
    // allowance, a spacing of 0.
    for (const float flank : {0.0f, std::numeric_limits<float>::quiet_NaN(), -30.0f}) {
      std::vector<uint8_t> v = seed;
      std::memcpy(v.data() + 18, &flank, 4);
      const int16_t levels = flank == 0 ? 0 : -5;
      std::memcpy(v.data() + 22, &levels, 2);
      const float allowance = -1.0f, spacing = 0;
      std::memcpy(v.data() + 24, &allowance, 4);
      std::memcpy(v.data() + 1, &spacing, 4);
      EXPECT_TRUE(fuzzinput::RunReliefSliceComputations(v.data(), v.size()).sound) << name << " flank " << flank;
    }
  }
  EXPECT_GE(reliefs, 5) << "the seeds reach the computations";
  EXPECT_GT(points, 100) << "the valid seeds make paths";
}

}  // namespace

}  // namespace relief_slices_fuzz_replay_test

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
  int points = 0, reliefs = 0;
  torvtest::ExpectSeedsSound(
      "relief_slices", 8u, {1, 7, 0xA5}, fuzzinput::RunReliefSliceComputations,
      torvtest::SeedCuts({20, 33 + 64, 33 + 129, torvtest::kAllButLast}),
      [&](const std::string& name, const std::vector<uint8_t>& seed, const auto& run) {
        points += run.points;
        reliefs += run.relief;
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
      });
  EXPECT_GE(reliefs, 5) << "the seeds reach the computations";
  EXPECT_GT(points, 100) << "the valid seeds make paths";
}

}  // namespace

}  // namespace relief_slices_fuzz_replay_test

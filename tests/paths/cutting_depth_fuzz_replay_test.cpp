// Replays the seed corpus of the cutting-depth fuzz target (fuzz/corpus/
// cutting_depth), plus cut and bit-flipped variants and the other choices
// of each seed: each run keeps the promises of CutDepthInput
// (cutting_depth_inputs.h).
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "fuzz/cutting_depth_inputs.h"
#include "support/fuzz_replay.h"

namespace cutting_depth_fuzz_replay_test {

namespace {

using CuttingDepthFuzzReplay = torvtest::TFuzzReplayTest;

TEST_F(CuttingDepthFuzzReplay, SeedsAndTheirVariantsKeepTheirPromises) {
  // The records the sound seeds bring and what at least comes out.
  const std::map<std::string, size_t> least = {{"two_rectangles.bin", 12 * 2 + 1 + 4 * 2 * 5},
                                               {"fixed_steps.bin", 13 + 4 * 5}};
  torvtest::ExpectTracedSeedsSound(
      "cutting_depth", 6u,
      torvtest::SeedCuts({12, 13, 20, torvtest::kHalfSeed, torvtest::kAllButLast}),
      {14, 7, 0xA5}, fuzzinput::CutDepthInput,
      [&](const std::string& name, const std::vector<uint8_t>& seed, const auto& run) {
        EXPECT_EQ(run.records, (seed.size() - 13) / 13) << "the whole file reached the split";
        const auto known = least.find(name);
        if (known != least.end()) {
          EXPECT_GE(run.output, known->second);
        }
      },
      torvtest::ChoicesBelow(4));
}

}  // namespace

}  // namespace cutting_depth_fuzz_replay_test

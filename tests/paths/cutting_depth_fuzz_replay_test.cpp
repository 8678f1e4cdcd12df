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
  const auto seeds = torvtest::ReadCorpusSeeds("cutting_depth");
  ASSERT_GE(seeds.size(), 6u);
  // The records the sound seeds bring and what at least comes out.
  const std::map<std::string, size_t> least = {{"two_rectangles.bin", 12 * 2 + 1 + 4 * 2 * 5},
                                               {"fixed_steps.bin", 13 + 4 * 5}};
  for (const auto& [name, seed] : seeds) {
    SCOPED_TRACE(name);
    const auto run = fuzzinput::CutDepthInput(seed.data(), seed.size());
    EXPECT_TRUE(run.sound) << run.fault;
    EXPECT_EQ(run.records, (seed.size() - 13) / 13) << "the whole file reached the split";
    const auto known = least.find(name);
    if (known != least.end()) {
      EXPECT_GE(run.output, known->second);
    }
    torvtest::ExpectCutAndFlippedSound(seed, {size_t(12), size_t(13), size_t(20), seed.size() / 2, seed.size() - 1},
                                       {14, 7, 0xA5}, fuzzinput::CutDepthInput);
    torvtest::ExpectChoicesSound(seed, torvtest::ChoicesBelow(4), fuzzinput::CutDepthInput);
  }
}

}  // namespace

}  // namespace cutting_depth_fuzz_replay_test

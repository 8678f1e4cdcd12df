// Replays the seed corpus of the relief file fuzz target (fuzz/corpus/
// relief_files), plus cut, bit-flipped and longer variants of every seed,
// through the header readers, the loaders, a merge and the rescan: each run
// keeps the promises of ReadReliefFiles (relief_file_inputs.h).
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "fuzz/relief_file_inputs.h"
#include "support/fuzz_replay.h"

namespace relief_files_fuzz_replay_test {

namespace {

using ReliefFilesFuzzReplay = torvtest::TFuzzReplayTest;

TEST_F(ReliefFilesFuzzReplay, SeedsAndTheirVariantsStaySound) {
  const auto seeds = torvtest::ReadCorpusSeeds("relief_files");
  ASSERT_GE(seeds.size(), 8u);
  const std::set<std::string> loadable = {"valid_16bit_3x4", "valid_float_2x3", "short_rows", "inverted_range",
                                          "merge_mode_7", "max_rows_tiny_file", "nan_steps_float",
                                          "tiny_step_rasterised"};
  for (const auto& [name, seed] : seeds) {
    const auto run = fuzzinput::ReadReliefFiles(seed.data(), seed.size());
    EXPECT_TRUE(run.sound) << name;
    if (loadable.count(name)) {
      EXPECT_TRUE(run.reached) << name << " reaches the loaders";
    }
    for (size_t cut : {size_t(0), size_t(64), size_t(127), size_t(128), size_t(129), seed.size() - 1}) {
      if (cut < seed.size()) {
        EXPECT_TRUE(fuzzinput::ReadReliefFiles(seed.data(), cut).sound) << name << " cut " << cut;
      }
    }
    const std::vector<uint8_t> flipped = torvtest::FlippedSeed(seed, {1, 7, 0xA5});
    EXPECT_TRUE(fuzzinput::ReadReliefFiles(flipped.data(), flipped.size()).sound) << name << " flipped";
    std::vector<uint8_t> longer = seed;
    longer.resize(seed.size() + 5000, 0x7F);
    EXPECT_TRUE(fuzzinput::ReadReliefFiles(longer.data(), longer.size()).sound) << name << " longer";
  }
}

}  // namespace

}  // namespace relief_files_fuzz_replay_test

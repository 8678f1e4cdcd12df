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
  const std::set<std::string> loadable = {"valid_16bit_3x4", "valid_float_2x3", "short_rows", "inverted_range",
                                          "merge_mode_7", "max_rows_tiny_file", "nan_steps_float",
                                          "tiny_step_rasterised"};
  torvtest::ExpectSeedsSound(
      "relief_files", 8u, {1, 7, 0xA5}, fuzzinput::ReadReliefFiles,
      torvtest::SeedCuts({0, 64, 127, 128, 129, torvtest::kAllButLast}),
      [&](const std::string& name, const std::vector<uint8_t>& seed, const auto& run) {
        if (loadable.count(name)) {
          EXPECT_TRUE(run.reached) << name << " reaches the loaders";
        }
        std::vector<uint8_t> longer = seed;
        longer.resize(seed.size() + 5000, 0x7F);
        EXPECT_TRUE(fuzzinput::ReadReliefFiles(longer.data(), longer.size()).sound) << name << " longer";
      });
}

}  // namespace

}  // namespace relief_files_fuzz_replay_test

// Replays the seed corpus of the path-block fuzz target (fuzz/corpus/
// path_blocks), plus cut and bit-flipped variants and every sort key of
// each seed: each run keeps the promises of PathBlockInput
// (path_block_inputs.h).
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "fuzz/path_block_inputs.h"
#include "support/fuzz_replay.h"

namespace path_blocks_fuzz_replay_test {

namespace {

using PathBlocksFuzzReplay = torvtest::TFuzzReplayTest;

TEST_F(PathBlocksFuzzReplay, SeedsAndTheirVariantsKeepTheirPromises) {
  // The blocks the seeds list and whether the pick reaches one.
  const std::map<std::string, std::pair<size_t, bool>> known = {
      {"two_blocks.bin", {2, true}},       {"drawing_between.bin", {2, true}},
      {"lying_counts.bin", {2, true}},     {"no_closing_record.bin", {2, true}},
      {"torn_header.bin", {1, true}},
  };
  torvtest::ExpectTracedSeedsSound(
      "path_blocks", 6u,
      torvtest::SeedCuts({8, 9, 30, torvtest::kHalfSeed, torvtest::kAllButLast}),
      {10, 7, 0xA5}, fuzzinput::PathBlockInput,
      [&](const std::string& name, const std::vector<uint8_t>& seed, const auto& run) {
        EXPECT_EQ(run.records, (seed.size() - 9) / 13) << "the whole file was read";
        const auto k = known.find(name);
        if (k != known.end()) {
          EXPECT_EQ(run.listed, k->second.first);
          EXPECT_EQ(run.extracted, k->second.second);
        }
      },
      torvtest::ChoicesBelow(32, 3));
}

}  // namespace

}  // namespace path_blocks_fuzz_replay_test

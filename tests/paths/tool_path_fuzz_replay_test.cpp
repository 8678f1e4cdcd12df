// Replays the seed corpus of the tool-path geometry fuzz target (fuzz/
// corpus/tool_path), plus cut and bit-flipped variants and every band mode
// of each seed: each run keeps the promises of ToolPathInput
// (tool_path_inputs.h).
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "fuzz/tool_path_inputs.h"
#include "support/fuzz_replay.h"

namespace tool_path_fuzz_replay_test {

namespace {

using ToolPathFuzzReplay = torvtest::TFuzzReplayTest;

TEST_F(ToolPathFuzzReplay, SeedsAndTheirVariantsKeepTheirPromises) {
  // Seeds whose check must find hits (marks) and whose contours are counted.
  // The extras seed ends in an arc of 90 radians: a small circle run round
  // fourteen times, which lies on itself.
  const std::map<std::string, std::pair<bool, size_t>> known = {
      {"pocket_with_island.bin", {false, 2}}, {"figure_eight.bin", {true, 2}}, {"header_and_extras.bin", {true, 1}},
  };
  torvtest::ExpectTracedSeedsSound(
      "tool_path", 6u,
      torvtest::SeedCuts({16, 17, 40, torvtest::kHalfSeed, torvtest::kAllButLast}),
      {18, 7, 0xA5}, fuzzinput::ToolPathInput,
      [&](const std::string& name, const std::vector<uint8_t>& seed, const auto& run) {
        EXPECT_EQ(run.records, (seed.size() - 17) / 13) << "the whole file was read";
        const auto k = known.find(name);
        if (k != known.end()) {
          EXPECT_EQ(run.marks > 0, k->second.first);
          EXPECT_EQ(run.starts, k->second.second);
        }
      },
      torvtest::ChoicesBelow(8), "mode");
}

}  // namespace

}  // namespace tool_path_fuzz_replay_test

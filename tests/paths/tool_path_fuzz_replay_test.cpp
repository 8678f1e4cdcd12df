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
  const auto seeds = torvtest::ReadCorpusSeeds("tool_path");
  ASSERT_GE(seeds.size(), 6u);
  // Seeds whose check must find hits (marks) and whose contours are counted.
  const std::map<std::string, std::pair<bool, size_t>> known = {
      {"pocket_with_island.bin", {false, 2}}, {"figure_eight.bin", {true, 2}}, {"header_and_extras.bin", {false, 1}},
  };
  for (const auto& [name, seed] : seeds) {
    SCOPED_TRACE(name);
    const auto run = fuzzinput::ToolPathInput(seed.data(), seed.size());
    EXPECT_TRUE(run.sound) << run.fault;
    EXPECT_EQ(run.records, (seed.size() - 17) / 13) << "the whole file was read";
    const auto k = known.find(name);
    if (k != known.end()) {
      EXPECT_EQ(run.marks > 0, k->second.first);
      EXPECT_EQ(run.starts, k->second.second);
    }
    torvtest::ExpectCutAndFlippedSound(seed, {size_t(16), size_t(17), size_t(40), seed.size() / 2, seed.size() - 1},
                                       {18, 7, 0xA5}, fuzzinput::ToolPathInput);
    for (uint8_t mode = 0; mode < 8; ++mode) {
      std::vector<uint8_t> other = seed;
      other[0] = mode;
      const auto otherRun = fuzzinput::ToolPathInput(other.data(), other.size());
      EXPECT_TRUE(otherRun.sound) << "mode " << int(mode) << ": " << otherRun.fault;
    }
  }
}

}  // namespace

}  // namespace tool_path_fuzz_replay_test

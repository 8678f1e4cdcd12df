// Replays the seed corpus of the tool file fuzz target (fuzz/corpus/
// tool_files), plus cut and bit-flipped variants of every seed, through the
// table, page and method readers: each run keeps the promises of
// ReadToolFiles (tool_file_inputs.h).
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "fuzz/tool_file_inputs.h"
#include "support/fuzz_replay.h"
#include "tool_names.h"

namespace tool_files_fuzz_replay_test {

namespace {

using ToolFilesFuzzReplay = torvtest::TFuzzReplayTest;
using pathstest::ToolNameAt;

TEST_F(ToolFilesFuzzReplay, SeedsAndTheirVariantsKeepTheTableSound) {
  torvtest::ExpectSeedsSound(
      "tool_files", 5u, {3, 11, 0x5A}, fuzzinput::ReadToolFiles,
      torvtest::SeedCuts({0, 100, 204, 205, torvtest::kHalfSeed, torvtest::kAllButLast}),
      [&](const std::string& name, const std::vector<uint8_t>& seed, const auto& run) {
        EXPECT_EQ(run.tableRecords,
                  int(std::min<size_t>((seed.size() - std::min<size_t>(seed.size(), 204)) / 140, 200)))
            << name;
        std::vector<uint8_t> longer = seed;
        longer.resize(seed.size() + 29000, 0x41);
        EXPECT_TRUE(fuzzinput::ReadToolFiles(longer.data(), longer.size()).sound) << name << " longer";
      });
}

// The method seed names places 5 and 199 with in-range tools, place 7 with
// an out-of-range one and places outside the table: the harness sees the
// two tools arrive, so the seed reaches the method reader.
TEST_F(ToolFilesFuzzReplay, MethodSeedReachesTheReader) {
  for (const auto& [name, seed] : torvtest::ReadCorpusSeeds("tool_files")) {
    if (name != "method.akv") continue;
    ASSERT_TRUE(fuzzinput::ReadToolFiles(seed.data(), seed.size()).sound);
    EXPECT_EQ(ToolNameAt(5), "M0");
    EXPECT_EQ(ToolNameAt(199), "M4");
    EXPECT_EQ(ToolNameAt(7), "P7");
    return;
  }
  FAIL() << "method.akv missing";
}

}  // namespace

}  // namespace tool_files_fuzz_replay_test

// Replays the seed corpus of the start tool file target (fuzz/corpus/
// start_tools) and a bit-flipped variant of every seed through the reader:
// each run keeps the promises of ReadStartToolInput (start_tool_inputs.h).
#include <gtest/gtest.h>

#include <vector>

#include "fuzz/start_tool_inputs.h"
#include "support/fuzz_replay.h"

namespace start_tool_fuzz_replay_test {

namespace {

using StartToolFuzzReplay = torvtest::TFuzzProgramReplayTest;

TEST_F(StartToolFuzzReplay, SeedsAndTheirVariantsStaySound) {
  const auto seeds = torvtest::ReadCorpusSeeds("start_tools");
  ASSERT_GE(seeds.size(), 8u);
  for (const auto& [name, seed] : seeds) {
    const auto run = fuzzinput::ReadStartToolInput(seed.data(), seed.size());
    EXPECT_TRUE(run.sound) << name;
    EXPECT_TRUE(run.reached) << name;
    const std::vector<uint8_t> flipped = torvtest::FlippedSeed(seed, {2, 5, 0xA5});
    EXPECT_TRUE(fuzzinput::ReadStartToolInput(flipped.data(), flipped.size()).sound) << name << " flipped";
  }
}

}  // namespace

}  // namespace start_tool_fuzz_replay_test

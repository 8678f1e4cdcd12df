// Replays the seeds of the help text target (fuzz/corpus/help_text), cut
// and bit-flipped, through ReadHelpTextInput: topics keep their limits
// (400 lines read, 401 with includes, 100 characters a line), picture lines
// their rows, the text window its rows, and the editor's line reading gives
// its text back unchanged.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fuzz/help_text_inputs.h"
#include "support/fuzz_replay.h"

namespace help_text_fuzz_replay_test {

namespace {

using HelpTextFuzzReplay = torvtest::TFuzzProgramReplayTest;

TEST_F(HelpTextFuzzReplay, SeedsAndTheirVariantsKeepTheLimits) {
  const auto seeds = torvtest::ReadCorpusSeeds("help_text");
  ASSERT_GE(seeds.size(), 3u);
  for (const auto& [name, seed] : seeds) {
    const auto run = fuzzinput::ReadHelpTextInput(seed.data(), seed.size());
    EXPECT_TRUE(run.sound) << name;
    EXPECT_GE(run.topicsFound, 1) << name << " did not reach the reader";
    EXPECT_TRUE(fuzzinput::ReadHelpTextInput(seed.data(), seed.size() / 2).sound) << name << " cut";
    const std::vector<uint8_t> flipped = torvtest::FlippedSeed(seed, {2, 7, 0x04});
    EXPECT_TRUE(fuzzinput::ReadHelpTextInput(flipped.data(), flipped.size()).sound) << name << " flipped";
  }
}

}  // namespace

}  // namespace help_text_fuzz_replay_test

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
  const torvtest::TSeedCuts half = {{torvtest::kHalfSeed}};
  torvtest::ExpectSeedsSound("help_text", 3u, {2, 7, 0x04}, fuzzinput::ReadHelpTextInput, half,
                             [](const std::string& name, const std::vector<uint8_t>&, const auto& run) {
                               EXPECT_GE(run.topicsFound, 1) << name << " did not reach the reader";
                             });
}

}  // namespace

}  // namespace help_text_fuzz_replay_test

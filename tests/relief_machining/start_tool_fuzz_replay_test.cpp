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
  torvtest::ExpectSeedsSound(
      "start_tools", 8u, {2, 5, 0xA5}, fuzzinput::ReadStartToolInput, torvtest::NoCuts,
      [&](const std::string& name, const std::vector<uint8_t>&, const auto& run) { EXPECT_TRUE(run.reached) << name; });
}

}  // namespace

}  // namespace start_tool_fuzz_replay_test

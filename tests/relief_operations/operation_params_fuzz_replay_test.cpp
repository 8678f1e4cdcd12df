// Replays the seed corpus of the parameter-line fuzz target (fuzz/corpus/
// operation_params) and a bit-flipped variant of every seed through the
// readers and writers of the twelve kinds: each run keeps the promises of ReadOperationParamLines
// (operation_params_inputs.h). A run passes through all of them, so there
// are no further variants.
#include <gtest/gtest.h>

#include <vector>

#include "fuzz/operation_params_inputs.h"
#include "support/fuzz_replay.h"

namespace operation_params_fuzz_replay_test {

namespace {

using OperationParamsFuzzReplay = torvtest::TFuzzReplayTest;

TEST_F(OperationParamsFuzzReplay, SeedsAndTheirVariantsStaySound) {
  const auto seeds = torvtest::ReadCorpusSeeds("operation_params");
  ASSERT_GE(seeds.size(), 8u);
  for (const auto& [name, seed] : seeds) {
    const auto run = fuzzinput::ReadOperationParamLines(seed.data(), seed.size());
    EXPECT_TRUE(run.sound) << name;
    EXPECT_TRUE(run.reached) << name << " reaches the readers";
    const std::vector<uint8_t> flipped = torvtest::FlippedSeed(seed, {1, 5, 0xA5});
    EXPECT_TRUE(fuzzinput::ReadOperationParamLines(flipped.data(), flipped.size()).sound) << name << " flipped";
  }
}

}  // namespace

}  // namespace operation_params_fuzz_replay_test

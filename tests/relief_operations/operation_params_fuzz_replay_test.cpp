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
  torvtest::ExpectSeedsSound("operation_params", 8u, {1, 5, 0xA5}, fuzzinput::ReadOperationParamLines, torvtest::NoCuts,
                             [&](const std::string& name, const std::vector<uint8_t>&, const auto& run) {
                               EXPECT_TRUE(run.reached) << name << " reaches the readers";
                             });
}

}  // namespace

}  // namespace operation_params_fuzz_replay_test

// Replays the seed corpus of the contour fill kinds' fuzz target (fuzz/
// corpus/contour_fill_params) and a bit-flipped variant of every seed
// through the readers, writers, computations and replays of the profile
// relief, the mirror surface, the area smoothing, the sculpting and the
// placed relief file: each run keeps the promises of
// ReadContourFillParamLines (contour_fill_params_inputs.h).
#include <gtest/gtest.h>

#include <vector>

#include "fuzz/contour_fill_params_inputs.h"
#include "support/fuzz_replay.h"

namespace contour_fill_params_fuzz_replay_test {

namespace {

using ContourFillParamsFuzzReplay = torvtest::TFuzzReplayTest;

TEST_F(ContourFillParamsFuzzReplay, SeedsAndTheirVariantsStaySound) {
  torvtest::ExpectSeedsSound("contour_fill_params", 8u, {1, 5, 0xA5}, fuzzinput::ReadContourFillParamLines,
                             torvtest::NoCuts,
                             [&](const std::string& name, const std::vector<uint8_t>& seed, const auto& run) {
                               EXPECT_TRUE(run.reached || seed.empty()) << name << " reaches the readers";
                             });
}

}  // namespace

}  // namespace contour_fill_params_fuzz_replay_test

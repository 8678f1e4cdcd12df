// Replays the seed corpus of the surface kinds' fuzz target (fuzz/corpus/
// surface_params) and a bit-flipped variant of every seed through the
// readers, writers and computations: each run keeps the promises of
// ReadSurfaceParamLines (surface_params_inputs.h).
#include <gtest/gtest.h>

#include <vector>

#include "fuzz/surface_params_inputs.h"
#include "support/fuzz_replay.h"

namespace surface_params_fuzz_replay_test {

namespace {

using SurfaceParamsFuzzReplay = torvtest::TFuzzReplayTest;

TEST_F(SurfaceParamsFuzzReplay, SeedsAndTheirVariantsStaySound) {
  torvtest::ExpectSeedsSound("surface_params", 8u, {1, 5, 0xA5}, fuzzinput::ReadSurfaceParamLines, torvtest::NoCuts,
                             [&](const std::string& name, const std::vector<uint8_t>& seed, const auto& run) {
                               EXPECT_TRUE(run.reached || seed.empty()) << name << " reaches the readers";
                             });
}

}  // namespace

}  // namespace surface_params_fuzz_replay_test

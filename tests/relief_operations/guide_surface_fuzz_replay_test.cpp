// Replays the seed corpus of the guide-curve surface's fuzz target
// (fuzz/corpus/guide_surface: two guides with and without a Z profile,
// markers without curves, a separator missing, starts inside guides,
// lying and foreign profile parameters, an empty profile, degenerate,
// single-point and crossed guides, values beyond every limit, a line too
// long) and a bit-flipped variant of every seed: each run keeps the
// promises of ReadGuideSurfaceInput (guide_surface_inputs.h).
#include <gtest/gtest.h>

#include <vector>

#include "fuzz/guide_surface_inputs.h"
#include "support/fuzz_replay.h"

namespace guide_surface_fuzz_replay_test {

namespace {

using GuideSurfaceFuzzReplay = torvtest::TFuzzReplayTest;

TEST_F(GuideSurfaceFuzzReplay, SeedsAndTheirVariantsStaySound) {
  torvtest::ExpectSeedsSound("guide_surface", 10u, {1, 7, 0x5A}, fuzzinput::ReadGuideSurfaceInput, torvtest::NoCuts,
                             [&](const std::string& name, const std::vector<uint8_t>&, const auto& run) {
                               EXPECT_TRUE(run.reached) << name << " reaches the reader";
                             });
}

}  // namespace

}  // namespace guide_surface_fuzz_replay_test

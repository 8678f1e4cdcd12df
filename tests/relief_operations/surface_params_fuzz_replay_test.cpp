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
  const auto seeds = torvtest::ReadCorpusSeeds("surface_params");
  ASSERT_GE(seeds.size(), 8u);
  for (const auto& [name, seed] : seeds) {
    const auto run = fuzzinput::ReadSurfaceParamLines(seed.data(), seed.size());
    EXPECT_TRUE(run.sound) << name;
    EXPECT_TRUE(run.reached || seed.empty()) << name << " reaches the readers";
    const std::vector<uint8_t> flipped = torvtest::FlippedSeed(seed, {1, 5, 0xA5});
    EXPECT_TRUE(fuzzinput::ReadSurfaceParamLines(flipped.data(), flipped.size()).sound) << name << " flipped";
  }
}

}  // namespace

}  // namespace surface_params_fuzz_replay_test

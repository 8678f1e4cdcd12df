// Replays the seed corpus of the free-form grid's fuzz target (fuzz/corpus/
// grid_surface: rows of unequal length, no mark, an empty grid, broken
// numbers, counts beyond the table, a grid past the reader's limit) and a
// bit-flipped variant of every seed: each run keeps the promises of
// ReadGridSurfaceInput (grid_surface_inputs.h).
#include <gtest/gtest.h>

#include <vector>

#include "fuzz/grid_surface_inputs.h"
#include "support/fuzz_replay.h"

namespace grid_surface_fuzz_replay_test {

namespace {

using GridSurfaceFuzzReplay = torvtest::TFuzzReplayTest;

TEST_F(GridSurfaceFuzzReplay, SeedsAndTheirVariantsStaySound) {
  const auto seeds = torvtest::ReadCorpusSeeds("grid_surface");
  ASSERT_GE(seeds.size(), 10u);
  for (const auto& [name, seed] : seeds) {
    const auto run = fuzzinput::ReadGridSurfaceInput(seed.data(), seed.size());
    EXPECT_TRUE(run.sound) << name;
    EXPECT_TRUE(run.reached) << name << " reaches the reader";
    const std::vector<uint8_t> flipped = torvtest::FlippedSeed(seed, {1, 7, 0x5A});
    EXPECT_TRUE(fuzzinput::ReadGridSurfaceInput(flipped.data(), flipped.size()).sound) << name << " flipped";
  }
}

}  // namespace

}  // namespace grid_surface_fuzz_replay_test

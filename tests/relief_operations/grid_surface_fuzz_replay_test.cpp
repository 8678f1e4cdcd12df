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
  torvtest::ExpectSeedsSound("grid_surface", 10u, {1, 7, 0x5A}, fuzzinput::ReadGridSurfaceInput, torvtest::NoCuts,
                             [&](const std::string& name, const std::vector<uint8_t>&, const auto& run) {
                               EXPECT_TRUE(run.reached) << name << " reaches the reader";
                             });
}

}  // namespace

}  // namespace grid_surface_fuzz_replay_test

// Replays the seed corpus of the surface effect's and the segment area's
// fuzz target (fuzz/corpus/surface_textures: walls, base faces and the
// relief form turned and levelled, hostile numbers and pen-up marks; lines
// with fill, tiny and far segments, a standard and a missing profile) and a
// bit-flipped variant of every seed: each run keeps the promises of
// RunSurfaceTextureInput (surface_texture_inputs.h), and both kinds are
// reached with a line of their own.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "fuzz/surface_texture_inputs.h"
#include "support/fuzz_replay.h"

namespace surface_textures_fuzz_replay_test {

namespace {

using SurfaceTexturesFuzzReplay = torvtest::TFuzzReplayTest;

TEST_F(SurfaceTexturesFuzzReplay, SeedsAndTheirVariantsStaySound) {
  const auto seeds = torvtest::ReadCorpusSeeds("surface_textures");
  ASSERT_GE(seeds.size(), 10u);
  std::set<int> kinds;
  for (const auto& [name, seed] : seeds) {
    fuzzinput::StartFuzzInput();
    const auto run = fuzzinput::RunSurfaceTextureInput(seed.data(), seed.size());
    EXPECT_TRUE(run.sound) << name;
    EXPECT_TRUE(run.lineRead) << name << " reaches its kind's line";
    kinds.insert(run.kind);
    std::vector<uint8_t> flipped = seed;
    for (size_t i = 7; i < flipped.size(); i += 11) flipped[i] ^= 0x5A;
    EXPECT_TRUE(fuzzinput::RunSurfaceTextureInput(flipped.data(), flipped.size()).sound) << name << " flipped";
  }
  EXPECT_EQ(kinds.size(), 2u) << "the surface effect and the segment area";
}

}  // namespace

}  // namespace surface_textures_fuzz_replay_test

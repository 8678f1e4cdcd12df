// Replays the seed corpus of the relief textures' fuzz target (fuzz/corpus/
// relief_textures: hostile property lines, far and long contours, tiny
// periods, hostile cap axes, hostile ellipse, hammer and ornament lines,
// spacings and radii) and a bit-flipped variant of every seed: each
// run keeps the promises of RunTextureInput (relief_texture_inputs.h), and
// every kind is reached with a line of its own.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "fuzz/relief_texture_inputs.h"
#include "support/fuzz_replay.h"

namespace relief_textures_fuzz_replay_test {

namespace {

using ReliefTexturesFuzzReplay = torvtest::TFuzzReplayTest;

TEST_F(ReliefTexturesFuzzReplay, SeedsAndTheirVariantsStaySound) {
  const auto seeds = torvtest::ReadCorpusSeeds("relief_textures");
  ASSERT_GE(seeds.size(), 8u);
  std::set<int> kinds;
  for (const auto& [name, seed] : seeds) {
    const auto run = fuzzinput::RunTextureInput(seed.data(), seed.size());
    EXPECT_TRUE(run.sound) << name;
    EXPECT_TRUE(run.lineRead) << name << " reaches its kind's line";
    kinds.insert(run.kind);
    std::vector<uint8_t> flipped = seed;
    for (size_t i = 7; i < flipped.size(); i += 11) flipped[i] ^= 0x5A;
    EXPECT_TRUE(fuzzinput::RunTextureInput(flipped.data(), flipped.size()).sound) << name << " flipped";
  }
  EXPECT_EQ(kinds.size(), 7u) << "sand, chain, cord, caps, ellipse, hammer and ornaments";
}

}  // namespace

}  // namespace relief_textures_fuzz_replay_test

// Replays the seed corpus of the masonry and woven grid target
// (fuzz/corpus/pattern_textures: hostile RMAUER and GITTER lines, open and
// far contours, a missing or flat profile, a damaged line over a grid
// reaching far beyond the relief, a masonry of millions of records around
// it) and a bit-flipped variant of every seed:
// each run keeps the promises of RunPatternTextureInput
// (pattern_texture_inputs.h) and every kind is reached.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "fuzz/pattern_texture_inputs.h"
#include "support/fuzz_replay.h"

namespace pattern_textures_fuzz_replay_test {

namespace {

using PatternTexturesFuzzReplay = torvtest::TFuzzProgramReplayTest;

TEST_F(PatternTexturesFuzzReplay, SeedsAndTheirVariantsStaySound) {
  const auto seeds = torvtest::ReadCorpusSeeds("pattern_textures");
  ASSERT_GE(seeds.size(), 11u);
  std::set<int> kinds;
  for (const auto& [name, seed] : seeds) {
    const auto run = fuzzinput::RunPatternTextureInput(seed.data(), seed.size());
    EXPECT_TRUE(run.sound) << name;
    // A seed kept from a fuzz run whose line is damaged ("no_line_...")
    // replays the kind from the values a missing line gives.
    if (name.rfind("no_line_", 0) != 0) {
      EXPECT_TRUE(run.lineRead) << name << " reaches its kind's line";
    }
    kinds.insert(run.kind);
    std::vector<uint8_t> flipped = seed;
    for (size_t i = 7; i < flipped.size(); i += 11) flipped[i] ^= 0x5A;
    EXPECT_TRUE(fuzzinput::RunPatternTextureInput(flipped.data(), flipped.size()).sound) << name << " flipped";
  }
  EXPECT_EQ(kinds.size(), 2u) << "masonry and grid";
}

}  // namespace

}  // namespace pattern_textures_fuzz_replay_test

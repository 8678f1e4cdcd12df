// Replays the seed corpus of the pattern target (fuzz/corpus/patterns:
// extreme spacings, factors, offsets, angles and boxes through the grid
// builders, and hostile "MUSTFL" lines, stores and profiles replayed) and a
// bit-flipped variant of every seed: each run keeps the promises of
// RunPatternInput (pattern_inputs.h).
#include <gtest/gtest.h>

#include <vector>

#include "fuzz/pattern_inputs.h"
#include "support/fuzz_replay.h"

namespace patterns_fuzz_replay_test {

namespace {

using PatternsFuzzReplay = torvtest::TFuzzReplayTest;

TEST_F(PatternsFuzzReplay, SeedsAndTheirVariantsStaySound) {
  const auto seeds = torvtest::ReadCorpusSeeds("patterns");
  ASSERT_GE(seeds.size(), 20u);
  int grids = 0, lines = 0, changed = 0;
  for (const auto& [name, seed] : seeds) {
    const auto run = fuzzinput::RunPatternInput(seed.data(), seed.size());
    EXPECT_TRUE(run.sound) << name;
    (run.grid ? grids : lines) += run.reached;
    changed += run.changed;
    const std::vector<uint8_t> flipped = torvtest::FlippedSeed(seed, {5, 11, 0x5A});
    EXPECT_TRUE(fuzzinput::RunPatternInput(flipped.data(), flipped.size()).sound) << name << " flipped";
  }
  EXPECT_GE(grids, 4) << "grids built";
  EXPECT_GE(lines, 8) << "operation lines read";
  EXPECT_GE(changed, 5) << "operations computed";
}

}  // namespace

}  // namespace patterns_fuzz_replay_test

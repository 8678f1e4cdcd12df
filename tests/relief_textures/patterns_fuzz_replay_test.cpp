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
  int grids = 0, lines = 0, changed = 0;
  torvtest::ExpectSeedsSound("patterns", 20u, {5, 11, 0x5A}, fuzzinput::RunPatternInput, torvtest::NoCuts,
                             [&](const std::string&, const std::vector<uint8_t>&, const auto& run) {
                               (run.grid ? grids : lines) += run.reached;
                               changed += run.changed;
                             });
  EXPECT_GE(grids, 4) << "grids built";
  EXPECT_GE(lines, 8) << "operation lines read";
  EXPECT_GE(changed, 5) << "operations computed";
}

}  // namespace

}  // namespace patterns_fuzz_replay_test

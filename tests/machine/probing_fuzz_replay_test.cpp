// Replays the seed corpus of the probing fuzz target (fuzz/corpus/probing),
// plus cut and bit-flipped variants of each seed: the relief conversion,
// the probing run and the probe-and-mill menu's load keep their promises.
#include <gtest/gtest.h>

#include <vector>

#include "fuzz/probing_inputs.h"
#include "support/fuzz_replay.h"

namespace probing_fuzz_replay_test {

namespace {

class ProbingFuzzReplay : public torvtest::TFuzzProgramReplayTest {};

TEST_F(ProbingFuzzReplay, SeedsAndTheirVariantsKeepTheirPromises) {
  const auto seeds = torvtest::ReadCorpusSeeds("probing");
  ASSERT_GE(seeds.size(), 4u);
  for (const auto& [name, seed] : seeds) {
    SCOPED_TRACE(name);
    const auto run = fuzzinput::RunProbingInput(seed.data(), seed.size());
    EXPECT_TRUE(run.sound) << run.fault;
    torvtest::ExpectCutAndFlippedSound(seed, {size_t(0), size_t(30), size_t(61), size_t(100), seed.size() - 1},
                                       {5, 7, 0xA5}, fuzzinput::RunProbingInput);
  }
}

// Only the whole raw file makes a relief; the settings with a small field
// run (a resolution of 0 and a field without width do not).
TEST_F(ProbingFuzzReplay, WholeSeedsWorkAndHostileOnesAreRefused) {
  for (const auto& [name, seed] : torvtest::ReadCorpusSeeds("probing")) {
    SCOPED_TRACE(name);
    const auto run = fuzzinput::RunProbingInput(seed.data(), seed.size());
    const bool whole = name == "whole_field";
    EXPECT_EQ(run.reliefMade, whole);
    EXPECT_EQ(run.ran, whole || name == "huge_counts");
  }
}

}  // namespace

}  // namespace probing_fuzz_replay_test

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
  torvtest::ExpectTracedSeedsSound(
      "probing", 4u,
      torvtest::SeedCuts({0, 30, 61, 100, torvtest::kAllButLast}),
      {5, 7, 0xA5}, fuzzinput::RunProbingInput, [](const std::string&, const std::vector<uint8_t>&, const auto&) {});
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

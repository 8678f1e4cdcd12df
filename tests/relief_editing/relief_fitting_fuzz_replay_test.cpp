// Replays the seeds of the relief fitting target: hostile reliefs (corpus/
// relief_files), each also cut and bit-flipped, given borders, an extract,
// an interpolation, the lowest-level fill, the volume, the deepened base,
// the draft's foot on it and the shape check.
#include <gtest/gtest.h>

#include <vector>

#include "fuzz/relief_fitting_inputs.h"
#include "support/fuzz_replay.h"

namespace relief_fitting_fuzz_replay_test {

namespace {

using ReliefFittingFuzzReplay = torvtest::TFuzzReplayTest;

TEST_F(ReliefFittingFuzzReplay, HostileReliefsGiveWholeResultsOrNone) {
  const auto seeds = torvtest::ReadCorpusSeeds("relief_files");
  ASSERT_GE(seeds.size(), 8u);
  int reached = 0;
  for (const auto& [name, seed] : seeds) {
    const auto whole = fuzzinput::RunReliefFitting(seed.data(), seed.size());
    EXPECT_TRUE(whole.sound) << name << ": " << whole.why;
    reached += whole.reached;
    for (size_t cut : {size_t(13), size_t(64), size_t(129), seed.size() - 1}) {
      if (cut < seed.size()) {
        const auto part = fuzzinput::RunReliefFitting(seed.data(), cut);
        EXPECT_TRUE(part.sound) << name << " cut " << cut << ": " << part.why;
      }
    }
    const std::vector<uint8_t> flipped = torvtest::FlippedSeed(seed, {1, 7, 0xA5});
    const auto bent = fuzzinput::RunReliefFitting(flipped.data(), flipped.size());
    EXPECT_TRUE(bent.sound) << name << " flipped: " << bent.why;
  }
  EXPECT_GE(reached, 8) << "some seeds are bordered, cut and measured";
}

}  // namespace

}  // namespace relief_fitting_fuzz_replay_test

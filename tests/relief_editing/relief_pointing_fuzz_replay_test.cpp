// Replays the seeds of the relief pointing target: hostile reliefs (corpus/
// relief_files), each also cut and bit-flipped, sliced, turned into slope
// reliefs, given a height band, ramps and a row stagger.
#include <gtest/gtest.h>

#include <vector>

#include "fuzz/relief_pointing_inputs.h"
#include "support/fuzz_replay.h"

namespace relief_pointing_fuzz_replay_test {

namespace {

using ReliefPointingFuzzReplay = torvtest::TFuzzReplayTest;

TEST_F(ReliefPointingFuzzReplay, HostileReliefsGiveWholeResultsOrNone) {
  const auto seeds = torvtest::ReadCorpusSeeds("relief_files");
  ASSERT_GE(seeds.size(), 8u);
  int reached = 0;
  for (const auto& [name, seed] : seeds) {
    const auto whole = fuzzinput::RunReliefPointing(seed.data(), seed.size());
    EXPECT_TRUE(whole.sound) << name << ": " << whole.why;
    reached += whole.reached;
    for (size_t cut : {size_t(13), size_t(64), size_t(129), seed.size() - 1}) {
      if (cut < seed.size()) {
        const auto part = fuzzinput::RunReliefPointing(seed.data(), cut);
        EXPECT_TRUE(part.sound) << name << " cut " << cut << ": " << part.why;
      }
    }
    const std::vector<uint8_t> flipped = torvtest::FlippedSeed(seed, {1, 7, 0xA5});
    const auto bent = fuzzinput::RunReliefPointing(flipped.data(), flipped.size());
    EXPECT_TRUE(bent.sound) << name << " flipped: " << bent.why;
  }
  EXPECT_GE(reached, 8) << "some seeds are sliced and rewritten";
}

}  // namespace

}  // namespace relief_pointing_fuzz_replay_test

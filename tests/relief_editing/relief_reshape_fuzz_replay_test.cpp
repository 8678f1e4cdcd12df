// Replays the seeds of the relief reshaping target: hostile reliefs (corpus/
// relief_files), each also cut and bit-flipped, rescaled, doubled, tilted by
// the angles of a block 66 and closed by the correction filter with the
// values of a block 48 made of their bytes.
#include <gtest/gtest.h>

#include <vector>

#include "fuzz/relief_reshape_inputs.h"
#include "support/fuzz_replay.h"

namespace relief_reshape_fuzz_replay_test {

namespace {

using ReliefReshapeFuzzReplay = torvtest::TFuzzReplayTest;

TEST_F(ReliefReshapeFuzzReplay, HostileReliefsGiveWholeResultsOrNone) {
  const auto seeds = torvtest::ReadCorpusSeeds("relief_files");
  ASSERT_GE(seeds.size(), 8u);
  int reached = 0;
  for (const auto& [name, seed] : seeds) {
    const auto whole = fuzzinput::RunReliefReshape(seed.data(), seed.size());
    EXPECT_TRUE(whole.sound) << name << ": " << whole.why;
    reached += whole.reached;
    for (size_t cut : {size_t(13), size_t(64), size_t(129), seed.size() - 1}) {
      if (cut < seed.size()) {
        const auto part = fuzzinput::RunReliefReshape(seed.data(), cut);
        EXPECT_TRUE(part.sound) << name << " cut " << cut << ": " << part.why;
      }
    }
    const std::vector<uint8_t> flipped = torvtest::FlippedSeed(seed, {1, 7, 0xA5});
    const auto bent = fuzzinput::RunReliefReshape(flipped.data(), flipped.size());
    EXPECT_TRUE(bent.sound) << name << " flipped: " << bent.why;
  }
  EXPECT_GE(reached, 6) << "some seeds are rewritten";
}

}  // namespace

}  // namespace relief_reshape_fuzz_replay_test

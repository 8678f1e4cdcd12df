// Replays the seed corpus of the plotter output fuzz target (fuzz/corpus/
// hpgl_output), plus cut and bit-flipped variants and every settings choice
// of each seed: every variant, the plot file and ".OUT" keep their promises.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "fuzz/hpgl_output_inputs.h"
#include "support/fuzz_replay.h"

namespace hpgl_fuzz_replay_test {

namespace {

class HpglFuzzReplay : public torvtest::TFuzzProgramReplayTest {};

TEST_F(HpglFuzzReplay, SeedsAndTheirVariantsKeepTheirPromises) {
  const auto seeds = torvtest::ReadCorpusSeeds("hpgl_output");
  ASSERT_GE(seeds.size(), 4u);
  for (const auto& [name, seed] : seeds) {
    SCOPED_TRACE(name);
    const auto run = fuzzinput::WriteHpglInput(seed.data(), seed.size());
    EXPECT_TRUE(run.sound) << run.fault;
    EXPECT_GT(run.bytesWritten, 18u * 4u);
    for (size_t cut : {size_t(1), size_t(14), seed.size() / 2, seed.size() - 1}) {
      if (cut >= seed.size()) continue;
      const auto cutRun = fuzzinput::WriteHpglInput(seed.data(), cut);
      EXPECT_TRUE(cutRun.sound) << "cut " << cut << ": " << cutRun.fault;
    }
    std::vector<uint8_t> flipped = seed;
    for (size_t i = 5; i < flipped.size(); i += 7) flipped[i] ^= 0xA5;
    const auto flippedRun = fuzzinput::WriteHpglInput(flipped.data(), flipped.size());
    EXPECT_TRUE(flippedRun.sound) << "flipped: " << flippedRun.fault;
    for (uint8_t choice : {0, 1, 2, 4, 8, 12, 16, 31}) {
      std::vector<uint8_t> other = seed;
      other[0] = choice;
      const auto otherRun = fuzzinput::WriteHpglInput(other.data(), other.size());
      EXPECT_TRUE(otherRun.sound) << "choice " << int(choice) << ": " << otherRun.fault;
    }
  }
}

}  // namespace

}  // namespace hpgl_fuzz_replay_test

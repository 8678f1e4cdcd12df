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
    torvtest::ExpectCutAndFlippedSound(seed, {size_t(1), size_t(14), seed.size() / 2, seed.size() - 1}, {5, 7, 0xA5},
                                       fuzzinput::WriteHpglInput);
    torvtest::ExpectChoicesSound(seed, {0, 1, 2, 4, 8, 12, 16, 31}, fuzzinput::WriteHpglInput);
  }
}

}  // namespace

}  // namespace hpgl_fuzz_replay_test

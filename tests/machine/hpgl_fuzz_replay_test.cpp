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
  torvtest::ExpectTracedSeedsSound(
      "hpgl_output", 4u,
      torvtest::SeedCuts({1, 14, torvtest::kHalfSeed, torvtest::kAllButLast}),
      {5, 7, 0xA5}, fuzzinput::WriteHpglInput,
      [&](const std::string&, const std::vector<uint8_t>&, const auto& run) { EXPECT_GT(run.bytesWritten, 18u * 4u); },
      {0, 1, 2, 4, 8, 12, 16, 31});
}

}  // namespace

}  // namespace hpgl_fuzz_replay_test

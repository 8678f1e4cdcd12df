// Replays the seed corpus of the profile engraving fuzz target (fuzz/
// corpus/engraving), plus cut and bit-flipped variants and every mode of
// each seed: each run keeps the promises of EngravingInput
// (engraving_inputs.h).
#include <gtest/gtest.h>

#include <vector>

#include "fuzz/engraving_inputs.h"
#include "support/fuzz_replay.h"

namespace engraving_fuzz_replay_test {

namespace {

using EngravingFuzzReplay = torvtest::TFuzzReplayTest;

TEST_F(EngravingFuzzReplay, SeedsAndTheirVariantsKeepTheirPromises) {
  torvtest::ExpectTracedSeedsSound(
      "engraving", 7u,
      torvtest::SeedCuts({10, 11, 30, torvtest::kHalfSeed, torvtest::kAllButLast}),
      {12, 7, 0xA5}, fuzzinput::EngravingInput,
      [&](const std::string& name, const std::vector<uint8_t>& seed, const auto& run) {
        if (name == "square_mode0.bin" || name == "outer_profile_mode2.bin" || name == "bands_mode3.bin") {
          EXPECT_GT(run.written, 10u) << "a sound seed engraves";
        }
      },
      torvtest::ChoicesBelow(4), "mode");
}

}  // namespace

}  // namespace engraving_fuzz_replay_test

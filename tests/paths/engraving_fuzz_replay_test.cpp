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
  const auto seeds = torvtest::ReadCorpusSeeds("engraving");
  ASSERT_GE(seeds.size(), 7u);
  for (const auto& [name, seed] : seeds) {
    SCOPED_TRACE(name);
    const auto run = fuzzinput::EngravingInput(seed.data(), seed.size());
    EXPECT_TRUE(run.sound) << run.fault;
    if (name == "square_mode0.bin" || name == "outer_profile_mode2.bin" || name == "bands_mode3.bin") {
      EXPECT_GT(run.written, 10u) << "a sound seed engraves";
    }
    torvtest::ExpectCutAndFlippedSound(seed, {size_t(10), size_t(11), size_t(30), seed.size() / 2, seed.size() - 1},
                                       {12, 7, 0xA5}, fuzzinput::EngravingInput);
    for (uint8_t mode = 0; mode < 4; ++mode) {
      std::vector<uint8_t> other = seed;
      other[0] = mode;
      const auto otherRun = fuzzinput::EngravingInput(other.data(), other.size());
      EXPECT_TRUE(otherRun.sound) << "mode " << int(mode) << ": " << otherRun.fault;
    }
  }
}

}  // namespace

}  // namespace engraving_fuzz_replay_test

// Replays the seed corpus of the guide curve target (fuzz/corpus/
// guide_curves) and a bit-flipped variant of every seed through the reader,
// the computation, the splits and the writer: each run keeps the promises
// of ReadGuideCurveInput (guide_curve_inputs.h).
#include <gtest/gtest.h>

#include <vector>

#include "fuzz/guide_curve_inputs.h"
#include "support/fuzz_replay.h"

namespace guide_curve_fuzz_replay_test {

namespace {

using GuideCurveFuzzReplay = torvtest::TFuzzReplayTest;

TEST_F(GuideCurveFuzzReplay, SeedsAndTheirVariantsStaySound) {
  const auto seeds = torvtest::ReadCorpusSeeds("guide_curves");
  ASSERT_GE(seeds.size(), 8u);
  for (const auto& [name, seed] : seeds) {
    const auto run = fuzzinput::ReadGuideCurveInput(seed.data(), seed.size());
    EXPECT_TRUE(run.sound) << name;
    EXPECT_TRUE(run.reached || seed.size() <= 1) << name << " reaches the reader";
    const std::vector<uint8_t> flipped = torvtest::FlippedSeed(seed, {2, 5, 0xA5});
    EXPECT_TRUE(fuzzinput::ReadGuideCurveInput(flipped.data(), flipped.size()).sound) << name << " flipped";
  }
}

}  // namespace

}  // namespace guide_curve_fuzz_replay_test

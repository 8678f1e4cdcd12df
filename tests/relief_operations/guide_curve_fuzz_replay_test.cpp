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
  torvtest::ExpectSeedsSound("guide_curves", 8u, {2, 5, 0xA5}, fuzzinput::ReadGuideCurveInput, torvtest::NoCuts,
                             [&](const std::string& name, const std::vector<uint8_t>& seed, const auto& run) {
                               EXPECT_TRUE(run.reached || seed.size() <= 1) << name << " reaches the reader";
                             });
}

}  // namespace

}  // namespace guide_curve_fuzz_replay_test

// Replays the seed corpus of the contour relief fuzz target (fuzz/corpus/
// contour_relief) and a bit-flipped variant of every seed through the
// stamping, the copy check and reversal and the list's operation search:
// each run keeps the promises of StampAndCopyContourRelief
// (contour_relief_inputs.h).
#include <gtest/gtest.h>

#include <vector>

#include "fuzz/contour_relief_inputs.h"
#include "support/fuzz_replay.h"

namespace contour_relief_fuzz_replay_test {

namespace {

using ContourReliefFuzzReplay = torvtest::TFuzzReplayTest;

TEST_F(ContourReliefFuzzReplay, SeedsAndTheirVariantsStaySound) {
  torvtest::ExpectSeedsSound("contour_relief", 6u, {1, 5, 0xA5}, fuzzinput::StampAndCopyContourRelief,
                             torvtest::NoCuts, [](const std::string&, const std::vector<uint8_t>&, const auto&) {});
}

// The whole copy seed reverses and comes back; the one cut short is refused.
TEST_F(ContourReliefFuzzReplay, AWholeCopyReversesAndAShortOneIsRefused) {
  const auto seeds = torvtest::ReadCorpusSeeds("contour_relief");
  for (const torvtest::TCorpusSeed& s : seeds) {
    const std::string& name = s.name;
    const std::vector<uint8_t>& seed = s.bytes;
    if (name.find("relief_copy") == std::string::npos) continue;
    fuzzinput::StampAndCopyContourRelief(seed.data(), seed.size());
    EXPECT_EQ(plat::FileExists("REV.TMR"), name == "relief_copy") << name;
  }
}

}  // namespace

}  // namespace contour_relief_fuzz_replay_test

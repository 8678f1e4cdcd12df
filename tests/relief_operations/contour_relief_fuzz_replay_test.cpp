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
  const auto seeds = torvtest::ReadCorpusSeeds("contour_relief");
  ASSERT_GE(seeds.size(), 6u);
  for (const auto& [name, seed] : seeds) {
    EXPECT_TRUE(fuzzinput::StampAndCopyContourRelief(seed.data(), seed.size()).sound) << name;
    const std::vector<uint8_t> flipped = torvtest::FlippedSeed(seed, {1, 5, 0xA5});
    EXPECT_TRUE(fuzzinput::StampAndCopyContourRelief(flipped.data(), flipped.size()).sound) << name << " flipped";
  }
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

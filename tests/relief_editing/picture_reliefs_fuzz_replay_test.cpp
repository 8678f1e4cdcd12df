// Replays the seeds of the picture-to-relief target (corpus/
// picture_reliefs), each also cut and bit-flipped: PCX and 8-bit BMP into
// the current relief, and the JFIF density walk.
#include <gtest/gtest.h>

#include <vector>

#include "fuzz/picture_relief_inputs.h"
#include "support/fuzz_replay.h"

namespace picture_reliefs_fuzz_replay_test {

namespace {

using PictureReliefsFuzzReplay = torvtest::TFuzzReplayTest;

TEST_F(PictureReliefsFuzzReplay, PicturesMakeWholeReliefsOrLeaveTheReliefAlone) {
  const int64_t accepted = torvtest::SoundSeedsTotal(
      "picture_reliefs", 8u, {1, 5, 0x5A}, fuzzinput::RunPictureReliefReaders,
      torvtest::SeedCuts({1, 60, 127, 130, torvtest::kAllButLast}), [](const auto& whole) { return whole.accepted; });
  EXPECT_GE(accepted, 6) << "most seeds make reliefs";
}

TEST_F(PictureReliefsFuzzReplay, TheJfifSeedsGiveTheirDensity) {
  for (const auto& [name, seed] : torvtest::ReadCorpusSeeds("picture_reliefs")) {
    if (name != "jfif_300.jpg") continue;
    uint16_t x = 0, y = 0;
    ASSERT_TRUE(ReadJfifDensity(seed.data(), seed.size(), x, y));
    EXPECT_EQ(x, 300);
    EXPECT_EQ(y, 300);
    return;
  }
  FAIL() << "jfif_300.jpg is missing";
}

}  // namespace

}  // namespace picture_reliefs_fuzz_replay_test

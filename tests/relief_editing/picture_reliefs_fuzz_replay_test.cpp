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
  const auto seeds = torvtest::ReadCorpusSeeds("picture_reliefs");
  ASSERT_GE(seeds.size(), 8u);
  int accepted = 0;
  for (const auto& [name, seed] : seeds) {
    const auto whole = fuzzinput::RunPictureReliefReaders(seed.data(), seed.size());
    EXPECT_TRUE(whole.sound) << name;
    accepted += whole.accepted;
    for (size_t cut : {size_t(1), size_t(60), size_t(127), size_t(130), seed.size() - 1}) {
      if (cut < seed.size()) {
        EXPECT_TRUE(fuzzinput::RunPictureReliefReaders(seed.data(), cut).sound) << name << " cut " << cut;
      }
    }
    const std::vector<uint8_t> flipped = torvtest::FlippedSeed(seed, {1, 5, 0x5A});
    EXPECT_TRUE(fuzzinput::RunPictureReliefReaders(flipped.data(), flipped.size()).sound) << name << " flipped";
  }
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

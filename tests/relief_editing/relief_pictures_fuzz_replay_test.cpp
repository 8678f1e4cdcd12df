// Replays the seeds of the relief picture target: hostile reliefs (corpus/
// relief_files), each also cut and bit-flipped, written as BMP pictures.
#include <gtest/gtest.h>

#include <vector>

#include "fuzz/relief_picture_inputs.h"
#include "support/fuzz_replay.h"

namespace relief_pictures_fuzz_replay_test {

namespace {

using ReliefPicturesFuzzReplay = torvtest::TFuzzReplayTest;

TEST_F(ReliefPicturesFuzzReplay, HostileReliefsWriteWholePicturesOrNone) {
  const auto seeds = torvtest::ReadCorpusSeeds("relief_files");
  ASSERT_GE(seeds.size(), 8u);
  int reached = 0;
  for (const auto& [name, seed] : seeds) {
    const auto whole = fuzzinput::RunReliefPictureWriter(seed.data(), seed.size());
    EXPECT_TRUE(whole.sound) << name;
    reached += whole.reached;
    for (size_t cut : {size_t(13), size_t(64), size_t(129), seed.size() - 1}) {
      if (cut < seed.size()) {
        EXPECT_TRUE(fuzzinput::RunReliefPictureWriter(seed.data(), cut).sound) << name << " cut " << cut;
      }
    }
    const std::vector<uint8_t> flipped = torvtest::FlippedSeed(seed, {1, 7, 0xA5});
    EXPECT_TRUE(fuzzinput::RunReliefPictureWriter(flipped.data(), flipped.size()).sound) << name << " flipped";
  }
  EXPECT_GE(reached, 2) << "some seeds are written as pictures";
}

}  // namespace

}  // namespace relief_pictures_fuzz_replay_test

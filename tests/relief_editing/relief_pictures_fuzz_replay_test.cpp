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
  int reached = 0;
  torvtest::ExpectSeedsSound(
      "relief_files", 8u, {1, 7, 0xA5}, fuzzinput::RunReliefPictureWriter,
      [](size_t n) {
        return std::vector<size_t>{13, 64, 129, n - 1};
      },
      [&](const std::string&, const std::vector<uint8_t>&, const auto& whole) { reached += whole.reached; });
  EXPECT_GE(reached, 2) << "some seeds are written as pictures";
}

}  // namespace

}  // namespace relief_pictures_fuzz_replay_test

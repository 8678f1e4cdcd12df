// Replays the seeds of the photo milling paths target (corpus/photo_paths),
// each also cut and bit-flipped: hostile block 27 values and relief files.
#include <gtest/gtest.h>

#include <vector>

#include "fuzz/photo_path_inputs.h"
#include "support/fuzz_replay.h"

namespace photo_paths_fuzz_replay_test {

namespace {

using PhotoPathsFuzzReplay = torvtest::TFuzzReplayTest;

TEST_F(PhotoPathsFuzzReplay, HostileSettingsAndReliefsEndInPathsOrNothing) {
  const auto seeds = torvtest::ReadCorpusSeeds("photo_paths");
  ASSERT_GE(seeds.size(), 16u);
  int computed = 0;
  for (const auto& [name, seed] : seeds) {
    const auto whole = fuzzinput::RunPhotoPaths(seed.data(), seed.size());
    EXPECT_TRUE(whole.sound) << name;
    computed += whole.computed;
    for (size_t cut : {size_t(20), size_t(296), size_t(300), size_t(424), seed.size() - 1}) {
      if (cut < seed.size()) {
        EXPECT_TRUE(fuzzinput::RunPhotoPaths(seed.data(), cut).sound) << name << " cut " << cut;
      }
    }
    const std::vector<uint8_t> flipped = torvtest::FlippedSeed(seed, {1, 7, 0x5A});
    EXPECT_TRUE(fuzzinput::RunPhotoPaths(flipped.data(), flipped.size()).sound) << name << " flipped";
  }
  EXPECT_GE(computed, 8) << "the method seeds make paths";
}

}  // namespace

}  // namespace photo_paths_fuzz_replay_test

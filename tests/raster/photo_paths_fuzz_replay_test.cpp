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
  const auto computed = [](const auto& whole) { return whole.computed; };
  EXPECT_GE(torvtest::SoundSeedsTotal("photo_paths", 16u, {1, 7, 0x5A}, fuzzinput::RunPhotoPaths,
                                      torvtest::SeedCuts({20, 296, 300, 424, torvtest::kAllButLast}), computed),
            8)
      << "the method seeds make paths";
}

}  // namespace

}  // namespace photo_paths_fuzz_replay_test

// Replays the seeds of the STL target (corpus/stl), each also cut and
// bit-flipped.
#include <gtest/gtest.h>

#include <vector>

#include "fuzz/stl_inputs.h"
#include "support/fuzz_replay.h"

namespace stl_fuzz_replay_test {

namespace {

using StlFuzzReplay = torvtest::TFuzzReplayTest;

TEST_F(StlFuzzReplay, HostileInputsGiveWholeSoundTriangleFiles) {
  const torvtest::TSeedCuts cuts = {{1, 83, 84, 133, torvtest::kHalfSeed, torvtest::kAllButLast}};
  const int64_t triangles = torvtest::SoundSeedsTotal("stl", 7u, {3, 11, 0x5A}, fuzzinput::RunStlReader, cuts,
                                                      [](const auto& whole) { return whole.triangles; });
  // ascii 2, blank line 1, solid header 2, count beyond 2, trailing 1, NaN 1.
  EXPECT_EQ(triangles, 9) << "the seeds reach the reader";
}

}  // namespace

}  // namespace stl_fuzz_replay_test

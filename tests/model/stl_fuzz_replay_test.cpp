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
  int64_t triangles = 0;
  torvtest::ExpectSeedsSound(
      "stl", 7u, {3, 11, 0x5A}, fuzzinput::RunStlReader,
      [](size_t n) { return std::vector<size_t>{1, 83, 84, 133, n / 2, n - 1}; },
      [&](const std::string&, const std::vector<uint8_t>&, const auto& whole) { triangles += whole.triangles; });
  // ascii 2, blank line 1, solid header 2, count beyond 2, trailing 1, NaN 1.
  EXPECT_EQ(triangles, 9) << "the seeds reach the reader";
}

}  // namespace

}  // namespace stl_fuzz_replay_test

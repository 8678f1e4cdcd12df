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
  const auto seeds = torvtest::ReadCorpusSeeds("stl");
  ASSERT_GE(seeds.size(), 7u);
  int64_t triangles = 0;
  for (const auto& [name, seed] : seeds) {
    const auto whole = fuzzinput::RunStlReader(seed.data(), seed.size());
    EXPECT_TRUE(whole.sound) << name;
    triangles += whole.triangles;
    for (size_t cut : {size_t(1), size_t(83), size_t(84), size_t(133), seed.size() / 2, seed.size() - 1}) {
      if (cut < seed.size()) {
        EXPECT_TRUE(fuzzinput::RunStlReader(seed.data(), cut).sound) << name << " cut " << cut;
      }
    }
    const std::vector<uint8_t> flipped = torvtest::FlippedSeed(seed, {3, 11, 0x5A});
    EXPECT_TRUE(fuzzinput::RunStlReader(flipped.data(), flipped.size()).sound) << name << " flipped";
  }
  // ascii 2, blank line 1, solid header 2, count beyond 2, trailing 1, NaN 1.
  EXPECT_EQ(triangles, 9) << "the seeds reach the reader";
}

}  // namespace

}  // namespace stl_fuzz_replay_test

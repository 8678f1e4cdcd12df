// Replays the seeds of the contour distance fuzz target (fuzz/corpus/
// contour_distance), cut, bit-flipped and with every method, through the
// heights by contour distance: the error word is one the computation
// gives, no cell leaves the 16-bit cells, a rising profile writes no cell
// below 0, and the good seeds write cells.
#include <gtest/gtest.h>

#include <vector>

#include "fuzz/contour_distance_inputs.h"
#include "support/fuzz_replay.h"

namespace contour_distance_fuzz_replay_test {

namespace {

using ContourDistanceFuzzReplay = torvtest::TFuzzReplayTest;

TEST_F(ContourDistanceFuzzReplay, SeedsAndTheirVariantsStaySound) {
  const auto seeds = torvtest::ReadCorpusSeeds("contour_distance");
  ASSERT_GE(seeds.size(), 8u);
  int written = 0;
  for (const auto& [name, seed] : seeds) {
    const auto run = fuzzinput::RunContourDistance(seed.data(), seed.size());
    EXPECT_TRUE(run.sound) << name;
    written += run.written;
    for (size_t cut : {size_t(10), size_t(15 + 13 * 2), seed.size() - 1})
      if (cut < seed.size()) {
        EXPECT_TRUE(fuzzinput::RunContourDistance(seed.data(), cut).sound) << name << " cut " << cut;
      }
    const std::vector<uint8_t> flipped = torvtest::FlippedSeed(seed, {15, 6, 0xC3});
    EXPECT_TRUE(fuzzinput::RunContourDistance(flipped.data(), flipped.size()).sound) << name << " flipped";
    for (uint8_t method : {0, 1, 2, 3, 18, 130, 146, 255}) {
      std::vector<uint8_t> v = seed;
      v[0] = method;
      EXPECT_TRUE(fuzzinput::RunContourDistance(v.data(), v.size()).sound) << name << " method " << int(method);
    }
  }
  EXPECT_GT(written, 200) << "the good seeds write cells";
}

}  // namespace

}  // namespace contour_distance_fuzz_replay_test

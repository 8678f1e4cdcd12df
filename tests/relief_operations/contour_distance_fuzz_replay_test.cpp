// Replays the seeds of the contour distance fuzz target (fuzz/corpus/
// contour_distance), cut, bit-flipped and with every method, through the
// heights by contour distance: the error word is one the computation
// gives, no cell leaves the 16-bit cells, a rising profile writes no cell
// below 0, and the good seeds write cells.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "fuzz/contour_distance_inputs.h"
#include "support/fuzz_replay.h"

namespace contour_distance_fuzz_replay_test {

namespace {

using ContourDistanceFuzzReplay = torvtest::TFuzzReplayTest;

TEST_F(ContourDistanceFuzzReplay, SeedsAndTheirVariantsStaySound) {
  int written = 0;
  const auto tally = [&](const std::string&, const std::vector<uint8_t>&, const auto& run) { written += run.written; };
  torvtest::ExpectSeedsSound("contour_distance", 8u, {15, 6, 0xC3}, fuzzinput::RunContourDistance,
                             torvtest::SeedCuts({10, 15 + 13 * 2, torvtest::kAllButLast}), tally);
  EXPECT_GT(written, 200) << "the good seeds write cells";
}

// Every seed with each method in turn, each method's seeds dealt out over
// three cases from the largest down: the ball methods walk the long point
// lists of the dense seeds at every cell, close to a minute for one method
// under the sanitizers, which one shard would bear alone.
constexpr size_t kSeedParts = 3;

class ContourDistanceMethodReplay : public torvtest::TFuzzReplayTest,
                                    public ::testing::WithParamInterface<std::tuple<uint8_t, size_t>> {};

TEST_P(ContourDistanceMethodReplay, EverySeedStaysSound) {
  const auto [method, part] = GetParam();
  auto seeds = torvtest::ReadCorpusSeeds("contour_distance");
  ASSERT_GE(seeds.size(), 8u);
  std::stable_sort(seeds.begin(), seeds.end(),
                   [](const auto& a, const auto& b) { return a.bytes.size() > b.bytes.size(); });
  for (size_t i = part; i < seeds.size(); i += kSeedParts) {
    SCOPED_TRACE(seeds[i].name);
    torvtest::ExpectChoicesSound(seeds[i].bytes, {method}, fuzzinput::RunContourDistance, "method");
  }
}

INSTANTIATE_TEST_SUITE_P(Methods, ContourDistanceMethodReplay,
                         ::testing::Combine(::testing::Values<uint8_t>(0, 1, 2, 3, 18, 130, 146, 255),
                                            ::testing::Range<size_t>(0, kSeedParts)));

}  // namespace

}  // namespace contour_distance_fuzz_replay_test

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
  int written = 0;
  const auto eachMethod = [&](const std::string& name, const std::vector<uint8_t>& seed, const auto& run) {
    written += run.written;
    SCOPED_TRACE(name);
    torvtest::ExpectChoicesSound(seed, {0, 1, 2, 3, 18, 130, 146, 255}, fuzzinput::RunContourDistance, "method");
  };
  torvtest::ExpectSeedsSound("contour_distance", 8u, {15, 6, 0xC3}, fuzzinput::RunContourDistance,
                             torvtest::SeedCuts({10, 15 + 13 * 2, torvtest::kAllButLast}), eachMethod);
  EXPECT_GT(written, 200) << "the good seeds write cells";
}

}  // namespace

}  // namespace contour_distance_fuzz_replay_test

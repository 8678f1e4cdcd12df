// Replays the seeds of hostile reliefs (corpus/relief_files), each also cut
// and bit-flipped, through the relief editing targets: the fitting (borders,
// an extract, an interpolation, the lowest-level fill, the volume, the
// deepened base, the draft's foot on it and the shape check), the pointing
// (sliced, turned into slope reliefs, given a height band, ramps and a row
// stagger), the reshaping (rescaled, doubled, tilted by the angles of a
// block 66 and closed by the correction filter with the values of a block 48
// made of their bytes) and the picture writer (BMP pictures).
#include <gtest/gtest.h>

#include <cstdint>

#include "fuzz/relief_fitting_inputs.h"
#include "fuzz/relief_picture_inputs.h"
#include "fuzz/relief_pointing_inputs.h"
#include "fuzz/relief_reshape_inputs.h"
#include "support/fuzz_replay.h"

namespace relief_file_edits_fuzz_replay_test {

// Every relief seed (at least 8), whole, cut in its header, at its end and
// a cell in, and flipped, keeps the target's promises; how many of its
// results the whole seeds reached.
template <typename TRun>
int64_t ReliefSeedsReached(TRun run) {
  return torvtest::SoundSeedsTotal("relief_files", 8u, {1, 7, 0xA5}, run,
                                   torvtest::SeedCuts({13, 64, 129, torvtest::kAllButLast}),
                                   [](const auto& whole) { return int64_t(whole.reached); });
}

using ReliefFittingFuzzReplay = torvtest::TFuzzReplayTest;
using ReliefPointingFuzzReplay = torvtest::TFuzzReplayTest;
using ReliefReshapeFuzzReplay = torvtest::TFuzzReplayTest;
using ReliefPicturesFuzzReplay = torvtest::TFuzzReplayTest;

TEST_F(ReliefFittingFuzzReplay, HostileReliefsGiveWholeResultsOrNone) {
  EXPECT_GE(ReliefSeedsReached(fuzzinput::RunReliefFitting), 8) << "some seeds are bordered, cut and measured";
}

TEST_F(ReliefPointingFuzzReplay, HostileReliefsGiveWholeResultsOrNone) {
  EXPECT_GE(ReliefSeedsReached(fuzzinput::RunReliefPointing), 8) << "some seeds are sliced and rewritten";
}

TEST_F(ReliefReshapeFuzzReplay, HostileReliefsGiveWholeResultsOrNone) {
  EXPECT_GE(ReliefSeedsReached(fuzzinput::RunReliefReshape), 6) << "some seeds are rewritten";
}

TEST_F(ReliefPicturesFuzzReplay, HostileReliefsWriteWholePicturesOrNone) {
  EXPECT_GE(ReliefSeedsReached(fuzzinput::RunReliefPictureWriter), 2) << "some seeds are written as pictures";
}

}  // namespace relief_file_edits_fuzz_replay_test

// Replays the seeds of the relief file fuzz target (fuzz/corpus/
// relief_files), cut, bit-flipped and longer, through the widening,
// reduction, doubling, smoothing and compensation: every output written
// keeps the promises of RunReliefMachiningReaders.
#include <gtest/gtest.h>

#include <vector>

#include "fuzz/relief_machining_inputs.h"
#include "support/fuzz_replay.h"

namespace relief_machining_fuzz_replay_test {

namespace {

using ReliefMachiningFuzzReplay = torvtest::TFuzzReplayTest;

TEST_F(ReliefMachiningFuzzReplay, SeedsAndTheirVariantsStaySound) {
  const auto written = [](const auto& run) { return run.written; };
  EXPECT_GT(torvtest::SoundSeedsTotal("relief_files", 8u, {1, 7, 0xA5}, fuzzinput::RunReliefMachiningReaders,
                                      torvtest::SeedCuts({64, 129, torvtest::kAllButLast}), written),
            20)
      << "the valid seeds reach the writers";
}

}  // namespace

}  // namespace relief_machining_fuzz_replay_test

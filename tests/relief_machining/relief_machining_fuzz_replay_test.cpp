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
  int written = 0;
  torvtest::ExpectSeedsSound(
      "relief_files", 8u, {1, 7, 0xA5}, fuzzinput::RunReliefMachiningReaders,
      [](size_t n) {
        return std::vector<size_t>{64, 129, n - 1};
      },
      [&](const std::string&, const std::vector<uint8_t>&, const auto& run) { written += run.written; });
  EXPECT_GT(written, 20) << "the valid seeds reach the writers";
}

}  // namespace

}  // namespace relief_machining_fuzz_replay_test

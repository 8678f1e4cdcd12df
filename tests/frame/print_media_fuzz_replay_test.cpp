// Replays the seeds of the printer text target (fuzz/corpus/print_media),
// cut and bit-flipped, through ReadPrintMediaInput: papers and resolutions
// within their bounds, and every page of them started with its metrics and
// ended as a whole PDF.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fuzz/print_media_inputs.h"
#include "support/fuzz_replay.h"

namespace print_media_fuzz_replay_test {

namespace {

using PrintMediaFuzzReplay = torvtest::TFuzzProgramReplayTest;

TEST_F(PrintMediaFuzzReplay, SeedsAndTheirVariantsGivePagesOfTheirPaper) {
  torvtest::ExpectSeedsSound(
      "print_media", 4u, {2, 7, 0x11}, fuzzinput::ReadPrintMediaInput, torvtest::SeedCuts({torvtest::kHalfSeed}),
      [](const std::string& name, const std::vector<uint8_t>&, const auto& run) {
        EXPECT_GT(run.papers, 0) << name << " did not reach the paper reader";
        EXPECT_GT(run.resolutions, 0) << name << " did not reach the resolution reader";
      });
}

}  // namespace

}  // namespace print_media_fuzz_replay_test

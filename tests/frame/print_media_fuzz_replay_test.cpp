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
  const auto seeds = torvtest::ReadCorpusSeeds("print_media");
  ASSERT_GE(seeds.size(), 4u);
  for (const auto& [name, seed] : seeds) {
    const auto run = fuzzinput::ReadPrintMediaInput(seed.data(), seed.size());
    EXPECT_TRUE(run.sound) << name;
    EXPECT_GT(run.papers, 0) << name << " did not reach the paper reader";
    EXPECT_GT(run.resolutions, 0) << name << " did not reach the resolution reader";
    EXPECT_TRUE(fuzzinput::ReadPrintMediaInput(seed.data(), seed.size() / 2).sound) << name << " cut";
    const std::vector<uint8_t> flipped = torvtest::FlippedSeed(seed, {2, 7, 0x11});
    EXPECT_TRUE(fuzzinput::ReadPrintMediaInput(flipped.data(), flipped.size()).sound) << name << " flipped";
  }
}

}  // namespace

}  // namespace print_media_fuzz_replay_test

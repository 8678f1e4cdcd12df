// Replays the seeds of the page drawing target (fuzz/corpus/page_drawing),
// cut and bit-flipped, through ReadPageDrawingInput: every picture saved,
// every page handed to the queue, the window's surface back and no print
// device left open.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fuzz/page_drawing_inputs.h"
#include "support/fuzz_replay.h"

namespace page_drawing_fuzz_replay_test {

namespace {

using PageDrawingFuzzReplay = torvtest::TFuzzProgramReplayTest;

TEST_F(PageDrawingFuzzReplay, SeedsAndTheirVariantsArePrintedWhole) {
  const auto seeds = torvtest::ReadCorpusSeeds("page_drawing");
  ASSERT_GE(seeds.size(), 4u);
  for (const auto& [name, seed] : seeds) {
    const auto run = fuzzinput::ReadPageDrawingInput(seed.data(), seed.size());
    EXPECT_TRUE(run.sound) << name;
    EXPECT_EQ(run.pictures, 6) << name;
    EXPECT_EQ(run.pages, 2) << name << " did not reach both prints";
    EXPECT_TRUE(fuzzinput::ReadPageDrawingInput(seed.data(), seed.size() / 2).sound) << name << " cut";
    const std::vector<uint8_t> flipped = torvtest::FlippedSeed(seed, {2, 7, 0x11});
    EXPECT_TRUE(fuzzinput::ReadPageDrawingInput(flipped.data(), flipped.size()).sound) << name << " flipped";
  }
}

}  // namespace

}  // namespace page_drawing_fuzz_replay_test

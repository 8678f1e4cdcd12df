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
  const auto printed = [](const std::string& name, const std::vector<uint8_t>&, const auto& run) {
    EXPECT_EQ(run.pictures, 6) << name;
    EXPECT_EQ(run.pages, 2) << name << " did not reach both prints";
  };
  torvtest::ExpectSeedsSound("page_drawing", 4u, {2, 7, 0x11}, fuzzinput::ReadPageDrawingInput,
                             torvtest::SeedCuts({torvtest::kHalfSeed}), printed);
}

}  // namespace

}  // namespace page_drawing_fuzz_replay_test

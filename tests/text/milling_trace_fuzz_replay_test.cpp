// Replays the seed corpus of the trace fuzz target (fuzz/corpus/
// milling_trace), plus cut and bit-flipped variants and the other choices of
// each seed: the trace draws and writes nothing of the drawing, the text job
// or the settings, and never ends as aborted. Each seed draws something.
#include <gtest/gtest.h>

#include <vector>

#include "fuzz/milling_trace_inputs.h"
#include "support/font_fuzz_replay.h"

namespace milling_trace_fuzz_replay_test {

namespace {

using MillingTraceFuzzReplay = torvtest::TFuzzFontReplayTest;

TEST_F(MillingTraceFuzzReplay, SeedsAndTheirVariantsOnlyDraw) {
  torvtest::ExpectTracedSeedsSound(
      "milling_trace", 6u,
      [](size_t n) {
        return std::vector<size_t>{1, 4, n / 3, n / 2, n - 1};
      },
      {5, 7, 0xA5}, fuzzinput::TraceMillingInput,
      [&](const std::string&, const std::vector<uint8_t>& seed, const auto& run) {
        EXPECT_GT(run.inked, 0) << "the seed reaches the trace";
      },
      {0, 7, 8, 15, 16, 32, 63});
}

}  // namespace

}  // namespace milling_trace_fuzz_replay_test

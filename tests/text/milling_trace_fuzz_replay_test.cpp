// Replays the seed corpus of the trace fuzz target (fuzz/corpus/
// milling_trace), plus cut and bit-flipped variants and the other choices of
// each seed: the trace draws and writes nothing of the drawing, the text job
// or the settings, and never ends as aborted. Each seed draws something.
#include <gtest/gtest.h>

#include <vector>

#include "fuzz/milling_trace_inputs.h"
#include "support/fuzz_replay.h"

namespace milling_trace_fuzz_replay_test {

namespace {

class MillingTraceFuzzReplay : public torvtest::TFuzzProgramReplayTest {
 protected:
  void SetUp() override {
    torvtest::TFuzzProgramReplayTest::SetUp();
    fuzzinput::ShippedFontFolder() = TORV_BINARY_DIR;
  }
};

TEST_F(MillingTraceFuzzReplay, SeedsAndTheirVariantsOnlyDraw) {
  const auto seeds = torvtest::ReadCorpusSeeds("milling_trace");
  ASSERT_GE(seeds.size(), 6u);
  for (const auto& [name, seed] : seeds) {
    SCOPED_TRACE(name);
    const auto run = fuzzinput::TraceMillingInput(seed.data(), seed.size());
    EXPECT_TRUE(run.sound) << run.fault;
    EXPECT_GT(run.inked, 0) << "the seed reaches the trace";
    torvtest::ExpectCutAndFlippedSound(seed, {size_t(1), size_t(4), seed.size() / 3, seed.size() / 2, seed.size() - 1},
                                       {5, 7, 0xA5}, fuzzinput::TraceMillingInput);
    torvtest::ExpectChoicesSound(seed, {0, 7, 8, 15, 16, 32, 63}, fuzzinput::TraceMillingInput);
  }
}

}  // namespace

}  // namespace milling_trace_fuzz_replay_test

// Replays the seed corpus of the line engraving's fuzz target (fuzz/corpus/
// line_engraving: lines of every kind, an inactive line, a hostile block 28
// and property line, a short block, far points, an empty store, many control
// points, no line, a missing profile) and a bit-flipped variant of every
// seed: each run keeps the promises of RunLineEngravingInput
// (line_engraving_inputs.h).
#include <gtest/gtest.h>

#include <vector>

#include "fuzz/line_engraving_inputs.h"
#include "support/fuzz_replay.h"

namespace line_engraving_fuzz_replay_test {

namespace {

using LineEngravingFuzzReplay = torvtest::TFuzzReplayTest;

TEST_F(LineEngravingFuzzReplay, SeedsAndTheirVariantsStaySound) {
  const auto seeds = torvtest::ReadCorpusSeeds("line_engraving");
  ASSERT_GE(seeds.size(), 10u);
  int lines = 0, whole = 0, engraved = 0;
  for (const auto& [name, seed] : seeds) {
    const auto run = fuzzinput::RunLineEngravingInput(seed.data(), seed.size());
    EXPECT_TRUE(run.sound) << name;
    engraved += run.engraved;
    lines += run.lineRead;
    whole += run.blockWhole;
    const std::vector<uint8_t> flipped = torvtest::FlippedSeed(seed, {5, 11, 0x5A});
    EXPECT_TRUE(fuzzinput::RunLineEngravingInput(flipped.data(), flipped.size()).sound) << name << " flipped";
  }
  EXPECT_GE(lines, 8) << "the seeds reach the line engraving's replay";
  EXPECT_GE(whole, 9);
  EXPECT_GE(engraved, 4) << "lines of every kind cut their groove";
}

}  // namespace

}  // namespace line_engraving_fuzz_replay_test

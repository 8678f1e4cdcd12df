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
  int lines = 0, whole = 0, engraved = 0;
  torvtest::ExpectSeedsSound("line_engraving", 10u, {5, 11, 0x5A}, fuzzinput::RunLineEngravingInput, torvtest::NoCuts,
                             [&](const std::string&, const std::vector<uint8_t>&, const auto& run) {
                               engraved += run.engraved;
                               lines += run.lineRead;
                               whole += run.blockWhole;
                             });
  EXPECT_GE(lines, 8) << "the seeds reach the line engraving's replay";
  EXPECT_GE(whole, 9);
  EXPECT_GE(engraved, 4) << "lines of every kind cut their groove";
}

}  // namespace

}  // namespace line_engraving_fuzz_replay_test

// Replays the seed corpus of the scale file fuzz target
// (fuzz/corpus/scale_files), plus cut and bit-flipped variants and every
// run choice of each seed: a ".SKA" is taken only whole, the label job holds
// no more than 400 labels nor more than the file gave, the values lie within
// the editors' limits, everything written is finite and the work file is
// written at its length.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "fuzz/scale_files_inputs.h"
#include "support/fuzz_replay.h"
#include "text/font_file.h"

namespace scale_files_fuzz_replay_test {

namespace {

using ScaleFilesFuzzReplay = torvtest::TFuzzReplayTest;

TEST_F(ScaleFilesFuzzReplay, SeedsAndTheirVariantsKeepTheScaleSound) {
  struct TExpected {
    bool taken;
    int labels;
  };
  const std::map<std::string, TExpected> expected = {
      {"default_ruler_work.bin", {true, 11}},   {"dial_ska_written.bin", {true, 19}},
      {"count_above_400_ska.bin", {false, 11}}, {"count_above_length_work.bin", {true, 11}},
      {"short_work.bin", {false, 11}},          {"head_only_ska.bin", {false, 11}},
      {"nan_values_work.bin", {true, 0}},       {"tiny_spacing_arcsine_block.bin", {true, 1}}};
  const auto labelled = [&](const std::string& name, const std::vector<uint8_t>&, const auto& run) {
    const auto e = expected.find(name);
    ASSERT_NE(e, expected.end()) << "a seed without its expectation";
    EXPECT_EQ(e->second.taken, run.taken);
    EXPECT_EQ(e->second.labels, run.labels);
  };
  const torvtest::TSeedCuts cuts = {{1, 100, 178, 178 + 499, 178 + 500, torvtest::kHalfSeed, torvtest::kAllButLast}};
  torvtest::ExpectTracedSeedsSound("scale_files", 8u, cuts, {1, 7, 0xA5}, fuzzinput::RunScaleFiles, labelled,
                                   torvtest::ChoicesBelow(8));
  InitFontCache();
}

}  // namespace

}  // namespace scale_files_fuzz_replay_test

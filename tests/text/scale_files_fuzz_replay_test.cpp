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
  const auto seeds = torvtest::ReadCorpusSeeds("scale_files");
  ASSERT_GE(seeds.size(), 8u);
  struct TExpected {
    bool taken;
    int labels;
  };
  const std::map<std::string, TExpected> expected = {
      {"default_ruler_work.bin", {true, 11}},   {"dial_ska_written.bin", {true, 19}},
      {"count_above_400_ska.bin", {false, 11}}, {"count_above_length_work.bin", {true, 11}},
      {"short_work.bin", {false, 11}},          {"head_only_ska.bin", {false, 11}},
      {"nan_values_work.bin", {true, 0}},       {"tiny_spacing_arcsine_block.bin", {true, 1}}};
  for (const auto& [name, seed] : seeds) {
    SCOPED_TRACE(name);
    const fuzzinput::TScaleFilesRun run = fuzzinput::RunScaleFiles(seed.data(), seed.size());
    EXPECT_TRUE(run.sound) << run.fault;
    const auto e = expected.find(name);
    ASSERT_NE(e, expected.end()) << "a seed without its expectation";
    EXPECT_EQ(e->second.taken, run.taken);
    EXPECT_EQ(e->second.labels, run.labels);
    torvtest::ExpectCutAndFlippedSound(
        seed,
        {size_t(1), size_t(100), size_t(178), size_t(178 + 499), size_t(178 + 500), seed.size() / 2, seed.size() - 1},
        {1, 7, 0xA5}, fuzzinput::RunScaleFiles);
    for (int choice = 0; choice < 8; ++choice) {
      std::vector<uint8_t> other = seed;
      other[0] = uint8_t(choice);
      const auto otherRun = fuzzinput::RunScaleFiles(other.data(), other.size());
      EXPECT_TRUE(otherRun.sound) << "choice " << choice << ": " << otherRun.fault;
    }
  }
  InitFontCache();
}

}  // namespace

}  // namespace scale_files_fuzz_replay_test

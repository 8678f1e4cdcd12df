// Replays the seed corpus of the text lines fuzz target (fuzz/corpus/text_lines),
// plus cut and bit-flipped variants and other choices of each seed: drawing
// and the extent leave the job alone, the extent is finite or empty, and the
// conversion leaves exactly the lines it could not convert, with whole,
// finite records in the layer files.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/text_lines_inputs.h"
#include "support/font_fuzz_replay.h"

namespace text_lines_fuzz_replay_test {

namespace {

using TextLinesFuzzReplay = torvtest::TFuzzFontReplayTest;

TEST_F(TextLinesFuzzReplay, SeedsAndTheirVariantsKeepJobAndLayersSound) {
  const auto seeds = torvtest::ReadCorpusSeeds("text_lines");
  ASSERT_GE(seeds.size(), 6u);
  // Lines converted and kept by the seeds whose outcome is plain.
  const std::map<std::string, std::pair<int, int>> outcome = {
      {"three_kinds.bin", {4, 0}}, {"mirrored.bin", {3, 0}}, {"layer_51.bin", {2, 2}},
      {"nan_and_cut.bin", {2, 3}}, {"count_5000.bin", {2, 1}}, {"own_font.bin", {4, 0}}};
  for (const auto& [name, seed] : seeds) {
    SCOPED_TRACE(name);
    const fuzzinput::TTextLinesRun run = fuzzinput::RenderTextLines(seed.data(), seed.size());
    EXPECT_TRUE(run.sound) << run.fault;
    const auto known = outcome.find(name);
    if (known != outcome.end()) {
      EXPECT_EQ(run.converted, known->second.first);
      EXPECT_EQ(run.kept, known->second.second);
    }
    EXPECT_TRUE(run.extentFound || name == "nan_and_cut.bin");
    EXPECT_GE(run.outlineRecords, 10 * run.converted) << "the glyphs reach the layer files";
    torvtest::ExpectCutAndFlippedSound(seed, {2, 300, seed.size() / 2, seed.size() - 100, seed.size() - 1},
                                       {3, 11, 0x5A}, fuzzinput::RenderTextLines);
    torvtest::ExpectChoicesSound(seed, {0, 1, 2 << 1, (3 << 1) | 1, 15 << 1}, fuzzinput::RenderTextLines);
  }
}

}  // namespace

}  // namespace text_lines_fuzz_replay_test

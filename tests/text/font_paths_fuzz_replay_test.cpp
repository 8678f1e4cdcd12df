// Replays the seed corpus of the font paths fuzz target (fuzz/corpus/font_paths)
// plus cut and bit-flipped variants of every seed: each run ends; a sound
// seed gives processed glyphs and kerning values within the table's range.
#include <gtest/gtest.h>

#include <vector>

#include "fuzz/font_paths_inputs.h"
#include "support/fuzz_replay.h"

namespace font_paths_fuzz_replay_test {

namespace {

using FontPathsFuzzReplay = torvtest::TFuzzReplayTest;

TEST_F(FontPathsFuzzReplay, SeedsAndTheirVariantsEnd) {
  const auto seeds = torvtest::ReadCorpusSeeds("font_paths");
  ASSERT_GE(seeds.size(), 3u);
  for (const auto& [name, seed] : seeds) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(fuzzinput::RunFontPaths(seed.data(), seed.size()));
    EXPECT_FALSE(fuzzinput::FontPathsKerning.empty());
    for (int k : fuzzinput::FontPathsKerning) {
      EXPECT_GE(k, -1000);
      EXPECT_LE(k, 1000);
    }
    for (size_t cut : {size_t(100), size_t(1661), seed.size() - 1})
      if (cut < seed.size()) fuzzinput::RunFontPaths(seed.data(), cut);
    const std::vector<uint8_t> flipped = torvtest::FlippedSeed(seed, {1661, 7, 0x5A});
    fuzzinput::RunFontPaths(flipped.data(), flipped.size());
  }
  // The letters with holes are processed.
  for (const auto& [name, seed] : seeds) {
    if (name.find("letters") == std::string::npos) continue;
    fuzzinput::RunFontPaths(seed.data(), seed.size());
    EXPECT_EQ(fuzzinput::FontPathsProcessed, 2);
  }
}

}  // namespace

}  // namespace font_paths_fuzz_replay_test

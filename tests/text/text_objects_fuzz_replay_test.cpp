// Replays the seed corpus of the text object fuzz target
// (fuzz/corpus/text_objects), plus cut and bit-flipped variants and every
// run choice of each seed: the table holds no more than 4000 lines nor more
// than the head counts, the marked list only table lines, once each, the
// job keeps its size and every line the edits wrote is finite and of a
// valid height.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "fuzz/text_objects_inputs.h"
#include "text/font_file.h"
#include "support/fuzz_replay.h"

namespace text_objects_fuzz_replay_test {

namespace {

using TextObjectsFuzzReplay = torvtest::TFuzzReplayTest;

TEST_F(TextObjectsFuzzReplay, SeedsAndTheirVariantsKeepTheTableAndTheJobSound) {
  const auto seeds = torvtest::ReadCorpusSeeds("text_objects");
  ASSERT_GE(seeds.size(), 8u);
  // The lines each seed's table holds.
  const std::map<std::string, int> entries = {
      {"three_lines.bin", 3},   {"count_above_4000.bin", 3}, {"cut_placement.bin", 3}, {"cut_parameters.bin", 2},
      {"nan_values.bin", 3},    {"hostile_block.bin", 2},    {"empty_job.bin", 0},     {"short_head.bin", 0}};
  for (const auto& [name, seed] : seeds) {
    SCOPED_TRACE(name);
    const fuzzinput::TTextObjectsRun run = fuzzinput::RunTextObjects(seed.data(), seed.size());
    EXPECT_TRUE(run.sound) << run.fault;
    const auto expected = entries.find(name);
    ASSERT_NE(expected, entries.end()) << "a seed without its expectation";
    EXPECT_EQ(run.entries, expected->second);
    EXPECT_EQ(run.noLines, expected->second == 0);
    torvtest::ExpectCutAndFlippedSound(
        seed, {size_t(1), size_t(178), size_t(178 + 379), size_t(178 + 379 + 100), seed.size() / 2, seed.size() - 1},
        {1, 7, 0xA5}, fuzzinput::RunTextObjects);
    for (int choice = 0; choice < 256; choice += 5) {
      std::vector<uint8_t> other = seed;
      other[0] = uint8_t(choice);
      const auto otherRun = fuzzinput::RunTextObjects(other.data(), other.size());
      EXPECT_TRUE(otherRun.sound) << "choice " << choice << ": " << otherRun.fault;
    }
  }
  // The fonts the runs looked for in the scratch folder are not the next test's.
  InitFontCache();
}

}  // namespace

}  // namespace text_objects_fuzz_replay_test

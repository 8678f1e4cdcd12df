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
  // The lines each seed's table holds.
  const std::map<std::string, int> entries = {
      {"three_lines.bin", 3},   {"count_above_4000.bin", 3}, {"cut_placement.bin", 3}, {"cut_parameters.bin", 2},
      {"nan_values.bin", 3},    {"hostile_block.bin", 2},    {"empty_job.bin", 0},     {"short_head.bin", 0}};
  const auto tableLines = [&](const std::string& name, const std::vector<uint8_t>&, const auto& run) {
    const auto expected = entries.find(name);
    ASSERT_NE(expected, entries.end()) << "a seed without its expectation";
    EXPECT_EQ(run.entries, expected->second);
    EXPECT_EQ(run.noLines, expected->second == 0);
  };
  const torvtest::TSeedCuts cuts = {
      {1, 178, 178 + 379, 178 + 379 + 100, torvtest::kHalfSeed, torvtest::kAllButLast}};
  torvtest::ExpectTracedSeedsSound("text_objects", 8u, cuts, {1, 7, 0xA5}, fuzzinput::RunTextObjects, tableLines,
                                   torvtest::ChoicesBelow(256, 5));
  // The fonts the runs looked for in the scratch folder are not the next test's.
  InitFontCache();
}

}  // namespace

}  // namespace text_objects_fuzz_replay_test

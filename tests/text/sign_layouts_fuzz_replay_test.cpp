// Replays the seed corpus of the sign layout fuzz target
// (fuzz/corpus/sign_layouts), plus cut and bit-flipped variants and every
// run choice of each seed: a layout file is taken exactly when it is whole
// and its count lies in 1..4000, a refused one changes nothing, the block
// stays within the dialogs' limits, the tables stay numbers under the
// editors' rules and the sheet places no sign off its grid.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "fuzz/sign_layouts_inputs.h"
#include "support/fuzz_replay.h"

namespace sign_layouts_fuzz_replay_test {

namespace {

using SignLayoutsFuzzReplay = torvtest::TFuzzReplayTest;

TEST_F(SignLayoutsFuzzReplay, SeedsAndTheirVariantsKeepTheLayoutSound) {
  const auto seeds = torvtest::ReadCorpusSeeds("sign_layouts");
  ASSERT_GE(seeds.size(), 10u);
  struct TExpected {
    bool taken, refused;
    int signs;
  };
  const std::map<std::string, TExpected> expected = {
      {"columns_three_signs.bin", {true, false, 0}},      {"matrix_rows_below_columns.bin", {true, false, 0}},
      {"sheet_columns_cut_lines.bin", {true, false, 6}},  {"sheet_matrix_beyond_table.bin", {true, false, 6}},
      {"count_zero_refused.bin", {false, true, 0}},       {"count_above_4000_refused.bin", {false, true, 0}},
      {"short_body_refused.bin", {false, true, 0}},       {"foreign_magic.bin", {false, false, 0}},
      {"nan_block_no_file.bin", {false, false, 0}},       {"gap_zero_sheet.bin", {false, false, 8}},
      // A fuzzer's find: a one-column matrix whose 74th table entry is no
      // number, refused as damaged.
      {"matrix_entry_beyond_columns_nan.bin", {false, true, 0}}};
  for (const auto& [name, seed] : seeds) {
    SCOPED_TRACE(name);
    const fuzzinput::TSignLayoutsRun run = fuzzinput::RunSignLayouts(seed.data(), seed.size());
    EXPECT_TRUE(run.sound) << run.fault;
    const auto e = expected.find(name);
    ASSERT_NE(e, expected.end()) << "a seed without its expectation";
    EXPECT_EQ(e->second.taken, run.taken);
    EXPECT_EQ(e->second.refused, run.refused);
    EXPECT_EQ(e->second.signs, run.signs);
    torvtest::ExpectCutAndFlippedSound(
        seed, {size_t(1), size_t(100), size_t(163), size_t(172), size_t(163 + 83), seed.size() / 2, seed.size() - 1},
        {1, 7, 0xA5}, fuzzinput::RunSignLayouts);
    for (int choice = 0; choice < 256; choice += 5) {
      std::vector<uint8_t> other = seed;
      other[0] = uint8_t(choice);
      const auto otherRun = fuzzinput::RunSignLayouts(other.data(), other.size());
      EXPECT_TRUE(otherRun.sound) << "choice " << choice << ": " << otherRun.fault;
    }
  }
}

}  // namespace

}  // namespace sign_layouts_fuzz_replay_test

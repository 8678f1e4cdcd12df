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
  torvtest::ExpectTracedSeedsSound(
      "sign_layouts", 10u, torvtest::SeedCuts({1, 100, 163, 172, 163 + 83, torvtest::kHalfSeed, torvtest::kAllButLast}),
      {1, 7, 0xA5}, fuzzinput::RunSignLayouts,
      [&](const std::string& name, const std::vector<uint8_t>&, const fuzzinput::TSignLayoutsRun& run) {
        const auto e = expected.find(name);
        ASSERT_NE(e, expected.end()) << "a seed without its expectation";
        EXPECT_EQ(e->second.taken, run.taken);
        EXPECT_EQ(e->second.refused, run.refused);
        EXPECT_EQ(e->second.signs, run.signs);
      },
      torvtest::ChoicesBelow(256, 5));
}

}  // namespace

}  // namespace sign_layouts_fuzz_replay_test

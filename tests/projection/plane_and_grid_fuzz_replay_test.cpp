// Replays the seed corpus of the support-grid loader (fuzz/corpus/
// support_grid) and of the plane file readers (fuzz/corpus/plane_files),
// plus cut and bit-flipped variants: each run keeps the promises of
// ReadSupportGrid (support_grid_inputs.h) and ReadPlaneFiles
// (plane_files_inputs.h); the seeds that name a refusal are refused.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "fuzz/plane_files_inputs.h"
#include "fuzz/support_grid_inputs.h"
#include "support/fuzz_replay.h"

namespace plane_and_grid_fuzz_replay_test {

namespace {

// Runs one seed in shortened forms and once with flipped bytes, expecting true from run each time.
// The caller passes a run that reports soundness alone, since a damaged seed may be either loaded
// or refused.
template <typename TRun>
void ReplayVariants(const std::vector<uint8_t>& seed, TRun run) {
  // A cut counts the bytes kept. A 20-byte seed is run at 1, 12, 10 and 19 bytes, while 46 and 49
  // fail the test below. For an empty seed size() - 1 wraps to the largest size_t, which that test
  // also drops.
  for (size_t cut : {size_t(1), size_t(12), size_t(46), size_t(49), seed.size() / 2, seed.size() - 1})
    if (cut < seed.size()) {
      EXPECT_TRUE(run(seed.data(), cut)) << "cut " << cut;
    }
  const std::vector<uint8_t> flipped = torvtest::FlippedSeed(seed, {1, 7, 0x5C});
  EXPECT_TRUE(run(flipped.data(), flipped.size())) << "flipped";
}

TEST(SupportGridFuzzReplay, SeedsAndTheirVariantsStaySound) {
  const auto seeds = torvtest::ReadCorpusSeeds("support_grid");
  // Without this floor an empty corpus would pass, because the loop below would have nothing to
  // check.
  ASSERT_GE(seeds.size(), 10u);
  // Whether the unchanged seed must load. A seed whose name is not listed here is still checked
  // for soundness, just not for its outcome.
  const std::map<std::string, bool> loads = {
      {"grid_3x3.bin", true},        {"grid_symmetry_x.bin", true}, {"largest_grid.bin", true},
      {"trailing_bytes.bin", true},  {"nan_and_huge_heights.bin", true},
      {"short_header.bin", false},   {"short_heights.bin", false},  {"wrong_count.bin", false},
      {"nx_2.bin", false},           {"count_16371.bin", false},    {"negative_count.bin", false},
      {"empty_area.bin", false},     {"nan_area.bin", false},       {"microscopic_area.bin", false},
  };
  auto run = [](const uint8_t* d, size_t n) { return fuzzinput::ReadSupportGrid(d, n).sound; };
  for (const auto& [name, seed] : seeds) {
    SCOPED_TRACE(name);
    const fuzzinput::TSupportGridRun r = fuzzinput::ReadSupportGrid(seed.data(), seed.size());
    EXPECT_TRUE(r.sound);
    const auto want = loads.find(name);
    if (want != loads.end()) {
      EXPECT_EQ(r.loaded, want->second) << "message 28 for a bad file, a grid for a good one";
    }
    ReplayVariants(seed, run);
  }
}

TEST(PlaneFilesFuzzReplay, SeedsAndTheirVariantsStaySound) {
  const auto seeds = torvtest::ReadCorpusSeeds("plane_files");
  ASSERT_GE(seeds.size(), 10u);
  // The expected value of taken for the unchanged seeds. Zero is a real expectation here, so
  // psp_empty.bin must be sound and yet yield nothing.
  const std::map<std::string, int32_t> taken = {
      {"psp_one_plane.bin", 1},  {"psp_whole_table.bin", 51},        {"psp_empty.bin", 0},
      {"text_layer0.bin", 3},    {"text_layers_outside.bin", 0},     {"text_expression.bin", 1},
      {"text_keys_any_order.bin", 1},
  };
  // Drops the taken count, as a cut or flipped file may rightly give another one.
  auto run = [](const uint8_t* d, size_t n) { return fuzzinput::ReadPlaneFiles(d, n).sound; };
  for (const auto& [name, seed] : seeds) {
    SCOPED_TRACE(name);
    const fuzzinput::TPlaneFilesRun r = fuzzinput::ReadPlaneFiles(seed.data(), seed.size());
    EXPECT_TRUE(r.sound);
    const auto want = taken.find(name);
    if (want != taken.end()) {
      EXPECT_EQ(r.taken, want->second);
    }
    ReplayVariants(seed, run);
  }
}

}  // namespace

}  // namespace plane_and_grid_fuzz_replay_test

// Replays the seed corpus of the draping fuzz target (fuzz/corpus/
// relief_draping) under every setting of its first byte, plus cut and
// bit-flipped variants: each run keeps the promises of RunReliefDraping
// (relief_draping_inputs.h).
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "fuzz/relief_draping_inputs.h"
#include "support/fuzz_replay.h"

namespace relief_draping_fuzz_replay_test {

namespace {

TEST(ReliefDrapingFuzzReplay, SeedsAndTheirVariantsStaySound) {
  const auto seeds = torvtest::ReadCorpusSeeds("relief_draping");
  ASSERT_GE(seeds.size(), 10u);
  // Points sampled inside the relief with a value, per seed as it is.
  const std::map<std::string, size_t> sampled = {
      {"slope.bin", 5}, {"no_cells.bin", 0}, {"one_row.bin", 0}, {"empty.bin", 0}, {"nan_header.bin", 0}};
  for (const auto& [name, seed] : seeds) {
    SCOPED_TRACE(name);
    const fuzzinput::TDrapeFuzzRun run = fuzzinput::RunReliefDraping(seed.data(), seed.size());
    EXPECT_TRUE(run.sound);
    const auto want = sampled.find(name);
    if (want != sampled.end()) {
      EXPECT_EQ(run.samples, want->second);
    }
    if (seed.empty()) continue;
    for (int settings = 0; settings < 16; ++settings) {
      std::vector<uint8_t> other = seed;
      other[0] = uint8_t(settings);
      EXPECT_TRUE(fuzzinput::RunReliefDraping(other.data(), other.size()).sound) << "settings " << settings;
    }
    for (size_t cut : {size_t(1), size_t(60), size_t(129), size_t(140), seed.size() - 1})
      if (cut < seed.size()) {
        EXPECT_TRUE(fuzzinput::RunReliefDraping(seed.data(), cut).sound) << "cut " << cut;
      }
    const std::vector<uint8_t> flipped = torvtest::FlippedSeed(seed, {1, 5, 0xA5});
    EXPECT_TRUE(fuzzinput::RunReliefDraping(flipped.data(), flipped.size()).sound) << "flipped";
  }
}

}  // namespace

}  // namespace relief_draping_fuzz_replay_test

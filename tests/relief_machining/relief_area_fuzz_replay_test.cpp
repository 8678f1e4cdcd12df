// Replays the seeds of the relief file fuzz target (fuzz/corpus/
// relief_files), cut, bit-flipped and longer, through the vertex mask, the
// area closing and the write-back both ways: every output reported sound
// keeps the promises of RunReliefAreaReaders.
#include <gtest/gtest.h>

#include <vector>

#include "fuzz/relief_area_inputs.h"
#include "support/fuzz_replay.h"

namespace relief_area_fuzz_replay_test {

namespace {

using ReliefAreaFuzzReplay = torvtest::TFuzzReplayTest;

TEST_F(ReliefAreaFuzzReplay, SeedsAndTheirVariantsStaySound) {
  const auto seeds = torvtest::ReadCorpusSeeds("relief_files");
  ASSERT_GE(seeds.size(), 8u);
  int written = 0;
  for (const auto& [name, seed] : seeds) {
    const auto run = fuzzinput::RunReliefAreaReaders(seed.data(), seed.size());
    EXPECT_TRUE(run.sound) << name << " " << run.broken;
    written += run.written;
    for (size_t cut : {size_t(64), size_t(129), seed.size() - 1}) {
      if (cut < seed.size()) {
        const auto part = fuzzinput::RunReliefAreaReaders(seed.data(), cut);
        EXPECT_TRUE(part.sound) << name << " cut " << cut << " " << part.broken;
      }
    }
    const std::vector<uint8_t> flipped = torvtest::FlippedSeed(seed, {1, 7, 0xA5});
    const auto flippedRun = fuzzinput::RunReliefAreaReaders(flipped.data(), flipped.size());
    EXPECT_TRUE(flippedRun.sound) << name << " flipped " << flippedRun.broken;
    std::vector<uint8_t> longer = seed;
    longer.insert(longer.end(), 300, uint8_t(0x81));
    const auto longerRun = fuzzinput::RunReliefAreaReaders(longer.data(), longer.size());
    EXPECT_TRUE(longerRun.sound) << name << " longer " << longerRun.broken;
  }
  EXPECT_GT(written, 8) << "the valid seeds reach the writers";
}

}  // namespace

}  // namespace relief_area_fuzz_replay_test

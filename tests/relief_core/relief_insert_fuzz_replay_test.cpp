// Replays the seeds of the relief placement fuzz target (fuzz/corpus/
// relief_insert), cut and bit-flipped, through the insert's loaders and the
// insertion: every cell written stays a 16-bit cell, a placement beside
// the buffer writes nothing, and the good seeds write cells.
#include <gtest/gtest.h>

#include <vector>

#include "fuzz/relief_insert_inputs.h"
#include "support/fuzz_replay.h"

namespace relief_insert_fuzz_replay_test {

namespace {

using ReliefInsertFuzzReplay = torvtest::TFuzzReplayTest;

TEST_F(ReliefInsertFuzzReplay, SeedsAndTheirVariantsStaySound) {
  const auto seeds = torvtest::ReadCorpusSeeds("relief_insert");
  ASSERT_GE(seeds.size(), 8u);
  int written = 0, inserted = 0;
  for (const auto& [name, seed] : seeds) {
    const auto run = fuzzinput::RunReliefInsertion(seed.data(), seed.size());
    EXPECT_TRUE(run.sound) << name;
    written += run.written;
    inserted += run.inserted;
    for (size_t cut : {size_t(20), size_t(29 + 64), size_t(29 + 129), seed.size() - 1})
      if (cut < seed.size()) {
        EXPECT_TRUE(fuzzinput::RunReliefInsertion(seed.data(), cut).sound) << name << " cut " << cut;
      }
    const std::vector<uint8_t> flipped = torvtest::FlippedSeed(seed, {29, 5, 0x5A});
    EXPECT_TRUE(fuzzinput::RunReliefInsertion(flipped.data(), flipped.size()).sound) << name << " flipped";
  }
  EXPECT_GE(inserted, 4) << "the seeds reach the insertion";
  EXPECT_GT(written, 100) << "the good seeds write cells";
}

}  // namespace

}  // namespace relief_insert_fuzz_replay_test

// Replays the seeds of the relief file fuzz target (fuzz/corpus/
// relief_files), cut, bit-flipped and longer, through the widening,
// reduction, doubling, smoothing and compensation: every output written
// keeps the promises of RunReliefMachiningReaders.
#include <gtest/gtest.h>

#include <vector>

#include "fuzz/relief_machining_inputs.h"
#include "support/fuzz_replay.h"

namespace relief_machining_fuzz_replay_test {

namespace {

using ReliefMachiningFuzzReplay = torvtest::TFuzzReplayTest;

TEST_F(ReliefMachiningFuzzReplay, SeedsAndTheirVariantsStaySound) {
  const auto seeds = torvtest::ReadCorpusSeeds("relief_files");
  ASSERT_GE(seeds.size(), 8u);
  int written = 0;
  for (const auto& [name, seed] : seeds) {
    const auto run = fuzzinput::RunReliefMachiningReaders(seed.data(), seed.size());
    EXPECT_TRUE(run.sound) << name;
    written += run.written;
    for (size_t cut : {size_t(64), size_t(129), seed.size() - 1}) {
      if (cut < seed.size()) {
        EXPECT_TRUE(fuzzinput::RunReliefMachiningReaders(seed.data(), cut).sound) << name << " cut " << cut;
      }
    }
    const std::vector<uint8_t> flipped = torvtest::FlippedSeed(seed, {1, 7, 0xA5});
    EXPECT_TRUE(fuzzinput::RunReliefMachiningReaders(flipped.data(), flipped.size()).sound) << name << " flipped";
  }
  EXPECT_GT(written, 20) << "the valid seeds reach the writers";
}

}  // namespace

}  // namespace relief_machining_fuzz_replay_test

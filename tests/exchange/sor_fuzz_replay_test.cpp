// Replays the seed corpus of the SOR fuzz target (fuzz/corpus/sor), plus cut
// and bit-flipped variants of each seed: the reader ends with one of its
// results and writes whole records of its four kinds with finite points.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "fuzz/sor_inputs.h"
#include "support/arc_sampler.h"
#include "support/fuzz_replay.h"

namespace sor_fuzz_replay_test {

namespace {

using SorFuzzReplay = torvtest::TFuzzReplayTest;

TEST_F(SorFuzzReplay, SeedsAndTheirVariantsWriteSoundRecords) {
  TFreshArcSampler sampler;
  const auto seeds = torvtest::ReadCorpusSeeds("sor");
  ASSERT_GE(seeds.size(), 5u);
  const std::map<std::string, uint8_t> results = {{"engraving.sor", kSorOk}, {"calls.sor", kSorOk},
                                                  {"arcs_corners.sor", kSorOk}, {"broken.sor", kSorNestedPr},
                                                  {"deep.sor", kSorTooLarge}};
  for (const auto& [name, seed] : seeds) {
    SCOPED_TRACE(name);
    const fuzzinput::TSorInputRun run = fuzzinput::ReadSorInput(seed.data(), seed.size());
    EXPECT_TRUE(run.sound);
    if (results.count(name) != 0) {
      EXPECT_EQ(run.result, results.at(name));
    }
    if (run.result == kSorOk) {
      EXPECT_GT(run.records, 0u);
    }
    for (size_t cut : {size_t(9), seed.size() / 2, seed.size() - 1}) {
      if (cut >= seed.size()) continue;
      EXPECT_TRUE(fuzzinput::ReadSorInput(seed.data(), cut).sound) << "cut at " << cut;
    }
    const std::vector<uint8_t> flipped = torvtest::FlippedSeed(seed, {5, 11, 0x15});
    EXPECT_TRUE(fuzzinput::ReadSorInput(flipped.data(), flipped.size()).sound) << "flipped";
  }
}

}  // namespace

}  // namespace sor_fuzz_replay_test

// Replays the seed corpora of the RLF and BFF fuzz targets (fuzz/corpus/rlf
// and bff), with cut and bit-flipped variants: every import leaves a current
// relief that holds exactly what its header states.
#include <gtest/gtest.h>

#include "fuzz/relief_exchange_inputs.h"
#include "support/fuzz_replay.h"

namespace relief_exchange_fuzz_replay_test {

namespace {

using ReliefExchangeFuzzReplay = torvtest::TFuzzReplayTest;

TEST_F(ReliefExchangeFuzzReplay, SeedsAndTheirVariantsStaySound) {
  const struct { const char* target; fuzzinput::TReliefImportRun (*read)(const uint8_t*, size_t); } targets[] = {
      {"rlf", fuzzinput::ReadRlfRelief}, {"bff", fuzzinput::ReadBffRelief}};
  for (const auto& t : targets) {
    const auto seeds = torvtest::ReadCorpusSeeds(t.target);
    ASSERT_GE(seeds.size(), 3u) << t.target;
    int reached = 0;
    for (const auto& [name, seed] : seeds) {
      const auto run = t.read(seed.data(), seed.size());
      EXPECT_TRUE(run.sound) << name;
      reached += run.reached;
      for (size_t cut : {size_t(0), size_t(40), size_t(128), size_t(130), seed.size() - 1}) {
        if (cut < seed.size()) {
          EXPECT_TRUE(t.read(seed.data(), cut).sound) << name << " cut " << cut;
        }
      }
      const std::vector<uint8_t> flipped = torvtest::FlippedSeed(seed, {1, 7, 0xA5});
      EXPECT_TRUE(t.read(flipped.data(), flipped.size()).sound) << name << " flipped";
    }
    EXPECT_GE(reached, 2) << t.target << ": the seeds reach the importer";
  }
}

}  // namespace

}  // namespace relief_exchange_fuzz_replay_test

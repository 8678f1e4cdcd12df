// Replays the seed corpus of the laser project text fuzz target
// (fuzz/corpus/log), plus cut and bit-flipped variants of each seed: the
// reader keeps the layer file's records and appends whole blocks and
// records with finite points.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "fuzz/log_inputs.h"
#include "support/arc_sampler.h"
#include "support/fuzz_replay.h"

namespace log_fuzz_replay_test {

namespace {

using LogFuzzReplay = torvtest::TFuzzReplayTest;

TEST_F(LogFuzzReplay, SeedsAndTheirVariantsAppendSoundRecords) {
  TFreshArcSampler sampler;
  const auto seeds = torvtest::ReadCorpusSeeds("log");
  ASSERT_GE(seeds.size(), 3u);
  const std::map<std::string, size_t> blocks = {{"tools_arcs.log", 2}, {"curves.log", 1}, {"bad.log", 1}};
  for (const auto& [name, seed] : seeds) {
    SCOPED_TRACE(name);
    const fuzzinput::TLogInputRun run = fuzzinput::ReadLogInput(seed.data(), seed.size());
    EXPECT_TRUE(run.sound);
    EXPECT_GT(run.records, 0u);
    if (blocks.count(name) != 0) {
      EXPECT_EQ(run.blocks, blocks.at(name));
    }
    for (size_t cut : {size_t(5), seed.size() / 2, seed.size() - 1}) {
      if (cut >= seed.size()) continue;
      EXPECT_TRUE(fuzzinput::ReadLogInput(seed.data(), cut).sound) << "cut at " << cut;
    }
    const std::vector<uint8_t> flipped = torvtest::FlippedSeed(seed, {4, 9, 0x15});
    EXPECT_TRUE(fuzzinput::ReadLogInput(flipped.data(), flipped.size()).sound) << "flipped";
  }
}

}  // namespace

}  // namespace log_fuzz_replay_test

// Replays the seed corpus of the DXF fuzz target (fuzz/corpus/dxf), plus cut
// and bit-flipped variants of each seed: the reader ends with one of its
// errors and writes only whole records with finite numbers.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "fuzz/dxf_inputs.h"
#include "support/fuzz_replay.h"

namespace dxf_parser_fuzz_replay_test {

namespace {

using DxfFuzzReplay = torvtest::TFuzzReplayTest;

TEST_F(DxfFuzzReplay, SeedsAndTheirVariantsWriteSoundRecords) {
  const auto seeds = torvtest::ReadCorpusSeeds("dxf");
  ASSERT_GE(seeds.size(), 6u);
  for (const auto& [name, seed] : seeds) {
    SCOPED_TRACE(name);
    const fuzzinput::TDxfRun run = fuzzinput::ParseDxfInput(seed.data(), seed.size());
    EXPECT_TRUE(run.sound);
    // The refused seeds, by the error they must give; every other seed's
    // entities reach the vector file.
    const std::map<std::string, uint8_t> refused = {
        {"binary.dxf", kDxfBinary}, {"garbage.dxf", kDxfNotDxf}, {"damaged_group_code.dxf", kDxfBadGroupCode},
        {"truncated.dxf", kDxfEndsEarly}};
    if (refused.count(name) != 0) {
      EXPECT_EQ(run.error, refused.at(name));
    } else if (name == "only_blocks.dxf") {
      EXPECT_EQ(run.error, kDxfOk);
      EXPECT_EQ(LastDxfParse.entitiesWritten, 0);
      EXPECT_EQ(LastDxfParse.blocksNotInserted, 1);
    } else {
      EXPECT_EQ(run.error, kDxfOk);
      EXPECT_GT(run.records, 0u) << "the seed's entities reach the vector file";
    }
    if (name == "self_insert.dxf") {
      EXPECT_NE(run.flags & kDxfUnknownBlock, 0);
    }
    for (size_t cut : {size_t(3), size_t(20), seed.size() / 2, seed.size() - 1}) {
      if (cut >= seed.size()) continue;
      EXPECT_TRUE(fuzzinput::ParseDxfInput(seed.data(), cut).sound) << "cut at " << cut;
    }
    const std::vector<uint8_t> flipped = torvtest::FlippedSeed(seed, {5, 11, 0x15});
    EXPECT_TRUE(fuzzinput::ParseDxfInput(flipped.data(), flipped.size()).sound) << "flipped";
  }
}

}  // namespace

}  // namespace dxf_parser_fuzz_replay_test

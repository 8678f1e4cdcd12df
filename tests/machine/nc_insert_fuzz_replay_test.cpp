// Replays the seeds of the NC insert file target (fuzz/corpus/nc_insert),
// cut and bit-flipped, through CopyNcInsert: every program written is whole
// blocks, one per line of the file at most.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fuzz/nc_insert_inputs.h"
#include "support/fuzz_replay.h"

namespace nc_insert_fuzz_replay_test {

namespace {

using NcInsertFuzzReplay = torvtest::TFuzzReplayTest;

TEST_F(NcInsertFuzzReplay, SeedsAndTheirVariantsGiveWholeBlocks) {
  const auto blocksWritten = [](const std::string& name, const std::vector<uint8_t>&, const auto& run) {
    EXPECT_GT(run.blocks, 0) << name << " did not reach the program";
  };
  torvtest::ExpectSeedsSound("nc_insert", 3u, {0, 5, 0x0D}, fuzzinput::CopyNcInsert,
                             torvtest::SeedCuts({torvtest::kHalfSeed}), blocksWritten);
}

// Each line end the text reader knows ends one block; empty lines write none.
TEST_F(NcInsertFuzzReplay, LineEndsOfEveryKindEndOneBlockEach) {
  const std::string file = "G0 X1\rG1 Z-1\n\r\nM30";
  const auto run = fuzzinput::CopyNcInsert(reinterpret_cast<const uint8_t*>(file.data()), file.size());
  EXPECT_TRUE(run.sound);
  EXPECT_EQ(run.blocks, 3);
  EXPECT_EQ(fuzzinput::ReadScratchFile("FUZZOUT.NC"), "N10 G0 X1\r\nN20 G1 Z-1\r\nN30 M30\r\n");
}

}  // namespace

}  // namespace nc_insert_fuzz_replay_test

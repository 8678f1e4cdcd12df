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
  int written = 0, inserted = 0;
  torvtest::ExpectSeedsSound("relief_insert", 8u, {29, 5, 0x5A}, fuzzinput::RunReliefInsertion,
                             torvtest::SeedCuts({20, 29 + 64, 29 + 129, torvtest::kAllButLast}),
                             [&](const std::string&, const std::vector<uint8_t>&, const auto& run) {
                               written += run.written;
                               inserted += run.inserted;
                             });
  EXPECT_GE(inserted, 4) << "the seeds reach the insertion";
  EXPECT_GT(written, 100) << "the good seeds write cells";
}

}  // namespace

}  // namespace relief_insert_fuzz_replay_test

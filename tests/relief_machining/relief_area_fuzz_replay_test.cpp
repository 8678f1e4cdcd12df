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
  int written = 0;
  torvtest::ExpectSeedsSound("relief_files", 8u, {1, 7, 0xA5}, fuzzinput::RunReliefAreaReaders,
                             torvtest::SeedCuts({64, 129, torvtest::kAllButLast}),
                             [&](const std::string& name, std::vector<uint8_t> longer, const auto& run) {
                               written += run.written;
                               longer.insert(longer.end(), 300, uint8_t(0x81));
                               const auto longerRun = fuzzinput::RunReliefAreaReaders(longer.data(), longer.size());
                               EXPECT_TRUE(longerRun.sound) << name << " longer " << longerRun.fault;
                             });
  EXPECT_GT(written, 8) << "the valid seeds reach the writers";
}

}  // namespace

}  // namespace relief_area_fuzz_replay_test

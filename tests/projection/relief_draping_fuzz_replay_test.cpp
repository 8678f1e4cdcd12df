// Replays the seed corpus of the draping fuzz target (fuzz/corpus/
// relief_draping) under every setting of its first byte, plus cut and
// bit-flipped variants: each run keeps the promises of RunReliefDraping
// (relief_draping_inputs.h).
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "fuzz/relief_draping_inputs.h"
#include "support/fuzz_replay.h"

namespace relief_draping_fuzz_replay_test {

namespace {

TEST(ReliefDrapingFuzzReplay, SeedsAndTheirVariantsStaySound) {
  // Points sampled inside the relief with a value, per seed as it is.
  const std::map<std::string, size_t> sampled = {
      {"slope.bin", 5}, {"no_cells.bin", 0}, {"one_row.bin", 0}, {"empty.bin", 0}, {"nan_header.bin", 0}};
  const auto sampledAsKnown = [&](const std::string& name, const std::vector<uint8_t>&, const auto& run) {
    const auto want = sampled.find(name);
    if (want != sampled.end()) {
      EXPECT_EQ(run.samples, want->second);
    }
  };
  torvtest::ExpectTracedSeedsSound("relief_draping", 10u, torvtest::SeedCuts({1, 60, 129, 140, torvtest::kAllButLast}),
                                   {1, 5, 0xA5}, fuzzinput::RunReliefDraping, sampledAsKnown,
                                   torvtest::ChoicesBelow(16), "settings");
}

}  // namespace

}  // namespace relief_draping_fuzz_replay_test

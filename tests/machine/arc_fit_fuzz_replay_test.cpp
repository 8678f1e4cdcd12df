// Replays the seeds of the arc-fitting buffer target (fuzz/corpus/arc_fit),
// cut and bit-flipped, through RunArcFitInput: whatever the moves, every
// call is finite and ends at a later move handed in, and nothing is sent
// once MachineStatus is set; each seed ends as it stands for.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "fuzz/arc_fit_inputs.h"
#include "support/fuzz_replay.h"

namespace arc_fit_fuzz_replay_test {

namespace {

struct TExpected {
  size_t straightCalls;
  size_t arcCalls;
};

TEST(ArcFitFuzzReplay, SeedsKeepThePromisesAndEndAsTheyStandFor) {
  const std::map<std::string, TExpected> expected = {
      {"circle_72_type5.bin", {2, 2}},         // rapid, plunge, two half circles
      {"circle_72_vhf.bin", {2, 2}},
      {"gentle_arc_1000.bin", {3, 1}},         // the 1000th point alone after the arc
      {"zigzag.bin", {13, 0}},                 // every point
      {"status_after_three_calls.bin", {2, 1}},  // the third call sets it
      {"tolerance_not_a_number.bin", {21, 0}},  // no fitting: every point
  };
  torvtest::ExpectTracedSeedsSound(
      "arc_fit", 8u,
      torvtest::SeedCuts({0, 5, 20, torvtest::kHalfSeed, torvtest::kAllButLast}),
      {7, 5, 0x40}, fuzzinput::RunArcFitInput,
      [&](const std::string& name, const std::vector<uint8_t>&, const auto& run) {
        if (const auto it = expected.find(name); it != expected.end()) {
          EXPECT_EQ(run.straightCalls, it->second.straightCalls);
          EXPECT_EQ(run.arcCalls, it->second.arcCalls);
        }
      });
  const auto seeds = torvtest::ReadCorpusSeeds("arc_fit");
  for (const auto& [name, want] : expected)
    EXPECT_TRUE(std::any_of(seeds.begin(), seeds.end(), [&](const auto& s) { return s.name == name; })) << name;
}

}  // namespace

}  // namespace arc_fit_fuzz_replay_test

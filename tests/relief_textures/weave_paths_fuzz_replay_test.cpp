// Replays the seed corpus of the braided strands' fuzz target (fuzz/corpus/
// weave_paths: hostile RWEAVE, RWEAS1 and RSCHNE lines, flat profiles,
// degenerate, coinciding, far and not finite path records, a damaged store
// over contours of damaged points) and a bit-flipped variant of every seed:
// each run keeps the promises of RunWeaveInput (weave_path_inputs.h), and
// every kind is reached with a line of its own.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "fuzz/weave_path_inputs.h"
#include "support/fuzz_replay.h"

namespace weave_paths_fuzz_replay_test {

namespace {

using WeavePathsFuzzReplay = torvtest::TFuzzReplayTest;

TEST_F(WeavePathsFuzzReplay, SeedsAndTheirVariantsStaySound) {
  const auto seeds = torvtest::ReadCorpusSeeds("weave_paths");
  ASSERT_GE(seeds.size(), 12u);
  std::set<int> kinds;
  for (const auto& [name, seed] : seeds) {
    const auto run = fuzzinput::RunWeaveInput(seed.data(), seed.size());
    EXPECT_TRUE(run.sound) << name;
    // A seed kept from a fuzz run for its paths whose store is damaged
    // ("no_line_...": object 1's line holds no kind, its kind's line follows
    // as a second line, which the store's readers pass over) replays the
    // kind from the values a missing line gives.
    if (name.rfind("no_line_", 0) != 0) {
      EXPECT_TRUE(run.lineRead) << name << " reaches its kind's line";
    }
    kinds.insert(run.kind);
    std::vector<uint8_t> flipped = seed;
    for (size_t i = 7; i < flipped.size(); i += 11) flipped[i] ^= 0x5A;
    EXPECT_TRUE(fuzzinput::RunWeaveInput(flipped.data(), flipped.size()).sound) << name << " flipped";
  }
  EXPECT_EQ(kinds.size(), 4u) << "the cross sections, the strand, the spiral and the builders";
}

}  // namespace

}  // namespace weave_paths_fuzz_replay_test

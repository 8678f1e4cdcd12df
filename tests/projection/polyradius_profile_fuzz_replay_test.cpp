// Replays the seed corpus of the several-radii fuzz target (fuzz/corpus/
// polyradius_profile) under every setting of its first byte, plus cut and
// bit-flipped variants: each run keeps the promises of ReadPolyradiusProfile
// (polyradius_profile_inputs.h).
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "fuzz/polyradius_profile_inputs.h"
#include "support/fuzz_replay.h"

namespace polyradius_profile_fuzz_replay_test {

namespace {

using PolyradiusProfileFuzzReplay = torvtest::TFuzzReplayTest;

TEST_F(PolyradiusProfileFuzzReplay, SeedsAndTheirVariantsStaySound) {
  // Points each seed loads without offset (records of a value that is no
  // number are left out; 5001 records give the first 5000).
  const std::map<std::string, int32_t> loaded = {
      {"empty.bin", 0},    {"one_point.bin", 1},      {"one_point_trough.bin", 1}, {"nan_values.bin", 2},
      {"unsorted.bin", 5}, {"rising_trough_x.bin", 3}, {"cut_record.bin", 2},      {"points_5001.bin", 5000},
  };
  const auto loadedAsKnown = [&](const std::string& name, const std::vector<uint8_t>&, const auto& run) {
    EXPECT_EQ(run.reached, name != "empty.bin") << "the seed reaches the load";
    const auto want = loaded.find(name);
    if (want != loaded.end()) {
      EXPECT_EQ(run.points, want->second);
    }
  };
  torvtest::ExpectTracedSeedsSound("polyradius_profile", 10u, torvtest::SeedCuts({1, 7, 14, 20, torvtest::kAllButLast}),
                                   {1, 5, 0xA5}, fuzzinput::ReadPolyradiusProfile, loadedAsKnown,
                                   torvtest::ChoicesBelow(64), "settings");
}

}  // namespace

}  // namespace polyradius_profile_fuzz_replay_test

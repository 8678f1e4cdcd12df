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
  const auto seeds = torvtest::ReadCorpusSeeds("polyradius_profile");
  ASSERT_GE(seeds.size(), 10u);
  // Points each seed loads without offset (records of a value that is no
  // number are left out; 5001 records give the first 5000).
  const std::map<std::string, int32_t> loaded = {
      {"empty.bin", 0},    {"one_point.bin", 1},      {"one_point_trough.bin", 1}, {"nan_values.bin", 2},
      {"unsorted.bin", 5}, {"rising_trough_x.bin", 3}, {"cut_record.bin", 2},      {"points_5001.bin", 5000},
  };
  for (const auto& [name, seed] : seeds) {
    SCOPED_TRACE(name);
    const fuzzinput::TPolyradiusRun run = fuzzinput::ReadPolyradiusProfile(seed.data(), seed.size());
    EXPECT_TRUE(run.sound);
    EXPECT_EQ(run.reached, name != "empty.bin") << "the seed reaches the load";
    const auto want = loaded.find(name);
    if (want != loaded.end()) {
      EXPECT_EQ(run.points, want->second);
    }
    for (int settings = 0; settings < 64; ++settings) {
      std::vector<uint8_t> other = seed;
      other[0] = uint8_t(settings);
      EXPECT_TRUE(fuzzinput::ReadPolyradiusProfile(other.data(), other.size()).sound) << "settings " << settings;
    }
    for (size_t cut : {size_t(1), size_t(7), size_t(14), size_t(20), seed.size() - 1})
      if (cut < seed.size()) {
        EXPECT_TRUE(fuzzinput::ReadPolyradiusProfile(seed.data(), cut).sound) << "cut " << cut;
      }
    const std::vector<uint8_t> flipped = torvtest::FlippedSeed(seed, {1, 5, 0xA5});
    EXPECT_TRUE(fuzzinput::ReadPolyradiusProfile(flipped.data(), flipped.size()).sound) << "flipped";
  }
}

}  // namespace

}  // namespace polyradius_profile_fuzz_replay_test

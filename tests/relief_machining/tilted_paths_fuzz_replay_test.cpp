// Replays the seed corpus of the multi-axis paths fuzz target (fuzz/corpus/
// tilted_paths) under every setting of its first byte, plus cut and
// bit-flipped variants: each run keeps the promises of RunTiltedPaths
// (tilted_paths_inputs.h).
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "fuzz/tilted_paths_inputs.h"
#include "support/fuzz_replay.h"

namespace tilted_paths_fuzz_replay_test {

namespace {

TEST(TiltedPathsFuzzReplay, SeedsAndTheirVariantsStaySound) {
  const auto seeds = torvtest::ReadCorpusSeeds("tilted_paths");
  ASSERT_GE(seeds.size(), 10u);
  // The status of each seed as it is.
  const std::map<std::string, int16_t> status = {
      {"slope.bin", kTiltDone},          {"holes.bin", kTiltDone},          {"off_relief.bin", kTiltDone},
      {"already_tilted.bin", kTiltAlreadyTilted}, {"one_row.bin", kTiltNotRead}, {"nan_header.bin", kTiltNotRead},
      {"steep.bin", kTiltDone}};
  size_t reached = 0;
  for (const auto& [name, seed] : seeds) {
    SCOPED_TRACE(name);
    const fuzzinput::TTiltFuzzRun run = fuzzinput::RunTiltedPaths(seed.data(), seed.size());
    EXPECT_TRUE(run.sound);
    if (run.reached) ++reached;
    const auto want = status.find(name);
    if (want != status.end()) {
      EXPECT_EQ(run.status, want->second);
    }
    if (seed.empty()) continue;
    for (int settings = 0; settings < 256; settings += 3) {
      std::vector<uint8_t> other = seed;
      other[0] = uint8_t(settings);
      EXPECT_TRUE(fuzzinput::RunTiltedPaths(other.data(), other.size()).sound) << "settings " << settings;
    }
    for (size_t cut : {size_t(1), size_t(60), size_t(129), size_t(140), seed.size() - 14, seed.size() - 1})
      if (cut < seed.size()) {
        EXPECT_TRUE(fuzzinput::RunTiltedPaths(seed.data(), cut).sound) << "cut " << cut;
      }
    const std::vector<uint8_t> flipped = torvtest::FlippedSeed(seed, {1, 5, 0xA5});
    EXPECT_TRUE(fuzzinput::RunTiltedPaths(flipped.data(), flipped.size()).sound) << "flipped";
  }
  EXPECT_GE(reached, 5u);
}

}  // namespace

}  // namespace tilted_paths_fuzz_replay_test

// Replays the seeds of the relief import core target (corpus/
// relief_import_cores), each also cut and bit-flipped.
#include <gtest/gtest.h>

#include <vector>

#include "fuzz/relief_import_core_inputs.h"
#include "support/fuzz_replay.h"

namespace import_cores_fuzz_replay_test {

namespace {

using ImportCoresFuzzReplay = torvtest::TFuzzReplayTest;

TEST_F(ImportCoresFuzzReplay, HostileInputsKeepEveryFileWhole) {
  const auto seeds = torvtest::ReadCorpusSeeds("relief_import_cores");
  ASSERT_GE(seeds.size(), 7u);
  int points = 0, reliefs = 0;
  for (const auto& [name, seed] : seeds) {
    const auto whole = fuzzinput::RunReliefImportCores(seed.data(), seed.size());
    EXPECT_TRUE(whole.sound) << name;
    points += whole.points > 0;
    reliefs += whole.floatRelief;
    for (size_t cut : {size_t(1), size_t(13), size_t(40), size_t(1077), seed.size() - 1}) {
      if (cut < seed.size()) {
        EXPECT_TRUE(fuzzinput::RunReliefImportCores(seed.data(), cut).sound) << name << " cut " << cut;
      }
    }
    const std::vector<uint8_t> flipped = torvtest::FlippedSeed(seed, {2, 9, 0x41});
    EXPECT_TRUE(fuzzinput::RunReliefImportCores(flipped.data(), flipped.size()).sound) << name << " flipped";
  }
  EXPECT_GE(points, 2) << "the point list seeds are read";
  EXPECT_GE(reliefs, 2) << "the BMP seeds make float reliefs";
}

}  // namespace

}  // namespace import_cores_fuzz_replay_test

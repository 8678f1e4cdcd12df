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
  int points = 0, reliefs = 0;
  torvtest::ExpectSeedsSound(
      "relief_import_cores", 7u, {2, 9, 0x41}, fuzzinput::RunReliefImportCores,
      torvtest::SeedCuts({1, 13, 40, 1077, torvtest::kAllButLast}),
      [&](const std::string&, const std::vector<uint8_t>&, const auto& whole) {
        points += whole.points > 0;
        reliefs += whole.floatRelief;
      });
  EXPECT_GE(points, 2) << "the point list seeds are read";
  EXPECT_GE(reliefs, 2) << "the BMP seeds make float reliefs";
}

}  // namespace

}  // namespace import_cores_fuzz_replay_test

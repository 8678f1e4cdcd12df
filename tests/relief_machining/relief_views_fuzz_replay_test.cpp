// Replays the seeds of the relief view targets: hostile reliefs (corpus/
// relief_files) through the 3D views and the projection, and hostile path
// files (corpus/volume_paths) through the milling simulation, each also cut
// and bit-flipped.
#include <gtest/gtest.h>

#include <vector>

#include "fuzz/relief_view_inputs.h"
#include "support/fuzz_replay.h"

namespace relief_views_fuzz_replay_test {

namespace {

using ReliefViewsFuzzReplay = torvtest::TFuzzReplayTest;

template <typename Run>
void ReplayWithVariants(const char* corpus, Run run, size_t atLeast) {
  const auto seeds = torvtest::ReadCorpusSeeds(corpus);
  ASSERT_GE(seeds.size(), atLeast);
  int reached = 0;
  for (const auto& [name, seed] : seeds) {
    const auto whole = run(seed.data(), seed.size());
    EXPECT_TRUE(whole.sound) << name;
    reached += whole.reached;
    for (size_t cut : {size_t(13), size_t(64), size_t(129), seed.size() - 1}) {
      if (cut < seed.size()) {
        EXPECT_TRUE(run(seed.data(), cut).sound) << name << " cut " << cut;
      }
    }
    const std::vector<uint8_t> flipped = torvtest::FlippedSeed(seed, {1, 7, 0xA5});
    EXPECT_TRUE(run(flipped.data(), flipped.size()).sound) << name << " flipped";
  }
  EXPECT_GE(reached, int(atLeast) / 2) << "the seeds reach the readers";
}

TEST_F(ReliefViewsFuzzReplay, HostileReliefsThroughViewsAndProjection) {
  ReplayWithVariants("relief_files", fuzzinput::RunReliefViewReaders, 8);
}

TEST_F(ReliefViewsFuzzReplay, HostilePathFilesThroughTheSimulation) {
  ReplayWithVariants("volume_paths", fuzzinput::RunVolumePathReaders, 6);
}

}  // namespace

}  // namespace relief_views_fuzz_replay_test

// Replays the seeds of the relief file target (fuzz/corpus/relief_files)
// through the surface writers and those of the scanner target
// (fuzz/corpus/scanner_data) through the scanner reader, cut and
// bit-flipped: every file written keeps the promises of
// relief_surface_inputs.h.
#include <gtest/gtest.h>

#include <vector>

#include "fuzz/relief_surface_inputs.h"
#include "support/fuzz_replay.h"

namespace relief_surface_fuzz_replay_test {

namespace {

using ReliefSurfaceFuzzReplay = torvtest::TFuzzReplayTest;

template <typename TRun>
int ReplaySeeds(const std::vector<torvtest::TCorpusSeed>& seeds, TRun run) {
  int written = 0;
  for (const auto& [name, seed] : seeds) {
    const auto whole = run(seed.data(), seed.size());
    EXPECT_TRUE(whole.sound) << name;
    written += whole.written;
    for (size_t cut : {size_t(1), size_t(64), size_t(129), seed.size() / 2, seed.size() - 1}) {
      if (cut < seed.size()) {
        EXPECT_TRUE(run(seed.data(), cut).sound) << name << " cut " << cut;
      }
    }
    const std::vector<uint8_t> flipped = torvtest::FlippedSeed(seed, {1, 7, 0xA5});
    EXPECT_TRUE(run(flipped.data(), flipped.size()).sound) << name << " flipped";
  }
  return written;
}

TEST_F(ReliefSurfaceFuzzReplay, HostileReliefsThroughEveryWriter) {
  const auto seeds = torvtest::ReadCorpusSeeds("relief_files");
  ASSERT_GE(seeds.size(), 8u);
  EXPECT_GT(ReplaySeeds(seeds, fuzzinput::RunReliefSurfaceWriters), 10) << "the valid seeds reach the writers";
}

TEST_F(ReliefSurfaceFuzzReplay, HostileScannerTextThroughTheReader) {
  const auto seeds = torvtest::ReadCorpusSeeds("scanner_data");
  ASSERT_GE(seeds.size(), 8u);
  EXPECT_GE(ReplaySeeds(seeds, fuzzinput::ReadScannerText), 3) << "the valid seeds make reliefs";
}

}  // namespace

}  // namespace relief_surface_fuzz_replay_test

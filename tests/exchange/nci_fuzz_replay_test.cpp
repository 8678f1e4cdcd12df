// Replays the seed corpora of the NCI and point-list fuzz targets
// (fuzz/corpus/nci, fuzz/corpus/point_lists), plus cut and bit-flipped
// variants of each seed: the readers write whole records with finite
// points, and in 3D whole path blocks.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "fuzz/nci_inputs.h"
#include "support/arc_sampler.h"
#include "support/fuzz_replay.h"

namespace nci_fuzz_replay_test {

namespace {

using NciFuzzReplay = torvtest::TFuzzReplayTest;

template <class TRead>
void ReplayVariants(const std::vector<uint8_t>& seed, TRead read) {
  for (size_t cut : {size_t(1), size_t(7), seed.size() / 2, seed.size() - 1}) {
    if (cut >= seed.size()) continue;
    EXPECT_TRUE(read(seed.data(), cut).sound) << "cut at " << cut;
  }
  const std::vector<uint8_t> flipped = torvtest::FlippedSeed(seed, {3, 7, 0x15});
  EXPECT_TRUE(read(flipped.data(), flipped.size()).sound) << "flipped";
}

TEST_F(NciFuzzReplay, NciSeedsAndTheirVariantsWriteSoundBlocks) {
  TFreshArcSampler sampler;
  const auto seeds = torvtest::ReadCorpusSeeds("nci");
  ASSERT_GE(seeds.size(), 5u);
  // Blocks each seed must give (the 2D seeds none).
  const std::map<std::string, size_t> blocks = {{"two_tools_3d.nci", 2}, {"two_tools_2d.nci", 0},
                                                {"bad_lines.nci", 1}};
  for (const auto& [name, seed] : seeds) {
    SCOPED_TRACE(name);
    const fuzzinput::TNciRun run = fuzzinput::ReadNciInput(seed.data(), seed.size());
    EXPECT_TRUE(run.sound);
    if (blocks.count(name) != 0) {
      EXPECT_EQ(run.blocks, blocks.at(name));
      EXPECT_GT(run.records, 0u);
    }
    ReplayVariants(seed, fuzzinput::ReadNciInput);
  }
}

TEST_F(NciFuzzReplay, PointListSeedsAndTheirVariantsWriteSoundPoints) {
  const auto seeds = torvtest::ReadCorpusSeeds("point_lists");
  ASSERT_GE(seeds.size(), 4u);
  const std::map<std::string, size_t> records = {
      {"doc_points.doc", 3}, {"doc_header.doc", 0}, {"fia_contours.fia", 6}, {"fia_words.fia", 2}};
  for (const auto& [name, seed] : seeds) {
    SCOPED_TRACE(name);
    const fuzzinput::TNciRun run = fuzzinput::ReadPointListInput(seed.data(), seed.size());
    EXPECT_TRUE(run.sound);
    if (records.count(name) != 0) {
      EXPECT_EQ(run.records, records.at(name));
    }
    ReplayVariants(seed, fuzzinput::ReadPointListInput);
  }
}

}  // namespace

}  // namespace nci_fuzz_replay_test

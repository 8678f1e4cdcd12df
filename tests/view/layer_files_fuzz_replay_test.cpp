// Replays the seed corpus of the layer file fuzz targets (fuzz/corpus/
// layer_files and fuzz/corpus/duplicates), plus cut and bit-flipped variants
// of every seed: the repair, the distribution over the layer files and the
// duplicate removal keep their promises on each.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "fuzz/layer_file_inputs.h"
#include "platform/script.h"
#include "support/fuzz_replay.h"

namespace layer_files_fuzz_replay_test {

namespace {

class LayerFilesFuzzReplay : public torvtest::TFuzzReplayTest {
 protected:
  void TearDown() override {
    plat::ResetScript();
    torvtest::TFuzzReplayTest::TearDown();
  }
  // Runs the seed and its variants; returns whether the seed itself reached
  // the service.
  template <typename TRun>
  bool Replay(const std::vector<uint8_t>& seed, TRun run) {
    const fuzzinput::TServiceRun whole = run(seed.data(), seed.size());
    EXPECT_EQ(whole.fault, "");
    for (size_t cut : {size_t(1), size_t(4), seed.size() / 2, seed.size() - 1}) {
      if (cut >= seed.size()) continue;
      EXPECT_EQ(run(seed.data(), cut).fault, "") << "cut to " << cut;
    }
    for (size_t step : {size_t(5), size_t(7), size_t(11)}) {
      const std::vector<uint8_t> flipped = torvtest::FlippedSeed(seed, {3, step, 0xA5});
      EXPECT_EQ(run(flipped.data(), flipped.size()).fault, "") << "flipped every " << step;
    }
    return whole.reached;
  }
};

TEST_F(LayerFilesFuzzReplay, RepairAndDistributionKeepTheirPromises) {
  const auto seeds = torvtest::ReadCorpusSeeds("layer_files");
  ASSERT_GE(seeds.size(), 5u);
  for (const auto& [name, seed] : seeds) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Replay(seed, fuzzinput::RepairAndDistribute), seed.size() >= 3 + kVectorRecordSize)
        << "whether the seed's records reached the services";
    // The same file under every layer count from 0 to above the largest.
    for (int layers : {0, 1, 2, 3, 50, 51, 52, 255}) {
      std::vector<uint8_t> other = seed;
      other[0] = uint8_t(layers);
      other[1] = uint8_t(layers + 1);
      EXPECT_EQ(fuzzinput::RepairAndDistribute(other.data(), other.size()).fault, "") << layers << " layers";
    }
  }
}

TEST_F(LayerFilesFuzzReplay, DuplicateRemovalKeepsItsPromises) {
  const auto seeds = torvtest::ReadCorpusSeeds("duplicates");
  ASSERT_GE(seeds.size(), 3u);
  int removing = 0;
  for (const auto& [name, seed] : seeds) {
    SCOPED_TRACE(name);
    removing += Replay(seed, fuzzinput::RemoveDuplicates);
  }
  EXPECT_GE(removing, 2) << "the seeds with repeated contours removed nothing";
}

// The checks themselves see the faults they are there for.
TEST(LayerFileChecks, RepairedRecordFaultSeesWhatTheRepairMustMend) {
  const float inf = std::numeric_limits<float>::infinity();
  const struct { TVectorRecord r; bool fault; } cases[] = {
      {{10, 1, 2, 3}, false},      {{10, inf, 2, 3}, true},     {{10, 1, 2, 100001}, true},
      {{151, 1, 2, inf}, false},   {{13, 5, 6.28f, -6.28f}, false}, {{13, 5, 7, 0}, true},
      {{13, 5, 0, float(2 * M_PI)}, false}, {{13, 5, 0, std::nextafter(float(2 * M_PI), 7.0f)}, true},
      {{128, 51, 0, 0}, true},     {{128, -1, inf, 0}, false},  {{132, 361, 0, 0}, true},
      {{157, 5, 2e6f, 0}, true},   {{200, inf, inf, inf}, false}, {{1, 0, 0, -1}, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(!fuzzinput::RepairedRecordFault(c.r).empty(), c.fault)
        << int(c.r.type) << " " << float(c.r.x) << " " << float(c.r.y) << " " << float(c.r.z);
  }
}

}  // namespace

}  // namespace layer_files_fuzz_replay_test

// Replays the seed corpora of the laser and DATRON writers (fuzz/corpus/
// laser_output) and of the export from a chosen position (fuzz/corpus/
// job_position), plus cut and bit-flipped variants of each seed: the
// writers and the cut and keep rewrites keep their promises.
#include <gtest/gtest.h>

#include <vector>

#include "fuzz/job_position_inputs.h"
#include "fuzz/laser_output_inputs.h"
#include "support/fuzz_replay.h"

namespace laser_fuzz_replay_test {

namespace {

class LaserFuzzReplay : public torvtest::TFuzzProgramReplayTest {};

TEST_F(LaserFuzzReplay, LaserAndDatronSeedsKeepTheirPromises) {
  const auto seeds = torvtest::ReadCorpusSeeds("laser_output");
  ASSERT_GE(seeds.size(), 4u);
  int placed = 0;
  for (const auto& [name, seed] : seeds) {
    SCOPED_TRACE(name);
    for (uint8_t choice : {0, 1, 2, 3}) {
      std::vector<uint8_t> other = seed;
      other[0] = choice;
      const auto run = fuzzinput::WriteLaserInput(other.data(), other.size());
      EXPECT_TRUE(run.sound) << "choice " << int(choice) << ": " << run.fault;
      placed += run.placed ? 1 : 0;
    }
    torvtest::ExpectCutAndFlippedSound(seed, {size_t(1), size_t(14), seed.size() / 2, seed.size() - 1}, {5, 7, 0xA5},
                                       fuzzinput::WriteLaserInput);
  }
  EXPECT_GT(placed, 4) << "seeds must reach the laser stream";
}

TEST_F(LaserFuzzReplay, JobPositionSeedsKeepTheirPromises) {
  const auto seeds = torvtest::ReadCorpusSeeds("job_position");
  ASSERT_GE(seeds.size(), 5u);
  int cut = 0, refused = 0;
  for (const auto& [name, seed] : seeds) {
    SCOPED_TRACE(name);
    const auto run = fuzzinput::RunJobPositionInput(seed.data(), seed.size());
    EXPECT_TRUE(run.sound) << run.fault;
    cut += run.cut ? 1 : 0;
    refused += run.indexed ? 0 : 1;
    torvtest::ExpectCutAndFlippedSound(seed, {5, 30, seed.size() / 2, seed.size() - 1}, {9, 11, 0x5A},
                                       fuzzinput::RunJobPositionInput);
  }
  EXPECT_GE(cut, 3) << "seeds must reach the cut";
  EXPECT_GE(refused, 1) << "the 300 tool blocks are refused";
}

}  // namespace

}  // namespace laser_fuzz_replay_test

// Replays the seed corpus of the text job fuzz target (fuzz/corpus/text_job),
// plus cut and bit-flipped variants and every transform choice of each seed:
// the job keeps its size, the extent is finite or empty, and no finite
// position or height turns into NaN or infinity.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "fuzz/text_job_inputs.h"
#include "support/fuzz_replay.h"

namespace text_job_fuzz_replay_test {

namespace {

using TextJobFuzzReplay = torvtest::TFuzzReplayTest;

TEST_F(TextJobFuzzReplay, SeedsAndTheirVariantsKeepTheJobSound) {
  const auto seeds = torvtest::ReadCorpusSeeds("text_job");
  ASSERT_GE(seeds.size(), 5u);
  // The seeds whose head announces lines that are there.
  const std::set<std::string> withTexts = {"two_layers.bin", "lying_count.bin", "odd_fields.bin", "bad_values.bin",
                                           "huge_count.bin"};
  for (const auto& [name, seed] : seeds) {
    SCOPED_TRACE(name);
    const fuzzinput::TTextJobRun run = fuzzinput::TransformTextJob(seed.data(), seed.size());
    EXPECT_TRUE(run.sound);
    EXPECT_EQ(run.anyTexts, withTexts.count(name) == 1);
    for (size_t cut : {size_t(1), size_t(380), seed.size() / 2, seed.size() - 1}) {
      if (cut >= seed.size()) continue;
      EXPECT_TRUE(fuzzinput::TransformTextJob(seed.data(), cut).sound) << "cut at " << cut;
    }
    const std::vector<uint8_t> flipped = torvtest::FlippedSeed(seed, {1, 7, 0xA5});
    EXPECT_TRUE(fuzzinput::TransformTextJob(flipped.data(), flipped.size()).sound) << "flipped";
    for (int choice = 0; choice < 256; choice += 3) {
      std::vector<uint8_t> other = seed;
      other[0] = uint8_t(choice);
      EXPECT_TRUE(fuzzinput::TransformTextJob(other.data(), other.size()).sound) << "choice " << choice;
    }
  }
}

TEST_F(TextJobFuzzReplay, SeedsAndTheirVariantsSurviveTheMaintenancePasses) {
  const auto seeds = torvtest::ReadCorpusSeeds("text_job");
  // Seeds with values the check must repair.
  const std::set<std::string> repaired = {"odd_fields.bin", "negative_count.bin", "bad_values.bin", "huge_count.bin"};
  for (const auto& [name, seed] : seeds) {
    SCOPED_TRACE(name);
    const fuzzinput::TTextJobMaintenance run = fuzzinput::MaintainTextJob(seed.data(), seed.size());
    EXPECT_TRUE(run.sound) << run.fault;
    if (repaired.count(name)) {
      EXPECT_GT(run.repairs, 0);
    }
    if (name == "huge_count.bin") {
      // A count beyond the job's limit keeps the lines the file holds (the
      // seed holds one), where zeroing it lost the whole job.
      EXPECT_EQ(run.textLines, 1) << "the one line the file holds";
    }
    if (name == "bad_values.bin") {
      EXPECT_EQ(run.textLines, 2) << "the empty line is not counted";
    }
    torvtest::ExpectCutAndFlippedSound(seed,
                                       {size_t(1), size_t(380), size_t(379 + 160), seed.size() / 2, seed.size() - 1},
                                       {1, 5, 0x5A}, fuzzinput::MaintainTextJob);
  }
}

}  // namespace

}  // namespace text_job_fuzz_replay_test

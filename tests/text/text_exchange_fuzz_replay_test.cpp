// Replays the seed corpus of the plain-text exchange fuzz target
// (fuzz/corpus/text_exchange), plus cut and bit-flipped variants and every
// import choice of each seed: the job keeps a whole head, existing lines
// change only in their texts, written lines are sound, and the export gives
// its texts back.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fuzz/text_exchange_inputs.h"
#include "support/fuzz_replay.h"

namespace text_exchange_fuzz_replay_test {

namespace {

class TextExchangeFuzzReplay : public torvtest::TFuzzProgramReplayTest {};

TEST_F(TextExchangeFuzzReplay, SeedsAndTheirVariantsKeepTheJobSound) {
  const auto seeds = torvtest::ReadCorpusSeeds("text_exchange");
  ASSERT_GE(seeds.size(), 5u);
  for (const auto& [name, seed] : seeds) {
    SCOPED_TRACE(name);
    const fuzzinput::TTextExchangeRun run = fuzzinput::ExchangeTextJob(seed.data(), seed.size());
    EXPECT_TRUE(run.sound);
    EXPECT_GT(run.exported, 0) << "the seed's texts reach the job";
    for (size_t cut : {size_t(3), size_t(20), seed.size() / 2, seed.size() - 1}) {
      if (cut >= seed.size()) continue;
      EXPECT_TRUE(fuzzinput::ExchangeTextJob(seed.data(), cut).sound) << "cut at " << cut;
    }
    const std::vector<uint8_t> flipped = torvtest::FlippedSeed(seed, {3, 7, 0xA5});
    EXPECT_TRUE(fuzzinput::ExchangeTextJob(flipped.data(), flipped.size()).sound) << "flipped";
    for (int choice = 0; choice < 64; ++choice) {
      std::vector<uint8_t> other = seed;
      other[0] = uint8_t(choice);
      EXPECT_TRUE(fuzzinput::ExchangeTextJob(other.data(), other.size()).sound) << "choice " << choice;
    }
  }
}

}  // namespace

}  // namespace text_exchange_fuzz_replay_test

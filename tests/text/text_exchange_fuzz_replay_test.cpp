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
  const auto exported = [](const std::string&, const std::vector<uint8_t>&, const auto& run) {
    EXPECT_GT(run.exported, 0) << "the seed's texts reach the job";
  };
  torvtest::ExpectTracedSeedsSound("text_exchange", 5u,
                                   torvtest::SeedCuts({3, 20, torvtest::kHalfSeed, torvtest::kAllButLast}),
                                   {3, 7, 0xA5}, fuzzinput::ExchangeTextJob, exported, torvtest::ChoicesBelow(64));
}

}  // namespace

}  // namespace text_exchange_fuzz_replay_test

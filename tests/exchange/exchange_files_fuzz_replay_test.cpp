// Replays the seed corpora of the drill, macro and laser-engraver fuzz
// targets (fuzz/corpus/excellon, gerber_nc, mcr, mv3, dig), plus cut and
// bit-flipped variants of each seed: the readers write only whole records of
// their own types with finite numbers.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fuzz/exchange_file_inputs.h"
#include "support/fuzz_replay.h"

namespace exchange_files_fuzz_replay_test {

namespace {

class ExchangeFilesFuzzReplay : public ::testing::Test {
 protected:
  void SetUp() override {
    readers_ = std::make_unique<torvtest::TFuzzReaderFolder>(false);
    ASSERT_TRUE(readers_->Entered());
  }
  void TearDown() override { readers_.reset(); }
  std::unique_ptr<torvtest::TFuzzReaderFolder> readers_;
};

TEST_F(ExchangeFilesFuzzReplay, SeedsAndTheirVariantsWriteSoundRecords) {
  const struct {
    const char* corpus;
    fuzzinput::TExchangeFileReader reader;
  } targets[] = {{"excellon", fuzzinput::kExcellonReader},
                 {"gerber_nc", fuzzinput::kGerberNcReader},
                 {"mcr", fuzzinput::kMacroReader},
                 {"mv3", fuzzinput::kMv3Reader},
                 {"dig", fuzzinput::kDigReader}};
  for (const auto& target : targets) {
    const auto seeds = torvtest::ReadCorpusSeeds(target.corpus);
    ASSERT_GE(seeds.size(), 2u) << target.corpus;
    for (const auto& [name, seed] : seeds) {
      SCOPED_TRACE(std::string(target.corpus) + "/" + name);
      const fuzzinput::TExchangeFileRun run = fuzzinput::ReadExchangeFileInput(target.reader, seed.data(), seed.size());
      EXPECT_TRUE(run.sound);
      EXPECT_GT(run.records, 0u) << "every seed reaches the layer files";
      for (size_t cut : {size_t(1), size_t(7), seed.size() / 2, seed.size() - 1}) {
        if (cut >= seed.size()) continue;
        EXPECT_TRUE(fuzzinput::ReadExchangeFileInput(target.reader, seed.data(), cut).sound) << "cut at " << cut;
      }
      const std::vector<uint8_t> flipped = torvtest::FlippedSeed(seed, {3, 7, 0x25});
      EXPECT_TRUE(fuzzinput::ReadExchangeFileInput(target.reader, flipped.data(), flipped.size()).sound) << "flipped";
    }
  }
}

}  // namespace

}  // namespace exchange_files_fuzz_replay_test

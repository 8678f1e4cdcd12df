// Replays the seed corpora of the drill, macro and laser-engraver fuzz
// targets (fuzz/corpus/excellon, gerber_nc, mcr, mv3, dig), plus cut and
// bit-flipped variants of each seed: the readers write only whole records of
// their own types with finite numbers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fuzz/exchange_file_inputs.h"
#include "support/fuzz_replay.h"

namespace exchange_files_fuzz_replay_test {

namespace {

using ExchangeFilesFuzzReplay = torvtest::TFuzzReplayTest;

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
    SCOPED_TRACE(target.corpus);
    torvtest::ExpectSeedsSound(
        target.corpus, 2, {3, 7, 0x25},
        [&](const uint8_t* data, size_t size) { return fuzzinput::ReadExchangeFileInput(target.reader, data, size); },
        [](size_t size) { return std::vector<size_t>{1, 7, size / 2, size - 1}; },
        [](const std::string& name, const std::vector<uint8_t>&, const fuzzinput::TExchangeFileRun& run) {
          EXPECT_GT(run.records, 0u) << name << ": every seed reaches the layer files";
        });
  }
}

}  // namespace

}  // namespace exchange_files_fuzz_replay_test

// Replays the seed corpus of the text fit fuzz target (fuzz/corpus/text_fit),
// plus cut and bit-flipped variants and other modes of each seed: a fit
// that fails leaves the job byte for byte, a fit that succeeds keeps head,
// count and placements and leaves only valid lines; block 4 keeps the modes.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "fuzz/text_fit_inputs.h"
#include "support/font_fuzz_replay.h"

namespace text_fit_fuzz_replay_test {

namespace {

using TextFitFuzzReplay = torvtest::TFuzzFontReplayTest;

TEST_F(TextFitFuzzReplay, SeedsAndTheirVariantsFitWholeOrNotAtAll) {
  const auto seeds = torvtest::ReadCorpusSeeds("text_fit");
  ASSERT_GE(seeds.size(), 7u);
  // Whether each seed fits, and the lines it holds then.
  const std::map<std::string, std::pair<bool, int>> outcome = {
      {"height_distortion.bin", {true, 3}}, {"spacing_fails.bin", {false, 0}}, {"circle_last.bin", {false, 0}},
      {"count_5000.bin", {true, 3}},        {"nan_everywhere.bin", {false, 0}}, {"narrow.bin", {true, 1}},
      {"plain_cut.bin", {true, 1}}};
  for (const auto& [name, seed] : seeds) {
    SCOPED_TRACE(name);
    const fuzzinput::TTextFitRun run = fuzzinput::FitTextInput(seed.data(), seed.size());
    EXPECT_TRUE(run.sound) << run.fault;
    const auto known = outcome.find(name);
    ASSERT_NE(known, outcome.end()) << "a seed without its outcome";
    EXPECT_EQ(run.fitted, known->second.first);
    EXPECT_EQ(run.lines, known->second.second);
    for (size_t cut : {size_t(9), size_t(41), size_t(42), size_t(42 + 379), seed.size() / 2, seed.size() - 1}) {
      if (cut >= seed.size()) continue;
      // Modes other than those the last run stored: a run that stores none shows.
      std::vector<uint8_t> shorter(seed.begin(), seed.begin() + std::ptrdiff_t(cut));
      if (shorter.size() > 4) shorter[4] = uint8_t('A' + cut % 7);
      const auto cutRun = fuzzinput::FitTextInput(shorter.data(), shorter.size());
      EXPECT_TRUE(cutRun.sound) << "cut " << cut << ": " << cutRun.fault;
    }
    const std::vector<uint8_t> flipped = torvtest::FlippedSeed(seed, {3, 11, 0x5A});
    const auto flippedRun = fuzzinput::FitTextInput(flipped.data(), flipped.size());
    EXPECT_TRUE(flippedRun.sound) << "flipped: " << flippedRun.fault;
    for (const char* modes : {"AAA", "VAA", "EAA", "AEA", "AAE", "AEE", "EEE", "VEE"}) {
      std::vector<uint8_t> other = seed;
      for (int k = 0; k < 3; ++k) other[size_t(4 + k)] = uint8_t(modes[k]);
      const auto otherRun = fuzzinput::FitTextInput(other.data(), other.size());
      EXPECT_TRUE(otherRun.sound) << modes << ": " << otherRun.fault;
    }
  }
}

}  // namespace

}  // namespace text_fit_fuzz_replay_test

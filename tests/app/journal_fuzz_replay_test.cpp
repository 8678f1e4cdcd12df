// Replays the seeds of the command journal target (fuzz/corpus/journal),
// cut and bit-flipped, through ReadJournalInput: the start cuts a long
// journal to its last 400 lines and a command line written afterwards is
// the one marked when it is stopped.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fuzz/journal_inputs.h"
#include "support/fuzz_replay.h"

namespace journal_fuzz_replay_test {

namespace {

using JournalFuzzReplay = torvtest::TFuzzProgramReplayTest;

TEST_F(JournalFuzzReplay, SeedsAndTheirVariantsKeepTheJournalWhole) {
  const auto trims = [](const auto& run) { return run.trimmed ? 1 : 0; };
  const int64_t trimmed = torvtest::SoundSeedsTotal("journal", 3u, {0, 9, 0x07}, fuzzinput::ReadJournalInput,
                                                    torvtest::SeedCuts({torvtest::kHalfSeed}), trims);
  EXPECT_GE(trimmed, 2) << "the long seeds reach the trim";
}

// The last 400 of 500 lines are kept, in order, and the old journal goes.
TEST_F(JournalFuzzReplay, ALongJournalKeepsItsLastFourHundredLines) {
  std::string journal;
  for (int i = 0; i < 500; ++i) journal += "#0001 : Zeile " + std::to_string(i) + "\r\n";
  const auto run = fuzzinput::ReadJournalInput(reinterpret_cast<const uint8_t*>(journal.data()), journal.size());
  EXPECT_TRUE(run.sound);
  EXPECT_TRUE(run.trimmed);
  const std::string after = fuzzinput::ReadScratchFile(kJournalFileName);
  EXPECT_EQ(after.rfind("#0001 : Zeile 100\r\n#0001 : Zeile 101\r\n", 0), 0u) << after.substr(0, 80);
  EXPECT_EQ(after.find("Zeile 99\r\n"), std::string::npos);
  EXPECT_FALSE(plat::FileExists("MENUREC.BAK"));
}

}  // namespace

}  // namespace journal_fuzz_replay_test

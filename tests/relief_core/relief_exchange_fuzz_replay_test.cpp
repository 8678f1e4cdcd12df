// Replays the seed corpora of the RLF and BFF fuzz targets (fuzz/corpus/rlf
// and bff), with cut and bit-flipped variants: every import leaves a current
// relief that holds exactly what its header states.
#include <gtest/gtest.h>

#include "fuzz/relief_exchange_inputs.h"
#include "support/fuzz_replay.h"

namespace relief_exchange_fuzz_replay_test {

namespace {

using ReliefExchangeFuzzReplay = torvtest::TFuzzReplayTest;

TEST_F(ReliefExchangeFuzzReplay, SeedsAndTheirVariantsStaySound) {
  const struct { const char* target; fuzzinput::TReliefImportRun (*read)(const uint8_t*, size_t); } targets[] = {
      {"rlf", fuzzinput::ReadRlfRelief}, {"bff", fuzzinput::ReadBffRelief}};
  for (const auto& t : targets) {
    SCOPED_TRACE(t.target);
    const int64_t reached = torvtest::SoundSeedsTotal(
        t.target, 3u, {1, 7, 0xA5}, t.read, torvtest::SeedCuts({0, 40, 128, 130, torvtest::kAllButLast}),
        [](const auto& run) { return run.reached; });
    EXPECT_GE(reached, 2) << t.target << ": the seeds reach the importer";
  }
}

}  // namespace

}  // namespace relief_exchange_fuzz_replay_test

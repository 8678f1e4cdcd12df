// Replays the seed corpus of the APT fuzz target (fuzz/corpus/apt), plus cut
// and bit-flipped variants of each: the reading ends and the target is one
// tool block (a header of 12 records, finite points, a closing record).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "fuzz/apt_inputs.h"
#include "support/fuzz_replay.h"
#include "tests/view/view_screen.h"

namespace apt_fuzz_replay_test {

namespace {

using AptFuzzReplay = torvtest::TFuzzReplayTest;

void ExpectOneBlock() {
  const std::vector<TVectorRecord> records = viewtest::ReadRecordFile(fuzzinput::kAptInputTarget);
  ASSERT_GE(records.size(), size_t(kAptHeaderRecords + 1));
  EXPECT_EQ(int(records[0].type), 1);
  EXPECT_EQ(int(records.back().type), 9);
  for (size_t k = kAptHeaderRecords; k + 1 < records.size(); ++k) {
    const TVectorRecord& r = records[k];
    EXPECT_TRUE(r.type == 11 || r.type == 12) << int(r.type);
    EXPECT_TRUE(std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.z));
  }
}

TEST_F(AptFuzzReplay, SeedsAndTheirVariantsWriteOneToolBlock) {
  const auto flipped = [](std::vector<uint8_t> seed) {
    for (size_t i = 2; i < seed.size(); i += 5) seed[i] ^= uint8_t(0x0F + i % 3);
    return seed;
  };
  torvtest::ExpectSeedVariantsWritten(
      "apt", 3u, torvtest::SeedCuts({1, 12, torvtest::kHalfSeed, torvtest::kAllButLast}), flipped,
      fuzzinput::ReadAptInput, [](const std::string&, bool read) { EXPECT_TRUE(read) << "the seed reaches the reader"; },
      ExpectOneBlock);
}

}  // namespace

}  // namespace apt_fuzz_replay_test

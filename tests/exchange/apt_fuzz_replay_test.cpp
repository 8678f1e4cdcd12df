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
  const auto seeds = torvtest::ReadCorpusSeeds("apt");
  ASSERT_GE(seeds.size(), 3u);
  for (const auto& [name, seed] : seeds) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(fuzzinput::ReadAptInput(seed.data(), seed.size())) << "the seed reaches the reader";
    ExpectOneBlock();
    for (size_t cut : {size_t(1), size_t(12), seed.size() / 2, seed.size() - 1}) {
      if (cut >= seed.size()) continue;
      fuzzinput::ReadAptInput(seed.data(), cut);
      ExpectOneBlock();
    }
    std::vector<uint8_t> flipped = seed;
    for (size_t i = 2; i < flipped.size(); i += 5) flipped[i] ^= uint8_t(0x0F + i % 3);
    fuzzinput::ReadAptInput(flipped.data(), flipped.size());
    ExpectOneBlock();
  }
}

}  // namespace

}  // namespace apt_fuzz_replay_test

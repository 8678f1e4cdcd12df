// Replays the seed corpus of the vhf HPGL fuzz target (fuzz/corpus/vhf),
// plus cut and bit-flipped variants of each: the reading ends and both
// targets hold whole records, the points among them finite.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "fuzz/vhf_inputs.h"
#include "support/fuzz_replay.h"
#include "tests/view/view_screen.h"

namespace vhf_fuzz_replay_test {

namespace {

using VhfFuzzReplay = torvtest::TFuzzReplayTest;

void ExpectSoundTargets() {
  for (const char* name : {fuzzinput::kVhfInputFirst, fuzzinput::kVhfInputSecond}) {
    EXPECT_EQ(std::max<int64_t>(0, plat::FileSizeBytes(name)) % int64_t(kVectorRecordSize), 0) << name;
    for (const TVectorRecord& r : viewtest::ReadRecordFile(name)) {
      const bool point = r.type == 12 || r.type == 27;
      EXPECT_TRUE(!point || (std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.z)));
    }
  }
}

TEST_F(VhfFuzzReplay, SeedsAndTheirVariantsWriteWholeRecords) {
  const torvtest::TSeedCuts cuts = {{1, 20, torvtest::kHalfSeed, torvtest::kAllButLast}};
  torvtest::ExpectSeedVariantsWritten(
      "vhf", 2u, cuts,
      [](std::vector<uint8_t> flipped) {
        for (size_t i = 4; i < flipped.size(); i += 6) flipped[i] ^= uint8_t(0x13 + i % 5);
        return flipped;
      },
      fuzzinput::ReadVhfInput,
      [](const std::string&, bool read) { EXPECT_TRUE(read) << "the seed reaches the reader"; }, ExpectSoundTargets);
}

}  // namespace

}  // namespace vhf_fuzz_replay_test

// Replays the seed corpus of the DIN/ISO fuzz target (fuzz/corpus/din_iso:
// the NC writer's programs and the instruction cases), plus cut and
// bit-flipped variants of each: the reading ends, and the target holds whole
// records with finite numbers of the kinds an import writes.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "fuzz/din_iso_inputs.h"
#include "support/fuzz_replay.h"
#include "tests/view/view_screen.h"

namespace din_iso_fuzz_replay_test {

namespace {

using DinIsoFuzzReplay = torvtest::TFuzzReplayTest;

void ExpectSoundTarget() {
  const int64_t bytes = std::max<int64_t>(0, plat::FileSizeBytes(fuzzinput::kDinIsoInputTarget));
  EXPECT_EQ(bytes % int64_t(kVectorRecordSize), 0);
  for (const TVectorRecord& r : viewtest::ReadRecordFile(fuzzinput::kDinIsoInputTarget)) {
    const bool header = r.type == 1 || (r.type >= 5 && r.type <= 7) || (r.type >= 150 && r.type <= 157);
    EXPECT_TRUE(header || r.type == 9 || r.type == 10 || r.type == 11 || r.type == 12 || r.type == 27) << int(r.type);
    EXPECT_TRUE(header || (std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.z)));
  }
}

TEST_F(DinIsoFuzzReplay, SeedsAndTheirVariantsWriteSoundRecords) {
  // The writer's programs move; every seed reaches the reader.
  const auto writerMoves = [](const std::string& name, bool moved) {
    EXPECT_TRUE(moved || name.rfind("writer_", 0) != 0);
  };
  const auto flipped = [](std::vector<uint8_t> seed) {
    for (size_t i = 5; i < seed.size(); i += 9) seed[i] ^= uint8_t(0x11 + i % 7);
    return seed;
  };
  torvtest::ExpectSeedVariantsWritten("din_iso", 5u,
                                      torvtest::SeedCuts({1, 40, torvtest::kHalfSeed, torvtest::kAllButLast}),
                                      flipped, fuzzinput::ReadDinIsoInput, writerMoves, ExpectSoundTarget);
}

}  // namespace

}  // namespace din_iso_fuzz_replay_test

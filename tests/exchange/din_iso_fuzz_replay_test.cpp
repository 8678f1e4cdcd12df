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
  const auto seeds = torvtest::ReadCorpusSeeds("din_iso");
  ASSERT_GE(seeds.size(), 5u);
  for (const auto& [name, seed] : seeds) {
    SCOPED_TRACE(name);
    // The writer's programs move; every seed reaches the reader.
    const bool moved = fuzzinput::ReadDinIsoInput(seed.data(), seed.size());
    EXPECT_TRUE(moved || name.rfind("writer_", 0) != 0);
    ExpectSoundTarget();
    for (size_t cut : {size_t(1), size_t(40), seed.size() / 2, seed.size() - 1}) {
      if (cut >= seed.size()) continue;
      fuzzinput::ReadDinIsoInput(seed.data(), cut);
      ExpectSoundTarget();
    }
    std::vector<uint8_t> flipped = seed;
    for (size_t i = 5; i < flipped.size(); i += 9) flipped[i] ^= uint8_t(0x11 + i % 7);
    fuzzinput::ReadDinIsoInput(flipped.data(), flipped.size());
    ExpectSoundTarget();
  }
}

}  // namespace

}  // namespace din_iso_fuzz_replay_test

// Replays the seed corpus of the TIFF fuzz target (fuzz/corpus/tiff) with
// cut and bit-flipped variants of every seed: each seed decodes whole, and
// no variant hands out a row outside its picture or with pad bits set.
#include <gtest/gtest.h>

#include <vector>

#include "support/fuzz_replay.h"
#include "view/tiff_reader.h"

namespace tiff_fuzz_replay_test {

namespace {

// The result, after checking every row handed out.
int32_t DecodeChecked(const uint8_t* data, size_t size, int32_t& rows) {
  TTiffPicture picture;
  rows = 0;
  return DecodeTiff(data, size, picture, [&](int32_t y, const uint8_t* row) {
    const int32_t bytes = (picture.width + 7) / 8;
    const int pad = bytes * 8 - picture.width;
    EXPECT_EQ(y, rows);
    EXPECT_LT(y, picture.height);
    EXPECT_EQ(row[bytes - 1] & ((1 << pad) - 1), 0) << "pad bits of row " << y;
    ++rows;
    return true;
  });
}

}  // namespace

TEST(TiffFuzzReplay, SeedsAndTheirVariantsStayInsideTheirPictures) {
  const auto seeds = torvtest::ReadCorpusSeeds("tiff");
  ASSERT_GE(seeds.size(), 5u);
  for (const auto& [name, seed] : seeds) {
    SCOPED_TRACE(name);
    int32_t rows = 0;
    EXPECT_EQ(DecodeChecked(seed.data(), seed.size(), rows), 0);
    EXPECT_EQ(rows, 6) << "every row of the seed";
    for (size_t cut = 1; cut < seed.size(); cut += 7) {
      const std::vector<uint8_t> part(seed.begin(), seed.begin() + long(cut));
      DecodeChecked(part.data(), part.size(), rows);
    }
    for (size_t step : {size_t(3), size_t(5), size_t(7), size_t(11)}) {
      const std::vector<uint8_t> flipped = torvtest::FlippedSeed(seed, {4, step, 0xA5});
      DecodeChecked(flipped.data(), flipped.size(), rows);
    }
  }
}

}  // namespace tiff_fuzz_replay_test

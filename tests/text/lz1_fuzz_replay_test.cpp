// Replays the seed corpus of the ".LZ1" fuzz target (fuzz/corpus/lz1), plus
// cut, bit-flipped and table-scrambled variants of every seed: each run
// ends, and a font it leaves is whole: a sound start table that ends where
// the file ends, and only finite numbers in its float operations.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/lz1_inputs.h"
#include "support/fuzz_replay.h"
#include "support/host_files.h"

namespace lz1_fuzz_replay_test {

namespace {

class Lz1FuzzReplay : public torvtest::TFuzzProgramReplayTest {
 protected:
  void ExpectWholeFont(const std::string& font) {
    ASSERT_GE(font.size(), size_t{kFontHeaderSize});
    TFontHeader h;
    std::memcpy(&h, font.data(), sizeof h);
    int32_t before = 0;
    for (int i = 0; i < kGlyphTableEntries; ++i) {
      const int32_t start = h.glyphs[i].start;
      ASSERT_GE(start, before) << "start of code " << i + 32;
      before = start;
    }
    ASSERT_EQ(size_t{kFontHeaderSize} + before, font.size());
    for (size_t at = kFontHeaderSize; at < font.size();) {
      const uint8_t op = static_cast<uint8_t>(font[at]);
      ASSERT_TRUE(op == 13 || (op >= 119 && op <= 127)) << "operation " << int(op) << " at " << at;
      const size_t numbers = op == 13 ? 3 : 2;
      ASSERT_LE(at + 1 + 4 * numbers, font.size());
      for (size_t k = 0; k < numbers; ++k) {
        float v;
        std::memcpy(&v, font.data() + at + 1 + 4 * k, 4);
        ASSERT_TRUE(std::isfinite(v)) << "at " << at;
      }
      at += 1 + 4 * numbers;
    }
  }
  bool Run(const std::vector<uint8_t>& data, size_t size) {
    plat::DeleteFileByName("FUZZ.HZE");
    const bool imported = fuzzinput::ReadLz1File(data.data(), size);
    const std::string font = torvtest::ReadHostFile(plat::HostPathOf("FUZZ.HZE"));
    if (imported) ExpectWholeFont(font);
    return imported;
  }
  std::unique_ptr<torvtest::TFuzzReaderFolder> readers_;
};

TEST_F(Lz1FuzzReplay, SeedsAndTheirVariantsMakeWholeFonts) {
  const auto seeds = torvtest::ReadCorpusSeeds("lz1");
  ASSERT_GE(seeds.size(), 3u);
  for (const auto& [name, seed] : seeds) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(Run(seed, seed.size()));
    for (size_t cut : {size_t(3), size_t(30), seed.size() - 1}) {
      if (cut < seed.size()) Run(seed, cut);
    }
    const std::vector<uint8_t> flipped = torvtest::FlippedSeed(seed, {4, 7, 0xA5});
    Run(flipped, flipped.size());
    std::vector<uint8_t> huge = seed;
    for (size_t i = 0; i < 4; ++i) huge[i] = 0x7F;  // an entry count far past the file
    Run(huge, huge.size());
    std::vector<uint8_t> negative = seed;
    negative[3] = 0x80;
    Run(negative, negative.size());
  }
}

}  // namespace

}  // namespace lz1_fuzz_replay_test

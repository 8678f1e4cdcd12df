// Replays the seed corpora of the font import fuzz targets (fuzz/corpus/
// truetype, type1, bin_font), plus cut, bit-flipped and count-scrambled
// variants of every seed: each run ends, leaves no temporary, and a font it
// makes is whole: a sound start table that ends where the file ends, and
// only operations the glyph code knows.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "fuzz/font_import_inputs.h"
#include "support/fuzz_replay.h"
#include "support/host_files.h"

namespace font_import_fuzz_replay_test {

namespace {

void ExpectWholeFont(const std::string& font) {
  ASSERT_GE(font.size(), size_t(kFontHeaderSize));
  TFontHeader h;
  std::memcpy(&h, font.data(), sizeof h);
  int32_t before = 0;
  for (int i = 0; i < kGlyphTableEntries; ++i) {
    const int32_t start = h.glyphs[i].start;  // a packed field, copied before it is compared
    ASSERT_GE(start, before) << "start of code " << i + 32;
    before = start;
  }
  ASSERT_EQ(size_t(kFontHeaderSize) + size_t(before), font.size());
  for (size_t at = kFontHeaderSize; at < font.size();) {
    const uint8_t op = uint8_t(font[at]);
    size_t size = 0;
    switch (op) {
      case 10: case 11: case 14: case 15: case 16: case 25: case 26: size = 5; break;
      case 126: case 127: size = 9; break;
      case 13: size = 13; break;
      default: FAIL() << "operation " << int(op) << " at " << at;
    }
    ASSERT_LE(at + size, font.size());
    if (size > 5) {
      for (size_t k = at + 1; k + 4 <= at + size; k += 4) {
        float v;
        std::memcpy(&v, font.data() + k, 4);
        ASSERT_TRUE(std::isfinite(v)) << "at " << at;
      }
    }
    at += size;
  }
}

class FontImportFuzzReplay : public torvtest::TFuzzProgramReplayTest {
 protected:
  using TReader = std::function<bool(const uint8_t*, size_t)>;
  bool Run(const TReader& read, const std::vector<uint8_t>& data, size_t size) {
    for (const char* name : {"FUZZ.HZE", "FUZZS.HZE"}) plat::DeleteFileByName(name);
    const bool made = read(data.data(), size);
    for (const char* name : {"FUZZ.HZE", "FUZZS.HZE"}) {
      EXPECT_FALSE(std::filesystem::exists(plat::HostPathOf(std::string(name) + ".$$$")));
      if (made && plat::FileExists(name)) {
        ExpectWholeFont(torvtest::ReadHostFile(plat::HostPathOf(name)));
      }
    }
    if (made) {
      EXPECT_TRUE(plat::FileExists("FUZZ.HZE"));
    }
    return made;
  }
  // Every seed, then its variants; the seeds named in made become fonts.
  void Replay(const char* target, const TReader& read, const std::vector<std::string>& made,
              const std::vector<size_t>& countAt) {
    const auto seeds = torvtest::ReadCorpusSeeds(target);
    ASSERT_GE(seeds.size(), 2u);
    for (const auto& [name, seed] : seeds) {
      SCOPED_TRACE(name);
      EXPECT_EQ(Run(read, seed, seed.size()), std::find(made.begin(), made.end(), name) != made.end());
      for (size_t cut : {size_t(5), size_t(40), seed.size() / 2, seed.size() - 1}) {
        if (cut < seed.size()) Run(read, seed, cut);
      }
      for (size_t step : {size_t(7), size_t(53)}) {
        const std::vector<uint8_t> flipped = torvtest::FlippedSeed(seed, {step, step, 0xA5});
        Run(read, flipped, flipped.size());
      }
      // Counts and offsets that lie: the bytes at each place set high.
      for (size_t at : countAt) {
        if (at + 4 > seed.size()) continue;
        std::vector<uint8_t> lying = seed;
        for (size_t k = 0; k < 4; ++k) lying[at + k] = 0xFF;
        Run(read, lying, lying.size());
        lying[at] = 0x7F;
        Run(read, lying, lying.size());
      }
    }
  }
};

TEST_F(FontImportFuzzReplay, TrueTypeSeedsAndTheirVariants) {
  // numTables, the first table records' offsets and lengths, deep inside
  Replay("truetype", fuzzinput::ReadTrueTypeFont, {"outlines.ttf", "symbol.ttf"}, {4, 20, 24, 36, 40, 52, 56, 200, 300});
}

TEST_F(FontImportFuzzReplay, Type1SeedsAndTheirVariants) {
  // the two lengths, the segment lengths of the ".PFB"
  Replay("type1", fuzzinput::ReadType1Font, {"seac_subrs_div.t1in"}, {0, 4, 10, 100, 130});
}

TEST_F(FontImportFuzzReplay, BinSeedsAndTheirVariants) {
  // the glyph offsets of places 32, 65, 66 and the command bytes
  Replay("bin_font", fuzzinput::ReadBinFont, {"glyphs.bin", "lying_offset_cut.bin"}, {1024 + 128, 1024 + 260, 1024 + 264, 2562});
}

}  // namespace

}  // namespace font_import_fuzz_replay_test

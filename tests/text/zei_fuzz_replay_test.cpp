// Replays the seed corpus of the ".ZEI" fuzz target (fuzz/corpus/zei), plus
// cut, bit-flipped and start-scrambled variants of every seed: each run
// ends, the renderer's output stays within its bound, and the font the
// conversion leaves is whole (a rising start table that ends where the file
// ends).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fuzz/zei_inputs.h"
#include "support/fuzz_replay.h"
#include "support/host_files.h"

namespace zei_fuzz_replay_test {

namespace {

class ZeiFuzzReplay : public torvtest::TFuzzProgramReplayTest {
 protected:
  void Run(const std::vector<uint8_t>& data, size_t size) {
    plat::DeleteFileByName("FUZZ.HZE");
    const size_t rendered = fuzzinput::ReadZeiSet(data.data(), size);
    EXPECT_LE(rendered, size_t(kZeiIndexCount) * kZeiRenderLimit);
    EXPECT_FALSE(ZeiBuffer.allocated) << "the conversion gives the buffer back";
    const std::string font = torvtest::ReadHostFile(plat::HostPathOf("FUZZ.HZE"));
    ASSERT_GE(font.size(), size_t{kFontHeaderSize});
    TFontHeader h;
    std::memcpy(&h, font.data(), sizeof h);
    int32_t before = 0;
    for (int i = 0; i < kGlyphTableEntries; ++i) {
      ASSERT_GE(int32_t(h.glyphs[i].start), before) << "start of code " << i + 32;
      before = h.glyphs[i].start;
    }
    EXPECT_EQ(size_t{kFontHeaderSize} + size_t(before), font.size());
  }
};

TEST_F(ZeiFuzzReplay, SeedsAndTheirVariantsEndWithWholeFonts) {
  const auto seeds = torvtest::ReadCorpusSeeds("zei");
  ASSERT_GE(seeds.size(), 5u);
  for (const auto& [name, seed] : seeds) {
    SCOPED_TRACE(name);
    Run(seed, seed.size());
    for (size_t cut : {size_t(0), size_t(20), size_t(626), size_t(640), seed.size() - 1})
      if (cut < seed.size()) Run(seed, cut);
    const std::vector<uint8_t> flipped = torvtest::FlippedSeed(seed, {25, 11, 0x5A});
    Run(flipped, flipped.size());
    if (seed.size() >= 627) {
      std::vector<uint8_t> starts = seed;
      for (int i = 0; i <= 100; ++i) starts[size_t(25 + 6 * i)] = uint8_t(i * 37);  // starts that rise and fall
      Run(starts, starts.size());
      std::vector<uint8_t> zeroLengths = seed;
      for (size_t i = 627; i < zeroLengths.size(); i += 10) zeroLengths[i] = 0;
      Run(zeroLengths, zeroLengths.size());
    }
  }
}

// What each seed stands for.
TEST_F(ZeiFuzzReplay, TheSeedsShowTheirCases) {
  const auto seeds = torvtest::ReadCorpusSeeds("zei");
  auto seed = [&seeds](const std::string& name) {
    for (const auto& [n, bytes] : seeds)
      if (n == name) return bytes;
    ADD_FAILURE() << name;
    return std::vector<uint8_t>{};
  };
  auto load = [](const std::vector<uint8_t>& bytes) {
    fuzzinput::WriteInput("SEED.ZEI", bytes.data(), bytes.size());
    LoadZeiFile("SEED.ZEI");
  };
  load(seed("letters.zei"));
  for (int i : {33, 34, 35, 59, 96}) EXPECT_TRUE(ZeiHasGlyph(i)) << i;
  load(seed("lying_starts.zei"));
  EXPECT_TRUE(ZeiHasGlyph(0));
  EXPECT_FALSE(ZeiHasGlyph(1)) << "its end runs backwards";
  EXPECT_FALSE(ZeiHasGlyph(50));
  load(seed("over_50000.zei"));
  EXPECT_FALSE(ZeiHasGlyph(33)) << "its end lies beyond the 50000 bytes read";
  FreeZeiBuffer();
  const std::vector<uint8_t> name = seed("project_name.zei");
  EXPECT_TRUE(IsZeiProjectFileName(std::string(name.begin(), name.end())));
}

}  // namespace

}  // namespace zei_fuzz_replay_test

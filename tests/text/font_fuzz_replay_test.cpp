// Replays the seed corpus of the font file fuzz target (fuzz/corpus/font_file),
// plus cut, bit-flipped and start-table-scrambled variants of every seed:
// each run ends, the rendered output holds whole records and no number that
// is not finite.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "fuzz/font_file_inputs.h"
#include "text/glyph_direction.h"
#include "text/glyph_view.h"
#include "support/fuzz_replay.h"
#include "support/host_files.h"

namespace font_fuzz_replay_test {

namespace {

class FontFileFuzzReplay : public torvtest::TFuzzReplayTest {
 protected:
  bool Run(const std::vector<uint8_t>& data, size_t size) {
    plat::DeleteFileByName("FUZZOUT.TMP");
    const bool read = fuzzinput::ReadFontFile(data.data(), size);
    EXPECT_TRUE(fuzzinput::EditedFontSound) << "the editor left a sound font unsound";
    const std::string out = torvtest::ReadHostFile(plat::HostPathOf("FUZZOUT.TMP"));
    EXPECT_EQ(0u, out.size() % 13);
    for (size_t i = 0; i + 13 <= out.size(); i += 13) {
      float xy[2];
      std::memcpy(xy, out.data() + i + 1, 8);
      if (!std::isfinite(xy[0]) || !std::isfinite(xy[1])) {
        ADD_FAILURE() << "a record that is no number at " << i;
        break;
      }
    }
    return read;
  }
};

TEST_F(FontFileFuzzReplay, SeedsAndTheirVariantsRenderWholeRecords) {
  const auto seeds = torvtest::ReadCorpusSeeds("font_file");
  ASSERT_GE(seeds.size(), 3u);
  for (const auto& [name, seed] : seeds) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(Run(seed, seed.size())) << "the seed rendered nothing";
    for (size_t cut : {size_t(100), size_t(1661), seed.size() - 1}) {
      if (cut < seed.size()) Run(seed, cut);
    }
    const std::vector<uint8_t> flipped = torvtest::FlippedSeed(seed, {1661, 5, 0x5A});
    Run(flipped, flipped.size());
    std::vector<uint8_t> scrambled = seed;
    for (size_t i = 48; i < 1398; i += 11) scrambled[i] ^= 0xC3;
    Run(scrambled, scrambled.size());
  }
}

// The editor's road over the wound seed: the 'O' wound the wrong way is
// stored corrected, and the glyph of 1200 records is stored whole.
TEST_F(FontFileFuzzReplay, TheEditorsRoadCorrectsTheWoundSeed) {
  const auto seeds = torvtest::ReadCorpusSeeds("font_file");
  const std::vector<uint8_t>* wound = nullptr;
  for (const auto& [name, seed] : seeds)
    if (name == "wound_glyphs.hze") wound = &seed;
  ASSERT_NE(wound, nullptr);
  ASSERT_TRUE(Run(*wound, wound->size()));
  FreeLoadedFont();
  LoadFontFile("FUZZ.HZE");
  ASSERT_TRUE(HasGlyph('O'));
  DecodeGlyphToVectorFile("FUZZGLY.TMP", 'O');
  const std::vector<TVectorRecord> o = ReadGlyphRecords("FUZZGLY.TMP");
  EXPECT_EQ(o.size(), 10u);
  EXPECT_EQ(JudgeGlyphContours(o), (std::vector<uint8_t>{0, 0}));
  DecodeGlyphToVectorFile("FUZZGLY.TMP", 'L');
  EXPECT_EQ(ReadGlyphRecords("FUZZGLY.TMP").size(), 1200u);
  FreeLoadedFont();
}

}  // namespace

}  // namespace font_fuzz_replay_test

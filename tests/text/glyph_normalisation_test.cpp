// Glyph normalisation of whole fonts, and the ".LZ1" import of a built font
// normalised and compared with the font the build made from the same glyphs.
#include "text/glyph_normalisation.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "frame/messages.h"
#include "platform/files.h"
#include "platform/script.h"
#include "font_bytes.h"
#include "font_folder.h"
#include "support/record_folder.h"
#include "text/font_file.h"
#include "text/lz1_reader.h"

namespace glyph_normalisation_test {

namespace {

namespace fs = std::filesystem;
using torvtest::ReadHostFile;
using torvtest::WriteHostFile;
using texttest::RawBytes;
using texttest::Rec;

constexpr double kPi = 3.14159265358979323846;

const std::string kPairTable = texttest::PatternPairTable(13, 241, 100);

// A font of the given glyphs, every width 5.00 unless given, blank blankWidth.
std::string MakeFont(const std::map<int, std::vector<TVectorRecord>>& glyphs, uint16_t blankWidth, bool pairTable) {
  BuildDefaultFontHeader();
  return texttest::FontBytes(
      FontHeader, glyphs, [&](int ch, uint16_t& width) { width = ch == 32 ? blankWidth : 500; },
      pairTable ? kPairTable : "");
}

void ExpectNear(const std::vector<TVectorRecord>& want, const std::vector<TVectorRecord>& got, double tolerance,
                const std::string& what) {
  ASSERT_EQ(want.size(), got.size()) << what;
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(want[i].type, got[i].type) << what << " " << i;
    EXPECT_NEAR(float(want[i].x), float(got[i].x), tolerance) << what << " " << i;
    EXPECT_NEAR(float(want[i].y), float(got[i].y), tolerance) << what << " " << i;
    EXPECT_NEAR(float(want[i].z), float(got[i].z), tolerance) << what << " " << i;
  }
}

class NormalisationTest : public texttest::FontFolderTest {
 protected:
  void Normalise(const std::string& name, const std::string& bytes) {
    WriteHostFile(Host(name), bytes);
    TFontEditorState state;
    state.name = name;
    state.valid = 1;
    NormalizeFontGlyphs(1, state);
  }
  std::vector<TVectorRecord> Glyph(int ch) {
    DecodeGlyphToVectorFile("G.TMP", ch);
    return Read("G.TMP");
  }
  uint16_t Width(int ch) const { return FontHeader.glyphs[ch - 32].width; }
  std::string Transcript() { return ReadHostFile(Host("transcript.txt")); }
};

TEST_F(NormalisationTest, GlyphsStartAtZeroAndTakeTheWidthOfTheirOutline) {
  const float sweep = static_cast<float>(kPi);
  Normalise("N.HZE",
            MakeFont({{'A', {Rec(11, 0.8f, 0.0f), Rec(10, 5.3f, 0.0f), Rec(10, 3.0f, 7.0f)}},
                      // a half circle of radius 2 from (0, 0) over the top to (-4, 0)
                      {'O', {Rec(11, 0.0f, 0.0f), Rec(13, 2.0f, 0.0f, sweep)}},
                      // x(t) = 12 t (1 - t), sampled at t = 0.2 .. 1: the control points do not count
                      {'U', {Rec(11, 0.0f, 0.0f), Rec(14, 4.0f, 2.0f), Rec(15, 4.0f, 4.0f), Rec(16, 0.0f, 6.0f)}},
                      {'B', {Rec(10, 2.0f, 2.0f)}}},
                     300, false));
  EXPECT_FALSE(fs::exists(Host("N.HLP")));
  EXPECT_EQ(Width('A'), 450);
  ExpectNear({Rec(11, 0.0f, 0.0f), Rec(10, 4.5f, 0.0f), Rec(10, 2.2f, 7.0f)}, Glyph('A'), 1e-5, "A");
  EXPECT_EQ(Width('O'), 400);
  ExpectNear({Rec(11, 4.0f, 0.0f), Rec(13, 2.0f, 0.0f, sweep)}, Glyph('O'), 1e-5, "O");
  EXPECT_EQ(Width('U'), 288);
  ExpectNear({Rec(11, 0.0f, 0.0f), Rec(14, 4.0f, 2.0f), Rec(15, 4.0f, 4.0f), Rec(16, 0.0f, 6.0f)}, Glyph('U'), 1e-5,
             "U");
  // One record is no outline: dropped, width 0.
  EXPECT_FALSE(HasGlyph('B'));
  EXPECT_EQ(Width('B'), 0);
  // Codes without a glyph keep their width; the blank of 3.00 its own.
  EXPECT_EQ(Width('C'), 500);
  EXPECT_EQ(Width(' '), 300);
  EXPECT_TRUE(IsGlyphTableSound());
}

TEST_F(NormalisationTest, SplinesBendAwayFromTheReflectedOpeningPoint) {
  // The opening point (1, 1) reflected through (0, 0) sends the curve off to
  // the right: it bulges to x = 0.102 and nothing lies left of 0.
  Normalise("S.HZE", MakeFont({{'S', {Rec(11, 0.0f, 0.0f), Rec(17, 1.0f, 1.0f), Rec(18, 0.0f, 1.0f),
                                      Rec(18, 0.0f, 2.0f), Rec(17, 0.0f, 3.0f)}}},
                              300, false));
  EXPECT_EQ(Width('S'), 10);
  const std::vector<TVectorRecord> s = Glyph('S');
  ASSERT_FALSE(s.empty());
  EXPECT_EQ(float(s[0].x), 0.0f);
}

TEST_F(NormalisationTest, ANarrowBlankTakesTheWidthOfE) {
  const struct {
    uint16_t blank, want;
  } cases[] = {{100, 325}, {0, 325}, {101, 101}, {300, 300}};
  for (const auto& c : cases) {
    FreeLoadedFont();
    Normalise("B.HZE", MakeFont({{'E', {Rec(11, 1.0f, 0.0f), Rec(10, 4.25f, 0.0f)}}}, c.blank, false));
    EXPECT_EQ(Width(' '), c.want) << c.blank;
    EXPECT_EQ(Width('E'), 325);
    EXPECT_EQ(GetGlyphWidth(' '), c.want / 100.0);  // the cache holds the new header
  }
}

TEST_F(NormalisationTest, ThePairTableStaysWithTheFont) {
  Normalise("K.HZE", MakeFont({{'A', {Rec(11, 1.0f, 0.0f), Rec(10, 2.0f, 0.0f)}}}, 300, true));
  const std::string font = ReadHostFile(Host("K.HZE"));
  ASSERT_EQ(font.size(), size_t{kFontHeaderSize} + 18 + kKerningPairTableSize);
  EXPECT_EQ(font.substr(kFontHeaderSize + 18), kPairTable);
  ASSERT_TRUE(KerningTables);
  EXPECT_EQ(KerningTables->inUse, 1);
  EXPECT_EQ(std::memcmp(KerningTables->pairs, kPairTable.data(), kKerningPairTableSize), 0);
}

TEST_F(NormalisationTest, WithoutAChosenFontNothingIsDone) {
  WriteHostFile(Host("N.HZE"), MakeFont({{'A', {Rec(11, 1.0f, 0.0f), Rec(10, 2.0f, 0.0f)}}}, 300, false));
  const std::string before = ReadHostFile(Host("N.HZE"));
  for (const auto& [name, valid] : {std::pair<std::string, uint8_t>{"N.HZE", 255}, {"", 1}}) {
    TFontEditorState state;
    state.name = name;
    state.valid = valid;
    NormalizeFontGlyphs(1, state);
  }
  EXPECT_EQ(ReadHostFile(Host("N.HZE")), before);
  const std::string t = Transcript();
  EXPECT_NE(t.find("Kein Zeichensatz"), t.rfind("Kein Zeichensatz")) << t;  // shown twice
}

// The normalised font is written beside the font under its whole name with
// ".$$$" appended, never under a name a font can bear itself: a font called
// "H.HLP" (once the name of the copy) is normalised like any other.
TEST_F(NormalisationTest, AFontNamedLikeTheOldCopyIsNormalisedToo) {
  const std::string font = MakeFont({{'A', {Rec(11, 1.0f, 0.0f), Rec(10, 2.0f, 0.0f)}}}, 300, false);
  Normalise("H.HLP", font);
  EXPECT_NE(ReadHostFile(Host("H.HLP")), font);
  EXPECT_FALSE(std::filesystem::exists(Host("H.HLP.$$$")));
  EXPECT_EQ(Transcript().find("Neuer Zeichensatz nicht geschrieben"), std::string::npos) << Transcript();
}

TEST_F(NormalisationTest, AnImportedLz1GivesTheGlyphsOfTheBuiltFont) {
  const fs::path build(TORV_BINARY_DIR);
  ASSERT_TRUE(fs::exists(build / "data/lz1/G1500010.LZ1"));
  fs::copy_file(build / "G1500010.HZE", Host("REF.HZE"));
  fs::create_directory(Host("lz1"));
  fs::copy_file(build / "data/lz1/G1500010.LZ1", Host("lz1/G1500010.LZ1"));

  LoadFontFile("REF.HZE");
  std::map<int, std::vector<TVectorRecord>> reference;
  std::map<int, uint16_t> widths;
  for (int ch = 32; ch <= 255; ++ch) {
    reference[ch] = Glyph(ch);
    widths[ch] = Width(ch);
  }
  ASSERT_GT(reference['A'].size(), 2u);

  TFontEditorState state;
  state.name = plat::DosPathOf(Host("lz1/G1500010.LZ1"));
  ImportLz1CharacterSet(state);
  ASSERT_EQ(state.name, "G1500010.HZE");
  NormalizeFontGlyphs(1, state);
  ASSERT_EQ(CachedFontName, "G1500010.HZE");
  for (int ch = 32; ch <= 255; ++ch) {
    ExpectNear(reference[ch], Glyph(ch), 1e-4, "code " + std::to_string(ch));
    EXPECT_EQ(Width(ch), widths[ch]) << ch;
  }
}

}  // namespace

}  // namespace glyph_normalisation_test

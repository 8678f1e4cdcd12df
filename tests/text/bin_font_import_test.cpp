// ".BIN" character sets into ".HZE" fonts: the byte coding of points and
// arcs, the two variants, the shift to x = 0, and files whose offsets and
// glyphs lie past their end.
#include "text/bin_font_import.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "font_folder.h"
#include "frame/messages.h"
#include "frame/math_constants.h"
#include "imported_font_bytes.h"
#include "platform/files.h"
#include "support/host_files.h"
#include "support/transcript_checks.h"

namespace bin_font_import_test {

namespace {

using importtest::OpsOf;
using importtest::TFontOp;
using torvtest::ReadHostFile;
using torvtest::WriteHostFile;

// Two data bytes of a point value in raw units (bit 13 the sign).
std::vector<uint8_t> PointValue(int raw) {
  // Sign and magnitude, split into two 7-bit halves, high half first. For -1200 the value is 1200
  // | 8192 = 9392, giving the bytes 73 and 48 (73 * 128 + 48). The magnitude must stay below 8192,
  // or it runs into the sign bit.
  const int v = raw < 0 ? (-raw) | 8192 : raw;
  return {uint8_t((v >> 7) & 127), uint8_t(v & 127)};
}

// Image of a ".BIN" file that grows as glyphs are added: 2560 zero bytes in front, with the table
// of 4-byte offsets from byte 1024 on, then the glyphs in the order of the calls. A position never
// set keeps offset 0 and so has no glyph.
struct TBinFile {
  std::vector<uint8_t> bytes = std::vector<uint8_t>(2560, 0);
  void Glyph(int position, const std::vector<uint8_t>& commands) {
    // Taken before the 'N' is appended, so the offset leads to the first command behind it: the
    // first glyph gets 1, which is byte 2561.
    const int32_t offset = int32_t(bytes.size()) - 2560 + 1;  // offsets count from 2560; 0 means none
    bytes.push_back('N');
    std::memcpy(&bytes[size_t(1024 + 4 * position)], &offset, 4);
    bytes.insert(bytes.end(), commands.begin(), commands.end());
  }
  // Changes the table entry alone and adds no bytes, so a test can point a position anywhere.
  void Offset(int position, int32_t offset) { std::memcpy(&bytes[size_t(1024 + 4 * position)], &offset, 4); }
  std::string Text() const { return std::string(bytes.begin(), bytes.end()); }
};

// A command of five bytes: the letter, then x and y of two bytes each.
std::vector<uint8_t> Cmd(char c, int x, int y) {
  std::vector<uint8_t> b{uint8_t(c)};
  for (uint8_t v : PointValue(x)) b.push_back(v);
  for (uint8_t v : PointValue(y)) b.push_back(v);
  return b;
}

std::vector<uint8_t> Join(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

class BinFontImportTest : public texttest::FontFolderTest {
 protected:
  // name goes in as the source file and comes back as the path of the font when the conversion
  // succeeds; after a failure it still names the source.
  bool Convert(const TBinFile& f, uint8_t variant, std::string& name) {
    WriteHostFile(Host("CHARS.BIN"), f.Text());
    name = "CHARS.BIN";
    return ConvertBinFontFile(variant, name);
  }
};

TEST_F(BinFontImportTest, PointsAndArcsDecodeFromTheirBytes) {
  // The expected values follow from 7 bits per byte: 0x7F 0x7F is 16383, sign bit 8192 plus 8191.
  // An arc holds three values of three bytes, so its sign is bit 20: 0x40 0x00 0x01 is minus one,
  // and 0x00 0x4B 0x00 is 75 * 128 = 9600. Its record carries the radius in x, the start in y and
  // the sweep in radians in z.
  struct TCase {
    const char* title;
    std::vector<uint8_t> commands;
    TVectorRecord want;
  } cases[] = {
      {"x 100, y with only the sign bit", {'M', 0x00, 0x64, 0x40, 0x00}, {kRecContourStart, 100 * kBinPointUnit, 0.0f, 0}},
      {"16383 is minus 8191", {'D', 0x7F, 0x7F, 0x00, 0x01}, {kRecLinePoint, -8191 * kBinPointUnit, kBinPointUnit, 0}},
      {"arc: start 0, sweep minus one unit, radius 9600",
       {'W', 0x00, 0x00, 0x00, 0x40, 0x00, 0x01, 0x00, 0x4B, 0x00},
       {kRecArc, 9600 * kBinRadiusUnit, 0.0f, float(-0.0003448 * kPi / 180.0)}},
      {"data bytes count with their low 7 bits", {'M', 0x80, 0xE4, 0xC0, 0x80}, {kRecContourStart, 100 * kBinPointUnit, 0.0f, 0}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.title);
    TBinFile f;
    f.Glyph(65, c.commands);
    float blank = -1;
    // Decoding alone leaves x where the file has it, hence the negative x expected above; the
    // shift to 0 shows only in a converted font.
    const std::vector<TVectorRecord> r = DecodeBinGlyph(f.bytes, 65, blank);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].type, c.want.type);
    EXPECT_FLOAT_EQ(r[0].x, c.want.x);
    EXPECT_FLOAT_EQ(r[0].y, c.want.y);
    EXPECT_FLOAT_EQ(r[0].z, c.want.z);
  }
}

TEST_F(BinFontImportTest, GlyphsStartAtZeroAndTheBlankTakesItsEndWidth) {
  TBinFile f;
  // The leftmost x is -1200, so all points move right by 1200 and the line ends at 600 + 1200 =
  // 1800. The width is 1800 units as well, although the end command says 0.
  f.Glyph(65, Join({Cmd('M', -1200, 0), Cmd('D', 600, 300), Cmd('E', 0, 0)}));
  f.Glyph(32, Join({Cmd('E', 1800, 0)}));
  f.Glyph(34, Join({Cmd('M', 0, 0), Cmd('D', 600, 0)}));  // the double quote's place gives no glyph
  std::string name;
  ASSERT_TRUE(Convert(f, 0, name));
  EXPECT_EQ(name, plat::CurrentFolder() + "CHARS.HZE");
  const std::string font = ReadHostFile(Host("CHARS.HZE"));
  const std::vector<TFontOp> a = OpsOf(font, 'A');
  ASSERT_EQ(a.size(), 2u);
  EXPECT_EQ(a[0].op, 126);
  EXPECT_FLOAT_EQ(a[0].f[0], 0.0f) << "shifted right by its leftmost x";
  EXPECT_EQ(a[1].op, 127);
  EXPECT_NEAR(a[1].f[0], 1800 * kBinPointUnit, 1e-5);
  EXPECT_NEAR(a[1].f[1], 300 * kBinPointUnit, 1e-5);
  const TFontHeader h = importtest::HeaderOf(font);
  EXPECT_EQ(h.glyphs['A' - 32].width, uint16_t(std::nearbyint(1800 * kBinPointUnit * 100)));
  EXPECT_EQ(h.glyphs[0].width, uint16_t(std::nearbyint(1800 * kBinPointUnit * 100)));
  EXPECT_TRUE(OpsOf(font, 34).empty());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(h.fontName + 1), h.fontName[0]), "KeinName");
  EXPECT_EQ(CachedFontName, "CHARS.HZE");
}

TEST_F(BinFontImportTest, VariantOneTakesTheFirstPlacesForCodes32To63Only) {
  TBinFile f;
  // Each glyph carries its own position as the y of its second point, so the font shows which
  // place a code was taken from: code 32 from place 0, code 63 from place 31.
  for (int p = 0; p < 256; ++p) f.Glyph(p, Join({Cmd('M', 0, 0), Cmd('D', 600, p), Cmd('E', 0, 0)}));
  std::string name;
  ASSERT_TRUE(Convert(f, 1, name));
  const std::string font = ReadHostFile(Host("CHARS.HZE"));
  for (int ch = 32; ch <= 255; ++ch) {
    const std::vector<TFontOp> ops = OpsOf(font, ch);
    // Stops the test on a wrong count, since ops[1] is read next.
    ASSERT_EQ(ops.size(), ch <= 63 ? 2u : 0u) << ch;
    if (ch <= 63) {
      EXPECT_NEAR(ops[1].f[1], (ch - 32) * kBinPointUnit, 1e-6) << ch;
    }
  }
}

TEST_F(BinFontImportTest, OffsetsAndGlyphsPastTheEndStayInTheFile) {
  TBinFile f;
  f.Glyph(65, Join({Cmd('M', 0, 0), Cmd('D', 600, 0)}));
  // Adding the 2560 bytes in front to this offset would overflow 32 bits.
  f.Offset(66, INT_MAX);
  // A negative offset leads in front of the glyph data, to byte 2555.
  f.Offset(67, -5);
  f.Offset(68, int32_t(f.bytes.size()) - 2560);  // exactly at the end
  f.Glyph(69, {'M', 0x01, 0x02});                  // a point cut off by the end
  std::string name;
  ASSERT_TRUE(Convert(f, 0, name));
  const std::string font = ReadHostFile(Host("CHARS.HZE"));
  EXPECT_EQ(OpsOf(font, 65).size(), 2u);
  for (int ch : {66, 67, 68, 69}) EXPECT_TRUE(OpsOf(font, ch).empty()) << ch;
  // A file shorter than its offset table has no glyphs at all.
  WriteHostFile(Host("SHORT.BIN"), std::string(1500, 'M'));
  name = "SHORT.BIN";
  // 1500 bytes end inside the offset table, which runs from 1024 to 2048. The conversion still
  // succeeds and writes a font of the header alone.
  ASSERT_TRUE(ConvertBinFontFile(0, name));
  EXPECT_EQ(ReadHostFile(Host("SHORT.HZE")).size(), size_t(kFontHeaderSize));
}

TEST_F(BinFontImportTest, AFullDiskOrAMissingFileKeepsTheOldFont) {
  WriteHostFile(Host("CHARS.HZE"), "old");
  TBinFile f;
  f.Glyph(65, Join({Cmd('M', 0, 0), Cmd('D', 600, 0)}));
  std::string name;
  // Too little even for the font header, so the write fails part way.
  plat::gDiskBytesLeft = 100;
  EXPECT_FALSE(Convert(f, 0, name));
  // Reset before the second conversion, so that its failure comes from the missing file and not
  // from the disk limit.
  plat::gDiskBytesLeft = -1;
  EXPECT_EQ(name, "CHARS.BIN");
  EXPECT_EQ(ReadHostFile(Host("CHARS.HZE")), "old");
  EXPECT_FALSE(std::filesystem::exists(Host("CHARS.HZE.$$$")));
  name = "NONE.BIN";
  EXPECT_FALSE(ConvertBinFontFile(0, name));
  EXPECT_EQ(ReadHostFile(Host("CHARS.HZE")), "old");
  // One box each: the full disk names the font and the cause; the missing
  // file is message 28.
  const std::string transcript = ReadHostFile(Host("transcript.txt"));
  EXPECT_EQ(torvtest::MessageBoxCount(transcript), 2) << transcript;
  for (int16_t message : {4121, 28}) {
    std::string text = GetMessageText(message, -39);
    text = text.substr(0, text.find_first_of("\x80\x81\x84\x94"));  // the ASCII start of the text
    EXPECT_NE(transcript.find(text), std::string::npos) << message << ": " << transcript;
  }
  // The transcript writes a line break as a backslash and an n, so this finds the font's name at
  // the end of a line in the box.
  EXPECT_NE(transcript.find("CHARS.HZE\\n"), std::string::npos) << transcript;
}

}  // namespace

}  // namespace bin_font_import_test

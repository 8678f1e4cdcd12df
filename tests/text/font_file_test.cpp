// The font file: its header, the cache, the glyph code and its checks.
#include "text/font_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "font_bytes.h"
#include "frame/defaults.h"
#include "platform/files.h"
#include "support/arc_sampler_settings.h"
#include "support/record_folder.h"

namespace font_file_test {

namespace {

using torvtest::ReadHostFile;
using torvtest::WriteHostFile;
using texttest::RawBytes;
using texttest::Rec;

// Glyph code of one operation with short coordinates.
std::string ShortOp(uint8_t op, int16_t x, int16_t y) {
  // Coordinates are signed 16-bit hundredths of a unit, so ShortOp(10, 100, 0) decodes to a type
  // 10 record at (1, 0). One operation takes 5 bytes: the code byte, then x and y.
  std::string s(1, static_cast<char>(op));
  s += RawBytes(&x, 2) + RawBytes(&y, 2);
  return s;
}
// The same layout with two 4-byte floats takes 9 bytes and needs no scaling, so a coordinate comes
// back bit for bit.
std::string FloatOp(uint8_t op, float x, float y) {
  return std::string(1, static_cast<char>(op)) + RawBytes(&x, 4) + RawBytes(&y, 4);
}

// A font file: default header, the glyphs in code order, widths of 5 units,
// and a pair table filled with a pattern when asked.
std::string MakeFont(const std::map<int, std::string>& glyphs, bool pairTable) {
  // This overwrites the global FontHeader, so a test has to build its file before it loads the
  // font it wants to examine.
  BuildDefaultFontHeader();
  return texttest::FontBytes(FontHeader, glyphs, [](int, uint16_t& width) { width = 500; },
                             pairTable ? texttest::PatternPairTable(7, 251, 120) : "");
}

// The size check must be an ASSERT because it ends the helper before the loop could index past the
// shorter vector. It does not end the calling test. Values are compared exactly, without a
// tolerance.
void ExpectSameRecords(const std::vector<TVectorRecord>& want, const std::vector<TVectorRecord>& got) {
  ASSERT_EQ(want.size(), got.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(want[i].type, got[i].type) << i;
    const float w[3] = {want[i].x, want[i].y, want[i].z}, g[3] = {got[i].x, got[i].y, got[i].z};
    for (int k = 0; k < 3; ++k) EXPECT_EQ(w[k], g[k]) << i << " " << k;
  }
}

class FontFileTest : public torvtest::RecordFolderTest {
 protected:
  void SetUp() override {
    RecordFolderTest::SetUp();
    InitFontCache();
  }
  // The disk limit is lifted first. A test that stops at an ASSERT still passes through here, so
  // its limit cannot reach the next test.
  void TearDown() override {
    plat::gDiskBytesLeft = -1;
    FreeLoadedFont();
    RecordFolderTest::TearDown();
  }
  void Put(const std::string& name, const std::string& bytes) { WriteHostFile(Host(name), bytes); }
};

// Byte 0 is the exponent with a bias of 129, the top bit of byte 5 is the sign, and the bits below
// it start the fraction. For 10 = 1.25 * 2^3 the exponent byte is 129 + 3 = 0x84 and the fraction
// 0.25 gives 0x20 in byte 5. An exponent byte of 0 means zero.
TEST(Real48, KnownPatternsAndRoundTrip) {
  struct TCase {
    double value;
    uint8_t bytes[6];
  };
  const TCase cases[] = {
      {1.0, {0x81, 0, 0, 0, 0, 0}},
      {-2.0, {0x82, 0, 0, 0, 0, 0x80}},
      {10.0, {0x84, 0, 0, 0, 0, 0x20}},
      {0.5, {0x80, 0, 0, 0, 0, 0}},
      {0.0, {0, 0, 0, 0, 0, 0}},
  };
  for (const TCase& c : cases) {
    uint8_t b[6];
    DoubleToReal48(c.value, b);
    EXPECT_EQ(0, std::memcmp(b, c.bytes, 6)) << c.value;
    EXPECT_EQ(c.value, Real48ToDouble(c.bytes));
  }
  // The format keeps 40 significant bits, a relative step of about 2e-12, so a bound of 1e-11
  // allows for rounding but would still catch a lost low byte.
  for (double v : {180900000.0, 1.0 / 180900000.0, -3.14159265358979, 1e-30, 6.5e30}) {
    uint8_t b[6];
    DoubleToReal48(v, b);
    EXPECT_NEAR(Real48ToDouble(b), v, std::fabs(v) * 1e-11) << v;
  }
  // Real48 has no codes for NaN or infinity. NaN is stored as zero, a value too large becomes a
  // finite number near the top of the range, and one too small becomes zero.
  uint8_t b[6];
  DoubleToReal48(std::nan(""), b);
  EXPECT_EQ(0.0, Real48ToDouble(b));
  DoubleToReal48(1e300, b);
  EXPECT_TRUE(std::isfinite(Real48ToDouble(b)));
  EXPECT_GT(Real48ToDouble(b), 1e38);
  DoubleToReal48(1e-300, b);
  EXPECT_EQ(0.0, Real48ToDouble(b));
}

TEST(FontHeaderTest, DefaultHeader) {
  BuildDefaultFontHeader();
  const uint8_t* raw = reinterpret_cast<const uint8_t*>(&FontHeader);
  // Names in the header are Pascal strings with the length byte in front: 7 and then seven
  // characters, so 8 bytes are compared.
  EXPECT_EQ(std::string("\x07Mar-vek", 8), RawBytes(raw, 8));
  EXPECT_EQ(180900000.0, Real48ToDouble(FontHeader.value8));
  EXPECT_NEAR(1.0 / 180900000.0, Real48ToDouble(FontHeader.value1655), 1e-19);
  EXPECT_EQ(1, raw[14]);
  EXPECT_EQ(std::string("\x08KeinName"), RawBytes(raw + 15, 9));
  // The glyph table starts at byte 48 with 6 bytes per entry. All zeros there means that every
  // glyph starts and ends at 0 and so is empty.
  for (int i = 48; i < 1655; ++i) ASSERT_EQ(0, raw[i]) << i;
}

// An empty name stands for the default font. A missing .HZE font is created on disk as a bare
// header, while a missing file with another extension is not created and leaves no font cached.
TEST_F(FontFileTest, MissingFontsByExtension) {
  LoadFontFile("");
  EXPECT_EQ("G1500010.HZE", CachedFontName);
  EXPECT_EQ(static_cast<size_t>(kFontHeaderSize), Bytes("G1500010.HZE").size());

  // Only the file name is kept from a path, both for the cache and for the file that is created.
  LoadFontFile("C:\\X\\NEU.HZE");
  EXPECT_EQ("NEU.HZE", CachedFontName);
  BuildDefaultFontHeader();
  EXPECT_TRUE(RawBytes(&FontHeader, sizeof FontHeader) == Bytes("NEU.HZE"));
  EXPECT_FALSE(HasGlyph('A'));

  LoadFontFile("NEU.ABC");
  EXPECT_EQ("", CachedFontName);
  EXPECT_FALSE(plat::FileExists("NEU.ABC"));
}

// The file is deleted between the two loads. A second read would find it missing and create an
// empty .HZE font, so both the surviving glyph and the still missing file show that the cache
// answered.
TEST_F(FontFileTest, LoadingTheCachedNameReadsNothing) {
  Put("A.HZE", MakeFont({{'A', ShortOp(11, 0, 0) + ShortOp(10, 100, 0)}}, false));
  LoadFontFile("A.HZE");
  ASSERT_TRUE(HasGlyph('A'));
  std::remove(Host("A.HZE").c_str());
  LoadFontFile("A.HZE");
  EXPECT_TRUE(HasGlyph('A'));
  EXPECT_FALSE(plat::FileExists("A.HZE"));
}

// An existing file that is too short is not treated like a missing one: it must not be overwritten
// with a default header.
TEST_F(FontFileTest, FileShorterThanTheHeaderLoadsNothingAndStays) {
  const std::string shortFile(100, 'x');
  Put("KURZ.HZE", shortFile);
  LoadFontFile("KURZ.HZE");
  EXPECT_EQ("", CachedFontName);
  EXPECT_EQ(shortFile, Bytes("KURZ.HZE"));
}

// A glyph runs from its own start to the start of the next entry, and each one here is 10 bytes
// long. With the changed table B runs from 10 to 100000, past the 40 bytes of code, and C from
// 100000 back to 30. D still runs from 30 to 40 and stays usable.
TEST_F(FontFileTest, LyingStartTableGivesNoGlyph) {
  const std::string a = ShortOp(11, 0, 0) + ShortOp(10, 100, 0);
  std::string file = MakeFont({{'A', a}, {'B', a}, {'C', a}, {'D', a}}, false);
  TFontHeader h;
  std::memcpy(&h, file.data(), sizeof h);
  h.glyphs['A' - 32].start = -3;                  // before the glyph code
  h.glyphs['C' - 32].start = 100000;              // past the file; B's end as well
  std::memcpy(file.data(), &h, sizeof h);
  Put("L.HZE", file);
  LoadFontFile("L.HZE");
  EXPECT_FALSE(HasGlyph('A'));
  EXPECT_FALSE(HasGlyph('B'));
  EXPECT_FALSE(HasGlyph('C'));  // its end lies before its start
  EXPECT_TRUE(HasGlyph('D'));
  EXPECT_FALSE(HasGlyph(31));
  DecodeGlyphToVectorFile("G.TMP", 'C');
  EXPECT_TRUE(Read("G.TMP").empty());
  DecodeGlyphToVectorFile("G.TMP", 'D');
  EXPECT_EQ(2u, Read("G.TMP").size());

  // A size word beyond the file: only glyphs inside the file are read.
  h.glyphs['A' - 32].start = 0;
  h.glyphs['C' - 32].start = 10;
  // The entry after code 255 holds the total size of the glyph code and is also where glyph 255
  // ends. Raising it from 40 to 5000 therefore makes 255 unusable and the table unsound, but
  // leaves A readable.
  h.glyphs[256 - 32].start = 5000;
  std::memcpy(file.data(), &h, sizeof h);
  Put("M.HZE", file);
  LoadFontFile("M.HZE");
  EXPECT_TRUE(HasGlyph('A'));
  EXPECT_FALSE(HasGlyph(255));  // 255 runs to the lying size word
  EXPECT_FALSE(IsGlyphTableSound());
  // The damaged font is not rewritten by a glyph store.
  Write("R.TMP", {Rec(11, 0, 0)});
  StoreGlyphFromVectorFile("R.TMP", 'A');
  EXPECT_NE(0, ErrorCode);
  EXPECT_TRUE(file == Bytes("M.HZE"));
}

// While a run keeps fonts, a font switched back to comes from memory whole
// (glyph code, widths, pair table), even with its file gone; after the run
// it is read from its file again.
TEST_F(FontFileTest, KeptFontsComeBackFromMemoryUntilTheRunEnds) {
  Put("A.HZE", MakeFont({{'A', ShortOp(11, 0, 0) + ShortOp(10, 100, 0)}}, false));
  Put("B.HZE", MakeFont({{'B', ShortOp(11, 5, 5) + ShortOp(10, 5, 300) + ShortOp(10, 200, 300)}}, true));
  // Each call overwrites G.TMP, so the records are returned as a vector that later decodes cannot
  // change.
  auto decoded = [this](int ch) {
    DecodeGlyphToVectorFile("G.TMP", ch);
    return Read("G.TMP");
  };
  BeginFontKeeping();
  LoadFontFile("A.HZE");
  const std::vector<TVectorRecord> a = decoded('A');
  LoadFontFile("B.HZE");
  const std::vector<TVectorRecord> b = decoded('B');
  ASSERT_TRUE(KerningTables);
  // The bytes are copied because the table in memory changes with each font that is loaded.
  const std::string pairs = RawBytes(KerningTables->pairs, sizeof KerningTables->pairs);
  ASSERT_EQ(a.size(), 2u);
  ASSERT_EQ(b.size(), 3u);
  std::remove(Host("A.HZE").c_str());
  std::remove(Host("B.HZE").c_str());
  // The second round shows that a font taken from memory is still kept afterwards and can be
  // fetched again.
  for (int round = 0; round < 2; ++round) {
    LoadFontFile("A.HZE");
    EXPECT_EQ(CachedFontName, "A.HZE");
    EXPECT_FALSE(HasGlyph('B'));
    ExpectSameRecords(a, decoded('A'));
    LoadFontFile("B.HZE");
    EXPECT_FALSE(HasGlyph('A'));
    ExpectSameRecords(b, decoded('B'));
    ASSERT_TRUE(KerningTables);
    EXPECT_EQ(RawBytes(KerningTables->pairs, sizeof KerningTables->pairs), pairs);
  }
  // B is the current font at this point, so loading A is a real switch and not answered by the
  // name check.
  EndFontKeeping();
  LoadFontFile("A.HZE");  // gone: a new empty font of that name
  EXPECT_FALSE(HasGlyph('A'));
}

// 65535 bytes are exactly 13107 operations of 5 bytes. The larger size adds one padding byte, so
// both sizes decode to 13107 records, the second one read from the file because no buffer is held.
TEST_F(FontFileTest, GlyphCodeUpTo65535BytesIsHeldInMemory) {
  for (int size : {65535, 65536}) {
    // One glyph of lines, padded to the size with one more line op's worth of bytes.
    std::string code;
    code += ShortOp(11, 0, 0);
    while (code.size() + 5 <= static_cast<size_t>(size)) code += ShortOp(10, 1, 1);
    code += std::string(size - code.size(), '\x01');  // ends the glyph
    Put("B.HZE", MakeFont({{'W', code}}, false));
    // Both rounds use the same file name, so without this the second load would be answered from
    // the cache.
    FreeLoadedFont();
    LoadFontFile("B.HZE");
    EXPECT_EQ(size <= 65535, GlyphBufferPresent) << size;
    DecodeGlyphToVectorFile("G.TMP", 'W');
    EXPECT_EQ(1 + (size - 5) / 5, static_cast<int>(Read("G.TMP").size())) << size;
  }
}

TEST_F(FontFileTest, DecodeOfStoredRecordsIsTheIdentity) {
  std::vector<TVectorRecord> glyph = {
      Rec(11, 0.125f, -1.5f),  Rec(10, 3.3f, 2.2f),   Rec(13, 1.5f, 0.3f, -2.1f), Rec(14, 1.1f, 1.2f),
      Rec(15, 1.3f, 1.4f),     Rec(16, 1.5f, 1.6f),   Rec(17, 0.1f, 0.2f),        Rec(18, 0.7f, 0.8f),
      Rec(18, 0.9f, 1.0f),     Rec(17, 2.0f, 2.0f),   Rec(25, 4.25f, 5.5f),       Rec(26, 6.75f, 7.0f),
      Rec(128, 2.0f, 0.0f),    Rec(10, 1.0f, 1.0f),
  };
  // Long enough that 9-byte operations straddle the 2048-byte chunks.
  std::vector<TVectorRecord> big;
  // The 700 records give 6300 bytes of code. Operation 227 starts at byte 2043, so only 5 of its 9
  // bytes fit into the first chunk of 2048.
  for (int i = 0; i < 700; ++i) big.push_back(Rec(i == 0 ? 11 : 10, i * 0.37f, -i * 0.11f));
  const std::string a = ShortOp(11, 0, 0) + ShortOp(10, 100, 0);
  for (bool pairs : {true, false}) {
    Put("F.HZE", MakeFont({{'A', a}, {'C', a}}, pairs));
    // Two glyphs of 10 bytes lie between the header and the pair table, so the table starts 20
    // bytes after the header.
    const std::string pairTable = pairs ? Bytes("F.HZE").substr(kFontHeaderSize + 2 * a.size()) : "";
    FreeLoadedFont();
    LoadFontFile("F.HZE");
    // 32 and 255 are the first and last glyph codes, and B lies between two glyphs that exist.
    // Storing each of them moves the starts of the entries behind it.
    for (int ch : {32, 255, int('B')}) {
      const auto& records = ch == 'B' ? big : glyph;
      Write("R.TMP", records);
      StoreGlyphFromVectorFile("R.TMP", ch);
      ASSERT_EQ(0, ErrorCode);
      DecodeGlyphToVectorFile("G.TMP", ch);
      ExpectSameRecords(records, Read("G.TMP"));
    }
    // The other glyphs are kept and the pair table follows the new glyph code.
    for (int ch : {int('A'), int('C')}) {
      DecodeGlyphToVectorFile("G.TMP", ch);
      ExpectSameRecords({Rec(11, 0, 0), Rec(10, 1, 0)}, Read("G.TMP"));
    }
    const std::string file = Bytes("F.HZE");
    TFontHeader h;
    std::memcpy(&h, file.data(), sizeof h);
    const int32_t n = h.glyphs[256 - 32].start;
    EXPECT_EQ(file.size(), static_cast<size_t>(kFontHeaderSize + n) + pairTable.size());
    EXPECT_TRUE(pairTable == file.substr(kFontHeaderSize + n));
    EXPECT_EQ(pairs, KerningTables->inUse == 1);
    EXPECT_TRUE(IsGlyphTableSound());
    EXPECT_TRUE(plat::FileExists("F.BAK"));
    // The glyph read from the file instead of memory decodes the same.
    GlyphBufferPresent = false;
    DecodeGlyphToVectorFile("G.TMP", 'B');
    ExpectSameRecords(big, Read("G.TMP"));
  }
}

// Curves the glyph code has no operation for (an ellipse, an arc about a
// centre) are stored as the points they are drawn along, not dropped: an
// "O" drawn as a circle keeps its ring.
TEST_F(FontFileTest, CurvesWithoutAGlyphOperationAreStoredAsTheirPoints) {
  const TArcSamplerSettings arcs(20, kStartArcPointsPerRadian, 80.0f);
  const float pi = float(std::acos(-1.0));
  struct TCase {
    const char* name;
    std::vector<TVectorRecord> records;
  };
  // Both on the circle of radius 5 about (5, 5), starting at (10, 5).
  const std::vector<TCase> cases = {
      {"ellipse radii and elliptic arc", {Rec(11, 10, 5), Rec(20, 5, 5), Rec(21, 0, 2 * pi)}},
      {"arc about a centre", {Rec(11, 10, 5), Rec(19, 5, 5, 1), Rec(10, 0, 5)}},
  };
  Put("F.HZE", MakeFont({}, false));
  FreeLoadedFont();
  LoadFontFile("F.HZE");
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    Write("R.TMP", c.records);
    StoreGlyphFromVectorFile("R.TMP", 'O');
    ASSERT_EQ(0, ErrorCode);
    DecodeGlyphToVectorFile("G.TMP", 'O');
    const std::vector<TVectorRecord> got = Read("G.TMP");
    // More than eight points rules out a result in which only the start and end of the curve were
    // kept.
    ASSERT_GT(got.size(), 8u);
    float top = 0;
    for (const TVectorRecord& r : got) {
      EXPECT_TRUE(r.type == 10 || r.type == 11) << int(r.type);
      EXPECT_NEAR(std::hypot(r.x - 5.0, r.y - 5.0), 5.0, 0.01) << r.x << " " << r.y;
      top = std::max(top, float(r.y));
    }
    // The top of the circle is at y = 10. Since 5 * (1 - cos 8°) is about 0.05, some point must
    // lie within about 8 degrees of it, so the curve really runs over the top.
    EXPECT_NEAR(top, 10.0f, 0.05f);
  }
}

TEST_F(FontFileTest, AppendGlyphCodeDropsLayerRecordsAndCountsBytes) {
  Write("R.TMP", {Rec(11, 1, 2), Rec(128, 3, 0), Rec(13, 1, 2, 3), Rec(99, 0, 0)});
  plat::TPasFile out;
  plat::Assign(out, "OUT.BIN");
  plat::Rewrite(out, 1);
  // Starting at 7 shows that the count is added to and not set. The type 11 record adds 9 bytes
  // and the type 13 record 1 + 3 * 4 = 13, while types 128 and 99 add none.
  int32_t written = 7;
  AppendGlyphCode("R.TMP", out, 'A', written);
  // Code 31 lies below the first glyph, so nothing is written for it and the count stays as it is.
  AppendGlyphCode("R.TMP", out, 31, written);
  plat::Close(out);
  EXPECT_EQ(7 + 9 + 13, written);
  const float arc[3] = {1, 2, 3};
  // With float coordinates a type 11 record is written as operation 126, while type 13 keeps its
  // own number.
  EXPECT_EQ(FloatOp(126, 1, 2) + "\x0d" + RawBytes(arc, 12), Bytes("OUT.BIN"));
}

TEST_F(FontFileTest, SetGlyphWidthRewritesOnlyTheHeader) {
  Put("W.HZE", MakeFont({{'A', ShortOp(11, 0, 0) + ShortOp(10, 100, 0)}}, true));
  const std::string before = Bytes("W.HZE");
  LoadFontFile("W.HZE");
  SetGlyphWidth('A', 2.5);
  // Widths are unsigned 16-bit hundredths, so 655.35 is the largest that fits, stored as 65535.
  SetGlyphWidth(255, 655.35);
  SetGlyphWidth(31, 9.0);
  const std::string after = Bytes("W.HZE");
  ASSERT_EQ(before.size(), after.size());
  EXPECT_TRUE(before.substr(kFontHeaderSize) == after.substr(kFontHeaderSize));
  uint16_t w = 0;
  // The width is the last 2 bytes of a 6-byte entry, after the 4-byte start. For A that is byte 48
  // + 6 * 33 + 4 = 250.
  std::memcpy(&w, after.data() + 48 + 6 * ('A' - 32) + 4, 2);
  EXPECT_EQ(250, w);
  std::memcpy(&w, after.data() + 48 + 6 * 223 + 4, 2);
  EXPECT_EQ(65535, w);
  EXPECT_DOUBLE_EQ(655.35, GetGlyphWidth(255));
  EXPECT_EQ(0.0, GetGlyphWidth(31));
  // Only the two width words changed.
  int changed = 0;
  for (int i = 0; i < kFontHeaderSize; ++i) changed += before[i] != after[i];
  // Two words of 2 bytes can differ in at most 4 bytes, fewer if a byte happens to keep its value.
  EXPECT_LE(changed, 4);
}

TEST_F(FontFileTest, AFailedStoreKeepsTheFont) {
  struct TCase {
    const char* what;
    int64_t diskBytes;      // -1 no limit
    bool recordFileThere;
    bool backupKept;
  };
  // A full disk is told in its box (nothing left for the command loop); a
  // record file that cannot be read stops before anything is written.
  const TCase cases[] = {
      {"full disk", 1700, true, false},
      {"record file missing", -1, false, false},
  };
  const std::string a = ShortOp(11, 0, 0) + ShortOp(10, 100, 0);
  for (const TCase& c : cases) {
    // ErrorCode is global and would otherwise carry the result of one case into the next.
    ErrorCode = 0;
    Put("S.HZE", MakeFont({{'A', a}, {'C', a}}, true));
    std::remove(Host("S.BAK").c_str());
    std::remove(Host("R.TMP").c_str());
    const std::string before = Bytes("S.HZE");
    FreeLoadedFont();
    LoadFontFile("S.HZE");
    std::vector<TVectorRecord> records;
    // The 200 records need about 1800 bytes of glyph code, more than the 1700 bytes the first case
    // leaves, so the new font cannot be written completely.
    for (int i = 0; i < 200; ++i) records.push_back(Rec(10, float(i), 1.0f));
    if (c.recordFileThere) Write("R.TMP", records);
    // The limit is set only after the fixture files are written and lifted right after the store,
    // so that it affects nothing but the store.
    plat::gDiskBytesLeft = c.diskBytes;
    StoreGlyphFromVectorFile("R.TMP", 'B');
    plat::gDiskBytesLeft = -1;
    EXPECT_EQ(c.diskBytes < 0, ErrorCode != 0) << c.what;
    EXPECT_TRUE(before == Bytes("S.HZE")) << c.what;
    EXPECT_FALSE(plat::FileExists("S.HZE.$$$")) << c.what;
    if (c.backupKept) {
      EXPECT_TRUE(before == Bytes("S.BAK")) << c.what;
    }
    // The glyph table in memory must match the unchanged file again: B is still empty and C is
    // still where it was.
    EXPECT_FALSE(HasGlyph('B')) << c.what;
    EXPECT_TRUE(HasGlyph('C')) << c.what;
    EXPECT_EQ("S.HZE", CachedFontName) << c.what;
  }
}

// The backup name is formed by looking for the upper-case extension. F.HZE gives F.BAK, but
// klein.hze gives just BAK. Loading and storing work with either spelling.
TEST_F(FontFileTest, BackupNameNeedsTheExactExtension) {
  Put("klein.hze", MakeFont({}, false));
  LoadFontFile("klein.hze");
  ASSERT_EQ("klein.hze", CachedFontName);
  Write("R.TMP", {Rec(11, 0, 0), Rec(10, 1, 1)});
  StoreGlyphFromVectorFile("R.TMP", 'A');
  EXPECT_EQ(0, ErrorCode);
  EXPECT_TRUE(plat::FileExists("BAK"));
  EXPECT_TRUE(HasGlyph('A'));
}

// SetUp leaves the cache without a font. Each of these calls has to return without creating or
// loading one, even the reload, which must not fall back to the default font.
TEST_F(FontFileTest, NoFontLoadedChangesNothing) {
  Write("R.TMP", {Rec(11, 0, 0)});
  StoreGlyphFromVectorFile("R.TMP", 'A');
  SetGlyphWidth('A', 3);
  ReloadCurrentFont();
  DecodeGlyphToVectorFile("G.TMP", 'A');
  EXPECT_TRUE(Read("G.TMP").empty());
  EXPECT_EQ("", CachedFontName);
}

}  // namespace

namespace {

// The derived fixture adds nothing; it gives these tests their own suite name with the same folder
// and cache setup.
class KerningTableFileTest : public FontFileTest {};

TEST_F(KerningTableFileTest, SavedBehindTheGlyphCodeOnlyWhenInUse) {
  const std::string a = ShortOp(11, 0, 0) + ShortOp(10, 100, 0);
  for (bool pairs : {true, false}) {
    Put("K.HZE", MakeFont({{'A', a}}, pairs));
    const std::string before = Bytes("K.HZE");
    FreeLoadedFont();
    LoadFontFile("K.HZE");
    // The table is allocated even for a font without pairs; inUse tells whether the file had one.
    ASSERT_TRUE(KerningTables);
    EXPECT_EQ(pairs ? 1 : 0, KerningTables->inUse);
    if (pairs) {
      // Pair values are signed bytes. The cast is needed because the signedness of char depends on
      // the platform.
      EXPECT_EQ(static_cast<int8_t>(before[kFontHeaderSize + a.size() + 100]), KerningTables->pairs[100]);
    }
    // Only one entry is changed, so the saved file must match the old one up to that byte. Without
    // a pair table in use the save must not append one.
    KerningTables->pairs[100] = 42;
    SaveKerningTable();
    const std::string after = Bytes("K.HZE");
    if (pairs) {
      ASSERT_EQ(before.size(), after.size());
      EXPECT_EQ(42, after[kFontHeaderSize + a.size() + 100]);
      const size_t at = kFontHeaderSize + a.size() + 100;
      EXPECT_TRUE(before.substr(0, at) == after.substr(0, at));
    } else {
      EXPECT_TRUE(before == after);
    }
  }
}

}  // namespace

}  // namespace font_file_test

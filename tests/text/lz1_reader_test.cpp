// ".LZ1" character sets read into a new font: the table, the records, the
// widths, the new font's name and place, and damaged files.
#include "text/lz1_reader.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "frame/messages.h"
#include "platform/files.h"
#include "platform/script.h"
#include "font_bytes.h"
#include "font_folder.h"
#include "support/record_folder.h"
#include "text/font_file.h"

namespace lz1_reader_test {

namespace {

namespace fs = std::filesystem;
using torvtest::ReadHostFile;
using torvtest::WriteHostFile;
using texttest::RawBytes;
using texttest::Rec;

struct TLz1Char {
  uint16_t code;
  std::vector<TVectorRecord> records;
};

// An ".LZ1" file whose records follow one another in entry order; the entry
// count written and the entries' numbers can be overridden after the fact.
struct TLz1File {
  std::vector<TLz1Entry> entries;
  std::vector<TVectorRecord> records;
  int32_t count = -1;  // -1: the number of entries

  void Add(uint16_t code, const std::vector<TVectorRecord>& recs) {
    TLz1Entry e{};
    e.code = code;
    e.firstRecord = static_cast<int32_t>(records.size()) + 1;
    e.recordCount = static_cast<int32_t>(recs.size());
    entries.push_back(e);
    records.insert(records.end(), recs.begin(), recs.end());
  }
  std::string Bytes() const {
    const int32_t n = count < 0 ? static_cast<int32_t>(entries.size()) : count;
    std::string s = RawBytes(&n, 4);
    for (const TLz1Entry& e : entries) s += RawBytes(&e, sizeof e);
    for (const TVectorRecord& r : records) s += RawBytes(&r, sizeof r);
    return s;
  }
};

void ExpectRecords(const std::vector<TVectorRecord>& want, const std::vector<TVectorRecord>& got) {
  ASSERT_EQ(want.size(), got.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(want[i].type, got[i].type) << i;
    EXPECT_EQ(float(want[i].x), float(got[i].x)) << i;
    EXPECT_EQ(float(want[i].y), float(got[i].y)) << i;
  }
}

class Lz1ReaderTest : public texttest::FontFolderTest {
 protected:
  void SetUp() override {
    FontFolderTest::SetUp();
    fs::create_directory(Host("src"));
  }
  // Imports src/<name> and returns the editor state afterwards.
  TFontEditorState Import(const std::string& name, const std::string& bytes) {
    WriteHostFile(Host("src/" + name), bytes);
    TFontEditorState state;
    state.name = plat::DosPathOf(Host("src/" + name));
    ImportLz1CharacterSet(state);
    return state;
  }
  // The glyph of ch in the loaded font as records.
  std::vector<TVectorRecord> Glyph(int ch) {
    DecodeGlyphToVectorFile("G.TMP", ch);
    return Read("G.TMP");
  }
  int MessageBoxes(const std::string& text) {
    const std::string t = Transcript();
    int n = 0;
    for (size_t at = t.find(text); at != std::string::npos; at = t.find(text, at + 1)) ++n;
    return n;
  }
  std::string Transcript() { return ReadHostFile(Host("transcript.txt")); }
};

TEST_F(Lz1ReaderTest, GlyphsWidthsAndTheGlyphTable) {
  TLz1File f;
  f.Add('B', {Rec(11, 1.0f, 0.0f), Rec(10, 4.567f, 3.0f), Rec(10, 2.0f, 7.0f)});
  f.Add('A', {});
  f.Add('B', {Rec(11, 0.0f, 0.0f), Rec(10, 9.0f, 0.0f)});  // a second 'B' is not used
  f.Add('.', {Rec(11, 6.5f, 0.0f), Rec(10, 1.0f, 0.0f)});  // the move point counts once a line follows
  f.Add('-', {Rec(11, 8.0f, 0.0f), Rec(11, 1.0f, 0.0f), Rec(10, 2.0f, 1.0f)});  // a move alone does not
  f.Add(255, {Rec(11, 0.0f, 0.0f), Rec(10, 1.25f, 1.0f)});
  f.Add(256 + 'C', {Rec(11, 0.0f, 0.0f), Rec(10, 5.0f, 1.0f)});  // codes above 255 match nothing
  const TFontEditorState state = Import("Fix.LZ1", f.Bytes());
  ASSERT_EQ(state.name, "Fix.HZE");
  ASSERT_EQ(CachedFontName, "Fix.HZE");

  struct TCase {
    int ch;
    uint16_t width;
    bool glyph;
  } cases[] = {{' ', 300, false}, {'A', 0, false}, {'B', 457, true}, {'C', 0, false},
               {'.', 650, true},  {'-', 200, true}, {255, 125, true}};
  for (const TCase& c : cases) {
    EXPECT_EQ(FontHeader.glyphs[c.ch - 32].width, c.width) << c.ch;
    EXPECT_EQ(HasGlyph(c.ch), c.glyph) << c.ch;
  }
  ExpectRecords({Rec(11, 1.0f, 0.0f), Rec(10, 4.567f, 3.0f), Rec(10, 2.0f, 7.0f)}, Glyph('B'));
  ExpectRecords({Rec(11, 0.0f, 0.0f), Rec(10, 1.25f, 1.0f)}, Glyph(255));

  // Every record is one 9-byte float operation; the start table is one chain.
  const std::string font = ReadHostFile(Host("Fix.HZE"));
  EXPECT_EQ(FontHeader.glyphs[0].start, 0);
  EXPECT_EQ(FontHeader.glyphs[224].start, 9 * 10);
  EXPECT_EQ(font.size(), size_t{kFontHeaderSize} + 9 * 10);
  EXPECT_TRUE(IsGlyphTableSound());
  EXPECT_EQ(static_cast<uint8_t>(font[kFontHeaderSize + FontHeader.glyphs['B' - 32].start]), 126);
}

TEST_F(Lz1ReaderTest, EntryCountZeroGivesAnEmptyFont) {
  TLz1File f;
  f.count = 0;
  f.Add('A', {Rec(11, 0.0f, 0.0f), Rec(10, 5.0f, 1.0f)});  // behind a table of no entries: records only
  const TFontEditorState state = Import("Empty.LZ1", f.Bytes());
  EXPECT_EQ(state.valid, 1);
  EXPECT_EQ(FontHeader.glyphs[224].start, 0);
  EXPECT_FALSE(HasGlyph('A'));
  EXPECT_EQ(FontHeader.glyphs[0].width, 300);
  EXPECT_EQ(ReadHostFile(Host("Empty.HZE")).size(), size_t{kFontHeaderSize});
}

TEST_F(Lz1ReaderTest, SplinePointsBecomeSplineRecordsAndTheOpeningPointGuidesTheStart) {
  // A straight run up the y axis that leaves (0, 0) towards the opening
  // point's direction (1, 1): the first span bulges right to x = 0.104 at
  // t = 0.3 (x(t) = t (1 - t)^2 / sqrt 2). Reflected, it would bulge left.
  TLz1File f;
  f.Add('S', {Rec(11, 0.0f, 0.0f), Rec(15, -1.0f, -1.0f), Rec(14, 0.0f, 1.0f), Rec(14, 0.0f, 2.0f),
              Rec(15, 0.0f, 3.0f)});
  Import("Spl.LZ1", f.Bytes());
  EXPECT_EQ(FontHeader.glyphs['S' - 32].width, 10);
  ExpectRecords({Rec(11, 0.0f, 0.0f), Rec(17, -1.0f, -1.0f), Rec(18, 0.0f, 1.0f), Rec(18, 0.0f, 2.0f),
                 Rec(17, 0.0f, 3.0f)},
                Glyph('S'));
}

TEST_F(Lz1ReaderTest, UnknownRecordTypesAreReportedAndLeftOut) {
  TLz1File f;
  f.Add('A', {Rec(11, 0.0f, 0.0f), Rec(12, 40.0f, 0.0f), Rec(10, 3.0f, 3.0f), Rec(99, 50.0f, 0.0f),
              Rec(10, NAN, 1.0f)});
  Import("Odd.LZ1", f.Bytes());
  EXPECT_EQ(MessageBoxes("Unbekannter Satztyp"), 2) << Transcript();
  ExpectRecords({Rec(11, 0.0f, 0.0f), Rec(10, 3.0f, 3.0f)}, Glyph('A'));
  EXPECT_EQ(FontHeader.glyphs['A' - 32].width, 300);
}

TEST_F(Lz1ReaderTest, ACountAbove256IsCutToTheTable) {
  // 300 entries: the first 256 are read; the records still lie behind all 300.
  TLz1File f;
  for (int i = 0; i < 299; ++i) f.Add(static_cast<uint16_t>(1000 + i), {});
  f.Add('Z', {Rec(11, 0.0f, 0.0f), Rec(10, 5.0f, 0.0f)});
  f.entries[10].code = 'Y';
  f.entries[10].firstRecord = 1;
  f.entries[10].recordCount = 2;
  Import("Many.LZ1", f.Bytes());
  EXPECT_FALSE(HasGlyph('Z'));
  ExpectRecords({Rec(11, 0.0f, 0.0f), Rec(10, 5.0f, 0.0f)}, Glyph('Y'));
  EXPECT_EQ(Lz1EntryCount, 256);
}

TEST_F(Lz1ReaderTest, RecordsPastTheFileEndAreLeftOut) {
  TLz1File f;
  f.Add('A', {Rec(11, 0.0f, 0.0f), Rec(10, 1.0f, 0.0f), Rec(10, 2.0f, 0.0f)});
  f.Add('B', {});
  f.Add('C', {});
  f.Add('D', {});
  f.Add('E', {});
  f.entries[0].recordCount = 1000000;  // runs past the end: what is there is used
  f.entries[1].firstRecord = 3;        // the last record and beyond
  f.entries[1].recordCount = 5;
  f.entries[2].firstRecord = 4;        // starts past the end
  f.entries[2].recordCount = 1;
  f.entries[3].firstRecord = 0;        // no record 0
  f.entries[3].recordCount = 2;
  f.entries[4].firstRecord = INT32_MIN;
  f.entries[4].recordCount = INT32_MAX;
  std::string bytes = f.Bytes();
  bytes += "123456";  // a torn last record
  Import("Short.LZ1", bytes);
  ExpectRecords({Rec(11, 0.0f, 0.0f), Rec(10, 1.0f, 0.0f), Rec(10, 2.0f, 0.0f)}, Glyph('A'));
  ExpectRecords({Rec(10, 2.0f, 0.0f)}, Glyph('B'));
  for (int ch : {'C', 'D', 'E'}) EXPECT_FALSE(HasGlyph(ch)) << ch;
}

TEST_F(Lz1ReaderTest, ATornTableKeepsTheWholeEntries) {
  TLz1File f;
  f.Add('A', {});
  f.Add('B', {});
  f.count = 40;
  std::string bytes = f.Bytes() + "abc";
  ASSERT_FALSE(ReadLz1CharacterTable(plat::DosPathOf(Host("T.LZ1"))));
  WriteHostFile(Host("T.LZ1"), bytes);
  ASSERT_TRUE(ReadLz1CharacterTable("T.LZ1"));
  EXPECT_EQ(Lz1EntryCount, 2);
  EXPECT_EQ(Lz1RecordsInFile, 0);
  WriteHostFile(Host("T.LZ1"), "ab");
  EXPECT_FALSE(ReadLz1CharacterTable("T.LZ1"));
  EXPECT_EQ(Lz1EntryCount, 0);
}

TEST_F(Lz1ReaderTest, ScriptLz1ReplacesScriptHzeInTheProgramFolder) {
  WriteHostFile(Host("Script.HZE"), std::string(5000, 'x'));
  TLz1File f;
  f.Add('I', {Rec(11, 0.0f, 0.0f), Rec(10, 0.0f, 10.0f)});
  const TFontEditorState state = Import("Script.LZ1", f.Bytes());
  EXPECT_EQ(state.name, "Script.HZE");
  EXPECT_EQ(state.valid, 1);
  const std::string font = ReadHostFile(Host("Script.HZE"));
  ASSERT_EQ(font.size(), size_t{kFontHeaderSize} + 18);
  EXPECT_EQ(font.substr(1, 7), "Mar-vek");
  EXPECT_FALSE(fs::exists(Host("src/Script.HZE")));
  EXPECT_TRUE(HasGlyph('I'));
  EXPECT_EQ(ReadHostFile(Host("VekAR3.TMP")), "");
}

// An import that cannot be written whole (a full disk: nothing, or the
// header and a little glyph code) keeps the old font of that name.
TEST_F(Lz1ReaderTest, AFailedWriteKeepsTheOldFont) {
  const std::string old(5000, 'x');
  TLz1File f;
  for (uint16_t c = 'A'; c <= 'Z'; ++c) f.Add(c, {Rec(11, 0.0f, 0.0f), Rec(10, 1.0f, 10.0f), Rec(10, 2.0f, 0.0f)});
  for (const int64_t left : {int64_t{0}, int64_t{kFontHeaderSize} + 40}) {
    WriteHostFile(Host("Script.HZE"), old);
    WriteHostFile(Host("src/Script.LZ1"), f.Bytes());
    TFontEditorState state;
    state.name = plat::DosPathOf(Host("src/Script.LZ1"));
    plat::gDiskBytesLeft = left;
    ImportLz1CharacterSet(state);
    plat::gDiskBytesLeft = -1;
    EXPECT_TRUE(ReadHostFile(Host("Script.HZE")) == old) << left;
    EXPECT_FALSE(fs::exists(Host("Script.HZE.$$$"))) << left;
    EXPECT_EQ(state.valid, 255) << left;
    EXPECT_NE(state.name, "Script.HZE") << left;
  }
  EXPECT_EQ(MessageBoxes("msgbox|"), 2) << Transcript();
}

TEST_F(Lz1ReaderTest, ALongNameIsCutSoTheCacheCanLoadTheFont) {
  TLz1File f;
  f.Add('I', {Rec(11, 0.0f, 0.0f), Rec(10, 0.0f, 10.0f)});
  const TFontEditorState state = Import("HandwritingBold.LZ1", f.Bytes());
  EXPECT_EQ(state.name, "Handwrit.HZE");
  EXPECT_TRUE(fs::exists(Host("Handwrit.HZE")));
  EXPECT_EQ(CachedFontName, "Handwrit.HZE");
  EXPECT_TRUE(HasGlyph('I'));
}

TEST_F(Lz1ReaderTest, ASourceThatIsItsOwnTargetIsLeftAlone) {
  TLz1File f;
  f.Add('I', {Rec(11, 0.0f, 0.0f), Rec(10, 0.0f, 10.0f)});
  WriteHostFile(Host("Self.hze"), f.Bytes());
  TFontEditorState state;
  state.name = "Self.hze";
  ImportLz1CharacterSet(state);
  EXPECT_EQ(ReadHostFile(Host("Self.hze")), f.Bytes());
  EXPECT_EQ(state.valid, 255);
  EXPECT_EQ(MessageBoxes("Neuer Zeichensatz nicht geschrieben"), 1) << Transcript();
}

TEST_F(Lz1ReaderTest, AMissingFileIsReportedAndChangesNothing) {
  TFontEditorState state;
  state.name = plat::DosPathOf(Host("src/Nowhere.LZ1"));
  ImportLz1CharacterSet(state);
  EXPECT_EQ(MessageBoxes("LZ1-Zeichensatz nicht gefunden"), 1) << Transcript();
  EXPECT_EQ(state.valid, 255);
  EXPECT_EQ(state.name, plat::DosPathOf(Host("src/Nowhere.LZ1")));
  EXPECT_FALSE(fs::exists(Host("Nowhere.HZE")));
}

}  // namespace

}  // namespace lz1_reader_test

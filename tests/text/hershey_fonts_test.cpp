// The engraving fonts made from the Hershey glyphs: the ".jhf" parser, the
// transform into glyph units, the ".HZE" and ".LZ1" writers of the build
// tool, and the built fonts read by an outside checker.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/contour_checker.h"
#include "text/font_file.h"
#include "tools/glyph_font_writer.h"
#include "tools/hershey_glyphs.h"

namespace hershey_fonts_test {

namespace fs = std::filesystem;

namespace {

// The fourth member stays 0.0f, and the writer test below reads back just the type, x and y of a
// record.
TVectorRecord Rec(uint8_t type, float x, float y) { return {type, x, y, 0.0f}; }

// Copies the bytes out because values in these packed files can lie at odd offsets, where a cast
// pointer would be misaligned. There is no bounds check, so the tests assert the size of the bytes
// before they read.
template <typename T>
T ReadAt(const std::string& bytes, size_t at) {
  T value;
  std::memcpy(&value, bytes.data() + at, sizeof value);
  return value;
}

// The glyph table starts at byte 48 with 6 bytes per code from 32 on: a 4 byte start, then a 2
// byte width. 'A' (65) is thus read at 48 + 6 * 33 = 246. The start counts from the end of the
// header, and the entry of the next code tells where the glyph ends.
int32_t StartOf(const std::string& font, int ch) { return ReadAt<int32_t>(font, 48 + 6 * (ch - 32)); }

// Binary mode keeps every byte as it is. A file that cannot be opened gives an empty string, which
// the callers catch by asserting the size.
std::string ReadWholeFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A blank, 'A' spread over two lines with two pen lifts, and '.' with a CR LF end.
const char kSmallJhf[] =
    "  699  1JZ\n"
    "  501  9I[RFJ[ RR\n"
    "FZ[ RMTWT\n"
    "  710  6MWRYQZR[SZRY\r\n";

// A coordinate is its letter minus 'R', so "I[" gives the bearings -9 and 9, and the pair " R"
// lifts the pen. The count covers the bearing pair and the pen lifts: 'A' has 9 pairs but only 6
// points. Its line break falls inside the pair "RF", so the parser has to join lines before it
// splits pairs.
TEST(HersheyParser, ReadsBearingsStrokesPenLiftsAndGlyphsOverTwoLines) {
  std::vector<THersheyGlyph> glyphs;
  std::string error;
  ASSERT_TRUE(ParseHersheyText(kSmallJhf, glyphs, error)) << error;
  ASSERT_EQ(glyphs.size(), 3u);

  // A count of 1 is the bearing pair alone, which makes a valid glyph with a width and no strokes.
  EXPECT_EQ(glyphs[0].number, 699);
  EXPECT_EQ(glyphs[0].left, -8);
  EXPECT_EQ(glyphs[0].right, 8);
  EXPECT_TRUE(glyphs[0].strokes.empty());

  const THersheyGlyph& a = glyphs[1];
  EXPECT_EQ(a.number, 501);
  EXPECT_EQ(a.left, -9);
  EXPECT_EQ(a.right, 9);
  ASSERT_EQ(a.strokes.size(), 3u);
  const std::vector<std::vector<std::pair<double, double>>> want = {
      {{0, -12}, {-8, 9}}, {{0, -12}, {8, 9}}, {{-5, 2}, {5, 2}}};
  for (size_t s = 0; s < want.size(); ++s) {
    ASSERT_EQ(a.strokes[s].size(), want[s].size()) << "stroke " << s;
    for (size_t i = 0; i < want[s].size(); ++i) {
      EXPECT_EQ(a.strokes[s][i].x, want[s][i].first) << "stroke " << s << " point " << i;
      EXPECT_EQ(a.strokes[s][i].y, want[s][i].second) << "stroke " << s << " point " << i;
    }
  }

  // Six pairs less the bearings leave five points; the last repeats the first, "RY", to close the
  // dot.
  ASSERT_EQ(glyphs[2].strokes.size(), 1u);
  EXPECT_EQ(glyphs[2].strokes[0].size(), 5u);  // the CR is no coordinate
}

// Every case must fail with a message. The first one promises 9 pairs and holds 6.
TEST(HersheyParser, RefusesMalformedGlyphs) {
  const char* cases[] = {
      "  501  9I[RFJ[ RRFZ[\n",  // pairs cut short at the end of the file
      "  501  xI[RF\n",          // count is no number
      "  501  0\n",              // no bearing pair
      "  5a1  2I[RF\n",          // number is no number
      "  501\n",                 // head cut short
      "  501  2I[R\x01\n",       // a control character as coordinate
  };
  // Glyphs and message are new for each case, so text left by an earlier failure cannot satisfy
  // the check.
  for (const char* text : cases) {
    std::vector<THersheyGlyph> glyphs;
    std::string error;
    EXPECT_FALSE(ParseHersheyText(text, glyphs, error)) << text;
    EXPECT_FALSE(error.empty()) << text;
  }
  std::vector<THersheyGlyph> glyphs;
  std::string error;
  EXPECT_FALSE(ReadHersheyFile("/nonexistent/none.jhf", glyphs, error));
}

// Hershey y grows downwards with the base line at 9 and the capital top at -12, so y becomes (9 -
// y) * 10 / 21 and x becomes x * 10 / 21. The last case lies below the base line: (9 - 30) * 10 /
// 21 = -10.
TEST(HersheyTransform, CapitalHeightBecomesTenUnitsOnTheBaseLine) {
  struct TCase {
    THersheyPoint in, out;
  } cases[] = {{{0, 9}, {0, 0}}, {{0, -12}, {0, 10}}, {{21, 9}, {10, 0}}, {{-8, 30}, {-80.0 / 21, -10}}};
  for (const TCase& c : cases) {
    const THersheyPoint p = HersheyToGlyphUnits(c.in);
    EXPECT_NEAR(p.x, c.out.x, 1e-12) << c.in.x << "," << c.in.y;
    EXPECT_NEAR(p.y, c.out.y, 1e-12) << c.in.x << "," << c.in.y;
  }
  std::vector<THersheyGlyph> glyphs;
  std::string error;
  ASSERT_TRUE(ParseHersheyText(kSmallJhf, glyphs, error)) << error;
  const std::vector<TVectorRecord> records = HersheyGlyphRecords(glyphs[1]);
  ASSERT_EQ(records.size(), 6u);
  // Each of the three strokes opens with a type 11 record at its first point and goes on with type
  // 10, so record 4 is the start of the cross bar: y 2 gives 70 / 21.
  const uint8_t types[] = {11, 10, 11, 10, 11, 10};
  for (size_t i = 0; i < records.size(); ++i) EXPECT_EQ(int(records[i].type), types[i]) << i;
  EXPECT_FLOAT_EQ(float(records[1].x), -80.0f / 21);
  EXPECT_FLOAT_EQ(float(records[0].y), 10.0f);
  EXPECT_FLOAT_EQ(float(records[4].y), 70.0f / 21);
}

// 95 glyphs: every one a vertical bar, 'a' a short bar.
std::string NinetyFiveGlyphs() {
  std::string text;
  // All glyphs carry the number 10, so the character has to come from the position in the list.
  // The bars run from y -12 to 9, that of 'a' from -5 to 9.
  for (int code = 32; code <= 126; ++code) text += code == 'a' ? "   10  3JZRMR[\n" : "   10  3JZRFR[\n";
  return text;
}

TEST(HersheyGlyphSet, ComposesUmlautsAndTakesBetaForSharpS) {
  std::vector<THersheyGlyph> glyphs;
  std::string error;
  ASSERT_TRUE(ParseHersheyText(NinetyFiveGlyphs(), glyphs, error)) << error;
  std::vector<THersheyGlyph> small;
  ASSERT_TRUE(ParseHersheyText(kSmallJhf, small, error)) << error;
  TGlyphRecordSet set;
  ASSERT_TRUE(BuildHersheyGlyphSet(glyphs, &small[1], set, error)) << error;

  EXPECT_EQ(set[225].size(), 6u);  // the given beta
  const std::vector<TVectorRecord>& a = set['a'];
  const std::vector<TVectorRecord>& umlaut = set[132];
  ASSERT_EQ(umlaut.size(), a.size() + 4);
  // The letter's own records come first, byte for byte the same, and the two dots follow as two
  // strokes of two records.
  for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(std::memcmp(&umlaut[i], &a[i], sizeof a[i]), 0) << i;
  const float top = HersheyToGlyphUnits({0, -5}).y;  // 'a' reaches up to y -5
  for (size_t i = a.size(); i < umlaut.size(); ++i) {
    EXPECT_EQ(int(umlaut[i].type), (i - a.size()) % 2 == 0 ? 11 : 10) << i;
    EXPECT_GT(float(umlaut[i].y), top) << i;
  }
  EXPECT_NE(float(umlaut[a.size()].x), float(umlaut[a.size() + 2].x));  // two strokes side by side
  // Every glyph of this set is a single bar of two records, so the size of 'A' serves for all base
  // letters.
  for (int code : {129, 142, 148, 153, 154}) EXPECT_EQ(set[code].size(), set['A'].size() + 4) << code;
  EXPECT_TRUE(set[31].empty());
  EXPECT_TRUE(set[127].empty());

  // The same set is built again without a beta: code 225 must end up empty, so nothing of the
  // first build may remain. One glyph fewer than 95 is then refused.
  ASSERT_TRUE(BuildHersheyGlyphSet(glyphs, nullptr, set, error)) << error;
  EXPECT_TRUE(set[225].empty());
  glyphs.pop_back();
  EXPECT_FALSE(BuildHersheyGlyphSet(glyphs, nullptr, set, error));
}

// The file is a 4 byte entry count, 20 byte entries and 13 byte records (a type and three floats),
// here 4 + 40 + 65 = 109 bytes. 'B' has no records and gets no entry. 'A' holds records 1 to 3, so
// 'C' starts at 4.
TEST(Lz1Writer, WritesEntriesAndRawRecordsCountedFromOne) {
  TGlyphRecordSet set;
  set['A'] = {Rec(11, 2, 0), Rec(10, 5, 10), Rec(11, 9, 9)};
  set['C'] = {Rec(11, -1, 0), Rec(10, 1, 0)};
  const std::string file = BuildLz1CharacterSet(set);
  ASSERT_EQ(file.size(), size_t(4 + 2 * 20 + 5 * 13));
  EXPECT_EQ(ReadAt<int32_t>(file, 0), 2);
  struct TEntry {
    uint16_t code;
    int32_t first, count;
  } entries[] = {{'A', 1, 3}, {'C', 4, 2}};
  for (size_t e = 0; e < 2; ++e) {
    EXPECT_EQ(ReadAt<uint16_t>(file, 4 + 20 * e), entries[e].code) << e;
    EXPECT_EQ(ReadAt<int32_t>(file, 8 + 20 * e), entries[e].first) << e;
    EXPECT_EQ(ReadAt<int32_t>(file, 16 + 20 * e), entries[e].count) << e;
  }
  // The records follow the two entries, at 4 + 2 * 20. Index 3, counted from 0 here, is the first
  // record of 'C'.
  const size_t records = 44;
  EXPECT_EQ(file[records + 13 * 3], 11);
  EXPECT_FLOAT_EQ(ReadAt<float>(file, records + 13 * 3 + 1), -1.0f);  // not shifted
  EXPECT_FLOAT_EQ(ReadAt<float>(file, records + 13 * 1 + 5), 10.0f);
}

// The built fonts against their ".jhf" sources, read by the outside checker.
fs::path HersheyFolder() { return "/usr/share/hershey-fonts"; }
std::string CheckerScript() { return (fs::path(TORV_SOURCE_DIR) / "tests/support/check_hershey.py").string(); }

TEST(BuiltFonts, EachGlyphEqualsItsHersheyStrokes) {
  const std::pair<const char*, const char*> fonts[] = {
      {"rowmans", "G1500010.HZE"}, {"futural", "FUTURAL.HZE"}, {"scripts", "SCRIPTS.HZE"}};
  for (const auto& [source, name] : fonts) {
    const fs::path font = fs::path(TORV_BINARY_DIR) / name;
    ASSERT_TRUE(fs::exists(font)) << font;
    const fs::path lz1 = fs::path(TORV_BINARY_DIR) / "data/lz1" / fs::path(name).replace_extension(".LZ1");
    ASSERT_TRUE(fs::exists(lz1)) << lz1;
    const torvtest::TContourCheck run = torvtest::RunPythonScript(
        CheckerScript(), {(HersheyFolder() / (std::string(source) + ".jhf")).string(), font.string(), lz1.string()});
    EXPECT_EQ(run.exitCode, 0) << name << ":\n" << run.out;
    const std::string bytes = ReadWholeFile(font);
    ASSERT_GT(bytes.size(), size_t(kFontHeaderSize));
    EXPECT_GE(bytes[15], 8) << name << ": a telling font name";
    // A glyph ends where the next one starts, so a later start for 226 shows that 225 is not
    // empty.
    EXPECT_GT(StartOf(bytes, 225 + 1), StartOf(bytes, 225)) << name << ": sharp s";
  }
  EXPECT_TRUE(fs::exists(fs::path(TORV_BINARY_DIR) / "HERSHEY.TXT"));
}

TEST(BuiltFonts, CheckerFindsAnLz1OfAnotherFont) {
  const fs::path build(TORV_BINARY_DIR);
  const torvtest::TContourCheck run = torvtest::RunPythonScript(
      CheckerScript(), {(HersheyFolder() / "rowmans.jhf").string(), (build / "G1500010.HZE").string(),
                        (build / "data/lz1/SCRIPTS.LZ1").string()});
  EXPECT_EQ(run.exitCode, 1) << run.out;
  EXPECT_NE(run.out.find("LZ1 code 65:"), std::string::npos) << run.out;
  // The added line break lets the search also find a "code " at the very start of the output,
  // while "LZ1 code " does not match.
  EXPECT_EQ(("\n" + run.out).find("\ncode "), std::string::npos) << "the font itself is sound:\n" << run.out;
}

TEST(BuiltFonts, CheckerFindsACorruptedGlyph) {
  const std::string good = ReadWholeFile(fs::path(TORV_BINARY_DIR) / "G1500010.HZE");
  ASSERT_GT(good.size(), size_t(kFontHeaderSize));
  enum TDamage { kNudgeY, kMoveToLine, kWidenEntry, kDropLastDot };
  struct TCase {
    const char* what;
    int code;
    // Operations are counted in steps of 9 bytes: one code byte and two floats.
    size_t op;  // which move or line of the glyph (0 first)
    TDamage damage;
    const char* expected;
  } cases[] = {
      {"a point moved by 0.001", 'I', 1, kNudgeY, "code 73: polyline 1"},
      {"a move turned into a line", 'A', 2, kMoveToLine, "code 65: 2 polylines"},
      {"the first move turned into a line", 'H', 0, kMoveToLine, "code 72: glyph code"},
      {"a width two hundredths off", 'E', 0, kWidenEntry, "code 69: width"},
      {"an umlaut dot moved into the letter", 132, 0, kDropLastDot, "code 132"},
  };
  // The process number keeps test programs running at the same time out of each other's folder.
  const fs::path folder = fs::temp_directory_path() / ("hershey_check_" + std::to_string(getpid()));
  fs::create_directories(folder);
  for (const TCase& c : cases) {
    std::string bad = good;
    const size_t op = kFontHeaderSize + StartOf(bad, c.code) + 9 * c.op;
    if (c.damage == kNudgeY || c.damage == kDropLastDot) {
      // y of the op, or of the glyph's last point (a dot's end)
      const size_t at = c.damage == kNudgeY ? op + 5 : kFontHeaderSize + StartOf(bad, c.code + 1) - 4;
      const float v = ReadAt<float>(bad, at) + (c.damage == kNudgeY ? 0.001f : -5.0f);
      std::memcpy(bad.data() + at, &v, 4);
    } else if (c.damage == kMoveToLine) {
      // 126 is a move and 127 a line. The check proves that the offset hits a move before it is
      // changed; in 'A' the lost pen lift joins two strokes, leaving 2 polylines.
      ASSERT_EQ(uint8_t(bad[op]), 126) << c.what;
      bad[op] = char(127);
    } else {
      // The width follows the 4 byte start in the table entry and counts hundredths, so adding 2
      // widens the glyph by 0.02.
      const size_t at = 48 + 6 * (c.code - 32) + 4;
      const uint16_t w = uint16_t(ReadAt<uint16_t>(bad, at) + 2);
      std::memcpy(bad.data() + at, &w, 2);
    }
    const fs::path file = folder / "BAD.HZE";
    // The temporary stream closes at the end of this statement, so the bytes are written out
    // before the script opens the file.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bad;
    const torvtest::TContourCheck run =
        torvtest::RunPythonScript(CheckerScript(), {(HersheyFolder() / "rowmans.jhf").string(), file.string()});
    EXPECT_EQ(run.exitCode, 1) << c.what << ":\n" << run.out;
    EXPECT_NE(run.out.find(c.expected), std::string::npos) << c.what << ":\n" << run.out;
  }
  fs::remove_all(folder);
}

}  // namespace

}  // namespace hershey_fonts_test

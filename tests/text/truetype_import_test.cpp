// TrueType fonts into ".HZE" fonts: small fonts built byte by byte for each
// rule of the conversion, damaged fonts and full disks that keep the old
// font, and DejaVu Sans and Liberation Sans read beside FreeType.
#include "text/truetype_import.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "font_folder.h"
#include "frame/messages.h"
#include "frame/whole_file_save.h"
#include "imported_font_bytes.h"
#include "platform/files.h"
#include "support/host_files.h"
#include "support/save_kill.h"
#include "truetype_fixture.h"

namespace truetype_import_test {

namespace {

using importtest::Op;
using importtest::OpsOf;
using importtest::TFontOp;
using importtest::TTtfComponent;
using importtest::TTtfFont;
using torvtest::ReadHostFile;
using torvtest::WriteHostFile;

// A square of on-curve points 0..1420 high (10 glyph units at Q = 1420).
std::string SquareGlyph() { return importtest::SimpleGlyph({{{0, 0, true}, {0, 1420, true}, {710, 1420, true}, {710, 0, true}}}); }

class TrueTypeImportTest : public texttest::FontFolderTest {
 protected:
  // Writes the font as F.TTF and converts it into hze. F.TTF is replaced at each call, so one test
  // can convert several fonts in turn; the caller compares the returned code.
  int Convert(const TTtfFont& font, const std::string& hze = "F.HZE") {
    WriteHostFile(Host("F.TTF"), font.Bytes());
    int result = -1;
    ConvertTrueTypeToHze("F.TTF", hze, result);
    return result;
  }
  std::string Font(const std::string& name = "F.HZE") { return ReadHostFile(Host(name)); }
};

TEST_F(TrueTypeImportTest, ContoursBecomeMovesLinesAndCurvePieces) {
  TTtfFont f;
  f.glyphs.push_back(SquareGlyph());  // 1
  // on, off, on, off: the contour ends in an off-curve point
  f.glyphs.push_back(importtest::SimpleGlyph({{{142, 0, true}, {284, 710, false}, {426, 0, true}, {284, -142, false}}}));
  // Heights are scaled by 1000 / 1420, so 1420 becomes 1000, 710 becomes 500 and 142 becomes 100.
  // Glyph 2 starts at x = 142, which is taken off first: its point at 426 lands at (426 - 142) /
  // 1.42 = 200.
  f.cmap = {{'A', 1}, {'B', 2}};
  ASSERT_EQ(Convert(f), kTrueTypeDone);
  const std::string font = Font();
  EXPECT_EQ(OpsOf(font, 'A'), (std::vector<TFontOp>{Op(11, 0, 0), Op(10, 0, 1000), Op(10, 500, 1000), Op(10, 500, 0),
                                                     Op(10, 0, 0)}))
      << importtest::Describe(OpsOf(font, 'A'));
  // Each character starts at x = 0; the base line stays at y = 0.
  EXPECT_EQ(OpsOf(font, 'B'), (std::vector<TFontOp>{Op(11, 0, 0), Op(25, 100, 500), Op(26, 200, 0), Op(25, 100, -100),
                                                     Op(26, 0, 0)}))
      << importtest::Describe(OpsOf(font, 'B'));
  // Glyph entries are indexed by code - 32, since the font starts at the blank.
  const TFontHeader h = importtest::HeaderOf(font);
  EXPECT_EQ(h.glyphs['A' - 32].width, 500);
  EXPECT_EQ(h.glyphs['B' - 32].width, 200);
  EXPECT_EQ(h.glyphs[0].width, 500) << "the blank takes the width of A";
  EXPECT_EQ(h.glyphs['C' - 32].width, 0);
  EXPECT_EQ(int32_t{h.glyphs['C' - 32].start}, int32_t{h.glyphs['D' - 32].start}) << "no glyph, no code";
  // The name is stored with its length in byte 0 and its characters from byte 1 on.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(h.fontName + 1), h.fontName[0]), "Fixture Sans");
  const uint8_t value8[6] = {0x9d, 0x00, 0x00, 0xb3, 0x5c, 0x01};
  EXPECT_EQ(0, std::memcmp(h.value8, value8, 6));
  EXPECT_EQ(h.byte14, 0);
  // Entry 224 lies one past code 255 and holds the end of the last glyph. Starts count from the
  // end of the header, so this end plus the header size must be the whole file.
  EXPECT_EQ(size_t(h.glyphs[256 - 32].start) + kFontHeaderSize, font.size());
}

TEST_F(TrueTypeImportTest, LongLocationsAndHheaMetricsGiveTheSameOutline) {
  // Without OS/2 the height comes from hhea: 1920 - 500 = 1420.
  TTtfFont f;
  f.withOs2 = false;
  // The fixture's own 1900 would give a height of 1400 and turn 1420 into 1014 instead of 1000.
  f.hheaAscent = 1920;
  f.hheaDescent = -500;
  // Long locations are 32-bit offsets that are not halved; the outline must still match the one
  // read through short locations in the test above.
  f.longLoca = true;
  f.glyphs.push_back(SquareGlyph());
  f.cmap = {{'A', 1}};
  ASSERT_EQ(Convert(f), kTrueTypeDone);
  EXPECT_EQ(OpsOf(Font(), 'A'), (std::vector<TFontOp>{Op(11, 0, 0), Op(10, 0, 1000), Op(10, 500, 1000),
                                                        Op(10, 500, 0), Op(10, 0, 0)}));
}

TEST_F(TrueTypeImportTest, CompositesPlaceTheirPartsWithSignedOffsets) {
  TTtfFont f;
  f.glyphs.push_back(SquareGlyph());                                                         // 1 base
  f.glyphs.push_back(importtest::SimpleGlyph({{{0, 0, true}, {142, 142, true}, {0, 142, true}}}));  // 2 accent
  f.glyphs.push_back(importtest::CompositeGlyph({{1, 0, 0}, {2, 284, 426}}));                // 3: accent at (284, 426)
  f.glyphs.push_back(importtest::CompositeGlyph({{1, 0, 0}, {2, -142, -284}}));              // 4: negative words
  f.glyphs.push_back(importtest::CompositeGlyph({{1, 0, 0}, {2, -71, 0, false}}));           // 5: negative bytes
  f.glyphs.push_back(importtest::CompositeGlyph({{3, 142, 0}}));                             // 6: nested, shifted
  // Glyph 6 places glyph 3 at x = 142. The shift that brings each character to x = 0 takes this
  // off again, so 'F' must look exactly like 'C'.
  f.cmap = {{'C', 3}, {'D', 4}, {'E', 5}, {'F', 6}};
  ASSERT_EQ(Convert(f), kTrueTypeDone);
  const std::string font = Font();
  const std::vector<TFontOp> square = {Op(11, 0, 0), Op(10, 0, 1000), Op(10, 500, 1000), Op(10, 500, 0), Op(10, 0, 0)};
  // The accent triangle in output units: its side of 142 becomes 100, and the last line goes back
  // to the first point. Offsets scale the same way: (284, 426) gives (200, 300) and -71 gives -50.
  auto accentAt = [](int x, int y) {
    return std::vector<TFontOp>{Op(11, x, y), Op(10, x + 100, y + 100), Op(10, x, y + 100), Op(10, x, y)};
  };
  struct TCase {
    int ch;
    std::vector<TFontOp> accent;
  } cases[] = {{'C', accentAt(200, 300)}, {'D', accentAt(-100, -200)}, {'E', accentAt(-50, 0)}, {'F', accentAt(200, 300)}};
  for (const TCase& c : cases) {
    // The parts must come out in the order the composite names them, the base first.
    std::vector<TFontOp> want = square;
    want.insert(want.end(), c.accent.begin(), c.accent.end());
    EXPECT_EQ(OpsOf(font, c.ch), want) << char(c.ch) << ": " << importtest::Describe(OpsOf(font, c.ch));
    // In 'D' the accent reaches out to x = -100, yet the width stays 500 and not 600.
    EXPECT_EQ(importtest::HeaderOf(font).glyphs[c.ch - 32].width, 500) << "the width of the first part";
  }
}

TEST_F(TrueTypeImportTest, CodesAreLookedUpAsTheFontsEncodingSays) {
  struct TCase {
    const char* title;
    int encoding, firstChar;
    bool format6First;
    int codePoint;  // mapped to glyph 1
    int code;       // the program's code that shows it
  } cases[] = {
      {"symbol font", 0, 0xF020, false, 0xF041, 65},
      {"Unicode font starting at A", 1, 0x41, false, 0x41, 65},
      {"a with diaeresis", 1, 32, false, 228, 132},
      {"sharp s", 1, 32, false, 223, 225},
      {"degree", 1, 32, false, 176, 248},
      {"format 6 subtable skipped", 1, 32, true, 0x41, 65},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.title);
    TTtfFont f;
    f.encoding = c.encoding;
    // In the symbol case 0xF041 lies 33 above the first character 0xF020, just as code 65 lies 33
    // above 32. In the Unicode case a first character of 0x41 must not shift the look-up.
    f.firstChar = c.firstChar;
    // The format 6 subtable maps the codes 32 .. 255 to glyph 1. Were it read, the loop below
    // would find outlines at codes other than 65.
    f.format6First = c.format6First;
    f.glyphs.push_back(SquareGlyph());
    f.cmap = {{c.codePoint, 1}};
    ASSERT_EQ(Convert(f), kTrueTypeDone);
    // The loop goes through all 224 codes, so a glyph that also shows up at a wrong code is found
    // too.
    const std::string font = Font();
    // A code of the program's code page without a look-up of its own is
    // looked up as it is.
    for (int ch = 32; ch <= 255; ++ch)
      EXPECT_EQ(!OpsOf(font, ch).empty(), ch == c.code || (ch == c.codePoint && TrueTypeUnicodeOf(ch) == ch)) << ch;
  }
}

// A font that a full disk cut short hands back its save, whose one box names
// the font and the cause and says that the old font is whole.
TEST_F(TrueTypeImportTest, AFullDiskHandsBackTheSaveThatNamesTheFontAndTheCause) {
  TTtfFont f;
  f.glyphs.push_back(SquareGlyph());
  f.cmap = {{'A', 1}};
  WriteHostFile(Host("F.TTF"), f.Bytes());
  // Run without and with an old font, because the box may speak of an old font only where there
  // was one.
  for (const bool hadOld : {false, true}) {
    SCOPED_TRACE(hadOld);
    // Makes sure that the pass without an old font starts with no target file.
    std::filesystem::remove(Host("F.HZE"));
    if (hadOld) WriteHostFile(Host("F.HZE"), "old");
    for (const int64_t left : {int64_t(0), int64_t(2000)}) {
      int result = -1;
      TWholeFileSave save;
      plat::gDiskBytesLeft = left;
      ConvertTrueTypeToHze("F.TTF", "F.HZE", result, &save);
      // The limit is a global, and -1 lifts it. This comes before the checks because a failing
      // ASSERT leaves the test at once and would hand the limit on to later tests.
      plat::gDiskBytesLeft = -1;
      EXPECT_EQ(result, kTrueTypeCannotCreate) << left;
      ASSERT_NE(save.failedStep, kSaveStepNone) << left;
      const std::string box = DescribeSaveFailure(save);
      EXPECT_NE(box.find("F.HZE"), std::string::npos) << box;
      EXPECT_NE(box.find(GetMessageText(4121, -39)), std::string::npos) << box;
      // Message 4121 belongs in the box either way, message 5300 only when an old font was there
      // to keep.
      EXPECT_EQ(box.find(GetMessageText(5300, -39)) != std::string::npos, hadOld) << box;
      // With no old font the failed save must not leave a partial one under the target name, and
      // the temporary file has to be gone in both cases.
      EXPECT_EQ(std::filesystem::exists(Host("F.HZE")), hadOld);
      EXPECT_FALSE(std::filesystem::exists(Host("F.HZE.$$$")));
    }
  }
}

TEST_F(TrueTypeImportTest, ABrokenConversionKeepsTheOldFont) {
  // Not a font at all, just bytes: any write to the target shows up in the comparison.
  const std::string old = "the old font, whole";
  struct TCase {
    // Each case starts from a good font, glyph 1 a square mapped to 'A', which damage then
    // changes. A diskLeft of -1 sets no limit.
    const char* title;
    int result;
    int64_t diskLeft;
    void (*damage)(TTtfFont&);
  } cases[] = {
      {"composite naming itself", kTrueTypeDamaged, -1,
       [](TTtfFont& f) { f.glyphs[1] = importtest::CompositeGlyph({{1, 0, 0}}); }},
      {"two composites naming each other", kTrueTypeDamaged, -1,
       [](TTtfFont& f) {
         // Glyph 1 names 2 and glyph 2 names 1, so a check that a part differs from its own
         // composite would not catch the loop.
         f.glyphs[1] = importtest::CompositeGlyph({{2, 0, 0}});
         f.glyphs.push_back(importtest::CompositeGlyph({{1, 0, 0}}));
       }},
      {"last glyph past the glyph table", kTrueTypeDamaged, -1, [](TTtfFont& f) { f.lieLastLoca = 4000; }},
      {"component beyond the glyph count", kTrueTypeDamaged, -1,
       [](TTtfFont& f) { f.glyphs[1] = importtest::CompositeGlyph({{77, 0, 0}}); }},
      {"no glyph for the codes 32 .. 255", kTrueTypeNoGlyphs, -1, [](TTtfFont& f) { f.cmap.clear(); }},
      {"full disk", kTrueTypeCannotCreate, 2000, [](TTtfFont&) {}},
  };
  // The limit is a global of the import; it is kept here and put back after the loops.
  const int64_t wholeLimit = TrueTypeWholeFileLimit;
  // The file read whole, and through the window.
  for (const int64_t limit : {wholeLimit, int64_t(0)}) {
    // A limit of 0 sends even these tiny fonts through the window, so each kind of damage is met
    // on both reading paths.
    TrueTypeWholeFileLimit = limit;
    for (const TCase& c : cases) {
      SCOPED_TRACE(std::string(c.title) + (limit == 0 ? ", through the window" : ", read whole"));
      WriteHostFile(Host("F.HZE"), old);
      TTtfFont f;
      f.glyphs.push_back(SquareGlyph());
      f.cmap = {{'A', 1}};
      c.damage(f);
      plat::gDiskBytesLeft = c.diskLeft;
      // The loops use EXPECT and not ASSERT: a failure goes on to the next case and still reaches
      // the line that restores the limit.
      EXPECT_EQ(Convert(f), c.result);
      plat::gDiskBytesLeft = -1;
      EXPECT_EQ(Font(), old);
      EXPECT_FALSE(std::filesystem::exists(Host("F.HZE.$$$")));
    }
  }
  TrueTypeWholeFileLimit = wholeLimit;
  int result = -1;
  // A source that cannot be opened must leave the target alone as well; F.HZE still holds the old
  // bytes from the last case.
  ConvertTrueTypeToHze("MISSING.TTF", "F.HZE", result);
  EXPECT_EQ(result, kTrueTypeCannotOpen);
  EXPECT_EQ(Font(), old);
}

// --- DejaVu Sans and Liberation Sans beside FreeType ------------------------------------

struct TFtPoint {
  double x, y;
  bool on;
};

// The outline FreeType reads for the Unicode value u, composites resolved,
// in font units; false when the font has no glyph for it.
bool FreeTypeOutline(FT_Face face, uint32_t u, std::vector<std::vector<TFtPoint>>& contours) {
  contours.clear();
  // A code without a glyph shows the missing-glyph outline, glyph 0.
  const FT_UInt g = FT_Get_Char_Index(face, u);
  // FT_LOAD_NO_SCALE returns the points in font units and needs no pixel size, which is why none
  // is set on the face.
  if (FT_Load_Glyph(face, g, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0) return false;
  const FT_Outline& o = face->glyph->outline;
  int start = 0;
  for (int c = 0; c < o.n_contours; ++c) {
    std::vector<TFtPoint> pts;
    // FreeType's contours[c] is the index of the last point of contour c: ends 3 and 6 mean the
    // points 0 .. 3 and 4 .. 6. Bit 0 of a tag marks a point on the curve.
    for (int i = start; i <= o.contours[c]; ++i) pts.push_back({double(o.points[i].x), double(o.points[i].y), (o.tags[i] & 1) != 0});
    contours.push_back(pts);
    start = o.contours[c] + 1;
  }
  return true;
}

// Our glyph's contours: the points of each, without the closing point.
std::vector<std::vector<TFontOp>> OurContours(const std::vector<TFontOp>& ops) {
  std::vector<std::vector<TFontOp>> contours;
  for (const TFontOp& o : ops) {
    // Command 11 is the move that opens a contour; anything before the first move is dropped.
    if (o.op == 11) contours.emplace_back();
    if (!contours.empty()) contours.back().push_back(o);
  }
  // FreeType does not repeat the first point at the end. Each contour holds at least its move, so
  // there is a point to remove.
  for (auto& c : contours) c.pop_back();
  return contours;
}

// Both names lead to the same font file, one for FreeType and one for the import. The converted
// font stays behind as F.HZE, which the DejaVu test reads afterwards.
void CompareWithFreeType(const std::string& host, const std::string& dos) {
  FT_Library lib;
  ASSERT_EQ(FT_Init_FreeType(&lib), 0);
  FT_Face face;
  ASSERT_EQ(FT_New_Face(lib, host.c_str(), 0, &face), 0) << host;
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  ASSERT_NE(os2, nullptr);
  // The same height rule as in the small fonts: with their values it would be 1000 / (1854 - 434),
  // which takes 710 to 500.
  const double scale = 1000.0 / (double(os2->usWinAscent) - double(os2->usWinDescent));
  int result = -1;
  ConvertTrueTypeToHze(dos, "F.HZE", result);
  ASSERT_EQ(result, kTrueTypeDone);
  const std::string font = torvtest::ReadHostFile(plat::HostPathOf("F.HZE"));
  int compared = 0;
  for (int ch = 33; ch <= 255; ++ch) {
    std::vector<std::vector<TFtPoint>> ft;
    // An outline without contours counts as no glyph, so the import must write no commands for it
    // either.
    const bool has = FreeTypeOutline(face, uint32_t(TrueTypeUnicodeOf(ch)), ft) && !ft.empty();
    const std::vector<TFontOp> ops = OpsOf(font, ch);
    ASSERT_EQ(has, !ops.empty()) << ch;
    if (!has) continue;
    const auto ours = OurContours(ops);
    ASSERT_EQ(ours.size(), ft.size()) << "contours of " << ch;
    // The shift of the character: its first point.
    const double ox = ours[0][0].x - ft[0][0].x * scale;
    for (size_t c = 0; c < ft.size(); ++c) {
      // Two off-curve points in a row imply a point on the curve between them. FreeType leaves it
      // out of the list, and equal sizes show that the import adds none either.
      ASSERT_EQ(ours[c].size(), ft[c].size()) << "points of contour " << c << " of " << ch;
      for (size_t i = 0; i < ft[c].size(); ++i) {
        EXPECT_NEAR(ours[c][i].x, ft[c][i].x * scale + ox, 1.0) << ch << " " << c << " " << i;
        EXPECT_NEAR(ours[c][i].y, ft[c][i].y * scale, 1.0) << ch << " " << c << " " << i;
        // The first point is the move in our font whatever its flag, so the kind is compared from
        // the second point on: command 25 is an off-curve point.
        if (i > 0) {
          EXPECT_EQ(ours[c][i].op == 25, !ft[c][i].on) << ch << " " << c << " " << i;
        }
      }
    }
    ++compared;
  }
  // 94 is the number of codes from 33 to 126; the other eight are the codes listed in the loop
  // below.
  EXPECT_GE(compared, 94 + 7 + 1);
  // A code without a glyph shows glyph 0 and still counts as compared above. Index 0 is therefore
  // ruled out here for the umlauts, sharp s and degree.
  for (int ch : {142, 153, 154, 132, 148, 129, 225, 248})
    EXPECT_NE(FT_Get_Char_Index(face, FT_ULong(TrueTypeUnicodeOf(ch))), 0u) << "the font has a glyph for " << ch;
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
}

TEST_F(TrueTypeImportTest, DejaVuSansReadsAsFreeTypeReadsIt) {
  const std::string host = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  CompareWithFreeType(host, plat::DosPathOf(host));
  const TFontHeader h = importtest::HeaderOf(Font());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(h.fontName + 1), h.fontName[0]), "DejaVu Sans");
}

// One import is one durable save: the font is flushed and put in place once,
// after its last glyph; and the font read through the 64 KB window gives the
// same bytes as the font read whole.
TEST_F(TrueTypeImportTest, OneImportIsOneDurableSaveWhicheverWayTheFileIsRead) {
  static int flushed = 0, renamed = 0, parts = 0;
  // Statics are set up once per process, so a repeated run of the test would go on counting from
  // the old values.
  flushed = renamed = parts = 0;
  // The hook captures nothing and counts in the statics above; each comparison adds 0 or 1.
  SaveStepHook = [](TSavePoint at) {
    flushed += at == kSaveFlushed;
    renamed += at == kSaveAfterRename;
    parts += at == kSavePartWritten;
  };
  const std::string dejaVu = plat::DosPathOf("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  int result = -1;
  ConvertTrueTypeToHze(dejaVu, "F.HZE", result);
  // Taken off before the second import, which must not be counted, and before the first ASSERT,
  // which could leave the test with the hook still set.
  SaveStepHook = nullptr;
  ASSERT_EQ(result, kTrueTypeDone);
  EXPECT_EQ(flushed, 1);
  EXPECT_EQ(renamed, 1);
  EXPECT_GT(parts, 1);  // written on the way, flushed once at the end
  const std::string whole = Font();
  const int64_t wholeLimit = TrueTypeWholeFileLimit;
  // With limit 0 the same font goes through the window into G.HZE. The limit is restored before
  // the ASSERT for the same reason as the hook.
  TrueTypeWholeFileLimit = 0;
  ConvertTrueTypeToHze(dejaVu, "G.HZE", result);
  TrueTypeWholeFileLimit = wholeLimit;
  ASSERT_EQ(result, kTrueTypeDone);
  EXPECT_EQ(Font("G.HZE"), whole);
}

// An import killed at each step of its save leaves the old font or the new
// one, whole.
TEST_F(TrueTypeImportTest, AKilledImportLeavesTheOldOrTheNewFont) {
  const std::string dejaVu = plat::DosPathOf("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  const std::string old = "the old font, whole";
  int result = -1;
  // An undisturbed import gives the bytes that a completed save has to match.
  ConvertTrueTypeToHze(dejaVu, "F.HZE", result);
  ASSERT_EQ(result, kTrueTypeDone);
  const std::string imported = Font();
  const struct {
    TSavePoint point;
    int pass;
    // Only the kill after the rename finds the new font in place; at the earlier points the target
    // must still be the old one.
    bool isNew;
  } cases[] = {{kSavePartWritten, 1, false}, {kSavePartWritten, 6, false}, {kSaveFlushed, 1, false},
               {kSaveBeforeRename, 1, false}, {kSaveAfterRename, 1, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE("killed at point " + std::to_string(int(c.point)) + ", pass " + std::to_string(c.pass));
    WriteHostFile(Host("F.HZE"), old);
    // A killed save cannot tidy up after itself, so its temporary file is removed before the next
    // case.
    std::filesystem::remove(Host("F.HZE.$$$"));
    ASSERT_TRUE(torvtest::RunSaveKilledAt(
        c.point,
        [&dejaVu] {
          int r = -1;
          // The result code is not looked at; what counts is the file left behind.
          ConvertTrueTypeToHze(dejaVu, "F.HZE", r);
        },
        c.pass));
    EXPECT_EQ(Font(), c.isNew ? imported : old);
  }
}

TEST_F(TrueTypeImportTest, LiberationSansReadsAsFreeTypeReadsIt) {
  const std::string host = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
  CompareWithFreeType(host, plat::DosPathOf(host));
}

}  // namespace

}  // namespace truetype_import_test

// Type 1 fonts into ".HZE" fonts: small fonts built and encrypted by the
// test for each charstring rule, the metrics and the mapping, the structure
// errors and their codes, and NimbusSans read beside FreeType.
#include "text/type1_import.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "font_folder.h"
#include "imported_font_bytes.h"
#include "platform/files.h"
#include "support/host_files.h"
#include "type1_fixture.h"

namespace type1_import_test {

namespace {

using importtest::Op;
using importtest::OpsOf;
using importtest::TAfmGlyph;
using importtest::TCharstring;
using importtest::TFontOp;
using importtest::TType1Font;
using torvtest::ReadHostFile;
using torvtest::WriteHostFile;
namespace fs = std::filesystem;

// 0 500 hsbw 100 0 rmoveto 200 0 rlineto closepath endchar
std::string Bar() {
  // Operands come before their command. With a side bearing of 0 the move goes to (100, 0) and the
  // line ends at (300, 0).
  return TCharstring{}.N(0).N(500).Op(importtest::kT1Hsbw).N(100).N(0).Op(importtest::kT1Rmoveto).N(200).N(0)
      .Op(importtest::kT1Rlineto).Op(importtest::kT1Closepath).Op(importtest::kT1Endchar).bytes;
}

class Type1ImportTest : public texttest::FontFolderTest {
 protected:
  // An empty afm or mapping writes no such file, and an empty mapping also passes no name to the
  // import. Files of an earlier call in the same test stay in place.
  int Convert(const TType1Font& font, const std::string& afm, const std::string& mapping = "",
              const std::string& special = "") {
    WriteHostFile(Host("FIX.PFB"), font.Pfb());
    if (!afm.empty()) WriteHostFile(Host("FIX.afm"), afm);
    if (!mapping.empty()) WriteHostFile(Host("ZUORD.ASC"), mapping);
    int result = 99;
    ConvertType1ToHze("FIX", "F.HZE", special, result, mapping.empty() ? "" : "ZUORD.ASC");
    return result;
  }
  std::string Font(const std::string& name = "F.HZE") { return ReadHostFile(Host(name)); }
};

TEST_F(Type1ImportTest, ACharstringBecomesContoursInTheFont) {
  TType1Font f;
  f.charstrings = {{"A", Bar()}};
  ASSERT_EQ(Convert(f, importtest::Afm({{65, "A", 0, 0, 500, 700}})), kType1Done);
  // Type1Glyphs is a global that the import fills. Each command takes three numbers, the command
  // and its x and y. The line back to (100, 0) is not among them; it appears only in the font
  // written, as the next check shows.
  EXPECT_EQ(Type1Glyphs[65].commands, (std::vector<double>{11, 100, 0, 10, 300, 0}));
  EXPECT_EQ(OpsOf(Font(), 'A'), (std::vector<TFontOp>{Op(11, 100, 0), Op(10, 300, 0), Op(10, 100, 0)}));
  const TFontHeader h = importtest::HeaderOf(Font());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(h.fontName + 1), h.fontName[0]), "Fixture Sans");
  EXPECT_EQ(h.glyphs['A' - 32].width, 500);
  EXPECT_EQ(h.byte14, 0);
}

// A flex from the current point (100, 0) to (300, 0) as fonts write it:
// subroutine 1, the reference point and the six points of its two curves
// as moves each followed by subroutine 2, then subroutine 0 with the
// flex height and the end point.
std::string FlexTo300() {
  using namespace importtest;
  TCharstring c;
  // Subroutine 1 opens the flex; the number of a subroutine is pushed last, just before callsubr.
  c.N(1).Op(kT1Callsubr);
  // From x = 100 the moves reach 200, 130, 170, 200, 230, 270 and 300. y stays at -5 until the
  // last move brings it back to 0.
  const int moves[7][2] = {{100, -5}, {-70, 0}, {40, 0}, {30, 0}, {30, 0}, {40, 0}, {30, 5}};
  for (const auto& m : moves) c.N(m[0]).N(m[1]).Op(kT1Rmoveto).N(2).Op(kT1Callsubr);
  // 50 is the flex height, 300 and 0 are the end point, and the last 0 is the number of the
  // subroutine called.
  c.N(50).N(300).N(0).N(0).Op(kT1Callsubr);
  return c.bytes;
}

// One glyph "A" per case; what the font holds for it.
TEST_F(Type1ImportTest, CharstringCommandsAndMetrics) {
  using namespace importtest;
  struct TCase {
    const char* title;
    // Operands may cross a call: in the callsubr 4 case the caller leaves 50 on the stack, the
    // subroutine adds 0 and draws the line to (50, 0). In the div case 600 / 2 gives the start 300
    // and 1000 / 4 the step 250, so the line ends at 550.
    std::string charstring;
    std::vector<std::string> subrs;
    // Coordinates are scaled by 1000 / CapHeight, so 700 becomes 1000 at CapHeight 700; the value
    // 5 is not used and leaves 700 as it is. llx is the left edge that is moved to x = 0.
    int capHeight, llx, urx;
    // Commands 14 and 15 are the two control points of a cubic curve and 16 is its end. In the
    // curve case vhcurveto 5 6 7 8 starts at (90, 120) and goes up first: (90, 125), (96, 132),
    // (104, 132). hvcurveto 1 2 3 4 then goes right first: (105, 132), (107, 135), (107, 139).
    std::vector<TFontOp> ops;
    // The width is urx - llx after scaling: 650 - 50 = 600, and 700 at CapHeight 700 gives 1000.
    // The box of 1200 is expected to give 0, although its outline is still drawn in full.
    int width;
  } cases[] = {
      {"the five-byte number 255 0 0 1 44 is 300",
       TCharstring{}.N(0).N(500).Op(kT1Hsbw).Long(300).N(0).Op(kT1Rmoveto).N(0).N(100).Op(kT1Rlineto).Op(kT1Endchar).bytes,
       {}, 1000, 0, 500, {Op(11, 300, 0), Op(10, 300, 100), Op(10, 300, 0)}, 500},
      {"CapHeight 700: y 700 becomes 1000",
       TCharstring{}.N(0).N(500).Op(kT1Hsbw).N(0).N(700).Op(kT1Rlineto).Op(kT1Endchar).bytes,
       {}, 700, 0, 700, {Op(11, 0, 0), Op(10, 0, 1000), Op(10, 0, 0)}, 1000},
      {"CapHeight 5 leaves the coordinates",
       TCharstring{}.N(0).N(500).Op(kT1Hsbw).N(0).N(700).Op(kT1Rlineto).Op(kT1Endchar).bytes,
       {}, 5, 0, 600, {Op(11, 0, 0), Op(10, 0, 700), Op(10, 0, 0)}, 600},
      {"box 50 .. 650: width 600, shifted left by 50",
       TCharstring{}.N(50).N(600).Op(kT1Hsbw).N(600).N(0).Op(kT1Rlineto).Op(kT1Endchar).bytes,
       {}, 1000, 50, 650, {Op(11, 0, 0), Op(10, 600, 0), Op(10, 0, 0)}, 600},
      {"a box 1200 wide gives width 0",
       TCharstring{}.N(0).N(1200).Op(kT1Hsbw).N(1200).N(0).Op(kT1Rlineto).Op(kT1Endchar).bytes,
       {}, 1000, 0, 1200, {Op(11, 0, 0), Op(10, 1200, 0), Op(10, 0, 0)}, 0},
      {"div is computed",
       TCharstring{}.N(0).N(500).Op(kT1Hsbw).N(600).N(2).Op(kT1Div).N(0).Op(kT1Rmoveto).N(1000).N(4).Op(kT1Div)
           .Op(kT1Hlineto).Op(kT1Endchar).bytes,
       {}, 1000, 0, 600, {Op(11, 300, 0), Op(10, 550, 0), Op(10, 300, 0)}, 600},
      {"callsubr 4 runs the subroutine, 0 to 3 are not run",
       TCharstring{}.N(0).N(500).Op(kT1Hsbw).N(0).Op(kT1Callsubr).N(50).N(4).Op(kT1Callsubr).N(0).N(60)
           .Op(kT1Rlineto).Op(kT1Endchar).bytes,
       {"", "", "", "", TCharstring{}.N(0).Op(kT1Rlineto).Op(kT1Return).bytes}, 1000, 0, 500,
       {Op(11, 0, 0), Op(10, 50, 0), Op(10, 50, 60), Op(10, 0, 0)}, 500},
      // A flex (subroutines 1, 2 and 0 round seven moves) from (100, 0) to
      // (300, 0) is drawn as the line to its end; what follows starts there.
      {"a flex within a contour is the line to its end",
       TCharstring{}.N(0).N(500).Op(kT1Hsbw).N(100).N(0).Op(kT1Rlineto).bytes + FlexTo300() +
           TCharstring{}.N(50).N(0).N(50).N(50).N(0).N(50).Op(kT1Rrcurveto).Op(kT1Closepath).Op(kT1Endchar).bytes,
       {}, 1000, 0, 500,
       {Op(11, 0, 0), Op(10, 100, 0), Op(10, 300, 0), Op(14, 350, 0), Op(15, 400, 50), Op(16, 400, 100),
        Op(10, 0, 0)},
       500},
      {"a flex that starts the contour starts it at the flex's start",
       TCharstring{}.N(0).N(500).Op(kT1Hsbw).N(100).N(0).Op(kT1Rmoveto).bytes + FlexTo300() +
           TCharstring{}.N(0).N(100).Op(kT1Rlineto).Op(kT1Closepath).Op(kT1Endchar).bytes,
       {}, 1000, 0, 500, {Op(11, 100, 0), Op(10, 300, 0), Op(10, 300, 100), Op(10, 100, 0)}, 500},
      {"curves: rrcurveto, vhcurveto, hvcurveto",
       TCharstring{}.N(0).N(500).Op(kT1Hsbw).N(10).N(20).N(30).N(40).N(50).N(60).Op(kT1Rrcurveto).N(5).N(6).N(7)
           .N(8).Op(kT1Vhcurveto).N(1).N(2).N(3).N(4).Op(kT1Hvcurveto).Op(kT1Closepath).Op(kT1Endchar).bytes,
       {}, 1000, 0, 500,
       {Op(11, 0, 0), Op(14, 10, 20), Op(15, 40, 60), Op(16, 90, 120), Op(14, 90, 125), Op(15, 96, 132),
        Op(16, 104, 132), Op(14, 105, 132), Op(15, 107, 135), Op(16, 107, 139), Op(10, 0, 0)},
       500},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.title);
    TType1Font f;
    f.subrs = c.subrs;
    f.charstrings = {{"A", c.charstring}};
    // The glyph keeps the same name and code throughout, so a case changes just the charstring,
    // the subroutines, the CapHeight and the box.
    ASSERT_EQ(Convert(f, Afm({{65, "A", c.llx, 0, c.urx, 700}}, c.capHeight)), kType1Done);
    EXPECT_EQ(OpsOf(Font(), 'A'), c.ops) << importtest::Describe(OpsOf(Font(), 'A'));
    EXPECT_EQ(importtest::HeaderOf(Font()).glyphs['A' - 32].width, c.width);
  }
}

TEST_F(Type1ImportTest, SeacJoinsBaseAndAccentByTheirStandardNames) {
  using namespace importtest;
  // The operands of seac are asb 10, adx 100 and ady 200, then the standard codes of the base 'A'
  // and of the accent, 200 for dieresis. The accent starts at (10, 10) by its own side bearing,
  // and moving it by (110, 200) gives the (120, 210) expected below.
  TType1Font f;
  // The composite comes first: its parts are found when all are read.
  f.charstrings = {
      {"Adieresis", TCharstring{}.N(20).N(500).Op(kT1Hsbw).N(10).N(100).N(200).N('A').N(200).Op(kT1Seac).bytes},
      {"A", TCharstring{}.N(20).N(500).Op(kT1Hsbw).N(0).N(100).Op(kT1Rlineto).Op(kT1Endchar).bytes},
      {"dieresis", TCharstring{}.N(10).N(300).Op(kT1Hsbw).N(0).N(10).Op(kT1Rmoveto).N(5).N(0).Op(kT1Rlineto)
                       .Op(kT1Endchar).bytes}};
  // No mapping is given here, so the glyphs go to the codes in the metrics, the composite to 142.
  ASSERT_EQ(Convert(f, Afm({{65, "A", 0, 0, 500, 700}, {142, "Adieresis", 0, 0, 500, 900}, {200, "dieresis", 0, 0, 100, 900}})),
            kType1Done);
  // The accent moves by (adx + sbx - asb, ady) = (100 + 20 - 10, 200).
  EXPECT_EQ(OpsOf(Font(), 142), (std::vector<TFontOp>{Op(11, 20, 0), Op(10, 20, 100), Op(10, 20, 0), Op(11, 120, 210),
                                                       Op(10, 125, 210), Op(10, 120, 210)}))
      << importtest::Describe(OpsOf(Font(), 142));
}

TEST_F(Type1ImportTest, TheMappingPlacesGlyphsByNameAndTheRestMakeTheSpecialFont) {
  using namespace importtest;
  TType1Font f;
  f.charstrings = {{"Adieresis", Bar()}, {"A", Bar()}, {"Euro", Bar()}, {"notinafm", Bar()}};
  // Adieresis has no code of its own in the metrics (-1), so only the mapping can bring it to 142.
  // Euro has code 128, which must not count once a mapping is used.
  const std::string afm = Afm({{65, "A", 0, 0, 500, 700}, {-1, "Adieresis", 0, 0, 400, 900}, {128, "Euro", 0, 0, 300, 700}});
  // The mapping also names space, which this font does not have: the place stays empty and the
  // import still succeeds.
  const std::string mapping = "C 65 ; N A ;\r\nC 142 ; N Adieresis ;\r\nC 32 ; N space ;\r\n";
  ASSERT_EQ(Convert(f, afm, mapping, "S.HZE"), kType1Done);
  const std::string font = Font(), special = Font("S.HZE");
  EXPECT_FALSE(OpsOf(font, 142).empty());
  // The width 400 belongs to the box of Adieresis, so the metrics were found by name and not by
  // code.
  EXPECT_EQ(importtest::HeaderOf(font).glyphs[142 - 32].width, 400);
  EXPECT_FALSE(OpsOf(font, 65).empty());
  // An outline at 128 would mean that the code in the metrics was used beside the mapping.
  for (int ch = 32; ch <= 255; ++ch) {
    if (ch != 65 && ch != 142) {
      EXPECT_TRUE(OpsOf(font, ch).empty()) << ch;
    }
  }
  // Glyphs the mapping does not name go to the special font in the order met:
  // Euro from the metrics, then the charstring without metrics.
  EXPECT_FALSE(OpsOf(special, 32).empty());
  // The width 300 tells Euro from the other glyph, whose outline is the same bar.
  EXPECT_EQ(importtest::HeaderOf(special).glyphs[0].width, 300);
  EXPECT_FALSE(OpsOf(special, 33).empty());
  // With two glyphs left over, the special font ends at 33.
  EXPECT_TRUE(OpsOf(special, 34).empty());
  const TFontHeader h = importtest::HeaderOf(special);
  // The special font carries the name from the metrics behind a prefix of its own.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(h.fontName + 1), h.fontName[0]), "SonderZ. Fixture Sans");
}

TEST_F(Type1ImportTest, GlyphsBeyondThePlacesAreDroppedAndCounted) {
  TType1Font f;
  // Without metrics and mapping no glyph has a code, so all 300 compete for the places of the
  // special font.
  for (int i = 0; i < 300; ++i) f.charstrings.push_back({"g" + std::to_string(i), Bar()});
  ASSERT_EQ(Convert(f, ""), kType1Done);
  EXPECT_EQ(Type1DroppedGlyphs, 300 - 256);
  // These glyphs fill the places from 256 on in the order of the file: g0 goes to 256 and g255 to
  // 511, the last one. The 44 after it are dropped without failing the import.
  EXPECT_EQ(Type1Glyphs[511].name, "g255");
}

TEST_F(Type1ImportTest, BadFilesGiveTheirCodesAndKeepTheOldFonts) {
  using namespace importtest;
  struct TCase {
    const char* title;
    int result;
    // Each case gets a good font and good metrics and spoils one thing in them.
    void (*make)(TType1Font&, std::string& afm);
  } cases[] = {
      {"no eexec", kType1NoEexec, [](TType1Font& f, std::string&) { f.eexec = false; }},
      {"metrics without StartCharMetrics", kType1NoMetrics, [](TType1Font&, std::string& afm) { afm = "FullName X\n"; }},
      {"subroutine count no number", kType1Structure, [](TType1Font& f, std::string&) { f.subrCount = "many"; }},
      {"subroutine count the file cannot hold", kType1Structure,
       [](TType1Font& f, std::string&) { f.subrCount = "99999999"; }},
      {"subroutine index past the count", kType1Structure,
       [](TType1Font& f, std::string&) {
         // Two subroutines are announced, so the indexes 0 and 1 are allowed; the shift turns them
         // into 1 and 2.
         f.subrs = {"", ""};
         f.subrIndexShift = 1;
       }},
      {"call of a missing subroutine", kType1Structure,
       [](TType1Font& f, std::string&) { f.charstrings[0].second = TCharstring{}.N(9).Op(kT1Callsubr).bytes; }},
      {"subroutine calling itself", kType1Structure,
       [](TType1Font& f, std::string&) {
         // The four empty entries put the looping subroutine at index 4, the first number that is
         // really run. A loop under 0 to 3 would never start.
         f.subrs = {"", "", "", "", TCharstring{}.N(4).Op(kT1Callsubr).bytes};
         f.charstrings[0].second = TCharstring{}.N(4).Op(kT1Callsubr).bytes;
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.title);
    // Both targets are written anew for each case, so a replaced font is blamed on the case that
    // did it.
    WriteHostFile(Host("F.HZE"), "old");
    WriteHostFile(Host("S.HZE"), "old special");
    TType1Font f;
    f.charstrings = {{"A", Bar()}};
    std::string afm = Afm({{65, "A", 0, 0, 500, 700}});
    c.make(f, afm);
    // Asking for the special font as well shows that a structure error touches neither of the two
    // files.
    EXPECT_EQ(Convert(f, afm, "", "S.HZE"), c.result);
    EXPECT_EQ(Font(), "old");
    EXPECT_EQ(Font("S.HZE"), "old special");
  }
  int result = 0;
  ConvertType1ToHze("NOFILE", "F.HZE", "", result, "");
  EXPECT_EQ(result, kType1NoPfb);
  TType1Font good;
  good.charstrings = {{"A", Bar()}};
  WriteHostFile(Host("FIX.PFB"), good.Pfb());
  // A mapping that is named but does not exist is an error, while an empty name just means that
  // none is wanted.
  ConvertType1ToHze("FIX", "F.HZE", "", result, "NOMAP.ASC");
  EXPECT_EQ(result, kType1NoMapping);
  // F.HZE still holds the bytes written for the last case above, so neither of these two calls may
  // have replaced it.
  EXPECT_EQ(Font(), "old");
  // The texts are three characters wide, whatever the number.
  EXPECT_EQ(Type1ResultText(kType1NoMapping), " 1 ");
  EXPECT_EQ(Type1ResultText(kType1NoPfb), "-1 ");
  EXPECT_EQ(Type1ResultText(kType1NoEexec), "-21");
}

TEST_F(Type1ImportTest, AFullDiskKeepsTheOldFonts) {
  // No room for the font, or room for the font (its header written twice)
  // but not for its special font: neither replaces its old one, and the
  // save that failed comes back with its file and the full disk as cause.
  const struct {
    // The second amount lets the first font be written and runs out in the special one.
    int64_t left;
    const char* failed;
  } cases[] = {{1000, "F.HZE"}, {2 * kFontHeaderSize + 200, "S.HZE"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.left);
    WriteHostFile(Host("F.HZE"), "old");
    WriteHostFile(Host("S.HZE"), "old special");
    TType1Font f;
    // "extra" has no metrics, so it goes to the special font and gives that file a glyph to write.
    f.charstrings = {{"A", Bar()}, {"extra", Bar()}};
    WriteHostFile(Host("FIX.PFB"), f.Pfb());
    WriteHostFile(Host("FIX.afm"), importtest::Afm({{65, "A", 0, 0, 500, 700}}));
    // Set after the source files are written, and lifted before the checks, so the limit covers
    // the import alone.
    plat::gDiskBytesLeft = c.left;
    int result = 99;
    TWholeFileSave failed;
    ConvertType1ToHze("FIX", "F.HZE", "S.HZE", result, "", &failed);
    plat::gDiskBytesLeft = -1;
    EXPECT_EQ(result, kType1CannotWrite);
    // The save handed back must be the one that failed, not simply the first one.
    EXPECT_EQ(failed.target, c.failed);
    EXPECT_NE(failed.failedStep, kSaveStepNone);
    EXPECT_EQ(failed.result, 101);
    // In the second case F.HZE had been written in full before the special font failed. It must
    // still be the old one, so the first font may not take its place until the second is written
    // too.
    EXPECT_EQ(Font(), "old");
    EXPECT_EQ(Font("S.HZE"), "old special");
    EXPECT_FALSE(fs::exists(Host("F.HZE.$$$")));
    EXPECT_FALSE(fs::exists(Host("S.HZE.$$$")));
  }
}

// --- NimbusSans beside FreeType ------------------------------------------------------------

struct TPt {
  double x, y;
};

// Projects p onto the line through a and b and holds the foot between the two ends. For the
// segment (0, 0) to (10, 0) and p = (13, 4), t is cut from 1.3 to 1 and the distance is 5. When a
// and b coincide, t is 0 and the distance to a results.
double DistanceToSegment(const TPt& p, const TPt& a, const TPt& b) {
  const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
  double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy);
}

double DistanceToPolyline(const TPt& p, const std::vector<TPt>& line) {
  // A line of fewer than two points has no segment and returns this huge value, which fails the
  // comparison in the test. Sample() repeats the first point, so even one point makes a segment.
  double best = 1e300;
  for (size_t i = 0; i + 1 < line.size(); ++i) best = std::min(best, DistanceToSegment(p, line[i], line[i + 1]));
  return best;
}

// A closed contour of on points and cubic control points (flag true: on).
struct TContour {
  std::vector<TPt> pts;
  // Runs parallel to pts: both grow and shrink together, and entry i belongs to point i.
  std::vector<bool> on;
};

// Turns a contour into a closed polyline. It must start on the curve, and off-curve points must
// come in pairs, because each step looks from an on point at what follows it.
std::vector<TPt> Sample(const TContour& c) {
  std::vector<TPt> out;
  const size_t n = c.pts.size();
  for (size_t i = 0; i < n;) {
    const TPt& p0 = c.pts[i];
    if (i + 1 < n + 1 && !c.on[(i + 1) % n]) {
      // The indexes wrap round, since the last curve may end at the first point, which is not
      // stored a second time.
      const TPt &p1 = c.pts[(i + 1) % n], &p2 = c.pts[(i + 2) % n], &p3 = c.pts[(i + 3) % n];
      // k stops at 15 because the end of the curve, t = 1, is the start of the next piece and is
      // added there.
      for (int k = 0; k < 16; ++k) {
        const double t = k / 16.0, u = 1 - t;
        out.push_back({u * u * u * p0.x + 3 * u * u * t * p1.x + 3 * u * t * t * p2.x + t * t * t * p3.x,
                       u * u * u * p0.y + 3 * u * u * t * p1.y + 3 * u * t * t * p2.y + t * t * t * p3.y});
      }
      // Skips the two control points and lands on the end of the curve, the start of the next
      // piece.
      i += 3;
    } else {
      // A line needs its start only; its end comes with the next piece.
      out.push_back(p0);
      i += 1;
    }
  }
  // Repeats the first point so that the closing side is measured too.
  if (!out.empty()) out.push_back(out.front());
  return out;
}

std::vector<TContour> OurType1Contours(const std::vector<TFontOp>& ops) {
  std::vector<TContour> cs;
  for (const TFontOp& o : ops) {
    if (o.op == 11) cs.emplace_back();
    if (cs.empty()) continue;
    cs.back().pts.push_back({double(o.x), double(o.y)});
    // Moves, lines and curve ends lie on the curve; 14 and 15 are control points.
    cs.back().on.push_back(o.op == 11 || o.op == 10 || o.op == 16);
  }
  // The closing line to the first point is implied in FreeType's outline.
  for (TContour& c : cs) {
    // The last point goes only if it lies on the curve and equals the first: the bar 11 (100, 0),
    // 10 (300, 0), 10 (100, 0) keeps two points. The size check leaves a contour of a single point
    // alone.
    if (c.pts.size() > 1 && c.on.back() && c.pts.back().x == c.pts[0].x && c.pts.back().y == c.pts[0].y) {
      c.pts.pop_back();
      c.on.pop_back();
    }
  }
  return cs;
}

TEST_F(Type1ImportTest, NimbusSansReadsAsFreeTypeReadsIt) {
  const std::string pfb = "/usr/share/fonts/X11/Type1/NimbusSans-Regular.pfb";
  const std::string afm = "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.afm";
  fs::copy_file(pfb, Host("NIMBUSSA.pfb"));
  fs::copy_file(afm, Host("NIMBUSSA.afm"));
  // The mapping is the one from the build folder, so this test also depends on its contents.
  fs::copy_file(fs::path(TORV_BINARY_DIR) / "ZUORD.ASC", Host("ZUORD.ASC"));
  int result = 99;
  ConvertType1ToHze("NIMBUSSA", "NIMBUSSA.HZE", "NIMBUSSS.HZE", result, "ZUORD.ASC");
  ASSERT_EQ(result, kType1Done);
  EXPECT_GT(Type1DroppedGlyphs, 0) << "855 glyphs do not fit 512 places";
  const std::string font = Font("NIMBUSSA.HZE");
  EXPECT_FALSE(OpsOf(font, 142).empty()) << "A with diaeresis at 142";
  EXPECT_TRUE(fs::exists(Host("NIMBUSSS.HZE")));

  FT_Library lib;
  ASSERT_EQ(FT_Init_FreeType(&lib), 0);
  FT_Face face;
  ASSERT_EQ(FT_New_Face(lib, pfb.c_str(), 0, &face), 0);
  const double scale = 1000.0 / 729.0;  // CapHeight 729
  int compared = 0, sampled = 0;
  for (int ch = 33; ch <= 255; ++ch) {
    // After the import the places up to 255 hold the glyphs of the main font, and their names are
    // the link to FreeType, which knows nothing of our codes.
    const std::string& name = Type1Glyphs[size_t(ch)].name;
    if (name.empty()) continue;
    const FT_UInt g = FT_Get_Name_Index(face, name.c_str());
    const std::vector<TFontOp> ops = OpsOf(font, ch);
    // Index 0 means that the font has no glyph of this name. The mapping may still have put the
    // name there, but the place must then have no outline.
    if (g == 0) {
      EXPECT_TRUE(ops.empty()) << name;
      continue;
    }
    ASSERT_EQ(FT_Load_Glyph(face, g, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING), 0) << name;
    const FT_Outline& o = face->glyph->outline;
    std::vector<TContour> ft;
    // The step reads contours[c] before it raises c, so start becomes the point after the contour
    // just finished. The other order would skip a contour's worth of points.
    for (int c = 0, start = 0; c < o.n_contours; start = o.contours[c] + 1, ++c) {
      TContour k;
      for (int i = start; i <= o.contours[c]; ++i) {
        // The import moves the left edge of the box to x = 0. The same llx is taken off here in
        // font units, before scaling; y is not moved.
        k.pts.push_back({(o.points[i].x - Type1Glyphs[size_t(ch)].llx) * scale, o.points[i].y * scale});
        // The low two bits of a tag tell the kind of point: 1 is on the curve, 2 is a cubic
        // control point.
        k.on.push_back((o.tags[i] & 3) == 1);
      }
      ft.push_back(k);
    }
    const std::vector<TContour> ours = OurType1Contours(ops);
    ASSERT_EQ(ours.size(), ft.size()) << "contours of " << name;
    for (size_t c = 0; c < ft.size(); ++c) {
      // Equal counts allow a comparison point by point, with one unit left for rounding.
      if (ours[c].pts.size() == ft[c].pts.size()) {
        for (size_t i = 0; i < ft[c].pts.size(); ++i) {
          EXPECT_NEAR(ours[c].pts[i].x, ft[c].pts[i].x, 1.0) << name << " " << c << " " << i;
          EXPECT_NEAR(ours[c].pts[i].y, ft[c].pts[i].y, 1.0) << name << " " << c << " " << i;
          EXPECT_EQ(ours[c].on[i], ft[c].on[i]) << name << " " << c << " " << i;
        }
        ++compared;
      } else {
        // Flex drawn as a line by us: the outlines as polylines within 0.3 units.
        const std::vector<TPt> a = Sample(ours[c]), b = Sample(ft[c]);
        // Measured both ways: points of ours far from FreeType's outline show here, and parts of
        // FreeType's outline that ours lacks show in the next line. The limit is 30 units where
        // the capital height is 1000.
        for (const TPt& p : a) EXPECT_LE(DistanceToPolyline(p, b), 30.0) << name << " contour " << c;
        for (const TPt& p : b) EXPECT_LE(DistanceToPolyline(p, a), 30.0) << name << " contour " << c;
        ++sampled;
      }
    }
  }
  // Guards against a test that passes because nearly all codes were skipped or went to the looser
  // polyline check.
  EXPECT_GT(compared, 200);
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
  // Only recorded in the test report; no check depends on how many contours took this way.
  RecordProperty("contours_as_polylines", sampled);
}

}  // namespace

}  // namespace type1_import_test

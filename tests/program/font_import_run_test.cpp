// Outside fonts imported in the real torv through the font editor's import
// menu ("Module > Schrift-Editor > Importieren"): DejaVu Sans as TrueType,
// NimbusSans as one Type 1 font with the shipped mapping "ZUORD.ASC", and a
// folder of three Type 1 fonts and one file without "eexec". Each new font
// is normalised and listed in the rebuilt font index.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "model/vector_records.h"
#include "platform/files.h"
#include "support/program_runner.h"
#include "text_lines_drawing.h"

namespace font_import_run_test {

namespace {

using namespace torvtest;
using torvtest::script::Key;
using torvtest::script::Shot;

// The glyph code starts right behind this header, and the start offsets stored in the header count
// from here.
constexpr int kHeaderSize = 1661;
// Menu rows are 17 pixels apart from y 76; row 15, counted from 0, gives 331.
constexpr int kImportItemY = 76 + 17 * 15;  // "Importieren" in the editor's side menu
constexpr int kMenuX = 900;
// Items of the import menu, opened at the side menu item.
constexpr int kType1Y = 336, kType1FolderY = 357, kTrueTypeY = 378;
// "Schriftliste sortieren" opens at the mouse: by file name.
constexpr int kByFileNameX = 945, kByFileNameBelowMouse = 5;

// Length in bytes of one character's glyph code. The header's table begins at byte 48 with code 32
// and has 6 bytes per character, the first 4 being the start offset; the next character's start
// marks the end. For 'A' (65) the two offsets are read at 246 and 252. A file too short for a
// header gives -1, which fails the checks for 0 as well as those for more than 0.
int32_t GlyphLength(const std::string& font, int code) {
  if (font.size() < size_t(kHeaderSize)) return -1;
  int32_t start = 0, next = 0;
  std::memcpy(&start, font.data() + 48 + 6 * (code - 32), 4);
  std::memcpy(&next, font.data() + 48 + 6 * (code - 31), 4);
  return next - start;
}

// Byte 15 holds the name's length and the name follows from byte 16. Without the cast to uint8_t,
// a length above 127 could turn negative and become a huge count.
std::string FontName(const std::string& font) { return font.size() < 16 ? "" : font.substr(16, uint8_t(font[15])); }

// The editor, the import menu item at y, the file typed into the dialog.
std::string ImportScript(int itemY, const std::string& hostFile) {
  std::string s = StartScript() + Click(415, 8) + Click(436, 119) + Pause(100);
  s += Click(kMenuX, kImportItemY) + Click(kMenuX, itemY);
  // The wait holds the typed path back for the file dialog, so it must stand before the text.
  s += "wait 1\ntext " + plat::DosPathOf(hostFile) + "\n" + Pause(50) + Key("Enter") + Pause(300);
  // The sort list opens where the mouse last clicked, so its line depends on the import item: for
  // TrueType 378 + 5 = 383.
  return s + Click(kByFileNameX, itemY + kByFileNameBelowMouse);
}

TEST(FontImportRun, TrueTypeDejaVuSans) {
  TempFolder home;
  ASSERT_FALSE(home.Path().empty());
  CopyShippedFiles(home.Path());
  fs::create_directory(home.Path() / "src");
  fs::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", home.Path() / "src" / "DejaVuSans.ttf");
  const TRunResult run =
      RunHeadless(home, ImportScript(kTrueTypeY, (home.Path() / "src" / "DejaVuSans.ttf").string()) + Shot(home, "view.png"));
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  // The font file takes the first eight letters of the source file's name.
  const std::string font = ReadFile(home.Path() / "DejaVuSa.HZE");
  ASSERT_GT(font.size(), size_t(kHeaderSize));
  EXPECT_EQ(FontName(font), "DejaVu Sans");
  for (int code = 33; code <= 126; ++code) EXPECT_GT(GlyphLength(font, code), 0) << code;
  // Codes above ASCII follow the DOS code page, where 142 is the A with diaeresis.
  for (int code : {142, 153, 154, 132, 148, 129, 225, 248}) EXPECT_GT(GlyphLength(font, code), 0) << code;
  // The space has a table entry but no glyph code: its start equals that of code 33.
  EXPECT_EQ(GlyphLength(font, 32), 0);
  EXPECT_NE(ReadFile(home.Path() / "TORVHZE.PAR").find("DejaVuSa.HZE"), std::string::npos);
  EXPECT_FALSE(fs::exists(home.Path() / "DejaVuSa.HZE.$$$"));

  // Text lines in the new font ("Datei > Öffnen"), turned into graphics
  // ("Ändern > Verzerren XYZ", "Texte umwandeln"): each glyph's contours
  // reach the lines' layers.
  WriteFile(home.Path() / "TEXTE.SLD", text_lines_drawing::Drawing(home, "DejaVuSa.HZE"));
  // This second run uses the same folder, so the drawing finds the font that the first run
  // imported.
  std::string s = StartScript() + Click(20, 8) + Click(60, 44) + "text TEXTE.SLD\n" + Pause(20) + Key("Enter") + Pause(300);
  s += Click(253, 8) + Click(290, 299) + Click(305, 458);
  for (int i = 0; i < 3; ++i) s += "text 1\n" + Pause(5) + Key("Enter");
  s += Pause(300) + "close\n" + Pause(300);
  ASSERT_EQ(RunHeadless(home, s).exitCode, 0);
  const std::string normalised = ReadFile(home.Path() / "DejaVuSa.HZE");
  // Adds up the contours of a text's glyphs by walking their code from operation to operation. The
  // text must hold no character below 32, as the table starts there.
  auto contoursOf = [&normalised](const std::string& text) {
    int n = 0;
    for (unsigned char ch : text) {
      int32_t start = 0;
      std::memcpy(&start, normalised.data() + 48 + 6 * (ch - 32), 4);
      for (int32_t at = 0; at < GlyphLength(normalised, ch);) {
        const uint8_t op = uint8_t(normalised[size_t(kHeaderSize + start + at)]);
        // Operations 11 and 126 each begin a contour.
        n += op == 11 || op == 126;
        // The step is the operation byte plus its operands: 13 bytes for operation 13, 9 from 119
        // upwards, otherwise 5. One start (126) and two lines (127) lie at 0, 9 and 18 and end at
        // 27. A wrong step would take operand bytes for operations.
        at += op == 13 ? 13 : op >= 119 ? 9 : 5;
      }
    }
    return n;
  };
  // The letters expected on a layer are written together, since only their total of contours
  // counts.
  struct TLayer {
    int layer;
    const char* texts;
  } layers[] = {{0, "GeradeSpiegel"}, {3, "Kreis"}};
  for (const TLayer& l : layers) {
    const std::string bytes = ReadFile(home.Path() / ("Layer" + std::to_string(l.layer) + ".TMP"));
    const std::vector<TFileRecord> records = ParseRecords(bytes, 0, bytes.size());
    int starts = 0, points = 0;
    for (const TFileRecord& r : records) {
      starts += r.type == kRecContourStart;
      points += r.type == kRecLinePoint;
    }
    EXPECT_EQ(starts, contoursOf(l.texts)) << "layer " << l.layer;
    // An average of more than 20 points per contour is asked for: 7 contours need at least 141. A
    // layer without any records fails here too, as 0 is not greater than 0.
    EXPECT_GT(points, 20 * starts) << "curves drawn as lines, layer " << l.layer;
  }
}

TEST(FontImportRun, OneType1FontWithItsSpecialFont) {
  TempFolder home;
  ASSERT_FALSE(home.Path().empty());
  CopyShippedFiles(home.Path());
  ASSERT_TRUE(fs::exists(home.Path() / "ZUORD.ASC"));
  fs::create_directory(home.Path() / "src");
  // Both files get the same eight-letter name, which the imported font then carries.
  fs::copy_file("/usr/share/fonts/X11/Type1/NimbusSans-Regular.pfb", home.Path() / "src" / "NIMBUSSA.pfb");
  fs::copy_file("/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.afm", home.Path() / "src" / "NIMBUSSA.afm");
  const TRunResult run = RunHeadless(home, ImportScript(kType1Y, (home.Path() / "src" / "NIMBUSSA.pfb").string()));
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  const std::string transcript = ReadFile(home.Path() / "transcript.txt");
  EXPECT_EQ(transcript.find("msgbox"), std::string::npos) << transcript;
  const std::string font = ReadFile(home.Path() / "NIMBUSSA.HZE");
  // The second font's file name has an "S" in place of the eighth letter.
  const std::string special = ReadFile(home.Path() / "NIMBUSSS.HZE");
  EXPECT_EQ(FontName(font), "Nimbus Sans");
  EXPECT_EQ(FontName(special), "SonderZ. Nimbus Sans");
  EXPECT_GT(GlyphLength(font, 142), 0) << "A with diaeresis at 142";
  EXPECT_GT(GlyphLength(font, 'A'), 0);
  // In an ordinary font code 32 is the empty space; here glyphs are filled in from 32 on, so it
  // must have code.
  EXPECT_GT(GlyphLength(special, 32), 0) << "the first glyph without a code";
  EXPECT_NE(ReadFile(home.Path() / "TORVHZE.PAR").find("NIMBUSSA.HZE"), std::string::npos);
}

TEST(FontImportRun, AFolderOfType1FontsWithOneBadFile) {
  TempFolder home;
  ASSERT_FALSE(home.Path().empty());
  CopyShippedFiles(home.Path());
  const fs::path src = home.Path() / "src";
  fs::create_directory(src);
  const char* fonts[][2] = {{"NimbusSans-Regular", "NIMBUSSA"}, {"NimbusRoman-Regular", "NIMBUSRO"},
                            {"NimbusMonoPS-Regular", "NIMBUSMO"}};
  for (const auto& f : fonts) {
    fs::copy_file(std::string("/usr/share/fonts/X11/Type1/") + f[0] + ".pfb", src / (std::string(f[1]) + ".pfb"));
    fs::copy_file(std::string("/usr/share/fonts/type1/urw-base35/") + f[0] + ".afm", src / (std::string(f[1]) + ".afm"));
  }
  WriteFile(src / "BROKEN.PFB", "%!PS-AdobeFont-1.0: Broken\n/FontName /Broken def\nno encrypted part\n");
  // The metrics file is there, so that the import fails over the font file itself.
  WriteFile(src / "BROKEN.afm", "StartCharMetrics 0\nEndCharMetrics\n");
  // One file is typed, but the folder item imports its neighbours as well.
  const TRunResult run = RunHeadless(home, ImportScript(kType1FolderY, (src / "NIMBUSSA.pfb").string()));
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  for (const auto& f : fonts) {
    const std::string font = ReadFile(home.Path() / (std::string(f[1]) + ".HZE"));
    EXPECT_GT(GlyphLength(font, 'A'), 0) << f[1];
    EXPECT_GT(GlyphLength(font, 142), 0) << f[1];
    EXPECT_NE(ReadFile(home.Path() / "TORVHZE.PAR").find(std::string(f[1]) + ".HZE"), std::string::npos) << f[1];
  }
  EXPECT_FALSE(fs::exists(home.Path() / "BROKEN.HZE"));
  const std::string journal = ReadFile(home.Path() / "MENUREC.TXT");
  // The bad file leaves a journal line with its error number, while the three others are imported
  // all the same.
  EXPECT_NE(journal.find("BROKEN.PFB -21"), std::string::npos) << journal;
}

// DejaVu Sans damaged three ways (cut to its first third, its table
// directory overwritten, its glyph table pointing past the end): one box
// each, naming the file and why; no font is written, and a font of the same
// name that stood there stays byte for byte.
TEST(FontImportRun, DamagedTrueTypeFontsSayWhyAndWriteNothing) {
  TempFolder home;
  ASSERT_FALSE(home.Path().empty());
  CopyShippedFiles(home.Path());
  const fs::path src = home.Path() / "src";
  fs::create_directory(src);
  const std::string dejaVu = ReadFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  ASSERT_GT(dejaVu.size(), 100000u);
  // TrueType numbers are big-endian: the bytes 0x01 0x02 give 258. The casts keep bytes above 127
  // from turning negative.
  const auto big16 = [&dejaVu](size_t at) { return size_t(uint8_t(dejaVu[at])) << 8 | uint8_t(dejaVu[at + 1]); };
  const size_t tables = big16(4);
  std::string directoryOverwritten = dejaVu;
  // The 12 bytes before the directory stay, so the table count is still right while each 16-byte
  // record is spoilt.
  for (size_t at = 12; at < 12 + 16 * tables; ++at) directoryOverwritten[at] = char(0xAB);
  std::string glyfPastEnd = dejaVu;
  for (size_t i = 0; i < tables; ++i) {
    const size_t record = 12 + 16 * i;
    if (dejaVu.compare(record, 4, "glyf") != 0) continue;
    // The table now starts 1000 bytes before the end of the file, but its recorded length is
    // unchanged, so it runs past the end.
    const uint32_t past = uint32_t(dejaVu.size() - 1000);
    // The offset field stands 8 bytes into the record, highest byte first: the shifts are 24, 16,
    // 8 and 0.
    for (int k = 0; k < 4; ++k) glyfPastEnd[record + 8 + size_t(k)] = char(past >> (24 - 8 * k));
  }
  // Fails if no "glyf" record was found, as the copy would then be undamaged.
  ASSERT_NE(glyfPastEnd, dejaVu);
  const std::string oldFont = "an old font of that name, whole";
  WriteFile(home.Path() / "ALT.HZE", oldFont);
  const std::string damaged = "Die Datei ist beschädigt.", cut = "Die Datei endet vorzeitig.";
  const struct {
    const char* file;
    std::string bytes;
    std::string why;
    bool hadOld;
  } cases[] = {
      {"DRITTEL.TTF", dejaVu.substr(0, dejaVu.size() / 3), cut, false},
      {"VERZEICH.TTF", directoryOverwritten, damaged, false},
      {"GLYFWEIT.TTF", glyfPastEnd, cut, false},
      {"ALT.TTF", dejaVu.substr(0, dejaVu.size() / 3), cut, true},
  };
  std::string s = StartScript() + Click(415, 8) + Click(436, 119) + Pause(100);
  for (const auto& c : cases) {
    WriteFile(src / c.file, c.bytes);
    s += Click(kMenuX, kImportItemY) + Click(kMenuX, kTrueTypeY);
    s += "wait 1\ntext " + plat::DosPathOf((src / c.file).string()) + "\n" + Pause(50) + Key("Enter");
    // This question comes before the failure box; left unanswered, it would take the Enter meant
    // for that box.
    if (c.hadOld) s += Key("y");  // write over the font there? yes
    s += Key("Enter") + Pause(100);  // the box
  }
  const TRunResult run = RunHeadless(home, s + "close\n" + Pause(300));
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  const std::string transcript = ReadFile(home.Path() / "transcript.txt");
  std::vector<std::string> boxes;
  for (size_t at = 0; (at = transcript.find("msgbox|", at)) != std::string::npos; ++at) {
    // The transcript keeps each box on one line, so the box ends at the next line break.
    const std::string box = transcript.substr(at, transcript.find('\n', at) - at);
    // The overwrite question for ALT is a box too; it is left out so that one box per case
    // remains.
    if (box.find("Schrift existiert") == std::string::npos && box.find("|Yes") == std::string::npos)
      boxes.push_back(box);
  }
  // This must stop the test on a mismatch, because the loop below indexes the boxes by case.
  ASSERT_EQ(boxes.size(), std::size(cases)) << transcript;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    const std::string kept = c.hadOld ? "Die alte Schrift bleibt: ALT.HZE" : "Es wurde keine Schrift geschrieben.";
    // The doubled backslashes match the transcript, which writes a line break inside a box as a
    // backslash and an "n".
    const std::string expected = "msgbox|TORV|TrueType-Schrift nicht importiert:\\n" +
                                 plat::DosPathOf((src / c.file).string()) + "\\n" + c.why + "\\n" + kept + "|OK";
    EXPECT_EQ(boxes[i], expected) << c.file;
  }
  for (const char* gone : {"DRITTEL.HZE", "VERZEICH.HZE", "GLYFWEIT.HZE"}) EXPECT_FALSE(fs::exists(home.Path() / gone));
  EXPECT_EQ(ReadFile(home.Path() / "ALT.HZE"), oldFont);
  const std::string fontList = ReadFile(home.Path() / "TORVHZE.PAR");
  for (const char* name : {"DRITTEL", "VERZEICH", "GLYFWEIT"})
    EXPECT_EQ(fontList.find(name), std::string::npos) << name << " joins no font list";
}

}  // namespace

}  // namespace font_import_run_test

// The font editor in the real torv, through the menus: "Module >
// Schrift-Editor", a font chosen, 'A' opened and stored under two more
// codes, its width typed, its left side bearing snapped to a point of the
// glyph, 'B' moved onto a code that already has a glyph (the overwrite
// question), that code deleted, 'C' copied from another font, the font
// renamed through the name dialog and the index rebuilt; leaving removes the
// editor's work files and the font backups and keeps the intermediate glyph.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "support/program_runner.h"

namespace font_editor_run_test {

namespace {

using namespace torvtest;
using torvtest::script::Key;
using torvtest::script::Shot;

constexpr int kSideX = 900;
constexpr int kHeaderSize = 1661;

// Side menu item i of the editor's page.
std::string Item(int i) { return Click(kSideX, 76 + 17 * i); }
std::string Keys(const char* key, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += Key(key);
  return s;
}
std::string Type(const std::string& text) { return "wait 1\ntext " + text + "\n" + Pause(50); }
// The chooser walks to a code from its last one: End is 255.
std::string ToCode(int code) { return Key("End") + Keys("Left", 255 - code) + Key("Enter"); }

enum TItem : int {
  kChooseFont = 0, kOpen = 1, kStore = 2, kWidth = 3, kBearing = 4, kMove = 5, kDelete = 7, kFromFont = 8,
  kName = 11, kLeave = 24
};

struct TGlyphSlot {
  int32_t start = 0;
  uint16_t width = 0;
  int32_t length = 0;
};

TGlyphSlot Slot(const std::string& font, int code) {
  TGlyphSlot s;
  if (font.size() < size_t(kHeaderSize)) return s;
  const size_t at = 48 + 6 * size_t(code - 32);
  int32_t next = 0;
  std::memcpy(&s.start, font.data() + at, 4);
  std::memcpy(&s.width, font.data() + at + 4, 2);
  std::memcpy(&next, font.data() + at + 6, 4);
  s.length = next - s.start;
  return s;
}

std::string GlyphCode(const std::string& font, int code) {
  const TGlyphSlot s = Slot(font, code);
  return font.substr(size_t(kHeaderSize + s.start), size_t(s.length));
}

std::string FontName(const std::string& font) { return font.size() < 16 ? "" : font.substr(16, uint8_t(font[15])); }

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(FontEditorRun, ASessionThroughTheSideMenu) {
  TempFolder home;
  ASSERT_FALSE(home.Path().empty());
  CopyShippedFiles(home.Path());
  const std::string shippedRoman = ReadFile(home.Path() / "G1500010.HZE");
  const std::string shippedFutura = ReadFile(home.Path() / "FUTURAL.HZE");
  ASSERT_GT(Slot(shippedRoman, 'B').length, 0);
  ASSERT_EQ(Slot(shippedRoman, 201).length, 0);

  std::string s = StartScript() + Click(415, 8) + Click(436, 119) + Pause(100);
  // The index lists FUTURAL, G1500010, SCRIPTS; the chooser opens on the first.
  s += Item(kChooseFont) + Key("Down") + Key("Enter");
  s += Item(kOpen) + Key("Enter");
  s += Item(kStore) + ToCode(200);
  s += Item(kStore) + ToCode(201);
  s += "# width 7.5 typed, confirmed\n" + Item(kWidth) + Type("A") + Key("Enter") + Type("7.5") + Key("Enter") +
       Key("Enter");
  s += "# the bearing snaps with F to the apex of 'A' (x 3.81) near the mouse\n" + Item(kBearing) + Key("Enter") +
       Type("f") + Click(200, 400) + Key("Enter");
  s += "# B moved onto 201, which holds A: asked, yes; the chooser goes on, Esc\n" + Item(kMove) + Type("B") +
       Key("Enter") + ToCode(201) + Key("Enter") + Key("Esc");
  s += Item(kDelete) + ToCode(201) + Key("Enter") + Key("Esc");
  s += "# C of FUTURAL into G1500010 as 202\n" + Item(kFromFont) + Key("Up") + Key("Enter") + Key("Down") +
       Key("Enter") + Type("C") + Key("Enter") + ToCode(202) + Key("Esc");
  s += Shot(home, "copied.png");
  s += "# the editor's font is now FUTURAL: renamed, the index rebuilt by file name\n" + Item(kName) +
       Keys("Backspace", 34) + Type("Testschrift") + Key("Enter") + Click(1000, 76 + 17 * kName + 6);
  s += Item(kLeave) + Shot(home, "left.png");
  const TRunResult run = RunHeadless(home, s);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  const std::string transcript = ReadFile(home.Path() / "transcript.txt");

  const std::string roman = ReadFile(home.Path() / "G1500010.HZE");
  const std::string futura = ReadFile(home.Path() / "FUTURAL.HZE");
  // 'A' stored as 200 with its rightmost point as width.
  EXPECT_EQ(GlyphCode(roman, 200), GlyphCode(shippedRoman, 'A'));
  EXPECT_EQ(Slot(roman, 200).width, 762);
  // Width 7.5 typed, then the bearing at the apex 3.81: width 7.50 - 3.81.
  EXPECT_EQ(Count(transcript, "msgbox|TORV|\xC3\x84nderungen speichern?|Yes"), 2) << transcript;
  EXPECT_EQ(Slot(roman, 'A').width, 369);
  EXPECT_NE(GlyphCode(roman, 'A'), GlyphCode(shippedRoman, 'A')) << "shifted";
  EXPECT_EQ(Slot(roman, 'A').length, Slot(shippedRoman, 'A').length);
  // B moved (asked before overwriting 201), then 201 deleted.
  EXPECT_EQ(Count(transcript, "Das Zielzeichen ist schon belegt."), 1) << transcript;
  EXPECT_EQ(Slot(roman, 'B').length, 0);
  EXPECT_EQ(Count(transcript, "Dieses Zeichen l\xC3\xB6schen?|Yes"), 1) << transcript;
  EXPECT_EQ(Slot(roman, 201).length, 0);
  // C of FUTURAL as 202 with its width.
  EXPECT_EQ(GlyphCode(roman, 202), GlyphCode(shippedFutura, 'C'));
  EXPECT_EQ(Slot(roman, 202).width, Slot(shippedFutura, 'C').width);
  EXPECT_EQ(GlyphCode(futura, 'C'), GlyphCode(shippedFutura, 'C'));
  // The name dialog renamed FUTURAL; the rebuilt index lists the name.
  EXPECT_EQ(FontName(futura), "Testschrift");
  EXPECT_EQ(futura.substr(kHeaderSize), shippedFutura.substr(kHeaderSize));
  EXPECT_NE(ReadFile(home.Path() / "TORVHZE.PAR").find("\x0bTestschrift"), std::string::npos);
  // Leaving removed the work files and the backups, and kept the intermediate glyph.
  for (const char* gone : {"VekAR2.TMP", "VekAR3.TMP", "VekAR4.TMP", "G1500010.BAK", "FUTURAL.BAK"})
    EXPECT_FALSE(fs::exists(home.Path() / gone)) << gone;
  EXPECT_TRUE(fs::exists(home.Path() / "VekArZw.TMP"));
  // The main screen is back: its menu bar titles, no editor status line.
  const TPicture left = ReadPng(home.Path() / "left.png");
  ASSERT_EQ(left.error, "");
  const TPicture copied = ReadPng(home.Path() / "copied.png");
  ASSERT_EQ(copied.error, "");
  EXPECT_GT(CountChanged(left, copied, 0, 0, 440, 50), 0);
}

// The width tool on 'A' of G1500010 left three ways while its line follows
// the mouse: Esc, the right button and the middle button. None asks whether
// to save; the line taken with Enter asks once, and "no" keeps the width:
// the font stays byte for byte.
TEST(FontEditorRun, TheWidthToolLeftWithEscOrTheRightOrMiddleButtonChangesNothing) {
  TempFolder home;
  ASSERT_FALSE(home.Path().empty());
  CopyShippedFiles(home.Path());
  const std::string shippedRoman = ReadFile(home.Path() / "G1500010.HZE");
  std::string s = StartScript() + Click(415, 8) + Click(436, 119) + Pause(100);
  s += Item(kChooseFont) + Key("Down") + Key("Enter");
  for (const std::string& leave :
       {Key("Esc"), "move 300 400\n" + Pause(20) + Click(300, 400, "right"), Click(300, 400, "middle")})
    s += Item(kWidth) + Type("A") + Key("Enter") + "move 320 380\n" + Pause(20) + leave + Pause(50);
  s += Item(kWidth) + Type("A") + Key("Enter") + "move 320 380\n" + Pause(20) + Key("Enter") + Key("n");
  s += Item(kLeave);
  const TRunResult run = RunHeadless(home, s);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  const std::string transcript = ReadFile(home.Path() / "transcript.txt");
  EXPECT_EQ(Count(transcript, "nderungen speichern?"), 1) << transcript;
  EXPECT_EQ(Count(transcript, "nderungen speichern?|No"), 1) << transcript;
  EXPECT_TRUE(ReadFile(home.Path() / "G1500010.HZE") == shippedRoman);
}

}  // namespace

}  // namespace font_editor_run_test

// The text editor's character table and character offsets in the real
// torv: F5 on a line in G1500010 opens the table, a click on 'Ä' inserts
// code 142, its cancel button inserts nothing, a window too small for it
// says so; Ctrl+B on the first character corrects its spacing in the font.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "frame/text_records.h"
#include "support/program_runner.h"

namespace character_table_run_test {

namespace {

using namespace torvtest;

constexpr int kSideX = 900, kLeaveItemY = 382;
constexpr int kHeaderSize = 1661;
// The graphic window's top left corner on the 1024 x 768 main screen.
constexpr int kOx = 37, kOy = 67;

std::string Key(const char* key) { return std::string("key ") + key + "\n" + Pause(20); }
std::string Type(const std::string& text) { return "text " + text + "\n" + Pause(100); }
// "Bemaßen" and its text line entry.
std::string OpenTextEditor() { return Click(165, 8) + Click(200, 180) + Pause(100); }

// The centre of the table's cell of a code.
std::string ClickCell(int code) {
  const int i = code - 32, r = i / 32, c = i % 32;
  return Click(kOx + 1 + 8 + 20 * c + 10, kOy + 1 + 30 + 31 * r + 15);
}

std::string LineText(const std::string& job, size_t line) {
  const size_t at = kTextJobHeadBytes + line * kTextLineBytes;
  if (job.size() < at + kTextLineBytes) return "";
  TTextParams p;
  std::memcpy(&p, job.data() + at, sizeof p);
  return std::string(reinterpret_cast<const char*>(p.text + 1), std::min<size_t>(p.text[0], kTextMaxChars));
}

uint16_t Width(const std::string& font, int code) {
  uint16_t w = 0;
  if (font.size() >= size_t(kHeaderSize)) std::memcpy(&w, font.data() + 48 + 6 * (code - 32) + 4, 2);
  return w;
}

void PrepareHome(const TempFolder& home) {
  ASSERT_FALSE(home.Path().empty());
  CopyShippedFiles(home.Path());
  ASSERT_EQ(RunHeadless(home, StartScript()).exitCode, 0);
}

TEST(CharacterTableRun, AClickInsertsTheCodeAndTheCancelButtonNothing) {
  TempFolder home;
  PrepareHome(home);
  const std::string font = ReadFile(home.Path() / "G1500010.HZE");
  ASSERT_GT(Width(font, 142), 0) << "the font has an 'Ä'";
  std::string s = StartScript() + OpenTextEditor() + Type("AB");
  s += Key("F5") + Pause(100) + ClickCell(142);
  s += Key("F5") + Pause(100) + Click(kOx + 657 - 14, kOy + 1 + 15);  // the cancel button
  s += Key("Enter") + Click(kSideX, kLeaveItemY) + Pause(100);
  ASSERT_EQ(RunHeadless(home, s + "close\n" + Pause(300)).exitCode, 0);
  EXPECT_EQ(LineText(ReadFile(home.Path() / "HS01.TMP"), 0), "AB\x8E");
}

TEST(CharacterTableRun, EscInsertsNothingWhateverLiesUnderTheMouse) {
  TempFolder home;
  PrepareHome(home);
  std::string s = StartScript() + OpenTextEditor() + Type("AB");
  const int i = 'Z' - 32;
  const std::string over = std::to_string(kOx + 1 + 8 + 20 * (i % 32) + 10) + " " +
                           std::to_string(kOy + 1 + 30 + 31 * (i / 32) + 15);
  s += Key("F5") + Pause(100) + "move " + over + "\n" + Pause(50) + Key("Esc");
  s += Key("Enter") + Click(kSideX, kLeaveItemY) + Pause(100);
  ASSERT_EQ(RunHeadless(home, s + "close\n" + Pause(300)).exitCode, 0);
  EXPECT_EQ(LineText(ReadFile(home.Path() / "HS01.TMP"), 0), "AB");
}

TEST(CharacterTableRun, AWindowTooSmallForTheTableSaysSo) {
  TempFolder home;
  PrepareHome(home);
  std::string s = StartScript() + OpenTextEditor() + Type("AB") + Key("F5") + Pause(50) + Key("Enter");
  ASSERT_EQ(RunHeadlessIn(home.Path(), s + "close\n" + Pause(300), "640x480").exitCode, 0);
  const std::string transcript = ReadFile(home.Path() / "transcript.txt");
  EXPECT_NE(transcript.find("Das Fenster ist zu klein f\xC3\xBCr die"), std::string::npos) << transcript;
  EXPECT_NE(transcript.find("Zeichentabelle (mind. 657 x 254 Pkt.)"), std::string::npos) << transcript;
}

// Ctrl+B on the first character of "AB": start offset 0.5 and an end
// offset typed as 30, which is limited to 20, applied to 'A' of the font.
TEST(CharacterTableRun, CtrlBCorrectsTheSpacingOfACharacterInItsFont) {
  TempFolder home;
  PrepareHome(home);
  const std::string before = ReadFile(home.Path() / "G1500010.HZE");
  std::string s = StartScript() + OpenTextEditor() + Type("AB") + Key("Home") + Key("ctrl+b") + Pause(100);
  const int menuX = kOx + 356 + 30;
  s += Click(menuX, 31 + 4 + 10) + Type("0.5") + Key("Enter") + Pause(50);
  s += Click(menuX, 31 + 4 + 21 + 10) + Type("30") + Key("Enter") + Pause(50);
  s += Click(menuX, 31 + 4 + 42 + 10) + Pause(100);
  s += Key("Enter") + Click(kSideX, kLeaveItemY) + Pause(100);
  ASSERT_EQ(RunHeadless(home, s + "close\n" + Pause(300)).exitCode, 0);
  const std::string after = ReadFile(home.Path() / "G1500010.HZE");
  EXPECT_EQ(Width(after, 'A'), Width(before, 'A') - 50 + 2000);
  EXPECT_EQ(Width(after, 'B'), Width(before, 'B'));
  EXPECT_EQ(LineText(ReadFile(home.Path() / "HS01.TMP"), 0), "AB") << "the line itself stays";
}

}  // namespace

}  // namespace character_table_run_test

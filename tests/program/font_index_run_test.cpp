// The real torv started beside fonts writes the font index listing them and
// says nothing; started in a folder without any font it makes the empty font
// once, says so once, and the next start is quiet.
#include <gtest/gtest.h>

#include <string>

#include "support/program_runner.h"

namespace {

using namespace torvtest;

// A font file: maker tag and font name in a 1661-byte header, a few glyph bytes.
std::string FontFile(const std::string& fontName) {
  std::string h(1661, '\0');
  h.replace(0, 8, "\x07Mar-vek");
  h[15] = char(fontName.size());
  h.replace(16, fontName.size(), fontName);
  return h + "glyphs";
}

std::string NameSlot(const std::string& name, size_t size) {
  return char(name.size()) + name + std::string(size - 1 - name.size(), '\0');
}

// The start without any message box to answer, then the end.
std::string QuietStartScript() {
  return Pause(1500) + "click 4 300 right\nwait 10\nclose\nkey n\nkey n\n";
}

TEST(FontIndexRun, AFirstStartBesideFontsListsThemQuietly) {
  TempFolder home;
  ASSERT_FALSE(home.Path().empty());
  CopyShippedFiles(home.Path());
  WriteFile(home.Path() / "SCRIPT1.HZE", FontFile("Script"));
  WriteFile(home.Path() / "G1500010.HZE", FontFile("Roman simplex"));
  WriteFile(home.Path() / "notes.txt", "no font");
  const TRunResult run = RunHeadless(home, QuietStartScript());
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  const std::string transcript = ReadFile(home.Path() / "transcript.txt");
  EXPECT_EQ(transcript.find("msgbox"), std::string::npos) << transcript;
  const std::string expected = std::string("\x03\x00", 2) + NameSlot("G1500010.HZE", 13) + NameSlot("SCRIPT1.HZE", 13) +
                               NameSlot("Roman simplex", 33) + NameSlot("Script", 33);
  const std::string index = ReadFile(home.Path() / "TORVHZE.PAR");
  ASSERT_EQ(index.size(), expected.size());
  // Bytes behind a name's length are not significant: compare the names.
  for (size_t at : {size_t(2), size_t(15), size_t(28), size_t(61)})
    EXPECT_EQ(index.substr(at, 1 + size_t(uint8_t(index[at]))), expected.substr(at, 1 + size_t(uint8_t(expected[at]))))
        << at;
  EXPECT_EQ(index.substr(0, 2), expected.substr(0, 2));
  EXPECT_FALSE(fs::exists(home.Path() / "LEER.HZE"));
}

TEST(FontIndexRun, AFolderWithoutFontsGetsTheEmptyFontAndOneNotice) {
  TempFolder home;
  ASSERT_FALSE(home.Path().empty());
  CopyShippedFiles(home.Path());
  const TRunResult first = RunHeadless(home, StartScript() + "close\nkey n\nkey n\n");
  ASSERT_TRUE(first.finished);
  EXPECT_EQ(first.exitCode, 0);
  std::string transcript = ReadFile(home.Path() / "transcript.txt");
  const size_t box = transcript.find("msgbox");
  ASSERT_NE(box, std::string::npos) << transcript;
  EXPECT_EQ(transcript.find("msgbox", box + 1), std::string::npos) << "one notice\n" << transcript;
  EXPECT_NE(transcript.find("LEER.HZE", box), std::string::npos) << transcript;
  EXPECT_EQ(fs::file_size(home.Path() / "LEER.HZE"), 1661u);
  EXPECT_EQ(fs::file_size(home.Path() / "TORVHZE.PAR"), 48u);

  fs::remove(home.Path() / "transcript.txt");
  fs::remove(home.Path() / "TORVHZE.PAR");
  const TRunResult second = RunHeadless(home, QuietStartScript());
  ASSERT_TRUE(second.finished);
  EXPECT_EQ(second.exitCode, 0);
  transcript = ReadFile(home.Path() / "transcript.txt");
  EXPECT_EQ(transcript.find("msgbox"), std::string::npos) << transcript;
  EXPECT_EQ(fs::file_size(home.Path() / "TORVHZE.PAR"), 48u) << "rebuilt, listing the empty font";
}

}  // namespace

// The real torv started beside fonts writes the font index listing them and
// says nothing: the fonts the build makes come into a new program folder, a
// folder's own fonts are kept. Started in a folder without any font it makes
// the empty font once, says so once, and the next start is quiet.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/program_runner.h"

namespace font_index_run_test {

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

// The font name stored in a font file's header.
std::string FontNameOf(const std::string& font) {
  if (font.size() < 16 || size_t(uint8_t(font[15])) > 32) return {};
  return font.substr(16, uint8_t(font[15]));
}

// The start without any message box to answer, then the end.
std::string QuietStartScript() {
  return Pause(1500) + "click 4 300 right\nwait 10\nclose\nkey n\nkey n\n";
}

// The count word and the names of an index, compared name by name: bytes
// behind a name's length are not significant.
void ExpectIndexLists(const std::string& index, const std::vector<std::string>& files,
                      const std::vector<std::string>& fonts) {
  const size_t n = files.size();
  ASSERT_EQ(index.size(), 2 + 46 * n);
  EXPECT_EQ(index.substr(0, 2), std::string(1, char(n + 1)) + '\0');
  for (size_t i = 0; i < n; ++i) {
    const size_t file = 2 + 13 * i, font = 2 + 13 * n + 33 * i;
    EXPECT_EQ(index.substr(file, 1 + size_t(uint8_t(index[file]))), NameSlot(files[i], 13).substr(0, 1 + files[i].size()));
    EXPECT_EQ(index.substr(font, 1 + size_t(uint8_t(index[font]))), NameSlot(fonts[i], 33).substr(0, 1 + fonts[i].size()));
  }
}

// A new program folder gets the fonts the build made beside the program:
// the first start is quiet and the index lists them by file name.
TEST(FontIndexRun, AFirstStartBesideTheBuiltFontsListsThemQuietly) {
  TempFolder home(TFolderStart::kEmpty);
  ASSERT_FALSE(home.Path().empty());
  const TRunResult run = RunHeadless(home, QuietStartScript());
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  const std::string transcript = ReadFile(home.Path() / "transcript.txt");
  EXPECT_EQ(transcript.find("msgbox"), std::string::npos) << transcript;
  std::vector<std::string> fonts;
  for (const char* name : {"FUTURAL.HZE", "G1500010.HZE", "SCRIPTS.HZE"}) {
    const std::string built = ReadFile(fs::path(TORV_BINARY_DIR) / name);
    ASSERT_GT(built.size(), 1661u) << name;
    EXPECT_EQ(ReadFile(home.Path() / name), built) << name;
    fonts.push_back(FontNameOf(built));
    EXPECT_FALSE(fonts.back().empty()) << name;
  }
  ExpectIndexLists(ReadFile(home.Path() / "TORVHZE.PAR"), {"FUTURAL.HZE", "G1500010.HZE", "SCRIPTS.HZE"}, fonts);
  EXPECT_FALSE(ReadFile(home.Path() / "HERSHEY.TXT").empty());
  EXPECT_FALSE(fs::exists(home.Path() / "LEER.HZE"));
}

// A folder's own fonts stand beside the built ones; its own file of a built
// font's name is kept.
TEST(FontIndexRun, AFoldersOwnFontsAreListedAndKept) {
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
  EXPECT_EQ(ReadFile(home.Path() / "G1500010.HZE"), FontFile("Roman simplex"));
  ExpectIndexLists(ReadFile(home.Path() / "TORVHZE.PAR"), {"FUTURAL.HZE", "G1500010.HZE", "SCRIPT1.HZE", "SCRIPTS.HZE"},
                   {FontNameOf(ReadFile(fs::path(TORV_BINARY_DIR) / "FUTURAL.HZE")), "Roman simplex", "Script",
                    FontNameOf(ReadFile(fs::path(TORV_BINARY_DIR) / "SCRIPTS.HZE"))});
  EXPECT_FALSE(fs::exists(home.Path() / "LEER.HZE"));
}

// Runs a copy of torv that stands in the program folder itself, so that no
// shipped file is copied in: a folder that has no font at all.
TRunResult RunCopyInItsOwnFolder(const TempFolder& home, const std::string& script) {
  WriteFile(home.Path() / "script.txt", script);
  return RunProgram({(home.Path() / "torv").string()},
                    {{"TORV_VIDEO", "headless"},
                     {"TORV_SCREEN", ""},
                     {"TORV_SCRIPT", (home.Path() / "script.txt").string()},
                     {"TORV_TRANSCRIPT", (home.Path() / "transcript.txt").string()},
                     {"TORV_HOME", ""}},
                    home.Path(), 60);
}

TEST(FontIndexRun, AFolderWithoutFontsGetsTheEmptyFontAndOneNotice) {
  TempFolder home(TFolderStart::kEmpty);
  ASSERT_FALSE(home.Path().empty());
  for (const char* name : {"TORV.TX0", "TORV.TXT", "Resourc1.DAT", "MVKBiPrg.DAT", "MVKBild.DAT", "TORVHILF.TXT"})
    fs::copy_file(fs::path(TORV_BINARY_DIR) / name, home.Path() / name);
  fs::copy_file(kTorv, home.Path() / "torv");
  // The notice takes its Enter.
  const TRunResult first = RunCopyInItsOwnFolder(home, "key Enter\n" + StartScript() + "close\nkey n\nkey n\n");
  ASSERT_TRUE(first.finished);
  EXPECT_EQ(first.exitCode, 0);
  std::string transcript = ReadFile(home.Path() / "transcript.txt");
  const size_t box = transcript.find("msgbox");
  ASSERT_NE(box, std::string::npos) << transcript;
  EXPECT_EQ(transcript.find("msgbox", box + 1), std::string::npos) << "one notice\n" << transcript;
  EXPECT_NE(transcript.find("LEER.HZE", box), std::string::npos) << transcript;
  EXPECT_EQ(fs::file_size(home.Path() / "LEER.HZE"), 1661u);
  EXPECT_EQ(fs::file_size(home.Path() / "TORVHZE.PAR"), 48u);
  EXPECT_FALSE(fs::exists(home.Path() / "G1500010.HZE")) << "nothing was copied in";

  fs::remove(home.Path() / "transcript.txt");
  fs::remove(home.Path() / "TORVHZE.PAR");
  const TRunResult second = RunCopyInItsOwnFolder(home, QuietStartScript());
  ASSERT_TRUE(second.finished);
  EXPECT_EQ(second.exitCode, 0);
  transcript = ReadFile(home.Path() / "transcript.txt");
  EXPECT_EQ(transcript.find("msgbox"), std::string::npos) << transcript;
  EXPECT_EQ(fs::file_size(home.Path() / "TORVHZE.PAR"), 48u) << "rebuilt, listing the empty font";
}

}  // namespace

}  // namespace font_index_run_test

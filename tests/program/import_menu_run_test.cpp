// "Datei > Importieren" in the real torv: the short import menu (three empty
// recent lines in a new program folder, then "Alle ..."), the full list of
// the nineteen formats, and a format chosen there coming back as the first
// recent line the next time the menu opens.
#include <gtest/gtest.h>

#include <cstring>

#include "frame/param_file.h"
#include "support/program_runner.h"

namespace import_menu_run_test {

namespace {

using namespace torvtest;

TEST(ImportMenuRun, TheFileMenuOpensTheImportPictureMenu) {
  TempFolder home;
  ASSERT_FALSE(home.Path().empty());
  CopyShippedFiles(home.Path());
  const fs::path before = home.Path() / "before.png", shortMenu = home.Path() / "short.png",
                 fullList = home.Path() / "full.png", again = home.Path() / "again.png";
  std::string s = StartScript() + "wait 10\nshot " + before.string() + "\n";
  s += Click(20, 8) + Click(70, 146) + "shot " + shortMenu.string() + "\n";  // "Datei", "Importieren ..."
  s += Click(185, 214) + "shot " + fullList.string() + "\n";                  // "Alle ..."
  s += Click(340, 261) + "key Esc\n" + Pause(100);                           // "Vektor H2R/LG1/SLD": its file dialog
  s += Click(20, 8) + Click(70, 146) + "shot " + again.string() + "\nkey Esc\n" + Pause(100) + "close\n";
  const TRunResult run = RunHeadless(home, s);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  const TPicture a = ReadPng(before), b = ReadPng(shortMenu), c = ReadPng(fullList), d = ReadPng(again);
  for (const TPicture* p : {&a, &b, &c, &d}) ASSERT_TRUE(p->error.empty()) << p->error;

  // The short menu at the click, 32 pixels up: title strip, side picture and
  // the "Alle ..." line, on the white drawing area.
  EXPECT_GT(CountChanged(a, b, 72, 116, 220, 228), 3000) << "the short menu";
  EXPECT_GT(CountDark(b, 150, 205, 215, 222), 30) << "the \"Alle ...\" line";
  // The full list: nineteen captions below one another.
  int linesWithText = 0;
  for (int line = 0; line < 19; ++line) linesWithText += CountDark(c, 285, 212 + 21 * line, 400, 226 + 21 * line) > 20;
  EXPECT_EQ(linesWithText, 19);
  // The format chosen from the full list is now the first recent line: the
  // menu carries a caption above "Alle ..." where it had none.
  EXPECT_GT(CountDark(d, 150, 140, 400, 200), CountDark(b, 150, 140, 400, 200) + 100) << "the recent line";

  const std::string transcript = ReadFile(home.Path() / "transcript.txt");
  EXPECT_EQ(transcript.find("noch nicht"), std::string::npos) << transcript;
}

}  // namespace

}  // namespace import_menu_run_test

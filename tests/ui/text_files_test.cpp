// The work text files and the editor request: a missing fixed file is
// created empty and opened; the request takes its captions from the message
// file and places the window left of the side panel.
#include <gtest/gtest.h>

#include <string>

#include "frame/messages.h"
#include "frame/program_state.h"
#include "platform/files.h"
#include "support/param_image.h"
#include "tests/ui/ui_screen.h"
#include "ui/text_files.h"

namespace text_files_test {

namespace {

using uitest::TScreen;
namespace fs = std::filesystem;

// The close box of a wide editor on the 1024 x 768 screen: the window of 75
// characters (600 pixels) ends at x 853, left of the side panel, and starts
// 4 pixels below the graphic area's top (y 55).
const std::string kCloseEditor = "wait 5\nmove 842 65\nwait 2\nclick 842 65\nwait 5\n";

TEST(WorkTextFiles, NumberThreeCreatesAnEmptyAddressFileAndOpensIt) {
  TScreen screen(kCloseEditor);
  const std::string kept = ProgramFolderName;
  ProgramFolderName = plat::ProgramFolder();
  ASSERT_FALSE(fs::exists(screen.Dir() / "ADRESSE.TXT"));
  const auto before = TScreen::Pixels();
  OpenWorkTextFile(3);
  ASSERT_TRUE(fs::exists(screen.Dir() / "ADRESSE.TXT"));
  EXPECT_EQ(fs::file_size(screen.Dir() / "ADRESSE.TXT"), 0u);
  EXPECT_EQ(screen.ReadFile("transcript.txt").find("msgbox|"), std::string::npos) << "opened without an error";
  EXPECT_TRUE(TScreen::Pixels() == before) << "the editor was shown and closed";
  ProgramFolderName = kept;
}

TEST(WorkTextFiles, EditorRequestFromTheMessageFile) {
  TScreen screen;
  const TTextEditorRequest r = MakeTextEditorRequest("C:\\A\\B.TXT", 75, 0);
  EXPECT_EQ(r.caption, GetMessageText(1651, -16) + " - [C:\\A\\B.TXT]");
  EXPECT_EQ(r.fontName, "Courier New");
  EXPECT_EQ(r.left + r.width, MaxX - 168 - 1) << "right-aligned to the side panel";
  EXPECT_EQ(r.width, 600);
  EXPECT_EQ(r.top, DrawingArea.y1 + 4);
  EXPECT_EQ(r.menuCaptions[kMenuNew], GetMessageText(5790, -8));
  EXPECT_EQ(r.menuCaptions[kMenuPrint], "") << "the form keeps its own print captions";
  EXPECT_EQ(r.filter, GetMessageText(3385, -20) + " (*.txt)|*.txt|" + GetMessageText(3386, -20) + "|*.*");
  const TTextEditorRequest sized = MakeTextEditorRequest("X", 40, 10);
  EXPECT_EQ(sized.height, 160);
  EXPECT_EQ(sized.width, 320);
}

TEST(WorkTextFiles, WriteProgramIsTheDesktopOpenerWhenThereIsOne) {
  std::string path = "unchanged";
  FindWriteProgram(path);
  const bool opener = fs::exists("/usr/bin/xdg-open") || fs::exists("/bin/xdg-open");
  if (opener) EXPECT_EQ(path, "xdg-open");
  else EXPECT_EQ(path, "unchanged");
}

}  // namespace

}  // namespace text_files_test

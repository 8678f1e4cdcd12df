// The hint popup: its box holds every pixel of its text, so that closing it
// gives back the screen it covered.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "frame/main_window.h"
#include "frame/program_state.h"
#include "platform/files.h"
#include "tests/ui/ui_screen.h"
#include "ui/hint_popup.h"
#include "ui/panels.h"

namespace hint_popup_test {

namespace {

using uitest::TScreen;

// The whole screen is compared before, during and after the popup. The middle comparison matters
// because a popup that drew nothing would pass the last one too.
TEST(HintPopup, ClosingGivesBackEveryPixelTheTextCovered) {
  TScreen screen;
  const std::string keptFolder = ProgramFolderName;
  ProgramFolderName = plat::ProgramFolder();
  // Wide letters make the widest lines; a line may be up to 100 characters.
  const struct {
    const char* name;
    std::string line;
  } kCases[] = {
      {"short", "Linie"},
      {"wide letters", std::string(60, 'W')},
      {"long sentence", "Markiert alle Konturen des aktuellen Layers, auch wenn schon welche markiert sind."},
  };
  int topic = 100;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    {
      // The inner block closes the stream, so the file is complete before the popup reads it. The
      // empty line at the end is needed: the last line of a help file belongs to no topic, and
      // without it the text under test would be dropped.
      std::ofstream help(screen.Dir() / "TORVHILF.TXT", std::ios::binary);
      help << "#" << topic << "  Probe\r\n" << c.line << "\r\n\r\n";
    }
    // Only 40 pixels are left to the right of the cursor, far less than 60 wide letters take.
    MouseX = int16_t(DrawingArea.x2 - 40);
    MouseY = 120;
    const auto before = TScreen::Pixels();
    TPopupFrame frame{};
    ASSERT_TRUE(ShowHintPopup(topic, frame));
    EXPECT_FALSE(TScreen::Pixels() == before) << "the popup is drawn";
    ClosePopupFrame(frame);
    EXPECT_TRUE(TScreen::Pixels() == before) << "nothing of the text stays behind";
    ++topic;
  }
  ProgramFolderName = keptFolder;
}

TEST(HintPopup, NothingForAFirstEmptyLineAMissingTopicOrFile) {
  TScreen screen;
  const std::string keptFolder = ProgramFolderName;
  ProgramFolderName = plat::ProgramFolder();
  TPopupFrame frame{};
  // This call has to come before the file is written: the folder of the new screen holds no help
  // file yet.
  EXPECT_FALSE(ShowHintPopup(7, frame)) << "no help file";
  {
    std::ofstream help(screen.Dir() / "TORVHILF.TXT", std::ios::binary);
    help << "#0007 Leer\r\n\r\nText danach\r\n#0008 Voll\r\nEins\r\n|\r\nMehr\r\n#9999\r\n";
  }
  const auto before = TScreen::Pixels();
  EXPECT_FALSE(ShowHintPopup(7, frame)) << "a first empty line";
  EXPECT_FALSE(ShowHintPopup(9, frame)) << "a missing topic";
  EXPECT_TRUE(TScreen::Pixels() == before) << "nothing drawn";
  ASSERT_TRUE(ShowHintPopup(8, frame));
  // Three rows of 14 pixels and 13 more make 55. "Mehr" behind the bar adds no row of its own,
  // only the note.
  EXPECT_EQ(frame.bottom - frame.top, 14 * 3 + 13) << "the title, one line and the note that the topic goes on";
  ClosePopupFrame(frame);
  ProgramFolderName = keptFolder;
}

}  // namespace

}  // namespace hint_popup_test

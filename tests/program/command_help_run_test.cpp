// The help of a menu command through the real program, headless: F9 and a
// click on the command open the topic of the number its menu line gives
// (written to the help editor's file when the settings say so), and the
// command itself does not run. "Direkt fräsen" shows its own text, and
// "Programmende" shows its help instead of ending the program.
#include <gtest/gtest.h>

#include <string>

#include "support/param_bytes.h"
#include "support/program_runner.h"

namespace command_help_run_test {

namespace {

using namespace torvtest;
using script::Key;

// "Datei" -> the side menu line, in help mode; then the help editor's close box.
std::string HelpOfFileMenuLine(int line) {
  return StartScript() + Click(20, 8) + Key("Esc") + Key("F9") + Click(920, 76 + 17 * line) + Click(842, 65);
}

TEST(CommandHelpRun, F9AndAFileMenuCommandShowTheTopicOfItsNumber) {
  TempFolder home;
  CopyShippedFiles(home.Path());
  ASSERT_EQ(RunHeadless(home, StartScript() + "close\n" + Pause(300)).exitCode, 0);
  // The help in the editor (block 0, byte 103, bit 0): the topic is in its file.
  PutParamBytes(home.Path(), 0, 103, std::string(1, '\x01'));

  const struct {
    int line;
    const char* title;
    const char* text;  // a line of the command's own topic
  } kCases[] = {
      {9, "Direkt fr", "Im Layerdialog w"},
      {18, "Programmende", "Nach der Frage \"Programm beenden?\" schlie"},
  };
  for (const auto& c : kCases) {
    std::remove((home.Path() / "HILFTHEM.TXT").c_str());
    ASSERT_EQ(RunHeadless(home, HelpOfFileMenuLine(c.line) + "close\n" + Pause(300)).exitCode, 0) << c.title;
    const std::string topic = ReadFile(home.Path() / "HILFTHEM.TXT");
    EXPECT_EQ(topic.rfind(c.title, 0), 0u) << topic;
    EXPECT_NE(topic.find(c.text), std::string::npos) << topic;
    EXPECT_EQ(topic.find("Befehl \""), std::string::npos) << "not the line made from the caption\n" << topic;
    const std::string transcript = ReadFile(home.Path() / "transcript.txt");
    EXPECT_EQ(transcript.find("Nichts zu bearbeiten"), std::string::npos) << "in help mode the command does not run\n"
                                                                          << transcript;
  }
}

// A middle click on "Punkte > Punkt verschieben" gives the point height
// command; in help mode it opens that command's own topic.
TEST(CommandHelpRun, F9AndAMiddleClickOnMovePointShowThePointHeightTopic) {
  TempFolder home;
  CopyShippedFiles(home.Path());
  ASSERT_EQ(RunHeadless(home, StartScript() + "close\n" + Pause(300)).exitCode, 0);
  PutParamBytes(home.Path(), 0, 103, std::string(1, '\x01'));
  const std::string s = StartScript() + Click(212, 8) + Key("Esc") + Key("F9") + Click(920, 76 + 17 * 3, "middle") +
                        Click(842, 65) + "close\n" + Pause(300);
  ASSERT_EQ(RunHeadless(home, s).exitCode, 0);
  const std::string topic = ReadFile(home.Path() / "HILFTHEM.TXT");
  EXPECT_EQ(topic.rfind("Punkth", 0), 0u) << topic;
  EXPECT_NE(topic.find("Fenster"), std::string::npos) << "a window of points is named\n" << topic;
  EXPECT_EQ(topic.find("Befehl \""), std::string::npos) << topic;
}

}  // namespace

}  // namespace command_help_run_test

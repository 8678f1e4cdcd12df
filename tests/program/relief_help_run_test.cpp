// The help of the relief module's commands through the real program: F9 in
// the relief module's input wait, then a line of a relief page, opens the
// topic under that command's number (shown in the editor, which writes it
// to "HILFTHEM.TXT" in the DOS code page), and the command itself does not
// run.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "relief_session.h"

namespace relief_help_run_test {

namespace {

using namespace reliefrun;

class ReliefHelpRun : public ReliefSessionTest {};

// Bar lines of page 44: 0 "Datei" (page 45), 4 "Muster" (page 49); on page
// 45 line 0 "Neues Relief" (1715) and "Zurück" on line 10; on page 49 line 1
// "Flechtwerk" (1817).
constexpr int kBraid = 1;

std::string HelpOf(int page, int line) {
  return torvtest::StartScript() + "wait 10\n" + kModuleRelief + SideItem(page) + Key("F9") + Pause(50) +
         SideItem(line) + Click(842, 65) + "close\n" + Pause(300);
}

TEST_F(ReliefHelpRun, FNineThenAReliefCommandShowsItsOwnTopic) {
  PutParamBytes(home_.Path(), 0, 103, std::string(1, '\x01'));  // help in the editor
  const std::string reliefBefore = Read("RELAR0.TMR");
  const struct {
    int page, line;
    const char* head;  // the title and the red line
    const char* last;  // the topic's last line
  } kCases[] = {
      {kPage45, kNewRelief, "Neues Relief\r\nNeues Relief anlegen\r\n",
       "Esc, \"Abbruch\" oder die rechte Maustaste lassen das bisherige Relief unver\x84ndert.\r\n"},
      {kPage49, kBraid, "Flechtwerk\r\nGeflochtene B\x84nder\r\n",
       "Hat der Pfad weder Kreuzungen noch Enden: \"Pfad ohne Kreuzungen und Enden\".\r\n"},
  };
  for (const auto& c : kCases) {
    std::remove((home_.Path() / "HILFTHEM.TXT").c_str());
    ASSERT_EQ(torvtest::RunHeadless(home_, HelpOf(c.page, c.line)).exitCode, 0);
    const std::string topic = Read("HILFTHEM.TXT");
    EXPECT_EQ(topic.rfind(c.head, 0), 0u) << topic;
    ASSERT_GE(topic.size(), std::string(c.last).size()) << topic;
    EXPECT_EQ(topic.substr(topic.size() - std::string(c.last).size()), c.last) << topic;
    EXPECT_EQ(topic.find("Befehl \""), std::string::npos) << "not the line made from the menu";
  }
  EXPECT_EQ(Read("RELAR0.TMR"), reliefBefore) << "in help mode the command itself does not run";
}

}  // namespace

}  // namespace relief_help_run_test

// The question whether the text objects take part in a whole-drawing transform.
#include "text/text_objects.h"

#include <gtest/gtest.h>

#include <string>

#include "frame/messages.h"
#include "frame/text_records.h"
#include "ui/common_dialogs.h"
#include "ui/ui_screen.h"

namespace {

using uitest::TScreen;

// The centre of the question's button n (1-3), laid out as the question lays itself out.
std::pair<int, int> ButtonCentre(int n) {
  const std::string text = GetMessageText(512, -39) + "\r\n(" + GetMessageText(348, -39) + ")?";
  std::string lines[6];
  const int count = SplitMessageLines(text, lines);
  const std::string captions[3] = {GetMessageText(4005, -16), GetMessageText(4006, -16), GetMessageText(1493, -20)};
  const std::string pictures[3] = {"TextInGrafik", "OK", "Abbruch"};
  TPictureQuestionLayout layout;
  LayOutPictureQuestion(GetMessageText(2885, -19), lines, count, captions, pictures, layout);
  const TBox& b = layout.boxes[n];
  return {(b.x1 + b.x2) / 2, (b.y1 + b.y2) / 2};
}

std::string Click(int n) {
  const auto [x, y] = ButtonCentre(n);
  return "click " + std::to_string(x) + " " + std::to_string(y) + "\n";
}

TEST(AskIncludeTexts, AnswersByButtonKeysAndCancel) {
  struct TCase {
    std::string script;  // after the screen is up
    bool included;
    bool converted;  // the text job was converted (and emptied)
  };
  const TCase cases[] = {
      {"@1", true, true},  // converted first; lines not converted still go along
      {"@2", true, false},
      {"@3", false, false},
      {"key Esc\n", false, false},
      {"key F1\n", true, false},
      {"key F2\n", false, false},
  };
  for (const TCase& c : cases) {
    TScreen screen;
    std::string script = c.script;
    if (script[0] == '@') script = Click(script[1] - '0') + script.substr(2);
    screen.UseScript(script);
    EXPECT_EQ(AskIncludeTexts(), c.included) << c.script;
    // Converting reads (or makes) the job and leaves it empty: its head alone.
    EXPECT_EQ(c.converted ? size_t(kTextJobHeadBytes) : 0u, screen.ReadFile("HS01.TMP").size()) << c.script;
    EXPECT_EQ(std::string::npos, screen.ReadFile("transcript.txt").find("Diese Funktion ist noch nicht"));
  }
}

}  // namespace

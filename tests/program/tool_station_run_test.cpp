// A tool without a change station is named where the user can still mend
// it, headless at 1024 x 768 through the real menus:
//   - "Datei > Direkt fräsen": the layer choice names the chosen layer that
//     holds the drawing and whose tool has no station, with the rule and
//     where it is set; the line goes when that layer is left out.
//   - "Bahnen > Werkzeug": Enter on the change station of a tool without
//     one says which tool and which rules it breaks.
#include <gtest/gtest.h>

#include <string>

#include "frame/messages.h"
#include "platform/files.h"
#include "relief_session.h"
#include "support/program_runner.h"

namespace tool_station_run_test {

namespace {

using namespace torvtest;
using torvtest::script::Key;
using torvtest::script::Shot;

// The layer choice at 1024 x 768: the panel's right edge at the window's,
// 600 pixels wide, 32 layers in two columns of 16 rows; the notice lies
// between the rows and the order text.
constexpr int kPanelLeft = 1023 - 600;
constexpr int kRowsBottom = 1 + 48 + 16 * 20;
constexpr int kNoticeX1 = kPanelLeft + 16, kNoticeY1 = kRowsBottom + 40, kNoticeX2 = 1023 - 16,
              kNoticeY2 = kRowsBottom + 74;
constexpr int kLayer0RowX = kPanelLeft + 16 + 140, kLayer0RowY = 1 + 48 + 9;

int CountReddish(const TPicture& p, int x1, int y1, int x2, int y2) {
  int n = 0;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) {
      const uint32_t c = p.At(x, y);
      n += ((c >> 16) & 0xFF) > 100 && ((c >> 8) & 0xFF) < 60 && (c & 0xFF) < 60;
    }
  return n;
}

TEST(ToolStationRun, TheLayerChoiceAndTheToolTableNameAToolWithoutAStation) {
  TempFolder home;
  CopyShippedFiles(home.Path());
  // A closed polyline in layer 0, whose tool has no change station.
  std::string s = StartScript() + "wait 10\n" + Click(10, 61) + Click(115, 8) + Click(140, 44);
  for (const auto& [x, y] : {std::pair{250, 600}, {550, 600}, {500, 300}, {270, 350}}) s += Click(x, y);
  s += Click(251, 601) + Click(700, 560, "right");
  // "Datei > Direkt fräsen": the choice as it opens, then layer 0 left out,
  // then closed with its Esc button.
  s += Click(20, 8) + Click(60, 180) + Pause(200) + Shot(home, "choice.png");
  s += Click(kLayer0RowX, kLayer0RowY) + Pause(200) + Shot(home, "left_out.png");
  s += Click(1023 - 16 - 64, 1 + 24);
  // "Bahnen > Werkzeug": the change station field, Enter, the box answered.
  s += Click(372, 8) + Click(400, 27) + Click(400, 441) + "key Enter\n" + Pause(100) + Key("Enter") + Key("Esc");
  s += "close\n" + Pause(300);
  const TRunResult run = RunHeadless(home, s);
  ASSERT_TRUE(run.finished);
  ASSERT_EQ(run.exitCode, 0);
  reliefrun::KeepTrialShots(home, "station_", {"transcript.txt"});
  const TPicture choice = ReadPng(home.Path() / "choice.png"), leftOut = ReadPng(home.Path() / "left_out.png");
  ASSERT_TRUE(choice.error.empty()) << choice.error;
  ASSERT_TRUE(leftOut.error.empty()) << leftOut.error;
  EXPECT_GT(CountReddish(choice, kNoticeX1, kNoticeY1, kNoticeX2, kNoticeY2), 200) << "the notice is written";
  EXPECT_EQ(CountReddish(leftOut, kNoticeX1, kNoticeY1, kNoticeX2, kNoticeY2), 0) << "layer 0 left out";

  const std::string transcript = ReadFile(home.Path() / "transcript.txt");
  const size_t box = transcript.find("msgbox|");
  ASSERT_NE(box, std::string::npos) << transcript;
  const std::string line = transcript.substr(box, transcript.find('\n', box) - box);
  EXPECT_NE(line.find("Werkzeug 0:"), std::string::npos) << line;
  for (int rule : {5483, 5485})
    EXPECT_NE(line.find(plat::Utf8FromDos(MessageNumberText(rule))), std::string::npos) << rule << ": " << line;
  EXPECT_EQ(transcript.find("layout|"), std::string::npos) << transcript;
}

}  // namespace

}  // namespace tool_station_run_test

// The text editor, the help window and the layer list through the real
// program, headless: "Markieren" -> "Layerliste" on layer 0 (a rectangle, a
// second contour, a tool, a text line) opens "LAYERINH.TXT" in the editor
// with the lengths and times computed here from the records and the feeds;
// a replace and "Ja" change the file, "Nein" leaves it. F9 and a menu
// command show the command's help in the text window (Page Down scrolls,
// the right button closes it), in the editor when the settings say so;
// "Anleitung" opens the help page.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "frame/defaults.h"
#include "frame/param_file.h"
#include "frame/text_records.h"
#include "paths/tool_table.h"
#include "support/param_bytes.h"
#include "support/program_runner.h"
#include "support/record_bytes.h"
#include "support/text_lines.h"

namespace editor_run_test {

namespace {

using namespace torvtest;
using script::Key;

// The layer: a 50 x 30 rectangle and a second, open contour.
const std::vector<TVectorRecord> kLayer0 = {Rec(11, 10, 10), Rec(10, 60, 10), Rec(10, 60, 40), Rec(10, 10, 40),
                                            Rec(10, 10, 10), Rec(11, 80, 10), Rec(10, 90, 20)};
constexpr float kPlunge = 1.5f, kFeedXY = 1.2f, kFeedZ = 0.6f;  // m/min

// The report's numbers as this test works them out from the records.
struct TExpected {
  double cut = 0, rapid = 0, cutTime = 0, rapidTime = 0;
};
TExpected ExpectedLengths() {
  TExpected e;
  double cutXY = 0, cutZ = 0;
  for (size_t i = 1; i < kLayer0.size(); ++i) {
    const TVectorRecord& a = kLayer0[i - 1];
    const TVectorRecord& b = kLayer0[i];
    const double d = std::hypot(double(b.x) - a.x, double(b.y) - a.y);
    if (b.type == 10) {
      cutXY += d;
      if (a.type == 11) cutZ += kPlunge;
    } else {
      e.rapid += d;
    }
  }
  e.cut = cutXY + cutZ;
  e.cutTime = cutXY / (kFeedXY * 1000 / 60) + cutZ / (kFeedZ * 1000 / 60);
  e.rapidTime = e.rapid / 100;
  return e;
}
std::string Duration(double s) {
  const long w = long(s);
  char t[64];
  std::snprintf(t, sizeof t, "%02ld:%02ld:%02ld", w / 3600, w / 60 % 60, w % 60);
  return t;
}
std::string LengthLine(double length, double seconds) {
  char t[64];
  std::snprintf(t, sizeof t, "%10.3f mm   Zeit: ", length);
  return t + Duration(seconds);
}

// A message text of the build, as the report (Windows code page) holds it.
std::string MessageText(int number) {
  std::ifstream tsv(fs::path(TORV_SOURCE_DIR) / "data" / "messages.tsv");
  std::string line;
  const std::string key = std::to_string(number) + "\t";
  while (std::getline(tsv, line))
    if (line.rfind(key, 0) == 0) {
      std::string text = line.substr(key.size()), win;
      for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = text[i];
        if (c == 0xC3 && i + 1 < text.size()) win += char(0x40 + (unsigned char)text[++i]);
        else win += char(c);
      }
      while (!win.empty() && win.back() == ' ') win.pop_back();
      return win;
    }
  return "";
}

// Pixels of the colour in the middle of the screen (x 300-720, y 60-720).
int CountColour(const TPicture& pic, uint32_t colour) {
  int n = 0;
  for (int y = 60; y <= 720; ++y)
    for (int x = 300; x <= 720; ++x) n += pic.At(x, y) == colour;
  return n;
}

// A program folder after one run, with the layer, its tool and a text line.
void PrepareHome(const TempFolder& home) {
  CopyShippedFiles(home.Path());
  ASSERT_EQ(RunHeadless(home, StartScript() + "close\n" + Pause(300)).exitCode, 0);
  std::string layer;
  for (const TVectorRecord& r : kLayer0) layer += Records({r});
  WriteFile(home.Path() / "Layer0.TMP", layer);
  TToolRecord tool;
  SetToolRecordDefaults(tool, 1);
  SetToolNameText(tool, "Fraeser 2mm");
  tool.plungeDepth = kPlunge;
  tool.feedXY = kFeedXY;
  tool.feedZ = kFeedZ;
  tool.tipRadius = 1;
  tool.changeStation = 1;
  PutParamBytes(home.Path(), 15, 0, std::string(reinterpret_cast<const char*>(&tool), sizeof tool));
  TTextJobHead head;
  std::memset(&head, 0, sizeof head);
  head.lineCount = 1;
  head.numberField = 1;
  head.formatVersion = 8;
  TTextParams line = DefaultTextLine("Schild");
  line.layer = 0;
  std::string job(reinterpret_cast<const char*>(&head), sizeof head);
  std::string record(kTextLineBytes, '\0');
  std::memcpy(record.data(), &line, sizeof line);
  WriteFile(home.Path() / "HS01.TMP", job + record);
  // The start checks the new text job and fills in what the bare head
  // leaves out (one OK box), so the sessions below start alike.
  ASSERT_EQ(RunHeadless(home, Pause(1500) + "key Enter\n" + StartScript() + "close\n" + Pause(300)).exitCode, 0);
}

// Layer 0 current (the layer bar), then "Markieren" -> "Layerliste".
std::string LayerList() { return Click(10, 61) + Click(60, 8) + Key("Esc") + Click(920, 76 + 17 * 17); }
// In the editor (75 characters wide, right of x 254, from y 55): replace
// "Zeit" by "Dauer" everywhere, then its close box.
std::string ReplaceAndClose() {
  return Key("ctrl+r") + "text Zeit\n" + Pause(30) + Key("Tab") + "text Dauer\n" + Pause(30) + Click(760, 187) +
         Click(842, 65);
}

TEST(EditorRun, LayerListOpensInTheEditorReplaceAndYesOrNo) {
  TempFolder home;
  PrepareHome(home);
  std::string s = StartScript() + LayerList() + script::Shot(home, "report.png") + ReplaceAndClose() +
                  "key Enter\n" + Pause(300);
  ASSERT_EQ(RunHeadless(home, s).exitCode, 0);
  std::string report = ReadFile(home.Path() / "LAYERINH.TXT");
  const TExpected e = ExpectedLengths();
  EXPECT_NE(report.find("  0  " + MessageText(1774)), std::string::npos) << "the layer title\n" << report;
  EXPECT_NE(report.find("x=    10.000   y=    10.000   z=     0.000"), std::string::npos) << report;
  EXPECT_NE(report.find("x=    90.000   y=    40.000   z=     0.000"), std::string::npos) << report;
  EXPECT_NE(report.find("        2\r\n"), std::string::npos) << "two contours with points";
  EXPECT_NE(report.find("        7\r\n"), std::string::npos) << "seven records";
  EXPECT_NE(report.find("        1\r\n"), std::string::npos) << "one text line";
  EXPECT_NE(report.find("\"Fraeser 2mm"), std::string::npos) << "the layer's tool";
  // After "Ja" the replacement is in the file.
  const std::string dauer = "   Dauer: ";
  auto replaced = [&](const std::string& line) {
    std::string r = line;
    r.replace(r.find("   Zeit: "), 9, dauer);
    return r;
  };
  EXPECT_NE(report.find(replaced(LengthLine(e.cut, e.cutTime))), std::string::npos) << report;
  EXPECT_NE(report.find(replaced(LengthLine(e.rapid, e.rapidTime))), std::string::npos) << report;
  EXPECT_NE(report.find(replaced(LengthLine(e.cut + e.rapid, e.cutTime + e.rapidTime))), std::string::npos);
  EXPECT_EQ(report.find("Zeit:"), std::string::npos);
  const TPicture shot = ReadPng(home.Path() / "report.png");
  ASSERT_GT(shot.width, 0);
  EXPECT_GT(CountDark(shot, 258, 96, 830, 400), 500) << "the report's text in the editor";

  // "Nein": the new report stays as written; the question shows the change.
  s = StartScript() + LayerList() + ReplaceAndClose() + "key n\n" + Pause(300);
  ASSERT_EQ(RunHeadless(home, s).exitCode, 0);
  report = ReadFile(home.Path() / "LAYERINH.TXT");
  EXPECT_NE(report.find(LengthLine(e.cut, e.cutTime)), std::string::npos) << report;
  EXPECT_EQ(report.find("Dauer"), std::string::npos);
  const std::string transcript = ReadFile(home.Path() / "transcript.txt");
  EXPECT_NE(transcript.find("|" + std::string("Ge\xC3\xA4nderten Text \xC3\xBC") + "bernehmen?|No"), std::string::npos)
      << "the editor reported the change: " << transcript;
}

TEST(EditorRun, HelpInTheTextWindowAndTheEditorAndTheHelpPage) {
  TempFolder home;
  PrepareHome(home);
  // F9 in the input wait, then the command: its help in the text window.
  std::string s = StartScript() + Click(60, 8) + Key("Esc") + Key("F9") + Click(920, 76 + 17 * 17) +
                  script::Shot(home, "help1.png") + Key("PgDn") + Key("x") + script::Shot(home, "help2.png") +
                  Click(500, 400, "right") + script::Shot(home, "closed.png");
  // "Extras" -> "Anleitung".
  s += Click(292, 8) + Key("Esc") + Click(920, 76 + 17 * 4) + "close\n" + Pause(300);
  ASSERT_EQ(RunHeadless(home, s).exitCode, 0);
  const TPicture one = ReadPng(home.Path() / "help1.png"), two = ReadPng(home.Path() / "help2.png");
  const TPicture closed = ReadPng(home.Path() / "closed.png");
  ASSERT_GT(one.width, 0);
  ASSERT_GT(two.width, 0);
  // The window is light yellow in the middle of the screen.
  EXPECT_GT(CountColour(one, 0xFFFFC8u), 100000);
  EXPECT_GT(CountChanged(one, two, 300, 60, 720, 720), 1000) << "Page Down scrolled the text";
  EXPECT_EQ(CountColour(closed, 0xFFFFC8u), 0) << "the right button closed the window";
  const std::string transcript = ReadFile(home.Path() / "transcript.txt");
  EXPECT_NE(transcript.find("open|" + (home.Path() / "help" / "torv_werkstatt.htm").string()), std::string::npos)
      << transcript;
  EXPECT_EQ(ReadFile(home.Path() / "LAYERINH.TXT"), "") << "in help mode the command itself does not run";

  // With the help in the editor (block 0, byte 103, bit 0).
  PutParamBytes(home.Path(), 0, 103, std::string(1, '\x01'));
  s = StartScript() + Click(60, 8) + Key("Esc") + Key("F9") + Click(920, 76 + 17 * 17) +
      script::Shot(home, "editor.png") + Click(842, 65) + "close\n" + Pause(300);
  ASSERT_EQ(RunHeadless(home, s).exitCode, 0);
  const std::string topic = ReadFile(home.Path() / "HILFTHEM.TXT");
  EXPECT_EQ(topic.rfind("Layerliste\r\nLayerliste: Inhalt", 0), 0u) << topic;
  EXPECT_EQ(topic.find("\r\n!"), std::string::npos) << "the markers are gone";
  const TPicture editor = ReadPng(home.Path() / "editor.png");
  ASSERT_GT(editor.width, 0);
  EXPECT_EQ(editor.At(600, 300), 0xFFFFFFu) << "the editor's white text area";
}

}  // namespace

}  // namespace editor_run_test

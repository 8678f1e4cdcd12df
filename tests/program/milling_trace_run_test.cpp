// The milling trace and drag panning through the real menus: a layer with a
// milling path, "Fräsen > Frässpur", "OK": the waits of the playback add up
// to the path length at the feed (the playback writes the waited time to
// the transcript), the factor 10 makes them ten times shorter, and the menus
// answer afterwards; Esc and "Ja" during a playback stop it. Dragging the view with
// the pan icon moves the drawing by the dragged pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "support/program_runner.h"
#include "support/record_bytes.h"

namespace milling_trace_run_test {

namespace {

using namespace torvtest;
using torvtest::script::Key;
using torvtest::script::Shot;

int PopupLine(int k) { return 27 + 17 * (k - 1); }
const std::string kTrace = Click(331, 8) + Click(360, PopupLine(22));  // "Fräsen > Frässpur"
const std::string kLayer0 = Click(10, 61);
// The trace menu at the right edge (1024 x 768): the factor's line and "OK".
const std::string kFactorLine = Click(930, 431);
const std::string kOk = Click(930, 536);
const std::string kPanIcon = Click(812, 38);
const std::string kOverviewIcon = Click(837, 38);

// A tool block at feed 10, then a 40 x 30 rectangle of 5 mm steps: 140 mm
// of feed moves (a record per step, so the playback polls the keys often).
std::string PathLayer() {
  std::string s = Records({Rec(150, 0, 0), Rec(151, 0, 0), Rec(152, 0, 0), Rec(153, 0, 0), Rec(154, 1.5f, 0, 3),
                           Rec(155, 0, 0), Rec(156, 10, -1, 5), Rec(157, 12000, 0, 1), Rec(11, 10, 10)});
  const float corners[5][2] = {{10, 10}, {50, 10}, {50, 40}, {10, 40}, {10, 10}};
  for (int c = 0; c < 4; ++c) {
    const float dx = corners[c + 1][0] - corners[c][0], dy = corners[c + 1][1] - corners[c][1];
    const int steps = int(std::lround(std::hypot(dx, dy) / 5));
    for (int i = 1; i <= steps; ++i)
      s += Records({Rec(10, corners[c][0] + dx * float(i) / float(steps), corners[c][1] + dy * float(i) / float(steps))});
  }
  return s;
}

// The cumulated waits the playbacks wrote, in order.
std::vector<double> Waits(const std::string& transcript) {
  static const std::regex kLine(R"re(trace\|waited\|(\d+))re");
  std::vector<double> out;
  for (auto it = std::sregex_iterator(transcript.begin(), transcript.end(), kLine); it != std::sregex_iterator(); ++it)
    out.push_back(std::stod((*it)[1]));
  return out;
}

// The leftmost column of the picture that holds a dark pixel in row y.
int FirstBlack(const TPicture& p, int y, int from, int to) {
  for (int x = from; x < to; ++x)
    if (((p.At(x, y) >> 16) & 255) + ((p.At(x, y) >> 8) & 255) + (p.At(x, y) & 255) < 150) return x;
  return -1;
}

int FirstDarkInColumn(const TPicture& p, int x, int from, int to) {
  for (int y = from; y < to; ++y)
    if (((p.At(x, y) >> 16) & 255) + ((p.At(x, y) >> 8) & 255) + (p.At(x, y) & 255) < 150) return y;
  return -1;
}

}  // namespace

TEST(MillingTraceRun, WaitsFollowTheFeed) {
  TempFolder home;
  WriteFile(home.Path() / "Layer0.TMP", PathLayer());
  std::string s = StartScript() + "wait 10\n" + kLayer0;
  s += kTrace + kOk + Pause(50);                                           // factor 1
  s += kTrace + kFactorLine + "wait 1\ntext 10\n" + Pause(20) + Key("Enter") + kOk + Pause(50);  // factor 10
  s += kTrace + Shot(home, "menu.png") + Key("Esc");                       // the menu answers again
  s += "close\n" + Pause(300);
  const TRunResult run = RunHeadless(home, s);
  EXPECT_EQ(run.exitCode, 0);
  const std::string transcript = ReadFile(home.Path() / "transcript.txt");
  const std::vector<double> waits = Waits(transcript);
  ASSERT_EQ(waits.size(), 2u) << transcript;
  const double expected = 140.0 / 10 * 60;  // path length / feed, in ms of the playback
  EXPECT_NEAR(waits[0], expected, expected * 0.05);
  EXPECT_NEAR(waits[1] - waits[0], expected / 10, expected / 10 * 0.05 + 1);
  const TPicture menu = ReadPng(home.Path() / "menu.png");
  ASSERT_TRUE(menu.error.empty()) << menu.error;
  EXPECT_NE(menu.At(930, 536), menu.At(500, 400)) << "the trace menu is shown again";
}

// Esc during the playback asks whether to stop; "Ja" stops it at once (the
// waited time falls far short of the path's) with error code 1 noted in the
// journal, and the menus answer again.
TEST(MillingTraceRun, EscAndJaStopThePlayback) {
  TempFolder home;
  WriteFile(home.Path() / "Layer0.TMP", PathLayer());
  std::string s = StartScript() + "wait 10\n" + kLayer0;
  // "OK" with the Esc right behind it: the script's pauses pass by the
  // virtual clock of input waits, which the playback's own waits do not
  // advance, so a paced Esc would come after the playback.
  s += kTrace + "move 930 536\n" + Pause(20) + "click 930 536 left\nkey Esc\n" + Pause(5) + "key Enter\n" + Pause(300);
  s += kTrace + Shot(home, "menu.png") + Key("Esc");
  s += "close\n" + Pause(300);
  const TRunResult run = RunHeadless(home, s);
  EXPECT_EQ(run.exitCode, 0);
  const std::string transcript = ReadFile(home.Path() / "transcript.txt");
  const std::vector<double> waits = Waits(transcript);
  ASSERT_EQ(waits.size(), 1u) << transcript;
  const double full = 140.0 / 10 * 60;
  EXPECT_LT(waits[0], full / 2) << "the playback stopped early";
  const size_t box = transcript.find("|Yes\n");
  const size_t waited = transcript.find("trace|waited|");
  EXPECT_NE(box, std::string::npos) << transcript;
  EXPECT_LT(box, waited) << "the question came during the playback";
  const TPicture menu = ReadPng(home.Path() / "menu.png");
  ASSERT_TRUE(menu.error.empty()) << menu.error;
  EXPECT_NE(menu.At(930, 536), menu.At(500, 400)) << "the trace menu is shown again";
}

// The pan icon, a press in the view, a drag of 100 pixels to the right and
// the release: the rectangle's left edge moves 100 pixels to the right. A
// right click before the press changes nothing.
TEST(MillingTraceRun, DraggingTheViewMovesTheDrawing) {
  TempFolder home;
  WriteFile(home.Path() / "Layer0.TMP", Records({Rec(11, 10, 10), Rec(10, 50, 10), Rec(10, 50, 40), Rec(10, 10, 40),
                                                 Rec(10, 10, 10)}));
  std::string s = StartScript() + "wait 10\n" + kLayer0 + Shot(home, "before.png");
  s += kPanIcon + "move 400 300\nwait 20\nclick 400 300 right\n" + Pause(50) + Shot(home, "right.png");
  s += kPanIcon + "move 400 300\nwait 20\npress 400 300 left\nwait 20\n";
  for (int dx = 10; dx <= 100; dx += 10) s += "move " + std::to_string(400 + dx) + " 300\nwait 5\n";
  s += "release 500 300 left\n" + Pause(50) + Shot(home, "after.png");
  s += "close\n" + Pause(300);
  const TRunResult run = RunHeadless(home, s);
  EXPECT_EQ(run.exitCode, 0);
  const TPicture before = ReadPng(home.Path() / "before.png");
  const TPicture right = ReadPng(home.Path() / "right.png");
  const TPicture after = ReadPng(home.Path() / "after.png");
  ASSERT_TRUE(before.error.empty() && right.error.empty() && after.error.empty());
  // Row 600 crosses the rectangle's left and right edges.
  const int x0 = FirstBlack(before, 600, 60, 700);
  ASSERT_GT(x0, 0);
  EXPECT_EQ(FirstBlack(right, 600, 60, 800), x0) << "a right click first changes nothing";
  EXPECT_EQ(FirstBlack(after, 600, 60, 800), x0 + 100);
}

// The overview icon opens the overview in the middle of the graphic window;
// a click in it takes the detail rectangle (40 % of the layout, centred on
// the click) as the view: the drawing is shown larger, so the rectangle's
// upper edge lies lower on the screen. A right click leaves the view.
TEST(MillingTraceRun, TheOverviewsDetailBecomesTheView) {
  TempFolder home;
  WriteFile(home.Path() / "Layer0.TMP", Records({Rec(11, 10, 10), Rec(10, 50, 10), Rec(10, 50, 40), Rec(10, 10, 40),
                                                 Rec(10, 10, 10)}));
  std::string s = StartScript() + "wait 10\n" + kLayer0 + Shot(home, "before.png");
  s += kOverviewIcon + Shot(home, "overview.png") + Click(446, 430, "right") + Shot(home, "kept.png");
  s += kOverviewIcon + "move 440 420\nwait 20\nmove 446 430\nwait 20\n" + Click(446, 430) + Shot(home, "after.png");
  s += "close\n" + Pause(300);
  const TRunResult run = RunHeadless(home, s);
  EXPECT_EQ(run.exitCode, 0);
  const TPicture before = ReadPng(home.Path() / "before.png");
  const TPicture overview = ReadPng(home.Path() / "overview.png");
  const TPicture kept = ReadPng(home.Path() / "kept.png");
  const TPicture after = ReadPng(home.Path() / "after.png");
  ASSERT_TRUE(before.error.empty() && overview.error.empty() && kept.error.empty() && after.error.empty());
  // Column 120 crosses the rectangle's upper edge (y 40) before and after.
  const int top = FirstDarkInColumn(before, 120, 70, 760);
  ASSERT_GT(top, 0);
  EXPECT_NE(overview.At(446, 400), before.At(446, 400)) << "the overview window is shown";
  EXPECT_EQ(FirstDarkInColumn(kept, 120, 70, 760), top) << "a right click keeps the view";
  EXPECT_GT(FirstDarkInColumn(after, 120, 70, 760), top + 100) << "the detail is the view";
}

}  // namespace milling_trace_run_test

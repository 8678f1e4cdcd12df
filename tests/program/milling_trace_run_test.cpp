// The milling trace and drag panning through the real menus: a layer with a
// milling path, "Fräsen > Frässpur", "OK": the waits of the playback add up
// to the path length at the feed (the playback writes the waited time to
// the transcript), the factor 10 makes them ten times shorter, and the menus
// answer afterwards; Esc and "Ja" during a playback stop it. Dragging the view with
// the pan icon moves the drawing by the dragged pixels.
#include <gtest/gtest.h>

#include <algorithm>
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

namespace {

// The box of the pixels that differ between two pictures inside a window.
struct TChangedBox {
  int x1 = 1 << 20, y1 = 1 << 20, x2 = -1, y2 = -1;
  int Width() const { return x2 - x1 + 1; }
  int Height() const { return y2 - y1 + 1; }
};
TChangedBox ChangedBox(const TPicture& a, const TPicture& b, int x1, int y1, int x2, int y2) {
  TChangedBox box;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x)
      if (a.At(x, y) != b.At(x, y)) {
        box.x1 = std::min(box.x1, x), box.y1 = std::min(box.y1, y);
        box.x2 = std::max(box.x2, x), box.y2 = std::max(box.y2, y);
      }
  return box;
}

}  // namespace

// The overview's detail (drawn inverted) steps page by page with the keys:
// Right moves it one detail width to the right (the pixels that change
// between two steps: one row high, two details wide); after the third page
// of a row Down goes on at the left of the next row; after the ninth page
// it wraps to the first. "+" grows it to its limit (twice the layout's half
// size: further "+" change nothing), "-" shrinks it to its limit (5 %).
TEST(MillingTraceRun, TheOverviewsDetailPagesRightThenDownAndWraps) {
  TempFolder home;
  WriteFile(home.Path() / "Layer0.TMP", Records({Rec(11, 10, 10), Rec(10, 50, 10), Rec(10, 50, 40), Rec(10, 10, 40),
                                                 Rec(10, 10, 10)}));
  std::string s = StartScript() + "wait 10\n" + kLayer0 + kOverviewIcon + Shot(home, "page0.png");
  s += Key("Right") + Shot(home, "page1.png") + Key("Right") + Shot(home, "page2.png");
  s += Key("Down") + Shot(home, "page3.png");
  for (int i = 4; i <= 9; ++i) s += Key(i % 2 ? "Right" : "Down");
  s += Shot(home, "page9.png");
  for (int i = 0; i < 12; ++i) s += Key("+");
  s += Shot(home, "grown12.png");
  for (int i = 0; i < 3; ++i) s += Key("+");
  s += Shot(home, "grown15.png");
  for (int i = 0; i < 60; ++i) s += Key("-");
  s += Shot(home, "shrunk60.png") + Key("-") + Key("-") + Shot(home, "shrunk62.png") + Key("+") +
       Shot(home, "grown1.png");
  s += Click(446, 430, "right") + "close\n" + Pause(300);
  ASSERT_EQ(RunHeadless(home, s).exitCode, 0);
  auto pic = [&](const char* name) { return ReadPng(home.Path() / name); };
  const TPicture page0 = pic("page0.png"), page1 = pic("page1.png"), page2 = pic("page2.png"),
                 page3 = pic("page3.png"), page9 = pic("page9.png");
  ASSERT_GT(page0.width, 0);
  // The overview window stands in the middle of the graphic window.
  const int x1 = 250, y1 = 250, x2 = 700, y2 = 600;
  const TChangedBox right1 = ChangedBox(page0, page1, x1, y1, x2, y2);
  const TChangedBox right2 = ChangedBox(page1, page2, x1, y1, x2, y2);
  ASSERT_GT(right1.Width(), 20);
  ASSERT_GT(right1.Height(), 10);
  // The first step: the detail and its right neighbour, one row high.
  EXPECT_EQ(right2.y1, right1.y1);
  EXPECT_EQ(right2.y2, right1.y2);
  EXPECT_NEAR(right2.x1 - right1.x1, right1.Width() / 2.0, 2) << "one detail width further right";
  // The third page's step goes down to the start of the next row.
  const TChangedBox down = ChangedBox(page2, page3, x1, y1, x2, y2);
  EXPECT_NEAR(down.y2 - down.y1, 2 * right1.Height(), 3) << "two rows";
  EXPECT_EQ(down.x1, right1.x1) << "the next row starts at the left";
  EXPECT_EQ(CountChanged(page0, page9, x1, y1, x2, y2), 0) << "after nine pages the first again";
  EXPECT_GT(CountChanged(page0, pic("page3.png"), x1, y1, x2, y2), 0);
  // The limits of the detail's size.
  EXPECT_EQ(CountChanged(pic("grown12.png"), pic("grown15.png"), x1, y1, x2, y2), 0) << "grown to its limit";
  EXPECT_EQ(CountChanged(pic("shrunk60.png"), pic("shrunk62.png"), x1, y1, x2, y2), 0) << "shrunk to its limit";
  const TChangedBox grow = ChangedBox(pic("shrunk62.png"), pic("grown1.png"), x1, y1, x2, y2);
  // The smallest detail is 5 % of the layout's half size, a page 40 %: the
  // one step up from the smallest changes a ring about an eighth of a page.
  EXPECT_GT(grow.Width(), 0);
  EXPECT_NEAR(double(grow.Width()) / (right1.Width() / 2.0), 0.05 / 0.4 * 1.1, 0.05);
}

}  // namespace milling_trace_run_test

// "Ändern > Schnittpunkte" in the real program, headless: two segments of a
// contour in the drawing picked by typed points in reverse order; the layer
// file must then hold only the closed loop between them, closed at the
// crossing of their lines.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/program_runner.h"

namespace segment_tools_run_test {

namespace {

using namespace torvtest;
using script::Key;
using script::SideLine;
using script::Typed;

// "Ändern": its dropdown closed, its page stays as the side menu.
const std::string kIntersect = Click(253, 8) + Key("Esc") + SideLine(22);  // "Schnittpunkte"
const std::string kSegmentTools = Click(253, 8) + Key("Esc") + SideLine(23);  // "Vektorumriss"

std::string Record(uint8_t type, float x, float y) {
  std::string r(13, '\0');
  r[0] = char(type);
  std::memcpy(&r[1], &x, 4);
  std::memcpy(&r[5], &y, 4);
  return r;
}

TEST(SegmentToolsRun, IntersectionKeepsTheLoopOfReversedPicks) {
  TempFolder home;
  CopyShippedFiles(home.Path());
  // A first run makes the program's own settings and work files; the
  // drawing goes into the layer new drawings use.
  ASSERT_EQ(RunHeadless(home, StartScript() + "close\n" + Pause(300)).exitCode, 0);
  const fs::path layer = home.Path() / "Layer15.TMP";
  WriteFile(layer, Record(11, 20, 20) + Record(10, 30, 20) + Record(10, 30, 30) + Record(10, 25, 35) +
                       Record(10, 20, 30) + Record(10, 15, 25));
  // Segment 4 (on y = x + 10) first, then segment 2 (on x = 30).
  const std::string s = StartScript() + "wait 10\n" + kIntersect + Typed("22.5 32.5") + Typed("30 25") + "close\n" +
                        Pause(300);
  const TRunResult run = RunHeadless(home, s);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  const std::vector<TFileRecord> records = ParseRecords(ReadFile(layer), 0, SIZE_MAX);
  const struct {
    int type;
    double x, y;
  } want[] = {{11, 30, 40}, {10, 30, 30}, {10, 25, 35}, {10, 30, 40}};
  ASSERT_EQ(records.size(), std::size(want)) << ReadFile(home.Path() / "MENUREC.TXT");
  for (size_t i = 0; i < records.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(records[i].type, want[i].type);
    EXPECT_NEAR(records[i].x, want[i].x, 0.001);
    EXPECT_NEAR(records[i].y, want[i].y, 0.001);
  }
}

// The picks these commands cannot use: each is told in a box and the
// contour stays as it was (a square 40 x 20 from the origin).
TEST(SegmentToolsRun, UnusablePicksAreToldAndLeaveTheContour) {
  TempFolder home;
  CopyShippedFiles(home.Path());
  ASSERT_EQ(RunHeadless(home, StartScript() + "close\n" + Pause(300)).exitCode, 0);
  const fs::path layer = home.Path() / "Layer15.TMP";
  const std::string square =
      Record(11, 0, 0) + Record(10, 40, 0) + Record(10, 40, 20) + Record(10, 0, 20) + Record(10, 0, 0);
  WriteFile(layer, square);
  const std::string cornerInBox = Click(212, 8) + Key("Esc") + SideLine(19);  // "Punkte > Ecke im Rahmen"
  const std::string segmentCorner = kSegmentTools + Click(950, 476);  // its second entry
  const struct {
    std::string script;
    int message;
  } cases[] = {
      {kIntersect + Typed("20 0") + Typed("40 10"), 4978},  // neighbouring segments
      {kIntersect + Typed("20 0") + Typed("20 20"), 437},   // parallel segments
      {cornerInBox + Typed("100 100"), 4979},               // no contour point in the box
      {cornerInBox + Typed("40 0"), 4979},                  // one point in the box: no corner to make
      {segmentCorner + Typed("20 0") + Typed("20 20"), 437},  // the corner of parallel segments
  };
  std::string s = StartScript() + "wait 10\n";
  for (const auto& c : cases) s += c.script + Key("Enter");
  const TRunResult run = RunHeadless(home, s + "close\n" + Pause(300));
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  const std::string transcript = ReadFile(home.Path() / "transcript.txt");
  std::vector<std::string> boxes;
  for (size_t at = transcript.find("msgbox|"); at != std::string::npos; at = transcript.find("msgbox|", at + 1))
    boxes.push_back(transcript.substr(at, transcript.find('\n', at) - at));
  ASSERT_EQ(boxes.size(), std::size(cases)) << transcript;
  for (size_t i = 0; i < boxes.size(); ++i) {
    const std::string text = BuiltMessageText(cases[i].message);
    ASSERT_FALSE(text.empty()) << cases[i].message;
    EXPECT_NE(boxes[i].find(text), std::string::npos) << boxes[i];
  }
  EXPECT_EQ(ReadFile(layer), square);
}

}  // namespace

}  // namespace segment_tools_run_test

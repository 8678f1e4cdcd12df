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

std::string Key(const char* name) { return std::string("key ") + name + "\n" + Pause(300); }
std::string Typed(const std::string& numbers) { return "wait 1\ntext " + numbers + "\n" + Pause(50) + Key("Enter"); }
// Line k of the side menu (1024 x 768: lines of 17 pixels from y 76).
std::string SideLine(int k) { return Click(920, 76 + 17 * (k - 1)); }
// "Ändern": its dropdown closed, its page stays as the side menu.
const std::string kIntersect = Click(253, 8) + Key("Esc") + SideLine(22);  // "Schnittpunkte"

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

}  // namespace

}  // namespace segment_tools_run_test

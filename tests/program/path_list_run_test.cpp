// The path list's order menu through the real menus, headless, on a layer
// 16 of three path blocks written before the start: the last block moved to
// the front ("Kontur nach vorne") and the menu left with Esc leaves the file
// byte for byte; the same move confirmed with OK puts that block first and
// keeps every record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "milling_session.h"
#include "support/program_runner.h"

namespace path_list_run_test {

namespace {

using namespace torvtest;
using namespace millingrun;
using millingrun::LayerBar;  // not the program's layer bar rectangle of frame/program_state.h

// The list menu below the list panel and the order menu in its place.
std::string ListMenuLine(int k) { return Click(730, 456 + 21 * (k - 1)); }

// The inside of the tool panel on the 1024 x 768 window.
constexpr int kToolPanelX1 = 708, kToolPanelY1 = 80, kToolPanelX2 = 844, kToolPanelY2 = 218;

struct TRec {
  uint8_t type;
  float x, y, z;
};

// A block of a square with a marker x, its count in the type-1 record; its
// tool of tip radius tip and flank angle angle (shank radius 3).
std::string Block(float tag, float tip = 1.5f, float angle = 0) {
  std::vector<TRec> r = {{1, tag, 0, 0},      {5, tag + 10, 10, 0}, {6, 1, 0, 0},        {7, 1, 0, 0},
                         {150, 3, tip, angle},   {151, 0, 0, 0},       {152, 0, 0, 0},      {153, 0, 0, 0},
                         {154, 0, 0, 0},      {155, 50, 0, 5},      {156, 10, 2, 5},     {157, 12000, 0, 1},
                         {11, tag, 0, 0},     {10, tag + 10, 0, 0}, {10, tag + 10, 10, 0}, {10, tag, 10, 0},
                         {10, tag, 0, 0},     {9, 0, 0, 0}};
  std::string bytes;
  for (size_t i = 0; i < r.size(); ++i) {
    char rec[13];
    rec[0] = char(r[i].type);
    std::memcpy(rec + 1, &r[i].x, 4);
    std::memcpy(rec + 5, &r[i].y, 4);
    if (i == 0) {
      const int32_t count = int32_t(r.size());
      std::memcpy(rec + 9, &count, 4);
    } else {
      std::memcpy(rec + 9, &r[i].z, 4);
    }
    bytes.append(rec, 13);
  }
  return bytes;
}

std::string Session(bool confirm) {
  std::string s = StartScript() + "wait 10\n";
  s += LayerBar(16) + kPathList + Key("End") + ListMenuLine(5) + ListMenuLine(2);
  s += confirm ? ListMenuLine(6) : Key("Esc");
  s += Key("Esc") + "close\n" + Pause(300);
  return s;
}

struct TRunOf {
  std::string before, after;
  TRunResult run;
};

TRunOf RunOrder(bool confirm) {
  TempFolder home;
  CopyShippedFiles(home.Path());
  TRunOf r;
  r.before = Block(0) + Block(20) + Block(40);
  WriteFile(home.Path() / "Layer16.TMP", r.before);
  r.run = RunHeadless(home, Session(confirm), {{"TORV_CLOCK", "1796963415"}, {"TZ", "UTC0"}});
  r.after = ReadFile(home.Path() / "Layer16.TMP");
  return r;
}

TEST(PathListRun, LeavingTheOrderMenuWithoutOkLeavesTheFile) {
  const TRunOf r = RunOrder(false);
  ASSERT_TRUE(r.run.finished);
  ASSERT_EQ(r.run.exitCode, 0);
  EXPECT_EQ(r.after, r.before);
}

TEST(PathListRun, TheSameMoveConfirmedPutsTheLastBlockFirst) {
  const TRunOf r = RunOrder(true);
  ASSERT_TRUE(r.run.finished);
  ASSERT_EQ(r.run.exitCode, 0);
  EXPECT_EQ(r.after, Block(40) + Block(0) + Block(20));
}

// The panel above the list shows the current block's tool: a cylinder for
// the first block, another picture for the second block's V-cutter after
// "next" (list menu line 4).
TEST(PathListRun, TheToolPanelShowsTheCurrentBlocksTool) {
  TempFolder home;
  CopyShippedFiles(home.Path());
  WriteFile(home.Path() / "Layer16.TMP", Block(0) + Block(20, 0.2f, 30) + Block(40));
  std::string s = StartScript() + "wait 10\n" + LayerBar(16) + kPathList + Pause(300) + Shot(home, "first.png");
  s += ListMenuLine(4) + Pause(300) + Shot(home, "second.png") + Key("Esc") + "close\n" + Pause(300);
  const TRunResult run = RunHeadless(home, s, {{"TORV_CLOCK", "1796963415"}, {"TZ", "UTC0"}});
  ASSERT_TRUE(run.finished);
  ASSERT_EQ(run.exitCode, 0);
  const TPicture first = ReadPng(home.Path() / "first.png"), second = ReadPng(home.Path() / "second.png");
  ASSERT_EQ(first.error, "");
  ASSERT_EQ(second.error, "");
  EXPECT_GT(CountDark(first, kToolPanelX1, kToolPanelY1, kToolPanelX2, kToolPanelY2), 100) << "an empty panel";
  EXPECT_GT(CountChanged(first, second, kToolPanelX1, kToolPanelY1, kToolPanelX2, kToolPanelY2), 100)
      << "the same picture for another tool";
}

}  // namespace

}  // namespace path_list_run_test

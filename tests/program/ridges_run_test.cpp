// Ridges and grooves along paths through the real menus, headless. A user
// draws two lines, enters the relief module with both selected, lays out a
// new relief on layer 1 and, from the relief page "Muster", adds a relief
// along a path ("Relief am Pfad") on the lower line and a 3D line relief
// ("Linie 3D") rising from 2 to 4 mm on the upper one, each with a profile
// made in the profile editor (a straight fall from 5 mm to 0 over 5 mm).
// Both operations are stored with their lines, copies and chains. A second
// start edits both ("Objekt bearbeiten", OK), which drops their copies; a
// third lays the relief out again, which recomputes the list, and runs
// "Neu berechnen": the relief is byte for byte that of the first start.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "relief_session.h"
#include "support/program_runner.h"

namespace ridges_run_test {

namespace {

using namespace torvtest;
using reliefrun::EditorField;
using reliefrun::kEdit;
using reliefrun::kEditorOk;
using reliefrun::Key;
using reliefrun::Drawn;
using reliefrun::kDrawLine;
using reliefrun::kDrawOnLayerZero;
using reliefrun::kLayerZero;
using reliefrun::kModuleRelief;
using reliefrun::kPage48;
using reliefrun::kPage49;
using reliefrun::kRecompute;
using reliefrun::kSelectedIntoReliefModule;
using reliefrun::NewReliefThen;
using reliefrun::ReliefSessionTest;
using reliefrun::Row;
using reliefrun::ScreenX;
using reliefrun::ScreenY;
using reliefrun::SideItem;
using reliefrun::Typed;

// Relief page 49 ("Muster"): 3 "Linie 3D", 4 "Relief am Pfad".
constexpr int kLine3D = 3, kAlongPath = 4;

const std::string kEditorFall = Row(1) + EditorField(297, "5") + EditorField(345, "-45") + kEditorOk;
constexpr int kOkRow = 12;

using RidgesRun = ReliefSessionTest;

TEST_F(RidgesRun, BothOperationsThroughTheMenusEditedThenRecomputedByteForByte) {
  std::string s = StartScript() + "wait 10\n" + kDrawOnLayerZero;
  s += Drawn(kDrawLine, "20 20", "80 20") + Key("Esc");
  s += Drawn(kDrawLine, "20 35", "80 35") + Key("Esc");
  s += kSelectedIntoReliefModule + NewReliefThen(kPage49);
  s += SideItem(kAlongPath) + Click(ScreenX(50), ScreenY(20)) + kEditorFall + Row(kOkRow);
  s += SideItem(kLine3D) + Click(ScreenX(50), ScreenY(35)) + kEditorFall + Row(3) + Typed("2") + Row(4) +
       Typed("4") + Row(kOkRow);
  s += "close\n" + Pause(300);
  TRunResult run = RunHeadless(home_, s);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(Read("transcript.txt").find("msgbox|"), std::string::npos) << Read("transcript.txt");
  const std::string store = Read("EIGENSCH.TMP");
  EXPECT_NE(store.find("#000001\r\nSTRECK \"LINE0001.PLI\" 1 4 0 0\r\n"), std::string::npos) << store;
  EXPECT_NE(store.find("#000002\r\nLINE3D \"LINE0002.PLI\" 2 4 1 5\r\n"), std::string::npos) << store;
  const std::string relief = Read("RELAR0.TMR");
  ASSERT_EQ(relief.size(), 128u + 2 * 51 * 101);
  EXPECT_TRUE(fs::exists(home_.Path() / "RO000001.TMR"));
  EXPECT_TRUE(fs::exists(home_.Path() / "RO000002.TMR"));
  // The ridge along the lower line and the groove along the upper one.
  auto cell = [&](const std::string& bytes, int x, int y) {
    int16_t c = 0;
    std::memcpy(&c, bytes.data() + 128 + 2 * ((50 - y) * 101 + x), 2);
    return c;
  };
  EXPECT_GT(cell(relief, 50, 20), cell(relief, 50, 10));
  EXPECT_LT(cell(relief, 50, 35), cell(relief, 50, 45));
  const std::string list = Read("Layer1.TMP");

  // "Objekt bearbeiten" on each, left with OK: the copies go.
  s = StartScript() + "wait 10\n" + kLayerZero + kModuleRelief + NewReliefThen(kPage48);
  s += SideItem(kEdit) + Click(ScreenX(50), ScreenY(20)) + Row(kOkRow);
  s += SideItem(kEdit) + Click(ScreenX(50), ScreenY(35)) + Row(kOkRow);
  s += "close\n" + Pause(300);
  run = RunHeadlessIn(home_.Path(), s, "");
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_FALSE(fs::exists(home_.Path() / "RO000001.TMR"));
  EXPECT_FALSE(fs::exists(home_.Path() / "RO000002.TMR"));
  EXPECT_EQ(Read("Layer1.TMP").size(), list.size()) << "each edited chain replaced its own object";

  // The recompute after the new relief computes both anew; "Neu berechnen"
  // then combines the new copies.
  s = StartScript() + "wait 10\n" + kLayerZero + kModuleRelief + NewReliefThen(kPage48) + SideItem(kRecompute);
  s += "close\n" + Pause(300);
  run = RunHeadlessIn(home_.Path(), s, "");
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(Read("RELAR0.TMR") == relief) << "the relief recomputed byte for byte";
}

}  // namespace

}  // namespace ridges_run_test

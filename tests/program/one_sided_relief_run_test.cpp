// A relief along a path on one side of an open line, through the real
// menus, headless. A user draws a polyline of three segments (20 40, 20 20,
// 60 20, 60 10: a left turn, then a right turn), enters the relief module
// with it selected, lays out a new relief on layer 1 and adds a relief along
// a path ("Muster" > "Relief am Pfad") with a profile made in the profile
// editor (a straight fall from 5 mm to 0 over 5 mm), the side set to
// "links", with round ends and with square ones. The relief, read with
// numpy (check_one_sided_relief.py), holds the profile of each cell's
// distance from the line within 5 mm on the left (the inner corner filled
// once, the outer one rounded) and nothing on the right; round ends add the
// left half of a disc behind the start and beyond the end, square ones
// nothing beyond the ends. The operation computed anew from its line (its
// copy gone, the relief laid out again) gives the relief byte for byte. A
// second operation's lower limit is picked from the relief with the mouse.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "relief_session.h"
#include "support/contour_checker.h"
#include "model/vector_records.h"
#include "support/program_runner.h"
#include "support/record_bytes.h"

namespace one_sided_relief_run_test {

namespace {

using namespace torvtest;
using namespace reliefrun;

// "Zeichnen" line 1 draws a polyline. Relief bar page 44 line 4 "Muster"
// (page 49); page 49 line 4 "Relief am Pfad". Its dialog: row 2 the ends
// (round at first), row 3 the side (both, left, right), row 12 OK.
constexpr int kPolyline = 1;
constexpr int kAlongPath = 4;
constexpr int kEndsRow = 2, kSideRow = 3, kOkRow = 12;
const std::string kEditorFall = Row(1) + EditorField(297, "5") + EditorField(345, "-45") + kEditorOk;

// The records of a vector file.
std::vector<TVectorRecord> VectorRecords(const std::string& bytes) {
  return torvtest::RecordsOfFileBytes(bytes);
}

// The polyline's corners as clicked (the screen's grain keeps them within
// a mm of these).
constexpr double kCorners[4][2] = {{20, 40}, {20, 20}, {60, 20}, {60, 10}};

struct TEndsCase {
  const char* name;
  bool toggleEnds;       // row 2 clicked once: square ends
  const char* line;      // the operation's property line
  const char* roundArg;  // the checker's ENDS
};

class OneSidedReliefRun : public ReliefSessionBase<::testing::TestWithParam<TEndsCase>> {};

TEST_P(OneSidedReliefRun, ProfileOnTheLeftOnlyWithTheEndsAsSetAndTheSameWhenComputedAnew) {
  const TEndsCase& c = GetParam();
  std::string s = StartScript() + "wait 10\n" + kDrawOnLayerZero;
  s += SideItem(kPolyline);
  for (const auto& p : kCorners) s += Click(ScreenX(p[0]), ScreenY(p[1]));
  s += Click(ScreenX(90), ScreenY(45), "right") + Shot(home_, "1-drawn.png");
  s += kSelectedIntoReliefModule + NewReliefThen(kPage49);
  s += SideItem(kAlongPath) + Click(ScreenX(40), ScreenY(20)) + kEditorFall;
  if (c.toggleEnds) s += Row(kEndsRow);
  s += Row(kSideRow) + Shot(home_, "2-dialog.png") + Row(kOkRow) + "close\n" + Pause(300);
  TRunResult run = RunHeadless(home_, s);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(Read("transcript.txt").find("msgbox|"), std::string::npos) << Read("transcript.txt");
  EXPECT_NE(Read("EIGENSCH.TMP").find(std::string("#000001\r\n") + c.line + "\r\n"), std::string::npos)
      << Read("EIGENSCH.TMP");
  KeepTrialShots(home_, std::string("onesided-") + c.name + "-", {"Layer1.TMP", "RELAR0.TMR"});
  const std::string relief = Read("RELAR0.TMR");
  ASSERT_EQ(relief.size(), 128u + 2 * 51 * 101);

  // The line as the module keeps it in the list (layer 1): the checker
  // measures from these points.
  const std::vector<TVectorRecord> list = VectorRecords(Read("Layer1.TMP"));
  ASSERT_EQ(list.size(), 4u);
  std::vector<std::string> args = {(home_.Path() / "RELAR0.TMR").string(),
                                   (home_.Path() / "PROJECT" / "LINE0001.PLI").string(), c.roundArg};
  for (size_t i = 0; i < list.size(); ++i) {
    EXPECT_EQ(list[i].type, i == 0 ? 11 : 10);
    EXPECT_LT(std::hypot(double(list[i].x) - kCorners[i][0], double(list[i].y) - kCorners[i][1]), 1.0);
    args.push_back(std::to_string(list[i].x));
    args.push_back(std::to_string(list[i].y));
  }
  const std::string script = (fs::path(TORV_SOURCE_DIR) / "tests" / "program" / "check_one_sided_relief.py").string();
  const TContourCheck check = RunPythonScript(script, args);
  EXPECT_EQ(check.exitCode, 0) << check.out;

  // Without its copy the recompute after the new relief computes the
  // operation anew from its stored line.
  ASSERT_TRUE(fs::remove(home_.Path() / "RO000001.TMR"));
  s = StartScript() + "wait 10\n" + kLayerZero + kModuleRelief + NewReliefThen(kPage48) + SideItem(kRecompute);
  s += "close\n" + Pause(300);
  run = RunHeadlessIn(home_.Path(), s, "");
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(fs::exists(home_.Path() / "RO000001.TMR")) << "the copy made again";
  EXPECT_TRUE(Read("RELAR0.TMR") == relief) << "the relief computed anew byte for byte";
}

// The lower limit fetched from the relief: after the first operation, a
// second one on a rectangle takes its lower limit ("Grenze unten", row 4)
// by the middle button and a left click on the relief about 2 mm beside the
// line, where the first one stands about 3 mm high: the operation stores
// the height of the cell clicked (cell value times the Z unit, no origin),
// which the relief file gives.
TEST_F(ReliefSessionTest, TheLowerLimitIsPickedFromTheRelief) {
  constexpr int kLowerLimitRow = 4;
  std::string s = StartScript() + "wait 10\n" + kDrawOnLayerZero;
  s += SideItem(kPolyline);
  for (const auto& p : kCorners) s += Click(ScreenX(p[0]), ScreenY(p[1]));
  s += Click(ScreenX(90), ScreenY(45), "right");
  s += Click(920, 76 + 17 * 21) + Typed("75 35") + Typed("95 45") + Key("Esc");  // "Zeichnen" line 21: a rectangle
  s += kSelectedIntoReliefModule + NewReliefThen(kPage49);
  s += SideItem(kAlongPath) + Click(ScreenX(40), ScreenY(20)) + kEditorFall + Row(kSideRow) + Row(kOkRow);
  s += Shot(home_, "0-first.png") + SideItem(kAlongPath) + Click(ScreenX(75), ScreenY(40)) + kEditorFall;
  s += Row(kLowerLimitRow);
  s += Shot(home_, "1-spin.png") + Click(ScreenX(50), ScreenY(30), "middle");
  s += "move " + std::to_string(ScreenX(40)) + " " + std::to_string(ScreenY(22)) + "\n" + Pause(100);
  s += Shot(home_, "2-readout.png") + Click(ScreenX(40), ScreenY(22)) + Shot(home_, "3-picked.png") + Row(kOkRow);
  s += "close\n" + Pause(300);
  const TRunResult run = RunHeadless(home_, s);
  KeepTrialShots(home_, "pick-", {"RELAR0.TMR"});
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  const std::string store = Read("EIGENSCH.TMP");
  const size_t at = store.find("#000002\r\nSTRECK ");
  ASSERT_NE(at, std::string::npos) << store;
  // STRECK "name" ends mode limit side
  std::istringstream line(store.substr(at + 17, store.find("\r\n", at + 17) - at - 17));
  std::string name;
  int ends = 0, mode = 0, side = -1;
  double limit = -1;
  line >> name >> ends >> mode >> limit >> side;
  ASSERT_FALSE(line.fail()) << store;
  EXPECT_TRUE(limit > 2 && limit < 4.5) << "about 2 mm beside the first operation's line: about 3 mm high";
  // A cell under the click (the screen's grain places it within a cell of
  // (40, 22)): the relief's own value times its Z unit.
  const TRelief relief = ReliefOf(Read("RELAR0.TMR"));
  ASSERT_GT(relief.rows, 0);
  bool found = false;
  for (const double y : {21.0, 22.0, 23.0}) found = found || std::fabs(limit - relief.At(40, y) * relief.zUnit) < 0.0015;
  EXPECT_TRUE(found) << limit;
}

INSTANTIATE_TEST_SUITE_P(Ends, OneSidedReliefRun,
                         ::testing::Values(TEndsCase{"Round", false, "STRECK \"LINE0001.PLI\" 1 4 0 1", "1"},
                                           TEndsCase{"Square", true, "STRECK \"LINE0001.PLI\" 0 4 0 1", "0"}),
                         [](const ::testing::TestParamInfo<TEndsCase>& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace one_sided_relief_run_test

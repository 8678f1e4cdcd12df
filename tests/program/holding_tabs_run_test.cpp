// Holding tabs, a lead move and the path list through the real menus,
// headless: rectangle A (40 x 30 at the origin, layer 0) and rectangle B
// (30 x 20 at x 60, layer 1) each through "Fräsweg" kind 1 with tool 0 of
// the milling tool fixture (tip radius 1.5, plunge depth 2) into layer 16;
// "Fräsen > Haltestege" on layer 16 (method 1, width 1, height 0.2) picked
// at (20, 0) on A's long lower side; "Fräsen > Anfahrbewegung" kind 2 (90
// degrees, factor 2) picked at (75, 0) on B's lower side; "Bahnen >
// Bahnliste": the last block (B) moved to position 1 with "Auf Nummer
// setzen" and confirmed; then "Datei > Direkt fräsen" of layer 16 in
// dialect 58. gcode-toolpath reads the program back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "milling_session.h"
#include "support/program_runner.h"

namespace holding_tabs_run_test {

namespace {

using namespace torvtest;
using namespace millingrun;

// The path list's menu below the list panel (lines 21 pixels apart): line 5
// "Reihenfolge ändern"; the order menu in its place: line 1 "Auf Nummer
// setzen", line 6 "OK".
std::string ListMenuLine(int k) { return Click(730, 456 + 21 * (k - 1)); }

std::string SessionScript(const TempFolder& home) {
  std::string s = StartScript() + "wait 10\n";
  s += kLoadTools + "text FRAESER.WZB\n" + Pause(50) + Key("Enter");
  s += LayerBar(0) + kRectangleDxDy + Typed("0 0") + Typed("40 30");
  s += kSelectAll + kMillingPath + Typed("0") + Typed("16") + Click(320, 141) + Key("F1");
  s += LayerBar(1) + kRectangleDxDy + Typed("60 0") + Typed("30 20");
  s += kSelectAll + kMillingPath + Typed("0") + Typed("16") + Click(320, 141) + Key("F1") + Shot(home, "milled.png");
  // Tabs: the form's values (width 1, height 0.2, method 1) confirmed, one
  // pick typed, Esc ends the picking.
  s += LayerBar(16) + kHoldingTabs + Key("F1") + Typed("20 0") + Key("Esc") + Shot(home, "tabs.png");
  // Lead moves: line 2 (arcs in and out), then OK (Up from line 1 wraps to
  // it); one pick.
  s += kLeadMoves + Key("Down") + Key("Enter") + Key("Up") + Key("Enter") + Typed("75 0") + Key("Esc") +
       Shot(home, "leads.png");
  // The path list: to the last block, the order menu, position 1, OK, leave.
  s += kPathList + Key("End") + ListMenuLine(5) + ListMenuLine(1) + Typed("1") + ListMenuLine(6) +
       Shot(home, "list.png") + Key("Esc");
  // Layer 0 unticked, layer 16 ticked (layer 1 is not ticked at the start).
  s += kDirectMilling + Click(580, 58) + Click(850, 58) + kOutput + kAllFormats + kDinIso + kDialectPageDown +
       kDialectPageDown + kDialectPageDown + DialectRow(58 - 45) + kDialectOk + "text D58\n" + Pause(50) +
       Key("Enter") + Key("Esc") + Key("Esc");
  s += "close\n" + Pause(300);
  return s;
}

const TRect kA{0, 0, 40, 30}, kB{60, 0, 90, 20};
constexpr double kTol = 0.001;
// Arcs come through the writer's arc fit on a 0.001 grid.
constexpr double kArcTol = 0.005;

class HoldingTabsRun : public TSessionOnce<HoldingTabsRun> {
 protected:
  static void SetUpTestSuite() {
    RunWithTools(ToolTableFile(), SessionScript);
  }
};

TEST_F(HoldingTabsRun, TheLayerHoldsTwoWholeBlocksBFirst) {
  const std::string bytes = ReadFile(home_->Path() / "Layer16.TMP");
  const std::vector<TFileRecord> layer = ParseRecords(bytes, 0, bytes.size());
  ASSERT_GT(layer.size(), 26u);
  // Each block: header at its start, its count reaching its closing record.
  size_t at = 0;
  int blocks = 0;
  double firstX = -1;
  while (at < layer.size()) {
    ASSERT_EQ(layer[at].type, 1) << "a block begins at record " << at;
    const int32_t count = ZBits(layer[at]);
    ASSERT_GT(count, 13);
    ASSERT_LE(at + size_t(count), layer.size());
    const std::vector<TFileRecord> block(layer.begin() + long(at), layer.begin() + long(at) + count);
    ExpectOnePathBlock(block);
    if (blocks == 0) firstX = block[12].x;
    at += size_t(count);
    ++blocks;
  }
  EXPECT_EQ(blocks, 2);
  EXPECT_GE(firstX, 60.0 - 3.0 - kTol) << "B's block comes first";
}

TEST_F(HoldingTabsRun, TheProgramCutsBWithItsLeadsThenAWithItsTab) {
  std::string out;
  const std::vector<TToolMove> moves = ReadToolMoves(home_->Path() / "D58.NC", out);
  ASSERT_GT(moves.size(), 12u) << out << ReadFile(home_->Path() / "transcript.txt");
  TToolMove last{.motion = "G0", .z = 10};
  int lastOfB = -1, firstOfA = -1;
  std::vector<TToolMove> arcs;
  double raised = 0;  // length of A cut at -1.8
  bool raisedEndsAtPick = false;
  for (size_t i = 0; i < moves.size(); ++i) {
    const TToolMove& m = moves[i];
    EXPECT_GE(m.z, -2.0 - kTol) << "below the depth at move " << i;
    const bool sameXY = std::fabs(m.x - last.x) <= kTol && std::fabs(m.y - last.y) <= kTol;
    if (m.motion == "G0") {
      EXPECT_GE(m.z, 0.0) << "rapid into the work at move " << i;
    } else if (m.arc) {
      arcs.push_back(m);
      lastOfB = int(i);
      // A quarter circle of radius 3 about (75, -3), one end on the edge at (75, 0).
      EXPECT_NEAR(std::hypot(m.cx - 75, m.cy + 3), 0, kArcTol) << "arc centre at move " << i;
      EXPECT_NEAR(std::hypot(last.x - m.cx, last.y - m.cy), 3, kArcTol) << "arc radius at move " << i;
      EXPECT_NEAR(std::hypot(m.x - m.cx, m.y - m.cy), 3, kArcTol) << "arc radius at move " << i;
      const double ax = last.x - m.cx, ay = last.y - m.cy, bx = m.x - m.cx, by = m.y - m.cy;
      EXPECT_NEAR(std::fabs(std::atan2(ax * by - ay * bx, ax * bx + ay * by)), M_PI / 2, 0.002)
          << "a quarter circle at move " << i;
      const bool touches = std::hypot(last.x - 75, last.y) <= kArcTol || std::hypot(m.x - 75, m.y) <= kArcTol;
      EXPECT_TRUE(touches) << "the arc meets B at the picked point (move " << i << ")";
      EXPECT_NEAR(m.z, -2.0, kTol);
    } else if (!sameXY) {
      const bool onA = OnRectEdge(kA, last, m, kTol), onB = OnRectEdge(kB, last, m, kTol);
      ASSERT_TRUE(onA || onB) << m.motion << " from " << last.x << " " << last.y << " to " << m.x << " " << m.y
                              << " leaves the rectangles (move " << i << ")";
      EXPECT_NEAR(m.z, last.z, kTol) << "no climb along a cut (move " << i << ")";
      if (onB) lastOfB = int(i);
      if (onA && !onB) {
        if (firstOfA < 0) firstOfA = int(i);
        if (std::fabs(m.z + 1.8) <= kTol) {
          raised += std::hypot(m.x - last.x, m.y - last.y);
          raisedEndsAtPick = std::hypot(m.x - 20, m.y) <= kTol;
        } else {
          EXPECT_NEAR(m.z, -2.0, kTol) << "A is cut at the depth outside the tab (move " << i << ")";
        }
      }
    }
    last = m;
  }
  ASSERT_EQ(arcs.size(), 2u) << "one arc in and one out" << out;
  EXPECT_NEAR(raised, 4.0, kTol) << "the tab stretch is width + tool diameter";
  EXPECT_TRUE(raisedEndsAtPick) << "the raised stretch ends at the picked point";
  ASSERT_GE(firstOfA, 0);
  EXPECT_LT(lastOfB, firstOfA) << "B is cut before A";
}

}  // namespace

}  // namespace holding_tabs_run_test

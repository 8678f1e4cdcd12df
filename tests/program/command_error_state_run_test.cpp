// A menu left with Esc before a command is no failure of that command,
// through the real menus, headless: three rectangles typed in (40 x 30 at
// the origin on layer 0, 30 x 20 at x 60 on layer 1, 30 x 20 at y 50 on
// layer 2), each through "Fräsweg" kind 1 with tool 0 of the milling tool
// fixture (plunge depth 2) into layers 16, 17 and 18. Before each of the
// three commands the "Fräsen" menu is opened and left with Esc: then
// "Spantiefen" on layer 16 (0.5 per pass, 30 degrees), "Haltestege" on
// layer 17 (width 1, height 0.2, method 1, picked at (75, 0), the picking
// ended with Esc) and "Anfahrbewegung" kind 2 on layer 18 (picked at
// (15, 50)). Each layer holds the command's work.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "milling_session.h"
#include "support/program_runner.h"

namespace command_error_state_run_test {

namespace {

using namespace torvtest;
using namespace millingrun;

// "Fräsen" opened and left with Esc.
const std::string kEscInMenu = Click(331, 8) + Key("Esc");

std::string PathOfRectangle(int layer, const char* corner, const char* size, int target) {
  return LayerBar(layer) + kRectangleDxDy + Typed(corner) + Typed(size) + kSelectAll + kMillingPath + Typed("0") +
         Typed(std::to_string(target)) + Click(320, 141) + Key("F1");
}

std::string SessionScript(const TempFolder& home) {
  std::string s = StartScript() + "wait 10\n";
  s += kLoadTools + "text FRAESER.WZB\n" + Pause(50) + Key("Enter");
  s += PathOfRectangle(0, "0 0", "40 30", 16) + PathOfRectangle(1, "60 0", "30 20", 17) +
       PathOfRectangle(2, "0 50", "30 20", 18) + Shot(home, "paths.png");
  // The passes: mirror depth 0 stays, 0.5 per pass, 30 degrees, each contour
  // separately.
  s += LayerBar(16) + kEscInMenu + kCuttingDepth + Key("Enter") + Typed("0.5") + Typed("30") + "text J\n" +
       Pause(50) + Key("F1") + Shot(home, "passes.png");
  // The tab: the form's values confirmed, one pick, Esc ends the picking.
  s += LayerBar(17) + kEscInMenu + kHoldingTabs + Key("F1") + Typed("75 0") + Key("Esc") + Shot(home, "tab.png");
  // The lead: kind 2 (arcs in and out), then OK; one pick.
  s += LayerBar(18) + kEscInMenu + kLeadMoves + Key("Down") + Key("Enter") + Key("Up") + Key("Enter") +
       Typed("15 50") + Key("Esc") + Shot(home, "lead.png");
  s += "close\n" + Pause(300);
  return s;
}

constexpr float kTol = 0.001f;

class CommandErrorStateRun : public TSessionOnce<CommandErrorStateRun> {
 protected:
  static void SetUpTestSuite() {
    RunWithTools(ToolTableFile(), SessionScript);
  }
};

TEST_F(CommandErrorStateRun, TheCuttingDepthCutsInPasses) {
  const std::vector<TFileRecord> layer = Layer(16);
  ExpectOnePathBlock(layer);
  ASSERT_GT(layer.size(), 12u);
  EXPECT_EQ(layer[9].type, 155);
  EXPECT_EQ(layer[9].y, 1.0f) << "the passes mark";
  std::set<int> levels;  // depths of the 3D points in thousandths
  for (const TFileRecord& r : layer)
    if (r.type == 12) levels.insert(int(std::lround(r.z * 1000)));
  for (const int level : {500, 1000, 1500, 2000}) EXPECT_EQ(levels.count(level), 1u) << "no pass at " << level;
}

TEST_F(CommandErrorStateRun, TheTabLiesOnThePath) {
  const std::vector<TFileRecord> layer = Layer(17);
  ExpectOnePathBlock(layer);
  // Over the tab the tool runs at the depth less the tab height.
  const auto raised = std::count_if(layer.begin(), layer.end(), [](const TFileRecord& r) {
    return r.type == 12 && std::fabs(r.z - (kPlungeDepth - 0.2f)) <= kTol;
  });
  EXPECT_GE(raised, 2) << "no stretch at the tab's height";
}

TEST_F(CommandErrorStateRun, TheLeadJoinsThePathAtThePick) {
  const std::vector<TFileRecord> layer = Layer(18);
  ExpectOnePathBlock(layer);
  const TContour outline{{0, 50}, {30, 50}, {30, 70}, {0, 70}, {0, 50}};
  // The arcs in and out (radius 3) leave the outline.
  const auto off = std::count_if(layer.begin() + 12, layer.end(), [&](const TFileRecord& r) {
    return r.type >= 10 && r.type <= 12 && Distance({r.x, r.y}, outline) > 1.0;
  });
  EXPECT_GE(off, 2) << "no lead off the outline";
  const bool atPick = std::any_of(layer.begin(), layer.end(), [](const TFileRecord& r) {
    return (r.type == 10 || r.type == 12) && std::fabs(r.x - 15) <= kTol && std::fabs(r.y - 50) <= kTol;
  });
  EXPECT_TRUE(atPick) << "the path runs through the picked point";
}

}  // namespace

}  // namespace command_error_state_run_test

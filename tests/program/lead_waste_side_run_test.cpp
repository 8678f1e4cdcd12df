// A lead on an inside contour through the real menus, headless: a plate of
// 60 x 40 with a hole of 20 x 20 (20..40 x 10..30) drawn in layer 0 with
// "Rechteck dx dy", both made a path by "Fräsweg" with tool 0 of the milling
// tool fixture (tip radius 1.5) into layer 16. "Fräsen > Anfahrbewegung"
// kind 2 (arcs in and out) on the hole's path, first from the right (side
// 1, as the popup opens), then from the left. From the right the arcs
// would swing 6 mm into the plate: refused with a box that names the side.
// From the left they lie in the hole. "Datei > Direkt fräsen" writes layer
// 16 in dialect 58; gcode-toolpath reads the program back: at depth the
// tool's edge reaches no farther into the drawn part than on the contour
// itself, and the lead lies in the hole.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "milling_session.h"
#include "support/composed_cut_check.h"
#include "support/program_runner.h"

namespace lead_waste_side_run_test {

namespace {

using namespace torvtest;
using namespace millingrun;

// The lead's popup opens on its first line each round: kind 2 (line 2),
// then, for side 2, "von links" (line 6); "OK" is the last line (Up from
// the first). The pick, a refusal answered, the pick loop left.
std::string Lead(int side, const std::string& at, bool refused) {
  std::string s = kLeadMoves + Key("Down") + Key("Enter");
  if (side == 2) s += Key("Down") + Key("Down") + Key("Down") + Key("Down") + Key("Down") + Key("Enter");
  return s + Key("Up") + Key("Enter") + Typed(at) + (refused ? Key("Enter") : "") + Key("Esc");
}

std::string SessionScript() {
  std::string s = StartScript() + "wait 10\n";
  s += kLoadTools + "text FRAESER.WZB\n" + Pause(50) + Key("Enter");
  s += LayerBar(0) + kRectangleDxDy + Typed("0 0") + Typed("60 40") + kRectangleDxDy + Typed("20 10") + Typed("20 20");
  s += kSelectAll + kMillingPath + Typed("0") + Typed("16") + Click(320, 141) + Key("F1") + LayerBar(16);
  s += Lead(1, "40 20", true) + Lead(2, "40 20", false);
  s += kDirectMilling + Click(580, 58) + Click(850, 58) + kOutput + kAllFormats + kDinIso + kDialectPageDown +
       kDialectPageDown + kDialectPageDown + DialectRow(58 - 45) + kDialectOk + "text D58\n" + Pause(50) +
       Key("Enter") + Key("Esc") + Key("Esc");
  return s + "close\n" + Pause(300);
}

struct TXY {
  double x, y;
};
using TOutline = std::vector<TXY>;

const std::vector<TOutline> kDrawn = {{{0, 0}, {60, 0}, {60, 40}, {0, 40}, {0, 0}},
                                      {{20, 10}, {40, 10}, {40, 30}, {20, 30}, {20, 10}}};

// Even-odd: in the plate and not in the hole.
bool InPart(double x, double y) {
  bool inside = false;
  for (const TOutline& o : kDrawn)
    for (size_t k = 1; k < o.size(); ++k) {
      const TXY a = o[k - 1], b = o[k];
      if ((a.y > y) != (b.y > y) && x < a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y)) inside = !inside;
    }
  return inside;
}

double DistanceToDrawn(double x, double y) {
  double best = INFINITY;
  for (const TOutline& o : kDrawn)
    for (size_t k = 1; k < o.size(); ++k) {
      const double ax = o[k - 1].x, ay = o[k - 1].y, dx = o[k].x - ax, dy = o[k].y - ay;
      const double t = std::clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
      best = std::min(best, std::hypot(x - ax - t * dx, y - ay - t * dy));
    }
  return best;
}

// The points of the cuts at depth, every 0.1 mm along lines and arcs.
std::vector<TXY> CutPointsAtDepth(const std::vector<TCutMove>& moves) {
  std::vector<TXY> points;
  for (size_t i = 1; i < moves.size(); ++i) {
    const TCutMove &a = moves[i - 1], &b = moves[i];
    if (b.motion == "G0" || a.z > -0.01 || b.z > -0.01) continue;
    if (b.arc) {
      const double r = std::hypot(a.x - b.cx, a.y - b.cy);
      const double a0 = std::atan2(a.y - b.cy, a.x - b.cx);
      double sweep = std::atan2(b.y - b.cy, b.x - b.cx) - a0;
      if (b.motion == "G3" && sweep <= 0) sweep += 2 * M_PI;
      if (b.motion == "G2" && sweep >= 0) sweep -= 2 * M_PI;
      const int n = std::max(1, int(std::ceil(std::fabs(sweep) * r / 0.1)));
      for (int k = 0; k <= n; ++k)
        points.push_back({b.cx + r * std::cos(a0 + sweep * k / n), b.cy + r * std::sin(a0 + sweep * k / n)});
    } else {
      const int n = std::max(1, int(std::ceil(std::hypot(b.x - a.x, b.y - a.y) / 0.1)));
      for (int k = 0; k <= n; ++k) points.push_back({a.x + (b.x - a.x) * k / n, a.y + (b.y - a.y) * k / n});
    }
  }
  return points;
}

TEST(LeadWasteSideRun, ALeadIntoThePartIsRefusedAndTheOtherSideStaysInTheHole) {
  TempFolder home;
  CopyShippedFiles(home.Path());
  WriteFile(home.Path() / "FRAESER.WZB", ToolTableFile());
  const TRunResult run = RunHeadless(home, SessionScript(), {{"TORV_CLOCK", "1796963415"}, {"TZ", "UTC0"}});
  ASSERT_TRUE(run.finished);
  ASSERT_EQ(run.exitCode, 0);
  const std::string transcript = ReadFile(home.Path() / "transcript.txt");
  int refusals = 0;
  for (const std::string& box : MessageBoxLines(transcript))
    refusals += box.find("von rechts") != std::string::npos && box.find("Werkst") != std::string::npos;
  EXPECT_EQ(refusals, 1) << transcript;
  EXPECT_EQ(MessageBoxLines(transcript).size(), 1u) << transcript;

  const TCutMoveRead read = ReadCutMoves(home.Path() / "D58.NC");
  ASSERT_EQ(read.exitCode, 0) << read.out;
  const std::vector<TXY> cuts = CutPointsAtDepth(read.moves);
  ASSERT_GT(cuts.size(), 100u) << read.out << transcript;
  // The path runs on the drawn lines ("Fräsweg Kontur"): there the tool's
  // edge reaches its radius into the part, as the operator chose. The lead
  // must reach no farther: its centre never inside the part.
  int intoPart = 0;
  double deepestInHole = 0;
  for (const TXY& p : cuts) {
    const double d = DistanceToDrawn(p.x, p.y);
    if (InPart(p.x, p.y) && d > 0.01) {
      if (++intoPart <= 5) ADD_FAILURE() << "the tool's centre in the part at " << p.x << " " << p.y;
    }
    if (p.x > 20 && p.x < 40 && p.y > 10 && p.y < 30) deepestInHole = std::max(deepestInHole, d);
  }
  EXPECT_EQ(intoPart, 0);
  // The lead from the left swings into the hole: its arcs of radius 3 start 3 mm off the hole's side.
  EXPECT_NEAR(deepestInHole, 3.0, 0.05) << ReadFile(home.Path() / "D58.NC");
}

}  // namespace

}  // namespace lead_waste_side_run_test

// Cutting in depth passes through the real menus, headless: two rectangles
// typed in ("Rechteck dx dy", 40 x 30 at the origin and 20 x 10 at x 60),
// "Fräsweg" kind 1 with tool 0 of the milling tool fixture (plunge depth 2)
// into layer 16, "Fräsen > Spantiefen" on layer 16 with 0.5 per pass, a
// plunge angle of 30 degrees and each contour separately, then "Datei >
// Direkt fräsen" of layer 16 in dialect 58. gcode-toolpath reads the
// program back: every cut lies on a rectangle edge, each rectangle is cut in
// full rounds at Z -0.5, -1.0, -1.5 and -2.0 (the first one's before the
// second's), nothing lies below -2.0, and every move below the level cut
// before runs along the contour no steeper than 30 degrees.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "milling_session.h"
#include "support/program_runner.h"

namespace cutting_depth_run_test {

namespace {

using namespace torvtest;
using namespace millingrun;

std::string SessionScript(const TempFolder& home) {
  std::string s = StartScript() + "wait 10\n";
  s += LayerBar(0) + kRectangleDxDy + Typed("0 0") + Typed("40 30");
  s += kRectangleDxDy + Typed("60 0") + Typed("20 10") + Shot(home, "drawn.png");
  s += kLoadTools + "text FRAESER.WZB\n" + Pause(50) + Key("Enter");
  s += kSelectAll + kMillingPath + Typed("0") + Typed("16") + Click(320, 141) + Key("F1") + Shot(home, "milled.png");
  s += LayerBar(16) + kCuttingDepth + Shot(home, "form.png");
  // The form: mirror depth 0 stays, 0.5 per pass, 30 degrees, each contour
  // separately, passes counted from the depth.
  s += Key("Enter") + Typed("0.5") + Typed("30") + "text J\n" + Pause(50) + Key("F1");
  // In the layer list layer 0 (the drawn rectangles) is unticked, layer 16 ticked.
  s += kDirectMilling + Click(580, 58) + Click(850, 58) + Shot(home, "layerlist.png") + kOutput + kAllFormats +
       kDinIso + kDialectPageDown + kDialectPageDown + kDialectPageDown + DialectRow(58 - 45) + kDialectOk +
       "text D58\n" + Pause(50) + Key("Enter") + Shot(home, "after.png") + Key("Esc") + Key("Esc");
  s += "close\n" + Pause(300);
  return s;
}

const TRect kRects[2] = {{0, 0, 40, 30}, {60, 0, 80, 10}};
constexpr double kTol = 0.001;

// The rectangle (0 or 1) whose edge holds the segment, -1 for none.
int EdgeOf(const TToolMove& a, const TToolMove& b) {
  for (int k = 0; k < 2; ++k)
    if (OnRectEdge(kRects[k], a, b, kTol)) return k;
  return -1;
}

class CuttingDepthRun : public TSessionOnce<CuttingDepthRun> {
 protected:
  static void SetUpTestSuite() {
    RunWithTools(ToolTableFile(), SessionScript);
  }
};

TEST_F(CuttingDepthRun, TheBlockCarriesThePassesMark) {
  const std::string bytes = ReadFile(home_->Path() / "Layer16.TMP");
  const std::vector<TFileRecord> layer = ParseRecords(bytes, 0, bytes.size());
  ExpectOnePathBlock(layer);
  ASSERT_GT(layer.size(), 12u);
  EXPECT_EQ(layer[9].type, 155);
  EXPECT_EQ(layer[9].y, 1.0f);
  EXPECT_EQ(layer[10].y, kPlungeDepth) << "the tool keeps its plunge depth";
}

TEST_F(CuttingDepthRun, TheProgramCutsEachRectangleInRampedRounds) {
  std::string out;
  const std::vector<TToolMove> moves = ReadToolMoves(home_->Path() / "D58.NC", out);
  ASSERT_GT(moves.size(), 40u) << out << ReadFile(home_->Path() / "transcript.txt");
  const double levels[4] = {-0.5, -1.0, -1.5, -2.0};
  const double slope = std::tan(30.0 * 3.14159265358979 / 180.0);
  // Per rectangle: the level cut before (the deepest full round so far) and
  // the edges' coverage at each level, sampled every 0.25 mm.
  double cutBefore[2] = {0, 0};
  int lastOfFirst = -1, firstOfSecond = -1;
  std::vector<std::vector<bool>> covered[2];
  std::vector<std::pair<double, double>> samples[2];
  for (int k = 0; k < 2; ++k) {
    const TRect& r = kRects[k];
    const double xs[5] = {r.x1, r.x2, r.x2, r.x1, r.x1}, ys[5] = {r.y1, r.y1, r.y2, r.y2, r.y1};
    for (int e = 0; e < 4; ++e) {
      const double len = std::hypot(xs[e + 1] - xs[e], ys[e + 1] - ys[e]);
      for (double t = 0; t <= len; t += 0.25)
        samples[k].push_back({xs[e] + (xs[e + 1] - xs[e]) * t / len, ys[e] + (ys[e + 1] - ys[e]) * t / len});
    }
    covered[k].assign(4, std::vector<bool>(samples[k].size(), false));
  }
  TToolMove last{.motion = "G0", .z = 10};
  for (size_t i = 0; i < moves.size(); ++i) {
    const TToolMove& m = moves[i];
    EXPECT_GE(m.z, -2.0 - kTol) << "below the depth at move " << i;
    const bool sameXY = std::fabs(m.x - last.x) <= kTol && std::fabs(m.y - last.y) <= kTol;
    if (m.motion == "G0") {
      EXPECT_GE(m.z, 0.0) << "rapid into the work at move " << i;
    } else if (!sameXY) {
      const int rect = EdgeOf(last, m);
      ASSERT_GE(rect, 0) << m.motion << " from " << last.x << " " << last.y << " to " << m.x << " " << m.y
                         << " leaves the rectangles (move " << i << ")";
      if (rect == 0) lastOfFirst = int(i);
      if (rect == 1 && firstOfSecond < 0) firstOfSecond = int(i);
      const double run = std::hypot(m.x - last.x, m.y - last.y);
      if (m.z < cutBefore[rect] - kTol) {
        EXPECT_LE(last.z - m.z, run * slope + kTol) << "steeper than 30 degrees at move " << i;
      }
      if (std::fabs(m.z - last.z) <= kTol) {
        for (int l = 0; l < 4; ++l) {
          if (std::fabs(m.z - levels[l]) > kTol) continue;
          for (size_t s = 0; s < samples[rect].size(); ++s) {
            const auto [sx, sy] = samples[rect][s];
            const double dx = m.x - last.x, dy = m.y - last.y;
            const double t = ((sx - last.x) * dx + (sy - last.y) * dy) / (run * run);
            if (t >= -1e-6 && t <= 1 + 1e-6 && std::hypot(last.x + t * dx - sx, last.y + t * dy - sy) <= kTol)
              covered[rect][size_t(l)][s] = true;
          }
          // A full round at this level: later moves may reach it.
          if (std::all_of(covered[rect][size_t(l)].begin(), covered[rect][size_t(l)].end(), [](bool c) { return c; }))
            cutBefore[rect] = std::min(cutBefore[rect], levels[l]);
        }
      }
    } else if (m.z < last.z - kTol) {
      const int rect = (m.x >= 50) ? 1 : 0;
      EXPECT_GE(m.z, cutBefore[rect] - kTol) << "a plunge below the level cut before at move " << i;
    }
    last = m;
  }
  for (int k = 0; k < 2; ++k)
    for (int l = 0; l < 4; ++l) {
      const auto& c = covered[k][size_t(l)];
      EXPECT_TRUE(std::all_of(c.begin(), c.end(), [](bool v) { return v; }))
          << "rectangle " << k << " is not cut all round at " << levels[l];
    }
  EXPECT_DOUBLE_EQ(cutBefore[0], -2.0);
  EXPECT_DOUBLE_EQ(cutBefore[1], -2.0);
  ASSERT_GE(firstOfSecond, 0);
  EXPECT_LT(lastOfFirst, firstOfSecond) << "the first rectangle is finished before the second starts";
}

}  // namespace

}  // namespace cutting_depth_run_test

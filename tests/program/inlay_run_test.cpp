// The inlay through the real menus, headless: a square with a square hole
// drawn with "Zeichnen > Linienzug", a tool table with two cutters loaded,
// both contours marked, "Fräsen > Intarsie", the menu's first entry: the
// two-tool inlay with the first cutter into layer 16 and the wider one into
// layer 17, a shoulder width taken by the second path and a second depth.
// Then marked again, the second entry: the inlay with pocket clearing,
// sunken, rings, a finishing allowance of 50 %, into layer 18. Last
// "Datei > Direkt fräsen" with the three inlay layers in dialect 58:
// gcode-toolpath reads the program back and every move must lie on the
// paths of the three layers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "milling_session.h"
#include "support/program_runner.h"

namespace inlay_run_test {

namespace {

using namespace torvtest;
using namespace millingrun;

const TPixel kOuter[] = {{120, 620}, {520, 620}, {520, 220}, {120, 220}};
const TPixel kHole[] = {{220, 520}, {420, 520}, {420, 320}, {220, 320}};
const std::string kInlay = Click(331, 8) + Click(380, 452);  // "Fräsen > Intarsie ..."
// The inlay popup opens at the click, 32 pixels higher: its two entries.
const std::string kTwoTools = Click(450, 457);
const std::string kWithClearing = Click(450, 478);

// Place 1 of the table: a cutter of 6 mm, the shoulder's.
constexpr float kWideTip = 3.0f;
constexpr float kSecondDepth = 1.0f, kShoulder = 5.0f, kFinishing = 50.0f;

std::string ToolTableWithWideCutter() {
  std::string bytes = ToolTableFile();
  const TToolRecord wide = [] {
    TToolRecord t = MakeTool("Schaftfraeser 6 mm", 3, true);
    t.tipRadius = kWideTip;
    return t;
  }();
  const size_t at = bytes.size() - 200 * sizeof(TToolRecord) + sizeof(TToolRecord);
  bytes.replace(at, sizeof wide, reinterpret_cast<const char*>(&wide), sizeof wide);
  return bytes;
}

std::string SessionScript(const TempFolder& home) {
  std::string s = StartScript() + "wait 10\n";
  s += DrawClosed(kOuter) + DrawClosed(kHole);
  s += kLoadTools + "text FRAESER.WZB\n" + Pause(50) + Key("Enter");
  // The first entry: the two-tool dialog row by row. Tool 0 into layer 16,
  // no allowance, tool 1 into layer 17, shoulder 5, second depth 1, raised,
  // climb, rounding kept, no pre-pass, the shoulder on the second path,
  // headers written; F1.
  s += kSelectAll + kInlay + Shot(home, "menu.png") + kTwoTools + Shot(home, "twotools.png");
  s += Typed("0") + Typed("16") + Key("Enter") + Typed("1") + Typed("17") + Typed("5") + Typed("1");
  s += Key("Enter") + Key("Enter") + Key("Enter") + Typed("0") + Typed("2") + Shot(home, "twotools2.png");
  s += Key("F1") + Shot(home, "after1.png");
  // The second entry: tool 0 into layer 18, no allowance, finishing 50 %,
  // sunken, direction, rounding, sources and header kept, rings; F1.
  s += kSelectAll + kInlay + kWithClearing + Shot(home, "clearing.png");
  s += Typed("0") + Typed("18") + Key("Enter") + Typed("50") + ChooseNext(1) + Key("Enter") + Key("Enter");
  s += Key("Enter") + Key("Enter") + ChooseNext(2) + Shot(home, "clearing2.png") + Key("F1") + Shot(home, "after2.png");
  // Direct milling with the three inlay layers ticked, dialect 58.
  s += kDirectMilling + Click(850, 58) + Click(850, 78) + Click(850, 98) + Shot(home, "layerlist.png") + kOutput;
  s += kAllFormats + kDinIso + kDialectPageDown + kDialectPageDown + kDialectPageDown + DialectRow(58 - 45);
  s += kDialectOk + "text I58\n" + Pause(50) + Key("Enter") + Key("Esc") + Key("Esc") + Shot(home, "end.png");
  s += "close\n" + Pause(300);
  return s;
}

// --- the programs' moves ---------------------------------------------------------------------------

bool Near(TPt a, TPt b) { return std::fabs(a.x - b.x) <= 0.001 && std::fabs(a.y - b.y) <= 0.001; }

// --- the session, run once ------------------------------------------------------------------------

class InlayRun : public TSessionOnce<InlayRun> {
 protected:
  static void SetUpTestSuite() {
    RunWithTools(ToolTableWithWideCutter(), SessionScript);
  }
};

// --- what the layers must hold ----------------------------------------------------------------

// The least distance of p from the drawn contours, and which one is nearest.
double FromSources(const std::vector<TContour>& sources, TPt p, size_t* nearest = nullptr) {
  double d = 1e30;
  for (size_t i = 0; i < sources.size(); ++i) {
    const double e = Distance(p, sources[i]);
    if (e < d) {
      d = e;
      if (nearest) *nearest = i;
    }
  }
  return d;
}

double FromLines(const std::vector<TContour>& lines, TPt p) {
  double d = 1e30;
  for (const TContour& c : lines) d = std::min(d, Distance(p, c));
  return d;
}

// The points of a path at distance d from the drawn contours: the ends of
// its straight stretches (the corners are rounded, nearer or farther).
int PointsAt(const std::vector<TContour>& sources, const TContour& path, double d) {
  int n = 0;
  for (const TPt& p : path) n += std::fabs(FromSources(sources, p) - d) < 0.005;
  return n;
}

std::vector<TFileRecord> Paths(const std::vector<TFileRecord>& block) {
  return std::vector<TFileRecord>(block.begin() + 12, block.end() - 1);
}

TEST_F(InlayRun, NothingIsRefusedAndTheContoursComeBackAsDrawn) {
  const std::string transcript = ReadFile(home_->Path() / "transcript.txt");
  EXPECT_EQ(transcript.find("msgbox|"), std::string::npos) << transcript;
  const std::vector<TContour> sources = Contours(Layer(15));
  ASSERT_EQ(sources.size(), 2u);
  for (const TContour& c : sources) {
    ASSERT_EQ(c.size(), 5u);
    EXPECT_TRUE(IsClosed(c));
    double area = 0;
    for (size_t i = 0; i + 1 < c.size(); ++i) area += c[i].x * c[i + 1].y - c[i + 1].x * c[i].y;
    EXPECT_GT(area, 0.0) << "counter-clockwise as clicked: the hole is not turned";
  }
  EXPECT_EQ(ReadFile(home_->Path() / "VekAR1.TMP").size(), 0u);
}

// Layer 16: the first cutter's block, the contour at its radius 1.5 (no
// allowance, the shoulder on the second path). Layer 17: the wide cutter's
// block at the second depth, its path at w - r1 + 2 r2 = 9.5, then the band
// clearing, everywhere at least the mean radius 2.25 from both paths.
TEST_F(InlayRun, TwoToolInlayFillsBothLayers) {
  const std::vector<TContour> sources = Contours(Layer(15));
  ASSERT_EQ(sources.size(), 2u);
  const std::vector<TFileRecord> first = Layer(16);
  ASSERT_NO_FATAL_FAILURE(ExpectOnePathBlock(first));
  EXPECT_FLOAT_EQ(first[4].y, kTipRadius);
  EXPECT_FLOAT_EQ(first[10].y, kPlungeDepth);
  const std::vector<TContour> firstPaths = Contours(Paths(first));
  ASSERT_EQ(firstPaths.size(), 2u);
  for (const TContour& c : firstPaths) EXPECT_GE(PointsAt(sources, c, kTipRadius), 4);

  const std::vector<TFileRecord> second = Layer(17);
  ASSERT_NO_FATAL_FAILURE(ExpectOnePathBlock(second));
  EXPECT_FLOAT_EQ(second[4].y, kWideTip);
  EXPECT_FLOAT_EQ(second[10].y, kSecondDepth) << "the second depth";
  const std::vector<TContour> secondPaths = Contours(Paths(second));
  ASSERT_GT(secondPaths.size(), 2u) << "the band clearing after the shoulder path";
  std::vector<TContour> both = firstPaths;
  for (int i = 0; i < 2; ++i) {
    // Grown only: no point nearer than the distance; the joining may widen
    // it by a few hundredths where the pieces do not meet at once.
    double least = 1e30;
    for (const TPt& p : secondPaths[size_t(i)]) least = std::min(least, FromSources(sources, p));
    EXPECT_NEAR(least, kShoulder - kTipRadius + 2 * kWideTip, 0.04) << i;
    both.push_back(secondPaths[size_t(i)]);
  }
  int clearing = 0;
  for (size_t i = 2; i < secondPaths.size(); ++i)
    for (const TPt& p : secondPaths[i]) {
      ++clearing;
      EXPECT_GE(FromLines(both, p), (kTipRadius + kWideTip) / 2 - 0.01) << p.x << " " << p.y;
    }
  EXPECT_GT(clearing, 20);
}

// Layer 18: one block of the first cutter, sunken: rings inside, the
// roughing contour e = 0.75 farther in before the finishing contour at the
// cutting radius, around the frame and around the island alike.
TEST_F(InlayRun, PocketClearingOrdersRoughingBeforeFinishing) {
  const std::vector<TContour> sources = Contours(Layer(15));
  ASSERT_EQ(sources.size(), 2u);
  const std::vector<TFileRecord> block = Layer(18);
  ASSERT_NO_FATAL_FAILURE(ExpectOnePathBlock(block));
  EXPECT_FLOAT_EQ(block[4].y, kTipRadius);
  const std::vector<TFileRecord> paths = Paths(block);
  const double finishing = kTipRadius, roughing = kTipRadius * (1 + kFinishing / 100);
  long firstFinishing[2] = {-1, -1}, lastRoughing[2] = {-1, -1};
  int deep = 0;
  for (size_t i = 0; i < paths.size(); ++i) {
    size_t side = 0;
    const double d = FromSources(sources, {paths[i].x, paths[i].y}, &side);
    if (std::fabs(d - finishing) < 0.005 && firstFinishing[side] < 0) firstFinishing[side] = long(i);
    if (std::fabs(d - roughing) < 0.005) lastRoughing[side] = long(i);
    deep += d > roughing + 0.1;
  }
  for (size_t side = 0; side < 2; ++side) {
    SCOPED_TRACE(side);
    EXPECT_GE(firstFinishing[side], 0);
    EXPECT_GE(lastRoughing[side], 0);
    EXPECT_LT(lastRoughing[side], firstFinishing[side]) << "the roughing contour first";
  }
  EXPECT_GT(deep, 50) << "the rings";
  // Sunken: everything inside the frame and outside the island.
  const TContour& frame = sources[0].front().x < sources[1].front().x ? sources[0] : sources[1];
  const TContour& island = &frame == &sources[0] ? sources[1] : sources[0];
  auto inside = [](const TContour& c, TPt p) {
    double x1 = 1e30, x2 = -1e30, y1 = 1e30, y2 = -1e30;
    for (const TPt& q : c) {
      x1 = std::min(x1, q.x), x2 = std::max(x2, q.x), y1 = std::min(y1, q.y), y2 = std::max(y2, q.y);
    }
    return p.x > x1 && p.x < x2 && p.y > y1 && p.y < y2;
  };
  for (const TFileRecord& r : paths) {
    EXPECT_TRUE(inside(frame, {r.x, r.y}) && !inside(island, {r.x, r.y})) << r.x << " " << r.y;
  }
}

// "Direkt fräsen" of layers 16-18 in dialect 58: every cut runs along an
// edge of the assembled paths at its layer's depth, every rapid stays above
// the work and ends above a path point.
TEST_F(InlayRun, DirectMillingCutsExactlyTheInlayPaths) {
  std::vector<TContour> paths;
  for (int n : {16, 17, 18})
    for (const TContour& c : Contours(Layer(n))) paths.push_back(c);
  ASSERT_GT(paths.size(), 6u);
  std::string out;
  const std::vector<TToolMove> moves = ReadToolMoves(home_->Path() / "I58.NC", out);
  ASSERT_GT(moves.size(), 100u) << out;
  auto isPoint = [&](TPt p) {
    for (const TContour& c : paths)
      for (const TPt& q : c)
        if (Near(p, q)) return true;
    return false;
  };
  auto isEdge = [&](TPt a, TPt b) {
    for (const TContour& c : paths)
      for (size_t i = 0; i + 1 < c.size(); ++i)
        if ((Near(c[i], a) && Near(c[i + 1], b)) || (Near(c[i], b) && Near(c[i + 1], a))) return true;
    return false;
  };
  TPt last{0, 0};
  int cuts = 0;
  for (const TToolMove& m : moves) {
    const TPt to{m.x, m.y};
    const bool sameXY = Near(to, last);
    if (m.motion == "G0") {
      EXPECT_GE(m.z, 0.0) << "rapid into the work to " << m.x << " " << m.y;
      EXPECT_TRUE(sameXY || isPoint(to) || Near(to, {0, 0})) << "G0 to " << m.x << " " << m.y;
    } else if (!sameXY) {
      EXPECT_TRUE(std::fabs(m.z + kPlungeDepth) < 0.001 || std::fabs(m.z + kSecondDepth) < 0.001) << m.z;
      EXPECT_FALSE(m.arc);
      EXPECT_TRUE(isEdge(last, to)) << m.motion << " from " << last.x << " " << last.y << " to " << m.x << " "
                                    << m.y << " leaves the paths";
      ++cuts;
    } else {
      EXPECT_LE(m.z, 0.0) << "a plunge at " << m.x << " " << m.y;
    }
    last = to;
  }
  EXPECT_GT(cuts, 100);
}

}  // namespace

}  // namespace inlay_run_test

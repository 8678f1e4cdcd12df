// The 2D milling road through the real menus, headless: a closed polyline
// drawn with "Zeichnen > Linienzug", a tool table loaded from a ".WZB" with
// "Bahnen > Werkzeuge laden", "Fräsen > Fräsweg" with offset rings (width 1,
// second width 4) into layer 16, then "Radiuskorrektur" outside at 1.5 on the
// polyline and "Seitlich versetzen" to the left at 1.5 on an open polyline.
// Layer 16 must hold one path block under the loaded tool with the polyline
// and rings at 1, 2, 3 and 4 mm, drawn in layer 16's colour; the two
// offsets must be appended to the current layer at 1.5 mm on their side.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "frame/defaults.h"
#include "milling_session.h"
#include "support/program_runner.h"

namespace milling_run_test {

namespace {

using namespace torvtest;
using namespace millingrun;

// --- the session -------------------------------------------------------------------------------

// The closed polyline's corners as clicked (the last click closes it on its
// start) and the open polyline's points.
const TPixel kClosed[] = {{150, 600}, {450, 600}, {400, 300}, {170, 350}};
const TPixel kOpen[] = {{150, 150}, {350, 120}, {550, 160}};


std::string SessionScript(const TempFolder& home) {
  std::string s = StartScript() + "wait 10\n";
  s += DrawClosedPolyline(kClosed);
  s += Click(600, 560, "right");                   // ends the command, the polyline selected
  s += kLoadTools + "text FRAESER.WZB\n" + Pause(50) + Key("Enter");
  // The dialog: tool 0, target layer 16, the kind popup's third entry
  // ("Räumen mit Breite"), width 1, second width 4, F1 confirms.
  s += kMillingPath + Typed("0") + Typed("16") + Click(320, 183) + Typed("1") + Typed("4") + Key("F1");
  s += Shot(home, "rings.png");
  // The polyline stayed in layer 15: selected again and compensated outside
  // at 1.5 (the popup: width, side "außen", round corners, keep, run).
  s += kSelectAll + kCompensation + Click(440, 83) + Typed("1.5") + Click(440, 167);
  // An open polyline; its popup: the side toggled to "links", run.
  s += DrawOpenPolyline(kOpen);
  s += kSideways + Click(440, 121) + Click(440, 163);
  s += Shot(home, "offsets.png") + "close\n" + Pause(300);
  return s;
}

// --- geometry ----------------------------------------------------------------------------------

// Which side of the nearest segment of line p lies on: > 0 left.
double SideOf(TPt p, const TContour& line) {
  double best = 1e30, side = 0;
  for (size_t i = 0; i + 1 < line.size(); ++i) {
    const double d = SegmentDistance(p, line[i], line[i + 1]);
    if (d < best) {
      best = d;
      side = (line[i + 1].x - line[i].x) * (p.y - line[i].y) - (line[i + 1].y - line[i].y) * (p.x - line[i].x);
    }
  }
  return side;
}

bool Inside(TPt p, const TContour& closed) {
  bool in = false;
  for (size_t i = 0, j = closed.size() - 1; i < closed.size(); j = i++) {
    if ((closed[i].y > p.y) != (closed[j].y > p.y) &&
        p.x < (closed[j].x - closed[i].x) * (p.y - closed[i].y) / (closed[j].y - closed[i].y) + closed[i].x)
      in = !in;
  }
  return in;
}

// Round joins are arcs of steps of at most 30 degrees with their corners on
// or outside the true arc: a corner lies up to d (1 / cos 15° - 1), 0.14 mm
// at 4 mm, beyond the offset distance, a chord's middle no nearer than the
// distance less that much.
double JoinError(double d) { return d * (1.0 / std::cos(15.0 * M_PI / 180.0) - 1.0) + 0.005; }

// Every corner and every edge middle of offset at distance d from line.
void ExpectAtDistance(const TContour& offset, const TContour& line, double d, const std::string& what) {
  ASSERT_GE(offset.size(), 2u) << what;
  double low = 1e30, high = 0;
  for (size_t i = 0; i < offset.size(); ++i) {
    const double corner = Distance(offset[i], line);
    low = std::min(low, corner);
    high = std::max(high, corner);
    if (i + 1 < offset.size()) {
      const TPt mid{(offset[i].x + offset[i + 1].x) / 2, (offset[i].y + offset[i + 1].y) / 2};
      const double m = Distance(mid, line);
      low = std::min(low, m);
      high = std::max(high, m);
    }
  }
  EXPECT_GE(low, d - JoinError(d)) << what;
  EXPECT_LE(high, d + JoinError(d)) << what;
}

// --- the screen ---------------------------------------------------------------------------------

// From drawing mm to screen pixels, found from two clicked corners and the
// points they gave.
struct TViewMap {
  double scale = 0, x0 = 0, y0 = 0;
  TPixel Of(TPt p) const { return {int(std::lround(x0 + scale * p.x)), int(std::lround(y0 - scale * p.y))}; }
};

TViewMap MapFromClicks(const TContour& polyline) {
  TViewMap m;
  m.scale = (kClosed[1].x - kClosed[0].x) / (polyline[1].x - polyline[0].x);
  m.x0 = kClosed[0].x - m.scale * polyline[0].x;
  m.y0 = kClosed[0].y + m.scale * polyline[0].y;
  return m;
}

// The commonest colour of a rectangle: the fill of a layer bar button.
uint32_t CommonestColour(const TPicture& pic, int x1, int y1, int x2, int y2) {
  std::map<uint32_t, int> seen;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) ++seen[pic.At(x, y)];
  return std::max_element(seen.begin(), seen.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
}

bool ColourNear(const TPicture& pic, TPixel p, uint32_t colour) {
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx)
      if (pic.At(p.x + dx, p.y + dy) == colour) return true;
  return false;
}

class MillingRun : public ::testing::Test {
 protected:
  void SetUp() override {
    CopyShippedFiles(home_.Path());
    const std::string tools = ToolTableFile();
    ASSERT_EQ(tools.size(), size_t(kToolTableFileBytes));
    WriteFile(home_.Path() / "FRAESER.WZB", tools);
    const TRunResult run = RunHeadless(home_, SessionScript(home_));
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0);
  }
  std::vector<TFileRecord> Layer(int n) const {
    const std::string bytes = ReadFile(home_.Path() / ("Layer" + std::to_string(n) + ".TMP"));
    return ParseRecords(bytes, 0, bytes.size());
  }
  TempFolder home_;
};

TEST_F(MillingRun, RingsCompensationAndSidewaysOffsetThroughTheMenus) {
  // No command met a refusal or a failed tool check.
  const std::string transcript = ReadFile(home_.Path() / "transcript.txt");
  EXPECT_EQ(transcript.find("msgbox|"), std::string::npos) << transcript;

  const std::vector<TContour> current = Contours(Layer(15));
  ASSERT_FALSE(current.empty());
  const TContour& polyline = current[0];
  ASSERT_EQ(polyline.size(), 5u) << "four clicked corners and the start again";
  ASSERT_TRUE(IsClosed(polyline));

  // Layer 16: one block under the loaded tool.
  const std::vector<TFileRecord> block = Layer(16);
  ASSERT_NO_FATAL_FAILURE(ExpectOnePathBlock(block));
  EXPECT_EQ(block[4].x, kShankRadius) << "the tool of the loaded file, not the default tool";
  EXPECT_EQ(block[4].y, kTipRadius);
  EXPECT_EQ(block[10].y, kPlungeDepth);

  // The polyline itself, then the rings at 1, 2, 3 and 4 mm around it.
  const std::vector<TContour> rings = Contours(block);
  ASSERT_EQ(rings.size(), 5u);
  for (size_t i = 0; i < rings.size(); ++i) {
    const std::string what = "ring " + std::to_string(i);
    EXPECT_TRUE(IsClosed(rings[i])) << what;
    if (i == 0) {
      for (const TPt& p : rings[0]) EXPECT_LT(Distance(p, polyline), 1e-4) << what;
      continue;
    }
    ExpectAtDistance(rings[i], polyline, double(i), what);
    EXPECT_FALSE(Inside(rings[i][0], polyline)) << what << " lies outside";
  }

  // The screenshot after the command: the outer ring in layer 16's colour.
  const TPicture shot = ReadPng(home_.Path() / "rings.png");
  ASSERT_TRUE(shot.error.empty()) << shot.error;
  const uint32_t layer16 = CommonestColour(shot, 2, 373, 20, 387);  // the layer bar's button "16"
  EXPECT_NE(layer16, 0xFFFFFFu);
  const TViewMap view = MapFromClicks(polyline);
  int hits = 0;
  for (const TPt& p : rings[4]) hits += ColourNear(shot, view.Of(p), layer16);
  EXPECT_GE(hits, int(rings[4].size()) * 9 / 10) << "points of the outer ring drawn in layer 16's colour";
  const TPixel centre = view.Of({(polyline[0].x + polyline[2].x) / 2, (polyline[0].y + polyline[2].y) / 2});
  EXPECT_EQ(shot.At(centre.x, centre.y), 0xFFFFFFu) << "inside the polyline the paper stays";

  // The current layer: the polyline, its compensation outside at 1.5 (closed),
  // and the open polyline with its offset 1.5 to the left.
  std::vector<TContour> closed, open;
  for (size_t i = 1; i < current.size(); ++i) (IsClosed(current[i]) ? closed : open).push_back(current[i]);
  ASSERT_EQ(closed.size(), 1u);
  ExpectAtDistance(closed[0], polyline, 1.5, "compensation");
  for (const TPt& p : closed[0]) EXPECT_FALSE(Inside(p, polyline)) << "outside";

  ASSERT_EQ(open.size(), 2u);
  // The drawn one starts where its first click was.
  auto drawnFirst = [&](const TContour& c) {
    const TPixel at = view.Of(c.front());
    return std::abs(at.x - kOpen[0].x) <= 1 && std::abs(at.y - kOpen[0].y) <= 1;
  };
  ASSERT_NE(drawnFirst(open[0]), drawnFirst(open[1])) << "one of them is the drawn polyline";
  const TContour& drawn = drawnFirst(open[0]) ? open[0] : open[1];
  const TContour& offset = drawnFirst(open[0]) ? open[1] : open[0];
  EXPECT_EQ(drawn.size(), std::size(kOpen));
  ExpectAtDistance(offset, drawn, 1.5, "sideways offset");
  for (const TPt& p : offset) EXPECT_GT(SideOf(p, drawn), 0.0) << "left of the polyline";
}

}  // namespace

}  // namespace milling_run_test

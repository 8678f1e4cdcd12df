// The clearing commands through the real menus, headless, on a drawing whose
// layout area is 100 x 60: "Bahnen > Ausräumstrategie" with zig-zag rows 'H'
// (margin 5, step 10, border) into layer 0, then the rounded spiral 'S'
// (margin 5, step 5, corner radius 10) after it; in layer 2 a 30 x 20
// rectangle marked and cleared ("Schraffurausräumen": tool 0 of the fixture,
// spacing 1.0, safety 0.5, angle 0, contour and header) into layer 17; in
// layer 3 a circle of diameter 20 marked and laser-filled ("Laserfüllung",
// directions 0 and 90 degrees) into layer 18. Last "Datei > Direkt fräsen"
// of layers 0 and 17 in dialect 58: gcode-toolpath reads the program back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "milling_session.h"
#include "support/drawing_file_bytes.h"
#include "support/program_runner.h"
#include "support/record_bytes.h"

namespace clearing_run_test {

namespace {

using namespace torvtest;
using namespace millingrun;

const char kDrawing[] = "FLAECHE.SLD";
constexpr float kAreaWidth = 100, kAreaHeight = 60;
constexpr double kRectX1 = 10, kRectY1 = 10, kRectX2 = 40, kRectY2 = 30;
constexpr double kCircleX = 70, kCircleY = 30, kCircleR = 10;
constexpr int kCirclePoints = 72;

// "Bahnen" and its lines (17 pixels a line).
std::string PathsMenuLine(int line) { return Click(372, 8) + Click(410, 27 + 17 * (line - 1)); }
const std::string kClearingMenu = PathsMenuLine(4);
const std::string kHatchClearing = PathsMenuLine(16);
const std::string kLaserFill = PathsMenuLine(17);

std::string Contour(const std::vector<std::pair<double, double>>& points) {
  std::string bytes;
  for (size_t i = 0; i < points.size(); ++i)
    bytes += Records({Rec(i == 0 ? 11 : 10, float(points[i].first), float(points[i].second))});
  return bytes;
}

std::vector<std::pair<double, double>> CirclePoints() {
  std::vector<std::pair<double, double>> p;
  for (int i = 0; i <= kCirclePoints; ++i) {
    const double a = 2 * M_PI * (i % kCirclePoints) / kCirclePoints;
    p.push_back({kCircleX + kCircleR * std::cos(a), kCircleY + kCircleR * std::sin(a)});
  }
  return p;
}

void WriteDrawing(const TempFolder& home) {
  ASSERT_EQ(RunHeadless(home, StartScript()).exitCode, 0);
  std::string bytes = DrawingFileBytes(
      home, Records({Rec(128, 2, 0)}) +
                Contour({{kRectX1, kRectY1}, {kRectX2, kRectY1}, {kRectX2, kRectY2}, {kRectX1, kRectY2}, {kRectX1, kRectY1}}) +
                Records({Rec(128, 3, 0)}) + Contour(CirclePoints()));
  // The head begins with the layout area: (0, 0) - (100, 60).
  SetDrawingLayout(bytes, kAreaWidth, kAreaHeight);
  WriteFile(home.Path() / kDrawing, bytes);
  WriteFile(home.Path() / "FRAESER.WZB", ToolTableFile());
}

std::string SessionScript(const TempFolder& home) {
  std::string s = StartScript() + "wait 10\n";
  s += Click(20, 8) + Click(60, 44) + "text " + kDrawing + "\n" + Pause(20) + Key("Enter") + Pause(300);
  s += kLoadTools + "text FRAESER.WZB\n" + Pause(50) + Key("Enter");
  // Layer 0: zig-zag rows with border, then the rounded spiral after them.
  s += LayerBar(0) + kClearingMenu + Shot(home, "menu.png") + ChooseNext(3) + Shot(home, "rows.png");
  s += Typed("H") + Typed("5") + Typed("10") + Typed("J") + Key("F1") + Shot(home, "rowsdone.png");
  s += kClearingMenu + Key("y") + ChooseNext(4) + Shot(home, "spiral.png");
  s += Typed("S") + Typed("5") + Typed("5") + Typed("10") + Key("F1") + Shot(home, "spiraldone.png");
  // Layer 2: the rectangle cleared into layer 17.
  s += LayerBar(2) + kSelectAll + kHatchClearing + Shot(home, "hatchform.png");
  s += Typed("0") + Typed("17") + Typed("n") + Typed("j") + Typed("1") + Typed("0.5") + Typed("0") + Typed("n");
  s += Typed("n") + Typed("j") + Typed("j") + Shot(home, "hatched.png");
  // Layer 3: the circle filled for the laser into layer 18, directions 0/90.
  s += LayerBar(3) + kSelectAll + kLaserFill + Shot(home, "laserform.png");
  s += Typed("1") + Typed("18") + Typed("0") + Key("Enter") + Typed("n") + Typed("0.05") + Typed("j");
  s += Key("Up") + Key("Up") + Key("Enter") + Shot(home, "lasered.png");
  // Direct milling of layers 0 (ticked from the start) and 17 in dialect 58;
  // the list shows layers 16-31 in its right column.
  s += LayerBar(0) + kDirectMilling + Click(850, 78) + Shot(home, "layerlist.png") + kOutput + kAllFormats + kDinIso;
  s += kDialectPageDown + kDialectPageDown + kDialectPageDown + DialectRow(58 - 45) + kDialectOk;
  s += "text C58\n" + Pause(50) + Key("Enter") + Key("Esc") + Key("Esc") + Shot(home, "end.png");
  s += "close\n" + Pause(300);
  return s;
}

class ClearingRun : public TSessionOnce<ClearingRun> {
 protected:
  static void SetUpTestSuite() {
    NewHome();
    WriteDrawing(*home_);
    RunSession(SessionScript(*home_));
  }
};

struct THLine {
  double x1, x2, y;
};
// Lines of a block: a start and an end that no point continues.
std::vector<THLine> LoneLines(const std::vector<TFileRecord>& r) {
  std::vector<THLine> lines;
  for (size_t i = 0; i + 1 < r.size(); ++i)
    if (r[i].type == 11 && r[i + 1].type == 10 && (i + 2 == r.size() || r[i + 2].type != 10))
      lines.push_back({r[i].x, r[i + 1].x, r[i].y});
  return lines;
}

// The one box of the session: the clearing menu asks before it adds the
// spiral to the layer that holds the rows.
TEST_F(ClearingRun, OnlyTheQuestionBeforeTheSecondPatternIsAsked) {
  const std::string transcript = ReadFile(home_->Path() / "transcript.txt");
  size_t boxes = 0;
  for (size_t at = transcript.find("msgbox|"); at != std::string::npos; at = transcript.find("msgbox|", at + 1)) ++boxes;
  EXPECT_EQ(boxes, 1u) << transcript;
  EXPECT_NE(transcript.find("(der Layer enth\xC3\xA4lt bereits Daten)|Yes"), std::string::npos) << transcript;
}

TEST_F(ClearingRun, LayerZeroHoldsTheRowsAndTheSpiralInsideTheMargin) {
  const std::vector<TContour> contours = Contours(Layer(0));
  ASSERT_EQ(contours.size(), 2u) << "the rows with their border, then the spiral";
  for (const TContour& c : contours)
    for (const TPt& p : c) {
      EXPECT_GE(p.x, 5 - 1e-3);
      EXPECT_LE(p.x, 95 + 1e-3);
      EXPECT_GE(p.y, 5 - 1e-3);
      EXPECT_LE(p.y, 55 + 1e-3);
    }
  // Rows: full-width stretches 10 apart from 15, the last on the limit.
  std::vector<double> rows;
  const TContour& zig = contours[0];
  for (size_t i = 0; i + 1 + 5 < zig.size(); ++i)
    if (zig[i].y == zig[i + 1].y && std::fabs(std::fabs(zig[i + 1].x - zig[i].x) - 90) < 1e-3) rows.push_back(zig[i].y);
  ASSERT_EQ(rows.size(), 5u);
  for (size_t k = 0; k + 1 < rows.size(); ++k) EXPECT_NEAR(rows[k + 1] - rows[k], 10, 1e-3);
  // The spiral's straight sides: bottom edges 5 apart from the margin up.
  std::set<long> bottoms;
  const TContour& spiral = contours[1];
  for (size_t i = 0; i + 1 < spiral.size(); ++i)
    if (std::fabs(spiral[i].y - spiral[i + 1].y) < 1e-4 && std::fabs(spiral[i + 1].x - spiral[i].x) > 2 && spiral[i].y < 30)
      bottoms.insert(std::lround(spiral[i].y * 1000));
  ASSERT_GE(bottoms.size(), 3u);
  long previous = *bottoms.begin();
  EXPECT_EQ(previous, 5000);
  for (long b : bottoms) {
    if (b != previous) {
      EXPECT_EQ(b - previous, 5000);
    }
    previous = b;
  }
}

TEST_F(ClearingRun, TheRectangleIsClearedInOneBlockOfLayerSeventeen) {
  const std::vector<TFileRecord> block = Layer(17);
  ASSERT_NO_FATAL_FAILURE(ExpectOnePathBlock(block));
  EXPECT_FLOAT_EQ(block[4].y, kTipRadius);
  const std::vector<TFileRecord> path(block.begin() + 12, block.end() - 1);
  const std::vector<THLine> lines = LoneLines(path);
  // The safety distance 0.5 holds from every side: rows from 29.5 down to
  // 10.5, 1.0 apart.
  ASSERT_EQ(lines.size(), 20u);
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_NEAR(std::min(lines[i].x1, lines[i].x2), kRectX1 + 0.5, 1e-4);
    EXPECT_NEAR(std::max(lines[i].x1, lines[i].x2), kRectX2 - 0.5, 1e-4);
    EXPECT_GE(lines[i].y, kRectY1 + 0.5 - 1e-4);
    EXPECT_LE(lines[i].y, kRectY2 - 0.5 + 1e-4);
    if (i > 0) {
      EXPECT_NEAR(lines[i - 1].y - lines[i].y, 1.0, 1e-3);
    }
  }
  // The rectangle after the lines.
  const std::vector<TContour> contours = Contours(path);
  ASSERT_FALSE(contours.empty());
  const TContour& last = contours.back();
  ASSERT_EQ(last.size(), 5u);
  EXPECT_EQ(last[0].x, kRectX1);
  EXPECT_EQ(last[2].x, kRectX2);
  EXPECT_EQ(last[2].y, kRectY2);
  // The sources stay in layer 2.
  EXPECT_EQ(Contours(Layer(2)).size(), 1u);
}

TEST_F(ClearingRun, TheCircleIsFilledForTheLaserInLayerEighteen) {
  const std::vector<TFileRecord> block = Layer(18);
  ASSERT_NO_FATAL_FAILURE(ExpectOnePathBlock(block));
  EXPECT_NEAR(block[4].y, 0.05, 1e-6) << "the laser's tip radius";
  const std::vector<TFileRecord> path(block.begin() + 12, block.end() - 1);
  std::set<int> angles;
  for (size_t i = 0; i + 1 < path.size(); ++i) {
    if (path[i].type != 11 || path[i + 1].type != 10) continue;
    const double dx = path[i + 1].x - path[i].x, dy = path[i + 1].y - path[i].y;
    if (std::hypot(dx, dy) < 2.5) continue;
    angles.insert(int(std::lround(std::fabs(std::atan2(dy, dx)) * 180 / M_PI)) % 180);
  }
  EXPECT_EQ(angles, (std::set<int>{0, 90}));
  for (const TFileRecord& r : path) EXPECT_LE(std::hypot(r.x - kCircleX, r.y - kCircleY), kCircleR + 1e-3);
  const std::vector<TContour> contours = Contours(path);
  ASSERT_FALSE(contours.empty());
  EXPECT_EQ(contours.back().size(), size_t(kCirclePoints + 1)) << "the circle's path last";
}

TEST_F(ClearingRun, TheProgramCutsTheRowsAndTheLinesThenTheRectangle) {
  std::string out;
  const std::vector<TToolMove> moves = ReadToolMoves(home_->Path() / "C58.NC", out);
  ASSERT_GT(moves.size(), 50u) << out;
  long lastLine = -1, firstEdge = -1;
  double lastX = 0, lastY = 0;
  for (size_t i = 0; i < moves.size(); ++i) {
    const TToolMove& m = moves[i];
    if (m.motion == "G1" && m.z < 0) {
      EXPECT_GE(m.x, 5 - 1e-3);
      EXPECT_LE(m.x, 95 + 1e-3);
      EXPECT_GE(m.y, 5 - 1e-3);
      EXPECT_LE(m.y, 55 + 1e-3);
      const bool hatch = std::fabs(m.y - lastY) < 1e-3 && std::fabs(std::fabs(m.x - lastX) - 29) < 1e-3 &&
                         m.y > kRectY1 && m.y < kRectY2;
      const bool edge = std::fabs(m.y - kRectY2) < 1e-3 && std::fabs(std::fabs(m.x - lastX) - 30) < 1e-3;
      if (hatch) {
        lastLine = long(i);
        EXPECT_GE(m.y, kRectY1 + 0.5 - 1e-3) << "a row along the rectangle keeps the safety distance";
        EXPECT_LE(m.y, kRectY2 - 0.5 + 1e-3) << "a row along the rectangle keeps the safety distance";
      }
      if (edge && firstEdge < 0 && lastLine >= 0) firstEdge = long(i);
    }
    lastX = m.x;
    lastY = m.y;
  }
  EXPECT_GE(lastLine, 0) << "the hatch lines are cut";
  EXPECT_GT(firstEdge, lastLine) << "the rectangle after its lines";
}

// Patterns that find no room in the layout area (100 x 60), and centre
// patterns whose radii or step give no path: each says why in a box and
// leaves the layer as it was, instead of ending without a word.
class ClearingWithoutRoom : public TSessionOnce<ClearingWithoutRoom> {
 protected:
  static void SetUpTestSuite() {
    NewHome();
    WriteDrawing(*home_);
    std::string s = StartScript() + "wait 10\n";
    s += Click(20, 8) + Click(60, 44) + "text " + kDrawing + "\n" + Pause(20) + Key("Enter") + Pause(300);
    s += LayerBar(0);
    // Rows 'H' with a margin of 40: no rectangle is left.
    s += kClearingMenu + ChooseNext(3) + Typed("H") + Typed("40") + Typed("10") + Typed("J") + Key("F1") + Key("Enter");
    // Rows 'V' with the step 0.01: 10000 lines across 100 mm.
    s += kClearingMenu + ChooseNext(3) + Typed("V") + Typed("0") + Typed("0.01") + Typed("N") + Key("F1") + Key("Enter");
    // The rounded spiral with a margin of 40.
    s += kClearingMenu + ChooseNext(4) + Typed("S") + Typed("40") + Typed("5") + Typed("10") + Key("F1") + Key("Enter");
    // The centre patterns: a spiral of radial step 0, circles and strokes
    // between two equal radii.
    const std::string centre = Typed("50") + Typed("30");
    s += kClearingMenu + ChooseNext(0) + centre + Typed("5") + Typed("20") + Typed("0") + Typed("5") + Typed("n") +
         Key("Enter");
    s += kClearingMenu + ChooseNext(1) + centre + Typed("10") + Typed("10") + Typed("2") + Typed("5") + Key("Enter");
    s += kClearingMenu + ChooseNext(2) + centre + Typed("10") + Typed("10") + Typed("2") + Key("Enter");
    // Last a spiral that has room: no box, its path alone in the layer.
    s += kClearingMenu + ChooseNext(0) + centre + Typed("5") + Typed("20") + Typed("2") + Typed("5") + Typed("n");
    s += "close\n" + Pause(300);
    RunSession(s);
  }
};

TEST_F(ClearingWithoutRoom, EachRefusalIsToldAndLeavesTheLayerAsItWas) {
  const std::string transcript = ReadFile(home_->Path() / "transcript.txt");
  const std::vector<std::string> boxes = MessageBoxLines(transcript);
  ASSERT_FALSE(BuiltMessageText(4976).empty());
  ASSERT_FALSE(BuiltMessageText(4977).empty());
  ASSERT_EQ(boxes.size(), 6u) << transcript;
  for (size_t i = 0; i < boxes.size(); ++i)
    EXPECT_NE(boxes[i].find(BuiltMessageText(i < 3 ? 4976 : 4977)), std::string::npos) << boxes[i];
  const std::vector<TFileRecord> layer = Layer(0);
  ASSERT_GT(layer.size(), 2u);
  EXPECT_EQ(layer[0].type, 11);
  EXPECT_NEAR(layer[0].x, 55, 1e-3) << "the spiral's start on its first radius";
  EXPECT_NEAR(layer[0].y, 30, 1e-3);
}

}  // namespace

}  // namespace clearing_run_test

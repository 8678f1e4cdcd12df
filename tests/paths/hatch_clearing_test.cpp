// Hatch clearing and the laser fill: the path block they write into the
// target layer, the half-spacing question, outside and block-wise clearing,
// the header choice, the message of a failed hatching; the laser's contour
// path, its directions, the delete and contour bytes, the tool table that
// the form leaves alone, and the block taken out again when nothing was made.
#include "paths/hatch_clearing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <vector>

#include "dialog_test_support.h"
#include "frame/layer_colours.h"
#include "frame/messages.h"
#include "model/vector_store.h"
#include "paths/laser_fill.h"
#include "paths/milling_path_settings.h"
#include "paths/tool_table.h"
#include "platform/backend.h"
#include "support/arc_sampler_settings.h"
#include "ui/input_form.h"
#include "../ui/paced_script.h"

namespace hatch_clearing_test {

namespace {

using TRecs = std::vector<TVectorRecord>;

constexpr int kSourceLayer = 2, kTargetLayer = 17;
// A 30 x 20 rectangle at (10, 10), counterclockwise.
const TRecs kRectangle = {{11, 10, 10, 0}, {10, 40, 10, 0}, {10, 40, 30, 0}, {10, 10, 30, 0}, {10, 10, 10, 0}};

class HatchClearingTest : public pathstest::DialogScreenTest {
 protected:
  void SetUp() override {
    pathstest::DialogScreenTest::SetUp();
    HighestLayer = 20;
    CurrentLayer = kSourceLayer;
    keptArea_ = LayoutArea;
    LayoutArea.minCorner = TPointRecord{1, 0, 0};
    LayoutArea.maxCorner = TPointRecord{5, 100, 60};
    if (UndoSlots != nullptr) ReleaseUndoSlots();
    InitUndoSlots();
    TToolRecord tool;
    SetToolRecordDefaults(tool, 4);
    tool.plungeDepth = 2.0f;
    tool.tipRadius = 1.5f;
    tool.shankRadius = 3.0f;
    tool.changeStation = 1;
    WriteToolRecord(tool, 0);
    path_ = MakeDefaultMillingPathSettings();
    path_.tool = 0;
    path_.layer = kTargetLayer;
    path_.writeHeader = 'J';
    ReadHatchSettings(hatch_);
    hatch_.spacing = 1.0f;
    hatch_.safety = 0.5f;
    hatch_.angle = 0.0f;
    hatch_.inside = 1;
    hatch_.clearing = 0;
    hatch_.blockWise = 0;
    hatch_.oneWay = 0;
    hatch_.contour = 'J';
    hatch_.directions = 2;
    view_ = pathstest::KeepView();
  }
  void TearDown() override {
    pathstest::RestoreView(view_);
    LayoutArea = keptArea_;
    StoreHoldsData = 0;
    ReleaseUndoSlots();
    pathstest::DialogScreenTest::TearDown();
  }
  static void Write(const std::string& name, const TRecs& r) { WriteVectorRecords(name, r.data(), r.size(), false); }
  static TRecs Layer(int n) {
    TRecs r;
    ReadVectorRecords(BuildLayerFileName(n), -1, r);
    return r;
  }
  // The settings stored, the contours marked in the source layer, the
  // target empty; then the command with the script.
  void Prepare(const TRecs& marked) {
    WriteMillingPathSettings(path_);
    WriteHatchSettings(hatch_);
    Write(kVectorStoreName, marked);
    StoreHoldsData = 1;
    Write(BuildLayerFileName(kSourceLayer), {});
    Write(BuildLayerFileName(kTargetLayer), {});
    LayerRecordCounts[kSourceLayer] = 0;
  }
  void Run(void (*command)(), const std::string& script, const TRecs& marked = kRectangle) {
    Prepare(marked);
    uitest::NewScript(*screen_, script);
    command();
  }
  std::string Transcript() const { return screen_->ReadFile("transcript.txt"); }
  bool Told(int16_t message) const {
    return Transcript().find(plat::wnd::Utf8FromWin(GetMessageText(message, -39))) != std::string::npos;
  }
  static THatchSettings Stored() {
    THatchSettings h;
    ReadHatchSettings(h);
    return h;
  }
  // A laser fill into layer 18 of the hatch lines alone (one direction, no
  // contour path), the sources kept ('N') or deleted ('J'): the layer.
  TRecs RunLaserLinesOnly(char deleteSources, const TRecs& marked) {
    path_.layer = 18;
    path_.width = 0.0f;
    path_.deleteSources = deleteSources;
    hatch_.contour = 'N';
    hatch_.directions = 1;
    Write(BuildLayerFileName(18), {});
    Run(RunLaserFillCommand, "key F1\n", marked);
    return Layer(18);
  }
  TMillingPathSettings path_{};
  THatchSettings hatch_{};
  TExtentsPair keptArea_{};
  pathstest::TKeptView view_{};
};

// The horizontal lines of a block: a type-11 start and a type-10 end of
// equal y that no further point continues.
struct TLine {
  float x1, x2, y;
};
std::vector<TLine> HatchLines(const TRecs& r) {
  std::vector<TLine> lines;
  for (size_t i = 0; i + 1 < r.size(); ++i)
    if (r[i].type == 11 && r[i + 1].type == 10 && (i + 2 == r.size() || r[i + 2].type != 10) && r[i].y == r[i + 1].y &&
        r[i].x != r[i + 1].x)
      lines.push_back({std::min(float(r[i].x), float(r[i + 1].x)), std::max(float(r[i].x), float(r[i + 1].x)), r[i].y});
  return lines;
}

double PointToSegment(double px, double py, double ax, double ay, double bx, double by) {
  const double vx = bx - ax, vy = by - ay, len2 = vx * vx + vy * vy;
  const double t = len2 > 0 ? std::clamp(((px - ax) * vx + (py - ay) * vy) / len2, 0.0, 1.0) : 0.0;
  return std::hypot(px - ax - t * vx, py - ay - t * vy);
}

// Distance of a horizontal line to a closed contour it does not cross.
double DistanceToContour(const TLine& l, const TRecs& contour) {
  double best = 1e300;
  for (size_t i = 1; i < contour.size(); ++i) {
    const double ax = contour[i - 1].x, ay = contour[i - 1].y, bx = contour[i].x, by = contour[i].y;
    best = std::min({best, PointToSegment(l.x1, l.y, ax, ay, bx, by), PointToSegment(l.x2, l.y, ax, ay, bx, by),
                     PointToSegment(ax, ay, l.x1, l.y, l.x2, l.y), PointToSegment(bx, by, l.x1, l.y, l.x2, l.y)});
  }
  return best;
}

int CountType(const TRecs& r, uint8_t type) {
  return int(std::count_if(r.begin(), r.end(), [&](const TVectorRecord& v) { return v.type == type; }));
}

// The index of the rectangle's records in a file; -1 when absent.
long FindRectangle(const TRecs& r) {
  for (size_t i = 0; i + kRectangle.size() <= r.size(); ++i) {
    bool same = true;
    for (size_t k = 0; k < kRectangle.size() && same; ++k)
      same = r[i + k].x == kRectangle[k].x && r[i + k].y == kRectangle[k].y;
    if (same) return long(i);
  }
  return -1;
}

int32_t BlockCount(const TVectorRecord& r) {
  int32_t v = 0;
  std::memcpy(&v, &r.z, 4);
  return v;
}

TEST_F(HatchClearingTest, LinesInsideTheRectangleThenTheRectangleInOneBlock) {
  Run(RunHatchClearing, "key F1\n");
  const TRecs block = Layer(kTargetLayer);
  ASSERT_GT(block.size(), 13u);
  EXPECT_EQ(+block[0].type, 1);
  EXPECT_EQ(BlockCount(block[0]), int32_t(block.size())) << "one block";
  EXPECT_EQ(+block.back().type, 9);
  EXPECT_EQ(CountType(block, 1), 1);
  const std::vector<TLine> lines = HatchLines(block);
  // The safety distance holds across the lines too: from 0.5 below the top,
  // 1.0 apart, down to 0.5 above the bottom; the line the bare hatching puts
  // 0.115 above the bottom would cut into the part and is left out.
  ASSERT_EQ(lines.size(), 20u);
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_FLOAT_EQ(lines[i].x1, 10.5f) << "the safety distance from the left side";
    EXPECT_FLOAT_EQ(lines[i].x2, 39.5f);
    EXPECT_GE(+lines[i].y, 10.5f - 1e-4f);
    EXPECT_LE(+lines[i].y, 29.5f + 1e-4f);
    if (i > 0) {
      EXPECT_NEAR(lines[i - 1].y - lines[i].y, 1.0f, 1e-4f);
    }
  }
  EXPECT_NEAR(lines.front().y, 29.5f, 1e-4f);
  EXPECT_NEAR(lines.back().y, 10.5f, 1e-4f);
  const long rectangle = FindRectangle(block);
  ASSERT_GE(rectangle, 0) << "the contour byte adds the rectangle";
  EXPECT_EQ(rectangle, 12 + 2 * 20) << "right after the lines";
  EXPECT_GE(FindRectangle(Layer(kSourceLayer)), 0) << "the sources stay in their layer";
  EXPECT_EQ(LayerRecordCounts[kTargetLayer], int32_t(block.size()));
}

TEST_F(HatchClearingTest, ASafetyAboveHalfTheSpacingIsAsked) {
  struct TCase {
    float safety;
    const char* answer;  // "" when no question comes
    float kept;
  } cases[] = {{0.6f, "key y\n", 0.5f}, {0.6f, "key n\n", 0.6f}, {0.5f, "", 0.5f}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.answer) + std::to_string(c.safety));
    const size_t seen = Transcript().size();
    uitest::NewScript(*screen_, c.answer);
    THatchSettings h = hatch_;
    h.safety = c.safety;
    CorrectHatchSettings(h);
    EXPECT_FLOAT_EQ(h.safety, c.kept);
    EXPECT_EQ(Transcript().substr(seen).find(plat::wnd::Utf8FromWin(GetMessageText(84, -39))) != std::string::npos,
              *c.answer != 0);
  }
}

TEST_F(HatchClearingTest, OutsideClearingTakesTheLayoutAreaAndNeverTiles) {
  hatch_.inside = 0;
  hatch_.blockWise = 1;
  hatch_.leftX = 5;  // overwritten from the layout area
  hatch_.contour = 'N';
  Run(RunHatchClearing, "key F1\n");
  const THatchSettings h = Stored();
  EXPECT_EQ(+h.leftX, 0.0f);
  EXPECT_EQ(+h.rightX, 100.0f);
  EXPECT_EQ(+h.upperY, 60.0f);
  EXPECT_EQ(+h.lowerY, 0.0f);
  EXPECT_EQ(+h.blockWise, 0) << "stored cleared";
  const std::vector<TLine> lines = HatchLines(Layer(kTargetLayer));
  ASSERT_GT(lines.size(), 50u);
  for (const TLine& l : lines) {
    EXPECT_GE(l.x1, 0.0f);
    EXPECT_LE(l.x2, 100.0f);
    const bool crossesRectangle = l.y > 10 && l.y < 30 && l.x1 < 40 && l.x2 > 10;
    EXPECT_FALSE(crossesRectangle) << l.x1 << " " << l.x2 << " " << l.y;
    EXPECT_GE(DistanceToContour(l, kRectangle), 0.5 - 1e-4) << l.x1 << " " << l.x2 << " " << l.y;
  }
}

TEST_F(HatchClearingTest, BlockWiseHandsTheContourByteToTheTiles) {
  hatch_.blockWise = 1;
  Run(RunHatchClearing, "key F1\n");
  const TRecs block = Layer(kTargetLayer);
  // The tiles put the rectangle after its lines; the command adds no second copy.
  const long first = FindRectangle(block);
  ASSERT_GE(first, 0);
  EXPECT_EQ(FindRectangle(TRecs(block.begin() + first + 1, block.end())), -1);
  EXPECT_EQ(HatchLines(block).size(), 20u);
}

TEST_F(HatchClearingTest, WithoutHeaderOnlyThePath) {
  path_.writeHeader = 'N';
  Run(RunHatchClearing, "key F1\n");
  const TRecs r = Layer(kTargetLayer);
  EXPECT_EQ(CountType(r, 1), 0);
  EXPECT_EQ(CountType(r, 9), 0);
  EXPECT_EQ(HatchLines(r).size(), 20u);
}

// Edges along the lines inside the part (a U whose slot ends 0.2 above a
// line, a slanted side) and lines at a tilt: no line comes nearer than the safety
// distance to any edge, whole or tiled.
TEST_F(HatchClearingTest, TheSafetyDistanceHoldsAcrossTheLines) {
  const TRecs u = {{11, 10, 10, 0}, {10, 40, 10, 0}, {10, 40, 30, 0}, {10, 30, 30, 0}, {10, 30, 17.7f, 0},
                   {10, 20, 17.7f, 0}, {10, 20, 30, 0}, {10, 12, 30, 0}, {10, 10, 10, 0}};
  struct TCase {
    const char* name;
    uint8_t blockWise;
    float angle;
    float safety;
  } cases[] = {{"whole", 0, 0.0f, 0.5f}, {"tiled", 1, 0.0f, 0.5f}, {"turned", 0, 30.0f, 0.5f},
               {"a safety above half the spacing", 0, 0.0f, 0.7f}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    hatch_.blockWise = c.blockWise;
    hatch_.angle = c.angle;
    hatch_.safety = c.safety;
    hatch_.contour = 'N';
    path_.writeHeader = 'N';
    Run(RunHatchClearing, c.safety > 0.5f ? "key F1\nkey n\n" : "key F1\n", u);
    const TRecs r = Layer(kTargetLayer);
    size_t pieces = 0;
    for (size_t i = 1; i < r.size(); ++i) {
      if (r[i].type != 10 || r[i - 1].type != 11) continue;
      ++pieces;
      // Every piece, turned back to horizontal, keeps the distance.
      const double a = -double(c.angle) * M_PI / 180.0;
      const auto turn = [&](double x, double y) {
        return std::make_pair(x * std::cos(a) - y * std::sin(a), x * std::sin(a) + y * std::cos(a));
      };
      const auto [x1, y1] = turn(r[i - 1].x, r[i - 1].y);
      const auto [x2, y2] = turn(r[i].x, r[i].y);
      TRecs turned = u;
      for (TVectorRecord& v : turned) {
        const auto [tx, ty] = turn(v.x, v.y);
        v.x = float(tx);
        v.y = float(ty);
      }
      const TLine line{float(std::min(x1, x2)), float(std::max(x1, x2)), float((y1 + y2) / 2)};
      EXPECT_NEAR(y1, y2, 1e-3) << "a line turned back is horizontal";
      EXPECT_GE(DistanceToContour(line, turned), c.safety - 1e-3) << x1 << " " << x2 << " " << y1;
    }
    EXPECT_GT(pieces, 15u) << "the part is cleared";
  }
}

// The clearing keeps its safety distance from an arc of the marked contour
// too: the rectangle's left side bulges 8 into it as an arc (type 13). Taken
// as a chord (or as nothing) the lines would cut through the bulge.
TEST_F(HatchClearingTest, AnArcOfTheContourBoundsTheClearing) {
  const pathstest::TProgramArcSampling sampling;
  double cx = 0, r = 0;
  const TRecs d = pathstest::RectWithInwardArc(10, 10, 40, 30, 8, cx, r);
  hatch_.contour = 'N';
  path_.writeHeader = 'N';
  Run(RunHatchClearing, "key F1\n", d);
  const std::vector<TLine> lines = HatchLines(Layer(kTargetLayer));
  ASSERT_GT(lines.size(), 15u) << "the part is cleared";
  for (const TLine& l : lines) {
    // The line's end nearest the arc lies the safety distance outside its
    // circle, less the chords of the arc's sampling.
    EXPECT_GE(std::hypot(l.x1 - cx, l.y - 20.0) - r, 0.5 - 0.03) << l.x1 << " " << l.y;
    EXPECT_FLOAT_EQ(l.x2, 39.5f);
  }
}

TEST_F(HatchClearingTest, TheHeaderHoldsACircleHeldAsArcs) {
  // The circle of radius 10 about (50, 30) as one arc record and as an arc
  // about its centre, its contour added after the lines: the header's
  // extent is the circle's box.
  const TArcSamplerSettings arcs(20, kStartArcPointsPerRadian, 80.0f);
  const TRecs byArc = {{11, 60, 30, 0}, {13, 10, 0, 6.2831855f}};
  const TRecs byCentre = {{11, 60, 30, 0}, {19, 50, 30, 1}, {10, 60, 30, 0}};
  for (const TRecs* circle : {&byArc, &byCentre}) {
    SCOPED_TRACE(circle == &byArc ? "arc" : "centre");
    Run(RunHatchClearing, "key F1\n", *circle);
    const TRecs block = Layer(kTargetLayer);
    ASSERT_GT(block.size(), 13u);
    ASSERT_EQ(+block[0].type, 1);
    ASSERT_EQ(+block[1].type, 5);
    ASSERT_GT(HatchLines(block).size(), 10u) << "the circle is hatched";
    EXPECT_NEAR(block[0].x, 40.0f, 0.01f);
    EXPECT_NEAR(block[0].y, 20.0f, 0.01f);
    EXPECT_NEAR(block[1].x, 60.0f, 0.01f);
    EXPECT_NEAR(block[1].y, 40.0f, 0.01f);
  }
}

TEST_F(HatchClearingTest, AFailedHatchingIsToldAndWritesNothing) {
  // Outside clearing of a contour beyond the layout area: the rectangle
  // does not enclose it (result 20).
  hatch_.inside = 0;
  const TRecs far = {{11, 150, 10, 0}, {10, 160, 10, 0}, {10, 160, 20, 0}, {10, 150, 10, 0}};
  Run(RunHatchClearing, "key F1\n", far);
  EXPECT_TRUE(Told(57));
  EXPECT_TRUE(Layer(kTargetLayer).empty());
  EXPECT_EQ(ErrorCode, 0);
}

TEST_F(HatchClearingTest, ACancelledFormChangesNothing) {
  Run(RunHatchClearing, "key Esc\n");
  EXPECT_TRUE(Layer(kTargetLayer).empty());
  EXPECT_EQ(+Stored().spacing, +hatch_.spacing);
}

// --- laser fill -----------------------------------------------------------------------------

// A circle of diameter 20 about (50, 30) as 72 points, counterclockwise.
TRecs Circle() {
  TRecs c;
  for (int k = 0; k <= 72; ++k) {
    const double a = 2 * M_PI * (k % 72) / 72;
    c.push_back({uint8_t(k == 0 ? 11 : 10), float(50 + 10 * std::cos(a)), float(30 + 10 * std::sin(a)), 0});
  }
  return c;
}

// The angles (degrees, 0-180) of the hatch lines of a file.
std::set<int> LineAngles(const TRecs& r) {
  std::set<int> angles;
  for (size_t i = 0; i + 1 < r.size(); ++i) {
    if (r[i].type != 11 || r[i + 1].type != 10) continue;
    const double dx = r[i + 1].x - r[i].x, dy = r[i + 1].y - r[i].y;
    if (std::hypot(dx, dy) < 2.5) continue;  // the circle's own short chords
    int a = int(std::lround(std::atan2(dy, dx) * 180 / M_PI));
    a = ((a % 180) + 180) % 180;
    angles.insert(a);
  }
  return angles;
}

TEST_F(HatchClearingTest, LaserFillHatchesItsDirectionsThenTheContour) {
  struct TCase {
    uint8_t set;
    std::set<int> angles;
  } cases[] = {{2, {0, 90}}, {4, {0, 45, 90, 135}}};
  path_.layer = 18;
  path_.width = 0.0f;
  path_.laserHalfWidth = 0.05f;
  path_.deleteSources = 'N';
  for (const TCase& c : cases) {
    SCOPED_TRACE(int(c.set));
    hatch_.directions = c.set;
    Write(BuildLayerFileName(18), {});
    Run(RunLaserFillCommand, "key F1\n", Circle());
    const TRecs block = Layer(18);
    ASSERT_GT(block.size(), 13u);
    EXPECT_EQ(+block[0].type, 1);
    EXPECT_EQ(BlockCount(block[0]), int32_t(block.size()));
    EXPECT_EQ(LineAngles(block), c.angles);
    // The header carries the laser: tip radius half the beam.
    TToolPathHeader header;
    std::memcpy(&header, block.data(), sizeof header);
    EXPECT_NEAR(+LaserFillTool.tipRadius, 0.05f, 1e-6f);
    for (size_t i = 12; i + 1 < block.size(); ++i) {
      if (block[i].type != 10 && block[i].type != 11) continue;
      EXPECT_LE(std::hypot(+block[i].x - 50, +block[i].y - 30), 10.0 + 1e-3) << i;
    }
    // Offset 0: the contour path is the circle itself, after the lines.
    const TRecs circle = Circle();
    ASSERT_GE(block.size(), circle.size() + 13);
    const size_t start = block.size() - 1 - circle.size();
    EXPECT_EQ(+block[start].type, 11);
    for (size_t k = 0; k < circle.size(); ++k) {
      EXPECT_NEAR(block[start + k].x, circle[k].x, 1e-4);
      EXPECT_NEAR(block[start + k].y, circle[k].y, 1e-4);
    }
    EXPECT_EQ(+Stored().angle, 0.0f) << "block 24 left with angle 0";
    EXPECT_FLOAT_EQ(Stored().safety, 0.25f) << "and the safety a quarter of the spacing";
    EXPECT_FALSE(Layer(kSourceLayer).empty()) << "delete 'N' keeps the sources";
  }
}

TEST_F(HatchClearingTest, LaserFillHatchesCirclesHeldAsArcs) {
  // The circle of Circle() as one arc record and as an arc about its centre:
  // filled as the polygon of 72 points is, every line inside the rim.
  const TRecs byArc = {{11, 60, 30, 0}, {13, 10, 0, 6.2831855f}};
  const TRecs byCentre = {{11, 60, 30, 0}, {19, 50, 30, 1}, {10, 60, 30, 0}};
  const TArcSamplerSettings arcs(20, kStartArcPointsPerRadian, 80.0f);
  const std::vector<TLine> polygonLines = HatchLines(RunLaserLinesOnly('N', Circle()));
  ASSERT_GT(polygonLines.size(), 10u);
  for (const TRecs* circle : {&byArc, &byCentre}) {
    SCOPED_TRACE(circle == &byArc ? "arc" : "centre");
    const TRecs block = RunLaserLinesOnly('N', *circle);
    const std::vector<TLine> lines = HatchLines(block);
    EXPECT_NEAR(double(lines.size()), double(polygonLines.size()), 1.0);
    double longest = 0;
    for (size_t i = 12; i < block.size(); ++i) {
      if (block[i].type != 10 && block[i].type != 11) continue;
      EXPECT_LE(std::hypot(+block[i].x - 50, +block[i].y - 30), 10.0 + 1e-3) << i;
    }
    for (size_t i = 12; i + 1 < block.size(); ++i)
      if (block[i].type == 11 && block[i + 1].type == 10)
        longest = std::max<double>(longest, std::hypot(+block[i + 1].x - block[i].x, +block[i + 1].y - block[i].y));
    EXPECT_GT(longest, 19.0) << "a line runs across the middle of the circle";
  }
}

TEST_F(HatchClearingTest, LaserDeleteWithoutContourLeavesOnlyLines) {
  const TRecs block = RunLaserLinesOnly('J', Circle());
  const std::vector<TLine> lines = HatchLines(block);
  ASSERT_GT(lines.size(), 10u);
  // Header, lines and the closing record only.
  EXPECT_EQ(block.size(), 12 + 2 * lines.size() + 1);
  EXPECT_TRUE(Layer(kSourceLayer).empty()) << "the sources are gone";
  EXPECT_EQ(CountVectorRecordsQuiet(kVectorStoreName), 0);
}

TEST_F(HatchClearingTest, LaserFillThatMakesNothingKeepsTheSourcesAndNoHeader) {
  // A square too small for any line at spacing 1: no path, so the opened
  // header goes again and the sources stay, though they were to be deleted.
  const TRecs tiny = {{11, 5, 5, 0}, {10, 5.2f, 5, 0}, {10, 5.2f, 5.2f, 0}, {10, 5, 5.2f, 0}, {10, 5, 5, 0}};
  path_.layer = 18;
  path_.width = 0.0f;
  path_.deleteSources = 'J';
  hatch_.contour = 'N';
  Write(BuildLayerFileName(18), {{11, 1, 1, 0}, {10, 2, 2, 0}});
  WriteMillingPathSettings(path_);
  WriteHatchSettings(hatch_);
  Write(kVectorStoreName, tiny);
  StoreHoldsData = 1;
  Write(BuildLayerFileName(kSourceLayer), {});
  uitest::NewScript(*screen_, "key F1\n");
  RunLaserFillCommand();
  EXPECT_EQ(Layer(18).size(), 2u) << "the layer as it was";
  EXPECT_EQ(Layer(kSourceLayer).size(), tiny.size()) << "the sources back in their layer";
}

TEST_F(HatchClearingTest, ALaserDirectionThatCannotBeHatchedIsTold) {
  // A spacing too fine to hatch: every direction fails. The contour path is
  // still burned, but the fill that is missing is told, once.
  path_.layer = 18;
  path_.width = 0.0f;
  path_.deleteSources = 'N';
  hatch_.spacing = 0.0005f;
  hatch_.directions = 4;
  Write(BuildLayerFileName(18), {});
  Run(RunLaserFillCommand, "key F1\nkey Enter\n", Circle());
  const std::string told = plat::wnd::Utf8FromWin(GetMessageText(57, -39));
  const std::string transcript = Transcript();
  const size_t first = transcript.find(told);
  ASSERT_NE(first, std::string::npos) << transcript;
  EXPECT_EQ(transcript.find(told, first + 1), std::string::npos) << "told once, not per direction";
  EXPECT_TRUE(HatchLines(Layer(18)).empty()) << "no line was hatched";
  EXPECT_EQ(ErrorCode, 0);
}

TEST_F(HatchClearingTest, LaserFormClosedLeavesTheToolTableByteForByte) {
  std::vector<uint8_t> before(kParamBlockSizes[15]), after(kParamBlockSizes[15]);
  GetParamBlock(15, before.data(), uint16_t(before.size()));
  path_.layer = 18;
  Write(BuildLayerFileName(18), {});
  void (*const keptReader)(TToolRecord&, int32_t) = ToolRecordReader;
  Run(RunLaserFillCommand, "close\n", Circle());
  GetParamBlock(15, after.data(), uint16_t(after.size()));
  EXPECT_TRUE(before == after) << "the laser never enters the tool table";
  EXPECT_TRUE(Layer(18).empty()) << "a closed form is a cancel";
  EXPECT_EQ(CountVectorRecordsQuiet(kVectorStoreName), int32_t(Circle().size())) << "the selection stays";
  EXPECT_EQ(ToolRecordReader, keptReader) << "the form's tool reader is given back";
}

}  // namespace

}  // namespace hatch_clearing_test

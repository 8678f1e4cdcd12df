// The contour relief: its property line and reader defaults, the distances
// and heights it stamps, the stamping of segments (start cells, the
// greatest height kept, a segment from far outside), the computation
// against shapely's distances of the cells from the contours for either
// side (check_contour_relief.py), sharp and round corners, the preparation
// that drops tiny contours, and the generator driven through its dialog in
// the headless window: the new operation with its line, copy and thinned
// chain, the replay that computes the same relief again, and a replay
// whose profile is gone (1704/1809, nothing added).
#include "relief/operations/contour_relief.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "frame/math_constants.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "relief/operations/operation_dispatch.h"
#include "replay_test_support.h"
#include "support/arc_sampler_settings.h"

namespace contour_relief_test {

namespace {

using replaytest::Rec;
using replaytest::TRecs;

// A grid of 0.25 mm cells over (0, 0)-(40, 30), every cell 0, Z unit 0.01.
constexpr int kGridRows = 121, kGridCols = 161;
constexpr float kGridStep = 0.25f;
constexpr float kProfileHeight = 5, kProfileLength = 5;  // LIN.PLI of the fixture

const TRecs kRect = replaytest::Square(10, 8, 14);  // 14 x 14 from (10, 8)

std::string ZeroRelief() {
  TReliefHeader h;
  BuildReliefHeader(h, kGridRows, kGridCols, 0, 0, kGridStep, kGridStep, replaytest::kZUnit, 0, 0, 0, "FIXTURE");
  h.lowestCell = h.highestCell = 0;
  return relieftest::Bytes(h, std::vector<int16_t>(size_t(kGridRows) * kGridCols, 0));
}

class ContourRelief : public replaytest::ReliefOperationWindow {
 protected:
  void SetUp() override {
    ReliefOperationWindow::SetUp();
    kept_.Keep(LayoutArea);
    LayoutArea.minCorner.x = 0;
    LayoutArea.minCorner.y = 0;
    LayoutArea.maxCorner.x = 40;
    LayoutArea.maxCorner.y = 30;
    Put("RELAR0.TMR", ZeroRelief());
  }
  // check_contour_relief.py edges on the relief and the contours of store.
  ::testing::AssertionResult EdgesMatch(const std::string& store, const char* side, float lower = 0) const {
    const std::string script =
        (std::filesystem::path(TORV_SOURCE_DIR) / "tests" / "relief_operations" / "check_contour_relief.py").string();
    const torvtest::TContourCheck run =
        torvtest::RunPythonScript(script, {"edges", HostOf("RELAR0.TMR"), HostOf(store), std::to_string(kProfileLength),
                                           std::to_string(kProfileHeight), side, std::to_string(lower)});
    if (run.exitCode == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "check_contour_relief.py: " << run.out;
  }
  // The relief's cell nearest to (x, y).
  int16_t CellAt(float x, float y) const {
    const std::string bytes = Get("RELAR0.TMR");
    const int row = kGridRows - 1 - int(std::lround(y / kGridStep)), col = int(std::lround(x / kGridStep));
    int16_t v = 0;
    std::memcpy(&v, bytes.data() + 128 + 2 * (size_t(row) * kGridCols + size_t(col)), 2);
    return v;
  }
  // The store holding the rectangle, prepared and computed as a new operation does.
  void ComputeRect(uint8_t sharp, uint8_t outer, float lower = 0, uint8_t mode = kRelAdd) {
    PutRecords(kVectorStoreName, kRect);
    PrepareContourReliefContours(outer);
    PutRecords("PREPARED.TMP", Records(kVectorStoreName));
    ComputeContourRelief(Project("LIN.PLI"), sharp, false, lower, mode);
  }
  static std::string ClickRow(int row, const TContourReliefParams& params = {}) {
    return ClickKindRow(ContourReliefKind, ContourReliefSteps, row, params);
  }
  static constexpr int kOkRow = 12;
};

TEST_F(ContourRelief, PropertyLineRoundTripAndReaderDefaults) {
  PutRecords(kVectorStoreName, kRect);
  TContourReliefParams p;
  p.profileName = "Rand 1.PLI";
  p.sharpCorners = 0;
  p.outerSide = 0;
  p.mode = 130;
  p.lowerLimit = 1.25f;
  ASSERT_TRUE(WriteContourReliefParams(kVectorStoreName, p));
  EXPECT_EQ(LineOf(1), "KONTUR \"Rand 1.PLI\" 0 0 130 1.25");
  TContourReliefParams back;
  ReadContourReliefParams(1, back);
  EXPECT_EQ(back.profileName, p.profileName);
  EXPECT_EQ(back.sharpCorners, 0);
  EXPECT_EQ(back.outerSide, 0);
  EXPECT_EQ(back.mode, 130);
  EXPECT_FLOAT_EQ(back.lowerLimit, 1.25f);

  const struct {
    const char* line;  // "" : no line
    uint8_t sharp, outer, mode;
    float lower;
    std::string name;
  } cases[] = {
      {"", 1, 1, 4, 0, ""},
      {"KONTUR \"a.PLI\" 300 -1 256 2", 0, 0, 0, 2, "a.PLI"},  // bytes out of range read 0
      {"KONTUR \"b.PLI\" 1", 1, 0, 0, 0, "b.PLI"},              // a short line: 0 for what is missing
      {"KOZYLI \"c.PLI\" 1 1 1", 1, 1, 4, 0, ""},               // another kind's line: the defaults
  };
  for (const auto& c : cases) {
    Put(kPropertyStoreName, std::string("#000007\r\n") + c.line + "\r\n");
    TContourReliefParams r;
    r.sharpCorners = 9;
    ReadContourReliefParams(7, r);
    EXPECT_EQ(r.sharpCorners, c.sharp) << c.line;
    EXPECT_EQ(r.outerSide, c.outer) << c.line;
    EXPECT_EQ(r.mode, c.mode) << c.line;
    EXPECT_FLOAT_EQ(r.lowerLimit, c.lower) << c.line;
    EXPECT_EQ(r.profileName, c.name) << c.line;
  }
}

TEST(ContourReliefDistances, HalfStepsFromAnEighthUpToTheLength) {
  const std::vector<double> d = ContourReliefDistances(0.2, 1.0);
  ASSERT_EQ(d.size(), 10u);  // 0.025, 0.125, ... 0.825, 0.925
  for (size_t k = 0; k < d.size(); ++k) EXPECT_NEAR(d[k], 0.025 + 0.1 * double(k), 1e-12) << k;
  EXPECT_EQ(ContourReliefDistances(1, 0.125).size(), 1u) << "a distance equal to the length is stamped";
  EXPECT_TRUE(ContourReliefDistances(1, 0.1).empty()) << "a profile shorter than s/8 stamps nothing";
  EXPECT_TRUE(ContourReliefDistances(0.00019, 5).empty()) << "an increment below 0.0001";
  EXPECT_TRUE(ContourReliefDistances(NAN, 5).empty());
  EXPECT_TRUE(ContourReliefDistances(1, NAN).empty());
}

TEST(ContourReliefHeights, TableEntryEndHeightAndLowerLimit) {
  auto table = std::make_unique<TProfileTable>();
  table->length = 2;
  table->step = 0.5f;
  table->endHeight = 0.25f;
  for (int k = 0; k < kProfileTableHeights; ++k) table->heights[k] = float(k);
  EXPECT_EQ(ContourReliefHeightAt(*table, 0.99, 0, 0.01f), 100) << "trunc(0.99 / 0.5) = 1";
  EXPECT_EQ(ContourReliefHeightAt(*table, 1.5, 0.5f, 0.01f), 350);
  EXPECT_EQ(ContourReliefHeightAt(*table, 2, 0, 0.01f), 25) << "the end height at the length";
  EXPECT_EQ(ContourReliefHeightAt(*table, 9, 0, 0.01f), 25);
  EXPECT_EQ(ContourReliefHeightAt(*table, 1, 1000, 0.01f), 32767) << "held within the cell range";
  EXPECT_EQ(ContourReliefHeightAt(*table, 1, 0, 0), 0) << "no Z unit";
}

class ContourStamp : public ::testing::Test {
 protected:
  void SetUp() override {
    BuildReliefHeader(g.header, 10, 20, 0, 0, 0.5f, 0.5f, 0.01f, 0, 0, 0, "S");
    g.rows16.assign(10, std::vector<int16_t>(20, kNoHeight16));
  }
  int Stamped() const {
    int n = 0;
    for (const auto& row : g.rows16)
      for (int16_t v : row) n += v != kNoHeight16;
    return n;
  }
  static constexpr int16_t kNoHeight16 = -32767;
  TReliefGrid g;
};

TEST_F(ContourStamp, SegmentsStampTheirCellsAndKeepTheGreatestHeight) {
  const TVectorRecord start = Rec(kRecContourStart, 1, 1), mid = Rec(kRecLinePoint, 1, 1);
  const TVectorRecord end = Rec(kRecLinePoint, 4, 1);
  StampSegmentCells(g, mid, end, 7, false);
  EXPECT_EQ(g.rows16[2][2], kNoHeight16) << "a line point's own cell is its previous segment's";
  for (int c = 3; c <= 8; ++c) EXPECT_EQ(g.rows16[2][size_t(c)], 7) << c;
  EXPECT_EQ(Stamped(), 6);
  StampSegmentCells(g, start, end, 5, false);
  EXPECT_EQ(g.rows16[2][2], 5) << "a start's cell is stamped";
  EXPECT_EQ(g.rows16[2][5], 7) << "the greater height stays";
  // A diagonal crosses the row: the crossing cell takes the greater height.
  StampOffsetContourRecords(g, {Rec(kRecContourStart, 2, 0), Rec(kRecLinePoint, 2, 4)}, 9, false);
  EXPECT_EQ(g.rows16[2][4], 9);
  for (int r = 0; r <= 8; ++r) EXPECT_EQ(g.rows16[size_t(r)][4], 9) << r;
  // Records that form no segment: a lone start, 3D points.
  const int before = Stamped();
  StampOffsetContourRecords(g, {Rec(kRecContourStart, 6, 3), Rec(kRec3DPoint, 8, 3)}, 9, false);
  EXPECT_EQ(Stamped(), before);
}

// A segment of a hostile list from far outside stamps only the cells it
// crosses, at once; one that cannot be placed stamps nothing.
TEST_F(ContourStamp, ASegmentFromFarOutsideStampsOnlyItsCells) {
  StampSegmentCells(g, Rec(kRecLinePoint, -1e9f, 2), Rec(kRecLinePoint, 2, 2), 3, false);
  for (int c = 0; c <= 4; ++c) EXPECT_EQ(g.rows16[4][size_t(c)], 3) << c;
  EXPECT_EQ(Stamped(), 5);
  StampSegmentCells(g, Rec(kRecContourStart, 1e30f, 2), Rec(kRecLinePoint, -1e30f, 2), 3, false);
  StampSegmentCells(g, Rec(kRecContourStart, NAN, 2), Rec(kRecLinePoint, 2, INFINITY), 3, false);
  EXPECT_EQ(Stamped(), 5);
}

// The profile falls from 5 mm at the edge to 0 at 5 mm from it: the cells
// along the edges hold it by their distance, on the side asked for.
TEST_F(ContourRelief, OutsideAndInsideAlongTheEdges) {
  ComputeRect(1, 1);
  EXPECT_EQ(ErrorCode, 0);
  EXPECT_TRUE(EdgesMatch("PREPARED.TMP", "outside"));
  EXPECT_EQ(CellAt(4.75f, 15), 0) << "beyond the profile";
  EXPECT_EQ(CellAt(5.5f, 15), 59) << "4.5 mm out: the line at 4.406 mm";
  EXPECT_GT(CellAt(9.5f, 15), 350);

  Put("RELAR0.TMR", ZeroRelief());
  ComputeRect(1, 0, 0.5f);
  EXPECT_TRUE(EdgesMatch("PREPARED.TMP", "inside", 0.5f));
  EXPECT_GT(CellAt(10.5f, 15), 400);
  EXPECT_EQ(CellAt(9.5f, 15), 0);
}

// A circle kept as two arc records gives the relief of the same circle
// drawn as line points, on either side: each cell within the profile holds
// the profile at its distance from the circle (5 mm less that distance).
TEST_F(ContourRelief, ArcsInTheStoreAreTakenAlongTheCircle) {
  const TArcSamplerSettings sampling(20, kStartArcPointsPerRadian, 80.0f);
  for (const uint8_t outer : {1, 0}) {
    for (const bool arcs : {false, true}) {
      SCOPED_TRACE(std::string(outer ? "outside, " : "inside, ") + (arcs ? "arcs" : "points"));
      Put("RELAR0.TMR", ZeroRelief());
      PutRecords(kVectorStoreName, arcs ? replaytest::ArcCircle(20, 15, 8) : replaytest::PointCircle(20, 15, 8));
      PrepareContourReliefContours(outer);
      ErrorCode = 0;
      ComputeContourRelief(Project("LIN.PLI"), 0, false, 0, kRelAdd);
      ASSERT_EQ(ErrorCode, 0);
      int checked = 0, wrong = 0, worst = 0;
      for (float x = 10; x <= 30; x += kGridStep)
        for (float y = 5; y <= 25; y += kGridStep) {
          const double r = std::hypot(x - 20.0, y - 15.0), d = outer ? r - 8 : 8 - r;
          if (d < 0.3 || d > 4.7) continue;
          const int off = std::abs(CellAt(x, y) - int(std::lround((kProfileHeight - d) * 100)));
          ++checked;
          wrong += off > 35;
          worst = std::max(worst, off);
        }
      EXPECT_GT(checked, 1000);
      // Half a cell across and the spacing of the offset lines: 0.35 mm.
      EXPECT_EQ(wrong, 0) << "cells off their distance by more than 0.35 mm, worst " << worst;
    }
  }
}

// Sharp corners keep the offset lines' corners: the cell diagonally out
// from a corner lies on a nearer line than with round corners.
TEST_F(ContourRelief, SharpCornersStayHigherThanRoundOnes) {
  ComputeRect(1, 1);
  const int16_t sharp = CellAt(8, 6);
  Put("RELAR0.TMR", ZeroRelief());
  ComputeRect(0, 1);
  const int16_t round = CellAt(8, 6);
  // 2 mm out on both axes: 2 mm from the sharp corner line, 2.83 mm from
  // the arc (a line within half a cell of the cell's centre stamps it).
  EXPECT_NEAR(sharp, 500 * (1 - 2.0 / 5), 15);
  EXPECT_NEAR(round, 500 * (1 - 2.828 / 5), 25);
  EXPECT_GT(sharp - round, 50);
  EXPECT_TRUE(EdgesMatch("PREPARED.TMP", "outside"));
}

TEST_F(ContourRelief, PreparationDropsTinyContoursAndOrientsByNesting) {
  // A clockwise outer square, a hole inside it and a contour of three records.
  TRecs clockwise = {Rec(kRecContourStart, 10, 8), Rec(kRecLinePoint, 10, 22), Rec(kRecLinePoint, 24, 22),
                     Rec(kRecLinePoint, 24, 8), Rec(kRecLinePoint, 10, 8)};
  const TRecs tiny = {Rec(kRecContourStart, 30, 5), Rec(kRecLinePoint, 31, 5), Rec(kRecLinePoint, 30, 5)};
  PutRecords(kVectorStoreName, replaytest::Join({clockwise, replaytest::Square(14, 12, 4), tiny}));
  PrepareContourReliefContours(1);
  const TRecs prepared = Records(kVectorStoreName);
  int starts = 0;
  double area = 0;
  for (size_t i = 0; i < prepared.size(); ++i) {
    starts += prepared[i].type == kRecContourStart;
    if (starts == 1 && i + 1 < prepared.size() && prepared[i + 1].type == kRecLinePoint)
      area += double(prepared[i].x) * prepared[i + 1].y - double(prepared[i + 1].x) * prepared[i].y;
  }
  EXPECT_EQ(starts, 2) << "the three-record contour is dropped";
  EXPECT_GT(area, 0) << "the outer contour runs counter-clockwise";
  // Reversed for the inside.
  PutRecords(kVectorStoreName, clockwise);
  PrepareContourReliefContours(0);
  const TRecs inner = Records(kVectorStoreName);
  ASSERT_GE(inner.size(), 4u);
  EXPECT_LT(double(inner[0].x) * inner[1].y - double(inner[1].x) * inner[0].y +
                double(inner[1].x) * inner[2].y - double(inner[2].x) * inner[1].y,
            1e-9);
}

// Esc between two distances: reported, nothing merged.
TEST_F(ContourRelief, EscLeavesTheReliefAsItWas) {
  const std::string before = Get("RELAR0.TMR");
  PutRecords(kVectorStoreName, kRect);
  PrepareContourReliefContours(1);
  Script("key Enter\n");  // yes, abort
  PushKeyCode(27);
  ComputeContourRelief(Project("LIN.PLI"), 1, false, 0, kRelAdd);
  EXPECT_EQ(ErrorCode, 1);
  EXPECT_TRUE(Get("RELAR0.TMR") == before);
  EXPECT_FALSE(Exists("ROSICH.TMR"));
  ErrorCode = 0;
}

TEST_F(ContourRelief, NewOperationThroughTheDialogAndItsReplay) {
  PutRecords(kScratchStoreName, kRect);
  Script(ClickWorld(17, 8) + ClickRow(kContourReliefProfileRow) + EditorOk() + ClickRow(kOkRow));
  GenerateContourRelief(1);
  EXPECT_EQ(ErrorCode, 0);
  EXPECT_EQ(MessageBoxes(), 0) << Transcript();
  EXPECT_EQ(LineOf(1), "KONTUR \"LINE0001.PLI\" 1 1 4 0") ;
  ASSERT_TRUE(Exists("RO000001.TMR"));
  const TRecs list = Records(replaytest::kListName);
  ASSERT_GE(list.size(), 5u);
  EXPECT_EQ(float(list[0].z), -1001.0f);
  // The editor's curve stamps the cells along the edge outside.
  EXPECT_GT(CellAt(9.75f, 15), 100);
  EXPECT_EQ(CellAt(10.5f, 15), 0);
  EXPECT_TRUE(Records(kScratchStoreName).empty());

  // The recompute without the copy builds the same relief byte for byte.
  const std::string made = Get("RELAR0.TMR");
  ExpectReplayRemakes(ZeroRelief(), made, true, "the recompute differs");
  EXPECT_TRUE(Exists("RO000001.TMR"));

  // A profile that is gone: 1704/1809, the operation adds nothing.
  std::filesystem::remove(HostOf("RO000001.TMR"));
  std::filesystem::remove(Project("LINE0001.PLI"));
  Put("RELAR0.TMR", ZeroRelief());
  Script("key Enter\n");
  ReplayReliefOperations(true);
  EXPECT_TRUE(Shows(1704)) << Transcript();
  EXPECT_EQ(CellAt(9.5f, 15), 0);
  EXPECT_FALSE(Exists("RO000001.TMR"));
}

}  // namespace

}  // namespace contour_relief_test

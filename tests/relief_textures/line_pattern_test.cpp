// The pattern along a line: its property line, the positions along
// contours (the equalising rules, closed contours, size orders,
// directions, short contours and coinciding points as table rows),
// bars stamped at the positions upright or turned with the line, the
// method row and file checks, and a replay that uses its own profile.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "frame/math_constants.h"
#include "model/relief_header.h"
#include "relief/core/relief_grid.h"
#include "relief/operations/operation_dispatch.h"
#include "relief/operations/path_stamping.h"
#include "relief/textures/area_pattern.h"
#include "relief/textures/line_pattern.h"
#include "relief_core/relief_test_support.h"
#include "relief_textures/texture_test_support.h"

namespace line_pattern_test {

namespace {

using texturetest::PyramidRelief;
using texturetest::Rec;
using texturetest::TRecs;

TRecs Polyline(std::initializer_list<std::pair<float, float>> points) {
  TRecs r;
  for (const auto& p : points) r.push_back(Rec(r.empty() ? kRecContourStart : kRecLinePoint, p.first, p.second));
  return r;
}

std::vector<TPatternPosition> Place(const TRecs& r, float spacing, int16_t equalising, int16_t order = 0,
                                    float factor = 1) {
  std::vector<TPatternPosition> at;
  EXPECT_TRUE(PlaceAlongContours(r.data(), int32_t(r.size()), at, factor, order, equalising, spacing));
  return at;
}

TEST(LinePositions, EqualisingRulesAndEnds) {
  struct TRow {
    const char* what;
    float length, spacing;
    int16_t equalising;
    size_t positions;
    float step;
  };
  const TRow rows[] = {
      {"no equalising, the end reached", 100, 10, 0, 11, 10},
      {"rounded: 9 intervals of 11.111", 100, 11, 1, 10, 100.0f / 9},
      {"truncated: 3 intervals", 31, 10, 2, 4, 31.0f / 3},
      {"rounded up past 0.05: 4 intervals", 31, 10, 3, 5, 7.75f},
      {"rounded at most 0.05: 3 intervals", 30.4f, 10, 3, 4, 30.4f / 3},
      {"the 60 mm line: seven stamps", 60, 10, 1, 7, 10},
      {"shorter than half the spacing: one interval", 4, 10, 1, 2, 4},
      {"shorter than the spacing, truncated: one interval", 8, 10, 2, 2, 8},
      {"no equalising, shorter than the spacing: the start", 8, 10, 0, 1, 10},
  };
  for (const TRow& r : rows) {
    const std::vector<TPatternPosition> at = Place(Polyline({{2, 3}, {2 + r.length, 3}}), r.spacing, r.equalising);
    ASSERT_EQ(at.size(), r.positions) << r.what;
    for (size_t i = 0; i < at.size(); ++i) {
      EXPECT_NEAR(at[i].x, 2 + r.step * float(i), 1e-3) << r.what << " " << i;
      EXPECT_FLOAT_EQ(at[i].y, 3) << r.what;
      EXPECT_FLOAT_EQ(at[i].scale, 1) << r.what;
    }
  }
}

TEST(LinePositions, ClosedContoursDirectionsAndSizeOrders) {
  // A closed square of 40: the position at the end coincides with the
  // start and is dropped. A position on a corner takes the direction of
  // the side that reaches it.
  const std::vector<TPatternPosition> square = Place(Polyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}), 10, 1);
  ASSERT_EQ(square.size(), 4u);
  const float dirs[4] = {float(kTwoPi), float(kTwoPi), float(kPi / 2), float(kPi)};
  for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(square[i].angle, dirs[i], 1e-5) << i;
  // order, factor, scales of five positions on an open line of 40
  const struct {
    int16_t order;
    float factor;
    std::vector<float> scales;
  } orders[] = {
      {0, 1.5f, {1.5f, 1.5f, 1.5f, 1.5f, 1.5f}},
      {1, 1.5f, {1, 1.5f, 2, 2.5f, 3}},
      {2, 1.5f, {1, 1.5f, 2, 1.5f, 1}},
  };
  for (const auto& o : orders) {
    const std::vector<TPatternPosition> at = Place(Polyline({{0, 0}, {40, 0}}), 10, 1, o.order, o.factor);
    ASSERT_EQ(at.size(), 5u);
    for (size_t i = 0; i < 5; ++i) EXPECT_NEAR(at[i].scale, o.scales[i], 1e-5) << o.order << " " << i;
  }
  // Closed, order 2: symmetric round the loop (8 positions on a square of 80).
  const std::vector<TPatternPosition> loop =
      Place(Polyline({{0, 0}, {20, 0}, {20, 20}, {0, 20}, {0, 0}}), 10, 1, 2, 2);
  ASSERT_EQ(loop.size(), 8u);
  const float want[8] = {1, 2, 3, 4, 5, 4, 3, 2};
  for (size_t i = 0; i < 8; ++i) EXPECT_NEAR(loop[i].scale, want[i], 1e-5) << i;
}

TEST(LinePositions, CoincidingPointsManyContoursAndRefusals) {
  // The first two points coincide: the first position at the common point.
  const std::vector<TPatternPosition> twin = Place(Polyline({{5, 5}, {5, 5}, {25, 5}}), 10, 1);
  ASSERT_EQ(twin.size(), 3u);
  EXPECT_FLOAT_EQ(twin[0].x, 5);
  EXPECT_FLOAT_EQ(twin[0].y, 5);
  for (const TPatternPosition& p : twin) EXPECT_TRUE(std::isfinite(p.angle) && std::isfinite(p.scale));
  // Two contours: the positions of both; other record types are skipped.
  TRecs two = Polyline({{0, 0}, {20, 0}});
  two.push_back(Rec(kRecArc, 1, 2));
  for (const TVectorRecord& r : Polyline({{0, 10}, {0, 30}})) two.push_back(r);
  EXPECT_EQ(Place(two, 10, 1).size(), 6u);
  // Refused: fewer than 2 records, no spacing, beyond the position limit.
  std::vector<TPatternPosition> at{{1, 2, 3, 4}};
  const TRecs one = {Rec(kRecContourStart, 0, 0)};
  EXPECT_FALSE(PlaceAlongContours(one.data(), 1, at, 1, 0, 1, 10));
  EXPECT_TRUE(at.empty());
  const TRecs line = Polyline({{0, 0}, {1e7f, 0}});
  for (const float spacing : {0.0f, -1.0f, NAN, INFINITY})
    EXPECT_FALSE(PlaceAlongContours(line.data(), 2, at, 1, 0, 1, spacing)) << spacing;
  EXPECT_FALSE(PlaceAlongContours(line.data(), 2, at, 1, 0, 0, 0.001f));
  EXPECT_TRUE(at.empty());
  // Past the 5000 positions of a fixed buffer: 6001 positions are kept.
  EXPECT_EQ(Place(Polyline({{0, 0}, {6000, 0}}), 1, 1).size(), 6001u);
}

class LinePattern : public texturetest::TextureWindow {
 protected:
  void SetUp() override {
    TextureWindow::SetUp();
    PutFlatRelief();
    std::vector<TPointRecord> dome;
    for (int i = 0; i <= 150; ++i) {
      const float x = 1.5f * float(i) / 150;
      dome.push_back({uint8_t(i == 0 ? kRecContourStart : kRecLinePoint), x, std::sqrt(std::max(2.25f - x * x, 0.0f))});
    }
    Put("PROJECT/DOME.PLI", PointBytes(dome));
  }
  static int16_t CellIn(const std::string& bytes, int x, int y) {
    int16_t v = 0;
    std::memcpy(&v, bytes.data() + 128 + (size_t(replaytest::kRows - 1 - y) * replaytest::kCols + size_t(x)) * 2, 2);
    return v;
  }
  TLinePatternParams Bars(bool turn) const {
    TLinePatternParams p;
    p.kind = 24;  // stroke shape 1: a bar of half length 1
    p.fileName = Project("DOME.PLI");
    p.spacing = 10;
    p.turnWithLine = turn ? "J" : "N";
    return p;
  }
};

TEST_F(LinePattern, PropertyLineReadsBack) {
  PutRecords(kVectorStoreName, Polyline({{20, 5}, {20, 25}}));
  TLinePatternParams p;
  p.fileName = "DOME.PLI";
  p.turnWithLine = "J";
  p.sizeOrder = 2;
  ASSERT_TRUE(WriteLinePatternParams(kVectorStoreName, p));
  EXPECT_EQ(LineOf(1), "MUSTLI 1.000 \"DOME.PLI\" 10.000 1.000 1.000 1.000 1.000 2.000 1.000 J 0.000 1.000");
  TLinePatternParams back;
  ReadLinePatternParams(1, back);
  EXPECT_EQ(back.fileName, "DOME.PLI");
  EXPECT_TRUE(LinePatternTurns(back));
  EXPECT_EQ(back.sizeOrder, 2);
  EXPECT_EQ(back.mode, 1);
  Put(kPropertyStoreName, "#000001\r\n");
  ReadLinePatternParams(1, back);
  EXPECT_EQ(back.kind, 1);
  EXPECT_FALSE(LinePatternTurns(back));
}

// A vertical line from (20, 5) to (20, 25), spacing 10: bars at y 5, 15,
// 25. Upright (N) they lie across the line, turned (J) along it.
TEST_F(LinePattern, BarsStandUprightOrTurnWithTheLine) {
  PutRecords(kVectorStoreName, Polyline({{20, 5}, {20, 25}}));
  for (const bool turn : {false, true}) {
    Put("RELAR0.TMR", before_);
    ASSERT_TRUE(ComputeLinePattern(Bars(turn), false)) << turn;
    const std::string r = Get("RELAR0.TMR");
    for (const int y : {5, 15, 25}) {
      EXPECT_NEAR(CellIn(r, 20, y), 150, 2) << turn << " " << y;
      EXPECT_NEAR(CellIn(r, 21, y), turn ? 112 : 150, 2) << turn << " " << y;
      EXPECT_NEAR(CellIn(r, 20, y + 1), turn ? 150 : 112, 2) << turn << " " << y;
    }
    EXPECT_EQ(CellIn(r, 20, 10), 0) << "between the bars";
    EXPECT_EQ(CellIn(r, 23, 15), 0);
  }
}

TEST_F(LinePattern, ReplayUsesItsOwnProfileByteForByte) {
  TRecs chain = Polyline({{5, 15}, {35, 15}});
  chain[0].z = -1001;
  PutRecords(replaytest::kListName, chain);
  Put(kPropertyStoreName, "#000001\r\nMUSTLI 25 \"DOME.PLI\" 10 1 1 1 1 0 1 N 0 1\r\n");
  Put(kProfileScratchName, PointBytes({{11, 0, 9}, {10, 3, 9}}));
  ASSERT_TRUE(CopyListObjectToStore(0));
  ReplayLinePatternOperation(1);
  const std::string computed = Get("RELAR0.TMR");
  EXPECT_NEAR(CellIn(computed, 15, 15), 150, 2);
  EXPECT_TRUE(Exists("RO000001.TMR"));
  std::remove(HostOf("RO000001.TMR").c_str());
  Put("RELAR0.TMR", before_);
  Put(kProfileScratchName, PointBytes({{11, 0, 2}, {10, 8, 0}}));
  ASSERT_TRUE(CopyListObjectToStore(0));
  ReplayLinePatternOperation(1);
  EXPECT_TRUE(Get("RELAR0.TMR") == computed);
  // A named curve that is missing: the message, nothing computed.
  Put("RELAR0.TMR", before_);
  PutRecords(kVectorStoreName, chain);
  Script("key Enter\n");
  TLinePatternParams gone = Bars(false);
  gone.fileName = Project("GONE.PLI");
  EXPECT_FALSE(ComputeLinePattern(gone, false));
  EXPECT_TRUE(Get("RELAR0.TMR") == before_);
}

// Kind -1: a 5 x 5 pyramid centred at each position along the line.
TEST_F(LinePattern, ReliefPicturesAlongTheLine) {
  PutRecords(kVectorStoreName, Polyline({{5, 15}, {35, 15}}));
  Put("PYRAMID.HRL", PyramidRelief());
  TLinePatternParams p;
  p.kind = kLinePatternPictureKind;
  p.fileName = HostOf("PYRAMID.HRL");
  ASSERT_TRUE(ComputeLinePattern(p, false)) << Transcript();
  const std::string r = Get("RELAR0.TMR");
  for (const int x : {5, 15, 25, 35}) {
    EXPECT_GT(CellIn(r, x, 15), CellIn(r, x + 2, 15)) << x;
    EXPECT_GT(CellIn(r, x, 16), 0) << x;
  }
  EXPECT_EQ(CellIn(r, 10, 15), 0) << "between the copies";
  EXPECT_EQ(CellIn(r, 20, 25), 0);
}

// Kind -1 in a float relief: a 5 x 5 float picture (1 mm cells) centred at
// each position lies on the relief's cells and arrives cell for cell, as
// it is along a horizontal line and turned a quarter with a vertical one
// (its columns then run up the relief, its rows from left to right). The
// picture's lowest cell is not raised; nothing else is touched.
TEST_F(LinePattern, AFloatReliefTakesThePictureCellsAlongTheLine) {
  TReliefHeader fh;
  BuildFloatReliefHeader(fh, replaytest::kRows, replaytest::kCols, 1, 1, 0, 0, "FLOAT");
  const std::string flat = relieftest::Bytes(fh, std::vector<float>(replaytest::kRows * replaytest::kCols, 0.0f));
  auto height = [](int fileRow, int c) { return fileRow == 4 && c == 0 ? 0.25f : 0.3f + 0.1f * c + 0.001f * fileRow; };
  std::vector<float> picture;
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 5; ++c) picture.push_back(height(r, c));
  TReliefHeader ph;
  BuildFloatReliefHeader(ph, 5, 5, 1, 1, 0, 0, "PICTURE");
  Put("PICTURE.HRS", relieftest::Bytes(ph, picture));
  struct TLineCase {
    TRecs line;
    const char* turn;
    std::vector<std::pair<int, int>> centres;
    bool quarter;
  };
  const TLineCase cases[] = {
      {Polyline({{5, 15}, {35, 15}}), "N", {{5, 15}, {15, 15}, {25, 15}, {35, 15}}, false},
      {Polyline({{20, 5}, {20, 25}}), "J", {{20, 5}, {20, 15}, {20, 25}}, true},
  };
  for (const TLineCase& k : cases) {
    SCOPED_TRACE(k.turn);
    Put("SRELAR0.TMR", flat);
    PutRecords(kVectorStoreName, k.line);
    TLinePatternParams p;
    p.kind = kLinePatternPictureKind;
    p.fileName = HostOf("PICTURE.HRS");
    p.turnWithLine = k.turn;
    ASSERT_TRUE(ComputeLinePicturesFloat(p, false)) << Transcript();
    TReliefGrid g;
    ASSERT_TRUE(LoadFloatReliefFile(HostOf("SRELAR0.TMR"), g));
    ASSERT_EQ(g.rowsFloat.size(), size_t(replaytest::kRows));
    auto at = [&](int x, int y) { return g.rowsFloat[size_t(replaytest::kRows - 1 - y)][size_t(x)]; };
    int raised = 0;
    for (int y = 0; y < replaytest::kRows; ++y)
      for (int x = 0; x < replaytest::kCols; ++x) raised += at(x, y) != 0.0f;
    EXPECT_EQ(raised, 24 * int(k.centres.size())) << "the copies only";
    for (const auto& [cx, cy] : k.centres)
      for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c) {
          const float want = r == 4 && c == 0 ? 0.0f : height(r, c);
          if (k.quarter) {
            EXPECT_FLOAT_EQ(at(cx - 2 + r, cy - 2 + c), want) << cx << " " << cy << " " << r << " " << c;
          } else {
            EXPECT_EQ(at(cx - 2 + c, cy + 2 - r), want) << cx << " " << cy << " " << r << " " << c;
          }
        }
  }
  EXPECT_TRUE(Get("RELAR0.TMR") == before_) << "the 16-bit relief untouched";
}

TEST_F(LinePattern, AnEditCyclesTheEqualisingAndTurnsWithTheLine) {
  TRecs chain = Polyline({{5, 15}, {35, 15}});
  chain[0].z = -1001;
  PutRecords(replaytest::kListName, chain);
  Put(kPropertyStoreName, "#000001\r\nMUSTLI 3 \"\" 10 1 1 1 1 0 1 N 0 1\r\n");
  ASSERT_TRUE(CopyListObjectToStore(0));
  // Each click where the popup stands as it shows the values of that moment
  // (its width follows its captions).
  TLinePatternDialog shown;
  shown.params.kind = 3;
  const int ok = kLineModeRows + 8 + 1;
  std::string script = ClickKindRow(LinePatternKind, LinePatternSteps, kLineEqualisingRow, shown, true);
  shown.params.equalising = 2;
  script += ClickKindRow(LinePatternKind, LinePatternSteps, kLineTurnRow, shown, true);
  shown.params.turnWithLine = "J";
  script += ClickKindRow(LinePatternKind, LinePatternSteps, kLineSizeOrderRow, shown, true);
  shown.params.sizeOrder = 1;
  script += ClickKindRow(LinePatternKind, LinePatternSteps, ok, shown, true);
  Script(script);
  EditSelectedReliefOperation();
  EXPECT_EQ(LineOf(1), "MUSTLI 3.000 \"\" 10.000 2.000 1.000 1.000 1.000 1.000 1.000 J 0.000 1.000") << Transcript();
  EXPECT_TRUE(Get("RELAR0.TMR") == before_) << "editing does not compute";
}

TEST_F(LinePattern, MethodRowFileChecksAndTheKindTable) {
  TLinePatternDialog d;
  d.params.kind = 12;
  ToggleLinePatternMethod(d);
  EXPECT_EQ(d.params.kind, kLinePatternPictureKind);
  ToggleLinePatternMethod(d);
  EXPECT_EQ(d.params.kind, 1) << "row 1 again gives kind 1, not 12";
  const struct {
    int16_t kind;
    bool slot1, slot2;
    int16_t message;
  } rows[] = {
      {3, false, false, 0},  {6, true, false, kMsgNoProfileChosen}, {6, false, true, 0},
      {30, true, false, 0},  {30, false, true, kMsgNoProfileChosen}, {-1, true, true, kMsgPatternNoReliefFile},
  };
  for (const auto& r : rows) {
    TLinePatternDialog c;
    c.params.kind = r.kind;
    if (r.slot1) c.profileSlot1 = Project("DOME.PLI");
    if (r.slot2) c.profileSlot2 = Project("DOME.PLI");
    EXPECT_EQ(CheckLinePatternFiles(c), r.message) << r.kind;
  }
  EXPECT_EQ(LinePatternPreviewName(7), "FUP007.GIF");
  EXPECT_EQ(ReliefTextureDoor.linePattern.entry, &GenerateLinePatternRelief);
  EXPECT_EQ(ReliefTextureDoor.linePattern.replay, &ReplayLinePatternOperation);
}

}  // namespace

}  // namespace line_pattern_test

// Height stamping along paths: a dome along one segment against numpy (round
// and square ends, 16-bit and float), grooves stamped twice, the cut of a
// cross-section hung from its top, the start disc of a very short first
// segment, a segment of half a cell or less as a disc, a 3D path rising
// linearly, and the streamed walk: pen-up marks
// start new paths and a path longer than the stream's buffer gives the
// relief of the same segments stamped in one piece.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "frame/defaults.h"
#include "frame/quiet_files.h"
#include "relief/core/relief_generator_support.h"
#include "relief/operations/path_stamping.h"
#include "relief_core/relief_test_support.h"
#include "support/contour_checker.h"
#include "support/record_bytes.h"
#include "replay_test_support.h"
#include "stamp_test_support.h"

namespace path_stamping_test {

namespace {

using torvtest::Rec;
using TRecs = std::vector<TVectorRecord>;

using namespace stamptest;

TExtentsPair Box(TRecs& r) {
  TExtentsPair box{};
  ComputeRecordsBoundingBox(r.data(), int32_t(r.size()), box);
  return box;
}

// The 16-bit walk as a generator runs it, the cross-section's own combination.
void Stamp16(TReliefGrid& g, TRecs r, const TProfileTable& p, uint8_t ends, float base = 0, uint8_t hang = 0) {
  int rowIndex = 0;
  const TExtentsPair box = Box(r);
  ApplyToolShapeAlongPaths(g, rowIndex, r.data(), int32_t(r.size()), box, p, hang ? MaxOfProfileTable(p) : 0, ends,
                           base, 0, hang, 0, uint8_t(ProfileRisesAboveStart(p)));
}

// The float walk through a context holding the grid.
void StampFloat(TReliefGrid& g, TRecs r, const std::vector<TPointRecord>& points, uint8_t ends) {
  auto c = std::make_unique<THeightStampContext>();
  InitHeightContext(*c);
  c->grid = std::move(g);
  c->pathBox = Box(r);
  StampProfileAlongPaths(*c, r.data(), int32_t(r.size()), points.data(), int32_t(points.size()), ends);
  g = std::move(c->grid);
}

class PathStamping : public relieftest::ReliefFolderTest {
 protected:
  void SetUp() override {
    ReliefFolderTest::SetUp();
    kept_.Keep(ErrorCode, QuietFileError);
  }
  // The numpy check of a dome of radius 1 along a to b in the 16-bit grid.
  ::testing::AssertionResult DomeMatches(const TReliefGrid& g, const TPointRecord& a, const TPointRecord& b,
                                         int ends) const {
    return stamptest::CheckStamp(dir_, g, "STAMP.HRL",
                                 {"segment", std::to_string(a.x), std::to_string(a.y), std::to_string(b.x),
                                  std::to_string(b.y), "1", std::to_string(ends)});
  }
  torvtest::TKeptGlobals kept_;
};

// Segments of length 3: along a row and slanted (3-4-5).
struct TSegmentCase {
  TPointRecord a, b;
  uint8_t ends;
};
const TSegmentCase kSegments[] = {
    {{kRecLinePoint, 3, 3}, {kRecLinePoint, 6, 3}, 1},
    {{kRecLinePoint, 3, 3}, {kRecLinePoint, 6, 3}, 0},
    {{kRecLinePoint, 3.1f, 2.2f}, {kRecLinePoint, 5.5f, 4.0f}, 1},
    {{kRecLinePoint, 5.5f, 4.0f}, {kRecLinePoint, 3.1f, 2.2f}, 0},
};

TEST_F(PathStamping, DomeAlongOneSegmentMatchesNumpyIn16BitAndFloat) {
  const auto dome = Points(1, DomeHeight);
  const auto table = Table(dome);
  for (const TSegmentCase& s : kSegments) {
    SCOPED_TRACE(std::to_string(s.a.x) + "," + std::to_string(s.a.y) + " ends " + std::to_string(s.ends));
    const TRecs path = {Rec(kRecContourStart, s.a.x, s.a.y), Rec(kRecLinePoint, s.b.x, s.b.y)};
    TReliefGrid g = Grid(false);
    Stamp16(g, path, *table, s.ends);
    EXPECT_TRUE(DomeMatches(g, s.a, s.b, s.ends));
    // The float twin, rounded to cells, against the same computation.
    TReliefGrid f = Grid(true);
    StampFloat(f, path, dome, s.ends);
    TReliefGrid asCells = Grid(false);
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < kCols; ++c) {
        const float v = f.rowsFloat[size_t(r)][size_t(c)];
        if (v > kNoHeightFloat) asCells.rows16[size_t(r)][size_t(c)] = int16_t(std::nearbyint(v / kZUnit));
      }
    EXPECT_TRUE(DomeMatches(asCells, s.a, s.b, s.ends));
  }
}

TEST_F(PathStamping, RoundEndsReachBeyondTheEndPointsAndSquareEndsStopThere) {
  const auto table = Table(Points(1, DomeHeight));
  const TRecs path = {Rec(kRecContourStart, 3, 3), Rec(kRecLinePoint, 6, 3)};
  TReliefGrid round = Grid(false), square = Grid(false);
  Stamp16(round, path, *table, 1);
  Stamp16(square, path, *table, 0);
  // Half a radius beyond each end: a disc there, nothing with square ends.
  EXPECT_NEAR(Cell(round, 2.5f, 3), DomeHeight(0.5f, 1) / kZUnit, 1);
  EXPECT_NEAR(Cell(round, 6.5f, 3), DomeHeight(0.5f, 1) / kZUnit, 1);
  EXPECT_EQ(Cell(square, 2.5f, 3), kNoHeightCell);
  EXPECT_EQ(Cell(square, 6.5f, 3), kNoHeightCell);
  EXPECT_EQ(Cell(square, 4.5f, 3), Cell(round, 4.5f, 3));
}

TEST_F(PathStamping, AGrooveStampedTwiceEqualsOneStampedOnce) {
  const auto table = Table(Points(1, GrooveHeight));
  ASSERT_EQ(ProfileRisesAboveStart(*table), 1);
  const TRecs path = {Rec(kRecContourStart, 2, 2), Rec(kRecLinePoint, 6, 4), Rec(kRecLinePoint, 8, 1.5f)};
  TReliefGrid once = Grid(false), twice = Grid(false);
  Stamp16(once, path, *table, 1, 0.5f);
  Stamp16(twice, path, *table, 1, 0.5f);
  Stamp16(twice, path, *table, 1, 0.5f);
  EXPECT_EQ(once.rows16, twice.rows16);
  // The deepest point lies on the path: the base height.
  EXPECT_EQ(Cell(once, 4, 3), 50);
  EXPECT_EQ(Cell(once, 4, 3.5f), std::lround((0.5f + 0.5f * 2 / std::sqrt(5.0f) * 0.5f * 2 / std::sqrt(5.0f)) / kZUnit));
}

TEST_F(PathStamping, HungFromItsTopTheCrossSectionLeavesLowCellsUntouched) {
  const auto table = Table(Points(1, DomeHeight));
  const float z = 0.4f;  // the path height: the dome's top lies there
  const TRecs path = {Rec(kRecContourStart, 3, 3), Rec(kRec3DPoint, 3, 3, z), Rec(kRec3DPoint, 7, 3, z)};
  TReliefGrid g = Grid(false);
  Stamp16(g, path, *table, 1, 0, 1);
  // On the path the top; a cell stays empty where dome - 1 + z <= 0.0005,
  // i.e. beyond the distance where the dome falls to 0.6.
  EXPECT_EQ(Cell(g, 5, 3), 40);
  const float reach = std::sqrt(1 - 0.6f * 0.6f);  // 0.8
  for (int r = 0; r < kRows; ++r) {
    const float d = std::fabs(float(r) * kCell - 3);
    const int16_t cell = g.rows16[size_t(r)][50];
    if (d > reach + 0.02f) {
      EXPECT_EQ(cell, kNoHeightCell) << "row " << r;
    } else if (d < reach - 0.02f) {
      EXPECT_NE(cell, kNoHeightCell) << "row " << r;
      EXPECT_NEAR(cell, (DomeHeight(d, 1) - 1 + z) / kZUnit, 1) << "row " << r;
    }
  }
}

TEST_F(PathStamping, NoStartDiscWhenTheFirstTwoPointsAlmostCoincide) {
  // A groove: a start disc at z 0 would show below the path's z of 2.
  const auto table = Table(Points(1, GrooveHeight));
  const TRecs path = {Rec(kRecContourStart, 5, 3), Rec(kRec3DPoint, 5.0005f, 3, 2)};
  TReliefGrid g = Grid(false);
  Stamp16(g, path, *table, 1);
  EXPECT_EQ(Cell(g, 5, 3), 200);
  // With the points 0.01 apart the start disc is stamped at z 0.
  TReliefGrid h = Grid(false);
  Stamp16(h, {Rec(kRecContourStart, 5, 3), Rec(kRec3DPoint, 5.01f, 3, 2)}, *table, 1);
  EXPECT_EQ(Cell(h, 5, 3), 0);
}

TEST_F(PathStamping, ASegmentOfHalfACellOrLessIsADiscAtItsStartALongerOneABand) {
  // Cells of 0.25 mm, a dome of radius 0.95, one segment from (2, 3) with
  // round ends: a band and a disc at its end reach the cell at (3, 3), 0.95
  // or less beyond the end; a disc at the start alone (the segment no
  // longer than half a cell) does not, 1 mm away. Exactly half a cell
  // counts as short; a float's step more does not. On both roads.
  const auto table = Table(Points(0.95f, DomeHeight));
  struct TShortCase {
    float endX;
    bool band;
  };
  const TShortCase cases[] = {{2.1f, false}, {2.125f, false}, {std::nextafter(2.125f, 3.0f), true}, {2.15f, true}};
  for (const TPathStampRoad road : {TPathStampRoad::kOnePassWhereItServes, TPathStampRoad::kStampsAlways}) {
    SetPathStampRoad(road);
    for (const TShortCase& c : cases) {
      SCOPED_TRACE(std::to_string(c.endX) + (road == TPathStampRoad::kStampsAlways ? ", stamps" : ", one pass"));
      TReliefGrid g = Grid(false, 0.25f);
      Stamp16(g, {Rec(kRecContourStart, 2, 3), Rec(kRecLinePoint, c.endX, 3)}, *table, 1);
      EXPECT_NE(Cell(g, 2, 3), kNoHeightCell);
      EXPECT_EQ(Cell(g, 3, 3) != kNoHeightCell, c.band);
    }
  }
  SetPathStampRoad(TPathStampRoad::kOnePassWhereItServes);
}

TEST_F(PathStamping, AThreeDimensionalPathRaisesTheBandLinearly) {
  const auto table = Table(Points(1, DomeHeight));
  const TRecs path = {Rec(kRecContourStart, 2, 3), Rec(kRec3DPoint, 2, 3, 0), Rec(kRec3DPoint, 8, 3, 3)};
  TReliefGrid g = Grid(false);
  Stamp16(g, path, *table, 0);
  for (float x = 2.5f; x < 8; x += 0.5f) EXPECT_NEAR(Cell(g, x, 3), (1 + (x - 2) / 2) / kZUnit, 1) << x;
  // A 2D path stamps at z 0 plus the base height, whatever z its points hold.
  TReliefGrid flat = Grid(false);
  Stamp16(flat, {Rec(kRecContourStart, 2, 3, 5), Rec(kRecLinePoint, 8, 3, 7)}, *table, 0, 0.25f);
  for (float x = 2.5f; x < 8; x += 0.5f) EXPECT_NEAR(Cell(flat, x, 3), 125, 1) << x;
}

// A dense 3D line (points a tenth of a cell apart) with square ends is the
// band of its whole length, not nothing: each segment alone is too short to
// stamp, so the walk stamps from the last point it stamped from. On both roads.
TEST_F(PathStamping, ADense3DLineWithSquareEndsIsStampedAlongItsLength) {
  const auto table = Table(Points(1, DomeHeight));
  TRecs dense = {Rec(kRecContourStart, 2, 3)};
  for (int k = 0; k <= 600; ++k) dense.push_back(Rec(kRec3DPoint, 2 + k * 0.01f, 3, k * 0.005f));
  for (const TPathStampRoad road : {TPathStampRoad::kOnePassWhereItServes, TPathStampRoad::kStampsAlways}) {
    SetPathStampRoad(road);
    SCOPED_TRACE(road == TPathStampRoad::kStampsAlways ? "stamps" : "one pass");
    TReliefGrid g = Grid(false);
    Stamp16(g, dense, *table, 0);
    for (float x = 2.5f; x < 8; x += 0.5f) EXPECT_NEAR(Cell(g, x, 3), (1 + (x - 2) / 2) / kZUnit, 2) << x;
    EXPECT_EQ(Cell(g, 8.5f, 3), kNoHeightCell) << "square end";
  }
  SetPathStampRoad(TPathStampRoad::kOnePassWhereItServes);
}

TEST_F(PathStamping, StreamedPenUpMarksStartNewPaths) {
  torvtest::WriteHostFile(dir_ / kProfileScratchName,
                          replaytest::RecordBytes(TRecs{Rec(kRecContourStart, 0, 1), Rec(kRecLinePoint, 1, 0)}));
  torvtest::WriteHostFile(dir_ / "PATHS.TMP", replaytest::RecordBytes(TRecs{
                                                  Rec(kRecContourStart, 2, 3),
                                                  Rec(kRecLinePoint, 4, 3),
                                                  Rec(kRecLinePoint, 6, 3, kContourStartMarkZ),
                                                  Rec(kRecLinePoint, 8, 3),
                                              }));
  TReliefGrid g = Grid(false);
  int rowIndex = 0;
  const TExtentsPair box{{1, 2, 3}, {5, 8, 3}};
  ApplyProfileAlongPathFile(g, rowIndex, "PATHS.TMP", 0, 0, box, 0, 0);
  EXPECT_EQ(ErrorCode, 0);
  EXPECT_EQ(Cell(g, 3, 3), 100);
  EXPECT_EQ(Cell(g, 7, 3), 100);
  EXPECT_EQ(Cell(g, 5, 3), kNoHeightCell);
}

TEST_F(PathStamping, AStreamedPathLongerThanTheBufferIsStampedWhole) {
  // A path going to and fro between (2, 5) and (8, 5), 100050 records; the
  // one record past the buffer goes to (8, 15) instead.
  TRecs path;
  path.push_back(Rec(kRecContourStart, 2, 5));
  for (int i = 1; i < 100050; ++i) path.push_back(Rec(kRecLinePoint, i % 2 ? 8.0f : 2.0f, 5));
  path[size_t(kStreamPathCapacity)] = Rec(kRecLinePoint, 8, 15);
  torvtest::WriteHostFile(dir_ / kProfileScratchName,
                          replaytest::RecordBytes(TRecs{Rec(kRecContourStart, 0, 1), Rec(kRecLinePoint, 1, 0)}));
  torvtest::WriteHostFile(dir_ / "LONG.TMP", replaytest::RecordBytes(path));
  TReliefGrid streamed = Grid(false, 1, 20, 12);
  int rowIndex = 0;
  const TExtentsPair box{{1, 2, 5}, {5, 8, 15}};
  ApplyProfileAlongPathFile(streamed, rowIndex, "LONG.TMP", 1, 0, box, 0, 0);
  EXPECT_EQ(ErrorCode, 0);
  // The same segments in one short path.
  TReliefGrid whole = Grid(false, 1, 20, 12);
  const auto table = LoadScratchProfileTable();
  Stamp16(whole,
          {Rec(kRecContourStart, 2, 5), Rec(kRecLinePoint, 8, 5), Rec(kRecLinePoint, 2, 5), Rec(kRecLinePoint, 8, 15),
           Rec(kRecLinePoint, 2, 5), Rec(kRecLinePoint, 8, 5)},
          *table, 1);
  EXPECT_EQ(streamed.rows16, whole.rows16);
  EXPECT_EQ(Cell(streamed, 5, 10), 100);  // on the segment past the buffer
}

}  // namespace

}  // namespace path_stamping_test

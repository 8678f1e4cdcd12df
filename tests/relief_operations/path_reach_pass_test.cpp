// Path stamping in one pass against stamping band by band and disc by
// disc, on random paths: sharp corners, segments shorter than half a cell,
// paths running back over themselves, paths leaving the relief, square and
// round ends, ridges, cones, grooves and cross-sections hung from their
// top, 16-bit and float. Inside the reach (a cell or more from its rim) the
// two agree within one Z unit (the disc's table reading against the band
// rule: the profile's fall within one table step); within a cell of the rim
// a cell may be set by one road only or differ by up to the profile's fall
// over that last cell. Paths the pass cannot serve (a cross-section that
// does not fall monotonically, a path whose height changes) are stamped as
// before, byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "frame/defaults.h"
#include "frame/quiet_files.h"
#include "relief/core/relief_generator_support.h"
#include "relief/operations/path_reach_pass.h"
#include "relief/operations/path_stamping.h"
#include "relief/operations/stamp_cells.h"
#include "relief_core/relief_test_support.h"
#include "support/record_bytes.h"
#include "path_reach_pass_reference.h"
#include "replay_test_support.h"
#include "stamp_test_support.h"

namespace path_reach_pass_test {

namespace {

using torvtest::Rec;
using TRecs = std::vector<TVectorRecord>;

using namespace stamptest;

float ConeHeight(float x, float r) { return r - x; }
// Up, down and up again: not monotone.
float WaveHeight(float x, float r) { return 0.3f + 0.2f * std::sin(6.0f * x / r); }

// The road for one scope, the one-pass road again after it.
class TRoad {
 public:
  explicit TRoad(TPathStampRoad road) { SetPathStampRoad(road); }
  ~TRoad() { SetPathStampRoad(TPathStampRoad::kOnePassWhereItServes); }
  TRoad(const TRoad&) = delete;
  TRoad& operator=(const TRoad&) = delete;
};

constexpr float kBase = 0.05f;  // the base height of every stamp here

TExtentsPair Box(TRecs& r) {
  TExtentsPair box{};
  ComputeRecordsBoundingBox(r.data(), int32_t(r.size()), box);
  return box;
}

struct TCase {
  const char* name;
  float (*profile)(float, float);
  float radius;
  uint8_t hang;
  float z;  // the paths' height: type-12 points at it when not 0
};
const TCase kCases[] = {
    {"dome", DomeHeight, 1.0f, 0, 0},
    {"cone", ConeHeight, 0.7f, 0, 0},
    {"groove", GrooveHeight, 0.8f, 0, 0},
    {"dome hung at 0.4", DomeHeight, 1.0f, 1, 0.4f},
    {"narrow dome", DomeHeight, 0.25f, 0, 0},
};

// A random path set: corners of any angle, steps from far below half a
// cell to several millimetres, some points outside the relief (10 x 6 mm),
// now and then a new path or a step back over the last segment. A path at
// height z starts with a 3D point on its start (as 3D lines do): a path
// start lies at z 0.
TRecs RandomPaths(std::mt19937& rng, float z) {
  std::uniform_real_distribution<float> unit(0, 1);
  TRecs r;
  const int points = 3 + int(unit(rng) * 40);
  float x = -1 + unit(rng) * 12, y = -1 + unit(rng) * 8;
  r.push_back(Rec(kRecContourStart, x, y));
  if (z != 0) r.push_back(Rec(kRec3DPoint, x, y, z));
  for (int i = 1; i < points; ++i) {
    const float pick = unit(rng);
    if (pick < 0.08f) {
      x = -1 + unit(rng) * 12, y = -1 + unit(rng) * 8;
      r.push_back(Rec(kRecContourStart, x, y));
      if (z != 0) r.push_back(Rec(kRec3DPoint, x, y, z));
      continue;
    }
    if (pick < 0.16f && r.size() >= 2) {  // back over the last segment
      const TVectorRecord& back = r[r.size() - 2];
      x = back.x, y = back.y;
    } else {
      const float step = pick < 0.35f ? unit(rng) * 0.06f : unit(rng) * 3;
      const float angle = unit(rng) * 6.2832f;
      x += step * std::cos(angle), y += step * std::sin(angle);
    }
    r.push_back(z != 0 ? Rec(kRec3DPoint, x, y, z) : Rec(kRecLinePoint, x, y));
  }
  return r;
}

// The distance from (x, y) to the nearest segment of the paths.
double PathDistance(const TRecs& r, double x, double y) {
  double best = 1e30;
  for (size_t i = 1; i < r.size(); ++i) {
    if (r[i].type == kRecContourStart) continue;
    const double ax = r[i - 1].x, ay = r[i - 1].y, dx = r[i].x - ax, dy = r[i].y - ay, l2 = dx * dx + dy * dy;
    const double t = l2 > 0 ? std::clamp(((x - ax) * dx + (y - ay) * dy) / l2, 0.0, 1.0) : 0.0;
    best = std::min(best, std::hypot(ax + t * dx - x, ay + t * dy - y));
  }
  return best;
}

void Stamp16(TReliefGrid& g, TRecs r, const TProfileTable& p, uint8_t ends, uint8_t hang) {
  int rowIndex = 0;
  const TExtentsPair box = Box(r);
  ApplyToolShapeAlongPaths(g, rowIndex, r.data(), int32_t(r.size()), box, p, hang ? MaxOfProfileTable(p) : 0, ends,
                           kBase, 0, hang, 0, uint8_t(ProfileRisesAboveStart(p)));
}

void StampFloat(TReliefGrid& g, TRecs r, const std::vector<TPointRecord>& points, uint8_t ends, uint8_t hang) {
  auto c = std::make_unique<THeightStampContext>();
  InitHeightContext(*c);
  c->grid = std::move(g);
  c->pathBox = Box(r);
  c->hangFromTop = hang;
  c->baseHeight = kBase;
  StampProfileAlongPaths(*c, r.data(), int32_t(r.size()), points.data(), int32_t(points.size()), ends);
  g = std::move(c->grid);
}

// What one comparison found: cells that differ, and by how much (mm).
struct TDifference {
  int set = 0;  // cells the pass set
  int cells = 0, inside = 0, rimOnlyOne = 0;
  double insideMax = 0, rimMax = 0;
};

class PathReachPass : public relieftest::ReliefFolderTest {
 protected:
  void SetUp() override {
    ReliefFolderTest::SetUp();
    kept_.Keep(ErrorCode, QuietFileError);
  }
  torvtest::TKeptGlobals kept_;
};

// Cell heights in mm (NAN: no height) of either kind of grid.
double Height(const TReliefGrid& g, int row, int col) {
  if (!g.rowsFloat.empty()) {
    const float v = g.rowsFloat[size_t(row)][size_t(col)];
    return v <= kNoHeightFloat ? NAN : double(v);
  }
  const int16_t v = g.rows16[size_t(row)][size_t(col)];
  return v == kNoHeightCell ? NAN : double(v) * g.header.zUnit;
}

// Where a cell counts as at the rim: a cell or less from the reach of the
// paths, or holding a height the profile takes within a cell of its reach
// (beyond a square end a cell's height may come from a farther stamp), or,
// hung from the top, within a Z unit of the cut.
struct TRim {
  double reach = 1;
  double low = 0, high = 0;  // cell heights of the profile's last cell (mm)
  double cut = -1e30;
  bool At(double d, double v) const {
    return d > reach - kCell || (v >= low - kZUnit && v <= high + kZUnit) || v <= cut + kZUnit;
  }
};

// Compares the stamp road (old) with the pass (now) cell by cell; inside
// allows `inside` mm, the rim allows `rim` mm or a cell set by one road
// only. The first row is left out: the stamps' bands lose it now and then.
void Compare(const TReliefGrid& old, const TReliefGrid& now, const TRecs& paths, const TRim& at, double inside,
             double rim, TDifference& diff) {
  for (int row = 1; row < int(old.header.rows); ++row)
    for (int col = 0; col < int(old.header.cellsPerRow); ++col) {
      const double a = Height(old, row, col), b = Height(now, row, col);
      diff.set += !std::isnan(b);
      if (std::isnan(a) && std::isnan(b)) continue;
      if (!std::isnan(a) && !std::isnan(b) && a == b) continue;
      ++diff.cells;
      const double d = PathDistance(paths, col * double(kCell), row * double(kCell));
      const bool atRim = at.At(d, std::isnan(a) ? b : a) || at.At(d, std::isnan(b) ? a : b);
      const std::string where = "cell " + std::to_string(col) + "," + std::to_string(row) + " at distance " +
                                std::to_string(d) + ": stamps " + std::to_string(a) + ", one pass " +
                                std::to_string(b);
      if (std::isnan(a) || std::isnan(b)) {
        ++diff.rimOnlyOne;
        EXPECT_TRUE(atRim) << "set by one road only inside the reach, " << where;
        continue;
      }
      if (atRim) {
        diff.rimMax = std::max(diff.rimMax, std::fabs(a - b));
        EXPECT_LE(std::fabs(a - b), rim) << where;
      } else {
        ++diff.inside;
        diff.insideMax = std::max(diff.insideMax, std::fabs(a - b));
        EXPECT_LE(std::fabs(a - b), inside) << where;
      }
    }
}

TEST_F(PathReachPass, AgreesWithStampingOnRandomPaths) {
  std::mt19937 rng(20261213);
  for (const TCase& c : kCases) {
    const auto points = Points(c.radius, c.profile);
    const auto table = Table(points);
    // The rim allows the profile's fall over the last cell (and a Z unit).
    const double lastCell = double(c.profile(std::max(c.radius - kCell, 0.0f), c.radius));
    const double atReach = double(c.profile(c.radius, c.radius));
    const double rimAllowed = std::fabs(lastCell - atReach) + kZUnit + 1e-6;
    TRim rimAt;
    rimAt.reach = c.radius;
    const double offset = kBase + (c.hang ? c.z - MaxOfProfileTable(*table) : 0.0);
    rimAt.low = offset + std::min(lastCell, atReach);
    rimAt.high = offset + std::max(lastCell, atReach);
    if (c.hang) rimAt.cut = kBase + kHangCutHeight;
    TDifference diff16, diffFloat;
    int onePass = 0;
    for (int round = 0; round < 40; ++round) {
      SCOPED_TRACE(std::string(c.name) + " round " + std::to_string(round));
      const TRecs paths = RandomPaths(rng, c.z);
      const uint8_t ends = uint8_t(round % 2);
      TReliefGrid old = Grid(false), now = Grid(false);
      {
        TRoad road(TPathStampRoad::kStampsAlways);
        Stamp16(old, paths, *table, ends, c.hang);
      }
      Stamp16(now, paths, *table, ends, c.hang);
      onePass += LastPathWalkInOnePass();
      Compare(old, now, paths, rimAt, kZUnit + 1e-6, rimAllowed, diff16);
      // The float twin, every fourth round.
      if (round % 4 == 0) {
        TReliefGrid oldFloat = Grid(true), nowFloat = Grid(true);
        {
          TRoad road(TPathStampRoad::kStampsAlways);
          StampFloat(oldFloat, paths, points, ends, c.hang);
        }
        StampFloat(nowFloat, paths, points, ends, c.hang);
        Compare(oldFloat, nowFloat, paths, rimAt, kZUnit / 10, rimAllowed, diffFloat);
      }
    }
    EXPECT_EQ(onePass, 40) << c.name;
    EXPECT_GT(diff16.set, 10000) << c.name;
    EXPECT_GT(diffFloat.set, 2000) << c.name;
    // By how much the roads differ (shown with --gtest_also_run_disabled_tests
    // or on failure): inside the reach by rounding only.
    RecordProperty(std::string(c.name) + " 16-bit",
                   std::to_string(diff16.cells) + " cells differ, " + std::to_string(diff16.inside) +
                       " inside (max " + std::to_string(diff16.insideMax) + " mm), " +
                       std::to_string(diff16.rimOnlyOne) + " at the rim set by one road only, rim max " +
                       std::to_string(diff16.rimMax) + " mm");
    RecordProperty(std::string(c.name) + " float",
                   std::to_string(diffFloat.cells) + " cells differ, inside max " +
                       std::to_string(diffFloat.insideMax) + " mm, rim max " + std::to_string(diffFloat.rimMax));
  }
}

TEST_F(PathReachPass, AStraightPathOnTheGridGivesTheSameBytes) {
  // Along a row and at 3-4-5: every disc and band cell at a distance where
  // the dome's table step falls by far less than a Z unit.
  const auto table = Table(Points(1, DomeHeight));
  for (const TRecs& paths : {TRecs{Rec(kRecContourStart, 2, 3), Rec(kRecLinePoint, 5, 3), Rec(kRecLinePoint, 8, 3)},
                             TRecs{Rec(kRecContourStart, 2, 1), Rec(kRecLinePoint, 5.2f, 3.4f)}}) {
    TReliefGrid old = Grid(false), now = Grid(false);
    {
      TRoad road(TPathStampRoad::kStampsAlways);
      Stamp16(old, paths, *table, 1, 0);
    }
    Stamp16(now, paths, *table, 1, 0);
    EXPECT_TRUE(LastPathWalkInOnePass());
    int differ = 0;
    for (int row = 0; row < kRows; ++row)
      for (int col = 0; col < kCols; ++col) {
        const int16_t a = old.rows16[size_t(row)][size_t(col)], b = now.rows16[size_t(row)][size_t(col)];
        if (a == b) continue;
        ++differ;
        // Only where the dome is steep: within a tenth of a cell of its rim.
        EXPECT_GT(PathDistance(paths, col * double(kCell), row * double(kCell)), 1 - kCell / 10) << col << "," << row;
      }
    EXPECT_LE(differ, 8);
  }
}

TEST_F(PathReachPass, TheFirstRowIsStampedWhereTheBandsScanLinesEndBelowIt) {
  // A segment 0.3 above the first row, crossing the relief: the first row
  // lies 0.3 from it; stamp by stamp its scan lines, stepping down from
  // above in float, may end a hair below the row and leave it to the discs.
  const auto table = Table(Points(1, DomeHeight));
  const TRecs paths = {Rec(kRecContourStart, -2, 0.3f), Rec(kRecLinePoint, 12, 0.3f)};
  TReliefGrid now = Grid(false);
  Stamp16(now, paths, *table, 0, 0);
  EXPECT_TRUE(LastPathWalkInOnePass());
  for (int col = 0; col < kCols; ++col)
    EXPECT_NEAR(now.rows16[0][size_t(col)], (DomeHeight(0.3f, 1) + kBase) / kZUnit, 1) << col;
}

TEST_F(PathReachPass, PathsThePassCannotServeAreStampedAsBefore) {
  std::mt19937 rng(7);
  const auto wave = Table(Points(1, WaveHeight));
  const auto dome = Table(Points(1, DomeHeight));
  for (int round = 0; round < 10; ++round) {
    // A wave cross-section; a dome along a path whose height changes.
    TRecs rising = RandomPaths(rng, 0);
    for (size_t i = 0; i < rising.size(); ++i)
      if (rising[i].type == kRecLinePoint) rising[i] = Rec(kRec3DPoint, rising[i].x, rising[i].y, float(i % 5) * 0.1f);
    for (const auto& [paths, table] : {std::pair{RandomPaths(rng, 0), wave.get()}, std::pair{rising, dome.get()}}) {
      TReliefGrid old = Grid(false), now = Grid(false);
      {
        TRoad road(TPathStampRoad::kStampsAlways);
        Stamp16(old, paths, *table, 1, 0);
      }
      Stamp16(now, paths, *table, 1, 0);
      EXPECT_FALSE(LastPathWalkInOnePass());
      EXPECT_EQ(old.rows16, now.rows16);
    }
  }
}

TEST_F(PathReachPass, AStreamedPathFileTakesThePassToo) {
  const TRecs paths = {Rec(kRecContourStart, 2, 3), Rec(kRecLinePoint, 4, 3), Rec(kRecLinePoint, 4.02f, 3.01f),
                       Rec(kRecLinePoint, 6, 4.5f), Rec(kRecLinePoint, 6, 3, kContourStartMarkZ),
                       Rec(kRecLinePoint, 8, 1)};
  torvtest::WriteHostFile(dir_ / kProfileScratchName,
                          replaytest::RecordBytes(TRecs{Rec(kRecContourStart, 0, 1), Rec(kRecLinePoint, 1, 0)}));
  torvtest::WriteHostFile(dir_ / "PATHS.TMP", replaytest::RecordBytes(paths));
  const TExtentsPair box{{1, 2, 1}, {5, 8, 4.5f}};
  TReliefGrid old = Grid(false), now = Grid(false);
  int rowIndex = 0;
  {
    TRoad road(TPathStampRoad::kStampsAlways);
    ApplyProfileAlongPathFile(old, rowIndex, "PATHS.TMP", 1, 0, box, 0, 0);
  }
  ApplyProfileAlongPathFile(now, rowIndex, "PATHS.TMP", 1, 0, box, 0, 0);
  EXPECT_EQ(ErrorCode, 0);
  EXPECT_TRUE(LastPathWalkInOnePass());
  // A cone: the fall within one table step is far below a Z unit, so
  // inside the reach the bytes agree; at the rim the cone is near 0.
  TRecs asPaths = paths;
  asPaths[4].type = kRecContourStart;
  TDifference diff;
  TRim rimAt;
  rimAt.high = kZUnit;
  Compare(old, now, asPaths, rimAt, 0, kCell + kZUnit, diff);
  EXPECT_EQ(diff.inside, 0);
}

TEST_F(PathReachPass, AStreamedWalkHandedToThePassInPartsAgreesWithTheStamps) {
  // 400000 points of a random walk (steps of 0.01 to 0.4 mm, kept inside the
  // relief): about 800000 bands and discs, handed to the pass as 600000
  // after the third block of the stream and the rest at its end.
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> unit(0, 1);
  TRecs paths;
  float x = 5, y = 3;
  paths.push_back(Rec(kRecContourStart, x, y));
  for (int i = 1; i < 400000; ++i) {
    const float step = 0.01f + 0.39f * unit(rng), angle = unit(rng) * 6.2832f;
    x = std::clamp(x + step * std::cos(angle), 0.5f, 9.5f);
    y = std::clamp(y + step * std::sin(angle), 0.5f, 5.5f);
    paths.push_back(Rec(kRecLinePoint, x, y));
  }
  torvtest::WriteHostFile(dir_ / kProfileScratchName, replaytest::RecordBytes(TRecs{Rec(kRecContourStart, 0, 0.3f),
                                                                                    Rec(kRecLinePoint, 0.3f, 0)}));
  torvtest::WriteHostFile(dir_ / "WALK.TMP", replaytest::RecordBytes(paths));
  const TExtentsPair box{{1, 0.5f, 0.5f}, {5, 9.5f, 5.5f}};
  TReliefGrid old = Grid(false), now = Grid(false);
  int rowIndex = 0;
  {
    TRoad road(TPathStampRoad::kStampsAlways);
    ApplyProfileAlongPathFile(old, rowIndex, "WALK.TMP", 1, 0, box, 0, 0);
  }
  ApplyProfileAlongPathFile(now, rowIndex, "WALK.TMP", 1, 0, box, 0, 0);
  EXPECT_EQ(ErrorCode, 0);
  EXPECT_TRUE(LastPathWalkInOnePass());
  TDifference diff;
  TRim rimAt;
  rimAt.reach = 0.3;
  rimAt.high = 0.1;  // the cone's last cell
  Compare(old, now, paths, rimAt, kZUnit + 1e-6, 0.1 + kZUnit, diff);
  EXPECT_GT(diff.set, kRows * kCols / 2);
}


// --- the pass against the pass as it stood before its sweep was reworked --------------------------

// The pieces a walk along a random path records (a start disc, a band per
// segment longer than half a cell, a disc at each joint, a disc alone for a
// short segment, at its end, or with shortAtStart at its start as the
// stamping walk records it, which leaves the next band's start without a
// disc; with squareEnds, now and then a path ending in a band without a
// disc and a new one starting elsewhere), or, for walk false,
// random bands and discs in any order: along an axis, of no length,
// repeated, far outside the relief.
TPathPieces RandomPieces(std::mt19937& rng, bool walk, float z, int count, float reachX, float reachY,
                         float stepMax, float halfCell, bool squareEnds = false, bool shortAtStart = false) {
  std::uniform_real_distribution<float> unit(0, 1);
  auto at = [&](float x, float y) { return TVectorRecord{kRecLinePoint, x, y, z}; };
  auto place = [&] { return at(-2 + unit(rng) * (reachX + 4), -2 + unit(rng) * (reachY + 4)); };
  TPathPieces pieces;
  TVectorRecord a = place();
  if (walk) pieces.pieces.push_back({a, a, false});
  for (int i = 0; i < count; ++i) {
    const float pick = unit(rng);
    if (!walk) {
      TVectorRecord b = place();
      if (pick < 0.1f) b.x = a.x;  // along an axis
      else if (pick < 0.2f) b.y = a.y;
      else if (pick < 0.25f) b = a;  // no length
      else if (pick < 0.3f) b = at(a.x + 40, a.y - 30);  // far outside
      const bool band = unit(rng) < 0.6f;
      pieces.pieces.push_back({a, band ? b : a, band});
      if (unit(rng) < 0.1f) pieces.holes.push_back(b);
      a = unit(rng) < 0.5f ? b : place();
      continue;
    }
    const float step = pick < 0.2f ? unit(rng) * halfCell : unit(rng) * stepMax, angle = unit(rng) * 6.2832f;
    TVectorRecord b = pick < 0.05f ? at(a.x + step, a.y) : pick < 0.1f ? at(a.x, a.y + step)
                                                                         : at(a.x + step * std::cos(angle),
                                                                              a.y + step * std::sin(angle));
    const bool band = std::hypot(double(b.x) - a.x, double(b.y) - a.y) > halfCell;
    if (!band && shortAtStart) {
      pieces.pieces.push_back({a, a, false});
      a = b;
      continue;
    }
    if (band) pieces.pieces.push_back({a, b, true});
    if (squareEnds && band && unit(rng) < 0.08f) {
      a = place();
      pieces.pieces.push_back({a, a, false});  // the next path's start disc
      continue;
    }
    pieces.pieces.push_back({b, b, false});
    a = b;
  }
  return pieces;
}

struct TPassCase {
  const char* name;
  float (*profile)(float, float);
  float radius;
  bool floatCells;
  bool hang;
  float stepX, stepY, originX, originY;
  bool walk;
  int count;
  float stepMax;
  bool squareEnds = false;
  bool shortAtStart = false;
};
const TPassCase kPassCases[] = {
    {"dome, walk", DomeHeight, 1.0f, false, false, 0.1f, 0.1f, 0, 0, true, 60, 2},
    {"dense walk, wide dome", DomeHeight, 2.5f, false, false, 0.1f, 0.1f, 0, 0, true, 2000, 0.25f},
    {"groove, walk", GrooveHeight, 0.8f, false, false, 0.1f, 0.1f, 0, 0, true, 60, 2},
    {"hung dome, walk", DomeHeight, 1.0f, false, true, 0.1f, 0.1f, 0, 0, true, 60, 2},
    {"cone, odd cells", ConeHeight, 0.7f, false, false, 0.13f, 0.07f, -0.35f, 0.21f, true, 60, 2},
    {"narrow dome, random pieces", DomeHeight, 0.25f, false, false, 0.1f, 0.1f, 0, 0, false, 60, 2},
    {"dome, random pieces", DomeHeight, 1.0f, false, false, 0.09f, 0.11f, 0.5f, -0.5f, false, 60, 2},
    {"dome, float cells", DomeHeight, 1.0f, true, false, 0.1f, 0.1f, 0, 0, true, 60, 2},
    {"groove, float cells, random pieces", GrooveHeight, 0.8f, true, false, 0.1f, 0.1f, 0, 0, false, 60, 2},
    {"hung dome, float cells", DomeHeight, 1.0f, true, true, 0.1f, 0.1f, 0, 0, true, 60, 2},
    // Many segments shorter than half a cell: band ends without a disc all
    // along the walk, and discs within two radii of them.
    {"cone, walk of short steps", ConeHeight, 0.7f, false, false, 0.1f, 0.1f, 0, 0, true, 5000, 0.3f},
    {"dome, walk of short steps, float cells", DomeHeight, 1.0f, true, false, 0.1f, 0.1f, 0, 0, true, 5000, 0.3f},
    // Paths ending square (band ends without a disc) among dense walks.
    {"cone, walks with square ends", ConeHeight, 0.7f, false, false, 0.1f, 0.1f, 0, 0, true, 1500, 0.6f, true},
    {"dome, walks with square ends, float cells", DomeHeight, 1.0f, true, false, 0.1f, 0.1f, 0, 0, true, 1500, 0.6f,
     true},
    // Short segments as the stamping walk records them: band starts without
    // a disc all along, the discs near them swept whole but for the cells
    // clearly nearer to a neighbour's centre; thin wedges at the joints.
    {"wide dome, walk with short segments at their start", DomeHeight, 2.5f, false, false, 0.1f, 0.1f, 0, 0, true,
     3000, 0.3f, false, true},
    {"cone, walk with short segments at their start, odd cells", ConeHeight, 1.5f, false, false, 0.13f, 0.07f, -0.35f,
     0.21f, true, 3000, 0.3f, false, true},
    {"groove, walk with short segments at their start, float cells", GrooveHeight, 0.8f, true, false, 0.1f, 0.1f, 0,
     0, true, 3000, 0.3f, false, true},
    // Far from the origin (the pieces laid over the relief): positions of
    // thousands of millimetres at the same cell size.
    {"dome, walk with short segments at their start, far out", DomeHeight, 1.0f, false, false, 0.1f, 0.1f, 4000.3f,
     -2500.7f, true, 3000, 0.3f, false, true},
};

TEST_F(PathReachPass, TheReworkedSweepGivesThePreviousPassBytes) {
  std::mt19937 rng(6880);
  std::uniform_real_distribution<float> unit(0, 1);
  for (const TPassCase& c : kPassCases) {
    const auto table = Table(Points(c.radius, c.profile));
    const bool byMin = ProfileRisesAboveStart(*table) != 0;
    const float z = c.hang ? 0.4f : 0.0f;
    // Every band and disc swept as it is (runs as chords are compared below).
    const TReachPassStyle style{c.hang ? MaxOfProfileTable(*table) : 0, c.hang, byMin, kBase, false, false};
    int stamped = 0;
    for (int round = 0; round < 12; ++round) {
      SCOPED_TRACE(std::string(c.name) + " round " + std::to_string(round));
      TReliefGrid old, now;
      BuildReliefHeader(old.header, kRows, kCols, 0, 0, c.stepX, c.stepY, kZUnit, c.originX, c.originY, 0, "PASS");
      if (c.floatCells) {
        AllocateFloatReliefRows(old);
        FillFloatReliefCells(old, kNoHeightFloat);
      } else {
        AllocateRelief16Rows(old);
        FillRelief16(old, kNoHeightCell);
      }
      // Every other round, heights already there (some above, some below
      // the stamp) for the combination to meet.
      for (int row = 0; row < kRows && round % 2 == 1; ++row)
        for (int col = 0; col < kCols; ++col) {
          if (unit(rng) < 0.5f) continue;
          const float v = unit(rng) * 1.2f - 0.2f;
          if (c.floatCells) old.rowsFloat[size_t(row)][size_t(col)] = v;
          else old.rows16[size_t(row)][size_t(col)] = int16_t(std::lround(v / kZUnit));
        }
      now = old;
      TPathPieces pieces = RandomPieces(rng, c.walk, z, c.count, kCols * c.stepX, kRows * c.stepY, c.stepMax,
                                        c.stepX / 2, c.squareEnds, c.shortAtStart);
      if (std::fabs(c.originX) > 100) {
        for (TStampPiece& s : pieces.pieces) {
          s.a.x += c.originX, s.a.y += c.originY;
          s.b.x += c.originX, s.b.y += c.originY;
        }
        for (TVectorRecord& h : pieces.holes) h.x += c.originX, h.y += c.originY;
      }
      const TStampCells oldCells{&old, c.floatCells}, nowCells{&now, c.floatCells};
      EXPECT_TRUE(path_reach_pass_reference::ReferenceStampPiecesInOnePass(oldCells, *table, style, pieces, z));
      // Rounds alternate the sweep's AVX2 road (where the processor has it)
      // and its SSE2 road.
      AllowReachSweepAvx2(round % 4 < 2);
      EXPECT_TRUE(StampPiecesInOnePass(nowCells, *table, style, pieces, z));
      AllowReachSweepAvx2(true);
      const bool fresh = round % 2 == 0;
      if (c.floatCells) {
        for (int row = 0; row < kRows; ++row) {
          const auto &a = old.rowsFloat[size_t(row)], &b = now.rowsFloat[size_t(row)];
          ASSERT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0) << "row " << row;
          for (int col = 0; col < kCols && fresh; ++col) stamped += a[size_t(col)] > kNoHeightFloat;
        }
      } else {
        ASSERT_EQ(old.rows16, now.rows16);
        for (const auto& row : old.rows16)
          stamped += fresh ? kCols - int(std::count(row.begin(), row.end(), kNoHeightCell)) : 0;
      }
    }
    // The cases stamp a good part of the relief (on average a fifth in the
    // six rounds on an empty relief), not nothing on both roads.
    EXPECT_GT(stamped, 6 * kRows * kCols / 5) << c.name;
  }
}

TEST_F(PathReachPass, SpanEdgesOnHalfColumnsRoundAsByTheDivisionOnBothRoads) {
  // Cells 0.375 mm wide (1 / 0.375 is not exact in binary) and bands whose
  // ends lie on half columns of rows: on an end's row the band's end
  // crosses within a few units in the last place of a half column, where
  // the product with 1 / cell width and the division round to different
  // columns now and then. The sweep takes the division there, as the
  // previous pass did throughout.
  constexpr float kWideCell = 0.375f;
  const auto table = Table(Points(2, DomeHeight));
  const TReachPassStyle style{0, false, false, kBase, false, false};
  std::mt19937 rng(3751);
  std::uniform_int_distribution<int> column(4, kCols - 5), row(4, kRows - 5);
  auto vertex = [&] {
    const float x = (float(column(rng)) + 0.5f) * kWideCell;
    return Rec(kRecLinePoint, x, float(row(rng)) * kWideCell);
  };
  // Bands with square ends (no discs): a cell just past a band's end has a
  // height from that band or none.
  TPathPieces pieces;
  for (int k = 0; k < 60; ++k) {
    const TVectorRecord a = vertex(), b = vertex();
    if (a.x != b.x || a.y != b.y) pieces.pieces.push_back({a, b, true});
  }
  for (const bool avx2 : {true, false}) {
    SCOPED_TRACE(avx2 ? "AVX2 where the processor has it" : "SSE2");
    TReliefGrid old, now;
    BuildReliefHeader(old.header, kRows, kCols, 0, 0, kWideCell, kWideCell, kZUnit, 0, 0, 0, "PASS");
    AllocateRelief16Rows(old);
    FillRelief16(old, kNoHeightCell);
    now = old;
    const TStampCells oldCells{&old, false}, nowCells{&now, false};
    EXPECT_TRUE(path_reach_pass_reference::ReferenceStampPiecesInOnePass(oldCells, *table, style, pieces, 0));
    const long apartBefore = ReachSweepColumnsRoundedApart();
    AllowReachSweepAvx2(avx2);
    EXPECT_TRUE(StampPiecesInOnePass(nowCells, *table, style, pieces, 0));
    AllowReachSweepAvx2(true);
    EXPECT_GT(ReachSweepColumnsRoundedApart(), apartBefore);
    int differ = 0;
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < kCols; ++c) differ += old.rows16[size_t(r)][size_t(c)] != now.rows16[size_t(r)][size_t(c)];
    EXPECT_EQ(differ, 0);
  }
}

// --- runs of close discs swept as their chords ---------------------------------------------------

// A disc at each point, as the walk records a path of segments shorter
// than half a cell.
TPathPieces DiscsAt(const std::vector<TVectorRecord>& points) {
  TPathPieces pieces;
  for (const TVectorRecord& p : points) pieces.pieces.push_back({p, p, false});
  return pieces;
}

TEST_F(PathReachPass, AStraightRunOfCloseDiscsIsSweptAsItsChordsBand) {
  // Discs 0.04 mm apart (less than half a cell) from (2, 3) to (8, 3.9):
  // the relief of the band from the first centre to the last with its two
  // discs, byte for byte, without the scallops between the discs.
  const auto table = Table(Points(0.7f, ConeHeight));
  const TReachPassStyle style{0, false, false, kBase};
  std::vector<TVectorRecord> points;
  for (int i = 0; i <= 151; ++i) {
    const float t = std::min(float(i) / 150, 1.0f);  // the last point twice
    points.push_back({kRecLinePoint, 2 + 6 * t, 3 + 0.9f * t, 0});
  }
  for (const bool floatCells : {false, true}) {
    SCOPED_TRACE(floatCells ? "float" : "16-bit");
    TReliefGrid runs = Grid(floatCells), chord = runs, discs = runs;
    const TPathPieces asChord{{{points.front(), points.front(), false},
                               {points.front(), points.back(), true},
                               {points.back(), points.back(), false}},
                              {}};
    EXPECT_TRUE(StampPiecesInOnePass({&runs, floatCells}, *table, style, DiscsAt(points), 0));
    EXPECT_TRUE(path_reach_pass_reference::ReferenceStampPiecesInOnePass({&chord, floatCells}, *table, style, asChord, 0));
    EXPECT_TRUE(path_reach_pass_reference::ReferenceStampPiecesInOnePass({&discs, floatCells}, *table, style,
                                                                          DiscsAt(points), 0));
    EXPECT_EQ(runs.rows16, chord.rows16);
    EXPECT_EQ(runs.rowsFloat, chord.rowsFloat);
    // The discs one by one lie lower between their centres: the run is no
    // copy of them.
    EXPECT_NE(floatCells ? runs.rowsFloat == discs.rowsFloat : runs.rows16 == discs.rows16, true);
  }
}

// Points of a path in steps below half a cell: smooth arcs of random
// bending, now and then a sharp corner, a step back, a point twice, or a
// jump to a new place, kept near the relief (10 x 6 mm).
std::vector<TVectorRecord> CloseRandomPoints(std::mt19937& rng, int count, float z) {
  std::uniform_real_distribution<float> unit(0, 1);
  std::vector<TVectorRecord> points;
  float x = 1 + unit(rng) * 8, y = 1 + unit(rng) * 4, heading = unit(rng) * 6.2832f, bend = 0;
  for (int i = 0; i < count; ++i) {
    const float pick = unit(rng);
    if (pick < 0.01f) x = 1 + unit(rng) * 8, y = 1 + unit(rng) * 4;
    else if (pick < 0.03f) heading += 1 + unit(rng) * 2;  // a corner
    else if (pick < 0.05f) bend = (unit(rng) - 0.5f) * 0.2f;  // a new bending, up to 0.1 rad a step
    else if (pick < 0.06f) heading += 3.1416f;  // back
    const float step = pick > 0.98f ? 0 : 0.001f + unit(rng) * 0.048f;
    heading += bend;
    x += step * std::cos(heading), y += step * std::sin(heading);
    points.push_back({kRecLinePoint, x, y, z});
  }
  return points;
}

// The distance from (x, y) to the nearest of the points.
double NearestPointDistance(const std::vector<TVectorRecord>& points, double x, double y) {
  double best = 1e30;
  for (const TVectorRecord& p : points) best = std::min(best, std::hypot(p.x - x, p.y - y));
  return best;
}

TEST_F(PathReachPass, RunsOfCloseDiscsMoveEachCellByLessThanTheirStepAllows) {
  // Against every disc swept alone (the reference pass): a run of discs
  // closer than half a cell becomes the chord within a 256th of a cell of
  // them, so a cell's distance to the path shrinks by at most half the
  // longest step plus that 256th (the scallop between two centres filled)
  // and grows by at most the 256th. The cell's height moves by at most the
  // profile's change over that range and a Z unit; a cell set by one road
  // only lies that close to the reach.
  const double halfStep = 0.025, chordSlack = kCell / 256.0;
  struct TRunCase {
    const char* name;
    float (*profile)(float, float);
    float radius;
    bool floatCells;
  };
  const TRunCase cases[] = {{"cone", ConeHeight, 0.7f, false},
                            {"dome", DomeHeight, 1.0f, false},
                            {"groove", GrooveHeight, 0.8f, false},
                            {"cone, float cells", ConeHeight, 0.7f, true},
                            {"dome, float cells", DomeHeight, 1.0f, true}};
  std::mt19937 rng(125);
  for (const TRunCase& c : cases) {
    const auto table = Table(Points(c.radius, c.profile));
    const bool byMin = ProfileRisesAboveStart(*table) != 0;
    const TReachPassStyle style{0, false, byMin, kBase};
    // The profile's change from the nearest to the farthest distance a cell may take.
    auto allowed = [&](double d) {
      const float nearest = float(std::max(d - halfStep - chordSlack, 0.0));
      const float farthest = float(std::min(d + chordSlack, double(c.radius)));
      return std::fabs(double(c.profile(nearest, c.radius)) - c.profile(farthest, c.radius)) + kZUnit + 1e-6;
    };
    int differ = 0, set = 0;
    for (int round = 0; round < 6; ++round) {
      SCOPED_TRACE(std::string(c.name) + " round " + std::to_string(round));
      const std::vector<TVectorRecord> points = CloseRandomPoints(rng, 1500, 0);
      TReliefGrid runs = Grid(c.floatCells), discs = runs;
      EXPECT_TRUE(StampPiecesInOnePass({&runs, c.floatCells}, *table, style, DiscsAt(points), 0));
      EXPECT_TRUE(path_reach_pass_reference::ReferenceStampPiecesInOnePass({&discs, c.floatCells}, *table, style,
                                                                            DiscsAt(points), 0));
      for (int row = 0; row < kRows; ++row)
        for (int col = 0; col < kCols; ++col) {
          const double a = Height(discs, row, col), b = Height(runs, row, col);
          set += !std::isnan(b);
          if ((std::isnan(a) && std::isnan(b)) || a == b) continue;
          ++differ;
          const double d = NearestPointDistance(points, col * double(kCell), row * double(kCell));
          const std::string where = "cell " + std::to_string(col) + "," + std::to_string(row) + " at distance " +
                                    std::to_string(d) + ": discs " + std::to_string(a) + ", runs " +
                                    std::to_string(b);
          if (std::isnan(a) || std::isnan(b)) {
            EXPECT_GT(d, c.radius - halfStep - chordSlack - 1e-6) << where;
          } else {
            EXPECT_LE(std::fabs(a - b), allowed(d)) << where;
          }
        }
    }
    EXPECT_GT(set, 6 * kRows * kCols / 3) << c.name;
    // The runs were swept as chords: the scallops between the discs are gone.
    if (c.profile == ConeHeight) {
      EXPECT_GT(differ, 100) << c.name;
    }
  }
}


// --- runs of bands swept as their chords ----------------------------------------------------------

// The pieces the walk records along points[indices[0]], points[indices[1]],
// ...: a start disc, then per segment its band and the disc at its end,
// but for the joints (indices into points) in noDisc.
TPathPieces ChainPieces(const std::vector<TVectorRecord>& points, const std::vector<int>& indices,
                        const std::vector<int>& noDisc = {}) {
  TPathPieces pieces;
  const TVectorRecord& first = points[size_t(indices.front())];
  pieces.pieces.push_back({first, first, false});
  for (size_t k = 1; k < indices.size(); ++k) {
    const TVectorRecord &a = points[size_t(indices[k - 1])], &b = points[size_t(indices[k])];
    pieces.pieces.push_back({a, b, true});
    const bool last = k + 1 == indices.size();
    if (last || std::find(noDisc.begin(), noDisc.end(), indices[k]) == noDisc.end())
      pieces.pieces.push_back({b, b, false});
  }
  return pieces;
}

std::vector<int> AllIndices(const std::vector<TVectorRecord>& points) {
  std::vector<int> all(points.size());
  for (size_t k = 0; k < all.size(); ++k) all[k] = int(k);
  return all;
}

// The distance from (x, y) to the polyline through points.
double PolylineDistance(const std::vector<TVectorRecord>& points, double x, double y) {
  double best = 1e30;
  for (size_t i = 1; i < points.size(); ++i) {
    const double ax = points[i - 1].x, ay = points[i - 1].y, dx = points[i].x - ax, dy = points[i].y - ay;
    const double l2 = dx * dx + dy * dy;
    const double t = l2 > 0 ? std::clamp(((x - ax) * dx + (y - ay) * dy) / l2, 0.0, 1.0) : 0.0;
    best = std::min(best, std::hypot(ax + t * dx - x, ay + t * dy - y));
  }
  return best;
}

// A walk in steps longer than half a cell (0.06 to 0.31 mm) kept inside the
// relief: straight stretches (their points within a float's rounding of a
// line), gentle bends (0.01 rad a step and less), sharp corners and turns
// straight back.
std::vector<TVectorRecord> GentleWalk(std::mt19937& rng, int count) {
  std::uniform_real_distribution<float> unit(0, 1);
  std::vector<TVectorRecord> points;
  float x = 2 + unit(rng) * 6, y = 1.5f + unit(rng) * 3, heading = unit(rng) * 6.2832f, bend = 0;
  for (int i = 0; i < count; ++i) {
    const float pick = unit(rng);
    if (pick < 0.03f) heading += 1 + unit(rng) * 2;  // a corner
    else if (pick < 0.05f) heading += 3.1416f;  // back
    else if (pick < 0.15f) bend = 0;  // straight on
    else if (pick < 0.25f) bend = (unit(rng) - 0.5f) * 0.02f;
    heading += bend;
    const float step = 0.06f + unit(rng) * 0.25f;
    x = std::clamp(x + step * std::cos(heading), 0.3f, 9.7f);
    y = std::clamp(y + step * std::sin(heading), 0.3f, 5.7f);
    points.push_back({kRecLinePoint, x, y, 0});
  }
  return points;
}

// The bench's curve on the relief: a Lissajous figure crossing itself, in
// segments of one to two cells, straight near its turns of bending.
std::vector<TVectorRecord> LissajousPoints(int count, double phase) {
  std::vector<TVectorRecord> points;
  const double pi = std::acos(-1.0);
  for (int i = 0; i < count; ++i) {
    const double t = 2 * pi * i / (count - 1);
    points.push_back({kRecLinePoint, float(5 + 4.6 * std::sin(3 * t)), float(3 + 2.6 * std::sin(4 * t + phase)), 0});
  }
  return points;
}

// The most the profile changes over the distances from d - tolerance to
// d + tolerance as the pass reads it (linearly between the table's steps,
// the end height at and past the length): its largest less its smallest
// value there, taken at the ends, the steps between and just short of the
// length.
double ProfileChangeAround(const TProfileTable& p, double d, double tolerance) {
  const double from = std::max(d - tolerance, 0.0), to = d + tolerance;
  double high = -1e30, low = 1e30;
  auto take = [&](double x) {
    const double v = ProfileHeightAt(p, float(x));
    high = std::max(high, v), low = std::min(low, v);
  };
  take(from);
  take(to);
  for (int k = int(std::ceil(from / p.step)); k < kProfileTableHeights && k * double(p.step) <= to; ++k)
    take(k * double(p.step));
  if (from < p.length && to >= p.length) take(std::nextafter(p.length, 0.0f));
  return high - low;
}

TEST_F(PathReachPass, RunsOfBandsNearTheirChordMoveEachCellByTheProfilesChangeOverTheTolerance) {
  // Against every band swept as it is: a run of bands within a 128th of a
  // cell of its chord, progressing along it, becomes the chord, so a
  // cell's distance to the path moves by at most that 128th (both ways:
  // the run lies within it of the chord and the chord within it of the
  // run). Bound: the cell's height moves by at most the profile's change
  // over its distance less the 128th to its distance plus the 128th
  // (ProfileChangeAround), and a Z unit for the rounding (float cells: the
  // float's rounding); a cell set by one road only lies within the 128th
  // of the reach, or past it at the end height (see below).
  const double tolerance = kCell / 128.0 + 1e-9;
  struct TChordRunCase {
    const char* name;
    float (*profile)(float, float);
    float radius;
    bool floatCells;
    bool lissajous;
  };
  const TChordRunCase cases[] = {{"cone, walk", ConeHeight, 0.7f, false, false},
                                 {"dome, walk", DomeHeight, 1.0f, false, false},
                                 {"groove, walk", GrooveHeight, 0.8f, false, false},
                                 {"dome, walk, float cells", DomeHeight, 1.0f, true, false},
                                 {"wide dome, Lissajous", DomeHeight, 2.5f, false, true},
                                 {"cone, Lissajous, float cells", ConeHeight, 0.7f, true, true},
                                 {"groove, Lissajous, float cells", GrooveHeight, 0.8f, true, true}};
  std::mt19937 rng(1251);
  for (const TChordRunCase& c : cases) {
    const auto table = Table(Points(c.radius, c.profile));
    const bool byMin = ProfileRisesAboveStart(*table) != 0;
    TReachPassStyle merging{0, false, byMin, kBase}, everyBand = merging;
    everyBand.mergeChordRuns = false;
    const double reach = table->length, endHeight = kBase + double(table->endHeight);
    const double rounding = c.floatCells ? 1e-5 : kZUnit + 1e-6;
    int differ = 0, set = 0;
    long runs = 0;
    for (int round = 0; round < 3; ++round) {
      SCOPED_TRACE(std::string(c.name) + " round " + std::to_string(round));
      const std::vector<TVectorRecord> points = c.lissajous ? LissajousPoints(500, 0.3 + round) : GentleWalk(rng, 300);
      const TPathPieces pieces = ChainPieces(points, AllIndices(points));
      TReliefGrid merged = Grid(c.floatCells), bands = merged;
      const long before = ReachPassBandRunsMerged();
      EXPECT_TRUE(StampPiecesInOnePass({&merged, c.floatCells}, *table, merging, pieces, 0));
      runs += ReachPassBandRunsMerged() - before;
      EXPECT_TRUE(StampPiecesInOnePass({&bands, c.floatCells}, *table, everyBand, pieces, 0));
      for (int row = 0; row < kRows; ++row)
        for (int col = 0; col < kCols; ++col) {
          const double a = Height(bands, row, col), b = Height(merged, row, col);
          set += !std::isnan(b);
          if ((std::isnan(a) && std::isnan(b)) || a == b) continue;
          ++differ;
          const double d = PolylineDistance(points, col * double(kCell), row * double(kCell));
          const std::string where = "cell " + std::to_string(col) + "," + std::to_string(row) + " at distance " +
                                    std::to_string(d) + ": every band " + std::to_string(a) + ", chords " +
                                    std::to_string(b);
          if (std::isnan(a) || std::isnan(b)) {
            // Spans end at the nearest column, so both roads set cells up
            // to half a cell past the reach of a band, at the end height.
            const double v = std::isnan(a) ? b : a;
            const bool pastReach = d > reach && d < reach + kCell && std::fabs(v - endHeight) <= rounding;
            EXPECT_TRUE(std::fabs(d - reach) <= tolerance + 1e-6 || pastReach) << where;
          } else {
            EXPECT_LE(std::fabs(a - b), ProfileChangeAround(*table, d, tolerance) + rounding) << where;
          }
        }
    }
    EXPECT_GT(set, 3 * kRows * kCols / 4) << c.name;
    // Runs were merged (the walks' straight stretches, the curve near its
    // turns of bending), and the cells they moved stayed within the bound.
    EXPECT_GT(runs, 20) << c.name;
    RecordProperty(std::string(c.name), std::to_string(runs) + " runs merged, " + std::to_string(differ) +
                                            " cells differ");
  }
}

TEST_F(PathReachPass, AStraightLineInManySegmentsGivesTheOneSegmentsBytes) {
  // Each path against the pieces its runs should become, swept by the
  // reference pass: byte for byte where the runs become their chords
  // exactly, and where a run must not be merged (a zigzag beyond the
  // tolerance, a turn back along the line, a corner, a joint without its
  // disc, whose square band ends would turn with a chord).
  const float h512 = kCell / 512, h64 = kCell / 64;
  auto line = [](int count, auto at) {
    std::vector<TVectorRecord> points;
    for (int i = 0; i < count; ++i) {
      const auto [x, y] = at(i);
      points.push_back({kRecLinePoint, float(x), float(y), 0});
    }
    return points;
  };
  // Uneven steps along a row, at 3-4-5 and across zigzags.
  auto along = [](int i) { return 0.15 * i + 0.04 * (i % 3); };
  struct TLineCase {
    const char* name;
    std::vector<TVectorRecord> points;
    std::vector<int> noDisc;  // joints without a disc
    std::vector<int> chords;  // the vertices the merged path keeps
    long runs;
  };
  const TLineCase cases[] = {
      {"along a row", line(41, [&](int i) { return std::pair{1 + along(i), 3.0}; }), {}, {0, 40}, 1},
      {"at 3-4-5", line(30, [&](int i) { return std::pair{1 + 0.8 * along(i), 1 + 0.6 * along(i)}; }), {}, {0, 29}, 1},
      {"a zigzag a 512th of a cell across",
       line(31, [&](int i) { return std::pair{1 + 0.2 * i, 3.0 + (i % 2 ? -h512 : h512)}; }), {}, {0, 30}, 1},
      {"a zigzag a 64th of a cell across",
       line(31, [&](int i) { return std::pair{1 + 0.2 * i, 3.0 + (i % 2 ? -h64 : h64)}; }), {}, {}, 0},
      {"out along a row and back over half of it",
       line(16, [&](int i) { return std::pair{i <= 10 ? 1 + 0.4 * i : 5 - 0.4 * (i - 10), 3.0}; }), {}, {0, 10, 15}, 2},
      {"a corner between two straight legs",
       line(31, [&](int i) { return i <= 16 ? std::pair{1.0, 0.5 + 0.25 * i} : std::pair{1 + 0.5 * (i - 16), 4.5}; }),
       {}, {0, 16, 30}, 2},
      // Both ends of that joint stay square: the bands either side of it
      // are kept, the runs before and after become chords.
      {"a joint without its disc", line(21, [&](int i) { return std::pair{1 + 0.4 * i, 2.0}; }), {10},
       {0, 9, 10, 11, 20}, 2}};
  const auto table = Table(Points(1, DomeHeight));
  const TReachPassStyle style{0, false, false, kBase};
  for (const TLineCase& c : cases) {
    const TPathPieces pieces = ChainPieces(c.points, AllIndices(c.points), c.noDisc);
    const TPathPieces expected = c.chords.empty() ? pieces : ChainPieces(c.points, c.chords, c.noDisc);
    for (const bool floatCells : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (floatCells ? ", float cells" : ", 16-bit"));
      TReliefGrid merged = Grid(floatCells), reference = merged;
      const long before = ReachPassBandRunsMerged();
      EXPECT_TRUE(StampPiecesInOnePass({&merged, floatCells}, *table, style, pieces, 0));
      EXPECT_EQ(ReachPassBandRunsMerged() - before, c.runs);
      EXPECT_TRUE(path_reach_pass_reference::ReferenceStampPiecesInOnePass({&reference, floatCells}, *table, style,
                                                                            expected, 0));
      EXPECT_EQ(merged.rows16, reference.rows16);
      EXPECT_EQ(merged.rowsFloat, reference.rowsFloat);
      int set = 0;
      for (int row = 0; row < kRows; ++row)
        for (int col = 0; col < kCols; ++col) set += !std::isnan(Height(merged, row, col));
      EXPECT_GT(set, 500);
    }
  }
}

TEST_F(PathReachPass, BandEndsFarBeyondTheReliefAreNotSortedForItsDiscs) {
  // A pattern of square-ended bands far beyond the relief (as a masonry
  // over a large contour gives) beside bands, short segments' discs and
  // handed-over ends over it: the bytes of the pass that keeps every end,
  // and only the ends over the relief kept for its whole discs (the pass
  // sorted nine keys for every end of every part).
  const auto table = Table(Points(1, DomeHeight));
  const TReachPassStyle style{0, false, false, kBase, false, false};
  auto at = [](double x, double y) { return TVectorRecord{kRecLinePoint, float(x), float(y), 0}; };
  TPathPieces pieces;
  long nearEnds = 0;
  // Over the relief (10 x 6 mm): square-ended bands, a disc at each end's
  // side within two radii, and two ends handed over by a streamed walk.
  for (int i = 0; i < 6; ++i) {
    const TVectorRecord a = at(1 + 1.3 * i, 0.5 + 0.8 * i), b = at(2.5 + 1.1 * i, 1.5 + 0.7 * i);
    pieces.pieces.push_back({a, b, true});
    pieces.pieces.push_back({at(b.x + 0.6, b.y - 0.3), at(b.x + 0.6, b.y - 0.3), false});
    nearEnds += 2;
  }
  pieces.holes = {at(4, 3), at(-0.5, 6.5)};
  nearEnds += 2;
  // Courses and joints from 60 mm beyond the relief to 2 m, with discs and
  // handed-over ends among them.
  for (int course = 0; course < 200; ++course)
    for (int joint = 0; joint < 100; ++joint) {
      const double x = 70 + 20 * joint, y = -1000 + 10 * course;
      pieces.pieces.push_back({at(x, y), at(x + 20, y), true});
      pieces.pieces.push_back({at(x, y), at(x, y - 10), true});
      if (joint % 10 == 0) pieces.pieces.push_back({at(x + 0.5, y), at(x + 0.5, y), false});
      if (joint % 25 == 0) pieces.holes.push_back(at(-x, y));
    }
  for (const bool floatCells : {false, true}) {
    SCOPED_TRACE(floatCells ? "float" : "16-bit");
    TReliefGrid now = Grid(floatCells), reference = now;
    const long before = ReachPassHolesKept();
    EXPECT_TRUE(StampPiecesInOnePass({&now, floatCells}, *table, style, pieces, 0));
    EXPECT_EQ(ReachPassHolesKept() - before, nearEnds);
    EXPECT_TRUE(
        path_reach_pass_reference::ReferenceStampPiecesInOnePass({&reference, floatCells}, *table, style, pieces, 0));
    EXPECT_EQ(now.rows16, reference.rows16);
    EXPECT_EQ(now.rowsFloat, reference.rowsFloat);
    int set = 0;
    for (int row = 0; row < kRows; ++row)
      for (int col = 0; col < kCols; ++col) set += !std::isnan(Height(now, row, col));
    EXPECT_GT(set, 1000);
  }
}

}  // namespace

}  // namespace path_reach_pass_test

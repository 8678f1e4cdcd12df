// The nearest of a walk of segments to a point, as the generators that
// rise from the contour edge measure it: a segment runs from a to b (a ==
// b: the point b); its distance is the perpendicular one when the foot of
// the perpendicular lies on it, else the distance to b, and its height is
// taken at the same place (linear from a.z to b.z). The first segment of
// the walk with the least distance wins (strictly nearer replaces).
//
// Segment grids (paths/segment_grid) at reaches growing fourfold from one
// cell answer a query: a nearest found at a level nearer than its reach is
// final (every segment with a nearer point is among that level's
// candidates, in walk order); otherwise the next level, and past the last
// the whole walk. Indexed and walked queries give the same result.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "model/relief_header.h"
#include "model/vector_records.h"
#include "paths/segment_grid.h"

struct TNearestSegment {
  double ax, ay, az, bx, by, bz;
};

struct TNearestHit {
  double square = HUGE_VAL;  // squared distance
  double z = 0;              // height at the nearest place
};

// The squared distance and height of one segment as the walk takes them.
TNearestHit MeasureNearestSegment(const TNearestSegment& s, double qx, double qy);

class TNearestSegments {
 public:
  std::vector<TNearestSegment> segments;

  // Builds the grid levels over the segments for reaches from cell up to
  // the box (width x height) the queries lie in. Levels whose grid would
  // exceed the grid's cell limit are left out (a far-flung point would
  // make every level a full-size grid), but the widest is kept when none
  // fits.
  void Index(double cell, double width, double height);
  // The nearest segment's hit below bound through the grid levels.
  TNearestHit Nearest(double qx, double qy, double bound) const;
  // The same by walking segments [from, to).
  TNearestHit WalkRange(size_t from, size_t to, double qx, double qy, double bound) const;
  // The nearest segment's hit below bound through the grid levels, with
  // its index (-1: none below bound).
  TNearestHit NearestIndexed(double qx, double qy, double bound, int32_t& index) const;
  // The segments that may lie within radius of (x, y), ascending: a grid
  // level's candidates, or every segment when no level reaches that far.
  void AppendWithin(double qx, double qy, double radius, std::vector<int32_t>& out) const;
  bool Indexed() const { return !levels_.empty(); }

 private:
  void AddLevel(const std::vector<TGridSegment>& grid, double reach);
  std::vector<std::unique_ptr<TSegmentGrid>> levels_;
  std::vector<double> reaches_;
};

// The exact distance of (qx, qy) to the segment, its foot kept on it: never
// more than what MeasureNearestSegment gives, and it changes by no more
// than the point moves.
double SegmentDistance(const TNearestSegment& s, double qx, double qy);

// Where the points of a scan lie (their box; empty as made).
struct TScanBox {
  double minX = HUGE_VAL, minY = HUGE_VAL, maxX = -HUGE_VAL, maxY = -HUGE_VAL;
  void Add(double x, double y) {
    minX = std::fmin(minX, x), minY = std::fmin(minY, y), maxX = std::fmax(maxX, x), maxY = std::fmax(maxY, y);
  }
};
// The box of a relief's cell centres, a cell around.
TScanBox ReliefScanBox(const TReliefHeader& h);

// Nearest-segment queries of a scan over cells (row by row), with exactly
// the result of the walk. The plane is cut into squares (blocks) of 128
// cells, halved level by level down to 2 cells. A block keeps, ascending,
// the segments that may be the nearest for some point in it: with c its
// centre, rho its half diagonal and U the most the nearest segment of c
// can measure anywhere in the block, a segment farther than U + rho from
// c measures more than U everywhere in it. The top level takes them from
// the grids, every other from its parent's list; a point walks the list of
// its smallest block, so a cell deep inside a many-sided contour measures
// a few dozen segments instead of every one at nearly its distance. Each
// level keeps the blocks of two block rows over the box the points lie in
// (a point outside it is answered by the walk).
class TNearestScan {
 public:
  TNearestScan(const TNearestSegments& walk, double cell, const TScanBox& box);
  // As walk.Nearest and walk.WalkRange over every segment; index (when
  // asked) the segment found, -1 when none lies below bound.
  TNearestHit Nearest(double qx, double qy, double bound, int32_t* index = nullptr);
  // For the block of the given level (0: the top) holding (qx, qy): the
  // least and most that the nearest segment can measure (not squared) at
  // any point in it (0 and infinity outside the box). False when the walk
  // has no segment.
  bool DistanceRange(int level, double qx, double qy, double& least, double& most);
  // The side of a level's blocks (0 when the cell was no size).
  double BlockSide(int level) const { return levels_[level].side; }
  static constexpr int kLevels = 7;  // blocks of 128, 64, ..., 2 cells

 private:
  struct TBlock {
    std::vector<int32_t> list;
    double least = 0, most = HUGE_VAL;
    bool all = false;  // every segment (none measurable from the centre)
  };
  struct TBlockRow {
    int64_t row = INT64_MIN;
    std::vector<TBlock> blocks;  // by column from firstColumn
    std::vector<uint8_t> built;
  };
  struct TLevel {
    double side = 0;
    int64_t firstColumn = 0, columns = 0;
    TBlockRow rows[2];  // a block row at [row & 1]
  };
  // The block holding the point, null outside the box.
  const TBlock* BlockAt(int level, double qx, double qy);
  void BuildBlock(int level, int64_t bx, int64_t by, TBlock& block);
  const TNearestSegments& walk_;
  TLevel levels_[kLevels];
  double minY_ = 0, maxY_ = 0;
  std::vector<int32_t> gathered_;
};

// The contour segments of loaded records (starts of type 11, points of
// type 10): every line point with the record before it; records that are
// no numbers are left out.
void AppendContourSegments(TNearestSegments& walk, const std::vector<TVectorRecord>& records, size_t count);

// The box of every segment end: false when there is none.
bool NearestSegmentsBox(const TNearestSegments& walk, double& minX, double& minY, double& maxX, double& maxY);

// Whether the walk measures as the distance to its segments' union: every
// run of joined segments (each starting where the one before ends) a point
// or closed, so that each segment's start is another's end.
bool NearestSegmentsChained(const TNearestSegments& walk);

// The nearest segment of every cell centre of a lattice, found once for the
// whole lattice as a distance transform finds its distances: a cell within
// kFieldSeedCells of a segment measures every segment that near (in walk
// order), and, when segments lie beyond the lattice, the border cells ask
// the grids (those segments reach in from there); every other cell takes
// the nearest of the segments its neighbours carry, re-measured exactly at
// its centre, in four raster passes (one from each corner). A point asked
// measures the segments of its cell and the eight around it, and walks on
// along the walk from the nearest of them while the next or the one before
// is nearer (along a many-sided curve the cells can miss the nearest by
// one). Where several segments lie at nearly one distance the one found
// can be another than the walk's: it measures at most kFieldTolerance
// cells more (measured on the tests' shapes; mostly the very same).
class TNearestField {
 public:
  static constexpr double kFieldSeedCells = 1;
  static constexpr double kFieldTolerance = 0.03;
  static constexpr int64_t kFieldCellMax = int64_t(1) << 24;  // 8 bytes a cell: 128 MB at most

  // The lattice of columns x rows centres from (x0, y0) at steps (sx, sy),
  // both above 0; false (and the field empty) when it would hold no cell or
  // more than kFieldCellMax, or the walk has no segment or is not chained
  // (its measure is then no distance the passes could carry). A walk with
  // segments beyond the lattice is indexed first (walk.Index with cell).
  bool Build(TNearestSegments& walk, double cell, double x0, double y0, double sx, double sy, int64_t columns,
             int64_t rows);
  // At (qx, qy): the nearest segment found as said above, measured there
  // (of equal ones the earliest), and its index. False outside the lattice
  // or when the field is empty.
  bool Nearest(double qx, double qy, TNearestHit& hit, int32_t& index) const;
  // The distances the field gives within radius of (qx, qy), from its
  // distance at the lattice point nearest to it, the radius widened by that
  // point's distance (as the exact distance changes by no more than a
  // point moves; the field's own may stray by its tolerance). False when
  // the field is empty.
  bool DistanceRange(double qx, double qy, double radius, double& least, double& most) const;

 private:
  void Seed(const TNearestSegments& walk, bool border);
  void Offer(int64_t cell, int32_t k, double x, double y);
  void Pass(int dx, int dy);
  // A lattice point's nearest segment so far (-1: none) and its squared distance.
  struct TFieldCell {
    int32_t index;
    float square;
  };
  struct TFreeLargePages {
    void operator()(TFieldCell* cells) const;
  };
  const TNearestSegments* walk_ = nullptr;
  double x0_ = 0, y0_ = 0, sx_ = 1, sy_ = 1;
  int64_t columns_ = 0, rows_ = 0;
  // On large pages: a fresh lattice of some 10 MB then costs a few page
  // faults instead of thousands, every build.
  std::unique_ptr<TFieldCell[], TFreeLargePages> cells_;
};

// Nearest-segment queries of cells asked row by row over a relief: from
// the field over the relief's cells around the box the cells lie in (within
// its tolerance of the walk's result), and outside its lattice or without
// a field from the scan, which gives the walk's own result (the walk is
// indexed then when it is not yet).
class TNearestCells {
 public:
  // cell: the scan's block size, box: where its points lie; relief: the
  // lattice of the field (null: none) over its cells within cells.
  TNearestCells(TNearestSegments& walk, double cell, const TScanBox& box, const TReliefHeader* relief,
                const TScanBox& cells);
  TNearestHit Nearest(double qx, double qy, double bound, int32_t* index = nullptr);
  // The field's answer (no bound) where it gives one: false outside its
  // lattice and without a field.
  bool FieldNearest(double qx, double qy, TNearestHit& hit, int32_t& index) const {
    return field_.Nearest(qx, qy, hit, index);
  }
  bool FieldDistanceRange(double qx, double qy, double radius, double& least, double& most) const {
    return field_.DistanceRange(qx, qy, radius, least, most);
  }
  TNearestScan& Scan() { return scan_; }

 private:
  TNearestScan scan_;
  TNearestField field_;
};

// The nearest of a walk of segments, plain and through segment grids.
// Sections: the measure; the scan; the field; cells over a relief.
#include "relief/operations/nearest_segments.h"

#include <algorithm>

#include "platform/large_pages.h"

namespace {

// From a cell of 1 and a spread of 100 the reaches run 1, 4, 16, 64, 256; the next, 1024, is past
// 4 * 100 and ends the climb.
constexpr double kNearestReachGrowth = 4;
constexpr int kNearestReachLevels = 8;
constexpr double kNearestWithinMargin = 1.001;  // a level's reach beyond the radius asked
// A block's half diagonal, a hair more than the square's own.
constexpr double kScanHalfDiagonal = 0.70710678118654752 * (1 + 1e-6);
constexpr double kScanSlack = 1e-9;               // of the sizes involved: rounding
constexpr double kScanFootMargin = 1e-6;          // of a segment's run: a foot kept clear of its ends
// Shifted right once per level, down to 128 >> 6 = 2. Below 64 that last shift would give 0, and
// the scan would then make no columns.
constexpr int kScanTopCells = 128;
constexpr double kScanColumnsMax = 1 << 20;       // a box wider than this many small blocks: the walk answers

}  // namespace

// The parameter f places the foot along a to b. For a = (0, 0, 0), b = (10, 0, 5) and the point
// (4, 3), f is 0.4, the square 9 and the height 2. For (-1, 0), f is -0.1 and the answer comes
// from b: square 121, height 5, though a is only 1 away. In a chained walk the neighbour ending at
// a covers that place.
TNearestHit MeasureNearestSegment(const TNearestSegment& s, double qx, double qy) {
  const double vx = s.bx - s.ax, vy = s.by - s.ay, vv = vx * vx + vy * vy;
  // A segment of no length would divide by zero here; it falls through to the distance to b.
  if (vv > 0) {
    const double f = ((qx - s.ax) * vx + (qy - s.ay) * vy) / vv;
    if (f >= 0 && f <= 1) {
      const double fx = s.ax + f * vx - qx, fy = s.ay + f * vy - qy;
      return {fx * fx + fy * fy, s.az + f * (s.bz - s.az)};
    }
  }
  const double dx = s.bx - qx, dy = s.by - qy;
  return {dx * dx + dy * dy, s.bz};
}

// The grids are built from a copy of the ends as they are now, so segments added or moved
// afterwards need another Index before they are found through the levels.
void TNearestSegments::Index(double cell, double width, double height) {
  levels_.clear();
  reaches_.clear();
  const double spread = std::hypot(width, height);
  // Written as !(cell > 0) so that a NaN is refused as well. Without levels the queries still
  // answer, by walking all segments.
  if (segments.empty() || !(cell > 0) || !std::isfinite(spread) || !std::isfinite(cell)) return;
  std::vector<TGridSegment> grid;
  grid.reserve(segments.size());
  for (const TNearestSegment& s : segments) grid.push_back({s.ax, s.ay, s.bx, s.by});
  double reach = cell, widest = 0;
  for (int level = 0; level < kNearestReachLevels && reach < spread * kNearestReachGrowth; ++level) {
    widest = reach;
    // Counted in doubles, since a tiny reach over a huge box would overflow an integer product.
    if ((width / reach + 1) * (height / reach + 1) <= double(kSegmentGridCellMax)) AddLevel(grid, reach);
    reach *= kNearestReachGrowth;
  }
  if (levels_.empty() && widest > 0) AddLevel(grid, widest);
}

// levels_ and reaches_ grow together, so one index serves both, and Index calls this with growing
// reaches. The queries depend on that order: they take the first level that reaches far enough.
void TNearestSegments::AddLevel(const std::vector<TGridSegment>& grid, double reach) {
  levels_.push_back(std::make_unique<TSegmentGrid>());
  levels_.back()->Build(grid, reach);
  reaches_.push_back(reach);
}

TNearestHit TNearestSegments::Nearest(double qx, double qy, double bound) const {
  int32_t index = -1;
  return NearestIndexed(qx, qy, bound, index);
}

TNearestHit TNearestSegments::NearestIndexed(double qx, double qy, double bound, int32_t& index) const {
  for (size_t level = 0; level < levels_.size(); ++level) {
    // Each level starts afresh from bound: a hit from a smaller reach was not final, and measuring
    // again in candidate order keeps the earliest of equal segments.
    TNearestHit best{bound, 0};
    index = -1;
    for (const int32_t k : levels_[level]->Candidates(qx, qy)) {
      const TNearestHit h = MeasureNearestSegment(segments[size_t(k)], qx, qy);
      if (h.square < best.square) best = h, index = k;
    }
    // best.square starts at bound, so a small bound also ends the search early. With bound 4 and
    // reach 3, 4 < 9 returns index -1 when no candidate is nearer, without trying wider levels.
    if (best.square < reaches_[level] * reaches_[level]) return best;
  }
  TNearestHit best{bound, 0};
  index = -1;
  for (size_t k = 0; k < segments.size(); ++k) {
    const TNearestHit h = MeasureNearestSegment(segments[k], qx, qy);
    if (h.square < best.square) best = h, index = int32_t(k);
  }
  return best;
}

// Appends to out without clearing it, and does not filter by distance: candidates farther than
// radius may be among them. BuildBlock measures them itself.
void TNearestSegments::AppendWithin(double qx, double qy, double radius, std::vector<int32_t>& out) const {
  for (size_t level = 0; level < levels_.size(); ++level)
    if (reaches_[level] > radius * kNearestWithinMargin) {
      const std::vector<int32_t>& c = levels_[level]->Candidates(qx, qy);
      out.insert(out.end(), c.begin(), c.end());
      return;
    }
  for (size_t k = 0; k < segments.size(); ++k) out.push_back(int32_t(k));
}

// An upper limit past the end is cut to the size, and an empty range gives back bound with height
// 0.
TNearestHit TNearestSegments::WalkRange(size_t from, size_t to, double qx, double qy, double bound) const {
  TNearestHit best{bound, 0};
  to = std::min(to, segments.size());
  for (size_t k = from; k < to; ++k) {
    const TNearestHit h = MeasureNearestSegment(segments[k], qx, qy);
    if (h.square < best.square) best = h;
  }
  return best;
}

void AppendContourSegments(TNearestSegments& walk, const std::vector<TVectorRecord>& records, size_t count) {
  count = std::min(count, records.size());
  walk.segments.reserve(walk.segments.size() + count);
  // Starts at 1 because a segment needs the record before it. Start, point, point, start, point
  // gives three segments: 0-1, 1-2 and 3-4. The second start makes none, so separate contours stay
  // unjoined.
  for (size_t i = 1; i < count; ++i) {
    const TVectorRecord& b = records[i];
    if (b.type != kRecLinePoint) continue;
    const TVectorRecord& a = records[i - 1];
    if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y)) continue;
    walk.segments.push_back({a.x, a.y, 0, b.x, b.y, 0});
  }
}

// With no segments the box comes back inverted (infinite minima above the maxima), so callers have
// to look at the result before taking a width from it.
bool NearestSegmentsBox(const TNearestSegments& walk, double& minX, double& minY, double& maxX, double& maxY) {
  minX = minY = HUGE_VAL;
  maxX = maxY = -HUGE_VAL;
  for (const TNearestSegment& s : walk.segments) {
    minX = std::min({minX, s.ax, s.bx}), maxX = std::max({maxX, s.ax, s.bx});
    minY = std::min({minY, s.ay, s.by}), maxY = std::max({maxY, s.ay, s.by});
  }
  return !walk.segments.empty();
}

namespace {

// A length for the bounds, which carry slack for its rounding (hypot's care is slow).
double ScanLength(double x, double y) { return std::sqrt(x * x + y * y); }

}  // namespace

// Unlike MeasureNearestSegment this falls back to the nearer of both ends. For the segment (0, 0)
// to (10, 0) and the point (-1, 0) it gives 1, not 11. The block bounds need a distance without
// such jumps.
double SegmentDistance(const TNearestSegment& s, double qx, double qy) {
  const double vx = s.bx - s.ax, vy = s.by - s.ay, vv = vx * vx + vy * vy;
  if (vv > 0) {
    const double f = ((qx - s.ax) * vx + (qy - s.ay) * vy) / vv;
    if (f >= 0 && f <= 1) return ScanLength(s.ax + f * vx - qx, s.ay + f * vy - qy);
  }
  return std::min(ScanLength(s.ax - qx, s.ay - qy), ScanLength(s.bx - qx, s.by - qy));
}

// With origin 0, step 10 and 5 cells per row, the centres lie at 0 to 40 and the box runs from -10
// to 60.
TScanBox ReliefScanBox(const TReliefHeader& h) {
  TScanBox box;
  const double sx = std::fabs(double(h.stepX)), sy = std::fabs(double(h.stepY));
  box.Add(double(h.originX) - sx, double(h.originY) - sy);
  box.Add(double(h.originX) + (double(h.cellsPerRow) + 1) * h.stepX, double(h.originY) + (double(h.rows) + 1) * h.stepY);
  return box;
}

// --- the scan ----------------------------------------------------------------------------------

TNearestScan::TNearestScan(const TNearestSegments& walk, double cell, const TScanBox& box) : walk_(walk) {
  // A cell that is no positive number becomes 0, which fails the fit test below and leaves the
  // scan to the plain walk. The walk is held by reference and its grids are first asked when a top
  // block is built, so it must outlive the scan but may be indexed after this constructor.
  const double base = std::isfinite(cell) && cell > 0 ? cell : 0;
  const double finest = base * double(kScanTopCells >> (kLevels - 1));
  // The width bounds the memory, as blocks are stored by column. Height needs no such limit, since
  // two block rows are held per level. The limits on the coordinates keep the block numbers small
  // enough to be exact in a double and to fit an int64_t.
  const bool fits = finest > 0 && std::isfinite(box.minX) && std::isfinite(box.maxX) && std::isfinite(box.minY) &&
                    std::isfinite(box.maxY) && box.minX <= box.maxX && box.minY <= box.maxY &&
                    (box.maxX - box.minX) / finest < kScanColumnsMax &&
                    std::fabs(box.minX) / finest < kScanColumnsMax * 16 &&
                    std::fabs(box.maxX) / finest < kScanColumnsMax * 16 &&
                    std::fabs(box.minY) / finest < kScanColumnsMax * 16 &&
                    std::fabs(box.maxY) / finest < kScanColumnsMax * 16;
  if (!fits) return;  // every level without columns: the walk answers
  // Each level reaches a top block beyond the box, so that the centre of
  // any block in it lies within its parent level's columns.
  const double top = base * kScanTopCells;
  minY_ = box.minY - top, maxY_ = box.maxY + top;
  for (int level = 0; level < kLevels; ++level) {
    TLevel& l = levels_[level];
    l.side = base * double(kScanTopCells >> level);
    l.firstColumn = int64_t(std::floor((box.minX - top) / l.side));
    // With cell 1 and a box from 0 to 100, top is 128: level 0 has columns -1 to 1, three of them,
    // and the finest level, side 2, has -64 to 114, which makes 179.
    l.columns = int64_t(std::floor((box.maxX + top) / l.side)) - l.firstColumn + 1;
    for (TBlockRow& r : l.rows) {
      r.blocks.resize(size_t(l.columns));
      r.built.assign(size_t(l.columns), 0);
    }
  }
}

// Builds blocks on demand, asking coarser levels through BuildBlock. The pointer holds until
// another row of the same parity takes over its slot, so it should be used before further queries
// on the scan.
const TNearestScan::TBlock* TNearestScan::BlockAt(int level, double qx, double qy) {
  TLevel& l = levels_[level];
  // The negated comparison turns away a NaN as well as a point above or below the box.
  if (l.columns == 0 || !(qy >= minY_ && qy <= maxY_)) return nullptr;
  const double column = std::floor(qx / l.side) - double(l.firstColumn);
  if (!(column >= 0 && column < double(l.columns))) return nullptr;
  const int64_t by = int64_t(std::floor(qy / l.side)), c = int64_t(column);
  // Neighbouring block rows differ in parity and so sit in different slots. Going from row 6 to 7
  // keeps 6; row 8 then replaces it. Jumping about between rows stays correct but rebuilds blocks.
  TBlockRow& r = l.rows[by & 1];
  if (r.row != by) {
    // Only the flags are cleared. The old blocks keep their list storage, and BuildBlock
    // overwrites their contents before they are used again.
    std::fill(r.built.begin(), r.built.end(), 0);
    r.row = by;
  }
  TBlock& block = r.blocks[size_t(c)];
  if (r.built[size_t(c)] == 0) {
    // The recursion goes to the level above and touches that level's rows alone, so the references
    // r and block stay valid through it.
    BuildBlock(level, c + l.firstColumn, by, block);
    r.built[size_t(c)] = 1;
  }
  return &block;
}

namespace {

// The most the segment can measure anywhere within rho of (cx, cy), where
// it measures d: its end b's distance plus rho, or d plus rho while the
// foot of every such point stays on it.
double MostWithin(const TNearestSegment& s, double cx, double cy, double d, double rho) {
  // Take the segment (0, 0) to (10, 0) and rho 1. From (5, 3), f is 0.5 and run 0.1, so the foot
  // stays on it and the most is 3 + 1 = 4. From (0.5, 3), f - run is -0.05: some point may fall
  // before a and measure to b, so the most is about 9.96 + 1 = 10.96.
  double most = std::max(d, ScanLength(s.bx - cx, s.by - cy)) + rho;
  const double vx = s.bx - s.ax, vy = s.by - s.ay, vv = vx * vx + vy * vy;
  if (vv > 0) {
    const double f = ((cx - s.ax) * vx + (cy - s.ay) * vy) / vv, run = rho / std::sqrt(vv);
    if (f - run > kScanFootMargin && f + run < 1 - kScanFootMargin) most = d + rho;
  }
  return most;
}

}  // namespace

// Finds the nearest segment of the centre, bounds what it can measure in the block, then keeps the
// segments close enough to beat that bound somewhere in it.
void TNearestScan::BuildBlock(int level, int64_t bx, int64_t by, TBlock& block) {
  const double side = levels_[level].side;
  const double cx = (double(bx) + 0.5) * side, cy = (double(by) + 0.5) * side, rho = side * kScanHalfDiagonal;
  const std::vector<TNearestSegment>& segments = walk_.segments;
  block.all = false;
  // The child's centre lies inside its parent, and the parent's list already serves every point of
  // the parent, so filtering that list loses nothing for the child.
  const TBlock* parent = level > 0 ? BlockAt(level - 1, cx, cy) : nullptr;
  if ((level > 0 && parent == nullptr) || (parent != nullptr && parent->all)) {
    block.all = true;  // no parent to take from (not met: the box reaches beyond every block)
    return;
  }
  int32_t index = -1;
  TNearestHit hit;
  if (parent == nullptr) {
    hit = walk_.NearestIndexed(cx, cy, HUGE_VAL, index);
  } else {
    for (const int32_t k : parent->list) {
      const TNearestHit h = MeasureNearestSegment(segments[size_t(k)], cx, cy);
      // Lists are ascending, so the strict comparison keeps the earliest of equal segments, as the
      // walk does.
      if (h.square < hit.square) hit = h, index = k;
    }
  }
  if (index < 0 || !std::isfinite(hit.square)) {
    block.all = true;  // nothing measurable from the centre: every segment stays
    return;
  }
  // Rounding errors grow with the coordinates, not just with the distances, so the slack scales
  // with the centre's position. It widens the bounds and can keep a segment too many rather than
  // drop one that is needed.
  const double slack = kScanSlack * (std::fabs(cx) + std::fabs(cy) + side);
  const double most = MostWithin(segments[size_t(index)], cx, cy, std::sqrt(hit.square), rho) * (1 + kScanSlack) + slack;
  // For side 2, rho is about 1.414. A nearest segment at distance 3 whose foot stays on it gives
  // most 4.414 and radius 5.828, before the slack.
  const double radius = (most + rho) * (1 + kScanSlack) + slack;
  gathered_.clear();
  // gathered_ is scratch space shared by all blocks. It is filled after the parent lookup, so no
  // nested build can overwrite it while source refers to it.
  if (parent == nullptr) walk_.AppendWithin(cx, cy, radius, gathered_);
  const std::vector<int32_t>& source = parent == nullptr ? gathered_ : parent->list;
  double least = HUGE_VAL;
  block.list.clear();
  for (const int32_t k : source) {
    // SegmentDistance, not the walk's measure: a segment whose foot falls before a measures far to
    // b from the centre, yet may be the nearest from another point of the block.
    const double d = SegmentDistance(segments[size_t(k)], cx, cy);
    if (!(d <= radius)) continue;
    block.list.push_back(k);
    least = std::min(least, d);
  }
  block.most = most;
  // No listed segment can come nearer than its distance from the centre less rho. With least 3 and
  // rho 1.414 that is 1.586; when the centre is closer than rho the bound is 0.
  block.least = std::max(0.0, (least - rho) * (1 - kScanSlack) - slack);
}

// The list of the finest block replaces the whole walk where there is one. Both go through the
// same measure in ascending order, so ties and the bound come out alike.
TNearestHit TNearestScan::Nearest(double qx, double qy, double bound, int32_t* index) {
  TNearestHit best{bound, 0};
  int32_t found = -1;
  auto measure = [&](int32_t k) {
    const TNearestHit h = MeasureNearestSegment(walk_.segments[size_t(k)], qx, qy);
    if (h.square < best.square) best = h, found = k;
  };
  const TBlock* block = walk_.segments.empty() ? nullptr : BlockAt(kLevels - 1, qx, qy);
  if (block == nullptr || block->all) {
    for (size_t k = 0; k < walk_.segments.size(); ++k) measure(int32_t(k));
  } else {
    for (const int32_t k : block->list) measure(k);
  }
  if (index != nullptr) *index = found;
  return best;
}

bool TNearestScan::DistanceRange(int level, double qx, double qy, double& least, double& most) {
  // Set before the lookup, so a point outside the box, or a block that keeps all segments, still
  // returns true with the widest range. A level out of range is clamped to the nearest one.
  least = 0, most = HUGE_VAL;
  if (walk_.segments.empty()) return false;
  const TBlock* block = BlockAt(std::clamp(level, 0, kLevels - 1), qx, qy);
  if (block != nullptr && !block->all) least = block->least, most = block->most;
  return true;
}

// --- the field ---------------------------------------------------------------------------------

bool NearestSegmentsChained(const TNearestSegments& walk) {
  const std::vector<TNearestSegment>& w = walk.segments;
  size_t first = 0;  // the first segment of the run of joined ones
  // A run that opens with a point segment has its start covered by that segment's own b. A to B to
  // C alone is refused, since nothing ends at A; A to A, A to B, B to C passes, and so does a
  // closed triangle.
  auto covered = [&](size_t k) { return w[k].ax == w[k].bx && w[k].ay == w[k].by; };
  for (size_t k = 0; k < w.size(); ++k) {
    const bool joined = k > 0 && w[k].ax == w[k - 1].bx && w[k].ay == w[k - 1].by;
    if (!joined) first = k;
    const bool last = k + 1 == w.size() || !(w[k + 1].ax == w[k].bx && w[k + 1].ay == w[k].by);
    if (last && !covered(first) && !(w[first].ax == w[k].bx && w[first].ay == w[k].by)) return false;
  }
  return true;
}

// The cells come from the platform's large page allocator, so the unique_ptr has to hand them back
// to its matching release instead of delete[].
void TNearestField::TFreeLargePages::operator()(TFieldCell* cells) const { plat::FreeLargePageMemory(cells); }

bool TNearestField::Build(TNearestSegments& walk, double cell, double x0, double y0, double sx, double sy,
                          int64_t columns, int64_t rows) {
  walk_ = &walk;
  // columns_ of 0 marks the field as empty. It is cleared first and set again only after the
  // allocation, so a refused build leaves the queries answering false instead of reading an old
  // lattice. The walk is kept by pointer and must outlive the field with its segments unchanged.
  columns_ = rows_ = 0;
  cells_.reset();
  // Dividing the limit by rows avoids the overflow that columns * rows could have; rows > 0 is
  // tested before it. For 4096 rows, up to 4096 columns pass.
  const bool fits = !walk.segments.empty() && std::isfinite(x0) && std::isfinite(y0) && std::isfinite(sx) &&
                    std::isfinite(sy) && sx > 0 && sy > 0 && columns > 0 && rows > 0 &&
                    columns <= kFieldCellMax / rows;
  if (!fits || !NearestSegmentsChained(walk)) return false;
  cells_.reset(static_cast<TFieldCell*>(plat::AllocateLargePageMemory(size_t(columns * rows) * sizeof(TFieldCell))));
  if (cells_ == nullptr) return false;
  x0_ = x0, y0_ = y0, sx_ = sx, sy_ = sy, columns_ = columns, rows_ = rows;
  // Segments beyond the lattice reach in through its border, which the grids answer.
  const double x1 = x0 + double(columns - 1) * sx, y1 = y0 + double(rows - 1) * sy;
  bool beyond = false;
  for (const TNearestSegment& s : walk.segments)
    beyond = beyond || !(std::min(s.ax, s.bx) >= x0 && std::max(s.ax, s.bx) <= x1 && std::min(s.ay, s.by) >= y0 &&
                         std::max(s.ay, s.by) <= y1);
  if (beyond && !walk.Indexed()) {
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    if (NearestSegmentsBox(walk, minX, minY, maxX, maxY)) walk.Index(cell, maxX - minX, maxY - minY);
  }
  // An infinite square lets the first finite offer win, and index -1 tells the passes that a cell
  // has nothing to hand on yet.
  std::fill(cells_.get(), cells_.get() + columns * rows, TFieldCell{-1, HUGE_VALF});
  Seed(walk, beyond);
  // The seeds must be in place first, as the passes only spread indices already in cells. Opposite
  // corners and both diagonals are run so that a segment can travel in all directions.
  Pass(1, 1);
  Pass(-1, -1);
  Pass(-1, 1);
  Pass(1, -1);
  return true;
}

// Replaces the cell's segment only when strictly nearer. The distance is measured afresh at this
// cell's centre, so errors do not add up as an index travels from cell to cell.
void TNearestField::Offer(int64_t cell, int32_t k, double x, double y) {
  const double square = MeasureNearestSegment(walk_->segments[size_t(k)], x, y).square;
  TFieldCell& c = cells_[size_t(cell)];
  if (square < double(c.square)) c = {k, float(square)};
}

void TNearestField::Seed(const TNearestSegments& walk, bool border) {
  auto exact = [&](int64_t i, int64_t j) {
    int32_t k = -1;
    const TNearestHit h = walk.NearestIndexed(x0_ + double(i) * sx_, y0_ + double(j) * sy_, HUGE_VAL, k);
    const size_t cell = size_t(j * columns_ + i);
    if (k >= 0) cells_[cell] = {k, float(h.square)};
  };
  if (border) {
    for (int64_t i = 0; i < columns_; ++i) exact(i, 0), exact(i, rows_ - 1);
    // The corners were answered with the first and last rows, so the side columns start at row 1
    // and stop before the last.
    for (int64_t j = 1; j + 1 < rows_; ++j) exact(0, j), exact(columns_ - 1, j);
  }
  // Each segment measured at every cell within the band around it, row by
  // row over the part of it within the band of the row.
  const double band = kFieldSeedCells * std::max(sx_, sy_);
  for (size_t n = 0; n < walk.segments.size(); ++n) {
    const TNearestSegment& s = walk.segments[n];
    if (!std::isfinite(s.ax) || !std::isfinite(s.ay) || !std::isfinite(s.bx) || !std::isfinite(s.by)) continue;
    const double vx = s.bx - s.ax, vy = s.by - s.ay;
    // A segment from y 2.3 to 4.6 on rows one apart from 0, with band 1, covers rows ceil(1.3) = 2
    // to floor(5.6) = 5.
    const double firstRow = std::ceil((std::min(s.ay, s.by) - band - y0_) / sy_),
                 lastRow = std::floor((std::max(s.ay, s.by) + band - y0_) / sy_);
    // Clamped as numbers first: a segment far from the lattice gives indices no integer holds.
    const int64_t j0 = int64_t(std::clamp(firstRow, 0.0, double(rows_))),
                  j1 = int64_t(std::clamp(lastRow, -1.0, double(rows_ - 1)));
    for (int64_t j = j0; j <= j1; ++j) {
      const double y = y0_ + double(j) * sy_;
      double t0 = 0, t1 = 1;
      if (vy != 0) {
        // The part of the segment within band of this row. From (0, 0) to (10, 10), at y 5 with
        // band 1, t runs 0.4 to 0.6, x 4 to 6, and columns 3 to 7 are offered. Without this cut a
        // slanting segment would be measured over its whole bounding box.
        t0 = (y - band - s.ay) / vy, t1 = (y + band - s.ay) / vy;
        if (t0 > t1) std::swap(t0, t1);
        t0 = std::max(t0, 0.0), t1 = std::min(t1, 1.0);
        if (t0 > t1) continue;
      }
      const double xa = s.ax + t0 * vx, xb = s.ax + t1 * vx;
      const double firstColumn = std::ceil((std::min(xa, xb) - band - x0_) / sx_),
                   lastColumn = std::floor((std::max(xa, xb) + band - x0_) / sx_);
      const int64_t i0 = int64_t(std::clamp(firstColumn, 0.0, double(columns_))),
                    i1 = int64_t(std::clamp(lastColumn, -1.0, double(columns_ - 1)));
      for (int64_t i = i0; i <= i1; ++i) Offer(j * columns_ + i, int32_t(n), x0_ + double(i) * sx_, y);
    }
  }
}

// One raster pass from a corner: rows in the direction dy, each cell in the
// direction dx, taking the segments of the four neighbours passed already.
void TNearestField::Pass(int dx, int dy) {
  const int64_t jFirst = dy > 0 ? 0 : rows_ - 1, iFirst = dx > 0 ? 0 : columns_ - 1;
  for (int64_t jn = 0; jn < rows_; ++jn) {
    const int64_t j = jFirst + dy * jn, back = j - dy;
    const bool previousRow = back >= 0 && back < rows_;
    const double y = y0_ + double(j) * sy_;
    for (int64_t in = 0; in < columns_; ++in) {
      const int64_t i = iFirst + dx * in, cell = j * columns_ + i;
      const double x = x0_ + double(i) * sx_;
      auto take = [&](int64_t ni, int64_t nj) {
        const int32_t k = cells_[size_t(nj * columns_ + ni)].index;
        // A neighbour carrying the same segment would only repeat the measurement, which is the
        // common case away from the borders between segments.
        if (k >= 0 && k != cells_[size_t(cell)].index) Offer(cell, k, x, y);
      };
      const bool before = in > 0, after = in + 1 < columns_;
      // This cell was finished a moment ago in the same pass, so an index can cross a whole row at
      // once. Changing the order of the loops would break that.
      if (before) take(i - dx, j);
      if (previousRow) {
        if (before) take(i - dx, back);
        take(i, back);
        if (after) take(i + dx, back);
      }
    }
  }
}

bool TNearestField::Nearest(double qx, double qy, TNearestHit& hit, int32_t& index) const {
  if (columns_ == 0) return false;
  // Rounds to the closest lattice point, so the field answers up to about half a step beyond its
  // border: with 10 columns at step 1 from 0, x 9.4 is taken and 9.6 refused.
  const double fi = std::nearbyint((qx - x0_) / sx_), fj = std::nearbyint((qy - y0_) / sy_);
  if (!(fi >= 0 && fi < double(columns_) && fj >= 0 && fj < double(rows_))) return false;
  const int64_t i = int64_t(fi), j = int64_t(fj);
  hit = TNearestHit{};
  index = -1;
  int32_t seen[9];
  int count = 0;
  for (int64_t nj = std::max<int64_t>(j - 1, 0); nj <= std::min(j + 1, rows_ - 1); ++nj)
    for (int64_t ni = std::max<int64_t>(i - 1, 0); ni <= std::min(i + 1, columns_ - 1); ++ni) {
      const int32_t k = cells_[size_t(nj * columns_ + ni)].index;
      // Neighbouring cells mostly share segments, so each index is measured once. Nine slots are
      // enough for the three by three cells.
      if (k < 0 || std::find(seen, seen + count, k) != seen + count) continue;
      seen[count++] = k;
      const TNearestHit h = MeasureNearestSegment(walk_->segments[size_t(k)], qx, qy);
      // Cells are visited by position, not by segment number, so equal distances need the explicit
      // index test to favour the earliest.
      if (h.square < hit.square || (h.square == hit.square && k < index)) hit = h, index = k;
    }
  if (index < 0) return false;
  const int32_t last = int32_t(walk_->segments.size()) - 1;
  for (const int32_t side : {-1, 1})
    for (int32_t k = index + side; k >= 0 && k <= last; k += side) {
      const TNearestHit h = MeasureNearestSegment(walk_->segments[size_t(k)], qx, qy);
      if (!(h.square < hit.square || (h.square == hit.square && k < index))) break;
      hit = h, index = k;
    }
  return true;
}

bool TNearestField::DistanceRange(double qx, double qy, double radius, double& least, double& most) const {
  if (columns_ == 0) return false;
  const double fi = std::nearbyint((qx - x0_) / sx_), fj = std::nearbyint((qy - y0_) / sy_);
  if (!std::isfinite(fi) || !std::isfinite(fj)) return false;
  // Clamped onto the lattice, so a point outside it still gets a range, wider by its distance to
  // the border.
  const double px = x0_ + std::clamp(fi, 0.0, double(columns_ - 1)) * sx_,
               py = y0_ + std::clamp(fj, 0.0, double(rows_ - 1)) * sy_;
  TNearestHit hit;
  int32_t index = -1;
  if (!Nearest(px, py, hit, index)) return false;
  // With distance 10 at the lattice point, the query 0.5 away from it and radius 2, reach is 2.5
  // and the range 7.5 to 12.5.
  const double reach = radius + std::hypot(px - qx, py - qy), d = std::sqrt(hit.square);
  least = std::max(0.0, d - reach), most = d + reach;
  return true;
}

// --- cells over a relief -----------------------------------------------------------------------

TNearestCells::TNearestCells(TNearestSegments& walk, double cell, const TScanBox& box, const TReliefHeader* relief,
                             const TScanBox& cells)
    : scan_(walk, cell, box) {
  bool built = false;
  if (relief != nullptr && !walk.segments.empty()) {
    const TReliefHeader& h = *relief;
    const double sx = h.stepX, sy = h.stepY;
    // The relief's cells around the box, a cell beyond it on each side.
    const double i0 = std::max(std::floor((cells.minX - h.originX) / sx) - 1, 0.0),
                 i1 = std::min(std::ceil((cells.maxX - h.originX) / sx) + 1, double(h.cellsPerRow) - 1),
                 j0 = std::max(std::floor((cells.minY - h.originY) / sy) - 1, 0.0),
                 j1 = std::min(std::ceil((cells.maxY - h.originY) / sy) + 1, double(h.rows) - 1);
    if (sx > 0 && sy > 0 && i0 <= i1 && j0 <= j1)
      built = field_.Build(walk, cell, double(h.originX) + i0 * sx, double(h.originY) + j0 * sy, sx, sy,
                           int64_t(i1 - i0) + 1, int64_t(j1 - j0) + 1);
  }
  // Without a field the scan answers all queries and needs the grids for its top blocks. With one,
  // the indexing is left to Build, which does it only when segments lie beyond the lattice; the
  // scan still answers correctly without levels.
  if (!built && !walk.Indexed()) {
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    if (NearestSegmentsBox(walk, minX, minY, maxX, maxY)) walk.Index(cell, maxX - minX, maxY - minY);
  }
}

TNearestHit TNearestCells::Nearest(double qx, double qy, double bound, int32_t* index) {
  TNearestHit hit;
  int32_t k = -1;
  if (FieldNearest(qx, qy, hit, k)) {
    // The field knows no bound, so it is applied here, and a miss takes the form the scan gives
    // it: bound as the square, height 0, index -1.
    if (!(hit.square < bound)) hit = {bound, 0}, k = -1;
    if (index != nullptr) *index = k;
    return hit;
  }
  return scan_.Nearest(qx, qy, bound, index);
}

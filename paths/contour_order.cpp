// The contour table and the nearest-first ordering.
//
// Sections: the paged table; building; the crossing test (and the clearance
// a link keeps); planning; ordering files.
#include "paths/contour_order.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include "frame/quiet_files.h"
#include "model/record_walk.h"
#include "view/curves_to_lines.h"
#include "view/world_lines.h"

// --- the paged table ----------------------------------------------------------------

namespace {

// Guards the page arithmetic: the highest index let through, 262031, is page 847, slot 308, the
// last slot there is.
bool IsContourIndex(int32_t n) { return n >= 0 && n < kMaxContours; }

// Turns an index into page and slot: n = 700 gives page 2 and slot 82 (700 - 2 * 309). The caller
// must have checked n, since the page array is indexed without a test here. The result is null
// when the page does not exist and allocate is false, or when the allocation fails. The trailing
// () zero-fills a new page, so slots not yet stored read as zero entries.
TContourEntry* EntrySlot(TContourTable& table, int32_t n, bool allocate) {
  TContourEntry*& page = table.pages[n / kContourPageEntries];
  if (page == nullptr && allocate) page = new (std::nothrow) TContourEntry[kContourPageEntries]();
  return page == nullptr ? nullptr : &page[n % kContourPageEntries];
}

// Makes entry n the current one, read from its slot (the page made first
// when allocate).
void EnterContour(TContourTable& table, int32_t n, bool allocate) {
  // current moves even when no page is found; entry then still holds the values of the index
  // before, and status is the sign of it.
  table.current = n;
  TContourEntry* slot = EntrySlot(table, n, allocate);
  if (slot != nullptr)
    table.entry = *slot;
  else
    table.status = kContourPageMissing;
}

}  // namespace

// Forgets the page pointers without deleting them, so a table that already has pages must go
// through FreeContourTable first. Status and extents keep their values.
void ResetContourTable(TContourTable& table) {
  table.current = 0;
  std::memset(&table.entry, 0, sizeof table.entry);
  for (TContourEntry*& page : table.pages) page = nullptr;
}

// The pointers are nulled as they are deleted, so a second call does nothing. The current entry
// stays readable, as it lives in the table itself.
void FreeContourTable(TContourTable& table) {
  for (TContourEntry*& page : table.pages) {
    delete[] page;
    page = nullptr;
  }
}

// Works as a write-back cache of one entry: changes made to table.entry reach their page when
// another index is selected, not before. Selecting the index that is already current therefore
// stores nothing.
void SelectContour(TContourTable& table, int32_t n) {
  if (n == table.current) return;
  if (!IsContourIndex(n)) {
    table.status = kContourPageMissing;
    return;
  }
  // The old entry must be saved before EnterContour, which overwrites table.entry.
  if (IsContourIndex(table.current)) {
    TContourEntry* slot = EntrySlot(table, table.current, true);
    if (slot != nullptr) *slot = table.entry;
  }
  EnterContour(table, n, true);
}

// Unlike SelectContour this does not save the current entry first, so changes made to it are lost.
// It suits a pure read pass over a finished table, as in OrderContoursByNearest.
void LoadContour(TContourTable& table, int32_t n) {
  if (n == table.current) return;
  if (!IsContourIndex(n)) {
    table.status = kContourPageMissing;
    return;
  }
  EnterContour(table, n, false);
}

// Writes the current entry under index n, whatever index it was loaded from; nothing is stored at
// the old index. The page must already exist, for instance from an earlier SelectContour.
void StoreContourAt(TContourTable& table, int32_t n) {
  if (!IsContourIndex(n)) {
    table.status = kContourPageMissing;
    return;
  }
  table.current = n;
  TContourEntry* slot = EntrySlot(table, n, false);
  if (slot != nullptr)
    *slot = table.entry;
  else
    table.status = kContourPageMissing;
}

// --- building ---------------------------------------------------------------------------

namespace {

constexpr float kEmptyBoxMin = 1e30f;

// The box is inside out, minimum above maximum, so the first point given to WidenBox sets both
// corners: (3, 4) yields 3, 4, 3, 4.
void EmptyBox(TContourEntry& e) {
  e.box[0] = e.box[1] = kEmptyBoxMin;
  e.box[2] = e.box[3] = -kEmptyBoxMin;
}

void WidenBox(float (&box)[4], float x, float y) {
  box[0] = std::min(box[0], x);
  box[1] = std::min(box[1], y);
  box[2] = std::max(box[2], x);
  box[3] = std::max(box[3], y);
}

uint8_t StartMarkOf(float z) {
  if (!std::isfinite(z)) return 0;
  const double mark = std::nearbyint(z);
  return mark == -5.0 ? 251 : mark == -4.0 ? 252 : 0;
}

// False means that memory ran out. An empty file, or one whose size cannot be had, gives true with
// no records, which BuildFromRecords then reports as too short.
bool ReadWholeFile(plat::TPasFile& file, std::vector<TVectorRecord>& records) {
  const int64_t size = plat::FileSize(file);
  plat::IoResult();
  records.clear();
  if (size <= 0) return true;
  try {
    records.resize(size_t(size));
  } catch (const std::bad_alloc&) {
    records.clear();
    return false;
  }
  plat::Seek(file, 0);
  plat::IoResult();
  uint32_t read = 0;
  BlockReadQuiet(file, records.data(), uint32_t(records.size()), read);
  // A short read cuts the array to what arrived; otherwise the zero-filled rest would pass for
  // records.
  records.resize(read);
  return true;
}

// A contour [e.startIndex, last] with arcs or curves ends where its last
// curve or point leaves it, and its box holds the points along its curves.
void TakeCurveExtent(const std::vector<TVectorRecord>& records, int32_t last, TContourEntry& e) {
  // last is inclusive and must not lie before e.startIndex, or the count wraps around.
  const TVectorRecord* range = records.data() + e.startIndex;
  const size_t count = size_t(last - e.startIndex) + 1;
  // Without curves the end point and box gathered record by record in BuildFromRecords are already
  // right and stay.
  if (!HoldsCurveRecords(range, int64_t(count))) return;
  const TVectorRecord end = WalkedEndPoint(range, count);
  e.endX = end.x;
  e.endY = end.y;
  // The box is widened, not rebuilt, so the points gathered earlier remain in it. The curves are
  // turned into line points first, because an arc can bulge beyond its end points.
  for (const TVectorRecord& p : DrawingRecordsAsLines(std::vector<TVectorRecord>(range, range + count)))
    if (p.type == kRecLinePoint || p.type == kRecContourStart || p.type == kRec3DPoint) WidenBox(e.box, p.x, p.y);
}

// Lists the contours of records into the table (see BuildContourTable).
void BuildFromRecords(const std::vector<TVectorRecord>& records, int32_t& last, TContourTable& table, float d) {
  QuietIoError = 0;
  last = -1;
  table.extents.minCorner = TPointRecord{kRecMinCorner, kEmptyExtentsMin, kEmptyExtentsMin};
  table.extents.maxCorner = TPointRecord{kRecMaxCorner, kEmptyExtentsMax, kEmptyExtentsMax};
  SelectContour(table, 0);
  // Entry 0 gets a defined state here, so that a file too short to hold a contour still leaves a
  // usable current entry.
  table.entry.endIndex = 0;
  table.entry.linkDistance = d;
  if (records.size() <= 3) {
    QuietIoError = 1103;
    return;
  }
  // The contour being read is collected in e, outside the table, and open tells whether e holds
  // one. Records before the first start record therefore belong to no contour.
  TContourEntry e{};
  bool open = false;
  // Closes the open contour ending at record end; false when the table is full.
  auto close = [&](int32_t end) {
    if (end > e.startIndex) TakeCurveExtent(records, end, e);
    e.middleY = (e.box[1] + e.box[3]) / 2.0f;
    // Packed corners: widened through copies.
    const float minX = table.extents.minCorner.x, minY = table.extents.minCorner.y;
    const float maxX = table.extents.maxCorner.x, maxY = table.extents.maxCorner.y;
    // The extents grow before the length test below, so a start record alone still counts in them
    // although it gets no entry.
    table.extents.minCorner.x = std::min(minX, e.box[0]);
    table.extents.minCorner.y = std::min(minY, e.box[1]);
    table.extents.maxCorner.x = std::max(maxX, e.box[2]);
    table.extents.maxCorner.y = std::max(maxY, e.box[3]);
    // Taken again at the close because a layer record inside the contour may have changed d since
    // its start; the latest value counts.
    e.linkDistance = d;
    e.endIndex = end;
    if (e.endIndex <= e.startIndex) return true;  // a start record alone is dropped
    // When the table is full, last stays at the highest index stored and the false result ends the
    // whole build.
    if (last + 1 >= kMaxContours) {
      QuietIoError = 1101;
      return false;
    }
    // Select first, then assign: SelectContour saves the previous contour into its page, and the
    // assignment would otherwise overwrite it unsaved.
    SelectContour(table, last + 1);
    table.entry = e;
    ++last;
    return true;
  };
  const int32_t count = int32_t(records.size());
  for (int32_t i = 0; i < count; ++i) {
    const TVectorRecord& r = records[size_t(i)];
    if (r.type == kRecContourStart) {
      // A new start record ends the contour before it, whose last record is i - 1. Layer records
      // in between belong to that earlier contour.
      if (open && !close(i - 1)) return;
      open = true;
      e = TContourEntry{};
      // Must follow the reset of e: a box of zeros would pull the origin into every contour's box.
      EmptyBox(e);
      e.startIndex = i;
      e.linkDistance = d;
      // The end begins at the start point, so it is defined even if nothing but layer records
      // follow.
      e.startX = e.endX = r.x;
      e.startY = e.endY = r.y;
      e.startMark = StartMarkOf(r.z);
    } else if (r.type == kRecLayer) {
      // A layer record with z = 2 sets the link distance to 2.2. One with z of 0 or below leaves
      // the distance as it was, and the end point is not moved in either case.
      if (r.z > 0.0f) d = 1.1f * r.z;
    } else if (open) {
      // For curve records this end is provisional; TakeCurveExtent replaces it when the contour is
      // closed.
      e.endX = r.x;
      e.endY = r.y;
    }
    if (open && (r.type == kRecLinePoint || r.type == kRecContourStart || r.type == kRec3DPoint))
      WidenBox(e.box, r.x, r.y);
  }
  if (open && !close(count - 1)) return;
  // Going back to entry 0 saves the last contour into its page, so a later LoadContour finds it.
  // With a single contour this does nothing: entry 0 is still current and is read from there.
  SelectContour(table, 0);
}

}  // namespace

void BuildContourTable(plat::TPasFile& file, int32_t& last, TContourTable& table, float linkDistance) {
  std::vector<TVectorRecord> records;
  if (!ReadWholeFile(file, records)) {
    // Reached when memory ran out, not for a short file. Setting last to -1 keeps callers from
    // walking a table that was never filled.
    last = -1;
    QuietIoError = 1101;
    return;
  }
  BuildFromRecords(records, last, table, linkDistance);
}

// --- crossing test and clearance ---------------------------------------------------------

namespace {

// Calls near(px, py, qx, qy) for each segment of the obstacles' contours in
// order until it gives true; true then.
template <typename TNear>
bool AnyObstacleSegment(const TVectorArray& obstacles, TNear near) {
  // A missing array or a single record holds no segment, so nothing is near.
  if (obstacles.records == nullptr || obstacles.count < 2) return false;
  // Record 0 serves as the first pen position whatever its type.
  double px = obstacles.records[0].x, py = obstacles.records[0].y;
  for (int32_t i = 1; i < obstacles.count; ++i) {
    const TVectorRecord& r = obstacles.records[i];
    if (r.type == kRecContourStart) {
      px = r.x;
      py = r.y;
      continue;
    }
    // Other record types are passed over without moving the pen, so the next segment starts at the
    // last point seen.
    if (r.type != kRecLinePoint && r.type != kRec3DPoint) continue;
    if (near(px, py, double(r.x), double(r.y))) return true;
    px = r.x;
    py = r.y;
  }
  return false;
}

// The distance of point (px, py) from the segment (ax, ay)-(bx, by).
double PointSegmentDistance(double px, double py, double ax, double ay, double bx, double by) {
  // Projects the point onto the line and clamps the foot to the segment. For point (5, 3) and
  // segment (0, 0)-(4, 0), t is 20 / 16 = 1.25, clamped to 1, so the distance is taken from the
  // end (4, 0), about 3.16. A segment of length zero gets t = 0 and counts as its start point.
  const double dx = bx - ax, dy = by - ay, length2 = dx * dx + dy * dy;
  double t = length2 > 0.0 ? ((px - ax) * dx + (py - ay) * dy) / length2 : 0.0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

}  // namespace

// Solves for the meeting point of the two lines as fractions t along the link and u along the
// obstacle. Link (0, 0)-(10, 0) and obstacle (4, -1)-(4, 3) give a denominator of 40, t = 0.4 and
// u = 0.25, a crossing.
bool LinkCrossesObstacles(const TVectorArray& obstacles, float x1, float y1, float x2, float y2) {
  const double ax = x1, ay = y1, dx = double(x2) - x1, dy = double(y2) - y1;
  return AnyObstacleSegment(obstacles, [&](double px, double py, double qx, double qy) {
    const double ex = qx - px, ey = qy - py;
    const double denominator = dx * ey - dy * ex;
    // Parallel lines count as not crossing, even when they overlap, and so does a link of length
    // zero.
    if (denominator == 0.0) return false;
    const double t = ((px - ax) * ey - (py - ay) * ex) / denominator;  // along the link
    const double u = ((px - ax) * dy - (py - ay) * dx) / denominator;  // along the obstacle
    // The slack makes a touch at an end count as a crossing. It is a fraction of the length: on a
    // link 100 long it reaches 0.1 beyond each end.
    return t >= -0.001 && t <= 1.001 && u >= -0.001 && u <= 1.001;
  });
}

bool LinkComesNearObstacles(const TVectorArray& obstacles, float x1, float y1, float x2, float y2, float clearance) {
  // Must come first: two long segments can cross while all four ends lie far from the other
  // segment, and the distance test below would then miss it.
  if (LinkCrossesObstacles(obstacles, x1, y1, x2, y2)) return true;
  // Written as a negation so that a clearance that is not a number counts as none.
  if (!(clearance > 0.0f)) return false;
  return AnyObstacleSegment(obstacles, [&](double px, double py, double qx, double qy) {
    // Segments that do not cross are nearest at one of the four ends.
    const double near = std::min({PointSegmentDistance(x1, y1, px, py, qx, qy),
                                  PointSegmentDistance(x2, y2, px, py, qx, qy),
                                  PointSegmentDistance(px, py, x1, y1, x2, y2),
                                  PointSegmentDistance(qx, qy, x1, y1, x2, y2)});
    // A link exactly at the clearance is accepted.
    return near < double(clearance);
  });
}

// --- planning -------------------------------------------------------------------------------

namespace {

// Starting value of both searches. A start that is not a finite point never compares below it and
// so is never found.
constexpr float kNoDistance = 1e20f;

// One function for both searches, so that both compute the same floats.
__attribute__((noinline)) float GapDistance(float fromX, float fromY, float toX, float toY) {
  const float dx = toX - fromX;
  const float dy = toY - fromY;
  return std::sqrt(dx * dx + dy * dy);
}

// Among equal distances the first in scan order wins.
bool Precedes(int32_t a, int32_t b, bool backward) { return backward ? a > b : a < b; }

// The plain search over all entries. It refers to the planner's used list, so marking an entry
// there is enough to take it out, whereas the grid needs Remove as well.
struct TNearestScan {
  const std::vector<TContourEntry>& entries;
  const std::vector<uint8_t>& used;
  bool backward;

  int32_t Find(float x, float y) const {
    const int32_t n = int32_t(entries.size());
    float best = kNoDistance;
    int32_t found = -1;
    for (int32_t k = 0; k < n; ++k) {
      const int32_t i = backward ? n - 1 - k : k;
      if (used[size_t(i)]) continue;
      const float d = GapDistance(x, y, entries[size_t(i)].startX, entries[size_t(i)].startY);
      // The strict comparison keeps the earlier entry of equal distances, which is the tie rule
      // that the grid must reproduce.
      if (d < best) {
        best = d;
        found = i;
      }
    }
    return found;
  }
};

// Uniform grid over the contour starts; taken entries are removed.
class TStartGrid {
 public:
  // Spreads the starts over cells of roughly one start each. The entries are held by reference and
  // must outlive the grid with their starts unchanged, since Remove works out the cell from them
  // again.
  TStartGrid(const std::vector<TContourEntry>& entries, bool backward) : entries_(entries), backward_(backward) {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool any = false;
    for (const TContourEntry& e : entries) {
      // Starts that are not finite would spoil the bounds and have no cell; they stay out of the
      // grid.
      if (!std::isfinite(e.startX) || !std::isfinite(e.startY)) continue;
      if (!any) {
        x0 = x1 = e.startX;
        y0 = y1 = e.startY;
        any = true;
      }
      x0 = std::min<double>(x0, e.startX);
      x1 = std::max<double>(x1, e.startX);
      y0 = std::min<double>(y0, e.startY);
      y1 = std::max<double>(y1, e.startY);
    }
    // The lower limit keeps the cell size above zero when the starts share one x or y.
    const double w = std::max(x1 - x0, 1e-9), h = std::max(y1 - y0, 1e-9);
    // Example: 100 starts over an area of 200 by 50 give a cell of 10, hence 20 columns and 5
    // rows. The cap of 2048 bounds the cell count for long, thin layouts.
    const double cell = std::sqrt(w * h / double(std::max<size_t>(entries.size(), 1)));
    columns_ = int32_t(std::clamp(w / std::max(cell, 1e-12), 1.0, 2048.0));
    rows_ = int32_t(std::clamp(h / std::max(cell, 1e-12), 1.0, 2048.0));
    x0_ = x0;
    y0_ = y0;
    cellW_ = w / columns_;
    cellH_ = h / rows_;
    cells_.assign(size_t(columns_) * size_t(rows_), {});
    // The place of each entry within its cell's list, -1 when it is not in the grid; this lets
    // Remove work without searching the cell.
    position_.assign(entries.size(), -1);
    for (int32_t i = 0; i < int32_t(entries.size()); ++i) {
      const TContourEntry& e = entries[size_t(i)];
      if (!std::isfinite(e.startX) || !std::isfinite(e.startY)) continue;
      std::vector<int32_t>& c = cells_[CellOf(e.startX, e.startY)];
      position_[size_t(i)] = int32_t(c.size());
      c.push_back(i);
      ++alive_;
    }
  }

  void Remove(int32_t i) {
    if (position_[size_t(i)] < 0) return;
    const TContourEntry& e = entries_[size_t(i)];
    std::vector<int32_t>& c = cells_[CellOf(e.startX, e.startY)];
    const int32_t at = position_[size_t(i)];
    // The last entry of the cell moves into the gap. The removed entry's position is cleared
    // afterwards, because when it is itself the last one the line in between writes its position
    // again.
    c[size_t(at)] = c.back();
    position_[size_t(c[size_t(at)])] = at;
    c.pop_back();
    position_[size_t(i)] = -1;
    --alive_;
  }

  // Searches the cell of the point, then square rings of cells around it, until no cell further
  // out can hold a nearer start. Gives -1 when the grid is empty or no distance compares.
  int32_t Find(float x, float y) const {
    if (alive_ == 0) return -1;
    // A point outside the grid is clamped to the nearest border cell, so the search may begin some
    // way off from it.
    const int32_t cx = Column(x), cy = Row(y);
    float best = kNoDistance;
    int32_t found = -1;
    const int32_t maxRing = std::max(columns_, rows_);
    for (int32_t r = 0; r <= maxRing; ++r) {
      const int32_t left = cx - r, right = cx + r, bottom = cy - r, top = cy + r;
      for (int32_t j = std::max(bottom, 0); j <= std::min(top, rows_ - 1); ++j) {
        const bool edgeRow = j == bottom || j == top;
        for (int32_t i = std::max(left, 0); i <= std::min(right, columns_ - 1); ++i) {
          if (!edgeRow && i != left && i != right) {
            // The loop's increment then lands on the right column, so a middle row visits just its
            // two outer cells.
            i = right - 1;  // skip the inside, searched already
            continue;
          }
          for (int32_t k : cells_[size_t(j) * size_t(columns_) + size_t(i)]) {
            const float d = GapDistance(x, y, entries_[size_t(k)].startX, entries_[size_t(k)].startY);
            // Cells are not visited in index order, so ties must be settled by index to give the
            // same order as the plain scan. The test of found keeps Precedes from being asked
            // about -1.
            if (d < best || (d == best && found >= 0 && Precedes(k, found, backward_))) {
              best = d;
              found = k;
            }
          }
        }
      }
      // Distance to the nearest cell outside the searched block.
      double bound = 1e300;
      // A side that has reached the grid's border sets no limit, as no start lies beyond it. For a
      // point outside the searched block the distance is held at 0, which keeps the search going.
      if (left > 0) bound = std::min(bound, std::max(0.0, double(x) - (x0_ + left * cellW_)));
      if (right < columns_ - 1) bound = std::min(bound, std::max(0.0, x0_ + (right + 1) * cellW_ - double(x)));
      if (bottom > 0) bound = std::min(bound, std::max(0.0, double(y) - (y0_ + bottom * cellH_)));
      if (top < rows_ - 1) bound = std::min(bound, std::max(0.0, y0_ + (top + 1) * cellH_ - double(y)));
      if (bound == 1e300) break;  // the whole grid is searched
      // Stops when the cells outside are clearly further than the best start. The margin covers
      // float rounding, so that a start at an equal distance in the next ring is not missed.
      if (found >= 0 && bound > double(best) * (1.0 + 1e-5) + 1e-6 * (cellW_ + cellH_)) break;
    }
    return found;
  }

 private:
  // Clamped before the conversion, since an out-of-range double has no valid int32_t. The largest
  // start divides to exactly columns_ or near it and belongs in the last column.
  int32_t Column(double x) const {
    const double c = std::floor((x - x0_) / cellW_);
    return int32_t(std::clamp(std::isfinite(c) ? c : 0.0, 0.0, double(columns_ - 1)));
  }
  int32_t Row(double y) const {
    const double c = std::floor((y - y0_) / cellH_);
    return int32_t(std::clamp(std::isfinite(c) ? c : 0.0, 0.0, double(rows_ - 1)));
  }
  // Insertion and removal must both use this, so that an entry is looked for in the cell where it
  // was put.
  size_t CellOf(float x, float y) const { return size_t(Row(y)) * size_t(columns_) + size_t(Column(x)); }

  const std::vector<TContourEntry>& entries_;
  bool backward_;
  double x0_ = 0, y0_ = 0, cellW_ = 1, cellH_ = 1;
  int32_t columns_ = 1, rows_ = 1;
  int32_t alive_ = 0;
  std::vector<std::vector<int32_t>> cells_;
  std::vector<int32_t> position_;
};

}  // namespace

// Each pass finds the nearest start and either takes it, linked or after a jump, or sets up a jump
// and searches again. The plan reads no file and draws nothing; the steps hold indices into
// entries.
void PlanNearestOrder(const std::vector<TContourEntry>& entries, const TVectorArray& obstacles, bool backward,
                      bool linkAlways, float tolerance, bool useIndex, std::vector<TContourStep>& steps,
                      float clearance) {
  steps.clear();
  const int32_t n = int32_t(entries.size());
  if (n == 0) return;
  std::vector<uint8_t> used(size_t(n), 0);
  TNearestScan scan{entries, used, backward};
  std::unique_ptr<TStartGrid> grid;
  if (useIndex) grid = std::make_unique<TStartGrid>(entries, backward);
  // Moves in scan direction and never back, as taken entries are not released. firstUntaken needs
  // at least one untaken entry, which the loop condition guarantees.
  int32_t firstFree = backward ? n - 1 : 0;
  auto firstUntaken = [&]() {
    while (used[size_t(firstFree)]) firstFree += backward ? -1 : 1;
    return firstFree;
  };
  // The first contour is reached by a jump, so it is never linked, and the search begins at its
  // own start.
  float x = entries[size_t(firstFree)].startX, y = entries[size_t(firstFree)].startY;
  bool jump = true;
  int32_t left = n;
  while (left > 0) {
    const int32_t best = grid ? grid->Find(x, y) : scan.Find(x, y);
    if (best < 0) break;  // only unreachable starts remain
    const TContourEntry& e = entries[size_t(best)];
    const float gap = GapDistance(x, y, e.startX, e.startY);
    bool linked = false;
    if (!jump) {
      // With a clearance a link also keeps that far from the obstacles: a
      // link along an edge would take the tool's side into the part.
      const bool keepsClear =
          !(clearance > 0.0f) || !LinkComesNearObstacles(obstacles, x, y, e.startX, e.startY, clearance);
      // A gap below the tolerance is linked without a crossing test unless a clearance is set.
      // With tolerance 1.1 a gap of 0.5 is linked even across an obstacle; a gap of 2 needs a
      // larger link distance or linkAlways, and a free way.
      if (gap < tolerance && keepsClear) {
        linked = true;
      } else if ((gap < e.linkDistance || linkAlways) && keepsClear &&
                 !LinkCrossesObstacles(obstacles, x, y, e.startX, e.startY)) {
        linked = true;
      } else {
        // The entry found is not taken. The position moves to the first untaken start and the
        // search runs again; with jump set, that pass cannot come back here, which keeps the loop
        // from going round without end.
        jump = true;
        const int32_t f = firstUntaken();
        x = entries[size_t(f)].startX;
        y = entries[size_t(f)].startY;
        continue;
      }
    }
    steps.push_back(TContourStep{best, linked});
    used[size_t(best)] = 1;
    if (grid) grid->Remove(best);
    --left;
    jump = false;
    // The next search starts where this contour ends, not where it began.
    x = e.endX;
    y = e.endY;
  }
  // Contours whose start no distance reaches (not a finite point) still go out, in scan order.
  for (int32_t k = 0; k < n && left > 0; ++k) {
    const int32_t i = backward ? n - 1 - k : k;
    if (used[size_t(i)]) continue;
    steps.push_back(TContourStep{i, false});
    used[size_t(i)] = 1;
    --left;
  }
}

// Unlike PlanNearestOrder this knows no jumps, links or obstacles: from each end it goes on to the
// nearest start, however far. With no entries the first search gives -1 and order stays empty.
void PlanNearestChain(const std::vector<TContourEntry>& entries, float x, float y, bool useIndex,
                      std::vector<int32_t>& order) {
  order.clear();
  const int32_t n = int32_t(entries.size());
  std::vector<uint8_t> used(size_t(n), 0);
  TNearestScan scan{entries, used, false};
  std::unique_ptr<TStartGrid> grid;
  if (useIndex) grid = std::make_unique<TStartGrid>(entries, false);
  for (;;) {
    const int32_t best = grid ? grid->Find(x, y) : scan.Find(x, y);
    if (best < 0) break;
    order.push_back(best);
    used[size_t(best)] = 1;
    if (grid) grid->Remove(best);
    x = entries[size_t(best)].endX;
    y = entries[size_t(best)].endY;
  }
  for (int32_t i = 0; i < n; ++i)
    if (!used[size_t(i)]) order.push_back(i);
}

// --- ordering files -----------------------------------------------------------------------

namespace {

bool IsPathPointType(uint8_t type) {
  return type == kRecLinePoint || type == kRecContourStart || type == kRec3DPoint;
}

// Copies one contour to out and draws it along the way. Just the three point types are written;
// layer and curve records are left out.
void AppendStep(const std::vector<TVectorRecord>& records, const TContourEntry& e, bool linked,
                std::vector<TVectorRecord>& out) {
  const int32_t last = std::min<int32_t>(e.endIndex, int32_t(records.size()) - 1);
  bool first = true;
  for (int32_t k = e.startIndex; k <= last; ++k) {
    TVectorRecord r = records[size_t(k)];
    if (!IsPathPointType(r.type)) continue;
    if (first && linked) {
      first = false;
      const uint8_t next = k + 1 <= last ? records[size_t(k + 1)].type : 0;
      // A linked contour loses its start record's type: 11, 10, 10 goes out as 10, 10, 10, so the
      // path draws on from the previous end. If a 3D point follows, the start is dropped instead
      // and the path runs straight to that point.
      if (next != kRecLinePoint && next != kRecContourStart) continue;  // the link cannot lead into it
      r.type = kRecLinePoint;
    }
    first = false;
    if (r.type == kRecContourStart)
      MovePenToWorldPoint(r.x, r.y);
    else
      DrawLineToWorldPoint(r.x, r.y);
    out.push_back(r);
  }
}

// Opens an existing file and goes to its end, or creates it, so earlier contents of the target are
// kept.
void AppendRecordsToFile(const std::string& name, const std::vector<TVectorRecord>& records) {
  plat::TPasFile file;
  plat::Assign(file, name);
  if (FileExistsPlain(name)) {
    ResetFileQuiet(file, kVectorRecordSize, 2);
    if (QuietIoError != 0) return;
    plat::Seek(file, plat::FileSize(file));
    plat::IoResult();
  } else {
    RewriteFileQuiet(file, kVectorRecordSize);
    if (QuietIoError != 0) return;
  }
  // Written in blocks of at most 5000 records: 12000 go out as 5000, 5000 and 2000. A short write
  // ends the loop, as going on would leave a gap.
  for (size_t done = 0; done < records.size();) {
    const uint32_t n = uint32_t(std::min<size_t>(5000, records.size() - done));
    uint32_t written = 0;
    BlockWriteQuiet(file, &records[done], n, written);
    if (written != n) break;
    done += n;
  }
  CloseFileQuiet(file);
}

}  // namespace

void OrderContoursByNearest(const std::string& source, const std::string& target, const TVectorArray& obstacles,
                            bool backward, bool linkAlways, int16_t colour, float tolerance, float clearance) {
  // The scaled value serves twice: as the tolerance of the plan and as the link distance of
  // contours that no layer record has changed. For those, the second link rule adds nothing unless
  // linkAlways is set.
  tolerance *= 1.1f;
  std::vector<TVectorRecord> records;
  bool read = false;
  QuietIoError = 0;
  if (FileExistsPlain(source)) {
    plat::TPasFile file;
    plat::Assign(file, source);
    ResetFileQuiet(file, kVectorRecordSize, 0);
    if (QuietIoError == 0) {
      read = ReadWholeFile(file, records);
      CloseFileQuiet(file);
    }
  } else {
    QuietIoError = 1103;
  }
  // The parentheses zero-fill the table, which ResetContourTable relies on for the fields it does
  // not set.
  TContourTable* table = new (std::nothrow) TContourTable();
  int32_t last = -1;
  if (table != nullptr && read) {
    ResetContourTable(*table);
    BuildFromRecords(records, last, *table, tolerance);
    // Nothing is written to the target when the file was too short or held more contours than the
    // table.
    if (QuietIoError <= 1 && last >= 0) {
      std::vector<TContourEntry> entries(size_t(last) + 1);
      for (int32_t i = 0; i <= last; ++i) {
        // Loading without saving is right here, as the build has already stored its entries and
        // this loop changes none.
        LoadContour(*table, i);
        entries[size_t(i)] = table->entry;
      }
      std::vector<TContourStep> steps;
      PlanNearestOrder(entries, obstacles, backward, linkAlways, tolerance, true, steps, clearance);
      SetLinePenMode(13, colour);
      MovePenToWorldPoint(0.0f, 0.0f);
      std::vector<TVectorRecord> out;
      out.reserve(records.size());
      for (const TContourStep& step : steps) AppendStep(records, entries[size_t(step.entry)], step.linked, out);
      AppendRecordsToFile(target, out);
    }
  }
  if (table != nullptr) {
    // The pages must go first: the table holds plain pointers, and deleting it alone would leak
    // them.
    FreeContourTable(*table);
    delete table;
  }
  // Comes after the append, so source and target must be different files.
  DeleteFileQuiet(source);
}

// The obstacle array belongs to this function: the ordering just reads it, and it is freed here
// afterwards.
void SortContoursNearestFirst(const std::string& source, const std::string& target, const std::string& obstacleFile,
                              bool backward, bool linkAlways, int16_t colour, float tolerance, float clearance) {
  TVectorArray obstacles;
  // An obstacle drawn with arcs or curves (a selection) stands in the way
  // along them, not along their chords.
  if (!obstacleFile.empty()) LoadRecordsAsLines(obstacleFile, obstacles);
  OrderContoursByNearest(source, target, obstacles, backward, linkAlways, colour, tolerance, clearance);
  FreeRecordArray(obstacles);
}

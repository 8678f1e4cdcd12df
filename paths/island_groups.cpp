// Island groups of a contour file.
#include "paths/island_groups.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "frame/defaults.h"
#include "frame/quiet_files.h"
#include "frame/window_draw.h"
#include "model/vector_store.h"
#include "paths/path_errors.h"
#include "platform/files.h"
#include "view/view_transform.h"

namespace {

// Sorts the contours of a vector file into groups of one outer contour with the contours inside
// it, and reads such a group file back group by group. OrderContoursIntoGroups lists the contours
// with their extents, moves a window over the whole extent and lets PickGroupsInWindow append
// groups to the output held in TGroupWriter, which is written at the end. The taken flag in the
// list is shared by all windows and keeps a contour from being output twice. The two readers share
// ReadGroupFrom and continue through the position the caller keeps between calls.
constexpr int kBandsPerSide = 20;
// Bands a side can take: 20 steps plus one for rounding at the far edge.
constexpr int kMostBands = kBandsPerSide + 1;
constexpr double kLeastBandStep = 2.0;
constexpr double kFarAway = 1e20;
// How far the test line is raised when it passes through a vertex.
constexpr float kVertexLift = 0.0002f;
constexpr int kMostLifts = 16;
constexpr int16_t kErrorGroupSource = 1011;

// Refers to its points by index into the record vector, which must stay unchanged while the list
// is in use.
struct TGroupContour {
  size_t first = 0, end = 0;  // records [first, end)
  float minX = 0, minY = 0, maxX = 0, maxY = 0;
  int8_t mark = 0;
  bool taken = false;
};

// Rounds z first, so -4.8 gives -5 and -4.2 gives -4. Any other value gives 0, the mark of an
// ordinary contour.
int8_t StartMark(float z) {
  const double m = std::nearbyint(double(z));
  return m == -5.0 ? int8_t(-5) : m == -4.0 ? int8_t(-4) : int8_t(0);
}

// The contours of the records: a start and its points (10, 12).
std::vector<TGroupContour> ListContours(const std::vector<TVectorRecord>& r) {
  std::vector<TGroupContour> list;
  for (size_t i = 0; i < r.size(); ++i) {
    if (r[i].type != kRecContourStart) continue;
    TGroupContour c;
    c.first = i;
    c.mark = StartMark(r[i].z);
    c.minX = c.maxX = r[i].x;
    c.minY = c.maxY = r[i].y;
    size_t k = i + 1;
    while (k < r.size() && IsLineOr3DPointType(r[k].type)) {
      const float x = r[k].x, y = r[k].y;  // by value: the records are packed
      c.minX = std::min(c.minX, x);
      c.maxX = std::max(c.maxX, x);
      c.minY = std::min(c.minY, y);
      c.maxY = std::max(c.maxY, y);
      ++k;
    }
    c.end = k;
    list.push_back(c);
    // The loop's own increment then lands on the first record after the contour. Records outside a
    // contour are skipped and so do not reach the target.
    i = k - 1;
  }
  return list;
}

// Touching edges count as inside, so a contour lies inside itself; the caller must mark the outer
// one as taken first.
bool ExtentInside(const TGroupContour& inner, const TGroupContour& outer) {
  return inner.minX >= outer.minX && inner.maxX <= outer.maxX && inner.minY >= outer.minY &&
         inner.maxY <= outer.maxY;
}

// Keeps a reference to the source records, which must outlive it, and collects the output in
// memory. Each contour is copied whole and, with a pen of 1 or more, also drawn.
struct TGroupWriter {
  const std::vector<TVectorRecord>& records;
  std::vector<TVectorRecord> out;
  int16_t pen;
  void Contour(const TGroupContour& c) {
    if (pen >= 1) SetDrawColorAndMode(13, pen);
    for (size_t k = c.first; k < c.end; ++k) {
      out.push_back(records[k]);
      if (pen < 1) continue;
      if (k == c.first) MoveToWorldPoint(records[k].x, records[k].y);
      else LineToWorldPoint(records[k].x, records[k].y);
    }
  }
};

// One window: groups while a contour qualifies.
void PickGroupsInWindow(std::vector<TGroupContour>& list, TGroupWriter& w, double x, double y, double stepX,
                        double stepY, int16_t exclusion) {
  // Y grows upwards, so the window reaches down from its top-left corner (x, y).
  const double right = x + stepX, bottom = y - stepY;
  for (;;) {
    int best = -1;
    double bestDistance = kFarAway;
    for (size_t i = 0; i < list.size(); ++i) {
      const TGroupContour& c = list[i];
      // Just the right and bottom edges limit the choice. A contour left of or above the window
      // still qualifies, so none is lost between windows.
      if (c.taken || c.mark == exclusion || c.maxY < bottom || c.minX > right) continue;
      const double d = std::hypot(double(c.minX) - x, double(c.maxY) - y);
      // With the corner at (0, 100), a contour corner at (3, 98) is about 3.6 away and wins over
      // one at (0, 95), which is 5 away. On a tie the earlier contour in the file wins.
      if (d < bestDistance) {
        bestDistance = d;
        best = int(i);
      }
    }
    if (best < 0 || ErrorCode > 0) return;
    TGroupContour& outer = list[size_t(best)];
    // Set before the search below, or the outer contour would be tested against itself.
    outer.taken = true;
    const TVectorRecord* o = w.records.data() + outer.first;
    const int32_t n = int32_t(outer.end - outer.first);
    for (TGroupContour& c : list) {
      // The cheap extent test spares most point tests. The exclusion mark is not looked at here:
      // an excluded contour cannot open a group but can belong to one.
      if (c.taken || !ExtentInside(c, outer)) continue;
      const TVectorRecord& s = w.records[c.first];
      if (!TestStartInsideContour(o, n, s.x, s.y)) continue;
      w.Contour(c);
      c.taken = true;
    }
    w.Contour(outer);
    w.out.push_back(TVectorRecord{kRecLayer, 0.0f, 0.0f, 0.0f});
  }
}

}  // namespace

// Counts the edges crossed to the left of the point. In a square from (0, 0) to (10, 10), the
// point (5, 5) has one crossing and is inside, while (15, 5) has two and is outside. The closing
// edge is not added, so the last record must repeat the start.
bool TestStartInsideContour(const TVectorRecord* contour, int32_t count, float x, float y) {
  float level = y;
  for (int lift = 0; lift <= kMostLifts; ++lift) {
    bool onVertex = false;
    int crossings = 0;
    for (int32_t k = 1; k < count; ++k) {
      const TVectorRecord& b = contour[k];
      if (!IsLineOr3DPointType(b.type)) continue;
      const TVectorRecord& a = contour[k - 1];
      if (a.y == level || b.y == level) onVertex = true;
      // A horizontal edge has no single crossing and would divide by zero.
      if (b.y == a.y) continue;
      const double u = (double(level) - a.y) / (double(b.y) - a.y);
      if (!(u > 0.0 && u < 1.0)) continue;
      if (a.x + u * (double(b.x) - a.x) < x) ++crossings;
    }
    // A line through a vertex could count two edges or none there, so the count is repeated a
    // little higher. After 16 lifts the last count is accepted.
    if (!onVertex || lift == kMostLifts) return (crossings & 1) != 0;
    level += kVertexLift;
  }
  return false;
}

void OrderContoursIntoGroups(const std::string& source, const std::string& target, int16_t pen, int mode,
                             int16_t exclusion) {
  std::vector<TVectorRecord> records;
  if (!ReadVectorRecords(source, -1, records)) {
    ErrorCode = kErrorGroupSource;
    return;
  }
  std::vector<TGroupContour> list = ListContours(records);
  TGroupWriter w{records, {}, pen};
  if (!list.empty()) {
    double xmin = list[0].minX, xmax = list[0].maxX, ymin = list[0].minY, ymax = list[0].maxY;
    for (const TGroupContour& c : list) {
      xmin = std::min(xmin, double(c.minX));
      xmax = std::max(xmax, double(c.maxX));
      ymin = std::min(ymin, double(c.minY));
      ymax = std::max(ymax, double(c.maxY));
    }
    // An extent of 100 gives steps of 5. One of 30 would give 1.5 and is raised to 2, so small
    // drawings use fewer bands.
    const double sx = std::max((xmax - xmin) / kBandsPerSide, kLeastBandStep);
    const double sy = std::max((ymax - ymin) / kBandsPerSide, kLeastBandStep);
    // An infinite coordinate would make the window steps useless, so the target is left unwritten.
    if (!std::isfinite(sx) || !std::isfinite(sy)) {
      ErrorCode = kErrorGroupSource;
      return;
    }
    if (mode == kGroupOneWindow) {
      // The window spans the whole extent, so every contour qualifies at once and the order
      // depends on the distance to the top-left corner alone.
      PickGroupsInWindow(list, w, xmin, ymax, std::max(xmax - xmin, 0.0), std::max(ymax - ymin, 0.0), exclusion);
    } else if (mode == kGroupBandColumns) {
      // The band counters bound the loops: far from the origin a step of
      // 2 mm can be below the spacing of doubles and leave x or y unchanged.
      int column = 0;
      for (double x = xmin; x <= xmax && column <= kMostBands && ErrorCode <= 0; x += sx, ++column) {
        int row = 0;
        for (double y = ymax; y >= ymin && row <= kMostBands && ErrorCode <= 0; y -= sy, ++row)
          PickGroupsInWindow(list, w, x, y, sx, sy, exclusion);
      }
    } else {
      int row = 0;
      for (double y = ymax; y >= ymin && row <= kMostBands && ErrorCode <= 0; y -= sy, ++row) {
        int column = 0;
        for (double x = xmin; x <= xmax && column <= kMostBands && ErrorCode <= 0; x += sx, ++column)
          PickGroupsInWindow(list, w, x, y, sx, sy, exclusion);
      }
    }
    // What remains are mainly excluded contours inside no group. They keep their file order, and a
    // reader gets them together as the last group.
    if (exclusion != 0)
      for (const TGroupContour& c : list)
        if (!c.taken) w.Contour(c);
  }
  // An earlier error code is kept. Without contours an empty target is still written.
  if (!WriteVectorRecords(target, w.out.data(), w.out.size(), false) && ErrorCode <= 0) ErrorCode = 101;
}

namespace {

// Records of the group file from position up to and with the next
// separator (at most limit); found is set when a separator ended them.
bool ReadGroupFrom(const std::string& groupFile, int64_t& position, size_t limit, std::vector<TVectorRecord>& group,
                   bool& separator, bool& last) {
  group.clear();
  separator = false;
  last = true;
  plat::TPasFile f;
  plat::Assign(f, groupFile);
  ResetFileQuiet(f, kVectorRecordSize, 0);
  // A failed open is reported by the return value alone; the quiet error is cleared so that it
  // does not show up in later file calls.
  if (QuietFileError != 0) {
    QuietFileError = 0;
    return false;
  }
  const int64_t size = plat::FileSize(f);
  if (position < 0 || position >= size) {
    CloseFileQuiet(f);
    return false;
  }
  plat::Seek(f, position);
  TVectorRecord block[512];
  bool done = false;
  while (!done) {
    uint32_t got = 0;
    BlockReadQuiet(f, block, 512, got);
    if (got == 0) break;
    for (uint32_t i = 0; i < got; ++i) {
      // Counts each consumed record, the separator included, so the next call starts at the
      // following group even though blocks are read ahead.
      ++position;
      if (block[i].type == kRecLayer) {
        separator = true;
        last = false;
        done = true;
        break;
      }
      group.push_back(block[i]);
      if (group.size() >= limit) {
        // A group cut off at the limit has no separator yet; the next call continues within the
        // same group.
        last = position >= size;
        done = true;
        break;
      }
    }
  }
  CloseFileQuiet(f);
  QuietFileError = 0;
  return true;
}

}  // namespace

bool ReadNextGroupFile(const std::string& groupFile, const std::string& target, int64_t& position, bool& last) {
  std::vector<TVectorRecord> group;
  bool separator = false;
  // On failure the target keeps its old content and last is set, which ends a caller's loop.
  if (!ReadGroupFrom(groupFile, position, SIZE_MAX, group, separator, last)) {
    last = true;
    return false;
  }
  if (!WriteVectorRecords(target, group.data(), group.size(), false) && ErrorCode <= 0) ErrorCode = 101;
  return separator || !group.empty();
}

bool ReadNextGroupRecords(const std::string& groupFile, std::vector<TVectorRecord>& records, int32_t& index,
                          bool& last, int64_t& position) {
  bool separator = false;
  if (!ReadGroupFrom(groupFile, position, size_t(kGroupRecordsMax), records, separator, last)) {
    index = 0;
    last = true;
    return false;
  }
  assert(records.size() <= size_t(kGroupRecordsMax));
  index = int32_t(records.size());
  const bool points = std::any_of(records.begin(), records.end(),
                                  [](const TVectorRecord& r) { return IsLineOr3DPointType(r.type); });
  // A separator alone also counts: if a group fills the limit exactly, the next call finds nothing
  // but its separator, and more groups may follow.
  return points || separator;
}

// Self-intersection check of contours and removal of the small loops
// (kinks) an offset leaves at sharp inner corners. Both take the whole
// vector file into memory; only line points (10), contour starts (11) and
// 3D points (12) take part.
//
// The check lays a grid of c x c cells over the file (about 80 records per
// cell below 10,000 records, 100 above; one fixed cell for small files),
// clips the contours into each cell in turn and tests every pair of
// non-adjacent segments of the cell for a crossing and every pair of points
// for coinciding within 0.001 mm. A crossing whose segments reach into two
// cells is found in both: hits are not merged across cells. The first 500
// hits are stored as the marks of parameter block 37, which the view draws.
//
// The cell list and the kink work array grow with the data, so a cell that
// gathers many records or a long contour never writes past a buffer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/vector_records.h"

// At most this many hits are searched; one more stops the search (aborted).
constexpr int32_t kMaxIntersectionHits = 20000;

// One point of a cell list: type 11 starts a run, 10 continues it.
struct TCellPoint {
  uint8_t type;
  float x, y;
};

// The hits found (crossings and coincident points together).
struct THitList {
  std::vector<float> x, y;
  int32_t Count() const { return int32_t(x.size()); }
};

// The counters of one search.
struct TCrossingCounts {
  int32_t crossings = 0;
  int32_t nearPoints = 0;
  bool aborted = false;
};

// Cells per side for n records: round(sqrt(n / k)), halves to even, at least 1.
int32_t CountGridCellsPerSide(int32_t n);

// True when the contours of the file (arcs and curves as the points they are
// drawn along) cross, touch in coincident points, or
// when the file is empty or the search was aborted (Esc, too many hits);
// false for a completed search without hits. stopAtFirst ends the search at
// the first crossing and keeps the crossing count to itself; showMarks
// redraws the view afterwards with the stored marks.
bool CheckPathSelfIntersections(const std::string& name, uint8_t stopAtFirst, uint8_t showMarks);

// The grid search over the array (changed in place by the cell clip).
void SearchCrossingsInGrid(TVectorArray& array, THitList& hits, uint8_t stopAtFirst, TCrossingCounts& counts);

// The segments of the array that touch the cell [xmin, xmax] x [ymin, ymax]
// into list (emptied first). Points within 0.001 of their predecessor take
// its type in the array and are merged.
void ClipContoursToCell(TVectorArray& array, float xmin, float ymin, float xmax, float ymax,
                        std::vector<TCellPoint>& list);
// The crossings of non-adjacent segments of the list.
void FindCellCrossings(const std::vector<TCellPoint>& list, THitList& hits, uint8_t stopAtFirst,
                       TCrossingCounts& counts);
// The pairs of non-start points of the list closer than 0.001.
void FindCellNearPoints(const std::vector<TCellPoint>& list, THitList& hits, TCrossingCounts& counts);

// Removes the kinks of the closed contours of the file and writes it back;
// records other than 10, 11 and 12 are dropped.
void RemoveContourKinks(const std::string& name);
// The same in memory; array.count becomes the number of records kept.
void RemoveKinksInBuffer(TVectorArray& array);

// Sorting contours into closed and open ones: the one rule of closedness
// (IsClosedContour) and the one sort (SortRecordsByClosure) that the layer
// commands, the nesting order and the path joining all use.
//
// A contour is its start record (type 11 or 27) and the records up to the
// next start. It ends where its last point or curve leaves it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "model/vector_records.h"

// The end of a closed contour lies at most this far (XY) from its start.
constexpr double kClosedContourGap = 0.001;
// A closed contour has at least this many points (the start counted): a
// line drawn there and back ends on its start but encloses nothing.
constexpr size_t kLeastClosedContourPoints = 4;

// Closed: at least kLeastClosedContourPoints points (arcs and curves count
// the points along them), and its end (model/record_walk.h
// WalkedEndPoint: an arc's or curve's end, not its record) within
// kClosedContourGap of the first point. records[0] is the start; count
// covers the contour up to its last point or curve record.
bool IsClosedContour(const TVectorRecord* records, size_t count);

// Which records go with a sorted contour.
enum class TSortedRecords : uint8_t {
  // Starts and line points only; every other record is dropped, records
  // before the first start too, and a contour of fewer than 2 points is
  // not written.
  kPointsOnly,
  // Every record: those between two contours (layer changes, tool blocks)
  // go with the contour after them, those behind the last contour with the
  // open ones; records before the first start that head a path go with the
  // first contour, the rest (extents, a path file's lead, loose points) to
  // lead.
  kWhole,
};

struct TClosureSort {
  std::vector<TVectorRecord> lead, closed, open;
  // Where each contour begins in closed and open (at the records that go
  // with it), in order.
  std::vector<size_t> closedStarts, openStarts;
};

// Sorts records contour by contour by IsClosedContour. A closed contour whose
// end is not exactly its start gets one more line point at exactly
// its start (z of its last point). With pollEscape, Esc (ModelUiDoor.checkEscape) is
// asked every 5000 records and ends the sort with false; out then holds the
// contours sorted so far.
bool SortRecordsByClosure(const std::vector<TVectorRecord>& records, TSortedRecords keep, bool pollEscape,
                          TClosureSort& out);

// The copy of a layer's contours: appends the points of the contours of
// input to closedFile when closed and to openFile when open (kPointsOnly),
// drawing each contour written in its target's colour (arcs and curves as
// the line points along them, judged by where they end); input is not
// changed, a leading extents head is skipped, an input of fewer than 2
// records does nothing. Esc, a file that cannot be read or a short write end
// it with message 8; the contours written so far stay (and show). Returns
// false then.
bool SortContoursByClosure(const std::string& input, const std::string& closedFile, int16_t closedColour,
                           const std::string& openFile, int16_t openColour);

// The split of whole contours: appends every contour of source with all its
// records (kWhole) to closedFile or openFile, the lead records in front of
// the open ones, and draws each in its target's colour (the contours' own
// colour and layer records give way). abort is set on Esc or when a file
// cannot be read or written; a source of fewer than 2 records does nothing.
void SplitClosedAndOpenContours(bool& abort, const std::string& source, const std::string& closedFile,
                                int16_t closedColour, const std::string& openFile, int16_t openColour);

// File-to-file walkers that rewrite the curve content of vector files:
// corners rounded by quadratic Bezier pieces, arc chains that close into a
// full circle merged into one circle, and arcs replaced by cubic Bezier
// segments for formats that know no arcs. Distances in mm, angles in radians.
#pragma once

#include <string>
#include <vector>

#include "model/vector_records.h"

// Rounds the corners of the source's contours into the target (created new).
// count < 0: three points per corner; 0 or 1: the number per corner by the
// lengths of its segments; 2 .. 8 (and more, taken as 8): that many. The
// corner at a contour's start and at its first point after the start stay
// sharp. A d that is not above 0 (or not finite) copies the points unrounded.
// False when the source cannot be read or the target not written.
bool RoundContourCorners(const std::string& source, const std::string& target, int count, double d);

// Rewrites the file in place (the old contents kept as its ".BAK" file):
// a contour start followed by at most 7 line points, 3D points and arcs of
// one turning direction that together run round one circle within the
// tolerance becomes a start, one arc of a whole turn (sweep +-2 pi, the
// chain's direction) and a line point back at the start. Files of fewer than
// 4 records are left alone.
void MergeArcsToFullCircles(const std::string& file, double tolerance);

// Rewrites the file with every arc record replaced by cubic Bezier segments
// (types 14, 15, 16) of at most 35 degrees each, or by two line points when
// the arc is shorter than 0.1 mm; a line point right after an arc is the
// end of its last segment. Empty records are dropped. False when the file
// is there but could not be read whole or written (told by the checked file
// wrappers; the file is then no converted drawing).
bool ConvertArcsToBeziers(const std::string& file);

// The records ConvertArcsToBeziers would leave in a file, in memory: the
// loaded records themselves when they hold no arc and no empty record, else
// the converted ones (changed).
struct TBezierRecords {
  TVectorArray loaded;
  std::vector<TVectorRecord> converted;
  const TVectorRecord* records = nullptr;
  size_t count = 0;
  bool changed = false;
  TBezierRecords() = default;
  TBezierRecords(const TBezierRecords&) = delete;
  TBezierRecords& operator=(const TBezierRecords&) = delete;
  ~TBezierRecords();
};
// The file's records with its arcs as Bezier segments (see
// ConvertArcsToBeziers), the file left as it is. False when it could not be
// read whole, a missing file among them (told by the checked file wrappers);
// an empty file gives no records.
bool LoadArcsAsBeziers(const std::string& file, TBezierRecords& result);

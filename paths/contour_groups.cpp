// Contour groups, the cut of a path by contours, one offset ring and the
// self-intersection check.
#include "paths/contour_groups.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "cad/contour_split.h"
#include "frame/messages.h"
#include "frame/quiet_files.h"
#include "model/geometry_tolerances.h"
#include "model/vector_store.h"
#include "paths/contour_booleans.h"
#include "paths/radius_compensation.h"

namespace {

// One contour: its records' range in the source and its box.
struct TGroupContour {
  size_t first = 0, end = 0;  // [first, end)
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  double testX = 0, testY = 0;  // the middle of its first segment of length
  int depth = 0;
  int parent = -1;
};

// Even-odd test of the point against one contour.
bool IsPointInGroupContour(const std::vector<TVectorRecord>& r, const TGroupContour& c, double x, double y) {
  bool inside = false;
  for (size_t i = c.first + 1; i < c.end; ++i) {
    const double ax = r[i - 1].x, ay = r[i - 1].y, bx = r[i].x, by = r[i].y;
    if ((ay > y) != (by > y) && x < ax + (y - ay) * (bx - ax) / (by - ay)) inside = !inside;
  }
  // The closing segment, when the contour does not end on its start.
  const double ax = r[c.end - 1].x, ay = r[c.end - 1].y, bx = r[c.first].x, by = r[c.first].y;
  if ((ay > y) != (by > y) && x < ax + (y - ay) * (bx - ax) / (by - ay)) inside = !inside;
  return inside;
}

void ListGroupContours(const std::vector<TVectorRecord>& in, std::vector<TVectorRecord>& records,
                  std::vector<TGroupContour>& contours) {
  auto close = [&](size_t first) {
    if (records.size() - first < 3) {
      records.resize(first);
      return;
    }
    TGroupContour c;
    c.first = first;
    c.end = records.size();
    c.minX = c.maxX = records[first].x;
    c.minY = c.maxY = records[first].y;
    bool tested = false;
    for (size_t i = first; i < c.end; ++i) {
      c.minX = std::min(c.minX, double(records[i].x));
      c.maxX = std::max(c.maxX, double(records[i].x));
      c.minY = std::min(c.minY, double(records[i].y));
      c.maxY = std::max(c.maxY, double(records[i].y));
      if (!tested && i > first && (records[i].x != records[i - 1].x || records[i].y != records[i - 1].y)) {
        c.testX = (double(records[i].x) + records[i - 1].x) / 2;
        c.testY = (double(records[i].y) + records[i - 1].y) / 2;
        tested = true;
      }
    }
    if (!tested) {
      records.resize(first);
      return;
    }
    // An open contour is closed: a boundary's inside needs its closing edge.
    const TVectorRecord& start = records[first];
    if (records.back().x != start.x || records.back().y != start.y) {
      records.push_back(TVectorRecord{kRecLinePoint, start.x, start.y, records.back().z});
      c.end = records.size();
    }
    assert(c.end >= c.first + 3 && c.end == records.size());
    contours.push_back(c);
  };
  bool open = false;
  size_t first = 0;
  for (const TVectorRecord& r : in) {
    if (!IsContourPointType(r.type) || !std::isfinite(r.x) || !std::isfinite(r.y)) continue;
    if (r.type == kRecContourStart || !open) {
      if (open) close(first);
      first = records.size();
      open = true;
      records.push_back(TVectorRecord{kRecContourStart, r.x, r.y, r.z});
      continue;
    }
    records.push_back(r);
  }
  if (open) close(first);
}

}  // namespace

bool GroupContoursByNesting(const std::string& source, const std::string& target) {
  std::vector<TVectorRecord> in;
  if (!ReadVectorRecords(source, -1, in)) {
    if (QuietFileError <= 0) QuietFileError = 1011;
    return false;
  }
  std::vector<TVectorRecord> records;
  std::vector<TGroupContour> contours;
  ListGroupContours(in, records, contours);
  const size_t n = contours.size();
  // Depth: how many contours hold the test point; parent: the deepest of them.
  for (size_t i = 0; i < n; ++i) {
    TGroupContour& c = contours[i];
    double parentArea = 0;
    for (size_t j = 0; j < n; ++j) {
      const TGroupContour& o = contours[j];
      if (j == i || c.testX < o.minX || c.testX > o.maxX || c.testY < o.minY || c.testY > o.maxY) continue;
      if (!IsPointInGroupContour(records, o, c.testX, c.testY)) continue;
      ++c.depth;
      // Of the contours around it, the one with the smallest box is the nearest.
      const double area = (o.maxX - o.minX) * (o.maxY - o.minY);
      if (c.parent < 0 || area < parentArea) {
        c.parent = int(j);
        parentArea = area;
      }
    }
  }
  std::vector<TVectorRecord> out;
  out.reserve(records.size() + n);
  for (size_t i = 0; i < n; ++i) {
    if (contours[i].depth % 2 != 0) continue;
    const TGroupContour& outer = contours[i];
    out.insert(out.end(), records.begin() + std::ptrdiff_t(outer.first), records.begin() + std::ptrdiff_t(outer.end));
    for (size_t j = 0; j < n; ++j) {
      const TGroupContour& hole = contours[j];
      if (hole.parent != int(i) || hole.depth % 2 == 0) continue;
      out.insert(out.end(), records.begin() + std::ptrdiff_t(hole.first), records.begin() + std::ptrdiff_t(hole.end));
    }
    out.push_back(TVectorRecord{kRecLayer, 0, 0, 0});
  }
  if (!WriteVectorRecords(target, out.data(), out.size(), false)) {
    if (QuietFileError <= 0) QuietFileError = 101;
    return false;
  }
  return true;
}

bool ReadNextContourGroup(const std::vector<TVectorRecord>& records, size_t& position,
                          std::vector<TVectorRecord>& group, bool& last) {
  group.clear();
  last = true;
  bool drawing = false;
  while (position < records.size()) {
    const TVectorRecord& r = records[position++];
    if (r.type == kRecLayer) {
      last = false;
      break;
    }
    group.push_back(r);
    if (IsLineOr3DPointType(r.type)) drawing = true;
  }
  assert(position <= records.size());
  return drawing;
}

bool SplitPathAtContours(const std::vector<TVectorRecord>& contours, const std::string& pathName,
                         const std::string& resultName) {
  TOperandIndex index;
  BuildOperandIndex(contours, index);
  if (!SplitFileAtContours(index, pathName, resultName, false)) return false;
  return CountVectorRecordsQuiet(resultName) > 0;
}

size_t SelectPiecesByContours(const std::string& piecesName, const std::string& targetName,
                              const std::vector<TVectorRecord>& contours) {
  std::vector<TVectorRecord> pieces;
  ReadVectorRecords(piecesName, -1, pieces);
  TOperandIndex index;
  BuildOperandIndex(contours, index);
  std::vector<TVectorRecord> out;
  size_t kept = 0;
  for (size_t i = 0; i < pieces.size();) {
    // One piece: a start or a point and the points after it.
    size_t end = i + 1;
    while (end < pieces.size() && IsLineOr3DPointType(pieces[end].type)) ++end;
    if (!IsContourPointType(pieces[i].type)) {
      i = end;
      continue;
    }
    bool decided = false, inside = false;
    for (size_t k = i + 1; k < end && !decided; ++k) {
      const TVectorRecord &a = pieces[k - 1], &b = pieces[k];
      if (a.x == b.x && a.y == b.y) continue;
      inside = IsPointInsideContours((double(a.x) + b.x) / 2, (double(a.y) + b.y) / 2, index);
      decided = true;
    }
    if (decided && inside) {
      ++kept;
      out.push_back(TVectorRecord{kRecContourStart, pieces[i].x, pieces[i].y, pieces[i].z});
      for (size_t k = i + 1; k < end; ++k) out.push_back(pieces[k]);
    }
    i = end;
  }
  if (!WriteVectorRecords(targetName, out.data(), out.size(), true) && QuietFileError <= 0) QuietFileError = 101;
  return kept;
}

void OffsetContoursOnce(const std::string& source, const std::string& target, TCompensationSettings& settings,
                        float step) {
  EmptyVectorFile(target);
  CompensateRadiusWithRetry(source, target, -1, settings, step, step);
}

bool CheckPathSelfIntersections(const std::string& name) {
  TVectorArray array;
  LoadRecordArray(name, array);
  if (array.count == 0) {
    FreeRecordArray(array);
    return true;
  }
  const int16_t keptError = QuietFileError;
  QuietFileError = 0;
  TExtentsPair extents;
  ClearPointExtents(extents);
  CleanContourRecords(array, extents, kSplitCleanTolerance);
  std::vector<TSegmentCrossing> crossings;
  if (array.count > 3) FindAllCrossings(array, crossings, extents);
  FreeRecordArray(array);
  // A search stopped by a full list has found crossings; one stopped by Esc
  // cannot call the contours clean.
  const bool found = !crossings.empty() || QuietFileError > 0;
  QuietFileError = keptError;
  if (found) ShowErrorText(GetMessageLine(1616) + " " + std::to_string(crossings.size()));
  return found;
}

// Nearest-record searches.
#include "model/nearest_search.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

#include "frame/messages.h"
#include "frame/quiet_files.h"
#include "frame/layer_colours.h"
#include "frame/window_draw.h"
#include "model/record_walk.h"
#include "model/drawn_segments.h"
#include "model/layer_files.h"
#include "model/model_hooks.h"
#include "model/vector_store.h"
#include "platform/draw.h"

namespace {
using TRecords = std::vector<TVectorRecord>;

bool IsVertexType(uint8_t type) {
  return type == kRecLinePoint || type == kRecContourStart || type == kRec3DPoint || type == kRecSplinePoint;
}
// A contour start is left out, since no segment ends there; it only sets where the next one
// begins.
bool IsSegmentType(uint8_t type) {
  return type == kRecLinePoint || type == kRec3DPoint || type == kRecSplinePoint;
}
// The straight segment nearest to (px, py) as the records are drawn (its end
// record, -1 when none is nearer than start); distance gets the nearest
// piece's distance (start when none). An arc or curve nearer than every
// straight segment gives -1: a click on it picks no segment beyond it.
int64_t SearchNearestSegment(const TRecords& records, double px, double py, double start, double& distance) {
  // Straight pieces and curves keep separate minima, because only a straight piece can give a
  // result record while a curve can still overrule it.
  double best = start, bestCurve = start;
  int64_t found = -1;
  WalkDrawnSegments(records.data(), int64_t(records.size()), [&](const TDrawnSegment& s) {
    const double d = DistancePointToSegment(px, py, s.ax, s.ay, s.bx, s.by);
    // The strict comparison keeps the earlier of two equally near segments.
    if (s.straight && d < best) {
      best = d;
      found = s.record;
    } else if (s.curve) {
      bestCurve = std::min(bestCurve, d);
    }
  });
  distance = std::min(best, bestCurve);
  // With a straight piece at 3 mm and a curve at 2 mm, the distance is 2 and the result -1. At
  // equal distances the straight segment wins.
  return bestCurve < best ? -1 : found;
}

// Index of the record nearest to (px, py), -1 when none is nearer than start.
int64_t SearchNearest(const TRecords& records, double px, double py, int flags, double start) {
  // The segment search takes no notice of the contour start penalty or of flag 4.
  if (flags & kNearestSegment) {
    double distance = start;
    return SearchNearestSegment(records, px, py, start, distance);
  }
  double best = start;
  int64_t found = -1;
  for (size_t i = 0; i < records.size(); ++i) {
    const TVectorRecord& r = records[i];
    if (!IsVertexType(r.type)) continue;
    double d = std::hypot(r.x - px, r.y - py);
    // In a closed contour the start and the last point share one place. With both 1 mm away the
    // start counts 1.0002, so the last point wins although it comes later in the file.
    if (r.type == kRecContourStart && !(flags & kNearestNoPenalty)) d += kStartPenalty;
    if (d < best) {
      best = d;
      found = static_cast<int64_t>(i);
    }
  }
  return found;
}

// The pen is set first because the door draws the mark in the current pen.
void MarkResult(float x, float y) {
  SetDrawColorAndMode(plat::kRopCopy, 13);
  ModelViewDoor.drawSquareMark(2, x, y);
}

// The layer files a layer search covers by its bits 3-4.
std::vector<std::string> LayerSearchFiles(int flags) {
  std::vector<std::string> files;
  // The two bits are compared as one value, so a search with both bits or neither covers no file
  // and finds nothing.
  const int kind = flags & (kNearestVisibleLayers | kNearestToolLayers);
  for (int n = 0; n <= HighestLayer; ++n) {
    if (kind == kNearestVisibleLayers && LayerVisible[n]) files.push_back(BuildLayerFileName(n));
    else if (kind == kNearestToolLayers && n < kToolLayerCount) files.push_back(BuildWLayerFileName(n));
  }
  return files;
}

}  // namespace

// The point is both the query and the result. When nothing is found its coordinates stay and only
// the type becomes 0. Callers must test the type, not the index, since index 0 is also a valid
// record.
void FindNearestVectorPoint(const std::string& file, TPointRecord& point, int32_t& index, int flags) {
  const TRecords records = ReadAllVectorRecords(file);
  const int64_t found = SearchNearest(records, point.x, point.y, flags, kFileSearchStart);
  if (found < 0) {
    point.type = 0;
    index = 0;
    return;
  }
  const TVectorRecord& r = records[static_cast<size_t>(found)];
  point = TPointRecord{r.type, r.x, r.y};
  index = static_cast<int32_t>(found);
  if (flags & kNearestMark) MarkResult(r.x, r.y);
}

// Unlike FindNearestVectorPoint, a search without a hit clears the whole record, the query
// coordinates included.
void FindNearestRecordInFile(const std::string& file, TVectorRecord& record, int32_t& index, int flags) {
  const TRecords records = ReadAllVectorRecords(file);
  const int64_t found = SearchNearest(records, record.x, record.y, flags, kFileSearchStart);
  if (found < 0) {
    record = TVectorRecord{};
    index = 0;
    return;
  }
  record = records[static_cast<size_t>(found)];
  index = static_cast<int32_t>(found);
  if (flags & kNearestMark) MarkResult(record.x, record.y);
}

namespace {

// The nearest hit of find over the searched layer files (type 0: none).
template <typename TRecord, typename TFind>
TRecord FindNearestInLayers(const TRecord& query, int flags, TFind find) {
  TRecord best{};
  double bestDistance = 0.0;
  for (const std::string& file : LayerSearchFiles(flags)) {
    // The find function overwrites its argument, so each file starts from a fresh copy of the
    // query.
    TRecord probe = query;
    int32_t index = 0;
    // Only bits 0 to 2 are passed on; the layer bits have already chosen the files.
    find(file, probe, index, flags & 7);
    if (probe.type == 0) continue;
    // Files are compared by the plain distance to the record returned, so the contour start
    // penalty acts only within a file.
    const double d = std::hypot(probe.x - query.x, probe.y - query.y);
    // The type test lets the first hit in while bestDistance is still 0. On equal distances the
    // lower layer stays.
    if (best.type == 0 || d < bestDistance) {
      best = probe;
      bestDistance = d;
    }
  }
  return best;
}

}  // namespace

void FindNearestPointInLayers(TPointRecord& point, int flags) {
  const TPointRecord query = point;
  const TPointRecord best = FindNearestInLayers(query, flags, FindNearestVectorPoint);
  // Without a hit the caller gets its query coordinates back with type 0.
  point = best.type != 0 ? best : TPointRecord{0, query.x, query.y};
}

void FindNearestRecordInLayers(TVectorRecord& record, int flags) {
  record = FindNearestInLayers(record, flags, FindNearestRecordInFile);
}

void FindNearestSegmentInFile(const std::string& file, const TPointRecord& point, int32_t& index, double& distance) {
  const TRecords records = ReadAllVectorRecords(file);
  index = static_cast<int32_t>(SearchNearestSegment(records, point.x, point.y, kFileSearchStart, distance));
}

// Works in two steps: all contours are measured first, then the winner is written to the target
// before the source gives it up. In this order a failed write leaves the source untouched.
void MoveContourNearestEnd(const std::string& source, const std::string& target, const TPointRecord& point,
                           uint8_t& type, int flags, double& tolerance, int64_t* place, bool* failed) {
  type = 0;
  if (failed != nullptr) *failed = false;
  TRecords records = ReadAllVectorRecords(source);
  int64_t winner = -1;
  // Each hit lowers the tolerance, so a later end must be strictly nearer to win. The measure is
  // |dx| + |dy|: an end 3 mm across and 4 mm up counts 7, not 5. The winner is the index of the
  // contour's start, whichever end was nearer.
  auto measure = [&](const TVectorRecord& r, int64_t start, uint8_t kind) {
    const double d = std::fabs(r.x - point.x) + std::fabs(r.y - point.y);
    if (d < tolerance) {
      tolerance = d;
      winner = start;
      type = kind;
    }
  };
  // A contour's end is where its last point or curve leaves it: an arc's
  // end, not its record.
  for (size_t i = 0; i < records.size();) {
    if (!IsContourStartType(records[i].type)) {
      ++i;
      continue;
    }
    const size_t end = ContourRangeEnd(records.data(), records.size(), i);
    const int64_t start = static_cast<int64_t>(i);
    // A start of type 27 is also reported as type 11.
    measure(records[i], start, kRecContourStart);
    // A contour that holds nothing but its start keeps last at i, and only the start is measured.
    size_t last = i;
    for (size_t k = i + 1; k < end; ++k)
      if (IsSegmentType(records[k].type) || IsLineWalkRecordType(records[k].type)) last = k;
    // A line or 3D point carries its end in its own coordinates. A contour ending in a spline
    // point or an arc has to be walked from its start to learn where it ends.
    if (last > i && IsSegmentType(records[last].type) && records[last].type != kRecSplinePoint) {
      measure(records[last], start, records[last].type);
    } else if (last > i) {
      const TVectorRecord walked = WalkedEndPoint(records.data() + i, last - i + 1);
      if (walked.type != kRecEmpty) measure(walked, start, walked.type);
    }
    i = end;
  }
  if (winner < 0) return;

  const size_t begin = static_cast<size_t>(winner);
  const size_t end = ContourRangeEnd(records.data(), records.size(), begin);
  const bool append = (flags & kPickAppend) != 0;
  // The length before appending is kept so that CutFileBack can take off just this contour if the
  // source cannot be rewritten.
  const int64_t targetBytes = append ? std::max<int64_t>(GetFileByteSizeQuiet(target), 0) : 0;
  const bool written = append ? AppendVectorRecordsWhole(target, records.data() + begin, end - begin)
                              : WriteVectorRecords(target, records.data() + begin, end - begin, false);
  if (!written) {
    if (!append) WriteVectorRecords(target, nullptr, 0, false);  // no part of a contour is left behind
    ShowMessageNumber(8);
    type = 0;
    if (failed != nullptr) *failed = true;
    return;
  }
  if (flags & 4) {
    records.erase(records.begin() + static_cast<std::ptrdiff_t>(begin),
                  records.begin() + static_cast<std::ptrdiff_t>(end));
    // A disk that fills keeps the old source whole (message 8); the target
    // is put back as it was so that nothing stands twice.
    if (!RewriteFileWhole(source, records)) {
      if (append) CutFileBack(target, targetBytes);
      else EmptyVectorFile(target);
      type = 0;
      if (failed != nullptr) *failed = true;
    }
  }
  // The index refers to the source as it was read, before the contour was removed. When nothing
  // was moved the caller's value is left alone.
  if (type != 0 && place != nullptr) *place = int64_t(begin);
}

void TakePathBlockAtPoint(const std::string& target, const std::string& source, const TPointRecord& point,
                          TToolPathHeader& header, uint8_t& found, int flags) {
  found = 0;
  TRecords records = ReadAllVectorRecords(source);
  const float scale = ModelViewDoor.viewScale();
  // The tolerance is fixed on the screen, not in the drawing: at 4 pixels per millimetre, 20
  // pixels are 5 mm.
  double best = scale > 0 ? kPickTolerancePixels / scale : 0.0;
  int64_t blockStart = -1, winner = -1;
  double prevX = 0.0, prevY = 0.0;
  for (size_t i = 0; i < records.size(); ++i) {
    const TVectorRecord& r = records[i];
    if (r.type == kRecMinCorner) blockStart = static_cast<int64_t>(i);
    // Segments ahead of the first block's corner record belong to no block and cannot be picked.
    if (IsSegmentType(r.type) && blockStart >= 0) {
      const double d = DistancePointToSegment(point.x, point.y, prevX, prevY, r.x, r.y);
      if (d < best) {
        best = d;
        winner = blockStart;
      }
    }
    // The previous point is updated after the measurement, so a segment runs from the last vertex
    // to this one. A contour start only moves the point, which keeps the travel between contours
    // from being picked.
    if (IsVertexType(r.type)) {
      prevX = r.x;
      prevY = r.y;
    }
  }
  if (winner < 0) return;

  // Clearing first leaves zeros in the places a block cut short at the end of the file cannot
  // fill. Without a winner the caller's header is not touched.
  memset(&header, 0, sizeof header);
  const size_t begin = static_cast<size_t>(winner);
  const size_t headerEnd = std::min(records.size(), begin + 12);
  for (size_t i = begin; i < headerEnd; ++i) header.records[i - begin] = records[i];
  size_t end = headerEnd;
  // The path may hold several contours, so further starts are taken in, up to the first record of
  // another kind.
  while (end < records.size() && (IsContourBodyType(records[end].type) || records[end].type == kRecContourStart))
    ++end;
  const bool draw = (flags & (2 | 8)) != 0;
  if (draw) {
    // Flag 8 goes before flag 2 when both are given.
    SetDrawColorAndMode(plat::kRopCopy, (flags & 8) ? PaperColor : 12);
    for (size_t i = headerEnd; i < end; ++i) ModelViewDoor.drawVectorRecord(records[i]);
  }
  if (!WriteVectorRecords(target, records.data() + headerEnd, end - headerEnd, false)) {
    ShowMessageNumber(8);
    return;
  }
  found = 1;
  if (flags & 4) {
    // The block's closing record goes with it.
    if (end < records.size() && records[end].type == kRecPathEnd) ++end;
    records.erase(records.begin() + static_cast<std::ptrdiff_t>(begin),
                  records.begin() + static_cast<std::ptrdiff_t>(end));
    // If the source keeps the block, the target is emptied so that the path does not exist twice.
    if (!RewriteFileWhole(source, records)) {
      EmptyVectorFile(target);
      found = 0;
    }
  }
}

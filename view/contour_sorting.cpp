#include "view/contour_sorting.h"

#include <cassert>
#include <cmath>

#include "frame/messages.h"
#include "frame/window_draw.h"
#include "model/record_walk.h"
#include "model/model_hooks.h"
#include "model/vector_store.h"
#include "platform/files.h"
#include "view/curves_to_lines.h"
#include "view/view_transform.h"

namespace {

constexpr int32_t kMsgSortWriteError = 8;
constexpr size_t kSortEscapePollRecords = 5000;

bool IsSortStart(uint8_t type) { return type == kRecContourStart || type == kRecAltContourStart; }
bool IsSortPoint(uint8_t type) { return type == kRecLinePoint || type == kRec3DPoint; }
// Records before the first start that belong to the first contour rather
// than to the file's lead: tool blocks and layer changes, not the extents or
// a path file's lead record.
bool HeadsFirstContour(uint8_t type) {
  return type == kRecPathFactor || type == kRecPathLayer || type == kRecPathEnd ||
         (type >= kRecLayer && type != kRecPathLead);
}

// Appends records [from, to) to target, dropping all but starts and line
// points when keep says so.
void AppendSorted(std::vector<TVectorRecord>& target, const std::vector<TVectorRecord>& records, size_t from,
                  size_t to, TSortedRecords keep) {
  for (size_t k = from; k < to; ++k)
    if (keep == TSortedRecords::kWhole || IsSortStart(records[k].type) || IsSortPoint(records[k].type))
      target.push_back(records[k]);
}

// Draws each contour of sorted (beginning at starts) in the colour of the
// layer it went to; the contours' own colour and layer records give way.
void DrawSortedContoursInColour(const std::vector<TVectorRecord>& sorted, const std::vector<size_t>& starts,
                                int16_t colour) {
  constexpr uint8_t kSortedDrawFlags = kDrawIgnoreColours | kDrawIgnoreLayers;
  for (size_t k = 0; k < starts.size(); ++k) {
    const size_t from = starts[k];
    const size_t to = k + 1 < starts.size() ? starts[k + 1] : sorted.size();
    assert(from <= to && to <= sorted.size());
    DrawVectorRecords(sorted.data() + from, to - from, kCopyMode, colour, kSortedDrawFlags);
  }
}

// Appends sorted to file and draws what was written in its layer's colour.
bool WriteSortedContours(const std::string& file, const std::vector<TVectorRecord>& sorted,
                         const std::vector<size_t>& starts, int16_t colour) {
  if (!WriteVectorRecords(file, sorted.data(), sorted.size(), true)) return false;
  DrawSortedContoursInColour(sorted, starts, colour);
  return true;
}

}  // namespace

bool IsClosedContour(const TVectorRecord* records, size_t count) {
  if (records == nullptr || count == 0) return false;
  int64_t points = 0;
  const TVectorRecord end = WalkedEndPoint(records, count, &points);
  if (points < int64_t(kLeastClosedContourPoints)) return false;
  const double gap = std::hypot(double(end.x) - records[0].x, double(end.y) - records[0].y);
  return gap <= kClosedContourGap;
}

bool SortRecordsByClosure(const std::vector<TVectorRecord>& records, TSortedRecords keep, bool pollEscape,
                          TClosureSort& out) {
  // Emptied, not replaced: a reused sort keeps its storage.
  out.lead.clear();
  out.closed.clear();
  out.open.clear();
  out.closedStarts.clear();
  out.openStarts.clear();
  const size_t n = records.size();
  size_t i = 0;
  std::vector<TVectorRecord> head;  // records that go with the next contour
  for (; i < n && !IsSortStart(records[i].type); ++i) {
    if (keep == TSortedRecords::kPointsOnly) continue;
    (HeadsFirstContour(records[i].type) ? head : out.lead).push_back(records[i]);
  }
  size_t polled = i;
  while (i < n) {
    if (pollEscape && i - polled >= kSortEscapePollRecords) {
      polled = i;
      if (ModelUiDoor.checkEscape != nullptr && ModelUiDoor.checkEscape() != 0) return false;
    }
    // The contour runs to its last point or curve record; what follows it
    // up to the next start goes with the next contour.
    size_t next = i + 1, lastPoint = i, points = 1;
    for (; next < n && !IsSortStart(records[next].type); ++next) {
      if (IsSortPoint(records[next].type)) ++points;
      if (IsSortPoint(records[next].type) || IsLineWalkRecordType(records[next].type)) lastPoint = next;
    }
    const bool closed = IsClosedContour(&records[i], lastPoint - i + 1);
    const bool written = keep == TSortedRecords::kWhole || points >= 2;
    if (written) {
      std::vector<TVectorRecord>& target = closed ? out.closed : out.open;
      (closed ? out.closedStarts : out.openStarts).push_back(target.size());
      target.insert(target.end(), head.begin(), head.end());
      AppendSorted(target, records, i, lastPoint + 1, keep);
      const TVectorRecord& first = records[i];
      const TVectorRecord last = WalkedEndPoint(&records[i], lastPoint - i + 1);
      if (closed && (last.x != first.x || last.y != first.y))
        target.push_back(TVectorRecord{kRecLinePoint, first.x, first.y, last.z});
    }
    head.clear();
    AppendSorted(head, records, lastPoint + 1, next, keep);
    if (keep == TSortedRecords::kPointsOnly) head.clear();
    i = next;
  }
  out.open.insert(out.open.end(), head.begin(), head.end());
  return true;
}

bool SortContoursByClosure(const std::string& input, const std::string& closedFile, int16_t closedColour,
                           const std::string& openFile, int16_t openColour) {
  if (plat::FileSizeBytes(input) < 2 * static_cast<int64_t>(kVectorRecordSize)) return true;
  std::vector<TVectorRecord> records;
  TClosureSort sorted;
  bool ok = ReadVectorRecords(input, -1, records);
  // The copy keeps points only: arcs and curves come as the points along
  // them, so that a circle of arcs is a closed contour and keeps its shape.
  if (ok && HoldsCurveRecords(records)) records = DrawingRecordsAsLines(records);
  // What was sorted before an Esc is written all the same.
  if (ok && !SortRecordsByClosure(records, TSortedRecords::kPointsOnly, true, sorted)) ok = false;
  if (!WriteSortedContours(closedFile, sorted.closed, sorted.closedStarts, closedColour) ||
      !WriteSortedContours(openFile, sorted.open, sorted.openStarts, openColour))
    ok = false;
  if (!ok) ShowMessageNumber(kMsgSortWriteError);
  return ok;
}

void SplitClosedAndOpenContours(bool& abort, const std::string& source, const std::string& closedFile,
                                int16_t closedColour, const std::string& openFile, int16_t openColour) {
  abort = false;
  if (plat::FileSizeBytes(source) < 2 * int64_t(kVectorRecordSize)) return;
  std::vector<TVectorRecord> records;
  TClosureSort sorted;
  if (!ReadVectorRecords(source, -1, records) || !SortRecordsByClosure(records, TSortedRecords::kWhole, true, sorted)) {
    abort = true;
    return;
  }
  // The lead goes in front of the open contours and is drawn with the first.
  sorted.open.insert(sorted.open.begin(), sorted.lead.begin(), sorted.lead.end());
  if (!sorted.openStarts.empty()) {
    for (size_t k = 1; k < sorted.openStarts.size(); ++k) sorted.openStarts[k] += sorted.lead.size();
    sorted.openStarts[0] = 0;
  }
  abort = !WriteSortedContours(closedFile, sorted.closed, sorted.closedStarts, closedColour) ||
          !WriteSortedContours(openFile, sorted.open, sorted.openStarts, openColour);
}

// Joining, extending, closing and deleting contours; see contour_joining_edit.h.
#include "cad/contour_joining_edit.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "cad/contour_direction.h"
#include "cad/contour_editing.h"
#include "cad/segment_replacement.h"
#include "cad/snapping.h"
#include "frame/file_helpers.h"
#include "frame/layer_colours.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/window_draw.h"
#include "model/record_walk.h"
#include "model/drawn_segments.h"
#include "model/layer_files.h"
#include "model/model_hooks.h"
#include "model/nearest_search.h"
#include "model/record_files.h"
#include "model/undo.h"
#include "model/vector_store.h"
#include "platform/files.h"
#include "ui/prompt_strip.h"
#include "view/cursor_tracking.h"
#include "view/curves_to_lines.h"
#include "view/view_transform.h"

namespace {

constexpr int16_t kMsgWriteFailed = 8;
constexpr int16_t kMsgPickPoint = 32;
constexpr int16_t kMsgNothingToEdit = 42;
constexpr int16_t kMsgCloseContour = 45;
constexpr int16_t kMsgFirstEnd = 50;
constexpr int16_t kMsgSecondCorner = 51;
constexpr int kPrepareFlags = 7;
constexpr double kSearchEverywhere = 10000.0;
constexpr double kManhattanEverywhere = 100000000.0;
constexpr double kJointMarkPixels = 8.0;

size_t RangeEnd(const std::vector<TVectorRecord>& records, size_t begin) {
  return ContourRangeEnd(records.data(), records.size(), begin);
}

TVectorRecord AsFlatLinePoint(TVectorRecord r) {
  r.type = kRecLinePoint;
  r.z = 0;
  return r;
}

void DrawRecords(const std::vector<TVectorRecord>& records, int mode, int colour) {
  EraseMouseCursor();
  SetDrawColorAndMode(mode, colour);
  for (const TVectorRecord& r : records) DrawVectorRecordPlain(r);
  SetRopCopy();
}

bool ReadStore(std::vector<TVectorRecord>& records) {
  return ReadVectorRecords(kVectorStoreName, -1, records) && !records.empty();
}

// The end of an edit that gave up: the store goes back where its contours
// stood, or stays the selection.
void PutStoreBackAndEnd() {
  ReturnStoreToLayer();
  EndEditCommand(false);
}

// The contour the command moved into the store after the first one (its
// records there after the first's count): false when the store cannot be read.
bool SecondContourOfStore(size_t firstCount, std::vector<TVectorRecord>& second) {
  std::vector<TVectorRecord> store;
  if (!ReadStore(store) || store.size() <= firstCount) return false;
  second.assign(store.begin() + std::ptrdiff_t(firstCount), store.end());
  return true;
}

// The joint between X and Y: a line when the gap is wider than 8 pixels,
// else a frame 2 pixels around both; drawn in colour 12 and at once again
// in the background colour.
void FlashJoint(const TVectorRecord& x, const TVectorRecord& y) {
  const double gapPixels = std::hypot(double(x.x) - y.x, double(x.y) - y.y) * ViewScaleX;
  for (int colour : {kEditHighlightColour, int(PaperColor)}) {
    EraseMouseCursor();
    SetDrawColorAndMode(kCopyMode, colour);
    if (gapPixels > kJointMarkPixels) {
      MoveToWorldPoint(x.x, x.y);
      LineToWorldPoint(y.x, y.y);
    } else {
      const float pad = ViewScaleX > 0 ? float(2.0 / ViewScaleX) : 0.0f;
      TExtentsPair box{};
      const float x1 = x.x, y1 = x.y, x2 = y.x, y2 = y.y;  // packed fields: no references
      box.minCorner = TPointRecord{1, std::min(x1, x2) - pad, std::min(y1, y2) - pad};
      box.maxCorner = TPointRecord{5, std::max(x1, x2) + pad, std::max(y1, y2) + pad};
      DrawExtentFrame(box);
    }
    SetRopCopy();
  }
}

bool PromptAccepted(int16_t message, TPointRecord& point) {
  point = TPointRecord{};
  PromptPoint(GetMessageText(message, -39), point);
  return point.type == kRecLinePoint && ButtonResult == 2;
}

double Gap(const TVectorRecord& a, const TVectorRecord& b) { return std::hypot(double(a.x) - b.x, double(a.y) - b.y); }

// Asks for a contour end, moves the contour whose end is nearest into the
// store as lines, turned so that the picked end comes last. False when the
// prompt was left or no contour was found (the store then stays empty).
// place: the layer index the contour stood at.
bool TakeContourAtPickedEnd(std::string& layer, int64_t& place) {
  if (!PrepareCurrentLayerForEdit(kPrepareFlags)) return false;
  TPointRecord point{};
  if (!PromptAccepted(kMsgFirstEnd, point)) return false;
  TakeUndoSnapshot(kUndoCurrentLayer);
  layer = GetCurrentLayerFileName();
  ClearVectorStore();
  bool startIsNearest = false, found = false;
  MoveContourByNearestEnd(layer, kVectorStoreName, point, startIsNearest, found, kSearchEverywhere, &place);
  if (!found) return false;
  // Reversing keeps only points; a contour whose points the store cannot
  // take goes back.
  if (!ConvertStoreCurvesToLines()) {
    BeginEditAt(layer, place);
    PutStoreBackAndEnd();
    return false;
  }
  if (startIsNearest) ReverseFileContours(kVectorStoreName, GetCurrentLayerColour());
  return true;
}

}  // namespace

bool FindContourByNearestEnd(const std::vector<TVectorRecord>& records, double x, double y, double limit,
                             size_t& begin, size_t& end, bool& startIsNearest) {
  double best = limit;
  bool found = false;
  for (size_t i = 0; i < records.size();) {
    if (!IsContourStartType(records[i].type)) {
      ++i;
      continue;
    }
    const size_t j = RangeEnd(records, i);
    // The end is where the last point or curve leaves the contour.
    size_t last = i;
    for (size_t k = i + 1; k < j; ++k)
      if (IsLineOr3DPointType(records[k].type) || IsLineWalkRecordType(records[k].type)) last = k;
    const TVectorRecord e = last != i ? WalkedEndPoint(records.data() + i, last - i + 1) : records[i];
    if (last != i && e.type != kRecEmpty) {
      const double ds = std::hypot(records[i].x - x, records[i].y - y);
      const double de = std::hypot(e.x - x, e.y - y);
      if (ds < best) {
        best = ds;
        begin = i;
        end = j;
        startIsNearest = true;
        found = true;
      }
      if (de < best) {
        best = de;
        begin = i;
        end = j;
        startIsNearest = false;
        found = true;
      }
    }
    i = j;
  }
  return found;
}

void MoveContourByNearestEnd(const std::string& source, const std::string& target, const TPointRecord& point,
                             bool& startIsNearest, bool& found, double limit, int64_t* place, bool* failed) {
  found = false;
  startIsNearest = false;
  if (failed != nullptr) *failed = false;
  std::vector<TVectorRecord> records;
  if (!ReadVectorRecords(source, -1, records)) return;
  size_t begin = 0, end = 0;
  if (!FindContourByNearestEnd(records, point.x, point.y, limit, begin, end, startIsNearest)) return;
  const std::vector<TVectorRecord> contour(records.begin() + std::ptrdiff_t(begin), records.begin() + std::ptrdiff_t(end));
  const int64_t targetBytes = plat::FileExists(target) ? std::max<int64_t>(plat::FileSizeBytes(target), 0) : 0;
  if (!AppendVectorRecordsWhole(target, contour.data(), contour.size())) {
    ShowMessageNumber(kMsgWriteFailed);
    if (failed != nullptr) *failed = true;
    return;
  }
  records.erase(records.begin() + std::ptrdiff_t(begin), records.begin() + std::ptrdiff_t(end));
  if (!RewriteFileWhole(source, records)) {
    // The source keeps the contour: the target is cut back to what it held
    // (a cut needs no room on the disk).
    CutFileBack(target, targetBytes);
    if (failed != nullptr) *failed = true;
    return;
  }
  DrawRecords(contour, kCopyMode, kEditHighlightColour);
  if (place != nullptr) *place = int64_t(begin);
  found = true;
}

void TurnIntoLinePoints(std::vector<TVectorRecord>& records) {
  std::reverse(records.begin(), records.end());
  for (size_t i = 0; i < records.size(); ++i) records[i].type = i == 0 ? kRecContourStart : kRecLinePoint;
}

void AppendContourAtEnd(std::vector<TVectorRecord>& first, const std::vector<TVectorRecord>& second) {
  if (second.empty()) return;
  size_t from = 0;
  if (!first.empty() && Gap(WalkedEndPoint(first.data(), first.size()), second.front()) <= kMergeGap) from = 1;
  for (size_t i = from; i < second.size(); ++i) {
    TVectorRecord r = second[i];
    if (i == 0) r = AsFlatLinePoint(r);
    first.push_back(r);
  }
}

void CloseContourEnds(std::vector<TVectorRecord>& contour) {
  if (contour.size() < 2) return;
  const TVectorRecord& start = contour.front();
  // An arc or curve cannot be moved onto the start: a line closes it.
  if (!IsLineOr3DPointType(contour.back().type)) {
    const TVectorRecord end = WalkedEndPoint(contour.data(), contour.size());
    if (end.type != kRecEmpty && (end.x != start.x || end.y != start.y)) contour.push_back(AsFlatLinePoint(start));
    return;
  }
  if (Gap(contour.back(), start) > kMergeGap) {
    contour.push_back(AsFlatLinePoint(start));
  } else {
    contour.back().x = start.x;
    contour.back().y = start.y;
  }
}

bool CloseContourByLine(std::vector<TVectorRecord>& contour) {
  if (contour.size() <= 2) return false;
  const TVectorRecord& start = contour.front();
  const TVectorRecord& last = contour.back();
  if (last.x == start.x && last.y == start.y) return false;
  contour.push_back(AsFlatLinePoint(start));
  return true;
}

bool FindContourBySegment(const std::vector<TVectorRecord>& records, double x, double y, size_t& begin,
                          size_t& end) {
  double best = 0;
  int64_t found = -1;
  // Only the segments of contours count, as they are drawn: arcs and
  // curves along their shape; points after a block's frame or before the
  // first start belong to no contour.
  WalkDrawnSegments(records.data(), int64_t(records.size()), [&](const TDrawnSegment& s) {
    if (s.contour < 0) return;
    const double d = DistancePointToSegment(x, y, s.ax, s.ay, s.bx, s.by);
    if (found < 0 || d < best) {
      best = d;
      found = s.contour;
    }
  });
  if (found < 0) return false;
  begin = size_t(found);
  end = ContourRangeEnd(records.data(), records.size(), begin);
  return true;
}

bool FindContourByNearestVertex(const std::vector<TVectorRecord>& records, double x, double y, double limit,
                                size_t& begin, size_t& end) {
  const std::vector<TContourRange> ranges = SplitContourRanges(records);
  const int64_t k = FindNearestContourRange(records, ranges, x, y, limit, false);
  if (k < 0) return false;
  begin = size_t(ranges[size_t(k)].first);
  end = begin + size_t(ranges[size_t(k)].count);
  return true;
}

// --- commands ---------------------------------------------------------------------------------

// The contours taken out of the layer stay in the store, whole, until the
// result is written where the picked contour stood; a result that cannot be
// written leaves them there (the layer cannot take them back either): the
// put-back of ReturnStoreToLayer.
void RunJoinContoursCommand() {
  std::string layer;
  int64_t place = -1;
  if (!TakeContourAtPickedEnd(layer, place)) return;
  BeginEditAt(layer, place);
  std::vector<TVectorRecord> a;
  if (!ReadStore(a) || a.size() < 2) return PutStoreBackAndEnd();
  const TVectorRecord e = a.back(), s = a.front();
  TVectorRecord k{};
  const uint8_t state = TrackEditRubberBand(
      GetMessageText(kMsgSecondCorner, -39),
      [&](const TVectorRecord& cur, std::vector<TVectorRecord>& line) { line = {e, cur}; }, false, k);
  if (state != 2) return PutStoreBackAndEnd();
  const TPointRecord kp{kRecLinePoint, k.x, k.y};
  bool startIsNearest = false, found = false, failed = false;
  int64_t placeB = -1;
  MoveContourByNearestEnd(layer, kVectorStoreName, kp, startIsNearest, found, Gap(k, s), &placeB, &failed);
  // B could not be taken: A is not closed instead.
  if (failed) return PutStoreBackAndEnd();
  std::vector<TVectorRecord> joined = a;
  if (found) {
    std::vector<TVectorRecord> taken, b;
    if (!SecondContourOfStore(a.size(), taken)) return PutStoreBackAndEnd();
    // B taken from before A's place moves that place up by B's length.
    if (placeB >= 0 && placeB < place) BeginEditAt(layer, place - int64_t(taken.size()));
    if (!RecordsAsLines(taken, b)) return PutStoreBackAndEnd();
    if (!startIsNearest) {
      std::vector<TVectorRecord> turned;
      ReverseRecordContours(b, turned, GetCurrentLayerColour());
      b.swap(turned);
    }
    if (b.empty()) return PutStoreBackAndEnd();
    // The joint runs to B's picked end itself: the click only picked it.
    joined.push_back(AsFlatLinePoint(b.front()));
    joined.insert(joined.end(), b.begin() + 1, b.end());
  } else {
    joined.push_back(AsFlatLinePoint(s));
  }
  // The joined contour takes A's place in the layer.
  DrawRecords(joined, kCopyMode, PaperColor);
  if (!AppendRecordsToLayer(joined, true)) ReturnStoreToLayer();
  EndEditCommand(false);
}

void RunAppendPointCommand() {
  std::string layer;
  int64_t place = -1;
  if (!TakeContourAtPickedEnd(layer, place)) return;
  BeginEditAt(layer, place);
  std::vector<TVectorRecord> a;
  if (!ReadStore(a)) return PutStoreBackAndEnd();
  const TVectorRecord e = a.back();
  TVectorRecord k{};
  const uint8_t state = TrackEditRubberBand(
      GetMessageText(kMsgSecondCorner, -39),
      [&](const TVectorRecord& cur, std::vector<TVectorRecord>& line) { line = {e, cur}; }, true, k);
  if (state != 2) return PutStoreBackAndEnd();
  a.push_back(TVectorRecord{kRecLinePoint, k.x, k.y, 0.0f});
  if (!AppendRecordsToLayer(a, true)) ReturnStoreToLayer();
  EndEditCommand(false);
}

void RunConnectEndsCommand() {
  if (!PrepareCurrentLayerForEdit(kPrepareFlags)) return;
  TPointRecord point{};
  if (!PromptAccepted(kMsgPickPoint, point)) return;
  TakeUndoSnapshot(kUndoCurrentLayer);
  const std::string layer = GetCurrentLayerFileName();
  ClearVectorStore();
  // A: the contour whose end is nearest by |dx| + |dy|, into the store; the
  // result takes its place in the layer.
  uint8_t typeA = 0;
  int64_t place = -1;
  MoveContourByNearestEndManhattan(layer, kVectorStoreName, point, typeA, kManhattanEverywhere, &place);
  if (typeA == 0) return;
  BeginEditAt(layer, place);
  std::vector<TVectorRecord> a;
  // Nothing to connect: A goes back where it stood.
  if (!ReadStore(a) || a.size() < 2) return PutStoreBackAndEnd();
  const TVectorRecord other = typeA == kRecContourStart ? WalkedEndPoint(a.data(), a.size()) : a.front();
  const double d = std::fabs(double(point.x) - other.x) + std::fabs(double(point.y) - other.y);
  uint8_t typeB = 0;
  int64_t placeB = -1;
  bool failed = false;
  // B follows A in the store; B that could not be taken does not close A instead.
  MoveContourByNearestEndManhattan(layer, kVectorStoreName, point, typeB, d, &placeB, true, &failed);
  if (failed) return PutStoreBackAndEnd();
  std::vector<TVectorRecord> result;
  if (typeB != 0) {
    std::vector<TVectorRecord> b;
    if (!SecondContourOfStore(a.size(), b)) return PutStoreBackAndEnd();
    // B taken from before A's place moves that place up by B's length.
    if (placeB >= 0 && placeB < place) BeginEditAt(layer, place - int64_t(b.size()));
    const bool startA = typeA == kRecContourStart;
    bool startB = typeB == kRecContourStart;
    if (startA == startB) {
      std::vector<TVectorRecord> lines;
      if (!RecordsAsLines(b, lines)) return PutStoreBackAndEnd();
      TurnIntoLinePoints(lines);
      b.swap(lines);
      startB = !startB;
    }
    std::vector<TVectorRecord>& first = startB ? a : b;
    const std::vector<TVectorRecord>& second = startB ? b : a;
    if (!first.empty() && !second.empty()) FlashJoint(first.back(), second.front());
    result = first;
    AppendContourAtEnd(result, second);
  } else {
    FlashJoint(a.back(), a.front());
    result = a;
    CloseContourEnds(result);
  }
  DrawRecords(a, kCopyMode, PaperColor);
  if (!AppendRecordsToLayer(result, true)) ReturnStoreToLayer();
  EndEditCommand(false);
}

void RunCloseContourCommand() {
  const std::string layer = GetCurrentLayerFileName();
  FlushVectorStoreIntoFile(layer);
  if (StoreHoldsData) return;  // the selection could not be put back: it stays
  TPointRecord point{};
  if (!PromptAccepted(kMsgCloseContour, point)) return;
  TakeUndoSnapshot(kUndoCurrentLayer);
  std::vector<TVectorRecord> records;
  if (!ReadVectorRecords(layer, -1, records)) return;
  size_t begin = 0, end = 0;
  const double limit = kPickTolerancePixels / (ViewScaleX > 0 ? ViewScaleX : 1.0f);
  if (!FindContourByNearestVertex(records, point.x, point.y, limit, begin, end)) return;
  std::vector<TVectorRecord> contour(records.begin() + std::ptrdiff_t(begin), records.begin() + std::ptrdiff_t(end));
  DrawRecords(contour, kCopyMode, kEditHighlightColour);
  // Its points as lines (arcs and curves end where they are drawn) decide
  // whether it is open; the line back to the start then follows its last
  // record where it stands: a contour of a path block stays in its block,
  // the contours of a drawing keep their order, and its curves stay curves.
  // A contour of points alone is its own line points; only curves go
  // through the store to be converted.
  std::vector<TVectorRecord> lines;
  if (!HoldsCurveRecords(contour)) {
    // Empty records hold no point (the conversion drops them too).
    std::copy_if(contour.begin(), contour.end(), std::back_inserter(lines),
                 [](const TVectorRecord& r) { return r.type != kRecEmpty; });
  } else if (WriteVectorRecords(kVectorStoreName, contour.data(), contour.size(), false)) {
    if (ConvertStoreCurvesToLines()) ReadStore(lines);
  }
  if (HoldsCurveRecords(contour)) ClearVectorStore();
  if (CloseContourByLine(lines)) {
    records.insert(records.begin() + std::ptrdiff_t(end), lines.back());
    // The screen shows what the layer holds: the line only once it is saved.
    if (RewriteFileWhole(layer, records)) contour.push_back(lines.back());
  }
  DrawRecords(contour, kCopyMode, GetCurrentLayerColour());
}

void RunDeleteContourCommand(const std::string& file) {
  FlushVectorStoreIntoFile(GetCurrentLayerFileName());
  std::vector<TVectorRecord> records;
  if (!ReadVectorRecords(file, -1, records) || records.empty()) {
    ShowMessageNumber(kMsgNothingToEdit);
    return;
  }
  TPointRecord point{};
  if (!PromptAccepted(kMsgPickPoint, point)) return;
  TakeUndoSnapshot(kUndoCurrentLayer);
  size_t begin = 0, end = 0;
  if (!ReadVectorRecords(file, -1, records) || !FindContourBySegment(records, point.x, point.y, begin, end)) return;
  const std::vector<TVectorRecord> contour(records.begin() + std::ptrdiff_t(begin), records.begin() + std::ptrdiff_t(end));
  if (!WriteVectorRecords(kVectorStoreName, contour.data(), contour.size(), false)) {
    ShowMessageNumber(kMsgWriteFailed);
    return;
  }
  DrawRecords(contour, kCopyMode, kEditHighlightColour);
  records.erase(records.begin() + std::ptrdiff_t(begin), records.begin() + std::ptrdiff_t(end));
  if (!ReplaceVectorFileWhole(file, records)) {
    ShowMessageNumber(kMsgWriteFailed);
    ClearVectorStore();
    return;
  }
  DrawRecords(contour, kCopyMode, PaperColor);
  ClearVectorStore();
}

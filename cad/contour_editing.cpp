// The shared shape of the contour-editing commands.
//
// Sections: record helpers; files; interaction; nearest searches.
#include "cad/contour_editing.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "frame/file_helpers.h"
#include "frame/layer_colours.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/quiet_files.h"
#include "frame/window_draw.h"
#include "model/drawn_segments.h"
#include "model/layer_files.h"
#include "model/model_hooks.h"
#include "model/nearest_search.h"
#include "model/record_files.h"
#include "model/vector_store.h"
#include "ui/prompt_strip.h"
#include "view/character_cells.h"
#include "view/curves_to_lines.h"
#include "view/cursor_tracking.h"
#include "view/view_transform.h"

// --- record helpers ------------------------------------------------------------------

bool EditPointsCoincide(const TVectorRecord& a, const TVectorRecord& b) {
  return std::hypot(double(a.x) - b.x, double(a.y) - b.y) < 0.001;
}

bool IsEditPointType(uint8_t type) {
  return type == kRecLinePoint || type == kRecContourStart || type == kRec3DPoint;
}

std::vector<TContourRange> SplitContourRanges(const std::vector<TVectorRecord>& records) {
  std::vector<TContourRange> ranges;
  const size_t n = records.size();
  for (size_t i = 0; i < n;) {
    size_t end = i + 1;
    if (IsContourStartType(records[i].type)) {
      end = ContourRangeEnd(records.data(), n, i);
    } else {
      while (end < n && !IsContourStartType(records[end].type)) ++end;
    }
    ranges.push_back(TContourRange{int32_t(i), int32_t(end - i)});
    i = end;
  }
  return ranges;
}

bool IsContourClosed(const TVectorRecord* records, int32_t count) {
  return count >= 2 && EditPointsCoincide(records[0], records[count - 1]);
}

bool HasStartHeightPair(const TVectorRecord* records, int32_t count) {
  return count >= 2 && records[1].type == kRec3DPoint && EditPointsCoincide(records[0], records[1]);
}

int32_t FindNearestVertexIndex(const TVectorRecord* records, int32_t count, double x, double y) {
  int32_t best = -1;
  double bestDistance = std::numeric_limits<double>::max();
  for (int32_t i = 0; i < count; ++i) {
    const TVectorRecord& r = records[i];
    if (!IsEditPointType(r.type)) continue;
    double d = std::hypot(r.x - x, r.y - y);
    if (r.type == kRecContourStart) d += 0.0002;
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return best;
}

int32_t FindNearestSegmentIndex(const TVectorRecord* records, int32_t count, double x, double y) {
  int32_t best = -1;
  double bestDistance = std::numeric_limits<double>::max();
  for (int32_t i = 1; i < count; ++i) {
    const TVectorRecord& r = records[i];
    if (r.type != kRecLinePoint && r.type != kRec3DPoint) continue;
    const double d = DistancePointToSegment(x, y, records[i - 1].x, records[i - 1].y, r.x, r.y);
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return best;
}

bool NormalisePickWindow(TPointRecord (&window)[2], double pixelsPerMm) {
  // Packed fields: copies, never references.
  const float ax = window[0].x, ay = window[0].y, bx = window[1].x, by = window[1].y;
  const float x0 = std::min(ax, bx), x1 = std::max(ax, bx);
  const float y0 = std::min(ay, by), y1 = std::max(ay, by);
  window[0].x = x0;
  window[0].y = y0;
  window[1].x = x1;
  window[1].y = y1;
  if (!(pixelsPerMm > 0)) return false;
  const double limit = kPickWindowClickPixels / pixelsPerMm;
  return double(x1) - x0 > limit && double(y1) - y0 > limit;
}

bool PointInPickWindow(const TPointRecord (&window)[2], double x, double y) {
  return x >= window[0].x && x <= window[1].x && y >= window[0].y && y <= window[1].y;
}

TExtentsPair PickWindowExtents(const TPointRecord (&window)[2]) {
  TExtentsPair pair{};
  pair.minCorner = TPointRecord{kRecMinCorner, window[0].x, window[0].y};
  pair.maxCorner = TPointRecord{kRecMaxCorner, window[1].x, window[1].y};
  return pair;
}

// --- files -----------------------------------------------------------------------------

bool LoadEditStore(std::vector<TVectorRecord>& records) {
  records.clear();
  return ReadVectorRecords(kVectorStoreName, -1, records);
}

namespace {

// Where the contour of the shared pick stood in its layer: the put-backs of
// the edit insert there, so that a contour of a path block stays in its
// block (under its tool) and the contours of a drawing keep their order.
// Each put-back moves the place past what it put. A negative index: the
// layer's end. The contours a window took have a place each (their
// indices in the layer without them, in order), used by a put-back of
// as many contours.
struct TEditPlace {
  std::string layer;
  int64_t index = -1;
  std::vector<int64_t> places;
};
TEditPlace EditPlace;

// The edit's state besides its place: a put-back failed and the store
// stays the selection (the end of the edit must not empty it); message 8
// was shown in this edit (it is said once).
struct TEditOutcome {
  bool storeKept = false;
  bool told = false;
};
TEditOutcome EditOutcome;

void ForgetEditPlace() { EditPlace = TEditPlace{}; }

void TellWriteFailed() {
  if (!EditOutcome.told) ShowMessageNumber(8);
  EditOutcome.told = true;
}

}  // namespace

void KeepStoreAsSelection() {
  TellWriteFailed();
  StoreHoldsData = 1;
  EditOutcome.storeKept = true;
  DrawVectorFile(kVectorStoreName, kCopyMode, kEditHighlightColour, kDrawIgnoreColours);
}

void BeginEditAt(const std::string& layer, int64_t place) {
  EditPlace = TEditPlace{layer, place, {}};
  EditOutcome = TEditOutcome{};
}

namespace {

void DrawInLayerColour(const std::vector<TVectorRecord>& records) {
  EraseMouseCursor();
  SetDrawColorAndMode(kCopyMode, GetCurrentLayerColour());
  for (const TVectorRecord& r : records) DrawVectorRecordPlain(r);
  SetRopCopy();
}

// The records of a file for a put-back: empty records are dropped, as a copy drops them.
std::vector<TVectorRecord> FileRecordsToPut(const std::string& name) {
  std::vector<TVectorRecord> records;
  if (!ReadVectorRecords(name, -1, records)) records.clear();
  records.erase(std::remove_if(records.begin(), records.end(), [](const TVectorRecord& r) { return r.type == kRecEmpty; }),
                records.end());
  return records;
}

}  // namespace

bool InsertRecordsIntoLayer(const std::string& layer, const std::vector<TVectorRecord>& records, int64_t place,
                            bool draw) {
  std::vector<TVectorRecord> put;
  put.reserve(records.size());
  for (const TVectorRecord& r : records)
    if (r.type != kRecEmpty) put.push_back(r);
  if (put.empty()) return true;
  bool written = false;
  std::vector<TVectorRecord> all;
  if (place >= 0 && ReadVectorRecords(layer, -1, all) && size_t(place) < all.size()) {
    all.insert(all.begin() + std::ptrdiff_t(place), put.begin(), put.end());
    written = ReplaceVectorFileWhole(layer, all);
  } else {
    written = AppendVectorRecordsWhole(layer, put.data(), put.size());
  }
  if (written && draw) DrawInLayerColour(put);
  return written;
}

namespace {

// The contours, each before its place in the layer (places ascending, in
// the layer as it stands), the file rewritten whole; drawn when draw is set.
bool InsertContoursAtPlaces(const std::string& layer, const std::vector<std::vector<TVectorRecord>>& contours,
                            const std::vector<int64_t>& places, bool draw) {
  std::vector<TVectorRecord> all, out, put;
  if (!ReadVectorRecords(layer, -1, all)) return false;
  size_t from = 0;
  for (size_t j = 0; j < contours.size(); ++j) {
    const size_t at = size_t(places[j]);
    if (places[j] < 0 || at < from || at > all.size()) return false;
    out.insert(out.end(), all.begin() + std::ptrdiff_t(from), all.begin() + std::ptrdiff_t(at));
    for (const TVectorRecord& r : contours[j]) {
      if (r.type == kRecEmpty) continue;
      put.push_back(r);
      out.push_back(r);
    }
    from = at;
  }
  out.insert(out.end(), all.begin() + std::ptrdiff_t(from), all.end());
  if (!ReplaceVectorFileWhole(layer, out)) return false;
  if (draw) DrawInLayerColour(put);
  return true;
}

// The records as the contours of SplitContourRanges (records before the
// first start go with the first).
std::vector<std::vector<TVectorRecord>> SplitIntoContours(const std::vector<TVectorRecord>& records) {
  std::vector<std::vector<TVectorRecord>> contours;
  for (const TContourRange& range : SplitContourRanges(records)) {
    const auto first = records.begin() + range.first;
    if (contours.empty() || IsContourStartType(records[size_t(range.first)].type)) contours.emplace_back();
    contours.back().insert(contours.back().end(), first, first + range.count);
  }
  return contours;
}

}  // namespace

bool AppendRecordsToLayer(const std::vector<TVectorRecord>& records, bool draw) {
  const std::string layer = GetCurrentLayerFileName();
  if (EditPlace.layer == layer && EditPlace.places.size() > 1) {
    const std::vector<std::vector<TVectorRecord>> contours = SplitIntoContours(records);
    if (contours.size() == EditPlace.places.size()) return PutContoursToLayer(contours, draw);
  }
  const int64_t place = EditPlace.layer == layer ? EditPlace.index : -1;
  if (!InsertRecordsIntoLayer(layer, records, place, draw)) {
    TellWriteFailed();
    return false;
  }
  EditPlace.places.clear();
  if (place >= 0) EditPlace.index += int64_t(records.size()) -
                                     std::count_if(records.begin(), records.end(),
                                                   [](const TVectorRecord& r) { return r.type == kRecEmpty; });
  return true;
}

bool PutContoursToLayer(const std::vector<std::vector<TVectorRecord>>& contours, bool draw) {
  const std::string layer = GetCurrentLayerFileName();
  if (EditPlace.layer != layer || EditPlace.places.size() != contours.size() || contours.size() < 2) {
    std::vector<TVectorRecord> all;
    for (const std::vector<TVectorRecord>& c : contours) all.insert(all.end(), c.begin(), c.end());
    return AppendRecordsToLayer(all, draw);
  }
  if (!InsertContoursAtPlaces(layer, contours, EditPlace.places, draw)) {
    TellWriteFailed();
    return false;
  }
  // Put back: what follows goes to the layer's end.
  ForgetEditPlace();
  return true;
}

bool StoreHasCurveRecords() {
  std::vector<TVectorRecord> records;
  return LoadEditStore(records) && HoldsCurveRecords(records);
}

bool RecordsAsLines(const std::vector<TVectorRecord>& records, std::vector<TVectorRecord>& lines) {
  if (!HoldsCurveRecords(records)) {
    lines = records;
    return true;
  }
  bool stopped = false;
  lines = ConvertRecordsToLines(records.data(), int64_t(records.size()), kEditHighlightColour, 0, &stopped);
  if (stopped) return false;  // a part of the contours is no edit of them
  lines.erase(std::remove_if(lines.begin(), lines.end(), [](const TVectorRecord& r) { return r.type == kRecEmpty; }),
              lines.end());
  return !lines.empty();
}

bool ConvertStoreCurvesToLines() {
  std::vector<TVectorRecord> records;
  if (!LoadEditStore(records)) return false;
  if (!HoldsCurveRecords(records)) return true;
  bool stopped = false;
  const std::vector<TVectorRecord> lines =
      ConvertRecordsToLines(records.data(), int64_t(records.size()), kEditHighlightColour, 0, &stopped);
  // After Esc the store stays as it was: the part converted is not all of it.
  return !stopped && !lines.empty() && RewriteFileWhole(kVectorStoreName, lines);
}

// --- interaction ------------------------------------------------------------------------

bool PromptEditPoint(int16_t message, TPointRecord& point, bool watchMenu) {
  // The prompt ends when the cursor reaches the menu, not while it still
  // stands on the menu line that started the command.
  point.type = watchMenu && !GetCursorOverMenu() ? 255 : 0;
  PromptPoint(GetMessageText(message, -39), point);
  return point.type == kRecLinePoint && ButtonResult == 2;
}

void ToggleEditWindow(const TPointRecord& a, const TPointRecord& b) {
  SetDrawColorAndMode(kXorMode, kEditHighlightColour);
  MoveToWorldPoint(a.x, a.y);
  LineToWorldPoint(b.x, a.y);
  LineToWorldPoint(b.x, b.y);
  LineToWorldPoint(a.x, b.y);
  LineToWorldPoint(a.x, a.y);
  SetDrawColorAndMode(kCopyMode, kEditHighlightColour);
}

bool DragPickWindow(TPointRecord (&window)[2]) {
  window[1] = window[0];
  DelayMs(20);
  PollMouseButtons();
  if ((MouseButtonState & 2) == 0) return false;
  ToggleEditWindow(window[0], window[1]);
  while (MouseButtonState != 0 && !CloseRequested) {
    ButtonResult = 0;
    PollPointWaitCursor();
    if (CursorPoint.x != window[1].x || CursorPoint.y != window[1].y) {
      ToggleEditWindow(window[0], window[1]);
      window[1].x = CursorPoint.x;
      window[1].y = CursorPoint.y;
      ToggleEditWindow(window[0], window[1]);
    }
    WaitForWindowMessage();
    PollMouseButtons();
  }
  ToggleEditWindow(window[0], window[1]);
  return NormalisePickWindow(window, ViewScaleX);
}

bool FlushSelectionBeforeEdit() {
  ForgetEditPlace();
  EditOutcome = TEditOutcome{};
  if (StoreHoldsData != 0) FlushVectorStoreToCurrentLayer();
  if (StoreHoldsData != 0) {
    EditOutcome.storeKept = true;
    return false;
  }
  ClearVectorStore();
  return true;
}

namespace {

// Distance of the point to a contour: its nearest vertex, or with bySegment
// its nearest segment, both as the contour is drawn: arcs and curves count
// by their drawn line (a click on it finds them however far apart the
// points along them stand), never their radii, control points or centres.
double ContourDistance(const TVectorRecord* c, int32_t count, double x, double y, bool bySegment) {
  double best = std::numeric_limits<double>::max();
  WalkDrawnSegments(c, count, [&](const TDrawnSegment& s) {
    if (bySegment || s.curve) best = std::min(best, DistancePointToSegment(x, y, s.ax, s.ay, s.bx, s.by));
  });
  if (bySegment) return best;
  for (int32_t i = 0; i < count; ++i) {
    const TVectorRecord& r = c[i];
    if (!IsLineOr3DPointType(r.type) && !IsContourStartType(r.type)) continue;
    double d = std::hypot(r.x - x, r.y - y);
    if (IsContourStartType(r.type)) d += kStartPenalty;
    best = std::min(best, d);
  }
  return best;
}

// Moves the chosen contours (whole, whatever records they hold) from the
// current layer into the store; curves become line points there.
bool MoveRangesToStore(const std::vector<TVectorRecord>& layer, const std::vector<bool>& taken, int flags) {
  std::vector<TVectorRecord> picked, rest;
  const std::vector<TContourRange> ranges = SplitContourRanges(layer);
  for (size_t k = 0; k < ranges.size(); ++k) {
    std::vector<TVectorRecord>& target = taken[k] ? picked : rest;
    target.insert(target.end(), layer.begin() + ranges[k].first, layer.begin() + ranges[k].first + ranges[k].count);
  }
  if (picked.empty()) return false;
  // Appended after what the store holds, the contour comes as line points at
  // once: the store's own records stay as they are.
  const bool append = (flags & kPickAppend) != 0;
  std::vector<TVectorRecord> lines;
  if (append && !RecordsAsLines(picked, lines)) {
    TellWriteFailed();
    return false;
  }
  const int64_t storeBytes = append ? std::max<int64_t>(GetFileByteSizeQuiet(kVectorStoreName), 0) : 0;
  if (append ? !AppendVectorRecordsWhole(kVectorStoreName, lines.data(), lines.size())
             : !WriteVectorRecords(kVectorStoreName, picked.data(), picked.size(), false)) {
    // The store holds no part of it; the layer keeps it.
    if (!append) CreateEmptyFile(kVectorStoreName);
    TellWriteFailed();
    return false;
  }
  if (!RewriteFileWhole(GetCurrentLayerFileName(), rest)) {
    // The layer, written whole or not at all, keeps everything; the store
    // gives the contour up again.
    if (append) CutFileBack(kVectorStoreName, storeBytes);
    else CreateEmptyFile(kVectorStoreName);
    return false;
  }
  StoreHoldsData = 1;
  // Each taken contour's place: its index in the layer without them.
  EditPlace = TEditPlace{GetCurrentLayerFileName(), -1, {}};
  int64_t restBefore = 0;
  for (size_t k = 0; k < ranges.size(); ++k) {
    if (taken[k]) EditPlace.places.push_back(restBefore);
    else restBefore += ranges[k].count;
  }
  EditPlace.index = EditPlace.places.front();
  if (EditPlace.places.size() == 1) EditPlace.places.clear();
  // Curves the store cannot take as line points: the contour goes back.
  if (!append && !ConvertStoreCurvesToLines()) {
    ReturnStoreToLayer();
    EndEditCommand(false);
    return false;
  }
  if (flags & kPickDraw) DrawVectorFile(kVectorStoreName, kCopyMode, kEditHighlightColour, kDrawIgnoreColours);
  return true;
}

}  // namespace

int64_t FindNearestContourRange(const std::vector<TVectorRecord>& records, const std::vector<TContourRange>& ranges,
                                double x, double y, double limit, bool bySegment) {
  int64_t best = -1;
  double bestDistance = limit;
  for (size_t k = 0; k < ranges.size(); ++k) {
    if (!IsContourStartType(records[size_t(ranges[k].first)].type)) continue;
    const double d = ContourDistance(records.data() + ranges[k].first, ranges[k].count, x, y, bySegment);
    if (d < bestDistance) {
      bestDistance = d;
      best = int64_t(k);
    }
  }
  return best;
}

bool PickContourForEdit(const TPointRecord& point, int flags) {
  if ((flags & kPickAppend) == 0 && !FlushSelectionBeforeEdit()) return false;
  std::vector<TVectorRecord> layer;
  if (!ReadVectorRecords(GetCurrentLayerFileName(), -1, layer) || layer.empty()) return false;
  const std::vector<TContourRange> ranges = SplitContourRanges(layer);
  const double limit = kPickTolerancePixels / (ViewScaleX > 0 ? ViewScaleX : 1.0f);
  const int64_t best = FindNearestContourRange(layer, ranges, point.x, point.y, limit, (flags & kPickBySegment) != 0);
  if (best < 0) return false;
  std::vector<bool> taken(ranges.size(), false);
  taken[size_t(best)] = true;
  return MoveRangesToStore(layer, taken, flags);
}

bool TakeContoursForEdit(const TPointRecord (&window)[2]) {
  if (!FlushSelectionBeforeEdit()) return false;
  std::vector<TVectorRecord> layer;
  if (!ReadVectorRecords(GetCurrentLayerFileName(), -1, layer) || layer.empty()) return false;
  const std::vector<TContourRange> ranges = SplitContourRanges(layer);
  std::vector<bool> taken(ranges.size(), false);
  for (size_t k = 0; k < ranges.size(); ++k) {
    if (!IsContourStartType(layer[size_t(ranges[k].first)].type)) continue;
    for (int32_t i = 0; i < ranges[k].count && !taken[k]; ++i) {
      const TVectorRecord& r = layer[size_t(ranges[k].first + i)];
      taken[k] = IsPositionRecordType(r.type) && PointInPickWindow(window, r.x, r.y);
    }
  }
  return MoveRangesToStore(layer, taken, 0);
}

void ToggleEditBand(const TVectorRecord* points, int count) {
  if (count < 2) return;
  SetDrawColorAndMode(kXorMode, kEditHighlightColour);
  MoveToWorldPoint(points[0].x, points[0].y);
  for (int i = 1; i < count; ++i) LineToWorldPoint(points[i].x, points[i].y);
  SetDrawColorAndMode(kCopyMode, kEditHighlightColour);
}

void EraseEditStore() { DrawVectorFile(kVectorStoreName, kCopyMode, PaperColor, kDrawIgnoreColours); }

void AppendScratchToLayer() {
  EraseEditStore();
  AppendRecordsToLayer(FileRecordsToPut(kEditScratchName), true);
}

bool ReturnStoreToLayer() {
  if (CountVectorRecordsQuiet(kVectorStoreName) <= 0) return true;
  if (AppendRecordsToLayer(FileRecordsToPut(kVectorStoreName), true)) return true;
  KeepStoreAsSelection();
  return false;
}

void PutEditResultToLayer(bool written, const std::string& layer) {
  const int64_t place = EditPlace.layer == layer ? EditPlace.index : -1;
  bool put = false;
  if (written) {
    EraseEditStore();
    put = InsertRecordsIntoLayer(layer, FileRecordsToPut(kRectangleRestName), place, true);
    if (!put) TellWriteFailed();
  }
  // Not written (or not put): the store goes back unchanged, or stays the selection.
  if (!put && !InsertRecordsIntoLayer(layer, FileRecordsToPut(kVectorStoreName), place, true)) KeepStoreAsSelection();
  CreateEmptyFile(kRectangleRestName);
  if (!EditOutcome.storeKept) ClearVectorStore();
  ForgetEditPlace();
}

void EndEditCommand(bool repeat) {
  ForgetEditPlace();
  if (!EditOutcome.storeKept) {
    CreateEmptyFile(kVectorStoreName);
    StoreHoldsData = 0;
  }
  EditOutcome = TEditOutcome{};
  if (repeat) MouseButtonState = 2;
}

// --- nearest searches -----------------------------------------------------------------------

void FindNearestVectorRecord(const std::string& file, TVectorRecord& record, int32_t& index, int flags) {
  FindNearestRecordInFile(file, record, index, flags);
}

void MoveContourByNearestEndManhattan(const std::string& source, const std::string& target,
                                      const TPointRecord& point, uint8_t& endType, double limit,
                                      int64_t* place, bool append, bool* failed) {
  double tolerance = limit;
  MoveContourNearestEnd(source, target, point, endType, kPickRemove | (append ? kPickAppend : 0), tolerance, place,
                        failed);
}

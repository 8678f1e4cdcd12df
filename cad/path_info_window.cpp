/*
 * Reads a vector file block by block, gathers extents, path length and contour counts in a
 * TPathInfo, and shows the result as caption and value lines in a popup. ScanRecord handles plain
 * points and starts itself; records the curve walker takes over come back as points through
 * ScanCurvePoints. Both share TScanState, whose previous point carries the length from one kind of
 * record to the other. A contour is counted only once the next start or the end of the file is
 * reached, so the final count has to follow FinishCurveWalk.
 */
#include "cad/path_info_window.h"

#include "model/geometry_2d.h"
#include "frame/data_slots.h"
#include "frame/file_helpers.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/window_draw.h"
#include "ui/common_dialogs.h"
#include "ui/panels.h"
#include "view/character_cells.h"
#include "model/curve_records.h"

#include <cstring>
#include <utility>

namespace {

// Points ahead of the first start widen the extents but belong to no contour, because contourOpen
// is set by a start alone.
struct TScanState {
  bool contourOpen = false;
  TVectorRecord start{};
  bool hasPrevious = false;
  TVectorRecord previous{};
  TCurveWalker walker;  // arcs and curves as the points the view draws them with
};

// Both bounds are tested separately, not with else, since the first point has to replace the
// minimum and the maximum of the inverted extents.
void Widen(TPathInfo& info, float x, float y) {
  if (x < info.minX) info.minX = x;
  if (x > info.maxX) info.maxX = x;
  if (y < info.minY) info.minY = y;
  if (y > info.maxY) info.maxY = y;
}

void Widen(TPathInfo& info, const TVectorRecord& r) { Widen(info, r.x, r.y); }

// The contour that ends here counts closed when its last point lies on its start.
void CountContour(TPathInfo& info, const TScanState& s) {
  if (!s.contourOpen) return;
  if (TestPointsCoincide(s.previous, s.start)) {
    ++info.closedContours;
  } else {
    ++info.openContours;
  }
}

// The points of an arc or curve: they widen the extents and add their
// length; the contour's counts and its first point stay the records'.
void ScanCurvePoints(void* context, const TVectorRecord* points, int32_t count, bool) {
  // The sink carries a single untyped pointer, so result and state travel as a pair of pointers
  // that lives on the caller's stack during the walk.
  auto& [info, s] = *static_cast<std::pair<TPathInfo*, TScanState*>*>(context);
  for (int32_t i = 0; i < count; ++i) {
    const TVectorRecord& p = points[i];
    Widen(*info, p);
    if (s->hasPrevious) info->length += ComputeRecordDistanceXY(s->previous, p);
    s->previous.x = p.x;
    s->previous.y = p.y;
    s->hasPrevious = true;
    s->walker.current = p;
  }
}

void ScanRecord(TPathInfo& info, TScanState& s, const TVectorRecord& r) {
  std::pair<TPathInfo*, TScanState*> context{&info, &s};
  const TCurveSink sink{&context, nullptr, ScanCurvePoints};
  // True means the walker has taken the record; counting it below as well would measure it twice.
  if (WalkRecordAsLines(s.walker, r, sink, true)) return;
  if (IsContourPointType(r.type) || r.type == kRecAltContourStart) s.walker.current = r;
  if (r.type == 10 || r.type == 12) {
    Widen(info, r);
    if (s.hasPrevious) info.length += ComputeRecordDistanceXY(s.previous, r);
    s.previous = r;
    s.hasPrevious = true;
    // The held point gives way whenever the point type changes: after a start, types 12, 10, 10
    // leave the first 10 here.
    if (!(info.hasFirstPoint && info.firstPoint.type == r.type)) {
      info.firstPoint = r;
      info.hasFirstPoint = true;
    }
    if (r.type == 12) info.is3D = true;
  } else if (r.type == 11) {
    Widen(info, r);
    // The finished contour is judged before start and previous are overwritten. Setting previous
    // to the new start keeps the jump between contours out of the length.
    CountContour(info, s);
    s.contourOpen = true;
    s.start = r;
    s.previous = r;
    s.hasPrevious = true;
    info.hasFirstPoint = false;
    ZeroVectorRecord(info.firstPoint);
  }
}

}  // namespace

void ScanPathInfo(TPathInfo& info, const std::string& file) {
  info = TPathInfo{};
  // Inverted on purpose: minX still above maxX after the scan means that no point was met.
  info.minX = info.minY = 100000.0f;
  info.maxX = info.maxY = -100000.0f;
  int slot = 0;
  if (TestFileExists(file) == 1) OpenDataFileSlot(file, 1, slot, 0);
  if (slot == 0) {
    info.minX = info.minY = info.maxX = info.maxY = 0;
    return;
  }
  info.records = DataFileSlotSize(slot);
  TScanState state;
  if (info.records > 0) {
    TRecordBuffer buffer;
    AllocRecordBuffer(1, buffer, 1);
    for (;;) {
      // Reset on each pass, so a read that delivers nothing ends the loop.
      int32_t got = 0;
      ReadDataFileSlot(slot, buffer, kSlotBlockRecords, got);
      if (got <= 0) break;
      for (int32_t i = 0; i < got; ++i) {
        TVectorRecord r;
        std::memcpy(&r, buffer.bytes.data() + size_t(i) * sizeof r, sizeof r);
        ScanRecord(info, state, r);
      }
      if (got < kSlotBlockRecords) break;
    }
    AllocRecordBuffer(1, buffer, 0);
  }
  CloseDataFileSlot(slot);
  std::pair<TPathInfo*, TScanState*> context{&info, &state};
  FinishCurveWalk(state.walker, TCurveSink{&context, nullptr, ScanCurvePoints});
  CountContour(info, state);
  // No point at all: nothing to measure. A single point or a vertical line
  // keeps its count and measures 0 wide.
  if (info.minX > info.maxX) {
    info.records = 0;
    info.minX = info.minY = info.maxX = info.maxY = 0;
    return;
  }
  info.width = info.maxX - info.minX;
  info.height = info.maxY - info.minY;
  info.centreX = (info.minX + info.maxX) / 2;
  info.centreY = (info.minY + info.maxY) / 2;
}

// The marks are whole numbers that a float holds exactly, so comparing with == works.
int16_t PathObjectKindMessage(const TPathInfo& info) {
  const float z = info.firstPoint.z;
  if (z == -917 || z == -916 || z == -915) return 2730;
  if (z == -908 || z == -907) return 1279;
  if (z == -906 || z == -905) return info.closedContours == 1 && info.openContours == 0 ? 2728 : 2729;
  if (z == -904 || z == -903) return 1305;
  if (z == -902 || z == -901) return 1278;
  if (z == 0) return 2727;
  return 0;
}

// Fills 9 lines for a single contour and 10 otherwise, within the 12 provided.
int BuildPathInfoLines(const TPathInfo& info, TPathInfoLine (&lines)[12]) {
  int n = 0;
  const std::string dims = info.is3D ? " 3D" : " 2D";
  if (info.closedContours + info.openContours == 1) {
    const int16_t kind = PathObjectKindMessage(info);
    lines[n++] = {kind != 0 ? GetMessageText(kind, 30) : std::string(), ""};
  } else {
    lines[n++] = {GetMessageText(2732, 30) + dims, FormatLongText(info.closedContours, 8)};
    lines[n++] = {GetMessageText(2733, 30) + dims, FormatLongText(info.openContours, 8)};
  }
  lines[n++] = {GetMessageText(2734, 30), FormatLongText(info.records, 8)};
  const bool sized = info.records > 0;
  const struct {
    int16_t message;
    float value;
  } values[] = {{2735, info.width},  {2736, info.height}, {2737, info.centreX}, {2738, info.centreY},
                {1461, info.minX},   {1462, info.minY},   {3315, info.length}};
  for (const auto& v : values) lines[n++] = {GetMessageText(v.message, 30), FormatRealText(8, 3, sized ? v.value : 0)};
  return n;
}

void ShowPathInfoWindow() {
  if (CursorShown) EraseMouseCursor();
  TPathInfo info;
  ScanPathInfo(info);
  WaitForMouseRelease();

  TPopupFrame frame{};
  // Rounded down to a multiple of 8: MaxX 1279 gives 1031, then 1024.
  frame.left = int16_t((MaxX - 248) / 8 * 8);
  frame.right = int16_t(MaxX - 1);
  frame.top = int16_t(DrawingArea.y1 + 16);
  frame.bottom = int16_t(frame.top + 192);
  frame.lines = int16_t(192 / 16 + 1);
  OpenPopupFrame(frame);
  DrawGreyDialogPanel(frame.left, frame.top, frame.right, GetMessageText(2731, 20), frame.bottom);

  TPathInfoLine lines[12];
  const int n = BuildPathInfoLines(info, lines);
  int y = frame.top + 32;
  for (int i = 0; i < n; ++i) {
    SetPenColor(274);
    DrawScreenText(frame.left + 8, y, lines[i].caption);
    const std::string& value = lines[i].value;
    // Right-aligned at 8 pixels per character: 8 characters start 72 pixels left of the frame's
    // right edge.
    DrawScreenText(frame.right - 8 - 8 * int(value.size()), y, value);
    y += 16;
  }
  WaitForKeyOrClick();
  ClosePopupFrame(frame);
  WaitForMouseRelease();
}

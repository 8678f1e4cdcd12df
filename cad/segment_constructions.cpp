// Segment constructions and sharp corners; see segment_constructions.h.
//
// Sections: segment geometry; record work; drawing; picking; commands.
#include "cad/segment_constructions.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "cad/contour_editing.h"
#include "frame/defaults.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/layer_colours.h"
#include "frame/window_draw.h"
#include "model/geometry_2d.h"
#include "model/curve_records.h"
#include "model/record_walk.h"
#include "model/layer_files.h"
#include "model/nearest_search.h"
#include "model/record_files.h"
#include "model/undo.h"
#include "model/vector_store.h"
#include "ui/popup_list.h"
#include "ui/prompt_strip.h"
#include "ui/spin_value.h"
#include "view/character_cells.h"
#include "view/cursor_tracking.h"
#include "view/view_transform.h"

// Both half sizes outlive the prompt. PromptCornerPoint restores the pick box before it returns,
// so RunCornerInWindowCommand reads the final size here and not from the pick box variables.
uint8_t BoxCursorHalfWidth = 10;
uint8_t BoxCursorHalfHeight = 10;
// May stay null; CollectSegmentsToContour tests it before the call and then leaves each picked
// segment as a contour of two records.
void (*JoinPathEndsHook)(const std::string& file, int flags, int mode, double tolerance) = nullptr;

namespace {

constexpr int16_t kMsgPickSegment = 32;
constexpr int16_t kMsgNothingToEdit = 42;
constexpr int16_t kMsgTakeOverPoint = 44;
constexpr int16_t kMsgCornerPoint = 64;
constexpr int16_t kMsgWriteShort = 8;
constexpr int16_t kMsgFirstSegment = 1227;
constexpr int16_t kMsgSecondSegment = 1228;
constexpr int16_t kMsgDistance = 1446;
constexpr int16_t kMsgToolsTitle = 1990;
constexpr int16_t kMsgNoCrossing = 437;         // parallel lines
constexpr int16_t kMsgNeighbourSegments = 4978;  // the same or neighbouring segments
constexpr int16_t kMsgNoCornerInBox = 4979;      // fewer than two points of a contour in the box
constexpr int16_t kMsgCornerMeetsArc = 4991;     // an arc or curve enters or leaves the box
constexpr int kEditFlags = 7;
constexpr int16_t kSettingsBlock = 32;
// An odd byte offset, so the float is copied with memcpy and not read through a pointer.
constexpr int kDistanceOffset = 33;  // float: the last parallel distance
constexpr int kSpinRow = 6;
constexpr const char* kRebuildName = "VekAR2.TMP";

// Extent records also end a contour in FindCornerRun, not just the next start record.
bool IsExtent(const TVectorRecord& r) { return r.type == kRecMinCorner || r.type == kRecMaxCorner; }

// Geometry is computed in double and narrowed to float only here, when the record is made.
TVectorRecord Point(uint8_t type, double x, double y, float z) { return TVectorRecord{type, float(x), float(y), z}; }

void DrawSegment(const TSegment& s, int colour) {
  SetDrawColorAndMode(kCopyMode, colour);
  MoveToWorldPoint(s[0].x, s[0].y);
  LineToWorldPoint(s[1].x, s[1].y);
  SetRopCopy();
}

void DrawSegmentWithArrow(const TSegment& s, int colour) {
  DrawSegment(s, colour);
  SetDrawColorAndMode(kCopyMode, colour);
  DrawDirectionArrow(s[0], s[1]);
  SetRopCopy();
}

// An arrow head at the segment's end: length 1/100 and half width 1/200 of
// the visible world height.
void DrawSegmentWithHead(const TVectorRecord& a, const TVectorRecord& b) {
  SetDrawColorAndMode(kCopyMode, kEditHighlightColour);
  MoveToWorldPoint(a.x, a.y);
  LineToWorldPoint(b.x, b.y);
  const double dx = double(b.x) - a.x, dy = double(b.y) - a.y, d = std::hypot(dx, dy);
  // A segment without length has no direction; the test keeps the divisions by d from running on
  // zero. Example: with a visible height of 200 the head is 2 long and 1 to each side, so a
  // segment from (0,0) to (10,0) gets its barbs at (8,1) and (8,-1).
  if (d > 0) {
    const double h = double(WorldYMax) - WorldYMin, len = h / 100, half = h / 200;
    const double ux = dx / d, uy = dy / d, bx = b.x - len * ux, by = b.y - len * uy;
    MoveToWorldPoint(float(bx - half * uy), float(by + half * ux));
    LineToWorldPoint(b.x, b.y);
    LineToWorldPoint(float(bx + half * uy), float(by - half * ux));
  }
  SetRopCopy();
}

// Removes a segment's highlight: drawn over in the background, then again
// in the layer colour.
void UnhighlightSegment(const TSegment& s, bool arrow) {
  // The background pass must draw the same shape as the highlight, arrow included. The second pass
  // leaves the arrow out because it is no part of the drawing.
  if (arrow) DrawSegmentWithArrow(s, PaperColor);
  else DrawSegment(s, PaperColor);
  DrawSegment(s, GetCurrentLayerColour());
}

// The point is cleared first, so an old position passed in by the caller cannot count as an
// answer. Both conditions must hold: the prompt delivered a line point and ended with ButtonResult
// 2.
bool AcceptedPoint(int16_t message, TPointRecord& point, int16_t length = 39) {
  point = TPointRecord{};
  PromptPoint(GetMessageText(message, int16_t(-length)), point);
  return point.type == kRecLinePoint && ButtonResult == 2;
}

float ReadLastDistance() {
  // Zeroed first, so a block that yields no data reads as distance 0.
  uint8_t block[kMillingPathSettingsSize] = {};
  GetParamBlock(kSettingsBlock, block, sizeof block);
  float d = 0;
  std::memcpy(&d, block + kDistanceOffset, sizeof d);
  // The finite test has to come before the clamp, since clamp would hand a NaN through. The limits
  // are those of the spin field in MakeParallelSegment.
  return std::isfinite(d) ? std::clamp(d, -1000.0f, 1000.0f) : 0.0f;
}

void StoreLastDistance(float d) {
  uint8_t block[kMillingPathSettingsSize] = {};
  // The whole block is read, four bytes are changed and the block is written back, so the other
  // settings in it keep their values.
  GetParamBlock(kSettingsBlock, block, sizeof block);
  std::memcpy(block + kDistanceOffset, &d, sizeof d);
  PutParamBlock(kSettingsBlock, block, sizeof block);
}

// The records as the only content of the store, flagged as the selection;
// a short write leaves no selection (message 8).
void MakeStoreSelection(const TVectorRecord* records, size_t count) {
  if (!WriteVectorRecords(kVectorStoreName, records, count, false)) {
    ShowErrorText(GetMessageText(kMsgWriteShort, -39));
    ClearVectorStore();
    return;
  }
  // Set only after a complete write. CollectSegmentsToContour relies on this and takes a flag of 0
  // after the call as a failed write.
  StoreHoldsData = 1;
}

// The Ctrl sizing of the corner box: the anchor is the mouse position
// where Ctrl was first seen.
struct TBoxSizing {
  TInputHook hook;
  bool active = false;
  int16_t anchorX = 0, anchorY = 0;
};
// Shared by the poll hook, TrackBoxCursorSize and EndBoxCursorSizing. The input hook points into
// it while the corner prompt runs, so it has to outlive the prompt.
TBoxSizing BoxSizing;

void PollBoxSizing(TInputHook&) { TrackBoxCursorSize(); }

// The corner prompt with the box cursor; true for an accepted point.
bool PromptCornerPoint(TPointRecord& point) {
  // The sizes are public variables, so they are brought into 5 .. 100 before they are used as
  // cursor and pick box.
  BoxCursorHalfWidth = uint8_t(std::clamp(int(BoxCursorHalfWidth), kBoxCursorMin, kBoxCursorMax));
  BoxCursorHalfHeight = uint8_t(std::clamp(int(BoxCursorHalfHeight), kBoxCursorMin, kBoxCursorMax));
  const uint8_t savedMode = CursorMode;
  const int16_t savedW = PickBoxHalfWidth, savedH = PickBoxHalfHeight;
  TInputHook* const savedHook = InputHook;
  CursorMode = 3;
  PickBoxHalfWidth = BoxCursorHalfWidth;
  PickBoxHalfHeight = BoxCursorHalfHeight;
  // The sizing state is reset before the hook goes in, so no anchor of an earlier prompt is taken
  // over.
  BoxSizing = TBoxSizing{};
  BoxSizing.hook.poll = PollBoxSizing;
  InputHook = &BoxSizing.hook;
  const bool accepted = AcceptedPoint(kMsgCornerPoint, point);
  // The prompt can end while Ctrl is still held; the XOR frame is then still on the screen and is
  // erased here. The half sizes are still those it was drawn with, which the erasing needs.
  EndBoxCursorSizing();
  InputHook = savedHook;
  // The cursor is erased while its mode and pick box sizes are still those of the prompt; the
  // saved values come back afterwards.
  EraseMouseCursor();
  CursorMode = savedMode;
  PickBoxHalfWidth = savedW;
  PickBoxHalfHeight = savedH;
  return accepted;
}

// The end of an edit that gave up or whose result could not be written:
// the store goes back to the layer's end, or stays the selection.
void PutStoreBackAndEnd() {
  ReturnStoreToLayer();
  EndEditCommand(false);
}

}  // namespace

// --- record work ------------------------------------------------------------------------------

bool ComputeCrossingParameters(const TSegment& a, const TSegment& b, double& u, double& v) {
  // Solves a0 + u*r = b0 + v*s by cross products. Example: a from (0,0) to (10,0) and b from
  // (20,-5) to (20,5) give den = 100, u = 2 and v = 0.5, so the lines cross at (20,0), beyond the
  // end of a and in the middle of b.
  const double ax = a[0].x, ay = a[0].y, rx = double(a[1].x) - ax, ry = double(a[1].y) - ay;
  const double bx = b[0].x, by = b[0].y, sx = double(b[1].x) - bx, sy = double(b[1].y) - by;
  const double den = rx * sy - ry * sx;
  // Also catches a segment of zero length. Only an exact zero is refused; nearly parallel lines go
  // on, and the finite test at the end stops a quotient that overflowed.
  if (den == 0) return false;
  const double qx = bx - ax, qy = by - ay;
  u = (qx * sy - qy * sx) / den;
  v = (qx * ry - qy * rx) / den;
  return std::isfinite(u) && std::isfinite(v);
}

bool IntersectSegmentLines(const TSegment& a, const TSegment& b, TVectorRecord& point) {
  double u = 0, v = 0;
  if (!ComputeCrossingParameters(a, b, u, v)) return false;
  const double x = a[0].x + u * (double(a[1].x) - a[0].x), y = a[0].y + u * (double(a[1].y) - a[0].y);
  // Nearly parallel lines can cross beyond what a record holds.
  if (!(std::fabs(x) <= FLT_MAX && std::fabs(y) <= FLT_MAX)) return false;
  // Written only on success, so after a false return the caller's record is as it was.
  point = Point(kRecLinePoint, x, y, 0);
  return true;
}

void MakeParallelRecords(const TSegment& segment, double d, TSegment& out) {
  double nx = 0, ny = 0;
  // Both ends get the same offset, which keeps length and direction. Each end keeps its own z,
  // unlike the corner records, which get z 0.
  ComputeNormalOffset(segment[0].x, segment[0].y, segment[1].x, segment[1].y, d, nx, ny);
  for (int k = 0; k < 2; ++k) out[k] = Point(k == 0 ? kRecContourStart : kRecLinePoint, segment[k].x - nx,
                                             segment[k].y - ny, segment[k].z);
}

// u and v decide which end of each segment stays, x is the corner between them. Example: a
// (0,0)-(10,0) and b (20,-5)-(20,5) give u = 2, v = 0.5 and the path (0,0), (20,0), (20,-5). With
// a and b exchanged u = 0.5, v = 2 and the path is (0,0), (20,0), (20,5), so the order of the
// picks matters.
bool MakeCornerRecords(const TSegment& a, const TSegment& b, TVectorRecord (&out)[3]) {
  double u = 0, v = 0;
  TVectorRecord x{};
  if (!ComputeCrossingParameters(a, b, u, v) || !IntersectSegmentLines(a, b, x)) return false;
  const auto at = [](uint8_t type, const TVectorRecord& r) { return Point(type, r.x, r.y, 0); };
  // The crossing lies beyond the end of a, so a is extended and the path starts at its start.
  // Otherwise the path ends at the end of a and starts with an end of b.
  if (u > 1) {
    out[0] = at(kRecContourStart, a[0]);
    out[1] = at(kRecLinePoint, x);
    out[2] = at(kRecLinePoint, v > 0 ? b[0] : b[1]);
  } else {
    out[0] = at(kRecContourStart, v > 1 ? b[0] : b[1]);
    out[1] = at(kRecLinePoint, x);
    out[2] = at(kRecLinePoint, a[1]);
  }
  return true;
}

// The list holds pairs, the start at an even index and the end right after it, which is why the
// search steps by two. The limit is 5000 records. The result does not tell a duplicate from a full
// list.
bool AddCollectedSegment(std::vector<TVectorRecord>& list, const TSegment& segment) {
  if (list.size() >= size_t(2 * kMaxCollectedSegments)) return false;
  for (size_t i = 0; i + 1 < list.size(); i += 2) {
    const bool same = TestPointsEqualXY(list[i], segment[0]) && TestPointsEqualXY(list[i + 1], segment[1]);
    const bool reversed = TestPointsEqualXY(list[i], segment[1]) && TestPointsEqualXY(list[i + 1], segment[0]);
    if (same || reversed) return false;
  }
  list.push_back(segment[0]);
  list.push_back(segment[1]);
  // The types are set again whatever the caller passed in, so each pair stands as a contour of its
  // own until the ends are joined.
  list[list.size() - 2].type = kRecContourStart;
  list.back().type = kRecLinePoint;
  return true;
}

bool TrimContourAtCrossing(const std::vector<TVectorRecord>& contour, int32_t i1, int32_t i2,
                           std::vector<TVectorRecord>& out) {
  const auto n = int32_t(contour.size());
  // An index names the record that ends a segment, so index 0 has no segment before it. A
  // difference of 0 is the same segment twice, 1 means neighbours that already share a point.
  if (i1 < 1 || i2 < 1 || i1 >= n || i2 >= n || std::abs(i1 - i2) <= 1) return false;
  const TSegment s1 = {contour[size_t(i1 - 1)], contour[size_t(i1)]};
  const TSegment s2 = {contour[size_t(i2 - 1)], contour[size_t(i2)]};
  TVectorRecord x{};
  if (!IntersectSegmentLines(s1, s2, x)) return false;
  out.clear();
  // Example with records 0 to 7: i1 = 2 and i2 = 6 give 0, 1, X, 6, 7, so the part between the
  // segments is cut out. i1 = 6 and i2 = 2 give X, 2, 3, 4, 5, X, the closed loop alone. The order
  // of the two picks thus chooses the result.
  if (i1 < i2) {
    out.assign(contour.begin(), contour.begin() + i1);
    out.push_back(Point(kRecLinePoint, x.x, x.y, 0));
    out.insert(out.end(), contour.begin() + i2, contour.end());
  } else {
    out.push_back(Point(kRecContourStart, x.x, x.y, 0));
    out.insert(out.end(), contour.begin() + i2, contour.begin() + i1);
    out.push_back(Point(kRecLinePoint, x.x, x.y, 0));
  }
  return true;
}

namespace {

// Where the pen stands after each record of a contour (a curve: at its end;
// an arc centre or another record that draws nothing: where it stood) and
// whether the record is a straight line to there.
struct TPenStop {
  TVectorRecord at{};
  bool moves = false;  // a start, a line point, a curve or an arc centre: a record a run may hold
  bool line = false;   // a line point that ends no arc
};

// The stops have the same indices as the records, so a contour index fits both lists. The walk has
// to begin at the contour's start, because an arc is recognised only from the records before its
// end point.
std::vector<TPenStop> WalkPenStops(const TVectorRecord* records, int32_t n) {
  std::vector<TPenStop> stops(size_t(std::max(n, 0)));
  TEndTracker tracker;  // where each record ends, by the one rule of the record walk
  for (int32_t k = 0; k < n; ++k) {
    const TVectorRecord& r = records[k];
    // Read before the tracker takes in the record: a pending centre at this moment means that this
    // line point ends an arc and is no straight line.
    const bool endsArc = tracker.walker.centrePending;
    TrackRecordEnd(tracker, r);
    TPenStop& stop = stops[size_t(k)];
    stop.at = tracker.walker.current;
    stop.moves = r.type == kRecLinePoint || r.type == kRecContourStart || r.type == kRecArcCentre ||
                 IsCurveRecordType(r.type);
    stop.line = r.type == kRecLinePoint && !endsArc;
  }
  return stops;
}

}  // namespace

// The run covers the records from firstInside up to but not including exit, both counted from the
// contour's start. For a run through the start it goes from firstInside to the contour's end and
// on from 0 to exit, so firstInside is then larger than exit.
bool FindCornerRun(const std::vector<TVectorRecord>& records, double xmin, double ymin, double xmax, double ymax,
                   TCornerRun& run) {
  const auto total = int32_t(records.size());
  int32_t i = 0;
  while (i < total) {
    if (records[size_t(i)].type != kRecContourStart) {
      ++i;
      continue;
    }
    // The contour: its start and the records up to the next start; extent
    // records are not part of it.
    int32_t end = i + 1;
    while (end < total && records[size_t(end)].type != kRecContourStart && !IsExtent(records[size_t(end)])) ++end;
    const int32_t n = end - i;
    // Arcs and curves count with their end point: a rounded corner drawn
    // as an arc lies in the box as its points would.
    const std::vector<TPenStop> stops = WalkPenStops(records.data() + i, n);
    const auto in = [&](int32_t k) {
      const TPenStop& s = stops[size_t(k)];
      // Records that draw nothing do not count even if the pen stands in the box; such a record
      // therefore ends a run.
      return s.moves && s.at.x >= xmin && s.at.x <= xmax && s.at.y >= ymin && s.at.y <= ymax;
    };
    int32_t first = -1;
    for (int32_t k = 0; k < n && first < 0; ++k)
      if (in(k)) first = k;
    if (first >= 0) {
      int32_t exit = first + 1;
      while (exit < n && in(exit)) ++exit;
      run = TCornerRun{i, n, first, exit, false};
      // Example with 10 records of which 0, 1, 8 and 9 lie inside: the forward search gives exit =
      // 2, the backward search tail = 8, so the run is 8, 9, 0, 1. If the end lies outside,
      // firstInside stays 0 and MakeSharpCorner refuses the run for want of an entering segment.
      if (first == 0) {
        // A closed contour passes through the box at its start and its end.
        int32_t tail = n;
        while (tail > exit && in(tail - 1)) --tail;
        if (tail < n && tail > exit) {
          run.firstInside = tail;
          run.throughStart = true;
        }
      }
      // The search ends at the first contour with a point in the box; later contours there are not
      // looked at.
      return true;
    }
    i = end;
  }
  return false;
}

bool CornerRunMeetsCurve(const std::vector<TVectorRecord>& contour, const TCornerRun& run) {
  const auto n = int32_t(contour.size());
  const int32_t f = run.firstInside, e = run.exit;
  // A missing segment is no curve. False here makes the corner command show its general message
  // instead of the one about arcs.
  if (f < 1 || f >= n || e < 1 || e >= n) return false;
  const std::vector<TPenStop> stops = WalkPenStops(contour.data(), n);
  // A segment's kind is told by the record at its end: f ends the entering segment, e the leaving
  // one.
  return !stops[size_t(f)].line || !stops[size_t(e)].line;
}

bool MakeSharpCorner(const std::vector<TVectorRecord>& contour, const TCornerRun& run, TVectorRecord& corner,
                     std::vector<TVectorRecord>& out) {
  const auto n = int32_t(contour.size());
  const int32_t f = run.firstInside, e = run.exit;
  // Both the entering and the leaving segment must exist.
  if (f < 1 || f >= n || e < 1 || e >= n) return false;
  // In a closed contour the start point occurs again as the last record, so a run through the
  // start needs at least three records for two different points. Example: with 10 records, f = 9
  // and e = 1 give 2, only the start point itself, and there is nothing to sharpen.
  if (run.throughStart ? n + e - f <= 2 : e - f <= 1) return false;
  // The corner joins two straight segments; a curve entering or leaving the
  // box has no line to meet (its records are no points on it).
  const std::vector<TPenStop> stops = WalkPenStops(contour.data(), n);
  if (!stops[size_t(f)].line || !stops[size_t(e)].line) return false;
  // The entering segment runs from the last point outside to the first one inside, the leaving one
  // from the last inside to the first outside. The pen positions are used since the record before
  // a line may be a curve, whose end is what counts.
  const TSegment entering = {stops[size_t(f - 1)].at, stops[size_t(f)].at};
  const TSegment leaving = {stops[size_t(e - 1)].at, stops[size_t(e)].at};
  if (!IntersectSegmentLines(entering, leaving, corner)) return false;
  out.clear();
  // Example: with records 0 to 5 and a run of 2 and 3, f = 2 and e = 4, the result is 0, 1,
  // corner, 4, 5. The inner points of the run are dropped.
  if (!run.throughStart) {
    out.assign(contour.begin(), contour.begin() + f);
    out.push_back(Point(kRecLinePoint, corner.x, corner.y, 0));
    out.insert(out.end(), contour.begin() + e, contour.end());
  } else {
    // The copy below runs from e to f, and a reversed range must not reach insert. Example with 10
    // records, f = 8 and e = 2: corner, 2 to 7, corner. The corner becomes both start and end, so
    // the contour stays closed.
    if (e > f) return false;
    out.push_back(Point(kRecContourStart, corner.x, corner.y, contour.front().z));
    out.insert(out.end(), contour.begin() + e, contour.begin() + f);
    out.push_back(Point(kRecLinePoint, corner.x, corner.y, 0));
  }
  return true;
}

// --- drawing ---------------------------------------------------------------------------------

void DrawBoxCursor(int x, int y) {
  SetPenStyle(0, 0, 1);
  SetDrawColorAndMode(kXorMode, kEditHighlightColour);
  // Uses the current half sizes, so a box on the screen must be erased before these change.
  DrawFrameRect(x - BoxCursorHalfWidth, y - BoxCursorHalfHeight, x + BoxCursorHalfWidth, y + BoxCursorHalfHeight);
  SetRopCopy();
}

void TrackBoxCursorSize() {
  TBoxSizing& s = BoxSizing;
  if ((MouseKeyFlags & 8) == 0) {
    EndBoxCursorSizing();
    return;
  }
  if (!s.active) {
    s.active = true;
    s.anchorX = MouseX;
    s.anchorY = MouseY;
    DrawBoxCursor(s.anchorX, s.anchorY);
  }
  // The size is measured from the anchor, not added to the old one. Pressing Ctrl without moving
  // therefore gives 5 by 5 at once; a mouse 30 pixels to the side and 2 below gives 30 by 5.
  const auto w = uint8_t(std::clamp(std::abs(MouseX - s.anchorX), kBoxCursorMin, kBoxCursorMax));
  const auto h = uint8_t(std::clamp(std::abs(MouseY - s.anchorY), kBoxCursorMin, kBoxCursorMax));
  if (w == BoxCursorHalfWidth && h == BoxCursorHalfHeight) return;
  // Erases the old box with the old sizes; only then may the sizes change and the new box be
  // drawn.
  DrawBoxCursor(s.anchorX, s.anchorY);
  BoxCursorHalfWidth = w;
  BoxCursorHalfHeight = h;
  // The pick box follows too, since it was only copied from the box cursor sizes when the prompt
  // began.
  PickBoxHalfWidth = w;
  PickBoxHalfHeight = h;
  DrawBoxCursor(s.anchorX, s.anchorY);
}

void EndBoxCursorSizing() {
  // The flag makes repeated calls harmless: without a sizing in progress an XOR drawing would put
  // a box on the screen instead of erasing one.
  if (BoxSizing.active) DrawBoxCursor(BoxSizing.anchorX, BoxSizing.anchorY);
  BoxSizing.active = false;
}

// --- picking ---------------------------------------------------------------------------------

bool PickSegment(TSegment& segment) {
  TPointRecord point{};
  if (!AcceptedPoint(kMsgPickSegment, point)) return false;
  const std::string layer = GetCurrentLayerFileName();
  int32_t k = 0;
  FindNearestVectorPoint(layer, point, k, kNearestSegment);
  // k is the record that ends the segment and k - 1 its start, so k = 0 has no segment.
  if (point.type == 0 || k < 1) return false;
  std::vector<TVectorRecord> records;
  // Records 0 to k are enough, hence the count k + 1. The size is tested again because fewer may
  // have been read.
  if (!ReadVectorRecords(layer, k + 1, records) || int32_t(records.size()) <= k) return false;
  segment[0] = records[size_t(k - 1)];
  segment[1] = records[size_t(k)];
  // Either record can come from the middle of a contour, so the types are set to make the pair a
  // contour by itself.
  segment[0].type = kRecContourStart;
  segment[1].type = kRecLinePoint;
  DrawSegment(segment, kEditHighlightColour);
  return true;
}

// --- commands --------------------------------------------------------------------------------

void FillSegmentToolsList(TPopupList& list) {
  InitPopupList(list);
  list.x = MouseX;
  list.y = int16_t(MouseY - kPopupLiftAboveMouse);
  list.title = GetMessageText(kMsgToolsTitle, -39);
  const char* names[3] = {"VektBParallel", "VektBSchneid", "VektBKontur"};
  // The captions are messages 1991 to 1993. Their order must match the cases in
  // RunSegmentToolsCommand, where result 1 stands for the entry with index 0.
  for (int k = 0; k < 3; ++k) {
    list.captions[k] = GetMessageText(int16_t(kMsgToolsTitle + 1 + k), -20);
    list.names[k] = names[k];
  }
  list.result = 1;
}

void RunSegmentToolsCommand() {
  TPopupList list;
  FillSegmentToolsList(list);
  ShowPopupMenu(list);
  WaitForMouseRelease();  // the click on the entry is no pick
  switch (list.result) {
    case 1: MakeParallelSegment(); break;
    case 2: MakeSegmentCorner(); break;
    case 3: CollectSegmentsToContour(); break;
    default: break;
  }
}

void MakeParallelSegment() {
  // PickSegment searches the layer file alone, so the selection goes back there first; its
  // segments can then be picked too, and the store is free for the result.
  FlushVectorStoreToCurrentLayer();
  if (StoreHoldsData != 0) return;  // the selection could not be put back: it stays
  TSegment picked{};
  if (!PickSegment(picked)) return;
  // The arrow shows the segment's direction, and with it the side on which a positive distance
  // lies.
  DrawSegmentWithArrow(picked, kEditHighlightColour);
  float d = ReadLastDistance();
  uint8_t exitCode = 0;
  AskSpinValue(GetMessageText(kMsgDistance, -20), kSpinRow, d, -1000, 1000, 0.1f, exitCode);
  if (exitCode != 2 || !std::isfinite(d)) {
    UnhighlightSegment(picked, true);
    ClearVectorStore();
    return;
  }
  // Taken after the last way to cancel and before the store is written, so a cancelled command
  // leaves no undo step of its own.
  TakeUndoSnapshot(kUndoCurrentLayer | kUndoStore);
  StoreLastDistance(d);
  TSegment parallel{};
  MakeParallelRecords(picked, d, parallel);
  // The old highlight goes before the parallel is drawn; in the other order a small distance would
  // let the erasing cut into the new line.
  UnhighlightSegment(picked, true);
  DrawSegment(parallel, kEditHighlightColour);
  MakeStoreSelection(parallel, 2);
}

void MakeSegmentCorner() {
  FlushVectorStoreToCurrentLayer();
  if (StoreHoldsData != 0) return;  // the selection could not be put back: it stays
  TSegment a{}, b{};
  if (!PickSegment(a)) return;
  // The first highlight goes before the second prompt, so a cancel there leaves nothing to clean
  // up.
  UnhighlightSegment(a, false);
  if (!PickSegment(b)) return;
  TVectorRecord corner[3];
  const bool made = MakeCornerRecords(a, b, corner);
  UnhighlightSegment(b, false);
  if (!made) {
    ShowErrorText(GetMessageText(kMsgNoCrossing, -39));
    return;
  }
  TakeUndoSnapshot(kUndoCurrentLayer | kUndoStore);
  SetDrawColorAndMode(kCopyMode, kEditHighlightColour);
  MoveToWorldPoint(corner[0].x, corner[0].y);
  LineToWorldPoint(corner[1].x, corner[1].y);
  LineToWorldPoint(corner[2].x, corner[2].y);
  SetRopCopy();
  // The two picked segments stay in the layer; the corner is an additional contour of three
  // records.
  MakeStoreSelection(corner, 3);
}

void CollectSegmentsToContour() {
  FlushVectorStoreToCurrentLayer();
  if (StoreHoldsData != 0) return;  // the selection could not be put back: it stays
  std::vector<TVectorRecord> list;
  for (;;) {
    TSegment s{};
    if (!PickSegment(s)) {
      // PickSegment also fails when no segment lies at the point. Only ButtonResult 4 or a closing
      // program ends the collecting; a miss just asks again.
      if (ButtonResult == 4 || CloseRequested) break;
      continue;
    }
    // The result is not used: a segment picked twice is passed over and the prompt goes on.
    AddCollectedSegment(list, s);
  }
  if (list.empty()) return;
  MakeStoreSelection(list.data(), list.size());
  if (StoreHoldsData == 0) return;
  if (JoinPathEndsHook) JoinPathEndsHook(kVectorStoreName, 1, 1, 0.0);
  // Set again after the joining, so the store counts as the selection whatever the hook did with
  // the flag.
  StoreHoldsData = 1;
  DelayMs(200);
  DrawVectorFile(kVectorStoreName, kCopyMode, kEditHighlightColour, 0);
}

void RunIntersectSegmentsCommand() {
  if (!PrepareCurrentLayerForEdit(kEditFlags)) return;
  const std::string layer = GetCurrentLayerFileName();
  TPointRecord point{};
  if (!AcceptedPoint(kMsgFirstSegment, point, 29)) return;
  // Has to come before the pick, which takes the contour out of the layer.
  TakeUndoSnapshot(kUndoCurrentLayer);
  uint8_t found = 0;
  PickContourIntoStore(layer, point, kPickBySegment | kPickRemove, found);
  if (found == 0) return;
  BeginEditAt(layer, -1);
  // The contour comes whole, arcs and curves included: as line points its
  // segments run between points only.
  if (!ConvertStoreCurvesToLines()) return PutStoreBackAndEnd();
  std::vector<TVectorRecord> contour;
  int32_t i1 = 0, i2 = 0;
  TPointRecord p1 = point;
  // Searched again in the store, since the index must fit the converted records in contour. A copy
  // of the point is used because the search writes its result into it.
  FindNearestVectorPoint(kVectorStoreName, p1, i1, kNearestSegment);
  if (p1.type == 0 || i1 < 1 || !ReadVectorRecords(kVectorStoreName, -1, contour) ||
      i1 >= int32_t(contour.size())) {
    PutStoreBackAndEnd();
    return;
  }
  DrawSegmentWithHead(contour[size_t(i1 - 1)], contour[size_t(i1)]);
  TPointRecord p2{};
  std::vector<TVectorRecord> rebuilt;
  bool made = false, picked = false;
  if (AcceptedPoint(kMsgSecondSegment, p2)) {
    FindNearestVectorPoint(kVectorStoreName, p2, i2, kNearestSegment);
    picked = p2.type != 0;
    // Both indices were found in the store file that contour was read from, so they can be used on
    // it directly.
    made = picked && TrimContourAtCrossing(contour, i1, i2, rebuilt);
  }
  if (!made) {
    DrawVectorFile(kVectorStoreName, kCopyMode, PaperColor, 0);
    PutStoreBackAndEnd();
    // A second segment was picked: say why nothing was cut.
    if (picked) ShowErrorText(GetMessageText(std::abs(i1 - i2) <= 1 ? kMsgNeighbourSegments : kMsgNoCrossing, -39));
    return;
  }
  DrawSegmentWithHead(contour[size_t(i2 - 1)], contour[size_t(i2)]);
  const TSegment s1 = {contour[size_t(i1 - 1)], contour[size_t(i1)]};
  const TSegment s2 = {contour[size_t(i2 - 1)], contour[size_t(i2)]};
  TVectorRecord x{};
  // The result needs no test: TrimContourAtCrossing has already found the crossing of the same two
  // segments.
  IntersectSegmentLines(s1, s2, x);
  SetDrawColorAndMode(kCopyMode, kEditHighlightColour);
  MoveToWorldPoint(s1[0].x, s1[0].y);
  LineToWorldPoint(x.x, x.y);
  LineToWorldPoint(s2[1].x, s2[1].y);
  SetRopCopy();
  // The trimmed contour goes through a work file while the store still holds the untrimmed one. If
  // this write or the later append fails, the store is put back, and only a successful append ends
  // the command without returning it.
  if (!WriteVectorRecords(kRebuildName, rebuilt.data(), rebuilt.size(), false)) {
    ShowErrorText(GetMessageText(kMsgWriteShort, -39));
    DrawVectorFile(kVectorStoreName, kCopyMode, PaperColor, 0);
    PutStoreBackAndEnd();
    return;
  }
  DrawVectorFile(kVectorStoreName, kCopyMode, PaperColor, 0);
  SetDrawColorAndMode(kCopyMode, PaperColor);
  MoveToWorldPoint(s1[0].x, s1[0].y);
  LineToWorldPoint(x.x, x.y);
  LineToWorldPoint(s2[1].x, s2[1].y);
  SetRopCopy();
  if (!AppendFileRecords(kRebuildName, layer, GetCurrentLayerColour(), false)) {
    PutStoreBackAndEnd();
    return;
  }
  EndEditCommand(false);
}

void RunCornerInWindowCommand() {
  if (!PrepareCurrentLayerForEdit(kEditFlags)) return;
  std::string source = GetCurrentLayerFileName();
  int colour = GetCurrentLayerColour();
  std::vector<TVectorRecord> records;
  // A selection of more than one record takes the place of the layer as the source; the contour is
  // then looked for and replaced in the store.
  if (StoreHoldsData != 0 && CountVectorRecordsQuiet(kVectorStoreName) > 1) {
    source = kVectorStoreName;
    colour = kEditHighlightColour;
  }
  if (!ReadVectorRecords(source, -1, records) || records.empty()) {
    ShowErrorText(GetMessageText(kMsgNothingToEdit, -39));
    return;
  }
  WriteVectorRecords(kRebuildName, nullptr, 0, false);
  TPointRecord point{};
  if (!PromptCornerPoint(point)) return;
  TakeUndoSnapshot(kUndoCurrentLayer);
  // Pixels become world units by the view scale. Example: a half size of 10 pixels at 2 pixels per
  // unit reaches 5 units to each side of the point.
  const double hw = BoxCursorHalfWidth / double(ViewScaleX), hh = BoxCursorHalfHeight / double(ViewScaleY);
  TCornerRun run;
  if (!FindCornerRun(records, point.x - hw, point.y - hh, point.x + hw, point.y + hh, run)) {
    ShowErrorText(GetMessageText(kMsgNoCornerInBox, -39));
    return;
  }
  // The other indices in run count from the contour's start, so the contour is cut out and used on
  // its own from here on.
  const std::vector<TVectorRecord> contour(records.begin() + run.first, records.begin() + run.first + run.count);
  // The unchanged contour is kept in the work file so that it can be drawn over in the background
  // later, when the source already holds the new one.
  if (!WriteVectorRecords(kRebuildName, contour.data(), contour.size(), false)) {
    ShowErrorText(GetMessageText(kMsgWriteShort, -39));
    return;
  }
  TVectorRecord corner{};
  std::vector<TVectorRecord> rebuilt;
  bool made = MakeSharpCorner(contour, run, corner, rebuilt);
  if (!made)
    ShowErrorText(GetMessageText(CornerRunMeetsCurve(contour, run) ? kMsgCornerMeetsArc : kMsgNoCornerInBox, -39));
  // The limit is measured by the box height alone. Example: with hh = 5 units a corner more than
  // 15 units from the centre is asked about.
  if (made && std::hypot(double(corner.x) - point.x, double(corner.y) - point.y) > 3 * hh) {
    // Far outside the box: shown by a line from the centre and asked.
    ShowInputPrompt(GetMessageText(kMsgTakeOverPoint, -39));
    SetDrawColorAndMode(kXorMode, kEditHighlightColour);
    MoveToWorldPoint(point.x, point.y);
    LineToWorldPoint(corner.x, corner.y);
    SetRopCopy();
    WaitForMouseRelease();
    // Any other answer counts as a refusal: the contour is then written back unchanged.
    made = AskYesNoKey() == 1;
    // The same line in XOR a second time erases it, whatever the answer was.
    SetDrawColorAndMode(kXorMode, kEditHighlightColour);
    MoveToWorldPoint(point.x, point.y);
    LineToWorldPoint(corner.x, corner.y);
    SetRopCopy();
    PromptActive = 0;
    DrawPanelBackground();
  }
  // The contour moves to the end of the source, changed or as it was.
  std::vector<TVectorRecord> out(records.begin(), records.begin() + run.first);
  out.insert(out.end(), records.begin() + run.first + run.count, records.end());
  // The move to the end happens even without a new corner. As FindCornerRun takes the first
  // contour in the box, the next run at the same place finds another one lying there, if there is
  // one.
  const std::vector<TVectorRecord>& tail = made ? rebuilt : contour;
  out.insert(out.end(), tail.begin(), tail.end());
  if (!ReplaceVectorFileWhole(source, out)) {
    // Not all written: the source stays as it was, whole.
    ShowErrorText(GetMessageText(kMsgWriteShort, -39));
    return;
  }
  if (made) {
    // The work file serves twice, so the order matters: it still holds the old contour for the
    // erasing, then takes the rebuilt one for the drawing. This happens only after the source was
    // replaced, so the screen does not run ahead of the file.
    DrawVectorFile(kRebuildName, kCopyMode, PaperColor, 0);
    WriteVectorRecords(kRebuildName, rebuilt.data(), rebuilt.size(), false);
    DrawVectorFile(kRebuildName, kCopyMode, colour, 0);
  }
}

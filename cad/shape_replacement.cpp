// Replacing contours by shapes and drill points.
#include "cad/shape_replacement.h"

#include <algorithm>
#include <cmath>

#include "cad/contour_editing.h"
#include "frame/layer_colours.h"
#include "frame/main_window.h"
#include "frame/math_constants.h"
#include "frame/messages.h"
#include "frame/window_draw.h"
#include "model/layer_files.h"
#include "model/undo.h"
#include "ui/popup_list.h"
#include "view/view_transform.h"
#include "model/arcs_to_points.h"
#include "model/geometry_tolerances.h"
#include "model/vector_store.h"

namespace {

// Used twice: as the answer for a missed crossing, which then loses a less-than comparison against
// a real crossing, and as the start value of the search for the leftmost point.
constexpr double kNoCrossing = 10000.0;

TVectorRecord Point(uint8_t type, double x, double y) {
  TVectorRecord r{};
  r.type = type;
  r.x = static_cast<float>(x);
  r.y = static_cast<float>(y);
  return r;
}

// x where the segment P-Q crosses the level strictly inside its y range;
// 10000 otherwise and for a horizontal segment.
double CrossingAtLevel(const TVectorRecord& p, const TVectorRecord& q, double level) {
  // Widened to double before subtracting, so two close float values do not lose digits.
  const double dy = double(q.y) - p.y;
  if (dy == 0.0) return kNoCrossing;
  const double t = (level - p.y) / dy;
  // Written as a negated test so that a t that is not a number is refused too. For P (0, 0), Q (4,
  // 2) and level 1, t is 0.5 and the crossing lies at x 2.
  if (!(t > 0.0 && t < 1.0)) return kNoCrossing;
  return p.x + t * (double(q.x) - p.x);
}

}  // namespace

// Finds the leftmost point, cuts its two neighbouring segments at one level and reads the
// direction from whichever lies further left there. For the square (0,0) (2,0) (2,2) (0,2) (0,0)
// the point is (0,2); the segment arriving is horizontal and gives 10000, the one leaving crosses
// level 1 at x 0 and runs down, so the answer is true.
bool ContourRecordsTurnPositive(const std::vector<TVectorRecord>& records) {
  const int32_t n = static_cast<int32_t>(records.size());
  if (n < 4) return false;
  int32_t m = -1, contourStart = 0, start = 0;
  double leftmost = kNoCrossing;
  for (int32_t i = 0; i < n; ++i) {
    const TVectorRecord& r = records[i];
    if (r.type == kRecContourStart) start = i;
    // The strict comparison keeps the first of several equally far left points. A start record is
    // not a candidate, but a closed contour repeats its place as the last point.
    if (IsLineOr3DPointType(r.type) && r.x < leftmost) {
      leftmost = r.x;
      m = i;
      contourStart = start;
    }
  }
  // The segment arriving at the point needs a record before it.
  if (m < 1) return false;
  const TVectorRecord& p = records[m - 1];
  const TVectorRecord& mid = records[m];
  // A closed contour wraps round: after its last point comes the segment
  // leaving its start.
  int32_t next = m + 1;
  if (next >= n || records[next].type == kRecContourStart) next = contourStart + 1;
  if (next >= n) return false;
  const TVectorRecord& q = records[next];
  // Halfway up the arriving segment, or up the leaving one when the arriving is horizontal, so the
  // level lies strictly inside a segment that has height.
  const double level = p.y != mid.y ? (double(p.y) + mid.y) / 2.0 : (double(mid.y) + q.y) / 2.0;
  if (CrossingAtLevel(p, mid, level) < CrossingAtLevel(mid, q, level)) return p.y > mid.y;
  return mid.y > q.y;
}

bool ContourTurnsPositive(const std::string& name) {
  std::vector<TVectorRecord> records;
  // An unreadable file gives the same false as a clockwise contour; callers cannot tell the two
  // apart.
  if (!ReadVectorRecords(name, -1, records)) return false;
  return ContourRecordsTurnPositive(records);
}

void BuildShapeRecords(uint8_t kind, const TExtentsPair& extent, char direction, std::vector<TVectorRecord>& out) {
  out.clear();
  if (direction != kTurnPositive && direction != kTurnNegative) return;
  const double x1 = extent.minCorner.x, y1 = extent.minCorner.y, x2 = extent.maxCorner.x, y2 = extent.maxCorner.y;
  // One unusable bound yields an empty shape, which ReplaceStoreBy answers by returning the store
  // to the layer.
  if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2)) return;
  const bool positive = direction == kTurnPositive;
  if (kind == kShapeRectangle) {
    // Both directions start and end at the lower-left corner; only the order of the three corners
    // between differs.
    out.push_back(Point(kRecContourStart, x1, y1));
    if (positive) {
      out.push_back(Point(kRecLinePoint, x2, y1));
      out.push_back(Point(kRecLinePoint, x2, y2));
      out.push_back(Point(kRecLinePoint, x1, y2));
    } else {
      out.push_back(Point(kRecLinePoint, x1, y2));
      out.push_back(Point(kRecLinePoint, x2, y2));
      out.push_back(Point(kRecLinePoint, x2, y1));
    }
    out.push_back(Point(kRecLinePoint, x1, y1));
    return;
  }
  if (kind != kShapeCircle && kind != kShapeEllipse) return;
  double rx = (x2 - x1) / 2.0, ry = (y2 - y1) / 2.0;
  // The radius is the mean of the two half sides. A 10 x 6 extent gives 4, so the circle stays 1
  // inside the left and right edges and reaches 1 beyond the top and bottom.
  if (kind == kShapeCircle) rx = ry = ((x2 - x1) + (y2 - y1)) / 4.0;
  // The curve starts at its rightmost point, which matches the start angle 0 handed to the
  // sampler.
  const TVectorRecord start = Point(kRecContourStart, (x1 + x2) / 2.0 + rx, (y1 + y2) / 2.0);
  std::vector<TVectorRecord> points(kMaxSampledPoints);
  int32_t count = 0;
  SampleEllipticArc(points.data(), count, start.x, start.y, 0.0f, static_cast<float>(rx), static_cast<float>(ry),
                    0.0f, static_cast<float>(positive ? kTwoPi : -kTwoPi));
  out.push_back(start);
  // The array has room for the sampler's maximum; only the first count entries hold points.
  out.insert(out.end(), points.begin(), points.begin() + count);
}

// Gathers one extent per contour and writes its centre when the next start arrives. A start at
// (0,0) with points (4,0) and (4,2) gives a drill point at (2,1).
void BuildDrillPoints(const std::vector<TVectorRecord>& records, std::vector<TVectorRecord>& out) {
  out.clear();
  double minX = kEmptyExtentsMin, minY = kEmptyExtentsMin, maxX = kEmptyExtentsMax, maxY = kEmptyExtentsMax;
  bool hasPoint = false;
  auto emit = [&] {
    // A contour of only a start marks no hole.
    if (!hasPoint || minX > maxX) return;
    const double cx = (minX + maxX) / 2.0, cy = (minY + maxY) / 2.0;
    out.push_back(Point(kRecContourStart, cx, cy));
    out.push_back(Point(kRecLinePoint, cx, cy));
  };
  auto widen = [&](const TVectorRecord& r) {
    minX = std::min(minX, double(r.x));
    minY = std::min(minY, double(r.y));
    maxX = std::max(maxX, double(r.x));
    maxY = std::max(maxY, double(r.y));
  };
  for (const TVectorRecord& r : records) {
    if (r.type == kRecContourStart) {
      emit();
      minX = minY = kEmptyExtentsMin;
      maxX = maxY = kEmptyExtentsMax;
      hasPoint = false;
      // The start counts towards the extent although it does not set hasPoint.
      widen(r);
    } else if (IsLineOr3DPointType(r.type)) {
      widen(r);
      hasPoint = true;
    }
  }
  // No further start follows the last contour, so it is written here.
  emit();
}

// --- the commands ---------------------------------------------------------------------

namespace {

constexpr int16_t kMessagePickShape = 32;
constexpr int16_t kMessageDirectionTitle = 1656;
constexpr int16_t kMessagePositive = 356;
constexpr int16_t kMessageNegative = 357;

// The contour at the click (by its nearest segment) or the contours wholly
// inside the window, out of the layer into the store. False when none.
bool PickShapeContours(const TPointRecord& click, bool& isWindow) {
  TPointRecord window[2] = {click, click};
  isWindow = DragPickWindow(window);
  // The snapshot comes before either way of picking, because both take contours out of the layer.
  TakeUndoSnapshot(kUndoCurrentLayer);
  if (!isWindow) return PickContourForEdit(click, kPickBySegment);
  // A selection that cannot go back into the layer stays the selection.
  if (!FlushSelectionBeforeEdit()) return false;
  uint8_t found = 0;
  TakeContoursInRectangle(GetCurrentLayerFileName(), PickWindowExtents(window), 0, found);
  if (found == 0 || CountVectorRecordsQuiet(kVectorStoreName) <= 0) return false;
  if (ConvertStoreCurvesToLines()) return true;
  ReturnStoreToLayer();  // curves the store cannot take as points go back
  return false;
}

// Asks the point and picks; false ends the command (the store stays empty
// or goes back). records holds a store of more than one record.
bool TakeShapeStore(std::vector<TVectorRecord>& records, bool& isWindow) {
  records.clear();
  if (!PrepareCurrentLayerForEdit(7)) return false;
  TPointRecord click{};
  if (!PromptEditPoint(kMessagePickShape, click, true)) return false;
  if (!PickShapeContours(click, isWindow)) {
    EndEditCommand(false);
    return false;
  }
  LoadEditStore(records);
  if (records.size() <= 1) {
    // A lone record makes no shape; it stays in the layer.
    ReturnStoreToLayer();
    EndEditCommand(true);
    return false;
  }
  return true;
}

void DrawShape(const std::vector<TVectorRecord>& shape, int colour) {
  if (shape.empty()) return;
  SetDrawColorAndMode(kCopyMode, colour);
  MoveToWorldPoint(shape[0].x, shape[0].y);
  for (size_t i = 1; i < shape.size(); ++i) LineToWorldPoint(shape[i].x, shape[i].y);
}

// The records of the store replaced by the new ones; the store goes back
// on a short write (the file services have reported it).
void ReplaceStoreBy(const std::vector<TVectorRecord>& records) {
  // The new records are appended before the store is erased, so the picked contours still exist if
  // the write fails.
  if (records.empty() || !AppendRecordsToLayer(records, false)) {
    ReturnStoreToLayer();
    return;
  }
  EraseEditStore();
  DrawShape(records, GetCurrentLayerColour());
}

}  // namespace

void FillTurnDirectionList(TPopupList& list) {
  InitPopupList(list);
  list.title = GetMessageText(kMessageDirectionTitle, -16);
  list.captions[0] = GetMessageText(kMessagePositive, -8);
  list.names[0] = "DrehPositiv";
  list.captions[1] = GetMessageText(kMessageNegative, -8);
  list.names[1] = "DrehNegativ";
  list.result = 1;
}

char AskTurnDirection() {
  TPopupList list;
  FillTurnDirectionList(list);
  list.x = MouseX;
  list.y = int16_t(MouseY - 32);
  ShowPopupMenu(list);
  if (list.result == 1) return kTurnPositive;
  if (list.result == 2) return kTurnNegative;
  return kTurnAbandoned;
}

// The picked contours wait in the store while the shape is built from their joint extent, so a
// window with several contours gives one shape. Every path after the pick either replaces the
// store or returns it, then ends the edit.
void RunReplaceByShapeCommand(uint8_t kind) {
  if (kind != kShapeRectangle && kind != kShapeCircle && kind != kShapeEllipse) return;
  std::vector<TVectorRecord> store;
  bool isWindow = false;
  if (!TakeShapeStore(store, isWindow)) return;
  TExtentsPair extent{};
  ComputeFileExtents(kVectorStoreName, extent);
  std::vector<TVectorRecord> shape;
  char direction = ContourTurnsPositive(kVectorStoreName) ? kTurnPositive : kTurnNegative;
  if (isWindow) {
    // The preview can use either direction, since both cover the same outline; only the records
    // written later depend on the choice.
    BuildShapeRecords(kind, extent, kTurnPositive, shape);
    DrawShape(shape, kEditHighlightColour);
    direction = AskTurnDirection();
    // The same points drawn in the paper colour take the preview off again.
    DrawShape(shape, PaperColor);
  }
  if (direction == kTurnAbandoned) {
    ReturnStoreToLayer();
  } else {
    BuildShapeRecords(kind, extent, direction, shape);
    ReplaceStoreBy(shape);
  }
  EndEditCommand(true);
}

void RunDrillPointsCommand() {
  std::vector<TVectorRecord> store;
  bool isWindow = false;
  if (!TakeShapeStore(store, isWindow)) return;
  std::vector<TVectorRecord> points;
  BuildDrillPoints(store, points);
  // No contour had a point besides its start, so the picked records go back instead of being
  // replaced by nothing.
  if (points.empty()) ReturnStoreToLayer();
  else ReplaceStoreBy(points);
  EndEditCommand(true);
}

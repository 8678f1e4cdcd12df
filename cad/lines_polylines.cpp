// Straight-line constructions; see lines_polylines.h.
#include "cad/lines_polylines.h"

#include <cmath>
#include <cstdio>
#include <iterator>
#include <string>

#include "cad/construction_frame.h"
#include "cad/point_entry.h"
#include "frame/math_constants.h"
#include "frame/messages.h"
#include "frame/window_draw.h"
#include "frame/main_window.h"
#include "ui/popup_list.h"
#include "ui/prompt_strip.h"
#include "view/character_cells.h"
#include "view/cursor_tracking.h"
#include "view/view_transform.h"

namespace {

constexpr int kPointObjectMarker = 7;
// Longest prompt LineToWithKeys hands to the entry loop; text beyond it is cut off at the end.
constexpr size_t kKeysPromptMax = 79;
constexpr size_t kPolylinePromptMax = 40;
// The band end counts as moved beyond this.
constexpr double kBandMoved = 0.00005;
// Below this |cos| or |sin| a tangent is taken as infinite or zero.
constexpr double kTangentLimit = 1e-9;

constexpr int16_t kMsgOffsets = 20;
constexpr int16_t kMsgLengthAngle = 21;
constexpr int16_t kMsg15Degrees = 23;
constexpr int16_t kMsg3DPoint = 1636;
constexpr int16_t kMsgLengthDx = 1717;
constexpr int16_t kMsgLengthDy = 1718;
constexpr int16_t kMsgAngleDx = 1719;
constexpr int16_t kMsgAngleDy = 1720;
constexpr int16_t kMsgLineKinds = 1721;
constexpr int16_t kMsgCancelKeys = 371;
constexpr int32_t kMsgNoEndPoint = 5108;
constexpr size_t kCancelKeysShown = 17;
constexpr uint8_t kKeyEsc = 27;
constexpr uint8_t kKeyN = 78;
// The line popup opens this much above the mouse.
constexpr int16_t kLinePopupLift = 32;

// One row of the line popup. mode selects the arithmetic in ComputeLineByValues, and type is the
// record type under which the end point is written, so two rows can share a mode.
struct TLineKind {
  const char* caption;
  const char* icon;
  int mode;
  uint8_t type;
};
// Popup result n selects row n - 1, so reordering the rows reorders the menu. The first two rows
// use the same offsets and differ only in type: the first begins a new contour at the end point,
// the second draws a line to it. The space after \xf8 matters, since a hex digit there would be
// read as part of the escape.
constexpr TLineKind kLineKinds[] = {
    {"dX,dY A", "GeradeXYA", kLineByOffsets, kRecContourStart},
    {"dX,dY E", "GERADXY", kLineByOffsets, kRecLinePoint},
    {"R,Wi E", "GERADRW", kLineByLengthAngle, kRecLinePoint},
    {"15\xf8 R,Wi E", "GERAD15", kLineBy15Degrees, kRecLinePoint},
    {"R,dX E", "GeradeRXE", kLineByLengthDx, kRecLinePoint},
    {"R,dY E", "GeradeRYE", kLineByLengthDy, kRecLinePoint},
    {"Wi,dX E", "GeradeWiXE", kLineByAngleDx, kRecLinePoint},
    {"Wi,dY E", "GeradeWiYE", kLineByAngleDy, kRecLinePoint},
};

// The default branch serves kLineByAngleDy, and any mode without a case of its own gets that
// prompt too.
int16_t ModePrompt(int mode) {
  switch (mode) {
    case kLineByOffsets: return kMsgOffsets;
    case kLineByLengthAngle: return kMsgLengthAngle;
    case kLineBy15Degrees: return kMsg15Degrees;
    case kLineByLengthDx: return kMsgLengthDx;
    case kLineByLengthDy: return kMsgLengthDy;
    case kLineByAngleDx: return kMsgAngleDx;
    default: return kMsgAngleDy;
  }
}

// Copy mode makes the segment permanent on the screen, unlike the xor band, which vanishes when
// drawn a second time.
void DrawLayerSegment(const TPointRecord& a, const TPointRecord& b) {
  EraseMouseCursor();
  SetDrawColorAndMode(kCopyMode, Construction.layerColour);
  DrawSegment(a, b);
}

// The band drawn again in xor (erasing it).
void XorBandOff() { DrawRubberBand(Construction.bandEnd); }

// The values shown in the top bar while a line by values is entered.
void ShowLineValues(const TPointRecord& end) {
  // bandEnd is the end shown last. Both coordinates must lie within kBandMoved of it to skip the
  // redraw, so a move in one direction alone is enough. As LineByValues starts with bandEnd at the
  // cursor, the values appear only once the end has moved.
  const TPointRecord& last = Construction.lastPoint;
  if (std::fabs(double(end.x) - Construction.bandEnd.x) <= kBandMoved &&
      std::fabs(double(end.y) - Construction.bandEnd.y) <= kBandMoved)
    return;
  UpdateRubberBand(end);
  const double dx = double(end.x) - last.x, dy = double(end.y) - last.y;
  ShowTopBarText("dx=" + FormatThreeDecimals(dx) + " dy=" + FormatThreeDecimals(dy) + " R=" + FormatThreeDecimals(std::sqrt(dx * dx + dy * dy)) +
                 " Wi=" + FormatThreeDecimals(LineValuesAngle(dx, dy)));
}

// Zero counts as positive, so a cursor exactly level with the last point chooses the positive
// side.
double Sign(double v) { return v < 0.0 ? -1.0 : 1.0; }

}  // namespace

// --- plain geometry ----------------------------------------------------------------------------

double LineValuesAngle(double dx, double dy) {
  // The angle is first found in 0 .. 90 from the absolute offsets and then mirrored into its
  // quadrant. Offsets (-1, 1) give 45 and then 135, (-1, -1) give 225, and (1, -1) give -45. A dx
  // under 0.001 is taken as vertical, which also avoids dividing by zero; for dx = dy = 0 the
  // result is 90.
  double a = std::fabs(dx) < 0.001 ? 90.0 : std::atan(std::fabs(dy) / std::fabs(dx)) / kDegree;
  if (dy >= 0.0 && dx < 0.0) a = 180.0 - a;
  else if (dy < 0.0 && dx >= 0.0) a = -a;
  else if (dy < 0.0 && dx < 0.0) a += 180.0;
  return a;
}

void SnapBandTo15Degrees(const TPointRecord& last, TPointRecord& end) {
  const double dx = double(end.x) - last.x, dy = double(end.y) - last.y;
  // Nearly vertical and nearly horizontal lines are settled first, so dx is never near zero in the
  // division below.
  if (std::fabs(dx) <= 0.01) {
    end.x = last.x;
  } else if (std::fabs(dy) <= 0.01) {
    end.y = last.y;
  } else {
    // atan cannot tell a direction from its opposite, but the offset kept in the next step still
    // carries its sign, so the end stays on the cursor's side. For dx = 10, dy = 4 the angle of
    // 21.8 degrees is 1.45 steps, rounds to 1 and gives 15 degrees.
    const double a = std::round(std::atan(dy / dx) / k15DegreeStep) * k15DegreeStep;
    // The larger offset is kept and the smaller one recomputed: dx = 10 at 15 degrees moves dy
    // from 4 to about 2.68. The division by tan(a) is reached only when |dy| is at least |dx|,
    // where the rounded angle is 45 degrees or steeper, so the tangent is not near zero.
    if (std::fabs(dx) > std::fabs(dy)) end.y = float(last.y + dx * std::tan(a));
    else end.x = float(last.x + dy / std::tan(a));
  }
}

// a and b are the two typed values in the order the mode names them. The sum is formed in double
// and end is written only on success, so after false it is unchanged; end.type is never touched.
bool ComputeLineByValues(int mode, const TPointRecord& last, double a, double b, double side, TPointRecord& end) {
  double ex = last.x, ey = last.y;
  switch (mode) {
    case kLineByOffsets:
      ex += a;
      ey += b;
      break;
    case kLineByLengthAngle:
    case kLineBy15Degrees: {
      // The typed angle is in degrees. In the 15-degree mode it is rounded like the band: 50
      // degrees is 3.33 steps, so the line runs at 45.
      double w = b * kDegree;
      if (mode == kLineBy15Degrees) w = std::round(w / k15DegreeStep) * k15DegreeStep;
      ex += a * std::cos(w);
      ey += a * std::sin(w);
      break;
    }
    case kLineByLengthDx:
    case kLineByLengthDy: {
      // The missing offset is the other leg of a right triangle: length 5 with offset 3 leaves 16,
      // hence 4. The typed offset keeps its own sign, while side gives the sign of the computed
      // one. A length equal to the offset leaves zero and is refused as well.
      const double rest = a * a - b * b;
      if (rest <= 0.0) return false;
      const double other = Sign(side) * std::sqrt(rest);
      if (mode == kLineByLengthDx) {
        ex += b;
        ey += other;
      } else {
        ex += other;
        ey += b;
      }
      break;
    }
    case kLineByAngleDx:
    case kLineByAngleDy: {
      // fmod keeps the sign of the typed angle, so -30 stays -30 and becomes 330 here; the
      // quadrant tests below need an angle counted from 0 upwards.
      double w = std::fmod(a, 360.0);
      if (w < 0.0) w += 360.0;
      const double c = std::cos(w * kDegree), s = std::sin(w * kDegree);
      // The direction comes from the quadrant alone, and the typed offset counts only by its size.
      // At 135 degrees a dx of 10 or of -10 both lead to (-10, 10) from the last point.
      const double xSign = (w > 90.0 && w < 270.0) ? -1.0 : 1.0;
      const double ySign = (w > 180.0 && w < 360.0) ? -1.0 : 1.0;
      if (mode == kLineByAngleDx) {
        // At 90 or 270 degrees the computed cosine is a tiny rounding remainder, not exactly zero,
        // so a comparison with zero would let a huge dy through.
        if (std::fabs(c) < kTangentLimit) return false;
        ex += xSign * std::fabs(b);
        ey += ySign * std::fabs(s / c * b);
      } else {
        if (std::fabs(s) < kTangentLimit) return false;
        ex += xSign * std::fabs(b * c / s);
        ey += ySign * std::fabs(b);
      }
      break;
    }
    default:
      return false;
  }
  end.x = float(ex);
  end.y = float(ey);
  return true;
}

// --- constructions ------------------------------------------------------------------------------

namespace {

// A line point continues the contour; anything else starts a new one there.
void WritePointOrNewStart(TPointRecord p, uint8_t type) {
  // A new start moves lastPoint and contourStart together: the next line leaves from here, and the
  // S key of LineToWithKeys returns here.
  TConstructionState& s = Construction;
  if (type == kRecLinePoint) {
    AppendContourPoint(p, kRecLinePoint);
    return;
  }
  p.type = kRecContourStart;
  WriteConstructionPoint(p);
  s.lastPoint = p;
  s.contourStart = p;
}

}  // namespace

// With no records yet the point can only be a contour start, so it is asked for without a band;
// otherwise the band runs from the last point and the point becomes a line end by default.
void LineOrNewStart() {
  TConstructionState& s = Construction;
  s.typedText.clear();
  const bool empty = s.recordCount == 0;
  const std::string cancelKeys = ConstructionPrompt(kMsgCancelKeys).substr(0, kCancelKeysShown);
  std::string prompt = ConstructionPrompt(kMsgEnterPoint);
  prompt += empty ? " <L>,<R> = PosA, " : " <L> = PosE, <R> = PosA, ";
  prompt += cancelKeys + ":";
  TPointRecord p{};
  if (empty) AskConstructionPoint(prompt, p);
  else AskConstructionPointWithBand(prompt, p);
  uint8_t type = empty ? kRecContourStart : kRecLinePoint;
  if (s.event == kEventCancel) {
    // The right button starts a new contour; Esc or "N" cancels.
    if (CursorKeyCode != kKeyEsc && CursorKeyCode != kKeyN) {
      // The event is turned back into a confirm as well, because the test for cancel further down
      // would otherwise drop the point.
      type = kRecContourStart;
      s.event = kEventConfirm;
    }
  }
  // With no records no band was requested, so there is none to take off. For a line point it is
  // not erased here.
  if (!empty && (s.event == kEventCancel || type == kRecContourStart)) EraseRubberBand();
  if (s.event == kEventCancel) return;
  WritePointOrNewStart(p, type);
}

// The band is shown while the point is chosen, although the point is then appended as a contour
// start and not as a line end.
void MoveToNewStart() {
  TConstructionState& s = Construction;
  s.typedText.clear();
  TPointRecord p{};
  AskConstructionPointWithBand(ConstructionPrompt(kMsgEnterPoint), p);
  if (s.event == kEventCancel) {
    EraseRubberBand();
    return;
  }
  AppendContourPoint(p, kRecContourStart);
}

// Runs its own entry loop so that single letters can end it: A starts a new contour, E accepts the
// default type and S goes back to the contour start. The point then comes from S, from two typed
// numbers or from the cursor, in that order of precedence.
void LineToWithKeys() {
  TConstructionState& s = Construction;
  s.typedText.clear();
  s.bandEnd = CursorPoint;
  uint8_t defaultType = kRecLinePoint;
  std::string prompt = ConstructionPrompt(kMsgEnterPoint);
  if (s.recordCount == 0) {
    defaultType = kRecContourStart;
    prompt += ", <L> = PosA:";
    // There is no earlier point to start from, so the cursor position takes its place.
    s.lastPoint.x = CursorPoint.x;
    s.lastPoint.y = CursorPoint.y;
  } else {
    prompt += " <L>,<E> = PosE, <A> = PosA:";
  }
  if (prompt.size() > kKeysPromptMax) prompt.resize(kKeysPromptMax);
  uint8_t type = defaultType;
  uint8_t menuState = 0;
  BeginEntryLoop(prompt, menuState);
  if (type == kRecLinePoint) DrawRubberBand(s.bandEnd);
  bool toStart = false;
  bool done = false;
  while (!done) {
    done = EntryLoopStep(menuState);
    if (type == kRecLinePoint) UpdateRubberBand(CursorPoint);
    // The continue still tests done, so a step that ended the entry without typed text leaves the
    // loop here.
    if (s.typedText.empty()) continue;
    const char key = s.typedText[0];
    if (key == 'A' || key == 'a') {
      s.typedText.erase(0, 1);
      s.event = kEventConfirm;
      // The band has to go before type changes, because the steps after the loop touch the band
      // only while type is still a line point.
      if (type == kRecLinePoint) XorBandOff();
      type = kRecContourStart;
      done = true;
    } else if (key == 'E' || key == 'e') {
      s.typedText.erase(0, 1);
      s.event = kEventConfirm;
      // E falls back to the default, so in an empty file it gives a contour start and not a line.
      type = defaultType;
      done = true;
    } else if (key == 'S' || key == 's') {
      s.typedText.erase(0, 1);
      // Without records there is no contour to return to; the letter is dropped and does not end
      // the entry.
      if (defaultType == kRecLinePoint) {
        if (PointsDiffer(s.lastPoint, s.contourStart)) UpdateRubberBand(s.contourStart);
        s.event = kEventConfirm;
        type = kRecLinePoint;
        toStart = true;
        done = true;
      }
    }
  }
  TPointRecord p{};
  if (toStart) {
    p = s.contourStart;
  } else if (s.event != kEventCancel && ParseTypedNumbers(2) == 2) {
    p.x = TypedNumber(1);
    p.y = TypedNumber(2);
  } else {
    TakeCursorPoint(p);
  }
  if (type == kRecLinePoint) UpdateRubberBand(p);
  if (s.event == kEventConfirm) MarkEnteredPoint(p);
  if (s.event == kEventCancel || type == kRecContourStart) {
    if (type == kRecLinePoint) XorBandOff();
  }
  if (s.event == kEventCancel) return;
  WritePointOrNewStart(p, type);
}

// A point object is stored as a contour of no length: a start and a line point at the same place,
// both with height 0. Any event other than a confirm leaves the file as it was.
void PlaceSinglePoint() {
  TConstructionState& s = Construction;
  s.typedText.clear();
  TPointRecord p{};
  AskConstructionPoint(ConstructionPrompt(kMsgEnterPoint), p);
  if (s.event != kEventConfirm) return;
  WriteConstructionPointZ(kRecContourStart, p.x, p.y, 0.0f);
  WriteConstructionPointZ(kRecLinePoint, p.x, p.y, 0.0f);
  EraseMouseCursor();
  SetDrawColorAndMode(kCopyMode, s.layerColour);
  DrawPointMarker(kPointObjectMarker, p.x, p.y);
  // The state follows the two records just written, so a following line starts at this point.
  s.contourStart = TPointRecord{kRecContourStart, p.x, p.y};
  s.lastPoint = TPointRecord{kRecLinePoint, p.x, p.y};
}

void DrawSingleLine() {
  TConstructionState& s = Construction;
  s.typedText.clear();
  TPointRecord a{};
  AskConstructionPoint(ConstructionPrompt(kMsgFirstPoint), a);
  if (s.event == kEventCancel || s.event == kEventNone) return;
  // A first point on the last one continues the existing contour, and no second start is written.
  // Type 0 in lastPoint means there is no last point, so a start is written even if the
  // coordinates happen to agree.
  if (PointsDiffer(a, s.lastPoint) || s.lastPoint.type == 0) {
    a.type = kRecContourStart;
    WriteConstructionPoint(a);
    s.lastPoint = a;
    s.contourStart = a;
    // A cancel at the second point moves nothing into the vector store.
    s.startIndex = CountTargetRecords();
  }
  // Otherwise the click still held down from the first point could be taken as the second.
  WaitForMouseRelease();
  s.typedText.clear();
  TPointRecord b{};
  AskConstructionPointWithBand(ConstructionPrompt(kMsgSecondPoint), b);
  if (!PointsDiffer(b, s.lastPoint)) return;
  if (s.event == kEventCancel) {
    EraseRubberBand();
    return;
  }
  b.type = kRecLinePoint;
  WriteConstructionPoint(b);
  // The segment begins at the old last point, so lastPoint may move only after it is drawn.
  DrawLayerSegment(s.lastPoint, b);
  s.lastPoint = b;
}

void EnterPolyline() {
  TConstructionState& s = Construction;
  std::string prompt = ConstructionPrompt(kMsgEnterPoint);
  if (prompt.size() > kPolylinePromptMax) prompt.resize(kPolylinePromptMax);
  s.typedText.clear();
  TPointRecord p{};
  AskConstructionPoint(prompt, p);
  if (s.event != kEventConfirm) return;
  if (PointsDiffer(p, s.lastPoint)) {
    p.type = kRecContourStart;
    WriteConstructionPoint(p);
    s.contourStart = p;
    // The right button at the end selects the polyline, not the contour before it.
    s.startIndex = CountTargetRecords() - 1;
  } else {
    // The point lies on the last one, so the polyline carries on the contour already there and
    // contourStart stays as it is.
    p.type = kRecLinePoint;
    WriteConstructionPoint(p);
  }
  s.lastPoint = p;
  do {
    WaitForMouseRelease();
    s.typedText.clear();
    TPointRecord q{};
    AskConstructionPointWithBand(prompt, q);
    // Only a confirm writes a point. An event that is neither confirm nor cancel writes nothing
    // and the question is put again.
    if (s.event == kEventConfirm) AppendContourPoint(q, kRecLinePoint);
  } while (s.event != kEventCancel);
  EraseRubberBand();
}

// The loop only moves the band and the top bar; the end point is settled afterwards, from two
// typed numbers or from the pointer. type decides whether it is written as a line end or as a new
// contour start.
void LineByValues(int mode, uint8_t type) {
  TConstructionState& s = Construction;
  s.typedText.clear();
  s.bandEnd = CursorPoint;
  uint8_t menuState = 0;
  BeginEntryLoop(ConstructionPrompt(ModePrompt(mode)), menuState);
  DrawRubberBand(s.bandEnd);
  bool done = false;
  while (!done) {
    done = EntryLoopStep(menuState);
    TPointRecord end = CursorPoint;
    if (mode == kLineBy15Degrees) SnapBandTo15Degrees(s.lastPoint, end);
    ShowLineValues(end);
  }
  TPointRecord end{type, 0.0f, 0.0f};
  if (s.event != kEventCancel && ParseTypedNumbers(2) == 2) {
    // The band still points to the cursor, while the typed values lead to another end, so it is
    // removed before the point is computed.
    XorBandOff();
    double side = 1.0;
    // Length and one offset fit two points, and the cursor picks one. With the last point at y =
    // 20 and the cursor at y = 12, side is -1, so length 5 and dx 3 give dy = -4.
    if (mode == kLineByLengthDx) side = Sign(double(CursorPoint.y) - s.lastPoint.y);
    if (mode == kLineByLengthDy) side = Sign(double(CursorPoint.x) - s.lastPoint.x);
    if (!ComputeLineByValues(mode, s.lastPoint, TypedNumber(1), TypedNumber(2), side, end)) {
      // A length not above its offset, or an angle without a tangent:
      // nothing is written, and the box says why.
      s.event = kEventCancel;
      ShowMessageNumber(kMsgNoEndPoint);
      return;
    }
  } else if (s.event != kEventCancel) {
    if (mode == kLineBy15Degrees) {
      // The band end has already been snapped in the loop; the cursor point itself would lose the
      // 15-degree direction.
      end.x = s.bandEnd.x;
      end.y = s.bandEnd.y;
    } else {
      TakeCursorPoint(end);
      UpdateRubberBand(end);
    }
  }
  if (s.event == kEventCancel) {
    EraseRubberBand();
    return;
  }
  AppendContourPoint(end, type);
}

void Enter3DPoint() {
  TConstructionState& s = Construction;
  s.typedText.clear();
  s.bandEnd = CursorPoint;
  uint8_t menuState = 0;
  BeginEntryLoop(ConstructionPrompt(kMsg3DPoint), menuState);
  DrawRubberBand(s.bandEnd);
  bool done = false;
  while (!done) {
    done = EntryLoopStep(menuState);
    UpdateRubberBand(CursorPoint);
  }
  // Taken off before the event is examined, so that both cancel and confirm leave no band behind.
  XorBandOff();
  if (s.event != kEventConfirm) return;
  TVectorRecord p{kRecLinePoint, 0.0f, 0.0f, 0.0f};
  const int count = ParseTypedNumbers(0);
  // Two numbers give an ordinary line point of height 0; only a third one makes it a 3D point.
  // With any other count, x and y come from the cursor and EnterTyped3DPoint completes the record,
  // its result 0 ending the command unwritten.
  if (count == 2 || count == 3) {
    p.x = TypedNumber(1);
    p.y = TypedNumber(2);
    if (count == 3) {
      p.type = kRec3DPoint;
      p.z = TypedNumber(3);
    }
  } else {
    TPointRecord c{};
    TakeCursorPoint(c);
    p.x = c.x;
    p.y = c.y;
    if (EnterTyped3DPoint(p) == 0) return;
  }
  const TPointRecord point{p.type, p.x, p.y};
  MarkEnteredPoint(point);
  // A point that repeats the last one in type and position is not written again. A change of type
  // alone is enough to write it.
  if (p.type != s.lastPoint.type || PointsDiffer(point, s.lastPoint)) {
    WriteConstructionPointZ(p.type, p.x, p.y, p.z);
    DrawLayerSegment(s.lastPoint, point);
    s.lastPoint = point;
  }
}

void ChooseLineKind() {
  TPopupList list;
  InitPopupList(list);
  list.x = MouseX;
  list.y = int16_t(MouseY - kLinePopupLift);
  list.title = ConstructionPrompt(kMsgLineKinds);
  for (size_t i = 0; i < std::size(kLineKinds); ++i) {
    list.captions[i] = kLineKinds[i].caption;
    list.names[i] = kLineKinds[i].icon;
  }
  list.result = 1;
  ShowPopupMenu(list);
  // A result outside the table, as when nothing was chosen, ends the command before it is used as
  // an index.
  if (list.result < 1 || list.result > int16_t(std::size(kLineKinds))) return;
  const TLineKind& kind = kLineKinds[list.result - 1];
  // The click that chose the entry must be over before the next entry loop starts, or it could
  // count as the end point.
  WaitForMouseRelease();
  LineByValues(kind.mode, kind.type);
}

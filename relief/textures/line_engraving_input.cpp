// The line input and the point tools of the line engraving.
// Sections: the spline; the record buffer; ZAkt and its box; drawing the
// line; the point tools; the point table.
#include "relief/textures/line_engraving_input.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "cad/freehand.h"
#include "cad/snapping.h"
#include "frame/file_helpers.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/window_draw.h"
#include "frame/window_state.h"
#include "model/vector_store.h"
#include "paths/linear_z_course.h"
#include "relief/editing/relief_picking.h"
#include "ui/cell_fields.h"
#include "ui/common_dialogs.h"
#include "ui/panels.h"
#include "ui/prompt_strip.h"
#include "ui/spin_value.h"
#include "view/character_cells.h"
#include "view/cursor_tracking.h"
#include "view/view_transform.h"

// --- the spline ----------------------------------------------------------------------------------

namespace {

// Room for the largest step, the finishing one, which covers two spans of at most
// kLineSplineResolutionMax points. StartSplineLine clamps the resolution to that maximum, so a
// larger one has to be raised there and here together.
constexpr int32_t kSplineOutCapacity = 2 * kLineSplineResolutionMax + 2;

// One step of the curve engine; its points appended to out, a type-10
// record at each span's end (given) point.
void EmitSplineSpans(TSplineLineBuilder& b, bool finish, const TVectorRecord* spanEnds, int spans,
                     std::vector<TVectorRecord>& out) {
  TVectorRecord points[kSplineOutCapacity];
  // The count starts again for every step, because the loop below reads the step's points from
  // index 0.
  b.state.outCount = 0;
  StepCurve3D(b.state, points, kSplineOutCapacity, kCurveStepSpan, finish);
  const int32_t n = b.resolution;
  // Span s owns the points s * n to (s + 1) * n - 1. With n = 10 and two spans the output is
  // points 0 to 9, the first end, points 10 to 19, the second end. If the engine gives fewer
  // points the curve is shorter, but the control record at the end of the span is still written.
  for (int s = 0; s < spans; ++s) {
    for (int32_t i = s * n; i < (s + 1) * n && i < b.state.outCount; ++i) out.push_back(points[i]);
    out.push_back(spanEnds[s]);
  }
}

// The one span of a line of two points: a straight piece from p0 to p1 (the
// window's outer points continue the chord, so every tangent runs along it)
// and a type-10 record at p1.
void EmitStraightSplineSpan(TSplineLineBuilder& b, const TVectorRecord& p0, const TVectorRecord& p1,
                            std::vector<TVectorRecord>& out) {
  // Works beyond the piece as well: for x from 0 to 10 the factors -1, 2 and 3 give -10, 20 and
  // 30. The type is taken over from p1.
  auto along = [&p0, &p1](float t) {
    TVectorRecord r = p1;
    r.x = p0.x + t * (p1.x - p0.x);
    r.y = p0.y + t * (p1.y - p0.y);
    r.z = p0.z + t * (p1.z - p0.z);
    return r;
  };
  b.state.pa = along(-1);
  b.state.pb = p0;
  b.state.pc = p1;
  b.state.pd = along(2);
  b.state.outCount = 0;
  // The start step prepares the engine and takes no output array. The fifth point is set after it,
  // in the same order as for longer lines, where it arrives with a later point.
  StepCurve3D(b.state, nullptr, 0, kCurveStepStart, false);
  b.state.pe = along(3);
  EmitSplineSpans(b, false, &p1, 1, out);
}

}  // namespace

// given holds the last three points with the newest at index 2. A count of 0 means not started or
// already ended, and AddSplineLinePoint then ignores what it is given, so this has to be called
// before the first point and again for a new line.
void StartSplineLine(TSplineLineBuilder& b, const TVectorRecord& first, int resolution) {
  b = TSplineLineBuilder{};
  b.resolution = std::clamp(resolution, kLineSplineResolutionMin, kLineSplineResolutionMax);
  b.state.resolution = int16_t(b.resolution);
  b.given[2] = first;
  b.count = 1;
}

// The curve runs one point behind the input, since a span needs the points on both sides of it.
// For P0 to P3, with P3 ending the line: P1 is just kept, P2 fills the window and starts the
// engine, P3 first puts out the span P0-P1 and then, as the end, P1-P2 and P2-P3.
void AddSplineLinePoint(TSplineLineBuilder& b, const TVectorRecord& point, bool ends,
                        std::vector<TVectorRecord>& out) {
  TVectorRecord p = point;
  p.type = kRecLinePoint;
  const int32_t index = b.count;  // of this point, the first is 0
  if (index == 0) return;        // not started
  // A short line ended on its last given point again: the points before it
  // make the line.
  const double fromLast = std::hypot(double(p.x) - b.given[2].x, double(p.y) - b.given[2].y);
  if (ends && index <= 2 && fromLast < kLinePointMinDistance) {
    // With index 2 there are two distinct points, now at given[1] and given[2], and they make a
    // straight piece. With index 1 there is the first point alone and nothing is put out.
    if (index == 2) EmitStraightSplineSpan(b, b.given[1], b.given[2], out);
    b.count = 0;
    return;
  }
  if (index >= 3 && b.count > 0) {
    // The span before the previous point.
    b.state.pe = p;
    // Copied out, because the step works on the state that pc belongs to.
    const TVectorRecord end = b.state.pc;
    EmitSplineSpans(b, false, &end, 1, out);
    ShiftCurveWindow3D(b.state);
  }
  b.given[0] = b.given[1];
  b.given[1] = b.given[2];
  b.given[2] = p;
  ++b.count;
  // Two points do not fill the window. If the line ends here it becomes a straight piece;
  // otherwise the point waits for the next one.
  if (index == 1) {
    if (ends) {
      EmitStraightSplineSpan(b, b.given[1], b.given[2], out);
      b.count = 0;
    }
    return;
  }
  // The third point completes the first window. No point lies before P0, so the outer one is
  // computed from the three given points; the fifth stays open until the next point or the end.
  if (index == 2) {
    ComputeEndExtraPoint(b.given[0], b.given[1], b.given[2], b.state.pa, true);
    b.state.pb = b.given[0];
    b.state.pc = b.given[1];
    b.state.pd = b.given[2];
    b.state.outCount = 0;
    StepCurve3D(b.state, nullptr, 0, kCurveStepStart, false);
  }
  if (!ends) return;
  // At the end there is no further point, so the outer one is computed as it was at the start. The
  // step then finishes the two spans still open, which end at pc and pd.
  ComputeEndExtraPoint(b.given[0], b.given[1], b.given[2], b.state.pe, false);
  const TVectorRecord ends2[2] = {b.state.pc, b.state.pd};
  EmitSplineSpans(b, true, ends2, 2, out);
  b.count = 0;
}

// --- the record buffer ------------------------------------------------------------------------------

namespace {

constexpr int kLineSegmentColour = 12;
constexpr int kRubberBandColour = 85;
constexpr int kLineInputMarkerColour = 13;
constexpr int kHighlightColour = 12;

// Shared by the line input, the Z box and the Z scrolling of the point tools. StartLineInput
// resets it for a new line; the edit uses it without that reset and sets the scroll position
// itself.
struct TLineInputState {
  std::vector<TVectorRecord> buffer;
  // The start waits here until a first point follows, so that a line without points does not leave
  // a lone start in the store.
  bool startHeld = false;
  TVectorRecord start{};
  // The latest record added: the next drawn segment begins here, and so does the rubber band of a
  // positions line.
  TVectorRecord last{};
  // The Z box beside the cursor.
  bool boxOpen = false;
  TBitmapHandle boxSaved{};
  // The mouse position the box was opened for, not the box's corner, which lies 16 pixels to the
  // right.
  int boxX = -1, boxY = -1;
  // NAN equals nothing, so the next comparison with a Z fails and the box is drawn.
  float boxZ = NAN;
  // The scroll position up to which Z has already followed; the difference to the current one is
  // still to be applied.
  int32_t scrollRemembered = 0;
  uint8_t buttonState = 0;
  bool writeFailed = false;  // some points of the line did not reach the store
};
TLineInputState LineInput;

}  // namespace

void StartLineInput() {
  // Has to come before the reset: afterwards boxOpen and the saved picture are lost, and an open
  // box would stay on the screen.
  CloseZGauge();
  LineInput = TLineInputState{};
  // Has to come after the reset, which sets the remembered position to 0; left like that, the next
  // step would take the bar's whole position for a change of Z.
  ResetScrollForZ();
}

// The buffer is emptied even when the write failed, so those records are lost; writeFailed then
// stays set until StartLineInput. The result thus speaks for the whole line, including flushes
// made when the buffer was full, and with an empty buffer it repeats that state.
bool FlushLinePointRecords() {
  if (!LineInput.buffer.empty() &&
      !WriteVectorRecords(kVectorStoreName, LineInput.buffer.data(), LineInput.buffer.size(), true))
    LineInput.writeFailed = true;
  LineInput.buffer.clear();
  return !LineInput.writeFailed;
}

void AddLinePointRecord(uint8_t type, float x, float y, float z) {
  const TVectorRecord r{type, x, y, z};
  if (type == kRecContourStart) {
    LineInput.startHeld = true;
    LineInput.start = TVectorRecord{kRecContourStart, x, y, 0};
    LineInput.last = LineInput.start;
    return;
  }
  // The held start goes in front of the first record after it. A start and one point therefore
  // reach the buffer as two records together.
  if (LineInput.startHeld) {
    LineInput.buffer.push_back(LineInput.start);
    LineInput.startHeld = false;
  }
  LineInput.buffer.push_back(r);
  // Control and pen-up records draw nothing. They still move last, so the first segment after a
  // pen-up begins at the new stroke and not at the end of the old one.
  if (type != kRecLinePoint) {
    SetDrawColorAndMode(kCopyMode, kLineSegmentColour);
    MoveToWorldPoint(LineInput.last.x, LineInput.last.y);
    LineToWorldPoint(x, y);
  }
  LineInput.last = r;
  if (int(LineInput.buffer.size()) >= kLinePointBufferRecords) FlushLinePointRecords();
}

// --- ZAkt and its box ------------------------------------------------------------------------------------

bool ScrollStepZ(int32_t& remembered, int32_t position, float& z, float step) {
  // Steps z by the distance scrolled and returns false when the bar has not moved. The step is a
  // divisor, so callers check that it is greater than 0.
  if (position == remembered) return false;
  // Pascal's Round: halves to even (the default rounding mode).
  const double steps = std::nearbyint(double(z) / step);
  // z is put on a multiple of the step first and then moved. With step 0.5, z 1.3, remembered 100
  // and position 98 this is 0.5 * 3 + 0.5 * 2 = 2.5: a smaller scroll position means a larger z.
  z = float(step * steps + double(step) * (double(remembered) - position));
  remembered = position;
  return true;
}

// The middle leaves room to scroll both ways. The position is remembered after the bar has been
// set, so that centring it does not count as a change of Z.
void ResetScrollForZ() {
  SetVerticalScrollPos(ScrollRange / 2);
  LineInput.scrollRemembered = ScrollPosition;
}

// A key goes before scrolling: with 61 or 62 the scroll position is not looked at, and its change
// waits for the next call. Z stays between the two limits whichever is larger, so with a limit of
// 5 and a step of 0.5 key 61 takes 4.8 to 5. At a limit the result is false and the caller does
// not redraw.
bool ChangeCurrentZ(TLineEngravingSettings& s, uint8_t key, int32_t scrollPosition) {
  const float before = s.currentZ;
  const float low = std::min(s.lowerLimit, s.upperLimit), high = std::max(s.lowerLimit, s.upperLimit);
  if (key == 61) {
    s.currentZ = std::min(s.currentZ + s.zStep, high);
  } else if (key == 62) {
    s.currentZ = std::max(s.currentZ - s.zStep, low);
  } else if (s.zStep > 0 && ScrollStepZ(LineInput.scrollRemembered, scrollPosition, s.currentZ, s.zStep)) {
    // The scroll position has been taken over even where Z is held at a limit, so scrolling back
    // takes effect with the first step.
    s.currentZ = std::clamp(s.currentZ, low, high);
  }
  return s.currentZ != before;
}

void ShowCurrentZText(const TLineEngravingSettings& s) {
  ShowTopBarText("ZAkt=" + FormatRealText(5, 2, s.currentZ) + " ZStep=" + FormatRealText(5, 2, s.zStep));
}

namespace {

// The boxes beside the cursor save and restore the screen under them: the
// crosshair (drawn in xor) is taken off first and drawn again after, so
// that no piece of it is saved or put back.
// A Z with 3 decimals, without leading blanks: it fits the box.
std::string ZGaugeText(float z) {
  std::string text = FormatRealText(8, 3, z);
  // A text of blanks alone has no first character to find and is emptied. "   1.500" becomes
  // "1.500".
  text.erase(0, text.find_first_not_of(' ') == std::string::npos ? text.size() : text.find_first_not_of(' '));
  return text;
}

void HideMouseCursor(bool& shown) {
  // Remembers whether the crosshair was there, so that ShowMouseCursorAgain does not bring up one
  // that was hidden before. The two calls belong in pairs.
  shown = CursorShown;
  if (shown) EraseMouseCursor();
}

void ShowMouseCursorAgain(bool shown) {
  // The test of CursorShown matters because of the xor drawing: a second drawing at the same place
  // would wipe the crosshair out.
  if (shown && !CursorShown) DrawMouseCursor(CursorX, CursorY);
}

}  // namespace

void CloseZGauge() {
  if (!LineInput.boxOpen) return;
  bool shown = false;
  HideMouseCursor(shown);
  // The 16 pixels are the offset that ShowZGaugeAtCursor saved the picture with; both have to
  // change together or the picture goes back to the wrong place. The remembered position is used,
  // as the mouse may have moved since.
  RestoreScreenRectBitmap(LineInput.boxX + 16, LineInput.boxY, LineInput.boxSaved);
  ShowMouseCursorAgain(shown);
  LineInput.boxOpen = false;
  LineInput.boxX = LineInput.boxY = -1;
  LineInput.boxZ = NAN;
}

void ShowZGaugeAtCursor(const TLineEngravingSettings& s) {
  const int sx = MouseX, sy = MouseY;
  // Called with each step of the point input, so it returns when neither the mouse nor Z has
  // changed; otherwise the box would be redrawn all the time.
  if (LineInput.boxOpen && sx == LineInput.boxX && sy == LineInput.boxY && s.currentZ == LineInput.boxZ) return;
  // The old box has to go before the new area is saved, or part of it would be saved with the
  // picture and put back later.
  CloseZGauge();
  if (sx < 0 || sy < 0) return;
  bool shown = false;
  HideMouseCursor(shown);
  const int x1 = sx + 16, y1 = sy, x2 = sx + 90, y2 = sy + 15;
  SaveScreenRectBitmap(x1, y1, x2 + 1, y2 + 1, LineInput.boxSaved);
  LineInput.boxOpen = true;
  LineInput.boxX = sx;
  LineInput.boxY = sy;
  LineInput.boxZ = s.currentZ;
  SetDrawColorAndMode(kCopyMode, 14);
  SetFillBrush(0, 14);
  FillScreenRect(x1, y1, x2, y2);
  DrawBevelFrame(x1, y1, x2, y2);
  SetPenColor(274);
  DrawScreenText(sx + 30, sy + 4, ZGaugeText(s.currentZ));
  // The level bar: ZAkt against the upper limit.
  SetFillBrush(0, 261);
  FillScreenRect(x1 + 1, y1 + 1, x1 + 10, y2 - 1);
  SetDrawColorAndMode(kCopyMode, 12);
  DrawFrameRect(x1 + 1, y1 + 1, x1 + 10, y2 - 1);
  // The bar has 14 pixel rows, filled from the top. A Z of 2.5 under an upper limit of 5 fills 7
  // of them. An upper limit of 0 would divide by zero and counts as empty, and a negative ratio is
  // clamped to empty as well.
  const double level = s.upperLimit != 0 ? std::nearbyint(double(s.currentZ) / s.upperLimit * 14) : 0;
  const int fill = int(std::clamp(level, 0.0, 14.0));
  if (fill > 0) {
    SetFillBrush(0, 12);
    FillScreenRect(x1 + 1, y1 + 1, x1 + 10, y1 + fill);
  }
  ShowMouseCursorAgain(shown);
}

// --- drawing the line ------------------------------------------------------------------------------------

namespace {

constexpr int16_t kMsgLineFirstPoint = 11, kMsgLineNextPoint = 32, kMsgLineCurvePoint = 17;
constexpr int kWheelNotchUnits = 120;

// The height scroll bar moved by the wheel (a notch at least) and by the
// PgUp and PgDn keys.
void ScrollByWheelAndPageKeys() {
  if (WheelDelta != 0) {
    // Less than a notch still counts as one, so that small wheel movements have an effect: 240
    // gives 2, 60 gives 1 and -30 gives -1.
    const int notches = WheelDelta / kWheelNotchUnits != 0 ? WheelDelta / kWheelNotchUnits : (WheelDelta > 0 ? 1 : -1);
    // Cleared once it is used, so that the same turn of the wheel is not counted again in the next
    // step.
    WheelDelta = 0;
    // A positive turn lowers the scroll position, which ScrollStepZ turns into a larger Z; PgUp
    // goes the same way.
    SetVerticalScrollPos(ScrollPosition - notches);
  }
  if (ExtendedKeyFlag != 0 && CursorKeyCode == kScanPgUp) SetVerticalScrollPos(ScrollPosition - 1);
  if (ExtendedKeyFlag != 0 && CursorKeyCode == kScanPgDn) SetVerticalScrollPos(ScrollPosition + 1);
}

constexpr uint8_t kLineKeyRaise = 61, kLineKeyLower = 62;

void DrawRubberBandLine(const TVectorRecord& from, float x, float y) {
  // In xor mode a second call with the same ends removes the line again. The callers therefore
  // remember the end they drew to and repeat it before drawing to a new one.
  SetDrawColorAndMode(kXorMode, kRubberBandColour);
  MoveToWorldPoint(from.x, from.y);
  LineToWorldPoint(x, y);
  SetRopCopy();
}

// One step of the point input: the cursor, the keys that end the input or
// change ZAkt, the wheel and the scroll keys on the scroll position.
void HandleLinePointEvent(TLineEngravingSettings& s) {
  // Cleared before the poll, so that a result from an earlier step is not taken for a new one.
  ButtonResult = 0;
  PollMouseCursor();
  // The point snapped to the nearest drawing point when snapping is on.
  TPointRecord snapped{};
  SnapCursorPoint(snapped);
  CursorPoint.x = snapped.x;
  CursorPoint.y = snapped.y;
  ScrollByWheelAndPageKeys();
  // A result of 2 or 4 goes before the plain button state. buttonState is not cleared here: it
  // ends the loop in InputLinePoint, which resets it for the next point.
  if (ButtonResult == 2 || ButtonResult == 4) LineInput.buttonState = ButtonResult;
  else if (MouseButtonState != 0) LineInput.buttonState = MouseButtonState;
  // Other keys are passed as 0, which sends ChangeCurrentZ to the scroll position.
  const uint8_t key = CursorKeyCode == kLineKeyRaise || CursorKeyCode == kLineKeyLower ? CursorKeyCode : 0;
  if (ChangeCurrentZ(s, key, ScrollPosition)) ShowCurrentZText(s);
  ShowZGaugeAtCursor(s);
}

}  // namespace

// Waits for a click and returns the point with the current Z. Type 0 says that the input ends
// here; the coordinates are filled in then too, and the positions and spline inputs use them as
// the last point. With band set, a rubber band follows the cursor from the given record.
TVectorRecord InputLinePoint(const std::string& prompt, bool band, const TVectorRecord& from,
                             TLineEngravingSettings& s) {
  ShowInputPrompt(prompt);
  ShowCurrentZText(s);
  // The click that gave the previous point may still be held; without this wait it would give the
  // next one at the same place.
  WaitForMouseRelease();
  ClearKeyBuffer();
  LineInput.buttonState = 0;
  float shownX = CursorPoint.x, shownY = CursorPoint.y;
  if (band) DrawRubberBandLine(from, shownX, shownY);
  while (LineInput.buttonState == 0) {
    HandleLinePointEvent(s);
    // Closing the program is treated as the ending button, so the caller's loop comes to its end
    // as well.
    if (CloseRequested) LineInput.buttonState = 4;
    // Redrawn after a movement of at least kLinePointMinDistance: the first call takes the old
    // band off, the second draws the new one.
    if (band && std::hypot(double(CursorPoint.x) - shownX, double(CursorPoint.y) - shownY) >= kLinePointMinDistance) {
      DrawRubberBandLine(from, shownX, shownY);
      shownX = CursorPoint.x;
      shownY = CursorPoint.y;
      DrawRubberBandLine(from, shownX, shownY);
    }
  }
  // Takes off the last band; left out, a trace of it would stay in the drawing.
  if (band) DrawRubberBandLine(from, shownX, shownY);
  const uint8_t type = LineInput.buttonState >= 4 ? 0 : kRecLinePoint;
  // The point as the last step found it (snapped); the wait moves the cursor point.
  const TVectorRecord given{type, CursorPoint.x, CursorPoint.y, s.currentZ};
  WaitForMouseRelease();
  return given;
}

bool InputFirstLinePoint(TLineEngravingSettings& s) {
  const TVectorRecord p = InputLinePoint(GetMessageText(kMsgLineFirstPoint, -39), false, TVectorRecord{}, s);
  if (p.type == 0) {
    CloseZGauge();
    ClearDrawingArea();
    // Nothing of the refused line may be left, because CreateLineEngraving still flushes the
    // buffer afterwards.
    LineInput.buffer.clear();
    LineInput.startHeld = false;
    return false;
  }
  AddLinePointRecord(kRecContourStart, p.x, p.y, 0);
  AddLinePointRecord(kRec3DPoint, p.x, p.y, s.currentZ);
  // The first point of a spline stands twice, as a line point and as a control record.
  // RebuildSplineLine writes the same beginning.
  if (s.lineKind == kLineSpline) AddLinePointRecord(kRecLinePoint, p.x, p.y, s.currentZ);
  return true;
}

void InputPositionsLine(TLineEngravingSettings& s) {
  for (;;) {
    const TVectorRecord p = InputLinePoint(GetMessageText(kMsgLineNextPoint, -39), true, LineInput.last, s);
    // Added before the test for the end, so the click that ends the input also gives the line its
    // last point.
    AddLinePointRecord(kRec3DPoint, p.x, p.y, s.currentZ);
    if (p.type == 0) break;
  }
}

void InputSplineLine(TLineEngravingSettings& s) {
  TSplineLineBuilder b;
  // Kept apart from LineInput.last: the curve is drawn one point behind the input, so its last
  // record is not the point given last, from which the rubber band has to run.
  TVectorRecord previous = LineInput.last;
  StartSplineLine(b, previous, LineSplineResolution());
  std::vector<TVectorRecord> out;
  for (;;) {
    TVectorRecord p = InputLinePoint(GetMessageText(kMsgLineCurvePoint, -39), true, previous, s);
    const bool ends = p.type == 0;
    // A point on top of the previous one is ignored and asked for again. An ending click is let
    // through even there, because the builder needs it to close the line.
    if (!ends && std::hypot(double(p.x) - previous.x, double(p.y) - previous.y) < kLinePointMinDistance) continue;
    p = TVectorRecord{kRecLinePoint, p.x, p.y, s.currentZ};
    out.clear();
    AddSplineLinePoint(b, p, ends, out);
    // One given point can bring no record or several, up to the two last spans when it ends the
    // line. They go through AddLinePointRecord so that they are drawn and buffered like other
    // points.
    for (const TVectorRecord& r : out) AddLinePointRecord(r.type, r.x, r.y, r.z);
    previous = p;
    if (ends) break;
  }
}

// Turns a recorded stroke into records of the line. Points of both types become line points, since
// a type-10 record in a freehand line stands for a pen-up. The first start of the first stroke
// opens the line, and later starts become pen-up moves. A stroke that cannot be read adds nothing.
void AppendFreehandStroke(const std::string& file, bool first) {
  std::vector<TVectorRecord> stroke;
  if (!ReadVectorRecords(file, -1, stroke)) return;
  bool startSeen = false;
  for (const TVectorRecord& r : stroke) {
    if (r.type == kRecLinePoint || r.type == kRec3DPoint) {
      AddLinePointRecord(kRec3DPoint, r.x, r.y, r.z);
    } else if (r.type == kRecContourStart) {
      // The line's start, or a pen-up move to a later stroke.
      if (first && !startSeen) AddLinePointRecord(kRecContourStart, r.x, r.y, 0);
      else AddLinePointRecord(kRecLinePoint, r.x, r.y, kPenUpZ);
      startSeen = true;
    }
  }
}

// Records stroke after stroke until one has fewer than two records or ApplyLinearZCourse returns
// something other than 1; that last stroke is left out. first changes after a stroke has been
// taken over, so the line's start comes from the first accepted stroke.
void InputFreehandLine(TLineEngravingSettings& s) {
  WriteLineEngravingSettings(s);  // the Z course's form reads the block
  bool first = true;
  for (;;) {
    bool closed = false;
    RecordFreehandPath(kFreehandStrokeFile, kLineSegmentColour, kFreehandDrawWhileRecording | kFreehandFitArcs,
                       closed);
    if (CountFileRecords(kFreehandStrokeFile) < 2) break;
    if (ApplyLinearZCourse(kFreehandStrokeFile) != 1) break;
    AppendFreehandStroke(kFreehandStrokeFile, first);
    first = false;
  }
  // Read back so that settings changed in the Z course's form are not overwritten when
  // CreateLineEngraving writes s.
  ReadLineEngravingSettings(s);
}

// --- the point tools -----------------------------------------------------------------------------------------

namespace {

constexpr int16_t kMsgMovePoint = 727, kMsgScrollPoint = 2136, kMsgPointForZ = 2134, kMsgPointZ = 9544;
constexpr int16_t kMsgPointTableTitle = 2139;
constexpr float kFarAway = 10000;
constexpr int kScrollBoxWidth = 65, kScrollBoxHeight = 15;
constexpr uint8_t kScrollEndKey = 59;  // ";" and F1
constexpr float kPointZLimit = 9999;
constexpr uint8_t kSpinPicksHeight = 9;

// The tools read the store anew instead of sharing a copy. A store that cannot be read counts as
// empty, which the index checks then turn into no change.
std::vector<TVectorRecord> LineStoreRecords() {
  std::vector<TVectorRecord> records;
  if (!ReadVectorRecords(kVectorStoreName, -1, records)) records.clear();
  return records;
}

// A point of the line picked with the prompt: its index, or -1 when the
// right button or no point ended the prompt.
int32_t PickLinePoint(const std::string& prompt, TVectorRecord& found) {
  TPointRecord p{0, 0, 0};
  PromptPointOrSeparator(prompt, p);
  if (p.type == 0 || p.type == 4 || CloseRequested) return -1;
  // The index counts all records of the store, the start included, so it can be handed to
  // WriteLinePointRecord as it is.
  return FindNearestLinePoint(LineStoreRecords(), p.x, p.y, found);
}

}  // namespace

void DrawLinePointMarkers() {
  SetDrawColorAndMode(kCopyMode, kLineInputMarkerColour);
  for (const TVectorRecord& r : LineStoreRecords()) DrawPointMarker(2, r.x, r.y);
}

// Compares distances in x and y alone; z plays no part. Start records are skipped, because they
// mark the line and are not points of it. The search begins at kFarAway, so a point at that
// distance or beyond is not taken.
int32_t FindNearestLinePoint(const std::vector<TVectorRecord>& records, float x, float y, TVectorRecord& found) {
  found = TVectorRecord{kRecContourStart, 0, 0, 0};
  int32_t index = 0;
  double best = kFarAway;
  for (size_t i = 0; i < records.size(); ++i) {
    const TVectorRecord& r = records[i];
    if (r.type != kRecLinePoint && r.type != kRec3DPoint) continue;
    const double d = std::hypot(double(r.x) - x, double(r.y) - y);
    if (d < best) {
      best = d;
      found = r;
      index = int32_t(i);
    }
  }
  return index;
}

void DrawLinePointMarker(const TVectorRecord& record, int colour) {
  SetDrawColorAndMode(kCopyMode, colour);
  DrawPointMarker(7, record.x, record.y);
  // The small marker is drawn over the large one, so the point keeps its usual mark inside the
  // highlight.
  if (colour == kHighlightColour) {
    SetDrawColorAndMode(kCopyMode, kLineInputMarkerColour);
    DrawPointMarker(2, record.x, record.y);
  }
}

// Rewrites the whole store with one record exchanged. An index outside the records, which includes
// a store that could not be read, returns false and writes nothing.
bool WriteLinePointRecord(const TVectorRecord& record, int32_t index) {
  std::vector<TVectorRecord> records = LineStoreRecords();
  if (index < 0 || size_t(index) >= records.size()) return false;
  records[size_t(index)] = record;
  return WriteVectorRecords(kVectorStoreName, records.data(), records.size(), false);
}

namespace {

void DrawMoveBand(const std::vector<TVectorRecord>& records, int32_t index, float x, float y) {
  const size_t i = size_t(index);
  // At either end of the records the point stands in for its missing neighbour, so that part of
  // the band runs to its old place. The band is drawn in xor like the rubber band and goes away
  // with a second call.
  const TVectorRecord& before = records[i > 0 ? i - 1 : i];
  const TVectorRecord& after = records[i + 1 < records.size() ? i + 1 : i];
  SetDrawColorAndMode(kXorMode, kRubberBandColour);
  MoveToWorldPoint(before.x, before.y);
  LineToWorldPoint(x, y);
  LineToWorldPoint(after.x, after.y);
  SetRopCopy();
}

// Lets the point follow the cursor until a click or typed coordinates settle it. The records are
// read once at the beginning and written back whole at the end.
void MovePointInteractively(TLinePointTools& tools, int32_t index) {
  std::vector<TVectorRecord> records = LineStoreRecords();
  if (index < 0 || size_t(index) >= records.size()) return;
  WaitForMouseRelease();
  std::string text;
  ButtonResult = 0;
  float shownX = CursorPoint.x, shownY = CursorPoint.y;
  DrawMoveBand(records, index, shownX, shownY);
  while (ButtonResult == 0 && !CloseRequested) {
    // A press on the menus ends the wait as the right button does: no point.
    EditPointPromptLine(text);
    if (CursorPoint.x != shownX || CursorPoint.y != shownY) {
      DrawMoveBand(records, index, shownX, shownY);
      shownX = CursorPoint.x;
      shownY = CursorPoint.y;
      DrawMoveBand(records, index, shownX, shownY);
    }
  }
  // Taken off before the returns below, so that a cancelled move leaves no band behind.
  DrawMoveBand(records, index, shownX, shownY);
  WaitForMouseRelease();
  // The line's edit holds the screen: a press on the menus only ended the
  // wait and is not kept for them.
  PendingMenuClick.pending = false;
  // Esc, a right click or closing the program leave the point where it was.
  if (ButtonResult == 4 || CloseRequested) return;
  TVectorRecord moved = records[size_t(index)];
  TCoordinateList typed;
  int count = 0;
  // Typed coordinates go before the cursor, but it takes at least two values; with fewer the
  // cursor's place is used.
  if (!text.empty() && ParseCoordinateList(text, typed, 0, count) >= 2) {
    moved.x = CoordinateListValue(typed, 1);
    moved.y = CoordinateListValue(typed, 2);
  } else {
    moved.x = CursorPoint.x;
    moved.y = CursorPoint.y;
  }
  const TVectorRecord& was = records[size_t(index)];
  // A point that was hardly moved is not written, and tools.modified stays as it was.
  if (std::hypot(double(moved.x) - was.x, double(moved.y) - was.y) < kLinePointMinDistance) return;
  records[size_t(index)] = moved;
  // The start record lies on the first point and has to move with it. Its z is left alone, because
  // it codes the object number.
  if (index == 1) {
    records[0].x = moved.x;
    records[0].y = moved.y;
  }
  if (WriteVectorRecords(kVectorStoreName, records.data(), records.size(), false)) tools.modified = true;
}

}  // namespace

void MoveLinePoints(TLinePointTools& tools) {
  for (;;) {
    TVectorRecord found;
    const int32_t index = PickLinePoint(GetMessageText(kMsgMovePoint, -39), found);
    if (index < 0) return;
    DrawLinePointMarker(found, kHighlightColour);
    MovePointInteractively(tools, index);
  }
}

namespace {

void DrawScrollBox(int x, int y, float z) {
  SetDrawColorAndMode(kCopyMode, 14);
  SetFillBrush(0, 14);
  FillScreenRect(x, y, x + kScrollBoxWidth, y + kScrollBoxHeight);
  DrawBevelFrame(x, y, x + kScrollBoxWidth, y + kScrollBoxHeight);
  SetPenColor(274);
  DrawScreenText(x + 8, y + 2, ZGaugeText(z));
}

// Shows the point's z in a box beside it and changes it with the scroll bar. The point comes as a
// copy, and the store is written once, when the scrolling has ended.
void ScrollOnePointZ(TLinePointTools& tools, TVectorRecord point, int32_t index) {
  DrawLinePointMarker(point, kHighlightColour);
  int16_t sx = 0, sy = 0;
  WorldToScreen(point.x, point.y, sx, sy);
  // The box goes above the point unless it would cross the top edge. With the top at 40, a point
  // at 100 puts it at 80 and a point at 50 puts it below, at 54.
  const int x = sx + 3, y = sy - 16 < DrawingArea.y1 ? sy + 4 : sy - 20;
  TBitmapHandle saved{};
  bool shown = false;
  HideMouseCursor(shown);
  SaveScreenRectBitmap(x, y, x + kScrollBoxWidth + 1, y + kScrollBoxHeight + 1, saved);
  const float before = point.z;
  float z = point.z;
  DrawScrollBox(x, y, z);
  ShowMouseCursorAgain(shown);
  WaitForMouseRelease();
  ClearKeyBuffer();
  for (;;) {
    ButtonResult = 0;
    PollMouseCursor();
    ScrollByWheelAndPageKeys();
    // Uses the same remembered scroll position as ZAkt, but z is not held to the settings' limits
    // here.
    if (tools.zStep > 0 && ScrollStepZ(LineInput.scrollRemembered, ScrollPosition, z, tools.zStep)) {
      HideMouseCursor(shown);
      DrawScrollBox(x, y, z);
      ShowMouseCursorAgain(shown);
    }
    // Each of these ways out keeps the z reached; there is no cancel.
    if (MouseButtonState != 0 || ButtonResult != 0 || CursorKeyCode == kScrollEndKey || CloseRequested) break;
  }
  HideMouseCursor(shown);
  RestoreScreenRectBitmap(x, y, saved);
  ShowMouseCursorAgain(shown);
  WaitForMouseRelease();
  // An unchanged z causes no write and does not mark the line as modified.
  if (z != before && std::isfinite(z)) {
    point.z = z;
    if (WriteLinePointRecord(point, index)) tools.modified = true;
  }
  DrawLinePointMarker(point, kHighlightColour);
}

}  // namespace

void ScrollLinePointZ(TLinePointTools& tools) {
  // Done once before the loop; from point to point the bar stays where it is, and the remembered
  // position keeps the next z from jumping.
  ResetScrollForZ();
  for (;;) {
    TVectorRecord found;
    const int32_t index = PickLinePoint(GetMessageText(kMsgScrollPoint, -39), found);
    if (index < 0) return;
    ScrollOnePointZ(tools, found, index);
  }
}

void EnterLinePointZ(TLinePointTools& tools) {
  for (;;) {
    TVectorRecord found;
    const int32_t index =
        PickLinePoint(GetMessageText(kMsgLineNextPoint, -39) + " " + GetMessageText(kMsgPointForZ, -39), found);
    if (index < 0) return;
    int32_t sx = 0, sy = 0;
    WorldToScreenLong(found.x, found.y, sx, sy);
    if (sx < -32766 && sy < -32766) continue;  // off the screen
    DrawLinePointMarker(found, kHighlightColour);
    ShowInputPrompt(GetMessageText(kMsgPointZ, -39));
    // Character cells are 8 pixels wide, so a point at 200 gives column 26.
    const int column = std::max(sx, int32_t(0)) / 8 + 1;
    const int drawingHeight = DrawingArea.y2 - DrawingArea.y1;
    // The popup opens 80 pixels, or five rows, above the point: 300 gives 220 / 16 = row 13. The
    // clamp keeps it inside the drawing area near the upper and lower edge.
    const int row = std::clamp(int(sy) - 80, 0, std::max(drawingHeight - 32, 0)) / 16;
    const float stored = found.z;  // a copy: the packed record gives no aligned float
    // The popup has to start inside its own limits, so a stored z beyond them is clamped and one
    // that is not finite becomes 0.
    float z = std::isfinite(stored) ? std::clamp(stored, -kPointZLimit, kPointZLimit) : 0.0f;
    uint8_t exitCode = 0;
    RunSpinValuePopup(GetMessageText(kMsgPointZ, -39), column, row, false, z, -kPointZLimit, kPointZLimit,
                      tools.zStep, 3, exitCode);
    if (exitCode == kSpinPicksHeight) {
      // Picking starts again from the stored z and not from the value in the popup, so if the pick
      // leaves z alone nothing is written.
      z = found.z;
      PickReliefHeight(false, z);
    } else if (exitCode == 3) {
      // Cancelling drops this value and goes back to picking a point; the tool itself ends when no
      // point is picked.
      continue;
    }
    if (z != found.z && std::isfinite(z)) {
      found.z = z;
      if (WriteLinePointRecord(found, index)) tools.modified = true;
    }
  }
}

// The table gets the points without the start records. Afterwards they are put back in the same
// order, so the n-th point of the table belongs to the n-th point record of the store, and the
// record types stay as they are.
void EditLinePointTable(TLinePointTools& tools) {
  std::vector<TVectorRecord> records = LineStoreRecords();
  std::vector<TVectorRecord> points;
  for (const TVectorRecord& r : records)
    if (r.type == kRecLinePoint || r.type == kRec3DPoint) points.push_back(r);
  if (!RunPointTableEditor(GetMessageText(kMsgPointTableTitle, -39), points)) return;
  size_t k = 0;
  for (TVectorRecord& r : records)
    if ((r.type == kRecLinePoint || r.type == kRec3DPoint) && k < points.size()) {
      r.x = points[k].x;
      r.y = points[k].y;
      r.z = points[k].z;
      ++k;
    }
  if (WriteVectorRecords(kVectorStoreName, records.data(), records.size(), false)) tools.modified = true;
}

// --- the point table ----------------------------------------------------------------------------------------

void StepPointTable(TPointTableCursor& c, int code, int32_t count) {
  // Moves the cursor by the exit code of the field editor or by the code of a scroll arrow, then
  // scrolls the table to keep it visible. The cursor stops at both ends. With no points last is 0,
  // so the index does not become negative.
  const int32_t last = std::max(count - 1, int32_t(0));
  switch (code) {
    case 2:
    case 121:
      // Runs through the fields like text: after Z comes X of the next point, and code 122 goes
      // the same way back. At the last field of the last point it stays.
      if (c.field < kPointTableFields - 1) {
        ++c.field;
      } else if (c.point < last) {
        ++c.point;
        c.field = 0;
      }
      break;
    case 122:
      if (c.field > 0) {
        --c.field;
      } else if (c.point > 0) {
        --c.point;
        c.field = kPointTableFields - 1;
      }
      break;
    case 5: c.point = std::min(c.point + 1, last); break;
    case 4: c.point = std::max(c.point - 1, int32_t(0)); break;
    case 6: c.point = std::min(c.point + kPointTableRows, last); break;
    case 7: c.point = std::max(c.point - kPointTableRows, int32_t(0)); break;
    default: break;
  }
  // Past the visible rows the table scrolls by one row, or by a page when
  // the move was one.
  const bool page = code == 6 || code == 7;
  // If the table had 10 rows with top 0, a step to point 10 would give top 1, while a page from
  // point 3 to 13 would give top 10 and keep the cursor in the same row.
  if (c.point >= c.top + kPointTableRows) c.top = page ? c.top + kPointTableRows : c.point - kPointTableRows + 1;
  if (c.point < c.top) c.top = page ? std::max(c.top - kPointTableRows, int32_t(0)) : c.point;
  // Catches a cursor that was already outside the visible rows when it came in.
  if (c.point < c.top || c.point >= c.top + kPointTableRows) c.top = c.point;
}

namespace {

constexpr int kTableColumns = 47, kTableFrameRows = 14, kTableLeftInset = 53, kTableTopRow = 4;
// Counted from the layout's left column, with the value 4 cells after its caption. The drawing,
// the edit field and the click test share these numbers, so a shifted column stays in step; the
// row label takes the cells 1 to 6 before them.
constexpr int kTableFieldColumns[kPointTableFields] = {8, 22, 36};
constexpr float kTableValueLimit = 9999.999f;
constexpr int kTableScrollBarWidth = 17;

struct TPointTableLayout {
  int column = 0;  // character column of the frame's left edge
  int firstRow = 0;  // character row of the first table row
  // The boxes begin with flag 0, which InBox refuses. In a table without a scroll bar the arrows
  // stay like that and cannot be hit.
  TBox cancel{}, ok{}, arrows[4]{};  // arrows: page up, up, down, page down
};

std::string PointTableLabel(int32_t index) {
  // The remainder keeps the number to four digits, since the count of leading zeros, 4 - size, is
  // unsigned and would become huge with five. Index 7 gives "#0007:" and 12345 gives "#2345:".
  std::string digits = std::to_string(index % 10000);
  return "#" + std::string(4 - digits.size(), '0') + digits + ":";
}

// Copies: the packed records give no aligned floats to point at.
float GetPointTableValue(const TVectorRecord& r, int field) {
  assert(field >= 0 && field < kPointTableFields);
  return field == 0 ? r.x : field == 1 ? r.y : r.z;
}

void SetPointTableValue(TVectorRecord& r, int field, float v) {
  assert(field >= 0 && field < kPointTableFields);
  if (field == 0) r.x = v;
  else if (field == 1) r.y = v;
  else r.z = v;
}

void DrawPointTableRows(const TPointTableLayout& l, const std::vector<TVectorRecord>& points, int32_t top) {
  static const char* const kLabels[kPointTableFields] = {"X =", "Y =", "Z ="};
  for (int k = 0; k < kPointTableRows; ++k) {
    const int row = l.firstRow + k;
    const int32_t i = top + k;
    std::string line(size_t(kTableColumns - 2), ' ');
    // The blank line wipes what the row showed before. Rows beyond the last point are left blank,
    // which matters when a page goes past the end.
    DrawPlainCellButton(l.column + 1, row, line, 0, 260);
    if (i >= int32_t(points.size())) continue;
    DrawPlainCellButton(l.column + 1, row, PointTableLabel(i), 0, 260);
    for (int f = 0; f < kPointTableFields; ++f) {
      DrawPlainCellButton(l.column + kTableFieldColumns[f], row, kLabels[f], 0, 260);
      DrawPlainCellButton(l.column + kTableFieldColumns[f] + 4, row,
                          FormatRealText(9, 3, GetPointTableValue(points[size_t(i)], f)), 0, 260);
    }
  }
}

bool InBox(const TBox& b, int x, int y) { return b.flag == 1 && x >= b.x1 && x <= b.x2 && y >= b.y1 && y <= b.y2; }

}  // namespace

// Edits a copy and hands it back on confirmation, so false means that points is unchanged. An
// empty list returns at once without opening the table.
bool RunPointTableEditor(const std::string& title, std::vector<TVectorRecord>& points) {
  if (points.empty()) return false;
  std::vector<TVectorRecord> edited = points;
  const int32_t count = int32_t(edited.size());
  TPointTableLayout l;
  l.column = std::max(DrawingArea.x2 / 8 - kTableLeftInset, 0);
  l.firstRow = kTableTopRow + 3;
  // The scroll bar appears once there are as many points as rows.
  const bool scrollBar = count > kPointTableRows - 1;
  TPopupFrame frame{};
  frame.left = int16_t(8 * l.column);
  frame.top = int16_t(16 * kTableTopRow);
  frame.right = int16_t(frame.left + 8 * kTableColumns + 32 + (scrollBar ? kTableScrollBarWidth : 0));
  frame.bottom = int16_t(frame.top + 16 * kTableFrameRows - 1);
  OpenPopupFrame(frame);
  DrawGreyDialogPanel(frame.left, frame.top, frame.right, title, frame.bottom);
  const int buttonsRight = frame.right - (scrollBar ? kTableScrollBarWidth : 0);
  // The buttons are placed from the right edge, less the scroll bar where there is one, and cancel
  // is placed from OK.
  l.ok = TBox{1, int16_t(buttonsRight - 26), int16_t(frame.top + 4), int16_t(buttonsRight - 4), int16_t(frame.top + 26)};
  l.cancel = TBox{1, int16_t(l.ok.x1 - 22 - 22), l.ok.y1, int16_t(l.ok.x1 - 22), l.ok.y2};
  SetPenColor(261);
  DrawBevelFrame(l.cancel.x1, l.cancel.y1, l.cancel.x2, l.cancel.y2);
  DrawScreenText(l.cancel.x1 + 2, l.cancel.y1 + 4, "Abbruch");
  DrawBevelFrame(l.ok.x1, l.ok.y1, l.ok.x2, l.ok.y2);
  DrawScreenText(l.ok.x1 + 4, l.ok.y1 + 4, "OK");
  if (scrollBar) {
    const int x1 = frame.right - kTableScrollBarWidth + 1, x2 = frame.right - 1;
    // The four arrows share the height of the visible rows, a quarter for each.
    const int y1 = 16 * l.firstRow, h = 16 * kPointTableRows / 4;
    for (int a = 0; a < 4; ++a) {
      l.arrows[a] = TBox{1, int16_t(x1), int16_t(y1 + a * h), int16_t(x2), int16_t(y1 + (a + 1) * h - 1)};
      SetFillBrush(0, 260);
      FillScreenRect(x1, y1 + a * h, x2, y1 + (a + 1) * h - 1);
      DrawBevelFrame(x1, y1 + a * h, x2, y1 + (a + 1) * h - 1);
    }
  }
  TPointTableCursor c;
  // No valid top, so the first pass draws the rows; later passes draw them again when the table
  // has scrolled.
  int32_t shownTop = -1;
  bool confirmed = false;
  for (;;) {
    if (shownTop != c.top) {
      DrawPointTableRows(l, edited, c.top);
      shownTop = c.top;
    }
    const int row = l.firstRow + (c.point - c.top);
    uint8_t exitCode = 0;
    // Edited in a local copy that is stored after the field has been left.
    float v = GetPointTableValue(edited[size_t(c.point)], c.field);
    EditRealField(v, l.column + kTableFieldColumns[c.field] + 4, row, kTableValueLimit, -kTableValueLimit, 3,
                  exitCode);
    // A field left with the cancel code keeps its value.
    if (exitCode != 3) SetPointTableValue(edited[size_t(c.point)], c.field, v);
    if (CloseRequested) break;
    // Exit code 2 stands for a click when the button is down; otherwise it goes on to
    // StepPointTable as a move to the next field.
    if (exitCode == 2 && GetMouseButtonState() == 2) {
      // Noted before the wait for the release, during which the mouse can move off the place that
      // was clicked.
      const int mx = MouseX, my = MouseY;
      WaitForMouseRelease();
      if (InBox(l.ok, mx, my)) {
        confirmed = true;
        break;
      }
      if (InBox(l.cancel, mx, my)) break;
      // In the order of the arrows: page up, up, down, page down, in the codes that StepPointTable
      // takes.
      static const int kArrowCodes[4] = {7, 4, 5, 6};
      bool handled = false;
      for (int a = 0; a < 4 && !handled; ++a)
        if (InBox(l.arrows[a], mx, my)) {
          StepPointTable(c, kArrowCodes[a], count);
          handled = true;
        }
      if (handled) continue;
      // With the first row at character row 7, a click at y = 150 lies in row 9 and hits the third
      // table row.
      const int clickedRow = my / 16 - l.firstRow;
      const int clickedColumn = mx / 8 - l.column;
      if (clickedRow >= 0 && clickedRow < kPointTableRows && c.top + clickedRow < count) {
        // Goes from right to left, so the first column that begins at or before the click is the
        // field: cell 25 is past 22 but not 36 and gives Y.
        for (int f = kPointTableFields - 1; f >= 0; --f)
          if (clickedColumn >= kTableFieldColumns[f]) {
            c.point = c.top + clickedRow;
            c.field = f;
            handled = true;
            break;
          }
      }
      if (handled) continue;
    }
    if (exitCode == 3) break;
    if (exitCode == 8) {
      confirmed = true;
      break;
    }
    StepPointTable(c, exitCode, count);
  }
  ClosePopupFrame(frame);
  // This is where the caller's points change; the other ways out of the loop drop the copy.
  if (confirmed) points = edited;
  return confirmed;
}

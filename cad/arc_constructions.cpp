// Arc constructions; see arc_constructions.h.
#include "cad/arc_constructions.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cad/arc_builder.h"
#include "cad/construction_frame.h"
#include "cad/radius_height_dialog.h"
#include "frame/checked_files.h"
#include "frame/main_window.h"
#include "frame/math_constants.h"
#include "frame/messages.h"
#include "frame/window_draw.h"
#include "model/arcs_to_points.h"
#include "model/geometry_2d.h"
#include "ui/line_editor.h"
#include "ui/popup_list.h"
#include "ui/prompt_strip.h"
#include "view/character_cells.h"
#include "view/cursor_tracking.h"
#include "view/screen_scheme.h"
#include "view/view_transform.h"

namespace {

// The popups open this much above the mouse.
constexpr int16_t kKeyboardPictureWidth = 65;
constexpr int16_t kKeyboardPictureHeight = 42;
// Passed negated to GetMessageText for the captions of the arc kind popup.
constexpr size_t kShortCaption = 19;
// Top-bar refresh of the moving previews: every 0.2 s at most.
constexpr int kTopBarHundredths = 20;
constexpr int kCentrePointMarker = 2;
// Arc by height: the height must stay this far below the radius.
constexpr double kTypedHeightLimit = 0.01;
// With a radius of 10 the dialog takes heights below 9.9999, typed entry only those below 9.99.
constexpr double kDialogHeightLimit = 0.0001;
// Guards of the tangent arc against parallel lines.
constexpr double kSlopeGuard = 0.0001;
// Smallest difference allowed between the slopes of the two lines whose crossing is the centre.
constexpr double kCrossingGuard = 0.00001;

// kDegree is one degree in radians, so dividing by it gives degrees.
std::string Degrees(double radians) { return FormatThreeDecimals(radians / kDegree); }

bool FiniteArc(const TArcValues& arc) {
  return std::isfinite(arc.sweep) && std::isfinite(arc.startAngle) && std::isfinite(arc.radius);
}

// Point 0 of the buffer: the last point as a contour start.
void StartBufferAtLastPoint() {
  TConstructionState& s = Construction;
  s.pointBuffer[0] = TPointRecord{kRecContourStart, s.lastPoint.x, s.lastPoint.y};
  s.bufferCount = 1;
}

// The buffer drawn in xor: draws a preview or takes it away again.
void XorPointBuffer() { ErasePointBuffer(); }

// Points per radian grow with the radius, so the spacing along the curve stays about even until
// the sampling limits take hold. This only fills the buffer; showing it is a separate xor step.
void BuildPreview(const TArcValues& arc) {
  const double f = std::fabs(arc.radius) * Construction.previewFactor;
  BuildArcPoints(kArcPreviewForm, f, arc.sweep, arc.startAngle, arc.radius, arc.radius);
}

void ShowArcValues(const TArcValues& arc) {
  ShowTopBarText("R=" + FormatThreeDecimals(arc.radius) + " AW=" + Degrees(arc.startAngle) + " WL=" + Degrees(arc.sweep));
}

TVectorRecord AsVector(const TPointRecord& p) { return TVectorRecord{p.type, p.x, p.y, 0.0f}; }

// The last two records of the target file (fewer when it is shorter).
std::vector<TVectorRecord> ReadLastTwoRecords() {
  std::vector<TVectorRecord> out;
  const int32_t count = CountTargetRecords();
  // With 5 records reading starts at 3 and takes two; with a single record it starts at 0 and
  // takes one.
  const int32_t first = std::max<int32_t>(0, count - 2);
  ReadTargetRecords(first, count - first, out);
  return out;
}

// The second control point is allowed because a Bezier curve leaves its end along the line from
// that point to the end, which is the direction a tangent arc has to continue.
bool TangentStartTypeAllowed(uint8_t t) {
  return t == kRecEmpty || t == kRecLinePoint || t == kRecContourStart || t == kRec3DPoint ||
         t == kRecBezierControl2 || t == kRecBezierEnd;
}

// Stricter than the check of the record before it: the arc starts here, so an empty record or a
// control point will not do.
bool TangentEndTypeAllowed(uint8_t t) {
  return t == kRecLinePoint || t == kRecContourStart || t == kRec3DPoint || t == kRecBezierEnd;
}

// A straight line from the last point, written and drawn in the layer colour.
void WriteStraightLine(const TPointRecord& to) {
  // The type is forced to a line point whatever type the given point carries, and lastPoint moves
  // along, so calls can be chained.
  TConstructionState& s = Construction;
  const TPointRecord p{kRecLinePoint, to.x, to.y};
  WriteAndDrawPoint(p, s.layerColour);
  s.lastPoint = p;
}

// Returns whether anything was redrawn, which the caller uses to refresh the top bar only after a
// change.
bool PreviewTwoPointArc(TArcPreview& preview, const TPointRecord& p) {
  if (preview.drawn && !PointsDiffer(p, preview.end)) return false;
  // The old curve must go before the buffer is refilled, as its points are needed to erase it.
  if (preview.drawn) XorPointBuffer();
  preview.end = p;
  StartBufferAtLastPoint();
  ComputeArcThroughTwoPoints(Construction.lastPoint, p, preview.kind, preview.arc.radius, preview.arc,
                             preview.chordTooLong);
  BuildPreview(preview.arc);
  XorPointBuffer();
  preview.drawn = true;
  return true;
}

void ShowTwoPointValues(const TArcPreview& preview) {
  const TConstructionState& s = Construction;
  const TArcValues& arc = preview.arc;
  // The centre is worked back from the start point in the same way as in sampling, so the text
  // matches the curve on the screen.
  const double cx = s.lastPoint.x - arc.radius * std::cos(arc.startAngle);
  const double cy = s.lastPoint.y - arc.radius * std::sin(arc.startAngle);
  const std::string centre = "mx=" + FormatThreeDecimals(cx) + " my=" + FormatThreeDecimals(cy);
  if (preview.chordTooLong) {
    ShowTopBarText(ConstructionPrompt(kMsgArcNotPossible) + "   " + centre);
  } else {
    // The end angle is simply start plus sweep and is not brought back into one turn: 350 and 40
    // degrees show 390.
    ShowTopBarText(centre + " AW=" + Degrees(arc.startAngle) + " EW=" + Degrees(arc.startAngle + arc.sweep) +
                   " WL=" + Degrees(arc.sweep));
  }
}

// The help array belongs to the caller, who declares it beside the list and keeps both until the
// popup has closed.
void PlaceArcPopup(TPopupList& list, int16_t title, std::string (&help)[kPopupHelpLines]) {
  list.x = MouseX;
  list.y = int16_t(MouseY - kPopupLiftAboveMouse);
  list.title = ConstructionPrompt(title);
  list.pictureName = "Tastatur";
  list.pictureWidth = kKeyboardPictureWidth;
  list.pictureHeight = kKeyboardPictureHeight;
  help[0] = ConstructionPrompt(kMsgArcHelp1);
  help[1] = ConstructionPrompt(kMsgArcHelp2);
  list.helpLines = help;
  list.result = 1;
}

}  // namespace

// --- geometry ------------------------------------------------------------------------------------

bool ComputeTangentArc(const TPointRecord& a, const TPointRecord& b, const TPointRecord& c, TArcValues& arc) {
  // The centre is where the normal to a-b at b crosses the perpendicular bisector of b-c. For a
  // (0, 0), b (0, 2), c (2, 4) the slopes are k = 0 and t = -1, which gives centre (2, 2) and
  // radius 2. The arc runs from pi to pi/2 with a sweep of -pi/2.
  arc = TArcValues{};
  double divisor = double(b.y) - a.y;
  // A level segment has an upright normal without a finite slope. The guard makes it very steep
  // instead: from (0, 0) to (10, 0) k becomes -100000.
  if (std::fabs(divisor) < kSlopeGuard) divisor = kSlopeGuard;
  const double k = (double(a.x) - b.x) / divisor;
  const double m = b.y - k * b.x;
  double dy = double(c.y) - b.y;
  // The same guard for the bisector, when c lies level with b.
  if (std::fabs(dy) < kSlopeGuard) dy = kSlopeGuard;
  const double dx = double(c.x) - b.x;
  const double t = -dx / dy;
  const double mx = b.x + dx / 2.0, my = b.y + dy / 2.0;
  double crossing = k - t;
  // Parallel lines mean that c continues the segment straight on. For a (0, 0), b (0, 2), c (0, 4)
  // the centre lands at x = 100000, and the arc is all but a straight line.
  if (std::fabs(crossing) < kCrossingGuard) crossing = kCrossingGuard;
  const double cx = (my - t * mx - m) / crossing;
  const double cy = m + k * cx;
  const double radius = std::hypot(double(b.x) - cx, double(b.y) - cy);
  // The arc was zeroed at the top, so a caller that goes on after this failure holds a sweep and
  // radius of 0, which WriteArc does not write.
  if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(radius)) return false;
  const double start = ComputePointAngleOnCircle(b.x, b.y, cx, cy, radius);
  const double end = ComputePointAngleOnCircle(c.x, c.y, cx, cy, radius);
  // Cross product of the segment and the direction to c: positive when c lies left of a-b, where
  // the arc must turn counterclockwise. Points on the line itself count as right.
  const double side = double(c.x) * (double(a.y) - b.y) - double(c.y) * (double(a.x) - b.x) + double(b.y) * a.x -
                      double(a.y) * b.x;
  // Adding or taking a turn first forces the sign that the side asks for; the two lines below
  // bring the result back within one turn.
  double sweep = side > 0 ? end - start + kTwoPi : end - start - kTwoPi;
  if (sweep > kTwoPi) sweep -= kTwoPi;
  if (sweep < -kTwoPi) sweep += kTwoPi;
  arc = TArcValues{sweep, start, radius};
  return FiniteArc(arc);
}

// Two points and a radius allow four arcs. Kinds 2 and 4 put the centre on the other side of the
// chord than 1 and 3; kinds 1 and 2 run clockwise, 3 and 4 counterclockwise.
void ComputeArcThroughTwoPoints(const TPointRecord& p1, const TPointRecord& p2, int kind, double radius,
                                TArcValues& arc, bool& chordTooLong) {
  const double mx = (double(p1.x) + p2.x) / 2.0, my = (double(p1.y) + p2.y) / 2.0;
  const double dx = p2.x - mx, dy = p2.y - my;
  double s2 = dx * dx + dy * dy;
  const double r2 = radius * radius;
  chordTooLong = s2 > r2;
  // Points farther apart than the diameter have no such circle. The centre then falls on the
  // middle of the chord, so the preview still has something to show, and the flag tells the
  // caller.
  if (chordTooLong) s2 = r2;
  // Distance from the chord to the centre by Pythagoras: for a chord of 6 and a radius of 5, s2 is
  // 9 and o is 4.
  double o = std::sqrt(std::max(0.0, r2 - s2));
  if (kind == 2 || kind == 4) o = -o;
  double ox = 0.0, oy = 0.0;
  ComputeNormalOffset(mx, my, p2.x, p2.y, o, ox, oy);
  const double cx = mx + ox, cy = my + oy;
  const double start = ComputePointAngleOnCircle(p1.x, p1.y, cx, cy, radius);
  const double end = ComputePointAngleOnCircle(p2.x, p2.y, cx, cy, radius);
  double sweep = end - start;
  // A difference of the wrong sign is replaced by the rest of the turn: pi/2 becomes -3pi/2 for
  // kinds 1 and 2. A difference of 0 stays 0.
  if ((kind == 1 || kind == 2) && sweep > 0) sweep -= kTwoPi;
  if ((kind == 3 || kind == 4) && sweep < 0) sweep += kTwoPi;
  arc = TArcValues{sweep, start, radius};
}

// The height is that of the arc over its chord, and its sign picks the side. The chord is level
// and runs from left to right. Radius 5 and height 2 give d = 3, half chord c = 4 and half angle b
// = 53.13 degrees, so the arc starts at 216.87 and sweeps 106.26 degrees.
bool ComputeArcByHeight(double radius, double height, double limit, TArcValues& arc) {
  arc = TArcValues{};
  if (!std::isfinite(radius) || !std::isfinite(height)) return false;
  // This also refuses a radius of 0 or less, so the division by it further down is sound. The arc
  // always stays below a half circle.
  if (std::fabs(height) + limit >= radius) return false;
  const double d = radius - std::fabs(height);
  const double c = std::sqrt(std::max(0.0, radius * radius - d * d));
  const double g = c / radius;
  // The arc sine of g written with atan; the floor of 1e-300 prevents a division by zero should g
  // * g round to 1.
  const double b = std::atan(g / std::sqrt(std::max(1e-300, 1.0 - g * g)));
  // A height of 0 succeeds with a sweep of 0, which WriteArc then leaves unwritten.
  if (height >= 0) arc = TArcValues{2.0 * b, 3.0 * kPi / 2.0 - b, radius};
  else arc = TArcValues{-2.0 * b, kPi / 2.0 + b, radius};
  return FiniteArc(arc);
}

// The signed distance of the cursor from the start along the tangent there. Direction 1 starts at
// angle 0, where a counterclockwise arc heads up, hence dy; at 90 degrees it heads left, hence
// -dx. The other coordinate of the cursor has no effect.
double ComputeSemicircleRadius(int direction, const TPointRecord& last, const TPointRecord& cursor) {
  const double dx = double(cursor.x) - last.x, dy = double(cursor.y) - last.y;
  switch (direction) {
    case 1: return dy;
    case 2: return -dx;
    case 3: return -dy;
    default: return dx;
  }
}

// The sign of v becomes the turning direction. For direction 2 from (0, 0) with v = 3 the arc
// starts at 90 degrees about (0, -3) and ends at (0, -6).
void BuildSemicircle(int direction, double v, TArcValues& arc) {
  const int d = std::clamp(direction, 1, 4);
  arc.startAngle = (d - 1) * kPi / 2.0;
  // A v of 0 gives a half turn of radius 0, which collapses onto the start in the preview and is
  // not written.
  arc.sweep = v > 0 ? kPi : -kPi;
  arc.radius = std::fabs(v);
}

// --- previews -------------------------------------------------------------------------------------

void PreviewThreePointArc(TArcPreview& preview, const TPointRecord& p) {
  // Relies on lastPoint and preview.second staying fixed while p follows the cursor. An unchanged
  // p is skipped, which avoids flicker and leaves the arc values as they are.
  TConstructionState& s = Construction;
  if (preview.drawn && !PointsDiffer(p, preview.end)) return;
  if (preview.drawn) XorPointBuffer();
  preview.end = p;
  StartBufferAtLastPoint();
  if (PointsDiffer(p, preview.second)) {
    TVectorRecord first = AsVector(s.lastPoint);
    ComputeArcThroughThreePoints(first, AsVector(preview.second), AsVector(p), preview.arc.sweep,
                                 preview.arc.startAngle, preview.arc.radius);
    // A zero sweep or a value that is not finite stands for points that define no circle.
    if (preview.arc.sweep != 0.0 && FiniteArc(preview.arc)) {
      BuildPreview(preview.arc);
      ShowArcValues(preview.arc);
    } else {
      // Three points on one line: the line through them.
      s.pointBuffer[s.bufferCount++] = TPointRecord{kRecLinePoint, preview.second.x, preview.second.y};
      s.pointBuffer[s.bufferCount++] = TPointRecord{kRecLinePoint, p.x, p.y};
    }
  } else {
    s.pointBuffer[s.bufferCount++] = TPointRecord{kRecLinePoint, preview.second.x, preview.second.y};
    // Clears the arc of an earlier cursor position; DrawThreePointArc would otherwise find stale
    // values here.
    preview.arc = TArcValues{};
  }
  XorPointBuffer();
  preview.drawn = true;
}

// When no arc can be computed the buffer holds just the start point, so nothing visible is drawn,
// but the preview still counts as drawn for the next erase.
void PreviewTangentArc(TArcPreview& preview, const TPointRecord& p) {
  if (preview.drawn && !PointsDiffer(p, preview.end)) return;
  if (preview.drawn) XorPointBuffer();
  preview.end = p;
  StartBufferAtLastPoint();
  if (ComputeTangentArc(preview.previous, Construction.lastPoint, p, preview.arc)) {
    BuildPreview(preview.arc);
    ShowArcValues(preview.arc);
  }
  XorPointBuffer();
  preview.drawn = true;
}

// --- constructions ----------------------------------------------------------------------------------

void DrawThreePointArc(int form) {
  // Runs in two entries, first the second point with a rubber band, then the end with a live arc.
  // Both the band and the preview must be off the screen before anything is written.
  TConstructionState& s = Construction;
  s.typedText.clear();
  TPointRecord second{kRecLinePoint, 0.0f, 0.0f};
  AskConstructionPointWithBand(ConstructionPrompt(kMsgSecondArcPoint), second);
  if (s.event != kEventConfirm) {
    EraseRubberBand();
    return;
  }
  // The band from the last point to the second point is the first preview.
  TArcPreview preview;
  // The band is already on the screen in xor. Loading the same line into the buffer and marking it
  // drawn lets the first cursor move erase it like any other preview.
  preview.second = TPointRecord{kRecLinePoint, second.x, second.y};
  preview.end = preview.second;
  preview.drawn = true;
  StartBufferAtLastPoint();
  s.pointBuffer[s.bufferCount++] = preview.second;
  WaitForMouseRelease();
  s.typedText.clear();
  uint8_t menuState = 0;
  BeginEntryLoop(ConstructionPrompt(kMsgArcEndPoint), menuState);
  while (!EntryLoopStep(menuState)) PreviewThreePointArc(preview, CursorPoint);
  TPointRecord end{kRecLinePoint, 0.0f, 0.0f};
  // The resolved point can differ from the last cursor position, for instance with typed
  // coordinates, so the arc is computed once more for it before the preview is taken away.
  ResolveConstructionPoint(end);
  PreviewThreePointArc(preview, end);
  ErasePointBuffer();
  const bool onSecond = !PointsDiffer(end, preview.second);
  // Written as not greater than 0, so a radius that is not a number counts as straight too.
  const bool straight = preview.arc.sweep == 0.0 || !FiniteArc(preview.arc) || !(preview.arc.radius > 0);
  // Anything but a confirmation goes through WriteArc as well, since that is where the leftover
  // points are wiped without writing.
  if (s.event != kEventConfirm || (!onSecond && !straight)) {
    WriteArc(form, preview.arc.sweep, preview.arc.startAngle, preview.arc.radius);
    return;
  }
  // The end on the second point gives a line to it; three points on one
  // line give the lines through them.
  WriteStraightLine(preview.second);
  if (!onSecond) WriteStraightLine(end);
}

void DrawTangentArc(int form) {
  TConstructionState& s = Construction;
  // A lone start point has no segment to continue either: told as a
  // segment of the wrong kind is, not passed over without a word.
  const std::vector<TVectorRecord> tail = s.recordCount < 2 ? std::vector<TVectorRecord>() : ReadLastTwoRecords();
  if (tail.size() < 2 || !TangentStartTypeAllowed(tail[0].type) || !TangentEndTypeAllowed(tail[1].type)) {
    ShowMessageNumber(kMsgNoTangent);
    return;
  }
  const TVectorRecord& a = tail[0];
  const TVectorRecord& b = tail[1];
  // The arc is to start exactly on the last record in the file, which also fixes the point where
  // the tangent is taken.
  s.lastPoint = TPointRecord{b.type, b.x, b.y};
  TArcPreview preview;
  preview.previous = TPointRecord{a.type, a.x, a.y};
  // Shown once before the loop, so the arc is visible before the mouse moves.
  PreviewTangentArc(preview, CursorPoint);
  s.typedText.clear();
  uint8_t menuState = 0;
  BeginEntryLoop(ConstructionPrompt(kMsgEnterPoint), menuState);
  while (!EntryLoopStep(menuState)) PreviewTangentArc(preview, CursorPoint);
  TPointRecord end{kRecLinePoint, 0.0f, 0.0f};
  ResolveConstructionPoint(end);
  PreviewTangentArc(preview, end);
  ErasePointBuffer();
  WriteArc(form, preview.arc.sweep, preview.arc.startAngle, preview.arc.radius);
}

// Kind 1 takes radius, start angle and sweep, kind 2 radius, start and end angle, any other kind
// radius and height. Angles are typed in degrees.
void DrawArcByNumbers(int kind, int form) {
  TConstructionState& s = Construction;
  const int16_t prompt = kind == 1 ? kMsgArcRadiusAngles : kind == 2 ? kMsgArcRadiusStartEnd : kMsgArcRadiusHeight;
  // There is no preview, but WriteArc reads the start from point 0 of the buffer.
  StartBufferAtLastPoint();
  MoveToWorldPoint(s.lastPoint.x, s.lastPoint.y);
  s.typedText.clear();
  uint8_t menuState = 0;
  BeginEntryLoop(ConstructionPrompt(prompt), menuState);
  // The step itself handles the typing; there is nothing to redraw between steps.
  while (!EntryLoopStep(menuState)) {
  }
  if (s.event == kEventCancel) return;
  const int count = ParseTypedNumbers(0);
  TArcValues arc;
  // A confirmed entry with another count is told what the arc needs.
  const int needed = kind == 1 || kind == 2 ? 3 : 2;
  if (count != needed) {
    if (s.event == kEventConfirm) ShowMessageNumber(needed == 3 ? kMsgNeedThreeNumbers : kMsgNeedTwoNumbers);
    return;
  }
  if (kind == 1 || kind == 2) {
    arc.radius = TypedNumber(1);
    arc.startAngle = TypedNumber(2) * kDegree;
    // For kind 2 the order of the angles sets the direction: 30 and 120 give +90 degrees, 120 and
    // 30 give -90.
    arc.sweep = kind == 1 ? TypedNumber(3) * kDegree : (double(TypedNumber(3)) - TypedNumber(2)) * kDegree;
  } else {
    if (!ComputeArcByHeight(TypedNumber(1), TypedNumber(2), kTypedHeightLimit, arc)) {
      ShowMessageNumber(kMsgArcNotPossible);
      return;
    }
  }
  WriteArc(form, arc.sweep, arc.startAngle, arc.radius);
}

void DrawArcByRadiusAndHeight() {
  TConstructionState& s = Construction;
  StartBufferAtLastPoint();
  float radius = 1.0f, height = 0.5f, third = -1.0f;
  if (!AskRadiusAndHeight(radius, height, third)) {
    // The dialog replaces the entry loop that would normally set the event, so it is set by hand
    // both here and below; WriteArc writes only on a confirmation.
    s.event = kEventCancel;
    return;
  }
  s.event = kEventConfirm;
  TArcValues arc;
  if (!ComputeArcByHeight(radius, height, kDialogHeightLimit, arc)) {
    ShowMessageNumber(kMsgArcNotPossible);
    return;
  }
  WriteArc(kArcLineForm, arc.sweep, arc.startAngle, arc.radius);
}

// The position in the list is the kind number that ChooseArcKind evaluates, so captions, icons and
// that choice must keep the same order.
void FillArcKindPopup(TPopupList& list, std::string (&help)[kPopupHelpLines]) {
  InitPopupList(list);
  static const char* const kIcons[3] = {"BogRAWWl", "BogRAWEW", "BogRS"};
  for (int i = 0; i < 3; ++i) {
    list.captions[i] = GetMessageText(int16_t(496 + i), -int16_t(kShortCaption));
    list.names[i] = kIcons[i];
  }
  PlaceArcPopup(list, kMsgArcKinds, help);
}

// Items 1 to 4 are the kinds of ComputeArcThroughTwoPoints. Items 5 to 8 are half circles, and
// their captions give the start angle that BuildSemicircle uses.
void FillTwoPointArcPopup(TPopupList& list, std::string (&help)[kPopupHelpLines]) {
  InitPopupList(list);
  for (int i = 0; i < 4; ++i) {
    list.captions[i] = ConstructionPrompt(int16_t(620 + i));
    list.names[i] = "Krs2PRad" + std::to_string(i + 1);
  }
  static const char* const kDirections[4] = {"0", "90", "180", "270"};
  for (int i = 0; i < 4; ++i) {
    list.captions[4 + i] = ConstructionPrompt(kMsgHalfCircle) + " " + kDirections[i] + "\xf8";
    list.names[4 + i] = std::string("_BOGENSTART") + kDirections[i];
  }
  PlaceArcPopup(list, kMsgTwoPointKinds, help);
}

void ChooseArcKind() {
  TPopupList list;
  std::string help[kPopupHelpLines];
  FillArcKindPopup(list, help);
  ShowPopupMenu(list);
  if (list.result < 1 || list.result > 3) return;
  // The click that chose the item must not count as input to the entry that follows.
  WaitForMouseRelease();
  if (list.result == 3) DrawArcByRadiusAndHeight();
  else DrawArcByNumbers(list.result, kArcLineForm);
}

int ChooseTwoPointArcKind() {
  TPopupList list;
  std::string help[kPopupHelpLines];
  FillTwoPointArcPopup(list, help);
  ShowPopupMenu(list);
  return list.result >= 1 && list.result <= 8 ? list.result : 0;
}

void DrawTwoPointArc(int form) {
  TConstructionState& s = Construction;
  const int kind = ChooseTwoPointArcKind();
  if (kind == 0) return;
  WaitForMouseRelease();
  // Items 5 to 8 become directions 1 to 4. They need no radius, as the cursor sets it, and they
  // are written in line form whatever form was asked for.
  if (kind >= 5) {
    DrawSemicircle(kind - 4);
    return;
  }
  s.typedText.clear();
  uint8_t menuState = 0;
  BeginEntryLoop(ConstructionPrompt(kMsgArcRadius), menuState);
  while (!EntryLoopStep(menuState)) {
  }
  if (ParseTypedNumbers(1) != 1) {
    ShowMessageNumber(kMsgNeedOneRadius);
    return;
  }
  TArcPreview preview;
  preview.kind = kind;
  preview.arc.radius = std::fabs(TypedNumber(1));
  // Kept apart because each preview overwrites the whole arc; every pass starts from the typed
  // value again.
  const double radius = preview.arc.radius;
  StartBufferAtLastPoint();
  EraseMouseCursor();
  SetDrawColorAndMode(kXorMode, BandColor);
  // Drawn in xor and removed below by drawing it a second time. lastPoint must not change in
  // between, so the removal comes before WriteArc moves it.
  DrawPointMarker(kCentrePointMarker, s.lastPoint.x, s.lastPoint.y);
  WaitForMouseRelease();
  s.typedText.clear();
  BeginEntryLoop(ConstructionPrompt(kMsgTwoPointEnd), menuState);
  uint8_t stamp = 0;
  bool warned = false, pending = false;
  while (!EntryLoopStep(menuState)) {
    preview.arc.radius = radius;
    // The preview call stands first so that it runs in every pass, even while an earlier change
    // still waits for the top bar.
    pending = PreviewTwoPointArc(preview, CursorPoint) || pending;
    if (pending && CheckTimerElapsed(stamp, kTopBarHundredths)) {
      pending = false;
      // Beeps once when the end moves out of reach, and again only after it has been within reach
      // in between.
      if (preview.chordTooLong && !warned) BeepSignal(0);
      warned = preview.chordTooLong;
      ShowTwoPointValues(preview);
    }
  }
  TPointRecord end{kRecLinePoint, 0.0f, 0.0f};
  ResolveConstructionPoint(end);
  preview.arc.radius = radius;
  PreviewTwoPointArc(preview, end);
  ErasePointBuffer();
  EraseMouseCursor();
  SetDrawColorAndMode(kXorMode, BandColor);
  DrawPointMarker(kCentrePointMarker, s.lastPoint.x, s.lastPoint.y);
  WriteArc(form, preview.arc.sweep, preview.arc.startAngle, preview.arc.radius);
}

void DrawSemicircle(int direction) {
  TConstructionState& s = Construction;
  const TPointRecord last = s.lastPoint;
  StartBufferAtLastPoint();
  TArcValues arc;
  TPointRecord shown{};
  bool drawn = false, pending = false;
  uint8_t stamp = 0;
  // Captures the arc and the drawn state by reference, so the last call leaves in arc what
  // WriteArc receives. The half circle is rebuilt from the start point every time.
  auto preview = [&](const TPointRecord& p) {
    if (drawn && !PointsDiffer(p, shown)) return;
    if (drawn) XorPointBuffer();
    shown = p;
    const double v = ComputeSemicircleRadius(direction, last, p);
    BuildSemicircle(direction, v, arc);
    StartBufferAtLastPoint();
    BuildPreview(arc);
    XorPointBuffer();
    drawn = true;
    pending = true;
  };
  s.typedText.clear();
  uint8_t menuState = 0;
  BeginEntryLoop(ConstructionPrompt(kMsgEnterPoint), menuState);
  while (!EntryLoopStep(menuState)) {
    preview(CursorPoint);
    if (pending && CheckTimerElapsed(stamp, kTopBarHundredths)) {
      pending = false;
      // Shows the signed distance, not arc.radius, so a minus tells that the half circle turns
      // clockwise.
      ShowTopBarText("AW=" + Degrees(arc.startAngle) + " R=" +
                     FormatThreeDecimals(ComputeSemicircleRadius(direction, last, shown)));
    }
  }
  TPointRecord end{kRecLinePoint, 0.0f, 0.0f};
  ResolveConstructionPoint(end);
  // Brings arc and buffer to the final point, then the xor below clears the preview while its
  // points stay in the buffer for WriteArc.
  preview(end);
  ErasePointBuffer();
  // Written only when the entry was confirmed; a cancel leaves nothing.
  WriteArc(kArcLineForm, arc.sweep, arc.startAngle, arc.radius);
}

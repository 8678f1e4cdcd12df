// Circles and ellipses; see circles_ellipses.h.
#include "cad/circles_ellipses.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "cad/arc_builder.h"
#include "cad/construction_frame.h"
#include "cad/snapping.h"
#include "frame/main_window.h"
#include "frame/math_constants.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "ui/prompt_strip.h"
#include "view/character_cells.h"
#include "view/cursor_tracking.h"

namespace {

// The preview of one entry: the shape drawn in xor and the cursor point it came from.
struct TEllipsePreview {
  int kind = 0;
  TPointRecord anchor{};
  // The cursor point the current preview was computed from; PreviewFromPoint compares against it
  // to skip redraws.
  TPointRecord from{};
  TEllipseShape shape;
  // True once the shape has been drawn in xor, so that the next redraw knows there is an old one
  // to remove.
  bool drawn = false;
};

// The shape stores no centre, so it is recovered here as start.x - rx. This also holds for a
// negative rx: centre 10 with rx -3 gives start 7, and 7 + 3 is 10 again.
bool UsableShape(const TEllipseShape& shape) {
  return ArcFitsDrawing(double(shape.start.x) - shape.rx, shape.start.y, shape.rx, shape.ry);
}

void ShowShapeValues(const TEllipsePreview& p) {
  // Circles have equal radii, so one value is enough. The ellipse values keep their sign and can
  // read negative.
  if (p.kind == kCircleByCentre || p.kind == kCircleByDiameter) ShowTopBarText("R=" + FormatThreeDecimals(p.shape.rx));
  else ShowTopBarText("RX=" + FormatThreeDecimals(p.shape.rx) + " RY=" + FormatThreeDecimals(p.shape.ry));
}

// Erases the old preview and draws the shape; pointsPerMm the preview
// points per radian and millimetre of mean radius.
void RedrawPreview(TEllipsePreview& p, const TEllipseShape& shape, double pointsPerMm) {
  TConstructionState& s = Construction;
  // Drawing the same points a second time in xor removes them, so this must run before the buffer
  // is refilled with the new shape.
  if (p.drawn) ErasePointBuffer();
  p.shape = shape;
  s.pointBuffer[0] = TPointRecord{kRecContourStart, shape.start.x, shape.start.y};
  s.bufferCount = 1;
  // Ellipse radii are signed, hence the absolute values: rx 30 and ry -10 give a mean of 20, where
  // a plain sum would give 10.
  const double f = (std::fabs(shape.rx) + std::fabs(shape.ry)) / 2.0 * pointsPerMm;
  BuildArcPoints(kArcPreviewForm, f, kTwoPi, 0.0, shape.ry, shape.rx);
  ErasePointBuffer();  // xor: draws it
  p.drawn = true;
}

void PreviewFromPoint(TEllipsePreview& p, const TPointRecord& point) {
  // An unmoved cursor leaves the preview alone. The first call gets past this test because nothing
  // is drawn yet.
  if (p.drawn && !PointsDiffer(point, p.from)) return;
  p.from = point;
  TEllipseShape shape;
  ComputeEllipseShape(p.kind, p.anchor, point, shape);
  RedrawPreview(p, shape, Construction.previewFactor);
  ShowShapeValues(p);
}

// The second input of every construction, the start record and the
// ellipse; anchor: the centre or the first point.
void RunEllipseEntry(int kind, int form, const TPointRecord& anchor, int16_t prompt) {
  TConstructionState& s = Construction;
  TEllipsePreview p;
  p.kind = kind;
  p.anchor = anchor;
  // The two-point kinds begin with a zero-size shape at the anchor. This call always draws, so the
  // later erasures have a preview to remove.
  PreviewFromPoint(p, kind == kCircleByDiameter || kind == kEllipseInBox ? anchor : CursorPoint);
  s.typedText.clear();
  uint8_t menuState = 0;
  BeginEntryLoop(ConstructionPrompt(prompt), menuState);
  while (!EntryLoopStep(menuState, false)) PreviewFromPoint(p, CursorPoint);
  // A circle by centre takes its radius alone. The other kinds take two numbers: both radii for an
  // ellipse by centre, the second point's x and y for the two-point kinds.
  const int expected = kind == kCircleByCentre ? 1 : 2;
  if (s.event != kEventCancel && ParseTypedNumbers(expected) == expected) {
    TEllipseShape shape;
    ComputeTypedEllipseShape(kind, anchor, TypedNumber(1), expected == 2 ? TypedNumber(2) : 0.0, shape);
    RedrawPreview(p, shape, ArcResolutionWord);
  } else {
    TPointRecord point{kRecLinePoint, 0.0f, 0.0f};
    TakeCursorPoint(point);
    PreviewFromPoint(p, point);
  }
  // Removes the last preview in xor; both branches above leave one drawn.
  ErasePointBuffer();
  if (s.event == kEventConfirm && !UsableShape(p.shape)) {
    // A flat circle or ellipse would be a lone start record.
    s.bufferCount = 0;
    ShowMessageNumber(kMsgZeroRadius);
    return;
  }
  if (s.event == kEventConfirm) {
    const TPointRecord start{kRecContourStart, p.shape.start.x, p.shape.start.y};
    WriteConstructionPoint(start);
    // The start is the contour start of the run: the last point closes exactly on it.
    s.contourStart = start;
    // Counted after the write, so that the index is that of the start record: 7 records now give
    // index 6.
    s.startIndex = CountTargetRecords() - 1;
    s.lastPoint = start;
    s.pointBuffer[0] = start;
  }
  WriteFullEllipse(form, p.shape.ry, p.shape.rx);
}

// The centre asked first; false when that entry was cancelled.
bool AskCentreFirst(TPointRecord& centre) {
  TConstructionState& s = Construction;
  s.typedText.clear();
  AskConstructionPoint(ConstructionPrompt(kMsgEnterPoint), centre);
  if (s.event == kEventCancel || s.event == kEventNone) return false;
  s.lastPoint = TPointRecord{s.lastPoint.type, centre.x, centre.y};
  // Keeps the press that set the centre from being taken as the second input too.
  WaitForMouseRelease();
  s.typedText.clear();
  return true;
}

// The first point of the two-point constructions; false when cancelled.
bool AskFirstPoint(TPointRecord& first) {
  // Works like AskCentreFirst but leaves lastPoint unchanged, since this point is not the centre.
  TConstructionState& s = Construction;
  s.typedText.clear();
  AskConstructionPoint(ConstructionPrompt(kMsgFirstPoint), first);
  if (s.event == kEventCancel || s.event == kEventNone) return false;
  WaitForMouseRelease();
  s.typedText.clear();
  return true;
}

}  // namespace

// Circle radii come from a distance and are never negative; ellipse radii keep the sign of the
// cursor offset. In a box from (10, 10) to (4, 20), rx is -3, ry is 5 and the centre is (7, 15),
// so the start (4, 15) lies on the left side.
void ComputeEllipseShape(int kind, const TPointRecord& anchor, const TPointRecord& cursor, TEllipseShape& shape) {
  const double dx = double(cursor.x) - anchor.x, dy = double(cursor.y) - anchor.y;
  double cx = anchor.x, cy = anchor.y;
  switch (kind) {
    case kCircleByCentre:
      shape.rx = shape.ry = std::hypot(dx, dy);
      break;
    case kCircleByDiameter:
      // The centre is halfway between the points: (0, 0) and (6, 8) give radius 5, centre (3, 4)
      // and start (8, 4).
      shape.rx = shape.ry = std::hypot(dx, dy) / 2.0;
      cx += dx / 2.0;
      cy += dy / 2.0;
      break;
    case kEllipseByCentre:
      shape.rx = dx;
      shape.ry = dy;
      break;
    default:
      shape.rx = dx / 2.0;
      shape.ry = dy / 2.0;
      cx += dx / 2.0;
      cy += dy / 2.0;
      break;
  }
  shape.start = TPointRecord{kRecContourStart, float(cx + shape.rx), float(cy)};
}

// The numbers are radii for the centre kinds, but absolute coordinates of the second point
// otherwise. With anchor (10, 20), typing 5 and 3 for an ellipse by centre starts it at (15, 20).
void ComputeTypedEllipseShape(int kind, const TPointRecord& anchor, double a, double b, TEllipseShape& shape) {
  if (kind == kCircleByCentre || kind == kEllipseByCentre) {
    shape.rx = a;
    shape.ry = kind == kCircleByCentre ? a : b;
    shape.start = TPointRecord{kRecContourStart, float(anchor.x + a), anchor.y};
    return;
  }
  ComputeEllipseShape(kind, anchor, TPointRecord{kRecLinePoint, float(a), float(b)}, shape);
}

// The form is used only for the final ellipse; the preview has its own fixed form. A cancel at the
// centre returns before any preview is drawn.
void DrawCircleByCentre(int form) {
  TPointRecord centre{kRecLinePoint, 0.0f, 0.0f};
  if (!AskCentreFirst(centre)) return;
  RunEllipseEntry(kCircleByCentre, form, centre, kMsgCircleRadius);
}

void DrawCircleByDiameter(int form) {
  TPointRecord first{kRecLinePoint, 0.0f, 0.0f};
  if (!AskFirstPoint(first)) return;
  RunEllipseEntry(kCircleByDiameter, form, first, kMsgSecondPoint);
}

void DrawEllipseByCentre(int form) {
  TPointRecord centre{kRecLinePoint, 0.0f, 0.0f};
  if (!AskCentreFirst(centre)) return;
  RunEllipseEntry(kEllipseByCentre, form, centre, kMsgEllipseRadii);
}

// The two points are opposite corners in any order, as the signed radii allow the second to lie
// left of or below the first.
void DrawEllipseInBox(int form) {
  TPointRecord first{kRecLinePoint, 0.0f, 0.0f};
  if (!AskFirstPoint(first)) return;
  RunEllipseEntry(kEllipseInBox, form, first, kMsgSecondPoint);
}

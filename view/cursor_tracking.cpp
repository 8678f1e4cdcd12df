// Cursor tracking, wheel zoom and edge scrolling.
#include "view/cursor_tracking.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "frame/checked_files.h"
#include "frame/defaults.h"
#include "frame/main_window.h"
#include "frame/param_file.h"
#include "frame/program_state.h"
#include "frame/system_services.h"
#include "frame/window_draw.h"
#include "view/view_transform.h"

// Each poll takes the pointer's pixel and a waiting key, turns the pixel into the world point
// CursorPoint and leaves buttons and key codes in the globals below. PollGraphicCursor adds menu
// presses, wheel zoom, edge scrolling and the coordinate readout; PollMouseCursor only reads,
// snaps and moves the cross-hair. Zooming and scrolling refit the view around CursorPoint and then
// put the pointer where that point now lies. CursorX and CursorY hold the position last drawn, so
// the readout must be compared with them before the cross-hair moves on.
TPointRecord CursorPoint = {0, 0.0f, 0.0f};
uint8_t ButtonResult = 0;
uint8_t CursorKeyCode = 255;
uint8_t ExtendedKeyFlag = 0;
bool CursorLeavesPlainKeys = false;
uint8_t CommandFromMenu = 0;
TInputHook* InputHook = nullptr;
void (*F9Procedure)() = nullptr;

int CoordinateBoxX() { return SidePanelLeft; }
int StatusRowTop() { return MenuBarHeight; }

namespace {
// Screen y grows downwards and world y upwards, so y is measured from the bottom edge y2. With x1
// = 0, WorldXMin = 10 and ViewScaleX = 4, pixel 20 gives x = 15.
void UpdateCursorPointFromMouse(int16_t mx, int16_t my) {
  CursorPoint.type = 0;
  CursorPoint.x = float(WorldXMin + (double(mx) - DrawingArea.x1) / ViewScaleX);
  CursorPoint.y = float(WorldYMin + (double(DrawingArea.y2) - my) / ViewScaleY);
}

// Rounds the point to the nearest grid multiple (12.6 on a grid of 5 gives 15) and writes that
// point's pixel back to mx and my, so that the cross-hair jumps with it. A grid step that is zero,
// negative or not a number leaves everything as it is.
void SnapCursorPoint(int16_t& mx, int16_t& my) {
  if (!(TrackGridX > 0) || !(TrackGridY > 0)) return;
  CursorPoint.x = float(RoundNearest(CursorPoint.x / double(TrackGridX)) * double(TrackGridX));
  CursorPoint.y = float(RoundNearest(CursorPoint.y / double(TrackGridY)) * double(TrackGridY));
  WorldToScreen(CursorPoint.x, CursorPoint.y, mx, my);
}

// Puts the system pointer on the screen point, limited to the graphic window.
void MovePointerInside(int32_t sx, int32_t sy) {
  sx = std::clamp<int32_t>(sx, DrawingArea.x1, DrawingArea.x2);
  sy = std::clamp<int32_t>(sy, DrawingArea.y1, DrawingArea.y2);
  MoveMouseTo(sx, sy);
}

void MoveCursorTo(int16_t mx, int16_t my) {
  if (mx == CursorX && my == CursorY && CursorShown) return;
  // The erase is given no position, so it comes before CursorX and CursorY change.
  if (CursorShown) EraseMouseCursor();
  CursorX = mx;
  CursorY = my;
  DrawMouseCursor(mx, my);
}

// The value texts the readout shows now. A zoom, a scroll or any other
// change of the view moves the world point under a pointer that stays put,
// so a value is drawn again when its text changes as well as when the
// pointer moves.
std::string ShownCursorXText;
std::string ShownCursorYText;

void ShowCoordinates(int16_t mx, int16_t my) {
  if (CursorMode == 4) return;
  // Kept from the start, as the erase in the x part must not decide whether the y part is drawn.
  const bool shown = CursorShown;
  if (!shown) DrawCoordinateBox(true);
  const plat::TColorRef grey = plat::Rgb(235, 235, 235);
  const int bx = CoordinateBoxX(), top = StatusRowTop();
  const TCoordinateReadout r = LayOutCoordinateReadout();
  const std::string xText = FormatCursorCoordinate(CursorPoint.x);
  const std::string yText = FormatCursorCoordinate(CursorPoint.y);
  if (mx != CursorX || !shown || xText != ShownCursorXText) {
    EraseMouseCursor();
    FillColorRect(bx + r.xValue, top + 1, bx + r.xValue + r.valueWidth - 1, top + 14, grey);
    SetPenColor(274);
    DrawTextInSetFont(bx + r.xValue, top + 4, xText);
    ShownCursorXText = xText;
  }
  if (my != CursorY || !shown || yText != ShownCursorYText) {
    EraseMouseCursor();
    FillColorRect(bx + r.yValue, top + 1, bx + r.yValue + r.valueWidth - 1, top + 14, grey);
    SetPenColor(274);
    DrawTextInSetFont(bx + r.yValue, top + 4, yText);
    ShownCursorYText = yText;
  }
  SetRopCopy();
}

// Redraw after a zoom or scroll; false when the zoom ends without moving the pointer.
bool RedrawAfterViewChange(bool scrolling) {
  // For these variants a view change ends the running loop through CloseRequested instead of
  // redrawing here; a command from a menu is left running.
  if (VariantNumber == 21 || VariantNumber == 23 || VariantNumber == 24) {
    if (!CommandFromMenu) CloseRequested = true;
    return true;
  }
  if (scrolling) {
    if (ViewRedrawHook) ViewRedrawHook();
    return true;
  }
  if (VariantNumber == 99) {
    CloseRequested = true;
    return true;
  }
  switch (ViewKind) {
    case 0: case 2: case 3: case 5: case 7: case 8: case 14: case 23:
      if (ViewRedrawHook) ViewRedrawHook();
      return true;
    // Other kinds up to 23 are not redrawn here, yet the pointer still follows its point; above 23
    // it stays where it is.
    default: return ViewKind <= 23;
  }
}

// w and h are half the view's size: point (100, 50) with w = 20 and h = 10 asks for (80, 40) to
// (120, 60).
void FitAroundCursor(double w, double h) {
  TExtentsPair e;
  e.minCorner = {1, float(CursorPoint.x - w), float(CursorPoint.y - h)};
  e.maxCorner = {5, float(CursorPoint.x + w), float(CursorPoint.y + h)};
  FitViewToExtent(e);
}

// The mouse position, the input hook, a close request and a cursor key: the
// start of every cursor poll.
void ReadMouseAndKey(int16_t& mx, int16_t& my) {
  PollMousePosition(mx, my);
  CallInputHook();
  // Comes after the hook, so a close request overrides the hook's button; a key read below can
  // still replace both.
  if (CloseRequested) ButtonResult = 4;
  ExtendedKeyFlag = 0;
  // KeyBuffer[0] is looked at only once a key is reported. Enter, Esc and extended keys lie below
  // 32 and are handled even while a prompt keeps the plain ones.
  if (PollKeyPressed() && !(CursorLeavesPlainKeys && KeyBuffer[0] >= 32)) HandleCursorKey(mx, my);
  else CursorKeyCode = 255;
}
}  // namespace

TMenuClick PendingMenuClick;
bool (*MenuClickAreaHook)(int x, int y) = nullptr;
uint8_t PointWaitRunning = 0;

namespace {
// The press count at the last look; any difference from it means a new press.
uint32_t seenLeftPresses = 0;
}  // namespace

void MarkPressesSeen() {
  int16_t x = 0, y = 0;
  seenLeftPresses = LeftPressCount(x, y);
}

bool HandOverMenuPress() {
  int16_t x = 0, y = 0;
  const uint32_t presses = LeftPressCount(x, y);
  const bool fresh = presses != seenLeftPresses;
  // Stored before the tests: a press that is not handed over is used up and cannot count later,
  // when a point wait has begun.
  seenLeftPresses = presses;
  if (!fresh || PointWaitRunning == 0 || MouseButtonState != 2 || MenuClickAreaHook == nullptr) return false;
  if (!MenuClickAreaHook(x, y)) return false;
  PendingMenuClick = TMenuClick{true, x, y};
  ReadHeldLeftAsRight();
  ButtonResult = 4;
  return true;
}

void PollGraphicCursor() {
  int16_t mx, my;
  ReadMouseAndKey(mx, my);
  HandOverMenuPress();
  // Before the point is computed, so that the point belongs to the zoomed view.
  HandleWheelZoom();
  UpdateCursorPointFromMouse(mx, my);
  if (GridSnapOn && CursorMode != 4 && mx < DrawingArea.x2 && my >= DrawingArea.y1) SnapCursorPoint(mx, my);
  // At the left edge the view scrolls as long as part of the layout lies left of the view's right
  // edge, and likewise on the other sides. A layout from 0 to 100 thus stops scrolling left once
  // WorldXMax is 0 or less.
  if (MouseKeyFlags & 4) {
    const TExtentsPair& l = LayoutArea;
    if ((mx <= DrawingArea.x1 + 2 && l.minCorner.x < WorldXMax) ||
        (mx >= DrawingArea.x2 - 2 && l.maxCorner.x > WorldXMin) ||
        (my >= DrawingArea.y2 - 2 && l.minCorner.y < WorldYMax) || (my <= DrawingArea.y1 + 2 && l.maxCorner.y > WorldYMin))
      ScrollViewToCursor();
  }
  // Must precede MoveCursorTo, which overwrites the CursorX and CursorY that the readout compares
  // with.
  ShowCoordinates(mx, my);
  MoveCursorTo(mx, my);
}

// CursorMode is tested without its bit 128, so 132 counts as mode 4 here and does not snap.
void PollMouseCursor() {
  int16_t mx, my;
  ReadMouseAndKey(mx, my);
  UpdateCursorPointFromMouse(mx, my);
  // The drawing lies below the menu bar and left of the coordinate box.
  if (GridSnapOn && (CursorMode & 127) != 4 && mx < CoordinateBoxX() && my >= MenuBarHeight) SnapCursorPoint(mx, my);
  MoveCursorTo(mx, my);
}

// A first byte of 0 announces a scan code as the second byte, so both are read in one call.
// Whatever the key, x and y come back limited to the drawing's surroundings, and the pointer is
// moved only if that changed them.
void HandleCursorKey(int16_t& x, int16_t& y) {
  uint8_t key = uint8_t(std::toupper(ReadNextKey()));
  CursorKeyCode = key;
  if (key == 0) {
    ExtendedKeyFlag = 1;
    // Scan codes are taken as they come: 120-122 are Alt+1..3, not letters.
    const uint8_t scan = ReadNextKey();
    // Stays 255 for unknown scan codes and for keys that act at once, so the caller sees no key
    // code for them.
    uint8_t code = 255;
    switch (scan) {
      case 8: case 59: case 61: case 62: case 64: case 71: case 72: case 73: case 75: case 77:
      case 79: case 80: case 81: case 83: code = scan; break;
      case 60: ButtonResult = 1; break;
      case 63: ButtonResult = 8; break;
      case 65: ZoomAtCursor(true); break;
      case 66: ZoomAtCursor(false); break;
      case 67: CallF9Procedure(); break;
      default: {
        static const char kRow1[] = "QWERTYUIOP", kRow2[] = "ASDFGHJKL", kRow3[] = "ZXCVBNM";
        // Alt with a letter gives the letter plus 128: scan code 16 is Q, 81 + 128 = 209. The
        // digits follow the same rule, 120 giving 177 for 1 and 129 giving 176 for 0.
        if (scan >= 16 && scan <= 25) code = uint8_t(kRow1[scan - 16] + 128);
        else if (scan >= 30 && scan <= 38) code = uint8_t(kRow2[scan - 30] + 128);
        else if (scan >= 44 && scan <= 50) code = uint8_t(kRow3[scan - 44] + 128);
        else if (scan >= 120 && scan <= 128) code = uint8_t(177 + scan - 120);
        else if (scan == 129) code = 176;
        break;
      }
    }
    CursorKeyCode = code;
  } else if (key == 2) {
    std::string date, time;
    FormatDate(date);
    FormatTimeOfDay(time);
    WriteJournalLine(0, "***MARKE*** " + date + time);
  } else if (key == 13 || key == 'J' || key == 'O' || key == 'Y') {
    ButtonResult = 2;
  } else if (key == 27 || key == 'N') {
    ButtonResult = 4;
    // Esc and N differ from the right button in this: they also set ErrorCode.
    ErrorCode = 1;
  }
  const int16_t nx = std::clamp<int16_t>(x, -5, MaxX);
  const int16_t ny = std::clamp<int16_t>(y, -5, int16_t(DrawingArea.y2 + 5));
  if (nx != x || ny != y) {
    x = nx;
    y = ny;
    MoveMouseTo(x, y);
  }
}

// One zoom step per poll however far the wheel turned; the delta is cleared even when ZoomAtCursor
// refuses.
void HandleWheelZoom() {
  if (WheelDelta == 0) return;
  ZoomAtCursor(WheelDelta > 0);
  WheelDelta = 0;
}

// Scales the half sizes by 1.5, so 30 becomes 20 zooming in and 45 zooming out, with CursorPoint
// as the new centre.
void ZoomAtCursor(bool zoomIn) {
  if (CommandSubMode == 2 || CommandSubMode == 4 || ViewKind == 6) return;
  double w = (double(WorldXMax) - WorldXMin) / 2, h = (double(WorldYMax) - WorldYMin) / 2;
  if (zoomIn) {
    // The lower limit keeps repeated zooming from shrinking the view to nothing, which would leave
    // no usable scale.
    w = std::max(w / 1.5, 0.001);
    h = std::max(h / 1.5, 0.001);
  } else {
    w *= 1.5;
    h *= 1.5;
  }
  FitAroundCursor(w, h);
  if (!RedrawAfterViewChange(false)) return;
  int32_t sx, sy;
  WorldToScreenLong(CursorPoint.x, CursorPoint.y, sx, sy);
  MovePointerInside(sx, sy + FitMargin / 2 + 1);
}

// Keeps the view's size and centres it on the cursor point. The pointer goes along to that point
// and so leaves the edge.
void ScrollViewToCursor() {
  const double w = (double(WorldXMax) - WorldXMin) / 2, h = (double(WorldYMax) - WorldYMin) / 2;
  EraseMouseCursor();
  FitAroundCursor(w, h);
  RedrawAfterViewChange(true);
  int32_t sx, sy;
  WorldToScreenLong(CursorPoint.x, CursorPoint.y, sx, sy);
  MovePointerInside(sx, sy);
  // Limits how fast scrolls follow each other while the pointer is pushed against the edge.
  DelayMs(100);
}

// Wipes the values as well and leaves the shown texts untouched, so the caller has to draw both
// values afterwards.
void DrawCoordinateBox(bool labels) {
  const int x1 = CoordinateBoxX(), y1 = StatusRowTop(), x2 = MaxX, y2 = y1 + 16;
  FillColorRect(x1, y1, x2, y2, plat::Rgb(235, 235, 235));
  SetRopCopy();
  SetPenColor(261);
  MoveToScreenPoint(x1, y2);
  LineToScreenPoint(x1, y1);
  LineToScreenPoint(x2, y1);
  SetPenColor(274);
  MoveToScreenPoint(x1, y2 + 2);
  LineToScreenPoint(x2, y2 + 2);
  MoveToScreenPoint(x2, y1);
  LineToScreenPoint(x2, y2 + 2);
  if (labels) {
    const TCoordinateReadout r = LayOutCoordinateReadout();
    DrawTextInSetFont(x1 + r.xLabel, y1 + 4, "X");
    DrawTextInSetFont(x1 + r.yLabel, y1 + 4, "Y");
  }
}

void RedrawCoordinateReadout() {
  const int bx = CoordinateBoxX(), top = StatusRowTop();
  const TCoordinateReadout r = LayOutCoordinateReadout();
  DrawCoordinateBox(true);
  SetPenColor(274);
  // Remembered as drawn, so the next poll does not draw the same values again.
  ShownCursorXText = FormatCursorCoordinate(CursorPoint.x);
  ShownCursorYText = FormatCursorCoordinate(CursorPoint.y);
  DrawTextInSetFont(bx + r.xValue, top + 4, ShownCursorXText);
  DrawTextInSetFont(bx + r.yValue, top + 4, ShownCursorYText);
  SetRopCopy();
}

void RefreshCoordinateReadout() {
  // Nothing to bring up to date before the first poll has shown the readout.
  if (CursorMode == 4 || ShownCursorXText.empty()) return;
  // The point is only borrowed for the formatting and put back at the end; a waiting command keeps
  // the one from its last poll.
  const TPointRecord kept = CursorPoint;
  int16_t mx = MouseX, my = MouseY;
  UpdateCursorPointFromMouse(mx, my);
  if (GridSnapOn && mx < DrawingArea.x2 && my >= DrawingArea.y1) SnapCursorPoint(mx, my);
  const bool unchanged = FormatCursorCoordinate(CursorPoint.x) == ShownCursorXText &&
                         FormatCursorCoordinate(CursorPoint.y) == ShownCursorYText;
  if (!unchanged) {
    // The cross-hair may run through the box: off while the values change.
    const bool shown = CursorShown;
    EraseMouseCursor();
    RedrawCoordinateReadout();
    if (shown) DrawMouseCursor(CursorX, CursorY);
  }
  CursorPoint = kept;
}

// Columns build up from left to right. With a blank of 4, labels of 7 and values of 60 pixels,
// xValue is 15, yLabel 79 and yValue 90.
TCoordinateReadout LayOutCoordinateReadout() {
  // The text font rather than the 8-pixel cell font: two ten-character
  // values and their labels must fit the 168 pixels beside the side menu.
  const int blank = MeasureTextWidth(" ");
  TCoordinateReadout r{};
  r.valueWidth = MeasureTextWidth(kWidestCoordinateText);
  r.xLabel = 4;
  r.xValue = r.xLabel + MeasureTextWidth("X") + blank;
  r.yLabel = r.xValue + r.valueWidth + blank;
  r.yValue = r.yLabel + MeasureTextWidth("Y") + blank;
  return r;
}

std::string FormatCursorCoordinate(double v) {
  if (!std::isfinite(v)) v = 0;
  const int32_t n = RoundNearest(v);
  // Decimals follow the rounded value: 9.7 rounds to 10 and shows 4 of them. Negative values all
  // take 5, so -1234.5 becomes -1234.50000 and is cut to -1234.5000. The text has at least 8
  // characters, which is why an empty shown text means that nothing was shown yet.
  const int decimals = n < 10 ? 5 : n < 100 ? 4 : n < 1000 ? 3 : 2;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%8.*f", decimals, v);
  return std::string(buf).substr(0, 10);
}

// Judges the cross-hair's last position, not the mouse's; the leftmost 10 pixels of an area do not
// count.
bool GetCursorOverMenu() {
  auto inside = [](const TLayoutRect& r) {
    return r.used && CursorX >= r.x1 + 10 && CursorX <= r.x2 && CursorY >= r.y1 && CursorY <= r.y2;
  };
  switch (MenuBarStyle) {
    case 1: return inside(SideMenuTextArea);
    case 2: return inside(SideMenuIconArea);
    case 3: return inside(SideMenuTextArea) || inside(SideMenuIconArea);
    default: return false;
  }
}

// Entering the menu turns 0 into 2. Another value set by the caller stays until the cursor leaves,
// so one visit is reported as new only once.
void TestCursorOverMenu(uint8_t& state) {
  if (!GetCursorOverMenu()) state = 0;
  else if (state == 0) state = 2;
}

// Forty points, 2 pi / 40 apart, relative to the centre; at radius 10, point 10 is (0, 10). Needs
// another call whenever CursorCircleRadiusPx changes.
void BuildCursorCircle() {
  const double r = CursorCircleRadiusPx;
  CursorCircle[0] = TCirclePoint{int32_t(r), 0};
  for (int k = 1; k < 40; ++k) {
    const double a = k * 0.15707964;
    CursorCircle[k] = TCirclePoint{RoundNearest(std::cos(a) * r), RoundNearest(std::sin(a) * r)};
  }
}

void CallInputHook() {
  if (InputHook == nullptr) return;
  if (InputHook->poll) InputHook->poll(*InputHook);
  // Only the left (2) and right (4) bits pass: state 3 gives 2, while states 0 and 1 leave
  // ButtonResult alone.
  if (InputHook->state > 1) ButtonResult = InputHook->state & 6;
}

void CallF9Procedure() {
  if (F9Procedure) F9Procedure();
}

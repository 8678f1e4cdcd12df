/*
 * Draws the edges, fields, gradients and title bars of dialogs from filled rectangles and single
 * lines, and keeps the screen content under a dialog so that it can be put back. A popup frame
 * holds one saved screen block: opening clamps the frame and saves the block, dragging swaps it
 * for the one at the new place, and closing draws it back. The sub-view works through shared
 * globals (window size, drawing area, view transform): opening it stores them and switches them to
 * the inner area, and closing must follow to return them. The scrolling strip likewise has to be
 * saved before it is stepped or restored.
 */
#include "ui/panels.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "frame/codepage.h"
#include "frame/main_window.h"
#include "frame/param_file.h"
#include "frame/progress_bar.h"
#include "frame/system_services.h"
#include "frame/window_draw.h"
#include "platform/window.h"
#include "view/cursor_tracking.h"
#include "view/view_transform.h"

namespace {

// The first point only places the pen, so the list must hold at least one point. Colour and
// drawing mode are whatever the caller set before.
void PolyTo(std::initializer_list<plat::TPoint> points) {
  auto it = points.begin();
  MoveToScreenPoint(it->x, it->y);
  for (++it; it != points.end(); ++it) LineToScreenPoint(it->x, it->y);
}

// Rounds a colour part as Pascal's Round does (halves to even).
int RoundPart(double v) { return static_cast<int>(std::nearbyint(v)); }

// One vertical line per column from x1 to x2; t(x) from the callback.
template <typename F>
void DrawColumns(int x1, int y1, int x2, int y2, F colorAt) {
  // Both end columns are drawn, and nothing is drawn when x1 is greater than x2, so callers have
  // to pass the left side first.
  SetRopCopy();
  for (int x = x1; x <= x2; ++x) {
    SetPenRgb(colorAt(x));
    DrawScreenLine(x, y1, x, y2);
  }
}

}  // namespace

// --- edges and fields -------------------------------------------------------------

void DrawBevelFrame(int x1, int y1, int x2, int y2) {
  // The dark outline stops one pixel short of x2 and y2, which leaves that last column and row to
  // the light edge drawn at the end.
  SetRopCopy();
  SetPenRgb(kDarkEdge);
  PolyTo({{x1, y1}, {x2 - 1, y1}, {x2 - 1, y2 - 1}, {x1, y2 - 1}, {x1, y1}});
  SetPenColor(274);
  PolyTo({{x1 + 1, y2 - 2}, {x1 + 1, y1 + 1}, {x2 - 1, y1 + 1}});
  SetPenRgb(kLightEdge);
  PolyTo({{x1, y2}, {x2, y2}, {x2, y1}});
}

void DrawRaisedEdge(int x1, int y1, int x2, int y2) {
  SetRopCopy();
  SetPenColor(274);
  PolyTo({{x1, y2}, {x2, y2}, {x2, y1}});
  SetPenRgb(kDarkEdge);
  PolyTo({{x1 + 1, y2 - 1}, {x2 - 1, y2 - 1}, {x2 - 1, y1 + 1}});
  SetPenColor(261);
  PolyTo({{x2 - 2, y1 + 1}, {x1 + 1, y1 + 1}, {x1 + 1, y2 - 2}});
}

// Two outlines one pixel apart give the groove. For (0, 0)-(10, 10) the dark one runs along 0 and
// 9, the light one along 1 and 10 in both directions.
void DrawEtchedFrame(int x1, int y1, int x2, int y2) {
  SetRopCopy();
  SetPenRgb(kDarkEdge);
  PolyTo({{x2, y1}, {x1, y1}, {x1, y2 - 1}, {x2 - 1, y2 - 1}, {x2 - 1, y1 + 2}});
  SetPenRgb(kLightEdge);
  PolyTo({{x1, y2}, {x2, y2}, {x2, y1 + 1}, {x1 + 1, y1 + 1}, {x1 + 1, y2 - 2}});
}

// The fill comes first because the inner line of the bevel lies at x1 + 2 and y1 + 2, on the
// fill's own edge, and would otherwise be painted over.
void DrawHintField(int x1, int y1, int x2, int y2) {
  FillColorRect(x1 + 2, y1 + 2, x2 - 2, y2 - 2, plat::Rgb(255, 255, 200));
  SetPenColor(7);
  PolyTo({{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}, {x1, y1}});
  DrawBevelFrame(x1 + 1, y1 + 1, x2 - 1, y2 - 1);
}

void DrawGreyEtchedBox(int x1, int y1, int x2, int y2) {
  DrawColorEtchedBox(x1, y1, x2, y2, plat::Rgb(192, 192, 192));
}

// The fill covers the whole rectangle including its border, so the frame has to be drawn after it.
void DrawColorEtchedBox(int x1, int y1, int x2, int y2, plat::TColorRef color) {
  FillColorRect(x1, y1, x2, y2, color);
  DrawEtchedFrame(x1, y1, x2, y2);
}

void DrawEtchedLine(int x1, int y, int x2) {
  SetRopCopy();
  SetPenColor(274);
  DrawScreenLine(x1, y, x2, y);
  SetPenColor(261);
  DrawScreenLine(x1 + 1, y + 1, x2 + 1, y + 1);
}

// The light line lies to the left of the dark one and one pixel lower, whereas the horizontal
// version puts it below and to the right.
void DrawEtchedVerticalLine(int x, int y1, int y2) {
  SetRopCopy();
  SetPenColor(274);
  DrawScreenLine(x, y1, x, y2);
  SetPenColor(261);
  DrawScreenLine(x - 1, y1 + 1, x - 1, y2 + 1);
}

// A positive inset adds an etched frame that many pixels outside the given rectangle, so the
// caller must leave room for it; 0 or less draws none.
void DrawWhiteField(int x1, int y1, int x2, int y2, int inset) {
  FillColorRect(x1, y1, x2, y2, GetColorRef(261));
  DrawBevelFrame(x1, y1, x2, y2);
  if (inset > 0) DrawEtchedFrame(x1 - inset, y1 - inset, x2 + inset, y2 + inset);
}

// Converts text cells of 8 x 16 pixels to window pixels with a small margin. Column 2, row 3,
// width 10 gives x 14 to 98 and y 50 to 65.
void DrawCellField(int column, int row, int width) {
  DrawWhiteField(column * 8 - 2, row * 16 + 2, column * 8 + width * 8 + 2, row * 16 + 17, 0);
}

// --- gradients ------------------------------------------------------------------------

void DrawTitleGradient(int x1, int y1, int x2, int y2) {
  const int span = x2 - x1;
  DrawColumns(x1, y1, x2, y2, [&](int x) {
    // The factor stops at 0.65, so the right end stays short of white: RGB (10, 36, 106) becomes
    // (169, 178, 203). A single column has span 0 and takes the start colour instead of dividing
    // by zero.
    const double t = span > 0 ? 0.65 * (x - x1) / span : 0.0;
    return plat::Rgb(RoundPart(10 + 245 * t), RoundPart(36 + 219 * t), RoundPart(106 + 149 * t));
  });
}

// Red stays at 255 while green and blue rise, from (255, 36, 10) at the left to (255, 178, 169) at
// the right.
void DrawWarmGradient(int x1, int y1, int x2, int y2) {
  const int span = x2 - x1;
  DrawColumns(x1, y1, x2, y2, [&](int x) {
    const double t = span > 0 ? 0.65 * (x - x1) / span : 0.0;
    return plat::Rgb(255, RoundPart(36 + 219 * t), RoundPart(10 + 245 * t));
  });
}

namespace {

// t rises from 0 at xa towards xb; with xb left of xa the run starts at xb
// with t falling from 1 to 0.
template <typename F>
void DrawBlueRun(int xa, int y1, int xb, int y2, double scale, F colorOf) {
  // DrawColumns only runs left to right, so a reversed run swaps the ends and inverts t. With xa =
  // 100 and xb = 0, column 0 gets t = scale and column 100 gets 0. Equal ends give one column with
  // t = 0.
  const int span = std::abs(xb - xa);
  if (xa < xb) {
    DrawColumns(xa, y1, xb, y2, [&](int x) { return colorOf(span > 0 ? scale * (x - xa) / span : 0.0); });
  } else {
    DrawColumns(xb, y1, xa, y2, [&](int x) { return colorOf(span > 0 ? scale * (1.0 - double(x - xb) / span) : 0.0); });
  }
}

}  // namespace

// Runs from (60, 110, 255) at xa to full white at xb; passing the right side as xa turns the
// direction round.
void DrawLightBlueGradient(int xa, int y1, int xb, int y2) {
  DrawBlueRun(xa, y1, xb, y2, 1.0,
              [](double t) { return plat::Rgb(RoundPart(60 + 195 * t), RoundPart(110 + 145 * t), 255); });
}

// With the scale 0.9 the far end stays slightly blue instead of reaching white.
void DrawPaleBlueGradient(int xa, int y1, int xb, int y2) {
  DrawBlueRun(xa, y1, xb, y2, 0.9,
              [](double t) { return plat::Rgb(RoundPart(90 + 165 * t), RoundPart(150 + 105 * t), 255); });
}

// --- title bars and panels ----------------------------------------------------------------

void NoteLayoutFault(const char* kind, const std::string& text) {
  // The conversion works in place, so it is done on a copy and the caller keeps its text in the
  // DOS code page.
  std::string win = text;
  ConvertOemStringToAnsi(win);
  plat::TranscriptWinLine(std::string("layout|") + kind + "|" + win);
}

// The full caption is reported before anything is cut, so the transcript shows the text that did
// not fit. Bytes are dropped from the end one at a time, and at least one is kept even when it is
// still too wide.
std::string FitTitleToBar(const std::string& caption, int pixels) {
  if (MeasureButtonTextWidth(caption) <= pixels) return caption;
  NoteLayoutFault("cut", caption);
  std::string text = caption;
  while (text.size() > 1 && MeasureButtonTextWidth(text) > pixels) text.pop_back();
  return text;
}

// The style chooses both the background and the text colour; an unknown style paints no background
// and writes white text over what is there. The bar is inset by 4 pixels and the text by 8, so a
// bar from x 0 to 300 leaves 288 pixels for the caption.
void DrawTitleBar(int x1, int y1, int x2, const std::string& caption, int style, int y2) {
  int textColor = 261;
  switch (style) {
    case 1: DrawTitleGradient(x1 + 4, y1 + 4, x2 - 4, y2); break;
    case 2: FillColorRect(x1 + 4, y1 + 4, x2 - 4, y2, plat::Rgb(192, 192, 192)); textColor = 1; break;
    case 3: DrawWarmGradient(x1 + 4, y1 + 4, x2 - 4, y2); break;
    case 4: FillColorRect(x1 + 4, y1 + 4, x2 - 4, y2, plat::Rgb(192, 192, 192)); textColor = 7; break;
    default: break;
  }
  // Set only after the background, because the gradients leave the pen at the colour of their last
  // column.
  SetPenColor(textColor);
  // The room up to the bar's right end (a dialog's own buttons in it are
  // left to its caller, which cuts the caption before them).
  DrawTextAltFont(x1 + 8, (y1 + y2) / 2 - 2, FitTitleToBar(caption, x2 - 4 - (x1 + 8)));
}

void DrawTitleStrip(int x1, int y1, int x2, const std::string& caption, int y2) {
  DrawTitleBar(x1, y1, x2, caption, 1, y2);
}

void DrawTitleStripAlt(int x1, int y1, int x2, const std::string& caption, int y2) {
  DrawTitleBar(x1, y1, x2, caption, 3, y2);
}

void DrawDialogPanel(int x1, int y1, int x2, int style, const std::string& caption, int y2) {
  // MaxX and MaxY are still inside the window. A panel beyond them is only reported and is drawn
  // all the same.
  if (x1 < 0 || y1 < 0 || x2 > MaxX || y2 > MaxY)
    NoteLayoutFault("outside", caption + "|" + std::to_string(x1) + " " + std::to_string(y1) + " " +
                                   std::to_string(x2) + " " + std::to_string(y2));
  switch (style) {
    case 0: FillColorRect(x1, y1, x2, y2, plat::Rgb(230, 208, 97)); break;
    case 1: FillColorRect(x1, y1, x2, y2, plat::Rgb(192, 192, 192)); break;
    case 2: DrawLightBlueGradient(x1, y1, x2, y2); break;
    // Swapped ends: the darkest column is on the right, the mirror image of style 2.
    case 3: DrawLightBlueGradient(x2, y1, x1, y2); break;
    case 4:
    case 5: FillColorRect(x1, y1, x2, y2, plat::Rgb(220, 220, 220)); break;
    case 6: FillColorRect(x1, y1, x2, y2, plat::Rgb(255, 255, 255)); break;
    case 7: DrawPaleBlueGradient(x1, y1, x2, y2); break;
    case 8: DrawPaleBlueGradient(x2, y1, x1, y2); break;
    // Any other style leaves the old screen content as the body; the edge and the title bar are
    // still drawn.
    default: break;
  }
  DrawRaisedEdge(x1, y1, x2, y2);
  if (caption.empty()) return;
  // Reading the first character relies on the return for an empty caption just before. A caption
  // of "|" alone gives a grey bar without text.
  if (caption[0] == '|') {
    DrawTitleBar(x1, y1, x2, caption.substr(1), 2, y1 + 25);
  } else {
    DrawTitleBar(x1, y1, x2, caption, 1, y1 + 25);
  }
}

void DrawGreyDialogPanel(int x1, int y1, int x2, const std::string& caption, int y2) {
  DrawDialogPanel(x1, y1, x2, 1, caption, y2);
}

void DrawShadedDialogPanel(int x1, int y1, int x2, const std::string& caption, int y2) {
  DrawDialogPanel(x1, y1, x2, 2, caption, y2);
}

// --- popup frames -----------------------------------------------------------------------------

void SaveScreenBlock(int x1, int x2, int y1, uint32_t& handle, int lines) {
  // The block reaches one pixel further left and up than the dialog, except at the window's edge.
  // Its height comes from the line count, not from a bottom coordinate: y1 = 100 with 10 lines
  // covers rows 99 to 259. The line count must therefore reach the dialog's bottom.
  const int left = x1 == 0 ? 0 : x1 - 1;
  const int top = y1 == 0 ? 0 : y1 - 1;
  TBitmapHandle saved = 0;
  SaveScreenRectBitmap(left, top, x2, y1 - 1 + 16 * lines, saved);
  // The old value is overwritten, so a block still held in the handle has to be restored or
  // deleted before this call.
  handle = saved;
}

void RestoreScreenBlock(int x, int y, uint32_t& handle) {
  // Takes the same x and y as the saving call, since the one-pixel shift is worked out again from
  // them. Clearing the handle afterwards makes a second call do nothing.
  if (handle == 0) return;
  RestoreScreenRectBitmap(x == 0 ? 0 : x - 1, y == 0 ? 0 : y - 1, handle);
  handle = 0;
}

void OpenPopupFrame(TPopupFrame& frame) {
  if (frame.left < 0 || frame.top < 0 || frame.right > MaxX + 1 || frame.bottom > MaxY + 1)
    NoteLayoutFault("outside", "popup|" + std::to_string(frame.left) + " " + std::to_string(frame.top) + " " +
                                   std::to_string(frame.right) + " " + std::to_string(frame.bottom));
  // Copies: the packed fields must not be bound to references.
  frame.left = int16_t(std::max(int(frame.left), 0));
  // Each side is clamped on its own, so a frame that sticks out gets smaller and is not shifted.
  // The line count is not adjusted. Callers must draw with the fields as they stand after this
  // call, not with the values they put in.
  frame.top = int16_t(std::max(int(frame.top), 0));
  frame.right = int16_t(std::min(int(frame.right), MaxX + 1));
  frame.bottom = int16_t(std::min(int(frame.bottom), MaxY + 1));
  ClearBarLeftByWork();
  uint32_t handle = 0;
  SaveScreenBlock(frame.left, frame.right, frame.top, handle, frame.lines);
  frame.saved = handle;
  frame.textX = int16_t(frame.left + 8);
  frame.textY = int16_t(frame.top + 38);
}

// Relies on left and top being those of the saved block, so code that moves an open frame has to
// save the block again, as DragPopupFrame does. Closing a frame that holds no block does nothing.
void ClosePopupFrame(TPopupFrame& frame) {
  if (frame.saved == 0) return;
  if (CursorShown) EraseMouseCursor();
  uint32_t handle = frame.saved;
  RestoreScreenBlock(frame.left, frame.top, handle);
  frame.saved = 0;
}

// The line count serves as the open mark here, so it has to be set again before the frame is
// reused.
void ClosePopupFrameIfOpen(TPopupFrame& frame) {
  if (frame.lines <= 0) return;
  ClosePopupFrame(frame);
  frame.lines = 0;
}

// The caller sets the line count first, because the bottom is computed from it: 10 lines give
// bottom 159. Right equals width and is inclusive, so the popup spans width + 1 columns.
void OpenTopLeftPopup(TPopupFrame& frame, int width, const std::string& caption) {
  frame.left = 0;
  frame.top = 0;
  frame.right = int16_t(width);
  frame.bottom = int16_t(16 * frame.lines - 1);
  frame.grid = 1;
  OpenPopupFrame(frame);
  DrawGreyDialogPanel(frame.left, frame.top, frame.right, caption, frame.bottom);
  // With a caption the white field starts below the title bar, which ends 25 pixels under the top;
  // without one only the 4-pixel margin remains.
  const int fieldTop = caption.empty() ? frame.top + 4 : frame.top + 28;
  DrawWhiteField(frame.left + 4, fieldTop, frame.right - 4, frame.bottom - 4, 0);
}

void OpenTenLinePopup(TPopupFrame& frame) {
  frame.lines = 10;
  OpenTopLeftPopup(frame, 416, "");
}

// Unlike OpenTopLeftPopup this leaves the grid flag as the caller set it, and that flag decides
// how the frame moves when dragged. The line count must be set before the call.
void OpenWidePopup(TPopupFrame& frame, const std::string& caption) {
  frame.left = DrawingArea.x1;
  frame.right = int16_t(MaxX);
  frame.top = int16_t(DrawingArea.y1 + 16);
  frame.bottom = int16_t(frame.top + 16 * frame.lines - 1);
  OpenPopupFrame(frame);
  DrawGreyDialogPanel(frame.left, frame.top, frame.right, caption, frame.bottom);
  const int fieldTop = caption.empty() ? frame.top + 4 : frame.top + 28;
  DrawWhiteField(frame.left + 4, fieldTop, frame.right - 4, frame.bottom - 4, 0);
}

TPopupFrame* GraphicAreaPopup = nullptr;

void OpenGraphicAreaPopup() {
  if (CursorShown) EraseMouseCursor();
  // The braces zero the new frame, so its saved block is 0 and the closing below does nothing the
  // first time.
  if (GraphicAreaPopup == nullptr) GraphicAreaPopup = new TPopupFrame{};
  TPopupFrame& frame = *GraphicAreaPopup;
  // A block left from an earlier opening is put back first; otherwise its handle would be
  // overwritten and the new block would hold the old popup's picture.
  ClosePopupFrame(frame);
  frame.left = 0;
  frame.right = DrawingArea.x2;
  frame.top = DrawingArea.y1;
  frame.bottom = DrawingArea.y2;
  frame.lines = int16_t(LinesForHeight(DrawingArea.y2 - DrawingArea.y1 + 1));
  OpenPopupFrame(frame);
}

// The frame stays allocated for the next opening; only FreeGraphicAreaPopup releases it.
void CloseGraphicAreaPopup() {
  if (GraphicAreaPopup != nullptr) ClosePopupFrame(*GraphicAreaPopup);
}

void FreeGraphicAreaPopup() {
  if (GraphicAreaPopup == nullptr) return;
  // Deletes a block still held without drawing it, so the screen does not change here.
  if (GraphicAreaPopup->saved != 0) DeleteSavedBitmap(GraphicAreaPopup->saved);
  delete GraphicAreaPopup;
  GraphicAreaPopup = nullptr;
}

// Rounds up: 1 to 16 pixels take one line, 17 take two, and zero or a negative height takes none.
int LinesForHeight(int pixels) { return pixels <= 0 ? 0 : (pixels + 15) / 16; }

// Rounds the window's centre down to the 8 x 16 cell grid: MaxX 1023 and MaxY 767 give (504, 368).
void GetWindowCentreCell(int16_t& x, int16_t& y) {
  x = int16_t((MaxX / 2) / 8 * 8);
  y = int16_t((MaxY / 2) / 16 * 16);
}

void PlacePopupByPosition(int code, int width, int height, int& top, int& left) {
  int16_t centreX = 0, centreY = 0;
  GetWindowCentreCell(centreX, centreY);
  if (code < 1 || code > 9) code = 5;
  // Code 6 gives row 1 and column 2, the middle row at the right. The middle positions use the
  // centre of the window, the outer ones the edges of the graphic area.
  const int rowOf = (code - 1) / 3, columnOf = (code - 1) % 3;
  top = rowOf == 0 ? DrawingArea.y1 : rowOf == 1 ? centreY - height / 2 : DrawingArea.y2 - height;
  left = columnOf == 0 ? DrawingArea.x1 : columnOf == 1 ? centreX - width / 2 : DrawingArea.x2 - width;
  // Integer division cuts towards zero, so 700 becomes 696, while a negative -5 becomes 0.
  left = left / 8 * 8;
  top = top / 16 * 16;
}

void ShowArrowCursor() {
  CursorMode = 4;
  DrawMouseCursor(MouseX, MouseY);
}

void SetCursorModes132() {
  CursorMode = 132;
  SavedCursorMode = 132;
}

namespace {

// Drawing the same outline twice in XOR mode brings the old pixels back, so each call that shows
// one needs a second call with the same coordinates. Pen style and copy mode are reset for the
// drawing that follows.
void XorOutline(int x1, int y1, int x2, int y2) {
  SetPenStyle(1, 0, 1);
  SetDrawColorAndMode(plat::kRopXor, 7);
  DrawFrameRect(x1, y1, x2, y2);
  SetPenStyle(0, 0, 1);
  SetRopCopy();
}

}  // namespace

void DragPopupFrame(TPopupFrame& frame) {
  // The drag starts only with the button down and the pointer within the top 23 rows of the frame;
  // otherwise the call returns at once, so it can be made on each pass of a dialog's loop.
  if ((MouseButtonState & 2) == 0) return;
  if (MouseX < frame.left || MouseX > frame.right || MouseY < frame.top || MouseY > frame.top + 22) return;
  if (CursorShown) EraseMouseCursor();
  int areaRight = MaxX, areaBottom = MaxY;
  // On the grid the limits shrink to whole cells: with MaxX 1000 the last usable column is 999.
  if (frame.grid) {
    areaRight = (MaxX + 1) / 8 * 8 - 1;
    areaBottom = (MaxY + 1) / 16 * 16 - 1;
  }
  // The start and the current position are both snapped, so their difference is a multiple of 8
  // across and 16 down before the limits are applied.
  auto snap = [&](int16_t& x, int16_t& y) {
    if (frame.grid) {
      x = int16_t(x / 8 * 8);
      y = int16_t(y / 16 * 16);
    }
  };
  int16_t startX = MouseX, startY = MouseY;
  snap(startX, startY);
  int dx = 0, dy = 0;
  XorOutline(frame.left, frame.top, frame.right, frame.bottom);
  int16_t lastX = startX, lastY = startY;
  // A request to close also ends the loop, so a held button does not keep it running.
  while ((MouseButtonState & 2) != 0 && !CloseRequested) {
    int16_t x = 0, y = 0;
    PollMousePosition(x, y);
    snap(x, y);
    // Without movement the loop waits for a message, which avoids flicker and needless polling.
    if (x == lastX && y == lastY) {
      WaitForWindowMessage();
      continue;
    }
    lastX = x;
    lastY = y;
    // Erases the outline at its old offset, so it must come before dx and dy change.
    XorOutline(frame.left + dx, frame.top + dy, frame.right + dx, frame.bottom + dy);
    // A frame larger than the area may only move towards its top-left corner.
    const int loX = -int(frame.left), loY = -int(frame.top);
    // With left 40, right 455 and a right limit of 1023, dx may run from -40 to 568. The inner max
    // keeps the upper bound from falling below the lower one, which std::clamp requires.
    dx = std::clamp(x - startX, loX, std::max(loX, areaRight - int(frame.right)));
    dy = std::clamp(y - startY, loY, std::max(loY, areaBottom - int(frame.bottom)));
    XorOutline(frame.left + dx, frame.top + dy, frame.right + dx, frame.bottom + dy);
  }
  // Removes the last outline, which would otherwise end up in the picture of the dialog taken
  // below.
  XorOutline(frame.left + dx, frame.top + dy, frame.right + dx, frame.bottom + dy);
  if (dx == 0 && dy == 0) return;
  // The dialog as it stands, then the old place back, then the dialog at its new place.
  TBitmapHandle picture = 0;
  SaveScreenRectBitmap(frame.left, frame.top, frame.right, frame.bottom, picture);
  uint32_t handle = frame.saved;
  // Uses the old left and top, so it has to run before the fields are changed. The new block is
  // then saved before the dialog is drawn there, so that it holds the background alone.
  RestoreScreenBlock(frame.left, frame.top, handle);
  frame.left = int16_t(frame.left + dx);
  frame.right = int16_t(frame.right + dx);
  frame.top = int16_t(frame.top + dy);
  frame.bottom = int16_t(frame.bottom + dy);
  SaveScreenBlock(frame.left, frame.right, frame.top, handle, frame.lines);
  frame.saved = handle;
  if (picture != 0) RestoreScreenRectBitmap(frame.left, frame.top, picture);
  // Only the frame's own fields follow the move. Boxes or positions the caller keeps elsewhere
  // must be shifted by the same distance, for example with MoveBox.
  frame.textX = int16_t(frame.left + 8);
  frame.textY = int16_t(frame.top + 38);
}

// --- scrolling strip ----------------------------------------------------------------------------

void SaveScrollStrip(int x, int n, int y, TScrollStrip& strip, int height) {
  // Clearing drops the handles without deleting the bitmaps, so a strip that still holds columns
  // must go through RestoreScrollStrip first. With animations off the list stays empty.
  strip.columns.clear();
  if (!(AnimationsOn != 0) || n < 0) return;
  // n is the last column's index, not the count: n = 4 saves five columns.
  for (int i = 0; i <= n; ++i) {
    TBitmapHandle h = 0;
    SaveScreenRectBitmap(x + i, y, x + i, y + height, h);
    strip.columns.push_back(h);
  }
  strip.phase = 0;
  strip.lastTick = GetTickMs();
}

void StepScrollStrip(int x, int n, int y, TScrollStrip& strip, int speed) {
  // The size test skips a strip that was never saved or was saved with another n. For n = -1 an
  // empty list would pass it, hence the separate test for a negative n.
  if (!(AnimationsOn != 0) || strip.columns.size() != size_t(n + 1) || n < 0) return;
  const uint32_t now = GetTickMs();
  // The size of speed is the pause in milliseconds, which must be exceeded, and its sign is the
  // direction. The unsigned difference stays right when the tick counter wraps.
  if (now - strip.lastTick <= uint32_t(std::abs(speed))) return;
  strip.lastTick = now;
  // Zero or a negative speed raises the phase and moves the picture right; a positive speed moves
  // it left.
  if (speed < 1) {
    strip.phase = int16_t(strip.phase >= n ? 0 : strip.phase + 1);
  } else {
    strip.phase = int16_t(strip.phase <= 0 ? n : strip.phase - 1);
  }
  // Columns pushed past the right end come in again at the left: with n = 4 and phase 2, column 4
  // is drawn at x + 1.
  for (int i = 0; i <= n; ++i) DrawSavedBitmap(x + (i + strip.phase) % (n + 1), y, strip.columns[size_t(i)]);
}

void RestoreScrollStrip(int x, int n, int y, TScrollStrip& strip) {
  if (!(AnimationsOn != 0) || strip.columns.empty()) return;
  // The phase is ignored, so the columns return to where they were saved, whatever the strip shows
  // now.
  for (size_t i = 0; i < strip.columns.size(); ++i) {
    DrawSavedBitmap(x + int(i), y, strip.columns[i]);
    DeleteSavedBitmap(strip.columns[i]);
  }
  strip.columns.clear();
}

// --- view geometry ----------------------------------------------------------------------

void SaveViewState(TViewState& state) {
  state.scaleX = ViewScaleX;
  state.scaleY = ViewScaleY;
  state.worldXMin = WorldXMin;
  state.worldYMin = WorldYMin;
  state.worldXMax = WorldXMax;
  state.worldYMax = WorldYMax;
  state.extent = CurrentViewExtent;
  state.maxX = MaxX;
  state.maxY = MaxY;
  state.drawingArea = DrawingArea;
  state.cursorCircleRadius = CursorCircleRadiusPx;
}

void RestoreViewState(const TViewState& state) {
  ViewScaleX = state.scaleX;
  ViewScaleY = state.scaleY;
  WorldXMin = state.worldXMin;
  WorldYMin = state.worldYMin;
  WorldXMax = state.worldXMax;
  WorldYMax = state.worldYMax;
  CurrentViewExtent = state.extent;
  MaxX = state.maxX;
  MaxY = state.maxY;
  DrawingArea = state.drawingArea;
  CursorCircleRadiusPx = state.cursorCircleRadius;
  // Has to follow the assignments above, as the circle is built for the restored scale and radius.
  BuildCursorCircle();
  PenPendingMove = 1;
}

namespace {

// Sizes of the inner area: the part inside the etched frame that drawing may
// reach. The drawing area is exactly that part, so a fitted extent is seen
// whole and not cut at the right and bottom edges.
int SubViewWidth(const TSubViewFrame& f) { return std::max(1, f.x2 - f.x1 - 12); }
// The 12 pixels are 6 on each side, the same inset as the clip window: y1 = 100 and y2 = 300 give
// 188, the distance from 106 to 294. The minimum of 1 keeps MaxX and MaxY from going negative.
int SubViewHeight(const TSubViewFrame& f) { return std::max(1, f.y2 - f.y1 - 12); }

// Stores the sizes only. The transform in the globals may be the sub-view's at this point, and
// storing it would lose the main one saved at opening.
void KeepMainSizes(TSubViewFrame& frame) {
  frame.main.maxX = MaxX;
  frame.main.maxY = MaxY;
  frame.main.drawingArea = DrawingArea;
}

// Fills from (0, 0), so the sub-view geometry must already be in force.
void ClearSubViewArea(const TSubViewFrame& frame) {
  FillColorRect(0, 0, SubViewWidth(frame) - 1, SubViewHeight(frame) - 1, GetColorRef(260));
}

// Coordinates relative to the inner area from here on.
void UseSubViewGeometry(const TSubViewFrame& frame) {
  // Overwrites the global sizes, so the main ones must have been stored before. The clip window is
  // still given in window pixels, since it is what places the inner area on the screen.
  const int w = SubViewWidth(frame), h = SubViewHeight(frame);
  MaxX = int16_t(w - 1);
  MaxY = int16_t(h - 1);
  DrawingArea = TLayoutRect{1, 0, 0, int16_t(w - 1), int16_t(h - 1)};
  SetClipWindow(frame.x1 + 6, frame.y1 + 6, frame.x2 - 6, frame.y2 - 6);
}

}  // namespace

void OpenSubViewFrame(TSubViewFrame& frame, int x1, int y1, const TExtentsPair& extent, int y2, int x2) {
  if (frame.open) CloseSubViewFrame(frame);
  if (CursorShown) EraseMouseCursor();
  SaveViewState(frame.main);
  frame.x1 = int16_t(x1);
  frame.x2 = int16_t(x2);
  frame.y1 = int16_t(y1);
  frame.y2 = int16_t(y2);
  // Rounds so that the block reaches y2: 100 to 300 gives 13 lines, which cover the rows up to
  // 307.
  frame.lines = int16_t(std::max(0, (y2 - y1) / 16 + 1));
  uint32_t handle = 0;
  SaveScreenBlock(x1, x2, y1, handle, frame.lines);
  frame.saved = handle;
  frame.open = 1;
  // Panel and frame use window coordinates, so they are drawn before the geometry switches to the
  // inner area.
  DrawGreyDialogPanel(x1, y1, x2, "", y2);
  DrawEtchedFrame(x1 + 4, y1 + 4, x2 - 4, y2 - 4);
  UseSubViewGeometry(frame);
  frame.inside = 1;
  // Fitted only now, because the fit has to use the inner area's sizes and not the window's.
  FitViewToExtent(extent);
  ClearSubViewArea(frame);
}

void CloseSubViewFrame(TSubViewFrame& frame) {
  if (!frame.open) return;
  // Lifts the clipping first; the saved block is larger than the inner area and is placed in
  // window coordinates.
  RestoreScreenGeometry(frame);
  RestoreViewState(frame.main);
  uint32_t handle = frame.saved;
  RestoreScreenBlock(frame.x1, frame.y1, handle);
  frame.saved = 0;
  frame.open = 0;
}

void EnterSubViewFrame(TSubViewFrame& frame, bool clear) {
  if (!frame.open) return;
  // When drawing is already inside, the globals hold the sub-view's sizes, and storing them would
  // overwrite the main ones.
  if (!frame.inside) KeepMainSizes(frame);
  UseSubViewGeometry(frame);
  frame.inside = 1;
  if (clear) ClearSubViewArea(frame);
}

void RestoreScreenGeometry(TSubViewFrame& frame) {
  // The flag makes a repeated call harmless and keeps sizes stored earlier from replacing the
  // current ones.
  if (!frame.inside) return;
  frame.inside = 0;
  MaxX = frame.main.maxX;
  MaxY = frame.main.maxY;
  DrawingArea = frame.main.drawingArea;
  ClipToClientArea();
}

void MoveBox(TBox& box, int dx, int dy) {
  box.x1 = int16_t(box.x1 + dx);
  box.x2 = int16_t(box.x2 + dx);
  box.y1 = int16_t(box.y1 + dy);
  box.y2 = int16_t(box.y2 + dy);
}

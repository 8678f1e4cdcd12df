// The job overview and drag panning. Sections: the detail rectangle; the
// overview window; drag panning.
#include "commands/job_overview.h"

#include <algorithm>
#include <cmath>

#include "frame/file_helpers.h"
#include "frame/layer_colours.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/program_state.h"
#include "frame/system_services.h"
#include "frame/window_draw.h"
#include "model/layer_files.h"
#include "model/vector_records.h"
#include "model/vector_store.h"
#include "ui/buttons_controls.h"
#include "ui/common_dialogs.h"
#include "ui/panels.h"
#include "view/character_cells.h"
#include "view/cursor_tracking.h"
#include "view/graphic_window.h"
#include "view/redraw.h"
#include "view/view_hooks.h"
#include "view/view_transform.h"
#include "view/wide_lines.h"

// --- the detail rectangle ---------------------------------------------------------------------

void StepDetailPageForward(TDetailRect& d, const TExtentsPair& l) {
  // Moves one frame width towards larger x. Once the new left edge comes within a tenth of the
  // half width of the layout's right edge, the frame starts the next row down, and after the last
  // row it returns to the top one. With x from 0 to 100 and hw 20 the centres run 20, 60, 100; 140
  // would put the edge test at 122, so cx goes back to 20.
  d.cx += 2 * d.hw;
  if (d.cx - d.hw + 0.1 * d.hw >= l.maxCorner.x) {
    d.cx = l.minCorner.x + d.hw;
    d.cy -= 2 * d.hh;
    if (d.cy + d.hh - 0.1 * d.hh <= l.minCorner.y) d.cy = l.maxCorner.y - d.hh;
  }
}

void StepDetailPageBack(TDetailRect& d, const TExtentsPair& l) {
  // Mirror of the forward step: wrapping places the frame flush with the right edge and one row
  // up, and past the top row it goes to the bottom one.
  d.cx -= 2 * d.hw;
  if (d.cx + d.hw - 0.1 * d.hw <= l.minCorner.x) {
    d.cx = l.maxCorner.x - d.hw;
    d.cy += 2 * d.hh;
    if (d.cy - d.hh + 0.1 * d.hh >= l.maxCorner.y) d.cy = l.minCorner.y + d.hh;
  }
}

void GrowDetailRect(TDetailRect& d, const TExtentsPair& l) {
  // lw and lh are half the layout's size, so the cap of 2 * lw lets the frame grow to twice the
  // layout's width. Each side is capped on its own, so the proportions can change at the limit.
  const double lw = (double(l.maxCorner.x) - l.minCorner.x) / 2, lh = (double(l.maxCorner.y) - l.minCorner.y) / 2;
  d.hw = std::min(d.hw * 1.1, 2 * lw);
  d.hh = std::min(d.hh * 1.1, 2 * lh);
}

void ShrinkDetailRect(TDetailRect& d, const TExtentsPair& l) {
  const double lw = (double(l.maxCorner.x) - l.minCorner.x) / 2, lh = (double(l.maxCorner.y) - l.minCorner.y) / 2;
  // The floor keeps the frame at 5 percent of the layout or more: for a layout 100 wide, lw is 50
  // and hw stops at 2.5, a frame 5 wide.
  d.hw = std::max(d.hw * 0.9, 0.05 * lw);
  d.hh = std::max(d.hh * 0.9, 0.05 * lh);
}

TDetailRect StartDetailRect(const TExtentsPair& v, const TExtentsPair& l) {
  const double lw = double(l.maxCorner.x) - l.minCorner.x, lh = double(l.maxCorner.y) - l.minCorner.y;
  double x1 = v.minCorner.x, y1 = v.minCorner.y, x2 = v.maxCorner.x, y2 = v.maxCorner.y;
  // A view covering more than 0.8 of the layout in either direction would leave little to pick, so
  // the frame starts at 1 / 2.5 of the layout in the corner of smallest x and largest y. A 100 by
  // 100 layout gives x 0 to 40 and y 60 to 100, thus centre (20, 80) and half sizes 20.
  if (x2 - x1 > 0.8 * lw || y2 - y1 > 0.8 * lh) {
    x1 = l.minCorner.x;
    x2 = l.minCorner.x + lw / 2.5;
    y1 = l.maxCorner.y - lh / 2.5;
    y2 = l.maxCorner.y;
  }
  return TDetailRect{(x1 + x2) / 2, (y1 + y2) / 2, (x2 - x1) / 2, (y2 - y1) / 2};
}

// --- the overview window ------------------------------------------------------------------------

namespace {

constexpr int16_t kMsgOverviewCaption = 1459;
constexpr int kDetailColour = 13;
constexpr int kViewMarkColour = 12;
constexpr int kSelectionColour = 12;
constexpr int kPanFrameColour = 12;
constexpr int kGreyPaper = 260;

TExtentsPair ExtentOf(const TDetailRect& d) {
  TExtentsPair e;
  e.minCorner = TPointRecord{kRecMinCorner, float(d.cx - d.hw), float(d.cy - d.hh)};
  e.maxCorner = TPointRecord{kRecMaxCorner, float(d.cx + d.hw), float(d.cy + d.hh)};
  return e;
}

// Drawn by XOR: a second call with the same rectangle removes the frame. Any change to the detail
// therefore needs one call before it with the old values and one after it.
void ToggleDetailFrame(const TDetailRect& d) { FillWorldExtentXor(ExtentOf(d), kDetailColour); }

void PointerToDetailCentre(const TDetailRect& d) {
  int32_t sx, sy;
  WorldToScreenLong(float(d.cx), float(d.cy), sx, sy);
  MoveMouseTo(sx, sy);
}

bool InBox(const TBox& b, int x, int y) { return x >= b.x1 && x <= b.x2 && y >= b.y1 && y <= b.y2; }

void DrawOverviewContent() {
  auto drawLayer = [](int n) {
    // The range test must come first, as n indexes LayerVisible.
    if (n > kMaxLayerNumber || !LayerVisible[n]) return;
    const std::string name = BuildLayerFileName(n);
    if (TestFileExists(name)) DrawVectorFile(name, kCopyMode, MapLayerToColorIndex(n), 0);
  };
  for (int n = 0; n <= HighestLayer && n <= kMaxLayerNumber; ++n) {
    // The current layer is left out here and drawn after the others, so that they don't cover it;
    // the store's records come last, on top of it.
    if (n != CurrentLayer) drawLayer(n);
    if (ErrorCode == 1) return;
  }
  if (DrawTextLinesHook != nullptr) DrawTextLinesHook();
  if (CurrentLayer <= HighestLayer) drawLayer(CurrentLayer);
  if (StoreHoldsData && TestFileExists(kVectorStoreName))
    DrawVectorFile(kVectorStoreName, kCopyMode, kSelectionColour, 0);
}

// 2 take the detail, 3 cancel.
int RunOverviewPicker(const TBox& box, const TBox& closeButton, TDetailRect& detail) {
  const TExtentsPair layout = LayoutArea;
  // Returns before any view state is changed. Written as negated comparisons, the test also
  // rejects NaN corners.
  if (!(layout.maxCorner.x > layout.minCorner.x) || !(layout.maxCorner.y > layout.minCorner.y)) return 3;
  TViewState saved;
  // From here on the view globals are borrowed for the box, so each way out must pass through the
  // restore block at the end.
  SaveViewState(saved);
  const int16_t paper = PaperColor;
  const TExtentsPair viewExtent = CurrentViewExtent;
  // Rulers and the layer bar are off inside the box.
  const TLayoutRect rulers[3] = {TopRuler, LeftRuler, LayerBar};
  TopRuler = LeftRuler = LayerBar = TLayoutRect{};
  SetClipWindow(box.x1 + 1, box.y1 + 1, box.x2, box.y2);
  DrawingArea.x1 = box.x1;
  DrawingArea.y1 = box.y1;
  DrawingArea.x2 = box.x2;
  DrawingArea.y2 = box.y2;
  PaperColor = kGreyPaper;
  FitViewToExtent(layout);
  CurrentViewExtent = ExtentOf(detail);
  DrawLayoutArea(true);
  // DrawOverviewContent stops at ErrorCode 1, so a leftover value would end it after the first
  // layer.
  ErrorCode = 0;
  DrawOverviewContent();
  ErrorCode = 0;
  const TExtentsPair shown = viewExtent;
  // The mark of the present view is drawn only if it lies wholly inside the world window shown in
  // the box.
  if (shown.minCorner.x >= WorldXMin && shown.maxCorner.x <= WorldXMax && shown.minCorner.y >= WorldYMin &&
      shown.maxCorner.y <= WorldYMax)
    FillWorldExtentXor(shown, kViewMarkColour);
  ToggleDetailFrame(detail);
  // A button still held from starting the command would otherwise count as the choice in the first
  // pass.
  WaitForMouseRelease();
  int result = 3;
  for (;;) {
    // Both are reset before each poll, so a key or button from an earlier pass isn't acted on
    // twice.
    CursorKeyCode = 255;
    ButtonResult = 0;
    PollMouseCursor();
    const uint8_t key = CursorKeyCode;
    const bool forward = key == 9 || key == 32 || key == kScanRight || key == kScanDown || key == kScanPgDn ||
                         key == 'M' || key == 'P' || key == 'Q';
    const bool back = key == kScanUp || key == kScanPgUp || key == kScanLeft || key == 'H' || key == 'I' || key == 'K';
    if (forward || back || key == '+' || key == '-') {
      ToggleDetailFrame(detail);
      if (forward) StepDetailPageForward(detail, layout);
      else if (back) StepDetailPageBack(detail, layout);
      else if (key == '+') GrowDetailRect(detail, layout);
      else ShrinkDetailRect(detail, layout);
      ToggleDetailFrame(detail);
      // The frame follows the pointer while it is in the box, so the pointer has to move along, or
      // the next pass would pull the frame back to the old position.
      PointerToDetailCentre(detail);
      continue;
    }
    if (CloseRequested) break;
    // Enter and Esc count as the left and the right button.
    const uint8_t buttons = ButtonResult != 0 ? ButtonResult : GetMouseButtonState();
    // Tested before the general button check, which would take a left press here as accepting the
    // detail.
    if ((buttons & 2) && InBox(closeButton, MouseX, MouseY)) break;
    if (InBox(box, MouseX, MouseY) && (CursorPoint.x != detail.cx || CursorPoint.y != detail.cy)) {
      ToggleDetailFrame(detail);
      detail.cx = CursorPoint.x;
      detail.cy = CursorPoint.y;
      ToggleDetailFrame(detail);
    }
    if (buttons != 0) {
      // Only the left button alone accepts; the right one, or both together, cancels. A left press
      // outside the box takes the frame where it last stood.
      result = buttons == 2 ? 2 : 3;
      break;
    }
  }
  if (result == 3) ErrorCode = 0;  // a cancel is no failure
  RestoreViewState(saved);
  TopRuler = rulers[0], LeftRuler = rulers[1], LayerBar = rulers[2];
  PaperColor = paper;
  // The caller's extent comes back even after an accepted choice; the result travels only through
  // detail.
  CurrentViewExtent = viewExtent;
  ClipToClientArea();
  return result;
}

}  // namespace

void RunJobOverview() {
  const TLayoutRect g = DrawingArea;
  // The picture is a quarter of the drawing area in each direction: 1200 by 800 gives 300 by 200.
  // The margins added to the frame below are taken off again in box, which is w by h.
  const int w = int(std::lround((g.x2 - g.x1) / 4.0)), h = int(std::lround((g.y2 - g.y1) / 4.0));
  if (w <= 10 || h <= 10) return;
  if (CursorShown) EraseMouseCursor();
  CursorMode = 4;
  const int cx = (g.x1 + g.x2) / 2, cy = (g.y1 + g.y2) / 2;
  TPopupFrame frame{};
  frame.left = int16_t(cx - w / 2 - 4);
  frame.right = int16_t(frame.left + w + 8);
  frame.top = int16_t(cy - h / 2);
  frame.bottom = int16_t(frame.top + h + 32);
  // h / 16 rounded up, plus 3: for h = 200 that is 12 + 3 + 1 = 16.
  frame.lines = int16_t(h / 16 + 3 + (h % 16 != 0 ? 1 : 0));
  OpenPopupFrame(frame);
  DrawGreyDialogPanel(frame.left, frame.top, frame.right, GetMessageText(kMsgOverviewCaption, -39), frame.bottom);
  const TBox closeButton{1, int16_t(frame.right - 26), int16_t(frame.top + 4), int16_t(frame.right - 3),
                         int16_t(frame.top + 26)};
  DrawCaptionButton(" ", closeButton, 260, 0, 274);
  DrawResourceBitmap(closeButton.x1 + 4, closeButton.y1 + 3, 16, 16, kRopSrcCopy, "Abbruch");
  const TBox box{1, int16_t(frame.left + 4), int16_t(frame.top + 28), int16_t(frame.right - 4),
                 int16_t(frame.bottom - 4)};
  TDetailRect detail = StartDetailRect(CurrentViewExtent, LayoutArea);
  const int result = RunOverviewPicker(box, closeButton, detail);
  ClosePopupFrame(frame);
  if (result == 2) {
    CurrentViewExtent = ExtentOf(detail);
    RedrawCurrentView(2);
  }
  // Keeps the press that ended the picker from being read as a new one by whatever polls next.
  WaitForMouseRelease();
}

// --- drag panning ---------------------------------------------------------------------------------

namespace {

// Outlines the world window shifted by (dx, dy), with both diagonals. It is XORed, so a repeat
// with the same offsets erases it, and it leaves the XOR mode set for the caller to undo.
void TogglePanFrame(double dx, double dy) {
  SetDrawColorAndMode(kXorMode, kPanFrameColour);
  const float x1 = float(WorldXMin + dx), y1 = float(WorldYMin + dy);
  const float x2 = float(WorldXMax + dx), y2 = float(WorldYMax + dy);
  MoveToWorldPoint(x1, y1);
  LineToWorldPoint(x2, y1);
  LineToWorldPoint(x2, y2);
  LineToWorldPoint(x1, y2);
  LineToWorldPoint(x1, y1);
  LineToWorldPoint(x2, y2);
  MoveToWorldPoint(x1, y2);
  LineToWorldPoint(x2, y1);
}

}  // namespace

void PanViewByDragging(int buttonAlreadyReleased) {
  // With a nonzero argument there is no wait, so a button already held starts the drag at once.
  if (buttonAlreadyReleased == 0) WaitForMouseRelease();
  uint8_t buttons = 0;
  do {
    ButtonResult = 0;
    PollGraphicCursor();
    if (CloseRequested) return;
    // Esc (read as the right button) ends the command as the right button does.
    if (ButtonResult == 4) {
      ErrorCode = 0;
      return;
    }
    buttons = GetMouseButtonState();
  } while (buttons == 0);
  if (buttons & 4) return;
  // The drag's anchor in world coordinates; offsets are measured from it, not from the previous
  // position, so no rounding adds up.
  const double px = CursorPoint.x, py = CursorPoint.y;
  const float x1 = WorldXMin, y1 = WorldYMin, x2 = WorldXMax, y2 = WorldYMax;
  double dx = 0, dy = 0;
  TogglePanFrame(dx, dy);
  // A close request also ends the drag, and the distance moved so far is still applied below.
  while (GetMouseButtons() != 0 && !CloseRequested) {
    PollGraphicCursor();
    const double ndx = CursorPoint.x - px, ndy = CursorPoint.y - py;
    if (ndx != dx || ndy != dy) {
      TogglePanFrame(dx, dy);
      dx = ndx, dy = ndy;
      TogglePanFrame(dx, dy);
    }
  }
  TogglePanFrame(dx, dy);
  SetRopCopy();
  // The fitted extent moved by the drag, so the scale stays and the world
  // window moves by exactly the dragged distance.
  TExtentsPair e = CurrentViewExtent;
  // Without a usable width in the fitted extent, the world window noted before the drag serves
  // instead.
  if (!(e.maxCorner.x > e.minCorner.x)) {
    e.minCorner = TPointRecord{kRecMinCorner, x1, y1};
    e.maxCorner = TPointRecord{kRecMaxCorner, x2, y2};
  }
  // Subtracted so that the drawing follows the mouse: a drag of 10 to the right turns x 0 to 100
  // into -10 to 90.
  e.minCorner.x = float(e.minCorner.x - dx), e.minCorner.y = float(e.minCorner.y - dy);
  e.maxCorner.x = float(e.maxCorner.x - dx), e.maxCorner.y = float(e.maxCorner.y - dy);
  RedrawWithExtent(e, 2);
}

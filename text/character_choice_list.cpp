// The character table of the text editor.
#include "text/character_choice_list.h"

#include <algorithm>
#include <cstdio>

#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/window_draw.h"
#include "model/arcs_to_points.h"
#include "text/font_file.h"
#include "text/glyph_view.h"
#include "ui/common_dialogs.h"
#include "view/character_cells.h"

namespace {

constexpr int kCellFrameColour = 8, kChoiceGlyphColour = 1;
constexpr int kChoiceResolution = 5;
constexpr int kInfoTextHeight = 16;

// The old text is wiped first, so code 0 leaves the field empty when the mouse is over no cell.
void ShowChoiceInfo(const TChoiceLayout& l, uint8_t code) {
  const int x1 = l.x2 - kInfoTextHeight - 78, x2 = l.x2 - kInfoTextHeight - 6;
  FillColorRect(x1, l.y1 + 6, x2, l.y1 + 6 + kInfoTextHeight, GetColorRef(260));
  if (code == 0) return;
  char text[16];
  std::snprintf(text, sizeof text, "#%3d  '%c'", code, char(code));
  SetPenColor(274);
  DrawScreenText(x1, l.y1 + 6, text);
}

}  // namespace

// Only computes coordinates and draws nothing. Neighbouring cells share an edge, because each box
// ends at the x or y where the next begins.
TChoiceLayout LayOutChoiceList(int ox, int oy) {
  TChoiceLayout l;
  l.x1 = ox + 1;
  l.y1 = oy + 1;
  l.x2 = ox + kChoicePanelWidth;
  l.y2 = oy + kChoicePanelHeight;
  l.boxes[0] = TBox{1, int16_t(l.x2 - 26), int16_t(l.y1 + 4), int16_t(l.x2 - 3), int16_t(l.y1 + 26)};
  for (int r = 0; r < kChoiceRows; ++r) {
    for (int c = 0; c < kChoiceColumns; ++c) {
      const int x = l.x1 + 8 + kChoiceCellWidth * c, y = l.y1 + 30 + kChoiceCellHeight * r;
      // The index runs along the rows, and the code follows from it: row 1, column 1 is box 34, so
      // 32 + 34 - 1 = 65, the "A". ChoiceAt and the drawing loop both rely on this order.
      l.boxes[1 + r * kChoiceColumns + c] =
          TBox{1, int16_t(x), int16_t(y), int16_t(x + kChoiceCellWidth), int16_t(y + kChoiceCellHeight)};
    }
  }
  return l;
}

// The first matching box wins. Since the edges count as inside, a point on a shared edge belongs
// to the left or upper cell.
uint8_t ChoiceAt(const TChoiceLayout& l, int x, int y) {
  for (int i = 0; i < int(std::size(l.boxes)); ++i) {
    const TBox& b = l.boxes[i];
    if (b.flag != 1 || x < b.x1 || x > b.x2 || y < b.y1 || y > b.y2) continue;
    return i == 0 ? kChoiceCancelled : uint8_t(kFirstGlyphCode + i - 1);
  }
  return 0;
}

bool ChoiceListFits(int ox, int oy, int maxX, int maxY) {
  return maxX >= ox + kChoicePanelWidth && maxY >= oy + kChoicePanelHeight;
}

// Draws the table once, then polls mouse and keys until something ends the loop. All exits of the
// loop lead through the same closing steps, which restore the arc settings.
void RunCharacterChoiceList(const std::string& fontName, uint8_t& result) {
  result = 0;
  const int ox = DrawingArea.x1, oy = DrawingArea.y1;
  if (!ChoiceListFits(ox, oy, MaxX, MaxY)) {
    ShowTitledMessage(GetMessageLine(kMsgWindowTooSmall) + "\r\n" + GetMessageLine(kMsgChoiceTableSize));
    return;
  }
  // These globals serve all arc drawing. They are kept here and put back after the loop, so an
  // early return between the two places would leave the coarse resolution in force.
  const uint8_t keptResolution = ArcResolution;
  const float keptPerRadian = ArcPointsPerRadian, keptStep = ArcStepAngle;
  ArcResolution = kChoiceResolution;
  SetArcPointLimits(kChoiceResolution);

  TChoiceLayout l = LayOutChoiceList(ox, oy);
  if (CursorShown) EraseMouseCursor();
  TPopupFrame frame{};
  frame.left = int16_t(l.x1);
  frame.right = int16_t(l.x2);
  frame.top = int16_t(l.y1);
  frame.bottom = int16_t(l.y2);
  frame.lines = int16_t(LinesForHeight(l.y2 - l.y1 + 1));
  OpenPopupFrame(frame);
  DrawGreyDialogPanel(l.x1, l.y1, l.x2, GetMessageLine(kMsgChoiceTitle), l.y2);
  PlaceCancelButton(l.boxes[0].x1, l.boxes[0].y1, l.boxes[0]);
  LoadFontFile(fontName);
  for (int i = 1; i < int(std::size(l.boxes)); ++i) {
    TBox& b = l.boxes[i];
    const int code = kFirstGlyphCode + i - 1;
    FillColorRect(b.x1, b.y1, b.x2, b.y2, GetColorRef(261));
    SetPenColor(kCellFrameColour);
    DrawFrameRect(b.x1, b.y1, b.x2 + 1, b.y2 + 1);
    if (!HasGlyph(code)) {
      // The cell stays visible as an empty frame, but ChoiceAt passes over it, so it can be
      // neither shown nor picked.
      b.flag = 0;
      continue;
    }
    // Centred in the cell on a base line a quarter up, 10/22 of the cell high.
    const double scale = kChoiceCellHeight * 10.0 / 22.0 / 10.0;
    // Half the drawn width to the left of the cell's middle. The scale is 31 / 22, about 1.41
    // pixels per glyph unit, so a glyph 6 units wide starts about 4.2 pixels left of it.
    const double x = (b.x1 + b.x2) / 2.0 - GetGlyphWidth(code) * scale / 2.0;
    const double y = b.y2 - kChoiceCellHeight / 4.0;
    // Drawing inside the clip is relative to its corner.
    SetClipWindow(b.x1 + 1, b.y1 + 1, b.x2, b.y2);
    SetPenColor(kChoiceGlyphColour);
    DrawGlyphScaled(code, x - (b.x1 + 1), y - (b.y1 + 1), scale, true);
    // The next cell is filled and framed in window coordinates again, so the clip must be lifted
    // before the loop goes on.
    ClipToClientArea();
  }
  // The button press that opened the table may still be held; without this wait it could pick the
  // cell under the mouse at once.
  WaitForMouseRelease();
  ClearKeyBuffer();

  uint8_t shown = 0;
  for (;;) {
    int16_t mx = 0, my = 0;
    PollMousePosition(mx, my);
    if (CloseRequested) {
      result = 0;
      break;
    }
    const uint8_t buttons = MouseButtonState;
    result = ChoiceAt(l, mx, my);
    // The field is redrawn only when the code changes, not on every pass of the loop.
    if (result != shown) {
      shown = result;
      ShowChoiceInfo(l, result);
    }
    // Tested before the left button, so with both pressed the table is cancelled.
    if (buttons & 4) {
      result = 0;
      break;
    }
    // A click beside the cells or on an empty one gives 0 and is ignored. The cancel button passes
    // here with its 31.
    if ((buttons & 2) && result != 0) break;
    if (PollKeyPressed()) {
      // Esc cancels: nothing is inserted, whatever lies under the mouse.
      const uint8_t key = ReadNextKey();
      if (key == 27) {
        result = 0;
        break;
      }
      // A special key arrives as 0 followed by a second code, which is taken out here so that it
      // is not read as a key of its own, such as Esc.
      if (key == 0) ReadNextKey();
      continue;
    }
    WaitForWindowMessage();
  }
  ClosePopupFrame(frame);
  ArcResolution = keptResolution;
  ArcPointsPerRadian = keptPerRadian;
  ArcStepAngle = keptStep;
  // Keeps the click that made the choice from acting again in the caller.
  WaitForMouseRelease();
}

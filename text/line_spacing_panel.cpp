// The line spacing panel; see line_spacing_panel.h.
#include "text/line_spacing_panel.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/window_draw.h"
#include "ui/cell_fields.h"
#include "ui/common_dialogs.h"
#include "ui/panels.h"
#include "view/character_cells.h"
#include "view/cursor_tracking.h"

namespace {

constexpr int kSpacingPanelWidth = 320;
constexpr int kSpacingPanelHeight = 94;
constexpr int kPanelLines = 6;         // 16-pixel lines of screen kept under the panel
constexpr int kFieldColumnOffset = 30;  // value field: columns right of the label
constexpr int kFieldCells = 8;
// The largest value with three decimals that fits the eight cells of a field.
constexpr float kValueMax = 9999.999f;
constexpr int16_t kMsgTitle = 2076;
constexpr int16_t kMsgRowLabels[kLineSpacingRows] = {2297, 2298, 2299};
constexpr int16_t kTextColour = 274;

// A height the panel can divide by: a height out of range counts as 10,
// as a text line read back would have it.
double UsableHeight(double height) {
  // The comparison with 0.005 also keeps zero and negative heights from reaching the divisions
  // below.
  return std::isfinite(height) && height >= 0.005 && height <= 9999.99 ? height : 10.0;
}

// The spacing as tenths of the height between the base lines.
double SpacingInTenths(double spacing, double height) {
  // A negative spacing is a gap, so the base lines lie height - spacing apart: -5 at height 10
  // gives 15 mm, or 15 tenths.
  return spacing >= 0 ? spacing : (height - spacing) / height * 10.0;
}

// Columns and rows count character cells of 8 x 16 pixels. The two boxes are filled by DrawPanel,
// which must therefore run before a click is tested against them.
struct TSpacingPanel {
  TPopupFrame frame{};
  TBox cancelBox{}, okBox{};
  int labelColumn = 0, fieldColumn = 0, firstRow = 0;
};

// All rows are drawn from the one spacing, so an edit in any of them shows in the other two.
void DrawValues(const TSpacingPanel& p, float spacing, double height) {
  for (int row = 1; row <= kLineSpacingRows; ++row)
    DrawPlainCellButton(p.fieldColumn, p.firstRow + row - 1,
                        FormatRealText(8, 3, float(LineSpacingRowValue(row, spacing, height))), kFieldRestText,
                        kFieldRestBox);
}

void DrawPanel(TSpacingPanel& p) {
  const TPopupFrame& f = p.frame;
  DrawGreyDialogPanel(f.left, f.top, f.right, GetMessageText(kMsgTitle, -30), f.bottom);
  PlaceCancelButton(f.right - 26, f.top + 4, p.cancelBox);
  PlaceOkButton(f.right - 48, f.top + 4, p.okBox);
  for (int row = 1; row <= kLineSpacingRows; ++row) {
    SetPenColor(kTextColour);
    DrawScreenText(p.labelColumn * 8, (p.firstRow + row - 1) * 16 + 12,
                   GetMessageText(kMsgRowLabels[row - 1], -(kFieldColumnOffset - 1)));
  }
}

}  // namespace

// The spacing is first brought to tenths of the height, whichever form it is stored in. With 15
// tenths at height 20 the rows show 150 percent, 30 mm between base lines and a 10 mm gap. A
// spacing that is no number counts as 15.
double LineSpacingRowValue(int row, double spacing, double height) {
  const double h = UsableHeight(height);
  const double a = SpacingInTenths(std::isfinite(spacing) ? spacing : 15.0, h);
  switch (row) {
    case kSpacingPercentRow: return a * 10.0;
    case kSpacingBaseLineRow: return a * h / 10.0;
    default: return (a - 10.0) * h / 10.0;
  }
}

double LineSpacingFromRowValue(int row, double value, double height) {
  const double h = UsableHeight(height);
  switch (row) {
    case kSpacingPercentRow: return value / 10.0;
    case kSpacingBaseLineRow: return value * 10.0 / h;
    // Only a positive gap can be stored as a negative spacing. A gap of 10 becomes -10, but 0 or
    // less has to go back to tenths: -5 at height 20 gives 15 / 20 x 10 = 7.5.
    default: return value > 0 ? -value : (value + h) / h * 10.0;
  }
}

double LineSpacingRowMinimum(int row, double height) {
  // At a gap of minus the height the base lines coincide and the spacing is 0. Anything lower
  // would turn the tenths negative, and they would then be read as a gap.
  return row == kSpacingGapRow ? -UsableHeight(height) : 0.0;
}

bool EditLineSpacing(float& spacing, float height) {
  if (!std::isfinite(spacing)) spacing = 15;
  TSpacingPanel p;
  TPopupFrame& f = p.frame;
  // Centred: the left edge on a character cell, the rows on 16-pixel lines.
  const int middleLine = std::max(4, (MaxY + 1) / 2 / 16);
  f.left = int16_t(std::max(0, ((MaxX + 1) / 2 - kSpacingPanelWidth / 2) / 8 * 8));
  f.right = int16_t(f.left + kSpacingPanelWidth - 1);
  f.top = int16_t(middleLine * 16 - 52);
  f.bottom = int16_t(f.top + kSpacingPanelHeight - 1);
  f.lines = int16_t(kPanelLines);
  p.labelColumn = f.left / 8 + 1;
  p.fieldColumn = p.labelColumn + kFieldColumnOffset;
  p.firstRow = middleLine - 1;
  // Kept before the arrow cursor is shown, so that the mode can be put back when the panel closes.
  const auto keptCursorMode = CursorMode;
  OpenPopupFrame(f);
  ShowArrowCursor();
  DrawPanel(p);
  DrawValues(p, spacing, height);

  int row = kSpacingPercentRow;
  bool done = false, confirmed = false;
  while (!done && !CloseRequested) {
    // The value is worked out anew on each pass, since the row or the spacing may have changed in
    // the last one.
    float value = float(LineSpacingRowValue(row, spacing, height));
    const float shown = value;
    uint8_t exitCode = 0;
    EditRealField(value, p.fieldColumn, p.firstRow + row - 1, kValueMax,
                  float(LineSpacingRowMinimum(row, height)), 3, exitCode);
    // A field left unchanged keeps the spacing exactly as it was.
    if (value != shown) spacing = float(LineSpacingFromRowValue(row, value, height));
    DrawValues(p, spacing, height);
    // Exit code 2 without the mouse button state is no click and falls through to the switch,
    // where it moves one row down.
    if (exitCode == 2 && MouseButtonState == 2) {
      // A click ended the edit: a button closes, a row becomes current.
      uint8_t code = 0;
      // Starting from the current row keeps it selected if the hit test leaves line as it is.
      int line = row;
      HitTestListClick(p.labelColumn * 8, p.firstRow * 16, (p.fieldColumn + kFieldCells) * 8 - 1,
                       (p.firstRow + kLineSpacingRows) * 16 - 1, p.cancelBox, p.okBox, 1, kLineSpacingRows, code,
                       line);
      if (code == 3 || code == 8) {
        done = true;
        confirmed = code == 8;
      } else {
        row = std::clamp(line, 1, kLineSpacingRows);
        // Waiting here keeps the same press from ending the next field edit at once.
        WaitForMouseRelease();
      }
      continue;
    }
    // Movement stops at the first and last row and does not wrap. Codes 3 and 8 close the panel
    // just as the buttons do, and only 8 confirms.
    switch (exitCode) {
      case 2:
      case 5:
      case 6: row = std::min(row + 1, int(kLineSpacingRows)); break;
      case 4:
      case 7: row = std::max(row - 1, 1); break;
      case 3:
      case 8:
        done = true;
        confirmed = exitCode == 8;
        break;
      default: break;
    }
  }
  ClosePopupFrame(f);
  CursorMode = keptCursorMode;
  WaitForMouseRelease();
  return confirmed;
}

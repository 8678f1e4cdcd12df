// Pointing at the current relief: cells, slopes, readouts and picks.
#include "relief/editing/relief_picking.h"

#include <algorithm>
#include <cmath>

#include "cad/selection_handles.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/window_draw.h"
#include "frame/window_state.h"
#include "relief/core/relief_files.h"
#include "relief/core/relief_generator_support.h"
#include "relief/core/relief_pictures.h"
#include "relief/editing/relief_cell_file.h"
#include "ui/common_dialogs.h"
#include "ui/popup_list.h"
#include "ui/prompt_line.h"
#include "ui/spin_value.h"
#include "view/character_cells.h"
#include "view/cursor_tracking.h"
#include "view/relief_palette.h"
#include "view/view_transform.h"

namespace {

constexpr double kPickDegreesPerRadian = 180.0 / 3.14159265358979323846;
// The field editor's exit code for the middle button (or right with Shift).
constexpr uint8_t kPickExitCode = 9;
// Prompt and raw-value line colours: white box, dark text.
constexpr int16_t kPickPromptBox = 261;
constexpr int16_t kPickPromptText = 274;
// The first entry of the relief ramp.
constexpr int kPickRampFirst = 32;
// Where the readouts stand (character cell).
constexpr int kPickReadoutColumn = 1, kPickReadoutRow = 2;

// Rounds to the nearest index, halves to even, and holds it within 0 .. count - 1: with a count of
// 4, 3.6 rounds to 4 and becomes 3. A count of 0 gives 0, so the caller must know that there are
// cells.
int32_t PickClampIndex(double v, int32_t count) {
  if (!(v == v)) return 0;  // not a number
  // The limit of 1e9 comes before the cast because a double outside the range of int32_t has no
  // defined result there.
  const double r = std::nearbyint(std::clamp(v, -1.0e9, 1.0e9));
  return std::clamp<int32_t>(int32_t(r), 0, std::max(count - 1, 0));
}

int PickPaletteTop() { return std::clamp<int>(PaletteSize, 0, 255); }

}  // namespace

// --- cells and heights ---------------------------------------------------------------------

void CellOfWorldPoint(const TReliefHeader& h, double x, double y, int32_t& column, int32_t& row) {
  // A step of 0 would divide by zero; 1 stands in for it. Points beyond the relief give its
  // nearest edge cell, so the result does not tell whether the point was on the relief.
  const double sx = h.stepX != 0 ? h.stepX : 1.0, sy = h.stepY != 0 ? h.stepY : 1.0;
  column = PickClampIndex((x - h.originX) / sx, h.cellsPerRow);
  // World Y runs up and file rows run down. With 100 rows, a step of 0.5 and an origin of 0, Y =
  // 10 gives 100 - 20 - 1 = row 79.
  row = PickClampIndex(double(h.rows) - (y - h.originY) / sy - 1.0, h.rows);
}

void WorldPointOfCell(const TReliefHeader& h, int32_t column, int32_t row, float& x, float& y) {
  x = float(double(column) * h.stepX + h.originX);
  y = float(double(h.rows - 1 - row) * h.stepY + h.originY);
}

// At an edge the cell stands in for its missing neighbour, so the two lie 1 cell apart there
// instead of 2, and 0 apart in a relief of one column or row. Slopes must divide by this real
// distance.
TCellNeighbours NeighbourCells(const TReliefHeader& h, int32_t column, int32_t row) {
  const int32_t lastColumn = std::max<int32_t>(h.cellsPerRow - 1, 0), lastRow = std::max<int32_t>(h.rows - 1, 0);
  return {std::max(column - 1, 0), std::min(column + 1, lastColumn), std::max(row - 1, 0), std::min(row + 1, lastRow)};
}

// Positive when the height falls from near to far: 300 and 100 over 2 cells, at 0.01 mm a unit and
// a step of 1 mm, fall 2 mm in 2 mm and give 45 degrees. A distance of zero counts as level.
double ReliefSlopeDegrees(int32_t nearValue, int32_t farValue, int32_t cells, float zUnit, float step) {
  const double run = double(cells) * step;
  if (cells == 0 || run == 0) return 0;
  return std::atan(double(nearValue - farValue) * zUnit / run) * kPickDegreesPerRadian;
}

double ReliefCellHeight(const TReliefHeader& h, int32_t value, bool withOrigin) {
  return double(value) * h.zUnit + (withOrigin ? h.originZ : 0.0);
}

double ReliefReadoutHeight(const TReliefHeader& h, int32_t value, bool withOrigin) {
  if (withOrigin) return ReliefCellHeight(h, value, true);
  return double(value + h.lowestCell) * h.zUnit;
}

// Takes the text colour from the other half of the ramp than the box. With a palette top of 255
// the middle is 143: box colour 143 gets text 255, box colour 144 gets text 32.
int GetReadoutTextColour(int boxColour) {
  const int top = PickPaletteTop();
  return boxColour > (top - kPickRampFirst) / 2 + kPickRampFirst ? kPickRampFirst : top;
}

// The colour scale is worked out from the header's lowest and highest cell, so a header with stale
// limits would shift the colours.
int ReliefCellColour(const TReliefHeader& h, int32_t value) {
  return HeightToColourIndex(value, h.lowestCell, ComputeColourStepPerHeight(h.highestCell, h.lowestCell));
}

std::string FormatCursorReadoutLine(const TReliefHeader& h, const TCursorReadout& r, bool withOrigin) {
  float x = 0, y = 0;
  WorldPointOfCell(h, r.column, r.row, x, y);
  return "X=" + FormatRealText(8, 3, x) + "mm  Y=" + FormatRealText(8, 3, y) + "mm  Z=" +
         FormatRealText(8, 4, float(ReliefReadoutHeight(h, r.value, withOrigin))) + "mm  A=" +
         FormatRealText(8, 2, float(r.slopeA)) + "\xF8  B=" + FormatRealText(8, 2, float(r.slopeB)) + "\xF8";
}

// Shows the cell numbers as they stand in the file, without height unit or origin, to go with the
// line in mm.
std::string FormatRawValueLine(const TCursorReadout& r) {
  const auto n = [](int32_t v) { return FormatLongText(v, 6); };
  return "px=" + n(r.column) + " py=" + n(r.row) + " pzl=" + n(r.left) + " pz=" + n(r.value) + " pzr=" + n(r.right) +
         " pzo=" + n(r.up) + " pzu=" + n(r.down);
}

std::string FormatCellReadoutLine(const TReliefHeader& h, int32_t column, int32_t row, int32_t value,
                                  bool withOrigin) {
  float x = 0, y = 0;
  WorldPointOfCell(h, column, row, x, y);
  return "RX=" + FormatRealText(8, 3, x) + "  RY=" + FormatRealText(8, 3, y) +
         "  RZ=" + FormatRealText(8, 4, float(ReliefCellHeight(h, value, withOrigin)));
}

// --- on screen ---------------------------------------------------------------------------------

void MapCursorToReliefCell(int32_t rows, int32_t cellsPerRow, int32_t& column, float xOrigin, float yOrigin,
                           float xStep, float yStep, int32_t& row) {
  // Polled first, so that the mouse position tested and the world point converted belong to the
  // same moment.
  PollGraphicCursor();
  const TLayoutRect& a = DrawingArea;
  if (MouseX < a.x1 || MouseX > a.x2 || MouseY < a.y1 || MouseY > a.y2) {
    // -1 marks a mouse outside the drawing area; callers test the column for it. Inside the area
    // but beside the relief the nearest edge cell is returned instead.
    column = row = -1;
    return;
  }
  // Only the fields CellOfWorldPoint reads are filled. The counts are limited before the cast,
  // since the header holds them in 16 bits and a larger number would wrap around.
  TReliefHeader h{};
  h.rows = uint16_t(std::clamp<int32_t>(rows, 0, 65535));
  h.cellsPerRow = uint16_t(std::clamp<int32_t>(cellsPerRow, 0, 65535));
  h.originX = xOrigin;
  h.originY = yOrigin;
  h.stepX = xStep;
  h.stepY = yStep;
  CellOfWorldPoint(h, CursorPoint.x, CursorPoint.y, column, row);
}

void ShowReliefCursorReadout(const TReliefHeader& h, int col, int line, const TCursorReadout& r, int colour,
                             bool withOrigin) {
  EraseMouseCursor();
  DrawCellButton(col, line, FormatCursorReadoutLine(h, r, withOrigin), false, int16_t(GetReadoutTextColour(colour)),
                 int16_t(colour));
  // The raw values stand one character row above, so line must leave room for them.
  DrawCellButton(col, line - 1, FormatRawValueLine(r), false, kPickPromptText, kPickPromptBox);
}

void ShowReliefCellReadout(const TReliefHeader& h, int col, int line, int32_t value, int32_t cellColumn,
                           int32_t cellRow, int colour, bool withOrigin) {
  EraseMouseCursor();
  DrawCellButton(col, line, FormatCellReadoutLine(h, cellColumn, cellRow, value, withOrigin), false,
                 int16_t(GetReadoutTextColour(colour)), int16_t(colour));
}

namespace {

// Drawn in XOR mode: the same line drawn a second time removes itself. The caller therefore has to
// repeat exactly the end points it drew last.
void DrawPickRubberBand(float fromX, float fromY, float x, float y) {
  SetDrawColorAndMode(kXorMode, ReliefColourBase);
  MoveToWorldPoint(fromX, fromY);
  LineToWorldPoint(x, y);
}

// The cell, its four neighbours and the slopes.
TCursorReadout ReadCursorCell(TReliefCellFile& f, int32_t column, int32_t row) {
  TCursorReadout r;
  r.column = column;
  r.row = row;
  const TCellNeighbours n = NeighbourCells(f.h, column, row);
  // A cell that cannot be read counts as 0, so the readout goes on.
  const auto cell = [&](int32_t c, int32_t k) {
    int16_t v = 0;
    return f.ReadCell(c, k, v) ? int32_t(v) : 0;
  };
  r.value = cell(column, row);
  r.left = cell(n.left, row);
  r.right = cell(n.right, row);
  r.up = cell(column, n.up);
  r.down = cell(column, n.down);
  // B runs along X and is positive when the relief falls to the right; A runs along Y and is
  // positive when it falls towards the upper row.
  r.slopeB = ReliefSlopeDegrees(r.left, r.right, n.right - n.left, f.h.zUnit, f.h.stepX);
  r.slopeA = ReliefSlopeDegrees(r.down, r.up, n.down - n.up, f.h.zUnit, f.h.stepY);
  return r;
}

}  // namespace

// Follows the mouse over the relief until a button is pressed or the program closes. On entry x
// and y are the fixed end of the rubber band; on return they are the world point of the cell. Only
// a press of button 2 inside the drawing area returns true.
bool TrackReliefCursor(const std::string& prompt, float& x, float& y, bool band, bool withOrigin,
                       int32_t& column, int32_t& row, int32_t& value, int32_t& colour) {
  // Set before the file is opened, so both are defined even when that fails; x, y, column and row
  // then keep the caller's values.
  value = colour = ReliefColourBase;
  ShowPromptLine(0, prompt, kPickPromptBox, kPickPromptText);
  TReliefCellFile f;
  if (!f.Open(CurrentReliefName, false)) return false;
  const TReliefHeader& h = f.h;
  // Kept apart because x and y are overwritten at the end, while the band needs its start until it
  // has been removed.
  const float fromX = x, fromY = y;
  float endX = CursorPoint.x, endY = CursorPoint.y;
  if (band) DrawPickRubberBand(fromX, fromY, endX, endY);
  int32_t shownColumn = 0, shownRow = 0;
  column = row = 0;
  // A result left from an earlier press would end the loop in its first round.
  ButtonResult = 0;
  for (;;) {
    MapCursorToReliefCell(h.rows, h.cellsPerRow, column, h.originX, h.originY, h.stepX, h.stepY, row);
    if (column >= 0) {
      // endX and endY hold the end last drawn, not the present mouse position: the old line is
      // removed with them before the new one is drawn.
      if (band && (CursorPoint.x != endX || CursorPoint.y != endY)) {
        DrawPickRubberBand(fromX, fromY, endX, endY);
        endX = CursorPoint.x;
        endY = CursorPoint.y;
        DrawPickRubberBand(fromX, fromY, endX, endY);
      }
      // The file is read and the readout drawn only when the cell changes, not on each round of
      // the loop.
      if (column != shownColumn || row != shownRow) {
        shownColumn = column;
        shownRow = row;
        const TCursorReadout r = ReadCursorCell(f, column, row);
        value = r.value;
        colour = ReliefCellColour(h, r.value);
        ShowReliefCursorReadout(h, kPickReadoutColumn, kPickReadoutRow, r, colour, withOrigin);
      }
    }
    // Tested also while the mouse is outside the drawing area, so a press there ends the tracking
    // as well.
    if (ButtonResult != 0 || GetMouseButtonState() != 0 || CloseRequested) break;
  }
  if (band) DrawPickRubberBand(fromX, fromY, endX, endY);
  // The value of the cell returned, also when the press came in the cell
  // the readout starts on (0, 0), which was never read.
  if (column >= 0) {
    int16_t v = 0;
    if (f.ReadCell(column, row, v)) value = v, colour = ReliefCellColour(h, v);
  }
  // After a press outside, column and row are -1 and this point lies beside the relief, so x and y
  // should be used only when the result is true.
  WorldPointOfCell(h, column, row, x, y);
  const uint8_t button = ButtonResult != 0 ? ButtonResult : GetMouseButtonState();
  f.Close();
  // A press beside the relief's view picks no cell.
  return button == 2 && !CloseRequested && column >= 0;
}

bool PickReliefCell(int32_t& value, int32_t& colour, bool withOrigin) {
  float x = 0, y = 0;
  int32_t column = 0, row = 0;
  return TrackReliefCursor("", x, y, false, withOrigin, column, row, value, colour);
}

// The height keeps its value when no cell is picked, so callers can preset it.
void PickReliefHeight(bool withOrigin, float& height) {
  // The press that led here must be released first, or the tracking would take it as the pick.
  WaitForMouseRelease();
  int32_t value = 0, colour = 0;
  if (!PickReliefCell(value, colour, withOrigin)) return;
  TReliefHeader h{};
  // The pick returns only the raw cell value; unit and origin for the conversion come from the
  // header.
  ReadCurrentReliefHeader(h);
  height = float(ReliefCellHeight(h, value, withOrigin));
}

void InputValueOrPickHeight(const std::string& prompt, float& value, int row, int withOrigin) {
  uint8_t exitCode = 0;
  AskSpinValue(prompt, row, value, -9999.0f, 9999.0f, 0.1f, exitCode);
  // On this exit code the picked height replaces the entered value; a pick given up leaves the
  // value as the entry line returned it.
  if (exitCode == kPickExitCode) PickReliefHeight(withOrigin != 0, value);
}

// The height includes the Z origin whatever the Z-zero flag says. It stays unchanged when the file
// or the cell cannot be read, and a point beside the relief gets the height of the nearest edge
// cell.
void GetReliefHeightAtPoint(float& height, float x, float y) {
  TReliefCellFile f;
  if (!f.Open(CurrentReliefName, false)) return;
  int32_t column = 0, row = 0;
  CellOfWorldPoint(f.h, x, y, column, row);
  int16_t v = 0;
  if (f.ReadCell(column, row, v)) height = float(ReliefCellHeight(f.h, v, true));
}

void ShowReliefPositionReadout() {
  if (!IsReliefFileNonEmpty(CurrentReliefName)) {
    ShowMessageNumber(kMsgNoData);
    return;
  }
  float x = 0, y = 0;
  int32_t column = 0, row = 0, value = 0, colour = 0;
  WaitForMouseRelease();
  {
    // A press on the menus ends the readout and goes to them.
    const TPointWait pointWait;
    // The result is not needed: the readout drawn during the tracking is the whole purpose.
    TrackReliefCursor("", x, y, false, ReliefZeroFlag != 0, column, row, value, colour);
  }
  // Waits for the closing press to end, after pointWait has gone out of scope with the block
  // above.
  WaitForMouseRelease();
}

void MeasureReliefPoints() {
  const double d = MeasurePickedDistance();
  // A distance of 0 shows no message.
  if (d > 0) ShowTitledMessage("L=" + FormatRealText(10, 3, float(d)) + " mm");
}

// The box receives first column, first row, last column and last row, with both ends belonging to
// it. It is not written when no rectangle was picked.
bool PickReliefCellBox(int32_t (&box)[4]) {
  TExtentsPair rectangle{};
  bool picked = false;
  PickRectangle(rectangle, picked);
  if (!picked) return false;
  DrawExtentFrame(rectangle);
  const TVectorRecord low{0, rectangle.minCorner.x, rectangle.minCorner.y, 0};
  const TVectorRecord high{0, rectangle.maxCorner.x, rectangle.maxCorner.y, 0};
  CurrentReliefAreaToCells(low, high, box);
  return true;
}

// Blocks until the cell under the mouse or the pressed buttons differ from the watch, then stores
// the new state there. A caller can thus loop on it and do its work once for each change.
bool WaitForCursorCellChange(const TReliefHeader& h, TCursorCellWatch& watch, uint8_t stopButton) {
  for (;;) {
    int32_t column = -1, row = -1;
    MapCursorToReliefCell(h.rows, h.cellsPerRow, column, h.originX, h.originY, h.stepX, h.stepY, row);
    const uint8_t buttons = GetMouseButtonState();
    // Tested before the column, so the stop button also works with the mouse outside the drawing
    // area. The watch is left unchanged then.
    if (buttons == stopButton || ButtonResult == stopButton || CloseRequested) return false;
    // Other buttons pressed outside the area are passed over, and holding the mouse still keeps
    // the loop waiting.
    if (column < 0 || (column == watch.column && row == watch.row && buttons == watch.buttons)) continue;
    watch.column = column;
    watch.row = row;
    watch.buttons = buttons;
    return true;
  }
}

// Prepares the place and title only; the caller has to add the entries before it shows the menu.
void OpenReliefMenuAtMouse(TPopupList& list, int16_t title) {
  InitPopupList(list);
  list.x = MouseX;
  list.y = int16_t(MouseY - kPopupLiftAboveMouse);
  list.result = 1;
  list.title = GetMessageLine(title);
}

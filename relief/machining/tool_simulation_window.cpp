// The tool simulation window: settings, the four panels and the click loop.
#include "relief/machining/tool_simulation_window.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>

#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/progress_bar.h"
#include "frame/quiet_files.h"
#include "frame/window_draw.h"
#include "frame/window_state.h"
#include "relief/core/current_relief.h"
#include "relief/core/relief_files.h"
#include "relief/core/relief_pictures.h"
#include "relief/editing/relief_picking.h"
#include "relief/machining/layer_milling_block.h"
#include "relief/machining/tool_simulation.h"
#include "paths/tool_table.h"
#include "ui/common_dialogs.h"
#include "ui/cell_fields.h"
#include "ui/panels.h"
#include "ui/prompt_line.h"
#include "ui/prompt_strip.h"
#include "view/character_cells.h"
#include "view/cursor_tracking.h"

namespace {

constexpr int16_t kSimMsgStepoverMm = 2809;
constexpr int16_t kSimMsgTitle = 2810;
constexpr int16_t kSimMsgToolNumber = 682;
constexpr int16_t kSimMsgPercent = 2811;
constexpr int16_t kSimMsgPanelTitles[4] = {2812, 2813, 2814, 2815};
constexpr int16_t kSimMsgPrompt = 2816;
constexpr int16_t kSimMsgTooSmall = 5054;
constexpr int16_t kSimPromptBackground = 261, kSimPromptText = 274;
constexpr uint8_t kSimToolChecks = 18;
constexpr int16_t kSimMostToolNumber = 199;
constexpr uint8_t kSimRightButton = 4;
constexpr uint8_t kSimLeftButton = 2;
// Frame layout (pixels): width, top below the window's top, title strip.
constexpr int kSimFrameWidth = 260;
constexpr int kSimFrameTop = 40;  // without a drawing area
constexpr int kSimTitleStrip = 24;
constexpr int kSimPanelMargin = 12;
constexpr int kSimPanelTitle = 18;

struct TSimPanel {
  int x1, y1, x2, y2;  // the picture's box
};

struct TSimLayout {
  TPopupFrame frame{};
  TSimPanel panels[4]{};
  int width = 0, height = 0;  // cells of the window relief
};

TSimLayout LayOutSimulationFrame() {
  TSimLayout l;
  // Over the right part of the drawing area (the whole client area when
  // the layout has none).
  const bool area = DrawingArea.x2 > DrawingArea.x1 + kSimFrameWidth && DrawingArea.y2 > DrawingArea.y1 + 200;
  const int right = area ? DrawingArea.x2 : ClientWidth() - 1;
  const int top = area ? DrawingArea.y1 : kSimFrameTop;
  const int bottom = area ? DrawingArea.y2 : MaxY;
  l.frame.left = int16_t(std::max(0, right - kSimFrameWidth));
  l.frame.right = int16_t(right);
  l.frame.top = int16_t(top);
  l.frame.lines = int16_t(std::max(8, (bottom - top) / 16));
  l.frame.bottom = int16_t(l.frame.top + l.frame.lines * 16 - 2);
  const int inner = l.frame.bottom - l.frame.top - kSimTitleStrip;
  l.width = std::max(1, l.frame.right - l.frame.left - kSimPanelMargin);
  l.height = std::max(1, inner / 4 - kSimPanelTitle);
  for (int i = 0; i < 4; ++i) {
    TSimPanel& p = l.panels[i];
    p.x1 = l.frame.left + kSimPanelMargin / 2;
    p.x2 = p.x1 + l.width;
    p.y1 = l.frame.top + kSimTitleStrip + i * (inner / 4) + kSimPanelTitle;
    p.y2 = p.y1 + l.height;
  }
  return l;
}

void DrawSimulationFrame(const TSimLayout& l) {
  DrawGreyDialogPanel(l.frame.left, l.frame.top, l.frame.right, GetMessageLine(kSimMsgTitle), l.frame.bottom);
  for (int i = 0; i < 4; ++i) {
    const TSimPanel& p = l.panels[i];
    DrawTitleStrip(p.x1, p.y1 - kSimPanelTitle, p.x2, GetMessageLine(kSimMsgPanelTitles[i]), p.y1 - 2);
    FillColorRect(p.x1, p.y1, p.x2, p.y2, plat::Rgb(255, 255, 255));
  }
}

// The height range of a relief in mm: (highest - lowest cell) x Z unit.
double ReliefHeightRangeMm(const TReliefGrid& g) {
  return (double(g.header.highestCell) - g.header.lowestCell) * g.header.zUnit;
}

// The panel's relief is also left in "RELAR1.BAK" (the last panel drawn
// is there after a click).
void DrawSimulationPanel(const TSimPanel& p, const TReliefGrid& g) {
  FillColorRect(p.x1, p.y1, p.x2, p.y2, plat::Rgb(255, 255, 255));
  if (g.rows16.empty()) return;
  QuietFileError = 0;
  SaveReliefFile16(g, kSimulationPanelFile, false);
  QuietFileError = 0;
  DrawReliefRowsAsPixels(g, p.x1, p.y1 - 1, p.x2, p.y2 + 1);
  char text[32];
  std::snprintf(text, sizeof text, "%.3f mm", ReliefHeightRangeMm(g));
  const int w = int(std::string(text).size()) * 8 + 4;
  FillColorRect(p.x2 - w, p.y2 - 16, p.x2, p.y2, plat::Rgb(255, 255, 255));
  DrawScreenText(p.x2 - w + 2, p.y2 - 16, text);
}

// The window relief: rows x cols cells from (firstRow, firstCol) of the
// relief, with the relief's header moved to the window's origin.
TReliefGrid ReadReliefWindow(const TReliefGrid& relief, int firstRow, int firstCol, int rows, int cols) {
  const TReliefHeader& h = relief.header;
  assert(firstRow >= 0 && firstRow + rows <= int(h.rows) && firstCol >= 0 && firstCol + cols <= int(h.cellsPerRow));
  TReliefGrid w;
  w.header = h;
  w.header.rows = uint16_t(rows);
  w.header.cellsPerRow = uint16_t(cols);
  w.header.originX = h.originX + float(firstCol) * h.stepX;
  w.header.originY = h.originY + float(int(h.rows) - firstRow - rows) * h.stepY;
  for (int r = 0; r < rows; ++r) {
    const auto& src = relief.rows16[size_t(firstRow + r)];
    w.rows16.emplace_back(src.begin() + firstCol, src.begin() + firstCol + cols);
  }
  RecomputeReliefRange(w);
  return w;
}

void SimulateAtCell(const TSimLayout& l, const TReliefGrid& relief, int row, int column, const TToolShape& tool,
                    float s) {
  int rows = l.height, cols = l.width, firstRow = 0, firstCol = 0;
  PlaceSimulationWindow(row, column, int(relief.header.rows), int(relief.header.cellsPerRow), rows, cols, firstRow,
                        firstCol);
  if (rows < 2 || cols < 2) return;
  const TReliefGrid window = ReadReliefWindow(relief, firstRow, firstCol, rows, cols);
  for (int i = 1; i < 4; ++i) DrawSimulationPanel(l.panels[i], TReliefGrid{});
  DrawSimulationPanel(l.panels[0], window);
  TReliefGrid tip, milled, rest;
  TCompensationResult result = CompensateWindow(window, tool, tip);
  if (result == 0) {
    DrawSimulationPanel(l.panels[1], tip);
    if (s <= kSimulationSmallestStepover) result = MillSurfaceByInverseCompensation(tip, tool, milled);
    else if (!SimulateCutAlongLines(window, tip, tool, s, milled)) result = 4;
  }
  if (result != 0) {
    // No panel shows what an earlier click or a stale work file left.
    for (int i = 1; i < 4; ++i) DrawSimulationPanel(l.panels[i], TReliefGrid{});
    if (CloseProgressBox()) RedrawCoordinateReadout();
    ShowCompensationError(result);
    return;
  }
  DrawSimulationPanel(l.panels[2], milled);
  ComputeRemainingMaterial(window, milled, rest);
  DrawSimulationPanel(l.panels[3], rest);
  // The compensations' bar goes, and the position readout comes back.
  if (CloseProgressBox()) RedrawCoordinateReadout();
}

// The marker of the piece a click would examine: the window's extent in the
// main view, in XOR, kept while the cell under the mouse and the button
// state stay.
struct TSimMarker {
  bool shown = false;
  int firstRow = 0, firstCol = 0, rows = 0, cols = 0;
  uint8_t state = 0;
};

void ToggleSimMarker(const TReliefHeader& h, const TSimMarker& m) {
  TPointRecord a{}, b{};
  a.x = h.originX + float(m.firstCol) * h.stepX;
  a.y = h.originY + float(int(h.rows) - m.firstRow - m.rows) * h.stepY;
  b.x = a.x + float(m.cols) * h.stepX;
  b.y = a.y + float(m.rows) * h.stepY;
  XorWorldRectangle(a, b);
}

void HideSimMarker(const TReliefHeader& h, TSimMarker& m) {
  if (m.shown) ToggleSimMarker(h, m);
  m.shown = false;
}

// The cell under the mouse (row and column -1 off the relief or over the
// frame).
void SimCellUnderMouse(const TSimLayout& l, const TReliefHeader& h, int32_t& row, int32_t& column) {
  row = column = -1;
  if (MouseX >= l.frame.left) return;
  MapCursorToReliefCell(h.rows, h.cellsPerRow, column, h.originX, h.originY, h.stepX, h.stepY, row);
  if (row < 0 || column < 0) row = column = -1;
}

// The marker follows the cell under the mouse: redrawn when the window's
// place or the button state changes, removed off the relief.
void TrackSimMarker(const TSimLayout& l, const TReliefHeader& h, uint8_t state, TSimMarker& m) {
  int32_t row = -1, column = -1;
  SimCellUnderMouse(l, h, row, column);
  if (row < 0) {
    HideSimMarker(h, m);
    return;
  }
  TSimMarker next;
  next.rows = l.height;
  next.cols = l.width;
  PlaceSimulationWindow(row, column, int(h.rows), int(h.cellsPerRow), next.rows, next.cols, next.firstRow,
                        next.firstCol);
  next.state = state;
  next.shown = true;
  if (m.shown && next.firstRow == m.firstRow && next.firstCol == m.firstCol && next.state == m.state) return;
  HideSimMarker(h, m);
  ToggleSimMarker(h, next);
  m = next;
}

// --- the settings dialog ---------------------------------------------------------------------

// A frame over the drawing area's upper left part: the tool number and the
// stepover percent in cell fields, the stepover in mm below them, the tool's
// picture at the right (a click on it opens the tool list).
constexpr int kSimDlgLeft = 40, kSimDlgTop = 80, kSimDlgRight = 440, kSimDlgBottom = 256;
constexpr int kSimDlgCaptionColumn = 6, kSimDlgValueColumn = 25, kSimDlgFirstRow = 8, kSimDlgMmRow = 11;
constexpr int kSimPictureX1 = 288, kSimPictureY1 = 112, kSimPictureX2 = 432, kSimPictureY2 = 248;
constexpr int16_t kSimDlgText = 274, kSimDlgField = 260;
constexpr uint8_t kSimFormConfirmed = 8;
enum TSimDlgElement { kSimFieldTool = 1, kSimFieldPercent, kSimElementCancel, kSimElementOk, kSimElementToolList };

struct TSimDialog {
  TPopupFrame frame{};
  TBox cancel{}, ok{};
  int16_t tool = 0;
  float percent = 0;
  float stepY = 0;  // the relief's Y step, which limits the stepover
  TToolRecord record{};
};

void DrawSimToolPicture(TSimDialog& d) {
  if (CursorShown) EraseMouseCursor();
  if (d.tool < 0 || d.tool > kSimMostToolNumber) {
    DrawGreyEtchedBox(kSimPictureX1, kSimPictureY1, kSimPictureX2, kSimPictureY2);
  } else {
    ReadToolRecord(d.record, d.tool);
    DrawToolPicture(kSimPictureX1, kSimPictureY1, kSimPictureX2, kSimPictureY2, 0, d.record);
  }
  SetRopCopy();
}

void DrawSimDialogValues(const TSimDialog& d) {
  if (CursorShown) EraseMouseCursor();
  const int row1 = kSimDlgFirstRow, row2 = kSimDlgFirstRow + 1;
  WriteCellText(kSimDlgCaptionColumn, row1, GetMessageText(kSimMsgToolNumber, -18), false, kSimDlgText, kSimDlgText);
  DrawCellButton(kSimDlgValueColumn, row1, FormatCellNumber(d.tool), false, kSimDlgText, kSimDlgField);
  WriteCellText(kSimDlgCaptionColumn, row2, GetMessageText(kSimMsgPercent, -18), false, kSimDlgText, kSimDlgText);
  DrawCellButton(kSimDlgValueColumn, row2, FormatRealText(8, 3, d.percent), false, kSimDlgText, kSimDlgField);
  float shown = d.percent;
  const float s = StepoverFromPercent(d.record.tipRadius, d.record.ballRadius, d.stepY, shown);
  WriteCellText(kSimDlgCaptionColumn, kSimDlgMmRow, GetMessageText(kSimMsgStepoverMm, -18) + FormatRealText(8, 3, s),
                false, kSimDlgText, kSimDlgText);
  SetRopCopy();
}

void DrawSimDialog(TSimDialog& d) {
  if (CursorShown) EraseMouseCursor();
  DrawGreyDialogPanel(kSimDlgLeft, kSimDlgTop, kSimDlgRight, GetMessageLine(kSimMsgTitle), kSimDlgBottom);
  PlaceOkButton(kSimDlgRight - 48, kSimDlgTop + 4, d.ok);
  PlaceCancelButton(kSimDlgRight - 26, kSimDlgTop + 4, d.cancel);
  DrawSimToolPicture(d);
  DrawSimDialogValues(d);
}

// A left click: the button, the picture or the field under the mouse.
void PickSimDialogElement(const TSimDialog& d, int& element) {
  WaitForMouseRelease();
  if (IsMouseInBox(d.cancel)) element = kSimElementCancel;
  else if (IsMouseInBox(d.ok)) element = kSimElementOk;
  else if (IsMouseInRect(kSimPictureX1, kSimPictureY1, kSimPictureX2, kSimPictureY2)) element = kSimElementToolList;
  else if (IsMouseInRect(kSimDlgLeft, kSimDlgTop, kSimPictureX1 - 1, kSimDlgBottom)) {
    const int row = MouseY / 16 - kSimDlgFirstRow + 1;
    if (row == kSimFieldTool || row == kSimFieldPercent) element = row;
  }
}

void ChooseSimTool(TSimDialog& d) {
  int16_t chosen = std::clamp<int16_t>(d.tool, 0, kSimMostToolNumber);
  RunToolSelectionDialog(chosen, kSimMostToolNumber, 2);
  d.tool = chosen;
  DrawSimToolPicture(d);
  DrawSimDialogValues(d);
}

// The fields until cancel (3) or confirm (8): Enter and Down go to the next
// field, Up to the previous one; PgDn and PgUp step the tool number, a middle
// click on it opens the tool list; the right button cancels.
uint8_t RunToolSimulationDialog(TSimDialog& d) {
  int element = kSimFieldTool;
  uint8_t exitCode = 0;
  while (exitCode != 3 && exitCode != kSimFormConfirmed) {
    switch (element) {
      case kSimElementCancel: exitCode = 3; continue;
      case kSimElementOk: exitCode = kSimFormConfirmed; continue;
      case kSimElementToolList:
        ChooseSimTool(d);
        element = kSimFieldTool;
        exitCode = 0;
        continue;
      case kSimFieldTool: {
        const int16_t before = d.tool;
        EditIntegerField(d.tool, kSimMostToolNumber, 0, 8, kSimDlgValueColumn, kSimDlgFirstRow, exitCode);
        StepFieldNumber(d.tool, exitCode, 0, kSimMostToolNumber);
        if (exitCode == 9) {
          ChooseSimTool(d);
          exitCode = 0;
        } else if (d.tool != before) {
          DrawSimToolPicture(d);
        }
        DrawSimDialogValues(d);
        break;
      }
      default:
        EditRealFieldThreeDecimals(d.percent, kSimDlgValueColumn, kSimDlgFirstRow + 1, 100.0f, 0.0f, exitCode);
        DrawSimDialogValues(d);
        break;
    }
    if (exitCode == 3 || exitCode == kSimFormConfirmed) break;
    int16_t mx = 0, my = 0;
    PollMousePosition(mx, my);
    if (MouseButtonState & 2) {
      PickSimDialogElement(d, element);
      exitCode = 0;
      continue;
    }
    if (exitCode == 2 || exitCode == 5) element = kSimFieldPercent;
    else if (exitCode == 4) element = kSimFieldTool;
    if ((MouseButtonState & 4) || CloseRequested) {
      WaitForMouseRelease();
      exitCode = 3;
    }
  }
  return exitCode;
}

// The settings: the tool and percent of block 25's first slot asked; on a
// confirmed dialog whose tool passes the checks they go back into the block.
// False when cancelled.
bool AskToolSimulationSettings(float stepY, TToolRecord& tool, float& percent) {
  TLayerMillingBlock b;
  ReadLayerMillingBlock(b);
  TLayerMillingSlot& slot = b.slots[kRoughingSlot];
  TSimDialog d;
  d.tool = int16_t(std::clamp<int>(slot.tool, 0, kSimMostToolNumber));
  d.percent = float(std::clamp<int>(slot.stepPercent, 0, 100));
  d.stepY = stepY;
  if (CursorShown) EraseMouseCursor();
  d.frame.left = kSimDlgLeft;
  d.frame.top = kSimDlgTop;
  d.frame.right = kSimDlgRight;
  d.frame.bottom = kSimDlgBottom;
  d.frame.lines = int16_t((kSimDlgBottom - kSimDlgTop) / 16 + 1);
  OpenPopupFrame(d.frame);
  DrawSimDialog(d);
  ShowArrowCursor();
  const uint8_t result = RunToolSimulationDialog(d);
  ClosePopupFrame(d.frame);
  WaitForMouseRelease();
  if (result != kSimFormConfirmed) return false;
  ReadToolRecord(tool, d.tool);
  if (!ConfirmToolValues(tool, kSimToolChecks)) return false;
  percent = std::clamp(d.percent, 0.0f, 100.0f);
  slot.tool = d.tool;
  slot.stepPercent = int16_t(std::lround(percent));
  WriteLayerMillingBlock(b);
  return true;
}

}  // namespace

void RunToolSimulationWindow(const std::string& reliefName, const TToolRecord& toolRecord, float percent) {
  TReliefGrid relief;
  QuietFileError = 0;
  if (!LoadReliefFile16(reliefName, relief)) {
    QuietFileError = 0;
    ShowMessageNumber(kMsgNoData);
    return;
  }
  if (relief.rows16.size() < 2 || relief.header.cellsPerRow < 2) {
    // One row or column leaves no window to simulate in: said, not a window
    // that never opens.
    ShowTitledMessage(GetMessageText(kSimMsgTooSmall, -39));
    return;
  }
  const TToolShape tool{toolRecord.tipRadius, toolRecord.angle, toolRecord.ballRadius, toolRecord.shankRadius};
  const float s = StepoverFromPercent(tool.tip, tool.ball, relief.header.stepY, percent);
  if (CursorShown) EraseMouseCursor();
  TSimLayout l = LayOutSimulationFrame();
  OpenPopupFrame(l.frame);
  DrawSimulationFrame(l);
  ShowPromptLine(1, GetMessageLine(kSimMsgPrompt), kSimPromptBackground, kSimPromptText);
  WaitForMouseRelease();
  const TReliefHeader& h = relief.header;
  TSimMarker marker;
  for (;;) {
    ButtonResult = 0;
    PollGraphicCursor();
    const uint8_t state = CloseRequested ? kSimRightButton : (ButtonResult != 0 ? ButtonResult : MouseButtonState);
    if (state & kSimRightButton) break;
    TrackSimMarker(l, h, state, marker);
    if (state == kSimLeftButton && MouseX < l.frame.left) {
      int32_t column = -1, row = -1;
      SimCellUnderMouse(l, h, row, column);
      // The computation's progress box may cover the marker: it goes first
      // and comes back with the next move.
      HideSimMarker(h, marker);
      if (column >= 0 && row >= 0) SimulateAtCell(l, relief, row, column, tool, s);
      WaitForMouseRelease();
    }
    WaitForWindowMessage();
  }
  HideSimMarker(h, marker);
  WaitForMouseRelease();
  ClosePopupFrame(l.frame);
  ShowPromptLine(0, "", kSimPromptBackground, kSimPromptText);  // clears the prompt area
}

void RunToolSimulationCommand() {
  if (!RequireCurrentRelief()) return;
  const std::string name = GetCurrentReliefFileName();
  if (IsFloatReliefFile(name)) {
    ShowMessageNumber(kMsgNoData);
    return;
  }
  TReliefHeader h{};
  QuietFileError = 0;
  ReadReliefFileHeader(name, h);
  const bool headerRead = QuietFileError == 0;
  QuietFileError = 0;
  TToolRecord tool;
  float percent = 0;
  if (!AskToolSimulationSettings(headerRead ? h.stepY : 0.0f, tool, percent)) return;
  if (headerRead) {
    float shown = percent;
    const float s = StepoverFromPercent(tool.tipRadius, tool.ballRadius, h.stepY, shown);
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", double(s));
    ShowPromptLine(0, GetMessageLine(kSimMsgStepoverMm) + text, kSimPromptBackground, kSimPromptText);
  }
  RunToolSimulationWindow(name, tool, percent);
}

/*
 * Divides the layout area into equal, possibly overlapping cells and outputs one assembled job
 * cell by cell. RunPlateArrayOutput assembles the chosen layers into the job file, and
 * RunPlateArray then gets the settings from the dialog and clips the job into the vector store
 * file for each cell before OutputPlateCell asks and exports it. WalkPlateCells is the one source
 * of cell order and numbering: the preview, the output and the cross-out run the same walk, so a
 * number means the same cell in all three. The settings have to be clamped before they are drawn
 * or output, which the dialog sees to. The job file must stay untouched during the run, while the
 * store file is overwritten for each cell.
 */
#include "text/plate_array.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "commands/layer_selection.h"
#include "commands/menu_bar.h"
#include "commands/side_menu.h"
#include "commands/side_panel.h"
#include "frame/defaults.h"
#include "frame/layer_colours.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/program_state.h"
#include "frame/window_draw.h"
#include "frame/window_state.h"
#include "model/vector_records.h"
#include "model/vector_store.h"
#include "model/layer_files.h"
#include "paths/direct_milling.h"
#include "paths/layer_output.h"
#include "paths/vector_clipping.h"
#include "platform/files.h"
#include "frame/checked_files.h"
#include "frame/quiet_files.h"
#include "ui/common_dialogs.h"
#include "ui/cell_fields.h"
#include "ui/panels.h"
#include "view/character_cells.h"
#include "view/graphic_window.h"
#include "view/redraw.h"
#include "view/view_transform.h"

namespace {

constexpr int kPlateArrayPanelWidth = 168;
constexpr int kPlateArrayPanelTop = 52;
constexpr int kPlateArrayPanelBottom = 265;
constexpr int kPlateCellPointScan = 5000;

// NaN and infinity must go before std::clamp, which would hand a NaN straight through.
float PlateArrayFinite(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

}  // namespace

void ReadPlateArraySettings(TPlateArraySettings& s) {
  // Only bytes 8 to 24 belong to the cell settings. They come out raw, so a caller has to clamp
  // them before use: an all-zero block would give a width of 0 and corner 0, which
  // ClampPlateArraySettings turns into 10 and 1.
  uint8_t block[560] = {};
  GetParamBlock(kPlateArrayBlock, block, sizeof block);
  std::memcpy(&s.w, block + 8, 4);
  std::memcpy(&s.h, block + 12, 4);
  std::memcpy(&s.gx, block + 16, 4);
  std::memcpy(&s.gy, block + 20, 4);
  s.corner = block[24];
}

void StorePlateArraySettings(const TPlateArraySettings& s) {
  uint8_t block[560] = {};
  // The block is read first and written back whole, so that the bytes outside 8 to 24 survive.
  // Without this read they would be stored as zeros.
  GetParamBlock(kPlateArrayBlock, block, sizeof block);
  std::memcpy(block + 8, &s.w, 4);
  std::memcpy(block + 12, &s.h, 4);
  std::memcpy(block + 16, &s.gx, 4);
  std::memcpy(block + 20, &s.gy, 4);
  block[24] = s.corner;
  PutParamBlock(kPlateArrayBlock, block, sizeof block);
}

void WritePlateArrayDefaults() { StorePlateArraySettings(TPlateArraySettings{}); }

void ClampPlateArraySettings(TPlateArraySettings& s) {
  s.w = std::clamp(PlateArrayFinite(s.w, 10), 10.0f, 9999.999f);
  s.h = std::clamp(PlateArrayFinite(s.h, 10), 10.0f, 9999.999f);
  // Width and height are settled first because the overlap limits come from them. An overlap of at
  // most half a cell keeps the step at w/2 or more, so WalkPlateCells is sure to advance: w = 10
  // allows gx up to 5 and leaves a step of 5.
  s.gx = std::clamp(PlateArrayFinite(s.gx, 0), 0.0f, s.w / 2);
  s.gy = std::clamp(PlateArrayFinite(s.gy, 0), 0.0f, s.h / 2);
  if (s.corner < 1 || s.corner > 4) s.corner = 1;
}

void GetPlateArrayStart(const TPlateArraySettings& s, const TExtentsPair& area, double& x, double& y, int& dx,
                        int& dy) {
  // Y grows upwards here, so a top corner starts at y2 - h. dx is 1 for a walk to the right and -1
  // to the left; dy is 1 for a walk down and -1 up, which is why WalkPlateCells subtracts its Y
  // step.
  const double x1 = area.minCorner.x, y1 = area.minCorner.y, x2 = area.maxCorner.x, y2 = area.maxCorner.y;
  switch (s.corner) {
    case 2: x = x2 - s.w; y = y2 - s.h; dx = -1; dy = 1; break;
    case 3: x = x1; y = y1; dx = 1; dy = -1; break;
    case 4: x = x2 - s.w; y = y1; dx = -1; dy = -1; break;
    default: x = x1; y = y2 - s.h; dx = 1; dy = 1; break;
  }
}

int32_t WalkPlateCells(const TPlateArraySettings& given, const TExtentsPair& area,
                       const std::function<bool(int32_t n, double x, double y)>& visit) {
  TPlateArraySettings s = given;
  ClampPlateArraySettings(s);
  const double x1 = area.minCorner.x, y1 = area.minCorner.y, x2 = area.maxCorner.x, y2 = area.maxCorner.y;
  double x0 = 0, y = 0;
  int dx = 1, dy = 1;
  GetPlateArrayStart(s, area, x0, y, dx, dy);
  // The step is the cell less its overlap. With w = 100 and gx = 10 over an area from 0 to 250 the
  // columns start at 0, 90 and 180; from the right they start at 150, 60 and -30.
  const double stepX = (double(s.w) - s.gx) * dx;
  const double stepY = (double(s.h) - s.gy) * dy;
  int32_t n = 0;
  // Both loops test at the end, so the first cell is visited even when the area is smaller than
  // one cell. The row runs out before the next row starts.
  do {
    double x = x0;
    do {
      if (n >= kPlateArrayMaxCells) return n;
      ++n;
      // The cell that stops the walk is counted too, as n is raised before the visit.
      if (!visit(n, x, y)) return n;
      x += stepX;
    } while (x + s.gx <= x2 && x + s.w - s.gx >= x1);
    y -= stepY;
  } while (y + s.gy <= y2 && y + s.h - s.gy >= y1);
  return n;
}

bool FileHoldsDrawingPoint(const std::string& name) {
  plat::TPasFile f;
  plat::Assign(f, name);
  if (!plat::FileExists(name)) return false;
  // A missing file or one that can't be opened counts as holding no point, so the caller treats it
  // like an empty cell.
  ResetFileQuiet(f, kVectorRecordSize, 0);
  if (f.state < plat::kFileInput) return false;
  TVectorRecord records[256];
  int32_t seen = 0;
  bool found = false;
  while (!found && seen < kPlateCellPointScan) {
    // The last read is cut so that the scan ends at the limit exactly: 19 full reads make 4864
    // records, and the twentieth asks for 136.
    const int32_t want = std::min<int32_t>(256, kPlateCellPointScan - seen);
    uint32_t got = 0;
    plat::BlockRead(f, records, uint32_t(want), &got);
    // A read error ends the scan like the end of the file does; the file is still closed below.
    if (plat::IoResult() != 0 || got == 0) break;
    for (uint32_t i = 0; i < got && !found; ++i) found = IsLineOr3DPointType(records[i].type);
    seen += int32_t(got);
  }
  CloseFileQuiet(f);
  return found;
}

// --- preview and cross-out ------------------------------------------------------------------

namespace {

void PlateArrayScreen(double x, double y, int& sx, int& sy) {
  int32_t lx = 0, ly = 0;
  WorldToScreenLong(float(x), float(y), lx, ly);
  // The limits keep far-off cells within a signed 16-bit range, and they also bound the pixel
  // loops that fill the overlap strips in the preview.
  sx = int(std::clamp<int32_t>(lx, -30000, 30000));
  sy = int(std::clamp<int32_t>(ly, -30000, 30000));
}

void PlateArrayWorldLine(double xa, double ya, double xb, double yb) {
  int ax = 0, ay = 0, bx = 0, by = 0;
  PlateArrayScreen(xa, ya, ax, ay);
  PlateArrayScreen(xb, yb, bx, by);
  DrawScreenLine(ax, ay, bx, by);
}

void PlateArrayWorldRect(double xa, double ya, double xb, double yb) {
  int ax = 0, ay = 0, bx = 0, by = 0;
  PlateArrayScreen(xa, ya, ax, ay);
  PlateArrayScreen(xb, yb, bx, by);
  // Screen and world may run in opposite directions, so the corners are sorted to give the frame
  // its left, top, right and bottom in order.
  DrawFrameRect(std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by));
}

}  // namespace

void DrawPlateArrayPreview(const TPlateArraySettings& s) {
  // WalkPlateCells clamps only its own copy, while the visitors below measure with s itself. The
  // settings passed in must therefore be clamped already, or strips and outlines would not match
  // the walk.
  const TExtentsPair& a = LayoutArea;
  ClearGraphicWindow();
  DrawVectorFile(kPlateArrayJobName, kCopyMode, GetCurrentLayerColour(), 0);
  int lx = 0, ly = 0, rx = 0, ry = 0;
  PlateArrayScreen(a.minCorner.x, a.maxCorner.y, lx, ly);
  PlateArrayScreen(a.maxCorner.x, a.minCorner.y, rx, ry);
  SetPenColor(274);
  DrawFrameRect(lx, ly, rx, ry);
  DrawFrameRect(lx - 1, ly - 1, rx + 1, ry + 1);
  double x0 = 0, y0 = 0;
  int dx = 1, dy = 1;
  // Only the directions are needed here; they tell on which side of a cell its successor lies.
  GetPlateArrayStart(s, a, x0, y0, dx, dy);
  // First pass: the overlap strips and the cell numbers.
  WalkPlateCells(s, a, [&](int32_t n, double x, double y) {
    SetPenColor(2);
    // A strip is drawn only in a cell that lies within the area along that axis; a cell cut by the
    // edge gets none.
    const bool insideX = x >= a.minCorner.x && x + s.w <= a.maxCorner.x;
    const bool insideY = y >= a.minCorner.y && y + s.h <= a.maxCorner.y;
    if (insideX && s.gx > 0) {
      // The strip lies on the side of the next cell. Walking right with x = 0, w = 100 and gx = 10
      // it covers 90 to 100, and the next cell starts at 90; walking left it is the first gx of
      // the cell.
      const double from = dx > 0 ? x + s.w - s.gx : x;
      int sa = 0, sb = 0, top = 0, bottom = 0;
      PlateArrayScreen(from, y + s.h, sa, top);
      PlateArrayScreen(from + s.gx, y, sb, bottom);
      for (int px = std::min(sa, sb); px <= std::max(sa, sb); ++px) DrawScreenLine(px, top, px, bottom);
    }
    if (insideY && s.gy > 0) {
      // The same in Y: a walk down shares the bottom strip, a walk up the top one.
      const double from = dy > 0 ? y : y + s.h - s.gy;
      int left = 0, right = 0, ta = 0, tb = 0;
      PlateArrayScreen(x, from + s.gy, left, ta);
      PlateArrayScreen(x + s.w, from, right, tb);
      for (int py = std::min(ta, tb); py <= std::max(ta, tb); ++py) DrawScreenLine(left, py, right, py);
    }
    int tx = 0, ty = 0;
    PlateArrayScreen(x + s.gx, y + s.gy, tx, ty);
    const std::string number = std::to_string(n);
    // A number that would not fit wholly inside the drawing area is left out.
    if (tx + 4 >= DrawingArea.x1 && tx + 4 + MeasureScreenTextWidth(number) <= DrawingArea.x2 &&
        ty - 26 >= DrawingArea.y1 && ty - 10 <= DrawingArea.y2) {
      SetPenColor(274);
      DrawScreenText(tx + 4, ty - 26, number);
    }
    return true;
  });
  // Second pass: the outlines.
  SetPenColor(4);
  // The outlines get their own pass, as strips of later cells would otherwise paint over the
  // outlines of earlier ones.
  WalkPlateCells(s, a, [&](int32_t, double x, double y) {
    PlateArrayWorldRect(x, y, x + s.w, y + s.h);
    return true;
  });
}

void CrossOutDonePlates(const TPlateArraySettings& s, int32_t n) {
  SetDrawColorAndMode(kCopyMode, 12);
  // All cells up to n are crossed again, not just the last, because the preview redrawn after an
  // output clears the earlier crosses. The visitor ends the walk at cell n + 1.
  WalkPlateCells(s, LayoutArea, [&](int32_t k, double x, double y) {
    if (k > n) return false;
    PlateArrayWorldLine(x, y, x + s.w, y + s.h);
    PlateArrayWorldLine(x, y + s.h, x + s.w, y);
    return true;
  });
}

// --- one cell -----------------------------------------------------------------------------------

void OutputPlateCell(const TPlateArraySettings& s, int32_t n, bool& stop) {
  // A cell without a drawing point is passed over without a question.
  if (!FileHoldsDrawingPoint(kVectorStoreName)) return;
  for (;;) {
    if (CloseRequested) {
      stop = true;
      return;
    }
    uint8_t answer = 0;
    if (AskYesNoTwoLines(GetMessageText(kMsgPlateCellQuestion, -30) + " " + std::to_string(n),
                         GetMessageText(kMsgPlateCellQuestion2, -39), answer) == 1)
      break;
    // Declining the cell does not skip it: the stop question follows, and declining that as well
    // asks about the same cell again. Only a confirmed cell leaves the loop downwards.
    if (AskYesNoMessage(kMsgStopQuestion) == 1) {
      stop = true;
      return;
    }
  }
  // Each cell is a job of its own: what the last one's menus left (an Esc
  // that closed them) must not stop this one's output.
  ErrorCode = 0;
  // Modes 0 and 1 go through the export menu, mode 2 runs command 3113 directly, and a higher mode
  // exports nothing. A hook that is not set is passed over in silence.
  const uint8_t mode = GetPathOutputMode();
  if (mode < 2) {
    if (ShowExportMenuHook != nullptr) ShowExportMenuHook(kVectorStoreName);
  } else if (mode == 2) {
    CommandWord = 3113;
    if (DispatchExportHook != nullptr) DispatchExportHook(kVectorStoreName, 0);
  }
  // Clears the window and with it the crosses, so CrossOutDonePlates has to come after this.
  DrawPlateArrayPreview(s);
}

// --- the dialog -----------------------------------------------------------------------------------

namespace {

constexpr int kPlateArrayFirstRow = 5;

struct TPlateArrayPanel {
  int column = 0;
  int valueColumn = 0;
};

std::string PlateArrayNumber(double v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%8.3f", v);
  return buffer;
}

// Rows: 5 layout width, 6 layout height, 8 corners 1 and 2, 9 corners 3 and
// 4, 11 w, 12 h, 13 gx, 14 gy, 16 "OK" and "Esc".
constexpr int kPlateArrayCornerRow = 8;
constexpr int kPlateArrayFieldRow = 11;
constexpr int kPlateArrayButtonRow = 16;

const char* const kPlateArrayCornerArrows[4] = {"\x1a\x19", "\x1b\x19", "\x1a\x18", "\x1b\x18"};

void DrawPlateArrayCorners(const TPlateArrayPanel& p, const TPlateArraySettings& s) {
  for (int c = 1; c <= 4; ++c) {
    // Corners 1 and 2 share the first row, 3 and 4 the second, with the right one six columns on.
    // The click test in RunPlateArrayDialog turns this same layout back into a corner number.
    const int col = p.column + ((c - 1) % 2) * 6;
    const int row = kPlateArrayCornerRow + (c - 1) / 2;
    DrawCellButton(col, row, std::string(" ") + kPlateArrayCornerArrows[c - 1] + " ", c == s.corner, 0, 260);
  }
}

void DrawPlateArrayFields(const TPlateArrayPanel& p, const TPlateArraySettings& s) {
  const float values[4] = {s.w, s.h, s.gx, s.gy};
  for (int i = 0; i < 4; ++i)
    DrawCellButton(p.valueColumn, kPlateArrayFieldRow + i, PlateArrayNumber(values[i]), false, 0, 260);
}

}  // namespace

bool RunPlateArrayDialog(TPlateArraySettings& s) {
  ReadPlateArraySettings(s);
  ClampPlateArraySettings(s);
  TPopupFrame frame{};
  frame.left = int16_t(ClientWidth() - kPlateArrayPanelWidth);
  frame.right = int16_t(ClientWidth() - 1);
  frame.top = kPlateArrayPanelTop;
  frame.bottom = kPlateArrayPanelBottom;
  frame.lines = int16_t((kPlateArrayPanelBottom - kPlateArrayPanelTop + 1) / 16);
  OpenPopupFrame(frame);
  DrawDialogPanel(frame.left, frame.top, frame.right, 1, GetMessageText(1157, -20), frame.bottom);
  TPlateArrayPanel p;
  // Cells are 8 pixels wide and 16 high. A client width of 800 puts the captions at column 632 / 8
  // + 2 = 81 and the values at 91.
  p.column = (ClientWidth() - kPlateArrayPanelWidth) / 8 + 2;
  p.valueColumn = p.column + 10;
  const TExtentsPair& a = LayoutArea;
  DrawCellButton(p.column, kPlateArrayFirstRow, GetMessageText(1158, -10), false, 0, 7);
  DrawCellButton(p.valueColumn, kPlateArrayFirstRow, PlateArrayNumber(double(a.maxCorner.x) - a.minCorner.x), false,
                 0, 7);
  DrawCellButton(p.column, kPlateArrayFirstRow + 1, GetMessageText(1159, -10), false, 0, 7);
  DrawCellButton(p.valueColumn, kPlateArrayFirstRow + 1, PlateArrayNumber(double(a.maxCorner.y) - a.minCorner.y),
                 false, 0, 7);
  const int16_t captions[4] = {1160, 1161, 1162, 1163};
  for (int i = 0; i < 4; ++i)
    DrawCellButton(p.column, kPlateArrayFieldRow + i, GetMessageText(captions[i], -10), false, i < 2 ? 4 : 2, 7);
  DrawCellButton(p.column, kPlateArrayButtonRow, " OK ", false, 0, 260);
  DrawCellButton(p.column + 10, kPlateArrayButtonRow, " Esc ", false, 0, 260);
  DrawPlateArrayCorners(p, s);
  DrawPlateArrayFields(p, s);
  DrawPlateArrayPreview(s);
  SetArrowCursor();

  bool ok = false, done = false;
  while (!done) {
    if (CloseRequested) break;
    if (PollKeyPressed()) {
      const uint8_t key = ReadNextKey();
      if (key == 27) done = true;
      if (key == 13) {
        ok = true;
        done = true;
      }
      continue;
    }
    int16_t mx = 0, my = 0;
    PollMousePosition(mx, my);
    if (MouseButtonState == 4) {
      WaitForMouseRelease();
      done = true;
      continue;
    }
    if (MouseButtonState != 2) {
      WaitForWindowMessage();
      continue;
    }
    const int col = mx / 8;
    const int row = my / 16;
    WaitForMouseRelease();
    if (row == kPlateArrayButtonRow && col >= p.column && col < p.column + 4) {
      DrawCellButton(p.column, kPlateArrayButtonRow, " OK ", true, 0, 260);
      ok = true;
      done = true;
    } else if (row == kPlateArrayButtonRow && col >= p.column + 10 && col < p.column + 15) {
      DrawCellButton(p.column + 10, kPlateArrayButtonRow, " Esc ", true, 0, 260);
      done = true;
    } else if ((row == kPlateArrayCornerRow || row == kPlateArrayCornerRow + 1) && col >= p.column &&
               col < p.column + 10) {
      // Row 9 with column offset 7 gives 1 * 2 + 2, corner 4. The blank columns between the two
      // buttons count as the left one.
      const uint8_t corner = uint8_t((row - kPlateArrayCornerRow) * 2 + (col - p.column >= 6 ? 2 : 1));
      if (corner != s.corner) {
        s.corner = corner;
        DrawPlateArrayCorners(p, s);
        DrawPlateArrayPreview(s);
      }
    } else if (row >= kPlateArrayFieldRow && row < kPlateArrayFieldRow + 4 && col >= p.column) {
      int field = row - kPlateArrayFieldRow;
      uint8_t exitCode = 0;
      while (field >= 0 && field < 4) {
        float* values[4] = {&s.w, &s.h, &s.gx, &s.gy};
        // Built anew on each pass, because the overlap limits follow the width and height just
        // edited.
        const float high[4] = {9999.999f, 9999.999f, s.w / 2, s.h / 2};
        const float low[4] = {10, 10, 0, 0};
        const float before = *values[field];
        EditRealFieldThreeDecimals(*values[field], p.valueColumn, kPlateArrayFieldRow + field, high[field], low[field],
                                   exitCode);
        // A smaller cell can pull its overlap down: with gx = 50, changing w from 100 to 40 leaves
        // gx at 20. All four fields are therefore redrawn, not only the edited one.
        ClampPlateArraySettings(s);
        DrawPlateArrayFields(p, s);
        if (*values[field] != before) DrawPlateArrayPreview(s);
        if (exitCode == 3) break;
        // Codes 4 and 7 go up and stop at the first field, 5 and 6 go down and stop at the last.
        // Code 2 also goes down but runs past the last field, which ends the editing; the dialog
        // itself stays open.
        if (exitCode == 4 || exitCode == 7) field = std::max(field - 1, 0);
        else if (exitCode == 5 || exitCode == 6) field = std::min(field + 1, 3);
        else if (exitCode == 2) ++field;
        else break;
      }
    }
  }
  // Stored however the dialog ended, so edits survive an Esc; only the return value tells OK from
  // the rest.
  StorePlateArraySettings(s);
  ClosePopupFrame(frame);
  return ok;
}

// --- the run --------------------------------------------------------------------------------------

void RunPlateArray() {
  TPlateArraySettings s;
  if (!RunPlateArrayDialog(s)) return;
  bool stop = false;
  WalkPlateCells(s, LayoutArea, [&](int32_t n, double x, double y) {
    // The rectangle goes in with Y before X, followed by the cell's lower left corner once more.
    // The clip has to come first, as OutputPlateCell looks at the store file written here.
    ClipVectorFileToRectangle(kPlateArrayJobName, kVectorStoreName, 0, float(y), float(x), float(y + s.h),
                              float(x + s.w), float(y), float(x));
    OutputPlateCell(s, n, stop);
    CrossOutDonePlates(s, n);
    return !stop;
  });
}

void RunPlateArrayOutput() {
  // Comes first because the run uses the store file for its cells; drawing data still held there
  // has to reach the layer file before that.
  FlushVectorStoreIntoFile(GetCurrentLayerFileName());
  uint8_t flags[51] = {};
  GetParamBlock(kOutputLayerBlock, flags, sizeof flags);
  // Cancelling the panel leaves before the stored flags, the view or the menus are changed.
  if (!OpenLayerPanel(7, flags)) return;
  PutParamBlock(kOutputLayerBlock, flags, sizeof flags);
  FitViewToExtent(LayoutArea);
  TLayerTable table;
  // Filling the whole table with the end mark closes the list behind the last chosen layer,
  // however many there are.
  std::fill(std::begin(table), std::end(table), kLayerTableEnd);
  int count = 0;
  for (int layer = 0; layer <= HighestLayer && layer < kLayerTableSize; ++layer)
    if (flags[layer] != 0) table[count++] = uint8_t(layer);
  AssembleLayersWithTexts("HS01.TMP", kPlateArrayJobName, table, true, true);
  // Code 100 from the assembly is dropped here so that it does not carry over into the run.
  if (ErrorCode == 100) ErrorCode = 0;
  const int16_t sideMenu = SideMenuNumber;
  SetMenuBarMode(0);
  ShowSideMenu(26);
  RunPlateArray();
  // The store still holds the last clipped cell and is emptied before the normal menus return.
  ClearVectorStore();
  SetMenuBarMode(7);
  ShowSideMenu(sideMenu);
  RedrawFileView("", 2);
}

// The editing commands of the raster. Sections: on the file; cursor and
// rectangle; the commands.
#include "raster/raster_edits.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "frame/defaults.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/program_state.h"
#include "frame/system_services.h"
#include "frame/window_draw.h"
#include "model/drawing_file.h"
#include "raster/raster_work_file.h"
#include "ui/file_dialogs.h"
#include "ui/prompt_line.h"
#include "ui/prompt_strip.h"
#include "view/character_cells.h"
#include "view/cursor_tracking.h"
#include "view/extents.h"
#include "view/graphic_window.h"
#include "view/pcx_writer.h"
#include "view/scan_raster_view.h"
#include "view/view_transform.h"

namespace {

// Changes the one-bit raster work file and offers the interactive commands that do so. A command
// takes a rectangle or cursor position in world units, turns it into pixel columns and rows, asks
// for confirmation where a whole area changes, edits the file and shows the result. Single pixels
// and filled rectangles are written in place, while crop and invert stream the rows through a
// TScanPlaneWriter and commit at the end. Rows in the file run from the top down, but world y runs
// upwards, so each conversion flips the row. Failures are left in ErrorCode for the caller's loop.
constexpr int16_t kMsgCropQuestion = 44;
constexpr int16_t kMsgInvertQuestion = 63;
constexpr int kCropHeightStep = 16;
constexpr int kPaperColour = 15;

int InkColour() { return PaletteSize <= 16 ? 7 : 8; }

}  // namespace

// --- on the file -------------------------------------------------------------------------------------

int SetScanPixel(int32_t c, int32_t r, bool ink) {
  // A position outside the raster counts as unchanged (0), not as a failure (-1).
  if (c < 0 || r < 0 || c >= ScanRasterWidth || r >= ScanRasterHeight) return 0;
  plat::TPasFile f;
  if (!OpenScanFile(f, kScanRasterFile, 2)) return -1;
  // Eight pixels share a byte, the leftmost in the highest bit: column 10 is byte 1 of its row,
  // mask 0x20. A set bit is ink.
  const int64_t at = int64_t(r) * ScanRowBytes() + c / 8;
  const uint8_t bit = uint8_t(0x80 >> (c & 7));
  uint8_t b = 0;
  int changed = -1;
  if (ReadScanBytes(f, at, 1, &b)) {
    // A pixel that already has the wanted colour is not written, and the result 0 lets the pixel
    // edit skip its redraw and beep.
    if (bool(b & bit) == ink) {
      changed = 0;
    } else {
      b = ink ? uint8_t(b | bit) : uint8_t(b & ~bit);
      changed = WriteScanBytes(f, at, 1, &b) ? 1 : -1;
    }
  }
  CloseScanFile(f);
  return changed;
}

// Columns c1 to c2 - 1 and rows r1 to r2 - 1 are filled, after clamping to the raster; an empty
// range changes nothing. Mode 1 sets ink, any other mode clears to paper. The edit is made in
// place, so a write error leaves the rows above it already changed.
void FillScanRectangleRows(int32_t c1, int32_t c2, int32_t r1, int32_t r2, uint8_t mode) {
  c1 = std::max(c1, 0);
  c2 = std::min(c2, ScanRasterWidth);
  r1 = std::max(r1, 0);
  r2 = std::min(r2, ScanRasterHeight);
  if (c2 <= c1 || r2 <= r1) return;
  plat::TPasFile f;
  if (!OpenScanFile(f, kScanRasterFile, 2)) {
    ErrorCode = 1002;
    return;
  }
  const int32_t n = ScanRowBytes();
  const int32_t first = c1 / 8, last = (c2 - 1) / 8, count = last - first + 1;
  std::vector<uint8_t> bytes(static_cast<size_t>(count));
  // Which bits of each byte change.
  std::vector<uint8_t> mask(size_t(count), 0xFF);
  // Masks protect the neighbours of the rectangle in its first and last byte. Columns 3 to 12 (c1
  // = 3, c2 = 13) give 0x1F and 0xF8. If both ends fall in one byte the two masks combine: c1 = 2,
  // c2 = 5 gives 0x38.
  mask.front() &= uint8_t(0xFF >> (c1 & 7));
  mask.back() &= uint8_t(0xFF << (7 - ((c2 - 1) & 7)));
  for (int32_t r = r1; r < r2; ++r) {
    const int64_t at = int64_t(r) * n + first;
    // A row whose read comes back short is left as it is.
    if (!ReadScanBytes(f, at, count, bytes.data())) continue;
    for (int32_t k = 0; k < count; ++k)
      bytes[size_t(k)] = mode == 1 ? uint8_t(bytes[size_t(k)] | mask[size_t(k)])
                                   : uint8_t(bytes[size_t(k)] & ~mask[size_t(k)]);
    if (!WriteScanBytes(f, at, count, bytes.data())) {
      ErrorCode = 1011;
      break;
    }
  }
  CloseScanFile(f);
}

// Cuts at whole bytes, so the columns may widen to the next multiples of 8: c1 = 10, c2 = 30 keeps
// bytes 1 to 3, which are columns 8 to 31, and the new width is 24. No bits need shifting that
// way.
bool CropScanRasterTo(int32_t c1, int32_t c2, int32_t r1, int32_t r2) {
  c1 = std::max(c1, 0);
  c2 = std::min(c2, ScanRasterWidth);
  r1 = std::max(r1, 0);
  r2 = std::min(r2, ScanRasterHeight);
  if (c2 <= c1 || r2 <= r1) return false;
  const int32_t n = ScanRowBytes();
  const int32_t first = c1 / 8, m = (c2 - 1) / 8 - first + 1;
  plat::TPasFile f;
  if (!OpenScanFile(f, kScanRasterFile, 0)) {
    ErrorCode = 1002;
    return false;
  }
  bool ok = true;
  int32_t rows = 0;
  {
    TScanPlaneWriter plane;
    std::vector<uint8_t> row(static_cast<size_t>(m));
    for (int32_t r = r1; r < r2 && ok; ++r) {
      ok = ReadScanBytes(f, int64_t(r) * n + first, m, row.data());
      if (ok) plane.Put(row.data(), m), ++rows;
    }
    CloseScanFile(f);
    // Blank paper rows are added at the bottom until the height is a multiple of 16; a crop of 20
    // rows ends up with 32.
    std::fill(row.begin(), row.end(), 0);
    while (ok && rows % kCropHeightStep != 0) plane.Put(row.data(), m), ++rows;
    // A more specific error already set is kept; 1007 only fills the gap.
    if (!ok && ErrorCode == 0) ErrorCode = 1007;
    ok = ok && plane.Commit();
  }
  if (!ok) return false;
  // The size changes only after a successful commit, so a failed crop leaves the old width and
  // height in force.
  ScanRasterWidth = 8 * m;
  ScanRasterHeight = rows;
  SaveScanSettings();
  return true;
}

// Flips each byte of each row; the size stays the same, so no settings are saved. After a failed
// read no further row is put and Commit is not called.
bool InvertScanRaster() {
  const int32_t n = ScanRowBytes();
  if (n <= 0 || ScanRasterHeight <= 0) return false;
  plat::TPasFile f;
  if (!OpenScanFile(f, kScanRasterFile, 0)) {
    ErrorCode = 1002;
    return false;
  }
  bool ok = true;
  {
    TScanPlaneWriter plane;
    std::vector<uint8_t> row(static_cast<size_t>(n));
    for (int32_t r = 0; r < ScanRasterHeight && ok; ++r) {
      ok = ReadScanRow(f, r, n, row.data());
      for (uint8_t& b : row) b = uint8_t(~b);
      if (ok) plane.Put(row.data(), n);
    }
    CloseScanFile(f);
    if (!ok && ErrorCode == 0) ErrorCode = 1007;
    ok = ok && plane.Commit();
  }
  return ok;
}

// --- cursor and rectangle ------------------------------------------------------------------------------

uint8_t PollRasterCursor() {
  // Cleared first so that a button result from an earlier poll is not taken for a new one.
  ButtonResult = 0;
  PollGraphicCursor();
  // A closing window answers 4, which ends loops waiting for a button and does not count as the
  // yes of ConfirmRasterEdit, which is 2.
  if (CloseRequested) return 4;
  if (ButtonResult != 0) return ButtonResult;
  return GetMouseButtonState();
}

namespace {

// Drawing the same rectangle a second time removes it, so the callers draw it before the question
// and again after the answer, whatever that is. The view must not change in between.
void XorRectangle(const TPointRecord (&r)[2]) {
  int16_t x1, y1, x2, y2;
  WorldToScreen(r[0].x, r[0].y, x1, y1);
  WorldToScreen(r[1].x, r[1].y, x2, y2);
  SetDrawColorAndMode(kXorMode, 13);
  MoveToScreenPoint(x1, y1);
  LineToScreenPoint(x2, y1);
  LineToScreenPoint(x2, y2);
  LineToScreenPoint(x1, y2);
  LineToScreenPoint(x1, y1);
  SetRopCopy();
}

// The pixel columns and rows (from the top) of a snapped rectangle.
void RectanglePixels(const TPointRecord (&r)[2], int32_t& c1, int32_t& c2, int32_t& r1, int32_t& r2) {
  const double p = GetScanPixelSize();
  c1 = int32_t(std::nearbyint(r[0].x / p));
  c2 = int32_t(std::nearbyint(r[1].x / p));
  // The upper world edge gives the first row. With 100 rows and a pixel size of 0.1, y from 2 to 5
  // becomes rows 50 to 79 (r1 = 50, r2 = 80).
  r1 = ScanRasterHeight - int32_t(std::nearbyint(r[1].y / p));
  r2 = ScanRasterHeight - int32_t(std::nearbyint(r[0].y / p));
}

}  // namespace

bool ConfirmRasterEdit() {
  ShowPromptLine(1, GetMessageText(kMsgConfirmClick, -39), 12, 261);
  // The click that finished the rectangle must be released first, or it would be taken as the
  // answer.
  WaitForMouseRelease();
  uint8_t b = 0;
  do b = PollRasterCursor();
  while (b == 0);
  WaitForMouseRelease();
  DrawPanelBackground();
  if (b != 2 && ErrorCode == 1) ErrorCode = 0;  // Esc only says no
  return b == 2;
}

bool PromptRasterRectangle(TPointRecord (&rectangle)[2]) {
  uint8_t result = 0;
  PromptRectangle(rectangle, result);
  if (result == 0) return false;
  const double p = GetScanPixelSize();
  if (p <= 0) return false;
  // Rounds to the nearest pixel edge and keeps it within the raster: with a pixel size of 0.1,
  // 1.234 becomes 1.2. A rectangle that shrinks to no width or height is refused below.
  auto snap = [&](float v, int32_t count) {
    return float(std::clamp(std::nearbyint(v / p) * p, 0.0, count * p));
  };
  rectangle[0].x = snap(rectangle[0].x, ScanRasterWidth);
  rectangle[1].x = snap(rectangle[1].x, ScanRasterWidth);
  rectangle[0].y = snap(rectangle[0].y, ScanRasterHeight);
  rectangle[1].y = snap(rectangle[1].y, ScanRasterHeight);
  return rectangle[1].x > rectangle[0].x && rectangle[1].y > rectangle[0].y;
}

void ZoomRaster(bool byRectangle) {
  if (!HasScanRaster()) return;
  TExtentsPair e;
  if (byRectangle) {
    TPointRecord r[2];
    if (!PromptRasterRectangle(r)) return;
    e.minCorner = r[0];
    e.maxCorner = r[1];
  } else {
    const double cx = (WorldXMin + WorldXMax) / 2, cy = (WorldYMin + WorldYMax) / 2;
    // These are half sizes, so the new area is three times as wide and high as the visible one: 0
    // to 100 becomes -100 to 200.
    const double w = 1.5 * (WorldXMax - WorldXMin), h = 1.5 * (WorldYMax - WorldYMin);
    e.minCorner = TPointRecord{kRecLinePoint, float(cx - w), float(cy - h)};
    e.maxCorner = TPointRecord{kRecLinePoint, float(cx + w), float(cy + h)};
  }
  ShowRasterArea(e);
}

// --- the commands -----------------------------------------------------------------------------------------

void RunRasterPixelEdit() {
  if (!HasScanRaster() || GetScanPixelSize() <= 0) return;
  const double p = GetScanPixelSize();
  // Side of one raster pixel on the screen, at least 1 so that it stays visible when zoomed far
  // out.
  const int s = std::max(1, int(std::nearbyint(ViewScaleX * p)));
  const int ink = InkColour();
  const uint8_t keptCursor = CursorMode;
  CursorMode = 2;
  WaitForMouseRelease();
  // About 20 screen pixels expressed in raster pixels, the margin a click must pass to end the
  // command; at 4 screen pixels per raster pixel it is 5.
  int32_t beyond = std::max<int32_t>(1, int32_t(std::nearbyint(20 / (p * ViewScaleX))));
  for (;;) {
    const uint8_t b = PollRasterCursor();
    if (CloseRequested || CursorKeyCode == 27 || (ExtendedKeyFlag && CursorKeyCode == 59)) break;
    const int32_t c = int32_t(std::nearbyint(CursorPoint.x / p));
    const int32_t fromBottom = int32_t(std::nearbyint(CursorPoint.y / p));
    const bool inside = c >= 0 && c < ScanRasterWidth && fromBottom >= 0 && fromBottom < ScanRasterHeight &&
                        MouseX < DrawingArea.x2;
    // The clamped position keeps the coordinate display within the raster even while the cursor is
    // outside it.
    const int32_t cc = std::clamp(c, 0, ScanRasterWidth - 1);
    const int32_t r = std::max(0, ScanRasterHeight - std::clamp(fromBottom, 0, ScanRasterHeight - 1) - 1);
    std::string x = std::to_string(cc), y = std::to_string(r);
    DrawCellButton(1, 2, " X=" + std::string(5 - std::min<size_t>(5, x.size()), ' ') + x + "  Y=" +
                             std::string(5 - std::min<size_t>(5, y.size()), ' ') + y,
                   false, 0, 15);
    if (b == 0) continue;
    if (!inside) {
      // A click right of or above the raster, or at the window's edge, ends the command.
      if (c >= ScanRasterWidth + beyond || fromBottom >= ScanRasterHeight + beyond || MouseX >= DrawingArea.x2)
        break;
      continue;
    }
    // Button 2 sets ink, another button paper. Holding the button while moving keeps painting,
    // since each poll reports it again.
    const int changed = SetScanPixel(cc, r, b == 2);
    if (changed < 0) {
      ErrorCode = 1011;
      break;
    }
    if (changed == 0) continue;
    int16_t sx, sy;
    WorldToScreen(float(cc * p), float((ScanRasterHeight - 1 - r) * p), sx, sy);
    SetFillBrush(0, b == 2 ? ink : kPaperColour);
    // Centres the square on the pixel's screen position, splitting an even side unevenly: s = 4
    // reaches from sx - 2 to sx + 1, s = 5 from sx - 2 to sx + 2.
    FillScreenRect(sx - s / 2, sy - (s - s / 2 - 1), sx + (s - s / 2 - 1), sy + s / 2);
    BeepSignal();
  }
  CursorMode = keptCursor;
  WaitForMouseRelease();
  RedrawRasterArea();
}

void FillScanRectangle(uint8_t mode) {
  if (!HasScanRaster()) return;
  TPointRecord r[2];
  if (!PromptRasterRectangle(r)) return;
  XorRectangle(r);
  const bool go = ConfirmRasterEdit();
  XorRectangle(r);
  if (!go) return;
  int32_t c1, c2, r1, r2;
  RectanglePixels(r, c1, c2, r1, r2);
  FillScanRectangleRows(c1, c2, r1, r2, mode);
  RedrawRasterArea();
}

void CropScanRaster() {
  if (!HasScanRaster()) return;
  TPointRecord r[2];
  if (!PromptRasterRectangle(r)) return;
  XorRectangle(r);
  const bool go = AskYesNoMessage(kMsgCropQuestion) == 1;
  XorRectangle(r);
  if (!go) return;
  int32_t c1, c2, r1, r2;
  RectanglePixels(r, c1, c2, r1, r2);
  // A refused or failed crop keeps the present display; a successful one is shown afresh because
  // the raster's size has changed.
  if (CropScanRasterTo(c1, c2, r1, r2)) ShowScanRaster();
}

void RunRasterInvertCommand() {
  if (!HasScanRaster()) return;
  if (AskYesNoMessage(kMsgInvertQuestion) != 1) return;
  InvertScanRaster();
  ShowScanRaster();
}

void ExportScanRasterAsPcx() {
  if (!HasScanRaster()) return;
  const std::string name = ChooseFileInKeptFolder(kPictureFolderBlock, ".PCX", 0, 1);
  // An empty name means no file was chosen, so nothing is written.
  if (name.empty()) return;
  // A failed save is told there, naming the file; a raster the writer could
  // not read is left to the loop as its input/output error.
  WriteRasterAsPcx(name, ScanRasterWidth, ScanRasterHeight);
}

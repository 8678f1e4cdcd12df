// A screen rectangle saved as an 8-bit BMP, and the frame export menu.
#include "relief/editing/relief_frame_export.h"

#include <algorithm>
#include <vector>

#include "frame/defaults.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/progress_bar.h"
#include "frame/whole_file_save.h"
#include "frame/window_draw.h"
#include "frame/window_state.h"
#include "model/drawing_file.h"
#include "relief/editing/relief_picture_files.h"
#include "ui/common_dialogs.h"
#include "ui/file_dialogs.h"
#include "ui/file_list.h"
#include "ui/popup_list.h"
#include "view/view_transform.h"

namespace {

// Turns a rectangle of screen pixels into a palette BMP on disk. The menu settles a rectangle in
// screen coordinates, refuses one that is too small, asks for a file name and hands both to the
// writer. The writer builds the BMP head, patches the current screen colours into its palette,
// then reads the pixels back from the screen row by row into a whole-file save. That save must end
// in exactly one way, finished or abandoned, once it has begun.
constexpr int kFrameExportMinSide = 2;

// The work area's screen rectangle, each corner within the drawing area.
void WorkAreaOnScreen(int& x1, int& y1, int& x2, int& y2) {
  int16_t ax = 0, ay = 0, bx = 0, by = 0;
  WorldToScreen(LayoutArea.minCorner.x, LayoutArea.minCorner.y, ax, ay);
  WorldToScreen(LayoutArea.maxCorner.x, LayoutArea.maxCorner.y, bx, by);
  // Min and max put the corners in order, whichever way the view maps them. A work area wholly
  // outside collapses onto the edge: with a drawing area of 0..639, corners at 700 and 800 both
  // become 639, a width of 1, which the callers refuse.
  x1 = std::clamp<int>(std::min(ax, bx), DrawingArea.x1, DrawingArea.x2);
  x2 = std::clamp<int>(std::max(ax, bx), DrawingArea.x1, DrawingArea.x2);
  y1 = std::clamp<int>(std::min(ay, by), DrawingArea.y1, DrawingArea.y2);
  y2 = std::clamp<int>(std::max(ay, by), DrawingArea.y1, DrawingArea.y2);
}

}  // namespace

bool WriteScreenAreaAsBmp(const std::string& bmpName, int x1, int y1, int x2, int y2) {
  const int width = x2 - x1 + 1, height = y2 - y1 + 1;
  if (width < kFrameExportMinSide || height < kFrameExportMinSide) return false;
  std::vector<uint8_t> head;
  BuildBmp8Head(width, height, kScreenBmpPixelsPerMetre, kScreenBmpPixelsPerMetre, head);
  TPaletteEntry entries[256] = {};
  GetScreenPaletteEntries(0, 256, entries);
  for (int i = 0; i < 256; ++i) {
    // The palette follows the 14-byte file header and the 40-byte info header, four bytes an entry
    // in the order blue, green, red, reserved.
    head[54 + 4 * size_t(i)] = entries[i].blue;
    head[55 + 4 * size_t(i)] = entries[i].green;
    head[56 + 4 * size_t(i)] = entries[i].red;
  }
  TWholeFileSave out;
  if (!BeginWholeFileSaveOrTell(out, bmpName)) return false;
  bool written = PutWholeFileBytes(out, head.data(), uint32_t(head.size()));
  // BMP rows are padded to a multiple of 4 bytes: a width of 5 gives (5 + 3) / 4 * 4 = 8. The
  // padding bytes keep the 0 they are filled with here.
  const size_t rowBytes = (size_t(width) + 3) / 4 * 4;
  std::vector<uint8_t> line(rowBytes, 0);
  StartProgressBar(height);
  for (int y = y2; written && y >= y1; --y) {
    for (int x = x1; x <= x2; ++x) line[size_t(x - x1)] = uint8_t(GetScreenPixelIndex(x, y));
    written = PutWholeFileBytes(out, line.data(), uint32_t(rowBytes));
    ShowProgressStep(y2 - y + 1);
    // Esc counts only while the writes succeed; a failed write ends the loop and is reported after
    // FinishWholeFileSave.
    if (written && CheckEscapeAbort() != 0) {
      AbandonWholeFileSave(out, kSaveStepWrite, 0);
      ErrorCode = 1;
      return false;
    }
  }
  if (!FinishWholeFileSave(out, written)) {
    ShowWholeFileSaveFailure(out);
    return false;
  }
  return true;
}

void ShowFrameExportMenu() {
  TPopupList list;
  InitPopupList(list);
  list.x = MouseX;
  list.y = int16_t(MouseY - kPopupLiftAboveMouse);
  list.result = 1;
  list.title = GetMessageLine(kMsgFrameExportTitle);
  list.captions[0] = GetMessageLine(kMsgFrameExportWorkArea);
  list.names[0] = "_ARBEITSRAHMEN";
  list.captions[1] = GetMessageLine(kMsgFrameExportDrawingArea);
  list.names[1] = "GRENZEN";
  ShowPopupMenu(list);
  if (list.result != 1 && list.result != 2) return;
  int x1 = DrawingArea.x1, y1 = DrawingArea.y1, x2 = DrawingArea.x2, y2 = DrawingArea.y2;
  if (list.result == 1) {
    WorkAreaOnScreen(x1, y1, x2, y2);
    // The writer would refuse such a rectangle without a word, so the message has to come from
    // here.
    if (x2 - x1 + 1 < kFrameExportMinSide || y2 - y1 + 1 < kFrameExportMinSide) {
      ShowMessageNumber(kMsgFrameExportWorkAreaHidden);
      return;
    }
  }
  const std::string chosen = ChooseFileInKeptFolder(kPictureFolderBlock, ".BMP", 0, 1);
  if (chosen.empty()) return;
  WriteScreenAreaAsBmp(chosen, x1, y1, x2, y2);
}

// The relief raster window.
#include "relief/core/relief_raster_window.h"

#include <cmath>

#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/system_services.h"
#include "frame/window_draw.h"
#include "relief/core/relief_files.h"
#include "ui/buttons_controls.h"
#include "ui/common_dialogs.h"
#include "view/character_cells.h"
#include "view/cursor_tracking.h"

namespace {

// The close box test and the drawing code both measure from the frame that these sizes give: ten
// lines of 16 pixels end at row 159.
constexpr int kWidth = 472;
constexpr int kLines = 10;
constexpr int16_t kMsgRasterTitle = 1803;
constexpr int16_t kMsgAbsolute = 336;
constexpr int16_t kMsgRelative = 337;
constexpr int16_t kRowCaptions[6] = {1222, 1223, 1224, 1804, 1805, 1226};
constexpr const char* kRowPictures[7] = {"SPEICHE", "ReliefRaster", "AbmessungXY", "ABLinksUnten",
                                         "ABRechtsOben", "VerzerrenXYZ", "AKTNAVIG"};

// Values pass through float here, so a large number shows only float precision however many
// decimals are asked for.
std::string Number(double v, int decimals) { return FormatRealText(8, decimals, float(v)); }

// The edges are inclusive and must stay the same as the button rectangle drawn in
// ShowReliefRasterWindow, or clicks miss the visible box.
bool InCloseBox(const TPopupFrame& f, int x, int y) {
  return x >= f.right - 26 && x <= f.right - 3 && y >= f.top + 4 && y <= f.top + 26;
}

}  // namespace

void FormatRasterWindowValues(const TReliefHeader& h, bool zeroFlag, TRasterWindowValues& v) {
  // Taken as doubles so that n * m below cannot overflow an integer.
  const double n = h.cellsPerRow, m = h.rows, lo = h.lowestCell, hi = h.highestCell;
  const double zo = zeroFlag ? h.originZ : 0.0;
  // Two bytes per cell after a header of 128 bytes, rounded to whole KB: 1000 x 1000 cells give
  // 2000128 / 1024 = 1953.25, shown as 1953.
  v.memory = Number(std::nearbyint((n * m * 2 + 128) / 1024), 0);
  // The size counts n cells but the upper right corner lies n - 1 steps from the origin: 100 cells
  // of 0.5 from X 10 are 50 wide and end at 59.5.
  const double rows[5][3] = {
      {n, m, hi - lo},
      {n * h.stepX, m * h.stepY, (hi - lo) * h.zUnit},
      {h.originX, h.originY, lo * h.zUnit + zo},
      {(n - 1) * h.stepX + h.originX, (m - 1) * h.stepY + h.originY, hi * h.zUnit + zo},
      {h.stepX, h.stepY, h.zUnit},
  };
  static constexpr const char* kLabels[3] = {"x=", "y=", "z="};
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 3; ++c) {
      const int decimals = r == 0 ? 0 : (r == 4 && c == 2 ? 4 : 3);
      v.rows[r][c] = kLabels[c] + Number(rows[r][c], decimals);
    }
}

std::string RasterWindowTitle(bool zeroFlag) {
  return GetMessageText(kMsgRasterTitle, -29) + "  [Z=" + GetMessageText(zeroFlag ? kMsgAbsolute : kMsgRelative, -8) +
         "]";
}

void ShowReliefRasterWindow(TPopupFrame& frame, const std::string& name, bool closeBox) {
  EraseMouseCursor();
  frame = TPopupFrame{};
  frame.left = 0;
  frame.right = kWidth;
  frame.top = 0;
  frame.lines = kLines;
  frame.bottom = kLines * 16 - 1;
  OpenPopupFrame(frame);
  DrawGreyDialogPanel(frame.left, frame.top, frame.right, RasterWindowTitle(ReliefZeroFlag != 0), frame.bottom);
  if (closeBox) {
    const TButtonRect box{0, int16_t(frame.right - 26), int16_t(frame.top + 4), int16_t(frame.right - 3),
                          int16_t(frame.top + 26)};
    DrawCaptionButton("", box, 260, 0, 274);
    DrawResourceBitmap(frame.right - 23, frame.top + 7, 16, 16, kRopSrcCopy, "Abbruch");
  }
  TReliefHeader h{};
  ReadReliefHeader(name, h);
  CheckReliefHeaderAndWarn(h);
  const int x1 = frame.left, y1 = frame.top;
  for (int i = 0; i < 7; ++i) DrawResourceBitmap(x1 + 8, y1 + 32 + 16 * i, 16, 16, kRopSrcCopy, kRowPictures[i]);
  SetRopCopy();
  SetPenAndTextRgb(GetColorRef(274));
  // Caption i shares its line with value row i - 1; caption 0 belongs to the memory text. The
  // seventh picture has no caption and stands beside the comment.
  for (int i = 0; i < 6; ++i) DrawTextInSetFont(x1 + 32, y1 + 36 + 16 * i, GetMessageText(kRowCaptions[i], -22));
  TRasterWindowValues v;
  FormatRasterWindowValues(h, ReliefZeroFlag != 0, v);
  DrawTextInSetFont(x1 + 232, y1 + 36, v.memory);
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 3; ++c) DrawTextInSetFont(x1 + 216 + 88 * c, y1 + 52 + 16 * r, v.rows[r][c]);
  SetPenAndTextRgb(GetColorRef(1));
  DrawTextSized(x1 + 32, y1 + 135, ReliefComment(h), 12, 4);
}

void ShowCurrentReliefRasterWindow(TPopupFrame& frame, bool closeBox) {
  ShowReliefRasterWindow(frame, CurrentReliefName, closeBox);
}

void WaitForRasterWindowClose(TPopupFrame& frame) {
  // Esc and N arrive as the right button, Enter as a left click at the mouse;
  // closing the window is no abort of the command that showed it.
  const TErrorCode errorBefore = ErrorCode;
  for (;;) {
    // Cleared before each poll so that an old result cannot close the window; without a new one
    // the present button state counts.
    ButtonResult = 0;
    PollMouseCursor();
    const uint8_t buttons = ButtonResult != 0 ? ButtonResult : GetMouseButtonState();
    if (buttons == 4 || CloseRequested) break;
    if (buttons == 2 && InCloseBox(frame, MouseX, MouseY)) break;
    WaitForWindowMessage();
  }
  // Waiting for the release keeps the closing click from reaching the next command. ErrorCode is
  // put back only afterwards, so that what the polling set is dropped as well.
  WaitForMouseRelease();
  ErrorCode = errorBefore;
  ClosePopupFrame(frame);
}

void ShowReliefRasterInfo() {
  if (!IsReliefFileNonEmpty(CurrentReliefName)) {
    ShowMessageNumber(42);
    return;
  }
  TPopupFrame frame{};
  ShowCurrentReliefRasterWindow(frame, true);
  WaitForRasterWindowClose(frame);
}

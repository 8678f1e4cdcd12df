// The relief border: the files, the current relief and the dialog.
#include "relief/editing/relief_border.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/quiet_files.h"
#include "frame/system_services.h"
#include "frame/window_draw.h"
#include "model/layer_files.h"
#include "relief/core/current_relief.h"
#include "relief/core/relief_files.h"
#include "relief/core/relief_raster_window.h"
#include "relief/core/relief_zero_flag.h"
#include "ui/cell_fields.h"
#include "ui/common_dialogs.h"
#include "ui/panels.h"
#include "ui/popup_list.h"
#include "view/character_cells.h"
#include "view/redraw.h"

// Puts a border around a relief, either flat at a given height (edge 'N') or continuing the
// relief's edge ('J'). EditReliefBorder takes the height limits from the current header, runs the
// dialog and hands the result to AddReliefBorder, which moves the relief to its backup and widens
// it from there into the current name. The widening itself is done by the functions in
// ReliefWidenServices, which must be set beforehand. Failures travel in QuietFileError, so it must
// be 0 at the start, and each step checks it before going on.
TReliefWidenServices ReliefWidenServices;

namespace {

constexpr int16_t kMsgBorderTitle = 8622, kMsgBorderWidth = 8623, kMsgBorderEdge = 8624,
                  kMsgBorderHeight = 8625, kMsgBorderTooWide = 8626, kMsgBorderFailed = 8627;
constexpr uint8_t kBorderReliefView = 7;
constexpr uint8_t kBorderCancelled = 3, kBorderConfirmed = 8;
constexpr float kBorderWidthMax = 9999;
// The dialog's panel and its three fields (character rows below the picture).
constexpr int kBorderLeft = 0, kBorderTop = 160, kBorderRight = 448, kBorderBottom = 328;
constexpr int kBorderPictureWidth = 192, kBorderPictureHeight = 63;
// Rows 17 to 19 cover y 272 to 319, between the etched line at 256 and the panel's bottom at 328.
constexpr int kBorderFirstRow = 17, kBorderFields = 3;
constexpr int16_t kBorderGreyText = 8;

// The flat border's height in the header's cell values (16-bit) or heights
// (float), added to the range it holds.
void WidenBorderHeaderRange(const std::string& target, float fill) {
  TReliefHeader h;
  ReadReliefFileHeader(target, h);
  // A header that could not be read must not be written back over the target.
  if (QuietFileError != 0) return;
  if (IsFloatRelief(h)) {
    if (fill >= h.lowestHeight && fill <= h.highestHeight) return;
    h.lowestHeight = std::fmin(h.lowestHeight, fill);
    h.highestHeight = std::fmax(h.highestHeight, fill);
  } else {
    // As the widening turns the height into a cell.
    const double cell = std::clamp(std::nearbyint(double(fill) / h.zUnit), -32766.0, 32767.0);
    // A height of -3 with a Z unit of 0.01 is cell -300: a range of -250..0 becomes -300..0, while
    // -500..0 already holds it and the file is not written.
    if (cell >= h.lowestCell && cell <= h.highestCell) return;
    h.lowestCell = int16_t(std::fmin(cell, double(h.lowestCell)));
    h.highestCell = int16_t(std::fmax(cell, double(h.highestCell)));
  }
  WriteReliefFileHeader(target, h);
}

bool BorderClickIn(int x1, int y1, int x2, int y2) { return MouseX >= x1 && MouseX <= x2 && MouseY >= y1 && MouseY <= y2; }

void DrawBorderField(int field, float width, char edge, float height, int column) {
  const int row = kBorderFirstRow + field;
  if (field == 0) DrawCellButton(column, row, FormatRealText(8, 3, width), false, 274, 260);
  // The letter is filled up to eight characters, the width of the two number fields, so the three
  // buttons line up.
  if (field == 1) DrawCellButton(column, row, std::string(1, edge) + "       ", false, 274, 260);
  if (field == 2) DrawCellButton(column, row, FormatRealText(8, 3, height), false, edge == 'J' ? kBorderGreyText : 274, 260);
}

}  // namespace

float ReadReliefOriginZ(const std::string& name) {
  TReliefHeader h;
  // A failed read shows only in QuietFileError, so the caller must check that before using the
  // height.
  ReadReliefFileHeader(name, h);
  return h.originZ;
}

void AddReliefBorderFiles(char edge, const std::string& source, const std::string& target, float height,
                          float width) {
  if (IsFloatReliefFile(source)) {
    if (ReliefWidenServices.widenFloat == nullptr) {
      QuietFileError = 1;
      return;
    }
    // The two services take edge, width and height in different orders, and this function takes
    // height before width; the compiler would not notice two swapped floats.
    ReliefWidenServices.widenFloat(source, target, width, height, edge);
  } else {
    if (ReliefWidenServices.widen16 == nullptr) {
      QuietFileError = 1;
      return;
    }
    // With the flag on the height counts from the Z origin, but 16-bit cells do not include it:
    // height -5 with origin -2 becomes -3. The header range below needs this reduced height too.
    if (ReliefZeroFlag != 0) height -= ReadReliefOriginZ(source);
    if (QuietFileError != 0) return;
    ReliefWidenServices.widen16(source, target, edge, width, height);
  }
  // Only a flat border brings in the given height; for a continued edge that height has no meaning
  // and must not widen the range.
  if (QuietFileError == 0 && edge != 'J') WidenBorderHeaderRange(target, height);
}

void AddReliefBorder(char edge, float height, float width) {
  if (QuietFileError != 0) return;
  // The backup is both the source of the widening and the way back, so nothing is written unless
  // the move succeeded.
  if (!MoveCurrentReliefToBackup()) return;
  AddReliefBorderFiles(edge, GetCurrentReliefBackupName(), CurrentReliefName, height, width);
  if (QuietFileError > 0) {
    // The widening may have left a part written: the relief before it comes back whole.
    const int16_t error = QuietFileError;
    RestoreReliefFromBackup();
    QuietFileError = error;
  }
  RedrawFileView("", kBorderReliefView);
}

uint8_t RunReliefBorderDialog(float& width, float& height, char& edge, float highest, float lowest) {
  TPopupFrame raster{};
  ShowCurrentReliefRasterWindow(raster, false);
  TPopupFrame frame{};
  frame.left = kBorderLeft;
  frame.right = kBorderRight;
  frame.top = kBorderTop;
  frame.bottom = kBorderBottom;
  frame.lines = int16_t(LinesForHeight(kBorderBottom - kBorderTop));
  OpenPopupFrame(frame);
  DrawGreyDialogPanel(frame.left, frame.top, frame.right, GetMessageText(kMsgBorderTitle, -39), frame.bottom);
  // Cancel starts at x 426 and OK at 404. Their click areas, 426 to 443 and 404 to 421, do not
  // overlap.
  const int cancelX = frame.right - 22, okX = cancelX - 22, buttonY = frame.top + 4;
  DrawResourceBitmap(cancelX, buttonY, 16, 16, kRopSrcCopy, "Abbruch");
  DrawResourceBitmap(okX, buttonY, 16, 16, kRopSrcCopy, "OK");
  DrawNamedPicture("RelRandBild", (frame.left + frame.right - kBorderPictureWidth) / 2, frame.top + 28,
                   kBorderPictureWidth, kBorderPictureHeight, 0);
  DrawEtchedLine(frame.left + 4, frame.top + 96, frame.right - 4);
  // This is column 47, so the eight-character fields run from x 376 to 439, the same span the
  // click test uses.
  const int column = frame.right / 8 - 9;
  SetPenAndTextRgb(GetColorRef(274));
  const int16_t labels[kBorderFields] = {kMsgBorderWidth, kMsgBorderEdge, kMsgBorderHeight};
  for (int i = 0; i < kBorderFields; ++i) {
    DrawTextInSetFont(frame.left + 8, (kBorderFirstRow + i) * 16, GetMessageText(labels[i], -39));
    DrawBorderField(i, width, edge, height, column);
  }
  const TChoicePair yesNo[2] = {{'J', "J"}, {'N', "N"}};
  uint8_t result = 0;
  int field = 0;
  while (result == 0) {
    assert(field >= 0 && field < kBorderFields);
    uint8_t code = 0;
    // The editors take the upper limit before the lower one.
    if (field == 0) EditRealFieldThreeDecimals(width, column, kBorderFirstRow, kBorderWidthMax, 0, code);
    else if (field == 1) EditYesNoField(edge, yesNo, 2, column, kBorderFirstRow + 1, code);
    else EditRealFieldThreeDecimals(height, column, kBorderFirstRow + 2, highest, lowest, code);
    // Any other letter becomes 'N', so the caller gets only the two values the widening is asked
    // for.
    if (edge != 'J' && edge != 'N') edge = 'N';
    DrawBorderField(field, width, edge, height, column);
    // The height is redrawn after each field because its colour depends on the edge: grey for 'J'.
    DrawBorderField(2, width, edge, height, column);
    const bool clicked = code == 2 && (MouseButtonState & 2) != 0;  // still down: the field ended by a click
    // The press is waited out so that the next field does not start with the same click.
    if (clicked) WaitForMouseRelease();
    if (code == 3 || CloseRequested) {
      result = kBorderCancelled;
    } else if (clicked && BorderClickIn(cancelX, buttonY, cancelX + 17, buttonY + 17)) {
      result = kBorderCancelled;
    } else if (clicked && BorderClickIn(okX, buttonY, okX + 17, buttonY + 17)) {
      result = kBorderConfirmed;
    } else if (clicked) {
      // A click at y 290 gives 18 - 17 = 1, the edge field. Clicks outside the fields leave the
      // current one selected.
      const int row = MouseY / 16 - kBorderFirstRow;
      if (row >= 0 && row < kBorderFields && MouseX >= column * 8 && MouseX < (column + 8) * 8) field = row;
    } else if (code == 2 || code == 5) {
      // Code 2 without a click moves down like code 5, and the last field stays selected instead
      // of wrapping round.
      field = std::min(field + 1, kBorderFields - 1);
    } else if (code == 4) {
      field = std::max(field - 1, 0);
    }
    // The height follows the edge when it is continued.
    if (field == 2 && edge == 'J') field = 1;
  }
  // The frames close in the reverse order of opening, as the dialog may lie over the raster panel.
  ClosePopupFrame(frame);
  ClosePopupFrame(raster);
  // OK without a positive width counts as a cancel, so the caller never starts a border of width
  // 0.
  if (result == kBorderConfirmed && !(width > 0)) result = kBorderCancelled;
  return result;
}

void EditReliefBorder() {
  if (!CurrentReliefExists()) {
    ShowMessageNumber(kMsgNoData);
    return;
  }
  TReliefHeader h{};
  ReadCurrentReliefHeader(h);
  // Cells -500..0 with a Z unit of 0.01 and origin -2 are offered as -7..-2 with the flag on and
  // as -5..0 with it off. AddReliefBorderFiles takes the origin off again.
  const double offset = ReliefZeroFlag != 0 ? double(h.originZ) : 0.0;
  const float lowest = float(h.lowestCell * double(h.zUnit) + offset);
  const float highest = float(h.highestCell * double(h.zUnit) + offset);
  float width = 0, height = lowest;
  char edge = 'N';
  if (RunReliefBorderDialog(width, height, edge, highest, lowest) == kBorderCancelled) {
    RedrawFileView("", kBorderReliefView);
    return;
  }
  // The copies are deleted only after the dialog is confirmed, so a cancel keeps them.
  DeleteObjectReliefCopies();
  // AddReliefBorder returns at once on an error left from before, so it is cleared here.
  QuietFileError = 0;
  AddReliefBorder(edge, height, width);
  if (QuietFileError == kBorderTooWideError) ShowMessageNumber(kMsgBorderTooWide);
  else if (QuietFileError != 0) ShowMessageNumber(kMsgBorderFailed);
  // The error has been reported and is cleared, so that later file work does not take it for its
  // own.
  QuietFileError = 0;
}

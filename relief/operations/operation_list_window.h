// The operation list window, the list editor and the order dialog: the user
// moves through the relief's operations, edits, reorders, deletes, copies
// out or re-contours one of them.
//
// The list window is a grey panel 200 pixels wide left of the popup column
// (the right edge of the drawing area), from 17 to 288 pixels below the top
// of the graphic area, titled with message 2327. Its inner area (8 pixels in
// from the sides, 28 below the top) shows fifteen lines of 16 pixels around
// the current operation, the current one in the middle on a white bar: the
// operation's number (1 for the first), its kind picture, its mode picture,
// its extra picture and its parameter text (operation_descriptions.h).
//
// The editor and the order dialog are popups at the popup column, 273
// pixels below the top of the graphic area. Both refuse a list file of 25
// bytes or less (message 42) and do not open for fewer than two operations.
// The order dialog keeps the list in "VekAR3.TMP" while it runs, so Esc
// puts back the list exactly as it was; an undo snapshot of the list is
// taken first.
#pragma once

#include <cstdint>

#include "relief/operations/operation_list.h"
#include "ui/panels.h"
#include "ui/popup_list.h"

constexpr int kMsgNothingToEdit = kMsgListTooShort;
// A list of one operation has nothing to order.
constexpr int kMsgSingleOperation = 4861;
constexpr const char* kOrderBackupName = "VekAR3.TMP";

// Rows of the list editor.
enum TListEditorRow : int16_t {
  kEditorNumber = 1,
  kEditorFirst,
  kEditorLast,
  kEditorPrevious,
  kEditorNext,
  kEditorEdit,
  kEditorOrder,
  kEditorDelete,
  kEditorCopyOut,
  kEditorExchange,
};
// Rows of the order dialog.
enum TOrderDialogRow : int16_t {
  kOrderToNumber = 1,
  kOrderToFront,
  kOrderToEnd,
  kOrderForward,
  kOrderBackward,
  kOrderReverse,
  kOrderOk,
};

// --- the list window ----------------------------------------------------------------------
// The panel and its inner area.
struct TListWindowPlace {
  int x1, y1, x2, y2;                  // the panel
  int areaX1, areaY1, areaX2, areaY2;  // the inner area
};
TListWindowPlace ListWindowPlace();
// Saves the screen under the panel into frame and draws the empty panel.
void OpenListWindow(TPopupFrame& frame);
// Puts back the screen under the panel.
void CloseListWindow(TPopupFrame& frame);
// The fifteen lines around operation index (entries from
// FetchListWindowEntries).
void DrawListWindow(const TListWindowEntries& entries, int32_t index);
// Line k (-7 .. 7) of the window: the operation number + 1 whose start
// record is start, nothing for an empty slot (type 0).
void DrawListWindowEntry(const TVectorRecord& start, int k, int32_t number);

// --- the popups ---------------------------------------------------------------------------
// The editor's popup with current index i; rows 6 to 10 carry state 65.
void BuildListEditorPopup(TPopupList& list, int32_t i);
// The order dialog's popup; the OK row is dimmed while nothing has changed.
void BuildOrderDialogPopup(TPopupList& list, bool changed);

// --- the commands --------------------------------------------------------------------------
// Command 1733: click an operation, then the order dialog on it.
void PickOperationForOrderDialog();
// Command 1734: the list editor.
void RunReliefOperationListEditor();
// The order dialog on the operation at record position.
void RunOperationOrderDialog(int32_t position);

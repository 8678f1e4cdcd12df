// The operation list window, the list editor and the order dialog.
//
// Sections: the list window; the popups; the list editor; the order dialog;
// picking for the order dialog.
#include "relief/operations/operation_list_window.h"

#include <algorithm>
#include <cassert>
#include <span>
#include <string>

#include "frame/file_helpers.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/window_draw.h"
#include "model/record_files.h"
#include "model/vector_store.h"
#include "paths/path_ordering.h"
#include "paths/vector_cleanup.h"
#include "relief/core/relief_generator_support.h"
#include "relief/core/relief_layer.h"
#include "relief/core/relief_pictures.h"
#include "relief/operations/operation_descriptions.h"
#include "relief/operations/operation_dispatch.h"
#include "relief/operations/operation_list_commands.h"
#include "ui/prompt_strip.h"
#include "ui/spin_value.h"
#include "view/character_cells.h"
#include "view/cursor_tracking.h"
#include "view/view_transform.h"

namespace {

constexpr int16_t kMsgListWindowTitle = 2327;
constexpr int16_t kMsgListEditorTitle = 2271;
constexpr int16_t kMsgOrderDialogTitle = 1443;
constexpr int16_t kMsgListEntryNumber = 845;
constexpr int16_t kMsgPickForOrderDialog = 1168;
constexpr int16_t kMsgSingleOperation = 4770;  // two lines: 4770 and 4771

// The list window, in pixels from the popup column and the graphic area's top.
constexpr int kListWindowWidth = 200;
constexpr int kListWindowTop = 17;
constexpr int kListWindowBottom = 288;
constexpr int kListAreaInset = 8;
constexpr int kListAreaTop = 28;
constexpr int kListAreaBottomInset = 3;
constexpr int kListLineHeight = 16;
constexpr int kListFirstLineTop = 4;
constexpr int kListBarTop = 111;
constexpr int kListBarBottom = 128;
constexpr int kListBarOverhang = 3;
constexpr int kListNumberLeft = 2;
constexpr int kListPictureLeast = 14;
constexpr int kListPictureGap = 4;
constexpr int kListPictureStep = 20;
constexpr int kListPictureSize = 16;
constexpr int kListFontHeight = 12;  // the font of the numbers and texts
constexpr int kListFontWidth = 5;
constexpr plat::TColorRef kListAreaColour = plat::Rgb(192, 192, 192);
constexpr int kListBarColour = 261;
constexpr int kListLineColour = 274;
constexpr int kListCurrentLineColour = 12;
constexpr int kListPanelStyle = 4;

// The popups.
constexpr int kListPopupTop = 273;
constexpr int kListSpinRow = kListPopupTop / 16;
constexpr int32_t kHighestListEntryNumber = 999999;
constexpr uint8_t kListActionRowState = 65;
constexpr uint8_t kListOkState = 1;
constexpr uint8_t kListOkDimmedState = 3;
constexpr uint8_t kListSpinCancelled = 3;

// A list file holds two records at least (26 bytes) before it is worth a look.

// The keys that leave the editor's popup (scan codes) and the rows they stand for.
struct TListPagingKey {
  uint8_t key;
  int16_t row;
};
constexpr TListPagingKey kListPagingKeys[] = {{71, kEditorFirst}, {72, kEditorPrevious}, {73, kEditorPrevious},
                                              {79, kEditorLast},  {80, kEditorNext},     {81, kEditorNext}};

constexpr TPopupEntry kListEditorRows[] = {
    {kMsgListEntryNumber, "Nummer"}, {1491, "D_Erster"},   {1492, "D_Letzter"},  {1500, "D_Vorher"},
    {1501, "D_Naechster"},           {1651, "RelVTREdit"}, {2120, "SortUmkehr"}, {2014, "Loeschen"},
    {2272, "Kopieren_W"},            {2273, "Einfuegen"}};
constexpr TPopupEntry kOrderDialogRows[] = {{2117, "Nummer"},   {1491, "KopAusLayer"}, {1492, "LayVersc"},
                                            {1500, "Sort1Vor"}, {1501, "Sort1Hinten"}, {1502, "SortUmkehr"},
                                            {787, "OK"}};

// The right edge of the drawing area, where the relief dialogs stand.
int ListPopupColumn() { return DrawingArea.x2 + 1; }


int32_t LastListOperationIndex() { return std::max(CountListOperations() - 1, 0); }

// The editor and the order dialog act on two operations or more; with one
// the box says so (a list of plain contours alone has nothing to edit).
bool RequireTwoListOperations() {
  const int32_t count = CountListOperations();
  if (count >= 2) return true;
  if (count == 0) {
    ShowMessageNumber(kMsgNothingToEdit);
    return false;
  }
  ShowTitledMessage(GetMessageText(kMsgSingleOperation, -39) + "\r\n" + GetMessageText(kMsgSingleOperation + 1, -39));
  return false;
}

// True when an operation (not a plain contour) starts at record position.
bool IsListOperationStart(int32_t position) { return OperationPosition(GetOperationOrdinal(position)) == position; }

// The spin popup for an operation number, starting at number; false when cancelled.
bool AskListEntryNumber(int32_t& number) {
  uint8_t exitCode = 0;
  AskSpinInteger(GetMessageText(kMsgListEntryNumber, -39), kListSpinRow, number, 1, kHighestListEntryNumber, 1,
                 exitCode);
  return exitCode != kListSpinCancelled;
}

}  // namespace

// --- the list window ----------------------------------------------------------------------------

TListWindowPlace ListWindowPlace() {
  TListWindowPlace p{};
  p.x2 = ListPopupColumn() - 1;
  p.x1 = p.x2 + 1 - kListWindowWidth;
  p.y1 = DrawingArea.y1 + kListWindowTop;
  p.y2 = DrawingArea.y1 + kListWindowBottom;
  p.areaX1 = p.x1 + kListAreaInset;
  p.areaX2 = p.x2 - kListAreaInset;
  p.areaY1 = p.y1 + kListAreaTop;
  p.areaY2 = p.y2 - kListAreaBottomInset;
  return p;
}

void OpenListWindow(TPopupFrame& frame) {
  const TListWindowPlace p = ListWindowPlace();
  frame = TPopupFrame{};
  frame.left = int16_t(p.x1);
  frame.right = int16_t(p.x2);
  frame.top = int16_t(p.y1);
  frame.bottom = int16_t(p.y2);
  frame.lines = int16_t(LinesForHeight(p.y2 - p.y1 + 2));
  OpenPopupFrame(frame);
  DrawDialogPanel(p.x1, p.y1, p.x2, kListPanelStyle, GetMessageText(kMsgListWindowTitle, -39), p.y2);
  FillColorRect(p.areaX1, p.areaY1, p.areaX2, p.areaY2, kListAreaColour);
}

void CloseListWindow(TPopupFrame& frame) { ClosePopupFrame(frame); }

void DrawListWindowEntry(const TVectorRecord& start, int k, int32_t number) {
  assert(k >= -kListWindowHalf && k <= kListWindowHalf);
  if (start.type == 0) return;
  const TListWindowPlace p = ListWindowPlace();
  const int y = p.areaY1 + kListFirstLineTop + (k + kListWindowHalf) * kListLineHeight;
  SetPenColor(k == 0 ? kListCurrentLineColour : kListLineColour);
  const std::string shown = std::to_string(number);
  const int numberX = p.areaX1 + kListNumberLeft;
  DrawTextSized(numberX, y + 3, shown, kListFontHeight, kListFontWidth);
  TOperationDescription d;
  DescribeReliefOperation(start.z, d);
  int x = std::max(p.areaX1 + kListPictureLeast,
                   numberX + MeasureTextWidthSized(shown, kListFontWidth, kListFontHeight) + kListPictureGap);
  for (const std::string* picture : {&d.kindPicture, &d.modePicture, &d.extraPicture}) {
    if (picture == &d.extraPicture && picture->empty()) continue;
    if (!picture->empty()) DrawNamedPicture(*picture, x, y, kListPictureSize, kListPictureSize, 0);
    x += kListPictureStep;
  }
  std::string text = d.text;
  while (!text.empty() && x + MeasureTextWidthSized(text, kListFontWidth, kListFontHeight) > p.areaX2) text.pop_back();
  SetPenColor(k == 0 ? kListCurrentLineColour : kListLineColour);
  if (!text.empty()) DrawTextSized(x, y + 3, text, kListFontHeight, kListFontWidth);
}

void DrawListWindow(const TListWindowEntries& entries, int32_t index) {
  const TListWindowPlace p = ListWindowPlace();
  SetTextAlignment(0, 2);
  FillColorRect(p.areaX1, p.areaY1, p.areaX2, p.areaY2, kListAreaColour);
  FillColorRect(p.areaX1 - kListBarOverhang, p.areaY1 + kListBarTop, p.areaX2 + kListBarOverhang,
                p.areaY1 + kListBarBottom, GetColorRef(kListBarColour));
  for (int k = -kListWindowHalf; k <= kListWindowHalf; ++k)
    DrawListWindowEntry(entries[size_t(k + kListWindowHalf)], k, int32_t(int64_t(index) + k + 1));
}

// --- the popups ---------------------------------------------------------------------------------

namespace {

// A popup of the list commands at the popup column with its title and rows.
void InitListCommandPopup(TPopupList& list, int16_t title, std::span<const TPopupEntry> rows) {
  InitPopupList(list);
  list.x = int16_t(ListPopupColumn());
  list.y = int16_t(DrawingArea.y1 + kListPopupTop);
  list.title = GetMessageText(title, -39);
  SetPopupEntries(list, rows);
}

}  // namespace

void BuildListEditorPopup(TPopupList& list, int32_t i) {
  InitListCommandPopup(list, kMsgListEditorTitle, kListEditorRows);
  list.captions[kEditorNumber - 1] += " " + std::to_string(int64_t(i) + 1);
  for (int row = kEditorEdit; row <= kEditorExchange; ++row) list.states[row - 1] = kListActionRowState;
  list.leaveOnPagingKeys = 1;
  list.result = kEditorNumber;
}

void BuildOrderDialogPopup(TPopupList& list, bool changed) {
  InitListCommandPopup(list, kMsgOrderDialogTitle, kOrderDialogRows);
  list.states[kOrderOk - 1] = changed ? kListOkState : kListOkDimmedState;
  list.result = kOrderToNumber;
}

// --- the list editor ----------------------------------------------------------------------------

namespace {

// The row a key that left the editor's popup stands for; 0 for another key.
int16_t ListRowOfPagingKey(uint8_t key) {
  for (const TListPagingKey& k : kListPagingKeys)
    if (k.key == key) return k.row;
  return 0;
}

// The operation copied out of the list as plain contours into the parked
// selection; the list stays as it is.
void CopyListOperationOutAsContours(int32_t position) {
  if (!CopyListObjectToStore(position)) return;
  SplitChainsIntoContours(kVectorStoreName);
  OptimizeVectorFileKeepingOpen(kVectorStoreName, 0.002);
  // Appended to the parked selection; a missing file is begun.
  const int start = TestFileExists(kScratchStoreName) != 0 ? 0 : kCopyNew;
  CopyOrAppendRecordFile(kVectorStoreName, kScratchStoreName, kCopyDraw | start, kParkedContourColour);
  ClearVectorStore();
}

}  // namespace

void RunReliefOperationListEditor() {
  if (!RequireOperationListRecords() || !RequireTwoListOperations()) return;
  const int32_t last = LastListOperationIndex();
  // The index kept from an earlier run may lie beyond a list that shrank since.
  int32_t i = std::clamp(CurrentListIndex, 0, last);
  TPopupFrame window{};
  OpenListWindow(window);
  TListWindowEntries entries{};
  int32_t position = 0;
  int16_t row = 0;
  for (;;) {
    FetchListWindowEntries(i, entries, position);
    DrawListObject(position, kPickedObjectColour);
    DrawListWindow(entries, i);
    TPopupList list;
    BuildListEditorPopup(list, i);
    ShowPopupMenu(list);
    row = list.result;
    if (row == kPopupPaged) {
      row = ListRowOfPagingKey(CursorKeyCode);
      if (row == 0) continue;
    }
    if (row < kEditorNumber || row > kEditorNext) break;
    DrawListObject(position, kListObjectColour);
    switch (row) {
      case kEditorNumber: {
        int32_t number = i + 1;
        // A number beyond the list means its last operation.
        if (AskListEntryNumber(number)) i = std::clamp(number - 1, 0, last);
        break;
      }
      case kEditorFirst: i = 0; break;
      case kEditorLast: i = last; break;
      case kEditorPrevious: i = i > 0 ? i - 1 : i; break;
      case kEditorNext: i = i < last ? i + 1 : i; break;
      default: break;
    }
  }
  CloseListWindow(window);
  if (row < kEditorEdit || row > kEditorExchange) {
    DrawListObject(position, kListObjectColour);
    return;
  }
  CurrentListIndex = i;
  switch (row) {
    case kEditorEdit:
      CopyListObjectToStore(position);
      WaitForMouseRelease();
      EditSelectedReliefOperation();
      break;
    case kEditorOrder:
      WaitForMouseRelease();
      RunOperationOrderDialog(position);
      break;
    case kEditorDelete: AskDeleteListOperation(position); break;
    case kEditorCopyOut: CopyListOperationOutAsContours(position); break;
    case kEditorExchange:
      WaitForMouseRelease();
      ExchangeOperationContours(position);
      break;
    default: break;
  }
}

// --- the order dialog ----------------------------------------------------------------------------

namespace {

// The operation at record position taken out of the list and put in before
// its operation number (1: before the first object; beyond the last: at the
// end). It stays in the vector store.
bool MoveListOperationTo(int32_t position, int32_t number) {
  return CopyListObjectToStore(position) && DeleteListObject(position) && InsertStoreIntoListAt(number);
}

// The spin popup for the operation's new number (number the current one);
// false when cancelled, else the operation at record position moved to it
// (moved false when that failed half way).
bool MoveListObjectToNumber(int32_t position, int32_t& number, bool& moved) {
  if (!AskListEntryNumber(number)) return false;
  moved = MoveListOperationTo(position, number);
  return true;
}

}  // namespace

void RunOperationOrderDialog(int32_t position) {
  if (CountListOperations() < 2) return;
  TakeReliefUndoSnapshot(false);
  // Without the copy Esc could not put the list back: no dialog.
  if (!CopyVectorFile(OperationListFile, kOrderBackupName)) return;
  int32_t last = LastListOperationIndex();
  int32_t i = std::clamp(GetOperationOrdinal(position), 0, last);
  bool changed = false;
  bool restore = false;
  TPopupFrame window{};
  OpenListWindow(window);
  for (bool done = false; !done;) {
    TListWindowEntries entries{};
    int32_t at = 0;
    FetchListWindowEntries(i, entries, at);
    DrawListWindow(entries, i);
    TPopupList list;
    BuildOrderDialogPopup(list, changed);
    ShowPopupMenu(list);
    bool moved = true;  // false: a move that failed half way
    switch (list.result) {
      case kOrderToNumber: {
        int32_t number = i + 1;
        if (!MoveListObjectToNumber(at, number, moved)) break;
        i = std::min(number - 1, last);
        changed = done = true;
        break;
      }
      case kOrderToFront:
        moved = MoveListOperationTo(at, 1);
        i = 0;
        changed = true;
        break;
      case kOrderToEnd:
        moved = MoveListOperationTo(at, last + 2);
        if (moved) DrawVectorFile(kVectorStoreName, kCopyMode, kListObjectColour, 0);
        i = last;
        changed = true;
        break;
      case kOrderForward:
        if (i >= 1 && SwapAdjacentListObjects(i, 0)) {
          --i;
          changed = true;
        }
        break;
      case kOrderBackward:
        if (i < last && SwapAdjacentListObjects(i, 1)) {
          ++i;
          changed = true;
        }
        break;
      case kOrderReverse:
        if (ReverseObjectOrder(OperationListFile)) {
          i = last - i;
          changed = true;
        }
        break;
      case kOrderOk: done = changed; break;
      default: done = restore = true; break;
    }
    if (!moved) done = restore = true;
    // A swap can join an operation to a neighbour of the same number.
    last = LastListOperationIndex();
    i = std::clamp(i, 0, last);
    if (restore) CopyVectorFile(kOrderBackupName, OperationListFile);
    DrawReliefOverlayVectors();
    DrawNumberedContourStarts(OperationListFile);
  }
  CloseListWindow(window);
  if (!restore) CurrentListIndex = i;
}

// --- picking for the order dialog -----------------------------------------------------------------

void PickOperationForOrderDialog() {
  if (!RequireOperationListRecords() || !RequireTwoListOperations()) return;
  DrawNumberedContourStarts(OperationListFile);
  TPointRecord point{};
  PromptPoint(GetMessageText(kMsgPickForOrderDialog, -39), point);
  if (point.type != 10) return;
  const int32_t position = FindNearestListObject(OperationListFile, point.x, point.y);
  ClearVectorStore();
  uint8_t found = 0;
  PickContourIntoStore(OperationListFile, point, kPickBySegment | kPickDraw, found);
  // A click beside every object, or on a plain contour, acts on nothing.
  if (found == 0 || !IsListOperationStart(position)) return;
  RunOperationOrderDialog(position);
}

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
constexpr int16_t kMsgEditorTitle = 2271;
constexpr int16_t kMsgOrderTitle = 1443;
constexpr int16_t kMsgEntryNumber = 845;
constexpr int16_t kMsgPickOperation = 1168;

// The list window, in pixels from the popup column and the graphic area's top.
constexpr int kWindowWidth = 200;
constexpr int kWindowTop = 17;
constexpr int kWindowBottom = 288;
constexpr int kAreaInset = 8;
constexpr int kAreaTop = 28;
constexpr int kAreaBottomInset = 3;
constexpr int kLineHeight = 16;
constexpr int kFirstLineTop = 4;
constexpr int kBarTop = 111;
constexpr int kBarBottom = 128;
constexpr int kBarOverhang = 3;
constexpr int kNumberLeft = 2;
constexpr int kPictureLeast = 14;
constexpr int kPictureGap = 4;
constexpr int kPictureStep = 20;
constexpr int kPictureSize = 16;
constexpr int kNumberHeight = 12;  // the font of the numbers and texts
constexpr int kNumberWidth = 5;
constexpr plat::TColorRef kAreaColour = plat::Rgb(192, 192, 192);
constexpr int kBarColour = 261;
constexpr int kLineColour = 274;
constexpr int kCurrentLineColour = 12;
constexpr int kPanelStyleFace = 4;

// The popups.
constexpr int kPopupTop = 273;
constexpr int kSpinRow = kPopupTop / 16;
constexpr int32_t kHighestEntryNumber = 999999;
constexpr uint8_t kActionRowState = 65;
constexpr uint8_t kOkState = 1;
constexpr uint8_t kOkDimmedState = 3;
constexpr uint8_t kSpinCancelled = 3;

// A list file holds two records at least (26 bytes) before it is worth a look.
constexpr int64_t kLeastListBytes = 26;

// The keys that leave the editor's popup (scan codes) and the rows they stand for.
struct TPagingKey {
  uint8_t key;
  int16_t row;
};
constexpr TPagingKey kPagingKeys[] = {{71, kEditorFirst},    {72, kEditorPrevious}, {73, kEditorPrevious},
                                      {79, kEditorLast},     {80, kEditorNext},     {81, kEditorNext}};

constexpr TPopupEntry kEditorEntries[] = {
    {kMsgEntryNumber, "Nummer"}, {1491, "D_Erster"},   {1492, "D_Letzter"}, {1500, "D_Vorher"},
    {1501, "D_Naechster"},       {1651, "RelVTREdit"}, {2120, "SortUmkehr"}, {2014, "Loeschen"},
    {2272, "Kopieren_W"},        {2273, "Einfuegen"}};
constexpr TPopupEntry kOrderEntries[] = {{2117, "Nummer"},   {1491, "KopAusLayer"}, {1492, "LayVersc"},
                                         {1500, "Sort1Vor"}, {1501, "Sort1Hinten"}, {1502, "SortUmkehr"},
                                         {787, "OK"}};

// The right edge of the drawing area, where the relief dialogs stand.
int PopupColumn() { return DrawingArea.x2 + 1; }

bool ListLongEnough() { return GetFileByteSize(OperationListFile) >= kLeastListBytes; }

int32_t LastOperationIndex() { return std::max(CountListOperations() - 1, 0); }

// True when an operation (not a plain contour) starts at record position.
bool IsOperationStart(int32_t position) { return OperationPosition(GetOperationOrdinal(position)) == position; }

// The spin popup for an operation number, starting at number; false when cancelled.
bool AskListEntryNumber(int32_t& number) {
  uint8_t exitCode = 0;
  AskSpinInteger(GetMessageText(kMsgEntryNumber, -39), kSpinRow, number, 1, kHighestEntryNumber, 1, exitCode);
  return exitCode != kSpinCancelled;
}

}  // namespace

// --- the list window ----------------------------------------------------------------------------

TListWindowPlace ListWindowPlace() {
  TListWindowPlace p{};
  p.x2 = PopupColumn() - 1;
  p.x1 = p.x2 + 1 - kWindowWidth;
  p.y1 = DrawingArea.y1 + kWindowTop;
  p.y2 = DrawingArea.y1 + kWindowBottom;
  p.areaX1 = p.x1 + kAreaInset;
  p.areaX2 = p.x2 - kAreaInset;
  p.areaY1 = p.y1 + kAreaTop;
  p.areaY2 = p.y2 - kAreaBottomInset;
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
  DrawDialogPanel(p.x1, p.y1, p.x2, kPanelStyleFace, GetMessageText(kMsgListWindowTitle, -39), p.y2);
  FillColorRect(p.areaX1, p.areaY1, p.areaX2, p.areaY2, kAreaColour);
}

void CloseListWindow(TPopupFrame& frame) { ClosePopupFrame(frame); }

void DrawListWindowEntry(const TVectorRecord& start, int k, int32_t number) {
  assert(k >= -kListWindowHalf && k <= kListWindowHalf);
  if (start.type == 0) return;
  const TListWindowPlace p = ListWindowPlace();
  const int y = p.areaY1 + kFirstLineTop + (k + kListWindowHalf) * kLineHeight;
  SetPenColor(k == 0 ? kCurrentLineColour : kLineColour);
  const std::string shown = std::to_string(number);
  const int numberX = p.areaX1 + kNumberLeft;
  DrawTextSized(numberX, y + 3, shown, kNumberHeight, kNumberWidth);
  TOperationDescription d;
  DescribeReliefOperation(start.z, d);
  int x = std::max(p.areaX1 + kPictureLeast,
                   numberX + MeasureTextWidthSized(shown, kNumberWidth, kNumberHeight) + kPictureGap);
  for (const std::string* picture : {&d.kindPicture, &d.modePicture, &d.extraPicture}) {
    if (picture == &d.extraPicture && picture->empty()) continue;
    if (!picture->empty()) DrawNamedPicture(*picture, x, y, kPictureSize, kPictureSize, 0);
    x += kPictureStep;
  }
  std::string text = d.text;
  while (!text.empty() && x + MeasureTextWidthSized(text, kNumberWidth, kNumberHeight) > p.areaX2) text.pop_back();
  SetPenColor(k == 0 ? kCurrentLineColour : kLineColour);
  if (!text.empty()) DrawTextSized(x, y + 3, text, kNumberHeight, kNumberWidth);
}

void DrawListWindow(const TListWindowEntries& entries, int32_t index) {
  const TListWindowPlace p = ListWindowPlace();
  SetTextAlignment(0, 2);
  FillColorRect(p.areaX1, p.areaY1, p.areaX2, p.areaY2, kAreaColour);
  FillColorRect(p.areaX1 - kBarOverhang, p.areaY1 + kBarTop, p.areaX2 + kBarOverhang, p.areaY1 + kBarBottom,
                GetColorRef(kBarColour));
  for (int k = -kListWindowHalf; k <= kListWindowHalf; ++k)
    DrawListWindowEntry(entries[size_t(k + kListWindowHalf)], k, int32_t(int64_t(index) + k + 1));
}

// --- the popups ---------------------------------------------------------------------------------

namespace {

// A popup of the list commands at the popup column with its title and rows.
void InitListCommandPopup(TPopupList& list, int16_t title, std::span<const TPopupEntry> rows) {
  InitPopupList(list);
  list.x = int16_t(PopupColumn());
  list.y = int16_t(DrawingArea.y1 + kPopupTop);
  list.title = GetMessageText(title, -39);
  SetPopupEntries(list, rows);
}

}  // namespace

void BuildListEditorPopup(TPopupList& list, int32_t i) {
  InitListCommandPopup(list, kMsgEditorTitle, kEditorEntries);
  list.captions[kEditorNumber - 1] += " " + std::to_string(int64_t(i) + 1);
  for (int row = kEditorEdit; row <= kEditorExchange; ++row) list.states[row - 1] = kActionRowState;
  list.leaveOnPagingKeys = 1;
  list.result = kEditorNumber;
}

void BuildOrderDialogPopup(TPopupList& list, bool changed) {
  InitListCommandPopup(list, kMsgOrderTitle, kOrderEntries);
  list.states[kOrderOk - 1] = changed ? kOkState : kOkDimmedState;
  list.result = kOrderToNumber;
}

// --- the list editor ----------------------------------------------------------------------------

namespace {

// The row a key that left the editor's popup stands for; 0 for another key.
int16_t RowOfPagingKey(uint8_t key) {
  for (const TPagingKey& k : kPagingKeys)
    if (k.key == key) return k.row;
  return 0;
}

// The operation copied out of the list as plain contours into the parked
// selection; the list stays as it is.
void CopyOperationOutAsContours(int32_t position) {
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
  if (!ListLongEnough()) {
    ShowMessageNumber(kMsgNothingToEdit);
    return;
  }
  if (CountListOperations() < 2) return;
  const int32_t last = LastOperationIndex();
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
      row = RowOfPagingKey(CursorKeyCode);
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
    case kEditorCopyOut: CopyOperationOutAsContours(position); break;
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
bool MoveListOperation(int32_t position, int32_t number) {
  return CopyListObjectToStore(position) && DeleteListObject(position) && InsertStoreIntoListAt(number);
}

}  // namespace

void RunOperationOrderDialog(int32_t position) {
  if (CountListOperations() < 2) return;
  TakeReliefUndoSnapshot(false);
  // Without the copy Esc could not put the list back: no dialog.
  if (!CopyVectorFile(OperationListFile, kOrderBackupName)) return;
  int32_t last = LastOperationIndex();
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
        if (!AskListEntryNumber(number)) break;
        moved = MoveListOperation(at, number);
        i = std::min(number - 1, last);
        changed = done = true;
        break;
      }
      case kOrderToFront:
        moved = MoveListOperation(at, 1);
        i = 0;
        changed = true;
        break;
      case kOrderToEnd:
        moved = MoveListOperation(at, last + 2);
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
    last = LastOperationIndex();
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
  if (!ListLongEnough()) {
    ShowMessageNumber(kMsgNothingToEdit);
    return;
  }
  DrawNumberedContourStarts(OperationListFile);
  TPointRecord point{};
  PromptPoint(GetMessageText(kMsgPickOperation, -39), point);
  if (point.type != 10) return;
  const int32_t position = FindNearestListObject(OperationListFile, point.x, point.y);
  ClearVectorStore();
  uint8_t found = 0;
  PickContourIntoStore(OperationListFile, point, kPickBySegment | kPickDraw, found);
  // A click beside every object, or on a plain contour, acts on nothing.
  if (found == 0 || !IsOperationStart(position)) return;
  RunOperationOrderDialog(position);
}

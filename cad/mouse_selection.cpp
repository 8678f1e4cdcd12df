// The selection of contours with the mouse.
#include "cad/mouse_selection.h"

#include <algorithm>
#include <cstdint>

#include "frame/file_helpers.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/window_draw.h"
#include "model/layer_files.h"
#include "model/model_hooks.h"
#include "model/record_checks.h"
#include "model/undo.h"
#include "model/vector_records.h"
#include "model/vector_store.h"
#include "platform/draw.h"
#include "platform/files.h"
#include "commands/input_wait.h"
#include "ui/prompt_line.h"
#include "ui/prompt_strip.h"
#include "view/character_cells.h"
#include "view/cursor_tracking.h"
#include "view/view_transform.h"

namespace {
// Polls until a button is pressed or F1 is typed; false for F1 (handled).
bool WaitForPress() {
  for (;;) {
    PollPointWaitCursor();
    if (ExtendedKeyFlag && CursorKeyCode == 59) return false;
    if (MouseButtonState != 0 || ButtonResult != 0) return true;
  }
}

void DrawRubberBand(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  EraseMouseCursor();
  SetDrawColorAndMode(plat::kRopXor, 15);
  DrawFrameRect(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
  SetRopCopy();
}

bool EnsureSelection(bool ask) {
  if (!StoreHoldsData) {
    if (RecountCurrentLayerRecords() <= 0) {
      ShowMessageNumber(42);
      return false;
    }
    if (!ask || AskStripToolRecords(GetCurrentLayerFileName()) > 1) {
      ShowPromptLine(1, GetMessageText(82, -39), 261, 274);
      BeepSignal(1000);
      WaitForMouseRelease();
      SelectContoursWithMouse(GetCurrentLayerFileName(), 0);
      ClearDrawingArea();
      WaitForMouseRelease();
    }
  }
  return StoreHoldsData && CountFileRecords(kVectorStoreName) > 0;
}

// The press, the rubber band and the release of a selection, in world
// terms; grow when Shift was held. 1: done; 0: another button than the
// left; -1: F1 was typed instead.
int TrackSelectionBand(TPointRecord& press, TPointRecord& release, bool& grow) {
  ClearKeyBuffer();
  ButtonResult = 0;
  if (!WaitForPress()) return -1;
  if (MouseButtonState != 2 && ButtonResult != 2) return 0;
  grow = !IsShiftKeyUp();
  press = CursorPoint;
  int16_t px = 0, py = 0;
  WorldToScreen(press.x, press.y, px, py);
  int16_t ex = px, ey = py;
  DrawRubberBand(px, py, ex, ey);
  DelayMs(20);
  TPointRecord last = press;
  while (MouseButtonState != 0 && !CloseRequested) {
    PollPointWaitCursor();
    if (CursorPoint.x != last.x || CursorPoint.y != last.y) {
      DrawRubberBand(px, py, ex, ey);
      last = CursorPoint;
      WorldToScreen(last.x, last.y, ex, ey);
      DrawRubberBand(px, py, ex, ey);
    }
  }
  DrawRubberBand(px, py, ex, ey);  // removed before the records are drawn
  release = last;
  return 1;
}

}  // namespace

void SelectContoursWithMouse(const std::string& file, int flags) {
  CreateStoreWhenClear();
  TPointRecord press{}, release{};
  bool grow = false;
  const int tracked = TrackSelectionBand(press, release, grow);
  if (tracked < 0) MarkWholeCurrentLayer();
  if (tracked > 0) SelectContoursAt(file, flags, press, release, grow);
}

void PickContourFromAnyLayer(int mode) {
  if (MouseButtonState != 2) return;
  PickContourFromAnyLayerAt(mode, CursorPoint);
}

void UnmarkContoursWithMouse() {
  WaitForMouseRelease();
  if (!StoreHoldsData || CountFileRecords(kVectorStoreName) <= 0) {
    ShowMessageNumber(42);
    return;
  }
  ShowMarkingPrompt(kUnmarkContoursPrompt, false);
  // The snapshot holds the whole selection: an undo gives it back.
  TakeUndoSnapshot(kUndoCurrentLayer | kUndoStore);
  RenameFileReplacing(kVectorStoreName, kUnmarkStoreName);
  ClearVectorStore();
  TPointRecord press{}, release{};
  bool grow = false;
  if (TrackSelectionBand(press, release, grow) > 0) {
    // The chosen contours are copied out of the selection first and leave
    // it only once the layer holds them: a layer that cannot take them (a
    // full disk) leaves the selection whole, and a selection that cannot
    // give them up takes them back from the layer: none is lost, none
    // doubled. They are drawn once, in the layer colour, when they moved.
    uint8_t found = 0;
    TakeSelectionAt(kUnmarkStoreName, kRectCopy | kTakeNoDraw, press, release, found);
    const std::string layer = GetCurrentLayerFileName();
    const int64_t layerBytes = plat::FileExists(layer) ? std::max<int64_t>(plat::FileSizeBytes(layer), 0) : 0;
    if (found && AppendFileRecords(kVectorStoreName, layer, -1, false)) {
      const std::vector<TVectorRecord> moved = ReadAllVectorRecords(kVectorStoreName);
      ClearVectorStore();
      TakeSelectionAt(kUnmarkStoreName, kTakeNoDraw, press, release, found);
      if (found) {
        SetDrawColorAndMode(plat::kRopCopy, GetCurrentLayerColour());
        for (const TVectorRecord& r : moved) ModelViewDoor.drawVectorRecord(r);
        if (ModelViewDoor.flushDrawnRecords != nullptr) ModelViewDoor.flushDrawnRecords();
        SetRopCopy();
      } else {
        CutFileBack(layer, layerBytes);
      }
    }
    ClearVectorStore();
  }
  RenameFileReplacing(kUnmarkStoreName, kVectorStoreName);
  StoreHoldsData = CountFileRecords(kVectorStoreName) > 0 ? 1 : 0;
  RecountCurrentLayerRecords();
}

std::string DescribeLayersHoldingDrawing() {
  const int current = int(CurrentLayer);
  if (current < 0 || current > kMaxLayerNumber || LayerRecordCounts[current] > 0) return {};
  std::string layers;
  const int highest = std::min<int>(HighestLayer, kMaxLayerNumber);
  for (int n = 0; n <= highest; ++n) {
    if (n == current || LayerRecordCounts[n] <= 0) continue;
    layers += (layers.empty() ? "" : ", ") + std::to_string(n);
  }
  if (layers.empty()) return {};
  return "Layer " + std::to_string(current) + " " + GetMessageLine(kEmptyLayerNote) + " " + layers;
}

void ShowMarkingPrompt(int16_t message, bool layerNote) {
  // The click that chose the command from a menu is not the first click of
  // the marking; a click in the drawing that gave the command is.
  if (GivenByDrawingClick == 0) WaitForMouseRelease();
  DrawPanelBackground();
  const std::string note = layerNote ? DescribeLayersHoldingDrawing() : std::string();
  if (!note.empty()) ShowPromptLine(0, note, 261, 12);
  ShowPromptLine(1, GetMessageText(message, -39), 261, 274);
}

bool EnsureSelectionInStore() { return EnsureSelection(true); }
bool EnsureSelectionInStorePlain() { return EnsureSelection(false); }
bool EnsureMarkedObjectsInStore() { return EnsureSelection(false); }

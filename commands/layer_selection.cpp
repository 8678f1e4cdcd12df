// The current-layer commands.
#include "commands/layer_selection.h"

#include <string>

#include "frame/checked_files.h"
#include "frame/file_helpers.h"
#include "frame/main_window.h"
#include "frame/program_state.h"
#include "model/layer_files.h"
#include "model/text_job.h"
#include "model/undo.h"
#include "model/vector_store.h"
#include "platform/draw.h"
#include "ui/graphic_controls.h"
#include "ui/info_window.h"
#include "ui/layer_list_dialog.h"
#include "view/redraw.h"
#include "view/view_transform.h"

namespace {

constexpr int kStoreHighlight = 12;

// Button, title and journal after the current layer changed.
void AnnounceCurrentLayer() {
  DrawLayerButton(CurrentLayer, 0);
  UpdateWindowTitle(kVersionThousandths);
  WriteJournalLine(uint16_t(CommandWord), "AktLayer# " + std::to_string(CurrentLayer));
}

}  // namespace

bool OpenLayerPanel(int mode, uint8_t* flagTable) {
  std::string text;
  return RunLayerListDialog(uint8_t(mode), flagTable, 0, text, 255);
}

void SelectCurrentLayer(bool withRedraw) {
  DrawLayerButton(CurrentLayer, 1);
  const uint8_t old = CurrentLayer;
  bool redraw = false;
  if (withRedraw) {
    redraw = OpenLayerPanel(1, LayerVisible);
  } else {
    OpenLayerPanel(0, LayerVisible);
  }
  if (CurrentLayer != old) {
    const uint8_t chosen = CurrentLayer;
    CurrentLayer = old;
    FlushVectorStoreIntoFile(GetCurrentLayerFileName());
    LayerRecordCounts[old] = CountFileRecords(GetCurrentLayerFileName());
    CurrentLayer = chosen;
  }
  AnnounceCurrentLayer();
  if (redraw) RedrawCurrentView(2);
}

void PickCurrentLayerAtCursor() {
  if (MouseX < LayerBar.x1 || MouseX > LayerBar.x2 || MouseY < LayerBar.y1) return;
  const int row = (MouseY - LayerBar.y1) / 20;
  if (row > HighestLayer || row == CurrentLayer) return;
  const bool storeShown = StoreHoldsData != 0 && CountFileRecords(kVectorStoreName) > 0;
  if (storeShown) DrawVectorFile(kVectorStoreName, plat::kRopCopy, MapLayerToColorIndex(row), 0);
  TakeUndoSnapshot(kUndoStore);
  CurrentLayer = uint8_t(row);
  AnnounceCurrentLayer();
  DelayMs(200);
  if (storeShown) DrawVectorFile(kVectorStoreName, plat::kRopCopy, kStoreHighlight, 0);
}

void ClearChosenLayers() {
  uint8_t chosen[kMaxLayerNumber + 1] = {};
  if (!OpenLayerPanel(6, chosen)) return;
  FlushVectorStoreToCurrentLayer();
  // The text lines of a deleted layer go with it.
  bool texts = false;
  for (int n = 0; n <= HighestLayer && n <= kMaxLayerNumber && !texts; ++n)
    texts = chosen[n] != 0 && CountTextLines(int16_t(n)) > 0;
  TakeUndoSnapshot(kUndoAllLayers | (texts ? kUndoTextJob : 0));
  for (int n = 0; n <= HighestLayer && n <= kMaxLayerNumber; ++n) {
    if (chosen[n] == 0) continue;
    CreateEmptyFile(BuildLayerFileName(n));
    LayerRecordCounts[n] = 0;
    if (texts && CountTextLines(int16_t(n)) > 0) DeleteTextLinesOfLayer(int16_t(n));
  }
  if (texts) ReloadTextJobHead();
  RedrawFileView(GetCurrentLayerFileName(), 2);
}

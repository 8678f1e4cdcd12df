// Deleting the selection of the drawing.
#include "view/selection_delete.h"

#include "frame/layer_colours.h"
#include "frame/window_draw.h"
#include "model/layer_files.h"
#include "model/model_hooks.h"
#include "model/undo.h"
#include "model/vector_store.h"
#include "platform/draw.h"
#include "view/redraw.h"
#include "view/view_transform.h"

void DeleteSelection() {
  if (!StoreHoldsData) return;
  TakeUndoSnapshot(kUndoCurrentLayer | kUndoStore);
  EraseMouseCursor();
  if (SumLayerRecordCounts() <= kFullRedrawRecordLimit) {
    ClearVectorStore();
    RedrawCurrentView(2);
    return;
  }
  // A large drawing takes long to redraw: only the selection goes.
  DrawVectorFile(kVectorStoreName, plat::kRopCopy, PaperColor, kDrawIgnoreColours | kDrawIgnoreLayers);
  ClearVectorStore();
}

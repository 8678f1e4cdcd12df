// The frame round the drawing; see extent_frame.h.
#include "cad/extent_frame.h"

#include <cmath>

#include "frame/messages.h"
#include "model/layer_files.h"
#include "model/undo.h"
#include "model/vector_store.h"
#include "ui/prompt_strip.h"
#include "view/extents.h"
#include "view/redraw.h"

namespace {

constexpr uint8_t kDrawingLayersOnly = 128;  // drawing layers, no fall back to the layout area

bool FiniteExtent(const TExtentsPair& e) {
  return std::isfinite(e.minCorner.x) && std::isfinite(e.minCorner.y) && std::isfinite(e.maxCorner.x) &&
         std::isfinite(e.maxCorner.y);
}

}  // namespace

void BuildExtentFrame(const TExtentsPair& e, TVectorRecord (&frame)[5]) {
  const float x1 = e.minCorner.x, y1 = e.minCorner.y, x2 = e.maxCorner.x, y2 = e.maxCorner.y;
  frame[0] = TVectorRecord{kRecContourStart, x1, y1, 0.0f};
  frame[1] = TVectorRecord{kRecLinePoint, x2, y1, 0.0f};
  frame[2] = TVectorRecord{kRecLinePoint, x2, y2, 0.0f};
  frame[3] = TVectorRecord{kRecLinePoint, x1, y2, 0.0f};
  frame[4] = TVectorRecord{kRecLinePoint, x1, y1, 0.0f};
}

namespace {
constexpr int32_t kMsgDrawingHoldsNoData = 3152;  // "Die Zeichnung enthält keine Daten."
}  // namespace

void AppendExtentFrameToLayer() {
  TExtentsPair extent{};
  if (!AnyLayerFileHasRecords(0)) {
    ShowMessageNumber(kMsgDrawingHoldsNoData);  // nothing drawn: nothing to frame
    return;
  }
  GetLayerFilesExtent(kDrawingLayersOnly, extent);
  if (!FiniteExtent(extent) || !ExtentHasArea(extent)) return;
  TakeUndoSnapshot(kUndoCurrentLayer);
  TVectorRecord frame[5];
  BuildExtentFrame(extent, frame);
  // A full disk leaves the layer as it was, without a part of the frame.
  if (!AppendVectorRecordsWhole(GetCurrentLayerFileName(), frame, 5)) {
    ShowMessageNumber(8);
    return;
  }
  RecountCurrentLayerRecords();
  RedrawCurrentView(kLayersViewKind);
  DrawPanelBackground();
}

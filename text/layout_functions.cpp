/*
 * Runs whole-drawing transformations on the current layer or on all layers, from a popup that
 * reopens after each one. The window loop passes the chosen number to RunLayoutFunctionItem, which
 * for many items first flushes the vectors and takes an undo snapshot, then calls the drawing
 * command. The origin move is worked out here: the point now at the origin becomes an alignment
 * code, another is chosen, and its code is turned into one shift for layer files, text lines and
 * LayoutArea. Flushing has to come before a transformation, because the shift works on the layer
 * files.
 */
#include "text/layout_functions.h"

#include <cmath>
#include <string>

#include "cad/circular_copy.h"
#include "cad/drawing_transforms.h"
#include "frame/layer_colours.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "model/layer_files.h"
#include "model/record_files.h"
#include "model/text_job.h"
#include "model/undo.h"
#include "model/vector_store.h"
#include "ui/popup_list.h"
#include "view/redraw.h"
#include "text/text_option_pickers.h"

namespace {

constexpr double kOriginTolerance = 0.001;

bool LayoutNearZero(double v) { return std::fabs(v) <= kOriginTolerance; }

void FlushAndSnapshotForLayout() {
  FlushVectorStoreToCurrentLayer();
  TakeUndoSnapshot(TransformAllLayers() ? kUndoLayersAndTexts : kUndoLayerAndTexts);
}

}  // namespace

// The horizontal letter and the vertical step are added: a centre point gives 'Z' + 64 = 154. The
// lower or left edge is tested first, so it wins when an area has no width or height.
uint8_t GetLayoutOriginAlignment(const TExtentsPair& a) {
  const double x1 = a.minCorner.x, y1 = a.minCorner.y, x2 = a.maxCorner.x, y2 = a.maxCorner.y;
  uint8_t h = 0, v = 0;
  bool vertical = false;
  if (LayoutNearZero(x1)) h = 'L';
  else if (LayoutNearZero((x1 + x2) / 2)) h = 'Z';
  else if (LayoutNearZero(x2)) h = 'R';
  // A vertical part of 0 is a valid result, so the flag and not v tells whether a row matched.
  if (LayoutNearZero(y1)) { v = 0; vertical = true; }
  else if (LayoutNearZero((y1 + y2) / 2)) { v = 64; vertical = true; }
  else if (LayoutNearZero(y2)) { v = 128; vertical = true; }
  if (h == 0 || !vertical) return 0;
  return uint8_t(h + v);
}

void GetLayoutOriginShift(uint8_t alignment, const TExtentsPair& a, double& dx, double& dy) {
  const double x1 = a.minCorner.x, y1 = a.minCorner.y, x2 = a.maxCorner.x, y2 = a.maxCorner.y;
  dx = 0;
  dy = 0;
  // The low six bits tell the letters apart whatever the vertical step: 'L' (76) leaves 12, 'Z'
  // (90) leaves 26 and 'R' (82) leaves 18. Code 154 on an area from (0, 0) to (100, 50) gives dx =
  // -50 and, lying in 128 to 191, dy = -25.
  switch (alignment & 63) {
    case 12: dx = -x1; break;
    case 26: dx = -(x1 + x2) / 2; break;
    case 18: dx = -x2; break;
    default: break;
  }
  if (alignment >= 64 && alignment <= 127) dy = -y1;
  else if (alignment >= 128 && alignment <= 191) dy = -(y1 + y2) / 2;
  else if (alignment >= 192) dy = -y2;
}

void ShiftLayoutAndDrawing(double dx, double dy, bool allLayers) {
  FlushVectorStoreToCurrentLayer();
  // One snapshot is taken before the loop, so the layers and their text lines share a single undo
  // state. Layers count from 0 up to and including HighestLayer.
  if (allLayers) {
    TakeUndoSnapshot(kUndoLayersAndTexts);
    for (int n = 0; n <= HighestLayer; ++n) TransformFileCoordinates(BuildLayerFileName(n), 0, 0, dx, dy, 1);
    TransformTextObjects(-1, 0, 0, dx, dy, kTextShift);
  } else {
    TakeUndoSnapshot(kUndoLayerAndTexts);
    TransformFileCoordinates(GetCurrentLayerFileName(), 0, 0, dx, dy, 1);
    TransformTextObjects(CurrentLayer, 0, 0, dx, dy, kTextShift);
  }
  // The area must move by the same amount as the drawing, or the next search for the point at the
  // origin would use old corners. It is saved and redrawn only after all four coordinates are new.
  LayoutArea.minCorner.x = float(LayoutArea.minCorner.x + dx);
  LayoutArea.minCorner.y = float(LayoutArea.minCorner.y + dy);
  LayoutArea.maxCorner.x = float(LayoutArea.maxCorner.x + dx);
  LayoutArea.maxCorner.y = float(LayoutArea.maxCorner.y + dy);
  SaveLayoutAreaToParams();
  RedrawWithExtent(LayoutArea, 2);
}

void MoveLayoutOrigin() {
  const uint8_t present = GetLayoutOriginAlignment(LayoutArea);
  uint8_t chosen = present;
  RunAlignmentGrid(GetMessageText(245, -8), chosen, MouseX, MouseY);
  // Choosing the point already at the origin ends here, before any snapshot or file change.
  if (chosen == present) return;
  double dx = 0, dy = 0;
  GetLayoutOriginShift(chosen, LayoutArea, dx, dy);
  ShiftLayoutAndDrawing(dx, dy, TransformAllLayers());
}

void RunLayoutFunctionItem(int item) {
  // Adding 8 turns a mode for the current layer into the one for all layers: ScaleDrawingToMeasure
  // gets 1 or 9 for item 3.
  const int scope = TransformAllLayers() ? 8 : 0;
  switch (item) {
    case 2: MirrorDrawingCommand(); break;
    case 3: FlushAndSnapshotForLayout(); ScaleDrawingToMeasure(1 + scope); break;
    case 4: FlushAndSnapshotForLayout(); ScaleDrawingToMeasure(2 + scope); break;
    case 5: ScaleDrawingByPercent(); break;
    case 6: FlushAndSnapshotForLayout(); ScaleDrawingToMeasure(4 + scope); break;
    case 7: FlushAndSnapshotForLayout(); ScaleDrawingToMeasure(5 + scope); break;
    case 8: FlushAndSnapshotForLayout(); ScaleDrawingToMeasure(6 + scope); break;
    case 9: DistortDrawingXYZ(); break;
    case 10: FlushAndSnapshotForLayout(); ShiftDrawing(1 + scope); break;
    case 11: FlushAndSnapshotForLayout(); ShiftDrawing(2 + scope); break;
    // Items 11 and 12 differ: this one calls ShiftDrawing, while item 12 takes its own snapshot
    // inside ShiftLayoutAndDrawing.
    case 12: MoveLayoutOrigin(); break;
    case 13: AskArrayMode(4); RecountAllLayerRecords(); break;
    // The rotation modes of the two scopes lie 16 apart, not 8, so they are written out instead of
    // adding scope.
    case 14: FlushAndSnapshotForLayout(); RotateDrawing(scope != 0 ? 25 : 9); break;
    case 15: FlushAndSnapshotForLayout(); RotateDrawing(scope != 0 ? 22 : 6); break;
    case 16: FlushAndSnapshotForLayout(); RotateDrawing(scope != 0 ? 23 : 7); break;
    default: break;
  }
}

void RunLayoutFunctionsWindow() {
  const std::string help[kPopupHelpLines] = {GetMessageText(2397, -39), GetMessageText(2398, -39)};
  // The position is taken once, so the window reopens in the same place although the mouse has
  // moved since.
  const int16_t x = MouseX;
  const int16_t y = int16_t(MouseY - 32);
  for (;;) {
    const bool all = TransformAllLayers();
    TPopupList list;
    InitPopupList(list);
    list.x = x;
    list.y = y;
    list.title = GetMessageText(2399, -39);
    list.pictureName = "LayoutFu";
    list.pictureWidth = 80;
    list.pictureHeight = 64;
    list.helpLines = help;
    // The order of the entries fixes the item numbers: the first is result 1, the scope switch
    // handled in the loop, and the others must match the cases 2 to 16 of RunLayoutFunctionItem.
    const TPopupEntry entries[] = {
        {int16_t(all ? 749 : 748), all ? "LayerNummer" : "AktLayerNr"},
        {2400, "Spiegeln"}, {2401, "MassX"}, {2402, "MassY"}, {2403, "SkalierProz"}, {2404, "VerzerrX"},
        {2405, "VerzerrY"}, {2406, "VerzerrProz"}, {2407, "VerzerrXYZ"}, {112, "SchiebeXY"},
        {2408, "BezugsPosXY"}, {2488, "BEZUGPRAST"}, {2409, "Reihe"}, {2410, "Drehen"}, {2003, "DreheWaag"},
        {2004, "DreheSenkr"}};
    SetPopupEntries(list, entries);
    if (!all) list.captions[0] = GetMessageText(748, -30) + " #" + std::to_string(CurrentLayer);
    SetPopupItemStates(list, all ? 65 : 17);
    ShowPopupMenu(list);
    if (list.result <= 0 || CloseRequested) return;
    if (list.result == 1) {
      // The switch only changes the flag; the next pass builds the list again with the caption and
      // item states of the new scope.
      TransformAllLayersFlag = all ? 0 : 1;
      continue;
    }
    RunLayoutFunctionItem(list.result);
  }
}


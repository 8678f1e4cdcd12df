// Selection to layers, scaling to a measure, inserting vector files.
#include "cad/selection_layers.h"

#include "cad/transform_drag.h"

#include <cmath>
#include <vector>

#include "cad/contour_editing.h"
#include "cad/drawing_transforms.h"
#include "cad/mouse_selection.h"
#include "cad/selection_arrays.h"
#include "cad/transform_drag.h"
#include "commands/layer_selection.h"
#include "frame/file_helpers.h"
#include "frame/layer_colours.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/program_state.h"
#include "frame/quiet_files.h"
#include "frame/window_draw.h"
#include "model/drawing_file.h"
#include "model/layer_files.h"
#include "model/record_checks.h"
#include "model/record_files.h"
#include "model/undo.h"
#include "model/vector_store.h"
#include "ui/common_dialogs.h"
#include "ui/file_dialogs.h"
#include "ui/input_form.h"
#include "ui/popup_list.h"
#include "ui/prompt_strip.h"
#include "view/cursor_tracking.h"
#include "view/character_cells.h"
#include "view/extents.h"
#include "view/redraw.h"
#include "view/vector_file_repair.h"
#include "view/view_transform.h"

// Commands that act on the vector store, the file that holds the current selection. They append it
// to layer files, scale it to a typed measure, or fill it from another vector file. CurrentLayer
// is shared with the layer panel, which returns its choice there, so the layer commands keep the
// old number and put it back. The popups turn a chosen entry into a drag mode and placement and
// pass them on through the hook. In the scaling and the move between layers, the undo snapshot
// comes before the first write.
void (*TransformDragHook)(uint8_t mode, uint8_t placement) = RunTransformDrag;

namespace {

constexpr int16_t kMarkPrompt = 384;
constexpr int16_t kMeasureTooSmall = 4011;
constexpr int16_t kToolRecordsInFile = 1632;
constexpr int16_t kInsertAnyway = 4673;
// Captions of the move popup's first entry (the mode the typed values have).
constexpr int16_t kAbsoluteText = 4671;
constexpr int16_t kRelativeText = 4672;
constexpr int16_t kInsertFolderBlock = 12;
constexpr int kSquareMark = 3;

// With the hook set to null, a popup choice ends here without a drag.
void Drag(uint8_t mode, uint8_t placement) {
  if (TransformDragHook != nullptr) TransformDragHook(mode, placement);
}

void PrepareLayerPopup(TPopupList& list, int16_t title) {
  EraseMouseCursor();
  InitPopupList(list);
  list.x = MouseX;
  list.y = int16_t(MouseY - 32);
  list.title = GetMessageText(title, kPopupCaptionMax);
  list.result = 1;
}

// Xor drawing: a second call on the same point takes the mark off again, which is how
// ScaleSelectionToMeasure clears the picked points.
void MarkPoint(const TVectorRecord& p) {
  SetDrawColorAndMode(kXorMode, kEditHighlightColour);
  DrawSquareMark(kSquareMark, p.x, p.y);
}

}  // namespace

void CopyLayerContoursToCurrent() {
  // Whatever the store holds after the marking is appended to the chosen layer below, so an old
  // selection has to be back in its own layer first.
  FlushVectorStoreToCurrentLayer();
  const int32_t saved = CurrentLayer;
  const bool chosen = OpenLayerPanel(3, nullptr);
  // Read at once, because CurrentLayer is set back to the saved number before the copying.
  // Choosing the current layer itself marks nothing.
  const int32_t source = CurrentLayer;
  if (chosen && source != saved) {
    const std::string sourceFile = BuildLayerFileName(source);
    if (AskStripToolAnd3DRecords(sourceFile, kEditHighlightColour, 2)) {
      ShowInputPrompt(GetMessageText(kMarkPrompt, -39));
      SelectContoursWithMouse(sourceFile, kSelectNoUndo);
    }
  }
  // Restored before the appends: the copy further down takes its file name and colour from the
  // current layer, while the chosen layer stays known through source.
  CurrentLayer = saved;
  if (StoreHoldsData != 0 && CountFileRecords(kVectorStoreName) > 0) {
    // The chosen layer keeps its contours; the copies go to the current one.
    // The store is emptied only when they stand whole in the chosen layer
    // again: a write the disk cannot take is told, and what it could not
    // hold stays the selection.
    if (!AppendFileRecords(kVectorStoreName, BuildLayerFileName(source), -1, false)) {
      RecountAllLayerRecords();
      return;
    }
    // Taken just before the first write to the current layer, the one layer this snapshot names.
    TakeUndoSnapshot(kUndoCurrentLayer);
    AppendFileRecords(kVectorStoreName, GetCurrentLayerFileName(), GetCurrentLayerColour(), false);
  }
  ClearVectorStore();
  RecountAllLayerRecords();
}

// After the panel, CurrentLayer is the target and saved is the layer of origin. The selection
// lives in the store and not in its layer, so a copy (mode 1) needs a second append to the origin,
// made only when the first one succeeded.
void MoveSelectionToLayer(int mode) {
  const int32_t saved = CurrentLayer;
  if (!OpenLayerPanel(4, nullptr)) {
    CurrentLayer = saved;
    return;
  }
  // Taken after the panel, so a cancelled choice leaves no undo step.
  TakeUndoSnapshot(kUndoStore | kUndoAllLayers);
  // The store is emptied only when every copy stands whole: a write the disk
  // cannot take is told (the layer keeps its old length) and the selection
  // stays, to go back where it came from.
  bool whole = AppendFileRecords(kVectorStoreName, GetCurrentLayerFileName(), GetCurrentLayerColour(), false);
  if (whole && mode == 1)
    whole = AppendFileRecords(kVectorStoreName, BuildLayerFileName(saved), MapLayerToColorIndex(saved), false);
  if (whole) ClearVectorStore();
  // The recount works on CurrentLayer, so it runs once for the target and once more after the
  // switch back.
  RecountCurrentLayerRecords();
  CurrentLayer = saved;
  RecountCurrentLayerRecords();
}

// Shows the popup until an entry other than the first is taken. Absolute entry adds 16 to the drag
// mode: x and y is 1 or 17, x only 7 or 23, y only 8 or 24.
void MovePopup(int mode) {
  bool absolute = false;
  for (;;) {
    TPopupList list;
    PrepareLayerPopup(list, mode == 1 ? 1307 : 777);
    const TPopupEntry entries[] = {{absolute ? kAbsoluteText : kRelativeText, absolute ? "ABSOLUT" : "RELATIV"},
                                   {727, "SCHIEBEXY"},
                                   {728, "SCHIEBEN"},
                                   {729, "SCHIEBEY"}};
    SetPopupEntries(list, entries);
    ShowPopupMenu(list);
    const uint8_t placement = uint8_t(mode == 1 ? 1 : 0);
    const uint8_t flag = absolute ? 16 : 0;
    switch (list.result) {
      // The continue belongs to the outer loop: the popup is built afresh at the mouse with the
      // other caption.
      case 1: absolute = !absolute; continue;
      case 2: Drag(uint8_t(1 + flag), placement); return;
      case 3: Drag(uint8_t(7 + flag), placement); return;
      case 4: Drag(uint8_t(8 + flag), placement); return;
      default: return;
    }
  }
}

void ScalePopup() {
  TPopupList list;
  PrepareLayerPopup(list, 781);
  const TPopupEntry entries[] = {{105, "MASS"},  {1317, "MASS"},     {1318, "MASS"},    {2723, "MASS"},
                                 {2724, "MASS"}, {1020, "VERZERRX"}, {1021, "VERZERRY"}};
  SetPopupEntries(list, entries);
  ShowPopupMenu(list);
  switch (list.result) {
    case 1: Drag(2, 0); break;
    // Entries 2 to 5 stand in the order of the kinds, so entry 4 gives kind 3, the width of the
    // whole selection.
    case 2: case 3: case 4: case 5: ScaleSelectionToMeasure(list.result - 1); break;
    case 6: Drag(3, 0); break;
    case 7: Drag(4, 0); break;
    default: break;
  }
}

// The factor is the typed value over the measured one and applies to both axes: 40 measured and 50
// typed gives 1.25, so a height of 20 becomes 25.
void ScaleSelectionToMeasure(int kind) {
  if (kind < 1 || kind > 4 || StoreHoldsData == 0) return;
  TVectorRecord p1{}, p2{};
  const bool picked = kind <= 2;
  if (picked) {
    if (!PickTwoPoints(p1, p2, false, true)) return;
  } else {
    TExtentsPair e{};
    GetContourFileExtent(kVectorStoreName, e);  // a circle held as arcs measures its diameter
    p1 = TVectorRecord{kRecLinePoint, e.minCorner.x, e.minCorner.y, 0.0f};
    p2 = TVectorRecord{kRecLinePoint, e.maxCorner.x, e.maxCorner.y, 0.0f};
  }
  // Odd kinds measure along x, even kinds along y. Points (10, 5) and (50, 90) give 40 for kind 1
  // and 85 for kind 2.
  const bool width = kind == 1 || kind == 3;
  const double measure = width ? std::fabs(double(p2.x) - p1.x) : std::fabs(double(p2.y) - p1.y);
  auto eraseMarks = [&] {
    if (!picked) return;
    MarkPoint(p1);
    MarkPoint(p2);
  };
  // Negated so that a NaN measure is refused too. A measure near zero could not serve as the
  // divisor below.
  if (!(measure >= 0.001)) {
    eraseMarks();
    ShowErrorText(GetMessageText(kMeasureTooSmall, -39));
    return;
  }
  const std::string captions[4] = {GetMessageText(104, -39), "", "", ""};
  float values[4] = {float(measure), 0, 0, 0};
  uint8_t exitCode = 0;
  EditFourValues(GetMessageText(width ? 13 : 14, -39) + " " + FormatRealText(0, 3, float(measure)), 1, captions,
                 values, exitCode);
  // Done before the exit code is looked at, so the marks go on cancel as well.
  eraseMarks();
  if (exitCode == 3) return;
  const double factor = values[0] / measure;
  // A typed 0 would collapse the selection and a negative value would mirror it; both leave before
  // the undo snapshot.
  if (!std::isfinite(factor) || factor <= 0.0 || factor == 1.0) return;
  // About the first point, or about the reference mark that leads the store.
  double cx = p1.x, cy = p1.y;
  std::vector<TVectorRecord> first;
  ReadVectorRecords(kVectorStoreName, 1, first);
  if (!first.empty() && first[0].type == kRecContourStart && first[0].z == kReferenceMarkZ) {
    cx = first[0].x;
    cy = first[0].y;
  }
  TakeUndoSnapshot(kUndoStore);
  // The old picture has to be painted out while the file still holds the old coordinates; after
  // the transform they are gone.
  DrawVectorFile(kVectorStoreName, kCopyMode, PaperColor, 0);
  TransformFileCoordinates(kVectorStoreName, cx, cy, factor, factor, kTransformScale);
  DrawVectorFile(kVectorStoreName, kCopyMode, kEditHighlightColour, 0);
}

// The selection is put back before the dialog opens, because PlaceVectorFile replaces the store;
// it stays put back when the dialog is cancelled.
void InsertVectorFile() {
  FlushVectorStoreToCurrentLayer();
  const std::string name = ChooseFileInKeptFolder(kInsertFolderBlock, ".LG1", 1, 0);
  if (name.empty()) return;
  PlaceVectorFile(name);
}

// The refusals come before the undo snapshot and the first write, so a declined file leaves the
// store as it was. A failed write empties the store. True means the file was taken, whatever the
// drag then did.
bool PlaceVectorFile(const std::string& name) {
  if (CountFileRecords(name) < 2) return false;
  std::string extension;
  ExtractFileNamePart(name, 'E', extension);
  UpperCaseString(extension);
  if (extension == ".LG1" && CheckFileHasToolRecords(name) &&
      AskYesNo(GetMessageText(kToolRecordsInFile, -39) + "\r\n" + GetMessageText(kInsertAnyway, -39)) == 0)
    return false;
  std::vector<TVectorRecord> records;
  if (!ReadVectorRecords(name, -1, records)) return false;
  TakeUndoSnapshot(kUndoCurrentLayer);
  // The reference mark first, then the file without its layer records.
  // Impossible values (not a number, infinite, far out) are repaired as
  // the layer files' are; a record still holding one is left out.
  std::vector<TVectorRecord> store{{kRecContourStart, 0.0f, 0.0f, kReferenceMarkZ}};
  store.reserve(records.size() + 1);
  for (TVectorRecord r : records) {
    if (r.type == kRecLayer) continue;
    RepairVectorRecord(r);
    const float x = r.x, y = r.y, z = r.z;
    if (std::isfinite(x) && std::isfinite(y) && std::isfinite(z)) store.push_back(r);
  }
  if (!WriteVectorRecords(kVectorStoreName, store.data(), store.size(), false)) {
    ShowMessageNumber(8);
    ClearVectorStore();
    return false;
  }
  StoreHoldsData = 1;
  DrawVectorFile(kVectorStoreName, kCopyMode, kEditHighlightColour, 0);
  WaitForMouseRelease();
  // Mode 17 is the absolute move in x and y (1 + 16, as in MovePopup); placement 2 marks new
  // content.
  Drag(17, 2);
  return true;
}

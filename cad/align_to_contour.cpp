// Aligning the selection to a reference contour; see align_to_contour.h.
#include "cad/align_to_contour.h"

#include <string>
#include <vector>

#include "cad/contour_editing.h"
#include "ui/graphic_controls.h"
#include "model/record_files.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/quiet_files.h"
#include "frame/file_helpers.h"
#include "frame/window_draw.h"
#include "model/layer_files.h"
#include "model/undo.h"
#include "model/vector_store.h"
#include "ui/popup_list.h"
#include "ui/prompt_strip.h"
#include "view/character_cells.h"
#include "view/cursor_tracking.h"
#include "view/extents.h"
#include "view/view_transform.h"

namespace {

constexpr int16_t kMessagePickObject = 1168;
constexpr int16_t kMessageAlignTitle = 1304;
constexpr int kPickAnyLayerBySegment = 129;  // by segment, the layer of the hit becomes current
constexpr int kCentreMarker = 2;

void ExtentMiddle(const std::string& name, double& x, double& y) {
  TExtentsPair e;
  GetVectorFileExtentOwnBuffer(name, true, e);
  x = (double(e.minCorner.x) + e.maxCorner.x) / 2;
  y = (double(e.minCorner.y) + e.maxCorner.y) / 2;
}

void ToggleCentreMark(double x, double y) {
  EraseMouseCursor();
  SetDrawColorAndMode(kXorMode, kEditHighlightColour);
  DrawSquareMark(kCentreMarker, float(x), float(y));
  SetRopCopy();
}

}  // namespace

void FillAlignAxesList(TPopupList& list) {
  InitPopupList(list);
  list.title = GetMessageText(kMessageAlignTitle, -39);
  const char* captions[3] = {"X + Y", "X", "Y"};
  const char* pictures[3] = {"TeModMiZe", "TeModZe", "TeModMi"};
  for (int k = 0; k < 3; ++k) {
    list.captions[k] = captions[k];
    list.names[k] = pictures[k];
  }
  list.result = 1;
}

int AskAlignAxes() {
  TPopupList list;
  FillAlignAxesList(list);
  ShowPopupMenu(list);
  return list.result >= 1 && list.result <= 3 ? list.result : 0;
}

void KeepAlignOffsets(int choice, double& dx, double& dy) {
  switch (choice) {
    case 1: break;
    case 2: dy = 0; break;
    case 3: dx = 0; break;
    default: dx = dy = 0; break;
  }
}

void AlignSelectionToContour() {
  if (StoreHoldsData == 0 || CountVectorRecordsQuiet(kVectorStoreName) <= 0) return;
  TPointRecord point{};
  PromptPoint(GetMessageText(kMessagePickObject, -39), point);
  if (point.type != kRecLinePoint || ButtonResult != 2) return;
  const bool anyLayer = (MouseKeyFlags & 8) != 0;  // Ctrl
  WaitForMouseRelease();  // the click is used up before the axes popup
  TakeUndoSnapshot(kUndoStore);
  // The selection waits in the scratch file while the reference is picked
  // into the empty store. Only a whole copy empties the store: a copy the
  // disk cannot take is told and the selection stays where it was.
  if (!AppendFileRecords(kVectorStoreName, kAlignScratchName, -1, true)) return;
  ClearVectorStore();
  const uint8_t layer = CurrentLayer;
  uint8_t found = 0;
  if (anyLayer) {
    PickContourFromAnyLayerAt(kPickAnyLayerBySegment, point);
    found = StoreHoldsData;
  } else {
    PickContourIntoStore(GetCurrentLayerFileName(), point, kPickBySegment, found);
  }
  std::vector<TVectorRecord> selection;
  const bool read = ReadVectorRecords(kAlignScratchName, -1, selection);
  if (read && found != 0 && CountVectorRecordsQuiet(kVectorStoreName) > 0) {
    double rx = 0, ry = 0, sx = 0, sy = 0;
    ExtentMiddle(kVectorStoreName, rx, ry);
    ExtentMiddle(kAlignScratchName, sx, sy);
    ToggleCentreMark(rx, ry);
    double dx = rx - sx, dy = ry - sy;
    KeepAlignOffsets(AskAlignAxes(), dx, dy);
    ToggleCentreMark(rx, ry);
    if (dx != 0 || dy != 0) {
      DrawVectorFile(kAlignScratchName, kCopyMode, PaperColor, kDrawIgnoreColours);
      for (TVectorRecord& r : selection) {
        if (r.type == kRecMinCorner || r.type == kRecMaxCorner) {
          r.x = static_cast<float>(r.x + dx);
          r.y = static_cast<float>(r.y + dy);
        } else {
          MapRecordAxes(r, 1.0, dx, 1.0, dy);
        }
      }
    }
  }
  CurrentLayer = layer;
  DrawLayerButton(CurrentLayer, 0);
  // The moved selection replaces the reference in the store whole; when the
  // disk cannot take it, the selection as it was comes back by name (no room
  // needed) and the failure is told.
  if (read && ReplaceVectorFileWhole(kVectorStoreName, selection)) {
    DeleteFileQuiet(kAlignScratchName);
  } else {
    RenameFileReplacing(kAlignScratchName, kVectorStoreName);
    ShowMessageNumber(8);
  }
  DrawVectorFile(kVectorStoreName, kCopyMode, kEditHighlightColour, kDrawIgnoreColours);
  StoreHoldsData = 1;
}

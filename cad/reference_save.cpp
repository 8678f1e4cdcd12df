// Saving the selection about a reference point; see reference_save.h.
#include "cad/reference_save.h"

#include <cmath>

#include "cad/snapping.h"
#include "frame/file_helpers.h"
#include "frame/layer_colours.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/whole_file_save.h"
#include "frame/window_draw.h"
#include "model/drawing_file.h"
#include "model/vector_store.h"
#include "ui/file_dialogs.h"
#include "ui/popup_list.h"
#include "ui/prompt_line.h"
#include "ui/prompt_strip.h"
#include "view/cursor_tracking.h"
#include "view/curves_to_lines.h"
#include "view/view_transform.h"

namespace {

// Saves the selected records to a file with coordinates relative to a reference point the user
// picks. RunSaveWithReferencePoint scans the store for its extent and contents, draws nine
// candidate points and returns to a popup menu until the user saves or leaves. The scan drives
// what follows: its candidates supply the starting reference and the grid choice, and its kind
// decides the file extension and which records BuildReferencedCopy keeps. The shift is applied to
// a copy, not to the store.
constexpr int16_t kRefMsgNothing = 42;
constexpr int16_t kRefMsgMoveReference = 113;
constexpr int16_t kRefMsgPopupTitle = 1319;
constexpr int16_t kRefMsgOnGrid = 736;
constexpr int16_t kRefMsgFree = 737;
constexpr int16_t kRefMsgSave = 739;
constexpr int16_t kRefMsgKind[4] = {2389, 2390, 2391, 2392};  // plain, 3D, tools, both
constexpr int kRefBoxColour = 3;
constexpr int kRefMarkerColour = 14;
constexpr int kRefMarker = 3;
constexpr int kRefSelectionColour = 12;

// Record types that are left out of a kind 3 save, while kind 2 keeps them.
bool IsRefHeaderOrTool(uint8_t type) {
  return type == 1 || (type >= 5 && type <= 7) || type == 9 || (type >= 150 && type <= 157);
}

// In xor a second call at the same point erases the marker, so no background has to be saved. Copy
// mode is set again afterwards so that later drawing is not inverted.
void ToggleReferenceMarker(const TPointRecord& p) {
  SetDrawColorAndMode(kXorMode, kRefMarkerColour);
  DrawPointMarker(kRefMarker, p.x, p.y);
  SetRopCopy();
}

}  // namespace

// Returns false when the records have no usable extent. The flags and the kind are already set by
// then, but the candidates are not.
bool ScanReferenceRecords(const std::vector<TVectorRecord>& records, TReferenceScan& scan) {
  scan = TReferenceScan{};
  for (const TVectorRecord& r : records) {
    if (r.type >= 150 && r.type <= 157) scan.hasTools = true;
    if (r.type == kRec3DPoint) scan.has3D = true;
  }
  // Arcs and curves count with the points along them: a circle has the
  // extent it is drawn with, not the one point it starts at.
  const std::vector<TVectorRecord> points = HoldsCurveRecords(records) ? DrawingRecordsAsLines(records) : records;
  bool any = false;
  for (const TVectorRecord& r : points) {
    if (r.type < kRecLinePoint || r.type > kRec3DPoint) continue;
    const float x = r.x, y = r.y;  // packed fields: by value
    // A NaN taken as the first coordinate would stay in the extent, because every later comparison
    // with it is false.
    if (!std::isfinite(x) || !std::isfinite(y)) continue;
    if (!any) {
      scan.minX = scan.maxX = x;
      scan.minY = scan.maxY = y;
      any = true;
    }
    scan.minX = std::min(scan.minX, x);
    scan.maxX = std::max(scan.maxX, x);
    scan.minY = std::min(scan.minY, y);
    scan.maxY = std::max(scan.maxY, y);
  }
  scan.kind = scan.has3D || scan.hasTools ? 2 : 3;
  // An extent that is flat in one direction is accepted, so a horizontal line passes; a single
  // point, flat in both, does not.
  if (!any || (!(scan.maxX > scan.minX) && !(scan.maxY > scan.minY))) return false;
  const float xs[3] = {scan.minX, (scan.minX + scan.maxX) / 2, scan.maxX};
  const float ys[3] = {scan.maxY, (scan.minY + scan.maxY) / 2, scan.minY};
  // Candidates run row by row from the top left. For an extent of 0 to 100 by 0 to 40, index 0 is
  // (0, 40), 4 is (50, 20), 6 is (0, 0) and 8 is (100, 0).
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) scan.candidates[row * 3 + col] = TPointRecord{kRecLinePoint, xs[col], ys[row]};
  return true;
}

int NearestReferenceCandidate(const TReferenceScan& scan, double x, double y) {
  int best = 0;
  double bestDistance = 1e300;
  for (int i = 0; i < 9; ++i) {
    const double d = std::hypot(scan.candidates[i].x - x, scan.candidates[i].y - y);
    // The strict comparison gives a tie to the lower index, for instance when a flat extent makes
    // the three rows coincide.
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return best;
}

std::vector<TVectorRecord> BuildReferencedCopy(const std::vector<TVectorRecord>& records, int kind,
                                               const TPointRecord& reference) {
  std::vector<TVectorRecord> out;
  out.reserve(records.size());
  // Each record is taken by value, so the input stays unshifted. With the reference at (100, 50),
  // a point at (130, 70) is written as (30, 20).
  for (TVectorRecord r : records) {
    if (r.type == 0) continue;  // empty records are never written
    if (kind != 2 && IsRefHeaderOrTool(r.type)) continue;
    // Every position moves (an arc's centre and the builder's points too) and
    // so do the extent corners of a path header; an arc from the current
    // point holds a radius and angles.
    if (IsPositionRecordType(r.type) || r.type == kRecSplineStartEnd || r.type == kRecMinCorner ||
        r.type == kRecMaxCorner) {
      r.x -= reference.x;
      r.y -= reference.y;
    }
    out.push_back(r);
  }
  return out;
}

bool ScanSelectionForSave(TReferenceScan& scan) {
  if (!ScanReferenceRecords(ReadAllVectorRecords(kVectorStoreName), scan)) return false;
  // The two flags form an index from 0 to 3 that must match the order of kRefMsgKind: 3D alone
  // gives 1, tools alone 2, both 3.
  const int which = (scan.has3D ? 1 : 0) + (scan.hasTools ? 2 : 0);
  ShowPromptLine(0, GetMessageText(kRefMsgKind[which], -39), 261, 12);
  return true;
}

// Copy mode paints over what lies beneath, so a second call in the paper colour wipes the boxes
// along with any drawing under them.
void DrawNineReferenceBoxes(const TReferenceScan& scan, int colour) {
  SetDrawColorAndMode(kCopyMode, colour);
  TExtentsPair extent{};
  extent.minCorner = TPointRecord{1, scan.minX, scan.minY};
  extent.maxCorner = TPointRecord{5, scan.maxX, scan.maxY};
  DrawExtentFrame(extent);
  SetFillBrush(0, colour);
  for (const TPointRecord& c : scan.candidates) {
    int16_t sx = 0, sy = 0;
    WorldToScreen(c.x, c.y, sx, sy);
    FillScreenRect(sx - 3, sy - 3, sx + 3, sy + 3);
  }
  SetRopCopy();
}

void ChooseReferencePoint(bool grid, const TReferenceScan& scan, TPointRecord& reference) {
  ShowInputPrompt(GetMessageText(kRefMsgMoveReference, -39));
  std::string typed;
  TPointRecord shown = reference;
  do {
    EditPointPromptLine(typed);
    TPointRecord p = CursorPoint;
    // On the grid the marker jumps from candidate to candidate. In free mode it follows the plain
    // cursor, and snapping is applied only when the point is taken.
    if (grid) p = scan.candidates[NearestReferenceCandidate(scan, p.x, p.y)];
    if (ButtonResult == 0 && (p.x != shown.x || p.y != shown.y)) {
      ToggleReferenceMarker(shown);
      shown = p;
      ToggleReferenceMarker(shown);
    }
  } while (ButtonResult == 0 && !CloseRequested);
  ToggleReferenceMarker(shown);
  // Any other ending leaves the reference as the caller passed it.
  if (ButtonResult == 2) {
    TCoordinateList list{};
    int count = 0;
    // Two typed numbers take precedence even in grid mode and need not match a candidate; any
    // other count falls through to the cursor.
    if (!typed.empty() && ParseCoordinateList(typed, list, 0, count) == 2) {
      reference = TPointRecord{kRecLinePoint, CoordinateListValue(list, 1), CoordinateListValue(list, 2)};
    } else if (grid) {
      reference = scan.candidates[NearestReferenceCandidate(scan, CursorPoint.x, CursorPoint.y)];
    } else {
      TPointRecord p = CursorPoint;
      p.type = kRecLinePoint;
      SnapPointForLayer(p, SnapLayerSelector);
      reference = TPointRecord{kRecLinePoint, p.x, p.y};
    }
  }
  ToggleReferenceMarker(reference);
  DrawPanelBackground();
}

void RunSaveWithReferencePoint() {
  if (StoreHoldsData == 0 || CountVectorRecordsQuiet(kVectorStoreName) <= 1) {
    ShowMessageNumber(kRefMsgNothing);
    return;
  }
  // The flag stays 0 for the rest of the run and is set to 1 at the end, also when the scan fails.
  // An added return in between would have to set it too.
  StoreHoldsData = 0;
  EraseMouseCursor();
  TReferenceScan scan;
  if (!ScanSelectionForSave(scan)) {
    ShowMessageNumber(kRefMsgNothing);
  } else {
    DrawNineReferenceBoxes(scan, kRefBoxColour);
    TPointRecord reference = scan.candidates[6];  // lower left
    ToggleReferenceMarker(reference);
    TPopupList list;
    InitPopupList(list);
    list.x = MouseX;
    list.y = int16_t(MouseY - kPopupLiftAboveMouse);
    list.title = GetMessageText(kRefMsgPopupTitle, -39);
    list.keyboardChoice = 1;
    const int16_t items[3] = {kRefMsgOnGrid, kRefMsgFree, kRefMsgSave};
    const char* pictures[3] = {"BezugPRast", "BezugPFrei", "SPEICHE"};
    for (int i = 0; i < 3; ++i) {
      list.captions[i] = GetMessageText(items[i], -39);
      list.names[i] = pictures[i];
    }
    int16_t preset = 1;
    for (;;) {
      list.result = preset;
      ShowPopupMenu(list);
      // Only choices 1 and 2 come back to the menu, with the last one preselected. A close request
      // leaves the loop with 1 or 2 still in result, so nothing is saved, since that takes 3.
      if (list.result != 1 && list.result != 2) break;
      preset = list.result;
      ToggleReferenceMarker(reference);
      ChooseReferencePoint(list.result == 1, scan, reference);
      if (CloseRequested) break;
    }
    ToggleReferenceMarker(reference);
    if (list.result == 3) {
      std::string name;
      RunFileDialog(ReadParamNameBlock(kVectorFolderBlock), scan.kind == 2 ? ".LG1" : ".H2R", scan.kind, name, 1);
      // An empty name skips both the write and the update of the remembered folder.
      if (!name.empty()) {
        WriteParamNameBlock(kVectorFolderBlock, GetFileFolder(name));
        const std::vector<TVectorRecord> copy =
            BuildReferencedCopy(ReadAllVectorRecords(kVectorStoreName), scan.kind, reference);
        // The records are written as raw memory, so the layout of TVectorRecord is the file layout
        // and a changed field would change the format.
        SaveWholeFileBytes(name, copy.data(), copy.size() * sizeof(TVectorRecord));
      }
    }
    // The boxes are drawn over in the paper colour and the selection again.
    DrawNineReferenceBoxes(scan, PaperColor);
    DrawVectorFile(kVectorStoreName, kCopyMode, kRefSelectionColour, 0);
  }
  StoreHoldsData = 1;
  DrawPanelBackground();
}

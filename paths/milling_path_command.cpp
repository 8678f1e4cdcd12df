// The milling path command and its settings dialog; see milling_path_command.h.
//
// Sections: kinds and captions - the kind routines - the dialog - the command.
#include "paths/milling_path_command.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "frame/data_slots.h"
#include "frame/file_helpers.h"
#include "frame/layer_colours.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/program_state.h"
#include "frame/window_draw.h"
#include "model/layer_files.h"
#include "model/record_checks.h"
#include "model/record_files.h"
#include "model/undo.h"
#include "model/vector_records.h"
#include "model/vector_store.h"
#include "paths/compensation_settings.h"
#include "paths/offset_rings.h"
#include "paths/offset_variants.h"
#include "paths/path_blocks.h"
#include "paths/radius_compensation.h"
#include "paths/sideways_offset.h"
#include "paths/tool_table.h"
#include "paths/vector_cleanup.h"
#include "ui/cell_fields.h"
#include "ui/common_dialogs.h"
#include "ui/layer_list_dialog.h"
#include "ui/panels.h"
#include "ui/popup_list.h"
#include "view/character_cells.h"
#include "view/extents.h"
#include "view/redraw.h"
#include "view/view_transform.h"

// Turns the contours in the vector store into a milling path appended to a chosen layer. The
// dialog fills the settings and the tool; the command then opens a tool header at the end of the
// layer file, runs one kind routine, and completes the header or cuts it off again. Kind routines
// write by way of CurrentLayer, so it is switched before they run and restored before the sources
// go back. Success is read from the growth of the layer file, while two flags ask for a redraw and
// report an append that was cut back.
bool MillingPathRedraw = false;

namespace {

// Working on scratch copies leaves the records in the store as they were, so they can still go
// back to the layer. Expect nothing in these files from an earlier command: the method machining
// uses VekAR10.TMP and VekAR2.TMP too.
constexpr const char* kClearingSource = "VekAR4.TMP";
constexpr const char* kRingResult = "VekAR10.TMP";
constexpr const char* kSidewaysSource = "VekAR3.TMP";
constexpr const char* kSidewaysResult = "VekAR2.TMP";
constexpr int16_t kPathColour = 12;

// Set when a result could not be appended to the layer whole (the layer was
// cut back): the command then stops with the marking kept.
bool LayerCopyShort = false;

// The target name is asked for at each call, so it follows CurrentLayer. Success does not clear
// the flag, so a later good append cannot hide an earlier short one.
void AppendWholeToLayer(const std::string& source, int flags, int16_t colour) {
  if (!AppendRecordFileWhole(source, GetCurrentLayerFileName(), flags, colour)) LayerCopyShort = true;
}

std::string Trimmed(int16_t message, int length) { return GetMessageText(message, int16_t(-length)); }

}  // namespace

// --- kinds and captions ---------------------------------------------------------------

std::string GetMillingPathKindCaption(uint8_t kind) {
  // The kind comes from a parameter file, so a value without a case still has to show something
  // and gets the error text.
  switch (kind) {
    case kPathAlongContours: return Trimmed(2093, 8);
    case kPathFrameClearing: return Trimmed(530, 8);
    case kPathOffsetRings: return Trimmed(2094, 8);
    case kPathUnjoined: return Trimmed(2095, 8);
    case kPathCornerStops: return Trimmed(2096, 8);
    case kPathSideways: return Trimmed(2097, 8);
    case kPathRoundStore: return Trimmed(VariantOptionFlag != 0 ? 2950 : 2098, 8);
    default: return "   Error";
  }
}

// The menu number is stored as the kind itself, so the order of kEntries and kKeys has to follow
// the kind values. RunPathKind also handles kinds that this menu does not offer.
void PickMillingPathKind(int16_t x, int16_t y, int16_t& kind) {
  TPopupList list;
  InitPopupList(list);
  list.x = x;
  list.y = y;
  constexpr int16_t kEntries[6] = {1050, 1313, 1723, 1314, 1315, 1316};
  constexpr const char* kKeys[6] = {"Fraesweg", "FrParAbr", "FrParAbr", "FrBahnGrund", "FrBahnEck", "StrePara"};
  for (int i = 0; i < 6; ++i) {
    list.captions[i] = Trimmed(kEntries[i], i == 0 ? 16 : 20);
    list.names[i] = kKeys[i];
  }
  list.result = 1;
  ShowPopupMenu(list);
  // A result outside 1 to 6, such as 0 from a closed menu, leaves kind as the caller passed it.
  if (list.result >= 1 && list.result <= 6) kind = list.result;
}

// --- the kind routines ------------------------------------------------------------------

void RunSteppedClearingPath() {
  TMillingPathSettings settings;
  // Read from the parameter file, not handed over by RunPathKind, so this relies on
  // EditMillingPathSettings having written the values first.
  ReadMillingPathSettings(settings);
  // The first width must be above 0.001 and not above the second: 0.5 with 3 runs, 3 with 3 runs,
  // 3 with 2 shows message 2330.
  const float w = settings.width, s = settings.secondWidth;
  // The negated test also refuses a NaN out of a damaged parameter file.
  if (!(w > 0.001f && w <= s)) {
    ShowMessageNumber(2330);
  } else {
    const int16_t colour = GetCurrentLayerColour();
    CopyOrAppendRecordFile(kVectorStoreName, kClearingSource, kCopyNew, colour);
    TCompensationSettings compensation;
    ReadCompensationSettings(compensation);
    OffsetRingsAroundFile(kClearingSource, kRingResult, compensation, kPathColour, s, w);
    AppendWholeToLayer(kRingResult, kCopyDraw, colour);
    MillingPathRedraw = true;
  }
  ErrorCode = 0;
}

// A positive distance lies right of the direction of travel, but OffsetPathsSideways is called
// with the opposite sign: 2 goes in as -2.0. The result is true only when records were made and
// appended whole without an error.
bool AppendSidewaysOffsetPath(float distance) {
  if (!std::isfinite(distance)) return false;
  const int16_t colour = GetCurrentLayerColour();
  CopyOrAppendRecordFile(kVectorStoreName, kSidewaysSource, kCopyNew, colour);
  // Snapping lets points that differ by rounding share one position, as 1.00001 and 1.00004 both
  // become 1.0000. It changes the copy alone; the sources keep their values.
  SnapVectorFileToGrid(kSidewaysSource, 0, 0.0001);
  OffsetPathsSideways(kSidewaysSource, kSidewaysResult, kSidewaysDraw | kSidewaysClean, -double(distance));
  if (CountVectorRecordsQuiet(kSidewaysResult) <= 0) return false;
  // The append is judged by its own error, so an older one is put aside first. It comes back after
  // success; after a failure the new code stays.
  const TErrorCode before = ErrorCode;
  ErrorCode = 0;
  const bool whole = AppendRecordFileWhole(kSidewaysResult, GetCurrentLayerFileName(), kCopyDraw, colour);
  if (!whole) LayerCopyShort = true;
  const bool appended = whole && ErrorCode == 0;
  if (appended) ErrorCode = before;
  return appended;
}

namespace {

// Kinds with a yes/no result ask for the redraw only on success. The result of the sideways kind
// is not needed, since RunMillingPathCommand sees from the layer file's size whether anything
// arrived. A kind without a case adds nothing and counts as an empty result.
void RunPathKind(const TMillingPathSettings& s) {
  // A width out of a damaged parameter file must not reach a path file.
  if (s.kind != kPathAlongContours && !std::isfinite(s.width)) return;
  switch (s.kind) {
    case kPathAlongContours:
      // No width enters here, which is why this kind is exempt from the check above.
      AppendWholeToLayer(kVectorStoreName, 0, GetCurrentLayerColour());
      break;
    case kPathFrameClearing:
      if (CompensateOrClearSelection(5, s.width)) MillingPathRedraw = true;
      break;
    case kPathOffsetRings: RunSteppedClearingPath(); break;
    case kPathUnjoined:
      if (CompensateSelectionUnjoined(s.width)) MillingPathRedraw = true;
      break;
    case kPathCornerStops:
      if (CompensateWithCornerStops(s.width)) MillingPathRedraw = true;
      break;
    case kPathSideways: AppendSidewaysOffsetPath(s.width); break;
    case kPathRoundStore:
      RoundStoreCorners(s.width);
      MillingPathRedraw = true;
      break;
    case kPathRoundContours:
      RoundCornersByOffsets(kVectorStoreName, 10.0f, s.width);
      MillingPathRedraw = true;
      break;
    default: break;
  }
}

}  // namespace

// --- the dialog ---------------------------------------------------------------------------

namespace {

// The dialog box is in pixels, its fields in cells of 8 by 16 pixels: value column 31 begins at x
// = 248 and row 5 at y = 80.
constexpr int kDialogLeft = 0, kDialogTop = 48, kDialogRight = 448, kDialogBottom = 233;
constexpr int kMillingValueColumn = 31;
constexpr int kMillingFirstRow = 5;  // cell row of element 3
constexpr int kPictureX1 = 328, kPictureY1 = 78, kPictureX2 = 444, kPictureY2 = 229;
// Numbers 3 to 9 must stay consecutive: RowOf, the caption loop and the click test turn them into
// rows by plain arithmetic, and stepping through the fields follows the same order.
constexpr int kElementCancel = 1, kElementOk = 2, kElementTool = 3, kElementLayer = 4, kElementKind = 5,
              kElementWidth = 6, kElementSecondWidth = 7, kElementDelete = 8, kElementHeader = 9,
              kElementPicture = 10;

// Borrows the settings and tool of the caller of EditMillingPathSettings, so edits land there
// directly, even if the dialog is cancelled afterwards.
struct TMillingDialog {
  TPopupFrame frame{};
  TBox cancel{}, ok{};
  TMillingPathSettings* settings = nullptr;
  TToolRecord* tool = nullptr;
};

// The tool, element 3, sits on row 5 and the header choice, element 9, on row 11.
int RowOf(int element) { return kMillingFirstRow + element - kElementTool; }


// Loads the tool as well as drawing it; a negative number gives the defaults and an empty box.
// Call it after a change of the tool number, or record and picture lag behind.
void DrawToolBox(TMillingDialog& d) {
  if (CursorShown) EraseMouseCursor();
  if (d.settings->tool < 0) {
    SetToolRecordDefaults(*d.tool, 0);
    DrawGreyEtchedBox(kPictureX1, kPictureY1, kPictureX2, kPictureY2);
  } else {
    ReadToolRecord(*d.tool, d.settings->tool);
    DrawToolPicture(kPictureX1, kPictureY1, kPictureX2, kPictureY2, 0, *d.tool);
  }
  SetRopCopy();
}

// Grey marks a width the kind does not use: the first for paths along the contours, the second for
// all but offset rings. A new kind therefore needs both width rows drawn again.
void DrawRowValue(const TMillingDialog& d, int element) {
  if (CursorShown) EraseMouseCursor();
  const TMillingPathSettings& s = *d.settings;
  const int row = RowOf(element);
  constexpr int16_t kGrey = 8;
  switch (element) {
    case kElementTool: DrawCellButton(kMillingValueColumn, row, FormatCellNumber(s.tool), false, 274, 260); break;
    case kElementLayer:
      DrawCellButton(kMillingValueColumn, row, FormatCellNumber(s.layer), false, ContrastTextColor(s.layer),
                     MapLayerToColorIndex(s.layer));
      break;
    case kElementKind:
      DrawCellButton(kMillingValueColumn, row, GetMillingPathKindCaption(uint8_t(s.kind)), false, 274, 260);
      break;
    case kElementWidth:
      DrawCellButton(kMillingValueColumn, row, FormatRealText(8, 3, s.width), false,
                     s.kind == kPathAlongContours ? kGrey : 274, 260);
      break;
    case kElementSecondWidth:
      DrawCellButton(kMillingValueColumn, row, FormatRealText(8, 3, s.secondWidth), false,
                     s.kind == kPathOffsetRings ? 274 : kGrey, 260);
      break;
    case kElementDelete:
      DrawCellButton(kMillingValueColumn, row, FormatYesNoText(char(s.deleteSources)), false, 274, 260);
      break;
    case kElementHeader:
      DrawCellButton(kMillingValueColumn, row, FormatYesNoText(char(s.writeHeader)), false, 274, 260);
      break;
    default: break;
  }
  SetRopCopy();
}

void DrawMillingDialog(TMillingDialog& d) {
  if (CursorShown) EraseMouseCursor();
  DrawGreyDialogPanel(kDialogLeft, kDialogTop, kDialogRight, GetMessageText(2100, -29), kDialogBottom);
  DrawBevelFrame(kDialogLeft + 4, kDialogTop + 26, kDialogRight - 4, kDialogBottom - 4);
  PlaceCancelButton(422, 52, d.cancel);
  PlaceOkButton(400, 52, d.ok);
  constexpr int16_t kCaptions[7] = {2155, 1423, 687, 70, 1756, 2092, 2314};
  for (int i = 0; i < 7; ++i) {
    WriteCellText(1, RowOf(kElementTool + i), Trimmed(kCaptions[i], 29), false, 274, 274);
    DrawRowValue(d, kElementTool + i);
  }
  DrawToolBox(d);
}

void ChooseTool(TMillingDialog& d) {
  // No tool, -1, is raised to 0 so that the selection starts from a number within its range.
  int16_t chosen = std::clamp<int16_t>(d.settings->tool, 0, kHighestTool);
  RunToolSelectionDialog(chosen, kHighestTool, 2);
  d.settings->tool = chosen;
  DrawRowValue(d, kElementTool);
  DrawToolBox(d);
}

// A left click: the element under the mouse becomes current.
void PickPathDialogElement(const TMillingDialog& d, int& element, uint8_t& exitCode) {
  WaitForMouseRelease();
  if (IsMouseInBox(d.cancel)) {
    element = kElementCancel;
  } else if (IsMouseInBox(d.ok)) {
    element = kElementOk;
  } else if (IsMouseInRect(kPictureX1, kPictureY1, kPictureX2, kPictureY2)) {
    element = kElementPicture;
  } else if (IsMouseInRect(kDialogLeft, kDialogTop, kPictureX1 - 1, kDialogBottom)) {
    // MouseY 100 gives row 6 and so element 4, the layer. A click on a caption counts like one on
    // its value; rows outside 5 to 11 leave the element as it was.
    const int row = MouseY / 16;
    if (row >= kMillingFirstRow && row <= RowOf(kElementHeader)) element = kElementTool + row - kMillingFirstRow;
  }
  // Code 0 keeps the loop from stepping on from the element just clicked.
  exitCode = 0;
}

// Each pass runs the current element's field, then moves by its exit code: 1, 2 and 5 go forward,
// 4 goes back, 0 stays, 9 opens the tool or layer selection, 3 cancels and 8 accepts. Going
// forward from the header row reaches the picture, which opens the tool selection and returns to
// the tool row.
void RunDialogElements(TMillingDialog& d, uint8_t& exitCode) {
  TMillingPathSettings& s = *d.settings;
  int element = kElementTool;
  exitCode = 0;
  while (exitCode != 3 && exitCode != 8) {
    const int row = RowOf(element);
    switch (element) {
      case kElementCancel: exitCode = 3; break;
      case kElementOk: exitCode = 8; break;
      case kElementTool: {
        const int16_t before = s.tool;
        int16_t number = s.tool;
        // Typing allows -1 for no tool, while stepping is given the range 0 to kHighestTool.
        EditIntegerField(number, kHighestTool, -1, 8, kMillingValueColumn, row, exitCode);
        StepFieldNumber(number, exitCode, 0, kHighestTool);
        // Stored before ChooseTool, which starts from the setting and writes its choice back
        // there.
        s.tool = number;
        if (exitCode == 9) {
          ChooseTool(d);
          exitCode = 0;
        }
        DrawRowValue(d, element);
        if (s.tool != before) DrawToolBox(d);
        break;
      }
      case kElementLayer: {
        // Not below 0, so that the bounds of the clamp stay in order even if HighestLayer is
        // negative.
        const int16_t highest = int16_t(std::max<int>(0, HighestLayer));
        int16_t layer = s.layer;
        EditIntegerField(layer, highest, 0, 8, kMillingValueColumn, row, exitCode);
        StepFieldNumber(layer, exitCode, 0, highest);
        // Leaving the layer list without a choice ends the whole dialog as cancelled.
        if (exitCode == 9) exitCode = ChooseLayerNumber(layer) ? 0 : 3;
        s.layer = std::clamp<int16_t>(layer, 0, highest);
        DrawRowValue(d, element);
        break;
      }
      case kElementKind: {
        int16_t kind = s.kind;
        PickMillingPathKind(int16_t(kMillingValueColumn * 8), 128, kind);
        s.kind = kind;
        // Moves on to the width; with 0 the next pass would open the popup again at once.
        exitCode = 2;
        DrawRowValue(d, kElementKind);
        DrawRowValue(d, kElementWidth);
        DrawRowValue(d, kElementSecondWidth);
        break;
      }
      case kElementWidth: {
        // Packed fields are edited through aligned copies.
        float width = s.width;
        // The sideways kind accepts a negative width because the sign picks the side: 2 goes right
        // of the travel, -2 left.
        EditRealFieldThreeDecimals(width, kMillingValueColumn, row, 99.999f, s.kind == kPathSideways ? -99.999f : 0.01f,
                                   exitCode);
        s.width = width;
        DrawRowValue(d, element);
        break;
      }
      case kElementSecondWidth:
        // Going back from element 8 arrives here with code 4, which is kept and leads on to
        // element 6; otherwise code 2 leads to element 8.
        if (s.kind == kPathOffsetRings) {
          float second = s.secondWidth;
          EditRealFieldThreeDecimals(second, kMillingValueColumn, row, 99.999f, 0.01f, exitCode);
          s.secondWidth = second;
          DrawRowValue(d, element);
        } else if (exitCode != 4) {
          // Passed over; reached by a click it moves on instead of waiting
          // for nothing.
          exitCode = 2;
        }
        break;
      case kElementDelete:
      case kElementHeader: {
        // One branch edits both choices through a reference to the right byte. Whatever is not J
        // is stored as N.
        uint8_t& byte = element == kElementDelete ? s.deleteSources : s.writeHeader;
        char value = char(byte);
        const TChoicePair pairs[2] = {{'J', FormatYesNoText('J')}, {'N', FormatYesNoText('N')}};
        EditYesNoField(value, pairs, 2, kMillingValueColumn, row, exitCode);
        ResolveYesNoChoice(value, exitCode, kMillingValueColumn * 8, row);
        byte = value == 'J' ? 'J' : 'N';
        DrawRowValue(d, element);
        break;
      }
      case kElementPicture:
        ChooseTool(d);
        element = kElementTool;
        exitCode = 0;
        break;
      default: element = kElementTool; break;
    }
    if (exitCode == 3 || exitCode == 8) break;
    int16_t mx = 0, my = 0;
    PollMousePosition(mx, my);
    if (MouseButtonState & 2) PickPathDialogElement(d, element, exitCode);
    if (exitCode == 1) exitCode = 2;
    // The ends do not wrap: forward stops at the picture, back at the tool row.
    if (exitCode == 2 || exitCode == 5) element = std::min(element + 1, kElementPicture);
    else if (exitCode == 4) element = std::max(element - 1, kElementTool);
    // Comes after the stepping, so this button and a close request override what the field
    // returned.
    if (MouseButtonState & 4) {
      WaitForMouseRelease();
      exitCode = 3;
    }
    if (CloseRequested) exitCode = 3;
  }
}

}  // namespace

// Exit code 3 covers three cases: the dialog was cancelled, a header is wanted without a tool, or
// the tool values were not confirmed. The caller stops on it.
void EditMillingPathSettings(TMillingPathSettings& settings, TToolRecord& tool, uint8_t& exitCode) {
  if (CursorShown) EraseMouseCursor();
  ReadMillingPathSettings(settings);
  TMillingDialog d;
  d.settings = &settings;
  d.tool = &tool;
  d.frame.left = kDialogLeft;
  d.frame.top = kDialogTop;
  d.frame.right = kDialogRight;
  d.frame.bottom = kDialogBottom;
  d.frame.lines = 12;
  OpenPopupFrame(d.frame);
  DrawMillingDialog(d);
  ShowArrowCursor();
  RunDialogElements(d, exitCode);
  ClosePopupFrame(d.frame);
  WaitForMouseRelease();
  if (exitCode == 3) return;
  // Saved before the tool is checked, so the entries are still there next time if the run is
  // refused.
  WriteMillingPathSettings(settings);
  if (settings.writeHeader != 'J') {
    // Switches the header off for this run in memory; the parameter file keeps the chosen tool
    // number.
    settings.tool = -1;
  } else if (settings.tool < 0) {
    // A header needs a tool: said, not passed over in silence.
    ShowMessageNumber(kMsgMillingHeaderWithoutTool);
    exitCode = 3;
  } else {
    ReadToolRecord(tool, settings.tool);
    if (!ConfirmToolValues(tool, kToolCheckAll)) exitCode = 3;
  }
}

// --- the command -----------------------------------------------------------------------------

void RunMillingPathCommand() {
  MillingPathRedraw = false;
  if (CountFileRecords(kVectorStoreName) < 2) return;
  if (!AskStripToolAnd3DRecords(kVectorStoreName, 12, 7)) return;
  TMillingPathSettings settings;
  TToolRecord tool;
  SetToolRecordDefaults(tool, 0);
  uint8_t exitCode = 0;
  EditMillingPathSettings(settings, tool, exitCode);
  if (exitCode == 3) return;
  TakeUndoSnapshot(6);
  const int32_t savedLayer = CurrentLayer;
  // Selects the target for the kind routines. The clamp matters beyond the file name, as
  // CurrentLayer also indexes LayerRecordCounts below.
  CurrentLayer = std::clamp<int32_t>(settings.layer, 0, HighestLayer);
  const std::string layerFile = GetCurrentLayerFileName();

  // The tool header at the end of the target layer file.
  bool header = false;
  int32_t start = -1, start2 = -1;
  TToolPathHeader pathHeader{};
  int slot = 0;
  OpenDataFileSlot(layerFile, 1, slot, 2);
  // Size of the layer file ahead of the path. With a header it is measured again behind it: 100
  // records plus a header of 3 give 103, so an end of 103 later means that no path was added.
  int32_t before = slot != 0 ? DataFileSlotSize(slot) : 0;
  if (slot != 0 && settings.writeHeader == 'J' && settings.tool >= 0) {
    SeekSlotEnd(slot);
    WritePathHeaderToSlot(int16_t(CurrentLayer), slot, tool, start, start2, pathHeader, kMillingPathHeaderKind);
    header = start >= 0;
    if (header) before = DataFileSlotSize(slot);
  }
  // Closed before the kind routine runs, because that appends to the same file by name.
  if (slot != 0) CloseDataFileSlot(slot);

  // The header holds the contours along their arcs and curves, not their
  // record points alone.
  TExtentsPair extents{};
  GetContourFileExtent(kVectorStoreName, extents);
  // Command 711 can leave the flag set through AppendSidewaysOffsetPath, so it is cleared ahead of
  // the kind routine.
  LayerCopyShort = false;
  RunPathKind(settings);
  ErrorCode = 0;

  bool appended = false;
  OpenDataFileSlot(layerFile, 1, slot, 2);
  if (slot != 0) {
    const int32_t end = DataFileSlotSize(slot);
    appended = end > before;
    if (header && appended) {
      PatchPathFileHeader(slot, extents, pathHeader, end, start);
    } else if (header) {
      // Nothing was made: the opened block goes again.
      SeekDataFileSlot(slot, start);
      plat::Truncate(DataFileSlotFile(slot));
    }
    // Has to come before CurrentLayer is restored, as the count belongs to the target layer.
    LayerRecordCounts[CurrentLayer] = DataFileSlotSize(slot);
    CloseDataFileSlot(slot);
  }
  // Restored before the flush below, which would otherwise put the sources into the target layer.
  CurrentLayer = savedLayer;

  // A path the layer could not take whole left nothing there (nor its
  // header); the marking stays for another try.
  if (LayerCopyShort) {
    LayerCopyShort = false;
  } else if (settings.deleteSources == 'N' || !appended) {
    // Also taken when deletion was asked for but nothing was made, so the sources are not lost.
    FlushVectorStoreToCurrentLayer();
  } else {
    // Painted over in the paper colour while the store still holds the records to draw.
    DrawVectorFile(kVectorStoreName, 13, PaperColor, 0);
    ClearVectorStore();
  }
  if (MillingPathRedraw) RedrawFileView("", 2);
}

// Hatch clearing; see hatch_clearing.h.
//
// Sections: path blocks of a layer - the form - the command.
#include "paths/hatch_clearing.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <vector>

#include "frame/data_slots.h"
#include "frame/layer_colours.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/quiet_files.h"
#include "model/layer_files.h"
#include "model/record_checks.h"
#include "model/record_files.h"
#include "model/undo.h"
#include "model/vector_store.h"
#include "paths/layer_output.h"
#include "paths/path_blocks.h"
#include "paths/tiled_hatching.h"
#include "paths/tool_table.h"
#include "platform/files.h"
#include "ui/common_dialogs.h"
#include "ui/input_form.h"
#include "ui/prompt_strip.h"
#include "frame/window_draw.h"
#include "view/extents.h"
#include "view/redraw.h"
#include "view/view_transform.h"

namespace {

constexpr const char* kClearingPoints = "VekH2R0.H2R";
constexpr const char* kClearingLines = "VekH2R1.H2R";
constexpr int32_t kExtentsBlock = 5000;

}  // namespace

// --- path blocks of a layer --------------------------------------------------------------

void OpenLayerPathBlock(TLayerPathBlock& block, int16_t toolNumber, const TToolRecord& tool) {
  block = TLayerPathBlock{};
  int slot = 0;
  OpenDataFileSlot(GetCurrentLayerFileName(), 1, slot, 2);
  if (slot == 0) return;
  block.before = DataFileSlotSize(slot);
  // A negative number means a path without a header; WriteHatchPath passes -1 when the settings
  // don't ask for one.
  if (toolNumber >= 0) {
    SeekSlotEnd(slot);
    int32_t start2 = -1;
    WritePathHeaderToSlot(int16_t(CurrentLayer), slot, tool, block.start, start2, block.pathHeader,
                          kHatchPathHeaderKind);
    block.header = block.start >= 0;
    // The mark moves behind the new header, so that CloseLayerPathBlock can tell path records from
    // it: with 200 records and, say, a header of 4, before becomes 204 and only a size above that
    // counts as appended.
    if (block.header) block.before = DataFileSlotSize(slot);
  }
  CloseDataFileSlot(slot);
}

bool CloseLayerPathBlock(TLayerPathBlock& block, const TExtentsPair& extents) {
  int slot = 0;
  OpenDataFileSlot(GetCurrentLayerFileName(), 1, slot, 2);
  if (slot == 0) return false;
  const int32_t end = DataFileSlotSize(slot);
  const bool appended = end > block.before;
  if (block.header && appended) {
    PatchPathFileHeader(slot, extents, block.pathHeader, end, block.start);
  } else if (block.header) {
    // An empty block is no path: the header goes again.
    SeekDataFileSlot(slot, block.start);
    // Truncating cuts at the position just sought, the header's start, so the seek has to come
    // first.
    plat::Truncate(DataFileSlotFile(slot));
  }
  // Counted after the cut, or the count would still include the removed header.
  LayerRecordCounts[CurrentLayer] = DataFileSlotSize(slot);
  CloseDataFileSlot(slot);
  return appended;
}

void MergePointFileExtents(const std::string& name, TExtentsPair& pair) {
  plat::TPasFile f;
  plat::Assign(f, name);
  ResetFileQuiet(f, kPointRecordSize, 0);
  // A file that can't be opened leaves pair as it was. The pair is only widened, so the caller has
  // to clear it first or pass extents to add to.
  if (f.state < plat::kFileInput) return;
  std::vector<TPointRecord> block(kExtentsBlock);
  for (;;) {
    uint32_t read = 0;
    BlockReadQuiet(f, block.data(), kExtentsBlock, read);
    for (uint32_t k = 0; k < read; ++k) {
      const TPointRecord& r = block[k];
      if (r.type < kRecLinePoint || r.type > kRec3DPoint) continue;
      pair.minCorner.x = std::min(float(pair.minCorner.x), float(r.x));
      pair.minCorner.y = std::min(float(pair.minCorner.y), float(r.y));
      pair.maxCorner.x = std::max(float(pair.maxCorner.x), float(r.x));
      pair.maxCorner.y = std::max(float(pair.maxCorner.y), float(r.y));
    }
    // A short read marks the end: 12000 records come as 5000, 5000 and 2000. With exactly 10000 a
    // third read brings 0 and ends the loop.
    if (read < uint32_t(kExtentsBlock)) break;
  }
  CloseFileQuiet(f);
}

// --- the form ------------------------------------------------------------------------------

namespace {

float HatchFlag(uint8_t byte) { return byte != 0 ? 1.0f : 0.0f; }
float HatchLetter(uint8_t byte) { return byte == 'J' ? 1.0f : 0.0f; }
// The settings keep some switches as 0 or 1 and others as 'J' or 'N', while the form holds
// numbers. Each kind has its own pair of converters, and a value above 0.5 counts as on.
uint8_t HatchFlagOf(const TInputField& f) { return f.value > 0.5f ? 1 : 0; }
uint8_t HatchLetterOf(const TInputField& f) { return f.value > 0.5f ? 'J' : 'N'; }

}  // namespace

uint8_t EditHatchSettingsForm(THatchSettings& h, TMillingPathSettings& p) {
  TInputField f[kInputFieldEntries];
  // Kept at 0 or more, since the layer field and the clamp below need an upper limit that isn't
  // under their lower one.
  const float highestLayer = float(std::max<int32_t>(0, HighestLayer));
  SetMessageField(f[0], 2155, 'W', float(p.tool), 0, kHighestTool, 8, 0, "CAM_Werkzeug.GIF", 200, 120);
  f[0].toolField = 1;
  SetMessageField(f[1], 1423, 'L', float(p.layer), 0, highestLayer, 8, 0, "CAM_LayerauswKl.GIF", 203, 120);
  SetMessageField(f[2], 1929, 'B', HatchFlag(h.clearing), 0, 1, 5, 0, "CAM_AbrVerb_162x144.GIF", 162, 144);
  SetMessageField(f[3], 2090, 'B', HatchFlag(h.inside), 0, 1, 5, 0, "CAM_au\xE1" "en-innen_200x94.GIF", 200, 94);
  SetMessageField(f[4], 139, 'S', h.spacing, 0.01f, 99.999f, 8, 3, "CAM_Linienab_185x144.GIF", 185, 144);
  SetMessageField(f[5], 140, 'S', h.safety, 0.001f, 9.999f, 8, 3, "CAM_Sicherheit_200x134.GIF", 200, 134);
  SetMessageField(f[6], 141, 'S', h.angle, -180.0f, 360.0f, 8, 3, "CAM_SchraffWink.GIF", 200, 142);
  SetMessageField(f[7], 142, 'B', HatchFlag(h.blockWise), 0, 1, 5, 0, "CAM_Blockw_200x103.GIF", 200, 103);
  SetMessageField(f[8], 2222, 'B', HatchFlag(h.oneWay), 0, 1, 5, 0, "CAM_Bidirekt_200x98.GIF", 200, 98);
  SetMessageField(f[9], 2091, 'B', HatchLetter(h.contour), 0, 1, 5, 0, "CAM_OrgLoesch.GIF", 158, 142);
  SetMessageField(f[10], 2314, 'B', HatchLetter(p.writeHeader), 0, 1, 5, 0, "CAM_SpeichMitWZ.GIF", 200, 107);
  const std::string title = GetMessageText(138, -39) + " " + GetMessageText(757, -39);
  uint8_t exitCode = 0;
  EditInputForm(title, f, 11, 0, 0, exitCode);
  // A program being closed counts as a cancel. Nothing is taken from the fields on code 3, so h
  // and p keep their values.
  if (CloseRequested) exitCode = 3;
  if (exitCode == 3) return exitCode;
  p.tool = std::clamp<int16_t>(RoundedFieldValue(f[0], p.tool), 0, kHighestTool);
  p.layer = std::clamp<int16_t>(RoundedFieldValue(f[1], p.layer), 0, int16_t(highestLayer));
  h.clearing = HatchFlagOf(f[2]);
  h.inside = HatchFlagOf(f[3]);
  h.spacing = TakenFieldValue(f[4], h.spacing);
  h.safety = TakenFieldValue(f[5], h.safety);
  h.angle = TakenFieldValue(f[6], h.angle);
  h.blockWise = HatchFlagOf(f[7]);
  h.oneWay = HatchFlagOf(f[8]);
  h.contour = HatchLetterOf(f[9]);
  p.writeHeader = HatchLetterOf(f[10]);
  return exitCode;
}

void EditHatchSettings(THatchSettings& hatch, TMillingPathSettings& path, TToolRecord& tool, uint8_t& exitCode) {
  if (CursorShown) EraseMouseCursor();
  ReadMillingPathSettings(path);
  ReadHatchSettings(hatch);
  exitCode = EditHatchSettingsForm(hatch, path);
  if (exitCode == 3) return;
  WriteMillingPathSettings(path);
  WriteHatchSettings(hatch);
  ReadToolRecord(tool, std::max<int16_t>(path.tool, 0));
  // Without a header no tool is named, and -1 carries that on. With one the tool values must be
  // confirmed, else the command is cancelled; the settings from the form are already stored by
  // then.
  if (path.writeHeader != 'J') {
    path.tool = -1;
  } else if (path.tool < 0 || !ConfirmToolValues(tool, kToolCheckAll)) {
    exitCode = 3;
  }
}

void CorrectHatchSettings(THatchSettings& h) {
  // With inside off the hatch is bounded by the layout area, and block-wise hatching is switched
  // off whatever the form says.
  if (h.inside == 0) {
    h.leftX = LayoutArea.minCorner.x;
    h.rightX = LayoutArea.maxCorner.x;
    h.upperY = LayoutArea.maxCorner.y;
    h.lowerY = LayoutArea.minCorner.y;
    h.blockWise = 0;
  }
  // Half the spacing is the largest safety distance taken without asking: with spacing 1 and
  // safety 0.7 a yes sets 0.5, a no keeps 0.7.
  if (h.safety > h.spacing / 2.0f) {
    uint8_t answer = 0;
    if (AskYesNoTwoLines(GetMessageText(84, -39), GetMessageText(85, -39), answer) != 0) h.safety = h.spacing / 2.0f;
  }
}

void EndHatchCommand() {
  DrawPanelBackground();
  ErrorCode = 0;
  RedrawCurrentView(2);
}

// --- the command -----------------------------------------------------------------------------

namespace {

// The selection's points hatched into the lines file; the result byte.
uint8_t HatchSelectionPoints(const THatchSettings& h, int16_t colour) {
  CopyContoursAsHatchPoints(kVectorStoreName, kClearingPoints, -1);
  THatchParams params = HatchParamsFromSettings(h);
  uint8_t result = kHatchOk;
  // The tool must keep the safety distance from the part in every
  // direction: a line along an edge closer than that would cut into it.
  if (h.blockWise != 0) {
    // Here the contours are added by the tiled hatching itself; after the other branch
    // WriteHatchPath appends them from the store. Its blockWise test keeps them from being written
    // twice.
    HatchContoursTiled(kClearingPoints, kClearingLines, colour, params, h.contour == 'J' ? kTiledAppendContours : 0,
                       result, true);
  } else {
    HatchContourFile(kClearingPoints, kClearingLines, colour, params, 1, result, true);
  }
  return result;
}

int64_t FileBytes(const std::string& name) {
  // A layer file that doesn't exist yet counts as 0 bytes, so the size sums in WriteHatchPath hold
  // for it too.
  return plat::FileExists(name) ? std::max<int64_t>(plat::FileSizeBytes(name), 0) : 0;
}

void WriteHatchPath(const THatchSettings& h, const TMillingPathSettings& p, const TToolRecord& tool) {
  TakeUndoSnapshot(6);
  const uint8_t savedLayer = CurrentLayer;
  // The layer helpers work on CurrentLayer, so it is switched to the target for the writing. Both
  // ways out must set it back.
  CurrentLayer = uint8_t(std::clamp<int32_t>(p.layer, 0, HighestLayer));
  const int16_t colour = MapLayerToColorIndex(CurrentLayer);
  const std::string layer = GetCurrentLayerFileName();
  const int64_t kept = FileBytes(layer);
  TLayerPathBlock block;
  OpenLayerPathBlock(block, p.writeHeader == 'J' ? p.tool : int16_t(-1), tool);
  // Measured after the header, while kept is the size before it. The check needs this one: 300
  // line points must make the file longer by 300 vector records. Going back needs kept, so that
  // the header goes too.
  const int64_t opened = FileBytes(layer);
  ConvertPointFileToVectorFile(kClearingLines, layer, true);
  // Every line arrives, or the layer keeps none of the path (a full disk).
  bool whole = FileBytes(layer) == opened + FileBytes(kClearingLines) / kPointRecordSize * kVectorRecordSize;
  if (!whole) ShowMessageNumber(8);
  TExtentsPair extents;
  ClearPointExtents(extents);
  MergePointFileExtents(kClearingLines, extents);
  if (whole && h.contour == 'J' && h.blockWise == 0) {
    whole = AppendRecordFileWhole(kVectorStoreName, layer, 0, colour);
    TExtentsPair store;
    GetContourFileExtent(kVectorStoreName, store);  // along its arcs and curves
    MergeExtents(extents, store, extents);
  }
  if (!whole) {
    // The layer as before the command; the marking stays.
    CutFileBack(layer, kept);
    // The recount has to come before CurrentLayer is set back, as it counts the current layer,
    // whose file has just been cut.
    RecountCurrentLayerRecords();
    CurrentLayer = savedLayer;
    return;
  }
  CloseLayerPathBlock(block, extents);
  if (h.blockWise != 0) DrawVectorFile(kVectorStoreName, 13, colour, 0);
  // Set back first, since the flush writes the store into the current layer and the marked objects
  // are not to land in the path's layer.
  CurrentLayer = savedLayer;
  FlushVectorStoreToCurrentLayer();
}

}  // namespace

void RunHatchClearing() {
  if (!TakeFillSelection()) return;
  if (AskStripToolAnd3DRecords(kVectorStoreName, 12, 7)) {
    THatchSettings h{};
    TMillingPathSettings p{};
    TToolRecord tool;
    SetToolRecordDefaults(tool, 0);
    uint8_t exitCode = 0;
    EditHatchSettings(h, p, tool, exitCode);
    if (exitCode == 3) {
      EndHatchCommand();
      return;
    }
    CorrectHatchSettings(h);
    // EditHatchSettings stored the values as entered; this stores them again with the corrections.
    WriteHatchSettings(h);
    const uint8_t result = HatchSelectionPoints(h, MapLayerToColorIndex(std::clamp<int32_t>(p.layer, 0, HighestLayer)));
    // Only kHatchOk writes a path. Results above 3 bring message 57; the others end without a
    // message from here.
    if (result == kHatchOk)
      WriteHatchPath(h, p, tool);
    else if (result > 3)
      ShowMessageNumber(57);
  }
  DeleteFileQuiet(kClearingPoints);
  DeleteFileQuiet(kClearingLines);
  EndHatchCommand();
}

// The insert-layer operation.
// Sections: the record; copies and layers; the computation; the dialog; entry and replay.
#include "relief/operations/insert_layer_relief.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstring>
#include <vector>

#include "frame/checked_files.h"
#include "frame/defaults.h"
#include "frame/file_helpers.h"
#include "frame/layer_colours.h"
#include "frame/messages.h"
#include "frame/window_draw.h"
#include "frame/param_file.h"
#include "model/layer_files.h"
#include "model/property_store.h"
#include "model/record_files.h"
#include "model/vector_store.h"
#include "paths/tool_table.h"
#include "platform/files.h"
#include "relief/core/current_relief.h"
#include "relief/core/new_relief.h"
#include "relief/core/relief_files.h"
#include "relief/core/relief_in_memory.h"
#include "relief/core/relief_layer.h"
#include "relief/core/relief_work_buffer.h"
#include "relief/operations/generator_frame.h"
#include "relief/operations/operation_dispatch.h"
#include "relief/operations/operation_list.h"
#include "relief/operations/operation_params.h"
#include "ui/layer_list_dialog.h"
#include "view/redraw.h"
#include "view/view_transform.h"

// Combines the relief of another layer's operation list into the current relief and runs the popup
// that sets this up. A new operation gets a frame rectangle in the vector store, is computed at
// once and its copy handed to the record's writer; an edited one is only stored again. The replay
// first tries the operation's relief copy and falls back on the nested recompute, which borrows
// the current relief file, the current layer and ErrorCode and must hand them back in order. This
// flag marks that recompute as running, since the inserted list can itself hold such an operation.
bool InsertLayerBusy = false;

namespace {

constexpr int16_t kMsgInsertLayerTitle = 2279;
constexpr int16_t kMsgInsertLayerRow = 1511;
// First mode row 3 with the INVERS, SKAL and AND (Clr) rows.
constexpr uint16_t kInsertLayerModeRows = 3 | 64 | 128 | 256;
constexpr uint8_t kInsertLayerToolRowState = 23;  // the tool row's colours

}  // namespace

// --- the record ---------------------------------------------------------------------------------

namespace {

TInsertLayerParams InsertLayerDefaults() {
  TInsertLayerParams p;
  // This never proposes the relief layer itself, which the dialog would refuse: relief layer 0
  // gives 1, relief layer 5 gives 4. Whether that layer holds operations is tested only in the
  // dialog.
  p.layerNumber = ReliefLayer == 0 ? 1 : int16_t(ReliefLayer - 1);
  p.mode = kDefaultCombineMode;
  return p;
}

std::array<TParamSlot, 2> InsertLayerSlots(TInsertLayerParams& p) {
  return {IntegerSlot(p.layerNumber), ModeSlot(p.mode)};
}

}  // namespace

void ReadInsertLayerParams(int32_t n, TInsertLayerParams& params) {
  // The defaults go in before the slots are read, so that they stand when object n has no line.
  params = InsertLayerDefaults();
  ReadParamSlots(n, kInsertLayerKeyword, InsertLayerSlots(params));
}

bool WriteInsertLayerParams(const std::string& vectorFile, const TInsertLayerParams& params) {
  // The slots bind to non-const references, so the writer works on a copy of the caller's constant
  // parameters.
  TInsertLayerParams p = params;
  return WriteParamSlots(vectorFile, kInsertLayerKeyword, InsertLayerSlots(p));
}

// --- copies and layers --------------------------------------------------------------------------------

bool IsOperationReliefCopyCurrent(int32_t n) {
  if (n <= 0) return false;
  const std::string name = BuildObjectReliefName(n);
  TReliefHeader copy{}, current{};
  if (!plat::FileExists(name) || !ReadFileBytes(name, &copy, kReliefHeaderBytes)) return false;
  if (!ReadFileBytes(GetCurrentReliefFileName(), &current, kReliefHeaderBytes)) return false;
  // Only these header fields decide; the cells are not compared. One differing field, such as
  // another step or origin, makes the replay compute the copy anew.
  return copy.kind == current.kind && copy.cellFormat == current.cellFormat && copy.rows == current.rows &&
         copy.cellsPerRow == current.cellsPerRow && copy.stepX == current.stepX && copy.stepY == current.stepY &&
         copy.zUnit == current.zUnit && copy.originX == current.originX && copy.originY == current.originY &&
         copy.originZ == current.originZ;
}

bool LayerHoldsReliefOperations(const std::string& fileName) {
  std::vector<TVectorRecord> records;
  if (!ReadVectorRecords(fileName, -1, records)) return false;
  for (const TVectorRecord& r : records) {
    // The object number sits in the z of a contour's start record; in the other records z is no
    // number, so they are passed over.
    if (r.type != kRecContourStart) continue;
    const int32_t n = DecodeObjectNumberFromZ(r.z);
    if (n > 0 && FindReliefKind(GetObjectPropertyKind(n)) != nullptr) return true;
  }
  return false;
}

bool CopyReliefReversed(const std::string& source, const std::string& target) {
  // Deleted before the first test, so that a refusal below cannot leave an older target behind.
  // Source and target must therefore be different files.
  DeleteFileIfExists(target);
  TReliefHeader h{};
  // The limits are tested before the sizes from the header are used to compute the file length and
  // allocate the buffers.
  if (!ReadFileBytes(source, &h, kReliefHeaderBytes) || !ReliefWithinLimits(h)) return false;
  const int64_t bytes = ReliefFileBytes(h);
  if (GetFileByteSize(source) != bytes) return false;  // a relief cut short or with a tail is no copy
  std::vector<uint8_t> all;
  if (!plat::ReadWholeFile(source, all, uint64_t(bytes)) || int64_t(all.size()) != bytes) return false;
  const size_t rowBytes = size_t(h.cellsPerRow) * size_t(ReliefCellBytes(h));
  std::vector<uint8_t> reversed(all.begin(), all.begin() + kReliefHeaderBytes);
  reversed.reserve(all.size());
  // The unsigned index is tested before it is decremented: 3 rows are copied as 2, 1, 0, and 0
  // rows give no pass. The header stays in front; only whole rows change places, the cells within
  // a row keep their order.
  for (size_t r = h.rows; r-- > 0;) {
    const auto row = all.begin() + kReliefHeaderBytes + std::ptrdiff_t(r * rowBytes);
    reversed.insert(reversed.end(), row, row + std::ptrdiff_t(rowBytes));
  }
  assert(reversed.size() == all.size());
  plat::TPasFile f;
  plat::Assign(f, target);
  plat::Rewrite(f, 1);
  // Stays 0 when Rewrite fails, so the comparison of counts below reports the failure even if the
  // first IoResult call has already cleared the error.
  uint32_t done = 0;
  if (plat::IoResult() == 0) {
    plat::BlockWriteBytes(f, reversed.data(), uint32_t(reversed.size()), &done);
    plat::Close(f);
  }
  if (plat::IoResult() != 0 || done != reversed.size()) {
    DeleteFileIfExists(target);
    return false;
  }
  return true;
}

// --- the computation ------------------------------------------------------------------------------

namespace {

void ShowNestedInsertion(int16_t a, int16_t d) {
  ShowTitledMessage("Layer#" + std::to_string(a) + " > Layer#" + std::to_string(d) + "\r\n" +
                    GetMessageText(kMsgInsertLayerNested1, -39) + " " + GetMessageText(kMsgInsertLayerNested2, -39));
}

}  // namespace

// Parks the current relief, lets layer a's list fill a fresh one under the same file name, turns
// that into the copy of operation c, then restores layer d and its relief and combines the copy.
// Operation c's copy is replaced or deleted on the way, so an older one does not survive.
void ComputeInsertLayerRelief(int16_t a, uint8_t mode, bool redraw, int32_t c) {
  // Held in a local, so that the parked file's name and the way back do not depend on what the
  // layer switch does to ReliefLayer.
  const int16_t d = ReliefLayer;
  if (a == d || c == 0) return;
  // Only a recompute is refused here: the replay looks for a current copy first and combines that
  // without coming this far.
  if (InsertLayerBusy) {
    ShowNestedInsertion(a, d);
    return;
  }
  // Must be reset on every way out. There is no return between here and the end; one added without
  // the reset would make all later insertions be refused as nested.
  InsertLayerBusy = true;
  // The files change under a relief held in memory: it goes to its file first.
  const bool held = ReliefHeldInMemory();
  ReleaseReliefFromMemory();
  TReliefHeader h{};
  // Read before the file is renamed away: the fresh relief takes its geometry from this header.
  ReadCurrentReliefHeader(h);
  const std::string current = GetCurrentReliefFileName();
  const std::string parked = BuildRelLayFileName(d);
  RenameFileReplacing(current, parked);
  CreateEmptyFile(current);
  SwitchCurrentLayer(a, redraw);
  // The nested run starts with a cleared code, so that a 1 afterwards can only come from an Esc
  // within it and not from the outer computation.
  const int16_t keptError = ErrorCode;
  ErrorCode = 0;
  // When the fresh relief cannot be created nothing is replayed; the size test below then finds no
  // cells and no copy is kept.
  if (CreateReliefFileFilled(h, 0)) ReplayReliefOperations(false);
  const bool escaped = ErrorCode == 1;
  const std::string copy = BuildObjectReliefName(c);
  // A recompute stopped by Esc leaves a partial relief: no copy of it, for
  // every later recompute would trust it.
  if (escaped || GetFileByteSize(current) <= kReliefHeaderBytes || !CopyReliefReversed(current, copy))
    DeleteFileIfExists(copy);
  SwitchCurrentLayer(d, redraw);
  // Puts the parked relief over the nested one. It has to come before the combination, which would
  // otherwise work on layer a's relief.
  RenameFileReplacing(parked, current);
  // After an Esc the code is left as the nested run set it, so the outer computation sees the stop
  // too. Otherwise the outer code comes back and errors of the nested list are dropped.
  if (!escaped) {
    ErrorCode = keptError;
    if (CombineOperationReliefIntoWork(c, TReliefCombineMode(mode)) == 0)
      ShowTitledMessage(GetMessageText(kMsgInsertLayerNoCopy, -39));
  }
  // The relief goes back into memory only if it was there before and no error stands; otherwise it
  // stays in its file.
  if (held && ErrorCode == 0) HoldReliefInMemory();
  InsertLayerBusy = false;
}

// --- the dialog ---------------------------------------------------------------------------------------

bool ValidateInsertLayerNumber(int16_t layer) {
  if (layer == ReliefLayer) {
    ShowTitledMessage(GetMessageText(kMsgInsertLayerIsRelief1, -39) + "\r\n" +
                      GetMessageText(kMsgInsertLayerIsRelief2, -39));
    return false;
  }
  // The order counts: the range is checked before a file name is built from the number, so a
  // stored number out of range gets the message without a file being opened.
  if (layer < 0 || layer > HighestLayer || !LayerHoldsReliefOperations(BuildLayerFileName(layer))) {
    ShowTitledMessage(GetMessageText(kMsgInsertLayerEmpty1, -39) + "\r\n" + GetMessageText(kMsgInsertLayerEmpty2, -39));
    return false;
  }
  return true;
}

void ChooseInsertLayerNumber(int16_t& layer) {
  // A stored number may lie outside the layers; the list then opens at the nearest one, -5 at 0.
  // Cancelling or a refused choice leaves the caller's number as it was.
  int16_t chosen = std::clamp<int16_t>(layer, 0, HighestLayer);
  if (!ChooseLayerNumber(chosen)) return;
  if (ValidateInsertLayerNumber(chosen)) layer = chosen;
}

void CreateReliefFrameObject(const TExtentsPair& extents) {
  const float x1 = extents.minCorner.x, y1 = extents.minCorner.y, x2 = extents.maxCorner.x, y2 = extents.maxCorner.y;
  // Five records for four corners: the last repeats the first, which closes the contour.
  const TVectorRecord frame[] = {{kRecContourStart, x1, y1, 0}, {kRecLinePoint, x2, y1, 0}, {kRecLinePoint, x2, y2, 0},
                                 {kRecLinePoint, x1, y2, 0},    {kRecLinePoint, x1, y1, 0}};
  if (!WriteVectorRecords(kVectorStoreName, frame, std::size(frame), false)) return;
  StoreHoldsData = 1;
}

std::string GetLayerToolName(int16_t layer) {
  TToolRecord tool{};
  ReadToolRecord(tool, std::clamp<int32_t>(layer, 0, HighestLayer));
  // The name is a length byte followed by its characters. The length is capped, so that a damaged
  // byte does not read past the field.
  const size_t length = std::min<size_t>(tool.name[0], kToolNameMax);
  return std::string(reinterpret_cast<const char*>(tool.name + 1), length);
}

const TGeneratorKind InsertLayerKind = {kMsgInsertLayerTitle, "RelLayerEinf",    kInsertLayerModeRows, 1,
                                        kAnyContourState,     false,             kGeneratorPopupTop};

void BuildInsertLayerPopup(TGeneratorRun& run, const TInsertLayerParams& params, TPopupList& list) {
  BeginGeneratorPopup(InsertLayerKind, list);
  // "Layer:" is also the layer button's caption: its colon is not doubled.
  std::string caption = GetMessageText(kMsgInsertLayerRow, -39);
  if (!caption.empty() && caption.back() == ':') caption.pop_back();
  SetGeneratorRow(list, kInsertLayerNumberRow, caption + ":" + std::to_string(params.layerNumber), "LayerNummer");
  SetGeneratorRow(list, kInsertLayerToolRow, GetLayerToolName(params.layerNumber), "Parameter");
  // Rows count from 1, the states from 0: row 2 has its colours in states[1].
  list.states[kInsertLayerToolRow - 1] = kInsertLayerToolRowState;
  EndGeneratorPopup(InsertLayerKind, run, list);
}

// --- entry and replay -------------------------------------------------------------------------------------

void GenerateInsertLayerRelief(uint8_t entryMode) {
  TGeneratorRun run;
  run.editing = entryMode == 0;
  if (!run.editing) {
    // Both requirements are tested before the store is touched, so a refusal leaves its contents
    // alone.
    if (!RequireCurrentRelief() || !RequireFreeObjectNumber()) return;
    CreateReliefFrameObject(LayoutArea);
  }
  // Comes after the frame is written, because it reads the store; it also supplies the object
  // number an edit needs to find its line.
  ClassifyContoursInFile(kVectorStoreName, 1, run.objectNumber);
  TInsertLayerParams params = InsertLayerDefaults();
  if (run.editing && run.objectNumber >= 1) ReadInsertLayerParams(run.objectNumber, params);
  else params.mode = kDefaultCombineMode;
  run.mode = params.mode;
  bool accepted = false;
  for (;;) {
    TPopupList list;
    BuildInsertLayerPopup(run, params, list);
    const int row = RunGeneratorPopup(list);
    if (row <= 0) break;
    if (row == kInsertLayerNumberRow || row == kInsertLayerToolRow) {
      ChooseInsertLayerNumber(params.layerNumber);  // tells its own refusal
      continue;
    }
    // A number that cannot be inserted is told after any other row too, so
    // that it is seen before the operation is set up.
    const bool valid = ValidateInsertLayerNumber(params.layerNumber);
    if (ActOnGeneratorModeRow(InsertLayerKind, run, row)) continue;
    // OK with a refused number falls through to the next round, so the popup comes up again after
    // the message.
    if (row == run.okRow && valid) {
      accepted = true;
      break;
    }
  }
  // The mode rows change run.mode only; it is taken back here before computing and storing.
  params.mode = run.mode;
  bool stored = false;
  if (accepted) {
    if (!run.editing) {
      // Taken before the computation, since the copy's file name is built from it.
      const int32_t n = GetNextObjectNumber();
      // The nested recompute overwrites the vector store, so the frame waits in its own file and
      // returns before the record is written to it.
      CopyOrAppendRecordFile(kVectorStoreName, kInsertLayerFrameFile, kCopyNew, 0);
      ComputeInsertLayerRelief(params.layerNumber, params.mode, true, n);
      CopyOrAppendRecordFile(kInsertLayerFrameFile, kVectorStoreName, kCopyNew, 0);
      DeleteFileIfExists(kInsertLayerFrameFile);
      RedrawFileView("", kReliefViewKind);
      // The copy is kept: the record's writer makes "ROSICH.TMR" the copy
      // and drops the copy when there is none.
      if (plat::FileExists(BuildObjectReliefName(n))) RenameFileReplacing(BuildObjectReliefName(n), kReliefSafetyCopyName);
    } else {
      // An edit computes nothing here. Without a safety copy the writer drops the operation's old
      // copy, which may belong to another layer, and the next replay recomputes it.
      DeleteFileIfExists(kReliefSafetyCopyName);
    }
    stored = WriteInsertLayerParams(kVectorStoreName, params);
  }
  // An edited object is drawn again even after a cancel; a new one joins the operation list only
  // once its line has been stored.
  if (run.editing) {
    DrawVectorFile(kVectorStoreName, kCopyMode, kListObjectColour, 0);
  } else if (stored) {
    CopyOrAppendRecordFile(kVectorStoreName, OperationListFile, kCopyDraw, kListObjectColour);
    CheckReliefHeightRange();
  }
  ClearVectorStore();
}

void ReplayInsertLayerOperation(int32_t n) {
  TInsertLayerParams params;
  ReadInsertLayerParams(n, params);
  if (params.mode & kRelInactive) return;
  // The copy is used when its header fits and the combination reports success. If either fails,
  // the nested recompute runs, combines the result itself and leaves a new copy for the next
  // replay.
  if (!(IsOperationReliefCopyCurrent(n) && CombineOperationReliefIntoWork(n, TReliefCombineMode(params.mode)) != 0)) {
    PutReplayedContoursIntoStore();
    ComputeInsertLayerRelief(params.layerNumber, params.mode, false, n);
  }
  CheckReliefHeightRange();
}

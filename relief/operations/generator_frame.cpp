// The frame of the relief generator entries.
#include "relief/operations/generator_frame.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "frame/defaults.h"
#include "frame/file_helpers.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/window_draw.h"
#include "model/property_store.h"
#include "model/record_files.h"
#include "model/vector_store.h"
#include "relief/core/current_relief.h"
#include "relief/core/relief_generator_support.h"
#include "relief/core/relief_in_memory.h"
#include "relief/core/relief_layer.h"
#include "relief/operations/operation_list.h"
#include "relief/operations/profile_previews.h"
#include "view/redraw.h"
#include "view/view_transform.h"

namespace {
// Carries a relief generator from the marking of its contours through the popup to the finished
// operation, and recomputes stored operations on replay. RunReliefGenerator passes one
// TGeneratorRun through these functions: BeginReliefGenerator resets it, EndGeneratorPopup sets
// its row numbers, ActOnGeneratorModeRow reads them, and FinishReliefGenerator empties the vector
// store that held the contours. Replay takes another route: HandReplayedContours keeps the records
// in memory, and ReplayGeneratorOperation writes them to that same store only when no kept relief
// copy was merged.
constexpr int kGeneratorTextRowPixels = 16;
}  // namespace

// Popup rows count from 1 while the list's arrays count from 0, hence row - 1. Captions and
// picture names over the popup's limits are cut, not refused.
void SetGeneratorRow(TPopupList& list, int row, const std::string& caption, const char* picture) {
  assert(row >= 1 && row <= kPopupEntries);
  list.captions[row - 1] = caption.substr(0, kPopupCaptionMax);
  list.names[row - 1] = std::string(picture).substr(0, kPopupIconNameMax);
  list.states[row - 1] = kGeneratorRowState;
}

// Turns the popup's pixel position into 16-pixel text rows. With the drawing area's top at 0 and
// popupTop 160, popup row 2 gives 160 / 16 + 2 = 12.
int GeneratorRowTextRow(const TGeneratorKind& kind, int row) {
  return (DrawingArea.y1 + kind.popupTop) / kGeneratorTextRowPixels + row;
}

void ChooseGeneratorProfile(TGeneratorRun& run, int profileKind) {
  // The chooser works on a copy, so an emptied name or one without a file leaves the run's profile
  // as it was.
  std::string chosen = run.profileName;
  ChooseProfileCurve(chosen, kPropertyLineMax, run.preview, profileKind);
  if (!chosen.empty() && TestFileExists(chosen) != 0) run.profileName = chosen;
}

bool RequireProfileChosen(bool chosen) {
  if (!chosen) ShowTitledMessage(GetMessageText(kMsgNoProfileChosen, -39));
  return chosen;
}

bool RequireGeneratorProfile(const TGeneratorRun& run) { return RequireProfileChosen(!run.profileName.empty()); }

// After false the caller must simply return: either nothing was marked yet, or the store has
// already been emptied or handed back here.
bool BeginReliefGenerator(const TGeneratorKind& kind, uint8_t entryMode, TGeneratorRun& run) {
  run = TGeneratorRun{};
  run.editing = entryMode == 0;
  if (!run.editing) {
    if (!RequireCurrentRelief()) return false;
    // Refused before anything is marked or computed: the operation could
    // not be numbered, and a relief changed by it would be no list's.
    if (!RequireFreeObjectNumber()) return false;
    MarkContoursForRelief();
    if (CountFileRecords(kVectorStoreName) <= 0) {
      ClearVectorStore();
      return false;
    }
  }
  // Also fills run.objectNumber, which later decides whether an edit starts from its stored record
  // or from the defaults.
  const int state = ClassifyContoursInFile(kVectorStoreName, kind.classifyMode, run.objectNumber);
  if (kind.requiredState != kAnyContourState && state != kind.requiredState) {
    RefuseGeneratorSelection(run);
    return false;
  }
  return true;
}

void RefuseGeneratorSelection(const TGeneratorRun& run) {
  ShowErrorText(GetMessageText(kMsgWrongSelection, -39));
  FinishReliefGenerator(run, false);
}

void AfterGeneratorValues(bool stored) {
  if (!stored) ZeroFirstRecordZ();
}

void OpenGeneratorPanel(const TGeneratorKind& kind, TGeneratorRun& run) {
  if (!kind.profilePanel) return;
  OpenSidePanel(run.panel);
  // The box can be taken only after OpenSidePanel has set the panel's corners; the profile row
  // draws into it later.
  run.preview = TPreviewBox{run.panel.left, run.panel.top, run.panel.right, run.panel.bottom};
  if (!run.profileName.empty())
    ShowProfileCurvePreview(run.profileName, run.preview.x1, run.preview.x2, run.preview.y1, run.preview.y2);
}

void BeginGeneratorPopup(const TGeneratorKind& kind, TPopupList& list) {
  InitPopupList(list);
  list.x = DrawingArea.x2;
  list.y = int16_t(DrawingArea.y1 + kind.popupTop);
  list.title = GetMessageText(kind.titleMessage, -39);
}

// Lays out the rows behind the kind's own. First mode row 5 with 8 mode rows gives active row 13
// and OK row 14. The numbers must be set before a chosen row is judged; okRow 0 matches no choice,
// since rows of 0 or less end the dialog earlier.
void EndGeneratorPopup(const TGeneratorKind& kind, TGeneratorRun& run, TPopupList& list) {
  run.firstModeRow = std::max(int(kind.modeRowFlags & 0x3F), 1);
  run.modeRows = 0;
  while (CombineModeOfMenuRow(kind.modeRowFlags, run.modeRows) >= 0) ++run.modeRows;
  run.activeRow = run.firstModeRow + run.modeRows;
  run.okRow = std::string(kind.helpKey) == "NO" ? 0 : run.activeRow + 1;
  AddCombineModeMenuRows(list, kind.modeRowFlags, run.mode, !run.editing, true, kind.helpKey);
}

// The link z is read before the write replaces the store's records; with an empty store it stays
// 0.
bool StoreGeneratorCentreObject(float x, float y) {
  std::vector<TVectorRecord> first;
  float z = 0;
  if (ReadVectorRecords(kVectorStoreName, 1, first) && !first.empty()) z = first[0].z;
  const TVectorRecord object[2] = {{kRecContourStart, x, y, z}, {kRecLinePoint, x, y, 0}};
  return WriteVectorRecords(kVectorStoreName, object, 2, false);
}

bool ReadStoreStraightAxis(double least, bool whole, TPointRecord& a, TPointRecord& b) {
  std::vector<TVectorRecord> line;
  // Asking for three records when whole is set exposes a third one through the size test;
  // otherwise two are read and whatever follows is ignored.
  if (!ReadVectorRecords(kVectorStoreName, whole ? 3 : 2, line) || line.size() != 2) return false;
  const uint8_t first = line[0].type, second = line[1].type;
  if (!(IsContourStartType(first) || IsLineOr3DPointType(first)) || !IsLineOr3DPointType(second)) return false;
  a = TPointRecord{kRecLinePoint, line[0].x, line[0].y};
  b = TPointRecord{kRecLinePoint, line[1].x, line[1].y};
  return std::hypot(double(b.x) - a.x, double(b.y) - a.y) >= least;
}

void KeepEditedGeneratorObject(const TGeneratorRun& run, bool kept) {
  std::vector<TVectorRecord> first;
  if (kept && run.editing && ReadVectorRecords(kVectorStoreName, 1, first) && !first.empty())
    WriteVectorStoreIntoListFile(first[0].z);
}

int RunGeneratorPopup(TPopupList& list) {
  ShowPopupMenu(list);
  return list.result;
}

bool ActOnGeneratorModeRow(const TGeneratorKind& kind, TGeneratorRun& run, int row) {
  if (row == run.activeRow) {
    // Mode 4 becomes 4 - 128 = -124, stored as 132; the next choice gives 132 - 128 = 4 again.
    run.mode = uint8_t(run.mode - kRelInactive);  // a byte: sets a clear bit 7, clears a set one
    return true;
  }
  if (row < run.firstModeRow || row >= run.firstModeRow + run.modeRows) return false;
  const int mode = CombineModeOfMenuRow(kind.modeRowFlags, row - run.firstModeRow);
  assert(mode >= 0);
  run.mode = uint8_t((run.mode & kRelInactive) | mode);  // a mode row leaves the operation's activity
  return true;
}

void CloseGeneratorPanel(TGeneratorRun& run) { ClosePopupFrame(run.panel); }

void PrepareGeneratorStore(const TGeneratorRun& run) {
  DeleteFileIfExists(kReliefSafetyCopyName);
  // Only a new operation is recoded: the store of an edited one already holds the chain taken from
  // the list.
  if (!run.editing) RecodeContourStarts(kVectorStoreName, 1);
}

void AfterGeneratorCompute() { RedrawFileView("", kReliefViewKind); }

// Copies a new operation's records out before emptying the store, so it must run last, after the
// record has been written to the chain. Without stored the contours return to the scratch store
// and stay available for another try.
void FinishReliefGenerator(const TGeneratorRun& run, bool stored) {
  if (run.editing) {
    DrawVectorFile(kVectorStoreName, kCopyMode, kListObjectColour, 0);
  } else {
    if (stored) CopyOrAppendRecordFile(kVectorStoreName, OperationListFile, kCopyDraw, kListObjectColour);
    else CopyOrAppendRecordFile(kVectorStoreName, kScratchStoreName, kCopyDraw, kParkedContourColour);
    CheckReliefHeightRange();
  }
  ClearVectorStore();
}

void ReplayGeneratorOperation(int32_t n, uint8_t mode, const std::function<void()>& compute,
                              const std::function<void()>& prepare) {
  if (mode & kRelInactive) return;
  if (prepare) prepare();
  // A non-zero result means the kept copy was merged, so neither the store nor the computation is
  // needed.
  if (CombineOperationReliefIntoWork(n, TReliefCombineMode(mode)) != 0) return;
  DeleteFileIfExists(kReliefSafetyCopyName);  // only a copy computed here becomes the operation's
  // A computed operation finds the relief file current, and its merge goes
  // to the file; the recompute holds the relief again after it.
  const bool held = ReliefHeldInMemory();
  ReleaseReliefFromMemory();
  // After a failed release the relief file may not be current, so nothing is computed on it.
  if (ErrorCode != 0) return;
  PutReplayedContoursIntoStore();
  compute();
  StoreObjectReliefCopy(n);
  if (held && ErrorCode == 0) HoldReliefInMemory();
}

// --- the recompute's contours -----------------------------------------------------------------------

namespace {

// What the replay handed over for the recompute of one operation.
struct TReplayedRecords {
  std::vector<TVectorRecord> contours, operation;
  // The flags are separate from the vectors, so an operation handed over with no contours still
  // counts as handed and overwrites the store.
  bool contoursHeld = false, operationHeld = false;
} gReplayed;

}  // namespace

void HandReplayedContours(std::vector<TVectorRecord>& records, std::vector<TVectorRecord>* whole) {
  // Swapping takes the records without copying them; the clear then drops the previous operation's
  // records that came back in exchange.
  gReplayed.contours.swap(records);
  records.clear();
  gReplayed.contoursHeld = true;
  gReplayed.operation.clear();
  gReplayed.operationHeld = whole != nullptr;
  if (whole != nullptr) {
    gReplayed.operation.swap(*whole);
    whole->clear();
  }
}

// Leaves operationHeld set, so it can be repeated until the records are dropped or replaced. It
// overwrites the store, so a kind needing all its records calls it after the contours were put
// there.
bool PutReplayedOperationIntoStore() {
  if (!gReplayed.operationHeld) return false;
  return WriteVectorRecords(kVectorStoreName, gReplayed.operation.data(), gReplayed.operation.size(), false);
}

void PutReplayedContoursIntoStore() {
  if (!gReplayed.contoursHeld) return;
  // Cleared before writing, so a second call does not overwrite what a replay routine has since
  // put into the store.
  gReplayed.contoursHeld = false;
  WriteVectorRecords(kVectorStoreName, gReplayed.contours.data(), gReplayed.contours.size(), false);
}

void DropReplayedContours() {
  gReplayed.contoursHeld = false;
  gReplayed.contours.clear();
  gReplayed.operationHeld = false;
  gReplayed.operation.clear();
}

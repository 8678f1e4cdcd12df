// The frame every relief generator entry follows, so that a kind supplies
// only its own rows, its OK check, its computation and its record.
//
// An entry is called with a non-zero argument for a new operation (the
// relief command loop) and with 0 to edit the operation whose chain a list
// command has put into the vector store "VekAR1.TMP" (the edit dispatcher).
// The steps:
//   begin    new: a current relief (message 3178), the user marks contours
//            of "VekArZw.TMP", which move into the store (none: nothing
//            more happens); both: the store's selection state must be the
//            kind's (message 1289 in an error box, the store handed back);
//   values   the stored record (editing an object with a number) or the
//            kind's defaults, which also clear the start's object number
//            (ZeroFirstRecordZ) so that the chain gets a fresh one;
//   panel    kinds with a profile curve: the side panel with its preview;
//   dialog   a popup at the right edge of the drawing area: the kind's rows
//            from row 1, the combination-mode rows, the active row (bit 7
//            of the mode, toggled by subtracting 128) and the OK row; rows
//            are acted on until Esc (cancel) or an OK the kind accepts;
//   store    OK: a new operation's contours joined into one chain and
//            computed, then the record written (which numbers the chain
//            and makes the fresh safety copy its relief copy; editing
//            writes the record only, so its copy is dropped); a new
//            operation accepted inactive is stored without computing, as
//            the replay treats it (its mode byte, 128 and more, would
//            merge as the minimum with clearing);
//   finish   editing: the store (a copy of the list object) drawn in the
//            list colour and emptied, the list untouched; new: the chain
//            appended to the operation list file (colour 13) after OK, the
//            contours back into "VekArZw.TMP" (colour 11) otherwise; then
//            the height range is checked. The store ends empty.
// A safety copy "ROSICH.TMR" left by earlier work is deleted before a kind
// computes or writes its record, so an operation never takes a copy that
// is not its own.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "model/property_store.h"
#include "model/vector_records.h"
#include "relief/core/relief_generator_support.h"
#include "relief/core/relief_work_buffer.h"
#include "relief/operations/profile_curve_editor.h"
#include "ui/panels.h"
#include "ui/popup_list.h"

// Pixels below the top of the graphic area where the generator popups stand:
// below the side panel of a profile preview, or right under the top.
constexpr int16_t kGeneratorPopupBelowPanel = 160;
constexpr int16_t kGeneratorPopupTop = 32;
// The colour 13 the list is drawn in is kListObjectColour (operation_list.h).
constexpr int16_t kMsgNoCurrentRelief = 3178;
constexpr int16_t kMsgWrongSelection = 1289;
constexpr int16_t kMsgNoProfileChosen = 2693;

// A kind that takes contours of every kind.
constexpr uint8_t kAnyContourState = 0;

// What a kind states once.
struct TGeneratorKind {
  int16_t titleMessage;   // the popup's title
  const char* helpKey;    // picture and help key of the OK row; "NO": no OK row
  uint16_t modeRowFlags;  // first mode row (low 6 bits) and optional rows (64, 128, 256)
  uint8_t classifyMode;   // ClassifyContoursInFile mode of the state check
  uint8_t requiredState;  // kClassClosed, kClassSinglePoint, kClassOpen or kAnyContourState
  bool profilePanel;      // the side panel with the profile preview
  int16_t popupTop;       // kGeneratorPopupBelowPanel or kGeneratorPopupTop
};

// How a kind's OK row ends.
enum class TGeneratorOk : uint8_t {
  kAccept,  // the dialog ends; the operation is stored
  kStay,    // the dialog goes on (the kind said why)
  kCancel,  // the dialog ends as cancelled
};

// One run of an entry.
struct TGeneratorRun {
  bool editing = false;
  int32_t objectNumber = 0;           // of the store's contours (ClassifyContoursInFile)
  uint8_t mode = kRelAdd;             // combination mode, bit 7 inactive
  std::string profileName;            // resolved; kinds with a profile curve
  TPopupFrame panel{};                // the side panel while it is open
  TPreviewBox preview;                // its preview box
  int firstModeRow = 0;               // rows of the popup shown last (1-based)
  int modeRows = 0;
  int activeRow = 0;
  int okRow = 0;                      // 0: none
};

// The steps a kind supplies for its record type.
template <typename TRecord>
struct TGeneratorSteps {
  // The stored record of run.objectNumber (stored) or the defaults; sets
  // run.mode (and run.profileName) from it.
  void (*initialValues)(TGeneratorRun& run, TRecord& record, bool stored);
  // The kind's own rows from row 1 on.
  void (*fillRows)(const TGeneratorRun& run, const TRecord& record, TPopupList& list);
  // One of the kind's own rows was chosen.
  void (*actOnRow)(TGeneratorRun& run, TRecord& record, int row);
  TGeneratorOk (*checkOk)(TGeneratorRun& run, TRecord& record);
  // A new operation after OK: computes it from the joined chain in the store.
  void (*compute)(TGeneratorRun& run, TRecord& record);
  // After OK: the record of the chain in the store; false when it was not written.
  bool (*writeRecord)(TGeneratorRun& run, TRecord& record);
  // The hooks of kinds that need more; null: none.
  // begin: the store's contours beyond the state check; false refuses them
  // as the state check does (message 1289, nothing stored).
  bool (*acceptsSelection)(const TGeneratorRun& run) = nullptr;
  // After the values and the panel: what stands around the dialog.
  void (*openDialog)(TGeneratorRun& run, TRecord& record, bool stored) = nullptr;
  // The kind each popup is built for, where a row of the record changes it.
  const TGeneratorKind& (*popupKind)(const TRecord& record) = nullptr;
  // After the dialog and the panel closed: what stood around the dialog taken away.
  void (*closeDialog)(TGeneratorRun& run, TRecord& record) = nullptr;
  // After OK, before compute and record: the values as they are kept.
  void (*beforeStore)(TGeneratorRun& run, TRecord& record) = nullptr;
  // After the record, before the store is finished; kept tells whether it was written.
  void (*afterStore)(TGeneratorRun& run, TRecord& record, bool kept) = nullptr;
  // Esc in the dialog: true ends it as cancelled, false shows it again;
  // null: Esc always cancels.
  bool (*confirmCancel)(TGeneratorRun& run, TRecord& record) = nullptr;
  // A new operation, after the selection was accepted: a second selection;
  // false ends the entry as cancelled (the first selection handed back,
  // no message).
  bool (*secondSelection)(TGeneratorRun& run) = nullptr;
};

// --- helpers of the kinds' steps -------------------------------------------------------------------
// The OK check of a kind that takes every OK.
template <typename TRecord>
TGeneratorOk AcceptGeneratorOk(TGeneratorRun&, TRecord&) {
  return TGeneratorOk::kAccept;
}
// A kind's parameters as it computes and records them: the dialog's, with
// the run's combination mode.
template <typename TParams>
TParams ParamsOfRun(const TGeneratorRun& run, TParams params) {
  params.mode = run.mode;
  return params;
}
// ParamsOfRun of a kind with a profile curve as its record keeps them: the
// run's curve, named without the project folder.
template <typename TParams>
TParams ParamsOfRunWithProfile(const TGeneratorRun& run, TParams params) {
  params.profileName = run.profileName;
  StripProjectFolder(params.profileName, kPropertyLineMax);
  return ParamsOfRun(run, std::move(params));
}

// --- helpers of the kinds' rows --------------------------------------------------------------------
// The colour states of a kind's own rows: one that applies, and one that
// does not apply to the current settings (the other text colour; it stays
// selectable).
constexpr uint8_t kGeneratorRowState = 17;
constexpr uint8_t kGeneratorRowDimmed = 19;
// A kind's own row (1-based) with its caption and picture.
void SetGeneratorRow(TPopupList& list, int row, const std::string& caption, const char* picture);
// The text row of the popup row, for the value popup a row opens.
int GeneratorRowTextRow(const TGeneratorKind& kind, int row);
// The profile row: the curve chooser and editor of the profile kind, shown
// in the side panel; a curve file that exists when it ends becomes
// run.profileName (a cancel leaves the name).
void ChooseGeneratorProfile(TGeneratorRun& run, int profileKind);
// The OK check of a kind with profile curves: chosen as the caller judged it
// (true), or false after message 2693 (the dialog stays).
bool RequireProfileChosen(bool chosen);
// RequireProfileChosen of the run's one profile curve: chosen when it is named.
bool RequireGeneratorProfile(const TGeneratorRun& run);

// --- the steps ----------------------------------------------------------------------------------
// begin: false when the entry ends here (the store is then finished).
bool BeginReliefGenerator(const TGeneratorKind& kind, uint8_t entryMode, TGeneratorRun& run);
// values: the frame's part after the kind's (defaults: a fresh object number).
void AfterGeneratorValues(bool stored);
void OpenGeneratorPanel(const TGeneratorKind& kind, TGeneratorRun& run);
// The popup before the kind's rows (placed, titled) and after them (mode,
// active and OK rows).
void BeginGeneratorPopup(const TGeneratorKind& kind, TPopupList& list);
void EndGeneratorPopup(const TGeneratorKind& kind, TGeneratorRun& run, TPopupList& list);
// Runs the popup: the row chosen, 0 for Esc.
int RunGeneratorPopup(TPopupList& list);
// A mode or active row: acted on, true; any other row false.
bool ActOnGeneratorModeRow(const TGeneratorKind& kind, TGeneratorRun& run, int row);
void CloseGeneratorPanel(TGeneratorRun& run);
// store: a stale safety copy deleted, and a new operation's contours joined
// into one chain; after a computation the relief view redrawn.
void PrepareGeneratorStore(const TGeneratorRun& run);
void AfterGeneratorCompute();
// finish: stored tells whether the record was written.
void FinishReliefGenerator(const TGeneratorRun& run, bool stored);
// begin refused by a kind's own selection check: message 1289 in an error
// box, the store handed back.
void RefuseGeneratorSelection(const TGeneratorRun& run);

// The kind's popup until Esc (false) or an OK that ok() accepts (true):
// build(list) fills the popup afresh each round, the mode and active rows
// are acted on here, every other row goes to act(row).
template <typename TBuild, typename TAct, typename TOk>
bool RunGeneratorRows(const TGeneratorKind& kind, TGeneratorRun& run, TBuild build, TAct act, TOk ok) {
  for (;;) {
    TPopupList list;
    build(list);
    const int row = RunGeneratorPopup(list);
    if (row <= 0) return false;
    if (ActOnGeneratorModeRow(kind, run, row)) continue;
    if (row != run.okRow) {
      act(row);
      continue;
    }
    if (ok()) return true;
  }
}

// --- operations at one point ---------------------------------------------------------------------
// The point object into the store: its start keeps the z of the store's
// first record (the object link), then a point at (x, y).
bool StoreGeneratorCentreObject(float x, float y);
// The straight axis of a kind along one line: the first two records of the
// store, a start or point and a line or 3D point, at least least apart;
// whole: the store holds nothing else. False for anything else: an arc or
// curve (x and y a radius, an angle or a control point) is no axis.
bool ReadStoreStraightAxis(double least, bool whole, TPointRecord& a, TPointRecord& b);
// An edited operation kept: the store back into the operation list file
// under the object link of its first record.
void KeepEditedGeneratorObject(const TGeneratorRun& run, bool kept);

// The popup a run shows, as the dialog builds it.
template <typename TRecord>
void BuildGeneratorPopup(const TGeneratorKind& kind, const TGeneratorSteps<TRecord>& steps, TGeneratorRun& run,
                         const TRecord& record, TPopupList& list) {
  BeginGeneratorPopup(kind, list);
  steps.fillRows(run, record, list);
  EndGeneratorPopup(kind, run, list);
}

// The whole entry; record holds what initialValues starts from.
template <typename TRecord>
void RunReliefGenerator(const TGeneratorKind& kind, const TGeneratorSteps<TRecord>& steps, uint8_t entryMode,
                        TRecord record = TRecord{}) {
  TGeneratorRun run;
  if (!BeginReliefGenerator(kind, entryMode, run)) return;
  if (steps.acceptsSelection != nullptr && !steps.acceptsSelection(run)) {
    RefuseGeneratorSelection(run);
    return;
  }
  if (!run.editing && steps.secondSelection != nullptr && !steps.secondSelection(run)) {
    FinishReliefGenerator(run, false);
    return;
  }
  const bool stored = run.editing && run.objectNumber > 0;
  steps.initialValues(run, record, stored);
  AfterGeneratorValues(stored);
  OpenGeneratorPanel(kind, run);
  if (steps.openDialog != nullptr) steps.openDialog(run, record, stored);
  bool accepted = false;
  for (;;) {
    const TGeneratorKind& shown = steps.popupKind != nullptr ? steps.popupKind(record) : kind;
    TPopupList list;
    BuildGeneratorPopup(shown, steps, run, record, list);
    const int row = RunGeneratorPopup(list);
    if (row <= 0) {
      if (steps.confirmCancel == nullptr || steps.confirmCancel(run, record)) break;
      continue;
    }
    if (ActOnGeneratorModeRow(shown, run, row)) continue;
    if (row != run.okRow) {
      steps.actOnRow(run, record, row);
      continue;
    }
    const TGeneratorOk verdict = steps.checkOk(run, record);
    if (verdict == TGeneratorOk::kStay) continue;
    accepted = verdict == TGeneratorOk::kAccept;
    break;
  }
  CloseGeneratorPanel(run);
  if (steps.closeDialog != nullptr) steps.closeDialog(run, record);
  bool kept = false;
  if (accepted) {
    PrepareGeneratorStore(run);
    if (steps.beforeStore != nullptr) steps.beforeStore(run, record);
    if (!run.editing && (run.mode & kRelInactive) == 0) {
      steps.compute(run, record);
      AfterGeneratorCompute();
    }
    kept = steps.writeRecord(run, record);
  }
  if (steps.afterStore != nullptr) steps.afterStore(run, record, kept);
  FinishReliefGenerator(run, kept);
}

// The replay of operation n: nothing for an inactive one; prepare (when
// given) runs first; a stored relief copy of the operation is combined
// into the work relief instead of computing; otherwise a stale safety copy
// is deleted, the operation's contours go into the store
// (PutReplayedContoursIntoStore), compute runs and its safety copy becomes
// the operation's.
void ReplayGeneratorOperation(int32_t n, uint8_t mode, const std::function<void()>& compute,
                              const std::function<void()>& prepare = {});

// --- the recompute's contours -----------------------------------------------------------------------
// The recompute hands each operation its contours in memory: most
// operations merge their kept copy and never read them, and the store file
// written for each would cost more than a small relief's merge. The store
// "VekAR1.TMP" gets them when a replay routine calls
// PutReplayedContoursIntoStore, which ReplayGeneratorOperation does before
// it computes; a routine that reads the store otherwise calls it first.
// Outside a recompute nothing is held and the call does nothing.
// The store gets the contour records only, as the list's fetch passes over
// other types; whole, when handed, is every record of the operation, for a
// kind that keeps more behind its contours (PutReplayedOperationIntoStore).
void HandReplayedContours(std::vector<TVectorRecord>& records,  // taken (records and whole left empty)
                          std::vector<TVectorRecord>* whole = nullptr);
void PutReplayedContoursIntoStore();  // at most once per hand
// Every record of the operation into the store; false, the store as it
// was, when none was handed.
bool PutReplayedOperationIntoStore();
void DropReplayedContours();  // the operation's replay is over

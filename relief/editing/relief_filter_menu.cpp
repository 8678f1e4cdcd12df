// The relief filter menu and its entries.
#include "relief/editing/relief_filter_menu.h"

#include <cmath>
#include <string>

#include "frame/file_helpers.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/quiet_files.h"
#include "model/layer_files.h"
#include "relief/core/current_relief.h"
#include "relief/core/relief_files.h"
#include "relief/core/relief_row_filters.h"
#include "relief/editing/relief_correction_filter.h"
#include "relief/editing/relief_picking.h"
#include "relief/editing/relief_smoothing.h"
#include "ui/common_dialogs.h"
#include "ui/help_texts.h"
#include "ui/input_form.h"
#include "ui/panels.h"
#include "ui/popup_list.h"
#include "ui/spin_value.h"
#include "view/character_cells.h"
#include "view/redraw.h"

namespace {

// Offers the relief filters in a popup and runs the chosen one by its position in the list. Most
// entries follow one path: ask for a value if needed, move the current relief to the backup,
// filter from the backup into the current name, put the backup back if no result was written, and
// redraw. Questions and range checks come before the move, so a cancelled or refused entry leaves
// the files alone. FloatReliefMode selects the 32-bit or the 16-bit form of a filter, and
// QuietFileError is shared with the file routines and cleared before each run.
constexpr int16_t kMsgFilterTitle = 1347, kMsgFilterHelpA = 2460, kMsgFilterHelpB = 2461, kMsgFilterHelpC = 2462,
                  kMsgFilterSmoothHigh = 1047, kMsgFilterCorrection = 1976,
                  kMsgSpikeTitle = 470, kMsgSpikeCaption = 472, kMsgCellsChanged = 476,
                  kMsgSpikeThresholdRange = 5107, kMsgBallFilterTooSmall = 5065;
constexpr uint8_t kFilterReliefView = 7;
constexpr uint8_t kFilterEntryStyle = 18, kFilterHelpStyle = 34, kFilterPanelStyle = 3;
constexpr int kFilterHelpTopic = 1741;
constexpr int kFilterSpinRow = 6;
constexpr uint16_t kChangedCountPauseMs = 500;

void FilterRedraw() { RedrawFileView("", kFilterReliefView); }

// The filter wrote nothing: the relief comes back from the backup.
void KeepReliefAfterFilter() {
  // Must run after the filter and before the redraw, and only when this command itself has moved
  // the relief, since the backup would otherwise belong to an earlier command.
  if (!IsReliefFileNonEmpty(GetCurrentReliefFileName()))
    RenameFileReplacing(GetCurrentReliefBackupName(), GetCurrentReliefFileName());
}

}  // namespace

// The diameter is 10 x value + 2 steps: value 25 with a step of 0.1 gives 252 x 0.1 / 2 = 12.6.
// The added 2 keeps the radius above one step even for small values.
float BallFilterRadius(float value, float stepX) { return (10 * value + 2) * stepX / 2; }
// Here the value counts steps directly: value 10 with a step of 0.1 gives 12 x 0.1 / 2 = 0.6.
float ToolOffsetRadius(float value, float stepX) { return (value + 2) * stepX / 2; }

// The pause holds up the program, so callers show the count before FilterRedraw and the user can
// read it before the view is drawn again.
void ShowChangedCellCount(int32_t n) {
  const std::string text = FormatRealText(0, 0, float(n)) + " " + GetMessageLine(kMsgCellsChanged);
  DrawCellButton(1, 2, text, false, 274, 261);
  DelayMs(kChangedCountPauseMs);
}

void RunReliefSpikeFilter() {
  const std::string captions[4] = {GetMessageLine(kMsgSpikeCaption), "", "", ""};
  float values[4] = {0.1f, 0, 0, 0};
  uint8_t code = 0;
  EditFourValues(GetMessageLine(kMsgSpikeTitle), 1, captions, values, code);
  const float t = values[0];
  // Code 3 is the cancelled form; it is tested before the range, so cancelling brings no message
  // about the threshold.
  if (code == 3) return;
  // A threshold the filter does not take leaves the relief as it was, and says so.
  if (!(t >= kSpikeThresholdMin && t <= kSpikeThresholdMax)) {
    // The range test is written as a negated "inside", so a NaN, which fails both comparisons,
    // also ends here.
    ShowMessageNumber(kMsgSpikeThresholdRange);
    return;
  }
  // From here on the relief exists only under the backup name until the filter has written its
  // result.
  if (!MoveCurrentReliefToBackup()) return;
  const std::string backup = GetCurrentReliefBackupName(), current = GetCurrentReliefFileName();
  int32_t changed = 0;
  // Cleared because the float row writer records a short write only when no error is pending; an
  // old error would hide a new one.
  QuietFileError = 0;
  if (FloatReliefMode) {
    FilterReliefSpikes32(backup, current, t, changed);
  } else {
    // The 16-bit form takes the count before the threshold, the 32-bit form the other way round.
    FilterReliefSpikes16(backup, current, changed, t);
    // Levelling a spike can remove the highest or lowest cell, so the height range is worked out
    // again from the new file.
    UpdateReliefFileHeightRange(current);
  }
  KeepReliefAfterFilter();
  ShowChangedCellCount(changed);
  FilterRedraw();
}

// The same course as the spike filter but without a form, so there is no way to cancel once the
// entry is chosen.
void RunReliefMedianFilter() {
  if (!MoveCurrentReliefToBackup()) return;
  const std::string backup = GetCurrentReliefBackupName(), current = GetCurrentReliefFileName();
  int32_t changed = 0;
  QuietFileError = 0;
  if (FloatReliefMode) {
    FilterReliefMedian32(backup, current, changed);
  } else {
    FilterReliefMedian16(backup, current, changed);
    UpdateReliefFileHeightRange(current);
  }
  KeepReliefAfterFilter();
  ShowChangedCellCount(changed);
  FilterRedraw();
}

// The size is the kernel's, 5 or 7 from the menu. No count of changed cells is shown.
void RunReliefSmoothing(int size) {
  if (!MoveCurrentReliefToBackup()) return;
  QuietFileError = 0;
  if (FloatReliefMode) SmoothReliefFile32(GetCurrentReliefBackupName(), GetCurrentReliefFileName(), size);
  else SmoothReliefFile16(GetCurrentReliefBackupName(), GetCurrentReliefFileName(), size);
  KeepReliefAfterFilter();
  FilterRedraw();
}

void RunReliefDoubling() {
  if (!MoveCurrentReliefToBackup()) return;
  // Done only once the move has succeeded, so that a failed backup does not cost the object
  // copies.
  DeleteObjectReliefCopies();
  QuietFileError = 0;
  DoubleAndSmoothReliefFile(GetCurrentReliefBackupName(), GetCurrentReliefFileName(), 7);
  KeepReliefAfterFilter();
  FilterRedraw();
}

// With redraw false the view is left as it is, and the caller has to refresh it.
void ApplyReliefBallFilter(bool redraw, float radius) {
  if (!MoveCurrentReliefToBackup()) return;
  const std::string backup = GetCurrentReliefBackupName(), current = GetCurrentReliefFileName();
  QuietFileError = 0;
  if (FloatReliefMode) {
    FilterReliefBall32(backup, current, radius);
  } else {
    FilterReliefBall16(backup, current, radius);
    UpdateReliefFileHeightRange(current);
  }
  KeepReliefAfterFilter();
  if (redraw) FilterRedraw();
}

void RunReliefBallFilter() {
  TReliefHeader h{};
  ReadCurrentReliefHeader(h);
  // The filter changes a cell from its neighbours on both sides: a relief
  // without an inner cell would come back as it was.
  if (h.rows < kBallFilterMinimumRows || h.cellsPerRow < kBallFilterMinimumRows) {
    ShowMessageNumber(kMsgBallFilterTooSmall);
    return;
  }
  float v = 25;
  uint8_t code = 0;
  AskSpinValue("1%..100%", kFilterSpinRow, v, 1, 100, 2, code);
  if (code == 3) return;
  ApplyReliefBallFilter(true, BallFilterRadius(v, h.stepX));
}

void RunReliefToolOffset() {
  // The menu makes the same check, but this method can also be called directly.
  if (!IsReliefFileNonEmpty(CurrentReliefName)) {
    ShowTitledMessage(GetMessageText(3178, -39));
    return;
  }
  float v = 10;
  uint8_t code = 0;
  AskSpinValue("1%..100%", kFilterSpinRow, v, 1, 100, 2, code);
  if (code == 3) return;
  TReliefHeader h{};
  ReadCurrentReliefHeader(h);
  // The backup is not moved here and KeepReliefAfterFilter is not called, so this entry does not
  // follow the pattern of the other filters in this group.
  ApplyReliefToolOffset(2, ToolOffsetRadius(v, h.stepX));
  FilterRedraw();
}

// The numbers are the positions in kFilterEntries counted from 1; moving an entry there needs the
// same move here.
void ApplyReliefFilter(int n) {
  switch (n) {
    case 1: RunReliefSpikeFilter(); break;
    case 2: RunReliefMedianFilter(); break;
    case 3: RunReliefSmoothing(5); break;
    case 4: RunReliefSmoothing(7); break;
    case 5: RunReliefDoubling(); break;
    case 6: RunReliefBallFilter(); break;
    case 7: RunReliefToolOffset(); break;
    case 8: RunReliefCorrectionFilter(); break;
    case 9:
      ShowArrowCursor();
      ShowHelpTopic(kFilterHelpTopic);
      break;
    default: break;
  }
}

void ShowReliefFilterMenu() {
  if (!IsReliefFileNonEmpty(CurrentReliefName)) {
    ShowTitledMessage(GetMessageText(3178, -39));
    return;
  }
  static constexpr TPopupEntry kFilterEntries[] = {{1348, "BAHNGLAE"},   {1349, "BAHNGLAE"},   {1350, "RelFiltern"},
                                                   {1350, "RelFiltern"}, {2435, "RelFiltern"}, {1971, "RelFiltern"},
                                                   {1976, "RelFiltern"}, {1976, "STL3DSystems"}, {1154, "HILFE_W"}};
  const std::string help[kPopupHelpLines] = {GetMessageLine(kMsgFilterHelpA), GetMessageLine(kMsgFilterHelpB),
                                             GetMessageLine(kMsgFilterHelpC)};
  TPopupList list;
  OpenReliefMenuAtMouse(list, kMsgFilterTitle);
  list.panelStyle = kFilterPanelStyle;
  list.helpLines = help;
  SetPopupEntries(list, kFilterEntries);
  // Entries 3 and 4 share message 1350, as do 7 and 8 message 1976, so the captions are completed
  // after SetPopupEntries has filled them; setting them earlier would let the table overwrite
  // them.
  list.captions[3] = GetMessageText(1350, -39) + " " + GetMessageText(kMsgFilterSmoothHigh, -39);
  list.captions[6] = GetMessageText(kMsgFilterCorrection, -39) + " 1";
  list.captions[7] = GetMessageText(kMsgFilterCorrection, -39) + " 2";
  for (int i = 0; i < 8; ++i) list.states[i] = kFilterEntryStyle;
  list.states[8] = kFilterHelpStyle;
  ShowPopupMenu(list);
  // A menu left without a choice gives a number that no case takes, so nothing happens.
  ApplyReliefFilter(list.result);
}

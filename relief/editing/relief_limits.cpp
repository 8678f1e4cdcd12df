// The relief limits menu, the level cuts and the box cut-out.
#include "relief/editing/relief_limits.h"

#include <cmath>
#include <string>

#include "frame/checked_files.h"
#include "frame/file_helpers.h"
#include "frame/quiet_files.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/program_state.h"
#include "model/layer_files.h"
#include "relief/core/current_relief.h"
#include "relief/core/relief_files.h"
#include "relief/core/relief_pictures.h"
#include "relief/core/relief_transforms.h"
#include "relief/editing/relief_border.h"
#include "relief/editing/relief_picking.h"
#include "relief/editing/relief_slicing.h"
#include "ui/popup_list.h"
#include "ui/prompt_strip.h"
#include "view/redraw.h"

namespace {

constexpr int16_t kMsgLimitsTitle = 8621, kMsgLimitsHelpA = 2186, kMsgLimitsHelpB = 2187;
constexpr int16_t kMsgCutOutNotWritten = 5023;
constexpr uint8_t kLimitsReliefView = 7;
constexpr uint8_t kLimitLowerBit = 1, kLimitInPlaceBit = 2;
constexpr const char* kLimitsScratchName = "RELAR2.TMR";

// Heights in mm as the limit dialogs show them: with the Z origin while the
// relief Z-zero flag is set.
double LimitsOffset(const TReliefHeader& h) { return ReliefZeroFlag != 0 ? double(h.originZ) : 0.0; }

// The journal line carries the number of the running command, then the time of day and the text.
void LimitsJournal(const char* text) {
  std::string time;
  FormatTimeOfDay(time);
  WriteJournalLine(uint16_t(CommandWord), time + " " + text);
}

}  // namespace

// Both ways read one file and write another, so the source is whole until the copy has succeeded.
// In place, the relief becomes the undo copy and the cut is written under the current name;
// otherwise the cut goes to the scratch file and then takes the relief's place.
void CutReliefHeightWindow(int16_t from, int16_t to, uint8_t mode) {
  // A cut stopped with Esc or by a short read or write would leave a relief
  // cut off after its last whole row: the relief from before stays instead.
  if ((mode & kLimitInPlaceBit) != 0) {
    // If the relief cannot be moved aside there is no source to copy from, so nothing is cut and
    // nothing is redrawn.
    if (!MoveCurrentReliefToBackup()) return;
    if (!CopyReliefHeightWindow(GetCurrentReliefBackupName(), CurrentReliefName, from, to, false))
      RenameFileReplacing(GetCurrentReliefBackupName(), GetCurrentReliefFileName());
  } else if (CopyReliefHeightWindow(CurrentReliefName, kLimitsScratchName, from, to, true)) {
    // Renamed only after a complete copy, so up to this point the current relief has not been
    // touched.
    RenameFileReplacing(kLimitsScratchName, CurrentReliefName);
  } else {
    EraseFileQuiet(kLimitsScratchName);
  }
  RedrawFileView("", kLimitsReliefView);
}

// Turns a picked cell into a level in mm, lets the dialog change it and turns the result back into
// a cell value for CutReliefHeightWindow. A pick that is given up leaves the relief as it is.
void ApplyPickedReliefLimit(uint8_t mode) {
  int32_t value = 0, colour = 0;
  if (!PickReliefCell(value, colour, ReliefZeroFlag != 0)) return;
  TReliefHeader h{};
  ReadCurrentReliefHeader(h);
  const double offset = LimitsOffset(h);
  // For a cell of 500 with steps of 0.01 mm and no offset the dialog starts at 5.01.
  float level = float((double(value) + 1) * h.zUnit + offset);
  const float lowest = float(h.lowestCell * double(h.zUnit) + offset);
  const float highest = float(h.highestCell * double(h.zUnit) + offset);
  uint8_t code = 0;
  EditReliefCutLevel(level, h, code, highest, lowest);
  // Code 3 leaves without a cut; the relief is only drawn again.
  if (code == 3) {
    DrawCurrentRelief();
    return;
  }
  // Takes off the same offset that was added above, so the flag does not alter the cut: 5.01 mm at
  // 0.01 mm a step gives 501 again.
  const double cell = std::nearbyint((double(level) - offset) / h.zUnit);
  // The limit is needed even without any change in the dialog: a pick on the highest cell starts
  // one step above it. It also comes before the cast, so the value fits 16 bits.
  const int16_t at = int16_t(std::fmin(std::fmax(cell, double(h.lowestCell)), double(h.highestCell)));
  // An upper limit keeps the heights from the lowest cell to the level, a lower limit those from
  // the level to the highest cell.
  if ((mode & kLimitLowerBit) == 0)
    CutReliefHeightWindow(h.lowestCell, at, mode);
  else
    CutReliefHeightWindow(at, h.highestCell, mode);
  DrawPanelBackground();
}

void ExtractReliefRectangle() {
  int32_t box[4] = {0, 0, 0, 0};
  // The box is picked before anything is deleted or renamed, so a cancelled pick leaves the relief
  // and its undo copy alone.
  if (!PickReliefCellBox(box)) return;
  DeleteObjectReliefCopies();
  if (!MoveCurrentReliefToBackup()) return;
  // The cut-out's ends are exclusive; the box holds its last column and row.
  if (CopyReliefSubArea(GetCurrentReliefBackupName(), CurrentReliefName, box[0], box[1], box[2] + 1, box[3] + 1, false,
                        true)) {
    RedrawFileView("", kLimitsReliefView);
    return;
  }
  // A cut-out that could not be written leaves the relief as it was, not
  // only in its undo copy, and says so.
  RenameFileReplacing(GetCurrentReliefBackupName(), GetCurrentReliefFileName());
  ShowMessageNumber(kMsgCutOutNotWritten);
  RedrawFileView("", kLimitsReliefView);
}

void EditReliefLimits() {
  if (!CurrentReliefExists()) {
    ShowMessageNumber(kMsgNoData);
    return;
  }
  static constexpr TPopupEntry kLimitsEntries[] = {
      {1211, "Auszug"}, {1212, "RandAdd"}, {1213, "GrenzeOben"}, {1214, "GrenzeUnten"}};
  const std::string help[kPopupHelpLines] = {GetMessageLine(kMsgLimitsHelpA), GetMessageLine(kMsgLimitsHelpB)};
  TPopupList list;
  InitPopupList(list);
  list.x = MouseX;
  list.y = int16_t(MouseY - kPopupLiftAboveMouse);
  list.title = GetMessageLine(kMsgLimitsTitle);
  list.helpLines = help;
  list.pictureName = "ReliefGrenzen";
  list.pictureWidth = 40;
  list.pictureHeight = 40;
  SetPopupEntries(list, kLimitsEntries);
  ShowPopupMenu(list);
  // The commands return no result, so a journal line says that the command was run, not that the
  // relief changed.
  switch (list.result) {
    case 1:
      ExtractReliefRectangle();
      LimitsJournal("Auszug XY");
      break;
    case 2:
      EditReliefBorder();
      LimitsJournal("Rand addieren");
      break;
    case 3:
      ApplyPickedReliefLimit(kLimitInPlaceBit);
      LimitsJournal("Grenze Oben");
      break;
    case 4:
      ApplyPickedReliefLimit(kLimitInPlaceBit | kLimitLowerBit);
      LimitsJournal("Grenze Unten");
      break;
    default: break;
  }
}

// Runs the level dialog without a pick and without a cut: the level starts at the highest cell,
// and what it ends at is dropped with the local variables.
void ShowReliefLevelDialog() {
  if (!CurrentReliefExists()) {
    ShowMessageNumber(kMsgNoData);
    return;
  }
  TReliefHeader h{};
  ReadCurrentReliefHeader(h);
  const double offset = LimitsOffset(h);
  const float lowest = float(h.lowestCell * double(h.zUnit) + offset);
  float level = float(h.highestCell * double(h.zUnit) + offset);
  uint8_t code = 0;
  EditReliefCutLevel(level, h, code, level, lowest);
  DrawCurrentRelief();
}

// The mirror and turn menu, the scale menu, the height-step rescale and the
// doubling of a relief file in place.
#include "relief/editing/relief_reshape_menus.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <vector>

#include "frame/file_helpers.h"
#include "frame/messages.h"
#include "frame/progress_bar.h"
#include "frame/quiet_files.h"
#include "frame/window_draw.h"
#include "model/layer_files.h"
#include "relief/core/current_relief.h"
#include "relief/core/new_relief.h"
#include "relief/core/relief_files.h"
#include "relief/core/relief_grid.h"
#include "relief/core/relief_row_stream.h"
#include "relief/core/relief_transforms.h"
#include "relief/editing/relief_picking.h"
#include "relief/editing/relief_smoothing.h"
#include "ui/common_dialogs.h"
#include "ui/help_texts.h"
#include "ui/input_form.h"
#include "ui/panels.h"
#include "ui/popup_list.h"
#include "view/character_cells.h"
#include "view/redraw.h"

namespace {

constexpr int16_t kMsgReshapeMirrorTitle = 1007, kMsgReshapeScaleTitle = 1346, kMsgReshapeScaleHelpA = 2184,
                  kMsgReshapeScaleHelpB = 2185, kMsgReshapeStepsTitle = 1344, kMsgReshapeStepsCaption = 1345,
                  kMsgReshapeTurn = 784, kMsgReshapeHelp = 1154, kMsgReshapeWriteFailed = 8;
constexpr uint8_t kReshapeReliefView = 7;
constexpr uint8_t kReshapeHelpStyle = 34;  // background style 2, text colour 2
constexpr uint8_t kReshapeMenuPanelStyle = 3;
constexpr int kReshapeMirrorHelpTopic = 1738;
constexpr float kReshapeMaxSteps = 65535.0f;

void ReshapeShowHelp(int topic) {
  ShowArrowCursor();
  ShowHelpTopic(topic);
}

}  // namespace

void ShowReliefMirrorRotateMenu() {
  if (!IsReliefFileNonEmpty(GetCurrentReliefFileName())) {
    ShowMessageNumber(kMsgNoData);
    return;
  }
  static constexpr TPopupEntry kMirrorEntries[] = {{785, "TeModZe"},  {786, "TeModMi"}, {1210, "SpiegelnZ"},
                                                   {2454, "SpiegelnZ"}};
  TPopupList list;
  OpenReliefMenuAtMouse(list, kMsgReshapeMirrorTitle);
  list.panelStyle = kReshapeMenuPanelStyle;
  SetPopupEntries(list, kMirrorEntries);
  const std::string turn = GetMessageText(kMsgReshapeTurn, -49);
  list.captions[4] = turn + " +90\xF8";
  list.names[4] = "drehep90";
  list.captions[5] = turn + " -90\xF8";
  list.names[5] = "drehem90";
  list.captions[6] = GetMessageText(kMsgReshapeHelp, -49);
  list.names[6] = "HILFE_W";
  list.states[6] = kReshapeHelpStyle;
  ShowPopupMenu(list);
  const std::string name = GetCurrentReliefFileName();
  switch (list.result) {
    case 1: TransformReliefFile(name, kMirrorX); break;
    case 2: TransformReliefFile(name, kMirrorY); break;
    case 3: TransformReliefFile(name, kMirrorZ); break;
    case 4: TransformReliefFile(name, kMirrorXAndZ); break;
    case 5: RotateCurrentRelief90(kTurnPlus90); break;
    case 6: RotateCurrentRelief90(kTurnMinus90); break;
    case 7: ReshapeShowHelp(kReshapeMirrorHelpTopic); break;
    default: break;
  }
}

void ShowReliefScaleMenu() {
  if (!IsReliefFileNonEmpty(GetCurrentReliefFileName())) {
    ShowMessageNumber(kMsgNoData);
    return;
  }
  static constexpr TPopupEntry kScaleEntries[] = {{1216, "SkalierProz"}, {1754, "VerzerrenXYZ"},
                                                  {1218, "Reduzieren"},  {2146, "Reduzieren"},
                                                  {1219, "Stufen"},      {1975, "AuflVerdopp"}};
  const std::string help[kPopupHelpLines] = {GetMessageLine(kMsgReshapeScaleHelpA),
                                             GetMessageLine(kMsgReshapeScaleHelpB)};
  TPopupList list;
  OpenReliefMenuAtMouse(list, kMsgReshapeScaleTitle);
  list.helpLines = help;
  list.pictureName = "ReliefSkalieren";
  list.pictureWidth = 50;
  list.pictureHeight = 40;
  SetPopupEntries(list, kScaleEntries);
  ShowPopupMenu(list);
  switch (list.result) {
    case 1: ResizeReliefByDialog('S'); break;
    case 2: ResizeReliefByDialog('M'); break;
    case 3: RunShrinkByPercent(); break;
    case 4: RunShrinkByCellSize(); break;
    case 5: EditReliefHeightSteps(); break;
    case 6: DoubleReliefFileResolution(GetCurrentReliefFileName()); break;
    default: break;
  }
}

void EditReliefHeightSteps() {
  TReliefHeader h{};
  ReadCurrentReliefHeader(h);
  const float count = float(int32_t(h.highestCell) - int32_t(h.lowestCell));
  TInputField fields[kInputFieldEntries];
  SetMessageField(fields[0], kMsgReshapeStepsCaption, 'S', count, 1.0f, kReshapeMaxSteps, 8, 0, "", 0, 0);
  const std::string title = GetMessageLine(kMsgReshapeStepsTitle) + " " + FormatRealText(0, 0, count);
  if (RunInputForm(title, fields, 1) == 3) return;
  const float value = TakenFieldValue(fields[0], count);
  RescaleReliefHeightSteps(int32_t(std::nearbyint(std::clamp(value, 1.0f, kReshapeMaxSteps))));
}

int16_t RescaledStepCell(int16_t cell, int32_t low, int32_t range, int32_t n) {
  assert(range > 0);
  if (cell == kNoHeightCell) return cell;
  const double scaled = std::nearbyint(double(int32_t(cell) - low) / double(range) * double(n));
  // A cell beyond the header's range (a stale header) stays within the new one.
  return SaturateCell(int32_t(std::clamp(double(low) + std::clamp(scaled, 0.0, double(n)), -32766.0, 32767.0)));
}

void RescaleReliefHeightSteps(int32_t n) {
  TReliefHeader head{};
  ReadCurrentReliefHeader(head);
  // The new range starts at the lowest cell a relief can hold: a header whose
  // lowest cell lies at or below the empty mark (a damaged one) would give a
  // range whose cells are no heights.
  const int32_t low = std::max<int32_t>(head.lowestCell, kNoHeightCell + 1);
  const int32_t range = int32_t(head.highestCell) - low;
  if (n < 1 || n > 32767 - low) {
    ShowMessageNumber(kMsgStepsBeyondRange);
    WaitForMouseRelease();
    return;
  }
  if (!ReliefFileMatchesHeader(CurrentReliefName, head)) {
    ShowMessageNumber(kMsgReliefIncomplete);
    WaitForMouseRelease();
    return;
  }
  // One level has no rule to stretch it by; a relief of no cells or of
  // float cells has no steps.
  if (range <= 0 || head.rows == 0 || head.cellsPerRow == 0 || IsFloatRelief(head)) {
    WaitForMouseRelease();
    return;
  }
  if (!MoveCurrentReliefToBackup()) return;
  QuietFileError = 0;
  bool failed = false;
  {
    TRowStream16 s;
    if (!s.Open(GetCurrentReliefBackupName()) || !s.Create(CurrentReliefName)) {
      failed = true;
    } else {
      const int32_t cells = s.h.cellsPerRow;
      const int band = BandRows(cells);
      // The rule for every 16-bit value once: each cell is one look-up.
      std::vector<int16_t> rule(65536);
      for (int32_t v = -32768; v <= 32767; ++v) rule[size_t(v + 32768)] = RescaledStepCell(int16_t(v), low, range, n);
      std::vector<int16_t> rows(size_t(band) * size_t(cells));
      StartProgressBar(s.h.rows);
      for (int first = 0; first < s.h.rows && QuietFileError == 0; first += band) {
        const int n2 = std::min(band, s.h.rows - first);
        const size_t count = size_t(n2) * size_t(cells);
        assert(count <= rows.size());
        s.ReadRows(first, n2, rows.data());
        for (size_t i = 0; i < count; ++i) rows[i] = rule[size_t(int32_t(rows[i]) + 32768)];
        s.WriteCells(rows.data(), count);
        AdvanceProgressBar(first + n2);
      }
      TReliefHeader written = s.h;
      SetReliefCellRange(written, int16_t(low), int16_t(low + n));
      s.Finish(written, false);
      failed = QuietFileError != 0;
    }
  }
  if (failed) {
    // The relief as it was stays current (and in the backup).
    CopyFileInBlocksWithProgress(GetCurrentReliefBackupName(), CurrentReliefName);
    ShowMessageNumber(kMsgReshapeWriteFailed);
  } else {
    RedrawFileView("", kReshapeReliefView);
  }
  WaitForMouseRelease();
}

void DoubleReliefFileResolution(const std::string& name) {
  DeleteObjectReliefCopies();
  const std::string backup = GetCurrentReliefBackupName();
  RenameFileReplacing(name, backup);
  QuietFileError = 0;
  if (IsFloatReliefFile(backup)) DoubleReliefResolution32(backup, name);
  else DoubleReliefResolution16(backup, name);
  QuietFileError = 0;
  // Nothing written: the relief must not stay behind in the backup alone.
  if (!IsReliefFileNonEmpty(name)) RenameFileReplacing(backup, name);
  if (name == GetCurrentReliefFileName()) RedrawFileView("", kReshapeReliefView);
}

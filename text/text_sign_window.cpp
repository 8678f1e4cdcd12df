/*
 * Runs a panel of nine entries in a loop: each round marks the entries of the current stage, runs
 * the chosen one and then lets it move the stage. The stage outlives the window in TextSignStage,
 * while the step flags start at zero in each run. A flag in the parameters is set on entry and put
 * back on leaving, so every way out of the loop leads through the same closing lines.
 */
#include "text/text_sign_window.h"

#include <cmath>

#include "cad/layout_limits_dialog.h"
#include "cad/snapping.h"
#include "commands/layer_selection.h"
#include "frame/layer_colours.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/program_state.h"
#include "frame/quiet_files.h"
#include "frame/window_state.h"
#include "paths/direct_milling.h"
#include "paths/tool_table.h"
#include "ui/help_texts.h"
#include "ui/panels.h"
#include "ui/popup_list.h"
#include "view/redraw.h"
#include "text/text_sign_entries.h"
#include "text/tool_width_trace.h"

uint8_t TextSignStage = 0;
bool (*LoadBackgroundPictureHook)() = nullptr;
bool (*ReadBackgroundExtentHook)(double& x1, double& y1, double& x2, double& y2) = nullptr;

namespace {

constexpr int16_t kNavigationBlock = 58;
constexpr int kNavigationFlagByte = 6;
constexpr uint8_t kStateCurrentStep = 113, kStateOtherStep = 115, kStateHelpAndEnd = 114;
// Holds one value only: a second save before the restore would overwrite it with the 1 set by the
// first.
uint8_t SavedNavigationFlag = 0;

}  // namespace

void SetTextSignStepFlag(TTextSignSteps& steps, uint8_t bit) {
  steps.flags = uint8_t(steps.flags | bit);
  // The order of the two steps is free: 1 then 2, or 2 then 1, gives 3, which opens stage 1 and
  // clears the flags for the next round.
  if (steps.flags == 3) {
    steps.flags = 0;
    steps.stage = 1;
  }
}

void ApplyTextSignEntry(TTextSignSteps& steps, int entry, bool backgroundLoaded) {
  switch (entry) {
    case 1:
      if (backgroundLoaded) {
        // A picture loaded at a later stage counts both steps as done, so the call below leads
        // straight to stage 1. From stage 0 the tool is still needed.
        if (steps.stage > 0) steps.flags = 3;
        steps.stage = 0;
      }
      SetTextSignStepFlag(steps, 1);
      break;
    case 2:
      steps.stage = 0;
      SetTextSignStepFlag(steps, 1);
      break;
    case 3:
      steps.stage = 0;
      SetTextSignStepFlag(steps, 2);
      break;
    case 4: steps.stage = 1; break;
    case 5:
      steps.flags = 0;
      steps.stage = 2;
      break;
    case 6:
    case 7: steps.stage = 2; break;
    // Ending through the entry starts the next run at the layout; closing the panel otherwise
    // keeps the stage.
    case 9: steps.stage = 0; break;
    default: break;
  }
}

uint8_t TextSignEntryState(uint8_t stage, int entry) {
  if (entry == 8 || entry == 9) return kStateHelpAndEnd;
  // At stage 1 the entries 4 and 5 are marked as current, while 1 to 3, 6 and 7 get the other
  // state.
  const bool current = (stage == 0 && entry >= 1 && entry <= 3) || (stage == 1 && (entry == 4 || entry == 5)) ||
                       (stage == 2 && (entry == 6 || entry == 7));
  return current ? kStateCurrentStep : kStateOtherStep;
}

bool IsBackgroundExtentUsable(double width, double height) { return width > 1 && height > 1; }

void TakeBackgroundAsLayoutArea() {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  if (ReadBackgroundExtentHook == nullptr || !ReadBackgroundExtentHook(x1, y1, x2, y2)) return;
  const double w = x2 - x1, h = y2 - y1;
  // Infinite sizes would pass the comparison with 1, hence the separate test. Swapped corners give
  // negative sizes and are refused.
  if (!std::isfinite(w) || !std::isfinite(h) || !IsBackgroundExtentUsable(w, h)) return;
  if (AskYesNo(GetMessageText(3892, -39) + "\r\n" + GetMessageText(44, -39)) != 1) return;
  LayoutArea.minCorner.x = float(x1);
  LayoutArea.minCorner.y = float(y1);
  LayoutArea.maxCorner.x = float(x2);
  LayoutArea.maxCorner.y = float(y2);
  SaveLayoutAreaToParams();
}

bool LoadBackgroundForTextWindow() {
  if (LoadBackgroundPictureHook == nullptr || !LoadBackgroundPictureHook()) return false;
  // Clears the bits 2 and 4 and sets 8, leaving the others: 7 becomes 9.
  DisplayFlags = uint8_t((DisplayFlags & ~6) | 8);
  // Before the redraw, which then already uses the new area if the user agreed.
  TakeBackgroundAsLayoutArea();
  RedrawWithExtent(LayoutArea, 2);
  return true;
}

void ShowTextSignHelp() {
  ShowArrowCursor();
  ShowHelpTopic(1318);
}

void SaveNavigationFlag() {
  uint8_t block[8] = {};
  GetParamBlock(kNavigationBlock, block, sizeof block);
  SavedNavigationFlag = block[kNavigationFlagByte];
  block[kNavigationFlagByte] = 1;
  PutParamBlock(kNavigationBlock, block, sizeof block);
}

void RestoreNavigationFlag() {
  // Read afresh, so other bytes of the block changed during the run survive.
  uint8_t block[8] = {};
  GetParamBlock(kNavigationBlock, block, sizeof block);
  block[kNavigationFlagByte] = SavedNavigationFlag;
  PutParamBlock(kNavigationBlock, block, sizeof block);
}

void RunTextSignWindow() {
  SaveNavigationFlag();
  RedrawCurrentView(2);
  TTextSignSteps steps{TextSignStage, 0};
  for (;;) {
    TPopupList list;
    InitPopupList(list);
    list.x = int16_t(ClientWidth());
    list.y = int16_t(DrawingArea.y1 + 128);
    list.panelStyle = 3;
    list.title = GetMessageText(3893, -39);
    const TPopupEntry entries[] = {{3894, "HGRLADEN"}, {89, "GRENZEN"}, {3895, "Werkzeug"},
                                   {3896, "HIZEIGEN"}, {3897, "TEXT"},   {3898, "FRSpur"},
                                   {3899, "EXPORTFR"}, {1154, "HILFE_W"}, {1687, "EndNavig"}};
    SetPopupEntries(list, entries);
    for (int e = 1; e <= 9; ++e) list.states[e - 1] = TextSignEntryState(steps.stage, e);
    // Set in every round, because the text entry leaves another code here.
    CommandWord = 1318;
    ShowPopupMenu(list);
    const int entry = list.result;
    if (entry <= 0 || CloseRequested) break;
    bool loaded = false;
    switch (entry) {
      case 1: loaded = LoadBackgroundForTextWindow(); break;
      case 2: ShowLayoutLimitsDialog(); break;
      case 3:
        SelectCurrentLayer(true);
        // Follows the layer choice, as it takes the tool for the layer just selected.
        SelectTool(CurrentLayer, 2);
        break;
      case 4: RunGuideLineCommand(256); break;
      case 5:
        steps.stage = 1;
        // The dispatcher takes its code from CommandWord, so this must precede the call.
        CommandWord = 9920;
        DispatchTextSignCommand();
        break;
      case 6: ShowMillingTrace(); break;
      case 7:
        SetPathOutputMode(1);
        RunDirectMilling(7);
        break;
      case 8: ShowTextSignHelp(); break;
      default: break;
    }
    // Only after the action has run, since entry 1 needs to know whether a picture was loaded.
    ApplyTextSignEntry(steps, entry, loaded);
    TextSignStage = steps.stage;
    if (entry == 9) break;
  }
  TextSignStage = steps.stage;
  RestoreNavigationFlag();
  RedrawCurrentView(2);
}

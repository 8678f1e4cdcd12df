// Direct milling: layer choice, assembly into the vector store and the hand
// over to the export, with and without dialog and as a repeated job.
#include "paths/direct_milling.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "commands/main_screen.h"
#include "commands/menu_bar.h"
#include "commands/menu_pages.h"
#include "commands/printing.h"
#include "commands/side_menu.h"
#include "commands/side_panel.h"
#include "frame/defaults.h"
#include "frame/file_helpers.h"
#include "frame/layer_colours.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/program_state.h"
#include "model/layer_files.h"
#include "model/record_files.h"
#include "model/vector_store.h"
#include "cad/arc_fitting.h"
#include "paths/vector_cleanup.h"
#include "ui/input_form.h"
#include "ui/layer_list_dialog.h"
#include "view/character_cells.h"
#include "view/graphic_window.h"
#include "view/redraw.h"
#include "view/view_transform.h"

uint8_t DirectOutputRunning = 0;
void (*ShowExportMenuHook)(const std::string& fileName) = nullptr;
void (*DispatchExportHook)(const std::string& fileName, uint8_t automatic) = nullptr;

namespace {

constexpr const char* kTextJobFile = "HS01.TMP";
constexpr uint8_t kDialogModeMask = 0x0F;
constexpr int kOrderTextMode = 7;
constexpr int kOrderTextOption = 5;
constexpr int kHighestTableLayer = 50;
constexpr uint16_t kSendToMachineCommand = 3113;
constexpr uint16_t kAutoHandOverCommand = 3189;
constexpr uint16_t kAutoExportPauseMs = 600;
constexpr int kEmptyOutputMessage = 42;
constexpr int kNoOutputModeMessage = 4762;  // no direct output has chosen the way out yet
constexpr int16_t kLayerWord = 820;          // "Layer"
constexpr int16_t kHoldsNoData = 4704;       // "enthält keine Daten."
constexpr int16_t kHoldNoData = 4705;        // "enthalten keine Daten."
constexpr int16_t kDataLiesOn = 4706;        // "Daten liegen auf Layer"
constexpr int16_t kNoLayerChosen = 4707;     // "Kein Layer gewählt."
constexpr size_t kMaxListedChars = 24;       // layer numbers listed before "..."

int16_t ReadAutoExportCommand(const uint8_t (&block)[kOutputOrderSize]) {
  int16_t code = 0;
  std::memcpy(&code, block + kAutoExportOffset, sizeof code);
  return code;
}

// The screen of a run: no menu bar, the drawing area over the full width
// without layer bar and rulers, the layout area fitted and drawn. Gives the
// side menu shown before, which LeaveOutputScreen shows again.
int16_t EnterOutputScreen() {
  const int16_t keptSideMenu = SideMenuNumber;
  DirectOutputRunning = 1;
  SetMenuBarMode(0);
  LayerBar = TLayoutRect{};
  TopRuler = TLayoutRect{};
  LeftRuler = TLayoutRect{};
  DrawingArea = TLayoutRect{1, 0, MenuBarHeight, int16_t(SidePanelLeft - 1), MaxY};
  FitViewToExtent(LayoutArea);
  DrawLayoutArea(true);
  return keptSideMenu;
}

// Runs after every run whose layer choice succeeded, whatever the result.
// A pending error code outlives the redraw, for the main loop to report.
void LeaveOutputScreen(int16_t keptSideMenu) {
  const TErrorCode pending = ErrorCode;
  ClearVectorStore();
  DirectOutputRunning = 0;
  SetMenuBarMode(7);
  // The layout paints the bar's strip grey: its titles are drawn again.
  LayOutScreen();
  DrawMenuBarTitles();
  ShowSideMenu(keptSideMenu);
  RedrawWithExtent(LayoutArea, 2);
  if (ErrorCode <= 0) ErrorCode = pending;
}

void AppendRepeatMark(float y) {
  const TVectorRecord mark{128, 0.0f, y, 0.0f};
  if (!WriteVectorRecords(kRepeatFileName, &mark, 1, true) && ErrorCode <= 0) ErrorCode = 101;
}

// An empty output is told here once; other codes stay for the main loop.
void TellEmptyOutput() {
  if (ErrorCode != 100) return;
  ReportEmptyOutput();
  ErrorCode = 0;
}

// The output step of a finished assembly, then the empty-output message.
void HandOverOutput(int mode) {
  // A fit stopped with Esc hands nothing on: no part of the job goes out.
  if (ErrorCode <= 0 && FitArcsIntoOutput(mode)) {
    const uint8_t outputMode = GetPathOutputMode();
    if ((mode & kPrintOutputBit) != 0) {
      PrintVectorDrawing();
    } else if (outputMode < 2) {
      if (ShowExportMenuHook != nullptr) ShowExportMenuHook(kVectorStoreName);
    } else if (outputMode == 2) {
      CommandWord = kSendToMachineCommand;
      if (DispatchExportHook != nullptr) DispatchExportHook(kVectorStoreName, 0);
    }
  }
  TellEmptyOutput();
}

// "0, 3, 17" for the layers, cut with ", ..." once the line is long.
std::string LayerNumberList(const std::vector<int>& layers) {
  std::string list;
  for (const int layer : layers) {
    if (list.size() >= kMaxListedChars) return list + ", ...";
    list += (list.empty() ? "" : ", ") + std::to_string(layer);
  }
  return list;
}

// Before anything is assembled or the screen changes: a choice of layers
// that holds no work is told, naming the layers looked at and those that
// hold work, and nothing else happens. True when there is work to do.
bool ChosenLayersHoldWork(const TLayerTable& table) {
  bool holds[kLayerTableSize] = {};
  FindLayersWithWork(kTextJobFile, holds);
  std::vector<int> chosen, withWork;
  for (int i = 0; i < kLayerTableSize && table[i] != kLayerTableEnd; ++i) {
    if (table[i] >= kLayerTableSize) continue;
    if (holds[table[i]]) return true;
    if (std::find(chosen.begin(), chosen.end(), table[i]) == chosen.end()) chosen.push_back(table[i]);
  }
  for (int layer = 0; layer < kLayerTableSize; ++layer)
    if (holds[layer]) withWork.push_back(layer);
  PlayDingOrBeep();
  std::string text;
  if (chosen.empty()) {
    text = GetMessageText(kNoLayerChosen, -39);
  } else {
    std::sort(chosen.begin(), chosen.end());
    text = GetMessageText(kLayerWord, -39) + " " + LayerNumberList(chosen) + " " +
           GetMessageText(chosen.size() == 1 ? kHoldsNoData : kHoldNoData, -39);
  }
  text += "\r\n" + (withWork.empty() ? GetMessageText(3152, -39)
                                      : GetMessageText(kDataLiesOn, -39) + " " + LayerNumberList(withWork));
  ShowTitledMessage(text);
  return false;
}

}  // namespace

void FillLayerTableFromOrderText(const std::string& orderText, TLayerTable& table) {
  std::fill(std::begin(table), std::end(table), kLayerTableEnd);
  int count = 0;
  const int highest = HighestLayer;
  auto add = [&](int layer) {
    if (layer <= highest && count < kLayerTableSize) table[count++] = uint8_t(layer);
  };
  std::string digits;
  int rangeFirst = -1;
  bool inRange = false;
  // The number collected so far: -1 when there is none or it is above 50.
  auto takeNumber = [&]() {
    int n = -1;
    if (!digits.empty()) n = std::stoi(digits);
    digits.clear();
    return n > kHighestTableLayer ? -1 : n;
  };
  const std::string text = orderText + ",";
  for (const char c : text) {
    if (c >= '0' && c <= '9') {
      if (digits.size() < 2) digits += c;
      continue;
    }
    if (c == '-') {
      rangeFirst = takeNumber();
      inRange = true;
      continue;
    }
    const int last = takeNumber();
    if (last >= 0 && count <= kHighestTableLayer) {
      if (inRange && rangeFirst >= 0 && rangeFirst < last) {
        for (int layer = rangeFirst; layer <= last && count <= highest; ++layer) add(layer);
      } else {
        add(last);
      }
    }
    inRange = false;
    rangeFirst = -1;
  }
}

bool ChooseOutputLayers(int mode, bool skipDialog, uint8_t* layerFlags, TLayerTable& table, std::string& orderText) {
  uint8_t block[kOutputOrderSize] = {};
  GetParamBlock(kOutputOrderBlock, block, kOutputOrderSize);
  orderText.assign(reinterpret_cast<const char*>(block + kOrderTextOffset + 1), block[kOrderTextOffset]);
  const uint8_t dialogMode = uint8_t(mode & kDialogModeMask);
  if (!skipDialog) {
    const int16_t option = dialogMode == kOrderTextMode ? kOrderTextOption : 0;
    if (!RunLayerListDialog(dialogMode, layerFlags, option, orderText, 255)) return false;
  }
  if (dialogMode == kOrderTextMode && !orderText.empty()) {
    FillLayerTableFromOrderText(orderText, table);
  } else {
    std::fill(std::begin(table), std::end(table), kLayerTableEnd);
    int count = 0;
    for (int layer = 0; layer <= HighestLayer && layer < kDirectLayersSize; ++layer)
      if (layerFlags[layer] != 0) table[count++] = uint8_t(layer);
  }
  if (orderText.size() > 255) orderText.resize(255);
  // Read the block again: the dialog may have changed other settings in it.
  GetParamBlock(kOutputOrderBlock, block, kOutputOrderSize);
  block[kOrderTextOffset] = uint8_t(orderText.size());
  std::memcpy(block + kOrderTextOffset + 1, orderText.data(), orderText.size());
  PutParamBlock(kOutputOrderBlock, block, kOutputOrderSize);
  return true;
}

void RunDirectMilling(int mode) {
  FlushVectorStoreToCurrentLayer();
  uint8_t flags[kDirectLayersSize] = {};
  GetParamBlock(kDirectLayersBlock, flags, kDirectLayersSize);
  TLayerTable table;
  std::string orderText;
  if (!ChooseOutputLayers(mode, false, flags, table, orderText)) return;
  PutParamBlock(kDirectLayersBlock, flags, kDirectLayersSize);
  if (!ChosenLayersHoldWork(table)) return;
  const int16_t keptSideMenu = EnterOutputScreen();
  AssembleLayersWithTexts(kTextJobFile, kVectorStoreName, table, true, (mode & 7) == 7);
  HandOverOutput(mode);
  LeaveOutputScreen(keptSideMenu);
}

void RepeatDirectOutput() {
  if (GetPathOutputMode() == 0) {
    ShowMessageNumber(kNoOutputModeMessage);
    return;
  }
  FlushVectorStoreToCurrentLayer();
  uint8_t flags[kDirectLayersSize] = {};
  GetParamBlock(kDirectLayersBlock, flags, kDirectLayersSize);
  TLayerTable table;
  std::string orderText;
  if (!ChooseOutputLayers(kOrderTextMode, true, flags, table, orderText)) return;
  if (!ChosenLayersHoldWork(table)) return;
  const int16_t keptSideMenu = EnterOutputScreen();
  AssembleLayersWithTexts(kTextJobFile, kVectorStoreName, table, true, true);
  if (ErrorCode <= 0 && FitArcsIntoOutput(kOrderTextMode)) {
    uint8_t block[kOutputOrderSize] = {};
    GetParamBlock(kOutputOrderBlock, block, kOutputOrderSize);
    CommandWord = TCommandCode(ReadAutoExportCommand(block));
    if (DispatchExportHook != nullptr) DispatchExportHook(kVectorStoreName, 1);
    DelayMs(kAutoExportPauseMs);
  }
  TellEmptyOutput();
  LeaveOutputScreen(keptSideMenu);
}

void RunDirectMillingRepeated() {
  FlushVectorStoreToCurrentLayer();
  uint8_t flags[kDirectLayersSize] = {};
  GetParamBlock(kDirectLayersBlock, flags, kDirectLayersSize);
  TLayerTable table;
  std::string orderText;
  if (!ChooseOutputLayers(kOrderTextMode, false, flags, table, orderText)) return;
  PutParamBlock(kDirectLayersBlock, flags, kDirectLayersSize);
  if (!ChosenLayersHoldWork(table)) return;

  TInputField fields[kInputFieldEntries];
  fields[0].caption = GetMessageText(kRepeatCountField, -39);
  fields[0].kind = 'I';
  fields[0].value = 2;
  fields[0].lowerLimit = 2;
  fields[0].upperLimit = 9999;
  fields[0].width = 4;
  fields[0].decimals = 0;
  int count = 0;
  if (RunInputForm(GetMessageText(kRepeatCountTitle, -39), fields, 1) != 3) count = int(fields[0].value);
  if (count <= 1) return;

  const int16_t keptSideMenu = EnterOutputScreen();
  CreateEmptyFile(kRepeatFileName);
  for (int copy = 0; copy < count; ++copy) {
    AppendRepeatMark(1.0f);
    AssembleLayersWithTexts(kTextJobFile, kVectorStoreName, table, true, true);
    // An aborted or failed copy ends the job: what was collected is not handed on.
    if (ErrorCode > 0 && ErrorCode != 100) break;
    const TErrorCode assembled = ErrorCode;
    CopyOrAppendRecordFile(kVectorStoreName, kRepeatFileName, 0, 0);
    AppendRepeatMark(2.0f);
    if (ErrorCode <= 0) ErrorCode = assembled;
  }
  RenameFileReplacing(kRepeatFileName, kVectorStoreName);
  HandOverOutput(kOrderTextMode);
  LeaveOutputScreen(keptSideMenu);
}

bool FitArcsIntoOutput(int mode) {
  if (mode != kOrderTextMode || ErrorCode > 0) return true;
  uint8_t settings[kExportSettingsSize] = {};
  GetParamBlock(kExportSettingsBlock, settings, kExportSettingsSize);
  // The layer list's export settings keep the switch as 'J' or 'N'.
  if (!ArcFeedRecordsOn(settings[kArcFitOffset])) return true;
  const bool whole = FitArcsToVectorFile(kVectorStoreName, kRectangleRestName, 8, 6.2831855, 0.1, 10000);
  if (whole) RenameFileReplacing(kRectangleRestName, kVectorStoreName);
  CreateEmptyFile(kRectangleRestName);
  if (!whole && ErrorCode <= 0) ErrorCode = 1011;
  return whole;
}

void ReportEmptyOutput() {
  PlayDingOrBeep();
  RecountAllLayerRecords();
  // Text lines are the drawing's data too.
  bool holds[kLayerTableSize] = {};
  FindLayersWithWork(kTextJobFile, holds);
  const bool anyWork = std::find(std::begin(holds), std::end(holds), true) != std::end(holds);
  const int layersMessage = SumLayerRecordCounts() < 2 && !anyWork ? 3152 : 3151;
  std::string name;
  if (CommandWord == kAutoHandOverCommand) {
    name = "direct mill auto";
  } else {
    FindMenuTextOfCommand(CommandWord, name);
    while (!name.empty() && name.back() == ' ') name.pop_back();
  }
  ShowTitledMessage(GetMessageText(kEmptyOutputMessage, -39) + "\r\n" + GetMessageText(int16_t(layersMessage), -39) +
                    "\r\n" + GetMessageText(3153, -39) + " \"" + name + "\"");
}

// The vectorise commands. Sections: settings; the settings dialog and the
// resolution list; the level dialog; the command and its runs.
#include "raster/vectorise_command.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "cad/arc_fitting.h"
#include "frame/defaults.h"
#include "frame/file_helpers.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/program_state.h"
#include "frame/system_services.h"
#include "model/curve_conversions.h"
#include "model/layer_files.h"
#include "model/record_files.h"
#include "model/step_smoothing.h"
#include "model/undo.h"
#include "model/vector_records.h"
#include "model/vector_store.h"
#include "paths/vector_cleanup.h"
#include "raster/raster_tracing.h"
#include "raster/raster_work_file.h"
#include "ui/buttons_controls.h"
#include "ui/cell_fields.h"
#include "ui/common_dialogs.h"
#include "ui/field_choice_list.h"
#include "ui/input_form.h"
#include "ui/panels.h"
#include "ui/popup_list.h"
#include "ui/prompt_strip.h"
#include "view/character_cells.h"
#include "view/graphic_window.h"
#include "view/scan_raster_view.h"
#include "view/view_transform.h"

uint8_t ScanRoundCorners = 'N';

namespace {

constexpr int kVecBlock = 8, kVecBlockBytes = 31;
constexpr int16_t kVecMsgNoData = 42;
constexpr int16_t kVecMsgResolution = 292, kVecMsgSmoothing = 293, kVecMsgMethod = 294, kVecMsgSettingsTitle = 295;
constexpr int16_t kVecMsgFirstMethod = 1896, kVecMsgFirstKind = 1902, kVecMsgRoundCorners = 1908;
constexpr int16_t kVecMsgLevelsTitle = 3441, kVecMsgSmoothCount = 3442, kVecMsgSmoothLevel = 3443;
constexpr int16_t kVecMsgCornerLevel = 3444, kVecMsgSimplifyLevel = 3445;
// The layer question (title, two lines, the three buttons).
constexpr int16_t kVecMsgLayerTitle = 6370, kVecMsgLayerLine1 = 6371, kVecMsgLayerLine2 = 6372;
constexpr int16_t kVecMsgKeepLayer = 6373, kVecMsgEmptyLayer = 6374, kVecMsgCancel = 6375;
constexpr int16_t kVecFaceNormal = 274, kVecFaceDisabled = 260;
// A value at rest: black on white; greyed out: dark grey on silver.
constexpr int16_t kVecValueText = 274, kVecValueBox = 261, kVecGreyedText = 272;

const double kVecSmoothFactors[10] = {10.0, 4.0, 2.0, 1.2, 0.9, 0.75, 0.7, 0.65, 0.6, 0.5};
const double kVecCornerFactors[10] = {2.0, 1.0, 0.7, 0.6, 0.55, 0.5, 0.45, 0.4, 0.3, 0.2};
const double kVecSimplifyDivisors[10] = {200, 150, 100, 75, 60, 50, 40, 30, 20, 10};
const char* const kVecLevelTexts[10] = {"1(min.)1", "       2", "       3", "       4", "       5",
                                     "Stand. 6", "       7", "       8", "       9", "(max.)10"};
const int32_t kVecResolutions[10] = {50, 100, 150, 200, 300, 600, 1200, 2400, 4800, 9600};

void VecReadBlock(uint8_t (&b)[kVecBlockBytes]) { GetParamBlock(kVecBlock, b, sizeof b); }

int32_t VecStoredInt(const uint8_t (&b)[kVecBlockBytes], int at, int32_t low, int32_t high, int32_t fallback) {
  int32_t v = 0;
  std::memcpy(&v, b + at, 4);
  return v >= low && v <= high ? v : fallback;
}

// --- the settings dialog -------------------------------------------------------------------

struct TVecDialogValues {
  int32_t resolution;
  uint8_t method, kind;
  char round;
};

struct TVecSettingsLayout {
  int labelColumn = 0, valueColumn = 0, firstRow = 0;
};

void VecDrawSettingsField(const TVecSettingsLayout& l, int field, const TVecDialogValues& v) {
  const int row = l.firstRow + field - 1;
  switch (field) {
    case 1: {
      std::string text = std::to_string(v.resolution);
      DrawCellButton(l.valueColumn, row, std::string(std::max<size_t>(0, 8 - std::min<size_t>(8, text.size())), ' ') + text,
                     false, kVecValueText, kVecValueBox);
      break;
    }
    case 2: DrawCellButton(l.valueColumn, row, GetMessageText(int16_t(kVecMsgFirstMethod + v.method), -20), false,
                           kVecValueText, kVecValueBox);
      break;
    case 3: DrawCellButton(l.valueColumn, row, FormatYesNoText(v.round), false, kVecValueText, kVecValueBox); break;
    default:
      DrawCellButton(l.valueColumn, row, GetMessageText(int16_t(kVecMsgFirstKind + v.kind), -20), false,
                     v.method <= 1 ? kVecGreyedText : kVecValueText, v.method <= 1 ? kVecFaceDisabled : kVecValueBox);
      break;
  }
}

// A choice field dropped below its value; the chosen option (0-based) or
// the given one when nothing was picked. exitCode as the cell fields give it.
int VecDropChoice(const TVecSettingsLayout& l, int field, int width, int first, int count, int current,
               uint8_t& exitCode) {
  TFieldChoiceList list;
  list.Column = int16_t(l.valueColumn);
  list.Row = int16_t(l.firstRow + field - 1);
  list.Width = int16_t(width);
  list.Chosen = int16_t(current + 1);
  for (int i = 0; i < count; ++i)
    SetFieldChoiceOption(list, i + 1,
                         first < 0 ? FormatYesNoText(i == 0 ? 'J' : 'N') : GetMessageText(int16_t(first + i), -20));
  RunFieldChoiceList(list, true);
  exitCode = list.ExitCode == kChoicePicked ? 2 : list.ExitCode;
  return std::clamp<int>(list.Chosen - 1, 0, count - 1);
}

}  // namespace

void FillScanResolutionList(TPopupList& list) {
  InitPopupList(list);
  list.x = 49 * 8;
  list.y = 3 * 16;
  list.title = GetMessageText(kVecMsgResolution, -39);
  for (int i = 0; i < 10; ++i) {
    std::string text = std::to_string(kVecResolutions[i]);
    list.captions[i] = std::string(7 - text.size(), ' ') + text;
    list.states[i] = kVecResolutions[i] >= 300 && kVecResolutions[i] <= 1200 ? 49 : 18;
  }
}

int32_t ChooseScanResolution(int32_t resolution) {
  TPopupList list;
  FillScanResolutionList(list);
  ShowPopupMenu(list);
  if (list.result >= 1 && list.result <= 10) return kVecResolutions[list.result - 1];
  return resolution;
}

bool EditScanSettings() {
  uint8_t block[kVecBlockBytes] = {};
  VecReadBlock(block);
  LoadRasterSettings();
  TVecDialogValues v{ScanRasterResolution, uint8_t(std::min<int>(ScanVectoriseMethod, 4)),
                  uint8_t(std::min<int>(ScanSmoothingKind, 4)), block[14] == 'J' ? 'J' : 'N'};
  if (v.resolution < kMinScanResolution || v.resolution > kMaxScanResolution) v.resolution = 300;

  TPopupFrame frame{};
  TBox cancelBox{}, okBox{};
  OpenPopupWithOkCancel(frame, 3, 49, 7, GetMessageText(kVecMsgSettingsTitle, -29), cancelBox, okBox);
  TVecSettingsLayout l;
  l.labelColumn = frame.left / 8 + 1;
  l.valueColumn = frame.left / 8 + 24;
  l.firstRow = frame.top / 16 + 2;
  const int16_t labels[4] = {kVecMsgResolution, kVecMsgMethod, kVecMsgRoundCorners, kVecMsgSmoothing};
  for (int i = 0; i < 4; ++i) {
    WriteCellText(l.labelColumn, l.firstRow + i, GetMessageText(labels[i], -22), false, 0, kVecFaceNormal);
    VecDrawSettingsField(l, i + 1, v);
  }
  WriteCellText(l.valueColumn - 7, l.firstRow, "<M,F2>", false, 0, kVecFaceNormal);

  int field = 1;
  uint8_t state = 0;
  while (state != 3 && state != 8) {
    if (CloseRequested) {
      state = 3;
      break;
    }
    state = 0;
    switch (field) {
      case 1: {
        EditLongField(v.resolution, kMaxScanResolution, kMinScanResolution, l.valueColumn, l.firstRow, state);
        if (state == 9) {
          v.resolution = ChooseScanResolution(v.resolution);
          state = 0;
        }
        break;
      }
      case 2:
        v.method = uint8_t(VecDropChoice(l, 2, 20, kVecMsgFirstMethod, 5, v.method, state));
        VecDrawSettingsField(l, 4, v);
        break;
      case 3: v.round = VecDropChoice(l, 3, 8, -1, 2, v.round == 'J' ? 0 : 1, state) == 0 ? 'J' : 'N'; break;
      default:
        if (v.method > 1) v.kind = uint8_t(VecDropChoice(l, 4, 20, kVecMsgFirstKind, 5, v.kind, state));
        else state = 4;  // disabled: back to the method
        break;
    }
    VecDrawSettingsField(l, field, v);
    if (state == 1) state = 2;
    if (MouseButtonState == 2) {
      const TBox boxes[2] = {cancelBox, okBox};
      const int hit = HitTestButtons(boxes, 2);
      if (hit == 1) state = 3;
      else if (hit == 2) state = 8;
      else
        for (int i = 0; i < 4; ++i)
          if (IsMouseInRect(l.valueColumn * 8, (l.firstRow + i) * 16, l.valueColumn * 8 + 20 * 8 - 1,
                            (l.firstRow + i) * 16 + 15)) {
            field = i + 1;
            state = 0;
          }
      WaitForMouseRelease();
    } else if (MouseButtonState == 4) {
      state = 3;
    }
    if (state == 2 || state == 5) field = std::min(field + 1, 4);
    else if (state == 4) field = std::max(field - 1, 1);
    // The smoothing field cannot be entered while it is disabled.
    if (field == 4 && v.method <= 1 && state != 4) field = 3;
  }
  ClosePopupFrame(frame);
  WaitForMouseRelease();
  if (state != 8) {
    LoadRasterSettings();
    return false;
  }
  ScanRasterResolution = v.resolution;
  ScanVectoriseMethod = v.method;
  ScanSmoothingKind = v.kind;
  ScanRoundCorners = uint8_t(v.round);
  VecReadBlock(block);
  std::memcpy(block + 8, &v.resolution, 4);
  block[12] = v.kind;
  block[13] = v.method;
  block[14] = uint8_t(v.round);
  PutParamBlock(kVecBlock, block, sizeof block);
  return true;
}

// --- the level dialog -------------------------------------------------------------------------

TVectoriseLevels StoredVectoriseLevels() {
  uint8_t b[kVecBlockBytes] = {};
  VecReadBlock(b);
  TVectoriseLevels l;
  l.smoothCount = VecStoredInt(b, 15, 1, 200, 20);
  l.smoothFactor = kVecSmoothFactors[VecStoredInt(b, 19, 1, 10, 6) - 1];
  l.cornerFactor = kVecCornerFactors[VecStoredInt(b, 23, 1, 10, 6) - 1];
  l.simplifyDivisor = kVecSimplifyDivisors[VecStoredInt(b, 27, 1, 10, 6) - 1];
  return l;
}

bool EditVectoriseLevels(TVectoriseLevels& levels) {
  uint8_t b[kVecBlockBytes] = {};
  VecReadBlock(b);
  TInputField f[kInputFieldEntries];
  f[0].caption = GetMessageText(kVecMsgSmoothCount, -29);
  f[0].kind = 'I';
  f[0].width = 8;
  f[0].value = float(VecStoredInt(b, 15, 1, 200, 20));
  f[0].lowerLimit = 1;
  f[0].upperLimit = 200;
  const int16_t captions[3] = {kVecMsgSmoothLevel, kVecMsgCornerLevel, kVecMsgSimplifyLevel};
  for (int i = 0; i < 3; ++i) {
    TInputField& g = f[i + 1];
    g.caption = GetMessageText(captions[i], -29);
    g.kind = 'A';
    g.width = 8;
    g.value = float(VecStoredInt(b, 19 + 4 * i, 1, 10, 6));
    g.lowerLimit = 1;
    g.upperLimit = 10;
    NewFieldChoiceList(g.choiceList);
    for (int k = 0; k < 10; ++k) SetFieldChoiceOption(*g.choiceList, k + 1, kVecLevelTexts[k]);
  }
  const uint8_t exitCode = ShowInputForm(GetMessageText(kVecMsgLevelsTitle, -39), f, 4, 1, 0, 0, "");
  for (TInputField& g : f) {
    delete g.choiceList;
    g.choiceList = nullptr;
  }
  if (exitCode == 3) return false;
  int32_t values[4];
  values[0] = std::clamp<int32_t>(int32_t(std::lround(f[0].value)), 1, 200);
  for (int i = 1; i < 4; ++i) values[i] = std::clamp<int32_t>(int32_t(std::lround(f[i].value)), 1, 10);
  VecReadBlock(b);
  for (int i = 0; i < 4; ++i) std::memcpy(b + 15 + 4 * i, &values[i], 4);
  PutParamBlock(kVecBlock, b, sizeof b);
  levels.smoothCount = values[0];
  levels.smoothFactor = kVecSmoothFactors[values[1] - 1];
  levels.cornerFactor = kVecCornerFactors[values[2] - 1];
  levels.simplifyDivisor = kVecSimplifyDivisors[values[3] - 1];
  return true;
}

// --- the command and its runs --------------------------------------------------------------------

void FitViewToScanRaster() {
  TExtentsPair raster{};
  RasterExtentRecord(raster);
  TExtentsPair both{};
  MergeExtents(raster, CurrentViewExtent, both);
  FitViewToExtent(both);
  DrawLayoutArea(false);
}

void PostProcessTracedContours(int mode, int kind) {
  if (ErrorCode > 0) return;
  const double q = ScanRasterResolution > 0 ? 25.4 / ScanRasterResolution : 0.1;
  if (ScanVectoriseMethod == 0) {
    CopyOrAppendRecordFile("VekAR2.TMP", kVectorStoreName, kCopyNew | kCopyDraw | kCopyDropAttributes | kCopyDropLayers,
                           GetCurrentLayerColour());
  } else {
    const TStepSmoothingResult r =
        SmoothStaircaseContours("VekAR2.TMP", kVectorStoreName, ScanVectoriseMethod - 1, kind, q);
    if (r == kStepSmoothingAborted) ErrorCode = 1;
    else if (r != kStepSmoothingDone && ErrorCode == 0) ErrorCode = 50;
  }
  if (ErrorCode > 0) return;
  if (ScanRoundCorners == 'J') {
    if (!RoundContourCorners(kVectorStoreName, "VekAR3.TMP", -1, q / 3)) {
      if (ErrorCode == 0) ErrorCode = 50;
      return;
    }
    FitArcsInVectorFile("VekAR3.TMP", kVectorStoreName, 7, 6.2831855, q / 3, 5000.0);
    if (ErrorCode > 0) return;
  }
  const double t = ScanVectoriseMethod == 4 ? q / 4 : q / 12;
  OptimizeVectorFile(kVectorStoreName, int16_t(kind), mode == 10 ? 1 : 0, GetCurrentLayerColour(), t, t, 2 * t * t,
                     0.001, 0.001);
  // A layer that cannot take the contours whole keeps none of them; they stay marked.
  AppendRecordFileWhole(kVectorStoreName, GetCurrentLayerFileName(), 0, GetCurrentLayerColour());
}

namespace {

void EmptyCurrentLayer() {
  CreateEmptyFile(GetCurrentLayerFileName());
  RecountCurrentLayerRecords();
}

}  // namespace

void RunVectoriseMode(int mode, bool emptyLayer) {
  WaitForMouseRelease();
  LoadRasterSettings();
  if (!HasScanRaster()) {
    CreateEmptyFile(kScanRasterFile);
    return;
  }
  TakeUndoSnapshot(1);
  ClearGraphicWindow();
  SaveScanSettings();
  const float p = GetScanPixelSize();
  if (mode == 10 && ScanVectoriseMethod == 0) mode = 13;
  if (emptyLayer && mode != 13) EmptyCurrentLayer();
  if (mode == 10) {
    RunRasterEdgeSearch(1, 0, 0, kVectorStoreName, p, p, p / 2, -p / 2);
    FitViewToScanRaster();
    if (ErrorCode == 0 && !RoundContourCorners(kVectorStoreName, "VekAR2.TMP", -1, p) && ErrorCode == 0)
      ErrorCode = 50;
    PostProcessTracedContours(10, 4);
  } else if (mode == 11) {
    RunRasterLineTrace(1, 0, 0, "VekAR2.TMP", p, p, p / 2, -p / 2, 1);
    FitViewToScanRaster();
    PostProcessTracedContours(11, 2);
  } else if (mode == 13) {
    TVectoriseLevels levels;
    if (!EditVectoriseLevels(levels)) return;
    if (emptyLayer) EmptyCurrentLayer();
    const double t = p / levels.simplifyDivisor;
    const double a = std::min(p / 4.0, 0.01);
    RunRasterBlockTrace(1, 0, 0, "VekAR2.TMP", 200000, float(levels.cornerFactor), float(levels.smoothFactor),
                        levels.smoothCount, p / 2, 6, -p / 2, p / 2, p, p);
    if (ErrorCode == 0) FitArcsInVectorFile("VekAR2.TMP", kVectorStoreName, 7, 6.2831855, a, 10000.0);
    if (ErrorCode == 0) {
      FitViewToScanRaster();
      OptimizeVectorFile(kVectorStoreName, 4, 1, GetCurrentLayerColour(), t, t, 2 * t * t, 0.001, 0.001);
      AppendRecordFileWhole(kVectorStoreName, GetCurrentLayerFileName(), 0, GetCurrentLayerColour());
      FitViewToScanRaster();
    }
  }
  RestoreGraphicArea();
  RecountCurrentLayerRecords();
}

void RunVectoriseCommand(int mode) {
  LoadRasterSettings();
  if (!HasScanRaster()) {
    ShowTitledMessage(GetMessageText(kVecMsgNoData, -39));
    return;
  }
  bool emptyLayer = false;
  if (RecountCurrentLayerRecords() > 0) {
    int16_t answer = 0;
    AskWithPictureButtons(GetMessageText(kVecMsgLayerTitle, -39),
                          GetMessageText(kVecMsgLayerLine1, -39) + "\r\n" + GetMessageText(kVecMsgLayerLine2, -39),
                          GetMessageText(kVecMsgKeepLayer, -16), "OK", GetMessageText(kVecMsgEmptyLayer, -16), "LOESCHEN",
                          GetMessageText(kVecMsgCancel, -16), "Abbruch", 0, 0, answer);
    if (answer != 1 && answer != 2) return;
    // The layer is emptied by the run, after its undo snapshot: a cancelled
    // dialog keeps it, and undo brings its contours back.
    emptyLayer = answer == 2;
  }
  uint8_t block[kVecBlockBytes] = {};
  VecReadBlock(block);
  ScanRoundCorners = block[14] == 'J' ? 'J' : 'N';
  if (EditScanSettings()) {
    RunVectoriseMode(mode, emptyLayer);
    CommandWord = 9998;
  }
}

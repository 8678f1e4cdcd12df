// Offsets, outlines and hatching of the selection.
#include "paths/selection_offsets.h"

#include <cmath>
#include <string>
#include <vector>

#include "frame/file_helpers.h"
#include "frame/layer_colours.h"
#include "frame/math_constants.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/window_draw.h"
#include "model/layer_files.h"
#include "model/record_checks.h"
#include "model/record_files.h"
#include "model/undo.h"
#include "model/vector_store.h"
#include "paths/hatching.h"
#include "paths/radius_compensation.h"
#include "paths/sideways_offset.h"
#include "paths/tiled_hatching.h"
#include "paths/tool_table.h"
#include "paths/vector_cleanup.h"
#include "platform/files.h"
#include "ui/input_form.h"
#include "ui/prompt_strip.h"
#include "view/redraw.h"
#include "view/view_transform.h"

namespace {

// The round commands below swap these two files: each offset reads kRingInput and writes
// kRingOutput, which is then copied back as the next input, so the store stays unchanged until it
// is flushed.
constexpr const char* kRingInput = "VekAR3.TMP";
constexpr const char* kRingOutput = "VekAR2.TMP";
constexpr double kGridStep = 0.0001;
constexpr double kSmallStep = 0.01;
constexpr float kLeastWidth = 0.001f;

// A value outside the range, or one that is no number, gives the fallback and is not pulled to the
// nearer limit. SetReal passes low as fallback, so a stored angle of 400 is offered as -359.999,
// not 359.999.
float Limited(float v, float low, float high, float fallback) {
  return std::isfinite(v) && v >= low && v <= high ? v : fallback;
}

void SetReal(TInputField& f, int16_t caption, float value, float low, float high) {
  f.caption = GetMessageText(caption, -kInputCaptionMax);
  f.kind = 'S';
  f.value = Limited(value, low, high, low);
  f.lowerLimit = low;
  f.upperLimit = high;
  f.width = 8;
  f.decimals = 3;
}

// The width of the offset commands: the tool's cutting radius, asked.
float AskWidth() {
  float W = GetCurrentToolCutRadius();
  AskCompensationWidth(W);
  return W;
}

}  // namespace

// Writes into b only after the form is accepted; result 3 leaves it as it was. The caller must set
// b.clearing first, because it raises the least safety distance from 0 to 0.01.
bool AskHatchParameters(THatchSettings& b) {
  TInputField f[kInputFieldEntries];
  SetReal(f[0], 139, b.spacing, 0.01f, 99.999f);
  SetReal(f[1], 140, b.safety, b.clearing != 0 ? 0.01f : 0.0f, 99.999f);
  SetReal(f[2], 141, b.angle, -359.999f, 359.999f);
  f[3].caption = GetMessageText(142, -kInputCaptionMax);
  f[3].kind = 'B';
  f[3].value = b.blockWise != 0 ? 1.0f : 0.0f;
  f[3].width = 1;
  if (RunInputForm(GetMessageText(138, -39), f, 4) == 3) return false;
  b.spacing = f[0].value;
  b.safety = f[1].value;
  b.angle = f[2].value;
  b.blockWise = f[3].value != 0.0f ? 1 : 0;
  return true;
}

// Kinds 0 and 2 hatch inside the contours, 1 and 3 ask for a rectangle first; 2 and 3 also set
// clearing. A refusal at any question returns before the settings are stored or a work file is
// written.
void HatchSelection(int kind) {
  ErrorCode = 0;
  if (kind < 0 || kind > 3) return;
  if (!AskStripToolAnd3DRecords(kVectorStoreName, 12, 7)) return;
  THatchSettings b{};
  ReadHatchSettings(b);
  b.clearing = kind >= 2 ? 1 : 0;
  if (kind == 0 || kind == 2) {
    b.inside = 1;
  } else {
    TPointRecord r[2] = {};
    uint8_t result = 0;
    PromptRectangle(r, result);
    if (result != 1) return;
    TExtentsPair box{{0, r[0].x, r[0].y}, {0, r[1].x, r[1].y}};
    DrawExtentFrame(box);
    b.leftX = r[0].x;
    b.rightX = r[1].x;
    b.upperY = r[1].y;
    b.lowerY = r[0].y;
    b.inside = 0;
  }
  if (!AskHatchParameters(b)) return;
  // Block-wise hatching is used only inside contours, so with a rectangle the form's answer is
  // dropped before the settings are stored.
  if (b.inside == 0) b.blockWise = 0;
  b.oneWay = 0;
  // With spacing 2 and safety 1.5 the question appears, and agreeing lowers safety to 1; declining
  // keeps 1.5.
  if (b.safety > b.spacing / 2.0f) {
    uint8_t answer = 0;
    if (AskYesNoTwoLines(GetMessageText(84, -39), GetMessageText(85, -39), answer) != 0) b.safety = b.spacing / 2.0f;
  }
  WriteHatchSettings(b);

  CopyContoursAsHatchPoints(kVectorStoreName, kHatchSourceFile, -1);
  THatchParams params = HatchParamsFromSettings(b);
  uint8_t result = 0;
  if (b.blockWise != 0)
    HatchContoursTiled(kHatchSourceFile, kHatchLinesFile, GetCurrentLayerColour(), params, 0, result);
  else
    HatchContourFile(kHatchSourceFile, kHatchLinesFile, GetCurrentLayerColour(), params, 1, result);
  // The snapshot is taken only once hatching has succeeded, and before the layer and the store
  // change. Results 1 to 3 end without a message and leave both as they were.
  if (result == 0) {
    TakeUndoSnapshot(kUndoCurrentLayer | kUndoStore);
    ConvertPointFileToVectorFile(kHatchLinesFile, GetCurrentLayerFileName(), true);
    // The selection goes back into the layer beside its hatching.
    FlushVectorStoreToCurrentLayer();
  } else if (result > 3) {
    ShowTitledMessage(GetMessageText(57, -39));
  }
  plat::DeleteFileByName(kHatchSourceFile);
  plat::DeleteFileByName(kHatchLinesFile);
}

// Each accepted ring becomes the input of the next, so a width of 2 gives rings at 2, 4, 6 and so
// on from the selection. The selection itself returns to the layer at the end, whichever way the
// loop stops.
void RepeatInwardOutlines() {
  TakeUndoSnapshot(kUndoCurrentLayer | kUndoStore);
  const float W = AskWidth();
  if (!(W >= kLeastWidth)) return;
  CopyVectorFile(kVectorStoreName, kRingInput);
  for (;;) {
    SnapVectorFileToGrid(kRingInput, 0, kGridStep);
    OffsetPathsSideways(kRingInput, kRingOutput, kSidewaysDraw | kSidewaysClean, -double(W));
    // A ring that vanished ends the rounds: nothing is left to offset.
    if (CountVectorRecordsQuiet(kRingOutput) < 2) break;
    if (AskYesNoMessage(44) == 0) {
      // The refused ring exists only on screen and in the work file, so painting it over in the
      // paper colour is enough to drop it.
      DrawVectorFile(kRingOutput, kCopyMode, PaperColor, 0);
      break;
    }
    AppendToCurrentLayer(kRingOutput);
    CopyVectorFile(kRingOutput, kRingInput);
  }
  FlushVectorStoreToCurrentLayer();
}

// Moves the contours by many small offsets, each starting from the last result. The 1e-6 absorbs
// float error: 0.05 is held as slightly more than 0.05, and without it the rounding up would give
// 6 steps instead of 5.
void OffsetSelectionInSmallSteps() {
  TakeUndoSnapshot(kUndoCurrentLayer | kUndoStore);
  const float W = AskWidth();
  if (!(W >= kLeastWidth)) return;
  CopyVectorFile(kVectorStoreName, kRingInput);
  // Whole steps of 0.01 until the width is reached (0.025 takes three).
  const long steps = long(std::ceil(double(W) / kSmallStep - 1e-6));
  for (long i = 0; i < steps; ++i) {
    SnapVectorFileToGrid(kRingInput, 0, kGridStep);
    OffsetPathsSideways(kRingInput, kRingOutput, kSidewaysDraw, -kSmallStep);
    CopyVectorFile(kRingOutput, kRingInput);
  }
  // Only the last step's result reaches the layer; the intermediate ones were overwritten in the
  // work file.
  if (steps > 0) AppendToCurrentLayer(kRingOutput);
  FlushVectorStoreToCurrentLayer();
}

// On success the store is emptied, not flushed, so the source contours stay in the layer only if
// flags contains 2. On failure it is not cleared here, and the selection can be used again.
void OffsetSelectionWithTool(int flags) {
  TakeUndoSnapshot(kUndoCurrentLayer | kUndoStore);
  if (CompensateWithToolRadius(flags)) {
    ClearVectorStore();
    RecountAllLayerRecords();
    RedrawFileView(GetCurrentLayerFileName(), 2);
  }
  ErrorCode = 0;
}

void OutlineSelectionWithTool(int flags) {
  TakeUndoSnapshot(kUndoCurrentLayer | kUndoStore);
  if (OutlineStoreContours(flags)) {
    ClearVectorStore();
    RedrawFileView(GetCurrentLayerFileName(), 2);
  }
  // Reset on both outcomes, so a code left by a failed run does not carry over into the next
  // command.
  ErrorCode = 0;
}

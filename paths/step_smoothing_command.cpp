// The smoothing command for traced stair-step contours.
#include "paths/step_smoothing_command.h"

#include <cmath>
#include <cstring>
#include <numbers>

#include "cad/contour_direction.h"
#include "frame/file_helpers.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "model/curve_conversions.h"
#include "model/layer_files.h"
#include "model/model_hooks.h"
#include "model/record_checks.h"
#include "model/record_files.h"
#include "model/step_smoothing.h"
#include "model/undo.h"
#include "model/vector_store.h"
#include "paths/vector_cleanup.h"
#include "ui/common_dialogs.h"
#include "ui/input_form.h"
#include "view/curves_to_lines.h"
#include "view/duplicate_contours.h"
#include "view/redraw.h"

namespace {

constexpr float kDefaultSmoothingResolution = 12000.0f;
// Handed on as the colour when the run works on the vector store; a layer run uses the current
// layer's own colour.
constexpr int16_t kStoreColour = 12;
constexpr int16_t kStepReversedColour = 13;
constexpr int16_t kSilent = 256;
// Work files: the source's copy the passes run on, the smoother's output,
// the rounded and the arc-fitted contours, the result before it replaces
// the source.
constexpr const char* kWorkCopy = "VekAR13.TMP";
constexpr const char* kSmoothed = "VekAR2.TMP";
constexpr const char* kRounded = "VekAR4.TMP";
constexpr const char* kFitted = "VekAR3.TMP";
constexpr const char* kResult = "VekAR14.TMP";

// 28 bytes reach exactly to the option byte at index 27. The block is read and written back whole,
// so the bytes not used here keep their values.
struct TSmoothingBlock {
  uint8_t bytes[28];
};

// Clearing first means that bytes the read does not fill are 0, and a resolution of 0 then falls
// back to the default.
void ReadBlock(TSmoothingBlock& block) {
  std::memset(&block, 0, sizeof block);
  GetParamBlock(kOptimizeSettingsBlock, block.bytes, sizeof block.bytes);
}

float BlockResolution(const TSmoothingBlock& block) {
  float r = 0;
  // Copied bytewise because the float lies in a plain byte array, which must not be read through a
  // float pointer.
  std::memcpy(&r, block.bytes, sizeof r);
  return r;
}

void SetBlockResolution(TSmoothingBlock& block, float r) { std::memcpy(block.bytes, &r, sizeof r); }

void Optimize(const std::string& file, double t, double step) {
  OptimizeVectorFile(file, 2, 0, kSilent, t, t, 2.0 * t * step, 0.003, 0.001);
}

// With reverse set the file is optimised turned round, turned back and optimised again. False
// means Esc was seen at one of the checks.
bool OptimizeBothWays(const std::string& file, double step, bool reverse, int16_t colour) {
  const double t = 1.05 * step;
  if (reverse) {
    ReverseFileContours(file, kStepReversedColour);
    bool aborted = CheckEscapeAbort() != 0;
    if (!aborted) {
      Optimize(file, t, step);
      aborted = CheckEscapeAbort() != 0;
    }
    // Runs even after Esc: the abort is held in a flag so that the contours are turned back before
    // the function returns.
    ReverseFileContours(file, colour);
    if (aborted || CheckEscapeAbort() != 0) return false;
  }
  Optimize(file, t, step);
  return CheckEscapeAbort() == 0;
}

}  // namespace

bool AskStepSmoothingSettings(float& resolution, int& mode, bool& option) {
  TSmoothingBlock block;
  ReadBlock(block);
  resolution = BlockResolution(block);
  // Written as a negated range test so that a stored value that is no number also gets the
  // default.
  if (!(resolution >= 100.0f && resolution <= 500000.0f)) resolution = kDefaultSmoothingResolution;
  mode = block.bytes[kSmoothingModeByte] <= 3 ? block.bytes[kSmoothingModeByte] : 0;
  option = block.bytes[kSmoothingOptionByte] == 'J';
  TInputField fields[kInputFieldEntries];
  // The field takes whole numbers, while halving can store a fraction: 6000.5 is shown as 6000.
  SetCaptionedField(fields[0], kMsgSmoothingResolution, 'I', std::nearbyint(resolution), 100.0f, 500000.0f, 6);
  SetCaptionedField(fields[1], kMsgSmoothingMode, 'I', float(mode), 0.0f, 3.0f, 1);
  SetCaptionedField(fields[2], kMsgSmoothingOption, 'B', option ? 1.0f : 0.0f, 0.0f, 1.0f, 1);
  // Cancelling leaves the block untouched, but the three output arguments already hold the stored
  // or default values.
  if (RunInputForm(GetMessageText(kMsgSmoothingTitle, kInputCaptionMax), fields, 3) == 3) return false;
  resolution = fields[0].value;
  mode = static_cast<int>(fields[1].value);
  option = fields[2].value == 1.0f;
  SetBlockResolution(block, resolution);
  block.bytes[kSmoothingModeByte] = static_cast<uint8_t>(mode);
  block.bytes[kSmoothingOptionByte] = option ? 'J' : 'N';
  PutParamBlock(kOptimizeSettingsBlock, block.bytes, sizeof block.bytes);
  return true;
}

// For x = 0.06 the tolerance is 0.003, or 0.004 in mode 3.
void OptimizeAfterSmoothing(const std::string& file, int mode, double x) {
  const double t = mode == 3 ? x / 15.0 : x / 20.0;
  OptimizeVectorFile(file, 2, 0, kSilent, t, t, 2.0 * t * t, 0.001, 0.001);
}

bool OptimizeBothDirections(const std::string& file, double step) {
  return OptimizeBothWays(file, step, file != kVectorStoreName, GetCurrentLayerColour());
}

void HalveSmoothingResolution() {
  TSmoothingBlock block;
  ReadBlock(block);
  const float r = BlockResolution(block);
  // The limit keeps whole resolutions within the form's range: 200 becomes 100, the lowest
  // accepted, and 199 stays.
  if (!(r > 199.0f)) return;
  SetBlockResolution(block, r / 2.0f);
  PutParamBlock(kOptimizeSettingsBlock, block.bytes, sizeof block.bytes);
}

bool SmoothContourSteps() {
  const bool onStore = StoreHoldsData != 0 && CountFileRecords(kVectorStoreName) > 0;
  const std::string source = onStore ? std::string(kVectorStoreName) : GetCurrentLayerFileName();
  const int16_t colour = onStore ? kStoreColour : GetCurrentLayerColour();
  if (onStore ? !AskStripToolAnd3DRecords(source, kStoreColour, 7) : !PrepareCurrentLayerForEdit(7)) return false;
  float resolution = 0;
  int mode = 0;
  bool option = false;
  if (!AskStepSmoothingSettings(resolution, mode, option)) return false;
  // Taken after both questions, so a cancelled command leaves no snapshot, and before the first
  // write to the source.
  TakeUndoSnapshot(onStore ? kUndoStore : kUndoCurrentLayer);
  // Pixel size in millimetres from dots per inch: 300 dpi gives about 0.0847, 12000 dpi about
  // 0.0021.
  const double step = 25.4 / resolution;

  // Every pass before the result runs on a copy: Esc, a stop or a
  // computation fault leaves the source as it was. The smoother reads line
  // points only: arcs and curves go in as the points along them (a circle
  // would else be dropped as a contour of one point).
  if (FileHoldsCurveRecords(source) ? ConvertCurvesToLines(source, kWorkCopy, -1, 0) <= 0
                                    : !CopyVectorFile(source, kWorkCopy)) {
    return true;
  }
  if (!option) {
    SnapVectorFileToGrid(kWorkCopy, 0, 0.001);
  } else {
    RemoveDuplicateContours(kWorkCopy);
    if (!OptimizeBothWays(kWorkCopy, step, !onStore, colour)) return true;
  }
  const TStepSmoothingResult result = SmoothStaircaseContours(kWorkCopy, kSmoothed, mode, 2, step);
  if (result == kStepSmoothingNumeric) ShowMessageNumber(kMsgSmoothNumericFault);
  if (result != kStepSmoothingDone) return true;
  OptimizeAfterSmoothing(kSmoothed, mode, step);
  if (CheckEscapeAbort() != 0) return true;

  // Modes 2 and 3 take the smoothed lines as they are. Modes 0 and 1 round the corners, fit arcs
  // and turn these back into lines first.
  if (mode >= 2) {
    CopyOrAppendRecordFile(kSmoothed, source, kCopyNew | kCopyDraw | kCopyDropAttributes | kCopyDropLayers, colour);
  } else {
    if (!RoundContourCorners(kSmoothed, kRounded, -1, step / 2.0)) return true;
    if (!FitArcsToVectorFile(kRounded, kFitted, 0, 2.0 * std::numbers::pi, step / 2.0, 5000.0)) return true;
    if (ConvertCurvesToLines(kFitted, kResult, colour, 0) <= 0) return true;
    // A quarter of the step gives a tolerance of step / 80, finer than the step / 20 of the pass
    // before the rounding.
    OptimizeAfterSmoothing(kResult, mode, step / 4.0);
    if (!CopyVectorFile(kResult, source)) return true;
  }
  if (option) {
    // Works on the source itself, which already holds the result, so the return value is ignored:
    // Esc here only cuts the clean-up short.
    OptimizeBothWays(source, step, !onStore, colour);
    // The next run's form then starts from half the value, 6000 after 12000.
    HalveSmoothingResolution();
  }
  if (!onStore) RecountCurrentLayerRecords();
  RedrawCurrentView(2);
  return true;
}

// Services of the relief milling commands.
#include "relief/machining/relief_milling_services.h"

#include <algorithm>
#include <cstring>

#include "frame/messages.h"
#include "frame/param_file.h"
#include "model/geometry_2d.h"
#include "model/layer_files.h"
#include "paths/tool_table.h"
#include "frame/projection_params.h"
#include "relief/core/relief_files.h"
#include "relief/machining/relief_reduction.h"
#include "ui/common_dialogs.h"
#include "ui/popup_list.h"

namespace {

// Lets the user pick a compensation method, keeps milling values in the projection parameters and
// supplies small tool and number helpers. The parameter functions load the whole projection block,
// change their own fields and write it back, so they share that block with other settings and must
// not build it from scratch. The tool header function looks a tool up by number and writes it to a
// layer's path file.
constexpr int kCorrectionTitle = 1737;
constexpr TPopupEntry kCorrectionEntries[] = {{1741, "RelFrKExakt"}, {1728, "RelFrSpitz"}};
constexpr uint8_t kPreselectedState = 4;  // entry text in red

}  // namespace

void ChooseToolCorrectionMethod(int row, TCompensationMethod& method) {
  TPopupList list;
  InitPopupList(list);
  list.x = int16_t(row * 8);
  list.y = 0;
  list.title = GetMessageText(kCorrectionTitle, -39);
  SetPopupEntries(list, kCorrectionEntries);
  list.states[0] = kPreselectedState;
  ShowPopupMenu(list);
  if (list.result == 1) method = kCompensateFull;
  else if (list.result == 2) method = kCompensateSeparable;
}

void StoreReliefMillingResult(float depthRange) {
  // Read first so that the fields not set here go back unchanged.
  TProjectionParams p;
  GetProjectionParams(p);
  p.ReliefOutputMode = 1;
  p.ZMax = depthRange;
  PutProjectionParams(p);
}

float ReadClearingAngleStep() {
  TProjectionParams p;
  GetProjectionParams(p);
  return p.ClearingAngleStep;
}

void WriteClearingAngleStep(float degrees) {
  TProjectionParams p;
  GetProjectionParams(p);
  p.ClearingAngleStep = degrees;
  PutProjectionParams(p);
}

void ReadMillingReliefHeader(TReliefHeader& h) { ReadReliefHeader(kMillingReliefName, h); }

void WriteToolHeaderToPathLayer(int32_t layer, int32_t tool) {
  TToolRecord record;
  ReadToolRecord(record, tool);
  WriteToolHeaderFile(record, layer, BuildPLayerFileName(layer));
}

// Ball 1, tip 0.5 and 40 percent give 1.5 * 40 / 100 = 0.6.
float PercentOfToolRadius(float percent, float ball, float tip) { return (tip + ball) * percent / 100.0f; }

void AddToolMargin(float a, float b, int kind, float& x, float& y) {
  const float m = std::max(a, b);
  // With a = 0.1 and b = 0.2, kind 1 adds 0.4 to both values and kind 2 adds 0.2.
  const float add = kind < 2 ? 2 * m : m;
  x += add;
  y += add;
}

std::string FormatIntegerWidth(int32_t value, int width) {
  std::string text = FormatLongText(value, width);
  if (text.size() > 10) text.resize(10);
  return text;
}

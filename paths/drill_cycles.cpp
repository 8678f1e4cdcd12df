// The drill cycles; see drill_cycles.h.
#include "paths/drill_cycles.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "cad/point_entry.h"
#include "frame/data_slots.h"
#include "frame/file_helpers.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "model/layer_files.h"
#include "model/vector_store.h"
#include "paths/path_blocks.h"
#include "paths/property_dialog.h"
#include "paths/tool_table.h"
#include "paths/circle_paths.h"
#include "paths/machining_values.h"
#include "paths/object_machining.h"
#include "model/record_files.h"
#include "model/undo.h"
#include "frame/layer_colours.h"
#include <cstring>
#include "platform/files.h"
#include "ui/prompt_line.h"
#include "view/cursor_tracking.h"

namespace {
constexpr const char* kBoreFile = "VekAR2.TMP";
constexpr int16_t kMsgHoleDiameterCaption = 1424;
constexpr int16_t kMsgPeckingWhere = 7100;
constexpr int16_t kMsgPeckingWhereEnd = 7101;
}  // namespace

void ShowPeckingPrompt(const std::string& title) {
  ShowPromptLine(0, title, 261, 274);
  ShowPromptLine(1, GetMessageLine(kMsgPeckingWhere) + " " + GetMessageLine(kMsgPeckingWhereEnd), 261, 274);
}

void InputPositionOrPick(const std::string& prompt, TPointRecord& point) {
  TVectorRecord p{10, point.x, point.y, 0.0f};
  AskPointByMouseOrTyped(prompt, p);
  point = TPointRecord{uint8_t(ButtonResult == 4 ? 0 : 10), p.x, p.y};
}

void EditDrillParameters(const std::string& title, TDrillField* fields, int count, TDrillValues& values,
                         uint8_t& exitCode) {
  GetParamBlock(kMachiningValuesBlock, values.block, sizeof values.block);
  TMachiningValues v;
  std::memcpy(&v, values.block, sizeof v);
  values.tool = v.tool;
  values.layer = v.layer;
  TPropertyField f[kPropertyFieldsMax];
  count = std::clamp(count, 0, 3);
  f[0] = TPropertyField{GetMessageLine(kMsgHoleDiameterCaption), v.holeDiameter, 999.999f, 0};
  for (int i = 0; i < count; ++i)
    f[i + 1] = TPropertyField{GetMessageText(fields[i].caption, -39), fields[i].value, fields[i].upper, fields[i].lower};
  ShowPeckingPrompt(title);
  RunPropertyDialog(title, "BohrungBild", 192, 63, values.tool, values.layer, f, uint8_t(count + 1), exitCode);
  ShowPromptLine(0, "", 261, 274);
  if (exitCode == kPropertyCancelled) return;
  for (int i = 0; i < count; ++i) fields[i].value = f[i + 1].value;
  v.holeDiameter = f[0].value;
  v.tool = values.tool;
  v.layer = values.layer;
  std::memcpy(values.block, &v, sizeof v);
  PutParamBlock(kMachiningValuesBlock, values.block, sizeof values.block);
  TObjectOperation op;
  op.tool = values.tool;
  if (!CheckOperationTool(op)) exitCode = kPropertyCancelled;
}

void WriteDrillCycles(const TPointRecord* holes, int32_t count, const TDrillValues& values) {
  if (count <= 0 || values.layer < 0 || values.layer > HighestLayer) return;
  TMachiningValues v;
  std::memcpy(&v, values.block, sizeof v);
  TObjectOperation op;
  op.tool = values.tool;
  op.layer = values.layer;
  ReadToolRecord(op.record, op.tool);
  op.depth = std::max(0.001f, float(op.record.plungeDepth));
  op.record.plungeDepth = op.depth;
  op.perPass = op.record.extra[1] < 0.01f ? op.depth : op.record.extra[1];
  op.r = std::max(0.0f, float(op.record.tipRadius));
  op.allowance = std::clamp(float(op.record.extra[3]), 0.0f, 99.0f);
  TakeLayerUndoSnapshot(values.layer);
  float d = v.holeDiameter / 2 - op.r;
  if (d < -0.001f) {
    ShowTitledMessage(GetMessageLine(kMsgToolLargerThanHole));
    d = 0;
  }
  const std::string file = BuildLayerFileName(values.layer);
  const int16_t colour = MapLayerToColorIndex(values.layer);
  TObjectPathBlock block;
  OpenObjectPathBlock(values.layer, values.tool, block);
  if (block.start < 0) return;
  for (int32_t i = 0; i < count; ++i) {
    const float x = holes[i].x, y = holes[i].y;
    if (d <= 0.001f) {
      // Depths of the pecks are positive downwards, as in every path.
      WritePeckDrilling(file, values.tool, v.plungePercent, op.record.extra[2], op.perPass, op.depth, 0, y, x);
      continue;
    }
    EmptyVectorFile(kBoreFile);
    WriteCircularBore(kBoreFile, 'L', colour, v.plungePercent, values.tool, op.record.extra[2], v.rampAngle, op.perPass,
                      op.depth, op.depth * (1 - op.allowance / 100), 0, d,
                      std::max(0.0f, d - op.r * op.allowance / 100), y, x);
    ReduceFeedAtPathEnd(kBoreFile, op.record.clearanceHeight, op.depth, op.record.feedXY, op.r);
    CopyOrAppendRecordFile(kBoreFile, file, kCopyDraw, colour);
  }
  CloseObjectPathBlock(values.layer, block);
}

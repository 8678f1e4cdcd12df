// The drill cycles; see drill_cycles.h.
#include "paths/drill_cycles.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "frame/layer_colours.h"
#include "frame/messages.h"
#include "model/layer_files.h"
#include "model/record_files.h"
#include "model/undo.h"
#include "model/vector_store.h"
#include "paths/circle_paths.h"
#include "paths/machining_values.h"
#include "paths/object_machining.h"
#include "paths/path_blocks.h"
#include "paths/tool_table.h"

// Writes one path block per call: the tool's record and the block 35 values fill a single bore
// description, and each hole changes only its centre. The undo snapshot is taken before the first
// write to the layer, and a block that cannot be opened ends the call before any hole is written.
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
  // The radius the tool centre runs on: a 20 mm hole with a tool radius of 3 gives 7. With an
  // allowance of 10 percent the roughing radius is then 6.7, and at depth 10 roughing stops at 9.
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
  // Every hole is the same bore at its own centre.
  TBore bore;
  bore.tool = values.tool;
  bore.colour = colour;
  bore.plungePercent = v.plungePercent;
  bore.retract = op.record.extra[2];
  bore.rampAngle = v.rampAngle;
  bore.depthPerPass = op.perPass;
  bore.roughFinalDepth = op.depth * (1 - op.allowance / 100);
  bore.totalDepth = op.depth;
  bore.roughRadius = std::max(0.0f, d - op.r * op.allowance / 100);
  bore.finishRadius = d;
  for (int32_t i = 0; i < count; ++i) {
    bore.x = holes[i].x;
    bore.y = holes[i].y;
    if (d <= 0.001f) {
      WriteBorePecks(file, bore);
      continue;
    }
    // The hole file carries one bore at a time. Emptying it first keeps the previous bore from
    // being appended again, and the feed reduction sees only this bore's path before it is copied
    // to the layer.
    EmptyVectorFile(kHoleFile);
    WriteCircularBore(kHoleFile, bore);
    ReduceFeedAtPathEnd(kHoleFile, op.record.clearanceHeight, op.depth, op.record.feedXY, op.r);
    CopyOrAppendRecordFile(kHoleFile, file, kCopyDraw, colour);
  }
  CloseObjectPathBlock(values.layer, block);
}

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
#include "platform/files.h"
#include "view/cursor_tracking.h"

void InputPositionOrPick(const std::string& prompt, TPointRecord& point) {
  TVectorRecord p{10, point.x, point.y, 0.0f};
  AskPointByMouseOrTyped(prompt, p);
  point = TPointRecord{uint8_t(ButtonResult == 4 ? 0 : 10), p.x, p.y};
}

void EditDrillParameters(const std::string& title, TDrillField* fields, int count, TDrillValues& values,
                         uint8_t& exitCode) {
  GetParamBlock(35, values.block, sizeof values.block);
  values.layer = int16_t(CurrentLayer);
  TPropertyField f[kPropertyFieldsMax];
  count = std::clamp(count, 0, 3);
  for (int i = 0; i < count; ++i)
    f[i] = TPropertyField{GetMessageText(fields[i].caption, -39), fields[i].value, fields[i].upper, fields[i].lower};
  RunPropertyDialog(title, "BohrungBild", 192, 63, values.tool, values.layer, f, uint8_t(count), exitCode);
  if (exitCode == kPropertyCancelled) return;
  for (int i = 0; i < count; ++i) fields[i].value = f[i].value;
  PutParamBlock(35, values.block, sizeof values.block);
}

void WriteDrillCycles(const TPointRecord* holes, int32_t count, const TDrillValues& values) {
  if (count <= 0 || values.layer < 0 || values.layer > HighestLayer) return;
  TToolRecord tool;
  ReadToolRecord(tool, values.tool);
  const std::string file = BuildLayerFileName(values.layer);
  int slot = 0;
  int32_t start = -1, start2 = -1;
  TToolPathHeader header{};
  if (!plat::FileExists(file)) CreateEmptyFile(file);
  OpenDataFileSlot(file, 1, slot, 2);
  if (slot == 0) return;
  SeekSlotEnd(slot);
  WritePathHeaderToSlot(values.layer, slot, tool, start, start2, header, 70.0f);
  CloseDataFileSlot(slot);
  if (start < 0) return;
  std::vector<TVectorRecord> path;
  float x1 = holes[0].x, y1 = holes[0].y, x2 = x1, y2 = y1;
  for (int32_t i = 0; i < count; ++i) {
    const float x = holes[i].x, y = holes[i].y;
    path.push_back({kRecContourStart, x, y, 0.0f});
    path.push_back({kRec3DPoint, x, y, -std::fabs(tool.plungeDepth)});
    x1 = std::min(x1, x), y1 = std::min(y1, y), x2 = std::max(x2, x), y2 = std::max(y2, y);
  }
  const TExtentsPair e{{0, x1, y1}, {0, x2, y2}};
  if (!WriteVectorRecords(file, path.data(), path.size(), true)) ShowMessageNumber(8);
  OpenDataFileSlot(file, 1, slot, 2);
  if (slot == 0) return;
  PatchPathFileHeader(slot, e, header, DataFileSlotSize(slot), start);
  LayerRecordCounts[values.layer] = DataFileSlotSize(slot);
  CloseDataFileSlot(slot);
}

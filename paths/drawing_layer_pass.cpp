// A drawing layer passed through to the machine: unmarked contours go out as
// they are, a marked one stops the run.
#include "paths/drawing_layer_pass.h"

#include <cstring>

#include "cad/contour_editing.h"
#include "frame/data_slots.h"
#include "frame/layer_colours.h"
#include "frame/messages.h"
#include "model/layer_files.h"
#include "model/vector_records.h"
#include "view/view_transform.h"

bool IsMachiningContourMark(float z) { return z == -1.0f || z == -2.0f || z == -4.0f || z <= -1000.0f; }

namespace {

void GrowByRecord(TExtentsPair& extents, const TVectorRecord& r) {
  if (!IsPositionRecordType(r.type)) return;
  if (r.x < extents.minCorner.x) extents.minCorner.x = r.x;
  if (r.y < extents.minCorner.y) extents.minCorner.y = r.y;
  if (r.x > extents.maxCorner.x) extents.maxCorner.x = r.x;
  if (r.y > extents.maxCorner.y) extents.maxCorner.y = r.y;
}

// Visits the layer file block by block; false from the visitor stops.
template <typename Visit>
void VisitLayerRecords(const std::string& name, Visit visit) {
  int slot = 0;
  OpenDataFileSlot(name, 1, slot, 0);
  if (slot == 0) return;
  TRecordBuffer buffer;
  AllocRecordBuffer(1, buffer, 1);
  bool go = true;
  while (go) {
    int32_t read = 0;
    ReadDataFileSlot(slot, buffer, kSlotBlockRecords, read);
    if (read <= 0) break;
    go = visit(reinterpret_cast<const TVectorRecord*>(buffer.bytes.data()), read);
    if (read < kSlotBlockRecords) break;
  }
  CloseDataFileSlot(slot);
}

}  // namespace

void MachineDrawingLayer(int16_t layer, int slot, TExtentsPair& extents, uint8_t radiusSetting,
                         const TToolRecord* tools) {
  (void)radiusSetting;
  (void)tools;
  if (layer < 0 || layer > kMaxLayerNumber) return;
  const std::string name = BuildLayerFileName(layer);
  if (CountVectorRecordsQuiet(name) <= 0) return;
  // The whole layer is checked before anything is written, so that a
  // refused layer leaves nothing half copied.
  bool marked = false;
  VisitLayerRecords(name, [&](const TVectorRecord* records, int32_t count) {
    for (int32_t i = 0; i < count && !marked; ++i)
      marked = IsContourStartType(records[i].type) && IsMachiningContourMark(records[i].z);
    return !marked;
  });
  if (marked) {
    ShowTitledMessage(GetMessageText(kMarkedContourMessage, -39) + " (" + std::to_string(layer) + ")");
    ErrorCode = 1;
    return;
  }
  VisitLayerRecords(name, [&](const TVectorRecord* records, int32_t count) {
    TRecordBuffer out;
    out.bytes.assign(size_t(count) * sizeof(TVectorRecord), 0);
    std::memcpy(out.bytes.data(), records, out.bytes.size());
    for (int32_t i = 0; i < count; ++i) {
      DrawVectorRecord(records[i]);
      GrowByRecord(extents, records[i]);
    }
    int32_t written = 0;
    WriteDataFileSlot(slot, out, count, written);
    if (written < count) {
      if (ErrorCode <= 0) ErrorCode = 1;
      return false;
    }
    return true;
  });
}

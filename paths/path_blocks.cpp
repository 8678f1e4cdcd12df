// Path blocks inside layer files.
#include "paths/path_blocks.h"

#include <cstring>

#include "frame/checked_files.h"
#include "frame/data_slots.h"
#include "model/layer_files.h"
#include "model/record_files.h"
#include "model/tool_header_records.h"
#include "paths/path_layer_collection.h"
#include "paths/tool_table.h"

namespace {


// A RAM slot answers from its own position field, a disk slot in use from its file. An empty or
// unknown slot gives 0, the same value as a slot at its start.
int32_t SlotPosition(int slot) {
  if (slot >= kFirstRamSlot && slot <= kLastRamSlot)
    return RamFileSlots[slot].file != nullptr ? RamFileSlots[slot].file->position : 0;
  if (slot >= 1 && slot <= kDiskSlotCount && DiskFileSlots[slot].kind != 0)
    return GetFilePosChecked(DataFileSlotFile(slot));
  return 0;
}

int32_t WriteRecords(int slot, const TVectorRecord* records, int32_t count) {
  TRecordBuffer buffer;
  buffer.bytes.assign(size_t(count) * sizeof(TVectorRecord), 0);
  std::memcpy(buffer.bytes.data(), records, buffer.bytes.size());
  int32_t written = 0;
  WriteDataFileSlot(slot, buffer, count, written);
  return written;
}

}  // namespace

void WritePathHeaderToSlot(int16_t layer, int slot, const TToolRecord& tool, int32_t& start, int32_t& start2,
                           TToolPathHeader& header, float kind) {
  if (layer > int16_t(HighestLayer)) return;
  start = SlotPosition(slot);
  start2 = start;
  BuildToolHeaderBlock(layer, tool, header, kind);
  WriteRecords(slot, header.records, kPathLayerHeaderRecords);
}

void PatchPathFileHeader(int slot, const TExtentsPair& extents, TToolPathHeader& header, int32_t end,
                         int32_t start) {
  // A block without path records passes, as end then equals start + 12; a smaller end would put
  // the closing record inside the header.
  if (start < 0 || end < start + kPathLayerHeaderRecords) return;
  // Patching anything but an opened block would overwrite path records.
  TRecordBuffer buffer;
  buffer.bytes.assign(4 * sizeof(TVectorRecord), 0);
  SeekDataFileSlot(slot, start);
  int32_t read = 0;
  ReadDataFileSlot(slot, buffer, 4, read);
  const TVectorRecord* found = reinterpret_cast<const TVectorRecord*>(buffer.bytes.data());
  if (read != 4 || found[0].type != kRecMinCorner || found[1].type != kRecMaxCorner ||
      found[2].type != kRecPathFactor || found[3].type != kRecPathLayer)
    return;
  TVectorRecord* r = header.records;
  r[0].x = extents.minCorner.x;
  r[0].y = extents.minCorner.y;
  // The closing record counts although it is written last: with start 100 and end 150, records 100
  // to 149 are 50 and the one at 150 makes 51.
  SetRecordZInt(r[0], end - start + 1);
  r[1].x = extents.maxCorner.x;
  r[1].y = extents.maxCorner.y;
  // The minimum corner is held twice, in record 0 and again split over record 1's z and record 3's
  // y, so both copies must change together.
  r[1].z = extents.minCorner.x;
  r[3].y = extents.minCorner.y;
  // The read above moved the slot past the four records, so the position goes back to start first.
  SeekDataFileSlot(slot, start);
  WriteRecords(slot, r, 4);
  SeekDataFileSlot(slot, end);
  // Entry 12 lies just past the twelve header records. Nothing here fills it, so header must be
  // the one WritePathHeaderToSlot built for this block.
  WriteRecords(slot, &r[12], 1);
}

bool ReadPathLayerStations(int layer, std::vector<int>& stations) {
  stations.clear();
  if (layer < 0 || layer > int(HighestLayer)) return false;
  const std::string name = BuildLayerFileName(int16_t(layer));
  if (!IsToolPathFile(name)) return false;
  int slot = 0;
  OpenDataFileSlot(name, 1, slot, 0);
  // True only tells that the file is a path file; without a slot the list stays empty.
  if (slot == 0) return true;
  VisitSlotVectorRecords(slot, [&](const TVectorRecord& r) {
    if (r.type != kRecTool8) return;
    TToolRecord tool{};
    ReadToolHeaderRecord(r, tool);
    stations.push_back(tool.changeStation);
  });
  CloseDataFileSlot(slot);
  return true;
}

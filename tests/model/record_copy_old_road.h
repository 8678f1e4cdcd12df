// The copy of record files as it was before it moved plain copies as bytes
// in pieces of whole pages and other copies in larger blocks: blocks of 5000
// records through the slots, the progress shown after each block's read.
// Kept as the reference the new roads are compared with (output bytes,
// errors, journal, progress display).
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "frame/data_slots.h"
#include "frame/messages.h"
#include "frame/progress_bar.h"
#include "frame/window_draw.h"
#include "model/model_hooks.h"
#include "model/record_files.h"
#include "model/vector_records.h"
#include "platform/files.h"

namespace oldroad {

// Whether a record goes into the target, and in which form.
inline bool KeepForTarget(TVectorRecord& record, bool vectorTarget, int flags) {
  const uint8_t type = record.type;
  if (type == kRecEmpty) return false;
  if (type == kRecLayer && (flags & kCopyDropLayers)) return false;
  const bool attribute = type == kRecMinCorner || type == kRecMaxCorner || type == kRecPathFactor ||
                         type == kRecPathLayer || type == kRecPathEnd;
  if (vectorTarget) return !((flags & kCopyDropAttributes) && (attribute || (type >= 150 && type <= 157)));
  if (attribute || (type >= 150 && type <= 156)) return false;
  if (type == kRecTool8) {
    // The change station travels as a layer record in point files.
    float station;
    std::memcpy(&station, &record.z, 4);
    record.type = kRecLayer;
    record.x = station;
    record.y = 0.0f;
  }
  return true;
}

// Vector to vector, records are kept or dropped by their type alone and are
// never changed: the kept ones of a block are moved down in runs inside the
// block itself (none move when nothing is dropped), so that the block can be
// written from where it was read. Returns the records kept.
inline int32_t CompactKeptVectorRecords(TRecordBuffer& block, int32_t count, const bool (&keep)[256]) {
  uint8_t* bytes = block.bytes.data();
  const size_t size = kVectorRecordSize;
  // A plain copy keeps every record of nearly every block: one pass without
  // branches tells, and the block is written as it was read.
  // Four lanes, so that the lookups do not wait on one another.
  bool lane[4] = {true, true, true, true};
  int32_t k = 0;
  for (; k + 4 <= count; k += 4) {
    const uint8_t* at = bytes + static_cast<size_t>(k) * size;
    lane[0] &= keep[at[0]];
    lane[1] &= keep[at[size]];
    lane[2] &= keep[at[2 * size]];
    lane[3] &= keep[at[3 * size]];
  }
  for (; k < count; ++k) lane[0] &= keep[bytes[static_cast<size_t>(k) * size]];
  if (lane[0] && lane[1] && lane[2] && lane[3]) return count;
  int32_t kept = 0;
  int32_t i = 0;
  while (i < count) {
    while (i < count && !keep[bytes[static_cast<size_t>(i) * size]]) ++i;
    const int32_t runStart = i;
    while (i < count && keep[bytes[static_cast<size_t>(i) * size]]) ++i;
    const int32_t run = i - runStart;
    if (run > 0 && runStart != kept)
      std::memmove(bytes + static_cast<size_t>(kept) * size, bytes + static_cast<size_t>(runStart) * size,
                   static_cast<size_t>(run) * size);
    kept += run;
  }
  return kept;
}

inline TVectorRecord RecordAt(const TRecordBuffer& buffer, uint32_t recordSize, int32_t i) {
  TVectorRecord record{};
  std::memcpy(&record, buffer.bytes.data() + static_cast<size_t>(i) * recordSize, recordSize);
  return record;
}

inline void PutRecordAt(TRecordBuffer& buffer, uint32_t recordSize, int32_t i, const TVectorRecord& record) {
  std::memcpy(buffer.bytes.data() + static_cast<size_t>(i) * recordSize, &record, recordSize);
}

inline void CopyOrAppendRecordFile(const std::string& source, const std::string& target, int flags, int colour) {
  const bool drawing = (flags & kCopyDraw) != 0;
  const bool copyNew = (flags & kCopyNew) != 0;
  if (drawing) EraseMouseCursor();
  const TDataFileKind sourceKind = GetDataFileKind(source);
  if (sourceKind == 0) return;
  const TDataFileKind targetKind = GetDataFileKind(target);
  if (targetKind == 0) return;
  if ((sourceKind != 1 && sourceKind != 3) || (targetKind != 1 && targetKind != 3)) return;
  const bool sameFile = FindRamFileSlot(source) == 0 && plat::HostPathOf(source) == plat::HostPathOf(target);
  if (sameFile && copyNew) return;  // creating the target would empty the source

  int sourceSlot = 0;
  OpenDataFileSlot(source, sourceKind, sourceSlot, 0);
  if (sourceSlot == 0) return;
  TRecordBuffer input, output;
  AllocRecordBuffer(sourceKind, input, 1);
  AllocRecordBuffer(targetKind, output, 1);
  int targetSlot = 0;
  OpenDataFileSlot(target, copyNew ? targetKind + 1 : targetKind, targetSlot, 2);
  if (targetSlot == 0) {
    CloseDataFileSlot(sourceSlot);
    return;
  }
  const uint32_t sourceSize = DataFileRecordSize(sourceKind);
  const uint32_t targetSize = DataFileRecordSize(targetKind);
  const bool vectorTarget = targetKind == 1;
  const bool vectorToVector = sourceKind == 1 && vectorTarget;
  bool keepType[256];
  for (int type = 0; type < 256; ++type) {
    TVectorRecord probe{};
    probe.type = static_cast<uint8_t>(type);
    keepType[type] = KeepForTarget(probe, true, flags);
  }

  // The copy ends at the source's length as found now, so that a file
  // appended to itself cannot grow without end.
  const int32_t total = DataFileSlotSize(sourceSlot);
  // Each file keeps its own position from block to block, unless source and
  // target are one file or one slot (a file appended to itself): then every
  // block seeks its place.
  const bool seekEachBlock = sameFile || sourceSlot == targetSlot;
  bool shortWrite = false;
  if (total > 0) {
    if (!drawing) StartProgressBar(total);
    if (!copyNew) SeekSlotEnd(targetSlot);
    int32_t done = 0;
    for (;;) {
      int32_t read = 0;
      if (seekEachBlock) SeekDataFileSlot(sourceSlot, done);
      ReadDataFileSlot(sourceSlot, input, std::min(kSlotBlockRecords, total - done), read);
      done += read;
      if (drawing) SetDrawColorAndMode(13, colour);
      else UpdateProgressBar(done);
      int32_t kept = 0;
      if (vectorToVector) {
        if (drawing)
          for (int32_t i = 0; i < read; ++i) ModelViewDoor.drawVectorRecord(RecordAt(input, sourceSize, i));
        kept = CompactKeptVectorRecords(input, read, keepType);
      } else {
        for (int32_t i = 0; i < read; ++i) {
          TVectorRecord record = RecordAt(input, sourceSize, i);
          if (drawing) ModelViewDoor.drawVectorRecord(record);
          if (KeepForTarget(record, vectorTarget, flags)) PutRecordAt(output, targetSize, kept++, record);
        }
      }
      int32_t written = 0;
      if (kept > 0) {
        if (seekEachBlock) SeekSlotEnd(targetSlot);
        WriteDataFileSlot(targetSlot, vectorToVector ? input : output, kept, written);
      }
      shortWrite = written < kept;
      if (read != kSlotBlockRecords || shortWrite || done >= total) break;
    }
  }
  if (shortWrite) ShowMessageNumber(8);
  CloseDataFileSlot(targetSlot);
  CloseDataFileSlot(sourceSlot);
  if (drawing) ModelViewDoor.flushDrawnRecords();
}

}  // namespace oldroad

// The record writer the path generators share: records collected in a
// buffer of 1000 and handed to the target file in blocks through the checked
// file layer, each one drawn on the screen in the writer's colour as it is
// put (no drawing for a negative colour), and, when asked, a record equal in
// type, x, y and z to the one put just before it dropped.
//
// The target is opened at its end (created when it is missing) or written
// anew. A failed block sets ErrorCode 1011 through the checked layer and the
// writer drops everything after it (failed tells the caller).
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "frame/checked_files.h"
#include "model/record_stream.h"
#include "model/vector_records.h"

constexpr uint32_t kPathWriterBlock = 1000;      // records per block write
constexpr uint32_t kPassWriterBlock = 5000;      // the same for the pass runs

struct TPathRecordWriter {
  TFileRec file{};
  TRecordFileWriter writer;
  bool open = false;
  bool failed = false;
  bool dropRepeats = false;
  int16_t colour = -1;      // drawing colour, -1 none
  TVectorRecord last{};     // the record put last
  bool haveLast = false;
  int64_t written = 0;      // records put (after drops)
  std::vector<TVectorRecord>* memory = nullptr;  // the target when no file is written
};

// Opens the target: append at its end (created empty when missing), else
// written anew. False when it cannot be opened (the checked layer has said
// why).
// blockRecords: records per block write (1000 for the generators, 5000 for
// the pass runs).
bool OpenPathRecordWriter(TPathRecordWriter& w, const std::string& name, bool append, int16_t colour,
                          bool dropRepeats, uint32_t blockRecords = kPathWriterBlock);
// The same writer into records in memory (appended to target): no file, no
// failure.
void OpenPathRecordMemory(TPathRecordWriter& w, std::vector<TVectorRecord>& target, int16_t colour,
                          bool dropRepeats);
void PutPathRecordChecked(TPathRecordWriter& w, const TVectorRecord& record);
// Without drawing and while the block has room: straight into the buffer.
inline void PutPathRecord(TPathRecordWriter& w, const TVectorRecord& record) {
  if (w.colour >= 0 || w.writer.buffered + 1 >= w.writer.blockRecords) {
    PutPathRecordChecked(w, record);
    return;
  }
  if (w.dropRepeats && w.haveLast && record.type == w.last.type && record.x == w.last.x && record.y == w.last.y &&
      record.z == w.last.z)
    return;
  std::memcpy(w.writer.buffer.data() + size_t(w.writer.buffered) * sizeof(TVectorRecord), &record,
              sizeof(TVectorRecord));
  ++w.writer.buffered;
  ++w.writer.put;
  w.last = record;
  w.haveLast = true;
  ++w.written;
}
inline void PutPathRecord(TPathRecordWriter& w, uint8_t type, double x, double y, double z) {
  PutPathRecord(w, TVectorRecord{type, float(x), float(y), float(z)});
}
// Writes what waits; the file stays open.
void FlushPathRecordWriter(TPathRecordWriter& w);
// Flushes and closes; true when every record arrived.
bool ClosePathRecordWriter(TPathRecordWriter& w);

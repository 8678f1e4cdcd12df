// The shared record writer of the path generators; see path_record_writer.h.
#include "paths/path_record_writer.h"

#include <cassert>

#include "frame/window_draw.h"
#include "platform/files.h"
#include "view/view_transform.h"

// Collects path records into a file through a block writer, or into a caller's vector, and draws
// each kept record when the colour is zero or more. Opening resets all state, so the writer must
// be closed first; puts then follow, and closing flushes the last partial block and reports
// whether writing failed. A failed open leaves the writer closed.
bool OpenPathRecordWriter(TPathRecordWriter& w, const std::string& name, bool append, int16_t colour,
                          bool dropRepeats, uint32_t blockRecords) {
  assert(!w.open);
  w = TPathRecordWriter{};
  w.colour = colour;
  w.dropRepeats = dropRepeats;
  if (append) {
    OpenOrCreateFileChecked(w.file, name, kVectorRecordSize, 2);
    if (!plat::IsOpen(w.file)) return false;
    plat::Seek(w.file, plat::FileSize(w.file));
  } else {
    AssignFileChecked(w.file, name);
    RewriteFileChecked(w.file, kVectorRecordSize);
    if (!plat::IsOpen(w.file)) return false;
  }
  StartRecordFileWriter(w.writer, w.file, kVectorRecordSize, blockRecords, WriteBlockCheckedCall);
  w.open = true;
  if (colour >= 0) SetDrawColorAndMode(plat::kRopCopy, colour);
  return true;
}

void OpenPathRecordMemory(TPathRecordWriter& w, std::vector<TVectorRecord>& target, int16_t colour,
                          bool dropRepeats) {
  assert(!w.open);
  w = TPathRecordWriter{};
  w.colour = colour;
  w.dropRepeats = dropRepeats;
  // Only the address is kept, so the vector must outlive the writer; records already in it stay.
  w.memory = &target;
  // A block of one record sends every put through PutPathRecordChecked.
  w.writer.blockRecords = 1;
  w.open = true;
  if (colour >= 0) SetDrawColorAndMode(plat::kRopCopy, colour);
}

void PutPathRecordChecked(TPathRecordWriter& w, const TVectorRecord& r) {
  assert(w.open);
  // Compares with the last kept record only: A, A, B, A leaves A, B, A.
  if (w.dropRepeats && w.haveLast && r.type == w.last.type && r.x == w.last.x && r.y == w.last.y && r.z == w.last.z)
    return;
  w.last = r;
  w.haveLast = true;
  if (w.memory != nullptr)
    w.memory->push_back(r);
  else
    PutRecord(w.writer, &r);
  ++w.written;
  if (w.colour >= 0) DrawVectorRecord(r);
}

void FlushPathRecordWriter(TPathRecordWriter& w) {
  if (!w.open || w.memory != nullptr) return;
  FlushRecordFileWriter(w.writer);
  // A failure stays set through later flushes until the next open.
  w.failed = w.failed || w.writer.failed;
}

// Returns false for a writer that is not open, so a second close also gives false.
bool ClosePathRecordWriter(TPathRecordWriter& w) {
  if (!w.open) return false;
  if (w.memory != nullptr) {
    w.open = false;
    return true;
  }
  FlushPathRecordWriter(w);
  CloseFileChecked(w.file);
  w.open = false;
  return !w.failed;
}

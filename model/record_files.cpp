// Whole-file record operations.
//
// Sections:
//   extents                         ReadFileExtents
//   copy and append                 the record road: blocks of records kept or
//                                   converted, shown in steps of 5000
//   the byte road of a plain copy   pieces of whole pages, the scan for empty
//                                   records; CopyOrAppendRecordFile and the
//                                   record ranges
//   transforms in place             shift, mirror, scale, rotate
#include "model/record_files.h"

#include <algorithm>
#include <climits>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "frame/checked_files.h"
#include "frame/data_slots.h"
#include "frame/messages.h"
#include "frame/progress_bar.h"
#include "frame/window_draw.h"
#include "model/layer_files.h"
#include "model/model_hooks.h"
#include "model/vector_store.h"
#include "platform/files.h"

namespace {

constexpr double kStoredExtentsMinSpan = 0.1;  // a stored head narrower than this is rescanned

// Record i of a block buffer as a vector record (a point record gets z 0).
TVectorRecord RecordAt(const TRecordBuffer& buffer, uint32_t recordSize, int32_t i) {
  TVectorRecord record{};
  std::memcpy(&record, buffer.bytes.data() + static_cast<size_t>(i) * recordSize, recordSize);
  return record;
}

void PutRecordAt(TRecordBuffer& buffer, uint32_t recordSize, int32_t i, const TVectorRecord& record) {
  std::memcpy(buffer.bytes.data() + static_cast<size_t>(i) * recordSize, &record, recordSize);
}

// A record file of kind 1 (vector) or 3 (point) opened read/write with the
// record count and its stored extents head, if any.
struct TOpenRecordFile {
  int slot = 0;
  TDataFileKind kind = 0;
  uint32_t recordSize = 0;
  int32_t count = 0;
  bool hasHead = false;
  TVectorRecord head[2] = {};
};

bool OpenForRewrite(const std::string& name, TOpenRecordFile& file, TRecordBuffer& buffer) {
  file.kind = GetDataFileKind(name);
  if (file.kind != 1 && file.kind != 3) return false;
  OpenDataFileSlot(name, file.kind, file.slot, 2);
  if (file.slot == 0) return false;
  file.recordSize = DataFileRecordSize(file.kind);
  AllocRecordBuffer(file.kind, buffer, 1);
  file.count = DataFileSlotSize(file.slot);
  if (file.count >= 2) {
    int32_t read = 0;
    SeekDataFileSlot(file.slot, 0);
    ReadDataFileSlot(file.slot, buffer, 2, read);
    if (read == 2) {
      file.head[0] = RecordAt(buffer, file.recordSize, 0);
      file.head[1] = RecordAt(buffer, file.recordSize, 1);
      file.hasHead = file.head[0].type == kRecMinCorner && file.head[1].type == kRecMaxCorner;
    }
  }
  return true;
}

// Writes the head records at the start of the file.
void WriteHead(const TOpenRecordFile& file, TRecordBuffer& buffer, const TVectorRecord& minCorner,
               const TVectorRecord& maxCorner) {
  PutRecordAt(buffer, file.recordSize, 0, minCorner);
  PutRecordAt(buffer, file.recordSize, 1, maxCorner);
  int32_t written = 0;
  SeekDataFileSlot(file.slot, 0);
  WriteDataFileSlot(file.slot, buffer, 2, written);
}

// How a block-by-block rewrite ended.
enum TRewriteResult { kRewriteDone, kRewriteShortRead, kRewriteShortWrite };

// Passes every record of an opened file through mapRecord and writes each
// block back in place; the head records are left for the caller to rewrite.
// Stops at the first block that cannot be read or written in full.
template <class TMapRecord>
TRewriteResult RewriteRecords(const TOpenRecordFile& file, TRecordBuffer& buffer, bool showProgress,
                              TMapRecord mapRecord) {
  for (int32_t position = 0; position < file.count;) {
    int32_t read = 0;
    SeekDataFileSlot(file.slot, position);
    ReadDataFileSlot(file.slot, buffer, std::min(kSlotBlockRecords, file.count - position), read);
    if (read <= 0) return kRewriteShortRead;
    for (int32_t i = 0; i < read; ++i) {
      if (file.hasHead && position + i < 2) continue;
      TVectorRecord record = RecordAt(buffer, file.recordSize, i);
      mapRecord(record);
      PutRecordAt(buffer, file.recordSize, i, record);
    }
    int32_t written = 0;
    SeekDataFileSlot(file.slot, position);
    WriteDataFileSlot(file.slot, buffer, read, written);
    if (written != read) return kRewriteShortWrite;
    position += read;
    if (showProgress) UpdateProgressBar(position);
  }
  return kRewriteDone;
}

// The head after mapping both corners: the box they span.
void MapHead(const TVectorRecord (&head)[2], double ax, double bx, double ay, double by, TVectorRecord& minCorner,
             TVectorRecord& maxCorner) {
  const double x1 = ax * head[0].x + bx, x2 = ax * head[1].x + bx;
  const double y1 = ay * head[0].y + by, y2 = ay * head[1].y + by;
  minCorner = head[0];
  maxCorner = head[1];
  minCorner.x = static_cast<float>(std::min(x1, x2));
  minCorner.y = static_cast<float>(std::min(y1, y2));
  maxCorner.x = static_cast<float>(std::max(x1, x2));
  maxCorner.y = static_cast<float>(std::max(y1, y2));
}

// The extents widened by the points of a block of records of kSize bytes,
// in order. The record size is a constant and the extents are widened in
// locals: the loop keeps them in registers.
template <uint32_t kSize, bool kVectorFile>
void WidenExtentsByBlock(const TRecordBuffer& buffer, int32_t count, TVectorExtentsPair& pair) {
  float minX = pair.minCorner.x, minY = pair.minCorner.y, minZ = pair.minCorner.z;
  float maxX = pair.maxCorner.x, maxY = pair.maxCorner.y, maxZ = pair.maxCorner.z;
  const uint8_t* bytes = buffer.bytes.data();
  for (int32_t i = 0; i < count; ++i) {
    // The fields read one by one: a copy of the whole record would be read
    // back before its bytes were all stored.
    const uint8_t* at = bytes + size_t(i) * kSize;
    const uint8_t type = at[0];
    const bool counts = type == kRecLinePoint || type == kRecContourStart || type == kRecSplinePoint ||
                        (kVectorFile && type == kRec3DPoint);
    if (!counts) continue;
    float x, y;
    std::memcpy(&x, at + 1, 4);
    std::memcpy(&y, at + 5, 4);
    minX = Lesser(minX, x);
    minY = Lesser(minY, y);
    maxX = Greater(maxX, x);
    maxY = Greater(maxY, y);
    // A contour start's z is a mark and a pen-up point's z a move flag
    // (IsPenUpPoint); only the others are heights.
    if constexpr (kVectorFile) {
      float z;
      std::memcpy(&z, at + 9, 4);
      if (type != kRecContourStart && !(type == kRecLinePoint && z <= kPenUpZ)) {
        minZ = Lesser(minZ, z);
        maxZ = Greater(maxZ, z);
      }
    }
  }
  pair.minCorner.x = minX;
  pair.minCorner.y = minY;
  pair.minCorner.z = minZ;
  pair.maxCorner.x = maxX;
  pair.maxCorner.y = maxY;
  pair.maxCorner.z = maxZ;
}

}  // namespace

// --- extents ------------------------------------------------------------------------------

void ReadFileExtents(const std::string& name, TVectorExtentsPair& pair) {
  ResetVectorExtents(pair);
  const TDataFileKind kind = GetDataFileKind(name);
  if (kind != 1 && kind != 3) return;
  int slot = 0;
  OpenDataFileSlot(name, kind, slot, 0);
  if (slot == 0) return;
  const uint32_t recordSize = DataFileRecordSize(kind);
  const bool vectorFile = kind == 1;
  TRecordBuffer buffer;
  AllocRecordBuffer(kind, buffer, 1);

  int32_t read = 0;
  ReadDataFileSlot(slot, buffer, 2, read);
  if (read < 2) {
    pair.minCorner = TVectorRecord{};
    pair.maxCorner = TVectorRecord{};
  } else {
    const TVectorRecord first = RecordAt(buffer, recordSize, 0);
    const TVectorRecord second = RecordAt(buffer, recordSize, 1);
    if (first.type == kRecMinCorner && second.type == kRecMaxCorner) {
      pair.minCorner = first;
      pair.maxCorner = second;
    }
    const bool wideEnough = static_cast<double>(pair.maxCorner.x) - pair.minCorner.x > kStoredExtentsMinSpan &&
                            static_cast<double>(pair.maxCorner.y) - pair.minCorner.y > kStoredExtentsMinSpan;
    if (!wideEnough) {
      ResetVectorExtents(pair);
      if (vectorFile) {
        pair.minCorner.z = 10000.0f;
        pair.maxCorner.z = -10000.0f;
      }
      SeekDataFileSlot(slot, 0);
      do {
        read = 0;
        ReadDataFileSlot(slot, buffer, kSlotBlockRecords, read);
        if (vectorFile) {
          WidenExtentsByBlock<kVectorRecordSize, true>(buffer, read, pair);
        } else {
          WidenExtentsByBlock<sizeof(TPointRecord), false>(buffer, read, pair);
        }
      } while (read == kSlotBlockRecords);
    }
  }
  pair.minCorner.type = kRecMinCorner;
  pair.maxCorner.type = kRecMaxCorner;
  CloseDataFileSlot(slot);
}

// --- copy and append -------------------------------------------------------------------------

// Whether a record goes into the target, and in which form.
bool KeepRecordForCopyTarget(TVectorRecord& record, bool vectorTarget, int flags) {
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
// never changed: the kept ones of a part of the block are moved down to `to`
// (at or before the part) in runs, so that the block can be written from
// where it was read (none move when nothing is dropped). Returns the records
// kept.
static int32_t CompactKeptVectorRecords(uint8_t* bytes, int32_t count, uint8_t* to, const bool (&keep)[256]) {
  const size_t size = kVectorRecordSize;
  // A plain copy keeps every record of nearly every block: one pass without
  // branches tells, and the part stays where it was read.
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
  if (lane[0] && lane[1] && lane[2] && lane[3]) {
    if (to != bytes && count > 0) std::memmove(to, bytes, static_cast<size_t>(count) * size);
    return count;
  }
  int32_t kept = 0;
  int32_t i = 0;
  while (i < count) {
    while (i < count && !keep[bytes[static_cast<size_t>(i) * size]]) ++i;
    const int32_t runStart = i;
    while (i < count && keep[bytes[static_cast<size_t>(i) * size]]) ++i;
    const int32_t run = i - runStart;
    uint8_t* runTarget = to + static_cast<size_t>(kept) * size;
    const uint8_t* runSource = bytes + static_cast<size_t>(runStart) * size;
    if (run > 0 && runTarget != runSource) std::memmove(runTarget, runSource, static_cast<size_t>(run) * size);
    kept += run;
  }
  return kept;
}

namespace {

// Records per block of a copy between files on disk: 4096 records are 13 or
// 9 whole pages, so that no page of either file is read or written twice.
// Drawing copies and in-memory files move blocks of kSlotBlockRecords.
constexpr int32_t kCopyBlockRecords = 16384;
constexpr int kMostCopyParts = kCopyBlockRecords / kSlotBlockRecords + 2;

// One copy or append between two open slots.
struct TRecordCopy {
  int sourceSlot = 0, targetSlot = 0;
  uint32_t sourceSize = 0, targetSize = 0;
  int flags = 0, colour = 0;
  bool drawing = false, vectorTarget = false, vectorToVector = false, seekEachBlock = false, diskTarget = false;
  bool keepType[256] = {};
  int32_t total = 0;        // source records, as found when the copy starts
  int32_t blockRecords = 0;
  TRecordBuffer input, output;
  int32_t targetAt = 0;     // the target's position in records before each write (disk targets)
};

// A block is kept and shown in parts that end where a block of
// kSlotBlockRecords from the copy's start would end: the progress shows
// those ends, as it always has, and a write that falls short ends the display
// with the part it fell in.
struct TCopyParts {
  int count = 0;
  int32_t end[kMostCopyParts] = {};       // source records up to the part's end
  int32_t keptUpTo[kMostCopyParts] = {};  // records kept up to the part's end
};

// Keeps the records of one part of the input block (draws them first when
// drawing); the kept ones follow the kept records before them, in the
// input for vector to vector, else in the output. Returns the records kept
// up to the part's end.
int32_t KeepPart(TRecordCopy& c, int32_t from, int32_t count, int32_t kept) {
  if (c.vectorToVector) {
    uint8_t* bytes = c.input.bytes.data();
    if (c.drawing)
      for (int32_t i = from; i < from + count; ++i) ModelViewDoor.drawVectorRecord(RecordAt(c.input, c.sourceSize, i));
    return kept + CompactKeptVectorRecords(bytes + static_cast<size_t>(from) * kVectorRecordSize, count,
                                           bytes + static_cast<size_t>(kept) * kVectorRecordSize, c.keepType);
  }
  for (int32_t i = from; i < from + count; ++i) {
    TVectorRecord record = RecordAt(c.input, c.sourceSize, i);
    if (c.drawing) ModelViewDoor.drawVectorRecord(record);
    if (KeepRecordForCopyTarget(record, c.vectorTarget, c.flags)) PutRecordAt(c.output, c.targetSize, kept++, record);
  }
  return kept;
}

// The records of a write that arrived: a disk write that failed part way may
// have put more than the checked wrapper tells (it tells 0 on a host error);
// the file's position says how many.
int32_t RecordsPut(const TRecordCopy& c, int32_t written, int32_t kept) {
  if (written >= kept || !c.diskTarget) return written;
  const int64_t at = plat::FilePos(DataFileSlotFile(c.targetSlot));
  return static_cast<int32_t>(std::clamp<int64_t>(at - c.targetAt, written, kept));
}

// Shows the progress of one block as blocks of kSlotBlockRecords show it:
// each of their ends, the end of a short source (twice when it falls on a
// block end, as the read after it found nothing), and the copy's end. After a
// short write the display ends with the block the first record that did not
// arrive (put) belongs to.
void ShowCopyParts(const TCopyParts& parts, int32_t readEnd, bool shortRead, int32_t total, bool shortWrite,
                   int32_t put) {
  for (int p = 0; p < parts.count; ++p) {
    const int32_t end = parts.end[p];
    const bool blockEnd = end % kSlotBlockRecords == 0;
    if (shortWrite && parts.keptUpTo[p] > put) {
      // A part that ends no block ends this one; its block reached on to its
      // own end, or to the copy's.
      const bool copyEnd = shortRead || end >= total;
      UpdateProgressBar(blockEnd || copyEnd ? end
                                            : std::min(total, (end / kSlotBlockRecords + 1) * kSlotBlockRecords));
      return;
    }
    if (blockEnd) UpdateProgressBar(end);
  }
  if (shortRead) UpdateProgressBar(readEnd);
  else if (readEnd >= total && total % kSlotBlockRecords != 0) UpdateProgressBar(total);
}

// Seeks the target's end; its size in records.
int32_t SeekTargetEnd(int slot) {
  const int32_t end = DataFileSlotSize(slot);
  SeekDataFileSlot(slot, end);
  return end;
}

// Reads, keeps and writes one block from source record done on; false when
// the copy ends with it (the source's end, a short read or a short write).
bool CopyRecordBlock(TRecordCopy& c, int32_t& done, bool& shortWrite) {
  const int32_t asked = std::min(c.blockRecords, c.total - done);
  int32_t read = 0;
  if (c.seekEachBlock) SeekDataFileSlot(c.sourceSlot, done);
  ReadDataFileSlot(c.sourceSlot, c.input, asked, read);
  read = std::clamp(read, 0, asked);
  if (c.drawing) SetDrawColorAndMode(13, c.colour);
  TCopyParts parts;
  int32_t kept = 0;
  for (int32_t at = 0; at < read;) {
    const int32_t partEnd = std::min(read, ((done + at) / kSlotBlockRecords + 1) * kSlotBlockRecords - done);
    kept = KeepPart(c, at, partEnd - at, kept);
    parts.end[parts.count] = done + partEnd;
    parts.keptUpTo[parts.count++] = kept;
    at = partEnd;
  }
  const bool shortRead = read < asked;
  // A block of kSlotBlockRecords is one part, shown before its write as
  // always; the parts of a larger block are shown once it is known how many
  // of its records arrived.
  const bool onePart = c.blockRecords == kSlotBlockRecords;
  if (!c.drawing && onePart) ShowCopyParts(parts, done + read, shortRead, c.total, false, 0);
  int32_t written = 0;
  if (kept > 0) {
    if (c.seekEachBlock) c.targetAt = SeekTargetEnd(c.targetSlot);
    WriteDataFileSlot(c.targetSlot, c.vectorToVector ? c.input : c.output, kept, written);
  }
  shortWrite = written < kept;
  if (!c.drawing && !onePart)
    ShowCopyParts(parts, done + read, shortRead, c.total, shortWrite, RecordsPut(c, written, kept));
  c.targetAt += written;
  done += read;
  return !(shortRead || shortWrite || done >= c.total);
}

// --- the byte road of a plain copy --------------------------------------------------------

// Pieces of the byte road: whole pages, 64 of them, as the quiet byte copy
// moves; a piece ends where it ends, also inside a record.
constexpr uint32_t kCopyPieceBytes = 262144;
// Bytes beyond a piece that hold the rest of a record across its end.
constexpr uint32_t kRecordTail = kVectorRecordSize - 1;

// Index of the first of n vector records whose type is empty (0); n when
// none is. Four lanes, so that the loads do not wait on one another.
int32_t FirstEmptyRecordByLanes(const uint8_t* records, int32_t n) {
  int32_t i = 0;
  for (; i + 4 <= n; i += 4) {
    const uint8_t* at = records + static_cast<size_t>(i) * kVectorRecordSize;
    if ((at[0] == kRecEmpty) | (at[kVectorRecordSize] == kRecEmpty) | (at[2 * kVectorRecordSize] == kRecEmpty) |
        (at[3 * kVectorRecordSize] == kRecEmpty))
      break;
  }
  for (; i < n; ++i)
    if (records[static_cast<size_t>(i) * kVectorRecordSize] == kRecEmpty) return i;
  return n;
}

#if defined(__x86_64__)
// Sixty-four records are thirteen vectors of 64 bytes; a mask per vector
// that is 0xFF on every byte that is no record's type.
struct TTypeMasks {
  alignas(64) uint8_t bytes[kVectorRecordSize][64];
  constexpr TTypeMasks() : bytes() {
    for (uint32_t v = 0; v < kVectorRecordSize; ++v)
      for (uint32_t j = 0; j < 64; ++j) bytes[v][j] = (64 * v + j) % kVectorRecordSize == 0 ? 0x00 : 0xFF;
  }
};
constexpr TTypeMasks kTypeMasks;

// As FirstEmptyRecordByLanes, sixty-four records at a time: the smallest
// byte of their types (the other bytes masked to 0xFF, two running minima)
// is 0 only when one of them is empty; that group is then searched record
// by record.
__attribute__((target("avx512f,avx512bw"))) int32_t FirstEmptyRecordWide(const uint8_t* records, int32_t n) {
  __m512i masks[kVectorRecordSize];
  for (uint32_t v = 0; v < kVectorRecordSize; ++v) masks[v] = _mm512_load_si512(kTypeMasks.bytes[v]);
  int32_t i = 0;
  for (; i + 64 <= n; i += 64) {
    const uint8_t* group = records + static_cast<size_t>(i) * kVectorRecordSize;
    __m512i even = _mm512_set1_epi8(static_cast<char>(0xFF)), odd = even;
    for (uint32_t v = 0; v + 1 < kVectorRecordSize; v += 2) {
      even = _mm512_min_epu8(even, _mm512_or_si512(_mm512_loadu_si512(group + 64 * v), masks[v]));
      odd = _mm512_min_epu8(odd, _mm512_or_si512(_mm512_loadu_si512(group + 64 * (v + 1)), masks[v + 1]));
    }
    even = _mm512_min_epu8(even, _mm512_or_si512(_mm512_loadu_si512(group + 64 * (kVectorRecordSize - 1)),
                                                 masks[kVectorRecordSize - 1]));
    const __m512i least = _mm512_min_epu8(even, odd);
    if (_mm512_test_epi8_mask(least, least) != ~__mmask64{0}) break;
  }
  return i + FirstEmptyRecordByLanes(records + static_cast<size_t>(i) * kVectorRecordSize, n - i);
}
#endif

// The scan of the byte road runs over every byte it copies: the wide one
// where the processor has it.
int32_t FirstEmptyRecord(const uint8_t* records, int32_t n) {
#if defined(__x86_64__)
  static const bool wide = __builtin_cpu_supports("avx512bw");
  if (wide) return FirstEmptyRecordWide(records, n);
#endif
  return FirstEmptyRecordByLanes(records, n);
}

// Shows the progress steps of kSlotBlockRecords after shown up to upTo.
void ShowStepsUpTo(int32_t& shown, int32_t upTo) {
  for (int32_t step = shown + kSlotBlockRecords; step <= upTo; step += kSlotBlockRecords) {
    UpdateProgressBar(step);
    shown = step;
  }
}

// A plain copy between vector files on disk (no attribute or layer is
// dropped) keeps every record that is not empty and changes none: it moves
// the file's bytes in pieces of kCopyPieceBytes, as the byte copy does, and
// looks at each record's type on the way. The bytes of a piece are written
// once the record across its end is whole in the buffer, so that what
// arrives is always whole records when the source ends short. At the first
// empty record it hands the copy over to the record road: true, with done
// the record it goes on from; false when the copy is over.
bool CopyVectorBytes(TRecordCopy& c, int32_t& done, bool& shortWrite) {
  const int64_t totalBytes = int64_t{c.total} * kVectorRecordSize;
  uint8_t* buffer = c.input.bytes.data();
  int64_t base = 0;   // bytes of the copy written: the buffer's first byte
  uint32_t have = 0;  // bytes in the buffer
  int32_t shown = 0;  // the last progress step shown
  for (;;) {
    const uint32_t want =
        static_cast<uint32_t>(std::min<int64_t>(kCopyPieceBytes + kRecordTail - have, totalBytes - base - have));
    const uint32_t got = want > 0 ? ReadDataFileSlotBytes(c.sourceSlot, buffer + have, want) : 0;
    have += got;
    const bool shortRead = got < want;
    const bool last = shortRead || base + have >= totalBytes;
    // A whole piece, or at the end every whole record.
    uint32_t length = last ? static_cast<uint32_t>((base + have) / kVectorRecordSize * kVectorRecordSize - base)
                           : kCopyPieceBytes;
    // The records that start in those bytes.
    const uint32_t first = static_cast<uint32_t>((kVectorRecordSize - base % kVectorRecordSize) % kVectorRecordSize);
    const int32_t count = length > first ? static_cast<int32_t>((length - first + kRecordTail) / kVectorRecordSize) : 0;
    const int32_t empty = FirstEmptyRecord(buffer + first, count);
    if (empty < count) length = first + static_cast<uint32_t>(empty) * kVectorRecordSize;
    const uint32_t put = length > 0 ? WriteDataFileSlotBytes(c.targetSlot, buffer, length) : 0;
    if (put < length) {
      // The display ends with the block of the first record that did not arrive.
      shortWrite = true;
      const int32_t missing = static_cast<int32_t>((base + put) / kVectorRecordSize);
      int32_t blockEnd = std::min(c.total, (missing / kSlotBlockRecords + 1) * kSlotBlockRecords);
      if (shortRead) blockEnd = std::min(blockEnd, static_cast<int32_t>((base + have) / kVectorRecordSize));
      ShowStepsUpTo(shown, blockEnd);
      if (blockEnd % kSlotBlockRecords != 0) UpdateProgressBar(blockEnd);
      return false;
    }
    const int32_t through = static_cast<int32_t>((base + length) / kVectorRecordSize);  // whole records written
    ShowStepsUpTo(shown, through);
    if (empty < count) {
      done = through;
      c.targetAt += through;
      SeekDataFileSlot(c.sourceSlot, through);
      return true;
    }
    if (last) {
      // A short source's end is shown once more when it is a step, as the
      // read after it found nothing; the copy's end once.
      if (shortRead || through % kSlotBlockRecords != 0) UpdateProgressBar(through);
      return false;
    }
    have -= length;
    std::memmove(buffer, buffer + length, have);
    base += length;
  }
}

}  // namespace

bool CopyOrAppendRecordFile(const std::string& source, const std::string& target, int flags, int colour) {
  const bool drawing = (flags & kCopyDraw) != 0;
  const bool copyNew = (flags & kCopyNew) != 0;
  if (drawing) EraseMouseCursor();
  const TDataFileKind sourceKind = GetDataFileKind(source);
  if (sourceKind == 0) return false;
  const TDataFileKind targetKind = GetDataFileKind(target);
  if (targetKind == 0) return false;
  if ((sourceKind != 1 && sourceKind != 3) || (targetKind != 1 && targetKind != 3)) return false;
  const bool sameFile = FindRamFileSlot(source) == 0 && plat::HostPathOf(source) == plat::HostPathOf(target);
  if (sameFile && copyNew) return true;  // creating the target would empty the source

  TRecordCopy c;
  OpenDataFileSlot(source, sourceKind, c.sourceSlot, 0);
  if (c.sourceSlot == 0) return false;
  OpenDataFileSlot(target, copyNew ? targetKind + 1 : targetKind, c.targetSlot, 2);
  if (c.targetSlot == 0) {
    CloseDataFileSlot(c.sourceSlot);
    return false;
  }
  c.flags = flags;
  c.colour = colour;
  c.drawing = drawing;
  c.sourceSize = DataFileRecordSize(sourceKind);
  c.targetSize = DataFileRecordSize(targetKind);
  c.vectorTarget = targetKind == 1;
  c.vectorToVector = sourceKind == 1 && c.vectorTarget;
  for (int type = 0; type < 256; ++type) {
    TVectorRecord probe{};
    probe.type = static_cast<uint8_t>(type);
    c.keepType[type] = KeepRecordForCopyTarget(probe, true, flags);
  }
  // Each file keeps its own position from block to block, unless source and
  // target are one file or one slot (a file appended to itself): then every
  // block seeks its place.
  c.seekEachBlock = sameFile || c.sourceSlot == c.targetSlot;
  const bool diskSource = c.sourceSlot >= 1 && c.sourceSlot <= kDiskSlotCount;
  c.diskTarget = c.targetSlot >= 1 && c.targetSlot <= kDiskSlotCount;
  c.blockRecords = drawing || !diskSource || !c.diskTarget ? kSlotBlockRecords : kCopyBlockRecords;
  const bool plainCopy = c.vectorToVector && diskSource && c.diskTarget && !drawing && !c.seekEachBlock &&
                         (flags & (kCopyDropAttributes | kCopyDropLayers)) == 0;
  size_t inputBytes = static_cast<size_t>(c.blockRecords) * c.sourceSize;
  if (plainCopy) inputBytes = std::max<size_t>(inputBytes, kCopyPieceBytes + kRecordTail);
  c.input.bytes.assign(inputBytes, 0);
  if (!c.vectorToVector) c.output.bytes.assign(static_cast<size_t>(c.blockRecords) * c.targetSize, 0);

  // The copy ends at the source's length as found now, so that a file
  // appended to itself cannot grow without end.
  c.total = DataFileSlotSize(c.sourceSlot);
  bool shortWrite = false;
  if (c.total > 0) {
    if (!drawing) StartProgressBar(c.total);
    if (!copyNew) c.targetAt = SeekTargetEnd(c.targetSlot);
    int32_t done = 0;
    if (!plainCopy || CopyVectorBytes(c, done, shortWrite))
      while (CopyRecordBlock(c, done, shortWrite)) {
      }
  }
  if (shortWrite) ShowMessageNumber(8);
  CloseDataFileSlot(c.targetSlot);
  CloseDataFileSlot(c.sourceSlot);
  if (drawing) ModelViewDoor.flushDrawnRecords();
  return !shortWrite;
}

bool AppendRecordFileWhole(const std::string& source, const std::string& target, int flags, int colour) {
  const bool onDisk = FindRamFileSlot(target) == 0;
  const int64_t before = onDisk && plat::FileExists(target) ? std::max<int64_t>(plat::FileSizeBytes(target), 0) : 0;
  if (CopyOrAppendRecordFile(source, target, flags & ~kCopyNew, colour)) return true;
  if (onDisk) CutFileBack(target, before);
  return false;
}

void AppendToCurrentLayer(const std::string& source) {
  CopyOrAppendRecordFile(source, GetCurrentLayerFileName(), kCopyDraw, GetCurrentLayerColour());
}

int32_t CopyRecordRange(TFileRec& sourceFile, TFileRec& targetFile, int32_t from, int32_t to, uint8_t firstType) {
  const int64_t size = plat::FileSize(sourceFile);
  from = std::max(from, 0);
  const int64_t last = std::min<int64_t>(to, size - 1);
  if (from > last) return 0;
  TVectorArray buffer;
  if (!AllocVectorBuffer(buffer, kSlotBlockRecords)) return 0;
  plat::Seek(sourceFile, from);
  int64_t remaining = last - from + 1;
  int32_t copied = 0;
  while (remaining > 0) {
    const uint16_t want = static_cast<uint16_t>(std::min<int64_t>(remaining, kSlotBlockRecords));
    const uint16_t read = ReadBlockChecked(sourceFile, buffer.records, want);
    if (read > 0 && copied == 0 && firstType != 0) buffer.records[0].type = firstType;
    const uint16_t written = read > 0 ? WriteBlockChecked(targetFile, buffer.records, read) : 0;
    copied += written;
    remaining -= read;
    if (read < want || written < read) break;
  }
  FreeVectorBuffer(buffer);
  return copied;
}

bool CopyVectorFile(const std::string& source, const std::string& target) {
  if (plat::HostPathOf(source) == plat::HostPathOf(target)) return true;  // already a copy of itself
  TFileRec in;
  AssignFileChecked(in, source);
  ResetFileChecked(in, kVectorRecordSize, 0);
  if (in.state < plat::kFileInput) return false;
  TFileRec out;
  AssignFileChecked(out, target);
  RewriteFileChecked(out, kVectorRecordSize);
  if (out.state < plat::kFileInput) {
    CloseFileChecked(in);
    return false;
  }
  const int64_t count = plat::FileSize(in);
  const int32_t copied = count > 0 ? CopyRecordRange(in, out, 0, static_cast<int32_t>(std::min<int64_t>(count, INT32_MAX)) - 1, 0) : 0;
  CloseFileChecked(out);
  CloseFileChecked(in);
  return copied == count;
}

void VisitSlotVectorRecords(int slot, const std::function<void(const TVectorRecord&)>& visit) {
  TRecordBuffer buffer;
  AllocRecordBuffer(1, buffer, 1);
  int32_t got = 0;
  do {
    got = 0;
    ReadDataFileSlot(slot, buffer, kSlotBlockRecords, got);
    for (int32_t i = 0; i < got; ++i) {
      TVectorRecord r;
      std::memcpy(&r, buffer.bytes.data() + size_t(i) * sizeof r, sizeof r);
      visit(r);
    }
  } while (got == kSlotBlockRecords);
  AllocRecordBuffer(1, buffer, 0);
}

// --- transforms in place ---------------------------------------------------------------------

void TransformFileCoordinates(const std::string& name, double cx, double cy, double vx, double vy, int mode) {
  double ax = 1.0, bx = 0.0, ay = 1.0, by = 0.0;
  switch (mode) {
    case kTransformShift: bx = vx; by = vy; break;
    case kTransformMirrorX: ax = -1.0; bx = vx; break;
    case kTransformMirrorY: ay = -1.0; by = vy; break;
    case kTransformScale: ax = vx; bx = cx - vx * cx; ay = vy; by = cy - vy * cy; break;
    default: return;
  }
  const bool cornersMove = mode == kTransformShift || mode == kTransformScale;
  TOpenRecordFile file;
  TRecordBuffer buffer;
  if (!OpenForRewrite(name, file, buffer)) return;

  StartProgressBar(file.count);
  const TRewriteResult result = RewriteRecords(file, buffer, true, [&](TVectorRecord& record) {
    if (record.type == kRecMinCorner || record.type == kRecMaxCorner) {
      if (!cornersMove) return;
      record.x = static_cast<float>(ax * record.x + bx);
      record.y = static_cast<float>(ay * record.y + by);
    } else {
      MapRecordAxes(record, ax, bx, ay, by);
    }
  });
  if (result == kRewriteShortWrite) ShowMessageNumber(8);
  const bool complete = result == kRewriteDone;
  if (complete && file.hasHead) {
    TVectorRecord minCorner, maxCorner;
    MapHead(file.head, ax, bx, ay, by, minCorner, maxCorner);
    WriteHead(file, buffer, minCorner, maxCorner);
  }
  CloseDataFileSlot(file.slot);
}

void RotateFileCoordinates(const std::string& name, double cx, double cy, double angle) {
  TOpenRecordFile file;
  TRecordBuffer buffer;
  if (!OpenForRewrite(name, file, buffer)) return;

  TExtentsPair extents;
  ClearPointExtents(extents);
  const TRewriteResult result = RewriteRecords(file, buffer, false, [&](TVectorRecord& record) {
    RotateRecordAbout(record, cx, cy, angle);
    const uint8_t t = record.type;
    if (t == kRecLinePoint || t == kRecContourStart || t == kRec3DPoint || t == kRecAltContourStart) {
      extents.minCorner.x = Lesser(extents.minCorner.x, record.x);
      extents.minCorner.y = Lesser(extents.minCorner.y, record.y);
      extents.maxCorner.x = Greater(extents.maxCorner.x, record.x);
      extents.maxCorner.y = Greater(extents.maxCorner.y, record.y);
    }
  });
  const bool complete = result == kRewriteDone;
  if (complete && file.hasHead) {
    TVectorRecord minCorner = file.head[0], maxCorner = file.head[1];
    minCorner.x = extents.minCorner.x;
    minCorner.y = extents.minCorner.y;
    maxCorner.x = extents.maxCorner.x;
    maxCorner.y = extents.maxCorner.y;
    WriteHead(file, buffer, minCorner, maxCorner);
  }
  CloseDataFileSlot(file.slot);
}

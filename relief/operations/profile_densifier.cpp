// The densifier; see profile_densifier.h.
#include "relief/operations/profile_densifier.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <vector>

#include "frame/quiet_files.h"

namespace {

// Cuts vector segments into evenly spaced points and appends them to memory blocks held by the
// caller. The file entry reads records and hands them to the record entry, which passes each
// segment to Subdivide, and that stores point by point. Block index, fill count and total carry
// over between calls, so several runs can fill one array. QuietFileError is the shared stop
// signal: once it is above 0, no further segment is started.
constexpr int16_t kDensifyEsc = 1;
constexpr int16_t kDensifyTooManyBlocks = 4;

bool EndsSegment(const TVectorRecord& r) {
  return (r.type == kRecLinePoint && r.z > kPenUpZ) || r.type == kRec3DPoint;
}

// Stores one point; false (error word 4) when no block is left for it.
bool StorePoint(double x, double y, float value, int32_t& blockIndex, int32_t& inBlockCount,
                TPointBlockArray& blocks, int32_t& total) {
  // The starting state, index -1 with a full count, also takes this branch, so block 0 needs no
  // special case.
  if (inBlockCount >= kDensePointsPerBlock) {
    if (blockIndex + 1 >= kDenseBlockMax) {
      QuietFileError = kDensifyTooManyBlocks;
      return false;
    }
    ++blockIndex;
    // A block left from an earlier use is filled again instead of being allocated twice.
    if (blocks.blocks[blockIndex] == nullptr) blocks.blocks[blockIndex] = new TDensePoint[kDensePointsPerBlock];
    inBlockCount = 0;
  }
  assert(blockIndex >= 0 && blockIndex < kDenseBlockMax && inBlockCount < kDensePointsPerBlock);
  blocks.blocks[blockIndex][inBlockCount] = TDensePoint{float(x), float(y), value};
  ++inBlockCount;
  ++total;
  return true;
}

void Subdivide(const TVectorRecord& from, const TVectorRecord& to, double step, float value, int32_t& blockIndex,
               int32_t& inBlockCount, TPointBlockArray& blocks, int32_t& total) {
  const double dx = double(to.x) - from.x, dy = double(to.y) - from.y;
  const double c = std::fabs(dx), e = std::fabs(dy);
  // The negated test also catches NaN; a segment without length stores nothing.
  if (!(c + e > 0) || !std::isfinite(c + e)) return;
  // With dx = 10, dy = 4 and step 3 this gives trunc(3.33) + 1 = 4 parts of 2.5 by 1.
  const double n = std::trunc(std::max(c, e) / step) + 1;
  // Past the room of every block the run ends with error 4 anyway; the loop
  // count stays an integer.
  const double room = double(kDenseBlockMax) * kDensePointsPerBlock + 1;
  const int64_t last = int64_t(std::min(n, room));
  for (int64_t i = 1; i <= last; ++i)
    if (!StorePoint(from.x + double(i) * dx / n, from.y + double(i) * dy / n, value, blockIndex, inBlockCount,
                    blocks, total))
      return;
}

}  // namespace

void DensifyRecordsIntoBlocks(const TVectorRecord* records, int32_t n, int32_t& blockIndex, int32_t& inBlockCount,
                              TPointBlockArray& blocks, int32_t& total, float step, float value) {
  QuietFileError = 0;
  const double s = std::isfinite(step) ? std::max(step, kDensifyStepMin) : kDensifyStepMin;
  for (int32_t i = 0; i < n && QuietFileError <= 0; ++i) {
    if (i > 0 && EndsSegment(records[i]))
      Subdivide(records[i - 1], records[i], s, value, blockIndex, inBlockCount, blocks, total);
    // Error 4 is kept when Esc is pressed as well.
    if (PollEscapeAbort() && QuietFileError <= 0) QuietFileError = kDensifyEsc;
  }
}

void DensifyFileIntoBlocks(const std::string& name, int32_t& blockIndex, int32_t& inBlockCount,
                           TPointBlockArray& blocks, int32_t& total, float step, float value) {
  QuietFileError = 0;
  std::vector<TVectorRecord> records(kDensifyFileRecordMax);
  plat::TPasFile f;
  plat::Assign(f, name);
  ResetFileQuiet(f, sizeof(TVectorRecord), 0);
  if (f.state < plat::kFileInput) return;
  uint32_t count = 0;
  BlockReadQuiet(f, records.data(), kDensifyFileRecordMax, count);
  CloseFileQuiet(f);
  // The record entry clears the error word, so a read error has to return here or it would be
  // lost.
  if (QuietFileError != 0) return;
  DensifyRecordsIntoBlocks(records.data(), int32_t(count), blockIndex, inBlockCount, blocks, total, step, value);
}

// n is the last index, not a count. Before the array is filled again the caller must reset its
// index and fill count, which still point into a freed block.
void FreeBlockArray(int32_t n, TPointBlockArray& blocks) {
  for (int32_t i = 0; i <= std::min(n, kDenseBlockMax - 1); ++i) {
    delete[] blocks.blocks[i];
    blocks.blocks[i] = nullptr;
  }
}

// Offset chain points as a point file, and the start of a closed contour
// moved to its topmost point.
#include "paths/point_files.h"

#include <algorithm>
#include <vector>

#include "frame/data_slots.h"
#include "frame/file_helpers.h"
#include "frame/quiet_files.h"
#include "model/vector_records.h"
#include "paths/offset_results.h"
#include "platform/files.h"

namespace {

// Rewrites contour data in two independent ways that share only the block size. The first streams
// the offset chain file block by block into a point file and measures extents on the way. The
// second needs the whole contour in memory, because the new order begins in the middle, and puts
// the result over the old file only after a complete write to another name.
constexpr int32_t kPointBlockRecords = 5000;
constexpr const char* kChainPointFile = "VekH2R0.H2R";

}  // namespace

// The point file is created before the chain file is looked for, so a missing chain still replaces
// an older point file by an empty one. With no measured point the minimum stays above the maximum
// (10000 against -10000), which callers can test.
void ConvertOffsetPointsWithBounds(float& minX, float& minY, float& maxX, float& maxY) {
  minX = 10000.0f;
  minY = 10000.0f;
  maxX = -10000.0f;
  maxY = -10000.0f;
  plat::TPasFile out;
  plat::Assign(out, kChainPointFile);
  RewriteFileQuiet(out, kPointRecordSize);
  if (out.state < plat::kFileInput) return;
  plat::TPasFile in;
  plat::Assign(in, kOffsetChainFile);
  // The engine's last chain, when still in memory only, goes to its file first.
  if (EnsureOffsetWorkFiles() && FileExistsPlain(kOffsetChainFile)) ResetFileQuiet(in, kOffsetRecordSize, 0);
  if (in.state >= plat::kFileInput) {
    // Only whole records count; the copy ends at the length found now.
    int64_t remaining = plat::FileSize(in);
    std::vector<TOffsetRecord> chain(kPointBlockRecords);
    std::vector<TPointRecord> points(kPointBlockRecords);
    while (remaining > 0) {
      // 12000 records are copied as 5000, 5000 and 2000.
      const uint32_t want = static_cast<uint32_t>(std::min<int64_t>(kPointBlockRecords, remaining));
      uint32_t read = 0, written = 0;
      BlockReadQuiet(in, chain.data(), want, read);
      for (uint32_t i = 0; i < read; ++i) {
        const TOffsetRecord& r = chain[i];
        const float x = static_cast<float>(r.x), y = static_cast<float>(r.y);
        points[i] = TPointRecord{r.type, x, y};
        if (r.type == kRecLinePoint || r.type == kRec3DPoint) {
          minX = std::min(minX, x);
          minY = std::min(minY, y);
          maxX = std::max(maxX, x);
          maxY = std::max(maxY, y);
        }
      }
      if (read > 0) BlockWriteQuiet(out, points.data(), read, written);
      // A short read or write ends the copy with what has arrived so far. It also ends the loop
      // when nothing is read, since remaining would then no longer shrink.
      if (read != want || written != read) break;
      remaining -= read;
    }
    CloseFileQuiet(in);
  }
  CloseFileQuiet(out);
}

void RotateContourStartToTop(const std::string& name) {
  int slot = 0;
  OpenDataFileSlot(name, 1, slot, 0);
  if (slot == 0) return;
  TRecordBuffer buffer;
  // Each return below this line pairs this call with one whose last argument is 0.
  AllocRecordBuffer(1, buffer, 1);
  std::vector<TVectorRecord> records;
  const int32_t total = DataFileSlotSize(slot);
  records.reserve(static_cast<size_t>(std::max(total, 0)));
  for (int32_t done = 0; done < total;) {
    int32_t read = 0;
    ReadDataFileSlot(slot, buffer, std::min(kPointBlockRecords, total - done), read);
    if (read <= 0) break;
    const TVectorRecord* block = reinterpret_cast<const TVectorRecord*>(buffer.bytes.data());
    records.insert(records.end(), block, block + read);
    done += read;
  }
  CloseDataFileSlot(slot);

  const int32_t count = static_cast<int32_t>(records.size());
  // Only a strictly better record replaces top, so the closing record, equal to record 0, cannot
  // win over it.
  int32_t top = 0;
  for (int32_t i = 1; i < count; ++i)
    if (records[i].y > records[top].y || (records[i].y == records[top].y && records[i].x > records[top].x))
      top = i;
  // Record 0 is left out of the copy because the last record repeats it: an
  // open file would lose that point.
  const bool closed = count >= 2 && records[0].x == records[count - 1].x && records[0].y == records[count - 1].y;
  // A file that was read only in part must not be rewritten, as the missing records would be lost.
  if (top == 0 || count != total || !closed) {
    AllocRecordBuffer(1, buffer, 0);
    return;
  }
  std::vector<TVectorRecord> turned;
  turned.reserve(records.size());
  // With records A B C D A and top at C, this copies C D A and the insert below adds B C. The
  // count stays 5 and the contour closes on its new start.
  turned.insert(turned.end(), records.begin() + top, records.end());
  turned.front().type = kRecContourStart;
  turned.insert(turned.end(), records.begin() + 1, records.begin() + top + 1);

  const std::string backup = MakeBackupName(name);
  int target = 0;
  OpenDataFileSlot(backup, 2, target, 2);
  if (target == 0) {
    AllocRecordBuffer(1, buffer, 0);
    return;
  }
  bool complete = true;
  for (size_t done = 0; done < turned.size() && complete;) {
    const int32_t n = static_cast<int32_t>(std::min<size_t>(kPointBlockRecords, turned.size() - done));
    std::copy(turned.begin() + static_cast<std::ptrdiff_t>(done), turned.begin() + static_cast<std::ptrdiff_t>(done) + n,
              reinterpret_cast<TVectorRecord*>(buffer.bytes.data()));
    int32_t written = 0;
    WriteDataFileSlot(target, buffer, n, written);
    complete = written == n;
    done += static_cast<size_t>(n);
  }
  CloseDataFileSlot(target);
  AllocRecordBuffer(1, buffer, 0);
  // A short write leaves the file as it was.
  if (complete)
    RenameFileReplacing(backup, name);
  else
    DeleteFileIfExists(backup);
}

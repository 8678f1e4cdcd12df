// The raster work file: settings, rows and the second plane.
#include "raster/raster_work_file.h"

#include <cstring>

#include "frame/defaults.h"
#include "frame/file_helpers.h"
#include "frame/param_file.h"
#include "frame/system_services.h"
#include "view/scan_raster_view.h"

// Stores the scan settings in a parameter block and gives the raster commands byte access to their
// work file, where each transfer first seeks to its offset. A rewrite runs through the plane
// writer: rows gather in memory, go out in large blocks to the second file, and take the raster's
// place only when Commit renames that file. One failed block spoils the whole rewrite, and the
// raster then stays as it was.
uint8_t ScanSmoothingKind = 0;
uint8_t ScanVectoriseMethod = 0;

namespace {
constexpr int kScanBlock = 8;
constexpr int kScanBlockBytes = 31;
constexpr size_t kPlaneBlockBytes = size_t(1) << 20;  // rows go out in blocks of about 1 MB
}  // namespace

void SaveScanSettings() {
  uint8_t block[kScanBlockBytes] = {};
  // Read before it is changed: the put below writes all 31 bytes, so the tracing's tail would
  // otherwise be zeroed.
  GetParamBlock(kScanBlock, block, sizeof block);
  std::memcpy(block, &ScanRasterWidth, 4);
  std::memcpy(block + 4, &ScanRasterHeight, 4);
  std::memcpy(block + 8, &ScanRasterResolution, 4);
  block[12] = ScanSmoothingKind;
  block[13] = ScanVectoriseMethod;
  PutParamBlock(kScanBlock, block, sizeof block);
}

void LoadRasterSettings() {
  LoadScanSettings();
  uint8_t block[kScanBlockBytes] = {};
  GetParamBlock(kScanBlock, block, sizeof block);
  ScanSmoothingKind = block[12];
  ScanVectoriseMethod = block[13];
}

int32_t ScanRowBytes() { return ScanRasterWidth > 0 ? ScanRasterWidth / 8 : 0; }

bool OpenScanFile(plat::TPasFile& f, const std::string& name, uint8_t mode) {
  plat::Assign(f, name);
  const uint8_t kept = plat::gFileMode;
  // Reset works by this global mode, so it is set just for the one call and put back even when the
  // open fails.
  plat::gFileMode = mode;
  plat::Reset(f, 1);
  plat::gFileMode = kept;
  return plat::IoResult() == 0;
}

bool ReadScanBytes(plat::TPasFile& f, int64_t at, int32_t count, uint8_t* bytes) {
  plat::Seek(f, at);
  if (plat::IoResult() != 0) return false;
  uint32_t done = 0;
  plat::BlockRead(f, bytes, uint32_t(count), &done);
  // Near the end of the file fewer bytes may arrive, so the count is checked as well as the I/O
  // result.
  return plat::IoResult() == 0 && done == uint32_t(count);
}

bool WriteScanBytes(plat::TPasFile& f, int64_t at, int32_t count, const uint8_t* bytes) {
  plat::Seek(f, at);
  if (plat::IoResult() != 0) return false;
  uint32_t done = 0;
  plat::BlockWrite(f, bytes, uint32_t(count), &done);
  return plat::IoResult() == 0 && done == uint32_t(count);
}

void CloseScanFile(plat::TPasFile& f) {
  plat::Close(f);
  plat::IoResult();
}

// --- the second plane -----------------------------------------------------------------------------

TScanPlaneWriter::TScanPlaneWriter() {
  plat::Assign(file_, kScanPlaneFile);
  plat::Rewrite(file_, 1);
  // From here the two flags part: open_ means there is a file to close and delete, ok_ that no
  // write has failed.
  open_ = ok_ = plat::IoResult() == 0;
  block_.reserve(kPlaneBlockBytes);
}

TScanPlaneWriter::~TScanPlaneWriter() {
  if (!open_) return;
  CloseScanFile(file_);
  DeleteFileIfExists(kScanPlaneFile);
}

void TScanPlaneWriter::Put(const uint8_t* row, int32_t bytes) {
  if (!ok_) return;
  block_.insert(block_.end(), row, row + bytes);
  ++pending_;
  // With rows of 310 bytes the block goes out after 3383 rows, the first count to reach 1048576
  // bytes.
  if (block_.size() >= kPlaneBlockBytes) Flush();
}

void TScanPlaneWriter::Flush() {
  if (block_.empty() || !ok_) return;
  uint32_t done = 0;
  plat::BlockWrite(file_, block_.data(), uint32_t(block_.size()), &done);
  if (plat::IoResult() != 0 || done != block_.size()) {
    ok_ = false;
    if (ErrorCode == 0) ErrorCode = 1011;
  } else {
    // Rows count only once their block is written in full.
    rows_ += pending_;
  }
  block_.clear();
  pending_ = 0;
}

bool TScanPlaneWriter::Commit() {
  if (!open_) return false;
  Flush();
  CloseScanFile(file_);
  open_ = false;
  if (!ok_) {
    DeleteFileIfExists(kScanPlaneFile);
    return false;
  }
  // ErrorCode is zeroed so that it reports the rename alone. An earlier code comes back after
  // success; after a failure the rename's own code stays.
  const TErrorCode before = ErrorCode;
  ErrorCode = 0;
  RenameFileReplacing(kScanPlaneFile, kScanRasterFile);
  const bool renamed = ErrorCode == 0;
  if (renamed) ErrorCode = before;
  else DeleteFileIfExists(kScanPlaneFile);
  return renamed;
}

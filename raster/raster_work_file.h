// The raster work file "Scan0.TMP" as the raster commands use it: the raster
// settings of parameter block 8, row access, and the second plane
// "Scan1.TMP" into which every rewrite goes before it replaces the raster.
//
// Layout (see view/scan_raster_view.h): no header, ScanRasterHeight rows
// from the top, each ScanRasterWidth / 8 bytes, bit 7 of byte k is column
// 8k, a set bit is ink, pad bits 0.
//
//   parameter block 8 (31 bytes)
//   offset  size  meaning
//   0       4     width (a multiple of 8)
//   4       4     height
//   8       4     dots per inch
//   12      1     smoothing kind of the tracing
//   13      1     vectorise method
//   14      17    the tracing's own settings, kept as stored
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frame/param_file.h"
#include "platform/files.h"

constexpr const char* kScanRasterFile = "Scan0.TMP";
constexpr const char* kScanPlaneFile = "Scan1.TMP";
// The readers take pictures up to this many pixels a side.
constexpr int32_t kMaxScanSide = 65535;
// "Mit linker Maustaste bestätigen": the click that confirms an edit.
constexpr int16_t kMsgConfirmClick = 56;

extern uint8_t ScanSmoothingKind;    // byte 12 of block 8
extern uint8_t ScanVectoriseMethod;  // byte 13 of block 8

// Bytes 0 to 13 of block 8 from the globals; bytes 14 to 30 stay as stored.
void SaveScanSettings();
// LoadScanSettings of the view and the two bytes of the tracing.
void LoadRasterSettings();

// Bytes of one raster row.
int32_t ScanRowBytes();

// "Scan0.TMP" opened as a file of bytes (mode 0 read only, 2 read and
// write); false (and the file closed) when it cannot be opened.
bool OpenScanFile(plat::TPasFile& f, const std::string& name, uint8_t mode);
// count bytes from byte offset at; false on a short read or write.
bool ReadScanBytes(plat::TPasFile& f, int64_t at, int32_t count, uint8_t* bytes);
bool WriteScanBytes(plat::TPasFile& f, int64_t at, int32_t count, const uint8_t* bytes);
// Row r of a raster of rowBytes bytes a row.
inline bool ReadScanRow(plat::TPasFile& f, int64_t r, int32_t rowBytes, uint8_t* row) {
  return ReadScanBytes(f, r * rowBytes, rowBytes, row);
}
inline bool WriteScanRow(plat::TPasFile& f, int64_t r, int32_t rowBytes, const uint8_t* row) {
  return WriteScanBytes(f, r * rowBytes, rowBytes, row);
}
void CloseScanFile(plat::TPasFile& f);

// Writes rows into "Scan1.TMP" and, when every row went out, puts it in the
// place of "Scan0.TMP"; until then the raster is untouched.
class TScanPlaneWriter {
 public:
  TScanPlaneWriter();
  ~TScanPlaneWriter();
  bool Ok() const { return ok_; }
  void Put(const uint8_t* row, int32_t bytes);
  // Replaces the raster; false (plane deleted, raster kept) after a failure.
  bool Commit();
  int32_t Rows() const { return rows_; }

 private:
  plat::TPasFile file_;
  std::vector<uint8_t> block_;
  bool open_ = false, ok_ = false;
  int32_t rows_ = 0, pending_ = 0;
  void Flush();
};

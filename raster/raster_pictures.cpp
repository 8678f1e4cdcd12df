// Picture files into the raster work file. Sections: byte access; the PCX
// reader; the BMP reader; files into the raster; the import command.
#include "raster/raster_pictures.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "frame/defaults.h"
#include "frame/file_helpers.h"
#include "frame/messages.h"
#include "frame/system_services.h"
#include "model/drawing_file.h"
#include "model/model_hooks.h"
#include "raster/raster_work_file.h"
#include "ui/file_dialogs.h"
#include "view/graphic_window.h"
#include "view/pcx_rows.h"
#include "view/scan_raster_view.h"
#include "view/tiff_reader.h"

namespace {

// --- byte access --------------------------------------------------------------------------------

constexpr int kPictureDialogKind = 8;
constexpr size_t kPcxHeaderBytes = 128;
constexpr uint64_t kPcxLongestRun = 63;
constexpr size_t kBmpHeaderBytes = 38;
constexpr uint32_t kBmpInfoHeaderMin = 40;
constexpr uint64_t kMaxPictureFileBytes = uint64_t(1) << 31;

uint32_t U16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
uint32_t U32(const uint8_t* p) { return U16(p) | U16(p + 2) << 16; }

// The pad bits of the last byte of a row of width pixels cleared.
void ClearPadBits(uint8_t* row, int32_t width) {
  const int32_t bytes = (width + 7) / 8;
  const int pad = bytes * 8 - width;
  if (pad > 0) row[bytes - 1] &= uint8_t(0xFF << pad);
}

bool ReadPictureFile(const std::string& name, std::vector<uint8_t>& bytes) {
  plat::TPasFile f;
  if (!OpenScanFile(f, name, 0)) return false;
  const int64_t size = plat::FileSize(f);
  bool ok = plat::IoResult() == 0 && size >= 0 && uint64_t(size) <= kMaxPictureFileBytes;
  if (ok) {
    bytes.resize(size_t(size));
    uint32_t done = 0;
    if (size > 0) plat::BlockRead(f, bytes.data(), uint32_t(size), &done);
    ok = plat::IoResult() == 0 && done == uint32_t(size);
  }
  CloseScanFile(f);
  return ok;
}

}  // namespace

// --- the PCX reader ---------------------------------------------------------------------------------

int32_t DecodePcxPicture(const uint8_t* data, size_t size, TRasterPictureSize& picture, const TRasterRowSink& row) {
  picture = TRasterPictureSize();
  if (size < kPcxHeaderBytes) return kPictureRefused;
  if (data[2] != 1 || data[3] != 1 || data[65] != 1) return kPictureRefused;
  const int32_t xMin = int32_t(U16(data + 4)), yMin = int32_t(U16(data + 6));
  const int32_t xMax = int32_t(U16(data + 8)), yMax = int32_t(U16(data + 10));
  const int32_t lineBytes = int32_t(U16(data + 66));
  if (xMax < xMin || yMax < yMin) return kPictureRefused;
  const int32_t width = xMax - xMin + 1, height = yMax - yMin + 1;
  if (width > kMaxScanSide || height > kMaxScanSide || lineBytes < (width + 7) / 8) return kPictureRefused;
  // The file must hold at least the shortest coding of the rows it states
  // (two bytes for each run of 63, the rest at most two more): a header of a
  // few bytes would otherwise stand for a raster of hundreds of megabytes,
  // made of white past the end of the file.
  const uint64_t statedBytes = uint64_t(lineBytes) * uint64_t(height);
  const uint64_t leastCoding = 2 * (statedBytes / kPcxLongestRun) + std::min<uint64_t>(statedBytes % kPcxLongestRun, 2);
  if (leastCoding > size - kPcxHeaderBytes) return kPictureRefused;
  picture.width = width;
  picture.height = height;
  const int32_t keep = (width + 7) / 8;
  std::vector<uint8_t> line(static_cast<size_t>(lineBytes));
  size_t at = kPcxHeaderBytes;
  auto next = [&](uint8_t& b) {
    if (at >= size) return false;
    b = data[at++];
    return true;
  };
  for (int32_t r = 0; r < height; ++r) {
    // Past the end of the file the picture is white.
    std::fill(line.begin(), line.end(), uint8_t(0xFF));
    DecodePcxRow(next, line.data(), lineBytes);
    for (int32_t k = 0; k < keep; ++k) line[size_t(k)] = uint8_t(~line[size_t(k)]);
    ClearPadBits(line.data(), width);
    if (!row(r, line.data())) return kPictureLoaded;
  }
  return kPictureLoaded;
}

// --- the BMP reader ----------------------------------------------------------------------------------

int32_t DecodeBmpPicture(const uint8_t* data, size_t size, TRasterPictureSize& picture, const TRasterRowSink& row) {
  picture = TRasterPictureSize();
  if (size < kBmpHeaderBytes || data[0] != 'B' || data[1] != 'M') return kPictureRefused;
  const uint64_t dataOffset = U32(data + 10), infoBytes = U32(data + 14);
  const int32_t width = int32_t(U32(data + 18)), height = int32_t(U32(data + 22));
  if (U16(data + 28) != 1 || U32(data + 30) != 0 || infoBytes < kBmpInfoHeaderMin) return kPictureRefused;
  if (width <= 0 || height <= 0 || width > kMaxScanSide || height > kMaxScanSide) return kPictureRefused;
  const uint64_t palette = 14 + infoBytes;
  if (palette + 8 > size) return kPictureRefused;
  const uint64_t stored = (uint64_t(width) + 31) / 32 * 4;
  if (dataOffset > size || stored * uint64_t(height) > size - dataOffset) return kPictureRefused;
  picture.width = width;
  picture.height = height;
  const uint8_t flip = data[palette] == 0 ? 0xFF : 0x00;
  const int32_t keep = (width + 7) / 8;
  std::vector<uint8_t> line(static_cast<size_t>(keep));
  for (int32_t r = 0; r < height; ++r) {
    // The file holds the bottom row first.
    const uint8_t* from = data + dataOffset + stored * uint64_t(height - 1 - r);
    for (int32_t k = 0; k < keep; ++k) line[size_t(k)] = from[k] ^ flip;
    ClearPadBits(line.data(), width);
    if (!row(r, line.data())) return kPictureLoaded;
  }
  return kPictureLoaded;
}

// --- files into the raster -----------------------------------------------------------------------------

namespace {

using TDecoder = int32_t (*)(const uint8_t*, size_t, TRasterPictureSize&, const TRasterRowSink&);

// The rows of a decoder through the second plane into the raster.
int32_t LoadThroughPlane(const std::string& name, bool draw, TDecoder decode) {
  std::vector<uint8_t> bytes;
  if (!ReadPictureFile(name, bytes)) return kPictureRefused;
  TScanPlaneWriter plane;
  if (!plane.Ok()) return kPictureRefused;
  TRasterPictureSize picture;
  bool complete = false;
  const int32_t result = decode(bytes.data(), bytes.size(), picture, [&](int32_t r, const uint8_t* row) {
    const int32_t rowBytes = (picture.width + 7) / 8;
    if (r == 0 && draw) SetUpRasterPreview(rowBytes * 8, picture.height, true);
    if (draw) DrawRasterRowScaled(row, r, rowBytes);
    plane.Put(row, rowBytes);
    complete = r + 1 == picture.height;
    return plane.Ok();
  });
  if (result != kPictureLoaded || !complete || !plane.Commit()) return kPictureRefused;
  ScanRasterWidth = (picture.width + 7) / 8 * 8;
  ScanRasterHeight = picture.height;
  return kPictureLoaded;
}

}  // namespace

int32_t LoadPcxToScanRaster(const std::string& name, bool draw) { return LoadThroughPlane(name, draw, DecodePcxPicture); }

int32_t LoadBmpToScanRaster(const std::string& name, bool draw) { return LoadThroughPlane(name, draw, DecodeBmpPicture); }

int32_t LoadTiffToScanRaster(const std::string& name, bool draw) {
  std::vector<uint8_t> bytes;
  if (!ReadPictureFile(name, bytes)) return kPictureRefused;
  TScanPlaneWriter plane;
  if (!plane.Ok()) return kPictureRefused;
  TTiffPicture picture;
  bool sizeOk = true, stopped = false;
  int32_t rows = 0;
  const int32_t result = DecodeTiff(bytes.data(), bytes.size(), picture, [&](int32_t y, const uint8_t* row) {
    const int32_t rowBytes = (picture.width + 7) / 8;
    if (y == 0) {
      sizeOk = picture.width <= kMaxScanSide && picture.height <= kMaxScanSide;
      if (!sizeOk) return false;
      if (draw) SetUpRasterPreview(rowBytes * 8, picture.height, true);
    }
    if (draw) DrawRasterRowScaled(row, y, rowBytes);
    plane.Put(row, rowBytes);
    ++rows;
    // Esc is looked for every 8 rows: a poll costs more than a row.
    if ((y & 7) == 7 && CheckEscapeHook()) stopped = true;
    return plane.Ok() && !stopped;
  });
  if (result != 0 || !sizeOk || stopped || rows != picture.height || rows == 0 || !plane.Commit())
    return kPictureRefused;
  ScanRasterWidth = (picture.width + 7) / 8 * 8;
  ScanRasterHeight = picture.height;
  return kPictureLoaded;
}

// --- the import command ---------------------------------------------------------------------------------

std::string AskRasterPictureFile() {
  std::string name;
  RunFileDialog(ReadParamNameBlock(kPictureFolderBlock), "", kPictureDialogKind, name, 0);
  if (!name.empty()) WriteParamNameBlock(kPictureFolderBlock, GetDrawingFolder(name));
  return name;
}

void ImportRasterPicture(const std::string& name) {
  if (name.empty() || GetFileByteSize(name) <= 9) return;
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos) return;
  std::string extension = name.substr(dot + 1, 3);
  for (char& c : extension) c = char(std::toupper(uint8_t(c)));
  int32_t (*load)(const std::string&, bool) = nullptr;
  if (extension == "PCX") load = LoadPcxToScanRaster;
  else if (extension == "TIF") load = LoadTiffToScanRaster;
  else if (extension == "BMP") load = LoadBmpToScanRaster;
  else return;
  ClearGraphicWindow();
  const int32_t result = load(name, true);
  if (result != kPictureLoaded) ShowMessageNumber(kMsgPictureRefused);
  // A refused picture leaves the raster as it was: it is shown again.
  ShowScanRaster();
  SaveScanSettings();
}

void RunRasterImportCommand() { ImportRasterPicture(AskRasterPictureFile()); }

// One input of the raster readers and passes, shared by the libFuzzer
// targets and the corpus replay test.
//
// Pictures: the bytes are a PCX or BMP file; the reader in memory hands out
// rows in order, inside the picture, with clear pad bits; the file reader
// either replaces the raster with exactly the picture's rows or leaves the
// raster (and its size) as it was.
//
// Passes: the first 8 bytes are the raster size of parameter block 8 (width,
// height, signed 32-bit), the rest is "Scan0.TMP"; every pass either leaves
// the file and size as they were or writes a raster of the size it states.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "frame/defaults.h"
#include "frame/system_services.h"
#include "fuzz_inputs.h"
#include "scratch_file.h"
#include "platform/files.h"
#include "raster/raster_passes.h"
#include "raster/raster_pictures.h"
#include "raster/raster_work_file.h"

namespace fuzzinput {

// The raster that stands before a picture is read.
inline const std::vector<uint8_t>& StandingRaster() {
  static const std::vector<uint8_t> raster = {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81};
  return raster;
}

inline bool ReadRasterPicture(bool pcx, const uint8_t* data, size_t size) {
  bool sound = true;
  TRasterPictureSize picture;
  int32_t rows = 0;
  const int32_t result =
      (pcx ? DecodePcxPicture : DecodeBmpPicture)(data, size, picture, [&](int32_t r, const uint8_t* row) {
        const int32_t bytes = (picture.width + 7) / 8;
        const int pad = bytes * 8 - picture.width;
        if (r != rows || r >= picture.height || (row[bytes - 1] & ((1 << pad) - 1)) != 0) sound = false;
        ++rows;
        return true;
      });
  if (result == kPictureLoaded && rows != picture.height) sound = false;
  if (result != kPictureLoaded && rows != 0) sound = false;

  const std::vector<uint8_t>& standing = StandingRaster();
  WriteInput(kScanRasterFile, standing.data(), standing.size());
  ScanRasterWidth = ScanRasterHeight = 8;
  const std::string name = pcx ? "FUZZ.PCX" : "FUZZ.BMP";
  WriteInput(name, data, size);
  const int32_t loaded = (pcx ? LoadPcxToScanRaster : LoadBmpToScanRaster)(name, false);
  const std::vector<uint8_t> after = ReadScratchBytes(kScanRasterFile);
  if (loaded == kPictureLoaded) {
    if (result != kPictureLoaded || ScanRasterWidth != (picture.width + 7) / 8 * 8 ||
        ScanRasterHeight != picture.height ||
        after.size() != size_t(ScanRasterWidth / 8) * size_t(ScanRasterHeight))
      sound = false;
  } else if (after != standing || ScanRasterWidth != 8 || ScanRasterHeight != 8) {
    sound = false;
  }
  if (plat::FileExists(kScanPlaneFile)) sound = false;
  ErrorCode = 0;
  return sound;
}

inline bool ReadRasterPcx(const uint8_t* data, size_t size) { return ReadRasterPicture(true, data, size); }
inline bool ReadRasterBmp(const uint8_t* data, size_t size) { return ReadRasterPicture(false, data, size); }

inline bool RunRasterPasses(const uint8_t* data, size_t size) {
  if (size < 8) return true;
  int32_t width = 0, height = 0;
  std::memcpy(&width, data, 4);
  std::memcpy(&height, data + 4, 4);
  bool sound = true;
  for (TRasterPass pass : {TRasterPass::kThin, TRasterPass::kThicken, TRasterPass::kOutline, TRasterPass::kSkeleton,
                           TRasterPass::kSmooth, TRasterPass::kDouble}) {
    WriteInput(kScanRasterFile, data + 8, size - 8);
    ScanRasterWidth = width;
    ScanRasterHeight = height;
    const bool done = RunRasterPassOnFile(pass);
    const std::vector<uint8_t> after = ReadScratchBytes(kScanRasterFile);
    if (done) {
      if (ScanRasterWidth <= 0 || ScanRasterHeight <= 0 ||
          after.size() != size_t(ScanRasterWidth / 8) * size_t(ScanRasterHeight))
        sound = false;
    } else if (after != std::vector<uint8_t>(data + 8, data + size) || ScanRasterWidth != width ||
               ScanRasterHeight != height) {
      sound = false;
    }
    if (plat::FileExists(kScanPlaneFile)) sound = false;
    ErrorCode = 0;
  }
  return sound;
}

}  // namespace fuzzinput

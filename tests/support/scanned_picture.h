// The scanned picture ("Scan0.TMP", 32 x 16 pixels) that a relief command
// uses as scratch must come back as it was: put before the command (or none),
// checked after it with its size, its stored size and nothing kept aside.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

#include "frame/param_file.h"
#include "support/host_files.h"
#include "view/scan_raster_view.h"

namespace torvtest {

struct TScannedPictureCase {
  const char* what;
  bool withPicture;
};
inline constexpr TScannedPictureCase kScannedPictureCases[] = {{"a picture", true}, {"no picture", false}};

inline std::string ScannedPictureBytes() {
  std::string picture;
  for (int i = 0; i < 64; ++i) picture += char(i * 37 + 5);
  return picture;
}

// The scan settings (block 8) as they stand.
inline std::array<uint8_t, 31> ScanSettingsBytes() {
  std::array<uint8_t, 31> block{};
  GetParamBlock(8, block.data(), uint16_t(block.size()));
  return block;
}

// The case's picture in dir with its size; stored in the settings too when store.
inline void PutScannedPicture(const std::filesystem::path& dir, bool withPicture, bool store) {
  if (withPicture) WriteHostFile(dir / "Scan0.TMP", ScannedPictureBytes());
  else std::filesystem::remove(dir / "Scan0.TMP");
  ScanRasterWidth = withPicture ? 32 : 0;
  ScanRasterHeight = withPicture ? 16 : 0;
  if (store) StoreScanSize();
}

inline void ExpectScannedPictureKept(const std::filesystem::path& dir, bool withPicture) {
  EXPECT_EQ(ReadHostFile(dir / "Scan0.TMP"), withPicture ? ScannedPictureBytes() : std::string());
  EXPECT_EQ(ScanRasterWidth, withPicture ? 32 : 0);
  EXPECT_EQ(ScanRasterHeight, withPicture ? 16 : 0);
  EXPECT_FALSE(std::filesystem::exists(dir / kScanKeptAsideName));
}

}  // namespace torvtest

// Shared by the raster tests: a headless window with a fresh work folder and
// the raster settings of a new parameter file; the raster work file written
// and read as bytes; PBM pictures.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "frame/defaults.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/system_services.h"
#include "platform/files.h"
#include "raster/raster_work_file.h"
#include "support/pbm_picture.h"
#include "view/scan_raster_view.h"
#include "view/view_screen.h"

namespace rastertest {

inline std::vector<uint8_t> ReadHostBytes(const std::string& hostPath) {
  std::ifstream in(hostPath, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), {});
}
inline void WriteHostBytes(const std::string& hostPath, const std::vector<uint8_t>& bytes) {
  std::ofstream(hostPath, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}
// Files of the work folder by their bare name.
inline std::vector<uint8_t> ReadWork(const std::string& name) { return ReadHostBytes(plat::HostPathOf(name)); }
inline void WriteWork(const std::string& name, const std::vector<uint8_t>& bytes) {
  WriteHostBytes(plat::HostPathOf(name), bytes);
}

// The shipped message file opened for one test, the work folder standing in
// for the program folder; the message file closed and TORV_HOME put back
// when the test ends.
class TShippedMessages {
 public:
  TShippedMessages() {
    const std::filesystem::path messages = plat::HostPathOf("TORV.TX0");
    std::error_code ec;
    std::filesystem::copy_file(std::filesystem::path(TORV_BINARY_DIR) / "TORV.TX0", messages, ec);
    const char* home = getenv("TORV_HOME");
    keptHome_ = home != nullptr ? home : "";
    setenv("TORV_HOME", messages.parent_path().c_str(), 1);
    OpenMessageFile();
  }
  ~TShippedMessages() {
    CloseMessageFile();
    if (keptHome_.empty()) unsetenv("TORV_HOME");
    else setenv("TORV_HOME", keptHome_.c_str(), 1);
  }
  TShippedMessages(const TShippedMessages&) = delete;
  TShippedMessages& operator=(const TShippedMessages&) = delete;

 private:
  std::string keptHome_;
};

using torvtest::MakePbm;
using torvtest::ParsePbm;
using torvtest::TPbm;

inline int PixelOf(const std::vector<uint8_t>& raster, int width, int x, int y) {
  return (raster[size_t(y * (width / 8) + x / 8)] >> (7 - x % 8)) & 1;
}
inline void SetPixelOf(std::vector<uint8_t>& raster, int width, int x, int y) {
  raster[size_t(y * (width / 8) + x / 8)] |= uint8_t(0x80 >> (x % 8));
}

// The raster size stored in parameter block 8.
inline void StoredSize(int32_t& width, int32_t& height) {
  uint8_t block[31] = {};
  GetParamBlock(8, block, sizeof block);
  std::memcpy(&width, block, 4);
  std::memcpy(&height, block + 4, 4);
}

class RasterFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(screen_.Entered());
    OpenParamImage(1);
    FillParamDefaults();
    LoadRasterSettings();
    ScanRasterWidth = ScanRasterHeight = 0;
    ErrorCode = 0;
  }
  void TearDown() override {
    ScanRasterWidth = ScanRasterHeight = 0;
    ErrorCode = 0;
    OpenParamImage(0);
  }
  // The raster work file and its size.
  void PutRaster(const std::vector<uint8_t>& raster, int32_t width, int32_t height) {
    WriteWork(kScanRasterFile, raster);
    ScanRasterWidth = width;
    ScanRasterHeight = height;
    SaveScanSettings();
  }
  viewtest::TViewScreen screen_;
};

}  // namespace rastertest

// Scanning through SANE with its virtual "test" scanner (enabled in a
// SANE_CONFIG_DIR of the test's own, test picture "Grid"): the devices are
// listed, and a scan of "test:0" in grey at depth 1 becomes the raster
// pixel for pixel as scanimage (sane-utils) writes the same scan.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/scanner.h"
#include "raster/raster_pictures.h"
#include "raster/raster_test_support.h"
#include "raster/scanner_menu.h"
#include "support/contour_checker.h"
#include "support/host_files.h"

namespace scanner_sane_test {

using namespace rastertest;

class SaneScanner : public RasterFolder {
 protected:
  void SetUp() override {
    RasterFolder::SetUp();
    config_ = torvtest::ProcessTempPath("torv_sane_config");
    ASSERT_EQ(system(("mkdir -p '" + config_ + "'").c_str()), 0);
    std::ofstream(config_ + "/dll.conf") << "test\n";
    // SANE's own settings of the test backend, with the grid as its picture.
    std::ifstream in("/etc/sane.d/test.conf");
    std::stringstream conf;
    std::string line;
    while (std::getline(in, line))
      conf << (line.rfind("test-picture", 0) == 0 ? std::string("test-picture \"Grid\"") : line) << "\n";
    std::ofstream(config_ + "/test.conf") << conf.str();
    setenv("SANE_CONFIG_DIR", config_.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("SANE_CONFIG_DIR");
    RasterFolder::TearDown();
  }
  std::string config_;
};

TEST_F(SaneScanner, TheTestScannerIsListed) {
  const std::vector<std::string> devices = plat::ListScannerDevices();
  EXPECT_NE(std::find(devices.begin(), devices.end(), "test:0"), devices.end());
  EXPECT_NE(std::find(devices.begin(), devices.end(), "test:1"), devices.end());
}

TEST_F(SaneScanner, AScanIsTheRasterAsScanimageWritesIt) {
  ScanRasterResolution = 75;
  SaveScanSettings();
  RunScannerProgram(std::string(kSanePrefix) + "test:0");
  const std::string pnm = torvtest::ProcessTempPath("torv_scanimage.pnm");
  const auto run = torvtest::RunPythonScript(
      std::string(TORV_SOURCE_DIR) + "/tests/raster/netpbm_convert.py",
      {"scanimage", "-d", "test:0", "--mode", "Gray", "--depth", "1", "--test-picture", "Grid", "--resolution", "75",
       "--format=pnm", pnm});
  ASSERT_EQ(run.exitCode, 0) << run.out;
  TPbm reference;
  ASSERT_TRUE(ParsePbm(ReadHostBytes(pnm), reference));
  ASSERT_GT(reference.height, 8);
  EXPECT_EQ(ScanRasterWidth, (reference.width + 7) / 8 * 8);
  EXPECT_EQ(ScanRasterHeight, reference.height);
  // Rows of whole bytes, the pad bits clear.
  std::vector<uint8_t> expected = reference.bits;
  const int rowBytes = (reference.width + 7) / 8, pad = rowBytes * 8 - reference.width;
  for (int r = 0; r < reference.height; ++r) expected[size_t(r * rowBytes + rowBytes - 1)] &= uint8_t(0xFF << pad);
  EXPECT_EQ(ReadWork(kScanRasterFile), expected);
  // The grid has ink and paper.
  int ink = 0;
  for (uint8_t b : expected) ink += __builtin_popcount(b);
  EXPECT_GT(ink, 0);
  EXPECT_LT(ink, reference.width * reference.height);
}

// A device that is not there: the raster stays, no picture file is left.
TEST_F(SaneScanner, AMissingDeviceLeavesTheRaster) {
  const std::vector<uint8_t> kept = {1, 2, 3, 4, 5, 6, 7, 8};
  PutRaster(kept, 8, 8);
  RunScannerProgram(std::string(kSanePrefix) + "nosuch:0");
  EXPECT_EQ(ReadWork(kScanRasterFile), kept);
  EXPECT_EQ(ScanRasterHeight, 8);
  EXPECT_FALSE(plat::FileExists("HSCAN.BMP"));
}

}  // namespace scanner_sane_test

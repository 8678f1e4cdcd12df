// The scanner program: a fake scanner writing "HSCAN.PCX" and "HSCAN.TIF"
// gets the PCX imported; a picture file of an earlier scan is deleted before
// the program starts; a clipboard picture that was there before the scan
// does not win over the fresh file; without a program nothing is imported.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>

#include <string>
#include <vector>

#include "model/drawing_file.h"
#include "platform/system.h"
#include "raster/raster_test_support.h"
#include "raster/scanner_menu.h"

namespace scanner_menu_test {

using namespace rastertest;

namespace {

// A 16 x 2 PCX: row 0 ink in its left half, row 1 white.
std::vector<uint8_t> SmallPcx() {
  std::vector<uint8_t> b(128, 0);
  b[0] = 10, b[1] = 5, b[2] = 1, b[3] = 1, b[65] = 1;
  b[8] = 15, b[10] = 1, b[66] = 2;
  for (uint8_t v : {0x00, 0xFF, 0xFF, 0xFF}) b.push_back(v);
  return b;
}

// A 16 x 1 uncompressed TIFF, all ink (photometric 0 with bits set).
std::vector<uint8_t> SmallTiff() {
  std::vector<uint8_t> b = {'I', 'I', 42, 0, 8, 0, 0, 0};
  auto u16 = [&](uint32_t v) { b.push_back(uint8_t(v)), b.push_back(uint8_t(v >> 8)); };
  auto u32 = [&](uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); };
  const uint32_t entries = 8, stripAt = 8 + 2 + entries * 12 + 4;
  u16(entries);
  const uint32_t tags[8][4] = {{256, 3, 1, 16}, {257, 3, 1, 1},       {258, 3, 1, 1}, {259, 3, 1, 1},
                               {262, 3, 1, 0},  {273, 4, 1, stripAt}, {277, 3, 1, 1}, {279, 4, 1, 2}};
  for (const auto& t : tags) u16(t[0]), u16(t[1]), u32(t[2]), u32(t[3]);
  u32(0);
  b.push_back(0xFF), b.push_back(0xFF);
  return b;
}

}  // namespace

class Scanner : public RasterFolder {
 protected:
  // The fake scanner: a program in the work folder that copies the given
  // files to their scanned names in its working folder.
  std::string FakeScanner(const std::vector<std::pair<std::string, std::string>>& copies) {
    std::string text = "#!/bin/sh\n";
    for (const auto& [from, to] : copies) text += "cp '" + plat::HostPathOf(from) + "' " + to + "\n";
    const std::string host = plat::HostPathOf("SCAN.SH");
    WriteHostBytes(host, std::vector<uint8_t>(text.begin(), text.end()));
    chmod(host.c_str(), 0755);
    return plat::DosPathOf(host);
  }
};

TEST_F(Scanner, ThePcxWinsOverTheTiffAndAnOldScanIsDeleted) {
  WriteWork("SRC.PCX", SmallPcx());
  WriteWork("SRC.TIF", SmallTiff());
  // An earlier scan's BMP: deleted before the program starts, never read.
  WriteWork("HSCAN.BMP", std::vector<uint8_t>(64, 0));
  RunScannerProgram(FakeScanner({{"SRC.PCX", "HSCAN.PCX"}, {"SRC.TIF", "HSCAN.TIF"}}));
  EXPECT_FALSE(plat::FileExists("HSCAN.BMP"));
  EXPECT_EQ(ScanRasterWidth, 16);
  EXPECT_EQ(ScanRasterHeight, 2);
  EXPECT_EQ(ReadWork(kScanRasterFile), (std::vector<uint8_t>{0xFF, 0x00, 0x00, 0x00}));
  // Alone, the TIFF is taken.
  RunScannerProgram(FakeScanner({{"SRC.TIF", "HSCAN.TIF"}}));
  EXPECT_EQ(ScanRasterHeight, 1);
  EXPECT_EQ(ReadWork(kScanRasterFile), (std::vector<uint8_t>{0xFF, 0xFF}));
}

TEST_F(Scanner, AClipboardPictureFromBeforeTheScanDoesNotWin) {
  plat::TPixelBlock picture;
  picture.width = 8;
  picture.height = 8;
  picture.pixels.assign(64, 0);  // all black
  ASSERT_TRUE(plat::SetClipboardPicture(picture));
  WriteWork("SRC.PCX", SmallPcx());
  RunScannerProgram(FakeScanner({{"SRC.PCX", "HSCAN.PCX"}}));
  EXPECT_EQ(ScanRasterWidth, 16);
  EXPECT_EQ(ScanRasterHeight, 2);
  EXPECT_EQ(ReadWork(kScanRasterFile), (std::vector<uint8_t>{0xFF, 0x00, 0x00, 0x00}));
  // A scanner that leaves nothing: the raster stays, and a box says so.
  const TShippedMessages messages;
  const std::string transcript = plat::HostPathOf("transcript.txt");
  setenv("TORV_TRANSCRIPT", transcript.c_str(), 1);
  RunScannerProgram(FakeScanner({}));
  unsetenv("TORV_TRANSCRIPT");
  EXPECT_EQ(ReadWork(kScanRasterFile), (std::vector<uint8_t>{0xFF, 0x00, 0x00, 0x00}));
  EXPECT_EQ(FindScannedPictureFile(), "");
  const std::vector<uint8_t> said = ReadWork("transcript.txt");
  EXPECT_NE(std::string(said.begin(), said.end())
                .find("msgbox|TORV|Der Scanner hat kein Bild geliefert.\\n(Zwischenablage, HSCAN.PCX/BMP/TIF)|OK"),
            std::string::npos)
      << std::string(said.begin(), said.end());
}

}  // namespace scanner_menu_test

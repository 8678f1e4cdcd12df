// Pictures into the raster work file: a 1001-pixel picture written by
// netpbm (PCX, BMP, TIFF none and PackBits) and by Pillow (TIFF CCITT
// modified Huffman) loads 1008 wide with the source's pixels and zero pad
// bits; CCITT T.4 two-dimensional and T.6, top-down BMPs and hostile
// headers are refused before the raster is touched; the import by
// extension ignores small files and other extensions.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "raster/raster_pictures.h"
#include "raster/raster_test_support.h"
#include "support/contour_checker.h"
#include "support/host_files.h"
#include "ui/file_dialogs.h"

namespace raster_pictures_test {

using namespace rastertest;

namespace {

constexpr int kWidth = 1001, kHeight = 23, kRowBytes = 126;

// The fixtures, made once per run by tests/raster/make_raster_fixtures.py.
const std::string& FixtureFolder() {
  static const std::string folder = [] {
    const std::string dir = torvtest::ProcessTempPath("torv_raster_fixtures");
    const auto run =
        torvtest::RunPythonScript(std::string(TORV_SOURCE_DIR) + "/tests/raster/make_raster_fixtures.py", {dir});
    EXPECT_EQ(run.exitCode, 0) << run.out;
    return dir;
  }();
  return folder;
}

std::string Fixture(const char* name) { return plat::DosPathOf(FixtureFolder() + "/" + name); }

// The source picture as the raster must hold it: 126 bytes a row.
std::vector<uint8_t> SourceRaster() {
  TPbm pbm;
  EXPECT_TRUE(ParsePbm(ReadHostBytes(FixtureFolder() + "/src.pbm"), pbm));
  EXPECT_EQ(pbm.width, kWidth);
  EXPECT_EQ(pbm.height, kHeight);
  return pbm.bits;
}

// A PCX header: W x H picture, bytes per line, then the data.
std::vector<uint8_t> Pcx(uint16_t xMin, uint16_t xMax, uint16_t yMax, uint16_t lineBytes,
                         const std::vector<uint8_t>& data) {
  std::vector<uint8_t> b(128, 0);
  b[0] = 10, b[1] = 5, b[2] = 1, b[3] = 1, b[65] = 1;
  std::memcpy(&b[4], &xMin, 2);
  std::memcpy(&b[8], &xMax, 2);
  std::memcpy(&b[10], &yMax, 2);
  std::memcpy(&b[66], &lineBytes, 2);
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

// A 1-bit BMP of w x h with zero rows; palette entry 0 black.
std::vector<uint8_t> Bmp(int32_t w, int32_t h) {
  const uint32_t stored = (uint32_t(w > 0 ? w : 1) + 31) / 32 * 4, rows = uint32_t(h > 0 ? h : -h);
  std::vector<uint8_t> b(62 + stored * rows, 0);
  b[0] = 'B', b[1] = 'M';
  const uint32_t offset = 62, info = 40;
  const uint16_t bits = 1;
  std::memcpy(&b[10], &offset, 4);
  std::memcpy(&b[14], &info, 4);
  std::memcpy(&b[18], &w, 4);
  std::memcpy(&b[22], &h, 4);
  std::memcpy(&b[28], &bits, 2);
  b[58] = b[59] = b[60] = 255;  // entry 1 white
  return b;
}

}  // namespace

// A small raster standing before each refusal: it must stay.
const std::vector<uint8_t> kKept = {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81};

class RasterPictures : public RasterFolder {
 protected:
  void PutKeptRaster() { PutRaster(kKept, 8, 8); }
  void ExpectKeptRaster(const std::string& what) {
    EXPECT_EQ(ReadWork(kScanRasterFile), kKept) << what;
    EXPECT_EQ(ScanRasterWidth, 8) << what;
    EXPECT_EQ(ScanRasterHeight, 8) << what;
    EXPECT_FALSE(plat::FileExists(kScanPlaneFile)) << what;
  }
};

TEST_F(RasterPictures, EveryFormatLoadsTheSourcePixels) {
  const std::vector<uint8_t> expected = SourceRaster();
  const struct {
    const char* file;
    int32_t (*load)(const std::string&, bool);
  } cases[] = {{"pcx.pcx", LoadPcxToScanRaster},       {"bmp.bmp", LoadBmpToScanRaster},
               {"bmp_white.bmp", LoadBmpToScanRaster}, {"none.tif", LoadTiffToScanRaster},
               {"packbits.tif", LoadTiffToScanRaster}, {"ccitt.tif", LoadTiffToScanRaster}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    PutKeptRaster();
    EXPECT_EQ(c.load(Fixture(c.file), true), kPictureLoaded);
    EXPECT_EQ(ScanRasterWidth, 1008);
    EXPECT_EQ(ScanRasterHeight, kHeight);
    const std::vector<uint8_t> raster = ReadWork(kScanRasterFile);
    ASSERT_EQ(raster.size(), size_t(kRowBytes * kHeight));
    for (int r = 0; r < kHeight; ++r) {
      EXPECT_EQ(raster[size_t(r * kRowBytes + kRowBytes - 1)] & 0x7F, 0) << "pad bits of row " << r;
      EXPECT_TRUE(std::equal(raster.begin() + r * kRowBytes, raster.begin() + (r + 1) * kRowBytes,
                             expected.begin() + r * kRowBytes))
          << "row " << r;
    }
  }
}

// Refused before the raster is touched: the raster and its size stay, and
// the refusal keeps its reason (and the depth or compression met) for the box.
TEST_F(RasterPictures, RefusedPicturesLeaveTheRaster) {
  const struct {
    const char* what;
    const char* fixture;
    std::vector<uint8_t> bytes;
    const char* name;
    TPictureFault fault;
    int32_t figure;  // bits per pixel or compression
  } cases[] = {
      {"CCITT T.4 two-dimensional", "g3.tif", {}, nullptr, kPictureFaultCompression, 3},
      {"CCITT T.6", "g4.tif", {}, nullptr, kPictureFaultCompression, 4},
      {"top-down BMP", "bmp_topdown.bmp", {}, nullptr, kPictureFaultDamaged, 0},
      {"PCX Xmax below Xmin", nullptr, Pcx(10, 9, 0, 2, {0, 0}), "A.PCX", kPictureFaultDamaged, 0},
      {"PCX line bytes below ceil(W / 8)", nullptr, Pcx(0, 16, 0, 2, {0, 0, 0}), "A.PCX", kPictureFaultDamaged, 0},
      {"PCX wider than 65535", nullptr, Pcx(0, 65535, 0, 8192, {}), "A.PCX", kPictureFaultTooLarge, 0},
      {"PCX of two planes", nullptr, [] { auto b = Pcx(0, 7, 0, 1, {0}); b[65] = 2; return b; }(), "A.PCX",
       kPictureFaultDepth, 2},
      {"PCX of 8 bits", nullptr, [] { auto b = Pcx(0, 7, 0, 8, {0}); b[3] = 8; return b; }(), "A.PCX",
       kPictureFaultDepth, 8},
      {"PCX not run-length coded", nullptr, [] { auto b = Pcx(0, 7, 0, 1, {0}); b[2] = 0; return b; }(), "A.PCX",
       kPictureFaultDamaged, 0},
      {"PCX shorter than its header", nullptr, std::vector<uint8_t>(100, 1), "A.PCX", kPictureFaultEndsEarly, 0},
      {"PCX of more rows than its bytes code", nullptr, Pcx(0, 503, 1, 63, {0xFF, 0x00, 0xFF}), "A.PCX",
       kPictureFaultEndsEarly, 0},
      {"PCX of 65535 rows in 7 bytes", nullptr, Pcx(0, 7, 65534, 1, {0xC1, 0, 0xC1, 0, 0, 0, 0}), "A.PCX",
       kPictureFaultEndsEarly, 0},
      {"BMP width 0", nullptr, Bmp(0, 4), "A.BMP", kPictureFaultDamaged, 0},
      {"BMP height 0", nullptr, Bmp(8, 0), "A.BMP", kPictureFaultDamaged, 0},
      {"BMP negative height", nullptr, Bmp(8, -4), "A.BMP", kPictureFaultDamaged, 0},
      {"BMP wider than 65535", nullptr, [] { auto b = Bmp(8, 1); const int32_t w = 65536; std::memcpy(&b[18], &w, 4); return b; }(), "A.BMP",
       kPictureFaultTooLarge, 0},
      {"BMP pixel data past the end", nullptr, [] { auto b = Bmp(64, 4); b.resize(b.size() - 1); return b; }(), "A.BMP",
       kPictureFaultEndsEarly, 0},
      {"BMP data offset past the end", nullptr, [] { auto b = Bmp(8, 1); b[12] = 0x10; return b; }(), "A.BMP",
       kPictureFaultEndsEarly, 0},
      {"BMP cut in its header", nullptr, [] { auto b = Bmp(8, 1); b.resize(20); return b; }(), "A.BMP",
       kPictureFaultEndsEarly, 0},
      {"no BMP", nullptr, [] { auto b = Bmp(8, 1); b[0] = 'X'; return b; }(), "A.BMP", kPictureFaultDamaged, 0},
      {"BMP of 4 bits", nullptr, [] { auto b = Bmp(8, 1); b[28] = 4; return b; }(), "A.BMP", kPictureFaultDepth, 4},
      {"BMP compressed", nullptr, [] { auto b = Bmp(8, 1); b[30] = 1; return b; }(), "A.BMP",
       kPictureFaultCompression, 1},
  };
  for (const auto& c : cases) {
    PutKeptRaster();
    std::string name;
    if (c.fixture) {
      name = Fixture(c.fixture);
    } else {
      name = c.name;
      WriteWork(name, c.bytes);
    }
    const std::string ext = name.substr(name.size() - 3);
    int32_t (*load)(const std::string&, bool) =
        ext == "PCX" || ext == "pcx" ? LoadPcxToScanRaster : ext == "BMP" || ext == "bmp" ? LoadBmpToScanRaster
                                                                                           : LoadTiffToScanRaster;
    EXPECT_EQ(load(name, true), kPictureRefused) << c.what;
    EXPECT_EQ(int(LastPictureRefusal.fault), int(c.fault)) << c.what;
    const int32_t figure =
        c.fault == kPictureFaultDepth ? LastPictureRefusal.bitsPerPixel : LastPictureRefusal.compression;
    EXPECT_EQ(figure, c.figure) << c.what;
    EXPECT_FALSE(DescribePictureRefusal(name, LastPictureRefusal).empty()) << c.what;
    ExpectKeptRaster(c.what);
  }
}

// Run 0xC5 0x00 is five data bytes 0x00, stored inverted: five bytes of ink;
// a run cut at the row end does not reach the next row, and rows past the
// end of the file are white.
TEST(PcxRows, RunsAndTheEndOfTheFile) {
  const std::vector<uint8_t> pcx = Pcx(0, 47, 2, 6, {0xC5, 0x00, 0xC3, 0xF0, 0x0F, 0x33});
  TRasterPictureSize size;
  std::vector<std::vector<uint8_t>> rows;
  EXPECT_EQ(DecodePcxPicture(pcx.data(), pcx.size(), size, [&](int32_t, const uint8_t* row) {
              rows.emplace_back(row, row + 6);
              return true;
            }),
            kPictureLoaded);
  EXPECT_EQ(size.width, 48);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0], (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F}));
  EXPECT_EQ(rows[1], (std::vector<uint8_t>{0xF0, 0xCC, 0x00, 0x00, 0x00, 0x00}));
  EXPECT_EQ(rows[2], (std::vector<uint8_t>(6, 0x00)));
}

// The shortest coding of the stated rows must fit in the file: two rows of
// 63 bytes take at least two runs of 63 (four bytes); three are refused
// before a row is handed out.
TEST(PcxRows, TheFileMustHoldTheShortestCodingOfItsRows) {
  const struct {
    std::vector<uint8_t> data;
    int32_t result;
  } cases[] = {
      {{0xFF, 0x00, 0xFF, 0x00}, kPictureLoaded},
      {{0xFF, 0x00, 0xFF}, kPictureRefused},
      {{0xFF, 0x00}, kPictureRefused},
  };
  for (const auto& c : cases) {
    const std::vector<uint8_t> pcx = Pcx(0, 503, 1, 63, c.data);
    TRasterPictureSize size;
    int32_t rows = 0;
    EXPECT_EQ(DecodePcxPicture(pcx.data(), pcx.size(), size, [&](int32_t, const uint8_t*) { return ++rows > 0; }),
              c.result)
        << c.data.size();
    EXPECT_EQ(rows, c.result == kPictureLoaded ? 2 : 0) << c.data.size();
  }
}

// The import by extension: a file of 9 bytes, a JPEG name, an empty name and
// a name without extension do nothing; small letters are recognised.
TEST_F(RasterPictures, TheImportGoesByExtension) {
  PutKeptRaster();
  WriteWork("NINE.PCX", std::vector<uint8_t>(9, 0));
  WriteWork("PIC.JPG", ReadHostBytes(FixtureFolder() + "/pcx.pcx"));
  WriteWork("NOEXT", ReadHostBytes(FixtureFolder() + "/pcx.pcx"));
  // Each refusal is said in one box naming the file; no name (the dialog
  // cancelled) says nothing.
  const std::string transcript = plat::HostPathOf("IMPORT.LOG");
  setenv("TORV_TRANSCRIPT", transcript.c_str(), 1);
  const struct {
    const char* name;
    TPictureFault fault;
  } cases[] = {{"NINE.PCX", kPictureFaultEndsEarly}, {"PIC.JPG", kPictureFaultKind},
               {"", kPictureFaultNone},              {"NOEXT", kPictureFaultKind},
               {"GONE.BMP", kPictureFaultUnreadable}};
  for (const auto& c : cases) {
    std::filesystem::remove(transcript);
    ImportRasterPicture(c.name);
    ExpectKeptRaster(c.name);
    EXPECT_EQ(int(LastPictureRefusal.fault), int(c.fault)) << c.name;
    const std::vector<uint8_t> said = ReadHostBytes(transcript);
    const std::string text(said.begin(), said.end());
    if (c.fault == kPictureFaultNone) {
      EXPECT_EQ(text.find("msgbox|"), std::string::npos) << text;
    } else {
      EXPECT_NE(text.find("msgbox|"), std::string::npos) << c.name;
      EXPECT_NE(text.find(c.name), std::string::npos) << text;
    }
  }
  unsetenv("TORV_TRANSCRIPT");
  WriteWork("small.pcx", ReadHostBytes(FixtureFolder() + "/pcx.pcx"));
  ImportRasterPicture("small.pcx");
  EXPECT_EQ(ScanRasterWidth, 1008);
  EXPECT_EQ(ScanRasterHeight, kHeight);
  int32_t width = 0, height = 0;
  StoredSize(width, height);
  EXPECT_EQ(width, 1008);
  EXPECT_EQ(height, kHeight);
  EXPECT_EQ(ReadWork(kScanRasterFile), SourceRaster());
}

// The help of "Bild laden" names the picture kinds its file dialog offers
// and the readers take (1-bit PCX, TIF and BMP), and none that they refuse:
// a user who follows it to a JPEG or GIF meets a refusal.
TEST(RasterPictureHelp, TheImportTopicNamesTheKindsTheImportTakes) {
  const std::string help = torvtest::ReadHostFile(std::filesystem::path(TORV_BINARY_DIR) / "TORVHILF.TXT");
  const size_t head = help.find("#8201");
  ASSERT_NE(head, std::string::npos);
  const size_t end = help.find("\r\n#", head + 1);
  const std::string topic = help.substr(head, end == std::string::npos ? std::string::npos : end - head);
  const TFileFilter offered = BuildFileFilter(8, "");  // the kind AskRasterPictureFile opens
  ASSERT_EQ(offered.accepted, ".PCX.TIF.BMP");
  for (const char* kind : {"PCX", "TIF", "BMP"}) EXPECT_NE(topic.find(kind), std::string::npos) << kind << "\n" << topic;
  for (const char* refused : {"GIF", "JPEG", "JPG", "PNG", "und andere"})
    EXPECT_EQ(topic.find(refused), std::string::npos) << refused << "\n" << topic;
  EXPECT_NE(topic.find("1 Bit"), std::string::npos) << "the readers take black-and-white pictures only\n" << topic;
}

}  // namespace raster_pictures_test

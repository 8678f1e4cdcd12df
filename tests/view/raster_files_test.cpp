// The raster work file's readers and writers: TIFF pictures written by
// Pillow (and made big-endian by tiffcp) decode bit for bit as tifftopnm
// reads them; the compressions not read and hostile files give their
// results; the PCX writer is read back by pcxtoppm; the raster zoom and
// the raster drawn into the graphic window.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "frame/param_file.h"
#include "frame/system_services.h"
#include "platform/files.h"
#include "support/contour_checker.h"
#include "support/host_files.h"
#include "support/pbm_picture.h"
#include "view/pcx_writer.h"
#include "view/scan_raster_view.h"
#include "view/tiff_reader.h"
#include "view/view_screen.h"
#include "view/view_transform.h"

namespace raster_files_test {

using namespace viewtest;

namespace {

std::vector<uint8_t> ReadBytes(const std::string& hostPath) {
  std::ifstream in(hostPath, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), {});
}

using torvtest::ParsePbm;
using torvtest::TPbm;

// The fixtures, made once per run by tests/view/make_tiff_fixtures.py.
const std::string& FixtureFolder() {
  static const std::string folder = [] {
    const std::string dir = torvtest::ProcessTempPath("torv_tiff_fixtures");
    const auto run = torvtest::RunPythonScript(std::string(TORV_SOURCE_DIR) + "/tests/view/make_tiff_fixtures.py", {dir});
    EXPECT_EQ(run.exitCode, 0) << run.out;
    return dir;
  }();
  return folder;
}

struct TDecoded {
  int32_t result = -2;
  TTiffPicture picture;
  std::vector<std::vector<uint8_t>> rows;
};

TDecoded Decode(const std::vector<uint8_t>& bytes) {
  TDecoded d;
  d.result = DecodeTiff(bytes.data(), bytes.size(), d.picture, [&](int32_t y, const uint8_t* row) {
    EXPECT_EQ(y, int32_t(d.rows.size()));
    d.rows.emplace_back(row, row + (d.picture.width + 7) / 8);
    return true;
  });
  return d;
}

}  // namespace

TEST(TiffReader, PicturesDecodeAsTifftopnmReadsThem) {
  const std::string dir = FixtureFolder();
  for (const char* name : {"none", "packbits", "ccitt", "ccitt_wide", "none_small", "photo1", "photo0",
                           "photo0_ccitt", "strips"}) {
    TPbm pbm;
    ASSERT_TRUE(ParsePbm(ReadBytes(dir + "/" + name + ".pbm"), pbm)) << name;
    std::vector<std::string> copies = {std::string(name) + ".tif"};
    const std::vector<uint8_t> be = ReadBytes(dir + "/" + name + "_be.tif");
    if (!be.empty()) copies.push_back(std::string(name) + "_be.tif");
    for (const std::string& file : copies) {
      SCOPED_TRACE(file);
      const std::vector<uint8_t> bytes = ReadBytes(dir + "/" + file);
      ASSERT_FALSE(bytes.empty());
      const TDecoded d = Decode(bytes);
      EXPECT_EQ(d.result, 0);
      EXPECT_EQ(d.picture.width, pbm.width);
      ASSERT_EQ(int(d.rows.size()), pbm.height);
      const int pad = int(d.rows[0].size()) * 8 - pbm.width;
      for (int r = 0; r < pbm.height; ++r) {
        std::vector<uint8_t> expected = pbm.Row(r);
        expected.back() &= uint8_t(0xFF << pad);
        EXPECT_EQ(d.rows[size_t(r)], expected) << "row " << r;
        EXPECT_EQ(d.rows[size_t(r)].back() & ~uint8_t(0xFF << pad), 0) << "pad bits of row " << r;
      }
    }
  }
}

TEST(TiffReader, TheCompressionsNotReadGiveTheirNumbers) {
  const std::string dir = FixtureFolder();
  const struct {
    const char* file;
    int32_t result;
  } cases[] = {{"g3.tif", 3}, {"g4.tif", 4}, {"lzw.tif", 5}};
  for (const auto& c : cases) {
    const TDecoded d = Decode(ReadBytes(dir + "/" + c.file));
    EXPECT_EQ(d.result, c.result) << c.file;
    EXPECT_TRUE(d.rows.empty()) << c.file;
  }
}

// Hostile directories built on a sound little-endian picture: each refused
// (-1) without a read outside the file.
TEST(TiffReader, HostileFilesAreRefused) {
  // 16 x 2 uncompressed: header, 8 entries, the strip of 4 bytes.
  auto build = [](std::function<void(std::vector<uint8_t>&)> spoil) {
    std::vector<uint8_t> b = {'I', 'I', 42, 0, 8, 0, 0, 0};
    auto u16 = [&](uint32_t v) { b.push_back(uint8_t(v)), b.push_back(uint8_t(v >> 8)); };
    auto u32 = [&](uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); };
    const uint32_t entries = 8, stripAt = 8 + 2 + entries * 12 + 4;
    u16(entries);
    const uint32_t tags[8][4] = {{256, 3, 1, 16}, {257, 3, 1, 2},   {258, 3, 1, 1},       {259, 3, 1, 1},
                                 {262, 3, 1, 0},  {273, 4, 1, stripAt}, {277, 3, 1, 1}, {279, 4, 1, 4}};
    for (const auto& t : tags) u16(t[0]), u16(t[1]), u32(t[2]), u32(t[3]);
    u32(0);
    for (uint8_t v : {0xF0, 0x0F, 0xAA, 0x55}) b.push_back(v);
    if (spoil) spoil(b);
    return b;
  };
  // Entry i's value field.
  auto value = [](std::vector<uint8_t>& b, int i, uint32_t v) { std::memcpy(&b[10 + 12 * i + 8], &v, 4); };
  const TDecoded sound = Decode(build(nullptr));
  ASSERT_EQ(sound.result, 0);
  ASSERT_EQ(sound.rows.size(), 2u);
  EXPECT_EQ(sound.rows[0], (std::vector<uint8_t>{0xF0, 0x0F}));
  // Each refusal keeps its reason, for the words the raster window shows.
  const struct {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> spoil;
    TTiffRefusal why;
  } cases[] = {
      {"wrong byte order mark", [](std::vector<uint8_t>& b) { b[0] = 'X'; }, kTiffRefusalDamaged},
      {"not 42", [](std::vector<uint8_t>& b) { b[2] = 43; }, kTiffRefusalDamaged},
      {"directory past the end", [](std::vector<uint8_t>& b) { b[4] = 0xF0; }, kTiffRefusalEndsEarly},
      {"entry count past the end", [](std::vector<uint8_t>& b) { b[8] = 0xFF, b[9] = 0x7F; }, kTiffRefusalEndsEarly},
      {"8 bits per sample", [&](std::vector<uint8_t>& b) { value(b, 2, 8); }, kTiffRefusalDepth},
      {"three samples", [&](std::vector<uint8_t>& b) { value(b, 6, 3); }, kTiffRefusalDepth},
      {"width above 100000", [&](std::vector<uint8_t>& b) { b[10 + 2] = 4, value(b, 0, 100001); }, kTiffRefusalTooLarge},
      {"height 0", [&](std::vector<uint8_t>& b) { value(b, 1, 0); }, kTiffRefusalDamaged},
      {"strip past the end", [&](std::vector<uint8_t>& b) { value(b, 5, 0x7FFFFFF0); }, kTiffRefusalEndsEarly},
      {"strip count past the end", [&](std::vector<uint8_t>& b) { value(b, 7, 5000); }, kTiffRefusalEndsEarly},
      {"strip shorter than a row", [&](std::vector<uint8_t>& b) { value(b, 7, 1); }, kTiffRefusalDamaged},
      {"unknown compression", [&](std::vector<uint8_t>& b) { value(b, 3, 7); }, kTiffRefusalCompression},
      {"cut in the directory", [](std::vector<uint8_t>& b) { b.resize(40); }, kTiffRefusalEndsEarly},
      {"cut in the head", [](std::vector<uint8_t>& b) { b.resize(5); }, kTiffRefusalEndsEarly},
  };
  for (const auto& c : cases) {
    const std::vector<uint8_t> bytes = build(c.spoil);
    TTiffPicture picture;
    const int32_t result = DecodeTiff(bytes.data(), bytes.size(), picture, [](int32_t, const uint8_t*) { return true; });
    EXPECT_EQ(result, kTiffRefused) << c.what;
    EXPECT_EQ(int(picture.refusal), int(c.why)) << c.what;
    const TDecoded d = Decode(bytes);
    EXPECT_TRUE(d.rows.empty()) << c.what;
  }
}

// Esc or a stop after the first row keeps it.
TEST(TiffReader, AStopKeepsTheRowsRead) {
  const std::vector<uint8_t> bytes = ReadBytes(FixtureFolder() + "/ccitt.tif");
  TTiffPicture picture;
  int rows = 0;
  EXPECT_EQ(DecodeTiff(bytes.data(), bytes.size(), picture, [&](int32_t, const uint8_t*) { return ++rows < 3; }), 0);
  EXPECT_EQ(rows, 3);
}

class RasterFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    OpenParamImage(1);
    FillParamDefaults();
    uint8_t block8[31] = {};
    const int32_t raster[3] = {0, 0, 254};
    std::memcpy(block8, raster, sizeof raster);
    PutParamBlock(8, block8, sizeof block8);
    LoadScanSettings();
    ErrorCode = 0;
  }
  void TearDown() override { OpenParamImage(0); }
  TViewScreen screen_;
};

// A 1001 x 10 picture is stored 1008 wide, 126 bytes a row, the last 7
// bits clear, and the raster size is kept in the settings.
TEST_F(RasterFiles, APictureIsStoredInWholeBytes) {
  int32_t result = -2;
  const std::string tif = plat::DosPathOf(FixtureFolder() + "/ccitt.tif");
  EXPECT_EQ(ReadTiffToRaster(tif, false, result), 1008);
  EXPECT_EQ(result, 0);
  const std::vector<uint8_t> raster = ReadBytes(plat::HostPathOf("Scan0.TMP"));
  ASSERT_EQ(raster.size(), 126u * 10);
  for (int r = 0; r < 10; ++r) EXPECT_EQ(raster[size_t(r * 126 + 125)] & 0x7F, 0) << r;
  EXPECT_EQ(ScanRasterWidth, 1008);
  EXPECT_EQ(ScanRasterHeight, 10);
  ScanRasterWidth = ScanRasterHeight = 0;
  LoadScanSettings();
  EXPECT_EQ(ScanRasterWidth, 1008);
  EXPECT_EQ(ScanRasterHeight, 10);
  // A file that is no TIFF leaves nothing and says so.
  std::ofstream(plat::HostPathOf("BAD.TIF"), std::ios::binary) << "II*\0nothing";
  EXPECT_EQ(ReadTiffToRaster("BAD.TIF", false, result), 0);
  EXPECT_EQ(result, kTiffRefused);
}

TEST(PcxWriter, RunsOfEqualBytes) {
  const std::vector<uint8_t> equal(200, 0x12);
  std::vector<uint8_t> out;
  EncodePcxRow(equal.data(), equal.size(), out);
  EXPECT_EQ(out, (std::vector<uint8_t>{0xFF, 0x12, 0xFF, 0x12, 0xFF, 0x12, 0xCB, 0x12}));
  // A single byte of 0xC0 or above takes a count of 1; below it stands alone.
  const std::vector<uint8_t> mixed = {0xC5, 0x20, 0x20, 0x7F};
  out.clear();
  EncodePcxRow(mixed.data(), mixed.size(), out);
  EXPECT_EQ(out, (std::vector<uint8_t>{0xC1, 0xC5, 0xC2, 0x20, 0x7F}));
}

// pcxtoppm reads the written file back as the raster; an odd byte count
// per row is padded to an even one.
TEST_F(RasterFiles, PcxtoppmReadsTheRasterBack) {
  for (const int32_t width : {24, 32}) {
    SCOPED_TRACE(width);
    const int32_t height = 5, rowBytes = width / 8;
    std::vector<uint8_t> raster(size_t(rowBytes * height));
    for (size_t i = 0; i < raster.size(); ++i) raster[i] = uint8_t(i * 37 + (i % 3 == 0 ? 0 : 0xC3));
    std::ofstream(plat::HostPathOf("Scan0.TMP"), std::ios::binary)
        .write(reinterpret_cast<const char*>(raster.data()), std::streamsize(raster.size()));
    ASSERT_TRUE(WriteRasterAsPcx("OUT.PCX", width, height));
    const std::vector<uint8_t> pcx = ReadBytes(plat::HostPathOf("OUT.PCX"));
    ASSERT_GE(pcx.size(), 128u);
    EXPECT_EQ(pcx[66] % 2, 0) << "bytes per line";
    const std::string ppm = plat::HostPathOf("OUT.PCX") + ".ppm";
    const std::string script = torvtest::ProcessTempPath("torv_pcx_read.py");
    std::ofstream(script) << "import subprocess,sys\n"
                             "open(sys.argv[2],'wb').write(subprocess.run(['pcxtoppm',sys.argv[1]],"
                             "capture_output=True,check=True).stdout)\n";
    const auto run = torvtest::RunPythonScript(script, {plat::HostPathOf("OUT.PCX"), ppm});
    ASSERT_EQ(run.exitCode, 0) << run.out;
    const std::vector<uint8_t> p = ReadBytes(ppm);
    // "P6\n<w> <h>\n255\n" then RGB triples.
    size_t at = 0;
    for (int lines = 0; lines < 3 && at < p.size(); ++at)
      if (p[at] == '\n') ++lines;
    ASSERT_EQ(p.size() - at, size_t(width * height * 3));
    for (int32_t y = 0; y < height; ++y)
      for (int32_t x = 0; x < width; ++x) {
        const bool ink = (raster[size_t(y * rowBytes + x / 8)] >> (7 - x % 8)) & 1;
        EXPECT_EQ(p[at + size_t((y * width + x) * 3)], ink ? 0 : 255) << x << "," << y;
      }
  }
}

// The raster in the graphic window, each screen pixel worked out from the
// raster file by the rules of the display: magnified n times with the
// picture's last row on the window's bottom; shrunk by n, every n-th
// column and row; ink in palette entry 18, paper in 25. An extent left of
// the raster shows nothing new.
TEST_F(RasterFiles, TheRasterIsShownMagnifiedOrShrunkPixelForPixel) {
  ScanRasterResolution = 254;
  const TLayoutRect a = DrawingArea;
  const int d = a.y2 - a.y1 + 1, w = a.x2 - a.x1 + 1;
  const uint32_t ink = ColourOf(18), paper = ColourOf(25);
  const struct {
    int32_t width, height;
    bool shrink;
  } cases[] = {{16, 8, false}, {int32_t((w * 3 + 7) / 8 * 8), 40, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    const int32_t rowBytes = c.width / 8;
    std::vector<uint8_t> raster(size_t(rowBytes * c.height));
    auto set = [&](int32_t x, int32_t r) { return (x * 7 + r * 3) % 5 == 0; };
    for (int32_t r = 0; r < c.height; ++r)
      for (int32_t x = 0; x < c.width; ++x)
        if (set(x, r)) raster[size_t(r * rowBytes + x / 8)] |= uint8_t(0x80 >> (x % 8));
    std::ofstream(plat::HostPathOf("Scan0.TMP"), std::ios::binary)
        .write(reinterpret_cast<const char*>(raster.data()), std::streamsize(raster.size()));
    ScanRasterWidth = c.width;
    ScanRasterHeight = c.height;
    ShowScanRaster();
    const int32_t n = RasterZoomFactor;
    ASSERT_EQ(RasterShrink != 0, c.shrink);
    int checked = 0;
    if (!c.shrink) {
      ASSERT_GT(n, 1);
      // The last row ends on the window's bottom: the first starts n x rows higher.
      const int y0 = a.y1 + n * (d / n - c.height);
      for (int32_t r = 0; r < c.height; ++r)
        for (int32_t x = 0; x < c.width; ++x)
          for (int k = 0; k < n * n; ++k) {
            const int sx = a.x1 + n * x + k % n, sy = y0 + n * r + k / n;
            EXPECT_EQ(PixelAt(sx, sy), set(x, r) ? ink : paper) << x << "," << r << " at " << sx << "," << sy;
            ++checked;
          }
    } else {
      ASSERT_GT(n, 1);
      // n x d raster rows would fill the window: the few there are end on its bottom.
      const int y0 = a.y1 + (n * d - c.height) / n;
      for (int32_t j = 0; j * n < c.height; ++j)
        for (int32_t col = 0; col * n < c.width && a.x1 + col <= a.x2; ++col) {
          EXPECT_EQ(PixelAt(a.x1 + col, y0 + j), set(col * n, j * n) ? ink : paper) << col << "," << j;
          ++checked;
        }
    }
    EXPECT_GT(checked, 100);
  }
  // Wholly left of the raster: the window is left as it is.
  std::vector<uint32_t> before;
  for (int y = a.y1; y <= a.y2; ++y)
    for (int x = a.x1; x <= a.x2; ++x) before.push_back(PixelAt(x, y));
  TExtentsPair left{};
  left.minCorner = TPointRecord{kRecLinePoint, -50.0f, 0.0f};
  left.maxCorner = TPointRecord{kRecLinePoint, -10.0f, 2.0f};
  ShowRasterArea(left);
  std::vector<uint32_t> after;
  for (int y = a.y1; y <= a.y2; ++y)
    for (int x = a.x1; x <= a.x2; ++x) after.push_back(PixelAt(x, y));
  EXPECT_TRUE(before == after);
}

TEST_F(RasterFiles, ZoomFactors) {
  ScanRasterResolution = 254;  // 0.1 mm pixels
  const struct {
    double f;
    int32_t n;
    uint8_t shrink;
  } cases[] = {{7.2, 6, 0}, {2.4, 2, 0}, {20, 8, 0}, {1, 1, 0}, {0.3, 4, 1}, {0.001, 141, 1}, {0.5, 3, 1}};
  for (const auto& c : cases) {
    SetRasterZoom(c.f);
    EXPECT_EQ(RasterZoomFactor, c.n) << c.f;
    EXPECT_EQ(RasterShrink, c.shrink) << c.f;
    const double scale = c.shrink ? 1.0 / c.n : c.n;
    EXPECT_NEAR(ViewScaleX, scale / GetScanPixelSize(), 1e-3) << c.f;
  }
}

}  // namespace raster_files_test

// The neighbourhood passes: thinning and thickening equal scipy's 3 x 3
// binary erosion and dilation inside the blank border; the outline; the
// skeleton's and the smoothing's pattern tables; doubling; the polygon's
// scan lines; a pass that meets a short raster file or a hostile size
// leaves the raster as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "raster/raster_command_loop.h"
#include "raster/raster_passes.h"
#include "raster/raster_work_file.h"
#include "relief_core/relief_test_support.h"
#include "tests/ui/ui_screen.h"
#include "raster/raster_test_support.h"
#include "support/contour_checker.h"
#include "support/host_files.h"

namespace raster_passes_test {

using namespace rastertest;

namespace {

std::vector<uint8_t> Pass(TRasterPass pass, const std::vector<uint8_t>& raster, int width, int height) {
  return RunRasterPassInMemory(pass, raster, width, height);
}

// A raster from rows of '#' (ink) and '.'; the width is raised to whole bytes.
std::vector<uint8_t> Picture(const std::vector<std::string>& rows, int& width) {
  width = int(rows[0].size() + 7) / 8 * 8;
  std::vector<uint8_t> raster(size_t(width / 8 * int(rows.size())), 0);
  for (size_t y = 0; y < rows.size(); ++y)
    for (size_t x = 0; x < rows[y].size(); ++x)
      if (rows[y][x] == '#') SetPixelOf(raster, width, int(x), int(y));
  return raster;
}

// Blank first and last rows and pixels 0 and W-1.
void BlankBorder(std::vector<uint8_t>& raster, int width, int height) {
  const int n = width / 8;
  for (int x = 0; x < n; ++x) raster[size_t(x)] = raster[size_t((height - 1) * n + x)] = 0;
  for (int y = 0; y < height; ++y) {
    raster[size_t(y * n)] &= 0x7F;
    raster[size_t(y * n + n - 1)] &= 0xFE;
  }
}

}  // namespace

TEST(RasterPasses, ThinningAndThickeningAreScipysErosionAndDilation) {
  std::mt19937 rng(11);
  for (const int density : {30, 60, 85}) {
    SCOPED_TRACE(density);
    const int width = 96, height = 41;
    std::vector<uint8_t> raster(size_t(width / 8 * height), 0);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        if (int(rng() % 100) < density) SetPixelOf(raster, width, x, y);
    const std::string dir = torvtest::ProcessTempPath("torv_morph");
    std::filesystem::create_directories(dir);
    const std::string in = dir + "/torv_morph_in.pbm", eroded = dir + "/torv_morph_e.pbm",
                      dilated = dir + "/torv_morph_d.pbm";
    WriteHostBytes(in, MakePbm(raster, width, height));
    const auto run = torvtest::RunPythonScript(std::string(TORV_SOURCE_DIR) + "/tests/raster/scipy_morphology.py",
                                               {in, eroded, dilated});
    ASSERT_EQ(run.exitCode, 0) << run.out;
    TPbm e, d;
    ASSERT_TRUE(ParsePbm(ReadHostBytes(eroded), e));
    ASSERT_TRUE(ParsePbm(ReadHostBytes(dilated), d));
    BlankBorder(e.bits, width, height);
    BlankBorder(d.bits, width, height);
    EXPECT_EQ(Pass(TRasterPass::kThin, raster, width, height), e.bits);
    EXPECT_EQ(Pass(TRasterPass::kThicken, raster, width, height), d.bits);
  }
}

TEST(RasterPasses, EdgeCasesOfThinningThickeningAndOutline) {
  int w = 0;
  // A fully set raster thins to a blank frame round a full interior.
  const std::vector<uint8_t> full(3 * 6, 0xFF);
  const std::vector<uint8_t> thin = Pass(TRasterPass::kThin, full, 24, 6);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 24; ++x)
      EXPECT_EQ(PixelOf(thin, 24, x, y), y > 0 && y < 5 && x > 0 && x < 23 ? 1 : 0) << x << "," << y;
  // A single pixel thickens to a 3 x 3 block.
  const std::vector<uint8_t> dot = Picture({"........", "........", "...#....", "........", "........"}, w);
  EXPECT_EQ(Pass(TRasterPass::kThicken, dot, w, 5),
            Picture({"........", "..###...", "..###...", "..###...", "........"}, w));
  // The outline of a filled rectangle is its boundary; a one-pixel line stays.
  const std::vector<uint8_t> box = Picture({"................", ".######.........", ".######..######.",
                                            ".######.........", ".######.........", "................"},
                                           w);
  EXPECT_EQ(Pass(TRasterPass::kOutline, box, w, 6),
            Picture({"................", ".######.........", ".#....#..######.", ".#....#.........",
                     ".######.........", "................"},
                    w));
}

// Windows of 4 rows (y-2 to y+1) by 5 columns around the centre pixel at
// column 2 of row 2: the skeleton pass removes or keeps it.
TEST(RasterPasses, TheSkeletonTable) {
  const struct {
    const char* rows[4];
    bool removed;
  } cases[] = {
      {{".....", ".....", "..#..", "....."}, true},   // isolated
      {{".....", ".....", ".###.", ".###."}, true},   // 000/111/111 always
      {{".....", "..#..", ".##..", "....."}, true},   // 010/110/000 always
      {{".....", ".###.", ".###.", ".###."}, false},  // inside: kept
      {{".....", ".###.", ".###.", "....."}, false},  // 111/111/000, y-2 x clear
      {{"..#..", ".###.", ".###.", "....."}, true},   // 111/111/000, y-2 x set
      {{"..#..", ".###.", ".###.", "...#."}, false},  // 111/111/001, x+2 clear
      {{"..#..", ".###.", ".####", "...#."}, true},   // 111/111/001, x+2 set
      {{".....", "..#..", "####.", "....."}, false},  // 010/111/000, x-2 set
      {{".....", "..#..", ".###.", "....."}, true},   // 010/111/000, x-2 clear
      {{".....", ".##..", ".##..", ".##.."}, false},  // 110/110/110: x-2 clear
      {{".....", ".##..", "###..", ".##.."}, true},   // 110/110/110: x-2 set
      {{"...#.", ".##..", ".###.", "....."}, true},   // 110/111/000, y-2 x+1 set
      {{".....", ".##..", ".###.", "....."}, false},  // 110/111/000, y-2 clear
      {{".....", "..#..", ".##..", ".##.."}, true},   // 010/110/110, y-2 all clear
      {{"..#..", "..#..", ".##..", ".##.."}, false},  // 010/110/110, y-2 not clear
      {{"..#..", "..##.", ".##..", "....."}, true},   // 011/110/000, y-2 x set, column x-2 clear
      {{"..#..", "#.##.", ".##..", "....."}, false},  // 011/110/000, x-2 of row y-1 set
  };
  for (const auto& c : cases) {
    // Padded by a blank row above and below and blank columns at both sides.
    std::vector<std::string> rows = {"............"};
    for (const char* r : c.rows) rows.push_back("...." + std::string(r) + "...");
    rows.push_back("............");
    int w = 0;
    const std::vector<uint8_t> raster = Picture(rows, w);
    const std::vector<uint8_t> out = Pass(TRasterPass::kSkeleton, raster, w, int(rows.size()));
    EXPECT_EQ(PixelOf(out, w, 6, 3), c.removed ? 0 : 1)
        << c.rows[0] << "/" << c.rows[1] << "/" << c.rows[2] << "/" << c.rows[3];
  }
}

// A long line two pixels thick: one pass removes the upper row and keeps the
// lower one.
TEST(RasterPasses, TheSkeletonThinsATwoPixelLineToItsLowerRow) {
  int w = 0;
  const std::vector<uint8_t> line =
      Picture({"................", "................", "..##########....", "..##########....",
               "................", "................"},
              w);
  const std::vector<uint8_t> out = Pass(TRasterPass::kSkeleton, line, w, 6);
  for (int x = 4; x < 10; ++x) {
    EXPECT_EQ(PixelOf(out, w, x, 2), 0) << x;
    EXPECT_EQ(PixelOf(out, w, x, 3), 1) << x;
  }
}

// Smoothing: 000/011/010 clears the centre, 111/001/001 sets it; the pass is
// sequential, so a pixel cleared in one row is seen by the next.
TEST(RasterPasses, TheSmoothingTable) {
  int w = 0;
  EXPECT_EQ(Pass(TRasterPass::kSmooth, Picture({"........", "..##....", "..#.....", "........"}, w), w, 4),
            Picture({"........", "...#....", "..#.....", "........"}, w));
  // 111/001/001 at (3, 1): set.
  EXPECT_EQ(Pass(TRasterPass::kSmooth, Picture({"..####..", "....#...", "....#...", "........"}, w), w, 4),
            Picture({"..####..", "...##...", "....#...", "........"}, w));
  // Sequential: (4, 0) is cleared first (000/110/010), so (3, 1) then reads
  // 110/001/001 and stays clear.
  EXPECT_EQ(Pass(TRasterPass::kSmooth, Picture({"..###...", "....#...", "....#...", "........"}, w), w, 4),
            Picture({"..##....", "....#...", "....#...", "........"}, w));
  // The last row and pixel 0 are copied as they are.
  const std::vector<uint8_t> edge = Picture({"#.......", "##......", "#.......", "##......"}, w);
  const std::vector<uint8_t> out = Pass(TRasterPass::kSmooth, edge, w, 4);
  for (int y = 0; y < 4; ++y) EXPECT_EQ(PixelOf(out, w, 0, y), 1) << y;
  EXPECT_EQ(PixelOf(out, w, 1, 3), 1);
}

TEST_F(RasterFolder, DoublingMakesTwoByTwoBlocksAndStoresTheSize) {
  std::vector<uint8_t> raster(2 * 4);
  for (size_t i = 0; i < raster.size(); ++i) raster[i] = uint8_t(i * 53 + 0x81);
  PutRaster(raster, 16, 4);
  ASSERT_TRUE(RunRasterPassOnFile(TRasterPass::kDouble));
  EXPECT_EQ(ScanRasterWidth, 32);
  EXPECT_EQ(ScanRasterHeight, 8);
  int32_t width = 0, height = 0;
  StoredSize(width, height);
  EXPECT_EQ(width, 32);
  EXPECT_EQ(height, 8);
  const std::vector<uint8_t> out = ReadWork(kScanRasterFile);
  ASSERT_EQ(out.size(), 4u * 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 32; ++x) EXPECT_EQ(PixelOf(out, 32, x, y), PixelOf(raster, 16, x / 2, y / 2)) << x << "," << y;
}

// A raster file shorter than its size, and sizes no pass takes: the raster
// stays as it was (the file and block 8) and nothing is left in Scan1.TMP.
TEST_F(RasterFolder, APassOverAShortOrHostileRasterLeavesIt) {
  const std::vector<uint8_t> bytes(4 * 5, 0x3C);
  const struct {
    int32_t width, height;
  } sizes[] = {{32, 8}, {33, 5}, {-32, 5}, {0, 5}, {32, 0}, {32, -1}, {8 * 20000, 5}, {32, 2000000000}};
  for (const auto& s : sizes) {
    for (TRasterPass pass : {TRasterPass::kThin, TRasterPass::kThicken, TRasterPass::kOutline, TRasterPass::kSkeleton,
                             TRasterPass::kSmooth, TRasterPass::kDouble}) {
      SCOPED_TRACE(testing::Message() << s.width << " x " << s.height << " pass " << int(pass));
      PutRaster(bytes, s.width, s.height);
      EXPECT_FALSE(RunRasterPassOnFile(pass));
      EXPECT_EQ(ReadWork(kScanRasterFile), bytes);
      EXPECT_EQ(ScanRasterWidth, s.width);
      EXPECT_EQ(ScanRasterHeight, s.height);
      EXPECT_FALSE(plat::FileExists(kScanPlaneFile));
    }
  }
}

// The file pass is the memory pass.
TEST_F(RasterFolder, TheFilePassWritesWhatTheMemoryPassComputes) {
  std::mt19937 rng(5);
  std::vector<uint8_t> raster(6 * 30);
  for (uint8_t& b : raster) b = uint8_t(rng());
  for (TRasterPass pass : {TRasterPass::kThin, TRasterPass::kThicken, TRasterPass::kOutline, TRasterPass::kSkeleton,
                           TRasterPass::kSmooth}) {
    PutRaster(raster, 48, 30);
    ErrorCode = 0;
    ASSERT_TRUE(RunRasterPassOnFile(pass));
    EXPECT_EQ(ErrorCode, 0) << int(pass);
    EXPECT_EQ(ReadWork(kScanRasterFile), Pass(pass, raster, 48, 30)) << int(pass);
  }
}

// The scan line lies at y + 0.2, so it never passes through a vertex: each
// crossing edge counts once. Pairs fill from the left crossing to the right.
TEST(RasterPolygon, ScanLinesFillBetweenCrossingPairs) {
  // A square (2, 1) .. (10, 5), closed.
  const std::vector<TRasterPolygonPoint> square = {{2, 1}, {10, 1}, {10, 5}, {2, 5}, {2, 1}};
  for (int y = 0; y < 7; ++y) {
    std::vector<uint8_t> row(2, 0);
    const auto spans = FillRasterPolygonRow(square, y, row.data(), 2, 1);
    if (y >= 1 && y <= 4) {
      ASSERT_EQ(spans.size(), 1u) << y;
      EXPECT_EQ(spans[0], std::make_pair(2, 10)) << y;
      EXPECT_EQ(row, (std::vector<uint8_t>{0x3F, 0xE0})) << y;
    } else {
      EXPECT_TRUE(spans.empty()) << y;
    }
  }
  // A diamond whose side vertices lie on row 4: the scan line of row 4
  // (4.2) crosses the two lower edges once each.
  const std::vector<TRasterPolygonPoint> diamond = {{8, 0}, {14, 4}, {8, 8}, {2, 4}, {8, 0}};
  std::vector<uint8_t> row(2, 0xFF);
  const auto spans = FillRasterPolygonRow(diamond, 4, row.data(), 2, 0);
  ASSERT_EQ(spans.size(), 1u);
  EXPECT_EQ(spans[0], std::make_pair(2, 14));
  EXPECT_EQ(row, (std::vector<uint8_t>{0xC0, 0x01}));
  // Inverting a span crossing the row end stops at pixel W-1.
  const std::vector<TRasterPolygonPoint> wide = {{-5, 0}, {40, 0}, {40, 3}, {-5, 3}, {-5, 0}};
  std::vector<uint8_t> inv = {0x0F, 0xF0};
  FillRasterPolygonRow(wide, 1, inv.data(), 2, 2);
  EXPECT_EQ(inv, (std::vector<uint8_t>{0xF0, 0x0F}));
}


// "Polygon setzen" by the mouse. After the first point a rubber edge runs
// from it to the cursor while the mouse moves: a screenshot taken with the
// mouse below the polygon shows it halfway along, and it is gone when
// the input ends. Three clicks make a triangle, the right button ends the
// input and closes it, the confirming left click sets the pixels inside.
TEST_F(RasterFolder, APolygonIsEnteredWithARubberEdgeAndSetOnTheConfirmingClick) {
  const TShippedMessages messages;
  constexpr int32_t kW = 32, kH = 16;
  PutRaster(std::vector<uint8_t>(kW / 8 * kH, 0), kW, kH);
  ShowScanRaster();
  const double p = GetScanPixelSize();
  // The screen point of the raster corner (c, r), r counted from the top.
  auto screenOf = [&](int32_t c, int32_t r, int16_t& x, int16_t& y) {
    WorldToScreen(float(c * p), float((kH - r) * p), x, y);
  };
  auto click = [&](int32_t c, int32_t r, const char* button) {
    int16_t x = 0, y = 0;
    screenOf(c, r, x, y);
    const std::string xy = std::to_string(x) + " " + std::to_string(y);
    return "move " + xy + "\nwait 20\npress " + xy + " " + button + "\nwait 20\nrelease " + xy + " " + button +
           "\nwait 20\n";
  };
  int16_t ax = 0, ay = 0, dx = 0, dy = 0;
  screenOf(4, 12, ax, ay);
  screenOf(28, 15, dx, dy);  // below the triangle to come
  const int mx = (ax + dx) / 2, my = (ay + dy) / 2;
  ASSERT_GE(std::abs(dx - ax), 20) << "the edge is long on the screen";
  const uint32_t before = viewtest::PixelAt(mx, my);
  const std::string shot = plat::HostPathOf("rubber.png");
  const std::string script = click(4, 12, "left") + "move " + std::to_string(dx) + " " + std::to_string(dy) +
                             "\nwait 50\nshot " + shot + "\n" + click(20, 12, "left") + click(12, 2, "left") +
                             click(12, 2, "right") + "wait 20\n" + click(12, 8, "left");
  WriteWork("script.txt", std::vector<uint8_t>(script.begin(), script.end()));
  plat::ResetScript();
  CloseRequested = false;
  EditRasterPolygon(1);
  EXPECT_FALSE(CloseRequested) << "the command ran to the end of the script";
  const torvtest::TPicture seen = torvtest::ReadPng(shot);
  ASSERT_TRUE(seen.error.empty()) << seen.error;
  EXPECT_NE(seen.At(mx, my), before) << "the rubber edge halfway to the mouse";
  EXPECT_EQ(viewtest::PixelAt(mx, my), before) << "no rubber edge left behind";
  const std::vector<uint8_t> raster = ReadWork(kScanRasterFile);
  EXPECT_EQ(PixelOf(raster, kW, 12, 8), 1) << "inside the triangle";
  EXPECT_EQ(PixelOf(raster, kW, 12, 11), 1);
  EXPECT_EQ(PixelOf(raster, kW, 3, 8), 0) << "left of it";
  EXPECT_EQ(PixelOf(raster, kW, 20, 5), 0) << "right of it";
  EXPECT_EQ(PixelOf(raster, kW, 12, 14), 0) << "below it";
}

// Thinning, thickening and outline through the raster loop on a picture of
// a few rows: the box says the picture is too small (not that there is no
// picture), and the picture stays as it was. Without a picture: 42.
class RasterTooSmall : public relieftest::ReliefWindowTest {};

TEST_F(RasterTooSmall, ThinThickenAndOutlineSayThePictureIsTooSmall) {
  const std::string tooSmall = uitest::TranscriptMessage(4961), none = uitest::TranscriptMessage(42);
  const std::string picture(2 * 3, char(0x7E));
  for (const uint16_t code : {8205, 8207, 8215}) {
    SCOPED_TRACE(code);
    Put("Scan0.TMP", picture);
    ScanRasterWidth = 16;
    ScanRasterHeight = 3;
    const int before = MessageBoxes();
    Script("key Enter\n");
    RunRasterCommand(code);
    EXPECT_EQ(MessageBoxes(), before + 1) << Transcript();
    EXPECT_NE(uitest::TranscriptBoxes(Transcript()).back().find(tooSmall), std::string::npos) << Transcript();
    EXPECT_EQ(Get("Scan0.TMP"), picture);
  }
  std::filesystem::remove(dir_ / "Scan0.TMP");
  Script("key Enter\n");
  RunRasterCommand(8205);
  EXPECT_NE(uitest::TranscriptBoxes(Transcript()).back().find(none), std::string::npos) << Transcript();
  ScanRasterWidth = ScanRasterHeight = 0;
}

}  // namespace raster_passes_test

// The editing commands on the raster work file: pixel (0, 0) is bit 7 of
// byte 0 and setting a set pixel writes nothing; rectangles change only
// their columns; a crop keeps whole bytes and rounds the height up to 16
// rows; invert twice restores the file; a file error leaves the raster.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "frame/messages.h"
#include "frame/main_window.h"
#include "raster/raster_command_loop.h"
#include "raster/raster_edits.h"
#include "paths/path_errors.h"
#include "raster/raster_test_support.h"
#include "view/view_transform.h"

namespace raster_edits_test {

using namespace rastertest;

class RasterEdits : public RasterFolder {};

TEST_F(RasterEdits, PixelZeroIsTheTopBitOfTheFirstByte) {
  PutRaster(std::vector<uint8_t>(4 * 8, 0), 32, 8);
  EXPECT_EQ(SetScanPixel(0, 0, true), 1);
  std::vector<uint8_t> expected(32, 0);
  expected[0] = 0x80;
  EXPECT_EQ(ReadWork(kScanRasterFile), expected);
  // Column 9 of row 2 is bit 6 of byte 2 x 4 + 1.
  EXPECT_EQ(SetScanPixel(9, 2, true), 1);
  expected[9] = 0x40;
  EXPECT_EQ(ReadWork(kScanRasterFile), expected);
  // The pixel that already has the value: nothing is written.
  EXPECT_EQ(SetScanPixel(0, 0, true), 0);
  EXPECT_EQ(SetScanPixel(1, 0, false), 0);
  EXPECT_EQ(ReadWork(kScanRasterFile), expected);
  EXPECT_EQ(SetScanPixel(0, 0, false), 1);
  expected[0] = 0;
  EXPECT_EQ(ReadWork(kScanRasterFile), expected);
  // Outside the raster nothing happens.
  EXPECT_EQ(SetScanPixel(32, 0, true), 0);
  EXPECT_EQ(SetScanPixel(0, 8, true), 0);
  EXPECT_EQ(ReadWork(kScanRasterFile), expected);
}

TEST_F(RasterEdits, RectanglesChangeTheirColumnsOnly) {
  const struct {
    int32_t c1, c2, r1, r2;
    uint8_t mode;
  } cases[] = {{3, 13, 1, 3, 1}, {0, 32, 0, 4, 1}, {9, 10, 2, 3, 1}, {5, 27, 0, 4, 2}, {8, 16, 1, 2, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.c1 << ".." << c.c2 << " rows " << c.r1 << ".." << c.r2);
    const uint8_t start = c.mode == 1 ? 0x00 : 0xFF;
    PutRaster(std::vector<uint8_t>(16, start), 32, 4);
    FillScanRectangleRows(c.c1, c.c2, c.r1, c.r2, c.mode);
    const std::vector<uint8_t> raster = ReadWork(kScanRasterFile);
    ASSERT_EQ(raster.size(), 16u);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 32; ++x) {
        const bool inside = x >= c.c1 && x < c.c2 && y >= c.r1 && y < c.r2;
        EXPECT_EQ(PixelOf(raster, 32, x, y), inside == (c.mode == 1) ? 1 : 0) << x << "," << y;
      }
  }
}

// A crop 20 rows high gives 32 rows, the last 12 blank; whole bytes are
// kept (columns 5 to 17 keep bytes 0 to 2); parameter block 8 holds the size.
TEST_F(RasterEdits, ACropKeepsWholeBytesAndSixteenRowSteps) {
  std::vector<uint8_t> raster(8 * 40);
  for (size_t i = 0; i < raster.size(); ++i) raster[i] = uint8_t(i * 7 + 1);
  PutRaster(raster, 64, 40);
  ASSERT_TRUE(CropScanRasterTo(5, 18, 10, 30));
  EXPECT_EQ(ScanRasterWidth, 24);
  EXPECT_EQ(ScanRasterHeight, 32);
  int32_t width = 0, height = 0;
  StoredSize(width, height);
  EXPECT_EQ(width, 24);
  EXPECT_EQ(height, 32);
  const std::vector<uint8_t> cropped = ReadWork(kScanRasterFile);
  ASSERT_EQ(cropped.size(), 3u * 32);
  for (int r = 0; r < 20; ++r)
    for (int k = 0; k < 3; ++k) EXPECT_EQ(cropped[size_t(r * 3 + k)], raster[size_t((r + 10) * 8 + k)]) << r;
  for (size_t i = 20 * 3; i < cropped.size(); ++i) EXPECT_EQ(cropped[i], 0) << "blank row byte " << i;
  // Exactly 16 rows stay 16.
  PutRaster(raster, 64, 40);
  ASSERT_TRUE(CropScanRasterTo(0, 64, 0, 16));
  EXPECT_EQ(ScanRasterHeight, 16);
}

TEST_F(RasterEdits, InvertTwiceRestoresTheFile) {
  std::vector<uint8_t> raster(5 * 7);
  for (size_t i = 0; i < raster.size(); ++i) raster[i] = uint8_t(i * 29 + 3);
  PutRaster(raster, 40, 7);
  ASSERT_TRUE(InvertScanRaster());
  const std::vector<uint8_t> once = ReadWork(kScanRasterFile);
  ASSERT_EQ(once.size(), raster.size());
  for (size_t i = 0; i < raster.size(); ++i) EXPECT_EQ(once[i], uint8_t(~raster[i]));
  ASSERT_TRUE(InvertScanRaster());
  EXPECT_EQ(ReadWork(kScanRasterFile), raster);
}

// A raster file shorter than its size says: invert and crop change nothing
// and set the error code.
TEST_F(RasterEdits, AShortRasterIsLeftAsItWas) {
  const std::vector<uint8_t> shortRaster(4 * 5, 0x5A);  // 5 of the 8 rows
  for (int op = 0; op < 2; ++op) {
    SCOPED_TRACE(op == 0 ? "invert" : "crop");
    PutRaster(shortRaster, 32, 8);
    ErrorCode = 0;
    EXPECT_FALSE(op == 0 ? InvertScanRaster() : CropScanRasterTo(0, 32, 2, 8));
    EXPECT_NE(ErrorCode, 0);
    EXPECT_EQ(ReadWork(kScanRasterFile), shortRaster);
    EXPECT_EQ(ScanRasterWidth, 32);
    EXPECT_EQ(ScanRasterHeight, 8);
    EXPECT_FALSE(plat::FileExists(kScanPlaneFile));
  }
}

// Every raster command of the loop that works on the picture says so when
// no picture is loaded (message 42) and leaves no raster file behind,
// instead of returning without a word.
TEST_F(RasterEdits, CommandsWithoutAPictureSayThereIsNothingToWorkOn) {
  const TShippedMessages messages;
  const std::string nothing = GetMessageText(42, -39);
  ASSERT_FALSE(nothing.empty());
  const uint16_t codes[] = {8002, 8003, 8203, 8205, 8206, 8207, 8210, 8211, 8212,
                            8213, 8214, 8215, 8217, 8218, 8219, 8220, 8221};
  for (const uint16_t code : codes) {
    SCOPED_TRACE(code);
    WriteWork("transcript.txt", {});
    const std::string answer = "key Enter\n";
    WriteWork("script.txt", std::vector<uint8_t>(answer.begin(), answer.end()));
    plat::ResetScript();
    CloseRequested = false;
    ScanRasterWidth = ScanRasterHeight = 0;
    RunRasterCommand(code);
    const std::vector<uint8_t> bytes = ReadWork("transcript.txt");
    const std::string transcript(bytes.begin(), bytes.end());
    size_t boxes = 0;
    for (size_t at = transcript.find("msgbox|"); at != std::string::npos; at = transcript.find("msgbox|", at + 1)) ++boxes;
    EXPECT_EQ(boxes, 1u) << transcript;
    EXPECT_NE(transcript.find(nothing), std::string::npos) << transcript;
    EXPECT_FALSE(plat::FileExists(kScanRasterFile));
  }
}

// "Pixel bearbeiten" by the mouse: a press of the left button sets the
// pixel under the cross, one of the right button clears it, one on a pixel
// that has the value already changes nothing. Esc, F1 and a press well
// right of the picture end the command: a press after them edits nothing.
TEST_F(RasterEdits, PixelEditSetsWithTheLeftButtonClearsWithTheRightAndEnds) {
  constexpr int32_t kW = 32, kH = 16;
  std::vector<uint8_t> start(kW / 8 * kH, 0);
  SetPixelOf(start, kW, 20, 3);
  // The screen point of pixel (c, r), r counted from the top.
  auto at = [](int32_t c, int32_t r, const char* button) {
    const double p = GetScanPixelSize();
    int16_t x = 0, y = 0;
    WorldToScreen(float(c * p), float((kH - 1 - r) * p), x, y);
    const std::string xy = std::to_string(x) + " " + std::to_string(y);
    return "move " + xy + "\npress " + xy + " " + button + "\nwait 20\nrelease " + xy + " " + button + "\nwait 20\n";
  };
  const struct {
    const char* name;
    bool byPress;
    std::string key;
  } endings[] = {{"Esc", false, "key Esc\n"}, {"F1", false, "key F1\n"}, {"a press right of the picture", true, ""}};
  for (const auto& e : endings) {
    SCOPED_TRACE(e.name);
    PutRaster(start, kW, kH);
    ShowScanRaster();
    ASSERT_GE(ViewScaleX * GetScanPixelSize(), 2.0) << "a pixel is several screen dots wide";
    const std::string end = e.byPress ? at(kW + 8, 5, "left") : e.key;
    const std::string script = at(5, 2, "left") + at(20, 3, "right") + at(6, 2, "right") + at(5, 2, "left") + end +
                               at(9, 9, "left");
    WriteWork("script.txt", std::vector<uint8_t>(script.begin(), script.end()));
    plat::ResetScript();
    CloseRequested = false;
    RunRasterPixelEdit();
    EXPECT_FALSE(CloseRequested) << "the command ran to the end of the script";
    std::vector<uint8_t> expected(start.size(), 0);
    SetPixelOf(expected, kW, 5, 2);
    EXPECT_EQ(ReadWork(kScanRasterFile), expected);
  }
}

// "Rechteck setzen" and "Rechteck löschen" through their prompts: the two
// corners typed, then the click that confirms. The left button changes the
// rectangle's pixels (columns 4 to 11, rows 10 to 13 from the top); the
// right button or Esc discards the rectangle and changes nothing.
TEST_F(RasterEdits, RectangleCommandsChangeOnlyWhenTheLeftButtonConfirms) {
  const TShippedMessages messages;
  constexpr int32_t kW = 32, kH = 16;
  const struct {
    const char* name;
    uint8_t mode;
    const char* confirm;
    bool changes;
  } cases[] = {{"set, left", 1, "press 100 100 left\nwait 20\nrelease 100 100 left\n", true},
               {"set, right", 1, "press 100 100 right\nwait 20\nrelease 100 100 right\n", false},
               {"clear, left", 2, "press 100 100 left\nwait 20\nrelease 100 100 left\n", true},
               {"clear, Esc", 2, "key Esc\n", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> start(kW / 8 * kH, c.mode == 1 ? 0x00 : 0xFF);
    PutRaster(start, kW, kH);
    ShowScanRaster();
    const double p = GetScanPixelSize();
    auto corner = [p](int32_t column, int32_t fromBottom) {
      return "wait 1\ntext " + std::to_string(column * p) + " " + std::to_string(fromBottom * p) +
             "\nwait 50\nkey Enter\n";
    };
    const std::string script = corner(4, 2) + corner(12, 6) + "wait 20\n" + c.confirm;
    WriteWork("script.txt", std::vector<uint8_t>(script.begin(), script.end()));
    plat::ResetScript();
    CloseRequested = false;
    FillScanRectangle(c.mode);
    EXPECT_FALSE(CloseRequested) << "the command ran to the end of the script";
    std::vector<uint8_t> expected = start;
    if (c.changes)
      for (int32_t r = 10; r < 14; ++r)
        for (int32_t col = 4; col < 12; ++col) expected[size_t(r * (kW / 8) + col / 8)] ^= uint8_t(0x80 >> (col % 8));
    EXPECT_EQ(ReadWork(kScanRasterFile), expected);
    ErrorCode = 0;
  }
}

// "Bild exportieren" over an existing file onto a disk that fills while the
// PCX is written: after the question whether to replace the file, one box
// names it and the cause, and the loop's pass shows no second box naming
// the save's work file. The file there before stays.
TEST_F(RasterEdits, AnExportThatCannotBeSavedIsToldOnce) {
  const TShippedMessages messages;
  PutRaster(std::vector<uint8_t>(8 * 8, 0x5A), 64, 8);
  WriteWork("OUT.PCX", {1, 2, 3});
  WriteWork("transcript.txt", {});
  const std::string script = "wait 1\ntext OUT.PCX\nwait 50\nkey Enter\nwait 50\nkey Enter\nwait 50\nkey Enter\n";
  WriteWork("script.txt", std::vector<uint8_t>(script.begin(), script.end()));
  plat::ResetScript();
  CloseRequested = false;
  plat::gDiskBytesLeft = 100;  // less than the picture's 128-byte head
  RunRasterCommand(8203);
  ReportGlobalError();  // as the loop's pass does
  plat::gDiskBytesLeft = -1;
  ErrorCode = 0;
  const std::vector<uint8_t> bytes = ReadWork("transcript.txt");
  const std::string transcript(bytes.begin(), bytes.end());
  // The question whether to replace OUT.PCX, then the failure.
  size_t boxes = 0;
  for (size_t at = transcript.find("msgbox|"); at != std::string::npos; at = transcript.find("msgbox|", at + 1)) ++boxes;
  EXPECT_EQ(boxes, 2u) << transcript;
  EXPECT_NE(transcript.find("OUT.PCX\\nDie alte Datei"), std::string::npos) << transcript;
  EXPECT_EQ(transcript.find(".$$$"), std::string::npos) << "the work file of the save\n" << transcript;
  EXPECT_EQ(ReadWork("OUT.PCX"), (std::vector<uint8_t>{1, 2, 3}));
}

}  // namespace raster_edits_test

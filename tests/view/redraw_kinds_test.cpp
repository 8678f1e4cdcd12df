// The view kinds with a relief, a raster or a background picture, the text
// lines of the annotated view and the extents zoom all takes for them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "frame/file_helpers.h"
#include "frame/param_file.h"
#include "model/vector_store.h"
#include "frame/text_records.h"
#include "model/model_hooks.h"
#include "model/text_job.h"
#include "text/font_file.h"
#include "text/text_placement.h"
#include "view/screen_scheme.h"
#include "view/relief_view.h"
#include "relief/core/relief_files.h"
#include "relief/core/relief_pictures.h"
#include "view/view_hooks.h"
#include "view/extents.h"
#include "view/view_hooks.h"
#include "view/view_screen.h"

namespace redraw_kinds_test {

using namespace viewtest;

namespace {

void WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes) {
  std::ofstream(plat::HostPathOf(name), std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

template <typename T>
void Put(std::vector<uint8_t>& bytes, size_t at, T v) {
  std::memcpy(bytes.data() + at, &v, sizeof v);
}

// A 16-bit relief: rows x cells of cell(r, c), lowest 0 and highest 100,
// 10 mm cells from the origin; keep < 0 keeps the whole file, else its
// first keep bytes.
std::vector<uint8_t> Relief(int16_t rows, int16_t cells, float ox, float oy, int (*cell)(int, int)) {
  std::vector<uint8_t> b(128, 0);
  Put<int16_t>(b, 2, rows);
  Put<int16_t>(b, 4, cells);
  Put<int16_t>(b, 6, 0);
  Put<int16_t>(b, 8, 100);
  Put<float>(b, 10, 10);
  Put<float>(b, 14, 10);
  Put<float>(b, 18, 1);
  Put<float>(b, 22, ox);
  Put<float>(b, 26, oy);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cells; ++c) {
      const int16_t v = int16_t(cell(r, c));
      b.push_back(uint8_t(v));
      b.push_back(uint8_t(v >> 8));
    }
  return b;
}

// The current relief: cells from (10, 10) to (60, 30), heights 40 + 2 x column.
std::vector<uint8_t> CurrentRelief() {
  return Relief(3, 6, 10, 10, [](int, int c) { return 40 + 2 * c; });
}

// The raster: 64 x 32 pixels of 0.2 mm, the upper half ink.
std::vector<uint8_t> Raster(int rows) {
  std::vector<uint8_t> b;
  for (int r = 0; r < rows; ++r)
    for (int i = 0; i < 8; ++i) b.push_back(r < 16 ? 0xFF : 0x00);
  return b;
}

// One text line of the job file.
std::vector<uint8_t> TextLine(float x, float y, float height, uint16_t layer, const std::string& text) {
  std::vector<uint8_t> b(kTextLineBytes, 0);
  Put<float>(b, 0, x);
  Put<float>(b, 4, y);
  Put<float>(b, 22, height);
  // Kind 'B': as long as its text width (one height per character) in any font.
  b[8] = 12;
  std::memcpy(b.data() + 9, "G1500010.HZE", 12);
  b[21] = 'K';
  b[26] = 'B';
  Put<float>(b, 27, 1.0f);
  Put<float>(b, 31, height * float(text.size()));
  b[43] = kAlignLeftBottom;
  b[52] = 'P';
  b[57] = uint8_t(text.size());
  std::memcpy(b.data() + 58, text.data(), text.size());
  Put<uint16_t>(b, 158, layer);
  return b;
}

// Text lines placed in their fonts for one scope.
struct TPlacedTexts {
  TPlacedTexts() { ModelTextDoor.placeTextLine = PlaceTextLine; }
  ~TPlacedTexts() {
    ModelTextDoor.placeTextLine = kept;
    FreeLoadedFont();
  }
  bool (*kept)(const TTextJobHead&, TTextParams&, TTextPlacement&) = ModelTextDoor.placeTextLine;
};

void WriteTextJob(const std::vector<std::vector<uint8_t>>& lines) {
  std::vector<uint8_t> job(kTextJobHeadBytes, 0);
  Put<int16_t>(job, 35, int16_t(lines.size()));
  for (const auto& l : lines) job.insert(job.end(), l.begin(), l.end());
  WriteBytes("HS01.TMP", job);
}

bool LinePixelNear(float x, float y, int colour) {
  int16_t sx, sy;
  WorldToScreen(x, y, sx, sy);
  return CountPixels(sx - 1, sy - 1, sx + 1, sy + 1, ColourOf(colour)) > 0;
}

// The grey of a relief height share t on the palette ramp, -1 when the pixel is no grey.
int GreyAt(float x, float y) {
  int16_t sx, sy;
  WorldToScreen(x, y, sx, sy);
  const uint32_t p = PixelAt(sx, sy);
  const int r = int(p >> 16 & 255), g = int(p >> 8 & 255), b = int(p & 255);
  return r == g && g == b ? r : -1;
}

// Layer 0: (10, 60) .. (40, 60); tool layer 0: (10, 5) .. (40, 5); the
// file "JOB.TMP" (head (55, 45) .. (95, 55)): (60, 50) .. (90, 50); the
// background picture: (75, 5) .. (95, 25) at height 80; the raster from
// (0, 0) to (12.8, 6.4).
class RedrawKinds : public ::testing::Test {
 protected:
  void SetUp() override {
    OpenParamImage(1);
    FillParamDefaults();
    LayoutArea = {{1, 0, 0}, {5, 100, 75}};
    uint8_t block7[107] = {};
    block7[54] = 1;
    PutParamBlock(7, block7, sizeof block7);
    uint8_t block8[31] = {};
    const int32_t raster[3] = {64, 32, 127};
    std::memcpy(block8, raster, sizeof raster);
    PutParamBlock(8, block8, sizeof block8);
    InitScreenPalette();
    uint8_t block58[8] = {};
    GetParamBlock(58, block58, sizeof block58);
    block58[6] = 0;  // height colours
    PutParamBlock(58, block58, sizeof block58);
    ViewReliefDoor.drawCurrentRelief = [] { DrawCurrentRelief(); };
    ViewReliefDoor.drawReliefBackground = [](const std::string& name) { DrawReliefBackground(name); };
    ViewReliefDoor.drawReliefShaded = [] { DrawShadedReliefPicture(CurrentReliefName); };
    StoreHoldsData = false;
    HighestLayer = 0;
    CurrentLayer = 0;
    WriteRecordFile(BuildLayerFileName(0), {Rec(kRecContourStart, 10, 60), Rec(kRecLinePoint, 40, 60)});
    LayerRecordCounts[0] = 2;
    WriteRecordFile(BuildWLayerFileName(0), {Rec(kRecContourStart, 10, 5), Rec(kRecLinePoint, 40, 5)});
    WriteRecordFile("JOB.TMP", {Rec(kRecMinCorner, 55, 45), Rec(kRecMaxCorner, 95, 55), Rec(kRecContourStart, 60, 50),
                                Rec(kRecLinePoint, 90, 50)});
    WriteBytes(kCurrentReliefName, CurrentRelief());
    WriteBytes(kBackgroundPictureName, Relief(2, 2, 75, 5, [](int, int) { return 80; }));
    WriteBytes("Scan0.TMP", Raster(32));
    ErrorCode = 0;  // the missing parameter file
  }
  void TearDown() override {
    StoreHoldsData = false;
    OpenParamImage(0);
    ViewReliefDoor.drawCurrentRelief = [] {};
    ViewReliefDoor.drawReliefBackground = [](const std::string&) {};
    ViewReliefDoor.drawReliefShaded = [] {};
  }
  void Paint(uint8_t kind) {
    FillColorRect(0, 0, MaxX, MaxY, plat::Rgb(255, 255, 255));
    ViewSetFlag = 1;
    FitViewToExtent(Extent(0, 0, 100, 75));
    ErrorCode = 0;  // as the command loop leaves it (the test folder has no message file)
    PaintView("JOB.TMP", kind, 0);
  }
  TViewScreen screen_;
};

TEST_F(RedrawKinds, EachReliefAndRasterKindReachesItsPainters) {
  // Column 3: height 46 of 0..100 is palette index 140 (42 + 46 x 213 / 100),
  // grey 129 on the ascending ramp; the shaded picture shows some grey.
  // The picture starts half a cell left of the origin, so it covers the
  // corner marks drawn before it; (45, 25) lies on the edge of columns 3 and
  // 4, which the background's column map gives to column 4 (grey 134).
  const double plain = 129.0 / 255, shaded = 2, background = 134.0 / 255;
  const int layer = MapLayerToColorIndex(0);
  struct TCase {
    uint8_t kind;
    double relief;  // height share shown at (45, 25); < 0 none
    bool marks, picture, raster, layers, tools;
    int file;  // colour of the file; -1 not drawn
  };
  const TCase cases[] = {
      {4, -1, false, false, false, false, true, GetPathDrawColor()},   // tool layers with tool width
      {13, -1, false, false, false, false, false, GetPathDrawColor()}, // the file with tool width
      {5, background, false, false, false, true, false, -1},
      {7, plain, false, false, false, false, false, -1},
      {8, shaded, false, false, false, false, false, -1},
      {9, plain, false, false, false, false, false, GetCurrentLayerColour()},
      {12, -1, false, false, true, true, false, -1},
      {14, -1, false, true, false, true, false, -1},
      {15, plain, false, false, false, false, true, GetPathDrawColor()},
      {16, plain, false, false, false, false, false, GetCurrentLayerColour()},
      {17, plain, true, false, false, false, false, -1},
      {18, plain, false, false, false, false, false, -1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(int(c.kind));
    Paint(c.kind);
    EXPECT_EQ(ViewKind, c.kind);
    const int grey = GreyAt(45, 25);
    if (c.relief > 1) EXPECT_GE(grey, 0) << "a shaded relief";
    else if (c.relief >= 0) EXPECT_NEAR(grey, 255 * c.relief, 2);
    else EXPECT_TRUE(grey < 40 || grey > 240) << "no relief: " << grey;
    int16_t sx, sy;
    WorldToScreen(10, 10, sx, sy);
    EXPECT_EQ(CountPixels(sx - 4, sy - 4, sx + 4, sy + 4, ColourOf(12)) > 0, c.marks);
    EXPECT_EQ(GreyAt(85, 15) == 215, c.picture);  // height 80: index 212, grey 215
    EXPECT_EQ(LinePixelNear(6, 5, 18) && LinePixelNear(6, 1, 25), c.raster);
    EXPECT_EQ(LinePixelNear(25, 60, layer), c.layers);
    EXPECT_EQ(LinePixelNear(25, 5, layer), c.tools);
    if (c.file >= 0) EXPECT_TRUE(LinePixelNear(75, 50, c.file));
    else EXPECT_FALSE(LinePixelNear(75, 50, GetCurrentLayerColour()) || LinePixelNear(75, 50, GetPathDrawColor()));
  }
}

TEST_F(RedrawKinds, MissingOrTruncatedReliefAndRasterFilesShowNothingOfThem) {
  std::vector<uint8_t> half = CurrentRelief();
  half.resize(128 + 3 * 6);  // the header promises 18 cells, half of them are there
  std::vector<uint8_t> badHeader = CurrentRelief();
  Put<int16_t>(badHeader, 2, -3);  // negative row count
  std::vector<uint8_t> nanStep = CurrentRelief();
  Put<float>(nanStep, 10, NAN);
  const std::vector<std::vector<uint8_t>> reliefs = {{}, std::vector<uint8_t>(100, 7), half, badHeader, nanStep};
  for (size_t i = 0; i <= reliefs.size(); ++i) {
    SCOPED_TRACE(i);
    if (i < reliefs.size()) WriteBytes(kCurrentReliefName, reliefs[i]);
    else DeleteFileIfExists(kCurrentReliefName);
    WriteBytes("Scan0.TMP", Raster(10));  // 10 of the 32 rows
    for (uint8_t kind = 5; kind <= 18; ++kind) {
      Paint(kind);
      const int grey = GreyAt(45, 25);
      EXPECT_TRUE(grey < 40 || grey > 240) << "kind " << int(kind) << ": " << grey;
    }
    TExtentsPair box;
    GetCurrentReliefBox(box, false);
    EXPECT_GT(float(box.minCorner.x), float(box.maxCorner.x)) << "no box";
    // The rows present are shown, the missing ones are not.
    Paint(12);
    EXPECT_TRUE(LinePixelNear(6, 5, 18));
    EXPECT_FALSE(LinePixelNear(6, 1, 25));
    ViewKind = 99;
    ZoomToAll("", 7);
    EXPECT_EQ(ViewKind, 99) << "an absent relief gives no extent to zoom to";
  }
}

TEST_F(RedrawKinds, ZoomToAllTakesReliefRasterAndTextExtents) {
  TPlacedTexts placed;
  WriteTextJob({TextLine(-30, 80, 10, 0, "AB")});  // its box: (-30, 80) .. (-10, 90)
  struct TCase { uint8_t kind; float x1, y1, x2, y2; };
  const TCase cases[] = {
      {7, 10, 10, 60, 30},  {8, 10, 10, 60, 30},    {17, 10, 10, 60, 30},  // the relief's cells
      {9, 10, 10, 95, 55},  {16, 10, 10, 95, 55},   // the file and the relief
      {15, 10, 5, 60, 30},                           // the relief and the tool layers
      {12, 0, 0, 40, 60},                            // the layers and the raster
      {2, -30, 0, 100, 90}, {5, -30, 0, 100, 90},    // layers, texts and the layout area
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(int(c.kind));
    ViewSetFlag = 1;
    ZoomToAll("JOB.TMP", c.kind);
    ExpectViewExtent(c.x1, c.y1, c.x2, c.y2);
  }
}

// The text lines are drawn by the text subsystem through its hook (their
// glyphs and what is skipped are its tests); the annotated view calls it
// once per paint, before the layers, so that the drawing lies on top.
int TextHookCalls = 0;
int TextHookLayerPixels = 0;
TEST_F(RedrawKinds, TheAnnotatedViewDrawsTheTextLinesOfVisibleLayers) {
  WriteRecordFile(BuildLayerFileName(0), {Rec(kRecContourStart, 10, 20), Rec(kRecLinePoint, 40, 30)});
  void (*saved)() = DrawTextLinesHook;
  TextHookCalls = 0;
  TextHookLayerPixels = -1;
  DrawTextLinesHook = [] {
    ++TextHookCalls;
    TextHookLayerPixels = LinePixelNear(25, 25, MapLayerToColorIndex(0)) ? 1 : 0;
  };
  Paint(2);
  DrawTextLinesHook = saved;
  EXPECT_EQ(1, TextHookCalls);
  EXPECT_EQ(0, TextHookLayerPixels) << "the layers come after the texts";
  EXPECT_TRUE(LinePixelNear(25, 25, MapLayerToColorIndex(0)));
}

TEST_F(RedrawKinds, WithoutABackgroundTheColourSchemeSetsThePaper) {
  uint8_t block3[121] = {};
  GetParamBlock(3, block3, sizeof block3);
  block3[52] = 4;
  PutParamBlock(3, block3, sizeof block3);
  DisplayFlags = 2;  // the relief background, present
  uint8_t kind = 3;
  ApplyBackgroundKind(kind);
  EXPECT_EQ(kind, 5);
  EXPECT_EQ(PaperColor, 261) << "a background leaves the paper alone";
  DisplayFlags = 0;
  ApplyBackgroundKind(kind);
  EXPECT_EQ(kind, 5);
  EXPECT_EQ(PaperColor, 274);
  PaperColor = 261;
}

}  // namespace

}  // namespace redraw_kinds_test

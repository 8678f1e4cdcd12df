// Relief colours and pictures: the ramps loaded into the palette, heights to
// palette indices, the painters' windows and lines, the shading, the level
// cut, the float painter, the raster window's values; new reliefs and their
// resize.
#include "relief_test_support.h"

#include <array>

#include "frame/param_file.h"
#include "frame/main_window.h"
#include "frame/program_state.h"
#include "frame/window_draw.h"
#include "relief/core/current_relief.h"
#include "relief/core/new_relief.h"
#include "relief/core/relief_files.h"
#include "relief/core/relief_pictures.h"
#include "relief/core/relief_raster_window.h"
#include "view/relief_palette.h"
#include "support/kept_globals.h"
#include "view/view_transform.h"

namespace relief_display_test {

namespace {

using relieftest::Bytes;
using relieftest::Header16;

class ReliefDisplay : public relieftest::ReliefSettingsTest {
 protected:
  void SetUp() override {
    ReliefSettingsTest::SetUp();
    setenv("TORV_VIDEO", "headless", 1);
    CreateMainWindow(kWindowStyleMaximize, 0);
    SetUpWindowDC();
    saved_ = {WorldXMin, WorldYMin, WorldXMax, WorldYMax, ViewScaleX, ViewScaleY, DrawingArea};
    DrawingArea = {1, 0, 0, 400, 300};
    PaletteSize = 245;
    // Every palette entry its own colour, so a pixel tells its index.
    uint8_t rgb[768];
    for (int i = 0; i < 256; ++i) rgb[3 * i] = uint8_t(i), rgb[3 * i + 1] = uint8_t(255 - i), rgb[3 * i + 2] = 77;
    LoadPaletteEntries(rgb, 0, 256);
    FillColorRect(0, 0, 500, 400, plat::Rgb(255, 255, 255));
  }
  void TearDown() override {
    WorldXMin = saved_.x0, WorldYMin = saved_.y0, WorldXMax = saved_.x1, WorldYMax = saved_.y1;
    ViewScaleX = saved_.sx, ViewScaleY = saved_.sy, DrawingArea = saved_.area;
    ReleaseWindowDc();
    ReliefSettingsTest::TearDown();
  }
  // World (0, 0)..(400 / scale, 300 / scale).
  void View(float scale) {
    WorldXMin = 0, WorldYMin = 0, ViewScaleX = ViewScaleY = scale;
    WorldXMax = 400 / scale, WorldYMax = 300 / scale;
  }
  static int Index(int x, int y) {
    const plat::TFrameBuffer& fb = plat::WindowFrameBuffer();
    const uint32_t p = fb.pixels[size_t(y) * size_t(fb.width) + size_t(x)] & 0xFFFFFF;
    if (p == 0xFFFFFF) return -1;
    return int(p >> 16 & 255);
  }
  static std::array<uint8_t, 3> Entry(int i) {
    TPaletteEntry e[1];
    GetScreenPaletteEntries(i, 1, e);
    return {e[0].red, e[0].green, e[0].blue};
  }
  void SetDisplayMode(uint8_t mode) {
    uint8_t b[8];
    GetParamBlock(58, b, 8);
    b[6] = mode;
    PutParamBlock(58, b, 8);
  }
  struct {
    float x0, y0, x1, y1, sx, sy;
    TLayoutRect area;
  } saved_{};
};

TEST_F(ReliefDisplay, RampsLoadTheirEntries) {
  using TRgb = std::array<uint8_t, 3>;
  const struct { int16_t code; int entry; TRgb rgb; } cases[] = {
      {1001, 32, {131, 3, 131}},   {1003, 32, {255, 255, 255}}, {1006, 32, {0, 0, 0}},
      {1006, 245, {255, 255, 255}}, {1005, 32, {0, 0, 0}},      {1005, 245, {255, 255, 255}},
      {1007, 32, {255, 255, 255}}, {1009, 32, {0, 0, 130}},      {1008, 245, {170, 85, 0}},
  };
  for (const auto& c : cases) {
    ApplyReliefPalette(c.code);
    EXPECT_EQ(Entry(c.entry), c.rgb) << c.code << " entry " << c.entry;
    EXPECT_EQ(Entry(12)[0], 12) << "entries below 32 stay";
  }
  // Contrast of the background relief: negative a step of one per entry.
  const struct { int16_t contrast; int entry, grey; } contrast[] = {
      {-5, 32, 255}, {-5, 100, 187}, {10, 32, 0}, {10, 200, 168}, {1, 32, 230}, {1, 34, 250}, {1, 35, 255}};
  for (const auto& c : contrast) {
    BackgroundReliefContrast = c.contrast;
    ApplyBackgroundReliefPalette();
    EXPECT_EQ(Entry(c.entry)[0], c.grey) << c.contrast << " " << c.entry;
  }
  BackgroundReliefContrast = 10;
}

TEST_F(ReliefDisplay, UserPalettesFollowTheirCurves) {
  TRgbTable curve;
  TUserPalette p{};
  BuildUserPaletteCurve(p, curve);
  EXPECT_EQ(curve[0], 0);
  EXPECT_EQ(curve[3 * 255], 253);
  p.start = 50;
  BuildUserPaletteCurve(p, curve);
  EXPECT_EQ(curve[0], 82) << "the start acts in the master curve and again in each channel";
  // The defaults of block 74: palette 3 is blue only; loading code 1012 uses it.
  TUserPalette stored[kUserPaletteCount];
  ReadUserPalettes(stored);
  EXPECT_EQ(float(stored[2].blue), 127.0f);
  EXPECT_EQ(float(stored[0].master), 100.0f);
  ApplyReliefPalette(1012);
  const auto top = Entry(245);
  EXPECT_GT(top[2], 200);
  ApplyUserPalette(true, 127, 127, 127, 0, 127);  // all values 0, inverted
  EXPECT_EQ(Entry(32)[0], 253);
  EXPECT_EQ(Entry(245)[0], 0);
}

TEST_F(ReliefDisplay, HeightsMapFromTheBaseToTheTop) {
  std::vector<uint8_t> table;
  BuildHeightToColourTable(700, -300, table);
  EXPECT_EQ(table[0], 42);
  EXPECT_EQ(table[1000], 255);
  EXPECT_EQ(table[65535], 255);
  BuildHeightToColourTable(5, 5, table);  // flat: one step per value
  EXPECT_EQ(table[1], 255);
  EXPECT_EQ(HeightToColourIndex(-400, -300, 0.2f), 32);
  EXPECT_EQ(HeightToColourIndex(100000, -300, 0.2f), 245);
}

// --- painters -----------------------------------------------------------------------------

// A relief of 4 rows x 6 cells at (10, 10), step 10: row r (from the origin
// up) holds 10 x r + column; file row 0 is the top row.
std::string Staircase(int16_t noHeightAt = -1) {
  TReliefHeader h = Header16(4, 6, 0.01f, 0, 35, 10, 10, 0);
  h.stepX = h.stepY = 10;
  std::vector<int16_t> cells;
  for (int f = 0; f < 4; ++f)
    for (int c = 0; c < 6; ++c) cells.push_back(int16_t(10 * (3 - f) + c));
  if (noHeightAt >= 0) cells[size_t(noHeightAt)] = -32767;
  return Bytes(h, cells);
}

TEST_F(ReliefDisplay, HeightPictureShowsTheTopRowAtTheTopAndNoHeightInItsColour) {
  Put(CurrentReliefName, Staircase(0));  // the top row's first cell without height
  SetDisplayMode(0);
  View(4);  // 4 pixels a mm: cell (c, r) around x 40 + 40c, y 300 - 40 - 40r
  DrawCurrentRelief();
  std::vector<uint8_t> table;
  BuildHeightToColourTable(35, 0, table);
  EXPECT_EQ(Index(40 + 40 * 2, 300 - 40 - 40 * 0), table[2]) << "bottom row, column 2";
  EXPECT_EQ(Index(40 + 40 * 5, 300 - 40 - 40 * 3), table[35]) << "top row, last column";
  EXPECT_EQ(Index(42, 300 - 40 - 40 * 3), kNoHeightColour);
  EXPECT_EQ(Index(40, 290 - 40 - 40 * 4), -1) << "above the relief nothing";
  // Display mode 4: no picture.
  FillColorRect(0, 0, 500, 400, plat::Rgb(255, 255, 255));
  SetDisplayMode(4);
  DrawCurrentRelief();
  EXPECT_EQ(Index(120, 260), -1);
}

// A plane rising by 10 a row (20 rows of 6 cells of 10 mm): the slope
// picture shows the first row drawn at the top colour (it is its own row
// above) and every later row one darker colour, across the row up to the
// last column, whose right neighbour is itself at the relief's edge; also
// when the view is so small that rows are skipped.
TEST_F(ReliefDisplay, SlopePictureOfAPlaneIsOneColourPerRowUpToTheLastColumn) {
  uint8_t b[8];
  GetParamBlock(58, b, 8);
  b[7] = 0;  // slope factor 4
  PutParamBlock(58, b, 8);
  SetDisplayMode(2);
  const int top = 245, below = top - int(std::lround(10 * 4 * 512.0 / 190));
  // Rows of 10 mm, and of 0.5 mm: two rows a screen line, so each line skips one.
  for (const float stepY : {10.0f, 0.5f}) {
    SCOPED_TRACE(stepY);
    TReliefHeader h = Header16(20, 6, 0.01f, 0, 190, 10, 10, 0);
    h.stepX = 10;
    h.stepY = stepY;
    std::vector<int16_t> cells;
    for (int f = 0; f < 20; ++f)
      for (int c = 0; c < 6; ++c) cells.push_back(int16_t(10 * (19 - f)));
    Put(CurrentReliefName, Bytes(h, cells));
    FillColorRect(0, 0, 500, 400, plat::Rgb(255, 255, 255));
    View(1);
    DrawCurrentRelief();
    const int middle = 35;     // x of the relief's middle (origin 10, 60 mm wide)
    std::vector<int> lines;    // the screen lines the picture covers
    for (int y = 1; y < 300; ++y)
      if (Index(middle, y) >= 0) lines.push_back(y);
    ASSERT_GE(lines.size(), 4u);
    int left = middle, right = middle;  // the picture's first and last pixel of a line
    while (left > 0 && Index(left - 1, lines.back()) >= 0) --left;
    while (Index(right + 1, lines.back()) >= 0) ++right;
    ASSERT_GT(right, left + 50);
    EXPECT_EQ(Index(left, lines.front()), top) << "the first row drawn";
    for (size_t i = 1; i < lines.size(); ++i) {
      const int first = Index(left, lines[i]);
      if (first == top) continue;  // lines of the first row
      EXPECT_EQ(first, below) << "line " << lines[i];
      EXPECT_EQ(Index(right, lines[i]), first) << "the last column, line " << lines[i];
    }
  }
}

TEST_F(ReliefDisplay, VisibleWindowCases) {
  TReliefHeader h = Header16(4, 6, 0.01f, 0, 35, 10, 10, 0);
  h.stepX = h.stepY = 10;
  TVisibleReliefWindow w;
  int32_t columns, width, startX;
  View(4);
  EXPECT_TRUE(ComputeVisibleReliefWindow(h, w, columns, width, startX));
  EXPECT_EQ(columns, 6);
  // Only the last column visible: not drawn.
  WorldXMin = 60, WorldXMax = 70;
  EXPECT_FALSE(ComputeVisibleReliefWindow(h, w, columns, width, startX));
  // More than 3198 pixels: lines are cut there.
  h.cellsPerRow = 2000;
  DrawingArea.x2 = 5000;
  WorldXMin = 0, WorldXMax = 5000;
  ViewScaleX = 1;
  EXPECT_TRUE(ComputeVisibleReliefWindow(h, w, columns, width, startX));
  EXPECT_EQ(width, kMaxPictureLine);
}

TEST_F(ReliefDisplay, FlatReliefLitFromAboveShadesToTheMaximum) {
  TReliefGrid g;
  g.header = Header16(3, 3, 0.01f, 0, 0, 0, 0, 0);
  g.header.stepX = g.header.stepY = 1;
  g.rows16.assign(3, std::vector<int16_t>(3, 0));
  // The light straight above cell (1, 1): y counts from the top row down.
  ShadeReliefByLightPoint(g, 1, 3 * 1 - 1, 100);
  EXPECT_EQ(g.rows16[1][1], kMaxShade);
  EXPECT_EQ(g.header.highestCell, kMaxShade);
  EXPECT_EQ(g.rows16[1][2], g.rows16[1][1]) << "the last cell copies its neighbour";
  // A face turned away from the light gets 0.
  g.rows16.assign(3, std::vector<int16_t>{0, 10000, 20000});
  g.header.zUnit = 1;
  ShadeReliefByLightPoint(g, 100000, 1, 0);  // the faces rise to the right, the light far right
  EXPECT_EQ(g.rows16[0][0], 0);
}

// An error code an earlier command left (a cancelled "Neues Relief", an Esc
// that closed a menu) does not stop the shading: every row is shaded and
// the code is left as it was.
TEST_F(ReliefDisplay, AnErrorCodeLeftBeforeDoesNotStopTheShading) {
  torvtest::TKeptGlobals kept;
  kept.Keep(ErrorCode);
  TReliefGrid g;
  g.header = Header16(4, 4, 0.01f, 0, 0, 0, 0, 0);
  g.header.stepX = g.header.stepY = 1;
  g.rows16.assign(4, std::vector<int16_t>(4, 0));
  ErrorCode = 1;
  ShadeReliefByLightPoint(g, 2, 2, 100);
  for (size_t r = 0; r < 4; ++r)
    for (size_t c = 0; c < 4; ++c) EXPECT_GT(g.rows16[r][c], 0) << "row " << r << " column " << c;
  EXPECT_EQ(ErrorCode, 1);
}

TEST_F(ReliefDisplay, LevelCutClampsItsThreshold) {
  Put(CurrentReliefName, Staircase());
  View(4);
  ReliefZeroFlag = 0;
  // Esc (the used-up script) is looked at after every 8th line: the top
  // row's first lines (y 121..128) are drawn.
  DrawReliefLevelCut(100);  // above the highest height: threshold 35
  const int lower = 245 + 42 - 32;
  EXPECT_EQ(Index(40 + 40 * 4, 124), lower) << "34 below 35";
  EXPECT_EQ(Index(40 + 40 * 5, 124), 42) << "the highest cell keeps the upper colour";
}

TEST_F(ReliefDisplay, FloatPainterWindowAndWideMaps) {
  TReliefHeader h = relieftest::HeaderFloat(2, 3, 0, 2);
  h.stepX = h.stepY = 1;
  h.originX = h.originY = 0;
  TFloatPictureView view{100, 0, 200, 10, 0, 0, 400, 300, 4, 4, 213, 42, 0};
  int32_t window[4], left, columns;
  ComputeFloatReliefWindow(h, view, window, left, columns);
  EXPECT_EQ(window[0], 3) << "wholly left of the view: both at the count";
  EXPECT_EQ(window[2], 3);
  view.minX = -100, view.maxX = -50;
  ComputeFloatReliefWindow(h, view, window, left, columns);
  EXPECT_EQ(window[0], 0);
  EXPECT_EQ(window[2], 0);
  // A map for a picture of 3000 pixels has all its entries.
  std::vector<uint16_t> map;
  BuildFloatColumnMap(3000, 3, map, 1000.0);
  ASSERT_EQ(map.size(), 3002u);
  EXPECT_EQ(map[3001], 2);
  // A float relief 2 x 1500 cells drawn 2 pixels a cell: 2999 pixels a line.
  TReliefHeader wide = relieftest::HeaderFloat(2, 1500, 0, 1);
  wide.stepX = wide.stepY = 1;
  wide.originX = wide.originY = 0;
  std::vector<float> cells(3000, 1.0f);
  Put("W.HRS", Bytes(wide, cells));
  DrawingArea.x2 = 3200;
  TFloatPictureView wideView{0, 0, 1600, 150, 0, 0, 3200, 300, 2, 2, 213, 42, 0};
  DrawFloatReliefFilePicture("W.HRS", wideView);
  EXPECT_EQ(wideView.pixelWidth, 2999);
}

TEST_F(ReliefDisplay, RasterWindowValues) {
  TReliefHeader h = Header16(500, 1000, 0.01f, -10, 90, 1, 2, 5);
  TRasterWindowValues v;
  FormatRasterWindowValues(h, false, v);
  EXPECT_EQ(v.memory, "     977");
  EXPECT_EQ(v.rows[0][0], "x=    1000");
  EXPECT_EQ(v.rows[2][2], "z=  -0.100");
  FormatRasterWindowValues(h, true, v);
  EXPECT_EQ(v.rows[2][2], "z=   4.900");
  EXPECT_EQ(v.rows[1][2], "z=   1.000") << "the size never adds the origin";
  TReliefHeader one = Header16(3, 1, 0.01f, 0, 1, 7, 0, 0);
  FormatRasterWindowValues(one, false, v);
  EXPECT_EQ(v.rows[3][0], v.rows[2][0]) << "one column: the upper right corner on the origin";
}

// The title names the height reference in the words of the Z-zero switch,
// whole within its eight characters.
TEST_F(ReliefDisplay, RasterWindowTitleNamesTheHeightReference) {
  EXPECT_EQ(RasterWindowTitle(true), "Reliefraster  [Z=absolut]");
  EXPECT_EQ(RasterWindowTitle(false), "Reliefraster  [Z=relativ]");
}

// --- new relief -----------------------------------------------------------------------------

TEST_F(ReliefDisplay, NewReliefHeightsAndCounts) {
  TNewReliefLayout l;
  NewReliefHeights(10, false, 3, l);
  EXPECT_FLOAT_EQ(l.zUnit, 0.0007f);
  EXPECT_EQ(l.highestCell, 14285);
  NewReliefHeights(10, true, 3, l);
  EXPECT_FLOAT_EQ(l.zUnit, 0.0004f);
  EXPECT_EQ(l.highestCell, 12500);
  EXPECT_EQ(l.lowestCell, -12501);
  EXPECT_FLOAT_EQ(l.originZ, 8);
  int32_t n = 0;
  EXPECT_TRUE(NewReliefCellCount(100, 100.0 / 333, false, n));
  EXPECT_EQ(n, 334) << "the quotient 332.99999 is a whole 333 cells";
  EXPECT_TRUE(NewReliefCellCount(50, 1, true, n));
  EXPECT_EQ(n, 51);
  EXPECT_FALSE(NewReliefCellCount(10000, 0.0001, false, n)) << "10^8 cells do not wrap";
  l.rows = 70000;
  l.cellsPerRow = 10;
  EXPECT_FALSE(CreateNewRelief(l, 1, 1, 0, 0));
  EXPECT_FALSE(Exists(CurrentReliefName));
}

TEST_F(ReliefDisplay, ShortFormBuildsTheLayoutAreaRelief) {
  LayoutArea = {{1, 0, 0}, {5, 100, 50}};
  TNewReliefLayout l;
  NewReliefHeights(10, false, 0, l);
  ASSERT_TRUE(NewReliefCellCount(50, 1, true, l.rows));
  ASSERT_TRUE(NewReliefCellCount(100, 1, true, l.cellsPerRow));
  ASSERT_TRUE(CreateNewRelief(l, 1, 1, 0, 0));
  EXPECT_TRUE(Check({"relief", CurrentReliefName, "i2", "51", "101", relieftest::Csv(std::vector<int>(51 * 101, 0))}));
}

TEST_F(ReliefDisplay, ResizeScalesStepsAndZUnitAndRefusesOneColumnInMm) {
  TReliefHeader h = Header16(11, 21, 0.01f, 0, 500, 0, 0, 0);
  float factor;
  ASSERT_TRUE(ApplyReliefResize(h, "", 'M', 40, 50, 5, factor));
  EXPECT_FLOAT_EQ(h.stepX, 2);
  EXPECT_FLOAT_EQ(h.stepY, 5);
  EXPECT_FLOAT_EQ(h.zUnit, 0.01f) << "Z unchanged keeps the Z unit";
  ASSERT_TRUE(ApplyReliefResize(h, "", 'S', 50, 50, 200, factor));
  EXPECT_FLOAT_EQ(h.stepX, 1);
  EXPECT_FLOAT_EQ(h.zUnit, 0.02f);
  EXPECT_FLOAT_EQ(factor, 2);
  TReliefHeader line = Header16(1, 21, 0.01f, 0, 500, 0, 0, 0);
  EXPECT_FALSE(ApplyReliefResize(line, "", 'M', 40, 50, 5, factor));
  EXPECT_FLOAT_EQ(line.stepX, 0.5f);
  float values[3] = {100, 100, 100};
  SetResizeValue(values, 0, 50, true);
  EXPECT_EQ(values[1], 50);
  EXPECT_EQ(values[2], 50);
}

}  // namespace

}  // namespace relief_display_test

// Drawing primitives, colours, cursors, screen blocks and pixel blocks on the
// headless window's frame buffer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "frame/codepage.h"
#include "frame/main_window.h"
#include "frame/program_state.h"
#include "frame/window_draw.h"
#include "platform/window.h"

namespace window_draw_test {

namespace {

// Colour references, not frame-buffer values: a pixel is compared with one of them only after
// plat::PixelFromColorRef has converted it.
constexpr plat::TColorRef kWhite = plat::Rgb(255, 255, 255);
constexpr plat::TColorRef kBlack = plat::Rgb(0, 0, 0);
constexpr plat::TColorRef kRed = plat::Rgb(255, 0, 0);
constexpr plat::TColorRef kYellow = plat::Rgb(255, 255, 0);

// Fixture that gives each test a fresh headless window with a known palette and an all-white
// client area. The drawing calls work on program-wide variables such as CursorMode, DashPattern
// and HighlightColor, which outlive the fixture object, so TearDown puts them back. A test that
// changes another global, such as ViewKind or the rulers, has to restore it itself. Checks read
// the frame buffer directly: take a Snapshot, draw, then ask Changed which pixels differ.
class WindowDraw : public ::testing::Test {
 protected:
  void SetUp() override {
    // The environment is set before CreateMainWindow, so that the window opened below is the one
    // that sees it.
    setenv("TORV_VIDEO", "headless", 1);
    unsetenv("TORV_SCRIPT");
    plat::CloseWindow();  // a window left open elsewhere would keep its script
    CreateMainWindow(kWindowStyleMaximize, 0);
    SetUpWindowDC();
    // MaxX and MaxY are the last column and row, not the width and height, so a rectangle up to
    // (MaxX, MaxY) covers the whole client area.
    GetClientMaxXY(MaxX, MaxY);
    // Palette: 12 red, 14 yellow, 127 grey, 37 a colour of its own.
    std::vector<uint8_t> rgb(256 * 3, 0);
    // Entry i takes bytes i * 3 to i * 3 + 2 in red, green, blue order; entry 37 lands at 111, 112
    // and 113.
    auto put = [&](int i, int r, int g, int b) {
      rgb[size_t(i) * 3] = uint8_t(r);
      rgb[size_t(i) * 3 + 1] = uint8_t(g);
      rgb[size_t(i) * 3 + 2] = uint8_t(b);
    };
    put(12, 255, 0, 0);
    put(14, 255, 255, 0);
    put(37, 10, 200, 30);
    put(127, 128, 128, 128);
    // Loads the full table, so entries without a put above become black.
    LoadPaletteEntries(rgb.data(), 0, 256);
    HighlightColor = 12;
    SetPenStyle(0, 0, 1);
    // The clip is opened to the client area before the fill; a narrower clip would leave parts
    // that are not the white background the tests count against.
    ClipToClientArea();
    FillColorRect(0, 0, MaxX, MaxY, kWhite);
  }
  void TearDown() override {
    // The context belongs to the window, so it is released before the window closes.
    ReleaseWindowDc();
    plat::CloseWindow();
    CursorMode = 0;
    CursorShown = false;
    CatchRadius = 0;
    CatchSquareSize = 0;
    DashPattern = 0xFFFF;
    DrawingArea = TLayoutRect();
    CodePageConversion = 0;
    HighlightColor = 12;
  }

  const plat::TFrameBuffer& Fb() { return plat::WindowFrameBuffer(); }
  // Row-major lookup without a bounds check. x and y are frame-buffer coordinates and do not
  // follow the origin that SetClipWindow moves.
  uint32_t Pixel(int x, int y) { return Fb().pixels[size_t(y) * size_t(Fb().width) + size_t(x)]; }
  // Returns a copy, so later drawing does not alter an earlier snapshot.
  std::vector<uint32_t> Snapshot() { return Fb().pixels; }
  // Pixels that differ from an earlier snapshot.
  std::vector<std::pair<int, int>> Changed(const std::vector<uint32_t>& before) {
    // Each index is split back into column and row: in a buffer 1000 wide, index 5003 becomes (3,
    // 5). A pixel overdrawn with the colour it already had is not listed, so tests choose a
    // background that contrasts with what they draw.
    std::vector<std::pair<int, int>> out;
    for (size_t i = 0; i < before.size(); ++i)
      if (before[i] != Fb().pixels[i]) out.emplace_back(int(i % size_t(Fb().width)), int(i / size_t(Fb().width)));
    return out;
  }
  // A background where every pixel differs from its neighbours, so that a
  // misplaced xor pixel cannot hide.
  void FillPattern() {
    // Writes the buffer directly, so neither clip, pen nor palette affects the pattern.
    plat::TFrameBuffer& fb = plat::WindowFrameBuffer();
    // Never black or white, so a black or white fill always shows.
    for (size_t i = 0; i < fb.pixels.size(); ++i)
      fb.pixels[i] = (uint32_t(i * 2654435761u) & 0xFEFEFE) | 0x010101;
  }
};

// --- rectangles and lines --------------------------------------------------------------

TEST_F(WindowDraw, FillScreenRectIncludesBothCorners) {
  // The corners may come in either order and both belong to the rectangle: {2, 3, 4, 6} is 3
  // columns by 4 rows, 12 pixels, and {4, 6, 2, 3} is the same area.
  struct TCase {
    int x1, y1, x2, y2;
    int expectedPixels;
  };
  const TCase cases[] = {
      {5, 5, 5, 5, 1}, {0, 0, 9, 0, 10}, {2, 3, 4, 6, 12}, {4, 6, 2, 3, 12}, {20, 20, 20, 29, 10},
  };
  for (const TCase& c : cases) {
    // Back to white for each case. The third and fourth cases cover the same pixels, so without
    // this the fourth would find them red already and count no change.
    FillColorRect(0, 0, MaxX, MaxY, kWhite);
    SetFillBrush(0, 12);
    std::vector<uint32_t> before = Snapshot();
    FillScreenRect(c.x1, c.y1, c.x2, c.y2);
    auto changed = Changed(before);
    // The count together with the bounds below fixes the exact shape: 12 different pixels inside a
    // 3 by 4 box must fill it.
    EXPECT_EQ(int(changed.size()), c.expectedPixels) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
    for (auto [x, y] : changed) {
      EXPECT_GE(x, std::min(c.x1, c.x2));
      EXPECT_LE(x, std::max(c.x1, c.x2));
      EXPECT_GE(y, std::min(c.y1, c.y2));
      EXPECT_LE(y, std::max(c.y1, c.y2));
      EXPECT_EQ(Pixel(x, y), plat::PixelFromColorRef(kRed));
    }
  }
}

TEST_F(WindowDraw, FillColorRectIncludesBothCorners) {
  std::vector<uint32_t> before = Snapshot();
  // Columns 3 to 5 by rows 3 and 4 give 6 pixels.
  FillColorRect(3, 3, 5, 4, kBlack);
  EXPECT_EQ(Changed(before).size(), 6u);
  EXPECT_EQ(Pixel(5, 4), plat::PixelFromColorRef(kBlack));
}

TEST_F(WindowDraw, ClipWindowMovesTheOriginAndCuts) {
  SetPenColor(274);
  SetClipWindow(100, 50, 300, 200);
  std::vector<uint32_t> before = Snapshot();
  // A line leaves out its end point: 0 to 10 paints ten pixels, which the moved origin puts at x
  // 100 to 109 on row 50.
  DrawScreenLine(0, 0, 10, 0);
  auto changed = Changed(before);
  ASSERT_EQ(changed.size(), 10u);
  for (int x = 100; x < 110; ++x) EXPECT_EQ(Pixel(x, 50), plat::PixelFromColorRef(kBlack)) << x;
  EXPECT_EQ(Pixel(110, 50), plat::PixelFromColorRef(kWhite));
  EXPECT_EQ(Pixel(99, 50), plat::PixelFromColorRef(kWhite));

  // Outside the rectangle nothing is drawn; the right edge is excluded.
  before = Snapshot();
  // Only x 0 to 4 of this line is visible, at screen x 100 to 104. The next line keeps x 195 to
  // 199, at screen x 295 to 299, which makes 5 + 5.
  DrawScreenLine(-20, 10, 5, 10);
  DrawScreenLine(195, 20, 260, 20);
  changed = Changed(before);
  EXPECT_EQ(changed.size(), 5u + 5u);
  EXPECT_EQ(Pixel(100, 60), plat::PixelFromColorRef(kBlack));
  EXPECT_EQ(Pixel(299, 70), plat::PixelFromColorRef(kBlack));
  EXPECT_EQ(Pixel(300, 70), plat::PixelFromColorRef(kWhite));

  // The rectangle is relative to the moved origin, so the clip left over is screen x 100 to 149
  // and y 50 to 99.
  IntersectClip(0, 0, 50, 50);
  before = Snapshot();
  DrawScreenLine(0, 100, 150, 100);
  EXPECT_EQ(Changed(before).size(), 0u);  // row 100 of the window lies below the narrowed clip
  // The snapshot above still serves, because the line on row 100 changed nothing. Of the 150
  // pixels asked for, the 50 inside the clip appear.
  DrawScreenLine(0, 30, 150, 30);
  EXPECT_EQ(Changed(before).size(), 50u);
}

TEST_F(WindowDraw, AfterARepaintTheWholeClientAreaStillDraws) {
  // The repaint clips to the update area and then opens the clip again: the
  // last column and row must be reachable afterwards (a dialog at the right
  // edge restores its screen there).
  const uint8_t keptKind = ViewKind;
  ViewKind = 0;
  plat::InvalidateWindow(nullptr);
  RepaintUpdateRect();
  // Restored here because TearDown does not reset ViewKind.
  ViewKind = keptKind;
  FillColorRect(MaxX - 1, MaxY - 1, MaxX, MaxY, kBlack);
  EXPECT_EQ(Pixel(MaxX, MaxY), plat::PixelFromColorRef(kBlack));
  EXPECT_EQ(Pixel(MaxX - 1, MaxY - 1), plat::PixelFromColorRef(kBlack));
}

TEST_F(WindowDraw, FrameRectKeepsTheCurrentPosition) {
  SetPenColor(274);
  MoveToScreenPoint(7, 7);
  std::vector<uint32_t> before = Snapshot();
  DrawFrameRect(20, 20, 30, 25);
  // The outline runs through both corners: 11 by 6 pixels less the inner 9 by 4 leaves 30, the
  // same as 2 * 10 + 2 * 5.
  EXPECT_EQ(Changed(before).size(), size_t(2 * 10 + 2 * 5));
  // Had DrawFrameRect moved the position, this line would start elsewhere and (7, 7) would stay
  // white. Its end point (7, 12) is not painted, so (7, 11) is the last pixel.
  LineToScreenPoint(7, 12);  // starts at (7, 7)
  EXPECT_EQ(Pixel(7, 7), plat::PixelFromColorRef(kBlack));
  EXPECT_EQ(Pixel(7, 11), plat::PixelFromColorRef(kBlack));
}

TEST_F(WindowDraw, NothingIsDrawnWhileTheContextIsReleased) {
  ReleaseWindowDc();
  std::vector<uint32_t> before = Snapshot();
  FillColorRect(0, 0, 20, 20, kBlack);
  FillScreenRect(0, 0, 20, 20);
  DrawScreenLine(0, 0, 20, 20);
  DrawGrayPixel(3, 3, 7);
  CursorMode = 127;
  DrawMouseCursor(50, 50);
  EXPECT_EQ(Changed(before).size(), 0u);
  // A cursor that was not drawn must not count as shown: the shapes are xored, so a later erase
  // would paint one instead of removing it.
  EXPECT_FALSE(CursorShown);
  SetUpWindowDC();
  SetPenColor(274);
  FillScreenRect(1, 1, 1, 1);
  // Still compared with the snapshot taken while released, so a count of 1 shows both that the
  // earlier calls left nothing behind and that drawing works again.
  EXPECT_EQ(Changed(before).size(), 1u);
}

// --- colours ----------------------------------------------------------------------------

TEST_F(WindowDraw, ColorNumbersMapToPaletteFixedAndSystemColours) {
  // Low numbers such as 12 and 37 index the palette loaded in SetUp, and 256 + n can reach system
  // colour n, as 271 does for 15. Numbers such as 509 to 512 have fixed colours. A number that
  // fits nowhere, like 456 or -3, gives black.
  struct TCase {
    int number;
    plat::TColorRef expected;
  };
  const TCase cases[] = {
      {12, kRed},
      {37, plat::Rgb(10, 200, 30)},
      {260, plat::Rgb(208, 208, 208)},
      {261, kWhite},
      {272, plat::Rgb(127, 127, 127)},
      {274, kBlack},
      {509, plat::Rgb(220, 220, 220)},
      {510, plat::Rgb(192, 192, 192)},
      {511, plat::Rgb(235, 235, 235)},
      {512, plat::Rgb(24, 160, 238)},
      {271, plat::Rgb(192, 192, 192)},  // system colour 15, the button face
      {256 + 1, plat::Rgb(0, 128, 128)},  // desktop
      {256 + 8, kBlack},                // window text
      {256 + 13, plat::Rgb(0, 0, 128)}, // selection highlight
      {256 + 200, kBlack},              // no such system colour
      {-3, kBlack},
  };
  for (const TCase& c : cases) EXPECT_EQ(GetColorRef(c.number), c.expected) << c.number;
}

TEST_F(WindowDraw, XorWithColourTwelveUsesTheHighlightColour) {
  // On black, xor leaves the pen colour itself, so the first line can be compared directly with
  // yellow and the second brings back black.
  FillColorRect(0, 0, MaxX, MaxY, kBlack);
  HighlightColor = 14;
  // Mode 7 is xor. Colour 12 is replaced by HighlightColor here, so the current index reads 14,
  // not 12.
  SetDrawColorAndMode(7, 12);
  EXPECT_EQ(GetCurrentColorIndex(), 14);
  DrawScreenLine(10, 10, 20, 10);
  EXPECT_EQ(Pixel(10, 10), plat::PixelFromColorRef(kYellow));
  DrawScreenLine(10, 10, 20, 10);
  EXPECT_EQ(Pixel(10, 10), plat::PixelFromColorRef(kBlack));

  // Mode 13 overwrites: colour 12 stays 12 although HighlightColor is still 14, and a second pass
  // leaves the line red.
  SetDrawColorAndMode(13, 12);
  EXPECT_EQ(GetCurrentColorIndex(), 12);
  DrawScreenLine(10, 20, 20, 20);
  EXPECT_EQ(Pixel(10, 20), plat::PixelFromColorRef(kRed));
  DrawScreenLine(10, 20, 20, 20);
  EXPECT_EQ(Pixel(10, 20), plat::PixelFromColorRef(kRed));

  SetDrawColorAndMode(7, 37);  // other colours keep their own number in xor
  EXPECT_EQ(GetCurrentColorIndex(), 37);
}

TEST_F(WindowDraw, PaletteEntriesReachColourNumbersPixelBlocksAndPixelIndex) {
  std::vector<uint8_t> rgb(256 * 3, 0);
  rgb[200 * 3] = 1;
  rgb[200 * 3 + 1] = 2;
  rgb[200 * 3 + 2] = 3;
  // The source table is indexed by entry number even for a partial load: entry 200 is read from
  // byte 600, not from the start of the buffer.
  LoadPaletteEntries(rgb.data(), 200, 1);
  EXPECT_EQ(GetColorRef(200), plat::Rgb(1, 2, 3));
  EXPECT_EQ(GetColorRef(12), kRed);  // entries outside first .. first + n - 1 stay
  TPaletteEntry entries[3];
  // Starting at 199, entries[1] is entry 200, the one just loaded.
  ASSERT_EQ(GetScreenPaletteEntries(199, 3, entries), 3);
  EXPECT_EQ(entries[1].red, 1);
  EXPECT_EQ(entries[1].blue, 3);
  EXPECT_EQ(entries[1].flags, 1);
  EXPECT_EQ(GetScreenPaletteEntries(255, 4, entries), 1);  // clipped at the palette's end

  // The way back from pixel to index is unambiguous for 37 because no other entry has its colour;
  // black, by contrast, is shared by most of the palette.
  FillColorRect(40, 40, 40, 40, GetColorRef(37));
  EXPECT_EQ(GetScreenPixelIndex(40, 40), 37);
}

// --- cursors -----------------------------------------------------------------------------

void BuildCircle(int radius) {
  CatchRadius = int16_t(radius);
  for (int k = 0; k < 40; ++k) {
    // The step is a fortieth of a full turn, so 40 points close the circle. With radius 12, k = 0
    // gives (12, 0), k = 5 gives (8, 8) and k = 10 gives (0, 12).
    double a = k * 0.15707964;
    CursorCircle[k].x = int32_t(std::lround(std::cos(a) * radius));
    CursorCircle[k].y = int32_t(std::lround(std::sin(a) * radius));
  }
}

TEST_F(WindowDraw, CursorShapesDrawnTwiceLeaveTheScreenAsBefore) {
  FillPattern();
  // The last four values are left, top, right and bottom, all inclusive, as the cross-hair tests
  // below measure them.
  DrawingArea = TLayoutRect{1, 21, 65, 800, 760};
  PickBoxHalfWidth = 6;
  PickBoxHalfHeight = 4;
  BuildCircle(12);
  CatchSquareSize = 5;
  struct TCase {
    uint8_t mode;
    uint16_t dash;
  };
  // Dashed patterns are included because the second pass must hit exactly the same pixels as the
  // first; a dash that started at another phase would leave specks.
  const TCase cases[] = {{0, 0xFFFF}, {0, 0x3333}, {0, 0xF18F}, {1, 0x3333}, {0, 0x7070},
                         {3, 0xFFFF}, {5, 0xFFFF}, {13, 0xFFFF}, {127, 0xFFFF}, {128 + 1, 0xFFFF}};
  for (const TCase& c : cases) {
    CursorMode = c.mode;
    DashPattern = c.dash;
    std::vector<uint32_t> before = Snapshot();
    DrawMouseCursor(300, 200);
    EXPECT_FALSE(Changed(before).empty()) << int(c.mode);
    EXPECT_TRUE(CursorShown);
    DrawMouseCursor(300, 200);
    EXPECT_TRUE(Changed(before).empty()) << int(c.mode) << " dash " << c.dash;
  }
}

TEST_F(WindowDraw, CrossHairStaysInsideTheDrawingArea) {
  DrawingArea = TLayoutRect{1, 21, 65, 800, 760};
  // With empty rulers the cross hair ends at the drawing area; with rulers set it reaches across
  // them.
  TopRuler = TLayoutRect{};
  LeftRuler = TLayoutRect{};
  CursorMode = 1;
  std::vector<uint32_t> before = Snapshot();
  // EraseMouseCursor takes no coordinates, so CursorX and CursorY are set to the point being
  // drawn.
  CursorX = 300;
  CursorY = 200;
  DrawMouseCursor(300, 200);
  auto changed = Changed(before);
  // Horizontal 21 .. 800 and vertical 65 .. 760; their crossing is xored twice.
  EXPECT_EQ(changed.size(), size_t(800 - 21 + 1) + size_t(760 - 65 + 1) - 2);
  const uint32_t white = plat::PixelFromColorRef(kWhite);
  EXPECT_NE(Pixel(21, 200), white);
  EXPECT_EQ(Pixel(20, 200), white) << "not over the layer bar";
  EXPECT_NE(Pixel(800, 200), white);
  EXPECT_EQ(Pixel(801, 200), white) << "not over the side menu";
  EXPECT_NE(Pixel(300, 65), white);
  EXPECT_EQ(Pixel(300, 64), white) << "not over the bars at the top";
  EXPECT_NE(Pixel(300, 760), white);
  EXPECT_EQ(Pixel(300, 761), white);
  EraseMouseCursor();
  EXPECT_TRUE(Changed(before).empty());
}

TEST_F(WindowDraw, CrossHairCrossesTheRulersWhenTheyAreShown) {
  DrawingArea = TLayoutRect{1, 35, 65, 800, 760};
  TopRuler = TLayoutRect{1, 35, 51, 800, 65};
  LeftRuler = TLayoutRect{1, 21, 65, 35, 760};
  CursorMode = 1;
  std::vector<uint32_t> before = Snapshot();
  CursorX = 300;
  CursorY = 200;
  DrawMouseCursor(300, 200);
  const uint32_t white = plat::PixelFromColorRef(kWhite);
  // The left ruler starts at x 21 and the top ruler at y 51, so the lines begin there instead of
  // at the drawing area's 35 and 65.
  EXPECT_NE(Pixel(21, 200), white);
  EXPECT_EQ(Pixel(20, 200), white);
  EXPECT_NE(Pixel(300, 51), white);
  EXPECT_EQ(Pixel(300, 50), white) << "not over the menu bar's bottom line";
  EraseMouseCursor();
  EXPECT_TRUE(Changed(before).empty());
  // TearDown resets DrawingArea but not the rulers; left set, they would lengthen the cross hair
  // in later tests.
  TopRuler = TLayoutRect{};
  LeftRuler = TLayoutRect{};
}

TEST_F(WindowDraw, CrossHairOutsideTheDrawingAreaDrawsNothing) {
  // The first two points lie above top 65, the third lies right of 800 and the last lies left of
  // 21, so both axes are tested.
  DrawingArea = TLayoutRect{1, 21, 65, 800, 760};
  CursorMode = 1;
  // On the menu bar, on the icon bar and on the side menu.
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{{40, 8}, {300, 40}, {900, 300}, {10, 300}}) {
    SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
    std::vector<uint32_t> before = Snapshot();
    CursorX = int16_t(x);
    CursorY = int16_t(y);
    DrawMouseCursor(x, y);
    EXPECT_TRUE(Changed(before).empty());
    EraseMouseCursor();
  }
}

TEST_F(WindowDraw, SmallArrowCursorCoversItsRuns) {
  CursorMode = 127;
  std::vector<uint32_t> before = Snapshot();
  DrawMouseCursor(100, 100);
  // 1 + (2 + 3 + 4) + (4 + ... + 11) + 7 + (3 + 2 + 1) + 3 x 2 + 6 x 2
  EXPECT_EQ(Changed(before).size(), 101u);
  uint32_t white = plat::PixelFromColorRef(kWhite);
  EXPECT_NE(Pixel(100, 101), white);
  EXPECT_EQ(Pixel(101, 101), white);
  // Row 112 holds the longest run, 11 pixels from x 100 to 110.
  EXPECT_NE(Pixel(110, 112), white);
  EXPECT_EQ(Pixel(111, 112), white);
  EXPECT_NE(Pixel(105, 114), white);
  EXPECT_NE(Pixel(109, 122), white);
  EXPECT_EQ(Pixel(110, 122), white);
  // The point passed in is itself left untouched: the shape starts one row below, at (100, 101).
  EXPECT_EQ(Pixel(100, 100), white);
}

TEST_F(WindowDraw, EraseUsesTheShapeDrawnLastAndLeavesThePenAlone) {
  FillPattern();
  SetDrawColorAndMode(13, 37);
  std::vector<uint32_t> before = Snapshot();
  CursorMode = 5;
  CursorX = 400;
  CursorY = 300;
  DrawMouseCursor(CursorX, CursorY);
  EXPECT_EQ(Changed(before).size(), 4u * 18u);
  EXPECT_EQ(GetCurrentColorIndex(), 37);
  // The erase has to repeat the mode 5 shape. Xoring the shape of mode 4 instead would leave parts
  // of the old cursor and add new marks.
  CursorMode = 4;  // changed before the erase
  EraseMouseCursor();
  EXPECT_TRUE(Changed(before).empty());
  EXPECT_FALSE(CursorShown);
  // Drawing after the cursor is in the colour and mode set before it.
  DrawScreenLine(0, 0, 5, 0);
  // On the patterned background this exact colour appears only if the line overwrites, so it
  // checks that both mode 13 and colour 37 survived the cursor.
  EXPECT_EQ(Pixel(0, 0), plat::PixelFromColorRef(GetColorRef(37)));
}

// --- blocks ---------------------------------------------------------------------------------

TEST_F(WindowDraw, SavedScreenBlockPutsThePixelsBack) {
  FillPattern();
  std::vector<uint32_t> before = Snapshot();
  TBitmapHandle saved = 0;
  // Both corners are included: 10 columns by 5 rows, the 50 pixels subtracted below.
  SaveScreenRectBitmap(10, 10, 19, 14, saved);
  ASSERT_NE(saved, 0u);
  FillColorRect(0, 0, 40, 40, kBlack);
  RestoreScreenRectBitmap(10, 10, saved);
  auto changed = Changed(before);
  for (auto [x, y] : changed) EXPECT_FALSE(x >= 10 && x <= 19 && y >= 10 && y <= 14) << x << "," << y;
  // The fill covers 41 * 41 = 1681 pixels and 50 come back, leaving 1631 changed.
  EXPECT_EQ(changed.size(), size_t(41 * 41 - 50));
  // The handle is gone: drawing it again changes nothing.
  FillColorRect(0, 0, 40, 40, kBlack);
  std::vector<uint32_t> black = Snapshot();
  DrawSavedBitmap(10, 10, saved);
  EXPECT_TRUE(Changed(black).empty());
}

TEST_F(WindowDraw, PixelBlocksAreDrawnBottomRowFirst) {
  TDibBlock block;
  block.width = 2;
  block.height = 2;
  // Stored first: the bottom row (red), then the top row (green).
  block.pixels = {0, 0, 255, 0, 0, 0, 255, 0, 0, 255, 0, 0, 0, 255, 0, 0};
  // Each pixel takes four bytes in blue, green, red, unused order, so 0, 0, 255, 0 is red. The
  // second stored row is green and ends up at y 60, above the red one at y 61.
  DrawDibBlock(50, 60, block);
  EXPECT_EQ(Pixel(50, 60), plat::PixelFromColorRef(plat::Rgb(0, 255, 0)));
  EXPECT_EQ(Pixel(51, 61), plat::PixelFromColorRef(kRed));

  TDibBlock broken;  // claims more pixels than it holds
  broken.width = 10;
  broken.height = 3;
  // Seven bytes are too few for 10 * 3 pixels even at one byte each, so both draw calls must
  // refuse the block rather than read past its end.
  broken.pixels.assign(7, 0);
  std::vector<uint32_t> before = Snapshot();
  DrawDibBlock(0, 0, broken);
  DrawPaletteDibBlock(0, 0, broken);
  EXPECT_TRUE(Changed(before).empty());
}

TEST_F(WindowDraw, PixelRowsAndPaletteBlocks) {
  TDibBlock row;
  AllocPixelRow(row, 4);
  SetPixelRowGray(row, 0, 100);
  SetPixelRowValue(row, 3, 0x00112233);
  SetPixelRowGray(row, 4, 9);   // outside the row: ignored
  SetPixelRowGray(row, -1, 9);
  // Pixel i of the row lands at x = 5 + i, so index 3 is checked at (8, 5).
  DrawPixelRow(row, 5, 5);
  EXPECT_EQ(Pixel(5, 5), plat::PixelFromColorRef(plat::Rgb(100, 100, 100)));
  EXPECT_EQ(Pixel(8, 5), plat::PixelFromColorRef(plat::Rgb(0x11, 0x22, 0x33)));
  FreePixelRow(row);
  EXPECT_EQ(row.width, 0);

  // Sets up a grey ramp in which index i means grey i. Without it index 100 would not show as
  // grey, since SetUp loaded black there.
  InitGrayBitmapHeader();
  TDibBlock indices;
  indices.width = 3;
  indices.height = 1;
  indices.pixels = {100, 37, 255};
  DrawPaletteDibBlock(10, 20, indices);
  EXPECT_EQ(Pixel(10, 20), plat::PixelFromColorRef(plat::Rgb(100, 100, 100)));
  EXPECT_EQ(Pixel(11, 20), plat::PixelFromColorRef(plat::Rgb(37, 37, 37)));
  std::vector<uint8_t> rgb(256 * 3, 0);
  rgb[37 * 3] = 10;
  rgb[37 * 3 + 1] = 200;
  rgb[37 * 3 + 2] = 30;
  LoadPaletteEntries(rgb.data(), 37, 1);
  // Drawn again because pixels already on screen keep their colour. Index 37 now follows the
  // loaded entry, while 100 keeps its grey from the ramp.
  DrawPaletteDibBlock(10, 20, indices);
  EXPECT_EQ(Pixel(11, 20), plat::PixelFromColorRef(plat::Rgb(10, 200, 30)));
  EXPECT_EQ(Pixel(10, 20), plat::PixelFromColorRef(plat::Rgb(100, 100, 100)));

  DrawGrayPixel(30, 30, 77);
  EXPECT_EQ(Pixel(30, 30), plat::PixelFromColorRef(plat::Rgb(77, 77, 77)));
}

// --- text ------------------------------------------------------------------------------------

TEST_F(WindowDraw, TextIsConvertedOnlyWhileTheSwitchIsOn) {
  SetPenColor(274);
  // Clears the corner, runs the given call and returns the top left 60 by 60 pixels, so two texts
  // can be compared as pictures.
  auto drawn = [&](auto draw) {
    FillColorRect(0, 0, 100, 100, kWhite);
    draw();
    std::vector<uint32_t> pixels;
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 60; ++x) pixels.push_back(Pixel(x, y));
    return pixels;
  };
  auto windowsUmlaut = drawn([] { DrawScreenTextRaw(20, 30, "\xE4"); });
  auto windows132 = drawn([] { DrawScreenTextRaw(20, 30, "\x84"); });
  // The later comparisons prove something only if the two bytes look different when drawn
  // unconverted.
  ASSERT_NE(windowsUmlaut, windows132);
  CodePageConversion = 1;
  // Byte 0x84 is a-umlaut in the DOS code page and 0xE4 is the same letter in the Windows one, so
  // converted text must match the raw 0xE4 picture.
  EXPECT_EQ(drawn([] { DrawScreenChar(20, 30, '\x84'); }), windowsUmlaut);
  EXPECT_EQ(drawn([] { DrawScreenText(20, 30, "\x84"); }), windowsUmlaut);
  CodePageConversion = 0;
  EXPECT_EQ(drawn([] { DrawScreenChar(20, 30, '\x84'); }), windows132);
}

TEST_F(WindowDraw, TextWidthsAndFontsComeBack) {
  EXPECT_EQ(MeasureTextWidth(""), 0);
  EXPECT_EQ(MeasureMenuTextWidth(""), 0);
  int normal = MeasureTextWidth("Werkzeug");
  EXPECT_GT(normal, 0);
  EXPECT_GT(MeasureTextWidthSized("Werkzeug", 12, 28), normal);
  // Measuring at another size must not leave that size behind, or later widths and text would
  // change with it.
  EXPECT_EQ(MeasureTextWidth("Werkzeug"), normal);  // the text font is back at its size
  DrawTextSized(10, 40, "Abc", 30, 14);
  EXPECT_EQ(TextFont.height, 14);
  EXPECT_EQ(TextFont.width, 6);
  // The window's context, too, must be back on the default font's face, not only the TextFont
  // record.
  EXPECT_EQ(plat::WindowDc().font.face, DefaultFont.face);
}

TEST_F(WindowDraw, CaptionIsConverted) {
  CodePageConversion = 1;
  // The literal is split because a hex escape takes in every hex digit that follows: written
  // together, the e would become part of \xE1. Conversion maps 0x94 to 0xF6 and 0xE1 to 0xDF.
  SetMainWindowCaption("Gr\x94\xE1" "e");
  EXPECT_EQ(plat::GetWindowCaption(), "Gr\xF6\xDF" "e");
}

}  // namespace

}  // namespace window_draw_test

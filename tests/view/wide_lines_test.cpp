// Wide lines and the tool-width preview on the headless frame buffer: band
// widths and round caps, tapering circles, clipping at the view's edge, the
// sub-pixel dots of the preview and the tool records of a path file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "frame/param_file.h"
#include "platform/draw.h"
#include "platform/window.h"
#include "ui/ui_screen.h"
#include "view/view_screen.h"
#include "view/view_transform.h"
#include "view/wide_lines.h"

namespace wide_lines_test {

namespace {

using TRecs = std::vector<TVectorRecord>;

TVectorRecord Rec(uint8_t type, double x, double y, double z = 0) {
  return TVectorRecord{type, float(x), float(y), float(z)};
}

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kRed = 0xFF0000;  // colour 12

// 10 pixels per mm, world (0, 0) at the lower left of the graphic window,
// which is white.
class WideScreen : public uitest::TScreen {
 public:
  WideScreen() {
    viewtest::LoadTestPalette();
    DrawingArea = TLayoutRect{1, 100, 100, 599, 499};
    ViewScaleX = ViewScaleY = 10;
    WorldXMin = WorldYMin = 0;
    WorldXMax = WorldYMax = 49.9f;
    PointDisplayOn = 0;
    FillColorRect(0, 0, MaxX, MaxY, plat::Rgb(255, 255, 255));
  }
  ~WideScreen() { PointDisplayOn = 0; }
  void Write(const std::string& name, const TRecs& records) const {
    std::ofstream(Dir() / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(records.data()), std::streamsize(records.size() * sizeof(TVectorRecord)));
  }
  static int X(double x) { return DrawingArea.x1 + int(std::lround(x * 10)); }
  static int Y(double y) { return DrawingArea.y2 - int(std::lround(y * 10)); }
  static uint32_t At(int x, int y) { return uitest::TScreen::PixelAt(x, y) & 0xFFFFFF; }
  // Pixels not white in column x between rows y1 and y2.
  static int InkInColumn(int x, int y1, int y2) {
    int n = 0;
    for (int y = y1; y <= y2; ++y) n += At(x, y) != kWhite;
    return n;
  }
  static int InkInRow(int y, int x1, int x2) {
    int n = 0;
    for (int x = x1; x <= x2; ++x) n += At(x, y) != kWhite;
    return n;
  }
};

// A half width of 2 mm at 10 px/mm: a band 40 pixels wide (the polygon's
// edges included) with round caps of radius 20 at both ends.
TEST(DrawVectorFileWide, HalfWidthTwoMillimetresGivesAFortyPixelBandWithRoundCaps) {
  WideScreen screen;
  screen.Write("WIDE.LG1", {Rec(kRecContourStart, 10, 20), Rec(kRecLinePoint, 30, 20)});
  DrawVectorFileWide("WIDE.LG1", 12, true, 2.0f);
  const int y = WideScreen::Y(20);
  const int band = WideScreen::InkInColumn(WideScreen::X(20), y - 30, y + 30);
  EXPECT_GE(band, 40);
  EXPECT_LE(band, 41);
  EXPECT_EQ(WideScreen::At(WideScreen::X(20), y - 19), kRed);
  EXPECT_EQ(WideScreen::At(WideScreen::X(20), y - 22), kWhite);
  // The end cap reaches 20 pixels past the end along the line, 14 on the diagonal.
  const int ex = WideScreen::X(30);
  EXPECT_EQ(WideScreen::At(ex + 19, y), kRed);
  EXPECT_EQ(WideScreen::At(ex + 22, y), kWhite);
  EXPECT_EQ(WideScreen::At(ex + 13, y - 13), kRed);
  EXPECT_EQ(WideScreen::At(ex + 16, y - 16), kWhite) << "round, not square";
  // A move draws no cap: the band begins at the start point.
  EXPECT_EQ(WideScreen::At(WideScreen::X(10) - 3, y), kWhite);
}

// Tapering from half width 2 to 8 over 40 pixels: circles of radius 3, 5
// and 7 at 1/6, 3/6 and 5/6 of the way. With a red pen and a green brush
// each circle's outline shows as a red ring inside the green band.
TEST(WideSegmentTo, TaperingSegmentsGetIntermediateCircles) {
  WideScreen screen;
  SetFillBrush(0, 10);  // sets the pen colour too: the pen follows
  SetDrawColorAndMode(plat::kRopCopy, 12);
  SetPenStyle(0, 0xFFFF, 1);
  const int sx = 200, sy = 300;
  WidePen.screenX = sx;
  WidePen.screenY = sy;
  WidePen.startWidth = 2;
  WidePen.endWidth = 8;
  WideSegmentTo(sx + 40, sy);
  constexpr uint32_t kGreen = 0x00FF00;
  // Circle centres sx + 7, sx + 20, sx + 33: their rings cross the axis at
  // the radius on either side.
  struct TRing {
    int centre, radius;
  } rings[] = {{7, 3}, {20, 5}, {33, 7}};
  for (const TRing& r : rings) {
    SCOPED_TRACE(r.radius);
    EXPECT_EQ(WideScreen::At(sx + r.centre, sy), kGreen);
    EXPECT_EQ(WideScreen::At(sx + r.centre - r.radius, sy), kRed);
    if (r.centre + r.radius < 32) {
      EXPECT_EQ(WideScreen::At(sx + r.centre + r.radius, sy), kRed);
    }
    EXPECT_EQ(WideScreen::At(sx + r.centre - r.radius + 1, sy), kGreen);
  }
  EXPECT_EQ(WideScreen::At(sx + 13, sy), kGreen) << "between the circles";
  EXPECT_EQ(WidePen.screenX, sx + 40);
  // The end cap of radius 8.
  EXPECT_EQ(WideScreen::At(sx + 48, sy), kRed);
  EXPECT_EQ(WideScreen::At(sx + 50, sy), kWhite);
}

// Equal widths, or widths one apart, draw no circles along the segment.
TEST(WideSegmentTo, EvenSegmentsHaveNoInnerCircles) {
  WideScreen screen;
  SetFillBrush(0, 10);
  SetDrawColorAndMode(plat::kRopCopy, 12);
  WidePen.screenX = 200;
  WidePen.screenY = 300;
  WidePen.startWidth = 5;
  WidePen.endWidth = 6;
  WideSegmentTo(240, 300);
  int red = 0;
  for (int x = 202; x <= 232; ++x) red += WideScreen::At(x, 300) == kRed;
  EXPECT_EQ(red, 0);
}

TEST(DrawFilledCircle, RadiusLimitsAndSmallPolygons) {
  WideScreen screen;
  SetDrawColorAndMode(plat::kRopCopy, 12);
  SetFillBrush(0, 12);
  WidePen.screenX = 300;
  WidePen.screenY = 300;
  DrawFilledCircle(0);
  DrawFilledCircle(-4);
  EXPECT_EQ(WideScreen::At(300, 300), kWhite) << "nothing for r <= 0";
  DrawFilledCircle(1);  // a diamond of four points: a plus of five pixels
  EXPECT_EQ(WideScreen::InkInRow(300, 290, 310), 3);
  EXPECT_EQ(WideScreen::InkInColumn(300, 290, 310), 3);
  EXPECT_EQ(WideScreen::At(301, 301), kWhite);
  // In xor mode on white: no pixel of the plus is drawn twice.
  WidePen.screenX = 400;
  SetDrawColorAndMode(plat::kRopXor, 9);
  DrawFilledCircle(1);
  SetRopCopy();
  EXPECT_EQ(WideScreen::InkInRow(300, 390, 410), 3);
  EXPECT_EQ(WideScreen::InkInColumn(400, 290, 310), 3);
  DrawFilledCircle(5000);  // limited to 1000: the whole screen, no overflow
  EXPECT_EQ(WideScreen::At(10, 10), kRed);
}

// The square of pixels within 40 of (x, y), the inked ones as 1 when
// inkOnly is set; Clear paints it white.
constexpr int kAround = 40;
void ClearAround(int x, int y) { FillColorRect(x - kAround, y - kAround, x + kAround, y + kAround, kWhite); }
std::vector<uint32_t> Around(int x, int y, bool inkOnly) {
  const plat::TFrameBuffer& fb = plat::WindowFrameBuffer();
  std::vector<uint32_t> pixels;
  pixels.reserve(size_t(2 * kAround + 1) * size_t(2 * kAround + 1));
  for (int row = y - kAround; row <= y + kAround; ++row)
    for (int column = x - kAround; column <= x + kAround; ++column) {
      const uint32_t pixel = fb.pixels[size_t(row) * size_t(fb.width) + size_t(column)] & 0xFFFFFF;
      pixels.push_back(inkOnly ? uint32_t(pixel != kWhite) : pixel);
    }
  return pixels;
}

// The bands and caps of a wide path are written straight into the frame
// buffer; they must be the pixels the general polygon drawing writes. Random
// small polygons (bands of four points, circles of up to 25, crossing
// shapes), partly outside the clip rectangle, from a moved viewport origin,
// with every pen and brush a wide path may meet, and some it never does.
TEST(FillSmallPolygon, WritesThePixelsOfDrawPolygon) {
  WideScreen screen;
  ASSERT_TRUE(plat::WindowFrameBuffer().width >= 700 && plat::WindowFrameBuffer().height >= 600);
  plat::TDc& dc = plat::WindowDc();
  const plat::TPen pens[] = {{plat::kPenSolid, 1, plat::Rgb(255, 0, 0)},
                             {plat::kPenSolid, 0, plat::Rgb(0, 0, 255)},
                             {plat::kPenNull, 1, 0},
                             {plat::kPenSolid, 1, 0x01000000u | 9},    // a palette entry
                             {plat::kPenSolid, 1, 0x01000000u | 300},  // no such entry
                             {plat::kPenDot, 1, 0},
                             {plat::kPenSolid, 3, plat::Rgb(0, 128, 0)}};
  const plat::TBrush brushes[] = {{plat::kBrushSolid, 0, plat::Rgb(255, 0, 0)},
                                  {plat::kBrushSolid, 0, plat::Rgb(179, 179, 255)},
                                  {plat::kBrushHollow, 0, 0},
                                  {plat::kBrushSolid, 0, 0x01000000u | 12},
                                  {plat::kBrushHatched, plat::kHatchCross, 0}};
  std::mt19937 rng(3);
  std::uniform_int_distribution<int> centreX(60, 640), centreY(60, 540), spread(1, 14), points(2, 32);
  for (int round = 0; round < 250; ++round) {
    SCOPED_TRACE(round);
    const int cx = centreX(rng), cy = centreY(rng), r = spread(rng);
    std::uniform_int_distribution<int> offset(-r, r);
    std::vector<plat::TPoint> shape(size_t(round % 3 == 0 ? 4 : points(rng)));
    for (plat::TPoint& p : shape) p = plat::TPoint{cx + offset(rng), cy + offset(rng)};
    if (round % 7 == 0) shape.back() = shape.front();  // closed as the circles are
    const plat::TPen& pen = pens[size_t(round) % std::size(pens)];
    const plat::TBrush& brush = brushes[size_t(round / 7) % std::size(brushes)];
    const plat::TPoint origin{round % 5 == 0 ? 7 : 0, round % 5 == 0 ? -4 : 0};
    std::vector<uint32_t> drawn[2];
    for (int road = 0; road < 2; ++road) {
      ClearAround(cx, cy);
      SetClipWindow(DrawingArea.x1, DrawingArea.y1, DrawingArea.x2 + 1, DrawingArea.y2 + 1);
      SetRopCopy();
      plat::DcSetPen(dc, pen);
      plat::DcSetBrush(dc, brush);
      plat::DcSetViewportOrigin(dc, origin.x, origin.y);
      if (road == 0) DrawPolygon(int(shape.size()), shape.data());
      else FillSmallPolygon(shape.data(), int(shape.size()));
      plat::DcSetViewportOrigin(dc, 0, 0);
      ClipToClientArea();
      drawn[road] = Around(cx, cy, false);
    }
    ASSERT_TRUE(drawn[0] == drawn[1]) << shape.size() << " points about (" << cx << ", " << cy << ")";
  }
}

// In copy mode with pen and brush alike a segment is copied from a mask of
// its kind. Its pixels must be those its band, taper circles and cap leave
// when drawn one by one (a brush of another colour keeps them apart), also
// cut by the window's edge, and the context's position must end where the
// shapes leave it.
TEST(WideSegmentTo, CopiedSegmentsCoverThePixelsOfTheirShapes) {
  WideScreen screen;
  ASSERT_TRUE(plat::WindowFrameBuffer().width >= 700 && plat::WindowFrameBuffer().height >= 600);
  plat::TDc& dc = plat::WindowDc();
  std::mt19937 rng(8);
  std::uniform_int_distribution<int> startX(90, 610), startY(90, 510), offset(-17, 17), width(0, 9);
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    const int sx = startX(rng), sy = startY(rng), x = sx + offset(rng), y = sy + offset(rng);
    const int ws = width(rng), we = round % 4 == 0 ? ws : width(rng);
    std::vector<uint32_t> drawn[2];
    plat::TPoint current[2];
    int stylePos[2] = {0, 0};
    for (int road = 0; road < 2; ++road) {
      ClearAround(sx, sy);
      SetClipWindow(DrawingArea.x1, DrawingArea.y1, DrawingArea.x2 + 1, DrawingArea.y2 + 1);
      SetFillBrush(0, road == 0 ? 12 : 9);
      SetDrawColorAndMode(plat::kRopCopy, 12);
      MoveToScreenPoint(3, 4);
      WidePen.screenX = int16_t(sx);
      WidePen.screenY = int16_t(sy);
      WidePen.startWidth = int16_t(ws);
      WidePen.endWidth = int16_t(we);
      WideSegmentTo(x, y);
      EXPECT_EQ(WidePen.screenX, x);
      EXPECT_EQ(WidePen.screenY, y);
      current[road] = dc.current;
      stylePos[road] = dc.stylePos;
      ClipToClientArea();
      drawn[road] = Around(sx, sy, true);
    }
    ASSERT_TRUE(drawn[0] == drawn[1]) << "(" << sx << ", " << sy << ") to (" << x << ", " << y << "), widths " << ws
                                      << " " << we;
    EXPECT_EQ(current[0].x, current[1].x);
    EXPECT_EQ(current[0].y, current[1].y);
    EXPECT_EQ(stylePos[0], stylePos[1]);
  }
}

// Strokes of half width 0 are one-pixel lines: a whole path drawn at once
// sets the pixels, and leaves the pen position and pattern phase, of its
// segments drawn one at a time. The path runs in and out of the view and
// the clip box, stands still at times (a one-pixel line left of the point)
// and has a contour longer than the polylines it is handed over in.
TEST(DrawRecordsWide, HalfWidthZeroDrawsTheSegmentsOneByOne) {
  WideScreen screen;
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> step(-0.8, 0.8), anywhere(-30, 80);
  TRecs records;
  double x = 25, y = 25;
  for (int i = 0; i < 20000; ++i) {
    if (i == 0 || (i > 9000 && i % 300 == 0)) {
      records.push_back(Rec(kRecContourStart, x = anywhere(rng), y = anywhere(rng)));
    } else if (i % 157 == 0) {
      records.push_back(Rec(kRecLinePoint, x = anywhere(rng), y = anywhere(rng)));
    } else if (i % 61 == 0) {
      records.push_back(records.back().type == kRecContourStart ? Rec(kRecLinePoint, x, y) : records.back());
    } else {
      x = std::clamp(x + step(rng), -30.0, 80.0);
      y = std::clamp(y + step(rng), -30.0, 80.0);
      records.push_back(Rec(i % 13 == 0 ? kRec3DPoint : kRecLinePoint, x, y, -1));
    }
  }
  // It ends standing still inside the view.
  records.push_back(Rec(kRecLinePoint, 20, 20));
  records.push_back(Rec(kRecLinePoint, 20, 20));
  const plat::TDc& dc = plat::WindowDc();
  DrawRecordsWide(records.data(), records.size(), 12, true, 0.04f);
  const std::vector<uint32_t> whole = uitest::TScreen::Pixels();
  const plat::TPoint current = dc.current;
  const int stylePos = dc.stylePos;
  int inked = 0;
  for (const uint32_t pixel : whole) inked += (pixel & 0xFFFFFF) == kRed;
  EXPECT_GT(inked, 5000);
  FillColorRect(0, 0, MaxX, MaxY, plat::Rgb(255, 255, 255));
  TVectorRecord pen = Rec(kRecContourStart, 0, 0);
  for (const TVectorRecord& r : records) {
    if (r.type != kRecContourStart) DrawWideSegmentPx(pen.x, pen.y, r.x, r.y, 0, 12);
    pen = r;
  }
  EXPECT_TRUE(uitest::TScreen::Pixels() == whole);
  EXPECT_EQ(dc.current.x, current.x);
  EXPECT_EQ(dc.current.y, current.y);
  EXPECT_EQ(dc.stylePos, stylePos);
}

// A run at half width 0 leaves the pens where a run of one pixel leaves
// them: the world pen on the last record that moved it, the segment's end on
// the last line point, the screen point where the last segment ended (at
// the clip box when it was cut there), whatever the records after it.
TEST(DrawRecordsWide, HalfWidthZeroLeavesThePensOfAWiderRun) {
  WideScreen screen;
  struct TCase {
    const char* what;
    TRecs records;
  };
  const TCase cases[] = {
      {"ends on a line point", {Rec(kRecContourStart, 5, 5), Rec(kRecLinePoint, 20, 30), Rec(kRecLinePoint, 21, 30)}},
      {"a start after the last line",
       {Rec(kRecContourStart, 5, 5), Rec(kRecLinePoint, 20, 30), Rec(kRecContourStart, 40, 12)}},
      {"other records after the last line",
       {Rec(kRecContourStart, 5, 5), Rec(kRecLinePoint, 20, 30), Rec(kRecToolColour, 3, 3, 255), Rec(9, 7, 7)}},
      {"ends beyond the clip box", {Rec(kRecContourStart, 5, 5), Rec(kRecLinePoint, 20, 30), Rec(kRecLinePoint, 300, 30)}},
      {"comes back from beyond the box",
       {Rec(kRecContourStart, -200, 10), Rec(kRecLinePoint, 300, 40), Rec(kRecLinePoint, 30, 20)}},
      {"wholly beyond the box", {Rec(kRecContourStart, 200, 200), Rec(kRecLinePoint, 300, 250)}},
      {"only starts", {Rec(kRecContourStart, 3, 4), Rec(kRecContourStart, 33, 44)}},
  };
  for (const TCase& c : cases) {
    struct TPens {
      float worldX, worldY, targetX, targetY;
      int screenX, screenY;
    } pens[2];
    const float halfWidths[2] = {0.04f, 0.1f};  // 0 and 1 pixel
    for (int k = 0; k < 2; ++k) {
      WidePen.targetX = WidePen.targetY = -7;
      DrawRecordsWide(c.records.data(), c.records.size(), 12, true, halfWidths[k]);
      pens[k] = TPens{WorldPenX, WorldPenY, WidePen.targetX, WidePen.targetY, WidePen.screenX, WidePen.screenY};
    }
    EXPECT_EQ(pens[0].worldX, pens[1].worldX) << c.what;
    EXPECT_EQ(pens[0].worldY, pens[1].worldY) << c.what;
    EXPECT_EQ(pens[0].targetX, pens[1].targetX) << c.what;
    EXPECT_EQ(pens[0].targetY, pens[1].targetY) << c.what;
    EXPECT_EQ(pens[0].screenX, pens[1].screenX) << c.what;
    EXPECT_EQ(pens[0].screenY, pens[1].screenY) << c.what;
  }
}

// In copy mode the radius-1 plus is drawn as a row and a column; it leaves
// the same pixels and the same pen position and pattern phase as the three
// lines that never touch a pixel twice.
TEST(DrawFilledCircle, RadiusOneInCopyModeLeavesTheContextAsThreeLines) {
  WideScreen screen;
  SetDrawColorAndMode(plat::kRopCopy, 12);
  DrawScreenLine(199, 200, 202, 200);
  DrawScreenLine(200, 199, 200, 200);
  DrawScreenLine(200, 201, 200, 202);
  const plat::TDc& dc = plat::WindowDc();
  const plat::TPoint current = dc.current;
  const int stylePos = dc.stylePos;
  const std::vector<uint32_t> lines = uitest::TScreen::Pixels();
  FillColorRect(0, 0, MaxX, MaxY, plat::Rgb(255, 255, 255));
  SetDrawColorAndMode(plat::kRopCopy, 12);
  WidePen.screenX = 200;
  WidePen.screenY = 200;
  DrawFilledCircle(1);
  EXPECT_EQ(uitest::TScreen::Pixels(), lines);
  EXPECT_EQ(dc.current.x, current.x);
  EXPECT_EQ(dc.current.y, current.y);
  EXPECT_EQ(dc.stylePos, stylePos);
}

// A segment that starts far left of the view is cut at the clip box (100
// pixels outside the view) with a cap there, and the band reaches the
// graphic window's edge; nothing is drawn outside the window.
TEST(DrawVectorFileWide, ASegmentFromOutsideHasItsStartAtTheWindowEdge) {
  WideScreen screen;
  screen.Write("WIDE.LG1", {Rec(kRecContourStart, -500, 20), Rec(kRecLinePoint, 10, 20), Rec(kRecContourStart, -80, 5),
                            Rec(kRecLinePoint, -60, 5)});
  DrawVectorFileWide("WIDE.LG1", 12, true, 1.0f);
  const int y = WideScreen::Y(20);
  EXPECT_EQ(WideScreen::At(DrawingArea.x1, y), kRed);
  EXPECT_EQ(WideScreen::At(DrawingArea.x1, y - 9), kRed);
  EXPECT_EQ(WideScreen::At(DrawingArea.x1 - 1, y), kWhite) << "clipped to the graphic window";
  EXPECT_EQ(WideScreen::InkInRow(WideScreen::Y(5), 0, MaxX), 0) << "wholly outside: not drawn";
}

TEST(DrawVectorFileWide, AMissingFileDrawsNothingAndAsksNothing) {
  WideScreen screen;
  const std::vector<uint32_t> before = uitest::TScreen::Pixels();
  DrawVectorFileWide("MISSING.LG1", 12, true, 2.0f);
  EXPECT_EQ(uitest::TScreen::Pixels(), before);
  EXPECT_EQ(screen.ReadFile("transcript.txt").find("msgbox|"), std::string::npos);
}

TEST(ClipWideSegment, CutsTheStartAtTheBoxAndCarriesItsWidth) {
  WideScreen screen;
  WidePen.clipXMin = 0;
  WidePen.clipXMax = 100;
  WidePen.clipYMin = 0;
  WidePen.clipYMax = 100;
  struct TCase {
    double x1, y1, x2, y2;
    bool kept, startCut;
    double cx1, cy1, cx2, cy2;
    int startWidth;
  } cases[] = {
      {10, 10, 90, 90, true, false, 10, 10, 90, 90, 0},
      {-100, 50, 100, 50, true, true, 0, 50, 100, 50, 5},   // half way: width 0 -> 10 gives 5
      {50, -50, 50, 150, true, true, 50, 0, 50, 100, 2},    // a quarter of the way: 2.5, halves to even
      {-10, 10, -5, 90, false, false, 0, 0, 0, 0, 0},       // both left of the box
      {20, 120, 90, 150, false, false, 0, 0, 0, 0, 0},      // both above
      {-50, 60, 60, -50, true, true, 0, 10, 10, 0, 0},      // both ends cut
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2);
    double x1 = c.x1, y1 = c.y1, x2 = c.x2, y2 = c.y2;
    WidePen.startWidth = 0;
    WidePen.endWidth = 10;
    WideStartClipped = 0;
    ASSERT_EQ(ClipWideSegment(x1, y1, x2, y2), c.kept);
    if (!c.kept) continue;
    EXPECT_EQ(WideStartClipped != 0, c.startCut);
    EXPECT_NEAR(x1, c.cx1, 1e-9);
    EXPECT_NEAR(y1, c.cy1, 1e-9);
    EXPECT_NEAR(x2, c.cx2, 1e-9);
    EXPECT_NEAR(y2, c.cy2, 1e-9);
    if (c.startCut && c.startWidth > 0) {
      EXPECT_EQ(WidePen.startWidth, c.startWidth);
    }
  }
}

// In dots mode a 3D point at a depth where the tool is 0.03 mm wide (0.3
// pixels) is one pixel of RGB (179, 179, 255).
TEST(DrawBufferWithToolWidth, SubPixelWidthsAreShadedDots) {
  struct TCase {
    float tipRadius;
    uint32_t rgb;
  } cases[] = {{0.03f, 0xB3B3FF}, {0.0f, 0xFFFFFF}, {0.01f, 0xE6E6FF}, {0.045f, 0x9999FF}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.tipRadius);
    WideScreen screen;
    FillColorRect(0, 0, MaxX, MaxY, plat::Rgb(0, 0, 0));
    PointDisplayOn = 1;
    TToolRecord tool = DefaultPreviewTool();
    tool.tipRadius = c.tipRadius;
    tool.shankRadius = 2;
    const TRecs path = {Rec(kRecContourStart, 10, 10), Rec(kRec3DPoint, 20, 20, 1)};
    DrawBufferWithToolWidth(path.data(), int32_t(path.size()), 0, plat::kRopCopy, tool, 12);
    EXPECT_EQ(WideScreen::At(WideScreen::X(20), WideScreen::Y(20)), c.rgb);
    EXPECT_EQ(WideScreen::At(WideScreen::X(15), WideScreen::Y(15)), 0u) << "only the point, no line";
  }
}

// Widths are kept per depth while the tool stays; after a tool record a
// point 1 mm above the work is drawn with the new tool, as any other depth
// above the work is (the tool at depth 0).
TEST(DrawBufferWithToolWidth, ADepthAboveTheWorkAfterAToolChangeTakesTheNewTool) {
  auto draw = [](float z) {
    WideScreen screen;
    TToolRecord tool = DefaultPreviewTool();
    tool.tipRadius = 0.5f;  // 5 px each side
    tool.shankRadius = 3;
    const TRecs path = {Rec(kRecContourStart, 10, 20), Rec(kRec3DPoint, 20, 20, 0), Rec(kRecTool1, 3, 1.5, 0),
                        Rec(kRec3DPoint, 30, 20, z)};
    DrawBufferWithToolWidth(path.data(), int32_t(path.size()), 0, plat::kRopCopy, tool, 12);
    // The end cap has the new tip's radius of 15 px.
    EXPECT_EQ(WideScreen::At(WideScreen::X(30) + 14, WideScreen::Y(20)), kRed) << z;
    EXPECT_EQ(WideScreen::At(WideScreen::X(30) + 17, WideScreen::Y(20)), kWhite) << z;
    return uitest::TScreen::Pixels();
  };
  EXPECT_EQ(draw(-1.0f), draw(-0.5f));
}

// Tool records in the file set the width; with flags bit 5 they are ignored.
TEST(DrawBufferWithToolWidth, Bit5IgnoresTheFilesTools) {
  const TRecs path = {Rec(kRecTool1, 3, 1.5, 0), Rec(kRecToolFeed, 100, 2, 5), Rec(kRecContourStart, 10, 20),
                      Rec(kRecLinePoint, 30, 20)};
  struct TCase {
    uint8_t flags;
    int low, high;
  } cases[] = {{0, 30, 31}, {32, 2, 3}};  // tip radius 1.5 mm: 15 px each side; default 0.1 mm: 1 px
  for (const TCase& c : cases) {
    SCOPED_TRACE(int(c.flags));
    WideScreen screen;
    DrawBufferWithToolWidth(path.data(), int32_t(path.size()), c.flags, plat::kRopCopy, DefaultPreviewTool(), 12);
    const int y = WideScreen::Y(20);
    const int band = WideScreen::InkInColumn(WideScreen::X(20), y - 40, y + 40);
    EXPECT_GE(band, c.low);
    EXPECT_LE(band, c.high);
  }
}

// A path file previewed with the tool of the current layer from the tool
// table (flags bit 4); a missing file draws nothing.
TEST(PreviewToolWidth, UsesTheLayersToolAndSkipsMissingFiles) {
  WideScreen screen;
  viewtest::TDefaultParamImage params;
  const std::vector<uint32_t> before = uitest::TScreen::Pixels();
  PreviewToolWidth("MISSING.TMP", 16, 12);
  EXPECT_EQ(uitest::TScreen::Pixels(), before);

  TToolRecord tools[2];
  GetParamBlock(15, tools, sizeof tools);
  CurrentLayer = 1;
  tools[1].tipRadius = 1.0f;
  tools[1].angle = 0;
  tools[1].ballRadius = 0;
  tools[1].shankRadius = 3.0f;
  PutParamBlock(15, tools, sizeof tools);
  screen.Write("PATH.TMP", {Rec(kRecContourStart, 10, 20), Rec(kRecLinePoint, 30, 20)});
  PreviewToolWidth("PATH.TMP", 16, 12);
  CurrentLayer = 0;
  const int y = WideScreen::Y(20);
  const int band = WideScreen::InkInColumn(WideScreen::X(20), y - 40, y + 40);
  EXPECT_GE(band, 20);
  EXPECT_LE(band, 21);
}

TEST(FillWorldExtentXor, FillsOnlyAnExtentInsideTheView) {
  WideScreen screen;
  FillWorldExtentXor(viewtest::Extent(10, 10, 20, 15), 12);
  EXPECT_NE(WideScreen::At(WideScreen::X(15), WideScreen::Y(12)), kWhite);
  EXPECT_EQ(WideScreen::InkInRow(WideScreen::Y(12), 0, MaxX), 101);
  FillWorldExtentXor(viewtest::Extent(10, 10, 20, 15), 12);
  EXPECT_EQ(WideScreen::At(WideScreen::X(15), WideScreen::Y(12)), kWhite) << "xor twice restores";
  FillWorldExtentXor(viewtest::Extent(-1, 10, 20, 15), 12);
  EXPECT_EQ(WideScreen::InkInRow(WideScreen::Y(12), 0, MaxX), 0) << "partly outside: nothing";
}

}  // namespace

}  // namespace wide_lines_test

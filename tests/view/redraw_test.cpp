// Redraw entry points and zoom steps: the extents they fit and what the
// painter draws by view kind.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <vector>

#include "frame/file_helpers.h"
#include "frame/main_window.h"
#include "model/vector_store.h"
#include "support/arc_sampler_settings.h"
#include "view/extents.h"
#include "view/view_screen.h"

namespace redraw_test {

using namespace viewtest;

namespace {

class Redraw : public LayerFilesScreenTest {};

TEST_F(Redraw, ZoomToAllPicksTheExtentByViewKind) {
  struct TCase { uint8_t kind; float x1, y1, x2, y2; };
  const TCase cases[] = {
      {0, 10, 20, 40, 30},        // drawing layers
      {1, 0, 0, 7, 8},            // the file, head trusted
      {21, 100, 100, 120, 130},   // the file scanned
      {3, -50, -60, -20, -30},    // tool layers
      {2, 0, 0, 100, 75},         // layers with the layout area
      {23, 0, 0, 100, 75},        // the layout area
  };
  for (const TCase& c : cases) {
    ViewSetFlag = 1;
    ZoomToAll("JOB.TMP", c.kind);
    ExpectViewExtent(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(ViewKind, c.kind & 127);
  }
}

TEST_F(Redraw, ZoomToAllWithAnEmptyStoreDrawsNothing) {
  ViewSetFlag = 1;
  FitViewToExtent(Extent(1, 2, 3, 4));
  ViewKind = 99;
  ZoomToAll("", 13);
  ExpectViewExtent(1, 2, 3, 4);
  EXPECT_EQ(ViewKind, 99) << "the painter did not run";
  WriteRecordFile(kVectorStoreName, {Rec(kRecContourStart, 5, 6), Rec(kRecLinePoint, 9, 16)});
  StoreHoldsData = true;
  ZoomToAll("", 13);
  ExpectViewExtent(5, 6, 9, 16);
}

TEST_F(Redraw, ZoomOutShowsThreeTimesTheRange) {
  ViewSetFlag = 1;
  WorldXMin = 0, WorldXMax = 100, WorldYMin = 10, WorldYMax = 90;
  ZoomOutAroundCentre("", 0);
  ExpectViewExtent(-100, -70, 200, 170);
}

TEST_F(Redraw, ZoomLevelsAroundTheLayoutCentre) {
  LayoutArea = Extent(0, 0, 300, 200);
  ViewSetFlag = 1;
  ZoomToLayoutLevel("", 0, 8);  // 250 %
  ExpectViewExtent(90, 60, 210, 140);
  ZoomToLayoutLevel("", 0, 3);  // 10 %
  ExpectViewExtent(-1350, -900, 1650, 1100);
}

TEST_F(Redraw, WithoutAViewRedrawsStartFromTheLayoutArea) {
  ViewSetFlag = 0;
  RedrawCurrentView(0);
  ExpectViewExtent(0, 0, 100, 75);
  EXPECT_EQ(ViewSetFlag, 1);
  EXPECT_EQ(ViewKind, 0);
  // Layer 0 is drawn in its colour on the filled layout area.
  int16_t sx, sy;
  WorldToScreen(25, 25, sx, sy);
  EXPECT_EQ(CountPixels(sx - 1, sy - 1, sx + 1, sy + 1, ColourOf(8)) > 0, true);
}

TEST_F(Redraw, DrawModeBitZeroShowsToolLayers) {
  ViewSetFlag = 1;
  FitViewToExtent(Extent(-60, -60, 50, 40));
  uint8_t block7[107] = {};
  block7[54] = 1;  // tool layer 0 on
  PutParamBlock(7, block7, sizeof block7);  // no image in tests: nothing stored
  PaintView("", 0, 129);
  int16_t sx, sy;
  WorldToScreen(25, 25, sx, sy);
  EXPECT_EQ(CountPixels(sx - 2, sy - 2, sx + 2, sy + 2, ColourOf(8)), 0) << "the drawing layers are not drawn";
  EXPECT_EQ(ViewKind, 0);
}

TEST_F(Redraw, PathDirectionsFollowArcsAndCurves) {
  const TArcSamplerSettings sampling(20, kStartArcPointsPerRadian, 80.0f);
  const float pi = float(std::acos(-1.0));
  // Half circles from (10, 0) over the top to (-10, 0), and a whole circle.
  struct TCase {
    const char* what;
    std::vector<TVectorRecord> records;
    float endX;
  };
  const TCase cases[] = {
      {"arc by its centre", {Rec(kRecContourStart, 10, 0), Rec(kRecArcCentre, 0, 0, 1), Rec(kRecLinePoint, -10, 0)}, -10},
      {"arc from the point", {Rec(kRecContourStart, 10, 0), Rec(kRecArc, 10, 0, pi)}, -10},
      {"record-form circle",
       {Rec(kRecContourStart, 10, 0), Rec(kRecEllipseRadii, 10, 10, -1), Rec(kRecEllipticArc, 0, 2 * pi),
        Rec(kRecLinePoint, 10, 0)},
       10},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    FitViewToExtent(Extent(-12, -12, 12, 12));
    FillColorRect(0, 0, MaxX, MaxY, plat::Rgb(255, 255, 255));
    WriteRecordFile("ARCS.TMP", c.records);
    ShowPathDirections("ARCS.TMP", false);
    int16_t x1, y1, x2, y2;
    WorldToScreen(-7, 12, x1, y1);
    WorldToScreen(7, 6, x2, y2);
    EXPECT_GT(CountPixels(x1, y1, x2, y2, ColourOf(13)), 0) << "arrows along the top of the arc";
    int16_t ex, ey;
    WorldToScreen(c.endX, 0, ex, ey);
    EXPECT_GT(CountPixels(ex - 4, ey - 4, ex + 4, ey + 4, ColourOf(4)), 0) << "the end mark where the arc ends";
    // The squares of point editing mark the records' points, not the arc's.
    FillColorRect(0, 0, MaxX, MaxY, plat::Rgb(255, 255, 255));
    ShowPathDirections("ARCS.TMP", true);
    EXPECT_EQ(CountPixels(x1, y1, x2, y2, ColourOf(13)), 0) << "no square on the arc";
  }
}

// A contour that begins with the other start record (27, as 3D imports
// write it) ends the one before: that one's end is marked, and the new
// start gets its square.
TEST_F(Redraw, PathDirectionsMarkContoursOfEitherStart) {
  FitViewToExtent(Extent(-12, -12, 12, 12));
  FillColorRect(0, 0, MaxX, MaxY, plat::Rgb(255, 255, 255));
  WriteRecordFile("TWO.TMP", {Rec(kRecContourStart, -10, -10), Rec(kRecLinePoint, -2, -10),
                              Rec(kRecAltContourStart, 2, 5), Rec(kRecLinePoint, 10, 5)});
  ShowPathDirections("TWO.TMP", false);
  int16_t ex, ey, sx, sy;
  WorldToScreen(-2, -10, ex, ey);
  WorldToScreen(2, 5, sx, sy);
  EXPECT_GT(CountPixels(ex - 4, ey - 4, ex + 4, ey + 4, ColourOf(4)), 0) << "the first contour's end";
  EXPECT_GT(CountPixels(sx - 4, sy - 4, sx + 4, sy + 4, ColourOf(2)), 0) << "the second contour's start";
}

TEST_F(Redraw, BackgroundKindsNeedTheirFiles) {
  DisplayFlags = 4;  // raster on
  std::ofstream(plat::HostPathOf("Scan0.TMP"), std::ios::binary).write("\0\0\0\0", 4);
  uint8_t kind = 35;
  ApplyBackgroundKind(kind);
  EXPECT_EQ(kind, 3) << "a raster of 4 bytes is ignored";
  EXPECT_EQ(BackgroundShown, 0);
  std::ofstream(plat::HostPathOf("Scan0.TMP"), std::ios::binary).write("\0\0\0\0\0\0\0\0", 8);
  kind = 3;
  ApplyBackgroundKind(kind);
  EXPECT_EQ(kind, 12);
  EXPECT_EQ(BackgroundShown, 132);
  DisplayFlags = 0;
}

}  // namespace

}  // namespace redraw_test

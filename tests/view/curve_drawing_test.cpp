// Curve records in the view: record-form circles and arcs, Bezier segments
// and curves through points drawn as their curves by DrawVectorFile (both
// roads) and record by record, the very pixels of their conversion to line
// points; hostile curve records; and extents that hold the sampled curves.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "frame/param_file.h"
#include "view/curves_to_lines.h"
#include "view/extents.h"
#include "model/curve_records.h"
#include "view/screen_scheme.h"
#include "view/view_screen.h"
#include "support/arc_sampler_settings.h"

namespace curve_drawing_test {

using namespace viewtest;

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Circle about (50, 40), radius 10, as the constructions write it; an arc
// (13) of radius 5 from (30, 20) over the top to (20, 20); a Bezier segment
// from (60, 10) to (80, 10) bowing up; a curve through (20, 55) and (30, 50)
// leaving (10, 50) towards the first 17 point.
std::vector<TVectorRecord> CurveFile() {
  return {Rec(kRecContourStart, 60, 40),   Rec(kRecEllipseRadii, 10, 10, -1), Rec(kRecEllipticArc, 0, 2 * kPi, 0),
          Rec(kRecLinePoint, 60, 40),      Rec(kRecContourStart, 30, 20),     Rec(kRecArc, 5, 0, kPi),
          Rec(kRecLinePoint, 20, 20),      Rec(kRecContourStart, 60, 10),     Rec(kRecBezierControl1, 65, 20),
          Rec(kRecBezierControl2, 75, 20), Rec(kRecBezierEnd, 80, 10),        Rec(kRecContourStart, 10, 50),
          Rec(kRecSplineStartEnd, 15, 60), Rec(kRecSplinePoint, 20, 55),      Rec(kRecSplinePoint, 30, 50),
          Rec(kRecSplineStartEnd, 35, 45)};
}

class CurveDrawing : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(screen_.Entered());
    savedCurvePoints_ = CurvePointCount;
    CurvePointCount = 16;
    arcs_.Set(20, kStartArcPointsPerRadian, 80.0f);
    FitViewToExtent(Extent(0, 0, 100, 75));
  }
  void TearDown() override {
    CurvePointCount = savedCurvePoints_;
    arcs_.Restore();
  }
  static void Clear() { FillColorRect(0, 0, MaxX, MaxY, plat::Rgb(255, 255, 255)); }
  // Pixels of colour 12 in the 3 x 3 pixels round the world point.
  static int LitNear(float x, float y) {
    int16_t sx, sy;
    WorldToScreen(x, y, sx, sy);
    return CountPixels(sx - 1, sy - 1, sx + 1, sy + 1, ColourOf(12));
  }
  static int LitInGraphicWindow() {
    return CountPixels(DrawingArea.x1, DrawingArea.y1, DrawingArea.x2, DrawingArea.y2, ColourOf(12));
  }
  static void DrawRecordByRecord(const std::vector<TVectorRecord>& records) {
    SetDrawColorAndMode(plat::kRopCopy, 12);
    MoveToWorldPoint(0, 0);
    for (const TVectorRecord& r : records) DrawVectorRecord(r);
    FlushDashedContour();
  }
  TViewScreen screen_;
  uint8_t savedCurvePoints_ = 0;
  TArcSamplerSettings arcs_;
};

// The three ways of drawing a file: the fast road, the clipping road, record
// by record.
enum TDrawWay { kFastRoad, kClippingRoad, kRecordByRecord };

void DrawBy(TDrawWay way, const std::string& name, const std::vector<TVectorRecord>& records) {
  FastDrawLimit = way == kFastRoad ? 30000 : 0;
  if (way == kRecordByRecord) {
    SetDrawColorAndMode(plat::kRopCopy, 12);
    MoveToWorldPoint(0, 0);
    for (const TVectorRecord& r : records) DrawVectorRecord(r);
    FlushDashedContour();
  } else {
    DrawVectorFile(name, plat::kRopCopy, 12, 0);
  }
  FastDrawLimit = 30000;
}

TEST_F(CurveDrawing, CurvesLightTheirPixelsAndNoneAtTheStraySpots) {
  const std::vector<TVectorRecord> file = CurveFile();
  WriteRecordFile("CURVES.TMP", file);
  for (TDrawWay way : {kFastRoad, kClippingRoad, kRecordByRecord}) {
    SCOPED_TRACE(way);
    Clear();
    DrawBy(way, "CURVES.TMP", file);
    // The circle all round, its left half too; not its centre.
    EXPECT_GT(LitNear(40, 40), 0) << "left of the circle";
    EXPECT_GT(LitNear(50, 50), 0);
    EXPECT_GT(LitNear(50, 30), 0);
    EXPECT_GT(LitNear(50 + 10 * std::cos(2.0f), 40 + 10 * std::sin(2.0f)), 0);
    EXPECT_EQ(LitNear(50, 40), 0);
    // The arc over its top; nothing on the old stray line from (radius,
    // start angle) = (5, 0) to the arc's end point.
    EXPECT_GT(LitNear(25, 25), 0);
    EXPECT_GT(LitNear(25 - 5 * std::sqrt(0.5f), 20 + 5 * std::sqrt(0.5f)), 0);
    EXPECT_EQ(LitNear(5, 0), 0);
    EXPECT_EQ(LitNear(12.5f, 10), 0);
    EXPECT_EQ(LitNear(25, 15), 0) << "the arc runs over the top, not below";
    // The Bezier's middle (t = 1/2) lies at (70, 17.5); its chord stays dark.
    EXPECT_GT(LitNear(70, 17.5f), 0);
    EXPECT_EQ(LitNear(70, 10), 0);
    // The curve runs through both 18 points, never through the 17 points.
    EXPECT_GT(LitNear(20, 55), 0);
    EXPECT_GT(LitNear(30, 50), 0);
    EXPECT_EQ(LitNear(15, 60), 0);
    EXPECT_EQ(LitNear(35, 45), 0);
  }
}

TEST_F(CurveDrawing, EveryWayDrawsThePixelsOfTheConvertedFile) {
  const std::vector<TVectorRecord> file = CurveFile();
  WriteRecordFile("CURVES.TMP", file);
  ASSERT_GT(ConvertCurvesToLines("CURVES.TMP", "LINES.TMP", 12, 0), 0);
  Clear();
  DrawVectorFile("LINES.TMP", plat::kRopCopy, 12, 0);
  const std::vector<uint32_t> converted = plat::WindowFrameBuffer().pixels;
  for (TDrawWay way : {kFastRoad, kClippingRoad, kRecordByRecord}) {
    Clear();
    DrawBy(way, "CURVES.TMP", file);
    EXPECT_EQ(converted, plat::WindowFrameBuffer().pixels) << "way " << way;
  }
}

TEST_F(CurveDrawing, OldArcEndRecordAfterAnArcIsSkipped) {
  // An arc followed by a type-0 record far off: nothing runs to it.
  const std::vector<TVectorRecord> file = {Rec(kRecContourStart, 30, 20), Rec(kRecArc, 5, 0, kPi),
                                           Rec(kRecEmpty, 90, 70), Rec(kRecLinePoint, 20, 10)};
  WriteRecordFile("OLDARC.TMP", file);
  for (TDrawWay way : {kFastRoad, kClippingRoad, kRecordByRecord}) {
    SCOPED_TRACE(way);
    Clear();
    DrawBy(way, "OLDARC.TMP", file);
    EXPECT_GT(LitNear(25, 25), 0);
    EXPECT_GT(LitNear(20, 15), 0) << "the line from the arc's end on";
    EXPECT_EQ(LitNear(55, 45), 0);
    EXPECT_EQ(LitNear(90, 70), 0);
  }
}

TEST_F(CurveDrawing, AnArcAboutItsCentreIsDrawnAlongTheArc) {
  // A layer or path layer may hold arcs about a centre (19 and the point that
  // ends the arc): drawn as the machine cuts them, not as their chord.
  const std::vector<TVectorRecord> file = {Rec(kRecContourStart, 20, 10), Rec(kRecLinePoint, 40, 10),
                                           Rec(kRecArcCentre, 40, 20, 1), Rec(kRecLinePoint, 40, 30),
                                           Rec(kRecLinePoint, 20, 30)};
  WriteRecordFile("CENTRE.TMP", file);
  for (TDrawWay way : {kFastRoad, kClippingRoad}) {
    SCOPED_TRACE(way);
    Clear();
    DrawBy(way, "CENTRE.TMP", file);
    EXPECT_GT(LitNear(50, 20), 0) << "the arc's middle";
    EXPECT_GT(LitNear(40 + 10 * std::sqrt(0.5f), 20 - 10 * std::sqrt(0.5f)), 0);
    EXPECT_EQ(LitNear(40, 20), 0) << "the chord's middle";
    EXPECT_EQ(LitNear(30, 20), 0) << "nothing runs to the other side";
    EXPECT_GT(LitNear(30, 30), 0) << "the line after the arc";
  }
}

TEST_F(CurveDrawing, CurvesFollowPlainLinesOnTheFastRoadWithTheirColours) {
  // A layer record and lines before the first curve: the hand-over from the
  // fast road keeps the pen, its colour and the lines drawn so far.
  HighestLayer = 3;
  const std::vector<TVectorRecord> file = {Rec(kRecLayer, 1, 0),       Rec(kRecContourStart, 10, 10),
                                           Rec(kRecLinePoint, 30, 10), Rec(kRecArc, 5, -kPi / 2, kPi),
                                           Rec(kRecLinePoint, 10, 20), Rec(kRecContourStart, 60, 60),
                                           Rec(kRecLinePoint, 90, 60)};
  WriteRecordFile("MIXED.TMP", file);
  Clear();
  DrawVectorFile("MIXED.TMP", plat::kRopCopy, 12, 0);
  const uint32_t layerColour = ColourOf(MapLayerToColorIndex(1));
  int16_t sx, sy;
  for (const auto& [x, y] : {std::pair{20.0f, 10.0f}, {35.0f, 15.0f}, {20.0f, 20.0f}, {75.0f, 60.0f}}) {
    WorldToScreen(x, y, sx, sy);
    EXPECT_GT(CountPixels(sx - 1, sy - 1, sx + 1, sy + 1, layerColour), 0) << x << ", " << y;
  }
  EXPECT_EQ(LitInGraphicWindow(), 0) << "everything in the layer's colour";
}

TEST_F(CurveDrawing, DashedContourStaysDashedThroughItsArc) {
  // Along the arc's right part the dotted overlay paints some of the pixels
  // the solid contour lights.
  auto litOnArc = [&](TDrawWay way, float startZ) {
    const std::vector<TVectorRecord> file = {Rec(kRecContourStart, 20, 40, startZ), Rec(kRecLinePoint, 60, 40),
                                             Rec(kRecArc, 15, -kPi / 2, kPi), Rec(kRecLinePoint, 20, 70)};
    WriteRecordFile("DASHED.TMP", file);
    Clear();
    DrawBy(way, "DASHED.TMP", file);
    int16_t sx1, sy1, sx2, sy2;
    WorldToScreen(73, 62, sx1, sy1);
    WorldToScreen(76, 48, sx2, sy2);
    return CountPixels(sx1, sy1, sx2, sy2, ColourOf(12));
  };
  for (TDrawWay way : {kFastRoad, kClippingRoad, kRecordByRecord}) {
    SCOPED_TRACE(way);
    const int solid = litOnArc(way, 0);
    const int dashed = litOnArc(way, -0.5f);
    EXPECT_GT(solid, 10);
    EXPECT_GT(dashed, 2);
    EXPECT_LT(dashed, solid - 2);
  }
}

struct THostileCase {
  const char* name;
  std::vector<TVectorRecord> records;
};

TEST_F(CurveDrawing, HostileCurveRecordsDrawNothingWild) {
  const float big = 1e30f, inf = std::numeric_limits<float>::infinity();
  // Every case starts at (50, 40) or has no start; a wild line would cross
  // the lower left part of the view, which must stay dark.
  const std::vector<THostileCase> cases = {
      {"arc with a NaN radius", {Rec(kRecContourStart, 50, 40), Rec(kRecArc, kNaN, 0, 1)}},
      {"arc with a NaN sweep", {Rec(kRecContourStart, 50, 40), Rec(kRecArc, 5, 0, kNaN)}},
      {"arc with an infinite sweep", {Rec(kRecContourStart, 50, 40), Rec(kRecArc, 5, 0, inf)}},
      {"arc with a huge sweep", {Rec(kRecContourStart, 50, 40), Rec(kRecArc, 5, 0, big)}},
      {"arc with a huge radius", {Rec(kRecContourStart, 50, 40), Rec(kRecArc, big, kPi / 2, 0.5f)}},
      {"arc with the largest radius", {Rec(kRecContourStart, 50, 40), Rec(kRecArc, 3.4e38f, kPi / 2, 3)}},
      {"arc before any point", {Rec(kRecArc, 5, 0, 1), Rec(kRecContourStart, 50, 40), Rec(kRecLinePoint, 55, 45)}},
      {"curve before any point",
       {Rec(kRecSplineStartEnd, 1, 1), Rec(kRecSplinePoint, 50, 40), Rec(kRecSplinePoint, 55, 45),
        Rec(kRecSplineStartEnd, 60, 50), Rec(kRecContourStart, 60, 40), Rec(kRecLinePoint, 65, 45)}},
      {"17 without 18", {Rec(kRecContourStart, 50, 40), Rec(kRecSplineStartEnd, 60, 60), Rec(kRecSplineStartEnd, 70, 60)}},
      {"17 left open", {Rec(kRecContourStart, 50, 40), Rec(kRecSplineStartEnd, 60, 60), Rec(kRecSplinePoint, 60, 45)}},
      {"18 outside a curve", {Rec(kRecContourStart, 50, 40), Rec(kRecSplinePoint, 5, 5), Rec(kRecSplinePoint, 6, 6)}},
      {"curve with NaN points",
       {Rec(kRecContourStart, 50, 40), Rec(kRecSplineStartEnd, 60, 60), Rec(kRecSplinePoint, kNaN, 45),
        Rec(kRecSplinePoint, 60, kNaN), Rec(kRecSplineStartEnd, 70, 60)}},
      {"curve with repeated points",
       {Rec(kRecContourStart, 50, 40), Rec(kRecSplineStartEnd, 50, 40), Rec(kRecSplinePoint, 50, 40),
        Rec(kRecSplinePoint, 50, 40), Rec(kRecSplinePoint, 50, 40), Rec(kRecSplineStartEnd, 50, 40)}},
      {"21 before 20", {Rec(kRecContourStart, 50, 40), Rec(kRecEllipticArc, 0, 2 * kPi)}},
      {"20 with NaN radii",
       {Rec(kRecContourStart, 50, 40), Rec(kRecEllipseRadii, kNaN, kNaN), Rec(kRecEllipticArc, 0, 2 * kPi)}},
      {"20 with negative radii",
       {Rec(kRecContourStart, 50, 40), Rec(kRecEllipseRadii, -10, -10), Rec(kRecEllipticArc, 0, 2 * kPi)}},
      {"Bezier with infinite controls",
       {Rec(kRecContourStart, 50, 40), Rec(kRecBezierControl1, inf, -inf), Rec(kRecBezierControl2, kNaN, 0),
        Rec(kRecBezierEnd, 60, 45)}},
  };
  for (const THostileCase& c : cases) {
    WriteRecordFile("HOSTILE.TMP", c.records);
    for (TDrawWay way : {kFastRoad, kClippingRoad, kRecordByRecord}) {
      SCOPED_TRACE(std::string(c.name) + ", way " + std::to_string(way));
      Clear();
      DrawBy(way, "HOSTILE.TMP", c.records);
      EXPECT_EQ(ErrorCode, 0);
      int16_t x1, y1, x2, y2;
      WorldToScreen(0, 0, x1, y2);
      WorldToScreen(35, 30, x2, y1);
      EXPECT_EQ(CountPixels(x1, y1, x2, y2, ColourOf(12)), 0);
    }
  }
}

TEST_F(CurveDrawing, RecordByRecordStartsAfreshAtEachContour) {
  // A curve left half-built by one caller does not reach into the next
  // contour: the ellipse radii and the open curve are forgotten there.
  DrawRecordByRecord({Rec(kRecContourStart, 10, 10), Rec(kRecEllipseRadii, 10, 10, -1),
                      Rec(kRecSplineStartEnd, 15, 15), Rec(kRecSplinePoint, 20, 12)});
  Clear();
  DrawRecordByRecord({Rec(kRecContourStart, 60, 40), Rec(kRecEllipticArc, 0, 2 * kPi),
                      Rec(kRecSplinePoint, 70, 20), Rec(kRecSplinePoint, 80, 30)});
  EXPECT_EQ(LitInGraphicWindow(), 0);
}

TEST_F(CurveDrawing, ExtentsHoldTheSampledCurves) {
  const std::vector<TVectorRecord> file = CurveFile();
  WriteRecordFile("CURVES.TMP", file);
  TExtentsPair e;
  GetVectorFileExtentOwnBuffer("CURVES.TMP", true, e);
  // The Bezier's end (80, 10) is no counted point of its own; the curve's 17
  // guide point (15, 60) is, as before.
  EXPECT_NEAR(e.minCorner.x, 10, 1e-4);
  EXPECT_NEAR(e.minCorner.y, 10, 1e-4);
  EXPECT_NEAR(e.maxCorner.x, 80, 1e-4);
  EXPECT_NEAR(e.maxCorner.y, 60, 1e-4);
  // A circle alone: its whole box, the left half too (zoom all shows it).
  WriteRecordFile(BuildLayerFileName(0), {Rec(kRecContourStart, 60, 40), Rec(kRecEllipseRadii, 10, 10, -1),
                                          Rec(kRecEllipticArc, 0, 2 * kPi, 0), Rec(kRecLinePoint, 60, 40)});
  WriteRecordFile(BuildLayerFileName(1), {Rec(kRecContourStart, 30, 20), Rec(kRecArc, 5, 0, kPi)});
  HighestLayer = 1;
  GetLayerFilesExtent(0, e);
  EXPECT_NEAR(e.minCorner.x, 20, 1e-3);
  EXPECT_NEAR(e.minCorner.y, 20, 1e-3);
  EXPECT_NEAR(e.maxCorner.x, 60, 1e-3);
  EXPECT_NEAR(e.maxCorner.y, 50, 1e-3);
  TVectorArray array;
  std::vector<TVectorRecord> records = {Rec(kRecContourStart, 60, 40), Rec(kRecEllipseRadii, 10, 10, -1),
                                        Rec(kRecEllipticArc, 0, 2 * kPi, 0)};
  array.records = records.data();
  array.count = int32_t(records.size());
  GetBufferExtent(array, e);
  EXPECT_NEAR(e.minCorner.x, 40, 1e-3);
  EXPECT_NEAR(e.maxCorner.y, 50, 1e-3);
  GetContourFileExtent(BuildLayerFileName(0), e);
  EXPECT_NEAR(e.minCorner.x, 40, 1e-3);
  EXPECT_NEAR(e.minCorner.y, 30, 1e-3);
}

}  // namespace

}  // namespace curve_drawing_test

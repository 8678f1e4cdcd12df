// Area measurement and scan-line fill of closed contours: the collection of
// closed contours, the scan (retries at vertices, nesting, crossing
// contours, bands), the buffer hatching and the display fill.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "cad/geometry_test_support.h"
#include "support/arc_sampler_settings.h"
#include "view/contour_area_fixtures.h"

namespace contour_area_test {

namespace {

using namespace areatest;

// --- collection ------------------------------------------------------------------------------

// The closed contours collected from the current layer (closed ones drawn in
// 14, open ones in 10); FAILED as the collection leaves it.
TRecs CollectFromCurrentLayer(uint8_t& failed) {
  TRamFile ram;
  InitRamFile(ram);
  CollectClosedContours(failed, GetCurrentLayerFileName(), ram, 14, 10);
  TRam holder({});
  FreeRamFile(holder.file);
  holder.file = ram;
  return holder.Records();
}

TEST(CollectClosedContours, ClosesWithinAThousandthAndEndsExactlyOnTheStart) {
  struct TCase {
    double endGap;
    bool closed;
  } cases[] = {{0.0, true}, {0.0005, true}, {0.001, true}, {0.0011, false}, {0.5, false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "end gap " << c.endGap);
    ContourAreaScreen screen;
    screen.WriteLayer({Rec(kRecContourStart, 1, 1), Rec(kRecLinePoint, 5, 1), Rec(kRecLinePoint, 5, 4),
                       Rec(kRecLinePoint, 1 + c.endGap, 1)});
    uint8_t failed = 9;
    const TRecs got = CollectFromCurrentLayer(failed);
    EXPECT_EQ(failed, 0);
    if (!c.closed) {
      EXPECT_TRUE(got.empty());
      continue;
    }
    const size_t expected = c.endGap == 0 ? 4 : 5;
    ASSERT_EQ(got.size(), expected);
    EXPECT_EQ(got[0].type, kRecContourStart);
    EXPECT_EQ(got.back().type, kRecLinePoint);
    EXPECT_EQ(float(got.back().x), 1.0f) << "the closing point lies exactly on the start";
    EXPECT_EQ(float(got.back().y), 1.0f);
  }
}

TEST(CollectClosedContours, KeepsClosedContoursOnlyAndDrawsOpenOnesInTheirColour) {
  ContourAreaScreen screen;
  // An open line, a start without points, a closed square, a one-point contour.
  screen.WriteLayer(Join({{Rec(kRecContourStart, 10, 60), Rec(kRecLinePoint, 60, 60)},
                          {Rec(kRecContourStart, 0, 0)},
                          Rect(10, 10, 40, 40),
                          {Rec(kRecContourStart, 3, 3), Rec(kRecLinePoint, 3, 3)},
                          {Rec(kRecLayer, 1, 0)}}));
  uint8_t failed = 9;
  const TRecs got = CollectFromCurrentLayer(failed);
  EXPECT_EQ(failed, 0);
  // The square, and the one-point contour: two records, end on start.
  ASSERT_EQ(got.size(), 7u);
  EXPECT_EQ(float(got[0].x), 10.0f);
  EXPECT_EQ(got[5].type, kRecContourStart);
  // Open line in colour 10 (green), the square in 14 (yellow).
  EXPECT_EQ(uitest::TScreen::PixelAt(DrawingArea.x1 + 70, DrawingArea.y2 - 120) & 0xFFFFFF, 0x00FF00u);
  EXPECT_EQ(uitest::TScreen::PixelAt(DrawingArea.x1 + 50, DrawingArea.y2 - 20) & 0xFFFFFF, 0xFFFF00u);
}

// Contours closed along arcs and curves are collected with the points along
// them and measured as the shapes they are.
TEST(CollectClosedContours, TakesArcsAndCurvesAsThePointsAlongThem) {
  TArcSamplerSettings sampler(20, kStartArcPointsPerRadian, 80.0f);
  const double pi = std::numbers::pi;
  struct TCase {
    const char* name;
    TRecs records;
    double area;
  } cases[] = {
      // A whole circle of radius 5 as one arc from its start point.
      {"circle by an arc from the point", {Rec(kRecContourStart, 15, 10), Rec(kRecArc, 5, 0, 2 * pi)}, 25 * pi},
      // As the circle command writes it in record form: the arc, then its end point.
      {"circle with its end point after the arc",
       {Rec(kRecContourStart, 15, 10), Rec(kRecArc, 5, 0, 2 * pi), Rec(kRecLinePoint, 15, 10)}, 25 * pi},
      // A half disk: the upper half about its centre (19), back along the diameter.
      {"half disk about a centre",
       {Rec(kRecContourStart, 30, 10), Rec(kRecArcCentre, 25, 10, 1), Rec(kRecLinePoint, 20, 10),
        Rec(kRecLinePoint, 30, 10)},
       12.5 * pi},
      // A square whose top edge is an elliptic arc bulging 2 mm over it.
      {"square with an elliptic top",
       {Rec(kRecContourStart, 0, 0), Rec(kRecLinePoint, 10, 0), Rec(kRecLinePoint, 10, 10),
        Rec(kRecEllipseRadii, 5, 2), Rec(kRecEllipticArc, 0, pi), Rec(kRecLinePoint, 0, 0)},
       100 + pi * 5 * 2 / 2},
      // An arc from the point and its chord back (a half disc of radius 10).
      {"half disc by an arc from the point",
       {Rec(kRecContourStart, 10, 0), Rec(kRecArc, 10, 0, pi), Rec(kRecLinePoint, 10, 0)}, 50 * pi},
      // Half an ellipse of radii 10 and 5 and its chord.
      {"half ellipse",
       {Rec(kRecContourStart, 10, 0), Rec(kRecEllipseRadii, 10, 5), Rec(kRecEllipticArc, 0, pi),
        Rec(kRecLinePoint, 10, 0)},
       25 * pi},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    ContourAreaScreen screen;
    screen.WriteLayer(c.records);
    uint8_t failed = 9;
    const TRecs got = CollectFromCurrentLayer(failed);
    EXPECT_EQ(failed, 0);
    ASSERT_GT(got.size(), 8u) << "the points along the curve are collected";
    for (const TVectorRecord& r : got) EXPECT_TRUE(r.type == kRecContourStart || r.type == kRecLinePoint);
    EXPECT_NEAR(Scan(got, 0.05).area, c.area, 0.02 * c.area);
  }
}

TEST(CollectClosedContours, AMissingFileFails) {
  ContourAreaScreen screen("key Enter\n");
  TRamFile ram;
  InitRamFile(ram);
  uint8_t failed = 0;
  CollectClosedContours(failed, "NOSUCH.LG1", ram, 14, 10);
  EXPECT_EQ(failed, 1);
  EXPECT_EQ(ram.recordCount, 0);
  FreeRamFile(ram);
}

// --- the scan ------------------------------------------------------------------------------------

TEST(ScanFillRamContours, MeasuresAreasOfSimpleAndNestedContours) {
  struct TCase {
    const char* name;
    TRecs records;
    double spacing, area, tolerance;
  } cases[] = {
      {"square at 0.1", Rect(0, 0, 10, 10), 0.1, 100, 1.0},
      // The first scan line runs through the top corners and is moved up by
      // spacing / 20: ten lines of 10 mm (without the retry only nine).
      {"square, lines through its corners", Rect(0, 0, 10, 10), 1.0, 100, 1e-9},
      // Scan lines at 10 (moved up to 10.0625), 8.8125, 7.5625, 6.3125,
      // 5.0625, 4.1875 ... 0.4375; the line at 5.0625 meets a vertex in each
      // of its six tries (5.0625 .. 5.375) and counts nothing: 7 lines of 10.
      {"six tries through vertices",
       Polygon({{0, 0}, {10, 0}, {10, 5.0625}, {10, 5.125}, {10, 5.1875}, {10, 5.25}, {10, 5.3125}, {10, 5.375},
                {10, 10}, {0, 10}}),
       1.25, 87.5, 1e-9},
      {"triangle", Polygon({{0, 0}, {10, 0}, {0, 10}}), 0.05, 50, 0.5},
      {"square with a hole", Join({Rect(0, 0, 20, 20), Rect(5, 5, 15, 15, true)}), 0.1, 300, 2},
      {"hole with an island", Join({Rect(0, 0, 20, 20), Rect(5, 5, 15, 15, true), Rect(8, 8, 12, 12)}), 0.1,
       316, 2},
      {"two squares side by side", Join({Rect(0, 0, 10, 10), Rect(20, 0, 30, 10)}), 0.25, 200, 5},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    ContourAreaScreen screen;
    const TScan s = Scan(c.records, c.spacing);
    EXPECT_EQ(s.errorFlag, 0);
    EXPECT_FALSE(ScanDirectionError);
    EXPECT_NEAR(s.area, c.area, c.tolerance);
  }
}

// Nested polygons of many corners: the area agrees with the sum of Clipper's
// signed areas within the scan-line error (one spacing times the widths).
TEST(ScanFillRamContours, NestedContoursAgreeWithClipper) {
  REQUIRE_CLIPPER();
#ifdef TORV_HAVE_CLIPPER
  ContourAreaScreen screen;
  const std::vector<TRecs> parts = {Circle(30, 30, 25, 73), Circle(30, 30, 15, 41, true), Circle(30, 30, 6, 29),
                                    Circle(70, 40, 8, 17), Polygon({{60, 5}, {95, 10}, {80, 25}, {70, 12}})};
  double expected = 0, widths = 0;
  for (const TRecs& p : parts) {
    ClipperLib::Path path;
    double minX = 1e9, maxX = -1e9;
    for (size_t i = 0; i + 1 < p.size(); ++i) {
      path.push_back(ClipperLib::IntPoint(std::llround(p[i].x * 1e4), std::llround(p[i].y * 1e4)));
      minX = std::min(minX, double(p[i].x));
      maxX = std::max(maxX, double(p[i].x));
    }
    expected += ClipperLib::Area(path) / 1e8;
    widths += maxX - minX;
  }
  for (double spacing : {0.5, 0.1, 0.013}) {
    SCOPED_TRACE(testing::Message() << "spacing " << spacing);
    TRecs all;
    for (const TRecs& p : parts) all.insert(all.end(), p.begin(), p.end());
    const TScan s = Scan(all, spacing);
    EXPECT_EQ(s.errorFlag, 0);
    EXPECT_FALSE(ScanDirectionError);
    EXPECT_NEAR(s.area, expected, spacing * widths);
  }
#endif
}

// The area does not depend on the zoom: contours half out of the view, or
// wholly outside it, are measured whole.
TEST(ScanFillRamContours, MeasuresTheWholeYRangeWhateverTheView) {
  ContourAreaScreen screen;
  const TRecs square = Rect(0, 0, 10, 10);
  const double whole = Scan(square, 0.1).area;
  EXPECT_NEAR(whole, 100, 1);
  for (float top : {5.0f, -20.0f}) {
    WorldYMin = top - 50;
    WorldYMax = top;
    EXPECT_DOUBLE_EQ(Scan(square, 0.1).area, whole) << "view top " << top;
  }
}

// The display fill draws only the visible part and leaves the rest alone.
TEST(ScanFillRamContours, TheDisplayFillDrawsInsideTheContoursOnly) {
  ContourAreaScreen screen;
  const TRecs square = Rect(10, 10, 30, 20);
  const TScan s = Scan(square, 0.5, false);
  EXPECT_EQ(s.errorFlag, 0);
  EXPECT_EQ(s.area, 0) << "the display fill sums nothing";
  const uint32_t fill = 0x800080;  // colour 5
  auto at = [](double x, double y) {
    return uitest::TScreen::PixelAt(DrawingArea.x1 + int(x * 2), DrawingArea.y2 - int(y * 2)) & 0xFFFFFF;
  };
  EXPECT_EQ(at(20, 15), fill);
  EXPECT_EQ(at(11, 11), fill);
  EXPECT_NE(at(35, 15), fill);
  EXPECT_NE(at(20, 25), fill);
  EXPECT_NE(at(5, 15), fill);
}

// Crossing contours give spans whose crossings run the same way: these are
// marked, not summed, a message says so, and the rest is still measured.
TEST(ScanFillRamContours, CrossingContoursAreReportedAndTheRestMeasured) {
  ContourAreaScreen screen("key Enter\n");
  // Two squares overlapping in (5..10, 5..10), both counter-clockwise, and a
  // separate square of 100 mm².
  const TRecs records = Join({Rect(0, 0, 10, 10), Rect(5, 5, 15, 15), Rect(30, 0, 40, 10)});
  const TScan s = Scan(records, 0.05);
  EXPECT_EQ(s.errorFlag, 0) << "a direction error does not stop the measurement";
  EXPECT_TRUE(ScanDirectionError);
  // y 0..5 of the first and 10..15 of the second square, and the third.
  EXPECT_NEAR(s.area, 50 + 50 + 100, 2);
  EXPECT_NE(screen.Transcript().find("msgbox|"), std::string::npos);
  EXPECT_NE(screen.Transcript().find("Konturrichtung"), std::string::npos);
  // The marks in colour 12 (red) at a crossing of the overlap.
  const int sx = DrawingArea.x1 + 10 * 2, sy = DrawingArea.y2 - 7 * 2;
  int red = 0;
  for (int y = sy - 6; y <= sy + 6; ++y)
    for (int x = sx - 4; x <= sx + 4; ++x) red += (uitest::TScreen::PixelAt(x, y) & 0xFFFFFF) == 0xFF0000u;
  EXPECT_GT(red, 4);
}

// Many contours are scanned in bands; the area is the same as in one piece.
TEST(ScanFillRamContours, ScansInBandsWithoutLosingEdges) {
  ContourAreaScreen screen;
  TRecs all;
  double expected = 0;
  for (int i = 0; i < 12; ++i) {
    for (int j = 0; j < 12; ++j) {
      const double r = 2 + 0.1 * ((i * 7 + j) % 10);
      const int n = 40 + (i + j) % 7;
      const TRecs c = Circle(6 + 10 * i, 6 + 9.7 * j, r, n);
      all.insert(all.end(), c.begin(), c.end());
      expected += 0.5 * n * r * r * std::sin(2 * std::numbers::pi / n);
    }
  }
  ASSERT_GT(all.size(), 5000u);
  const TScan s = Scan(all, 0.05);
  EXPECT_EQ(s.errorFlag, 0);
  EXPECT_EQ(ScanErrorCode, 0);
  EXPECT_FALSE(ScanDirectionError);
  EXPECT_NEAR(s.area, expected, 0.05 * 144 * 6);
}

// More than 4999 edges within the lowest band height stop the scan with
// error 23; no area.
TEST(ScanFillRamContours, ABandOverflowStopsWithError23) {
  ContourAreaScreen screen;
  // A tall thin contour whose bottom edge zigzags 6001 times within 0.001 mm.
  TRecs c{Rec(kRecContourStart, 0, 0)};
  for (int i = 1; i <= 6001; ++i) c.push_back(Rec(kRecLinePoint, i * 0.01, (i % 2) * 0.001));
  c.push_back(Rec(kRecLinePoint, 60.01, 100));
  c.push_back(Rec(kRecLinePoint, 0, 100));
  c.push_back(Rec(kRecLinePoint, 0, 0));
  const TScan s = Scan(c, 0.5);
  EXPECT_EQ(s.errorFlag, 1);
  EXPECT_EQ(ScanErrorCode, kScanBandOverflow);
}

// Points that are no numbers or lie far beyond any drawing neither hang the
// scan nor spoil the area of the other contours.
TEST(ScanFillRamContours, PointsThatAreNoNumbersOrHugeEndTheScan) {
  ContourAreaScreen screen;
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  const TScan s = Scan(Join({Rect(0, 0, 10, 10), {Rec(kRecContourStart, 20, 0), Rec(kRecLinePoint, 30, inf),
                                                  Rec(kRecLinePoint, 25, nan), Rec(kRecLinePoint, 20, 0)}}),
                       0.1);
  EXPECT_EQ(s.errorFlag, 0);
  EXPECT_NEAR(s.area, 100, 1);
  // A contour 1e30 mm high: the lines stop once the spacing no longer moves them.
  const TScan huge = Scan(Polygon({{0, -1e30}, {10, -1e30}, {10, 1e30}, {0, 1e30}}), 0.1);
  EXPECT_EQ(huge.errorFlag, 0);
  const TRecs hatch = Polygon({{0, -1e30}, {10, -1e30}, {10, 1e30}, {0, 1e30}});
  HatchBufferContours(hatch.data(), int32_t(hatch.size()), 12, 0.1);
}

TEST(ScanFillRamContours, AnEmptyFileOrOneWithoutEdgesMeasuresNothing) {
  ContourAreaScreen screen;
  EXPECT_EQ(Scan({}, 0.1).area, 0);
  EXPECT_EQ(Scan({Rec(kRecContourStart, 1, 1), Rec(kRecLayer, 2, 0)}, 0.1).area, 0);
  EXPECT_EQ(Scan(Rect(0, 0, 10, 10), 0).area, 0) << "no endless loop at spacing 0";
}

TEST(HatchBufferContours, FillsTheBufferContours) {
  ContourAreaScreen screen;
  const TRecs records = Join({Rect(10, 10, 30, 30), Rect(15, 15, 25, 25, true)});
  HatchBufferContours(records.data(), int32_t(records.size()), 12, 0.5);
  auto at = [](double x, double y) {
    return uitest::TScreen::PixelAt(DrawingArea.x1 + int(x * 2), DrawingArea.y2 - int(y * 2)) & 0xFFFFFF;
  };
  EXPECT_EQ(at(12, 20), 0xFF0000u);
  EXPECT_EQ(at(28, 29), 0xFF0000u);
  EXPECT_NE(at(20, 20), 0xFF0000u) << "the hole stays empty";
  EXPECT_NE(at(35, 20), 0xFF0000u);
}

// The painter's fill: only with the display switch on and without 3D points.
TEST(FillCurrentLayerContours, FillsWithTheSwitchOnAndPlainContoursOnly) {
  struct TCase {
    bool switchOn;
    bool with3D;
    bool filled;
  } cases[] = {{true, false, true}, {false, false, false}, {true, true, false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.switchOn << c.with3D);
    ContourAreaScreen screen;
    viewtest::TDefaultParamImage params;
    TRecs layer = Rect(10, 10, 30, 30);
    if (c.with3D) layer.push_back(Rec(kRec3DPoint, 50, 50, -1));
    screen.WriteLayer(layer);
    uint8_t block0[153] = {};
    GetParamBlock(0, block0, sizeof block0);
    block0[101] = c.switchOn ? 16 : 0;
    PutParamBlock(0, block0, sizeof block0);
    FillCurrentLayerContours();
    const uint32_t colour = uitest::TScreen::PixelAt(DrawingArea.x1 + 40, DrawingArea.y2 - 40) & 0xFFFFFF;
    const plat::TColorRef layerColour = GetColorRef(GetCurrentLayerColour());
    const uint32_t want =
        uint32_t(plat::RedOf(layerColour)) << 16 | uint32_t(plat::GreenOf(layerColour)) << 8 | plat::BlueOf(layerColour);
    EXPECT_EQ(colour == want, c.filled);
  }
}

}  // namespace

}  // namespace contour_area_test

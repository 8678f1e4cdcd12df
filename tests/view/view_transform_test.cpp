// The world-to-screen transform, clipping, fitting, colours and the drawing
// of vector files checked in the headless frame buffer.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <fstream>
#include <iomanip>
#include <limits>
#include <random>
#include <tuple>
#include <vector>

#include "view/view_screen.h"

namespace view_transform_test {

using namespace viewtest;

namespace {

void WriteRecords(const std::string& name, const std::vector<TVectorRecord>& records, size_t extraBytes = 0) {
  std::ofstream out(plat::HostPathOf(name), std::ios::binary);
  out.write(reinterpret_cast<const char*>(records.data()), std::streamsize(records.size() * sizeof(TVectorRecord)));
  for (size_t i = 0; i < extraBytes; ++i) out.put('\x01');
}

TEST(LayerColours, FollowTheTableOnBothPapers) {
  struct TCase { int32_t layer; int16_t paper; int16_t colour; };
  const TCase cases[] = {{0, 261, 8}, {0, 274, 7}, {27, 261, 8}, {1, 261, 6}, {4, 261, 1}, {10, 261, 13},
                         {11, 261, 16}, {26, 261, 31}, {28, 261, 6}, {-3, 261, 6}};
  const int16_t saved = PaperColor;
  for (const TCase& c : cases) {
    PaperColor = c.paper;
    EXPECT_EQ(MapLayerToColorIndex(c.layer), c.colour) << "layer " << c.layer << " paper " << c.paper;
  }
  PaperColor = saved;
  EXPECT_EQ(ContrastTextColor(6), 274);  // yellow
  EXPECT_EQ(ContrastTextColor(1), 15);
  EXPECT_EQ(RgbToColorIndex(0xFF), 12);
  EXPECT_EQ(RgbToColorIndex(0x808080), 8);
  EXPECT_EQ(RgbToColorIndex(0x123456), 15);
  TVectorRecord colour = Rec(kRecToolColour, 0, 0);
  SetRecordZInt(colour, 0xFF00);
  EXPECT_EQ(GetRecordColorIndex(colour), 10);
  colour.type = kRecLinePoint;
  EXPECT_EQ(GetRecordColorIndex(colour), 0);
}

TEST(ViewTransform, FitsAnExtentWithTheMarginAndMapsPoints) {
  TViewScreen screen;
  ASSERT_TRUE(screen.Entered());
  FitViewToExtent(Extent(0, 0, 100, 75));
  // Graphic window 199 x 149 px: the height decides; 10 px margin, 5 px each side.
  EXPECT_NEAR(ViewScaleX, 139.0 / 75.0, 1e-5);
  EXPECT_EQ(ViewScaleX, ViewScaleY);
  EXPECT_NEAR(WorldXMin, -5.0 / (139.0 / 75.0), 1e-4);
  EXPECT_NEAR(WorldYMax - WorldYMin, 149.0 / ViewScaleY, 1e-3);
  int16_t sx, sy;
  WorldToScreen(0, 0, sx, sy);
  EXPECT_EQ(sx, 25);
  EXPECT_EQ(sy, 164);
  WorldToScreen(1e9f, -1e9f, sx, sy);
  EXPECT_EQ(sx, 32000);
  EXPECT_EQ(sy, 32000);
  EXPECT_EQ(float(CurrentViewExtent.maxCorner.x), 100.0f);
}

TEST(ViewTransform, RoundNearestTakesHalvesToEvenAndLimitsTheRange) {
  const struct {
    double v;
    int32_t expected;
  } cases[] = {
      {0.5, 0},
      {1.5, 2},
      {2.5, 2},
      {-0.5, 0},
      {-1.5, -2},
      {-2.5, -2},
      {0.49999999999999994, 0},  // just below a half: adding 0.5 first would give 1
      {-0.49999999999999994, 0},
      {1234.5000001, 1235},
      {-1234.4999999, -1234},
      {2147483646.5, 2147483646},
      {-2147483647.5, -2147483648},
      {2147483647.0, INT32_MAX},
      {1e300, INT32_MAX},
      {-2147483648.0, INT32_MIN},
      {-1e300, INT32_MIN},
      {std::numeric_limits<double>::infinity(), INT32_MAX},
      {-std::numeric_limits<double>::infinity(), INT32_MIN},
      {std::numeric_limits<double>::quiet_NaN(), INT32_MIN},
  };
  for (const auto& k : cases) EXPECT_EQ(RoundNearest(k.v), k.expected) << std::setprecision(17) << k.v;
}

TEST(ViewTransform, DegenerateExtentsFallBackToScaleOne) {
  TViewScreen screen;
  FitViewToExtent(Extent(0, 0, 100, 75));
  FitViewToExtent(Extent(5, 5, 5, 5));
  EXPECT_EQ(ViewScaleX, 1.0f);
  EXPECT_EQ(WorldXMax, 40.0f);
  EXPECT_EQ(WorldYMax, 30.0f);
  EXPECT_EQ(float(CurrentViewExtent.maxCorner.x), 100.0f) << "a point extent is not stored";
  DrawingArea = TLayoutRect{1, 0, 0, 5, 100};
  FitViewToExtent(Extent(0, 0, 100, 75));
  EXPECT_EQ(WorldXMax, 1.0f);
  EXPECT_EQ(WorldYMax, 1.0f);
}

TEST(Clipping, CutsSegmentsToTheWorldWindow) {
  WorldXMin = 0, WorldYMin = 0, WorldXMax = 10, WorldYMax = 10;
  EXPECT_EQ(ComputeOutCode(0, 10), 0) << "the border is inside";
  EXPECT_EQ(ComputeOutCode(-1, 11), 1 | 8);
  double x1 = -5, y1 = 5, x2 = 15, y2 = 5;
  PenPendingMove = 0;
  ASSERT_TRUE(ClipSegmentToView(x1, y1, x2, y2));
  EXPECT_DOUBLE_EQ(x1, 0);
  EXPECT_DOUBLE_EQ(x2, 10);
  EXPECT_EQ(PenPendingMove, 1);
  x1 = -5, y1 = -5, x2 = 5, y2 = 15;
  ASSERT_TRUE(ClipSegmentToView(x1, y1, x2, y2));
  EXPECT_NEAR(x1, 0, 1e-12);
  EXPECT_NEAR(y1, 5, 1e-12);
  EXPECT_NEAR(x2, 2.5, 1e-12);
  EXPECT_NEAR(y2, 10, 1e-12);
  x1 = -5, y1 = 1, x2 = -1, y2 = 9;
  EXPECT_FALSE(ClipSegmentToView(x1, y1, x2, y2));
  x1 = -5, y1 = 8, x2 = 8, y2 = 15;  // passes outside the corner
  EXPECT_FALSE(ClipSegmentToView(x1, y1, x2, y2));
}

TEST(WorldPen, InvisibleSegmentMakesTheNextStartWithAMove) {
  TViewScreen screen;
  FitViewToExtent(Extent(0, 0, 100, 75));
  SetPenColor(12);
  MoveToWorldPoint(-50, 10);
  LineToWorldPoint(-40, 60);  // wholly left of the window
  EXPECT_EQ(PenPendingMove, 1);
  LineToWorldPoint(50, 60);
  EXPECT_EQ(PenPendingMove, 0);
  int16_t sx, sy;
  WorldToScreen(50, 60, sx, sy);
  EXPECT_EQ(PixelAt(sx - 3, sy), ColourOf(12));
  EXPECT_EQ(PixelAt(DrawingArea.x1 + 1, sy), ColourOf(12)) << "the visible part starts at the border";
  EXPECT_EQ(LastPenOperation, kPenOpLine);
}

TEST(DrawVectorFile, ContoursGolden) {
  TViewScreen screen;
  ClearGraphicWindow();
  FitViewToExtent(Extent(0, 0, 100, 75));
  FillLayoutArea();
  WriteRecords("CONT.TMP", {
      // a triangle reaching out of the window: clipped
      Rec(kRecContourStart, 10, 10), Rec(kRecLinePoint, 130, 40), Rec(kRecLinePoint, 10, 60), Rec(kRecLinePoint, 10, 10),
      // a dashed square
      Rec(kRecContourStart, 50, 5, -0.5f), Rec(kRecLinePoint, 90, 5), Rec(kRecLinePoint, 90, 30), Rec(kRecLinePoint, 50, 30),
      Rec(kRecLinePoint, 50, 5),
      // a pen-up mark inside a contour: no line to (70, 60)
      Rec(kRecContourStart, 40, 60), Rec(kRecLinePoint, 55, 60), Rec(kRecLinePoint, 70, 60, -10000.4f),
      Rec(kRecLinePoint, 85, 60)});
  FastDrawLimit = 0;  // the clipping road
  DrawVectorFile("CONT.TMP", plat::kRopCopy, 12, 0);
  EXPECT_EQ(ErrorCode, 0);
  int16_t sx, sy;
  WorldToScreen(62, 60, sx, sy);
  EXPECT_NE(PixelAt(sx, sy), ColourOf(12)) << "nothing between the pen-up mark and the point before";
  WorldToScreen(77, 60, sx, sy);
  EXPECT_EQ(PixelAt(sx, sy), ColourOf(12));
  WorldToScreen(70, 5, sx, sy);
  const int red = CountPixels(sx - 20, sy, sx + 20, sy, ColourOf(12));
  EXPECT_GT(red, 8);
  EXPECT_LT(red, 35) << "the dashed edge has gaps";
  ExpectMatchesGolden("contours_clipped", 240, 180);
}

TEST(DrawVectorFile, FastRoadDrawsTheSameLines) {
  TViewScreen screen;
  FitViewToExtent(Extent(0, 0, 100, 75));
  const std::vector<TVectorRecord> recs = {Rec(kRecContourStart, 10, 10), Rec(kRecLinePoint, 90, 10),
                                           Rec(kRecLinePoint, 90, 70), Rec(kRecContourStart, 20, 20, -1),
                                           Rec(kRecLinePoint, 80, 20)};
  WriteRecords("FAST.TMP", recs);
  FastDrawLimit = 30000;
  DrawVectorFile("FAST.TMP", plat::kRopCopy, 12, 0);
  std::vector<uint32_t> fast = plat::WindowFrameBuffer().pixels;
  FitViewToExtent(Extent(0, 0, 100, 75));
  FastDrawLimit = 0;
  DrawVectorFile("FAST.TMP", plat::kRopCopy, 12, 0);
  EXPECT_EQ(fast, plat::WindowFrameBuffer().pixels);
}

TEST(DrawVectorFile, FastRoadDrawsDenseContoursAsTheClippingRoad) {
  // Many points on few pixels, solid and dashed, longer than one polyline of
  // the fast road (8000 points): a point that adds nothing on the screen may
  // be left out, but the pixels stay those of the clipping road's lines.
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> step(-0.3f, 0.3f);
  std::vector<TVectorRecord> recs;
  for (int c = 0; c < 3; ++c) {
    float x = 20.0f + 30 * c, y = 40;
    recs.push_back(Rec(kRecContourStart, x, y, c == 1 ? -1.0f : 0.0f));
    for (int i = 0; i < 9000; ++i) {
      x = std::clamp(x + step(rng), 5.0f + 30 * c, 30.0f + 30 * c);
      y = std::clamp(y + step(rng), 5.0f, 70.0f);
      recs.push_back(Rec(i % 500 == 7 ? kRec3DPoint : kRecLinePoint, x, y));
    }
  }
  WriteRecords("DENSE.TMP", recs);
  for (int mode : {int(plat::kRopCopy), int(plat::kRopXor)}) {
    TViewScreen screen;
    std::vector<uint32_t> drawn[2];
    for (int road = 0; road < 2; ++road) {
      FitViewToExtent(Extent(0, 0, 100, 75));
      ClearGraphicWindow();
      FastDrawLimit = road == 0 ? 30000 : 0;
      DrawVectorFile("DENSE.TMP", mode, 12, 0);
      drawn[road] = plat::WindowFrameBuffer().pixels;
    }
    EXPECT_TRUE(drawn[0] == drawn[1]) << "mode " << mode;
  }
}

TEST(DrawVectorFile, ClippingRoadDrawsAsTheWorldPenDoes) {
  // Long runs of line points inside the view go to the graphics layer
  // together. Points leaving the view, colour changes, new contours and the
  // block boundaries (5000 records) must cut them where the pen stands, so
  // the file draws exactly what the world pen draws for the same records.
  TViewScreen screen;
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> inX(2, 98), inY(2, 73), outX(-40, 140), outY(-40, 115);
  const float colours[] = {255.0f, 65280.0f, 16711680.0f, 8421504.0f};
  std::vector<TVectorRecord> recs;
  for (int i = 0; i < 12000; ++i) {
    if (i % 2900 == 0) recs.push_back(Rec(kRecContourStart, inX(rng), inY(rng)));
    else if (i % 1700 == 0) recs.push_back(Rec(kRecToolColour, 0, 0, colours[(i / 1700) % 4]));
    else if (i % 37 < 3) recs.push_back(Rec(kRecLinePoint, outX(rng), outY(rng)));
    else recs.push_back(Rec(kRecLinePoint, inX(rng), inY(rng)));
  }
  WriteRecords("RUNS.TMP", recs);
  FitViewToExtent(Extent(0, 0, 100, 75));
  ClearGraphicWindow();
  FastDrawLimit = 0;
  DrawVectorFile("RUNS.TMP", plat::kRopCopy, 12, 0);
  EXPECT_EQ(ErrorCode, 0);
  const std::vector<uint32_t> drawn = plat::WindowFrameBuffer().pixels;
  const float penX = WorldPenX, penY = WorldPenY;

  ClearGraphicWindow();
  SetDrawColorAndMode(plat::kRopCopy, 12);
  MoveToWorldPoint(0, 0);
  for (const TVectorRecord& r : recs) {
    if (r.type == kRecContourStart) MoveToWorldPoint(r.x, r.y);
    else if (r.type == kRecToolColour) SetPenColor(GetRecordColorIndex(r));
    else LineToWorldPoint(r.x, r.y);
  }
  EXPECT_EQ(drawn, plat::WindowFrameBuffer().pixels);
  EXPECT_EQ(penX, recs.back().x);
  EXPECT_EQ(penY, recs.back().y);
}

TEST(WorldTrace, GatheredTraceDrawsThePixelsOfTheWorldPen) {
  // A writer's trace: runs of points, many on the same pixel, some outside
  // the view, moves, a zero step after a move (a dot with point display),
  // and a mark drawn between runs. Gathered and flushed, it must draw what
  // the world pen draws point by point, under every pen and mode, and leave
  // the screen pen where the world pen leaves it (position and pattern step).
  // The same again with the line points handed over in runs of any length
  // up to the longest (TraceLinesOrDotsToWorldPoints), points that are not
  // numbers or lie far beyond the view among them; and all of it without
  // dots (TraceLineToWorldPoint, TraceLinesToWorldPoints, LineToWorldPoint).
  struct TCase {
    const char* name;
    int pen, rop;
    uint16_t pattern;
    int width;
    uint8_t points;
  };
  const TCase cases[] = {{"solid copy", 0, plat::kRopCopy, 0xFFFF, 1, 0},
                         {"solid copy, point display", 0, plat::kRopCopy, 0xFFFF, 1, 1},
                         {"dotted", 4, plat::kRopCopy, 0x3333, 1, 0},
                         {"xor", 0, 7, 0xFFFF, 1, 0},
                         {"wide", 0, plat::kRopCopy, 0xFFFF, 3, 0}};
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> inX(2, 98), inY(2, 73), outX(-40, 140), outY(-40, 115), near(-0.05f, 0.05f);
  std::vector<TVectorRecord> recs;
  float x = 50, y = 40;
  for (int i = 0; i < 20000; ++i) {
    if (i % 3001 == 0) {
      x = inX(rng), y = inY(rng);
      recs.push_back(Rec(kRecContourStart, x, y));
      if (i % 2 == 0) recs.push_back(Rec(kRecLinePoint, x, y));  // a zero step after the move
    } else if (i % 997 == 0) {
      recs.push_back(Rec(19, x, y));  // a mark at the pen
    } else if (i % 1499 == 0) {
      const float far[] = {std::numeric_limits<float>::quiet_NaN(), 1e7f, -1e7f, 3e38f,
                           std::numeric_limits<float>::infinity()};
      const float f = far[size_t(i / 1499) % 5];
      recs.push_back(i % 2 == 0 ? Rec(kRecLinePoint, f, y) : Rec(kRecLinePoint, x, f));
    } else if (i % 41 < 2) {
      x = outX(rng), y = outY(rng);
      recs.push_back(Rec(kRecLinePoint, x, y));
    } else if (i % 41 == 2) {
      x = inX(rng), y = inY(rng);
      recs.push_back(Rec(kRecLinePoint, x, y));
    } else {
      // Short steps: most land on the pixel the pen stands on.
      x = std::clamp(x + near(rng), 2.0f, 98.0f), y = std::clamp(y + near(rng), 2.0f, 73.0f);
      recs.push_back(Rec(kRecLinePoint, x, y));
    }
  }
  for (const bool dots : {true, false})
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    SCOPED_TRACE(dots ? "with dots" : "without dots");
    TViewScreen screen;
    FitViewToExtent(Extent(0, 0, 100, 75));
    PointDisplayOn = c.points;
    std::vector<uint32_t> blank;
    enum TRoad { kPerPoint, kGathered, kRuns };
    std::mt19937 cuts(3);
    std::uniform_int_distribution<int> runLength(1, kWorldTraceRun);
    auto draw = [&](TRoad road) {
      const bool gathered = road != kPerPoint;
      std::vector<float> xs, ys;
      int cut = runLength(cuts);
      auto traceRun = [&] {
        if (dots) TraceLinesOrDotsToWorldPoints(xs.data(), ys.data(), int(xs.size()));
        else TraceLinesToWorldPoints(xs.data(), ys.data(), int(xs.size()));
        xs.clear();
        ys.clear();
        cut = runLength(cuts);
      };
      SetDrawColorAndMode(plat::kRopCopy, 12);
      SetPenStyle(0, 0xFFFF, 1);
      // The whole window: a mark may reach beyond the graphic window, and
      // xor would take back what the first road left there.
      FillColorRect(0, 0, MaxX, MaxY, plat::Rgb(255, 255, 255));
      ClearGraphicWindow();
      blank = plat::WindowFrameBuffer().pixels;
      SetDrawColorAndMode(c.rop, 12);
      SetPenStyle(c.pen, c.pattern, c.width);
      MoveToWorldPoint(0, 0);
      for (const TVectorRecord& r : recs) {
        if (road == kRuns && (r.type != kRecLinePoint || int(xs.size()) == cut)) traceRun();
        if (r.type == kRecContourStart) {
          MoveToWorldPoint(r.x, r.y);
        } else if (r.type == 19) {
          if (gathered) FlushWorldTrace();
          DrawSquareMark(1, r.x, r.y);
        } else if (road == kRuns) {
          xs.push_back(r.x);
          ys.push_back(r.y);
        } else if (gathered) {
          if (dots) TraceLineOrDotToWorldPoint(r.x, r.y);
          else TraceLineToWorldPoint(r.x, r.y);
        } else if (dots) {
          LineOrDotToWorldPoint(r.x, r.y);
        } else {
          LineToWorldPoint(r.x, r.y);
        }
      }
      if (road == kRuns) traceRun();
      if (gathered) FlushWorldTrace();
      // The screen pen goes on from where the trace left it.
      LineToScreenPoint(DrawingArea.x1 + 3, DrawingArea.y1 + 3);
      LineToScreenPoint(DrawingArea.x2 - 3, DrawingArea.y1 + 7);
      SetPenStyle(0, 0xFFFF, 1);
      return std::make_tuple(plat::WindowFrameBuffer().pixels, WorldPenX, WorldPenY, PenPendingMove, LastPenOperation);
    };
    const auto perPoint = draw(kPerPoint);
    EXPECT_TRUE(std::get<0>(perPoint) != blank) << "the trace draws something";
    for (const TRoad road : {kGathered, kRuns}) {
      SCOPED_TRACE(road == kGathered ? "gathered" : "in runs");
      const auto gathered = draw(road);
      EXPECT_TRUE(std::get<0>(perPoint) == std::get<0>(gathered)) << "the pixels differ";
      // The pen where the world pen is (NaN compares as itself).
      EXPECT_EQ(std::bit_cast<uint32_t>(std::get<1>(perPoint)), std::bit_cast<uint32_t>(std::get<1>(gathered)));
      EXPECT_EQ(std::bit_cast<uint32_t>(std::get<2>(perPoint)), std::bit_cast<uint32_t>(std::get<2>(gathered)));
      EXPECT_EQ(std::get<3>(perPoint), std::get<3>(gathered));
      EXPECT_EQ(std::get<4>(perPoint), std::get<4>(gathered));
    }
  }
}

TEST(WorldTrace, ARunWithOnePointOutsideTheViewDrawsWhatTheWorldPenDraws) {
  // Runs of short lengths, even and odd, their points inside the view but
  // for one at each place (the last of a run of odd length among them), or
  // none: handed over in one call they draw what the world pen draws point
  // by point.
  TViewScreen screen;
  FitViewToExtent(Extent(0, 0, 100, 75));
  PointDisplayOn = 0;
  for (const int length : {1, 2, 3, 5, 9}) {
    for (int outside = -1; outside < length; ++outside) {
      SCOPED_TRACE(testing::Message() << length << " points, outside: " << outside);
      std::vector<float> xs, ys;
      for (int i = 0; i < length; ++i) {
        xs.push_back(i == outside ? 180.0f : 20.0f + 7.0f * float(i));
        ys.push_back(i == outside ? -60.0f : 10.0f + 5.0f * float(i % 3));
      }
      auto draw = [&](bool run) {
        SetDrawColorAndMode(plat::kRopCopy, 12);
        SetPenStyle(0, 0xFFFF, 1);
        ClearGraphicWindow();
        MoveToWorldPoint(15, 12);
        LineToWorldPoint(17, 13);
        if (run) {
          TraceLinesToWorldPoints(xs.data(), ys.data(), length);
          FlushWorldTrace();
        } else {
          for (int i = 0; i < length; ++i) LineToWorldPoint(xs[i], ys[i]);
        }
        return std::make_tuple(plat::WindowFrameBuffer().pixels, WorldPenX, WorldPenY, PenPendingMove);
      };
      const auto perPoint = draw(false), inOneCall = draw(true);
      EXPECT_TRUE(std::get<0>(perPoint) == std::get<0>(inOneCall)) << "the pixels differ";
      EXPECT_EQ(std::get<1>(perPoint), std::get<1>(inOneCall));
      EXPECT_EQ(std::get<2>(perPoint), std::get<2>(inOneCall));
      EXPECT_EQ(std::get<3>(perPoint), std::get<3>(inOneCall));
    }
  }
}

TEST(DrawVectorFile, BothRoadsLeaveThePenAtTheLastPoint) {
  // Both roads keep the world pen to themselves while they draw; afterwards
  // it stands where the file ended, as after drawing it record by record.
  TViewScreen screen;
  FitViewToExtent(Extent(0, 0, 100, 75));
  WriteRecords("PEN.TMP", {Rec(kRecContourStart, 10, 10), Rec(kRecLinePoint, 40, 30), Rec(kRecLinePoint, 60, 20),
                           Rec(kRecContourStart, 70, 70), Rec(kRecLinePoint, 80, 65)});
  for (int32_t limit : {30000, 0}) {
    FastDrawLimit = limit;
    MoveToWorldPoint(1, 2);
    DrawVectorFile("PEN.TMP", plat::kRopCopy, 12, 0);
    EXPECT_EQ(WorldPenX, 80.0f) << limit;
    EXPECT_EQ(WorldPenY, 65.0f) << limit;
    EXPECT_EQ(LastPenOperation, kPenOpLine) << limit;
  }
}

TEST(DrawVectorFile, LayerRecordsChooseColoursOnWhiteAndBlackPaper) {
  for (int16_t paper : {int16_t(261), int16_t(274)}) {
    TViewScreen screen;
    PaperColor = paper;
    HighestLayer = 12;
    FitViewToExtent(Extent(0, 0, 100, 75));
    FillLayoutArea();
    std::vector<TVectorRecord> recs;
    for (int layer = 0; layer <= 4; ++layer) {
      recs.push_back(Rec(kRecLayer, float(layer), 0));
      recs.push_back(Rec(kRecContourStart, 10, 10.0f + 12 * layer));
      recs.push_back(Rec(kRecLinePoint, 90, 10.0f + 12 * layer));
    }
    recs.push_back(Rec(kRecLayer, 60, 0));  // out of range: no change
    recs.push_back(Rec(kRecContourStart, 10, 70));
    recs.push_back(Rec(kRecLinePoint, 40, 70));
    recs.push_back(Rec(kRecLayer, 30, 0));  // above the highest layer: layer 12
    recs.push_back(Rec(kRecContourStart, 60, 70));
    recs.push_back(Rec(kRecLinePoint, 90, 70));
    WriteRecords("LAYERS.TMP", recs);
    DrawVectorFile("LAYERS.TMP", plat::kRopCopy, 12, 0);
    int16_t sx, sy;
    WorldToScreen(50, 10, sx, sy);
    EXPECT_EQ(PixelAt(sx, sy), ColourOf(paper == 274 ? 7 : 8));
    WorldToScreen(50, 22, sx, sy);
    EXPECT_EQ(PixelAt(sx, sy), ColourOf(6));
    WorldToScreen(25, 70, sx, sy);
    EXPECT_EQ(PixelAt(sx, sy), ColourOf(1)) << "layer 60 keeps the colour of layer 4";
    WorldToScreen(75, 70, sx, sy);
    EXPECT_EQ(PixelAt(sx, sy), ColourOf(17)) << "layer 30 is cut to layer 12";
    ExpectMatchesGolden(paper == 274 ? "layers_black_paper" : "layers_white_paper", 240, 180);
  }
}

TEST(DrawVectorFile, EmptyTruncatedAndMissingFilesDrawWithoutHarm) {
  TViewScreen screen;
  FitViewToExtent(Extent(0, 0, 100, 75));
  WriteRecords("EMPTY.TMP", {});
  WriteRecords("TRUNC.TMP", {Rec(kRecContourStart, 10, 10), Rec(kRecLinePoint, 90, 60)}, 7);
  for (int limit : {0, 30000}) {
    FastDrawLimit = limit;
    DrawVectorFile("EMPTY.TMP", plat::kRopCopy, 12, 0);
    DrawVectorFile("TRUNC.TMP", plat::kRopCopy, 12, 0);
    DrawVectorFile("", plat::kRopCopy, 12, 0);
  }
  int16_t sx, sy;
  WorldToScreen(50, 35, sx, sy);
  EXPECT_EQ(CountPixels(sx - 2, sy - 2, sx + 2, sy + 2, ColourOf(12)) > 0, true) << "the whole records are drawn";
  EXPECT_EQ(DashPointCount, 0);
}

TEST(DrawVectorFile, EscAnsweredWithYesStopsAfterTheBlock) {
  TViewScreen screen("key Enter\n");  // the answer to the question
  FitViewToExtent(Extent(0, 0, 100, 75));
  // Three blocks: the first draws a line at y = 10, the third one at y = 60.
  std::vector<TVectorRecord> recs(12000, Rec(kRecLinePoint, 90, 10));
  recs[0] = Rec(kRecContourStart, 10, 10);
  recs[10000] = Rec(kRecContourStart, 10, 60);
  for (size_t i = 10001; i < recs.size(); ++i) recs[i] = Rec(kRecLinePoint, 90, 60);
  WriteRecords("BIG.TMP", recs);
  for (int limit : {0, 30000}) {
    FastDrawLimit = limit;
    ErrorCode = 0;
    if (limit == 0) PushKeyCode(27);  // Esc waits when the first block ends
    DrawVectorFile("BIG.TMP", plat::kRopCopy, 12, 0);
    if (limit == 0) {
      EXPECT_EQ(ErrorCode, 1) << "the stop is reported";
      int16_t sx, sy;
      WorldToScreen(50, 10, sx, sy);
      EXPECT_EQ(PixelAt(sx, sy), ColourOf(12));
      WorldToScreen(50, 60, sx, sy);
      EXPECT_NE(PixelAt(sx, sy), ColourOf(12)) << "the third block was not drawn";
    } else {
      EXPECT_EQ(ErrorCode, 0) << "without a key the drawing runs to its end";
    }
  }
  ErrorCode = 0;
}

TEST(DrawVectorRecords, DrawsTheSamePixelsAsTheFileOfTheSameRecords) {
  // Records in memory go the file's way: same blocks, roads, hand-over at a
  // curve, colours, dashes and breaks, so the same pixels and the same pen.
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> inX(2, 98), inY(2, 73), outX(-40, 140), outY(-40, 115);
  std::vector<TVectorRecord> lines;  // long runs over the 5000-record blocks
  for (int i = 0; i < 11000; ++i) {
    if (i % 2300 == 0) lines.push_back(Rec(kRecContourStart, inX(rng), inY(rng), i % 4600 == 0 ? -1.0f : 0.0f));
    else if (i % 1700 == 0) lines.push_back(Rec(kRecToolColour, 0, 0, 65280.0f));
    else if (i % 1300 == 0) lines.push_back(Rec(kRecLayer, float(i % 5), 0));
    else if (i % 900 == 0) lines.push_back(Rec(kRecLinePoint, inX(rng), inY(rng), -10000));
    else if (i % 611 == 0) lines.push_back(Rec(kRec3DPoint, inX(rng), inY(rng), 1.5f));
    else if (i % 37 < 3) lines.push_back(Rec(kRecLinePoint, outX(rng), outY(rng)));
    else lines.push_back(Rec(kRecLinePoint, inX(rng), inY(rng)));
  }
  std::vector<TVectorRecord> curves = lines;  // the fast road hands over at the arc
  curves.insert(curves.begin() + 6000, {Rec(kRecLinePoint, 30, 20), Rec(kRecArc, 12, 0, 2.5f)});
  const std::vector<TVectorRecord> small = {Rec(kRecContourStart, 10, 10), Rec(kRecLinePoint, 10, 10),
                                            Rec(kRecLinePoint, 60, 40), Rec(kRecContourStart, 20, 50, -0.5f),
                                            Rec(kRecLinePoint, 80, 50), Rec(kRecLinePoint, 80, 70)};
  struct TCase {
    const char* what;
    const std::vector<TVectorRecord>* records;
    int32_t fastLimit;
    int mode;
    uint8_t flags;
  };
  const TCase cases[] = {
      {"lines, fast road", &lines, 30000, plat::kRopCopy, 0},
      {"lines, clipping road", &lines, 0, plat::kRopCopy, 0},
      {"lines in xor, colours ignored", &lines, 30000, plat::kRopXor, kDrawIgnoreColours | kDrawIgnoreLayers},
      {"curve handed over", &curves, 30000, plat::kRopCopy, 0},
      {"curve, clipping road", &curves, 0, plat::kRopCopy, 0},
      {"travel moves", &lines, 30000, plat::kRopCopy, kDrawTravelMoves},
      {"dot before each line", &small, 30000, plat::kRopCopy, kDrawDotBeforeLine},
      {"small file, fast road", &small, 30000, plat::kRopCopy, 0},
  };
  TViewScreen screen;
  HighestLayer = 6;
  for (const TCase& c : cases) {
    WriteRecords("SAME.TMP", *c.records);
    FastDrawLimit = c.fastLimit;
    FitViewToExtent(Extent(0, 0, 100, 75));
    ClearGraphicWindow();
    MoveToWorldPoint(0, 0);
    DrawVectorFile("SAME.TMP", c.mode, 12, c.flags);
    const std::vector<uint32_t> fromFile = plat::WindowFrameBuffer().pixels;
    const float penX = WorldPenX, penY = WorldPenY;
    const uint8_t operation = LastPenOperation;
    ClearGraphicWindow();
    MoveToWorldPoint(0, 0);
    DrawVectorRecords(c.records->data(), c.records->size(), c.mode, 12, c.flags);
    EXPECT_TRUE(fromFile == plat::WindowFrameBuffer().pixels) << c.what;
    EXPECT_EQ(WorldPenX, penX) << c.what;
    EXPECT_EQ(WorldPenY, penY) << c.what;
    EXPECT_EQ(LastPenOperation, operation) << c.what;
    EXPECT_EQ(ErrorCode, 0) << c.what;
    EXPECT_EQ(DashPointCount, 0) << c.what;
  }
  DrawVectorRecords(nullptr, 5, plat::kRopCopy, 12, 0);  // nothing to draw, no harm
  EXPECT_EQ(ErrorCode, 0);
}

TEST(DrawVectorRecordRun, DrawsWhatEachRecordInTurnDraws) {
  // A run of records handed over at once draws the pixels of DrawVectorRecord
  // on each in turn and leaves the pen, the current point and a dashed
  // contour as it does: long runs of line points inside and outside the
  // view (stretches beyond one side, stretches crossing it, points that are
  // no numbers), zero steps after moves (dots with point display), dashed
  // contours with breaks, 3D points, layer records and an arc between.
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> inX(2, 98), inY(2, 73), near(-0.05f, 0.05f);
  std::uniform_real_distribution<float> leftX(-300, -1), highY(80, 400), anyX(-300, 400), anyY(-300, 400);
  std::vector<TVectorRecord> recs;
  float x = 50, y = 40;
  for (int i = 0; i < 30000; ++i) {
    const int phase = (i / 700) % 6;
    if (i % 1901 == 0) {
      x = inX(rng), y = inY(rng);
      recs.push_back(Rec(kRecContourStart, x, y, i % 3 == 0 ? -1.0f : 0.0f));  // every third dashed
      recs.push_back(Rec(kRecLinePoint, x, y));                               // a zero step after the move
    } else if (i % 1301 == 0) {
      recs.push_back(Rec(kRecLinePoint, inX(rng), inY(rng), -10000));  // a break
    } else if (i % 997 == 0) {
      recs.push_back(Rec(kRecLayer, float(i % 7), 0));
    } else if (i % 613 == 0) {
      recs.push_back(Rec(kRec3DPoint, inX(rng), inY(rng), 1.5f));
    } else if (i == 15000) {
      recs.push_back(Rec(kRecArc, 12, 0, 2.5f));
    } else if (i % 1499 == 0) {
      const float far[] = {std::numeric_limits<float>::quiet_NaN(), 1e7f, -3e38f,
                           std::numeric_limits<float>::infinity()};
      recs.push_back(Rec(kRecLinePoint, far[size_t(i / 1499) % 4], y));
    } else if (phase == 1) {
      recs.push_back(Rec(kRecLinePoint, leftX(rng), anyY(rng)));  // beyond the left side, any height
    } else if (phase == 3) {
      recs.push_back(Rec(kRecLinePoint, anyX(rng), highY(rng)));  // above, any width
    } else if (phase == 5 && i % 5 == 0) {
      recs.push_back(Rec(kRecLinePoint, anyX(rng), anyY(rng)));  // crossing the view
    } else {
      x = std::clamp(x + near(rng), 2.0f, 98.0f), y = std::clamp(y + near(rng), 2.0f, 73.0f);
      recs.push_back(Rec(kRecLinePoint, x, y));
    }
  }
  // The last steps, of a solid contour, beyond the left side: the pen's
  // state at the end shows them.
  recs.insert(recs.end(), {Rec(kRecContourStart, 50, 40), Rec(kRecLinePoint, 20, 30), Rec(kRecLinePoint, -50, 20),
                           Rec(kRecLinePoint, -60, 30), Rec(kRecLinePoint, -70, 30)});
  struct TCase {
    const char* what;
    int rop;
    uint8_t points;
    size_t chunk;  // records per call of the run
  };
  const TCase cases[] = {{"copy, one call", plat::kRopCopy, 0, 0},
                         {"copy, point display, calls of 333", plat::kRopCopy, 1, 333},
                         {"xor, calls of 4096", plat::kRopXor, 0, 4096},
                         {"copy, calls of 1", plat::kRopCopy, 1, 1}};
  TViewScreen screen;
  HighestLayer = 6;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    PointDisplayOn = c.points;
    FitViewToExtent(Extent(0, 0, 100, 75));
    auto draw = [&](bool inRuns) {
      // Cleared in copy mode: xor would take back what the first drawing left.
      SetDrawColorAndMode(plat::kRopCopy, 12);
      FillColorRect(0, 0, MaxX, MaxY, plat::Rgb(255, 255, 255));
      ClearGraphicWindow();
      SetDrawColorAndMode(c.rop, 12);
      MoveToWorldPoint(0, 0);
      size_t at = 0;
      while (at < recs.size()) {
        size_t end = c.chunk == 0 ? recs.size() : std::min(recs.size(), at + c.chunk);
        // Layer records choose the pen between the runs, as the readers do.
        for (size_t k = at; k < end; ++k) {
          if (recs[k].type == kRecLayer) {
            end = k + 1;
            break;
          }
        }
        const bool layer = recs[end - 1].type == kRecLayer;
        if (inRuns) {
          DrawVectorRecordRun(recs.data() + at, end - at - (layer ? 1 : 0));
        } else {
          for (size_t k = at; k < end - (layer ? 1 : 0); ++k) DrawVectorRecord(recs[k]);
        }
        if (layer) {
          SetPenColor(MapLayerToColorIndex(int32_t(recs[end - 1].x)));
          DrawVectorRecord(recs[end - 1]);
        }
        at = end;
      }
      const int16_t dashes = DashPointCount;
      FlushDashedContour();
      return std::make_tuple(plat::WindowFrameBuffer().pixels, std::bit_cast<uint32_t>(WorldPenX),
                             std::bit_cast<uint32_t>(WorldPenY), PenPendingMove, LastPenOperation, dashes,
                             std::bit_cast<uint32_t>(ViewCurves.current.x));
    };
    const auto each = draw(false);
    EXPECT_TRUE(std::get<0>(each) != std::vector<uint32_t>(std::get<0>(each).size(), std::get<0>(each)[0]))
        << "the records draw something";
    const auto run = draw(true);
    EXPECT_TRUE(std::get<0>(each) == std::get<0>(run)) << "the pixels differ";
    EXPECT_EQ(std::get<1>(each), std::get<1>(run));
    EXPECT_EQ(std::get<2>(each), std::get<2>(run));
    EXPECT_EQ(std::get<3>(each), std::get<3>(run));
    EXPECT_EQ(std::get<4>(each), std::get<4>(run));
    EXPECT_EQ(std::get<5>(each), std::get<5>(run));
    EXPECT_EQ(std::get<6>(each), std::get<6>(run));
  }
  DrawVectorRecordRun(nullptr, 5);  // nothing to draw, no harm
}

TEST(DrawVectorRecords, DotsBeforeLinesAreThoseOfEachRecordInTurn) {
  // A dot at the pen before every line point, then the line: the file's
  // drawing gives the pixels and the pen of doing so record by record, in
  // copy mode (dots and lines taken in runs) and in xor (where the first dot
  // turns the mode to copy). Short steps leave most of the window empty, so
  // that a missing dot shows. Steps of a hundredth of a pixel stand still
  // on most pixels: there a line sets nothing and the dot alone shows,
  // where the contour ends and where a block of records ends.
  struct TStepCase {
    const char* what;
    float step;
  };
  for (const TStepCase& c : {TStepCase{"steps of pixels", 1.5f}, TStepCase{"steps within a pixel", 0.002f}}) {
    std::mt19937 rng(23);
    std::uniform_real_distribution<float> inX(2, 98), inY(2, 73), outX(-40, 140), outY(-40, 115),
        step(-c.step, c.step);
    std::vector<TVectorRecord> records;
    float x = 50, y = 40;
    for (int i = 0; i < 12000; ++i) {
      // A contour that ends on a repeated point shows the dot alone there.
      const bool ends = i % 97 == 0 && !records.empty() && records.back().type == kRecLinePoint;
      if (ends && i % 2 == 0) records.push_back(records.back());
      if (i % 97 == 0) {
        x = inX(rng);
        y = inY(rng);
        records.push_back(Rec(kRecContourStart, x, y));
      } else if (i % 1500 == 0) {
        records.push_back(Rec(kRecToolColour, 0, 0, 65280.0f));
      } else if (i % 401 == 0) {
        records.push_back(Rec(kRecLinePoint, outX(rng), outY(rng)));
      } else {
        x = std::clamp(x + step(rng), 2.0f, 98.0f);
        y = std::clamp(y + step(rng) * (i % 7 == 0 ? 0.01f : 1.0f), 2.0f, 73.0f);
        records.push_back(Rec(kRecLinePoint, x, y));
      }
    }
    TViewScreen screen;
    for (const int mode : {int(plat::kRopCopy), int(plat::kRopXor)}) {
      WriteRecords("DOTS.TMP", records);
      FitViewToExtent(Extent(0, 0, 100, 75));
      ClearGraphicWindow();
      MoveToWorldPoint(0, 0);
      DrawVectorFile("DOTS.TMP", mode, 12, kDrawDotBeforeLine);
      const std::vector<uint32_t> drawn = plat::WindowFrameBuffer().pixels;
      const float penX = WorldPenX, penY = WorldPenY;
      ClearGraphicWindow();
      MoveToWorldPoint(0, 0);
      SetDrawColorAndMode(mode, 12);
      SetFillBrush(8, 12);
      for (const TVectorRecord& r : records) {
        if (r.type == kRecContourStart) {
          MoveToWorldPoint(r.x, r.y);
        } else if (r.type == kRecToolColour) {
          SetPenColor(GetRecordColorIndex(r));
        } else {
          DrawPointMarker(11, WorldPenX, WorldPenY);
          LineOrDotToWorldPoint(r.x, r.y);
        }
      }
      EXPECT_TRUE(drawn == plat::WindowFrameBuffer().pixels) << c.what << ", mode " << mode;
      EXPECT_EQ(WorldPenX, penX) << c.what << ", mode " << mode;
      EXPECT_EQ(WorldPenY, penY) << c.what << ", mode " << mode;
    }
  }
}

TEST(DrawVectorRecords, EscAnsweredWithYesStopsAfterTheBlock) {
  TViewScreen screen("key Enter\n");
  FitViewToExtent(Extent(0, 0, 100, 75));
  std::vector<TVectorRecord> recs(12000, Rec(kRecLinePoint, 90, 10));
  recs[0] = Rec(kRecContourStart, 10, 10);
  recs[10000] = Rec(kRecContourStart, 10, 60);
  for (size_t i = 10001; i < recs.size(); ++i) recs[i] = Rec(kRecLinePoint, 90, 60);
  FastDrawLimit = 30000;
  ErrorCode = 0;
  PushKeyCode(27);
  DrawVectorRecords(recs.data(), recs.size(), plat::kRopCopy, 12, 0);
  EXPECT_EQ(ErrorCode, 1);
  int16_t sx, sy;
  WorldToScreen(50, 10, sx, sy);
  EXPECT_EQ(PixelAt(sx, sy), ColourOf(12));
  WorldToScreen(50, 60, sx, sy);
  EXPECT_NE(PixelAt(sx, sy), ColourOf(12)) << "the third block was not drawn";
  ErrorCode = 0;
}

TEST(Markers, DrawnOnlyInsideTheGraphicWindow) {
  TViewScreen screen;
  FitViewToExtent(Extent(0, 0, 100, 75));
  FillLayoutArea();
  SetPenColor(12);
  DrawPointMarker(9, 50, 40);
  int16_t sx, sy;
  WorldToScreen(50, 40, sx, sy);
  EXPECT_EQ(CountPixels(sx - 4, sy - 4, sx + 4, sy + 4, ColourOf(12)), 49);
  DrawPointMarker(9, 500, 40);
  EXPECT_EQ(CountPixels(DrawingArea.x2 - 4, 0, DrawingArea.x2 + 4, MaxY, ColourOf(12)), 0);
  DrawPointMarker(13, 20, 20);
  WorldToScreen(20, 20, sx, sy);
  EXPECT_EQ(CountPixels(sx - 3, sy - 3, sx + 3, sy + 3, ColourOf(12)), 24);
}

// A contour's end mark needs its point strictly inside the world window: a
// start gets a square outline in dark green, any other point a triangle in
// dark red; a point on the window's edge gets nothing.
TEST(Markers, EndMarksOnlyStrictlyInsideTheWorldWindow) {
  TViewScreen screen;
  FitViewToExtent(Extent(0, 0, 100, 75));
  const struct {
    const char* what;
    TVectorRecord record;
    int greenPixels, redPixels;
  } cases[] = {
      {"start inside", Rec(kRecContourStart, 50, 40), 24, 0},
      {"line point inside", Rec(kRecLinePoint, 50, 40), 0, 1},
      {"start on the left edge", Rec(kRecContourStart, WorldXMin, 40), 0, 0},
      {"start on the top edge", Rec(kRecContourStart, 50, WorldYMax), 0, 0},
      {"line point on the bottom edge", Rec(kRecLinePoint, 50, WorldYMin), 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ClearGraphicWindow();
    int32_t sx, sy;
    WorldToScreenLong(c.record.x, c.record.y, sx, sy);
    DrawContourEndMark(c.record);
    EXPECT_EQ(CountPixels(sx - 3, sy - 3, sx + 3, sy + 3, ColourOf(2)), c.greenPixels);
    const int red = CountPixels(sx - 3, sy - 3, sx + 3, sy + 3, ColourOf(4));
    if (c.redPixels == 0) EXPECT_EQ(red, 0);
    else EXPECT_GT(red, 6) << "the triangle's three sides";
  }
}

// The arrow head at b: two barbs ending 2t behind b along the segment and t
// to either side of it (t = the visible world height / 180); the pen stays
// at b. A segment of no length draws nothing.
TEST(Markers, DirectionArrowBarbsSitBehindTheEnd) {
  TViewScreen screen;
  DrawingArea = TLayoutRect{1, 20, 20, 619, 469};  // tall enough for barbs of a few pixels
  FitViewToExtent(Extent(0, 0, 100, 75));
  FillLayoutArea();
  const uint32_t paper = PixelAt(DrawingArea.x1 + 5, DrawingArea.y2 - 5);
  SetDrawColorAndMode(plat::kRopCopy, 12);
  const float t = (WorldYMax - WorldYMin) / 180.0f;
  DrawDirectionArrow(Rec(kRecContourStart, 20, 40), Rec(kRecLinePoint, 60, 40));
  // The first barb's line starts at its end: that pixel is drawn.
  int16_t sx, sy;
  WorldToScreen(60 - 2 * t, 40 + t, sx, sy);
  EXPECT_EQ(PixelAt(sx, sy), ColourOf(12)) << "the first barb ends 2t behind b";
  WorldToScreen(60 - 2 * t, 40 - t, sx, sy);
  EXPECT_GT(CountPixels(sx - 1, sy - 1, sx + 1, sy + 1, ColourOf(12)), 0) << "the second barb";
  int16_t bx, by;
  WorldToScreen(60, 40, bx, by);
  EXPECT_EQ(PixelAt(bx, by), ColourOf(12));
  int16_t ax, ay;
  WorldToScreen(30, 40, ax, ay);
  EXPECT_EQ(PixelAt(ax, ay), paper) << "only the head is drawn, not the segment";
  EXPECT_EQ(WorldPenX, 60.0f);
  EXPECT_EQ(WorldPenY, 40.0f);
  FillLayoutArea();
  DrawDirectionArrow(Rec(kRecContourStart, 30, 30), Rec(kRecLinePoint, 30, 30));
  int16_t px, py;
  WorldToScreen(30, 30, px, py);
  EXPECT_EQ(CountPixels(px - 6, py - 6, px + 6, py + 6, ColourOf(12)), 0);
}

// The filled squares (9: 7 rows, 12: 9 rows) follow the pen: in copy mode
// they stand in its colour, in xor mode a second drawing takes them away
// (the text editor's position marker and the export position's marker
// are toggled so).
TEST(Markers, FilledSquaresFollowThePenAndAnXorPenTakesThemAway) {
  TViewScreen screen;
  FitViewToExtent(Extent(0, 0, 100, 75));
  FillLayoutArea();
  int16_t sx, sy;
  WorldToScreen(50, 40, sx, sy);
  const struct {
    int kind, half;
  } cases[] = {{9, 3}, {12, 4}};
  for (const auto& c : cases) {
    const int side = 2 * c.half + 1;
    std::vector<uint32_t> before;
    for (int y = sy - 6; y <= sy + 6; ++y)
      for (int x = sx - 6; x <= sx + 6; ++x) before.push_back(PixelAt(x, y));
    SetDrawColorAndMode(plat::kRopXor, 12);
    DrawPointMarker(c.kind, 50, 40);
    EXPECT_EQ(CountPixels(sx - 6, sy - 6, sx + 6, sy + 6, PixelAt(sx, sy)), side * side) << c.kind;
    EXPECT_NE(PixelAt(sx, sy), before[6 * 13 + 6]) << c.kind;
    DrawPointMarker(c.kind, 50, 40);
    std::vector<uint32_t> after;
    for (int y = sy - 6; y <= sy + 6; ++y)
      for (int x = sx - 6; x <= sx + 6; ++x) after.push_back(PixelAt(x, y));
    EXPECT_TRUE(after == before) << c.kind << ": the second xor drawing restores the screen";
    SetDrawColorAndMode(plat::kRopCopy, 12);
    DrawPointMarker(c.kind, 50, 40);
    EXPECT_EQ(CountPixels(sx - 6, sy - 6, sx + 6, sy + 6, ColourOf(12)), side * side) << c.kind;
    FillLayoutArea();
  }
}

}  // namespace

}  // namespace view_transform_test

// Polygon fills on many random polygons: the rows stepped edge by edge agree
// with the crossing rule worked out exactly for every row, and the copy-mode
// road (outline over the whole fill) leaves the pixels of the road that
// writes every pixel once; so do short rows and columns.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/draw.h"

namespace polygon_fill_test {

using namespace plat;

namespace {

constexpr int kW = 64, kH = 48;

struct TCanvas {
  TFrameBuffer fb;
  TDc dc;
  TCanvas() {
    ResizeFrameBuffer(fb, kW, kH, 0);
    DcReset(dc, &fb);
  }
};

// Smallest integer >= num / den.
int64_t CeilOf(__int128 num, __int128 den) {
  if (den < 0) {
    num = -num;
    den = -den;
  }
  __int128 q = num / den;
  if (num % den != 0 && num > 0) ++q;
  return int64_t(q);
}

// The alternate fill worked out row by row: on row y an edge spanning rows
// [min y, max y) is crossed at ceil of its exact x; pixels from an odd
// crossing up to the next one (excluded) are inside.
std::vector<uint32_t> ReferenceFill(const std::vector<TPoint>& pts, TPoint origin, TRect clip, uint32_t pixel) {
  std::vector<uint32_t> out(size_t(kW) * kH, 0);
  const int64_t left = std::max(clip.left, 0), right = std::min(clip.right, kW);
  const int64_t top = std::max(clip.top, 0), bottom = std::min(clip.bottom, kH);
  for (int64_t y = top; y < bottom; ++y) {
    std::vector<int64_t> xs;
    for (size_t i = 0; i < pts.size(); ++i) {
      const int64_t ax = int64_t(pts[i].x) + origin.x, ay = int64_t(pts[i].y) + origin.y;
      const TPoint& nb = pts[(i + 1) % pts.size()];
      const int64_t bx = int64_t(nb.x) + origin.x, by = int64_t(nb.y) + origin.y;
      if (ay == by || y < std::min(ay, by) || y >= std::max(ay, by)) continue;
      xs.push_back(ax + CeilOf(__int128(y - ay) * (bx - ax), by - ay));
    }
    std::sort(xs.begin(), xs.end());
    for (size_t k = 0; k + 1 < xs.size(); k += 2)
      for (int64_t x = std::max(xs[k], left); x < std::min(xs[k + 1], right); ++x)
        out[size_t(y) * kW + size_t(x)] = pixel;
  }
  return out;
}

struct TShape {
  std::vector<TPoint> pts;
  TPoint origin;
  TRect clip;
};

// Convex quadrilaterals like the bands of a wide path, small and large
// random polygons (self-crossing ones too, more points than fit on the
// stack), and polygons reaching far outside the target.
TShape RandomShape(std::mt19937& rng, int kind) {
  auto uni = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  TShape s;
  s.origin = TPoint{uni(-5, 5), uni(-5, 5)};
  s.clip = TRect{uni(-3, 20), uni(-3, 15), uni(40, kW + 3), uni(30, kH + 3)};
  switch (kind) {
    case 0: {  // a band around a short segment, closed with its first point again
      const int sx = uni(0, kW), sy = uni(0, kH), ex = sx + uni(-12, 12), ey = sy + uni(-12, 12);
      const int ws = uni(0, 6), we = uni(0, 6);
      const double len = std::max(1e-9, std::hypot(double(ex - sx), double(ey - sy)));
      const double dx = (ex - sx) / len, dy = (ey - sy) / len;
      auto r = [](double v) { return int(std::lround(v)); };
      s.pts = {{sx - r(ws * dy), sy + r(ws * dx)}, {ex - r(we * dy), ey + r(we * dx)},
               {ex + r(we * dy), ey - r(we * dx)}, {sx + r(ws * dy), sy - r(ws * dx)},
               {sx - r(ws * dy), sy + r(ws * dx)}};
      break;
    }
    case 1:
    case 2: {
      const int n = kind == 1 ? uni(3, 12) : uni(33, 60);
      for (int i = 0; i < n; ++i) s.pts.push_back(TPoint{uni(-10, kW + 10), uni(-10, kH + 10)});
      break;
    }
    default: {  // far corners: the set-up of each edge leaves 64 bits
      const int big = 2000000000;
      s.pts = {{uni(-big, -big / 2), uni(-20, 20)}, {uni(big / 2, big), uni(-big, -big / 2)},
               {uni(0, kW), uni(kH, big)}, {uni(-10, kW + 10), uni(-10, kH + 10)}};
      s.origin = TPoint{0, 0};
      break;
    }
  }
  return s;
}

}  // namespace

TEST(PolygonFill, RowsSteppedAlongTheEdgesMatchTheCrossingRule) {
  std::mt19937 rng(38);
  for (int kind = 0; kind < 4; ++kind) {
    for (int trial = 0; trial < 400; ++trial) {
      const TShape s = RandomShape(rng, kind);
      TCanvas cv;
      DcSetViewportOrigin(cv.dc, s.origin.x, s.origin.y);
      DcSetClipRect(cv.dc, s.clip);
      DcSetPen(cv.dc, TPen{kPenNull, 1, 0});
      DcSetBrush(cv.dc, TBrush{kBrushSolid, 0, Rgb(255, 255, 255)});
      DcPolygon(cv.dc, s.pts.data(), int(s.pts.size()));
      const std::vector<uint32_t> want = ReferenceFill(s.pts, s.origin, s.clip, 0xFFFFFF);
      ASSERT_EQ(cv.fb.pixels, want) << "kind " << kind << " trial " << trial;
    }
  }
}

// On a black target xor writes each outline and fill pixel exactly once, so
// its result is the picture copy mode must leave.
TEST(PolygonFill, CopyModeLeavesThePixelsOfTheOnceEachRoad) {
  struct TInk {
    const char* name;
    TPen pen;
    TBrush brush;
  } inks[] = {
      {"pen and brush", {kPenSolid, 1, Rgb(200, 10, 30)}, {kBrushSolid, 0, Rgb(20, 90, 250)}},
      {"pen width 0", {kPenSolid, 0, Rgb(200, 10, 30)}, {kBrushSolid, 0, Rgb(20, 90, 250)}},
      {"no pen", {kPenNull, 1, Rgb(200, 10, 30)}, {kBrushSolid, 0, Rgb(20, 90, 250)}},
      {"hollow brush", {kPenSolid, 1, Rgb(200, 10, 30)}, {kBrushHollow, 0, Rgb(20, 90, 250)}},
  };
  std::mt19937 rng(83);
  for (const TInk& ink : inks) {
    for (int kind = 0; kind < 4; ++kind) {
      for (int trial = 0; trial < 200; ++trial) {
        const TShape s = RandomShape(rng, kind);
        TCanvas copy, once;
        for (TCanvas* cv : {&copy, &once}) {
          DcSetViewportOrigin(cv->dc, s.origin.x, s.origin.y);
          DcSetClipRect(cv->dc, s.clip);
          DcSetPen(cv->dc, ink.pen);
          DcSetBrush(cv->dc, ink.brush);
          DcSetRop2(cv->dc, cv == &copy ? kRopCopy : kRopXor);
          DcPolygon(cv->dc, s.pts.data(), int(s.pts.size()));
        }
        ASSERT_EQ(copy.fb.pixels, once.fb.pixels) << ink.name << " kind " << kind << " trial " << trial;
      }
    }
  }
}

// Short rows and columns (the crosses at a wide path's joints) take a road
// of their own in copy mode; xor on black steps them the general way.
TEST(PolygonFill, ShortRowsAndColumnsMatchTheSteppedLine) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> at(-2, kW + 1), len(-4, 4);
  for (int trial = 0; trial < 2000; ++trial) {
    const int x = at(rng), y = at(rng) % kH, d = len(rng);
    const bool row = trial % 2 == 0;
    TCanvas copy, once;
    for (TCanvas* cv : {&copy, &once}) {
      DcSetClipRect(cv->dc, TRect{1, 1, kW - 1, kH - 1});
      DcSetPen(cv->dc, TPen{kPenSolid, 1, Rgb(10, 200, 90)});
      DcSetRop2(cv->dc, cv == &copy ? kRopCopy : kRopXor);
      DcMoveTo(cv->dc, x, y);
      DcLineTo(cv->dc, row ? x + d : x, row ? y : y + d);
    }
    ASSERT_EQ(copy.fb.pixels, once.fb.pixels) << x << "," << y << (row ? " row " : " column ") << d;
  }
}

}  // namespace polygon_fill_test

// Wide lines on the screen: segments and points of a pen width drawn as
// filled shapes, straight into the frame buffer where the context allows.
//
// Sections: screen points and pen dots; direct pixels (lines, polygons,
// circles); the clip box and the run; segment shapes and masks; clipping;
// the world-point calls and whole vector files.
#include "view/wide_lines.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "frame/data_slots.h"
#include "frame/file_helpers.h"
#include "frame/layer_colours.h"
#include "frame/main_window.h"
#include "frame/math_constants.h"
#include "frame/param_file.h"
#include "frame/window_draw.h"
#include "model/geometry_2d.h"
#include "model/model_hooks.h"
#include "platform/draw.h"
#include "platform/draw_repeats.h"
#include "platform/window.h"
#include "view/view_transform.h"

TWidePen WidePen;
uint8_t WideStartClipped = 0;

namespace {

constexpr double kClipMarginPx = 100.0;
constexpr int32_t kFileBlock = 5000;
constexpr int32_t kEscPollRecords = 128;
constexpr int kToolTableRecords = 200;
constexpr int kHighlightColour = 12;
constexpr int kMaxLayerRecord = 50;

// Pen colours of the sub-pixel dots by tenths of a pixel of width.
constexpr uint8_t kDotShade[10] = {255, 230, 204, 179, 153, 128, 102, 76, 50, 26};

int16_t ClampWidth(int32_t w) { return int16_t(std::clamp(w, 0, 32000)); }

int16_t ClampScreen(int64_t v) { return int16_t(std::clamp<int64_t>(v, -32000, 32000)); }

// A point far outside (or not a number) rounds to the end of the int range;
// the sum is taken wide so that it clamps instead of overflowing.
void ScreenPointOf(double x, double y, int16_t& sx, int16_t& sy) {
  sx = ClampScreen(int64_t(RoundNearest((x - double(WorldXMin)) * double(ViewScaleX))) + WidePen.screenLeft);
  sy = ClampScreen(int64_t(WidePen.screenBottom) - RoundNearest((y - double(WorldYMin)) * double(ViewScaleY)));
}

// cos and sin of 0, 15, 30, ... 345 degrees.
struct TCircleSteps {
  double c[24], s[24];
  TCircleSteps() {
    for (int i = 0; i < 24; ++i) {
      c[i] = std::cos(i * 15 * kPi / 180.0);
      s[i] = std::sin(i * 15 * kPi / 180.0);
    }
  }
};
const TCircleSteps kCircleSteps;

// The window's frame buffer written straight, for the many small shapes of
// a wide path in copy mode with a solid one-pixel pen (or none) and a solid
// brush (or none): the very pixels DcPolygon and DcLineTo write then, without
// their set-up for every shape.
struct TDirectPixels {
  uint32_t* pixels = nullptr;
  int64_t width = 0;
  int64_t left = 0, top = 0, right = 0, bottom = 0;  // clip, device pixels, right and bottom excluded
  int64_t originX = 0, originY = 0;                  // device pixel of logical (0, 0)
  uint32_t pen = 0, fill = 0;
  bool outlined = false, filled = false;

  bool Inside(int64_t x, int64_t y) const { return x >= left && x < right && y >= top && y < bottom; }
  void Span(int64_t y, int64_t x0, int64_t x1, uint32_t pixel) const {
    x0 = std::max(x0, left);
    x1 = std::min(x1, right);
    if (x0 < x1) std::fill(pixels + y * width + x0, pixels + y * width + x1, pixel);
  }
};

uint32_t PixelOfColour(const plat::TDc& dc, plat::TColorRef c) {
  constexpr uint32_t kPixelBits = 0x00FFFFFF;
  if ((c >> 24) == 1) {  // an index into the palette
    const int index = int(c & 0xFFFF);
    if (index >= std::clamp(dc.palette.count, 0, 256)) return 0;
    return plat::PixelFromColorRef(dc.palette.entries[size_t(index)]) & kPixelBits;
  }
  // A path keeps its colour for long: the last one is remembered.
  static plat::TColorRef lastColour = 0;
  static uint32_t lastPixel = plat::PixelFromColorRef(0) & kPixelBits;
  if (c != lastColour) {
    lastColour = c;
    lastPixel = plat::PixelFromColorRef(c) & kPixelBits;
  }
  return lastPixel;
}

// False where the context would draw in another way: then the general
// drawing calls are used.
bool TakeDirectPixels(TDirectPixels& d) {
  if (DcState != kDcActive) return false;
  const plat::TDc& dc = plat::WindowDc();
  plat::TFrameBuffer* fb = dc.target;
  if (fb == nullptr || fb->width <= 0 || fb->height <= 0 ||
      fb->pixels.size() < size_t(fb->width) * size_t(fb->height))
    return false;
  if (dc.rop2 != plat::kRopCopy || dc.pen.width > 1) return false;
  if (dc.pen.style != plat::kPenSolid && dc.pen.style != plat::kPenNull) return false;
  if (dc.brush.style != plat::kBrushSolid && dc.brush.style != plat::kBrushHollow) return false;
  d.pixels = fb->pixels.data();
  d.width = fb->width;
  d.left = std::max(dc.clip.left, 0);
  d.top = std::max(dc.clip.top, 0);
  d.right = std::min(dc.clip.right, fb->width);
  d.bottom = std::min(dc.clip.bottom, fb->height);
  d.originX = dc.viewportOrigin.x;
  d.originY = dc.viewportOrigin.y;
  d.outlined = dc.pen.style == plat::kPenSolid;
  d.filled = dc.brush.style == plat::kBrushSolid;
  d.pen = PixelOfColour(dc, dc.pen.color);
  d.fill = PixelOfColour(dc, dc.brush.color);
  return true;
}

struct TDevicePoint {
  int64_t x, y;
};

// The one-pixel line from a up to b excluded: step i lies at the minor
// offset floor((2 i minor + major - 1) / (2 major)), halves toward the start.
void DirectLine(const TDirectPixels& d, TDevicePoint a, TDevicePoint b) {
  const int64_t dx = b.x - a.x, dy = b.y - a.y;
  const int64_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
  const bool xMajor = adx >= ady;
  const int64_t major = xMajor ? adx : ady, minor = xMajor ? ady : adx;
  const int64_t stepX = dx < 0 ? -1 : 1, stepY = dy < 0 ? -1 : 1;
  const int64_t den = 2 * major, inc = 2 * minor;
  int64_t x = a.x, y = a.y, rem = major - 1;
  // With both ends inside the clip rectangle every pixel between is.
  const bool inside = d.Inside(a.x, a.y) && d.Inside(b.x, b.y);
  for (int64_t i = 0; i < major; ++i) {
    if (inside || d.Inside(x, y)) d.pixels[y * d.width + x] = d.pen;
    rem += inc;
    const bool carry = rem >= den;
    if (carry) rem -= den;
    if (xMajor) {
      x += stepX;
      if (carry) y += stepY;
    } else {
      y += stepY;
      if (carry) x += stepX;
    }
  }
}

// ceil(n / d) for d > 0.
int64_t CeilDivide(int64_t n, int64_t d) {
  int64_t q = n / d;
  if (n % d != 0 && n > 0) ++q;
  return q;
}

// A polygon of up to 32 points filled alternately with the brush and
// outlined with the pen. A pixel is filled when its centre row's crossing
// pairs enclose it: an edge takes the rows from its upper end up to its lower
// end excluded, crossed at upper x + ceil((row - upper y) dx / dy); a span
// takes its left crossing and leaves its right one. The outline is drawn
// over the fill.
constexpr int kDirectPolygonPoints = 32;
void DirectPolygon(const TDirectPixels& d, const plat::TPoint* pts, int n) {
  TDevicePoint dev[kDirectPolygonPoints];
  int64_t minY = INT64_MAX, maxY = INT64_MIN;
  for (int i = 0; i < n; ++i) {
    dev[i] = TDevicePoint{int64_t(pts[i].x) + d.originX, int64_t(pts[i].y) + d.originY};
    minY = std::min(minY, dev[i].y);
    maxY = std::max(maxY, dev[i].y);
  }
  const int64_t y0 = std::max(minY, d.top), y1 = std::min(maxY, d.bottom);
  if (d.filled && y0 < y1) {
    struct TEdge {
      int64_t x, top, bottom, dx, dy;  // upper end (x, top), rows top .. bottom - 1
    } edges[kDirectPolygonPoints];
    int edgeCount = 0;
    for (int i = 0; i < n; ++i) {
      TDevicePoint a = dev[i], b = dev[i + 1 < n ? i + 1 : 0];
      if (a.y > b.y) std::swap(a, b);
      if (a.y == b.y || b.y <= y0 || a.y >= y1) continue;
      edges[edgeCount++] = TEdge{a.x, a.y, b.y, b.x - a.x, b.y - a.y};
    }
    for (int64_t y = y0; y < y1; ++y) {
      int64_t xs[kDirectPolygonPoints];
      int count = 0;
      for (int i = 0; i < edgeCount; ++i) {
        const TEdge& e = edges[i];
        if (y < e.top || y >= e.bottom) continue;
        const int64_t x = e.x + CeilDivide((y - e.top) * e.dx, e.dy);
        int j = count++;
        for (; j > 0 && xs[j - 1] > x; --j) xs[j] = xs[j - 1];
        xs[j] = x;
      }
      for (int k = 0; k + 1 < count; k += 2) d.Span(y, xs[k], xs[k + 1], d.fill);
    }
  }
  if (d.outlined) {
    for (int i = 0; i < n; ++i) {
      const TDevicePoint a = dev[i], b = dev[i + 1 < n ? i + 1 : 0];
      if (a.x != b.x || a.y != b.y) DirectLine(d, a, b);
    }
  }
}

}  // namespace

void FillSmallPolygon(const plat::TPoint* points, int n) {
  TDirectPixels d;
  if (points != nullptr && n >= 2 && n <= kDirectPolygonPoints && TakeDirectPixels(d)) {
    DirectPolygon(d, points, n);
    return;
  }
  DrawPolygon(n, points);
}

namespace {

// The circle's polygon of radius r about (x, y), closed: 5, 9, 13 or 25 points.
int CirclePoints(int x, int y, int r, plat::TPoint* points) {
  const int step = r > 5 ? 1 : 60 / (10 * r);  // in steps of 15 degrees
  int n = 0;
  for (int i = 0; i < 24; i += step)
    points[n++] = plat::TPoint{RoundNearest(kCircleSteps.c[i] * r) + x, RoundNearest(kCircleSteps.s[i] * r) + y};
  points[n++] = points[0];
  return n;
}

// The pixels of a circle's polygon, fill and outline in one colour, as runs
// about its centre: the polygon's points are the centre plus offsets that
// depend on the radius alone, so its pixels move with the centre.
struct TCircleRun {
  int dy, x0, x1;  // row, and columns x0 .. x1 - 1
};
constexpr int kMaskedCircleRadius = 64;

const std::vector<TCircleRun>& CircleMask(int r) {
  static std::vector<TCircleRun> masks[kMaskedCircleRadius + 1];
  std::vector<TCircleRun>& mask = masks[r];
  if (!mask.empty()) return mask;
  const int centre = r + 2, size = 2 * centre + 1;
  std::vector<uint32_t> bitmap(size_t(size) * size_t(size), 0);
  TDirectPixels d;
  d.pixels = bitmap.data();
  d.width = size;
  d.right = d.bottom = size;
  d.pen = d.fill = 1;
  d.outlined = d.filled = true;
  plat::TPoint points[26];
  DirectPolygon(d, points, CirclePoints(centre, centre, r, points));
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      if (bitmap[size_t(y) * size_t(size) + size_t(x)] == 0) continue;
      int end = x;
      while (end < size && bitmap[size_t(y) * size_t(size) + size_t(end)] != 0) ++end;
      mask.push_back(TCircleRun{y - centre, x - centre, end - centre});
      x = end;
    }
  return mask;
}

void DrawFilledCircleAt(int x, int y, int r) {
  if (r <= 0) return;
  r = std::min(r, kMaxCircleRadius);
  if (r == 1) {
    // The four-point polygon of radius 1 covers exactly a plus of five
    // pixels; drawn without overlap, so that xor drawing stays right. A
    // solid pen in copy mode may write the centre twice: a row and a column,
    // leaving the context as the three lines do.
    TDirectPixels d;
    if (TakeDirectPixels(d) && d.outlined) {
      const int64_t cx = int64_t(x) + d.originX, cy = int64_t(y) + d.originY;
      const TDevicePoint plus[5] = {{cx - 1, cy}, {cx, cy}, {cx + 1, cy}, {cx, cy - 1}, {cx, cy + 1}};
      for (const TDevicePoint& p : plus)
        if (d.Inside(p.x, p.y)) d.pixels[p.y * d.width + p.x] = d.pen;
      plat::TDc& dc = plat::WindowDc();
      dc.current = plat::TPoint{x, y + 2};
      dc.stylePos = 1;
      return;
    }
    DrawScreenLine(x - 1, y, x + 2, y);
    DrawScreenLine(x, y - 1, x, y);
    DrawScreenLine(x, y + 1, x, y + 2);
    return;
  }
  plat::TPoint points[26];
  const int n = CirclePoints(x, y, r, points);
  TDirectPixels d;
  if (r <= kMaskedCircleRadius && TakeDirectPixels(d) && d.outlined && d.filled && d.pen == d.fill) {
    const int64_t cx = int64_t(x) + d.originX, cy = int64_t(y) + d.originY;
    for (const TCircleRun& run : CircleMask(r)) {
      const int64_t row = cy + run.dy;
      if (row >= d.top && row < d.bottom) d.Span(row, cx + run.x0, cx + run.x1, d.pen);
    }
    return;
  }
  FillSmallPolygon(points, n);
}

// The world clip box: the view grown by 100 pixels on every side.
void SetWideClipBox() {
  const float grow = float(kClipMarginPx / double(ViewScaleX));
  WidePen.clipXMin = WorldXMin - grow;
  WidePen.clipXMax = WorldXMax + grow;
  WidePen.clipYMin = WorldYMin - grow;
  WidePen.clipYMax = WorldYMax + grow;
}

// Screen origin of the run: clipped to the graphic window, the origin is its corner.
void StartWideRun(bool clipToWindow) {
  const TLayoutRect& g = DrawingArea;
  if (clipToWindow) {
    SetClipWindow(g.x1, g.y1, g.x2 + 1, g.y2 + 1);
    WidePen.screenLeft = 0;
    WidePen.screenBottom = uint16_t(std::max(0, g.y2 - g.y1));
  } else {
    WidePen.screenLeft = g.x1;
    WidePen.screenBottom = uint16_t(std::max<int>(0, g.y2));
  }
  SetWideClipBox();
  WideStartClipped = 0;
  WidePen.startWidth = WidePen.endWidth = 0;
}

void EndWideRun(bool clipToWindow) {
  if (clipToWindow) ClipToClientArea();
}

uint8_t WideOutCode(double x, double y) {
  uint8_t code = 0;
  if (y < WidePen.clipYMin) code |= 1;
  else if (y > WidePen.clipYMax) code |= 2;
  if (x < WidePen.clipXMin) code |= 4;
  else if (x > WidePen.clipXMax) code |= 8;
  return code;
}

void OnePixelAt(float x, float y) {
  WideMoveToWorldPoint(x, y);
  DrawScreenLine(WidePen.screenX, WidePen.screenY, WidePen.screenX + 1, WidePen.screenY);
}

struct TToolPreview {
  TToolRecord tool;
  uint8_t flags;
  // Half width in pixels of the tool at depth d, and the exact value.
  int16_t WidthAt(double d, double& exact) {
    if (flags & 3) {
      exact = double(tool.tipRadius) * ViewScaleX;
    } else {
      tool.plungeDepth = float(std::max(d, 0.0));
      exact = double(ComputeToolRadiusAtDepth(tool)) * ViewScaleX;
    }
    if (!std::isfinite(exact)) exact = 0;
    return ClampWidth(RoundNearest(exact));
  }
  int16_t WidthAt(double d) {
    double exact;
    return WidthAt(d, exact);
  }
};

// Length and direction of a segment of dx, dy pixels; the short ones of a
// path come from a table of the very same values (a division is exact up to
// the sign, so -dx / g is -(dx / g)).
constexpr int kLengthTable = 64;
struct TLengthTable {
  double length[kLengthTable][kLengthTable];
  double unitX[kLengthTable][kLengthTable];  // ax / length
  double unitY[kLengthTable][kLengthTable];  // ay / length
  TLengthTable() {
    for (int i = 0; i < kLengthTable; ++i)
      for (int j = 0; j < kLengthTable; ++j) {
        length[i][j] = std::hypot(double(i), double(j));
        unitX[i][j] = length[i][j] > 0 ? double(i) / length[i][j] : 0.0;
        unitY[i][j] = length[i][j] > 0 ? double(j) / length[i][j] : 0.0;
      }
  }
};

// Length g of the segment and, for g > 0, dx / g and dy / g.
double SegmentDirection(int dx, int dy, double& ux, double& uy) {
  static const TLengthTable table;
  const int ax = std::abs(dx), ay = std::abs(dy);
  if (ax < kLengthTable && ay < kLengthTable) {
    ux = dx < 0 ? -table.unitX[ax][ay] : table.unitX[ax][ay];
    uy = dy < 0 ? -table.unitY[ax][ay] : table.unitY[ax][ay];
    return table.length[ax][ay];
  }
  const double g = std::hypot(double(dx), double(dy));
  ux = g > 0 ? dx / g : 0.0;
  uy = g > 0 ? dy / g : 0.0;
  return g;
}

}  // namespace

void DrawFilledCircle(int r) { DrawFilledCircleAt(WidePen.screenX, WidePen.screenY, r); }

namespace {

// The shapes of a wide segment from (sx, sy) to (x, y) with half widths ws
// and we (not both 0): the band, the circles of a changing width and the cap
// at the end, handed to the sink in the order they are drawn.
template <typename TSink>
void SegmentShapes(int sx, int sy, int x, int y, int ws, int we, TSink& sink) {
  double dx = 0, dy = 0;
  const double g = SegmentDirection(x - sx, y - sy, dx, dy);
  if (g > 0) {
    const int sdy = RoundNearest(ws * dy), sdx = RoundNearest(ws * dx);
    const int edy = RoundNearest(we * dy), edx = RoundNearest(we * dx);
    // The polygon closes itself: a fifth point back at the first would only
    // add an edge of no length.
    const plat::TPoint quad[4] = {{sx - sdy, sy + sdx}, {x - edy, y + edx}, {x + edy, y - edx}, {sx + sdy, sy - sdx}};
    sink.Polygon(quad, 4);
    const int c = std::abs(ws - we);
    if (c > 1 && (std::abs(x - sx) >= c || std::abs(y - sy) >= c)) {
      for (int i = 1; i < c; i += 2) {
        const int cx = sx + RoundNearest(double(i) * (x - sx) / c);
        const int cy = sy + RoundNearest(double(i) * (y - sy) / c);
        sink.Circle(cx, cy, we > ws ? ws + i : ws - i);
      }
    }
  }
  sink.Circle(x, y, we);
}

struct TScreenShapes {
  void Polygon(const plat::TPoint* points, int n) { FillSmallPolygon(points, n); }
  void Circle(int x, int y, int r) { DrawFilledCircleAt(x, y, r); }
};

// In copy mode with pen and brush of one colour, a segment's pixels are
// those of its shapes together, and they move with its start: they depend
// on its offset and its two widths alone. The segments of a path are short
// and few in kind, so each kind is drawn once into a mask and then copied.
constexpr int kMaskReach = 15;  // offsets up to this many pixels
constexpr int kMaskWidth = 7;   // half widths up to this
constexpr int kMaskSide = 2 * (kMaskReach + kMaskWidth + 3) + 1;

struct TSegmentMask {
  bool built = false;
  std::vector<TCircleRun> runs;  // about the segment's start
  // A radius-1 circle leaves the context's position below itself: the last
  // one's place relative to the start.
  bool movesPen = false;
  int penDx = 0, penDy = 0;
};

struct TMaskShapes {
  TDirectPixels d;
  TSegmentMask& mask;
  void Polygon(const plat::TPoint* points, int n) { DirectPolygon(d, points, n); }
  void Circle(int x, int y, int r) {
    if (r <= 0) return;
    if (r == 1) {
      const int64_t cx = x + d.originX, cy = y + d.originY;
      for (const TDevicePoint& p : {TDevicePoint{cx - 1, cy}, TDevicePoint{cx, cy}, TDevicePoint{cx + 1, cy},
                                    TDevicePoint{cx, cy - 1}, TDevicePoint{cx, cy + 1}})
        d.pixels[p.y * d.width + p.x] = 1;
      mask.movesPen = true;
      mask.penDx = x;
      mask.penDy = y + 2;
      return;
    }
    plat::TPoint points[26];
    DirectPolygon(d, points, CirclePoints(x, y, r, points));
  }
};

const TSegmentMask& SegmentMask(int dx, int dy, int ws, int we) {
  constexpr int kSpan = 2 * kMaskReach + 1, kWidths = kMaskWidth + 1;
  static std::vector<TSegmentMask> masks(size_t(kSpan) * kSpan * kWidths * kWidths);
  TSegmentMask& mask = masks[((size_t(dx + kMaskReach) * kSpan + size_t(dy + kMaskReach)) * kWidths + size_t(ws)) *
                                 kWidths +
                             size_t(we)];
  if (mask.built) return mask;
  std::vector<uint32_t> bitmap(size_t(kMaskSide) * kMaskSide, 0);
  constexpr int centre = kMaskSide / 2;
  TMaskShapes shapes{TDirectPixels{}, mask};
  TDirectPixels& d = shapes.d;
  d.pixels = bitmap.data();
  d.width = kMaskSide;
  d.right = d.bottom = kMaskSide;
  d.originX = d.originY = centre;
  d.pen = d.fill = 1;
  d.outlined = d.filled = true;
  SegmentShapes(0, 0, dx, dy, ws, we, shapes);
  for (int y = 0; y < kMaskSide; ++y)
    for (int x = 0; x < kMaskSide; ++x) {
      if (bitmap[size_t(y) * kMaskSide + size_t(x)] == 0) continue;
      int end = x;
      while (end < kMaskSide && bitmap[size_t(y) * kMaskSide + size_t(end)] != 0) ++end;
      mask.runs.push_back(TCircleRun{y - centre, x - centre, end - centre});
      x = end;
    }
  mask.built = true;
  return mask;
}

// False where the segment is drawn shape by shape.
bool DrawMaskedSegment(int sx, int sy, int x, int y, int ws, int we) {
  const int dx = x - sx, dy = y - sy;
  if (std::abs(dx) > kMaskReach || std::abs(dy) > kMaskReach || ws < 0 || we < 0 || ws > kMaskWidth ||
      we > kMaskWidth)
    return false;
  TDirectPixels d;
  if (!TakeDirectPixels(d) || !d.outlined || !d.filled || d.pen != d.fill) return false;
  const TSegmentMask& mask = SegmentMask(dx, dy, ws, we);
  const int64_t cx = int64_t(sx) + d.originX, cy = int64_t(sy) + d.originY;
  for (const TCircleRun& run : mask.runs) {
    const int64_t row = cy + run.dy;
    if (row >= d.top && row < d.bottom) d.Span(row, cx + run.x0, cx + run.x1, d.pen);
  }
  if (mask.movesPen) {
    plat::TDc& dc = plat::WindowDc();
    dc.current = plat::TPoint{sx + mask.penDx, sy + mask.penDy};
    dc.stylePos = 1;
  }
  return true;
}

}  // namespace

void WideSegmentTo(int x, int y) {
  const int sx = WidePen.screenX, sy = WidePen.screenY;
  const int ws = WidePen.startWidth, we = WidePen.endWidth;
  if (ws > 0 || we > 0) {
    if (!DrawMaskedSegment(sx, sy, x, y, ws, we)) {
      TScreenShapes screen;
      SegmentShapes(sx, sy, x, y, ws, we, screen);
    }
  } else if (x == sx && y == sy) {
    DrawScreenLine(x - 1, y, x, y);
  } else {
    DrawScreenLine(sx, sy, x, y);
  }
  WidePen.screenX = int16_t(x);
  WidePen.screenY = int16_t(y);
}

bool ClipWideSegment(double& x1, double& y1, double& x2, double& y2) {
  const double ox1 = x1, oy1 = y1, ox2 = x2, oy2 = y2;
  const int ws = WidePen.startWidth, we = WidePen.endWidth;
  uint8_t c1 = WideOutCode(x1, y1), c2 = WideOutCode(x2, y2);
  bool startMoved = false;
  // Four moves at most: each puts an end on one more edge of the box.
  for (int guard = 0; guard < 8 && (c1 | c2) != 0; ++guard) {
    if (c1 & c2) return false;
    const bool moveStart = c1 != 0;
    const uint8_t code = moveStart ? c1 : c2;
    double x = 0, y = 0;
    if (code & 1) {
      y = WidePen.clipYMin;
      x = x1 + (x2 - x1) * (y - y1) / (y2 - y1);
    } else if (code & 2) {
      y = WidePen.clipYMax;
      x = x1 + (x2 - x1) * (y - y1) / (y2 - y1);
    } else if (code & 4) {
      x = WidePen.clipXMin;
      y = y1 + (y2 - y1) * (x - x1) / (x2 - x1);
    } else {
      x = WidePen.clipXMax;
      y = y1 + (y2 - y1) * (x - x1) / (x2 - x1);
    }
    if (moveStart) {
      x1 = x;
      y1 = y;
      c1 = WideOutCode(x1, y1);
      startMoved = true;
    } else {
      x2 = x;
      y2 = y;
      c2 = WideOutCode(x2, y2);
    }
  }
  if ((c1 | c2) != 0) return false;
  if (startMoved) {
    const double length = std::hypot(ox2 - ox1, oy2 - oy1);
    const double t = length > 0 ? std::hypot(x1 - ox1, y1 - oy1) / length : 0;
    WidePen.startWidth = ClampWidth(RoundNearest(ws + (we - ws) * t));
    WideStartClipped = 1;
  }
  return true;
}

void WideLineToWorldPoint(float x, float y) {
  double x1 = WorldPenX, y1 = WorldPenY, x2 = x, y2 = y;
  WorldPenX = x;
  WorldPenY = y;
  WidePen.targetX = x;
  WidePen.targetY = y;
  if (!ClipWideSegment(x1, y1, x2, y2)) return;
  if (WideStartClipped) {
    ScreenPointOf(x1, y1, WidePen.screenX, WidePen.screenY);
    WideStartClipped = 0;
    DrawFilledCircle(WidePen.startWidth);
  }
  int16_t ex, ey;
  ScreenPointOf(x2, y2, ex, ey);
  WideSegmentTo(ex, ey);
}

void WideMoveToWorldPoint(float x, float y) {
  WorldPenX = x;
  WorldPenY = y;
  ScreenPointOf(x, y, WidePen.screenX, WidePen.screenY);
}

namespace {

// The pen of a wide run: copy mode, solid, the colour for pen and brush.
void TakeWidePen(int colour) {
  SetFillBrush(0, colour);
  SetDrawColorAndMode(plat::kRopCopy, colour);
  SetPenStyle(0, 0xFFFF, 1);
}

// Strokes of half width 0 are the one-pixel lines of WideSegmentTo. Where
// segments follow on from each other they go to the graphics layer as one
// polyline; the last one is drawn on its own, so that the context ends as
// that segment's line leaves it.
constexpr int kThinChainPoints = 4096;
struct TThinChain {
  plat::TPoint start{};
  plat::TPoint pts[kThinChainPoints];
  int count = 0;
  // The last segment stood still: its one-pixel line was set straight, and
  // the context ends as that line leaves it.
  bool endsStill = false;
  plat::TPoint still{};

  void Flush() {
    if (count > 0) {
      MoveToScreenPoint(start.x, start.y);
      if (count > 1) LineToScreenPoints(count - 1, pts);
      const plat::TPoint from = count > 1 ? pts[count - 2] : start;
      DrawScreenLine(from.x, from.y, pts[count - 1].x, pts[count - 1].y);
      count = 0;
    }
    if (endsStill) {
      plat::TDc& dc = plat::WindowDc();
      dc.current = still;
      dc.stylePos = 1;
      endsStill = false;
    }
  }
  void Still(int x, int y) {
    endsStill = true;
    still = plat::TPoint{x, y};
  }
  // The segment from `from` (the screen pen) to (x, y).
  void Add(plat::TPoint from, int x, int y) {
    endsStill = false;
    if (count == 0) start = from;
    pts[count++] = plat::TPoint{x, y};
    if (count == kThinChainPoints) {
      Flush();
      start = plat::TPoint{x, y};
    }
  }
};

// True where a polyline sets the pixels of its segments drawn one by one:
// a thin solid pen in copy mode.
bool ThinChainsDrawable() { return DcState == kDcActive && plat::DcRepeatedPointChangesNothing(plat::WindowDc()); }

// The records of DrawWideRecords at half width 0. The pen's world and
// screen points, its place in the clip box and the view's mapping are kept
// in locals (written back at the end): most segments lie inside the box and
// take no cut, and a store per point would wait behind the pixel writes.
void DrawThinRecords(const TVectorRecord* records, size_t count) {
  static TThinChain chain;
  TDirectPixels d;
  const bool direct = TakeDirectPixels(d) && d.outlined;
  const double worldX = WorldXMin, worldY = WorldYMin, scaleX = ViewScaleX, scaleY = ViewScaleY;
  const int64_t left = WidePen.screenLeft, bottom = WidePen.screenBottom;
  // ScreenPointOf with the mapping held here: the very same numbers.
  auto screenOf = [&](double x, double y, int16_t& sx, int16_t& sy) {
    sx = ClampScreen(int64_t(RoundNearest((x - worldX) * scaleX)) + left);
    sy = ClampScreen(bottom - RoundNearest((y - worldY) * scaleY));
  };
  // WideLineToWorldPoint with both widths 0: a clipped start has no dot.
  WidePen.startWidth = WidePen.endWidth = 0;
  float penX = WorldPenX, penY = WorldPenY;
  uint8_t penCode = WideOutCode(penX, penY);
  int16_t screenX = WidePen.screenX, screenY = WidePen.screenY;
  float targetX = WidePen.targetX, targetY = WidePen.targetY;
  for (size_t i = 0; i < count; ++i) {
    const TVectorRecord& r = records[i];
    if (r.type == kRecContourStart) {
      chain.Flush();
      penX = r.x;
      penY = r.y;
      penCode = WideOutCode(penX, penY);
      screenOf(penX, penY, screenX, screenY);
      continue;
    }
    if (r.type != kRecLinePoint && r.type != kRec3DPoint) continue;
    double x1 = penX, y1 = penY, x2 = r.x, y2 = r.y;
    penX = targetX = r.x;
    penY = targetY = r.y;
    const uint8_t code = WideOutCode(x2, y2);
    const bool inBox = (penCode | code) == 0;
    penCode = code;
    if (!inBox) {
      if (!ClipWideSegment(x1, y1, x2, y2)) continue;
      if (WideStartClipped) {
        chain.Flush();
        screenOf(x1, y1, screenX, screenY);
        WideStartClipped = 0;
      }
    }
    int16_t ex, ey;
    screenOf(x2, y2, ex, ey);
    if (ex == screenX && ey == screenY) {
      // The line from one pixel left of the point sets that pixel alone.
      if (direct) {
        const int64_t px = int64_t(ex) - 1 + d.originX, py = int64_t(ey) + d.originY;
        if (d.Inside(px, py)) d.pixels[py * d.width + px] = d.pen;
        chain.Still(ex, ey);
      } else {
        chain.Flush();
        DrawScreenLine(ex - 1, ey, ex, ey);
      }
    } else {
      chain.Add(plat::TPoint{screenX, screenY}, ex, ey);
    }
    screenX = ex;
    screenY = ey;
  }
  chain.Flush();
  WorldPenX = penX;
  WorldPenY = penY;
  WidePen.targetX = targetX;
  WidePen.targetY = targetY;
  WidePen.screenX = screenX;
  WidePen.screenY = screenY;
}

// Starts (11) move, line and 3D points (10, 12) draw at the half width w
// pixels; other records are passed over.
void DrawWideRecords(const TVectorRecord* records, size_t count, int16_t w) {
  if (w == 0 && ThinChainsDrawable()) {
    DrawThinRecords(records, count);
    return;
  }
  for (size_t i = 0; i < count; ++i) {
    const TVectorRecord& r = records[i];
    if (r.type == kRecContourStart) {
      WideMoveToWorldPoint(r.x, r.y);
    } else if (r.type == kRecLinePoint || r.type == kRec3DPoint) {
      WidePen.startWidth = WidePen.endWidth = w;
      WideLineToWorldPoint(r.x, r.y);
    }
  }
}

int16_t WideHalfWidthPx(float halfWidth) { return ClampWidth(RoundNearest(double(halfWidth) * ViewScaleX)); }

}  // namespace

void DrawVectorFileWide(const std::string& fileName, int colour, bool clipToWindow, float halfWidth) {
  if (fileName.empty() || !TestFileExists(fileName)) return;
  int slot = 0;
  OpenDataFileSlot(fileName, 1, slot, 0);
  if (slot == 0) return;
  StartWideRun(clipToWindow);
  TRecordBuffer buffer;
  AllocRecordBuffer(1, buffer, 1);
  TakeWidePen(colour);
  WideMoveToWorldPoint(0, 0);
  const int16_t w = WideHalfWidthPx(halfWidth);
  WidePen.startWidth = WidePen.endWidth = w;
  std::vector<TVectorRecord> records(kFileBlock);
  for (;;) {
    int32_t read = 0;
    ReadDataFileSlot(slot, buffer, kFileBlock, read);
    if (read <= 0) break;
    std::memcpy(records.data(), buffer.bytes.data(), size_t(read) * sizeof(TVectorRecord));
    DrawWideRecords(records.data(), size_t(read), w);
    if (ModelUiDoor.checkEscape()) {
      ErrorCode = 1;
      break;
    }
    if (read < kFileBlock) break;
  }
  CloseDataFileSlot(slot);
  AllocRecordBuffer(1, buffer, 0);
  EndWideRun(clipToWindow);
}

void DrawRecordsWide(const TVectorRecord* records, size_t count, int colour, bool clipToWindow, float halfWidth) {
  if (records == nullptr || count == 0) return;
  StartWideRun(clipToWindow);
  TakeWidePen(colour);
  WideMoveToWorldPoint(0, 0);
  const int16_t w = WideHalfWidthPx(halfWidth);
  WidePen.startWidth = WidePen.endWidth = w;
  DrawWideRecords(records, count, w);
  EndWideRun(clipToWindow);
}

void DrawWideSegmentPx(float x1, float y1, float x2, float y2, int halfWidthPx, int colour) {
  StartWideRun(true);
  SetFillBrush(0, colour);
  SetDrawColorAndMode(plat::kRopCopy, colour);
  SetPenStyle(0, 0xFFFF, 1);
  WideMoveToWorldPoint(x1, y1);
  WidePen.startWidth = WidePen.endWidth = ClampWidth(halfWidthPx);
  WideLineToWorldPoint(x2, y2);
  EndWideRun(true);
}

TToolRecord DefaultPreviewTool() {
  TToolRecord tool;
  std::memset(&tool, 0, sizeof tool);
  tool.clearanceHeight = 0.5f;
  tool.tipRadius = 0.1f;
  tool.shankRadius = 2.0f;
  return tool;
}

namespace {

// One tool-width drawing run over records that may come in blocks.
struct TToolWidthRun {
  TToolPreview preview;
  uint8_t flags;
  int drawMode;
  bool fixedColour;
  int current;  // colour for later records
  int pen;      // pen and brush colour of wide segments
  bool dots;
  bool penShaded = false;  // a dot changed the pen
  int16_t w = 0;
  double plungeLevel = 0;
  int64_t seen = 0;
  // Widths of the depths met so far, kept until a tool record changes the
  // tool: a path steps through few depths, and each costs trigonometry.
  // An empty slot holds NaN, which equals no depth (-1 is a depth like any other).
  struct TDepthWidth {
    double depth = std::numeric_limits<double>::quiet_NaN(), exact = 0;
    int16_t width = 0;
  };
  static constexpr int kDepthSlots = 64;
  TDepthWidth depths[kDepthSlots] = {};

  // A depth's slot from the bits of its value; a depth that meets another
  // one's slot takes it over.
  static int DepthSlot(double d) {
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    return int(((bits ^ (bits >> 32)) * 0x9E3779B97F4A7C15ull) >> 58);
  }
  int16_t WidthAt(double d, double& exact) {
    TDepthWidth& slot = depths[DepthSlot(d)];
    if (slot.depth != d) {
      slot.width = preview.WidthAt(d, slot.exact);
      slot.depth = d;
    }
    exact = slot.exact;
    return slot.width;
  }
  void ToolChanged() {
    for (TDepthWidth& slot : depths) slot.depth = std::numeric_limits<double>::quiet_NaN();
  }
  void TakePen(int colour) {
    pen = colour;
    SetFillBrush(0, colour);
    SetDrawColorAndMode(drawMode, colour);
    penShaded = false;
  }
};

void BeginToolWidthRun(TToolWidthRun& run) {
  StartWideRun(true);
  // Bit 3 draws everything, the fill too, in colour 12. The brush first: it
  // sets the pen and copy mode as well.
  run.TakePen((run.flags & 8) ? kHighlightColour : run.current);
  SetPenStyle(0, 0xFFFF, 1);
  WideMoveToWorldPoint(0, 0);
  double exact = 0;
  run.w = run.WidthAt(0, exact);
  run.plungeLevel = 0;
  WidePen.endWidth = run.w;
}

// False when Esc stopped the run.
bool DrawToolWidthRecords(TToolWidthRun& run, const TVectorRecord* records, int32_t count) {
  const uint8_t flags = run.flags;
  for (int32_t i = 0; i < count; ++i) {
    TVectorRecord r = records[i];
    if (r.type == kRec3DPoint && double(r.z) >= run.plungeLevel && (flags & 3) == 1 && WidePen.endWidth > 1)
      r.type = kRecLinePoint;
    switch (r.type) {
      case kRecLinePoint:
        WidePen.startWidth = WidePen.endWidth = run.w;
        if (run.dots) OnePixelAt(r.x, r.y);
        else WideLineToWorldPoint(r.x, r.y);
        break;
      case kRecContourStart:
        WidePen.endWidth = 0;
        WideMoveToWorldPoint(r.x, r.y);
        break;
      case kRec3DPoint: {
        if ((flags & 3) != 0 || (r.z < 0 && WidePen.endWidth < 2)) {
          WideMoveToWorldPoint(r.x, r.y);
          break;
        }
        WidePen.startWidth = WidePen.endWidth;
        double exact = 0;
        const int16_t wz = run.WidthAt(r.z, exact);
        if (run.dots && wz == 0) {
          // Tenths of a pixel; the small addition keeps 0.3 from a float's 0.29999 at 3.
          // A hostile tool gives any width, huge or negative: the shade is
          // judged before the value becomes an integer.
          const double tenths = r.z == 0 ? 0.0 : std::floor(exact * 10 + 1e-4);
          if (tenths >= 0 && tenths < 10) {
            const uint8_t shade = kDotShade[int(tenths)];
            SetPenRgb(plat::Rgb(shade, shade, 255));
            run.penShaded = true;
          }
          OnePixelAt(r.x, r.y);
        } else {
          WidePen.endWidth = wz;
          if (run.penShaded) run.TakePen(run.pen);
          WideLineToWorldPoint(r.x, r.y);
        }
        break;
      }
      case kRecLayer:
        if (r.x >= 0 && r.x <= kMaxLayerRecord && !run.fixedColour) {
          run.current = MapLayerToColorIndex(int32_t(r.x));
          if (!(flags & 8)) run.TakePen(run.current);
        }
        break;
      case kRecTool1:
        if (!(flags & 32)) {
          run.preview.tool.shankRadius = r.x;
          run.preview.tool.tipRadius = r.y;
          run.preview.tool.angle = r.z;
          run.ToolChanged();
        }
        break;
      case kRecToolColour:
        if (!(flags & 32)) {
          run.preview.tool.ballRadius = r.x;
          run.ToolChanged();
          if (run.fixedColour) break;
          run.current = GetRecordColorIndex(r);
          if (!(flags & 8)) run.TakePen(run.current);
        }
        break;
      case kRecToolFeed:
        if (!(flags & 32)) {
          run.plungeLevel = std::max(double(r.y) - 0.001, 0.0);
          double exact = 0;
          run.w = run.WidthAt(r.y, exact);
        }
        break;
      default:
        break;
    }
    if (++run.seen % kEscPollRecords == 0 && ModelUiDoor.checkEscape()) {
      ErrorCode = 1;
      return false;
    }
  }
  return true;
}

void EndToolWidthRun() {
  SetRopCopy();
  EndWideRun(true);
}

TToolWidthRun MakeToolWidthRun(uint8_t flags, int drawMode, const TToolRecord& tool, int colour) {
  TToolWidthRun run{TToolPreview{tool, flags}, flags, drawMode, colour < 0, std::abs(colour), std::abs(colour),
                    (PointDisplayOn & 1) != 0};
  return run;
}

}  // namespace

// The file is read in blocks and drawn as it comes.
void PreviewToolWidth(const std::string& fileName, uint8_t flags, int colour) {
  if (fileName.empty() || !TestFileExists(fileName)) return;
  ErrorCode = 0;
  TToolRecord tool = DefaultPreviewTool();
  if ((flags & 16) && CurrentLayer < kToolTableRecords) {
    std::vector<TToolRecord> table(size_t(CurrentLayer) + 1);
    GetParamBlock(15, table.data(), uint16_t(table.size() * sizeof(TToolRecord)));
    tool = table.back();
  }
  int slot = 0;
  OpenDataFileSlot(fileName, 1, slot, 0);
  if (slot == 0) return;
  if (DataFileSlotSize(slot) >= 2) {
    TRecordBuffer buffer;
    AllocRecordBuffer(1, buffer, 1);
    std::vector<TVectorRecord> records(kFileBlock);
    TToolWidthRun run = MakeToolWidthRun(flags, plat::kRopCopy, tool, colour);
    BeginToolWidthRun(run);
    for (;;) {
      int32_t read = 0;
      ReadDataFileSlot(slot, buffer, kFileBlock, read);
      if (read <= 0) break;
      std::memcpy(records.data(), buffer.bytes.data(), size_t(read) * sizeof(TVectorRecord));
      if (!DrawToolWidthRecords(run, records.data(), read) || read < kFileBlock) break;
    }
    EndToolWidthRun();
    AllocRecordBuffer(1, buffer, 0);
  }
  CloseDataFileSlot(slot);
}

void DrawBufferWithToolWidth(const TVectorRecord* records, int32_t count, uint8_t flags, int drawMode,
                             const TToolRecord& tool, int colour) {
  if (records == nullptr || count < 2) return;
  TToolWidthRun run = MakeToolWidthRun(flags, drawMode, tool, colour);
  BeginToolWidthRun(run);
  DrawToolWidthRecords(run, records, count);
  EndToolWidthRun();
}

void FillScreenRectByLines(int x1, int y1, int x2, int y2) {
  for (int y = y1; y <= y2; ++y) DrawScreenLine(x1, y, x2 + 1, y);
}

void FillWorldExtentXor(const TExtentsPair& extent, int colour) {
  const TPointRecord& lo = extent.minCorner;
  const TPointRecord& hi = extent.maxCorner;
  if (!(lo.x >= WorldXMin && lo.y >= WorldYMin && hi.x <= WorldXMax && hi.y <= WorldYMax)) return;
  EraseMouseCursor();
  SetDrawColorAndMode(plat::kRopXor, colour);
  const TLayoutRect& g = DrawingArea;
  const int left = RoundNearest((double(lo.x) - WorldXMin) * ViewScaleX) + g.x1;
  const int right = RoundNearest((double(hi.x) - WorldXMin) * ViewScaleX) + g.x1;
  const int top = g.y2 - RoundNearest((double(hi.y) - WorldYMin) * ViewScaleY);
  const int bottom = g.y2 - RoundNearest((double(lo.y) - WorldYMin) * ViewScaleY);
  FillScreenRectByLines(left, top, right, bottom);
  SetRopCopy();
}

// Drawing context: colours, state, clipping, lines and filled shapes.
//
// Sections:
//   colours, frame buffer and palette
//   context state and clipping
//   raster operations and the painter
//   pens: dash patterns, thin lines, wide strokes
//   brushes
//   lines, polylines and polygons
//   rectangles, ellipses, filled rectangles and pixels
//
// All coordinates become 64-bit device coordinates before any arithmetic,
// and every primitive narrows its work to the clip rectangle first, so
// coordinates far outside the frame buffer cost nothing and never write
// outside it.
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "platform/draw.h"
#include "platform/draw_internal.h"
#include "platform/draw_repeats.h"

namespace plat {

// ---------------------------------------------------------------------------
// colours, frame buffer and palette

uint32_t PixelFromColorRef(TColorRef c) {
  return ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}

TColorRef ColorRefFromPixel(uint32_t pixel) {
  return ((pixel >> 16) & 0xFFu) | (pixel & 0xFF00u) | ((pixel & 0xFFu) << 16);
}

void ResizeFrameBuffer(TFrameBuffer& fb, int width, int height, uint32_t fill) {
  if (width <= 0 || height <= 0) {
    width = 0;
    height = 0;
  }
  fb.width = width;
  fb.height = height;
  fb.pixels.assign(size_t(width) * size_t(height), fill & kPixelMask);
}

int NearestPaletteIndex(const TPalette& pal, TColorRef c) {
  int count = std::clamp(pal.count, 0, 256);
  int best = 0;
  long bestDist = std::numeric_limits<long>::max();
  for (int i = 0; i < count; ++i) {
    TColorRef e = pal.entries[size_t(i)];
    long dr = RedOf(e) - RedOf(c), dg = GreenOf(e) - GreenOf(c), db = BlueOf(e) - BlueOf(c);
    long d = dr * dr + dg * dg + db * db;
    if (d < bestDist) {
      bestDist = d;
      best = i;
    }
  }
  return best;
}

uint32_t DcPixelOf(const TDc& dc, TColorRef c) {
  if ((c >> 24) == 1) {  // palette index reference
    int index = int(c & 0xFFFF);
    if (index < std::clamp(dc.palette.count, 0, 256)) return PixelFromColorRef(dc.palette.entries[size_t(index)]);
    return 0;
  }
  return PixelFromColorRef(c);
}

// ---------------------------------------------------------------------------
// context state and clipping

bool DcHasTarget(const TDc& dc) {
  const TFrameBuffer* fb = dc.target;
  return fb && fb->width > 0 && fb->height > 0 &&
         fb->pixels.size() >= size_t(fb->width) * size_t(fb->height);
}

namespace {
// The clip rectangle of a context known to have a target.
inline TDevClip TargetClip(const TDc& dc) {
  TDevClip c;
  c.left = std::max<int64_t>(dc.clip.left, 0);
  c.top = std::max<int64_t>(dc.clip.top, 0);
  c.right = std::min<int64_t>(dc.clip.right, dc.target->width);
  c.bottom = std::min<int64_t>(dc.clip.bottom, dc.target->height);
  if (c.Empty()) c = TDevClip{};
  return c;
}

// The painter of a context known to have a target: the drawing calls made
// for every segment of a path check the target once.
inline TPainter TargetPainter(TDc& dc, int rop2) {
  TPainter p;
  p.fb = dc.target;
  p.clip = TargetClip(dc);
  p.rop2 = RopCopies(rop2) ? kRopCopy : rop2;
  return p;
}
}  // namespace

TDevClip DcDeviceClip(const TDc& dc) {
  if (!DcHasTarget(dc)) return TDevClip{};
  return TargetClip(dc);
}

void DcReset(TDc& dc, TFrameBuffer* target) {
  TPalette palette = dc.palette;  // the palette belongs to the window, not to the drawing state
  dc = TDc{};
  dc.palette = palette;
  dc.target = target;
  DcResetClip(dc);
}

void DcSetPen(TDc& dc, const TPen& pen) { dc.pen = pen; }
void DcSetBrush(TDc& dc, const TBrush& brush) { dc.brush = brush; }
void DcSetRop2(TDc& dc, int rop2) { dc.rop2 = rop2; }
void DcSetTextColor(TDc& dc, TColorRef c) { dc.textColor = c; }
void DcSetBkColor(TDc& dc, TColorRef c) { dc.bkColor = c; }
void DcSetBkMode(TDc& dc, int mode) { dc.bkMode = mode; }
void DcSetTextAlign(TDc& dc, int align) { dc.textAlign = align; }
void DcSelectFont(TDc& dc, const TFontSpec& font) { dc.font = font; }

static int ClampToInt(int64_t v) {
  return int(std::clamp<int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

void DcSetClipRect(TDc& dc, const TRect& r) {
  int w = dc.target ? std::max(dc.target->width, 0) : 0;
  int h = dc.target ? std::max(dc.target->height, 0) : 0;
  TRect c;
  c.left = std::clamp(r.left, 0, w);
  c.top = std::clamp(r.top, 0, h);
  c.right = std::clamp(r.right, c.left, w);
  c.bottom = std::clamp(r.bottom, c.top, h);
  dc.clip = c;
}

void DcResetClip(TDc& dc) {
  int w = dc.target ? std::max(dc.target->width, 0) : 0;
  int h = dc.target ? std::max(dc.target->height, 0) : 0;
  dc.clip = TRect{0, 0, w, h};
}

void DcIntersectClip(TDc& dc, const TRect& r) {
  int64_t ox = dc.viewportOrigin.x, oy = dc.viewportOrigin.y;
  TRect c = dc.clip;
  c.left = ClampToInt(std::max<int64_t>(c.left, r.left + ox));
  c.top = ClampToInt(std::max<int64_t>(c.top, r.top + oy));
  c.right = ClampToInt(std::min<int64_t>(c.right, r.right + ox));
  c.bottom = ClampToInt(std::min<int64_t>(c.bottom, r.bottom + oy));
  if (c.right < c.left) c.right = c.left;
  if (c.bottom < c.top) c.bottom = c.top;
  dc.clip = c;
}

void DcSetViewportOrigin(TDc& dc, int x, int y) { dc.viewportOrigin = TPoint{x, y}; }

// ---------------------------------------------------------------------------
// raster operations and the painter

uint32_t ApplyRop2(int rop2, uint32_t src, uint32_t dst) {
  if (RopCopies(rop2)) return src & kPixelMask;
  // The code minus one is a truth table over (source bit, destination bit).
  unsigned table = unsigned(rop2 - 1);
  uint32_t r = 0;
  if (table & 1) r |= ~src & ~dst;
  if (table & 2) r |= ~src & dst;
  if (table & 4) r |= src & ~dst;
  if (table & 8) r |= src & dst;
  return r & kPixelMask;
}

void TPainter::Span(int64_t y, int64_t x0, int64_t x1, uint32_t pixel) const {
  if (y < clip.top || y >= clip.bottom) return;
  x0 = std::max(x0, clip.left);
  x1 = std::min(x1, clip.right);
  if (x0 >= x1) return;
  uint32_t* row = fb->pixels.data() + size_t(y) * size_t(fb->width);
  if (rop2 == kRopCopy) {
    std::fill(row + x0, row + x1, pixel & kPixelMask);
    return;
  }
  for (int64_t x = x0; x < x1; ++x) row[x] = ApplyRop2(rop2, pixel, row[x]);
}

TPainter DcPainter(TDc& dc, int rop2) {
  TPainter p;
  p.fb = dc.target;
  p.clip = DcDeviceClip(dc);
  // A code that copies is the copy: the painter's quick roads take it.
  p.rop2 = RopCopies(rop2) ? kRopCopy : rop2;
  return p;
}

namespace {

// No member initialisers: the polygon's stack buffer is not cleared per call.
struct TDevPoint {
  int64_t x, y;
};

TDevPoint ToDevice(const TDc& dc, int x, int y) {
  return TDevPoint{int64_t(x) + dc.viewportOrigin.x, int64_t(y) + dc.viewportOrigin.y};
}

// A run of pixels x0 .. x1 - 1 on row y, to be written in one colour.
struct TRun {
  int64_t y = 0, x0 = 0, x1 = 0;
  uint32_t pixel = 0;
};

void SortRuns(std::vector<TRun>& runs) {
  std::sort(runs.begin(), runs.end(), [](const TRun& a, const TRun& b) {
    return a.y != b.y ? a.y < b.y : a.x0 < b.x0;
  });
  // A pixel reached twice (crossing edges) is written once, so xor shapes keep it.
  size_t out = 0;
  for (size_t i = 0; i < runs.size(); ++i) {
    if (out > 0 && runs[out - 1].y == runs[i].y && runs[i].x0 < runs[out - 1].x1) {
      runs[i].x0 = runs[out - 1].x1;
      if (runs[i].x0 >= runs[i].x1) continue;
    }
    runs[out++] = runs[i];
  }
  runs.resize(out);
}

void PaintRuns(const TPainter& p, const std::vector<TRun>& runs) {
  for (const TRun& r : runs) p.Span(r.y, r.x0, r.x1, r.pixel);
}

// ---------------------------------------------------------------------------
// pens: dash patterns, thin lines, wide strokes

// On/off lengths in pixels of the cosmetic pen styles; every period divides 24.
struct TDashPattern {
  int count;
  int lengths[6];
  int period;
};
constexpr TDashPattern kDashPatterns[4] = {
    {2, {18, 6}, 24},             // dashed
    {2, {3, 3}, 6},               // dotted
    {4, {9, 6, 3, 6}, 24},        // dash-dot
    {6, {9, 3, 3, 3, 3, 3}, 24},  // dash-dot-dot
};
constexpr int kStylePeriod = 24;

// True for the styles without gaps.
bool PatternSolid(int style) { return style < kPenDash || style > kPenDashDotDot; }

bool PatternOn(int style, int64_t pos) {
  if (PatternSolid(style)) return true;
  const TDashPattern& d = kDashPatterns[style - kPenDash];
  int64_t at = pos % d.period;
  for (int i = 0; i < d.count; ++i) {
    if (at < d.lengths[i]) return (i % 2) == 0;
    at -= d.lengths[i];
  }
  return true;
}

struct TPenInk {
  bool visible = false;
  bool wide = false;
  int width = 1;
  int style = kPenSolid;
  uint32_t pen = 0;
  uint32_t bk = 0;
  bool gapsInBk = false;  // dash gaps drawn in the background colour
};

TPenInk PenInk(const TDc& dc) {
  TPenInk ink;
  ink.visible = dc.pen.style != kPenNull;
  ink.width = std::clamp(dc.pen.width, 1, 4096);
  ink.wide = ink.width > 1;
  ink.style = ink.wide ? int(kPenSolid) : dc.pen.style;
  ink.pen = DcPixelOf(dc, dc.pen.color);
  ink.bk = DcPixelOf(dc, dc.bkColor);
  ink.gapsInBk = dc.bkMode == kBkOpaque;
  return ink;
}

// Visits the pixels of the one-pixel line from (x0, y0) up to but excluding
// (x1, y1) that lie inside the clip rectangle, as (step index, x, y). The
// pixel of step i is fixed by i alone (closed-form Bresenham, halves rounded
// toward the start), so clipping never moves a pixel and only the steps
// inside the clip rectangle are visited.
template <class F>
void VisitThinLine(int64_t x0, int64_t y0, int64_t x1, int64_t y1, const TDevClip& clip, F&& visit) {
  int64_t dx = x1 - x0, dy = y1 - y0;
  int64_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
  if ((adx == 0 && ady == 0) || clip.Empty()) return;
  bool xMajor = adx >= ady;
  int64_t major = xMajor ? adx : ady, minor = xMajor ? ady : adx;
  int64_t sMajor = (xMajor ? dx : dy) < 0 ? -1 : 1;
  int64_t sMinor = (xMajor ? dy : dx) < 0 ? -1 : 1;
  int64_t majorStart = xMajor ? x0 : y0, minorStart = xMajor ? y0 : x0;
  int64_t lo = xMajor ? clip.left : clip.top, hi = xMajor ? clip.right : clip.bottom;
  int64_t first, last;
  if (sMajor > 0) {
    first = lo - majorStart;
    last = hi - 1 - majorStart;
  } else {
    first = majorStart - (hi - 1);
    last = majorStart - lo;
  }
  first = std::max<int64_t>(first, 0);
  last = std::min<int64_t>(last, major - 1);
  if (first > last) return;
  // Minor offset of step i: floor((2 i minor + major - 1) / (2 major)),
  // exact for the first visited step, then kept as quotient and remainder.
  const int64_t den = 2 * major, inc = 2 * minor;
  int64_t m = 0, rem = major - 1;
  if (first > 0) {
    // 128 bits only where the product may leave 64 (coordinates far outside).
    if (first < (int64_t(1) << 30) && inc < (int64_t(1) << 32)) {
      const int64_t num = inc * first + major - 1;
      m = num / den, rem = num % den;
    } else {
      const __int128 num = __int128(inc) * first + major - 1;
      m = int64_t(num / den), rem = int64_t(num % den);
    }
  }
  for (int64_t i = first; i <= last; ++i) {
    int64_t a = majorStart + sMajor * i, b = minorStart + sMinor * m;
    int64_t x = xMajor ? a : b, y = xMajor ? b : a;
    if (clip.Contains(x, y)) visit(i, x, y);
    rem += inc;
    if (rem >= den) {
      rem -= den;
      ++m;
    }
  }
}

// A solid line copied into the frame buffer, the bulk of every redraw. A
// line with both ends inside the clip rectangle lies inside it, so its
// pixels are stepped through without a test each; the steps are those of
// VisitThinLine.
[[gnu::noinline]] void SolidCopyLineClipped(const TPainter& p, TDevPoint a, TDevPoint b, uint32_t pixel) {
  uint32_t* pixels = p.fb->pixels.data();
  const int64_t width = p.fb->width;
  VisitThinLine(a.x, a.y, b.x, b.y, p.clip, [&](int64_t, int64_t x, int64_t y) { pixels[y * width + x] = pixel; });
}

inline void SolidCopyLine(const TPainter& p, TDevPoint a, TDevPoint b, uint32_t pixel) {
  if (!p.clip.Contains(a.x, a.y) || !p.clip.Contains(b.x, b.y)) {
    SolidCopyLineClipped(p, a, b, pixel);
    return;
  }
  uint32_t* pixels = p.fb->pixels.data();
  const int64_t width = p.fb->width;
  const int64_t dx = b.x - a.x, dy = b.y - a.y;
  // Rows and columns (the small crosses of a wide path's ends) step without
  // the error term: the same pixels, from the start up to the end excluded.
  if (dy == 0) {
    uint32_t* row = pixels + a.y * width;
    if (dx > 0) std::fill(row + a.x, row + b.x, pixel);
    else if (dx < 0) std::fill(row + b.x + 1, row + a.x + 1, pixel);
    return;
  }
  if (dx == 0) {
    const int64_t step = dy < 0 ? -width : width, count = dy < 0 ? -dy : dy;
    uint32_t* at = pixels + a.y * width + a.x;
    for (int64_t i = 0; i < count; ++i, at += step) *at = pixel;
    return;
  }
  const int64_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
  const int64_t stepX = dx < 0 ? -1 : 1, stepY = dy < 0 ? -width : width;
  const bool xMajor = adx >= ady;
  const int64_t major = xMajor ? adx : ady, minor = xMajor ? ady : adx;
  const int64_t stepMajor = xMajor ? stepX : stepY, stepMinor = xMajor ? stepY : stepX;
  const int64_t den = 2 * major, inc = 2 * minor;
  int64_t at = a.y * width + a.x, rem = major - 1;
  for (int64_t i = 0; i < major; ++i) {
    pixels[at] = pixel;
    at += stepMajor;
    rem += inc;
    if (rem >= den) {
      rem -= den;
      at += stepMinor;
    }
  }
}

// Number of pattern steps a thin line takes (its pixel count before clipping).
int64_t ThinLineSteps(int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
  int64_t adx = x1 > x0 ? x1 - x0 : x0 - x1, ady = y1 > y0 ? y1 - y0 : y0 - y1;
  return std::max(adx, ady);
}

// Draws (or collects, when runs is given) a thin styled line; pos is the
// pattern position, advanced by the line's length.
void ThinLine(const TPainter& p, const TPenInk& ink, TDevPoint a, TDevPoint b, int64_t& pos,
              std::vector<TRun>* runs) {
  int64_t start = pos;
  if (!runs && p.rop2 == kRopCopy && PatternSolid(ink.style)) {
    SolidCopyLine(p, a, b, ink.pen & kPixelMask);
    pos = (start + ThinLineSteps(a.x, a.y, b.x, b.y)) % kStylePeriod;
    return;
  }
  VisitThinLine(a.x, a.y, b.x, b.y, p.clip, [&](int64_t i, int64_t x, int64_t y) {
    uint32_t pixel;
    if (PatternOn(ink.style, start + i)) pixel = ink.pen;
    else if (ink.gapsInBk) pixel = ink.bk;
    else return;
    if (runs) runs->push_back(TRun{y, x, x + 1, pixel});
    else p.Plot(x, y, pixel);
  });
  pos = (start + ThinLineSteps(a.x, a.y, b.x, b.y)) % kStylePeriod;
}

struct TSegment {
  double ax, ay, bx, by;
};

// The open interval of x on row y within distance r of the segment (a
// capsule); false when the row misses it.
bool CapsuleRow(const TSegment& s, double r, double y, double& lo, double& hi) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  lo = kInf;
  hi = -kInf;
  auto cap = [&](double cx, double cy) {
    double dy = y - cy, d2 = r * r - dy * dy;
    if (d2 <= 0) return;
    double h = std::sqrt(d2);
    lo = std::min(lo, cx - h);
    hi = std::max(hi, cx + h);
  };
  cap(s.ax, s.ay);
  cap(s.bx, s.by);
  double ex = s.bx - s.ax, ey = s.by - s.ay, len = std::hypot(ex, ey);
  if (len > 0) {
    double ux = ex / len, uy = ey / len, ry = y - s.ay;
    // Along the segment: 0 <= (x - ax) ux + ry uy <= len.
    double tLo = -kInf, tHi = kInf;
    if (ux != 0) {
      double p = s.ax - ry * uy / ux, q = s.ax + (len - ry * uy) / ux;
      tLo = std::min(p, q);
      tHi = std::max(p, q);
    } else if (ry * uy < 0 || ry * uy > len) {
      tLo = kInf;
      tHi = -kInf;
    }
    // Across: |ry ux - (x - ax) uy| < r.
    double sLo = -kInf, sHi = kInf;
    if (uy != 0) {
      double p = s.ax + (ry * ux - r) / uy, q = s.ax + (ry * ux + r) / uy;
      sLo = std::min(p, q);
      sHi = std::max(p, q);
    } else if (std::fabs(ry * ux) >= r) {
      sLo = kInf;
      sHi = -kInf;
    }
    double bLo = std::max(tLo, sLo), bHi = std::min(tHi, sHi);
    if (bLo < bHi) {
      lo = std::min(lo, bLo);
      hi = std::max(hi, bHi);
    }
  }
  return lo < hi;
}

// The pixels (centres) within width / 2 of a chain of segments, as runs of
// one colour; overlapping parts are merged so each pixel appears once.
void WideStrokeRuns(const std::vector<TSegment>& segs, int width, const TDevClip& clip, uint32_t pixel,
                    std::vector<TRun>& out) {
  if (segs.empty() || clip.Empty()) return;
  double r = width / 2.0;
  double minY = std::numeric_limits<double>::infinity(), maxY = -minY;
  for (const TSegment& s : segs) {
    minY = std::min({minY, s.ay, s.by});
    maxY = std::max({maxY, s.ay, s.by});
  }
  // Clamped in floating point first: the points may lie far outside.
  int64_t y0 = int64_t(std::floor(std::clamp(minY - r, double(clip.top), double(clip.bottom))));
  int64_t y1 = int64_t(std::ceil(std::clamp(maxY + r, double(clip.top) - 1, double(clip.bottom) - 1)));
  std::vector<std::pair<int64_t, int64_t>> spans;
  for (int64_t y = y0; y <= y1; ++y) {
    spans.clear();
    for (const TSegment& s : segs) {
      double lo, hi;
      if (!CapsuleRow(s, r, double(y), lo, hi)) continue;
      lo = std::max(lo, double(clip.left) - 1);
      hi = std::min(hi, double(clip.right) + 1);
      int64_t xa = int64_t(std::floor(lo)) + 1, xb = int64_t(std::ceil(hi)) - 1;
      if (xa <= xb) spans.emplace_back(xa, xb + 1);
    }
    std::sort(spans.begin(), spans.end());
    size_t i = 0;
    while (i < spans.size()) {
      int64_t a = spans[i].first, b = spans[i].second;
      for (++i; i < spans.size() && spans[i].first <= b; ++i) b = std::max(b, spans[i].second);
      a = std::max(a, clip.left);
      b = std::min(b, clip.right);
      if (a < b) out.push_back(TRun{y, a, b, pixel});
    }
  }
}

// Wide strokes of an even width run half a pixel up and left of the given
// points, so that the stroke covers exactly `width` rows or columns.
TSegment WideSegment(TDevPoint a, TDevPoint b, int width) {
  double off = (width % 2 == 0) ? 0.5 : 0.0;
  return TSegment{double(a.x) - off, double(a.y) - off, double(b.x) - off, double(b.y) - off};
}

// Outline of a chain of points with the pen (closed: back to the first).
// Collects into runs when given, else draws directly.
void PenChain(const TPainter& p, const TPenInk& ink, const std::vector<TDevPoint>& pts, bool closed,
              int64_t& pos, std::vector<TRun>* runs) {
  if (!ink.visible || pts.size() < 2) return;
  size_t n = pts.size(), segCount = closed ? n : n - 1;
  if (ink.wide) {
    std::vector<TSegment> segs;
    for (size_t i = 0; i < segCount; ++i) {
      TDevPoint a = pts[i], b = pts[(i + 1) % n];
      if (a.x != b.x || a.y != b.y) segs.push_back(WideSegment(a, b, ink.width));
    }
    std::vector<TRun> local;
    WideStrokeRuns(segs, ink.width, p.clip, ink.pen, runs ? *runs : local);
    if (!runs) PaintRuns(p, local);
    return;
  }
  for (size_t i = 0; i < segCount; ++i) ThinLine(p, ink, pts[i], pts[(i + 1) % n], pos, runs);
}

// ---------------------------------------------------------------------------
// brushes

bool HatchSet(int hatch, int64_t x, int64_t y) {
  int mx = int(x & 7), my = int(y & 7);
  switch (hatch) {
    case kHatchHorizontal: return my == 3;
    case kHatchVertical: return mx == 3;
    case kHatchFDiagonal: return mx == my;
    case kHatchBDiagonal: return mx + my == 7;
    case kHatchCross: return mx == 3 || my == 3;
    case kHatchDiagCross: return mx == my || mx + my == 7;
    default: return true;
  }
}

// Fills x0 .. x1 - 1 of row y with the brush. Hatch lines are aligned to
// device pixels (an 8 x 8 grid from the frame buffer's corner); between
// them the background colour is written in opaque mode only.
void BrushSpan(const TDc& dc, const TPainter& p, const TBrush& brush, int64_t y, int64_t x0, int64_t x1) {
  if (brush.style == kBrushHollow) return;
  if (y < p.clip.top || y >= p.clip.bottom) return;
  x0 = std::max(x0, p.clip.left);
  x1 = std::min(x1, p.clip.right);
  if (x0 >= x1) return;
  uint32_t color = DcPixelOf(dc, brush.color);
  if (brush.style != kBrushHatched) {
    p.Span(y, x0, x1, color);
    return;
  }
  uint32_t bk = DcPixelOf(dc, dc.bkColor);
  bool opaque = dc.bkMode == kBkOpaque;
  for (int64_t x = x0; x < x1; ++x) {
    if (HatchSet(brush.hatch, x, y)) p.Plot(x, y, color);
    else if (opaque) p.Plot(x, y, bk);
  }
}

// Brush fill of [x0, x1) on row y, leaving out the pixels of the outline runs
// (sorted) so that no pixel is written twice.
void BrushSpanExcept(const TDc& dc, const TPainter& p, int64_t y, int64_t x0, int64_t x1,
                     const std::vector<TRun>& outline) {
  auto it = std::lower_bound(outline.begin(), outline.end(), y,
                             [](const TRun& r, int64_t row) { return r.y < row; });
  int64_t x = x0;
  for (; it != outline.end() && it->y == y && x < x1; ++it) {
    if (it->x1 <= x) continue;
    if (it->x0 >= x1) break;
    if (it->x0 > x) BrushSpan(dc, p, dc.brush, y, x, it->x0);
    x = std::max(x, it->x1);
  }
  if (x < x1) BrushSpan(dc, p, dc.brush, y, x, x1);
}

// Smallest integer >= num / den (den != 0).
int64_t CeilDiv(__int128 num, __int128 den) {
  if (den < 0) {
    num = -num;
    den = -den;
  }
  __int128 q = num / den;
  if (num % den != 0 && num > 0) ++q;
  return int64_t(q);
}

}  // namespace

// ---------------------------------------------------------------------------
// lines, polylines and polygons

void DcMoveTo(TDc& dc, int x, int y) {
  dc.current = TPoint{x, y};
  dc.stylePos = 0;
}

namespace {
// Lines of every other pen and raster operation.
[[gnu::noinline]] void StyledLineTo(TDc& dc, TDevPoint a, TDevPoint b) {
  TPenInk ink = PenInk(dc);
  if (!ink.visible) return;
  TPainter p = DcPainter(dc, dc.rop2);
  int64_t pos = dc.stylePos;
  if (ink.wide) PenChain(p, ink, {a, b}, false, pos, nullptr);
  else ThinLine(p, ink, a, b, pos, nullptr);
  dc.stylePos = int(pos);
}
}  // namespace

void DcLineTo(TDc& dc, int x, int y) {
  TPoint from = dc.current;
  dc.current = TPoint{x, y};
  if (!DcHasTarget(dc)) return;
  const TDevPoint a = ToDevice(dc, from.x, from.y), b = ToDevice(dc, x, y);
  if (RopCopies(dc.rop2) && dc.pen.width <= 1 && dc.pen.style != kPenNull && PatternSolid(dc.pen.style)) {
    // A line to where the pen stands sets no pixel (the end is left out) and
    // takes no pattern step: a trace of many short moves meets it often.
    if (a.x == b.x && a.y == b.y) {
      dc.stylePos %= kStylePeriod;
      return;
    }
    // The common thin solid pen, without working out the whole ink.
    SolidCopyLine(TargetPainter(dc, kRopCopy), a, b, DcPixelOf(dc, dc.pen.color) & kPixelMask);
    dc.stylePos = int((int64_t(dc.stylePos) + ThinLineSteps(a.x, a.y, b.x, b.y)) % kStylePeriod);
    return;
  }
  StyledLineTo(dc, a, b);
}

bool DcRepeatedPointChangesNothing(const TDc& dc) {
  return DcHasTarget(dc) && dc.rop2 == kRopCopy && dc.pen.width <= 1 && dc.pen.style != kPenNull &&
         PatternSolid(dc.pen.style);
}

void DcPolylineTo(TDc& dc, const TPoint* pts, int n) {
  if (!pts || n < 1) return;
  // The fast road is the case of DcRepeatedPointChangesNothing.
  if (!DcRepeatedPointChangesNothing(dc)) {
    for (int i = 0; i < n; ++i) DcLineTo(dc, pts[i].x, pts[i].y);
    return;
  }
  const TPainter p = DcPainter(dc, kRopCopy);
  const uint32_t pixel = DcPixelOf(dc, dc.pen.color) & kPixelMask;
  TDevPoint a = ToDevice(dc, dc.current.x, dc.current.y);
  int64_t pos = dc.stylePos;
  for (int i = 0; i < n; ++i) {
    const TDevPoint b = ToDevice(dc, pts[i].x, pts[i].y);
    // A step onto the pixel the pen stands on sets none (a dense trace has
    // many): only the pattern position is reduced, as a line would.
    if (b.x == a.x && b.y == a.y) {
      pos %= kStylePeriod;
      continue;
    }
    SolidCopyLine(p, a, b, pixel);
    pos = (pos + ThinLineSteps(a.x, a.y, b.x, b.y)) % kStylePeriod;
    a = b;
  }
  dc.current = pts[n - 1];
  dc.stylePos = int(pos);
}

void DcPolyline(TDc& dc, const TPoint* pts, int n) {
  if (!pts || n < 2 || !DcHasTarget(dc)) return;
  TPenInk ink = PenInk(dc);
  if (!ink.visible) return;
  int64_t pos = 0;
  const TPainter p = DcPainter(dc, dc.rop2);
  if (!ink.wide) {
    // Thin pens go segment by segment; no copy of the points is needed.
    TDevPoint a = ToDevice(dc, pts[0].x, pts[0].y);
    if (p.rop2 == kRopCopy && PatternSolid(ink.style)) {
      const uint32_t pixel = ink.pen & kPixelMask;
      for (int i = 1; i < n; ++i) {
        const TDevPoint b = ToDevice(dc, pts[i].x, pts[i].y);
        SolidCopyLine(p, a, b, pixel);
        a = b;
      }
      return;
    }
    for (int i = 1; i < n; ++i) {
      const TDevPoint b = ToDevice(dc, pts[i].x, pts[i].y);
      ThinLine(p, ink, a, b, pos, nullptr);
      a = b;
    }
    return;
  }
  std::vector<TDevPoint> dev;
  dev.reserve(size_t(n));
  for (int i = 0; i < n; ++i) dev.push_back(ToDevice(dc, pts[i].x, pts[i].y));
  PenChain(p, ink, dev, false, pos, nullptr);
}

namespace {

// An edge of a polygon being filled, stepped down the rows: on row y it is
// crossed at x = lower end's x + ceil((y - lower y) dx / den), kept as x and
// the remainder r = den ceil(..) - (y - lower y) dx, in [0, den).
// Left uninitialised until set up: the stack buffer is not cleared per call.
struct TFillEdge {
  int64_t yStart, yEnd;  // rows yStart .. yEnd - 1
  int64_t x, r;
  int64_t stepX, stepR, den;  // floor(dx / den) and dx mod den
};

// Larger polygons keep their buffers between calls.
struct TPolygonBuffers {
  std::vector<TDevPoint> points;
  std::vector<TFillEdge> edges;
  std::vector<int64_t> crossings;
};
thread_local TPolygonBuffers tPolygon;
// Points up to which a polygon is drawn from buffers on the stack: a wide
// path draws a small one for every segment.
constexpr int kSmallPolygon = 32;

// The edge from a to b (a.y != b.y) set up at its first row from y0 on;
// false when it has no row there.
[[gnu::always_inline]] inline bool StartFillEdge(TDevPoint a, TDevPoint b, int64_t y0, int64_t y1, TFillEdge& e) {
  if (a.y > b.y) std::swap(a, b);
  e.yStart = std::max(a.y, y0);
  e.yEnd = std::min(b.y, y1);
  if (e.yStart >= e.yEnd) return false;
  const int64_t dy = e.yStart - a.y, dx = b.x - a.x, den = b.y - a.y;
  e.den = den;
  constexpr int64_t kSmall = int64_t(1) << 31;
  if (dx >= 0 && dx < den) {  // steep edges need no division
    e.stepX = 0;
    e.stepR = dx;
  } else if (dx < 0 && -dx <= den) {
    e.stepX = -1;
    e.stepR = dx + den;
  } else if (dx > -kSmall && dx < kSmall && den < kSmall) {
    // 32-bit division where it fits: it is the cost of a short edge.
    e.stepX = int32_t(dx) / int32_t(den);
    e.stepR = int32_t(dx) % int32_t(den);
  } else {
    e.stepX = dx / den;
    e.stepR = dx % den;
  }
  if (e.stepR < 0) {
    e.stepR += den;
    --e.stepX;
  }
  if (dy == 0) {  // the edge's upper end is in the clip rectangle
    e.x = a.x;
    e.r = 0;
  } else if (dy < kSmall && dx > -kSmall && dx < kSmall) {
    const int64_t num = dy * dx;
    int64_t q = num / den;
    if (num % den != 0 && num > 0) ++q;
    e.x = a.x + q;
    e.r = q * den - num;
  } else {
    const __int128 num = __int128(dy) * dx;
    const int64_t q = CeilDiv(num, den);
    e.x = a.x + q;
    e.r = int64_t(__int128(q) * den - num);
  }
  return true;
}

// Alternate fill: a pixel is inside when its centre lies between an odd and
// the following even crossing of its row; edges include their upper end and
// exclude their lower end, crossings include the left pixel. Calls
// span(y, x0, x1) for every inside run, clipped to the clip rectangle.
// edges and xs have room for n entries.
template <class F>
void PolygonFillRows(const TDevPoint* dev, size_t n, const TDevClip& clip, TFillEdge* edges, int64_t* xs,
                     F&& span) {
  int64_t minY = dev[0].y, maxY = dev[0].y;
  for (size_t i = 1; i < n; ++i) {
    minY = std::min(minY, dev[i].y);
    maxY = std::max(maxY, dev[i].y);
  }
  const int64_t y0 = std::max(minY, clip.top), y1 = std::min(maxY, clip.bottom);
  if (y0 >= y1) return;
  size_t edgeCount = 0;
  for (size_t i = 0; i < n; ++i) {
    const TDevPoint& a = dev[i];
    const TDevPoint& b = i + 1 < n ? dev[i + 1] : dev[0];
    if (a.y != b.y && StartFillEdge(a, b, y0, y1, edges[edgeCount])) ++edgeCount;
  }
  for (int64_t y = y0; y < y1; ++y) {
    // Without branches on which edges are active and when their remainder
    // wraps: for small polygons both change from row to row unpredictably.
    size_t count = 0;
    for (size_t i = 0; i < edgeCount; ++i) {
      TFillEdge& e = edges[i];
      const int64_t active = -int64_t(y >= e.yStart && y < e.yEnd);  // all ones or zero
      xs[count] = e.x;
      count += size_t(active & 1);
      const int64_t r = e.r - (e.stepR & active);
      const int64_t borrow = r >> 63;  // -1 when the remainder went below zero
      e.r = r + (e.den & borrow);
      e.x += (e.stepX & active) - borrow;
    }
    // Few crossings a row for the small polygons drawn most.
    if (count == 2) {
      const int64_t lo = std::min(xs[0], xs[1]), hi = std::max(xs[0], xs[1]);
      xs[0] = lo;
      xs[1] = hi;
    } else if (count <= 8) {
      for (size_t i = 1; i < count; ++i) {
        const int64_t v = xs[i];
        size_t j = i;
        for (; j > 0 && xs[j - 1] > v; --j) xs[j] = xs[j - 1];
        xs[j] = v;
      }
    } else {
      std::sort(xs, xs + count);
    }
    for (size_t k = 0; k + 1 < count; k += 2) {
      const int64_t xa = std::max(xs[k], clip.left), xb = std::min(xs[k + 1], clip.right);
      if (xa < xb) span(y, xa, xb);
    }
  }
}

}  // namespace

void DcPolygon(TDc& dc, const TPoint* pts, int n) {
  if (!pts || n < 2 || !DcHasTarget(dc)) return;
  TPainter p = TargetPainter(dc, dc.rop2);
  if (p.clip.Empty()) return;
  TDevPoint smallPoints[kSmallPolygon];
  TFillEdge smallEdges[kSmallPolygon];
  int64_t smallCrossings[kSmallPolygon];
  TDevPoint* dev = smallPoints;
  TFillEdge* edges = smallEdges;
  int64_t* xs = smallCrossings;
  if (n > kSmallPolygon) {
    tPolygon.points.resize(size_t(n));
    tPolygon.edges.resize(size_t(n));
    tPolygon.crossings.resize(size_t(n));
    dev = tPolygon.points.data();
    edges = tPolygon.edges.data();
    xs = tPolygon.crossings.data();
  }
  const size_t count = size_t(n);
  for (size_t i = 0; i < count; ++i) dev[i] = ToDevice(dc, pts[i].x, pts[i].y);

  if (dc.rop2 == kRopCopy && dc.pen.width <= 1 && PatternSolid(dc.pen.style) && dc.brush.style != kBrushHatched) {
    // Copy mode, a thin solid pen (or none) and a solid brush (or none): the
    // outline written over the whole fill leaves the same pixels as a fill
    // that leaves the outline out, without collecting and sorting its pixels.
    if (dc.brush.style != kBrushHollow) {
      // The rows and spans come clipped already.
      const uint32_t fill = DcPixelOf(dc, dc.brush.color) & kPixelMask;
      uint32_t* pixels = p.fb->pixels.data();
      const int64_t width = p.fb->width;
      PolygonFillRows(dev, count, p.clip, edges, xs, [&](int64_t y, int64_t xa, int64_t xb) {
        uint32_t* row = pixels + y * width;
        std::fill(row + xa, row + xb, fill);
      });
    }
    if (dc.pen.style != kPenNull) {
      const uint32_t pen = DcPixelOf(dc, dc.pen.color) & kPixelMask;
      for (size_t i = 0; i + 1 < count; ++i) {
        if (dev[i].x != dev[i + 1].x || dev[i].y != dev[i + 1].y) SolidCopyLine(p, dev[i], dev[i + 1], pen);
      }
      const TDevPoint& last = dev[count - 1];
      if (last.x != dev[0].x || last.y != dev[0].y) SolidCopyLine(p, last, dev[0], pen);
    }
    return;
  }

  TPenInk ink = PenInk(dc);
  const std::vector<TDevPoint> chain(dev, dev + count);
  std::vector<TRun> outline;
  int64_t pos = 0;
  PenChain(p, ink, chain, true, pos, &outline);
  SortRuns(outline);
  if (dc.brush.style != kBrushHollow)
    PolygonFillRows(dev, count, p.clip, edges, xs,
                    [&](int64_t y, int64_t xa, int64_t xb) { BrushSpanExcept(dc, p, y, xa, xb, outline); });
  PaintRuns(p, outline);
}

// ---------------------------------------------------------------------------
// rectangles, ellipses, filled rectangles and pixels

namespace {

void Normalise(int64_t& a, int64_t& b) {
  if (a > b) std::swap(a, b);
}

// The device pixels of a shape's logical corners, ordered; false when the
// box holds no pixel.
bool DeviceBox(const TDc& dc, int left, int top, int right, int bottom, int64_t& l, int64_t& t, int64_t& r,
               int64_t& btm) {
  const TDevPoint a = ToDevice(dc, left, top), b = ToDevice(dc, right, bottom);
  l = a.x, t = a.y, r = b.x, btm = b.y;
  Normalise(l, r);
  Normalise(t, btm);
  return r > l && btm > t;
}

// A straight run of n pixels from (x, y) stepping (sx, sy), drawn with the
// pen pattern starting at pos; only the clipped part is visited.
void StyledRun(const TPainter& p, const TPenInk& ink, int64_t x, int64_t y, int sx, int sy, int64_t n,
               int64_t& pos) {
  int64_t start = pos;
  pos = (pos + n) % kStylePeriod;
  if (n <= 0) return;
  int64_t first = 0, last = n - 1;
  auto narrow = [&](int64_t c, int s, int64_t lo, int64_t hi) {  // c + s*i in [lo, hi)
    if (s > 0) {
      first = std::max(first, lo - c);
      last = std::min(last, hi - 1 - c);
    } else if (s < 0) {
      first = std::max(first, c - (hi - 1));
      last = std::min(last, c - lo);
    } else if (c < lo || c >= hi) {
      last = first - 1;
    }
  };
  narrow(x, sx, p.clip.left, p.clip.right);
  narrow(y, sy, p.clip.top, p.clip.bottom);
  if (first > last) return;
  if (ink.style == kPenSolid || ink.style < kPenDash || ink.style > kPenDashDotDot) {
    if (sy == 0) {
      int64_t xa = x + sx * first, xb = x + sx * last;
      p.Span(y, std::min(xa, xb), std::max(xa, xb) + 1, ink.pen);
    } else {
      for (int64_t i = first; i <= last; ++i) p.Plot(x + sx * i, y + sy * i, ink.pen);
    }
    return;
  }
  for (int64_t i = first; i <= last; ++i) {
    if (PatternOn(ink.style, start + i)) p.Plot(x + sx * i, y + sy * i, ink.pen);
    else if (ink.gapsInBk) p.Plot(x + sx * i, y + sy * i, ink.bk);
  }
}

// Columns of row y (pixel centres at integers) inside the ellipse with the
// given centre and radii; false when the row misses it.
bool EllipseRow(double cx, double cy, double rx, double ry, int64_t y, int64_t& x0, int64_t& x1) {
  if (rx <= 0 || ry <= 0) return false;
  double v = (double(y) - cy) / ry;
  if (v * v > 1) return false;
  double u = rx * std::sqrt(std::max(0.0, 1 - v * v));
  x0 = int64_t(std::ceil(cx - u - 1e-9));
  x1 = int64_t(std::floor(cx + u + 1e-9));
  return x0 <= x1;
}

}  // namespace

void DcRectangle(TDc& dc, int left, int top, int right, int bottom) {
  if (!DcHasTarget(dc)) return;
  int64_t l = 0, t = 0, r = 0, btm = 0;
  if (!DeviceBox(dc, left, top, right, bottom, l, t, r, btm)) return;
  TPainter p = DcPainter(dc, dc.rop2);
  if (p.clip.Empty()) return;
  TPenInk ink = PenInk(dc);

  // The inside: the pen's pixels are left out; without a pen the filled
  // area still ends one pixel before right and bottom.
  int64_t il = l, it = t, ir = r - 1, ib = btm - 1;
  if (ink.visible) {
    il = l + (ink.width + 1) / 2;
    it = t + (ink.width + 1) / 2;
    ir = r - 1 - ink.width / 2;
    ib = btm - 1 - ink.width / 2;
  }
  for (int64_t y = std::max(it, p.clip.top); y < std::min(ib, p.clip.bottom); ++y)
    BrushSpan(dc, p, dc.brush, y, il, ir);

  if (!ink.visible) return;
  int64_t x2 = r - 1, y2 = btm - 1;
  if (ink.wide) {
    int64_t pos = 0;
    PenChain(p, ink, {{l, t}, {x2, t}, {x2, y2}, {l, y2}}, true, pos, nullptr);
    return;
  }
  int64_t pos = 0;
  if (x2 == l) {
    StyledRun(p, ink, l, t, 0, 1, y2 - t + 1, pos);
  } else if (y2 == t) {
    StyledRun(p, ink, l, t, 1, 0, x2 - l + 1, pos);
  } else {
    StyledRun(p, ink, l, t, 1, 0, x2 - l + 1, pos);       // top, left to right
    StyledRun(p, ink, x2, t + 1, 0, 1, y2 - t, pos);      // right, downwards
    StyledRun(p, ink, x2 - 1, y2, -1, 0, x2 - l, pos);    // bottom, right to left
    StyledRun(p, ink, l, y2 - 1, 0, -1, y2 - t - 1, pos); // left, upwards
  }
}

void DcEllipse(TDc& dc, int left, int top, int right, int bottom) {
  if (!DcHasTarget(dc)) return;
  int64_t l = 0, t = 0, r = 0, btm = 0;
  if (!DeviceBox(dc, left, top, right, bottom, l, t, r, btm)) return;
  TPainter p = DcPainter(dc, dc.rop2);
  if (p.clip.Empty()) return;
  TPenInk ink = PenInk(dc);

  // Pixel centres are integers: the ellipse fills the pixels l .. r - 1 and t .. btm - 1.
  double cx = (double(l) + double(r) - 1) / 2, cy = (double(t) + double(btm) - 1) / 2;
  double rx = (double(r) - double(l)) / 2, ry = (double(btm) - double(t)) / 2;
  int64_t y0 = std::max(t, p.clip.top), y1 = std::min(btm, p.clip.bottom);

  if (ink.visible && ink.wide) {
    double h = ink.width / 2.0;
    double orx = rx - 0.5 + h, ory = ry - 0.5 + h, irx = rx - 0.5 - h, iry = ry - 0.5 - h;
    int64_t oy0 = std::max<int64_t>(p.clip.top, int64_t(std::floor(cy - ory)));
    int64_t oy1 = std::min<int64_t>(p.clip.bottom, int64_t(std::ceil(cy + ory)) + 1);
    for (int64_t y = oy0; y < oy1; ++y) {
      int64_t ox0, ox1, ix0, ix1;
      if (!EllipseRow(cx, cy, orx, ory, y, ox0, ox1)) continue;
      if (EllipseRow(cx, cy, irx, iry, y, ix0, ix1)) {
        BrushSpan(dc, p, dc.brush, y, ix0, ix1 + 1);
        p.Span(y, ox0, ix0, ink.pen);
        p.Span(y, ix1 + 1, ox1 + 1, ink.pen);
      } else {
        p.Span(y, ox0, ox1 + 1, ink.pen);
      }
    }
    return;
  }

  bool styled = ink.visible && ink.style >= kPenDash && ink.style <= kPenDashDotDot;
  std::vector<TDevPoint> styledPixels;
  for (int64_t y = y0; y < y1; ++y) {
    int64_t x0, x1;
    if (!EllipseRow(cx, cy, rx, ry, y, x0, x1)) continue;
    if (!ink.visible) {
      BrushSpan(dc, p, dc.brush, y, x0, x1 + 1);
      continue;
    }
    // A pixel belongs to the outline when one of its four neighbours is outside.
    int64_t ia = x0 + 1, ib = x1 - 1, ux0, ux1, dx0, dx1;
    if (EllipseRow(cx, cy, rx, ry, y - 1, ux0, ux1) && EllipseRow(cx, cy, rx, ry, y + 1, dx0, dx1)) {
      ia = std::max({ia, ux0, dx0});
      ib = std::min({ib, ux1, dx1});
    } else {
      ia = x1 + 1;
      ib = x1;
    }
    std::pair<int64_t, int64_t> outline[2];
    int nOutline = 0;
    if (ia <= ib) {
      BrushSpan(dc, p, dc.brush, y, ia, ib + 1);
      outline[nOutline++] = {x0, ia};
      outline[nOutline++] = {ib + 1, x1 + 1};
    } else {
      outline[nOutline++] = {x0, x1 + 1};
    }
    for (int k = 0; k < nOutline; ++k) {
      if (!styled) {
        p.Span(y, outline[k].first, outline[k].second, ink.pen);
        continue;
      }
      int64_t xa = std::max(outline[k].first, p.clip.left), xb = std::min(outline[k].second, p.clip.right);
      for (int64_t x = xa; x < xb; ++x) styledPixels.push_back({x, y});
    }
  }
  if (styled) {
    // The pattern runs counter-clockwise from the rightmost point, in the
    // order of the pixels' angles around the centre.
    auto angle = [&](const TDevPoint& q) {
      double an = std::atan2(cy - double(q.y), double(q.x) - cx);
      return an < 0 ? an + 2 * std::numbers::pi : an;
    };
    std::vector<std::pair<double, TDevPoint>> order;
    order.reserve(styledPixels.size());
    for (const TDevPoint& q : styledPixels) order.emplace_back(angle(q), q);
    std::sort(order.begin(), order.end(), [](const auto& u, const auto& v) {
      if (u.first != v.first) return u.first < v.first;
      return u.second.y != v.second.y ? u.second.y < v.second.y : u.second.x < v.second.x;
    });
    for (size_t i = 0; i < order.size(); ++i) {
      if (PatternOn(ink.style, int64_t(i))) p.Plot(order[i].second.x, order[i].second.y, ink.pen);
      else if (ink.gapsInBk) p.Plot(order[i].second.x, order[i].second.y, ink.bk);
    }
  }
}

void DcFillRect(TDc& dc, const TRect& r, const TBrush& brush) {
  if (!DcHasTarget(dc)) return;
  TDevPoint a = ToDevice(dc, r.left, r.top), b = ToDevice(dc, r.right, r.bottom);
  TPainter p = DcPainter(dc, kRopCopy);
  for (int64_t y = std::max(a.y, p.clip.top); y < std::min(b.y, p.clip.bottom); ++y)
    BrushSpan(dc, p, brush, y, a.x, b.x);
}

void DcSetPixel(TDc& dc, int x, int y, TColorRef c) {
  if (!DcHasTarget(dc)) return;
  TDevPoint d = ToDevice(dc, x, y);
  DcPainter(dc, kRopCopy).Plot(d.x, d.y, DcPixelOf(dc, c));
}

TColorRef DcGetPixel(const TDc& dc, int x, int y) {
  if (!DcHasTarget(dc)) return 0xFFFFFFFFu;
  TDevPoint d = ToDevice(dc, x, y);
  if (d.x < 0 || d.y < 0 || d.x >= dc.target->width || d.y >= dc.target->height) return 0xFFFFFFFFu;
  return ColorRefFromPixel(dc.target->pixels[size_t(d.y) * size_t(dc.target->width) + size_t(d.x)]);
}

}  // namespace plat

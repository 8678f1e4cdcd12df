// World-to-screen transform, clipping pen and drawing of vector records.
//
// Sections:
//   transform
//   dashed contours
//   single records
//   whole files
//   markers
//   colours
//   fitting
#include "view/view_transform.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

#include "frame/checked_files.h"
#include "frame/defaults.h"
#include "frame/main_window.h"
#include "frame/param_file.h"
#include "frame/program_state.h"
#include "frame/system_services.h"
#include "frame/window_draw.h"
#include "model/layer_files.h"
#include "platform/draw_repeats.h"
#include "platform/window.h"
#include "view/character_cells.h"
#include "view/cursor_tracking.h"
#include "view/graphic_window.h"

float ViewScaleX = 1.0f;
float ViewScaleY = 1.0f;
float WorldXMin = 0.0f;
float WorldYMin = 0.0f;
float WorldXMax = 1.0f;
float WorldYMax = 1.0f;
float WorldPenX = 0.0f;
float WorldPenY = 0.0f;
uint8_t PenPendingMove = 1;
uint8_t TextFrameFlag = 0;
uint8_t LastPenOperation = kPenOpMove;
int16_t DashPointCount = 0;
uint8_t DashedContour = 0;
uint16_t CursorCircleRadiusPx = 0;
uint8_t FitMargin = 10;
TCurveWalker ViewCurves;

namespace {
std::vector<TVectorRecord> dashBuffer;  // reserved for kDashBufferRecords while a contour is dashed

int16_t Limit16(int32_t v, int32_t limit) { return int16_t(std::clamp(v, -limit, limit)); }

void StartDashBuffer() {
  dashBuffer.clear();
  dashBuffer.reserve(kDashBufferRecords);
}

void AppendDashPoint(const TVectorRecord& r) {
  if (dashBuffer.size() >= size_t(kDashBufferRecords)) return;
  dashBuffer.push_back(r);
  DashPointCount = int16_t(dashBuffer.size());
}

void ResetScreenClip() { ClipToClientArea(); }

// Clip rectangle of the graphic window (the origin moves to its corner).
void ClipToGraphicWindow() { SetClipWindow(DrawingArea.x1, DrawingArea.y1, DrawingArea.x2 + 1, DrawingArea.y2 + 1); }

void DotMarkerAfterMove(float x, float y) {
  if (LastPenOperation == kPenOpMove && x == WorldPenX && y == WorldPenY)
    DrawPointMarker(PointDisplayOn < 2 ? 11 : 7, x, y);
}

void DrawAndFreeDashBuffer() {
  if (dashBuffer.size() >= 2) DrawDashedPolyline(dashBuffer.data(), int(dashBuffer.size()));
  FreeDashedContour();
}

// The points of a curve as line points, each drawn by draw, from the curve's
// start (the pen moves there when it is elsewhere). A point that is not a
// number breaks the line: the next one is reached by a move. A curve without
// a start is not drawn.
template <typename TDraw>
void DrawCurvePoints(const TVectorRecord* p, int32_t n, TDraw draw) {
  if (n <= 0 || !HasCurveStart(ViewCurves)) return;
  const TVectorRecord from = ViewCurves.current;
  bool broken = !std::isfinite(from.x) || !std::isfinite(from.y);
  if (!broken && (from.x != WorldPenX || from.y != WorldPenY)) {
    const uint8_t operation = LastPenOperation;
    MoveToWorldPoint(from.x, from.y);
    LastPenOperation = operation;
  }
  for (int32_t i = 0; i < n; ++i) {
    const TVectorRecord& r = p[i];
    ViewCurves.current = r;
    if (!std::isfinite(r.x) || !std::isfinite(r.y)) {
      broken = true;
    } else if (broken) {
      MoveToWorldPoint(r.x, r.y);
      broken = false;
    } else {
      draw(r);
    }
  }
}

// A line point (not a break) of a single record.
void DrawRecordLinePoint(const TVectorRecord& r) {
  LineOrDotToWorldPoint(r.x, r.y);
  if (DashPointCount > 0) {
    if (DashPointCount > 7999) {
      DrawAndFreeDashBuffer();
      StartDashBuffer();
    }
    AppendDashPoint(r);
  }
}

const TCurveSink kRecordCurveSink{nullptr, nullptr, [](void*, const TVectorRecord* p, int32_t n, bool) {
                                    DrawCurvePoints(p, n, DrawRecordLinePoint);
                                  }};

// A contour start ends the curves of the contour before it.
void StartCurvesAt(const TVectorRecord& r, const TCurveSink& sink) {
  FinishCurveWalk(ViewCurves, sink);
  ResetCurveWalker(ViewCurves);
  ViewCurves.current = r;
}
}  // namespace

// --- transform -----------------------------------------------------------------------------

namespace {
struct TScreenPoint {
  int32_t x, y;
};

// Returned in registers: the pen's hot path stores nothing it need not.
inline TScreenPoint ScreenPointOf(float x, float y) {
  const int64_t px = int64_t(RoundNearest((double(x) - WorldXMin) * ViewScaleX)) + DrawingArea.x1;
  const int64_t py = int64_t(DrawingArea.y2) - RoundNearest((double(y) - WorldYMin) * ViewScaleY);
  return TScreenPoint{int32_t(std::clamp<int64_t>(px, -32000, 32000)), int32_t(std::clamp<int64_t>(py, -32000, 32000))};
}
}  // namespace

void WorldToScreenLong(float x, float y, int32_t& sx, int32_t& sy) {
  const TScreenPoint p = ScreenPointOf(x, y);
  sx = p.x;
  sy = p.y;
}

void WorldBoxToScreen(float x1, float y1, float x2, float y2, int& left, int& top, int& right, int& bottom) {
  int32_t sx1 = 0, sy1 = 0, sx2 = 0, sy2 = 0;
  WorldToScreenLong(x1, y1, sx1, sy1);
  WorldToScreenLong(x2, y2, sx2, sy2);
  left = int(std::clamp<int32_t>(std::min(sx1, sx2), -30000, 30000));
  right = int(std::clamp<int32_t>(std::max(sx1, sx2), -30000, 30000));
  top = int(std::clamp<int32_t>(std::min(sy1, sy2), -30000, 30000));
  bottom = int(std::clamp<int32_t>(std::max(sy1, sy2), -30000, 30000));
}

void WorldToScreen(float x, float y, int16_t& sx, int16_t& sy) {
  int32_t lx, ly;
  WorldToScreenLong(x, y, lx, ly);
  sx = int16_t(lx);
  sy = int16_t(ly);
}

uint8_t ComputeOutCode(double x, double y) {
  uint8_t code = 0;
  if (x < WorldXMin) code |= 1;
  else if (x > WorldXMax) code |= 2;
  if (y < WorldYMin) code |= 4;
  else if (y > WorldYMax) code |= 8;
  return code;
}

bool ClipSegmentToView(double& x1, double& y1, double& x2, double& y2) {
  uint8_t c1 = ComputeOutCode(x1, y1);
  uint8_t c2 = ComputeOutCode(x2, y2);
  if (c1 != 0) PenPendingMove = 1;
  // Each pass puts one end onto a boundary, so four passes per end suffice.
  for (int pass = 0; pass < 8 && (c1 | c2) != 0; ++pass) {
    if (c1 & c2) return false;
    const bool first = c1 != 0;
    const uint8_t code = first ? c1 : c2;
    double x = 0, y = 0;
    if (code & 1) {
      x = WorldXMin;
      y = y1 + (y2 - y1) * (x - x1) / (x2 - x1);
    } else if (code & 2) {
      x = WorldXMax;
      y = y1 + (y2 - y1) * (x - x1) / (x2 - x1);
    } else if (code & 4) {
      y = WorldYMin;
      x = x1 + (x2 - x1) * (y - y1) / (y2 - y1);
    } else {
      y = WorldYMax;
      x = x1 + (x2 - x1) * (y - y1) / (y2 - y1);
    }
    if (first) {
      x1 = x, y1 = y;
      c1 = ComputeOutCode(x1, y1);
    } else {
      x2 = x, y2 = y;
      c2 = ComputeOutCode(x2, y2);
    }
  }
  return (c1 | c2) == 0;
}

void MoveToWorldPoint(float x, float y) {
  WorldPenX = x;
  WorldPenY = y;
  PenPendingMove = 1;
  LastPenOperation = kPenOpMove;
}

namespace {
// The visible part of a segment, from the pen's last visible point on.
void DrawVisibleSegment(float x1, float y1, float x2, float y2) {
  if (PenPendingMove) {
    const TScreenPoint from = ScreenPointOf(x1, y1);
    MoveToScreenPoint(from.x, from.y);
    PenPendingMove = 0;
  }
  const TScreenPoint to = ScreenPointOf(x2, y2);
  LineToScreenPoint(to.x, to.y);
}

// A segment that leaves the view: cut to it first. Apart, so that the
// common path keeps its coordinates in registers.
[[gnu::noinline]] void DrawCutSegment(double x1, double y1, double x2, double y2) {
  if (ClipSegmentToView(x1, y1, x2, y2)) DrawVisibleSegment(float(x1), float(y1), float(x2), float(y2));
}

// Where a line of the world pen lies against the view.
enum class TSegmentSight { kBeyond, kCut, kInside };

// Moves the world pen to (x, y) by a line, giving its old place (x1, y1).
// Most segments lie wholly inside the view and need no cutting; one wholly
// beyond one side of it draws nothing (the next visible point moves first).
[[gnu::always_inline]] inline TSegmentSight LineWorldPen(float x, float y, float& x1, float& y1) {
  x1 = WorldPenX;
  y1 = WorldPenY;
  WorldPenX = x;
  WorldPenY = y;
  LastPenOperation = kPenOpLine;
  const uint8_t c1 = ComputeOutCode(x1, y1), c2 = ComputeOutCode(x, y);
  if ((c1 & c2) != 0) {
    PenPendingMove = 1;
    return TSegmentSight::kBeyond;
  }
  return (c1 | c2) != 0 ? TSegmentSight::kCut : TSegmentSight::kInside;
}
}  // namespace

void LineToWorldPoint(float x, float y) {
  float x1 = 0, y1 = 0;
  switch (LineWorldPen(x, y, x1, y1)) {
    case TSegmentSight::kBeyond: return;
    case TSegmentSight::kCut: DrawCutSegment(x1, y1, x, y); return;
    case TSegmentSight::kInside: DrawVisibleSegment(x1, y1, x, y); return;
  }
}

// --- gathered traces ----------------------------------------------------------------------------

namespace {
// Screen points of the trace's current run, drawn from the screen pen's
// position when the run is flushed.
plat::TPoint tracePoints[kFastPolylinePoints];
int traceCount = 0;
}  // namespace

void FlushWorldTrace() {
  if (traceCount == 0) return;
  LineToScreenPoints(traceCount, tracePoints);
  traceCount = 0;
}

void TraceLineToWorldPoint(float x, float y) {
  float x1 = 0, y1 = 0;
  switch (LineWorldPen(x, y, x1, y1)) {
    case TSegmentSight::kBeyond: return;
    case TSegmentSight::kCut:
      FlushWorldTrace();
      DrawCutSegment(x1, y1, x, y);
      return;
    case TSegmentSight::kInside: break;
  }
  if (PenPendingMove) {
    FlushWorldTrace();
    const TScreenPoint from = ScreenPointOf(x1, y1);
    MoveToScreenPoint(from.x, from.y);
    PenPendingMove = 0;
  }
  const TScreenPoint to = ScreenPointOf(x, y);
  tracePoints[traceCount++] = plat::TPoint{to.x, to.y};
  if (traceCount >= kFastPolylinePoints) FlushWorldTrace();
}

void TraceLineOrDotToWorldPoint(float x, float y) {
  if (LastPenOperation == kPenOpMove && x == WorldPenX && y == WorldPenY) {
    FlushWorldTrace();
    LineOrDotToWorldPoint(x, y);
    return;
  }
  TraceLineToWorldPoint(x, y);
}

namespace {
// The out-codes of a run's points (ComputeOutCode's, 0 inside the view) and
// their screen points: independent of one another, found several at a time
// without branches. The points are kept with the bytes of plat::TPoint (x,
// then y), so that a point is copied and compared as one number.
static_assert(sizeof(plat::TPoint) == 8 && offsetof(plat::TPoint, y) == 4);
struct TTraceScreen {
  alignas(16) uint64_t points[kWorldTraceRun];
  alignas(16) uint8_t code[kWorldTraceRun + 4];
  uint8_t common = 0;  // the sides every point lies beyond
};

// What FindTraceOutCodes found: some points inside, some outside.
constexpr int kTraceSomeInside = 1, kTraceSomeOutside = 2;

// The out-codes four at a time. The view's bounds are floats, so comparing
// the floats gives ComputeOutCode's answers on their double values: a side
// beyond the maximum only when not beyond the minimum, and a point that is
// not a number no side's.
int FindTraceOutCodes(const float* x, const float* y, int n, TTraceScreen& s) {
  const __m128 xMin = _mm_set1_ps(WorldXMin), yMin = _mm_set1_ps(WorldYMin);
  const __m128 xMax = _mm_set1_ps(WorldXMax), yMax = _mm_set1_ps(WorldYMax);
  const __m128i one = _mm_set1_epi32(1), two = _mm_set1_epi32(2), four = _mm_set1_epi32(4), eight = _mm_set1_epi32(8);
  const __m128i zero = _mm_setzero_si128();
  __m128i anyCode = zero, anyInside = zero, allCodes = _mm_set1_epi32(15);
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m128 vx = _mm_loadu_ps(x + i), vy = _mm_loadu_ps(y + i);
    const __m128 left = _mm_cmplt_ps(vx, xMin), below = _mm_cmplt_ps(vy, yMin);
    const __m128 right = _mm_andnot_ps(left, _mm_cmpgt_ps(vx, xMax));
    const __m128 above = _mm_andnot_ps(below, _mm_cmpgt_ps(vy, yMax));
    const __m128i codes = _mm_or_si128(
        _mm_or_si128(_mm_and_si128(_mm_castps_si128(left), one), _mm_and_si128(_mm_castps_si128(right), two)),
        _mm_or_si128(_mm_and_si128(_mm_castps_si128(below), four), _mm_and_si128(_mm_castps_si128(above), eight)));
    anyCode = _mm_or_si128(anyCode, codes);
    allCodes = _mm_and_si128(allCodes, codes);
    anyInside = _mm_or_si128(anyInside, _mm_cmpeq_epi32(codes, zero));
    const int32_t fourCodes = _mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(codes, codes), zero));
    std::memcpy(s.code + i, &fourCodes, sizeof fourCodes);
  }
  bool someInside = _mm_movemask_epi8(anyInside) != 0;
  bool someOutside = _mm_movemask_epi8(_mm_cmpeq_epi32(anyCode, zero)) != 0xFFFF;
  allCodes = _mm_and_si128(allCodes, _mm_shuffle_epi32(allCodes, 0x4E));
  allCodes = _mm_and_si128(allCodes, _mm_shuffle_epi32(allCodes, 0xB1));
  s.common = uint8_t(_mm_cvtsi128_si32(allCodes));
  for (; i < n; ++i) {
    s.code[i] = ComputeOutCode(x[i], y[i]);
    s.common &= s.code[i];
    someInside = someInside || s.code[i] == 0;
    someOutside = someOutside || s.code[i] != 0;
  }
  return (someInside ? kTraceSomeInside : 0) | (someOutside ? kTraceSomeOutside : 0);
}

// The screen points, two at a time.
void FindTraceScreenPoints(const float* x, const float* y, int n, TTraceScreen& s) {
  const __m128d xMin = _mm_set1_pd(WorldXMin), yMin = _mm_set1_pd(WorldYMin);
  const __m128d scaleX = _mm_set1_pd(ViewScaleX), scaleY = _mm_set1_pd(ViewScaleY);
  const int32_t left = DrawingArea.x1, bottom = DrawingArea.y2;
  // ScreenPointOf without branches: the offset is limited to the whole
  // numbers that keep the screen point within +-32000 before it is rounded
  // (rounding keeps whole bounds; the window's corner is a 16-bit number,
  // so the sums stay far from the 32-bit range). A value that is not a
  // number takes the low bound, as RoundNearest's INT32_MIN does: the
  // minimum keeps it (its second operand), the maximum replaces it.
  const __m128d lowSx = _mm_set1_pd(-32000.0 - left), highSx = _mm_set1_pd(32000.0 - left);
  const __m128d lowSy = _mm_set1_pd(double(bottom) - 32000.0), highSy = _mm_set1_pd(double(bottom) + 32000.0);
  // The sum with 1.5 * 2^52 is rounded to a whole number, halves to even;
  // its low 32 bits are that number.
  const __m128d shift = _mm_set1_pd(6755399441055744.0);
  const __m128i corner = _mm_set1_epi32(left), base = _mm_set1_epi32(bottom);
  // Two points: their screen points (x0, y0, x1, y1).
  auto pairAt = [&](const __m128d vx, const __m128d vy) {
    const __m128d ox = _mm_max_pd(_mm_min_pd(highSx, _mm_mul_pd(_mm_sub_pd(vx, xMin), scaleX)), lowSx);
    const __m128d oy = _mm_max_pd(_mm_min_pd(highSy, _mm_mul_pd(_mm_sub_pd(vy, yMin), scaleY)), lowSy);
    const __m128i rx = _mm_shuffle_epi32(_mm_castpd_si128(_mm_add_pd(ox, shift)), 0x08);
    const __m128i ry = _mm_shuffle_epi32(_mm_castpd_si128(_mm_add_pd(oy, shift)), 0x08);
    return _mm_unpacklo_epi32(_mm_add_epi32(rx, corner), _mm_sub_epi32(base, ry));
  };
  auto twoFloats = [](const float* at) {
    return _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(at))));
  };
  int i = 0;
  for (; i + 2 <= n; i += 2)
    _mm_store_si128(reinterpret_cast<__m128i*>(s.points + i), pairAt(twoFloats(x + i), twoFloats(y + i)));
  // The last point alone: the pair's second lane is a copy of it.
  if (i < n) s.points[i] = uint64_t(_mm_cvtsi128_si64(pairAt(_mm_set1_pd(double(x[i])), _mm_set1_pd(double(y[i])))));
}

// A screen point as one number (no point has kNoTracePoint: both of its
// coordinates lie within +-32000).
inline uint64_t TracePointKey(const plat::TPoint& p) {
  uint64_t key;
  std::memcpy(&key, &p, sizeof key);
  return key;
}
constexpr uint64_t kNoTracePoint = ~uint64_t(0);

// Gathers the screen points [from, end) of a run, drawn whenever the
// gathered points reach the limit, as point by point. With dropRepeats a
// point on the pixel of the one gathered before is left out (without
// branches: each point is written, and kept when it moves).
void GatherTraceScreenPoints(const TTraceScreen& s, int from, int end, bool dropRepeats) {
  uint64_t last = traceCount > 0 ? TracePointKey(tracePoints[traceCount - 1]) : kNoTracePoint;
  for (int at = from; at < end;) {
    if (traceCount >= kFastPolylinePoints) {
      FlushWorldTrace();
      last = kNoTracePoint;
    }
    const int take = std::min(end - at, kFastPolylinePoints - traceCount);
    int count = traceCount;
    for (int k = at; k < at + take; ++k) {
      const uint64_t key = s.points[k];
      std::memcpy(static_cast<void*>(&tracePoints[count]), &key, sizeof key);
      count += dropRepeats && key == last ? 0 : 1;
      last = key;
    }
    traceCount = count;
    at += take;
  }
  if (traceCount >= kFastPolylinePoints) FlushWorldTrace();
}

// The runs of both: with dots, a zero step right after a move goes the
// dot's way.
template <bool kDots>
void TraceWorldRun(const float* x, const float* y, int n) {
  n = std::clamp(n, 0, kWorldTraceRun);
  TTraceScreen screen;
  const int found = FindTraceOutCodes(x, y, n, screen);
  // A run wholly outside the view gathers nothing: its screen points are not needed.
  if (found & kTraceSomeInside) FindTraceScreenPoints(x, y, n, screen);
  const bool allInside = (found & kTraceSomeOutside) == 0;
  // A step from a point inside the view to another, with the screen pen on
  // the trace, gathers its screen point; any other goes the point's way.
  // After one gathered step every following step inside the view is
  // gathered too (the pen is on the trace, no dot follows a line): such a
  // stretch is gathered at once.
  uint8_t fromCode = ComputeOutCode(WorldPenX, WorldPenY);
  // Repeated points are left out where the screen pen draws nothing for them.
  const bool dropRepeats = DcState == kDcActive && plat::DcRepeatedPointChangesNothing(plat::WindowDc());
  for (int i = 0; i < n;) {
    const bool dot = kDots && LastPenOperation == kPenOpMove && x[i] == WorldPenX && y[i] == WorldPenY;
    if (fromCode == 0 && screen.code[i] == 0 && PenPendingMove == 0 && !dot) {
      int end = allInside ? n : i + 1;
      while (end < n && screen.code[end] == 0) ++end;
      GatherTraceScreenPoints(screen, i, end, dropRepeats);
      WorldPenX = x[end - 1];
      WorldPenY = y[end - 1];
      LastPenOperation = kPenOpLine;
      fromCode = 0;
      i = end;
      continue;
    }
    if (!dot && (fromCode & screen.code[i]) != 0) {
      // Steps each wholly beyond one side of the view draw nothing: the pen
      // only follows them, and the next visible line starts with a move.
      // A side beyond which every point and the pen lie holds them all.
      int end = (screen.common & fromCode) != 0 ? n : i + 1;
      while (end < n && (screen.code[end - 1] & screen.code[end]) != 0) ++end;
      WorldPenX = x[end - 1];
      WorldPenY = y[end - 1];
      LastPenOperation = kPenOpLine;
      PenPendingMove = 1;
      fromCode = screen.code[end - 1];
      i = end;
      continue;
    }
    if (kDots) {
      TraceLineOrDotToWorldPoint(x[i], y[i]);
    } else {
      TraceLineToWorldPoint(x[i], y[i]);
    }
    fromCode = screen.code[i];
    ++i;
  }
}
}  // namespace

void TraceLinesOrDotsToWorldPoints(const float* x, const float* y, int n) { TraceWorldRun<true>(x, y, n); }
void TraceLinesToWorldPoints(const float* x, const float* y, int n) { TraceWorldRun<false>(x, y, n); }

void LineOrDotToWorldPoint(float x, float y) {
  if (LastPenOperation == kPenOpMove && x == WorldPenX && y == WorldPenY) {
    if (PointDisplayOn) DrawPointMarker(DashPointCount > 0 ? 10 : 7, x, y);
    MoveToWorldPoint(x, y);
    LastPenOperation = kPenOpLine;
    return;
  }
  LineToWorldPoint(x, y);
}

// --- dashed contours -------------------------------------------------------------------------

void DrawDashedPolyline(const TVectorRecord* points, int n) {
  if (n < 2 || points == nullptr) return;
  const double h = double(DrawingArea.y2) - DrawingArea.y1;
  std::vector<plat::TPoint> pts(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const double px = (double(points[i].x) - WorldXMin) * ViewScaleX;
    const double py = h - (double(points[i].y) - WorldYMin) * ViewScaleY;
    pts[size_t(i)].x = Limit16(RoundNearest(px), 32767);
    pts[size_t(i)].y = Limit16(RoundNearest(py), 32767);
  }
  const int16_t colour = GetCurrentColorIndex();
  ClipToGraphicWindow();
  if (colour != PaperColor) {
    SetPenStyle(4, 0x3333, 1);
    SetPenColorOnly(PaperColor);
    DrawPolyline(n, pts.data());
  }
  SetPenStyle(0, 0xFFFF, 1);
  SetPenColorOnly(colour);
  ResetScreenClip();
}

void FlushDashedContour() {
  FinishCurveWalk(ViewCurves, kRecordCurveSink);
  ResetCurveWalker(ViewCurves);
  DrawAndFreeDashBuffer();
}

void FreeDashedContour() {
  dashBuffer.clear();
  dashBuffer.shrink_to_fit();
  DashPointCount = 0;
}

// --- single records --------------------------------------------------------------------------

void DrawVectorRecord(const TVectorRecord& r) {
  switch (r.type) {
    case kRecContourStart:
      FlushDashedContour();
      ViewCurves.current = r;
      MoveToWorldPoint(r.x, r.y);
      if (r.z >= 0) {
        DashedContour = 0;
      } else {
        StartDashBuffer();
        AppendDashPoint(r);
        DashedContour = 1;
      }
      break;
    case kRecLinePoint: {
      ViewCurves.current = r;
      const int32_t z = RoundNearest(r.z);
      if (z == -10000 || z == -10001) {
        if (dashBuffer.size() > 1) {
          DrawDashedPolyline(dashBuffer.data(), int(dashBuffer.size()));
          StartDashBuffer();
          AppendDashPoint(r);
        }
        MoveToWorldPoint(r.x, r.y);
        break;
      }
      DrawRecordLinePoint(r);
      break;
    }
    case kRec3DPoint:
      ViewCurves.current = r;
      if (LastPenOperation == kPenOpMove) DrawPointMarker(11, r.x, r.y);
      LastPenOperation = kPenOp3DPoint;
      LineToWorldPoint(r.x, r.y);
      break;
    case kRecAltContourStart:
      FlushDashedContour();
      ViewCurves.current = r;
      MoveToWorldPoint(r.x, r.y);
      DashedContour = 0;
      break;
    default:
      if (IsDrawingCurveType(r.type)) WalkCurveRecord(ViewCurves, r, kRecordCurveSink);
      break;
  }
}

void DrawVectorRecordPlain(const TVectorRecord& r) {
  switch (r.type) {
    case kRecLinePoint:
    case kRec3DPoint: LineToWorldPoint(r.x, r.y); break;
    case kRecContourStart:
    case kRecAltContourStart:
      MoveToWorldPoint(r.x, r.y);
      FreeDashedContour();
      break;
    default: break;
  }
}

// --- whole files ---------------------------------------------------------------------------------

namespace {
bool IsBreakPoint(const TVectorRecord& r) {
  // Only z from -10001.5 to -9999.5 rounds to a break: most points are far above.
  if (r.type != kRecLinePoint || !(r.z < -9999.0f)) return false;
  const int32_t z = RoundNearest(r.z);
  return z == -10000 || z == -10001;
}

bool EscStopAsked() {
  if (!PollKeyPressed() || KeyCount <= 0 || KeyBuffer[0] != 27) return false;
  ReadNextKey();
  PlayDingOrBeep();
  return AskExitDrawing();
}

int16_t LayerRecordColour(const TVectorRecord& r) {
  int32_t n = RoundNearest(r.x);
  n = std::min<int32_t>(n, HighestLayer);
  return MapLayerToColorIndex(n);
}

bool LayoutFitsFastLimit() {
  const double s = ViewScaleX;
  const double h = double(DrawingArea.y2) - DrawingArea.y1;
  const double lim = FastDrawLimit;
  return std::fabs((double(LayoutArea.minCorner.x) - WorldXMin) * s) < lim &&
         std::fabs((double(LayoutArea.maxCorner.x) - WorldXMin) * s) < lim &&
         std::fabs(h - (double(LayoutArea.minCorner.y) - WorldYMin) * s) < lim &&
         std::fabs(h - (double(LayoutArea.maxCorner.y) - WorldYMin) * s) < lim;
}

// Reads the file in blocks and hands each block to fn. Between blocks an Esc
// may stop the drawing; true when it did.
template <typename TFn>
bool ForEachDrawBlock(const std::string& name, TFn fn) {
  TFileRec f;
  AssignFileChecked(f, name);
  if (f.state == plat::kFileUnassigned) return false;
  ResetFileChecked(f, kVectorRecordSize, 0);
  if (f.state < plat::kFileInput) return false;
  std::vector<TVectorRecord> block(size_t(kDrawBlockRecords) + 1);
  bool stopped = false;
  for (;;) {
    const int32_t n = ReadBlockLongChecked(f, block.data(), kDrawBlockRecords);
    fn(block.data(), n);
    if (EscStopAsked()) {
      stopped = true;
      break;
    }
    if (n <= kDrawBlockRecords - 1) break;
  }
  CloseFileChecked(f);
  return stopped;
}

// Records in memory in the same blocks, with the same Esc question between them.
template <typename TFn>
bool ForEachMemoryBlock(const TVectorRecord* records, size_t count, TFn fn) {
  for (size_t at = 0;;) {
    const int32_t n = int32_t(std::min<size_t>(count - at, size_t(kDrawBlockRecords)));
    fn(records + at, n);
    at += size_t(n);
    if (EscStopAsked()) return true;
    if (n <= kDrawBlockRecords - 1) return false;
  }
}

// The points of the polyline being gathered. A point on the pixel of the
// one before is left out: its line has no length and draws nothing, in any
// mode or pen style. The polyline is still handed over after as many points
// as it would take with them, so a dash pattern restarts where it always did.
struct TFastPolyline {
  std::vector<plat::TPoint> pts = std::vector<plat::TPoint>(size_t(kFastPolylinePoints));
  int32_t count = 0;  // points held
  int32_t taken = 0;  // points taken, repeats included
  bool dashed = false;

  void Take(plat::TPoint p) {
    if (count == 0 || p.x != pts[size_t(count - 1)].x || p.y != pts[size_t(count - 1)].y) pts[size_t(count++)] = p;
    ++taken;
  }
};

void FlushFastPolyline(TFastPolyline& line) {
  if (line.count > 1) {
    ClipToGraphicWindow();
    DrawPolyline(line.count, line.pts.data());
    const int16_t colour = GetCurrentColorIndex();
    if (line.dashed && colour != PaperColor) {
      SetPenStyle(4, 0x3333, 1);
      SetPenColorOnly(PaperColor);
      DrawPolyline(line.count, line.pts.data());
      SetPenStyle(0, 0xFFFF, 1);
      SetPenColorOnly(colour);
    }
    ResetScreenClip();
  }
  line.count = 0;
  line.taken = 0;
}

// The view's mapping for the fast road, read once per drawing.
struct TFastMapping {
  double scaleX = ViewScaleX, scaleY = ViewScaleY, worldX = WorldXMin, worldY = WorldYMin;
  double height = double(DrawingArea.y2) - DrawingArea.y1;
  plat::TPoint Of(const TVectorRecord& r) const {
    return plat::TPoint{RoundNearest(scaleX * (double(r.x) - worldX)),
                        RoundNearest(height - (double(r.y) - worldY) * scaleY)};
  }
};

// The record-by-record drawing of a whole file (the clipping road).
struct TFileDrawing {
  uint8_t flags = 0;
  int16_t currentColour = 0;
  bool firstContour = true;
  TCurveSink curves;
};

// A line point (not a break) of a file.
void DrawFileLinePoint(const TVectorRecord& r, uint8_t flags) {
  if (flags & kDrawDotBeforeLine) DrawPointMarker(11, WorldPenX, WorldPenY);
  LineOrDotToWorldPoint(r.x, r.y);
  if (DashPointCount > 0 && DashPointCount < 8000) AppendDashPoint(r);
}

void TakeFileCurvePoints(void* context, const TVectorRecord* p, int32_t n, bool) {
  const uint8_t flags = static_cast<const TFileDrawing*>(context)->flags;
  DrawCurvePoints(p, n, [flags](const TVectorRecord& r) { DrawFileLinePoint(r, flags); });
}

void DrawFileRecord(const TVectorRecord& r, TFileDrawing& d) {
  // Arcs and curves, an arc about its centre too, along their walk; the
  // point that ends an arc about a centre is drawn after its arc.
  if (WalkRecordAsLines(ViewCurves, r, d.curves, true)) return;
  const bool isBreak = IsBreakPoint(r);
  if (r.type == kRecLinePoint && !isBreak) {
    DrawFileLinePoint(r, d.flags);
    ViewCurves.current = r;
  } else if (r.type == kRecContourStart || r.type == kRecAltContourStart || isBreak) {
    if (!isBreak) StartCurvesAt(r, d.curves);
    if (!(d.flags & kDrawTravelMoves)) {
      DrawVectorRecord(r);
    } else if (d.firstContour) {
      MoveToWorldPoint(r.x, r.y);
    } else {
      SetPenColor(7);
      LineToWorldPoint(r.x, r.y);
      SetPenColor(d.currentColour);
      LastPenOperation = kPenOpMove;
    }
    ViewCurves.current = r;
    d.firstContour = false;
  } else if (r.type == kRec3DPoint) {
    DotMarkerAfterMove(r.x, r.y);
    LineToWorldPoint(r.x, r.y);
    ViewCurves.current = r;
  } else if (r.type == kRecLayer) {
    if ((d.flags & kDrawIgnoreLayers) || r.x < 0 || r.x > 50) return;
    d.currentColour = LayerRecordColour(r);
    SetPenColor(d.currentColour);
  } else if (r.type == kRecToolColour) {
    if (d.flags & kDrawIgnoreColours) return;
    d.currentColour = GetRecordColorIndex(r);
    SetPenColor(d.currentColour);
  }
}

// A run of line points that lie inside the view, drawn from a pen that is
// there too: the graphics layer takes them in one call, and the pen and the
// curve walk are brought up to date when the run ends. Each of them draws
// as DrawFileRecord would; the saving is the work around every segment,
// which otherwise waits behind the pixel writes.
// The view's mapping as ScreenPointOf and ComputeOutCode find it, read once
// per block: the run's many points then keep it in registers.
struct TRunMapping {
  double xMin = WorldXMin, yMin = WorldYMin, xMax = WorldXMax, yMax = WorldYMax;
  double scaleX = ViewScaleX, scaleY = ViewScaleY;
  int64_t left = DrawingArea.x1, bottom = DrawingArea.y2;

  // ComputeOutCode's 0 (a coordinate that is not a number is no side's).
  bool Inside(double x, double y) const { return !(x < xMin) && !(x > xMax) && !(y < yMin) && !(y > yMax); }
  TScreenPoint Of(float x, float y) const {
    const int64_t px = int64_t(RoundNearest((double(x) - xMin) * scaleX)) + left;
    const int64_t py = bottom - RoundNearest((double(y) - yMin) * scaleY);
    return TScreenPoint{int32_t(std::clamp<int64_t>(px, -32000, 32000)),
                        int32_t(std::clamp<int64_t>(py, -32000, 32000))};
  }
};

struct TLineRun {
  std::vector<plat::TPoint> pts;
  TVectorRecord last{};
  bool dotDrawn = false;    // a dot of the run set the context's dot state
  bool dotsCommute = false;  // DotsCommuteWithLines when the run began
  // The run stands on the pixel it stepped onto without moving: its dot is
  // due unless a later line of the run leaves that pixel (and so sets it).
  bool dotDue = false;
};

void EndLineRun(TLineRun& run) {
  if (run.dotDue) DrawPointMarker(11, run.last.x, run.last.y);
  run.dotDrawn = false;
  run.dotDue = false;
  if (run.pts.empty()) return;
  LineToScreenPoints(int(run.pts.size()), run.pts.data());
  WorldPenX = run.last.x;
  WorldPenY = run.last.y;
  LastPenOperation = kPenOpLine;
  ViewCurves.current = run.last;
  run.pts.clear();
}


// The dots before lines may be drawn ahead of the run's lines: in copy mode
// with a solid thin pen, dot and line write the very same pixel value, so
// their order leaves no trace.
bool DotsCommuteWithLines() {
  if (DcState != kDcActive) return false;
  const plat::TPen& pen = plat::WindowDc().pen;
  return plat::WindowDc().rop2 == plat::kRopCopy && pen.style == plat::kPenSolid && pen.width <= 1 &&
         CurrentPen.style == plat::kPenSolid && CurrentPen.width <= 1 && pen.color == CurrentPen.color;
}

// False for every record the run cannot take: those go the usual way.
inline bool JoinLineRun(const TVectorRecord& r, TLineRun& run, uint8_t flags, const TRunMapping& view) {
  // The point after an arc centre ends an arc: the curve walk draws it.
  if (r.type != kRecLinePoint || DashPointCount != 0 || ViewCurves.centrePending) return false;
  if (!view.Inside(r.x, r.y) || IsBreakPoint(r)) return false;
  const bool dots = (flags & kDrawDotBeforeLine) != 0;
  if (run.pts.empty()) {
    // The pen must stand inside the view with no move pending and no dot due.
    if (LastPenOperation == kPenOpMove || PenPendingMove || !view.Inside(WorldPenX, WorldPenY)) return false;
    // A dot changes nothing that this depends on: it holds for the run.
    if (dots) {
      run.dotsCommute = DotsCommuteWithLines();
      if (!run.dotsCommute) return false;
    }
  }
  const TScreenPoint p = view.Of(r.x, r.y);
  if (dots) {
    // The dot at the pen: the run's last point, or where the run began. A
    // line that leaves its pixel sets that pixel itself, so the dot is only
    // drawn where the line sets none, and once for the state it leaves.
    const float penX = run.pts.empty() ? WorldPenX : run.last.x, penY = run.pts.empty() ? WorldPenY : run.last.y;
    const TScreenPoint from =
        run.pts.empty() ? view.Of(penX, penY) : TScreenPoint{run.pts.back().x, run.pts.back().y};
    const bool still = from.x == p.x && from.y == p.y;
    if (!run.dotDrawn) {
      if (still || InsideGraphicWindow(from.x, from.y)) {
        DrawPointMarker(11, penX, penY);
        run.dotDrawn = InsideGraphicWindow(from.x, from.y);
      }
    } else {
      // Once the state is set a dot is a pixel alone: where the run stands
      // still it waits for the run's end or its next move.
      run.dotDue = still;
    }
  }
  run.pts.push_back(plat::TPoint{p.x, p.y});
  run.last = r;
  return true;
}

// From the fast road to the clipping road in the middle of a file: the
// polyline so far is drawn and the pen, the curve walk and a dashed contour
// go on from its last point.
void HandOverToFileRecords(TFastPolyline& line, TFileDrawing& d) {
  const bool dashed = line.dashed;
  FlushFastPolyline(line);
  const uint8_t operation = LastPenOperation;
  MoveToWorldPoint(WorldPenX, WorldPenY);
  LastPenOperation = operation;
  const TVectorRecord pen{kRecLinePoint, WorldPenX, WorldPenY, 0.0f};
  ViewCurves.current = pen;
  if (dashed) {
    StartDashBuffer();
    AppendDashPoint(pen);
    DashedContour = 1;
  }
  d.currentColour = GetCurrentColorIndex();
  d.firstContour = false;
}

// The run of line points from recs[first] (not a break) on, up to the next
// record of another kind or a break, taken into the polyline; the polyline
// is handed over when full and goes on from its last point. Returns the
// index of the run's last record. The records' most frequent way, kept in
// locals.
int32_t TakeLinePoints(const TVectorRecord* recs, int32_t first, int32_t n, const TFastMapping& mapping,
                       TFastPolyline& line) {
  plat::TPoint* pts = line.pts.data();
  int32_t count = line.count, taken = line.taken;
  int32_t i = first;
  for (;;) {
    const plat::TPoint p = mapping.Of(recs[i]);
    if (count == 0 || p.x != pts[count - 1].x || p.y != pts[count - 1].y) pts[count++] = p;
    if (++taken >= kFastPolylinePoints) {
      line.count = count;
      line.taken = taken;
      const plat::TPoint last = pts[count - 1];
      FlushFastPolyline(line);
      line.Take(last);
      count = line.count;
      taken = line.taken;
    }
    if (i + 1 >= n) break;
    const TVectorRecord& next = recs[i + 1];
    if ((next.type != kRecLinePoint && next.type != kRec3DPoint) || IsBreakPoint(next)) break;
    ++i;
  }
  line.count = count;
  line.taken = taken;
  return i;
}

// Polylines handed whole to the graphics layer. The first curve record hands
// the rest of the file to the clipping road, which samples curves.
template <typename TBlocks>
bool DrawRecordsFast(TBlocks forEachBlock, TFileDrawing& d) {
  const uint8_t flags = d.flags;
  TFastPolyline line;
  const TFastMapping mapping;
  bool handedOver = false;
  // The world pen is kept here and written back where others read it: a
  // store per point would wait behind the pixel writes.
  float penX = WorldPenX, penY = WorldPenY;
  uint8_t penOperation = LastPenOperation;
  auto storePen = [&] {
    WorldPenX = penX;
    WorldPenY = penY;
    LastPenOperation = penOperation;
  };
  auto startAt = [&](const TVectorRecord& r) {
    FlushFastPolyline(line);
    line.Take(mapping.Of(r));
    penX = r.x;
    penY = r.y;
    penOperation = kPenOpMove;
  };
  const bool stopped = forEachBlock([&](const TVectorRecord* recs, int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
      const TVectorRecord& r = recs[i];
      if (handedOver) {
        DrawFileRecord(r, d);
        continue;
      }
      switch (r.type) {
        case kRecContourStart:
          startAt(r);
          line.dashed = r.z < 0;
          break;
        case kRecAltContourStart:
          startAt(r);
          line.dashed = false;
          break;
        case kRecLinePoint:
        case kRec3DPoint:
          if (IsBreakPoint(r)) {
            startAt(r);
            break;
          }
          if (penOperation == kPenOpMove && r.x == penX && r.y == penY)
            DrawPointMarker(PointDisplayOn < 2 ? 11 : 7, r.x, r.y);
          i = TakeLinePoints(recs, i, n, mapping, line);
          penX = recs[i].x;
          penY = recs[i].y;
          penOperation = recs[i].type == kRecLinePoint ? kPenOpLine : kPenOp3DPoint;
          break;
        case kRecLayer:
          if ((flags & kDrawIgnoreLayers) || r.x < 0 || r.x > 50) break;
          FlushFastPolyline(line);
          SetPenColor(LayerRecordColour(r));
          break;
        case kRecToolColour:
          if (flags & kDrawIgnoreColours) break;
          FlushFastPolyline(line);
          SetPenColor(GetRecordColorIndex(r));
          break;
        default:
          if (IsDrawingCurveType(r.type) || r.type == kRecArcCentre) {
            storePen();
            HandOverToFileRecords(line, d);
            handedOver = true;
            DrawFileRecord(r, d);
          }
          break;
      }
    }
    if (!handedOver) storePen();
  });
  FlushFastPolyline(line);
  return stopped;
}

// The drawing of a whole run of records, from a file or from memory: the
// same records give the same pixels either way.
template <typename TBlocks>
void DrawRecordBlocks(TBlocks forEachBlock, int mode, int colour, uint8_t flags) {
  SetDrawColorAndMode(mode, colour);
  SetFillBrush(8, colour);
  TFileDrawing d;
  d.flags = flags;
  d.currentColour = int16_t(colour);
  d.curves = TCurveSink{&d, nullptr, TakeFileCurvePoints};
  bool stopped = false;
  if ((flags & ~(kDrawIgnoreColours | kDrawIgnoreLayers)) == 0 && LayoutFitsFastLimit()) {
    stopped = DrawRecordsFast(forEachBlock, d);
  } else {
    MoveToWorldPoint(0, 0);
    TLineRun run;
    run.pts.reserve(kDrawBlockRecords);
    stopped = forEachBlock([&](const TVectorRecord* recs, int32_t n) {
      const TRunMapping view;
      for (int32_t i = 0; i < n; ++i) {
        if (!JoinLineRun(recs[i], run, flags, view)) {
          EndLineRun(run);
          DrawFileRecord(recs[i], d);
        }
      }
      EndLineRun(run);
    });
  }
  if (!stopped) FinishCurveWalk(ViewCurves, d.curves);
  ResetCurveWalker(ViewCurves);
  FlushDashedContour();
  if (stopped && ErrorCode < 1) ErrorCode = 1;
}

void StartRecordDrawing() {
  FreeDashedContour();
  DashedContour = 0;
  ResetCurveWalker(ViewCurves);
}
}  // namespace

void DrawVectorFile(const std::string& name, int mode, int colour, uint8_t flags) {
  StartRecordDrawing();
  if (name.empty() || name == ProgramFolderName) return;
  DrawRecordBlocks([&](auto fn) { return ForEachDrawBlock(name, fn); }, mode, colour, flags);
}

void DrawVectorRecords(const TVectorRecord* records, size_t count, int mode, int colour, uint8_t flags) {
  StartRecordDrawing();
  if (records == nullptr) count = 0;
  DrawRecordBlocks([&](auto fn) { return ForEachMemoryBlock(records, count, fn); }, mode, colour, flags);
}

void DrawVectorRecordRun(const TVectorRecord* records, size_t count) {
  if (records == nullptr) return;
  float xs[kWorldTraceRun], ys[kWorldTraceRun];
  int run = 0;
  const TVectorRecord* last = nullptr;
  // The traced points are drawn before anything else draws.
  auto traceRun = [&](bool flush) {
    if (run > 0) {
      TraceLinesOrDotsToWorldPoints(xs, ys, run);
      ViewCurves.current = *last;
      run = 0;
    }
    if (flush) FlushWorldTrace();
  };
  for (size_t i = 0; i < count; ++i) {
    const TVectorRecord& r = records[i];
    // A plain line point outside a dashed contour is LineOrDotToWorldPoint
    // and the current point alone: such points are traced in runs.
    if (r.type == kRecLinePoint && DashPointCount == 0 && !IsBreakPoint(r)) {
      xs[run] = r.x;
      ys[run] = r.y;
      last = &r;
      if (++run == kWorldTraceRun) traceRun(false);
      continue;
    }
    traceRun(true);
    DrawVectorRecord(r);
  }
  traceRun(true);
}

bool AskExitDrawing() { return RunMessageBox(GetProgramTitle(), "Exit J/N?", 0x1004) == 1; }

// --- markers ---------------------------------------------------------------------------------

namespace {
void ScreenLine(int x1, int y1, int x2, int y2) {
  MoveToScreenPoint(x1, y1);
  LineToScreenPoint(x2, y2);
}

void SquareOutline(int sx, int sy, int s) {
  MoveToScreenPoint(sx - s, sy - s);
  LineToScreenPoint(sx + s, sy - s);
  LineToScreenPoint(sx + s, sy + s);
  LineToScreenPoint(sx - s, sy + s);
  LineToScreenPoint(sx - s, sy - s);
}

// Rows drawn with the pen, so that an xor pen draws the square and draws
// it away again (a copy fill would leave it standing).
void FilledRows(int sx, int sy, int s) {
  for (int y = sy - s; y <= sy + s; ++y) {
    if (y < -32768 || y > 32767) continue;
    ScreenLine(sx - s, y, sx + s + 1, y);
  }
}

void Octagon(int sx, int sy, int a, int b) {
  const int px[9] = {sx + a, sx + b, sx - b, sx - a, sx - a, sx - b, sx + b, sx + a, sx + a};
  const int py[9] = {sy - b, sy - a, sy - a, sy - b, sy + b, sy + a, sy + a, sy + b, sy - b};
  MoveToScreenPoint(px[0], py[0]);
  for (int i = 1; i < 9; ++i) LineToScreenPoint(px[i], py[i]);
}

void FlagAt(int sx, int sy, plat::TColorRef colour) {
  ScreenLine(sx - 10, sy, sx + 11, sy);
  ScreenLine(sx, sy - 10, sx, sy + 11);
  if (sy + 6 > 32767 || sx + 7 > 32767) return;
  for (int k = 1; k <= 6; ++k) FillColorRect(sx + 1, sy + k, sx + 7 - k, sy + k, colour);
}

}  // namespace

bool InsideGraphicWindow(int sx, int sy) {
  return sx >= DrawingArea.x1 && sx <= DrawingArea.x2 && sy >= DrawingArea.y1 && sy <= DrawingArea.y2;
}

void DrawPointMarker(int kind, float x, float y) {
  int32_t sx, sy;
  WorldToScreenLong(x, y, sx, sy);
  if (!InsideGraphicWindow(sx, sy)) return;
  switch (kind) {
    case 0: SquareOutline(sx, sy, 2); break;
    case 1:
      SquareOutline(sx, sy, 2);
      SquareOutline(sx, sy, 3);
      break;
    case 2:
      ScreenLine(sx - 2, sy, sx + 3, sy);
      ScreenLine(sx, sy - 2, sx, sy + 3);
      break;
    case 3: FlagAt(sx, sy, CurrentPen.color); break;
    case 4:
      MoveToScreenPoint(sx, sy - 3);
      LineToScreenPoint(sx + 3, sy + 2);
      LineToScreenPoint(sx - 3, sy + 2);
      LineToScreenPoint(sx, sy - 3);
      break;
    case 5: DrawGrayPixel(sx, sy, 9); break;
    case 6:
      ScreenLine(sx - 3, sy - 3, sx + 4, sy + 4);
      ScreenLine(sx - 3, sy + 3, sx + 4, sy - 4);
      break;
    case 7:
      Octagon(sx, sy, 3, 1);
      ScreenLine(sx - 3, sy, sx + 4, sy);
      ScreenLine(sx, sy - 3, sx, sy + 4);
      break;
    case 8:
      ScreenLine(sx - 3, sy, sx + 4, sy);
      ScreenLine(sx, sy - 3, sx, sy + 4);
      ScreenLine(sx - 3, sy - 3, sx + 4, sy + 4);
      ScreenLine(sx - 3, sy + 3, sx + 4, sy - 4);
      break;
    case 9: FilledRows(sx, sy, 3); break;
    case 10:
      Octagon(sx, sy, 3, 1);
      ScreenLine(sx - 3, sy, sx + 4, sy);
      ScreenLine(sx, sy - 3, sx, sy + 4);
      Octagon(sx, sy, 5, 2);
      break;
    case 11: FillColorRect(sx, sy, sx, sy, CurrentPen.color); break;
    case 12: FilledRows(sx, sy, 4); break;
    case 13: SquareOutline(sx, sy, 3); break;
    case 14: SquareOutline(sx, sy, 1); break;
    default: break;
  }
}

void DrawSquareMark(int s, float x, float y) {
  int32_t sx, sy;
  WorldToScreenLong(x, y, sx, sy);
  if (sx < -32766) return;
  SquareOutline(sx, sy, s);
  if (s >= 1) SquareOutline(sx, sy, s - 1);
}

void DrawSquareMarkAtRecord(const TVectorRecord& record, int s) { DrawSquareMark(s, record.x, record.y); }

void DrawFlagMarker(int sx, int sy, int colour) {
  SetDrawColorAndMode(plat::kRopCopy, colour);
  FlagAt(sx, sy, GetColorRef(colour));
}

void DrawContourEndMark(const TVectorRecord& r) {
  if (!(r.x > WorldXMin && r.x < WorldXMax && r.y > WorldYMin && r.y < WorldYMax)) return;
  int32_t sx, sy;
  WorldToScreenLong(r.x, r.y, sx, sy);
  if (r.type == kRecContourStart || r.type == kRecAltContourStart) {
    SetPenColor(2);
    SquareOutline(sx, sy, 3);
  } else {
    SetPenColor(4);
    MoveToScreenPoint(sx, sy - 3);
    LineToScreenPoint(sx + 3, sy + 2);
    LineToScreenPoint(sx - 3, sy + 2);
    LineToScreenPoint(sx, sy - 3);
  }
}

void DrawDirectionArrow(const TVectorRecord& a, const TVectorRecord& b) {
  const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
  const double d = std::hypot(dx, dy);
  if (d == 0) return;
  const double t = (double(WorldYMax) - WorldYMin) / 180.0;
  const double ux = dx / d, uy = dy / d;
  const double bx = b.x - 2 * t * ux, by = b.y - 2 * t * uy;
  MoveToWorldPoint(float(bx - t * uy), float(by + t * ux));
  LineToWorldPoint(b.x, b.y);
  LineToWorldPoint(float(bx + t * uy), float(by - t * ux));
  MoveToWorldPoint(b.x, b.y);
}

void DrawWorldLabel(const std::string& text, int colour, int placement, float x, float y) {
  int32_t sx, sy;
  WorldToScreenLong(x, y, sx, sy);
  if (sx < -32766) return;
  sy -= placement == 1 ? 2 : 14;
  if (sx >= DrawingArea.x2 || sy >= DrawingArea.y2) return;
  const int w = MeasureTextWidth(text);
  sx = sx + w > DrawingArea.x2 ? sx - w - 4 : sx + 4;
  sy = sy + 10 > DrawingArea.y2 ? sy - 12 : sy + 4;
  if (sx + w < DrawingArea.x1 || sy < DrawingArea.y1) return;
  FillColorRect(sx - 1, sy - 1, sx + w, sy + 9, GetColorRef(261));
  SetPenColor(colour);
  DrawTextInSetFont(sx, sy, text);
}

void DrawWorldLabelAbove(const std::string& text, int colour, float x, float y) {
  DrawWorldLabel(text, colour, 1, x, y);
}

void DrawExtentFrame(const TExtentsPair& e) {
  MoveToWorldPoint(e.minCorner.x, e.minCorner.y);
  LineToWorldPoint(e.maxCorner.x, e.minCorner.y);
  LineToWorldPoint(e.maxCorner.x, e.maxCorner.y);
  LineToWorldPoint(e.minCorner.x, e.maxCorner.y);
  LineToWorldPoint(e.minCorner.x, e.minCorner.y);
}

// --- colours -----------------------------------------------------------------------------------

int16_t GetRecordColorIndex(const TVectorRecord& record) {
  if (record.type != kRecToolColour) return 0;
  return RgbToColorIndex(uint32_t(GetRecordZInt(record)));
}

// --- fitting ----------------------------------------------------------------------------------

void FitViewToExtent(const TExtentsPair& extent) {
  const double w = double(DrawingArea.x2) - DrawingArea.x1;
  const double h = double(DrawingArea.y2) - DrawingArea.y1;
  if (w < 10 || h < 10) {
    ViewScaleX = ViewScaleY = 1;
    WorldXMin = WorldYMin = 0;
    WorldXMax = WorldYMax = 1;
  } else {
    const double a = (double(extent.maxCorner.x) - extent.minCorner.x) * h / w;
    const double b = double(extent.maxCorner.y) - extent.minCorner.y;
    const double m = std::max(a, b);
    if (!(m > 0.001) || !std::isfinite(m)) {
      ViewScaleX = ViewScaleY = 1;
      WorldXMin = WorldYMin = 0;
      WorldXMax = 40;
      WorldYMax = 30;
    } else {
      const double scale = (h - FitMargin) / m;
      ViewScaleX = ViewScaleY = float(scale);
      const double half = double(FitMargin / 2) / scale;
      WorldXMin = float(extent.minCorner.x - half);
      WorldYMin = float(extent.minCorner.y - half);
      WorldXMax = float(w / scale + WorldXMin);
      WorldYMax = float(h / scale + WorldYMin);
      CurrentViewExtent = extent;
    }
  }
  WorldPenX = WorldPenY = 0;
  PenPendingMove = 1;
  CursorCircleRadiusPx = uint16_t(std::clamp<int32_t>(RoundNearest(double(CursorCircleRadius) * ViewScaleX), 0, 65535));
  BuildCursorCircle();
  ClearGraphicWindow();
}

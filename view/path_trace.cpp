/*
 * Draws tool moves as projected straight lines in the graphic window. OpenPathTrace resets the
 * trace, clears the window and fits the view; it has to come first, since lines are drawn only
 * while the trace is open. The jump, move and line calls all go through DrawTraceTo, which starts
 * from the point kept in the trace and leaves the new one there.
 */
#include "view/path_trace.h"

#include <cmath>

#include "frame/point_records.h"
#include "frame/window_draw.h"
#include "view/graphic_window.h"
#include "view/view_transform.h"

namespace {

// With angleA 90, angleB 60 and z 10, d is 5 and the point lands at (x, y + 5).
void ProjectTracePoint(const TPathTrace& t, float x, float y, float z, float& px, float& py) {
  const double a = t.angleA * M_PI / 180.0, b = t.angleB * M_PI / 180.0;
  const double d = z * std::cos(b);
  px = float(x + d * std::cos(a));
  py = float(y + d * std::sin(a));
}

void DrawTraceTo(TPathTrace& t, float x, float y, float z, int16_t colour, bool draw) {
  float px = 0, py = 0;
  if (draw) {
    ProjectTracePoint(t, t.x, t.y, t.z, px, py);
    MoveToWorldPoint(px, py);
    SetDrawColorAndMode(kCopyMode, colour);
    ProjectTracePoint(t, x, y, z, px, py);
    LineToWorldPoint(px, py);
  }
  // The point is kept unprojected, and also when nothing was drawn, so the next line starts at the
  // true position.
  t.x = x;
  t.y = y;
  t.z = z;
}

}  // namespace

void OpenPathTrace(const TVectorExtentsPair& extents, TPathTrace& trace, bool, bool, char drawRapidMoves,
                   float angleA, float angleB) {
  trace = TPathTrace{};
  trace.angleA = angleA;
  trace.angleB = angleB;
  trace.drawRapidMoves = drawRapidMoves;
  trace.open = true;
  // The box of the projected corners of the extents.
  TExtentsPair view{};
  view.minCorner = {1, 1e30f, 1e30f};
  view.maxCorner = {5, -1e30f, -1e30f};
  const TVectorRecord& lo = extents.minCorner;
  const TVectorRecord& hi = extents.maxCorner;
  // The bits of i choose low or high for x, y and z.
  for (int i = 0; i < 8; ++i) {
    float px = 0, py = 0;
    ProjectTracePoint(trace, (i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z, px, py);
    view.minCorner.x = std::fmin(view.minCorner.x, px);
    view.minCorner.y = std::fmin(view.minCorner.y, py);
    view.maxCorner.x = std::fmax(view.maxCorner.x, px);
    view.maxCorner.y = std::fmax(view.maxCorner.y, py);
  }
  // A flat box is widened by 1, so that the fit is not given an empty range.
  if (!(view.maxCorner.x > view.minCorner.x)) view.maxCorner.x = view.minCorner.x + 1.0f;
  if (!(view.maxCorner.y > view.minCorner.y)) view.maxCorner.y = view.minCorner.y + 1.0f;
  if (!std::isfinite(view.minCorner.x) || !std::isfinite(view.minCorner.y) || !std::isfinite(view.maxCorner.x) ||
      !std::isfinite(view.maxCorner.y)) {
    view.minCorner = {1, 0, 0};
    view.maxCorner = {5, 1, 1};
  }
  ClearGraphicWindow();
  FitViewToExtent(view);
}

void TraceJumpTo(TPathTrace& trace, float x, float y, float z) { DrawTraceTo(trace, x, y, z, 0, false); }

void TraceMoveTo(TPathTrace& trace, float x, float y, float z) {
  ++trace.moves;
  DrawTraceTo(trace, x, y, z, trace.rapidColour, trace.open && trace.drawRapidMoves == 'J');
}

void TraceLineTo(TPathTrace& trace, float x, float y, float z) {
  ++trace.lines;
  DrawTraceTo(trace, x, y, z, trace.cuttingColour, trace.open);
}

// Later moves still count and shift the current point, but draw nothing.
void ClosePathTrace(TPathTrace& trace) { trace.open = false; }

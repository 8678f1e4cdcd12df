// Projection window panels and geometry aids.
#include "projection/projection_panels.h"

#include <algorithm>
#include <cmath>

#include "frame/main_window.h"
#include "frame/param_file.h"
#include "frame/system_services.h"
#include "frame/window_draw.h"
#include "projection/oblique_view.h"
#include "ui/common_dialogs.h"
#include "ui/panels.h"
#include "ui/prompt_strip.h"
#include "view/character_cells.h"
#include "view/graphic_window.h"
#include "view/redraw.h"
#include "view/view_transform.h"

namespace {

// Draws the screen of the projection units and adds some geometry helpers. LayOutProjectionWindow
// has to come first: it fits the layout below and left of the free bands and returns the
// rectangles the section panels are drawn in. The routines share the global view state;
// ShowProjectionPreview puts it back whole, while LayOutProjectionWindow restores only DrawingArea
// and leaves the fitted scale in force. A section panel keeps the clip and origin on itself, so
// callers draw in panel coordinates until ResetProjectionClip.
constexpr int16_t kHatchColour = 12;
constexpr double kArcPixelsPerPoint = 5.0;

int16_t ScreenX(float x) { return int16_t(RoundNearest((double(x) - WorldXMin) * ViewScaleX) + DrawingArea.x1); }
// World y grows upward and screen y downward, so the distance is taken off the lower edge: with y2
// 400, scale 10 and WorldYMin 0, y 5 lands on 350.
int16_t ScreenY(float y) { return int16_t(DrawingArea.y2 - RoundNearest((double(y) - WorldYMin) * ViewScaleY)); }

void FillHatchedPanel(const TPanelRect& r) {
  ClipToPanel(r);
  SetFillBrush(0, PaperColor);
  FillScreenRect(0, 0, r.right - r.left, r.bottom - r.top);
  SetFillBrush(kBrushBackwardDiagonals, kHatchColour);
  FillScreenRect(0, 0, r.right - r.left, r.bottom - r.top);
  SetDrawColorAndMode(kCopyMode, kHatchColour);
}

}  // namespace

void ResetProjectionClip() { ClipToClientArea(); }

void ClipToPanel(const TPanelRect& r) { SetClipWindow(r.left, r.top, r.right + 1, r.bottom + 1); }

void DrawTopSectionPanel(const TPanelRect& r) {
  FillHatchedPanel(r);
  const int w = r.right - r.left, h = r.bottom - r.top;
  MoveToScreenPoint(0, h);
  LineToScreenPoint(0, 0);
  LineToScreenPoint(w, 0);
  LineToScreenPoint(w, h);
}

void DrawRightSectionPanel(const TPanelRect& r) {
  FillHatchedPanel(r);
  const int w = r.right - r.left, h = r.bottom - r.top;
  MoveToScreenPoint(0, h);
  LineToScreenPoint(w, h);
  LineToScreenPoint(w, 0);
  LineToScreenPoint(0, 0);
}

void DrawUnitPicture(const char* pictureName) {
  const TLayoutRect& g = DrawingArea;
  DrawResourceBitmap(g.x2 - kProjectionPicture - 1, g.y1 + 1, kProjectionPicture, kProjectionPicture,
                     kRopSrcCopy, pictureName);
  DrawBevelFrame(g.x2 - kProjectionBand, g.y1, g.x2, g.y1 + kProjectionPicture);
}

void ShowProjectionPreview() {
  const TLayoutRect keptArea = DrawingArea;
  const float keptScaleX = ViewScaleX, keptScaleY = ViewScaleY;
  const float keptX0 = WorldXMin, keptY0 = WorldYMin, keptX1 = WorldXMax, keptY1 = WorldYMax;
  const uint8_t keptFlag = ViewSetFlag;
  const TPanelRect square{int16_t(keptArea.x2 - kProjectionBand), int16_t(keptArea.y1 + kProjectionPicture),
                          keptArea.x2, keptArea.y1};
  ClipToPanel(square);
  // ClipToPanel has moved the origin to the corner of the square, so the area must start at 0
  // here.
  DrawingArea.x1 = 0;
  DrawingArea.y1 = 0;
  DrawingArea.x2 = kProjectionBand;
  DrawingArea.y2 = kProjectionPicture;
  ShowProjectionView(kObliquePreview | kObliquePathLayers);
  // The origin has to be back at the window before the frame is drawn, because square holds window
  // coordinates.
  ResetProjectionClip();
  DrawingArea = keptArea;
  DrawBevelFrame(square.left, square.top, square.right, square.bottom);
  ViewScaleX = keptScaleX;
  ViewScaleY = keptScaleY;
  WorldXMin = keptX0;
  WorldYMin = keptY0;
  WorldXMax = keptX1;
  WorldYMax = keptY1;
  ViewSetFlag = keptFlag;
}

void LayOutProjectionWindow(TPanelRect& layout, TPanelRect& topBand, TPanelRect& rightBand) {
  ClearGraphicWindow();
  const TLayoutRect kept = DrawingArea;
  DrawingArea.y1 = int16_t(kept.y1 + kProjectionBand);
  DrawingArea.x2 = int16_t(kept.x2 - kProjectionBand);
  FitViewToExtent(LayoutArea);
  FillLayoutArea();
  // Only y1 and x2 were changed for the fit, while ScreenX counts from x1 and ScreenY from y2, so
  // the conversions below still match the fitted view.
  DrawingArea = kept;
  layout.left = ScreenX(LayoutArea.minCorner.x);
  layout.right = ScreenX(LayoutArea.maxCorner.x);
  layout.bottom = ScreenY(LayoutArea.minCorner.y);
  layout.top = ScreenY(LayoutArea.maxCorner.y);
  topBand = {layout.left, int16_t(kept.y1 + kProjectionPicture), layout.right, kept.y1};
  rightBand = {int16_t(kept.x2 - kProjectionPicture - 1), layout.bottom, int16_t(kept.x2 - 2), layout.top};
}

void ShowProjectionZMax(float z) {
  ClearDrawingArea();
  DrawCellButton(1, 2, "ZMax=" + FormatRealText(0, 3, z), false, 274, 260);
}

void NoteProjectionResult(float, float) {}

float BallSlopeLift(const TProjectionParams& toolValues, float slope) {
  // A surface offset by r along its normal rises r * sqrt(1 + s^2) vertically, and the ball's tip
  // lies r below its centre. Radius 2 and slope 0.75 give 2 * (1.25 - 1) = 0.5; level ground gives
  // 0.
  const double r = toolValues.BallRadius, s = slope;
  return float(r * (std::sqrt(1.0 + s * s) - 1.0));
}

void AppendScreenArcPoints(int32_t x, int32_t y, int32_t* points, int32_t capacity, int32_t& count, double yFactor,
                           double sweep, double startAngle, double radius) {
  const double R = radius * ViewScaleX;
  // The centre is found by going back from the start point, which itself is not appended.
  const double cx = x - RoundNearest(R * std::cos(startAngle));
  const double cy = y - RoundNearest(yFactor * R * std::sin(startAngle));
  auto add = [&](double a) {
    if (count < 0 || count >= capacity) return;
    points[2 * count] = int32_t(cx + RoundNearest(R * std::cos(a)));
    points[2 * count + 1] = int32_t(cy + RoundNearest(yFactor * R * std::sin(a)));
    ++count;
  };
  const double h = std::min(R / kArcPixelsPerPoint, double(kArcPointsPerRadianMax));
  const double t = std::fabs(sweep * h);
  // R 50 gives h 10 points per radian; a sweep of 1.5 makes t 15, so 14 inner points 0.1 apart and
  // then the end point. Short arcs get one middle point, which also keeps a zero radius away from
  // the division by h.
  if (t > 2) {
    const int n = RoundNearest(t) - 1;
    const double step = (sweep < 0 ? -1.0 : 1.0) / h;
    for (int k = 1; k <= n; ++k) add(startAngle + k * step);
  } else {
    add(startAngle + sweep / 2);
  }
  add(startAngle + sweep);
}

double ArcSinClamped(double x) {
  // The negated comparison also catches NaN, which becomes the upper limit.
  if (!(x < kArcSinLimit)) x = kArcSinLimit;
  if (!(x > -kArcSinLimit)) x = -kArcSinLimit;
  return std::atan(x / std::sqrt(1.0 - x * x));
}

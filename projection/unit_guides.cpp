// Guide lines and section panels of the cylinder, cone and saddle units.
#include <algorithm>
#include <cmath>
#include <vector>

#include "frame/layer_colours.h"
#include "frame/main_window.h"
#include "frame/param_file.h"
#include "frame/window_draw.h"
#include "projection/projection_panels.h"
#include "projection/surface_units.h"
#include "view/view_transform.h"

namespace {

constexpr int16_t kGuideColour = 12;
constexpr uint16_t kAxisPattern = 0xF18F;   // dash-dot
constexpr uint16_t kEdgePattern = 0x7777;   // dotted
constexpr int kPatternPen = 4;
constexpr int kSectionSamples = 64;

// A line across the layout area at the lateral offsets a (start) and b (end).
void GuideLine(bool alongX, float a, float b, uint16_t pattern) {
  const TExtentsPair& l = LayoutArea;
  SetDrawColorAndMode(kXorMode, kGuideColour);
  SetPenStyle(kPatternPen, pattern, 1);
  if (alongX) {
    MoveToWorldPoint(l.minCorner.x, a);
    LineToWorldPoint(l.maxCorner.x, b);
  } else {
    MoveToWorldPoint(a, l.minCorner.y);
    LineToWorldPoint(b, l.maxCorner.y);
  }
  SetPenStyle(0, 0, 1);
  SetDrawColorAndMode(kCopyMode, kGuideColour);
}

struct TPanels {
  TPanelRect top, right;
};

TPanels CurrentPanels() {
  int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  WorldToScreen(LayoutArea.minCorner.x, LayoutArea.minCorner.y, x1, y1);
  WorldToScreen(LayoutArea.maxCorner.x, LayoutArea.maxCorner.y, x2, y2);
  const TLayoutRect& g = DrawingArea;
  TPanels p;
  p.top = {x1, int16_t(g.y1 + kProjectionPicture), x2, g.y1};
  p.right = {int16_t(g.x2 - kProjectionPicture - 1), y1, int16_t(g.x2 - 2), y2};
  return p;
}

}  // namespace

void DrawAxisGuides(bool alongX, float position, float halfStart, float halfEnd) {
  GuideLine(alongX, position, position, kAxisPattern);
  GuideLine(alongX, position - halfStart, position - halfEnd, kEdgePattern);
  GuideLine(alongX, position + halfStart, position + halfEnd, kEdgePattern);
}

namespace {

const TPanelRect& SectionPanelOf(const TPanels& panels, bool alongX) { return alongX ? panels.right : panels.top; }

// The depth profile across the axis in panel coordinates (w x h the panel).
std::vector<plat::TPoint> SectionProfile(bool alongX, const TPanelRect& section, int w, int h,
                                         const std::function<float(float)>& depthAcross) {
  std::vector<plat::TPoint> profile;
  const float from = alongX ? LayoutArea.minCorner.y : LayoutArea.minCorner.x;
  const float to = alongX ? LayoutArea.maxCorner.y : LayoutArea.maxCorner.x;
  for (int i = 0; i <= kSectionSamples; ++i) {
    const float v = from + (to - from) * float(i) / kSectionSamples;
    const double depth = double(depthAcross(v)) * ViewScaleX;
    int16_t sx = 0, sy = 0;
    WorldToScreen(alongX ? 0.0f : v, alongX ? v : 0.0f, sx, sy);
    if (alongX) profile.push_back({int(std::clamp<double>(w - depth, 0, w)), sy - section.top});
    else profile.push_back({sx - section.left, int(std::clamp<double>(depth, 0, h))});
  }
  return profile;
}

}  // namespace

void DrawSectionPanels(bool alongX, const std::function<float(float)>& depthAcross, bool frameOther) {
  const TPanels panels = CurrentPanels();
  const TPanelRect& section = SectionPanelOf(panels, alongX);
  const TPanelRect& empty = alongX ? panels.top : panels.right;
  if (frameOther) {
    if (alongX) DrawTopSectionPanel(empty);
    else DrawRightSectionPanel(empty);
  }
  ResetProjectionClip();
  const int w = section.right - section.left, h = section.bottom - section.top;
  if (w <= 0 || h <= 0) return;
  ClipToPanel(section);
  SetFillBrush(0, PaperColor);
  FillScreenRect(0, 0, w, h);
  // The material: from the far edge of the panel up to the depth profile.
  std::vector<plat::TPoint> polygon = SectionProfile(alongX, section, w, h, depthAcross);
  if (alongX) {
    polygon.push_back({0, polygon.back().y});
    polygon.push_back({0, polygon.front().y});
  } else {
    polygon.push_back({polygon.back().x, h});
    polygon.push_back({polygon.front().x, h});
  }
  SetFillBrush(kBrushBackwardDiagonals, kGuideColour);
  SetDrawColorAndMode(kCopyMode, kGuideColour);
  DrawPolygon(int(polygon.size()), polygon.data());
  ResetProjectionClip();
}

void DrawSectionOutline(bool alongX, const std::function<float(float)>& depthAcross) {
  const TPanels panels = CurrentPanels();
  const TPanelRect& section = SectionPanelOf(panels, alongX);
  const int w = section.right - section.left, h = section.bottom - section.top;
  if (w <= 0 || h <= 0) return;
  ClipToPanel(section);
  SetDrawColorAndMode(kCopyMode, kGuideColour);
  const std::vector<plat::TPoint> profile = SectionProfile(alongX, section, w, h, depthAcross);
  MoveToScreenPoint(profile.front().x, profile.front().y);
  // LineTo leaves out its last pixel: the far end is drawn as a dot.
  for (size_t i = 1; i < profile.size(); ++i) LineToScreenPoint(profile[i].x, profile[i].y);
  LineToScreenPoint(profile.back().x + 1, profile.back().y);
  ResetProjectionClip();
}

namespace {

// The polygon closed along the panel's far edge (the bottom of the top panel,
// the left of the right one), hatched and outlined in the guide colour; the
// panel's clip ends with it.
void FillGuidePolygonToFarEdge(std::vector<plat::TPoint>& polygon, bool alongX, int far) {
  if (alongX) {
    polygon.push_back({polygon.back().x, far});
    polygon.push_back({polygon.front().x, far});
  } else {
    polygon.push_back({0, polygon.back().y});
    polygon.push_back({0, polygon.front().y});
  }
  SetFillBrush(kBrushBackwardDiagonals, kGuideColour);
  SetDrawColorAndMode(kCopyMode, kGuideColour);
  DrawPolygon(int(polygon.size()), polygon.data());
  MoveToScreenPoint(polygon.front().x, polygon.front().y);
  for (size_t k = 1; k < polygon.size(); ++k) LineToScreenPoint(polygon[k].x, polygon[k].y);
  LineToScreenPoint(polygon.front().x, polygon.front().y);
  ResetProjectionClip();
}

}  // namespace

void DrawAxisProfilePanel(bool alongX, const std::vector<TAxisProfilePoint>& points) {
  const TPanels panels = CurrentPanels();
  const TPanelRect& panel = alongX ? panels.top : panels.right;
  ResetProjectionClip();
  const int w = panel.right - panel.left, h = panel.bottom - panel.top;
  if (w <= 0 || h <= 0 || points.empty()) return;
  ClipToPanel(panel);
  SetFillBrush(0, PaperColor);
  FillScreenRect(0, 0, w, h);
  // Along the panel as in the drawing, the depth away from its outer edge
  // (down from the top edge, left from the right edge).
  std::vector<plat::TPoint> polygon;
  for (const TAxisProfilePoint& q : points) {
    if (polygon.size() >= size_t(kAxisProfilePanelPoints)) break;
    int16_t sx = 0, sy = 0;
    WorldToScreen(alongX ? q.position : 0.0f, alongX ? 0.0f : q.position, sx, sy);
    const double depth = double(q.depth) * ViewScaleX;
    const double along = alongX ? double(sx - panel.left) : double(sy - panel.top);
    const double across = alongX ? depth : double(w) - depth;
    const double alongLimit = alongX ? w : h, acrossLimit = alongX ? h : w;
    const bool leaves = !(along >= 0 && along <= alongLimit && across >= 0 && across <= acrossLimit);
    const int a = int(std::clamp(std::isfinite(along) ? along : 0.0, 0.0, alongLimit));
    const int c = int(std::clamp(std::isfinite(across) ? across : 0.0, 0.0, acrossLimit));
    polygon.push_back(alongX ? plat::TPoint{a, c} : plat::TPoint{c, a});
    if (leaves) break;
  }
  FillGuidePolygonToFarEdge(polygon, alongX, h);
}

namespace {

// The panel along X (top) or along Y (right) clipped to, cleared unless
// clear is false; false when it has no size.
bool OpenUnitGuidePanel(bool alongX, TPanelRect& panel, bool clear = true) {
  const TPanels panels = CurrentPanels();
  panel = alongX ? panels.top : panels.right;
  ResetProjectionClip();
  if (panel.right - panel.left <= 0 || panel.bottom - panel.top <= 0) return false;
  ClipToPanel(panel);
  if (!clear) return true;
  SetFillBrush(0, PaperColor);
  FillScreenRect(0, 0, panel.right - panel.left, panel.bottom - panel.top);
  return true;
}

// A point's place in the open panel: along it as in the drawing, the depth
// away from its outer edge (down from the top edge, left from the right one).
plat::TPoint UnitGuidePanelPoint(bool alongX, const TPanelRect& panel, const TAxisProfilePoint& q) {
  int16_t sx = 0, sy = 0;
  WorldToScreen(alongX ? q.position : 0.0f, alongX ? 0.0f : q.position, sx, sy);
  const double depth = std::isfinite(q.depth) ? std::clamp(double(q.depth) * ViewScaleX, -1e4, 1e4) : 0.0;
  if (alongX) return {sx - panel.left, int(std::lround(depth))};
  return {panel.right - panel.left - int(std::lround(depth)), sy - panel.top};
}

}  // namespace

void DrawPanelPolylines(bool alongX, const std::vector<std::vector<TAxisProfilePoint>>& lines, bool clear) {
  TPanelRect panel;
  if (!OpenUnitGuidePanel(alongX, panel, clear)) return;
  SetDrawColorAndMode(kCopyMode, kGuideColour);
  for (const std::vector<TAxisProfilePoint>& line : lines) {
    for (size_t k = 0; k < line.size(); ++k) {
      const plat::TPoint at = UnitGuidePanelPoint(alongX, panel, line[k]);
      if (k == 0) MoveToScreenPoint(at.x, at.y);
      else LineToScreenPoint(at.x, at.y);
    }
  }
  ResetProjectionClip();
}

void DrawPanelPixels(bool alongX, const std::vector<TAxisProfilePoint>& points) {
  TPanelRect panel;
  if (!OpenUnitGuidePanel(alongX, panel)) return;
  SetFillBrush(0, kGuideColour);
  for (const TAxisProfilePoint& q : points) {
    const plat::TPoint at = UnitGuidePanelPoint(alongX, panel, q);
    FillScreenRect(at.x, at.y, at.x, at.y);
  }
  ResetProjectionClip();
}

void FillPanelBeyondLine(bool alongX, const std::vector<TAxisProfilePoint>& points) {
  TPanelRect panel;
  if (points.empty() || !OpenUnitGuidePanel(alongX, panel)) return;
  std::vector<plat::TPoint> polygon;
  for (const TAxisProfilePoint& q : points) polygon.push_back(UnitGuidePanelPoint(alongX, panel, q));
  FillGuidePolygonToFarEdge(polygon, alongX, panel.bottom - panel.top);
}

// The tool sketch: a tool record's side profile, plunge band, step-down
// levels, axis and labelled values in a white framed box.
#include "ui/tool_profile_box.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>

#include "frame/math_constants.h"
#include "frame/messages.h"
#include "frame/window_draw.h"
#include "model/geometry_2d.h"
#include "ui/panels.h"

namespace {

// The colours of the sketch: plunge band, step-down levels, profile fill,
// profile outline, axis, text.
constexpr int kSketchBandColour = 7;
constexpr int kSketchStepColour = 9;
constexpr int kSketchFillColour = 11;
constexpr int kSketchOutlineColour = 1;
constexpr int kSketchAxisColour = 12;
constexpr int kSketchTextColour = 274;
// Ball arcs: a point every 0.1 radian; shorter than 0.2 radian only the
// middle and the end point.
constexpr double kSketchArcStep = 0.1;
constexpr double kSketchShortArc = 0.2;
// The least profile half width, the least sine of the flank angle, the
// height limit as a multiple of the width, the room above the flank, and the
// height of the shank's end point (always above the box).
constexpr double kSketchLeastWidth = 0.01;
constexpr double kSketchLeastSine = 0.0001;
constexpr double kSketchHeightFactor = 5.0;
constexpr double kSketchFlankRoom = 2.0;
constexpr double kSketchShankTop = 1000.0;
// The labels by the box's left edge and the name's first line.
constexpr int kSketchLabelInset = 6;
constexpr int kSketchTextTop = 4;
// The plunge band's and step lines' inset from the box's sides.
constexpr int kSketchBandInset = 2;

// round(v) in pixels, limited to the offset limit; a value that is not a
// number counts as 0.
int SketchPixels(double v) {
  if (std::isnan(v)) return 0;
  v = std::clamp(v, -double(kToolProfileOffsetLimit), double(kToolProfileOffsetLimit));
  return int(std::nearbyint(v));
}

void AddSketchPoint(TToolProfile& p, double x, double z) {
  assert(p.count < kToolProfileMaxPoints / 2);
  p.points[p.count++] = TToolProfilePoint{x, z};
}

bool SketchValuesFinite(const TToolRecord& t) {
  for (float v : {t.plungeDepth, t.tipRadius, t.angle, t.ballRadius, t.shankRadius})
    if (!std::isfinite(v)) return false;
  return true;
}

// The step-down levels of mode 2: lines at plunge depth - k x step (k = 1,
// 2, ...) above the tip and not above the box's top margin. Where the step
// is less than a pixel the levels merge into a band: one line a pixel row.
void LayOutSketchSteps(int y1, int y2, float step, TToolProfileBoxLayout& L) {
  const double depth = L.profile.plungeDepth, s = L.scale;
  if (!(step > 0.0f) || !(step < depth) || !std::isfinite(step)) return;
  const int bottom = y2 - kToolProfileMargin, top = y1 + kToolProfileMargin;
  const double pixelsPerStep = step * s;
  const double stride = pixelsPerStep >= 1.0 ? 1.0 : std::ceil(1.0 / pixelsPerStep);
  // The first level inside the box: higher levels lie above its top.
  const double visibleHeight = double(bottom - top) / s;
  double k = std::max(1.0, std::floor((depth - visibleHeight) / step));
  const int limit = 2 * (y2 - y1) + 4;  // more levels than pixel rows are never drawn
  int lastY = bottom + 1;
  for (int i = 0; i < limit; ++i, k += stride) {
    const double z = depth - k * step;
    if (!(z > 0.0)) break;
    const int y = bottom - SketchPixels(z * s);
    if (y < top || y == lastY) continue;
    L.stepLines.push_back(y);
    lastY = y;
  }
}

void AddSketchLine(TToolProfileBoxLayout& L, int y1, int y2, int& line, const char* label, double value) {
  const int y = y1 + kSketchTextTop + kToolProfileLineHeight * line++;
  if (y + kToolProfileLineHeight > y2) return;  // not whole in the box
  L.lines.push_back(TToolProfileLine{label, FormatToolProfileValue(value), y});
}

}  // namespace

std::string FormatToolProfileValue(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%6.3f", value == 0.0 ? 0.0 : value);
  std::string shown = text;
  TrimLeadingBlanks(shown);
  return shown;
}

void ComputeToolProfile(const TToolRecord& tool, TToolProfile& p) {
  p = TToolProfile{};
  if (!SketchValuesFinite(tool)) return;
  TToolRecord copy = tool;
  p.cutRadius = ComputeToolRadiusAtDepth(copy);
  p.plungeDepth = copy.plungeDepth;
  if (!(copy.shankRadius > 0.0f)) return;
  p.shown = true;
  const double shank = copy.shankRadius, ball = copy.ballRadius, angle = copy.angle, depth = copy.plungeDepth;
  const double tip = std::min(double(copy.tipRadius), shank);
  p.tipRadius = float(tip);
  const double w = std::max(angle > 0.0 || ball > 0.0 ? shank : double(p.cutRadius), kSketchLeastWidth);
  p.width = w;

  AddSketchPoint(p, 0.0, 0.0);
  if (tip > 0.0) AddSketchPoint(p, tip, 0.0);
  if (ball > 0.0) {
    // From straight below the ball's centre up to where it meets the width
    // or the flank; never past a quarter circle.
    const double angleLimit = (90.0 - angle) * kDegree;
    const double t = (w - tip) / ball;
    double a = t >= 1.0 ? angleLimit : std::min(std::asin(std::max(t, 0.0)), angleLimit);
    a = std::clamp(a, 0.0, kPi / 2.0);
    auto arcPoint = [&](double theta) { AddSketchPoint(p, tip + ball * std::sin(theta), ball - ball * std::cos(theta)); };
    if (a > 0.0 && a < kSketchShortArc) {
      arcPoint(a / 2.0);
      arcPoint(a);
    } else if (a > 0.0) {
      for (int k = 1; k * kSketchArcStep < a; ++k) arcPoint(k * kSketchArcStep);
      arcPoint(a);
    }
  }
  // The flank up to the width, cut off at the height limit.
  const double hmax = std::max(kSketchHeightFactor * w, depth);
  const double flank = angle * kDegree;
  const TToolProfilePoint last = p.points[p.count - 1];
  const double dz = (w - last.x) * std::cos(flank) / std::max(std::sin(flank), kSketchLeastSine);
  if (last.z + dz > hmax) {
    AddSketchPoint(p, last.x + (w - last.x) * hmax / (last.z + dz), hmax);
    p.height = hmax;
  } else {
    AddSketchPoint(p, w, last.z + dz);
    p.height = std::max(last.z + dz + kSketchFlankRoom * w, hmax);
  }
  AddSketchPoint(p, w, kSketchShankTop);
  // The left half: the same points mirrored, in reverse order.
  const int half = p.count;
  for (int i = half - 1; i >= 0; --i) p.points[p.count++] = TToolProfilePoint{-p.points[i].x, p.points[i].z};
}

void LayOutToolProfileBox(int x1, int y1, int x2, int y2, int mode, const TToolRecord& tool,
                          TToolProfileBoxLayout& L) {
  L = TToolProfileBoxLayout{};
  ComputeToolProfile(tool, L.profile);
  if (!L.profile.shown) return;
  const TToolProfile& p = L.profile;
  const int top = y1 + kToolProfileMargin, bottom = y2 - kToolProfileMargin;
  L.axisX = (x1 + x2) / 2;
  L.scale = std::min(double(x2 - kToolProfileMargin - L.axisX) / p.width, double(bottom - top) / p.height);
  if (L.scale > 0.0) {  // a box too small for a sketch keeps only its texts
    L.count = p.count;
    for (int i = 0; i < p.count; ++i) {
      L.screenX[i] = L.axisX + SketchPixels(p.points[i].x * L.scale);
      // Kept between the margins: a flank angle of 90 degrees or more would
      // put the flank below the tip.
      L.screenY[i] = std::clamp(bottom - SketchPixels(p.points[i].z * L.scale), top, bottom);
    }
    L.bandTop = std::max(bottom - SketchPixels(p.plungeDepth * L.scale), top);
    if (mode == kToolProfileModeSteps) LayOutSketchSteps(y1, y2, tool.extra[1], L);
  }

  L.labelX = x1 + kSketchLabelInset;
  std::string name(reinterpret_cast<const char*>(tool.name + 1), std::min<size_t>(tool.name[0], kToolNameMax));
  CutTextToWidth(name, x2 - x1 - 2 * kSketchLabelInset);
  int line = 0;
  if (y1 + kSketchTextTop + kToolProfileLineHeight <= y2)
    L.lines.push_back(TToolProfileLine{name, "", y1 + kSketchTextTop});
  ++line;
  AddSketchLine(L, y1, y2, line, "FrS:", p.tipRadius);
  AddSketchLine(L, y1, y2, line, "FWi:", tool.angle);
  AddSketchLine(L, y1, y2, line, "FrK:", tool.ballRadius);
  AddSketchLine(L, y1, y2, line, "FEt:", p.plungeDepth);
  if (mode == kToolProfileModeFeed) AddSketchLine(L, y1, y2, line, "VXY:", tool.feedXY);
  if (mode != kToolProfileModeShort) {
    AddSketchLine(L, y1, y2, line, "Off:", tool.clearanceHeight);
    AddSketchLine(L, y1, y2, line, "Res:", p.cutRadius);
  }
  if (mode == kToolProfileModeSteps) {
    ++line;
    AddSketchLine(L, y1, y2, line, "STi:", tool.extra[1]);
    AddSketchLine(L, y1, y2, line, "BrZ:", tool.extra[2]);
    AddSketchLine(L, y1, y2, line, "Sof:", tool.extra[3]);
  }
}

void DrawToolProfileBox(int x1, int y1, int x2, int y2, int mode, const TToolRecord& tool) {
  DrawWhiteField(x1, y1, x2, y2, 0);
  TToolProfileBoxLayout L;
  LayOutToolProfileBox(x1, y1, x2, y2, mode, tool, L);
  if (!L.profile.shown) return;
  const TDrawClip kept = SaveDrawClip();
  IntersectClip(x1, y1, x2 + 1, y2 + 1);
  if (L.count > 0) {
    SetFillBrush(0, kSketchBandColour);
    SetPenColorOnly(kSketchTextColour);
    FillScreenRect(x1 + kSketchBandInset, L.bandTop, x2 - kSketchBandInset, y2 - kSketchBandInset);
    SetPenColorOnly(kSketchStepColour);
    for (int y : L.stepLines) DrawScreenLine(x1 + kSketchBandInset, y, x2 - kSketchBandInset + 1, y);
    plat::TPoint outline[kToolProfileMaxPoints];
    for (int i = 0; i < L.count; ++i) outline[i] = plat::TPoint{L.screenX[i], L.screenY[i]};
    SetFillBrush(0, kSketchFillColour);
    SetPenColorOnly(kSketchOutlineColour);
    DrawPolygon(L.count, outline);
    SetPenColorOnly(kSketchAxisColour);
    SetPenStyle(4, 0x7070, 1);
    DrawScreenLine(L.axisX, y2, L.axisX, y1);
    SetPenStyle(0, 0xFFFF, 1);
  }
  SetPenColor(kSketchTextColour);
  SetTextAlignment(0, 2);
  for (const TToolProfileLine& line : L.lines) {
    DrawTextInSetFont(L.labelX, line.y, line.label);
    if (!line.value.empty())
      DrawTextInSetFont(L.labelX + kToolProfileValueEnd - MeasureTextWidth(line.value), line.y, line.value);
  }
  SetRopCopy();
  RestoreDrawClip(kept);
}

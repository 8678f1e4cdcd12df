// The elliptic dome unit: a cap of an ellipsoid around a centre, hollowed
// into the top (H > 0) or raised from the base (profile_surfaces.h has the
// rule), with its centre picked and its height and semi-axes edited live.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "cad/contour_editing.h"
#include "commands/side_menu.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/system_services.h"
#include "frame/window_draw.h"
#include "projection/profile_surfaces.h"
#include "projection/projection_panels.h"
#include "projection/surface_units.h"
#include "ui/cell_fields.h"
#include "ui/common_dialogs.h"
#include "ui/prompt_strip.h"
#include "ui/spin_value.h"
#include "view/cursor_tracking.h"
#include "view/view_transform.h"

namespace dome_unit {

// Handles an elliptic dome for the shared surface unit code: callbacks give its depth, step,
// guides and menu values, and commands change its centre, height and semi-axes. Prepare computes
// the shared dome before DepthAt reads it, while the guides prepare a copy of their own and leave
// the shared one alone. An edit takes the guides off with the old values before anything in the
// parameters changes. Live editing writes its previews straight into the caller's parameters and
// settles at the end on the confirmed value or on the copy saved at the start.
constexpr int16_t kMsgCentre = 32;
constexpr int16_t kMsgHeightPrompt = 251;
constexpr int16_t kMsgAxisPrompt = 8490;
constexpr int16_t kGuideColour = 12;
constexpr double kGuidePixelsPerStep = 5;
constexpr double kGuideStepsMax = 28;

TEllipticDome dome;  // the working values of the preview or pass being run

bool Prepare(TProjectionParams& p, bool ballOffset) {
  bool invalid = false;
  dome = PrepareEllipticDome(p, ballOffset, invalid);
  if (invalid) WarnNegativeRadius();  // the surface goes on flat
  return true;
}

float DepthAt(double x, double y) { return EllipticDomeDepthAt(dome, x, y); }
// The dome has no single axis to step across, so the mean of both steps serves: 0.2 and 0.4 give
// 0.3.
float Step(const TProjectionParams& p) { return (p.StepX + p.StepY) / 2; }
float ShadingRange(const TProjectionParams& p) { return std::fabs(p.EllipseHeight); }

// The footprint ellipse and the two centre lines, in exclusive-or: drawing
// them twice removes them.
void Guides(const TProjectionParams& p, bool panels) {
  const double a = p.EllipseSemiAxisX, b = p.EllipseSemiAxisY, h = p.EllipseHeight;
  // The negated test also turns away NaN. The scaling a / b below relies on b being above zero.
  if (!(a > 0 && b > 0)) return;
  // k is the footprint's half extent along Y, and a / b stretches it along X: k = 8 with a = 20
  // and b = 10 reaches 16 along X.
  const double k = EllipseFootprintRadius(b, h);
  const double cx = p.EllipseCentreX, cy = p.EllipseCentreY;
  SetDrawColorAndMode(kXorMode, kGuideColour);
  // The chord count follows the size on the screen. A k of 100 pixels gives e = 20 and 125 steps,
  // which with the closing line makes 126 chords; the clamp keeps the count between 6 and 176.
  const double e = std::clamp(k * ViewScaleX / kGuidePixelsPerStep, 1.0, kGuideStepsMax);
  const int steps = std::max(3, int(std::lround(2 * std::numbers::pi * e)) - 1);
  MoveToWorldPoint(float(cx + k * a / b), float(cy));
  for (int i = 1; i <= steps; ++i) {
    const double t = 2 * std::numbers::pi * i / (steps + 1);
    LineToWorldPoint(float(cx + k * a / b * std::cos(t)), float(cy + k * std::sin(t)));
  }
  // Closes on the exact start point instead of a cosine and sine near it, so rounding leaves no
  // gap.
  LineToWorldPoint(float(cx + k * a / b), float(cy));
  DrawAxisGuides(true, float(cy), 0, 0);
  DrawAxisGuides(false, float(cx), 0, 0);
  // Back to copy mode, since the panels and later drawing are not meant to be xored.
  SetDrawColorAndMode(kCopyMode, kGuideColour);
  if (!panels) return;
  // Sections through the centre: along Y a circle of radius B, along X an
  // ellipse A x B; both cut at |H| below their top.
  bool invalid = false;
  // Prepared without the ball offset, so the panels show the surface itself and not the ball's
  // path. The invalid flag is ignored here; Prepare is where the warning is given.
  const TEllipticDome shown = PrepareEllipticDome(p, false, invalid);
  DrawSectionPanels(true, [&](float v) { return EllipticDomeDepthAt(shown, shown.cx, v); }, false);
  std::vector<TAxisProfilePoint> along;
  const TExtentsPair& area = LayoutArea;
  const int samples = 400;
  // Both edges are sampled: i = 0 gives the area's minimum and i = 400 its maximum, 401 points in
  // all.
  for (int i = 0; i <= samples; ++i) {
    const float x = area.minCorner.x + (area.maxCorner.x - area.minCorner.x) * float(i) / samples;
    along.push_back({x, EllipticDomeDepthAt(shown, x, shown.cy)});
  }
  FillPanelBeyondLine(true, along);  // a deep hollow runs past the panel: clipped, not cut short
}

void DrawGuides(const TProjectionParams& p) { Guides(p, true); }

void MenuValues(const TProjectionParams& p) {
  SetMenuItemValueText(0, FormatRealText(8, 3, p.EllipseCentreX));
  SetMenuItemValueText(1, FormatRealText(8, 3, p.EllipseCentreY));
  SetMenuItemValueText(2, FormatRealText(8, 3, p.EllipseHeight));
  SetMenuItemValueText(3, FormatRealText(8, 3, p.EllipseSemiAxisX));
  SetMenuItemValueText(4, FormatRealText(8, 3, p.EllipseSemiAxisY));
}

void PickCentre(TProjectionParams& p) {
  TPointRecord centre{kRecLinePoint, p.EllipseCentreX, p.EllipseCentreY};
  if (!PromptEditPoint(kMsgCentre, centre, false)) return;
  // An unchanged centre needs no redraw.
  if (centre.x == p.EllipseCentreX && centre.y == p.EllipseCentreY) return;
  Guides(p, false);
  p.EllipseCentreX = centre.x;
  p.EllipseCentreY = centre.y;
  RedrawProjectionScreen(EllipticDomeUnit, p);
}

enum TDomeValue { kDomeHeight = 1, kDomeAxisX = 2, kDomeAxisY = 3, kDomeAxesTogether = 4 };

void SetValue(TProjectionParams& p, TDomeValue which, float value) {
  switch (which) {
    case kDomeHeight:
      p.EllipseHeight = value;
      break;
    case kDomeAxisX:
      p.EllipseSemiAxisX = value;
      break;
    case kDomeAxisY:
      p.EllipseSemiAxisY = value;
      break;
    case kDomeAxesTogether:
      // B moves by the same amount as A and has to be set first, while the old A is still there.
      // With A = 20, B = 12 and a new value of 25, B becomes 17 and then A 25.
      p.EllipseSemiAxisY += value - p.EllipseSemiAxisX;
      p.EllipseSemiAxisX = value;
      break;
  }
}

// Edits one value in the prompt strip; every step redraws the guides, a
// confirmed value is stored, anything else leaves all three as they were.
void EditValueLive(TProjectionParams& p, TDomeValue which) {
  const TProjectionParams before = p;
  const float gap = kEllipseEdgeGap;
  // A semi-axis has to exceed |H| by the gap. For the height the same rule is turned round below:
  // it may reach B less the gap on either side of zero.
  float low = std::fabs(p.EllipseHeight) + gap, high = kEllipseAxisMax;
  float value = which == kDomeHeight ? p.EllipseHeight : which == kDomeAxisY ? p.EllipseSemiAxisY : p.EllipseSemiAxisX;
  if (which == kDomeHeight) {
    high = std::max(0.0f, p.EllipseSemiAxisY - gap);
    low = -high;
  } else if (which == kDomeAxesTogether && p.EllipseSemiAxisY < p.EllipseSemiAxisX) {
    // The value edited is A, but B is the smaller one and reaches the limit first. With A = 20, B
    // = 12 and |H| = 5 the lower limit is 13 plus the gap, where B stands at 5 plus the gap.
    low += p.EllipseSemiAxisX - p.EllipseSemiAxisY;  // B stays at least |H| + gap
  }
  TSpinValue spin;
  spin.value = value;
  spin.min = low;
  // Keeps the range from turning inside out when |H| plus the gap lies above the greatest axis.
  spin.max = std::max(low, high);
  spin.step = ChooseStepForValue(value);
  spin.decimals = 3;
  ShowSpinPromptLine(GetMessageText(which == kDomeHeight ? kMsgHeightPrompt : kMsgAxisPrompt, -39), spin);
  float shown = value;
  do {
    EditSpinPromptValue(spin);
    // While text is being typed the preview waits. It moves only for a finite value that differs
    // from the one drawn last.
    if (spin.text.empty() && spin.value != shown && std::isfinite(spin.value)) {
      Guides(p, false);
      SetValue(p, which, spin.value);
      shown = spin.value;
      Guides(p, true);
    }
  } while (ButtonResult == 0 && !CloseRequested);
  DrawPanelBackground();
  // Takes off the guides of the last preview, so it has to come before p is set back.
  Guides(p, false);
  bool taken = ButtonResult == 2 && !CloseRequested;
  if (taken) {
    float result = shown;
    // Text still in the field at confirmation takes precedence over the last preview. If it does
    // not parse to a finite number, the edit counts as cancelled.
    if (!spin.text.empty()) {
      int16_t code = 0;
      result = ParseNumberExpression(spin.text, code);
      taken = code == 0 && std::isfinite(result);
    }
    if (taken) {
      // The result is applied to the starting values, not to the last preview, so a joint edit
      // shifts B once by the full difference and gathers no rounding from the steps between.
      p = before;
      // Typed numbers have not passed through the preview, so the limits are applied here.
      SetValue(p, which, std::clamp(result, spin.min, spin.max));
    }
  }
  if (!taken) p = before;
  Guides(p, true);
}

bool Command(TProjectionParams& p, uint16_t code) {
  switch (code) {
    case 1101:
    case 1105:
    case 1106:
    case 1107:
      RedrawProjectionScreen(EllipticDomeUnit, p);
      return true;
    case 8717:
    case 8745:
      DrawSurfaceShading(EllipticDomeUnit, p);
      // The guides are drawn after the shading so that they lie over it.
      Guides(p, true);
      return true;
    case 8718:
      RunProjectionPass(EllipticDomeUnit, p, 0);
      return true;
    case 8741:
    case 8742:
      PickCentre(p);
      return true;
    case 8743:
      EditValueLive(p, kDomeHeight);
      return true;
    case 8744:
      EditValueLive(p, kDomeAxisX);
      return true;
    case 8746:
      EditValueLive(p, kDomeAxisY);
      return true;
    case 8747:
      EditValueLive(p, kDomeAxesTogether);
      return true;
    default:
      return false;
  }
}

}  // namespace dome_unit

// A height of 0 shares the picture of the hollowed dome.
const char* EllipticDomeKeyPicture(const TProjectionParams& p) {
  return p.EllipseHeight < 0 ? "ProjBEllipE" : "ProjBEllipV";
}

// The first nullptr stands where the cone unit gives a pass depth function; the dome has none.
const TSurfaceUnit EllipticDomeUnit = {
    "elliptic dome",
    kEllipticDomePathKind,
    dome_unit::Prepare,
    dome_unit::DepthAt,
    dome_unit::Step,
    dome_unit::ShadingRange,
    dome_unit::DrawGuides,
    EllipticDomeKeyPicture,
    dome_unit::MenuValues,
    dome_unit::Command,
    nullptr,
    nullptr,
    0,
    false};

void RunEllipticDomeUnit(TProjectionParams& p) { RunSurfaceUnit(EllipticDomeUnit, p); }

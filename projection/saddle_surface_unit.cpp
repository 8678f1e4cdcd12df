// The saddle surface unit: two cylinder sections crossed at right angles,
// cylinder 1 along X at SaddleAxisY, cylinder 2 along Y at SaddleAxisX;
// their depths add.
#include <cmath>

#include "commands/side_menu.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "projection/projection_panels.h"
#include "projection/surface_depths.h"
#include "projection/surface_units.h"
#include "ui/common_dialogs.h"

namespace saddle_unit {


// The surface built by the last Prepare. DepthAt and ShadingRange read this copy and not the
// settings, so changed settings reach the depths only once Prepare has run again; the guides and
// panels work from the settings directly.
TSaddleSurface saddle;

// A negative radius only brings up the warning: the result is true either way and the prepared
// surface stays in use.
bool Prepare(TProjectionParams& p, bool ballOffset) {
  bool negative = false;
  saddle = PrepareSaddleSurface(p, ballOffset, negative);
  if (negative) WarnNegativeRadius();
  return true;
}

float DepthAt(double x, double y) { return SaddleDepthAt(saddle, x, y); }
// The cylinders run along different axes, so neither step alone fits both and the mean is taken:
// 0.2 and 0.4 give 0.3.
float Step(const TProjectionParams& p) { return (p.StepX + p.StepY) / 2; }
float ShadingRange(const TProjectionParams&) { return SaddleShadingRange(saddle, LayoutArea); }

void Guides(const TProjectionParams& p, bool panels) {
  // Both radii must be above 0. If one is not, nothing is drawn for the other cylinder either, and
  // the panels are left alone.
  if (!(p.SaddleRadius1 > 0 && p.SaddleRadius2 > 0)) return;
  const float k1 = SectionHalfWidth(p.SaddleRadius1, p.SaddleHeight1),
              k2 = SectionHalfWidth(p.SaddleRadius2, p.SaddleHeight2);
  DrawAxisGuides(true, p.SaddleAxisY, k1, k1);
  DrawAxisGuides(false, p.SaddleAxisX, k2, k2);
  if (!panels) return;
  const float ay = p.SaddleAxisY, h1 = p.SaddleHeight1, r1 = p.SaddleRadius1;
  const float ax = p.SaddleAxisX, h2 = p.SaddleHeight2, r2 = p.SaddleRadius2;
  // Each panel shows one cylinder; the second call keeps the first's panel.
  DrawSectionPanels(false, [&](float v) { return SegmentDepth(v - ax, h2, r2); });
  DrawSectionPanels(true, [&](float v) { return SegmentDepth(v - ay, h1, r1); }, false);
}

void DrawGuides(const TProjectionParams& p) { Guides(p, true); }

void MenuValues(const TProjectionParams& p) {
  SetMenuItemValueText(0, FormatRealText(8, 3, p.SaddleAxisY));
  SetMenuItemValueText(1, FormatRealText(8, 3, p.SaddleRadius1));
  SetMenuItemValueText(3, FormatRealText(8, 3, p.SaddleAxisX));
  SetMenuItemValueText(4, FormatRealText(8, 3, p.SaddleRadius2));
}

// Cylinder 1 (along X) or 2 (along Y): its axis, height and radius.
struct TCylinderValues {
  // The order counts: Get fills these by position, so swapping two of them would exchange the
  // values without a compile error.
  float axis, height, radius;
};
// Any n other than 1 means cylinder 2. Set chooses the same way, so a Get and Set pair with one n
// returns to the same three settings.
TCylinderValues Get(const TProjectionParams& p, int n) {
  if (n == 1) return {p.SaddleAxisY, p.SaddleHeight1, p.SaddleRadius1};
  return {p.SaddleAxisX, p.SaddleHeight2, p.SaddleRadius2};
}
void Set(TProjectionParams& p, int n, TCylinderValues v) {
  if (n == 1) {
    p.SaddleAxisY = v.axis;
    p.SaddleHeight1 = v.height;
    p.SaddleRadius1 = v.radius;
  } else {
    p.SaddleAxisX = v.axis;
    p.SaddleHeight2 = v.height;
    p.SaddleRadius2 = v.radius;
  }
}

void EditAxis(TProjectionParams& p, int n) {
  TCylinderValues v = Get(p, n);
  if (!AskAxisPosition(v.axis)) return;
  // Has to come before Set: p still holds the old axis here, so this call goes over the lines
  // already on the screen. A cancelled dialog returns earlier, with settings and drawing
  // untouched.
  Guides(p, false);
  Set(p, n, v);
  Guides(p, true);
}

void EditHeight(TProjectionParams& p, int n) {
  TCylinderValues v = Get(p, n);
  if (!AskSectionHeight(v.radius, v.height)) return;
  Guides(p, false);
  Set(p, n, v);
  Guides(p, true);
}

void EditBody(TProjectionParams& p, int n) {
  // Here Set runs before the drawing, so the old guides are drawn from this copy; p already holds
  // the new radius and height by then.
  const TProjectionParams before = p;
  TCylinderValues v = Get(p, n);
  if (!AskSectionBody(v.radius, v.height)) return;
  Set(p, n, v);
  Guides(before, false);
  Guides(p, true);
}

void ProjectFile(const std::string& source, const std::string& target, float depth, TProjectionParams& p) {
  ProjectWithPathTool(source, target, depth, p, kToolShapeSaddleKind);
}

// The result tells whether the code belongs to this unit, not whether something changed: a
// cancelled edit also returns true.
bool Command(TProjectionParams& p, uint16_t code) {
  switch (code) {
    case 8737:
      DrawSurfaceShading(SaddleSurfaceUnit, p);
      return true;
    case 8725:
      RunProjectionPass(SaddleSurfaceUnit, p, 0);
      return true;
    case 8731:
      EditAxis(p, 1);
      return true;
    case 8732:
      EditHeight(p, 1);
      return true;
    case 8733:
      EditBody(p, 1);
      return true;
    case 8734:
      EditAxis(p, 2);
      return true;
    case 8735:
      EditHeight(p, 2);
      return true;
    case 8736:
      EditBody(p, 2);
      return true;
    default:
      return false;
  }
}

}  // namespace saddle_unit

// A height of 0 counts as V for cylinder 2 but as E for cylinder 1, so two zero heights give
// "ProjBSattelVE".
const char* SaddleKeyPicture(const TProjectionParams& p) {
  // The first letter follows cylinder 2, the second cylinder 1.
  if (p.SaddleHeight2 < 0) return p.SaddleHeight1 > 0 ? "ProjBSattelEV" : "ProjBSattelEE";
  return p.SaddleHeight1 > 0 ? "ProjBSattelVV" : "ProjBSattelVE";
}

// The entries are matched by position and must keep the member order of TSurfaceUnit.
const TSurfaceUnit SaddleSurfaceUnit = {
    "saddle",
    kSaddlePathKind,
    saddle_unit::Prepare,
    saddle_unit::DepthAt,
    saddle_unit::Step,
    saddle_unit::ShadingRange,
    saddle_unit::DrawGuides,
    SaddleKeyPicture,
    saddle_unit::MenuValues,
    saddle_unit::Command,
    nullptr,
    saddle_unit::ProjectFile,
    kHeaderOnlyBytes,
    true};

void RunSaddleSurfaceUnit(TProjectionParams& p) { RunSurfaceUnit(SaddleSurfaceUnit, p); }

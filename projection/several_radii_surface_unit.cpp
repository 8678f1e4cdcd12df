// The several-radii surface unit ("Polyradius"): a body of revolution along
// X or Y whose radius follows the profile curve "ProjAr08.TMP", cut in as a
// trough or standing raised (several_radii_body.h has the rule). It shares
// the axis position and the axis byte with the radius unit.
#include <string>
#include <vector>

#include "commands/side_menu.h"
#include "frame/file_helpers.h"
#include "frame/layer_colours.h"
#include "frame/window_draw.h"
#include "model/record_files.h"
#include "projection/projection_panels.h"
#include "projection/projection_services.h"
#include "projection/projection_sources.h"
#include "projection/several_radii_body.h"
#include "projection/surface_units.h"
#include "relief/operations/profile_curve_files.h"
#include "ui/common_dialogs.h"
#include "view/view_transform.h"

namespace several_radii_unit {

constexpr int16_t kOutlineColour = 12;
constexpr int kProfileNameLength = 255;

TSeveralRadiiBody body;  // the loaded profile of the outline, preview or pass being run

bool Prepare(TProjectionParams& p, bool ballOffset) {
  LoadSeveralRadiiBody(kProjectionProfileName, p, ballOffset, body);
  return true;
}

float DepthAt(double x, double y) { return SeveralRadiiDepthAt(body, x, y); }
float Step(const TProjectionParams& p) { return StepAcrossAxis(p, p.RadiusAxis == 1); }
// The grey scale spans the depths of the body, 0 to Rmax for both senses
// (after Prepare without offset): over the radius range alone the deep
// parts would run past the grey ramp into the layer colours.
float ShadingRange(const TProjectionParams&) { return body.rMax; }

bool ProfileHasRecords(int32_t least) { return CountFileRecords(kProjectionProfileName) >= least; }

// The top view of the body: its two contours in colour 12.
void DrawOutline(TProjectionParams& p, int mode) {
  if (!ProfileHasRecords(1)) return;
  Prepare(p, false);
  SetDrawColorAndMode(mode, kOutlineColour);
  for (const float side : {1.0f, -1.0f}) {
    for (int32_t i = 0; i < body.count; ++i) {
      const TVectorRecord& q = body.points[i];
      const float across = body.axisPosition + side * q.y;
      const float x = body.alongX ? q.x : across, y = body.alongX ? across : q.x;
      if (i == 0) MoveToWorldPoint(x, y);
      else LineToWorldPoint(x, y);
    }
  }
  SetDrawColorAndMode(kCopyMode, kOutlineColour);
}

// The section across the axis at the largest radius, and the crest line
// along the axis.
void DrawPanels(TProjectionParams& p) {
  Prepare(p, false);
  const TSeveralRadiiBody shown = body;
  const bool alongX = shown.alongX;
  if (shown.rMax > 0) {
    TSeveralRadiiBody widest = shown;
    const TVectorRecord pair[2] = {{kRecContourStart, 0, shown.rMax, 0}, {kRecLinePoint, 0, shown.rMax, 0}};
    widest.points = pair;
    widest.count = 2;
    widest.rising = true;
    // Across the axis at the position of the pair's second point (s = 0).
    DrawSectionPanels(alongX, [&](float v) {
      return SeveralRadiiDepthAt(widest, alongX ? 0.0 : double(v), alongX ? double(v) : 0.0);
    });
  } else {
    DrawSectionPanels(alongX, [&](float) { return 0.0f; });
  }
  if (!ProfileHasRecords(2)) return;
  std::vector<TAxisProfilePoint> crest;
  for (int32_t i = 0; i < shown.count && crest.size() < size_t(kAxisProfilePanelPoints); ++i)
    crest.push_back({shown.points[i].x, shown.rMax - shown.points[i].y});
  DrawAxisProfilePanel(alongX, crest);
}

void DrawGuides(const TProjectionParams& p) {
  TProjectionParams q = p;
  DrawOutline(q, kCopyMode);
  DrawPanels(q);
}

void MenuValues(const TProjectionParams& p) {
  SetMenuItemValueText(0, FormatRealText(8, 3, p.RadiusAxisPosition));
  SetMenuItemValueText(1, p.SeveralRadiiTrough == 1 ? "   +" : "   -");
  SetMenuItemValueText(2, p.RadiusAxis == 1 ? "   X" : "   Y");
}

void LoadProfile(TProjectionParams& p) {
  std::string name;
  LoadProfileCurveFromProject(kProjectionProfileName, name, kProfileNameLength);
  RedrawProjectionScreen(SeveralRadiiSurfaceUnit, p);
}

bool Command(TProjectionParams& p, uint16_t code) {
  switch (code) {
    case 8717:
    case 8726:
      DrawSurfaceShading(SeveralRadiiSurfaceUnit, p);
      DrawOutline(p, kCopyMode);
      return true;
    case 8718:
    case 8725:
      RunProjectionPass(SeveralRadiiSurfaceUnit, p, 0);
      return true;
    // An outline drawn over in exclusive-or on its copy-mode self would
    // stay as a black line: the screen is drawn anew instead.
    case 8721:
      p.RadiusAxis = p.RadiusAxis == 1 ? 0 : 1;
      RedrawProjectionScreen(SeveralRadiiSurfaceUnit, p);
      return true;
    case 8722: {
      float value = p.RadiusAxisPosition;
      if (!AskAxisPosition(value)) return true;
      p.RadiusAxisPosition = value;
      RedrawProjectionScreen(SeveralRadiiSurfaceUnit, p);
      return true;
    }
    case 8727:
      p.SeveralRadiiTrough = p.SeveralRadiiTrough == 1 ? 0 : 1;
      DrawPanels(p);
      return true;
    case 8761:
      LoadProfile(p);
      return true;
    default:
      return false;
  }
}

}  // namespace several_radii_unit

const char* SeveralRadiiKeyPicture(const TProjectionParams& p) {
  static const char* const kPictures[4] = {"ProjBPolyRXE", "ProjBPolyRXV", "ProjBPolyRYE", "ProjBPolyRYV"};
  return kPictures[(p.RadiusAxis == 1 ? 0 : 2) + (p.SeveralRadiiTrough == 1 ? 1 : 0)];
}

const TSurfaceUnit SeveralRadiiSurfaceUnit = {
    "several radii",
    kSeveralRadiiPathKind,
    several_radii_unit::Prepare,
    several_radii_unit::DepthAt,
    several_radii_unit::Step,
    several_radii_unit::ShadingRange,
    several_radii_unit::DrawGuides,
    SeveralRadiiKeyPicture,
    several_radii_unit::MenuValues,
    several_radii_unit::Command,
    nullptr,
    nullptr,
    0,
    false};

void RunSeveralRadiiSurfaceUnit(TProjectionParams& p) { RunSurfaceUnit(SeveralRadiiSurfaceUnit, p); }

// The polyline units: a surface swept by one profile curve along X or Y,
// and one made of an X and a Y profile combined by the larger depth, the
// smaller or their sum (profile_surfaces.h has the rules).
#include <algorithm>
#include <string>
#include <vector>

#include "commands/side_menu.h"
#include "frame/file_helpers.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "model/record_files.h"
#include "projection/profile_surfaces.h"
#include "projection/projection_panels.h"
#include "projection/projection_services.h"
#include "projection/surface_units.h"
#include "relief/operations/profile_curve_files.h"
#include "ui/popup_list.h"

namespace polyline_units {

constexpr int kProfileNameMax = 255;
constexpr int16_t kMsgCombinationTitle = 1815;  // then the three entries 1816 .. 1818

TPolylineSurface surface;  // the profiles of the preview or pass being run

bool LoadSurface(const TProjectionParams& p, bool two, bool ballOffset) {
  if (!CheckProjectionWorkFiles(two)) return false;
  surface = TPolylineSurface{};
  surface.two = two;
  surface.alongX = p.PolylineAxis == 1;
  surface.combination = p.PolylineCombination;
  LoadProfileCurve(kProjectionProfileName, ballOffset, p.BallRadius, surface.x);
  surface.top = surface.x.top;
  if (two) {
    LoadProfileCurve(kProjectionSecondProfileName, ballOffset, p.BallRadius, surface.y);
    surface.top = std::max(surface.x.top, surface.y.top);
  }
  surface.box = WidenedDomain(LayoutArea, p.PolylineAxis == 1 ? p.StepY : p.StepX);
  return true;
}

float DepthAt(double x, double y) { return PolylineSurfaceDepthAt(surface, x, y); }
float Step(const TProjectionParams& p) { return p.PolylineAxis == 1 ? p.StepY : p.StepX; }
float ShadingRange(const TProjectionParams&) { return PolylineShadingRange(surface); }
// One profile: a confirmed Esc after each row of a surface swept along X
// ends the preview; two profiles: every second row, Esc after each pair.
TShadingRows ShadingRows(const TProjectionParams&) {
  return surface.two ? TShadingRows{2, true} : TShadingRows{1, surface.alongX};
}
void ShadingRowDepths(double y, double x0, double dx, int n, std::vector<float>& depths) {
  PolylineShadingRowDepths(surface, y, x0, dx, n, depths);
}

// A profile file with more than one record in the panel along its
// coordinate (top: along X, right: along Y), depth from its own top.
void DrawProfileFile(const char* name, bool alongX) {
  if (CountFileRecords(name) <= 1) return;
  TProfileCurve curve;
  LoadProfileCurve(name, false, 0, curve);
  std::vector<TAxisProfilePoint> points;
  for (const TVectorRecord& r : curve.points) points.push_back({r.x, curve.top - r.y});
  DrawAxisProfilePanel(alongX, points);
}

// --- one profile ---------------------------------------------------------------------------------

bool Prepare(TProjectionParams& p, bool ballOffset) { return LoadSurface(p, false, ballOffset); }

// Axis byte 1 sweeps along X: the profile runs along Y in the right panel.
void DrawGuides(const TProjectionParams& p) { DrawProfileFile(kProjectionProfileName, p.PolylineAxis != 1); }

void MenuValues(const TProjectionParams& p) { SetMenuItemValueText(1, p.PolylineAxis == 1 ? "   X" : "   Y"); }

void LoadProfileInto(const char* target) {
  std::string name;
  LoadProfileCurveFromProject(target, name, kProfileNameMax);
}

bool Command(TProjectionParams& p, uint16_t code) {
  switch (code) {
    case 8717:
    case 8765:
      DrawSurfaceShading(PolylineSurfaceUnit, p);
      return true;
    case 8718:
    case 8766:
      RunProjectionPass(PolylineSurfaceUnit, p, 0);
      return true;
    case 8761:
      LoadProfileInto(kProjectionProfileName);
      RedrawProjectionScreen(PolylineSurfaceUnit, p);
      return true;
    case 8764:
      p.PolylineAxis = p.PolylineAxis == 1 ? 0 : 1;
      RedrawProjectionScreen(PolylineSurfaceUnit, p);
      return true;
    default:
      return false;
  }
}

// --- two profiles --------------------------------------------------------------------------------

bool PrepareTwo(TProjectionParams& p, bool ballOffset) { return LoadSurface(p, true, ballOffset); }

void DrawTwoGuides(const TProjectionParams&) {
  DrawProfileFile(kProjectionSecondProfileName, false);
  DrawProfileFile(kProjectionProfileName, true);
}

void ChooseCombination(TProjectionParams& p) {
  TPopupList list;
  InitPopupList(list);
  list.x = MouseX;
  list.y = MouseY;
  list.title = GetMessageText(kMsgCombinationTitle, -39);
  for (int i = 0; i < 3; ++i) list.captions[i] = GetMessageText(int16_t(kMsgCombinationTitle + 1 + i), -39);
  ShowPopupMenu(list);
  if (list.result >= 1 && list.result <= 3) p.PolylineCombination = uint8_t(list.result - 1);
}

bool CommandTwo(TProjectionParams& p, uint16_t code) {
  switch (code) {
    case 8613:
    case 8717:
      DrawSurfaceShading(TwoPolylineSurfaceUnit, p);
      return true;
    case 8718:
      RunProjectionPass(TwoPolylineSurfaceUnit, p, 0);
      return true;
    case 8611:
    case 8612:
      LoadProfileInto(code == 8611 ? kProjectionProfileName : kProjectionSecondProfileName);
      RedrawProjectionScreen(TwoPolylineSurfaceUnit, p);
      return true;
    case 8616:
      ChooseCombination(p);
      return true;
    default:
      return false;
  }
}

}  // namespace polyline_units

const char* PolylineKeyPicture(const TProjectionParams& p) { return p.PolylineAxis == 1 ? "ProjBPLinX" : "ProjBPLinY"; }

const char* TwoPolylineKeyPicture(const TProjectionParams& p) {
  static const char* const kPictures[3] = {"ProjBPLinXYOR", "ProjBPLinXYAND", "ProjBPLinXYADD"};
  return p.PolylineCombination < 3 ? kPictures[p.PolylineCombination] : "";
}

const TSurfaceUnit PolylineSurfaceUnit = {
    "polyline",
    kPolylinePathKind,
    polyline_units::Prepare,
    polyline_units::DepthAt,
    polyline_units::Step,
    polyline_units::ShadingRange,
    polyline_units::DrawGuides,
    PolylineKeyPicture,
    polyline_units::MenuValues,
    polyline_units::Command,
    nullptr,
    nullptr,
    0,
    false,
    0,
    polyline_units::ShadingRows,
    polyline_units::ShadingRowDepths};

const TSurfaceUnit TwoPolylineSurfaceUnit = {
    "two polylines",
    kTwoPolylinePathKind,
    polyline_units::PrepareTwo,
    polyline_units::DepthAt,
    polyline_units::Step,
    polyline_units::ShadingRange,
    polyline_units::DrawTwoGuides,
    TwoPolylineKeyPicture,
    nullptr,
    polyline_units::CommandTwo,
    nullptr,
    nullptr,
    0,
    false,
    0,
    polyline_units::ShadingRows,
    polyline_units::ShadingRowDepths};

void RunPolylineSurfaceUnit(TProjectionParams& p) { RunSurfaceUnit(PolylineSurfaceUnit, p); }
void RunTwoPolylineSurfaceUnit(TProjectionParams& p) { RunSurfaceUnit(TwoPolylineSurfaceUnit, p); }

// The cone surface unit: a lying truncated cone across the layout area,
// its section a trough (ConeHeight1 > 0) or a raised crest.
#include <cmath>

#include "commands/side_menu.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "projection/projection_panels.h"
#include "projection/surface_depths.h"
#include "projection/surface_units.h"
#include "ui/common_dialogs.h"

namespace cone_unit {


// Supplies the callbacks by which the shared surface unit code handles a truncated cone lying
// along X or Y. Prepare has to fill the shared cone first, because DepthAt, ShadingRange and
// PassDepth read it. Command changes the settings in place, and each edit repeats the guides with
// the old values, which takes them off, before drawing them with the new ones. The table
// ConeSurfaceUnit ties the functions together and is what the shading, the pass and the menu loop
// receive.
TConeSurface cone;

bool Prepare(TProjectionParams& p, bool ballOffset) {
  bool negative = false;
  // Only a cone without length stops the work; a negative radius is reported and the surface still
  // counts as prepared.
  if (!PrepareConeSurface(p, LayoutArea, ballOffset, cone, negative)) {
    ShowErrorText(GetMessageText(kMsgConeWithoutLength, -39));
    return false;
  }
  if (negative) WarnNegativeRadius();  // once for both ends
  return true;
}

float DepthAt(double x, double y) { return ConeDepthAt(cone, x, y); }
float Step(const TProjectionParams& p) { return StepAcrossAxis(p, p.ConeAxis == 1); }
float ShadingRange(const TProjectionParams&) { return cone.hMax; }

// A raised cone's crest slopes: the ball touches it higher than on a level.
float PassDepth(const TProjectionParams& p) {
  float c = 0;
  // Heights of -5 and -15 over a length of 100 give a slope of 0.1. The length test keeps the
  // division defined, and a trough gets no lift.
  if (p.ConeHeight1 < 0 && cone.length != 0)
    c = BallSlopeLift(p, std::fabs((p.ConeHeight2 - p.ConeHeight1) / cone.length));
  // A lift above the clearance height only warns; the reduced depth is returned all the same.
  if (c > p.ClearanceHeight) WarnNegativeRadius();
  return p.PlungeDepth - c;
}

void Guides(const TProjectionParams& p, bool panels) {
  // Written as a negated test so that a NaN radius also draws nothing.
  if (!(p.ConeRadius1 > 0 && p.ConeRadius2 > 0)) return;
  const bool alongX = p.ConeAxis == 1;
  DrawAxisGuides(alongX, p.ConeAxisPosition, SectionHalfWidth(p.ConeRadius1, p.ConeHeight1),
                 SectionHalfWidth(p.ConeRadius2, p.ConeHeight2));
  if (panels) {
    // The start section as material, the end section over it as an outline.
    const float pos = p.ConeAxisPosition;
    // The panel passes world coordinates; subtracting the axis position gives the distance from
    // the axis that the section needs.
    DrawSectionPanels(alongX, [&](float v) { return SegmentDepth(v - pos, p.ConeHeight1, p.ConeRadius1); });
    DrawSectionOutline(alongX, [&](float v) { return SegmentDepth(v - pos, p.ConeHeight2, p.ConeRadius2); });
  }
}

void DrawGuides(const TProjectionParams& p) { Guides(p, true); }

void MenuValues(const TProjectionParams& p) {
  SetMenuItemValueText(0, FormatRealText(8, 3, p.ConeAxisPosition));
  SetMenuItemValueText(1, FormatRealText(8, 3, p.ConeRadius1));
  SetMenuItemValueText(2, FormatRealText(8, 3, p.ConeRadius2));
  SetMenuItemValueText(3, p.ConeAxis == 1 ? "   X" : "   Y");
}

// The other end's height takes the sign of the edited one.
float MatchSign(float edited, float other) { return edited > 0 ? std::fabs(other) : -std::fabs(other); }

// Both ends stay on the same side: with heights 5 and 8, setting the first to -3 turns the second
// into -8. A height of 0 counts as raised, so the other end becomes negative or zero.
void SetEnd(TProjectionParams& p, bool first, float r, float h) {
  if (first) {
    p.ConeRadius1 = r;
    p.ConeHeight1 = h;
    p.ConeHeight2 = MatchSign(h, p.ConeHeight2);
  } else {
    p.ConeRadius2 = r;
    p.ConeHeight2 = h;
    p.ConeHeight1 = MatchSign(h, p.ConeHeight1);
  }
}

void EditHeight(TProjectionParams& p, bool first) {
  const float r = first ? p.ConeRadius1 : p.ConeRadius2;
  const float h = first ? p.ConeHeight1 : p.ConeHeight2;
  float value = h;
  if (!AskSectionHeight(r, value)) return;
  // The old guides are computed from p, so they have to come off before SetEnd changes it.
  Guides(p, false);
  SetEnd(p, first, r, value);
  Guides(p, true);
}

void EditBody(TProjectionParams& p, bool first) {
  // Here SetEnd runs first, so this copy supplies the old guides to take off.
  const TProjectionParams before = p;
  float r = first ? p.ConeRadius1 : p.ConeRadius2;
  float h = first ? p.ConeHeight1 : p.ConeHeight2;
  if (!AskSectionBody(r, h)) return;
  SetEnd(p, first, r, h);
  Guides(before, false);
  Guides(p, true);
}

// True means the code belongs to this unit, even if the user then cancelled; false leaves it to
// the caller.
bool Command(TProjectionParams& p, uint16_t code) {
  switch (code) {
    case 8757:
      DrawSurfaceShading(ConeSurfaceUnit, p);
      return true;
    case 8718:
    case 8759:
      RunProjectionPass(ConeSurfaceUnit, p, 0);
      return true;
    case 8751:
      Guides(p, false);
      // A value other than 1 counts as Y, so the switch turns it into 1.
      p.ConeAxis = p.ConeAxis == 1 ? 0 : 1;
      Guides(p, true);
      return true;
    case 8752: {
      float value = p.ConeAxisPosition;
      if (!AskAxisPosition(value)) return true;
      Guides(p, false);
      p.ConeAxisPosition = value;
      Guides(p, true);
      return true;
    }
    case 8753:
    case 8754:
      EditHeight(p, code == 8753);
      return true;
    case 8755:
    case 8756:
      EditBody(p, code == 8755);
      return true;
    default:
      return false;
  }
}

}  // namespace cone_unit

const char* ConeKeyPicture(const TProjectionParams& p) {
  if (p.ConeAxis == 1) return p.ConeHeight1 > 0 ? "ProjBKegXV" : "ProjBKegXE";
  return p.ConeHeight1 > 0 ? "ProjBKegYV" : "ProjBKegYE";
}

// The entries are matched by position, so their order must follow the members of TSurfaceUnit.
const TSurfaceUnit ConeSurfaceUnit = {
    "cone",
    kConePathKind,
    cone_unit::Prepare,
    cone_unit::DepthAt,
    cone_unit::Step,
    cone_unit::ShadingRange,
    cone_unit::DrawGuides,
    ConeKeyPicture,
    cone_unit::MenuValues,
    cone_unit::Command,
    cone_unit::PassDepth,
    nullptr,
    0,
    false};

void RunConeSurfaceUnit(TProjectionParams& p) { RunSurfaceUnit(ConeSurfaceUnit, p); }

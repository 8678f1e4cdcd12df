// The ring surface: its depth, the radial unrolling and the unit on the
// surface unit frame.
//
// Sections: the depth; the radial unrolling; the unit.
#include "projection/ring_surface.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <optional>

#include "cad/point_markers.h"
#include "commands/side_menu.h"
#include "ui/prompt_strip.h"
#include "frame/file_helpers.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/whole_file_save.h"
#include "model/vector_store.h"
#include "projection/body_dialogs.h"
#include "projection/oblique_view.h"
#include "projection/projection_panels.h"
#include "projection/projection_services.h"
#include "projection/projection_sources.h"
#include "projection/surface_unit_frame.h"
#include "projection/surface_units.h"
#include "relief/operations/profile_curve_files.h"
#include "ui/common_dialogs.h"
#include "ui/input_form.h"
#include "view/curves_to_lines.h"
#include "view/redraw.h"
#include "view/view_transform.h"

// --- the depth ---------------------------------------------------------------------------------

TRingSurface MakeRingSurface(const std::vector<TVectorRecord>& profile, double top, double cx, double cy,
                             double step) {
  TRingSurface ring;
  ring.points = profile;
  ring.top = top;
  ring.cx = cx;
  ring.cy = cy;
  // One step back in x, or a NaN, marks the profile as not rising. RingDepth then searches it
  // point by point, since a binary search needs sorted radii.
  for (size_t i = 1; i < profile.size(); ++i)
    if (!(profile[i].x >= profile[i - 1].x)) ring.rising = false;
  if (!profile.empty()) {
    // Half a step is added so that points just past the rim still reach the exact radius test: a
    // last x of 20 and a step of 1 give a square reaching 20.5 from the centre.
    const double reach = std::fabs(double(profile.back().x)) + std::max(step, 0.0) / 2;
    // With a reach that is not finite the square means nothing, and RingDepth skips that test.
    ring.boxed = std::isfinite(reach);
    ring.minX = cx - reach;
    ring.maxX = cx + reach;
    ring.minY = cy - reach;
    ring.maxY = cy + reach;
  }
  return ring;
}

// The profile's x is read as the radius and its y as the height there; the result is the distance
// from top down to that height. With points (10, 0) and (20, 5), top 5 and a radius of 14, the
// height is 0 + 5 * 4 / 10 = 2 and the depth 3.
double RingDepth(const TRingSurface& ring, double x, double y) {
  const std::vector<TVectorRecord>& pts = ring.points;
  if (pts.size() < 2) return 0;
  // A quick way out before the square root. The negated form also sends NaN coordinates to depth
  // 0.
  if (ring.boxed && !(x >= ring.minX && x <= ring.maxX && y >= ring.minY && y <= ring.maxY)) return 0;
  const double dx = x - ring.cx, dy = y - ring.cy;
  const double r = std::sqrt(dx * dx + dy * dy);
  const size_t n = pts.size() - 1;
  size_t i = n;
  if (ring.rising) {
    // The search starts at the second point, so i is at least 1 and pts[i - 1] exists. Both this
    // search and the loop below look for the first point at or beyond r.
    const auto at = std::lower_bound(pts.begin() + 1, pts.end(), r,
                                     [](const TVectorRecord& p, double v) { return double(p.x) < v; });
    i = at == pts.end() ? n : size_t(at - pts.begin());
  } else {
    for (size_t k = 1; k <= n; ++k)
      if (double(pts[k].x) >= r) {
        i = k;
        break;
      }
  }
  const TVectorRecord& q = pts[i];
  // Beyond the last point neither search finds a match and i stays at n, so this test gives depth
  // 0 outside the rim.
  if (double(q.x) < r) return 0;
  const TVectorRecord& p = pts[i - 1];
  // Inside the first point's radius r - p.x is negative; the least gap replaces it, so the depth
  // stays close to the first point's instead of running on along the slope.
  const double g = std::max(r - p.x, kRingLeastGap);
  // h is never smaller than g, so the quotient stays at or below 1. A vertical step in the
  // profile, with both x equal, gives 1 and takes the height of its outer point.
  const double h = std::max(double(q.x) - p.x, g);
  return ring.top - (p.y + (double(q.y) - p.y) * g / h);
}

// --- the radial unrolling ----------------------------------------------------------------------

void MapPointOntoRing(const std::vector<TVectorRecord>& profile, double cx, double cy, double& x, double& y) {
  const double d = std::hypot(x - cx, y - cy);
  // Points at the centre have no direction to move along, and dividing by their distance would
  // fail, so they stay where they are.
  if (!(d >= kRingCentreStays) || profile.empty()) return;
  double walked = 0, advance = 0;
  bool reached = false;
  for (size_t i = 1; i < profile.size(); ++i) {
    const double dx = double(profile[i].x) - profile[i - 1].x, dy = double(profile[i].y) - profile[i - 1].y;
    const double length = std::hypot(dx, dy);
    if (walked + length > d && length > 0) {
      advance += dx * (d - walked) / length;
      reached = true;
      break;
    }
    walked += length;
    advance += dx;
  }
  (void)reached;  // beyond the profile's length the whole advance stands
  const double scale = advance / d;
  x = cx + (x - cx) * scale;
  y = cy + (y - cy) * scale;
}

std::vector<TVectorRecord> MapRecordsOntoRing(const std::vector<TVectorRecord>& in,
                                              const std::vector<TVectorRecord>& profile, double cx, double cy,
                                              double step) {
  std::vector<TVectorRecord> out;
  std::optional<TVectorRecord> lastEmitted, previous;
  // Arcs and curves move with the points on them: a curve record kept as it
  // stands would keep its size while its ends moved.
  float depth = 0;  // the y of the last type-156 record
  // Input coordinates are those of the flat drawing; the mapping happens here, and the gap is
  // measured between mapped points. Where the profile is steep, many pieces fall close together
  // and are thinned out.
  auto emit = [&](uint8_t type, double x, double y, double z) {
    MapPointOntoRing(profile, cx, cy, x, y);
    if (lastEmitted && std::sqrt(std::pow(x - lastEmitted->x, 2) + std::pow(y - lastEmitted->y, 2) +
                                 std::pow(z - lastEmitted->z, 2)) < kRingEmitGap)
      return;
    lastEmitted = TVectorRecord{type, float(x), float(y), float(z)};
    out.push_back(*lastEmitted);
  };
  for (TVectorRecord r : DrawingRecordsAsLines(in)) {
    switch (r.type) {
      case kRecContourStart:
        r.z = 0;
        emit(r.type, r.x, r.y, r.z);
        previous = r;
        continue;
      case kRecLinePoint:
        // A line point after a 3D point becomes one itself at the last type 156 depth. The changed
        // record is kept as previous, so a whole run of line points follows it; after a contour
        // start they stay line points with z 0.
        if (previous && previous->type == kRec3DPoint) {
          r.type = kRec3DPoint;
          r.z = depth;
        } else {
          r.z = 0;
        }
        break;
      case kRec3DPoint:
        break;
      case kRecToolFeed:
        depth = r.y;
        out.push_back(r);
        continue;
      // Other records pass through unmapped and do not become the previous point, so the next
      // segment still starts at the last real point.
      default:
        out.push_back(r);
        continue;
    }
    // A segment from the previous record, cut every step.
    const TVectorRecord from = previous ? *previous : r;
    const double dx = double(r.x) - from.x, dy = double(r.y) - from.y;
    if (dx != 0 || dy != 0) {
      // One piece more than the whole steps: a length of 10 at step 3 gives 4 pieces of 2.5, so a
      // piece does not exceed the step. The cuts are needed because a straight line turns into a
      // curve once mapped.
      const double pieces = step > 0 ? std::trunc(std::max(std::fabs(dx), std::fabs(dy)) / step) + 1 : 1;
      const int32_t k = int32_t(std::clamp(pieces, 1.0, double(1 << 20)));
      for (int32_t m = 1; m <= k; ++m) {
        const double t = double(m) / k;
        emit(r.type, from.x + dx * t, from.y + dy * t, from.z + (double(r.z) - from.z) * t);
      }
    }
    // The unmapped point is kept, so the next segment is cut in the drawing's coordinates and each
    // point is mapped once.
    previous = r;
  }
  return out;
}

// --- the unit ----------------------------------------------------------------------------------

namespace ring_unit {

constexpr int16_t kRingCentreColour = 12;
constexpr int kRingCentreMarker = -1;
constexpr int kRingCentreItemX = 4, kRingCentreItemY = 5;
constexpr int kProfileNameLength = 255;

// Prepare fills it and DepthAt and ShadingRange read it, so Prepare has to succeed first. Each
// further Prepare replaces it.
TRingSurface ring;  // the surface of the preview or pass being run

// The mean of both steps, since the ring has one radial direction: 0.2 and 0.4 give 0.3.
float Step(const TProjectionParams& p) { return (p.StepX + p.StepY) / 2; }

bool Prepare(TProjectionParams& p, bool ballOffset) {
  if (!CheckProjectionWorkFiles(false)) return false;
  TProjectionProfile profile;
  LoadProjectionProfile(kProjectionProfileName, ballOffset, profile, p.BallRadius);
  // The points are copied out of the shared buffer, with the count capped at its profile size, so
  // later use of the buffer cannot change the ring.
  const std::vector<TVectorRecord> points(ProjectionVectorBuffer,
                                          ProjectionVectorBuffer + std::min(profile.lastIndex + 1,
                                                                            kProjectionProfileMax));
  ring = MakeRingSurface(points, profile.topHeight, p.RingCentreX, p.RingCentreY, Step(p));
  return true;
}

float DepthAt(double x, double y) { return float(RingDepth(ring, x, y)); }

float ShadingRange(const TProjectionParams&) {
  double low = ring.top;
  for (const TVectorRecord& q : ring.points) low = std::min(low, double(q.y));
  // The lower limit of 0.001 keeps the range above zero for a flat profile.
  return float(std::max(ring.top - low, 0.001));
}

void DrawCentre(const TProjectionParams& p) {
  const TPointRecord centre{0, p.RingCentreX, p.RingCentreY};
  DrawNumberedPointMarker(centre, kRingCentreColour, kRingCentreMarker, kPointMarkerNoHeight);
}

// The sections through the centre: across y in the right band, along x in
// the top band.
void DrawSections(TProjectionParams& p) {
  if (CountFileRecords(kProjectionProfileName) < 2) return;
  // Prepare works on a copy, so the guides leave the caller's parameters alone.
  TProjectionParams q = p;
  if (!Prepare(q, false)) return;
  // The sections read this copy and not the shared ring. The first holds x at the centre while v
  // runs along y, the second holds y and v runs along x.
  const TRingSurface shown = ring;
  DrawSectionPanels(true, [&](float v) { return float(RingDepth(shown, shown.cx, v)); }, false);
  DrawSectionPanels(false, [&](float v) { return float(RingDepth(shown, v, shown.cy)); }, false);
}

void DrawGuides(const TProjectionParams& p) {
  TProjectionParams q = p;
  DrawCentre(q);
  DrawSections(q);
}

const char* KeyPicture(const TProjectionParams&) { return "ProjBRing"; }

void MenuValues(const TProjectionParams& p) {
  SetMenuItemValueText(kRingCentreItemX, FormatRealText(8, 3, p.RingCentreX));
  SetMenuItemValueText(kRingCentreItemY, FormatRealText(8, 3, p.RingCentreY));
}

void PickCentre(TProjectionParams& p) {
  TPointRecord centre{0, p.RingCentreX, p.RingCentreY};
  bool changed = false;
  EditPointWithMarker(centre, kRingCentreMarker, -3, kPointMarkerNoHeight, changed);
  // The parameters are written only for a centre that really moved; the panel background is
  // redrawn in both cases.
  if (changed && (centre.x != p.RingCentreX || centre.y != p.RingCentreY)) {
    p.RingCentreX = centre.x;
    p.RingCentreY = centre.y;
    PutProjectionParams(p);
  }
  DrawPanelBackground();
}

void UnrollOntoRing(TProjectionParams& p) {
  if (p.ProjectionMode == kSourceToolLayers) {
    ShowTitledMessage(GetMessageText(kMsgWrapNeedsDrawing, -39));
    return;
  }
  std::vector<TVectorRecord> profile;
  ReadVectorRecords(kProjectionProfileName, kProjectionProfileMax, profile);
  if (profile.empty()) {
    ShowTitledMessage(GetMessageText(kMsgProfileFilesMissing, -39));
    return;
  }
  TInputField f[kInputFieldEntries];
  const float last = std::max(0.0f, profile.back().x);
  // The stored radius may come from a longer profile, so it is brought into 0 to the last profile
  // x before the form shows it.
  f[0] = MessageRealField(kMsgRingReferenceRadius, std::clamp<float>(p.RingReferenceRadius, 0, last), 0, last);
  if (RunInputForm(GetMessageText(kMsgRingUnrollTitle, -39), f, 1) == 3) return;
  p.RingReferenceRadius = f[0].value;
  PutProjectionParams(p);
  std::vector<TVectorRecord> drawing;
  if (!ReadVectorRecords(kProjectionSourceName, -1, drawing)) return;
  const double step = std::min<double>(p.StepX, p.StepY);  // by value: the fields are packed
  // The result is written over the source drawing, so running the command again maps the mapped
  // drawing once more. The smaller of the two steps is used here, unlike Step, which takes the
  // mean.
  const std::vector<TVectorRecord> out = MapRecordsOntoRing(drawing, profile, p.RingCentreX, p.RingCentreY, step);
  if (SaveWholeFileBytes(kProjectionSourceName, out.data(), out.size() * sizeof(TVectorRecord)))
    RedrawProjectionScreen(RingSurfaceUnit, p);
}

// Returns true for the codes the ring handles, even when a dialog was left without a change, and
// false for the rest so that the caller can deal with them. The two body dialogs redraw the screen
// only when they report success.
bool Command(TProjectionParams& p, uint16_t code) {
  switch (code) {
    case 8717:
    case 8787:
      DrawSurfaceShading(RingSurfaceUnit, p);
      return true;
    case 8718:
      RunProjectionPass(RingSurfaceUnit, p, 0);
      return true;
    case 8781: {
      std::string name;
      LoadProfileCurveFromProject(kProjectionProfileName, name, kProfileNameLength);
      RedrawProjectionScreen(RingSurfaceUnit, p);
      return true;
    }
    case 8782:
      if (RunConeStumpDialog(p)) RedrawProjectionScreen(RingSurfaceUnit, p);
      return true;
    case 8783:
      if (RunTorusDialog(p)) RedrawProjectionScreen(RingSurfaceUnit, p);
      return true;
    case 8785:
    case 8786:
      PickCentre(p);
      RedrawProjectionScreen(RingSurfaceUnit, p);
      return true;
    case 8796:
      UnrollOntoRing(p);
      return true;
    default:
      return false;
  }
}

}  // namespace ring_unit

// The entries are matched by position, so their order has to follow the fields of TSurfaceUnit.
// The surface unit frame reaches the ring's functions through this table.
const TSurfaceUnit RingSurfaceUnit = {
    "ring",
    kRingPathKind,
    ring_unit::Prepare,
    ring_unit::DepthAt,
    ring_unit::Step,
    ring_unit::ShadingRange,
    ring_unit::DrawGuides,
    ring_unit::KeyPicture,
    ring_unit::MenuValues,
    ring_unit::Command,
    nullptr,
    nullptr,
    0,
    false,
    kRingHoldTolerance,
};

void RunRingProjectionLoop(TProjectionParams& p) { RunSurfaceUnit(RingSurfaceUnit, p); }

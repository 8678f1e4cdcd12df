// The surface units of the projection workplace built on the unit frame:
// the radius and cylinder surface (trough or bump along X or Y, with the
// wrapping of a drawing around it), the lying cone and the saddle of two
// crossed cylinders, the V-cutter pass both cylinder units use when a
// path file's own tool is a pointed engraving tool; the profile surfaces
// (one profile swept along X or Y, an X and a Y profile combined), the
// support-point grid, the elliptic dome and the inclined plane; and the
// projection by points with its own loop.
//
// Unit bytes of block 5 (see frame/projection_params.h): cylinder 2625-2637;
// saddle 2639-2659; cone 2683-2703; inclined plane 129-176; layer planes
// 177-2624; ellipse 2663-2682; polyline axis 2705 and combination 2706.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "frame/defaults.h"
#include "frame/projection_params.h"
#include "projection/surface_depths.h"
#include "projection/surface_unit_frame.h"

constexpr float kRadiusPathKind = 23;
constexpr float kSaddlePathKind = 25;
constexpr float kConePathKind = 28;
constexpr float kSeveralRadiiPathKind = 24;
constexpr float kEllipticDomePathKind = 26;
constexpr float kPolylinePathKind = 29;
constexpr float kTwoPolylinePathKind = 30;
constexpr float kSupportPointPathKind = 31;
constexpr int16_t kMsgAxisPosition = 250;
constexpr int16_t kMsgSectionHeight = 251;
constexpr int16_t kMsgToolRefused = 4960;
constexpr int16_t kMsgWrapNeedsDrawing = 2181;
// A cylinder of no radius: wrapping would put the drawing onto its axis.
constexpr int16_t kMsgWrapNoRadius = 5012;
constexpr float kLeastWrapRadius = 0.001f;
constexpr int16_t kMsgZFeedZero1 = 5181;
constexpr int16_t kMsgZFeedZero2 = 5182;
constexpr int16_t kMsgConeWithoutLength = 5183;
constexpr double kWrapPointGap = 0.005;  // a wrapped point this close to the last one is dropped
constexpr int32_t kToolShapeBlock = 1000;
constexpr int kToolShapeCylinderKind = 1;  // ProjectWithToolShape: the radius unit's cylinder
constexpr int kToolShapeSaddleKind = 2;    // the two saddle cylinders
constexpr int32_t kToolShapeBuffer = 5001;

extern const TSurfaceUnit RadiusSurfaceUnit;
extern const TSurfaceUnit ConeSurfaceUnit;
extern const TSurfaceUnit SaddleSurfaceUnit;
extern const TSurfaceUnit SeveralRadiiSurfaceUnit;
extern const TSurfaceUnit PolylineSurfaceUnit;
extern const TSurfaceUnit TwoPolylineSurfaceUnit;
extern const TSurfaceUnit EllipticDomeUnit;
extern const TSurfaceUnit SupportPointSurfaceUnit;
extern const TSurfaceUnit InclinedPlaneUnit;
extern const TSurfaceUnit RingSurfaceUnit;

void RunRadiusSurfaceUnit(TProjectionParams& p);
void RunConeSurfaceUnit(TProjectionParams& p);
void RunSaddleSurfaceUnit(TProjectionParams& p);
void RunSeveralRadiiSurfaceUnit(TProjectionParams& p);
void RunPolylineSurfaceUnit(TProjectionParams& p);
void RunTwoPolylineSurfaceUnit(TProjectionParams& p);
void RunEllipticDomeUnit(TProjectionParams& p);
void RunSupportPointSurfaceUnit(TProjectionParams& p);
void RunInclinedPlaneUnit(TProjectionParams& p);
// Its own loop: a plane per drawing layer, the result distributed by station.
void RunProjectionByPointsUnit(TProjectionParams& p);

// The key pictures by variant.
const char* RadiusKeyPicture(const TProjectionParams& p);
const char* ConeKeyPicture(const TProjectionParams& p);
const char* SaddleKeyPicture(const TProjectionParams& p);
const char* SeveralRadiiKeyPicture(const TProjectionParams& p);
const char* PolylineKeyPicture(const TProjectionParams& p);
const char* TwoPolylineKeyPicture(const TProjectionParams& p);
const char* EllipticDomeKeyPicture(const TProjectionParams& p);
const char* SupportPointKeyPicture(const TProjectionParams& p);
const char* InclinedPlaneKeyPicture(const TProjectionParams& p);

// Command 8797: "VekAR2.TMP" mapped across the cylinder axis (through
// "VekAR1.TMP"): a distance s from the axis line becomes R sin(s / R). A
// radius below kLeastWrapRadius is refused in a box (message 5012) and the
// drawing stays as it is.
void WrapDrawingOntoCylinder(const TProjectionParams& p);

// --- the V-cutter pass ----------------------------------------------------------------------
// True when plunge depth >= 0, tip or ball radius > 0, XY feed > 0 and a
// change station; a Z feed below 0.001 is reported either way.
bool CheckPathToolValues(const TToolRecord& tool);
// Kind 1 the cylinder of the radius unit, kind 2 the two saddle cylinders.
void ProjectWithToolShape(const std::string& source, const std::string& target, const TToolRecord& tool, int kind,
                          TProjectionParams& p);
// One cylinder: the file projected with the V-cutter placed so that its
// flanks meet the surface at both groove edges (crests: the raised depth).
void ProjectFileWithToolShape(const std::string& source, const std::string& target, TProjectionParams& p,
                              int16_t colour, float flankAngle, float lineDepth, float tipRadius,
                              const TToolShapeCylinder& cylinder);
// The per-file choice of the cylinder units: the path file's own tool (when
// UsePathTool is on) with the V-cutter pass for a pointed tool, else the worker.
void ProjectWithPathTool(const std::string& source, const std::string& target, float depth, TProjectionParams& p,
                         int kind);

// --- guides ---------------------------------------------------------------------------------
// Axis line (dash-dot) and the two edge lines (dotted) of a section, in xor
// colour 12 across the layout area; the half widths may differ at the two
// ends (the cone). Drawing the same guides twice removes them.
void DrawAxisGuides(bool alongX, float position, float halfStart, float halfEnd);
// The section across an axis in its profile panel (the right panel for an
// axis along X, the top panel for one along Y) as a hatched area under the
// depth profile; with frameOther the other panel is cleared and framed empty.
void DrawSectionPanels(bool alongX, const std::function<float(float)>& depthAcross, bool frameOther = true);
// A second section drawn over the first as its outline only (the far end
// of the cone).
void DrawSectionOutline(bool alongX, const std::function<float(float)>& depthAcross);

// A body's depth below its crest at a position along its axis.
struct TAxisProfilePoint {
  float position = 0, depth = 0;
};
constexpr int32_t kAxisProfilePanelPoints = 2994;  // points the panel takes at most
// The crest line of a body in the panel along its axis (the top panel for
// an axis along X, the right panel for one along Y), true to the view's
// scale: the points stop at the first that leaves the panel (put on its
// edge); the area beyond the line is hatched in colour 12 and outlined.
void DrawAxisProfilePanel(bool alongX, const std::vector<TAxisProfilePoint>& points);
// Into the same panel, cleared first (the polylines: unless clear is
// false), true to the view's scale in colour 12: polylines through their
// points, or single points as pixels (each clipped to the panel).
void DrawPanelPolylines(bool alongX, const std::vector<std::vector<TAxisProfilePoint>>& lines, bool clear = true);
void DrawPanelPixels(bool alongX, const std::vector<TAxisProfilePoint>& points);
// The area between the line through the points and the panel's far edge
// (below it in the top panel, left of it in the right one), cleared first,
// hatched in colour 12 and outlined; points beyond the panel are clipped,
// not dropped.
void FillPanelBeyondLine(bool alongX, const std::vector<TAxisProfilePoint>& points);

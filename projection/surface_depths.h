// The surfaces of the cylinder, cone and saddle units as depth functions,
// and the closed-form placement of a V-cutter on a cylinder.
//
// A depth is positive downward, 0 at the highest point of the surface. A
// curved section is a circle segment of height H on a circle of radius R:
// H > 0 a trough cut into the top plane (deepest, H, on the axis line, 0
// beyond its chord), H <= 0 a raised crest (0 on the axis line, |H| from its
// chord outward). In a pass from a drawing (mode 'H') the radii are offset by
// the ball radius so that the depth is that of the ball's tip; a radius that
// the offset makes negative becomes 0 (the caller warns with message 27).
#pragma once

#include <cstdint>

#include "frame/point_records.h"
#include "frame/projection_params.h"

constexpr float kSectionEdgeGap = 0.01f;  // |height| stays this far below the radius in the edits
constexpr double kVCutterGuard = 0.0001;  // the placement's divisors are kept at least this far from 0
constexpr double kVCutterFlankMin = 1.0;  // degrees: a tool with a larger flank angle is a V-cutter
constexpr double kTroughWidening = 0.35;  // V-cutter troughs are widened by this part of the plunge depth

// Depth of a circle segment (height h, working radius w) at the lateral
// distance d from its axis line.
float SegmentDepth(float d, float h, float w);
// Half the chord of a section: sqrt(r^2 - (r - |h|)^2), 0 where that is not real.
float SectionHalfWidth(float r, float h);
// The working radius of a section: r, or with the ball offset r - ball for a
// trough and r + ball for a crest; negative gives 0 and sets negative.
float WorkingRadius(float r, float h, float ball, bool ballOffset, bool& negative);

// --- cylinder ---------------------------------------------------------------------------
struct TCylinderSurface {
  float position = 0;  // the axis line: its y (axis along X) or its x
  float height = 0;
  float q = 0;          // working radius
  bool alongX = true;
};
TCylinderSurface PrepareCylinderSurface(const TProjectionParams& p, bool ballOffset, bool& negative);
float CylinderDepthAt(const TCylinderSurface& c, double x, double y);
// Where the top view shows a point at arc length s across the axis of a
// cylinder of radius r: position + r sin(s / r), held at position +- r
// beyond a quarter of the circumference.
float WrapAcrossAxis(float coordinate, float position, float radius);

// --- cone -------------------------------------------------------------------------------
struct TConeSurface {
  float start = 0, length = 0;   // the layout area along the axis
  float position = 0;            // the axis line across
  float r1 = 0, r2 = 0;          // working radii at the ends
  float h1 = 0, dh = 0, hMax = 0;
  bool alongX = true;
};
// False when the layout area has no length along the axis (nothing can be
// computed then).
bool PrepareConeSurface(const TProjectionParams& p, const TExtentsPair& layout, bool ballOffset, TConeSurface& c,
                        bool& negative);
float ConeDepthAt(const TConeSurface& c, double x, double y);

// --- saddle -----------------------------------------------------------------------------
struct TSaddleSurface {
  float axisY = 0, axisX = 0;  // cylinder 1 along X at axisY, cylinder 2 along Y at axisX
  float h1 = 0, h2 = 0, w1 = 0, w2 = 0;
};
TSaddleSurface PrepareSaddleSurface(const TProjectionParams& p, bool ballOffset, bool& negative);
float SaddleDepthAt(const TSaddleSurface& s, double x, double y);
// The depth range of the saddle's grey preview over the layout area.
float SaddleShadingRange(const TSaddleSurface& s, const TExtentsPair& layout);

// --- V-cutter on a cylinder ---------------------------------------------------------------
// Modes of one cylinder: trough or crest, axis along X (the lateral
// coordinate is y) or along Y (it is x).
enum TToolShapeMode : uint8_t { kShapeTroughX = 1, kShapeRaisedX = 2, kShapeTroughY = 3, kShapeRaisedY = 4 };
struct TToolShapeCylinder {
  TToolShapeMode mode = kShapeTroughX;
  float position = 0;
  float w = 0;  // trough: radius + 0.35 x plunge depth; crest: the radius
  float b = 0;  // trough: w - height; crest: |height|
};
TToolShapeCylinder MakeToolShapeCylinder(float radius, float height, bool alongX, float position, float plunge);
struct TToolShapeTool {
  double t = 1;    // tan(flank angle)
  double tip = 0;  // tip radius
  double a0 = 0;   // tip / t
};
TToolShapeTool MakeToolShapeTool(float flankAngleDegrees, float tipRadius);
// The depth of a point at lateral coordinate c with nominal depth z; c is
// moved where the cutter is placed sideways.
float ToolShapeDepth(const TToolShapeCylinder& cyl, const TToolShapeTool& tool, float& c, float z);

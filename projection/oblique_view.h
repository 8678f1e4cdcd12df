// The oblique 3D view: tool-path and vector files drawn as wire lines in a
// parallel projection. Every point is turned about the vertical axis through
// the centre of the files' extents and then tilted towards the viewer:
//   (X, Y) = (x, y) turned about the centre by the rotation,
//   drawn at (X, Y cos tilt - z sin tilt) through the world-to-screen transform.
// z is a depth (positive below the zero plane, drawn lower); negative z lies
// above the workpiece. With both angles 0 the files are drawn from above with
// their depths shaded along the palette ramp instead.
//
// The angles, the display mode and the Z level live in TProjectionParams
// (block 5: ViewTilt, ViewRotation, ViewStyle, ObliqueZLevel). While an
// oblique view is on screen ViewSetFlag (view/redraw.h) is 2.
#pragma once

#include <cstdint>
#include <string>

#include "model/vector_records.h"
#include "view/view_hooks.h"

// The flags of ShowProjectionView (kOblique...) are in view/view_hooks.h.
constexpr uint8_t kObliqueViewShown = 2;    // ViewSetFlag while an oblique view is on screen
constexpr float kNoZLevel = 10000.0f;
constexpr float kPreviewTilt = 60.0f;
constexpr float kPreviewRotation = 30.0f;
constexpr uint8_t kPreviewDisplayMode = 4;

struct TObliqueViewContext {
  int16_t baseColour = 7;    // lines at or below the Z level
  int16_t travelColour = 7;  // moves between contours
  int16_t levelColour = 8;   // lines with an end above the Z level
  float rotation = 0;        // radians
  float tilt = 0;            // radians
  TVectorRecord centre{};    // of the extents
  float zLevel = kNoZLevel;
  float lastZ = 0;
  uint8_t travelLines = 1;
  float cosTilt = 1, sinTilt = 0;
  uint8_t boxDrawn = 0;
  // Projected corners of the extents box: for the XY corners (min, min),
  // (max, min), (max, max), (min, max) in turn, first at z min, then at z max.
  TPointRecord boxCorners[8]{};
};

// The whole command: flags of view/view_hooks.h (callers pass 0-3, 6-9 and 130).
void ShowProjectionView(uint8_t flags);

// The projected world point of (x, y, z).
void ProjectObliquePoint(const TObliqueViewContext& c, float x, float y, float z, float& px, float& py);
// Fills the context, draws the box in colour 11 and the origin flag in
// colour 14; with fit the view is first fitted to the projected box at the
// graphic window's aspect ratio. Angles in degrees.
void SetUpObliqueView(const TVectorExtentsPair& extents, TObliqueViewContext& c, bool fit, float tiltDegrees,
                      float rotationDegrees);
void ObliqueMoveTo(TObliqueViewContext& c, float x, float y, float z);
void ObliqueTravelTo(TObliqueViewContext& c, float x, float y, float z);
void ObliqueLineTo(TObliqueViewContext& c, float x, float y, float z);
// Redraws the front edges of the box over the drawing.
void FinishObliqueView(const TObliqueViewContext& c);
// Draws one file (layer n gives its colour and tool depth) with the display
// mode's travel lines; false when Esc stopped it.
bool DrawFileInObliqueView(TObliqueViewContext& c, const std::string& name, int layer, uint8_t displayMode);

// The Z level rules of display mode 0: the value offered is the stored
// level when it lies within z min .. z max, else z max; an entered level
// below z min becomes z min, one above z max means no level (10000).
float OfferedObliqueZLevel(float stored, float zMin, float zMax);
float EnteredObliqueZLevel(float entered, float zMin, float zMax);

// --- depth-shaded top view ----------------------------------------------------------------
// Colour steps per millimetre over the depth range a .. b (range 1 when not
// positive): the palette size C below 33, else C - 32 (the fixed colours
// are not part of the ramp), divided by the range. showScale draws the
// relief colour scale.
float ComputeDepthColourFactor(bool showScale, float a, float b);
// The palette colour of a depth: C - round((z - lowest) factor), within 0 .. C - 1.
int DepthShadeColour(float z, float lowest, float factor);
struct TShadedSegment {
  float x = 0, y = 0, z = 0;              // current point
  float prevX = 0, prevY = 0, prevZ = 0;  // previous point; advanced to the current one
  float lowest = 0;
  float factor = 0;
};
// Draws the segment in |k1 - k0| + 1 equal pieces, from colour k0 of the
// previous point to k1 of the current one.
void DrawDepthShadedSegment(TShadedSegment& s);

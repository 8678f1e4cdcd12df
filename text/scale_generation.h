// Scale ticks and labels: the generators of linear and circular scales with
// even or arcsine spacing, one tick of six shapes, the label slots each
// labelled tick fills, the labels moved off their ticks, and the scale
// written into the current layer.
//
// Rules: every level places ticks at the multiples of its spacing from the
// start up to the length (linear, mm) or span (circular, degrees clockwise
// from the start angle); ticks of several levels closer than
// kScaleMergeDistance make one tick of the lowest of those levels, labelled
// when any of them asks for a label. The arcsine form places 2 as + 1 ticks
// at arcsin(c / as): linear from +L/2 to -L/2, circular over the half circle
// about the start angle, level (|c| mod d) + 1 of the d levels in use. A
// labelled tick fills the next of the 400 label slots (position, tick angle
// in byte 53, alignment and text angle by the orientation); the texts stay.
// Drawing uses colour numbers: kScaleShowColour shows, the paper colour
// erases (the generators draw in copy mode).
#pragma once

#include <cstdint>

#include "model/vector_records.h"
#include "text/scale_params.h"

constexpr int16_t kScaleShowColour = 13;
constexpr int16_t kScaleLabelHighlightColour = 12;
constexpr float kScaleMergeDistance = 0.05f;
constexpr int kScaleTickPointsMax = 1001;    // the ellipse: 1000 points and its move
constexpr float kScaleLabelLeastPixels = 5.0f;  // smaller labels preview as outlines
constexpr int kScaleMarkHalfSize = 1;

// The scale of the run's mode, then its labels, drawn only, in the colour.
void DrawScale(int16_t colour);
// The generator of the run's mode (writing into the current layer file when
// write is set).
void GenerateScale(bool write, int16_t colour);
void GenerateLinearScale(bool write, int16_t colour);
void GenerateCircularScale(bool write, int16_t colour);
// Labels of the job: placed, moved off their ticks and drawn (glyphs, or the
// outline below 5 pixels when only drawing), written when write is set.
void DrawScaleLabels(TScaleLabelJob& job, int16_t colour, uint8_t orientation, bool write, float distance);
// Command 1529: an undo snapshot of the layer, the scale and its labels
// written in the layer's colour, the written flag set, the loop ended (9901).
void WriteScaleToLayer();

// The outline of a shape in tick coordinates (across a = width, along
// b = length): type 11 move first, then type 10 draws; no points for shape
// 0 and shapes above 5.
void BuildTickShape(uint8_t shape, TVectorRecord* points, uint16_t& count, float width, float length);
// The number of levels from level 1 up whose spacing is above 0 (1..5; 1
// when level 1 is off as well).
int CountActiveScaleLevels(const TScaleParams& params);
// arcsin(|c| / as) / pi x L, negated when c > 0; arcsin(1) is pi/2 exactly.
double GetLinearAsinPosition(int c, int as, double length);
// arcsin(|c| / as) in radians, negated when c > 0.
double GetCircularAsinAngle(int c, int as);
// Segment A-B against C-D: true with the crossing when both segment
// parameters lie in (0, 1].
bool IntersectSegments(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy,
                       double& ix, double& iy);
// Orientations 'H' and 'V': the label and its box moved so that the box's
// side towards the tick (byte 53's angle) meets the label point; a negative
// distance puts a horizontal label's box on the far side.
void MoveLabelOffTick(TTextParams& label, TTextPlacement& placement, uint8_t orientation, float distance);

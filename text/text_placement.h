// Measuring a text line in its font and placing it on the drawing: a box of
// four corners for straight text, two arcs and four corners for text on a
// circle (TTextPlacement). Every tool that shows, hit-tests or converts a
// text line starts from this placement.
#pragma once

#include <cstdint>

#include "frame/text_records.h"

// Measures the text in its font and settles the kind's width values in
// params: 'B' sets the width factor so the text fills the text width, 'T'
// squeezes the factor only when the text is too wide, 'V' stores the
// measured width as the text width. height is the text height; width is
// the width the placement uses (the text width for 'B' and 'T', the
// measured width for 'V'), never below 0.01.
void MeasureTextLine(const TTextJobHead& head, TTextParams& params, double& height, double& width);
// Measures the line and fills every placement value (the two object flag
// bytes are left alone). With draw set, the old outline and then the new
// one are drawn (DrawTextPlacementOutline): with the xor pen this moves a
// frame on the screen.
void ComputeTextPlacement(const TTextJobHead& head, TTextParams& params, TTextPlacement& placement,
                          int16_t penMode, int16_t colour, bool draw);
// The outline of a placement in world coordinates, in the colour and mode
// already set: the band of two arcs and two joining lines on a circle, the
// closed polygon of the four corners for straight text, nothing for a
// cleared straight record (P1 = P2). The object mode and the sign windows
// draw it whatever the text frame flag says.
void DrawTextOutline(const TTextPlacement& placement);
// DrawTextOutline in the pen, only while the text frame flag is set.
void DrawTextPlacementOutline(const TTextPlacement& placement, int16_t penMode, int16_t colour);
// The arc that starts at (x, y) with the given radius, start angle and
// sweep (radians) as a polyline, its density following the view scale.
void DrawPlacementArc(double x, double y, double radius, double start, double sweep);
// True when the box of the four corners lies wholly outside the visible
// world window (arcs not included); touching counts as inside.
bool IsTextPlacementOutsideView(const TTextPlacement& placement);
// The placement of a line for the model's extents and previews: cleared,
// then computed without drawing. Always true.
bool PlaceTextLine(const TTextJobHead& head, TTextParams& params, TTextPlacement& placement);

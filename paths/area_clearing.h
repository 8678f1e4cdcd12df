// Clearing patterns of the layout area: zig-zag lines, rectangular and
// rounded spirals and the frame of the area, appended as ordinary contours
// (type 11 start, type 10 points, z 0) to the current layer file. Nothing
// here knows a tool: the step is the distance of neighbouring lines or turns.
//
// Every generator takes its rectangle from LayoutArea when it runs, collects
// its records in a buffer of 1000 that is written when full and at the end,
// and draws each record in the current layer's colour as it collects it.
//
// Directions: 'H' horizontal lines, 'V' vertical lines, 'S' and 'R' a
// counterclockwise inward spiral, 'U' and 'T' a clockwise one; 'R' and 'T'
// then reverse the current layer file (its other contours too: the menu asks
// first when the layer holds anything).
#pragma once

#include <cstdint>

#include "model/vector_records.h"

// Generators that would make more lines than this make nothing.
constexpr double kMaxClearingLines = 10000.0;
// Repeated points the rectangle spiral drops (mm, in x and in y).
constexpr float kSpiralRepeatGap = 0.001f;
// Where a border pass stops short of the far edge: horizontal lines end at
// most this below the top, vertical lines this left of the right edge.
constexpr double kBorderGapH = 0.0005;
constexpr double kBorderGapV = 0.1;
// Least and most curve points of a rounded corner of the rectangle spiral.
constexpr int kSpiralCornerPointsMin = 2;
constexpr int kSpiralCornerPointsMax = 100;

// Line-wise clearing of the area shrunk by margin: direction 'H', 'V', 'S',
// 'R', 'U' or 'T', step between lines or turns, border 'J' adds a pass round
// the rectangle after 'H' and 'V' lines. Returns the records written.
int32_t AppendLineClearing(char direction, double margin, double step, char border);
// The spiral of quarter-circle corners ('S', 'R', 'U', 'T') inside the area
// shrunk by margin, corner radius shrinking where a ring is too small.
int32_t AppendRoundSpiral(char direction, double margin, double step, double cornerRadius);
// The spiral over the whole area ('U' inwards from one step below it, 'T'
// outwards from the centre) whose corners are round near the middle and
// sharp at the border. The current layer file is written anew.
int32_t WriteRectangleSpiral(char direction, double step);
// The frame of the layout area as one closed contour of five records,
// blinked on the screen.
void AppendLayoutRectangle();

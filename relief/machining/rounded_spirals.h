// Rounded rectangular spirals (clearing letters C and T): one continuous
// rectangular spiral over the rectangle whose corners are rounded, so that
// the tool never turns on the spot.
//
// Ring steps: the larger of the half width hw and half height hh changes by
// s per ring, the other by s in proportion (sy = s, sx = s hw / hh when
// hh >= hw, else sx = s, sy = s hh / hw).
//
// C rounds each corner V (between the corners W before and A after) by a
// quadratic Bezier curve with control point V. The incoming leg takes the
// corner's distance to the rectangle edge along its own direction, the
// outgoing leg the other one; below s / 2 the corner stays sharp. The curve
// runs from that distance before V (or the middle of a shorter leg) to that
// distance after it, in n = max(used length / s) segments (2..100). So the
// outermost ring keeps the rectangle's sharp corners and corners further in
// are rounded more, never by more than half their legs. Points within
// 0.001 of the last one are dropped.
//
// T runs straight sides joined by clockwise quarter arcs of radius R
// (limited to half the width and height as the spiral shrinks), always built
// from the outside inward; any direction but 'A' reverses the whole file.
#pragma once

#include <string>

#include "relief/machining/area_patterns.h"

// Points of one quarter arc of T at most.
constexpr int kMostArcPoints = 723;
// Curve segments of one rounded corner of C.
constexpr int kLeastCornerSegments = 2;
constexpr int kMostCornerSegments = 100;
// C drops a point this close (x and y) to the last one.
constexpr double kSpiralPointGap = 0.001;

// Ring steps (see above); both 0 for a rectangle without extent.
void ComputeSpiralRingSteps(const TClearingRect& r, double s, double& sx, double& sy);
void WriteCornerRoundedSpiral(TPatternWriter& w, char direction, const TClearingRect& r, double s);  // C
void WriteArcRoundedSpiral(TPatternWriter& w, const TClearingRect& r, double radius, double s);   // T, outside in
// Rewrites the pattern file with the C or T spiral.
void GenerateRoundedSpiral(char letter, char direction, const std::string& patternName, float radius, float s,
                           float y1, float x1, float y0, float x0);

// Clearing layers: a draped path (moves type 11 z 0, points type 12 z =
// depth, positive downwards) cut into horizontal layers from the top down.
// Each layer keeps the stretches where it still has material, clamped to
// its bottom, and is appended to the tool stage's path file; deep plunges
// after a move become ramps. Also the zigzag join of separate lines.
//
// Layer k of n over the depth range [low, high]: thickness t = (high -
// low) / n, top d(k) = low + k t (plus the first-layer offset for k = 0),
// bottom e(k) = low + (k + 1) t + 0.01. Ramps of length t / tan(angle)
// (angle at least 5 degrees, none above 88, none of 0.05 mm or less).
#pragma once

#include <string>

#include "model/vector_records.h"

// Layer work file (reused for every layer) and the draped file of the
// clearing strategies.
constexpr const char* kClearingDrapedName = "VekAR2.TMP";
constexpr const char* kClearingLayerName = "VekAR3.TMP";

// Turns the z range of the relief area into depths: without the zero plane
// high := high - low, low := 0; with it (low, high) := (-high, -low).
void NormaliseDepthRange(TVectorRecord& low, TVectorRecord& high, bool zeroPlane);
// The same with ClearingZeroPlaneFlag.
void NormaliseClearingDepthRange(TVectorRecord& low, TVectorRecord& high);
// Appends layerCount (1..100) layers of the draped file to the path file.
// Does nothing while the relief error word is positive.
void SliceDrapedPathIntoLayers(const std::string& drapedName, const std::string& pathName, const TVectorRecord& low,
                               const TVectorRecord& high, float tolerance, bool firstLayerOffset, float rampAngle,
                               int layerCount);
// One layer between top d and bottom e into the layer file.
void ClipDrapedPathToLayer(const std::string& drapedName, const std::string& layerName, const TVectorRecord& low,
                           const TVectorRecord& high, float bottom, float top);
// Appends the layer file to the path file with ramps of length rampLength
// into every deep plunge. A ramp turns at the first path point at or
// beyond half its length: every point it writes lies on the path or above
// it, never on a chord between two path points.
void AddPlungeRamps(const std::string& layerName, const std::string& pathName, float rampLength, float bottom,
                    float top);
// Joins the lines of the file as one zigzag: every second line backwards,
// the moves between lines become links at depth. A failed rename sets the
// relief error word to 1006.
void JoinLinesAsZigzag(const std::string& drapedName);
// The same on a flat pattern (moves 11, draws 10) before it is draped: the
// links become draws of the pattern, so that the drape lays them over the
// relief as it lays the rows (a straight link would cut through a crest
// between two rows). A failed rename sets the relief error word to 1006.
void JoinPatternLinesAsZigzag(const std::string& patternName);

// Ramp length of layers of thickness t; 0 for no ramps.
float ClearingRampLength(float thickness, float rampAngle);

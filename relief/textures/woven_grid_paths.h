// The line work of the woven grid and the masonry textures: vector files
// of paths over a box (the marked contours' box) that the callers stamp
// with a cross-section profile and clip to the contours.
//
// Path file: headerless 13-byte TVectorRecords written from the start (the
// callers use "VekAR2.TMP"). Woven grid: type 11 starts a strand, type 12
// continues it, z the height offset of the profile there. Masonry: type 11
// and type 10 pairs, z 0.
//
// Woven grid: horizontal strands from y2 - p down while above y1,
// vertical strands from x1 + p right while left of x2, spacing p (at least
// 0.1) over the box widened on every side by the strand width w, first
// held to at most p. Along a strand the crossings alternate between height 0 and
// the lift, each a flat stretch of length w joined to the next by a
// straight slope; the horizontal strand j (from the top, from 0) is at the
// lift where it crosses vertical strand i (from the left) when i + j is
// even and the vertical one when i + j is odd, so at every crossing
// exactly one strand is raised. With rounding the strands run on up to one
// spacing beyond the box and every bend becomes a Bezier arc through the
// midpoints of the slopes (computed in the strand's own plane).
//
// Masonry: from y2 down by the course height H (at least 0.1) a course
// line from x1 to x2 for every course whose top lies at or above y1, and
// head joints of height H from x1 (every other course from x1 + L / 2)
// every brick length L (at least 0.1) while at or before x2.
//
// A non-zero angle (degrees) first turns the box by minus the angle about
// its centre and takes the bounding box of the turned corners (so the
// turned pattern still covers the box), then turns the whole file by the
// angle about that box's centre. A pattern of more than kPatternRecordLimit
// records, or a box that is not finite, writes nothing: false.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frame/point_records.h"
#include "model/vector_records.h"

constexpr int64_t kPatternRecordLimit = 5000000;
constexpr float kPatternLeastSpacing = 0.1f;  // spacing, course height and brick length at least
constexpr int kWovenBendSteps = 10;            // points of a rounded bend
constexpr const char* kPatternPathFile = "VekAR2.TMP";
constexpr int16_t kMsgPatternTooLarge = 1097;
constexpr int16_t kMsgPatternWriteShort = 8;

// Whether the last pattern path file was refused because it could not be
// written whole (the disk), not because the pattern was too large.
extern bool PatternFileWriteFailed;
// The message for a pattern path file that was not made: 8 or 1097.
int16_t PatternFileFailureMessage();

// The box turned by minus the angle (degrees) about its centre, as the
// bounding box of its turned corners.
void RotateBoxForTurn(TExtentsPair& box, float angle);
// Every record of type 10, 11, 12 or 27 of the file turned by angle
// (radians) about the centre.
bool RotatePathFile(const std::string& name, const TPointRecord& centre, double angle);

bool WriteWovenGridPathFile(const std::string& name, TExtentsPair box, uint8_t rounding, float width, float lift,
                            float angle, float spacing);
bool WriteMasonryPathFile(const std::string& name, TExtentsPair box, float angle, float courseHeight,
                          float brickLength);

// The float computations: the path file stamped with the profile points
// into a blank float relief, clipped to the contours (outside them within
// the relief frame: no height), committed by mode with its safety copy.
// False when nothing was combined (a pattern too large: message 1097).
bool GenerateWovenGridReliefFloat(std::vector<TVectorRecord>& contours, int32_t count, const TExtentsPair& box,
                                  uint8_t showSpans, uint8_t mode, uint8_t ends, float baseHeight,
                                  int32_t profileCount, const TPointRecord* profile, uint8_t rounding, float width,
                                  float lift, float angle, float spacing);
bool GenerateMasonryReliefFloat(std::vector<TVectorRecord>& contours, int32_t count, const TExtentsPair& box,
                                uint8_t showSpans, uint8_t mode, uint8_t ends, float baseHeight, int32_t profileCount,
                                const TPointRecord* profile, float angle, float courseHeight, float brickLength);

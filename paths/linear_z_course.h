// The linear Z course: a flat path gets a depth that changes evenly along
// its length from a start height to an end height (a ramp for milling or
// engraving), and the small popup that offers it beside two offsets of the
// selection.
//
// Parameter block 28 keeps the heights last entered: bytes 279-282 the start
// height, 283-286 the end height (floats, millimetres).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/vector_records.h"

constexpr int16_t kLinearZBlock = 28;
constexpr uint16_t kLinearZBlockBytes = 287;
constexpr int kLinearZStartOffset = 279;
constexpr int kLinearZEndOffset = 283;

// XY length of the one contour of the records: a start (11) sets the
// previous point, every line or 3D point (10, 12) adds its distance from it.
// 0 when a second start follows (more than one contour).
double MeasurePathLength(const std::vector<TVectorRecord>& records);

// The course on records in memory (arcs and curves already line points):
// after the first start a copy of it as a 3D point is inserted unless a 3D
// point follows already; then every line or 3D point becomes a 3D point
// whose z grows from startZ by its distance from the point before times the
// slope. False (records unchanged) when the path has no length or more than
// one contour.
bool ComputeLinearZCourse(std::vector<TVectorRecord>& records, float startZ, float endZ);

// The heights of block 28 (NaN or out of 0 .. 9999 read as 0).
void ReadLinearZHeights(float& startZ, float& endZ);
// The form of the two heights, starting at block 28; OK stores them back.
// False when cancelled.
bool AskLinearZHeights(float& startZ, float& endZ);

// The course on a vector file holding one path: curve and arc records
// become line points first, so every point gets its height. Message 1289
// for a path without length or with several contours. Returns 1 when the
// file was rewritten, else 0.
int ApplyLinearZCourse(const std::string& name);

// Command 707: offsets of the selection at 36 or 180 degrees corner angle,
// or the course on the selection.
void LinearZCoursePopup();

// The contour cylinder ("KOZYLI", kind -987): closed contours filled with
// heights from a falling profile curve by each cell's distance to an axis
// segment, a cylinder cut to the contours (or, with a point axis, a dome).
//
// Property line (numbers as operation_params.h writes them):
//   KOZYLI "profile" lower x1 y1 x2 y2 mode
// the profile curve file without the project folder, the lower limit (mm,
// added to every profile height), the axis points and the combination mode.
// Without a line: no profile, lower limit and axis 0, mode 4; a mode outside
// 0..255 reads as 4, a missing value as 0.
//
// A cell takes the height h of the profile at its distance d from the axis
// segment (from the nearer end point where its foot falls beside the
// segment; from the point of a point axis): the table height at trunc(d /
// step), the end height at and past the profile's length. Cells where h is
// 0.0005 or less get no height; the others round((h + lower) / Z unit) in
// the 16-bit relief (the higher value where contours overlap), h + lower mm
// in the float relief. The distance is taken from the cell's centre.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frame/point_records.h"
#include "model/drawn_segments.h"
#include "relief/operations/generator_frame.h"
#include "relief/operations/operation_params.h"
#include "relief/operations/path_stamping.h"
#include "relief/operations/profile_tables.h"

constexpr const char* kContourCylinderKeyword = "KOZYLI";
constexpr float kCylinderHeightFloor = 0.0005f;  // at or below: no height

struct TContourCylinderParams {
  std::string profileName;
  float lowerLimit = 0;
  uint8_t mode = kDefaultCombineMode;
  TPointRecord axis[2] = {};  // only x and y are stored
};

// --- the record ------------------------------------------------------------------------------
void ReadContourCylinderParams(int32_t n, TContourCylinderParams& params);
// The line of the chain in vectorFile (which numbers it and turns a fresh
// "ROSICH.TMR" into its copy); false when it was not written.
bool WriteContourCylinderParams(const std::string& vectorFile, const TContourCylinderParams& params);

// --- entry and replay ------------------------------------------------------------------------
// The generator entry: mode 0 edits the operation in the vector store, any
// other value makes a new one (command 1729).
void GenerateContourCylinderRelief(uint8_t mode);
// The replay routine: the operation's chain in the vector store.
void ReplayContourCylinderOperation(int32_t n);

// --- the computation -------------------------------------------------------------------------
// The height of the profile at the distance of (x, y) from the axis.
float ContourCylinderHeightAt(const TProfileTable& table, const TPointRecord (&axis)[2], double x, double y);
// The closed contours of the vector store filled from the profile curve in
// "SPVERL.TMP" and combined into the current relief by mode (the float
// relief in the float relief mode); with display the spans are drawn.
void ComputeContourCylinderRelief(const TPointRecord (&axis)[2], uint8_t mode, bool display, float lowerLimit);
// The two forms: into the 16-bit relief through its work buffer (Esc:
// ErrorCode 1), and into the float work relief "SRELAR0.TMR" (Esc: error
// word 1; ErrorCode takes the error word at the end).
void ComputeContourCylinderRelief16(const TPointRecord (&axis)[2], uint8_t mode, bool display, float lowerLimit);
void ComputeContourCylinderReliefFloat(const TPointRecord (&axis)[2], uint8_t mode, bool display, float lowerLimit);

// --- the axis --------------------------------------------------------------------------------
// Two points with a rubber line (prompts 11 and 12, typed or clicked and
// snapped); false when cancelled (the axis then stays).
bool EnterCylinderAxisLine(TPointRecord (&axis)[2]);
// The straight piece of the records, as drawn, nearest to (x, y); false
// when there is none or an arc or curve is nearer.
bool NearestStraightPiece(const std::vector<TVectorRecord>& records, double x, double y, TDrawnSegment& piece);
// The straight piece of "VekArZw.TMP" nearest to a point (prompt 32); false
// when none was taken (a click that finds none is told).
bool PickCylinderAxisFromSegment(TPointRecord (&axis)[2]);
// A point marker for a point axis, else the line, in the marker colour;
// draw mode 13 copy, 7 xor.
void DrawCylinderAxis(int drawMode, const TPointRecord (&axis)[2]);

// --- the dialog --------------------------------------------------------------------------------
// What the dialog holds besides the record: whether an axis was given.
struct TContourCylinderDialog {
  TContourCylinderParams params;
  bool axisSet = false;
};
extern const TGeneratorKind ContourCylinderKind;
extern const TGeneratorSteps<TContourCylinderDialog> ContourCylinderSteps;
// Rows of the dialog (title message 698, the mode rows from row 5).
constexpr int kCylinderProfileRow = 1;
constexpr int kCylinderLowerLimitRow = 2;
constexpr int kCylinderAxisRow = 3;
constexpr int kCylinderSegmentRow = 4;

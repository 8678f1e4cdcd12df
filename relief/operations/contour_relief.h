// The contour relief ("KONTUR", kind -975): closed contours get a profiled
// edge. The contours are offset once to a computing distance beyond the
// profile's length; the offset line at each distance d (the first s/8, then
// every s/2, s the smaller relief step, the last not beyond the profile's
// length L) is taken from that one result in memory and stamped with the
// profile's height at d, a cell keeping the greatest height stamped into it.
// Gaps of one or two cells along a row are filled linearly, and the work
// buffer is merged into the relief by the operation's mode.
//
// Property line (numbers as operation_params.h writes them):
//   KONTUR "profile" sharp outer mode lower
// the profile curve file without the project folder; sharp 1 keeps offset
// corners sharp (rounding angle 170 degrees), 0 rounds them (10 degrees);
// outer 1 keeps the orientation the nesting gives (the profile runs outside
// an outer contour), 0 reverses every contour (inside); the combination
// mode (bit 7 inactive); the lower limit in mm, added to every height.
// Without a line: no profile, sharp 1, outer 1, mode 4, lower 0; a byte
// outside 0..255 reads as 0, a missing value as 0.
//
// A new operation thins its contours (tolerance 0.01 of the step of the
// extent / 50) and stores them oriented by their nesting (contours of three
// records or fewer dropped) and, for the inside, reversed: the stored chain
// is what a recompute offsets again.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/vector_records.h"
#include "relief/core/relief_grid.h"
#include "relief/operations/generator_frame.h"
#include "relief/operations/operation_params.h"
#include "relief/operations/profile_tables.h"

constexpr const char* kContourReliefKeyword = "KONTUR";
constexpr TPropertyKind kKindContourRelief = -975;
// The thinned contours of a new operation and, while a computation runs,
// nothing else (the offset lines stay in memory).
constexpr const char* kContourReliefThinnedFile = "VekAR9.TMP";
// Offset rounding angles, degrees: sharp corners and round corners.
constexpr float kContourReliefSharpAngle = 170.0f;
constexpr float kContourReliefRoundAngle = 10.0f;
// The smallest distance step that is computed (mm); below it nothing is stamped.
constexpr double kContourReliefMinIncrement = 0.0001;
// Fewer bytes of contours than this: nothing is stamped.
constexpr int64_t kContourReliefMinStoreBytes = 40;
// Gaps along a row up to this many columns apart are filled.
constexpr int kContourReliefGapColumns = 3;

struct TContourReliefParams {
  std::string profileName;
  uint8_t sharpCorners = 1;
  uint8_t outerSide = 1;
  uint8_t mode = kDefaultCombineMode;
  float lowerLimit = 0;
};

// --- the record ------------------------------------------------------------------------------
void ReadContourReliefParams(int32_t n, TContourReliefParams& params);
// The line of the chain in vectorFile (which numbers it and turns a fresh
// "ROSICH.TMR" into its copy); false when it was not written.
bool WriteContourReliefParams(const std::string& vectorFile, const TContourReliefParams& params);

// --- entry and replay ------------------------------------------------------------------------
// The generator entry: mode 0 edits the operation in the vector store (the
// record only), any other value makes a new one (command 1803).
void GenerateContourRelief(uint8_t mode);
// The replay routine: the operation's chain in the vector store. A missing
// profile file: messages 1704 and 1809, the operation adds nothing.
void ReplayContourReliefOperation(int32_t n);

// --- the computation -------------------------------------------------------------------------
// The store's contours thinned, oriented by their nesting and, with outer
// 0, reversed; contours of three records or fewer are dropped.
void PrepareContourReliefContours(uint8_t outerSide);
// The relief of the store's (separate) contours into the work buffer,
// merged by mode; with display the offset lines and stamped cells are
// drawn. An offset failure or Esc is reported and nothing is merged.
void ComputeContourRelief(const std::string& profileName, uint8_t sharpCorners, bool display, float lowerLimit,
                          uint8_t mode);
// The cell value at distance d: round((h + lower) / Z unit), h the table
// height at trunc(d / step), the end height at and beyond the length.
int16_t ContourReliefHeightAt(const TProfileTable& table, double d, float lowerLimit, float zUnit);
// The distances the computation stamps: s/8, s/8 + s/2, ... up to the last
// not beyond length (none when the increment is below the minimum).
std::vector<double> ContourReliefDistances(double s, double length);

// --- stamping --------------------------------------------------------------------------------
// Every segment of the records (a type-10 record after a 10 or 11) stamped
// with height into the grid's rows (row by y).
void StampOffsetContourRecords(TReliefGrid& g, const std::vector<TVectorRecord>& records, int16_t height,
                               bool display);
// The cells of one segment: P snapped to the step grid (stamped itself when
// P is a contour start), then n + 1 points up to Q's grid point, n the
// larger count of steps between them.
void StampSegmentCells(TReliefGrid& g, const TVectorRecord& p, const TVectorRecord& q, int16_t height, bool display);
// The cell nearest to (x, y) takes height when that is greater than its value.
void StampReliefCell(TReliefGrid& g, double y, double x, int16_t height, bool display);

// --- the dialog --------------------------------------------------------------------------------
extern const TGeneratorKind ContourReliefKind;
extern const TGeneratorSteps<TContourReliefParams> ContourReliefSteps;
// Rows of the dialog (title message 2264, the mode rows from row 5, active 11, OK 12).
constexpr int kContourReliefProfileRow = 1;
constexpr int kContourReliefCornerRow = 2;
constexpr int kContourReliefSideRow = 3;
constexpr int kContourReliefLowerRow = 4;

// The surface rising to a crest curve ("SURFA3", kind -982): inside the
// marked closed contours every cell finds the nearest point G of the crest
// (a 3D polyline whose z is a height factor, 1 unless given a course), an
// edge point E and from them d1 (cell to edge) and d2 (edge to crest):
//   mode 1  E the contour crossing nearest to Q on the line through Q and G;
//           d1 = |QE|, d2 = |GE|;
//   mode 2  E the contour point nearest to Q; d1 = |QE|, d2 = |GQ| + d1;
//   mode 3  the mode-1 pair, or the mode-2 edge point with the crossing C
//           on the line through Q and E2 (G := C) when |GE1| >= |C E2|.
// An edge candidate counts only when no contour segment crosses the way
// from Q to it. With f = d1 / d2 the height is the standard profile
// (chamfer 1, cove 2, quadratic 4, cubic 5; height P, flat run Q) at
// f x its length, its end height for f >= 1, times G.z; d2 <= 0 gives 0.
// Each cell takes the larger of its value and round((height + lower) / Z
// unit); with a cell step n only every n-th column and the two at each
// span end are computed and the rows are gap-filled afterwards.
//
// Property line (numbers as operation_params.h writes them):
//   SURFA3 P Q reserved lower kind distanceMode mode "name" cellStep
// Without a line: 1 0 0 0 2 2 4 "" 1; a cell step of 0 reads 1.
// The crest is kept behind the contours after a second-part marker.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "model/relief_header.h"
#include "model/vector_records.h"
#include "relief/operations/generator_frame.h"

constexpr const char* kCrestSurfaceKeyword = "SURFA3";
constexpr const char* kCrestCurveFile = "VekAR3.TMP";
constexpr const char* kCrestNameWord = ".PLI";
constexpr uint8_t kCrestCellStepMax = 5;
constexpr int32_t kCrestRecordLimit = 100000;

struct TCrestSurfaceParams {
  float profileHeight = 1;  // P, mm
  float flatRun = 0;        // Q, mm (0 to 100)
  float reserved = 0;       // written back as read
  float lowerLimit = 0;     // mm
  uint8_t kind = 2;         // 1, 2, 4, 5
  uint8_t distanceMode = 2; // 1 to 3
  uint8_t mode = 4;
  std::string nameWord;
  uint8_t cellStep = 1;     // 1 to 5
};

// --- the record ------------------------------------------------------------------------------
void ReadCrestSurfaceParams(int32_t n, TCrestSurfaceParams& params);
bool WriteCrestSurfaceParams(const std::string& vectorFile, const TCrestSurfaceParams& params);

// --- the crest -------------------------------------------------------------------------------
// The marked records as the crest is kept: the first unchanged, the first
// repeated as a 3D point of z 1 when the second is no 3D point, every other
// record not a 3D point made one of z 1.
std::vector<TVectorRecord> MakeCrestCurve(const std::vector<TVectorRecord>& marked);
// The crest read for the computation: a line point z 1, a contour start
// the z of the record after it (1 when that is a line point).
std::vector<TVectorRecord> ReadCrestCurve(const std::string& name);

// --- the computation -------------------------------------------------------------------------
// What a cell at Q measures: d1 (to the edge), d2 (edge to crest) and the
// crest's height factor. The contours as loaded (starts of type 11).
// Indexed, the nearest crest and edge points come from nearest-segment
// scans over blocks of `cell` (points asked row by row share their work)
// and the crossings from segment grids of reaches from two cells up; not
// indexed, every record is walked; both give the same result.
struct TCrestDistances {
  double d1 = 0, d2 = 0, factor = 0;
};
TCrestDistances MeasureCrestCell(const std::vector<TVectorRecord>& contours, const std::vector<TVectorRecord>& crest,
                                 uint8_t distanceMode, double cell, double qx, double qy, bool indexed);
// The same for many points through one set of grids, as a computation asks
// them (each search starting near the level of the one before).
std::vector<TCrestDistances> MeasureCrestCells(const std::vector<TVectorRecord>& contours,
                                               const std::vector<TVectorRecord>& crest, uint8_t distanceMode,
                                               double cell, const std::vector<std::pair<double, double>>& points,
                                               bool indexed);
// The same for the cells of relief h, as the computation measures them:
// in distance mode 2 the nearest crest and edge points of a cell three
// cells or more from them from distance fields over the relief's cells
// (TNearestCells: within its tolerance of the walk's), of a cell nearer
// from the scans; modes 1 and 3, which follow the line to the nearest
// point, from the scans alone.
std::vector<TCrestDistances> MeasureCrestReliefCells(const std::vector<TVectorRecord>& contours,
                                                     const std::vector<TVectorRecord>& crest, uint8_t distanceMode,
                                                     const TReliefHeader& h,
                                                     const std::vector<std::pair<double, double>>& points);
// The contours of "VekAR1.TMP" and the crest of "VekAR3.TMP" into the work
// relief, closed with the mode. Esc: error 1, the relief unchanged.
void ComputeCrestSurfaceRelief(const TCrestSurfaceParams& p, bool showRows);

// --- entry and replay ------------------------------------------------------------------------
void GenerateCrestSurfaceRelief(uint8_t entry);
void EditCrestSurfaceOperation();
void ReplayCrestSurfaceOperation(int32_t n);

// Rows of the dialog (title message 3106; the mode rows from 8, active 14, OK 15).
constexpr int kCrestRowHeight = 1, kCrestRowFlat = 2, kCrestRowKind = 3, kCrestRowDistance = 4, kCrestRowLower = 5,
              kCrestRowCellStep = 6, kCrestRowZCourse = 7, kCrestModeRows = 8;
struct TCrestSurfaceDialog {
  TCrestSurfaceParams params;
  bool courseChanged = false;  // the crest's z course was given in the dialog
};
extern const TGeneratorKind CrestSurfaceKind;
extern const TGeneratorSteps<TCrestSurfaceDialog> CrestSurfaceSteps;

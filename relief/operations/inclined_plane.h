// The inclined plane ("SCHRÄG", kind -995): a sloping surface laid into the
// relief inside closed contours. The contours only bound the cells written;
// the heights come from the points.
//   three points  the plane z = a x + b y + c through P1, P2, P3;
//   four points   along each row the heights where the row line meets the
//                 lines of the sides P1-P2, P2-P4, P4-P3, P3-P1 (a side's
//                 whole line counts, also beyond its end points), joined
//                 linearly across the row and extrapolated past the outer
//                 ones: with the default corners a ruled surface.
// A point height below -9999 (stored -10000, shown "?") takes the relief's
// height at the point when the surface is computed. With the reference
// letter 'r' P1..P3 hold x and y relative to the lower-left corner of the
// contours' box, so the surface follows the contours when they move; P4 is
// always absolute, heights never relative. A point moved or typed while the
// letter is 'r' is stored relative to that corner too (the markers always
// show absolute places).
//
// Property line (numbers as operation_params.h writes them):
//   SCHRÄG x1 y1 z1 x2 y2 z2 x3 y3 z3 mode letter x4 y4 z4
// P4 all zero marks a three-point operation (a three-point operation is
// stored so). Reading: a missing line gives all points zero and mode 4; a
// missing number reads 0; a mode outside 0..255 reads 0 (copy); the letter
// is 'r' when the eleventh word starts with 'r', else 'a'.
//
// Failures: the store holding 3 records or fewer: the fixed text
// "Mindestvektorzahl in ArbD unterschritten"; points that give no plane (two
// within 0.001 mm, three on one line) or a four-point quadrilateral turned
// inside out: message 302. Either way nothing is combined and the error
// code ends 0; the operation is stored all the same.
#pragma once

#include <cstdint>
#include <vector>

#include "frame/point_records.h"
#include "model/vector_records.h"
#include "relief/operations/generator_frame.h"

constexpr const char* kInclinedPlaneKeyword = "SCHR\x8EG";
constexpr float kPlaneNoHeight = -10000.0f;        // stored for "no height"
constexpr float kPlaneHeightUnknownBelow = -9999.0f;  // below: the relief's height
constexpr char kPlaneAbsolute = 'a';
constexpr char kPlaneRelative = 'r';
constexpr int16_t kErrorPlaneFewRecords = 1103;
constexpr int16_t kErrorPlaneNoSurface = 1104;
constexpr int16_t kMsgPlaneNoSurface = 302;
constexpr const char* kPlaneFewRecordsText = "Mindestvektorzahl in ArbD unterschritten";

#pragma pack(push, 1)
struct TInclinedPlaneParams {
  TVectorRecord p[4];  // P1..P4: type 10, x, y, z (mm)
};
#pragma pack(pop)
static_assert(sizeof(TInclinedPlaneParams) == 52);

// --- the record ------------------------------------------------------------------------------
// Object n's line; letter is left as the caller set it when there is no line.
void ReadInclinedPlaneParams(int32_t n, TInclinedPlaneParams& params, uint8_t& mode, char& letter);
bool WriteInclinedPlaneParams(const std::string& vectorFile, const TInclinedPlaneParams& params, uint8_t mode,
                              char letter);
// P4 with x, y and z all exactly 0.
bool IsThreePointPlane(const TInclinedPlaneParams& params);

// --- entry and replay ------------------------------------------------------------------------
// new non-zero: a new operation from marked contours (command 1721 three
// points, 1777 four points); 0 edits the operation in the vector store
// (its mode from its P4).
void GenerateInclinedPlaneRelief(uint8_t entry, bool threePoints);
// The kind table's entry: a new operation's byte is 1 + the three-point flag.
void GenerateInclinedPlaneEntry(uint8_t entry);
void ReplayInclinedPlaneOperation(int32_t n);

// --- the computation -------------------------------------------------------------------------
// Into the current relief (the float relief in the float relief mode) by
// mode; show draws each span as it is written.
void ComputeInclinedPlane3Points(const TInclinedPlaneParams& params, uint8_t mode, char letter, bool show);
void ComputeInclinedPlane4Points(const TInclinedPlaneParams& params, uint8_t mode, char letter, bool show);

// The pieces, for tests.
// The points as computed: 'r' adds the box's lower-left corner to P1..P3,
// heights below -9999 take the relief's height (first `points` points).
void PrepareInclinedPlanePoints(TInclinedPlaneParams& params, char letter, const TExtentsPair& box, int points);
// The plane through P1..P3 measured across box; false when they give none.
bool PlaneThroughThreePoints(const TInclinedPlaneParams& params, const TExtentsPair& box, double& a, double& b,
                             double& c);
// The four-point refusal: P1.x >= P2.x, P3.x < P4.x and P4.y < P1.y together.
bool FourPointCornersTurned(const TInclinedPlaneParams& params);
// One side's point on the row line y: (x, z), sorted by x.
struct TPlaneSidePoint {
  double x, z;
};
// The points of the sides on row y of a span of extent width (none when it
// has no extent), sorted by x (equal x: the later side first).
std::vector<TPlaneSidePoint> FourPointSidePoints(const TInclinedPlaneParams& params, double y, double width);
// The height at x from the sorted points (interpolated, or extrapolated
// beyond the outer ones).
double FourPointHeightAt(const std::vector<TPlaneSidePoint>& points, double x);

// The dialog's rows: points 1..8 (P and Z of P1..P4), letter 9, points 10,
// the mode rows from 11, active 18, OK 19.
constexpr int kPlaneLetterRow = 9;
constexpr int kPlanePointsRow = 10;
constexpr int kPlaneModeRows = 11;
const TGeneratorKind& InclinedPlaneKind(bool threePoints);

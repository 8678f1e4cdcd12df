// The ball surface ("BALLFL", kind -968): a dome raised inside closed
// contours, a cap of an ellipsoid faded in from the contours by an edge
// profile.
//
// The ellipsoid has semi-axes R_X, R_Y, R_Y (x, y, z); its centre lies
// R_Y - h below the base plane under (centre x, centre y), so its top is at
// height h. Its cut with the base plane is the base ellipse with semi-axes
// A = B R_X / R_Y in x and B = sqrt(R_Y^2 - (R_Y - h)^2) in y. A new
// operation fits the smallest ellipse of the contours' box aspect around
// the contour points and takes R_Y = (B^2 + h^2) / 2h, R_X = R_Y A / B.
//
// A cell at (x, y) inside the contours gets round((p z + base) / Z unit),
// the higher value where it already holds one:
//   z  the cap height sqrt(R_Y^2 - ((x - cx) R_Y / R_X)^2 - (y - cy)^2) -
//      (R_Y - h), 0 outside the base ellipse;
//   p  the edge profile (a shape code of profile_shapes.h with P 1, Q 0,
//      its length times the edge width) at the cell's distance from the
//      nearest contour segment: the end height at and past its length.
// Even columns of a span and the two cells at either end are computed, the
// others filled along the row from their neighbours.
//
// Property line (numbers as operation_params.h writes them):
//   BALLFL height profile spare edgewidth base cx cy rx ry mode
// Without a line: height 1, profile 2, spare 1, edge width 1, base 0, the
// rest 0, mode 4; a byte outside 0..255 reads 0.
//
// Remembered values: parameter block 62 (15 bytes: height, edge width, base
// as floats, profile code, spare, mode). A block never written (all zeros)
// gives the defaults above, and a height below 0.01 there counts as 1: the
// radii divide by it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frame/point_records.h"
#include "model/vector_records.h"
#include "paths/segment_grid.h"
#include "relief/operations/generator_frame.h"
#include "relief/operations/profile_tables.h"

constexpr const char* kBallSurfaceKeyword = "BALLFL";
constexpr int16_t kBallParamBlock = 62;
constexpr float kBallSmallest = 0.001f;       // height or radius below it: nothing computed
constexpr float kBallHeightLeast = 0.01f;     // heights are kept at or above it
constexpr float kBallHeightMost = 1000.0f;
constexpr float kBallRadiusLeast = 0.01f, kBallRadiusMost = 10000.0f;

struct TBallSurfaceParams {
  float height = 1;
  uint8_t profileCode = 2;
  uint8_t spare = 1;
  float edgeWidth = 1;
  float base = 0;
  float centreX = 0, centreY = 0;
  float radiusX = 0, radiusY = 0;
  uint8_t mode = 4;
};

#pragma pack(push, 1)
struct TBallParamBlock {
  float height, edgeWidth, base;
  uint8_t profileCode, spare, mode;
};
#pragma pack(pop)
static_assert(sizeof(TBallParamBlock) == 15);

// --- the record and the block ------------------------------------------------------------------
void ReadBallSurfaceParams(int32_t n, TBallSurfaceParams& params);
bool WriteBallSurfaceParams(const std::string& vectorFile, const TBallSurfaceParams& params);
// Height, base, profile code, spare and mode from block 62 (the edge width
// is the caller's); the defaults for a block never written.
void TakeBallParamBlock(TBallSurfaceParams& params);
void StoreBallParamBlock(const TBallSurfaceParams& params);

// --- geometry ------------------------------------------------------------------------------------
// r <= 1: 0.2; <= 2: 0.3; <= 5: 0.5; <= 10: 0.8; <= 20: 1.3; <= 50: 2; else 3.
float DefaultBallEdgeWidth(float r);
// Centre and semi-axes (a in x, b in y) of the smallest ellipse of the
// box's aspect centred on the box that holds every type-10 and type-12
// point, from 30 chords of the quarter ellipse.
void FitBallBaseEllipse(const std::vector<TVectorRecord>& records, int32_t count, const TExtentsPair& box,
                        float& centreX, float& centreY, float& a, float& b);
// R_Y and R_X of a dome of height h over the base ellipse (a, b).
void BallRadiiFromBase(float a, float b, float h, float& radiusX, float& radiusY);
// The cap height at (x, y), 0 outside the base ellipse.
double BallCapHeight(const TBallSurfaceParams& p, double x, double y);

// --- entry and replay ------------------------------------------------------------------------------
// The edge distance of the ball surface: the least over the contour
// segments a -> b of |cross| / |b - a| where the foot of the perpendicular
// lies on the segment, else |q - b|; reach when none is nearer. Cells are
// grouped in square blocks of the world (block x block, from corner): a
// block finds once which segments can be the nearest of any of its points
// and whether every point lies at least `length` from the edge; such
// points get reach (the profile's end height follows either way). Other
// points get exactly the least of the same expressions. Queries come block
// row by block row (a new block row forgets the last).
class TBallEdgeDistances {
 public:
  TBallEdgeDistances(std::vector<TGridSegment> segments, double reach, double length, double cornerX,
                     double cornerY, double block);
  double Distance(double x, double y);

 private:
  struct TBlock {
    bool ready = false, deep = false;
    std::vector<int32_t> near;
  };
  TSegmentGrid grid_;
  double reach_, length_, cornerX_, cornerY_, block_, radius_;
  int64_t blockRow_ = INT64_MIN;
  std::vector<TBlock> blocks_;  // of the block row, by block column
  const TBlock& BlockAt(int64_t column, int64_t row);
  double Least(const std::vector<int32_t>& segments, double x, double y) const;
};

void GenerateBallSurfaceRelief(uint8_t entry);
void ReplayBallSurfaceOperation(int32_t n);

// --- the computation ---------------------------------------------------------------------------------
// The dome inside the contours of the vector store into the 16-bit relief
// by mode (through the 16-bit work buffer also in the float relief mode);
// show draws each span.
void ComputeBallSurfaceRelief(const TBallSurfaceParams& params, uint8_t mode, bool show);

// Rows of the dialog (title message 3108, the mode rows from row 8, active 14, OK 15).
constexpr int kBallHeightRow = 1, kBallProfileRow = 2, kBallEdgeRow = 3, kBallBaseRow = 4, kBallCentreRow = 5,
              kBallRadiusXRow = 6, kBallRadiusYRow = 7, kBallModeRows = 8;
extern const TGeneratorKind BallSurfaceKind;
// The popup as the dialog shows it for these values.
void BuildBallSurfacePopup(const TBallSurfaceParams& params, bool editing, TPopupList& list);
// The next edge profile code of row 2 (3 and 6 stay).
uint8_t NextBallProfileCode(uint8_t code);

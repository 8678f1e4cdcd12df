// The 3D surface effect (kind "FLAE3D"): a turned 3D object rendered into
// the relief as a height field. Form 0 extrudes the marked contours into
// walls of height H, form 1 adds the contours as a base face, form 2 takes
// the piece of the current relief inside the (closed) contours as a
// surface whose heights are multiplied by H. The object is turned about
// its centre by angle A in the XY plane and then by angle B in the YZ
// plane, optionally levelled so that its reference plane lies flat again,
// raised by the lower limit, scan-converted face by face with linearly
// interpolated heights (a cell keeps the highest face) and merged into the
// current relief by the operation's mode. A 16-bit computation: in float
// mode the work buffer's close converts it.
//
// The solid: vector records. A face is a run that begins with a type-11
// record and goes on with type-10 or type-12 records; type 27 marks a
// reference point. A wall quad of the segment P..Q is type 11 at (P, 0),
// then type 12 at (P, 0), (Q, 0), (Q, H), (P, H), (P, 0). The three
// reference points lie on the plane z = H over the solid's box: (x0, y1),
// (x1, y1), ((x0 + x1) / 2, y0). The contour forms turn with the invert
// flag: every z becomes the depth below the highest point, so wall tops
// come out at 0 and wall feet (and the base face) at H.
//
// Form 2 works cell by cell: each cell of the relief gives a quad to the
// cells right of and below it (the corners' heights, a corner outside the
// contours at the lowest height inside them; no quad when all four are
// outside), each quad turned, levelled and scan-converted alone.
//
// Property line "FLAE3D": Z scale, lower limit, mode, H, angle A, angle B,
// form, level flag (texture_operation_params.h).
#pragma once

#include <cstdint>
#include <vector>

#include "frame/point_records.h"
#include "model/vector_records.h"
#include "relief/core/relief_grid.h"
#include "relief/operations/generator_frame.h"
#include "relief/operations/texture_operation_params.h"

constexpr int16_t kMsgSurfaceEffectTitle = 2366;
constexpr int16_t kMsgSurfacePosition = 3392;
constexpr int16_t kMsgSurfaceHeight = 3393;
constexpr int16_t kMsgSurfaceAngleA = 3394;
constexpr int16_t kMsgSurfaceAngleB = 3395;
constexpr int16_t kMsgSurfaceWalls = 3396;
constexpr int16_t kMsgSurfaceNotLevelled = 3397;
constexpr int16_t kMsgSurfaceLevelled = 3398;
constexpr int16_t kMsgSurfaceForm = 3399;
constexpr int16_t kMsgSurfaceLevel = 3400;
constexpr int16_t kMsgSurfaceWallsWithBase = 9517;
constexpr int16_t kMsgSurfaceRelief = 697;
constexpr int16_t kMsgSurfaceScale = 712;
constexpr int16_t kMsgSurfaceLowerLimit = 1969;

constexpr int16_t kSurfaceFormWalls = 0;
constexpr int16_t kSurfaceFormWallsWithBase = 1;
constexpr int16_t kSurfaceFormRelief = 2;

// The crossings one scan line may have with one face.
constexpr int32_t kSolidCrossingEntries = 1001;
// A box extent below this (mm) in x or y is widened by half of it on each side.
constexpr float kSolidMinimumExtent = 1.0f;

#pragma pack(push, 1)
struct TZCrossingEntry {
  uint8_t available;  // 1 available, 0 already paired
  float x;
  float z;
};
#pragma pack(pop)
static_assert(sizeof(TZCrossingEntry) == 9);

// The dialog's rows: form, position, level, Z scale, lower limit, the mode
// rows from 6, the active row 12 and the OK row 13.
constexpr int kSurfaceFormRow = 1, kSurfacePositionRow = 2, kSurfaceLevelRow = 3, kSurfaceScaleRow = 4,
              kSurfaceLowerRow = 5, kSurfaceModeRows = 6;

// The dialog's record: the parameters and whether every marked contour is
// closed (only then may the form change).
struct TSurfaceEffectDialog {
  TSurfaceEffectParams params;
  bool allClosed = true;
};

extern const TGeneratorKind SurfaceEffectKind;
extern const TGeneratorSteps<TSurfaceEffectDialog> SurfaceEffectSteps;

// The entry: non-zero makes a new effect, 0 edits the one in the store.
void GenerateSurfaceEffectRelief(uint8_t flag);
void ReplaySurfaceEffect(int32_t n);
// The parameters a new effect starts with.
TSurfaceEffectParams SurfaceEffectDialogDefaults();

// --- the solid -----------------------------------------------------------------------------------
using TSolid = std::vector<TVectorRecord>;
// Only the line points stay, each run after its contour start (type 11,
// z 0); returns the new count.
int32_t CompactContourRecords(TVectorRecord* records, int32_t n);
void AppendSolidRecord(TSolid& solid, uint8_t type, float x, float y, float z);
// One wall quad per segment of the compacted contours.
void BuildWallQuads(const TVectorRecord* contours, int32_t n, float height, TSolid& solid);
// The box of the solid's points (x, y widened where below 1 mm) and its centre.
void ComputeSolidBox(const TSolid& solid, TExtentsPair& box, TVectorRecord& centre);
void AppendReferencePoints(TSolid& solid, const TExtentsPair& box, float height);
// The turn by A (XY) and B (YZ), in radians, about the centre.
struct TSolidTurn {
  TVectorRecord centre{};
  double cosA = 1, sinA = 0, cosB = 1, sinB = 0;
  bool turns = false;
};
TSolidTurn MakeSolidTurn(const TVectorRecord& centre, double angleA, double angleB);
void TurnPoint(const TSolidTurn& turn, float& x, float& y, float& z);
void TurnRecord(const TSolidTurn& turn, TVectorRecord& r);
// Every record turned (type-11 records from z 0); with invert every z
// becomes the largest z of the records other than type 11 less the z.
void RotateSolid(TVectorRecord* records, size_t n, const TSolidTurn& turn, bool invert);
// The three reference points taken off the end.
void PopReferencePoints(TSolid& solid, TVectorRecord (&reference)[3]);
// The plane z = b x + c y + d through the three points; false when they
// give none (two coincide, all on a line, or the plane stands upright).
bool ReferencePlane(const TVectorRecord (&reference)[3], double& b, double& c, double& d);
// Every record's z less the plane's value at its place; false (nothing
// changed) when the points give no plane.
bool LevelByReferencePlane(TVectorRecord* records, size_t n, const TVectorRecord (&reference)[3]);

// --- scan conversion -------------------------------------------------------------------------------
// The crossings of the line y = c with the face's segments (each record
// after the first ends one), x and z interpolated; a line through a vertex
// or with an odd count moves down by shift and is tried again, 11 tries in
// all. The count; 0 when none or beyond the entries.
int32_t ListRowCrossingsWithZ(const TVectorRecord* face, int32_t n, TZCrossingEntry* entries, float y, float shift);
// From the left crossing's column to the right one's, clipped to the row,
// z / Z unit linearly between them, rounded; a cell takes it when higher.
// A span of one column takes the higher end. The columns written, or
// {1, 0} when none.
void FillSpanWithSlope(int16_t* row, const TReliefHeader& h, float leftX, float leftZ, float rightX, float rightZ,
                       int& first, int& last);
// One face into the work grid (rows in position order); false after Esc
// (ErrorCode 1).
bool RasterizeSolidFace(TReliefGrid& g, const TVectorRecord* face, int32_t n, bool echo);
// z := lower limit + Z scale x z, then every face of more than 3 records.
void RasterizeSolid(TReliefGrid& g, TSolid& solid, float lowerLimit, float zScale, bool echo);

// --- the relief form ---------------------------------------------------------------------------------
// One relief cell as a corner of the quads: its place and height (mm,
// missingZ outside the contours) times H, turned, levelled and raised by
// the lower limit; present when the cell lies inside.
struct TSurfaceCorner {
  TVectorRecord point{};
  bool present = false;
};
struct TSurfaceCornerTurn {
  TSolidTurn turn;
  float height = 1, lowerLimit = 0;
  bool levels = false;
  double b = 0, c = 0, d = 0;  // the reference plane z = b x + c y + d
};
// The corners of position row k (rows in position order, cells below
// -32766 outside) from column firstColumn on, as many as the row holds.
void TurnSurfaceCornerRow(const TReliefGrid& relief, int k, int firstColumn, float missingZ,
                          const TSurfaceCornerTurn& t, std::vector<TSurfaceCorner>& row);
// The quad between the corner rows above and below, columns i - 1 and i:
// upper left (type 27), upper right, lower right, lower left, upper left.
// False when all four corners lie outside.
bool BuildCellQuad(const TSurfaceCorner* upper, const TSurfaceCorner* lower, size_t i, TVectorRecord (&quad)[5]);

// --- the computations ----------------------------------------------------------------------------------
// Angles in degrees.
void ComputeExtrudedEffect(std::vector<TVectorRecord>& records, int32_t n, bool baseFace, bool level, uint8_t mode,
                           bool echo, float lowerLimit, float zScale, float angleB, float angleA, float height);
void ComputeReliefSurfaceEffect(std::vector<TVectorRecord>& records, int32_t n, bool level, uint8_t mode, bool echo,
                                float lowerLimit, float angleB, float angleA, float height);
// The store's records with pen-up marks as contour starts, by form.
void ComputeSurfaceEffect(int16_t form, int16_t level, uint8_t mode, bool echo, float lowerLimit, float zScale,
                          float angleB, float angleA, float height);

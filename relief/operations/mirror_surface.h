// The mirror surface in closed contours ("SURFA2", kind -985, command 1735):
// every scan line across the area gets a profile rising from both ends of
// each span to an apex, so rows give a ridge along Y, columns one along X,
// and both together (their geometric mean) a dome that follows the contour.
//
// The cross-section is the standard shape (profile_shapes.h) of the kind
// (2 radius, 4 parabolic, 5 cubic) with height P and flat run Q, written to
// "VekAR2.TMP" and loaded as a profile table of length L. For a point at
// distance v from the first end of a span of length 2h and u from the
// other, with apex a (-0.99..0.99) and tilt t (0..2):
//   o = h (1 + a), m = h (1 - a);  w = v / o when v <= o, else u / m;
//   A = t - (t - 1) v / h   (t at the first end, 2 - t at the other);
//   z = A x end height when w >= 1, else A x heights[trunc(L w / step)].
// Row pass (rows from the box's top down; spans from the crossings, largest
// x first): cell := max(cell, round((z + lower) / Z unit)). Column pass
// (columns from the box's right edge leftwards): direction 2 the maximum
// again; direction 0 a cell of 0 or more becomes round(sqrt(round(E) x
// cell)), E = (z + lower) / Z unit; cells without height stay. Esc: error 1,
// nothing merged.
//
// Property line (numbers with at most three decimals):
//   SURFA2 P Q apexX apexY tiltX tiltY lower kind direction mode
// Without a line: P 1, Q 0.1, apex 0 0, tilt 1 1, lower 0, kind 2,
// direction 0, mode 4. Kind, direction and mode are read as numbers and
// rounded; outside 0..255 kind and direction read 0, mode 4.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/vector_records.h"
#include "relief/core/relief_grid.h"
#include "relief/operations/generator_frame.h"
#include "relief/operations/profile_tables.h"

constexpr const char* kMirrorSurfaceKeyword = "SURFA2";

enum TMirrorDirection : uint8_t { kMirrorBoth = 0, kMirrorRows = 1, kMirrorColumns = 2 };

struct TMirrorSurfaceParams {
  float height = 1;    // P, mm
  float flatRun = 0;   // Q, mm
  float apexX = 0, apexY = 0;   // -0.99..0.99 of the half span
  float tiltX = 1, tiltY = 1;   // 0..2
  float lowerLimit = 0;         // mm, not negative
  uint8_t kind = 2;
  uint8_t direction = kMirrorBoth;
  uint8_t mode = 4;
};

constexpr float kMirrorApexLimit = 0.99f;

// --- the record ------------------------------------------------------------------------------
void ReadMirrorSurfaceParams(int32_t n, TMirrorSurfaceParams& params);
bool WriteMirrorSurfaceParams(const std::string& vectorFile, const TMirrorSurfaceParams& params);

// --- the computation -------------------------------------------------------------------------
// The profile value of a point v from the first end and u from the second
// end of a span of half length h (see above).
float MirrorProfileValue(const TProfileTable& profile, double v, double u, double h, float apex, float tilt);
// The passes into an open 16-bit work buffer (or float rows) over records 0 .. count - 1
// (box their box). show: spans and cells drawn. ErrorCode 1 on Esc, 1101
// for too many crossings on a line.
void FillMirrorSurfaceIntoWork(uint8_t direction, bool show, TReliefGrid& g, const TProfileTable& profile,
                               float tiltY, float tiltX, float apexY, float apexX, float lowerLimit,
                               const std::vector<TVectorRecord>& records, int32_t count, const TExtentsPair& box);
// The whole operation on the contours of the vector store and the current
// relief: the profile written and loaded, the passes, the merge by mode.
void ComputeMirrorSurface(const TMirrorSurfaceParams& p, bool show);
// The same on the float work relief "SRELAR0.TMR" (a float relief takes
// it): the values in mm, never rounded (a cell of 0 or more becomes the
// geometric mean in mm), the same cross-section; nothing committed on Esc
// or an error.
void ComputeFloatMirrorSurface(const TMirrorSurfaceParams& p, bool show);

// --- entry and replay ------------------------------------------------------------------------
void GenerateMirrorSurfaceRelief(uint8_t entry);
void ReplayMirrorSurfaceOperation(int32_t n);

// Rows of the dialog (title message 702; mode rows from 10 without scale,
// clearing and invert; active 16, OK 17).
constexpr int kMirrorHeightRow = 1, kMirrorFlatRow = 2, kMirrorKindRow = 3, kMirrorApexXRow = 4,
              kMirrorApexYRow = 5, kMirrorTiltXRow = 6, kMirrorTiltYRow = 7, kMirrorDirectionRow = 8,
              kMirrorLowerRow = 9, kMirrorModeRows = 10, kMirrorActiveRow = 16, kMirrorOkRow = 17;
struct TMirrorSurfaceDialog {
  TMirrorSurfaceParams params;
  TExtentsPair box{};  // of the store's records: where the apex marker stands
};
extern const TGeneratorKind MirrorSurfaceKind;
extern const TGeneratorSteps<TMirrorSurfaceDialog> MirrorSurfaceSteps;
// The kind cycle of the dialog: 2 -> 4 -> 5 -> 2; any other stored kind
// (0, flat) moves on to 2.
uint8_t NextMirrorKind(uint8_t kind);

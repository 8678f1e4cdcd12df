// The scattered shapes texture (relief command 1801, kind "STREUF" -957):
// small raised caps, round, elliptic or elliptic at a random angle, placed
// on a loose grid inside the marked closed contours with random offsets,
// sizes and heights, and merged into the current relief by a combination
// mode. An operation of the relief list: its line
//   STREUF min max extent density lowerLimit kind mode
// (three decimals; without a line the defaults below), its relief copy
// "RO<n>.TMR", and the shape list placed when it was made behind its
// contours (a second-part marker, AppendVectorFileAsContour), so that a
// recompute stamps the very caps again instead of drawing new ones. An
// edit that changes how the caps are placed (heights, extent, density,
// kind) places them anew; the mode and the active switch keep them. Older
// list files hold the caps' contours and shape list as plain contours
// without a number: they load as before and the recompute passes them over.
//
// The shape list "VekAR3.TMP": three 13-byte records per shape,
//   type 11  centre x, centre y, 0
//   type 10  centre x, centre y, height h (mm)
//   type 18  semi-axis a, semi-axis b, angle t (radians)
// Placement: scan lines from the box top - E/2 down to the box bottom +
// E/2, E x density / 10 apart (crossings retried E/20 lower); along each
// span from its left end + E/2 while below its right end - E/2, E x
// density / 20 apart; per place the draws dx, dy, h, a (and b, t by kind),
// kept when h > 0 and a > 0.01.
// A cap is the part above 0 of a sphere of radius b, its centre b - h
// below the plane, stretched along the direction t by a / b; the height is
// first cut to a - 0.0002 and b - 0.0002 when it comes within 0.0001 of
// them. Caps merge by their maximum; the combination's safety copy becomes
// the operation's copy.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/vector_records.h"
#include "relief/core/relief_grid.h"
#include "relief/operations/generator_frame.h"

constexpr const char* kShapeListName = "VekAR3.TMP";
constexpr int16_t kKindScatteredCaps = -957;  // "STREUF"
constexpr int16_t kMsgCapsTitle = 8880;      // "Ellipsen Punkte"
constexpr int16_t kMsgCapsExtent = 8881;     // the extent's prompt
constexpr int kShapeListBlockRecords = 5000;

// The shape kinds of the dialog's row 6.
constexpr int16_t kCapsRound = 0, kCapsElliptic = 1, kCapsTurned = 2;

struct TScatteredCapsParams {
  float minHeight = 0.1f;
  float maxHeight = 0.2f;
  float extent = 1;   // E
  float density = 3;  // spacing factor
  float lowerLimit = 0;  // shown and edited; the caps do not use it
  int16_t kind = kCapsTurned;
  uint8_t mode = kRelAdd;  // combination mode, bit 7 inactive
};
// The line of the operation in vectorFile (the vector store); false when it
// was not written.
bool WriteScatteredCapsParams(const std::string& vectorFile, const TScatteredCapsParams& p);
// Object n's line; the defaults where it has none.
void ReadScatteredCapsParams(int32_t n, TScatteredCapsParams& p);

// The rows: Min 1, Max 2, extent 3, density 4, lower limit 5, kind 6, mode
// rows from 7, active 13, OK 14.
constexpr int kCapsMinRow = 1, kCapsMaxRow = 2, kCapsExtentRow = 3, kCapsDensityRow = 4, kCapsLowerRow = 5,
              kCapsKindRow = 6, kCapsModeRows = 7;
extern const TGeneratorKind ScatteredCapsKind;
extern const TGeneratorSteps<TScatteredCapsParams> ScatteredCapsSteps;

// Non-zero makes a new operation (the relief command loop), 0 edits the one
// in the vector store with its contours alone (EditScatteredCapsOperation).
void GenerateScatteredShapesRelief(uint8_t flag = 1);
// The store's object with its shape list behind the contours: the list
// split off into "VekAR3.TMP", then the edit.
void EditScatteredCapsOperation();
// Stamps the shape list stored with operation n, split off the operation
// the recompute handed (PutReplayedOperationIntoStore; none: nothing raised).
void ReplayScatteredCapsOperation(int32_t n);
// "Rund", "Ellipse" or "gedreht".
const char* GetShapeKindName(int16_t kind);
// The store's contours: the shape list written anew. False (nothing
// written) for an extent or density that gives no step.
bool PlaceScatteredShapes(const TScatteredCapsParams& p);
// The shape list stamped into a work buffer and merged by mode; the
// combination's safety copy stays for the operation's record.
void StampScatteredShapes(uint8_t mode, bool echo);
// One cap into the open work buffer g (its current row follows).
void StampEllipticCap(TReliefGrid& g, int& rowIndex, float cx, float cy, bool echo, float t, float b, float a,
                      float h);
// (dx, dy) turned by -t about the origin.
void RotateOffsetByAngle(double dx, double dy, double t, double& u, double& v);

// Relief-following paths with a tilted tool, for machines with two rotary
// axes: every point of a flat path file gets the relief's depth under it,
// the path's own engraving depth is added along the tool axis, and the tool
// axis is tilted after the local slope of the relief. An angle record
// (type 131: x = aA, the tilt about X; y = aB, the tilt about Y; z 0;
// radians) goes before every point record written, contour starts included.
// Each contour is entered and left along the tilted axis.
//
// Settings from TProjectionParams (block 5): StepX, StepY (the path steps),
// the angle limits, offsets and dead band (radians), AxisOffsetSwitch
// (1: the engraving depth along the tilted axis, else straight down).
//
// The contact at (x, y), inside the relief's box:
//   depth  SampleReliefDepth (the one depth sampler; 0 outside the box);
//   aB     arctan(Z unit x (hl - hr) / (xr - xl)) + offset B, limited
//          (upper limit first), where hl, hr are samples at x -+ 3 sx,
//          sx = max(StepX / 2, the grid's X step), kept inside the box;
//   aA     the same along Y;
//   the dead band b holds an angle at the last queued one until the new
//   value has moved more than b away, then follows at distance b.
// Slope samples by filter kind: 0 the cells as they are; 1 and 2 the cells
// first smoothed along X over 5 (0.213 0.7 1 0.7 0.213, / 1.913) or 7 taps
// (0.123 0.443 0.815 1 0.815 0.443 0.123, / 2.381), indexes held to the
// row. The sums are not normalised: a plane of slope s reads as s x 2.826 /
// 1.913 with kind 1. A tap without height takes the lowest valid tap of its
// window; a cell without height stays without; a sample with no valid
// corner leaves that angle as it was. Outside the box: depth 0, angles kept.
//
// Approach point: (x + r sin aB, y + r sin aA, depth - r cos aB cos aA),
// r the approach tool radius. Engraving point: (x - e sin aB, y - e sin aA,
// depth + e cos aB cos aA) along the axis, else (x, y, depth + e).
//
// The records (see the .cpp for the run of queued points): 10 takes the
// current engraving depth and goes on as 12; the first point of a contour
// writes the entry (a move above the approach point, the approach point,
// the contact); segments are cut by the path steps and points on a stretch
// of unchanged depth and angles are dropped but for the last; 11 and 9
// close the contour (approach point above the last contact, then a move
// there); 155 gets the path kind 33; 156 sets the engraving depth; arcs,
// curves and arcs about a centre are followed as the points along them
// (line points after a line point, 3D points at its depth after a 3D
// point); every other record is written unchanged after the run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frame/projection_params.h"
#include "model/vector_records.h"
#include "relief/core/relief_grid.h"

constexpr uint8_t kRecTiltAngles = kRecAngles;  // 131: x aA, y aB, z 0
constexpr int32_t kTiltReadBlock = 5000;        // input records per Esc poll
constexpr int32_t kTiltWriteBlock = 5000;       // records of the output buffer
constexpr int32_t kTiltRunLength = 1000;        // queued points of one run
constexpr int32_t kTiltMostPieces = 1 << 20;    // a hostile step cannot run away
constexpr int32_t kEvenTiltLeastBytes = 79;     // shorter files hold no contour
constexpr float kEvenTiltLeastLimit = 0.05f;    // both limits below: nothing to even
constexpr float kTiltedPathKind = 33.0f;        // x of type 155

// The status of FollowReliefWithTiltedTool.
constexpr int16_t kTiltDone = 0;
constexpr int16_t kTiltAborted = 4;       // Esc between blocks
constexpr int16_t kTiltAlreadyTilted = 5;  // the input holds angle records
constexpr int16_t kTiltNotRead = 6;       // the relief (message 42) or a file could not be read

constexpr int16_t kMsgAlreadyTilted = 9606;
constexpr int16_t kMsgUseUntiltedPath = 2956;

// The slope filter kinds.
constexpr int kTiltFilterPlain = 0;
constexpr int kTiltFilterFiveTaps = 1;
constexpr int kTiltFilterSevenTaps = 2;

// Appends the tilted path of inName to outName (which must exist) over the
// 16-bit relief reliefName. toolRadius is the approach radius,
// engravingDepth the depth of line points until a type-156 record sets
// another. On a status above 0 the output is emptied.
void FollowReliefWithTiltedTool(const std::string& inName, const std::string& outName,
                                const std::string& reliefName, const TProjectionParams& params, float toolRadius,
                                float engravingDepth, int filterKind, int16_t& status);

// The same over a relief and records in memory, without drawing, messages
// or Esc: the status (kTiltAlreadyTilted and kTiltNotRead leave out
// empty). The relief's rows are in file order (row 0 the highest y).
int16_t FollowRecordsWithTiltedTool(const TReliefGrid& grid, bool zeroFlag, const std::vector<TVectorRecord>& in,
                                    const TProjectionParams& params, float toolRadius, float engravingDepth,
                                    int filterKind, std::vector<TVectorRecord>& out);
// At least 2 rows and 2 columns, every row whole, positive finite steps.
bool TiltReliefUsable(const TReliefGrid& grid);

// The post-pass: a contour (from a type-11 record up to two records before
// the next one; records after the last type 11 stay) whose XY extent is at
// most maxSize in X and Y and whose aA and aB each spread at most
// maxTiltDegrees gets the middle of both ranges in every angle record.
// Nothing for files under 79 bytes or when both limits are below 0.05.
void EvenOutContourTilts(const std::string& fileName, float maxSize, float maxTiltDegrees);
// The same on records in memory; true when a record changed.
bool EvenOutContourTiltRecords(TVectorRecord* records, int32_t count, float maxSize, float maxTiltDegrees);

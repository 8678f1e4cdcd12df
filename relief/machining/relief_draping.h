// Draping a flat pattern over the relief: every draw of the pattern is
// walked at short intervals, the relief depth under the path is sampled,
// samples the surface does not need within the tolerance are dropped, and
// the result is written as moves (type 11, z 0) and 3D points (type 12,
// z = depth - allowance). Depths are positive downwards: from the relief's
// highest point, or from the zero plane when ClearingZeroPlaneFlag is set.
//
// Sampling at (x, y): bilinear between the four cells around the point
// (row 0 of the file is the highest y). A point outside the relief has depth
// 0. A corner without height takes the lowest valid height of the four
// corners; with no valid corner the depth is 0, so that a hole in the relief
// never sends the tool below the relief's lowest height.
//
// The last tool drapes with a clearance (TDrapeClearance): the relief the
// tool must keep off and the tool's shape. The compensated relief is exact
// only at its nodes; read bilinear between them it dips next to a wall that
// rises within one cell, and would put the tool's side into the wall. Each
// sample is therefore raised, where needed, to the lowest tip height at
// which the tool's lower surface (ToolProfileHeight at the exact distance)
// clears every cell of the relief within its reach, each cell taken as its
// node, as the compensation takes it, and the tip the relief itself read
// bilinear (a smoothed compensated relief may lie below both).
#pragma once

#include <cstdint>
#include <string>

#include "model/relief_header.h"
#include "model/vector_records.h"
#include "relief/machining/tool_compensation.h"

// Set by the relief milling before each run from the relief Z-zero flag:
// depths count from the zero plane instead of the relief's highest point.
extern bool ClearingZeroPlaneFlag;

// What the tool must clear besides the relief it is draped on: the relief
// (uncompensated, on the same grid, of either cell kind) and the tool.
struct TDrapeClearance {
  std::string reliefName;
  TToolShape tool;
};

// Runs the float form for a header of cell format 10, else the 16-bit form.
// largestDepth is raised to the deepest depth sampled. A negative allowance
// counts as 0 and the path is not drawn; otherwise it is drawn while it is
// draped. Esc sets the relief error word (QuietFileError) to 1; a relief
// that cannot be loaded writes nothing. With a clearance, every sample keeps
// the tool off its relief (see above); a clearance relief that cannot be
// loaded or lies on another grid writes nothing (QuietFileError 1011).
void DrapePatternOnRelief(const std::string& patternName, const std::string& drapedName,
                          const std::string& reliefName, float tolerance, float& largestDepth, float samplingReference,
                          float allowance, const TReliefHeader& header, const TDrapeClearance* clearance = nullptr);
void DrapePatternOnFloatRelief(const std::string& patternName, const std::string& drapedName,
                               const std::string& reliefName, float tolerance, float& largestDepth,
                               float samplingReference, float allowance, const TReliefHeader& header,
                               const TDrapeClearance* clearance = nullptr);
void DrapePatternOnRelief16(const std::string& patternName, const std::string& drapedName,
                            const std::string& reliefName, float tolerance, float& largestDepth,
                            float samplingReference, float allowance, const TReliefHeader& header,
                            const TDrapeClearance* clearance = nullptr);

// --- point thinning ---------------------------------------------------------------------------
// The run of up to 11 samples that the thinning compares against a line.
struct TThinningRun {
  TVectorRecord points[11]{};
  int count = 0;
};
void StartThinningRun(TThinningRun& run, float x, float y, float z);
// True when a point must be written; it is then returned in x, y, z.
// Intermediate samples within tolerance t of the 3D line through their
// neighbours are dropped; runs longer than 5 and 9 samples check with half
// and a fifth of t, and runs of more than 10 check the depth only against
// the slope of the first ten.
bool ThinDrapedPoint(TThinningRun& run, float& x, float& y, float& z, float tolerance);

// Spacing of the samples along a draw: the smaller cell step, or a eighth
// of the sampling reference when that is larger.
float DrapeSampleSpacing(const TReliefHeader& h, float samplingReference);

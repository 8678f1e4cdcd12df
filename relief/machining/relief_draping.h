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
#pragma once

#include <cstdint>
#include <string>

#include "model/relief_header.h"
#include "model/vector_records.h"

// Set by the relief milling before each run from the relief Z-zero flag:
// depths count from the zero plane instead of the relief's highest point.
extern bool ClearingZeroPlaneFlag;

// Runs the float form for a header of cell format 10, else the 16-bit form.
// largestDepth is raised to the deepest depth sampled. A negative allowance
// counts as 0 and the path is not drawn; otherwise it is drawn while it is
// draped. Esc sets the relief error word (QuietFileError) to 1; a relief
// that cannot be loaded writes nothing.
void DrapePatternOnRelief(const std::string& patternName, const std::string& drapedName,
                          const std::string& reliefName, float tolerance, float& largestDepth, float samplingReference,
                          float allowance, const TReliefHeader& header);
void DrapePatternOnFloatRelief(const std::string& patternName, const std::string& drapedName,
                               const std::string& reliefName, float tolerance, float& largestDepth,
                               float samplingReference, float allowance, const TReliefHeader& header);
void DrapePatternOnRelief16(const std::string& patternName, const std::string& drapedName,
                            const std::string& reliefName, float tolerance, float& largestDepth,
                            float samplingReference, float allowance, const TReliefHeader& header);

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

// Path stamping in one pass over the cells in reach.
//
// The walk along paths stamps bands (each cell by the band rule at its
// distance from the segment) and discs (at the distance from the centre),
// combined by maximum, or by minimum for a groove. When the cross-section
// falls (a groove: rises) monotonically away from the path and every band
// and disc lies at one height, the combination of all stamps at a cell is
// the profile at the smallest distance of the stamps covering it. So the
// walk only records its bands and discs, and one sweep over the rows keeps
// per cell the smallest squared distance, then maps it through the profile
// once and combines it into the cell.
//
// A disc needs no cells where a neighbouring band is at least as near: a
// joint's disc is swept only in the wedge between the normals of its two
// bands (a start or end disc: the half behind its band). That holds while
// the bands walked from the joint lead to other bands or to discs: within
// two radii of a band end without a disc (a square end, the far end of a
// segment too short for a band), discs are swept whole.
//
// Differences to stamping one by one, all from rounding at the rim of a
// table step: disc cells read the profile interpolated (not heights[Trunc(d
// / step)]), so a cell may lie lower by the profile's fall within one table
// step; a disc's first and last row come from the rows within reach (not
// from the scan lines with their margin). The stamps' bands also lose the
// relief's first row where their scan lines, stepping down in float, end
// just below it; the pass keeps it.
#pragma once

#include <vector>

#include "model/vector_records.h"
#include "relief/operations/profile_tables.h"
#include "relief/operations/stamp_cells.h"

// One band (a to b) or disc (centre a, b the same) as the walk stamps it.
struct TStampPiece {
  TVectorRecord a{};
  TVectorRecord b{};
  bool band = false;
};

struct TPathPieces {
  std::vector<TStampPiece> pieces;
  // Band ends that count as having none (where a part of a streamed walk
  // meets the next).
  std::vector<TVectorRecord> holes;
};

// True when every piece lies at one height (z) and the profile falls away
// from the path (rises, when combining by minimum) over its whole table.
bool OnePassServes(const TProfileTable& p, bool combineByMin, const TPathPieces& pieces, float& z);

// The recorded pieces at height z into the cells. False when Esc ended it.
//
// A run of three or more discs whose centres follow each other closer
// than half a cell (the walk's pieces of a path of many short segments)
// and stay within a 256th of a cell of the chord from the first to the
// last becomes that chord's band with discs at its ends and at the joints
// between runs: the sweep's work follows the cells, not the vertices. A
// cell's distance changes by at most half the run's longest step (where
// the discs' union leaves a scallop between two centres) plus that 256th;
// mergeDiscRuns false keeps every disc (the tests' reference).
//
// Likewise a run of two or more bands joined by their joints' discs whose
// vertices stay within a 128th of the smaller cell side of the chord from
// the run's first vertex to its last, and progress along it, becomes the
// chord's band, the discs before and after the run kept (a band end
// without a disc stays out of a run: its square end would turn with the
// chord): a cell's distance moves by at most that 128th, its height by the
// profile's change over it (and the rounding to a Z unit). mergeChordRuns
// false keeps every band.
struct TReachPassStyle {
  float profileMax = 0;
  bool hangFromTop = false;
  bool combineByMin = false;
  float baseHeight = 0;
  bool mergeDiscRuns = true;
  bool mergeChordRuns = true;
};
bool StampPiecesInOnePass(const TStampCells& cells, const TProfileTable& p, const TReachPassStyle& style,
                          const TPathPieces& pieces, float z);

// Whether the sweep may take AVX2 where the processor has it (the default);
// false keeps it to SSE2. Both give the same bytes.
void AllowReachSweepAvx2(bool allowed);

// How many runs of bands the pass has swept as their chords so far (for
// the tests).
long ReachPassBandRunsMerged();

// How many band ends without a disc the pass has kept so far for the discs
// it sweeps whole (only those near the grid; for the tests).
long ReachPassHolesKept();

// How many rows so far had a span edge so close to a column's border that
// the sweep's quick bounds (by the product with 1 / cell width) would have
// rounded to another column than the division it then took (for the tests).
long ReachSweepColumnsRoundedApart();

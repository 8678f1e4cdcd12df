// Three filters that clean a relief file row by row into another file
// (16-bit cells below; the float forms at the end): a spike filter that replaces single cells standing out from all
// their neighbours, a ball filter that rolls a ball over the rows and
// columns, and a median filter of the horizontal and vertical medians.
//
// The spike and ball filters stream the source through a window of three
// rows (above, middle, below); the middle row is changed in place, so the
// row above a treated row is already filtered. The first and last row (and
// the first and last cell of each row) stay as they were. Cells without
// height take part like any value. A relief too short to filter (4 rows or
// fewer for the spike filter, 2 or fewer for the ball filter, 4 or fewer for
// the median), or one of no cells per row, is copied unchanged, so a caller
// that moved it to its backup gets it back. A source header shorter than 128 bytes writes nothing.
//
// Source and destination must be different files. Errors go through the
// checked file layer (ErrorCode).
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

#include "relief/core/relief_grid.h"

constexpr int kSpikeFilterMinimumRows = 5;
constexpr int kBallFilterMinimumRows = 3;
constexpr int kMedianFilterMinimumRows = 5;

// A cell is a spike when it differs from the mean of each of its four
// neighbour pairs (row, column, both diagonals) by more than the threshold
// (mm); it becomes the rounded mean of its eight neighbours.
void FilterReliefSpikes16(const std::string& source, const std::string& destination, int32_t& changed,
                          float threshold);
// The ball's radius enters as r x r x r x r where its square would be
// expected; stored settings rely on that scale.
void FilterReliefBall16(const std::string& source, const std::string& destination, float radius);
// The median filter: edge rows take the horizontal median (their end cells
// kept), middle rows' end cells the vertical median; an inner cell whose
// horizontal median h and vertical median w both differ from it becomes
// their mean rounded towards zero, or the one of them with a height when
// the other has none (no pit at a one-cell tip). Changed cells are counted.
void FilterReliefMedian16(const std::string& source, const std::string& destination, int32_t& changed);
// The median filter in memory; changed is left alone for fewer than 5 rows.
void FilterReliefGridMedian16(TReliefGrid& g, int32_t& changed, bool progress);
// The middle one of three values: c held between a and b.
template <typename T>
T MedianOfThree(T a, T b, T c) {
  return std::clamp(c, std::min(a, b), std::max(a, b));
}
int16_t MedianOfThreeCells(int16_t a, int16_t b, int16_t c);
float MedianOfThreeFloats(float a, float b, float c);

// --- the float filters ---------------------------------------------------------------------------
// The spike, median and ball filters of float reliefs (4-byte cells in mm),
// row by row from one relief file into another; unlike the 16-bit forms
// they write nothing for a relief too short to filter, and report through
// the relief error word.
//
// Each streams the input through a window of three rows (above A, middle
// M, below B; at most 32768 cells a row) into an output with the input's
// repaired header (its height range not recomputed). The spike and ball
// filters change M in place, so the row above a treated row is already
// filtered; the median writes a row of its own from the input's values.
// The first and last row and the first and last cell of each row stay
// (median: see below). Nothing is written when the input's header is cut
// short or the relief has too few rows (spike and median 4 or fewer, ball
// 2 or fewer); failures set the relief error word (QuietFileError).
//
// Spike (threshold T mm): a cell whose distance from the mean of each
// neighbour pair (row, column, both diagonals) exceeds T becomes the mean of
// its 8 neighbours, summed in single precision term by term; counted.
// Median: edge rows take the horizontal median (their end cells kept);
// middle rows' end cells the vertical median; an inner cell whose
// horizontal median h and vertical median w both differ from it becomes
// (h + w) / 2, or the one of them with a height when the other has none.
// Every changed cell is counted.
// Ball (radius r, R2 = r to the fourth power, as the 16-bit filter): three
// passes over M (vertical neighbours, horizontal left to right, right to
// left) lift a cell below the rolling ball to its lowest point, or lower one
// above it to its highest; cells at or below -9999.999 (no height) take no
// part. Input and output must differ.
void FilterReliefSpikes32(const std::string& input, const std::string& output, float threshold, int32_t& changed);
void FilterReliefMedian32(const std::string& input, const std::string& output, int32_t& changed);
void FilterReliefBall32(const std::string& input, const std::string& output, float radius);

// One step of the ball filter on cell v between its neighbours p and q
// (float cells, s the neighbour distance, r2 the ball's R2).
float BallFilterStep32(float p, float v, float q, float s, float r2);

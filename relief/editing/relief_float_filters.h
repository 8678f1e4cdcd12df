// The spike, median and ball filters of float reliefs (4-byte cells in mm),
// row by row from one relief file into another, the twins of the 16-bit
// row filters.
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
// (h + w) / 2. Every changed cell is counted.
// Ball (radius r, R2 = r to the fourth power, as the 16-bit filter): three
// passes over M (vertical neighbours, horizontal left to right, right to
// left) lift a cell below the rolling ball to its lowest point, or lower one
// above it to its highest; cells at or below -9999.999 (no height) take no
// part. Input and output must differ.
#pragma once

#include <cstdint>
#include <string>

void FilterReliefSpikes32(const std::string& input, const std::string& output, float threshold, int32_t& changed);
void FilterReliefMedian32(const std::string& input, const std::string& output, int32_t& changed);
void FilterReliefBall32(const std::string& input, const std::string& output, float radius);

// One step of the ball filter on cell v between its neighbours p and q
// (float cells, s the neighbour distance, r2 the ball's R2).
float BallFilterStep32(float p, float v, float q, float s, float r2);
float MedianOfThreeFloats(float a, float b, float c);

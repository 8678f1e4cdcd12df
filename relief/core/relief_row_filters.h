// Three filters that clean a 16-bit relief file row by row into another
// file: a spike filter that replaces single cells standing out from all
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
void FilterReliefMedian16(const std::string& source, const std::string& destination, int32_t& changed);
// The median filter in memory; changed is left alone for fewer than 5 rows.
void FilterReliefGridMedian16(TReliefGrid& g, int32_t& changed, bool progress);
int16_t MedianOfThreeCells(int16_t a, int16_t b, int16_t c);

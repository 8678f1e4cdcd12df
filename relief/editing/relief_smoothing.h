// Relief smoothing with a weighted 5 x 5 or 7 x 7 kernel, and resolution
// doubling (twice the rows and cells, half the steps), for 16-bit and float
// reliefs. Smoothing works on a relief in memory; doubling streams one file
// into another three rows at a time.
//
// Smoothing keeps the first and last k rows and cells (k = 2 or 3); cells
// without height take part in the sums with their stored value. Doubling:
// doubled row N[2i+1] = row[i], N[2i] = mean(row[i-1], row[i]) (row[-1] =
// row[0]); the row between two doubled rows is their mean, or where one
// lacks a height the mean of its diagonal neighbours; a mean with a cell
// without height has none. 16-bit means truncate toward zero.
#pragma once

#include <cstdint>
#include <string>

#include "relief/core/relief_grid.h"

// The doubling's intermediate file of the combined operation.
constexpr const char* kDoublingWorkName = "SRELAR1.BAK";

// size 5 or 7; any other value smooths with 5. Esc sets the relief error
// word (QuietFileError) to 1 and ends the smoothing early.
void SmoothRelief16(TReliefGrid& relief, int size);
void SmoothRelief32(TReliefGrid& relief, int size);
// Load, smooth, save in row order. Nothing is written when loading failed
// or the smoothing was stopped.
void SmoothReliefFile16(const std::string& inName, const std::string& outName, int size);
void SmoothReliefFile32(const std::string& inName, const std::string& outName, int size);
// The float or the 16-bit form by the input file's cell format.
void SmoothReliefFile(const std::string& inName, const std::string& outName, int size);
// A relief whose doubled size exceeds the relief limits sets the error word
// to 1 and writes nothing; a missing input or a header cut short sets 1001
// or 1011 and writes nothing. An output that ends early (Esc, a short input)
// states the rows it holds in its header.
void DoubleReliefResolution16(const std::string& inName, const std::string& outName);
void DoubleReliefResolution32(const std::string& inName, const std::string& outName);
// Doubles into "SRELAR1.BAK", smooths that into the output, deletes it.
// Input and output may be the same file.
void DoubleAndSmoothReliefFile16(const std::string& inName, const std::string& outName, int size);
void DoubleAndSmoothReliefFile32(const std::string& inName, const std::string& outName, int size);
void DoubleAndSmoothReliefFile(const std::string& inName, const std::string& outName, int size);

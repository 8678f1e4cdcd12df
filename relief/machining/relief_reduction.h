// Relief reduction: a coarser copy of a relief whose cells lie rx by ry
// source cells apart, so that milling the coarse relief never cuts into
// the fine one. A coarse cell holds the highest source cell closer to it
// than one coarse step in x and in y (its block of rx by ry cells and
// those around it): between any four coarse cells the interpolation stays
// at or above every source cell they enclose, also a peak just before the
// next coarse cell. A coarse cell with no source cell of height that near
// stays without height.
//
// Output header: the input's with columns ceil(C / rx), rows ceil(R / ry),
// steps times the factors, the comment "reduziert mit rx=" rx " ry=" ry
// (each number right-aligned in 2 characters) and the output's own height
// range; origins and Z unit stay. Coarse column i lies on source column
// i x rx; the coarse rows lie on source rows from the bottom (origin Y) up.
#pragma once

#include <string>

#include "relief/core/relief_files.h"  // kMillingReliefName

// Factors are clamped to 1..50. Through the quiet file layer: errors go to
// the relief error word (QuietFileError; 1011 header not read or written
// whole, 1080 no memory, 1 Esc or a relief beyond the size limits, which
// is never handed on); nothing happens when the word is already set on
// entry.
constexpr int kLargestReductionFactor = 50;
void ReduceRelief16File(const std::string& inName, const std::string& outName, int rx, int ry);
void ReduceFloatReliefFile(const std::string& inName, const std::string& outName, int rx, int ry);
// Factors from a tolerance in mm: rx = Trunc(tolerance / X step), at most C
// and Round(C / 600) (ry alike with the rows); both 1 or less, or a
// tolerance of 0 or less, copies the file unchanged. The header is read
// first on every road: a relief beyond the size limits (error word 1) or
// one that cannot be read gives no output.
void ReduceReliefFile(const std::string& inName, const std::string& outName, float tolerance);
// The current relief into "RELAR1.TMR" (kMillingReliefName).
void ReduceCurrentReliefForMilling(float tolerance);
// The same reduction of a 16-bit relief through data-file slots and the
// checked file layer: the header is checked with a warning, a progress bar
// runs for inputs of more than 500 rows, Esc asks (error code 1), and every
// failure shows message 8.
void ReduceRelief16ViaSlots(int rx, int ry, const std::string& inName, const std::string& outName);

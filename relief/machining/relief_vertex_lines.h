// The relief's vertex lines (command 1778): the lines along which the
// relief has its low points, traced into contours in "VekArZw.TMP".
//
// A cell is a low point of a straight line of seven cells through it (the
// cell in the middle, z4) when one of four shapes holds (IsVertexOnLine);
// twelve such lines cross every cell (kVertexTestLines). A cell lying low
// on more lines than the threshold (0 .. 5, asked) is marked with 1000 in
// a mask relief (Z unit 0.001, Z origin 0: marked cells stand 1 mm high);
// the three outer rows and cells of every row are never marked. The mask
// is read once row by row through a window of seven rows.
//
// The command moves the relief to "RELAR0.BAK", writes the mask in its
// place, cuts it at 1 mm into the raster "Scan0.TMP", reduces it by one
// skeleton pass (thin lines stay), traces its centre lines into "VekAR1.TMP"
// and copies them over "VekArZw.TMP"; then the relief comes back byte for
// byte, and so does a scanned picture in "Scan0.TMP" with its size (kept
// aside while the cut is there). The mask always holds every row its header states: an Esc during
// the scan fills the remaining rows with zeros.
#pragma once

#include <cstdint>
#include <string>

#include "model/vector_store.h"

constexpr const char* kVertexRasterName = "Scan0.TMP";
// The trace goes through the (empty) store of the module onto the end of
// the parked store, which the module's end brings back as the store.
constexpr const char* kVertexTraceName = kVectorStoreName;
constexpr const char* kVertexLinesTarget = kScratchStoreName;
constexpr int16_t kVertexMarked = 1000;
constexpr int kVertexLineCount = 12;

// The six outer cells z1, z2, z3 | z5, z6, z7 of each line: row offset
// (positive: a later file row) and cell offset.
struct TVertexOffset {
  int8_t row, cell;
};
extern const TVertexOffset kVertexTestLines[kVertexLineCount][6];

bool IsVertexOnLine(int16_t z1, int16_t z2, int16_t z3, int16_t z4, int16_t z5, int16_t z6, int16_t z7);
// How many of the twelve lines through cell i of the centre row window[3]
// (seven rows, each at least i + 4 cells) have it as their low point.
int CountVertexLines(const int16_t* const (&window)[7], int32_t i);
// The mask of one centre row (window[3]) into out (n cells): 1000 where the
// count exceeds the threshold at cells 3 .. n - 4, 0 elsewhere.
void ComputeVertexMaskRow(const int16_t* const (&window)[7], int32_t n, int threshold, int16_t* out);
// The caption of the threshold question (read with 20 characters).
constexpr int16_t kMsgVertexThreshold = 4970;
// The threshold question: the spin popup (message kMsgVertexThreshold,
// row 6, 0 .. 5, start 1); exitCode 3 when it was left with Esc.
int AskVertexThreshold(uint8_t& exitCode);
// The mask of the source relief into target at the threshold, without a
// question. False when the source cannot be read (nothing written) or the
// target not written whole. Esc (confirmed) ends the scan; the rest of the
// mask is zero rows.
bool WriteVertexMask(const std::string& source, const std::string& target, int threshold);
// Asks the threshold, then WriteVertexMask; exitCode 3 (no file touched)
// when the question was left with Esc.
void ComputeVertexMask(const std::string& source, const std::string& target, uint8_t& exitCode);
// The cut, the skeleton pass and the trace of the mask relief into
// "VekArZw.TMP" (appended after what it holds); false when the cut found
// no mask.
bool TraceVertexMask(const std::string& mask);
// Command 1778.
void RunReliefVertexLines();

// Area measurement and scan-line fill of closed contours.
//
// The closed contours of a vector file are collected into an in-memory block
// file (start record 11 and its points 10, 12, its arcs and curves as the
// points along them; a contour closes when its end
// lies within 0.001 mm of its start and then ends exactly on it). Horizontal
// scan lines, one every spacing, take their crossings with the contour edges
// from an edge table sorted by top y once; the crossings, ordered by x, pair
// into spans (1st-2nd, 3rd-4th, ...). A span is drawn as a line; summed up,
// the span lengths times the spacing give the enclosed area.
//
// Memory: the scan runs in bands of about 1000 records; a band that still
// holds more than 4999 edges after its height was halved three times stops
// the scan with error 23. A scan line that runs through a vertex, or meets
// an odd number of edges, is moved up by spacing / 20 (at most six tries).
//
// The area counts the contours' whole y range; only the drawing is clipped
// to the view, so the measured area does not depend on the zoom.
//
// The area command itself (form, message, direction colours) is in
// commands/contour_area_command.h.
#pragma once

#include <cstdint>
#include <string>

#include "frame/data_slots.h"
#include "model/vector_records.h"

constexpr int kScanBandOverflow = 23;  // error code: a band holds too many edges
constexpr int kScanEscaped = 3;        // error code: Esc during the scan
constexpr int32_t kScanBandLimit = 4999;

// The fill keeps its tables' memory from one fill to the next; this gives
// it back (after a print).
void ReleaseScanFillBuffers();

// Error code of the last ScanFillRamContours (0, 23 or 3) and whether it
// found spans whose crossings run the same way (wrong nesting, crossing
// contours).
extern int ScanErrorCode;
extern bool ScanDirectionError;

// Reads the vector file, draws every contour (closed ones in closedColour,
// open ones in openColour) and appends the closed ones to ramFile. errorFlag
// 1 (and message 8) on a read or write failure or Esc.
void CollectClosedContours(uint8_t& errorFlag, const std::string& fileName, TRamFile& ramFile, int closedColour,
                           int openColour);

// Scan-line fill of the contours of ramFile in colour. With markErrors the
// span lengths are summed into lengthSum and spans whose crossings run the
// same way are marked instead of drawn (message 4680 afterwards); without
// it only the visible y range is scanned. errorFlag 1 on error 23 or Esc.
void ScanFillRamContours(uint8_t& errorFlag, TRamFile& ramFile, int colour, double& lengthSum, bool markErrors,
                         double spacing);

// The painter's fill of the current layer's closed contours (display switch
// bit 4 of byte 101 of parameter block 0).
void FillCurrentLayerContours();
// The closed contours of a vector file filled in the colour at the view's
// scale, one scan row per pixel (nothing when the view has no scale).
void FillFileContourAreas(const std::string& fileName, int colour);

// Scan-line fill of the contours held in a record buffer (no bands, no
// direction tests), scan lines from the top.
void HatchBufferContours(const TVectorRecord* buffer, int32_t count, int colour, double spacing);

// Relief cut-outs: a new relief file made from a rectangle of cells of
// another, or from the cells inside a closed contour (the rest emptied)
// cropped to the contour's box. Both exist for 16-bit and float reliefs and
// go through the quiet file layer: callers test QuietFileError afterwards
// (0: the destination was written; 1 Esc; 2 a short header or an empty
// rectangle; 1 also for a relief beyond the size limits; 1101 a scan line
// with more crossings than the buffer holds).
//
// Cell rectangle: columns x0 .. x1 - 1 and file rows y0 .. y1 - 1 (file
// row 0 is the top row). An end beyond the relief is cut to its edge, so a
// rectangle that reaches the edge keeps the last column and row.
//
// The cut-out is normalised: its lowest cell becomes 0 (or -1 for empty
// cells with the empty-as-minus-one flag) and origin Z moves up by as much,
// so every height stays where it was. With the origin flag its X and Y
// origins move to where the cut lay in the source. A float cut-out keeps its
// cells in mm; only its header's cell range and origins change. A cut-out
// without any height keeps origin Z and holds only the empty value.
//
// Scratch files: "SRELAR1.BAK" (rectangle), "SRELAR0.BAK" (16-bit contour),
// "SRELAR2.BAK" (float contour); each is gone when its cut ends.
#pragma once

#include <cstdint>
#include <string>

#include "frame/point_records.h"
#include "model/vector_records.h"

constexpr const char* kRectangleCutScratch = "SRELAR1.BAK";
constexpr const char* kContourCutScratch = "SRELAR0.BAK";
constexpr const char* kFloatContourCutScratch = "SRELAR2.BAK";
// A contour of fewer records encloses nothing.
constexpr int32_t kContourCutMinRecords = 4;

void CutReliefRectangle(const std::string& source, const std::string& destination, int32_t x0, int32_t y0,
                        int32_t x1, int32_t y1, bool emptyAsMinusOne, bool moveOrigin);
void CutFloatReliefRectangle(const std::string& source, const std::string& destination, int32_t x0, int32_t y0,
                             int32_t x1, int32_t y1, bool emptyAsMinusOne, bool moveOrigin);
// Records 0 .. count - 1 of contour (never more than it holds) inside box.
// The contour cut keeps every column and row the box covers (those of its
// edges rounded to cells), up to the relief's last column and row.
void CutReliefToContour(const std::string& source, const std::string& destination, const TVectorRecord* contour,
                        bool moveOrigin, const TExtentsPair& box, int32_t count);
void CutFloatReliefToContour(const std::string& source, const std::string& destination,
                             const TVectorRecord* contour, const TExtentsPair& box, int32_t count);

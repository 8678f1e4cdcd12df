// A relief file placed into an in-memory float relief, scaled and turned:
// the float twin of the 16-bit insertion (relief_insertion.h) for the
// relief pictures of the patterns.
//
// The insert is read once (16-bit or float cells, as its header says) with
// its origins set to 0; its heights are kept in mm, each reduced by its
// lowest height. A placement: position (px, py) = the insert's lower-left
// corner before turning, z = base height; scale (sx, sy, sz); angle
// (radians, counter-clockwise about the position). For every relief cell
// whose centre, turned back about the position and divided by the scales,
// falls on (u, v) inside the insert: c = Trunc(u / step X - 0.001) and
// r = Trunc(v / step Y - 0.001) (r counted from the insert's bottom row)
// must leave a whole cell pair to each side, and the four cells around
// (u, v) must hold heights; the value is their bilinear interpolation times
// sz, and a value above 0 makes the cell max(cell, value + B) with
// B = z + the insert's lowest height x sz. Heights are worked in double and
// never rounded to Z units, so a picture lying on the relief's cells at
// scale 1 arrives cell for cell.
#pragma once

#include <string>
#include <vector>

#include "model/relief_header.h"
#include "model/vector_records.h"
#include "relief/core/relief_grid.h"

struct TFloatInsertRelief {
  TReliefHeader header{};     // origins 0
  std::vector<double> cells;  // rows bottom first, heights above the lowest; -1 where a cell has none
  double lowest = 0;
};

// False when the file is missing, beyond the relief limits or has no cell
// with a height.
bool LoadFloatInsertRelief(const std::string& name, TFloatInsertRelief& insert);

// The file's box with its origins 0; a side under 0.5 mm is widened.
void GetReliefSizeBox(const std::string& name, TVectorRecord& low, TVectorRecord& high);

// The insert with its lower-left corner at position (before turning).
void InsertReliefFileAtPoint(TReliefGrid& relief, const TVectorRecord& position, const TVectorRecord& scale,
                             const TFloatInsertRelief& insert, double angle);
// The same with position as the centre of the placed picture: the corner
// is moved by minus half the size box (low, high) times the scales, turned
// by the angle.
void PlaceReliefPictureFloat(TReliefGrid& relief, const TVectorRecord& position, const TVectorRecord& scale,
                             const TVectorRecord& low, const TVectorRecord& high, const TFloatInsertRelief& insert,
                             double angle);

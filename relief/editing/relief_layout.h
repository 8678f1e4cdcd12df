// The relief's place (command 1739): the work area fitted to the relief,
// the relief centred in the work area, both centred on the origin, the
// relief dragged by its frame, and the zero point at one of 27 positions of
// its box or at a picked cell.
//
// Zero-point codes: X index + 4 x Y index + 16 x Z index; X and Y index 0
// the low edge, 1 the centre, 2 the high edge; Z index 0 the top, 1 the
// middle, 2 the bottom at height 0; 128 a picked cell. A relief whose box
// sits at none of the positions (within 0.001 mm on every axis) reads as
// 128.
#pragma once

#include <cstdint>

#include "model/relief_header.h"
#include "model/vector_records.h"

constexpr uint8_t kZeroPointPick = 128;

// The points of the zero-point picture "_RELIEFNULLPUNKT" (101 x 85
// pixels; offsets from its top-left corner), in the order of the hit test;
// the picture's generator draws them from this table too.
struct TZeroPoint {
  uint8_t code;
  int16_t x, y;
};
inline constexpr TZeroPoint kZeroPoints[] = {
    {0, 50, 62},  {1, 74, 47},  {2, 98, 32},  {4, 26, 47},  {5, 50, 32},  {6, 74, 17},  {8, 2, 32},
    {9, 26, 17},  {10, 50, 2},  {16, 50, 72}, {17, 74, 57}, {18, 98, 42}, {20, 26, 57}, {21, 50, 42},
    {22, 74, 27}, {24, 2, 42},  {25, 26, 27}, {26, 50, 12}, {32, 50, 82}, {33, 74, 67}, {34, 98, 52},
    {36, 26, 67}, {37, 50, 52}, {38, 74, 37}, {40, 2, 52},  {41, 26, 37}, {42, 50, 22}, {128, 88, 7},
};
constexpr double kZeroPointTolerance = 0.001;

// The code of the box (corners low and high, Z with or without the Z origin).
uint8_t ReliefZeroPointCode(const TVectorRecord& low, const TVectorRecord& high);
// The header's origins for a code of the 27 positions (not 128), the box's
// size from low and high.
void ApplyReliefZeroPointCode(TReliefHeader& h, uint8_t code, const TVectorRecord& low, const TVectorRecord& high);
// The picked cell (column, file row, value) becomes the origin.
void SetReliefZeroPointAtCell(TReliefHeader& h, int32_t column, int32_t row, int32_t value);
// The code whose point of the picture lies within 3 pixels of (dx, dy)
// (offsets from the picture's top-left corner), else current.
uint8_t ZeroPointCodeAt(int dx, int dy, uint8_t current);
// The picture point of a code; codes outside the table give the pick point.
void ZeroPointMark(uint8_t code, int& dx, int& dy);

// The relief's box as the layout commands take it: its cells' extent (a
// single row or column is a line, a flat relief has one height). False,
// after saying so in a box (message 4601), when the header holds no cells.
bool ReadReliefLayoutBox(TVectorRecord& low, TVectorRecord& high, bool withOrigin);

void FitWorkAreaToRelief();
// With redraw clear only the view is fitted to the new work area.
void FitWorkAreaToReliefView(bool redraw);
void CentreReliefInWorkArea();
void CentreWorkAreaAndRelief();
void MoveReliefByMouse();
void ChooseReliefZeroPoint();
void ShowReliefLayoutMenu();  // 1739

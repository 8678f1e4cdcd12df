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

void FitWorkAreaToRelief();
// With redraw clear only the view is fitted to the new work area.
void FitWorkAreaToReliefView(bool redraw);
void CentreReliefInWorkArea();
void CentreWorkAreaAndRelief();
void MoveReliefByMouse();
void ChooseReliefZeroPoint();
void ShowReliefLayoutMenu();  // 1739

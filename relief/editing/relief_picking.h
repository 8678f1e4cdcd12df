// Pointing at the current relief: the cell under the cursor, its height
// and slopes, the live readout while the cursor moves, and the small pick
// services the relief commands and generators build on (a cell's value, a
// height in mm, the number input that can fetch its value from the relief,
// the height at a world point).
//
// Cells: column c from 0 at the left (X origin), row r from 0 at the top;
// the world point of cell (c, r) is X = c x X step + X origin, Y = (rows - 1
// - r) x Y step + Y origin. A world point (x, y) lies in cell
// c = round((x - X origin) / X step), r = round(rows - (y - Y origin) / Y step - 1),
// halves to even, each clamped into the relief.
//
// Slopes of cell (c, r), in degrees, positive where the surface falls
// towards the positive axis: B along X over the cells c' = max(c - 1, 0)
// and c'' = min(c + 1, last), A along Y over the rows r' and r'' alike. A
// relief of one column (row) has no neighbour to measure against: its
// slope is 0.
#pragma once

#include <cstdint>
#include <string>

#include "model/relief_header.h"

// --- cells and heights (no screen) -----------------------------------------------------------
void CellOfWorldPoint(const TReliefHeader& h, double x, double y, int32_t& column, int32_t& row);
void WorldPointOfCell(const TReliefHeader& h, int32_t column, int32_t row, float& x, float& y);

struct TCellNeighbours {
  int32_t left, right, up, down;  // c', c'', r', r''
};
TCellNeighbours NeighbourCells(const TReliefHeader& h, int32_t column, int32_t row);
// arctan((nearValue - farValue) x zUnit / (cells x step)) in degrees; 0
// when cells is 0 (one row or one column).
double ReliefSlopeDegrees(int32_t nearValue, int32_t farValue, int32_t cells, float zUnit, float step);
// value x Z unit, plus the Z origin with the flag.
double ReliefCellHeight(const TReliefHeader& h, int32_t value, bool withOrigin);
// The readout's Z: with the flag as ReliefCellHeight; without it
// (value + lowest cell value) x Z unit.
double ReliefReadoutHeight(const TReliefHeader& h, int32_t value, bool withOrigin);

// Text colour over a box of colour k: 32 on the upper half of the relief
// ramp, else the palette's top index.
int GetReadoutTextColour(int boxColour);
// The colour of a cell value in the header's ramp.
int ReliefCellColour(const TReliefHeader& h, int32_t value);

// The readout texts.
struct TCursorReadout {
  int32_t column = 0, row = 0;  // cell
  int32_t value = 0, left = 0, right = 0, up = 0, down = 0;
  double slopeA = 0, slopeB = 0;
};
std::string FormatCursorReadoutLine(const TReliefHeader& h, const TCursorReadout& r, bool withOrigin);
std::string FormatRawValueLine(const TCursorReadout& r);
std::string FormatCellReadoutLine(const TReliefHeader& h, int32_t column, int32_t row, int32_t value,
                                  bool withOrigin);

// --- on screen ----------------------------------------------------------------------------------
// One step of cursor tracking (PollGraphicCursor): with the mouse inside
// the drawing area (bounds inclusive) the cell of the world cursor point,
// else column = row = -1.
void MapCursorToReliefCell(int32_t rows, int32_t cellsPerRow, int32_t& column, float xOrigin, float yOrigin,
                           float xStep, float yStep, int32_t& row);

// The cell under the cursor and the buttons held, as the hand edits follow
// them: WaitForCursorCellChange returns when either changes (on a cell of
// the relief), false when stopButton is pressed or the window closes.
struct TCursorCellWatch {
  int32_t column = -1, row = -1;
  uint8_t buttons = 255;
};
bool WaitForCursorCellChange(const TReliefHeader& h, TCursorCellWatch& watch, uint8_t stopButton);

struct TPopupList;
// A relief editing menu opened at the cursor with its title message and its
// first entry chosen.
void OpenReliefMenuAtMouse(TPopupList& list, int16_t title);
// The readouts at character cell (col, line): the cursor readout with the
// raw-value line one character row above it, and the short cell readout.
void ShowReliefCursorReadout(const TReliefHeader& h, int col, int line, const TCursorReadout& r, int colour,
                             bool withOrigin);
void ShowReliefCellReadout(const TReliefHeader& h, int col, int line, int32_t value, int32_t cellColumn,
                           int32_t cellRow, int colour, bool withOrigin);

// Tracks the cursor over the current relief with the live readout until a
// mouse button ends it; true for the left button in the relief's view. x,
// y: in, the start of the rubber band (band only); out, the world point of
// the last cell. A missing or unreadable relief returns false at once.
bool TrackReliefCursor(const std::string& prompt, float& x, float& y, bool band, bool withOrigin,
                       int32_t& column, int32_t& row, int32_t& value, int32_t& colour);
bool PickReliefCell(int32_t& value, int32_t& colour, bool withOrigin);
// The picked cell's height in mm; unchanged unless the pick ended with the
// left button.
void PickReliefHeight(bool withOrigin, float& height);
// A generator's height (step 0.1, -9999 .. 9999, 3 decimals) in the spin
// popup beside text row row; the field editor's exit code 9 (middle
// button, or right button with Shift) fetches it from the relief instead.
void InputValueOrPickHeight(const std::string& prompt, float& value, int row, int withOrigin);
// The current relief's height (with the Z origin) at a world point, the
// nearest cell clamped into the relief; unchanged without a readable relief.
void GetReliefHeightAtPoint(float& height, float x, float y);

// A box of cells dragged in the drawing: first column, first row, last
// column, last row (file rows, clamped into the current relief). False when
// the drag was cancelled; the picked box's frame stays drawn.
bool PickReliefCellBox(int32_t (&box)[4]);

// Command 1714 and the 3D view menu's readout: the relief point readout
// with the relief Z-zero flag (message 42 without a relief).
void ShowReliefPositionReadout();
// Command 1776: the distance between two picked points, shown.
void MeasureReliefPoints();

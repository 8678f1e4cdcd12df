// Small choosers for the one-letter options of a text line: direction,
// capitals, horizontal alignment, width kind, and the whole alignment code on
// a 3 x 3 grid; and the captions that name those options. Each changes only
// the option it was given.
#pragma once

#include <cstdint>
#include <string>

#include "frame/text_records.h"

// The message text that names an option letter or alignment code; empty
// for any other code.
std::string GetTextCodeCaption(uint8_t code);

// Options of BoolButtEin.
constexpr uint8_t kPickDirection = 1;   // 'P', 'N'
constexpr uint8_t kPickCapitals = 2;    // 'G', 'K'
constexpr uint8_t kPickHorizontal = 3;  // low six bits 12, 26, 18; the vertical bits stay

// A popup at the mouse with two or three entries; true when one was picked
// (value then holds its letter). Option 0 is reported as a program error.
bool BoolButtEin(uint8_t option, const std::string& title, uint8_t& value);

// The width kind chooser at the right edge of the window; a pick sets the
// kind byte, a cancel leaves it.
void ChooseTextKind(TTextParams& params);

// The alignment code of a grid cell 3..11 (row by row from the top left),
// and the cell of a code.
uint8_t AlignmentOfGridCell(int cell);
int GridCellOfAlignment(uint8_t code);

// The 3 x 3 grid panel with its lower edge at y: a click on a cell sets the
// code at once; OK or the right button keeps it, cancel gives back the code
// of entry.
void RunAlignmentGrid(const std::string& title, uint8_t& code, int x, int y);
// The grid at the right edge of the window, 106 pixels above the status line.
void ChooseTextAlignment(const std::string& title, uint8_t& code);

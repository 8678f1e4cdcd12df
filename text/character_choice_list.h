// The character table of the text editor: every character of the line's
// font that has a glyph (codes 32 to 255) in 7 rows of 32 cells, each drawn
// with the font itself. The mouse over a cell shows its code; a left click
// picks it. The cancel button gives 31, Esc and the right button 0.
#pragma once

#include <cstdint>
#include <string>

#include "ui/panels.h"

constexpr int kChoiceRows = 7, kChoiceColumns = 32;
constexpr int kChoiceCellWidth = 20, kChoiceCellHeight = 31;
constexpr int kChoicePanelWidth = 657, kChoicePanelHeight = 254;
constexpr uint8_t kChoiceCancelled = 31;
constexpr int16_t kMsgChoiceTitle = 2128;
constexpr int16_t kMsgWindowTooSmall = 3722;
constexpr int16_t kMsgChoiceTableSize = 5851;

// Box 0 the cancel button, boxes 1 .. 224 the cells (code 32 + index - 1).
struct TChoiceLayout {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  TBox boxes[1 + kChoiceRows * kChoiceColumns] = {};
};
// The layout with the panel's top left corner at (ox + 1, oy + 1).
TChoiceLayout LayOutChoiceList(int ox, int oy);
// The code under (x, y): a cell's code, 31 over the cancel button, 0
// elsewhere; switched-off boxes do not count.
uint8_t ChoiceAt(const TChoiceLayout& layout, int x, int y);
// True when the window holds the panel below and right of (ox, oy).
bool ChoiceListFits(int ox, int oy, int maxX, int maxY);

// Runs the table for the font; result: the picked code, 31 for the cancel
// button, 0 for nothing.
void RunCharacterChoiceList(const std::string& fontName, uint8_t& result);

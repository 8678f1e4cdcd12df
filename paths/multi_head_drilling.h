// The multi-head drilling dialog: which of the nine heads of a drilling
// unit drill (head bits, bit 0 head 1 ... bit 8 head 9), with the tool,
// the target layer and an optional text.
//
// A popup of 520 x 207 pixels (positions in pixels from its top-left
// corner): title bar, OK and cancel at the top right of the left part, the
// picture "_MULTIHEADBOHR" (80 x 80) at (308, 32) with three lines of help
// at its left, and the tool's picture in the panel x 400 to 516. Rows of 16
// pixels: 5 "Drill# " and the bits as a number, 8 tool, 9 layer, 10 the
// text (only when the text's first character is not 255); values at
// column 40. Nine head cells of 8 x 8 pixels lie over the picture: bits 0
// to 4 top to bottom at x 374 (y 38, 53, 68, 83, 98), bits 5 to 8 right to
// left at y 98 (x 359, 344, 329, 314); a set bit's cell is colour 12, a
// clear one colour 261.
//
// Active fields: tool (first), layer, text. Enter or Tab moves on, Up back,
// PgDn and PgUp step a number, F2 or a middle click opens the tool
// selection or the layer list, F1 or "OK" confirms, Esc, "Abbruch" or the
// right button cancel. A click on a head cell toggles its bit, on the tool
// panel opens the tool selection; after either the tool is active again.
#pragma once

#include <cstdint>
#include <string>

#include "ui/panels.h"

constexpr int kMultiHeadWidth = 520;
constexpr int kMultiHeadHeight = 207;
constexpr int kMultiHeadCount = 9;
constexpr int kMultiHeadTextLength = 25;
constexpr uint8_t kMultiHeadCancelled = 3;
constexpr uint8_t kMultiHeadConfirmed = 8;

// Top-left corner of head cell bit (0-8), relative to the dialog.
struct TCellOrigin {
  int x = 0, y = 0;
};
TCellOrigin MultiHeadCellOrigin(int bit);
// "Drill# " and the bits as a 3-digit number.
std::string FormatDrillHeadLine(int16_t headBits);
// The dialog's frame placed around the window's centre cell.
TPopupFrame LayOutMultiHeadDialog();

// Edits head bits, tool and layer (and text when its first character is not
// 255) in place; result 8 confirmed, 3 cancelled. The values are changed in
// place also when the dialog is cancelled: callers test the result.
void EditMultiHeadDrilling(const std::string& title, int16_t& headBits, int16_t& tool, uint8_t& result,
                           std::string& text, int16_t& layer);

// The drill pattern menu's entry: the dialog over the head bits, tool and
// layer kept in the machining values (parameter block 35), stored unless
// cancelled.
void SetUpMultiHeadDrilling();

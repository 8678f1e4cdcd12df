// The spacing of one character of a text line corrected in its font: a start
// offset moves the glyph left (positive) or right within its cell, an end
// offset widens or narrows the cell on the right. A preview shows the
// character between its neighbours with lines at the start and end of its
// cell; applying shifts the glyph code and changes the advance width in the
// line's font.
#pragma once

#include <cstdint>
#include <string>

#include "frame/text_records.h"

constexpr int16_t kMsgStartOffset = 2126;
constexpr int16_t kMsgEndOffset = 2127;
constexpr int16_t kMsgApplyOffsets = 739;
constexpr float kOffsetLimit = 20.0f;

// The character at a 1-based position of the text and its neighbours ('X'
// where there is none); position is corrected as the choice is.
struct TOffsetCharacters {
  uint8_t left = 'X', character = 'X', right = 'X';
  int position = 1;
};
TOffsetCharacters ChooseOffsetCharacters(const std::string& text, int position);

// Where the preview puts its pieces (mm at height 10, spacing in mm).
struct TOffsetPreview {
  double characterX = 0, rightX = 0;
  double a = 0, b = 0;  // the start and end lines of the cell
};
TOffsetPreview ComputeOffsetPreview(double leftWidth, double width, double spacing, double start, double end);

// A typed offset: the number the text gives, limited to -20 .. 20; false
// when the text is no number.
bool ReadOffsetText(const std::string& text, float& value);

// Shifts the glyph of code in the font by start to the left and sets its
// width to old width - start + end (0 when negative); the font is loaded again.
void ApplyCharacterOffsets(const std::string& fontName, uint8_t code, float start, float end);

// The whole interaction for the character at position (1-based) of the line.
void EditCharacterOffsets(TTextParams& params, int position);

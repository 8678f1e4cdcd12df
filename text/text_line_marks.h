// What the text editor draws over the drawing: the frame of the current
// line or paragraph, the text cursor and the position marker (all xor, so
// that drawing them again erases them), and the text lines themselves in
// their layer colours or in the paper colour to erase them.
#pragma once

#include <cstdint>
#include <string>

#include "frame/text_records.h"

// Forgets the xor drawings (after a repaint they are gone from the screen).
void ClearTextDrawnFlags();

// Frame of line n: the box of its paragraph (paragraph mode, several lines)
// or its own outline.
void ShowTextLineFrame(int16_t n);
void DrawTextLineFrame();
void EraseTextLineFrame();
// The text cursor behind `left` (the text left of the input cursor) of the
// current line.
void DrawTextCursorAt(const std::string& left);
void MoveTextCursorBar(float x1, float y1, float x2, float y2);
void EraseTextCursorBar();
void MoveTextPositionMarker(float x, float y);
void EraseTextPositionMarker();
// The frame erased and drawn again moved by (dx, dy).
void OffsetTextLineFrame(float dx, float dy);
// Erases frame, cursor and marker.
void EraseTextEditorMarks();

// The line placed and drawn in the colour number given (slot 0: screen only).
void DrawTextLine(TTextParams params, uint16_t slot, int16_t colour);
// The current line in the colour given; the marker follows its position.
void DrawCurrentTextLine(int16_t colour);
void DrawTextLineRange(int16_t first, int16_t last, int16_t colour);
void EraseTextLineRange(int16_t first, int16_t last);
// The colour of a line's layer; the paper colour erases.
int16_t TextLineColour(const TTextParams& params);
int16_t TextEraseColour();

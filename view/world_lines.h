// World-coordinate line drawing of the geometry file operations and the
// relief code: the pen mode, a move and a line to a world point, and a
// double square marker around one. Each forwards to the drawing layer and the
// view transform, so the operations show their progress in the view.
#pragma once

#include <cstdint>

void SetLinePenMode(int mode, int16_t colour);
void MovePenToWorldPoint(float x, float y);
void DrawLineToWorldPoint(float x, float y);
// Frames of half-size a and, when a > 0, a - 1 around the point's screen
// position; nothing for a point the transform puts off the screen.
void DrawDoubleSquareMarker(int halfSize, float x, float y);
inline void DrawWorldPointBox(int halfSize, float x, float y) { DrawDoubleSquareMarker(halfSize, x, y); }

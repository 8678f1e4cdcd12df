// The relief side of the view: world positions to screen pixels in the
// graphic window, and the thin drawing forwarders the relief pictures and
// operations use (the world-coordinate pen and the double square marker are
// in view/world_lines.h).
#pragma once

#include <cstdint>

#include "frame/window_draw.h"
#include "model/relief_header.h"

// round((x - visible minimum X) x scale X) + window left.
int WorldXToScreenColumn(float x);
// window bottom - round((y - visible minimum Y) x scale Y).
int WorldYToScreenRow(float y);
// A screen line in pen colour 7 at row y from the column of cell a to the
// column of cell b of the relief.
void DrawReliefRowSpan(const TReliefHeader& h, int a, int b, int y);
// Pen colour 7, a line from (x - 1, y) to (x, y).
void PlotReliefPixel(int x, int y);
void DrawMarkerAtWorldPoint(int kind, float x, float y);
void DrawPixelBlockAt(int x, int y, const TDibBlock& block);
void MoveToScreenPixel(int x, int y);
void LineToScreenPixel(int x, int y);

// Numbered point markers: commands that work with a few reference points
// (up to four) show each as a flag with its number and height, and let the
// user move one with its marker. The screen block under each marker is
// saved before the marker is drawn and put back to erase it, so markers move
// without redrawing the view.
#pragma once

#include <cstdint>

#include "frame/point_records.h"
#include "frame/window_draw.h"

constexpr int kPointMarkerEntries = 4;
constexpr float kPointMarkerNoHeight = -9999.0f;  // a height at or below it is unknown

// One saved screen block; x1 = -1 marks a free entry.
struct TPointMarkerEntry {
  int16_t x1 = -1, y1 = -1, x2 = -1, y2 = -1;
  TBitmapHandle saved = 0;
};

// The table, allocated on first use; null until then.
extern TPointMarkerEntry* PointMarkerTable;

// Frees the table (the saved blocks stay as they are).
void FreePointMarkerTable();
// Saves the screen block under marker i (a negative i means 0): from 10 px
// left and above the point to 40 px right and 10 px below, kept inside the
// graphic window; a point outside the world window frees the entry.
void SavePointMarkerBackground(const TPointRecord& point, int i);
// Puts the saved block of entry i back (erasing the marker); the entry then
// holds no block.
void RestorePointMarkerBackground(int i);
void RestoreThreePointMarkers();
// The flag of point in colour; for i >= 0 its number i + 1 and its height
// (3 decimals, "?" in yellow when z <= -9999).
void DrawNumberedPointMarker(const TPointRecord& point, int colour, int i, float z);
// Lets the user move point with marker i: a left click or Enter takes the
// cursor point or two typed numbers, a middle click snaps by the catch mode
// (when catchMode >= -2); a right click or Esc keeps the point. changed is
// true when the point was moved (its type becomes 10, else 0).
void EditPointWithMarker(TPointRecord& point, int i, int16_t catchMode, float z, bool& changed);
// The same on a 13-byte record (point and height); the point is written
// back only when it was moved.
void EditPoint(uint8_t (&record13)[13], int i, int16_t catchMode);

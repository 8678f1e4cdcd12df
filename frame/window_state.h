// The window's size and palette as the drawing layer and the window
// procedure both read them: the client area's last pixel, the graphic window
// of the screen layout and the logical palette. The window procedure
// (main_window) sets them; window_draw draws with them.
#pragma once

#include <cstdint>

// --- client area ---------------------------------------------------------------
extern int16_t MaxX;         // last pixel column of the client area
extern int16_t MaxY;         // last pixel row of the client area
inline int ClientWidth() { return MaxX + 1; }  // pixel columns of the client area
// A layout rectangle: flag 1 = in use, corners in window pixels.
struct TLayoutRect {
  uint8_t used = 0;
  int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};
extern TLayoutRect DrawingArea;  // the graphic window of the screen layout

// --- palette buffer --------------------------------------------------------
#pragma pack(push, 1)
struct TPaletteEntry {
  uint8_t red, green, blue, flags;  // flags 1: reserved (animated) entry
};
static_assert(sizeof(TPaletteEntry) == 4);
// Logical palette: version 0x300, entry count = palette size + 1, entries.
struct TLogPalette {
  uint16_t version;
  uint16_t count;
  TPaletteEntry entries[256];
};
static_assert(sizeof(TLogPalette) == 1028);
#pragma pack(pop)
extern TLogPalette PaletteBuffer;
extern bool PaletteBufferAllocated;
extern int16_t PaletteSize;  // 245; 235 on displays of at most 8 bits per pixel

// The window's size and palette.
#include "frame/window_state.h"

int16_t MaxX = 0;
int16_t MaxY = 0;
TLayoutRect DrawingArea;
TLogPalette PaletteBuffer = {};
bool PaletteBufferAllocated = false;
int16_t PaletteSize = 245;

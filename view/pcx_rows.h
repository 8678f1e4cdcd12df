// The run-length rows of a PCX picture, read by the raster import and the
// file-list preview alike.
//
//   byte v below 192   one data byte v
//   byte v from 192    a run: the next byte, (v & 63) times
// A run that reaches past the end of a line is cut there; its rest is not
// carried into the next line.
#pragma once

#include <cstdint>

// Fills count bytes of line from next(byte) (false: the data has ended).
// Returns false when the data ended before the line was full; the bytes
// not filled are then left as they were.
template <class TNextByte>
bool DecodePcxRow(TNextByte&& next, uint8_t* line, int32_t count) {
  int32_t filled = 0;
  while (filled < count) {
    uint8_t b = 0;
    if (!next(b)) return false;
    int32_t run = 1;
    if (b >= 192) {
      run = b & 63;
      if (!next(b)) return false;
    }
    for (int32_t k = 0; k < run && filled < count; ++k) line[filled++] = b;
  }
  return true;
}

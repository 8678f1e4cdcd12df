// The laser slice hatching's settings: parameter block 60.
#pragma once

#include <cstdint>

// Block 60, 18 bytes, packed, little-endian:
//   OFFSET SIZE DESCRIPTION
//        0    1 'J' hatch lines joined into one zigzag, 'N' separate
//        1    4 hatch spacing (mm, float)
//        5    1 1 separate lines all one way, 0 alternating
//        6    1 'J' also cut the slice outline
//        7    1 hatch directions 1..6
//        8    4 overlap in percent 0..99 (float)
//       12    4 slice distance in Z (mm, float)
//       16    2 slice order 0 from the top, 1 from the bottom (int16)
#pragma pack(push, 1)
struct TLaserHatchParams {
  char joined;
  float spacing;
  uint8_t oneWay;
  char outline;
  uint8_t directions;
  float overlap;
  float sliceDistance;
  int16_t order;
};
#pragma pack(pop)
static_assert(sizeof(TLaserHatchParams) == 18);
constexpr int16_t kLaserHatchBlock = 60;

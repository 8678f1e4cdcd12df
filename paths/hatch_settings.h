// Parameter block 24: the settings of hatch clearing, laser fill and the
// hatching of the selection. One record, 34 bytes; its first 32 bytes have
// the layout of THatchParams (paths/hatching.h) but hold the angle in degrees.
//   OFFSET SIZE
//        0   16 hatch rectangle: left x, right x, upper y, lower y (floats);
//               taken from the layout area whenever the outside is hatched
//       16    4 line spacing, mm
//       20    4 safety distance, mm: how far a line stops short of a contour
//       24    4 hatch angle, degrees
//       28    1 1 inside the contours, 0 outside them within the rectangle
//       29    1 clearing flag: the lines joined into zig-zag paths
//       30    1 block-wise (tiled) hatching
//       31    1 one-way: every line in the same direction
//       32    1 contour byte 'J': the source contours added to the path
//       33    1 direction set of the laser fill, 1-6
#pragma once

#include <cstddef>
#include <cstdint>

#include "paths/hatching.h"

#pragma pack(push, 1)
struct THatchSettings {
  float leftX;
  float rightX;
  float upperY;
  float lowerY;
  float spacing;
  float safety;
  float angle;  // degrees
  uint8_t inside;
  uint8_t clearing;
  uint8_t blockWise;
  uint8_t oneWay;
  uint8_t contour;     // 'J' or 'N'
  uint8_t directions;  // laser fill, 1-6
};
#pragma pack(pop)
static_assert(sizeof(THatchSettings) == 34);
static_assert(offsetof(THatchSettings, inside) == 28);
static_assert(offsetof(THatchSettings, contour) == 32);
static_assert(offsetof(THatchParams, inside) == offsetof(THatchSettings, inside));
static_assert(offsetof(THatchParams, oneWay) == offsetof(THatchSettings, oneWay));

constexpr int16_t kHatchSettingsBlock = 24;

void ReadHatchSettings(THatchSettings& settings);
void WriteHatchSettings(const THatchSettings& settings);
// The hatching parameters of the settings, the angle turned into radians.
THatchParams HatchParamsFromSettings(const THatchSettings& settings);

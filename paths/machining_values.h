// The shared values of the per-object operations (parameter block 35): the
// hole and countersink values of drilling, the tool and target layer of the
// operations, the end feed, the ramp angle, the milling sense, the heads of
// multi-head drilling, the plunge feed and the holding tabs.
#pragma once

#include <cstdint>

constexpr int16_t kMachiningValuesBlock = 35;

#pragma pack(push, 1)
struct TMachiningValues {
  float counterboreDepth;     // 0
  float countersinkDiameter;  // 4
  float countersinkAngle;     // 8: full cone angle, degrees
  float holeDiameter;         // 12
  float spiralPitch;          // 16: per turn
  int16_t tool;               // 20
  int16_t layer;              // 22
  float endFeedPercent;       // 24
  float endFeedLength;        // 28
  float rampAngle;            // 32: degrees from the vertical
  uint8_t millingSense;       // 36: 1 or 2
  int16_t headBits;           // 37: bit 0 head 1 ... bit 8 head 9
  float plungePercent;        // 39
  int16_t tabCount;           // 43
  float tabStartAngle;        // 45
  float tabWidth;             // 49
  float tabHeight;            // 53
};
#pragma pack(pop)
static_assert(sizeof(TMachiningValues) == 57, "parameter block 35 is 57 bytes");

void ReadMachiningValues(TMachiningValues& v);
void WriteMachiningValues(const TMachiningValues& v);

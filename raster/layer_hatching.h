// Photo milling by layer hatching: the picture relief (its heights
// inverted, so that dark parts are high) cut into n height layers, each
// slice traced into closed contours ("FotoSch" + nn + ".TMP"), and the band
// between one slice and the next hatched with the layer's own spacing and
// angle; deeper layers get closer hatching. The result is the path file of
// layer 0 ("WLayer0.TMP") under the header of the chosen tool.
//
// TLayerHatchSettings, parameter block 70 (160 bytes):
//   offset size meaning                                       limits
//        0    2 layer count n                                  1..32
//        2    4 spacing factor A                               -20..100
//        6    4 spacing factor B                               -20..100
//       10    2 angle in degrees, -2 falling, -1 alternating   -2..180
//       12    4 second distance C, percent of the spacing      0..100
//       16    2 hatch directions                               1..6
//       18    1 "J": the hatching's switch
//       19    1 "J": each layer's contours added to the path
//       20  140 the hatching tool (TToolRecord)
//
// Per layer d (1..n), T the tool's tip radius:
//   spacing(d) = 25 / (A + 25) x (n / d) x T x (B / 20 + 2)
//   angle(d)   = (1 - d / n) x 180 (mode -2); for -1 the same on even d and
//                180 - that on odd d; else the stored angle.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frame/defaults.h"

constexpr int16_t kLayerHatchBlock = 70;
constexpr int kMaxHatchLayers = 32;

#pragma pack(push, 1)
struct TLayerHatchSettings {
  int16_t layerCount;
  float spacingA;
  float spacingB;
  int16_t angle;
  float secondDistance;
  int16_t directions;
  char hatchSwitch;
  char addContours;
  TToolRecord tool;
};
#pragma pack(pop)
static_assert(sizeof(TLayerHatchSettings) == 160);

// Block 70 as stored; one never written (layer count 0) gets the defaults:
// 4 layers, A 0, B 0, alternating angle, C 0, one direction, "N", "N", the
// default tool.
void ReadLayerHatchSettings(TLayerHatchSettings& s);
void WriteLayerHatchSettings(const TLayerHatchSettings& s);

struct TLayerHatchTables {
  std::vector<double> spacing;  // index d - 1
  std::vector<double> angle;    // degrees
};
// The tables of layers 1..n (n limited to 1..32).
void ComputeLayerHatchTables(const TLayerHatchSettings& s, TLayerHatchTables& t);
// "FotoSch" + the layer as two digits + ".TMP".
std::string BuildSliceFileName(int layer);

// The computation after the settings: false, with message 2359 and no file
// changed, for a relief without a height range (z2 = z1); otherwise the
// path file of layer 0 is written (an error of the hatching is left in
// ErrorCode as the hatching's result + 20).
bool HatchReliefInLayers(const TLayerHatchSettings& s);
// The command: the settings form and the tool, then the computation. 1
// when the settings were confirmed, 0 without a relief or when cancelled.
int RunLayerHatching();

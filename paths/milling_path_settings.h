// The settings of the 2D milling dialogs and the inlay commands: parameter
// block 32.
//
// TMillingPathSettings, 71 bytes, packed, little-endian (floats 4 bytes):
//   OFFSET SIZE DESCRIPTION (default)
//        0    2 tool number 0-199 of the tool table; -1 no tool (0)
//        2    4 width of the path kind in mm, kinds 2-8 (0.0)
//        6    2 correction mode 1-3 of the contour offset command (1)
//        8    2 raised or sunken, 1 or 2 (1)
//       10    2 milling direction, 1 or 2 (1)
//       12    2 clearing method 1-4 (1)
//       14    4 angle of the clearing lines, degrees (0.0)
//       18    4 overlap of clearing passes, percent (20.0)
//       22    4 rounding angle of outer corners, degrees (20.0)
//       26    2 target layer number; first layer of the inlay (16)
//       28    1 delete the source contours, 'J' or 'N' ('N')
//       29    4 reserved (50.0)
//       33    4 width of radius compensation and sideways offset (0.0)
//       37    1 side flag of those commands (1)
//       38    1 corner flag of the radius compensation (1)
//       39    1 keep-sources flag of those commands (1)
//       40    2 path kind, TMillingPathKind (1)
//       42    4 second width in mm, kind 3 (0.0)
//       46    1 write a tool header, 'J' or 'N' ('J')
//       47    2 second tool of the two-tool inlay (0)
//       49    2 second layer of the inlay (0)
//       51    4 shoulder width of the inlay, mm (0.0)
//       55    4 second depth of the inlay, mm (0.0)
//       59    1 which inlay path takes the shoulder width, 1 or 2 (0)
//       60    4 pre-pass percentage or finishing allowance of the inlay (0.0)
//       64    2 laser parameter number 1-16 (1)
//       66    4 half the laser beam width, mm (0.05)
//       70    1 form of the contour offset command, 1 short or 2 full (1)
// The defaults are those of SetMillingPathDefaults (frame/defaults.h), which
// the parameter file is created with.
#pragma once

#include <cstdint>

#include "frame/defaults.h"

constexpr int16_t kMillingPathBlock = 32;

// Path kinds (bytes 40-41).
enum TMillingPathKind : int16_t {
  kPathAlongContours = 1,    // the contours themselves
  kPathFrameClearing = 2,    // clearing around the contours within a frame
  kPathOffsetRings = 3,      // offset rings with width and second width
  kPathUnjoined = 4,         // unjoined offset path
  kPathCornerStops = 5,      // offset path with corner stops
  kPathSideways = 6,         // sideways offset of open paths, signed width
  kPathRoundStore = 7,       // corner rounding of the store
  kPathRoundContours = 8,    // corner rounding of each contour
};

#pragma pack(push, 1)
struct TMillingPathSettings {
  int16_t tool;                // 0
  float width;                 // 2
  int16_t correctionMode;      // 6
  int16_t raisedOrSunken;      // 8
  int16_t millingDirection;    // 10
  int16_t clearingMethod;      // 12
  float clearingAngle;         // 14
  float clearingOverlap;       // 18
  float roundingAngle;         // 22
  int16_t layer;               // 26
  uint8_t deleteSources;       // 28
  float reserved29;            // 29
  float compensationWidth;     // 33
  uint8_t compensationSide;    // 37
  uint8_t compensationCorner;  // 38
  uint8_t compensationKeep;    // 39
  int16_t kind;                // 40
  float secondWidth;           // 42
  uint8_t writeHeader;         // 46
  int16_t inlaySecondTool;     // 47
  int16_t inlaySecondLayer;    // 49
  float inlayShoulderWidth;    // 51
  float inlaySecondDepth;      // 55
  uint8_t inlayShoulderPath;   // 59
  float inlayAllowance;        // 60
  int16_t laserParameter;      // 64
  float laserHalfWidth;        // 66
  uint8_t contourOffsetForm;   // 70
};
#pragma pack(pop)
static_assert(sizeof(TMillingPathSettings) == kMillingPathSettingsSize);

// The settings a new parameter file holds.
TMillingPathSettings MakeDefaultMillingPathSettings();
// Block 32 as a record, and storing the record as block 32.
void ReadMillingPathSettings(TMillingPathSettings& settings);
void WriteMillingPathSettings(const TMillingPathSettings& settings);

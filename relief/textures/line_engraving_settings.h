// The settings of new line engravings (line_engraving.h), kept from one
// run to the next in parameter block 28, and the line kinds.
//
//   OFFSET SIZE  MEANING                                    DEFAULT
//        0  256  profile name (length byte + 255 bytes)     "#Rad003.000"
//      256    1  combination mode (bit 7 inactive)          5 (subtract)
//      257    1  end shape: 1 round, 0 smooth               1
//      258    1  line kind: 1 positions, 2 freehand, 3 spline 3
//      259    4  current Z of new points (ZAkt), mm         0.2
//      263    4  Z upper limit, mm                          10
//      267    4  Z lower limit, mm (no dialog changes it)   0
//      271    4  Z step, mm                                 0.05
//      275    4  (upper - lower) / 256                      0.0390625
//      279    4  start Z of the linear Z course             1
//      283    4  end Z of the linear Z course               1
// A block whose Z step is not a positive number was never written by the
// settings: it reads as the defaults (bytes 279-286, the linear Z course's,
// are kept as they are). Floats that are no number read as their default.
#pragma once

#include <cstdint>
#include <string>

constexpr int16_t kLineEngravingBlock = 28;
constexpr uint16_t kLineEngravingBlockBytes = 287;
constexpr const char* kLineEngravingDefaultProfile = "#Rad003.000";
// The command word of a new line, also set while a line is edited.
constexpr uint16_t kLineEngravingCommand = 1743;

// The line kinds (block byte 258 and the property line).
constexpr uint8_t kLinePositions = 1;
constexpr uint8_t kLineFreehand = 2;
constexpr uint8_t kLineSpline = 3;

// Curve points per spline span: the arc resolution, within these.
constexpr int kLineSplineResolutionMin = 2;
constexpr int kLineSplineResolutionMax = 80;
// Byte 275 holds the Z range in this many levels.
constexpr float kLineEngravingLevels = 256;

struct TLineEngravingSettings {
  std::string profileName = kLineEngravingDefaultProfile;
  uint8_t mode = 5;  // subtract
  uint8_t endShape = 1;
  uint8_t lineKind = kLineSpline;
  float currentZ = 0.2f;
  float upperLimit = 10;
  float lowerLimit = 0;
  float zStep = 0.05f;
  float levelUnit = 0.0390625f;  // (upper - lower) / 256
  float courseStartZ = 1;
  float courseEndZ = 1;
};

// --- the settings --------------------------------------------------------------------------
void DecodeLineEngravingBlock(const uint8_t (&block)[kLineEngravingBlockBytes], TLineEngravingSettings& s);
void EncodeLineEngravingBlock(const TLineEngravingSettings& s, uint8_t (&block)[kLineEngravingBlockBytes]);
void ReadLineEngravingSettings(TLineEngravingSettings& s);
void WriteLineEngravingSettings(const TLineEngravingSettings& s);

// " Posit.", " FreiH." or " Spline"; "" for other kinds. The picture of the
// kind row: "POSITE", "LinieFreihand", "SPLINE"; "" for other kinds.
const char* GetLineKindSuffix(int kind);
const char* GetLineKindPicture(int kind);
// The kind row's step: below 3 one up, 3 and above back to 1.
uint8_t NextLineKind(uint8_t kind);
int LineSplineResolution();

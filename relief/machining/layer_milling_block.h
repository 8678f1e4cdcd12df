// The relief milling's tool slots: parameter block 25 (87 bytes), three
// 29-byte slots back to back (roughing at byte 0, intermediate at 29,
// finishing at 58). The defaults are written by the parameter file's
// default filler.
//
// TLayerMillingSlot, 29 bytes, packed, little-endian:
//   OFFSET SIZE DESCRIPTION
//        0    2 tool number, index into the tool table; -1 no tool (int16)
//        2    1 compensation method (the dialogs store 2)
//        3    1 strategy letter
//        4    1 direction letter 'A' (from outside) or 'I'
//        5    2 step-over, percent of tip + ball radius, 1..2000 (int16)
//        7    2 outline layer percentage, 0..999 (int16)
//        9    2 layer count, 1..99 (int16)
//       11    1 reduction letter of the compensation command 'J'/'N'
//       12    1 border letter of the layer clearing command 'J'/'N'
//       13    1 contours letter of the layer clearing command 'J'/'N'
//       14    4 hatch angle, degrees (float)
//       18    4 corner radius of the rounded spiral T, mm (float)
//       22    1 mode letter of the layer clearing command 'J'/'N'
//       23    4 allowance of the layer clearing command, mm (float)
//       27    1 flag (meaning by slot, below)
//       28    1 flag (meaning by slot, below)
// The six flags: block byte 27 (roughing 27) no meaning, cleared by the
// parameter form; 28 (roughing 28) reduction of the roughing pass; 56
// (intermediate 27) smoothing of the finishing pass; 57 (intermediate 28)
// reduction of the intermediate pass; 85 (finishing 27) first-layer offset
// of the finishing pass; 86 (finishing 28) not read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

constexpr int16_t kLayerMillingBlock = 25;

#pragma pack(push, 1)
struct TLayerMillingSlot {
  int16_t tool;
  uint8_t method;
  char letter;
  char direction;
  int16_t stepPercent;
  int16_t outlinePercent;
  int16_t layers;
  char reductionLetter;
  char borderLetter;
  char contoursLetter;
  float hatchAngle;
  float cornerRadius;
  char modeLetter;
  float allowance;
  uint8_t flag27;
  uint8_t flag28;
};
struct TLayerMillingBlock {
  TLayerMillingSlot slots[3];
};
#pragma pack(pop)
static_assert(sizeof(TLayerMillingSlot) == 29);
static_assert(sizeof(TLayerMillingBlock) == 87);
static_assert(offsetof(TLayerMillingSlot, hatchAngle) == 14);
static_assert(offsetof(TLayerMillingSlot, allowance) == 23);

// Slot indices.
constexpr int kRoughingSlot = 0;
constexpr int kIntermediateSlot = 1;
constexpr int kFinishingSlot = 2;
// The block bytes of the flags.
constexpr size_t kRoughingReductionByte = 28;
constexpr size_t kSmoothingByte = 56;
constexpr size_t kIntermediateReductionByte = 57;
constexpr size_t kFirstLayerByte = 85;
constexpr size_t kUnusedFlagByte = 27;
// The compensation method every pass uses.
constexpr uint8_t kLayerMillingMethod = 2;
// The slots' titles (messages), by slot index.
constexpr int16_t kSlotTitles[3] = {688, 689, 690};

// The settings the passes share with other commands, in other blocks:
// block 0 (153 bytes) ramp angle, allowance and path tolerance; block 5
// the spiral angle step in degrees (TProjectionParams::ClearingAngleStep).
// Floats, little-endian.
constexpr int16_t kGeneralSettingsBlock = 0;
constexpr uint16_t kGeneralSettingsSize = 153;
constexpr size_t kRampAngleAt = 68;
constexpr size_t kResolutionAt = 80;
constexpr size_t kAllowanceAt = 86;
constexpr size_t kToleranceAt = 90;

// Block 0 by the names the relief passes use; the bytes between belong to
// other commands and are kept as they are.
#pragma pack(push, 1)
struct TGeneralSettings {
  uint8_t other0[68];
  float rampAngle;           // 68 flank and plunge angle, degrees
  uint8_t other72[8];
  int16_t rasterResolution;  // 80 raster resolution 1..6 (messages 3095..3100)
  uint8_t other82[4];
  float allowance;           // 86 mm
  float tolerance;           // 90 path tolerance, mm
  uint8_t other94[59];
};
#pragma pack(pop)
static_assert(sizeof(TGeneralSettings) == kGeneralSettingsSize);
static_assert(offsetof(TGeneralSettings, rampAngle) == kRampAngleAt);
static_assert(offsetof(TGeneralSettings, rasterResolution) == kResolutionAt);
static_assert(offsetof(TGeneralSettings, allowance) == kAllowanceAt);
static_assert(offsetof(TGeneralSettings, tolerance) == kToleranceAt);
void ReadGeneralSettings(TGeneralSettings& g);
void WriteGeneralSettings(const TGeneralSettings& g);

inline float GetFloatAt(const uint8_t* bytes, size_t at) {
  float v;
  std::memcpy(&v, bytes + at, 4);
  return v;
}
inline void PutFloatAt(uint8_t* bytes, size_t at, float v) { std::memcpy(bytes + at, &v, 4); }

// True for a letter other than 0 found in the set.
inline bool IsLetterInSet(char letter, const char* set) { return letter != 0 && std::strchr(set, letter) != nullptr; }

inline uint8_t* BlockBytes(TLayerMillingBlock& b) { return reinterpret_cast<uint8_t*>(&b); }
inline bool SlotHasTool(const TLayerMillingSlot& s) { return s.tool >= 0; }

void ReadLayerMillingBlock(TLayerMillingBlock& b);
void WriteLayerMillingBlock(const TLayerMillingBlock& b);

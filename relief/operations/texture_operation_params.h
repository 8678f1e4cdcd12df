// Parameter records of the texture and insertion operations.
//
// Ten relief operation kinds are computed by the texture generators or the
// relief core; their parameter lines are part of the operation list format
// (operation_params.h) and are read by the list editor as well. Each record
// below lists its values in line order; its member initialisers are what
// the reader fills when the object has no line of the kind (the reader
// default). When the line exists a missing value reads as 0 or empty, and
// a byte outside 0..255 reads as 0, except where a mode says otherwise.
// "lower limit" is the base height in mm added to every generated height.
//
//   RELIEF  name, position x y z, scale x y z, angle (degrees in the line,
//           radians here), mode (outside 0..254: 4)
//   GITTER  profile ("leer" when empty), grid values 1-4, grid value 5
//           (byte), lower limit, end shape, mode (outside 0..255: 4)
//   LINGRA  profile, end shape, mode, lower limit, line kind
//   RMAUER  profile ("leer" when empty), masonry values 1-3, lower limit,
//           end shape, mode
//   SAND__  lower limit, scatter height, scatter density, mode
//   ORNPKT  size, shape number (byte), mode, profile, lower limit
//   STREKA  profile, reserved byte, mode, lower limit, fill (three decimals)
//   FLAE3D  Z scale, lower limit, mode, H, angle A, angle B (degrees), form,
//           level flag
//   KORDEL  profile, cross gradient, cross distance, cross angle, lower limit, mode
//   RKETTE  link radius, length, strength, middle part, joining (16-bit),
//           equalising (16-bit), lower limit, mode, chain type (16-bit)
//
// Every writer stores the line for the operation in the vector store
// "VekAR1.TMP" (the file given) with its relief copy, and returns false when
// the line could not be written (operation_params.h). Every reader takes the
// object number.
#pragma once

#include <cstdint>
#include <string>

#include "model/property_store.h"
#include "model/vector_records.h"

constexpr TPropertyKind kKindReliefInsert = -990;   // "RELIEF"
constexpr TPropertyKind kKindGrid = -984;           // "GITTER"
constexpr TPropertyKind kKindLineEngraving = -983;  // "LINGRA"
constexpr TPropertyKind kKindMasonry = -981;        // "RMAUER"
constexpr TPropertyKind kKindSand = -979;           // "SAND__"
constexpr TPropertyKind kKindOrnamentPoint = -978;  // "ORNPKT"
constexpr TPropertyKind kKindSegmentArea = -977;    // "STREKA"
constexpr TPropertyKind kKindSurfaceEffect = -973;  // "FLAE3D"
constexpr TPropertyKind kKindCord = -969;           // "KORDEL"
constexpr TPropertyKind kKindChain = -966;          // "RKETTE"

// The standard profiles the grid and the masonry start with.
constexpr const char* kGridDefaultProfile = "#Rad003.000";
constexpr const char* kMasonryDefaultProfile = "#Rad004.000";

struct TReliefInsertParams {
  std::string fileName;
  TVectorRecord position{0, 0, 0, 0};  // type 10 when read from a line
  TVectorRecord scale{0, 1, 1, 1};     // type 10 when read from a line
  float angle = 0;                     // radians
  uint8_t mode = 4;
};

struct TGridParams {
  std::string profileName = kGridDefaultProfile;
  float values[4] = {5, 0, 2, 2};  // grid values 1-4
  uint8_t value5 = 0;
  float lowerLimit = 2;
  uint8_t endShape = 0;  // 1 round ends, else smooth
  uint8_t mode = 4;
};

struct TLineEngravingParams {
  std::string profileName;
  uint8_t endShape = 1;  // 1 round ends, 0 smooth
  uint8_t mode = 4;
  float lowerLimit = 0;
  uint8_t lineKind = 3;
};

struct TMasonryParams {
  std::string profileName = kMasonryDefaultProfile;
  float values[3] = {5, 2, 0};  // masonry values 1-3
  float lowerLimit = 0;
  uint8_t endShape = 0;
  uint8_t mode = 4;
};

struct TSandParams {
  float lowerLimit = 0;
  float scatterHeight = 0.2f;  // mm
  float scatterDensity = 3;    // 1..20
  uint8_t mode = 4;
};

struct TOrnamentPointParams {
  float size = 2;  // mm
  int16_t shape = 1;  // 1..6 the built-in shapes, others the profile
  uint8_t mode = 4;
  std::string profileName;
  float lowerLimit = 0;
};

struct TSegmentAreaParams {
  std::string profileName;
  uint8_t flag = 1;  // reserved: kept as read, 1 for new operations
  uint8_t mode = 4;  // a new operation stores 1 (the maximum)
  float lowerLimit = 0;
  uint8_t fill = 0;  // 1 filled
};

struct TSurfaceEffectParams {
  float zScale = 0.1f;
  float lowerLimit = -0.5f;
  uint8_t mode = 0;  // copy
  float inputs[3] = {6, 10, 35};  // H, angle A, angle B
  int16_t form = 0;      // 0, 1, 2
  int16_t position = 0;  // the level flag: 0, 1
};

struct TCordParams {
  std::string profileName;
  float crossGradient = 30;
  float crossDistance = -25;
  float crossAngle = 0;  // degrees
  float lowerLimit = 0;
  uint8_t mode = 4;
};

struct TChainParams {
  float linkRadius = 3;
  float linkLength = 2;
  float linkStrength = 0.5f;
  float middlePart = 0.5f;
  int16_t linkJoining = 2;  // 1, 2, 3
  int16_t equalising = 1;   // 0..3
  float lowerLimit = 0;
  uint8_t mode = 1;  // maximum
  int16_t chainType = 3;  // 0, 129, 3
};

// The values of the "RELIEF" line after its keyword.
std::string BuildReliefInsertText(const TReliefInsertParams& p);
// The relief file name is cut to maxNameLength characters.
bool WriteReliefInsertParams(const std::string& vectorFile, const TReliefInsertParams& p);
void ReadReliefInsertParams(int32_t n, TReliefInsertParams& p, int16_t maxNameLength = kPropertyLineMax);
bool WriteGridParams(const std::string& vectorFile, const TGridParams& p);
void ReadGridParams(int32_t n, TGridParams& p);
bool WriteLineEngravingParams(const std::string& vectorFile, const TLineEngravingParams& p);
void ReadLineEngravingParams(int32_t n, TLineEngravingParams& p);
bool WriteMasonryParams(const std::string& vectorFile, const TMasonryParams& p);
void ReadMasonryParams(int32_t n, TMasonryParams& p);
bool WriteSandParams(const std::string& vectorFile, const TSandParams& p);
void ReadSandParams(int32_t n, TSandParams& p);
bool WriteOrnamentPointParams(const std::string& vectorFile, const TOrnamentPointParams& p);
void ReadOrnamentPointParams(int32_t n, TOrnamentPointParams& p);
bool WriteSegmentAreaParams(const std::string& vectorFile, const TSegmentAreaParams& p);
void ReadSegmentAreaParams(int32_t n, TSegmentAreaParams& p);
bool WriteSurfaceEffectParams(const std::string& vectorFile, const TSurfaceEffectParams& p);
void ReadSurfaceEffectParams(int32_t n, TSurfaceEffectParams& p);
bool WriteCordParams(const std::string& vectorFile, const TCordParams& p);
void ReadCordParams(int32_t n, TCordParams& p);
bool WriteChainParams(const std::string& vectorFile, const TChainParams& p);
void ReadChainParams(int32_t n, TChainParams& p);

// The polygon radius ("POLYRA", kind -972): a round body along one straight
// axis (the two points of one open line), its radius along the axis from a
// profile curve (x the distance from the axis start, y the radius; types 10
// and 12 in file order, negative radii 0, 0 past the last point).
//
// Inside the rectangle of half-width R_max (the largest radius) around the
// axis segment a cell takes h = sqrt(R^2 - d^2) when d < R, else 0; d the
// distance from the axis segment (from the end point B where the foot falls
// beyond it), R the radius at the foot's distance s from A. A cell with h
// above 0 gets the base added; the cell takes the value (round(h / Z unit)
// in the 16-bit relief, mm in the float relief) when higher than it holds,
// so the rectangle's cells outside the body get 0.
//
// Property line (numbers as operation_params.h writes them):
//   POLYRA "profile" base mode
// Without a line: no profile, base 0, mode 0 (copy); a mode outside
// 0..255 reads 0.
//
// Remembered values: parameter block 53 (261 bytes: base float, the profile
// name as a length-prefixed field of 256 bytes, mode). A block never
// written (all zeros) gives mode 4.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frame/point_records.h"
#include "relief/operations/generator_frame.h"

constexpr const char* kPolygonRadiusKeyword = "POLYRA";
constexpr int16_t kPolygonRadiusBlock = 53;
constexpr int16_t kMsgRadiusAxisInvalid = 8840;
constexpr int16_t kMsgPolygonRadiusTitle = 2395;
constexpr int32_t kRadiusProfileMax = 2000;

struct TPolygonRadiusParams {
  std::string profileName;
  float base = 0;
  uint8_t mode = 0;
};

#pragma pack(push, 1)
struct TPolygonRadiusBlock {
  float base;
  uint8_t name[256];  // length byte, then the name
  uint8_t mode;
};
#pragma pack(pop)
static_assert(sizeof(TPolygonRadiusBlock) == 261);

// --- the record and the block ------------------------------------------------------------------
void ReadPolygonRadiusParams(int32_t n, TPolygonRadiusParams& params);
bool WritePolygonRadiusParams(const std::string& vectorFile, const TPolygonRadiusParams& params);
void TakePolygonRadiusBlock(TPolygonRadiusParams& params);
void StorePolygonRadiusBlock(const TPolygonRadiusParams& params);

// --- the body ------------------------------------------------------------------------------------
// The profile's points (x, radius >= 0) of a curve file; none when it cannot be read.
std::vector<TPointRecord> LoadRadiusProfile(const std::string& name);
// The radius at distance s along the axis.
double RadiusAtPosition(const std::vector<TPointRecord>& profile, double s);
// The body's height at (x, y) for axis a-b, without the base: across the
// axis at the foot of the perpendicular; before a and after b round about
// that end with its radius.
double PolygonRadiusHeightAt(const std::vector<TPointRecord>& profile, double rMax, const TPointRecord& a,
                             const TPointRecord& b, double x, double y);
// The axis of the vector store: exactly two records that do not coincide.
bool ReadRadiusAxis(TPointRecord& a, TPointRecord& b);

// --- entry and replay ------------------------------------------------------------------------------
void GeneratePolygonRadiusRelief(uint8_t entry);
void ReplayPolygonRadiusOperation(int32_t n);
// The body along the axis of the vector store into the current relief (the
// float relief in the float relief mode) by mode. An invalid axis: message
// 8840, "RelVTR " and message 2395 in one box, nothing computed.
void ComputePolygonRadiusRelief(const std::string& profileName, uint8_t mode, bool show, float base);

// Rows: profile 1, base 2, the mode rows from 3, active 9, OK 10.
constexpr int kRadiusProfileRow = 1, kRadiusBaseRow = 2, kRadiusModeRows = 3;
struct TPolygonRadiusDialog {
  TPolygonRadiusParams params;
};
extern const TGeneratorKind PolygonRadiusKind;
extern const TGeneratorSteps<TPolygonRadiusDialog> PolygonRadiusSteps;

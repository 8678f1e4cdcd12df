// Sculpting along paths ("SCULPT", kind -958): the paths are sampled at a
// fixed spacing and one tool shape is pressed into the relief at every
// sample, the highest value winning where stamps overlap.
//
// Sampling: a type-11 record, or a type-10 pen-up record (z <= -10000, the
// chain a recoded operation keeps), starts a polyline; type-10 and type-12
// records continue it, other types are skipped. A start's coded z (the
// object number, z <= -1000) counts as 0. Per polyline of at least two
// points with XY length L (the last length plus 0.002): n = round(L /
// spacing) samples after the first, spaced L / n, each with its segment's
// direction in (0, 2 pi] (+x counts as 2 pi). A polyline shorter than half
// the spacing (n = 0) gets one sample at its start.
//
// Tools (per sample, the height factor f = max(|z|, 0.01) by the Z use):
//   point tool: a round profile falling from H over radius Y (its flat top
//     Q / (Q + 1) of it), stretched to radius X along X, never turned;
//   mirror tool: an ellipse of radii X, Y turned by the angle (plus the path
//     direction when turning), the value sqrt(hx hy) of a rising profile
//     across X and across Y, the ridges moved by the apex X, Y.
// A 16-bit grid gets round((value + lower) / Z unit) by maximum, a float
// grid value + lower by maximum; cells of 0.0005 or less of the point tool
// are left out.
#pragma once

#include <cstdint>
#include <vector>

#include "model/vector_records.h"
#include "relief/core/float_relief_insertion.h"
#include "relief/core/relief_grid.h"
#include "relief/operations/profile_tables.h"

constexpr const char* kSculptKeyword = "SCULPT";
constexpr float kSculptLengthSlack = 0.002f;
constexpr float kSculptMinFactor = 0.01f;
constexpr float kSculptMinHeight = 0.0005f;

enum TSculptMethod : int32_t { kSculptPoint = 0, kSculptReliefFile = 1, kSculptMirror = 2, kSculptSmooth = 3 };
enum TSculptZUse : int32_t { kSculptZNone = 0, kSculptZSize = 1, kSculptZHeight = 2, kSculptZBase = 3 };

struct TSculptSample {
  float x = 0, y = 0, z = 0;
  float direction = 0;  // radians, (0, 2 pi]
};

// The samples of the paths in records 0 .. count - 1 (spacing above 0);
// false (no samples) with fewer than two records or no usable spacing.
bool SampleSculptPaths(const TVectorRecord* records, int32_t count, float spacing,
                       std::vector<TSculptSample>& samples);

struct TSculptTool {
  int32_t method = kSculptPoint;
  int32_t zUse = kSculptZNone;
  float radiusX = 5, radiusY = 3;
  float height = 1;     // H, mm
  float flatRun = 0;    // Q, 0..0.9
  float angle = 0;      // degrees
  int32_t turn = 1;
  int32_t kind = 1;     // 0 none, 1 linear, 2 radius, 4 parabolic, 5 cubic
  float apexX = 0, apexY = 0;  // -0.9..0.9
  float lowerLimit = 0;        // mm
};

// The tool with its profile table; built once, rebuilt per sample only when
// the Z use scales the height or the radii.
struct TSculptStamp {
  TSculptTool tool;
  TProfileTable table{};
  float tableHeight = -1, tableRadiusY = -1;  // what the table was built for
};

// The tool's table for height H and radius Y (point tool: the falling form
// over radius Y; mirror tools: the rising form over length 1).
void BuildSculptProfileTable(TSculptStamp& s, float height, float radiusY);
// One sample into a 16-bit or float grid (rows in work order).
void StampSculptSample(TReliefGrid& g, TSculptStamp& s, const TSculptSample& p);

// Where the relief-file tool's insert (its extent low..high) lands for a
// sample: scaled to the tool's radii and height (grown by |z| as the Z use
// says), centred on the sample, turned by the tool's angle (and the path's
// direction when it turns), its lowest cell on the lower limit. False for
// an insert of no extent or a scale that is not a number.
struct TSculptInsertPlacement {
  TVectorRecord position{}, scale{};
  double angle = 0;
};
bool PlaceSculptInsert(const TSculptTool& t, const TVectorRecord& low, const TVectorRecord& high,
                       const TSculptSample& s, TSculptInsertPlacement& out);
// The relief-file tool on a float relief held in memory (rows in work
// order, heights in mm): the insert (loaded once, its size box low..high)
// placed so at the sample, through the one float insertion.
void StampReliefFileToolFloat(TReliefGrid& g, const TSculptTool& t, const TFloatInsert& insert,
                              const TVectorRecord& low, const TVectorRecord& high, const TSculptSample& s);

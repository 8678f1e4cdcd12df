// Height stamping along paths: a radial cross-section (a profile table of
// height over the distance from the path) swept along every segment of a
// path and stamped into the rows of a relief: a band along each segment, a
// disc at joints and, on request, at both path ends.
//
// Two twins share one arithmetic: the float stamp writes an in-memory float
// relief held by a THeightStampContext (blank from the float work relief
// "SRELAR0.TMR", committed back by mode); the 16-bit stamp writes the rows
// of the current relief's work buffer, which the caller opens and closes.
// They differ only in the disc's scan margin (0.2 against 0.1 of the Y
// step), the Esc channel (QuietFileError against ErrorCode), the type-13
// record (a previous point in the 16-bit walk only) and where the
// cross-section comes from (a resampled point list at the context's scales
// against "SPVERL.TMP" at scale 1).
//
// Reading the cross-section at distance d: band cells interpolate (the band
// rule, ProfileHeightAt); disc cells take heights[Trunc(d / step)].
// Combination: a ridge only raises cells, a groove (a profile that rises
// away from the path) only lowers them or fills cells without height.
// Hung from its top, the cross-section's highest point lies at the path z,
// and stamped heights of 0.0005 or less are left out.
//
// Path arrays: type 11 starts a path at z 0; type 10 continues it in 2D
// (its z is set to 0 in the array); type 12 is a 3D point; type 27 becomes
// the previous point with its z (a continuation: no start disc); a type-10
// record with z <= -10000 in a streamed file starts a new path. A streamed
// path longer than the buffer is handed over in pieces, each continued with
// a type-27 record, so the result is the same as one pass.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "frame/point_records.h"
#include "model/vector_records.h"
#include "relief/core/relief_grid.h"
#include "relief/core/relief_work_buffer.h"
#include "relief/operations/profile_tables.h"

constexpr float kStartDiscMinDistance = 0.001f;  // a shorter first segment gets no start disc
// A band's scan line through a corner, or with one crossing only, moves up
// by Y step / kBandScanNudge, kBandScanTries tries in all.
constexpr int kBandScanTries = 6;
constexpr float kBandScanNudge = 20.0f;
constexpr int32_t kStreamBlockRecords = 100000;  // records read from a path file at a time
constexpr int32_t kStreamPathCapacity = kStreamBlockRecords + 1;
// The scratch file of the current profile curve (13-byte records).
constexpr const char* kProfileScratchName = "SPVERL.TMP";

struct THeightStampContext {
  TReliefGrid grid;  // the target float relief (header and rows)
  uint8_t hangFromTop = 0;
  uint8_t showSpans = 0;
  uint8_t combineByMin = 1;
  uint8_t showProgress = 0;
  float baseHeight = 0;   // mm, added to every stamped height
  float widthScale = 1;   // of a resampled point list
  float heightScale = 1;
  TProfileTable profile{};
  float profileMax = 0;  // only used when hanging from the top
  TVectorRecord prevPoint{};
  TVectorRecord curPoint{};
  uint8_t roundEndHere = 1;
  TExtentsPair pathBox{};
  TVectorRecord discCentre{};
};

// The road of a walk along paths. Where the cross-section falls (a groove:
// rises) monotonically away from the path and every point lies at one
// height, the walk records its bands and discs and one pass over the rows
// writes each cell once (path_reach_pass); otherwise, and always on the
// second road, every band and disc is stamped in turn.
enum class TPathStampRoad : uint8_t { kOnePassWhereItServes, kStampsAlways };
void SetPathStampRoad(TPathStampRoad road);
TPathStampRoad PathStampRoad();
// True when the last walk along paths (or its last part) took one pass.
bool LastPathWalkInOnePass();

// --- float stamp ---------------------------------------------------------------------------------
// Clears the context: combine by minimum, scales 1, round end here.
void InitHeightContext(THeightStampContext& c);
// A cleared context on the heap with the hanging, the spans, the base
// height and the path box set.
std::unique_ptr<THeightStampContext> NewProfileStampContext(const TExtentsPair& box, float baseHeight,
                                                            uint8_t hangFromTop, uint8_t showSpans);
// The combination (by minimum for a profile rising above its start) and,
// hung from the top, the maximum of the context's profile.
void TakeProfileCombination(THeightStampContext& c);
void StampContextDisc(THeightStampContext& c);     // around discCentre
void StampContextSegment(THeightStampContext& c);  // prevPoint to curPoint
void StampContextAlongPaths(THeightStampContext& c, TVectorRecord* records, int32_t count, uint8_t ends);
// Resamples the points into the profile at the context's scales, takes the
// combination and the maximum from it, then walks the paths.
void StampProfileAlongPaths(THeightStampContext& c, TVectorRecord* records, int32_t count,
                            const TPointRecord* points, int32_t pointCount, uint8_t ends);
void StampContextAlongPathFile(const std::string& name, THeightStampContext& c, const TPointRecord* points,
                               int32_t pointCount, uint8_t ends);
// Blank float relief from the work relief, stamp, commit by mode.
void GenerateContextDisc(THeightStampContext& c, TReliefCombineMode mode);
void GenerateContextReliefAlongPaths(THeightStampContext& c, TVectorRecord* records, int32_t count,
                                     const TPointRecord* points, int32_t pointCount, uint8_t ends,
                                     TReliefCombineMode mode);
void GenerateContextReliefAlongPathFile(const std::string& name, THeightStampContext& c, const TPointRecord* points,
                                        int32_t pointCount, uint8_t ends, TReliefCombineMode mode);
void GenerateProfileReliefAlongPaths(TVectorRecord* records, int32_t count, const TExtentsPair& box,
                                     const TPointRecord* points, int32_t pointCount, float baseHeight,
                                     uint8_t hangFromTop, uint8_t showSpans, uint8_t ends, TReliefCombineMode mode);
void GenerateProfileReliefAlongPathFile(const std::string& name, const TExtentsPair& box, const TPointRecord* points,
                                        int32_t pointCount, float baseHeight, uint8_t hangFromTop,
                                        uint8_t showSpans, uint8_t ends, TReliefCombineMode mode);

// --- 16-bit stamp --------------------------------------------------------------------------------
// g is the open work buffer; rowIndex follows the rows the stamp selects.
void StampToolShapeDisc(TReliefGrid& g, int& rowIndex, const TVectorRecord& centre, uint8_t hangFromTop,
                        uint8_t showSpans, uint8_t combineByMin, float profileMax, float baseHeight,
                        const TProfileTable& profile);
void StampToolShapeSegment(TReliefGrid& g, int& rowIndex, const TVectorRecord& previous, const TVectorRecord& current,
                           const TExtentsPair& box, const TProfileTable& profile, float profileMax,
                           uint8_t hangFromTop, uint8_t roundEnd, float baseHeight, uint8_t showSpans,
                           uint8_t combineByMin);
void ApplyToolShapeAlongPaths(TReliefGrid& g, int& rowIndex, TVectorRecord* records, int32_t count,
                              const TExtentsPair& box, const TProfileTable& profile, float profileMax, uint8_t ends,
                              float baseHeight, uint8_t showSpans, uint8_t hangFromTop, uint8_t showProgress,
                              uint8_t combineByMin);
// The cross-section from "SPVERL.TMP"; nothing when its length or step is 0.
void ApplyProfileFileAlongPaths(TReliefGrid& g, int& rowIndex, TVectorRecord* records, int32_t count,
                                const TExtentsPair& box, uint8_t ends, float baseHeight, uint8_t showSpans,
                                uint8_t hangFromTop, uint8_t showProgress);
void ApplyProfileAlongPathFile(TReliefGrid& g, int& rowIndex, const std::string& name, uint8_t ends,
                               uint8_t showSpans, const TExtentsPair& box, uint8_t hangFromTop, float baseHeight);

// The crossings of scan line y with a quadrilateral's four edges (each from
// the corner before it, the fourth before the first): a line through a
// corner, or with one crossing only, moves up by Y step / kBandScanNudge,
// kBandScanTries tries in all, and y keeps the move. True with lo <= hi
// when two edges cross.
bool CrossBandScanLine(const double (&cornerX)[4], const double (&cornerY)[4], float stepY, float& y, double& lo,
                       double& hi);

// The profile table of "SPVERL.TMP" on the heap (empty when it is missing).
std::unique_ptr<TProfileTable> LoadScratchProfileTable();
// The cross-section of "SPVERL.TMP" for a 16-bit stamp: its maximum when
// hung from the top, by minimum when it rises above its start.
struct TScratchStampProfile {
  std::unique_ptr<TProfileTable> table;
  float profileMax = 0;
  uint8_t combineByMin = 0;
};
// False when the table's length or step is 0 (nothing is stamped).
bool LoadScratchStampProfile(uint8_t hangFromTop, TScratchStampProfile& p);

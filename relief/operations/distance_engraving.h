// Distance-sampled engraving: the closed contours of a group become one 3D
// engraving path whose depth at every point follows that point's distance
// from the nearest contour, through the depth table of the profile curve
// "VekAR12.TMP" (depth D[k] at distance k x s, the end depth E from the
// profile length L on). The inside is hatched with lines at spacing w (or
// a given lines file is used), every line is walked in steps and each step
// is measured against the contours' segments; of a run of samples at one
// depth only the first and the last are written.
//
// The step along a line is S x m (S = 1.01 w) where both ends of the
// segment lie at one z, S / 2 where they differ. A segment of n steps gives
// the samples P + i (R - P) / n, i = 1 .. n; each line start is written as
// a type-11 record at z 0 and a type-12 record at its depth.
//
// Work files: "VekH2R0.H2R" (the source as points) and "VekH2R1.H2R" (the
// hatch lines), left in place; "VekAR12.TMP" read only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/vector_records.h"
#include "paths/segment_grid.h"
#include "relief/operations/profile_tables.h"

constexpr float kDistanceSampleFactor = 1.01f;
constexpr int32_t kDistanceStoreMax = 1000000;  // records of the segment store
constexpr int32_t kDistanceOutputBuffer = 500;
constexpr const char* kDistanceProfileFile = "VekAR12.TMP";

// The contours' points as the search sees them: the start of each contour
// (only when a point follows it), then its points, a point repeating the
// one before it (same x and y) left out.
struct TSegmentStore {
  std::vector<TVectorRecord> records;
  TSegmentGrid grid;
  float reach = 0;
};

// Fills the store from the records of a vector file; false (error 100)
// when it would hold more than kDistanceStoreMax records.
bool FillSegmentStore(const std::vector<TVectorRecord>& source, TSegmentStore& store);
// The grid over the store's segments and points for searches up to reach.
void IndexSegmentStore(TSegmentStore& store, float reach);
// Distance from (x, y) to the nearest stored segment (its perpendicular
// foot on the segment) or stored point, at most reach; through the grid,
// and by scanning every record (the reference the grid must equal).
double MeasureDistanceToStore(const TSegmentStore& store, double x, double y);
double ScanDistanceToStore(const TSegmentStore& store, double x, double y);

// Depth at distance d: E when d >= L, else D[Trunc(d / s)].
float DistanceDepth(const TProfileTable& table, double d);

// Samples the lines (vector records; a point file's records with z 0)
// into the output records. Esc (checked per record) sets error 1 and
// stops; what was sampled stays.
void SampleLinesIntoRecords(const std::vector<TVectorRecord>& lines, const TSegmentStore& store,
                            const TProfileTable& table, float w, float m, std::vector<TVectorRecord>& out);

// The engraving: source the group's contours; lines empty to hatch the
// source at spacing w, else the file to sample; output an existing vector
// file appended to. Sets ErrorCode (0 on success): 100 a source too small
// to hatch or too large to store (nothing written), hatch result + 20, 1
// Esc.
void EngraveByDistanceSampling(const std::string& source, const std::string& lines, const std::string& output,
                               float w, float m);

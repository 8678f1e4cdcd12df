// Engraving by depth profile: flat contours become a 3D tool path whose
// depth at every point follows the depth table of the depth profile
// ("VekAR12.TMP", depth over the distance from the edge) at the distance to
// the nearest contour edge: near the edge as deep as the profile's start,
// from the profile length L on as deep as its end. The tool runs along
// horizontal hatch lines inside the contours.
//
// The edges are sampled into a cloud of points (x, y, weight), at most one
// step apart; modifier layers add points of other weights. A uniform grid
// over the cloud answers the distance searches (the nearest point, or every
// point within L); its results are those of a scan of every cloud point.
//
// Depth step, unweighted: d the distance to the nearest edge point, h the
// end depth when d >= L, else table[trunc(d / table step)]. Weighted: h is
// the least of the end depth and, for every point of weight w within
// distance d < L w, w table[trunc(d / w / table step)] + (1 - w) end depth.
// The table index is kept below 10000 and points of weight 0 or less are
// passed over. A point whose depth equals the last one (unweighted: within
// 0.0005) is held back; the held point is written at the last depth before
// the next change and at the end of every segment, so runs of equal depth
// keep only their ends.
//
// Output: type-11 moves (z 0) to the start of every line (a pen-up point of
// a path file is such a start too) and type-12 points
// (z the depth) appended to the output file through a 1000-record buffer.
// The abort code (ErrorCode): 1 Esc, 20 + n hatch error n, 100 the cloud
// is full (cleared after a modifier pass). What was written stays.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/vector_records.h"
#include "relief/operations/profile_tables.h"

constexpr int32_t kEdgeCloudBlockPoints = 10000;
constexpr int32_t kEdgeCloudBlocks = 1001;
constexpr int32_t kEdgeCloudPointMax = kEdgeCloudBlockPoints * kEdgeCloudBlocks;
constexpr int32_t kEdgeSampleRecordMax = 100000;
constexpr int32_t kCloudFullCode = 100;
constexpr int32_t kHatchErrorBase = 20;
constexpr float kUnweightedDepthTolerance = 0.0005f;
constexpr float kPathSplitFactor = 1.01f;
constexpr int32_t kDepthOutputBuffer = 1000;
constexpr const char* kProfileContourFile = "VekAR1.TMP";
constexpr const char* kProfileContourPoints = "VekH2R0.H2R";
constexpr const char* kProfileHatchLines = "VekH2R1.H2R";

struct TEdgePoint {
  float x, y, w;
};

// The cloud and the grid over it.
struct TEdgeCloud {
  std::vector<TEdgePoint> points;
  bool allUnweighted = true;
  // the grid
  double x0 = 0, y0 = 0, cell = 1;
  int32_t columns = 0, rows = 0;
  std::vector<int32_t> cellStart;  // columns * rows + 1 offsets into order
  std::vector<int32_t> order;      // point indices by cell
};

// The depth table with its length L, step and end depth.
struct TDepthTable {
  TProfileTable table{};
  bool rising = true;  // heights never fall: the nearest point gives the least depth
};

// Samples the drawn segments of the vector file (at most 100000 records;
// pen-up moves are no segments) into the cloud: every contour start and the
// ends of equal parts no longer than step. False with ErrorCode 100 when the
// cloud is full.
bool SampleContourPoints(const std::string& name, float weight, float step, TEdgeCloud& cloud);
// The grid over the cloud's points; searchRadius sets the cell size.
void BuildEdgeGrid(TEdgeCloud& cloud, double searchRadius);
// Distance to the nearest cloud point, or limit when none lies nearer.
double NearestEdgeDistance(const TEdgeCloud& cloud, double x, double y, double limit);
// The depth table of "VekAR12.TMP" (or the named file).
void LoadDepthTable(const std::string& name, TDepthTable& table);
// Depth at distance d (the table rule above).
float TableDepthAt(const TDepthTable& table, double d);
// The unweighted and the weighted depth at (x, y).
float UnweightedDepthAt(const TEdgeCloud& cloud, const TDepthTable& table, double x, double y);
float WeightedDepthAt(const TEdgeCloud& cloud, const TDepthTable& table, double x, double y);

// Modifier pass of kind 1 or 2 with factor f: points along the layer's
// segments get the weight of their depth changed by f (see the source).
void AddModifierLayerPoints(const std::string& name, int kind, float f, float step, const TDepthTable& table,
                            TEdgeCloud& cloud);

// The engraving of the hatch lines of the point file (weighted) or of the
// path file (unweighted) into output (appended).
void EngraveHatchLinesWeighted(const std::string& lines, const std::string& output, float step,
                               const TEdgeCloud& cloud, const TDepthTable& table);
void EngravePathsByDistance(const std::string& paths, const std::string& output, float step,
                            const TEdgeCloud& cloud, const TDepthTable& table);

// The contours of the file hatched at angle 0 with spacing step into
// "VekH2R1.H2R" (emptied first; fewer than 4 records give no lines); a
// hatch error n sets ErrorCode n + 20.
void HatchContoursForProfile(const std::string& contours, float step);

// The engraving command's entry: drawing layer 0 hatched and engraved with
// the modifier passes of layers 1-3 (block 7) into output.
void EngraveDepthProfile(const std::string& output);
// The relief generator's entry: the contours, hatched unless a path file is
// named, engraved unweighted into output.
void EngraveDepthProfileAlongPaths(const std::string& contours, const std::string& paths,
                                   const std::string& output, float step);
// The command: the dialog (variant 1), then the engraving into tool layer 11;
// nothing without contours in "VekARH0.TMP" (message 42).
void RunDepthProfileEngraving();

// Services that finish computed milling paths: the depth path of a V-cutter
// built from an offset result, the tool layer file headers, the removal of
// loose one-segment paths, the corner apex pass of V-cutter engraving, the
// choice of contour start points and the grown clearing rectangle.
//
// An offset result (WriteOffsetResultFiles) carries in z, per point, the
// fraction of the full offset reached there (1 = full). The depth path maps
// it to a depth: z' = ((z - 1) x scale + 1) x plunge depth; a point whose
// mapped fraction is 0 or less lies outside the material.
//
// Tool layer files are "WLayer"+n+".TMP": 12 tool header records followed by
// path records.
#pragma once

#include <cstdint>
#include <string>

#include "frame/defaults.h"
#include "frame/point_records.h"
#include "paths/machining_method_dialog.h"

// The marks of parameter block 37, drawn with the view as marker symbol 1.
//   OFFSET SIZE DESCRIPTION
//        0    2 number of marks, 0 to 500
//        2 2000 x of mark 1 to 500 (floats)
//     2002 2000 y of mark 1 to 500 (floats)
// Only the first count pairs are meaningful.
constexpr int16_t kIntersectionMarksBlock = 37;
constexpr int kIntersectionMarksMax = 500;
#pragma pack(push, 1)
struct TIntersectionMarks {
  int16_t count;
  float x[kIntersectionMarksMax];
  float y[kIntersectionMarksMax];
};
#pragma pack(pop)
static_assert(sizeof(TIntersectionMarks) == 4002);

// Values of the corner apex pass.
struct TCornerPassParams {
  int16_t colour = -1;      // below 0 draws nothing
  float passDepth = 0.0f;   // at least 0.01
  float flankAngle = 0.0f;  // degrees, at least 1
  float third = 0.0f;       // only checked: at least 0.01
};

constexpr int kLooseSegmentTableMax = 3120;
constexpr int16_t kErrorDepthPathWrite = 50;
constexpr int16_t kErrorCornerPassValues = 54;

// Appends the depth path of the offset result source to target. depthOnly
// keeps only the flanks (what lies shallower than plunge depth - 0.02). A
// short write sets error 50. A scale or depth that is not a finite number
// writes nothing.
void BuildDepthPathFromOffsets(const std::string& source, const std::string& target, uint8_t depthOnly,
                               int16_t colour, float plungeDepth, float scale);
// Offsets "VekAR1.TMP" by the cutting radius at depth + allowance into
// "VekAR2.TMP" and appends its depth path to target (method letter 'A':
// depth only).
void BuildToolDepthPath(const std::string& target, uint8_t side, const TMethodToolRow& tool, float allowance,
                        float distance);

// The 12 header records of the tool (last value 10.0) as a new "WLayer"+n+".TMP".
void WritePathLayerHeader(int32_t n, const TToolRecord& tool);
// Empties tool layer files 0-15 and writes the header of tool t into file 0.
void ResetPathLayersForTool(int16_t t);
// Empties tool layer files 0-15; the listed tools (up to ten, ended by a
// negative number) get their headers in files 0-9, the chosen one also in
// file 10.
void ResetPathLayersForTools(const int16_t* list, int count, int chosen);

// Removes from tool layer files 0-9 the one-segment paths (move, 3D point,
// line point) that touch no other path and are not cancelled by an identical
// twin; their start points are added to the marks of block 37.
void RemoveLooseSegmentsFromPathLayers();
// The same for one file; marks are added to the caller's record.
void RemoveLooseSegmentsFromFile(const std::string& name, TIntersectionMarks& marks);

// Copies source to the end of target with line points at the pass depth;
// a corner turning more than 36 degrees (the way the direction flag says)
// gets an excursion to the surface at the apex the flanks cut. Error 54 on
// bad values.
void AddCornerApexesToPath(const std::string& source, const std::string& target, uint8_t directionFlag,
                           const TCornerPassParams& params);

// Rewrites each contour of the file to start (mode 2) at its sharpest corner
// or (mode 3) in the middle of its first longest segment; mode 1 does
// nothing. Contours of three records or fewer pass unchanged.
void ChooseContourStarts(const std::string& name, uint8_t directionFlag, int16_t mode, int16_t colour);

// The extent grown by d, widened to hold the layout area.
TExtentsPair GrowExtentToLimits(const TExtentsPair& extent, float d);

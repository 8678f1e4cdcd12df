// Depth-pass contour paths: a contour file (usually the compensated result
// of an offset) turned into a milled path that reaches its depth in passes.
// Every pass begins with a ramp instead of a vertical plunge, stretches that
// cross holding-tab strips are lifted to the tab height, and an optional
// finishing contour is cut last at full depth with curved lead-in and
// lead-out moves. The result is appended as contour starts (11, z 0) and 3D
// points (12, z the depth, positive downwards).
//
// Ramps:
//   - last pass on a closed contour (ends within 0.001): a straight ramp
//     that walks back from the contour's own last point over 2b and runs
//     forward down to the pass depth;
//   - every other pass and open contours: forward along the contour over
//     b and back to the start, descending all the way.
//   b = tan(ramp angle) x step (the angle is measured from the vertical).
// Tabs: up to four strips from the contour centre outwards; a point deeper
// than the tab depth inside a strip is raised to it, with vertical moves
// where the path crosses a strip edge. A larger tab count is taken as 4.
// Leads: six points on a quadratic curve tangent to the finish contour at
// its start, on the lead side (the contour bending towards that side within
// the lead takes the chord, bending away its first segment's line).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/vector_records.h"
#include "view/contour_sorting.h"

struct TPathRecordWriter;

constexpr int kMostTabStrips = 4;
// A closed contour ends within kClosedContourGap (view/contour_sorting.h)
// of its start.
// A pass is the last once its level is within this of the rough final depth.
constexpr double kLastPassSlack = 0.0002;
// The shortest straight ramp (half its walk back).
constexpr double kLeastStraightRamp = 0.001;

struct TDepthPassParams {
  float tabHeight = 0;        // of the tabs above the bottom
  float tabWidth = 0;         // full width of a strip
  float tabStartAngle = 0;    // degrees, direction of the first strip
  int16_t tabCount = 0;       // 0 none; above 4 taken as 4
  uint8_t leadSide = 1;       // 1 on the left of the finish contour's direction, 0 on the right
  uint8_t stayDown = 0;       // 1: later passes begin with a 3D point at the depth
  char kind = 'N';            // 'L' finishing pass, 'A' finish read not cut, else rough only
  float finishAllowance = 0;  // rough to finish distance, basis of the leads
  float rampAngle = 0;        // degrees from the vertical
  float depthPerPass = 1;
  float totalDepth = 1;       // depth of the finishing pass
  float roughFinalDepth = 1;  // depth of the last rough pass
  float startDepth = 0;
};

// Loads the rough file (and the finish file for kinds 'A' and 'L'), appends
// the path to output. A depth per pass below 0.001 (or no number) is
// replaced by the rough final depth (one pass).
void GenerateDepthPassPaths(const std::string& roughFile, const std::string& finishFile,
                            const std::string& outputFile, const TDepthPassParams& p);
// The same on records in memory: the path is appended to output.
void GenerateDepthPassRecords(const std::vector<TVectorRecord>& rough, const std::vector<TVectorRecord>& finish,
                              std::vector<TVectorRecord>& output, const TDepthPassParams& p);
// The generator on records in memory into an open writer.
void WriteDepthPasses(const std::vector<TVectorRecord>& rough, const std::vector<TVectorRecord>& finish,
                      const TDepthPassParams& p, TPathRecordWriter& out);
// The ramp of the contour at the front of contour (its records up to the
// next start) into ramp, depths relative to the pass start (0 to step).
// straight: the straight ramp when the contour is closed; sideways moves the
// straight ramp's far end by that much to the left.
void BuildRampPoints(const std::vector<TVectorRecord>& contour, std::vector<TVectorRecord>& ramp, bool straight,
                     double sideways, double endDepth, double rampLength, double step);
// The six points of a lead: in = true from the reference towards p3 (the
// outer point first), else from p3 outwards. p2, p1, p0 follow p3 along the
// contour away from it.
void BuildLeadPoints(const TVectorRecord& p3, const TVectorRecord& p2, const TVectorRecord& p1,
                     const TVectorRecord& p0, const TVectorRecord& reference, double smallerSide, double leadBasis,
                     int side, bool in, double depth, std::vector<TVectorRecord>& lead);

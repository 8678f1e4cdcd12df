// Circle, spiral and drilling paths: paths around a centre point instead of
// along a drawn contour (peck drilling, spirals and helices, concentric
// circles, radial strokes, circular bores, drilled, spiral-drilled and
// countersunk holes) and two finishing touches at a path's end (a reduced
// feed over its last stretch, a change of depth over its last stretch).
//
// Every generator appends to its target through the shared record writer
// (path_record_writer.h): contour starts (11, z 0), 3D points (12, z the
// depth, positive downwards), line points (10). A colour of 0 or more draws
// every record as it is written. The hole operations write to "VekAR2.TMP".
//
// Feed records inside a path: 155 (x 0, y 0, z the Z feed) and 156 (x the
// XY feed, y the plunge depth, z the clearance height) hold from there on.
//
// Tool fields: plunge depth (depth of a hole), clearance, feeds, extra[1]
// depth per pass (the plunge depth below 0.1), extra[2] retract distance of
// peck drilling, extra[3] finishing allowance in percent (0-99). Parameter
// block 35: float 24 end-feed percentage, 28 end-feed length, 32 ramp angle
// of the bores (degrees).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frame/defaults.h"
#include "frame/point_records.h"
#include "model/vector_records.h"

struct TPathRecordWriter;

constexpr const char* kHoleFile = "VekAR2.TMP";
constexpr int16_t kMsgToolLargerThanHole = 1425;
// A spiral that cannot be made (a pitch of 0.009 mm or less, too many turns).
constexpr int16_t kMsgSpiralNotMade = 5053;
// Spirals and strokes of more points than this are refused.
constexpr int64_t kMostCirclePathPoints = 2000000;
// Angle step of the hole spirals and countersinks: 5 degrees, clockwise.
constexpr double kHoleAngleStep = -0.08726646;

// --- polygons --------------------------------------------------------------------------------
// A circle about (cx, cy): a start at angle 0, line points every 5 degrees
// until the summed angle passes 2 pi - 0.001: 73 records, z 0.
void BuildCirclePolygon(std::vector<TVectorRecord>& buffer, double radius, double cx, double cy);
// The records as 3D points at one depth, points repeating the one before dropped.
void WriteRecordsAtDepth(const std::vector<TVectorRecord>& buffer, TPathRecordWriter& out, double depth);

// --- generators ------------------------------------------------------------------------------
// Pecks from startDepth to finalDepth at (x, y), backing off by retract
// between pecks (chip breaking). A retract that reaches the surface leaves
// the hole (chip clearing): a contour start at the hole, so the output goes
// up to the clearance height between those pecks. A plunge percentage up to
// 99 slows the first plunge to that share of the Z feed of tool toolNumber
// (feed records around it).
void WritePeckDrilling(const std::string& target, int32_t toolNumber, float plungePercent, float retract,
                       float depthPerPass, float finalDepth, float startDepth, float y, float x);
// A spiral (or helix, equal radii) from start to end radius and depth;
// angleStep in radians, its sign the direction; endKind 'E' adds a full
// circle at the smaller radius, 'J' at the larger, 'K' both. 1 when refused
// or a write failed, else 0.
int WriteSpiralPath(const std::string& target, char endKind, int16_t colour, double endDepth, double startDepth,
                    double depthPitch, double radialPitch, double angleStep, double startAngle, double endRadius,
                    double startRadius, double cy, double cx);
// Strokes between the inner and the outer radius, back and forth, about
// spacing apart on the outer radius. 1 on a write failure, else 0.
int WriteRadialZigZag(const std::string& target, int16_t colour, bool in3D, double outerDepth, double innerDepth,
                      double spacing, double outerRadius, double innerRadius, double cy, double cx);
// Circles from start to end radius at most radialStep apart, the depth
// running from firstDepth to lastDepth; entry 0 a start at the centre, 1 a
// ramp point (rampDepth above the last depth), 2 a start on the first
// circle. 1 on a write failure, else 0.
int WriteConcentricCircles(const std::string& target, int16_t colour, bool in3D, int entryKind, double rampDepth,
                           double rampAngle, double lastDepth, double firstDepth, double radialStep,
                           double angleStep, double endRadius, double startRadius, double cy, double cx);

// One bore at a hole: where it is, the tool and how deep and wide it is cut.
// Depths are positive downwards, as in every path.
struct TBore {
  float x = 0, y = 0;         // centre
  int32_t tool = 0;           // its record gives the Z feed of a slowed plunge
  int16_t colour = -1;        // of the bore's circles (see above)
  char finishingKind = 'L';   // depth-pass kind; 'L' and 'A' finish on the finish circle
  float plungePercent = 100;  // up to 99 slows the first plunge
  float retract = 0;          // back-off between pecks
  float rampAngle = 0;        // degrees, of the depth passes
  float depthPerPass = 0;
  float startDepth = 0;
  float roughFinalDepth = 0;  // of the rough passes (of the pecks when peck-drilled)
  float totalDepth = 0;       // of the finish circle
  float roughRadius = 0;      // up to 0.01: the rough part is peck-drilled
  float finishRadius = 0;
};
// A bore: the rough circle in depth passes (depth_pass_paths.h), kind 'L'
// with the finish circle as finishing pass; a rough radius up to 0.01 is
// peck-drilled and the finish circle cut at the total depth.
void WriteCircularBore(const std::string& target, const TBore& bore);
// The whole hole peck-drilled at the bore's centre, from its start to its
// total depth (a hole as wide as the tool).
void WriteBorePecks(const std::string& target, const TBore& bore);

// --- holes (into kHoleFile) ----------------------------------------------------------------------
// Message 1425 and nothing written when the tool is wider than the hole.
void MillDrillHole(const TPointRecord& centre, const TToolRecord& tool, int16_t colour, float toolRadius,
                   float holeRadius);
void MillSpiralDrillHole(const TPointRecord& centre, const TToolRecord& tool, int16_t colour, float toolRadius,
                         int bottomCircleFlag, float pitch, float holeRadius);
// The hole below the cone is bored or drilled with the tool number and
// plunge percentage given (a percentage up to 99 slows its first plunge).
void MillCountersinkHole(const TPointRecord& centre, const TToolRecord& tool, int16_t colour, float toolRadius,
                         float holeRadius, float countersinkAngle, float countersinkRadius, float counterboreDepth,
                         int32_t toolNumber = -1, float plungePercent = 100);

// --- path ends ------------------------------------------------------------------------------------
struct TEndFeedValues {
  float percentage = 100;  // block 35, byte 24
  float length = 0;        // block 35, byte 28
};
void ReadEndFeedValues(TEndFeedValues& v);
// Over the last length of the path the XY feed drops to the percentage: a
// point at that length before the end and a type-156 record after it.
void ReduceFeedAtPathEnd(const std::string& file, float clearance, float plungeDepth, float feedXY, float minimumSize);
void ReduceFeedBeforePathEnd(std::vector<TVectorRecord>& path, const TEndFeedValues& v, float clearance,
                             float plungeDepth, float feedXY, float minimumSize);
// The last length of the path (path[from, end): the end of a longer
// buffer) at depth; found is set (and nothing changed) when a 3D point lies
// on that stretch.
void SetPathEndDepth(std::vector<TVectorRecord>& path, bool& found, float depth, float length, size_t from = 0);

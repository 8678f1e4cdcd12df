// Drilling at the marked objects: plain drilling (a peck drilling when the
// hole is as wide as the tool, else a circular bore in depth passes with an
// optional finishing circle), two kinds of spiral drilling (a helix down to
// the depth, the second kind through the spiral generator with a bottom
// circle) and the countersink. The hole centres come from one point object,
// the centre of one object's extents, or the centre of every contour when
// several are marked. Each operation writes one path block (kind 70) into
// its target layer. Values live in parameter block 35 (machining_values.h).
#pragma once

#include <cstdint>
#include <string>

#include "model/vector_records.h"

// A hole centre: type 10 a point object's position, 12 the centre of an
// object's extents with z its mean radius ((width + height) / 4), 0 none.
// Arcs and curves count as the points along them (a circle drawn as one
// arc record has its centre in the middle). One object in file: a start
// and one line point within 0.001 of it is a
// point object; otherwise the extents' centre; message 1289 and type 0 when
// the file holds nothing to take a centre from.
void FindDrillCentre(const std::string& file, TVectorRecord& centre);
// The centre (type 10) of the extents of the contour at position (its first
// record and the line and 3D points up to the next start 11, 13 or 27);
// position then points after that next start, or is -1 at the end.
void FindNextContourCentre(const std::string& file, int32_t& position, TVectorRecord& centre);

// The values of one hole.
struct THoleValues {
  int32_t tool = 0;
  float plungePercent = 100;
  float retract = 0;
  float perPass = 0;
  float depth = 0;
  float rampAngle = 0;
  float allowance = 0;  // percent
  float tipRadius = 0;
  float finishRadius = 0;  // d: hole radius - tip radius
  float roughRadius = 0;   // q
  float clearance = 0;
  float feedXY = 0;
  int16_t colour = -1;
};
// Writes one hole at (x, y) into target, created anew: a peck drilling when
// d is at most 0.01, else a circular bore with the finishing circle and the
// reduced feed at its end.
void WriteObjectHole(const std::string& target, const THoleValues& v, float x, float y);

// A helix from depth 0 down to depth about (cx, cy), clockwise from the
// start angle, appended to the file and drawn. False, nothing written, when
// the radius, pitch or depth is at most 0.009 or the step at most pi / 2000;
// false after message 8 when a write failed.
bool AppendHelixToFile(const std::string& file, float cx, float cy, float radius, float startAngle, float angleStep,
                       float pitch, float depth);

// The prompt lines over a drilling dialog: its title, and where the pecking
// is set (the tool's depth per pass and retract, opened by F2 or the tool
// panel).
void ShowPeckingPrompt(const std::string& title);

void RunDrillingOperation();
// kind 1 the first kind (helix), 0 the second (spiral with bottom circle).
void RunSpiralDrilling(int kind);
void RunCountersinkOperation();

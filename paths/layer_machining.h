// Automatic machining of a drawing layer on its way to the machine
// (paths/layer_output.cpp): a layer without path blocks is turned into paths
// contour by contour with the layer's tool (tool n for layer n). The z of a
// contour's start says what to do:
//   -1 inside cut-out, -2 outside cut-out: radius compensation (the contour
//      is turned counter-clockwise or clockwise and milled on its left),
//      depth passes with ramps, holding tabs of parameter block 35 and a
//      finishing pass when the tool has a finishing allowance;
//   -4 milling on the line, in depth passes;
//   -(1000 + n) object n's property: drill hole, spiral drill hole,
//      countersink (point objects) or pocket (closed contours);
//   anything else: the contour goes out as it is, except that its 3D
//      points are kept between the surface and the tool's plunge depth
//      (a drawn depth beyond them, or no depth at all, would send the tool
//      past what it may cut); prompt line 1 then shows message 7150 once a
//      layer.
// A contour of any length is machined as marked. An open contour, or a tool
// without change station (cutting radius 0), goes out unchanged. A failed
// offset shows message 5730 with the code, marks the contour on screen and
// leaves it out.
//
// Work files: "VekAR2.TMP" (the contour, the result of a property),
// "VekAR9.TMP" (the reduced contour), "VekAR10.TMP" (rough offset or the
// path on the line), "VekAR11.TMP" (finish offset), and the offset engine's
// "VekAR7.TMP", "VekAR6.TMP", "VekAR5.TMP". Cut-outs and milling on the line
// hand the contour from step to step in memory and write these files once,
// when the layer is done (or before a hole or pocket, which still runs
// through the files): afterwards they hold what they would hold had every
// contour gone through them, and the output is the same byte for byte.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frame/defaults.h"
#include "frame/point_records.h"
#include "model/vector_records.h"

constexpr int16_t kMsgOffsetFailed = 5730;
constexpr int16_t kMsgNoMachiningKind = 1394;
constexpr int16_t kMsgPocketWithoutRadius = 5734;
constexpr int16_t kMsgDrawnDepthLimited = 7150;
constexpr int16_t kMsgContourNotFinite = 7990;

// Machines drawing layer `layer` into the open output slot, drawing each
// record written and growing `extents` by it. `radiusSetting` is byte 101
// of parameter block 0 (bit 2: the radius at the plunge depth); `tools` the
// run's copy of the tool table.
void MachineDrawingLayer(int16_t layer, int slot, TExtentsPair& extents, uint8_t radiusSetting,
                         const TToolRecord* tools);

// The offset of the contour in records by e (negative: left of the
// direction of travel) into "VekAR10.TMP"; t receives the computing
// distance. True when the result holds more than one record. A failure of
// code 2 or above is shown (message 5730 and the code) and cleared.
bool OffsetContourForMilling(const std::vector<TVectorRecord>& records, float e, int16_t colour, float& t);

// The pocket step: depth passes over the hatched rough contours (and, for
// kind 'L', a finishing pass along the finish contours) appended to target,
// the lead on the left; stayDown: later passes begin at depth (the rough
// contours all turn the same way).
void WritePocketPasses(const std::string& hatched, const std::string& finish, const std::string& target, char kind,
                       float finishAllowance, float rampAngle, float depthPerPass, float totalDepth,
                       float roughFinalDepth, bool stayDown);

// False sends every contour through the work files, step by step (the road
// the one in memory is compared with).
extern bool LayerWorkFilesInMemory;

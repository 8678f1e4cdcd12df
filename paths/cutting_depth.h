// The cutting-depth command "SpanTiefen" (83): finished paths of the
// selection or the current layer cut in depth passes with ramped plunging.
//
// The file is split into contour groups: the records from the first point of
// a contour (line point or 3D point) until a record of another kind (a path
// header, a tool record, a layer change), or, with "each contour
// separately", until the next contour start. A group's depth is its deepest
// point: a line point lies at the plunge depth of its tool block (type-156
// record before it, else the tool of the layer), a 3D point at its z. Each
// group with a depth is replaced by its passes (depth_passes.h), each
// without by itself (shifted by the mirror depth when one is set). The
// tool records pass through; the type-155 record of each comes out with the
// passes mark (y = 1.0) and each path block's record count is renewed.
//
// Settings: five fields of parameter block 0 (153 bytes), offsets:
//   58 float  mirror depth, added to every level (0 at every start)
//   62 float  depth per pass (0.001-9999, at most the deepest depth)
//   66 int16  pass mode: 1 counted from the depth per pass, 2 fixed steps
//   68 float  plunge angle in degrees (5-90)
//   94 char   each contour separately: 'J' or 'N'
//
// Work files: "VekAR2.TMP" (the result), "VekAR4.TMP" (the group being cut).
#pragma once

#include <cstdint>
#include <string>

#include "frame/defaults.h"

constexpr int16_t kCuttingDepthBlock = 0;
constexpr uint16_t kCuttingDepthBlockSize = 153;
constexpr const char* kCuttingDepthResult = "VekAR2.TMP";
constexpr const char* kCuttingDepthGroup = "VekAR4.TMP";

struct TCuttingDepthSettings {
  float mirrorDepth = 0;
  float depthPerPass = 1;
  int16_t passMode = 1;
  float plungeAngle = 90;
  char separately = 'N';
};
// The five fields out of and into block 0 (the rest of the block stays).
void LoadCuttingDepthSettings(TCuttingDepthSettings& s);
void StoreCuttingDepthSettings(const TCuttingDepthSettings& s);

// The command. storeFlag 1: "VekAR1.TMP" with the tool of its own first tool
// block; 0: the selection, else the current layer file, with the layer's
// tool.
void RunCuttingDepthCommand(int storeFlag);
// The settings form; false when cancelled. deepest caps the depth per pass;
// showTool shows the tool's sketch beside the form.
bool EditCuttingDepthSettings(TCuttingDepthSettings& s, double deepest, const TToolRecord& tool, bool showTool);
// The split and the passes of source into "VekAR2.TMP" (written anew); tool
// follows the tool records of the file. aborted is set after Esc.
void CutContourGroupsInPasses(const std::string& source, TToolRecord& tool, const TCuttingDepthSettings& s,
                              uint8_t& aborted);
// Renews the record count (z of the type-1 record) of every path block of
// the file from its type-1 record to its closing type-9 record.
void RecountPathBlocks(const std::string& name);

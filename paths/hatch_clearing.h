// Hatch clearing (command 50): the inside of the marked closed contours, or
// the layout area outside them, cleared with parallel hatch lines that are
// written as a milling path under a tool header into a chosen layer.
//
// The hatch settings are parameter block 24 (THatchSettings); tool, target
// layer and the tool-header choice come from the milling path settings
// (block 32). Work files "VekH2R0.H2R" (the selection as points) and
// "VekH2R1.H2R" (the lines), deleted at the end of every run.
//
// Also here: the path block of a layer, opened under a tool header at the end
// of the layer file and completed when the path is appended; shared with the
// laser fill. A block that received nothing is taken out again.
#pragma once

#include <cstdint>
#include <string>

#include "frame/defaults.h"
#include "model/vector_records.h"
#include "paths/hatch_settings.h"
#include "paths/milling_path_settings.h"

// The kind code of hatch clearing and laser fill blocks.
constexpr float kHatchPathHeaderKind = 60.0f;

// A path block being written into the file of the current layer.
struct TLayerPathBlock {
  bool header = false;   // a header was written
  int32_t start = -1;    // its first record
  int32_t before = 0;    // the file's size before the path records
  TToolPathHeader pathHeader{};
};
// With a tool number of 0 or more, writes the tool header at the end of the
// current layer file.
void OpenLayerPathBlock(TLayerPathBlock& block, int16_t toolNumber, const TToolRecord& tool);
// Completes the header with the extents (or takes it out again when no record
// followed it) and stores the layer's record count. True when records were
// appended after the header (or, without header, at all).
bool CloseLayerPathBlock(TLayerPathBlock& block, const TExtentsPair& extents);

// Extents of the points of types 10 to 12 of a point file, merged into pair.
void MergePointFileExtents(const std::string& name, TExtentsPair& pair);

void RunHatchClearing();
// Reads blocks 32 and 24, runs the form over copies and stores both when
// accepted. exitCode 3: cancelled, or a header is wanted and the tool is
// below 0 or fails its checks. Without a header the tool number comes back -1.
void EditHatchSettings(THatchSettings& hatch, TMillingPathSettings& path, TToolRecord& tool, uint8_t& exitCode);
// The form itself over both copies; the exit code of the form.
uint8_t EditHatchSettingsForm(THatchSettings& hatch, TMillingPathSettings& path);
// Outside clearing takes the rectangle from the layout area and is never
// block-wise; a safety distance above half the spacing is offered to be
// halved (messages 84 and 85).
void CorrectHatchSettings(THatchSettings& hatch);
// Clears the side area, sets the error code to 0 and redraws the view.
void EndHatchCommand();

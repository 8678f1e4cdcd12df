// Laser fill (command 710): the marked closed contours hatched for a laser in
// one to six directions, optionally followed by the contour itself (offset
// by a small amount), written as one path with the laser's tool header into
// a chosen layer.
//
// The laser is a tool record made from its beam width (MakeLaserToolRecord);
// it never enters the tool table: the form shows it through its own tool
// reader while it runs. The hatching uses block 24 (THatchSettings: line
// spacing, inside flag, contour byte, direction set), which this command
// leaves with angle 0, block-wise off and the safety distance spacing / 4;
// the other values live in block 32 (contour offset, raised or sunken,
// target layer, delete byte, header byte, laser parameter, half beam width).
//
// Work files: "VekArZw.TMP" (the oriented contours), "VekAR1.TMP" (reduced
// contours during the offset), "VekAR8.TMP", "VekAR3.TMP" (the contour path),
// "VekH2R0.H2R" and "VekH2R1.H2R" (one hatch pass, deleted at the end).
//
// When nothing at all was appended, the empty header is taken out again and
// the source contours stay in the drawing, whatever the delete byte says.
#pragma once

#include <cstdint>
#include <string>

#include "frame/defaults.h"
#include "paths/hatch_settings.h"
#include "paths/milling_path_settings.h"

// The laser tool record of the running command (shown by the form, written
// in the header).
extern TToolRecord LaserFillTool;

constexpr int kLaserDirectionSets = 6;

void RunLaserFillCommand();
// Reads blocks 32 and 24, makes the laser tool record, runs the form and
// stores both blocks when it was accepted (exit code 3: cancelled).
void EditLaserFillSettings(THatchSettings& hatch, TMillingPathSettings& path, TToolRecord& tool, uint8_t& exitCode);
uint8_t EditLaserFillForm(THatchSettings& hatch, TMillingPathSettings& path);
// Message 1549 (1) or 1550 (2) right-aligned to 10 characters.
std::string GetLaserSideCaption(int side);
// The caption of a direction set; "Fehler" for any other set.
std::string GetLaserDirectionsCaption(int set);
// The hatch angles of a direction set in degrees; empty for any other set.
int GetLaserDirectionAngles(int set, float (&angles)[kLaserDirectionSets]);

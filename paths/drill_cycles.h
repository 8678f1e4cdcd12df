// The drill cycles of the drill patterns: the point of a hole asked on the
// prompt line or picked, the drilling dialog over parameter block 35, and
// the path block of plunges written into the chosen layer's file.
#pragma once

#include <cstdint>
#include <string>

#include "frame/point_records.h"
#include "paths/drill_patterns.h"

// Shows the prompt; two typed numbers or the snapped cursor give the point,
// type 10 when taken (left click or Enter), 0 when cancelled.
void InputPositionOrPick(const std::string& prompt, TPointRecord& point);
// The prompt lines over a drilling dialog: its title, and where the pecking
// is set (the tool's depth per pass and retract, opened by F2 or the tool
// panel).
void ShowPeckingPrompt(const std::string& title);
// The drilling dialog over parameter block 35 (stored unless cancelled):
// the hole diameter and up to three extra number fields, tool and layer;
// exitCode 3 when cancelled or the tool has no change station.
void EditDrillParameters(const std::string& title, TDrillField* fields, int count, TDrillValues& values,
                         uint8_t& exitCode);
// One path block in the chosen layer's file: at every hole a peck drilling
// (hole as wide as the tool) or a circular bore with its finishing circle.
void WriteDrillCycles(const TPointRecord* holes, int32_t count, const TDrillValues& values);

// The dialog side of the drill patterns: the point of a hole asked on the
// prompt line or picked, and the drilling dialog over parameter block 35
// (under the pecking prompt of drilling_operations.h). The path they lead to is written
// by drill_cycles.h.
#pragma once

#include <cstdint>
#include <string>

#include "frame/point_records.h"
#include "paths/drill_cycles.h"

// An extra number field of the drilling dialog.
struct TDrillField {
  int16_t caption = 0;  // message number
  float lower = 0;
  float upper = 0;
  float value = 0;
};

// Shows the prompt; two typed numbers or the snapped cursor give the point,
// type 10 when taken (left click or Enter), 0 when cancelled.
void InputPositionOrPick(const std::string& prompt, TPointRecord& point);
// The drilling dialog over parameter block 35 (stored unless cancelled):
// the hole diameter and up to three extra number fields, tool and layer;
// exitCode 3 when cancelled or the tool has no change station.
void EditDrillParameters(const std::string& title, TDrillField* fields, int count, TDrillValues& values,
                         uint8_t& exitCode);

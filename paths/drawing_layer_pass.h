// A drawing layer on its way to the machine (paths/layer_output.cpp): its
// contours pass through as they are. A contour whose start is marked for
// compensation (-1, -2), for milling on the line (-4) or with an object
// (-1000 and below) asks for a machining this pass does not make: the layer
// then writes nothing, message 4510 is shown and the run stops with error
// code 1, so that nothing goes out uncompensated.
#pragma once

#include <cstdint>

#include "frame/defaults.h"
#include "frame/point_records.h"

// Message shown when a layer holds a contour that needs machining.
constexpr int16_t kMarkedContourMessage = 4510;

// Appends the records of drawing layer `layer` to the output slot, drawing
// each and growing `extents` by every position. `radiusSetting` is byte 101
// of parameter block 0; `tools` the run's copy of the tool table.
void MachineDrawingLayer(int16_t layer, int slot, TExtentsPair& extents, uint8_t radiusSetting,
                         const TToolRecord* tools);
// True when a contour start carries a mark that asks for machining.
bool IsMachiningContourMark(float z);

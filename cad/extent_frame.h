// A closed rectangle round the drawing: the extent of the drawing layers
// framed by one contour in the current layer.
#pragma once

#include "frame/point_records.h"
#include "model/vector_records.h"

// The frame round the extent: five records counter-clockwise from the
// lower-left corner, the last on the first.
void BuildExtentFrame(const TExtentsPair& extent, TVectorRecord (&frame)[5]);
// Takes an undo snapshot of the current layer, appends the frame round the
// drawing's extents to the current layer file and redraws. An extent without
// width or height (nothing drawn, a single line along an axis) gets no frame.
// A frame the disk cannot take is told (message 8); the layer stays whole.
void AppendExtentFrameToLayer();
